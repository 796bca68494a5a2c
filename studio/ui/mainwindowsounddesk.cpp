// The sound desk's windows wired to the main window's audio desk: the channel
// list and meters into the console and the compact panel, the console's
// processing into the stored channel processing, the bus outputs, and the
// surround window's hooks and recording, the mixer tools' snapshots.
#include "studio/ui/mainwindow.h"

#include "studio/audio/audiocapture.h"
#include "studio/audio/surround.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/audiomixerpanel.h"
#include "studio/ui/mixertoolswindow.h"
#include "studio/ui/surroundwindow.h"

#include <QAudioDevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaDevices>
#include <QTimer>

#include <array>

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

// The name of a stored output setting: "" off, "default" or a device id.
QString outputDescription(const QString &setting)
{
    if (setting.isEmpty())
        return QString();
    const QByteArray id = setting.toUtf8();
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        if (d.id() == id)
            return d.description();
    return QMediaDevices::defaultAudioOutput().description();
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
    // After the one that stores and plays the choice.
    connect(m_console, &AudioConsole::busDeviceChosen, this, [this](int bus, const QString &) { showBusOutput(bus); });
    // After the start-up's own bus outputs.
    QTimer::singleShot(0, this, [this] {
        showBusOutput(0);
        showBusOutput(1);
    });
    wireSurround();
    wireMixerTools();
    showSoundDeskChannels();
}

void MainWindow::showBusOutput(int bus)
{
    if (bus < 0 || bus >= int(m_busDevices.size()))
        return;
    const QString setting = m_busDevices[size_t(bus)];
    m_console->showBusDevice(bus, setting, outputDescription(setting), m_audio->busPlaying(bus));
}

void MainWindow::wireSurround()
{
    m_surround = findChild<SurroundWindow *>();
    if (!m_surround)
        return;
    m_surround->channels = [this] {
        QList<QPair<QString, QString>> list;
        for (const MixerChannel &c : std::as_const(m_mixerChannels))
            if (c.key != QLatin1String("master") && c.key != QLatin1String("headphones"))
                list.append({c.key, c.name});
        return list;
    };
    // The format changes nothing on air or while recording.
    m_surround->isBusy = [this] {
        for (int job = 0; job < kOutputJobs; ++job)
            if (!m_jobOutputs[size_t(job)].isEmpty())
                return true;
        const int encoder = m_mainEncoder->state();
        return encoder != StreamEncoder::Idle && encoder != StreamEncoder::Failed;
    };
    m_surround->outputsChanged = [this] { updateAudioActivity(); };
    connect(m_meterTimer, &QTimer::timeout, m_surround, [this] {
        if (!m_surround->isVisible())
            return;
        std::array<float, 8> levels{};
        const QVector<float> peaks = m_audio->surroundLevels();
        std::copy_n(peaks.cbegin(), std::min<qsizetype>(peaks.size(), 8), levels.begin());
        m_surround->takeLevels(levels.data());
    });
}

void MainWindow::setDeskChannel(const QString &key, double db, bool muted)
{
    setChannelGain(key, db, muted);
    m_mixerPanel->setChannel(key, db, muted);
    m_console->setChannel(key, db, muted);
}

void MainWindow::wireMixerTools()
{
    m_mixerTools = findChild<MixerToolsWindow *>();
    if (!m_mixerTools)
        return;
    MixerToolsWindow &tools = *m_mixerTools;
    tools.channels = [this] {
        QList<MixerToolsWindow::Named> list;
        list.reserve(m_mixerChannels.size());
        for (const MixerChannel &c : std::as_const(m_mixerChannels))
            list.append({c.key, c.name});
        return list;
    };
    tools.gainOf = [this](const QString &key) { return m_channelGains.value(key).db; };
    tools.isMuted = [this](const QString &key) { return m_channelGains.value(key).muted; };
    tools.setGain = [this](const QString &key, double db) {
        setDeskChannel(key, db, m_channelGains.value(key).muted);
    };
    tools.setMuted = [this](const QString &key, bool on) {
        setDeskChannel(key, m_channelGains.value(key).db, on);
    };
    tools.routesOf = [this](const QString &key) { return m_audioRoutes.value(key, 1); };
    tools.setRoutes = [this](const QString &key, int routes) {
        // 1 (the programme alone) is every channel's default: not kept.
        if (routes == 1)
            m_audioRoutes.remove(key);
        else
            m_audioRoutes.insert(key, routes);
        m_console->routes.insert(key, routes);
        m_audio->setRoute(key, routes);
        storeAudioRoutes();
    };
    tools.fxOf = [this](const QString &key) { return m_channelFx.value(key); };
    tools.levelOf = [this](const QString &key) { return m_currentLevels.value(key); };
    tools.scenes = [this] {
        QList<MixerToolsWindow::SceneItem> list;
        list.reserve(m_scenes.size());
        for (const Scene &scene : std::as_const(m_scenes))
            list.append({scene.id, scene.name});
        return list;
    };
    tools.programSceneId = [this] { return m_programSceneId; };
}

QString MainWindow::runSnapshotAction(const QJsonObject &request)
{
    const QString name = request.value(QLatin1String("name")).toString();
    if (!m_mixerTools || !m_mixerTools->snapshotNames().contains(name))
        return QStringLiteral("unknown-snapshot");
    m_mixerTools->recallSnapshot(name);
    return {};
}

QJsonArray MainWindow::snapshotList() const
{
    return m_mixerTools ? QJsonArray::fromStringList(m_mixerTools->snapshotNames()) : QJsonArray{};
}

int MainWindow::recordingSoundChannels() const
{
    const int channels = m_audio ? m_audio->surroundChannels.load() : 0;
    return m_surround && m_surround->recordsSurround() && isSurroundChannelCount(channels) ? channels : 2;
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
    if (m_surround && m_surround->isVisible())
        m_surround->setChannels();
}
