#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

// The playlist window, made with its key; its key is lit while it runs, and
// the studio's playlist command starts it from the top or stops it.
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
    w.lamp.follow = [](ToolWindowsArea &area, const ToolWindowLamp::Light &light) {
        if (auto *playlist = area.made<PlaylistWindow>(QStringLiteral("playlist")))
            QObject::connect(playlist, &PlaylistWindow::runningChanged, &area, light);
    };
    w.lamp.running = true;
    w.shortcuts = {{"playlist", [](ToolWindowsArea &area) {
                        auto *playlist = area.made<PlaylistWindow>(QStringLiteral("playlist"));
                        if (!playlist)
                            return;
                        if (playlist->running())
                            playlist->stop();
                        else
                            playlist->playFrom(0);
                    }}};
    return w;
}
