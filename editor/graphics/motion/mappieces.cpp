/*
 * Makes the seeded street grid and river of a city and paints what goes on it: route strokes,
 * vehicles and the pin. A route is first sampled into points by routeLine, then drawRouteLine
 * strokes those points with one or more pens; drawRoute does both in one call, while a caller that
 * draws the same line repeatedly can keep the points. Entry 7 of the style picks the strokes, and
 * a separate kind number picks the vehicle. The painting functions leave the painter's state as
 * they found it.
 */
#include "editor/graphics/motion/mappieces.h"

#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionroutines.h"
#include "common/onepassfill.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr double kGridStart = -200;
constexpr double kGridRight = 1800;
constexpr double kGridBottom = 1200;

QPen strokePen(const QColor &colour, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join,
               const QList<qreal> &dashes = {}, double offset = 0)
{
    QPen pen(QBrush(colour), width, Qt::SolidLine, cap, join);
    if (!dashes.isEmpty()) {
        pen.setDashPattern(dashes);
        pen.setDashOffset(offset);
    }
    return pen;
}

// The car is centred on the origin and faces along +x, so the caller moves and turns the painter
// first.
void carBody(QPainter &g, double s, const QColor &colour)
{
    g.setBrush(colour);
    g.drawRoundedRect(QRectF(-0.6 * s, -0.3 * s, 1.2 * s, 0.6 * s), 0.18 * s, 0.18 * s);
    g.setBrush(QColor(20, 30, 50, 210));
    g.drawRoundedRect(QRectF(0.05 * s, -0.22 * s, 0.28 * s, 0.44 * s), 0.06 * s, 0.06 * s);
    g.drawRoundedRect(QRectF(-0.45 * s, -0.2 * s, 0.2 * s, 0.4 * s), 0.05 * s, 0.05 * s);
}

} // namespace

CityGrid cityGrid(int seed)
{
    CityGrid grid;
    double x = kGridStart;
    for (int k = 0; x < kGridRight; ++k) {
        // The line is added before the step, so the last one lies below kGridRight. With hash01 in
        // 0..1 the streets are 70 to 140 apart.
        grid.columns.append(x);
        x += 70 + 70 * hash01(k + seed * 13.1);
    }
    double y = kGridStart;
    for (int k = 0; y < kGridBottom; ++k) {
        grid.rows.append(y);
        y += 60 + 60 * hash01(k * 3.3 + seed * 7.7);
    }
    // Together these turn the city by 9 degrees counterclockwise about (800, 500), which stays in
    // place.
    grid.tilt.translate(800, 500);
    grid.tilt.rotate(-9);
    grid.tilt.translate(-800, -500);
    // The river has 25 points from x -300 to 2100, past both sides of the grid. Its middle line
    // climbs from 746 to 424 under a wave of 60, and the seed shifts the wave.
    grid.river.moveTo(-300, 760);
    for (int k = 0; k < 24; ++k)
        grid.river.lineTo(-200 + 100 * k, 746 - 14 * k + 60 * std::sin((k + 1) * 0.7 + seed));
    return grid;
}

QPolygonF routeLine(const QPainterPath &route, double fraction)
{
    // The strokes of one style share their way: it is sampled once, as
    // drawPathPart samples it, and stroked with each pen in turn.
    const double f = clamp01(fraction);
    QPolygonF line;
    if (f > 0 && !route.isEmpty()) {
        // Steps stay about 1/120 of the route long: a fraction of 0.5 gives 60 steps and 61
        // points. Very short parts still get 2 steps.
        const int n = std::max(2, int(120 * f));
        line.reserve(n + 1);
        line.append(route.pointAtPercent(0));
        // Rounding could carry the last position past 1, which pointAtPercent does not accept,
        // hence the min.
        for (int i = 1; i <= n; ++i)
            line.append(route.pointAtPercent(std::min(1.0, i * f / n)));
    }
    return line;
}

void drawRoute(QPainter &painter, const QPainterPath &route, double fraction, const MapStyle &style,
               const QColor &colour, double unit, double time)
{
    drawRouteLine(painter, routeLine(route, fraction), style, colour, unit, time);
}

void drawRouteLine(QPainter &painter, const QPolygonF &line, const MapStyle &style, const QColor &colour, double unit,
                   double time)
{
    const double u = unit;
    const auto part = [&](const QPen &pen) {
        if (line.isEmpty())
            return;
        painter.save();
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        drawPolylineOnePass(painter, line);
        painter.restore();
    };
    // Where a style has several strokes they go from widest to narrowest, since a later one covers
    // an earlier. Styles 0 and 7 share the default, a glow that gets stronger towards the middle.
    switch (int(qint32(style[7]))) {
    case 1:
        // A dash of almost no length with round caps becomes a dot about 9 units wide; the next
        // follows after 2.21 * 9 = 19.9 units.
        part(strokePen(colour, 9 * u, Qt::RoundCap, Qt::BevelJoin, {0.01, 2.2}));
        break;
    case 2:
        part(strokePen(colour, 14 * u, Qt::RoundCap, Qt::RoundJoin));
        // The ground colour over the middle leaves two rails of (14 - 6) / 2 = 4 units.
        part(strokePen(QColor::fromRgba(style[0]), 6 * u, Qt::RoundCap, Qt::RoundJoin));
        break;
    case 3:
        part(strokePen(colour, 5 * u, Qt::RoundCap, Qt::BevelJoin, {3, 2.5}));
        break;
    case 4:
        part(strokePen(fadeColour(colour, 0.25), 10 * u, Qt::RoundCap, Qt::BevelJoin));
        // The negative offset moves the dashes towards the route's end, by 6 pen widths per unit
        // of time against a pattern 4 widths long.
        part(strokePen(colour, 6 * u, Qt::FlatCap, Qt::BevelJoin, {2, 2}, -6 * time));
        break;
    case 5:
        part(strokePen(colour, 14 * u, Qt::FlatCap, Qt::BevelJoin, {0.25, 1.1}));
        part(strokePen(colour, 3 * u, Qt::FlatCap, Qt::MiterJoin));
        break;
    case 6:
        part(strokePen(fadeColour(colour, 0.45), 22 * u, Qt::FlatCap, Qt::MiterJoin));
        part(strokePen(colour, 5 * u, Qt::RoundCap, Qt::RoundJoin));
        break;
    default:
        part(strokePen(fadeColour(colour, 0.18), 26 * u, Qt::RoundCap, Qt::RoundJoin));
        part(strokePen(fadeColour(colour, 0.35), 14 * u, Qt::RoundCap, Qt::RoundJoin));
        part(strokePen(colour, 6 * u, Qt::RoundCap, Qt::RoundJoin));
        break;
    }
}

void drawVehicle(QPainter &painter, int kind, const QPointF &at, double angle, double size, const QColor &colour,
                 double time)
{
    const double s = size;
    QPainter &g = painter;
    g.save();
    g.translate(at);
    g.rotate(angle);
    g.setPen(strokePen(QColor(0, 0, 0, 120), 0.06 * s, Qt::SquareCap, Qt::BevelJoin));
    switch (kind) {
    case 1: {
        // This marker stays upright, so the turn is undone.
        g.rotate(-angle);
        g.setPen(Qt::NoPen);
        const double halo = s * (0.7 + 0.1 * std::sin(9 * time));
        g.setBrush(fadeColour(colour, 0.25));
        g.drawEllipse(QPointF(0, 0), halo, halo);
        g.setBrush(colour);
        g.drawEllipse(QPointF(0, 0), 0.38 * s, 0.38 * s);
        g.setBrush(Qt::white);
        g.drawEllipse(QPointF(0, -0.12 * s), 0.1 * s, 0.1 * s);
        g.drawRoundedRect(QRectF(-0.07 * s, -0.02 * s, 0.14 * s, 0.22 * s), 0.05 * s, 0.05 * s);
        break;
    }
    case 2:
        g.setBrush(colour);
        g.drawRoundedRect(QRectF(-0.9 * s, -0.32 * s, 1.8 * s, 0.64 * s), 0.12 * s, 0.12 * s);
        g.setBrush(QColor(20, 30, 50, 200));
        for (int i = 0; i < 4; ++i)
            g.drawRect(QRectF(i * 0.38 * s - 0.7 * s, -0.22 * s, 0.26 * s, 0.44 * s));
        break;
    case 3:
        // drawPlane takes the place and angle itself, so the painter is restored first or both
        // would apply twice; returning here skips the second restore at the end.
        g.restore();
        drawPlane(painter, at, angle, 1.6 * s, 1);
        return;
    case 4:
        g.setPen(strokePen(colour, 0.1 * s, Qt::RoundCap, Qt::BevelJoin));
        g.drawLine(QPointF(-0.55 * s, 0), QPointF(0.55 * s, 0));
        g.drawLine(QPointF(0.4 * s, -0.22 * s), QPointF(0.4 * s, 0.22 * s));
        g.setPen(Qt::NoPen);
        g.setBrush(colour);
        g.drawEllipse(QPointF(-0.05 * s, 0), 0.2 * s, 0.2 * s);
        break;
    case 5:
        g.setBrush(colour);
        g.drawRoundedRect(QRectF(-0.2 * s, -0.28 * s, s, 0.56 * s), 0.18 * s, 0.18 * s);
        g.drawRoundedRect(QRectF(-1.3 * s, -0.28 * s, s, 0.56 * s), 0.08 * s, 0.08 * s);
        break;
    case 6:
        carBody(g, s, QColor(255, 204, 0));
        g.setBrush(QColor(30, 30, 30));
        g.drawRect(QRectF(-0.18 * s, -0.12 * s, 0.16 * s, 0.24 * s));
        break;
    case 7:
        g.setBrush(Qt::white);
        g.drawPolygon(QPolygonF({QPointF(0.9 * s, 0), QPointF(0.4 * s, -0.34 * s), QPointF(-0.8 * s, -0.34 * s),
                                 QPointF(-0.8 * s, 0.34 * s), QPointF(0.4 * s, 0.34 * s)}));
        g.setBrush(colour);
        g.drawRect(QRectF(-0.5 * s, -0.18 * s, 0.6 * s, 0.36 * s));
        break;
    default:
        carBody(g, s, colour);
        break;
    }
    g.restore();
}

// The tip is the origin and the body rises along -y, so the pin grows out of its spot as scale
// rises.
void drawMapPin(QPainter &painter, const QPointF &tip, double size, const QColor &colour, double scale)
{
    if (!(scale > 0))
        return;
    const double s = size;
    painter.save();
    painter.translate(tip);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawEllipse(QPointF(0, 0), 0.35 * s, 0.12 * s);
    QPainterPath body(QPointF(0, 0));
    body.cubicTo(QPointF(-0.15 * s, -0.5 * s), QPointF(-0.5 * s, -0.7 * s), QPointF(-0.5 * s, -1.05 * s));
    // The arc starts where the curve ended, at (-0.5 s, -1.05 s), and its negative sweep runs
    // clockwise over the top to the right side, so no joining line appears.
    body.arcTo(QRectF(-0.5 * s, -1.55 * s, s, s), 180, -180);
    body.cubicTo(QPointF(0.5 * s, -0.7 * s), QPointF(0.15 * s, -0.5 * s), QPointF(0, 0));
    painter.setBrush(colour);
    painter.drawPath(body);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(0, -1.05 * s), 0.18 * s, 0.18 * s);
    painter.restore();
}

} // namespace editor
