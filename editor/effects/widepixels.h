#pragma once

// Sixteen- and eight-pixel forms of the four-pixel helpers in colourops.h,
// for processors with AVX-512 and with AVX2. Each lane does the same single precision steps
// as the four-pixel form (the files using them are built without fused
// multiply-add), so both write the same bytes; a pixel function written on
// `auto` lanes runs as either.

#include "editor/effects/colourops.h"

#include <immintrin.h>

#include <type_traits>

#define JORV_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#define JORV_WIDE __attribute__((target("avx2")))

// The wide vectors only ever pass between functions inlined into the rows.
// Templates are instantiated at the end of the including file, so the
// warning stays off from here to there.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace editor::vfx::fast {

typedef float F16 __attribute__((vector_size(64)));
typedef int32_t I16 __attribute__((vector_size(64)));
typedef uint32_t U16 __attribute__((vector_size(64)));
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef uint32_t U8 __attribute__((vector_size(32)));

// The float vector type of a pixel function's lanes.
template <typename V>
using Lanes = std::remove_cv_t<std::remove_reference_t<V>>;

JORV_WIDEST inline F16 loadF16(const float *p)
{
    F16 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

JORV_WIDEST inline bool allOpaque(U16 p)
{
    return _mm512_cmpeq_epi32_mask(__m512i(p >> 24), _mm512_set1_epi32(255)) == 0xFFFF;
}
JORV_WIDE inline bool allOpaque(U8 p)
{
    return _mm256_movemask_epi8(__m256i(I8(p >> 24) == 255)) == -1;
}

JORV_WIDEST inline F16 unitForByte(F16 v)
{
    return F16(_mm512_min_ps(_mm512_max_ps(__m512(v), _mm512_setzero_ps()), _mm512_set1_ps(1.f)));
}
JORV_WIDE inline F8 unitForByte(F8 v)
{
    return F8(_mm256_min_ps(_mm256_max_ps(__m256(v), _mm256_setzero_ps()), _mm256_set1_ps(1.f)));
}

JORV_WIDEST inline U16 loadU16(const uint32_t *p)
{
    U16 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline namespace lanes16 {
using FV = F16;
using IV = I16;
using UV = U16;
#define JORV_LANES JORV_WIDEST
#include "editor/effects/widelanes.inc"
#undef JORV_LANES
} // namespace lanes16

inline namespace lanes8 {
using FV = F8;
using IV = I8;
using UV = U8;
#define JORV_LANES JORV_WIDE
#include "editor/effects/widelanes.inc"
#undef JORV_LANES
} // namespace lanes8

// Names a group's word vector type without passing a vector.
template <typename U>
struct Group {
    using Words = U;
};

namespace detail {

// One row: groups of eight or sixteen words, the tail four at a time.
template <typename U, typename F>
__attribute__((always_inline)) inline void colourGroups(const uint32_t *in, uint32_t *row, int w, F &pixel)
{
    constexpr int n = int(sizeof(U) / 4);
    int x = 0;
    for (; x + n <= w; x += n) {
        U p;
        __builtin_memcpy(&p, in + x, sizeof p);
        const U out = pixelWords(p, pixel);
        __builtin_memcpy(row + x, &out, sizeof out);
    }
    auto four = [&](U4 p, const Spot &) { return pixelWords(p, pixel); };
    wordRow(in, row, w, 0, four, x);
}

template <typename R>
JORV_WIDEST __attribute__((flatten)) void widestRowOf(R &row, const uint32_t *in, uint32_t *out, int y)
{
    row(Group<U16>{}, in, out, y);
}

template <typename R>
JORV_WIDE __attribute__((flatten)) void wideRowOf(R &row, const uint32_t *in, uint32_t *out, int y)
{
    row(Group<U8>{}, in, out, y);
}

// The most words a group of this thread's passes may hold: 16, 8 or 4.
inline int groupWords()
{
    return widestRows() ? 16 : wideRows() ? 8 : 4;
}

} // namespace detail

// row(group, in, out, y) on every row, read from in and written to out
// (which may be in), where this thread's passes may take sixteen or eight
// words a group: group's Words, a U16 or a U8, is the group's type, and
// everything row calls is built for it. False, with nothing done, where
// they may not.
template <typename R>
bool eachRowWide(QImage &picture, R row)
{
    const bool widest = detail::widestRows(), wide = !widest && detail::wideRows();
    if (!widest && !wide)
        return false;
    const Passage passage(picture);
    if (!passage.ok())
        return true;
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            if (widest)
                detail::widestRowOf(row, passage.from(y), passage.to(y), y);
            else
                detail::wideRowOf(row, passage.from(y), passage.to(y), y);
        }
    });
    return true;
}

// eachPixel for a pixel function of the straight colour only, written on
// `auto` lanes: sixteen or eight at a time where the processor allows.
template <typename F>
void eachColour(QImage &picture, F pixel)
{
    const int w = picture.width();
    const auto row = [&](auto group, const uint32_t *in, uint32_t *out, int) {
        detail::colourGroups<typename decltype(group)::Words>(in, out, w, pixel);
    };
    if (!eachRowWide(picture, row))
        eachPixel(picture, [&](F4 &r, F4 &g, F4 &b, const Spot &) { pixel(r, g, b); });
}

} // namespace editor::vfx::fast
