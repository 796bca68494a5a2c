#include "editor/graphics/titles/softblur.h"

#include "common/bands.h"
#include "common/picturebuffers.h"
#include "common/vectorforms.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace editor {

namespace {

// Rows or columns [first, last] that may hold pixels other than zero; empty when last < first.
struct Box
{
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
};

// floor(sum / count) by a multiply, exact while 255 x count^2 < 2^32, as the
// shared blur does; the four channels at once in 32-bit lanes (B, G, R, A).
struct Divider
{
    std::vector<uint64_t> inverse;
    bool fast = false;
    explicit Divider(int maxCount)
        : fast(maxCount < 4000)
    {
        if (!fast)
            return;
        inverse.resize(size_t(maxCount) + 1);
        for (int c = 1; c <= maxCount; ++c)
            inverse[size_t(c)] = (uint64_t(1) << 32) / uint64_t(c) + 1;
    }
};

using Sum = __m128i;

inline Sum lanes(QRgb v)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), zero), zero);
}

inline void add(Sum &sum, QRgb v)
{
    sum = _mm_add_epi32(sum, lanes(v));
}

inline void sub(Sum &sum, QRgb v)
{
    sum = _mm_sub_epi32(sum, lanes(v));
}

inline QRgb packed(__m128i q)
{
    const __m128i p = _mm_packus_epi16(_mm_packs_epi32(q, q), _mm_setzero_si128());
    return QRgb(uint32_t(_mm_cvtsi128_si32(p)));
}

// The quotients by a count past one whose inverse k (broadcast) fits in 32
// bits: the high halves of the products.
inline QRgb averageBy(Sum sum, __m128i k)
{
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(sum, k), 32);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(sum, 32), k);
    return packed(_mm_or_si128(even, _mm_and_si128(odd, _mm_set_epi32(-1, 0, -1, 0))));
}

inline QRgb average(Sum sum, int count, const Divider &d)
{
    __m128i q;
    if (count == 1) {
        q = sum;
    } else if (d.fast) {
        return averageBy(sum, _mm_set1_epi32(int(uint32_t(d.inverse[size_t(count)]))));
    } else {
        alignas(16) uint32_t v[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(v), sum);
        for (uint32_t &x : v)
            x /= uint32_t(count);
        q = _mm_load_si128(reinterpret_cast<const __m128i *>(v));
    }
    return packed(q);
}

// Two pixels at once in the 32-bit lanes of each half of an AVX2 register,
// with the very arithmetic of the one-pixel forms above.
bool wide()
{
    return vectorforms::avx2();
}

__attribute__((target("avx2"))) inline __m256i lanesOfTwo(uint64_t twoPixels)
{
    return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(qint64(twoPixels)));
}

__attribute__((target("avx2"))) inline __m256i lanesOfTwo(const QRgb *adjacent)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(adjacent)));
}

// The averages of both halves (averageBy), packed: the low half's pixel first.
__attribute__((target("avx2"))) inline uint64_t averagesBy(__m256i sum, __m256i k)
{
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(sum, k), 32);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(sum, 32), k);
    const __m256i q = _mm256_or_si256(even, _mm256_and_si256(odd, _mm256_set_epi32(-1, 0, -1, 0, -1, 0, -1, 0)));
    const __m256i p = _mm256_packus_epi16(_mm256_packs_epi32(q, q), _mm256_setzero_si256());
    return uint64_t(uint32_t(_mm256_extract_epi32(p, 0))) | (uint64_t(uint32_t(_mm256_extract_epi32(p, 4))) << 32);
}

// The whole-window stretch of the horizontal pass (see horizontal) for two
// rows at once, their sums side by side.
__attribute__((target("avx2"))) void horizontalTwoRows(const QRgb *sA, const QRgb *sB, QRgb *oA, QRgb *oB, Sum &sumA,
                                                       Sum &sumB, int from, int to, int b, uint32_t inverse)
{
    const __m256i k = _mm256_set1_epi32(int(inverse));
    __m256i sum = _mm256_set_m128i(sumB, sumA);
    for (int j = from; j <= to; ++j) {
        const uint64_t two = averagesBy(sum, k);
        oA[j] = QRgb(uint32_t(two));
        oB[j] = QRgb(uint32_t(two >> 32));
        const __m256i entering = lanesOfTwo(uint64_t(sA[j + b + 1]) | (uint64_t(sB[j + b + 1]) << 32));
        const __m256i leaving = lanesOfTwo(uint64_t(sA[j - b]) | (uint64_t(sB[j - b]) << 32));
        sum = _mm256_sub_epi32(_mm256_add_epi32(sum, entering), leaving);
    }
    sumA = _mm256_castsi256_si128(sum);
    sumB = _mm256_extracti128_si256(sum, 1);
}

// A row of the vertical pass where a row enters and one leaves every column's
// window, two columns at once (their sums lie side by side).
__attribute__((target("avx2"))) void verticalRowTwoColumns(Sum *sum, const QRgb *entering, const QRgb *leaving, QRgb *o,
                                                           int w, uint32_t inverse)
{
    const __m256i k = _mm256_set1_epi32(int(inverse));
    int c = 0;
    for (; c + 1 < w; c += 2) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(sum + c));
        const uint64_t two = averagesBy(s, k);
        std::memcpy(o + c, &two, sizeof two);
        s = _mm256_sub_epi32(_mm256_add_epi32(s, lanesOfTwo(entering + c)), lanesOfTwo(leaving + c));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(sum + c), s);
    }
    if (c < w) {
        o[c] = averageBy(sum[c], _mm_set1_epi32(int(inverse)));
        sum[c] = _mm_sub_epi32(_mm_add_epi32(sum[c], lanes(entering[c])), lanes(leaving[c]));
    }
}

int bandsFor(int lines, int rowsEach)
{
    return std::clamp(lines / rowsEach, 1, bands::idealBandCount());
}

// Rows per band of a pass along rows, which costs nothing more when split finely.
constexpr int kHorizontalRows = 16;

// Windows up to this half width are blurred band by band through all passes
// (blurBand), in lines of the bands' own: the picture between passes is not needed.
constexpr int kWholeBlurMaxHalf = 2;

bool needsBetween(int b)
{
    return b > kWholeBlurMaxHalf;
}

// Rows per band of the vertical pass: a band first sums the 2b + 1 rows around
// its top, so small windows (a bevel's softness) allow short bands.
int verticalBandRows(int b)
{
    return std::clamp(4 * (2 * b + 1), 16, 48);
}

void widen(Box &box, const Box &other)
{
    if (other.empty())
        return;
    box.x0 = std::min(box.x0, other.x0);
    box.x1 = std::max(box.x1, other.x1);
    box.y0 = std::min(box.y0, other.y0);
    box.y1 = std::max(box.y1, other.y1);
}

// By bands of rows: finding the box is a whole pass over the picture.
Box boundsOf(const QImage &picture)
{
    Box box;
    box.x0 = picture.width();
    box.y0 = picture.height();
    std::mutex merging;
    bands::run(picture.height(), bandsFor(picture.height(), kHorizontalRows), [&](int r0, int r1) {
        Box own;
        own.x0 = picture.width();
        own.y0 = picture.height();
        for (int y = r0; y < r1; ++y) {
            const QRgb *s = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            int first = 0;
            while (first < picture.width() && s[first] == 0)
                ++first;
            if (first == picture.width())
                continue;
            int last = picture.width() - 1;
            while (s[last] == 0)
                --last;
            own.x0 = std::min(own.x0, first);
            own.x1 = std::max(own.x1, last);
            own.y0 = std::min(own.y0, y);
            own.y1 = y;
        }
        const std::lock_guard<std::mutex> lock(merging);
        widen(box, own);
    });
    return box;
}

// The pixels of one of a blur's pictures, reached without QImage's detaching
// accessors, so threads may each work on their own part of it. Its first line
// is row firstRow of the picture (a band's own lines hold only some rows).
struct Plane
{
    uchar *bits;
    qsizetype stride;
    int firstRow = 0;

    QRgb *row(int y) const { return reinterpret_cast<QRgb *>(bits + qsizetype(y - firstRow) * stride); }
};

// Rows [y0, y1) of a horizontal pass from src into dst, within box `in` (the
// input's pixels other than zero); the output's columns are in's grown by b.
void horizontalRows(Plane src, Plane dst, QSize size, int b, const Box &in, int y0, int y1, const Divider &d)
{
    const int n = size.width();
    const int j0 = std::max(in.x0 - b, 0), j1 = std::min(in.x1 + b, n - 1);
    // Inside, the window is whole and a pixel enters and leaves at every step.
    const int m0 = std::max({j0, b, in.x0 + b});
    const int m1 = std::min({j1, n - b - 1, in.x1 - b - 1});
    const bool middle = b >= 1 && d.fast && m0 <= m1;
    const uint32_t inverse = middle ? uint32_t(d.inverse[size_t(2 * b + 1)]) : 0;
    const bool two = wide();
    struct Row
    {
        const QRgb *s;
        QRgb *o;
        Sum sum;
    };
    const auto step = [&](Row &r, int j) {
        r.o[j] = average(r.sum, std::min(j + b + 1, n) - std::max(j - b, 0), d);
        if (j + b + 1 <= in.x1)
            add(r.sum, r.s[j + b + 1]);
        if (j - b >= in.x0)
            sub(r.sum, r.s[j - b]);
    };
    // Up to the whole-window stretch, or the whole row.
    const auto start = [&](int y) {
        Row r{src.row(y), dst.row(y), _mm_setzero_si128()};
        for (int i = std::max(j0 - b, in.x0), end = std::min(j0 + b, in.x1); i <= end; ++i)
            add(r.sum, r.s[i]);
        for (int j = j0; j < (middle ? m0 : j1 + 1); ++j)
            step(r, j);
        return r;
    };
    const auto finish = [&](Row &r) {
        for (int j = m1 + 1; j <= j1; ++j)
            step(r, j);
    };
    const __m128i k = _mm_set1_epi32(int(inverse));
    for (int y = y0; y < y1; ++y) {
        Row r = start(y);
        if (!middle)
            continue;
        if (two && y + 1 < y1) {
            Row other = start(++y);
            horizontalTwoRows(r.s, other.s, r.o, other.o, r.sum, other.sum, m0, m1, b, inverse);
            finish(other);
        } else {
            for (int j = m0; j <= m1; ++j) {
                r.o[j] = averageBy(r.sum, k);
                r.sum = _mm_sub_epi32(_mm_add_epi32(r.sum, lanes(r.s[j + b + 1])), lanes(r.s[j - b]));
            }
        }
        finish(r);
    }
}

// One horizontal pass from src into dst (cleared); box grows by b across.
void horizontal(Plane src, Plane dst, QSize size, int b, Box &box, const Divider &d)
{
    const Box in = box;
    bands::run(in.y1 - in.y0 + 1, bandsFor(in.y1 - in.y0 + 1, kHorizontalRows),
               [&](int r0, int r1) { horizontalRows(src, dst, size, b, in, in.y0 + r0, in.y0 + r1, d); });
    box.x0 = std::max(in.x0 - b, 0);
    box.x1 = std::min(in.x1 + b, size.width() - 1);
}

// Output rows [j0, j1) of a vertical pass from src into dst, within box `in`
// (the input's pixels other than zero), over in's columns.
void verticalRows(Plane src, Plane dst, QSize size, int b, const Box &in, int j0, int j1, const Divider &d)
{
    const int n = size.height();
    const int x0 = in.x0, w = in.x1 - in.x0 + 1;
    const auto line = [&](int y) -> const QRgb * { return src.row(y) + x0; };
    const bool two = wide();
    std::vector<Sum> sums(size_t(w), _mm_setzero_si128());
    for (int i = std::max(j0 - b, in.y0), end = std::min(j0 + b, in.y1); i <= end; ++i) {
        const QRgb *s = line(i);
        for (int c = 0; c < w; ++c)
            add(sums[size_t(c)], s[c]);
    }
    for (int j = j0; j < j1; ++j) {
        const int count = std::min(j + b + 1, n) - std::max(j - b, 0);
        QRgb *o = dst.row(j) + x0;
        // One walk over the sums per row: each is read once, written out and moved on.
        const QRgb *entering = j + b + 1 <= in.y1 ? line(j + b + 1) : nullptr;
        const QRgb *leaving = j - b >= in.y0 ? line(j - b) : nullptr;
        Sum *sum = sums.data();
        if (entering && leaving && count > 1 && d.fast && two) {
            verticalRowTwoColumns(sum, entering, leaving, o, w, uint32_t(d.inverse[size_t(count)]));
        } else if (entering && leaving && count > 1 && d.fast) {
            const __m128i k = _mm_set1_epi32(int(uint32_t(d.inverse[size_t(count)])));
            for (int c = 0; c < w; ++c) {
                o[c] = averageBy(sum[c], k);
                sum[c] = _mm_sub_epi32(_mm_add_epi32(sum[c], lanes(entering[c])), lanes(leaving[c]));
            }
        } else if (entering && leaving) {
            for (int c = 0; c < w; ++c) {
                o[c] = average(sum[c], count, d);
                sum[c] = _mm_sub_epi32(_mm_add_epi32(sum[c], lanes(entering[c])), lanes(leaving[c]));
            }
        } else if (entering) {
            for (int c = 0; c < w; ++c) {
                o[c] = average(sum[c], count, d);
                add(sum[c], entering[c]);
            }
        } else if (leaving) {
            for (int c = 0; c < w; ++c) {
                o[c] = average(sum[c], count, d);
                sub(sum[c], leaving[c]);
            }
        } else {
            for (int c = 0; c < w; ++c)
                o[c] = average(sum[c], count, d);
        }
    }
}

// One vertical pass from src into dst (cleared); box grows by b down and up.
void vertical(Plane src, Plane dst, QSize size, int b, Box &box, const Divider &d)
{
    const Box in = box;
    const int j0 = std::max(in.y0 - b, 0), j1 = std::min(in.y1 + b, size.height() - 1);
    bands::run(j1 - j0 + 1, bandsFor(j1 - j0 + 1, verticalBandRows(b)),
               [&](int r0, int r1) { verticalRows(src, dst, size, b, in, j0 + r0, j0 + r1, d); });
    box.y0 = j0;
    box.y1 = j1;
}

// The box blur's half window for a radius of at least one.
int halfWindow(int radius)
{
    return radius > 3 ? radius / 2 : 1;
}

Plane planeOf(QImage &picture)
{
    return Plane{picture.bits(), picture.bytesPerLine()};
}

constexpr int kPasses = 6;

// Passes 1, 3 and 5 are horizontal, 2, 4 and 6 vertical.
bool acrossPass(int k)
{
    return k % 2 == 1;
}

// Rows per band of the whole blur done band by band; a band first makes the
// 3b rows above and below it of the earlier passes itself.
int wholeRows(int b)
{
    return std::max(32, 16 * b);
}

// The boxes of the pixels other than zero before and after each pass.
struct PassBoxes
{
    Box box[kPasses + 1];

    PassBoxes(const Box &source, int b, QSize size)
    {
        box[0] = source;
        for (int k = 1; k <= kPasses; ++k) {
            box[k] = box[k - 1];
            if (acrossPass(k)) {
                box[k].x0 = std::max(box[k].x0 - b, 0);
                box[k].x1 = std::min(box[k].x1 + b, size.width() - 1);
            } else {
                box[k].y0 = std::max(box[k].y0 - b, 0);
                box[k].y1 = std::min(box[k].y1 + b, size.height() - 1);
            }
        }
    }
};

// Rows [r0, r1) of the result (within the last box) made on this thread from
// the source alone: the rows of the earlier passes they read are made in
// lines of this thread's own. Each pass's pixels are a function of the one
// before alone (the window's sum over the pixels other than zero, by the
// count clipped to the picture), so the bytes are those of the passes over
// whole pictures.
void blurBand(Plane source, Plane out, QSize size, int b, const PassBoxes &boxes, int r0, int r1, const Divider &d)
{
    // Rows [from[k], to[k]) of pass k's result the band needs.
    int from[kPasses + 1], to[kPasses + 1];
    from[kPasses] = r0;
    to[kPasses] = r1;
    for (int k = kPasses; k > 1; --k) {
        // A vertical pass reads b rows either side, and moves its sums on past its last row.
        const int reach = acrossPass(k) ? 0 : b;
        from[k - 1] = std::max(from[k] - reach, boxes.box[k - 1].y0);
        to[k - 1] = std::min(to[k] + (reach ? reach + 1 : 0), boxes.box[k - 1].y1 + 1);
    }
    // Lines for every row of the passes before the last (a vertical pass's reach beyond its input's).
    int first = from[1], end = to[1];
    for (int k = 2; k < kPasses; ++k) {
        first = std::min(first, from[k]);
        end = std::max(end, to[k]);
    }
    const int rows = std::max(end - first, 0);
    thread_local std::vector<QRgb> lines[2];
    for (std::vector<QRgb> &l : lines)
        l.resize(std::max(l.size(), size_t(rows) * size_t(size.width())));
    const qsizetype stride = qsizetype(size.width()) * 4;
    const Plane across{reinterpret_cast<uchar *>(lines[0].data()), stride, first};
    const Plane down{reinterpret_cast<uchar *>(lines[1].data()), stride, first};
    for (int k = 1; k <= kPasses; ++k) {
        const Plane src = k == 1 ? source : acrossPass(k) ? down : across;
        const Plane dst = k == kPasses ? out : acrossPass(k) ? across : down;
        if (acrossPass(k))
            horizontalRows(src, dst, size, b, boxes.box[k - 1], from[k], to[k], d);
        else
            verticalRows(src, dst, size, b, boxes.box[k - 1], from[k], to[k], d);
    }
}

// Three box blurs, each a horizontal and a vertical pass, from source into a
// (when needsBetween) and other, the result left in other; box holds every
// pixel of source other than zero and grows by 3b each way.
void blurPasses(Plane source, Plane a, Plane other, QSize size, int b, Box &box, const Divider &d)
{
    // Short windows: the rows a band makes twice cost less than the waits between passes.
    if (!needsBetween(b)) {
        const PassBoxes boxes(box, b, size);
        box = boxes.box[kPasses];
        const int height = box.y1 - box.y0 + 1;
        bands::run(height, std::clamp(height / wholeRows(b), 1, bands::idealBandCount()),
                   [&](int r0, int r1) { blurBand(source, other, size, b, boxes, box.y0 + r0, box.y0 + r1, d); });
        return;
    }
    horizontal(source, a, size, b, box, d);
    for (int round = 0; round < 3; ++round) {
        vertical(a, other, size, b, box, d);
        if (round < 2)
            horizontal(other, a, size, b, box, d);
    }
}

} // namespace

QImage softBlurred(const QImage &picture, int radius)
{
    const QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius <= 0 || source.isNull())
        return source;
    const int b = halfWindow(radius);
    Box box = boundsOf(source);
    QImage other = bands::clearedPicture(source.size(), PictureBuffers::shared());
    if (box.empty() || other.isNull())
        return other;
    QImage a;
    if (needsBetween(b)) {
        a = bands::clearedPicture(source.size(), PictureBuffers::shared());
        if (a.isNull())
            return a;
    }
    const Divider d(std::min(2 * b + 1, std::max(source.width(), source.height())));
    blurPasses(Plane{const_cast<uchar *>(source.constBits()), source.bytesPerLine()}, planeOf(a), planeOf(other),
               source.size(), b, box, d);
    return other;
}

struct PartBlur::Passes
{
    Passes(int b, QSize size)
        : d(std::min(2 * b + 1, std::max(size.width(), size.height())))
    {
    }
    Divider d;
};

PartBlur::PartBlur(const QImage &source, int radius)
    : m_source(source.constBits()),
      m_stride(source.bytesPerLine()),
      m_size(source.size()),
      m_b(halfWindow(std::max(radius, 1))),
      m_a(needsBetween(m_b) ? bands::clearedPicture(m_size, PictureBuffers::shared()) : QImage()),
      m_other(bands::clearedPicture(m_size, PictureBuffers::shared())),
      m_passes(std::make_unique<Passes>(m_b, m_size))
{
    Q_ASSERT(source.format() == QImage::Format_ARGB32_Premultiplied && radius >= 1);
    m_aBits = m_a.bits();
    m_otherBits = m_other.bits();
}

PartBlur::~PartBlur() = default;

int PartBlur::reach() const
{
    return 3 * m_b;
}

void PartBlur::blur(const QRect &part)
{
    const QRect inside = part & QRect(QPoint(0, 0), m_size);
    if (inside.isEmpty() || (needsBetween(m_b) && m_a.isNull()) || m_other.isNull())
        return;
    Box box{inside.left(), inside.top(), inside.right(), inside.bottom()};
    blurPasses(Plane{const_cast<uchar *>(m_source), m_stride}, Plane{m_aBits, m_a.bytesPerLine()},
               Plane{m_otherBits, m_other.bytesPerLine()}, m_size, m_b, box, m_passes->d);
}

bool PartBlur::blursRows() const
{
    return !needsBetween(m_b);
}

void PartBlur::blurRows(const QRect &part, int from, int to)
{
    Q_ASSERT(blursRows());
    const QRect inside = part & QRect(QPoint(0, 0), m_size);
    if (inside.isEmpty() || m_other.isNull())
        return;
    const PassBoxes boxes(Box{inside.left(), inside.top(), inside.right(), inside.bottom()}, m_b, m_size);
    const Box &last = boxes.box[kPasses];
    from = std::max(from, last.y0);
    to = std::min(to, last.y1 + 1);
    if (from < to)
        blurBand(Plane{const_cast<uchar *>(m_source), m_stride}, Plane{m_otherBits, m_other.bytesPerLine()}, m_size,
                 m_b, boxes, from, to, m_passes->d);
}

QImage PartBlur::result() const
{
    return m_other;
}

const uchar *PartBlur::resultBits() const
{
    return m_otherBits;
}

} // namespace editor
