#pragma once

// x^y on eight lanes for the grading kernels: powNear worked in double
// precision and rounded to float once (within one unit in the last place of
// std::pow's float result), powRough in float arithmetic (within an absolute
// error). Neither always equals std::pow, so a kernel using them checks its
// bytes against that error and recomputes a pixel the scalar way where a byte
// could round the other way.

#include "editor/effects/gradewide.h"

#include <cstring>

namespace editor::afx::wide {

// The power's own arithmetic uses fused multiply-adds; it is not the
// kernels' arithmetic, which must not be contracted.
#define WIDE_POW __attribute__((target("avx2,fma")))

// Whether the processor runs powNear.
inline bool powNearAvailable()
{
    static const bool ok = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return ok;
}

typedef double D4 __attribute__((vector_size(32)));
typedef int64_t L4 __attribute__((vector_size(32)));

// The smallest and largest x powNear takes; other lanes are flagged.
constexpr float kPowNearMin = 0x1p-20f, kPowNearMax = 0x1p20f;

WIDE_POW inline L4 bitsOf(D4 v)
{
    L4 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

WIDE_POW inline D4 fromBits(L4 b)
{
    D4 v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

WIDE_POW inline __m256d madd(__m256d a, __m256d b, double c)
{
    return _mm256_fmadd_pd(a, b, _mm256_set1_pd(c));
}

// log2 of positive normal x to about 1e-10: x = m 2^k with m in [sqrt(1/2),
// sqrt(2)), ln m = 2 atanh((m - 1) / (m + 1)) by its series to t^11.
WIDE_POW inline __m256d log2Near(__m256d x)
{
    constexpr int64_t kSqrtHalf = 0x3FE6A09E667F3BCDll, kExponentOne = 1023ll << 52;
    const L4 bits = bitsOf(D4(x));
    // k + 1023 by a logical shift (AVX2 has no arithmetic 64-bit one).
    const L4 biased = L4(_mm256_srli_epi64(__m256i(bits - kSqrtHalf + kExponentOne), 52));
    const D4 m = fromBits(bits - (biased << 52) + kExponentOne);
    // The biased exponent (below 2^11) as a double: 2^52 + k' minus 2^52.
    constexpr int64_t kTwo52 = 0x4330000000000000ll;
    const D4 k = fromBits(biased | kTwo52) - (4503599627370496.0 + 1023.0);
    const __m256d t = __m256d((m - 1.0) / (m + 1.0));
    const __m256d t2 = _mm256_mul_pd(t, t);
    __m256d s = madd(t2, _mm256_set1_pd(1.0 / 11), 1.0 / 9);
    s = madd(s, t2, 1.0 / 7);
    s = madd(s, t2, 1.0 / 5);
    s = madd(s, t2, 1.0 / 3);
    s = madd(s, t2, 1.0);
    constexpr double kTwoOverLn2 = 2.8853900817779268; // 2 / ln 2
    return _mm256_fmadd_pd(_mm256_mul_pd(t, s), _mm256_set1_pd(kTwoOverLn2), __m256d(k));
}

// 2^z for z in about -1000..1000: 2^n by the exponent bits, 2^r for r in
// [-1/2, 1/2] by e^(r ln 2)'s series to the 10th power.
WIDE_POW inline __m256d exp2Near(__m256d z)
{
    const __m256d round = _mm256_set1_pd(6755399441055744.0); // 1.5 * 2^52
    const __m256d shifted = _mm256_add_pd(z, round);
    const __m256d n = _mm256_sub_pd(shifted, round);
    const L4 ni = bitsOf(D4(shifted)) - bitsOf(D4(round));
    const __m256d u = _mm256_mul_pd(_mm256_sub_pd(z, n), _mm256_set1_pd(0.6931471805599453));
    __m256d p = madd(u, _mm256_set1_pd(1.0 / 3628800), 1.0 / 362880);
    p = madd(p, u, 1.0 / 40320);
    p = madd(p, u, 1.0 / 5040);
    p = madd(p, u, 1.0 / 720);
    p = madd(p, u, 1.0 / 120);
    p = madd(p, u, 1.0 / 24);
    p = madd(p, u, 1.0 / 6);
    p = madd(p, u, 0.5);
    p = madd(p, u, 1.0);
    p = madd(p, u, 1.0);
    return __m256d(fromBits(bitsOf(D4(p)) + (ni << 52)));
}

// x^y on eight lanes of positive normal x, rounded to float once.
WIDE_POW [[gnu::noinline]] inline __m256 powNearLanes(__m256 x, __m256 y)
{
    const __m256d lo = exp2Near(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(y)),
                                              log2Near(_mm256_cvtps_pd(_mm256_castps256_ps128(x)))));
    const __m256d hi = exp2Near(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(y, 1)),
                                              log2Near(_mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)))));
    return _mm256_set_m128(_mm256_cvtpd_ps(hi), _mm256_cvtpd_ps(lo));
}

struct Lanes3
{
    __m256 a, b, c;
};

// Three of powNearLanes with one y: six independent chains keep the
// multiply-adds busy where one waits on its own latency.
WIDE_POW [[gnu::noinline]] inline Lanes3 powNearLanes3(__m256 x0, __m256 x1, __m256 x2, __m256 y)
{
    const __m256 xs[3] = {x0, x1, x2};
    const __m256d ys[2] = {_mm256_cvtps_pd(_mm256_castps256_ps128(y)), _mm256_cvtps_pd(_mm256_extractf128_ps(y, 1))};
    __m256d v[6];
    for (int i = 0; i < 3; ++i) {
        v[2 * i] = _mm256_cvtps_pd(_mm256_castps256_ps128(xs[i]));
        v[2 * i + 1] = _mm256_cvtps_pd(_mm256_extractf128_ps(xs[i], 1));
    }
    for (int i = 0; i < 6; ++i)
        v[i] = exp2Near(_mm256_mul_pd(ys[i & 1], log2Near(v[i])));
    return {_mm256_set_m128(_mm256_cvtpd_ps(v[1]), _mm256_cvtpd_ps(v[0])),
            _mm256_set_m128(_mm256_cvtpd_ps(v[3]), _mm256_cvtpd_ps(v[2])),
            _mm256_set_m128(_mm256_cvtpd_ps(v[5]), _mm256_cvtpd_ps(v[4]))};
}

GRADE_WIDE inline F8 nearInput(F8 x, I8 &outside)
{
    const auto inRange = x >= kPowNearMin && x <= kPowNearMax;
    outside = outside | I8(!inRange && x != splat(0.f));
    return inRange ? x : splat(1.f);
}

// powNear of three x with one y.
GRADE_WIDE inline void powNear3(F8 &x0, F8 &x1, F8 &x2, F8 y, I8 &outside)
{
    const F8 zero = splat(0.f);
    const Lanes3 r = powNearLanes3(__m256(nearInput(x0, outside)), __m256(nearInput(x1, outside)),
                                   __m256(nearInput(x2, outside)), __m256(y));
    x0 = x0 == zero ? zero : F8(r.a);
    x1 = x1 == zero ? zero : F8(r.b);
    x2 = x2 == zero ? zero : F8(r.c);
}

// x^y for x in [kPowNearMin, kPowNearMax] (0 gives 0 for y > 0, 1 gives 1);
// lanes of other x are set in outside and carry no meaning.
GRADE_WIDE inline F8 powNear(F8 x, F8 y, I8 &outside)
{
    const F8 zero = splat(0.f);
    const auto inRange = x >= kPowNearMin && x <= kPowNearMax;
    outside = outside | I8(!inRange && x != zero);
    const F8 safe = inRange ? x : splat(1.f);
    const F8 r = F8(powNearLanes(__m256(safe), __m256(y)));
    return x == zero ? zero : r;
}

GRADE_WIDE inline F8 powNear(F8 x, float y, I8 &outside)
{
    return powNear(x, splat(y), outside);
}

WIDE_POW inline __m256 madd(__m256 a, __m256 b, float c)
{
    return _mm256_fmadd_ps(a, b, _mm256_set1_ps(c));
}

// x^y in float arithmetic for x in (0, 1] and y in (0, 1]: log2 by the same
// series as log2Near, 2^r by e^(r ln 2)'s series to the 7th power. Its error is
// about that of rounding y log2 x to a float, at most 2e-7 of 1 as an absolute
// error (2^z |z| peaks below 0.54), not a relative one: for kernels whose
// bytes only need the power to that absolute error.
WIDE_POW inline __m256 powRoughLane(__m256 x, __m256 y)
{
    const __m256i bits = _mm256_castps_si256(x);
    const __m256i k = _mm256_srai_epi32(_mm256_sub_epi32(bits, _mm256_set1_epi32(0x3F3504F3)), 23);
    const __m256 m = _mm256_castsi256_ps(_mm256_sub_epi32(bits, _mm256_slli_epi32(k, 23)));
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 t = _mm256_div_ps(_mm256_sub_ps(m, one), _mm256_add_ps(m, one));
    const __m256 t2 = _mm256_mul_ps(t, t);
    __m256 s = madd(t2, _mm256_set1_ps(1.f / 9), 1.f / 7);
    s = madd(s, t2, 1.f / 5);
    s = madd(s, t2, 1.f / 3);
    s = madd(s, t2, 1.f);
    const __m256 log2x =
        _mm256_fmadd_ps(_mm256_mul_ps(t, s), _mm256_set1_ps(2.8853900817779268f), _mm256_cvtepi32_ps(k));
    const __m256 z = _mm256_mul_ps(y, log2x);
    const __m256 n = _mm256_round_ps(z, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256 u = _mm256_mul_ps(_mm256_sub_ps(z, n), _mm256_set1_ps(0.6931471805599453f));
    __m256 p = madd(u, _mm256_set1_ps(1.f / 5040), 1.f / 720);
    p = madd(p, u, 1.f / 120);
    p = madd(p, u, 1.f / 24);
    p = madd(p, u, 1.f / 6);
    p = madd(p, u, 0.5f);
    p = madd(p, u, 1.f);
    p = madd(p, u, 1.f);
    return _mm256_castsi256_ps(_mm256_add_epi32(_mm256_castps_si256(p), _mm256_slli_epi32(_mm256_cvtps_epi32(n), 23)));
}

WIDE_POW [[gnu::noinline]] inline Lanes3 powRoughLanes3(__m256 x0, __m256 x1, __m256 x2, __m256 y)
{
    return {powRoughLane(x0, y), powRoughLane(x1, y), powRoughLane(x2, y)};
}

// powRoughLane of three x in [0, 1] with one y in (0, 1]; x below
// kPowNearMin other than 0 is set in outside.
GRADE_WIDE inline void powRough3(F8 &x0, F8 &x1, F8 &x2, F8 y, I8 &outside)
{
    const F8 zero = splat(0.f);
    const Lanes3 r = powRoughLanes3(__m256(nearInput(x0, outside)), __m256(nearInput(x1, outside)),
                                    __m256(nearInput(x2, outside)), __m256(y));
    x0 = x0 == zero ? zero : F8(r.a);
    x1 = x1 == zero ? zero : F8(r.b);
    x2 = x2 == zero ? zero : F8(r.c);
}

// Lanes whose byte 255 clamp01(c) + 0.5 lies within slack of a whole number,
// where an error below slack / 255 in c could change it.
GRADE_WIDE inline I8 nearByteEdge(F8 c, float slack)
{
    const F8 f = 255.f * clamp01(c) + 0.5f;
    const F8 frac = f - F8(_mm256_floor_ps(__m256(f)));
    return I8(frac < slack || frac > 1.f - slack);
}

} // namespace editor::afx::wide
