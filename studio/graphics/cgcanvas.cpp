/*
 * Edits one CG page by mouse and keys and paints it. Pointer positions go through toPage into
 * units of 1920 by 1080, in which picking, dragging and nudging change the objects m_page points
 * to; painting maps back through the same pageRect. A press stores the object's rectangle and the
 * point, and moves work from these two until the release clears m_drag. Changes are written
 * straight into the page and then announced by a signal.
 */
#include "studio/graphics/cgcanvas.h"

#include "common/look.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so drags to either side round alike.
double roundAway(double v) { return std::round(v); }

} // namespace

CgCanvas::CgCanvas(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(480, 270);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only with a button held, and the corner cursors would not
    // show on hover.
    setMouseTracking(true);
}

// A widget of 1000 by 600 leaves 980 by 580 inside the margin, so the page is 980 by 551.25 with
// its top at 24.375.
QRectF CgCanvas::pageRect() const
{
    const QRectF area = QRectF(rect()).adjusted(10, 10, -10, -10);
    QSizeF s(1920, 1080);
    s.scale(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(s.width() / 2, s.height() / 2), s);
}

// Points beside the page are not clamped: they give values below 0 or past 1920 and 1080, so a
// drag can carry an object over the edge.
QPointF CgCanvas::toPage(const QPointF &p) const
{
    const QRectF r = pageRect();
    return QPointF((p.x() - r.left()) * 1920 / r.width(), (p.y() - r.top()) * 1080 / r.height());
}

// The index is checked at each use, as setSelected takes any number. The pointer goes into the
// page's list and holds only until that list changes.
CgObject *CgCanvas::selectedObject() const
{
    if (!m_page || m_selected < 0 || m_selected >= m_page->objects.size())
        return nullptr;
    return &m_page->objects[m_selected];
}

CgCanvas::Drag CgCanvas::handleAt(const QPointF &point) const
{
    const CgObject *o = selectedObject();
    if (!o)
        return Drag::None;
    const QRectF r = o->rect.normalized();
    // The order must follow the Drag values, since the loop index is cast to one.
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    // In page units the reach grows as the page gets smaller on screen: 960 pixels wide gives 22.4
    // + 14 = 36.4 units, about 18 pixels.
    const double reach = 21504.0 / std::max(pageRect().width(), 1.0) + 14;
    for (int i = 0; i < 4; ++i) {
        const QPointF d = corners[i] - point;
        if (std::hypot(d.x(), d.y()) < reach)
            return Drag(i);
    }
    return Drag::None;
}

QRectF CgCanvas::dragged(const QRectF &press, const QPointF &d, Drag mode, bool line)
{
    if (mode == Drag::Move) {
        QRectF r = press.translated(roundAway(d.x()), roundAway(d.y()));
        // The snaps run in turn, so a later one overrides an earlier. A box 100 wide at x 905 has
        // its centre at 955, within 8 of 960, and lands at x 910.
        if (std::abs(r.center().x() - 960) < kSnap)
            r.moveCenter(QPointF(960, r.center().y()));
        if (std::abs(r.center().y() - 540) < kSnap)
            r.moveCenter(QPointF(r.center().x(), 540));
        if (std::abs(r.left()) < kSnap)
            r.moveLeft(0);
        if (std::abs(r.right() - 1920) < kSnap)
            r.moveRight(1920);
        return r;
    }
    QRectF r = press;
    switch (mode) {
    case Drag::TopLeft:
        r.setTopLeft(press.topLeft() + d);
        break;
    case Drag::TopRight:
        r.setTopRight(press.topRight() + d);
        break;
    case Drag::BottomRight:
        r.setBottomRight(press.bottomRight() + d);
        break;
    case Drag::BottomLeft:
        r.setBottomLeft(press.bottomLeft() + d);
        break;
    case Drag::None:
    case Drag::Move:
        break;
    }
    // A corner pulled across its opposite gives a negative size, which becomes 4. Lines keep
    // theirs, which is why the other methods normalise a rectangle before using it.
    if (!line) {
        r.setWidth(std::max(r.width(), 4.0));
        r.setHeight(std::max(r.height(), 4.0));
    }
    return QRectF(roundAway(r.x()), roundAway(r.y()), roundAway(r.width()), roundAway(r.height()));
}

void CgCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (!m_page)
        return;
    const QPointF at = toPage(event->position());
    // Corners of the selected object are tried first, so they can be grabbed even where another
    // object covers them.
    m_drag = handleAt(at);
    if (m_drag == Drag::None) {
        int hit = -1;
        // From the end, so the later of two overlapping objects is picked. The 6 units of margin
        // let a flat line be hit; a click on nothing leaves -1 and clears the selection.
        for (qsizetype i = m_page->objects.size() - 1; i >= 0; --i) {
            const CgObject &o = m_page->objects.at(i);
            if (o.visible && o.rect.normalized().adjusted(-6, -6, 6, 6).contains(at)) {
                hit = int(i);
                break;
            }
        }
        if (hit != m_selected) {
            m_selected = hit;
            emit selectedChanged(hit);
        }
        m_drag = hit >= 0 ? Drag::Move : Drag::None;
    }
    // A locked object can be selected but not dragged. Moves start from this stored rectangle, so
    // rounding and snapping do not add up and a snapped object can be pulled free.
    if (const CgObject *o = selectedObject()) {
        if (o->locked)
            m_drag = Drag::None;
        m_pressRect = o->rect;
    }
    m_pressPoint = at;
    update();
}

void CgCanvas::mouseReleaseEvent(QMouseEvent *) { m_drag = Drag::None; }

void CgCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = toPage(event->position());
    CgObject *o = selectedObject();
    if ((event->buttons() & Qt::LeftButton) && m_drag != Drag::None && o) {
        o->rect = dragged(m_pressRect, at - m_pressPoint, m_drag, o->kind() == CgKind::Line);
        update();
        emit edited();
        return;
    }
    const Drag h = handleAt(at);
    setCursor(h == Drag::TopLeft || h == Drag::BottomRight ? Qt::SizeFDiagCursor
              : h == Drag::None                            ? Qt::ArrowCursor
                                                           : Qt::SizeBDiagCursor);
}

void CgCanvas::keyPressEvent(QKeyEvent *event)
{
    CgObject *o = selectedObject();
    if (!o) {
        // Keys without a use here go to the base class, which leaves them to the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    const double step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    QPointF move;
    switch (event->key()) {
    case Qt::Key_Delete:
        emit deleteRequested();
        return;
    case Qt::Key_Left:
        move = {-step, 0};
        break;
    case Qt::Key_Right:
        move = {step, 0};
        break;
    case Qt::Key_Up:
        move = {0, -step};
        break;
    case Qt::Key_Down:
        move = {0, step};
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (o->locked)
        return;
    o->rect.translate(move);
    update();
    emit edited();
}

void CgCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), LookColors::deep);
    const QRectF page = pageRect();
    p.save();
    p.setClipRect(page);
    // This makes 48 squares across and 27 down; the clip cuts what rounding pushes over the page's
    // edge.
    const double side = page.width() / 48;
    // Each square ends where the next begins, on whole pixels: squares of
    // fractional sides rounded one by one leave a dark seam between them.
    const auto edge = [](double at) { return int(std::lround(at)); };
    for (int row = 0; page.top() + row * side < page.bottom(); ++row) {
        const int y0 = edge(page.top() + row * side), y1 = edge(page.top() + (row + 1) * side);
        for (int col = 0; page.left() + col * side < page.right(); ++col) {
            const int x0 = edge(page.left() + col * side), x1 = edge(page.left() + (col + 1) * side);
            p.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), (row + col) % 2 == 0 ? QColor(30, 32, 37) : QColor(38, 40, 46));
        }
    }
    p.restore();
    if (m_page) {
        const CgPage shown = m_fields ? m_page->withFields(*m_fields) : *m_page;
        shown.paint(&p, page, m_now ? m_now() : 0);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1, Qt::DashLine));
    for (double f : {0.05, 0.10})
        p.drawRect(page.adjusted(page.width() * f, page.height() * f, -page.width() * f, -page.height() * f));
    p.setPen(QPen(LookColors::line, 1));
    p.drawRect(page);
    if (const CgObject *o = selectedObject()) {
        // One factor serves both axes because the page keeps 16:9.
        const double s = page.width() / 1920;
        const QRectF r = o->rect.normalized();
        const QRectF frame(page.left() + r.x() * s, page.top() + r.y() * s, r.width() * s, r.height() * s);
        p.setPen(QPen(QColor(245, 166, 35), 1.5, o->locked ? Qt::DotLine : Qt::SolidLine));
        p.drawRect(frame);
        if (!o->locked) {
            p.setPen(QPen(QColor(13, 13, 15), 1));
            p.setBrush(QColor(245, 166, 35));
            for (const QPointF &c : {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()})
                p.drawRect(QRectF(c - QPointF(4, 4), QSizeF(8, 8)));
        }
    }
}
