#pragma once

// eachWord and eachPixel for functions that also take the pixels' place,
// written on `auto` lanes: sixteen or eight words at a time where the
// processor allows, four otherwise and for the tail of a row. Each lane does
// the same steps in every form, so all write the same bytes.

#include "editor/effects/lanetypes.h"
#include "editor/effects/widepixels.h"

// The sixteen- and eight-lane forms only ever run inlined into the AVX-512
// and AVX2 rows, so their vector values never cross a call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace editor::vfx::fast {

inline F4 sqrtLanes(F4 v)
{
    return sqrt4(v);
}
JORV_WIDE inline F8 sqrtLanes(F8 v)
{
    return F8(_mm256_sqrt_ps(__m256(v)));
}
JORV_WIDEST inline F16 sqrtLanes(F16 v)
{
    return F16(_mm512_sqrt_ps(__m512(v)));
}

namespace detail {

template <typename U, typename F>
__attribute__((always_inline)) inline void wordGroups(const uint32_t *in, uint32_t *row, int w, int y, F &f)
{
    using I = typename LaneTypes<U>::I;
    constexpr int n = int(sizeof(U) / 4);
    I columns;
    for (int k = 0; k < n; ++k)
        columns[k] = k;
    int x = 0;
    for (; x + n <= w; x += n) {
        const I xs = columns + x;
        U p;
        __builtin_memcpy(&p, in + x, sizeof p);
        f(p, xs, y);
        __builtin_memcpy(row + x, &p, sizeof p);
    }
    auto four = [&](U4 p, const Spot &at) {
        f(p, at.x, at.y);
        return p;
    };
    wordRow(in, row, w, y, four, x);
}

} // namespace detail

// f(p, xs, y) rewrites each group of words p at columns xs of row y (all
// taken by reference, so no wide vector crosses a call); the last group of
// a row is padded with transparent words that are not written back.
template <typename F>
void eachWordAt(QImage &picture, F f)
{
    const int w = picture.width();
    const auto row = [&](auto group, const uint32_t *in, uint32_t *out, int y) {
        detail::wordGroups<typename decltype(group)::Words>(in, out, w, y, f);
    };
    if (!eachRowWide(picture, row))
        eachWord(picture, [&](U4 p, const Spot &at) {
            f(p, at.x, at.y);
            return p;
        });
}

// eachPixel with pixel(r, g, b, xs, y) on the straight colour of a group of
// pixels at columns xs of row y.
template <typename F>
void eachColourAt(QImage &picture, F pixel)
{
    eachWordAt(picture, [&](auto &p, const auto &xs, int y) {
        auto placed = [&](auto &r, auto &g, auto &b) { pixel(r, g, b, xs, y); };
        p = pixelWords(p, placed);
    });
}

} // namespace editor::vfx::fast

#pragma GCC diagnostic pop
