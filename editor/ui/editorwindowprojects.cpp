// The sequences of the project: new, rename, delete, nest and compound clips.
#include "editor/ui/editorwindow.h"

#include "editor/model/document.h"
#include "editor/ui/commands/commandtargets.h"
#include "editor/ui/timelinewidget.h"

#include <QFileInfo>
#include <QMessageBox>

namespace editor {

// Works on a copy of the project and commits it as one undo step, the pattern the other methods
// here follow too. Leaving early on a cancelled or blank name drops nothing but the unused
// proposal.
void EditorWindow::newSequence()
{
    bool ok = false;
    const QString name =
        askText(tr("New sequence"), tr("Name"), tr("Sequence %1").arg(project().sequenceList().size() + 1), &ok)
            .trimmed();
    if (!ok || name.isEmpty())
        return;
    Project next = project();
    const int32_t id = next.addSequence(name, false);
    // Opened inside the copy, so adding the sequence and switching to it are undone together.
    next.openSequence(id);
    m_undo->commit(next, tr("New sequence"));
    // The selection holds clip ids picked in the sequence that was open before.
    m_timeline->setSelection({});
}

void EditorWindow::renameSequence()
{
    bool ok = false;
    const QString name = askText(tr("Rename sequence"), tr("Name"), project().sequenceName, &ok).trimmed();
    // An unchanged name returns here, so it leaves no empty step in the undo history.
    if (!ok || name.isEmpty() || name == project().sequenceName)
        return;
    Project next = project();
    if (next.renameSequence(next.sequenceId, name))
        m_undo->commit(next, tr("Rename sequence"));
}

// Deletes the open sequence, after asking with No as the default answer.
void EditorWindow::deleteSequence()
{
    const QList<SequenceInfo> list = project().sequenceList();
    if (list.size() <= 1) {
        showStatus(tr("The only sequence cannot be deleted"));
        return;
    }
    const int answer = ask(tr("Delete sequence"), tr("Delete the sequence %1?").arg(project().sequenceName),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    Project next = project();
    const int32_t doomed = next.sequenceId;
    // Another sequence must be open before the current one is removed. The first other in the list
    // is taken: with ids 1, 2, 3 and 2 open, that is 1.
    for (const SequenceInfo &s : list) {
        if (s.id != doomed) {
            next.openSequence(s.id);
            break;
        }
    }
    if (!next.removeSequence(doomed))
        return;
    m_timeline->setSelection({});
    m_undo->commit(next, tr("Delete sequence"));
}

void EditorWindow::duplicateSequence()
{
    Project next = project();
    // An id of 0 means no copy was made, and nothing is committed.
    const int32_t id = next.duplicateSequence(next.sequenceId, tr("%1 copy").arg(next.sequenceName));
    if (id == 0)
        return;
    m_undo->commit(next, tr("Duplicate sequence"));
    // Comes after the commit because the new id exists only in the copy until then.
    openSequence(id, 0);
}

void EditorWindow::nestIntoNewSequence()
{
    const QSet<int32_t> selection = m_timeline->selection();
    if (selection.isEmpty()) {
        showStatus(tr("Select the clips to nest"));
        return;
    }
    bool ok = false;
    const QString name = askText(tr("Nest into a new sequence"), tr("Name"),
                                 tr("Nested sequence %1").arg(project().sequenceList().size() + 1), &ok)
                             .trimmed();
    if (!ok || name.isEmpty())
        return;
    Project next = project();
    // nestClips changes the copy and returns 0 on failure; the copy is then dropped and the
    // selection stays for another try.
    if (next.nestClips(selection, name) == 0) {
        showStatus(tr("These clips could not be nested"));
        return;
    }
    m_undo->commit(next, tr("Nest"));
    m_timeline->setSelection({});
}

void EditorWindow::makeCompoundClip()
{
    const QSet<int32_t> selection = m_timeline->selection();
    if (selection.isEmpty()) {
        showStatus(tr("Select the clips to nest"));
        return;
    }
    Project next = project();
    // No name is asked. The number is the count before nesting, without adding one: a project with
    // a single sequence gets "Compound clip 1".
    if (next.nestClips(selection, tr("Compound clip %1").arg(project().sequenceList().size())) == 0) {
        showStatus(tr("These clips could not be nested"));
        return;
    }
    m_undo->commit(next, tr("Compound clip"));
    m_timeline->setSelection({});
}

} // namespace editor
