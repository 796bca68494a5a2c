#pragma once

#include "editor/graphics/motion/motiongeometry.h"

#include <QColor>
#include <QPointF>
#include <QPolygonF>

class QPainter;

namespace editor {

// Unit-sized solids around the origin; faces and point order are fixed.
Solid cubeEdges();
Solid boxSolid(double x, double y, double z);
Solid coneSolid(int n);
Solid prismSolid(int n);
Solid extrudeSolid(QPolygonF outline, double d);
Solid icosahedronSolid();
Solid octahedronSolid();
Solid pyramidSolid();
Solid sphereSolid(int rings, int segments);
Solid tetrahedronSolid();
Solid torusSolid(int rings, int segments, double R, double r);

// The solid turned (radians about x, y and z), seen in perspective and drawn as
// outlines, near faces bright and far ones faint. Leaves the pen set, the brush off.
void drawSolid(QPainter &painter, const Solid &solid, double a, double b, double c, const QPointF &centre, double size,
               const QColor &colour, double penWidth);

} // namespace editor
