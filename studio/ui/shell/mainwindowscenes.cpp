// The scene state area wired to the window: the rundown's panels and rows,
// the engine's companions and what else wants inputs besides the scenes.
#include "common/logevent.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/donationswindow.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/engine/compositor.h"
#include "studio/ui/cameras/camerasarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/onair/mastercontrolwindow.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/shell/mainwindow_p.h"

#include "studio/sources/browsercontrolwindow.h"
#include "studio/ui/content/playoutwindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace mainwindow;

namespace {
// Ten seconds.
constexpr int kWidgetStatusMs = 10000;
} // namespace

// A switched-on layer that shows an audience widget needs the page it reads.
void MainWindow::startPageForWidgets()
{
    // No hub means that no page can be started, so the layers are not looked at.
    if (!m_audienceHub)
        return;
    // Goes through every scene, not only the one on air. The walk ends at the first layer with a
    // reason, so one pass shows at most one message.
    for (const Scene &scene : m_sceneState->scenes())
        for (const Source &s : scene.sources) {
            if (!s.visible || s.kind != int(SourceKind::WebPage))
                continue;
            const QString why = m_audienceHub->startForWidget(s.path);
            // An empty reason means there is nothing to report for this layer.
            if (why.isEmpty())
                continue;
            // Both texts go in with one arg call, so a "%2" inside a layer's name is not taken for
            // the second place.
            const QString text = tr("The widget %1 has nothing to show: %2").arg(s.name, why);
            showStatus(text, kWidgetStatusMs);
            logEvent(LogLevel::Warning, QStringLiteral("input"), text);
            return;
        }
}

// The scene state asks the window for all it needs beyond its services through this host. Several
// lambdas answer with an empty value while their window or area is not yet made; the others
// dereference their area and need it to exist by the first call.
SceneStateArea *MainWindow::makeSceneStateArea()
{
    SceneStateArea::Services services{m_context, m_database, m_audio, m_hub, m_engine};
    SceneStateArea::Host host;
    // The edits are flushed before the pending save is checked, so a save that the flush itself
    // makes due is written too.
    host.flushEdits = [this] {
        m_sceneEdits->flushEdits();
        if (m_settingsArea->savePending())
            m_settingsArea->saveState();
    };
    host.refreshScenePanels = [this](int sourceRow) { m_sceneEdits->refreshScenePanels(sourceRow); };
    // Runs after a reload. The widgets' pages come last and are looked up in the scenes as they
    // now stand.
    host.scenesReloaded = [this] {
        m_recordings->updateEngineOutputs();
        m_rundownArea->filterRundown();
        m_studio3DArea->armStudioWarmUp();
        startPageForWidgets();
    };
    host.refreshSceneViews = [this] {
        m_rundownArea->refreshRundownRows();
        m_sceneEdits->refreshMonitorItems();
        followScenesInControl();
    };
    host.noteProgramScene = [this](qint64 sceneId) {
        m_recordings->noteProgramScene(sceneId);
        // Every take passes here, whichever door it came through.
        if (MasterControlWindow *master = masterControl())
            master->noteProgramScene(sceneId);
    };
    host.sceneSender = [this] { return m_sceneSender; };
    host.multiviewOpen = [this] {
        // The first screen key stands for the multiview. The empty check must come first, because
        // first() may not be called on an empty list.
        return !m_workspace->screenKeys().isEmpty() && m_workspace->screenKeys().first()->isChecked();
    };
    host.graphicsTop = [this] { return m_overlays->overlayLowerLine(); };
    host.subtitleLine = [this] { return m_overlays->subtitleLine(); };
    // Leaves the snapshot untouched when there is no donations window.
    host.donations = [this](DonationsSnapshot &snapshot) {
        if (!m_donations)
            return;
        const DonationGoal goal = m_donations->goal();
        snapshot.title = goal.title;
        snapshot.currency = goal.currency;
        snapshot.raised = goal.raised;
        snapshot.goal = goal.target;
        // Cleared first, so that filling the same snapshot again does not list the recent
        // donations twice.
        snapshot.recent.clear();
        for (const auto &pair : goal.recent)
            snapshot.recent.append({pair.first, pair.second});
    };
    host.installSlideHooks = [](CompositorHooks &hooks) { Studio3DArea::installSlideHooks(hooks); };
    host.installCameraHooks = [this](CompositorHooks &hooks) { CamerasArea::installCameraHooks(*m_context, hooks); };
    host.refreshTakeKeys = [this] { m_transitions->refreshTakeKeys(); };
    host.stingers = [this]() -> const std::array<QString, 2> & { return m_transitions->stingers(); };
    host.videoLayout = [this] { return m_videoLayouts->videoLayout(); };
    host.playoutClip = [this] { return m_playoutWindow ? m_playoutWindow->currentSource() : QString(); };
    host.playoutNextClip = [this] { return m_playoutWindow ? m_playoutWindow->nextClip() : QString(); };
    host.introClip = [this] { return m_soundDesk ? m_soundDesk->introClipId() : QString(); };
    host.introClips = [this] { return m_intros ? m_intros->introClips() : QSet<QString>(); };
    // The inputs the tool windows keep open: the replay's angles.
    host.replayAngleInputs = [this] { return m_toolWindows ? m_toolWindows->wantedInputs() : QSet<QString>(); };
    host.pageControlSource = [this] {
        const BrowserControlWindow *control = m_workspace->pageControlWindow();
        // A hidden page control window counts as none: its source is named only while the window
        // is visible.
        return control && control->isVisible() ? control->sourceId() : QString();
    };
    host.overlaySources = [this] { return m_overlays->overlaySources(); };
    host.layoutBackgroundSource = [this] { return m_videoLayouts->backgroundVideoSource(); };
    host.storedSettings = [this]() -> const BroadcastSettings & { return m_settingsArea->settings(); };
    host.sceneRecording = [this](qint64 sceneId) { return m_recordings->sceneRecording(sceneId); };
    host.jobOutputs = [this] {
        QList<OutputConfig> outputs;
        // The loop number is cast to the job, so the jobs must run from 0 to kOutputJobs - 1
        // without gaps. Their outputs are joined in that order.
        for (int job = 0; job < RecordingsArea::kOutputJobs; ++job)
            outputs += m_recordings->jobOutputs(RecordingsArea::OutputJob(job));
        return outputs;
    };
    host.rebuildMixer = [this] { m_soundDesk->rebuildMixer(); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    return new SceneStateArea(std::move(services), std::move(host), this);
}

// Sends the control window the scene names with the rows of Program and Preview. With scene ids 7,
// 4 and 9, Program on 9 and 4 selected, it passes rows 2 and 1.
void MainWindow::followScenesInControl()
{
    ControlWindow *control = controlWindow();
    if (!control)
        return;
    const QList<Scene> &scenes = m_sceneState->scenes();
    const Scene *selected = m_sceneState->selectedScene();
    QStringList names;
    names.reserve(scenes.size());
    // Stays -1 when no scene has the id, as with an empty list.
    int program = -1;
    int preview = -1;
    for (int i = 0; i < scenes.size(); ++i) {
        // Every scene adds a name, so a row in names is the same row in the scene list.
        names.append(scenes[i].name);
        if (scenes[i].id == m_sceneState->programSceneId())
            program = i;
        // The selected scene may be null, so it is tested before its id is read. One scene can be
        // both Program and Preview, which is why this is not an else branch.
        if (selected && scenes[i].id == selected->id)
            preview = i;
    }
    control->followScenes(names, program, preview);
}
