#include "editor/effects/flexwarp.h"

#include "editor/effects/afx.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor {

namespace {

constexpr int kMinPoints = 2;
constexpr int kMaxPoints = 12;
constexpr double kEdgeSlack = 1e-7;

struct FlexTriangle
{
    QPointF w[3];
    QPointF r[3];
    double lowY = 0, highY = 0;
};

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
    std::vector<QPointF> warped(size_t(A + 1) * size_t(B + 1)), rest(warped.size());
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
    QPolygonF column(rows);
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
    for (int j = 0; j <= A; ++j) {
        const double u = double(j) / A;
        if (!warp.cage)
            for (int r = 0; r < rows; ++r)
                column[r] = latticeCurveAt(rowLines[size_t(r)], (cols - 1) * u, warp.smooth);
        for (int i = 0; i <= B; ++i) {
            const double v = double(i) / B;
            const size_t k = size_t(i) * size_t(A + 1) + size_t(j);
            QPointF q;
            if (warp.cage)
                q = (1 - v) * top[size_t(j)] + v * bottom[size_t(j)] + (1 - u) * left[size_t(i)] + u * right[size_t(i)]
                    - ((1 - u) * (1 - v) * p00 + u * (1 - v) * p10 + (1 - u) * v * p01 + u * v * p11);
            else
                q = latticeCurveAt(column, (rows - 1) * v, warp.smooth);
            warped[k] = toPicture(q);
            rest[k] = toPicture(QPointF(box.left() + u * box.width(), box.top() + v * box.height()));
        }
    }
    const QImage source = picture.copy();
    const uchar *sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    const QRectF restBox(toPicture(box.topLeft()), toPicture(box.bottomRight()));
    const QRect dest = QRect(QPoint(int(std::floor(restBox.left())), int(std::floor(restBox.top()))),
                             QPoint(int(std::ceil(restBox.right())) - 1, int(std::ceil(restBox.bottom())) - 1))
                           .intersected(picture.rect());
    const double sxLo = std::max(restBox.left(), 0.0), sxHi = std::min(restBox.right() - 1, double(W - 1));
    const double syLo = std::max(restBox.top(), 0.0), syHi = std::min(restBox.bottom() - 1, double(H - 1));
    auto window = [](double v, double lo, double hi) { return hi < lo ? lo : std::clamp(v, lo, hi); };

    std::vector<FlexTriangle> triangles;
    triangles.reserve(size_t(A) * size_t(B) * 2);
    auto add = [&](size_t a, size_t c, size_t d) {
        FlexTriangle tr {{warped[a], warped[c], warped[d]}, {rest[a], rest[c], rest[d]}, 0, 0};
        tr.lowY = std::min({tr.w[0].y(), tr.w[1].y(), tr.w[2].y()});
        tr.highY = std::max({tr.w[0].y(), tr.w[1].y(), tr.w[2].y()});
        triangles.push_back(tr);
    };
    for (int i = 1; i <= B; ++i)
        for (int j = 1; j <= A; ++j) {
            const size_t tl = size_t(i - 1) * size_t(A + 1) + size_t(j - 1), tr = tl + 1;
            const size_t bl = size_t(i) * size_t(A + 1) + size_t(j - 1), br = bl + 1;
            add(tl, tr, br);
            add(tl, br, bl);
        }

    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = std::max(y0, dest.top()); y < std::min(y1, dest.bottom() + 1); ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            std::fill(row + dest.left(), row + dest.right() + 1, 0u);
        }
        for (const FlexTriangle &tr : triangles) {
            if (y0 > tr.highY || tr.lowY >= y1)
                continue;
            const QPointF &w0 = tr.w[0], &w1 = tr.w[1], &w2 = tr.w[2];
            const double d = (w2.y() - w0.y()) * (w1.x() - w0.x()) - (w1.y() - w0.y()) * (w2.x() - w0.x());
            if (std::abs(d) < 1e-9)
                continue;
            const double slack = -kEdgeSlack * std::abs(d);
            const int ya = std::max({y0, int(std::floor(tr.lowY)), 0});
            const int yb = std::min({y1 - 1, int(std::ceil(tr.highY)), H - 1});
            const int xa = std::max(int(std::floor(std::min({w0.x(), w1.x(), w2.x()}))), 0);
            const int xb = std::min(int(std::ceil(std::max({w0.x(), w1.x(), w2.x()}))), W - 1);
            for (int y = ya; y <= yb; ++y) {
                auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
                const double py = y + 0.5;
                for (int x = xa; x <= xb; ++x) {
                    const double px = x + 0.5;
                    const double n0 = (w1.x() - px) * (w2.y() - py) - (w1.y() - py) * (w2.x() - px);
                    const double n1 = (w0.y() - py) * (w2.x() - px) - (w0.x() - px) * (w2.y() - py);
                    const double k0 = n0 / d, k1 = n1 / d, k2 = 1 - k0 - k1;
                    // A little slack, so the shared edges of neighbouring triangles are covered.
                    if (k0 < slack || k1 < slack || k2 < slack)
                        continue;
                    const double sx = window(k0 * tr.r[0].x() + k1 * tr.r[1].x() + k2 * tr.r[2].x() - 0.5, sxLo, sxHi);
                    const double sy = window(k0 * tr.r[0].y() + k1 * tr.r[1].y() + k2 * tr.r[2].y() - 0.5, syLo, syHi);
                    const int ix = int(sx), iy = int(sy);
                    const int ix1 = std::min(ix + 1, W - 1), iy1 = std::min(iy + 1, H - 1);
                    const double fx = sx - ix, fy = sy - iy;
                    const auto *r0 = reinterpret_cast<const uint32_t *>(sourceBits + sourceStride * iy);
                    const auto *r1 = reinterpret_cast<const uint32_t *>(sourceBits + sourceStride * iy1);
                    const uint32_t c00 = r0[ix], c10 = r0[ix1], c01 = r1[ix], c11 = r1[ix1];
                    uint32_t out = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        auto ch = [shift](uint32_t c) { return double((c >> shift) & 255); };
                        const double v = (ch(c00) * (1 - fx) + ch(c10) * fx) * (1 - fy)
                            + (ch(c01) * (1 - fx) + ch(c11) * fx) * fy + 0.5;
                        out |= uint32_t(std::clamp(int(v), 0, 255)) << shift;
                    }
                    row[x] = out;
                }
            }
        }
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
