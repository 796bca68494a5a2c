/*
 * Fills the tool window registry: one fixed list of description functions is called in order and
 * each result is handed to the registry. It also makes the bare name-and-title description that
 * many of those functions start from.
 */
#include "studio/ui/toolwindows/builtintoolwindows.h"

#include <utility>

ToolWindowInfo sectionToolWindow(const char *name, const char *title)
{
    ToolWindowInfo w;
    w.name = QString::fromLatin1(name);
    w.title = title;
    w.section = true;
    return w;
}

void registerBuiltinToolWindows()
{
    static bool done = false;
    // std::exchange sets the flag and returns its old value: false on the first call, which goes
    // on, and true later, which returns here.
    if (std::exchange(done, true))
        return;
    for (const auto &window :
         {replayToolWindow,   drawToolWindow,          playlistToolWindow,  scheduleToolWindow,
          newsroomToolWindow, virtualCameraToolWindow, gfxToolWindow,       introToolWindow,
          liveToolWindow,     videoToolWindow,         tickerToolWindow,    overlaysToolWindow,
          consoleToolWindow,  controlToolWindow,       sourcesToolWindow,   weatherToolWindow,
          meetingToolWindow,  socialChatToolWindow,    donationsToolWindow, cgToolWindow,
          playoutToolWindow,  captionsToolWindow,      audienceToolWindow,  masterControlToolWindow,
          isoToolWindow,      surroundToolWindow,      directorToolWindow,  workAreaToolWindow})
        ToolWindows::provide(window());
}
