#include "studio/ui/toolwindows/builtintoolwindows.h"

// The ready-made graphics; the control panel makes them at start.
ToolWindowInfo gfxToolWindow()
{
    return sectionToolWindow("gfx", QT_TRANSLATE_NOOP("ToolWindow", "GFX"));
}
