#include "editor/effects/pixelops.h"

#include "common/vectorforms.h"
#include "editor/effects/colourops.h"

#include <QColorSpace>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace editor::vfx {

namespace {

// n div d for every n in 0..top as (n * m) >> (16 + s) with a 16-bit m:
// m << 16 | s << 1 | 1 for the first exact pair, or 2 where none is exact.
uint32_t exactShortCode(uint32_t d, uint32_t top)
{
    if (d < 2 || top > 65535)
        return 2;
    for (int s = 0; s < 16; ++s) {
        const uint32_t m = uint32_t(((uint64_t(1) << (16 + s)) + d - 1) / d);
        if (m > 65535)
            break;
        bool exact = true;
        for (uint32_t n = 0; n <= top && exact; ++n)
            exact = ((n * m) >> (16 + s)) == n / d;
        if (exact)
            return (m << 16) | (uint32_t(s) << 1) | 1;
    }
    return 2;
}

// n / d for every sum n of a box of d bytes (0 .. 255 d), looked up.
struct BoxDivider {
    explicit BoxDivider(int d)
        : box(d)
    {
#if defined(__SSE2__)
        if (d <= kShortBox) {
            const uint32_t code = shortCode(d);
            if (code & 1) {
                shortMultiplier = uint16_t(code >> 16);
                shortShift = int((code >> 1) & 31);
                shortPath = true;
                return;
            }
        }
        if (simd)
            return;
#endif
        quotients.resize(size_t(255) * size_t(d) + 1);
        for (int q = 0; q < 256; ++q)
            std::fill_n(quotients.begin() + qsizetype(q) * d, q < 255 ? d : 1, uint8_t(q));
    }
    uint32_t operator()(int n) const { return quotients[size_t(n)]; }
    int box;
    std::vector<uint8_t> quotients;
#if defined(__SSE2__)
    // Up to this box, (n + 0.5) / d in floats is within 3.1e-5 of the exact
    // quotient and at least 0.5 / d from an integer: truncating it is exact.
    static constexpr int kFloatBox = 4097;
    bool simd = box <= kFloatBox;
    __m128 inverse = _mm_set1_ps(1.f / float(box));

    // Boxes whose sums fit 16 bits: n / d as a 16-bit multiply-high and a
    // shift, for the multiplier found exact on every sum 0 .. 255 d.
    static constexpr int kShortBox = 257;
    bool shortPath = false;
    uint16_t shortMultiplier = 0;
    int shortShift = 0;

    static uint32_t shortCode(int d)
    {
        static std::atomic<uint32_t> known[kShortBox + 1];
        uint32_t code = known[d].load(std::memory_order_relaxed);
        if (!code) {
            code = exactShortCode(uint32_t(d), uint32_t(255 * d));
            known[d].store(code, std::memory_order_relaxed);
        }
        return code;
    }
#endif
};

// Columns are blurred in blocks this wide: a block's copy stays in the core's
// cache and a row of it is one cache line.
constexpr int kColumnBlock = 32;
// The vector passes down a block take sixteen of its columns at a time.
constexpr int kKernelBlock = 16;

thread_local std::vector<uint32_t> t_lineScratch;
thread_local bool t_narrow = false;

bool haveAvx2();
// Whether this thread's box passes may take 256-bit vectors.
bool wideVectors()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return !t_narrow && haveAvx2() && fast::detail::wideRows();
#else
    return false;
#endif
}

#if defined(__SSE2__)
// The bytes of a word as four 32-bit lanes (b, g, r, a) and back.
inline __m128i lanesOf(uint32_t p)
{
    const __m128i z = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), z), z);
}
inline uint32_t meanWord(__m128i sums, __m128 inverse)
{
    const __m128i q = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(sums), _mm_set1_ps(0.5f)), inverse));
    const __m128i w = _mm_packs_epi32(q, q);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
}
// Sixteen-bit box sums divided by the short reciprocal.
inline __m128i shortMeans(__m128i sums, __m128i multiplier, __m128i shift)
{
    return _mm_srl_epi16(_mm_mulhi_epu16(sums, multiplier), shift);
}

// One pass over two rows a and b of n words at once, eight 16-bit sums in one
// register; src rows may be the destination rows.
void boxRowPairShort(const uint32_t *srcA, const uint32_t *srcB, uint32_t *a, uint32_t *b, int n, int r,
                     const BoxDivider &div)
{
    // The two rows interleaved word by word, each edge repeated r + 1 times beyond its end.
    const int padded = n + 2 * r + 1;
    std::vector<uint32_t> &pad = t_lineScratch;
    if (pad.size() < size_t(padded) * 2)
        pad.resize(size_t(padded) * 2);
    uint32_t *p = pad.data();
    for (int k = 0; k < r; ++k)
        p[2 * k] = srcA[0], p[2 * k + 1] = srcB[0];
    for (int k = 0; k < n; ++k)
        p[2 * (r + k)] = srcA[k], p[2 * (r + k) + 1] = srcB[k];
    for (int k = r + n; k < padded; ++k)
        p[2 * k] = srcA[n - 1], p[2 * k + 1] = srcB[n - 1];
    const __m128i z = _mm_setzero_si128();
    auto wide = [&](int k) { return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 2 * k)), z); };
    const __m128i m = _mm_set1_epi16(short(div.shortMultiplier)), sh = _mm_cvtsi32_si128(div.shortShift);
    __m128i s = z;
    for (int k = 0; k <= 2 * r; ++k)
        s = _mm_add_epi16(s, wide(k));
    for (int j = 0; j < n; ++j) {
        const __m128i q = shortMeans(s, m, sh);
        const __m128i w = _mm_packus_epi16(q, q);
        a[j] = uint32_t(_mm_cvtsi128_si32(w));
        b[j] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(w, 4)));
        s = _mm_add_epi16(s, _mm_sub_epi16(wide(j + 2 * r + 1), wide(j)));
    }
}
#endif

// One running-box pass over a row of n words, through a scratch copy.
void boxRow(uint32_t *line, int n, int r, const BoxDivider &div, std::vector<uint32_t> &scratch)
{
    if (n <= 1)
        return;
    scratch.assign(line, line + n);
    const uint32_t *src = scratch.data();
    auto at = [&](int j) { return src[std::clamp(j, 0, n - 1)]; };
    int sa = 0, sr = 0, sg = 0, sb = 0;
    for (int j = -r; j <= r; ++j) {
        const uint32_t p = at(j);
        sa += p >> 24, sr += (p >> 16) & 255, sg += (p >> 8) & 255, sb += p & 255;
    }
#if defined(__SSE2__)
    if (div.simd) {
        __m128i sums = _mm_set_epi32(sa, sr, sg, sb);
        for (int j = 0; j < n; ++j) {
            line[j] = meanWord(sums, div.inverse);
            sums = _mm_add_epi32(sums, _mm_sub_epi32(lanesOf(at(j + r + 1)), lanesOf(at(j - r))));
        }
        return;
    }
#endif
    for (int j = 0; j < n; ++j) {
        line[j] = (div(sa) << 24) | (div(sr) << 16) | (div(sg) << 8) | div(sb);
        const uint32_t in = at(j + r + 1), out = at(j - r);
        sa += int(in >> 24) - int(out >> 24);
        sr += int((in >> 16) & 255) - int((out >> 16) & 255);
        sg += int((in >> 8) & 255) - int((out >> 8) & 255);
        sb += int(in & 255) - int(out & 255);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define JORV_BOX_AVX2 1
// The same passes with 256-bit lanes, chosen at run time where the processor
// has them; integer arithmetic, so the bytes are those of the 128-bit forms.
bool haveAvx2()
{
    return vectorforms::avx2();
}

// One pass over four rows at once: sixteen 16-bit sums, one register.
__attribute__((target("avx2"))) void boxRowQuadShort(const uint32_t *const *src, uint32_t *const *dst, int n, int r,
                                                     uint16_t multiplier, int shift)
{
    const int padded = n + 2 * r + 1;
    std::vector<uint32_t> &store = t_lineScratch;
    if (store.size() < size_t(padded) * 8 + 8)
        store.resize(size_t(padded) * 8 + 8);
    // Word k of the four rows widened to 16 bits, 32 bytes a position.
    auto *pad = reinterpret_cast<__m256i *>(store.data());
    const __m256i first = _mm256_cvtepu8_epi16(_mm_setr_epi32(int(src[0][0]), int(src[1][0]), int(src[2][0]), int(src[3][0])));
    const __m256i last = _mm256_cvtepu8_epi16(
        _mm_setr_epi32(int(src[0][n - 1]), int(src[1][n - 1]), int(src[2][n - 1]), int(src[3][n - 1])));
    for (int k = 0; k < r; ++k)
        _mm256_storeu_si256(pad + k, first);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src[0] + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src[1] + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src[2] + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src[3] + i));
        const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
        const __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
        _mm256_storeu_si256(pad + r + i, _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(t0, t1)));
        _mm256_storeu_si256(pad + r + i + 1, _mm256_cvtepu8_epi16(_mm_unpackhi_epi64(t0, t1)));
        _mm256_storeu_si256(pad + r + i + 2, _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(t2, t3)));
        _mm256_storeu_si256(pad + r + i + 3, _mm256_cvtepu8_epi16(_mm_unpackhi_epi64(t2, t3)));
    }
    for (; i < n; ++i)
        _mm256_storeu_si256(pad + r + i, _mm256_cvtepu8_epi16(_mm_setr_epi32(int(src[0][i]), int(src[1][i]),
                                                                                 int(src[2][i]), int(src[3][i]))));
    for (int k = r + n; k < padded; ++k)
        _mm256_storeu_si256(pad + k, last);
    const __m256i m = _mm256_set1_epi16(short(multiplier));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    __m256i s = _mm256_setzero_si256();
    for (int k = 0; k <= 2 * r; ++k)
        s = _mm256_add_epi16(s, _mm256_loadu_si256(pad + k));
    uint32_t *a = dst[0], *b = dst[1], *c = dst[2], *d = dst[3];
    for (int j = 0; j < n; ++j) {
        const __m256i q = _mm256_srl_epi16(_mm256_mulhi_epu16(s, m), sh);
        const __m256i w = _mm256_packus_epi16(q, q);
        const __m128i lo = _mm256_castsi256_si128(w), hi = _mm256_extracti128_si256(w, 1);
        a[j] = uint32_t(_mm_cvtsi128_si32(lo));
        b[j] = uint32_t(_mm_extract_epi32(lo, 1));
        c[j] = uint32_t(_mm_cvtsi128_si32(hi));
        d[j] = uint32_t(_mm_extract_epi32(hi, 1));
        s = _mm256_add_epi16(s, _mm256_sub_epi16(_mm256_loadu_si256(pad + j + 2 * r + 1), _mm256_loadu_si256(pad + j)));
    }
}

// The pass down one block of sixteen columns as boxBlockShort, eight pixels a register.
__attribute__((target("avx2"))) void boxBlockShortAvx2(uint32_t *dst, qsizetype dstStride, const uint32_t *block,
                                                       int n, int H, int r, uint16_t multiplier, int shift)
{
    const __m256i m = _mm256_set1_epi16(short(multiplier));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
#define JORV_ROW_AT(j) (block + qsizetype(std::clamp((j), 0, H - 1)) * kColumnBlock)
#define JORV_WIDE(p, g) _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>((p) + 4 * (g))))
    for (int j = -r; j <= r; ++j) {
        const uint32_t *row = JORV_ROW_AT(j);
        s0 = _mm256_add_epi16(s0, JORV_WIDE(row, 0));
        s1 = _mm256_add_epi16(s1, JORV_WIDE(row, 1));
        s2 = _mm256_add_epi16(s2, JORV_WIDE(row, 2));
        s3 = _mm256_add_epi16(s3, JORV_WIDE(row, 3));
    }
    alignas(32) uint32_t part[kKernelBlock];
    for (int j = 0; j < H; ++j) {
        uint32_t *line = dst + dstStride * j;
        uint32_t *to = n == kKernelBlock ? line : part;
        const __m256i q0 = _mm256_srl_epi16(_mm256_mulhi_epu16(s0, m), sh), q1 = _mm256_srl_epi16(_mm256_mulhi_epu16(s1, m), sh);
        const __m256i q2 = _mm256_srl_epi16(_mm256_mulhi_epu16(s2, m), sh), q3 = _mm256_srl_epi16(_mm256_mulhi_epu16(s3, m), sh);
        // packus works within 128-bit halves; the quadword order puts the pixels back.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), _mm256_permute4x64_epi64(_mm256_packus_epi16(q0, q1), 0xD8));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + 8), _mm256_permute4x64_epi64(_mm256_packus_epi16(q2, q3), 0xD8));
        if (to == part)
            std::copy_n(part, n, line);
        const uint32_t *ins = JORV_ROW_AT(j + r + 1), *outs = JORV_ROW_AT(j - r);
        s0 = _mm256_add_epi16(s0, _mm256_sub_epi16(JORV_WIDE(ins, 0), JORV_WIDE(outs, 0)));
        s1 = _mm256_add_epi16(s1, _mm256_sub_epi16(JORV_WIDE(ins, 1), JORV_WIDE(outs, 1)));
        s2 = _mm256_add_epi16(s2, _mm256_sub_epi16(JORV_WIDE(ins, 2), JORV_WIDE(outs, 2)));
        s3 = _mm256_add_epi16(s3, _mm256_sub_epi16(JORV_WIDE(ins, 3), JORV_WIDE(outs, 3)));
    }
#undef JORV_ROW_AT
#undef JORV_WIDE
}
#endif

thread_local std::vector<uint16_t> t_columnSums;

// The vertical pass for output rows y0..y1 swept along the rows: each
// column's box sum kept in 16 bits, updated by the row entering and the row
// leaving, so every load is a contiguous row. rowAt(j) gives the source
// row j (already limited to 0..H-1), which is never a row of dst; it is
// asked for rows in an order that never goes back more than 2r + 1 rows.
// Eight words a register: the 256-bit multiplies keep the core's clock.
template <typename RowAt>
__attribute__((target("avx2"))) void boxDownRowsWide(const RowAt &rowAt, uint32_t *dst, qsizetype dstStride, int W,
                                                     int H, int y0, int y1, int r, uint16_t multiplier, int shift)
{
    const int chunks = W / 8, tail = W - chunks * 8;
    std::vector<uint16_t> &store = t_columnSums;
    store.assign(size_t(chunks + 1) * 32, 0);
    uint16_t *sums = store.data();
    const __m256i z = _mm256_setzero_si256();
    const __m256i m = _mm256_set1_epi16(short(multiplier));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    // The last words of a row are taken through a padded copy.
    alignas(32) uint32_t part[8] = {};
#define JORV_WORDS(row, c)                                                                                            \
    ((c) < chunks ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>((row) + 8 * (c)))                            \
                  : (std::copy_n((row) + 8 * (c), tail, part), _mm256_load_si256(reinterpret_cast<const __m256i *>(part))))
    const int all = chunks + (tail > 0);
    for (int t = y0 - r; t <= y0 + r; ++t) {
        const uint32_t *row = rowAt(std::clamp(t, 0, H - 1));
        for (int c = 0; c < all; ++c) {
            const __m256i v = JORV_WORDS(row, c);
            auto *at = reinterpret_cast<__m256i *>(sums + 32 * c);
            _mm256_storeu_si256(at, _mm256_add_epi16(_mm256_loadu_si256(at), _mm256_unpacklo_epi8(v, z)));
            _mm256_storeu_si256(at + 1, _mm256_add_epi16(_mm256_loadu_si256(at + 1), _mm256_unpackhi_epi8(v, z)));
        }
    }
    for (int j = y0; j < y1; ++j) {
        uint32_t *line = dst + dstStride * j;
        const bool more = j + 1 < y1;
        const uint32_t *ins = more ? rowAt(std::min(j + r + 1, H - 1)) : nullptr;
        const uint32_t *outs = more ? rowAt(std::max(j - r, 0)) : nullptr;
        for (int c = 0; c < all; ++c) {
            auto *at = reinterpret_cast<__m256i *>(sums + 32 * c);
            __m256i lo = _mm256_loadu_si256(at), hi = _mm256_loadu_si256(at + 1);
            const __m256i q = _mm256_packus_epi16(_mm256_srl_epi16(_mm256_mulhi_epu16(lo, m), sh),
                                                  _mm256_srl_epi16(_mm256_mulhi_epu16(hi, m), sh));
            if (c < chunks) {
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(line + 8 * c), q);
            } else {
                _mm256_store_si256(reinterpret_cast<__m256i *>(part), q);
                std::copy_n(part, tail, line + 8 * c);
            }
            if (!more)
                continue;
            const __m256i vi = JORV_WORDS(ins, c), vo = JORV_WORDS(outs, c);
            lo = _mm256_add_epi16(lo, _mm256_sub_epi16(_mm256_unpacklo_epi8(vi, z), _mm256_unpacklo_epi8(vo, z)));
            hi = _mm256_add_epi16(hi, _mm256_sub_epi16(_mm256_unpackhi_epi8(vi, z), _mm256_unpackhi_epi8(vo, z)));
            _mm256_storeu_si256(at, lo);
            _mm256_storeu_si256(at + 1, hi);
        }
    }
#undef JORV_WORDS
}

#define JORV_BOX_WIDEST __attribute__((target("avx512f,avx512bw,avx512vl")))

bool haveBoxWidest()
{
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                            && __builtin_cpu_supports("avx512vl");
    return yes;
}

// Whether this thread's row passes may take 512-bit vectors.
bool widestBoxes()
{
    return !t_narrow && haveBoxWidest() && fast::detail::widestRows();
}

thread_local std::vector<uint64_t> t_rowPrefix;

// Eight words of the row widened to 16 bits a byte, a word a 64-bit lane,
// with the positions k0..k0+7 of the row padded by r copies of each edge
// word.
JORV_BOX_WIDEST inline __m512i paddedEight(const uint32_t *src, int W, int r, int k0)
{
    const int i0 = k0 - r;
    if (i0 >= 0 && i0 + 8 <= W)
        return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i0)));
    alignas(32) uint32_t part[8];
    for (int k = 0; k < 8; ++k)
        part[k] = src[std::clamp(i0 + k, 0, W - 1)];
    return _mm512_cvtepu8_epi16(_mm256_load_si256(reinterpret_cast<const __m256i *>(part)));
}

// One row's horizontal pass by prefix sums (src may be dst): the prefix of
// the padded row kept per channel modulo 2^16, each box sum the difference
// of two prefixes, which is exact because every box sum fits 16 bits.
JORV_BOX_WIDEST void boxRowPrefixWidest(const uint32_t *src, uint32_t *dst, int W, int r, uint16_t multiplier,
                                        int shift)
{
    const int blocks = (W + 2 * r + 15) / 8;
    std::vector<uint64_t> &store = t_rowPrefix;
    if (store.size() < size_t(blocks) * 8 + 1)
        store.resize(size_t(blocks) * 8 + 1);
    uint64_t *prefix = store.data();
    prefix[0] = 0;
    const __m512i z = _mm512_setzero_si512();
    __m512i carry = z;
    for (int b = 0; b < blocks; ++b) {
        __m512i v = paddedEight(src, W, r, 8 * b);
        v = _mm512_add_epi16(v, _mm512_alignr_epi64(v, z, 7));
        v = _mm512_add_epi16(v, _mm512_alignr_epi64(v, z, 6));
        v = _mm512_add_epi16(v, _mm512_alignr_epi64(v, z, 4));
        v = _mm512_add_epi16(v, carry);
        _mm512_storeu_si512(prefix + 1 + 8 * b, v);
        carry = _mm512_permutexvar_epi64(_mm512_set1_epi64(7), v);
    }
    const __m512i m = _mm512_set1_epi16(short(multiplier));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    const int span = 2 * r + 1;
    for (int x = 0; x < W; x += 8) {
        const __m512i sums = _mm512_sub_epi16(_mm512_loadu_si512(prefix + x + span), _mm512_loadu_si512(prefix + x));
        const __m256i means = _mm512_cvtepi16_epi8(_mm512_srl_epi16(_mm512_mulhi_epu16(sums, m), sh));
        const int left = W - x;
        if (left >= 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + x), means);
        else
            _mm256_mask_storeu_epi32(dst + x, __mmask8((1u << left) - 1), means);
    }
}

// The horizontal pass over rows y0..y1: src rows to the rows to(y) gives
// (possibly the src rows themselves).
template <typename To>
void boxRowsPassTo(const uint32_t *src, qsizetype srcStride, const To &to, int W, int y0, int y1, int r,
                   const BoxDivider &div, bool wide)
{
    if (div.shortPath && widestBoxes()) {
        for (int y = y0; y < y1; ++y)
            boxRowPrefixWidest(src + srcStride * y, to(y), W, r, div.shortMultiplier, div.shortShift);
        return;
    }
#if defined(JORV_BOX_AVX2)
    if (div.shortPath && wide) {
        for (int y = y0; y < y1; y += 4) {
            const uint32_t *from[4];
            uint32_t *rows[4];
            for (int k = 0; k < 4; ++k) {
                const int yk = std::min(y + k, y1 - 1);
                from[k] = src + srcStride * yk, rows[k] = to(yk);
            }
            boxRowQuadShort(from, rows, W, r, div.shortMultiplier, div.shortShift);
        }
        return;
    }
#endif
#if defined(__SSE2__)
    if (div.shortPath) {
        for (int y = y0; y < y1; y += 2) {
            const int yb = std::min(y + 1, y1 - 1);
            boxRowPairShort(src + srcStride * y, src + srcStride * yb, to(y), to(yb), W, r, div);
        }
        return;
    }
#endif
    std::vector<uint32_t> scratch;
    for (int y = y0; y < y1; ++y) {
        uint32_t *line = to(y);
        const uint32_t *from = src + srcStride * y;
        if (from != line)
            std::copy_n(from, W, line);
        boxRow(line, W, r, div, scratch);
    }
}

// The horizontal pass over rows y0..y1: src rows (possibly dst's own) to dst rows.
void boxRowsPass(const uint32_t *src, qsizetype srcStride, uint32_t *dst, qsizetype dstStride, int W, int y0, int y1,
                 int r, const BoxDivider &div, bool wide)
{
    boxRowsPassTo(src, srcStride, [dst, dstStride](int y) { return dst + dstStride * y; }, W, y0, y1, r, div, wide);
}

// The running-box pass down n columns: src holds the columns' unchanged words,
// srcStride words a row; the means go to dst, dstStride words a row.
void boxColumns(uint32_t *dst, qsizetype dstStride, const uint32_t *src, qsizetype srcStride, int n, int H, int r,
                const BoxDivider &div, std::vector<int> &sums)
{
    sums.assign(size_t(n) * 4, 0);
    auto srcRow = [&](int j) { return src + qsizetype(std::clamp(j, 0, H - 1)) * srcStride; };
    for (int j = -r; j <= r; ++j) {
        const uint32_t *row = srcRow(j);
        for (int i = 0; i < n; ++i) {
            const uint32_t p = row[i];
            int *s = sums.data() + 4 * i;
            s[0] += p >> 24, s[1] += (p >> 16) & 255, s[2] += (p >> 8) & 255, s[3] += p & 255;
        }
    }
#if defined(__SSE2__)
    if (div.simd) {
        // Lanes in word order (b, g, r, a).
        for (int i = 0; i < n; ++i) {
            int *t = sums.data() + 4 * i;
            std::swap(t[0], t[3]), std::swap(t[1], t[2]);
        }
        for (int j = 0; j < H; ++j) {
            uint32_t *line = dst + dstStride * j;
            const uint32_t *ins = srcRow(j + r + 1), *outs = srcRow(j - r);
            for (int i = 0; i < n; ++i) {
                auto *t = reinterpret_cast<__m128i *>(sums.data() + 4 * i);
                const __m128i v = _mm_loadu_si128(t);
                line[i] = meanWord(v, div.inverse);
                _mm_storeu_si128(t, _mm_add_epi32(v, _mm_sub_epi32(lanesOf(ins[i]), lanesOf(outs[i]))));
            }
        }
        return;
    }
#endif
    for (int j = 0; j < H; ++j) {
        uint32_t *line = dst + dstStride * j;
        const uint32_t *ins = srcRow(j + r + 1), *outs = srcRow(j - r);
        for (int i = 0; i < n; ++i) {
            int *s = sums.data() + 4 * i;
            line[i] = (div(s[0]) << 24) | (div(s[1]) << 16) | (div(s[2]) << 8) | div(s[3]);
            const uint32_t in = ins[i], out = outs[i];
            s[0] += int(in >> 24) - int(out >> 24);
            s[1] += int((in >> 16) & 255) - int((out >> 16) & 255);
            s[2] += int((in >> 8) & 255) - int((out >> 8) & 255);
            s[3] += int(in & 255) - int(out & 255);
        }
    }
}

constexpr int kMaxShiftTaps = 48;


#if defined(__SSE2__)
// The pass down kKernelBlock columns (n of them real) of a block copy whose
// rows are kColumnBlock words apart, sixteen-bit sums in eight registers.
void boxBlockShort(uint32_t *dst, qsizetype dstStride, const uint32_t *block, int n, int H, int r,
                   const BoxDivider &div)
{
    const __m128i z = _mm_setzero_si128();
    const __m128i m = _mm_set1_epi16(short(div.shortMultiplier)), sh = _mm_cvtsi32_si128(div.shortShift);
    auto rowAt = [&](int j) { return block + qsizetype(std::clamp(j, 0, H - 1)) * kColumnBlock; };
    auto load = [](const uint32_t *p, int g) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4 * g)); };
    __m128i s[8];
    for (auto &v : s)
        v = z;
    for (int j = -r; j <= r; ++j) {
        const uint32_t *row = rowAt(j);
        for (int g = 0; g < 4; ++g) {
            const __m128i v = load(row, g);
            s[2 * g] = _mm_add_epi16(s[2 * g], _mm_unpacklo_epi8(v, z));
            s[2 * g + 1] = _mm_add_epi16(s[2 * g + 1], _mm_unpackhi_epi8(v, z));
        }
    }
    alignas(16) uint32_t part[kKernelBlock];
    for (int j = 0; j < H; ++j) {
        uint32_t *line = dst + dstStride * j;
        uint32_t *to = n == kKernelBlock ? line : part;
        for (int g = 0; g < 4; ++g) {
            const __m128i w = _mm_packus_epi16(shortMeans(s[2 * g], m, sh), shortMeans(s[2 * g + 1], m, sh));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 4 * g), w);
        }
        if (to == part)
            std::copy_n(part, n, line);
        const uint32_t *ins = rowAt(j + r + 1), *outs = rowAt(j - r);
        for (int g = 0; g < 4; ++g) {
            const __m128i vi = load(ins, g), vo = load(outs, g);
            s[2 * g] = _mm_add_epi16(s[2 * g], _mm_sub_epi16(_mm_unpacklo_epi8(vi, z), _mm_unpacklo_epi8(vo, z)));
            s[2 * g + 1] =
                _mm_add_epi16(s[2 * g + 1], _mm_sub_epi16(_mm_unpackhi_epi8(vi, z), _mm_unpackhi_epi8(vo, z)));
        }
    }
}
#endif

// One row of a full block, inline: a call per 64 bytes would cost more than the copy.
inline void copyBlockRow(const uint32_t *from, uint32_t *to)
{
#if defined(__SSE2__)
    for (int g = 0; g < kColumnBlock / 4; ++g)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 4 * g),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 4 * g)));
#else
    std::copy_n(from, kColumnBlock, to);
#endif
}

// The vertical pass over columns x0..x1, block by block: each block of src
// (possibly dst itself) is copied first, then its means written to dst.
void boxColumnsPass(const uint32_t *src, qsizetype srcStride, uint32_t *dst, qsizetype dstStride, int H, int x0,
                    int x1, int r, const BoxDivider &div, bool wide)
{
    std::vector<uint32_t> &block = t_lineScratch;
    if (block.size() < size_t(H) * kColumnBlock)
        block.resize(size_t(H) * kColumnBlock);
    std::vector<int> sums;
    for (int bx = x0; bx < x1; bx += kColumnBlock) {
        const int n = std::min(kColumnBlock, x1 - bx);
        if (n == kColumnBlock) {
            for (int j = 0; j < H; ++j) {
                // The rows are a line apart in memory, too far for the
                // processor to guess: ask for them ahead.
#if defined(__SSE2__)
                if (j + 8 < H) {
                    const char *ahead = reinterpret_cast<const char *>(src + srcStride * (j + 8) + bx);
                    _mm_prefetch(ahead, _MM_HINT_T0);
                    _mm_prefetch(ahead + 64, _MM_HINT_T0);
                }
#endif
                copyBlockRow(src + srcStride * j + bx, block.data() + qsizetype(j) * kColumnBlock);
            }
        } else {
            for (int j = 0; j < H; ++j) {
                uint32_t *to = block.data() + qsizetype(j) * kColumnBlock;
                std::copy_n(src + srcStride * j + bx, n, to);
                std::fill(to + n, to + kColumnBlock, 0u);
            }
        }
#if defined(__SSE2__)
        if (div.shortPath) {
            for (int off = 0; off < n; off += kKernelBlock) {
                const int m = std::min(kKernelBlock, n - off);
#if defined(JORV_BOX_AVX2)
                if (wide) {
                    boxBlockShortAvx2(dst + bx + off, dstStride, block.data() + off, m, H, r, div.shortMultiplier,
                                      div.shortShift);
                    continue;
                }
#endif
                boxBlockShort(dst + bx + off, dstStride, block.data() + off, m, H, r, div);
            }
            continue;
        }
#endif
        boxColumns(dst + bx, dstStride, block.data(), kColumnBlock, n, H, r, div, sums);
    }
}

// Median of nine by a fixed exchange network; T is a byte or a vector of
// bytes with lane-wise min and max.
template<typename T, typename Min, typename Max>
inline T median9(T *p, Min mn, Max mx)
{
    auto sort = [&](int a, int b) {
        const T lo = mn(p[a], p[b]);
        p[b] = mx(p[a], p[b]);
        p[a] = lo;
    };
    sort(1, 2), sort(4, 5), sort(7, 8), sort(0, 1), sort(3, 4), sort(6, 7), sort(1, 2), sort(4, 5), sort(7, 8);
    sort(0, 3), sort(5, 8), sort(4, 7), sort(3, 6), sort(1, 4), sort(2, 5), sort(4, 7), sort(4, 2), sort(6, 4);
    sort(4, 2);
    return p[4];
}

uint32_t medianWord(const uint32_t *const rows[3], const int xs[3])
{
    uint32_t word = 0;
    for (int sh = 24; sh >= 0; sh -= 8) {
        int v[9];
        int k = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                v[k++] = int((rows[r][xs[c]] >> sh) & 255);
        word |= uint32_t(median9(v, [](int a, int b) { return std::min(a, b); },
                                 [](int a, int b) { return std::max(a, b); }))
                << sh;
    }
    return word;
}

} // namespace

const QImage &copyInBands(const QImage &picture, int slot)
{
    thread_local std::array<QImage, 4> t_copies;
    QImage &copy = t_copies[size_t(std::clamp(slot, 0, 3))];
    if (picture.format() != QImage::Format_ARGB32_Premultiplied) {
        copy = picture.copy();
        return copy;
    }
    if (copy.size() != picture.size() || copy.format() != picture.format())
        copy = QImage(picture.size(), picture.format());
    const int W = picture.width();
    uchar *to = copy.bits();
    const qsizetype toStride = copy.bytesPerLine();
    const uchar *from = picture.constBits();
    const qsizetype fromStride = picture.bytesPerLine();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::copy_n(from + fromStride * y, size_t(W) * 4, to + toStride * y);
    });
    return copy;
}

namespace {

// A word's blue and red (or, shifted by 8, green and alpha) bytes in the two
// 32-bit halves of a 64-bit integer, room for a byte times a weight of 2^20.
inline uint64_t spreadPair(uint32_t p)
{
    const uint64_t v = p & 0x00FF00FFu;
    return (v | (v << 16)) & 0x000000FF000000FFull;
}

// The four neighbours weighed by fractions fx, fy in 1/1024, rounded once.
inline uint32_t mixFixed(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy)
{
    const uint64_t w00 = (1024 - fx) * (1024 - fy), w10 = fx * (1024 - fy), w01 = (1024 - fx) * fy, w11 = fx * fy;
    constexpr uint64_t kHalf = (uint64_t(1) << 19) | (uint64_t(1) << 51), kMask = 0x000000FF000000FFull;
    const uint64_t lo = ((spreadPair(p00) * w00 + spreadPair(p10) * w10 + spreadPair(p01) * w01
                          + spreadPair(p11) * w11 + kHalf) >> 20) & kMask;
    const uint64_t hi = ((spreadPair(p00 >> 8) * w00 + spreadPair(p10 >> 8) * w10 + spreadPair(p01 >> 8) * w01
                          + spreadPair(p11 >> 8) * w11 + kHalf) >> 20) & kMask;
    return uint32_t(lo | (lo >> 16) | (hi << 8) | (hi >> 8));
}

// A coordinate of at least -1 in 1/1024 of a pixel, rounded (the same steps
// as the vector form).
inline int fixedOf(float v) { return int(v * 1024.f + 1024.5f) - 1024; }

inline uint32_t samplePointFixed(const uint32_t *bits, qsizetype stride, int W, int H, float x, float y, bool clamp)
{
    if (clamp) {
        if (!(std::fabs(x) <= FLT_MAX) || !(std::fabs(y) <= FLT_MAX))
            return 0;
        const int X = fixedOf(std::min(std::max(x, 0.f), float(W - 1)));
        const int Y = fixedOf(std::min(std::max(y, 0.f), float(H - 1)));
        const int i0 = X >> 10, j0 = Y >> 10;
        const uint32_t fx = uint32_t(X & 1023), fy = uint32_t(Y & 1023);
        const uint32_t *r0 = bits + stride * j0;
        if (fx == 0 && fy == 0)
            return r0[i0];
        const int i1 = std::min(i0 + 1, W - 1);
        const uint32_t *r1 = bits + stride * std::min(j0 + 1, H - 1);
        return mixFixed(r0[i0], r0[i1], r1[i0], r1[i1], fx, fy);
    }
    if (!(x >= -1.f && x <= float(W) && y >= -1.f && y <= float(H)))
        return 0;
    const int X = fixedOf(x), Y = fixedOf(y);
    const int i0 = X >> 10, j0 = Y >> 10;
    const uint32_t fx = uint32_t(X & 1023), fy = uint32_t(Y & 1023);
    if (i0 >= 0 && i0 + 1 < W && j0 >= 0 && j0 + 1 < H) {
        const uint32_t *r0 = bits + stride * j0, *r1 = r0 + stride;
        return fx == 0 && fy == 0 ? r0[i0] : mixFixed(r0[i0], r0[i0 + 1], r1[i0], r1[i0 + 1], fx, fy);
    }
    // Taps outside the picture are 0.
    const bool in0 = i0 >= 0 && i0 < W, in1 = i0 + 1 >= 0 && i0 + 1 < W;
    const uint32_t *r0 = j0 >= 0 && j0 < H ? bits + stride * j0 : nullptr;
    const uint32_t *r1 = j0 + 1 >= 0 && j0 + 1 < H ? bits + stride * (j0 + 1) : nullptr;
    const uint32_t p00 = r0 && in0 ? r0[i0] : 0, p10 = r0 && in1 ? r0[i0 + 1] : 0;
    const uint32_t p01 = r1 && in0 ? r1[i0] : 0, p11 = r1 && in1 ? r1[i0 + 1] : 0;
    return fx == 0 && fy == 0 ? p00 : mixFixed(p00, p10, p01, p11, fx, fy);
}

#if defined(__SSE2__)
// The same samples four at a time with the baseline instructions, on the
// groups sampleRowWide takes whole. Each pixel's channels lie in the 32-bit
// lanes of a register: the step across is one multiply-add of the byte pairs
// with (1024 - fx, fx); its sums (below 2^18) go down as their high and low
// parts, each a multiply-add with (1024 - fy, fy), so the sum of the four
// weighed taps is exact in 32 bits and rounds as mixFixed's does.
int sampleRowSse2(const uint32_t *bits, qsizetype stride, int W, int H, const float *xs, const float *ys, int n,
                  uint32_t *out, bool clamp)
{
    if (W < 2 || H < 2 || qint64(W) * 1024 >= (qint64(1) << 30) || qint64(H) * 1024 >= (qint64(1) << 30))
        return 0;
    const __m128 scale = _mm_set1_ps(1024.f), bias = _mm_set1_ps(1024.5f), zero = _mm_setzero_ps();
    const __m128 lastX = _mm_set1_ps(float(W - 1)), lastY = _mm_set1_ps(float(H - 1));
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), biggest = _mm_set1_ps(FLT_MAX);
    const __m128i k1024 = _mm_set1_epi32(1024), low = _mm_set1_epi32(255), half = _mm_set1_epi32(1 << 19);
    const __m128i none = _mm_set1_epi32(-1), z = _mm_setzero_si128();
    const __m128i limitX = _mm_set1_epi32((W - 1) * 1024 + 1), limitY = _mm_set1_epi32((H - 1) * 1024 + 1);
    const __m128i pairX = _mm_set1_epi32(W - 2), pairY = _mm_set1_epi32(H - 2);
    // min(v, cap) without the SSE4.1 instruction.
    const auto below = [](__m128i v, __m128i cap) {
        const __m128i over = _mm_cmpgt_epi32(v, cap);
        return _mm_or_si128(_mm_and_si128(over, cap), _mm_andnot_si128(over, v));
    };
    alignas(16) int i0s[4], j0s[4];
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128 x = _mm_loadu_ps(xs + i), y = _mm_loadu_ps(ys + i);
        if (clamp) {
            const __m128 finite = _mm_and_ps(_mm_cmple_ps(_mm_and_ps(x, absMask), biggest),
                                             _mm_cmple_ps(_mm_and_ps(y, absMask), biggest));
            if (_mm_movemask_ps(finite) != 0xF) {
                for (int k = 0; k < 4; ++k)
                    out[i + k] = samplePointFixed(bits, stride, W, H, xs[i + k], ys[i + k], true);
                continue;
            }
            x = _mm_min_ps(_mm_max_ps(x, zero), lastX);
            y = _mm_min_ps(_mm_max_ps(y, zero), lastY);
        }
        const __m128i X = _mm_sub_epi32(_mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(x, scale), bias)), k1024);
        const __m128i Y = _mm_sub_epi32(_mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(y, scale), bias)), k1024);
        if (!clamp) {
            const __m128i inside = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(X, none), _mm_cmpgt_epi32(limitX, X)),
                                                 _mm_and_si128(_mm_cmpgt_epi32(Y, none), _mm_cmpgt_epi32(limitY, Y)));
            if (_mm_movemask_ps(_mm_castsi128_ps(inside)) != 0xF) {
                for (int k = 0; k < 4; ++k)
                    out[i + k] = samplePointFixed(bits, stride, W, H, xs[i + k], ys[i + k], false);
                continue;
            }
        }
        const __m128i i0 = below(_mm_srai_epi32(X, 10), pairX), j0 = below(_mm_srai_epi32(Y, 10), pairY);
        const __m128i fx = _mm_sub_epi32(X, _mm_slli_epi32(i0, 10)), fy = _mm_sub_epi32(Y, _mm_slli_epi32(j0, 10));
        // Each point's (1024 - f, f) in the 16-bit halves of its lane.
        const __m128i wx = _mm_or_si128(_mm_slli_epi32(fx, 16), _mm_sub_epi32(k1024, fx));
        const __m128i wy = _mm_or_si128(_mm_slli_epi32(fy, 16), _mm_sub_epi32(k1024, fy));
        _mm_store_si128(reinterpret_cast<__m128i *>(i0s), i0);
        _mm_store_si128(reinterpret_cast<__m128i *>(j0s), j0);
        fetchRowsAhead(bits, stride, H, i0s[0], j0s[0]);
        __m128i top[2], bottom[2];
        for (int h = 0; h < 2; ++h) {
            const uint32_t *a = bits + stride * j0s[2 * h] + i0s[2 * h];
            const uint32_t *b = bits + stride * j0s[2 * h + 1] + i0s[2 * h + 1];
            // Two points' pairs of taps, then per point the taps' bytes
            // interleaved: b0 b1 g0 g1 r0 r1 a0 a1.
            const auto taps = [](const uint32_t *p, const uint32_t *q) {
                const __m128i u = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)),
                                                     _mm_loadl_epi64(reinterpret_cast<const __m128i *>(q)));
                return _mm_unpacklo_epi8(u, _mm_unpackhi_epi64(u, u));
            };
            top[h] = taps(a, b);
            bottom[h] = taps(a + stride, b + stride);
        }
        // One point's channels from its interleaved taps and weight pairs.
        const auto mix = [&](__m128i t, __m128i b, __m128i ax, __m128i ay) {
            const __m128i A = _mm_madd_epi16(t, ax), B = _mm_madd_epi16(b, ax);
            const __m128i hi = _mm_or_si128(_mm_srli_epi32(A, 8), _mm_slli_epi32(_mm_srli_epi32(B, 8), 16));
            const __m128i lo = _mm_or_si128(_mm_and_si128(A, low), _mm_slli_epi32(_mm_and_si128(B, low), 16));
            const __m128i sum = _mm_add_epi32(_mm_slli_epi32(_mm_madd_epi16(hi, ay), 8), _mm_madd_epi16(lo, ay));
            return _mm_srli_epi32(_mm_add_epi32(sum, half), 20);
        };
        const __m128i m0 = mix(_mm_unpacklo_epi8(top[0], z), _mm_unpacklo_epi8(bottom[0], z),
                               _mm_shuffle_epi32(wx, 0x00), _mm_shuffle_epi32(wy, 0x00));
        const __m128i m1 = mix(_mm_unpackhi_epi8(top[0], z), _mm_unpackhi_epi8(bottom[0], z),
                               _mm_shuffle_epi32(wx, 0x55), _mm_shuffle_epi32(wy, 0x55));
        const __m128i m2 = mix(_mm_unpacklo_epi8(top[1], z), _mm_unpacklo_epi8(bottom[1], z),
                               _mm_shuffle_epi32(wx, 0xAA), _mm_shuffle_epi32(wy, 0xAA));
        const __m128i m3 = mix(_mm_unpackhi_epi8(top[1], z), _mm_unpackhi_epi8(bottom[1], z),
                               _mm_shuffle_epi32(wx, 0xFF), _mm_shuffle_epi32(wy, 0xFF));
        const __m128i words = _mm_packus_epi16(_mm_packs_epi32(m0, m1), _mm_packs_epi32(m2, m3));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), words);
    }
    return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same samples eight at a time (AVX2): where all eight points have their
// taps inside the picture (always, once clamped, for finite points) each
// point's two pairs of neighbours are read as two 64-bit words and weighed
// in 32-bit lanes; other groups go point by point. A point on the last
// column or row takes the pair before it with the far tap weighed in full,
// the same sums. Returns how many points it did.
__attribute__((target("avx2"))) int sampleRowWide(const uint32_t *bits, qsizetype stride, int W, int H,
                                                  const float *xs, const float *ys, int n, uint32_t *out, bool clamp)
{
    if (W < 2 || H < 2 || qint64(stride) * H >= (qint64(1) << 31) || qint64(W) * 1024 >= (qint64(1) << 30)
        || qint64(H) * 1024 >= (qint64(1) << 30))
        return 0;
    const __m256 scale = _mm256_set1_ps(1024.f), bias = _mm256_set1_ps(1024.5f), zero = _mm256_setzero_ps();
    const __m256 lastX = _mm256_set1_ps(float(W - 1)), lastY = _mm256_set1_ps(float(H - 1));
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)), biggest = _mm256_set1_ps(FLT_MAX);
    const __m256i k1024 = _mm256_set1_epi32(1024), byte = _mm256_set1_epi32(255);
    const __m256i vstride = _mm256_set1_epi32(int(stride)), half = _mm256_set1_epi32(1 << 19);
    const __m256i none = _mm256_set1_epi32(-1);
    const __m256i limitX = _mm256_set1_epi32((W - 1) * 1024 + 1), limitY = _mm256_set1_epi32((H - 1) * 1024 + 1);
    const __m256i pairX = _mm256_set1_epi32(W - 2), pairY = _mm256_set1_epi32(H - 2);
    alignas(32) int at[8];
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 x = _mm256_loadu_ps(xs + i), y = _mm256_loadu_ps(ys + i);
        if (clamp) {
            const __m256 finite = _mm256_and_ps(_mm256_cmp_ps(_mm256_and_ps(x, absMask), biggest, _CMP_LE_OQ),
                                                _mm256_cmp_ps(_mm256_and_ps(y, absMask), biggest, _CMP_LE_OQ));
            if (_mm256_movemask_ps(finite) != 0xFF) {
                for (int k = 0; k < 8; ++k)
                    out[i + k] = samplePointFixed(bits, stride, W, H, xs[i + k], ys[i + k], true);
                continue;
            }
            x = _mm256_min_ps(_mm256_max_ps(x, zero), lastX);
            y = _mm256_min_ps(_mm256_max_ps(y, zero), lastY);
        }
        const __m256i X = _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(x, scale), bias)), k1024);
        const __m256i Y = _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(y, scale), bias)), k1024);
        if (!clamp) {
            const __m256i inside = _mm256_and_si256(
                _mm256_and_si256(_mm256_cmpgt_epi32(X, none), _mm256_cmpgt_epi32(limitX, X)),
                _mm256_and_si256(_mm256_cmpgt_epi32(Y, none), _mm256_cmpgt_epi32(limitY, Y)));
            if (_mm256_movemask_ps(_mm256_castsi256_ps(inside)) != 0xFF) {
                for (int k = 0; k < 8; ++k)
                    out[i + k] = samplePointFixed(bits, stride, W, H, xs[i + k], ys[i + k], false);
                continue;
            }
        }
        const __m256i i0 = _mm256_min_epi32(_mm256_srai_epi32(X, 10), pairX);
        const __m256i j0 = _mm256_min_epi32(_mm256_srai_epi32(Y, 10), pairY);
        const __m256i fx = _mm256_sub_epi32(X, _mm256_slli_epi32(i0, 10)), fy = _mm256_sub_epi32(Y, _mm256_slli_epi32(j0, 10));
        _mm256_store_si256(reinterpret_cast<__m256i *>(at), _mm256_add_epi32(_mm256_mullo_epi32(j0, vstride), i0));
        fetchRowsAhead(bits, stride, H, _mm256_cvtsi256_si32(i0), _mm256_cvtsi256_si32(j0));
        long long q[8], r[8];
        for (int k = 0; k < 8; ++k) {
            __builtin_memcpy(&q[k], bits + at[k], 8);
            __builtin_memcpy(&r[k], bits + at[k] + stride, 8);
        }
        // Pixels 0, 1, 4, 5 in one and 2, 3, 6, 7 in the other, so the even
        // and odd words come out in order.
        const __m256 qa = _mm256_castsi256_ps(_mm256_set_epi64x(q[5], q[4], q[1], q[0]));
        const __m256 qb = _mm256_castsi256_ps(_mm256_set_epi64x(q[7], q[6], q[3], q[2]));
        const __m256 ra = _mm256_castsi256_ps(_mm256_set_epi64x(r[5], r[4], r[1], r[0]));
        const __m256 rb = _mm256_castsi256_ps(_mm256_set_epi64x(r[7], r[6], r[3], r[2]));
        const __m256i p00 = _mm256_castps_si256(_mm256_shuffle_ps(qa, qb, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i p10 = _mm256_castps_si256(_mm256_shuffle_ps(qa, qb, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256i p01 = _mm256_castps_si256(_mm256_shuffle_ps(ra, rb, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i p11 = _mm256_castps_si256(_mm256_shuffle_ps(ra, rb, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256i gx = _mm256_sub_epi32(k1024, fx), gy = _mm256_sub_epi32(k1024, fy);
        const __m256i w00 = _mm256_mullo_epi32(gx, gy), w10 = _mm256_mullo_epi32(fx, gy);
        const __m256i w01 = _mm256_mullo_epi32(gx, fy), w11 = _mm256_mullo_epi32(fx, fy);
        __m256i word = _mm256_setzero_si256();
        for (int sh = 0; sh <= 24; sh += 8) {
            const __m256i c00 = _mm256_and_si256(_mm256_srli_epi32(p00, sh), byte);
            const __m256i c10 = _mm256_and_si256(_mm256_srli_epi32(p10, sh), byte);
            const __m256i c01 = _mm256_and_si256(_mm256_srli_epi32(p01, sh), byte);
            const __m256i c11 = _mm256_and_si256(_mm256_srli_epi32(p11, sh), byte);
            const __m256i m = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(c00, w00), _mm256_mullo_epi32(c10, w10)),
                _mm256_add_epi32(_mm256_mullo_epi32(c01, w01), _mm256_add_epi32(_mm256_mullo_epi32(c11, w11), half)));
            word = _mm256_or_si256(word, _mm256_slli_epi32(_mm256_srli_epi32(m, 20), sh));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), word);
    }
    return i;
}
#endif

} // namespace

void sampleRowFixed(const uint32_t *bits, qsizetype stride, int W, int H, const float *xs, const float *ys, int n,
                    uint32_t *out, bool clamp, bool wide)
{
    int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide && vectorforms::avx2())
        i = sampleRowWide(bits, stride, W, H, xs, ys, n, out, clamp);
#endif
#if defined(__SSE2__)
    i += sampleRowSse2(bits, stride, W, H, xs + i, ys + i, n - i, out + i, clamp);
#endif
    for (; i < n; ++i)
        out[i] = samplePointFixed(bits, stride, W, H, xs[i], ys[i], clamp);
}

void warpRowsBy(QImage &picture, bool clamp, const void *points, WarpRowPoints rows)
{
    const int W = picture.width(), H = picture.height();
    if (W <= 0 || H <= 0)
        return;
    const GatherPassage passage(picture);
    if (!passage.ok())
        return;
    const uint32_t *bits = passage.bits();
    const qsizetype stride = passage.stride();
    const size_t room = (size_t(W) + 7) / 8 * 8;
    const bool wide = fast::detail::wideRows();
    afx::inBands(H, [&](int y0, int y1) {
        thread_local std::vector<float> t_points;
        std::vector<float> &xy = t_points;
        if (xy.size() < 2 * room)
            xy.resize(2 * room);
        float *xs = xy.data(), *ys = xy.data() + room;
        for (int j = y0; j < y1; ++j) {
            const WarpSpan span = rows(points, j, xs, ys);
            const int from = std::clamp(span.from, 0, W), to = std::clamp(span.to, from, W);
            uint32_t *out = passage.to(j);
            const uint32_t *own = passage.from(j);
            if (out != own) {
                std::copy_n(own, from, out);
                std::copy_n(own + to, W - to, out + to);
            }
            if (from < to)
                sampleRowFixed(bits, stride, W, H, xs + from, ys + from, to - from, out + from, clamp, wide);
        }
    });
}

ShiftTap shiftTap(double ox, double oy)
{
    ShiftTap t;
    if (!std::isfinite(ox) || !std::isfinite(oy)) {
        t.none = true;
        return t;
    }
    // Beyond a picture's size every position is clamped to the border anyway.
    static constexpr double kFar = 1 << 30;
    auto axis = [](double o, int &whole, int &frac) {
        o = std::clamp(o, -kFar, kFar);
        const double fl = std::floor(o);
        whole = int(fl);
        frac = int((o - fl) * 256 + 0.5);
        if (frac == 256)
            ++whole, frac = 0;
    };
    axis(ox, t.dx, t.wx);
    axis(oy, t.dy, t.wy);
    return t;
}

void shiftedRow(const uint32_t *bits, qsizetype stride, int W, int H, int j, const ShiftTap &t, uint32_t *out)
{
    if (t.none) {
        std::fill_n(out, W, 0u);
        return;
    }
    // Pixels whose two columns both lie inside take the vector path.
    const qint64 lo = std::clamp<qint64>(-qint64(t.dx), 0, W), hi = std::clamp<qint64>(qint64(W) - 1 - t.dx, lo, W);
    int i = 0;
    for (; i < lo; ++i)
        out[i] = sampleShifted(bits, stride, W, H, i, j, t);
#if defined(__SSE2__)
    const uint32_t *a = bits + stride * std::clamp<qint64>(qint64(j) + t.dy, 0, H - 1) + (lo < hi ? t.dx : 0);
    const uint32_t *b = bits + stride * std::clamp<qint64>(qint64(j) + t.dy + 1, 0, H - 1) + (lo < hi ? t.dx : 0);
    const __m128i z = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i w1 = _mm_set1_epi16(short(t.wx)), w0 = _mm_set1_epi16(short(256 - t.wx));
    const __m128i v1 = _mm_set1_epi16(short(t.wy)), v0 = _mm_set1_epi16(short(256 - t.wy));
    auto load = [](const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    auto step = [&](__m128i c0, __m128i c1, __m128i k0, __m128i k1) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c0, k0), _mm_mullo_epi16(c1, k1)), half), 8);
    };
    for (; i + 4 <= hi; i += 4) {
        const __m128i p0 = load(a + i), p1 = load(a + i + 1);
        __m128i lo8 = step(_mm_unpacklo_epi8(p0, z), _mm_unpacklo_epi8(p1, z), w0, w1);
        __m128i hi8 = step(_mm_unpackhi_epi8(p0, z), _mm_unpackhi_epi8(p1, z), w0, w1);
        if (t.wy) {
            const __m128i q0 = load(b + i), q1 = load(b + i + 1);
            const __m128i blo = step(_mm_unpacklo_epi8(q0, z), _mm_unpacklo_epi8(q1, z), w0, w1);
            const __m128i bhi = step(_mm_unpackhi_epi8(q0, z), _mm_unpackhi_epi8(q1, z), w0, w1);
            lo8 = step(lo8, blo, v0, v1);
            hi8 = step(hi8, bhi, v0, v1);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(lo8, hi8));
    }
#endif
    for (; i < W; ++i)
        out[i] = sampleShifted(bits, stride, W, H, i, j, t);
}

namespace {

// The wide vectors pass only between functions inlined into the passes;
// templates are instantiated at the end of the file, so the warning stays
// off from here to there.
#pragma GCC diagnostic ignored "-Wpsabi"

// The vector steps of shiftedRow's samples added to 16-bit sums: eight words
// a register with AVX-512, four with AVX2.
struct ShiftLanes8
{
    static constexpr int kWords = 8;
    using V = __m512i;
    JORV_BOX_WIDEST static V words(const uint32_t *p)
    {
        return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
    }
    JORV_BOX_WIDEST static V splat(int v) { return _mm512_set1_epi16(short(v)); }
    JORV_BOX_WIDEST static V step(V c0, V c1, V k0, V k1)
    {
        return _mm512_srli_epi16(
            _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(c0, k0), _mm512_mullo_epi16(c1, k1)),
                             _mm512_set1_epi16(128)),
            8);
    }
    JORV_BOX_WIDEST static void addTo(uint16_t *sums, V v)
    {
        _mm512_storeu_si512(sums, _mm512_add_epi16(_mm512_loadu_si512(sums), v));
    }
};

struct ShiftLanes4
{
    static constexpr int kWords = 4;
    using V = __m256i;
    __attribute__((target("avx2"))) static V words(const uint32_t *p)
    {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    }
    __attribute__((target("avx2"))) static V splat(int v) { return _mm256_set1_epi16(short(v)); }
    __attribute__((target("avx2"))) static V step(V c0, V c1, V k0, V k1)
    {
        return _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c0, k0), _mm256_mullo_epi16(c1, k1)),
                             _mm256_set1_epi16(128)),
            8);
    }
    __attribute__((target("avx2"))) static void addTo(uint16_t *sums, V v)
    {
        auto *at = reinterpret_cast<__m256i *>(sums);
        _mm256_storeu_si256(at, _mm256_add_epi16(_mm256_loadu_si256(at), v));
    }
};

// shiftedRow's samples of row j added byte by byte to the 16-bit sums, a
// register of words a step where both columns lie inside, in the same steps.
template <typename L>
__attribute__((always_inline)) inline void addShiftedRowIn(const uint32_t *bits, qsizetype stride, int W, int H, int j,
                                                           const ShiftTap &t, uint16_t *sums)
{
    const auto addWord = [&](int i) {
        const uint32_t p = sampleShifted(bits, stride, W, H, i, j, t);
        for (int k = 0; k < 4; ++k)
            sums[4 * i + k] = uint16_t(sums[4 * i + k] + ((p >> (8 * k)) & 255));
    };
    const qint64 lo = std::clamp<qint64>(-qint64(t.dx), 0, W), hi = std::clamp<qint64>(qint64(W) - 1 - t.dx, lo, W);
    int i = 0;
    for (; i < lo; ++i)
        addWord(i);
    const uint32_t *a = bits + stride * std::clamp<qint64>(qint64(j) + t.dy, 0, H - 1) + (lo < hi ? t.dx : 0);
    const uint32_t *b = bits + stride * std::clamp<qint64>(qint64(j) + t.dy + 1, 0, H - 1) + (lo < hi ? t.dx : 0);
    const typename L::V w1 = L::splat(t.wx), w0 = L::splat(256 - t.wx);
    const typename L::V v1 = L::splat(t.wy), v0 = L::splat(256 - t.wy);
    for (; i + L::kWords <= hi; i += L::kWords) {
        typename L::V v = L::step(L::words(a + i), L::words(a + i + 1), w0, w1);
        if (t.wy)
            v = L::step(v, L::step(L::words(b + i), L::words(b + i + 1), w0, w1), v0, v1);
        L::addTo(sums + 4 * i, v);
    }
    for (; i < W; ++i)
        addWord(i);
}

JORV_BOX_WIDEST __attribute__((flatten)) void addShiftedRowWidest(const uint32_t *bits, qsizetype stride, int W,
                                                                  int H, int j, const ShiftTap &t, uint16_t *sums)
{
    addShiftedRowIn<ShiftLanes8>(bits, stride, W, H, j, t, sums);
}

__attribute__((target("avx2"), flatten)) void addShiftedRowWide(const uint32_t *bits, qsizetype stride, int W, int H,
                                                                int j, const ShiftTap &t, uint16_t *sums)
{
    addShiftedRowIn<ShiftLanes4>(bits, stride, W, H, j, t, sums);
}

} // namespace

void gatherShifted(QImage &picture, const ShiftTap *taps, int n)
{
    const int W = picture.width(), H = picture.height();
    if (n < 1 || n > kMaxShiftTaps || W <= 0 || H <= 0)
        return;
    // A shared picture is read where it is, not copied twice.
    const GatherPassage passage(picture);
    if (!passage.ok())
        return;
    const uint32_t *bits = passage.bits();
    const qsizetype stride = passage.stride();
    // floor(s / n + 0.5) = (2 s + n) div 2 n, exact through the short reciprocal.
    static std::atomic<uint32_t> known[kMaxShiftTaps + 1];
    uint32_t code = known[n].load(std::memory_order_relaxed);
    if (!code) {
        code = exactShortCode(uint32_t(2 * n), uint32_t(255 * 2 * n + n));
        known[n].store(code, std::memory_order_relaxed);
    }
    const bool widest = widestBoxes(), wide = !widest && wideVectors();
    afx::inBands(H, [&](int y0, int y1) {
        thread_local std::vector<uint32_t> samples;
        thread_local std::vector<uint16_t> sums;
        samples.resize(size_t(W) + 4);
        sums.resize(size_t(W) * 4 + 16);
        for (int y = y0; y < y1; ++y) {
            std::fill(sums.begin(), sums.end(), uint16_t(0));
            for (int k = 0; k < n; ++k) {
                if (taps[k].none)
                    continue;
                if (widest) {
                    addShiftedRowWidest(bits, stride, W, H, y, taps[k], sums.data());
                    continue;
                }
                if (wide) {
                    addShiftedRowWide(bits, stride, W, H, y, taps[k], sums.data());
                    continue;
                }
                shiftedRow(bits, stride, W, H, y, taps[k], samples.data());
                const uint8_t *b = reinterpret_cast<const uint8_t *>(samples.data());
                uint16_t *s = sums.data();
                for (int c = 0; c < 4 * W; ++c)
                    s[c] = uint16_t(s[c] + b[c]);
            }
            auto *out = reinterpret_cast<uint8_t *>(passage.to(y));
            const uint16_t *s = sums.data();
            int c = 0;
#if defined(__SSE2__)
            if (code & 1) {
                const __m128i m = _mm_set1_epi16(short(code >> 16)), sh = _mm_cvtsi32_si128(int((code >> 1) & 31));
                const __m128i bias = _mm_set1_epi16(short(n));
                for (; c + 16 <= 4 * W; c += 16) {
                    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + c));
                    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + c + 8));
                    const __m128i q0 = shortMeans(_mm_add_epi16(_mm_add_epi16(a0, a0), bias), m, sh);
                    const __m128i q1 = shortMeans(_mm_add_epi16(_mm_add_epi16(a1, a1), bias), m, sh);
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + c), _mm_packus_epi16(q0, q1));
                }
            }
#endif
            for (; c < 4 * W; ++c)
                out[c] = uint8_t((2 * uint32_t(s[c]) + uint32_t(n)) / (2 * uint32_t(n)));
        }
    });
}

ScopedNarrowVectors::ScopedNarrowVectors()
    : m_previous(t_narrow)
{
    t_narrow = true;
}

ScopedNarrowVectors::~ScopedNarrowVectors()
{
    t_narrow = m_previous;
}

uint32_t pixelAt(const QImage &img, int i, int j, bool clamp)
{
    const int W = img.width(), H = img.height();
    if (W <= 0 || H <= 0)
        return 0;
    if (i < 0 || j < 0 || i >= W || j >= H) {
        if (!clamp)
            return 0;
        i = std::clamp(i, 0, W - 1);
        j = std::clamp(j, 0, H - 1);
    }
    return rowOf(img, j)[i];
}

uint32_t sampleBilinear(const QImage &img, double x, double y, bool clamp)
{
    const int W = img.width(), H = img.height();
    if (!std::isfinite(x) || !std::isfinite(y) || W <= 0 || H <= 0)
        return 0;
    // The words read directly: pixelAt's clamping, without its calls per tap.
    const auto *bits = reinterpret_cast<const uint32_t *>(img.constBits());
    const qsizetype stride = img.bytesPerLine() / 4;
    return clamp ? sampleClamped(bits, stride, W, H, x, y) : sampleUnclamped(bits, stride, W, H, x, y);
}

namespace {

// The column sums of a vertical pass swept along the rows, sixteen words a
// pair of registers: zeroed, a row added, and a row written from them
// before the row entering is added and the row leaving taken away. Which
// 16-bit lane holds which byte does not matter as long as every row is
// split the same way.
constexpr int kSumsPerChunk = 64;

inline int sumChunks(int W)
{
    return (W + 15) / 16;
}

JORV_BOX_WIDEST inline __mmask16 chunkMask(int c, int W)
{
    const int left = W - 16 * c;
    return left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
}

JORV_BOX_WIDEST void sumsAdd(uint16_t *sums, const uint32_t *row, int W)
{
    const __m512i z = _mm512_setzero_si512();
    for (int c = 0; c < sumChunks(W); ++c) {
        const __m512i v = _mm512_maskz_loadu_epi32(chunkMask(c, W), row + 16 * c);
        auto *at = reinterpret_cast<__m512i *>(sums + kSumsPerChunk * c);
        _mm512_storeu_si512(at, _mm512_add_epi16(_mm512_loadu_si512(at), _mm512_unpacklo_epi8(v, z)));
        _mm512_storeu_si512(at + 1, _mm512_add_epi16(_mm512_loadu_si512(at + 1), _mm512_unpackhi_epi8(v, z)));
    }
}

JORV_BOX_WIDEST void sumsEmit(uint16_t *sums, uint32_t *line, const uint32_t *ins, const uint32_t *outs, int W,
                              uint16_t multiplier, int shift)
{
    const __m512i z = _mm512_setzero_si512();
    const __m512i m = _mm512_set1_epi16(short(multiplier));
    const __m128i sh = _mm_cvtsi32_si128(shift);
    for (int c = 0; c < sumChunks(W); ++c) {
        const __mmask16 mask = chunkMask(c, W);
        auto *at = reinterpret_cast<__m512i *>(sums + kSumsPerChunk * c);
        __m512i lo = _mm512_loadu_si512(at), hi = _mm512_loadu_si512(at + 1);
        const __m512i q = _mm512_packus_epi16(_mm512_srl_epi16(_mm512_mulhi_epu16(lo, m), sh),
                                              _mm512_srl_epi16(_mm512_mulhi_epu16(hi, m), sh));
        _mm512_mask_storeu_epi32(line + 16 * c, mask, q);
        if (!ins)
            continue;
        const __m512i vi = _mm512_maskz_loadu_epi32(mask, ins + 16 * c);
        const __m512i vo = _mm512_maskz_loadu_epi32(mask, outs + 16 * c);
        lo = _mm512_add_epi16(lo, _mm512_sub_epi16(_mm512_unpacklo_epi8(vi, z), _mm512_unpacklo_epi8(vo, z)));
        hi = _mm512_add_epi16(hi, _mm512_sub_epi16(_mm512_unpackhi_epi8(vi, z), _mm512_unpackhi_epi8(vo, z)));
        _mm512_storeu_si512(at, lo);
        _mm512_storeu_si512(at + 1, hi);
    }
}

// Every pass of a band at once: each pass's rows are made as the next pass
// asks for them, its row pass kept in a ring of rows and its column sums
// swept down, so a band reads its rows of the source once and writes its
// rows of dst once, everything between staying in the core's cache. A band
// starts each earlier pass ry rows further out, as the whole picture's
// passes would reach.
class BoxPipeline
{
public:
    BoxPipeline(const uint32_t *src, qsizetype srcStride, int W, int H, int rx, int ry, int passes, bool across,
                const BoxDivider &divX, const BoxDivider &divY)
        : m_src(src), m_srcStride(srcStride), m_W(W), m_H(H), m_rx(rx), m_ry(ry), m_across(across),
          m_mx(divX.shortMultiplier), m_sx(divX.shortShift), m_my(divY.shortMultiplier), m_sy(divY.shortShift),
          m_ringRows(2 * ry + 2), m_stages(size_t(passes))
    {
        const size_t ring = size_t(m_ringRows) * size_t(W), sums = size_t(sumChunks(W)) * kSumsPerChunk;
        const size_t each = ring + size_t(W) + (sums + 1) / 2;
        std::vector<uint32_t> &store = t_pipeStore;
        if (store.size() < each * size_t(passes))
            store.resize(each * size_t(passes));
        for (size_t p = 0; p < m_stages.size(); ++p) {
            uint32_t *base = store.data() + each * p;
            m_stages[p].ring = base;
            m_stages[p].out = base + ring;
            m_stages[p].sums = reinterpret_cast<uint16_t *>(base + ring + W);
        }
    }

    // Rows y0..y1 of the last pass into dst.
    void band(int y0, int y1, uint32_t *dst, qsizetype dstStride)
    {
        const int n = int(m_stages.size());
        int first = y0, last = y1 - 1;
        for (int p = n - 1; p >= 0; --p) {
            Stage &s = m_stages[size_t(p)];
            s.first = first, s.last = last, s.started = false;
            s.nextH = std::max(0, first - m_ry);
            first = s.nextH, last = std::min(m_H - 1, last + m_ry);
        }
        for (int j = y0; j < y1; ++j)
            give(n - 1, j, dst + dstStride * j);
    }

    static thread_local std::vector<uint32_t> t_pipeStore;

private:
    struct Stage {
        uint32_t *ring = nullptr, *out = nullptr;
        uint16_t *sums = nullptr;
        int first = 0, last = 0, nextH = 0;
        bool started = false;
    };

    const uint32_t *input(int p, int i)
    {
        if (p == 0)
            return m_src + m_srcStride * i;
        Stage &before = m_stages[size_t(p - 1)];
        return give(p - 1, i, before.out);
    }

    // Row i of pass p's row pass; rows are made in order and asked for at
    // most 2 ry + 1 back from the newest.
    const uint32_t *rowOfPass(int p, int i)
    {
        Stage &s = m_stages[size_t(p)];
        while (s.nextH <= i) {
            const uint32_t *in = input(p, s.nextH);
            uint32_t *to = s.ring + qsizetype(s.nextH % m_ringRows) * m_W;
            if (m_across)
                boxRowPrefixWidest(in, to, m_W, m_rx, m_mx, m_sx);
            else
                std::copy_n(in, m_W, to);
            ++s.nextH;
        }
        return s.ring + qsizetype(i % m_ringRows) * m_W;
    }

    // Pass p's next output row j into line.
    uint32_t *give(int p, int j, uint32_t *line)
    {
        Stage &s = m_stages[size_t(p)];
        if (!s.started) {
            std::fill_n(s.sums, size_t(sumChunks(m_W)) * kSumsPerChunk, uint16_t(0));
            for (int t = s.first - m_ry; t <= s.first + m_ry; ++t)
                sumsAdd(s.sums, rowOfPass(p, std::clamp(t, 0, m_H - 1)), m_W);
            s.started = true;
        }
        const bool more = j < s.last;
        const uint32_t *ins = more ? rowOfPass(p, std::min(j + m_ry + 1, m_H - 1)) : nullptr;
        const uint32_t *outs = more ? rowOfPass(p, std::max(j - m_ry, 0)) : nullptr;
        sumsEmit(s.sums, line, ins, outs, m_W, m_my, m_sy);
        return line;
    }

    const uint32_t *m_src;
    qsizetype m_srcStride;
    int m_W, m_H, m_rx, m_ry;
    bool m_across;
    uint16_t m_mx;
    int m_sx;
    uint16_t m_my;
    int m_sy;
    int m_ringRows;
    std::vector<Stage> m_stages;
};

thread_local std::vector<uint32_t> BoxPipeline::t_pipeStore;

thread_local std::vector<uint32_t> t_passScratch;
thread_local std::vector<uint32_t> t_acrossRing;

// One horizontal and one vertical pass for output rows y0..y1 from src into
// dst (never the same words): the horizontal rows are made four at a time
// into a ring of rows as the vertical sweep asks for them, so they never
// leave the core's cache. Without a horizontal pass the sweep reads src.
void boxPassBand(const uint32_t *src, qsizetype srcStride, uint32_t *dst, qsizetype dstStride, int W, int H, int y0,
                 int y1, int rx, int ry, const BoxDivider &divX, const BoxDivider &divY, bool across, bool wide)
{
    if (!across) {
        const auto rowAt = [&](int i) { return src + srcStride * i; };
        boxDownRowsWide(rowAt, dst, dstStride, W, H, y0, y1, ry, divY.shortMultiplier, divY.shortShift);
        return;
    }
    // Rows are asked for at most 2 ry + 1 back from the newest, and made
    // up to three ahead of it.
    const int ringRows = 2 * ry + 6;
    std::vector<uint32_t> &store = t_acrossRing;
    if (store.size() < size_t(ringRows) * size_t(W))
        store.resize(size_t(ringRows) * size_t(W));
    uint32_t *ring = store.data();
    const int last = std::min(H - 1, y1 + ry);
    int next = std::max(0, y0 - ry);
    const auto slot = [&](int i) { return ring + qsizetype(i % ringRows) * W; };
    const auto rowAt = [&](int i) {
        while (next <= i) {
            const int count = std::min(4, last + 1 - next);
            boxRowsPassTo(src, srcStride, slot, W, next, next + count, rx, divX, wide);
            next += count;
        }
        return const_cast<const uint32_t *>(slot(i));
    };
    boxDownRowsWide(rowAt, dst, dstStride, W, H, y0, y1, ry, divY.shortMultiplier, divY.shortShift);
}

// The passes of boxBlur from src (srcStride words a row) into dst, which may
// be the same picture; W, H at least 1, radii already limited.
void boxPasses(const uint32_t *src, qsizetype srcStride, uint32_t *dst, qsizetype stride, int W, int H, int rx, int ry,
               int passes)
{
    const bool across = rx > 0 && W > 1, down = ry > 0 && H > 1;
    const BoxDivider divX(across ? 2 * rx + 1 : 1), divY(down ? 2 * ry + 1 : 1);
    const bool wide = wideVectors();
    // (In place, the bands would write rows their neighbours still read.)
    if (down && divY.shortPath && (!across || divX.shortPath) && widestBoxes() && src != dst) {
        afx::inBands(H, [&](int y0, int y1) {
            BoxPipeline pipe(src, srcStride, W, H, rx, ry, passes, across, divX, divY);
            pipe.band(y0, y1, dst, stride);
        });
        return;
    }
    // From a picture into another, each pass reads one picture and writes
    // another, bands at once, turn about between dst and one scratch
    // picture so that the last pass writes dst. (In place, the passes below
    // keep to the one picture, which measured faster than a scratch.)
    if (down && divY.shortPath && wide && src != dst) {
        std::vector<uint32_t> &scratch = t_passScratch;
        if (passes > 1 && scratch.size() < size_t(W) * size_t(H))
            scratch.resize(size_t(W) * size_t(H));
        for (int p = 0; p < passes; ++p) {
            const bool toDst = (passes - 1 - p) % 2 == 0;
            uint32_t *to = toDst ? dst : scratch.data();
            const qsizetype toStride = toDst ? stride : W;
            afx::inBands(H, [&](int y0, int y1) {
                boxPassBand(src, srcStride, to, toStride, W, H, y0, y1, rx, ry, divX, divY, across, wide);
            });
            src = to, srcStride = toStride;
        }
        return;
    }
    for (int p = 0; p < passes; ++p) {
        if (across) {
            afx::inBands(H, [&](int y0, int y1) { boxRowsPass(src, srcStride, dst, stride, W, y0, y1, rx, divX, wide); });
            src = dst, srcStride = stride;
        }
        if (down) {
            afx::inBands(W, [&](int x0, int x1) { boxColumnsPass(src, srcStride, dst, stride, H, x0, x1, ry, divY, wide); });
            src = dst, srcStride = stride;
        }
    }
}

} // namespace

int gaussRadius(double s)
{
    if (!(s >= 0.3))
        return 0;
    const double r = (std::sqrt(4 * s * s + 1) - 1) * 0.5;
    return r > 1e6 ? 1000000 : std::max(1, int(std::lround(r)));
}

QImage boxBlur(const QImage &source, int rx, int ry, int passes)
{
    const QImage in = source.format() == QImage::Format_ARGB32_Premultiplied
                          ? source
                          : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int W = in.width(), H = in.height();
    if (W == 0 || H == 0)
        return in;
    rx = std::clamp(rx, 0, W);
    ry = std::clamp(ry, 0, H);
    if (passes < 1 || ((rx == 0 || W == 1) && (ry == 0 || H == 1)))
        return in;
    // The first pass reads the source and writes the new picture, so the
    // source is never copied as a whole.
    QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
    boxPasses(reinterpret_cast<const uint32_t *>(in.constBits()), in.bytesPerLine() / 4,
              reinterpret_cast<uint32_t *>(out.bits()), out.bytesPerLine() / 4, W, H, rx, ry, passes);
    return out;
}

namespace {

// The picture's details besides its pixels, given to the picture that takes its place.
void keepDetails(const QImage &picture, QImage &out)
{
    out.setDevicePixelRatio(picture.devicePixelRatio());
    out.setDotsPerMeterX(picture.dotsPerMeterX());
    out.setDotsPerMeterY(picture.dotsPerMeterY());
    out.setOffset(picture.offset());
    out.setColorSpace(picture.colorSpace());
    for (const QString &key : picture.textKeys())
        out.setText(key, picture.text(key));
}

} // namespace

void boxBlurInPlace(QImage &picture, int rx, int ry, int passes)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied) {
        picture = boxBlur(picture, rx, ry, passes);
        return;
    }
    const int W = picture.width(), H = picture.height();
    if (W == 0 || H == 0)
        return;
    rx = std::clamp(rx, 0, W);
    ry = std::clamp(ry, 0, H);
    if (passes < 1 || ((rx == 0 || W == 1) && (ry == 0 || H == 1)))
        return;
    if (!picture.isDetached()) {
        // The first pass reads the shared pixels where they are and writes
        // a new picture, in place of a copy before it.
        QImage out(W, H, QImage::Format_ARGB32_Premultiplied);
        if (out.isNull())
            return;
        keepDetails(picture, out);
        boxPasses(reinterpret_cast<const uint32_t *>(picture.constBits()), picture.bytesPerLine() / 4,
                  reinterpret_cast<uint32_t *>(out.bits()), out.bytesPerLine() / 4, W, H, rx, ry, passes);
        picture = std::move(out);
        return;
    }
    if (widestBoxes()) {
        // The passes read the picture and write a spare kept by the thread,
        // which then changes places with it: no copy before the passes.
        thread_local QImage t_spare;
        QImage &spare = t_spare;
        // (A spare that came back with another picture's texts is made anew.)
        if (spare.size() != picture.size() || spare.format() != picture.format() || !spare.isDetached()
            || !spare.textKeys().isEmpty())
            spare = QImage(picture.size(), picture.format());
        if (!spare.isNull()) {
            boxPasses(reinterpret_cast<const uint32_t *>(picture.constBits()), picture.bytesPerLine() / 4,
                      reinterpret_cast<uint32_t *>(spare.bits()), spare.bytesPerLine() / 4, W, H, rx, ry, passes);
            keepDetails(picture, spare);
            std::swap(picture, spare);
            return;
        }
    }
    auto *bits = reinterpret_cast<uint32_t *>(picture.bits());
    const qsizetype stride = picture.bytesPerLine() / 4;
    boxPasses(bits, stride, bits, stride, W, H, rx, ry, passes);
}

void gaussBlurInto(const QImage &source, QImage &target, double sx, double sy)
{
    const QImage in = source.format() == QImage::Format_ARGB32_Premultiplied
                          ? source
                          : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (target.size() != in.size() || target.format() != QImage::Format_ARGB32_Premultiplied)
        target = QImage(in.size(), QImage::Format_ARGB32_Premultiplied);
    const int W = in.width(), H = in.height();
    if (W == 0 || H == 0)
        return;
    const int rx = std::clamp(gaussRadius(sx), 0, W), ry = std::clamp(gaussRadius(sy), 0, H);
    auto *bits = reinterpret_cast<uint32_t *>(target.bits());
    const qsizetype stride = target.bytesPerLine() / 4;
    const auto *src = reinterpret_cast<const uint32_t *>(in.constBits());
    const qsizetype srcStride = in.bytesPerLine() / 4;
    if ((rx == 0 || W == 1) && (ry == 0 || H == 1)) {
        afx::inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::copy_n(src + srcStride * y, W, bits + stride * y);
        });
        return;
    }
    boxPasses(src, srcStride, bits, stride, W, H, rx, ry, 3);
}

void gaussBlurInPlace(QImage &picture, double sx, double sy)
{
    boxBlurInPlace(picture, gaussRadius(sx), gaussRadius(sy), 3);
}

QImage gaussBlur(const QImage &source, double sx, double sy)
{
    return boxBlur(source, gaussRadius(sx), gaussRadius(sy), 3);
}

void median(QImage &picture, int passes)
{
    const int W = picture.width(), H = picture.height();
    if (passes < 1 || W == 0 || H == 0)
        return;
    picture.bits();
    for (int p = 0; p < passes; ++p) {
        const QImage &copy = copyInBands(picture);
        afx::inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const uint32_t *rows[3] = {rowOf(copy, std::max(y - 1, 0)), rowOf(copy, y),
                                           rowOf(copy, std::min(y + 1, H - 1))};
                uint32_t *out = rowOf(picture, y);
                int x = 0;
                for (; x < W && x < 1; ++x) {
                    const int xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, W - 1)};
                    out[x] = medianWord(rows, xs);
                }
#if defined(__SSE2__)
                // Four pixels at once: the median is taken byte by byte.
                for (; x + 4 < W; x += 4) {
                    __m128i v[9];
                    for (int r = 0; r < 3; ++r)
                        for (int c = 0; c < 3; ++c)
                            v[3 * r + c] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[r] + x - 1 + c));
                    const __m128i m = median9(v, [](__m128i a, __m128i b) { return _mm_min_epu8(a, b); },
                                              [](__m128i a, __m128i b) { return _mm_max_epu8(a, b); });
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), m);
                }
#endif
                for (; x < W; ++x) {
                    const int xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, W - 1)};
                    out[x] = medianWord(rows, xs);
                }
            }
        });
    }
}

namespace {

// One running-box pass along a line of n bytes read every step bytes from
// src into dst (never the same line): each byte the mean, rounded down, of
// the 2 r + 1 bytes round it, the ends repeated.
void boxBytesLine(const uint8_t *src, qsizetype srcStep, uint8_t *dst, qsizetype dstStep, int n, int r)
{
    const int d = 2 * r + 1;
    const auto at = [&](int j) { return int(src[srcStep * std::clamp(j, 0, n - 1)]); };
    int s = 0;
    for (int j = -r; j <= r; ++j)
        s += at(j);
    for (int j = 0; j < n; ++j) {
        dst[dstStep * j] = uint8_t(s / d);
        s += at(j + r + 1) - at(j - r);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define JORV_PLANE_WIDEST __attribute__((target("avx512f,avx512bw,avx512vl")))
#define JORV_PLANE_WIDE __attribute__((target("avx2")))

// The vector steps of the plane passes: a group of bytes widened to 16-bit
// sums and the means of the sums stored back as bytes, thirty-two bytes a
// group with AVX-512, sixteen with AVX2 and eight with the baseline. The means are bytes, so the
// saturating packs of the AVX2 form keep them as they are.
struct PlaneLanes32
{
    static constexpr int kBytes = 32;
    using Sums = __m512i;
    using Means = __m256i;
    JORV_PLANE_WIDEST static Sums words(const uint8_t *p)
    {
        return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
    }
    JORV_PLANE_WIDEST static Sums zero() { return _mm512_setzero_si512(); }
    JORV_PLANE_WIDEST static Sums add(Sums a, Sums b) { return _mm512_add_epi16(a, b); }
    JORV_PLANE_WIDEST static Sums sub(Sums a, Sums b) { return _mm512_sub_epi16(a, b); }
    JORV_PLANE_WIDEST static Sums splat(uint16_t v) { return _mm512_set1_epi16(short(v)); }
    JORV_PLANE_WIDEST static Means means(Sums sums, Sums multiplier, __m128i shift)
    {
        return _mm512_cvtepi16_epi8(_mm512_srl_epi16(_mm512_mulhi_epu16(sums, multiplier), shift));
    }
    JORV_PLANE_WIDEST static void store(uint8_t *p, Means v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }
};

struct PlaneLanes16
{
    static constexpr int kBytes = 16;
    using Sums = __m256i;
    using Means = __m128i;
    JORV_PLANE_WIDE static Sums words(const uint8_t *p)
    {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    }
    JORV_PLANE_WIDE static Sums zero() { return _mm256_setzero_si256(); }
    JORV_PLANE_WIDE static Sums add(Sums a, Sums b) { return _mm256_add_epi16(a, b); }
    JORV_PLANE_WIDE static Sums sub(Sums a, Sums b) { return _mm256_sub_epi16(a, b); }
    JORV_PLANE_WIDE static Sums splat(uint16_t v) { return _mm256_set1_epi16(short(v)); }
    JORV_PLANE_WIDE static Means means(Sums sums, Sums multiplier, __m128i shift)
    {
        const __m256i q = _mm256_srl_epi16(_mm256_mulhi_epu16(sums, multiplier), shift);
        return _mm_packus_epi16(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
    }
    JORV_PLANE_WIDE static void store(uint8_t *p, Means v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
};

// The baseline's eight bytes a group.
struct PlaneLanes8
{
    static constexpr int kBytes = 8;
    using Sums = __m128i;
    using Means = __m128i;
    static Sums words(const uint8_t *p)
    {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), _mm_setzero_si128());
    }
    static Sums zero() { return _mm_setzero_si128(); }
    static Sums add(Sums a, Sums b) { return _mm_add_epi16(a, b); }
    static Sums sub(Sums a, Sums b) { return _mm_sub_epi16(a, b); }
    static Sums splat(uint16_t v) { return _mm_set1_epi16(short(v)); }
    static Means means(Sums sums, Sums multiplier, __m128i shift)
    {
        const __m128i q = _mm_srl_epi16(_mm_mulhi_epu16(sums, multiplier), shift);
        return _mm_packus_epi16(q, q);
    }
    static void store(uint8_t *p, Means v) { _mm_storel_epi64(reinterpret_cast<__m128i *>(p), v); }
};

// The pass along each row of groups: the sums of the padded row read
// 2 r + 1 times; pad holds the row with r + 32 copies of each end.
template <typename L>
__attribute__((always_inline)) inline void boxBytesRowIn(const uint8_t *pad, uint8_t *dst, int n, int r,
                                                         uint16_t multiplier, int shift)
{
    const typename L::Sums m = L::splat(multiplier);
    const __m128i sh = _mm_cvtsi32_si128(shift);
    for (int j = 0; j < n; j += L::kBytes) {
        typename L::Sums s = L::zero();
        for (int k = 0; k <= 2 * r; ++k)
            s = L::add(s, L::words(pad + j + k));
        const typename L::Means q = L::means(s, m, sh);
        if (j + L::kBytes <= n) {
            L::store(dst + j, q);
        } else {
            alignas(32) uint8_t last[L::kBytes];
            L::store(last, q);
            std::copy_n(last, n - j, dst + j);
        }
    }
}

// The pass down one group of columns, src and dst stride bytes a row.
template <typename L>
__attribute__((always_inline)) inline void boxBytesColumnsIn(const uint8_t *src, uint8_t *dst, qsizetype stride, int H,
                                                             int r, uint16_t multiplier, int shift)
{
    const typename L::Sums m = L::splat(multiplier);
    const __m128i sh = _mm_cvtsi32_si128(shift);
    typename L::Sums s = L::zero();
    const auto row = [&](int y) { return src + stride * std::clamp(y, 0, H - 1); };
    for (int k = -r; k <= r; ++k)
        s = L::add(s, L::words(row(k)));
    // Sums stay within 16 bits: they are at most 255 (2 r + 1).
    for (int y = 0; y < H; ++y) {
        L::store(dst + stride * y, L::means(s, m, sh));
        s = L::add(s, L::sub(L::words(row(y + r + 1)), L::words(row(y - r))));
    }
}

JORV_PLANE_WIDEST __attribute__((flatten)) void boxBytesRowWidest(const uint8_t *pad, uint8_t *dst, int n, int r,
                                                                  uint16_t multiplier, int shift)
{
    boxBytesRowIn<PlaneLanes32>(pad, dst, n, r, multiplier, shift);
}

JORV_PLANE_WIDE __attribute__((flatten)) void boxBytesRowWide(const uint8_t *pad, uint8_t *dst, int n, int r,
                                                              uint16_t multiplier, int shift)
{
    boxBytesRowIn<PlaneLanes16>(pad, dst, n, r, multiplier, shift);
}

void boxBytesRowPlain(const uint8_t *pad, uint8_t *dst, int n, int r, uint16_t multiplier, int shift)
{
    boxBytesRowIn<PlaneLanes8>(pad, dst, n, r, multiplier, shift);
}

void boxBytesColumnsPlain(const uint8_t *src, uint8_t *dst, qsizetype stride, int H, int r, uint16_t multiplier,
                          int shift)
{
    boxBytesColumnsIn<PlaneLanes8>(src, dst, stride, H, r, multiplier, shift);
}

JORV_PLANE_WIDEST __attribute__((flatten)) void boxBytesColumnsWidest(const uint8_t *src, uint8_t *dst,
                                                                      qsizetype stride, int H, int r,
                                                                      uint16_t multiplier, int shift)
{
    boxBytesColumnsIn<PlaneLanes32>(src, dst, stride, H, r, multiplier, shift);
}

JORV_PLANE_WIDE __attribute__((flatten)) void boxBytesColumnsWide(const uint8_t *src, uint8_t *dst, qsizetype stride,
                                                                  int H, int r, uint16_t multiplier, int shift)
{
    boxBytesColumnsIn<PlaneLanes16>(src, dst, stride, H, r, multiplier, shift);
}
#undef JORV_PLANE_WIDEST
#undef JORV_PLANE_WIDE

bool havePlaneWidest()
{
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                            && __builtin_cpu_supports("avx512vl");
    return yes;
}
#endif

} // namespace

void gaussBlurPlane(uint8_t *plane, qsizetype stride, int W, int H, double sx, double sy)
{
    if (W <= 0 || H <= 0)
        return;
    const int rx = std::clamp(gaussRadius(sx), 0, W), ry = std::clamp(gaussRadius(sy), 0, H);
    const bool across = rx > 0 && W > 1, down = ry > 0 && H > 1;
    if (!across && !down)
        return;
    // Each pass reads the picture as the last pass left it, so a pass writes
    // into the other of two planes.
    thread_local std::vector<uint8_t> t_other;
    std::vector<uint8_t> &otherPlane = t_other;
    otherPlane.resize(size_t(stride) * size_t(H) + 32);
    uint8_t *from = plane, *to = otherPlane.data();
    const auto code = [](int r) { return exactShortCode(uint32_t(2 * r + 1), uint32_t(255 * (2 * r + 1))); };
    const uint32_t codeX = across ? code(rx) : 2, codeY = down ? code(ry) : 2;
#if defined(__x86_64__) && defined(__GNUC__)
    const bool widest = havePlaneWidest() && !t_narrow && fast::detail::widestRows();
    const bool wide = !widest && !t_narrow && fast::detail::wideRows();
#else
    const bool widest = false, wide = false;
#endif
    for (int pass = 0; pass < 3; ++pass) {
        if (across) {
            afx::inBands(H, [&](int y0, int y1) {
                thread_local std::vector<uint8_t> t_pad;
                for (int y = y0; y < y1; ++y) {
                    const uint8_t *in = from + stride * y;
                    uint8_t *out = to + stride * y;
#if defined(__x86_64__) && defined(__GNUC__)
                    if (codeX & 1) {
                        const int edge = rx + 32;
                        t_pad.resize(size_t(W) + 2 * size_t(edge));
                        uint8_t *pad = t_pad.data();
                        std::fill_n(pad, edge, in[0]);
                        std::copy_n(in, W, pad + edge);
                        std::fill_n(pad + edge + W, edge, in[W - 1]);
                        const auto row = widest ? boxBytesRowWidest : wide ? boxBytesRowWide : boxBytesRowPlain;
                        row(pad + 32, out, W, rx, uint16_t(codeX >> 16), int((codeX >> 1) & 31));
                        continue;
                    }
#endif
                    boxBytesLine(in, 1, out, 1, W, rx);
                }
            });
            std::swap(from, to);
        }
        if (down) {
            afx::inBands(W, [&](int x0, int x1) {
                // Bands start on whole groups of 32 columns.
                const auto group = [W](int x) { return x >= W ? W : x / 32 * 32; };
                int x = group(x0);
                x1 = group(x1);
#if defined(__x86_64__) && defined(__GNUC__)
                if (widest && (codeY & 1))
                    for (; x + 32 <= x1; x += 32)
                        boxBytesColumnsWidest(from + x, to + x, stride, H, ry, uint16_t(codeY >> 16),
                                              int((codeY >> 1) & 31));
                if (wide && (codeY & 1))
                    for (; x + 16 <= x1; x += 16)
                        boxBytesColumnsWide(from + x, to + x, stride, H, ry, uint16_t(codeY >> 16),
                                            int((codeY >> 1) & 31));
                if (codeY & 1)
                    for (; x + 8 <= x1; x += 8)
                        boxBytesColumnsPlain(from + x, to + x, stride, H, ry, uint16_t(codeY >> 16),
                                             int((codeY >> 1) & 31));
#endif
                for (; x < x1; ++x)
                    boxBytesLine(from + x, stride, to + x, stride, H, ry);
            });
            std::swap(from, to);
        }
    }
    if (from != plane)
        afx::inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::copy_n(from + stride * y, W, plane + stride * y);
        });
}

} // namespace editor::vfx
