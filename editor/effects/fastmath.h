#pragma once

// Powers on vector lanes (eight or sixteen floats) for the grading kernels.
// They are close to libm's powf but not equal to it, so a caller that must
// give libm's bytes checks how near each result lies to a rounding edge and
// calls the library there (see kPowUnitError). The functions carry no target
// of their own: they are always inlined into the wide callers.

#include <cstdint>

// Vector arguments of functions without an AVX target would change the ABI
// of a call: these are always inlined into their wide callers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace editor::afx::wide {

// The largest difference of powUnit from the exact power on 0..1 (the
// results lie in 0..1 too), with margin: measured below 1.4e-7 over every
// float for the kernels' exponents.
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

// x^e for x in 0..1 and e > 0 (0 at 0).
template <typename V>
__attribute__((always_inline)) inline V powUnit(V x, float e)
{
    const V p = exp2NonPositive((e * 1.44269504f) * logPositive(x));
    return x > 0.f ? p : V{};
}

} // namespace editor::afx::wide

#pragma GCC diagnostic pop
