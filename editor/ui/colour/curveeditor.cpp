/*
 * Draws the tone curves on a square plot and turns mouse actions into changes of the current
 * channel's points. A press grabs a point or adds one on the curve, moves drag it between its
 * neighbours and the release ends the drag, with notify repainting and reporting to the owner.
 * Points run from 0 to 1 with y upwards; toWidget and toCurve convert between them and pixels. The
 * handlers share m_dragIndex: while it is 0 or more, setCurves leaves the lists alone, so lists
 * sent back by the owner can't disturb a drag.
 */
#include "editor/ui/colour/curveeditor.h"

#include "editor/effects/gradestages.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Leaves room for the handles of points on the plot's edge, which reach 5 pixels beyond it.
constexpr double kMargin = 8;
constexpr double kHitRadius = 8;
constexpr double kPointGap = 0.01;
constexpr double kPointRadius = 5;
const QColor kBackground(10, 11, 13);

} // namespace

CurveEditor::CurveEditor(QWidget *parent)
    : QWidget(parent)
{
}

CurveEditor::~CurveEditor() = default;

QColor CurveEditor::channelColor(int channel)
{
    static const QColor colors[4] = {{235, 237, 240}, {240, 80, 80}, {80, 210, 110}, {90, 150, 255}};
    return colors[std::clamp(channel, 0, 3)];
}

void CurveEditor::setCurves(const Curves &curves)
{
    if (m_dragIndex < 0)
        m_curves = curves;
    update();
}

void CurveEditor::setChannel(int channel)
{
    m_channel = std::clamp(channel, 0, 3);
    // The old index counted in the previous channel's list.
    m_hoverIndex = -1;
    update();
}

QRectF CurveEditor::plotRect() const
{
    // The square is centred across but starts at the top margin: a widget of 300 by 216 gives a
    // side of 200 at (50, 8).
    const double side = std::min(height() - 2 * kMargin, width() - 2 * kMargin);
    return QRectF((width() - side) / 2, kMargin, side, side);
}

QPointF CurveEditor::toWidget(QPointF c) const
{
    const QRectF r = plotRect();
    return QPointF(r.left() + r.width() * c.x(), r.bottom() - r.width() * c.y());
}

QPointF CurveEditor::toCurve(QPointF pos) const
{
    const QRectF r = plotRect();
    // A widget too small for the margins has no positive side; dividing by 1 avoids a division by
    // zero.
    const double side = r.width() > 0 ? r.width() : 1;
    return QPointF(std::clamp((pos.x() - r.left()) / side, 0.0, 1.0),
                   std::clamp((r.bottom() - pos.y()) / side, 0.0, 1.0));
}

int CurveEditor::pointAt(QPointF pos) const
{
    const QList<QPointF> &points = m_curves[m_channel];
    for (int i = 0; i < points.size(); ++i) {
        const QPointF d = toWidget(points.at(i)) - pos;
        // Where handles overlap, the point with the lower index is taken.
        if (std::hypot(d.x(), d.y()) <= kHitRadius)
            return i;
    }
    return -1;
}

QList<QPointF> &CurveEditor::editablePoints()
{
    QList<QPointF> &points = m_curves[m_channel];
    // An empty list stands for the straight line. It gets its two end points here, so that there
    // is something to grab and to insert between.
    if (points.isEmpty())
        points = {QPointF(0, 0), QPointF(1, 1)};
    return points;
}

QPainterPath CurveEditor::curvePath(int channel) const
{
    const std::array<uint8_t, 256> table = curveTable(m_curves[std::clamp(channel, 0, 3)]);
    QPainterPath path;
    for (int i = 0; i < 256; ++i) {
        const QPointF at = toWidget(QPointF(i / 255.0, table[i] / 255.0));
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    return path;
}

void CurveEditor::drawCurve(QPainter &p, int channel, double opacity, double penWidth) const
{
    QColor c = channelColor(channel);
    c.setAlphaF(float(opacity));
    p.setPen(QPen(c, penWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curvePath(channel));
}

void CurveEditor::notify(bool finished)
{
    QList<QPointF> points = m_curves[m_channel];
    // The reverse of editablePoints: an exact straight line is reported as an empty list. Only the
    // copy is cleared, so the index of a running drag stays valid.
    if (points.size() == 2 && points.at(0) == QPointF(0, 0) && points.at(1) == QPointF(1, 1))
        points.clear();
    update();
    if (m_onCurveChanged)
        m_onCurveChanged(m_channel, points, finished);
}

void CurveEditor::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // The margin counts as part of the plot, so end points on its edge can be caught from outside.
    if (!isEnabled() || !plotRect().adjusted(-kMargin, -kMargin, kMargin, kMargin).contains(pos))
        return;
    QList<QPointF> &points = editablePoints();
    const int i = pointAt(pos);
    if (event->button() == Qt::RightButton) {
        // Only inner points can be removed; the curve keeps its two ends. A miss, -1, fails the
        // same test.
        if (i > 0 && i < points.size() - 1) {
            points.removeAt(i);
            m_hoverIndex = -1;
            notify(true);
        }
        return;
    }
    if (i >= 0) {
        m_dragIndex = i;
        notify(false);
        return;
    }
    const double x = toCurve(pos).x();
    const std::array<uint8_t, 256> table = curveTable(points);
    // The new point takes its height from the curve, not from the mouse, so adding it hardly
    // changes the shape. An x of 0.5 reads table entry 128.
    const double y = table[std::clamp(int(std::lround(255 * x)), 0, 255)] / 255.0;
    int at = 0;
    while (at < points.size() && points.at(at).x() < x)
        ++at;
    // Nothing is added before the first or after the last point. With points at 0, 0.4 and 1, an x
    // of 0.7 gives index 2.
    if (at == 0 || at == points.size())
        return;
    points.insert(at, QPointF(x, y));
    m_dragIndex = at;
    notify(false);
}

void CurveEditor::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (m_dragIndex < 0) {
        const int hover = pointAt(pos);
        if (hover != m_hoverIndex) {
            m_hoverIndex = hover;
            update();
        }
        return;
    }
    QList<QPointF> &points = editablePoints();
    // The list can be shorter than the index if the channel was switched during the drag.
    if (m_dragIndex >= points.size())
        return;
    QPointF c = toCurve(pos);
    const int last = int(points.size()) - 1;
    if (m_dragIndex == 0) {
        if (last > 0)
            c.setX(std::min(c.x(), points.at(1).x() - kPointGap));
    } else if (m_dragIndex == last) {
        c.setX(std::max(c.x(), points.at(last - 1).x() + kPointGap));
    } else {
        // Between neighbours at 0.25 and 0.5 the point stays within 0.26 and 0.49, which keeps the
        // list sorted by x.
        c.setX(std::min(c.x(), points.at(m_dragIndex + 1).x() - kPointGap));
        c.setX(std::max(c.x(), points.at(m_dragIndex - 1).x() + kPointGap));
    }
    points[m_dragIndex] = c;
    notify(false);
}

void CurveEditor::mouseReleaseEvent(QMouseEvent *)
{
    if (m_dragIndex < 0)
        return;
    // Cleared before the report, so that a setCurves call made from the callback is accepted.
    m_dragIndex = -1;
    notify(true);
}

void CurveEditor::mouseDoubleClickEvent(QMouseEvent *)
{
    // The presses of a double click may already have added or grabbed a point; clearing the list
    // drops that too. The release that follows finds no drag and reports nothing.
    m_curves[m_channel].clear();
    m_dragIndex = -1;
    m_hoverIndex = -1;
    notify(true);
}

void CurveEditor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = plotRect();
    p.setPen(Qt::NoPen);
    p.setBrush(kBackground);
    p.drawRoundedRect(r, 6, 6);

    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    for (double f : {0.25, 0.5, 0.75}) {
        p.drawLine(QPointF(r.left() + r.width() * f, r.top()), QPointF(r.left() + r.width() * f, r.bottom()));
        p.drawLine(QPointF(r.left(), r.top() + r.height() * f), QPointF(r.right(), r.top() + r.height() * f));
    }
    p.setPen(QPen(QColor(255, 255, 255, 30), 1, Qt::DashLine));
    p.drawLine(r.bottomLeft(), r.topRight());

    for (int c = 0; c < 4; ++c) {
        if (c != m_channel && !m_curves[c].isEmpty())
            drawCurve(p, c, 0.35, 1.2);
    }
    drawCurve(p, m_channel, 1.0, 2.0);

    const QColor color = channelColor(m_channel);
    // An untouched channel has an empty list, so its line is drawn without handles.
    const QList<QPointF> &points = m_curves[m_channel];
    for (int i = 0; i < points.size(); ++i) {
        p.setPen(QPen(color, 1.5));
        p.setBrush(i == m_dragIndex || i == m_hoverIndex ? color : kBackground);
        p.drawEllipse(toWidget(points.at(i)), kPointRadius, kPointRadius);
    }
}

} // namespace editor
