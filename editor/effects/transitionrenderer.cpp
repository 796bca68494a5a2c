/*
 * Draws one frame of a transition between pictures A and B. transitionRenderer() and
 * transitionOver() look the kind up in a table of styles, make a Frame from the record and the
 * progress, and let the style fill rows in place or return a whole picture. The helpers before
 * them, such as crossfades, blurs and drawing under a transform, are what styles are built from.
 * Work is split into bands, so a pixel's value must not depend on its band. The AVX2 and SSE2
 * loops repeat the steps of the plain loops, so a change to one belongs in the others too.
 */
#include "editor/effects/transitionrenderer.h"
#include "editor/effects/colourops.h"

#include "common/bands.h"
#include "editor/effects/afx.h"
#include "editor/model/keyframe.h"
#include "editor/render/picturepool.h"
#include "editor/render/widepicture.h"

#include <QHash>
#include <QString>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace editor {

namespace transitions {

// Gives a direction index as a step of -1, 0 or 1 on either axis. Indices 0 to 3 are left, right,
// up and down, 4 to 7 the diagonals, which are longer than 1; unitDirection() evens that out.
void direction(int d, double &dx, double &dy)
{
    static constexpr int kVectors[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // A negative index counts as 0 and a large one wraps round: -3 gives 0, 9 gives 1. The clamp
    // comes first because % keeps the sign in C++, and a negative remainder would index before the
    // table.
    const int i = std::max(d, 0) % 8;
    dx = kVectors[i][0];
    dy = kVectors[i][1];
}

// The same direction at length 1, so that a move along a diagonal covers the same distance as one
// along an axis: index 7 is (1, 1) in direction() and about (0.707, 0.707) here.
void unitDirection(int d, double &ux, double &uy)
{
    // Made on the first call and kept; C++ lets one thread fill a local static while others wait,
    // so bands may call this together. No vector in the table is (0, 0), so the length is not
    // zero.
    static const std::array<std::array<double, 2>, 8> units = [] {
        std::array<std::array<double, 2>, 8> t{};
        for (int i = 0; i < 8; ++i) {
            double dx, dy;
            direction(i, dx, dy);
            const double len = std::hypot(dx, dy);
            t[size_t(i)] = {dx / len, dy / len};
        }
        return t;
    }();
    const auto &u = units[size_t(std::max(d, 0) % 8)];
    ux = u[0];
    uy = u[1];
}

// Scrambles 32 bits. The xor shifts and the multiplications by odd numbers can be undone modulo
// 2^32, so two different inputs give two different outputs. Zero stays zero; the constant that
// hash3() adds moves c = 0 off that point.
uint32_t hashStep(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// A repeatable number from 0 to 1, both ends included: the low 24 bits of the hash over 2^24 - 1.
// The two numbers have their own factors and b is folded in before a, so they cannot be swapped.
// The products wrap modulo 2^32, which is defined for unsigned numbers.
double keyedHash(uint32_t key, uint32_t b, uint32_t a)
{
    return double(hashStep(hashStep(key ^ (b * 19349663u)) ^ (a * 73856093u)) & 0xFFFFFFu) / 16777215.0;
}

// Keeps no state, so the same three numbers give the same result in whatever band they are asked
// for. The part for c is finished before b and a come in: a loop with a fixed c can make that key
// once and call keyedHash() itself. Negative numbers wrap to large unsigned ones.
double hash3(int a, int b, int c)
{
    return keyedHash(hashStep(uint32_t(c) + 83492791u), uint32_t(b), uint32_t(a));
}

void paintBands(QImage &out, const std::function<void(Canvas &)> &draw, bool smooth)
{
    // bits() gives the picture memory of its own if it is shared, and that has to happen here,
    // once, before the bands start. Inside them the bare pointer is used, so no band can set off a
    // copy.
    uchar *bits = out.bits();
    if (!bits)
        return;
    const qsizetype stride = out.bytesPerLine();
    const int w = out.width();
    const QImage::Format format = out.format();
    const int h = out.height();
    afx::inBands(h, [&](int y0, int y1) {
        // A painter cannot be shared between threads, so a band gets its own view onto the same
        // memory and its own painter on that view.
        QImage view(bits, w, h, stride, format);
        QPainter painter(&view);
        // The clip holds what the painter draws to the band's rows. Code that writes pixels
        // directly, as drawTurned() does, goes past the clip and has to keep to the y0 and y1
        // handed over in the Canvas.
        painter.setClipRect(QRect(0, y0, w, y1 - y0));
        if (smooth)
            painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        Canvas canvas {painter, y0, y1};
        draw(canvas);
    });
}

// In memory used again, cleared in bands: a fresh frame-sized picture costs
// its page faults on every frame.
QImage blankPicture(QSize size)
{
    QImage out = reusedPicture(size, QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    if (!bits)
        return out;
    const qsizetype stride = out.bytesPerLine();
    // Reused memory can still hold an earlier picture, so whole strides are cleared, padding
    // included. The offset is a qsizetype, as the stride is, and does not overflow an int on a
    // large picture.
    afx::inBands(size.height(),
                 [&](int y0, int y1) { std::memset(bits + stride * y0, 0, size_t(stride) * size_t(y1 - y0)); });
    return out;
}

QImage filledPicture(QSize size, const QColor &color)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(color);
    return out;
}

// Brings a picture to the size and format that the draw functions read. A missing one becomes a
// clear picture, and proportions are not kept. A picture that already fits comes back sharing its
// memory, so a later write to the result copies it first.
QImage fitPicture(const QImage &picture, QSize size)
{
    if (picture.isNull())
        return blankPicture(size);
    QImage out = picture.size() == size ? picture : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (out.format() != QImage::Format_ARGB32_Premultiplied)
        out = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return out;
}

namespace {

// One pixel of the mix, two channels at a time: red and blue, then alpha and green.
inline uint32_t mixPixel(uint32_t p, uint32_t q, uint32_t w, uint32_t iw)
{
    // Red and blue sit 16 bits apart, and with w + iw = 256 a channel's sum is at most 255 * 256 =
    // 65280, so blue cannot carry into red. With p = 200, q = 100 and w = 64 the sum is 200 * 192
    // + 100 * 64 = 44800, and the shift leaves 175.
    const uint32_t rb = (((p & 0xFF00FFu) * iw + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    // Alpha and green are moved down by 8 before the multiplication, so their results come out in
    // the high bytes where they belong. A mask is enough here, with no shift back.
    const uint32_t ag = ((((p >> 8) & 0xFF00FFu) * iw + ((q >> 8) & 0xFF00FFu) * w)) & 0xFF00FF00u;
    return rb | ag;
}

#if defined(__x86_64__)
// Eight pixels at a time in 16-bit lanes: a channel's p * (256 - w) + q * w
// is at most 255 * 256, so the lanes hold the word arithmetic's sums exactly.
template <bool HasA, bool HasB>
__attribute__((target("avx2"))) int mixRowWide(uint32_t *out, const uint32_t *pa, const uint32_t *pb, int n, uint32_t w)
{
    const __m256i mask = _mm256_set1_epi32(0x00ff00ff), wb = _mm256_set1_epi16(short(w)),
                  wa = _mm256_set1_epi16(short(256 - w));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        // A missing row adds nothing to the sums, just as a clear one would, and the template
        // flags take its loads out of the loop.
        __m256i rb = _mm256_setzero_si256(), ag = _mm256_setzero_si256();
        if (HasA) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pa + x));
            rb = _mm256_mullo_epi16(_mm256_and_si256(p, mask), wa);
            ag = _mm256_mullo_epi16(_mm256_srli_epi16(p, 8), wa);
        }
        if (HasB) {
            const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pb + x));
            rb = _mm256_add_epi16(rb, _mm256_mullo_epi16(_mm256_and_si256(q, mask), wb));
            ag = _mm256_add_epi16(ag, _mm256_mullo_epi16(_mm256_srli_epi16(q, 8), wb));
        }
        // Red and blue are shifted down to their low bytes; alpha and green stay in the high bytes
        // and lose what is below. The result is cut, not rounded, as in mixPixel().
        const __m256i v = _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_andnot_si256(mask, ag));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), v);
    }
    // The count of pixels written, a multiple of 8; the caller's plain loop goes on from there.
    return x;
}
#endif

} // namespace

// Mixes n pixels, pa at 256 - w and pb at w. w must lie in 0 to 256, or 256 - w wraps. Either row
// may be null and counts as clear, so a single picture fades against nothing. At w = 0 the output
// is exactly pa and at 256 exactly pb, since v * 256 >> 8 is v.
void mixRow(uint32_t *out, const uint32_t *pa, const uint32_t *pb, int n, uint32_t w)
{
    int x = 0;
#if defined(__x86_64__)
    // Asked once and kept for the life of the process. The wide loop needs the processor's support
    // and the consent of avx2Allowed().
    static const bool wide = __builtin_cpu_supports("avx2") && editor::vfx::fast::avx2Allowed();
    // With both rows null no wide loop runs: x stays 0 and the loop below writes zeros.
    if (wide)
        x = pa && pb ? mixRowWide<true, true>(out, pa, pb, n, w)
            : pa     ? mixRowWide<true, false>(out, pa, pb, n, w)
            : pb     ? mixRowWide<false, true>(out, pa, pb, n, w)
                     : 0;
#endif
    const uint32_t iw = 256 - w;
    for (; x < n; ++x)
        out[x] = mixPixel(pa ? pa[x] : 0, pb ? pb[x] : 0, w, iw);
}

// a at 1 - t plus b at t on premultiplied bytes with an 8-bit weight. Two
// opaque pictures stay opaque (a painter's additive mode at an opacity
// mixes towards the sum and would lose coverage in the middle).
QImage crossfade(const QImage &a, const QImage &b, double t)
{
    t = clamp01(t);
    // The weight counts in 256ths: t = 0.3 gives 76.8 and so 77. Nearer to an end than half a
    // step, as at t = 0.001, the weight is that of the end and the picture comes through unmixed.
    const uint32_t w = uint32_t(std::lround(t * 256));
    QImage out = reusedPicture(a.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int width = a.width();
    // Width and height come from a, so b has to cover at least as much, and both need 32-bit
    // pixels. constScanLine() does not detach, so the bands read shared pictures without copying
    // them.
    afx::inBands(a.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            mixRow(reinterpret_cast<uint32_t *>(bits + stride * y),
                   reinterpret_cast<const uint32_t *>(a.constScanLine(y)),
                   reinterpret_cast<const uint32_t *>(b.constScanLine(y)), width, w);
    });
    return out;
}

// A crossfade of pictures that are still to be made: at the ends only the one that shows is made,
// and it is returned as it came. At t = 0.001 the weight rounds to 0 and b is not called. In
// between, C++ leaves open which of the two is made first, so neither may rely on the other.
QImage crossfadeMade(const std::function<QImage()> &a, const std::function<QImage()> &b, double t)
{
    const long w = std::lround(clamp01(t) * 256);
    if (w == 0)
        return a();
    if (w == 256)
        return b();
    return crossfade(a(), b(), t);
}

// A where the matte is clear, B where it is opaque: A less the matte plus B
// within it, in the painter's own byte arithmetic, in one pass.
QImage composeWithMatte(const QImage &a, const QImage &b, const QImage &matte)
{
    QImage out = reusedPicture(a.size(), QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int w = a.width();
    afx::inBands(a.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto *pa = reinterpret_cast<const uint32_t *>(a.constScanLine(y));
            const auto *pb = reinterpret_cast<const uint32_t *>(b.constScanLine(y));
            const auto *pm = reinterpret_cast<const uint32_t *>(matte.constScanLine(y));
            auto *po = reinterpret_cast<uint32_t *>(bits + stride * y);
            for (int x = 0; x < w; ++x) {
                // The matte's alpha byte alone decides; its colours are not read. It goes to
                // joined() as 0 to 255, unlike the weights of the mixes above, which reach 256.
                po[x] = joined(pa[x], pb[x], pm[x] >> 24);
            }
        }
    });
    return out;
}

// Averages blocks of the picture into the small one. The pixels must be premultiplied: a clear
// pixel then has no colour to add to its block. Block bounds come from whole-number division, so
// when shrinking, neighbouring blocks meet with no gap or overlap.
QImage shrinkPicture(const QImage &picture, QSize small)
{
    const int w = picture.width(), h = picture.height(), sw = small.width(), sh = small.height();
    QImage out(small, QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    // The block averages of rows r0..r1 and columns c0..c1.
    // Each block's first column and its end, made once rather than per row.
    std::vector<int> firsts(static_cast<size_t>(sw)), ends(static_cast<size_t>(sw));
    for (int j = 0; j < sw; ++j) {
        // For w = 10 and sw = 4 the blocks start at 0, 2, 5 and 7 and end at 2, 5, 7 and 10. The
        // products are taken in 64 bits, as they can outgrow an int.
        firsts[size_t(j)] = int(int64_t(j) * w / sw);
        // At least one column, even where the small picture is the wider one and both bounds fall
        // together. An empty block would make n zero in the division below.
        ends[size_t(j)] = std::max(int(int64_t(j + 1) * w / sw), firsts[size_t(j)] + 1);
    }
    auto blocks = [&](int r0, int r1, int c0, int c1) {
        // The sums belong to this call, so bands share nothing they write but the target, where
        // they keep to separate rows or separate columns.
        std::vector<uint32_t> sums(size_t(std::max(c1 - c0, 0)) * 4);
        for (int i = r0; i < r1; ++i) {
            const int y0 = int(int64_t(i) * h / sh), y1 = std::max(int(int64_t(i + 1) * h / sh), y0 + 1);
            std::fill(sums.begin(), sums.end(), 0u);
            // The source is walked row by row across the blocks, and the sums grow over the
            // block's rows before they are divided. A 32-bit sum has room for about 16.8 million
            // pixels at 255.
            for (int y = y0; y < y1; ++y) {
                const auto *row = reinterpret_cast<const uint32_t *>(picture.constScanLine(y));
                for (int j = c0; j < c1; ++j) {
                    const int x0 = firsts[size_t(j)], x1 = ends[size_t(j)];
                    uint32_t *s4 = sums.data() + size_t(j - c0) * 4;
#if defined(__SSE2__)
                    // The four channels side by side in 32-bit lanes.
                    const __m128i zero = _mm_setzero_si128();
                    __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s4));
                    for (int x = x0; x < x1; ++x)
                        sum = _mm_add_epi32(sum,
                                            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(row[x])), zero),
                                                               zero));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(s4), sum);
#else
                    for (int x = x0; x < x1; ++x) {
                        const uint32_t p = row[x];
                        s4[0] += p & 255;
                        s4[1] += (p >> 8) & 255;
                        s4[2] += (p >> 16) & 255;
                        s4[3] += p >> 24;
                    }
#endif
                }
            }
            auto *dst = reinterpret_cast<uint32_t *>(bits + stride * i);
            for (int j = c0; j < c1; ++j) {
                const int x0 = firsts[size_t(j)], x1 = ends[size_t(j)];
                const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
                const uint32_t *s4 = sums.data() + size_t(j - c0) * 4;
                // Adding n / 2 rounds to the nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4 =
                // 2. Lane 0 goes back to the lowest byte, blue, and lane 3 to the highest, alpha.
                dst[j] = ((s4[3] + n / 2) / n << 24) | ((s4[2] + n / 2) / n << 16) | ((s4[1] + n / 2) / n << 8)
                    | ((s4[0] + n / 2) / n);
            }
        }
    };
    // A strongly shrunk picture has too few rows to share out: its columns are.
    if (sh < sw && sh < 64)
        afx::inBands(sw, [&](int c0, int c1) { blocks(0, sh, c0, c1); });
    else
        afx::inBands(sh, [&](int r0, int r1) { blocks(r0, r1, 0, sw); });
    return out;
}

#if defined(__x86_64__)
// One output row of growPicture with AVX2: the rows' blend two small pixels
// a step, then four output pixels a step, in its 32-bit arithmetic.
__attribute__((target("avx2"))) void growRowWide(const uint32_t *r0, const uint32_t *r1, uint32_t fy, int sw,
                                                 uint32_t *blended, uint32_t *dst, int w, const int *x0s,
                                                 const int *x1s, const uint32_t *fxs)
{
    const __m256i wy = _mm256_set1_epi32(int(256 - fy)), wy1 = _mm256_set1_epi32(int(fy));
    int j = 0;
    for (; j + 2 <= sw; j += 2) {
        // Eight bytes are two pixels; widened, they fill the eight 32-bit lanes. The blend stays
        // undivided, at 256 times the byte value, so that rounding happens once, after the
        // columns.
        const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r0 + j)));
        const __m256i b = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r1 + j)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(blended + size_t(j) * 4),
                            _mm256_add_epi32(_mm256_mullo_epi32(a, wy), _mm256_mullo_epi32(b, wy1)));
    }
    // The last small pixel when sw is odd. It has to be filled too, as the column taps below reach
    // up to sw - 1.
    for (; j < sw; ++j)
        for (int c = 0; c < 4; ++c)
            blended[size_t(j) * 4 + size_t(c)] =
                ((r0[j] >> (8 * c)) & 255) * (256 - fy) + ((r1[j] >> (8 * c)) & 255) * fy;
    const __m256i half = _mm256_set1_epi32(32768), full = _mm256_set1_epi32(256);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // Makes two output pixels, x in the low half and x + 1 in the high one. Their taps lie at
    // unrelated places in blended, so the halves are loaded separately.
    auto pair = [&](int x) __attribute__((target("avx2")))
    {
        const __m256i v0 = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(blended + size_t(x0s[x + 1]) * 4),
                                               reinterpret_cast<const __m128i *>(blended + size_t(x0s[x]) * 4));
        const __m256i v1 = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(blended + size_t(x1s[x + 1]) * 4),
                                               reinterpret_cast<const __m128i *>(blended + size_t(x1s[x]) * 4));
        const __m256i fx = _mm256_set_m128i(_mm_set1_epi32(int(fxs[x + 1])), _mm_set1_epi32(int(fxs[x])));
        const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v0, _mm256_sub_epi32(full, fx)),
                                                              _mm256_mullo_epi32(v1, fx)),
                                             half);
        return _mm256_srli_epi32(sum, 16);
    };
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        const __m256i words = _mm256_packus_epi32(pair(x), pair(x + 2)); // lanes: x, x+2 | x+1, x+3
        const __m256i bytes = _mm256_packus_epi16(words, words);
        // The packs work within the 128-bit halves and leave pixels x and x + 2 in the low one, x
        // + 1 and x + 3 in the high one. order begins with 0, 4, 1, 5, which puts the four back in
        // sequence.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, order)));
    }
    for (; x < w; ++x) {
        const uint32_t fx = fxs[x];
        const uint32_t *v0 = blended + size_t(x0s[x]) * 4, *v1 = blended + size_t(x1s[x]) * 4;
        uint32_t o = 0;
        for (int c = 0; c < 4; ++c)
            o |= ((v0[c] * (256 - fx) + v1[c] * fx + 32768) >> 16) << (8 * c);
        dst[x] = o;
    }
}
#endif

// Works out the column taps ahead, so that row() can be asked for single output rows, in whatever
// order the bands come to them.
GrownRows::GrownRows(const QImage &small, QSize size)
    : m_small(small),
      m_size(size)
{
    const int w = size.width(), sw = small.width();
    // Column taps, the same for every row.
    m_x0s.resize(size_t(w));
    m_x1s.resize(size_t(w));
    m_fxs.resize(size_t(w));
    for (int x = 0; x < w; ++x) {
        // Pixel centres are matched, hence the halves. Growing 2 columns to 8, x = 3 gives 3.5 * 2
        // / 8 - 0.5 = 0.375: taps 0 and 1 with a fraction of 96. The clamp holds outer pixels to
        // the edge column: x = 0 gives 0 instead of -0.375.
        const double sx = std::clamp((x + 0.5) * sw / w - 0.5, 0.0, double(sw - 1));
        m_x0s[size_t(x)] = int(sx);
        // At the last column both taps are the same, so no read goes past the row.
        m_x1s[size_t(x)] = std::min(int(sx) + 1, sw - 1);
        m_fxs[size_t(x)] = uint32_t(std::lround((sx - int(sx)) * 256));
    }
}

// The four-tap sum is the same taken rows first: each output row blends its
// two small rows once per small column, then only the columns.
void GrownRows::row(int y, uint32_t *dst, std::vector<uint32_t> &blended) const
{
    const int w = m_size.width(), h = m_size.height(), sw = m_small.width(), sh = m_small.height();
    // Scratch memory lent by the caller, which needs no new allocation when the next row comes.
    // row() changes no member, so bands can share one object as long as each brings its own
    // blended.
    blended.resize(size_t(sw) * 4);
    const double sy = std::clamp((y + 0.5) * sh / h - 0.5, 0.0, double(sh - 1));
    const int iy = int(sy), iy1 = std::min(iy + 1, sh - 1);
    // The rounded fraction can reach 256, which takes the lower row alone; the weights still add
    // up to 256.
    const uint32_t fy = uint32_t(std::lround((sy - iy) * 256));
    const auto *r0 = reinterpret_cast<const uint32_t *>(m_small.constScanLine(iy));
    const auto *r1 = reinterpret_cast<const uint32_t *>(m_small.constScanLine(iy1));
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2") && editor::vfx::fast::avx2Allowed();
    if (wide) {
        growRowWide(r0, r1, fy, sw, blended.data(), dst, w, m_x0s.data(), m_x1s.data(), m_fxs.data());
        return;
    }
#endif
    // Four sums per small column, at most 255 * 256. The columns multiply by up to 256 again and
    // add 32768 to round, which still fits 32 bits, and the shift by 16 takes out both factors.
    for (int j = 0; j < sw; ++j)
        for (int c = 0; c < 4; ++c)
            blended[size_t(j) * 4 + size_t(c)] =
                ((r0[j] >> (8 * c)) & 255) * (256 - fy) + ((r1[j] >> (8 * c)) & 255) * fy;
    for (int x = 0; x < w; ++x) {
        const uint32_t fx = m_fxs[size_t(x)];
        const uint32_t *v0 = blended.data() + size_t(m_x0s[size_t(x)]) * 4;
        const uint32_t *v1 = blended.data() + size_t(m_x1s[size_t(x)]) * 4;
        uint32_t o = 0;
        for (int c = 0; c < 4; ++c)
            o |= ((v0[c] * (256 - fx) + v1[c] * fx + 32768) >> 16) << (8 * c);
        dst[x] = o;
    }
}

QImage growPicture(const QImage &small, QSize size)
{
    const GrownRows rows(small, size);
    QImage out = reusedPicture(size, QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    if (!bits)
        return out;
    const qsizetype stride = out.bytesPerLine();
    afx::inBands(size.height(), [&](int y0, int y1) {
        // One scratch row per band: shared, it would be overwritten by one band while another
        // reads it.
        std::vector<uint32_t> blended;
        for (int y = y0; y < y1; ++y)
            rows.row(y, reinterpret_cast<uint32_t *>(bits + stride * y), blended);
    });
    return out;
}

// A scale-down and scale-up: the box average of each block, spread back
// bilinearly; band by band.
QSize blurredSize(QSize size, double radius)
{
    // The size a picture is shrunk to for a blur of this radius. 1920 by 1080 at a radius of 6
    // gives f = 4 and so 480 by 270. Up to a radius of 1.5 f is 1 and the size stays.
    if (radius < 0.7)
        return size;
    const double f = std::max(radius / 1.5, 1.0);
    // A side stays at 1 or more, however large the radius, as a picture with no pixels could not
    // be grown again.
    return {std::max(int(size.width() / f), 1), std::max(int(size.height() / f), 1)};
}

// The result has the size of the input. Below a radius of 0.7 it keeps the input's format as well;
// from there on it is premultiplied, so a caller that reads the pixels cannot take the format for
// granted at weak radii.
QImage blurPicture(const QImage &picture, double radius)
{
    if (radius < 0.7)
        return picture.copy();
    const QSize small = blurredSize(picture.size(), radius);
    // At full size both scalings keep every byte.
    if (small == picture.size())
        return picture.format() == QImage::Format_ARGB32_Premultiplied
            ? picture.copy()
            : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // shrinkPicture() reads 32-bit premultiplied words, so another format has to be converted
    // before the averages are taken and not after.
    const QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return growPicture(shrinkPicture(source, small), picture.size());
}

namespace {

// One axis of a moved and scaled picture: per output index the two source
// taps, the fraction between them and the edge coverage, all in 1/256.
struct Taps
{
    // Entries count from the first output pixel of the span, not from pixel 0. The taps stay
    // within the picture even where the output pixel lies beside it, so they can be read without a
    // test; the coverage tells whether the pixel shows.
    std::vector<int> i0, i1;
    std::vector<uint32_t> f, cover;
};

Taps tapsFor(int first, int last, double scale, double offset, int size)
{
    Taps t;
    const size_t n = size_t(std::max(last - first, 0));
    t.i0.resize(n);
    t.i1.resize(n);
    t.f.resize(n);
    t.cover.resize(n);
    for (size_t k = 0; k < n; ++k) {
        // u is the source position under the output pixel's centre. With scale 1, offset 0.25 and
        // first = -1, entry 0 has u = -0.25: a coverage of 0.25, stored as 64, from column 0 with
        // a fraction of 0. Entry 1 has u = 0.75: full coverage, taps 0 and 1, fraction 64.
        const double u = scale * (first + int(k) + 0.5) + offset;
        // Coverage falls from 1 to 0 between half a source pixel inside the edge and half a pixel
        // outside, at both ends, so a border moves smoothly and not in whole pixels.
        const double cover = clamp01(u + 0.5) * clamp01(size - u + 0.5);
        const double c = std::clamp(u - 0.5, 0.0, double(size - 1));
        t.i0[k] = int(c);
        t.i1[k] = std::min(int(c) + 1, size - 1);
        t.f[k] = uint32_t(std::lround((c - int(c)) * 256));
        t.cover[k] = uint32_t(std::lround(cover * 256));
    }
    return t;
}

#if defined(__x86_64__)
// A pixel's 16-bit factor in both halves of its word, spread to its four
// channels by the unpacks.
__attribute__((target("avx2"))) inline __m256i spreadWide(__m256i v)
{
    // A factor of 5 becomes 0x00050005. Factors are at most 256, so the two copies do not meet.
    return _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
}

// The low (h 0) or high four bytes of each half as 16-bit lanes; the words
// of spreadWide() likewise.
__attribute__((target("avx2"))) inline __m256i widenWide(__m256i v, int h)
{
    // The unpacks work within the 128-bit halves: h = 0 gives pixels 0, 1, 4 and 5, h = 1 gives 2,
    // 3, 6 and 7. wordsWide() follows the same order, so factors and channels line up.
    return h == 0 ? _mm256_unpacklo_epi8(v, _mm256_setzero_si256()) : _mm256_unpackhi_epi8(v, _mm256_setzero_si256());
}

__attribute__((target("avx2"))) inline __m256i wordsWide(__m256i v, int h)
{
    return h == 0 ? _mm256_unpacklo_epi32(v, v) : _mm256_unpackhi_epi32(v, v);
}

// Four pixels' 16-bit factors, each in the four lanes of its pixel.
__attribute__((target("avx2"))) inline __m256i spreadFour(__m128i v)
{
    // Pixels 0 and 1 go to the low half, 2 and 3 to the high one. That is the plain order of the
    // byte widening in turnedRowWide(), not the order of wordsWide().
    const __m128i both = _mm_or_si128(v, _mm_slli_epi32(v, 16));
    return _mm256_set_m128i(_mm_unpackhi_epi32(both, both), _mm_unpacklo_epi32(both, both));
}

// The horizontal half of drawScaled's bilinear for one source row over the
// whole eight-pixel blocks of the span: (left · (256 - fx) + right · fx) >> 8,
// a channel in each 16-bit lane, in the unpack order of each block's halves.
// Output rows that share a source row share it.
__attribute__((target("avx2"))) void scaledTapsWide(const uint32_t *s, int width, const Taps &cols, int blocks,
                                                    uint16_t *out)
{
    const __m256i full = _mm256_set1_epi16(256), seven = _mm256_set1_epi32(7);
    const auto *i0 = reinterpret_cast<const int *>(cols.i0.data()), *i1 = reinterpret_cast<const int *>(cols.i1.data());
    const auto *base = reinterpret_cast<const int *>(s);
    for (int b = 0; b < blocks; ++b) {
        const size_t k = size_t(b) * 8;
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(i0 + k));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(i1 + k));
        // At a scale of one or more the block's left taps lie within eight
        // source pixels from the first and its right ones within eight from
        // the next: two loads and two permutes.
        const int first = i0[k];
        const __m256i r0 = _mm256_sub_epi32(a0, _mm256_set1_epi32(first));
        const __m256i r1 = _mm256_sub_epi32(a1, _mm256_set1_epi32(first + 1));
        // Checks that the offsets of both taps are 0 to 7, as the permutes need. As 7 is a full
        // run of bits, the or of two offsets is at most 7 just when both are. Negative offsets, as
        // from a mirrored picture, are huge when taken as unsigned and fail.
        const __m256i near = _mm256_cmpeq_epi32(_mm256_max_epu32(_mm256_or_si256(r0, r1), seven), seven);
        __m256i left, right;
        // The second load reads up to column first + 8, hence the width test. The gathers take
        // what is left: blocks near the right edge, mirrored pictures, and shrunk ones whose taps
        // spread too far.
        if (first + 9 <= width && _mm256_movemask_epi8(near) == -1) {
            left = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + first)), r0);
            right =
                _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + first + 1)), r1);
        } else {
            left = _mm256_i32gather_epi32(base, a0, 4);
            right = _mm256_i32gather_epi32(base, a1, 4);
        }
        const __m256i fx2 = spreadWide(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(cols.f.data() + k)));
        for (int h = 0; h < 2; ++h) {
            const __m256i fx = wordsWide(fx2, h), ifx = _mm256_sub_epi16(full, fx);
            const __m256i v = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(widenWide(left, h), ifx),
                                                                 _mm256_mullo_epi16(widenWide(right, h), fx)),
                                                8);
            // A block fills 32 values, 16 for h = 0 and then 16 for h = 1. scaledRowWide() reads
            // them back in the same order.
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + k * 4 + size_t(h) * 16), v);
        }
    }
}

// Eight pixels of one row of drawScaled at a time from the horizontal
// halves of its two source rows, the same steps as its two-pixel loop.
__attribute__((target("avx2"))) void scaledRowWide(uint32_t *row, const uint16_t *top, const uint16_t *bottom,
                                                   const Taps &cols, uint32_t fyWord, uint32_t cy, uint32_t o,
                                                   int blocks)
{
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i fy = _mm256_set1_epi16(short(fyWord)), ify = _mm256_sub_epi16(full, fy);
    const __m256i half = _mm256_set1_epi16(128), opaque = _mm256_set1_epi16(255);
    const __m256i round = _mm256_set1_epi32(32768), cyo = _mm256_set1_epi32(int(cy * o)), most = _mm256_set1_epi32(256);
    for (int b = 0; b < blocks; ++b) {
        const size_t k = size_t(b) * 8;
        // Column coverage, row coverage and opacity are out of 256, so their product is out of
        // 2^24 and the shift by 16 leaves a weight of 0 to 256. A half-covered column in a full
        // row at full opacity is 128 * 256 * 256, which gives 128.
        const __m256i weight = _mm256_min_epu32(
            _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(
                                                                      cols.cover.data() + k)),
                                                                  cyo),
                                               round),
                              16),
            most);
        // Nothing of these eight pixels shows, so the target is neither read nor written.
        if (_mm256_testz_si256(weight, weight))
            continue;
        const __m256i w2 = spreadWide(weight);
        const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + k));
        __m256i out[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i ww = wordsWide(w2, h);
            const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top + k * 4 + size_t(h) * 16));
            const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottom + k * 4 + size_t(h) * 16));
            __m256i src =
                _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t0, ify), _mm256_mullo_epi16(b0, fy)), 8);
            // The weight is laid on colour and alpha alike, which keeps the source premultiplied.
            // Alpha is picked out afterwards, so that coverage and opacity also decide how much of
            // the target stays.
            src = _mm256_srli_epi16(_mm256_mullo_epi16(src, ww), 8);
            const __m256i alpha =
                _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            const __m256i t = _mm256_mullo_epi16(widenWide(under, h), _mm256_sub_epi16(opaque, alpha));
            // Divides by 255 with rounding but no division. With under = 200 and alpha = 55 the
            // product is 40000, and (40000 + 156 + 128) >> 8 = 157, where 40000 / 255 is 156.9.
            // The largest sum, 65025 + 254 + 128, still fits the lane.
            const __m256i kept =
                _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), half), 8);
            out[h] = _mm256_add_epi16(src, kept);
        }
        // This pack works within the halves as the unpacks did, so the eight pixels come back in
        // their order.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(row + k), _mm256_packus_epi16(out[0], out[1]));
    }
}
#endif

// A moved or scaled picture: the taps of each column and row are made once.
void drawScaled(QImage &target, const QImage &picture, const QTransform &inverse, int xa, int xb, int ya, int yb,
                double opacity)
{
    const uint32_t o = uint32_t(std::lround(clamp01(opacity) * 256));
    // Without a turn or a shear x and y do not mix, so one list of taps serves the columns and one
    // the rows. The inverse is used because the walk goes over target pixels and asks where each
    // came from.
    const Taps cols = tapsFor(xa, xb, inverse.m11(), inverse.dx(), picture.width());
    const Taps rows = tapsFor(ya, yb, inverse.m22(), inverse.dy(), picture.height());
    uchar *bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2") && editor::vfx::fast::avx2Allowed();
    // The horizontal halves of the last two source rows used.
    const int blocks = wide ? std::max(xb - xa, 0) / 8 : 0;
    std::vector<uint16_t> halves[2];
    // -1 is no source row, so the first lookups miss and fill the slots.
    int halfRow[2] = {-1, -1};
    auto halvesOf = [&](int sourceRow, int keep) -> const uint16_t * {
        for (int i = 0; i < 2; ++i)
            if (halfRow[i] == sourceRow)
                return halves[i].data();
        // Picks the slot that does not hold the pair's other row, since the caller goes on to use
        // both. With rows 3 and 4 held and 4 and 5 wanted, 4 is found and 5 replaces 3. In an
        // enlarged picture several output rows use the same pair, and nothing is made again.
        const int i = halfRow[0] == keep ? 1 : 0;
        halves[i].resize(size_t(blocks) * 32);
        scaledTapsWide(reinterpret_cast<const uint32_t *>(picture.constScanLine(sourceRow)), picture.width(), cols,
                       blocks, halves[i].data());
        halfRow[i] = sourceRow;
        return halves[i].data();
    };
#endif
    for (int y = ya; y < yb; ++y) {
        const size_t r = size_t(y - ya);
        const uint32_t cy = rows.cover[r];
        if (cy == 0)
            continue;
        const auto *s0 = reinterpret_cast<const uint32_t *>(picture.constScanLine(rows.i0[r]));
        const auto *s1 = reinterpret_cast<const uint32_t *>(picture.constScanLine(rows.i1[r]));
        auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
        int x = xa;
#if defined(__x86_64__)
        if (blocks > 0) {
            const uint16_t *top = halvesOf(rows.i0[r], rows.i1[r]);
            const uint16_t *bottom = halvesOf(rows.i1[r], rows.i0[r]);
            // Taps and halves count from xa, so the row pointer is moved by as much. The loops
            // below go on behind the last whole block.
            scaledRowWide(row + xa, top, bottom, cols, rows.f[r], cy, o, blocks);
            x = xa + blocks * 8;
        }
#endif
#if defined(__SSE2__)
        // Two pixels at a time, a channel in each 16-bit lane, with the same
        // truncating steps as bilinear(), the weight and byteMul(); the last
        // add is on whole pixels as below.
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
        const __m128i fy = _mm_set1_epi16(short(rows.f[r])), ify = _mm_sub_epi16(full, fy);
        const __m128i half = _mm_set1_epi16(128), opaque = _mm_set1_epi16(255);
        // Takes what the wide blocks leave, or the whole span where there are none.
        for (; x + 2 <= xb; x += 2) {
            const size_t k = size_t(x - xa);
            const uint32_t w0 = (cols.cover[k] * cy * o + 32768) >> 16, w1 = (cols.cover[k + 1] * cy * o + 32768) >> 16;
            // If just one of the two shows, both are written; the other has a source and an alpha
            // of 0 and keeps its value.
            if ((w0 | w1) == 0)
                continue;
            const int a0 = cols.i0[k], a1 = cols.i1[k], b0 = cols.i0[k + 1], b1 = cols.i1[k + 1];
            const __m128i p00 = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(s0[b0]), int(s0[a0])), zero);
            const __m128i p10 = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(s0[b1]), int(s0[a1])), zero);
            const __m128i p01 = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(s1[b0]), int(s1[a0])), zero);
            const __m128i p11 = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(s1[b1]), int(s1[a1])), zero);
            const short f0 = short(cols.f[k]), f1 = short(cols.f[k + 1]);
            const __m128i fx = _mm_set_epi16(f1, f1, f1, f1, f0, f0, f0, f0), ifx = _mm_sub_epi16(full, fx);
            const __m128i top = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p00, ifx), _mm_mullo_epi16(p10, fx)), 8);
            const __m128i bottom = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p01, ifx), _mm_mullo_epi16(p11, fx)), 8);
            __m128i src = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, ify), _mm_mullo_epi16(bottom, fy)), 8);
            const short sw0 = short(std::min<uint32_t>(w0, 256)), sw1 = short(std::min<uint32_t>(w1, 256));
            src = _mm_srli_epi16(_mm_mullo_epi16(src, _mm_set_epi16(sw1, sw1, sw1, sw1, sw0, sw0, sw0, sw0)), 8);
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            const __m128i under = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(row + x)), zero);
            const __m128i t = _mm_mullo_epi16(under, _mm_sub_epi16(opaque, alpha));
            const __m128i kept = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
            const __m128i sum = _mm_add_epi32(_mm_packus_epi16(src, zero), _mm_packus_epi16(kept, zero));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(row + x), sum);
        }
#endif
        // The last pixel of an odd span, or the whole span without SSE2. The vector loops have to
        // give the same bytes as this one, or the columns where one hands over to the next would
        // show.
        for (; x < xb; ++x) {
            const size_t k = size_t(x - xa);
            const uint32_t weight = (cols.cover[k] * cy * o + 32768) >> 16;
            if (weight == 0)
                continue;
            const uint32_t p00 = s0[cols.i0[k]], p10 = s0[cols.i1[k]], p01 = s1[cols.i0[k]], p11 = s1[cols.i1[k]];
            // Four clear taps leave the pixel as it is (a byte times 255 is itself).
            if ((p00 | p10 | p01 | p11) == 0)
                continue;
            uint32_t src = bilinear(p00, p10, p01, p11, cols.f[k], rows.f[r]);
            if (weight < 256)
                src = ((((src & 0xff00ffu) * weight) >> 8) & 0xff00ffu) | ((((src >> 8) & 0xff00ffu) * weight) & 0xff00ff00u);
            const uint32_t alpha = src >> 24;
            // An opaque source replaces the pixel. Otherwise it is a premultiplied source-over: an
            // opaque pixel at a weight of 128 has 255 * 128 >> 8 = 127 as its alpha, so 128 parts
            // in 255 of the target stay.
            row[x] = alpha == 255 ? src : src + byteMul(row[x], 255 - alpha);
        }
    }
}

#if defined(__x86_64__)
// What drawTurned needs of a turned or projected picture, for its wide rows.
struct TurnedRow
{
    // Filled by drawTurned() for one row from the doubles its scalar loop uses, so both start from
    // the same numbers. The affine case reads startX and startY, the projective one rowX, rowY and
    // rowW.
    double m11, m12, m13, m31, m32, m33; // the inverse
    double startX, startY;               // source point of pixel 0 (affine)
    double rowX, rowY, rowW;             // the row's share (projective)
    double fsw, fsh, opacity;
    int sw, sh;
    qsizetype words; // source words a row
    bool projective;
    bool divides; // the inverse counts as projective
};

// The four bilinear taps of four pixels, from the words at0 (top row) and
// at1 (bottom row) and the one step right of each (0 at the last column).
// Loads, not gathers: the processors that microcode a gather take several
// times as long for it. A pixel's left and right taps are one 64-bit load.
__attribute__((target("avx2"))) inline void turnedTaps(const uint32_t *source, __m128i at0, __m128i at1, __m128i step,
                                                       __m128i &p00, __m128i &p10, __m128i &p01, __m128i &p11)
{
    alignas(16) int top[4], bottom[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(top), at0);
    _mm_store_si128(reinterpret_cast<__m128i *>(bottom), at1);
    // With a step of 1 in all four, an 8-byte load takes a pixel and its right neighbour within
    // the row. At the last column the step is 0 and such a load would reach past the row's end, so
    // the single loads below take that pixel twice.
    if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(step, _mm_set1_epi32(1)))) == 0xF) {
        auto pair = [&](int at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(source + at)); };
        // [left, right] of pixels 0 and 1, then of 2 and 3.
        const __m128 t01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(top[0]), pair(top[1])));
        const __m128 t23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(top[2]), pair(top[3])));
        const __m128 b01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(bottom[0]), pair(bottom[1])));
        const __m128 b23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(bottom[2]), pair(bottom[3])));
        // From left and right taps laid out as L0 R0 L1 R1 and L2 R2 L3 R3, the even places give
        // the four left taps and the odd places the right ones.
        p00 = _mm_castps_si128(_mm_shuffle_ps(t01, t23, _MM_SHUFFLE(2, 0, 2, 0)));
        p10 = _mm_castps_si128(_mm_shuffle_ps(t01, t23, _MM_SHUFFLE(3, 1, 3, 1)));
        p01 = _mm_castps_si128(_mm_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0)));
        p11 = _mm_castps_si128(_mm_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1)));
        return;
    }
    alignas(16) int steps[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(steps), step);
    const auto *w = reinterpret_cast<const int *>(source);
    p00 = _mm_setr_epi32(w[top[0]], w[top[1]], w[top[2]], w[top[3]]);
    p10 = _mm_setr_epi32(w[top[0] + steps[0]], w[top[1] + steps[1]], w[top[2] + steps[2]], w[top[3] + steps[3]]);
    p01 = _mm_setr_epi32(w[bottom[0]], w[bottom[1]], w[bottom[2]], w[bottom[3]]);
    p11 = _mm_setr_epi32(w[bottom[0] + steps[0]], w[bottom[1] + steps[1]], w[bottom[2] + steps[2]],
                         w[bottom[3] + steps[3]]);
}

// Four pixels of one row of drawTurned at a time: the doubles of its
// source points, coverage and fractions in the same order of operations,
// then its byte steps with a channel in each 16-bit lane. A pixel the
// scalar loop skips gets weight 0, which leaves it as it is.
__attribute__((target("avx2"))) int turnedRowWide(uint32_t *row, const uint32_t *source, const TurnedRow &t, int xa,
                                                  int xb)
{
    const __m256d half = _mm256_set1_pd(0.5), zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m256d lowX = _mm256_set1_pd(-0.5), highX = _mm256_set1_pd(t.fsw + 0.5), highY = _mm256_set1_pd(t.fsh + 0.5);
    const __m256d fsw = _mm256_set1_pd(t.fsw), fsh = _mm256_set1_pd(t.fsh);
    const __m256d lastX = _mm256_set1_pd(t.fsw - 1), lastY = _mm256_set1_pd(t.fsh - 1);
    // The scalar loop holds the opacity as a float and widens it in the product; the same
    // narrowing here gives the same weights.
    const __m256d o = _mm256_set1_pd(double(float(t.opacity))), scale = _mm256_set1_pd(256.0);
    const __m256d steps = _mm256_set_pd(3, 2, 1, 0);
    const __m128i lastIx = _mm_set1_epi32(t.sw - 1), lastIy = _mm_set1_epi32(t.sh - 1),
                  words = _mm_set1_epi32(int(t.words));
    const __m128i one32 = _mm_set1_epi32(1);
    const __m256i full = _mm256_set1_epi16(256), opaque = _mm256_set1_epi16(255), round = _mm256_set1_epi16(128);
    int x = xa;
    for (; x + 4 <= xb; x += 4) {
        const __m256d xd = _mm256_add_pd(_mm256_set1_pd(double(x)), steps);
        __m256d sx, sy;
        if (t.projective) {
            const __m256d fx = _mm256_add_pd(xd, half);
            __m256d w = one;
            if (t.divides) {
                w = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(t.m13), fx), _mm256_set1_pd(t.rowW)),
                                  _mm256_set1_pd(t.m33));
                // The same lower bound as in the scalar loop. It keeps the division from meeting
                // zero or a negative number where the plane turns away.
                w = _mm256_max_pd(w, _mm256_set1_pd(0.000001));
                w = _mm256_div_pd(one, w);
            }
            sx = _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(t.m11), fx),
                                                           _mm256_set1_pd(t.rowX)),
                                             _mm256_set1_pd(t.m31)),
                               w);
            sy = _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(t.m12), fx),
                                                           _mm256_set1_pd(t.rowY)),
                                             _mm256_set1_pd(t.m32)),
                               w);
        } else {
            sx = _mm256_add_pd(_mm256_set1_pd(t.startX), _mm256_mul_pd(_mm256_set1_pd(t.m11), xd));
            sy = _mm256_add_pd(_mm256_set1_pd(t.startY), _mm256_mul_pd(_mm256_set1_pd(t.m12), xd));
        }
        const __m256d outside =
            _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(sx, lowX, _CMP_LT_OQ), _mm256_cmp_pd(sy, lowX, _CMP_LT_OQ)),
                         _mm256_or_pd(_mm256_cmp_pd(sx, highX, _CMP_GT_OQ), _mm256_cmp_pd(sy, highY, _CMP_GT_OQ)));
        const __m256d c1 = _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(sx, half), zero), one);
        const __m256d c2 = _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(_mm256_sub_pd(fsw, sx), half), zero), one);
        const __m256d c3 = _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(sy, half), zero), one);
        const __m256d c4 = _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(_mm256_sub_pd(fsh, sy), half), zero), one);
        const __m256d cover = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(c1, c2), c3), c4);
        // Pixels the scalar loop would skip are masked instead of branched over. The group goes on
        // if at least one of its four pixels shows.
        const __m256d shown = _mm256_andnot_pd(outside, _mm256_cmp_pd(cover, zero, _CMP_GT_OQ));
        if (_mm256_movemask_pd(shown) == 0)
            continue;
        const __m256d wd = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(cover, o), scale), half);
        const __m128i weight4 = _mm256_cvttpd_epi32(_mm256_and_pd(wd, shown));
        // The clamp matters for the masked pixels too: their taps are loaded along with the
        // others, and it keeps those reads inside the picture.
        const __m256d fxs = _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(sx, half), zero), lastX);
        const __m256d fys = _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(sy, half), zero), lastY);
        const __m128i ix = _mm256_cvttpd_epi32(fxs), iy = _mm256_cvttpd_epi32(fys);
        const __m128i ix1 = _mm_min_epi32(_mm_add_epi32(ix, one32), lastIx),
                      iy1 = _mm_min_epi32(_mm_add_epi32(iy, one32), lastIy);
        // Fractions are cut here, not rounded as in tapsFor(): 0.999 * 256 = 255.7 gives 255. The
        // scalar loop cuts them too, and the two must agree.
        const __m128i fx8 = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(fxs, _mm256_cvtepi32_pd(ix)), scale));
        const __m128i fy8 = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(fys, _mm256_cvtepi32_pd(iy)), scale));
        // Word offsets in 32 bits; drawTurned() takes this path only when the words of the whole
        // picture stay below 2^31.
        const __m128i r0 = _mm_mullo_epi32(iy, words), r1 = _mm_mullo_epi32(iy1, words);
        __m128i q00, q10, q01, q11;
        turnedTaps(source, _mm_add_epi32(r0, ix), _mm_add_epi32(r1, ix), _mm_sub_epi32(ix1, ix), q00, q10, q01, q11);
        const __m256i p00 = _mm256_cvtepu8_epi16(q00), p10 = _mm256_cvtepu8_epi16(q10);
        const __m256i p01 = _mm256_cvtepu8_epi16(q01), p11 = _mm256_cvtepu8_epi16(q11);
        const __m256i fx = spreadFour(fx8), fy = spreadFour(fy8), wv = spreadFour(weight4);
        const __m256i ifx = _mm256_sub_epi16(full, fx), ify = _mm256_sub_epi16(full, fy);
        const __m256i top =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p00, ifx), _mm256_mullo_epi16(p10, fx)), 8);
        const __m256i bottom =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p01, ifx), _mm256_mullo_epi16(p11, fx)), 8);
        __m256i src =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(top, ify), _mm256_mullo_epi16(bottom, fy)), 8);
        src = _mm256_srli_epi16(_mm256_mullo_epi16(src, wv), 8);
        const __m256i alpha =
            _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m256i under = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x)));
        const __m256i m = _mm256_mullo_epi16(under, _mm256_sub_epi16(opaque, alpha));
        const __m256i kept =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(m, _mm256_srli_epi16(m, 8)), round), 8);
        const __m256i sum = _mm256_add_epi16(src, kept);
        // The halves hold pixels 0 and 1, then 2 and 3, so one pack across them gives the four in
        // order.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(row + x),
                         _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)));
    }
    // The first pixel not handled; at most three of the span are left to the scalar loop.
    return x;
}
#endif

// A moved, scaled or turned picture drawn pixel by pixel (bilinear, with
// about a source pixel of edge coverage), the same in every band.
void drawTurned(Canvas &canvas, const QImage &picture, const QTransform &transform, double opacity)
{
    // Pixels are written into the device's memory and not through the painter, so the painter's
    // clip, opacity and transform have no part in it. A device that is not a QImage, a null
    // picture, or a transform without an inverse, such as a scale of 0, draws nothing.
    auto *target = dynamic_cast<QImage *>(canvas.painter.device());
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    if (!target || !invertible || picture.isNull())
        return;
    const int W = target->width(), sw = picture.width(), sh = picture.height();
    const float o = float(clamp01(opacity));
    uchar *bits = target->bits();
    const qsizetype stride = target->bytesPerLine();
    // Only the pixels the picture can reach.
    const QRectF reach = transform.mapRect(QRectF(0, 0, sw, sh));
    // A small margin for the soft edge, then a cut to the band and to the target's width. If the
    // picture lies elsewhere the range is empty and the loops do not run.
    const int ya = std::max(canvas.y0, int(std::floor(reach.top())) - 1);
    const int yb = std::min(canvas.y1, int(std::ceil(reach.bottom())) + 2);
    const int xa = std::max(0, int(std::floor(reach.left())) - 1);
    const int xb = std::min(W, int(std::ceil(reach.right())) + 2);
    // QTransform orders its types by how much they do, so this takes moves and scales, mirrored
    // ones included. drawScaled() can then treat the axes apart, which a turn or a projection does
    // not allow.
    if (transform.type() <= QTransform::TxScale) {
        drawScaled(*target, picture, inverse, xa, xb, ya, yb, opacity);
        return;
    }
    const uchar *pictureBits = picture.constBits();
    const qsizetype pictureStride = picture.bytesPerLine();
    const bool projective = transform.type() == QTransform::TxProject;
    const bool divides = inverse.type() == QTransform::TxProject;
    const double m11 = inverse.m11(), m12 = inverse.m12(), m13 = inverse.m13(), m21 = inverse.m21(),
                 m22 = inverse.m22(), m23 = inverse.m23(), m31 = inverse.dx(), m32 = inverse.dy(), m33 = inverse.m33();
    const double fsw = sw, fsh = sh;
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2") && editor::vfx::fast::avx2Allowed();
    // The wide rows address the picture as one array of words with 32-bit indices, so the stride
    // has to be whole words and the count of words has to stay below 2^31.
    const bool rowsWide = wide && pictureStride % 4 == 0 && int64_t(pictureStride / 4) * sh < (int64_t(1) << 31);
#endif
    for (int y = ya; y < yb; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
        // Affine: the source point steps by the same amount from pixel to pixel.
        const QPointF start = inverse.map(QPointF(0.5, y + 0.5));
        const double startX = start.x(), startY = start.y();
        // The row's share of the projective sums, which does not change along x and so is made
        // once per row.
        const double fy = y + 0.5, rowX = m21 * fy, rowY = m22 * fy, rowW = m23 * fy;
        int from = xa;
#if defined(__x86_64__)
        if (rowsWide) {
            const TurnedRow t{m11,
                              m12,
                              m13,
                              m31,
                              m32,
                              m33,
                              startX,
                              startY,
                              rowX,
                              rowY,
                              rowW,
                              fsw,
                              fsh,
                              double(o),
                              sw,
                              sh,
                              pictureStride / 4,
                              projective,
                              divides};
            from = turnedRowWide(row, reinterpret_cast<const uint32_t *>(pictureBits), t, xa, xb);
        }
#endif
        // Goes on where the wide loop ended, or does the full span without it.
        for (int x = from; x < xb; ++x) {
            double sx, sy;
            if (projective) {
                // QTransform::map's own steps, in its order; it divides only
                // when the inverse itself counts as projective.
                const double fx = x + 0.5;
                double w = 1;
                if (divides) {
                    w = m13 * fx + rowW + m33;
                    if (w < 0.000001)
                        w = 0.000001;
                    w = 1. / w;
                }
                sx = (m11 * fx + rowX + m31) * w;
                sy = (m12 * fx + rowY + m32) * w;
            } else {
                sx = startX + m11 * x;
                sy = startY + m12 * x;
            }
            if (sx < -0.5 || sy < -0.5 || sx > fsw + 0.5 || sy > fsh + 0.5)
                continue;
            // Edge coverage over about one source pixel.
            const double cover =
                clamp01(sx + 0.5) * clamp01(fsw - sx + 0.5) * clamp01(sy + 0.5) * clamp01(fsh - sy + 0.5);
            if (cover <= 0)
                continue;
            // Adding 0.5 before the cut rounds to the nearest: a coverage of 0.5 at full opacity
            // gives 128. Coverage and opacity are at most 1, so the weight does not pass 256.
            const uint32_t weight = uint32_t(cover * o * 256 + 0.5);
            if (weight == 0)
                continue;
            // Source positions are measured from pixel edges and taps from pixel centres, hence
            // the half. At sx = 3.75 the taps are columns 3 and 4 with a fraction of 0.25, or 64.
            const double fxs = std::clamp(sx - 0.5, 0.0, fsw - 1), fys = std::clamp(sy - 0.5, 0.0, fsh - 1);
            const int ix = int(fxs), iy = int(fys);
            const int ix1 = std::min(ix + 1, sw - 1), iy1 = std::min(iy + 1, sh - 1);
            const auto *r0 = reinterpret_cast<const uint32_t *>(pictureBits + pictureStride * iy);
            const auto *r1 = reinterpret_cast<const uint32_t *>(pictureBits + pictureStride * iy1);
            const uint32_t p00 = r0[ix], p10 = r0[ix1], p01 = r1[ix], p11 = r1[ix1];
            if ((p00 | p10 | p01 | p11) == 0)
                continue;
            const uint32_t fx8 = uint32_t((fxs - ix) * 256), fy8 = uint32_t((fys - iy) * 256);
            uint32_t src = bilinear(p00, p10, p01, p11, fx8, fy8);
            if (weight < 256)
                src = ((((src & 0xff00ffu) * weight) >> 8) & 0xff00ffu) | ((((src >> 8) & 0xff00ffu) * weight) & 0xff00ff00u);
            const uint32_t alpha = src >> 24;
            row[x] = alpha == 255 ? src : src + byteMul(row[x], 255 - alpha);
        }
    }
}

} // namespace

// Chooses the way to draw by the transform: a shift of 12 pixels goes to the painter, a shift of
// 12.5 or a scale to drawTurned(), whose pixels do not depend on where the band begins. An opacity
// of 0 or less draws nothing, and one above 1 counts as 1.
void drawWithOpacity(Canvas &canvas, const QImage &picture, const QTransform &transform, double opacity)
{
    if (opacity <= 0)
        return;
    // The painter only for whole-pixel moves: its sampling of scaled, turned
    // or fractionally moved pictures starts each span from the clip.
    const bool wholeMove = transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx())
        && transform.dy() == std::floor(transform.dy());
    if (!wholeMove) {
        drawTurned(canvas, picture, transform, opacity);
        return;
    }
    // Keeps this picture's opacity and transform from reaching what is drawn after it in the same
    // band.
    canvas.painter.save();
    canvas.painter.setOpacity(clamp01(opacity));
    canvas.setTransform(transform);
    canvas.painter.drawImage(0, 0, picture);
    canvas.painter.restore();
}

// Scales and turns a picture about its own centre, then moves it by the offset. The calls read
// backwards, as the last one acts on a point first. For 200 by 100 at a scale of 0.5, no turn and
// an offset of (10, 0), the corner (0, 0) goes to (-100, -50), (-50, -25) and then (60, 25). The
// angle is in degrees.
QTransform centredTransform(QSizeF size, double scale, double angle, QPointF offset)
{
    QTransform t;
    t.translate(size.width() / 2 + offset.x(), size.height() / 2 + offset.y());
    t.rotate(angle);
    t.scale(scale, scale);
    t.translate(-size.width() / 2, -size.height() / 2);
    return t;
}

namespace {

QImage dissolve(const Frame &f)
{
    // transitionRenderer() compares a style's draw function with this one to recognise a dissolve,
    // so a style that reuses it is treated as a dissolve there as well.
    return crossfade(f.a, f.b, f.c);
}

const uint32_t *rowOf(const QImage &picture, int y)
{
    // A null row stands for a clear one in mixRow(), so a missing picture need not be made as a
    // clear one first.
    return picture.isNull() ? nullptr : reinterpret_cast<const uint32_t *>(picture.constScanLine(y));
}

// At a weight of 0 or 256 the mix is the one picture as it stands.
void dissolveRows(const Frame &f, const RowTarget &target)
{
    // The same rounding as in crossfade(), so the row path and the draw path mix with the same
    // weight.
    const uint32_t w = uint32_t(std::lround(f.c * 256));
    const int width = f.size.width();
    afx::inBands(f.size.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t *pa = rowOf(f.a, y), *pb = rowOf(f.b, y);
            if (w == 0 || w == 256)
                target.copy(y, 0, width, w == 0 ? pa : pb);
            else
                target.make(y, 0, width, [&](uint32_t *out, int x, int n) {
                    // The offset is added to a real row alone; null has to stay null for mixRow()
                    // to take it as clear.
                    mixRow(out, pa ? pa + x : nullptr, pb ? pb + x : nullptr, n, w);
                });
        }
    });
}

// Through the colour, alpha included: a half-transparent colour lets both pictures show at the middle.
QImage dip(const Frame &f)
{
    const QImage colour = filledPicture(f.size, f.t.color);
    // The two halves of the progress are two crossfades: c = 0.25 is half A and half colour, c =
    // 0.75 half colour and half B. At 0.5 the second one starts at a weight of 0, which is the
    // colour alone.
    return f.c < 0.5 ? crossfade(f.a, colour, 2 * f.c) : crossfade(colour, f.b, 2 * f.c - 1);
}

std::vector<Style> ownStyles()
{
    // dip names no row function, so readsAsRows() turns it down: transitionRenderer() draws it
    // from fitted pictures, and transitionOver() returns false for it.
    return {{"dissolve", dissolve, dissolveRows}, {"dip", dip}};
}

const QHash<QString, Style> &styles()
{
    // Filled on the first call and then only read. If two families name the same kind the later
    // one in this list wins, as insert() replaces the value.
    static const QHash<QString, Style> table = [] {
        QHash<QString, Style> h;
        for (const auto &family : {ownStyles(), motionStyles(), matteStyles(), laterStyles(), kosmosStyles(), spaceStyles()})
            for (const Style &s : family)
                h.insert(QString::fromLatin1(s.kind), s);
        return h;
    }();
    return table;
}

// A kind no family knows (a newer program's, a typing error) dissolves.
Style styleOf(const QString &kind)
{
    return styles().value(kind, Style{"dissolve", dissolve, dissolveRows});
}

bool premultipliedRows(const QImage &picture)
{
    // Qt keeps the top byte of RGB32 at 255, so read as premultiplied such a picture is simply
    // opaque.
    return picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_RGB32;
}

// Whether a kind's rows can read A and B as they are given.
bool readsAsRows(const Style &style, const QImage &a, const QImage &b, QSize size)
{
    // A missing picture fits, since rowOf() gives null rows for it. One of another size or format
    // does not, because the row functions neither scale nor convert.
    const auto fits = [size](const QImage &p) { return p.isNull() || (p.size() == size && premultipliedRows(p)); };
    return style.rows && fits(a) && fits(b);
}

} // namespace

Frame frameOf(const Transition &t, QImage a, QImage b, QSize size, double progress, uint32_t seed, const QImage &window)
{
    Frame f{.t = t,
            .a = std::move(a),
            .b = std::move(b),
            .size = size,
            .w = double(size.width()),
            .h = double(size.height()),
            .seed = seed,
            .window = window};
    // p is the plain progress held to 0 to 1, e the eased one as the curve gives it, and c that
    // value held to 0 to 1, fit for mixing weights. The curve's index is held to 0 to 7 before
    // ease() sees it.
    f.p = clamp01(progress);
    f.e = ease(std::clamp(int(t.ease), 0, 7), f.p);
    f.c = clamp01(f.e);
    // Percent to a share: 35 gives 0.35, and values outside 0 to 100 count as the nearer end.
    f.s = std::clamp(int(t.softness), 0, 100) / 100.0;
    f.d = std::max(int(t.direction), 0);
    // Both fades follow the plain progress, not the eased one. The argument runs from 0 to 1 over
    // the last tenth here and over the first tenth in the next line: at p = 0.95 and at p = 0.05
    // it is 0.5.
    f.fadeOut = 1 - smoothstep((f.p - 0.9) / 0.1);
    f.fadeIn = smoothstep(f.p / 0.1);
    return f;
}

} // namespace transitions

QImage transitionRenderer(const Transition &t, const QImage &a, const QImage &b, double progress, uint32_t seed,
                          const QImage &window)
{
    using namespace transitions;
    // B sets the size of the frame, and A does when there is no B. With neither, the size is empty
    // and a null picture is returned.
    const QSize size = b.isNull() ? a.size() : b.size();
    if (size.isEmpty())
        return {};
    const Style style = styleOf(t.kind);
    // An HDR film's wide pictures dissolve as they are; other kinds draw them in 8 bits.
    if (style.draw == dissolve && (isWidePicture(a) || isWidePicture(b)))
        return wideCrossfade(a, b, frameOf(t, {}, {}, size, progress, seed, window).c);
    // The short way: the style reads A and B where they lie and writes straight into the result,
    // with no fitted copies in between.
    if (readsAsRows(style, a, b, size)) {
        QImage out = reusedPicture(size, QImage::Format_ARGB32_Premultiplied);
        if (out.isNull())
            return out;
        // The result comes from reused memory and is not cleared here, so the style's rows have to
        // fill it whole.
        style.rows(frameOf(t, a, b, size, progress, seed, window), RowTarget{out.bits(), out.bytesPerLine(), false});
        // Two opaque pictures dissolve to an opaque one.
        if (style.draw == dissolve && a.format() == QImage::Format_RGB32 && b.format() == QImage::Format_RGB32)
            out.reinterpretAsFormat(QImage::Format_RGB32);
        return out;
    }
    // The long way, for styles without a row function and for pictures of another size or format.
    // The draw functions can then count on two premultiplied pictures of the frame's size.
    Frame f = frameOf(t, fitPicture(a, size), fitPicture(b, size), size, progress, seed, window);
    // Asked of the pictures as they were given: fitPicture() has turned a missing one into a clear
    // picture, so f.a and f.b no longer tell.
    f.clearA = a.isNull();
    f.clearB = b.isNull();
    QImage out = style.draw(f);
    // A style that returns a null picture falls back to a plain crossfade, so a frame is still
    // shown.
    return out.isNull() ? crossfade(f.a, f.b, f.c) : out;
}

// Draws the transition into a canvas the caller already has, which spares a picture of its own. It
// works with row functions alone; false means that nothing was drawn and the caller has to take
// another way, such as transitionRenderer().
bool transitionOver(QImage &canvas, const Transition &t, const QImage &a, const QImage &b, double progress,
                    uint32_t seed, const QImage &window)
{
    using namespace transitions;
    const QSize size = b.isNull() ? a.size() : b.size();
    const Style style = styleOf(t.kind);
    // The tests come before the canvas is touched, so a refusal leaves it as it was. The canvas is
    // not resized or converted: its size must be the frame's and its format premultiplied.
    if (size.isEmpty() || canvas.size() != size || canvas.format() != QImage::Format_ARGB32_Premultiplied
        || !readsAsRows(style, a, b, size))
        return false;
    // A canvas shared with another holder is copied here first.
    uchar *bits = canvas.bits();
    if (!bits)
        return false;
    // The same Frame and row function as in transitionRenderer(), aimed at the caller's memory,
    // with the last value of RowTarget true where that function passes false.
    style.rows(frameOf(t, a, b, size, progress, seed, window), RowTarget{bits, canvas.bytesPerLine(), true});
    return true;
}

} // namespace editor
