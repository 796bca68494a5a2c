// The command keys of the tool windows and the outputs: what each id does
// when its key is pressed, the remote presses it or a macro does.
#include "studio/ui/mainwindow.h"

#include "studio/newsroom/newsroomwindow.h"
#include "studio/ui/playlistwindow.h"
#include "studio/ui/virtualcamerawindow.h"

#include <QShortcut>

namespace {

constexpr int kFullPress = 127; // a key press is a control at its top

} // namespace

void MainWindow::bindToolWindowCommands()
{
    const auto on = [this](const char *id, auto action) {
        if (QShortcut *shortcut = m_commandShortcuts.value(QLatin1String(id)))
            connect(shortcut, &QShortcut::activated, this, action);
    };
    on("settings", [this] { openSettings(); });
    on("output", [this] {
        if (m_outputsRunning)
            stopOutputs();
        else
            startOutputs();
    });
    on("intro1", [this] { playIntroAt(0); }); // nothing without that intro
    on("intro2", [this] { playIntroAt(1); });
    on("playlist", [this] {
        if (!m_playlist)
            return;
        if (m_playlist->running())
            m_playlist->stop();
        else
            m_playlist->playFrom(0);
    });
    on("newsroomWindow", [this] { openToolWindow(m_newsroomWindow); });
    on("breakingNews", [this] { openToolWindow(m_newsroomWindow); });
    on("vcamWindow", [this] { openToolWindow(m_virtualCameraWindow); });
    // The virtual camera keys take the path of its control actions.
    const std::pair<const char *, const char *> camera[] =
        {{"vcamZoomIn", "vcam.zoomin"},  {"vcamZoomOut", "vcam.zoomout"}, {"vcamLeft", "vcam.left"},
         {"vcamRight", "vcam.right"},    {"vcamUp", "vcam.up"},           {"vcamDown", "vcam.down"},
         {"vcamWide", "vcam.wide"},      {"vcamShot1", "vcam.preset.1"},  {"vcamShot2", "vcam.preset.2"},
         {"vcamShot3", "vcam.preset.3"}, {"vcamShot4", "vcam.preset.4"},  {"vcamShot5", "vcam.preset.5"},
         {"vcamShot6", "vcam.preset.6"}};
    for (const auto &[id, action] : camera)
        on(id, [this, action] { emit virtualCameraAction(QLatin1String(action), kFullPress); });
}
