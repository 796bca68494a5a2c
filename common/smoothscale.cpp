#include "common/smoothscale.h"

#include "common/bands.h"
#include "common/vectorforms.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The arithmetic is Qt's fixed-point area sampler for ARGB pictures: along an
// axis that shrinks, each output pixel sums a run of source pixels with
// weights in 1/16384ths; along an axis that grows (or stays), it mixes two
// neighbours in 1/256ths. Qt's own order of the two axes and its shifts
// between them are kept, so every truncation falls where it falls in Qt:
//
//   both shrink:          columns, >> 4, then rows, >> 24
//   columns shrink only:  columns, then rows, >> 22
//   rows shrink only:     rows and columns, >> 22 (no shift in between)
//   neither shrinks:      rows, >> 8, then columns, >> 8
//
// Each pass's weights sum to 16384 or 256, so no sum leaves 32 bits unsigned.

namespace {

// One axis: for each output position, the source positions it reads (a run
// starting at first) and their weights.
struct Axis
{
    bool up = false;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset;
    std::vector<quint16> weight;
    // For a growing axis: both taps as index and weight, the second a copy of
    // the first with weight 0 where Qt reads only one pixel.
    std::vector<int> second;
    std::vector<quint16> w0, w1;
    // The weights as the wide kernels read them: for a growing axis eight
    // 16-bit words (w0, w1) x 4 a position; for a shrinking one the same for
    // each pair of taps, a lone last tap paired with 0, from pairOffset.
    std::vector<qint16> pairs;
    std::vector<int> pairOffset;
    // For a shrinking axis, the taps four at a time (16 words each, zero
    // past the last tap), from quadOffset; -1 where reading four pixels at
    // a time would pass the end of the source row.
    std::vector<qint16> quads;
    std::vector<int> quadOffset;
    // For a growing axis, eight positions at a time whose neighbours lie
    // within eight source pixels of the block's first: that first, and for
    // each block both neighbours' places from it (8 + 8 ints) and the
    // weights as 16 words of each (256 - frac, then frac) for the pixels
    // 0, 1, 4, 5 and 2, 3, 6, 7; base -1 where a block's neighbours spread
    // further.
    std::vector<int> blockBase;
    std::vector<qint32> blockPlaces;
    std::vector<quint16> blockWeights;
    int widest = 1;
};

void planBlocks(Axis &axis)
{
    const int d = int(axis.first.size());
    const int blocks = d / 8;
    axis.blockBase.assign(size_t(blocks), -1);
    axis.blockPlaces.assign(size_t(blocks) * 16, 0);
    axis.blockWeights.assign(size_t(blocks) * 64, 0);
    static const int kOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    for (int b = 0; b < blocks; ++b) {
        const int i0 = 8 * b;
        const int base = axis.first[size_t(i0)];
        if (axis.second[size_t(i0 + 7)] - base > 7)
            continue;
        axis.blockBase[size_t(b)] = base;
        qint32 *places = axis.blockPlaces.data() + 16 * b;
        quint16 *weights = axis.blockWeights.data() + 64 * b;
        for (int j = 0; j < 8; ++j) {
            places[j] = axis.first[size_t(i0 + j)] - base;
            places[8 + j] = axis.second[size_t(i0 + j)] - base;
        }
        for (int slot = 0; slot < 8; ++slot) {
            const int j = kOrder[slot];
            // Words 0..15 of the low half take pixels 0, 1, 4, 5 (lanes of
            // two pixels each); words 16..31 take 2, 3, 6, 7.
            const int half = slot < 4 ? 0 : 1;
            const int inHalf = slot % 4;
            for (int c = 0; c < 4; ++c) {
                weights[half * 16 + inHalf * 4 + c] = axis.w0[size_t(i0 + j)];
                weights[32 + half * 16 + inHalf * 4 + c] = axis.w1[size_t(i0 + j)];
            }
        }
    }
}

void addPair(std::vector<qint16> &to, int a, int b)
{
    for (int c = 0; c < 4; ++c) {
        to.push_back(qint16(a));
        to.push_back(qint16(b));
    }
}

void addPair(Axis &axis, int a, int b)
{
    addPair(axis.pairs, a, b);
}

bool planAxis(int s, int d, Axis &axis)
{
    axis.up = d >= s;
    axis.first.resize(size_t(d));
    axis.count.resize(size_t(d));
    axis.offset.resize(size_t(d));
    axis.weight.clear();
    axis.pairs.clear();
    axis.pairOffset.resize(size_t(d));
    axis.quads.clear();
    axis.quadOffset.assign(size_t(d), -1);
    const qint64 inc = (qint64(s) << 16) / d;
    if (axis.up) {
        axis.second.resize(size_t(d));
        axis.w0.resize(size_t(d));
        axis.w1.resize(size_t(d));
        qint64 val = 0x8000LL * s / d - 0x8000;
        for (int i = 0; i < d; ++i) {
            const qint64 pos = val >> 16;
            const int at = int(std::max<qint64>(pos, 0));
            const int frac = pos < 0 || pos >= s - 1 ? 0 : int((val >> 8) & 0xff);
            axis.first[size_t(i)] = at;
            axis.offset[size_t(i)] = int(axis.weight.size());
            if (frac > 0) {
                axis.count[size_t(i)] = 2;
                axis.weight.push_back(quint16(256 - frac));
                axis.weight.push_back(quint16(frac));
                axis.second[size_t(i)] = at + 1;
                axis.w0[size_t(i)] = quint16(256 - frac);
                axis.w1[size_t(i)] = quint16(frac);
            } else {
                axis.count[size_t(i)] = 1;
                axis.weight.push_back(256);
                axis.second[size_t(i)] = at;
                axis.w0[size_t(i)] = 256;
                axis.w1[size_t(i)] = 0;
            }
            axis.pairOffset[size_t(i)] = int(axis.pairs.size());
            addPair(axis, axis.w0[size_t(i)], axis.w1[size_t(i)]);
            if (at + axis.count[size_t(i)] > s)
                return false;
            val += inc;
        }
        axis.widest = 2;
        planBlocks(axis);
        return true;
    }
    const int cp = int(((qint64(d) << 14) + s - 1) / s);
    qint64 val = 0;
    axis.widest = 1;
    for (int i = 0; i < d; ++i) {
        const int at = int(val >> 16);
        const int ap = int(((0x10000 - (val & 0xffff)) * cp) >> 16);
        axis.first[size_t(i)] = at;
        axis.offset[size_t(i)] = int(axis.weight.size());
        axis.weight.push_back(quint16(ap));
        int j = (1 << 14) - ap;
        for (; j > cp; j -= cp)
            axis.weight.push_back(quint16(cp));
        axis.weight.push_back(quint16(j));
        const int n = int(axis.weight.size()) - axis.offset[size_t(i)];
        axis.count[size_t(i)] = n;
        axis.widest = std::max(axis.widest, n);
        axis.pairOffset[size_t(i)] = int(axis.pairs.size());
        const quint16 *w = axis.weight.data() + axis.offset[size_t(i)];
        for (int t = 0; t < n; t += 2)
            addPair(axis, w[t], t + 1 < n ? w[t + 1] : 0);
        if (at + (n + 3) / 4 * 4 <= s) {
            axis.quadOffset[size_t(i)] = int(axis.quads.size());
            for (int t = 0; t < n; t += 4) {
                addPair(axis.quads, w[t], t + 1 < n ? w[t + 1] : 0);
                addPair(axis.quads, t + 2 < n ? w[t + 2] : 0, t + 3 < n ? w[t + 3] : 0);
            }
        }
        if (at < 0 || at + n > s)
            return false;
        val += inc;
    }
    return true;
}

#define JORV_ALWAYS_INLINE inline __attribute__((always_inline))
#define JORV_WIDE __attribute__((target("avx2")))

// Columns of one source row summed into `out`, 4 lanes a pixel.
JORV_ALWAYS_INLINE void columnsFromPixelsBody(const uchar *row, const Axis &x, int shift, quint32 *out)
{
    const int n = int(x.first.size());
    for (int i = 0; i < n; ++i) {
        const uchar *p = row + 4 * qsizetype(x.first[size_t(i)]);
        const quint16 *w = x.weight.data() + x.offset[size_t(i)];
        const int taps = x.count[size_t(i)];
        quint32 a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        for (int t = 0; t < taps; ++t) {
            const quint32 wt = w[t];
            a0 += p[4 * t] * wt;
            a1 += p[4 * t + 1] * wt;
            a2 += p[4 * t + 2] * wt;
            a3 += p[4 * t + 3] * wt;
        }
        quint32 *o = out + 4 * i;
        o[0] = a0 >> shift;
        o[1] = a1 >> shift;
        o[2] = a2 >> shift;
        o[3] = a3 >> shift;
    }
}

// Rows of sums (already made by the column pass) mixed into bytes.
JORV_ALWAYS_INLINE void rowsFromSumsBody(const quint32 *const *rows, const quint16 *w, int n, int lanes, int shift,
                                         quint32 *acc, uchar *out)
{
    const quint32 *r0 = rows[0];
    const quint32 w0 = w[0];
    for (int i = 0; i < lanes; ++i)
        acc[i] = r0[i] * w0;
    for (int k = 1; k < n; ++k) {
        const quint32 *r = rows[k];
        const quint32 wk = w[k];
        for (int i = 0; i < lanes; ++i)
            acc[i] += r[i] * wk;
    }
    for (int i = 0; i < lanes; ++i)
        out[i] = uchar(acc[i] >> shift);
}

// Source rows summed, 4 lanes a pixel.
JORV_ALWAYS_INLINE void rowsFromPixelsBody(const uchar *const *rows, const quint16 *w, int n, int lanes, quint32 *out)
{
    const uchar *r0 = rows[0];
    const quint32 w0 = w[0];
    for (int i = 0; i < lanes; ++i)
        out[i] = r0[i] * w0;
    for (int k = 1; k < n; ++k) {
        const uchar *r = rows[k];
        const quint32 wk = w[k];
        for (int i = 0; i < lanes; ++i)
            out[i] += r[i] * wk;
    }
}

// Columns of a row of sums mixed from two neighbours into bytes.
JORV_ALWAYS_INLINE void columnsFromSumsBody(const quint32 *in, const Axis &x, int shift, uchar *out)
{
    const int n = int(x.first.size());
    const int *f0 = x.first.data();
    const int *f1 = x.second.data();
    const quint16 *w0 = x.w0.data();
    const quint16 *w1 = x.w1.data();
    for (int i = 0; i < n; ++i) {
        const quint32 *a = in + 4 * qsizetype(f0[i]);
        const quint32 *b = in + 4 * qsizetype(f1[i]);
        const quint32 u = w0[i];
        const quint32 v = w1[i];
        for (int c = 0; c < 4; ++c)
            out[4 * i + c] = uchar((a[c] * u + b[c] * v) >> shift);
    }
}

// Two source rows mixed into bytes.
JORV_ALWAYS_INLINE void rowsMix8Body(const uchar *r0, const uchar *r1, quint32 w0, quint32 w1, int lanes, uchar *out)
{
    for (int i = 0; i < lanes; ++i)
        out[i] = uchar(quint16(r0[i] * w0 + r1[i] * w1) >> 8);
}

// Columns of a row of bytes mixed from two neighbours into bytes, from
// output pixel `from` on.
JORV_ALWAYS_INLINE void columnsMix8Body(const uchar *in, const Axis &x, int from, uchar *out)
{
    const int n = int(x.first.size());
    const int *f0 = x.first.data();
    const int *f1 = x.second.data();
    const quint16 *w0 = x.w0.data();
    const quint16 *w1 = x.w1.data();
    for (int i = from; i < n; ++i) {
        const uchar *a = in + 4 * qsizetype(f0[i]);
        const uchar *b = in + 4 * qsizetype(f1[i]);
        const quint32 u = w0[i];
        const quint32 v = w1[i];
        for (int c = 0; c < 4; ++c)
            out[4 * i + c] = uchar((a[c] * u + b[c] * v) >> 8);
    }
}

void columnsFromPixelsPlain(const uchar *row, const Axis &x, int shift, quint32 *out)
{
    columnsFromPixelsBody(row, x, shift, out);
}

// Four taps at a time where the row allows, else two: the pixels' channels
// interleaved in pairs and multiplied and added in one step with the pairs
// of weights.
JORV_WIDE void columnsFromPixelsWide(const uchar *row, const Axis &x, int shift, quint32 *out)
{
    const __m128i interleave = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m128i by = _mm_cvtsi32_si128(shift);
    const int n = int(x.first.size());
    for (int i = 0; i < n; ++i) {
        const uchar *p = row + 4 * qsizetype(x.first[size_t(i)]);
        const int taps = x.count[size_t(i)];
        const int quad = x.quadOffset[size_t(i)];
        __m128i acc;
        if (quad >= 0) {
            const qint16 *w = x.quads.data() + quad;
            __m256i wide = _mm256_setzero_si256();
            for (int t = 0; t < taps; t += 4, w += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4 * t));
                const __m256i words = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(v, interleave));
                wide = _mm256_add_epi32(wide,
                                        _mm256_madd_epi16(words,
                                                          _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w))));
            }
            acc = _mm_add_epi32(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
        } else {
            const qint16 *w = x.pairs.data() + x.pairOffset[size_t(i)];
            acc = _mm_setzero_si128();
            int t = 0;
            for (; t + 2 <= taps; t += 2, w += 8) {
                __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 4 * t));
                v = _mm_cvtepu8_epi16(_mm_shuffle_epi8(v, interleave));
                acc = _mm_add_epi32(acc, _mm_madd_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i *>(w))));
            }
            if (t < taps) {
                int one;
                std::memcpy(&one, p + 4 * t, 4);
                const __m128i v = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(one));
                acc = _mm_add_epi32(acc, _mm_madd_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i *>(w))));
            }
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * i), _mm_srl_epi32(acc, by));
    }
}

void rowsFromSumsPlain(const quint32 *const *rows, const quint16 *w, int n, int lanes, int shift, quint32 *acc,
                       uchar *out)
{
    rowsFromSumsBody(rows, w, n, lanes, shift, acc, out);
}
JORV_WIDE void rowsFromSumsWide(const quint32 *const *rows, const quint16 *w, int n, int lanes, int shift, quint32 *acc,
                                uchar *out)
{
    rowsFromSumsBody(rows, w, n, lanes, shift, acc, out);
}
void rowsFromPixelsPlain(const uchar *const *rows, const quint16 *w, int n, int lanes, quint32 *out)
{
    rowsFromPixelsBody(rows, w, n, lanes, out);
}
JORV_WIDE void rowsFromPixelsWide(const uchar *const *rows, const quint16 *w, int n, int lanes, quint32 *out)
{
    rowsFromPixelsBody(rows, w, n, lanes, out);
}
void columnsFromSumsPlain(const quint32 *in, const Axis &x, int shift, uchar *out)
{
    columnsFromSumsBody(in, x, shift, out);
}
JORV_WIDE void columnsFromSumsWide(const quint32 *in, const Axis &x, int shift, uchar *out)
{
    columnsFromSumsBody(in, x, shift, out);
}
void rowsMix8Plain(const uchar *r0, const uchar *r1, quint32 w0, quint32 w1, int lanes, uchar *out)
{
    rowsMix8Body(r0, r1, w0, w1, lanes, out);
}
JORV_WIDE void rowsMix8Wide(const uchar *r0, const uchar *r1, quint32 w0, quint32 w1, int lanes, uchar *out)
{
    rowsMix8Body(r0, r1, w0, w1, lanes, out);
}
void columnsMix8Plain(const uchar *in, const Axis &x, uchar *out)
{
    columnsMix8Body(in, x, 0, out);
}

// The pixel pairs from f[0] and from f[1], channels interleaved, as 16 words.
JORV_WIDE inline __m256i twoPairs(const uchar *in, const int *f, __m128i interleave)
{
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + 4 * qsizetype(f[0])));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + 4 * qsizetype(f[1])));
    return _mm256_cvtepu8_epi16(_mm_shuffle_epi8(_mm_unpacklo_epi64(a, b), interleave));
}

// Eight output pixels at a time where their neighbours are near together,
// else four, each from its pair of neighbours (the row holds eight pixels
// more than the source, so no load reads past it).
JORV_WIDE void columnsMix8Wide(const uchar *in, const Axis &x, uchar *out)
{
    const __m128i interleave = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const int n = int(x.first.size());
    const int *f = x.first.data();
    const qint16 *w = x.pairs.data();
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const int base = x.blockBase[size_t(i / 8)];
        if (base >= 0) {
            // Both neighbours of each of the eight from one load of eight
            // source pixels, mixed in 16-bit words.
            const qint32 *places = x.blockPlaces.data() + 2 * i;
            const __m256i *weights = reinterpret_cast<const __m256i *>(x.blockWeights.data() + 8 * i);
            const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 4 * qsizetype(base)));
            const __m256i left =
                _mm256_permutevar8x32_epi32(src, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(places)));
            const __m256i right =
                _mm256_permutevar8x32_epi32(src, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(places + 8)));
            const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(left, zero),
                                                                                     _mm256_loadu_si256(weights)),
                                                                  _mm256_mullo_epi16(_mm256_unpacklo_epi8(right, zero),
                                                                                     _mm256_loadu_si256(weights + 2))),
                                                 8);
            const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(left, zero),
                                                                                     _mm256_loadu_si256(weights + 1)),
                                                                  _mm256_mullo_epi16(_mm256_unpackhi_epi8(right, zero),
                                                                                     _mm256_loadu_si256(weights + 3))),
                                                 8);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * i), _mm256_packus_epi16(lo, hi));
            continue;
        }
        for (int j = i; j < i + 8; j += 4) {
            __m256i a = _mm256_madd_epi16(twoPairs(in, f + j, interleave),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w + 8 * j)));
            __m256i b = _mm256_madd_epi16(twoPairs(in, f + j + 2, interleave),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w + 8 * j + 16)));
            a = _mm256_srli_epi32(a, 8);
            b = _mm256_srli_epi32(b, 8);
            __m256i p = _mm256_packus_epi32(a, b);
            p = _mm256_packus_epi16(p, p);
            p = _mm256_permutevar8x32_epi32(p, order);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * j), _mm256_castsi256_si128(p));
        }
    }
    for (; i + 4 <= n; i += 4) {
        __m256i a = _mm256_madd_epi16(twoPairs(in, f + i, interleave),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w + 8 * i)));
        __m256i b = _mm256_madd_epi16(twoPairs(in, f + i + 2, interleave),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(w + 8 * i + 16)));
        a = _mm256_srli_epi32(a, 8);
        b = _mm256_srli_epi32(b, 8);
        __m256i p = _mm256_packus_epi32(a, b);
        p = _mm256_packus_epi16(p, p);
        p = _mm256_permutevar8x32_epi32(p, order);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * i), _mm256_castsi256_si128(p));
    }
    columnsMix8Body(in, x, i, out);
}

struct Kernels
{
    decltype(&columnsFromPixelsPlain) columnsFromPixels;
    decltype(&rowsFromSumsPlain) rowsFromSums;
    decltype(&rowsFromPixelsPlain) rowsFromPixels;
    decltype(&columnsFromSumsPlain) columnsFromSums;
    decltype(&rowsMix8Plain) rowsMix8;
    decltype(&columnsMix8Plain) columnsMix8;
};

const Kernels &kernels()
{
    static const Kernels k = vectorforms::avx2()
        ? Kernels{columnsFromPixelsWide, rowsFromSumsWide, rowsFromPixelsWide,
                  columnsFromSumsWide,   rowsMix8Wide,     columnsMix8Wide}
        : Kernels{columnsFromPixelsPlain, rowsFromSumsPlain, rowsFromPixelsPlain,
                  columnsFromSumsPlain,   rowsMix8Plain,     columnsMix8Plain};
    return k;
}

// Per-thread working rows, kept from call to call.
struct Scratch
{
    std::vector<quint32> sums;
    std::vector<int> tags;
    std::vector<quint32> acc;
    std::vector<uchar> bytes;
};

Scratch &scratch()
{
    thread_local Scratch s;
    return s;
}

} // namespace

struct SmoothScale::Plan
{
    QImage source;
    QSize size;
    Axis x, y;
    bool valid = false;
};

SmoothScale::SmoothScale(const QImage &source, const QSize &size)
    : m_plan(std::make_unique<Plan>())
{
    Plan &p = *m_plan;
    p.source = source;
    p.size = size;
    if (source.isNull() || size.isEmpty() || source.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    p.valid = planAxis(source.width(), size.width(), p.x) && planAxis(source.height(), size.height(), p.y);
}

SmoothScale::~SmoothScale() = default;

bool SmoothScale::isValid() const
{
    return m_plan->valid;
}

QSize SmoothScale::size() const
{
    return m_plan->size;
}

void SmoothScale::rows(int y0, int y1, uchar *out, qsizetype stride) const
{
    const Plan &p = *m_plan;
    if (!p.valid)
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, p.size.height());
    const Kernels &k = kernels();
    const uchar *bits = p.source.constBits();
    const qsizetype line = p.source.bytesPerLine();
    const int dw = p.size.width();
    const int sw = p.source.width();
    Scratch &s = scratch();
    const quint32 *sumRows[64];
    const uchar *pixelRows[64];
    std::vector<const quint32 *> manySums;
    std::vector<const uchar *> manyPixels;
    if (!p.x.up) {
        // Columns first, each source row's sums made once into a ring the
        // rows of one output row never outgrow.
        const int ring = p.y.widest;
        const size_t lanes = size_t(dw) * 4;
        s.sums.resize(size_t(ring) * lanes);
        s.tags.assign(size_t(ring), -1);
        s.acc.resize(lanes);
        const quint32 **rowsOf = sumRows;
        if (ring > 64) {
            manySums.resize(size_t(ring));
            rowsOf = manySums.data();
        }
        const int shift1 = p.y.up ? 0 : 4;
        const int shift2 = p.y.up ? 22 : 24;
        for (int y = y0; y < y1; ++y) {
            const int first = p.y.first[size_t(y)];
            const int n = p.y.count[size_t(y)];
            for (int t = 0; t < n; ++t) {
                const int r = first + t;
                const int slot = r % ring;
                quint32 *sums = s.sums.data() + size_t(slot) * lanes;
                if (s.tags[size_t(slot)] != r) {
                    k.columnsFromPixels(bits + r * line, p.x, shift1, sums);
                    s.tags[size_t(slot)] = r;
                }
                rowsOf[t] = sums;
            }
            k.rowsFromSums(rowsOf, p.y.weight.data() + p.y.offset[size_t(y)], n, int(lanes), shift2, s.acc.data(),
                           out + (y - y0) * stride);
        }
        return;
    }
    // Rows first over the narrower source, then each output pixel from two
    // neighbours.
    const int lanes = sw * 4;
    if (p.y.up) {
        s.bytes.resize(size_t(lanes) + 32);
        uchar *mixed = s.bytes.data();
        std::memset(mixed + lanes, 0, 32);
        for (int y = y0; y < y1; ++y) {
            const uchar *r0 = bits + p.y.first[size_t(y)] * line;
            const uchar *r1 = p.y.count[size_t(y)] > 1 ? r0 + line : r0;
            k.rowsMix8(r0, r1, p.y.w0[size_t(y)], p.y.w1[size_t(y)], lanes, mixed);
            k.columnsMix8(mixed, p.x, out + (y - y0) * stride);
        }
        return;
    }
    s.sums.resize(size_t(lanes));
    const uchar **rowsOf = pixelRows;
    if (p.y.widest > 64) {
        manyPixels.resize(size_t(p.y.widest));
        rowsOf = manyPixels.data();
    }
    for (int y = y0; y < y1; ++y) {
        const int first = p.y.first[size_t(y)];
        const int n = p.y.count[size_t(y)];
        for (int t = 0; t < n; ++t)
            rowsOf[t] = bits + (first + t) * line;
        k.rowsFromPixels(rowsOf, p.y.weight.data() + p.y.offset[size_t(y)], n, lanes, s.sums.data());
        k.columnsFromSums(s.sums.data(), p.x, 22, out + (y - y0) * stride);
    }
}

bool SmoothScale::scaleInto(const QImage &picture, QImage &out)
{
    if (out.size().isEmpty() || out.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const SmoothScale scale(picture, out.size());
    if (!scale.isValid())
        return false;
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const qint64 work = qint64(picture.width()) * picture.height() + qint64(out.width()) * out.height();
    const int count = int(std::clamp<qint64>(work >> 17, 1, bands::idealBandCount()));
    bands::run(out.height(), count, [&](int y0, int y1) { scale.rows(y0, y1, bits + y0 * stride, stride); });
    return true;
}

QImage SmoothScale::scaled(const QImage &picture, const QSize &size)
{
    if (picture.isNull())
        return {};
    const QSize to = size.expandedTo(QSize(1, 1));
    if (to == picture.size())
        return picture;
    if (picture.format() == QImage::Format_ARGB32_Premultiplied) {
        QImage out(to, QImage::Format_ARGB32_Premultiplied);
        if (!out.isNull() && scaleInto(picture, out)) {
            out.setDevicePixelRatio(picture.devicePixelRatio());
            out.setDotsPerMeterX(picture.dotsPerMeterX());
            out.setDotsPerMeterY(picture.dotsPerMeterY());
            for (const QString &key : picture.textKeys())
                out.setText(key, picture.text(key));
            return out;
        }
    }
    return picture.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
