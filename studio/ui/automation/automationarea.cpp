/*
 * Joins the director, the playlist and the calendar to the rest of the studio through the
 * functions in Host. wire() comes first: it stores the windows, hands out their callbacks and
 * connects their signals. From then on meterTick() feeds the director, showScenes() passes on
 * scene lists, and due calendar events go through runCalendarEvent(), which acts through Host or
 * emits calendarEventForwarded for the handler connected here. putScene and meterTick() share the
 * last Program id seen, which tells the director's cuts from the operator's.
 */
#include "studio/ui/automation/automationarea.h"

#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/automation/directorwindow.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/automation/schedulewindow.h"

#include <QDateTime>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// The calendar's stored action numbers, in order.
constexpr CalendarEvent::Kind kCalendarKinds[] = {
    CalendarEvent::Kind::GoLive,        CalendarEvent::Kind::EndBroadcast,   CalendarEvent::Kind::SceneOnAir,
    CalendarEvent::Kind::PlayIntro,     CalendarEvent::Kind::StartRecording, CalendarEvent::Kind::StopRecording,
    CalendarEvent::Kind::StartPlaylist, CalendarEvent::Kind::StopPlaylist,   CalendarEvent::Kind::Reminder,
};

constexpr int kCalendarSoonMs = 10000;
constexpr int kCalendarMessageMs = 60000;

const QColor kDirectorPreview(0xf5, 0xa6, 0x23);
const QColor kDirectorOnAir(0xe8, 0x20, 0x2e);

} // namespace

// Host's functions are called without a check, so those in use must be set: calling an empty
// std::function throws std::bad_function_call.
AutomationArea::AutomationArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

// Call this once. A second call would connect the lambdas again, and one forwarded intro event
// would then play the intro twice.
void AutomationArea::wire(DirectorWindow *director, PlaylistWindow *playlist, ScheduleWindow *schedule,
                          QPushButton *directorOnOff)
{
    m_director = director;
    m_playlist = playlist;
    m_schedule = schedule;
    wireDirector(directorOnOff);
    wirePlaylistAndCalendar();
}

void AutomationArea::meterTick()
{
    if (m_director) {
        // A Program change the director did not make is the operator's cut;
        // the first Program of the session is none.
        if (m_host.programSceneId() != m_directorSeenProgram) {
            if (m_directorSeenProgram != 0)
                m_director->noteManualCut();
            m_directorSeenProgram = m_host.programSceneId();
        }
        // Test levels go in before the public ids are added. keys() returns a list of its own, so
        // inserting into the hash does not disturb the loop, and a renamed channel stays readable
        // under both keys.
        QHash<QString, float> levels = m_host.currentLevels();
        for (auto it = m_testVoiceLevels.cbegin(); it != m_testVoiceLevels.cend(); ++it)
            levels.insert(it.key(), it.value());
        // Rules name a camera's channel by its public id; an older rule by its full address.
        for (const QString &key : levels.keys())
            if (const QString shown = publicCaptureId(key); shown != key)
                levels.insert(shown, levels.value(key));
        m_director->takeLevels(levels);
    }
}

void AutomationArea::showScenes()
{
    QList<QPair<qint64, QString>> scenes;
    scenes.reserve(m_host.scenes().size());
    for (const Scene &scene : m_host.scenes())
        scenes.append({scene.id, scene.name});
    // Ids, names and order are compared, so a change inside a scene's sources sends nothing to the
    // windows.
    if (scenes == m_scenes)
        return;
    m_scenes = scenes;
    if (m_playlist)
        m_playlist->setScenes(scenes);
    if (m_schedule) {
        // The calendar keeps its target as text, so ids travel as strings here and
        // runCalendarEvent() turns them back into numbers.
        QList<QPair<QString, QString>> named;
        named.reserve(scenes.size());
        for (const auto &[id, name] : std::as_const(scenes))
            named.append({QString::number(id), name});
        m_schedule->setScenes(named);
    }
}

void AutomationArea::wireDirector(QPushButton *directorOnOff)
{
    if (!m_director)
        return;
    // These callbacks ask Host at each call, so later changes to channels or scenes need no new
    // wiring. The master and headphones are left out of the director's choice.
    m_director->channels = [this] {
        QList<QPair<QString, QString>> list;
        const QList<QPair<QString, QString>> channels = m_host.mixerChannels();
        for (const auto &[key, name] : channels)
            if (key != QLatin1String("master") && key != QLatin1String("headphones"))
                list.append({publicCaptureId(key), name}); // stored with the rules
        return list;
    };
    m_director->scenes = [this] {
        QList<QPair<qint64, QString>> list;
        list.reserve(m_host.scenes().size());
        for (const Scene &scene : m_host.scenes())
            list.append({scene.id, scene.name});
        return list;
    };
    m_director->programScene = [this] { return m_host.programSceneId(); };
    m_director->previewScene = [this] {
        const Scene *preview = m_host.selectedScene();
        // Zero stands for no selected scene.
        return preview ? preview->id : qint64(0);
    };
    // Into Preview, and on air only through the window's own cut, which
    // refuses during a transition (the director then tries again).
    m_director->putScene = [this](qint64 sceneId, bool onAir) {
        const QList<Scene> &scenes = m_host.scenes();
        const auto it =
            std::find_if(scenes.cbegin(), scenes.cend(), [sceneId](const Scene &s) { return s.id == sceneId; });
        // A rule may still name a scene that has since been deleted; nothing is selected or cut
        // then.
        if (it == scenes.cend())
            return;
        m_host.selectRow(int(it - scenes.cbegin()));
        if (onAir && m_host.programSceneId() != sceneId)
            m_host.cutToProgram();
        // Recorded after the cut, so the next meterTick() does not take the director's own cut for
        // a manual one. If the cut was refused, this is still the old Program.
        m_directorSeenProgram = m_host.programSceneId();
    };
    // The switch has no state of its own: it shows the director's mode.
    m_directorOnOff = directorOnOff;
    if (m_directorOnOff) {
        // Switching on returns to the last mode used, not to a fixed one. The resulting
        // modeChanged comes back to showDirectorMode(), which sets the button with its signals
        // blocked, so the circle ends there.
        connect(m_directorOnOff, &QPushButton::toggled, m_director,
                [this](bool on) { m_director->setMode(on ? m_director->lastMode() : DirectorWindow::Off); });
        connect(m_director, &DirectorWindow::modeChanged, this, &AutomationArea::showDirectorMode);
        // Shows the current mode at once, since modeChanged only reports later changes.
        showDirectorMode(m_director->mode());
    }
}

QString AutomationArea::directorModeText(int mode)
{
    return mode == DirectorWindow::Off       ? tr("AI Director: off")
           : mode == DirectorWindow::Suggest ? tr("AI Director: Preview")
                                             : tr("AI Director: on air");
}

void AutomationArea::showDirectorMode(int mode)
{
    if (!m_directorOnOff)
        return;
    // Without the blocker, setChecked() would emit toggled and call setMode() again, replacing the
    // mode just being shown with lastMode().
    const QSignalBlocker block(m_directorOnOff);
    m_directorOnOff->setChecked(mode != DirectorWindow::Off);
    m_directorOnOff->setText(directorModeText(mode));
    m_directorOnOff->setStyleSheet(
        mode == DirectorWindow::Off
            ? QString()
            : QStringLiteral("QPushButton { background: %1; color: black; font-weight: 600; }")
                  .arg((mode == DirectorWindow::Suggest ? kDirectorPreview : kDirectorOnAir).name()));
}

// Takes the longest remainder among the visible videos. With one at 12000 of 30000 ms and another
// at 9000 of 10000 ms, the result is max(18000, 1000) = 18000.
qint64 AutomationArea::sceneVideoRemaining(qint64 sceneId) const
{
    const QList<Scene> &scenes = m_host.scenes();
    const auto it = std::find_if(scenes.cbegin(), scenes.cend(), [sceneId](const Scene &s) { return s.id == sceneId; });
    if (it == scenes.cend())
        return -1;
    // Stays -1 when the videos all loop, are not present or have no known length; 0 means that a
    // video counted here has ended.
    qint64 remaining = -1;
    for (const Source &s : it->sources) {
        if (!s.visible || s.kind != int(SourceKind::VideoFile))
            continue;
        const VideoPlayState state = m_services.hub->videoState(sourceCaptureId(s));
        // A looping video never reaches an end, so it must not hold up the scene's remaining time.
        if (!state.present || state.loop)
            continue;
        // A file that broke off or stalls has nothing more to show, whatever its length says.
        if (state.end != VideoEnd::None)
            remaining = std::max<qint64>(remaining, 0);
        else if (state.duration > 0)
            remaining = std::max(remaining, std::max<qint64>(0, state.duration - state.position));
    }
    return remaining;
}

void AutomationArea::wirePlaylistAndCalendar()
{
    if (m_playlist) {
        m_playlist->videoRemaining = [this](qint64 sceneId) { return sceneVideoRemaining(sceneId); };
        // Its videos from the start, then a fade or a cut through the window's own takes.
        connect(m_playlist, &PlaylistWindow::sceneWanted, this,
                [this](qlonglong sceneId, bool fade) { m_host.restartSceneMedia(sceneId, fade); });
    }
    if (m_schedule) {
        connect(m_schedule, &ScheduleWindow::due, this, [this](const ScheduleWindow::Event &event) {
            // The action number indexes the table above, so one outside it is dropped; 2, for
            // example, gives SceneOnAir.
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
                [this](const QString &text) { m_host.showStatus(text, kCalendarSoonMs); });
    }
    // The area listens to its own signal: runCalendarEvent() emits it, and the intro and playlist
    // events are carried out here.
    connect(this, &AutomationArea::calendarEventForwarded, this,
            [this](CalendarEvent::Kind kind, const QString &value) {
                if (kind == CalendarEvent::Kind::PlayIntro) {
                    const QStringList names = m_host.introNames();
                    // The event stores the intro's name, while Host plays by position; a name no
                    // longer in the list plays nothing.
                    const qsizetype at = names.indexOf(value);
                    if (at >= 0)
                        m_host.playIntroAt(int(at));
                } else if (m_playlist && kind == CalendarEvent::Kind::StartPlaylist) {
                    // A playlist already running goes on where it is.
                    if (!m_playlist->running())
                        m_playlist->playFrom(0);
                } else if (m_playlist && kind == CalendarEvent::Kind::StopPlaylist) {
                    m_playlist->stop();
                }
            });
    // Gives the calendar its first list of names; later changes need another call.
    showCalendarIntros();
}

void AutomationArea::showCalendarIntros()
{
    if (m_schedule)
        m_schedule->setIntroNames(m_host.introNames());
}

// Logs the event, carries it out if the current state allows, then shows it in the status line.
// The message appears even when the action was skipped, for instance going live while already
// live.
void AutomationArea::runCalendarEvent(const CalendarEvent &event)
{
    m_host.logEntry(tr("Calendar: %1").arg(event.text));
    const StreamEncoder::State air = m_host.airState();
    switch (event.kind) {
    case CalendarEvent::Kind::GoLive:
        // A start already under way counts as live, so a second one is not begun; after a failure
        // the event may try again.
        if (air != StreamEncoder::Connecting && air != StreamEncoder::Live)
            m_host.goLive();
        break;
    case CalendarEvent::Kind::EndBroadcast:
        // Idle and failed broadcasts have nothing to end.
        if (air != StreamEncoder::Idle && air != StreamEncoder::Failed)
            m_host.markStopping();
        break;
    case CalendarEvent::Kind::SceneOnAir: {
        // Text that is not a number converts to 0 and is refused below. A scene already on Program
        // is left alone, because restarting would wind its media back in front of the audience.
        const qint64 sceneId = event.value.toLongLong();
        const QList<Scene> &scenes = m_host.scenes();
        if (sceneId > 0 && sceneId != m_host.programSceneId()
            && std::any_of(scenes.cbegin(), scenes.cend(), [sceneId](const Scene &s) { return s.id == sceneId; }))
            m_host.restartSceneMedia(sceneId, true);
        break;
    }
    case CalendarEvent::Kind::StartRecording:
        // A recording already running continues untouched.
        if (!m_host.recording())
            m_host.startRecording();
        break;
    case CalendarEvent::Kind::StopRecording:
        m_host.stopRecording();
        break;
    case CalendarEvent::Kind::PlayIntro:
    case CalendarEvent::Kind::StartPlaylist:
    case CalendarEvent::Kind::StopPlaylist:
        // Run by the intro and playlist windows when they take their events.
        emit calendarEventForwarded(event.kind, event.value);
        break;
    case CalendarEvent::Kind::Reminder:
        break;
    }
    QString text = event.text;
    if (!event.note.isEmpty())
        text += QStringLiteral(" (%1)").arg(event.note);
    // Both values go into one arg() call, so a percent sign followed by a digit in the event's own
    // text is not taken for a placeholder. An event "News" with the note "guest" at eight in the
    // evening reads "Calendar, 20:00: News (guest)".
    m_host.showStatus(tr("Calendar, %1: %2")
                          .arg(m_services.context->clock().localNow().toString(QStringLiteral("HH:mm")), text),
                      kCalendarMessageMs);
}
