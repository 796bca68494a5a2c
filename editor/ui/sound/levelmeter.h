#pragma once

#include <QWidget>

#include <functional>

namespace editor {

// Two sound level bars, -60 to 0 dB, with falling levels and held peaks.
class LevelMeter : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kFloorDb = -90;
    static constexpr double kFallDb = 1.2;
    static constexpr int kPeakHoldCalls = 60;
    static constexpr double kPeakFallDb = 0.8;

    explicit LevelMeter(QWidget *parent = nullptr);
    ~LevelMeter() override;

    std::function<void()> clickFunction;
    // Linear peak levels 0..1 of the two channels.
    void setLevels(float left, float right);
    double levelDb(int channel) const { return m_db[channel]; }
    double peakDb(int channel) const { return m_peak[channel]; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_db[2]{kFloorDb, kFloorDb};
    double m_peak[2]{kFloorDb, kFloorDb};
    int m_hold[2]{0, 0};
};

} // namespace editor
