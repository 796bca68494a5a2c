#pragma once

// Sixteen-pixel forms of the four-pixel helpers in colourops.h, for
// processors with AVX-512. Each lane does the same single precision steps
// as the four-pixel form (the files using them are built without fused
// multiply-add), so both write the same bytes; a pixel function written on
// `auto` lanes runs as either.

#include "editor/effects/colourops.h"

#include <immintrin.h>

#include <type_traits>

#define JORV_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

namespace editor::vfx::fast {

typedef float F16 __attribute__((vector_size(64)));
typedef int32_t I16 __attribute__((vector_size(64)));
typedef uint32_t U16 __attribute__((vector_size(64)));

// The float vector type of a pixel function's lanes.
template <typename V>
using Lanes = std::remove_cv_t<std::remove_reference_t<V>>;

JORV_WIDEST inline F16 loadF16(const float *p)
{
    F16 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

JORV_WIDEST inline bool allOpaque(U16 p)
{
    return _mm512_cmpeq_epi32_mask(__m512i(p >> 24), _mm512_set1_epi32(255)) == 0xFFFF;
}

JORV_WIDEST inline F16 unitForByte(F16 v)
{
    return F16(_mm512_min_ps(_mm512_max_ps(__m512(v), _mm512_setzero_ps()), _mm512_set1_ps(1.f)));
}
JORV_WIDEST inline F16 clamp01(F16 v)
{
    const F16 zero = F16{}, one = F16{} + 1.f;
    v = v >= zero ? v : zero;
    return v > one ? one : v;
}
JORV_WIDEST inline F16 vmax(F16 a, F16 b)
{
    return a < b ? b : a;
}
JORV_WIDEST inline F16 vmin(F16 a, F16 b)
{
    return b < a ? b : a;
}
JORV_WIDEST inline F16 vabs(F16 a)
{
    return a < F16{} ? -a : a;
}
JORV_WIDEST inline F16 luma(F16 r, F16 g, F16 b)
{
    return (F16{} + 0.2126f) * r + (F16{} + 0.7152f) * g + (F16{} + 0.0722f) * b;
}
JORV_WIDEST inline F16 toFloat(I16 v)
{
    return __builtin_convertvector(v, F16);
}
JORV_WIDEST inline I16 toInt(F16 v)
{
    return __builtin_convertvector(v, I16);
}

template <int K = 7>
JORV_WIDEST inline F16 moduloPositive(F16 x, float y)
{
    static_assert(K >= 1 && K < 8);
    F16 n = F16{};
    for (int k = 1; k <= K; ++k)
        n = x >= F16{} + float(k) * y ? F16{} + float(k) : n;
    return n == F16{} ? x : x - n * y;
}

JORV_WIDEST inline void unpack(U16 p, F16 &fa, F16 &r, F16 &g, F16 &b)
{
    const I16 a = I16(p >> 24);
    fa = toFloat(a);
    const F16 inv = a < 255 ? (F16{} + 1.f) / fa : F16{} + 0.003921569f;
    r = toFloat(I16((p >> 16) & 255u)) * inv;
    g = toFloat(I16((p >> 8) & 255u)) * inv;
    b = toFloat(I16(p & 255u)) * inv;
}

JORV_WIDEST inline I16 back(F16 c, F16 fa, I16 a)
{
    const I16 v = toInt(fa * unitForByte(c) + 0.5f);
    return v > a ? a : v;
}

JORV_WIDEST inline U16 pack(U16 p, F16 fa, F16 r, F16 g, F16 b)
{
    const I16 a = I16(p >> 24);
    const U16 out = (U16(a) << 24) | (U16(back(r, fa, a)) << 16) | (U16(back(g, fa, a)) << 8) | U16(back(b, fa, a));
    return a == 0 ? p : out;
}

JORV_WIDEST inline void unpackOpaque(U16 p, F16 &r, F16 &g, F16 &b)
{
    const F16 inv = F16{} + 0.003921569f;
    r = toFloat(I16((p >> 16) & 255u)) * inv;
    g = toFloat(I16((p >> 8) & 255u)) * inv;
    b = toFloat(I16(p & 255u)) * inv;
}

JORV_WIDEST inline U16 opaqueByte(F16 c)
{
    return U16(toInt((F16{} + 255.f) * unitForByte(c) + 0.5f));
}

JORV_WIDEST inline U16 packOpaque(F16 r, F16 g, F16 b)
{
    return (U16{} + 0xFF000000u) | (opaqueByte(r) << 16) | (opaqueByte(g) << 8) | opaqueByte(b);
}

// unpackAll on sixteen words: alpha 0 gives black.
JORV_WIDEST inline void unpackAll(U16 p, F16 &r, F16 &g, F16 &b)
{
    if (allOpaque(p)) {
        unpackOpaque(p, r, g, b);
        return;
    }
    F16 fa;
    unpack(p, fa, r, g, b);
    const auto clear = I16(p >> 24) == 0;
    r = clear ? F16{} : r, g = clear ? F16{} : g, b = clear ? F16{} : b;
}

JORV_WIDEST inline U16 premultipliedByte(F16 c, F16 ca, I16 A)
{
    const I16 v = toInt(unitForByte(c) * ca * 255.f + 0.5f);
    return U16(v > A ? A : v);
}

// packPremultiplied on sixteen lanes.
JORV_WIDEST inline U16 packPremultiplied(F16 r, F16 g, F16 b, F16 a)
{
    const F16 ca = unitForByte(a);
    const I16 A = toInt(ca * 255.f + 0.5f);
    return (U16(A) << 24) | (premultipliedByte(r, ca, A) << 16) | (premultipliedByte(g, ca, A) << 8)
           | premultipliedByte(b, ca, A);
}

JORV_WIDEST inline U16 loadU16(const uint32_t *p)
{
    U16 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// pixelWords on sixteen words.
template <typename F>
JORV_WIDEST inline U16 pixelWords(U16 p, F &pixel)
{
    F16 r, g, b;
    if (allOpaque(p)) {
        unpackOpaque(p, r, g, b);
        pixel(r, g, b);
        return packOpaque(r, g, b);
    }
    F16 fa;
    unpack(p, fa, r, g, b);
    pixel(r, g, b);
    return pack(p, fa, r, g, b);
}

JORV_WIDEST inline void rgbToHsv(F16 r, F16 g, F16 b, F16 &h, F16 &s, F16 &v)
{
    const F16 mx = vmax(vmax(r, g), b), mn = vmin(vmin(r, g), b);
    const F16 d = mx - mn;
    v = mx;
    s = mx > 1e-6f ? d / mx : F16{};
    const F16 dd = d < 1e-6f ? F16{} + 1.f : d;
    const auto isR = mx == r, isG = mx == g;
    const F16 num = isR ? g - b : (isG ? b - r : r - g);
    const F16 off = isR ? F16{} + 6.f : (isG ? F16{} + 2.f : F16{} + 4.f);
    const F16 q = num / dd + off;
    h = (F16{} + 60.f) * (isR ? moduloPositive<1>(q, 6.f) : q);
    h = d < 1e-6f ? F16{} : h;
}

JORV_WIDEST inline void hsvToRgbWrapped(F16 h, F16 s, F16 v, F16 &r, F16 &g, F16 &b)
{
    const F16 hh = moduloPositive<2>(h + 360.f, 360.f);
    const F16 C = s * v;
    const F16 X = C * (1.f - vabs(moduloPositive<3>(hh / 60.f, 2.f) - 1.f));
    const F16 zero = F16{};
    const auto s1 = hh < 60.f, s2 = hh < 120.f, s3 = hh < 180.f, s4 = hh < 240.f, s5 = hh < 300.f;
    const F16 m = v - C;
    r = (s1 ? C : s2 ? X : s3 ? zero : s4 ? zero : s5 ? X : C) + m;
    g = (s1 ? X : s2 ? C : s3 ? C : s4 ? X : s5 ? zero : zero) + m;
    b = (s1 ? zero : s2 ? zero : s3 ? X : s4 ? C : s5 ? C : X) + m;
}

namespace detail {

// One row: sixteen words at a time, the tail four at a time.
template <typename F>
JORV_WIDEST __attribute__((flatten)) void widestColourRow(const uint32_t *in, uint32_t *row, int w, F &pixel)
{
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        U16 p;
        __builtin_memcpy(&p, in + x, sizeof p);
        const U16 out = pixelWords(p, pixel);
        __builtin_memcpy(row + x, &out, sizeof out);
    }
    auto four = [&](U4 p, const Spot &) { return pixelWords(p, pixel); };
    wordRow(in, row, w, 0, four, x);
}

} // namespace detail

// eachPixel for a pixel function of the straight colour only, written on
// `auto` lanes: sixteen at a time where the processor allows.
template <typename F>
void eachColour(QImage &picture, F pixel)
{
    if (!detail::widestRows()) {
        eachPixel(picture, [&](F4 &r, F4 &g, F4 &b, const Spot &) { pixel(r, g, b); });
        return;
    }
    const int w = picture.width();
    const Passage passage(picture);
    if (!passage.ok())
        return;
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            detail::widestColourRow(passage.from(y), passage.to(y), w, pixel);
    });
}

} // namespace editor::vfx::fast
