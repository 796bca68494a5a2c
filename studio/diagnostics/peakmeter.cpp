/*
 * Draws a level bar with a hold mark. Levels arrive through addLevel at any pace, and each decay
 * step folds the loudest one since the last step into the shown bar, then repaints. The timer runs
 * only after start(), and its ticks do nothing while the widget is hidden.
 */
#include "studio/diagnostics/peakmeter.h"
#include "common/unittexts.h"

#include "common/look.h"
#include "studio/model/studioclock.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Maps -60 dB to 0, -30 to 0.5 and 0 to 1; levels outside are clamped to the ends.
double fraction(double db)
{
    return std::clamp((db + 60.0) / 60.0, 0.0, 1.0);
}

} // namespace

PeakMeter::PeakMeter(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(64);
    setMinimumHeight(180);
    m_timer = new QTimer(this);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            decay();
    });
}

qint64 PeakMeter::now() const
{
    return m_now ? m_now() : StudioClock::system()->steadyMillis();
}

void PeakMeter::start()
{
    m_timer->start();
}

// Keeps the maximum, so a short peak between two ticks is not lost. A level equal to the hold mark
// renews its time.
void PeakMeter::addLevel(double db)
{
    m_current = std::max(m_current, db);
    if (db >= m_hold) {
        m_hold = db;
        m_holdTimeMs = now();
    }
}

void PeakMeter::decay()
{
    // A shown -10 with a loudest level of -30 falls to -11.2; with -5 it jumps straight to -5. The
    // current level is reset only after this use.
    m_shown = std::max(m_shown - kFallDb, m_current);
    m_current = kFloorDb;
    // An expired mark drops to the bar and follows it down until a level reaches it again.
    if (now() - m_holdTimeMs > kHoldMs)
        m_hold = m_shown;
    update();
}

QString PeakMeter::readout() const
{
    return m_hold > -99 ? QStringLiteral("%1 dB").arg(figureText(m_hold, 1)) : QStringLiteral("-inf");
}

void PeakMeter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(4, 4, 6));
    p.fillRect(0, 0, width(), 20, QColor(40, 40, 46));
    p.setPen(Qt::white);
    p.setFont(uiFont(10, 700, 1.2));
    p.drawText(QRect(0, 0, width(), 20), Qt::AlignCenter, tr("SOUND"));

    const QRect bar(10, 28, 18, height() - 50);
    p.fillRect(bar, QColor(20, 20, 24));
    const int bottom = bar.bottom();
    const int top = bottom - int(std::floor(bar.height() * fraction(m_shown)));
    // Segments of 2 pixels every 3 leave a gap of 1. The colour comes from each segment's height,
    // so a loud bar stays green at its foot.
    for (int y = bottom; y > top; y -= 3) {
        const double level = double(bottom - y) * 60.0 / bar.height() - 60.0;
        const QColor c = level > -3 ? QColor(232, 32, 46) : level > -12 ? QColor(245, 166, 35) : QColor(20, 200, 90);
        p.fillRect(QRect(bar.left(), y - 1, bar.width(), 2), c);
    }
    if (m_hold > -60)
        p.fillRect(QRect(bar.left(), bottom - int(std::floor(bar.height() * fraction(m_hold))) - 1, bar.width(), 2),
                   m_hold > -1 ? QColor(232, 32, 46) : QColor(Qt::white));
    p.setPen(QColor(140, 140, 148));
    p.setFont(uiFont(9, 600));
    // The marks use the same mapping as the bar, so the scale and the level line up.
    for (int mark : {0, -6, -12, -20, -30, -40, -60})
        p.drawText(QRect(bar.right() + 4, bottom - int(std::floor(bar.height() * fraction(mark))) - 7, 30, 14),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::number(mark));
    p.setPen(m_hold > -1 ? QColor(232, 32, 46) : QColor(220, 220, 224));
    p.drawText(QRect(0, height() - 20, width(), 20), Qt::AlignCenter, readout());
}
