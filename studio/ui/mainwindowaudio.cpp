// The mixer, console and equaliser handlers of the main window.
#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "studio/audio/audiocapture.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/audiomixerpanel.h"
#include "studio/ui/equalizerdialog.h"
#include "studio/ui/sourceswindow.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

namespace {

constexpr int kTrackStartedMs = 10000;
constexpr int kTrackMessageMs = 15000;
constexpr int kEvenLevel = 100;

QList<int> bandsOf(const AudioFxSettings &fx)
{
    const auto graphic = fx.graphic();
    return QList<int>(graphic.begin(), graphic.end());
}

} // namespace

void MainWindow::wireAudio()
{
    connect(m_mixerPanel, &AudioMixerPanel::channelChanged, this,
            [this](const QString &key, double db, bool muted) {
                onChannelChanged(key, db, muted);
                m_console->setChannel(key, db, muted);
            });
    connect(m_console, &AudioConsole::channelChanged, this, [this](const QString &key, double db, bool muted) {
        onChannelChanged(key, db, muted);
        m_mixerPanel->setChannel(key, db, muted);
    });
    connect(m_sourcesWindow, &SourcesWindow::volumeChanged, this,
            [this](const QString &key, double db) { setChannelGain(key, db, m_channelGains.value(key).muted); });

    connect(m_mixerPanel, &AudioMixerPanel::cueChanged, this, [this](const QString &key, bool on) {
        onCueChanged(key, on);
        m_console->showCue(key, on);
    });
    connect(m_console, &AudioConsole::cueChanged, this, [this](const QString &key, bool on) {
        onCueChanged(key, on);
        m_mixerPanel->showCue(key, on);
    });

    connect(m_console, &AudioConsole::routeChanged, this, [this](const QString &key, int routes) {
        // 1 (the programme alone) is every channel's default: not kept.
        if (routes == 1)
            m_audioRoutes.remove(key);
        else
            m_audioRoutes.insert(key, routes);
        m_audio->setRoute(key, routes);
    });
    connect(m_console, &AudioConsole::busDeviceChosen, this, [this](int bus, const QString &deviceId) {
        if (bus >= 0 && bus < int(m_busDevices.size()))
            m_busDevices[size_t(bus)] = deviceId;
    });
    connect(m_console, &AudioConsole::multitrackToggled, this, &MainWindow::recordEveryChannel);

    auto requestEqualizer = [this](const QString &key, const QString &name) {
        m_equalizer->showChannel(key, name, bandsOf(m_channelFx.value(key)));
        openToolWindow(m_equalizer);
    };
    connect(m_mixerPanel, &AudioMixerPanel::equalizerRequested, this, requestEqualizer);
    connect(m_console, &AudioConsole::equalizerRequested, this, requestEqualizer);
    connect(m_sourcesWindow, &SourcesWindow::equalizerRequested, this, requestEqualizer);
    connect(m_equalizer, &EqualizerDialog::bandsChanged, this, [this](const QString &key, const QList<int> &bands) {
        AudioFxSettings fx = m_channelFx.value(key);
        int32_t gains[10] = {};
        std::copy_n(bands.begin(), std::min<qsizetype>(bands.size(), 10), gains);
        fx.setGraphic(gains);
        fx.on = fx.on || std::any_of(std::begin(gains), std::end(gains), [](int32_t g) { return g != 0; });
        storeChannelFx(key, fx);
        m_console->setFx(key, fx);
    });

    connect(m_mixerPanel, &AudioMixerPanel::masterLevelChanged, this, [this](bool on) {
        const QString master = QStringLiteral("master");
        AudioFxSettings fx = m_channelFx.value(master);
        fx.autoLevel = on ? kEvenLevel : 0;
        if (on) {
            fx.on = true;
            fx.limiter = true;
        }
        storeChannelFx(master, fx);
        logEvent(LogLevel::Info, QStringLiteral("audio"),
                 on ? QStringLiteral("Master even level on") : QStringLiteral("Master even level off"));
    });
    connect(m_mixerPanel, &AudioMixerPanel::fxRequested, this,
            [this](const QString &key, const QString &) { m_console->openChannel(key); });
    connect(m_sourcesWindow, &SourcesWindow::consoleRequested, m_console, &AudioConsole::openChannel);
}

void MainWindow::onChannelChanged(const QString &key, double db, bool muted)
{
    setChannelGain(key, db, muted);
}

void MainWindow::onCueChanged(const QString &key, bool on)
{
    if (on)
        m_cueChannels.insert(key);
    else
        m_cueChannels.remove(key);
    m_audio->setCue(key, on);
}

void MainWindow::storeChannelFx(const QString &key, const AudioFxSettings &fx)
{
    m_channelFx.insert(key, fx);
    m_audio->setVoiceSettings(key, fx);
    requestSave();
}

void MainWindow::recordEveryChannel(bool on)
{
    if (on) {
        const QString folder = QDir(m_settings.recordFolder)
                                   .filePath(tr("Audio %1").arg(QDateTime::currentDateTime().toString(
                                       QStringLiteral("yyyy-MM-dd HH-mm-ss"))));
        QString why;
        if (m_audio->startTrackRecording(folder, &why))
            showStatus(tr("Recording every channel to %1").arg(QDir::toNativeSeparators(folder)), kTrackStartedMs);
        else
            showStatus(tr("Separate audio tracks could not start: %1").arg(why), kTrackMessageMs);
    } else {
        const QString folder = m_audio->trackFolder();
        m_audio->stopTrackRecording();
        showStatus(tr("Separate audio tracks saved in %1").arg(QDir::toNativeSeparators(folder)), kTrackMessageMs);
    }
    m_console->showMultitrack(m_audio->recordingTracks());
}
