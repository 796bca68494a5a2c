#pragma once

// Eight opaque pixels at a time for the grading kernels. Every helper does
// the scalar helper's operations in the same order, lane by lane (AVX2 has no
// fused multiply-add, so nothing is contracted), and selects where the scalar
// one branches, so each lane ends with the bytes the scalar path gives.

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define GRADE_WIDE __attribute__((target("avx2")))

namespace editor::afx::wide {

typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));

// Whether the processor runs the eight-wide paths.
bool available();

GRADE_WIDE inline F8 splat(float v)
{
    return F8{v, v, v, v, v, v, v, v};
}

// clamp01: NaN to 0, the sign of a zero kept.
GRADE_WIDE inline F8 clamp01(F8 v)
{
    const F8 zero = splat(0.f), one = splat(1.f);
    const F8 low = v >= zero ? v : zero;
    return low > one ? one : low;
}

GRADE_WIDE inline F8 ss(F8 t)
{
    t = clamp01(t);
    return t * t * (3.f - 2.f * t);
}

GRADE_WIDE inline F8 luma(F8 r, F8 g, F8 b)
{
    return 0.2126f * r + 0.7152f * g + 0.0722f * b;
}

GRADE_WIDE inline void saturate(F8 &r, F8 &g, F8 &b, float s)
{
    const F8 y = luma(r, g, b);
    r = y + (r - y) * s;
    g = y + (g - y) * s;
    b = y + (b - y) * s;
}

GRADE_WIDE inline F8 contrastCurve(F8 x, float k, float clampedK)
{
    return 0.5f * ((x - 0.5f) * (1 + k) + 0.5f) + 0.5f * (x + clampedK * (ss(x) - x));
}

GRADE_WIDE inline F8 max3(F8 a, F8 b, F8 c)
{
    const F8 ab = b > a ? b : a;
    return c > ab ? c : ab;
}

GRADE_WIDE inline F8 min3(F8 a, F8 b, F8 c)
{
    const F8 ab = b < a ? b : a;
    return c < ab ? c : ab;
}

// skinWeight of colours within 0..1 (hue in 0..360, so the modulo steps are fixed).
GRADE_WIDE inline F8 skinWeight(F8 r, F8 g, F8 b)
{
    const F8 zero = splat(0.f);
    const F8 mx = max3(r, g, b), mn = min3(r, g, b);
    const F8 d = mx - mn;
    const F8 s = mx > 1e-6f ? d / mx : zero;
    const F8 hr0 = (g - b) / d + 6.f;
    const F8 hr = 60.f * (hr0 < 6.f ? hr0 : hr0 - 6.f);
    const F8 hg = 60.f * ((b - r) / d + 2.f);
    const F8 hb = 60.f * ((r - g) / d + 4.f);
    const F8 h = d < 1e-6f ? zero : mx == r ? hr : mx == g ? hg : hb;
    const F8 low = ss((s - 0.08f) / 0.12f), high = 1.f - ss((s - 0.6f) * 4.f), lit = ss((mx - 0.15f) / 0.15f);
    // hueWeight(h, 24, 14, 18): h - 24 + 540 lies in 516..876.
    const F8 x = h - 24.f + 540.f;
    const F8 m = x < 720.f ? x - 360.f : x - 720.f;
    const F8 dd = m - 180.f;
    const F8 dist = dd < zero ? -dd : dd;
    const F8 t = clamp01((dist - 14.f) / 18.f);
    const F8 near = dist <= 14.f ? splat(1.f) : 1.f - t * t * (3.f - 2.f * t);
    const F8 w = near * low * high * lit;
    return low == zero || high == zero || lit == zero ? zero : w;
}

// table[v] for channel values that are opaque levels v * 0.003921569.
GRADE_WIDE inline F8 levelLookup(const float *table, F8 c)
{
    const I8 v = __builtin_convertvector(c * 255.f + 0.5f, I8);
    return F8(_mm256_i32gather_ps(table, __m256i(v), 4));
}

// Eight words; all opaque is the case the wide path takes.
GRADE_WIDE inline I8 load8(const uint32_t *p)
{
    I8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

GRADE_WIDE inline bool allOpaque(I8 p)
{
    const I8 a = (p >> 24) & 255;
    const I8 full = a == 255;
    return _mm256_movemask_ps((__m256)full) == 0xFF;
}

// The straight colour of opaque words (unpremultiply's level * 0.003921569).
GRADE_WIDE inline void levels(I8 p, F8 &r, F8 &g, F8 &b)
{
    r = __builtin_convertvector((p >> 16) & 255, F8) * 0.003921569f;
    g = __builtin_convertvector((p >> 8) & 255, F8) * 0.003921569f;
    b = __builtin_convertvector(p & 255, F8) * 0.003921569f;
}

// The vignette of afx::addVignette on eight pixels from column x of row y.
GRADE_WIDE inline void vignette(int x, int y, float amount, float cx, float cy, float k, F8 &r, F8 &g, F8 &b)
{
    const F8 fx = F8{0, 1, 2, 3, 4, 5, 6, 7} + float(x) - cx;
    const float fy = float(y) - cy;
    const F8 d = F8(_mm256_sqrt_ps(__m256(fx * fx + fy * fy))) * k;
    const F8 t = clamp01((d - 0.35f) / 0.69999993f);
    const F8 f = 1.f - t * t * (3.f - 2.f * t) * amount;
    r *= f, g *= f, b *= f;
}

GRADE_WIDE inline I8 opaqueByte(F8 c)
{
    return __builtin_convertvector(255.f * clamp01(c) + 0.5f, I8);
}

// packStraight for alpha 255.
GRADE_WIDE inline void storeOpaque(uint32_t *out, F8 r, F8 g, F8 b)
{
    const I8 v = int32_t(0xFF000000u) | opaqueByte(r) << 16 | opaqueByte(g) << 8 | opaqueByte(b);
    std::memcpy(out, &v, sizeof v);
}

} // namespace editor::afx::wide
