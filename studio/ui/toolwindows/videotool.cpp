/*
 * Describes the video player window with its section, its key and its builder.
 */
#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/content/videowindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

// The video files' player, made with its key.
ToolWindowInfo videoToolWindow()
{
    ToolWindowInfo w = sectionToolWindow("video", QT_TRANSLATE_NOOP("ToolWindow", "Video"));
    // The window takes the hub where buildClockedWindow would pass the database, and gets no
    // clock, so it has its own builder.
    w.build = [](ToolWindowsArea &area) -> QWidget * {
        return new VideoWindow(area.services().hub, area.services().windowParent);
    };
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "Video"),
             nullptr,
             QT_TRANSLATE_NOOP("ToolWindow", "Play, pause, stop and repeat the video files of the show"),
             4,
             1,
             1};
    return w;
}
