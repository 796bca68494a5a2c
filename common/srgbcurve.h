#pragma once

#include <cmath>
#include <concepts>

// The sRGB transfer curve, one form for every path that undoes or applies a
// display's curve, in the caller's precision (float or double): the float
// and double forms are the same steps, so each path keeps its own bytes.
namespace srgb {

// The light of a display code in 0..1 (no clamping: the caller's range).
template <std::floating_point T>
inline T toLinear(T code)
{
    return code <= T(0.04045) ? code / T(12.92) : std::pow((code + T(0.055)) / T(1.055), T(2.4));
}

// The display code of light at or above 0.
template <std::floating_point T>
inline T fromLinear(T light)
{
    return light <= T(0.0031308) ? T(12.92) * light : T(1.055) * std::pow(light, T(1) / T(2.4)) - T(0.055);
}

} // namespace srgb
