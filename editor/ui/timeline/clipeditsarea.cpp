/*
 * Carries out edit commands on the timeline's clips, from library drops, transitions and source
 * edits to multi-camera, colour, speed, deletes, cuts and marks. Edits made here change a copy of
 * the project, usually called next, and hand it to the undo area; when one is refused halfway, the
 * copy is dropped and the project stays as it was. Some work goes through the effect controls or
 * the host's callbacks instead, and there the number of undo steps tells whether something
 * changed. Refusals are explained on the status line.
 */
#include "editor/ui/timeline/clipeditsarea.h"

#include "editor/audio/soundpresets.h"
#include "editor/render/soundanalysis/syncbysound.h"

#include "editor/effects/gradeexport.h"
#include "editor/effects/mytransitions.h"
#include "editor/graphics/composer/designbrain.h"
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/library/catalogue.h"
#include "editor/model/editorcontext.h"
#include "editor/render/player.h"
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/colour/referencepanel.h"
#include "editor/ui/commands/commandtargets.h"
#include "editor/ui/commands/cutpoints.h"
#include "editor/ui/commands/montageedits.h"
#include "editor/model/parsetimecode.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitorsarea.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/multicampanel.h"
#include "editor/ui/timeline/speeddialog.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/widgets/timecode.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// How much of a dropped transition's text is read; the rest is ignored.
constexpr qsizetype kTransitionTextCap = 256;

// The multi-camera clip under the frame, on the first video track that has one.
const Clip *multicamClipAt(const Project &project, qint64 at)
{
    // Each track's first clip at the frame, read from the chunks that hold the track.
    for (int32_t track : project.trackIds(0)) {
        const Clip *c = project.clipAt(track, at);
        // An ordinary clip on an earlier track does not end the search, so a multi-camera clip on
        // a later track is still found.
        if (c && project.angleCount(c->media) >= 1)
            return c;
    }
    return nullptr;
}

// Turns the reason word that breakApart leaves into a sentence; other commands pass "locked"
// themselves. An empty reason, as when there was nothing to try, falls through to the advice on
// what to select.
QString refusalText(const QString &reason)
{
    if (reason == QLatin1String("multicam"))
        return ClipEditsArea::tr("A multi-camera clip is switched, not broken apart");
    if (reason == QLatin1String("retimed"))
        return ClipEditsArea::tr("Set the clip back to normal speed before breaking it apart");
    if (reason == QLatin1String("locked"))
        return ClipEditsArea::tr("The clip's track is locked");
    return ClipEditsArea::tr("Select a compound or nested clip");
}

// A clip or track that does not exist counts as not locked.
bool onLockedTrack(const Project &project, int32_t clipId)
{
    const Clip *c = project.clip(clipId);
    const Track *t = c ? project.track(c->track) : nullptr;
    return t && t->locked;
}

} // namespace

ClipEditsArea::ClipEditsArea(Services services, Host host)
    : m_services(std::move(services)),
      m_host(std::move(host))
{
}

// The undo area owns the project and nothing is cached here, so each call reads the state after
// the latest commit.
const Project &ClipEditsArea::project() const
{
    return m_services.undo->project();
}

// Puts a transition on the tool's target clip through dropTransitionOnClip, then opens the effects
// panel on it.
void ClipEditsArea::putTransitionOnClip(const QString &id)
{
    const int clipId = m_host.toolTargetClip(0);
    const Clip *clip = project().clip(clipId);
    if (!clip) {
        m_host.showStatus(tr("Select a clip on the timeline first"));
        return;
    }
    // A clip that is already part of a selection leaves that selection alone; otherwise it becomes
    // the selection.
    if (!m_services.timeline->selection().contains(clipId))
        m_services.timeline->setSelection({clipId});
    // The panel has to know the clip before the drop, which applies the transition through it.
    m_services.effectControls->setProject(project(), m_services.timeline->selection());
    // A first transition lasts half the clip, at most a second, at least a frame.
    const qint64 frames = std::clamp<qint64>(std::min<qint64>(clip->length / 2, project().fps), 1, clip->length);
    // At 25 frames a second a clip of 100 frames gets 25, one of 30 gets 15 and one of a single
    // frame gets 1.
    dropTransitionOnClip(clipId, id, frames);
    // Shown again because the drop may have put a new project in place.
    m_services.effectControls->setProject(project(), m_services.timeline->selection());
    m_host.showEffects();
    m_services.effectControls->revealTransition();
}

// Selects the clip and brings the panel up before its transition dialog opens, so that the dialog
// finds the clip to edit.
void ClipEditsArea::editClipTransition(int32_t clipId)
{
    if (!project().clip(clipId))
        return;
    m_services.timeline->setSelection({clipId});
    m_services.effectControls->setProject(project(), m_services.timeline->selection());
    m_host.showEffects();
    // The dialog is modal: it opens from the event loop, after this caller returns.
    QTimer::singleShot(0, m_services.effectControls, &EffectControls::editTransition);
}

void ClipEditsArea::applyTransitionToSelection(const QString &id)
{
    putTransitionOnClip(id);
    // Looked up again after the drop, since the pointer from before may belong to a project since
    // replaced.
    const Clip *clip = project().clip(m_host.toolTargetClip(0));
    m_transitionFromLibrary = clip && clip->transition.isSet();
}

// Goes one of two ways: a transition found among the known ones is left to the panel, while a kind
// that is not found is written onto the clip here.
void ClipEditsArea::dropTransitionOnClip(int clipId, const QString &id, qint64 frames)
{
    const Clip *clip = project().clip(clipId);
    const Track *track = clip ? project().track(clip->track) : nullptr;
    // Cut to length before trimming, so that however long the dropped text is, little of it is
    // handled.
    const QString kind = id.left(kTransitionTextCap).trimmed();
    // Just unlocked tracks of kind 0, the picture tracks, take a transition; anything else is
    // dropped without a notice.
    if (!clip || !track || track->kind != 0 || track->locked || kind.isEmpty())
        return;
    // The panel shows the settings with the length the clip can take.
    const qint64 bounded = std::clamp<qint64>(frames, 1, clip->length);
    m_services.effectControls->applyTransition(kind, int(std::min<qint64>(bounded, INT32_MAX)));
    // A known entry is put on the clip by the panel as one step of its own.
    if (Transitions::find(kind, m_services.context->myTransitions().get()))
        return;
    // The clip is fetched from the copy by its id, as the panel has run in between.
    Project next = project();
    Clip *c = next.clip(clipId);
    // Starts from the clip's present transition, so its settings other than kind and length are
    // kept.
    Transition t = c->transition;
    t.kind = kind;
    t.length = std::clamp<qint64>(frames, 1, c->length);
    c->transition = t;
    // Dropping the same kind at the same length again makes no undo step.
    if (next == project())
        return;
    m_services.undo->commit(next, tr("Transition"));
}

void ClipEditsArea::dropLibraryItem(int clipId, const QString &key, qint64 frame, int trackId)
{
    Q_UNUSED(trackId)
    dropLibraryKey(clipId, key, frame);
}

// Sends a library key the way its prefix asks: "jvscene:" and "jvcode:" items are placed here, and
// the rest are activated in the effect controls with the clip as the selection.
void ClipEditsArea::dropLibraryKey(int clipId, const QString &key, qint64 frame)
{
    if (!isLibraryKey(key))
        return;
    if (key.startsWith(QLatin1String("jvscene:"))) {
        // The name follows the prefix of 8 characters. A drop on no clip passes -1, because
        // addSceneClip takes 0 as leave to change a scene clip from the selection, while a drop on
        // empty space has to make a new one.
        if (const std::optional<SceneDesign> scene = SceneDesign::find(key.mid(8)))
            addSceneClip(*scene, frame, clipId ? clipId : -1);
        return;
    }
    if (key.startsWith(QLatin1String("jvcode:"))) {
        // 7 is the length of the prefix. A design no longer stashed under this key is passed over.
        if (const std::optional<DesignCode> design = DesignBrain::stashed(key.mid(7)))
            placeLibraryItem(*design, frame, clipId);
        return;
    }
    // A clip that is gone is treated as no clip, so the item can still land on the timeline.
    const Clip *clip = project().clip(clipId);
    if (!clip)
        clipId = 0;
    // A lock stands in the way just of items that change the clip itself; one that makes its own
    // clip may be dropped over a locked track.
    if (const Track *t = clip ? project().track(clip->track) : nullptr; t && t->locked && libraryKeyNeedsClip(key)) {
        m_host.showStatus(refusalText(QStringLiteral("locked")));
        return;
    }
    const qint64 at = std::max<qint64>(0, frame);
    if (!libraryKeyNeedsClip(key)) {
        // An item that makes a clip lands where it was dropped.
        showProgramAt(at, false);
    }
    // The panel acts on the selection it is shown, so selection, project and activation have to
    // come in this order.
    m_services.timeline->setSelection(clipId ? QSet<int32_t>{clipId} : QSet<int32_t>());
    m_services.effectControls->setProject(project(), m_services.timeline->selection());
    // Items that need a clip of their own kind come back as addGeneratorRequested.
    m_services.effectControls->activateLibraryItem(key);
}

// Changes the scene clip given, or makes a new one at frame. clipId 0 looks for a scene clip in
// the selection, and -1 asks for a new clip. True when an undo step was made.
bool ClipEditsArea::addSceneClip(const SceneDesign &scene, qint64 frame, int clipId)
{
    if (scene.elements.isEmpty())
        return false;
    const Project &now = project();
    const auto isScene = [&now](const Clip *c) {
        const Media *m = c ? now.mediaById(c->media) : nullptr;
        return m && m->generator == QLatin1String("jvscene");
    };
    if (clipId == 0) {
        // A set has no fixed order, so the highest id is taken to give the same answer each time:
        // with scene clips 4 and 9 selected, 9 is changed.
        for (const int32_t id : m_services.timeline->selection())
            if (isScene(now.clip(id)) && id > clipId)
                clipId = id;
    }
    // Counted before the edit; the helpers compare against it to tell whether a step was made.
    const int steps = m_services.undo->history().undoCount();
    if (clipId > 0 && isScene(now.clip(clipId))) {
        Project next = now;
        next.clip(clipId)->fx->scene = scene.toJson();
        return committedOn(next,
                           QCoreApplication::translate("editor::EditorWindow", "New 3D scene") + QStringLiteral(": ")
                               + scene.name,
                           clipId, steps);
    }
    return addDesignedAt(QStringLiteral("jvscene"), scene.toJson(), frame, steps);
}

// Swaps the design inside a clip that already holds one; with no clip, or one of another kind, a
// new clip is made at frame. True when an undo step was made.
bool ClipEditsArea::placeLibraryItem(const DesignCode &design, qint64 frame, int clipId)
{
    if (design.layers.isEmpty())
        return false;
    const Project &now = project();
    const Clip *target = clipId > 0 ? now.clip(clipId) : nullptr;
    const Media *media = target ? now.mediaById(target->media) : nullptr;
    const int steps = m_services.undo->history().undoCount();
    if (media && media->generator == QLatin1String("jvcode")) {
        Project next = now;
        Clip *clip = next.clip(clipId);
        DesignCode placed = design;
        // Words typed into the clip win over the design's samples.
        const DesignCode before = DesignCode::fromJson(clip->fx->designCode);
        // Insert replaces a value under the same key, so the clip's text wins. Words the new
        // design has no key for are carried along as well.
        for (auto it = before.words.begin(); it != before.words.end(); ++it)
            placed.words.insert(it.key(), it.value());
        clip->fx->designCode = DesignCode::toJson(placed);
        return committedOn(next,
                           QCoreApplication::translate("editor::EditorWindow", "Design") + QStringLiteral(": ")
                               + design.name,
                           clipId, steps);
    }
    return addDesignedAt(QStringLiteral("jvcode"), DesignCode::toJson(design), frame, steps);
}

// Commits and tells from the step count whether it took effect. Just then is the clip selected, so
// a commit without a step leaves the selection alone.
bool ClipEditsArea::committedOn(const Project &next, const QString &name, int clipId, int steps)
{
    m_services.undo->commit(next, name);
    if (m_services.undo->history().undoCount() == steps)
        return false;
    m_services.timeline->setSelection({clipId});
    return true;
}

// The host's callback is given no frame, so the playhead is moved first to show where the new clip
// belongs; a frame below 0 becomes 0. Without the callback no step is made and the answer is
// false.
bool ClipEditsArea::addDesignedAt(const QString &generator, const QJsonObject &design, qint64 frame, int steps)
{
    showProgramAt(std::max<qint64>(0, frame), false);
    if (m_host.addDesigned)
        m_host.addDesigned(generator, design);
    return m_services.undo->history().undoCount() != steps;
}

// Moves the program monitor and the timeline's playhead together, so that both show the same
// frame, and takes the source monitor out of action first.
void ClipEditsArea::showProgramAt(qint64 frame, bool keepVisible)
{
    m_services.monitors->setSourceActive(false);
    m_services.programMonitor->player()->seek(frame);
    m_services.timeline->setPlayhead(frame, keepVisible);
}

// The preferred track if it is of this kind and patched, else the first patched one in track
// order, or 0 when there is none. Passing 0 as preferred is how callers ask for the first.
int32_t ClipEditsArea::patchedTrack(const Project &project, int32_t kind, int32_t preferred)
{
    const Track *chosen = project.track(preferred);
    if (chosen && chosen->kind == kind && chosen->patched)
        return preferred;
    for (int32_t id : project.trackIds(kind))
        if (project.track(id)->patched)
            return id;
    return 0;
}

// Switches the source off all tracks of a kind if one of them is patched, else onto a single
// track. The answer is the new state, true for in; it is false too when no such track exists.
bool ClipEditsArea::toggleSourcePatch(int32_t kind)
{
    Project next = project();
    const QList<int32_t> tracks = next.trackIds(kind);
    if (tracks.isEmpty())
        return false;
    const bool anyIn = patchedTrack(next, kind, 0) != 0;
    QString shown;
    if (anyIn) {
        for (int32_t id : tracks)
            next.track(id)->patched = false;
    } else {
        // Back in on the targeted picture track, or the first of its kind.
        const int32_t target = m_services.timeline->targetVideoTrack();
        const int32_t id = kind == 0 && tracks.contains(target) ? target : tracks.first();
        next.track(id)->patched = true;
        // Kept for the notice, which names the track.
        shown = next.trackLabel(id);
    }
    m_services.undo->commit(next, tr("Source patching"));
    if (kind == 0)
        m_host.showStatus(anyIn ? tr("Source picture: out") : tr("Source picture: in, on %1").arg(shown));
    else
        m_host.showStatus(anyIn ? tr("Source sound: out") : tr("Source sound: in, on %1").arg(shown));
    return !anyIn;
}

// Places the marked part of the source at the timeline's mark In, or at the playhead without one,
// on the patched picture and sound tracks.
void ClipEditsArea::fourPointEdit(bool insert)
{
    if (m_services.sourceMonitor->isEmpty() || !project().mediaById(m_services.sourceMonitor->mediaId())) {
        m_host.showStatus(tr("Open a file in the source monitor first"));
        return;
    }
    const qint64 sourceIn = m_services.sourceMonitor->markInOrStart();
    // The end is not included: marks at 100 and 148 give 48 frames. Marks that meet or cross still
    // give one frame.
    const qint64 length = std::max<qint64>(1, m_services.sourceMonitor->markOutOrEnd() - sourceIn);
    Project next = project();
    // 0 stands for no patched track of that kind.
    const int32_t v = patchedTrack(next, 0, m_services.timeline->targetVideoTrack());
    const int32_t a = patchedTrack(next, 1, 0);
    // A negative mark In means that none is set.
    const qint64 at = next.markIn >= 0 ? next.markIn : m_services.timeline->playhead();
    const QList<int32_t> placed =
        next.placeMedia(m_services.sourceMonitor->mediaId(), sourceIn, length, at, v, a, insert);
    if (placed.isEmpty()) {
        if (v == 0 && a == 0)
            m_host.showStatus(tr("No track is patched for the source: switch a track's source patch on in its header"));
        // Names the first locked track of the two. An empty result for another reason passes
        // without a notice.
        for (const int32_t t : {v, a})
            if (const Track *track = next.track(t); track && track->locked) {
                m_host.showStatus(tr("The track %1 is locked: nothing was placed").arg(next.trackLabel(t)));
                break;
            }
        return;
    }
    m_services.undo->commit(next, insert ? tr("Insert") : tr("Overwrite"));
    m_services.timeline->setSelection(QSet<int32_t>(placed.cbegin(), placed.cend()));
}

// Makes one multi-camera clip of the selected picture clips, lined up by timecode for mode 2, by
// sound for mode 1 and otherwise by where they stand. positions holds one start for each entry of
// cameras, in the same order, so each way of syncing has to fill it completely.
void ClipEditsArea::makeMulticamClip(int mode)
{
    QList<int32_t> cameras;
    // Ascending ids settle which clip is the first camera: the one with the lowest id. The sound
    // sync measures against it, and the new clip takes its place.
    for (int32_t id : ascendingIds(m_services.timeline->selection())) {
        const Clip *c = project().clip(id);
        const Track *t = c ? project().track(c->track) : nullptr;
        if (t && t->kind == 0)
            cameras.append(id);
    }
    if (cameras.size() < 2) {
        m_host.showStatus(tr("Select the clips of two or more cameras"));
        return;
    }
    // Cameras the sync could not place stay where they were, named with why.
    QStringList unsynced;
    QList<int32_t> unsyncedIds;
    const auto cameraName = [this](int32_t id) {
        const Clip *c = project().clip(id);
        const Media *m = c ? project().mediaById(c->media) : nullptr;
        return m ? QFileInfo(m->path).fileName() : tr("Clip %1").arg(id);
    };
    QList<int64_t> positions;
    if (mode == 2) {
        int unplaced = 0;
        if (!project().alignByTimecode(cameras, positions, unplaced)) {
            m_host.showStatus(tr("The clips have no timecode to sync by"));
            return;
        }
        for (int32_t id : std::as_const(cameras)) {
            const Clip *c = project().clip(id);
            const Media *m = c ? project().mediaById(c->media) : nullptr;
            // A negative result means that the file has no readable timecode.
            if (!m || timecodeSeconds(m->timecode, m->fps) < 0) {
                unsynced.append(tr("%1 (its file has no timecode)").arg(cameraName(id)));
                unsyncedIds.append(id);
            }
        }
    } else if (mode == 1) {
        // Every other camera is matched against the first camera's sound.
        constexpr double kSearchSeconds = 10.0;
        const Clip *first = project().clip(cameras.first());
        // Checked once before the slow matching, since without sound in the first camera no other
        // could be matched.
        if (onsetEnvelope(project(), *first, 1.0).empty()) {
            m_host.showStatus(tr("The first camera has no sound to sync by"));
            return;
        }
        // Matching blocks the window. Nothing returns between here and the restore, so the wait
        // cursor cannot be left behind.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (int32_t id : std::as_const(cameras)) {
            const Clip *c = project().clip(id);
            // Starts from the clip's own place, so a camera without a match still gets a position.
            // A camera at 500 with a found offset of -12 goes to 488.
            int64_t start = c->start;
            if (id != first->id) {
                const SyncResult r = syncBySound(project(), *first, *c, kSearchSeconds);
                if (r.found) {
                    start += r.offset;
                } else {
                    unsynced.append(QStringLiteral("%1 (%2)").arg(cameraName(id), syncMissText(r.miss)));
                    unsyncedIds.append(id);
                }
            }
            positions.append(start);
        }
        QApplication::restoreOverrideCursor();
    } else {
        for (int32_t id : std::as_const(cameras))
            positions.append(project().clip(id)->start);
    }
    // Copied after the syncing, which just reads, so the early returns above have nothing to undo.
    Project next = project();
    // The marker goes with the camera into the multi-camera sequence, where
    // the user lines it up by hand.
    const QString mark = mode == 2 ? tr("Not synced by timecode") : tr("Not synced by sound");
    for (int32_t id : std::as_const(unsyncedIds)) {
        Clip *c = next.clip(id);
        // Marker frames are counted in the source, so c->in is the clip's first picture. A marker
        // already there is replaced, not doubled, and the sort below puts the list back in order
        // of frame.
        c->markers.removeIf([c](const Marker &m) { return m.frame == c->in; });
        c->markers.append(Marker{c->in, mark});
        std::sort(c->markers.begin(), c->markers.end(),
                  [](const Marker &a, const Marker &b) { return a.frame < b.frame; });
    }
    const int32_t made =
        next.makeMulticam(cameras, positions, tr("Multi-camera %1").arg(project().sequenceList().size()), {});
    // 0 means that no clip was made; the copy with its new markers is dropped, and the user's
    // clips stay as they were.
    if (made == 0) {
        // The clip takes the first camera's place; a lock there keeps the track's other clips.
        const Track *t = project().track(project().clip(cameras.first())->track);
        m_host.showStatus(t && t->locked
                              ? tr("The multi-camera clip could not be made: another clip on its locked track is in the way")
                              : tr("The multi-camera clip could not be made"));
        return;
    }
    m_services.undo->commit(next, tr("Multi-camera clip"));
    m_services.timeline->setSelection({});
    if (unsynced.isEmpty())
        m_host.showStatus(tr("Multi-camera clip made: %1 cameras").arg(cameras.size()));
    else
        // The cameras first: a long notice is cut at its end.
        m_host.showStatus(tr("%1: kept where they were and marked \"%2\"; the multi-camera clip is made")
                              .arg(unsynced.join(QStringLiteral(", ")), mark));
}

// Replaces compound clips by what they hold. The selected ones are taken, or else the clip under
// the playhead on the targeted picture track, whatever its kind: breakApart judges it and gives
// the reason for a refusal.
void ClipEditsArea::breakApartSelected()
{
    // Ascending ids, so that the same selection always breaks apart the same way.
    QList<int32_t> candidates;
    for (int32_t id : m_services.timeline->selection()) {
        const Clip *c = project().clip(id);
        const Media *m = c ? project().mediaById(c->media) : nullptr;
        // Clips of other kinds in the selection are passed over without a notice.
        if (m && m->generator == QLatin1String("sequence"))
            candidates.append(id);
    }
    std::sort(candidates.begin(), candidates.end());
    if (candidates.isEmpty()) {
        if (const Clip *c = project().clipAt(m_services.timeline->targetVideoTrack(), m_services.timeline->playhead()))
            candidates.append(c->id);
    }
    Project next = project();
    QSet<int32_t> handled;
    QSet<int32_t> pieces;
    QString reason;
    bool effectsLost = false;
    for (int32_t id : std::as_const(candidates)) {
        // Read from the copy, because an earlier round may already have taken this clip away.
        const Clip *c = next.clip(id);
        if (handled.contains(id) || !c)
            continue;
        // Linked clips count as handled together, so a linked pair that is selected whole is not
        // broken apart twice. They are collected before the break, while the clip is still there.
        handled.unite(next.withLinked({id}));
        // Asked before the break, after which the clip may no longer be in the copy.
        const bool plain = c->fx->isDefault();
        const QList<int32_t> made = next.breakApart(id, &reason);
        for (int32_t piece : made)
            pieces.insert(piece);
        if (!plain && !made.isEmpty())
            effectsLost = true;
    }
    // With several refusals, the reason left by the last attempt is the one shown.
    if (pieces.isEmpty()) {
        m_host.showStatus(refusalText(reason));
        return;
    }
    m_services.undo->commit(next, tr("Break apart"));
    m_services.timeline->setSelection(pieces);
    if (effectsLost)
        m_host.showStatus(tr("The compound clip's own effects are not carried over to its pieces"));
}

// Sets the colour clip's three gains from the picture now in the program monitor.
void ClipEditsArea::autoWhiteBalance()
{
    Project next = project();
    Clip *clip = next.clip(m_services.colorPanel->clipId());
    if (!clip) {
        m_host.showStatus(tr("Select a clip for its colour first"));
        return;
    }
    const std::array<double, 3> gains = measureWhiteBalance(m_services.programMonitor->view()->picture());
    // A frame of the clip, not of the timeline: the values are read and set at this one.
    const qint64 frame = m_services.colorPanel->clipFrame();
    const ParamId ids[] = {GainR, GainG, GainB};
    for (int i = 0; i < 3; ++i) {
        Param &p = clip->fx->params[ids[i]];
        // The measured gain multiplies the present value instead of replacing it, so a correction
        // made before is built on: 1.2 with a measured 0.9 gives 1.08. Results are kept from 0 to
        // 2, so 1.5 with 1.6 gives 2, not 2.4.
        p.setValueAt(frame, std::clamp(p.valueAt(double(frame)) * gains[size_t(i)], 0.0, 2.0));
    }
    m_services.undo->commit(next, tr("Auto white balance"));
}

// Gives the preset to the sound clips of the selection and to those linked with it, so choosing
// just the picture of a clip is enough.
void ClipEditsArea::applySoundPreset(const QString &presetId)
{
    const SoundPreset *preset = findSoundPreset(presetId);
    const QSet<int32_t> clips = project().withLinked(m_services.timeline->selection());
    Project next = project();
    int given = 0;
    for (int32_t id : clips) {
        Clip *c = next.clip(id);
        const Track *track = c ? next.track(c->track) : nullptr;
        // Clips on other tracks are passed over. An unknown preset passes over all of them, so
        // given stays 0 and the preset is not read after the check below.
        if (!preset || !track || track->kind != 1)
            continue;
        c->fx->sound = preset->fx;
        // The preset's id is kept beside its settings, so the clip can tell which look it was
        // given.
        c->fx->soundLook = preset->id;
        ++given;
    }
    if (given == 0) {
        m_host.showStatus(tr("Select a clip with sound first"));
        return;
    }
    m_services.undo->commit(next, preset->title);
}

// Fits the clip's lift and gain to a reference: the picture in the reference monitor, or the
// middle frame of the clip before it on its track.
void ClipEditsArea::matchColour(bool toReference)
{
    Project next = project();
    Clip *clip = next.clip(m_services.colorPanel->clipId());
    if (!clip) {
        m_host.showStatus(tr("Select a clip for its colour first"));
        return;
    }
    QImage reference;
    if (toReference) {
        reference = m_services.reference->picture();
        if (reference.isNull()) {
            m_host.showStatus(tr("Hold a frame or open a picture in the reference monitor first"));
            return;
        }
    } else {
        const Clip *before = nullptr;
        for (const Clip *c : next.clipsOnTrack(clip->track)) {
            // Picks the clip that ends last among those that end by this one's start; a gap
            // between them does not matter. For a clip starting at 200, one ending at 180 is
            // chosen over one ending at 120.
            if (c->id != clip->id && c->start + c->length <= clip->start
                && (!before || c->start + c->length > before->start + before->length))
                before = c;
        }
        if (!before) {
            m_host.showStatus(tr("There is no clip before this one on its track"));
            return;
        }
        constexpr int kReferenceWidth = 480;
        // Keeps the project's shape at a width of 480: 1920 by 1080 gives a height of 270. The
        // lower limits guard against a width of 0 and a height rounded down to 0.
        const int height =
            std::max(1,
                     int(std::lround(double(kReferenceWidth) * next.size.height() / std::max(1, next.size.width()))));
        // A clip that starts at 100 and lasts 50 frames is seen at 125.
        reference = m_host.renderFrame(project(), before->start + before->length / 2, QSize(kReferenceWidth, height));
    }
    const qint64 frame = m_services.colorPanel->clipFrame();
    const ParamId liftIds[] = {LiftR, LiftG, LiftB};
    const ParamId gainIds[] = {GainR, GainG, GainB};
    std::array<double, 3> lift{};
    std::array<double, 3> gain{};
    for (size_t i = 0; i < 3; ++i) {
        // The values in force at this frame go into the match along with the picture; what comes
        // back is set as it is, not multiplied on.
        lift[i] = clip->fx->param(liftIds[i]).valueAt(double(frame));
        gain[i] = clip->fx->param(gainIds[i]).valueAt(double(frame));
    }
    const ColorMatch match = matchColors(m_services.programMonitor->view()->picture(), reference, lift, gain);
    for (size_t i = 0; i < 3; ++i) {
        clip->fx->params[liftIds[i]].setValueAt(frame, match.lift[i]);
        clip->fx->params[gainIds[i]].setValueAt(frame, match.gain[i]);
    }
    m_services.undo->commit(next, toReference ? tr("Match the reference") : tr("Match the clip before"));
}

// Switches the false colour guide on the program monitor and brings the colour panel's switch in
// line.
void ClipEditsArea::setFalseColour(bool on)
{
    constexpr int kFalseColourGuide = 16;
    const int guides = m_services.programMonitor->guides();
    // Just this one bit changes, so the other guides stay as they are: 5 becomes 21 when switched
    // on and 5 again when off.
    m_services.programMonitor->setGuides(on ? guides | kFalseColourGuide : guides & ~kFalseColourGuide);
    m_services.colorPanel->setFalseColourChecked(on);
    m_host.showStatus(
        on ? tr("False colour: purple and blue dark, green middle grey, pink skin, yellow near white, red "
                "clipped")
           : tr("False colour off"));
}

// Runs an edit from the montage table: checks that it has what it needs, applies it to a copy,
// commits a real change, then reports and selects as the outcome asks. An unknown id does nothing.
void ClipEditsArea::runMontageEdit(const QString &id)
{
    const MontageEdit *edit = montageEdit(id);
    if (!edit)
        return;
    const EditSpot spot = m_host.editSpot();
    const QString what = QCoreApplication::translate("editor::MontageEdits", edit->undoText);
    // Has already told the user why when it says no.
    if (!canActOn(spot, edit->needs, what))
        return;
    Project next = project();
    const EditOutcome outcome = edit->apply(next, spot);
    // Comparing the whole project catches an edit that ran but changed nothing, whatever the
    // cause.
    if (next == project()) {
        // No undo step without a change; an edit of clips says when a lock kept them.
        if (edit->needs == EditNeeds::Nothing || edit->needs == EditNeeds::Clips) {
            m_host.showStatus(changedNothing(what));
        } else {
            const QList<int32_t> meant = selectedOrUnderPlayhead(project(), spot);
            changedNothingHere(what, QSet<int32_t>(meant.cbegin(), meant.cend()));
        }
        return;
    }
    // An edit that gives a merge key goes through commitMerged, so that a run of small steps of
    // the same kind need not fill the undo list.
    if (outcome.mergeKey.isEmpty())
        m_services.undo->commit(next, what);
    else
        m_services.undo->commitMerged(next, what, outcome.mergeKey);
    // Negative when no cut was made on a clip other than the one meant.
    if (outcome.foreignCut >= 0)
        m_host.showStatus(tr("%1 cut at %2 on %3 (another clip)")
                              .arg(what, formatTimecode(outcome.foreignCut, project().fps),
                                   project().trackLabel(outcome.foreignCutTrack)));
    // Without a list the selection stays; an empty list clears it.
    if (outcome.select) {
        QSet<int32_t> kept;
        for (int32_t clipId : *outcome.select) {
            // Checked against the project after the commit, so an id no longer in it does not end
            // up in the selection.
            if (project().clip(clipId))
                kept.insert(clipId);
        }
        m_services.timeline->setSelection(kept);
    }
}

// Asks for a timecode and shows that frame on the program monitor and the timeline.
void ClipEditsArea::goToTimecode()
{
    bool ok = false;
    const qint64 at = m_services.timeline->playhead();
    const QString text = m_host.askText(tr("Go to timecode"), tr("Timecode, frames (f) or seconds (s); + or - from here"),
                                 formatTimecode(at, project().fps), &ok);
    if (!ok)
        return;
    // The playhead is the base that + and - count from.
    const qint64 frame = parseTimecode(text, project().fps, at);
    // A negative result stands for text that could not be read.
    if (frame < 0) {
        m_host.showStatus(tr("That is not a timecode"));
        return;
    }
    showProgramAt(frame, true);
}

// Moves the selected clips as a block, so that the earliest of them starts at the timecode typed.
void ClipEditsArea::moveToTimecode()
{
    const QList<int32_t> ids = ascendingIds(m_services.timeline->selection());
    if (ids.isEmpty()) {
        m_host.showStatus(tr("Select the clips to move"));
        return;
    }
    // Begins above what a clip's start can be, so the first clip found takes its place.
    qint64 first = UnboundedFrames;
    for (int32_t id : ids) {
        if (const Clip *c = project().clip(id))
            first = std::min<qint64>(first, c->start);
    }
    bool ok = false;
    const QString text = m_host.askText(tr("Move to timecode"), tr("Where the first selected clip starts"),
                                 formatTimecode(first, project().fps), &ok);
    if (!ok)
        return;
    const qint64 frame = parseTimecode(text, project().fps, first);
    if (frame < 0) {
        m_host.showStatus(tr("That is not a timecode"));
        return;
    }
    Project next = project();
    // All clips move by the same amount, so their spacing is kept: with clips at 100 and 160,
    // typing 250 moves both by 150, to 250 and 310. Linked clips go along, though the earliest
    // start was sought among the selected ones alone.
    next.moveClips(project().withLinked(m_services.timeline->selection()), frame - first, ids.constFirst(), 0);
    if (next != project())
        m_services.undo->commit(next, tr("Move"));
}

// Asks for a speed and direction and gives them to all the clips found; the first one supplies the
// values the dialog opens with.
void ClipEditsArea::changeSpeed()
{
    const QList<int32_t> ids = selectedOrUnderPlayhead(project(), m_host.editSpot());
    if (ids.isEmpty()) {
        m_host.showStatus(tr("Select a clip first"));
        return;
    }
    const Clip *first = project().clip(ids.constFirst());
    // The cut after the clips moves with them by default when the magnet keeps the timeline closed.
    SpeedChoice choice{first->speed * 100, first->reverse, m_services.undo->isMagnetic()};
    const qint64 sourceFrames = first->sourceLength();
    const int fps = project().fps;
    // The host may answer in place of the dialog. The function written here runs at once and
    // changes choice just when the dialog is accepted, so a cancelled one changes nothing.
    const bool ok = m_host.askSpeed ? m_host.askSpeed(choice, sourceFrames, fps) : [&] {
        SpeedDialog dialog(choice, sourceFrames, fps, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        choice = dialog.choice();
        return true;
    }();
    if (!ok)
        return;
    Project next = project();
    // The dialog works in percent and the project in factors: 200 becomes 2.0.
    next.setClipSpeed(QSet<int32_t>(ids.cbegin(), ids.cend()), choice.percent / 100.0, choice.reverse, choice.ripple);
    if (next != project())
        m_services.undo->commit(next, tr("Speed"));
}

// Saves the program's picture at the playhead as a file and inserts it as a still of two seconds.
// The file comes first, because the still added to the project points to its path.
void ClipEditsArea::freezeFrame()
{
    constexpr int kFreezeSeconds = 2;
    const qint64 at = m_services.timeline->playhead();
    const int clipId = m_host.toolTargetClip(0);
    if (clipId == 0) {
        m_host.showStatus(tr("Select a clip first"));
        return;
    }
    // The picture as the program shows it, kept beside the project.
    const QString folder =
        (m_services.files->filePath().isEmpty() ? m_services.dataFolder : QFileInfo(m_services.files->filePath()).absolutePath())
        + QStringLiteral("/Freeze frames");
    // The clip and the frame make the name, so freezing the same frame of the same clip again
    // writes to the same file.
    const QString path = folder + QStringLiteral("/freeze-%1-%2.png").arg(clipId).arg(at);
    const QImage picture = m_host.renderFrame(project(), at, project().size);
    // Tested in this order, so a picture that could not be rendered leaves no empty folder behind.
    if (picture.isNull() || !QDir().mkpath(folder) || !picture.save(path)) {
        m_host.showStatus(tr("The freeze frame could not be kept in %1").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    Project next = project();
    Media still;
    still.path = path;
    still.hasVideo = true;
    still.still = true;
    still.size = picture.size();
    const int32_t media = next.addMedia(still);
    // At 25 frames a second the still lasts 50 frames.
    const QList<int32_t> made = next.insertFreezeFrame(clipId, at, media, qint64(kFreezeSeconds) * next.fps);
    if (made.isEmpty()) {
        m_host.showStatus(tr("Move the playhead into the clip to freeze its frame"));
        return;
    }
    m_services.undo->commit(next, tr("Freeze frame"));
    m_services.timeline->setSelection({made.constFirst()});
}

// Puts the source monitor's media, from its mark In onwards, in the place of the target clip.
void ClipEditsArea::replaceFromSource()
{
    if (m_services.sourceMonitor->isEmpty() || !project().mediaById(m_services.sourceMonitor->mediaId())) {
        m_host.showStatus(tr("Open a file in the source monitor first"));
        return;
    }
    // The picture clip is preferred, and the sound clip is taken when there is none.
    const int clipId = m_host.toolTargetClip(0) ? m_host.toolTargetClip(0) : m_host.toolTargetClip(1);
    if (clipId == 0) {
        m_host.showStatus(tr("Select a clip first"));
        return;
    }
    Project next = project();
    if (!next.replaceEdit(clipId, m_services.sourceMonitor->mediaId(), m_services.sourceMonitor->markInOrStart())) {
        // A refusal is put down to the lock if the clip's track has one, else to the source.
        const Clip *c = next.clip(clipId);
        const Track *t = c ? next.track(c->track) : nullptr;
        m_host.showStatus(t && t->locked ? refusalText(QStringLiteral("locked"))
                                         : tr("The source cannot take the clip's place"));
        return;
    }
    m_services.undo->commit(next, tr("Replace edit"));
}

// Opens the clip's media in the source monitor at the very frame under the playhead.
void ClipEditsArea::matchFrame()
{
    const int clipId = m_host.toolTargetClip(0);
    const Clip *c = project().clip(clipId);
    if (!c) {
        m_host.showStatus(tr("Select a clip first"));
        return;
    }
    const double source = c->sourceFrameAt(double(m_services.timeline->playhead()));
    // The small addition keeps a frame worked out as 41.9999999 from being floored to 41 instead
    // of 42. Results below 0 become 0.
    m_host.openMediaInSource(c->media, qint64(std::max(0.0, std::floor(source + 0.000001))));
}

// Takes the playhead to the cut that cutFrom finds in the asked direction.
void ClipEditsArea::jumpToCut(bool forward)
{
    m_services.monitors->setSourceActive(false);
    const qint64 target = cutFrom(project(), m_services.timeline->playhead(), forward);
    Player *player = m_services.programMonitor->player();
    // Stopped before the seek, so that playback does not run on from the cut.
    player->stop();
    player->seek(target);
    m_services.timeline->setPlayhead(target, false);
}

// Shows the panel the multi-camera clip under the playhead and the frame inside it, or id 0 when
// there is none.
void ClipEditsArea::updateMulticam(bool force)
{
    const qint64 at = m_services.timeline->playhead();
    const Clip *c = multicamClipAt(project(), at);
    qint64 inner = 0;
    if (c) {
        // At normal speed whole numbers are enough: playhead 150, clip start 100 and in point 20
        // give frame 70. Retimed clips go through sourceFrameAt, which works in fractions.
        const bool plain = c->speed == 1.0 && !c->reverse && c->ramp.isEmpty();
        // A source frame worked out as a hair under a whole number still counts as that frame.
        inner = plain ? at + c->in - c->start : qint64(std::floor(c->sourceFrameAt(double(at)) + 0.000001));
    }
    m_services.multicam->setClip(project(), c ? c->id : 0, inner, force);
}

// Cuts to another camera at the playhead. Angles count from 0 here and from 1 in the texts.
void ClipEditsArea::switchCamera(int angle)
{
    const qint64 at = m_services.timeline->playhead();
    const Clip *found = multicamClipAt(project(), at);
    if (!found) {
        m_host.showStatus(tr("There is no multi-camera clip under the playhead"));
        return;
    }
    Project next = project();
    // Checked against the clip's own number of cameras, so a key for camera 5 on a clip with three
    // is refused by name.
    if (angle < 0 || angle >= project().angleCount(found->media)) {
        m_host.showStatus(tr("There is no camera %1").arg(angle + 1));
        return;
    }
    if (!next.switchAngle(found->id, at, angle)) {
        // The lock is named first. After that, choosing the camera already running at the clip's
        // very first frame stays quiet, since there was nothing to switch; other refusals say that
        // the camera has no pictures.
        const Track *t = project().track(found->track);
        if (t && t->locked)
            m_host.showStatus(tr("The multi-camera clip's track is locked"));
        else if (found->angle != angle || (found->start < at && at < found->start + found->length))
            m_host.showStatus(tr("Camera %1 has no pictures here").arg(angle + 1));
        return;
    }
    m_services.undo->commit(next, tr("Camera %1").arg(angle + 1));
}

// Tells whether an edit has the clips it needs and, if not, shows why. Callers that leave out the
// edit's name do not get the lock explained here.
bool ClipEditsArea::canActOn(const EditSpot &spot, EditNeeds needs, const QString &what)
{
    const QString why = missingTarget(project(), spot, needs);
    if (why.isEmpty())
        return true;
    // Nothing chosen, and what stands at the playhead lies on a locked track:
    // choosing it would change nothing, so the lock is what the user learns.
    if (!what.isEmpty() && needs == EditNeeds::Selection) {
        const Project &current = project();
        const QList<int32_t> here = selectedOrUnderPlayhead(current, spot);
        // The test for empty is needed because all_of says true for an empty list, which would
        // blame a lock where no clip stands.
        const bool locked = !here.isEmpty()
            && std::all_of(here.cbegin(), here.cend(), [&current](int32_t id) { return onLockedTrack(current, id); });
        if (locked) {
            changedNothingHere(what, QSet<int32_t>(here.cbegin(), here.cend()));
            return false;
        }
    }
    m_host.showStatus(why);
    return false;
}

// Explains an edit that left the project unchanged. The clips asked for and the selected ones are
// looked at together, and one on a locked track is enough to put the lock forward as the reason.
void ClipEditsArea::changedNothingHere(const QString &what, const QSet<int32_t> &asked)
{
    const Project &current = project();
    const QSet<int32_t> meant = asked + m_services.timeline->selection();
    const bool onLocked =
        std::any_of(meant.cbegin(), meant.cend(), [&current](int32_t id) { return onLockedTrack(current, id); });
    // The commit of an unchanged project makes no step: it only says what the lock kept.
    if (onLocked)
        m_services.undo->commit(current, what, asked);
    else
        m_host.showStatus(changedNothing(what));
}

// Makes one join at most: the clips are tried in ascending id, and the first that joins ends the
// command, so several joins take several calls.
void ClipEditsArea::joinSelected()
{
    if (!canActOn(m_host.editSpot(), EditNeeds::Selection, tr("Join")))
        return;
    Project next = project();
    for (int32_t id : ascendingIds(m_services.timeline->selection())) {
        if (next.joinClips(id)) {
            m_services.undo->commit(next, tr("Join"));
            return;
        }
    }
    // Nothing joined: no undo step without a change.
    changedNothingHere(tr("Join"));
}

// Deletes the selected clips. When locks keep some of them the rest still go as one step; the
// explanation is shown just when nothing went.
void ClipEditsArea::removeSelected(bool ripple)
{
    const QString what = ripple ? tr("Ripple delete") : tr("Delete");
    if (!canActOn(m_host.editSpot(), EditNeeds::Selection, what))
        return;
    Project next = project();
    next.removeClips(m_services.timeline->selection(), ripple);
    if (next != project())
        m_services.undo->commit(next, what);
    else
        changedNothingHere(what);
}

// Cuts all clips that the playhead crosses, selected or not.
void ClipEditsArea::cutAllAtPlayhead()
{
    if (!canActOn(m_host.editSpot(), EditNeeds::ClipAtPlayhead))
        return;
    Project next = project();
    const qint64 at = m_services.timeline->playhead();
    // The clips a lock keeps uncut are named with the step.
    QSet<int32_t> crossing;
    // Collected before the cut, while the clips are whole. Both ends are left out: at 100, a clip
    // from 80 to 150 is crossed, while one that starts or ends at 100 is not.
    for (const Clip &c : std::as_const(next.clips))
        if (c.start < at && at < c.start + c.length)
            crossing.insert(c.id);
    if (next.cutAll(at) > 0)
        m_services.undo->commit(next, tr("Cut"), crossing);
    else
        changedNothingHere(tr("Cut"), crossing);
}

void ClipEditsArea::addTrackCommand(int kind)
{
    Project next = project();
    next.addTrack(kind);
    m_services.undo->commit(next, tr("Add track"));
}

// Takes in clips on locked tracks too; the edits that follow deal with the lock.
void ClipEditsArea::selectAllClips()
{
    QSet<int32_t> all;
    for (const Clip &c : std::as_const(project().clips))
        all.insert(c.id);
    m_services.timeline->setSelection(all);
}

// Marks In or Out where the user is working: in the source monitor when it is the active one,
// which makes no undo step here, otherwise on the project at the playhead.
void ClipEditsArea::markCommand(bool in)
{
    if (m_services.monitors->activeMonitor() == m_services.sourceMonitor) {
        if (in)
            m_services.sourceMonitor->markIn();
        else
            m_services.sourceMonitor->markOut();
        return;
    }
    Project next = project();
    (in ? next.markIn : next.markOut) = m_services.timeline->playhead();
    // In and Out share one merge key, so that setting both need not take two undo steps.
    if (next != project())
        m_services.undo->commitMerged(next, in ? tr("Mark In") : tr("Mark Out"), QStringLiteral("marks"));
}

} // namespace editor
