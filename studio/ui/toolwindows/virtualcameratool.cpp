#include "studio/ui/toolwindows/builtintoolwindows.h"

// The virtual camera; the start-up makes it with the camera windows.
ToolWindowInfo virtualCameraToolWindow()
{
    return sectionToolWindow("vcam", QT_TRANSLATE_NOOP("ToolWindow", "Virtual camera"));
}
