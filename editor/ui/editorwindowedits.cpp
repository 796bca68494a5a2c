// Edits from the window: transitions onto clips, four-point edits from the
// source monitor, multi-camera clips and erasing drawn strokes.
#include "editor/ui/editorwindow.h"

#include "editor/effects/mytransitions.h"

#include "editor/library/catalogue.h"

#include "editor/effects/drawingreplay.h"
#include "editor/render/player.h"
#include "editor/ui/commands/commandtargets.h"
#include "editor/ui/effectcontrols.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/timelinewidget.h"

#include <QDockWidget>

#include <algorithm>
#include <functional>

namespace editor {

namespace {

// How much of a dropped transition's text is read; the rest is ignored.
constexpr qsizetype kTransitionTextCap = 256;

} // namespace

void EditorWindow::putTransitionOnClip(const QString &id)
{
    const int clipId = toolTargetClip(0);
    const Clip *clip = project().clip(clipId);
    if (!clip) {
        showStatus(tr("Select a clip on the timeline first"));
        return;
    }
    if (!m_timeline->selection().contains(clipId))
        m_timeline->setSelection({clipId});
    m_effectControls->setProject(project(), m_timeline->selection());
    // A first transition lasts half the clip, at most a second, at least a frame.
    const qint64 frames = std::clamp<qint64>(std::min<qint64>(clip->length / 2, project().fps), 1, clip->length);
    dropTransitionOnClip(clipId, id, frames);
    m_effectControls->setProject(project(), m_timeline->selection());
    m_effectsDock->show();
    m_effectsDock->raise();
    m_effectControls->revealTransition();
}

void EditorWindow::applyTransitionToSelection(const QString &id)
{
    // The library's next used() keeps its page open.
    m_libraryUsedQuietly = true;
    putTransitionOnClip(id);
}

void EditorWindow::dropTransitionOnClip(int clipId, const QString &id, qint64 frames)
{
    const Clip *clip = project().clip(clipId);
    const Track *track = clip ? project().track(clip->track) : nullptr;
    const QString kind = id.left(kTransitionTextCap).trimmed();
    if (!clip || !track || track->kind != 0 || track->locked || kind.isEmpty())
        return;
    // The panel shows the settings with the length the clip can take.
    const qint64 bounded = std::clamp<qint64>(frames, 1, clip->length);
    m_effectControls->applyTransition(kind, int(std::min<qint64>(bounded, INT32_MAX)));
    // A known entry is put on the clip by the panel as one step of its own.
    if (Transitions::find(kind, m_context->myTransitions().get()))
        return;
    Project next = project();
    Clip *c = next.clip(clipId);
    Transition t = c->transition;
    t.kind = kind;
    t.length = std::clamp<qint64>(frames, 1, c->length);
    c->transition = t;
    if (next == project())
        return;
    m_undo->commit(next, tr("Transition"));
}

void EditorWindow::dropLibraryItem(int clipId, const QString &key, qint64 frame, int trackId)
{
    Q_UNUSED(trackId)
    dropLibraryKey(clipId, key, frame);
}

void EditorWindow::dropLibraryKey(int clipId, const QString &key, qint64 frame)
{
    if (!isLibraryKey(key))
        return;
    // Scene designs and design codes are placed from their stores, which come
    // with their readers; until then no identifier is found and nothing happens.
    if (key.startsWith(QLatin1String("jvscene:")) || key.startsWith(QLatin1String("jvcode:")))
        return;
    const Clip *clip = project().clip(clipId);
    if (!clip)
        clipId = 0;
    const qint64 at = std::max<qint64>(0, frame);
    if (!libraryKeyNeedsClip(key)) {
        // An item that makes a clip lands where it was dropped.
        m_monitors->setSourceActive(false);
        m_programMonitor->player()->seek(at);
        m_timeline->setPlayhead(at, false);
    }
    m_timeline->setSelection(clipId ? QSet<int32_t>{clipId} : QSet<int32_t>());
    m_effectControls->setProject(project(), m_timeline->selection());
    // Items that need a clip of their own kind come back as addGeneratorRequested.
    m_effectControls->activateLibraryItem(key);
}

void EditorWindow::fourPointEdit(bool insert)
{
    if (m_sourceMonitor->isEmpty() || !project().mediaById(m_sourceMonitor->mediaId())) {
        showStatus(tr("Open a file in the source monitor first"));
        return;
    }
    const qint64 sourceIn = m_sourceMonitor->markInOrStart();
    const qint64 length = std::max<qint64>(1, m_sourceMonitor->markOutOrEnd() - sourceIn);
    Project next = project();
    const QList<int32_t> video = next.trackIds(0);
    const QList<int32_t> audio = next.trackIds(1);
    const int32_t v =
        m_timeline->targetVideoTrack() ? m_timeline->targetVideoTrack() : (video.isEmpty() ? 0 : video.first());
    const int32_t a = audio.isEmpty() ? 0 : audio.first();
    const qint64 at = next.markIn >= 0 ? next.markIn : m_timeline->playhead();
    const QList<int32_t> placed = next.placeMedia(m_sourceMonitor->mediaId(), sourceIn, length, at, v, a, insert);
    if (placed.isEmpty())
        return;
    m_undo->commit(next, insert ? tr("Insert") : tr("Overwrite"));
    m_timeline->setSelection(QSet<int32_t>(placed.cbegin(), placed.cend()));
}

void EditorWindow::makeMulticamClip(int mode)
{
    QList<int32_t> cameras;
    for (int32_t id : ascendingIds(m_timeline->selection())) {
        const Clip *c = project().clip(id);
        const Track *t = c ? project().track(c->track) : nullptr;
        if (t && t->kind == 0)
            cameras.append(id);
    }
    if (cameras.size() < 2) {
        showStatus(tr("Select the clips of two or more cameras"));
        return;
    }
    QList<int64_t> positions;
    if (mode == 2) {
        int unplaced = 0;
        if (!project().alignByTimecode(cameras, positions, unplaced)) {
            showStatus(tr("The clips have no timecode to sync by"));
            return;
        }
    } else if (mode == 1) {
        notBuiltYet(tr("Sync by sound"));
        return;
    } else {
        for (int32_t id : std::as_const(cameras))
            positions.append(project().clip(id)->start);
    }
    Project next = project();
    const int32_t made =
        next.makeMulticam(cameras, positions, tr("Multi-camera %1").arg(project().sequenceList().size()), {});
    if (made == 0) {
        showStatus(tr("The multi-camera clip could not be made"));
        return;
    }
    m_undo->commit(next, tr("Multi-camera clip"));
    m_timeline->setSelection({});
}


} // namespace editor
