/*
 * Stands a flat outline up in a perspective view and paints it as a solid body. Points go from
 * text units through the view matrix into camera space, then through a perspective divide onto the
 * scaled picture. paintExtruded fits projective transforms for the front plane at z = 0 and the
 * far plane at z = depth, then paints in strict order: cap, side walls from far to near, and last
 * the caller's face. That order does the hiding, since there is no depth buffer.
 */
#include "editor/graphics/titles/extrusion.h"

#include <QPainter>
#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor {

namespace {

// Smallest camera depth accepted. project() divides by z without checking, so its callers must
// reject nearer points first.
constexpr double kNearest = 1.0;

QVector3D toCamera(const TitleView &view, double x, double y, double z)
{
    return view.matrix.map(QVector3D(float(x), float(y), float(z)));
}

// The scale applies after the centre is added, so focal and centre are in unscaled units: x 50, z
// 500, focal 1000, centreX 960 and scale 0.5 give (100 + 960) * 0.5 = 530.
QPointF project(const TitleView &view, double scale, const QVector3D &p)
{
    return QPointF((p.x() * view.focal / p.z() + view.centreX) * scale,
                   (p.y() * view.focal / p.z() + view.centreY) * scale);
}

// A vector too short to have a direction becomes zero, so a wall with such a normal gets no light
// instead of a division by nearly zero.
QVector3D normalised(const QVector3D &v)
{
    const float length = v.length();
    if (std::abs(length - 1.0f) <= 1e-5f)
        return v;
    if (length < 1e-5f)
        return {};
    return v / length;
}

} // namespace

QColor lerpColour(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

std::optional<QTransform> planeTransform(const QRectF &rect, const TitleView &view, double scale, double z)
{
    const QPointF corners[] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    QPolygonF flat;
    QPolygonF projected;
    for (const QPointF &c : corners) {
        const QVector3D p = toCamera(view, c.x(), c.y(), z);
        if (p.z() < kNearest)
            return std::nullopt;
        flat << c;
        projected << project(view, scale, p);
    }
    QTransform t;
    // Fails too when no projective map fits the corners.
    if (!QTransform::quadToQuad(flat, projected, t))
        return std::nullopt;
    return t;
}

bool paintExtruded(QPainter &painter, const QPainterPath &outline, const TitleView &view, double scale,
                   const ExtrudeStyle &style, const std::function<void(QPainter &)> &face)
{
    const QRectF b = outline.boundingRect();
    if (b.isEmpty())
        return false;
    const std::optional<QTransform> t0 = planeTransform(b, view, scale, 0);
    if (!t0)
        return false;
    const double depth = style.depth;
    std::optional<QTransform> t1;
    // A depth under 0.5 counts as flat: no far plane and no walls.
    if (depth >= 0.5)
        t1 = planeTransform(b, view, scale, depth);
    const QVector3D centre = toCamera(view, b.center().x(), b.center().y(), 0);
    const QVector3D direction = view.matrix.mapVector(QVector3D(0, 0, -1));
    // The front normal is compared with the line from the camera to the text's centre: centre (0,
    // 0, 500) and normal (0, 0, -1) give 500, so the front is seen.
    const bool facing = -QVector3D::dotProduct(centre, direction) > 0;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const auto fillUnder = [&](const QTransform &t) {
        painter.save();
        painter.setTransform(t, true);
        painter.fillPath(outline, style.backColour);
        painter.restore();
    };
    if (style.backCap) {
        if (!facing)
            fillUnder(*t0);
        else if (t1)
            fillUnder(*t1);
    }
    if (depth >= 0.5) {
        const QVector3D light = normalised(QVector3D(-0.45f, -0.65f, -0.6f));
        std::vector<ExtrudeFace> walls;
        // Curves arrive flattened, and each straight piece becomes one wall.
        for (const QPolygonF &polygon : outline.toSubpathPolygons()) {
            for (int k = 0; k + 1 < polygon.size(); ++k) {
                const QPointF p0 = polygon.at(k);
                const QPointF p1 = polygon.at(k + 1);
                if (QLineF(p0, p1).length() < 0.01)
                    continue;
                const QVector3D a = toCamera(view, p0.x(), p0.y(), 0);
                const QVector3D bf = toCamera(view, p1.x(), p1.y(), 0);
                const QVector3D c = toCamera(view, p0.x(), p0.y(), depth);
                const QVector3D e = toCamera(view, p1.x(), p1.y(), depth);
                if (a.z() < kNearest || bf.z() < kNearest || c.z() < kNearest || e.z() < kNearest)
                    continue;
                const QVector3D n = normalised(QVector3D::crossProduct(bf - a, c - a));
                // The sign is dropped because the normal's side depends on the contour's winding.
                const double lit = std::abs(QVector3D::dotProduct(n, light));
                // With lit 0.9 the mix is 0.915 towards nearColour, then 0.2 towards the
                // highlight.
                QColor colour = lerpColour(style.farColour, style.nearColour, 0.85 * lit + 0.15);
                if (lit > 0.8)
                    colour = lerpColour(colour, style.highlight, (lit - 0.8) * 2);
                if (style.faceColour)
                    colour = style.faceColour(colour, lit);
                ExtrudeFace wall;
                // Corners run around the wall; a, bf, c, e would cross itself.
                wall.quad << project(view, scale, a) << project(view, scale, bf) << project(view, scale, e)
                          << project(view, scale, c);
                wall.distance = (a + bf + c + e).length() * 0.25f;
                wall.colour = colour;
                walls.push_back(std::move(wall));
            }
        }
        // Farthest first, so nearer walls cover those behind.
        std::sort(walls.begin(), walls.end(),
                  [](const ExtrudeFace &x, const ExtrudeFace &y) { return x.distance > y.distance; });
        const double penWidth = std::max(0.8 * scale, 0.6);
        for (const ExtrudeFace &wall : walls) {
            if (style.edgePen && style.edgePen(wall.colour))
                painter.setPen(QPen(wall.colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            else
                painter.setPen(Qt::NoPen);
            painter.setBrush(wall.colour);
            painter.drawPolygon(wall.quad, Qt::OddEvenFill);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::NoBrush);
    }
    // The face goes on the end turned to the viewer, or on the front plane when there is no far
    // one.
    const QTransform &chosen = facing || !t1 ? *t0 : *t1;
    painter.save();
    painter.setTransform(chosen, true);
    face(painter);
    painter.restore();
    painter.restore();
    return true;
}

} // namespace editor
