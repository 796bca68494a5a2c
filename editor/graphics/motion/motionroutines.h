#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cmath>

class QPainter;

namespace editor {

// Limits to 0..1; NaN reads as 0, so no NaN coordinate reaches a painter.
inline double clamp01(double x)
{
    return x > 0 ? (x < 1 ? x : 1.0) : 0.0;
}

// The painters' standard in-out ease.
inline double easeInOutCubic(double x)
{
    const double t = clamp01(x);
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2;
}

double easeInCubic(double t);
double easeOutCubic(double t);
double easeOutBack(double t);
double easeOutBounce(double t);

// The colour turned by `step` degrees, at least saturation 90 and value 160.
QColor vividHue(const QColor &colour, int step);
// Near-black on light backgrounds (luma above 0.6), else white.
QColor inkFor(const QColor &background);

// Fills the text centred on the point, its ascent-to-descent band centred vertically.
void fillText(QPainter &painter, const QString &text, const QFont &font, const QPointF &centre, const QColor &colour);

struct PlacedWord
{
    QString text;
    double x = 0; // centre of the word
    double y = 0; // centre of its line
    int line = 0;
};
// Words set in centred lines no wider than maxWidth (a longer word stands alone).
QList<PlacedWord> wrapLines(const QStringList &words, const QFont &font, const QPointF &centre, double maxWidth);

// A pill (corner radii half the height); a transparent border or fill is left out.
void drawPanel(QPainter &painter, const QRectF &rect, const QColor &fill, const QColor &border, double borderWidth);

// Unit outlines around the origin.
QPolygonF gearPolygon(int teeth);
QPolygonF heartPolygon();

// Basic shapes each held 0.45 s, then 0.8 s of eased morph into the next.
QPolygonF morphShapeCycle(const QList<int> &kinds, double t, int n);
QPolygonF morphPolygonCycle(const QList<QPolygonF> &polygons, double t, int n, double hold, double morph);

} // namespace editor
