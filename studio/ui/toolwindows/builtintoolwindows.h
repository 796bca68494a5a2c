#pragma once

#include "studio/model/studiocontext.h"
#include "studio/ui/workspace/toolwindowregistry.h"
#include "studio/ui/workspace/toolwindowsarea.h"

// The studio's own tool windows, one description each, in the order of
// their sections; keys and windows made at start follow their cells. A
// window the control panel or the start-up still makes has no builder: the
// shell hands it over once made.
ToolWindowInfo replayToolWindow();
ToolWindowInfo drawToolWindow();
ToolWindowInfo playlistToolWindow();
ToolWindowInfo scheduleToolWindow();
ToolWindowInfo newsroomToolWindow();
ToolWindowInfo virtualCameraToolWindow();
ToolWindowInfo gfxToolWindow();
ToolWindowInfo introToolWindow();
ToolWindowInfo liveToolWindow();
ToolWindowInfo videoToolWindow();
ToolWindowInfo tickerToolWindow();
ToolWindowInfo overlaysToolWindow();
ToolWindowInfo consoleToolWindow();
ToolWindowInfo controlToolWindow();
ToolWindowInfo sourcesToolWindow();
ToolWindowInfo weatherToolWindow();
ToolWindowInfo meetingToolWindow();
ToolWindowInfo socialChatToolWindow();
ToolWindowInfo donationsToolWindow();
ToolWindowInfo cgToolWindow();
ToolWindowInfo playoutToolWindow();
ToolWindowInfo captionsToolWindow();
ToolWindowInfo audienceToolWindow();
ToolWindowInfo masterControlToolWindow();
ToolWindowInfo isoToolWindow();
ToolWindowInfo surroundToolWindow();
ToolWindowInfo directorToolWindow();
ToolWindowInfo workAreaToolWindow();

// A scripted command photographs the window it opened this long after, once
// Qt has laid it out and painted it.
inline constexpr int kToolWindowPictureMs = 600;

// A window over the studio's database that reads the studio's clock.
template <class Window>
QWidget *buildClockedWindow(ToolWindowsArea &area)
{
    const ToolWindowsArea::Services &services = area.services();
    auto *window = new Window(services.database, services.windowParent);
    window->setClock(services.context->sharedClock());
    return window;
}

// A placeable window made elsewhere: its section name and title only.
ToolWindowInfo sectionToolWindow(const char *name, const char *title);

// Registers the built-in windows that are not registered yet; any number of times.
void registerBuiltinToolWindows();
