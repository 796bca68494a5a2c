#pragma once

#include "editor/model/project.h"

#include <QList>
#include <QSet>
#include <QString>

namespace editor {

// Where a command acts: the timeline's selection, playhead and target track.
struct EditSpot
{
    QSet<int32_t> selection;
    qint64 playhead = 0;
    // The video track chosen as target; 0 for none.
    int32_t targetTrack = 0;
};

// The selection in ascending id order: a set's own order varies between runs,
// and every walk over the selection must repeat exactly.
QList<int32_t> ascendingIds(const QSet<int32_t> &ids);

// The clip a tool acts on: the first selected clip (ascending ids) on a track
// of that kind (0 video, 1 audio), else the clip under the playhead on the
// last such track that has one; 0 for none.
int32_t toolTarget(const Project &project, const EditSpot &spot, int32_t kind);

// The drawing clip covering the frame on an unlocked track: selected ones
// first (ascending ids), else from the last video track down; 0 for none.
int32_t drawingClipAt(const Project &project, const QSet<int32_t> &selection, qint64 frame);

// What a command acts on, so that one with nothing to act on says why
// instead of doing nothing.
enum class EditNeeds {
    Nothing,             // the sequence as a whole: marks, say
    Clips,               // some clip of the open sequence
    Selection,           // the selected clips
    SelectionOrClipHere, // the selected clips, else the clip under the playhead
    ClipAtPlayhead,      // a clip of any track under the playhead
};

// Why a command with those needs has nothing to act on at the spot, in the
// user's words; empty when it has something.
QString missingTarget(const Project &project, const EditSpot &spot, EditNeeds needs);

// What the status line says of an edit that found its target yet changed
// nothing (a trim already at the file's end, say); `what` is its undo text.
QString changedNothing(const QString &what);

// The clips a command over the selection acts on: the selection when there is
// one, else the clip under the playhead on the target track (or the first
// video track); ascending ids.
QList<int32_t> selectedOrUnderPlayhead(const Project &project, const EditSpot &spot);

} // namespace editor
