#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/playlistwindow.h"

// The playlist window, made with its key.
ToolWindowInfo playlistToolWindow()
{
    ToolWindowInfo w = sectionToolWindow("playlist", QT_TRANSLATE_NOOP("ToolWindow", "Playlist"));
    w.build = buildClockedWindow<PlaylistWindow>;
    w.key = {QT_TRANSLATE_NOOP("ToolWindow", "Playlist"),
             nullptr,
             QT_TRANSLATE_NOOP("ToolWindow", "Scenes that go on air one after another by themselves"),
             5,
             0,
             1};
    return w;
}
