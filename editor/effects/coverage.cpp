#include "editor/effects/coverage.h"
#include "editor/effects/colourops.h"

#include "common/bands.h"
#include "editor/effects/afx.h"

#include <QPainterPath>
#include <QRgba64>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>

namespace editor::coverage {

namespace {

// How far a flattened arc may stray from the true one, in pixels.
constexpr double kArcTolerance = 0.02;

double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

QPointF unit(QPointF v)
{
    const double l = std::sqrt(v.x() * v.x() + v.y() * v.y());
    return v / l;
}

// The arc of radius r around v from the offset direction a (unit) through
// sweep radians, its first point excluded.
void arc(Shape &shape, QPointF v, QPointF a, double sweep, double r)
{
    const double step = r > kArcTolerance ? 2 * std::acos(1 - kArcTolerance / r) : M_PI / 2;
    const int n = std::max(1, int(std::ceil(std::abs(sweep) / step)));
    const double turn = sweep / n, c = std::cos(turn), s = std::sin(turn);
    QPointF u = a;
    for (int k = 1; k < n; ++k) {
        u = QPointF(u.x() * c - u.y() * s, u.x() * s + u.y() * c);
        shape.lineTo(v + u * r);
    }
}

// Joins the side offset a (unit, at the end of the segment travelling
// along din) to the offset b of the next one at vertex v. The side the path
// turns away from gets the pen's join; the inner side goes through the
// vertex, so no part of the pen's sweep is cut off however short the
// segments are.
void join(Shape &shape, QPointF v, QPointF a, QPointF b, QPointF din, QPointF dout, double r, Join kind)
{
    const double toward = QPointF::dotProduct(dout, a);
    if (std::abs(toward) < 1e-9 && QPointF::dotProduct(a, b) > 0) {
        if (a != b)
            shape.lineTo(v + b * r);
        return;
    }
    if (toward > 0) {
        shape.lineTo(v);
        shape.lineTo(v + b * r);
        return;
    }
    if (kind == Join::Round) {
        const double sweep = std::atan2(std::abs(cross(a, b)), QPointF::dotProduct(a, b));
        arc(shape, v, a, std::copysign(sweep, cross(a, din)), r);
    }
    shape.lineTo(v + b * r);
}

// The end of a side: from offset n to -n around v, d pointing outwards.
void cap(Shape &shape, QPointF v, QPointF n, QPointF d, double r, Cap kind)
{
    if (kind == Cap::Square) {
        shape.lineTo(v + (n + d) * r);
        shape.lineTo(v + (d - n) * r);
    } else {
        arc(shape, v, n, std::copysign(M_PI, cross(n, d)), r);
    }
    shape.lineTo(v - n * r);
}

using afx::byteMul;

inline int coverageOf(float area)
{
    return std::min(int(std::fabs(area) * 256.f), 255);
}

#if defined(__SSE2__)
// x * a / 255 rounded per 16-bit channel, byteMul's own steps.
inline __m128i mul255(__m128i x, __m128i a)
{
    __m128i t = _mm_mullo_epi16(x, a);
    t = _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(t, 8);
}

// Two pixels' source-over of colour (16-bit channels) at coverages k.
inline __m128i layTwo(__m128i d, __m128i c, __m128i k)
{
    const __m128i s = mul255(c, k);
    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_add_epi16(s, mul255(d, _mm_sub_epi16(_mm_set1_epi16(255), sa)));
}

// Four pixels as the plain loop lays them: the colour at coverages k
// (32-bit lanes, 0..255) over the premultiplied words at d.
inline void layFour(uint32_t *d, __m128i k, uint32_t color)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero);
    const __m128i k16 = _mm_packs_epi32(k, k);
    const __m128i kk = _mm_unpacklo_epi16(k16, k16);
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d));
    const __m128i lo = layTwo(_mm_unpacklo_epi8(dv, zero), c, _mm_unpacklo_epi32(kk, kk));
    const __m128i hi = layTwo(_mm_unpackhi_epi8(dv, zero), c, _mm_unpackhi_epi32(kk, kk));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(lo, hi));
}
#endif

// Source-over of the colour at coverage k, as QPainter blends a solid span.
inline void blend(uint32_t *d, int n, uint32_t color, int k)
{
    if (k <= 0)
        return;
    if (k == 255 && (color >> 24) == 255) {
        std::fill(d, d + n, color);
        return;
    }
    const uint32_t s = k == 255 ? color : byteMul(color, uint32_t(k));
    const uint32_t ia = 255 - (s >> 24);
    int i = 0;
#if defined(__SSE2__)
    // byteMul on four pixels, channel by channel in 16 bits: the same bytes.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), alpha = _mm_set1_epi16(short(ia));
    const __m128i source = _mm_set1_epi32(int(s));
    auto mul = [&](__m128i v) {
        v = _mm_mullo_epi16(v, alpha);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), half), 8);
    };
    for (; i + 4 <= n; i += 4) {
        auto *p = reinterpret_cast<__m128i *>(d + i);
        const __m128i v = _mm_loadu_si128(p);
        const __m128i lo = mul(_mm_unpacklo_epi8(v, zero)), hi = mul(_mm_unpackhi_epi8(v, zero));
        _mm_storeu_si128(p, _mm_add_epi8(_mm_packus_epi16(lo, hi), source));
    }
#endif
    for (; i < n; ++i)
        d[i] = s + byteMul(d[i], ia);
}

// One thread's cells: signed areas of a band's rows and, per row, the runs
// of cells written (unsorted). A row with more runs than it holds is swept
// whole instead.
struct Cells
{
    static constexpr int kRuns = 48;
    static constexpr bool kRowRuns = true;
    std::vector<float> area;
    std::vector<uint64_t> runs; // first cell << 32 | last cell
    std::vector<int> runCount;
    int stride = 0;
};

// The areas of a row that an edge crosses over three cells or more, from
// xl to xr (x0i = int(xl), x1i the cell past xr), at signed height d.
template <int Step>
inline void layWideRow(float *a, float xl, float xr, float d, int x0i, int x1i)
{
    const float s = 1 / (xr - xl);
    const float x0f = xl - float(x0i);
    const float a0 = 0.5f * s * (1 - x0f) * (1 - x0f);
    const float x1f = xr - float(x1i) + 1;
    const float am = 0.5f * s * x1f * x1f;
    a[x0i * Step] += d * a0;
    if (x1i == x0i + 2) {
        a[(x0i + 1) * Step] += d * (1 - a0 - am);
    } else {
        const float a1 = s * (1.5f - x0f);
        a[(x0i + 1) * Step] += d * (a1 - a0);
        for (int xi = x0i + 2; xi < x1i - 1; ++xi)
            a[xi * Step] += d * s;
        const float a2 = a1 + float(x1i - x0i - 3) * s;
        a[(x1i - 1) * Step] += d * (1 - a2 - am);
    }
    a[x1i * Step] += d * am;
}

struct Columns;
void layPendingPieces(Columns &c);

// One thread's cells of one row of buckets, column after column: a column's
// rows side by side, so that one vector add takes every row's running sum a
// cell further. Written columns are marked in groups of eight. The pieces of
// edges within the bucket wait, eight at a time, to be followed down their
// rows side by side; their areas are laid in the order they came.
struct Columns
{
    static constexpr int kRows = Shape::kRows;
    static constexpr bool kRowRuns = false;
    std::vector<float> area;
    std::vector<uint64_t> written; // a bit per group of eight columns
    int groups = 0;
    int width = 0, top = 0;
    // A piece: x where it enters its first row, its slope, the y it enters at
    // and leaves at, its first row and its direction.
    alignas(32) float x[8] {}, dxdy[8] {}, ys[8] {}, ye[8] {}, y[8] {}, dir[8] {};
    int pieces = 0;
    bool narrow = false; // the pieces laid with the baseline instructions

    void add(float px, float slope, float enter, float leave, int row, float sign)
    {
        x[pieces] = px;
        dxdy[pieces] = slope;
        ys[pieces] = enter;
        ye[pieces] = leave;
        y[pieces] = float(row);
        dir[pieces] = sign;
        if (++pieces == 8)
            layPendingPieces(*this);
    }

    void mark(int from, int to)
    {
        const int g0 = from >> 3, g1 = to >> 3;
        if (g1 - g0 < 63 && (g0 >> 6) == (g1 >> 6)) {
            written[size_t(g0 >> 6)] |= ((uint64_t(2) << (g1 - g0)) - 1) << (g0 & 63);
            return;
        }
        for (int g = g0; g <= g1; ++g)
            written[size_t(g >> 6)] |= uint64_t(1) << (g & 63);
    }
};

template <typename Layout>
class BandRaster
{
public:
    BandRaster(Layout &cells, int width, int top) : m_c(cells), m_w(width), m_top(top) { }

    // Adds the edge's cells within rows [ry0, ry1).
    void edge(float x0, float y0, float x1, float y1, int ry0, int ry1)
    {
        if (y0 == y1)
            return;
        const float W = float(m_w);
        if (x0 >= 0 && x0 <= W && x1 >= 0 && x1 <= W) {
            line(x0, y0, x1, y1, ry0, ry1);
            return;
        }
        // Pieces left of the picture act as if on its left edge; right of it, beyond every cell read.
        float ts[2];
        int n = 0;
        for (const float bound : {0.f, W})
            if ((x0 < bound) != (x1 < bound) && x0 != x1) {
                const float t = (bound - x0) / (x1 - x0);
                if (t > 0 && t < 1)
                    ts[n++] = t;
            }
        if (n == 2 && ts[0] > ts[1])
            std::swap(ts[0], ts[1]);
        float px = x0, py = y0;
        for (int i = 0; i <= n; ++i) {
            const float qx = i < n ? x0 + (x1 - x0) * ts[i] : x1;
            const float qy = i < n ? y0 + (y1 - y0) * ts[i] : y1;
            const float mid = std::clamp(0.5f * (px + qx), 0.f, W);
            const bool outside = mid <= 0 || mid >= W;
            line(outside ? mid : std::clamp(px, 0.f, W), py, outside ? mid : std::clamp(qx, 0.f, W), qy, ry0, ry1);
            px = qx;
            py = qy;
        }
    }

    int rowMin = 1 << 30, rowMax = -1;

private:
    void mark(int row, int from, int to)
    {
        int &n = m_c.runCount[size_t(row)];
        uint64_t *runs = m_c.runs.data() + size_t(row) * Cells::kRuns;
        // The edges of one side follow each other along a row: a run near
        // the row's last one joins it (the cells between are swept too),
        // which keeps the runs few.
        if (n > 0 && n <= Cells::kRuns) {
            const int first = int(runs[n - 1] >> 32), last = int(runs[n - 1] & 0xffffffffu);
            if (from <= last + kJoinGap && to >= first - kJoinGap) {
                runs[n - 1] = uint64_t(std::min(first, from)) << 32 | uint64_t(std::max(last, to));
                return;
            }
        }
        if (n < Cells::kRuns)
            runs[n] = uint64_t(from) << 32 | uint64_t(to);
        ++n;
    }

    static constexpr int kJoinGap = 4;

    // The signed area of a line within [0, W] laid into its cells, so that
    // the running sum along a row gives each pixel's coverage.
    void line(float x0, float y0, float x1, float y1, int ry0, int ry1)
    {
        float dir = 1;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            dir = -1;
        }
        const float ys = std::max(y0, float(ry0)), ye = std::min(y1, float(ry1));
        if (ys >= ye)
            return;
        const float W = float(m_w);
        const float dxdy = (x1 - x0) / (y1 - y0);
        int y = int(ys);
        const int row0 = y - m_top;
        rowMin = std::min(rowMin, row0);
        // Rounding may carry x a hair outside [0, W]; the cells stop there.
        float x = std::clamp(x0 + (ys - y0) * dxdy, 0.f, W);
        if constexpr (!Layout::kRowRuns) {
            m_c.add(x, dxdy, ys, ye, y, dir);
            rowMax = std::max(rowMax, row0);
        } else {
            lineRows(x, dxdy, ys, ye, y, dir);
        }
    }

    void lineRows(float x, float dxdy, float ys, float ye, int y, float dir)
    {
        const float W = float(m_w);
        float *a = m_c.area.data() + size_t(y - m_top) * size_t(m_c.stride);
        float top = ys;
        for (; float(y) < ye; ++y, a += m_c.stride) {
            const float bottom = std::min(float(y + 1), ye);
            const float dy = bottom - top;
            top = bottom;
            const float xnext = std::clamp(x + dxdy * dy, 0.f, W);
            const float d = dy * dir;
            const float xl = std::min(x, xnext), xr = std::max(x, xnext);
            const int x0i = int(xl);
            const float xlFloor = float(x0i);
            int x1i = int(xr);
            if (float(x1i) < xr)
                ++x1i;
            const int row = y - m_top;
            if (x1i <= x0i + 1) {
                const float xmf = 0.5f * (x + xnext) - xlFloor;
                a[x0i] += d - d * xmf;
                a[x0i + 1] += d * xmf;
                mark(row, x0i, x0i + 1);
            } else {
                layWideRow<1>(a, xl, xr, d, x0i, x1i);
                mark(row, x0i, x1i);
            }
            x = xnext;
        }
        rowMax = std::max(rowMax, y - 1 - m_top);
    }

    Layout &m_c;
    int m_w, m_top;
};

// Composites one row's cells onto the picture row and clears them: each
// written cell on its own, the stretches between them at the running coverage.
void sweepRow(Cells &c, int row, uint32_t *dst, int W, uint32_t color, const uint32_t *ramp)
{
    int &count = c.runCount[size_t(row)];
    if (count == 0)
        return;
    float *a = c.area.data() + size_t(row) * size_t(c.stride);
    uint64_t *runs = c.runs.data() + size_t(row) * Cells::kRuns;
    int n = count;
    if (n > Cells::kRuns) {
        runs[0] = uint64_t(W + 1);
        n = 1;
    } else {
        for (int i = 1; i < n; ++i) {
            const uint64_t v = runs[i];
            int j = i;
            for (; j > 0 && runs[j - 1] > v; --j)
                runs[j] = runs[j - 1];
            runs[j] = v;
        }
    }
    count = 0;
    float sum = 0;
    int x = 0;
    for (int r = 0; r < n; ++r) {
        const int last = int(runs[r] & 0xffffffffu);
        if (last < x)
            continue;
        const int first = std::max(int(runs[r] >> 32), x);
        if (x < first && x < W)
            blend(dst + x, std::min(first, W) - x, color, coverageOf(sum));
        // Without branches: the colour at coverage 255 is the colour and at
        // 0 nothing, so empty and full cells come out as the blend's own
        // cases do.
        const int end = std::min(last, W - 1);
        int i = first;
#if defined(__SSE2__)
        // The sums stay in order, one at a time, so the coverages are the
        // plain loop's; only the compositing goes four pixels at a time. The
        // last four may reach past the run: the cells there are the gap's
        // zeroes or the next runs' own, taken in the same order, and the
        // gap's colour at the running coverage is what the blend lays.
        for (; i <= end && i + 4 <= W; i += 4) {
            alignas(16) int32_t k[4];
            for (int j = 0; j < 4; ++j) {
                sum += a[i + j];
                a[i + j] = 0;
                k[j] = coverageOf(sum);
            }
            layFour(dst + i, _mm_load_si128(reinterpret_cast<const __m128i *>(k)), color);
        }
#endif
        for (; i <= end; ++i) {
            sum += a[i];
            a[i] = 0;
            const uint32_t s = ramp[coverageOf(sum)];
            dst[i] = s + byteMul(dst[i], 255 - (s >> 24));
        }
        for (int j = std::max(i, end + 1); j <= last; ++j) {
            sum += a[j];
            a[j] = 0;
        }
        x = std::max(last + 1, i);
    }
    if (x < W)
        blend(dst + x, W - x, color, coverageOf(sum));
}

#if defined(__x86_64__)
#define JORV_WIDE __attribute__((target("avx2")))

#define JORV_WIDEST __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
// GCC 12 takes the undefined vectors inside its own 512-bit intrinsics for
// uninitialized ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// mul255 on thirty-two channels.
JORV_WIDEST inline __m512i mul255Widest(__m512i x, __m512i a)
{
    __m512i t = _mm512_mullo_epi16(x, a);
    t = _mm512_add_epi16(_mm512_add_epi16(t, _mm512_srli_epi16(t, 8)), _mm512_set1_epi16(0x80));
    return _mm512_srli_epi16(t, 8);
}

// layTwo on four pairs of pixels. An opaque colour's alpha at coverage k
// is k itself.
JORV_WIDEST inline __m512i layPairsWidest(__m512i d, __m512i c, __m512i k, bool opaque)
{
    const __m512i s = mul255Widest(c, k);
    const __m512i sa = opaque ? k
                              : _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)),
                                                       _MM_SHUFFLE(3, 3, 3, 3));
    return _mm512_add_epi16(s, mul255Widest(d, _mm512_sub_epi16(_mm512_set1_epi16(255), sa)));
}

// The coverages of a group, packed to words two columns at a time (columns
// 0-3 in the first vector, 4-7 in the second; in each, 128-bit lane h holds
// rows 4h..4h+3 of two columns), picked for the channels of the pixels that
// unpacklo (half 0) and unpackhi (half 1) take from rows 2q and 2q + 1.
struct Picks
{
    uint16_t at[4][2][32];
};

constexpr Picks makePicks()
{
    Picks p {};
    for (int q = 0; q < 4; ++q)
        for (int half = 0; half < 2; ++half)
            for (int o = 0; o < 32; ++o) {
                const int pixel = 4 * (o / 8) + (o % 8) / 4 + 2 * half; // of the two rows' sixteen
                const int r = 2 * q + pixel / 8, col = pixel % 8, c = col % 4;
                p.at[q][half][o] = uint16_t(32 * (col / 4) + 16 * (c / 2) + 8 * (r / 4) + 4 * (c % 2) + r % 4);
            }
    return p;
}

alignas(64) constexpr Picks kPicks = makePicks();

// The pending pieces' areas row after row, lane j for piece j: what the
// lanes work out and the pieces then lay.
struct PieceRows
{
    static constexpr int R = Columns::kRows;
    alignas(32) float first[R][8], second[R][8], third[R][8], from[R][8], to[R][8], height[R][8];
    alignas(32) int32_t i0[R][8], i1[R][8];
    int within[R];
    int steps = 0;
};

// Lays the pieces' areas into their cells, piece after piece. Rows of two
// cells add the third's 0 too, which changes no sum; such a cell, if not
// marked, stays 0.
__attribute__((noinline)) void layPieceRows(Columns &c, int n, const PieceRows &p)
{
    constexpr int R = Columns::kRows;
    for (int j = 0; j < n; ++j) {
        float *a = c.area.data() + (int(c.y[j]) - c.top);
        int lo = c.width + 2, hi = 0;
        for (int k = 0; k < p.steps && (p.within[k] >> j & 1); ++k, ++a) {
            const int q0 = p.i0[k][j], q1 = p.i1[k][j];
            lo = std::min(lo, q0);
            if (q1 <= q0 + 2) {
                a[q0 * R] += p.first[k][j];
                a[(q0 + 1) * R] += p.second[k][j];
                a[(q0 + 2) * R] += p.third[k][j];
                hi = std::max(hi, std::max(q0 + 1, q1));
            } else {
                layWideRow<R>(a, p.from[k][j], p.to[k][j], p.height[k][j], q0, q1);
                hi = std::max(hi, q1);
            }
        }
        c.mark(lo, hi);
    }
}

// The lanes the pending pieces are followed in: eight with AVX2, four with
// the baseline instructions (the eight pieces then in two halves). Their
// vectors pass by value only inside the flattened forms below.
#pragma GCC diagnostic ignored "-Wpsabi"
struct PieceLanes8
{
    static constexpr int kLanes = 8;
    using F = __m256;
    using I = __m256i;
    JORV_WIDE static F splat(float v) { return _mm256_set1_ps(v); }
    JORV_WIDE static I splat(int v) { return _mm256_set1_epi32(v); }
    JORV_WIDE static F load(const float *p) { return _mm256_load_ps(p); }
    JORV_WIDE static void store(float *p, F v) { _mm256_store_ps(p, v); }
    JORV_WIDE static void store(int32_t *p, I v) { _mm256_store_si256(reinterpret_cast<__m256i *>(p), v); }
    // Lanes from first on whose piece is one of the n.
    JORV_WIDE static F live(int n, int first)
    {
        return _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(n - first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    }
    JORV_WIDE static F add(F a, F b) { return _mm256_add_ps(a, b); }
    JORV_WIDE static F sub(F a, F b) { return _mm256_sub_ps(a, b); }
    JORV_WIDE static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    JORV_WIDE static F div(F a, F b) { return _mm256_div_ps(a, b); }
    JORV_WIDE static F min(F a, F b) { return _mm256_min_ps(a, b); }
    JORV_WIDE static F max(F a, F b) { return _mm256_max_ps(a, b); }
    JORV_WIDE static F both(F a, F b) { return _mm256_and_ps(a, b); }
    JORV_WIDE static F less(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    JORV_WIDE static F pick(F a, F b, F mask) { return _mm256_blendv_ps(a, b, mask); }
    JORV_WIDE static int signs(F v) { return _mm256_movemask_ps(v); }
    JORV_WIDE static I truncated(F v) { return _mm256_cvttps_epi32(v); }
    JORV_WIDE static F toFloat(I v) { return _mm256_cvtepi32_ps(v); }
    JORV_WIDE static I sub(I a, I b) { return _mm256_sub_epi32(a, b); }
    JORV_WIDE static F equal(I a, I b) { return _mm256_castsi256_ps(_mm256_cmpeq_epi32(a, b)); }
    JORV_WIDE static I asInt(F v) { return _mm256_castps_si256(v); }
};

struct PieceLanes4
{
    static constexpr int kLanes = 4;
    using F = __m128;
    using I = __m128i;
    static F splat(float v) { return _mm_set1_ps(v); }
    static I splat(int v) { return _mm_set1_epi32(v); }
    static F load(const float *p) { return _mm_load_ps(p); }
    static void store(float *p, F v) { _mm_store_ps(p, v); }
    static void store(int32_t *p, I v) { _mm_store_si128(reinterpret_cast<__m128i *>(p), v); }
    static F live(int n, int first)
    {
        return _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(n - first), _mm_setr_epi32(0, 1, 2, 3)));
    }
    static F add(F a, F b) { return _mm_add_ps(a, b); }
    static F sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F div(F a, F b) { return _mm_div_ps(a, b); }
    static F min(F a, F b) { return _mm_min_ps(a, b); }
    static F max(F a, F b) { return _mm_max_ps(a, b); }
    static F both(F a, F b) { return _mm_and_ps(a, b); }
    static F less(F a, F b) { return _mm_cmplt_ps(a, b); }
    // A blend made of masks: the masks here are whole lanes.
    static F pick(F a, F b, F mask) { return _mm_or_ps(_mm_andnot_ps(mask, a), _mm_and_ps(mask, b)); }
    static int signs(F v) { return _mm_movemask_ps(v); }
    static I truncated(F v) { return _mm_cvttps_epi32(v); }
    static F toFloat(I v) { return _mm_cvtepi32_ps(v); }
    static I sub(I a, I b) { return _mm_sub_epi32(a, b); }
    static F equal(I a, I b) { return _mm_castsi128_ps(_mm_cmpeq_epi32(a, b)); }
    static I asInt(F v) { return _mm_castps_si128(v); }
};

// BandRaster::line for the pending pieces at once, each in its own lane,
// row after row: the same sums of the same products, laid piece after piece.
// Every width does the same operations lane for lane.
template <typename L>
__attribute__((always_inline)) inline void layPendingPiecesIn(Columns &c)
{
    using F = typename L::F;
    using I = typename L::I;
    constexpr int R = Columns::kRows, N = L::kLanes, H = 8 / N;
    const int n = c.pieces;
    c.pieces = 0;
    const F one = L::splat(1.f), half = L::splat(0.5f), zero = L::splat(0.f);
    const F W = L::splat(float(c.width));
    F live[H], dxdy[H], ye[H], dir[H], x[H], top[H], y[H];
    for (int h = 0; h < H; ++h) {
        live[h] = L::live(n, N * h);
        dxdy[h] = L::load(c.dxdy + N * h);
        ye[h] = L::load(c.ye + N * h);
        dir[h] = L::load(c.dir + N * h);
        x[h] = L::load(c.x + N * h);
        top[h] = L::load(c.ys + N * h);
        y[h] = L::load(c.y + N * h);
    }
    PieceRows p;
    int &steps = p.steps;
    for (; steps < R; ++steps) {
        F in[H];
        int within = 0;
        for (int h = 0; h < H; ++h) {
            in[h] = L::both(L::less(y[h], ye[h]), live[h]);
            within |= L::signs(in[h]) << (N * h);
        }
        p.within[steps] = within;
        if (!within)
            break;
        for (int h = 0; h < H; ++h) {
            const F bottom = L::min(ye[h], L::add(y[h], one));
            const F dy = L::sub(bottom, top[h]);
            top[h] = bottom;
            const F xnext = L::min(W, L::max(zero, L::add(x[h], L::mul(dxdy[h], dy))));
            const F d = L::mul(dy, dir[h]);
            const F xl = L::min(xnext, x[h]), xr = L::max(xnext, x[h]);
            const I x0i = L::truncated(xl);
            const F xlFloor = L::toFloat(x0i);
            I x1i = L::truncated(xr);
            x1i = L::sub(x1i, L::asInt(L::less(L::toFloat(x1i), xr)));
            const F xmf = L::sub(L::mul(half, L::add(x[h], xnext)), xlFloor);
            const F dxmf = L::mul(d, xmf);
            F v0 = L::sub(d, dxmf), v1 = dxmf, v2 = zero;
            // Rows of three cells: the middle one gets what the ends leave.
            const F three = L::equal(L::sub(x1i, x0i), L::splat(2));
            if (L::signs(L::both(three, in[h]))) {
                const F s = L::div(one, L::sub(xr, xl));
                const F x0f = L::sub(xl, xlFloor);
                const F hs = L::mul(half, s);
                const F a0 = L::mul(L::mul(hs, L::sub(one, x0f)), L::sub(one, x0f));
                const F x1f = L::add(L::sub(xr, L::toFloat(x1i)), one);
                const F am = L::mul(L::mul(hs, x1f), x1f);
                v0 = L::pick(v0, L::mul(d, a0), three);
                v1 = L::pick(v1, L::mul(d, L::sub(L::sub(one, a0), am)), three);
                v2 = L::both(L::mul(d, am), three);
            }
            L::store(p.first[steps] + N * h, v0);
            L::store(p.second[steps] + N * h, v1);
            L::store(p.third[steps] + N * h, v2);
            L::store(p.from[steps] + N * h, xl);
            L::store(p.to[steps] + N * h, xr);
            L::store(p.height[steps] + N * h, d);
            L::store(p.i0[steps] + N * h, x0i);
            L::store(p.i1[steps] + N * h, x1i);
            x[h] = xnext;
            y[h] = L::add(y[h], one);
        }
    }
    layPieceRows(c, n, p);
}

// Not in the 512-bit target: it fuses products into sums, which rounds them
// otherwise.
JORV_WIDE __attribute__((noinline, flatten)) void layPendingPiecesWide(Columns &c)
{
    layPendingPiecesIn<PieceLanes8>(c);
}

__attribute__((noinline, flatten)) void layPendingPiecesNarrow(Columns &c)
{
    layPendingPiecesIn<PieceLanes4>(c);
}

void layPendingPieces(Columns &c)
{
    if (c.narrow)
        layPendingPiecesNarrow(c);
    else
        layPendingPiecesWide(c);
}

// Pixels [x, to) between written columns: each row at its running coverage k.
JORV_WIDE void layBetween(uint32_t *const *row, int rows, int x, int to, __m256i k, uint32_t color)
{
    if (x >= to || _mm256_testz_si256(k, k))
        return;
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(at), k);
    for (int r = 0; r < rows; ++r)
        blend(row[r] + x, to - x, color, at[r]);
}

// A group of eight columns laid at its coverages k[j] (column j, each row in
// its own lane), rows on (a bit a row) only, with AVX-512: two rows a register.
struct LayWidest
{
    JORV_WIDEST static void lay(const __m256i *k, int on, uint32_t *const *row, int rows, int gx, int W,
                                uint32_t color)
    {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i c32 = _mm512_unpacklo_epi8(_mm512_set1_epi32(int(color)), zero);
        const bool opaque = (color >> 24) == 255;
        const __m512i low = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_packus_epi32(k[0], k[1])),
                                               _mm256_packus_epi32(k[2], k[3]), 1);
        const __m512i high = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_packus_epi32(k[4], k[5])),
                                                _mm256_packus_epi32(k[6], k[7]), 1);
        const bool whole = gx + 8 <= W;
        const __mmask8 columns = __mmask8(whole ? 0xff : (1 << (W - gx)) - 1);
        for (int q = 0; q * 2 < rows; ++q) {
            const int r = 2 * q;
            if (!(on >> r & 3))
                continue;
            uint32_t *d0 = row[r] + gx, *d1 = row[r + 1 < rows ? r + 1 : r] + gx;
            // Whole groups take plain loads and stores, which cost less
            // than masked ones on some processors.
            const __m256i v0 = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d0))
                                     : _mm256_maskz_loadu_epi32(columns, d0);
            const __m256i v1 = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d1))
                                     : _mm256_maskz_loadu_epi32(columns, d1);
            const __m512i dv = _mm512_inserti64x4(_mm512_castsi256_si512(v0), v1, 1);
            const __m512i kLo = _mm512_permutex2var_epi16(low, _mm512_load_si512(kPicks.at[q][0]), high);
            const __m512i kHi = _mm512_permutex2var_epi16(low, _mm512_load_si512(kPicks.at[q][1]), high);
            const __m512i lo = layPairsWidest(_mm512_unpacklo_epi8(dv, zero), c32, kLo, opaque);
            const __m512i hi = layPairsWidest(_mm512_unpackhi_epi8(dv, zero), c32, kHi, opaque);
            const __m512i out = _mm512_packus_epi16(lo, hi);
            if (whole) {
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(d0), _mm512_castsi512_si256(out));
                if (r + 1 < rows)
                    _mm256_storeu_si256(reinterpret_cast<__m256i *>(d1), _mm512_extracti64x4_epi64(out, 1));
                continue;
            }
            _mm256_mask_storeu_epi32(d0, columns, _mm512_castsi512_si256(out));
            if (r + 1 < rows)
                _mm256_mask_storeu_epi32(d1, columns, _mm512_extracti64x4_epi64(out, 1));
        }
    }
};

// mul255 and layTwo on sixteen channels.
JORV_WIDE inline __m256i mul255Wide(__m256i x, __m256i a)
{
    __m256i t = _mm256_mullo_epi16(x, a);
    t = _mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(t, 8);
}

JORV_WIDE inline __m256i layPairsWide(__m256i d, __m256i c, __m256i k, bool opaque)
{
    const __m256i s = mul255Wide(c, k);
    const __m256i sa = opaque ? k
                              : _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)),
                                                       _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_add_epi16(s, mul255Wide(d, _mm256_sub_epi16(_mm256_set1_epi16(255), sa)));
}

// LayWidest with AVX2: the coverages turned to a row a register, then each
// row's eight pixels at once.
struct LayWide
{
    JORV_WIDE static void lay(const __m256i *k, int on, uint32_t *const *row, int rows, int gx, int W,
                              uint32_t color)
    {
        // The 8 x 8 coverages transposed: t[r] holds row r's, column j in lane j.
        const __m256i a0 = _mm256_unpacklo_epi32(k[0], k[1]), a1 = _mm256_unpackhi_epi32(k[0], k[1]);
        const __m256i a2 = _mm256_unpacklo_epi32(k[2], k[3]), a3 = _mm256_unpackhi_epi32(k[2], k[3]);
        const __m256i a4 = _mm256_unpacklo_epi32(k[4], k[5]), a5 = _mm256_unpackhi_epi32(k[4], k[5]);
        const __m256i a6 = _mm256_unpacklo_epi32(k[6], k[7]), a7 = _mm256_unpackhi_epi32(k[6], k[7]);
        const __m256i b0 = _mm256_unpacklo_epi64(a0, a2), b1 = _mm256_unpackhi_epi64(a0, a2);
        const __m256i b2 = _mm256_unpacklo_epi64(a1, a3), b3 = _mm256_unpackhi_epi64(a1, a3);
        const __m256i b4 = _mm256_unpacklo_epi64(a4, a6), b5 = _mm256_unpackhi_epi64(a4, a6);
        const __m256i b6 = _mm256_unpacklo_epi64(a5, a7), b7 = _mm256_unpackhi_epi64(a5, a7);
        const __m256i t[8] = {_mm256_permute2x128_si256(b0, b4, 0x20), _mm256_permute2x128_si256(b1, b5, 0x20),
                              _mm256_permute2x128_si256(b2, b6, 0x20), _mm256_permute2x128_si256(b3, b7, 0x20),
                              _mm256_permute2x128_si256(b0, b4, 0x31), _mm256_permute2x128_si256(b1, b5, 0x31),
                              _mm256_permute2x128_si256(b2, b6, 0x31), _mm256_permute2x128_si256(b3, b7, 0x31)};
        const __m256i zero = _mm256_setzero_si256();
        const __m256i c32 = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(color)), zero);
        const bool opaque = (color >> 24) == 255;
        // Each pixel's coverage in its four channels, for the pixels unpacklo
        // (0, 1 | 4, 5) and unpackhi (2, 3 | 6, 7) take.
        const __m256i pickLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1,
                                                4, 5, 4, 5, 4, 5, 4, 5);
        const __m256i pickHi = _mm256_add_epi8(pickLo, _mm256_set1_epi8(8));
        const int n = gx + 8 <= W ? 8 : W - gx;
        const __m256i columns = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        for (int r = 0; r < rows; ++r) {
            if (!(on >> r & 1))
                continue;
            int *d = reinterpret_cast<int *>(row[r] + gx);
            const __m256i dv = n == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d))
                                      : _mm256_maskload_epi32(d, columns);
            const __m256i lo = layPairsWide(_mm256_unpacklo_epi8(dv, zero), c32, _mm256_shuffle_epi8(t[r], pickLo), opaque);
            const __m256i hi = layPairsWide(_mm256_unpackhi_epi8(dv, zero), c32, _mm256_shuffle_epi8(t[r], pickHi), opaque);
            if (n == 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(d), _mm256_packus_epi16(lo, hi));
            else
                _mm256_maskstore_epi32(d, columns, _mm256_packus_epi16(lo, hi));
        }
    }
};

// sweepRow for every row of a bucket at once, on its columns: the same sums
// in the same order, each row in its own lane, and the same colour at each
// coverage, so the same bytes.
template <typename Lay>
JORV_WIDE __attribute__((always_inline)) inline void sweepColumnsIn(Columns &c, uint32_t *const *row, int rows, int W,
                                                          uint32_t color)
{
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)), scale = _mm256_set1_ps(256.f);
    const __m256i most = _mm256_set1_epi32(255);
    __m256 sum = _mm256_setzero_ps();
    __m256i running = _mm256_setzero_si256(); // the coverages after the last column swept
    int x = 0;
    for (int w = 0; w * 64 < c.groups; ++w) {
        uint64_t bits = c.written[size_t(w)];
        c.written[size_t(w)] = 0;
        while (bits) {
            const int gx = (w * 64 + std::countr_zero(bits)) * 8;
            bits &= bits - 1;
            layBetween(row, rows, x, std::min(gx, W), running, color);
            x = gx + 8;
            float *a = c.area.data() + size_t(gx) * Columns::kRows;
            __m256i k[8], any = _mm256_setzero_si256();
            for (int j = 0; j < 8; ++j) {
                sum = _mm256_add_ps(sum, _mm256_loadu_ps(a + j * 8));
                _mm256_storeu_ps(a + j * 8, _mm256_setzero_ps());
                k[j] = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(_mm256_and_ps(sum, magnitude), scale)), most);
                any = _mm256_or_si256(any, k[j]);
            }
            running = k[7];
            if (gx >= W)
                continue;
            // Rows the shape misses here are left as they are.
            const int on = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(any, _mm256_setzero_si256())));
            Lay::lay(k, on, row, rows, gx, W, color);
        }
    }
    layBetween(row, rows, x, W, running, color);
}

JORV_WIDEST __attribute__((flatten)) void sweepColumnsWidest(Columns &c, uint32_t *const *row, int rows, int W,
                                                             uint32_t color)
{
    sweepColumnsIn<LayWidest>(c, row, rows, W, color);
}

JORV_WIDE __attribute__((flatten)) void sweepColumnsWide(Columns &c, uint32_t *const *row, int rows, int W,
                                                         uint32_t color)
{
    sweepColumnsIn<LayWide>(c, row, rows, W, color);
}

// sweepColumnsIn with the baseline instructions: each column's rows in two
// vectors of four, the same sums in the same order, and each row's eight
// pixels laid as layFour lays them.
void sweepColumnsNarrow(Columns &c, uint32_t *const *row, int rows, int W, uint32_t color)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)), scale = _mm_set1_ps(256.f);
    const __m128i most = _mm_set1_epi32(255), zero = _mm_setzero_si128();
    __m128 sum[2] = {_mm_setzero_ps(), _mm_setzero_ps()};
    alignas(16) int32_t running[8] = {}; // the coverages after the last column swept, by row
    auto between = [&](int from, int to) {
        if (from >= to)
            return;
        for (int r = 0; r < rows; ++r)
            blend(row[r] + from, to - from, color, running[r]);
    };
    int x = 0;
    for (int w = 0; w * 64 < c.groups; ++w) {
        uint64_t bits = c.written[size_t(w)];
        c.written[size_t(w)] = 0;
        while (bits) {
            const int gx = (w * 64 + std::countr_zero(bits)) * 8;
            bits &= bits - 1;
            between(x, std::min(gx, W));
            x = gx + 8;
            float *a = c.area.data() + size_t(gx) * Columns::kRows;
            alignas(16) int32_t k[8][8]; // by column, then row
            __m128i kv[8][2];
            __m128i any[2] = {zero, zero};
            for (int j = 0; j < 8; ++j)
                for (int h = 0; h < 2; ++h) {
                    sum[h] = _mm_add_ps(sum[h], _mm_loadu_ps(a + j * 8 + 4 * h));
                    _mm_storeu_ps(a + j * 8 + 4 * h, _mm_setzero_ps());
                    __m128i v = _mm_cvttps_epi32(_mm_mul_ps(_mm_and_ps(sum[h], magnitude), scale));
                    const __m128i over = _mm_cmpgt_epi32(v, most);
                    v = _mm_or_si128(_mm_and_si128(over, most), _mm_andnot_si128(over, v));
                    _mm_store_si128(reinterpret_cast<__m128i *>(k[j] + 4 * h), v);
                    kv[j][h] = v;
                    any[h] = _mm_or_si128(any[h], v);
                }
            std::copy(k[7], k[7] + 8, running);
            if (gx >= W)
                continue;
            // Rows the shape misses here are left as they are.
            const int on = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(any[0], zero)))
                           | _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(any[1], zero))) << 4;
            const int n = std::min(8, W - gx);
            if (n == 8) {
                // The coverages turned to rows: t[r][q] holds row r's columns 4q..4q+3.
                __m128i t[8][2];
                for (int q = 0; q < 2; ++q)
                    for (int h = 0; h < 2; ++h) {
                        const __m128i c0 = kv[4 * q][h], c1 = kv[4 * q + 1][h];
                        const __m128i c2 = kv[4 * q + 2][h], c3 = kv[4 * q + 3][h];
                        const __m128i t0 = _mm_unpacklo_epi32(c0, c1), t1 = _mm_unpacklo_epi32(c2, c3);
                        const __m128i t2 = _mm_unpackhi_epi32(c0, c1), t3 = _mm_unpackhi_epi32(c2, c3);
                        t[4 * h][q] = _mm_unpacklo_epi64(t0, t1);
                        t[4 * h + 1][q] = _mm_unpackhi_epi64(t0, t1);
                        t[4 * h + 2][q] = _mm_unpacklo_epi64(t2, t3);
                        t[4 * h + 3][q] = _mm_unpackhi_epi64(t2, t3);
                    }
                for (int r = 0; r < rows; ++r)
                    if (on >> r & 1) {
                        layFour(row[r] + gx, t[r][0], color);
                        layFour(row[r] + gx + 4, t[r][1], color);
                    }
                continue;
            }
            for (int r = 0; r < rows; ++r) {
                if (!(on >> r & 1))
                    continue;
                uint32_t *d = row[r] + gx;
                for (int j = 0; j < n; ++j) {
                    const uint32_t s = byteMul(color, uint32_t(std::max(k[j][r], 0)));
                    d[j] = s + byteMul(d[j], 255 - (s >> 24));
                }
            }
        }
    }
    between(x, W);
}

#pragma GCC diagnostic pop

// Which form the bands' sweep takes.
enum class SweepForm { None, Baseline, Avx2, Avx512 };

SweepForm sweepForm()
{
    namespace fast = editor::vfx::fast;
    return fast::detail::widestRows() ? SweepForm::Avx512 : fast::detail::wideRows() ? SweepForm::Avx2 : SweepForm::Baseline;
}
#else
enum class SweepForm { None };

SweepForm sweepForm()
{
    return SweepForm::None;
}
#endif

} // namespace

void Shape::clear()
{
    m_points.clear();
    m_contourStart.clear();
    m_open.clear();
    m_base = nullptr;
    m_edgeCount = 0;
    m_sorted.clear();
    m_bucketStart.clear();
    m_firstBucket = 0;
    m_top = m_bottom = 0;
}

void Shape::setColor(const QColor &c)
{
    m_color = qPremultiply(c.rgba64()).toArgb32();
    for (uint32_t k = 0; k < 256; ++k)
        m_ramp[k] = byteMul(m_color, k);
}

void Shape::beginContour(QPointF p, bool open)
{
    m_contourStart.push_back(int(m_points.size()));
    m_open.push_back(open);
    m_points.push_back(p);
}

void Shape::lineTo(QPointF p)
{
    m_points.push_back(p);
}

void Shape::addPolygon(const QPolygonF &polygon)
{
    if (polygon.isEmpty())
        return;
    beginContour(polygon.first());
    for (qsizetype i = 1; i < polygon.size(); ++i)
        lineTo(polygon.at(i));
}

void Shape::addStroke(const Line &line, double width, Cap capKind, Join joinKind)
{
    const double r = width / 2;
    qsizetype n = line.size();
    if (n == 0)
        return;
    auto P = [&](qsizetype i) { return line.point(i); };
    auto normal = [](QPointF d) { return QPointF(-d.y(), d.x()); };
    if (n == 1) {
        const QPointF c = P(0);
        if (capKind == Cap::Square) {
            addPolygon({c + QPointF(-r, -r), c + QPointF(r, -r), c + QPointF(r, r), c + QPointF(-r, r)});
        } else {
            beginContour(c + QPointF(r, 0));
            arc(*this, c, QPointF(1, 0), 2 * M_PI, r);
        }
        return;
    }
    m_points.reserve(m_points.size() + size_t(2 * n) + 64);
    const QPointF gap = P(n - 1) - P(0);
    const bool closed = n > 3 && std::abs(gap.x()) + std::abs(gap.y()) < 1e-9;
    if (closed) {
        // The last point is the first again: it arrives there along the last piece.
        --n;
        auto in = [&](qsizetype i) { return i == 0 ? line.arriving(n) : line.arriving(i); };
        auto at = [&](qsizetype i) { return P((i % n + n) % n); };
        beginContour(P(0) + normal(line.leaving(0)) * r);
        for (qsizetype i = 1; i <= n; ++i) {
            const qsizetype k = i % n;
            const QPointF din = in(k), dout = line.leaving(k);
            lineTo(at(i) + normal(din) * r);
            join(*this, at(i), normal(din), normal(dout), din, dout, r, joinKind);
        }
        beginContour(P(0) - normal(in(0)) * r);
        for (qsizetype i = n - 1; i >= 0; --i) {
            const QPointF din = -line.leaving(i), dout = -in(i);
            lineTo(at(i) - normal(line.leaving(i)) * r);
            join(*this, at(i), -normal(line.leaving(i)), -normal(in(i)), din, dout, r, joinKind);
        }
        return;
    }
    beginContour(P(0) + normal(line.leaving(0)) * r);
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF din = line.arriving(i);
        lineTo(P(i) + normal(din) * r);
        if (i + 1 < n)
            join(*this, P(i), normal(din), normal(line.leaving(i)), din, line.leaving(i), r, joinKind);
    }
    cap(*this, P(n - 1), normal(line.arriving(n - 1)), line.arriving(n - 1), r, capKind);
    for (qsizetype i = n - 2; i >= 0; --i) {
        const QPointF dout = line.leaving(i);
        lineTo(P(i) - normal(dout) * r);
        if (i > 0)
            join(*this, P(i), -normal(dout), -normal(line.arriving(i)), -dout, -line.arriving(i), r, joinKind);
    }
    cap(*this, P(0), -normal(line.leaving(0)), -line.leaving(0), r, capKind);
}

void Shape::addStrokeStart(const Line &line, double width, Cap capKind, Join joinKind, qsizetype k)
{
    const double r = width / 2;
    auto P = [&](qsizetype i) { return line.point(i); };
    auto normal = [](QPointF d) { return QPointF(-d.y(), d.x()); };
    beginContour(P(k) - normal(line.arriving(k)) * r, true);
    for (qsizetype i = k - 1; i >= 0; --i) {
        const QPointF dout = line.leaving(i);
        lineTo(P(i) - normal(dout) * r);
        if (i > 0)
            join(*this, P(i), -normal(dout), -normal(line.arriving(i)), -dout, -line.arriving(i), r, joinKind);
    }
    cap(*this, P(0), -normal(line.leaving(0)), -line.leaving(0), r, capKind);
    for (qsizetype i = 1; i <= k; ++i) {
        const QPointF din = line.arriving(i);
        lineTo(P(i) + normal(din) * r);
        if (i < k)
            join(*this, P(i), normal(din), normal(line.leaving(i)), din, line.leaving(i), r, joinKind);
    }
}

void Shape::addStrokeRest(const Line &line, double width, Cap capKind, Join joinKind, QPointF d0)
{
    const double r = width / 2;
    const qsizetype n = line.size();
    auto P = [&](qsizetype i) { return line.point(i); };
    auto normal = [](QPointF d) { return QPointF(-d.y(), d.x()); };
    beginContour(P(0) + normal(d0) * r, true);
    join(*this, P(0), normal(d0), normal(line.leaving(0)), d0, line.leaving(0), r, joinKind);
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF din = line.arriving(i);
        lineTo(P(i) + normal(din) * r);
        if (i + 1 < n)
            join(*this, P(i), normal(din), normal(line.leaving(i)), din, line.leaving(i), r, joinKind);
    }
    cap(*this, P(n - 1), normal(line.arriving(n - 1)), line.arriving(n - 1), r, capKind);
    for (qsizetype i = n - 2; i >= 0; --i) {
        const QPointF dout = line.leaving(i);
        lineTo(P(i) - normal(dout) * r);
        const QPointF din = i > 0 ? line.arriving(i) : d0;
        join(*this, P(i), -normal(dout), -normal(din), -dout, -din, r, joinKind);
    }
}

void Shape::finish(int height)
{
    m_sorted.clear();
    m_bucketStart.assign(1, 0);
    m_top = 1e30f;
    m_bottom = -1e30f;
    m_edgeCount = 0;
    m_contourStart.push_back(int(m_points.size()));
    // Calls f for every edge that is not level, contour by contour.
    auto edges = [&](auto &&f) {
        for (size_t c = 0; c + 1 < m_contourStart.size(); ++c) {
            const int a = m_contourStart[c], b = m_contourStart[c + 1];
            for (int i = a; i < b; ++i) {
                if (i + 1 == b && m_open[c])
                    break;
                const QPointF &p = m_points[size_t(i)];
                const QPointF &q = m_points[size_t(i + 1 < b ? i + 1 : a)];
                const Edge e {float(p.x()), float(p.y()), float(q.x()), float(q.y())};
                if (e.y0 != e.y1)
                    f(e);
            }
        }
    };
    edges([&](const Edge &e) {
        ++m_edgeCount;
        m_top = std::min({m_top, e.y0, e.y1});
        m_bottom = std::max({m_bottom, e.y0, e.y1});
    });
    m_contourStart.pop_back();
    if (m_edgeCount == 0 || height <= 0)
        return;
    m_contourStart.push_back(int(m_points.size()));
    // Rows are clamped to the picture before they become integers, however far a point lies.
    const float H = float(height);
    const int last = std::min((height - 1) / kRows, int(std::clamp(m_bottom, 0.f, H)) / kRows);
    m_firstBucket = int(std::clamp(m_top, 0.f, H)) / kRows;
    if (last >= m_firstBucket) {
        const int count = last - m_firstBucket + 1;
        m_bucketStart.assign(size_t(count) + 1, 0);
        auto range = [&](const Edge &e, int &b0, int &b1) {
            const float lo = std::clamp(std::min(e.y0, e.y1), 0.f, H), hi = std::clamp(std::max(e.y0, e.y1), 0.f, H);
            b0 = std::max(int(lo) / kRows, m_firstBucket) - m_firstBucket;
            b1 = std::min(std::max(int(std::ceil(hi)) - 1, 0) / kRows, last) - m_firstBucket;
        };
        edges([&](const Edge &e) {
            int b0, b1;
            range(e, b0, b1);
            for (int b = b0; b <= b1; ++b)
                ++m_bucketStart[size_t(b) + 1];
        });
        for (int b = 0; b < count; ++b)
            m_bucketStart[size_t(b) + 1] += m_bucketStart[size_t(b)];
        m_sorted.resize(m_bucketStart.back());
        m_fill.assign(m_bucketStart.begin(), m_bucketStart.end() - 1);
        edges([&](const Edge &e) {
            int b0, b1;
            range(e, b0, b1);
            for (int b = b0; b <= b1; ++b)
                m_sorted[m_fill[size_t(b)]++] = e;
        });
    }
    m_contourStart.pop_back();
}

QPainterPath Shape::path() const
{
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    // The open contours of the base and then this shape's join into one.
    QPolygonF open;
    auto add = [&](const Shape &shape) {
        for (size_t c = 0; c < shape.m_contourStart.size(); ++c) {
            const size_t a = size_t(shape.m_contourStart[c]);
            const size_t b = c + 1 < shape.m_contourStart.size() ? size_t(shape.m_contourStart[c + 1]) : shape.m_points.size();
            if (shape.m_open[c]) {
                open.append(QPolygonF(QList<QPointF>(shape.m_points.begin() + qsizetype(a), shape.m_points.begin() + qsizetype(b))));
                continue;
            }
            out.moveTo(shape.m_points[a]);
            for (size_t i = a + 1; i < b; ++i)
                out.lineTo(shape.m_points[i]);
            out.closeSubpath();
        }
    };
    if (m_base)
        add(*m_base);
    add(*this);
    if (!open.isEmpty()) {
        out.addPolygon(open);
        out.closeSubpath();
    }
    return out;
}

void Line::clear()
{
    m_points.clear();
    m_in.clear();
    m_out.clear();
}

void Line::moveTo(QPointF p)
{
    clear();
    m_points.push_back(p);
    m_in.push_back(QPointF(1, 0));
    m_out.push_back(QPointF(1, 0));
}

void Line::lineTo(QPointF p)
{
    const QPointF d = p - m_points.back();
    if (std::abs(d.x()) + std::abs(d.y()) <= 1e-9)
        return;
    const QPointF u = unit(d);
    m_out.back() = u;
    if (m_points.size() == 1)
        m_in.back() = u;
    m_points.push_back(p);
    m_in.push_back(u);
    m_out.push_back(u);
}

void Line::quadTo(QPointF c, QPointF e, double tolerance, double radius)
{
    const QPointF p0 = m_points.back();
    const QPointF d0 = c - p0, d1 = e - c;
    const QPointF dd = d1 - d0;
    const double bend = std::sqrt(dd.x() * dd.x() + dd.y() * dd.y());
    int n = std::max(1, int(std::ceil(std::sqrt(bend / (4 * tolerance)))));
    // The sides turn as the curve does: at most one arc step a piece.
    const double l0 = std::sqrt(d0.x() * d0.x() + d0.y() * d0.y()), l1 = std::sqrt(d1.x() * d1.x() + d1.y() * d1.y());
    if (l0 > 0 && l1 > 0 && radius > tolerance) {
        const double turn = std::acos(std::clamp(QPointF::dotProduct(d0, d1) / (l0 * l1), -1.0, 1.0));
        n = std::max(n, int(std::ceil(turn / (2 * std::acos(1 - tolerance / radius)))));
    }
    const QPointF chord = e - p0;
    auto tangent = [&](double t) {
        const QPointF v = d0 * (1 - t) + d1 * t;
        if (std::abs(v.x()) + std::abs(v.y()) > 1e-12)
            return unit(v);
        return std::abs(chord.x()) + std::abs(chord.y()) > 1e-12 ? unit(chord) : QPointF(1, 0);
    };
    for (int k = 1; k <= n; ++k) {
        const double t = double(k) / n, u = 1 - t;
        const QPointF q = p0 * (u * u) + c * (2 * t * u) + e * (t * t);
        const QPointF d = q - m_points.back();
        if (std::abs(d.x()) + std::abs(d.y()) <= 1e-9)
            continue;
        const QPointF leaving = tangent(double(k - 1) / n);
        m_out.back() = leaving;
        if (m_points.size() == 1)
            m_in.back() = leaving;
        const QPointF arriving = tangent(t);
        m_points.push_back(q);
        m_in.push_back(arriving);
        m_out.push_back(arriving);
    }
}

void Line::addPolyline(const QPolygonF &points)
{
    if (points.isEmpty())
        return;
    moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        lineTo(points.at(i));
}

void paint(QImage &target, const std::vector<const Shape *> &shapes, Sweep sweep)
{
    const int W = target.width(), H = target.height();
    if (shapes.empty() || W <= 0 || H <= 0)
        return;
    uchar *bits = target.bits();
    const qsizetype bpl = target.bytesPerLine();
    const int buckets = (H + Shape::kRows - 1) / Shape::kRows;
    const SweepForm form = sweep == Sweep::Bands ? sweepForm() : SweepForm::None;
    const bool inColumns = form != SweepForm::None;
    // One band for each row of buckets whatever the thread count: a band's
    // cells and picture rows stay in the cache, and a thread whose rows hold
    // few strokes takes another.
    bands::run(buckets, buckets, [&](int b0, int b1) {
#if defined(__x86_64__)
        if (inColumns) {
            thread_local Columns cells;
            struct Job
            {
                const Shape *shape;
                const Shape::Edge *begin[2], *end[2];
            };
            thread_local std::vector<Job> jobs;
            // Cells up to W + 2: a two-cell row at W adds 0 to a third.
            cells.groups = (W + 3 + 7) / 8;
            const size_t size = size_t(cells.groups) * 8 * Columns::kRows;
            if (cells.area.size() < size)
                cells.area.assign(size, 0.f);
            if (cells.written.size() < size_t(cells.groups + 63) / 64)
                cells.written.assign(size_t(cells.groups + 63) / 64, 0);
            cells.width = W;
            cells.narrow = form == SweepForm::Baseline;
            for (int b = b0; b < b1; ++b) {
                const int top = b * Shape::kRows, rows = std::min(Shape::kRows, H - top);
                cells.top = top;
                uint32_t *row[Shape::kRows];
                for (int r = 0; r < rows; ++r)
                    row[r] = reinterpret_cast<uint32_t *>(bits + bpl * (top + r));
                // The rows were last written by whichever thread cleared them:
                // asked for whole before the shapes are laid, they stream in
                // instead of stalling the first shape at each group.
                for (int r = 0; r < rows; ++r)
                    for (const char *p = reinterpret_cast<const char *>(row[r]), *end = p + size_t(W) * 4; p < end; p += 64)
                        __builtin_prefetch(p, 1, 3);
                // The shapes reaching the bucket are listed first, so that the
                // cache lines of their edges come in together, not one shape
                // after another.
                jobs.clear();
                for (const Shape *shape : shapes) {
                    Job job {shape, {}, {}};
                    bool any = false;
                    int k = 0;
                    for (const Shape *part : {shape->base(), shape}) {
                        if (part && b >= part->firstBucket() && b < part->firstBucket() + part->bucketCount()) {
                            job.begin[k] = part->bucketBegin(b);
                            job.end[k] = part->bucketEnd(b);
                            __builtin_prefetch(job.begin[k]);
                            any = any || job.begin[k] != job.end[k];
                        }
                        ++k;
                    }
                    if (any)
                        jobs.push_back(job);
                }
                const int bottom = top + rows;
                for (const Job &job : jobs) {
                    BandRaster<Columns> raster(cells, W, top);
                    for (int k = 0; k < 2; ++k)
                        for (const Shape::Edge *e = job.begin[k]; e != job.end[k]; ++e)
                            raster.edge(e->x0, e->y0, e->x1, e->y1, top, bottom);
                    if (cells.pieces > 0)
                        layPendingPieces(cells);
                    if (raster.rowMax < 0)
                        continue;
                    if (form == SweepForm::Avx512)
                        sweepColumnsWidest(cells, row, rows, W, job.shape->color());
                    else if (form == SweepForm::Avx2)
                        sweepColumnsWide(cells, row, rows, W, job.shape->color());
                    else
                        sweepColumnsNarrow(cells, row, rows, W, job.shape->color());
                }
            }
            return;
        }
#endif
        thread_local Cells cells;
        const int top = b0 * Shape::kRows, rows = std::min(b1 * Shape::kRows, H) - top;
        cells.stride = (W + 2 + 15) / 16 * 16;
        // The cells are left cleared after every sweep, so only growth needs zeroes.
        if (cells.area.size() < size_t(rows) * size_t(cells.stride))
            cells.area.assign(size_t(rows) * size_t(cells.stride), 0.f);
        if (cells.runCount.size() < size_t(rows)) {
            cells.runCount.assign(size_t(rows), 0);
            cells.runs.assign(size_t(rows) * Cells::kRuns, 0);
        }
        for (const Shape *shape : shapes) {
            BandRaster<Cells> raster(cells, W, top);
            for (const Shape *part : {shape->base(), shape}) {
                if (!part)
                    continue;
                const int first = std::max(b0, part->firstBucket());
                const int end = std::min(b1, part->firstBucket() + part->bucketCount());
                for (int b = first; b < end; ++b) {
                    const int ry0 = b * Shape::kRows, ry1 = std::min(ry0 + Shape::kRows, H);
                    for (const Shape::Edge *e = part->bucketBegin(b); e != part->bucketEnd(b); ++e)
                        raster.edge(e->x0, e->y0, e->x1, e->y1, ry0, ry1);
                }
            }
            if (raster.rowMax < 0)
                continue;
            const int r0 = std::max(raster.rowMin, 0), r1 = std::min(raster.rowMax, rows - 1);
            for (int r = r0; r <= r1; ++r)
                sweepRow(cells, r, reinterpret_cast<uint32_t *>(bits + bpl * (top + r)), W, shape->color(), shape->ramp());
        }
    });
}

void layCoverage(uint32_t *dst, const uint8_t *k, int n, uint32_t color, bool fourAtOnce)
{
    int i = 0;
#if defined(__SSE2__)
    if (fourAtOnce)
        for (; i + 4 <= n; i += 4)
            layFour(dst + i, _mm_setr_epi32(k[i], k[i + 1], k[i + 2], k[i + 3]), color);
#else
    (void)fourAtOnce;
#endif
    for (; i < n; ++i) {
        const uint32_t s = byteMul(color, k[i]);
        dst[i] = s + byteMul(dst[i], 255 - (s >> 24));
    }
}

} // namespace editor::coverage
