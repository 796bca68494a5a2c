#pragma once

#include "editor/model/project.h"

#include <QHash>

#include <deque>

namespace editor {

// The undo and redo snapshots of the window. A snapshot is a whole project,
// and costs only what it does not share with its neighbours: the project's
// lists are shared by Qt's copy-on-write and the clips chunk by chunk, so a
// history of edits that each change a clip or two costs little more than the
// project itself, and taking a step back or forth copies no clip.
class UndoHistory
{
public:
    static constexpr int kLimit = 200;

    // Pushes onto the undo stack; past the limit the oldest is dropped.
    void pushUndo(const Project &project);
    void pushRedo(const Project &project);
    // The newest snapshot, removed. The stack must not be empty.
    Project takeUndo();
    Project takeRedo();
    // Drops up to n of the newest undo snapshots; how many went.
    int dropUndo(int n);
    void clearRedo() { m_redo.clear(); }
    void clear();
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }
    // The snapshot at index i, oldest first.
    Project undoAt(int i) const { return m_undo.at(size_t(i)); }
    Project redoAt(int i) const { return m_redo.at(size_t(i)); }
    // Writes a proxy path into every media entry of that id in every snapshot.
    void setProxy(int32_t mediaId, const QString &path);

private:
    std::deque<Project> m_undo;
    std::deque<Project> m_redo;
};

} // namespace editor
