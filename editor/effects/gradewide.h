#pragma once

// Eight opaque pixels at a time for the grading kernels. Every helper does
// the scalar helper's operations in the same order, lane by lane (AVX2 has no
// fused multiply-add, so nothing is contracted), and selects where the scalar
// one branches, so each lane ends with the bytes the scalar path gives. The
// helpers of every width are in gradelanes.inc (see gradewidest.h).

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define GRADE_WIDE __attribute__((target("avx2")))

// The helpers pass vectors only inside the row loops they are inlined
// into; templates are instantiated at the end of the including file, so the
// warning stays off from here to there.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace editor::afx::wide {

typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));

// Whether the processor runs the eight-wide paths.
bool available();

GRADE_WIDE inline F8 splat(float v)
{
    return F8{v, v, v, v, v, v, v, v};
}

// table[v] for channel values that are opaque levels v * 0.003921569.
GRADE_WIDE inline F8 levelLookup(const float *table, F8 c)
{
    const I8 v = __builtin_convertvector(c * 255.f + 0.5f, I8);
    return F8(_mm256_i32gather_ps(table, __m256i(v), 4));
}

// A vector of words; all opaque is the case the wide path takes.
template <typename I>
__attribute__((always_inline)) inline I loadWords(const uint32_t *p)
{
    I v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

GRADE_WIDE inline I8 load8(const uint32_t *p)
{
    return loadWords<I8>(p);
}

GRADE_WIDE inline bool allOpaque(I8 p)
{
    const I8 a = (p >> 24) & 255;
    const I8 full = a == 255;
    return _mm256_movemask_ps((__m256)full) == 0xFF;
}

GRADE_WIDE inline F8 root(F8 v)
{
    return F8(_mm256_sqrt_ps(__m256(v)));
}

} // namespace editor::afx::wide
