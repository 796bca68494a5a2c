#pragma once

// Powers on eight lanes for the grading kernels. They are close to libm's
// powf but not equal to it, so a caller that must give libm's bytes checks
// how near each result lies to a rounding edge and calls the library there
// (see kPowUnitError).

#include "editor/effects/gradewide.h"

namespace editor::afx::wide {

// The largest difference of powUnit from the exact power on 0..1 (the
// results lie in 0..1 too), with margin: measured below 1e-7.
constexpr float kPowUnitError = 2e-7f;

GRADE_WIDE inline F8 bitsToFloat(I8 v)
{
    return F8(_mm256_castsi256_ps(__m256i(v)));
}

GRADE_WIDE inline I8 floatToBits(F8 v)
{
    return I8(_mm256_castps_si256(__m256(v)));
}

// The natural log of normal positive x: the exponent plus a degree-10
// polynomial of the mantissa taken into sqrt(1/2)..sqrt(2), no division.
GRADE_WIDE inline F8 logPositive(F8 x)
{
    const I8 bits = floatToBits(x);
    I8 exponent = ((bits >> 23) & 255) - 127;
    const F8 m = bitsToFloat((bits & 0x7FFFFF) | 0x3F800000);
    const auto high = m > 1.41421356f;
    const F8 z = high ? m * 0.5f - 1.f : m - 1.f;
    exponent = high ? exponent + 1 : exponent;
    const F8 e = __builtin_convertvector(exponent, F8);
    // Estrin's scheme: short dependency chains.
    const F8 z2 = z * z, z4 = z2 * z2;
    const F8 p01 = 3.3333331174e-1f - 2.4999993993e-1f * z, p23 = 2.0000714765e-1f - 1.6668057665e-1f * z;
    const F8 p45 = 1.4249322787e-1f - 1.2420140846e-1f * z, p67 = 1.1676998740e-1f - 1.1514610310e-1f * z;
    const F8 poly = (p01 + z2 * p23) + z4 * ((p45 + z2 * p67) + z4 * 7.0376836292e-2f);
    const F8 y = poly * z * z2 - 2.12194440e-4f * e - 0.5f * z2;
    return z + y + 0.693359375f * e;
}

// 2^t for t <= 0: a degree-7 series on the fraction in -1/2..1/2, scaled
// through the exponent bits; 0 below 2^-125.
GRADE_WIDE inline F8 exp2NonPositive(F8 t)
{
    const F8 n = F8(_mm256_round_ps(__m256(t), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    const F8 f = t - n;
    const F8 f2 = f * f, f4 = f2 * f2;
    const F8 q01 = 1.f + 0.693147181f * f, q23 = 0.240226507f + 0.0555041087f * f;
    const F8 q45 = 0.00961812911f + 0.00133335581f * f, q67 = 0.000154035304f + 1.52527338e-5f * f;
    const F8 p = (q01 + f2 * q23) + f4 * (q45 + f2 * q67);
    const I8 scaled = floatToBits(p) + (__builtin_convertvector(n, I8) << 23);
    return t < -125.f ? splat(0.f) : bitsToFloat(scaled);
}

// x^e for x in 0..1 and e > 0 (0 at 0).
GRADE_WIDE inline F8 powUnit(F8 x, float e)
{
    const F8 p = exp2NonPositive((e * 1.44269504f) * logPositive(x));
    return x > 0.f ? p : splat(0.f);
}

} // namespace editor::afx::wide
