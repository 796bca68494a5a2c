#include "studio/ui/toolwindows/builtintoolwindows.h"

// The replay's drawing board, made with the replay window.
ToolWindowInfo drawToolWindow()
{
    return sectionToolWindow("draw", QT_TRANSLATE_NOOP("ToolWindow", "Draw on the replay"));
}
