#include "editor/ui/undohistory.h"

namespace editor {

UndoHistory::Snapshot UndoHistory::pack(const Project &project)
{
    Snapshot s{project, {}};
    s.rest.clips = {};
    s.clips.reserve(project.clips.size());
    for (const Clip &c : project.clips) {
        auto it = m_latest.find(c.id);
        if (it == m_latest.end() || !(**it == c))
            it = m_latest.insert(c.id, std::make_shared<const Clip>(c));
        s.clips.append(*it);
    }
    return s;
}

Project UndoHistory::unpack(const Snapshot &s)
{
    Project p = s.rest;
    p.clips.reserve(s.clips.size());
    for (const auto &c : s.clips)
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
}

void UndoHistory::setProxy(int32_t mediaId, const QString &path)
{
    // Snapshots that shared one media list share the changed one too.
    QHash<const Media *, QList<Media>> changed;
    for (auto *stack : {&m_undo, &m_redo}) {
        for (Snapshot &s : *stack) {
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
