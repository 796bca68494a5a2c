/*
 * Turns projects into snapshots and back for the undo and redo stacks. Packing splits the clips
 * into runs and reuses records and runs from the packing before, whichever stack that went to.
 * Taking a snapshot rebuilds a full project from it and removes it from its stack.
 */
#include "editor/ui/undohistory.h"

namespace editor {

namespace {

// A run ends after a clip chosen by its id (about one in 128), so that runs
// move with their clips when clips before them come or go; and at most at
// kLongestRun clips.
constexpr size_t kLongestRun = 512;

bool endsRun(int32_t id)
{
    // The product wraps at 32 bits and its top 7 bits must be zero. Id 0 ends a run; id 1 gives 79
    // and does not. The result depends on the id alone, so the same clip ends a run in each
    // snapshot.
    return (uint32_t(id) * 2654435761u) >> 25 == 0;
}

} // namespace

UndoHistory::Snapshot UndoHistory::pack(const Project &project)
{
    Snapshot s{project, {}};
    s.rest.clips = {};
    QHash<const Clip *, std::shared_ptr<const ClipRun>> runs;
    ClipRun run;
    const auto finish = [&] {
        if (run.empty())
            return;
        // Runs compare by their record pointers, not by clip contents. That works because an
        // unchanged clip keeps its pointer from m_latest.
        std::shared_ptr<const ClipRun> stored = m_latestRuns.value(run.front().get());
        if (!stored || *stored != run)
            stored = std::make_shared<const ClipRun>(std::move(run));
        runs.insert(stored->front().get(), stored);
        s.clips.append(stored);
        // A reused run leaves the local one unmoved, so it has to be emptied here.
        run = {};
    };
    for (const Clip &c : project.clips) {
        auto it = m_latest.find(c.id);
        if (it == m_latest.end() || !(**it == c))
            it = m_latest.insert(c.id, std::make_shared<const Clip>(c));
        run.push_back(*it);
        if (endsRun(c.id) || run.size() >= kLongestRun)
            finish();
    }
    finish();
    m_latestRuns = std::move(runs);
    return s;
}

Project UndoHistory::unpack(const Snapshot &s)
{
    Project p = s.rest;
    qsizetype count = 0;
    for (const auto &run : s.clips)
        count += qsizetype(run->size());
    p.clips.reserve(count);
    for (const auto &run : s.clips)
        for (const auto &c : *run)
            p.clips.append(*c);
    return p;
}

void UndoHistory::pushUndo(const Project &project)
{
    m_undo.push_back(pack(project));
    if (m_undo.size() > size_t(kLimit))
        m_undo.pop_front();
}

void UndoHistory::pushRedo(const Project &project)
{
    m_redo.push_back(pack(project));
}

Project UndoHistory::takeUndo()
{
    Project p = unpack(m_undo.back());
    m_undo.pop_back();
    return p;
}

Project UndoHistory::takeRedo()
{
    Project p = unpack(m_redo.back());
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
    m_latest.clear();
    m_latestRuns.clear();
}

void UndoHistory::setProxy(int32_t mediaId, const QString &path)
{
    // Snapshots that shared one media list share the changed one too.
    QHash<const Media *, QList<Media>> changed;
    for (auto *stack : {&m_undo, &m_redo}) {
        for (Snapshot &s : *stack) {
            // Lists that still share storage have the same data address, so each shared list is
            // copied and changed once and then handed to the snapshots that held it.
            const Media *key = s.rest.media.constData();
            auto it = changed.find(key);
            if (it == changed.end()) {
                QList<Media> media = s.rest.media;
                for (Media &m : media)
                    if (m.id == mediaId)
                        m.proxy = path;
                it = changed.insert(key, media);
            }
            s.rest.media = *it;
        }
    }
}

} // namespace editor
