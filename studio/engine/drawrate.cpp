#include "studio/engine/drawrate.h"

#include "common/logevent.h"

#include <algorithm>

void DrawRate::apply()
{
    const int rate = m_broadcastRate.load();
    const bool doubled = m_smoothSlowMotion.load() && !m_heavyLoad.load() && rate <= 30 && m_canvasHeight.load() <= 1440;
    m_drawRate = doubled ? 2 * rate : rate;
}

void DrawRate::setCanvas(const QSize &size, int broadcastRate)
{
    m_canvasWidth = size.width();
    m_canvasHeight = size.height();
    m_broadcastRate = std::max(1, broadcastRate);
    apply();
}

void DrawRate::setSmoothSlowMotion(bool on)
{
    m_smoothSlowMotion = on;
    apply();
}

void DrawRate::addLoad(double sampleMs)
{
    m_loadAverageMs += kLoadWeight * (sampleMs - m_loadAverageMs);
    const double budget = 1000.0 / std::max(1, m_broadcastRate.load());
    if (m_drawRate.load() > m_broadcastRate.load() && m_loadAverageMs > kHeavyShare * budget) {
        m_heavyLoad = true;
        apply();
        logEvent(LogLevel::Warning, QStringLiteral("engine"),
                 tr("Heavy load: Program is drawn at the broadcast's rate, the smooth slow motion waits"));
    } else if (m_heavyLoad.load() && m_loadAverageMs < kCalmShare * budget) {
        m_heavyLoad = false;
        apply();
        logEvent(LogLevel::Info, QStringLiteral("engine"), tr("The load fell: smooth slow motion again"));
    }
}
