/*
 * Plots a calculated response curve from the settings handed to setBands; no sound is measured.
 * paintEvent samples gainAt across the audible range and draws the result as a line over a filled
 * area.
 */
#include "editor/ui/sound/eqcurve.h"

#include "common/look.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

EqCurve::EqCurve(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(96, 26);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

EqCurve::~EqCurve() = default;

QSize EqCurve::sizeHint() const
{
    return {96, 26};
}

void EqCurve::setBands(int bass, int mid, int treble, bool lowCut, bool active)
{
    m_bass = bass;
    m_mid = mid;
    m_treble = treble;
    m_lowCut = lowCut;
    m_active = active;
    update();
}

double EqCurve::gainAt(double f) const
{
    const double octaves = std::log2(f / 1000.0);
    const double bell = std::exp(-(octaves * octaves) / 1.62);
    const double t = (f / 8000.0) * (f / 8000.0);
    // The middle is at full gain at 1 kHz, while the shelves reach half theirs at 120 Hz and 8
    // kHz: a bass of 12 adds 6 dB at 120 Hz.
    double g = m_mid * bell + m_bass / (1 + (f / 120.0) * (f / 120.0)) + m_treble * t / (1 + t);
    // The cut is 10 * log10(2), about 3 dB, at 80 Hz and about 12.3 dB at 40 Hz.
    if (m_lowCut)
        g -= 10 * std::log10(1 + std::pow(80.0 / f, 4));
    return g;
}

void EqCurve::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(LookColors::line, 1));
    p.setBrush(LookColors::deep);
    p.drawRoundedRect(r, 4, 4);
    const double cy = r.center().y();
    p.setPen(QPen(LookColors::line, 1, Qt::DotLine));
    p.drawLine(QPointF(r.left() + 3, cy), QPointF(r.right() - 3, cy));
    QPainterPath line, fill;
    for (int i = 0; i <= 48; ++i) {
        // Equal steps in pitch, not in hertz: i = 0 gives 20 Hz, 16 gives 200 Hz and 48 gives 20
        // kHz.
        const double f = 20.0 * std::pow(1000.0, i / 48.0);
        const double x = r.left() + 3 + (r.width() - 6) * i / 48.0;
        const double y = cy - (r.height() / 2 - 3) * std::clamp(gainAt(f), -15.0, 15.0) / 15.0;
        if (i == 0) {
            line.moveTo(x, y);
            fill.moveTo(x, cy);
        }
        line.lineTo(x, y);
        fill.lineTo(x, y);
    }
    fill.lineTo(r.right() - 3, cy);
    fill.closeSubpath();
    QColor c = m_active ? QColor(72, 200, 255) : LookColors::muted;
    QColor area = c;
    area.setAlpha(m_active ? 50 : 20);
    p.setPen(Qt::NoPen);
    p.setBrush(area);
    p.drawPath(fill);
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
}

} // namespace editor
