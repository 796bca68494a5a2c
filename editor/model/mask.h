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

// The stored numbers of a mask's "mode", "kind" and "use".
enum class MaskMode : int32_t { Add = 0, Subtract = 1, Intersect = 2, TrackingOnly = 3, Difference = 4 };
enum class MaskKind : int32_t { Shape = 0, Brush = 1, StraightFade = 2, RoundFade = 3, Color = 4 };
enum class MaskUse : int32_t {
    CutOut = 0,
    Blur = 1,
    Pixelate = 2,
    BlackAndWhite = 3,
    Darken = 4,
    Brighten = 5,
    ColorOnly = 6,
    Path = 7,
    Window = 8
};

struct Mask {
    int32_t mode = 0;   // MaskMode
    int32_t kind = 0;   // MaskKind
    int32_t use = 0;    // MaskUse
    MaskMode modeKind() const { return MaskMode(mode); }
    MaskKind shapeKind() const { return MaskKind(kind); }
    MaskUse useKind() const { return MaskUse(use); }
    bool inv = false;
    bool smooth = true;
    bool keyed = false;
    double softIn = 0;
    double softOut = 0;
    double opacity = 100;
    double amount = 50;
    double brush = 40;
    QColor color;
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
