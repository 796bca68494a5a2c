#include "editor/effects/colourops.h"

namespace editor::vfx::fast {

void applyChannelTable(QImage &picture, const ChannelTable &table)
{
    applyChannelTables(picture, table, table, table);
}

void applyChannelTables(QImage &picture, const ChannelTable &red, const ChannelTable &green, const ChannelTable &blue)
{
    uchar *bits = picture.bits();
    if (!bits)
        return;
    const uint8_t *tr = red.data(), *tg = green.data(), *tb = blue.data();
    const int w = picture.width();
    const qsizetype stride = picture.bytesPerLine();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                const size_t at = size_t(a) * 256;
                // Alpha 0 keeps its word: its row of the tables is never built.
                const uint32_t q = (a << 24) | (uint32_t(tr[at + ((p >> 16) & 255)]) << 16)
                                   | (uint32_t(tg[at + ((p >> 8) & 255)]) << 8) | tb[at + (p & 255)];
                row[x] = a == 0 ? p : q;
            }
        }
    });
}

} // namespace editor::vfx::fast
