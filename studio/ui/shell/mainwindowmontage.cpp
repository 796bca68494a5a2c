// The editor link wired to the scenes, the montage recording and the notices.
#include "studio/sources/sourceids.h"
#include "studio/ui/links/editorlinkarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/ui/workspace/restartarea.h"

#include <algorithm>

// Connects the editor link to the scene state, the montage job of the recordings and the notices.
// Most callbacks pass straight through; sceneOnAir works out its answer here from the Program
// scene and the inputs on air.
EditorLinkArea *MainWindow::makeEditorLinkArea()
{
    EditorLinkArea::Host host;
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    host.receiveScene = [this](qint64 sceneId) { m_sceneState->receiveScene(sceneId); };
    host.refreshScenePanels = [this] { m_sceneEdits->refreshScenePanels(-1); };
    host.sceneOnAir = [this](qint64 sceneId) {
        // The Program scene counts as on air whatever its sources are, even with none.
        if (sceneId == m_sceneState->programSceneId())
            return true;
        // Fetched once before the search, so all sources are checked against the same set.
        const QSet<QString> onAir = m_sceneState->onAirInputs();
        for (const Scene &scene : m_sceneState->scenes())
            if (scene.id == sceneId)
                return std::any_of(scene.sources.cbegin(), scene.sources.cend(), [&onAir](const Source &s) {
                    // Another scene counts as on air when it shares a live input through a visible
                    // source. If its camera is on air but hidden in this scene, that source does
                    // not count; a scene with no sources gives false, as does an unknown id.
                    return s.visible && onAir.contains(sourceCaptureId(s));
                });
        return false;
    };
    // Asks about the montage job alone, so an ordinary recording does not make this true.
    host.montageRecording = [this] { return m_recordings->jobRunning(RecordingsArea::OutputJob::Montage); };
    host.startMontageRecording = [this](qint64 sceneId) { m_recordings->startMontageRecording(sceneId); };
    host.stopMontageAndEdit = [this] { m_recordings->stopMontageRecording(true); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.inform = [this](const QString &title, const QString &text) { m_restart->inform(title, text); };
    return new EditorLinkArea({m_database, this}, std::move(host), this);
}
