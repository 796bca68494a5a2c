/*
 * Builds solids as lists of faces and draws them as wireframes in perspective. The builders keep
 * no changing state, and boxSolid stretches the result of cubeEdges. Negative y is up on screen
 * and negative z is nearer to the eye. drawSolid turns and projects the points and strokes the
 * faces in list order, with no depth sorting or hiding, so an edge shared by two faces is stroked
 * twice.
 */
#include "editor/graphics/motion/solids.h"

#include "common/onepassfill.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// The eye sits at z = -4, measured in the solid's own units before size is applied.
constexpr double kEye = 4;
// Lower limit for the distance used as a divisor; it caps the magnification at 4 / 0.2 = 20, even
// for points behind the eye.
constexpr double kNearest = 0.2;

Point3 scaled(Point3 p, double length)
{
    const double n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // A point at the origin has no direction, so it goes along +z instead of being divided by
    // nearly zero.
    if (n < 1e-9)
        return {0, 0, length};
    return {p.x / n * length, p.y / n * length, p.z / n * length};
}

} // namespace

Solid cubeEdges()
{
    static const Point3 kCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                       {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static const int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    Solid out;
    for (const auto &face : kFaces) {
        Face f;
        for (int i : face)
            f.append({kCorners[i].x * 0.8, kCorners[i].y * 0.8, kCorners[i].z * 0.8});
        out.append(f);
    }
    return out;
}

Solid boxSolid(double x, double y, double z)
{
    // The cube's corners lie at 0.8, so dividing by 0.8 makes x, y and z half extents.
    return scaleMesh(cubeEdges(), {x / 0.8, y / 0.8, z / 0.8});
}

// The apex points up. Sides and base both walk from base(i) to base(i + 1), so their windings
// disagree until orientFaces gets the list. With n at or below zero the list holds one empty face.
Solid coneSolid(int n)
{
    const int count = std::max(n, 0);
    const Point3 apex{0, -0.95, 0};
    const auto base = [count](int i) {
        const double th = count > 0 ? i * 2 * M_PI / count : 0;
        return Point3{0.7 * std::cos(th), 0.7, 0.7 * std::sin(th)};
    };
    Solid out;
    for (int i = 0; i < count; ++i)
        out.append({apex, base(i), base(i + 1)});
    Face bottom;
    for (int i = 0; i < count; ++i)
        bottom.append(base(i));
    out.append(bottom);
    return orientFaces(out);
}

Solid prismSolid(int n)
{
    const int count = std::max(n, 0);
    const auto ring = [count](int i, double y) {
        const double th = count > 0 ? i * 2 * M_PI / count : 0;
        return Point3{0.6 * std::cos(th), y, 0.6 * std::sin(th)};
    };
    Solid out;
    for (int i = 0; i < count; ++i)
        out.append({ring(i, -0.8), ring(i, 0.8), ring(i + 1, 0.8), ring(i + 1, -0.8)});
    Face top, bottom;
    for (int i = 0; i < count; ++i)
        top.append(ring(i, -0.8));
    // Runs backwards so that the side and the cap walk each rim edge in opposite directions, as
    // they already do at the top; the winding is then consistent without orientFaces.
    for (int i = count - 1; i >= 0; --i)
        bottom.append(ring(i, 0.8));
    out.append(top);
    out.append(bottom);
    return out;
}

// d is half the thickness, since the solid spans -d to d. The outline is closed here, so repeating
// its first point at the end would add a side of no width.
Solid extrudeSolid(QPolygonF outline, double d)
{
    double area = 0;
    const qsizetype count = outline.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF &p = outline.at(i);
        const QPointF &q = outline.at((i + 1) % count);
        // Shoelace sum, twice the signed area: (0,0), (1,0), (1,1) give 1. A negative sum means
        // the opposite direction, and reversing the local copy then makes the faces wind alike for
        // either input.
        area += p.x() * q.y() - p.y() * q.x();
    }
    if (area < 0)
        std::reverse(outline.begin(), outline.end());
    Solid out;
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF &p = outline.at(i);
        const QPointF &q = outline.at((i + 1) % count);
        out.append({{p.x(), p.y(), -d}, {q.x(), q.y(), -d}, {q.x(), q.y(), d}, {p.x(), p.y(), d}});
    }
    Face back, front;
    for (qsizetype i = count - 1; i >= 0; --i)
        back.append({outline.at(i).x(), outline.at(i).y(), -d});
    for (const QPointF &p : outline)
        front.append({p.x(), p.y(), d});
    out.append(back);
    out.append(front);
    return out;
}

Solid icosahedronSolid()
{
    const double g = (1 + std::sqrt(5.0)) / 2;
    // These corners all lie about 1.9 from the origin; scaled() brings them to 0.95.
    const Point3 raw[12] = {{-1, g, 0},  {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g},  {0, 1, g},
                            {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
    static const int kTriangles[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                          {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                          {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                          {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    Solid out;
    for (const auto &t : kTriangles)
        out.append({scaled(raw[t[0]], 0.95), scaled(raw[t[1]], 0.95), scaled(raw[t[2]], 0.95)});
    return out;
}

Solid octahedronSolid()
{
    Solid out;
    for (double a : {0.95, -0.95}) {
        for (double b : {0.95, -0.95}) {
            // Flipping one sign mirrors the triangle and so reverses its winding, which is why the
            // list ends in orientFaces.
            for (double c : {0.95, -0.95})
                out.append({{a, 0, 0}, {0, b, 0}, {0, 0, c}});
        }
    }
    return orientFaces(out);
}

Solid pyramidSolid()
{
    const Point3 A{0, -0.9, 0};
    const Point3 b[4] = {{-0.8, 0.6, -0.8}, {0.8, 0.6, -0.8}, {0.8, 0.6, 0.8}, {-0.8, 0.6, 0.8}};
    Solid out;
    for (int j = 0; j < 4; ++j)
        out.append({A, b[(j + 1) % 4], b[j]});
    out.append({b[0], b[1], b[2], b[3]});
    return out;
}

Solid sphereSolid(int rings, int segments)
{
    Solid out;
    if (rings <= 0 || segments <= 0)
        return out;
    // At i = 0 and i = rings all j meet in a pole, so the quads there have two coinciding points
    // and look like triangles.
    const auto P = [=](int i, int j) {
        const double th = i * M_PI / rings, ph = j * 2 * M_PI / segments;
        return Point3{std::sin(th) * std::cos(ph), -std::cos(th), std::sin(th) * std::sin(ph)};
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j)
            out.append({P(i, j), P(i, j + 1), P(i + 1, j + 1), P(i + 1, j)});
    }
    return out;
}

Solid tetrahedronSolid()
{
    const Point3 T[4] = {{0.6, 0.6, 0.6}, {-0.6, -0.6, 0.6}, {-0.6, 0.6, -0.6}, {0.6, -0.6, -0.6}};
    Solid out;
    for (int i = 0; i < 4; ++i) {
        Face f;
        for (int k = 0; k < 4; ++k) {
            if (k != i)
                f.append(T[k]);
        }
        out.append(f);
    }
    return orientFaces(out);
}

// R runs from the y axis to the middle of the tube and r is the tube's radius; rings counts steps
// around the axis, segments steps around the tube.
Solid torusSolid(int rings, int segments, double R, double r)
{
    Solid out;
    if (rings <= 0 || segments <= 0)
        return out;
    const auto P = [=](int i, int j) {
        const double th = i * 2 * M_PI / rings, ph = j * 2 * M_PI / segments;
        return Point3{(R + r * std::cos(ph)) * std::cos(th), r * std::sin(ph), (R + r * std::cos(ph)) * std::sin(th)};
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j)
            out.append({P(i, j), P(i, j + 1), P(i + 1, j + 1), P(i + 1, j)});
    }
    return out;
}

void drawSolid(QPainter &painter, const Solid &solid, double a, double b, double c, const QPointF &centre, double size,
               const QColor &colour, double penWidth)
{
    painter.setBrush(Qt::NoBrush);
    const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c),
                 cc = std::cos(c);
    for (const Face &face : solid) {
        QPolygonF polygon;
        polygon.reserve(face.size());
        double depth = 0;
        for (const Point3 &p : face) {
            const double y1 = p.y * ca - p.z * sa, z1 = p.y * sa + p.z * ca;
            const double x2 = p.x * cb + z1 * sb, z2 = z1 * cb - p.x * sb;
            // With the eye 4 away, z2 = -1 magnifies by 4 / 3 and z2 = 1 shrinks to 0.8. The turn
            // by c can follow the projection because it leaves z2 unchanged.
            const double k = kEye / std::max(z2 + kEye, kNearest);
            polygon.append(
                QPointF((x2 * cc - y1 * sc) * k * size + centre.x(), (x2 * sc + y1 * cc) * k * size + centre.y()));
            depth += z2;
        }
        // The mean depth decides for the whole face; exactly zero counts as far. The empty check
        // prevents a division by zero for faces such as the base of coneSolid(0).
        const double strength = !face.isEmpty() && depth / face.size() < 0 ? 0.95 : 0.3;
        QColor k = colour;
        k.setAlphaF(float(k.alphaF() * strength));
        painter.setPen(QPen(QBrush(k), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        drawPolygonOnePass(painter, polygon, Qt::OddEvenFill);
    }
}

} // namespace editor
