/*
 * Finds the shape of a mask at a frame by blending the stored shape keys around it, and stores
 * edited shapes back as keys. Points and handles go through the same segment search and blend, so
 * they stay in step. The lattice warp builds on this: its moved points are a mask's shape keys,
 * compared with an even grid computed from its box. The search relies on ascending key frames,
 * which storing a shape keeps.
 */
#include "editor/model/mask.h"

#include "editor/model/keyframe.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kLatticeMin = 2;
constexpr int kLatticeMax = 12;
constexpr double kRestTolerance = 1e-6;

// Eased progress between shape keys: never the Bezier solver, so 8 acts as linear.
QList<QPointF> interpolated(const QList<QPointF>& a, const QList<QPointF>& b, double d)
{
    // Lists of different length cannot be paired point by point, so the left shape holds until the
    // eased progress reaches 1.
    if (a.size() != b.size())
        return d < 1 ? a : b;
    QList<QPointF> out;
    out.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QPointF& p = a.at(i);
        const QPointF& q = b.at(i);
        // A gap marker cannot be blended, as NaN would spread into the result; the point switches
        // halfway instead.
        if (std::isnan(p.x()) || std::isnan(q.x()))
            out.append(d < 0.5 ? p : q);
        else
            out.append(p + (q - p) * d);
    }
    return out;
}

// Between keys: index of the left key and the eased progress; -1 outside.
int segmentAt(const QList<ShapeKey>& shapes, double x, double* d)
{
    const qsizetype n = shapes.size();
    // Frames on or outside the end keys need no blend and are left to endKey, as is a single
    // shape.
    if (n < 2 || x <= double(shapes.first().frame) || x >= double(shapes.last().frame))
        return -1;
    qsizetype right = 1;
    while (right < n && double(shapes.at(right).frame) <= x)
        ++right;
    if (right >= n)
        return -1;
    const ShapeKey& a = shapes.at(right - 1);
    const ShapeKey& b = shapes.at(right);
    const double t = (x - double(a.frame)) / (double(b.frame) - double(a.frame));
    *d = ease(a.ease, t);
    return int(right - 1);
}

const ShapeKey& endKey(const QList<ShapeKey>& shapes, double x)
{
    // Needs at least one key; both callers return early on an empty list.
    return x >= double(shapes.last().frame) && shapes.size() > 1 ? shapes.last() : shapes.first();
}

QList<QPointF> handlesOf(const ShapeKey& k)
{
    if (k.handles.size() == k.points.size())
        return k.handles;
    // Zero handles stand for straight edges, so a straight shape can blend into a curved one.
    return QList<QPointF>(k.points.size(), QPointF(0, 0));
}

bool fuzzyCoord(double a, double b)
{
    // A relative tolerance shrinks to nothing at zero, so an absolute one is used there.
    if (a == 0 || b == 0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

bool pointListsEqual(const QList<QPointF>& a, const QList<QPointF>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QPointF& p = a.at(i);
        const QPointF& q = b.at(i);
        const bool pn = std::isnan(p.x());
        const bool qn = std::isnan(q.x());
        if (pn != qn)
            return false;
        // NaN never equals itself, so two gaps match by being gaps, and their y is ignored.
        if (!pn && !(fuzzyCoord(p.x(), q.x()) && fuzzyCoord(p.y(), q.y())))
            return false;
    }
    return true;
}

QPolygonF Mask::pointsAt(double x) const
{
    if (shapes.isEmpty())
        return QPolygonF();
    double d = 0;
    const int left = segmentAt(shapes, x, &d);
    if (left < 0)
        return QPolygonF(endKey(shapes, x).points);
    return QPolygonF(interpolated(shapes.at(left).points, shapes.at(left + 1).points, d));
}

QList<QPointF> Mask::handlesAt(double x) const
{
    if (shapes.isEmpty())
        return {};
    double d = 0;
    const int left = segmentAt(shapes, x, &d);
    if (left < 0)
        return handlesOf(endKey(shapes, x));
    return interpolated(handlesOf(shapes.at(left)), handlesOf(shapes.at(left + 1)), d);
}

int Mask::keyIndex(int64_t frame) const
{
    for (qsizetype i = 0; i < shapes.size(); ++i)
        if (shapes.at(i).frame == frame)
            return int(i);
    return -1;
}

void Mask::setShapeAt(int64_t frame, const QPolygonF& points, bool keyedStore, const QList<QPointF>* handles)
{
    QList<QPointF> h;
    if (handles) {
        h = *handles;
    } else {
        // Without given handles the curve already showing at this frame is kept, unless the point
        // count changed and they no longer pair up.
        h = handlesAt(double(frame));
        if (h.size() != points.size())
            h.clear();
    }
    const bool worthKeeping = std::any_of(h.cbegin(), h.cend(), [](const QPointF& p) {
        return std::isnan(p.x()) || p.x() != 0 || p.y() != 0;
    });
    // All-zero handles are stored as an empty list. Comparison treats the two forms as different,
    // so straight edges need a single form here.
    if (!worthKeeping || h.size() != points.size())
        h.clear();

    const QList<QPointF> pts(points.cbegin(), points.cend());
    if (keyedStore && !shapes.isEmpty()) {
        const int at = keyIndex(frame);
        if (at >= 0) {
            shapes[at].points = pts;
            shapes[at].handles = h;
            return;
        }
        qsizetype pos = 0;
        while (pos < shapes.size() && shapes.at(pos).frame <= frame)
            ++pos;
        ShapeKey k;
        k.frame = frame;
        k.points = pts;
        // Splitting a stretch keeps its ease on both halves.
        k.ease = pos > 0 ? shapes.at(pos - 1).ease : 0;
        k.handles = h;
        shapes.insert(pos, k);
        return;
    }
    ShapeKey k;
    k.frame = frame;
    k.points = pts;
    k.handles = h;
    // An unkeyed store replaces every key with this one shape; a keyed store into an empty mask
    // also ends here, as its first key.
    shapes = {k};
}

bool Mask::operator==(const Mask& o) const
{
    if (mode != o.mode || kind != o.kind || use != o.use || inv != o.inv || smooth != o.smooth
        || keyed != o.keyed || !(softIn == o.softIn) || !(softOut == o.softOut) || !(opacity == o.opacity)
        || !(amount == o.amount) || !(brush == o.brush) || !(range == o.range) || color != o.color
        || shapes.size() != o.shapes.size())
        return false;
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        const ShapeKey& a = shapes.at(i);
        const ShapeKey& b = o.shapes.at(i);
        if (a.frame != b.frame || a.ease != b.ease || !pointListsEqual(a.points, b.points)
            || !pointListsEqual(a.handles, b.handles))
            return false;
    }
    return true;
}

QPolygonF FlexWarp::restPoints() const
{
    // At least two columns and rows keep the divisors below above zero. Five columns over a box
    // from 0 to 100 give x = 0, 25, 50, 75, 100, row by row from the top.
    const int c = std::clamp(cols, kLatticeMin, kLatticeMax);
    const int r = std::clamp(rows, kLatticeMin, kLatticeMax);
    QPolygonF out;
    out.reserve(c * r);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            out.append(QPointF(box.left() + box.width() * j / (c - 1), box.top() + box.height() * i / (r - 1)));
    return out;
}

QPolygonF FlexWarp::pointsAt(double x) const
{
    QPolygonF rest = restPoints();
    QPolygonF moved = lattice.pointsAt(x);
    // Moved points count only if they fit the current grid: 20 stored points for 5 by 4 are passed
    // over once it is 6 by 4, and the warp rests.
    return moved.size() == rest.size() ? moved : rest;
}

bool FlexWarp::isActiveAt(double x) const
{
    if (!on || box.isEmpty())
        return false;
    const QPolygonF rest = restPoints();
    const QPolygonF moved = lattice.pointsAt(x);
    if (moved.size() != rest.size())
        return false;
    // One point off its rest place by more than the tolerance is enough; smaller differences are
    // taken as rounding.
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (std::abs(moved.at(i).x() - rest.at(i).x()) > kRestTolerance
            || std::abs(moved.at(i).y() - rest.at(i).y()) > kRestTolerance)
            return true;
    }
    return false;
}

bool FlexWarp::operator==(const FlexWarp& o) const
{
    // The lattice compares as a whole mask, including fields the warp does not use.
    return on == o.on && cols == o.cols && rows == o.rows && cage == o.cage && smooth == o.smooth
        && soft == o.soft && box == o.box && lattice == o.lattice;
}

} // namespace editor
