// Blur and sharpen: radial, box, lens and channel blur, sharpen, unsharp mask.

#include "editor/effects/builtinrows.h"
#include "editor/effects/colourops.h"

#include <algorithm>
#include <array>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace editor::vfx {

namespace {

constexpr int kRadialSamples = 32;
constexpr int kLensTaps = 48;
constexpr double kGoldenAngle = 2.39996323;
// A lens-blur weight of 1 in integer steps.
constexpr double kLensWeightOne = 4096;
// Columns a lens-blur band works down at a time.
constexpr int kLensTile = 64;
// n / 3 = (n * this) >> 17 for every sum n of three bytes.
constexpr uint32_t kThirdMultiplier = 43691;

// A radial-blur sample as a linear map of the pixel centre's offset from the
// blur centre: (a dx + b dy + cx, c dx + d dy + cy).
struct LinearTap {
    double a, b, c, d;
};

#if defined(__x86_64__) && defined(__GNUC__)
#define JORV_RADIAL_AVX2 1
// Four samples at X, Y (in 1/256 of a pixel) from their corner words, the
// step across and the one down each rounded in 16-bit lanes, added to the
// sums of the four pixels' channels.
__attribute__((always_inline)) inline void addRadialSamples(__m128i p00, __m128i p10, __m128i p01, __m128i p11,
                                                            __m128i X, __m128i Y, __m128i &sumLo, __m128i &sumHi)
{
    const __m128i byte = _mm_set1_epi32(255);
    const __m128i z = _mm_setzero_si128(), full = _mm_set1_epi16(256), round = _mm_set1_epi16(128);
    // Each pixel's fraction in its four channel lanes.
    const __m128i wx16 = _mm_packs_epi32(_mm_and_si128(X, byte), z), wy16 = _mm_packs_epi32(_mm_and_si128(Y, byte), z);
    const __m128i wx2 = _mm_unpacklo_epi16(wx16, wx16), wy2 = _mm_unpacklo_epi16(wy16, wy16);
    const __m128i wxLo = _mm_unpacklo_epi32(wx2, wx2), wxHi = _mm_unpackhi_epi32(wx2, wx2);
    const __m128i wyLo = _mm_unpacklo_epi32(wy2, wy2), wyHi = _mm_unpackhi_epi32(wy2, wy2);
#define JORV_STEP(c0, c1, w)                                                                                          \
    _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16((c0), _mm_sub_epi16(full, (w))), _mm_mullo_epi16((c1), (w))), round), 8)
    const __m128i topLo = JORV_STEP(_mm_unpacklo_epi8(p00, z), _mm_unpacklo_epi8(p10, z), wxLo);
    const __m128i topHi = JORV_STEP(_mm_unpackhi_epi8(p00, z), _mm_unpackhi_epi8(p10, z), wxHi);
    const __m128i botLo = JORV_STEP(_mm_unpacklo_epi8(p01, z), _mm_unpacklo_epi8(p11, z), wxLo);
    const __m128i botHi = JORV_STEP(_mm_unpackhi_epi8(p01, z), _mm_unpackhi_epi8(p11, z), wxHi);
    sumLo = _mm_add_epi16(sumLo, JORV_STEP(topLo, botLo, wyLo));
    sumHi = _mm_add_epi16(sumHi, JORV_STEP(topHi, botHi, wyHi));
#undef JORV_STEP
}

// The four pixels' means from their channel sums.
__attribute__((always_inline)) inline void putRadialMeans(__m128i sumLo, __m128i sumHi, const SampleMean &mean,
                                                          uint32_t *out)
{
    alignas(16) uint16_t s[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(s), sumLo);
    _mm_store_si128(reinterpret_cast<__m128i *>(s + 8), sumHi);
    for (int k = 0; k < 4; ++k) {
        const uint16_t *c = s + 4 * k; // b, g, r, a
        out[k] = (mean.of(c[3]) << 24) | (mean.of(c[2]) << 16) | (mean.of(c[1]) << 8) | mean.of(c[0]);
    }
}

// Row y of the radial blur, four pixels at a time: the sample points in
// doubles in the same steps as the scalar map, four gathers a sample, the
// two rounded steps in 16-bit lanes. Returns the first column it left undone.
__attribute__((target("avx2"))) int radialRowAvx2(const uint32_t *bits, int stride, int W, int H, int y, double cx,
                                                  double cy, const LinearTap *taps, int n, const SampleMean &mean,
                                                  uint32_t *out)
{
    const __m256d vcx = _mm256_set1_pd(cx), vcy = _mm256_set1_pd(cy), half = _mm256_set1_pd(0.5);
    const __m256d zero = _mm256_setzero_pd(), maxX = _mm256_set1_pd(W - 1), maxY = _mm256_set1_pd(H - 1);
    const __m256d steps = _mm256_set1_pd(256);
    const __m256d dy = _mm256_set1_pd((y + 0.5) - cy);
    const __m128i lastX = _mm_set1_epi32(W - 1), lastY = _mm_set1_epi32(H - 1), one = _mm_set1_epi32(1);
    const __m128i vstride = _mm_set1_epi32(stride), z = _mm_setzero_si128();
    const int *base = reinterpret_cast<const int *>(bits);
    int x = 0;
    for (; x + 4 <= W; x += 4) {
        const __m256d dx = _mm256_sub_pd(_mm256_add_pd(_mm256_cvtepi32_pd(_mm_setr_epi32(x, x + 1, x + 2, x + 3)), half), vcx);
        __m128i sumLo = z, sumHi = z;
        for (int j = 0; j < n; ++j) {
            const LinearTap &t = taps[j];
            const __m256d sx = _mm256_add_pd(
                _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(t.a), dx), _mm256_mul_pd(_mm256_set1_pd(t.b), dy)), vcx);
            const __m256d sy = _mm256_add_pd(
                _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(t.c), dx), _mm256_mul_pd(_mm256_set1_pd(t.d), dy)), vcy);
            const __m256d px = _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(sx, half), zero), maxX);
            const __m256d py = _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(sy, half), zero), maxY);
            const __m128i X = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(px, steps), half));
            const __m128i Y = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(py, steps), half));
            const __m128i i0 = _mm_srai_epi32(X, 8), j0 = _mm_srai_epi32(Y, 8);
            const __m128i i1 = _mm_min_epi32(_mm_add_epi32(i0, one), lastX);
            const __m128i r0 = _mm_mullo_epi32(j0, vstride);
            const __m128i r1 = _mm_mullo_epi32(_mm_min_epi32(_mm_add_epi32(j0, one), lastY), vstride);
            const __m128i p00 = _mm_i32gather_epi32(base, _mm_add_epi32(r0, i0), 4);
            const __m128i p10 = _mm_i32gather_epi32(base, _mm_add_epi32(r0, i1), 4);
            const __m128i p01 = _mm_i32gather_epi32(base, _mm_add_epi32(r1, i0), 4);
            const __m128i p11 = _mm_i32gather_epi32(base, _mm_add_epi32(r1, i1), 4);
            addRadialSamples(p00, p10, p01, p11, X, Y, sumLo, sumHi);
        }
        putRadialMeans(sumLo, sumHi, mean, out + x);
    }
    return x;
}

// radialRowAvx2's steps with the baseline instructions: the points two
// doubles a register, the corner words loaded one by one.
int radialRowSse2(const uint32_t *bits, qsizetype stride, int W, int H, int y, double cx, double cy,
                  const LinearTap *taps, int n, const SampleMean &mean, uint32_t *out)
{
    const __m128d vcx = _mm_set1_pd(cx), vcy = _mm_set1_pd(cy), half = _mm_set1_pd(0.5);
    const __m128d zero = _mm_setzero_pd(), maxX = _mm_set1_pd(W - 1), maxY = _mm_set1_pd(H - 1);
    const __m128d steps = _mm_set1_pd(256);
    const __m128d dy = _mm_set1_pd((y + 0.5) - cy);
    const __m128i lastX = _mm_set1_epi32(W - 1), lastY = _mm_set1_epi32(H - 1), z = _mm_setzero_si128();
    // A place in 1/256 of a pixel along one axis, as the AVX2 form finds it.
    const auto place = [&](__m128d s, __m128d cap) {
        const __m128d p = _mm_min_pd(_mm_max_pd(_mm_sub_pd(s, half), zero), cap);
        return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(p, steps), half));
    };
    int x = 0;
    for (; x + 4 <= W; x += 4) {
        const __m128d dx01 = _mm_setr_pd((x + 0.5) - cx, (x + 1.5) - cx);
        const __m128d dx23 = _mm_setr_pd((x + 2.5) - cx, (x + 3.5) - cx);
        __m128i sumLo = z, sumHi = z;
        for (int j = 0; j < n; ++j) {
            const LinearTap &t = taps[j];
            const __m128d a = _mm_set1_pd(t.a), b = _mm_set1_pd(t.b), c = _mm_set1_pd(t.c), d = _mm_set1_pd(t.d);
            const __m128d bdy = _mm_mul_pd(b, dy), ddy = _mm_mul_pd(d, dy);
            const __m128i X = _mm_unpacklo_epi64(place(_mm_add_pd(_mm_add_pd(_mm_mul_pd(a, dx01), bdy), vcx), maxX),
                                                 place(_mm_add_pd(_mm_add_pd(_mm_mul_pd(a, dx23), bdy), vcx), maxX));
            const __m128i Y = _mm_unpacklo_epi64(place(_mm_add_pd(_mm_add_pd(_mm_mul_pd(c, dx01), ddy), vcy), maxY),
                                                 place(_mm_add_pd(_mm_add_pd(_mm_mul_pd(c, dx23), ddy), vcy), maxY));
            const __m128i i0 = _mm_srai_epi32(X, 8), j0 = _mm_srai_epi32(Y, 8);
            // The next column or row, the last one staying where it is.
            const __m128i i1 = _mm_sub_epi32(i0, _mm_cmplt_epi32(i0, lastX));
            const __m128i j1 = _mm_sub_epi32(j0, _mm_cmplt_epi32(j0, lastY));
            alignas(16) int32_t c0[4], c1[4], r0[4], r1[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(c0), i0);
            _mm_store_si128(reinterpret_cast<__m128i *>(c1), i1);
            _mm_store_si128(reinterpret_cast<__m128i *>(r0), j0);
            _mm_store_si128(reinterpret_cast<__m128i *>(r1), j1);
            const uint32_t *top[4], *bottom[4];
            for (int k = 0; k < 4; ++k)
                top[k] = bits + stride * r0[k], bottom[k] = bits + stride * r1[k];
            const auto words = [&](const uint32_t *const *rows, const int32_t *cols) {
                return _mm_setr_epi32(int(rows[0][cols[0]]), int(rows[1][cols[1]]), int(rows[2][cols[2]]),
                                      int(rows[3][cols[3]]));
            };
            addRadialSamples(words(top, c0), words(top, c1), words(bottom, c0), words(bottom, c1), X, Y, sumLo,
                             sumHi);
        }
        putRadialMeans(sumLo, sumHi, mean, out + x);
    }
    return x;
}

// One zoom tap's source row s resampled across: column x the rounded step
// between the words at col[x] and col[x] + 1 with weight w[x] (0..256).
// zoomAcrossAvx2's steps sixteen columns at a time (the same steps in each
// 128-bit lane); returns the columns done.
__attribute__((target("avx512f,avx512bw"))) int zoomAcrossWidest(const uint32_t *src, const int32_t *col,
                                                                const uint16_t *w, int W, uint32_t *out)
{
    const __m512i z = _mm512_setzero_si512(), full = _mm512_set1_epi32(256), round = _mm512_set1_epi32(128);
    const __m512i at0 = _mm512_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    const __m512i at1 = _mm512_add_epi32(at0, _mm512_set1_epi32(1)), at2 = _mm512_add_epi32(at0, _mm512_set1_epi32(2));
    const __m512i at3 = _mm512_add_epi32(at0, _mm512_set1_epi32(3));
    int x = 0;
    for (; x + 16 <= W; x += 16) {
        __m512i p0, p1;
        const int first = col[x];
        const __m512i d = _mm512_sub_epi32(_mm512_loadu_si512(col + x), _mm512_set1_epi32(first));
        if (first + 17 <= W && _mm512_cmpgt_epu32_mask(d, _mm512_set1_epi32(15)) == 0) {
            p0 = _mm512_permutexvar_epi32(d, _mm512_loadu_si512(src + first));
            p1 = _mm512_permutexvar_epi32(d, _mm512_loadu_si512(src + first + 1));
        } else {
            long long q[16];
            for (int k = 0; k < 16; ++k)
                __builtin_memcpy(&q[k], src + col[x + k], 8);
            const __m512 a = _mm512_castsi512_ps(_mm512_set_epi64(q[13], q[12], q[9], q[8], q[5], q[4], q[1], q[0]));
            const __m512 b = _mm512_castsi512_ps(_mm512_set_epi64(q[15], q[14], q[11], q[10], q[7], q[6], q[3], q[2]));
            p0 = _mm512_castps_si512(_mm512_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            p1 = _mm512_castps_si512(_mm512_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        const __m512i wv = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(w + x)));
        const __m512i pair = _mm512_or_si512(_mm512_slli_epi32(wv, 16), _mm512_sub_epi32(full, wv));
        const __m512i lo = _mm512_unpacklo_epi8(p0, p1), hi = _mm512_unpackhi_epi8(p0, p1);
#define JORV_ACROSS(bytes, at)                                                                                        \
    _mm512_srli_epi32(_mm512_add_epi32(_mm512_madd_epi16((bytes), _mm512_permutexvar_epi32((at), pair)), round), 8)
        const __m512i m0 = JORV_ACROSS(_mm512_unpacklo_epi8(lo, z), at0);
        const __m512i m1 = JORV_ACROSS(_mm512_unpackhi_epi8(lo, z), at1);
        const __m512i m2 = JORV_ACROSS(_mm512_unpacklo_epi8(hi, z), at2);
        const __m512i m3 = JORV_ACROSS(_mm512_unpackhi_epi8(hi, z), at3);
#undef JORV_ACROSS
        _mm512_storeu_si512(out + x, _mm512_packus_epi16(_mm512_packs_epi32(m0, m1), _mm512_packs_epi32(m2, m3)));
    }
    return x;
}

__attribute__((target("avx2"))) void zoomAcrossAvx2(const uint32_t *src, const int32_t *col, const uint16_t *w, int W,
                                                   uint32_t *out, bool widest)
{
    const __m256i z = _mm256_setzero_si256(), full = _mm256_set1_epi32(256), round = _mm256_set1_epi32(128);
    const __m256i at0 = _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4), at1 = _mm256_setr_epi32(1, 1, 1, 1, 5, 5, 5, 5);
    const __m256i at2 = _mm256_setr_epi32(2, 2, 2, 2, 6, 6, 6, 6), at3 = _mm256_setr_epi32(3, 3, 3, 3, 7, 7, 7, 7);
    const __m256i seven = _mm256_set1_epi32(7);
    int x = widest ? zoomAcrossWidest(src, col, w, W, out) : 0;
    for (; x + 8 <= W; x += 8) {
        __m256i p0, p1;
        const int first = col[x];
        const __m256i d = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(col + x)),
                                           _mm256_set1_epi32(first));
        const bool window = first + 9 <= W
                            && _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpgt_epi32(d, seven),
                                                                    _mm256_cmpgt_epi32(_mm256_setzero_si256(), d)))
                                   == 0;
        if (window) {
            // The eight columns' taps lie within nine words from the first:
            // two loads and two permutes.
            p0 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + first)), d);
            p1 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + first + 1)), d);
        } else {
            long long q[8];
            for (int k = 0; k < 8; ++k)
                __builtin_memcpy(&q[k], src + col[x + k], 8);
            // Pixels 0, 1, 4, 5 in one and 2, 3, 6, 7 in the other, so the
            // even and odd words come out in order.
            const __m256 a = _mm256_castsi256_ps(_mm256_set_epi64x(q[5], q[4], q[1], q[0]));
            const __m256 b = _mm256_castsi256_ps(_mm256_set_epi64x(q[7], q[6], q[3], q[2]));
            p0 = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            p1 = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        // Each pixel's (256 - w, w) in the 16-bit halves of its lanes.
        const __m256i wv = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(w + x)));
        const __m256i pair = _mm256_or_si256(_mm256_slli_epi32(wv, 16), _mm256_sub_epi32(full, wv));
        const __m256i lo = _mm256_unpacklo_epi8(p0, p1), hi = _mm256_unpackhi_epi8(p0, p1);
#define JORV_ACROSS(bytes, at)                                                                                        \
    _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16((bytes), _mm256_permutevar8x32_epi32(pair, (at))), round), 8)
        const __m256i m0 = JORV_ACROSS(_mm256_unpacklo_epi8(lo, z), at0);
        const __m256i m1 = JORV_ACROSS(_mm256_unpackhi_epi8(lo, z), at1);
        const __m256i m2 = JORV_ACROSS(_mm256_unpacklo_epi8(hi, z), at2);
        const __m256i m3 = JORV_ACROSS(_mm256_unpackhi_epi8(hi, z), at3);
#undef JORV_ACROSS
        const __m256i words = _mm256_packus_epi16(_mm256_packs_epi32(m0, m1), _mm256_packs_epi32(m2, m3));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), words);
    }
    for (; x < W; ++x)
        out[x] = packSpread(stepSpread(spreadWord(src[col[x]]), spreadWord(src[col[x] + 1]), w[x]));
}

// zoomAcrossAvx2's steps with the baseline instructions, four columns at a time.
void zoomAcrossSse2(const uint32_t *src, const int32_t *col, const uint16_t *w, int W, uint32_t *out)
{
    const __m128i z = _mm_setzero_si128(), full = _mm_set1_epi16(256), round = _mm_set1_epi16(128);
    int x = 0;
    for (; x + 4 <= W; x += 4) {
        const int first = col[x];
        const __m128i d =
            _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(col + x)), _mm_set1_epi32(first));
        __m128i p0, p1;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, _mm_setr_epi32(0, 1, 2, 3))) == 0xFFFF) {
            // Four columns in a row: their words and the next ones as they lie.
            p0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + first));
            p1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + first + 1));
        } else {
            auto pairAt = [&](int k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(src + col[x + k])); };
            const __m128 a = _mm_castsi128_ps(_mm_unpacklo_epi64(pairAt(0), pairAt(1)));
            const __m128 b = _mm_castsi128_ps(_mm_unpacklo_epi64(pairAt(2), pairAt(3)));
            p0 = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            p1 = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        // Each pixel's weight in its four channel lanes: c0 (256 - w) + c1 w
        // + 128 stays below 2^16, so 16-bit lanes hold the steps exactly.
        const __m128i w2 = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(w + x)),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i *>(w + x)));
        const __m128i wLo = _mm_unpacklo_epi32(w2, w2), wHi = _mm_unpackhi_epi32(w2, w2);
#define JORV_ACROSS(c0, c1, k)                                                                                        \
    _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16((c0), _mm_sub_epi16(full, (k))),                       \
                                               _mm_mullo_epi16((c1), (k))),                                           \
                                 round),                                                                              \
                   8)
        const __m128i lo = JORV_ACROSS(_mm_unpacklo_epi8(p0, z), _mm_unpacklo_epi8(p1, z), wLo);
        const __m128i hi = JORV_ACROSS(_mm_unpackhi_epi8(p0, z), _mm_unpackhi_epi8(p1, z), wHi);
#undef JORV_ACROSS
        const __m128i words = _mm_packus_epi16(lo, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), words);
    }
    for (; x < W; ++x)
        out[x] = packSpread(stepSpread(spreadWord(src[col[x]]), spreadWord(src[col[x] + 1]), w[x]));
}

// The instructions the zoom's vertical step takes at each width (W the
// intrinsics' prefix, B the vector's bits), so that one body serves them
// all; the rows below, built for their width, inline them.
#define JORV_ZOOM_LANES(Name, W, B, target)                                                                            \
    struct Name {                                                                                                      \
        using V = __m##B##i;                                                                                           \
        static constexpr int kWords = B / 32;                                                                          \
        target static V zero() { return _mm##W##_setzero_si##B(); }                                                   \
        target static V spread16(short v) { return _mm##W##_set1_epi16(v); }                                          \
        target static V load(const uint32_t *p) { return _mm##W##_loadu_si##B(reinterpret_cast<const V *>(p)); }      \
        target static void store(uint32_t *p, V v) { _mm##W##_storeu_si##B(reinterpret_cast<V *>(p), v); }           \
        target static V low(V a, V b) { return _mm##W##_unpacklo_epi8(a, b); }                                        \
        target static V high(V a, V b) { return _mm##W##_unpackhi_epi8(a, b); }                                       \
        target static V add(V a, V b) { return _mm##W##_add_epi16(a, b); }                                           \
        target static V mul(V a, V b) { return _mm##W##_mullo_epi16(a, b); }                                         \
        template <int k>                                                                                               \
        target static V down(V a) { return _mm##W##_srli_epi16(a, k); }                                              \
        target static V pack(V a, V b) { return _mm##W##_packus_epi16(a, b); }                                        \
    };
JORV_ZOOM_LANES(ZoomLanes128, , 128, )
JORV_ZOOM_LANES(ZoomLanes256, 256, 256, __attribute__((target("avx2"))))
JORV_ZOOM_LANES(ZoomLanes512, 512, 512, __attribute__((target("avx512f,avx512bw"))))
#undef JORV_ZOOM_LANES

// A row of the zoom from word x, L's words at a time: each tap's two
// resampled rows stepped down with its weight, summed over the n = 32 taps
// in 16-bit lanes, and the means floor(s / 32 + 0.5) = (s + 16) >> 5.
// Returns the words done.
template <typename L>
__attribute__((always_inline)) inline int zoomDownGroups(const uint32_t *const *tops, const uint32_t *const *bottoms,
                                                         const uint16_t *wys, int n, int x, int W, uint32_t *out)
{
    using V = typename L::V;
    const V z = L::zero(), round = L::spread16(128), sixteen = L::spread16(16);
    for (; x + L::kWords <= W; x += L::kWords) {
        V sLo = z, sHi = z;
        for (int j = 0; j < n; ++j) {
            const V t = L::load(tops[j] + x), b = L::load(bottoms[j] + x);
            const V g = L::spread16(short(256 - wys[j])), f = L::spread16(short(wys[j]));
            sLo = L::add(sLo, L::template down<8>(L::add(L::add(L::mul(L::low(t, z), g), L::mul(L::low(b, z), f)), round)));
            sHi = L::add(sHi, L::template down<8>(L::add(L::add(L::mul(L::high(t, z), g), L::mul(L::high(b, z), f)), round)));
        }
        L::store(out + x, L::pack(L::template down<5>(L::add(sLo, sixteen)), L::template down<5>(L::add(sHi, sixteen))));
    }
    return x;
}

// Words [x, W) of a zoom row one at a time.
void zoomDownRest(const uint32_t *const *tops, const uint32_t *const *bottoms, const uint16_t *wys, int n, int x,
                  int W, uint32_t *out)
{
    const SampleMean mean(n);
    for (; x < W; ++x) {
        uint64_t sums = 0;
        for (int j = 0; j < n; ++j)
            sums += stepSpread(spreadWord(tops[j][x]), spreadWord(bottoms[j][x]), wys[j]);
        out[x] = mean(sums);
    }
}

__attribute__((target("avx512f,avx512bw"), flatten)) int zoomDownWidest(const uint32_t *const *tops,
                                                                       const uint32_t *const *bottoms,
                                                                       const uint16_t *wys, int n, int W, uint32_t *out)
{
    return zoomDownGroups<ZoomLanes512>(tops, bottoms, wys, n, 0, W, out);
}

// A row of the zoom with AVX2 (after the AVX-512 groups where widest), the
// tail a word at a time.
__attribute__((target("avx2"), flatten)) void zoomDownAvx2(const uint32_t *const *tops,
                                                          const uint32_t *const *bottoms, const uint16_t *wys, int n,
                                                          int W, uint32_t *out, bool widest)
{
    const int x = zoomDownGroups<ZoomLanes256>(tops, bottoms, wys, n,
                                               widest ? zoomDownWidest(tops, bottoms, wys, n, W, out) : 0, W, out);
    zoomDownRest(tops, bottoms, wys, n, x, W, out);
}

// With the baseline instructions, four words at a time (a generic form of
// the vector steps runs at a third of the speed of these).
__attribute__((flatten)) void zoomDownSse2(const uint32_t *const *tops, const uint32_t *const *bottoms,
                                          const uint16_t *wys, int n, int W, uint32_t *out)
{
    zoomDownRest(tops, bottoms, wys, n, zoomDownGroups<ZoomLanes128>(tops, bottoms, wys, n, 0, W, out), W, out);
}

// The zoom blur, whose taps scale the offset from the centre: a sample's
// column depends on the pixel's column only, its row on the pixel's row, so
// each tap resamples a source row across once, and the next picture row
// mostly steps down between rows already resampled. A position on the last
// column or row takes the pair before it with the far tap weighed in full,
// the same bytes. False where the picture is too small or too large for it.
bool radialZoom(QImage &picture, double cx, double cy, const std::array<LinearTap, kRadialSamples> &taps)
{
    const int W = picture.width(), H = picture.height();
    if (W < 2 || H < 2 || qint64(W) * 256 >= (qint64(1) << 30) || qint64(H) * 256 >= (qint64(1) << 30))
        return false;
    constexpr int n = kRadialSamples;
    // The forms are this thread's, picked before the bands.
    const bool widest = fast::detail::widestRows(), wide = fast::detail::wideRows();
    const auto resample = [&](const uint32_t *src, const int32_t *col, const uint16_t *w, uint32_t *out) {
        if (wide)
            zoomAcrossAvx2(src, col, w, W, out, widest);
        else
            zoomAcrossSse2(src, col, w, W, out);
    };
    // Each tap's first column or row and weight in 1/256, as sampleQuantizedSpread finds them.
    auto place = [](double k, int i, double c, int last, int32_t &at, uint16_t &w) {
        const double p = std::min(std::max((k * ((i + 0.5) - c) + c) - 0.5, 0.0), double(last));
        const int X = int(p * 256 + 0.5);
        at = X >> 8, w = uint16_t(X & 255);
        if (at >= last)
            at = last - 1, w = 256;
    };
    std::vector<int32_t> cols(size_t(n) * size_t(W)), rows(size_t(n) * size_t(H));
    std::vector<uint16_t> colW(cols.size()), rowW(rows.size());
    for (int j = 0; j < n; ++j) {
        for (int x = 0; x < W; ++x)
            place(taps[size_t(j)].a, x, cx, W - 1, cols[size_t(j) * size_t(W) + size_t(x)], colW[size_t(j) * size_t(W) + size_t(x)]);
        for (int y = 0; y < H; ++y)
            place(taps[size_t(j)].d, y, cy, H - 1, rows[size_t(j) * size_t(H) + size_t(y)], rowW[size_t(j) * size_t(H) + size_t(y)]);
    }
    const GatherPassage passage(picture);
    if (!passage.ok())
        return true;
    const uint32_t *bits = passage.bits();
    const qsizetype stride = passage.stride();
    afx::inBands(H, [&](int y0, int y1) {
        // Two resampled rows a tap, each with the source row it holds.
        thread_local std::vector<uint32_t> t_across;
        std::vector<uint32_t> &across = t_across;
        if (across.size() < size_t(2 * n) * size_t(W))
            across.resize(size_t(2 * n) * size_t(W));
        std::array<std::array<int, 2>, n> held;
        for (auto &h : held)
            h = {-1, -1};
        std::array<const uint32_t *, n> tops, bottoms;
        std::array<uint16_t, n> wys;
        for (int y = y0; y < y1; ++y) {
            for (int j = 0; j < n; ++j) {
                const int s0 = rows[size_t(j) * size_t(H) + size_t(y)];
                auto slot = [&](int k) { return across.data() + (size_t(2 * j + k)) * size_t(W); };
                int a = held[size_t(j)][0] == s0 ? 0 : held[size_t(j)][1] == s0 ? 1 : -1;
                int b = held[size_t(j)][0] == s0 + 1 ? 0 : held[size_t(j)][1] == s0 + 1 ? 1 : -1;
                const int32_t *col = cols.data() + size_t(j) * size_t(W);
                const uint16_t *cw = colW.data() + size_t(j) * size_t(W);
                if (a < 0) {
                    a = b == 0 ? 1 : 0;
                    resample(bits + stride * s0, col, cw, slot(a));
                    held[size_t(j)][size_t(a)] = s0;
                }
                if (b < 0) {
                    b = a == 0 ? 1 : 0;
                    resample(bits + stride * (s0 + 1), col, cw, slot(b));
                    held[size_t(j)][size_t(b)] = s0 + 1;
                }
                tops[size_t(j)] = slot(a), bottoms[size_t(j)] = slot(b);
                wys[size_t(j)] = rowW[size_t(j) * size_t(H) + size_t(y)];
            }
            if (wide)
                zoomDownAvx2(tops.data(), bottoms.data(), wys.data(), n, W, passage.to(y), widest);
            else
                zoomDownSse2(tops.data(), bottoms.data(), wys.data(), n, W, passage.to(y));
        }
    });
    return true;
}
#endif

void radialGather(QImage &picture, double cx, double cy, const std::array<LinearTap, kRadialSamples> &taps)
{
    auto point = [&](double x, double y, int j, double &sx, double &sy) {
        const LinearTap &t = taps[size_t(j)];
        const double dx = x - cx, dy = y - cy;
        sx = t.a * dx + t.b * dy + cx, sy = t.c * dx + t.d * dy + cy;
    };
    const int W = picture.width(), H = picture.height();
#if defined(JORV_RADIAL_AVX2)
    bool fast = std::isfinite(cx) && std::isfinite(cy) && W > 0 && H > 0
                && qint64(W) * 256 < (qint64(1) << 30) && qint64(H) * 256 < (qint64(1) << 30);
    bool zoom = true;
    for (const LinearTap &t : taps) {
        fast = fast && std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d);
        zoom = zoom && t.b == 0 && t.c == 0 && t.a == t.d;
    }
    if (fast && zoom && radialZoom(picture, cx, cy, taps))
        return;
    if (fast) {
        // The form is this thread's, picked before the bands.
        const bool wide = fast::detail::wideRows();
        const QImage &copy = copyInBands(picture);
        const qsizetype stride = copy.bytesPerLine() / 4;
        if (stride * H < (qint64(1) << 31)) {
            const auto *bits = reinterpret_cast<const uint32_t *>(copy.constBits());
            const SampleMean mean(kRadialSamples);
            picture.bits();
            afx::inBands(H, [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y) {
                    uint32_t *row = rowOf(picture, y);
                    const int done =
                        wide ? radialRowAvx2(bits, int(stride), W, H, y, cx, cy, taps.data(), kRadialSamples, mean, row)
                             : radialRowSse2(bits, stride, W, H, y, cx, cy, taps.data(), kRadialSamples, mean, row);
                    for (int x = done; x < W; ++x) {
                        uint64_t sums = 0;
                        for (int j = 0; j < kRadialSamples; ++j) {
                            double sx, sy;
                            point(x + 0.5, y + 0.5, j, sx, sy);
                            sums += sampleQuantizedSpread(bits, stride, W, H, sx - 0.5, sy - 0.5);
                        }
                        row[x] = mean(sums);
                    }
                }
            });
            return;
        }
    }
#endif
    gatherQuantized(picture, kRadialSamples, point);
}

void radialBlur(EffectCtx &c)
{
    const double a = c.v[0] / 100;
    if (!(a > 0))
        return;
    const QPointF centre = c.point(2, 3);
    const double cx = centre.x(), cy = centre.y();
    // The samples are taken in 1/256 of a pixel, summed in integers. Spin
    // and zoom are both linear maps of the offset from the centre (a zero
    // term adds nothing to the other).
    std::array<LinearTap, kRadialSamples> taps;
    if (choice(c.v[1]) == 0) {
        for (int j = 0; j < kRadialSamples; ++j) {
            const double th = (double(j) / (kRadialSamples - 1) - 0.5) * a * 0.7;
            const double cs = std::cos(th), sn = std::sin(th);
            taps[size_t(j)] = {cs, -sn, sn, cs};
        }
    } else {
        for (int j = 0; j < kRadialSamples; ++j) {
            const double k = 1 - double(j) / (kRadialSamples - 1) * a * 0.4;
            taps[size_t(j)] = {k, 0, 0, k};
        }
    }
    radialGather(*c.img, cx, cy, taps);
}

void boxBlurEffect(EffectCtx &c)
{
    const int r = clampedRound(c.scale * c.v[0], 0, 1000000);
    if (r <= 0)
        return;
    boxBlurInPlace(*c.img, r, r, clampedRound(c.v[1], 1, 5));
}

// A lens-blur tap's weight in 1/4096: 1 + bloom × 8 × luma^6 of the
// premultiplied bytes (luma and power in single precision).
inline int32_t lensWeight(uint32_t p, float bloom)
{
    const float l = (0.2126f * ((p >> 16) & 255) + 0.7152f * ((p >> 8) & 255) + 0.0722f * (p & 255)) / 255.f;
    // The same weight in doubles, off by at most 0.01 after the single
    // precision steps (the power within 2 units in the last place): away from
    // a half step it rounds the same way, so the power is taken only there.
    const double l2 = double(l) * double(l);
    const double v = kLensWeightOne * (1 + double(bloom * 8) * (l2 * l2 * l2));
    const double f = v - double(int64_t(v));
    if (std::fabs(f - 0.5) > 0.02)
        return int32_t(v + 0.5);
    const float w = 1 + bloom * 8 * std::pow(l, 6.f);
    return int32_t(double(w) * kLensWeightOne + 0.5);
}

// lensWeight of n pixels, eight at a time in the same single and double
// precision steps, taking the power only for the lanes that need it.
struct LensWeights
{
    const uint32_t *in;
    int n;
    float bloom;
    uint16_t *out;

    void operator()() const
    {
        typedef float F8v __attribute__((vector_size(32)));
        typedef uint32_t U8v __attribute__((vector_size(32)));
        typedef int32_t I8v __attribute__((vector_size(32)));
        typedef double D8v __attribute__((vector_size(64)));
        typedef int64_t L8v __attribute__((vector_size(64)));
        typedef uint16_t W8v __attribute__((vector_size(16)));
        const double b8 = double(bloom * 8);
        int x = 0;
        for (; x + 8 <= n; x += 8) {
            U8v p;
            __builtin_memcpy(&p, in + x, sizeof p);
            const F8v l = ((F8v{} + 0.2126f) * __builtin_convertvector((p >> 16) & 255u, F8v)
                           + (F8v{} + 0.7152f) * __builtin_convertvector((p >> 8) & 255u, F8v)
                           + (F8v{} + 0.0722f) * __builtin_convertvector(p & 255u, F8v))
                          / 255.f;
            const D8v ld = __builtin_convertvector(l, D8v), l2 = ld * ld;
            const D8v v = kLensWeightOne * (1 + b8 * (l2 * l2 * l2));
            const D8v f = v - __builtin_convertvector(__builtin_convertvector(v, I8v), D8v);
            const L8v near = (f - 0.5 <= 0.02) & (f - 0.5 >= -0.02);
            I8v weight = __builtin_convertvector(v + 0.5, I8v);
            for (int k = 0; k < 8; ++k)
                if (near[k])
                    weight[k] = lensWeight(in[x + k], bloom);
            const W8v narrow = __builtin_convertvector(weight, W8v);
            __builtin_memcpy(out + x, &narrow, sizeof narrow);
        }
        for (; x < n; ++x)
            out[x] = uint16_t(lensWeight(in[x], bloom));
    }
};

#if defined(JORV_RADIAL_AVX2)
// LensWeights with AVX2, four doubles a vector (the generic eight-double
// form spills and compares lane by lane there).
__attribute__((target("avx2"))) void lensWeightsAvx2(const uint32_t *in, int n, float bloom, uint16_t *out)
{
    const __m256 kr = _mm256_set1_ps(0.2126f), kg = _mm256_set1_ps(0.7152f), kb = _mm256_set1_ps(0.0722f);
    const __m256 k255 = _mm256_set1_ps(255.f);
    const __m256i low = _mm256_set1_epi32(255);
    const __m256d b8 = _mm256_set1_pd(double(bloom * 8)), one = _mm256_set1_pd(1),
                  whole = _mm256_set1_pd(kLensWeightOne);
    const __m256d half = _mm256_set1_pd(0.5), band = _mm256_set1_pd(0.02), negBand = _mm256_set1_pd(-0.02);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + x));
        const __m256 r = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 16), low));
        const __m256 g = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 8), low));
        const __m256 b = _mm256_cvtepi32_ps(_mm256_and_si256(p, low));
        const __m256 l = _mm256_div_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(kr, r), _mm256_mul_ps(kg, g)),
                                                     _mm256_mul_ps(kb, b)),
                                       k255);
        __m128i w[2];
        int near = 0;
        for (int h = 0; h < 2; ++h) {
            const __m256d ld = _mm256_cvtps_pd(h ? _mm256_extractf128_ps(l, 1) : _mm256_castps256_ps128(l));
            const __m256d l2 = _mm256_mul_pd(ld, ld);
            const __m256d v =
                _mm256_mul_pd(whole, _mm256_add_pd(one, _mm256_mul_pd(b8, _mm256_mul_pd(_mm256_mul_pd(l2, l2), l2))));
            const __m256d f = _mm256_sub_pd(_mm256_sub_pd(v, _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(v))), half);
            const __m256d close =
                _mm256_and_pd(_mm256_cmp_pd(f, band, _CMP_LE_OQ), _mm256_cmp_pd(f, negBand, _CMP_GE_OQ));
            near |= _mm256_movemask_pd(close) << (4 * h);
            w[h] = _mm256_cvttpd_epi32(_mm256_add_pd(v, half));
        }
        alignas(16) uint16_t narrow[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(narrow), _mm_packus_epi32(w[0], w[1]));
        if (near) [[unlikely]]
            for (int k = 0; k < 8; ++k)
                if (near & (1 << k))
                    narrow[k] = uint16_t(lensWeight(in[x + k], bloom));
        __builtin_memcpy(out + x, narrow, sizeof narrow);
    }
    for (; x < n; ++x)
        out[x] = uint16_t(lensWeight(in[x], bloom));
}
#endif

#if defined(__SSE2__)
// lensWeightsAvx2's steps with the baseline instructions, two doubles a
// register; the weights (below 2^16) narrowed through signed 16-bit lanes.
void lensWeightsSse2(const uint32_t *in, int n, float bloom, uint16_t *out)
{
    const __m128 kr = _mm_set1_ps(0.2126f), kg = _mm_set1_ps(0.7152f), kb = _mm_set1_ps(0.0722f);
    const __m128 k255 = _mm_set1_ps(255.f);
    const __m128i low = _mm_set1_epi32(255), bias = _mm_set1_epi32(32768), flip = _mm_set1_epi16(short(0x8000));
    const __m128d b8 = _mm_set1_pd(double(bloom * 8)), one = _mm_set1_pd(1), whole = _mm_set1_pd(kLensWeightOne);
    const __m128d half = _mm_set1_pd(0.5), band = _mm_set1_pd(0.02), negBand = _mm_set1_pd(-0.02);
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
        const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 16), low));
        const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(p, 8), low));
        const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(p, low));
        const __m128 l =
            _mm_div_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(kr, r), _mm_mul_ps(kg, g)), _mm_mul_ps(kb, b)), k255);
        __m128i w[2];
        int near = 0;
        for (int h = 0; h < 2; ++h) {
            const __m128d ld = _mm_cvtps_pd(h ? _mm_movehl_ps(l, l) : l);
            const __m128d l2 = _mm_mul_pd(ld, ld);
            const __m128d v = _mm_mul_pd(whole, _mm_add_pd(one, _mm_mul_pd(b8, _mm_mul_pd(_mm_mul_pd(l2, l2), l2))));
            const __m128d f = _mm_sub_pd(_mm_sub_pd(v, _mm_cvtepi32_pd(_mm_cvttpd_epi32(v))), half);
            near |= _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(f, band), _mm_cmpge_pd(f, negBand))) << (2 * h);
            w[h] = _mm_cvttpd_epi32(_mm_add_pd(v, half));
        }
        const __m128i words = _mm_sub_epi32(_mm_unpacklo_epi64(w[0], w[1]), bias);
        alignas(16) uint16_t narrow[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(narrow), _mm_xor_si128(_mm_packs_epi32(words, words), flip));
        if (near) [[unlikely]]
            for (int k = 0; k < 4; ++k)
                if (near & (1 << k))
                    narrow[k] = uint16_t(lensWeight(in[x + k], bloom));
        __builtin_memcpy(out + x, narrow, 4 * sizeof(uint16_t));
    }
    for (; x < n; ++x)
        out[x] = uint16_t(lensWeight(in[x], bloom));
}
#endif

// The five lens-blur planes of n pixels and their weights, span entries
// apart: the four bytes times the weight, and the weight.
struct LensPlanes
{
    const uint32_t *in;
    const uint16_t *weights;
    int n;
    int32_t *at;
    qsizetype span;

    void operator()() const
    {
        typedef uint32_t U8v __attribute__((vector_size(32)));
        typedef int32_t I8v __attribute__((vector_size(32)));
        typedef uint16_t W8v __attribute__((vector_size(16)));
        int32_t *a = at, *r = a + span, *g = r + span, *b = g + span, *w = b + span;
        int x = 0;
        for (; x + 8 <= n; x += 8) {
            U8v p;
            W8v k;
            __builtin_memcpy(&p, in + x, sizeof p);
            __builtin_memcpy(&k, weights + x, sizeof k);
            const I8v weight = __builtin_convertvector(k, I8v);
            const I8v A = I8v(p >> 24) * weight, R = I8v((p >> 16) & 255u) * weight;
            const I8v G = I8v((p >> 8) & 255u) * weight, B = I8v(p & 255u) * weight;
            __builtin_memcpy(a + x, &A, sizeof A), __builtin_memcpy(r + x, &R, sizeof R);
            __builtin_memcpy(g + x, &G, sizeof G), __builtin_memcpy(b + x, &B, sizeof B);
            __builtin_memcpy(w + x, &weight, sizeof weight);
        }
        for (; x < n; ++x) {
            const uint32_t q = in[x];
            const int32_t k = weights[x];
            a[x] = int32_t(q >> 24) * k, r[x] = int32_t((q >> 16) & 255) * k;
            g[x] = int32_t((q >> 8) & 255) * k, b[x] = int32_t(q & 255) * k, w[x] = k;
        }
    }
};

// The planes of source columns [c0, c0 + n) of one row (columns past the
// picture's sides repeat its edge pixels), span entries a plane. Returns
// whether those pixels are all opaque.
bool lensPlaneRow(const uint32_t *in, const uint16_t *weights, int W, int c0, int n, int32_t *row, qsizetype span,
                  bool wide)
{
    const int lo = std::max(c0, 0), hi = std::min(c0 + n, W);
    uint32_t alpha = 0xFF000000u;
    for (int x = lo; x < hi; ++x)
        alpha &= in[x];
    LensPlanes planes{in + lo, weights + lo, hi - lo, row + (lo - c0), span};
    if (wide)
        fast::detail::wideCall(planes);
    else
        fast::detail::plainCall(planes);
    for (int p = 0; p < 5; ++p) {
        int32_t *plane = row + span * p;
        std::fill_n(plane, lo - c0, plane[lo - c0]);
        std::fill_n(plane + (hi - c0), c0 + n - hi, plane[hi - 1 - c0]);
    }
    return alpha == 0xFF000000u;
}

// A lens-blur pixel from its five plane sums: alpha and colour are the
// weighted means, rounded half up.
inline uint32_t lensPixel(int32_t s0, int32_t s1, int32_t s2, int32_t s3, int32_t s4)
{
    const double sw = s4;
    const uint32_t a = std::min(255u, uint32_t(s0 / sw + 0.5));
    auto ch = [&](int32_t v) { return std::min(a, uint32_t(v / sw + 0.5)); };
    return (a << 24) | (ch(s1) << 16) | (ch(s2) << 8) | ch(s3);
}

#if defined(JORV_RADIAL_AVX2)
// AVX-512 brings fused multiply-add, which this file does not switch off:
// its AVX-512 code feeds no float product into an addition.
#ifndef JORV_WIDEST
#define JORV_WIDEST __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#endif
typedef int32_t LensI16 __attribute__((vector_size(64)));
typedef float LensF16 __attribute__((vector_size(64)));
typedef int32_t LensI8 __attribute__((vector_size(32)));
typedef float LensF8 __attribute__((vector_size(32)));

// lensPixel's rounding of a sum v of weight sum w, lane by lane: the double
// steps give floor((2 v + w) / (2 w)), since the quotient of the sums (w below
// 2^21) is a half step exactly or lies at least 1 / (2 w) from one, far beyond
// their rounding. The quotient comes from a float reciprocal, set right by
// one step either way; every product stays below 2^31.
template <typename I, typename F>
__attribute__((always_inline)) inline void lensMean(const I &v, const I &w, const I &den, const F &rcp, I &q)
{
    const I num = v + v + w;
    q = __builtin_convertvector(__builtin_convertvector(num, F) * rcp, I);
    I qd = q * den;
    const I over = qd > num;
    q += over, qd -= den & over;
    q -= (qd + den <= num);
}

// A register of columns (sixteen or eight) of the lens blur's five plane sums
// over its taps (from rows[i] + x for tap i, kept in registers) and their
// pixels. Where every tap is opaque the alpha sum is 255 times the weight
// sum, whose mean is 255: that plane is left out.
template <typename I, typename F, bool Opaque>
__attribute__((always_inline)) inline void lensColumnsBody(const int32_t *const *rows, int taps, qsizetype span, int x,
                                                           uint32_t *to)
{
    constexpr int first = Opaque ? 1 : 0;
    I s[5] = {};
    for (int i = 0; i < taps; ++i) {
        const int32_t *row = rows[i] + x;
        for (int p = first; p < 5; ++p) {
            I v;
            __builtin_memcpy(&v, row + span * p, sizeof v);
            s[p] += v;
        }
    }
    const I w = s[4], den = w + w;
    const F rcp = 1.f / __builtin_convertvector(den, F);
    I a, c[3];
    if (Opaque) {
        a = I{} + 255;
    } else {
        lensMean(s[0], w, den, rcp, a);
        a = a < 255 ? a : 255;
    }
    for (int k = 0; k < 3; ++k) {
        lensMean(s[k + 1], w, den, rcp, c[k]);
        c[k] = c[k] < a ? c[k] : a;
    }
    const I out = (a << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
    __builtin_memcpy(to + x, &out, sizeof out);
}

// Sixteen columns: with AVX2 as two registers of eight, each register's
// sums kept in registers (sixteen lanes split in halves would not be).
template <bool Opaque>
__attribute__((target("avx2"), flatten)) void lensSixteen(const int32_t *const *rows, int taps, qsizetype span, int x,
                                                          uint32_t *to)
{
    lensColumnsBody<LensI8, LensF8, Opaque>(rows, taps, span, x, to);
    lensColumnsBody<LensI8, LensF8, Opaque>(rows, taps, span, x + 8, to);
}

typedef int32_t LensI4 __attribute__((vector_size(16)));
typedef float LensF4 __attribute__((vector_size(16)));

// Sixteen columns with the baseline instructions, as four registers of four.
template <bool Opaque>
__attribute__((flatten)) void lensSixteenPlain(const int32_t *const *rows, int taps, qsizetype span, int x,
                                               uint32_t *to)
{
    for (int k = 0; k < 16; k += 4)
        lensColumnsBody<LensI4, LensF4, Opaque>(rows, taps, span, x + k, to);
}

template <bool Opaque>
JORV_WIDEST __attribute__((flatten)) void lensSixteenWidest(const int32_t *const *rows, int taps, qsizetype span,
                                                            int x, uint32_t *to)
{
    lensColumnsBody<LensI16, LensF16, Opaque>(rows, taps, span, x, to);
}
#endif

void lensBlur(EffectCtx &c)
{
    const double R = c.scale * c.v[0];
    if (!(R >= 0.7))
        return;
    // Weights stay within 1..9, so the integer sums cannot overflow.
    const float bloom = float(afx::clampValue(c.v[1] / 100, 0, 1));
    const int W = c.img->width(), H = c.img->height();
    if (W <= 0 || H <= 0)
        return;
    std::array<int, kLensTaps> kdx, kdy;
    int reach = 0;
    for (int i = 0; i < kLensTaps; ++i) {
        const double rho = std::sqrt((i + 0.5) / kLensTaps) * R, th = i * kGoldenAngle;
        kdx[size_t(i)] = clampedRound(rho * std::cos(th), -W, W);
        kdy[size_t(i)] = clampedRound(rho * std::sin(th), -H, H);
        reach = std::max(reach, std::abs(kdx[size_t(i)]));
    }
    int dyLow = 0, dyHigh = 0;
    for (int dy : kdy)
        dyLow = std::min(dyLow, dy), dyHigh = std::max(dyHigh, dy);
    // Every tap sits at the same offset from every pixel: the source becomes
    // five planes a row (the four bytes times their pixel's weight, and the
    // weight), padded by the reach with the border repeated, so a row of
    // pixels takes each tap as one run of additions. A band works down one
    // column tile at a time and keeps only the plane rows its taps reach, so
    // they stay in the core's cache.
    const int tile = std::min(W, kLensTile);
    const qsizetype span = qsizetype(tile) + 2 * reach;
    const int ringRows = std::min(dyHigh - dyLow + 1, H);
    const GatherPassage passage(*c.img);
    if (!passage.ok())
        return;
    const bool widePlanes = fast::detail::wideRows();
#if defined(JORV_RADIAL_AVX2)
    const bool wide = widePlanes;
#else
    const bool wide = false;
#endif
    [[maybe_unused]] const bool widest = wide && fast::detail::widestRows();
    // Each pixel's weight, found once: the tiles' plane rows overlap.
    thread_local std::vector<uint16_t> t_weights;
    std::vector<uint16_t> &weights = t_weights; // the caller's, also inside the bands
    weights.resize(size_t(W) * size_t(H));
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint16_t *to = weights.data() + size_t(W) * size_t(y);
#if defined(JORV_RADIAL_AVX2)
            if (widePlanes) {
                lensWeightsAvx2(passage.from(y), W, bloom, to);
                continue;
            }
#endif
#if defined(__SSE2__)
            lensWeightsSse2(passage.from(y), W, bloom, to);
#else
            LensWeights row{passage.from(y), W, bloom, to};
            fast::detail::plainCall(row);
#endif
        }
    });
    afx::inBands(H, [&](int y0, int y1) {
        thread_local std::vector<int32_t> t_ring;
        std::vector<int32_t> &ring = t_ring;
        const size_t rowSize = size_t(span) * 5;
        if (ring.size() < rowSize * size_t(ringRows))
            ring.resize(rowSize * size_t(ringRows));
        thread_local std::vector<char> t_opaque;
        std::vector<char> &opaque = t_opaque; // of each ring row
        opaque.resize(size_t(ringRows));
        auto planeRow = [&](int sy) { return ring.data() + rowSize * size_t(sy % ringRows); };
        constexpr int kChunk = 256;
        alignas(16) int32_t sums[5][kChunk];
        std::array<const int32_t *, kLensTaps> rows;
        for (int x0 = 0; x0 < W; x0 += tile) {
            const int n = std::min(tile, W - x0);
            int made = -1; // the last source row whose planes the ring holds
            for (int y = y0; y < y1; ++y) {
                const int need = std::min(y + dyHigh, H - 1);
                const int from = std::max(y + dyLow, 0);
                for (int sy = std::max(made + 1, from); sy <= need; ++sy)
                    opaque[size_t(sy % ringRows)] =
                        lensPlaneRow(passage.from(sy), weights.data() + size_t(W) * size_t(sy), W, x0 - reach,
                                     n + 2 * reach, planeRow(sy), span, widePlanes);
                made = need;
                bool allOpaque = true;
                for (int sy = from; sy <= need; ++sy)
                    allOpaque = allOpaque && opaque[size_t(sy % ringRows)];
                uint32_t *to = passage.to(y) + x0;
                for (int i = 0; i < kLensTaps; ++i)
                    rows[size_t(i)] = planeRow(std::clamp(y + kdy[size_t(i)], 0, H - 1)) + reach + kdx[size_t(i)];
                int c0 = 0;
#if defined(JORV_RADIAL_AVX2)
                // Sixteen columns at a time, the sums kept in registers.
                {
                    const auto sixteen = widest ? (allOpaque ? lensSixteenWidest<true> : lensSixteenWidest<false>)
                                         : wide ? (allOpaque ? lensSixteen<true> : lensSixteen<false>)
                                                : (allOpaque ? lensSixteenPlain<true> : lensSixteenPlain<false>);
                    for (; c0 + 16 <= n; c0 += 16)
                        sixteen(rows.data(), kLensTaps, span, c0, to);
                }
#endif
                for (; c0 < n; c0 += kChunk) {
                    const int m = std::min(kChunk, n - c0);
                    for (auto &sum : sums)
                        std::fill_n(sum, m, 0);
                    for (int i = 0; i < kLensTaps; ++i) {
                        const int32_t *row = rows[size_t(i)] + c0;
                        for (int p = 0; p < 5; ++p) {
                            const int32_t *from = row + span * p;
                            int32_t *sum = sums[p];
                            int x = 0;
#if defined(__SSE2__)
                            for (; x + 4 <= m; x += 4)
                                _mm_store_si128(reinterpret_cast<__m128i *>(sum + x),
                                                _mm_add_epi32(_mm_load_si128(
                                                                  reinterpret_cast<const __m128i *>(sum + x)),
                                                              _mm_loadu_si128(
                                                                  reinterpret_cast<const __m128i *>(from + x))));
#endif
                            for (; x < m; ++x)
                                sum[x] += from[x];
                        }
                    }
                    for (int x = 0; x < m; ++x)
                        to[c0 + x] = lensPixel(sums[0][x], sums[1][x], sums[2][x], sums[3][x], sums[4][x]);
                }
            }
        }
    });
}

// Where one channel's blur takes its rows: the channel of four strips of the
// picture side by side in the four bytes of a quarter-height picture. Every
// pass of the blur is a row pass or a column pass reaching ry rows, so a
// strip carries 3 ry rows beyond the rows it gives (or the picture's own
// edge) and those rows come out as the whole picture's blur would give them.
struct Strips {
    int height = 0;             // rows each strip gives
    int rows = 0;               // rows of the packed picture
    std::array<int, 4> start {}; // first picture row of each strip
};

bool stripsFor(int H, int ry, Strips &st)
{
    const int margin = 3 * ry;
    st.height = (H + 3) / 4;
    st.rows = st.height + 2 * margin;
    if (H < 8 || st.rows >= H)
        return false;
    for (int k = 0; k < 4; ++k) {
        const int first = k * st.height, last = std::min(H, first + st.height); // the rows given
        const int start = std::clamp(first - margin, 0, H - st.rows);
        if ((start != 0 && first - start < margin) || (start + st.rows != H && start + st.rows - last < margin))
            return false;
        st.start[size_t(k)] = start;
    }
    return true;
}

// channelBlur's joining of a row a register at a time: the kept bytes of the
// own words, each blurred channel's byte moved into its place, then every
// colour byte held to the word's alpha. The lane sets name each width's
// instructions (sixteen, eight and four words).
#define JORV_CHANNEL_LANES(Name, T, V, words, p, w)                                                                    \
    struct Name                                                                                                        \
    {                                                                                                                  \
        static constexpr int kWords = words;                                                                           \
        T static V load(const uint32_t *q) { return p##_loadu_si##w(reinterpret_cast<const V *>(q)); }                \
        T static void store(uint32_t *q, V v) { p##_storeu_si##w(reinterpret_cast<V *>(q), v); }                      \
        T static V splat(uint32_t v) { return p##_set1_epi32(int(v)); }                                                \
        T static V both(V a, V b) { return p##_and_si##w(a, b); }                                                      \
        T static V either(V a, V b) { return p##_or_si##w(a, b); }                                                     \
        T static V down(V v, int n) { return p##_srl_epi32(v, _mm_cvtsi32_si128(n)); }                                \
        T static V up(V v, int n) { return p##_sll_epi32(v, _mm_cvtsi32_si128(n)); }                                  \
        T static V belowAlpha(V v) { return p##_min_epu8(v, alphas(v)); }                                              \
        T static V alphas(V v);                                                                                        \
    };

JORV_CHANNEL_LANES(ChannelLanes16, __attribute__((target("avx512f,avx512bw"))), __m512i, 16, _mm512, 512)
JORV_CHANNEL_LANES(ChannelLanes8, __attribute__((target("avx2"))), __m256i, 8, _mm256, 256)
JORV_CHANNEL_LANES(ChannelLanes4, , __m128i, 4, _mm, 128)
#undef JORV_CHANNEL_LANES

// Each word's alpha byte in all four of its bytes.
__attribute__((target("avx512f,avx512bw"))) __m512i ChannelLanes16::alphas(__m512i v)
{
    return _mm512_shuffle_epi8(v, _mm512_set4_epi32(0x0F0F0F0F, 0x0B0B0B0B, 0x07070707, 0x03030303));
}

__attribute__((target("avx2"))) __m256i ChannelLanes8::alphas(__m256i v)
{
    return _mm256_shuffle_epi8(v, _mm256_setr_epi32(0x03030303, 0x07070707, 0x0B0B0B0B, 0x0F0F0F0F, 0x03030303,
                                                    0x07070707, 0x0B0B0B0B, 0x0F0F0F0F));
}

__m128i ChannelLanes4::alphas(__m128i v)
{
    const __m128i a = _mm_srli_epi32(v, 24), two = _mm_or_si128(a, _mm_slli_epi32(a, 8));
    return _mm_or_si128(two, _mm_slli_epi32(two, 16));
}

template <typename L>
__attribute__((always_inline)) inline int channelRowIn(const uint32_t *own, uint32_t *row, int W,
                                                       const uint32_t *const *in, const int *shift, uint32_t keep)
{
    constexpr int kPlace[4] = {16, 8, 0, 24};
    const auto byte = L::splat(255), kept = L::splat(keep);
    int x = 0;
    for (; x + L::kWords <= W; x += L::kWords) {
        auto p = L::both(L::load(own + x), kept);
        for (int i = 0; i < 4; ++i)
            if (in[i])
                p = L::either(p, L::up(L::both(L::down(L::load(in[i] + x), shift[i]), byte), kPlace[i]));
        L::store(row + x, L::belowAlpha(p));
    }
    return x;
}

__attribute__((target("avx512f,avx512bw"), flatten)) int channelRowWidest(const uint32_t *own, uint32_t *row, int W,
                                                                          const uint32_t *const *in,
                                                                          const int *shift, uint32_t keep)
{
    return channelRowIn<ChannelLanes16>(own, row, W, in, shift, keep);
}

__attribute__((target("avx2"), flatten)) int channelRowWide(const uint32_t *own, uint32_t *row, int W,
                                                            const uint32_t *const *in, const int *shift, uint32_t keep)
{
    return channelRowIn<ChannelLanes8>(own, row, W, in, shift, keep);
}

int channelRowPlain(const uint32_t *own, uint32_t *row, int W, const uint32_t *const *in, const int *shift,
                    uint32_t keep)
{
    return channelRowIn<ChannelLanes4>(own, row, W, in, shift, keep);
}

void channelBlur(EffectCtx &c)
{
    constexpr int kShift[4] = {16, 8, 0, 24};
    // Channels of equal strength share one blur of the unchanged picture, a
    // channel alone in its strength is blurred as four strips in one picture
    // of a quarter the size; the bytes are then taken from the blurs and
    // limited to alpha in one pass.
    thread_local std::array<QImage, 4> t_blurs, t_packed;
    std::array<QImage, 4> &blurs = t_blurs, &packed = t_packed; // the caller's, also inside the bands
    std::array<const QImage *, 4> from {};
    std::array<bool, 4> alone {};
    std::array<Strips, 4> strips {};
    std::array<double, 4> strength {};
    const int W = c.img->width(), H = c.img->height();
    for (int i = 0; i < 4; ++i)
        strength[size_t(i)] = c.scale * c.v[size_t(i)] * 0.5;
    for (int i = 0; i < 4; ++i) {
        const double s = strength[size_t(i)];
        if (!(s >= 0.3))
            continue;
        for (int j = 0; j < i && !from[size_t(i)]; ++j)
            if (from[size_t(j)] && strength[size_t(j)] == s)
                from[size_t(i)] = from[size_t(j)];
        if (from[size_t(i)])
            continue;
        bool shared = false;
        for (int j = i + 1; j < 4; ++j)
            shared = shared || strength[size_t(j)] == s;
        Strips &st = strips[size_t(i)];
        if (!shared && c.img->format() == QImage::Format_ARGB32_Premultiplied
            && stripsFor(H, std::clamp(gaussRadius(s), 0, H), st)) {
            QImage &pk = packed[size_t(i)];
            if (pk.width() != W || pk.height() != st.rows || pk.format() != QImage::Format_ARGB32_Premultiplied)
                pk = QImage(W, st.rows, QImage::Format_ARGB32_Premultiplied);
            const QImage &own = *c.img;
            const int sh = kShift[i];
            afx::inBands(st.rows, [&](int r0, int r1) {
                for (int r = r0; r < r1; ++r) {
                    const uint32_t *s0 = rowOf(own, st.start[0] + r), *s1 = rowOf(own, st.start[1] + r);
                    const uint32_t *s2 = rowOf(own, st.start[2] + r), *s3 = rowOf(own, st.start[3] + r);
                    uint32_t *out = rowOf(pk, r);
                    for (int x = 0; x < W; ++x)
                        out[x] = (s0[x] >> sh & 255) | (s1[x] >> sh & 255) << 8 | (s2[x] >> sh & 255) << 16
                                 | (s3[x] >> sh & 255) << 24;
                }
            });
            gaussBlurInto(pk, blurs[size_t(i)], s, s);
            alone[size_t(i)] = true;
        } else {
            gaussBlurInto(*c.img, blurs[size_t(i)], s, s);
        }
        from[size_t(i)] = &blurs[size_t(i)];
    }
    // A shared picture is read in place into a new buffer instead of copied first.
    const fast::Passage passage(*c.img);
    if (!passage.ok())
        return;
    const bool widest = fast::detail::widestRows(), wide = fast::detail::wideRows();
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t *own = passage.from(y);
            uint32_t *row = passage.to(y);
            std::array<const uint32_t *, 4> in {};
            std::array<int, 4> shift {};
            uint32_t keep = 0xFFFFFFFFu;
            for (int i = 0; i < 4; ++i)
                if (from[size_t(i)]) {
                    if (alone[size_t(i)]) {
                        const Strips &st = strips[size_t(i)];
                        const int k = std::min(3, y / st.height);
                        in[size_t(i)] = rowOf(*from[size_t(i)], y - st.start[size_t(k)]);
                        shift[size_t(i)] = 8 * k;
                    } else {
                        in[size_t(i)] = rowOf(*from[size_t(i)], y);
                        shift[size_t(i)] = kShift[i];
                    }
                    keep &= ~(255u << kShift[i]);
                }
            int x = widest ? channelRowWidest(own, row, W, in.data(), shift.data(), keep)
                    : wide ? channelRowWide(own, row, W, in.data(), shift.data(), keep)
                           : channelRowPlain(own, row, W, in.data(), shift.data(), keep);
            for (; x < W; ++x) {
                uint32_t p = own[x] & keep;
                for (int i = 0; i < 4; ++i)
                    if (in[size_t(i)])
                        p |= (in[size_t(i)][x] >> shift[size_t(i)] & 255u) << kShift[i];
                const uint32_t a = p >> 24;
                row[x] = (a << 24) | (std::min(a, (p >> 16) & 255) << 16) | (std::min(a, (p >> 8) & 255) << 8)
                         | std::min(a, p & 255);
            }
        }
    });
}

// c' = (c - blurred) k + c per colour byte, limited to 0..alpha; with a
// threshold only differences above it change.
uint32_t sharpenPixel(uint32_t p, uint32_t q, float k, int threshold)
{
    const int a = int(p >> 24);
    uint32_t out = uint32_t(a) << 24;
    for (int sh = 0; sh <= 16; sh += 8) {
        const int cc = int((p >> sh) & 255), d = cc - int((q >> sh) & 255);
        int v = cc;
        if (threshold < 0 || std::abs(d) > threshold)
            v = std::clamp(int(float(d) * k + float(cc) + 0.5f), 0, a);
        out |= uint32_t(v) << sh;
    }
    return out;
}

#define JORV_SHARPEN_WIDEST __attribute__((target("avx512f,avx512bw")))
#define JORV_SHARPEN_WIDE __attribute__((target("avx2")))
#define JORV_SHARPEN_BASE
// The wide vectors pass only between functions inlined into the rows;
// templates are instantiated at the end of the file, so the warning stays
// off from here to there.
#pragma GCC diagnostic ignored "-Wpsabi"

// The vector steps of acrossThree and sharpenRow act on each 128-bit lane
// alike, so one body serves four, eight and sixteen words a register: the
// lane sets below name the instructions of each width.
#define JORV_SHARPEN_LANES(Name, T, V, F, words, p, w)                                                                  \
    struct Name                                                                                                        \
    {                                                                                                                  \
        static constexpr int kWords = words;                                                                           \
        using I = V;                                                                                                   \
        using R = F;                                                                                                   \
        T static I load(const uint32_t *q) { return p##_loadu_si##w(reinterpret_cast<const V *>(q)); }             \
        T static void store(uint32_t *q, I v) { p##_storeu_si##w(reinterpret_cast<V *>(q), v); }                   \
        T static I zero() { return p##_setzero_si##w(); }                                                           \
        T static I splat16(short v) { return p##_set1_epi16(v); }                                                      \
        T static I splat32(int v) { return p##_set1_epi32(v); }                                                        \
        T static R splatF(float v) { return p##_set1_ps(v); }                                                          \
        T static I lo8(I a, I b) { return p##_unpacklo_epi8(a, b); }                                                   \
        T static I hi8(I a, I b) { return p##_unpackhi_epi8(a, b); }                                                   \
        T static I lo16(I a, I b) { return p##_unpacklo_epi16(a, b); }                                                 \
        T static I hi16(I a, I b) { return p##_unpackhi_epi16(a, b); }                                                 \
        T static I add16(I a, I b) { return p##_add_epi16(a, b); }                                                     \
        T static I sub16(I a, I b) { return p##_sub_epi16(a, b); }                                                     \
        T static I min16(I a, I b) { return p##_min_epi16(a, b); }                                                     \
        T static I max16(I a, I b) { return p##_max_epi16(a, b); }                                                     \
        T static I half16(I a) { return p##_srli_epi16(a, 1); }                                                        \
        T static I mulhi(I a, I b) { return p##_mulhi_epu16(a, b); }                                                   \
        T static I wide32(I a) { return p##_srai_epi32(a, 16); }                                                       \
        T static I packus(I a, I b) { return p##_packus_epi16(a, b); }                                                 \
        T static I packs(I a, I b) { return p##_packs_epi32(a, b); }                                                   \
        T static I alphas(I c) { return p##_shufflehi_epi16(p##_shufflelo_epi16(c, 0xFF), 0xFF); }                    \
        T static I pick(I mask, I a, I b) { return p##_or_si##w(p##_andnot_si##w(mask, a), p##_and_si##w(mask, b)); } \
        T static I rounded(I d, I c, R k)                                                                              \
        {                                                                                                              \
            return p##_cvttps_epi32(                                                                                   \
                p##_add_ps(p##_add_ps(p##_mul_ps(p##_cvtepi32_ps(d), k), p##_cvtepi32_ps(c)), p##_set1_ps(0.5f)));     \
        }                                                                                                              \
    };

JORV_SHARPEN_LANES(SharpLanes16, JORV_SHARPEN_WIDEST, __m512i, __m512, 16, _mm512, 512)
JORV_SHARPEN_LANES(SharpLanes8, JORV_SHARPEN_WIDE, __m256i, __m256, 8, _mm256, 256)
JORV_SHARPEN_LANES(SharpLanes4, JORV_SHARPEN_BASE, __m128i, __m128, 4, _mm, 128)
#undef JORV_SHARPEN_LANES

// The three-word (or three-row) mean of each byte, split as lo8 and hi8 split them.
template <typename L>
__attribute__((always_inline)) inline void meanOfThree(typename L::I a, typename L::I b, typename L::I c,
                                                       typename L::I &lo, typename L::I &hi)
{
    const typename L::I z = L::zero(), third = L::splat16(short(kThirdMultiplier));
    lo = L::half16(L::mulhi(L::add16(L::add16(L::lo8(a, z), L::lo8(b, z)), L::lo8(c, z)), third));
    hi = L::half16(L::mulhi(L::add16(L::add16(L::hi8(a, z), L::hi8(b, z)), L::hi8(c, z)), third));
}

template <typename L>
__attribute__((always_inline)) inline int acrossThreeIn(const uint32_t *in, int n, uint32_t *out, int x)
{
    for (; x + L::kWords + 1 <= n; x += L::kWords) {
        typename L::I lo, hi;
        meanOfThree<L>(L::load(in + x - 1), L::load(in + x), L::load(in + x + 1), lo, hi);
        L::store(out + x, L::packus(lo, hi));
    }
    return x;
}

// c' = int((c - c_b) k + c + 0.5) in floats, as sharpenPixel, limited to 0..alpha.
template <typename L>
__attribute__((always_inline)) inline typename L::I sharpened(typename L::I c16, typename L::I b16, typename L::R k)
{
    const typename L::I z = L::zero(), d16 = L::sub16(c16, b16);
    const typename L::I lo = L::rounded(L::wide32(L::lo16(d16, d16)), L::lo16(c16, z), k);
    const typename L::I hi = L::rounded(L::wide32(L::hi16(d16, d16)), L::hi16(c16, z), k);
    return L::min16(L::max16(L::packs(lo, hi), z), L::alphas(c16));
}

template <typename L>
__attribute__((always_inline)) inline int sharpenRowIn(const uint32_t *p, const uint32_t *up, const uint32_t *mid,
                                                       const uint32_t *down, int n, bool tall, float k, uint32_t *out,
                                                       int x)
{
    const typename L::I z = L::zero(), alphaMask = L::splat32(int(0xFF000000u));
    const typename L::R kk = L::splatF(k);
    for (; x + L::kWords <= n; x += L::kWords) {
        const typename L::I own = L::load(p + x);
        typename L::I bl, bh;
        if (tall) {
            meanOfThree<L>(L::load(up + x), L::load(mid + x), L::load(down + x), bl, bh);
        } else {
            const typename L::I b = L::load(mid + x);
            bl = L::lo8(b, z), bh = L::hi8(b, z);
        }
        const typename L::I w = L::packus(sharpened<L>(L::lo8(own, z), bl, kk), sharpened<L>(L::hi8(own, z), bh, kk));
        L::store(out + x, L::pick(alphaMask, w, own));
    }
    return x;
}

JORV_SHARPEN_WIDEST __attribute__((flatten)) int acrossThreeWidest(const uint32_t *in, int n, uint32_t *out, int x)
{
    return acrossThreeIn<SharpLanes16>(in, n, out, x);
}

JORV_SHARPEN_WIDE __attribute__((flatten)) int acrossThreeWide(const uint32_t *in, int n, uint32_t *out, int x)
{
    return acrossThreeIn<SharpLanes8>(in, n, out, x);
}

JORV_SHARPEN_WIDEST __attribute__((flatten)) int sharpenRowWidest(const uint32_t *p, const uint32_t *up,
                                                                  const uint32_t *mid, const uint32_t *down, int n,
                                                                  bool tall, float k, uint32_t *out)
{
    return sharpenRowIn<SharpLanes16>(p, up, mid, down, n, tall, k, out, 0);
}

JORV_SHARPEN_WIDE __attribute__((flatten)) int sharpenRowWide(const uint32_t *p, const uint32_t *up, const uint32_t *mid,
                                                              const uint32_t *down, int n, bool tall, float k,
                                                              uint32_t *out)
{
    return sharpenRowIn<SharpLanes8>(p, up, mid, down, n, tall, k, out, 0);
}

// Which vector form a pass's rows take, chosen on the thread that starts the
// pass (its bands run on others).
enum class RowForm { Baseline, Avx2, Avx512 };

RowForm rowForm()
{
    return fast::detail::widestRows() ? RowForm::Avx512 : fast::detail::wideRows() ? RowForm::Avx2 : RowForm::Baseline;
}

// The three-wide box mean of a row of n words, as boxBlur's pass of radius 1
// writes it (n of 1 is left as it is).
void acrossThree(const uint32_t *in, int n, uint32_t *out, RowForm form)
{
    auto mean = [](uint32_t a, uint32_t b, uint32_t c) {
        uint32_t w = 0;
        for (int sh = 0; sh <= 24; sh += 8)
            w |= ((((a >> sh) & 255) + ((b >> sh) & 255) + ((c >> sh) & 255)) / 3) << sh;
        return w;
    };
    if (n <= 1) {
        std::copy_n(in, n, out);
        return;
    }
    out[0] = mean(in[0], in[0], in[1]);
    int x = form == RowForm::Avx512 ? acrossThreeWidest(in, n, out, 1)
            : form == RowForm::Avx2   ? acrossThreeWide(in, n, out, 1)
                                      : 1;
    x = acrossThreeIn<SharpLanes4>(in, n, out, x);
    for (; x < n; ++x)
        out[x] = mean(in[x - 1], in[x], in[std::min(x + 1, n - 1)]);
}

// Sharpened words of a row: own words p, the three across-means of the rows
// above, at and below (the same row where the picture is one row high).
void sharpenRow(const uint32_t *p, const uint32_t *up, const uint32_t *mid, const uint32_t *down, int n, bool tall,
                float k, uint32_t *out, RowForm form)
{
    auto blurred = [&](int x) {
        if (!tall)
            return mid[x];
        uint32_t w = 0;
        for (int sh = 0; sh <= 24; sh += 8)
            w |= ((((up[x] >> sh) & 255) + ((mid[x] >> sh) & 255) + ((down[x] >> sh) & 255)) / 3) << sh;
        return w;
    };
    int x = form == RowForm::Avx512 ? sharpenRowWidest(p, up, mid, down, n, tall, k, out)
            : form == RowForm::Avx2   ? sharpenRowWide(p, up, mid, down, n, tall, k, out)
                                      : 0;
    x = sharpenRowIn<SharpLanes4>(p, up, mid, down, n, tall, k, out, x);
    for (; x < n; ++x)
        out[x] = sharpenPixel(p[x], blurred(x), k, -1);
}

void sharpen(EffectCtx &c)
{
    const float k = float(c.v[0] / 100);
    if (!(k > 0))
        return;
    // The 3 x 3 box of boxBlur(picture, 1, 1, 1) and the sharpening in one
    // pass: each band keeps the across-means of three rows.
    const QImage source = *c.img;
    const int W = source.width(), H = source.height();
    if (W <= 0 || H <= 0)
        return;
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    const RowForm form = rowForm();
    afx::inBands(H, [&](int y0, int y1) {
        thread_local std::vector<uint32_t> ring;
        ring.resize(size_t(W) * 3);
        uint32_t *rows[3] = {ring.data(), ring.data() + W, ring.data() + 2 * W};
        acrossThree(rowOf(source, std::max(y0 - 1, 0)), W, rows[0], form);
        acrossThree(rowOf(source, y0), W, rows[1], form);
        for (int y = y0; y < y1; ++y) {
            if (y > y0)
                std::rotate(rows, rows + 1, rows + 3);
            acrossThree(rowOf(source, std::min(y + 1, H - 1)), W, rows[2], form);
            sharpenRow(rowOf(source, y), rows[0], rows[1], rows[2], W, H > 1, k, rowOf(out, y), form);
        }
    });
    *c.img = out;
}

void unsharpMask(EffectCtx &c)
{
    const float k = float(c.v[0] / 100);
    if (!(k > 0))
        return;
    const double s = c.scale * c.v[1];
    thread_local QImage t_blurred;
    const QImage &b = t_blurred;
    gaussBlurInto(*c.img, t_blurred, s, s);
    const int T = clampedRound(c.v[2], 0, 255);
    combine(*c.img, b, [k, T](uint32_t p, uint32_t q, int, int) { return sharpenPixel(p, q, k, T); });
}

} // namespace

QList<E> blurEffects()
{
    constexpr int kGroup = 0;
    return {
        row("radialBlur", kGroup, "Radial blur", "Turns the picture round a point or rushes it towards it",
            {param("Amount", 0, 100, 20), choiceParam("Kind", "Spin|Zoom", 1), param("Centre X", -50, 50, 0, 0, " %"),
             param("Centre Y", -50, 50, 0, 0, " %")},
            radialBlur),
        row("boxBlur", kGroup, "Box blur", "Fast blur of square steps",
            {param("Radius", 0, 200, 8, 0, " px"), param("Passes", 1, 5, 3)}, boxBlurEffect),
        row("lensBlur", kGroup, "Camera lens blur", "Out-of-focus blur in which bright spots open into discs",
            {param("Radius", 0, 100, 12, 0, " px"), param("Highlight bloom", 0, 100, 40, 0, " %")}, lensBlur),
        row("channelBlur", kGroup, "Channel blur", "Blurs red, green, blue and alpha each by its own amount",
            {param("Red", 0, 200, 0, 0, " px"), param("Green", 0, 200, 0, 0, " px"), param("Blue", 0, 200, 10, 0, " px"),
             param("Alpha", 0, 200, 0, 0, " px")},
            channelBlur),
        row("sharpen", kGroup, "Sharpen", "Crisper edges", {param("Amount", 0, 500, 40, 0, " %")}, sharpen),
        row("unsharpMask", kGroup, "Unsharp mask", "Sharpens differences above a threshold",
            {param("Amount", 0, 500, 80, 0, " %"), param("Radius", 0.5, 50, 2, 1, " px"), param("Threshold", 0, 255, 0)},
            unsharpMask),
    };
}

} // namespace editor::vfx
