#pragma once

// Outlines of masks and the path builders the mask tools draw with.

#include "editor/model/mask.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

namespace editor {

// The mask's outline at a frame in picture pixels (points x scale + centre).
QPainterPath maskPathAt(const Mask &mask, double frame, double scale, QPointF centre);
// The closed shape through points with Bezier handles.
QPainterPath maskShapePath(const QPolygonF &points, const QList<QPointF> &handles, bool smooth);
// The closed polygon, or closed Catmull-Rom curve, through points.
QPainterPath smoothPath(const QPolygonF &points, bool smooth);
// The open curve through points with handles (a pen path being drawn).
QPainterPath bezierPath(const QPolygonF &points, const QList<QPointF> &handles, bool autoSmooth);
// The outline of brush strokes (NaN x separates strokes) of a width.
QPainterPath strokePath(const QPolygonF &points, double width);

} // namespace editor
