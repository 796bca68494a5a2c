// Retiming: speed and direction, speed ramps, rate stretch and freeze frames.
#include "editor/model/editsupport.h"

#include <QHash>

namespace editor {

using namespace edit;

namespace {

// A clip whose timing may change: it shows a file (not a still) and lies on an unlocked track.
bool retimable(const Project& p, const Clip& c)
{
    const Media* m = p.mediaById(c.media);
    return m && !m->still && editableTrack(p, c.track);
}

} // namespace

void Project::setClipSpeed(const QSet<int32_t>& ids, double speed, bool reverse, bool ripple)
{
    speed = clampSpeed(speed);
    QList<std::pair<int64_t, int64_t>> shifts;
    QSet<int32_t> retimed;
    for (int32_t id : editableInOrder(*this, withLinked(ids))) {
        Clip& c = *clip(id);
        if (!retimable(*this, c))
            continue;
        const int64_t oldEnd = clipEnd(c);
        const int64_t newLength = std::max<int64_t>(1, nearest(double(c.sourceLength()) / speed));
        int64_t delta = newLength - c.length;
        if (!ripple && delta > 0)
            delta = std::min(delta, subFrames(nextStartOnTrack(*this, c, oldEnd), oldEnd));
        Clip& w = *clip(id);
        w.speed = speed;
        w.reverse = reverse;
        w.ramp.clear();
        w.length = addFrames(w.length, delta);
        retimed.insert(id);
        if (ripple && delta != 0 && !shifts.contains(std::pair {oldEnd, delta}))
            shifts.append({oldEnd, delta});
    }
    if (ripple && !shifts.isEmpty()) {
        std::stable_sort(shifts.begin(), shifts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        setRippleTracks(retimed);
        for (auto [position, delta] : std::as_const(shifts)) {
            if (delta <= 0)
                delta = -std::min(rippleRoom(position), -delta);
            rippleShift(position, delta);
        }
    }
    rippleTracks.clear();
    sortClips();
}

void Project::setClipRamp(int32_t clipId, const QList<QPointF>& ramp, bool ripple)
{
    const Clip* c = clip(clipId);
    if (!c)
        return;
    QList<QPointF> points;
    for (const QPointF& p : ramp) {
        const double t = std::isnan(p.x()) ? 0.0 : std::clamp(p.x(), 0.0, 1.0);
        points.append(QPointF(t, clampSpeed(p.y())));
    }
    std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    if (points.isEmpty()) {
        setClipSpeed({clipId}, c->speed, c->reverse, ripple);
        return;
    }
    Clip probe;
    probe.ramp = points;
    const double mean = clampSpeed(probe.rampIntegral(1.0));
    setClipSpeed({clipId}, mean, c->reverse, ripple);
    for (int32_t id : editableInOrder(*this, withLinked({clipId}))) {
        Clip& w = *clip(id);
        if (w.speed == mean && retimable(*this, w))
            w.ramp = points;
    }
}

void Project::rateStretch(int32_t clipId, int64_t length, bool linked)
{
    const QSet<int32_t> set = linked ? withLinked({clipId}) : QSet<int32_t> {clipId};
    QList<int32_t> order;
    for (const Clip& c : std::as_const(clips)) {
        if (set.contains(c.id) && !order.contains(c.id))
            order.append(c.id);
    }
    if (order.size() != set.size())
        return; // an id that names no clip stops the stretch
    length = clampFrames(length);
    for (int32_t id : std::as_const(order)) {
        const Clip& c = *std::as_const(*this).clip(id);
        if (!retimable(*this, c))
            return;
        const int64_t src = c.sourceLength();
        const int64_t longest = std::max<int64_t>(1, std::min(UnboundedFrames / 10, src) * 10);
        const int64_t shortest = std::max<int64_t>(1, src / 10 + (src % 10 != 0));
        if (length > longest)
            length = longest;
        else if (length < shortest)
            length = shortest;
        length = std::min(length, subFrames(nextStartOnTrack(*this, c, clipEnd(c)), c.start));
    }
    if (length < 1)
        return;
    // A later clip of the set may have raised the length to its own shortest
    // after an earlier one cut it to its room; the stretch would then run
    // into the clip that follows, so it does not happen.
    for (int32_t id : std::as_const(order)) {
        const Clip& c = *std::as_const(*this).clip(id);
        if (length > subFrames(nextStartOnTrack(*this, c, clipEnd(c)), c.start))
            return;
    }
    for (int32_t id : std::as_const(order)) {
        Clip& c = *clip(id);
        c.speed = clampSpeed(double(c.sourceLength()) / double(length));
        c.length = length;
    }
}

QList<int32_t> Project::insertFreezeFrame(int32_t clipId, int64_t frame, int32_t stillMedia, int64_t length)
{
    const Clip* c = clip(clipId);
    if (!c || !mediaById(stillMedia) || length < 1 || frame < c->start || frame >= clipEnd(*c)
        || lockedTrack(*this, c->track))
        return {};
    const int32_t trackId = c->track;
    // Positions stop at UnboundedFrames, so the space made after `frame`
    // can be no longer than that; a longer still would run into what moved.
    length = std::min(length, UnboundedFrames - frame);
    setRippleTracks({clipId});
    insertSpace(frame, length);
    rippleTracks.clear();
    clearTrackRange(trackId, frame, addFrames(frame, length));
    Clip freeze;
    freeze.id = takeId();
    freeze.media = stillMedia;
    freeze.track = trackId;
    freeze.start = frame;
    freeze.length = length;
    clips.append(freeze);
    sortClips();
    return {freeze.id};
}

} // namespace editor
