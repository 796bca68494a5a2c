/*
 * Blurs by repeated box averages, with running sums so that the cost per pixel does not grow with
 * the box. boxBlurRounds() picks the channel count and the way to divide, and rounds() then
 * alternates horizontal and vertical passes between two pictures. Windows shrink at the borders
 * and are divided by the pixels they really hold, so edges do not darken. The sums are integers,
 * so splitting the rows over threads leaves the result unchanged.
 */
#include "editor/render/lookblur.h"

#include "editor/render/lookrows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace editor {
namespace {

// floor(sum / count) by a multiply: exact while 255 x count^2 < 2^32.
struct Divider
{
    std::vector<uint64_t> inverse;
    explicit Divider(int maxCount) : inverse(size_t(maxCount) + 1)
    {
        // The + 1 rounds the inverse up, as a truncated one would bring exact multiples out one
        // too low: 765 / 3 would give 254 instead of 255.
        for (int c = 1; c <= maxCount; ++c)
            inverse[size_t(c)] = (uint64_t(1) << 32) / uint64_t(c) + 1;
    }
    // 255 x 3999^2 is about 4.08 billion, still below 2^32 (about 4.29 billion).
    static bool exact(int maxCount) { return maxCount < 4000; }
};

// C is 3 (colour, alpha written 255), 4 (all channels) or 1 (a matte whose
// four premultiplied channels are equal: only alpha is summed).
template <int C>
inline void addPixel(uint32_t *sum, QRgb v)
{
    if constexpr (C == 1) {
        sum[0] += v >> 24;
        return;
    }
    sum[0] += (v >> 16) & 0xFF;
    sum[1] += (v >> 8) & 0xFF;
    sum[2] += v & 0xFF;
    if constexpr (C == 4)
        sum[3] += v >> 24;
}

// Must mirror addPixel() channel for channel, or the running sums drift away from their window.
template <int C>
inline void subPixel(uint32_t *sum, QRgb v)
{
    if constexpr (C == 1) {
        sum[0] -= v >> 24;
        return;
    }
    sum[0] -= (v >> 16) & 0xFF;
    sum[1] -= (v >> 8) & 0xFF;
    sum[2] -= v & 0xFF;
    if constexpr (C == 4)
        sum[3] -= v >> 24;
}

template <int C, bool Fast>
inline QRgb average(const uint32_t *sum, int count, const Divider &d)
{
    const auto div = [&](uint32_t s) -> uint32_t {
        if constexpr (Fast)
            return uint32_t((uint64_t(s) * d.inverse[size_t(count)]) >> 32);
        else
            return s / uint32_t(count);
    };
    if constexpr (C == 1) {
        const uint32_t a = div(sum[0]);
        // A matte's four channels are equal, so the one average is written to all of them.
        return (a << 24) | (a << 16) | (a << 8) | a;
    }
    const uint32_t a = C == 4 ? div(sum[3]) : 255u;
    return (a << 24) | (div(sum[0]) << 16) | (div(sum[1]) << 8) | div(sum[2]);
}

// Position j of the output is the average over max(j - b, 0) .. min(j + b + 1, n) - 1.
template <int C, bool Fast>
void blurRow(const QRgb *s, QRgb *o, int n, int b, const Divider &d)
{
    uint32_t sum[4] = {0, 0, 0, 0};
    // The sums start with the window of position 0, which has nothing to its left. With n = 5 and
    // b = 1 the windows hold 2, 3, 3, 3 and 2 pixels.
    const int first = std::min(b + 1, n);
    for (int i = 0; i < first; ++i)
        addPixel<C>(sum, s[i]);
    for (int j = 0; j < n; ++j) {
        const int lo = std::max(j - b, 0), hi = std::min(j + b + 1, n);
        o[j] = average<C, Fast>(sum, hi - lo, d);
        // Slides the window on by one: the entering pixel is added, the leaving one taken off. The
        // leaving pixel is read after its output position was written, so s and o must be
        // different buffers.
        if (j + b + 1 < n)
            addPixel<C>(sum, s[j + b + 1]);
        if (j - b >= 0)
            subPixel<C>(sum, s[j - b]);
    }
}

template <int C, bool Fast>
void horizontal(const QImage &src, QImage &dst, int b, const Divider &d, const LineRunner &run)
{
    const int n = src.width();
    const PixelRows out(dst);
    run(src.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            blurRow<C, Fast>(reinterpret_cast<const QRgb *>(src.constScanLine(y)), out[y], n, b, d);
    });
}

// The vertical pass over bands of rows, each with running column sums; with
// thenRows, each finished row goes through the next round's horizontal pass.
template <int C, bool Fast>
void vertical(const QImage &src, QImage &dst, int b, bool thenRows, const Divider &d, const LineRunner &run)
{
    const int n = src.height(), w = src.width();
    const PixelRows out(dst);
    run(n, [&](int y0, int y1) {
        // Every band has its own sums and builds them from the rows around its first line, so it
        // needs nothing from its neighbours. Four slots per column are kept for any C.
        std::vector<uint32_t> sums(size_t(w) * 4, 0);
        std::vector<QRgb> column(thenRows ? size_t(w) : 0);
        const auto line = [&](int y) { return reinterpret_cast<const QRgb *>(src.constScanLine(y)); };
        const auto add = [&](int y) {
            const QRgb *s = line(y);
            for (int c = 0; c < w; ++c)
                addPixel<C>(&sums[size_t(c) * 4], s[c]);
        };
        const auto sub = [&](int y) {
            const QRgb *s = line(y);
            for (int c = 0; c < w; ++c)
                subPixel<C>(&sums[size_t(c) * 4], s[c]);
        };
        for (int i = std::max(y0 - b, 0), end = std::min(y0 + b + 1, n); i < end; ++i)
            add(i);
        for (int j = y0; j < y1; ++j) {
            const int count = std::min(j + b + 1, n) - std::max(j - b, 0);
            // With thenRows the averaged row lands in a scratch line first, because blurRow()
            // cannot work in place.
            QRgb *o = thenRows ? column.data() : out[j];
            for (int c = 0; c < w; ++c)
                o[c] = average<C, Fast>(&sums[size_t(c) * 4], count, d);
            if (thenRows)
                blurRow<C, Fast>(o, out[j], w, b, d);
            // After the band's last row the sums are not needed again, so sliding them would be
            // wasted reading.
            if (j + 1 < y1) {
                if (j + b + 1 < n)
                    add(j + b + 1);
                if (j - b >= 0)
                    sub(j - b);
            }
        }
    });
}

template <int C, bool Fast>
QImage rounds(const QImage &picture, int b, const Divider &d, const LineRunner &run)
{
    QImage a(picture.size(), picture.format()), other(picture.size(), picture.format());
    horizontal<C, Fast>(picture, a, b, d, run);
    // The first horizontal pass is done above and the first two vertical passes each include the
    // next one, which makes three of each. The swap puts the newest result in a, and the vertical
    // pass needs the two apart because it reads rows above and below the one it writes.
    for (int round = 0; round < 3; ++round) {
        vertical<C, Fast>(a, other, b, round < 2, d, run);
        std::swap(a, other);
    }
    return a;
}

} // namespace

QImage boxBlurRounds(const QImage &picture, int box, int channels, const LineRunner &run)
{
    if (picture.isNull() || box <= 0)
        return picture;
    // No window can hold more pixels than the longer side, so a huge box on a small picture still
    // gets the fast division. Box 10 gives 21.
    const int maxCount = std::min(2 * box + 1, std::max(picture.width(), picture.height()));
    // Without the fast path the table has a single unused entry, and average() divides directly.
    const Divider d(Divider::exact(maxCount) ? maxCount : 0);
    const bool fast = Divider::exact(maxCount);
    if (channels == 4)
        return fast ? rounds<4, true>(picture, box, d, run) : rounds<4, false>(picture, box, d, run);
    if (channels == 1)
        return fast ? rounds<1, true>(picture, box, d, run) : rounds<1, false>(picture, box, d, run);
    return fast ? rounds<3, true>(picture, box, d, run) : rounds<3, false>(picture, box, d, run);
}

} // namespace editor
