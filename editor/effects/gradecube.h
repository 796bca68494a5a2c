#pragma once

// Reading a colour cube four floats at a time. Each lattice entry is padded to
// (b, g, r, 0), so one load fetches a whole colour and the three channels of a
// result pack straight into a QRgb. The arithmetic is the scalar one's, lane by
// lane and in the same order (no fused multiply-add on the baseline), so the
// bytes equal those of the per-channel loops.

#include <immintrin.h>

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

// Two cells at once (the first pixel in the low half), eight lanes of the
// same arithmetic; for processors with AVX2 (no fused multiply-add there).
__attribute__((target("avx2"))) inline __m256 load2(const float *a, const float *b)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a)), _mm_loadu_ps(b), 1);
}

__attribute__((target("avx2"))) inline __m256 splat2(float a, float b)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_set1_ps(a)), _mm_set1_ps(b), 1);
}

__attribute__((target("avx2"))) inline __m256 lerp8(__m256 p, __m256 q, __m256 t)
{
    return _mm256_add_ps(p, _mm256_mul_ps(_mm256_sub_ps(q, p), t));
}

__attribute__((target("avx2"))) inline __m256 trilinear2(const float *e, const float *f, std::ptrdiff_t sg,
                                                         std::ptrdiff_t sb, __m256 r, __m256 g, __m256 b)
{
    const __m256 c00 = lerp8(load2(e, f), load2(e + 4, f + 4), r);
    const __m256 c10 = lerp8(load2(e + sg, f + sg), load2(e + sg + 4, f + sg + 4), r);
    const __m256 c01 = lerp8(load2(e + sb, f + sb), load2(e + sb + 4, f + sb + 4), r);
    const __m256 c11 = lerp8(load2(e + sb + sg, f + sb + sg), load2(e + sb + sg + 4, f + sb + sg + 4), r);
    return lerp8(lerp8(c00, c10, g), lerp8(c01, c11, g), b);
}

// packed() of both halves: the low three bytes of two QRgb.
__attribute__((target("avx2"))) inline void packed2(__m256 bgr, uint32_t &first, uint32_t &second)
{
    const __m256 unit = _mm256_min_ps(_mm256_max_ps(bgr, _mm256_setzero_ps()), _mm256_set1_ps(1.f));
    const __m256i v =
        _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(unit, _mm256_set1_ps(255.f)), _mm256_set1_ps(0.5f)));
    const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
    const __m128i words = _mm_packs_epi32(lo, hi);                      // b g r 0 of both, 16-bit
    const __m128i bytes = _mm_packus_epi16(words, _mm_setzero_si128()); // b g r 0 b g r 0
    const uint64_t both = uint64_t(_mm_cvtsi128_si64(bytes));
    first = uint32_t(both) & 0xFFFFFFu;
    second = uint32_t(both >> 32) & 0xFFFFFFu;
}

} // namespace editor::gradecube
