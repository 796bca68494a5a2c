#pragma once

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QWidget>

// One sound channel as the mixer and the console show it, built by the main
// window in display order.
struct MixerChannel
{
    QString key;
    QString name;
    double gainDb = -6.0;
    bool muted = false;
    bool onAir = false;
    bool cue = false;
    bool fxOn = false;
    bool eqActive = false;
};

// The compact mixer under the monitors.
class AudioMixerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit AudioMixerPanel(QWidget *parent = nullptr);
    // Shows whether the master's automatic level is on.
    void setMasterLevel(bool on) { m_masterLevel = on; }
    bool masterLevel() const { return m_masterLevel; }
    // What the window shows the panel; none of these emits.
    void setChannel(const QString &key, double gainDb, bool muted) { m_levels.insert(key, {gainDb, muted}); }
    void showCue(const QString &key, bool on) { on ? void(m_cued.insert(key)) : void(m_cued.remove(key)); }
    QPair<double, bool> channel(const QString &key) const { return m_levels.value(key, {-6.0, false}); }
    bool cueShown(const QString &key) const { return m_cued.contains(key); }

signals:
    void channelChanged(const QString &key, double gainDb, bool muted);
    void masterLevelChanged(bool on);
    void equalizerRequested(const QString &key, const QString &name);
    void fxRequested(const QString &key, const QString &name);
    void cueChanged(const QString &key, bool on);

private:
    bool m_masterLevel = false;
    QHash<QString, QPair<double, bool>> m_levels;
    QSet<QString> m_cued;
};
