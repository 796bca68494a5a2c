// The rundown area wired to the window: the list the scene state reads
// Preview from, and what the rundown's keys and menus ask of the rest.
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/shell/mainwindow_p.h"

#include "common/look.h"
#include "studio/app/database.h"
#include "studio/graphics/studio3d/model.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/studiolibrary.h"
#include "studio/ui/cameras/camerasarea.h"
#include "studio/ui/cameras/meetingstreamwindow.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/scenes/cornerkeeper.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/transitionsarea.h"

#include "studio/ui/cameras/virtualstudioarea.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/graphics/studio3dwindow.h"
#include "studio/ui/scenes/scenegrid.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QListWidget>

// Makes the rundown's area and the list widget it works on. The area reaches the rest of the
// window through lambdas that look up their members at each call, so the areas may be made in
// another order, but each must exist before its lambda is used. Control runs both ways: keys and
// menus call out to cut, record or open windows, while showSceneViews takes the scene names and
// the two rows and spreads them over the panels and monitors that show them.
RundownArea *MainWindow::makeRundownArea()
{
    RundownArea::Host rundown;
    // Returns a reference to the scene state's own list; without the written return type the
    // lambda would copy it.
    rundown.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    rundown.programSceneId = [this] { return m_sceneState->programSceneId(); };
    rundown.selectedScene = [this] { return m_sceneState->selectedScene(); };
    // Needs the list widget, which buildScenesPanel makes: no row can be previewed before that.
    rundown.previewRow = [this](int row) { m_rundown->setCurrentRow(row); };
    rundown.cutToRow = [this](int row) { m_sceneState->cutToRow(row); };
    rundown.startSceneRecording = [this](int row) { m_recordings->startSceneRecording(row); };
    rundown.anySceneRecording = [this] { return m_recordings->anySceneRecording(); };
    rundown.sceneRecording = [this](qint64 sceneId) { return m_recordings->sceneRecording(sceneId); };
    rundown.showCameraPicture = [this](qint64 sceneId, const QImage &picture) {
        m_cameras->showCameraPicture(sceneId, picture);
    };
    rundown.reloadScenes = [this](qint64 keepId) { m_sceneState->reloadScenes(keepId); };
    rundown.receiveScene = [this](qint64 sceneId) { m_sceneState->receiveScene(sceneId); };
    // A static function with the window passed in, so it does not depend on m_sceneEdits being
    // set.
    rundown.confirmDelete = [this](const QString &title, const QString &question) {
        return SceneEditsArea::confirmDelete(this, title, question);
    };
    rundown.deleteScenes = [this](bool ask) { m_sceneEdits->deleteScenes(ask); };
    // The panels are refreshed first, then the engine gets the scenes, and only then does the
    // recording follow the new Preview.
    rundown.previewChanged = [this] {
        m_sceneEdits->refreshScenePanels(-1);
        m_sceneState->syncEngineScenes();
        m_recordings->followPreviewInRecording();
    };
    rundown.rundownReordered = [this] { m_sceneState->onRundownReordered(); };
    rundown.openSourcesPage = [this](int page) { m_sourcesWindow->showPage(page); };
    rundown.addWeatherScene = [this] { m_content->addWeatherScene(QString()); };
    rundown.openVirtualStudio = [this] { m_virtualStudio->openVirtualStudio(0); };
    rundown.openVirtualStudioSet = [this](const QString &studio) { m_virtualStudio->openVirtualStudioSet(studio); };
    rundown.openWeatherSettings = [this](qint64 layerId) { m_toolWindows->openWeatherSettings(layerId); };
    rundown.openMeetingWindow = [this] { m_toolWindows->openZoomWindow(); };
    rundown.addSourcePreset = [this](const QString &preset) { m_content->addSourcePreset(preset); };
    rundown.addStudio3DScene = [this](const QString &path) { m_studio3DArea->addStudio3DSceneFromFile(path); };
    rundown.openStudio3DWindow = [this] { m_studio3DArea->openStudio3DWindow(); };
    // The automation area's window comes first, then a playlist window found among this window's
    // children; null if there is neither.
    rundown.playlist = [this] {
        return m_automation->playlistWindow() ? m_automation->playlistWindow() : findChild<PlaylistWindow *>();
    };
    rundown.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    rundown.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    rundown.effectsDialog = [this] { return m_effectsDialog; };
    // The rows are indexes into names, and a negative row means that no scene is there.
    rundown.showSceneViews = [this](const QStringList &names, int programRow, int previewRow) {
        // Without the scene keys panel nothing below runs, so the layout panel, the grid and the
        // monitors' captions stay as they were.
        if (!m_sceneKeys->sceneKeysPanel())
            return;
        m_sceneKeys->showScenes(names, programRow, previewRow);
        m_videoLayouts->refreshLayoutPanel();
        m_cameras->updateCameraScenes();
        // The scene grid is optional, unlike the areas called above it.
        if (m_workspace->sceneGrid())
            m_workspace->sceneGrid()->setScenes(names, programRow, previewRow);
        // Each monitor names its scene and the broadcast's format, as 1080p30.
        const QString format =
            QStringLiteral("%1p%2").arg(m_settingsArea->settings().height).arg(m_settingsArea->settings().fps);
        // With height 1080, 30 frames and a scene "Cam" in row 2, caption(2) gives "CAM   1080p30"
        // and caption(-1) gives "1080p30". A row of names.size() or more would read past the list.
        // The captures by reference are fine because the lambda is used only within this call.
        auto caption = [&format, &names](int row) {
            return row >= 0 ? names[row].toUpper() + QStringLiteral("   ") + format : format;
        };
        m_programMonitor->setSubCaption(caption(programRow));
        m_previewMonitor->setSubCaption(caption(previewRow));
        m_transitions->refreshTakeKeys();
    };
    return new RundownArea({m_context, m_engine, m_database, this}, std::move(rundown), this);
}

QWidget *MainWindow::buildScenesPanel()
{
    // One list is shared by the window, the scene state and the rundown area. The scene state is
    // given it before the area builds the panel around it, so both m_sceneState and m_rundownArea
    // must exist by now.
    m_rundown = new QListWidget;
    m_rundown->setObjectName(QStringLiteral("rundown"));
    m_sceneState->setRundown(m_rundown);
    return m_rundownArea->buildScenesPanel(m_rundown);
}
