#pragma once

#include <QString>
#include <QWidget>

#include <array>

// The air-information strip at the foot of the control panel: time of day,
// time on air and the Master's sound going on air.
class AirInfoWidget : public QWidget
{
    Q_OBJECT
public:
    AirInfoWidget();
    ~AirInfoWidget() override;

    // Repaints only when one of the three changed.
    void setTexts(const QString &time, const QString &airTime, bool live);
    // Linear sample peaks 0..1 of the master channel, once per meter tick.
    void setLevels(float left, float right);

    QString timeText() const { return m_timeText; }
    QString airText() const { return m_airText; }
    bool live() const { return m_live; }
    float level(int channel) const { return m_meters[size_t(channel)].level; }
    float peak(int channel) const { return m_meters[size_t(channel)].peak; }
    int repaints() const { return m_repaints; }

    QSize sizeHint() const override;

    static constexpr int kHeight = 74;
    static constexpr int kHoldTicks = 30;
    static constexpr float kFall = 0.03f;
    static constexpr float kPeakFall = 0.02f;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Meter
    {
        float level = 0;
        float peak = 0;
        int hold = 0;
    };
    // The next state of one channel; true when it wants a repaint.
    static bool step(Meter &meter, float value);

    QString m_timeText;
    QString m_airText;
    bool m_live = false;
    std::array<Meter, 2> m_meters{};
    int m_repaints = 0;
};
