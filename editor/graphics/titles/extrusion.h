#pragma once

// Solid text: a flat outline stood up in a 3D view, its side walls lit by a
// fixed light and drawn back to front, a cap on the far end, and the face
// drawn by the caller in the plane that faces the camera.
#include "editor/model/picturestages.h"

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

#include <functional>
#include <optional>

class QPainter;

namespace editor {

struct ExtrudeFace
{
    QPolygonF quad; // front start, front end, back end, back start
    float distance = 0;
    QColor colour;
};

struct ExtrudeStyle
{
    double depth = 0;
    QColor nearColour;
    QColor farColour;
    QColor backColour;
    QColor highlight;
    // Whether the far end gets its cap; a design caps only a body that has depth.
    bool backCap = true;
    // Changes a wall's lit colour, given how much light it takes (unset: none).
    std::function<QColor(const QColor &, double)> faceColour;
    // Whether a wall of that colour gets its edge pen.
    std::function<bool(const QColor &)> edgePen;
};

// The projective map of the flat rectangle onto its image at depth z; none
// when a corner falls behind the camera.
std::optional<QTransform> planeTransform(const QRectF &rect, const TitleView &view, double scale, double z);
QColor lerpColour(const QColor &a, const QColor &b, double t);
// Draws the body; `face` draws the outline with the painter already in the chosen plane.
// Returns false when the text plane cannot be projected (nothing drawn).
bool paintExtruded(QPainter &painter, const QPainterPath &outline, const TitleView &view, double scale,
                   const ExtrudeStyle &style, const std::function<void(QPainter &)> &face);

} // namespace editor
