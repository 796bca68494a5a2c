#pragma once

// Bending a clip's picture with its flex warp lattice.

#include "editor/model/mask.h"

#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

namespace editor {

// Bends picture in place by the lattice at time t; b is picture pixels per
// natural pixel. Nothing changes (format included) while the warp is at rest.
void applyFlex(QImage &picture, const FlexWarp &warp, double t, double b);
// The bent surface at (u, v) across and down the box, in the warp's coordinates.
QPointF flexLatticeAt(const FlexWarp &warp, const QPolygonF &points, double u, double v);
QPointF latticeCurveAt(const QPolygonF &points, double t, bool smooth);
// Where the picture has visible content, in the warp's coordinates (centred on the origin).
QRectF contentBounds(const QImage &picture, QSizeF natural);

} // namespace editor
