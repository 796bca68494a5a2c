#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/onair/telestratorwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

namespace {

ReplayWindow *replayOf(ToolWindowsArea &area)
{
    return qobject_cast<ReplayWindow *>(area.window(QStringLiteral("replay")));
}

} // namespace

// The replay's drawing board, made by the replay window when its section is
// placed; its key draws on the last replay.
ToolWindowInfo drawToolWindow()
{
    ToolWindowInfo w = sectionToolWindow("draw", QT_TRANSLATE_NOOP("ToolWindow", "Draw on the replay"));
    w.build = [](ToolWindowsArea &area) -> QWidget * {
        ReplayWindow *replay = replayOf(area);
        return replay ? replay->telestrator() : nullptr;
    };
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "Draw"),
             nullptr,
             QT_TRANSLATE_NOOP("ToolWindow", "Draw arrows and rings on a replay, and show it on air"),
             5,
             1,
             1,
             [](ToolWindowsArea &area) {
                 ReplayWindow *replay = replayOf(area);
                 replay->drawOnReplay();
                 area.host().openToolWindow(replay->telestrator());
             }};
    return w;
}
