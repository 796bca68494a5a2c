#pragma once

#include "editor/graphics/motion/motiongeometry.h"

#include <QColor>
#include <QPointF>

class QPainter;

namespace editor {

// The mesh turned about x, y and z (radians, in that order), seen from 4
// units in front, its back faces hidden, each face shaded by one fixed light
// and painted far to near. Leaves the pen and brush of the last face drawn.
void drawMesh(QPainter &painter, const Mesh &mesh, double ax, double ay, double az, QPointF centre, double size,
              const QColor &colour, bool whiteEdges);

struct Ctx;
// The three slabs of the cube-stack object at the context's time, each
// dropping onto the one below.
Mesh cubeStackMesh(const Ctx &c);

// The light a face with that unit normal gets: max(0, normal . L).
double meshLight(const Point3 &unitNormal);

} // namespace editor
