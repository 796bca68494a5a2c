#include "studio/ui/toolwindows/builtintoolwindows.h"

// The intros and outros; the control panel makes the window at start.
ToolWindowInfo introToolWindow()
{
    return sectionToolWindow("intro", QT_TRANSLATE_NOOP("ToolWindow", "Intro / Outro"));
}
