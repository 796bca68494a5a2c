// The sound desk and its audio inputs in the window: the callbacks they are made with,
// and the tool windows that use more than sound wired beside it: the
// director, the playlist and the calendar.
#include "studio/ui/mainwindow.h"
#include "studio/ui/sceneeditsarea.h"
#include "studio/ui/guestsarea.h"

#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/directorwindow.h"
#include "studio/ui/introsarea.h"
#include "studio/ui/macrosarea.h"
#include "studio/ui/mixertoolswindow.h"
#include "studio/ui/playlistwindow.h"
#include "studio/ui/rundownarea.h"
#include "studio/ui/scenegrid.h"
#include "studio/ui/scenethumbnail.h"
#include "studio/ui/schedulewindow.h"
#include "studio/ui/sounddeskarea.h"
#include "studio/ui/surroundwindow.h"
#include "studio/ui/workspacearea.h"

#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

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

// Gives the desk its view of the window as callbacks. They capture the window and look things up
// at each call, so the desk sees current values without holding copies, but they must not be
// called once the window is gone.
SoundDeskArea::Host MainWindow::soundDeskHost()
{
    SoundDeskArea::Host host;
    // The written return type matters: without it the lambda would return a copy of the whole
    // record instead of a reference to the live one.
    host.settings = [this]() -> const BroadcastSettings & { return m_settingsArea->settings(); };
    host.setHeadphones = [this](const QString &id) { m_settingsArea->record().headphones = id; };
    host.saveSettings = [this] { m_settingsArea->saveSettings(); };
    host.requestSave = [this] { m_settingsArea->requestSave(); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    host.programSceneId = [this] { return m_sceneState->programSceneId(); };
    host.programInputs = [this] {
        // An input counts as on air when the Program scene uses it or when the current layout
        // does, hence the union of both sets.
        QSet<QString> onAir = sceneCaptureIds(m_sceneState->programScene());
        onAir.unite(m_sceneState->layoutCaptureIds());
        return onAir;
    };
    host.takeRunning = [this] { return m_sceneState->takeRunning(); };
    host.showSceneLevels = [this](const std::function<float(const Scene &)> &sceneLevel) {
        // The thumbnails may not match the scene list in number while it changes, so the loop
        // stops at the shorter of the two.
        const qsizetype thumbnails = std::min(m_sceneState->scenes().size(), m_rundownArea->sceneThumbnails().size());
        for (qsizetype i = 0; i < thumbnails; ++i)
            m_rundownArea->sceneThumbnails()[i]->setLevel(sceneLevel(m_sceneState->scenes()[i]));
        // Whether the grid is open is read from the first screen key being checked; a closed grid
        // gets no levels, which spares the second round of work.
        const bool gridOpen = !m_workspace->screenKeys().isEmpty() && m_workspace->screenKeys().first()->isChecked();
        if (gridOpen && m_workspace->sceneGrid())
            for (qsizetype i = 0; i < m_sceneState->scenes().size(); ++i)
                m_workspace->sceneGrid()->setLevel(int(i), sceneLevel(m_sceneState->scenes()[i]));
    };
    // Differs from outputsBusy on purpose of the states counted: here the encoder counts only when
    // Live, but an active guest counts too.
    host.outputsActive = [this] {
        const bool jobs = m_recordings->anyJobRunning();
        return m_mainEncoder->state() == StreamEncoder::Live || jobs || m_guests->guestActive();
    };
    // The surround format changes nothing on air or while recording.
    host.outputsBusy = [this] {
        if (m_recordings->anyJobRunning())
            return true;
        const int encoder = m_mainEncoder->state();
        // Every state other than Idle and Failed is busy, so an encoder that is still on its way
        // to Live already blocks the change.
        return encoder != StreamEncoder::Idle && encoder != StreamEncoder::Failed;
    };
    host.macroGeneration = [this] { return m_macros->macroGeneration(); };
    host.microphoneOnMixer = [this] { return m_audioInputs->microphoneOnMixer(); };
    host.mixerInputLabels = [this]() -> const QList<QPair<QString, QString>> & {
        return m_audioInputs->mixerInputLabels();
    };
    return host;
}

// The inputs call the desk through these callbacks, and the desk calls the inputs through its own
// host. As both go by way of the window's members at call time, neither area needs the other while
// it is being made.
AudioInputsArea::Host MainWindow::audioInputsHost()
{
    AudioInputsArea::Host host;
    host.settings = [this]() -> const BroadcastSettings & { return m_settingsArea->settings(); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    host.playStoredGain = [this](const QString &key) { m_soundDesk->playStoredGain(key); };
    host.rebuildMixer = [this] { m_soundDesk->rebuildMixer(); };
    return host;
}

void MainWindow::wireSoundDesk()
{
    // The tool windows are found as children of this window, so they must be built before this
    // runs; one that is not there is passed on as null.
    m_soundDesk->wireDesk(findChild<SurroundWindow *>(), findChild<MixerToolsWindow *>());
    wireDirector();
    wirePlaylistAndCalendar();
    // After the desk's own meter tick and the surround speakers'.
    connect(m_soundDesk, &SoundDeskArea::toolsTicked, this, &MainWindow::soundDeskTick);
    m_soundDesk->showSoundDeskChannels();
}

// Tells the director about cuts before handing it the levels, so that it judges them already
// knowing of the operator's change.
void MainWindow::soundDeskTick()
{
    if (m_director) {
        // A Program change the director did not make is the operator's cut;
        // the first Program of the session is none.
        if (m_sceneState->programSceneId() != m_directorSeenProgram) {
            // Scene id 0 stands for no Program seen yet. If the director put scene 7 on air,
            // putScene has already stored 7 and nothing is reported; if the operator then cuts to
            // 9, the two differ and it is noted once.
            if (m_directorSeenProgram != 0)
                m_director->noteManualCut();
            m_directorSeenProgram = m_sceneState->programSceneId();
        }
        m_director->takeLevels(m_soundDesk->currentLevels());
    }
}

void MainWindow::showSoundDeskScenes()
{
    QList<QPair<qint64, QString>> scenes;
    scenes.reserve(m_sceneState->scenes().size());
    for (const Scene &scene : m_sceneState->scenes())
        scenes.append({scene.id, scene.name});
    // The comparison covers ids, names and order, so a rename or a move is passed on, while a call
    // without such a change leaves the lists in the playlist and calendar untouched.
    if (scenes == m_soundDeskScenes)
        return;
    m_soundDeskScenes = scenes;
    if (m_playlist)
        m_playlist->setScenes(scenes);
    if (m_schedule) {
        // The calendar takes scene ids as text, whereas the playlist takes them as numbers.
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
    // Without a director window none of the callbacks are set, and soundDeskTick leaves it out in
    // the same way.
    if (!m_director)
        return;
    m_director->channels = [this] {
        QList<QPair<QString, QString>> list;
        const QList<SoundDeskArea::MixerChannel> channels = m_soundDesk->mixerChannels();
        // The master and headphone channels are left out, since they are sums and not inputs the
        // director could follow to a scene.
        for (const SoundDeskArea::MixerChannel &c : channels)
            if (c.key != QLatin1String("master") && c.key != QLatin1String("headphones"))
                list.append({c.key, c.name});
        return list;
    };
    m_director->scenes = [this] {
        QList<QPair<qint64, QString>> list;
        list.reserve(m_sceneState->scenes().size());
        for (const Scene &scene : m_sceneState->scenes())
            list.append({scene.id, scene.name});
        return list;
    };
    m_director->programScene = [this] { return m_sceneState->programSceneId(); };
    m_director->previewScene = [this] {
        const Scene *preview = m_sceneState->selectedScene();
        // 0 means that no scene is selected, the same value soundDeskTick uses for none.
        return preview ? preview->id : qint64(0);
    };
    // Into Preview, and on air only through the window's own cut, which
    // refuses during a transition (the director then tries again).
    m_director->putScene = [this](qint64 sceneId, bool onAir) {
        // The scene is looked up by id at the time of the call, because its row may have changed;
        // one that has since been removed is ignored. The distance from the start is the row.
        const auto it = std::find_if(m_sceneState->scenes().cbegin(), m_sceneState->scenes().cend(),
                                     [sceneId](const Scene &s) { return s.id == sceneId; });
        if (it == m_sceneState->scenes().cend())
            return;
        m_sceneState->selectRow(int(it - m_sceneState->scenes().cbegin()));
        if (onAir && m_sceneState->programSceneId() != sceneId)
            m_sceneState->cutToProgram();
        // The Program is read back rather than assumed to be sceneId: after a refused cut, or a
        // change of Preview only, it is still the old scene, and storing sceneId would make the
        // next tick report a manual cut.
        m_directorSeenProgram = m_sceneState->programSceneId();
    };
    // The switch has no state of its own: it shows the director's mode.
    if (auto *onOff = findChild<QPushButton *>(QStringLiteral("directorOnOff"))) {
        // Switching on goes back to the mode used last. The mode change then returns through
        // modeChanged, which also keeps the switch right when the mode is changed elsewhere.
        connect(onOff, &QPushButton::toggled, m_director,
                [this](bool on) { m_director->setMode(on ? m_director->lastMode() : DirectorWindow::Off); });
        connect(m_director, &DirectorWindow::modeChanged, this, &MainWindow::showDirectorMode);
        // The signal tells only of later changes, so the present mode is shown once by hand.
        showDirectorMode(m_director->mode());
    }
}

// Gives the longest time left among the scene's visible videos that do not loop, and -1 when there
// is none to wait for or the scene is unknown. With durations of 60000 and 20000 at positions
// 48000 and 15000, 12000 and 5000 are left and the result is 12000.
qint64 MainWindow::sceneVideoRemaining(qint64 sceneId) const
{
    const auto it = std::find_if(m_sceneState->scenes().cbegin(), m_sceneState->scenes().cend(),
                                 [sceneId](const Scene &s) { return s.id == sceneId; });
    if (it == m_sceneState->scenes().cend())
        return -1;
    qint64 remaining = -1;
    for (const Source &s : it->sources) {
        if (!s.visible || s.kind != int(SourceKind::VideoFile))
            continue;
        const VideoPlayState state = m_hub->videoState(sourceCaptureId(s));
        // A position past the duration counts as 0 left, which keeps a finished video apart from
        // the -1 for no video. A duration of 0 is not yet known or has no end to wait for, so it
        // is skipped.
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
                [this](qlonglong sceneId, bool fade) { m_sceneEdits->restartSceneMedia(sceneId, fade); });
    }
    if (m_schedule) {
        connect(m_schedule, &ScheduleWindow::due, this, [this](const ScheduleWindow::Event &event) {
            // The action number is used as an index into kCalendarKinds, so it is checked first: 3
            // gives PlayIntro, while 9 lies past the end and the event is dropped. The order of
            // that table must therefore stay as it is.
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
    // Handles the calendar kinds that need the intros or the playlist; other kinds pass through
    // here without effect.
    connect(this, &MainWindow::calendarEventForwarded, this, [this](CalendarEvent::Kind kind, const QString &value) {
        if (kind == CalendarEvent::Kind::PlayIntro) {
            const QList<IntroItem> &items = m_intros->introItems();
            for (int i = 0; i < items.size(); ++i)
                if (items[i].name == value) {
                    // Intros are matched by name and the first match ends the search, so two with
                    // the same name do not both play. If none matches, nothing is played.
                    m_intros->playIntroAt(i);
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
    // Fills the calendar's list of intros once now; later changes need another call.
    showCalendarIntros();
}

void MainWindow::showCalendarIntros()
{
    if (!m_schedule)
        return;
    // These names come back as the value of a PlayIntro event and are compared with the intros
    // again, so an event that holds an earlier name no longer finds its intro after a rename.
    QStringList names;
    const QList<IntroItem> &items = m_intros->introItems();
    names.reserve(items.size());
    for (const IntroItem &item : items)
        names.append(item.name);
    m_schedule->setIntroNames(names);
}
