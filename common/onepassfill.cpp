#include "common/onepassfill.h"

#include "common/bytemul.h"
#include "common/linearshade.h"
#include "common/vectorforms.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QThread>
#include <QThreadPool>
#include <QTransform>
#include <QtGui/private/qstroker_p.h>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

QT_BEGIN_NAMESPACE
// Exported by Qt Gui: the scale the raster engine reads curve tolerances from.
Q_GUI_EXPORT bool qt_scaleForTransform(const QTransform &transform, qreal *scale);
QT_END_NAMESPACE

using bytemul::byteMul;

namespace editor {

namespace {

// Sub-pixel positions carry 8 fractional bits, as the engine's scan converter.
constexpr int kBits = 8;
constexpr long kOne = 1L << kBits;
// Outlines beyond this are clipped by the engine first; left to it.
constexpr double kCoordLimit = (1 << 23) - 1;

inline long truncPos(long x)
{
    return x >> kBits;
}
inline long fractPos(long x)
{
    return x & (kOne - 1);
}

// Quotient rounded down and a remainder that is never negative.
inline void divMod(long dividend, long divisor, long &q, long &r)
{
    q = dividend / divisor;
    r = dividend % divisor;
    if (r < 0) {
        --q;
        r += divisor;
    }
}

// Kept narrow so a row's cells take half the memory to record and sort; the
// merged sums are narrowed to int as before, and wrapping sums narrow alike.
struct Cell
{
    int x;
    int cover;
    int area;
};

// One outline's coverage cells, kept per row for the whole clip at once, and
// the sweep that turns them into spans.
class CellRaster
{
public:
    // points in 26.6 fixed point, each contour [start, end] inclusive.
    void render(const std::vector<QPoint> &points, const std::vector<int> &ends, bool evenOdd, QImage &target,
                quint32 colour);

    // The same in steps: the cells of the picture within the bounds (26.6
    // fixed point) of all the points to come, false where none is on it;
    // then each contour's points in sub-pixel units, its first point again
    // at its end; then the cells queued.
    bool begin(long minX, long minY, long maxX, long maxY, const QImage &target);
    void moveTo(long x, long y);
    void renderLine(long toX, long toY);
    // renderLine with a piece inside its row summed in line.
    void lineTo(long toX, long toY);
    void finish(QImage &target, bool evenOdd, quint32 colour);

private:
    void recordCell();
    void setCell(long ex, long ey);
    void startCell(long ex, long ey);
    void renderScanline(long ey, long x1, long y1, long x2, long y2);
    void renderScanlineAcross(long ey, long x1, long y1, long x2, long y2);
    void queueRows(QImage &target, bool evenOdd, quint32 colour);
    void blendGrid(QImage &target, bool evenOdd, quint32 colour);

    std::vector<std::vector<Cell>> m_rows;
    // A small outline's cells summed in place, a row of columns -1 to
    // countEx - 1 for each row, instead of listed and sorted.
    struct Sum
    {
        long cover, area;
    };
    std::vector<Sum> m_grid;
    // Every sum of the grid is zero.
    bool m_gridClear = false;
    bool m_dense = false;
    long m_ex = 0, m_ey = 0;
    long m_minEx = 0, m_maxEx = 0, m_minEy = 0, m_maxEy = 0, m_countEx = 0, m_countEy = 0;
    long m_area = 0, m_cover = 0;
    bool m_invalid = true;
    bool m_windowed = false;
    long m_x = 0, m_y = 0;
};

// A row's cells sorted and merged by column. Left unset when made, so that
// the queue grows by a fill's cells before they are written.
struct RowCell
{
    RowCell() {}
    RowCell(int x, int cover, int area)
        : x(x),
          cover(cover),
          area(area)
    {
    }
    int x;
    int cover;
    int area;
};

// A scan-converted fill waiting to be blended: its rows of cells lie in
// the queue's cells from rowStarts[rows] on, one start per row and one past.
struct QueuedFill
{
    uchar *bits;
    long stride;
    quint32 colour;
    bool evenOdd;
    long minEx, minEy, countEx, countEy;
    size_t rows;
    // A gradient's entries in place of the colour.
    LinearShade *shade = nullptr;
};

// Fills scan-converted and not yet blended. Blending them together row by
// row, each in drawing order, gives every pixel the same blends in the same
// order as one fill after another, while a picture row is fetched from
// memory once for all of them rather than once for each.
struct FillQueue
{
    std::vector<RowCell> cells;
    std::vector<size_t> rowStarts;
    std::vector<QueuedFill> fills;
    int batches = 0;

    void blend();
    // Calls span(x, area, count) for each span of row r of the fill, as the
    // engine's sweep hands them over.
    template <typename Span>
    void forEachSpan(const QueuedFill &f, long r, Span span) const;
    // Works out the entries of the last fill's shade, or takes the fill back
    // where they are not settled.
    bool shadeLast();
};

thread_local FillQueue queue;
// The device pixels the fills on this thread may touch (OnePassWindow).
struct Window
{
    bool set = false;
    QRect rect;
};
thread_local Window t_window;
// The gradient the fills made meanwhile take instead of their colour.
thread_local LinearShade *t_shade = nullptr;

// Kept cells beyond this are blended at once, to bound the memory held.
constexpr size_t kQueueCells = size_t(1) << 19;
// Rows under at least this many fills are blended in a copy.
constexpr size_t kCopiedRowFills = 8;

// Called for nearly every cell of a walk, so kept out of a call.
inline __attribute__((always_inline)) void CellRaster::recordCell()
{
    // Read one at a time: both were just stored apart, and the compiler's
    // one wide read of the pair waits until those stores have landed.
    long area = m_area, cover = m_cover;
    asm("" : "+r"(area), "+r"(cover));
    if (!(area | cover))
        return;
    if (m_dense) {
        Sum &sum = m_grid[size_t(m_ey * (m_countEx + 1) + m_ex + 1)];
        sum.cover += cover;
        sum.area += area;
        return;
    }
    m_rows[size_t(m_ey)].push_back(Cell{int(m_ex), int(cover), int(area)});
}

// Called for every cell a walk crosses, so kept in line too.
inline __attribute__((always_inline)) void CellRaster::setCell(long ex, long ey)
{
    ey -= m_minEy;
    if (ex > m_maxEx)
        ex = m_maxEx;
    ex -= m_minEx;
    if (ex < 0)
        ex = -1;
    if (ex != m_ex || ey != m_ey) {
        if (!m_invalid)
            recordCell();
        m_area = 0;
        m_cover = 0;
        m_ex = ex;
        m_ey = ey;
    }
    m_invalid = (unsigned long)ey >= (unsigned long)m_countEy || ex >= m_countEx;
}

void CellRaster::startCell(long ex, long ey)
{
    if (ex > m_maxEx)
        ex = m_maxEx;
    if (ex < m_minEx)
        ex = m_minEx - 1;
    m_area = 0;
    m_cover = 0;
    m_ex = ex - m_minEx;
    m_ey = ey - m_minEy;
    m_invalid = false;
    setCell(ex, ey);
}

// A thin line's pieces mostly stay within one cell, so that case is kept in
// line and the walk across cells is not.
inline __attribute__((always_inline)) void CellRaster::renderScanline(long ey, long x1, long y1, long x2, long y2)
{
    if (y1 == y2) {
        setCell(truncPos(x2), ey);
        return;
    }
    if (truncPos(x1) == truncPos(x2)) {
        m_area += (fractPos(x1) + fractPos(x2)) * (y2 - y1);
        m_cover += y2 - y1;
        return;
    }
    renderScanlineAcross(ey, x1, y1, x2, y2);
}

// The walk of a row's piece through the cells it crosses.
void CellRaster::renderScanlineAcross(long ey, long x1, long y1, long x2, long y2)
{
    long ex1 = truncPos(x1);
    const long ex2 = truncPos(x2);
    long fx1 = fractPos(x1);
    const long fx2 = fractPos(x2);
    long dx = x2 - x1;
    const long dy = y2 - y1;
    long p, first, delta, mod;
    int incr;
    if (dx > 0) {
        p = (kOne - fx1) * dy;
        first = kOne;
        incr = 1;
    } else {
        p = fx1 * dy;
        first = 0;
        incr = -1;
        dx = -dx;
    }
    divMod(p, dx, delta, mod);
    m_area += (fx1 + first) * delta;
    m_cover += delta;
    y1 += delta;
    ex1 += incr;
    setCell(ex1, ey);
    if (ex1 != ex2) {
        long lift, rem;
        divMod(kOne * dy, dx, lift, rem);
        do {
            delta = lift;
            mod += rem;
            if (mod >= dx) {
                mod -= dx;
                ++delta;
            }
            m_area += kOne * delta;
            m_cover += delta;
            y1 += delta;
            ex1 += incr;
            setCell(ex1, ey);
        } while (ex1 != ex2);
    }
    fx1 = kOne - first;
    const long last = y2 - y1;
    m_area += (fx1 + fx2) * last;
    m_cover += last;
}

// Most flattened points of a thin outline stay within the row of the point
// before, so the streamed points take that case in line.
inline __attribute__((always_inline)) void CellRaster::lineTo(long toX, long toY)
{
    const long ey = truncPos(m_y);
    if (ey == truncPos(toY) && (unsigned long)(ey - m_minEy) < (unsigned long)m_countEy) {
        renderScanline(ey, m_x, fractPos(m_y), toX, fractPos(toY));
        m_x = toX;
        m_y = toY;
        return;
    }
    renderLine(toX, toY);
}

void CellRaster::renderLine(long toX, long toY)
{
    long ey1 = truncPos(m_y);
    const long ey2 = truncPos(toY);
    if ((ey1 >= m_maxEy && ey2 >= m_maxEy) || (ey1 < m_minEy && ey2 < m_minEy)) {
        m_x = toX;
        m_y = toY;
        return;
    }
    const long fy1 = fractPos(m_y);
    const long fy2 = fractPos(toY);
    if (ey1 == ey2) {
        renderScanline(ey1, m_x, fy1, toX, fy2);
        m_x = toX;
        m_y = toY;
        return;
    }
    long dx = toX - m_x;
    long dy = toY - m_y;
    if (m_windowed && truncPos(m_x) >= m_maxEx && truncPos(toX) >= m_maxEx) {
        // Past a window's right edge every cell is dropped.
        setCell(truncPos(toX), ey2);
        m_x = toX;
        m_y = toY;
        return;
    }
    // Left of a window every cell lands before its first column, where only
    // the cover of each row counts: that of the upright walk.
    if (dx == 0 || (m_windowed && truncPos(m_x) < m_minEx && truncPos(toX) < m_minEx)) {
        // Upright: one cell a row, and no walk through rows off the clip.
        const long ex = truncPos(m_x);
        const long twoFx = fractPos(m_x) << 1;
        const long first = dy > 0 ? kOne : 0;
        long delta = first - fy1;
        m_area += twoFx * delta;
        m_cover += delta;
        delta = first + first - kOne;
        const long area = twoFx * delta;
        const long maxEy1 = m_countEy + m_minEy;
        if (dy < 0) {
            if (ey1 > maxEy1) {
                ey1 = maxEy1 > ey2 ? maxEy1 : ey2;
                setCell(ex, ey1);
            } else {
                --ey1;
                setCell(ex, ey1);
            }
            while (ey1 > ey2 && ey1 >= m_minEy) {
                m_area += area;
                m_cover += delta;
                --ey1;
                setCell(ex, ey1);
            }
            if (ey1 != ey2) {
                ey1 = ey2;
                setCell(ex, ey1);
            }
        } else {
            if (ey1 < m_minEy) {
                ey1 = m_minEy < ey2 ? m_minEy : ey2;
                setCell(ex, ey1);
            } else {
                ++ey1;
                setCell(ex, ey1);
            }
            while (ey1 < ey2 && ey1 < maxEy1) {
                m_area += area;
                m_cover += delta;
                ++ey1;
                setCell(ex, ey1);
            }
            if (ey1 != ey2) {
                ey1 = ey2;
                setCell(ex, ey1);
            }
        }
        delta = fy2 - kOne + first;
        m_area += twoFx * delta;
        m_cover += delta;
        m_x = toX;
        m_y = toY;
        return;
    }
    long p, first, delta, mod;
    int incr;
    if (dy > 0) {
        p = (kOne - fy1) * dx;
        first = kOne;
        incr = 1;
    } else {
        p = fy1 * dx;
        first = 0;
        incr = -1;
        dy = -dy;
    }
    divMod(p, dy, delta, mod);
    long x = m_x + delta;
    renderScanline(ey1, m_x, fy1, x, first);
    ey1 += incr;
    setCell(truncPos(x), ey1);
    if (ey1 != ey2) {
        long lift, rem;
        divMod(kOne * dx, dy, lift, rem);
        do {
            delta = lift;
            mod += rem;
            if (mod >= dy) {
                mod -= dy;
                ++delta;
            }
            const long x2 = x + delta;
            renderScanline(ey1, x, kOne - first, x2, first);
            x = x2;
            ey1 += incr;
            setCell(truncPos(x), ey1);
        } while (ey1 != ey2);
    }
    renderScanline(ey1, x, kOne - first, toX, fy2);
    m_x = toX;
    m_y = toY;
}

void CellRaster::moveTo(long x, long y)
{
    if (!m_invalid)
        recordCell();
    startCell(truncPos(x), truncPos(y));
    m_x = x;
    m_y = y;
}

// The coverage of a span as the engine's scan converter gives it.
inline __attribute__((always_inline)) long areaCoverage(long area, bool evenOdd)
{
    long coverage = area >> (kBits * 2 + 1 - 8);
    if (coverage < 0)
        coverage = -coverage;
    if (evenOdd) {
        coverage &= 511;
        if (coverage > 256)
            coverage = 512 - coverage;
        else if (coverage == 256)
            coverage = 255;
    } else if (coverage >= 256) {
        coverage = 255;
    }
    return coverage;
}

long spanCoverage(const QueuedFill &fill, long area)
{
    return areaCoverage(area, fill.evenOdd);
}

// The blend below eight pixels at a time where the processor has AVX2: each
// 16-bit lane takes the same steps. Returns how many it blended.
__attribute__((target("avx2"))) long blendOverWide(quint32 *line, long count, quint32 c, quint32 rest)
{
    const __m256i colour = _mm256_set1_epi32(int(c));
    const __m256i factor = _mm256_set1_epi16(short(rest));
    long i = 0;
    for (; i + 7 < count; i += 8) {
        auto *eight = reinterpret_cast<__m256i *>(line + i);
        _mm256_storeu_si256(eight, _mm256_add_epi8(colour, byteMulEight(_mm256_loadu_si256(eight), factor)));
    }
    return i;
}

bool wideBlend()
{
    return vectorforms::avx2();
}

inline __m128i colourLanes(quint32 colour)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(colour)), _mm_setzero_si128());
}

// 255 less the alpha of a colour of alpha `alpha` at coverage a, rounded
// as byteMul rounds it: the picture's factor under that pixel.
inline quint32 restFactor(quint32 alpha, quint32 a)
{
    const quint32 scaled = alpha * a;
    return 255 - ((scaled + (scaled >> 8) + 0x80) >> 8);
}

// restFactor of every alpha (rows of 256) and coverage.
const quint8 *restFactors()
{
    static const std::unique_ptr<quint8[]> table = [] {
        auto t = std::make_unique<quint8[]>(256 * 256);
        for (quint32 alpha = 0; alpha < 256; ++alpha) {
            for (quint32 a = 0; a < 256; ++a)
                t[alpha * 256 + a] = quint8(restFactor(alpha, a));
        }
        return t;
    }();
    return table.get();
}

// One pixel at a coverage a of 1 to 255 (mostly the edge cells of thin
// strokes), as the single-pixel steps of blendSpan: the colour times the
// coverage and the picture times what that leaves (rest, of restFactor), in
// the 16-bit lanes of one product, each rounded as byteMul rounds a channel.
// At 255 the colour's product is the colour itself and an opaque colour's
// rest is 0, so an opaque pixel is the colour, as blendSpan stores it.
inline __attribute__((always_inline)) void blendPixel(quint32 *line, __m128i colour, quint32 rest, quint32 a)
{
    const __m128i pixel = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(*line)), _mm_setzero_si128());
    __m128i factors = _mm_cvtsi32_si128(int(a | (rest << 16)));
    factors = _mm_unpacklo_epi16(factors, factors);
    factors = _mm_unpacklo_epi32(factors, factors);
    __m128i t = _mm_mullo_epi16(_mm_unpacklo_epi64(colour, pixel), factors);
    t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
    t = _mm_packus_epi16(t, t);
    // Added as 32-bit words, as the scalar step adds them.
    *line = quint32(_mm_cvtsi128_si32(_mm_add_epi32(t, _mm_srli_si128(t, 4))));
}

// The colour over one pixel at a coverage, as the span blend does it; a
// full-coverage opaque colour is stored as it is.
inline __attribute__((always_inline)) void blendPixel(quint32 colour, quint32 *pixel, quint32 a)
{
    if ((a & (colour >> 24)) == 255) {
        *pixel = colour;
        return;
    }
    blendPixel(pixel, colourLanes(colour), restFactor(colour >> 24, a), a);
}

// Blends a span of the fill's row; `row` is where column 0 of that picture
// row lies.
void blendSpan(const QueuedFill &fill, quint32 *row, long x, long area, long count)
{
    const long coverage = spanCoverage(fill, area);
    if (coverage == 0)
        return;
    quint32 *const line = row + fill.minEx + x;
    if (fill.shade) {
        fill.shade->blend(line, count, quint32(coverage));
        return;
    }
    const quint32 a = quint32(coverage);
    if (count == 1) {
        blendPixel(fill.colour, line, a);
        return;
    }
    if ((a & (fill.colour >> 24)) == 255) {
        std::fill(line, line + count, fill.colour);
        return;
    }
    const quint32 c = a != 255 ? byteMul(fill.colour, a) : fill.colour;
    const quint32 rest = 255 - (c >> 24);
    // As the engine's SSE2 blend: single pixels up to a 16-byte boundary,
    // then four at a time with the same rounding, then the rest.
    long i = 0;
    for (; i < count && (reinterpret_cast<quintptr>(line + i) & 15) != 0; ++i)
        line[i] = c + byteMul(line[i], rest);
    if (count - i >= 8 && wideBlend())
        i += blendOverWide(line + i, count - i, c, rest);
    const __m128i colour = _mm_set1_epi32(int(c));
    const __m128i factor = _mm_set1_epi16(short(rest));
    for (; i + 3 < count; i += 4) {
        auto *four = reinterpret_cast<__m128i *>(line + i);
        _mm_store_si128(four, _mm_add_epi8(colour, byteMulFour(_mm_load_si128(four), factor)));
    }
    for (; i < count; ++i)
        line[i] = c + byteMul(line[i], rest);
}

// Appends c to the sorted cells [first, out), summed into the last of them
// where it has the same column. Sums wrap as the int they are kept in.
inline void putCell(RowCell *first, RowCell *&out, const Cell &c)
{
    if (out != first && out[-1].x == c.x) {
        out[-1].cover = int(unsigned(out[-1].cover) + unsigned(c.cover));
        out[-1].area = int(unsigned(out[-1].area) + unsigned(c.area));
        return;
    }
    *out++ = RowCell(c.x, c.cover, c.area);
}

// A run of cells in column order, read forwards or, for a run the walk made
// leftwards, backwards.
struct CellRun
{
    const Cell *next;
    long step;
    size_t left;
};

// The end of the run from row[i]: columns rising (equal ones allowed) or
// strictly falling.
inline CellRun cellRun(const Cell *row, size_t n, size_t &i)
{
    const size_t from = i++;
    if (i < n && row[i].x < row[from].x) {
        while (i + 1 < n && row[i + 1].x < row[i].x)
            ++i;
        ++i;
        return CellRun{row + i - 1, -1, i - from};
    }
    while (i < n && row[i].x >= row[i - 1].x)
        ++i;
    return CellRun{row + from, 1, i - from};
}

// Writes a row's cells at out sorted by column, those of one column summed,
// and returns the end. The walk leaves a row's cells in a run or two, one
// for each edge crossing it in each direction; those are merged as they are.
// Cells of one column are summed, so their order among themselves does not
// matter.
RowCell *sortedRow(Cell *row, size_t n, RowCell *out)
{
    RowCell *const first = out;
    size_t i = 0;
    CellRun a = cellRun(row, n, i);
    if (i < n) {
        CellRun b = cellRun(row, n, i);
        if (i < n) {
            // More runs: sorted in place, as thin strokes leave few cells a
            // row an insertion sort is quicker there.
            constexpr size_t kShortRow = 24;
            if (n <= kShortRow) {
                for (size_t k = 1; k < n; ++k) {
                    const Cell cell = row[k];
                    size_t j = k;
                    for (; j > 0 && row[j - 1].x > cell.x; --j)
                        row[j] = row[j - 1];
                    row[j] = cell;
                }
            } else {
                std::sort(row, row + n, [](const Cell &l, const Cell &r) { return l.x < r.x; });
            }
            for (size_t k = 0; k < n; ++k)
                putCell(first, out, row[k]);
            return out;
        }
        const Cell *pa = a.next, *pb = b.next;
        size_t na = a.left, nb = b.left;
        while (na != 0 && nb != 0) {
            if (pa->x <= pb->x) {
                putCell(first, out, *pa);
                pa += a.step;
                --na;
            } else {
                putCell(first, out, *pb);
                pb += b.step;
                --nb;
            }
        }
        if (na == 0)
            a = CellRun{pb, b.step, nb};
        else
            a = CellRun{pa, a.step, na};
    }
    for (; a.left != 0; --a.left, a.next += a.step)
        putCell(first, out, *a.next);
    return out;
}

void CellRaster::queueRows(QImage &target, bool evenOdd, quint32 colour)
{
    FillQueue &q = queue;
    if (m_countEy <= 0)
        return;
    q.fills.push_back(QueuedFill{target.bits(), long(target.bytesPerLine()), colour, evenOdd, m_minEx, m_minEy,
                                 m_countEx, m_countEy, q.rowStarts.size(), t_shade});
    if (m_dense) {
        // Cells summed to nothing add nothing to a span, so they are left out.
        const Sum *sum = m_grid.data();
        for (long y = 0; y < m_countEy; ++y) {
            q.rowStarts.push_back(q.cells.size());
            for (long x = -1; x < m_countEx; ++x, ++sum) {
                if (sum->cover | sum->area)
                    q.cells.push_back(RowCell{int(x), int(sum->cover), int(sum->area)});
            }
        }
        q.rowStarts.push_back(q.cells.size());
        return;
    }
    // Room for every cell of the fill at once; merging leaves fewer.
    size_t at = q.cells.size();
    size_t total = at;
    for (long y = 0; y < m_countEy; ++y)
        total += m_rows[size_t(y)].size();
    q.cells.resize(total);
    const size_t firstRow = q.rowStarts.size();
    q.rowStarts.resize(firstRow + size_t(m_countEy) + 1);
    size_t *const starts = q.rowStarts.data() + firstRow;
    RowCell *const cells = q.cells.data();
    for (long y = 0; y < m_countEy; ++y) {
        starts[y] = at;
        std::vector<Cell> &row = m_rows[size_t(y)];
        if (row.empty())
            continue;
        at = size_t(sortedRow(row.data(), row.size(), cells + at) - cells);
        row.clear();
    }
    starts[m_countEy] = at;
    q.cells.resize(at);
}

// A small outline blended straight from its grid when no fill waits before
// it: each pixel takes the coverage the queue's sweep gives it (a column's
// cells summed and narrowed as queued), and a pixel's blend does not depend
// on the span it is handed over in. The grid is left cleared for the next.
void CellRaster::blendGrid(QImage &target, bool evenOdd, quint32 colour)
{
    QueuedFill fill{};
    fill.evenOdd = evenOdd;
    uchar *const bits = target.bits();
    const long stride = target.bytesPerLine();
    Sum *sum = m_grid.data();
    for (long y = 0; y < m_countEy; ++y) {
        quint32 *const row = reinterpret_cast<quint32 *>(bits + (m_minEy + y) * stride) + m_minEx;
        // Left of the clip only the cover counts.
        long cover = int(sum->cover);
        *sum++ = Sum{0, 0};
        for (long x = 0; x < m_countEx; ++x, ++sum) {
            cover += int(sum->cover);
            const long area = cover * (kOne * 2) - int(sum->area);
            *sum = Sum{0, 0};
            if (area == 0)
                continue;
            const long coverage = spanCoverage(fill, area);
            if (coverage != 0)
                blendPixel(colour, row + x, quint32(coverage));
        }
    }
    m_gridClear = true;
}

// Calls span(x, area, count) for each span of a fill's row of cells, as the
// engine's sweep hands them over.
template <typename Span>
inline void forEachSpanOf(const QueuedFill &f, const RowCell *cell, const RowCell *end, Span span)
{
    long cover = 0, x = 0;
    for (; cell != end; ++cell) {
        if (cell->x > x && cover != 0)
            span(x, cover * (kOne * 2), cell->x - x);
        cover += cell->cover;
        const long area = cover * (kOne * 2) - cell->area;
        if (area != 0 && cell->x >= 0)
            span(long(cell->x), area, 1);
        x = cell->x + 1;
    }
    if (f.countEx > x && cover != 0)
        span(x, cover * (kOne * 2), f.countEx - x);
}

template <typename Span>
void FillQueue::forEachSpan(const QueuedFill &f, long r, Span span) const
{
    forEachSpanOf(f, cells.data() + rowStarts[f.rows + size_t(r)], cells.data() + rowStarts[f.rows + size_t(r) + 1],
                  span);
}

// Blends a fill's row of cells, span by span as blendSpan does; for a fill of
// one colour the one-pixel spans at partial coverage, most of what a thin
// stroke blends, are worked out in the walk.
template <bool EvenOdd>
void blendSolidRow(const QueuedFill &f, quint32 *row, const RowCell *cell, const RowCell *end)
{
    const __m128i colour = colourLanes(f.colour);
    const quint8 *const rest = restFactors() + (f.colour >> 24) * 256;
    quint32 *const line = row + f.minEx;
    long cover = 0, x = 0;
    for (; cell != end; ++cell) {
        const long cx = cell->x;
        if (cx > x && cover != 0)
            blendSpan(f, row, x, cover * (kOne * 2), cx - x);
        cover += cell->cover;
        const long area = cover * (kOne * 2) - cell->area;
        x = cx + 1;
        if (area == 0 || cx < 0)
            continue;
        const long coverage = areaCoverage(area, EvenOdd);
        if (coverage != 0)
            blendPixel(line + cx, colour, rest[coverage], quint32(coverage));
    }
    if (f.countEx > x && cover != 0)
        blendSpan(f, row, x, cover * (kOne * 2), f.countEx - x);
}

void blendRow(const QueuedFill &f, quint32 *row, const RowCell *cell, const RowCell *end)
{
    if (f.shade)
        forEachSpanOf(f, cell, end, [&](long x, long area, long count) { blendSpan(f, row, x, area, count); });
    else if (f.evenOdd)
        blendSolidRow<true>(f, row, cell, end);
    else
        blendSolidRow<false>(f, row, cell, end);
}

bool FillQueue::shadeLast()
{
    const QueuedFill &f = fills.back();
    bool settled = f.shade->bound(f.minEx, f.minEy, f.minEx + f.countEx, f.minEy + f.countEy);
    for (long r = 0; r < f.countEy && settled; ++r) {
        forEachSpan(f, r, [&](long x, long area, long count) {
            if (settled && spanCoverage(f, area) != 0)
                settled = f.shade->index(f.minEy + r, f.minEx + x, count);
        });
    }
    if (!settled) {
        cells.resize(rowStarts[f.rows]);
        rowStarts.resize(f.rows);
        fills.pop_back();
    }
    return settled;
}

void FillQueue::blend()
{
    if (fills.empty())
        return;
    // Fills by their first row; those on the row being blended are walked in
    // drawing order, each from where its last row ended.
    struct Walk
    {
        size_t fill;
        const RowCell *cell;
        const size_t *next;
        long rowsLeft;
    };
    thread_local std::vector<size_t> byStart;
    thread_local std::vector<Walk> active;
    thread_local std::vector<quint32> rowCopy;
    byStart.resize(fills.size());
    for (size_t i = 0; i < fills.size(); ++i)
        byStart[i] = i;
    std::stable_sort(byStart.begin(), byStart.end(),
                     [this](size_t a, size_t b) { return fills[a].minEy < fills[b].minEy; });
    active.clear();
    // Each row of a 1080p picture lies on pages of its own, so the blend
    // waits on memory unless the pixels a few rows on are asked for early:
    // near the first and last cells of the fill there, which sit on its
    // outline.
    constexpr long kAhead = 6;
    const auto prefetchRow = [this](const QueuedFill &f, long r) {
        if (r >= f.countEy)
            return;
        const size_t from = rowStarts[f.rows + size_t(r)], to = rowStarts[f.rows + size_t(r) + 1];
        if (from == to)
            return;
        const auto *line = reinterpret_cast<const quint32 *>(f.bits + (r + f.minEy) * f.stride);
        __builtin_prefetch(line + std::max(cells[from].x, 0) + f.minEx, 1);
        __builtin_prefetch(line + std::max(cells[to - 1].x, 0) + f.minEx, 1);
    };
    size_t next = 0;
    for (long y = fills[byStart[0]].minEy; next < byStart.size() || !active.empty(); ++y) {
        for (; next < byStart.size() && fills[byStart[next]].minEy == y; ++next) {
            const size_t n = byStart[next];
            const QueuedFill &f = fills[n];
            const Walk walk{n, cells.data() + rowStarts[f.rows], rowStarts.data() + f.rows + 1, f.countEy};
            active.insert(std::lower_bound(active.begin(), active.end(), walk,
                                           [](const Walk &a, const Walk &b) { return a.fill < b.fill; }),
                          walk);
            for (long r = 0; r < kAhead; ++r)
                prefetchRow(f, r);
        }
        // Under many fills a row is blended in a copy that stays in the
        // cache, read and written back in one stream each; the copy keeps the
        // picture's alignment, so the blend takes the same steps.
        quint32 *row = reinterpret_cast<quint32 *>(fills[0].bits + y * fills[0].stride);
        long from = 0, to = 0;
        const bool copied = active.size() >= kCopiedRowFills;
        if (copied) {
            from = fills[active[0].fill].minEx;
            to = from;
            for (const Walk &w : active) {
                from = std::min(from, fills[w.fill].minEx);
                to = std::max(to, fills[w.fill].minEx + fills[w.fill].countEx);
            }
            const size_t shift = (reinterpret_cast<quintptr>(row + from) & 15) / 4;
            rowCopy.resize(size_t(to - from) + 8);
            quint32 *aligned = rowCopy.data();
            while ((reinterpret_cast<quintptr>(aligned) & 15) != 0)
                ++aligned;
            std::copy(row + from, row + to, aligned + shift);
            row = aligned + shift - from;
        }
        size_t kept = 0;
        for (const Walk &w : active) {
            const QueuedFill &f = fills[w.fill];
            if (!copied)
                prefetchRow(f, f.countEy - w.rowsLeft + kAhead);
            // The fill's cells and row starts a few rows on: under many fills
            // they have left the cache by the time the walk comes back to them.
            const RowCell *const end = cells.data() + *w.next;
            __builtin_prefetch(end + 12);
            __builtin_prefetch(w.next + 8);
            blendRow(f, row, w.cell, end);
            if (w.rowsLeft > 1)
                active[kept++] = Walk{w.fill, end, w.next + 1, w.rowsLeft - 1};
        }
        if (copied)
            std::copy(row + from, row + to, reinterpret_cast<quint32 *>(fills[0].bits + y * fills[0].stride) + from);
        active.resize(kept);
    }
    cells.clear();
    rowStarts.clear();
    fills.clear();
}

bool CellRaster::begin(long minX, long minY, long maxX, long maxY, const QImage &target)
{
    m_minEx = minX >> 6;
    m_minEy = minY >> 6;
    m_maxEx = (maxX + 63) >> 6;
    m_maxEy = (maxY + 63) >> 6;
    // A window moves the clip box in from the picture's edges: cells beyond it
    // are dropped or carry their cover in, as at the edges, so the pixels
    // inside keep their coverage.
    long left = 0, top = 0, right = target.width(), bottom = target.height();
    if (t_window.set) {
        const QRect &w = t_window.rect;
        left = std::max(left, long(w.left()));
        top = std::max(top, long(w.top()));
        right = std::min(right, long(w.left()) + std::max(w.width(), 0));
        bottom = std::min(bottom, long(w.top()) + std::max(w.height(), 0));
    }
    if (right <= left || bottom <= top || m_maxEx <= left || m_minEx >= right || m_maxEy <= top || m_minEy >= bottom)
        return false;
    m_windowed = t_window.set;
    m_minEx = std::max(m_minEx, left);
    m_minEy = std::max(m_minEy, top);
    m_maxEx = std::min(m_maxEx, right);
    m_maxEy = std::min(m_maxEy, bottom);
    m_countEx = m_maxEx - m_minEx;
    m_countEy = m_maxEy - m_minEy;
    constexpr long kDenseCells = 1024;
    m_dense = (m_countEx + 1) * m_countEy <= kDenseCells;
    if (m_dense) {
        const size_t cells = size_t((m_countEx + 1) * m_countEy);
        if (!m_gridClear || m_grid.size() < cells)
            m_grid.assign(cells, Sum{0, 0});
        m_gridClear = false;
    } else if (m_rows.size() < size_t(m_countEy)) {
        m_rows.resize(size_t(m_countEy));
    }
    m_invalid = true;
    m_area = 0;
    m_cover = 0;
    return true;
}

void CellRaster::finish(QImage &target, bool evenOdd, quint32 colour)
{
    if (!m_invalid)
        recordCell();
    if (m_dense && queue.batches == 0 && queue.fills.empty() && !t_shade) {
        blendGrid(target, evenOdd, colour);
        return;
    }
    if (!queue.fills.empty()
        && (queue.fills[0].bits != target.bits() || queue.fills[0].stride != target.bytesPerLine()))
        queue.blend();
    const size_t queued = queue.fills.size();
    queueRows(target, evenOdd, colour);
    if (t_shade && queue.fills.size() > queued && !queue.shadeLast()) {
        t_shade = nullptr;
        return;
    }
    if (queue.batches == 0 || queue.cells.size() > kQueueCells)
        queue.blend();
}

void CellRaster::render(const std::vector<QPoint> &points, const std::vector<int> &ends, bool evenOdd, QImage &target,
                        quint32 colour)
{
    if (points.empty())
        return;
    long minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPoint &p : points) {
        minX = std::min<long>(minX, p.x());
        maxX = std::max<long>(maxX, p.x());
        minY = std::min<long>(minY, p.y());
        maxY = std::max<long>(maxY, p.y());
    }
    if (!begin(minX, minY, maxX, maxY, target))
        return;
    const auto up = [](int v) { return long(v) * (kOne >> 6); };
    int first = 0;
    for (const int last : ends) {
        if (last < first)
            continue;
        moveTo(up(points[size_t(first)].x()), up(points[size_t(first)].y()));
        for (int i = first + 1; i <= last; ++i)
            renderLine(up(points[size_t(i)].x()), up(points[size_t(i)].y()));
        renderLine(up(points[size_t(first)].x()), up(points[size_t(first)].y()));
        first = last + 1;
    }
    finish(target, evenOdd, colour);
}

// The curve flattened as the engine's outline mapper does, its end points
// appended. x and y go side by side through the same operations in the same
// order as the mapper's, lane by lane.
template <typename Out>
void flattenCubic(QPointF p1, QPointF p2, QPointF p3, QPointF p4, double threshold, Out &&out)
{
    struct Bez
    {
        __m128d p1, p2, p3, p4;
    };
    Bez stack[10];
    int levels[10];
    // Whether each held piece is flat enough, worked out as it is made:
    // taking it or cutting it then waits on a flag, not on the sums.
    bool flat[10];
    const __m128d half = _mm_set1_pd(.5);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const auto low = [](__m128d v) { return _mm_cvtsd_f64(v); };
    const auto high = [](__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); };
    const auto flatEnough = [&](const Bez &b) {
        // (x4 - x1, y4 - y1)
        const __m128d span = _mm_sub_pd(b.p4, b.p1);
        const __m128d spanSize = _mm_and_pd(span, magnitude);
        double l = low(spanSize) + high(spanSize);
        double d;
        const __m128d d12 = _mm_sub_pd(b.p1, b.p2), d13 = _mm_sub_pd(b.p1, b.p3);
        if (l > 1.) {
            // (x4x1 (y1 - y2), y4y1 (x1 - x2)) and the same with the third point.
            const __m128d c2 = _mm_mul_pd(span, _mm_shuffle_pd(d12, d12, 1));
            const __m128d c3 = _mm_mul_pd(span, _mm_shuffle_pd(d13, d13, 1));
            d = std::abs(low(c2) - high(c2)) + std::abs(low(c3) - high(c3));
        } else {
            const __m128d a12 = _mm_and_pd(d12, magnitude), a13 = _mm_and_pd(d13, magnitude);
            d = low(a12) + high(a12) + low(a13) + high(a13);
            l = 1.;
        }
        return d < threshold * l;
    };
    // The piece in hand is kept apart from those held for later: each cut
    // holds its second half and goes on with the first.
    Bez piece = {_mm_set_pd(p1.y(), p1.x()), _mm_set_pd(p2.y(), p2.x()), _mm_set_pd(p3.y(), p3.x()),
                 _mm_set_pd(p4.y(), p4.x())};
    int level = 9;
    bool pieceFlat = flatEnough(piece);
    int top = -1;
    for (;;) {
        if (pieceFlat || level == 0) {
            double end[2];
            _mm_storeu_pd(end, piece.p4);
            out(QPointF(end[0], end[1]));
            if (top < 0)
                return;
            piece = stack[top];
            level = levels[top];
            pieceFlat = flat[top];
            --top;
        } else {
            const __m128d m12 = _mm_mul_pd(_mm_add_pd(piece.p1, piece.p2), half);
            const __m128d m23 = _mm_mul_pd(_mm_add_pd(piece.p2, piece.p3), half);
            const __m128d m34 = _mm_mul_pd(_mm_add_pd(piece.p3, piece.p4), half);
            const __m128d m123 = _mm_mul_pd(_mm_add_pd(m12, m23), half);
            const __m128d m234 = _mm_mul_pd(_mm_add_pd(m23, m34), half);
            const __m128d m = _mm_mul_pd(_mm_add_pd(m123, m234), half);
            --level;
            ++top;
            stack[top] = {m, m234, m34, piece.p4};
            levels[top] = level;
            flat[top] = flatEnough(stack[top]);
            piece = {piece.p1, m12, m123, m};
            pieceFlat = flatEnough(piece);
        }
    }
}

struct Target
{
    QImage *image = nullptr;
    QTransform transform;
    double scale = 1;
};

// The picture behind the painter when the one-pass drawing gives the
// engine's pixels: the raster engine on an ARGB32 premultiplied image,
// antialiased, unclipped, drawing over, without perspective.
bool directTarget(QPainter &painter, Target *out)
{
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !painter.device()
        || painter.device()->devType() != QInternal::Image)
        return false;
    auto *image = static_cast<QImage *>(painter.device());
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1.0
        || painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || !painter.testRenderHint(QPainter::Antialiasing))
        return false;
    const QTransform m = painter.combinedTransform();
    double scale = 1;
    qt_scaleForTransform(m, &scale);
    out->image = image;
    out->transform = m;
    out->scale = scale;
    return true;
}

// The premultiplied pixel the engine blends for the brush at the painter's
// opacity, read back from a one-pixel fill.
bool solidPixel(const QPainter &painter, const QBrush &brush, quint32 *pixel)
{
    if (brush.style() != Qt::SolidPattern)
        return false;
    // Looks alternate between a few pens; a painter for each probe would
    // cost more than many of the fills.
    struct Known
    {
        QRgba64 colour;
        double opacity;
        quint32 pixel;
    };
    thread_local Known known[8];
    thread_local int knownCount = 0, nextSlot = 0;
    const QRgba64 rgba = brush.color().rgba64();
    for (int i = 0; i < knownCount; ++i) {
        if (known[i].colour == rgba && known[i].opacity == painter.opacity()) {
            *pixel = known[i].pixel;
            return true;
        }
    }
    thread_local QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter p(&probe);
        p.setOpacity(painter.opacity());
        p.fillRect(QRect(0, 0, 1, 1), brush);
    }
    *pixel = reinterpret_cast<const quint32 *>(probe.constScanLine(0))[0];
    known[nextSlot] = Known{rgba, painter.opacity(), *pixel};
    nextSlot = (nextSlot + 1) % 8;
    knownCount = std::min(knownCount + 1, 8);
    return true;
}

// The engine's fill of a path already in user units (its curves flattened
// at the transform's tolerance, each subpath closed), given a target.
// Moves and lines through the flattened outline, every contour but the last
// ending at `ends`, into a path or anything drawn like one.
template <typename Path>
void traceOutline(const std::vector<QPointF> &points, const std::vector<int> &ends, Path &path)
{
    size_t next = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0 || (next < ends.size() && int(i) == ends[next] + 1)) {
            if (i != 0)
                ++next;
            path.moveTo(points[i]);
        } else {
            path.lineTo(points[i]);
        }
    }
}

// A path's elements as QPainterPath keeps them from moveTo and lineTo calls:
// a move after a move takes its place and a point equal to the last one is
// dropped.
struct PathPoints
{
    std::vector<QPointF> points;
    std::vector<char> moves;
    bool valid = true;

    void clear()
    {
        points.clear();
        moves.clear();
        valid = true;
    }
    void moveTo(QPointF p)
    {
        check(p);
        if (!moves.empty() && moves.back()) {
            points.back() = p;
            return;
        }
        points.push_back(p);
        moves.push_back(1);
    }
    void lineTo(QPointF p)
    {
        check(p);
        if (p == points.back())
            return;
        points.push_back(p);
        moves.push_back(0);
    }
    // Where QPainterPath would refuse a point.
    void check(QPointF p)
    {
        if (!(std::abs(p.x()) < 1e128 && std::abs(p.y()) < 1e128))
            valid = false;
    }
};

// The flattened outline (every contour but the last ending at `ends`) put
// through the perspective as QTransform::map puts it as a path and read back
// as the fill reads a path, without building either path. False, with the
// outline untouched, where a point lies behind the eye or a path would
// refuse one; there the path's own clipping has its say.
bool mapInFront(const QTransform &m, std::vector<QPointF> &points, std::vector<int> &ends)
{
    thread_local PathPoints flat, mapped;
    flat.clear();
    traceOutline(points, ends, flat);
    // As the transform's own near clip.
    constexpr double kNearClip = 0.000001;
    for (const QPointF &p : flat.points) {
        if (!(m.m13() * p.x() + m.m23() * p.y() + m.m33() >= kNearClip))
            return false;
    }
    if (!flat.valid)
        return false;
    const auto project = [&m](QPointF p) {
        const double x = m.m11() * p.x() + m.m21() * p.y() + m.m31();
        const double y = m.m12() * p.x() + m.m22() * p.y() + m.m32();
        const double w = m.m13() * p.x() + m.m23() * p.y() + m.m33();
        const double iw = 1. / w;
        return QPointF(x * iw, y * iw);
    };
    mapped.clear();
    QPointF last, lastMoveTo;
    bool needsMoveTo = true;
    const auto segment = [&](QPointF a, QPointF b, bool lineTo) {
        if (needsMoveTo)
            mapped.moveTo(project(a));
        if (lineTo)
            mapped.lineTo(project(b));
    };
    for (size_t i = 0; i < flat.points.size(); ++i) {
        const QPointF p = flat.points[i];
        if (flat.moves[i]) {
            if (i > 0 && lastMoveTo != last)
                segment(last, lastMoveTo, true);
            lastMoveTo = last = p;
            needsMoveTo = true;
        } else {
            segment(last, p, true);
            needsMoveTo = false;
            last = p;
        }
    }
    if (!flat.points.empty() && lastMoveTo != last)
        segment(last, lastMoveTo, false);
    if (!mapped.valid)
        return false;
    // Read back as fillOutline reads a path of lines.
    points.clear();
    ends.clear();
    size_t start = 0;
    const auto close = [&] {
        if (!points.empty() && points.back() != points[start])
            points.push_back(points[start]);
    };
    const size_t count = mapped.points.size();
    for (size_t i = 0; i < count; ++i) {
        if (mapped.moves[i]) {
            if (i == count - 1)
                continue;
            close();
            if (!points.empty())
                ends.push_back(int(points.size()) - 1);
            start = points.size();
        }
        points.push_back(mapped.points[i]);
    }
    close();
    return true;
}

// Whether a curve lies wholly off the picture, where the outline mapper
// takes a line to its end instead.
// Curves off a window's pixels (OnePassWindow) are taken as their chords too:
// left of the window a curve and its chord give each row the same cover, the
// only thing counted there, and cells elsewhere off it are dropped.
bool curveOff(const Target &target, const QRectF &clip, const std::optional<QRectF> &window, QPointF from, QPointF c1,
              QPointF c2, QPointF ep)
{
    const QPointF end = target.transform.map(ep);
    if (clip.contains(end) && (!window || window->contains(end)))
        return false;
    const double x0 = std::min({from.x(), c1.x(), c2.x(), ep.x()});
    const double x1 = std::max({from.x(), c1.x(), c2.x(), ep.x()});
    const double y0 = std::min({from.y(), c1.y(), c2.y(), ep.y()});
    const double y1 = std::max({from.y(), c1.y(), c2.y(), ep.y()});
    const QRectF box = target.transform.mapRect(QRectF(x0, y0, x1 - x0, y1 - y0));
    return !box.intersects(clip)
        || (window
            && (box.right() < window->left() || box.left() > window->right() || box.bottom() < window->top()
                || box.top() > window->bottom()));
}

// The thread's window as the outline builder compares with it, a pixel wider
// for the rounding to fixed point; none under a projection.
std::optional<QRectF> outlineWindow(const Target &target)
{
    if (t_window.set && target.transform.type() < QTransform::TxProject)
        return QRectF(t_window.rect).adjusted(-1, -1, 1, 1);
    return std::nullopt;
}

// The outline as the engine's outline mapper builds it: curves flattened at
// the transform's tolerance (or cut short to their end where they cannot
// reach the picture), each subpath closed; every contour but the last ends
// at `ends`.
struct OutlineBuilder
{
    std::vector<QPointF> &elements;
    std::vector<int> &ends;
    const Target &target;
    double threshold;
    QRectF clip;
    std::optional<QRectF> window;
    size_t subpathStart = 0;

    OutlineBuilder(std::vector<QPointF> &points, std::vector<int> &contourEnds, const Target &on)
        : elements(points),
          ends(contourEnds),
          target(on),
          threshold(on.scale == 0 ? 0.25 : 0.25 / on.scale),
          clip(0, 0, on.image->width(), on.image->height()),
          window(outlineWindow(on))
    {
        elements.clear();
        ends.clear();
    }
    void close()
    {
        if (!elements.empty() && elements.back() != elements[subpathStart])
            elements.push_back(elements[subpathStart]);
    }
    void moveTo(QPointF p)
    {
        close();
        if (!elements.empty())
            ends.push_back(int(elements.size()) - 1);
        subpathStart = elements.size();
        elements.push_back(p);
    }
    void lineTo(QPointF p) { elements.push_back(p); }
    void curveTo(QPointF c1, QPointF c2, QPointF ep)
    {
        if (elements.empty())
            return;
        const QPointF from = elements.back();
        if (curveOff(target, clip, window, from, c1, c2, ep))
            elements.push_back(ep);
        else
            flattenCubic(from, c1, c2, ep, threshold, [this](QPointF p) { elements.push_back(p); });
    }
};

// A flattened outline in device units (or in user units, mapped here
// unless `projected`), scan-converted and queued as the engine fills it.
void rasterizeOutline(const Target &target, std::vector<QPointF> &elements, std::vector<int> &ends, bool projected,
                      bool evenOdd, quint32 colour)
{
    thread_local std::vector<QPoint> fixed;
    thread_local CellRaster raster;
    if (!projected && !target.transform.isIdentity()) {
        for (QPointF &p : elements)
            p = target.transform.map(p);
    }
    double minX = elements[0].x(), maxX = minX, minY = elements[0].y(), maxY = minY;
    for (const QPointF &p : elements) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    if (!(minX >= -kCoordLimit && maxX <= kCoordLimit && minY >= -kCoordLimit && maxY <= kCoordLimit
          && maxX - minX <= kCoordLimit && maxY - minY <= kCoordLimit))
        return;
    fixed.clear();
    fixed.reserve(elements.size());
    for (const QPointF &p : elements)
        fixed.emplace_back(qRound(p.x() * 64), qRound(p.y() * 64));
    ends.push_back(int(fixed.size()) - 1);
    raster.render(fixed, ends, evenOdd, *target.image, colour);
}

void fillOutline(const Target &target, const QPainterPath &path, quint32 colour)
{
    thread_local std::vector<QPointF> elements;
    thread_local std::vector<int> ends;
    OutlineBuilder outline(elements, ends, target);
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            if (i == count - 1)
                continue;
            outline.moveTo(QPointF(e.x, e.y));
        } else if (e.isLineTo()) {
            outline.lineTo(QPointF(e.x, e.y));
        } else if (e.isCurveTo()) {
            outline.curveTo(QPointF(e.x, e.y), QPointF(path.elementAt(i + 1).x, path.elementAt(i + 1).y),
                            QPointF(path.elementAt(i + 2).x, path.elementAt(i + 2).y));
            i += 2;
        }
    }
    outline.close();
    if (elements.empty())
        return;
    bool projected = false;
    if (target.transform.type() >= QTransform::TxProject && mapInFront(target.transform, elements, ends)) {
        if (elements.empty())
            return;
        projected = true;
    } else if (target.transform.type() >= QTransform::TxProject) {
        // As the engine: the flattened outline mapped as a path, which cuts
        // it where it passes behind the eye, then filled untransformed.
        QPainterPath flat;
        flat.setFillRule(path.fillRule());
        traceOutline(elements, ends, flat);
        const QPainterPath mapped = target.transform.map(flat);
        if (mapped.isEmpty())
            return;
        Target plain = target;
        plain.transform = QTransform();
        fillOutline(plain, mapped, colour);
        return;
    }
    rasterizeOutline(target, elements, ends, projected, path.fillRule() == Qt::OddEvenFill, colour);
}

bool hasCurves(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).isCurveTo())
            return true;
    }
    return false;
}

// Whether the path stroker here makes the engine's outline for the pen. The
// engine strokes wide pens with that stroker in user units and fills the
// result; thin pens go through another drawing. Its dasher also drops the
// segments off the device and turns a run of more dashes than it cares to
// make into a faint solid line, so dashes are taken only on a path that
// lies wholly on the picture, in a few of them, and with their tolerance.
// A pen the engine widens with its stroker (thin and cosmetic pens take
// another drawing), filling the outline with one colour.
bool widenedSolidPen(const QPen &pen, const Target &target)
{
    return !pen.isCosmetic() && pen.widthF() * target.scale > 1.01 && pen.brush().style() == Qt::SolidPattern;
}

bool strokerMatches(const QPen &pen, const Target &target, const QPainterPath &path)
{
    if (!widenedSolidPen(pen, target))
        return false;
    if (pen.style() == Qt::SolidLine)
        return true;
    if (pen.style() != Qt::CustomDashLine || target.transform.type() >= QTransform::TxProject
        || (target.scale != 1.0 && hasCurves(path)))
        return false;
    const double w = pen.widthF();
    const double margin = w * target.scale + 1;
    const QRectF inner =
        QRectF(0, 0, target.image->width(), target.image->height()).adjusted(margin, margin, -margin, -margin);
    for (int i = 0; i < path.elementCount(); ++i) {
        if (!inner.contains(target.transform.map(QPointF(path.elementAt(i).x, path.elementAt(i).y))))
            return false;
    }
    const QList<qreal> pattern = pen.dashPattern();
    double length = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(pattern.size(), 32); ++i)
        length += std::max(pattern.at(i), 0.0);
    length *= w;
    const QRectF extent = path.controlPointRect().adjusted(-w, -w, w, w);
    return length > 1e-3 && std::max(extent.width(), extent.height()) / length < 1000;
}

bool sameElements(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element e = a.elementAt(i), f = b.elementAt(i);
        if (e.x != f.x || e.y != f.y || e.type != f.type)
            return false;
    }
    return true;
}

// The stroker's outline of the path. Rows of tiles stroke the same glyphs
// again and again, only moved, so the last few outlines of solid pens are
// kept, matched on the pen and every point.
QPainterPath strokeOutline(const QPen &pen, const QPainterPath &path)
{
    if (pen.style() != Qt::SolidLine)
        return QPainterPathStroker(pen).createStroke(path);
    struct Kept
    {
        quint64 key = 0;
        double width = 0, miter = 0;
        Qt::PenCapStyle cap = Qt::FlatCap;
        Qt::PenJoinStyle join = Qt::BevelJoin;
        QPainterPath path, outline;
    };
    thread_local Kept kept[16];
    thread_local int keptCount = 0, nextSlot = 0;
    quint64 key = 1469598103934665603ULL;
    const auto mix = [&key](double v) {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        key = (key ^ bits) * 1099511628211ULL;
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        mix(e.x);
        mix(e.y);
        key = (key ^ quint64(e.type)) * 1099511628211ULL;
    }
    for (int i = 0; i < keptCount; ++i) {
        const Kept &k = kept[i];
        if (k.key == key && k.width == pen.widthF() && k.miter == pen.miterLimit() && k.cap == pen.capStyle()
            && k.join == pen.joinStyle() && sameElements(k.path, path))
            return k.outline;
    }
    QPainterPathStroker stroker(pen);
    const QPainterPath outline = stroker.createStroke(path);
    kept[nextSlot] = Kept{key, pen.widthF(), pen.miterLimit(), pen.capStyle(), pen.joinStyle(), path, outline};
    nextSlot = (nextSlot + 1) % 16;
    keptCount = std::min(keptCount + 1, 16);
    return outline;
}

bool strokeDirect(QPainter &painter, const Target &target, const QPainterPath &path)
{
    const QPen pen = painter.pen();
    if (!strokerMatches(pen, target, path))
        return false;
    quint32 colour = 0;
    if (!solidPixel(painter, pen.brush(), &colour))
        return false;
    if (colour == 0)
        return true;
    const QPainterPath outline = strokeOutline(pen, path);
    if (outline.isEmpty())
        return true;
    const QRectF device = target.transform.mapRect(outline.controlPointRect());
    if (!device.intersects(QRectF(0, 0, target.image->width(), target.image->height())) || !device.isValid())
        return true;
    fillOutline(target, outline, colour);
    return true;
}

bool fillDirect(QPainter &painter, const Target &target, const QPainterPath &path, bool checkBounds)
{
    quint32 colour = 0;
    if (!solidPixel(painter, painter.brush(), &colour))
        return false;
    if (colour == 0)
        return true;
    if (checkBounds) {
        const QRectF device = target.transform.mapRect(path.controlPointRect());
        if (!device.intersects(QRectF(0, 0, target.image->width(), target.image->height())) || !device.isValid())
            return true;
    }
    fillOutline(target, path, colour);
    return true;
}

// The path filled with the shade's entries, false (nothing drawn) where
// they are not settled.
bool fillShaded(const Target &target, const QPainterPath &path, LinearShade &shade)
{
    t_shade = &shade;
    fillOutline(target, path, 0);
    const bool settled = t_shade != nullptr;
    t_shade = nullptr;
    // The shade is this thread's one, so its fill goes now.
    if (settled)
        queue.blend();
    return settled;
}

// A linear gradient in perspective filled here with the engine's entries,
// false where it is left to the engine.
bool shadeDirect(QPainter &painter, const Target &target, const QPainterPath &path)
{
    thread_local LinearShade shade;
    if (t_window.set || !shade.setUp(painter, target.transform))
        return false;
    const QRectF device = target.transform.mapRect(path.controlPointRect());
    if (!device.intersects(QRectF(0, 0, target.image->width(), target.image->height())) || !device.isValid())
        return true;
    return fillShaded(target, path, shade);
}

// The painter's own drawing in place of a one-pass one, after the fills held,
// kept to the window.
template <typename Draw>
void handBack(QPainter &painter, Draw draw)
{
    queue.blend();
    if (!t_window.set) {
        draw();
        return;
    }
    painter.save();
    const QTransform world = painter.worldTransform();
    painter.resetTransform();
    painter.setClipRect(t_window.rect, Qt::IntersectClip);
    painter.setTransform(world);
    draw();
    painter.restore();
}

bool noBrush(const QPainter &painter)
{
    return painter.brush().style() == Qt::NoBrush;
}

bool noPen(const QPainter &painter)
{
    return painter.pen().style() == Qt::NoPen;
}

// Four or five points the engine fills as an upright rectangle instead.
bool uprightRectangle(const QPolygonF &polygon)
{
    const qsizetype n = polygon.size();
    if (n != 4 && n != 5)
        return false;
    const QPointF *p = polygon.constData();
    return (n == 4 || (p[0].x() == p[4].x() && p[0].y() == p[4].y())) && p[0].x() == p[3].x() && p[1].x() == p[2].x()
        && p[0].y() == p[1].y() && p[2].y() == p[3].y() && p[0].x() < p[2].x() && p[0].y() < p[2].y();
}

// A path the engine would take as a plain rectangle.
bool rectangleLike(const QPainterPath &path)
{
    return path.elementCount() <= 5;
}

// A short path of moves and lines in turn, which the engine strokes with its
// line rasteriser rather than the stroker for some pens. Other short paths,
// a letter's box among them, it fills and strokes as any other.
bool engineLines(const QPainterPath &path)
{
    if (!rectangleLike(path))
        return false;
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).type != QPainterPath::ElementType(i % 2))
            return false;
    }
    return true;
}

// std::hypot as the C library here (glibc 2.35 and later) works it out for
// operands of no extreme size: its kernel without fused multiply-add, step
// for step, inlined. Where a probe finds the library working otherwise, or
// for extreme operands, the library's own call.
inline double hypotKernel(double x, double y)
{
    const double ax0 = std::abs(x), ay0 = std::abs(y);
    const double ax = ax0 < ay0 ? ay0 : ax0, ay = ax0 < ay0 ? ax0 : ay0;
    if (!(ax <= 0x1p+511 && ay >= 0x1p-459 && ay > ax * 0x1p-54))
        return std::hypot(x, y);
    double h = std::sqrt(ax * ax + ay * ay);
    double t1, t2;
    if (h <= 2.0 * ay) {
        const double delta = h - ay;
        t1 = ax * (2.0 * delta - ax);
        t2 = (delta - 2.0 * (ax - ay)) * delta;
    } else {
        const double delta = h - ax;
        t1 = 2.0 * delta * (ax - 2.0 * ay);
        t2 = (4.0 * delta - ay) * ay + delta * delta;
    }
    h -= (t1 + t2) / (2.0 * h);
    return h;
}

// Whether hypotKernel gives what the library gives here.
inline bool kernelIsLibrary()
{
    static const bool same = [] {
        quint64 seed = 0x9e3779b97f4a7c15ULL;
        const auto next = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return double(seed >> 11) * 0x1p-53 - 0.5;
        };
        for (int i = 0; i < 512; ++i) {
            const double x = next() * (i % 2 ? 40 : 0.01), y = next() * (i % 3 ? 40 : 3e-5);
            const double a = hypotKernel(x, y), b = std::hypot(x, y);
            if (std::memcmp(&a, &b, sizeof a) != 0)
                return false;
        }
        return true;
    }();
    return same;
}

inline double hypotOf(double x, double y)
{
    return kernelIsLibrary() ? hypotKernel(x, y) : std::hypot(x, y);
}

// hypotKernel of the two lanes at once, each taking the same steps; false,
// with nothing worked out, where either has an operand of extreme size.
inline bool hypotLanes(__m128d x, __m128d y, __m128d *out)
{
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d ax0 = _mm_and_pd(x, magnitude), ay0 = _mm_and_pd(y, magnitude);
    const __m128d swap = _mm_cmplt_pd(ax0, ay0);
    const __m128d ax = _mm_or_pd(_mm_and_pd(swap, ay0), _mm_andnot_pd(swap, ax0));
    const __m128d ay = _mm_or_pd(_mm_and_pd(swap, ax0), _mm_andnot_pd(swap, ay0));
    const __m128d ordinary =
        _mm_and_pd(_mm_and_pd(_mm_cmple_pd(ax, _mm_set1_pd(0x1p+511)), _mm_cmpge_pd(ay, _mm_set1_pd(0x1p-459))),
                   _mm_cmpgt_pd(ay, _mm_mul_pd(ax, _mm_set1_pd(0x1p-54))));
    if (_mm_movemask_pd(ordinary) != 3)
        return false;
    const __m128d two = _mm_set1_pd(2.0);
    __m128d h = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(ax, ax), _mm_mul_pd(ay, ay)));
    const __m128d nearY = _mm_cmple_pd(h, _mm_mul_pd(two, ay));
    const __m128d dy = _mm_sub_pd(h, ay);
    const __m128d t1y = _mm_mul_pd(ax, _mm_sub_pd(_mm_mul_pd(two, dy), ax));
    const __m128d t2y = _mm_mul_pd(_mm_sub_pd(dy, _mm_mul_pd(two, _mm_sub_pd(ax, ay))), dy);
    const __m128d dx = _mm_sub_pd(h, ax);
    const __m128d t1x = _mm_mul_pd(_mm_mul_pd(two, dx), _mm_sub_pd(ax, _mm_mul_pd(two, ay)));
    const __m128d t2x =
        _mm_add_pd(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(_mm_set1_pd(4.0), dx), ay), ay), _mm_mul_pd(dx, dx));
    const __m128d t1 = _mm_or_pd(_mm_and_pd(nearY, t1y), _mm_andnot_pd(nearY, t1x));
    const __m128d t2 = _mm_or_pd(_mm_and_pd(nearY, t2y), _mm_andnot_pd(nearY, t2x));
    h = _mm_sub_pd(h, _mm_div_pd(_mm_add_pd(t1, t2), _mm_mul_pd(two, h)));
    *out = h;
    return true;
}

// QLineF's length and setLength (its inline steps on its length) with the
// hypot above.
inline double lengthOf(const QLineF &l)
{
    return hypotOf(l.dx(), l.dy());
}

inline void setLengthOf(QLineF &l, double length)
{
    const double old = lengthOf(l);
    if (old > 0)
        l.setP2(QPointF(l.x1() + length * (l.dx() / old), l.y1() + length * (l.dy() / old)));
}

// setLengthOf of two lines, worked out side by side where both take the
// kernel: a stroked line's two sides and a cap's two handles.
inline void setLengthsOf(QLineF &a, QLineF &b, double length)
{
    const __m128d da = _mm_set_pd(a.dy(), a.dx()), db = _mm_set_pd(b.dy(), b.dx());
    __m128d old;
    if (!kernelIsLibrary() || !hypotLanes(_mm_unpacklo_pd(da, db), _mm_unpackhi_pd(da, db), &old)) {
        setLengthOf(a, length);
        setLengthOf(b, length);
        return;
    }
    // Both lengths are above zero: the kernel took no operand below 2^-459.
    const __m128d scale = _mm_set1_pd(length);
    double ends[4];
    _mm_storeu_pd(ends,
                  _mm_add_pd(_mm_set_pd(a.y1(), a.x1()), _mm_mul_pd(scale, _mm_div_pd(da, _mm_unpacklo_pd(old, old)))));
    _mm_storeu_pd(ends + 2,
                  _mm_add_pd(_mm_set_pd(b.y1(), b.x1()), _mm_mul_pd(scale, _mm_div_pd(db, _mm_unpackhi_pd(old, old)))));
    a.setP2(QPointF(ends[0], ends[1]));
    b.setP2(QPointF(ends[2], ends[3]));
}

// One line through the engine's own stroker, set and fed as the engine's
// line drawing sets and feeds it (a round-capped line's outline made here
// with the stroker's own steps); the fill is skipped, as the engine skips
// it, where the outline's control points cannot reach the picture. The
// flattened curves lie within those control points, so the cells are set
// up from them and the outline is scan-converted as it is flattened,
// without being stored.
class LineStroke
{
public:
    LineStroke()
    {
        m_stroker.setMoveToHook(&LineStroke::moveTo);
        m_stroker.setLineToHook(&LineStroke::lineTo);
        m_stroker.setCubicToHook(&LineStroke::cubicTo);
    }

    void fill(const Target &target, const QPen &pen, const QLineF &line, quint32 colour)
    {
        m_count = 0;
        if (pen.capStyle() == Qt::RoundCap && roundCapOutline(line, pen.widthF())) {
            m_outline = m_round;
        } else {
            m_elements.clear();
            m_stroker.setJoinStyle(pen.joinStyle());
            m_stroker.setCapStyle(pen.capStyle());
            m_stroker.setMiterLimit(pen.miterLimit());
            m_stroker.setStrokeWidth(pen.widthF());
            m_stroker.setForceOpen(false);
            m_stroker.setCurveThresholdFromTransform(target.transform);
            m_stroker.begin(this);
            m_stroker.moveTo(line.x1(), line.y1());
            m_stroker.lineTo(line.x2(), line.y2());
            m_stroker.end();
            m_outline = m_elements.data();
            m_count = m_elements.size();
        }
        if (m_count == 0)
            return;
        // As the vector path's control point rectangle.
        double minX = m_outline[0].point.x(), maxX = minX, minY = m_outline[0].point.y(), maxY = minY;
        for (size_t i = 0; i < m_count; ++i) {
            const double x = m_outline[i].point.x(), y = m_outline[i].point.y();
            if (x < minX)
                minX = x;
            else if (x > maxX)
                maxX = x;
            if (y < minY)
                minY = y;
            else if (y > maxY)
                maxY = y;
        }
        // The identity maps every point and rectangle to itself.
        const bool identity = target.transform.isIdentity();
        const QRectF box(QPointF(minX, minY), QPointF(maxX, maxY));
        const QRectF device = identity ? box : target.transform.mapRect(box);
        const QSize size = target.image->size();
        if (!device.intersects(QRectF(0, 0, size.width(), size.height())) || !device.isValid())
            return;
        // Moving keeps the order of coordinates, so the moved corners still
        // bound every moved point.
        const QPointF low = identity ? box.topLeft() : target.transform.map(box.topLeft());
        const QPointF high = identity ? QPointF(maxX, maxY) : target.transform.map(QPointF(maxX, maxY));
        if ((identity || target.transform.type() <= QTransform::TxTranslate) && low.x() >= -kCoordLimit
            && high.x() <= kCoordLimit && low.y() >= -kCoordLimit && high.y() <= kCoordLimit
            && high.x() - low.x() <= kCoordLimit && high.y() - low.y() <= kCoordLimit)
            stream(target, size, identity, low, high, colour);
        else
            build(target, colour);
    }

private:
    struct Element
    {
        QPainterPath::ElementType type;
        QPointF point;
    };

    // What the stroker makes of one line with round caps, worked out here
    // with its own steps on the same QLineF arithmetic in its order: the
    // side on the line's left, the cap round its end, the side back and the
    // cap round its start (QLineF's length as std::hypot gives it). False, with nothing made, for a line whose
    // length or coordinates could tip one of the stroker's fuzzy
    // comparisons (a line of no length, a cap it skips as already joined);
    // the stroker itself takes those.
    bool roundCapOutline(const QLineF &line, double width)
    {
        const double x1 = line.x1(), y1 = line.y1(), x2 = line.x2(), y2 = line.y2();
        // Ends apart by 2^-10 or more within 2^20 of the origin and a pen of
        // 2^-4 to 2^10 keep every fuzzy comparison far from its edge.
        constexpr double kNear = 1.0 / 1024, kFar = 1 << 20;
        if (!(std::max(std::abs(x2 - x1), std::abs(y2 - y1)) >= kNear && std::abs(x1) <= kFar && std::abs(y1) <= kFar
              && std::abs(x2) <= kFar && std::abs(y2) <= kFar && width >= 1.0 / 16 && width <= 1024))
            return false;
        const double offset = width / 2;
        const QPointF p1(x1, y1), p2(x2, y2);
        // Each side moved out along its normal, both worked out together.
        QLineF ahead(p1, p2), back(p2, p1);
        QLineF aheadNormal = ahead.normalVector(), backNormal = back.normalVector();
        setLengthsOf(aheadNormal, backNormal, offset);
        ahead.translate(aheadNormal.dx(), aheadNormal.dy());
        back.translate(backNormal.dx(), backNormal.dy());
        push(QPainterPath::MoveToElement, ahead.p1());
        push(QPainterPath::LineToElement, ahead.p2());
        QPointF before = ahead.p1(), last = ahead.p2();
        cap(p2, back, offset, before, last);
        push(QPainterPath::LineToElement, back.p2());
        before = last;
        last = back.p2();
        cap(p1, ahead, offset, before, last);
        return true;
    }

    // The stroker's round cap about `focal` from the side it drew last (from
    // `before` to `last`) to the start of `next`; both are moved on as the
    // stroker moves its last two points.
    void cap(QPointF focal, const QLineF &next, double offset, QPointF &before, QPointF &last)
    {
        const QLineF prevLine(before, last);
        QLineF l1 = prevLine;
        l1.translate(l1.dx(), l1.dy());
        QLineF l2(focal, prevLine.p2());
        l2.translate(-l2.dy(), l2.dx());
        setLengthsOf(l1, l2, QT_PATH_KAPPA * offset);
        curve(l1.p2(), l2.p2(), l2.p1(), before, last);
        l2 = QLineF(l2.x1(), l2.y1(), l2.x1() - l2.dx(), l2.y1() - l2.dy());
        l1.translate(next.x1() - l1.x1(), next.y1() - l1.y1());
        curve(l2.p2(), l1.p2(), l1.p1(), before, last);
    }

    void curve(QPointF c1, QPointF c2, QPointF end, QPointF &before, QPointF &last)
    {
        // As the stroker keeps the point before the end: the second control
        // point unless it lies on the end, then the first unless that does.
        if (c2.x() == end.x() && c2.y() == end.y())
            before = c1.x() == end.x() && c1.y() == end.y() ? last : c1;
        else
            before = c2;
        last = end;
        push(QPainterPath::CurveToElement, c1);
        push(QPainterPath::CurveToDataElement, c2);
        push(QPainterPath::CurveToDataElement, end);
    }

    void push(QPainterPath::ElementType type, QPointF p) { m_round[m_count++] = Element{type, p}; }

    // The outline mapper's reading of the outline, as fillOutline reads a path.
    template <typename Builder>
    void read(Builder &outline) const
    {
        const size_t count = m_count;
        for (size_t i = 0; i < count; ++i) {
            const Element &e = m_outline[i];
            if (e.type == QPainterPath::MoveToElement) {
                if (i == count - 1)
                    continue;
                outline.moveTo(e.point);
            } else if (e.type == QPainterPath::LineToElement) {
                outline.lineTo(e.point);
            } else if (e.type == QPainterPath::CurveToElement) {
                outline.curveTo(e.point, m_outline[i + 1].point, m_outline[i + 2].point);
                i += 2;
            }
        }
        outline.close();
    }

    void build(const Target &target, quint32 colour) const
    {
        thread_local std::vector<QPointF> elements;
        thread_local std::vector<int> ends;
        OutlineBuilder outline(elements, ends, target);
        read(outline);
        if (!elements.empty())
            rasterizeOutline(target, elements, ends, false, false, colour);
    }

    // The outline builder's points handed to the scan converter as
    // rasterizeOutline hands them over, contour by contour.
    struct Streamed
    {
        // Set member by member: an aggregate's padding would be cleared too,
        // a block fill on every line.
        Streamed(const Target &on, CellRaster &cells, QSize size, bool unmoved, bool whollyInside)
            : target(on),
              raster(cells),
              threshold(on.scale == 0 ? 0.25 : 0.25 / on.scale),
              clip(0, 0, size.width(), size.height()),
              offset(unmoved ? _mm_setzero_pd() : _mm_set_pd(on.transform.dy(), on.transform.dx())),
              inside(whollyInside)
        {
        }

        const Target &target;
        CellRaster &raster;
        double threshold;
        QRectF clip;
        // The move of a transform that does no more (streamed only then).
        __m128d offset;
        // Every point of the outline on the picture, its edges included:
        // no curve can lie off it.
        bool inside;
        QPointF first, last;
        long firstX = 0, firstY = 0;
        bool started = false, open = false;

        void fixedOf(QPointF p, long *x, long *y) const
        {
            // Mapped as the transform maps a point when it only moves it
            // (adding nothing where it is the identity: -0 and 0 round
            // alike); qRound of both at once: the sum with 0.5 of the
            // value's sign, truncated.
            const __m128d v = _mm_mul_pd(_mm_add_pd(_mm_set_pd(p.y(), p.x()), offset), _mm_set1_pd(64));
            const __m128d sign = _mm_castsi128_pd(_mm_set1_epi64x(qint64(0x8000000000000000ULL)));
            const __m128d half = _mm_or_pd(_mm_and_pd(v, sign), _mm_set1_pd(0.5));
            const __m128i rounded = _mm_cvttpd_epi32(_mm_add_pd(v, half));
            *x = long(_mm_cvtsi128_si32(rounded)) * (kOne >> 6);
            *y = long(_mm_cvtsi128_si32(_mm_shuffle_epi32(rounded, 1))) * (kOne >> 6);
        }
        // Called for every flattened point, so kept in line.
        __attribute__((always_inline)) void point(QPointF p)
        {
            long x = 0, y = 0;
            fixedOf(p, &x, &y);
            if (!open) {
                first = p;
                firstX = x;
                firstY = y;
                raster.moveTo(x, y);
                open = started = true;
            } else {
                raster.lineTo(x, y);
            }
            last = p;
        }
        void close()
        {
            if (!open)
                return;
            if (last != first)
                point(first);
            raster.lineTo(firstX, firstY);
            open = false;
        }
        void moveTo(QPointF p)
        {
            close();
            point(p);
        }
        void lineTo(QPointF p) { point(p); }
        void curveTo(QPointF c1, QPointF c2, QPointF ep)
        {
            if (!started)
                return;
            const QPointF from = last;
            if (!inside && curveOff(target, clip, std::nullopt, from, c1, c2, ep))
                point(ep);
            else
                flattenCubic(from, c1, c2, ep, threshold, [this](QPointF p) { point(p); });
        }
    };

    void stream(const Target &target, QSize size, bool identity, QPointF low, QPointF high, quint32 colour) const
    {
        thread_local CellRaster raster;
        if (!raster.begin(qRound(low.x() * 64), qRound(low.y() * 64), qRound(high.x() * 64), qRound(high.y() * 64),
                          *target.image))
            return;
        Streamed outline(target, raster, size, identity,
                         low.x() >= 0 && low.y() >= 0 && high.x() <= size.width() && high.y() <= size.height());
        read(outline);
        raster.finish(*target.image, false, colour);
    }

    static void moveTo(qfixed x, qfixed y, void *data)
    {
        static_cast<LineStroke *>(data)->m_elements.push_back(Element{QPainterPath::MoveToElement, QPointF(x, y)});
    }
    static void lineTo(qfixed x, qfixed y, void *data)
    {
        static_cast<LineStroke *>(data)->m_elements.push_back(Element{QPainterPath::LineToElement, QPointF(x, y)});
    }
    static void cubicTo(qfixed c1x, qfixed c1y, qfixed c2x, qfixed c2y, qfixed ex, qfixed ey, void *data)
    {
        std::vector<Element> &elements = static_cast<LineStroke *>(data)->m_elements;
        elements.push_back(Element{QPainterPath::CurveToElement, QPointF(c1x, c1y)});
        elements.push_back(Element{QPainterPath::CurveToDataElement, QPointF(c2x, c2y)});
        elements.push_back(Element{QPainterPath::CurveToDataElement, QPointF(ex, ey)});
    }

    QStroker m_stroker;
    std::vector<Element> m_elements;
    // A round-capped line's outline, made here: two sides and four curves.
    Element m_round[15];
    // The outline read: one of the two above.
    const Element *m_outline = nullptr;
    size_t m_count = 0;
};

} // namespace

OnePassWindow::OnePassWindow(const QRect &window)
    : m_outer(t_window.rect),
      m_outerSet(t_window.set)
{
    t_window = Window{true, window};
}

OnePassWindow::~OnePassWindow()
{
    t_window = Window{m_outerSet, m_outer};
}

OnePassBatch::OnePassBatch()
{
    ++queue.batches;
}

OnePassBatch::~OnePassBatch()
{
    if (--queue.batches == 0)
        queue.blend();
}

void drawPathOnePass(QPainter &painter, const QPainterPath &path)
{
    Target target;
    const auto plain = [&] { painter.drawPath(path); };
    if (path.isEmpty() || engineLines(path) || !directTarget(painter, &target)) {
        handBack(painter, plain);
        return;
    }
    // Both parts are checked before either is drawn, so a fall back draws
    // the path whole in the painter's order.
    const bool fills = !noBrush(painter), strokes = !noPen(painter);
    if (fills && (painter.brush().style() != Qt::SolidPattern)) {
        // The engine fills and then strokes, each on its own, so a gradient
        // is left to it while a pen stroked here follows.
        const QGradient *gradient = painter.brush().gradient();
        if (strokes && gradient && gradient->coordinateMode() == QGradient::LogicalMode
            && painter.backgroundMode() == Qt::TransparentMode && strokerMatches(painter.pen(), target, path)) {
            if (!shadeDirect(painter, target, path)) {
                handBack(painter, [&] {
                    const QPen pen = painter.pen();
                    painter.setPen(Qt::NoPen);
                    painter.drawPath(path);
                    painter.setPen(pen);
                });
            }
            strokeDirect(painter, target, path);
            return;
        }
        handBack(painter, plain);
        return;
    }
    if (strokes && !strokerMatches(painter.pen(), target, path)) {
        handBack(painter, plain);
        return;
    }
    if (fills)
        fillDirect(painter, target, path, true);
    if (strokes)
        strokeDirect(painter, target, path);
}

namespace {

// Where the one-walk fills take the polygon with the painter as it stands:
// its area and its outline as the engine strokes it (its points and the
// first again, not a closed subpath). False where it goes to the painter.
bool polygonOnePass(QPainter &painter, const QPolygonF &polygon, Qt::FillRule rule, Target *target, QPainterPath *area,
                    QPainterPath *loop)
{
    const bool fills = !noBrush(painter), strokes = !noPen(painter);
    if (polygon.size() < 3 || uprightRectangle(polygon) || !directTarget(painter, target)
        || (fills && painter.brush().style() != Qt::SolidPattern))
        return false;
    area->setFillRule(rule);
    area->moveTo(polygon.first());
    for (qsizetype i = 1; i < polygon.size(); ++i)
        area->lineTo(polygon.at(i));
    *loop = *area;
    loop->lineTo(polygon.first());
    return !strokes || strokerMatches(painter.pen(), *target, *loop);
}

// Where the one-walk fills take the ellipse with the painter as it stands
// (its outline in path); false where it goes to the painter.
bool ellipseOnePass(QPainter &painter, QPointF centre, double rx, double ry, Target *target, QPainterPath *path)
{
    if (!(rx > 0) || !(ry > 0) || !directTarget(painter, target)
        || (!noBrush(painter) && painter.brush().style() != Qt::SolidPattern))
        return false;
    path->addEllipse(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry).normalized());
    return noPen(painter) || strokerMatches(painter.pen(), *target, *path);
}

} // namespace

void drawPolygonOnePass(QPainter &painter, const QPolygonF &polygon, Qt::FillRule rule)
{
    Target target;
    QPainterPath area, loop;
    if (!polygonOnePass(painter, polygon, rule, &target, &area, &loop)) {
        queue.blend();
        painter.drawPolygon(polygon, rule);
        return;
    }
    if (!noBrush(painter))
        fillDirect(painter, target, area, false);
    if (!noPen(painter))
        strokeDirect(painter, target, loop);
}

void drawPolylineOnePass(QPainter &painter, const QPolygonF &polyline)
{
    Target target;
    if (polyline.size() < 2 || noPen(painter) || !directTarget(painter, &target)) {
        queue.blend();
        painter.drawPolyline(polyline);
        return;
    }
    QPainterPath path;
    path.moveTo(polyline.first());
    for (qsizetype i = 1; i < polyline.size(); ++i)
        path.lineTo(polyline.at(i));
    if (!strokeDirect(painter, target, path)) {
        queue.blend();
        painter.drawPolyline(polyline);
    }
}

void drawEllipseOnePass(QPainter &painter, QPointF centre, double rx, double ry)
{
    Target target;
    QPainterPath path;
    if (!ellipseOnePass(painter, centre, rx, ry, &target, &path)) {
        queue.blend();
        painter.drawEllipse(centre, rx, ry);
        return;
    }
    if (!noBrush(painter))
        fillDirect(painter, target, path, true);
    if (!noPen(painter))
        strokeDirect(painter, target, path);
}

void drawRoundedRectOnePass(QPainter &painter, const QRectF &rect, double rx, double ry)
{
    Target target;
    if (!(rx > 0) || !(ry > 0) || !directTarget(painter, &target)) {
        painter.drawRoundedRect(rect, rx, ry);
        return;
    }
    // The outline the engine builds for it: radii at most half the sides,
    // each corner one cubic with the circle constant.
    constexpr double kKappa = 0.5522847498;
    const double x1 = rect.left(), x2 = rect.right(), y1 = rect.top(), y2 = rect.bottom();
    const double a = std::min(rx, rect.width() / 2), b = std::min(ry, rect.height() / 2);
    const double ka = (1 - kKappa) * a, kb = (1 - kKappa) * b;
    QPainterPath path;
    path.moveTo(x1 + a, y1);
    path.lineTo(x2 - a, y1);
    path.cubicTo(x2 - ka, y1, x2, y1 + kb, x2, y1 + b);
    path.lineTo(x2, y2 - b);
    path.cubicTo(x2, y2 - kb, x2 - ka, y2, x2 - a, y2);
    path.lineTo(x1 + a, y2);
    path.cubicTo(x1 + ka, y2, x1, y2 - kb, x1, y2 - b);
    path.lineTo(x1, y1 + b);
    path.cubicTo(x1, y1 + kb, x1 + ka, y1, x1 + a, y1);
    drawPathOnePass(painter, path);
}

namespace {

// Whether a line drawn with the pen is stroked here: a round cap sends it
// through the engine's stroker, where flat and square caps (and thin pens)
// take the engine's line drawing instead.
bool strokedHere(const QPainter &painter, const Target &target, const QPen &pen, quint32 *colour)
{
    return pen.style() == Qt::SolidLine && pen.capStyle() == Qt::RoundCap && widenedSolidPen(pen, target)
        && target.transform.type() < QTransform::TxProject && solidPixel(painter, pen.brush(), colour);
}

LineStroke &lineStroke()
{
    thread_local LineStroke stroke;
    return stroke;
}

} // namespace

void drawLinesOnePass(QPainter &painter, const QList<QLineF> &lines, const QList<int> &penOf, const QList<QPen> &pens)
{
    Target target;
    const bool direct = directTarget(painter, &target);
    // Each pen's way and colour, worked out once.
    thread_local std::vector<quint32> colours;
    thread_local std::vector<char> here;
    colours.assign(size_t(pens.size()), 0);
    here.assign(size_t(pens.size()), 0);
    for (qsizetype k = 0; k < pens.size(); ++k)
        here[size_t(k)] = direct && strokedHere(painter, target, pens[k], &colours[size_t(k)]);
    // The painter is given a pen only for the lines it draws itself and for
    // the last: a fern changes pens nearly every line, and each setting
    // copies and compares the pen.
    int current = -1;
    LineStroke &stroke = lineStroke();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int k = penOf[i];
        if (!here[size_t(k)]) {
            if (k != current) {
                current = k;
                painter.setPen(pens[k]);
            }
            queue.blend();
            painter.drawLine(lines[i]);
        } else if (colours[size_t(k)] != 0) {
            stroke.fill(target, pens[k], lines[i], colours[size_t(k)]);
        }
    }
    if (!lines.isEmpty() && penOf.last() != current)
        painter.setPen(pens[penOf.last()]);
}

namespace {

// A zeroed picture of the target's size on which a line's coverage is drawn.
QImage &coverageScratch(QSize size)
{
    thread_local QImage scratch;
    if (scratch.size() != size) {
        scratch = QImage(size, QImage::Format_ARGB32_Premultiplied);
        scratch.fill(0);
    }
    return scratch;
}

// The columns [from, to] a convex outline reaches between top and bottom, widened by a pixel.
bool rowReach(const QPointF (&corners)[4], double top, double bottom, int width, int *from, int *to)
{
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i < 4; ++i) {
        QPointF a = corners[i], b = corners[(i + 1) % 4];
        if (a.y() > b.y())
            std::swap(a, b);
        const double y0 = std::max(a.y(), top), y1 = std::min(b.y(), bottom);
        if (y0 > y1)
            continue;
        if (a.y() == b.y()) {
            lo = std::min({lo, a.x(), b.x()});
            hi = std::max({hi, a.x(), b.x()});
            continue;
        }
        for (const double y : {y0, y1}) {
            const double x = a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y());
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    if (lo > hi)
        return false;
    *from = std::max(0, int(std::floor(lo)) - 1);
    *to = std::min(width - 1, int(std::ceil(hi)) + 1);
    return *from <= *to;
}

} // namespace

void drawLinesOnePass(QPainter &painter, const QList<QLineF> &lines)
{
    // A wide solid pen with flat or square caps and no shear is drawn by the
    // engine's line scan converter, whose spans of a see-through colour are
    // handed to the global thread pool 256 at a time; one line at a time
    // costs more in waking threads than in blending. The engine's own spans
    // are drawn here in opaque white on a zeroed picture, which leaves each
    // pixel's coverage in every channel, and blended from there as the
    // engine blends a span of that coverage. Opaque colours are not handed
    // out, nor is anything painted on a thread of that pool, where the
    // engine blends in place and faster: both stay with the painter.
    Target target;
    const QPen pen = painter.pen();
    double scale = 1;
    quint32 colour = 0;
    if (!directTarget(painter, &target) || pen.style() != Qt::SolidLine || pen.isCosmetic()
        || pen.capStyle() > Qt::SquareCap || target.transform.type() >= QTransform::TxShear
        || !qt_scaleForTransform(target.transform, &scale) || !(pen.widthF() * scale > 1.01)
        || !solidPixel(painter, pen.brush(), &colour) || qAlpha(colour) == 255
        || QThreadPool::globalInstance()->contains(QThread::currentThread())) {
        for (const QLineF &line : lines)
            painter.drawLine(line);
        return;
    }
    if (colour == 0)
        return;
    QImage &scratch = coverageScratch(target.image->size());
    uchar *const coverage = scratch.bits();
    uchar *const bits = target.image->bits();
    const qsizetype stride = target.image->bytesPerLine(), scratchStride = scratch.bytesPerLine();
    const int width = target.image->width(), height = target.image->height();
    QPainter white(&scratch);
    white.setRenderHint(QPainter::Antialiasing);
    white.setTransform(target.transform);
    QPen opaque = pen;
    opaque.setBrush(QBrush(Qt::white));
    white.setPen(opaque);
    const double reach = pen.widthF() * scale / 2 + 1;
    for (const QLineF &line : lines) {
        if (line.p1() == line.p2()) {
            painter.drawLine(line);
            continue;
        }
        white.drawLine(line);
        const QLineF device = target.transform.map(line);
        const double length = device.length();
        if (!(length > 0) || !std::isfinite(length))
            continue;
        const QPointF along = (device.p2() - device.p1()) / length * reach;
        const QPointF across(-along.y(), along.x());
        const QPointF corners[4] = {device.p1() - along - across, device.p2() + along - across,
                                    device.p2() + along + across, device.p1() - along + across};
        double top = corners[0].y(), bottom = top;
        for (const QPointF &c : corners) {
            top = std::min(top, c.y());
            bottom = std::max(bottom, c.y());
        }
        const int firstRow = std::max(0, int(std::floor(top)) - 1);
        const int lastRow = std::min(height - 1, int(std::ceil(bottom)) + 1);
        for (int y = firstRow; y <= lastRow; ++y) {
            int from = 0, to = -1;
            // A pixel's coverage comes from its own row; half a row either side is margin.
            if (!rowReach(corners, y - 0.5, y + 1.5, width, &from, &to))
                continue;
            auto *cover = reinterpret_cast<quint32 *>(coverage + y * scratchStride);
            auto *out = reinterpret_cast<quint32 *>(bits + y * stride);
            for (int x = from; x <= to; ++x) {
                const quint32 a = cover[x] & 0xff;
                if (a == 0)
                    continue;
                cover[x] = 0;
                const quint32 c = a == 255 ? colour : byteMul(colour, a);
                out[x] = c + byteMul(out[x], 255 - (c >> 24));
            }
        }
    }
}

namespace {

// A closed outline as the fill reads it: contours of lines and cubics, each
// closed back to its start.
struct OutlinePiece
{
    bool curve;
    QPointF c1, c2, to;
};
struct OutlineContour
{
    QPointF start;
    std::vector<OutlinePiece> pieces;
};

std::vector<OutlineContour> contoursOf(const QPainterPath &path)
{
    std::vector<OutlineContour> out;
    const auto at = [&path](int i) { return QPointF(path.elementAt(i).x, path.elementAt(i).y); };
    // A move as the last element starts nothing.
    for (int i = 0, count = path.elementCount(); i < count; ++i) {
        switch (path.elementAt(i).type) {
        case QPainterPath::MoveToElement:
            if (i + 1 < count)
                out.push_back(OutlineContour{at(i), {}});
            break;
        case QPainterPath::LineToElement:
            out.back().pieces.push_back(OutlinePiece{false, {}, {}, at(i)});
            break;
        case QPainterPath::CurveToElement:
            out.back().pieces.push_back(OutlinePiece{true, at(i), at(i + 1), at(i + 2)});
            i += 2;
            break;
        default:
            break;
        }
    }
    for (OutlineContour &c : out) {
        if (!c.pieces.empty() && c.pieces.back().to != c.start)
            c.pieces.push_back(OutlinePiece{false, {}, {}, c.start});
    }
    return out;
}

// The rows [top, bottom) where every piece of the contours that meets them
// is an upright line (on the fill's 1/64 grid) running on a row past both
// ends; false when there are fewer than `least` such rows together.
bool uprightRows(const std::vector<OutlineContour> &contours, long least, long *top, long *bottom)
{
    // Rows a piece touches, widened by one each way: no cut may fall there.
    thread_local std::vector<std::pair<long, long>> busy;
    busy.clear();
    const auto mark = [](double y0, double y1) {
        busy.emplace_back(long(std::floor(std::min(y0, y1))) - 1, long(std::floor(std::max(y0, y1))) + 1);
    };
    for (const OutlineContour &c : contours) {
        QPointF from = c.start;
        for (const OutlinePiece &piece : c.pieces) {
            if (piece.curve) {
                mark(std::min({from.y(), piece.c1.y(), piece.c2.y(), piece.to.y()}),
                     std::max({from.y(), piece.c1.y(), piece.c2.y(), piece.to.y()}));
            } else if (qRound(from.x() * 64) != qRound(piece.to.x() * 64)) {
                mark(from.y(), piece.to.y());
            } else {
                mark(from.y(), from.y());
                mark(piece.to.y(), piece.to.y());
            }
            from = piece.to;
        }
    }
    if (busy.empty())
        return false;
    std::sort(busy.begin(), busy.end());
    long bestTop = 0, bestBottom = 0, reach = busy[0].second;
    for (size_t i = 1; i < busy.size(); ++i) {
        if (busy[i].first > reach + 1 && busy[i].first - (reach + 1) > bestBottom - bestTop) {
            bestTop = reach + 1;
            bestBottom = busy[i].first;
        }
        reach = std::max(reach, busy[i].second);
    }
    *top = bestTop;
    *bottom = bestBottom;
    return bestBottom - bestTop >= least;
}

// The contours cut at the row boundary y = line, keeping the side above it
// (or below), joined along the line, added to `out`. Only upright lines may
// cross it, so every row kept takes exactly the cells it took in the whole
// outline.
void cutAtRow(const std::vector<OutlineContour> &contours, double line, bool above, QPainterPath &out)
{
    const auto kept = [&](QPointF p) { return above ? p.y() <= line : p.y() >= line; };
    for (const OutlineContour &c : contours) {
        bool started = false;
        const auto reach = [&](QPointF p) {
            if (started) {
                out.lineTo(p);
            } else {
                out.moveTo(p);
                started = true;
            }
        };
        QPointF from = c.start;
        for (const OutlinePiece &piece : c.pieces) {
            const bool in = kept(from), inTo = kept(piece.to);
            if (piece.curve) {
                if (inTo) {
                    if (!started)
                        reach(from);
                    out.cubicTo(piece.c1, piece.c2, piece.to);
                }
            } else if (in && inTo) {
                if (!started)
                    reach(from);
                reach(piece.to);
            } else if (in) {
                if (!started)
                    reach(from);
                reach(QPointF(from.x(), line));
            } else if (inTo) {
                reach(QPointF(from.x(), line));
                reach(piece.to);
            }
            from = piece.to;
        }
    }
}

// solidPixel with room for the few dozen pens and brushes a chart of many
// bars takes turns with, so their pixels are not probed again for every bar.
bool chartPixel(const QPainter &painter, const QBrush &brush, quint32 *pixel)
{
    if (brush.style() != Qt::SolidPattern)
        return false;
    thread_local QHash<QPair<quint64, double>, quint32> known;
    const QPair<quint64, double> key(quint64(brush.color().rgba64()), painter.opacity());
    const auto at = known.constFind(key);
    if (at != known.constEnd()) {
        *pixel = *at;
        return true;
    }
    if (!solidPixel(painter, brush, pixel))
        return false;
    if (known.size() >= 256)
        known.clear();
    known.insert(key, *pixel);
    return true;
}

// A path's layers as blends of whole groups of four pixels: each run of rows
// takes, group by group, the steps of the layers that reach the group in
// their order, with the engine's rounding: c + d * (255 - alpha(c)) / 255
// per byte. A pixel a layer leaves takes colour 0 and rest 255 in its step,
// which keeps it as it is.
struct LayerStep
{
    __m128i colour, factor;
};
struct LayerRows
{
    long top, bottom, first, groups;
    // Where the first group's steps and the groups' ends lie in the plan.
    size_t steps, ends;
};
struct LayersPlan
{
    std::vector<LayerRows> rows;
    std::vector<LayerStep> steps;
    std::vector<size_t> stepEnds;
};
// The same without the colours: the coverage each layer leaves the four
// pixels of a group (a byte each), which a chart fading out keeps while its
// colours change every frame.
struct LayersCover
{
    struct Step
    {
        quint32 cover, layer;
    };
    std::vector<LayerRows> rows;
    std::vector<Step> steps;
    std::vector<size_t> stepEnds;

    // Rows [top, bottom) taking, for pixel first + k (k < span, a multiple
    // of four), the coverage cover[i * span + k] of layer layerOf[i] for the
    // `count` fills i in turn.
    void add(long top, long bottom, long first, const uchar *cover, const quint32 *layerOf, size_t count, size_t span);
};
// The blends of the cover's steps in the layers' colours, as blendSpan's:
// the colour scaled by the coverage and the rest its alpha leaves.
void planOf(const LayersCover &cover, const std::vector<quint32> &colours, LayersPlan *plan);
void blendPlan(const LayersPlan &plan, QImage &image);
// The fills held by this thread's queue, all on the picture, taken into the
// cover row by row in their order rather than blended (fill i is of layer
// layerOf[i]); the queue is left empty.
void takeQueued(LayersCover &cover, long width, const std::vector<quint32> &layerOf);
// Whether the queue may hold fills of these cells without blending them.
bool queueHolds(size_t cells);
// What the plan of a path's layers depends on, false where none is kept;
// without the colours and opacities, what its cover depends on.
bool layersKey(const QPainterPath &path, const QList<PathLayer> &layers, const QImage &image, bool colours,
               std::vector<quint64> *key);
// The kept plan (or cover) for the key, or null and whether the key came
// before.
template <typename Plan>
std::shared_ptr<const Plan> keptPlan(const std::vector<quint64> &key, bool *again);
template <typename Plan>
void keepPlan(const std::vector<quint64> &key, Plan &&plan);

} // namespace

void drawPathLayersOnePass(QPainter &painter, const QPainterPath &path, const QList<PathLayer> &layers)
{
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    const double opacity = painter.opacity();
    const auto restore = [&] {
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.setOpacity(opacity);
    };
    const auto oneByOne = [&] {
        for (const PathLayer &layer : layers) {
            painter.setPen(layer.pen);
            painter.setBrush(layer.brush);
            painter.setOpacity(layer.opacity);
            drawPathOnePass(painter, path);
        }
        restore();
    };
    Target target;
    if (path.isEmpty() || rectangleLike(path) || !directTarget(painter, &target) || !target.transform.isIdentity()) {
        oneByOne();
        return;
    }
    // A chart drawn again (every frame of a still one) takes the same plan.
    // A plan is made and kept when its key comes the second time: bars still
    // rising and charts fading out change every frame.
    thread_local std::vector<quint64> key;
    const bool keyed = layersKey(path, layers, *target.image, true, &key);
    bool again = false;
    if (keyed) {
        if (const std::shared_ptr<const LayersPlan> kept = keptPlan<LayersPlan>(key, &again)) {
            queue.blend();
            blendPlan(*kept, *target.image);
            return;
        }
    }
    // Each layer's brush and pen pixel, 0 where it has none.
    thread_local std::vector<quint32> pixels;
    pixels.assign(size_t(2 * layers.size()), 0);
    bool plain = false;
    for (qsizetype k = 0; k < layers.size() && !plain; ++k) {
        const PathLayer &layer = layers[k];
        painter.setOpacity(layer.opacity);
        if (layer.brush.style() != Qt::NoBrush)
            plain = !chartPixel(painter, layer.brush, &pixels[size_t(2 * k)]);
        if (!plain && layer.pen.style() != Qt::NoPen)
            plain = !chartPixel(painter, layer.pen.brush(), &pixels[size_t(2 * k + 1)]);
    }
    painter.setOpacity(opacity);
    if (plain) {
        oneByOne();
        return;
    }
    // A chart fading out takes the coverage kept for its shapes in this
    // frame's colours. A layer drawn in no colour is left out of the cover,
    // so which ones are is part of its key.
    thread_local std::vector<quint64> shapeKey;
    bool shapeAgain = false;
    thread_local LayersPlan plan;
    if (keyed) {
        layersKey(path, layers, *target.image, false, &shapeKey);
        for (size_t k = 0; k < pixels.size(); k += 64) {
            quint64 none = 0;
            for (size_t j = k; j < std::min(k + 64, pixels.size()); ++j)
                none |= quint64(pixels[j] == 0) << (j - k);
            shapeKey.push_back(none);
        }
        if (const std::shared_ptr<const LayersCover> kept = keptPlan<LayersCover>(shapeKey, &shapeAgain)) {
            planOf(*kept, pixels, &plan);
            queue.blend();
            blendPlan(plan, *target.image);
            return;
        }
    }
    // Each layer's fill and stroke as the outline it fills and its pixel, in
    // the order drawPathOnePass draws them; anything it would hand to the
    // painter sends every layer the plain way.
    struct Layer
    {
        QPainterPath outline;
        quint32 colour, pixel;
    };
    thread_local std::vector<Layer> filled;
    filled.clear();
    const QRectF picture(0, 0, target.image->width(), target.image->height());
    const auto add = [&](const QPainterPath &outline, size_t pixel) {
        const quint32 colour = pixels[pixel];
        if (colour == 0 || outline.isEmpty())
            return true;
        const QRectF box = outline.controlPointRect();
        if (!box.intersects(picture) || !box.isValid())
            return true;
        // Far outlines are clipped by the fill before it walks them.
        if (!(std::abs(box.left()) < 1e6 && std::abs(box.right()) < 1e6 && std::abs(box.top()) < 1e6
              && std::abs(box.bottom()) < 1e6))
            return false;
        filled.push_back(Layer{outline, colour, quint32(pixel)});
        return true;
    };
    for (qsizetype k = 0; k < layers.size(); ++k) {
        const PathLayer &layer = layers[k];
        if (layer.brush.style() != Qt::NoBrush && !add(path, size_t(2 * k))) {
            plain = true;
            break;
        }
        if (layer.pen.style() != Qt::NoPen
            && (!strokerMatches(layer.pen, target, path) || !add(strokeOutline(layer.pen, path), size_t(2 * k + 1)))) {
            plain = true;
            break;
        }
    }
    if (plain) {
        oneByOne();
        return;
    }
    thread_local std::vector<std::vector<OutlineContour>> contours;
    contours.resize(filled.size());
    std::vector<OutlineContour> all;
    for (size_t i = 0; i < filled.size(); ++i) {
        contours[i] = contoursOf(filled[i].outline);
        all.insert(all.end(), contours[i].begin(), contours[i].end());
    }
    // A few rows are not worth the cuts.
    constexpr long kLeastRows = 8;
    const long height = target.image->height(), width = target.image->width();
    long top = 0, bottom = 0;
    const bool upright =
        uprightRows(all, kLeastRows, &top, &bottom) && std::max(top, 0L) + kLeastRows <= std::min(bottom, height);
    // Both ends of each layer in one fill (their rows are apart), or its
    // whole outline where no rows are shared. Where the queue can hold them
    // all they are taken into the plan instead of blended, so a chart drawn
    // again takes them without a walk.
    thread_local std::vector<QPainterPath> ends;
    ends.resize(filled.size());
    size_t endCells = 0;
    for (size_t i = 0; i < filled.size(); ++i) {
        if (upright) {
            ends[i] = QPainterPath();
            ends[i].setFillRule(filled[i].outline.fillRule());
            cutAtRow(contours[i], double(top), true, ends[i]);
            cutAtRow(contours[i], double(bottom), false, ends[i]);
        } else {
            ends[i] = filled[i].outline;
        }
        const QRectF box = ends[i].controlPointRect();
        endCells += size_t(std::ceil(std::min(box.width(), picture.width())) + 4)
            * size_t(std::ceil(std::min(box.height(), picture.height())) + 2);
    }
    thread_local LayersCover cover;
    cover.rows.clear();
    cover.steps.clear();
    cover.stepEnds.clear();
    // Fills held by a batch come first.
    if (again || shapeAgain)
        queue.blend();
    const bool taken = (again || shapeAgain) && queueHolds(endCells);
    if (taken)
        ++queue.batches;
    thread_local std::vector<quint32> layerOf;
    layerOf.clear();
    for (size_t i = 0; i < filled.size(); ++i) {
        const size_t held = queue.fills.size();
        fillOutline(target, ends[i], filled[i].colour);
        layerOf.resize(std::max(queue.fills.size(), held), filled[i].pixel);
    }
    if (taken) {
        --queue.batches;
        takeQueued(cover, width, layerOf);
    }
    if (upright) {
        top = std::max(top, 0L);
        bottom = std::min(bottom, height);
        // The coverage those rows share, from the upright lines crossing them:
        // each leaves the cell of its column a whole row's cover and the area
        // of its offset in that cell, as the fill's scan converter does, and the
        // sweep along the row turns cells into coverage as the fill's blend.
        QRectF reach;
        for (const Layer &layer : filled)
            reach |= layer.outline.controlPointRect();
        const long from = std::max(0L, long(std::floor(reach.left())) - 1);
        const long to = std::min(width, long(std::ceil(reach.right())) + 2);
        if (from < to) {
            // Whole groups of four pixels, as the blend takes them.
            long first = from;
            const long groups = (to - from + 3) / 4;
            if (first + 4 * groups > width)
                first = width - 4 * groups;
            const size_t count = filled.size(), span = size_t(4 * groups);
            thread_local std::vector<uchar> covers;
            covers.assign(span * count, 0);
            layerOf.clear();
            thread_local std::vector<Cell> cells;
            for (size_t i = 0; i < count; ++i) {
                cells.clear();
                for (const OutlineContour &c : contours[i]) {
                    QPointF at = c.start;
                    for (const OutlinePiece &piece : c.pieces) {
                        if (!piece.curve && std::min(at.y(), piece.to.y()) < double(top)
                            && std::max(at.y(), piece.to.y()) > double(top + 1)) {
                            const long x = long(qRound(at.x() * 64)) * (kOne >> 6);
                            const long cover = piece.to.y() > at.y() ? kOne : -kOne;
                            cells.push_back(Cell{int(truncPos(x)), int(cover), int(2 * fractPos(x) * cover)});
                        }
                        at = piece.to;
                    }
                }
                std::sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) { return a.x < b.x; });
                layerOf.push_back(filled[i].pixel);
                const bool evenOdd = filled[i].outline.fillRule() == Qt::OddEvenFill;
                long cover = 0;
                size_t next = 0;
                for (long x = from; x < to; ++x) {
                    for (; next < cells.size() && cells[next].x < x; ++next)
                        cover += cells[next].cover;
                    long area = cover * (kOne * 2), cellCover = 0, cellArea = 0;
                    for (size_t k = next; k < cells.size() && cells[k].x == x; ++k) {
                        cellCover += cells[k].cover;
                        cellArea += cells[k].area;
                    }
                    if (cellCover != 0 || cellArea != 0)
                        area = (cover + cellCover) * (kOne * 2) - cellArea;
                    long a = std::abs(area >> (kBits * 2 + 1 - 8));
                    if (evenOdd) {
                        a &= 511;
                        a = a > 256 ? 512 - a : std::min(a, 255L);
                    } else {
                        a = std::min(a, 255L);
                    }
                    covers[i * span + size_t(x - first)] = uchar(a);
                }
            }
            cover.add(top, bottom, first, covers.data(), layerOf.data(), count, span);
        }
    }
    planOf(cover, pixels, &plan);
    // Fills held by a batch come first.
    queue.blend();
    blendPlan(plan, *target.image);
    if (keyed && taken) {
        keepPlan(shapeKey, LayersCover(cover));
        if (again)
            keepPlan(key, std::move(plan));
    }
}

bool blendRowsOnePass(QPainter &painter, int top, int bottom, int times)
{
    Target target;
    quint32 colour = 0;
    if (t_window.set || !directTarget(painter, &target) || !solidPixel(painter, painter.brush(), &colour))
        return false;
    QImage &image = *target.image;
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    const long width = image.width();
    if (colour == 0 || times <= 0 || bottom <= top || width <= 0)
        return true;
    queue.blend();
    const long stride = image.bytesPerLine();
    uchar *const bits = image.bits();
    if ((colour >> 24) == 255) {
        for (int y = top; y < bottom; ++y) {
            auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
            std::fill(row, row + width, colour);
        }
        return true;
    }
    // The colour's channels are at most its alpha, so colour + byteMul(d,
    // 255 - alpha) never carries from one channel into the next, whatever
    // the picture holds: each channel goes through the blends on its own.
    const quint32 rest = 255 - (colour >> 24);
    quint32 table[4][256];
    for (quint32 v = 0; v < 256; ++v) {
        quint32 p = v * 0x01010101u;
        for (int i = 0; i < times; ++i)
            p = colour + byteMul(p, rest);
        for (int ch = 0; ch < 4; ++ch)
            table[ch][v] = p & (0xffu << (8 * ch));
    }
    for (int y = top; y < bottom; ++y) {
        auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
        for (long x = 0; x < width; ++x) {
            const quint32 p = row[x];
            row[x] = table[0][p & 0xff] | table[1][(p >> 8) & 0xff] | table[2][(p >> 16) & 0xff] | table[3][p >> 24];
        }
    }
    return true;
}

bool drawsPolygonOnePass(QPainter &painter, const QPolygonF &polygon)
{
    Target target;
    QPainterPath area, loop;
    return polygonOnePass(painter, polygon, Qt::OddEvenFill, &target, &area, &loop);
}

bool drawsEllipseOnePass(QPainter &painter, double rx, double ry)
{
    Target target;
    QPainterPath path;
    return noPen(painter) && ellipseOnePass(painter, QPointF(), rx, ry, &target, &path);
}

bool fillRectOnePass(QPainter &painter, const QRectF &rect, const QBrush &brush)
{
    Target target;
    if (!directTarget(painter, &target) || target.transform.type() != QTransform::TxProject)
        return false;
    // The engine fills the rectangle as this path.
    QPainterPath path;
    path.addRect(rect);
    const QRectF device = target.transform.mapRect(path.controlPointRect());
    const bool off =
        !device.intersects(QRectF(0, 0, target.image->width(), target.image->height())) || !device.isValid();
    if (brush.style() == Qt::SolidPattern) {
        quint32 colour = 0;
        if (!solidPixel(painter, brush, &colour))
            return false;
        if (colour != 0 && !off)
            fillOutline(target, path, colour);
        return true;
    }
    thread_local LinearShade shade;
    if (!shade.setUp(painter, brush, target.transform))
        return false;
    return off || fillShaded(target, path, shade);
}

namespace {

// The pixels of the held fill last queued, each span's coverage handed to
// cover(device x, device y, count, coverage); the fill is then dropped.
template <typename Cover>
void takeLastFill(Cover cover)
{
    FillQueue &q = queue;
    const QueuedFill f = q.fills.back();
    for (long r = 0; r < f.countEy; ++r)
        q.forEachSpan(f, r, [&](long x, long area, long count) {
            cover(f.minEx + x, f.minEy + r, count, spanCoverage(f, area));
        });
    q.cells.resize(q.rowStarts[f.rows]);
    q.rowStarts.resize(f.rows);
    q.fills.pop_back();
}

} // namespace

bool fillPathThroughOnePass(QPainter &painter, const QPainterPath &path, const QRectF &clip,
                            const QTransform &clipTransform)
{
    Target target;
    quint32 colour = 0;
    if (!t_window.set || path.isEmpty() || !directTarget(painter, &target) || !noPen(painter)
        || target.transform.type() != QTransform::TxProject || clipTransform.type() != QTransform::TxProject
        || !solidPixel(painter, painter.brush(), &colour))
        return false;
    const QRect window = t_window.rect & QRect(0, 0, target.image->width(), target.image->height());
    if (colour == 0 || window.isEmpty())
        return true;
    // Each fill is held whole until its spans are read: one that could pass
    // the queue's bound (and be blended at once) is left to the painter.
    const QRect reach = target.transform.mapRect(path.controlPointRect()).toAlignedRect() & window;
    if (size_t(reach.width() + 2) * size_t(reach.height()) >= kQueueCells)
        return false;
    queue.blend();
    // The clip's coverage over the window, from its outline as the engine
    // rasterises it.
    thread_local std::vector<quint8> clipCover;
    clipCover.assign(size_t(window.width()) * size_t(window.height()), 0);
    const auto at = [&](long x, long y) {
        return size_t(y - window.top()) * size_t(window.width()) + size_t(x - window.left());
    };
    const OnePassBatch held;
    QPainterPath clipOutline;
    clipOutline.addRect(clip);
    Target clipTarget = target;
    clipTarget.transform = clipTransform;
    // Clear, so that were it blended it would leave the picture as it is.
    size_t before = queue.fills.size();
    fillOutline(clipTarget, clipOutline, 0);
    if (queue.fills.size() > before)
        takeLastFill([&](long x, long y, long count, long coverage) {
            std::fill_n(clipCover.begin() + long(at(x, y)), count, quint8(coverage));
        });
    else if (clipTransform.mapRect(clip).toAlignedRect().intersects(window))
        return false;
    before = queue.fills.size();
    fillOutline(target, path, colour);
    if (queue.fills.size() > before) {
        uchar *const bits = target.image->bits();
        const long stride = target.image->bytesPerLine();
        takeLastFill([&](long x, long y, long count, long coverage) {
            auto *line = reinterpret_cast<quint32 *>(bits + y * stride) + x;
            const quint8 *clipped = clipCover.data() + at(x, y);
            for (long i = 0; i < count; ++i) {
                // qt_div_255 of the product, then the solid blend at it.
                const quint32 t = quint32(coverage) * clipped[i];
                const quint32 a = (t + (t >> 8) + 0x80) >> 8;
                if ((a & (colour >> 24)) == 255) {
                    line[i] = colour;
                } else if (a != 0) {
                    const quint32 c = a != 255 ? byteMul(colour, a) : colour;
                    line[i] = c + byteMul(line[i], 255 - (c >> 24));
                }
            }
        });
    }
    return true;
}

namespace {

void LayersCover::add(long top, long bottom, long first, const uchar *cover, const quint32 *layerOf, size_t count,
                      size_t span)
{
    const size_t fromStep = steps.size(), fromEnd = stepEnds.size();
    const long groups = long(span / 4);
    for (long g = 0; g < groups; ++g) {
        for (size_t i = 0; i < count; ++i) {
            const uchar *a = cover + i * span + size_t(4 * g);
            const quint32 four = quint32(a[0]) | quint32(a[1]) << 8 | quint32(a[2]) << 16 | quint32(a[3]) << 24;
            if (four != 0)
                steps.push_back(Step{four, layerOf[i]});
        }
        stepEnds.push_back(steps.size());
    }
    rows.push_back(LayerRows{top, bottom, first, groups, fromStep, fromEnd});
}

void planOf(const LayersCover &cover, const std::vector<quint32> &colours, LayersPlan *plan)
{
    plan->rows.clear();
    plan->steps.clear();
    plan->stepEnds.clear();
    for (const LayerRows &r : cover.rows) {
        const size_t fromStep = plan->steps.size(), fromEnd = plan->stepEnds.size();
        size_t step = r.steps;
        for (long g = 0; g < r.groups; ++g) {
            for (const size_t end = cover.stepEnds[r.ends + size_t(g)]; step < end; ++step) {
                const LayersCover::Step &s = cover.steps[step];
                const quint32 colour = colours[s.layer];
                quint32 c[4], f[4];
                for (int k = 0; k < 4; ++k) {
                    const quint32 a = (s.cover >> (8 * k)) & 0xff;
                    c[k] = a == 255 ? colour : byteMul(colour, a);
                    f[k] = (255 - (c[k] >> 24)) * 0x10001u;
                }
                // A step that adds nothing leaves its pixels as they are.
                if ((c[0] | c[1] | c[2] | c[3]) == 0)
                    continue;
                plan->steps.push_back(LayerStep{_mm_setr_epi32(int(c[0]), int(c[1]), int(c[2]), int(c[3])),
                                                _mm_setr_epi32(int(f[0]), int(f[1]), int(f[2]), int(f[3]))});
            }
            plan->stepEnds.push_back(plan->steps.size());
        }
        plan->rows.push_back(LayerRows{r.top, r.bottom, r.first, r.groups, fromStep, fromEnd});
    }
}

// The run's steps over N rows from `row` (its first group's pixels).
template <int N>
inline void blendGroupRows(const LayersPlan &plan, const LayerRows &r, uchar *row, long stride)
{
    const size_t *const ends = plan.stepEnds.data() + r.ends;
    size_t step = r.steps;
    for (long g = 0; g < r.groups; ++g) {
        const size_t end = ends[g];
        if (step == end)
            continue;
        uchar *const at = row + 16 * g;
        __m128i d[N];
        for (int k = 0; k < N; ++k)
            d[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + k * stride));
        for (; step < end; ++step) {
            const LayerStep &s = plan.steps[step];
            for (__m128i &v : d)
                v = _mm_add_epi8(s.colour, byteMulFour(v, s.factor));
        }
        for (int k = 0; k < N; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(at + k * stride), d[k]);
    }
}

// blendPlan's steps over rows of the run eight at a time, two rows to a
// register; returns how many rows it blended.
__attribute__((target("avx2"))) long blendRowsWide(const LayersPlan &plan, const LayerRows &r, uchar *row, long stride)
{
    const size_t *const ends = plan.stepEnds.data() + r.ends;
    const long rows = (r.bottom - r.top) / 8 * 8;
    for (long y = 0; y < rows; y += 8, row += 8 * stride) {
        size_t step = r.steps;
        for (long g = 0; g < r.groups; ++g) {
            const size_t end = ends[g];
            if (step == end)
                continue;
            uchar *const at = row + 16 * g;
            __m256i d[4];
            for (long k = 0; k < 4; ++k)
                d[k] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(at + (k + 4) * stride),
                                           reinterpret_cast<const __m128i *>(at + k * stride));
            for (; step < end; ++step) {
                const LayerStep &s = plan.steps[step];
                const __m256i colour = _mm256_broadcastsi128_si256(s.colour);
                const __m256i factor = _mm256_broadcastsi128_si256(s.factor);
                for (__m256i &v : d)
                    v = _mm256_add_epi8(colour, byteMulEight(v, factor));
            }
            for (long k = 0; k < 4; ++k)
                _mm256_storeu2_m128i(reinterpret_cast<__m128i *>(at + (k + 4) * stride),
                                     reinterpret_cast<__m128i *>(at + k * stride), d[k]);
        }
    }
    return rows;
}

void blendPlan(const LayersPlan &plan, QImage &image)
{
    const long stride = image.bytesPerLine(), width = image.width();
    uchar *const bits = image.bits();
    for (const LayerRows &r : plan.rows) {
        const size_t *const ends = plan.stepEnds.data() + r.ends;
        if (r.first < 0 || r.first + 4 * r.groups > width) {
            // A picture narrower than the groups: pixel by pixel.
            for (long y = r.top; y < r.bottom; ++y) {
                auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
                size_t step = r.steps;
                for (long g = 0; g < r.groups; ++g) {
                    for (; step < ends[g]; ++step) {
                        alignas(16) quint32 c[4], f[4];
                        _mm_store_si128(reinterpret_cast<__m128i *>(c), plan.steps[step].colour);
                        _mm_store_si128(reinterpret_cast<__m128i *>(f), plan.steps[step].factor);
                        for (long k = 0; k < 4; ++k) {
                            const long x = r.first + 4 * g + k;
                            if (x >= 0 && x < width)
                                row[x] = c[k] + byteMul(row[x], f[k] & 0xff);
                        }
                    }
                }
            }
            continue;
        }
        // Four rows at a time (eight with AVX2): each group's steps depend on
        // the one before, so rows side by side keep the processor busy.
        long y = r.top;
        if (r.bottom - r.top >= 8 && wideBlend())
            y += blendRowsWide(plan, r, bits + y * stride + r.first * 4, stride);
        for (; y + 3 < r.bottom; y += 4)
            blendGroupRows<4>(plan, r, bits + y * stride + r.first * 4, stride);
        for (; y < r.bottom; ++y)
            blendGroupRows<1>(plan, r, bits + y * stride + r.first * 4, stride);
    }
}

bool queueHolds(size_t cells)
{
    return queue.fills.empty() && cells < kQueueCells / 2;
}

void takeQueued(LayersCover &cover, long width, const std::vector<quint32> &layerOf)
{
    FillQueue &q = queue;
    if (q.fills.empty())
        return;
    long left = q.fills[0].minEx, right = left, top = q.fills[0].minEy, bottom = top;
    for (const QueuedFill &f : q.fills) {
        left = std::min(left, f.minEx);
        right = std::max(right, f.minEx + f.countEx);
        top = std::min(top, f.minEy);
        bottom = std::max(bottom, f.minEy + f.countEy);
    }
    // Each row's pixels' coverage as blendSpan takes it, fill by fill.
    const size_t count = q.fills.size(), reach = size_t(right - left) + 8;
    thread_local std::vector<uchar> covers, rowCovers;
    covers.assign(count * reach, 0);
    for (long y = top; y < bottom; ++y) {
        long lo = right, hi = left;
        for (size_t i = 0; i < count; ++i) {
            const QueuedFill &f = q.fills[i];
            if (y < f.minEy || y >= f.minEy + f.countEy)
                continue;
            q.forEachSpan(f, y - f.minEy, [&](long x, long area, long n) {
                const long coverage = spanCoverage(f, area);
                if (coverage == 0)
                    return;
                const long at = f.minEx + x - left;
                std::fill_n(covers.begin() + long(i * reach) + at, n, uchar(coverage));
                lo = std::min(lo, f.minEx + x);
                hi = std::max(hi, f.minEx + x + n);
            });
        }
        if (lo >= hi)
            continue;
        long first = lo;
        const long groups = (hi - lo + 3) / 4;
        if (first + 4 * groups > width)
            first = width - 4 * groups;
        const size_t span = size_t(4 * groups);
        rowCovers.assign(count * span, 0);
        for (size_t i = 0; i < count; ++i) {
            for (long x = std::max(first, left); x < std::min(first + long(span), right); ++x) {
                const size_t at = i * reach + size_t(x - left);
                rowCovers[i * span + size_t(x - first)] = covers[at];
                covers[at] = 0;
            }
        }
        cover.add(y, y + 1, first, rowCovers.data(), layerOf.data(), count, span);
    }
    q.cells.clear();
    q.rowStarts.clear();
    q.fills.clear();
}

bool layersKey(const QPainterPath &path, const QList<PathLayer> &layers, const QImage &image, bool colours,
               std::vector<quint64> *key)
{
    if (t_window.set)
        return false;
    const auto bitsOf = [](double v) {
        quint64 b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    key->clear();
    key->push_back(quint64(image.width()) << 32 | quint64(image.height()));
    key->push_back(quint64(path.fillRule()) << 32 | quint64(path.elementCount()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        key->push_back(quint64(e.type));
        key->push_back(bitsOf(e.x));
        key->push_back(bitsOf(e.y));
    }
    for (const PathLayer &layer : layers) {
        const QPen &pen = layer.pen;
        if ((pen.style() != Qt::NoPen && pen.style() != Qt::SolidLine)
            || (layer.brush.style() != Qt::NoBrush && layer.brush.style() != Qt::SolidPattern))
            return false;
        key->push_back(quint64(pen.style()) << 32 | quint64(layer.brush.style()));
        if (colours)
            key->push_back(bitsOf(layer.opacity));
        if (pen.style() != Qt::NoPen) {
            if (pen.brush().style() != Qt::SolidPattern)
                return false;
            key->push_back(quint64(pen.capStyle()) << 32 | quint64(pen.joinStyle()) << 1 | quint64(pen.isCosmetic()));
            key->push_back(bitsOf(pen.widthF()));
            key->push_back(bitsOf(pen.miterLimit()));
            if (colours)
                key->push_back(quint64(pen.brush().color().rgba64()));
        }
        if (colours && layer.brush.style() != Qt::NoBrush)
            key->push_back(quint64(layer.brush.color().rgba64()));
    }
    return true;
}

// Plans kept for all threads: playback paints frames on whichever thread of
// a pool is free. The recently used ones are kept within a bound on their
// steps.
template <typename Plan>
struct KeptPlans
{
    struct Entry
    {
        std::vector<quint64> key;
        std::shared_ptr<const Plan> plan;
    };
    using Plans = std::unordered_map<quint64, Entry>;
    QMutex mutex;
    // Those used since the last turn, and before it.
    Plans fresh, old;
    size_t freshSteps = 0;
    std::unordered_set<quint64> seen;

    static size_t sizeOf(const Plan &plan) { return plan.steps.size() + plan.stepEnds.size() / 2 + plan.rows.size(); }
    static constexpr size_t kFreshSteps = size_t(1) << 19;
    void take(quint64 hash, Entry entry)
    {
        if (freshSteps + sizeOf(*entry.plan) > kFreshSteps) {
            old = std::move(fresh);
            fresh.clear();
            freshSteps = 0;
        }
        freshSteps += sizeOf(*entry.plan);
        Entry &at = fresh[hash];
        if (at.plan)
            freshSteps -= sizeOf(*at.plan);
        at = std::move(entry);
    }
};

template <typename Plan>
KeptPlans<Plan> &keptPlans()
{
    static KeptPlans<Plan> kept;
    return kept;
}

quint64 hashOf(const std::vector<quint64> &key)
{
    quint64 h = 1469598103934665603ULL;
    for (const quint64 word : key)
        h = (h ^ word) * 1099511628211ULL;
    return h;
}

template <typename Plan>
std::shared_ptr<const Plan> keptPlan(const std::vector<quint64> &key, bool *again)
{
    constexpr size_t kMostSeen = size_t(1) << 16;
    KeptPlans<Plan> &kept = keptPlans<Plan>();
    const quint64 hash = hashOf(key);
    const QMutexLocker lock(&kept.mutex);
    const auto at = kept.fresh.find(hash);
    if (at != kept.fresh.end() && at->second.key == key)
        return at->second.plan;
    const auto before = kept.old.find(hash);
    if (before == kept.old.end() || before->second.key != key) {
        *again = !kept.seen.insert(hash).second;
        if (kept.seen.size() > kMostSeen) {
            kept.seen.clear();
            kept.seen.insert(hash);
        }
        return nullptr;
    }
    typename KeptPlans<Plan>::Entry entry = std::move(before->second);
    kept.old.erase(before);
    std::shared_ptr<const Plan> plan = entry.plan;
    kept.take(hash, std::move(entry));
    return plan;
}

template <typename Plan>
void keepPlan(const std::vector<quint64> &key, Plan &&plan)
{
    // A large shape would push out many bars' plans.
    if (KeptPlans<Plan>::sizeOf(plan) > KeptPlans<Plan>::kFreshSteps / 16)
        return;
    KeptPlans<Plan> &kept = keptPlans<Plan>();
    const quint64 hash = hashOf(key);
    const QMutexLocker lock(&kept.mutex);
    kept.take(hash, typename KeptPlans<Plan>::Entry{key, std::make_shared<const Plan>(std::move(plan))});
}

} // namespace

bool clipSpansOnePass(QPainter &painter, const QPainterPath &path, const std::function<void(int, int, int, int)> &span)
{
    Target target;
    if (t_window.set || path.isEmpty() || !directTarget(painter, &target)
        || target.transform.type() >= QTransform::TxProject)
        return false;
    queue.blend();
    const OnePassBatch held;
    // Clear, so that were it blended it would leave the picture as it is.
    const size_t before = queue.fills.size();
    fillOutline(target, path, 0);
    if (queue.fills.size() == before)
        return false;
    takeLastFill([&](long x, long y, long count, long coverage) { span(int(x), int(y), int(count), int(coverage)); });
    return true;
}

} // namespace editor
