#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/playoutwindow.h"

// Clips on air by the clock; the control panel makes the window at start.
// The remote runs its rundown and instant clips.
ToolWindowInfo playoutToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("playout");
    w.remote = toolWindowRemote("po.", &PlayoutWindow::runAction, "playout", &PlayoutWindow::remoteState);
    return w;
}
