#pragma once

#include "studio/ui/sound/consolemeter.h"

#include <QHash>
#include <QPair>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

class LevelMeter;
class QHBoxLayout;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class StripName;

// One sound channel as the mixer and the console show it, built by the main
// window in display order.
struct MixerChannel
{
    QString key;
    QString name;
    // What the strip writes, when shorter than the whole name (a layer without its scene).
    QString shown;
    QString shownName() const { return shown.isEmpty() ? name : shown; }
    double gainDb = -6.0;
    bool muted = false;
    bool onAir = false;
    bool cue = false;
    bool fxOn = false;
    bool eqActive = false;
};

// The compact mixer under the monitors: narrow strips in two rows and the
// master at the right. It owns no audio state: set and show operations never
// emit, only the operator's own actions do.
class AudioMixerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit AudioMixerPanel(QWidget *parent = nullptr);
    ~AudioMixerPanel() override;

    // The headphones device menu; the owner parents and fills it.
    QMenu *headphonesMenu = nullptr;

    void setMicrophoneMenu(QMenu *menu);
    void setInputsMenu(QMenu *menu) { setMicrophoneMenu(menu); }
    // Rebuilds only when the keys or names changed; then the on-air names.
    void setChannels(const QList<MixerChannel> &channels);

    // Shows whether the master's automatic level is on.
    void setMasterLevel(bool on);
    bool masterLevel() const { return m_masterLevel; }
    void setHeadphones(const QString &deviceName, bool on);
    // What the window shows the panel; none of these emits. The stored gain
    // stays exact: the fader shows it rounded to whole dB.
    void setChannel(const QString &key, double gainDb, bool muted);
    void showCue(const QString &key, bool on);
    void showLevel(const QString &key, float left, float right);
    void showFxActive(const QString &key, bool on);
    void showEqualizerActive(const QString &key, bool on);
    void showFxOn(const QString &key, bool on) { showFxActive(key, on); }
    void showEqOn(const QString &key, bool on) { showEqualizerActive(key, on); }
    QStringList meterKeys() const { return m_meters.keys(); }

    QPair<double, bool> channel(const QString &key) const { return m_gains.channel(key); }
    bool cueShown(const QString &key) const { return m_cued.contains(key); }
    // Keys of the top and bottom strip rows, left to right.
    QStringList rowKeys(int row) const;
    QSlider *fader(const QString &key) const { return m_faders.value(key); }
    QLabel *gainLabel(const QString &key) const { return m_gainLabels.value(key); }
    QToolButton *muteButton(const QString &key) const { return m_mutes.value(key); }
    QToolButton *cueButton(const QString &key) const { return m_cues.value(key); }
    QToolButton *fxButton(const QString &key) const { return m_fxButtons.value(key); }
    QToolButton *eqButton(const QString &key) const { return m_eqButtons.value(key); }
    StripName *stripName(const QString &key) const { return m_names.value(key); }
    LevelMeter *meter(const QString &key) const { return m_meters.value(key); }
    QToolButton *broadcastListenButton() const { return m_listen; }
    QToolButton *autoLevelButton() const { return m_auto; }
    QToolButton *headphonesButton() const { return m_headphonesButton; }

signals:
    void channelChanged(const QString &key, double gainDb, bool muted);
    void masterLevelChanged(bool on);
    void equalizerRequested(const QString &key, const QString &name);
    void fxRequested(const QString &key, const QString &name);
    void cueChanged(const QString &key, bool on);
    void stripMenuRequested(const QString &key, const QPoint &at);

private:
    QWidget *buildStrip(const MixerChannel &channel);
    void refreshListen();
    void listenToBroadcast();

    QHBoxLayout *m_rows[2] = {};
    QHBoxLayout *m_masterArea = nullptr;
    QToolButton *m_addMicrophone = nullptr;
    QHash<QString, StripName *> m_names;
    QHash<QString, LevelMeter *> m_meters;
    QHash<QString, QSlider *> m_faders;
    QHash<QString, QLabel *> m_gainLabels;
    QHash<QString, QToolButton *> m_mutes;
    QHash<QString, QToolButton *> m_cues;
    QHash<QString, QToolButton *> m_fxButtons;
    QHash<QString, QToolButton *> m_eqButtons;
    QHash<QString, QWidget *> m_frames;
    QToolButton *m_headphonesButton = nullptr;
    QToolButton *m_listen = nullptr;
    QToolButton *m_auto = nullptr;
    QStringList m_signature;
    bool m_masterLevel = false;
    QString m_headphonesDevice;
    bool m_headphonesOn = false;
    bool m_updating = false;

    StripGains m_gains;
    QSet<QString> m_cued;
};
