/*
 * Paints the drawings of a replay clip over its picture and moves them along tracked paths.
 * paintTelestration picks the marks due at a clip position, gets their points from pointsAt,
 * scales them from 0..1 to pixels and hands each mark to the painter for its kind. Paths have to
 * be in the order that anchors gives, since pointsAt reads them by index. The painters share a pen
 * width derived from the picture height and a draw-in progress.
 */
#include "studio/engine/telestration.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinWidth = 3;
constexpr double kWidthPerHeight = 0.008;
constexpr double kMinSize = 8;
constexpr double kStrokeDoneAt = 0.8; // arrows, lines and pens are drawn in at 80 % of the progress
constexpr double kRingDoneAt = 0.85;
constexpr int kShadowAlpha = 150;

QColor withAlphaTimes(QColor c, double factor)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * factor, 0.0, 1.0)));
    return c;
}

QPen outlinePen(double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    return QPen(QColor(0, 0, 0, kShadowAlpha), width, Qt::SolidLine, cap, join);
}

bool isArrowOrLine(int kind)
{
    return kind == int(TeleKind::Arrow) || kind == int(TeleKind::Line);
}

} // namespace

// Interpolates between neighbouring frames: 2.25 gives path[2] plus a quarter of the way to
// path[3]. Positions outside the path hold its first or last point, and an empty path gives the
// origin.
QPointF pathPointAt(const QList<QPointF> &path, double x)
{
    if (path.isEmpty())
        return QPointF(0, 0);
    const int n = int(path.size());
    x = std::clamp(x, 0.0, double(n - 1));
    const int i = int(std::floor(x));
    const int j = std::min(i + 1, n - 1);
    return path[i] + (path[j] - path[i]) * (x - i);
}

QList<QPointF> TeleMark::pointsAt(double position) const
{
    if (!follow || paths.isEmpty() || points.isEmpty())
        return points;
    // Each end follows its own path, so the mark can turn and stretch; with a single path both
    // ends read it.
    if (isArrowOrLine(kind))
        return {pathPointAt(paths[0], position), pathPointAt(paths[paths.size() > 1 ? 1 : 0], position)};
    // Other kinds shift as a whole by how far the anchor has moved since the start frame, which
    // keeps their shape and size.
    const QPointF d = pathPointAt(paths[0], position) - pathPointAt(paths[0], start);
    QList<QPointF> moved;
    moved.reserve(points.size());
    for (const QPointF &p : points)
        moved.append(p + d);
    return moved;
}

QList<QPointF> TeleMark::anchors() const
{
    if (points.isEmpty())
        return {};
    switch (TeleKind(kind)) {
    case TeleKind::Arrow:
    case TeleKind::Line:
        return {points.first(), points.last()};
    case TeleKind::Ring:
    case TeleKind::Spot:
        return {points.first()};
    case TeleKind::Pen: {
        QPointF sum;
        for (const QPointF &p : points)
            sum += p;
        return {sum / double(points.size())};
    }
    }
    return {};
}

void strokeWithShadow(QPainter &painter, const QPainterPath &path, const QColor &color, double width, double opacity)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, int(std::lround(opacity * kShadowAlpha))), 1.9 * width, Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(
        QPen(withAlphaTimes(color, std::clamp(opacity, 0.0, 1.0)), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

void paintArrowOrLine(QPainter &painter, const QPointF &from, const QPointF &to, const QColor &color, double width,
                      double progress, bool head)
{
    // Progress 0.4 draws half the length.
    const double f = std::clamp(progress / kStrokeDoneAt, 0.0, 1.0);
    const double L = QLineF(from, to).length();
    // Also keeps the division by L away from zero.
    if (L < 2 || f <= 0)
        return;
    const QPointF u = (to - from) / L;
    const QPointF tip = from + (to - from) * f;
    const double D = L * f;
    const double H = 4.2 * width;
    // The head waits until the drawn part is longer than the head, or its base would lie behind
    // the start.
    const bool withHead = head && D > H;
    QPainterPath shaft(from);
    // Stops short of the tip, so the round cap ends beneath the head instead of sticking out past
    // its point.
    shaft.lineTo(withHead ? tip - u * (0.6 * H) : tip);
    strokeWithShadow(painter, shaft, color, width, 1);
    if (withHead) {
        const QPointF n(-u.y(), u.x());
        QPolygonF triangle;
        triangle << tip << tip - u * H + n * (0.62 * H) << tip - u * H - n * (0.62 * H);
        painter.setPen(outlinePen(0.7 * width, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(color);
        painter.drawPolygon(triangle, Qt::OddEvenFill);
    }
    if (!head && f >= 1) {
        painter.setPen(outlinePen(0.6 * width, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(color);
        painter.drawEllipse(from, 1.3 * width, 1.3 * width);
        painter.drawEllipse(to, 1.3 * width, 1.3 * width);
    }
}

void paintSpotlight(QPainter &painter, const QRectF &picture, const QPointF &centre, double radius, const QColor &color,
                    double width, double progress)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    if (p <= 0)
        return;
    const QRectF e(centre.x() - radius, centre.y() - 1.55 * radius, 2 * radius, 3.1 * radius);
    QPainterPath dark;
    // Odd-even filling leaves the ellipse open, as it lies inside both shapes. Where it reaches
    // beyond the picture, the clip set by paintTelestration hides the fill.
    dark.setFillRule(Qt::OddEvenFill);
    dark.addRect(picture);
    dark.addEllipse(e);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(std::lround(p * kShadowAlpha))));
    painter.drawPath(dark);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlphaTimes(color, p), 0.55 * width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawEllipse(e);
}

namespace {

void paintRing(QPainter &painter, const QPointF &c, double l, const QColor &color, double w, double m)
{
    const double sweep = std::clamp(m / kRingDoneAt, 0.0, 1.0) * 360.0;
    if (sweep <= 0)
        return;
    const QRectF box(c.x() - l, c.y() - 0.38 * l, 2 * l, 0.76 * l);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlphaTimes(color, std::clamp(std::clamp(m, 0.0, 1.0) * 0.28, 0.0, 1.0)));
    painter.drawEllipse(box);
    QPainterPath outline;
    // Qt counts degrees counter-clockwise from three o'clock, so the outline starts at the bottom.
    // Without the move, arcTo would draw a line from the origin.
    outline.arcMoveTo(box, -90);
    outline.arcTo(box, -90, sweep);
    strokeWithShadow(painter, outline, color, w, 1);
}

void paintPen(QPainter &painter, const QList<QPointF> &p, const QColor &color, double w, double m)
{
    const int n = int(p.size());
    // Progress sets how many points are joined: 10 points at 0.4 give 5. p must not be empty;
    // paintTelestration skips such marks.
    int k = int(std::ceil(n * std::clamp(m / kStrokeDoneAt, 0.0, 1.0)));
    k = k > n ? n : std::max(k, 1);
    QPainterPath path(p[0]);
    if (k == 1)
        path.lineTo(p[0] + QPointF(0.1, 0)); // a tap shows as a round dot
    for (int i = 1; i < k; ++i)
        path.lineTo(p[i]);
    strokeWithShadow(painter, path, color, w, 1);
}

} // namespace

void paintTelestration(const QList<TeleMark> &marks, QPainter &painter, const QRectF &picture, double position,
                       const QList<double> &progress)
{
    if (marks.isEmpty())
        return;
    const double h = picture.height();
    // A height of 1080 gives 8.64 pixels; the minimum takes over below 375.
    const double w = std::max(kMinWidth, kWidthPerHeight * h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(picture, Qt::ReplaceClip);
    QList<QPointF> p;
    // Spotlights go first, so their darkening does not cover the other drawings.
    for (const bool spots : {true, false}) {
        for (int j = 0; j < marks.size(); ++j) {
            const TeleMark &mark = marks[j];
            // A mark shows from half a frame before its start: one drawn on frame 10 appears at
            // 9.5.
            if ((mark.kind == int(TeleKind::Spot)) != spots || mark.points.isEmpty() || mark.start - 0.5 > position)
                continue;
            // A mark beyond the end of a non-empty progress list counts as not begun and is
            // skipped.
            const double m = progress.isEmpty() ? 1.0 : (j < progress.size() ? progress[j] : 0.0);
            if (m <= 0)
                continue;
            p = mark.pointsAt(position);
            for (QPointF &q : p)
                q = QPointF(picture.left() + picture.width() * q.x(), picture.top() + picture.height() * q.y());
            // The distance between first and last point is the radius of a ring or spot, so a
            // single point gets the 8 pixel minimum.
            const double l = p.size() < 2 ? kMinSize : std::max(kMinSize, QLineF(p.first(), p.last()).length());
            switch (TeleKind(mark.kind)) {
            case TeleKind::Arrow:
            case TeleKind::Line:
                paintArrowOrLine(painter, p.first(), p.last(), mark.color, w, m, mark.kind == int(TeleKind::Arrow));
                break;
            case TeleKind::Ring:
                paintRing(painter, p.first(), l, mark.color, w, m);
                break;
            case TeleKind::Pen:
                paintPen(painter, p, mark.color, w, m);
                break;
            case TeleKind::Spot:
                paintSpotlight(painter, picture, p.first(), l, mark.color, w, m);
                break;
            }
        }
    }
    painter.restore();
}
