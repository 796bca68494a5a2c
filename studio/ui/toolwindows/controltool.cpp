#include "studio/ui/toolwindows/builtintoolwindows.h"

// Controllers, cameras and tally; the control panel makes the window at start.
ToolWindowInfo controlToolWindow()
{
    return sectionToolWindow("control", QT_TRANSLATE_NOOP("ToolWindow", "Control"));
}
