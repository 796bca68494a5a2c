/*
 * Draws a small rotary knob that holds one integer in a fixed range. Drag, wheel and double-click
 * all end in setValue, which clamps, repaints and emits changed when the value really moved;
 * showValue clamps and repaints in silence, so a refresh does not come back as an edit. A press
 * stores the position and value that the following moves are measured from.
 */
#include "editor/ui/sound/consoleknob.h"

#include "common/look.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace editor {

ConsoleKnob::ConsoleKnob(const QString &label, int minimum, int maximum, int defaultValue, const QColor &accent,
                         QWidget *parent)
    : QWidget(parent),
      m_label(label),
      m_minimum(minimum),
      m_maximum(maximum),
      m_defaultValue(defaultValue),
      m_value(defaultValue),
      m_accent(accent)
{
    setFixedSize(42, 44);
    setCursor(Qt::SizeVerCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(label);
}

ConsoleKnob::~ConsoleKnob() = default;

QSize ConsoleKnob::sizeHint() const
{
    return {42, 44};
}

void ConsoleKnob::setValue(int value)
{
    const int v = std::clamp(value, m_minimum, m_maximum);
    if (v == m_value)
        return;
    m_value = v;
    update();
    emit changed(m_value);
}

void ConsoleKnob::showValue(int value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
    update();
}

QString ConsoleKnob::valueText() const
{
    return format ? format(m_value) : QString::number(m_value);
}

void ConsoleKnob::showTip()
{
    QToolTip::showText(mapToGlobal(QPoint(width(), 0)), m_label + QStringLiteral(": ") + valueText(), this);
}

void ConsoleKnob::mousePressEvent(QMouseEvent *event)
{
    // Moves are measured from this anchor rather than from the last move, so rounding does not add
    // up during a long drag.
    m_pressY = event->position().y();
    m_pressValue = m_value;
    showTip();
}

void ConsoleKnob::mouseDoubleClickEvent(QMouseEvent *)
{
    setValue(m_defaultValue);
    showTip();
}

void ConsoleKnob::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const double travel = m_maximum - m_minimum;
    // The full range takes 160 pixels, or 640 with Shift. On a range of -12..12, 40 pixels up add
    // 40 * 24 / 160 = 6, and with Shift 1.5, rounded to 2.
    const double pixels = (event->modifiers() & Qt::ShiftModifier) ? 640.0 : 160.0;
    setValue(m_pressValue + int(std::lround((m_pressY - event->position().y()) * travel / pixels)));
    showTip();
}

void ConsoleKnob::wheelEvent(QWheelEvent *event)
{
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0)
        return;
    // A notch is a 48th of the range but at least 1: a range of 0..100 steps by 2, -12..12 by 1.
    const int step = std::max(1, (m_maximum - m_minimum) / 48);
    setValue(m_value + notches * step);
    showTip();
    event->accept();
}

double ConsoleKnob::angleOf(int value) const
{
    // Degrees run counter-clockwise from three o'clock: the minimum sits at 225, the middle at 90
    // (straight up), the maximum at -45. The lower bound of 1 avoids dividing by zero on an empty
    // range.
    return 225.0 - double(value - m_minimum) * 270.0 / std::max(m_maximum - m_minimum, 1);
}

void ConsoleKnob::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF arc((width() - 30) / 2.0, 2, 30, 30);
    const bool off = m_value != m_defaultValue;
    QPen track(LookColors::line, 3);
    track.setCapStyle(Qt::FlatCap);
    p.setPen(track);
    // Qt counts arcs in sixteenths of a degree: start 225 * 16 = 3600, span -270 * 16 = -4320,
    // negative being clockwise.
    p.drawArc(arc, 3600, -4320);
    if (off) {
        QPen accent(m_accent, 3);
        accent.setCapStyle(Qt::FlatCap);
        p.setPen(accent);
        const double from = angleOf(m_defaultValue), to = angleOf(m_value);
        p.drawArc(arc, int(from * 16), int((to - from) * 16));
    }
    const QRectF body = arc.adjusted(6, 6, -6, -6);
    QRadialGradient glow(QPointF(body.center().x(), body.center().y() - 0.3 * body.height()), 0.8 * body.width());
    glow.setColorAt(0, LookColors::raised.lighter(150));
    glow.setColorAt(1, LookColors::deep);
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    p.setBrush(glow);
    p.drawEllipse(body);
    const double a = angleOf(m_value) * M_PI / 180.0;
    const double w = body.width();
    const QPointF c = body.center();
    QPen pointer(off ? m_accent : LookColors::text, 2);
    pointer.setCapStyle(Qt::RoundCap);
    p.setPen(pointer);
    // The sine is negated because y grows downwards in a widget.
    p.drawLine(c + QPointF(0.12 * w * std::cos(a), -0.12 * w * std::sin(a)),
               c + QPointF(0.42 * w * std::cos(a), -0.42 * w * std::sin(a)));
    // A long word of some languages takes smaller letters rather than losing its ends (the tip names it whole).
    int pixels = 8;
    while (pixels > 6 && QFontMetricsF(uiFont(pixels, 600, 0.6)).horizontalAdvance(m_label) > width())
        --pixels;
    p.setFont(uiFont(pixels, 600, pixels < 8 ? 0 : 0.6));
    p.setPen(off ? LookColors::text : LookColors::muted);
    p.drawText(QRectF(0, arc.bottom() + 1, width(), height() - arc.bottom() - 1), Qt::AlignHCenter | Qt::AlignTop,
               m_label);
}

} // namespace editor
