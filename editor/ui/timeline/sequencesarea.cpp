/*
 * Carries out the commands on the project's sequences. Each editing command works on a copy of the
 * undo area's project and commits it only if the change succeeded, so a cancelled or refused
 * command leaves the project as it was. Switching to another sequence goes through showInstead
 * rather than commit. Dialogs, selection, playback and seeking are reached through the Host
 * callbacks, which are called without a check and so must all be set.
 */
#include "editor/ui/timeline/sequencesarea.h"

#include "editor/ui/shell/undoarea.h"

#include <QMessageBox>

#include <algorithm>

namespace editor {

SequencesArea::SequencesArea(Services services, Host host)
    : m_services(services),
      m_host(std::move(host))
{
}

const Project &SequencesArea::project() const
{
    return m_services.undo->project();
}

void SequencesArea::openSequence(int sequenceId, qint64 frame)
{
    if (sequenceId != project().sequenceId) {
        m_host.stopPlayback();
        Project copy = project();
        // A refused id ends here: playback has been stopped, but the shown project, the selection
        // and the playhead are not touched.
        if (!copy.openSequence(sequenceId))
            return;
        m_services.undo->showInstead(copy);
        m_host.select({});
        m_host.sequenceShown();
        m_host.showStatus(tr("Sequence: %1").arg(project().sequenceName));
    }
    // Runs for the sequence already open too, so the call then only moves the playhead; negative
    // frames become 0.
    m_host.seek(std::max<qint64>(frame, 0));
}

void SequencesArea::newSequence()
{
    bool ok = false;
    const QString name =
        m_host.askText(tr("New sequence"), tr("Name"), tr("Sequence %1").arg(project().sequenceList().size() + 1), &ok)
            .trimmed();
    // The name was trimmed, so one made only of spaces counts as empty and cancels.
    if (!ok || name.isEmpty())
        return;
    Project next = project();
    const int32_t id = next.addSequence(name, false);
    // Opened in the copy before the commit, so adding and opening form one undo step.
    next.openSequence(id);
    m_services.undo->commit(next, tr("New sequence"));
    m_host.select({});
}

void SequencesArea::renameSequence()
{
    bool ok = false;
    const QString name = m_host.askText(tr("Rename sequence"), tr("Name"), project().sequenceName, &ok).trimmed();
    if (!ok || name.isEmpty() || name == project().sequenceName)
        return;
    Project next = project();
    if (next.renameSequence(next.sequenceId, name))
        m_services.undo->commit(next, tr("Rename sequence"));
}

void SequencesArea::deleteSequence()
{
    const QList<SequenceInfo> list = project().sequenceList();
    if (list.size() <= 1) {
        m_host.showStatus(tr("The only sequence cannot be deleted"));
        return;
    }
    const int answer = m_host.ask(tr("Delete sequence"), tr("Delete the sequence %1?").arg(project().sequenceName),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    Project next = project();
    const int32_t doomed = next.sequenceId;
    // The sequence to delete is the open one, so the first other one in the list is opened before
    // the removal. The size check above guarantees that there is one.
    for (const SequenceInfo &s : list) {
        if (s.id != doomed) {
            next.openSequence(s.id);
            break;
        }
    }
    if (!next.removeSequence(doomed))
        return;
    m_host.select({});
    m_services.undo->commit(next, tr("Delete sequence"));
}

void SequencesArea::duplicateSequence()
{
    Project next = project();
    const int32_t id = next.duplicateSequence(next.sequenceId, tr("%1 copy").arg(next.sequenceName));
    if (id == 0)
        return;
    // The commit must come first, because openSequence looks the new id up in the undo area's
    // project.
    m_services.undo->commit(next, tr("Duplicate sequence"));
    openSequence(id, 0);
}

void SequencesArea::nestIntoNewSequence()
{
    const QSet<int32_t> selection = m_host.selection();
    if (selection.isEmpty()) {
        m_host.showStatus(tr("Select the clips to nest"));
        return;
    }
    bool ok = false;
    const QString name = m_host
                             .askText(tr("Nest into a new sequence"), tr("Name"),
                                      tr("Nested sequence %1").arg(project().sequenceList().size() + 1), &ok)
                             .trimmed();
    if (!ok || name.isEmpty())
        return;
    Project next = project();
    // A result of 0 means nothing was nested; the changed copy is then dropped without a commit.
    if (next.nestClips(selection, name) == 0) {
        m_host.showStatus(tr("These clips could not be nested"));
        return;
    }
    m_services.undo->commit(next, tr("Nest"));
    m_host.select({});
}

void SequencesArea::makeCompoundClip()
{
    const QSet<int32_t> selection = m_host.selection();
    if (selection.isEmpty()) {
        m_host.showStatus(tr("Select the clips to nest"));
        return;
    }
    Project next = project();
    // No name is asked for. The number is the sequence count before nesting, so a project with one
    // sequence gets "Compound clip 1".
    if (next.nestClips(selection, tr("Compound clip %1").arg(project().sequenceList().size())) == 0) {
        m_host.showStatus(tr("These clips could not be nested"));
        return;
    }
    m_services.undo->commit(next, tr("Compound clip"));
    m_host.select({});
}

} // namespace editor
