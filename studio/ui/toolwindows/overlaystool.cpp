#include "studio/ui/toolwindows/builtintoolwindows.h"

// What stays on top of the broadcast; made with the overlays at start.
ToolWindowInfo overlaysToolWindow()
{
    return sectionToolWindow("logo", QT_TRANSLATE_NOOP("ToolWindow", "Logo / Overlays"));
}
