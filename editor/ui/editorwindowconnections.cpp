// The wiring of every panel to the window, in the order the constructor makes it.
#include "editor/ui/editorwindow.h"

#include "editor/library/effectpackwatcher.h"

#include "editor/effects/gradestages.h"
#include "editor/export/proxymaker.h"
#include "editor/library/effectslibrary.h"
#include "editor/render/backgroundrender.h"
#include "editor/render/player.h"
#include "editor/ui/assistantpanel.h"
#include "editor/team/team.h"
#include "editor/ui/colorpanel.h"
#include "editor/ui/effectcontrols.h"
#include "editor/ui/grapheditor.h"
#include "editor/ui/inspectorpanel.h"
#include "editor/ui/levelmeter.h"
#include "editor/ui/medialibrary.h"
#include "editor/ui/mixerpanel.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/monitortools.h"
#include "editor/ui/multicampanel.h"
#include "editor/ui/qualitypanel.h"
#include "editor/ui/referencepanel.h"
#include "editor/ui/reviewpanel.h"
#include "editor/ui/rundownpanel.h"
#include "editor/ui/scopespanel.h"
#include "editor/ui/subtitlepanel.h"
#include "editor/ui/threedpanel.h"
#include "editor/ui/timecode.h"
#include "editor/ui/timelinewidget.h"
#include "editor/ui/transitionspanel.h"
#include "editor/ui/videoview.h"

#include <QDockWidget>
#include <algorithm>
#include <QLabel>
#include <QTimer>

namespace editor {

namespace {
// The largest size of a review frame; the project's picture is fitted inside it with its shape
// kept.
constexpr QSize kReviewFrameBox(384, 216);
constexpr int kScopeSoundFrames = 4096;
} // namespace

// Needs every panel, dock and area used below to exist already, since connect() and the direct
// calls use their pointers at once.
void EditorWindow::connectPanels()
{
    // The effects library and the 3D panel.
    connect(m_library, &EffectsLibrary::designChosen, this,
            [this](const QString &id) { m_effectControls->activateLibraryItem(QStringLiteral("design:") + id); });
    // The prefix tells activateLibraryItem() which kind of item the id names, so designs and packs
    // can share one entry point.
    connect(m_library, &EffectsLibrary::packChosen, this,
            [this](const QString &id) { m_effectControls->activateLibraryItem(QStringLiteral("pack:") + id); });
    // The quiet flag works once: the first use after it was set clears it and stays in presets
    // mode, and the next use leaves that mode as usual.
    connect(m_library, &EffectsLibrary::used, this, [this] {
        if (m_clipEdits->libraryUsedQuietly()) {
            m_clipEdits->setLibraryUsedQuietly(false);
            return;
        }
        m_layouts->leavePresetsMode();
    });
    connect(m_library, &EffectsLibrary::transitionChosen, this,
            [this](const QString &id) { m_clipEdits->applyTransitionToSelection(id); });
    connect(m_library, &EffectsLibrary::pageChanged, this, [this] { m_layouts->updateLibraryTitle(); });
    // Packs bought or written by another program reach the library while it is open.
    connect(new EffectPackWatcher(m_context->myEffects(), this), &EffectPackWatcher::packsChanged, m_library, &EffectsLibrary::reloadPacks);
    // Edits from the panels that use mergedCommit() share one path into the undo history, in
    // contrast to the handlers that call commit() for a step of their own.
    connect(m_threeD, &ThreeDPanel::edit, this, mergedCommit());
    connect(m_threeD, &ThreeDPanel::message, this, &EditorWindow::showStatus);
    connect(m_threeD, &ThreeDPanel::playRequested, this, [this](bool play) {
        if (play)
            m_programMonitor->player()->play();
        else
            m_programMonitor->player()->stop();
    });
    Player *program = m_programMonitor->player();
    connect(program, &Player::positionChanged, m_threeD, &ThreeDPanel::recordFrame);
    connect(program, &Player::playingChanged, m_threeD, &ThreeDPanel::setPlaying);
    connect(m_effectControls, &EffectControls::threeDRequested, this, [this] { m_pages->showThreeDPage(true); });
    connect(m_subtitles, &SubtitlePanel::changed, this, mergedCommit());
    connect(m_subtitles, &SubtitlePanel::seekRequested, program, &Player::seek);
    connect(m_subtitles, &SubtitlePanel::transcribeRequested, this, &EditorWindow::transcribe);
    connect(m_subtitles, &SubtitlePanel::previewChanged, this, &EditorWindow::showSubtitlePreview);

    // connectMonitors() has to come before connectPlayer(), because it creates the background
    // renderer that connectPlayer() then connects to the player.
    connectTeamAndReview();
    connectMonitors();
    connectPlayer();
    connectMediaAndDrops();
    connectEditors();
}

// Describes the clip under the playhead for the scopes. It reads the position from the timeline,
// so the timeline's playhead must be set before this is called.
void EditorWindow::updateColourInfo()
{
    // Every picture of the sequence is worked in 8-bit Rec.709.
    const QString sequence = tr("Sequence: Rec.709, 8-bit");
    QString clip;
    const qint64 frame = m_timeline->playhead();
    const QList<int32_t> video = project().trackIds(0);
    // Walks the video tracks from last to first and stops at the first enabled clip on a track
    // that is not muted. If there is none, the clip text stays empty and only the sequence is
    // described.
    for (auto it = video.crbegin(); it != video.crend() && clip.isEmpty(); ++it) {
        const Track *t = project().track(*it);
        const Clip *c = t && !t->muted ? project().clipAt(*it, frame) : nullptr;
        if (!c || !c->enabled)
            continue;
        const QStringList spaces = inputSpaceNames();
        // An input space outside the list is pulled to its nearest end: with five names, 9 shows
        // the last and -1 the first.
        clip = tr("Clip: %1").arg(spaces.value(std::clamp<int>(c->fx.inputSpace, 0, int(spaces.size()) - 1)));
    }
    m_scopes->setColourInfo(sequence, clip);
    // Export always writes legal range; a broadcast-safe project is also limited to the composite gamut.
    m_scopes->setFormatText(project().broadcastSafe ? tr("Rec.709, 8-bit, legal range out, broadcast-safe limiter")
                                                    : tr("Rec.709, 8-bit, legal range out"));
}

void EditorWindow::connectTeamAndReview()
{
    // The request text is kept in a member because requestFinished() brings only the keep flag,
    // and the undo history is given the text when the request ends. Each begin therefore needs its
    // matching end.
    connect(m_assistant, &AssistantPanel::requestStarted, this, [this](const QString &request) {
        m_assistantRequest = request;
        m_undo->beginAssistantRequest();
    });
    connect(m_assistant, &AssistantPanel::requestFinished, this,
            [this](bool keep) { m_undo->endAssistantRequest(m_assistantRequest, keep); });
    m_teamArea->connectTeam();
    connect(m_rundown, &RundownPanel::changed, this,
            [this](const Project &p, const QString &what, const QString &mergeKey) {
                // A change with a merge key, such as one of a run of small edits, joins the step
                // with that key. This path returns before the check for a changed sequence.
                if (!mergeKey.isEmpty()) {
                    m_undo->commitMerged(p, what, mergeKey);
                    return;
                }
                // The player is stopped before the commit when the change opens another sequence,
                // so playback does not run on from one sequence into the next.
                if (p.sequenceId != project().sequenceId)
                    m_programMonitor->player()->stop();
                m_undo->commit(p, what);
            });
    connect(m_rundown, &RundownPanel::message, this, &EditorWindow::showStatus);
    connect(m_rundown, &RundownPanel::templateRequested, this, [this] { newProgrammeFromTemplate(-1); });
    // Sequence 0 means the one that is open. A different id opens that sequence at the frame; the
    // same id or 0 only moves the player, which avoids reopening what is already shown.
    const auto seekSequence = [this](int sequenceId, qint64 frame) {
        if (sequenceId != 0 && sequenceId != project().sequenceId)
            m_sequences->openSequence(sequenceId, frame);
        else
            m_programMonitor->player()->seek(frame);
    };
    connect(m_rundown, &RundownPanel::seekRequested, this, seekSequence);
    connect(m_review, &ReviewPanel::seekRequested, this, seekSequence);
    connect(m_review, &ReviewPanel::shareRequested, m_teamArea.get(), &TeamArea::startTeamWork);
    connect(m_review, &ReviewPanel::editRequested, m_teamArea.get(), &TeamArea::takeEditing);
    connect(m_review, &ReviewPanel::stopEditingRequested, m_teamArea.get(), &TeamArea::letOthersEdit);
    connect(m_review, &ReviewPanel::reviewCopyRequested, m_export.get(), &ExportArea::makeReviewCopy);
    connect(m_review, &ReviewPanel::handOverRequested, m_teamArea.get(), &TeamArea::handOver);
    // The restored project may have another sequence open. The copy is switched to the one now on
    // screen, so restoring changes the content without moving the user elsewhere; the step can be
    // undone like any other.
    connect(m_review, &ReviewPanel::restoreRequested, this, [this](const Project &p, const QString &what) {
        Project copy = p;
        copy.openSequence(project().sequenceId);
        m_undo->commit(copy, what);
    });
    // The review frames are drawn on a worker from a copy made here.
    m_review->setFrameFunction([this](qint64 frame) -> std::function<QImage()> {
        // Fits the picture into the box and rounds both sides down to even numbers, with 2 as the
        // least. 1920 by 1080 gives 384 by 216; an upright 1080 by 1920 gives 121 by 216, which
        // becomes 120 by 216.
        QSize size = project().size.scaled(kReviewFrameBox, Qt::KeepAspectRatio);
        size = QSize(std::max(2, size.width() & ~1), std::max(2, size.height() & ~1));
        const Project copy = project();
        // The returned function holds its own project, frame and size and does not capture the
        // window. Edits made while the worker draws therefore cannot change the picture it is
        // making.
        return [context = m_context, copy, frame, size] { return renderFrame(context, copy, frame, size); };
    });
    // The dock is brought up first, so the comment is shown in a panel that can be seen.
    connect(m_timeline, &TimelineWidget::commentClicked, this, [this](const QString &id) {
        m_layouts->showPanel(m_reviewDock);
        m_review->showComment(id);
    });
    // Hands over a function instead of a project, so each check gets the project as it is at that
    // moment and not as it was when the window was built.
    m_quality->setProjectSource([this] { return project(); });
    connect(m_quality, &QualityPanel::seekRequested, m_programMonitor->player(), &Player::seek);
    connect(m_quality, &QualityPanel::message, this, &EditorWindow::showStatus);
    // All the markers go into one copy, so a single undo removes the whole set.
    connect(m_quality, &QualityPanel::markersRequested, this, [this](const QList<Marker> &markers) {
        Project copy = project();
        for (const Marker &m : markers)
            copy.addMarker(m.frame, m.name);
        m_undo->commit(copy, tr("Quality control markers"));
    });
    connect(m_reference, &ReferencePanel::holdRequested, this, &EditorWindow::holdReference);
    // The view keeps no link to the reference panel; picture and compare mode are passed on
    // together whenever either may have changed.
    connect(m_reference, &ReferencePanel::changed, this,
            [this] { m_programMonitor->view()->setReference(m_reference->picture(), m_reference->compareMode()); });
}

void EditorWindow::connectMonitors()
{
    for (MonitorPanel *monitor : {m_sourceMonitor, m_programMonitor})
        connect(monitor, &MonitorPanel::timecodeRequested, this, [this] { m_clipEdits->goToTimecode(); });
    m_monitors->connectMonitors();
    // Insert and overwrite run the same four-point edit, and only the flag differs: true inserts.
    connect(m_sourceMonitor, &MonitorPanel::insertRequested, this, [this] { m_clipEdits->fourPointEdit(true); });
    connect(m_sourceMonitor, &MonitorPanel::overwriteRequested, this, [this] { m_clipEdits->fourPointEdit(false); });
    // cutAll() reports how many cuts it made. With none, for example over an empty place, nothing
    // is committed and the history gets no empty step.
    connect(m_programMonitor, &MonitorPanel::splitRequested, this, [this] {
        Project copy = project();
        if (copy.cutAll(m_timeline->playhead()) > 0)
            m_undo->commit(copy, tr("Cut"));
    });
    connect(m_programMonitor, &MonitorPanel::markerRequested, this, [this] {
        Project copy = project();
        copy.addMarker(m_timeline->playhead(), QString());
        m_undo->commit(copy, tr("Marker"));
    });
    connect(m_programMonitor->transformHandles(), &TransformHandles::changed, this, mergedCommit());
    // The drag's key travels with the signal, so the undo history can tell which merged step is
    // being held or dropped. The flex editor below follows the same pattern.
    connect(m_programMonitor->transformHandles(), &TransformHandles::dragHeld, this,
            [this](const QString &key) { m_undo->holdMerge(key); });
    connect(m_programMonitor->transformHandles(), &TransformHandles::dragDropped, this,
            [this](const QString &key) { m_undo->dropMerged(key); });
    connect(m_programMonitor->flexEditor(), &FlexEditor::dragHeld, this,
            [this](const QString &key) { m_undo->holdMerge(key); });
    connect(m_programMonitor->flexEditor(), &FlexEditor::dragDropped, this,
            [this](const QString &key) { m_undo->dropMerged(key); });
    // Playback stops when drawing begins, so that strokes are made on a still picture. Ending the
    // mode needs no action here.
    connect(m_programMonitor->drawingEditor(), &DrawingEditor::activeChanged, this, [this](bool on) {
        if (!on)
            return;
        m_programMonitor->player()->stop();
        showStatus(tr("Draw on the picture; each stroke comes back as it was drawn. Esc ends."));
    });
    connect(m_programMonitor->drawingEditor(), &DrawingEditor::strokeDrawn, this,
            [this](const DrawStroke &stroke) { m_generated->addDrawing(stroke); });
    connect(m_programMonitor->drawingEditor(), &DrawingEditor::eraseRequested, this,
            [this](const QPointF &at, double radius, bool first) { m_generated->eraseDrawing(at, radius, first); });
    m_programMonitor->view()->setAcceptDrops(true);
    // The window sees the view's events before the view does, which lets it handle what is dropped
    // on the picture.
    m_programMonitor->view()->installEventFilter(this);

    // Owned by the window through its parent, so it needs no delete.
    m_backgroundRenderer = new BackgroundRenderer(m_context, this);
    // The size is worked out once from the present project size and playback scale. A later change
    // to either needs another setTarget() call.
    m_backgroundRenderer->setTarget(playbackPictureSize(QSize(1280, 720), project().size,
                                                        m_programMonitor->player()->playbackScale()),
                                    false);
}

// Wires the program player to everything that follows the playhead or the sound. The background
// renderer must already exist.
void EditorWindow::connectPlayer()
{
    Player *program = m_programMonitor->player();
    connect(program, &Player::frameShown, this,
            [this](qint64, const QImage &image) { m_scopes->checkBroadcastSafe(image); });
    connect(program, &Player::loudness, m_scopes, &ScopesPanel::setLoudness);
    auto *soundTimer = new QTimer(this);
    // The timer runs all the time, but sound is fetched only during playback with the scopes
    // really on screen. The visible region is tested too because a dock can count as visible while
    // its panel is covered.
    connect(soundTimer, &QTimer::timeout, this, [this] {
        Player *p = m_programMonitor->player();
        if (p->isPlaying() && m_scopesDock->isVisible() && !m_scopes->visibleRegion().isEmpty())
            m_scopes->setSound(p->recentSound(kScopeSoundFrames), Player::sampleRate());
    });
    soundTimer->start(kScopeSoundMs);
    // The badge follows the dropped count: a count of zero clears it, a higher one shows the
    // number. The translation picks singular or plural from the last argument.
    connect(program, &Player::frameStats, this, [this](qint64, qint64 dropped) {
        m_programMonitor->view()->setBadge(dropped > 0 ? tr("%n frame(s) dropped", nullptr, int(dropped)) : QString());
    });
    // A new start removes the badge of the previous playback.
    connect(program, &Player::playingChanged, this, [this](bool playing) {
        if (playing)
            m_programMonitor->view()->setBadge(QString());
    });
    // The quality panel gets every report, also one without drops; the user is told only when
    // frames were lost. With 290 shown and 10 dropped the text says 10 of 300, as the total is the
    // sum of both.
    connect(program, &Player::playbackReport, this, [this](qint64 shown, qint64 dropped) {
        m_quality->setPlaybackReport(shown, dropped);
        if (dropped > 0)
            showStatus(tr("Playback dropped %1 of %2 frames: the computer could not make them in time (the export has "
                          "every frame). Proxies or a lower playback resolution help")
                           .arg(dropped)
                           .arg(shown + dropped));
    });
    connect(program, &Player::playingChanged, m_backgroundRenderer, &BackgroundRenderer::setPlaying);
    // Keeps every panel on the same frame and runs for each step of playback, so anything added
    // here must be quick. Order matters: the timeline and subtitles get the new position before
    // updateColourInfo() and showSubtitlePreview() are called.
    connect(program, &Player::positionChanged, this, [this](qint64 frame) {
        m_backgroundRenderer->setPosition(frame);
        m_review->setPosition(frame);
        m_timeline->setPlayhead(frame, m_programMonitor->player()->isPlaying());
        updateMonitorTools();
        m_effectControls->setPlayhead(frame);
        m_graphEditor->setPlayhead(frame);
        m_colorPanel->setPlayhead(frame);
        m_subtitles->setPlayhead(frame);
        showSubtitlePreview();
        m_clipEdits->updateMulticam(false);
        m_timecodeLabel->setText(formatTimecode(frame, project().fps));
        // The colour text is left alone during playback, which saves a walk through the tracks on
        // each frame.
        if (!m_programMonitor->player()->isPlaying())
            updateColourInfo();
    });
    connect(program, &Player::levels, m_levelMeter, &LevelMeter::setLevels);
    // Both players feed one meter. The source player's levels pass only while the source monitor
    // is active, so it does not disturb the meter at other times.
    connect(m_sourceMonitor->player(), &Player::levels, this, [this](float left, float right) {
        if (m_monitors->isSourceActive())
            m_levelMeter->setLevels(left, right);
    });
    // show() alone would leave a tabbed dock behind its neighbours; raise() brings it to the
    // front.
    m_levelMeter->clickFunction = [this] {
        m_mixerDock->show();
        m_mixerDock->raise();
    };
    m_pages->connectMixer(m_mixer);
    // The second function closes the strip's page by asking for strip -1.
    m_mixer->setPageFunctions([this](int strip, int sub) { m_pages->showMixerPage(strip, sub); },
                              [this] { m_pages->showMixerPage(-1, 0); });
}

void EditorWindow::connectMediaAndDrops()
{
    connect(m_mediaLibrary, &MediaLibrary::importRequested, this, [this] { m_media->importMediaDialog(); });
    connect(m_mediaLibrary, &MediaLibrary::filesDropped, this,
            [this](const QStringList &paths) { m_media->importFiles(paths); });
    // Opened from the library, media starts at frame 0; opened from a timeline clip, it starts at
    // that clip's in point, as connectEditors() does.
    connect(m_mediaLibrary, &MediaLibrary::openInSource, this, [this](int id) { openMediaInSource(id, 0); });
    connect(m_mediaLibrary, &MediaLibrary::removeRequested, this,
            [this](int mediaId) { m_media->removeMedia(mediaId); });
    connect(m_mediaLibrary, &MediaLibrary::proxyRequested, this,
            [this](int mediaId, bool make) { m_media->requestProxy(mediaId, make); });
    connect(m_proxyMaker, &ProxyMaker::started, this,
            [this](int, const QString &name) { showStatus(tr("Making a proxy: %1").arg(name)); });
    // Failures take this way too: ok and the message are passed on, and proxyFinished() deals with
    // both outcomes.
    connect(m_proxyMaker, &ProxyMaker::done, this,
            [this](int mediaId, const QString &path, bool ok, const QString &message) {
                m_media->proxyFinished(mediaId, path, ok, message);
            });
    connect(m_multicam, &MulticamPanel::angleChosen, this, [this](int angle) { m_clipEdits->switchCamera(angle); });
    // A transition needs a clip to sit on, so an empty selection gives a hint instead of a call
    // that has no target.
    connect(m_transitions, &TransitionsPanel::applyRequested, this, [this](const QString &id, int frames) {
        if (m_timeline->selection().isEmpty())
            showStatus(tr("Select a clip on the timeline first"));
        else
            m_effectControls->applyTransition(id, frames);
    });
    // The clip under the drop is selected first, and the effect controls are given that selection
    // directly. Only then is the transition applied, so the controls already point at the right
    // clip and not at the one selected before.
    connect(m_timeline, &TimelineWidget::dropTransition, this, [this](int clipId, const QString &id, int frames) {
        m_timeline->setSelection({clipId});
        m_effectControls->setProject(project(), m_timeline->selection());
        m_clipEdits->dropTransitionOnClip(clipId, id, frames);
    });
    connect(m_colorPanel, &ColorPanel::changed, this, mergedCommit());
    // While a colour control is dragged, its key tells the undo history which merged step to hold.
    connect(m_colorPanel, &ColorPanel::dragHeld, this, [this](const QString &key) { m_undo->holdMerge(key); });
    connect(m_colorPanel, &ColorPanel::whiteBalanceRequested, this, [this] { m_clipEdits->autoWhiteBalance(); });
    // The flag chooses the target: true matches the picture in the reference monitor, false the
    // clip before on the same track.
    connect(m_colorPanel, &ColorPanel::matchRequested, this,
            [this](bool toReference) { m_clipEdits->matchColour(toReference); });
    connect(m_colorPanel, &ColorPanel::falseColourRequested, this,
            [this](bool on) { m_clipEdits->setFalseColour(on); });
    connect(m_effectControls, &EffectControls::addGeneratorRequested, this,
            [this](const QString &kind, int variant) { m_generated->addGenerator(kind, variant); });
    // The media library names only a kind, so its generators start with variant 0; the effect
    // controls can ask for a particular variant.
    connect(m_mediaLibrary, &MediaLibrary::generatorRequested, this,
            [this](const QString &kind) { m_generated->addGenerator(kind, 0); });
    connect(m_effectControls, &EffectControls::designerRequested, this, [this] { addBroadcastGraphic(-1, false); });
    connect(m_effectControls, &EffectControls::graphicPackRequested, this,
            [this](const QString &id) { m_generated->applyLibraryItem(id); });
    connect(m_effectControls, &EffectControls::designTitleRequested, this,
            [this](const QJsonObject &design) { m_generated->addDesignTitle(design); });
}

// Connects the timeline, effect controls, graph editor and inspector. Their edits arrive either as
// a finished project, committed as it is, or as a request that is carried out on a copy first.
void EditorWindow::connectEditors()
{
    // The timeline sends the whole changed project, and each of these edits is an undo step of its
    // own.
    connect(m_timeline, &TimelineWidget::edited, this,
            [this](const Project &next, const QString &what) { m_undo->commit(next, what); });
    // The program monitor is made the active one before the seek, so the picture the user steers
    // by is the one that moves and the source sound no longer reaches the meter.
    const auto seekFromPanel = [this](qint64 frame) {
        m_monitors->setSourceActive(false);
        m_programMonitor->player()->seek(frame);
    };
    connect(m_timeline, &TimelineWidget::seekRequested, this, seekFromPanel);
    connect(m_timeline, &TimelineWidget::selectionChanged, this, &EditorWindow::refreshForSelection);
    connect(m_effectControls, &EffectControls::changed, this, mergedCommit());
    connect(m_effectControls, &EffectControls::seekRequested, this, seekFromPanel);
    // Both editors belong to the program monitor, where their handles are drawn; the effect
    // controls only borrow them and must not outlive it.
    m_effectControls->setMaskEditor(m_programMonitor->maskEditor());
    m_effectControls->setFlexEditor(m_programMonitor->flexEditor());
    connect(m_effectControls, &EffectControls::flexPanelRequested, this, [this] { m_layouts->openDock(m_flexDock); });
    connect(m_effectControls, &EffectControls::message, this, &EditorWindow::showStatus);
    // The graph dock is shown and raised before the parameter is chosen, so the curve asked for is
    // in view.
    connect(m_effectControls, &EffectControls::graphRequested, this, [this](int prop) {
        m_graphDock->show();
        m_graphDock->raise();
        m_graphEditor->selectParameter(prop);
    });
    connect(m_graphEditor, &GraphEditor::changed, this, mergedCommit());
    connect(m_graphEditor, &GraphEditor::seekRequested, this, seekFromPanel);
    // The id is looked up again when the signal arrives, and a clip that is gone is ignored.
    connect(m_timeline, &TimelineWidget::openClip, this, [this](int clipId) {
        if (const Clip *c = project().clip(clipId))
            openMediaInSource(c->media, c->in);
    });
    connect(m_timeline, &TimelineWidget::dropMedia, this,
            [this](int mediaId, qint64 frame, int trackId) { m_media->placeMedia(mediaId, frame, trackId); });
    connect(m_timeline, &TimelineWidget::dropFiles, this, [this](const QStringList &paths, qint64 frame, int trackId) {
        m_media->placeDroppedFiles(paths, frame, trackId);
    });
    connect(m_timeline, &TimelineWidget::dropEffect, this, [this](int clipId, const QString &key, qint64 frame, int trackId) {
        m_clipEdits->dropLibraryItem(clipId, key, frame, trackId);
    });
    // The format is applied to a copy in one go, so size, rate and whatever else it sets are
    // undone together.
    connect(m_inspector, &InspectorPanel::formatChanged, this, [this](const ProjectFormat &format) {
        Project copy = project();
        format.applyTo(copy);
        m_undo->commit(copy, tr("Project format"));
    });
    connect(m_inspector, &InspectorPanel::seekRequested, m_programMonitor->player(), &Player::seek);
    // A marker that is not there, or a name that does not change, is no undo step.
    connect(m_inspector, &InspectorPanel::markerRemoved, this, [this](int index) {
        // The panel's index can be out of date by the time it arrives. With three markers only 0
        // to 2 pass.
        if (index < 0 || index >= project().markers.size())
            return;
        Project copy = project();
        copy.markers.removeAt(index);
        m_undo->commit(copy, tr("Remove marker"));
    });
    connect(m_inspector, &InspectorPanel::markerRenamed, this, [this](int index, const QString &name) {
        // The range is tested before the name is read, because at() must not be called with an
        // index outside the list.
        if (index < 0 || index >= project().markers.size() || project().markers.at(index).name == name)
            return;
        Project copy = project();
        copy.markers[index].name = name;
        m_undo->commit(copy, tr("Marker"));
    });
}

} // namespace editor
