// The drawn studio wired to the window.
#include "studio/ui/cameras/virtualstudioarea.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/model/studiocontext.h"

// Creates the drawn studio's area with callbacks into the scene state, the scene edits and the
// content, then links its request for the 3D studio to the area that opens that window. The
// callbacks look up their targets when called, but the services and the signal's receiver are
// taken during this call.
VirtualStudioArea *MainWindow::makeVirtualStudioArea()
{
    VirtualStudioArea::Host host;
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    // Hands out a writable reference, so changes land in the scene state's own list; scenes above
    // gives the same kind of access for reading.
    host.editScenes = [this]() -> QList<Scene> & { return m_sceneState->editScenes(); };
    host.selectedScene = [this] { return m_sceneState->selectedScene(); };
    host.reloadScenes = [this](qint64 keepId) { m_sceneState->reloadScenes(keepId); };
    host.selectRow = [this](int row) { m_sceneState->selectRow(row); };
    host.syncEngineScenes = [this] { m_sceneState->syncEngineScenes(); };
    host.refreshScenePanels = [this](int sourceRow) { m_sceneEdits->refreshScenePanels(sourceRow); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.tell = [this](bool warning, const QString &title, const QString &text) {
        m_content->tellContent(warning, title, text);
    };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    auto *area = new VirtualStudioArea({m_context, m_database, m_hub, m_engine, this}, std::move(host), this);
    // m_studio3DArea must already be made: connecting to a null receiver makes no connection, and
    // the request would then go nowhere.
    connect(area, &VirtualStudioArea::studio3DRequested, m_studio3DArea, &Studio3DArea::openStudio3DWindow);
    return area;
}
