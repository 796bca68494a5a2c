/*
 * Keeps two stacks of whole-project snapshots with the newest at the back. Pushing or taking on
 * one stack leaves the other alone, so the caller moves the current project across itself.
 */
#include "editor/ui/shell/undohistory.h"

namespace editor {

void UndoHistory::pushUndo(const Project &project)
{
    m_undo.push_back(project);
    if (m_undo.size() > size_t(kLimit))
        m_undo.pop_front();
}

void UndoHistory::pushRedo(const Project &project)
{
    m_redo.push_back(project);
}

Project UndoHistory::takeUndo()
{
    // Moving out leaves an emptied project at the back, so the pop has to follow.
    Project p = std::move(m_undo.back());
    m_undo.pop_back();
    return p;
}

Project UndoHistory::takeRedo()
{
    Project p = std::move(m_redo.back());
    m_redo.pop_back();
    return p;
}

int UndoHistory::dropUndo(int n)
{
    int dropped = 0;
    while (dropped < n && !m_undo.empty()) {
        m_undo.pop_back();
        ++dropped;
    }
    return dropped;
}

void UndoHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}

void UndoHistory::setProxy(int32_t mediaId, const QString &path)
{
    // Snapshots that shared one media list share the changed one too.
    QHash<const Media *, QList<Media>> changed;
    for (auto *stack : {&m_undo, &m_redo}) {
        for (Project &s : *stack) {
            // constData does not detach; a detaching access would give each snapshot its own list
            // and address, and the sharing this map looks for would be lost.
            const Media *key = s.media.constData();
            auto it = changed.find(key);
            if (it == changed.end()) {
                QList<Media> media = s.media;
                for (Media &m : media)
                    if (m.id == mediaId)
                        m.proxy = path;
                it = changed.insert(key, media);
            }
            s.media = *it;
        }
    }
}

} // namespace editor
