/*
 * Connects the master control window to the studio through callbacks: the window asks the host for
 * scenes, air state and the next event, and sends its scene choices back the same way. The
 * callbacks hold references to the host and the area, so both must live as long as the window can
 * call them. A scripted command also writes the as-run log through the window.
 */
#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/model/studiocontext.h"
#include "studio/ui/automation/schedulewindow.h"
#include "studio/ui/onair/mastercontrolwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QCoreApplication>

namespace {

// Shared by the window's own messages and the report of a failed log save.
constexpr int kStatusMs = 8000;

QWidget *buildMasterControl(ToolWindowsArea &area)
{
    const ToolWindowsArea::Services &services = area.services();
    const ToolWindowsArea::Host &host = area.host();
    auto *window = new MasterControlWindow(services.windowParent);
    MasterControlWindow::Providers p;
    p.sceneList = [&host] {
        QList<MasterControlWindow::SceneItem> items;
        for (const Scene &s : host.scenes())
            items.append({s.id, s.name});
        return items;
    };
    p.programSceneId = [&host] {
        const Scene *s = host.programScene();
        // An id of 0 tells the window that there is no scene.
        return s ? s->id : qint64(0);
    };
    p.previewSceneId = [&host] {
        const Scene *s = host.selectedScene();
        return s ? s->id : qint64(0);
    };
    p.isLive = [&host] { return host.isLive(); };
    p.isRecording = [&host] { return host.isRecording(); };
    p.airTime = [&host] { return host.isLive() ? host.airTime() : QString(); };
    // The calendar may be made after master control: looked up on each refresh.
    p.nextEvent = [&area](QDateTime *when, QString *text) {
        const auto *calendar = area.made<ScheduleWindow>(QStringLiteral("schedule"));
        // Without a calendar this is false, and when and text are left untouched.
        return calendar && calendar->nextEvent(when, text);
    };
    p.putInPreview = [&host](int row) { host.putInPreview(row); };
    p.putOnAir = [&host](int row) { host.putOnAir(row); };
    // p is moved from here, so each provider has to be set above this line.
    window->setProviders(std::move(p));
    window->setClock(services.context->sharedClock());
    window->setStatusSink([&host](const QString &text) { host.showStatus(text, kStatusMs); });
    return window;
}

// "asrunsave=<file>": the as-run log written as "Save log..." writes it.
QWidget *saveAsRunLog(ToolWindowsArea &area, const QString &value)
{
    // The name must match the one given in masterControlToolWindow, or the window is not found.
    auto *master = qobject_cast<MasterControlWindow *>(area.window(QStringLiteral("masterControl")));
    QString why;
    // Without a window nothing is written or reported; with one, only a failed write shows a
    // message, with its reason from why.
    if (master && !master->writeLog(value.trimmed(), &why))
        area.host().showStatus(QCoreApplication::translate("MasterControlWindow",
                                                           "The as-run log could not be saved to %1: %2")
                                   .arg(value.trimmed(), why),
                               kStatusMs);
    return nullptr;
}

} // namespace

// Big clocks, the next planned event, a router of every scene and the as-run
// log, made with its key.
ToolWindowInfo masterControlToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("masterControl");
    w.build = buildMasterControl;
    // The command hands back no window, so there is no picture to wait for and the delay is 0.
    w.commands = {{"asrunsave=", 0, saveAsRunLog}};
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "Master control"),
             "masterControlKey",
             QT_TRANSLATE_NOOP("ToolWindow",
                               "Big clocks, countdown to the next planned event, a router of every "
                               "scene and the as-run log, in one window"),
             8,
             0,
             2};
    return w;
}
