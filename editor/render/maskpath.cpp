/*
 * Turns mask points into painter paths, either closed outlines or the outline of a brush stroke.
 * Points and handles for a frame are first scaled into picture space, then the mask's kind picks
 * stroking or a closed shape. NaN carries meaning in both lists: in a stroke's points it separates
 * strokes, and in a handle it marks a sharp corner. A zero handle instead asks for an automatic
 * tangent when smoothing is on.
 */
#include "editor/render/maskpath.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace editor {
namespace {

bool isNan(QPointF p)
{
    return std::isnan(p.x()) || std::isnan(p.y());
}

// Strokes as lines; a lone point gets a 0.01 px tail so that it strokes as a dot.
QPainterPath strokeLines(const QPolygonF &points)
{
    QPainterPath path;
    bool open = false;
    for (const QPointF &p : points) {
        if (std::isnan(p.x())) {
            open = false;
            continue;
        }
        // The short tail stays in longer strokes too, as their first segment.
        if (!open) {
            path.moveTo(p);
            path.lineTo(p + QPointF(0.01, 0));
            open = true;
        } else {
            path.lineTo(p);
        }
    }
    return path;
}

QPainterPath strokeOutline(const QPolygonF &points, double width)
{
    QPainterPathStroker stroker;
    // Widths below one pixel are raised to 1, so a thin brush at a small scale still leaves a
    // mark.
    stroker.setWidth(std::max(width, 1.0));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(strokeLines(points)).simplified();
}

} // namespace

QPainterPath maskPathAt(const Mask &mask, double frame, double scale, QPointF centre)
{
    QPolygonF points = mask.pointsAt(frame);
    QList<QPointF> handles = mask.handlesAt(frame);
    for (QPointF &p : points)
        if (!std::isnan(p.x()))
            p = p * scale + centre;
    // Handles are offsets from their point, so they are scaled but not shifted by centre.
    for (QPointF &h : handles)
        if (!isNan(h))
            h *= scale;
    if (mask.kind == 1)
        return strokeOutline(points, scale * mask.brush);
    if (points.size() > 2)
        return maskShapePath(points, handles, mask.smooth);
    return QPainterPath();
}

QPainterPath maskShapePath(const QPolygonF &points, const QList<QPointF> &handles, bool smooth)
{
    const qsizetype n = points.size();
    // A NaN handle counts as set, otherwise a shape whose only edits are corners would be smoothed
    // all over.
    const bool anyHandle = std::any_of(handles.begin(), handles.end(),
                                       [](QPointF h) { return isNan(h) || h != QPointF(0, 0); });
    if (handles.size() != n || !anyHandle || n <= 2)
        return smoothPath(points, smooth);
    // Wraps round the closed shape; the second addition is needed because % keeps the sign: with n
    // = 4, i = -1 gives 3.
    const auto at = [&](qsizetype i) { return points[((i % n) + n) % n]; };
    const auto out = [&](qsizetype k) -> QPointF {
        const QPointF h = handles[((k % n) + n) % n];
        if (isNan(h))
            return QPointF(0, 0);
        if (h == QPointF(0, 0) && smooth)
            return (at(k + 1) - at(k - 1)) / 6;
        return h;
    };
    QPainterPath path;
    path.moveTo(points[0]);
    // One handle serves both sides of a point, added when leaving and subtracted when arriving,
    // which keeps the tangent continuous. The step i = n draws the closing curve back to point 0.
    for (qsizetype i = 1; i <= n; ++i)
        path.cubicTo(at(i - 1) + out(i - 1), at(i) - out(i), at(i));
    path.closeSubpath();
    return path;
}

QPainterPath smoothPath(const QPolygonF &points, bool smooth)
{
    const qsizetype n = points.size();
    QPainterPath path;
    if (n < 2)
        return path;
    const auto at = [&](qsizetype i) { return points[((i % n) + n) % n]; };
    path.moveTo(points[0]);
    if (smooth && n > 2) {
        for (qsizetype i = 1; i <= n; ++i)
            path.cubicTo(at(i - 1) + (at(i) - at(i - 2)) / 6, at(i) - (at(i + 1) - at(i - 1)) / 6, at(i));
    } else {
        for (qsizetype i = 1; i < n; ++i)
            path.lineTo(points[i]);
    }
    path.closeSubpath();
    return path;
}

QPainterPath bezierPath(const QPolygonF &points, const QList<QPointF> &handles, bool autoSmooth)
{
    const qsizetype n = points.size();
    QPainterPath path;
    if (n < 2)
        return path;
    const auto out = [&](qsizetype k) -> QPointF {
        const QPointF h = handles.size() == n ? handles[k] : QPointF(0, 0);
        if (isNan(h))
            return QPointF(0, 0);
        if (h == QPointF(0, 0) && autoSmooth) {
            // An end point has one neighbour, so the difference spans one segment, not two: evenly
            // spaced x values 0, 12, 24 give 12 / 3 = 4 at the end and 24 / 6 = 4 in the middle.
            const double d = (k == 0 || k == n - 1) ? 3 : 6;
            return (points[std::min(k + 1, n - 1)] - points[std::max<qsizetype>(k - 1, 0)]) / d;
        }
        return h;
    };
    path.moveTo(points[0]);
    for (qsizetype i = 0; i + 1 < n; ++i)
        path.cubicTo(points[i] + out(i), points[i + 1] - out(i + 1), points[i + 1]);
    return path;
}

QPainterPath strokePath(const QPolygonF &points, double width)
{
    return strokeOutline(points, width);
}

} // namespace editor
