/*
 * Joins the signals of the editor's panels to the areas and services that act on them, and passes
 * the playhead, selection and project back to the panels. connectPanels stores the areas and runs
 * the other connect functions in a fixed order, so it has to come before anything that reads
 * m_areas. An edit arrives as a changed copy of the project, or is made on one here, and then goes
 * to the undo service as a plain or a merged commit. The program player's positionChanged moves
 * the playhead of the timeline and the panels, and the timeline's selectionChanged runs
 * refreshForSelection.
 */
#include "editor/ui/panels/panelsarea.h"

#include "editor/graphics/composer/designbrain.h"
#include "editor/graphics/scenes/scenedesign.h"

#include "editor/library/catalogue.h"
#include "editor/library/effectpackwatcher.h"

#include "editor/effects/gradestages.h"
#include "editor/export/proxymaker.h"
#include "editor/library/effectslibrary.h"
#include "editor/render/backgroundrender.h"
#include "editor/render/placement.h"
#include "editor/render/player.h"
#include "editor/render/renderer.h"
#include "editor/subtitles/subtitlecues.h"
#include "editor/team/team.h"
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/colour/colournodespanel.h"
#include "editor/ui/colour/referencepanel.h"
#include "editor/ui/colour/scopespanel.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/transitionspanel.h"
#include "editor/ui/export/exportarea.h"
#include "editor/ui/library/generatedarea.h"
#include "editor/ui/monitors/framestrip.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitorsarea.h"
#include "editor/ui/monitors/monitortools.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/panels/assistantpanel.h"
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/inspectorpanel.h"
#include "editor/ui/panels/pagesarea.h"
#include "editor/ui/panels/qualitypanel.h"
#include "editor/ui/panels/rundownpanel.h"
#include "editor/ui/panels/subtitlepanel.h"
#include "editor/ui/panels/threedpanel.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/sound/levelmeter.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/team/reviewpanel.h"
#include "editor/ui/team/teamarea.h"
#include "editor/ui/timeline/clipeditsarea.h"
#include "editor/ui/timeline/mediaarea.h"
#include "editor/ui/timeline/medialibrary.h"
#include "editor/ui/timeline/multicampanel.h"
#include "editor/ui/timeline/sequencesarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/widgets/timecode.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPolygonF>
#include <QTimer>
#include <QTransform>

#include <algorithm>

namespace editor {

namespace {
// The largest picture a review frame may have; the project's size is fitted into it with its
// aspect ratio kept.
constexpr QSize kReviewFrameBox(384, 216);
// How much recent sound the scopes ask of the program player at each tick of the sound timer.
constexpr int kScopeSoundFrames = 4096;
} // namespace

// Stores the services and the host and connects nothing; the wiring waits for connectPanels.
PanelsArea::PanelsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

// Asks the undo service at each call instead of keeping a copy, so a handler reads the project as
// the latest commit left it. The result is const: a handler that edits takes a copy first and
// commits that.
const Project &PanelsArea::project() const
{
    return m_services.undo->project();
}

// Makes a slot with the arguments of the panels' edit signals (project, step name, merge key), so
// that such a signal can be connected to the undo service directly. The key is passed on as it
// came.
std::function<void(const Project &, const QString &, const QString &)> PanelsArea::mergedCommit()
{
    return [this](const Project &next, const QString &what, const QString &key) {
        m_services.undo->commitMerged(next, what, key);
    };
}

// Builds a renderer of its own for each call and uses nothing of this object. That has to stay so,
// because the review panel's frame function calls it from a lambda that does not capture this.
QImage PanelsArea::renderFrame(const std::shared_ptr<const EditorContext> &context, const Project &project,
                               qint64 frame, QSize size)
{
    Renderer renderer(size, context);
    renderer.setProject(project);
    return renderer.renderFrame(frame);
}

// The slot looks up m_areas.files when the timer fires, not when it is connected, so connectPanels
// must have run before the first timeout.
void PanelsArea::startAutosave()
{
    auto *autosaveTimer = new QTimer(m_services.window);
    connect(autosaveTimer, &QTimer::timeout, m_services.window, [this] { m_areas.files->autosave(); });
    autosaveTimer->start(FilesArea::autosaveIntervalMs());
}

// A repeating timer first fires after a whole interval, so a single shot makes the first check at
// a time of its own. The host's function is copied into both connections here: it must be set
// before this call, and replacing it later changes neither.
void PanelsArea::startDiskChecks()
{
    auto *diskTimer = new QTimer(m_services.window);
    connect(diskTimer, &QTimer::timeout, m_services.window, m_host.checkDiskSpace);
    diskTimer->start(kDiskCheckMs);
    QTimer::singleShot(kFirstDiskCheckMs, m_services.window, m_host.checkDiskSpace);
}

// The lambdas capture this but take the window as their context object, so Qt drops them with the
// window and not with this object. This object therefore has to live as long as those connections
// can fire.
void PanelsArea::connectPanels(const Areas &areas)
{
    // Stored before any wiring, because the connect functions called below use m_areas at once,
    // for example as the receiver of the review panel's signals.
    m_areas = areas;
    // The effects library and the 3D panel.
    connect(m_panels.library, &EffectsLibrary::designChosen, m_services.window, [this](const QString &id) {
        // The signal carries a bare id, while activateLibraryItem takes a key with its kind in
        // front: the id "x" is passed as "design:x".
        m_panels.effectControls->activateLibraryItem(QStringLiteral("design:") + id);
    });
    connect(m_panels.library, &EffectsLibrary::packChosen, m_services.window,
            [this](const QString &id) { m_panels.effectControls->activateLibraryItem(QStringLiteral("pack:") + id); });
    // Presets mode is left first, whatever card was used. The effects dock then opens only if the
    // clip edits report that they took a transition from the library.
    connect(m_panels.library, &EffectsLibrary::used, m_services.window, [this] {
        m_services.layouts->leavePresetsMode();
        // A transition put on a clip from the page shows its settings.
        if (m_areas.clipEdits->takeTransitionFromLibrary()) {
            showDock(QStringLiteral("effects"));
            m_panels.effectControls->revealTransition();
        }
    });
    connect(m_panels.library, &EffectsLibrary::transitionChosen, m_services.window,
            [this](const QString &id) { m_areas.clipEdits->applyTransitionToSelection(id); });
    // Any other card used on the Presets page goes where a drop at the
    // playhead would: onto the selected clip, or a new clip of its own.
    connect(m_panels.library, &EffectsLibrary::itemChosen, m_services.window, [this](const QString &key) {
        // These kinds have connections of their own above. Without this early return, a key such
        // as "pack:x" would be handled here as well and the one choice could be applied twice. A
        // new kind with its own signal has to be added to this list.
        static const char *const kConnected[] = {"design:", "pack:", "transition:"};
        for (const char *kind : kConnected)
            if (key.startsWith(QLatin1String(kind)))
                return;
        if (libraryKeyNeedsClip(key, m_services.context->myEffects().get()))
            m_panels.effectControls->activateLibraryItem(key);
        else
            m_areas.clipEdits->dropLibraryKey(m_panels.effectControls->pictureClipId(), key,
                                              m_panels.timeline->playhead());
    });
    connect(m_panels.library, &EffectsLibrary::pageChanged, m_services.window,
            [this] { m_services.layouts->updateLibraryTitle(); });
    // Packs bought, written or uninstalled by another program reach every library while it is open:
    // the Presets panel's and the one inside Effect controls.
    auto *packs = new EffectPackWatcher(m_services.context->myEffects(), m_services.window);
    for (EffectsLibrary *library : {m_panels.library, m_panels.effectControls->library()})
        connect(packs, &EffectPackWatcher::packsChanged, library, &EffectsLibrary::reloadPacks);
    connect(m_panels.threeD, &ThreeDPanel::edit, m_services.window, mergedCommit());
    connect(m_panels.threeD, &ThreeDPanel::message, m_services.window, m_host.showStatus);
    connect(m_panels.threeD, &ThreeDPanel::playRequested, m_services.window, [this](bool play) {
        if (play)
            m_panels.programMonitor->player()->play();
        else
            m_panels.programMonitor->player()->stop();
    });
    Player *program = m_panels.programMonitor->player();
    connect(program, &Player::positionChanged, m_panels.threeD, &ThreeDPanel::recordFrame);
    connect(program, &Player::playingChanged, m_panels.threeD, &ThreeDPanel::setPlaying);
    // The panel keeps this function, and Qt does not take it away when the player is destroyed as
    // it would a connection. The QPointer turns null at that moment, so a late call does nothing
    // instead of using a dead player.
    m_panels.threeD->setCameraOverride([p = QPointer<Player>(program)](const CameraPose *pose) {
        if (p)
            p->setCameraOverride(pose);
    });
    connect(m_panels.effectControls, &EffectControls::threeDRequested, m_services.window,
            [this] { m_areas.pages->showThreeDPage(true); });
    connect(m_panels.subtitles, &SubtitlePanel::changed, m_services.window, mergedCommit());
    connect(m_panels.subtitles, &SubtitlePanel::seekRequested, program, &Player::seek);
    connect(m_panels.subtitles, &SubtitlePanel::transcribeRequested, m_services.window, m_host.transcribe);
    connect(m_panels.subtitles, &SubtitlePanel::previewChanged, m_services.window, [this] { showSubtitlePreview(); });

    // The order matters: connectMonitors creates the background renderer, and connectPlayer
    // connects the player's signals to it.
    connectTeamAndReview();
    connectMonitors();
    connectPlayer();
    connectMediaAndDrops();
    connectEditors();
}

// Names the input colour space of the clip found under the playhead and writes it to the scopes
// with the sequence's format. With no enabled clip there, the clip text stays empty.
void PanelsArea::updateColourInfo()
{
    // Every picture of the sequence is worked in 8-bit Rec.709.
    const QString sequence = tr("Sequence: Rec.709, 8-bit");
    QString clip;
    const qint64 frame = m_panels.timeline->playhead();
    const QList<int32_t> video = project().trackIds(0);
    // Goes through the tracks from the last to the first and stops at the first clip that is
    // enabled and on a track that is not muted. pictureClipAt searches in the same order, so the
    // two should change together.
    for (auto it = video.crbegin(); it != video.crend() && clip.isEmpty(); ++it) {
        const Track *t = project().track(*it);
        const Clip *c = t && !t->muted ? project().clipAt(*it, frame) : nullptr;
        if (!c || !c->enabled)
            continue;
        const QStringList spaces = inputSpaceNames();
        // The stored number is held inside the list of names: with five names, 9 would read the
        // last one and -1 the first.
        clip = tr("Clip: %1").arg(spaces.value(std::clamp<int>(c->fx->inputSpace, 0, int(spaces.size()) - 1)));
    }
    m_panels.scopes->setColourInfo(sequence, clip);
    // Export always writes legal range; a broadcast-safe project is also limited to the composite gamut.
    m_panels.scopes->setFormatText(project().broadcastSafe
                                       ? tr("Rec.709, 8-bit, legal range out, broadcast-safe limiter")
                                       : tr("Rec.709, 8-bit, legal range out"));
}

void PanelsArea::connectTeamAndReview()
{
    // The request's text is kept until requestFinished, because that signal tells only whether to
    // keep the result, while the undo service wants the text as well. Between the two signals the
    // undo service has an assistant request open.
    connect(m_panels.assistant, &AssistantPanel::requestStarted, m_services.window, [this](const QString &request) {
        m_assistantRequest = request;
        m_services.undo->beginAssistantRequest();
    });
    connect(m_panels.assistant, &AssistantPanel::requestFinished, m_services.window,
            [this](bool keep) { m_services.undo->endAssistantRequest(m_assistantRequest, keep); });
    m_areas.team->connectTeam();
    connect(m_panels.rundown, &RundownPanel::changed, m_services.window,
            [this](const Project &p, const QString &what, const QString &mergeKey) {
                // An edit with a merge key is committed here and leaves early, so it never reaches
                // the sequence check below.
                if (!mergeKey.isEmpty()) {
                    m_services.undo->commitMerged(p, what, mergeKey);
                    return;
                }
                // Playback stops if the edit moves to another sequence. The comparison has to come
                // before the commit, since project() returns the new state afterwards and the two
                // ids would then be equal.
                if (p.sequenceId != project().sequenceId)
                    m_panels.programMonitor->player()->stop();
                m_services.undo->commit(p, what);
            });
    connect(m_panels.rundown, &RundownPanel::message, m_services.window, m_host.showStatus);
    connect(m_panels.rundown, &RundownPanel::templateRequested, m_services.window,
            [this] { m_host.newProgrammeFromTemplate(); });
    // Sequence id 0 stands for the one that is open. With sequence 3 open, (0, 120) and (3, 120)
    // both seek to frame 120, while (5, 120) opens sequence 5 at that frame. The rundown and the
    // review panel share this function.
    const auto seekSequence = [this](int sequenceId, qint64 frame) {
        if (sequenceId != 0 && sequenceId != project().sequenceId)
            m_areas.sequences->openSequence(sequenceId, frame);
        else
            m_panels.programMonitor->player()->seek(frame);
    };
    connect(m_panels.rundown, &RundownPanel::seekRequested, m_services.window, seekSequence);
    connect(m_panels.review, &ReviewPanel::seekRequested, m_services.window, seekSequence);
    connect(m_panels.review, &ReviewPanel::shareRequested, m_areas.team, &TeamArea::startTeamWork);
    // The team's page is wider than the start page: an open dock widens to it.
    connect(m_panels.review, &ReviewPanel::pageShown, m_services.window, [this] {
        if (m_services.layouts)
            m_services.layouts->giveRoom(m_services.layouts->dock(QStringLiteral("review")));
    });
    connect(m_panels.review, &ReviewPanel::editRequested, m_areas.team, &TeamArea::takeEditing);
    connect(m_panels.review, &ReviewPanel::stopEditingRequested, m_areas.team, &TeamArea::letOthersEdit);
    connect(m_panels.review, &ReviewPanel::reviewCopyRequested, m_areas.exports, &ExportArea::makeReviewCopy);
    connect(m_panels.review, &ReviewPanel::handOverRequested, m_areas.team, &TeamArea::handOver);
    connect(m_panels.review, &ReviewPanel::restoreRequested, m_services.window,
            [this](const Project &p, const QString &what) {
                Project copy = p;
                // The restored project is turned to the sequence that is open now, so a restore
                // does not move the user elsewhere. project() still gives the current state here
                // because the commit comes last.
                copy.openSequence(project().sequenceId);
                m_services.undo->commit(copy, what);
            });
    // The review frames are drawn on a worker from a copy made here.
    m_panels.review->setFrameFunction([this](qint64 frame) -> std::function<QImage()> {
        // Fits the project into the review box, then rounds both sides down to even numbers of at
        // least 2. A 1920x1080 project gives 384x216; an upright 1080x1920 one gives 121x216,
        // which becomes 120x216.
        QSize size = project().size.scaled(kReviewFrameBox, Qt::KeepAspectRatio);
        size = QSize(std::max(2, size.width() & ~1), std::max(2, size.height() & ~1));
        const Project copy = project();
        // Everything the drawing needs is captured by value and this is left out, so later edits
        // to the project do not reach a frame that is still waiting to be drawn.
        return [context = m_services.context, copy, frame, size] { return renderFrame(context, copy, frame, size); };
    });
    connect(m_panels.timeline, &TimelineWidget::commentClicked, m_services.window, [this](const QString &id) {
        m_services.layouts->showPanel(m_panels.reviewDock);
        m_panels.review->showComment(id);
    });
    // The lambda returns the project by value, not as a reference into the undo service, so what
    // the panel receives does not change with later edits.
    m_panels.quality->setProjectSource([this] { return project(); });
    connect(m_panels.quality, &QualityPanel::seekRequested, m_panels.programMonitor->player(), &Player::seek);
    connect(m_panels.quality, &QualityPanel::message, m_services.window, m_host.showStatus);
    // The whole batch goes onto one copy and is committed once, so it becomes a single undo step
    // however many markers there are.
    connect(m_panels.quality, &QualityPanel::markersRequested, m_services.window, [this](const QList<Marker> &markers) {
        Project copy = project();
        for (const Marker &m : markers)
            copy.addMarker(m.frame, m.name);
        m_services.undo->commit(copy, tr("Quality control markers"));
    });
    connect(m_panels.reference, &ReferencePanel::holdRequested, m_services.window, [this] { holdReference(); });
    connect(m_panels.reference, &ReferencePanel::changed, m_services.window, [this] {
        m_panels.programMonitor->view()->setReference(m_panels.reference->picture(), m_panels.reference->compareMode());
    });
}

void PanelsArea::connectMonitors()
{
    for (MonitorPanel *monitor : {m_panels.sourceMonitor, m_panels.programMonitor})
        connect(monitor, &MonitorPanel::timecodeRequested, m_services.window,
                [this] { m_areas.clipEdits->goToTimecode(); });
    m_areas.monitors->connectMonitors();
    // Insert and overwrite run the same four-point edit; the flag is true for insert and false for
    // overwrite.
    connect(m_panels.sourceMonitor, &MonitorPanel::insertRequested, m_services.window,
            [this] { m_areas.clipEdits->fourPointEdit(true); });
    connect(m_panels.sourceMonitor, &MonitorPanel::overwriteRequested, m_services.window,
            [this] { m_areas.clipEdits->fourPointEdit(false); });
    connect(m_panels.programMonitor, &MonitorPanel::splitRequested, m_services.window,
            [this] { m_areas.clipEdits->cutAllAtPlayhead(); });
    connect(m_panels.programMonitor, &MonitorPanel::markerRequested, m_services.window, [this] {
        Project copy = project();
        copy.addMarker(m_panels.timeline->playhead(), QString());
        m_services.undo->commit(copy, tr("Marker"));
    });
    connect(m_panels.programMonitor->transformHandles(), &TransformHandles::changed, m_services.window, mergedCommit());
    // The drag signals carry a merge key, which is handed on so that the undo service can hold
    // that merged step or drop it. The flex editor's drags below go the same way.
    connect(m_panels.programMonitor->transformHandles(), &TransformHandles::dragHeld, m_services.window,
            [this](const QString &key) { m_services.undo->holdMerge(key); });
    connect(m_panels.programMonitor->transformHandles(), &TransformHandles::dragDropped, m_services.window,
            [this](const QString &key) { m_services.undo->dropMerged(key); });
    connect(m_panels.programMonitor->flexEditor(), &FlexEditor::dragHeld, m_services.window,
            [this](const QString &key) { m_services.undo->holdMerge(key); });
    connect(m_panels.programMonitor->flexEditor(), &FlexEditor::dragDropped, m_services.window,
            [this](const QString &key) { m_services.undo->dropMerged(key); });
    connect(m_panels.programMonitor->drawingEditor(), &DrawingEditor::activeChanged, m_services.window,
            [this](bool on) {
                // Only the start of drawing matters here: playback stops so that the picture does
                // not move on under the pen. Ending needs no step.
                if (!on)
                    return;
                m_panels.programMonitor->player()->stop();
                m_host.showStatus(tr("Draw on the picture; each stroke comes back as it was drawn. Esc ends."));
            });
    connect(m_panels.programMonitor->drawingEditor(), &DrawingEditor::strokeDrawn, m_services.window,
            [this](const DrawStroke &stroke) { m_areas.generated->addDrawing(stroke); });
    connect(m_panels.programMonitor->drawingEditor(), &DrawingEditor::eraseRequested, m_services.window,
            [this](const QPointF &at, double radius, bool first) {
                m_areas.generated->eraseDrawing(at, radius, first);
            });
    m_panels.programMonitor->view()->setAcceptDrops(true);
    // As an event filter, the window sees the view's events before the view does, including the
    // drag and drop events that setAcceptDrops lets through.
    m_panels.programMonitor->view()->installEventFilter(m_services.window);

    // Has to exist before connectPlayer runs, which uses it as the receiver of playingChanged and
    // calls it at each new position.
    m_panels.backgroundRenderer = new BackgroundRenderer(m_services.context, m_services.window);
    // The worker fits the sequence and the playback scale into it itself.
    m_panels.backgroundRenderer->setTarget(m_panels.programMonitor->player()->pictureSize(), false);
}

void PanelsArea::connectPlayer()
{
    Player *program = m_panels.programMonitor->player();
    connect(program, &Player::frameShown, m_services.window,
            [this](qint64, const QImage &image) { m_panels.scopes->checkBroadcastSafe(image); });
    connect(program, &Player::loudness, m_panels.scopes, &ScopesPanel::setLoudness);
    // The sound for the scopes is fetched by timer rather than sent by the player, so nothing is
    // fetched while the scopes cannot be seen.
    auto *soundTimer = new QTimer(m_services.window);
    connect(soundTimer, &QTimer::timeout, m_services.window, [this] {
        Player *p = m_panels.programMonitor->player();
        // A dock tabbed behind another can still count as visible, so the visible region is asked
        // too; it is empty when no part of the scopes shows.
        if (p->isPlaying() && m_panels.scopesDock->isVisible() && !m_panels.scopes->visibleRegion().isEmpty())
            m_panels.scopes->setSound(p->recentSound(kScopeSoundFrames), Player::sampleRate());
    });
    soundTimer->start(kScopeSoundMs);
    // A count of zero sets an empty text, which takes away a badge left from earlier.
    connect(program, &Player::frameStats, m_services.window, [this](qint64, qint64 dropped) {
        m_panels.programMonitor->view()->setBadge(dropped > 0 ? tr("%n frame(s) dropped", nullptr, int(dropped))
                                                              : QString());
    });
    // The count of dropped frames is a badge while playing only; when playback
    // ends its report stays in the status line and the quality panel.
    connect(program, &Player::playingChanged, m_services.window,
            [this](bool) { m_panels.programMonitor->view()->setBadge(QString()); });
    // The total is the sum of both counts, as the player reports shown and dropped frames apart:
    // 240 shown and 10 dropped reads "10 of 250". The quality panel gets the report even when
    // nothing was dropped, the status line only when something was.
    connect(program, &Player::playbackReport, m_services.window, [this](qint64 shown, qint64 dropped) {
        m_panels.quality->setPlaybackReport(shown, dropped);
        if (dropped > 0)
            m_host.showStatus(
                tr("Playback dropped %1 of %2 frames: the computer could not make them in time (the export has "
                   "every frame). Proxies or a lower playback resolution help")
                    .arg(dropped)
                    .arg(shown + dropped));
    });
    connect(program, &Player::playingChanged, m_panels.backgroundRenderer, &BackgroundRenderer::setPlaying);
    // Runs at each change of the program player's position, during playback too, so work added
    // here is paid for again and again while playing.
    connect(program, &Player::positionChanged, m_services.window, [this](qint64 frame) {
        m_panels.backgroundRenderer->setPosition(frame);
        m_panels.review->setPosition(frame);
        // The timeline has to be moved before the calls below: updateMonitorTools,
        // showSubtitlePreview and updateColourInfo read the frame from the timeline's playhead,
        // and would otherwise work with the previous one.
        m_panels.timeline->setPlayhead(frame, m_panels.programMonitor->player()->isPlaying());
        updateMonitorTools();
        m_panels.effectControls->setPlayhead(frame);
        m_panels.graphEditor->setPlayhead(frame);
        m_panels.colorPanel->setPlayhead(frame);
        m_panels.subtitles->setPlayhead(frame);
        showSubtitlePreview();
        m_areas.clipEdits->updateMulticam(false);
        m_host.showTimecode(formatTimecode(frame, project().fps));
        // During playback the colour text is left as it was, which spares the search through the
        // tracks at each position.
        if (!m_panels.programMonitor->player()->isPlaying())
            updateColourInfo();
    });
    connect(program, &Player::levels, m_panels.levelMeter, &LevelMeter::setLevels);
    // The source player shares the meter with the program player, so its levels get through only
    // while the source monitor is the active one.
    connect(m_panels.sourceMonitor->player(), &Player::levels, m_services.window, [this](float left, float right) {
        if (m_areas.monitors->isSourceActive())
            m_panels.levelMeter->setLevels(left, right);
    });
    m_panels.levelMeter->clickFunction = [this] {
        m_panels.mixerDock->show();
        // show() alone can leave a tabbed dock behind its neighbours; raise() brings it to the
        // front.
        m_panels.mixerDock->raise();
    };
    m_areas.pages->connectMixer(m_panels.mixer);
    m_panels.mixer->setPageFunctions([this](int strip, int sub) { m_areas.pages->showMixerPage(strip, sub); },
                                     [this] { m_areas.pages->showMixerPage(-1, 0); });
}

void PanelsArea::connectMediaAndDrops()
{
    connect(m_panels.mediaLibrary, &MediaLibrary::importRequested, m_services.window,
            [this] { m_areas.media->importMediaDialog(); });
    connect(m_panels.mediaLibrary, &MediaLibrary::filesDropped, m_services.window,
            [this](const QStringList &paths) { m_areas.media->importFiles(paths); });
    connect(m_panels.mediaLibrary, &MediaLibrary::openInSource, m_services.window,
            [this](int id) { openMediaInSource(id, 0); });
    connect(m_panels.mediaLibrary, &MediaLibrary::removeRequested, m_services.window,
            [this](int mediaId) { m_areas.media->removeMedia(mediaId); });
    connect(m_panels.mediaLibrary, &MediaLibrary::proxyRequested, m_services.window,
            [this](int mediaId, bool make) { m_areas.media->requestProxy(mediaId, make); });
    connect(m_panels.proxyMaker, &ProxyMaker::started, m_services.window,
            [this](int, const QString &name) { m_host.showStatus(tr("Making a proxy: %1").arg(name)); });
    connect(m_panels.proxyMaker, &ProxyMaker::done, m_services.window,
            [this](int mediaId, const QString &path, bool ok, const QString &message) {
                m_areas.media->proxyFinished(mediaId, path, ok, message);
            });
    connect(m_panels.multicam, &MulticamPanel::angleChosen, m_services.window,
            [this](int angle) { m_areas.clipEdits->switchCamera(angle); });
    connect(m_panels.transitions, &TransitionsPanel::applyRequested, m_services.window,
            [this](const QString &id, int frames) {
                // Tested here so that the user is told why nothing happens, instead of a
                // transition being asked for with no clip to take it.
                if (m_panels.timeline->selection().isEmpty())
                    m_host.showStatus(tr("Select a clip on the timeline first"));
                else
                    m_panels.effectControls->applyTransition(id, frames);
            });
    connect(m_panels.timeline, &TimelineWidget::dropTransition, m_services.window,
            [this](int clipId, const QString &id, int frames) {
                // The clip dropped on becomes the whole selection, and Effect controls is given it
                // directly before the transition is placed. It is thus set to the right clip even
                // if setting the selection brings no change, as when that clip was already the one
                // selected.
                m_panels.timeline->setSelection({clipId});
                m_panels.effectControls->setProject(project(), m_panels.timeline->selection());
                m_areas.clipEdits->dropTransitionOnClip(clipId, id, frames);
            });
    connect(m_panels.colorPanel, &ColorPanel::changed, m_services.window, mergedCommit());
    connect(m_panels.colorPanel, &ColorPanel::dragHeld, m_services.window,
            [this](const QString &key) { m_services.undo->holdMerge(key); });
    connect(m_panels.colorPanel, &ColorPanel::whiteBalanceRequested, m_services.window,
            [this] { m_areas.clipEdits->autoWhiteBalance(); });
    connect(m_panels.colorPanel, &ColorPanel::matchRequested, m_services.window,
            [this](bool toReference) { m_areas.clipEdits->matchColour(toReference); });
    connect(m_panels.colorPanel, &ColorPanel::falseColourRequested, m_services.window,
            [this](bool on) { m_areas.clipEdits->setFalseColour(on); });
    connect(m_panels.effectControls, &EffectControls::addGeneratorRequested, m_services.window,
            [this](const QString &kind, int variant) { m_areas.generated->addGenerator(kind, variant); });
    connect(m_panels.mediaLibrary, &MediaLibrary::generatorRequested, m_services.window,
            [this](const QString &kind) { m_areas.generated->addGenerator(kind, 0); });
    connect(m_panels.effectControls, &EffectControls::designerRequested, m_services.window,
            [this] { m_host.addBroadcastGraphic(); });
    connect(m_panels.effectControls, &EffectControls::graphicPackRequested, m_services.window,
            [this](const QString &id) { m_areas.generated->applyLibraryItem(id); });
    // This and the next connection listen to the library inside Effect controls, not to the
    // Presets panel's. The signal carries an id, which is looked up first; if nothing is found,
    // nothing is placed.
    connect(m_panels.effectControls->library(), &EffectsLibrary::sceneChosen, m_services.window,
            [this](const QString &id) {
                if (const std::optional<SceneDesign> scene = SceneDesign::find(id))
                    m_areas.clipEdits->addSceneClip(*scene, m_panels.timeline->playhead(), 0);
            });
    connect(m_panels.effectControls->library(), &EffectsLibrary::designCodeChosen, m_services.window,
            [this](const QString &id) {
                if (const std::optional<DesignCode> code = DesignBrain::stashed(id))
                    m_areas.clipEdits->placeLibraryItem(*code, m_panels.timeline->playhead(), 0);
            });
    connect(m_panels.effectControls, &EffectControls::designTitleRequested, m_services.window,
            [this](const QJsonObject &design) { m_areas.generated->addDesignTitle(design); });
}

void PanelsArea::connectEditors()
{
    // Timeline edits are committed as steps of their own, unlike the changed signals connected to
    // mergedCommit.
    connect(m_panels.timeline, &TimelineWidget::edited, m_services.window,
            [this](const Project &next, const QString &what) { m_services.undo->commit(next, what); });
    // Makes the program monitor the active one before seeking. The timeline, Effect controls and
    // the graph editor seek through here; the inspector, quality and subtitle panels are connected
    // straight to the player and do without that step.
    const auto seekFromPanel = [this](qint64 frame) {
        m_areas.monitors->setSourceActive(false);
        m_panels.programMonitor->player()->seek(frame);
    };
    connect(m_panels.timeline, &TimelineWidget::seekRequested, m_services.window, seekFromPanel);
    connect(m_panels.timeline, &TimelineWidget::selectionChanged, m_services.window, [this] { refreshForSelection(); });
    connect(m_panels.effectControls, &EffectControls::changed, m_services.window, mergedCommit());
    connect(m_panels.effectControls, &EffectControls::seekRequested, m_services.window, seekFromPanel);
    // The mask and flex editors belong to the program monitor's picture, but their settings are in
    // Effect controls, so that panel is given both to work with.
    m_panels.effectControls->setMaskEditor(m_panels.programMonitor->maskEditor());
    m_panels.effectControls->setFlexEditor(m_panels.programMonitor->flexEditor());
    connect(m_panels.effectControls, &EffectControls::flexPanelRequested, m_services.window,
            [this] { m_services.layouts->openDock(m_panels.flexDock); });
    connect(m_panels.effectControls, &EffectControls::message, m_services.window, m_host.showStatus);
    connect(m_panels.effectControls, &EffectControls::graphRequested, m_services.window, [this](int prop) {
        m_panels.graphDock->show();
        m_panels.graphDock->raise();
        m_panels.graphEditor->selectParameter(prop);
    });
    connect(m_panels.graphEditor, &GraphEditor::changed, m_services.window, mergedCommit());
    connect(m_panels.graphEditor, &GraphEditor::seekRequested, m_services.window, seekFromPanel);
    connect(m_panels.timeline, &TimelineWidget::openClip, m_services.window, [this](int clipId) {
        // The signal brings an id, so the clip is looked up in the current project; an id that is
        // not there opens nothing.
        if (const Clip *c = project().clip(clipId))
            openMediaInSource(c->media, c->in);
    });
    connect(m_panels.timeline, &TimelineWidget::dropMedia, m_services.window,
            [this](int mediaId, qint64 frame, int trackId) { m_areas.media->placeMedia(mediaId, frame, trackId); });
    connect(m_panels.timeline, &TimelineWidget::dropFiles, m_services.window,
            [this](const QStringList &paths, qint64 frame, int trackId) {
                m_areas.media->placeDroppedFiles(paths, frame, trackId);
            });
    connect(m_panels.timeline, &TimelineWidget::dropEffect, m_services.window,
            [this](int clipId, const QString &key, qint64 frame, int trackId) {
                m_areas.clipEdits->dropLibraryItem(clipId, key, frame, trackId);
            });
    connect(m_panels.inspector, &InspectorPanel::formatChanged, m_services.window, [this](const ProjectFormat &format) {
        Project copy = project();
        format.applyTo(copy);
        m_services.undo->commit(copy, tr("Project format"));
    });
    // Steps of one field in a row fold into one undo step.
    connect(m_panels.inspector, &InspectorPanel::masteringChanged, m_services.window,
            [this](const HdrMastering &mastering) {
                Project copy = project();
                copy.mastering = mastering;
                // The merge key is the same whichever mastering value was changed.
                m_services.undo->commitMerged(copy, tr("HDR mastering"), QStringLiteral("hdrMastering"));
            });
    connect(m_panels.inspector, &InspectorPanel::seekRequested, m_panels.programMonitor->player(), &Player::seek);
    // A marker that is not there, or a name that does not change, is no undo step.
    connect(m_panels.inspector, &InspectorPanel::markerRemoved, m_services.window, [this](int index) {
        // removeAt needs an index within the list: with three markers, 0 to 2 go on, while -1 and
        // 3 end here before a copy is made.
        if (index < 0 || index >= project().markers.size())
            return;
        Project copy = project();
        copy.markers.removeAt(index);
        m_services.undo->commit(copy, tr("Remove marker"));
    });
    connect(m_panels.inspector, &InspectorPanel::markerRenamed, m_services.window,
            [this](int index, const QString &name) {
                // The name is compared last because at() needs a valid index, and the range tests
                // before it end the expression first.
                if (index < 0 || index >= project().markers.size() || project().markers.at(index).name == name)
                    return;
                Project copy = project();
                copy.markers[index].name = name;
                m_services.undo->commit(copy, tr("Marker"));
            });
}

// Gathers the selection, playhead and target track from the timeline in one value, so that
// toolTarget can choose a clip without knowing any panel.
EditSpot PanelsArea::editSpot() const
{
    EditSpot spot;
    spot.selection = m_panels.timeline->selection();
    spot.playhead = m_panels.timeline->playhead();
    spot.targetTrack = m_panels.timeline->targetVideoTrack();
    return spot;
}

int PanelsArea::toolTargetClip(quint8 kind) const
{
    return toolTarget(project(), editSpot(), kind);
}

// Finds the clip whose picture lies under a point of the program view, at the playhead's frame.
// The point is turned into project pixels and tested against each clip's placed outline; 0 means
// none was hit. Only the outline counts, so a see-through part of a clip is still a hit.
int PanelsArea::pictureClipAt(QPointF viewPoint) const
{
    const QRectF r = m_panels.programMonitor->view()->pictureRect();
    // Points in the border around the picture hit nothing. The empty and zero-width tests also
    // keep the divisions below from dividing by zero.
    if (r.isEmpty() || project().size.width() <= 0 || !r.contains(viewPoint))
        return 0;
    // View pixels for one project pixel. A 1920-wide project shown 960 wide gives 0.5; with the
    // picture's corner at (100, 50), the view point (340, 185) becomes (480, 270). The widths
    // alone set the scale for both axes, which relies on the picture being shown in the project's
    // proportions.
    const double k = r.width() / project().size.width();
    const QPointF point((viewPoint.x() - r.left()) / k, (viewPoint.y() - r.top()) / k);
    const qint64 frame = m_panels.timeline->playhead();
    const QList<int32_t> video = project().trackIds(0);
    for (auto it = video.crbegin(); it != video.crend(); ++it) {
        const Track *t = project().track(*it);
        const Clip *c = t && !t->muted ? project().clipAt(*it, frame) : nullptr;
        if (!c || !c->enabled)
            continue;
        const QSizeF source = clipSourceSize(project(), *c);
        QTransform placed;
        // clipTransform fills placed, so it has to be tested first; if it fails, the clip is
        // passed over. Mapping the corners as a polygon keeps a turned clip's true shape, where a
        // bounding box would also take clicks beside it. On a miss, the search goes on to the next
        // track.
        if (clipTransform(project(), *c, double(frame), source, 1, placed)
            && placed.map(QPolygonF(QRectF(QPointF(0, 0), source))).containsPoint(point, Qt::OddEvenFill))
            return c->id;
    }
    return 0;
}

// Empties the timeline's selection and also tells Effect controls directly, without waiting for
// the selection signal. Unlike deselect, it does so in Presets mode as well.
void PanelsArea::clearSelection()
{
    m_panels.timeline->setSelection({});
    m_panels.effectControls->setProject(project(), {});
}

// Goes back one level per call: in Presets mode it leaves that mode and keeps the selected clips,
// and a call outside the mode clears them.
void PanelsArea::deselect()
{
    if (m_services.layouts->isPresetsMode()) {
        m_services.layouts->leavePresetsMode();
        return;
    }
    m_panels.timeline->setSelection({});
}

// Gives the panels that follow the selection the same project and the same set of clips. A new
// panel of that kind has to be added here, or it will keep showing the clip selected before.
void PanelsArea::refreshForSelection()
{
    updateMonitorTools();
    const QSet<int32_t> &selection = m_panels.timeline->selection();
    m_panels.inspector->showSelection(project(), selection);
    m_panels.effectControls->setProject(project(), selection);
    m_panels.graphEditor->setProject(project(), selection);
    m_panels.colorPanel->setProject(project(), selection);
    m_panels.colourNodes->setProject(project(), selection);
    m_panels.transitions->setProject(project(), selection);
    m_panels.threeD->setState(project(), selection, m_panels.timeline->playhead());
    // Brought forward over the Source monitor, they get their room as when opened.
    if (!selection.isEmpty() && !m_panels.sourceDock->visibleRegion().isEmpty())
        showDock(QStringLiteral("effects"));
}

// Points the transform handles and the frame strip at the selected clip. They work on one clip at
// a time, so anything but a single clip on a track of kind 0 gives them 0, which stands for none:
// {7} gives 7 if clip 7 is on such a track, while {7, 9}, an empty selection or an id no longer in
// the project gives 0.
void PanelsArea::updateMonitorTools()
{
    int single = 0;
    const QSet<int32_t> &selection = m_panels.timeline->selection();
    if (selection.size() == 1) {
        const Clip *c = project().clip(*selection.begin());
        const Track *t = c ? project().track(c->track) : nullptr;
        if (t && t->kind == 0)
            single = c->id;
    }
    m_panels.programMonitor->transformHandles()->setClip(project(), single, m_panels.timeline->playhead());
    const QString folder = m_areas.files->projectFolder();
    m_panels.effectControls->setMediaFolder(folder);
    // The monitor may have no frame strip, so the pointer is tested before use.
    if (FrameStrip *strip = m_panels.programMonitor->frameStrip()) {
        strip->setMediaFolder(folder);
        strip->setClip(single);
    }
}

// Collects the subtitles due at the playhead and hands them to the program view. It runs when the
// position changes and when the subtitle panel reports a change to its preview.
void PanelsArea::showSubtitlePreview()
{
    const qint64 frame = m_panels.timeline->playhead();
    // The cue times are divided by this to turn frames into seconds: at 25 frames a second, 50
    // elapsed frames are 2.0 seconds. Rates below 2 count as 1, which also rules out a division by
    // zero.
    const double rate = project().fps < 2 ? 1.0 : double(project().fps);
    QList<ViewCue> cues;
    // 0 stands for no previewed track.
    const int previewed = m_panels.subtitles->previewOn() ? m_panels.subtitles->currentTrack : 0;
    for (const SubtitleTrack &track : std::as_const(project().subtitles)) {
        // Closed captions are a stream of the film, not part of its picture,
        // unless the subtitle panel shows the track it edits.
        if (!track.burnIn && (previewed == 0 || track.id != previewed))
            continue;
        for (const ShownSubtitle &shown : subtitlesShownAt(track, frame))
            cues.append({shown.text, track.style, shown.position, double(shown.elapsed) / rate,
                         double(shown.remaining) / rate});
    }
    // Called with an empty list too, which is how the last subtitle leaves the picture once its
    // time is over.
    m_panels.programMonitor->view()->setSubtitles(cues);
}

} // namespace editor
