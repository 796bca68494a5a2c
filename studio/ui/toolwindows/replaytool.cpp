#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QPushButton>

namespace {

QWidget *buildReplayWindow(ToolWindowsArea &area)
{
    const ToolWindowsArea::Services &services = area.services();
    auto *window = new ReplayWindow(services.database, services.engine, services.windowParent);
    window->setClock(services.context->sharedClock());
    QObject::connect(window, &ReplayWindow::anglesChanged, &area, [&area] { area.host().refreshInputs(); });
    return window;
}

// Offers the scenes' sources as replay angles; the chosen angles, to keep open.
QSet<QString> replayAngleInputs(ToolWindowsArea &area, QWidget *made)
{
    auto *replay = static_cast<ReplayWindow *>(made);
    static const QList<SourceKind> kAngleKinds{SourceKind::Camera, SourceKind::Screen, SourceKind::VideoFile,
                                               SourceKind::Network, SourceKind::ProgramWindow};
    QList<QPair<QString, QString>> choices;
    QSet<QString> offered;
    for (const Scene &scene : area.host().scenes())
        for (const Source &s : scene.sources) {
            if (!kAngleKinds.contains(SourceKind(s.kind)))
                continue;
            const QString id = sourceCaptureId(s);
            if (id.isEmpty() || offered.contains(id))
                continue;
            offered.insert(id);
            choices.append({id, QStringLiteral("%1: %2").arg(scene.name, s.name)});
        }
    replay->showAngles(choices);
    QSet<QString> wanted;
    for (const QString &id : replay->angleSources())
        if (!id.isEmpty())
            wanted.insert(id);
    return wanted;
}

QPushButton *takeKeyOf(ToolWindowsArea &area)
{
    auto *replay = area.made<ReplayWindow>(QStringLiteral("replay"));
    return replay ? replay->takeKey() : nullptr;
}

} // namespace

// The replay window, made with its key; the sources it keeps open as angles,
// the studio's replay command, which clicks its take key only while enabled,
// and its key lit while a replay plays.
ToolWindowInfo replayToolWindow()
{
    ToolWindowInfo w = sectionToolWindow("replay", QT_TRANSLATE_NOOP("ToolWindow", "Replay"));
    w.build = buildReplayWindow;
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "Replay"),
             nullptr,
             QT_TRANSLATE_NOOP("ToolWindow", "Show a moment of the broadcast again, at full speed or in slow motion"),
             4,
             0,
             1};
    w.inputs = replayAngleInputs;
    // The engine plays the replay, whether or not the window is made.
    w.lamp.follow = [](ToolWindowsArea &area, const ToolWindowLamp::Light &light) {
        QObject::connect(area.services().engine, &LiveEngine::replayStateChanged, &area, light);
    };
    w.shortcuts = {{"replay",
                    [](ToolWindowsArea &area) {
                        if (QPushButton *take = takeKeyOf(area); take && take->isEnabled())
                            take->click();
                    },
                    takeKeyOf}};
    return w;
}
