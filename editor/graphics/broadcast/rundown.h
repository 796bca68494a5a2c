#pragma once

#include "editor/model/project.h"

#include <QList>
#include <QString>

// Operations on a project's rundown: reading typed lengths, clock times,
// the segments of a sequence, story timing, laying the rundown out and
// placing broadcast graphics. Plain functions on a project value; callers
// edit a copy and commit it as one undo step.
namespace editor {

struct Segment
{
    QString name;
    qint64 start = 0;
    qint64 end = 0;

    bool operator==(const Segment &o) const = default;
};

struct SequenceMarks
{
    QList<Marker> markers;
    bool found = false;
    qint64 end = 0;
};

struct StoryTiming
{
    qint64 planned = 0;
    qint64 edited = -1; // -1: none
    qint64 used = 0;
    qint64 start = 0;
    qint64 backTime = 0;
};

struct RundownTimings
{
    QList<StoryTiming> stories;
    qint64 plannedTotal = 0;
    qint64 usedTotal = 0;
    qint64 target = 0;
};

// Frames of a typed length ("1:30", "3'05\"", "90", "0.5", "1:02:03",
// "00:01:00:12"); -1 when unreadable, negative or beyond the frame range.
qint64 parseRundownLength(const QString &text, int fps);
// Whole seconds of the frames as M:SS, from an hour on H:MM:SS; '-' in front
// when negative, '+' when asked for.
QString rundownDuration(qint64 frames, int fps, bool sign = false);
// "HH:mm:ss" of the on-air time plus the offset; empty without a valid on-air time.
QString rundownClock(const Rundown &rundown, qint64 offset, int fps);
SequenceMarks sequenceMarks(const Project &project, int sequenceId);
// Marker to marker, the last to the sequence's end (or its Out mark).
QList<Segment> sequenceSegments(const Project &project, int sequenceId);
// The length of the segment named like the story's slug; -1 for none.
qint64 editedLength(const Project &project, const RundownItem &story);
RundownTimings rundownTimings(const Project &project);

// The project's one broadcast media entry, made when missing.
int broadcastMedia(Project &project);
// A broadcast graphic of the kind over the range of the track; its text the
// kind's sample when empty. The clip id, 0 when nothing was placed.
int addBroadcastClip(Project &project, int kind, qint64 frame, qint64 length, int videoTrackId, const QString &text);
// The rundown as placeholders in one new sequence, or a sequence per story
// that has none yet. The sequence left open.
int layOutRundown(Project &project, bool perStory);
// The open sequence's range from..to as a sequence of its own, left open; 0 on failure.
int segmentToSequence(Project &project, qint64 from, qint64 to, const QString &name);

} // namespace editor
