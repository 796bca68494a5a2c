/*
 * Draws a dial with its label above and its value below, and turns mouse input into an integer
 * within a fixed range. Dragging, the wheel and a double click all go through setValue, which
 * clamps, repaints and emits valueChanged. A drag is worked out from the position and value
 * remembered at the press, while painting derives every angle from the current value and the home
 * value.
 */
#include "studio/ui/sound/consoleknob.h"

#include "common/look.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kWidth = 40;
constexpr int kHeight = 54;
constexpr double kDragRangePx = 140.0;
constexpr double kSweepDegrees = 270.0;
constexpr double kStartDegrees = 225.0;
} // namespace

// A maximum below the minimum is raised to it, which keeps the bounds of std::clamp in order; a
// range of 10 to 5 becomes 10 to 10.
ConsoleKnob::ConsoleKnob(const QString &label, const QString &toolTip, int minimum, int maximum, int initial,
                         const QColor &colour, QWidget *parent)
    : QWidget(parent),
      m_label(label),
      m_minimum(minimum),
      m_maximum(std::max(minimum, maximum)),
      m_home(std::clamp(initial, minimum, std::max(minimum, maximum))),
      m_value(m_home),
      m_colour(colour)
{
    setToolTip(toolTip);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::SizeVerCursor);
    setFocusPolicy(Qt::NoFocus);
}

ConsoleKnob::~ConsoleKnob() = default;

void ConsoleKnob::setValue(int v)
{
    v = std::clamp(v, m_minimum, m_maximum);
    // Stopping here lets a slot of valueChanged set the same value again without starting a loop.
    if (v == m_value)
        return;
    m_value = v;
    update();
    emit valueChanged(m_value);
}

void ConsoleKnob::setFormatter(std::function<QString(int)> formatter)
{
    m_formatter = std::move(formatter);
    update();
}

QString ConsoleKnob::valueText() const
{
    return m_formatter ? m_formatter(m_value) : QString::number(m_value);
}

void ConsoleKnob::mousePressEvent(QMouseEvent *event)
{
    m_pressY = event->position().y();
    m_pressValue = m_value;
}

void ConsoleKnob::mouseDoubleClickEvent(QMouseEvent *)
{
    setValue(m_home);
}

void ConsoleKnob::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Screen y grows downward, so moving up gives a positive change. With a range of 0 to 100, 70
    // px upward add 50 to the value at the press; counting from the press keeps rounding errors
    // from adding up over many small moves.
    const double delta = (m_maximum - m_minimum) * (m_pressY - event->position().y()) / kDragRangePx;
    setValue(m_pressValue + int(std::lround(delta)));
}

void ConsoleKnob::wheelEvent(QWheelEvent *event)
{
    setValue(event->angleDelta().y() > 0 ? m_value + m_step : m_value - m_step);
    event->accept();
}

QFont ConsoleKnob::labelFont()
{
    return uiFont(10, 600, 0.6);
}

void ConsoleKnob::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(labelFont());
    p.setPen(LookColors::muted);
    p.drawText(QRect(0, 0, kWidth, 12), Qt::AlignCenter, m_label);

    const QRectF dial(7, 14, 26, 26);
    // At least 1, so that a knob whose minimum equals its maximum does not divide by zero.
    const double range = std::max(1, m_maximum - m_minimum);
    const double h = (m_home - m_minimum) / range;
    const double v = (m_value - m_minimum) / range;

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(LookColors::line, 3, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    // QPainter counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The
    // negative span runs clockwise from the lower left to the lower right.
    p.drawArc(dial, int(kStartDegrees * 16), int(-kSweepDegrees * 16));
    p.setPen(QPen(m_colour, 3, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    // The coloured arc runs from home to the value. For -12 to 12 with home 0 and value 6, h is
    // 0.5 and v is 0.75: it starts at 90 degrees, the top, and spans 67.5 clockwise. A value below
    // home turns the sign and the direction.
    p.drawArc(dial, int((kStartDegrees - h * kSweepDegrees) * 16), int(-(v - h) * kSweepDegrees * 16));

    const QPointF centre = dial.center();
    p.setPen(Qt::NoPen);
    p.setBrush(LookColors::raised);
    p.drawEllipse(centre, 8, 8);

    const double theta = (kStartDegrees - v * kSweepDegrees) * M_PI / 180.0;
    // The sine is negated because widget y points down while the angle is counted upward.
    const QPointF dir(std::cos(theta), -std::sin(theta));
    p.setPen(QPen(LookColors::text, 2, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    p.drawLine(centre + 2.5 * dir, centre + 8 * dir);

    p.setFont(uiFont(10, 400));
    p.setPen(LookColors::text);
    p.drawText(QRect(0, 41, kWidth, 13), Qt::AlignCenter, valueText());
}
