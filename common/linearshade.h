#pragma once

#include "common/bytemul.h"

#include <QBrush>
#include <QPainter>
#include <QTransform>

#include <immintrin.h>

#include <array>
#include <vector>

namespace editor {

// x · a / 255 per channel, rounded as the engine's byte product, for four
// pixels each with its factor in both 16-bit halves (SSE2).
inline __m128i byteMulFour(__m128i x, __m128i factor)
{
    const __m128i low = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x80);
    __m128i even = _mm_mullo_epi16(_mm_and_si128(x, low), factor);
    __m128i odd = _mm_mullo_epi16(_mm_srli_epi16(x, 8), factor);
    even = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(even, _mm_srli_epi16(even, 8)), half), 8);
    odd = _mm_add_epi16(_mm_add_epi16(odd, _mm_srli_epi16(odd, 8)), half);
    return _mm_or_si128(even, _mm_andnot_si128(low, odd));
}

// x · a / 255 per channel, rounded as the engine's byte product, for eight
// pixels each with its factor in both 16-bit halves (AVX2 only).
__attribute__((target("avx2"))) inline __m256i byteMulEight(__m256i x, __m256i factor)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(0x80);
    __m256i even = _mm256_mullo_epi16(_mm256_and_si256(x, low), factor);
    __m256i odd = _mm256_mullo_epi16(_mm256_srli_epi16(x, 8), factor);
    even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(even, _mm256_srli_epi16(even, 8)), half), 8);
    odd = _mm256_add_epi16(_mm256_add_epi16(odd, _mm256_srli_epi16(odd, 8)), half);
    return _mm256_or_si256(even, _mm256_andnot_si256(low, odd));
}

// The colour s put on the pixel d at a span's coverage as the engine's
// gradient blends put it: replacing d (an opaque brush at full opacity) or
// over it.
inline quint32 blendColour(quint32 s, quint32 d, quint32 coverage, bool replace)
{
    if (replace)
        return coverage == 255 ? s : bytemul::interpolate255(s, coverage, d, 255 - coverage);
    const quint32 c = coverage == 255 ? s : bytemul::byteMul(s, coverage);
    return c + bytemul::byteMul(d, 255 - (c >> 24));
}

// blendColour for eight pixels at once (AVX2 only): the same 16-bit steps.
__attribute__((target("avx2"))) inline __m256i blendColoursEight(__m256i src, __m256i d, quint32 coverage,
                                                                 bool replace)
{
    if (coverage == 255 && replace)
        return src;
    const __m256i cover = _mm256_set1_epi16(short(coverage));
    if (replace) {
        // Both products in one lane sum to at most 255 · 255.
        const __m256i uncover = _mm256_set1_epi16(short(255 - coverage));
        const __m256i low = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(0x80);
        __m256i even = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(src, low), cover),
                                        _mm256_mullo_epi16(_mm256_and_si256(d, low), uncover));
        __m256i odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(src, 8), cover),
                                       _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), uncover));
        even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(even, _mm256_srli_epi16(even, 8)), half), 8);
        odd = _mm256_add_epi16(_mm256_add_epi16(odd, _mm256_srli_epi16(odd, 8)), half);
        return _mm256_or_si256(even, _mm256_andnot_si256(low, odd));
    }
    // Over: a clear source leaves the pixel, whose product by 255 is itself.
    const __m256i s = coverage == 255 ? src : byteMulEight(src, cover);
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16)));
    return _mm256_add_epi32(s, byteMulEight(d, rest));
}

// The raster engine's 32-bit colour table of a gradient's stops and
// interpolation at an opacity, read back from the engine itself (kept for
// the last few on each thread).
const std::array<quint32, 1024> &engineGradientTable(const QGradient &gradient, double opacity);

// The raster engine's linear gradient brush under a perspective transform
// (or a plain radial one: one circle, its focal point the centre), pixel by
// pixel: its colour table, read back from the engine itself, and the table
// entry each device pixel takes. The engine steps each run of adjacent
// spans from the run's first pixel, so a pixel's position along the gradient
// depends a little on where its run began; an entry is taken only where every
// such start gives it (the bound on the rounding is worked out once), so the
// entries are the engine's whatever spans it hands over together.
class LinearShade
{
public:
    // False where the painter's brush is not such a gradient (pad spread, no
    // brush transform or origin, a transform with perspective, an opacity
    // whose blend is known).
    bool setUp(const QPainter &painter, const QTransform &device) { return setUp(painter, painter.brush(), device); }
    // The same for brush in place of the painter's.
    bool setUp(const QPainter &painter, const QBrush &brush, const QTransform &device);
    // Bounds the rounding over the device pixels [x0, x1) x [y0, y1), where
    // the fill's runs lie; false where it cannot be bounded there.
    bool bound(long x0, long y0, long x1, long y1);

    // Appends the entries of `count` pixels of device row y from column x;
    // false if any of them is not settled.
    bool index(long y, long x, long count);
    // Blends the next `count` entries onto the line at the span's coverage as
    // the engine's gradient blend does.
    void blend(quint32 *line, long count, quint32 coverage);
    void restart();

    // What each pixel's entry is worked out from.
    struct Steps
    {
        double m11, m12, m13, m21, m22, m23, m33, dx, dy, gdx, gdy, off, margin;
        // A radial brush's focal point and the engine's 4a and 1 / 2a.
        bool radial = false;
        double fx = 0, fy = 0, a4 = 0, inv2a = 0;
    };

private:
    bool boundRadial(double dq, double reach);

    std::array<quint32, 1024> m_table{};
    std::vector<quint16> m_entries;
    size_t m_next = 0;
    double m_m11 = 0, m_m12 = 0, m_m13 = 0, m_m21 = 0, m_m22 = 0, m_m23 = 0, m_m33 = 0, m_dx = 0, m_dy = 0;
    double m_gdx = 0, m_gdy = 0, m_off = 0;
    bool m_radial = false;
    double m_fx = 0, m_fy = 0, m_radius = 0, m_a = 0, m_inv2a = 0;
    // Half the width, in table entries, within which a position may land
    // from any run start.
    double m_margin = 0;
    // Opaque colours at full opacity replace the pixel (the engine's Source
    // blend); otherwise they go over it.
    bool m_replace = false;
    bool m_wide = false;
    Steps m_steps{};
};

} // namespace editor
