#pragma once

#include "editor/model/project.h"

#include <QList>

namespace editor {

// Every place the playhead stops at when walking the cuts: 0, the sequence's
// end, each clip's start and end and each marker, ascending and once each.
QList<qint64> cutPoints(const Project &project);

// The cut before (forward false) or after the playhead; the playhead itself
// when there is none.
qint64 cutFrom(const Project &project, qint64 playhead, bool forward);

// The cut nearest the playhead on the clip's track (a start or an end of a
// clip there); -1 when the track has no clip.
qint64 nearestCutOnTrack(const Project &project, int32_t trackId, qint64 playhead);

} // namespace editor
