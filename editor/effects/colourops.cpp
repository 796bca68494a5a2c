#include "editor/effects/colourops.h"

#include <QColorSpace>

namespace editor::vfx::fast {

namespace {

thread_local int t_plain = 0;
thread_local int t_narrow = 0;

} // namespace

ScopedPlainVectors::ScopedPlainVectors()
{
    ++t_plain;
}

ScopedPlainVectors::~ScopedPlainVectors()
{
    --t_plain;
}

bool detail::wideRows()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && t_plain == 0;
}

ScopedNarrowVectors::ScopedNarrowVectors()
{
    ++t_narrow;
}

ScopedNarrowVectors::~ScopedNarrowVectors()
{
    --t_narrow;
}

bool detail::widestRows()
{
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                               && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    return avx512 && t_plain == 0 && t_narrow == 0;
}

Passage::Passage(QImage &picture)
    : m_picture(picture)
{
    if (picture.isNull())
        return;
    m_stride = picture.bytesPerLine();
    if (picture.isDetached()) {
        m_dst = picture.bits();
        m_src = m_dst;
        return;
    }
    m_out = QImage(picture.size(), picture.format());
    if (m_out.isNull() || m_out.bytesPerLine() != m_stride)
        return;
    m_out.setDevicePixelRatio(picture.devicePixelRatio());
    m_out.setDotsPerMeterX(picture.dotsPerMeterX());
    m_out.setDotsPerMeterY(picture.dotsPerMeterY());
    m_out.setOffset(picture.offset());
    m_out.setColorSpace(picture.colorSpace());
    for (const QString &key : picture.textKeys())
        m_out.setText(key, picture.text(key));
    m_src = picture.constBits();
    m_dst = m_out.bits();
}

Passage::~Passage()
{
    if (m_dst && m_dst != m_src)
        m_picture = std::move(m_out);
}

void applyChannelTable(QImage &picture, const ChannelTable &table)
{
    applyChannelTables(picture, table, table, table);
}

void applyChannelTables(QImage &picture, const ChannelTable &red, const ChannelTable &green, const ChannelTable &blue)
{
    const Passage passage(picture);
    if (!passage.ok())
        return;
    const uint8_t *tr = red.data(), *tg = green.data(), *tb = blue.data();
    const uint8_t *r255 = tr + 255 * 256, *g255 = tg + 255 * 256, *b255 = tb + 255 * 256;
    const int w = picture.width();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t *in = passage.from(y);
            uint32_t *row = passage.to(y);
            const auto general = [&](int i) {
                const uint32_t p = in[i];
                const uint32_t a = p >> 24;
                const size_t at = size_t(a) * 256;
                // Alpha 0 keeps its word: its row of the tables is never built.
                const uint32_t q = (a << 24) | (uint32_t(tr[at + ((p >> 16) & 255)]) << 16)
                    | (uint32_t(tg[at + ((p >> 8) & 255)]) << 8) | tb[at + (p & 255)];
                row[i] = a == 0 ? p : q;
            };
            int x = 0;
            for (; x + 4 <= w; x += 4) {
                if ((in[x] & in[x + 1] & in[x + 2] & in[x + 3]) < 0xFF000000u) {
                    for (int i = x; i < x + 4; ++i)
                        general(i);
                    continue;
                }
                // Four opaque words read the tables' last rows directly.
                for (int i = x; i < x + 4; ++i) {
                    const uint32_t p = in[i];
                    row[i] = 0xFF000000u | (uint32_t(r255[(p >> 16) & 255]) << 16)
                        | (uint32_t(g255[(p >> 8) & 255]) << 8) | b255[p & 255];
                }
            }
            for (; x < w; ++x)
                general(x);
        }
    });
}

} // namespace editor::vfx::fast
