#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QStringList>

namespace editor {

// What an edit left on locked tracks: the clips kept as they were, and the
// tracks they are on.
struct LockedTracksKept
{
    QSet<int32_t> clips;
    QStringList tracks;
    bool any() const { return !clips.isEmpty(); }
};

// The lock rule for whole edits: every clip an edit changed, moved, removed
// or put on a track locked before and after it goes back to how it was
// before. Edits on other tracks stay.
// `asked` are clips the edit was asked to work on: those on locked tracks
// count as kept too, where the edit itself already left them.
LockedTracksKept keepLockedTracks(const Project &before, Project &after, const QSet<int32_t> &asked = {});

} // namespace editor
