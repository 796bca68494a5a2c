#pragma once

#include "studio/diagnostics/soundsignalmeter.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

// A bar per channel: the peak in green, amber and red, the RMS line and the
// true peak held for two seconds.
class ChannelMeters : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kHoldMs = 2000;

    explicit ChannelMeters(QWidget *parent = nullptr);
    ~ChannelMeters() override;

    void setValues(const QStringList &names, const std::vector<SoundSignalMeter::Reading> &readings);
    void setNow(std::function<qint64()> now) { m_now = std::move(now); }
    const std::vector<SoundSignalMeter::Reading> &shown() const { return m_shown; }
    const std::vector<float> &held() const { return m_held; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_names;
    std::vector<SoundSignalMeter::Reading> m_shown;
    std::vector<float> m_held;
    std::vector<qint64> m_heldAt;
    std::function<qint64()> m_now;
};
