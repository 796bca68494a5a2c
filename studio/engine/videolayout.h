#pragma once

#include <QJsonObject>
#include <QPointF>

#include <array>
#include <optional>

namespace VideoLayout {

constexpr int kKeys = 14; // 0 is no layout, 1..13 the studio's layouts

// Four corners in canvas fractions: the lane picture's top-left, top-right,
// bottom-right and bottom-left.
struct Quad
{
    std::array<QPointF, 4> corners;

    static Quad rect(double x0, double x1, double y0, double y1);
    bool isWholeCanvas() const;
    QPointF centroid() const;
    Quad moved(double dx, double dy) const;
    bool operator==(const Quad &other) const;
};

struct Frame
{
    std::array<Quad, 4> videos;
    int count = 1;
    std::array<int, 4> order{0, 1, 2, 3};
    int entrance = 0;
};

// The place each lane takes.
using Places = std::array<int, 4>;
constexpr Places kIdentityPlaces{0, 1, 2, 3};

// The operator's own shapes of keys 1..13: a value its owner keeps and hands
// to the functions below.
struct EditedShapes
{
    std::array<std::optional<Frame>, kKeys> shapes;

    // Sets (shape given) or clears (null) the edited shape of keys 1..13.
    void set(int key, const Frame *shape);
};

Frame builtinFrame(int key);
Quad parkingQuad(int place);
// The edited shape of keys 1..13 when there is one, else the built-in shape.
Frame frames(int key, const EditedShapes &edited = {});
bool shapesFromJson(const QJsonObject &object, Frame &shape);
QJsonObject shapesToJson(const Frame &shape);
// The shape of a key with lanes moved to the given places.
Frame placedShape(int key, const Places &places, const EditedShapes &edited = {});
// Where a lane leaves to or joins from for an entrance value.
Quad offCanvasQuad(const Quad &quad, int entrance);

} // namespace VideoLayout

VideoLayout::Frame videoLayoutFrames(int key, const VideoLayout::EditedShapes &edited = {});
