/*
 * Converts between sequence frames and widget pixels and decides what lies under a point. The rows
 * are stacked afresh from the project's tracks by the functions that need them, and clip boxes,
 * header buttons and lanes are placed relative to their row. hitTest goes through ruler, row
 * edges, lanes, header and clips in that order and stops at the first match, so the order settles
 * overlaps. Keys are stored in source frames and pass through the clip's timing to be drawn or
 * set. The text of a transition drag is parsed here too.
 */
#include "editor/ui/timeline/timelinegeometry.h"

#include "editor/model/editsupport.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace editor::timeline {

// The position in the list is the lane index used in hits and drawing, so a change of order moves
// the lanes. Kind 1 gets the sound list and any other kind the picture list. The lists are static,
// so the returned reference stays valid.
const QList<int> &laneParams(int32_t trackKind)
{
    static const QList<int> picture{PosX, PosY, Scale, Rotation, RotY, Opacity};
    static const QList<int> sound{Volume};
    return trackKind == 1 ? sound : picture;
}

int frameX(const View &view, int64_t frame)
{
    // At scale 2 with no scroll, frame 100 stands at 100 * 2 + 124 = 324.
    const double x = double(frame) * view.scale + kHeaderWidth - view.scrollX;
    // Far frames at a high zoom exceed the range of int, and converting such a double is
    // undefined, so the value is limited first.
    return int(std::clamp<double>(std::round(x), -1e9, 1e9));
}

int64_t frameAt(const View &view, int x)
{
    // Rounding down gives every pixel of a frame's width to that frame: at scale 2 without scroll,
    // x 325 is 100.5 and so frame 100. Points in the header of an unscrolled view come out
    // negative and become 0.
    const double f = double(x - kHeaderWidth + view.scrollX) / view.scale;
    return std::max<int64_t>(0, edit::floorFrames(f));
}

double fitScale(int width, int64_t length, int fps)
{
    // The ten-second minimum also keeps the divisor above zero for an empty sequence or a frame
    // rate of 0. With 25 fps and 100 frames, 250 frames are fitted, and a width of 664 gives (664
    // - 124 - 40) / 250 = 2 pixels per frame.
    const double frames = double(std::max<int64_t>(length, int64_t(kFitSeconds) * std::max(fps, 1)));
    return std::clamp(double(width - kHeaderWidth - kFitMargin) / frames, kMinScale, kMaxScale);
}

int scrollKeeping(const View &before, double newScale, int64_t anchorFrame)
{
    const int x = frameX(before, anchorFrame);
    // This is frameX solved for the scroll. Frame 100 at scale 2 without scroll stands at 324; at
    // scale 4 the scroll becomes 400 + 124 - 324 = 200. At scale 1 it would be -100, which is cut
    // to 0, and there the anchor does shift.
    const double scroll = double(anchorFrame) * newScale + kHeaderWidth - x;
    return int(std::clamp<double>(std::round(scroll), 0, 2e9));
}

int rowHeightOf(const Track &track)
{
    // A height of 0 or less stands for the default of the track's kind.
    if (track.height > 0)
        return std::clamp(int(track.height), kMinRowHeight, kMaxRowHeight);
    return track.kind == 1 ? kAudioRowHeight : kVideoRowHeight;
}

QList<Row> rows(const Project &project, const View &view)
{
    QList<const Track *> order;
    for (auto it = project.tracks.crbegin(); it != project.tracks.crend(); ++it)
        if (it->kind == 0)
            order.append(&*it);
    for (const Track &t : project.tracks)
        if (t.kind != 0)
            order.append(&t);
    QList<Row> out;
    out.reserve(order.size());
    // The ruler does not scroll, so the first row starts below it and slides up beneath it as
    // scrollY grows.
    int y = kRulerHeight - view.scrollY;
    for (const Track *t : order) {
        Row r;
        r.track = t->id;
        r.kind = t->kind;
        r.top = y;
        r.height = rowHeightOf(*t);
        r.lanes = view.lanesOpen.contains(t->id) ? int(laneParams(t->kind).size()) : 0;
        // Open lanes push the following rows down. A video row of 56 at top 24 ends at 80, and
        // with its six lanes of 22 the next row starts at 212.
        y = r.extentBottom();
        out.append(r);
    }
    return out;
}

// The result points into the list passed in, so the caller has to keep that list alive while using
// the row.
const Row *rowOf(const QList<Row> &rows, int32_t track)
{
    for (const Row &r : rows)
        if (r.track == track)
            return &r;
    return nullptr;
}

const Row *rowAt(const QList<Row> &rows, int y)
{
    // The range includes the top and excludes the bottom, so the pixel where two rows meet belongs
    // to the lower one.
    for (const Row &r : rows)
        if (y >= r.top && y < r.extentBottom())
            return &r;
    return nullptr;
}

int laneAt(const Row &row, int y)
{
    if (y < row.bottom() || y >= row.extentBottom())
        return -1;
    // With the track row ending at 80, y 105 gives 25 / 22, which is lane 1.
    return (y - row.bottom()) / kLaneHeight;
}

QRect clipRect(const View &view, const Row &row, const Clip &clip)
{
    const int left = frameX(view, clip.start);
    const int right = frameX(view, edit::clipEnd(clip));
    // A clip shorter than a pixel at this zoom still gets a box one pixel wide, so it can be drawn
    // and caught by a selection band.
    return QRect(left, row.top + kClipInset, std::max(1, right - left), std::max(1, row.height - 2 * kClipInset));
}

// The point is halfway down the clip's row at the given frame, which is not checked against the
// clip's range. An unknown clip, or one without a row, gives (0, 0).
QPoint clipPoint(const Project &project, const View &view, int32_t clipId, int64_t frame)
{
    const Clip *c = project.clip(clipId);
    if (!c)
        return QPoint(0, 0);
    const QList<Row> all = rows(project, view);
    const Row *r = rowOf(all, c->track);
    if (!r)
        return QPoint(0, 0);
    return QPoint(frameX(view, frame), r->top + r->height / 2);
}

int rowBottom(const Project &project, const View &view, int32_t track)
{
    const QList<Row> all = rows(project, view);
    const Row *r = rowOf(all, track);
    return r ? r->bottom() : -1;
}

QRect keysButton(const Row &row)
{
    return QRect(kKeysButtonX, row.top + kButtonTop, kButtonSide, kButtonSide);
}

QRect patchButton(const Row &row)
{
    return QRect(kPatchButtonX, row.top + kButtonTop, kButtonSide, kButtonSide);
}

QRect crossButton(const Row &row)
{
    return QRect(kCrossX, row.top + kButtonTop, kButtonSide, kButtonSide);
}

QPoint keysButtonPoint(const Project &project, const View &view, int32_t track)
{
    const QList<Row> all = rows(project, view);
    const Row *r = rowOf(all, track);
    return r ? keysButton(*r).center() : QPoint();
}

QPoint patchButtonPoint(const Project &project, const View &view, int32_t track)
{
    const QList<Row> all = rows(project, view);
    const Row *r = rowOf(all, track);
    return r ? patchButton(*r).center() : QPoint();
}

QPoint trackCrossPoint(const Project &project, const View &view, int32_t track)
{
    const QList<Row> all = rows(project, view);
    const Row *r = rowOf(all, track);
    return r ? crossButton(*r).center() : QPoint();
}

int laneTop(const Row &row, int lane)
{
    return row.bottom() + lane * kLaneHeight;
}

QPoint lanePoint(const Project &project, const View &view, int32_t track, int lane, int64_t frame, int part)
{
    const QList<Row> all = rows(project, view);
    const Row *r = rowOf(all, track);
    // Closed lanes leave the count at 0, so every lane index is refused then.
    if (!r || lane < 0 || lane >= r->lanes)
        return QPoint();
    const int top = laneTop(*r, lane);
    const int y = top + kLaneHeight / 2;
    switch (part) {
    case 1:
        // The arrow and diamond rectangles are relative to the lane's top, but their x is already
        // the widget's. Only the x is taken, and all parts share the middle of the lane.
        return QPoint(kBackArrow.center().x(), y);
    case 2:
        return QPoint(kDiamond.center().x(), y);
    case 3:
        return QPoint(kForwardArrow.center().x(), y);
    case 4:
        return QPoint(kLaneValueX, y);
    default:
        return QPoint(frameX(view, frame), y);
    }
}

int32_t transitionTargetAt(const Project &project, const View &view, QPoint point)
{
    if (point.x() < kHeaderWidth)
        return 0;
    const QList<Row> all = rows(project, view);
    const Row *r = rowAt(all, point.y());
    // Only the track row of an unlocked picture track takes transitions; its open lanes do not.
    if (!r || r->kind != 0 || point.y() >= r->bottom() || edit::lockedTrack(project, r->track))
        return 0;
    for (const Clip &c : std::as_const(project.clips)) {
        if (c.track != r->track)
            continue;
        const int left = frameX(view, c.start);
        const int right = frameX(view, edit::clipEnd(c));
        if (point.x() < left - kEndGrab || point.x() > right + kEndGrab)
            continue;
        // Past the clip's middle the nearer cut is its end, which belongs to the clip starting
        // exactly there. If none touches, the clip's own opening is used. Near a cut either
        // neighbour may be met first, and both lead to the clip after the cut unless they are only
        // a few pixels wide. Doubling x avoids halving an odd sum.
        if (2 * point.x() > left + right) {
            const int64_t end = edit::clipEnd(c);
            for (const Clip &n : std::as_const(project.clips))
                if (n.track == c.track && n.id != c.id && n.start == end)
                    return n.id;
        }
        return c.id;
    }
    return 0;
}

int64_t keySourceFrame(const Clip &clip, int64_t frame)
{
    // The small addition stops a result such as 41.9999999, meant as 42, from being rounded down
    // to 41.
    return edit::floorFrames(clip.sourceFrameAt(double(frame)) + 1e-6);
}

int64_t keySequenceFrame(const Clip &clip, int64_t sourceFrame)
{
    // Without retiming the mapping is a plain shift: a clip at 100 with in at 30 shows source
    // frame 42 at 112.
    if (!clip.isRetimed())
        return edit::addFrames(clip.start, edit::subFrames(sourceFrame, clip.in));
    // Drawn keys stay on the clip even where its timing never shows the frame.
    return std::clamp<int64_t>(clip.sequenceFrameAt(double(sourceFrame)), clip.start,
                               std::max<int64_t>(clip.start, edit::clipEnd(clip) - 1));
}

namespace {

const Clip *clipUnder(const Project &project, const View &view, int32_t track, QPoint point, int grab)
{
    for (const Clip &c : std::as_const(project.clips)) {
        if (c.track != track)
            continue;
        const int left = frameX(view, c.start);
        const int right = frameX(view, edit::clipEnd(c));
        // The grab widens the clip on both sides. With a grab of 0 two touching clips cannot both
        // match, because the right edge is excluded.
        if (point.x() >= left - grab && point.x() < right + grab)
            return &c;
    }
    return nullptr;
}

Hit laneHit(const Project &project, const View &view, const Row &row, int lane, QPoint point)
{
    Hit hit;
    hit.track = row.track;
    hit.lane = lane;
    hit.frame = frameAt(view, point.x());
    const int top = laneTop(row, lane);
    const QPoint local(point.x(), point.y() - top);
    // In the header the parts are told apart by x: everything left of the back arrow is the value
    // area, and the gaps between the arrows count as plain header. The hit carries no clip here,
    // so the press handler finds one at the playhead.
    if (point.x() < kHeaderWidth) {
        if (kBackArrow.contains(local))
            hit.kind = HitKind::LaneBack;
        else if (kDiamond.contains(local))
            hit.kind = HitKind::LaneDiamond;
        else if (kForwardArrow.contains(local))
            hit.kind = HitKind::LaneForward;
        else if (point.x() < kBackArrow.left())
            hit.kind = HitKind::LaneValue;
        else
            hit.kind = HitKind::Header;
        return hit;
    }
    hit.kind = HitKind::Lane;
    const QList<int> &params = laneParams(row.kind);
    if (lane >= params.size())
        return hit;
    // The clip is searched with the key's grab distance, so that a key on its first or last frame
    // can be caught from just outside the box.
    if (const Clip *c = clipUnder(project, view, row.track, point, kKeyGrab)) {
        hit.clip = c->id;
        // Starting one above the limit lets a distance of exactly kKeyGrab count. The nearest key
        // wins, and of two equally near ones the earlier in the list.
        int best = kKeyGrab + 1;
        for (const Keyframe &k : c->fx->param(params.at(lane)).keys) {
            const int d = std::abs(frameX(view, keySequenceFrame(*c, k.frame)) - point.x());
            if (d < best) {
                best = d;
                hit.kind = HitKind::LaneKey;
                hit.keyFrame = k.frame;
            }
        }
    }
    return hit;
}

} // namespace

Hit hitTest(const Project &project, const View &view, QPoint point)
{
    Hit hit;
    // The ruler is tested first because scrolled rows can lie beneath it. The corner left of it
    // yields None.
    if (point.y() < kRulerHeight) {
        if (point.x() >= kHeaderWidth) {
            hit.kind = HitKind::Ruler;
            hit.frame = frameAt(view, point.x());
        }
        return hit;
    }
    const QList<Row> all = rows(project, view);
    const Row *row = rowAt(all, point.y());
    // The bottom edge of a track row takes a little of the next row too.
    for (const Row &r : all) {
        // Checked before lanes, header and clips, so the edge wins over whatever it crosses, at
        // any x. For a bottom at 80 it covers y 77 to 82, which also makes the last row's edge
        // reachable from the space below.
        if (point.y() >= r.bottom() - kRowEdgeGrab && point.y() < r.bottom() + kRowEdgeGrab) {
            hit.kind = HitKind::RowEdge;
            hit.track = r.track;
            return hit;
        }
    }
    if (!row)
        return hit;
    hit.track = row->track;
    hit.frame = frameAt(view, point.x());
    const int lane = laneAt(*row, point.y());
    if (lane >= 0)
        return laneHit(project, view, *row, lane, point);
    if (point.x() < kHeaderWidth) {
        if (keysButton(*row).contains(point))
            hit.kind = HitKind::KeysButton;
        else if (patchButton(*row).contains(point))
            hit.kind = HitKind::PatchButton;
        else if (crossButton(*row).contains(point))
            hit.kind = HitKind::Cross;
        else
            hit.kind = HitKind::Header;
        return hit;
    }
    hit.kind = HitKind::Empty;
    const Clip *c = clipUnder(project, view, row->track, point, 0);
    if (!c)
        return hit;
    hit.clip = c->id;
    const QRect box = clipRect(view, *row, *c);
    // QRect::right() is one less than left plus width, so the edge is computed from the width.
    const int right = box.left() + box.width();
    // The end is tested first and at any width, while the start needs a box of more than 12
    // pixels. On a box of 10 pixels the last 4 trim the end and the rest moves the clip, so a tiny
    // clip can still be dragged out longer.
    if (point.x() >= right - kTrimZone) {
        hit.kind = HitKind::ClipEnd;
    } else if (point.x() < box.left() + kTrimZone && box.width() > 3 * kTrimZone) {
        hit.kind = HitKind::ClipStart;
    } else if (c->transition.isSet()
               && std::abs(point.x() - frameX(view, edit::addFrames(c->start, c->transition.length))) <= kEndGrab) {
        // Reached only outside both trim zones, so a transition that ends close to a clip's edge
        // gives way to trimming.
        hit.kind = HitKind::TransitionEdge;
    } else {
        hit.kind = HitKind::ClipBody;
    }
    return hit;
}

bool parseTransitionDrop(const QByteArray &data, QString *id, int64_t *frames)
{
    // The cut comes before the search for line ends, so whatever lies past the limit is ignored.
    const QByteArray capped = data.left(kMaxDropText);
    const qsizetype feed = capped.indexOf('\n');
    *id = QString::fromUtf8(feed < 0 ? capped : capped.left(feed)).trimmed();
    *frames = 0;
    if (feed >= 0) {
        QByteArray rest = capped.mid(feed + 1);
        const qsizetype second = rest.indexOf('\n');
        if (second >= 0)
            rest.truncate(second);
        bool ok = false;
        // The text "fade", 25 and a third line gives the id fade and 25 frames. A missing or
        // unreadable number leaves 0 and is no failure; only an empty id is.
        const qint64 n = rest.trimmed().toLongLong(&ok);
        *frames = ok ? n : 0;
    }
    return !id->isEmpty();
}

} // namespace editor::timeline
