#pragma once

#include <QWidget>

// The compact mixer under the monitors.
class AudioMixerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit AudioMixerPanel(QWidget *parent = nullptr);
    // Shows whether the master's automatic level is on.
    void setMasterLevel(bool on) { m_masterLevel = on; }
    bool masterLevel() const { return m_masterLevel; }

private:
    bool m_masterLevel = false;
};
