/*
 * Holds what the console shows of the sound desk, filed by channel key: gain with mute, cue marks
 * and effect settings. One multitrack flag and the key the console was last opened on apply to the
 * window as a whole. Setters overwrite the held value and getters read it back, with a default for
 * a key that was never set.
 */
#pragma once

#include "studio/audio/audiofxsettings.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QWidget>

// The full audio console of the studio.
class AudioConsole : public QWidget
{
    Q_OBJECT
public:
    explicit AudioConsole(QWidget *parent = nullptr);
    // Opens the console on a channel ("master" for the master section).
    void openChannel(const QString &key);
    QString currentChannel() const { return m_channel; }
    // What the window shows the console; none of these emits.
    void setChannel(const QString &key, double gainDb, bool muted) { m_levels.insert(key, {gainDb, muted}); }
    // Both branches are cast to void because insert and remove return different types, which one
    // conditional expression cannot mix.
    void showCue(const QString &key, bool on) { on ? void(m_cued.insert(key)) : void(m_cued.remove(key)); }
    void setFx(const QString &key, const AudioFxSettings &fx) { m_fx.insert(key, fx); }
    void showMultitrack(bool on) { m_multitrack = on; }
    // An unknown key reads as -6 dB and unmuted, and asking does not add it.
    QPair<double, bool> channel(const QString &key) const { return m_levels.value(key, {-6.0, false}); }
    bool cueShown(const QString &key) const { return m_cued.contains(key); }
    AudioFxSettings fx(const QString &key) const { return m_fx.value(key); }
    bool multitrackShown() const { return m_multitrack; }

signals:
    void channelChanged(const QString &key, double gainDb, bool muted);
    void routeChanged(const QString &key, int routes);
    void multitrackToggled(bool on);
    void busDeviceChosen(int bus, const QString &deviceId);
    void equalizerRequested(const QString &key, const QString &name);
    void cueChanged(const QString &key, bool on);

private:
    QString m_channel;
    QHash<QString, QPair<double, bool>> m_levels;
    QSet<QString> m_cued;
    QHash<QString, AudioFxSettings> m_fx;
    bool m_multitrack = false;
};
