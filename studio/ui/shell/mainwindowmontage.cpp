// The editor link wired to the scenes, the montage recording and the notices.
#include "studio/ui/links/editorlinkarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/ui/workspace/restartarea.h"

EditorLinkArea *MainWindow::makeEditorLinkArea()
{
    EditorLinkArea::Host host;
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    host.reloadScenes = [this](qint64 keepId) { m_sceneState->reloadScenes(keepId); };
    host.refreshScenePanels = [this] { m_sceneEdits->refreshScenePanels(-1); };
    host.montageRecording = [this] { return m_recordings->jobRunning(RecordingsArea::OutputJob::Montage); };
    host.startMontageRecording = [this](qint64 sceneId) { m_recordings->startMontageRecording(sceneId); };
    host.stopMontageAndEdit = [this] { m_recordings->stopMontageRecording(true); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.inform = [this](const QString &title, const QString &text) { m_restart->inform(title, text); };
    return new EditorLinkArea({m_database, this}, std::move(host), this);
}
