#include "studio/ui/toolwindows/builtintoolwindows.h"

// The replay window; the control panel makes it at start.
ToolWindowInfo replayToolWindow()
{
    return sectionToolWindow("replay", QT_TRANSLATE_NOOP("ToolWindow", "Replay"));
}
