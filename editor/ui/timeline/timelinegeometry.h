#pragma once

// Where everything on the timeline stands, as pure functions of the project
// and the view, shared by painting, hit testing, the mouse edits and tests.
#include "editor/model/project.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>

namespace editor::timeline {

// The header column: frame 0 stands at this x when the view is not scrolled.
constexpr int kHeaderWidth = 124;
// Room left after the last frame when the whole edit is fitted.
constexpr int kFitMargin = 40;
constexpr int kFitSeconds = 10;
constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 48.0;
constexpr int kRulerHeight = 24;
constexpr int kVideoRowHeight = 56;
constexpr int kAudioRowHeight = 40;
constexpr int kMinRowHeight = 24;
constexpr int kMaxRowHeight = 240;
constexpr int kLaneHeight = 22;
// Header buttons: 15 x 15, 8 pixels below the row's top.
constexpr int kButtonSide = 15;
constexpr int kButtonTop = 8;
constexpr int kKeysButtonX = 41;
constexpr int kPatchButtonX = 60;
constexpr int kCrossX = 105;
// Lane header: value text, back arrow, diamond, forward arrow.
constexpr int kLaneValueX = 30;
constexpr QRect kBackArrow{78, 3, 12, 16};
constexpr QRect kDiamond{92, 2, 14, 18};
constexpr QRect kForwardArrow{108, 3, 12, 16};
// Grab distances in pixels.
constexpr int kEndGrab = 3;
constexpr int kTrimZone = 4;
constexpr int kRowEdgeGrab = 3;
constexpr int kKeyGrab = 5;
// A clip's box leaves this much of its row free above and below.
constexpr int kClipInset = 3;

// What the widget shows: zoom, scroll, size and the tracks with open lanes.
struct View
{
    double scale = 2.0; // pixels per frame
    int scrollX = 0;
    int scrollY = 0;
    int width = 800;
    int height = 200;
    QSet<int32_t> lanesOpen;
};

// One track's row; its keyframe lanes, when open, follow below it.
struct Row
{
    int32_t track = 0;
    int32_t kind = 0;
    int top = 0;
    int height = 0;
    int lanes = 0;

    int bottom() const { return top + height; }
    int extentBottom() const { return top + height + lanes * kLaneHeight; }
};

// The parameters a track's lanes show, by lane index.
const QList<int> &laneParams(int32_t trackKind);

int frameX(const View &view, int64_t frame);
// The frame under x (never below 0).
int64_t frameAt(const View &view, int x);
// Pixels per frame that show the whole sequence (at least ten seconds).
double fitScale(int width, int64_t length, int fps);
// The scroll that keeps `anchorFrame` at the same x after a zoom.
int scrollKeeping(const View &before, double newScale, int64_t anchorFrame);
int rowHeightOf(const Track &track);

// Rows top to bottom: the video tracks from the last to the first, then the
// sound tracks from the first.
QList<Row> rows(const Project &project, const View &view);
const Row *rowOf(const QList<Row> &rows, int32_t track);
// The row whose track row or lanes hold y; null for none.
const Row *rowAt(const QList<Row> &rows, int y);
// The lane of a row under y, -1 when y is on the track row itself.
int laneAt(const Row &row, int y);

QRect clipRect(const View &view, const Row &row, const Clip &clip);
QPoint clipPoint(const Project &project, const View &view, int32_t clipId, int64_t frame);
int rowBottom(const Project &project, const View &view, int32_t track);
QRect keysButton(const Row &row);
QRect patchButton(const Row &row);
QRect crossButton(const Row &row);
QPoint keysButtonPoint(const Project &project, const View &view, int32_t track);
QPoint patchButtonPoint(const Project &project, const View &view, int32_t track);
QPoint trackCrossPoint(const Project &project, const View &view, int32_t track);
int laneTop(const Row &row, int lane);
// part: 0 the frame's x, 1 back arrow, 2 diamond, 3 forward arrow, 4 value area.
QPoint lanePoint(const Project &project, const View &view, int32_t track, int lane, int64_t frame, int part);
// The clip whose opening cut takes a transition dropped at the point; 0 for none.
int32_t transitionTargetAt(const Project &project, const View &view, QPoint point);

// The sequence frame at which a clip shows a source frame, for drawing keys,
// kept on the clip.
int64_t keySequenceFrame(const Clip &clip, int64_t sourceFrame);
// The source frame a key at this sequence frame takes.
int64_t keySourceFrame(const Clip &clip, int64_t frame);

enum class HitKind {
    None,
    Ruler,
    Header,
    KeysButton,
    PatchButton,
    Cross,
    RowEdge,
    Empty,
    ClipBody,
    ClipStart,
    ClipEnd,
    TransitionEdge,
    Lane,
    LaneBack,
    LaneDiamond,
    LaneForward,
    LaneValue,
    LaneKey,
};

struct Hit
{
    HitKind kind = HitKind::None;
    int32_t track = 0;
    int32_t clip = 0;
    int lane = -1;
    int64_t frame = 0;
    int64_t keyFrame = 0; // source frame of the key under the point
};

Hit hitTest(const Project &project, const View &view, QPoint point);

// The transition drag's text: the id on the first line, frames on the second;
// at most kMaxDropText bytes of it are read.
constexpr int kMaxDropText = 1024;
bool parseTransitionDrop(const QByteArray &data, QString *id, int64_t *frames);

} // namespace editor::timeline
