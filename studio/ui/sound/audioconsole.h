#pragma once

#include "studio/audio/audiofxsettings.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/consolemeter.h"

#include <QDialog>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

class ConsoleKnob;
class LevelMeter;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QSlider;
class QToolButton;
class QVBoxLayout;
class StripName;

// The full audio console: one strip per channel, processing, routes to the
// programme and the two buses, bus outputs and the multitrack recording.
// It owns no audio state: set and show operations never emit, only the
// operator's own actions do.
class AudioConsole : public QDialog
{
    Q_OBJECT
public:
    struct Strip
    {
        QFrame *frame = nullptr;
        StripName *name = nullptr;
        LevelMeter *meter = nullptr;
        QSlider *fader = nullptr;
        QLabel *gainLabel = nullptr;
        QToolButton *mute = nullptr;
        QToolButton *cue = nullptr;
        QToolButton *processingOn = nullptr;
        QToolButton *highPass = nullptr;
        QToolButton *limiter = nullptr;
        QToolButton *equalizer = nullptr;
        QComboBox *preset = nullptr;
        QToolButton *busOutput = nullptr;
        QToolButton *mono = nullptr;
        QToolButton *voice = nullptr;
        QHash<QString, ConsoleKnob *> knobs;
        AudioFxSettings fx;
    };
    struct BusDevice
    {
        QString deviceId;
        QString deviceName;
        bool working = false;
    };

    explicit AudioConsole(QWidget *parent = nullptr);
    ~AudioConsole() override;

    // The owner's route table, read when a strip is built; the console writes
    // the operator's route changes into it.
    QHash<QString, int> routes;

    // Rebuilds only when the keys or names changed; then the on-air names.
    void setChannels(const QList<MixerChannel> &channels, const QHash<QString, AudioFxSettings> &fxTable);
    // Opens the console on a channel ("master" for the master section).
    void openChannel(const QString &key);
    QString currentChannel() const { return m_channel; }

    // What the window shows the console; none of these emits. The stored gain
    // stays exact: the fader shows it rounded to whole dB.
    void setChannel(const QString &key, double gainDb, bool muted);
    void showCue(const QString &key, bool on);
    void setCue(const QString &key, bool on) { showCue(key, on); }
    void setFx(const QString &key, const AudioFxSettings &fx);
    void showMultitrack(bool on);
    void showBusDevice(int bus, const QString &deviceId, const QString &deviceName, bool working);
    void showLevel(const QString &key, float left, float right);
    // A route changed elsewhere (the mixer tools' matrix): stored and shown.
    void showRoutes(const QString &key, int routes);
    // Turns a knob as the operator would (emits fxChanged on a change).
    void setKnob(const QString &key, const QString &knobKey, int value);

    QPair<double, bool> channel(const QString &key) const { return m_gains.channel(key); }
    bool cueShown(const QString &key) const { return m_cued.contains(key); }
    AudioFxSettings fx(const QString &key) const { return m_fx.value(key); }
    bool multitrackShown() const { return m_multitrackOn; }
    BusDevice busDevice(int bus) const { return m_busDevices[bus == 1 ? 1 : 0]; }
    const Strip *strip(const QString &key) const;
    // Keys of the scrolling row and of the fixed row, left to right.
    QStringList scrollingKeys() const;
    QStringList fixedKeys() const;

signals:
    void channelChanged(const QString &key, double gainDb, bool muted);
    void routeChanged(const QString &key, int routes);
    void multitrackToggled(bool on);
    void busDeviceChosen(int bus, const QString &deviceId);
    void equalizerRequested(const QString &key, const QString &name);
    void cueChanged(const QString &key, bool on);
    void fxChanged(const QString &key, const AudioFxSettings &settings);

private:
    void buildStrip(const MixerChannel &channel, const AudioFxSettings &fx, QHBoxLayout *row);
    void buildProcessing(Strip &strip, const QString &key, const QString &name, QVBoxLayout *layout, bool compact);
    void updateFx(const QString &key, bool switchOn);
    void refreshProcessing(const QString &key);
    void applyPreset(const QString &key, int index);
    void fillBusMenu(int bus, QMenu *menu);
    void refreshBusOutput(int bus);
    void emitRoute(const QString &key);

    QScrollArea *m_scroll = nullptr;
    QHBoxLayout *m_scrollRow = nullptr;
    QHBoxLayout *m_fixedRow = nullptr;
    QHash<QString, Strip> m_strips;
    QStringList m_channelSignature;
    std::array<BusDevice, 2> m_busDevices;
    QToolButton *m_multitrack = nullptr;
    bool m_multitrackOn = false;
    bool m_updating = false;

    QString m_channel;
    StripGains m_gains;
    QSet<QString> m_cued;
    QHash<QString, AudioFxSettings> m_fx;
};
