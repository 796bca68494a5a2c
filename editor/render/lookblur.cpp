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
        for (int c = 1; c <= maxCount; ++c)
            inverse[size_t(c)] = (uint64_t(1) << 32) / uint64_t(c) + 1;
    }
    bool exact(int maxCount) const { return maxCount < 4000; }
};

template <int C>
inline void addPixel(uint32_t *sum, QRgb v)
{
    sum[0] += (v >> 16) & 0xFF;
    sum[1] += (v >> 8) & 0xFF;
    sum[2] += v & 0xFF;
    if constexpr (C == 4)
        sum[3] += v >> 24;
}

template <int C>
inline void subPixel(uint32_t *sum, QRgb v)
{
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
    const uint32_t a = C == 4 ? div(sum[3]) : 255u;
    return (a << 24) | (div(sum[0]) << 16) | (div(sum[1]) << 8) | div(sum[2]);
}

template <int C, bool Fast>
void horizontal(const QImage &src, QImage &dst, int b, const Divider &d, const LineRunner &run)
{
    const int n = src.width();
    const PixelRows out(dst);
    run(src.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto *s = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            QRgb *o = out[y];
            uint32_t sum[4] = {0, 0, 0, 0};
            const int first = std::min(b + 1, n);
            for (int i = 0; i < first; ++i)
                addPixel<C>(sum, s[i]);
            for (int j = 0; j < n; ++j) {
                const int lo = std::max(j - b, 0), hi = std::min(j + b + 1, n);
                o[j] = average<C, Fast>(sum, hi - lo, d);
                if (j + b + 1 < n)
                    addPixel<C>(sum, s[j + b + 1]);
                if (j - b >= 0)
                    subPixel<C>(sum, s[j - b]);
            }
        }
    });
}

template <int C, bool Fast>
void vertical(const QImage &src, QImage &dst, int b, const Divider &d, const LineRunner &run)
{
    const int n = src.height();
    const PixelRows out(dst);
    run(src.width(), [&](int x0, int x1) {
        const int cols = x1 - x0;
        std::vector<uint32_t> sums(size_t(cols) * 4, 0);
        const auto line = [&](int y) { return reinterpret_cast<const QRgb *>(src.constScanLine(y)) + x0; };
        const int first = std::min(b + 1, n);
        for (int i = 0; i < first; ++i) {
            const QRgb *s = line(i);
            for (int c = 0; c < cols; ++c)
                addPixel<C>(&sums[size_t(c) * 4], s[c]);
        }
        for (int j = 0; j < n; ++j) {
            const int count = std::min(j + b + 1, n) - std::max(j - b, 0);
            QRgb *o = out[j] + x0;
            for (int c = 0; c < cols; ++c)
                o[c] = average<C, Fast>(&sums[size_t(c) * 4], count, d);
            if (j + b + 1 < n) {
                const QRgb *s = line(j + b + 1);
                for (int c = 0; c < cols; ++c)
                    addPixel<C>(&sums[size_t(c) * 4], s[c]);
            }
            if (j - b >= 0) {
                const QRgb *s = line(j - b);
                for (int c = 0; c < cols; ++c)
                    subPixel<C>(&sums[size_t(c) * 4], s[c]);
            }
        }
    });
}

template <int C, bool Fast>
void rounds(QImage &picture, int b, const Divider &d, const LineRunner &run)
{
    QImage other(picture.size(), picture.format());
    for (int round = 0; round < 3; ++round) {
        horizontal<C, Fast>(picture, other, b, d, run);
        vertical<C, Fast>(other, picture, b, d, run);
    }
}

} // namespace

void boxBlurRounds(QImage &picture, int box, int channels, const LineRunner &run)
{
    if (picture.isNull() || box <= 0)
        return;
    const int maxCount = std::min(2 * box + 1, std::max(picture.width(), picture.height()));
    const Divider d(maxCount);
    const bool fast = d.exact(maxCount);
    if (channels == 4)
        fast ? rounds<4, true>(picture, box, d, run) : rounds<4, false>(picture, box, d, run);
    else
        fast ? rounds<3, true>(picture, box, d, run) : rounds<3, false>(picture, box, d, run);
}

} // namespace editor
