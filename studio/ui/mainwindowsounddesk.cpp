// The sound desk's windows wired to the main window's audio desk: the channel
// list and meters into the console and the compact panel, the console's
// processing into the stored channel processing, the bus outputs, and the
// surround window's hooks and recording, the mixer tools' snapshots, the
// director, the playlist and the calendar.
#include "studio/ui/mainwindow.h"

#include "studio/audio/audiocapture.h"
#include "studio/audio/surround.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/audiomixerpanel.h"
#include "studio/ui/directorwindow.h"
#include "studio/ui/mixertoolswindow.h"
#include "studio/ui/playlistwindow.h"
#include "studio/ui/schedulewindow.h"
#include "studio/ui/surroundwindow.h"

#include <QAudioDevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QMediaDevices>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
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

// The calendar's stored action numbers, in order.
constexpr MainWindow::CalendarEvent::Kind kCalendarKinds[] = {
    MainWindow::CalendarEvent::Kind::GoLive,         MainWindow::CalendarEvent::Kind::EndBroadcast,
    MainWindow::CalendarEvent::Kind::SceneOnAir,     MainWindow::CalendarEvent::Kind::PlayIntro,
    MainWindow::CalendarEvent::Kind::StartRecording, MainWindow::CalendarEvent::Kind::StopRecording,
    MainWindow::CalendarEvent::Kind::StartPlaylist,  MainWindow::CalendarEvent::Kind::StopPlaylist,
    MainWindow::CalendarEvent::Kind::Reminder,
};

constexpr int kCalendarSoonMs = 10000;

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
    wireDirector();
    wirePlaylistAndCalendar();
    // After the desk's own meter tick.
    connect(m_meterTimer, &QTimer::timeout, this, &MainWindow::soundDeskTick);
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
        if (m_recordings->anyJobRunning())
            return true;
        const int encoder = m_mainEncoder->state();
        return encoder != StreamEncoder::Idle && encoder != StreamEncoder::Failed;
    };
    m_surround->outputsChanged = [this] { updateAudioActivity(); };
    // The multitrack surround file follows "Record in surround", as the programme recording does.
    const auto followRecording = [this] { m_audio->setSurroundTrack(m_surround->recordsSurround()); };
    connect(m_surround, &SurroundWindow::recordChanged, this, followRecording);
    connect(m_surround, &SurroundWindow::formatChanged, this, followRecording);
    followRecording();
}

void MainWindow::soundDeskTick()
{
    if (m_surround && m_surround->isVisible()) {
        std::array<float, 8> levels{};
        const QVector<float> peaks = m_audio->surroundLevels();
        std::copy_n(peaks.cbegin(), std::min<qsizetype>(peaks.size(), 8), levels.begin());
        m_surround->takeLevels(levels.data());
    }
    if (m_director) {
        // A Program change the director did not make is the operator's cut;
        // the first Program of the session is none.
        if (m_programSceneId != m_directorSeenProgram) {
            if (m_directorSeenProgram != 0)
                m_director->noteManualCut();
            m_directorSeenProgram = m_programSceneId;
        }
        m_director->takeLevels(m_currentLevels);
    }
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
    tools.setGain = [this](const QString &key, double db) { setDeskChannel(key, db, m_channelGains.value(key).muted); };
    tools.setMuted = [this](const QString &key, bool on) { setDeskChannel(key, m_channelGains.value(key).db, on); };
    tools.routesOf = [this](const QString &key) { return m_audioRoutes.value(key, 1); };
    tools.setRoutes = [this](const QString &key, int routes) {
        // 1 (the programme alone) is every channel's default: not kept.
        if (routes == 1)
            m_audioRoutes.remove(key);
        else
            m_audioRoutes.insert(key, routes);
        m_console->showRoutes(key, routes);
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
    showSoundDeskScenes();
}

void MainWindow::showSoundDeskScenes()
{
    QList<QPair<qint64, QString>> scenes;
    scenes.reserve(m_scenes.size());
    for (const Scene &scene : std::as_const(m_scenes))
        scenes.append({scene.id, scene.name});
    if (scenes == m_soundDeskScenes)
        return;
    m_soundDeskScenes = scenes;
    if (m_playlist)
        m_playlist->setScenes(scenes);
    if (m_schedule) {
        QList<QPair<QString, QString>> named;
        named.reserve(scenes.size());
        for (const auto &[id, name] : std::as_const(scenes))
            named.append({QString::number(id), name});
        m_schedule->setScenes(named);
    }
}

void MainWindow::wireDirector()
{
    m_director = findChild<DirectorWindow *>();
    if (!m_director)
        return;
    m_director->channels = [this] {
        QList<QPair<QString, QString>> list;
        for (const MixerChannel &c : std::as_const(m_mixerChannels))
            if (c.key != QLatin1String("master") && c.key != QLatin1String("headphones"))
                list.append({c.key, c.name});
        return list;
    };
    m_director->scenes = [this] {
        QList<QPair<qint64, QString>> list;
        list.reserve(m_scenes.size());
        for (const Scene &scene : std::as_const(m_scenes))
            list.append({scene.id, scene.name});
        return list;
    };
    m_director->programScene = [this] { return m_programSceneId; };
    m_director->previewScene = [this] {
        const Scene *preview = selectedScene();
        return preview ? preview->id : qint64(0);
    };
    // Into Preview, and on air only through the window's own cut, which
    // refuses during a transition (the director then tries again).
    m_director->putScene = [this](qint64 sceneId, bool onAir) {
        const auto it =
            std::find_if(m_scenes.cbegin(), m_scenes.cend(), [sceneId](const Scene &s) { return s.id == sceneId; });
        if (it == m_scenes.cend())
            return;
        selectRow(int(it - m_scenes.cbegin()));
        if (onAir && m_programSceneId != sceneId)
            cutToProgram();
        m_directorSeenProgram = m_programSceneId;
    };
    // The switch has no state of its own: it shows the director's mode.
    if (auto *onOff = findChild<QPushButton *>(QStringLiteral("directorOnOff"))) {
        connect(onOff, &QPushButton::toggled, m_director,
                [this](bool on) { m_director->setMode(on ? m_director->lastMode() : DirectorWindow::Off); });
        connect(m_director, &DirectorWindow::modeChanged, this, &MainWindow::showDirectorMode);
        showDirectorMode(m_director->mode());
    }
}

qint64 MainWindow::sceneVideoRemaining(qint64 sceneId) const
{
    const auto it =
        std::find_if(m_scenes.cbegin(), m_scenes.cend(), [sceneId](const Scene &s) { return s.id == sceneId; });
    if (it == m_scenes.cend())
        return -1;
    qint64 remaining = -1;
    for (const Source &s : it->sources) {
        if (!s.visible || s.kind != int(SourceKind::VideoFile))
            continue;
        const VideoPlayState state = m_hub->videoState(sourceCaptureId(s));
        if (state.present && !state.loop && state.duration > 0)
            remaining = std::max(remaining, std::max<qint64>(0, state.duration - state.position));
    }
    return remaining;
}

void MainWindow::wirePlaylistAndCalendar()
{
    m_playlist = findChild<PlaylistWindow *>();
    m_schedule = findChild<ScheduleWindow *>();
    if (m_playlist) {
        m_playlist->videoRemaining = [this](qint64 sceneId) { return sceneVideoRemaining(sceneId); };
        // Its videos from the start, then a fade or a cut through the window's own takes.
        connect(m_playlist, &PlaylistWindow::sceneWanted, this,
                [this](qlonglong sceneId, bool fade) { restartSceneMedia(sceneId, fade); });
    }
    if (m_schedule) {
        connect(m_schedule, &ScheduleWindow::due, this, [this](const ScheduleWindow::Event &event) {
            if (event.action < 0 || event.action >= int(std::size(kCalendarKinds)))
                return;
            CalendarEvent run;
            run.kind = kCalendarKinds[event.action];
            run.value = event.target;
            run.note = event.note;
            run.text = m_schedule->eventText(event);
            runCalendarEvent(run);
        });
        connect(m_schedule, &ScheduleWindow::soon, this,
                [this](const QString &text) { showStatus(text, kCalendarSoonMs); });
    }
    connect(this, &MainWindow::calendarEventForwarded, this, [this](CalendarEvent::Kind kind, const QString &value) {
        if (kind == CalendarEvent::Kind::PlayIntro) {
            for (int i = 0; i < m_introItems.size(); ++i)
                if (m_introItems[i].name == value) {
                    playIntroAt(i);
                    return;
                }
        } else if (m_playlist && kind == CalendarEvent::Kind::StartPlaylist) {
            // A playlist already running goes on where it is.
            if (!m_playlist->running())
                m_playlist->playFrom(0);
        } else if (m_playlist && kind == CalendarEvent::Kind::StopPlaylist) {
            m_playlist->stop();
        }
    });
    showCalendarIntros();
}

void MainWindow::showCalendarIntros()
{
    if (!m_schedule)
        return;
    QStringList names;
    names.reserve(m_introItems.size());
    for (const IntroItem &item : std::as_const(m_introItems))
        names.append(item.name);
    m_schedule->setIntroNames(names);
}
