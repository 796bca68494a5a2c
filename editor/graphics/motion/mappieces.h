#pragma once

#include "editor/graphics/motion/motiongeometry.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QTransform>

#include <array>

class QPainter;

namespace editor {

// A seeded street grid in 1920 x 1080 reference pixels, drawn through its tilt.
struct CityGrid
{
    QList<double> columns;
    QList<double> rows;
    QTransform tilt;
    QPainterPath river;
};
CityGrid cityGrid(int seed);
inline CityGrid buildMapLayout(int seed)
{
    return cityGrid(seed);
}

// One look's map colours and kinds: 0..6 ARGB colours (0 the ground), 7 the
// route line style, 8 the vehicle kind.
using MapStyle = std::array<quint32, 9>;

// The first fraction of the route in the style's strokes; unit is the width unit.
void drawRoute(QPainter &painter, const QPainterPath &route, double fraction, const MapStyle &style,
               const QColor &colour, double unit, double time);
// The points drawRoute strokes for the first fraction of the route.
QPolygonF routeLine(const QPainterPath &route, double fraction);
// drawRoute of the points routeLine gave.
void drawRouteLine(QPainter &painter, const QPolygonF &line, const MapStyle &style, const QColor &colour, double unit,
                   double time);
inline void routeStroke(QPainter &painter, const QPainterPath &route, double fraction, const MapStyle &style,
                        const QColor &colour, double unit, double time)
{
    drawRoute(painter, route, fraction, style, colour, unit, time);
}
// The corners of the seed's route along the layout's streets, in its units.
inline QPolygonF streetRoute(const CityGrid &layout, int seed)
{
    return gridRoute(layout.columns, layout.rows, seed);
}
// The marker of a kind pointing along the angle (degrees).
void drawVehicle(QPainter &painter, int kind, const QPointF &at, double angle, double size, const QColor &colour,
                 double time);
// A drop-shaped pin standing on the tip, popped in by scale (nothing at 0 or less).
void drawMapPin(QPainter &painter, const QPointF &tip, double size, const QColor &colour, double scale);

} // namespace editor
