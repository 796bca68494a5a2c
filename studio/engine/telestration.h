#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

class QPainter;
class QPainterPath;

// The kinds of drawing, stored as these numbers.
enum class TeleKind : int { Arrow = 0, Ring = 1, Line = 2, Pen = 3, Spot = 4 };

// One drawing on a replay clip. Geometry is normalised to the picture
// (0..1 across and down) and only turned into pixels when painted.
struct TeleMark
{
    int id = 0;   // given when accepted; 0 while in progress
    int kind = 0; // a TeleKind value
    QColor color;
    int start = 0; // the clip frame it was drawn on
    QList<QPointF> points;
    bool follow = false;
    QList<QList<QPointF>> paths; // one per anchor, a point per clip frame

    // The points at a fractional clip position, moved along the paths.
    QList<QPointF> pointsAt(double position) const;
    // The points that following tracks: both ends of an arrow or line, the
    // first point of a ring or spot, the mean of a pen stroke.
    QList<QPointF> anchors() const;
};

// The drawings that travel with one clip to air; never changed after hand-over.
struct Telestration
{
    QList<TeleMark> marks;
};

// The point of a per-frame path at a fractional frame position.
QPointF pathPointAt(const QList<QPointF> &path, double x);

// Paints the drawings visible at the clip position into the picture
// rectangle. progress holds each drawing's draw-in (0..1); an empty list
// draws them complete. Keeps no state: the canvas and the engine call it at once.
void paintTelestration(const QList<TeleMark> &marks, QPainter &painter, const QRectF &picture, double position,
                       const QList<double> &progress);

void paintArrowOrLine(QPainter &painter, const QPointF &from, const QPointF &to, const QColor &color, double width,
                      double progress, bool head);
void paintSpotlight(QPainter &painter, const QRectF &picture, const QPointF &centre, double radius, const QColor &color,
                    double width, double progress);
void strokeWithShadow(QPainter &painter, const QPainterPath &path, const QColor &color, double width, double opacity);
