#pragma once

// eachWord and eachPixel for functions that also take the pixels' place,
// written on `auto` lanes: sixteen words at a time where the processor
// allows, four otherwise and for the tail of a row. Each lane does the same
// steps in both forms, so both write the same bytes.

#include "editor/effects/widepixels.h"

// The sixteen-lane forms only ever run inlined into the AVX-512 rows, so
// their vector values never cross a call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace editor::vfx::fast {

// The float and int vector types that go with a word vector type.
template <typename U>
struct WordLanes;
template <>
struct WordLanes<U4> {
    using F = F4;
    using I = I4;
};
template <>
struct WordLanes<U16> {
    using F = F16;
    using I = I16;
};

inline F4 sqrtLanes(F4 v)
{
    return sqrt4(v);
}
JORV_WIDEST inline F16 sqrtLanes(F16 v)
{
    return F16(_mm512_sqrt_ps(__m512(v)));
}

namespace detail {

template <typename F>
JORV_WIDEST __attribute__((flatten)) void widestWordRow(const uint32_t *in, uint32_t *row, int w, int y, F &f)
{
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const I16 xs = I16{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} + x;
        U16 p = loadU16(in + x);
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
    if (!detail::widestRows()) {
        eachWord(picture, [&](U4 p, const Spot &at) {
            f(p, at.x, at.y);
            return p;
        });
        return;
    }
    const int w = picture.width();
    const Passage passage(picture);
    if (!passage.ok())
        return;
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            detail::widestWordRow(passage.from(y), passage.to(y), w, y, f);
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
