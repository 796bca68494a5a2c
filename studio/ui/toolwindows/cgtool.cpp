#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/graphics/cgwindow.h"

// The character generator; the control panel makes it at start. The remote
// takes and drops its pages; its key is lit while a page is on air.
ToolWindowInfo cgToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("cg");
    w.remote = toolWindowRemote("cg.", &CgWindow::runAction, "cg", &CgWindow::remoteState);
    w.lamp.keyName = "cgKey";
    w.lamp.onAir = [](const QWidget *window) {
        return static_cast<const CgWindow *>(window)->remoteState().value(QLatin1String("onAir")).toInt(-1) >= 0;
    };
    return w;
}
