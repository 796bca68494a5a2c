#include "studio/ui/toolwindows/builtintoolwindows.h"

// The video files' player; the control panel makes it at start.
ToolWindowInfo videoToolWindow()
{
    return sectionToolWindow("video", QT_TRANSLATE_NOOP("ToolWindow", "Video"));
}
