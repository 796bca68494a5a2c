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

} // namespace editor::vfx::fast
