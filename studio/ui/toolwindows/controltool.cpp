#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/control/controlwindow.h"

// Controllers, cameras and tally; the control panel makes the window at
// start. The remote moves the PTZ cameras through it.
ToolWindowInfo controlToolWindow()
{
    ToolWindowInfo w = sectionToolWindow("control", QT_TRANSLATE_NOOP("ToolWindow", "Control"));
    w.remote = toolWindowRemote("ptz.", &ControlWindow::ptzAction, "ptz", &ControlWindow::ptzState);
    return w;
}
