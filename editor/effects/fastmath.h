#pragma once

// Powers on vector lanes for the grading kernels. powUnit works in float
// (four, eight or sixteen lanes, x in 0..1, within kPowUnitError of the exact
// power); powNear works in double precision on eight lanes and rounds once
// (within one float step of powf, for x well beyond 0..1). Neither always
// equals libm's powf, so a caller that must give libm's bytes checks how near
// each result lies to a rounding edge (nearByteEdge in gradelanes.inc) and
// calls the library there.

#include "editor/effects/gradewide.h"
#include "common/vectorforms.h"

#include <cstdint>
#include <cstring>

// Vector arguments of functions without an AVX target would change the ABI
// of a call: these are always inlined into their wide callers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace editor::afx::wide {

// The largest difference of powUnit from the exact power on 0..1 (the
// results lie in 0..1 too), with margin: measured below 1.4e-7 over every
// float for the kernels' exponents (0.45, 1 / 2.4, 2.4 and the shadow lift's
// 1 / 2.6..1). Every caller's rounding-edge check counts this bound.
constexpr float kPowUnitError = 2e-7f;

// The integer lanes of a float vector type.
template <typename V>
using IntLanes = decltype(V{} < V{});

// The natural log of normal positive x: the exponent plus a degree-10
// polynomial of the mantissa taken into sqrt(1/2)..sqrt(2), no division.
template <typename V>
__attribute__((always_inline)) inline V logPositive(V x)
{
    using I = IntLanes<V>;
    const I bits = I(x);
    I exponent = ((bits >> 23) & 255) - 127;
    const V m = V((bits & 0x7FFFFF) | 0x3F800000);
    const auto high = m > 1.41421356f;
    const V z = high ? m * 0.5f - 1.f : m - 1.f;
    exponent = high ? exponent + 1 : exponent;
    const V e = __builtin_convertvector(exponent, V);
    // Estrin's scheme: short dependency chains.
    const V z2 = z * z, z4 = z2 * z2;
    const V p01 = 3.3333331174e-1f - 2.4999993993e-1f * z, p23 = 2.0000714765e-1f - 1.6668057665e-1f * z;
    const V p45 = 1.4249322787e-1f - 1.2420140846e-1f * z, p67 = 1.1676998740e-1f - 1.1514610310e-1f * z;
    const V poly = (p01 + z2 * p23) + z4 * ((p45 + z2 * p67) + z4 * 7.0376836292e-2f);
    const V y = poly * z * z2 - 2.12194440e-4f * e - 0.5f * z2;
    return z + y + 0.693359375f * e;
}

// 2^t for t <= 0: a degree-7 series on the fraction in -1/2..1/2, scaled
// through the exponent bits; 0 below 2^-125.
template <typename V>
__attribute__((always_inline)) inline V exp2NonPositive(V t)
{
    using I = IntLanes<V>;
    const I whole = __builtin_convertvector(t - 0.5f, I); // toward zero: the nearest whole number
    const V f = t - __builtin_convertvector(whole, V);
    const V f2 = f * f, f4 = f2 * f2;
    const V q01 = 1.f + 0.693147181f * f, q23 = 0.240226507f + 0.0555041087f * f;
    const V q45 = 0.00961812911f + 0.00133335581f * f, q67 = 0.000154035304f + 1.52527338e-5f * f;
    const V p = (q01 + f2 * q23) + f4 * (q45 + f2 * q67);
    const V scaled = V(I(p) + (whole << 23));
    return t < -125.f ? V{} : scaled;
}

// x^e for x in 0..1 and e > 0 in each lane (0 at 0).
template <typename V>
__attribute__((always_inline)) inline V powUnit(V x, V e)
{
    const V p = exp2NonPositive((e * 1.44269504f) * logPositive(x));
    return x > 0.f ? p : V{};
}

// x^e with one e for all lanes: the same lanes as with e in each.
template <typename V>
__attribute__((always_inline)) inline V powUnit(V x, float e)
{
    return powUnit(x, V{} + e);
}

// The power's own arithmetic uses fused multiply-adds; it is not the
// kernels' arithmetic, which must not be contracted.
#define WIDE_POW __attribute__((target("avx2,fma")))

// Whether the processor runs powNear.
inline bool powNearAvailable()
{
    static const bool ok = vectorforms::avx2() && __builtin_cpu_supports("fma");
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

} // namespace editor::afx::wide

#pragma GCC diagnostic pop
