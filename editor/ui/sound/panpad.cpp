/*
 * Draws a pan value from -100 to 100 as a dot on an arc and lets the mouse change it. Presses and
 * drags go through panFromMouse to setPan, which emits changed, while showPan stores a value
 * silently so that loading a project makes no edit. The level changes only the size of the dot.
 */
#include "editor/ui/sound/panpad.h"

#include "common/look.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {
const QColor kBrass(245, 166, 35);
} // namespace

PanPad::PanPad(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(96, 44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::SizeHorCursor);
}

PanPad::~PanPad() = default;

QSize PanPad::sizeHint() const
{
    return {96, 44};
}

// The comparison is made after clamping, so asking for 150 while the pan is already 100 emits
// nothing.
void PanPad::setPan(int pan)
{
    const int v = std::clamp(pan, -100, 100);
    if (v == m_pan)
        return;
    m_pan = v;
    update();
    emit changed(m_pan);
}

void PanPad::showPan(int pan)
{
    m_pan = std::clamp(pan, -100, 100);
    update();
}

void PanPad::setLevel(double db)
{
    m_level = db;
    update();
}

double PanPad::dotRadius() const
{
    // Maps -60 dB to 0 and +12 dB to 1, with a floor of 0.15 so that a silent strip still has a
    // visible dot. At 0 dB the fraction is about 0.83 and the radius about 5.6; the limits are
    // 3.875 and 6.
    const double e = std::clamp((m_level + 60) / 72, 0.15, 1.0);
    return 3.5 + 2.5 * e;
}

void PanPad::panFromMouse(double x)
{
    // Leaves 8 pixels free at each side, near the ends of the drawn arc. In a width of 96, x = 8
    // gives -100, x = 48 gives 0 and x = 68 gives 50. The lower bound of 1 avoids a division by
    // zero in a very narrow widget.
    const double fraction = (x - 8) / std::max(width() - 16, 1);
    // A drag can leave the widget, so the position is limited before it becomes a pan.
    setPan(int(std::clamp<long>(std::lround((fraction * 2 - 1) * 100), -100, 100)));
    setToolTip(m_pan == 0      ? tr("Pan: centre")
                   : m_pan < 0 ? tr("Pan: %1 left").arg(-m_pan)
                               : tr("Pan: %1 right").arg(m_pan));
}

void PanPad::mousePressEvent(QMouseEvent *event)
{
    panFromMouse(event->position().x());
}

void PanPad::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        panFromMouse(event->position().x());
}

void PanPad::mouseDoubleClickEvent(QMouseEvent *)
{
    setPan(0);
}

void PanPad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient back(r.topLeft(), r.bottomLeft());
    back.setColorAt(0, LookColors::deep);
    back.setColorAt(1, LookColors::panel);
    p.setPen(QPen(LookColors::line, 1));
    p.setBrush(back);
    p.drawRoundedRect(r, 5, 5);
    QPainterPath arc(QPointF(r.left() + 8, r.bottom() - 7));
    // The middle point is a control point, not a point on the curve: the arc rises only halfway
    // towards it.
    arc.quadTo(QPointF(r.center().x(), r.top() + 4), QPointF(r.right() - 8, r.bottom() - 7));
    p.setPen(QPen(LookColors::line.lighter(130), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    p.setPen(QPen(LookColors::line.lighter(150), 1));
    p.drawLine(QPointF(r.center().x(), r.bottom() - 10), QPointF(r.center().x(), r.bottom() - 4));
    p.setPen(LookColors::muted);
    p.setFont(uiFont(7, 600));
    p.drawText(QRectF(r.left() + 3, r.bottom() - 12, 12, 10), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("L"));
    p.drawText(QRectF(r.right() - 15, r.bottom() - 12, 12, 10), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("R"));
    // Goes by length along the arc because a curve's own parameter does not advance evenly. A pan
    // of -50 puts the dot at a quarter of the length.
    const QPointF dot = arc.pointAtPercent(arc.percentAtLength(arc.length() * (m_pan + 100) / 200.0));
    const double radius = dotRadius();
    QRadialGradient glow(dot, 3 * radius);
    QColor inner = kBrass, outer = kBrass;
    inner.setAlpha(150);
    outer.setAlpha(0);
    glow.setColorAt(0, inner);
    // The glow reaches full transparency exactly at the edge of its circle, so no rim shows.
    glow.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(dot, 3 * radius, 3 * radius);
    p.setBrush(kBrass);
    p.drawEllipse(dot, radius, radius);
    p.setBrush(QColor(255, 240, 210));
    p.drawEllipse(dot - QPointF(0.3 * radius, 0.3 * radius), 0.35 * radius, 0.35 * radius);
}

} // namespace editor
