#pragma once

#include "editor/model/project.h"

#include <QHash>

#include <deque>
#include <memory>
#include <vector>

namespace editor {

// The undo and redo snapshots of the window. A snapshot is a whole project,
// kept so that what it shares with its neighbours is stored once: the
// project's lists are shared by Qt's copy-on-write, and the open sequence's
// clips one by one, so a history of edits that each change one clip costs
// little more than the project itself.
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
    Project undoAt(int i) const { return unpack(m_undo.at(size_t(i))); }
    Project redoAt(int i) const { return unpack(m_redo.at(size_t(i))); }
    // Writes a proxy path into every media entry of that id in every snapshot.
    void setProxy(int32_t mediaId, const QString &path);

private:
    using ClipRun = std::vector<std::shared_ptr<const Clip>>;
    struct Snapshot
    {
        Project rest; // everything but the open sequence's clips
        // The clips in runs; a run with the same clips as one of the last
        // snapshot is that run, so a one-clip edit stores a run or two.
        QList<std::shared_ptr<const ClipRun>> clips;
    };
    Snapshot pack(const Project &project);
    static Project unpack(const Snapshot &s);

    std::deque<Snapshot> m_undo;
    std::deque<Snapshot> m_redo;
    // The latest stored record of each clip id, shared by the next snapshot
    // when the clip has not changed.
    QHash<int32_t, std::shared_ptr<const Clip>> m_latest;
    // The runs of the last snapshot stored, by their first clip.
    QHash<const Clip *, std::shared_ptr<const ClipRun>> m_latestRuns;
};

} // namespace editor
