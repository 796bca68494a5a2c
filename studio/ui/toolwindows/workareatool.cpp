#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/workspace/toolwindowsarea.h"

// The key of the work area, the window of panels the workspace makes.
ToolWindowInfo workAreaToolWindow()
{
    ToolWindowInfo w;
    w.name = QStringLiteral("workArea");
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "Work area"),
             "workspaceKey",
             QT_TRANSLATE_NOOP("ToolWindow",
                               "A window of panels for another monitor: web pages, players, RTSP, SRT and NDI "
                               "viewers, the multiviewer, waveform and vectorscope, the prompter, the remote, the "
                               "dashboard, charts, studio windows and other programs (Ctrl+Shift+W)"),
             19,
             0,
             2,
             [](ToolWindowsArea &area) {
                 if (QWidget *window = area.host().workspaceWindow())
                     area.host().openToolWindow(window);
             }};
    return w;
}
