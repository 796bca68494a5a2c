#include "editor/effects/colourops.h"

namespace editor::vfx::fast {

void applyChannelTable(QImage &picture, const ChannelTable &table)
{
    uchar *bits = picture.bits();
    if (!bits)
        return;
    const uint8_t *t = table.data();
    const int w = picture.width();
    const qsizetype stride = picture.bytesPerLine();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                const uint8_t *out = t + a * 256;
                // Alpha 0 keeps its word: its row of the table is never built.
                const uint32_t q = (a << 24) | (uint32_t(out[(p >> 16) & 255]) << 16)
                                   | (uint32_t(out[(p >> 8) & 255]) << 8) | out[p & 255];
                row[x] = a == 0 ? p : q;
            }
        }
    });
}

} // namespace editor::vfx::fast
