// The sound desk's windows wired to the main window's audio desk: the channel
// list and meters into the console and the compact panel, the console's
// processing into the stored channel processing.
#include "studio/ui/mainwindow.h"

#include "studio/ui/audioconsole.h"
#include "studio/ui/audiomixerpanel.h"

namespace {

QList<::MixerChannel> shownChannels(const QList<MainWindow::MixerChannel> &list)
{
    QList<::MixerChannel> out;
    out.reserve(list.size());
    for (const MainWindow::MixerChannel &c : list) {
        ::MixerChannel m;
        m.key = c.key;
        m.name = c.name;
        m.gainDb = c.gain;
        m.muted = c.muted;
        m.onAir = c.onAir;
        m.cue = c.cue;
        m.fxOn = c.effectsOn;
        m.eqActive = c.equalizerOn;
        out.append(m);
    }
    return out;
}

} // namespace

void MainWindow::wireSoundDesk()
{
    // The meter tick's levels feed the ballistics of both desks' meters.
    connect(this, &MainWindow::channelLevel, m_mixerPanel, &AudioMixerPanel::showLevel);
    connect(this, &MainWindow::channelLevel, m_console, &AudioConsole::showLevel);
    connect(m_console, &AudioConsole::fxChanged, this, [this](const QString &key, const AudioFxSettings &fx) {
        setChannelFx(key, fx);
        m_mixerPanel->showFxActive(key, fx.on);
        m_mixerPanel->showEqualizerActive(key, eqActive(fx));
    });
    showSoundDeskChannels();
}

void MainWindow::showSoundDeskChannels()
{
    if (!m_mixerPanel || !m_console)
        return;
    m_mixerPanel->setChannels(shownChannels(m_mixerChannels));
    m_console->setChannels(shownChannels(m_consoleChannels), m_channelFx);
    // The same keys keep the strips: their states still follow the stored ones.
    for (const MixerChannel &c : std::as_const(m_mixerChannels)) {
        m_mixerPanel->setChannel(c.key, c.gain, c.muted);
        m_mixerPanel->showCue(c.key, c.cue);
        m_mixerPanel->showFxActive(c.key, c.effectsOn);
        m_mixerPanel->showEqualizerActive(c.key, c.equalizerOn);
    }
    for (const MixerChannel &c : std::as_const(m_consoleChannels)) {
        m_console->setChannel(c.key, c.gain, c.muted);
        m_console->showCue(c.key, c.cue);
    }
}
