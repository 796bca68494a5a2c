#pragma once

// Sixteen opaque pixels at a time for the grading kernels on processors with
// AVX-512, and four with the baseline instructions: overloads of the
// eight-pixel helpers in gradewide.h doing the same operations in the same
// order, lane by lane, so each lane ends with the bytes of the scalar path. A
// form written once on `V` lanes runs as any of them.

#include "editor/effects/gradewide.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <utility>

#define GRADE_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

namespace editor::afx::wide {

typedef float F16 __attribute__((vector_size(64)));
typedef int32_t I16 __attribute__((vector_size(64)));
// Four lanes, for the forms that take the baseline instructions only.
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

GRADE_WIDEST inline I16 load16(const uint32_t *p)
{
    return loadWords<I16>(p);
}

GRADE_WIDEST inline bool allOpaque(I16 p)
{
    return _mm512_cmpeq_epi32_mask(__m512i((p >> 24) & 255), _mm512_set1_epi32(255)) == 0xFFFF;
}

// The zero-masked form: the plain one reads an undefined vector.
GRADE_WIDEST inline F16 root(F16 v)
{
    return F16(_mm512_maskz_sqrt_ps(__mmask16(0xFFFF), __m512(v)));
}

// The lanes of a comparison whose answer is true, as bits.
GRADE_WIDE inline int laneBits(I8 m)
{
    return _mm256_movemask_ps(__m256(m));
}
GRADE_WIDEST inline int laneBits(I16 m)
{
    return _mm512_movepi32_mask(__m512i(m));
}

inline int laneBits(I4 m)
{
    return _mm_movemask_ps(__m128(m));
}

inline bool allOpaque(I4 p)
{
    return laneBits(((p >> 24) & 255) == 255) == 0xF;
}

inline F4 root(F4 v)
{
    return F4(_mm_sqrt_ps(__m128(v)));
}

// 0, 1, 2... in the lanes.
template <typename V, size_t... i>
__attribute__((always_inline)) inline V columns(std::index_sequence<i...>)
{
    return V{float(i)...};
}

// levelLookup on four lanes: loads, the baseline having no gather.
inline F4 levelLookup(const float *table, F4 c)
{
    const I4 v = __builtin_convertvector(c * 255.f + 0.5f, I4);
    return F4{table[v[0]], table[v[1]], table[v[2]], table[v[3]]};
}

// a < b ? a : b, lane by lane: one instruction where a select takes several
// (the baseline has no blend).
inline F4 lesser(F4 a, F4 b)
{
    return F4(_mm_min_ps(__m128(a), __m128(b)));
}
GRADE_WIDE inline F8 lesser(F8 a, F8 b)
{
    return F8(_mm256_min_ps(__m256(a), __m256(b)));
}
// The zero-masked forms, as root's.
GRADE_WIDEST inline F16 lesser(F16 a, F16 b)
{
    return F16(_mm512_maskz_min_ps(__mmask16(0xFFFF), __m512(a), __m512(b)));
}

// a > b ? a : b, lane by lane.
inline F4 greater(F4 a, F4 b)
{
    return F4(_mm_max_ps(__m128(a), __m128(b)));
}
GRADE_WIDE inline F8 greater(F8 a, F8 b)
{
    return F8(_mm256_max_ps(__m256(a), __m256(b)));
}
GRADE_WIDEST inline F16 greater(F16 a, F16 b)
{
    return F16(_mm512_maskz_max_ps(__mmask16(0xFFFF), __m512(a), __m512(b)));
}

#define FV F4
#define IV I4
#define GRADE_LANES_TARGET
#include "editor/effects/gradelanes.inc"
#undef GRADE_LANES_TARGET
#undef IV
#undef FV

#define FV F8
#define IV I8
#define GRADE_LANES_TARGET GRADE_WIDE
#include "editor/effects/gradelanes.inc"
#undef GRADE_LANES_TARGET
#undef IV
#undef FV

#define FV F16
#define IV I16
#define GRADE_LANES_TARGET GRADE_WIDEST
#include "editor/effects/gradelanes.inc"
#undef GRADE_LANES_TARGET
#undef IV
#undef FV

// Each 32-bit lane of a as two signed 16-bit halves times those of w, summed:
// (lo, hi) . (wlo, whi), exact in 32 bits.
inline I4 pairSums(I4 a, I4 w)
{
    return I4(_mm_madd_epi16(__m128i(a), __m128i(w)));
}
GRADE_WIDE inline I8 pairSums(I8 a, I8 w)
{
    return I8(_mm256_madd_epi16(__m256i(a), __m256i(w)));
}
GRADE_WIDEST inline I16 pairSums(I16 a, I16 w)
{
    return I16(_mm512_madd_epi16(__m512i(a), __m512i(w)));
}

} // namespace editor::afx::wide
