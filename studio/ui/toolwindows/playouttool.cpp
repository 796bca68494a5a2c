#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/content/playoutwindow.h"

// Clips on air by the clock; the control panel makes the window at start.
// The remote runs its rundown and instant clips; its key is lit while a clip
// is on air.
ToolWindowInfo playoutToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("playout");
    w.remote = toolWindowRemote("po.", &PlayoutWindow::runAction, "playout", &PlayoutWindow::remoteState);
    w.lamp.keyName = "playoutKey";
    w.lamp.onAir = [](const QWidget *window) {
        return static_cast<const PlayoutWindow *>(window)->remoteState().value(QLatin1String("onAir")).toBool();
    };
    return w;
}
