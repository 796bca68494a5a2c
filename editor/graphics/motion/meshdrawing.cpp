/*
 * Paints a mesh as flat shaded polygons without a depth buffer. drawMesh turns the faces, drops
 * those facing away, projects the rest and shades them by meshLight, then paints from the farthest
 * to the nearest so that near faces cover far ones. Depth z grows away from the viewer.
 */
#include "editor/graphics/motion/meshdrawing.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Faces turned towards the upper left and the viewer are lit most.
const Point3 &lightDirection()
{
    static const Point3 light = [] {
        // 0.25 + 0.49 + 0.36 = 1.1, so dividing by its root gives length 1, which meshLight relies
        // on.
        const double n = std::sqrt(1.1);
        return Point3{-0.5 / n, -0.7 / n, -0.6 / n};
    }();
    return light;
}

constexpr double kViewer = 4;
constexpr double kNearest = 0.2;
constexpr double kBackFace = 0.02;

struct FaceRecord
{
    QPolygonF polygon;
    double depth = 0;
    double light = 0;
};

} // namespace

// n must have length 1; the result is then the cosine of the angle to the light, or 0 for faces
// turned away from it.
double meshLight(const Point3 &n)
{
    const Point3 &l = lightDirection();
    return std::max(0.0, n.x * l.x + n.y * l.y + n.z * l.z);
}

void drawMesh(QPainter &painter, const Mesh &mesh, double ax, double ay, double az, QPointF centre, double size,
              const QColor &colour, bool whiteEdges)
{
    const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay);
    const double cz = std::cos(az), sz = std::sin(az);
    QList<FaceRecord> records;
    records.reserve(mesh.size());
    Face turned;
    for (const Face &face : mesh) {
        if (face.size() < 3)
            continue;
        turned.clear();
        for (const Point3 &p : face) {
            // The turns go about x, then y, then z; another order gives another pose.
            const double y1 = p.y * cx - p.z * sx, z1 = p.y * sx + p.z * cx;
            const double x2 = p.x * cy + z1 * sy, z2 = z1 * cy - p.x * sy;
            turned.append(Point3{x2 * cz - y1 * sz, x2 * sz + y1 * cz, z2});
        }
        // Taken after the turn, so the light stays fixed while the mesh moves.
        Point3 n = faceNormal(turned);
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A face without area (two distinct points, or all on one line) has no front.
        if (!(len > 1e-9))
            continue;
        n = Point3{n.x / len, n.y / len, n.z / len};
        if (n.z > kBackFace)
            continue;
        FaceRecord r;
        r.polygon.reserve(turned.size());
        double depth = 0;
        for (const Point3 &p : turned) {
            // The scale is 1 at z = 0 and 4 / 2 = 2 at z = -2; kNearest keeps the divisor above
            // zero.
            const double k = kViewer / std::max(p.z + kViewer, kNearest);
            r.polygon.append(QPointF(centre.x() + p.x * k * size, centre.y() + p.y * k * size));
            depth += p.z;
        }
        r.depth = depth / turned.size();
        r.light = meshLight(n);
        records.append(std::move(r));
    }
    // Faces of equal depth keep the mesh's order, so ties are settled the same way each time.
    std::stable_sort(records.begin(), records.end(),
                     [](const FaceRecord &a, const FaceRecord &b) { return a.depth > b.depth; });
    for (const FaceRecord &r : records) {
        QColor shade = shadeColour(colour, 0.28 + 0.85 * r.light);
        if (r.light > 0.9)
            shade = shade.lighter(100 + int(600 * (r.light - 0.9)));
        painter.setBrush(shade);
        // Without white edges the outline takes the face's own shade, which covers the hairline
        // gaps that smoothing leaves between neighbours.
        if (whiteEdges)
            painter.setPen(QPen(fadeColour(Qt::white, 0.35), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        else
            painter.setPen(QPen(shade, 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawPolygon(r.polygon, Qt::OddEvenFill);
    }
}

} // namespace editor
