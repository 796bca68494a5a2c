#pragma once

// Replaying a drawing clip's strokes: each stroke draws itself again from the
// moment it was begun, at the pace it was drawn.

#include "editor/model/animation.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace editor {

struct Clip;

namespace drawing {

// Tools 0..3 draw freehand, 4..7 are shapes; 8, the eraser, is never stored.
enum class Tool { Pen, Marker, Highlighter, Neon, Line, Arrow, Rectangle, Ellipse, Eraser };

// A stroke as the replay reads it from its stored object.
struct Stroke
{
    Tool tool = Tool::Pen;
    QColor colour {255, 70, 70};
    double width = 8;
    double at = 0;
    QPolygonF points;
    QList<double> times;
};

Stroke strokeOf(const DrawStroke &stored);
QString toolName(int tool);

// Paints the clip's drawing at a sequence frame onto picture.
void paint(QImage &picture, const Clip &clip, double frame, int fps, double scale);
// Paints a stroke as far as it is drawn t seconds after it began.
void paintStroke(QPainter &painter, const Stroke &stroke, double t, QSizeF size, double scale);
QPolygonF shapeOutline(Tool tool, QPointF a, QPointF b);
QPolygonF polylinePrefix(const QPolygonF &line, double g);
// Indices of the strokes an eraser of the radius (in picture widths) at the point touches.
QList<int> hitStrokes(const QList<DrawStroke> &strokes, QPointF at, double radius, double time);

} // namespace drawing

} // namespace editor
