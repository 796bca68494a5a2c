#include "studio/ui/toolwindows/builtintoolwindows.h"

// The layers of the Preview scene; made at start.
ToolWindowInfo sourcesToolWindow()
{
    return sectionToolWindow("sources", QT_TRANSLATE_NOOP("ToolWindow", "Sources"));
}
