#include "studio/ui/toolwindows/builtintoolwindows.h"

// The live settings; the control panel makes the window at start.
ToolWindowInfo liveToolWindow()
{
    return sectionToolWindow("live", QT_TRANSLATE_NOOP("ToolWindow", "Live settings"));
}
