#pragma once

// The flat extrusion of a design: copies of the outline moved step by step
// along one direction, drawn back to front and shaded from the far colour to
// the near one.
#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace editor {

// Fills `copies` copies of the outline from j = n down to 1, copy j of n
// moved by reach * j / n and in the colour j / n of the way from nearColour
// to farColour. In a band of columnpaint.h only the copies that reach the
// band are drawn, each row once for all of them.
void paintFlatExtrusion(QPainter &painter, const QPainterPath &outline, QPointF reach, int copies,
                        const QColor &nearColour, const QColor &farColour);

} // namespace editor
