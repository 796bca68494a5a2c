#pragma once

#include <QCoreApplication>
#include <QSize>

#include <atomic>

// The engine's canvas and rates: the draw rate is the broadcast rate,
// doubled for smooth slow motion while the canvas and the load allow it.
// The GUI thread sets them, the frame loop reads them and adds its load.
class DrawRate
{
    Q_DECLARE_TR_FUNCTIONS(LiveEngine)
public:
    static constexpr double kLoadWeight = 0.05; // of each tick in the work average
    static constexpr double kHeavyShare = 0.45; // of the broadcast frame budget
    static constexpr double kCalmShare = 0.25;

    void setCanvas(const QSize &size, int broadcastRate);
    void setSmoothSlowMotion(bool on);

    QSize canvas() const { return QSize(m_canvasWidth.load(), m_canvasHeight.load()); }
    int drawRate() const { return m_drawRate.load(); }
    int broadcastRate() const { return m_broadcastRate.load(); }
    bool heavyLoad() const { return m_heavyLoad.load(); }

    // Engine thread: the work of one tick, in milliseconds.
    void addLoad(double sampleMs);

private:
    void apply();

    std::atomic<int> m_canvasWidth{1920};
    std::atomic<int> m_canvasHeight{1080};
    std::atomic<int> m_drawRate{30};
    std::atomic<int> m_broadcastRate{30};
    std::atomic<bool> m_smoothSlowMotion{false};
    std::atomic<bool> m_heavyLoad{false};
    double m_loadAverageMs = 0;
};
