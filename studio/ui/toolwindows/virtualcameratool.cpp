#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/toolwindowsarea.h"

// The virtual camera; the start-up makes it with the camera windows.
ToolWindowInfo virtualCameraToolWindow()
{
    ToolWindowInfo w = sectionToolWindow("vcam", QT_TRANSLATE_NOOP("ToolWindow", "Virtual camera"));
    w.shortcuts = {{"vcamWindow", [](ToolWindowsArea &area) {
                        area.host().openToolWindow(area.madeWindow(QStringLiteral("vcam")));
                    }}};
    return w;
}
