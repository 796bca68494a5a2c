#pragma once

// Reading a colour cube four floats at a time. Each lattice entry is padded to
// (b, g, r, 0), so one load fetches a whole colour and the three channels of a
// result pack straight into a QRgb. The arithmetic is the scalar one's, lane by
// lane and in the same order (no fused multiply-add on the baseline), so the
// bytes equal those of the per-channel loops.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace editor::gradecube {

// The (r, g, b) entries of a lattice as (b, g, r, 0).
std::vector<float> padded(const std::vector<float> &rgb);

// The eight corners of the cell whose first corner is e; sg and sb are the
// steps (in floats) to the next green and blue plane.
inline __m128 trilinear(const float *e, std::ptrdiff_t sg, std::ptrdiff_t sb, float fr, float fg, float fb)
{
    const __m128 r = _mm_set1_ps(fr), g = _mm_set1_ps(fg), b = _mm_set1_ps(fb);
    const auto lerp = [](__m128 p, __m128 q, __m128 f) { return _mm_add_ps(p, _mm_mul_ps(_mm_sub_ps(q, p), f)); };
    const __m128 c00 = lerp(_mm_loadu_ps(e), _mm_loadu_ps(e + 4), r);
    const __m128 c10 = lerp(_mm_loadu_ps(e + sg), _mm_loadu_ps(e + sg + 4), r);
    const __m128 c01 = lerp(_mm_loadu_ps(e + sb), _mm_loadu_ps(e + sb + 4), r);
    const __m128 c11 = lerp(_mm_loadu_ps(e + sb + sg), _mm_loadu_ps(e + sb + sg + 4), r);
    return lerp(lerp(c00, c10, g), lerp(c01, c11, g), b);
}

// The cell split into six tetrahedra along its main diagonal.
inline __m128 tetrahedral(const float *e, std::ptrdiff_t sg, std::ptrdiff_t sb, float fr, float fg, float fb)
{
    const float *p1, *p2;
    float w0, w1, w2, w3;
    if (fr > fg) {
        if (fg > fb) {
            w0 = 1 - fr, w1 = fr - fg, w2 = fg - fb, w3 = fb, p1 = e + 4, p2 = e + sg + 4;
        } else if (fr > fb) {
            w0 = 1 - fr, w1 = fr - fb, w2 = fb - fg, w3 = fg, p1 = e + 4, p2 = e + sb + 4;
        } else {
            w0 = 1 - fb, w1 = fb - fr, w2 = fr - fg, w3 = fg, p1 = e + sb, p2 = e + sb + 4;
        }
    } else {
        if (fb > fg) {
            w0 = 1 - fb, w1 = fb - fg, w2 = fg - fr, w3 = fr, p1 = e + sb, p2 = e + sb + sg;
        } else if (fb > fr) {
            w0 = 1 - fg, w1 = fg - fb, w2 = fb - fr, w3 = fr, p1 = e + sg, p2 = e + sb + sg;
        } else {
            w0 = 1 - fg, w1 = fg - fr, w2 = fr - fb, w3 = fb, p1 = e + sg, p2 = e + sg + 4;
        }
    }
    __m128 s = _mm_mul_ps(_mm_set1_ps(w0), _mm_loadu_ps(e));
    s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(w1), _mm_loadu_ps(p1)));
    s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(w2), _mm_loadu_ps(p2)));
    return _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(w3), _mm_loadu_ps(e + sb + sg + 4)));
}

// (b, g, r, _) in 0..1 as the low three bytes of a QRgb: each clamped (NaN to
// 0), times 255, plus a half, truncated.
inline uint32_t packed(__m128 bgr)
{
    const __m128 unit = _mm_min_ps(_mm_max_ps(bgr, _mm_setzero_ps()), _mm_set1_ps(1.f));
    const __m128i v = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(unit, _mm_set1_ps(255.f)), _mm_set1_ps(0.5f)));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
    return uint32_t(_mm_cvtsi128_si32(bytes)) & 0xFFFFFFu;
}

} // namespace editor::gradecube
