#pragma once

// x^y on eight lanes for the grading kernels, worked in double precision and
// rounded to float once. The result is within about one unit in the last place
// of std::pow's float result, not always equal to it, so a kernel using it
// checks its bytes against that error and recomputes a pixel the scalar way
// where a byte could round the other way.

#include "editor/effects/gradewide.h"

#include <cstring>

namespace editor::afx::wide {

typedef double D4 __attribute__((vector_size(32)));
typedef int64_t L4 __attribute__((vector_size(32)));

// The smallest and largest x powNear takes; other lanes are flagged.
constexpr float kPowNearMin = 0x1p-20f, kPowNearMax = 0x1p20f;

GRADE_WIDE inline L4 bitsOf(D4 v)
{
    L4 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

GRADE_WIDE inline D4 fromBits(L4 b)
{
    D4 v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// log2 of positive normal x to about 1e-10: x = m 2^k with m in [sqrt(1/2),
// sqrt(2)), ln m = 2 atanh((m - 1) / (m + 1)) by its series to t^11.
GRADE_WIDE inline D4 log2Near(D4 x)
{
    constexpr int64_t kSqrtHalf = 0x3FE6A09E667F3BCDll, kExponentOne = 1023ll << 52;
    const L4 bits = bitsOf(x);
    // k + 1023 by a logical shift (AVX2 has no arithmetic 64-bit one).
    const L4 biased = L4(__m256i(_mm256_srli_epi64(__m256i(bits - kSqrtHalf + kExponentOne), 52)));
    const D4 m = fromBits(bits - (biased << 52) + kExponentOne);
    // The biased exponent (below 2^11) as a double: 2^52 + k' minus 2^52.
    constexpr int64_t kTwo52 = 0x4330000000000000ll;
    const D4 k = fromBits(biased | kTwo52) - 4503599627370496.0 - 1023.0;
    const D4 t = (m - 1.0) / (m + 1.0);
    const D4 t2 = t * t;
    D4 s = t2 * (1.0 / 11) + 1.0 / 9;
    s = s * t2 + 1.0 / 7;
    s = s * t2 + 1.0 / 5;
    s = s * t2 + 1.0 / 3;
    s = s * t2 + 1.0;
    constexpr double kTwoOverLn2 = 2.8853900817779268; // 2 / ln 2
    return k + t * s * kTwoOverLn2;
}

// 2^z for z in about -1000..1000: 2^n by the exponent bits, 2^r for r in
// [-1/2, 1/2] by e^(r ln 2)'s series to the 12th power.
GRADE_WIDE inline D4 exp2Near(D4 z)
{
    constexpr double kRound = 6755399441055744.0; // 1.5 * 2^52
    const D4 shifted = z + kRound;
    const D4 n = shifted - kRound;
    const L4 ni = bitsOf(shifted) - bitsOf(D4{kRound, kRound, kRound, kRound});
    const D4 u = (z - n) * 0.6931471805599453;
    D4 p = u * (1.0 / 479001600) + 1.0 / 39916800;
    p = p * u + 1.0 / 3628800;
    p = p * u + 1.0 / 362880;
    p = p * u + 1.0 / 40320;
    p = p * u + 1.0 / 5040;
    p = p * u + 1.0 / 720;
    p = p * u + 1.0 / 120;
    p = p * u + 1.0 / 24;
    p = p * u + 1.0 / 6;
    p = p * u + 0.5;
    p = p * u + 1.0;
    p = p * u + 1.0;
    return fromBits(bitsOf(p) + (ni << 52));
}

// x^y for x in [kPowNearMin, kPowNearMax] (0 gives 0 for y > 0, 1 gives 1);
// lanes of other x are set in outside and carry no meaning.
GRADE_WIDE inline F8 powNear(F8 x, F8 y, I8 &outside)
{
    const F8 zero = splat(0.f);
    const auto inRange = x >= kPowNearMin && x <= kPowNearMax;
    outside = outside | I8(!inRange && x != zero);
    const F8 safe = inRange ? x : splat(1.f);
    const __m256 xs = __m256(safe), ys = __m256(y);
    const D4 lo = D4(_mm256_cvtps_pd(_mm256_castps256_ps128(xs))), hi = D4(_mm256_cvtps_pd(_mm256_extractf128_ps(xs, 1)));
    const D4 ylo = D4(_mm256_cvtps_pd(_mm256_castps256_ps128(ys))), yhi = D4(_mm256_cvtps_pd(_mm256_extractf128_ps(ys, 1)));
    const __m128 rlo = _mm256_cvtpd_ps(__m256d(exp2Near(ylo * log2Near(lo))));
    const __m128 rhi = _mm256_cvtpd_ps(__m256d(exp2Near(yhi * log2Near(hi))));
    const F8 r = F8(_mm256_set_m128(rhi, rlo));
    return x == zero ? zero : r;
}

GRADE_WIDE inline F8 powNear(F8 x, float y, I8 &outside)
{
    return powNear(x, splat(y), outside);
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
