/*
 * Paints the dB marks that stand beside a fader and, when asked for, a level bar at the right
 * edge. setLevel stores the level and repaints; barHeight turns it into pixels for paintEvent.
 */
#include "editor/ui/sound/faderscale.h"

#include "common/look.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

FaderScale::FaderScale(bool withMeter, QWidget *parent)
    : QWidget(parent),
      m_withMeter(withMeter)
{
    setFixedWidth(22 + 8 * int(withMeter));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

FaderScale::~FaderScale() = default;

QSize FaderScale::sizeHint() const
{
    return {m_withMeter ? 30 : 22, 120};
}

void FaderScale::setLevel(double db)
{
    if (std::fabs(db - m_level) < 0.05)
        return;
    m_level = db;
    update();
}

double FaderScale::barHeight() const
{
    if (m_level <= -70)
        return 0;
    // Nine pixels stay free at the top and the bottom, so that the end marks' numbers are not cut
    // off.
    const double a = height() - 18;
    // The bar has its own span of 60 dB, where the marks cover 72: -30 dB fills half the height,
    // and levels over 0 dB stay at full height.
    return a * (std::clamp(m_level, -60.0, 0.0) + 60) / 60;
}

void FaderScale::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double a = height() - 18;
    p.setFont(uiFont(7, 600));
    for (int db : {12, 6, 0, -6, -12, -24, -40, -60}) {
        // +12 lands at y = 9 and -60 at 9 + a; 0 dB lies 12 / 72, a sixth, of the way down.
        const double y = 9 + (12 - db) / 72.0 * a;
        p.setPen(db == 0 ? QColor(245, 166, 35) : LookColors::muted);
        p.drawLine(QPointF(0, y), QPointF(4, y));
        p.drawText(QRectF(5, y - 6, 18, 12), Qt::AlignLeft | Qt::AlignVCenter,
                   db > 0 ? QStringLiteral("+%1").arg(db) : QString::number(db));
    }
    if (!m_withMeter)
        return;
    const QRectF bar(width() - 6, 9, 5, a);
    p.setPen(Qt::NoPen);
    p.setBrush(LookColors::deep);
    p.drawRoundedRect(bar, 2, 2);
    const double h = barHeight();
    if (m_level > -70) {
        QLinearGradient g(bar.bottomLeft(), bar.topLeft());
        g.setColorAt(0, QColor(20, 200, 90));
        g.setColorAt(0.7, QColor(20, 200, 90));
        g.setColorAt(0.85, QColor(245, 166, 35));
        g.setColorAt(1, QColor(232, 32, 46));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(bar.left(), bar.bottom() - h, bar.width(), h), 2, 2);
    }
}

} // namespace editor
