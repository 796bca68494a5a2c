/*
 * Turns a layout key into a Frame: four quads in canvas fractions, of which the first count are
 * shown and the rest wait beside the canvas. frames() picks the edited shape or the built-in one,
 * and placedShape() then deals its places out to the lanes. offCanvasQuad() gives the far end of a
 * lane's way in or out, and the JSON pair stores and reads a shape. The only lasting state is
 * constant tables; edited shapes arrive as an argument.
 */
#include "studio/engine/videolayout.h"

#include <QJsonArray>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace VideoLayout {

namespace {

// Forces count into 1 to 4 and overwrites each quad from count up. With count 2, videos 0 and 1
// stay and 2 and 3 become parkingQuad(2) and parkingQuad(3), whatever they held before.
Frame withParking(Frame f)
{
    f.count = std::clamp(f.count, 1, 4);
    for (int p = f.count; p < 4; ++p)
        f.videos[p] = parkingQuad(p);
    return f;
}

// The list must hold exactly count quads, and never more than four, because the loop writes one
// array entry per quad without a check. A quad's position in the list is its index in videos.
Frame twoOrMore(int count, std::initializer_list<Quad> quads)
{
    Frame f;
    f.count = count;
    int i = 0;
    for (const Quad &q : quads)
        f.videos[i++] = q;
    return withParking(f);
}

// Builds a two by two wall seen at an angle. The target is 0.84 high at its left edge and 0.56 at
// its right, and squareToQuad() maps the unit square onto it, so the cells shrink towards the
// right. Cells are cut in the flat square, where 0.488 to 0.512 leaves a gap of 0.024, and only
// then mapped.
Frame perspectiveWall()
{
    QTransform t;
    QPolygonF target;
    target << QPointF(0.05, 0.08) << QPointF(0.95, 0.22) << QPointF(0.95, 0.78) << QPointF(0.05, 0.92);
    QTransform::squareToQuad(target, t);
    auto cell = [&t](double x0, double x1, double y0, double y1) {
        Quad q;
        q.corners = {t.map(QPointF(x0, y0)), t.map(QPointF(x1, y0)), t.map(QPointF(x1, y1)), t.map(QPointF(x0, y1))};
        return q;
    };
    return twoOrMore(4, {cell(0, 0.488, 0, 0.488), cell(0.512, 1, 0, 0.488), cell(0, 0.488, 0.512, 1),
                         cell(0.512, 1, 0.512, 1)});
}

// The studio's layouts by key; key 0 is the whole canvas.
std::array<Frame, kKeys> builtinShapes()
{
    using R = Quad;
    Quad leftFace, rightFace;
    leftFace.corners = {QPointF(0.03, 0.08), QPointF(0.49, 0.2), QPointF(0.49, 0.8), QPointF(0.03, 0.92)};
    rightFace.corners = {QPointF(0.51, 0.2), QPointF(0.97, 0.08), QPointF(0.97, 0.92), QPointF(0.51, 0.8)};
    // A row's position is its key, so inserting a row shifts the key of each row after it. The
    // number of rows must match kKeys: too few would leave default frames at the end.
    return {
        twoOrMore(1, {R::rect(0, 1, 0, 1)}),
        twoOrMore(2, {R::rect(0, 0.5, 0.25, 0.75), R::rect(0.5, 1, 0.25, 0.75)}),
        twoOrMore(2, {R::rect(0.03, 0.48, 0.275, 0.725), R::rect(0.52, 0.97, 0.275, 0.725)}),
        twoOrMore(2, {R::rect(0.05, 0.67, 0.1, 0.66), R::rect(0.53, 0.95, 0.53, 0.95)}),
        twoOrMore(3, {R::rect(0.48, 0.95, 0.21, 0.72), R::rect(0.05, 0.46, 0.07, 0.49), R::rect(0.05, 0.46, 0.51, 0.93)}),
        twoOrMore(4, {R::rect(0.51, 0.95, 0.05, 0.49), R::rect(0.05, 0.49, 0.05, 0.49), R::rect(0.05, 0.49, 0.51, 0.95),
                      R::rect(0.51, 0.95, 0.51, 0.95)}),
        twoOrMore(2, {R::rect(0, 1, 0, 1), R::rect(0.66, 0.97, 0.64, 0.95)}),
        twoOrMore(2, {R::rect(0, 1, 0, 1), R::rect(0.03, 0.34, 0.05, 0.36)}),
        twoOrMore(2, {R::rect(0.5, 0.95, 0.05, 0.95), R::rect(0.05, 0.5, 0.05, 0.95)}),
        twoOrMore(2, {R::rect(0.02, 0.68, 0.17, 0.83), R::rect(0.7, 0.98, 0.33, 0.61)}),
        twoOrMore(3, {R::rect(0.5, 0.95, 0.05, 0.95), R::rect(0.05, 0.5, 0.05, 0.5), R::rect(0.05, 0.5, 0.5, 0.95)}),
        twoOrMore(2, {R::rect(0.04, 0.64, 0.06, 0.66), R::rect(0.36, 0.96, 0.34, 0.94)}),
        perspectiveWall(),
        twoOrMore(2, {leftFace, rightFace}),
    };
}

// Where a lane joins from or leaves to, as stored in a shape's entrance.
enum class Entrance { NearestEdge = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, Centre = 5, InPlace = 6 };

} // namespace

// Takes both x values first, then both y values. The corners run clockwise from the top-left, the
// order the rest of the code relies on.
Quad Quad::rect(double x0, double x1, double y0, double y1)
{
    Quad q;
    q.corners = {QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)};
    return q;
}

bool Quad::isWholeCanvas() const
{
    const Quad whole = rect(0, 1, 0, 1);
    // qFuzzyCompare() works relative to the size of its arguments and is of no use near 0, so both
    // sides are raised by 1. Corners are compared in order, so a mirrored quad that covers the
    // canvas does not count.
    for (int i = 0; i < 4; ++i)
        if (!(qFuzzyCompare(corners[i].x() + 1, whole.corners[i].x() + 1)
              && qFuzzyCompare(corners[i].y() + 1, whole.corners[i].y() + 1)))
            return false;
    return true;
}

QPointF Quad::centroid() const
{
    return (corners[0] + corners[1] + corners[2] + corners[3]) / 4.0;
}

Quad Quad::moved(double dx, double dy) const
{
    Quad q = *this;
    for (QPointF &p : q.corners)
        p += QPointF(dx, dy);
    return q;
}

bool Quad::operator==(const Quad &other) const
{
    return corners == other.corners;
}

// Places 1 and 3 touch the right edge from outside and place 2 the left edge, each half the canvas
// in width and height. Any other number gives place 0.
Quad parkingQuad(int place)
{
    // Lanes a layout does not show wait beside the canvas; place 0 is the canvas itself.
    static const std::array<Quad, 4> places = {Quad::rect(0, 1, 0, 1), Quad::rect(1, 1.5, 0.25, 0.75),
                                               Quad::rect(-0.5, 0, 0.5, 1), Quad::rect(1, 1.5, 0.5, 1)};
    return places[size_t(place >= 1 && place <= 3 ? place : 0)];
}

Frame builtinFrame(int key)
{
    // Built once, on the first call. Callers get a copy, so changing a returned frame leaves the
    // table as it was. Keys outside 1 to 13 give the whole canvas.
    static const std::array<Frame, kKeys> shapes = builtinShapes();
    return shapes[size_t(key >= 1 && key < kKeys ? key : 0)];
}

Frame frames(int key, const EditedShapes &edited)
{
    // The range test must come before the lookup, since the key indexes the array. Key 0 therefore
    // cannot be overridden.
    if (key >= 1 && key < kKeys && edited.shapes[size_t(key)])
        return withParking(*edited.shapes[size_t(key)]);
    return builtinFrame(key);
}

void EditedShapes::set(int key, const Frame *shape)
{
    // Key 0 and keys out of range are ignored without a report.
    if (key < 1 || key >= kKeys)
        return;
    if (shape)
        shapes[size_t(key)] = *shape;
    else
        shapes[size_t(key)].reset();
}

// Fills a local frame and assigns it at the end, so a false result leaves the caller's shape
// untouched. A missing count becomes 2 and a missing entrance 0; numbers out of range are clamped,
// so a count of 9 becomes 4.
bool shapesFromJson(const QJsonObject &object, Frame &shape)
{
    const QJsonValue videos = object.value("videos");
    const QJsonValue order = object.value("order");
    if (!videos.isArray() || !order.isArray() || videos.toArray().size() != 4 || order.toArray().size() != 4)
        return false;
    Frame f;
    f.count = std::clamp(object.value("count").toInt(2), 1, 4);
    f.entrance = std::clamp(object.value("entrance").toInt(0), 0, 6);
    std::array<bool, 4> seen{};
    for (int i = 0; i < 4; ++i) {
        const QJsonValue o = order.toArray().at(i);
        const double od = o.toDouble(-1);
        // The order must hold 0 to 3 once each. The range tests stand before seen[] because od is
        // its index.
        if (!o.isDouble() || od != std::floor(od) || od < 0 || od > 3 || seen[int(od)])
            return false;
        seen[int(od)] = true;
        f.order[i] = int(od);
        const QJsonArray v = videos.toArray().at(i).toArray();
        if (!videos.toArray().at(i).isArray() || v.size() != 8)
            return false;
        for (int c = 0; c < 4; ++c) {
            if (!v.at(2 * c).isDouble() || !v.at(2 * c + 1).isDouble())
                return false;
            f.videos[i].corners[c] = QPointF(v.at(2 * c).toDouble(), v.at(2 * c + 1).toDouble());
        }
    }
    shape = f;
    return true;
}

// Writes all four quads, the parked ones too, because shapesFromJson() refuses anything but four
// entries of eight numbers.
QJsonObject shapesToJson(const Frame &shape)
{
    QJsonArray order, videos;
    for (int i = 0; i < 4; ++i) {
        order.append(shape.order[i]);
        QJsonArray v;
        for (const QPointF &p : shape.videos[i].corners) {
            v.append(p.x());
            v.append(p.y());
        }
        videos.append(v);
    }
    return {{"count", shape.count}, {"entrance", shape.entrance}, {"order", order}, {"videos", videos}};
}

Frame placedShape(int key, const Places &places, const EditedShapes &edited)
{
    const Frame base = frames(key, edited);
    std::array<bool, 4> seen{};
    bool permutation = true;
    // Only the first count places matter, and they must be a permutation of 0 to count - 1.
    // Otherwise the base quads are returned with lanes in plain order.
    for (int i = 0; i < base.count; ++i) {
        if (places[i] < 0 || places[i] >= base.count || seen[places[i]]) {
            permutation = false;
            break;
        }
        seen[places[i]] = true;
    }
    Frame f = base;
    f.order = {0, 1, 2, 3};
    if (!permutation)
        return f;
    // Lane i takes the quad of its place, and order becomes the inverse of places. With count 3
    // and places 1, 2, 0, the lanes get base quads 1, 2 and 0, and order becomes 2, 0, 1, 3.
    for (int i = 0; i < base.count; ++i) {
        f.videos[i] = base.videos[places[i]];
        f.order[places[i]] = i;
    }
    return f;
}

// Moves by a whole canvas, so a quad that lay within the canvas ends up beyond its edge. Centre
// instead shrinks the quad to a point at its centroid.
Quad offCanvasQuad(const Quad &quad, int entrance)
{
    switch (Entrance(entrance)) {
    case Entrance::Left: return quad.moved(-1, 0);
    case Entrance::Right: return quad.moved(1, 0);
    case Entrance::Top: return quad.moved(0, -1);
    case Entrance::Bottom: return quad.moved(0, 1);
    case Entrance::Centre: {
        Quad q;
        q.corners.fill(quad.centroid());
        return q;
    }
    case Entrance::InPlace: return quad;
    default: {
        // Picks the side by the larger offset from the canvas centre. A centroid at (0.25, 0.5)
        // gives (-0.25, 0), so the lane goes left; a tie goes sideways, and a centred quad goes
        // right.
        const QPointF d = quad.centroid() - QPointF(0.5, 0.5);
        if (std::abs(d.x()) >= std::abs(d.y()))
            return quad.moved(d.x() >= 0 ? 1 : -1, 0);
        return quad.moved(0, d.y() >= 0 ? 1 : -1);
    }
    }
}

} // namespace VideoLayout

VideoLayout::Frame videoLayoutFrames(int key, const VideoLayout::EditedShapes &edited)
{
    return VideoLayout::frames(key, edited);
}
