#include "editor/effects/flexwarp.h"

#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace editor {

namespace {

constexpr int kMinPoints = 2;
constexpr int kMaxPoints = 12;
constexpr double kEdgeSlack = 1e-7;

constexpr int kFixedBits = 16;
constexpr double kFixedOne = 1 << kFixedBits;

// A triangle of the bent mesh (w) and of the mesh at rest (r), with its bounds.
struct FlexTriangle
{
    QPointF w[3];
    QPointF r[3];
    double lowY = 0, highY = 0;
    double lowX = 0, highX = 0;
};

// Rounds to 16.16 fixed point without a library call.
inline int64_t fixedOf(double v)
{
    const double f = v * kFixedOne;
    return int64_t(f < 0 ? f - 0.5 : f + 0.5);
}

// Bilinear mix of four premultiplied pixels with weights in 256ths.
inline uint32_t bilinear(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy)
{
    const uint32_t w11 = fx * fy, w10 = (fx << 8) - w11, w01 = (fy << 8) - w11, w00 = 65536 - w10 - w01 - w11;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = ((c00 >> shift) & 255) * w00 + ((c10 >> shift) & 255) * w10 + ((c01 >> shift) & 255) * w01
            + ((c11 >> shift) & 255) * w11;
        out |= ((v + 32768) >> 16) << shift;
    }
    return out;
}

#if defined(__SSE2__)
// The same mix from two pairs of neighbouring pixels, the rows mixed at 15 bits.
inline uint32_t bilinearPairs(const uint32_t *top, const uint32_t *bottom, uint32_t fx, uint32_t fy)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i wx = _mm_set1_epi32(int((fx << 16) | (256 - fx)));
    const __m128i wy = _mm_set1_epi32(int((fy << 16) | (256 - fy)));
    auto across = [&](const uint32_t *pair) {
        const __m128i wide = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(pair)), zero);
        return _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(wide, _mm_srli_si128(wide, 8)), wx), 1);
    };
    const __m128i rows = _mm_packs_epi32(across(top), across(bottom));
    __m128i v = _mm_madd_epi16(_mm_unpacklo_epi16(rows, _mm_srli_si128(rows, 8)), wy);
    v = _mm_srli_epi32(_mm_add_epi32(v, _mm_set1_epi32(16384)), 15);
    v = _mm_packs_epi32(v, v);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}
#endif

// Where a span of the bent picture samples the source: its rows, and the
// window in 16.16 fixed point that keeps a sample and its right and lower
// neighbours inside the picture.
struct SourceWindow
{
    const uchar *bits;
    qsizetype stride;
    int64_t xLo, xHi, yLo, yHi;
    int lastX, lastY;
};

#if defined(__SSE2__)
// Four pixels of bilinearPairs at 16.16 positions (sx, sy) + k (dx, dy),
// every one inside the window with a right neighbour. A row's mix is one
// 16-bit product per channel (c0 (256 - fx) + c1 fx stays below 65536),
// halved as the pairs halve their sums.
inline void fourPairs(uint32_t *out, __m128i sx, __m128i sy, const uchar *bits, qsizetype stride, int lastY)
{
    const __m128i zero = _mm_setzero_si128(), lowByte = _mm_set1_epi32(255), whole = _mm_set1_epi16(256);
    const __m128i fx = _mm_and_si128(_mm_srli_epi32(sx, 8), lowByte), fy = _mm_and_si128(_mm_srli_epi32(sy, 8), lowByte);
    alignas(16) int32_t ix[4], iy[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(ix), _mm_srli_epi32(sx, kFixedBits));
    _mm_store_si128(reinterpret_cast<__m128i *>(iy), _mm_srli_epi32(sy, kFixedBits));
    __m128i top[4], bottom[4];
    for (int k = 0; k < 4; ++k) {
        const uchar *at = bits + stride * iy[k] + qsizetype(ix[k]) * 4;
        top[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(at));
        bottom[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(iy[k] < lastY ? at + stride : at));
    }
    // Each pixel's fx in its four channels' words, two pixels a register.
    const __m128i fxWords = _mm_packs_epi32(fx, fx);
    const __m128i fxPairs = _mm_unpacklo_epi16(fxWords, fxWords);
    const __m128i wx1[2] = {_mm_unpacklo_epi32(fxPairs, fxPairs), _mm_unpackhi_epi32(fxPairs, fxPairs)};
    const __m128i wx0[2] = {_mm_sub_epi16(whole, wx1[0]), _mm_sub_epi16(whole, wx1[1])};
    // (256 - fy, fy) as the pairs' vertical weights, a pixel a lane.
    const __m128i wy = _mm_or_si128(_mm_slli_epi32(fy, 16), _mm_sub_epi32(_mm_set1_epi32(256), fy));
    const __m128i wyOf[4] = {_mm_shuffle_epi32(wy, 0x00), _mm_shuffle_epi32(wy, 0x55), _mm_shuffle_epi32(wy, 0xaa),
                             _mm_shuffle_epi32(wy, 0xff)};
    auto across = [&](__m128i a, __m128i b, int h) {
        const __m128i both = _mm_unpacklo_epi32(a, b); // a.c0, b.c0, a.c1, b.c1
        const __m128i mix = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(both, zero), wx0[h]),
                                          _mm_mullo_epi16(_mm_unpackhi_epi8(both, zero), wx1[h]));
        return _mm_srli_epi16(mix, 1);
    };
    // Top and bottom rows' words interleaved, mixed by a pixel's weights.
    auto down = [](__m128i rows, __m128i w) {
        return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(rows, w), _mm_set1_epi32(16384)), 15);
    };
    __m128i packed[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i t = across(top[2 * h], top[2 * h + 1], h), b = across(bottom[2 * h], bottom[2 * h + 1], h);
        const __m128i first = down(_mm_unpacklo_epi16(t, b), wyOf[2 * h]);
        const __m128i second = down(_mm_unpackhi_epi16(t, b), wyOf[2 * h + 1]);
        packed[h] = _mm_packs_epi32(first, second);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(packed[0], packed[1]));
}
#endif

// Fills out[0..n) with the bilinear samples from (sx, sy) on, dsx and dsy a
// pixel; every value the loop needs is its own, so it stays in registers.
inline void sampleSpan(uint32_t *out, int n, int64_t sx, int64_t sy, int64_t dsx, int64_t dsy, const SourceWindow &from)
{
    const uchar *const bits = from.bits;
    const qsizetype stride = from.stride;
    const int64_t xLo = from.xLo, xHi = from.xHi, yLo = from.yLo, yHi = from.yHi;
    const int lastX = from.lastX, lastY = from.lastY;
    int x = 0;
#if defined(__SSE2__)
    // A span whose ends need no clamp and have right neighbours needs none
    // between them: four at a time, in 32-bit lanes, where positions fit.
    const int64_t ex = sx + (n - 1) * dsx, ey = sy + (n - 1) * dsy;
    auto inside = [&](int64_t px, int64_t py) {
        return px >= xLo && px <= xHi && py >= yLo && py <= yHi && (px >> kFixedBits) < lastX;
    };
    if (n >= 4 && lastX < 32767 && lastY < 32767 && inside(sx, sy) && inside(ex, ey)) {
        // The positions wrap in 32 bits as they do in 64: all four fit.
        auto lanes = [](int64_t start, int64_t step) {
            auto at = [&](int k) { return int32_t(uint32_t(uint64_t(start + k * step))); };
            return _mm_setr_epi32(at(0), at(1), at(2), at(3));
        };
        __m128i vx = lanes(sx, dsx), vy = lanes(sy, dsy);
        const __m128i stepX = _mm_set1_epi32(int32_t(uint32_t(uint64_t(4 * dsx))));
        const __m128i stepY = _mm_set1_epi32(int32_t(uint32_t(uint64_t(4 * dsy))));
        for (; x + 4 <= n; x += 4) {
            fourPairs(out + x, vx, vy, bits, stride, lastY);
            vx = _mm_add_epi32(vx, stepX);
            vy = _mm_add_epi32(vy, stepY);
        }
        sx += x * dsx;
        sy += x * dsy;
    }
#endif
    for (; x < n; ++x, sx += dsx, sy += dsy) {
        const int64_t cx = std::clamp(sx, xLo, xHi), cy = std::clamp(sy, yLo, yHi);
        const int ix = int(cx >> kFixedBits), iy = int(cy >> kFixedBits);
        const uint32_t fx = uint32_t(cx >> (kFixedBits - 8)) & 255u;
        const uint32_t fy = uint32_t(cy >> (kFixedBits - 8)) & 255u;
        const auto *r0 = reinterpret_cast<const uint32_t *>(bits + stride * iy);
        const auto *r1 = reinterpret_cast<const uint32_t *>(bits + stride * std::min(iy + 1, lastY));
#if defined(__SSE2__)
        if (ix < lastX) {
            out[x] = bilinearPairs(r0 + ix, r1 + ix, fx, fy);
            continue;
        }
#endif
        const int ix1 = std::min(ix + 1, lastX);
        out[x] = bilinear(r0[ix], r0[ix1], r1[ix], r1[ix1], fx, fy);
    }
}

} // namespace

QPointF latticeCurveAt(const QPolygonF &q, double t, bool smooth)
{
    const int m = int(q.size());
    if (m == 0)
        return {};
    if (m == 1)
        return q.at(0);
    t = std::clamp(t, 0.0, double(m - 1));
    const int s = std::min(m - 2, int(t));
    const double e = t - s;
    if (!smooth)
        return q.at(s) + (q.at(s + 1) - q.at(s)) * e;
    auto at = [&](int i) {
        if (i < 0)
            return 2 * q.at(0) - q.at(1);
        if (i >= m)
            return 2 * q.at(m - 1) - q.at(m - 2);
        return q.at(i);
    };
    const QPointF p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
    return 0.5 * (2 * p1 + (p2 - p0) * e + (2 * p0 - 5 * p1 + 4 * p2 - p3) * (e * e)
                  + (3 * p1 - p0 - 3 * p2 + p3) * (e * e * e));
}

QPointF flexLatticeAt(const FlexWarp &warp, const QPolygonF &p, double u, double v)
{
    const int cols = std::clamp(int(warp.cols), kMinPoints, kMaxPoints);
    const int rows = std::clamp(int(warp.rows), kMinPoints, kMaxPoints);
    const QRectF &box = warp.box;
    if (p.size() != qsizetype(cols) * rows)
        return {box.left() + box.width() * u, box.top() + box.height() * v};
    const double tu = (cols - 1) * u, tv = (rows - 1) * v;
    auto row = [&](int r) { return QPolygonF(p.mid(qsizetype(r) * cols, cols)); };
    auto column = [&](int c) {
        QPolygonF out;
        for (int r = 0; r < rows; ++r)
            out.append(p.at(qsizetype(r) * cols + c));
        return out;
    };
    if (!warp.cage) {
        QPolygonF col;
        for (int r = 0; r < rows; ++r)
            col.append(latticeCurveAt(row(r), tu, warp.smooth));
        return latticeCurveAt(col, tv, warp.smooth);
    }
    const QPointF top = latticeCurveAt(row(0), tu, warp.smooth);
    const QPointF bottom = latticeCurveAt(row(rows - 1), tu, warp.smooth);
    const QPointF left = latticeCurveAt(column(0), tv, warp.smooth);
    const QPointF right = latticeCurveAt(column(cols - 1), tv, warp.smooth);
    const QPointF p00 = p.at(0), p10 = p.at(cols - 1), p01 = p.at(qsizetype(rows - 1) * cols),
                  p11 = p.at(qsizetype(rows) * cols - 1);
    return (1 - v) * top + v * bottom + (1 - u) * left + u * right
        - ((1 - u) * (1 - v) * p00 + u * (1 - v) * p10 + (1 - u) * v * p01 + u * v * p11);
}

void applyFlex(QImage &picture, const FlexWarp &warp, double t, double b)
{
    if (picture.isNull() || !(b > 0) || !warp.isActiveAt(t))
        return;
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QPolygonF points = warp.pointsAt(t);
    const int cols = std::clamp(int(warp.cols), kMinPoints, kMaxPoints);
    const int rows = std::clamp(int(warp.rows), kMinPoints, kMaxPoints);
    const QRectF &box = warp.box;
    const int W = picture.width(), H = picture.height();
    const int n = std::clamp(int(std::max(box.height() * b / (rows - 1), box.width() * b / (cols - 1))) / 10, 6, 20);
    const int A = (cols - 1) * n, B = (rows - 1) * n;
    auto toPicture = [&](QPointF q) { return QPointF(b * q.x() + W / 2.0, b * q.y() + H / 2.0); };
    // Scratch kept by the calling thread between pictures (a 1080p mesh is
    // megabytes), named by references so the band threads reach this thread's.
    thread_local std::vector<QPointF> warpedScratch, restScratch;
    thread_local std::vector<FlexTriangle> triangleScratch;
    thread_local QImage sourceScratch;
    std::vector<QPointF> &warped = warpedScratch, &rest = restScratch;
    std::vector<FlexTriangle> &triangles = triangleScratch;
    QImage &source = sourceScratch;
    warped.resize(size_t(A + 1) * size_t(B + 1));
    rest.resize(warped.size());
    // The surface of flexLatticeAt, with each lattice row's and column's
    // curve evaluated once per mesh column or row rather than per vertex.
    std::vector<QPolygonF> rowLines(static_cast<size_t>(rows)), columnLines(static_cast<size_t>(cols));
    for (int r = 0; r < rows; ++r)
        rowLines[size_t(r)] = points.mid(qsizetype(r) * cols, cols);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            columnLines[size_t(c)].append(points.at(qsizetype(r) * cols + c));
    const QPointF p00 = points.at(0), p10 = points.at(cols - 1), p01 = points.at(qsizetype(rows - 1) * cols),
                  p11 = points.at(qsizetype(rows) * cols - 1);
    std::vector<QPointF> top(static_cast<size_t>(A + 1)), bottom(static_cast<size_t>(A + 1));
    std::vector<QPointF> left(static_cast<size_t>(B + 1)), right(static_cast<size_t>(B + 1));
    if (warp.cage) {
        for (int j = 0; j <= A; ++j) {
            const double tu = (cols - 1) * (double(j) / A);
            top[size_t(j)] = latticeCurveAt(rowLines.front(), tu, warp.smooth);
            bottom[size_t(j)] = latticeCurveAt(rowLines.back(), tu, warp.smooth);
        }
        for (int i = 0; i <= B; ++i) {
            const double tv = (rows - 1) * (double(i) / B);
            left[size_t(i)] = latticeCurveAt(columnLines.front(), tv, warp.smooth);
            right[size_t(i)] = latticeCurveAt(columnLines.back(), tv, warp.smooth);
        }
    }
    // Column by column: each column's vertices read only the shared curves.
    afx::inBands(A + 1, [&](int j0, int j1) {
        QPolygonF column(rows);
        for (int j = j0; j < j1; ++j) {
            const double u = double(j) / A;
            if (!warp.cage)
                for (int r = 0; r < rows; ++r)
                    column[r] = latticeCurveAt(rowLines[size_t(r)], (cols - 1) * u, warp.smooth);
            for (int i = 0; i <= B; ++i) {
                const double v = double(i) / B;
                const size_t k = size_t(i) * size_t(A + 1) + size_t(j);
                QPointF q;
                if (warp.cage)
                    q = (1 - v) * top[size_t(j)] + v * bottom[size_t(j)] + (1 - u) * left[size_t(i)]
                        + u * right[size_t(i)]
                        - ((1 - u) * (1 - v) * p00 + u * (1 - v) * p10 + (1 - u) * v * p01 + u * v * p11);
                else
                    q = latticeCurveAt(column, (rows - 1) * v, warp.smooth);
                warped[k] = toPicture(q);
                rest[k] = toPicture(QPointF(box.left() + u * box.width(), box.top() + v * box.height()));
            }
        }
    });
    const QRectF restBox(toPicture(box.topLeft()), toPicture(box.bottomRight()));
    const QRect dest = QRect(QPoint(int(std::floor(restBox.left())), int(std::floor(restBox.top()))),
                             QPoint(int(std::ceil(restBox.right())) - 1, int(std::ceil(restBox.bottom())) - 1))
                           .intersected(picture.rect());
    const double sxLo = std::max(restBox.left(), 0.0), sxHi = std::min(restBox.right() - 1, double(W - 1));
    const double syLo = std::max(restBox.top(), 0.0), syHi = std::min(restBox.bottom() - 1, double(H - 1));

    // Each mesh row's triangles are 2 A in a run; a band visits only the rows that reach it.
    triangles.resize(size_t(A) * size_t(B) * 2);
    std::vector<std::pair<double, double>> meshRows(static_cast<size_t>(B));
    afx::inBands(B, [&](int r0, int r1) {
        auto make = [&](size_t a, size_t c, size_t d) {
            FlexTriangle tr {{warped[a], warped[c], warped[d]}, {rest[a], rest[c], rest[d]}, 0, 0, 0, 0};
            tr.lowY = std::min({tr.w[0].y(), tr.w[1].y(), tr.w[2].y()});
            tr.highY = std::max({tr.w[0].y(), tr.w[1].y(), tr.w[2].y()});
            tr.lowX = std::min({tr.w[0].x(), tr.w[1].x(), tr.w[2].x()});
            tr.highX = std::max({tr.w[0].x(), tr.w[1].x(), tr.w[2].x()});
            return tr;
        };
        for (int i = r0 + 1; i <= r1; ++i) {
            auto &span = meshRows[size_t(i - 1)];
            span = {1e300, -1e300};
            FlexTriangle *out = triangles.data() + size_t(i - 1) * size_t(2 * A);
            for (int j = 1; j <= A; ++j) {
                const size_t tl = size_t(i - 1) * size_t(A + 1) + size_t(j - 1), tr = tl + 1;
                const size_t bl = size_t(i) * size_t(A + 1) + size_t(j - 1), br = bl + 1;
                *out++ = make(tl, tr, br);
                *out++ = make(tl, br, bl);
                span.first = std::min({span.first, out[-2].lowY, out[-1].lowY});
                span.second = std::max({span.second, out[-2].highY, out[-1].highY});
            }
        }
    });

    // A picture that shares its pixels is read where they are and bent into
    // a new buffer; one of its own is copied aside first.
    const vfx::fast::Passage passage(picture);
    if (!passage.ok())
        return;
    const bool copied = passage.from(0) == passage.to(0);
    auto *bits = reinterpret_cast<uchar *>(passage.to(0));
    const qsizetype stride = picture.bytesPerLine();
    if (copied && (source.size() != picture.size() || source.format() != picture.format()
                   || source.bytesPerLine() != stride))
        source = QImage(picture.size(), picture.format());
    const uchar *sourceBits = copied ? source.bits() : reinterpret_cast<const uchar *>(passage.from(0));
    const qsizetype sourceStride = stride;
    // The bands read rows that others write.
    if (copied)
        afx::inBands(H, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::memcpy(const_cast<uchar *>(sourceBits) + sourceStride * y, bits + stride * y, size_t(W) * 4);
        });
    // Rows [y0, y1) made ready for the mesh: as they were outside the box,
    // cleared inside it. Each band readies its rows just before it draws
    // them, so they are still in its own cache.
    auto ready = [&](int y0, int y1) {
        const int left = std::max(dest.left(), 0), right = std::min(dest.right() + 1, W);
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const auto *from = reinterpret_cast<const uint32_t *>(sourceBits + sourceStride * y);
            const bool inside = y >= dest.top() && y <= dest.bottom() && left < right;
            if (!copied) {
                std::copy(from, from + (inside ? left : W), row);
                if (inside)
                    std::copy(from + right, from + W, row + right);
            }
            if (inside)
                std::fill(row + left, row + right, 0u);
        }
    };
    // The source window in 16.16 fixed point; the sample and its right and
    // lower neighbours stay inside the picture.
    const int64_t sxLoF = fixedOf(sxLo), syLoF = fixedOf(syLo);
    const SourceWindow window {sourceBits, sourceStride, sxLoF, std::max(fixedOf(sxHi), sxLoF),
                               syLoF, std::max(fixedOf(syHi), syLoF), W - 1, H - 1};
    auto drawTriangle = [&](const FlexTriangle &tr, int y0, int y1) {
        if (y0 > tr.highY || tr.lowY >= y1)
            return;
        const QPointF &w0 = tr.w[0], &w1 = tr.w[1], &w2 = tr.w[2];
        const double d = (w2.y() - w0.y()) * (w1.x() - w0.x()) - (w1.y() - w0.y()) * (w2.x() - w0.x());
        if (std::abs(d) < 1e-9)
            return;
        // A little slack, so the shared edges of neighbouring triangles are covered.
        const double slack = -kEdgeSlack * std::abs(d);
        const int ya = std::max({y0, int(std::floor(tr.lowY)), 0});
        const int yb = std::min({y1 - 1, int(std::ceil(tr.highY)), H - 1});
        const int xa = std::max(int(std::floor(tr.lowX)), 0);
        const int xb = std::min(int(std::ceil(tr.highX)), W - 1);
        if (xa > xb || ya > yb)
            return;
        // Weight i at a pixel centre is ka[i] * px + kb[i], kb growing by kc[i] a row.
        const double ka0 = (w1.y() - w2.y()) / d, ka1 = (w2.y() - w0.y()) / d;
        const double kc0 = (w2.x() - w1.x()) / d, kc1 = (w0.x() - w2.x()) / d;
        const double ka[3] = {ka0, ka1, -ka0 - ka1};
        const double kc[3] = {kc0, kc1, -kc0 - kc1};
        // The weights' offsets at the centre of row 0; a row's are worked out from
        // these alone, so every band count gives the same bytes.
        const double kb0 = (w1.x() * (w2.y() - 0.5) - (w1.y() - 0.5) * w2.x()) / d;
        const double kb1 = ((w0.y() - 0.5) * w2.x() - w0.x() * (w2.y() - 0.5)) / d;
        const double kbRow0[3] = {kb0, kb1, 1 - kb0 - kb1};
        double kb[3];
        double inverse[3];
        for (int i = 0; i < 3; ++i)
            inverse[i] = ka[i] != 0 ? 1 / ka[i] : 0;
        auto along = [&](const double *k, auto axis) {
            return k[0] * axis(tr.r[0]) + k[1] * axis(tr.r[1]) + k[2] * axis(tr.r[2]);
        };
        auto xOf = [](const QPointF &q) { return q.x(); };
        auto yOf = [](const QPointF &q) { return q.y(); };
        // The rest position is affine in the pixel centre too.
        const double dsx = along(ka, xOf), dsy = along(ka, yOf);
        const double rowSx = along(kc, xOf), rowSy = along(kc, yOf);
        const double sxRow0 = along(kbRow0, xOf) - 0.5, syRow0 = along(kbRow0, yOf) - 0.5;
        const int64_t dsxF = fixedOf(dsx), dsyF = fixedOf(dsy);
        for (int y = ya; y <= yb; ++y) {
            for (int i = 0; i < 3; ++i)
                kb[i] = kbRow0[i] + kc[i] * y;
            const double sx0 = sxRow0 + rowSx * y, sy0 = syRow0 + rowSy * y;
            // The pixel centres where every weight is at least the slack.
            double lo = xa + 0.5, hi = xb + 0.5;
            bool empty = false;
            for (int i = 0; i < 3; ++i) {
                const double at = (slack - kb[i]) * inverse[i];
                if (ka[i] > 0)
                    lo = std::max(lo, at);
                else if (ka[i] < 0)
                    hi = std::min(hi, at);
                else if (kb[i] < slack)
                    empty = true;
            }
            if (empty || !(lo <= hi))
                continue;
            // lo and hi are at least half a pixel: truncation floors.
            const double first = lo - 0.5;
            int xs = int(first);
            xs += xs < first;
            const int xe = std::min(int(hi - 0.5), xb);
            xs = std::max(xs, xa);
            if (xs > xe)
                continue;
            const double px = xs + 0.5;
            const int64_t sx = fixedOf(dsx * px + sx0), sy = fixedOf(dsy * px + sy0);
            sampleSpan(reinterpret_cast<uint32_t *>(bits + stride * y) + xs, xe - xs + 1, sx, sy, dsxF, dsyF, window);
        }
    };
    afx::inBands(H, [&](int y0, int y1) {
        int readied = y0; // rows below it are ready
        for (int meshRow = 0; meshRow < B; ++meshRow) {
            const auto &span = meshRows[size_t(meshRow)];
            if (y0 > span.second || span.first >= y1)
                continue;
            // A mesh row's triangles write no row past the ceiling of its lowest point.
            const int through = int(afx::clampValue(std::ceil(span.second) + 1, readied, y1));
            ready(readied, through);
            readied = through;
            for (size_t t = size_t(meshRow) * size_t(2 * A); t < size_t(meshRow + 1) * size_t(2 * A); ++t)
                drawTriangle(triangles[t], y0, y1);
        }
        ready(readied, y1);
    });
}

QRectF contentBounds(const QImage &picture, QSizeF natural)
{
    const QRectF full(-natural.width() / 2, -natural.height() / 2, natural.width(), natural.height());
    if (picture.isNull() || !picture.hasAlphaChannel())
        return full;
    const QImage alpha = picture.convertToFormat(QImage::Format_Alpha8);
    int a = alpha.width(), c = -1, top = alpha.height(), bottom = -1;
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar *row = alpha.constScanLine(y);
        for (int x = 0; x < alpha.width(); ++x) {
            if (row[x] <= 8)
                continue;
            a = std::min(a, x);
            c = std::max(c, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (c < 0)
        return full;
    const double sx = natural.width() / picture.width(), sy = natural.height() / picture.height();
    QRectF box(sx * (a - picture.width() / 2.0), sy * (top - picture.height() / 2.0), sx * (c - a + 1),
               sy * (bottom - top + 1));
    const double g = 0.04 * std::max(box.width(), box.height()) + 4;
    box.adjust(-g, -g, g, g);
    return box.intersected(full.adjusted(-200, -200, 200, 200));
}

} // namespace editor
