#pragma once

// The vector types that go with a vector of 32-bit lanes, whatever its width:
// one table for every wide form, so no form keeps its own pairs.

#include <cstdint>
#include <utility>

namespace editor::vfx::fast {

// Floats, ints and words with V's lanes, and doubles for half of them.
template <typename V>
struct LaneTypes
{
    static_assert(sizeof(std::declval<V>()[0]) == 4, "a vector of 32-bit lanes");
    typedef float F __attribute__((vector_size(sizeof(V))));
    typedef int32_t I __attribute__((vector_size(sizeof(V))));
    typedef uint32_t U __attribute__((vector_size(sizeof(V))));
    typedef double D __attribute__((vector_size(sizeof(V))));
};

// maxps and minps lane by lane, on vectors of any width: the second operand
// where the first is not greater (smaller), NaN included. They pass vectors
// only inside the loops they are inlined into, instantiated at the end of
// the including file, so the warning stays off from here to there.
#pragma GCC diagnostic ignored "-Wpsabi"
template <typename F>
[[gnu::always_inline]] inline F greaterOf(F a, F b)
{
    return a > b ? a : b;
}
template <typename F>
[[gnu::always_inline]] inline F lesserOf(F a, F b)
{
    return a < b ? a : b;
}

// clamp01 as minps(maxps(v, 0), 1) gives it: NaN and -0 to +0.
template <typename F>
[[gnu::always_inline]] inline F unitOf(F v)
{
    return lesserOf(greaterOf(v, F{}), F{} + 1.f);
}

} // namespace editor::vfx::fast
