// One guard over every edit, so that no command has to remember the lock.
#include "editor/model/lockedtracks.h"

#include <QHash>
#include <QSet>

namespace editor {

LockedTracksKept keepLockedTracks(const Project &before, Project &after, const QSet<int32_t> &asked)
{
    LockedTracksKept kept;
    // Opening another sequence swaps whole bodies: nothing of one edit to compare.
    if (before.sequenceId != after.sequenceId)
        return kept;
    QSet<int32_t> locked;
    for (const Track &t : before.tracks) {
        const Track *now = after.track(t.id);
        if (t.locked && now && now->locked)
            locked.insert(t.id);
    }
    if (locked.isEmpty())
        return kept;
    QHash<int32_t, qsizetype> was;
    was.reserve(before.clips.size());
    for (qsizetype i = 0; i < before.clips.size(); ++i)
        was.insert(before.clips.at(i).id, i);
    // Clips touched on a locked track: new ones there, and ones that were
    // there or came there and changed.
    QSet<int32_t> putBack;
    QSet<int32_t> takeAway;
    QSet<int32_t> seen;
    for (const Clip &c : after.clips) {
        const auto i = was.constFind(c.id);
        const Clip *old = i == was.cend() ? nullptr : &before.clips.at(*i);
        if (old && locked.contains(old->track))
            seen.insert(c.id);
        if (!locked.contains(c.track) && !(old && locked.contains(old->track)))
            continue;
        if (!old)
            takeAway.insert(c.id);
        else if (!(*old == c))
            putBack.insert(c.id);
    }
    // And ones an edit took away from a locked track.
    for (const Clip &c : before.clips) {
        if (locked.contains(c.track) && !seen.contains(c.id))
            putBack.insert(c.id);
    }
    QSet<int32_t> tracks;
    if (!putBack.isEmpty() || !takeAway.isEmpty()) {
        after.clips.removeIf([&](const Clip &c) {
            if (!takeAway.contains(c.id) && !putBack.contains(c.id))
                return false;
            tracks.insert(c.track);
            return true;
        });
        for (const Clip &c : before.clips) {
            if (!putBack.contains(c.id))
                continue;
            after.clips.append(c);
            tracks.insert(c.track);
        }
        after.sortClips();
    }
    kept.clips = putBack + takeAway;
    for (int32_t id : asked) {
        const auto i = was.constFind(id);
        if (i != was.cend() && locked.contains(before.clips.at(*i).track)) {
            kept.clips.insert(id);
            tracks.insert(before.clips.at(*i).track);
        }
    }
    for (const Track &t : before.tracks) {
        if (locked.contains(t.id) && tracks.contains(t.id))
            kept.tracks.append(before.trackLabel(t.id));
    }
    return kept;
}

} // namespace editor
