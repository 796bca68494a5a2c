// The scripted commands of replay, drawing on replays, the scene playlist,
// the broadcast calendar and the slideshows, with pictures of their windows.
#include "studio/scripted/uitestcommands.h"

#include "studio/model/studiocontext.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/automation/schedulewindow.h"
#include "studio/ui/onair/commandmenuarea.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/onair/telestratorwindow.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

namespace {

using Group = UiTestCommands::Group;

constexpr int kCalendarPictureMs = 600;

template <class W> W *toolWindow(MainWindow &w, const char *name)
{
    return qobject_cast<W *>(w.toolWindows()->window(QString::fromLatin1(name)));
}

ReplayWindow *replayWindow(MainWindow &w)
{
    return toolWindow<ReplayWindow>(w, "replay");
}

// The replay's drawing board, shown where it stands.
TelestratorWindow *shownTelestrator(MainWindow &w)
{
    ReplayWindow *replay = replayWindow(w);
    TelestratorWindow *tele = replay ? replay->telestrator() : nullptr;
    if (tele)
        w.openToolWindow(tele);
    return tele;
}

// Runs fn on the window when it exists.
template <class W> void withWindow(W *window, const std::function<void(W &)> &fn)
{
    if (window)
        fn(*window);
}

QDateTime contextNow(MainWindow &w)
{
    const StudioContext *context = w.toolWindows()->services().context;
    return (context ? context->clock() : *StudioClock::system()).localNow();
}

// The id of scene n as a decimal number; empty when n is out of range.
QString sceneIdText(MainWindow &w, int n)
{
    const QList<Scene> &scenes = w.sceneState()->scenes();
    return n >= 0 && n < scenes.size() ? QString::number(scenes[n].id) : QString();
}

void addPlaylistItem(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    const QList<Scene> &scenes = w.sceneState()->scenes();
    const int n = f.number(0);
    if (n < 0 || n >= scenes.size())
        return;
    auto *playlist = toolWindow<PlaylistWindow>(w, "playlist");
    if (playlist)
        playlist->addItem(scenes[n].id, f.has(1) ? f.number(1) : PlaylistWindow::Item().seconds);
}

void addCalendarEvent(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    const QString target = f.text(2);
    const QString resolved = target.startsWith(QLatin1Char('#')) ? sceneIdText(w, uiNumber(target.mid(1))) : target;
    // The calendar cuts the time to its minute.
    const QDateTime when = contextNow(w).addSecs(qint64(f.number(0)) * 60);
    if (auto *calendar = toolWindow<ScheduleWindow>(w, "schedule"))
        calendar->addEvent(when, f.number(1), resolved, f.number(3));
}

} // namespace

void addUiTestReplayCommands(UiTestCommands &table)
{
    table.add(Group::Second, QStringLiteral("replay="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        withWindow<ReplayWindow>(replayWindow(w), [&f](ReplayWindow &r) { r.playLast(f.number(0), f.number(1)); });
    });
    table.add(Group::Second, QStringLiteral("replaycmd="), [](MainWindow &w, const QString &value) {
        withWindow<ReplayWindow>(replayWindow(w), [&value](ReplayWindow &r) { r.runCommand(value); });
    });
    table.add(Group::Second, QStringLiteral("replaystop"), [](MainWindow &w, const QString &) {
        withWindow<ReplayWindow>(replayWindow(w), [](ReplayWindow &r) { r.stopReplay(); });
    });
    table.add(Group::Second, QStringLiteral("replaywindow="), [](MainWindow &w, const QString &value) {
        withWindow<ReplayWindow>(replayWindow(w), [&w, &value](ReplayWindow &r) {
            w.openToolWindow(&r);
            saveUiWindowPicture(&r, value);
        });
    });
    table.add(Group::Second, QStringLiteral("teletake="), [](MainWindow &w, const QString &value) {
        withWindow<TelestratorWindow>(shownTelestrator(w), [&value](TelestratorWindow &t) { t.takeLast(uiNumber(value)); });
    });
    table.add(Group::Second, QStringLiteral("telemark="), [](MainWindow &w, const QString &value) {
        ReplayWindow *replay = replayWindow(w);
        withWindow<TelestratorWindow>(replay ? replay->telestrator() : nullptr,
                                      [&value](TelestratorWindow &t) { t.addMarkFromText(value); });
    });
    table.add(Group::Second, QStringLiteral("teleair="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        ReplayWindow *replay = replayWindow(w);
        withWindow<TelestratorWindow>(replay ? replay->telestrator() : nullptr,
                                      [&f](TelestratorWindow &t) { t.showOnAirWith(f.number(0), f.number(1)); });
    });
    table.add(Group::Second, QStringLiteral("telewindow="), [](MainWindow &w, const QString &value) {
        saveUiWindowPicture(shownTelestrator(w), value);
    });
    table.add(Group::Second, QStringLiteral("playlistadd="), addPlaylistItem);
    table.add(Group::Second, QStringLiteral("playliststart"), [](MainWindow &w, const QString &) {
        withWindow<PlaylistWindow>(toolWindow<PlaylistWindow>(w, "playlist"), [](PlaylistWindow &p) { p.playFrom(0); });
    });
    table.add(Group::Second, QStringLiteral("playliststop"), [](MainWindow &w, const QString &) {
        withWindow<PlaylistWindow>(toolWindow<PlaylistWindow>(w, "playlist"), [](PlaylistWindow &p) { p.stop(); });
    });
    table.add(Group::Second, QStringLiteral("playlistwindow="), [](MainWindow &w, const QString &value) {
        withWindow<PlaylistWindow>(toolWindow<PlaylistWindow>(w, "playlist"), [&w, &value](PlaylistWindow &p) {
            w.openToolWindow(&p);
            saveUiWindowPicture(&p, value);
        });
    });
    table.add(Group::Second, QStringLiteral("schedadd="), addCalendarEvent);
    table.add(Group::Second, QStringLiteral("schedday="), [](MainWindow &w, const QString &value) {
        const QDate day = contextNow(w).date().addDays(uiNumber(value));
        withWindow<ScheduleWindow>(toolWindow<ScheduleWindow>(w, "schedule"),
                                   [day](ScheduleWindow &s) { s.selectDate(day); });
    });
    table.add(Group::Second, QStringLiteral("schedwin="), [](MainWindow &w, const QString &value) {
        withWindow<ScheduleWindow>(toolWindow<ScheduleWindow>(w, "schedule"), [&w, &value](ScheduleWindow &s) {
            w.openToolWindow(&s);
            saveUiWindowPictureAfter(w, &s, kCalendarPictureMs, value);
        });
    });
    table.add(Group::Second, QStringLiteral("slide="),
              [](MainWindow &w, const QString &value) { w.commandMenu()->stepSlides(uiNumber(value)); });
}
