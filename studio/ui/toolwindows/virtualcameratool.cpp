#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/cameras/virtualcamerawindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

// The virtual camera; the start-up makes it with the camera windows.
ToolWindowInfo virtualCameraToolWindow()
{
    ToolWindowInfo w = sectionToolWindow("vcam", QT_TRANSLATE_NOOP("ToolWindow", "Virtual camera"));
    w.shortcuts = {{"vcamWindow", [](ToolWindowsArea &area) {
                        area.host().openToolWindow(area.madeWindow(QStringLiteral("vcam")));
                    }}};
    // The views of the scenes are stored a moment after the camera last moved.
    w.saveAtStop = [](QWidget *window) { static_cast<VirtualCameraWindow *>(window)->savePending(); };
    return w;
}
