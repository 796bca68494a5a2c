#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <cstdint>

namespace editor {

// One stored shape. A point whose x is NaN is a gap between runs of points.
struct ShapeKey {
    int64_t frame = 0;
    QList<QPointF> points;
    int32_t ease = 0;
    QList<QPointF> handles; // one per point, or empty for straight edges
};

bool pointListsEqual(const QList<QPointF>& a, const QList<QPointF>& b);

struct Mask {
    int32_t mode = 0;   // 0 add, 1 subtract, 2 intersect, 3 tracking only, 4 difference
    int32_t kind = 0;   // 0 shape, 1 brush, 2 straight fade, 3 round fade, 4 colour
    int32_t use = 0;    // 0 cut out .. 6 colour only inside, 7 path, 8 window
    bool inv = false;
    bool smooth = true;
    bool keyed = false;
    double softIn = 0;
    double softOut = 0;
    double opacity = 100;
    double amount = 50;
    double brush = 40;
    QColor colour;
    double range = 25;
    QList<ShapeKey> shapes; // ascending frame order

    QPolygonF pointsAt(double frame) const;
    QList<QPointF> handlesAt(double frame) const;
    void setShapeAt(int64_t frame, const QPolygonF& points, bool keyed, const QList<QPointF>* handles);
    int keyIndex(int64_t frame) const;

    bool operator==(const Mask& o) const;
    bool operator!=(const Mask& o) const { return !(*this == o); }
};

// The lattice warp of a clip; the moved lattice points are the shape keys of `lattice`.
struct FlexWarp {
    bool on = false;
    int32_t cols = 5;
    int32_t rows = 4;
    bool cage = false;
    bool smooth = true;
    double soft = 0;
    QRectF box;
    Mask lattice; // only `keyed` and `shapes` are used

    QPolygonF restPoints() const;
    QPolygonF pointsAt(double frame) const;
    bool isActiveAt(double frame) const;

    bool operator==(const FlexWarp& o) const;
    bool operator!=(const FlexWarp& o) const { return !(*this == o); }
};

} // namespace editor
