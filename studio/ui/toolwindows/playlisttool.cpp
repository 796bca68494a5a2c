#include "studio/ui/toolwindows/builtintoolwindows.h"

// The playlist window; the control panel makes it at start.
ToolWindowInfo playlistToolWindow()
{
    return sectionToolWindow("playlist", QT_TRANSLATE_NOOP("ToolWindow", "Playlist"));
}
