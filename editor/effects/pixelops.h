#pragma once

// Pixel loops and samplers the video effects share. Pictures are ARGB32
// premultiplied.

#include "editor/effects/afx.h"

#include <QImage>

#include <cmath>
#include <cstdint>

namespace editor::vfx {

inline uint32_t *rowOf(QImage &img, int y) { return reinterpret_cast<uint32_t *>(img.bits() + img.bytesPerLine() * y); }
inline const uint32_t *rowOf(const QImage &img, int y)
{
    return reinterpret_cast<const uint32_t *>(img.constBits() + img.bytesPerLine() * y);
}

// The word at (i, j); outside 0, or with clamp the nearest edge pixel.
uint32_t pixelAt(const QImage &img, int i, int j, bool clamp);

// Bilinear blend of the four nearest pixels (index convention). Non-finite
// positions give 0; so do positions past the border without clamp.
uint32_t sampleBilinear(const QImage &img, double x, double y, bool clamp);

// Every pixel rewritten from a copy: map(x, y, sx, sy) gets a pixel centre
// and sets the source point (centre convention).
template<typename Map>
void warp(QImage &picture, Map map, bool clamp)
{
    const QImage copy = picture.copy();
    const int W = picture.width();
    picture.bits();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int j = y0; j < y1; ++j) {
            uint32_t *row = rowOf(picture, j);
            for (int i = 0; i < W; ++i) {
                double sx = i + 0.5, sy = j + 0.5;
                map(i + 0.5, j + 0.5, sx, sy);
                row[i] = sampleBilinear(copy, sx - 0.5, sy - 0.5, clamp);
            }
        }
    });
}

// Each pixel the mean of n clamped bilinear samples of a copy:
// point(x, y, j, sx, sy) for sample j of the pixel centre (x, y).
template<typename Point>
void gather(QImage &picture, int n, Point point)
{
    if (n < 1)
        return;
    const QImage copy = picture.copy();
    const int W = picture.width();
    picture.bits();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = rowOf(picture, y);
            for (int x = 0; x < W; ++x) {
                double s[4] = {0, 0, 0, 0};
                for (int j = 0; j < n; ++j) {
                    double sx = x + 0.5, sy = y + 0.5;
                    point(x + 0.5, y + 0.5, j, sx, sy);
                    const uint32_t p = sampleBilinear(copy, sx - 0.5, sy - 0.5, true);
                    s[0] += p >> 24, s[1] += (p >> 16) & 255, s[2] += (p >> 8) & 255, s[3] += p & 255;
                }
                uint32_t out = 0;
                for (int c = 0; c < 4; ++c)
                    out = (out << 8) | std::min(255u, uint32_t(s[c] / n + 0.5));
                row[x] = out;
            }
        }
    });
}

// Each pixel f(pixel, second's pixel at the same place, x, y).
template<typename F>
void combine(QImage &picture, const QImage &second, F f)
{
    const int W = std::min(picture.width(), second.width());
    const int H = std::min(picture.height(), second.height());
    picture.bits();
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = rowOf(picture, y);
            const uint32_t *o = rowOf(second, y);
            for (int x = 0; x < W; ++x)
                row[x] = f(row[x], o[x], x, y);
        }
    });
}

// Each pixel scaled by its coverage(x, y), clamped to 0..1.
template<typename F>
void keepAlpha(QImage &picture, F coverage)
{
    const int W = picture.width();
    picture.bits();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = rowOf(picture, y);
            for (int x = 0; x < W; ++x) {
                const float k = afx::clamp01(float(coverage(x, y)));
                if (k >= 1.f)
                    continue;
                const uint32_t p = row[x];
                uint32_t out = 0;
                for (int sh = 24; sh >= 0; sh -= 8)
                    out |= uint32_t(float((p >> sh) & 255) * k + 0.5f) << sh;
                row[x] = out;
            }
        }
    });
}

// Repeated running-box passes (horizontal radius rx, vertical ry); a new picture.
QImage boxBlur(const QImage &source, int rx, int ry, int passes);
// Three box passes approximating a Gaussian of the given standard deviations.
QImage gaussBlur(const QImage &source, double sx, double sy);
// passes rounds of the 3 x 3 per-channel median.
void median(QImage &picture, int passes);

// Non-finite or out-of-range doubles to an int in [lo, hi] (NaN to lo).
inline int clampedRound(double v, int lo, int hi)
{
    if (!(v >= lo))
        return lo;
    if (v >= hi)
        return hi;
    return int(std::lround(v));
}

} // namespace editor::vfx
