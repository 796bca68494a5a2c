// The commit: every change of the project becomes one undo step here.
#include "editor/ui/shell/undoarea.h"

#include "editor/model/editorcontext.h"
#include "editor/model/lockedtracks.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace editor {

UndoArea::UndoArea(Services services, Host host)
    : m_services(services),
      m_host(std::move(host))
{
}

// The context's clock wins when it is set. The fallback starts at its first use and is shared by
// all instances, so only differences between two readings mean something.
qint64 UndoArea::clockMs() const
{
    if (m_services.context->windowClock())
        return m_services.context->windowClock()();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

bool UndoArea::refusedByLock(const Project &next)
{
    if (!m_timelineLock || m_project.sameCut(next))
        return false;
    m_host.showStatus(tr("The timeline is locked; unlock it to change the cut"));
    // Sent although m_project is untouched, so a view that already shows the attempted edit can
    // return to the real state.
    m_host.projectChanged();
    return true;
}

Project UndoArea::withGapsClosed(const Project &next) const
{
    Project copy = next;
    if (m_magnetic)
        copy.closeGaps();
    return copy;
}

// A counter of 0 or more means an assistant request is open. Only commits made inside
// runAssistantTool pass then.
bool UndoArea::refusedDuringRequest()
{
    if (m_commitCounter < 0 || m_inAssistantTool)
        return false;
    m_host.showStatus(tr("JORV Assistant is working on a request; wait for it or press Stop"));
    m_host.projectChanged();
    return true;
}

void UndoArea::runAssistantTool(const std::function<void()> &call)
{
    const bool outer = m_inAssistantTool;
    m_inAssistantTool = true;
    call();
    // Puts back the earlier value, not false, so a nested call does not end the permission of the
    // one around it.
    m_inAssistantTool = outer;
}

QString UndoArea::keptLocked(Project &working, const QSet<int32_t> &asked) const
{
    // Clips asked for count only for a step that changes clips or nothing at
    // all: a marker added with a locked clip selected leaves nothing of it.
    QSet<int32_t> meant = asked;
    if (m_host.selection)
        meant += m_host.selection();
    const bool clipsChange = !(m_project.clips == working.clips) || working == m_project;
    // working is passed to be changed: from here on it, and not the caller's next, is what may be
    // committed.
    const LockedTracksKept kept = keepLockedTracks(m_project, working, clipsChange ? meant : QSet<int32_t>());
    if (!kept.any())
        return {};
    return tr("%n clip(s) on locked tracks left as they are: %1", nullptr, int(kept.clips.size()))
        .arg(kept.tracks.join(QStringLiteral(", ")));
}

void UndoArea::noteLocked(const QString &note)
{
    *m_lockNote = note;
    if (note.isEmpty())
        return;
    // The note can be read until the event loop comes round again. The queued call holds the note
    // itself and not this object, so it may run after the object is gone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [held = m_lockNote] { held->clear(); }, Qt::QueuedConnection);
}

void UndoArea::commit(const Project &next, const QString &what, const QSet<int32_t> &asked)
{
    // A refused edit leaves project, history and merge key as they were. The lock judges next
    // before gaps are closed.
    if (refusedDuringRequest() || !m_host.canEdit() || refusedByLock(next))
        return;
    Project working = withGapsClosed(next);
    const QString kept = keptLocked(working, asked);
    noteLocked(kept);
    if (!kept.isEmpty() && working == m_project) {
        // Nothing the edit would change is free to change.
        m_host.projectChanged();
        m_host.showStatus(kept);
        return;
    }
    // A plain commit ends a running merge; commitMerged sets its key again afterwards.
    m_mergeKey.clear();
    m_history.pushUndo(m_project);
    // Counts the undo steps of the open request, which endAssistantRequest later drops by that
    // number.
    if (m_commitCounter >= 0)
        ++m_commitCounter;
    // The redo states followed from the project as it was before this edit.
    m_history.clearRedo();
    m_project = std::move(working);
    m_host.updateTitle(true);
    m_host.projectChanged();
    m_host.showStatus(kept.isEmpty() ? what : what + QStringLiteral(" \u2014 ") + kept);
    m_host.log(what);
}

void UndoArea::commitMerged(const Project &next, const QString &what, const QString &mergeKey)
{
    if (refusedDuringRequest() || !m_host.canEdit())
        return;
    const qint64 now = clockMs();
    // The time runs from the previous call, since m_mergeStart moves on each time, so a long run
    // of quick steps stays one undo step. A held key merges however long the pause. Without an
    // undo step to fold into, the change could not be undone, hence the count.
    const bool merge = !mergeKey.isEmpty() && mergeKey == m_mergeKey && m_mergeStart >= 0
        && (now - m_mergeStart < kMergeMs || mergeKey == m_heldMergeKey) && m_history.undoCount() > 0;
    if (merge) {
        if (!refusedByLock(next)) {
            Project working = withGapsClosed(next);
            const QString kept = keptLocked(working, {});
            noteLocked(kept);
            // Nothing is pushed: the step on the stack already holds the state before the first
            // change of the run.
            m_project = std::move(working);
            m_host.updateTitle(true);
            m_host.projectChanged();
            // The step folded in says what it did (Mark Out after Mark In), or
            // what it left on a locked track.
            m_host.showStatus(kept.isEmpty() ? what : kept);
        }
    } else {
        commit(next, what);
        // Must follow commit, which clears the key.
        m_mergeKey = mergeKey;
    }
    m_mergeStart = now;
}

void UndoArea::holdMerge(const QString &mergeKey)
{
    // A new drag never folds into the one before it.
    if (!mergeKey.isEmpty())
        m_mergeKey.clear();
    // An empty key ends the hold but leaves m_mergeKey, so a quick next step with the same key can
    // still fold in.
    m_heldMergeKey = mergeKey;
}

// Takes back the merged step, as when a drag is given up. It acts only while the last step still
// carries this key, and leaves no redo entry.
void UndoArea::dropMerged(const QString &mergeKey)
{
    m_heldMergeKey.clear();
    if (mergeKey.isEmpty() || mergeKey != m_mergeKey || m_history.undoCount() == 0)
        return;
    m_mergeKey.clear();
    // A stored state carries the sequence that was open back then; reopening the present one keeps
    // the user where they are.
    const int32_t open = m_project.sequenceId;
    m_project = m_history.takeUndo();
    reopenSequence(m_project, open);
    m_host.updateTitle(differsFromSaved());
    m_host.projectChanged();
}

void UndoArea::reopenSequence(Project &restored, int32_t sequenceId) const
{
    if (restored.sequenceId != sequenceId)
        restored.openSequence(sequenceId);
}

void UndoArea::setModified(bool modified)
{
    m_modified = modified;
    // The written document is the measure of "saved", so undoing back to this state clears the
    // modified mark again.
    if (!modified)
        m_saved = m_project.writeDocument();
}

bool UndoArea::differsFromSaved() const
{
    // With no saved document to compare with, the project counts as changed.
    return m_saved.isEmpty() || m_project.writeDocument() != m_saved;
}

void UndoArea::undo()
{
    if (m_history.undoCount() == 0 || !m_host.canEdit())
        return;
    m_mergeKey.clear();
    // The present state must be stored before takeUndo overwrites it.
    m_history.pushRedo(m_project);
    const int32_t open = m_project.sequenceId;
    m_project = m_history.takeUndo();
    reopenSequence(m_project, open);
    m_host.updateTitle(differsFromSaved());
    m_host.projectChanged();
    m_host.showStatus(tr("Undone"));
}

void UndoArea::redo()
{
    if (m_history.redoCount() == 0 || !m_host.canEdit())
        return;
    const int32_t open = m_project.sequenceId;
    // Redo entries come only from undo, so this cannot pass the limit.
    m_history.pushUndo(m_project);
    m_project = m_history.takeRedo();
    reopenSequence(m_project, open);
    m_host.updateTitle(differsFromSaved());
    m_host.projectChanged();
    m_host.showStatus(tr("Redone"));
}

void UndoArea::beginAssistantRequest()
{
    if (!m_host.canEdit())
        return;
    // The whole project is kept, so the request can be taken back or become one step whatever its
    // tools did.
    m_assistantBaseline = m_project;
    m_commitCounter = 0;
}

void UndoArea::endAssistantRequest(const QString &request, bool keep)
{
    const int count = m_commitCounter;
    // Closed before anything else, so the host's callbacks below already find no request open.
    m_commitCounter = -1;
    if (count <= 0)
        return;
    // After three tool commits the top three steps go; when the changes are kept, the baseline
    // pushed below stands in for them, and one undo reverts the request.
    m_history.dropUndo(count);
    m_mergeKey.clear();
    if (keep) {
        m_history.pushUndo(m_assistantBaseline);
        const QString text = tr("Assistant: %1").arg(request.left(60));
        m_host.showStatus(text);
        m_host.log(text);
        return;
    }
    const int32_t open = m_project.sequenceId;
    m_project = m_assistantBaseline;
    reopenSequence(m_project, open);
    m_host.updateTitle(differsFromSaved());
    m_host.projectChanged();
    m_host.showStatus(tr("The assistant's changes were taken back"));
}

void UndoArea::replace(const Project &project)
{
    m_project = project;
    // The old steps belong to the project before, so undo must not reach them.
    m_history.clear();
    m_mergeKey.clear();
}

// Unlike replace, the history stays, so undo still leads to the earlier states.
void UndoArea::showInstead(const Project &project)
{
    m_project = project;
    m_mergeKey.clear();
}

void UndoArea::setProxy(int mediaId, const QString &path)
{
    for (Media &m : m_project.media)
        if (m.id == mediaId)
            m.proxy = path;
    // A proxy is no undo step. The stored states have media lists of their own, so they are given
    // the path too, or an undo would bring the old one back.
    m_history.setProxy(mediaId, path);
}

} // namespace editor
