/*
 * Shows two channel levels as bars with a peak line each. setLevels does the ballistics and
 * paintEvent draws the stored values, so the fall and the hold are counted in calls of setLevels
 * and their speed follows how often it is called.
 */
#include "editor/ui/sound/levelmeter.h"

#include "common/look.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace editor {

LevelMeter::LevelMeter(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(46, 60);
}

LevelMeter::~LevelMeter() = default;

void LevelMeter::setLevels(float left, float right)
{
    const float x[2]{left, right};
    for (int c = 0; c < 2; ++c) {
        // Levels under 0.00001 take the floor, which also keeps zero away from the logarithm.
        const double db = x[c] < 1e-5f ? kFloorDb : 20 * std::log10(double(x[c]));
        // A rise shows at once, a fall by at most 1.2 dB a call: from 0 to -30 dB takes 25 calls.
        m_db[c] = db >= m_db[c] ? db : std::max(db, m_db[c] - kFallDb);
        // A level that reaches the peak restarts the hold; after 60 lower calls the peak sinks by
        // 0.8 dB a call down to the floor.
        if (db >= m_peak[c]) {
            m_peak[c] = db;
            m_hold[c] = kPeakHoldCalls;
        } else if (m_hold[c] > 0) {
            --m_hold[c];
        } else {
            m_peak[c] = std::max(kFloorDb, m_peak[c] - kPeakFallDb);
        }
    }
    update();
}

void LevelMeter::mousePressEvent(QMouseEvent *)
{
    if (clickFunction)
        clickFunction();
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), LookColors::deep);
    const int top = 4;
    const int bottom = height() - 16;
    const auto yOf = [&](double db) { return bottom - int((std::clamp(db, -60.0, 0.0) + 60) / 60 * (bottom - top)); };
    const int barWidth = 8;
    for (int c = 0; c < 2; ++c) {
        const int x = 6 + c * (barWidth + 4);
        p.fillRect(QRect(x, top, barWidth, bottom - top), LookColors::raised);
        const int y = yOf(m_db[c]);
        p.fillRect(QRect(x, y, barWidth, bottom - y), m_db[c] > -6 ? QColor(230, 70, 60) : QColor(90, 200, 120));
        p.fillRect(QRect(x, yOf(m_peak[c]) - 1, barWidth, 2), LookColors::brass);
    }
    p.setPen(LookColors::muted);
    p.setFont(uiFont(8, 600));
    for (int mark : {0, -3, -6, -12, -18, -24, -36, -48, -60})
        p.drawLine(30, yOf(mark), 34, yOf(mark));
    p.drawText(QRect(0, bottom + 2, 30, 12), Qt::AlignCenter, QStringLiteral("L  R"));
}

} // namespace editor
