#include "studio/ui/toolwindows/builtintoolwindows.h"

// The studio desk; the start-up makes it after the mixer.
ToolWindowInfo consoleToolWindow()
{
    return sectionToolWindow("console", QT_TRANSLATE_NOOP("ToolWindow", "Audio Console"));
}
