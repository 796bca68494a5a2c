#pragma once

// Mattes of the VFX tools: one float a pixel, row by row, 0 see-through to
// 1 opaque, and the picture operations that read and write them.

#include "editor/effects/afx.h"

#include <QImage>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <vector>

namespace editor::afx {

using Matte = std::vector<float>;

// Each pixel's alpha / 255.
Matte alphaOf(const QImage &picture);
// Gives every pixel the matte's alpha, rescaling its colour; a fully
// transparent pixel never becomes visible.
void setAlpha(QImage &picture, const Matte &matte);
// Square minimum (grow false) or maximum (grow true) filter of side 2r + 1.
void spread(Matte &matte, int width, int height, int radius, bool grow);
void blurMatte(Matte &matte, int width, int height, int radius);
// Whether every pixel of a 32-bit picture has alpha 255.
bool allOpaque(const QImage &picture);
// picture.copy(), its rows copied in bands.
QImage copiedInBands(const QImage &picture);
// The matte as opaque grey, white where kept.
void showMatte(QImage &picture, const Matte &matte);
// The box of the pixels of alpha 129 or more, looking at every second row
// and column; the whole picture when there are none.
QRectF opaqueBounds(const QImage &picture);
// blurred(picture, radius) of a premultiplied picture, blurring only the box
// of its pixels that are not wholly transparent and the blur's reach round
// it: transparent pixels beyond that reach blur to transparent.
QImage blurredAroundCover(const QImage &picture, int radius);
// Premultiplied bilinear sample with pixel centres at +0.5; outside reads
// as transparent black.
uint32_t sampleBilinear(const QImage &picture, float x, float y);

// A picture's words as sampleBilinear reads them, looked up once per pass
// instead of once per tap.
struct PictureTaps
{
    explicit PictureTaps(const QImage &picture)
        : bits(picture.constBits()),
          stride(picture.bytesPerLine()),
          width(picture.width()),
          height(picture.height())
    {
    }
    const uchar *bits;
    qsizetype stride;
    int width, height;
};

// sampleBilinear on taps, computing only the channels whose shift bits
// (1 blue, 2 green, 4 red, 8 alpha) are in channels; the others read 0.
// Where a bilinear sample at (x, y) reads its four taps and how it weighs
// them; false far outside every tap, where the sample is transparent (which
// also keeps the int conversion in range).
struct TapSpot
{
    int x0, y0;
    float fx, fy;
};

inline bool tapSpot(const PictureTaps &taps, float x, float y, TapSpot &spot)
{
    const float u = x - 0.5f, v = y - 0.5f;
    const float fu = std::floor(u), fv = std::floor(v);
    if (!std::isfinite(fu) || !std::isfinite(fv))
        return false;
    if (fu < -2.f || fv < -2.f || fu > float(taps.width) + 1.f || fv > float(taps.height) + 1.f)
        return false;
    spot = {int(fu), int(fv), u - fu, v - fv};
    return true;
}

template <unsigned channels = 15>
inline uint32_t sampleBilinear(const PictureTaps &taps, float x, float y)
{
    TapSpot spot;
    if (!tapSpot(taps, x, y, spot))
        return 0;
    const float fx = spot.fx, fy = spot.fy;
    const int w = taps.width, h = taps.height;
    const int x0 = spot.x0, y0 = spot.y0;
    const auto tap = [&](int i, int j) -> uint32_t {
        if (i < 0 || j < 0 || i >= w || j >= h)
            return 0;
        return reinterpret_cast<const uint32_t *>(taps.bits + taps.stride * j)[i];
    };
    const uint32_t p00 = tap(x0, y0), p10 = tap(x0 + 1, y0), p01 = tap(x0, y0 + 1), p11 = tap(x0 + 1, y0 + 1);
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        if (!(channels & (1u << k)))
            continue;
        const int shift = 8 * k;
        const float c00 = float((p00 >> shift) & 255), c10 = float((p10 >> shift) & 255);
        const float c01 = float((p01 >> shift) & 255), c11 = float((p11 >> shift) & 255);
        const float top = c00 + (c10 - c00) * fx, bottom = c01 + (c11 - c01) * fx;
        const uint32_t c = uint32_t(std::clamp(top + (bottom - top) * fy + 0.5f, 0.f, 255.f));
        out |= c << shift;
    }
    return out;
}

// sampleBilinear on taps with all four channels in the lanes of one
// register: each lane takes the same float steps as the one-channel form.
inline uint32_t sampleBilinearAll(const PictureTaps &taps, float x, float y)
{
    TapSpot spot;
    if (!tapSpot(taps, x, y, spot))
        return 0;
    const float fx = spot.fx, fy = spot.fy;
    const int w = taps.width, h = taps.height;
    const int x0 = spot.x0, y0 = spot.y0;
    const bool xn = x0 >= 0 && x0 < w, xf = x0 + 1 >= 0 && x0 + 1 < w;
    const uint32_t *top =
        y0 >= 0 && y0 < h ? reinterpret_cast<const uint32_t *>(taps.bits + taps.stride * y0) : nullptr;
    const uint32_t *low =
        y0 + 1 >= 0 && y0 + 1 < h ? reinterpret_cast<const uint32_t *>(taps.bits + taps.stride * (y0 + 1)) : nullptr;
    const auto levels = [](uint32_t word) {
        const __m128i zero = _mm_setzero_si128();
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(word)), zero), zero));
    };
    const __m128 c00 = levels(top && xn ? top[x0] : 0), c10 = levels(top && xf ? top[x0 + 1] : 0);
    const __m128 c01 = levels(low && xn ? low[x0] : 0), c11 = levels(low && xf ? low[x0 + 1] : 0);
    const __m128 vx = _mm_set1_ps(fx), vy = _mm_set1_ps(fy);
    const __m128 t = _mm_add_ps(c00, _mm_mul_ps(_mm_sub_ps(c10, c00), vx));
    const __m128 b = _mm_add_ps(c01, _mm_mul_ps(_mm_sub_ps(c11, c01), vx));
    __m128 c = _mm_add_ps(_mm_add_ps(t, _mm_mul_ps(_mm_sub_ps(b, t), vy)), _mm_set1_ps(0.5f));
    c = _mm_max_ps(_mm_min_ps(c, _mm_set1_ps(255.f)), _mm_setzero_ps());
    const __m128i words = _mm_cvttps_epi32(c);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(words, words), words)));
}

// eachPixel for a colour change that works on each channel alone and
// nowhere depends on the pixel's place: level(channel, c) with channel 0 red,
// 1 green, 2 blue. Opaque pixels, whose bytes fix their result, read it from
// tables made by the same steps.
template <typename F>
void eachLevel(QImage &picture, F level)
{
    uchar *bits = picture.bits();
    if (!bits)
        return;
    uint32_t opaque[3][256];
    for (uint32_t c = 0; c < 256; ++c) {
        float r, g, b;
        unpremultiply(0xff000000u | (c << 16) | (c << 8) | c, r, g, b);
        r = level(0, r), g = level(1, g), b = level(2, b);
        const uint32_t word = packStraight(255, r, g, b);
        opaque[0][c] = word & 0x00ff0000u, opaque[1][c] = word & 0x0000ff00u, opaque[2][c] = word & 0x000000ffu;
    }
    const int w = picture.width();
    const qsizetype stride = picture.bytesPerLine();
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                if (a == 255) {
                    row[x] = 0xff000000u | opaque[0][(p >> 16) & 255] | opaque[1][(p >> 8) & 255] | opaque[2][p & 255];
                    continue;
                }
                if (a == 0)
                    continue;
                float r, g, b;
                unpremultiply(p, r, g, b);
                r = level(0, r), g = level(1, g), b = level(2, b);
                row[x] = packStraight(a, r, g, b);
            }
        }
    });
}

} // namespace editor::afx
