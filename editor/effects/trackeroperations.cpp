/*
 * Turns tracked picture positions into keyframes for mask shapes, position, rotation and scale, or
 * corner pins. The operations copy the clips they read, have followPart or followMaskBlock measure
 * the source file, and write to the project after that, so a failed track leaves it unchanged.
 * Keys lie on source frames; where two clips are involved, overlapFrames pairs their source frames
 * through the sequence frames they share. mergeTracked carries the result of a run on a copy into
 * the live project, provided the parts that changed there are still as they were.
 */
#include "editor/effects/trackeroperations.h"

#include "editor/model/project.h"
#include "editor/render/placement.h"

#include <QCoreApplication>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;
// Caps the enlargement in trackSteady; when the movement calls for more, the picture's edges can
// come into view.
constexpr double kMaxSteadyZoom = 1.6;

// The literals must stand under this one context in the translation files; a message not found
// there comes back untranslated.
QString text(const char *s)
{
    return QCoreApplication::translate("editor::Tracking", s);
}

// Returns false in every case, so a caller can store the reason and leave in one statement; why
// may be null.
bool fail(QString *why, const QString &message)
{
    if (why)
        *why = message;
    return false;
}

// With in = 100 and a source length of 50 the range is 100 to 149. Counting the length as at least
// 1 keeps the upper bound from falling below the lower one, which std::clamp does not allow.
qint64 clampToClip(const Clip &clip, qint64 frame)
{
    return std::clamp<qint64>(frame, clip.in, clip.in + std::max<qint64>(clip.sourceLength(), 1) - 1);
}

// The square of side max(32, 0.12 min(W, H)) centred on p.
QRectF cornerSquare(QPointF p, QSizeF natural)
{
    // A 1920 x 1080 picture gives a side of 129.6; at 320 x 240 the share would be 28.8, so the
    // minimum of 32 applies.
    const double a = std::max(32.0, 0.12 * std::min(natural.width(), natural.height()));
    return {p.x() - a / 2, p.y() - a / 2, a, a};
}

} // namespace

// Searches the tracks listed after the clip's own, nearest first, and returns the clip there that
// shares the most time with it. 0 means none was found.
int clipAbove(const Project &project, int clipId)
{
    const Clip *clip = project.clip(clipId);
    if (!clip)
        return 0;
    const QList<int32_t> tracks = project.trackIds(0);
    const qsizetype own = tracks.indexOf(clip->track);
    if (own < 0)
        return 0;
    for (qsizetype t = own + 1; t < tracks.size(); ++t) {
        int best = 0;
        qint64 bestOverlap = 0;
        for (const Clip *c : project.clipsOnTrack(tracks.at(t))) {
            // Negative when there is a gap between the clips and 0 when they just touch. Clips
            // covering 100 to 150 and 130 to 170 give 150 - 130 = 20.
            const qint64 overlap =
                std::min(c->start + c->length, clip->start + clip->length) - std::max(c->start, clip->start);
            // Strictly greater, so clips that merely touch are passed over and the earlier one in
            // the list wins a tie.
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                best = c->id;
            }
        }
        // The nearest track with an overlap decides, even if a clip further on overlaps for
        // longer.
        if (best)
            return best;
    }
    return 0;
}

// Lists the shared sequence frames in ascending order with the source frame each clip shows there;
// empty when the clips do not overlap. Callers take the first entry as their reference. Through
// rounding, a slowed clip can give the same source frame several times in a row.
QList<OverlapFrame> overlapFrames(const Clip &a, const Clip &b)
{
    QList<OverlapFrame> out;
    const qint64 end = std::min(a.start + a.length, b.start + b.length);
    for (qint64 f = std::max(a.start, b.start); f < end; ++f)
        out.append(
            {f, qint64(std::llround(a.sourceFrameAt(double(f)))), qint64(std::llround(b.sourceFrameAt(double(f))))});
    return out;
}

// Returns four points in the order top left, top right, bottom right, bottom left, with y growing
// downwards. trackScreen pairs them by index with the picture's corners, so this order must not
// change.
QPolygonF trackCorners(const QPolygonF &polygon)
{
    if (polygon.size() == 4) {
        QPointF c;
        for (const QPointF &p : polygon)
            c += p;
        c /= 4;
        QList<QPointF> points(polygon.cbegin(), polygon.cend());
        // Sorting by angle round the centre makes the result independent of the order and
        // direction in which the points were drawn. (10,10), (-10,-10), (10,-10), (-10,10) becomes
        // (-10,-10), (10,-10), (10,10), (-10,10).
        std::stable_sort(points.begin(), points.end(), [c](const QPointF &a, const QPointF &b) {
            return std::atan2(a.y() - c.y(), a.x() - c.x()) < std::atan2(b.y() - c.y(), b.x() - c.x());
        });
        // The angles start at the negative x axis, so a tilted shape may begin with another
        // corner. The point with the smallest x + y is taken as top left and rotated to the front,
        // which keeps the cyclic order.
        qsizetype first = 0;
        for (qsizetype i = 1; i < 4; ++i)
            if (points[i].x() + points[i].y() < points[first].x() + points[first].y())
                first = i;
        std::rotate(points.begin(), points.begin() + first, points.end());
        return QPolygonF(points);
    }
    const QRectF b = polygon.boundingRect();
    // A corner of the bounding box can lie outside the shape. For an ellipse, a point 15% in from
    // both sides is just inside the outline: 0.7² + 0.7² = 0.98, below 1.
    const double dx = 0.15 * b.width(), dy = 0.15 * b.height();
    return QPolygonF({QPointF(b.left() + dx, b.top() + dy), QPointF(b.right() - dx, b.top() + dy),
                      QPointF(b.right() - dx, b.bottom() - dy), QPointF(b.left() + dx, b.bottom() - dy)});
}

// Replaces the parameter's keys. QMap iterates in ascending order, so the keys are appended sorted
// by frame. An empty map removes the keys but leaves the plain value as it was.
void setParamKeys(Param &param, const QMap<qint64, double> &keys)
{
    param.keys.clear();
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        Keyframe k;
        k.frame = it.key();
        k.value = it.value();
        k.ease = 0;
        k.x1 = 0.42, k.y1 = 0, k.x2 = 0.58, k.y2 = 1;
        param.keys.append(k);
    }
    if (!keys.isEmpty())
        param.value = keys.first();
}

// Follows a square at each of four corners and applies the perspective change between the start
// corners and the tracked ones to the whole shape, so a mask with any number of points can turn,
// scale and skew with the picture.
bool trackMask(Project &project, int clipId, int maskIndex, qint64 sequenceFrame, int direction,
               const TrackProgress &progress, QString *why)
{
    const Clip *found = project.clip(clipId);
    if (!found || maskIndex < 0 || maskIndex >= found->fx->masks.size())
        return fail(why, text("Select a clip with a mask first."));
    const Clip clip = *found;
    const TrackSource source = trackSource(project, clip);
    // The sequence frame may lie outside the clip, so the source frame it maps to is brought back
    // into the clip's range.
    const qint64 start = clampToClip(clip, qint64(std::llround(clip.sourceFrameAt(double(sequenceFrame)))));
    const QPolygonF shape = clip.fx->masks.at(maskIndex).pointsAt(double(start));
    const QPolygonF corners = trackCorners(shape);
    QList<QRectF> parts;
    for (const QPointF &p : corners)
        parts.append(cornerSquare(p, source.natural));
    const auto track = followPart(source, parts, start, direction, progress, why);
    // followPart returns one map per part or nothing at all, and has already set the reason. The
    // check also covers the indexing by corner further down.
    if (track.size() != 4)
        return false;
    Mask &mask = project.clip(clipId)->fx->masks[maskIndex];
    mask.keyed = true;
    for (auto it = track.first().cbegin(); it != track.first().cend(); ++it) {
        QPolygonF dest;
        for (const auto &map : track)
            dest.append(map.value(it.key(), it.value()));
        QTransform t;
        // quadToQuad fails when the four points allow no such mapping, for instance after
        // collapsing onto a line; that frame then gets no key.
        if (QTransform::quadToQuad(corners, dest, t))
            mask.setShapeAt(it.key(), t.map(shape), true, nullptr);
    }
    return true;
}

// Moves the follower by the distance the tracked part has travelled since the first shared frame,
// so it keeps its own starting place instead of jumping onto the part.
bool trackAttach(Project &project, int clipId, int maskIndex, int followerId, const TrackProgress &progress,
                 QString *why)
{
    const Clip *a = project.clip(clipId);
    if (!a || maskIndex < 0 || maskIndex >= a->fx->masks.size())
        return fail(why, text("Draw a mask around what is to be followed first."));
    const Clip *b = project.clip(followerId);
    const QString noFollower = text("Put the clip that follows on a track above, at the same time.");
    if (!b || b->id == a->id)
        return fail(why, noFollower);
    const Clip A = *a, B = *b;
    const QList<OverlapFrame> shared = overlapFrames(A, B);
    if (shared.isEmpty())
        return fail(why, noFollower);
    const TrackSource source = trackSource(project, A);
    const qint64 start = clampToClip(A, shared.first().sourceA);
    const QRectF part = A.fx->masks.at(maskIndex).pointsAt(double(start)).boundingRect();
    const auto track = followPart(source, {part}, start, 1, progress, why);
    if (track.size() != 1)
        return false;
    const QSizeF natural = source.natural;
    // Finds where the part appears in the output picture at a shared frame; false if the track did
    // not reach that source frame or the clip has no transform there.
    const auto framePoint = [&](const OverlapFrame &f, QPointF *out) {
        const auto it = track.first().constFind(f.sourceA);
        if (it == track.first().cend())
            return false;
        // Tracked points count from the picture's centre, while the transform takes them from the
        // top left corner, hence the added half size: in 1920 x 1080, (0, 0) becomes (960, 540).
        QTransform t;
        if (!clipTransform(project, A, double(f.sequenceFrame), natural, 1, t))
            return false;
        *out = t.map(*it + QPointF(natural.width() / 2, natural.height() / 2));
        return true;
    };
    QPointF p0;
    // This point is the reference for all later differences, so nothing can be keyed without it.
    if (!framePoint(shared.first(), &p0))
        return fail(why, text("The tracked part cannot be seen."));
    const double x0 = B.fx->param(PosX).valueAt(double(shared.first().sourceB));
    const double y0 = B.fx->param(PosY).valueAt(double(shared.first().sourceB));
    QMap<qint64, double> xs, ys;
    for (const OverlapFrame &f : shared) {
        QPointF p;
        if (!framePoint(f, &p))
            continue;
        // With x0 = 10 and the part moving from 300 to 340, the key is 50. Keys use the follower's
        // source frames; when two sequence frames share one, the later value replaces the earlier.
        xs.insert(f.sourceB, x0 + (p.x() - p0.x()));
        ys.insert(f.sourceB, y0 + (p.y() - p0.y()));
    }
    Clip *follower = project.clip(followerId);
    setParamKeys(follower->fx->params[PosX], xs);
    setParamKeys(follower->fx->params[PosY], ys);
    follower->fx->curvedPath = false;
    project.clip(clipId)->fx->masks[maskIndex].mode = int32_t(MaskMode::TrackingOnly);
    return true;
}

// Pins a picture to four tracked points by keying, per corner, the offset from where the unpinned
// picture would have it to where the tracked corner is.
bool trackScreen(Project &project, int clipId, int maskIndex, int pinnedId, const TrackProgress &progress, QString *why)
{
    const Clip *a = project.clip(clipId);
    if (!a || maskIndex < 0 || maskIndex >= a->fx->masks.size())
        return fail(why, text("Draw a mask with four points on the corners of the screen first."));
    const Clip *b = project.clip(pinnedId);
    const QString noPicture = text("Put the picture for the screen on a track above, at the same time.");
    if (!b || b->id == a->id)
        return fail(why, noPicture);
    const Clip A = *a;
    Clip unpinned = *b;
    const QList<OverlapFrame> shared = overlapFrames(A, unpinned);
    if (shared.isEmpty())
        return fail(why, noPicture);
    const TrackSource source = trackSource(project, A);
    const qint64 start = clampToClip(A, shared.first().sourceA);
    const QPolygonF corners = trackCorners(A.fx->masks.at(maskIndex).pointsAt(double(start)));
    QList<QRectF> parts;
    for (const QPointF &p : corners)
        parts.append(cornerSquare(p, source.natural));
    const auto track = followPart(source, parts, start, 1, progress, why);
    if (track.size() != 4)
        return false;
    // The offsets are measured from the unpinned picture, so pins from an earlier run are reset in
    // this copy before its size and transform are asked for.
    for (int id = Pin1X; id <= Pin4Y; ++id)
        unpinned.fx->params[id] = Param{};
    const QSizeF natural = source.natural, natural2 = clipSourceSize(project, unpinned);
    // Same order as trackCorners returns, since both are indexed by j below.
    const QPointF pictureCorners[4] = {{0, 0},
                                       {natural2.width(), 0},
                                       {natural2.width(), natural2.height()},
                                       {0, natural2.height()}};
    std::array<QMap<qint64, double>, 8> pins;
    for (const OverlapFrame &f : shared) {
        // Only frames the tracker reached: a stopped track pins no frame it never saw.
        if (!track.first().contains(f.sourceA))
            continue;
        QTransform ta, tb;
        if (!clipTransform(project, A, double(f.sequenceFrame), natural, 1, ta)
            || !clipTransform(project, unpinned, double(f.sequenceFrame), natural2, 1, tb))
            continue;
        // A tracked corner at (500, 300) and an unpinned one at (420, 250) give the offsets 80 and
        // 50. X goes to the even slots and Y to the odd ones, matching the consecutive parameter
        // ids counted from Pin1X.
        for (int j = 0; j < 4; ++j) {
            const QPointF p = track[j].value(f.sourceA, corners[j]);
            const QPointF q = ta.map(p + QPointF(natural.width() / 2, natural.height() / 2));
            const QPointF r = tb.map(pictureCorners[j]);
            pins[size_t(2 * j)].insert(f.sourceB, q.x() - r.x());
            pins[size_t(2 * j + 1)].insert(f.sourceB, q.y() - r.y());
        }
    }
    Clip *pinned = project.clip(pinnedId);
    for (int j = 0; j < 8; ++j)
        setParamKeys(pinned->fx->params[Pin1X + j], pins[size_t(j)]);
    project.clip(clipId)->fx->masks[maskIndex].mode = int32_t(MaskMode::TrackingOnly);
    return true;
}

// Follows two squares side by side. Their midpoint gives the picture's movement and the line
// between them its rotation; the difference from a smoothed path becomes position and rotation
// keys, and an enlargement covers the edges this uncovers.
bool trackSteady(Project &project, int clipId, int maskIndex, const SteadyOptions &options,
                 const TrackProgress &progress, QString *why, double *zoomOut)
{
    const Clip *found = project.clip(clipId);
    if (!found)
        return fail(why, text("Select a clip from a file first."));
    const Clip clip = *found;
    const TrackSource source = trackSource(project, clip);
    const double W = source.natural.width(), H = source.natural.height();
    QRectF region(-0.38 * W, -0.2 * H, 0.76 * W, 0.4 * H);
    if (maskIndex >= 0 && maskIndex < clip.fx->masks.size())
        region = clip.fx->masks.at(maskIndex).pointsAt(double(source.first)).boundingRect();
    // Limiting the side to 0.4 of the width leaves at least a fifth of the region between the
    // squares. For 1920 x 1080 without a mask, the side is min(432, 583.68) = 432.
    const double side = std::min(region.height(), 0.4 * region.width());
    const double cy = region.center().y();
    const QRectF left(region.left(), cy - side / 2, side, side);
    const QRectF right(region.right() - side, cy - side / 2, side, side);
    const auto track = followPart(source, {left, right}, source.first, 1, progress, why);
    if (track.size() != 2)
        return false;

    struct Sample
    {
        qint64 frame;
        QPointF mid;
        double angle;
    };
    QList<Sample> samples;
    for (auto it = track[0].cbegin(); it != track[0].cend(); ++it) {
        const auto other = track[1].constFind(it.key());
        if (other == track[1].cend())
            continue;
        const QPointF p = *it, q = *other;
        double angle = std::atan2(q.y() - p.y(), q.x() - p.x());
        // atan2 jumps by a full turn at ±pi, which would ruin the averages. After 3.1, a raw -3.1
        // is 6.2 lower and becomes about 3.18.
        if (!samples.isEmpty()) {
            const double previous = samples.last().angle;
            while (angle - previous > kPi)
                angle -= 2 * kPi;
            while (angle - previous < -kPi)
                angle += 2 * kPi;
        }
        samples.append({it.key(), (p + q) / 2, angle});
    }
    const int n = int(samples.size());
    if (n < 2)
        return fail(why, text("The clip is too short to steady."));
    // Half the averaging window in samples: 25 fps and 1 second give 12.5, rounded to 13. A radius
    // of 0, also reached by very short times, holds the picture at the first sample throughout.
    const int r = int(std::lround(std::max(project.fps, 1) * std::max(options.smoothingSeconds, 0.0) * 0.5));
    QList<QPointF> target(n);
    QList<double> targetAngle(n);
    for (int i = 0; i < n; ++i) {
        if (r == 0) {
            target[i] = samples.first().mid;
            targetAngle[i] = samples.first().angle;
            continue;
        }
        // The window is cut off at both ends of the track, so the sums are divided by the real
        // count: with r = 13, the first sample averages at most 14 values.
        const int lo = std::max(0, i - r), hi = std::min(n - 1, i + r);
        QPointF sum;
        double angles = 0;
        for (int j = lo; j <= hi; ++j) {
            sum += samples[j].mid;
            angles += samples[j].angle;
        }
        target[i] = sum / (hi - lo + 1);
        targetAngle[i] = angles / (hi - lo + 1);
    }
    const Animation &fx = clip.fx;
    const double at = double(source.first);
    const double x0 = fx.param(PosX).valueAt(at), y0 = fx.param(PosY).valueAt(at);
    const double ax = fx.param(AnchorX).valueAt(at), ay = fx.param(AnchorY).valueAt(at);
    const double rot0 = fx.param(Rotation).valueAt(at);
    const double s0 = std::max(fx.param(Scale).valueAt(at), 1.0) / 100;
    QList<QPointF> shift(n);
    double maxDx = 0, maxDy = 0, maxA = 0;
    for (int i = 0; i < n; ++i) {
        // Turning about the anchor also moves the midpoint, so the shift is what remains after
        // that turn. With the anchor at (0, 0), midpoint and target at (100, 0) and a = 0.1, the
        // turn gives about (99.5, 9.98) and the shift is (0.5, -9.98).
        const double a = targetAngle[i] - samples[i].angle;
        const double u = samples[i].mid.x() - ax, v = samples[i].mid.y() - ay;
        shift[i] = (target[i] - QPointF(ax, ay))
            - QPointF(u * std::cos(a) - v * std::sin(a), u * std::sin(a) + v * std::cos(a));
        maxDx = std::max(maxDx, std::fabs(shift[i].x()));
        maxDy = std::max(maxDy, std::fabs(shift[i].y()));
        maxA = std::max(maxA, std::fabs(a));
    }
    const double w = std::max(W, 1.0), h = std::max(H, 1.0);
    // A shift uncovers one side while enlarging adds to both, hence the factor 2; the turn counts
    // by the aspect ratio. At 1920 x 1080 with shifts of 48 and 27 and a turn of 0.02, the zoom is
    // 1 + 0.05 + 0.036, about 1.086.
    const double zoom =
        std::min(kMaxSteadyZoom, std::max(w, h) * maxA / std::min(w, h) + 2 * std::max(maxDy / h, maxDx / w) + 1);
    // Shifts are in source pixels, so they must grow with the clip's scale and the added zoom to
    // cancel the movement as displayed.
    const double J = zoom * s0;
    QMap<qint64, double> xs, ys, rots;
    for (int i = 0; i < n; ++i) {
        const double k = double(samples[i].frame);
        // Added to the clip's own motion unless its keys are to be replaced.
        const double bx = options.replaceKeys ? x0 : fx.param(PosX).valueAt(k);
        const double by = options.replaceKeys ? y0 : fx.param(PosY).valueAt(k);
        const double br = options.replaceKeys ? rot0 : fx.param(Rotation).valueAt(k);
        xs.insert(samples[i].frame, bx + J * shift[i].x());
        ys.insert(samples[i].frame, by + J * shift[i].y());
        rots.insert(samples[i].frame, br - (samples[i].angle - targetAngle[i]) * kDegreesPerRadian);
    }
    Animation &out = *project.clip(clipId)->fx;
    setParamKeys(out.params[PosX], xs);
    setParamKeys(out.params[PosY], ys);
    setParamKeys(out.params[Rotation], rots);
    // The enlargement applies to the scale the clip has, keyed or not.
    Param &scale = out.params[Scale];
    // Without keys, a scale of 50 and a zoom of 1.1 give 55. Existing keys are multiplied one by
    // one, so an animated zoom survives, even with replaceKeys set.
    if (scale.keys.isEmpty()) {
        scale.value = J * 100;
    } else {
        for (Keyframe &key : scale.keys)
            key.value = std::max(key.value, 1.0) * zoom;
        scale.value = std::max(scale.value, 1.0) * zoom;
    }
    out.curvedPath = false;
    if (zoomOut)
        *zoomOut = zoom;
    return true;
}

// Moves the mask by the block's offset at each followed frame and leaves its form alone, unlike
// trackMask, which also bends it.
bool trackMaskThroughFile(Project &project, int clipId, int maskIndex, qint64 sequenceFrame, int step,
                          const TrackProgress &progress, QString *why)
{
    const Clip *found = project.clip(clipId);
    if (!found || !project.mediaById(found->media) || maskIndex < 0 || maskIndex >= found->fx->masks.size())
        return fail(why, text("Select a clip with a mask first."));
    const Clip clip = *found;
    const TrackSource source = trackSource(project, clip);
    const qint64 start = clampToClip(clip, qint64(std::llround(clip.sourceFrameAt(double(sequenceFrame)))));
    const QPolygonF shape = clip.fx->masks.at(maskIndex).pointsAt(double(start));
    const QMap<qint64, QPointF> offsets = followMaskBlock(source, shape, start, step, progress, why);
    if (offsets.isEmpty())
        return false;
    Mask &mask = project.clip(clipId)->fx->masks[maskIndex];
    mask.keyed = true;
    // The start frame is keyed with the untouched shape, and the loop below leaves it out.
    mask.setShapeAt(start, shape, true, nullptr);
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it)
        if (it.key() != start)
            mask.setShapeAt(it.key(), shape.translated(it.value()), true, nullptr);
    return true;
}

namespace {

// One part of a clip a tracker may write: a fixed parameter, a mask or the path flag.
struct TrackedPart
{
    // One of param, mask and path is in use per entry; -1 and false mark the others. samePart and
    // takePart test param, then mask, and treat what is left as the path flag.
    int clipId = 0;
    int param = -1;
    int mask = -1;
    bool path = false;
};

QList<TrackedPart> changedParts(const Clip &before, const Clip &after)
{
    QList<TrackedPart> out;
    for (int id = 0; id < ParamCount; ++id)
        if (!(before.fx->params.at(id) == after.fx->params.at(id)))
            out.append({before.id, id, -1, false});
    // Running to the larger count reports a mask that exists on one side as changed, without
    // reading past the shorter list.
    const qsizetype masks = std::max(before.fx->masks.size(), after.fx->masks.size());
    for (qsizetype i = 0; i < masks; ++i)
        if (i >= before.fx->masks.size() || i >= after.fx->masks.size()
            || !(before.fx->masks.at(i) == after.fx->masks.at(i)))
            out.append({before.id, -1, int(i), false});
    if (before.fx->curvedPath != after.fx->curvedPath)
        out.append({before.id, -1, -1, true});
    return out;
}

// A mask index missing from both clips counts as equal, one missing from a single clip as
// different.
bool samePart(const Clip &a, const Clip &b, const TrackedPart &part)
{
    if (part.param >= 0)
        return a.fx->params.at(part.param) == b.fx->params.at(part.param);
    if (part.mask >= 0) {
        const bool inA = part.mask < a.fx->masks.size(), inB = part.mask < b.fx->masks.size();
        return inA == inB && (!inA || a.fx->masks.at(part.mask) == b.fx->masks.at(part.mask));
    }
    return a.fx->curvedPath == b.fx->curvedPath;
}

// Copies just the named part, so other edits made to the live clip during tracking are kept.
void takePart(Clip &to, const Clip &from, const TrackedPart &part)
{
    if (part.param >= 0) {
        to.fx->params[part.param] = from.fx->params.at(part.param);
    } else if (part.mask >= 0) {
        // Trackers never add or remove masks, so the index exists on both sides.
        if (part.mask < to.fx->masks.size() && part.mask < from.fx->masks.size())
            to.fx->masks[part.mask] = from.fx->masks.at(part.mask);
    } else {
        to.fx->curvedPath = from.fx->curvedPath;
    }
}

} // namespace

// Compares three states: what differs between snapshot and tracked is the result, and live must
// still match snapshot in those parts. A scale edited meanwhile survives a track that wrote
// positions; an edited position makes the merge refuse.
bool mergeTracked(Project &live, const Project &snapshot, const Project &tracked, QString *why)
{
    QList<TrackedPart> parts;
    for (const Clip &after : tracked.clips) {
        // Clips absent from the snapshot are skipped, so the snapshot lookup in the check below
        // finds its clip.
        const Clip *before = snapshot.clip(after.id);
        if (before && !(before->fx == after.fx))
            parts.append(changedParts(*before, after));
    }
    if (parts.isEmpty()) {
        // An empty reason with a false result tells the caller that there was nothing to merge, as
        // opposed to a conflict.
        if (why)
            why->clear();
        return false;
    }
    // All parts are checked before the first is written, so a conflict in one clip cannot leave
    // another half updated; trackAttach and trackScreen change two clips at once.
    for (const TrackedPart &part : std::as_const(parts)) {
        const Clip *now = live.clip(part.clipId);
        if (!now)
            return fail(why, text("The tracked clip was removed meanwhile; nothing was changed."));
        if (!samePart(*now, *snapshot.clip(part.clipId), part))
            return fail(why, text("The tracked clip was changed meanwhile; nothing was changed."));
    }
    for (const TrackedPart &part : std::as_const(parts))
        takePart(*live.clip(part.clipId), *tracked.clip(part.clipId), part);
    return true;
}

} // namespace editor
