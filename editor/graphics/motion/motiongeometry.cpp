/*
 * Supplies geometry and painting helpers: solids as lists of faces, outlines around the origin,
 * path measuring and drawing, repeatable noise, colour mixing and a few painted symbols. The
 * functions depend on their arguments alone, apart from a cache for each thread that remembers the
 * last single curve measured. hash01 stands in for a random source, so gridRoute and valueNoise
 * give the same result for the same input on every frame. Larger shapes are built from smaller
 * helpers, and drawPathInPieces splits a path, groups what may overlap and paints the groups one
 * by one.
 */
#include "editor/graphics/motion/motiongeometry.h"

#include "common/onepassfill.h"

#include "editor/graphics/motion/motionroutines.h"

#include <QPaintEngine>
#include <QPainter>
#include <QtGui/private/qbezier_p.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace editor {

namespace {

// QBezier::tAtLength of one curve, its bisection reading the lengths of the
// curve's first parts from a table kept while the same curve comes back:
// a path drawn every frame is measured once at each step, not once a call.
class CurveLengths
{
public:
    double percentAtLength(const QPainterPath &path, double len)
    {
        // single() must run first: it also makes this path the measured curve, and m_length and
        // the table are right only after it.
        if (!single(path))
            return path.percentAtLength(len);
        if (len <= 0)
            return 0;
        if (len > m_length)
            return 1;
        // A curve of no length does not get here, as any positive len has already returned 1
        // above, so the division is not by zero.
        return tAtLength(len) * m_length / m_length;
    }
    double length(const QPainterPath &path) { return single(path) ? m_length : path.length(); }

private:
    // Whether the path is one curve from its start, now the one measured.
    bool single(const QPainterPath &path)
    {
        // A lone cubic takes four elements: the move, the curve's first control point and two data
        // elements for the other control point and the end.
        if (path.elementCount() != 4 || !path.elementAt(0).isMoveTo() || !path.elementAt(1).isCurveTo())
            return false;
        QPointF p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = QPointF(path.elementAt(i).x, path.elementAt(i).y);
        const QBezier b = QBezier::fromPoints(p[0], p[1], p[2], p[3]);
        // The table is keyed by t alone, so it has to be emptied with every new curve. m_known
        // forces the first measurement even if the curve equals the default one.
        if (!m_known || b.pt1() != m_curve.pt1() || b.pt2() != m_curve.pt2() || b.pt3() != m_curve.pt3()
            || b.pt4() != m_curve.pt4()) {
            m_curve = b;
            m_length = 0.0 + b.length();
            m_parts.clear();
            m_known = true;
        }
        return true;
    }
    double tAtLength(double l)
    {
        const double error = 0.01;
        double t = 1.0;
        if (l > m_length || qFuzzyCompare(l, m_length))
            return t;
        t *= 0.5;
        double lastBigger = 1.0;
        while (true) {
            const double lLen = partLength(t);
            if (std::abs(lLen - l) < error)
                break;
            if (lLen < l) {
                // Too short goes half way to the last t that was too long; too long goes back to
                // half of t. For example 0.5 short, 0.75 long, 0.375 short, then 0.5625, until the
                // length is within 0.01.
                t += (lastBigger - t) * 0.5;
            } else {
                lastBigger = t;
                t -= t * 0.5;
            }
        }
        return t;
    }
    double partLength(double t)
    {
        // An exact match on a double works because every search starts at 0.5 and takes the same
        // kind of steps, so the same values of t come back bit for bit.
        const auto found = m_parts.find(t);
        if (found != m_parts.end())
            return found->second;
        QBezier right = m_curve;
        QBezier left;
        // The split cuts the left part off the curve it is called on, which is why it works on a
        // copy of m_curve.
        right.parameterSplitLeft(t, &left);
        const double length = left.length();
        // Bounds the memory for a curve asked about at very many lengths; dropping the table costs
        // only new measuring.
        if (m_parts.size() > 100000)
            m_parts.clear();
        m_parts.emplace(t, length);
        return length;
    }

    QBezier m_curve;
    double m_length = 0;
    bool m_known = false;
    std::unordered_map<double, double> m_parts;
};

// Each thread has its own cache, so no lock is needed. Two curves measured in turn on one thread
// push each other out.
thread_local CurveLengths curveLengths;

double fract(double x)
{
    // Going by floor puts negative numbers in the range too: -0.25 gives 0.75.
    return x - std::floor(x);
}

double lattice(double i, double j)
{
    return hash01(i * 57 + j * 131);
}

// The street nearest to v; the earlier one on a tie.
int nearest(const QList<double> &streets, double v)
{
    // Also gives 0 for an empty list, which is no valid index; at() below accepts it and returns
    // 0.0.
    if (streets.size() < 2)
        return 0;
    int best = 0;
    for (int i = 1; i < streets.size(); ++i) {
        if (std::abs(streets.at(i) - v) < std::abs(streets.at(best) - v))
            best = i;
    }
    return best;
}

double at(const QList<double> &streets, int i)
{
    return streets.isEmpty() ? 0.0 : streets.at(std::clamp(i, 0, int(streets.size()) - 1));
}

QColor withAlpha(QColor c, double factor)
{
    // Multiplies the alpha the colour already has, so a half transparent colour at factor 0.5 ends
    // at a quarter.
    c.setAlphaF(float(c.alphaF() * clamp01(factor)));
    return c;
}

} // namespace

double hash01(double x)
{
    return fract(std::sin(x * 127.1 + 311.7) * 43758.5453);
}

Solid translateMesh(Solid solid, Point3 offset)
{
    for (Face &f : solid) {
        for (Point3 &p : f) {
            p.x += offset.x;
            p.y += offset.y;
            p.z += offset.z;
        }
    }
    return solid;
}

// An odd number of negative factors mirrors the solid and so reverses the winding of its faces;
// orientFaces can set that right.
Solid scaleMesh(Solid solid, Point3 factors)
{
    for (Face &f : solid) {
        for (Point3 &p : f) {
            p.x *= factors.x;
            p.y *= factors.y;
            p.z *= factors.z;
        }
    }
    return solid;
}

// Sums over all edges, so corners slightly off one plane still give a sensible direction. The
// result is not of unit length but twice the area: a unit square in the xy plane gives (0, 0, 2).
// Fewer than three corners give zero.
Point3 faceNormal(const Face &face)
{
    Point3 n;
    const qsizetype count = face.size();
    for (qsizetype i = 0; i < count; ++i) {
        const Point3 &a = face.at(i);
        const Point3 &b = face.at((i + 1) % count);
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Turns faces to point away from the origin, so the solid must surround it: call this before
// translateMesh moves it. The corners are summed, not averaged, because only the sign of the
// product counts.
Solid orientFaces(Solid solid)
{
    for (Face &f : solid) {
        Point3 s;
        for (const Point3 &p : f) {
            s.x += p.x;
            s.y += p.y;
            s.z += p.z;
        }
        const Point3 n = faceNormal(f);
        if (n.x * s.x + n.y * s.y + n.z * s.z < 0)
            std::reverse(f.begin(), f.end());
    }
    return solid;
}

// Turns about x, then y, then z, in radians, each step using the results of the one before. The
// point passed in is changed as well as returned.
Point3 rotateXYZ(Point3 &p, double ax, double ay, double az)
{
    const double sx = std::sin(ax), cx = std::cos(ax);
    const double sy = std::sin(ay), cy = std::cos(ay);
    const double sz = std::sin(az), cz = std::cos(az);
    const double y1 = p.y * cx - p.z * sx;
    const double z1 = p.y * sx + p.z * cx;
    const double x2 = z1 * sy + p.x * cy;
    const double z2 = z1 * cy - p.x * sy;
    const double x3 = x2 * cz - y1 * sz;
    const double y3 = x2 * sz + y1 * cz;
    p = {x3, y3, z2};
    return p;
}

QPolygonF rotatePolygon(const QPolygonF &polygon, QPointF centre, double scale, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    QPolygonF out(polygon.size());
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF &p = polygon.at(i);
        // The turn and the scale are about the polygon's own origin, and centre is added last, so
        // the outline should be given around (0, 0).
        out[i] = centre + scale * QPointF(p.x() * c - p.y() * s, p.x() * s + p.y() * c);
    }
    return out;
}

QPolygonF starPolygon(int n, double rotation, double inner)
{
    QPolygonF out;
    if (n <= 0)
        return out;
    const bool star = inner > 0;
    const int m = star ? 2 * n : n;
    out.reserve(m);
    for (int i = 0; i < m; ++i) {
        // The quarter turn back puts the first corner at the top, as y grows downwards in
        // painting. Five corners with inner 0.45 give ten points 36 degrees apart, at radius 1 and
        // 0.45 by turns.
        const double a = i * 2 * M_PI / m + rotation - M_PI / 2;
        const double r = star && (i % 2 == 1) ? inner : 1.0;
        out.append(QPointF(std::cos(a) * r, std::sin(a) * r));
    }
    return out;
}

QPolygonF shapePolygon(int index)
{
    // The remainder of a negative number is negative in C++, so 8 is added before the second one:
    // -1 becomes 7. Multiples of 8 reach the default, a circle of 64 corners.
    switch (((index % 8) + 8) % 8) {
    case 1:
        return starPolygon(4, M_PI / 4, 0);
    case 2:
        return starPolygon(3, 0, 0);
    case 3:
        return starPolygon(5, 0, 0.45);
    case 4:
        return starPolygon(6, 0, 0);
    case 5:
        return heartPolygon();
    case 6:
        return starPolygon(4, 0, 0);
    case 7: {
        static const QPointF kPlus[] = {{-0.33, -1},   {0.33, -1},   {0.33, -0.33}, {1, -0.33},
                                        {1, 0.33},     {0.33, 0.33}, {0.33, 1},     {-0.33, 1},
                                        {-0.33, 0.33}, {-1, 0.33},   {-1, -0.33},   {-0.33, -0.33}};
        QPolygonF out;
        // The factor brings the arm corners, about 1.05 from the centre, inside the unit circle
        // that the star and polygon cases keep to.
        for (const QPointF &p : kPlus)
            out.append(p * 0.9);
        return out;
    }
    default:
        return starPolygon(64, 0, 0);
    }
}

QPolygonF squirclePolygon(double exponent, int n)
{
    QPolygonF out;
    if (n <= 0 || !(exponent > 0))
        return out;
    out.reserve(n);
    // Exponent 2 gives power 1, a circle. Exponent 4 gives 0.5, which moves the diagonal points
    // from 0.71 to about 0.84 on both axes, towards a square.
    const double power = 2 / exponent;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        const double c = std::cos(a), s = std::sin(a);
        // The power is taken of the absolute value and the sign put back, since pow of a negative
        // number with a fractional exponent is NaN.
        out.append(
            QPointF(std::copysign(std::pow(std::abs(c), power), c), std::copysign(std::pow(std::abs(s), power), s)));
    }
    return out;
}

// Spaces n points evenly along the outline as listed. The edge from the last point back to the
// first is not counted, so a closed shape must repeat its first point.
QPolygonF resamplePolygon(const QPolygonF &polygon, int n)
{
    QPolygonF out;
    if (n <= 0 || polygon.isEmpty())
        return out;
    if (polygon.size() < 2)
        return QPolygonF(n, polygon.first());
    const qsizetype count = polygon.size();
    QList<double> lengths(count);
    lengths[0] = 0;
    for (qsizetype k = 1; k < count; ++k) {
        const QPointF d = polygon.at(k) - polygon.at(k - 1);
        lengths[k] = lengths[k - 1] + std::hypot(d.x(), d.y());
    }
    const double total = lengths.last();
    out.reserve(n);
    qsizetype k = 1;
    for (int j = 0; j < n; ++j) {
        // The end itself is not sampled: a length of 10 with n 5 gives 0, 2, 4, 6 and 8, so a
        // closed ring does not get its start twice.
        const double a = j * total / n;
        // a only grows, so k never has to go back and the whole pass stays linear.
        while (k < count - 1 && a > lengths.at(k))
            ++k;
        // The lower limit avoids a division by zero where two neighbouring points coincide.
        const double f = (a - lengths.at(k - 1)) / std::max(lengths.at(k) - lengths.at(k - 1), 1e-9);
        out.append(polygon.at(k - 1) + (polygon.at(k) - polygon.at(k - 1)) * f);
    }
    return out;
}

QPainterPath curveThrough(const QList<QPointF> &points, double tension)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    const qsizetype m = points.size();
    path.moveTo(points.first());
    for (qsizetype k = 0; k + 1 < m; ++k) {
        // The end points stand in for their missing neighbours. Points at x 0, 6 and 12 with
        // tension 1 give the first piece control points at 1 and 4; tension 0 gives straight
        // pieces.
        const QPointF &p0 = points.at(std::max<qsizetype>(k - 1, 0));
        const QPointF &p1 = points.at(k);
        const QPointF &p2 = points.at(k + 1);
        const QPointF &p3 = points.at(std::min(k + 2, m - 1));
        path.cubicTo(p1 + (p2 - p0) * tension / 6, p2 - (p3 - p1) * tension / 6, p2);
    }
    return path;
}

QPolygonF gridRoute(const QList<double> &xs, const QList<double> &ys, double seed)
{
    constexpr int kMostSteps = 12;
    const int a = nearest(xs, 360);
    const int b = nearest(ys, 690);
    const int d = nearest(xs, 1240);
    const int c = nearest(ys, 300);
    QPolygonF route;
    route.append(QPointF(at(xs, a), at(ys, b)));
    int column = a;
    int row = b;
    double h = 2 * seed;
    bool horizontal = true;
    for (int step = 0; step < kMostSteps && (column != d || row != c); ++step) {
        if (horizontal && column != d) {
            // One to three streets, held to what is left so the column cannot overshoot. When the
            // column has arrived, a horizontal turn moves the row instead.
            const int r = 1 + int(3 * hash01(h - seed));
            column += std::clamp(d - column, -r, r);
        } else if (row != c) {
            const int r = 1 + int(2 * hash01(h));
            row += std::clamp(c - row, -r, r);
        }
        route.append(QPointF(at(xs, column), at(ys, row)));
        h += 1;
        horizontal = !horizontal;
    }
    const QPointF end(at(xs, d), at(ys, c));
    // Reached when the step limit ran out first: the route then goes straight across and along the
    // last street to its end.
    if (route.last() != end) {
        route.append(QPointF(at(xs, d), at(ys, row)));
        route.append(end);
    }
    return route;
}

double drawPathPart(QPainter &painter, const QPainterPath &path, double fraction, const QPen &pen)
{
    const double f = clamp01(fraction);
    if (f <= 0 || path.isEmpty())
        return 1;
    // 120 segments for the whole path and fewer for a part, so half of it takes 60 and the
    // segments stay about equally long.
    const int n = std::max(2, int(120 * f));
    QPolygonF line;
    line.reserve(n + 1);
    line.append(path.pointAtPercent(0));
    // The limit of 1.0 catches rounding in the last step, as pointAtPercent accepts only 0 to 1.
    for (int i = 1; i <= n; ++i)
        line.append(path.pointAtPercent(std::min(1.0, i * f / n)));
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
    painter.restore();
    return 1;
}

void strokeAlong(QPainter &painter, const QPainterPath &path, const QColor &colour, double width, double fraction)
{
    const double length = std::max(path.length(), 1.0);
    const double f = clamp01(fraction);
    const double w = width > 0 ? width : 1.0;
    QPen pen(colour, w, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    // Dash lengths count in pen widths. A path of 200 with width 4 and fraction 0.25 gets a dash
    // of 12.5 and a gap of 50; the gap is as long as the path, so no second dash shows. The small
    // minimum keeps the dash from being zero.
    pen.setDashPattern({std::max(length * f / w, 0.01), length / w});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    drawPathOnePass(painter, path);
}

namespace {

// The path's subpaths, each element copied as it stands.
QList<QPainterPath> subpathsOf(const QPainterPath &path)
{
    QList<QPainterPath> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out.append(QPainterPath());
            out.last().setFillRule(path.fillRule());
            out.last().moveTo(e.x, e.y);
        } else if (out.isEmpty()) {
            // Drawing before any move is unexpected; the empty list makes the caller paint the
            // path whole.
            return {};
        } else if (e.isLineTo()) {
            out.last().lineTo(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element a = path.elementAt(i + 1), b = path.elementAt(i + 2);
            out.last().cubicTo(e.x, e.y, a.x, a.y, b.x, b.y);
            i += 2;
        } else {
            return {};
        }
    }
    return out;
}

// The device pixels the box can touch under the transform, or an empty
// rectangle when a corner lies behind the eye.
QRectF deviceBox(const QTransform &m, const QRectF &box)
{
    if (m.type() == QTransform::TxProject) {
        for (const QPointF &p : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
            // This is the divisor of the perspective mapping, and at zero or below the mapped
            // point means nothing. The negated test turns NaN away as well.
            if (!(m.m13() * p.x() + m.m23() * p.y() + m.m33() > 1e-6))
                return {};
        }
    }
    const QRectF mapped = m.mapRect(box);
    // One infinite or NaN edge is enough to make the sum not finite, so a single test covers all
    // four.
    if (!std::isfinite(mapped.left() + mapped.right() + mapped.top() + mapped.bottom()))
        return {};
    // Whole pixels plus one of margin around the antialiased fringe.
    return QRectF(QPointF(std::floor(mapped.left()) - 1, std::floor(mapped.top()) - 1),
                  QPointF(std::ceil(mapped.right()) + 1, std::ceil(mapped.bottom()) + 1));
}

} // namespace

double percentAtLength(const QPainterPath &path, double length)
{
    return curveLengths.percentAtLength(path, length);
}

double lengthOf(const QPainterPath &path)
{
    return curveLengths.length(path);
}

void drawPathInPieces(QPainter &painter, const QPainterPath &path)
{
    const QPen pen = painter.pen();
    const bool stroked = pen.style() != Qt::NoPen;
    // Only Qt's own raster engine pays per band; other engines (printers,
    // recorders) get the path whole. Dashes run on across subpaths and
    // hairlines are sized on the device.
    const QPaintEngine *engine = painter.paintEngine();
    if (path.isEmpty() || !engine || engine->type() != QPaintEngine::Raster
        || (stroked && (pen.style() != Qt::SolidLine || pen.isCosmetic()))) {
        drawPathOnePass(painter, path);
        return;
    }
    QList<QPainterPath> pieces = subpathsOf(path);
    if (pieces.size() < 2) {
        drawPathOnePass(painter, path);
        return;
    }
    double reach = 0;
    if (stroked) {
        // The full pen width, twice what a plain stroke reaches, leaves room for square caps;
        // mitred corners can stick out further, up to the miter limit.
        reach = pen.widthF();
        if (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin)
            reach *= std::max(1.0, pen.miterLimit());
    }
    const QTransform m = painter.deviceTransform();
    QList<QRectF> boxes;
    boxes.reserve(pieces.size());
    for (const QPainterPath &piece : pieces) {
        // The box of the control points always contains the curve and is cheaper than its exact
        // bounds; being too large can only merge more pieces.
        const QRectF box = deviceBox(m, piece.controlPointRect().adjusted(-reach, -reach, reach, reach));
        if (box.isEmpty()) {
            drawPathOnePass(painter, path);
            return;
        }
        boxes.append(box);
    }
    // Pieces whose pixels may meet are drawn together, so overlaps and holes
    // fill as they did in the whole path.
    for (bool merged = true; merged;) {
        merged = false;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            for (qsizetype j = i + 1; j < pieces.size(); ++j) {
                if (!boxes.at(i).intersects(boxes.at(j)))
                    continue;
                pieces[i].addPath(pieces.at(j));
                boxes[i] |= boxes.at(j);
                pieces.removeAt(j);
                boxes.removeAt(j);
                merged = true;
                // The removal moved the next piece into slot j, so that slot has to be looked at
                // again.
                --j;
            }
        }
    }
    if (pieces.size() < 2) {
        drawPathOnePass(painter, path);
        return;
    }
    // Pieces wholly off the device leave no ink.
    const QPaintDevice *device = painter.device();
    const QRectF picture = device ? QRectF(0, 0, device->width(), device->height()) : QRectF();
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // If the device has no known size, every piece is drawn.
        if (picture.isEmpty() || boxes.at(i).intersects(picture))
            drawPathOnePass(painter, pieces.at(i));
    }
}

double valueNoise(double x, double y)
{
    const double i = std::floor(x), j = std::floor(y);
    const double u = x - i, v = y - j;
    // These weights are flat at 0 and 1, so neighbouring cells join without a crease: 0.25 becomes
    // 0.15625 and 0.5 stays 0.5. On whole coordinates the result is the lattice value itself.
    const double su = u * u * (3 - 2 * u), sv = v * v * (3 - 2 * v);
    const double p = lattice(i, j), q = lattice(i + 1, j), r = lattice(i, j + 1), s = lattice(i + 1, j + 1);
    const double a = p + (q - p) * su;
    const double b = r + (s - r) * su;
    return a + (b - a) * sv;
}

// With edge0 above edge1 the step falls instead of rising: edges 10 and 0 at x 2 give 0.8,
// smoothed to 0.896.
double smoothStep(double edge0, double edge1, double x)
{
    // Equal edges make a step at the edge.
    const double c = edge1 != edge0 ? clamp01((x - edge0) / (edge1 - edge0)) : (x >= edge0 ? 1.0 : 0.0);
    return c * c * (3 - 2 * c);
}

QColor mixColours(const QColor &colour, double factor)
{
    // An infinite or NaN factor counts as 0 and gives black. Factors above 1 brighten until a
    // channel is full, and the alpha is kept.
    const double f = std::isfinite(factor) ? factor : 0.0;
    QColor out = colour.toRgb();
    out.setRgbF(float(clamp01(colour.redF() * f)), float(clamp01(colour.greenF() * f)),
                float(clamp01(colour.blueF() * f)), colour.alphaF());
    return out;
}

QColor blendColours(const QColor &from, const QColor &to, double factor)
{
    // Held to 0 to 1, so an overshooting ease cannot go past either colour.
    const double f = clamp01(factor);
    QColor out;
    out.setRgbF(float(from.redF() + (to.redF() - from.redF()) * f),
                float(from.greenF() + (to.greenF() - from.greenF()) * f),
                float(from.blueF() + (to.blueF() - from.blueF()) * f),
                float(from.alphaF() + (to.alphaF() - from.alphaF()) * f));
    return out;
}

QColor fadeColour(const QColor &colour, double factor)
{
    return withAlpha(colour, factor);
}

void drawCursor(QPainter &painter, QPointF at, double size, double opacity)
{
    const double s = size;
    QPainterPath path;
    // The tip lies on the origin, so after the translation it sits exactly on the given point, and
    // the rotation swings the rest around it.
    path.moveTo(0, 0);
    path.lineTo(0.35 * s, -0.55 * s);
    path.lineTo(0.62 * s, -0.3 * s);
    path.closeSubpath();
    path.addRect(QRectF(0.38 * s, -0.95 * s, 0.28 * s, 0.5 * s));
    painter.save();
    painter.translate(at);
    painter.rotate(30);
    painter.setPen(QPen(withAlpha(QColor(14, 15, 19), opacity), 0.06 * s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(withAlpha(Qt::white, opacity));
    painter.drawPath(path);
    painter.restore();
}

void drawPlane(QPainter &painter, QPointF at, double angle, double size, double opacity)
{
    static const QPointF kOutline[] = {{0.6, 0},       {0.35, -0.07}, {-0.05, -0.07}, {-0.3, -0.55}, {-0.42, -0.55},
                                       {-0.28, -0.07}, {-0.5, -0.07}, {-0.62, -0.25}, {-0.7, -0.25}, {-0.62, 0},
                                       {-0.7, 0.25},   {-0.62, 0.25}, {-0.5, 0.07},   {-0.28, 0.07}, {-0.42, 0.55},
                                       {-0.3, 0.55},   {-0.05, 0.07}, {0.35, 0.07}};
    QPolygonF plane;
    for (const QPointF &p : kOutline)
        plane.append(p * size);
    painter.save();
    painter.translate(at);
    // The nose lies along positive x, so 0 degrees flies to the right and positive angles turn
    // clockwise on screen.
    painter.rotate(angle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::white, opacity));
    painter.drawPolygon(plane);
    painter.restore();
}

void drawHandle(QPainter &painter, QPointF at, double size, const QColor &colour, double opacity)
{
    painter.save();
    painter.setPen(
        QPen(withAlpha(mixColours(colour, 0.6), opacity), 0.18 * size, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(withAlpha(colour, opacity));
    // The outline is centred on the edge and adds 0.09 of the size on each side: a handle of 10
    // measures 11.8 across.
    painter.drawRect(QRectF(at.x() - size / 2, at.y() - size / 2, size, size));
    painter.restore();
}

} // namespace editor
