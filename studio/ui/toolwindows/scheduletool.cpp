#include "studio/ui/toolwindows/builtintoolwindows.h"

// The broadcast calendar; the control panel makes it at start.
ToolWindowInfo scheduleToolWindow()
{
    return sectionToolWindow("schedule", QT_TRANSLATE_NOOP("ToolWindow", "Broadcast calendar"));
}
