#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>

class QPainter;

namespace editor {

// y grows downwards, z away from the viewer.
struct Point3
{
    double x = 0;
    double y = 0;
    double z = 0;
};
using Face = QList<Point3>;
using Solid = QList<Face>;
using Mesh = Solid;

Solid translateMesh(Solid solid, Point3 offset);
Solid scaleMesh(Solid solid, Point3 factors);
// Newell's normal, not normalised.
Point3 faceNormal(const Face &face);
// Faces of a solid around the origin turned to face outwards.
Solid orientFaces(Solid solid);
// About x, then y, then z (radians); also written back.
Point3 rotateXYZ(Point3 &p, double ax, double ay, double az);

QPolygonF rotatePolygon(const QPolygonF &polygon, QPointF centre, double scale, double angle);
QPolygonF starPolygon(int n, double rotation, double inner);
QPolygonF shapePolygon(int index);
QPolygonF squirclePolygon(double exponent, int n);
// n points evenly spaced along the polygon as an open line.
QPolygonF resamplePolygon(const QPolygonF &polygon, int n);
QPainterPath curveThrough(const QList<QPointF> &points, double tension);
// The map route over a street grid (x of the vertical streets, y of the
// horizontal ones, 1920 x 1080 reference pixels).
QPolygonF gridRoute(const QList<double> &xs, const QList<double> &ys, double seed);
double drawPathPart(QPainter &painter, const QPainterPath &path, double fraction, const QPen &pen);
// Leaves its pen set and the brush off.
void strokeAlong(QPainter &painter, const QPainterPath &path, const QColor &colour, double width, double fraction);
// painter.drawPath(path) with the painter's pen and brush, the picture to the
// bit; on a raster device drawn as the path's pieces that share no pixel.
// Qt's antialiasing rasterizer walks the whole outline once for every band
// of rows it fills, so a title drawn as its separate letters costs a fraction.
void drawPathInPieces(QPainter &painter, const QPainterPath &path);
// QPainterPath's percentAtLength and length to the bit; for a path that is
// one curve, the lengths measured along it are kept for the next call on
// the same curve.
double percentAtLength(const QPainterPath &path, double length);
double lengthOf(const QPainterPath &path);

// Smooth 2D value noise in [0, 1).
double valueNoise(double x, double y);
double smoothStep(double edge0, double edge1, double x);
// The fixed hash fract(sin(127.1 x + 311.7) * 43758.5453).
double hash01(double x);

QColor mixColours(const QColor &colour, double factor);
inline QColor shadeColour(const QColor &colour, double factor)
{
    return mixColours(colour, factor);
}
QColor blendColours(const QColor &from, const QColor &to, double factor);
QColor fadeColour(const QColor &colour, double factor);

void drawCursor(QPainter &painter, QPointF at, double size, double opacity);
void drawPlane(QPainter &painter, QPointF at, double angle, double size, double opacity);
void drawHandle(QPainter &painter, QPointF at, double size, const QColor &colour, double opacity);

} // namespace editor
