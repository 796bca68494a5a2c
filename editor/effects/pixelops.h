#pragma once

// Pixel loops and samplers the video effects share. Pictures are ARGB32
// premultiplied.

#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace editor::vfx {

inline uint32_t *rowOf(QImage &img, int y) { return reinterpret_cast<uint32_t *>(img.bits() + img.bytesPerLine() * y); }
inline const uint32_t *rowOf(const QImage &img, int y)
{
    return reinterpret_cast<const uint32_t *>(img.constBits() + img.bytesPerLine() * y);
}

// The word at (i, j); outside 0, or with clamp the nearest edge pixel.
uint32_t pixelAt(const QImage &img, int i, int j, bool clamp);

// Bilinear blend of the four nearest pixels (index convention). Non-finite
// positions give 0; so do positions past the border without clamp.
uint32_t sampleBilinear(const QImage &img, double x, double y, bool clamp);
// The four neighbours of a sample weighed by its fractions, channel by channel, rounded.
inline uint32_t mixBilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, double fx, double fy)
{
    if (fx == 0 && fy == 0)
        return p00;
    const double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
#if defined(__SSE2__)
    // Two channels a register, in the same order of products and sums.
    const __m128i z = _mm_setzero_si128();
    auto wide = [&](uint32_t p, __m128d &lo, __m128d &hi) {
        const __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), z), z);
        lo = _mm_cvtepi32_pd(v);
        hi = _mm_cvtepi32_pd(_mm_srli_si128(v, 8));
    };
    __m128d a00, b00, a10, b10, a01, b01, a11, b11;
    wide(p00, a00, b00), wide(p10, a10, b10), wide(p01, a01, b01), wide(p11, a11, b11);
    const __m128d k00 = _mm_set1_pd(w00), k10 = _mm_set1_pd(w10), k01 = _mm_set1_pd(w01), k11 = _mm_set1_pd(w11);
    const __m128d half = _mm_set1_pd(0.5);
    auto mix = [&](__m128d c00, __m128d c10, __m128d c01, __m128d c11) {
        const __m128d m = _mm_add_pd(
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(c10, k10), _mm_mul_pd(c00, k00)), _mm_mul_pd(c01, k01)),
            _mm_mul_pd(c11, k11));
        return _mm_cvttpd_epi32(_mm_add_pd(m, half));
    };
    const __m128i q = _mm_unpacklo_epi64(mix(a00, a10, a01, a11), mix(b00, b10, b01, b11));
    const __m128i w = _mm_packs_epi32(q, q);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
#else
    uint32_t out = 0;
    for (int sh = 24; sh >= 0; sh -= 8) {
        const double m = ((p10 >> sh) & 255) * w10 + ((p00 >> sh) & 255) * w00 + ((p01 >> sh) & 255) * w01
                         + ((p11 >> sh) & 255) * w11;
        out |= uint32_t(std::clamp(int(m + 0.5), 0, 255)) << sh;
    }
    return out;
#endif
}

// A copy of the picture made in bands into a picture this thread keeps in
// slot 0..3 (made anew only when the size or format changes): valid until the
// thread's next copy into the same slot.
const QImage &copyInBands(const QImage &picture, int slot = 0);

// The rows a gathering pass reads while it rewrites the picture: a shared
// picture is read where it is and written into a new buffer; only a picture
// of its own is copied first (copyInBands slot 0) and written in place.
class GatherPassage
{
public:
    explicit GatherPassage(QImage &picture)
        : m_copy(picture.isDetached() ? &copyInBands(picture) : nullptr), m_passage(picture)
    {
        m_bits = m_copy ? reinterpret_cast<const uint32_t *>(m_copy->constBits()) : m_passage.from(0);
        m_stride = (m_copy ? m_copy->bytesPerLine() : picture.bytesPerLine()) / 4;
    }
    bool ok() const { return m_passage.ok(); }
    const uint32_t *bits() const { return m_bits; }
    qsizetype stride() const { return m_stride; } // in words
    const uint32_t *from(int y) const { return m_bits + m_stride * y; }
    uint32_t *to(int y) const { return m_passage.to(y); }

private:
    const QImage *m_copy;
    const fast::Passage m_passage;
    const uint32_t *m_bits = nullptr;
    qsizetype m_stride = 0;
};

// sampleBilinear(img, x, y, false) for finite x and y of a picture given by
// its words, stride and size, inline for the loops that take many samples.
inline uint32_t sampleUnclamped(const uint32_t *bits, qsizetype stride, int W, int H, double x, double y)
{
    if (x < -1 || y < -1 || x > W || y > H)
        return 0;
    const double fi = std::floor(x), fj = std::floor(y);
    const int i0 = int(fi), j0 = int(fj);
    const double fx = x - fi, fy = y - fj;
    const bool in0 = i0 >= 0 && i0 < W, in1 = i0 + 1 >= 0 && i0 + 1 < W;
    const uint32_t *r0 = j0 >= 0 && j0 < H ? bits + stride * j0 : nullptr;
    const uint32_t *r1 = j0 + 1 >= 0 && j0 + 1 < H ? bits + stride * (j0 + 1) : nullptr;
    const uint32_t p00 = r0 && in0 ? r0[i0] : 0, p10 = r0 && in1 ? r0[i0 + 1] : 0;
    const uint32_t p01 = r1 && in0 ? r1[i0] : 0, p11 = r1 && in1 ? r1[i0 + 1] : 0;
    return mixBilinear(p00, p10, p01, p11, fx, fy);
}

inline uint32_t sampleClamped(const uint32_t *bits, qsizetype stride, int W, int H, double x, double y);

// Every pixel rewritten from a copy: map(x, y, sx, sy) gets a pixel centre
// and sets the source point (centre convention).
template<typename Map>
void warp(QImage &picture, Map map, bool clamp)
{
    const int W = picture.width(), H = picture.height();
    if (W <= 0 || H <= 0)
        return;
    const QImage &copy = copyInBands(picture);
    const auto *bits = reinterpret_cast<const uint32_t *>(copy.constBits());
    const qsizetype stride = copy.bytesPerLine() / 4;
    picture.bits();
    afx::inBands(H, [&](int y0, int y1) {
        for (int j = y0; j < y1; ++j) {
            uint32_t *row = rowOf(picture, j);
            for (int i = 0; i < W; ++i) {
                double sx = i + 0.5, sy = j + 0.5;
                map(i + 0.5, j + 0.5, sx, sy);
                const double x = sx - 0.5, y = sy - 0.5;
                if (!std::isfinite(x) || !std::isfinite(y))
                    row[i] = 0;
                else
                    row[i] = clamp ? sampleClamped(bits, stride, W, H, x, y) : sampleUnclamped(bits, stride, W, H, x, y);
            }
        }
    });
}

// The fast form of warp for maps worked out a row at a time: points(j, xs,
// ys) gives the span [from, to) of row j that moves and sets xs[i], ys[i]
// for each i in it to the point pixel i samples, with pixel centres at whole
// numbers (warp's sx - 0.5, sy - 0.5), in single precision; pixels outside
// the span keep their bytes. Both arrays have room for the row rounded up to
// a multiple of 8, so the span may be filled in groups of 8 from a multiple
// of 8. Samples are bilinear in 1/1024 of a pixel and rounded once, so they
// stay within a level or two of warp's; non-finite points give 0, and so do
// points past the border without clamp.
struct WarpSpan {
    int from = 0, to = 0;
};
using WarpRowPoints = WarpSpan (*)(const void *points, int j, float *xs, float *ys);
void warpRowsBy(QImage &picture, bool clamp, const void *points, WarpRowPoints rows);
template<typename Points>
void warpRows(QImage &picture, const Points &points, bool clamp)
{
    warpRowsBy(picture, clamp, &points, [](const void *p, int j, float *xs, float *ys) {
        return (*static_cast<const Points *>(p))(j, xs, ys);
    });
}
// Fetches the words a few rows below column i0 of row j0 (both inside the
// picture) into the cache: the next rows of a map that curves across the rows
// sample there first, where the hardware's prefetch streams find little to follow.
inline void fetchRowsAhead(const uint32_t *bits, qsizetype stride, int H, int i0, int j0)
{
    constexpr int kRowsAhead = 3;
    __builtin_prefetch(bits + stride * std::min(j0 + kRowsAhead, H - 1) + i0);
}
// n samples of that kind at the points xs, ys into out; wide lets it use
// AVX2 where the processor has it (the same bytes).
void sampleRowFixed(const uint32_t *bits, qsizetype stride, int W, int H, const float *xs, const float *ys, int n,
                    uint32_t *out, bool clamp, bool wide);

// sampleBilinear(img, x, y, true) of a picture given by its words, stride
// and a size of at least 1 x 1, inline for the loops that take many samples.
inline uint32_t sampleClamped(const uint32_t *bits, qsizetype stride, int W, int H, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    x = std::min(std::max(x, 0.0), double(W - 1));
    y = std::min(std::max(y, 0.0), double(H - 1));
    const double fi = std::floor(x), fj = std::floor(y);
    const int i0 = int(fi), j0 = int(fj);
    const double fx = x - fi, fy = y - fj;
    const int i1 = std::min(i0 + 1, W - 1);
    const uint32_t *r0 = bits + stride * j0, *r1 = bits + stride * std::min(j0 + 1, H - 1);
    const uint32_t p00 = r0[i0];
    if (fx == 0 && fy == 0)
        return p00;
    return mixBilinear(p00, r0[i1], r1[i0], r1[i1], fx, fy);
}

// Each pixel the mean of n clamped bilinear samples of a copy:
// point(x, y, j, sx, sy) for sample j of the pixel centre (x, y).
template<typename Point>
void gather(QImage &picture, int n, Point point)
{
    const int W = picture.width(), H = picture.height();
    if (n < 1 || W <= 0 || H <= 0)
        return;
    const QImage &copy = copyInBands(picture);
    const auto *bits = reinterpret_cast<const uint32_t *>(copy.constBits());
    const qsizetype stride = copy.bytesPerLine() / 4;
    picture.bits();
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = rowOf(picture, y);
            for (int x = 0; x < W; ++x) {
                // Sums of bytes: exact in integers as in doubles.
                int s[4] = {0, 0, 0, 0};
                for (int j = 0; j < n; ++j) {
                    double sx = x + 0.5, sy = y + 0.5;
                    point(x + 0.5, y + 0.5, j, sx, sy);
                    const uint32_t p = sampleClamped(bits, stride, W, H, sx - 0.5, sy - 0.5);
                    s[0] += int(p >> 24), s[1] += int((p >> 16) & 255), s[2] += int((p >> 8) & 255), s[3] += int(p & 255);
                }
                uint32_t out = 0;
                for (int c = 0; c < 4; ++c)
                    out = (out << 8) | std::min(255u, uint32_t(double(s[c]) / n + 0.5));
                row[x] = out;
            }
        }
    });
}

// A sample at the same offset from every pixel: the offset's floor and its
// fraction in 1/256 along each axis. Non-finite offsets sample nothing.
struct ShiftTap {
    int dx = 0, dy = 0;
    int wx = 0, wy = 0;
    bool none = false;
};
ShiftTap shiftTap(double ox, double oy);

// The sample of tap t for pixel (i, j): a linear step across between the
// columns i + dx and i + dx + 1, then one down between the rows j + dy and
// j + dy + 1, each step c0 (256 - w) + c1 w rounded to a byte; positions are
// limited to the picture, so the border repeats. The definition the fast rows follow.
inline uint32_t sampleShifted(const uint32_t *bits, qsizetype stride, int W, int H, int i, int j, const ShiftTap &t)
{
    if (t.none)
        return 0;
    const qint64 c0 = std::clamp<qint64>(qint64(i) + t.dx, 0, W - 1), c1 = std::clamp<qint64>(qint64(i) + t.dx + 1, 0, W - 1);
    const qint64 r0 = std::clamp<qint64>(qint64(j) + t.dy, 0, H - 1), r1 = std::clamp<qint64>(qint64(j) + t.dy + 1, 0, H - 1);
    const uint32_t *a = bits + stride * r0, *b = bits + stride * r1;
    uint32_t out = 0;
    for (int sh = 0; sh <= 24; sh += 8) {
        auto across = [&](const uint32_t *row) {
            return ((row[c0] >> sh & 255) * uint32_t(256 - t.wx) + (row[c1] >> sh & 255) * uint32_t(t.wx) + 128) >> 8;
        };
        const uint32_t top = across(a), bottom = across(b);
        out |= ((top * uint32_t(256 - t.wy) + bottom * uint32_t(t.wy) + 128) >> 8) << sh;
    }
    return out;
}

// Row j of the samples of one tap, W words, from a picture of W x H words.
void shiftedRow(const uint32_t *bits, qsizetype stride, int W, int H, int j, const ShiftTap &t, uint32_t *out);

// Each pixel the mean of its n taps' samples of a copy, each channel
// floor(sum / n + 0.5); n is 1..48.
void gatherShifted(QImage &picture, const ShiftTap *taps, int n);

// A word's four bytes in the 16-bit fields of a 64-bit integer and back, so
// that a byte-weighted sum of words takes one multiply a word.
inline uint64_t spreadWord(uint32_t p) { return (uint64_t(p) | (uint64_t(p) << 24)) & 0x00FF00FF00FF00FFull; }
inline uint32_t packSpread(uint64_t v) { return uint32_t(v | (v >> 24)); }
// c0 (256 - w) + c1 w rounded to bytes, field by field (w in 0..256).
inline uint64_t stepSpread(uint64_t c0, uint64_t c1, uint32_t w)
{
    return ((c0 * (256 - w) + c1 * w + 0x0080008000800080ull) >> 8) & 0x00FF00FF00FF00FFull;
}

// The sample at (x, y) of a picture of W x H words (at least 1 x 1), with
// the position clamped to the picture and taken in 1/256 of a pixel: a
// linear step across, then one down, each rounded to a byte, as
// sampleShifted does. Non-finite positions give 0.
inline uint64_t sampleQuantizedSpread(const uint32_t *bits, qsizetype stride, int W, int H, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    x = std::min(std::max(x, 0.0), double(W - 1));
    y = std::min(std::max(y, 0.0), double(H - 1));
    const int X = int(x * 256 + 0.5), Y = int(y * 256 + 0.5);
    const int i0 = X >> 8, j0 = Y >> 8;
    const uint32_t wx = uint32_t(X & 255), wy = uint32_t(Y & 255);
    const int i1 = std::min(i0 + 1, W - 1);
    const uint32_t *r0 = bits + stride * j0;
    const uint64_t top = wx ? stepSpread(spreadWord(r0[i0]), spreadWord(r0[i1]), wx) : spreadWord(r0[i0]);
    if (!wy)
        return top;
    const uint32_t *r1 = bits + stride * std::min(j0 + 1, H - 1);
    const uint64_t bottom = wx ? stepSpread(spreadWord(r1[i0]), spreadWord(r1[i1]), wx) : spreadWord(r1[i0]);
    return stepSpread(top, bottom, wy);
}

// floor(s / n + 0.5) = (2 s + n) div 2 n for each byte sum s of n samples
// (n of 1..256), by a multiply exact for every numerator below 2^32.
struct SampleMean {
    explicit SampleMean(int count)
        : n(uint64_t(count))
    {
        const uint64_t d = 2 * n;
        int l = 0;
        while ((uint64_t(1) << l) < d)
            ++l;
        shift = 32 + l;
        m = ((uint64_t(1) << shift) + d - 1) / d;
    }
    uint32_t operator()(uint64_t sums) const
    {
        uint64_t v = 0;
        for (int f = 0; f < 4; ++f)
            v |= uint64_t(of(uint32_t(sums >> (16 * f)) & 0xFFFF)) << (16 * f);
        return packSpread(v);
    }
    // The mean of one channel's sum.
    uint32_t of(uint32_t s) const { return uint32_t(((2 * uint64_t(s) + n) * m) >> shift); }
    uint64_t n;
    uint64_t m = 0;
    int shift = 0;
};

// Each pixel the mean of n quantized samples of a copy (n of 1..256):
// point(x, y, j, sx, sy) for sample j of the pixel centre (x, y), sampled at
// (sx - 0.5, sy - 0.5) through sampleQuantizedSpread.
template<typename Point>
void gatherQuantized(QImage &picture, int n, Point point)
{
    const int W = picture.width(), H = picture.height();
    if (n < 1 || n > 256 || W <= 0 || H <= 0)
        return;
    const QImage &copy = copyInBands(picture);
    const auto *bits = reinterpret_cast<const uint32_t *>(copy.constBits());
    const qsizetype stride = copy.bytesPerLine() / 4;
    const SampleMean mean(n);
    picture.bits();
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = rowOf(picture, y);
            for (int x = 0; x < W; ++x) {
                uint64_t sums = 0;
                for (int j = 0; j < n; ++j) {
                    double sx = x + 0.5, sy = y + 0.5;
                    point(x + 0.5, y + 0.5, j, sx, sy);
                    sums += sampleQuantizedSpread(bits, stride, W, H, sx - 0.5, sy - 0.5);
                }
                row[x] = mean(sums);
            }
        }
    });
}

// Each pixel f(pixel, second's pixel at the same place, x, y).
template<typename F>
void combine(QImage &picture, const QImage &second, F f)
{
    const int W = std::min(picture.width(), second.width());
    const int H = std::min(picture.height(), second.height());
    picture.bits();
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = rowOf(picture, y);
            const uint32_t *o = rowOf(second, y);
            for (int x = 0; x < W; ++x)
                row[x] = f(row[x], o[x], x, y);
        }
    });
}

// Each pixel scaled by its coverage(x, y), clamped to 0..1.
template<typename F>
void keepAlpha(QImage &picture, F coverage)
{
    const int W = picture.width();
    picture.bits();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = rowOf(picture, y);
            for (int x = 0; x < W; ++x) {
                const float k = afx::clamp01(float(coverage(x, y)));
                if (k >= 1.f)
                    continue;
                const uint32_t p = row[x];
                uint32_t out = 0;
                for (int sh = 24; sh >= 0; sh -= 8)
                    out |= uint32_t(float((p >> sh) & 255) * k + 0.5f) << sh;
                row[x] = out;
            }
        }
    });
}

// Makes the box passes started on this thread keep to 128-bit vectors while
// it lives, where they would take 256-bit ones, so tests can compare both.
class ScopedNarrowVectors
{
public:
    ScopedNarrowVectors();
    ~ScopedNarrowVectors();
    ScopedNarrowVectors(const ScopedNarrowVectors &) = delete;
    ScopedNarrowVectors &operator=(const ScopedNarrowVectors &) = delete;

private:
    bool m_previous;
};

// Repeated running-box passes (horizontal radius rx, vertical ry); a new picture.
QImage boxBlur(const QImage &source, int rx, int ry, int passes);
// Three box passes approximating a Gaussian of the given standard deviations.
QImage gaussBlur(const QImage &source, double sx, double sy);
// The same two blurs written over the picture itself: the same bytes without
// a new picture.
void boxBlurInPlace(QImage &picture, int rx, int ry, int passes);
void gaussBlurInPlace(QImage &picture, double sx, double sy);
// gaussBlur written into target, which is made anew only when its size or
// format differs (scratch pictures kept between calls).
void gaussBlurInto(const QImage &source, QImage &target, double sx, double sy);
// gaussBlur on one plane of bytes (W bytes a row, stride apart), in place:
// the bytes each channel of gaussBlur gets from that channel alone.
void gaussBlurPlane(uint8_t *plane, qsizetype stride, int W, int H, double sx, double sy);
// The box radius each of the Gaussian blur's three passes uses for a strength s.
int gaussRadius(double s);
// passes rounds of the 3 x 3 per-channel median.
void median(QImage &picture, int passes);

// Non-finite or out-of-range doubles to an int in [lo, hi] (NaN to lo).
inline int clampedRound(double v, int lo, int hi)
{
    if (!(v >= lo))
        return lo;
    if (v >= hi)
        return hi;
    return int(std::lround(v));
}

} // namespace editor::vfx
