#pragma once

// Tracking operations: what the trackers follow written as keyframes of a
// project (planar mask track, attaching the clip above, screen replacement,
// stabilisation, whole-pixel mask tracking). Each edits the project it is
// given (the caller's copy) and returns false with the reason, the project
// unchanged, when it cannot; the tracking itself runs on values taken from
// that copy, so a worker thread may run the whole operation.

#include "editor/effects/tracker.h"
#include "editor/model/keyframe.h"

#include <QMap>
#include <QPolygonF>

namespace editor {

class Project;
struct Clip;

struct OverlapFrame
{
    qint64 sequenceFrame = 0;
    qint64 sourceA = 0;
    qint64 sourceB = 0;
};

// The clip on the nearest video track above that overlaps the clip most; 0 when none.
int clipAbove(const Project &project, int clipId);
QList<OverlapFrame> overlapFrames(const Clip &a, const Clip &b);
// Four corners to follow: a four-point shape's own corners from the one of
// smallest x + y, clockwise; any other shape its bounding box inset by 15 %.
QPolygonF trackCorners(const QPolygonF &polygon);
// Replaces the parameter's keys by one plain key per entry; the base value
// becomes the first key's value.
void setParamKeys(Param &param, const QMap<qint64, double> &keys);

bool trackMask(Project &project, int clipId, int maskIndex, qint64 sequenceFrame, int direction,
               const TrackProgress &progress, QString *why);
bool trackAttach(Project &project, int clipId, int maskIndex, int followerId, const TrackProgress &progress,
                 QString *why);
// Pins the clip's corners at the tracked frames only.
bool trackScreen(Project &project, int clipId, int maskIndex, int pinnedId, const TrackProgress &progress,
                 QString *why);

struct SteadyOptions
{
    double smoothingSeconds = 0;
    // Replace the clip's position and rotation keys; otherwise the steadying
    // is added to the motion they hold.
    bool replaceKeys = true;
};
// Scale keys are kept and scaled by the enlargement; zoomOut receives it.
bool trackSteady(Project &project, int clipId, int maskIndex, const SteadyOptions &options,
                 const TrackProgress &progress, QString *why, double *zoomOut = nullptr);

// The whole-pixel block tracker writing the mask's translated shape as a key
// at every frame reached from the sequence frame (step +1 forward, -1 back).
bool trackMaskThroughFile(Project &project, int clipId, int maskIndex, qint64 sequenceFrame, int step,
                          const TrackProgress &progress, QString *why);

// Puts what a tracking run wrote into its snapshot onto the live project:
// only the parameters, masks and path flags of clips where `tracked` differs
// from `snapshot` are taken, by clip id. When a taken clip is gone from the
// live project, or the live project no longer holds the snapshot's value of
// a taken part (an edit made while the run worked), nothing is changed and
// false is returned with the reason. False without a reason when the run
// changed nothing.
bool mergeTracked(Project &live, const Project &snapshot, const Project &tracked, QString *why);

} // namespace editor
