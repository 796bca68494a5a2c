// The video layouts' area wired to the shell.
#include "studio/ui/content/contentarea.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/model/studiocontext.h"
#include "studio/ui/scenes/scenestatearea.h"

// Lends the video layouts' area the scenes, the file question and the window opener through
// callbacks that look up their targets when called.
VideoLayoutsArea *MainWindow::makeVideoLayoutsArea()
{
    VideoLayoutsArea::Host host;
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    host.secondSceneId = [this] { return m_sceneState->secondSceneId(); };
    // Lanes count from 0 here and from 2 in the scene state: lane 0 asks for 2, lane 1 for 3.
    host.videoSceneId = [this](int lane) { return m_sceneState->videoSceneId(lane + 2); };
    host.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    host.openFile = [this](const QString &title, const QString &filter) {
        return m_content->askOpenFile(title, filter);
    };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    // The context goes in as a bare pointer, which gives the area no share in its ownership.
    return new VideoLayoutsArea({this, m_context.get(), m_database, m_engine}, std::move(host), this);
}
