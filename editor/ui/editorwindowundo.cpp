// The commit: every change of the project becomes one undo step here.
#include "editor/ui/editorwindow.h"

#include "editor/export/proxymaker.h"
#include "editor/team/team.h"

#include <algorithm>

namespace editor {

bool EditorWindow::canEdit()
{
    QString why;
    if (m_team && !m_team->folder().isEmpty() && !m_team->holdsLock()) {
        const QString holder = m_team->lockedBy();
        if (!m_team->can(Team::kChangeEdit))
            why = tr("Your role (%1) watches and comments; it does not change the edit")
                      .arg(Team::roleName(m_team->role()));
        else if (holder.isEmpty())
            why = tr("Press Edit in the Review panel to change this team project");
        else
            why = tr("%1 is editing this project. Take over in the Review panel to change it").arg(holder);
    } else if (!m_team || m_team->mayEdit(&why)) {
        return true;
    }
    showStatus(why);
    projectChanged();
    return false;
}

bool EditorWindow::refusedByLock(const Project &next)
{
    if (!m_timelineLock || m_project.sameCut(next))
        return false;
    showStatus(tr("The timeline is locked; unlock it to change the cut"));
    projectChanged();
    return true;
}

Project EditorWindow::withGapsClosed(const Project &next) const
{
    Project copy = next;
    if (m_magnetic)
        copy.closeGaps();
    return copy;
}

void EditorWindow::commit(const Project &next, const QString &what)
{
    if (!canEdit() || refusedByLock(next))
        return;
    Project working = withGapsClosed(next);
    m_mergeKey.clear();
    m_history.pushUndo(m_project);
    if (m_commitCounter >= 0)
        ++m_commitCounter;
    m_history.clearRedo();
    m_project = std::move(working);
    updateTitle(true);
    projectChanged();
    showStatus(what);
    m_team->log(what);
}

void EditorWindow::commitMerged(const Project &next, const QString &what, const QString &mergeKey)
{
    if (!canEdit())
        return;
    const qint64 now = clockMs();
    const bool merge = !mergeKey.isEmpty() && mergeKey == m_mergeKey && m_mergeStart >= 0
        && (now - m_mergeStart < kMergeMs || mergeKey == m_heldMergeKey) && m_history.undoCount() > 0;
    if (merge) {
        if (!refusedByLock(next)) {
            m_project = withGapsClosed(next);
            updateTitle(true);
            projectChanged();
        }
    } else {
        commit(next, what);
        m_mergeKey = mergeKey;
    }
    m_mergeStart = now;
}

void EditorWindow::holdMerge(const QString &mergeKey)
{
    // A new drag never folds into the one before it.
    if (!mergeKey.isEmpty())
        m_mergeKey.clear();
    m_heldMergeKey = mergeKey;
}

void EditorWindow::dropMerged(const QString &mergeKey)
{
    m_heldMergeKey.clear();
    if (mergeKey.isEmpty() || mergeKey != m_mergeKey || m_history.undoCount() == 0)
        return;
    m_mergeKey.clear();
    const int32_t open = m_project.sequenceId;
    m_project = m_history.takeUndo();
    reopenSequence(m_project, open);
    updateTitle(true);
    projectChanged();
}

void EditorWindow::reopenSequence(Project &restored, int32_t sequenceId) const
{
    if (restored.sequenceId != sequenceId)
        restored.openSequence(sequenceId);
}

void EditorWindow::undo()
{
    if (m_history.undoCount() == 0 || !canEdit())
        return;
    m_mergeKey.clear();
    m_history.pushRedo(m_project);
    const int32_t open = m_project.sequenceId;
    m_project = m_history.takeUndo();
    reopenSequence(m_project, open);
    updateTitle(true);
    projectChanged();
    showStatus(tr("Undone"));
}

void EditorWindow::redo()
{
    if (m_history.redoCount() == 0 || !canEdit())
        return;
    const int32_t open = m_project.sequenceId;
    // Redo entries come only from undo, so this cannot pass the limit.
    m_history.pushUndo(m_project);
    m_project = m_history.takeRedo();
    reopenSequence(m_project, open);
    updateTitle(true);
    projectChanged();
    showStatus(tr("Redone"));
}

void EditorWindow::beginAssistantRequest()
{
    if (!canEdit())
        return;
    m_assistantBaseline = m_project;
    m_commitCounter = 0;
}

void EditorWindow::endAssistantRequest(const QString &request, bool keep)
{
    const int count = m_commitCounter;
    m_commitCounter = -1;
    if (count <= 0)
        return;
    m_history.dropUndo(count);
    m_mergeKey.clear();
    if (keep) {
        m_history.pushUndo(m_assistantBaseline);
        const QString text = tr("Assistant: %1").arg(request.left(60));
        showStatus(text);
        m_team->log(text);
        return;
    }
    const int32_t open = m_project.sequenceId;
    m_project = m_assistantBaseline;
    reopenSequence(m_project, open);
    updateTitle(true);
    projectChanged();
    showStatus(tr("The assistant's changes were taken back"));
}

void EditorWindow::requestProxy(int mediaId, bool make)
{
    if (make) {
        QList<Media> media;
        if (const Media *m = m_project.mediaById(mediaId))
            media.append(*m);
        m_proxyMaker->make(media);
        return;
    }
    Project copy = m_project;
    for (Media &m : copy.media)
        if (m.id == mediaId)
            m.proxy.clear();
    commit(copy, tr("Forget the proxy"));
}

void EditorWindow::proxyFinished(int mediaId, const QString &path, bool ok, const QString &message)
{
    if (!ok) {
        showStatus(tr("The proxy was not made: %1").arg(message));
        return;
    }
    for (Media &m : m_project.media)
        if (m.id == mediaId)
            m.proxy = path;
    m_history.setProxy(mediaId, path);
    updateTitle(true);
    projectChanged();
    const int n = m_proxyMaker->waiting();
    showStatus(n > 0 ? tr("Proxy ready, %n more to make", nullptr, n) : tr("Proxy ready"));
}

} // namespace editor
