#include "editor/effects/pixelops.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace editor::vfx {

namespace {

// n / d for every sum n of a box of d bytes (0 .. 255 d), looked up.
struct BoxDivider {
    explicit BoxDivider(int d)
        : quotients(size_t(255) * size_t(d) + 1)
    {
        for (int q = 0; q < 256; ++q)
            std::fill_n(quotients.begin() + qsizetype(q) * d, q < 255 ? d : 1, uint8_t(q));
    }
    uint32_t operator()(int n) const { return quotients[size_t(n)]; }
    std::vector<uint8_t> quotients;
#if defined(__SSE2__)
    // Up to this box, (n + 0.5) / d in floats is within 3.1e-5 of the exact
    // quotient and at least 0.5 / d from an integer: truncating it is exact.
    static constexpr int kFloatBox = 4097;
    bool simd = int(quotients.size() / 255) <= kFloatBox;
    __m128 inverse = _mm_set1_ps(1.f / float(quotients.size() / 255));
#endif
};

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

// The running-box pass down columns x0..x1 of the picture, row by row so the
// reads stay sequential; src is an unchanged copy of the picture's words.
void boxColumns(uint32_t *bits, qsizetype stride, const uint32_t *src, int W, int H, int x0, int x1, int r,
                const BoxDivider &div, std::vector<int> &sums)
{
    const int n = x1 - x0;
    sums.assign(size_t(n) * 4, 0);
    auto srcRow = [&](int j) { return src + qsizetype(std::clamp(j, 0, H - 1)) * W + x0; };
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
            uint32_t *line = bits + stride * j + x0;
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
        uint32_t *line = bits + stride * j + x0;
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
    if (clamp) {
        x = std::min(std::max(x, 0.0), double(W - 1));
        y = std::min(std::max(y, 0.0), double(H - 1));
    } else if (x < -1 || y < -1 || x > W || y > H) {
        return 0;
    }
    const double fi = std::floor(x), fj = std::floor(y);
    const int i0 = int(fi), j0 = int(fj);
    const double fx = x - fi, fy = y - fj;
    const uint32_t p00 = pixelAt(img, i0, j0, clamp), p10 = pixelAt(img, i0 + 1, j0, clamp);
    const uint32_t p01 = pixelAt(img, i0, j0 + 1, clamp), p11 = pixelAt(img, i0 + 1, j0 + 1, clamp);
    return mixBilinear(p00, p10, p01, p11, fx, fy);
}

QImage boxBlur(const QImage &source, int rx, int ry, int passes)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int W = out.width(), H = out.height();
    if (W == 0 || H == 0)
        return out;
    rx = std::clamp(rx, 0, W);
    ry = std::clamp(ry, 0, H);
    auto *bits = reinterpret_cast<uint32_t *>(out.bits());
    const qsizetype stride = out.bytesPerLine() / 4;
    std::vector<uint32_t> copy;
    const BoxDivider divX(2 * rx + 1), divY(2 * ry + 1);
    for (int p = 0; p < passes; ++p) {
        if (rx > 0)
            afx::inBands(H, [&](int y0, int y1) {
                std::vector<uint32_t> scratch;
                for (int y = y0; y < y1; ++y)
                    boxRow(bits + stride * y, W, rx, divX, scratch);
            });
        if (ry > 0 && H > 1) {
            copy.resize(size_t(W) * size_t(H));
            for (int y = 0; y < H; ++y)
                std::copy_n(bits + stride * y, W, copy.data() + qsizetype(y) * W);
            afx::inBands(W, [&](int x0, int x1) {
                std::vector<int> sums;
                boxColumns(bits, stride, copy.data(), W, H, x0, x1, ry, divY, sums);
            });
        }
    }
    return out;
}

QImage gaussBlur(const QImage &source, double sx, double sy)
{
    auto radius = [](double s) {
        if (!(s >= 0.3))
            return 0;
        const double r = (std::sqrt(4 * s * s + 1) - 1) * 0.5;
        return r > 1e6 ? 1000000 : std::max(1, int(std::lround(r)));
    };
    return boxBlur(source, radius(sx), radius(sy), 3);
}

void median(QImage &picture, int passes)
{
    const int W = picture.width(), H = picture.height();
    if (passes < 1 || W == 0 || H == 0)
        return;
    picture.bits();
    for (int p = 0; p < passes; ++p) {
        const QImage copy = picture.copy();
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

} // namespace editor::vfx
