#pragma once

// Sixteen opaque pixels at a time for the grading kernels on processors with
// AVX-512: overloads of the eight-pixel helpers in gradewide.h doing the same
// operations in the same order, lane by lane, so each lane ends with the
// bytes of the scalar path. A form written once on `V` lanes runs as either.

#include "editor/effects/gradewide.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define GRADE_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

namespace editor::afx::wide {

typedef float F16 __attribute__((vector_size(64)));
typedef int32_t I16 __attribute__((vector_size(64)));

GRADE_WIDEST inline F16 clamp01(F16 v)
{
    const F16 zero = F16{}, one = zero + 1.f;
    const F16 low = v >= zero ? v : zero;
    return low > one ? one : low;
}

GRADE_WIDEST inline F16 ss(F16 t)
{
    t = clamp01(t);
    return t * t * (3.f - 2.f * t);
}

GRADE_WIDEST inline F16 luma(F16 r, F16 g, F16 b)
{
    return 0.2126f * r + 0.7152f * g + 0.0722f * b;
}

GRADE_WIDEST inline void saturate(F16 &r, F16 &g, F16 &b, float s)
{
    const F16 y = luma(r, g, b);
    r = y + (r - y) * s;
    g = y + (g - y) * s;
    b = y + (b - y) * s;
}

GRADE_WIDEST inline F16 contrastCurve(F16 x, float k, float clampedK)
{
    return 0.5f * ((x - 0.5f) * (1 + k) + 0.5f) + 0.5f * (x + clampedK * (ss(x) - x));
}

GRADE_WIDEST inline F16 max3(F16 a, F16 b, F16 c)
{
    const F16 ab = b > a ? b : a;
    return c > ab ? c : ab;
}

GRADE_WIDEST inline F16 min3(F16 a, F16 b, F16 c)
{
    const F16 ab = b < a ? b : a;
    return c < ab ? c : ab;
}

// skinWeight of colours within 0..1, as the eight-wide one.
GRADE_WIDEST inline F16 skinWeight(F16 r, F16 g, F16 b)
{
    const F16 zero = F16{}, one = zero + 1.f;
    const F16 mx = max3(r, g, b), mn = min3(r, g, b);
    const F16 d = mx - mn;
    const F16 s = mx > 1e-6f ? d / mx : zero;
    const F16 hr0 = (g - b) / d + 6.f;
    const F16 hr = 60.f * (hr0 < 6.f ? hr0 : hr0 - 6.f);
    const F16 hg = 60.f * ((b - r) / d + 2.f);
    const F16 hb = 60.f * ((r - g) / d + 4.f);
    const F16 h = d < 1e-6f ? zero : mx == r ? hr : mx == g ? hg : hb;
    const F16 low = ss((s - 0.08f) / 0.12f), high = 1.f - ss((s - 0.6f) * 4.f), lit = ss((mx - 0.15f) / 0.15f);
    const F16 x = h - 24.f + 540.f;
    const F16 m = x < 720.f ? x - 360.f : x - 720.f;
    const F16 dd = m - 180.f;
    const F16 dist = dd < zero ? -dd : dd;
    const F16 t = clamp01((dist - 14.f) / 18.f);
    const F16 near = dist <= 14.f ? one : 1.f - t * t * (3.f - 2.f * t);
    const F16 w = near * low * high * lit;
    return low == zero || high == zero || lit == zero ? zero : w;
}

GRADE_WIDEST inline I16 load16(const uint32_t *p)
{
    I16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

GRADE_WIDEST inline bool allOpaque(I16 p)
{
    return _mm512_cmpeq_epi32_mask(__m512i((p >> 24) & 255), _mm512_set1_epi32(255)) == 0xFFFF;
}

GRADE_WIDEST inline void levels(I16 p, F16 &r, F16 &g, F16 &b)
{
    r = __builtin_convertvector((p >> 16) & 255, F16) * 0.003921569f;
    g = __builtin_convertvector((p >> 8) & 255, F16) * 0.003921569f;
    b = __builtin_convertvector(p & 255, F16) * 0.003921569f;
}

GRADE_WIDEST inline void vignette(int x, int y, float amount, float cx, float cy, float k, F16 &r, F16 &g, F16 &b)
{
    const F16 fx = F16{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} + float(x) - cx;
    const float fy = float(y) - cy;
    // The zero-masked form: the plain one reads an undefined vector.
    const F16 d = F16(_mm512_maskz_sqrt_ps(__mmask16(0xFFFF), __m512(fx * fx + fy * fy))) * k;
    const F16 t = clamp01((d - 0.35f) / 0.69999993f);
    const F16 f = 1.f - t * t * (3.f - 2.f * t) * amount;
    r *= f, g *= f, b *= f;
}

GRADE_WIDEST inline I16 opaqueByte(F16 c)
{
    return __builtin_convertvector(255.f * clamp01(c) + 0.5f, I16);
}

GRADE_WIDEST inline void storeOpaque(uint32_t *out, F16 r, F16 g, F16 b)
{
    const I16 v = int32_t(0xFF000000u) | opaqueByte(r) << 16 | opaqueByte(g) << 8 | opaqueByte(b);
    std::memcpy(out, &v, sizeof v);
}

// The lanes of a comparison whose answer is true, as bits.
GRADE_WIDE inline int laneBits(I8 m)
{
    return _mm256_movemask_ps(__m256(m));
}
GRADE_WIDEST inline int laneBits(I16 m)
{
    return _mm512_movepi32_mask(__m512i(m));
}

// Four lanes, for the forms that take the baseline instructions only.
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

inline int laneBits(I4 m)
{
    return _mm_movemask_ps(__m128(m));
}

// Each 32-bit lane of a as two signed 16-bit halves times those of w, summed:
// (lo, hi) . (wlo, whi), exact in 32 bits.
inline I4 pairSums(I4 a, I4 w)
{
    return I4(_mm_madd_epi16(__m128i(a), __m128i(w)));
}
GRADE_WIDE inline I8 pairSums(I8 a, I8 w)
{
    return I8(_mm256_madd_epi16(__m256i(a), __m256i(w)));
}
GRADE_WIDEST inline I16 pairSums(I16 a, I16 w)
{
    return I16(_mm512_madd_epi16(__m512i(a), __m512i(w)));
}

// The smaller of a and b, lane by lane (neither a NaN).
inline F4 lesser(F4 a, F4 b)
{
    return F4(_mm_min_ps(__m128(a), __m128(b)));
}
GRADE_WIDE inline F8 lesser(F8 a, F8 b)
{
    return F8(_mm256_min_ps(__m256(a), __m256(b)));
}
GRADE_WIDEST inline F16 lesser(F16 a, F16 b)
{
    return F16(_mm512_min_ps(__m512(a), __m512(b)));
}

} // namespace editor::afx::wide
