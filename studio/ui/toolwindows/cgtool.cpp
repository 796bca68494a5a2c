#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/graphics/cgwindow.h"

// The character generator; the control panel makes it at start. The remote
// takes and drops its pages.
ToolWindowInfo cgToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("cg");
    w.remote = toolWindowRemote("cg.", &CgWindow::runAction, "cg", &CgWindow::remoteState);
    return w;
}
