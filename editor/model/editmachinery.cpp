// Steps every timeline edit is built from: linked clips, ripple tracks,
// shifting what follows a frame, opening gaps, splitting and clearing ranges.
#include "editor/model/editsupport.h"

#include <vector>

namespace editor {

namespace edit {

// The ids come in the order clipsWithIds gives, and each one only once, so callers such as
// linkClips may read the size as a count of distinct clips.
QList<int32_t> editableInOrder(const Project& p, const QSet<int32_t>& ids)
{
    QList<int32_t> out;
    for (const Clip *c : p.clipsWithIds(ids)) {
        if (!lockedTrack(p, c->track) && !out.contains(c->id))
            out.append(c->id);
    }
    return out;
}

// A lock wins over both other reasons: a locked track stays out even when it is in sync or named
// in rippleTracks. An edit that wants its own tracks to ripple must fill rippleTracks before this
// is read.
QSet<int32_t> rippleTrackSet(const Project& p)
{
    QSet<int32_t> out;
    for (const Track& t : p.tracks) {
        if (!t.locked && (t.sync || p.rippleTracks.contains(t.id)))
            out.insert(t.id);
    }
    return out;
}

// The end stays where it is, as the length loses what the start gains. A forward clip shows `in`
// at its start, so d = 10 at speed 2 moves `in` by 20. A reversed clip shows `in` at its end and
// keeps it.
void moveStartEdge(Clip& c, int64_t d)
{
    c.start = addFrames(c.start, d);
    c.length = subFrames(c.length, d);
    if (!c.reverse)
        c.in = std::max<int64_t>(0, addFrames(c.in, nearest(double(d) * c.speed)));
}

// The mirror of moveStartEdge: here only a reversed clip changes `in`, which goes down as the clip
// grows.
void moveEndEdge(Clip& c, int64_t d)
{
    c.length = addFrames(c.length, d);
    if (c.reverse)
        c.in = std::max<int64_t>(0, subFrames(c.in, nearest(double(d) * c.speed)));
}

// A clip starting exactly at `from` counts, and UnboundedFrames means that nothing follows.
int64_t nextStartOnTrack(const Project& p, const Clip& c, int64_t from)
{
    int64_t next = UnboundedFrames;
    for (const Clip &o : std::as_const(p.clips)) {
        if (o.id != c.id && o.track == c.track && o.start >= from)
            next = std::min(next, o.start);
    }
    return next;
}

// A clip ending exactly at `to` counts, one running past it doesn't, and 0 means that nothing lies
// before.
int64_t previousEndOnTrack(const Project& p, const Clip& c, int64_t to)
{
    int64_t prev = 0;
    for (const Clip &o : std::as_const(p.clips)) {
        if (o.id != c.id && o.track == c.track && clipEnd(o) <= to)
            prev = std::max(prev, clipEnd(o));
    }
    return prev;
}

// Stable, so that markers on the same frame keep their order.
void sortMarkers(QList<Marker>& markers)
{
    std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.frame < b.frame; });
}

// Gives the smallest gap, over the tracks, between the latest end of clips starting before the
// frame and the first start from the frame on. With gaps of 80 to 120 and 95 to 110, room is 15. A
// track with nothing after the frame sets no limit; if that holds for all, the result is false and
// room stays UnboundedFrames. Room is negative where an earlier clip runs past the next start.
bool roomAfter(const Project& p, const QSet<int32_t>& tracks, int64_t frame, int64_t& room)
{
    bool any = false;
    room = UnboundedFrames;
    for (int32_t t : tracks) {
        int64_t before = 0;
        int64_t after = UnboundedFrames;
        bool hasAfter = false;
        p.clips.forEachChunkOnTrack(t, [&](const std::vector<Clip> &chunk, qsizetype, const ClipList::Summary *sum) {
            // A chunk of this track alone wholly before or after the frame
            // gives its answer from its summary.
            if (sum && sum->lowTrack == t && sum->highTrack == t) {
                if (sum->highStart < frame) {
                    before = std::max(before, clampFrames(sum->latestEnd));
                    return false;
                }
                if (sum->lowStart >= frame) {
                    after = std::min(after, sum->lowStart);
                    hasAfter = true;
                    return false;
                }
            }
            // A chunk that straddles the frame or mixes tracks is read clip by clip.
            for (const Clip &c : chunk) {
                if (c.track != t)
                    continue;
                if (c.start < frame) {
                    before = std::max(before, clipEnd(c));
                } else {
                    after = std::min(after, c.start);
                    hasAfter = true;
                }
            }
            return false;
        });
        if (hasAfter) {
            any = true;
            room = std::min(room, subFrames(after, before));
        }
    }
    return any;
}

} // namespace edit

using namespace edit;

// Link 0 means no link. Partners on locked tracks are included too, so a caller that edits must
// filter them, as removeClips does with editableInOrder.
QSet<int32_t> Project::withLinked(const QSet<int32_t>& ids) const
{
    QSet<int32_t> links;
    for (int32_t id : ids) {
        const Clip* c = clip(id);
        if (c && c->link != 0)
            links.insert(c->link);
    }
    QSet<int32_t> out = ids;
    if (links.isEmpty())
        return out;
    for (const Clip &c : std::as_const(clips)) {
        if (c.link != 0 && links.contains(c.link))
            out.insert(c.id);
    }
    return out;
}

// Looks the clips up by id, so it has to run while they are still in the list.
void Project::setRippleTracks(const QSet<int32_t>& ids)
{
    rippleTracks.clear();
    for (int32_t id : withLinked(ids)) {
        if (const Clip* c = std::as_const(*this).clip(id))
            rippleTracks.insert(c->track);
    }
}

void Project::rippleShift(int64_t frame, int64_t delta)
{
    delta = clampFrames(delta);
    if (delta == 0)
        return;
    const QSet<int32_t> ripple = rippleTrackSet(*this);
    changeRippled(clips, ripple, frame,
                  [delta](Clip &c) { c.start = std::max<int64_t>(0, addFrames(c.start, delta)); });
    bool moved = false;
    for (Marker& m : markers) {
        if (m.frame >= frame) {
            m.frame = std::max<int64_t>(0, addFrames(m.frame, delta));
            moved = true;
        }
    }
    // Starts and markers stop at 0, and a shift to the left can carry markers past earlier ones,
    // hence the sort.
    if (moved)
        sortMarkers(markers);
    sortClips();
}

int64_t Project::rippleRoom(int64_t frame) const
{
    int64_t room = 0;
    // With no clip after the frame the answer is 0, not the unbounded figure roomAfter leaves in
    // room.
    return roomAfter(*this, rippleTrackSet(*this), frame, room) && room > 0 ? room : 0;
}

void Project::insertSpace(int64_t frame, int64_t length)
{
    const QSet<int32_t> ripple = rippleTrackSet(*this);
    // Shared by all the splits, so that the second halves of linked clips are linked to each other
    // under one new number.
    QHash<int32_t, int32_t> linkMap;
    // Splitting appends the second half, so going backwards never visits a new half. A clip that
    // starts on the frame isn't split, as it moves whole.
    for (qsizetype i = clips.size() - 1; i >= 0; --i) {
        const Clip& c = clips.at(i);
        if (ripple.contains(c.track) && c.start < frame && frame < clipEnd(c))
            splitClipAtIndex(i, frame, takeId(), linkMap, nextId);
    }
    length = clampFrames(length);
    changeRippled(clips, ripple, frame, [length](Clip &c) { c.start = addFrames(c.start, length); });
    for (Marker& m : markers) {
        if (m.frame >= frame)
            m.frame = addFrames(m.frame, length);
    }
    sortClips();
}

// `at` must lie inside the clip, since only the index is checked. The list is left unsorted for
// the caller to sort.
void Project::splitClipAtIndex(qsizetype index, int64_t at, int32_t secondId,
                               QHash<int32_t, int32_t>& linkMap, int32_t& counter)
{
    if (index < 0 || index >= clips.size())
        return;
    Clip& first = clips[index];
    Clip second = first;
    second.id = secondId;
    second.transition = Transition();
    second.start = at;
    second.length = subFrames(clipEnd(first), at);
    if (!first.ramp.isEmpty() && first.length > 1) {
        // g is the cut's share of the clip's length, kept off 0 and 1 because both parts divide by
        // it. The integral up to g, times the length, is the source used before the cut.
        const double g = std::clamp(double(at - first.start) / double(first.length), 0.000001, 0.999999);
        const double m = first.rampIntegral(g);
        const double total = first.rampIntegral(1.0);
        const int64_t firstSource = nearest(double(first.length) * m);
        const double atSpeed = first.speedAt(g);
        QList<QPointF> head;
        QList<QPointF> rest {QPointF(0, atSpeed)};
        // Each part's points are stretched back to 0..1. With g = 0.25, a point at 0.1 goes to 0.4
        // in the head and one at 0.5 to about 0.33 in the rest. A point exactly at g is replaced
        // by the shared speed at the cut.
        for (const QPointF& p : std::as_const(first.ramp)) {
            if (p.x() < g)
                head.append(QPointF(p.x() / g, p.y()));
            else if (p.x() > g)
                rest.append(QPointF((p.x() - g) / (1 - g), p.y()));
        }
        head.append(QPointF(1, atSpeed));
        second.ramp = rest;
        // Each part's speed is the mean of its share of the ramp: with g = 0.25, m = 0.5 and a
        // total of 1.25, the first part gets 2 and the second 1.
        second.speed = clampSpeed((total - m) / (1 - g));
        if (!first.reverse) {
            second.in = addFrames(first.in, firstSource);
        } else {
            // Reversed, the first part plays the later source, so its `in` rises by what the
            // second part uses, and the second keeps the old `in`.
            first.in = addFrames(first.in, std::max<int64_t>(0, nearest(double(first.length) * total) - firstSource));
        }
        first.ramp = head;
        first.speed = clampSpeed(m / g);
    } else if (!first.reverse) {
        second.in = addFrames(first.in, nearest(double(at - first.start) * first.speed));
    } else {
        first.in = addFrames(first.in, nearest(double(second.length) * first.speed));
    }
    if (first.link != 0) {
        auto it = linkMap.find(first.link);
        if (it == linkMap.end())
            it = linkMap.insert(first.link, counter < INT32_MAX ? counter++ : counter);
        second.link = *it;
    }
    // Shortened only now, because the sums above need the whole length. The append comes last, as
    // it may move the storage that `first` refers to.
    first.length = subFrames(at, first.start);
    clips.append(second);
}

// Empties [from, to) on one track, except for clips in `keep`. Locks aren't looked at here, so
// callers check them first.
void Project::clearTrackRange(int32_t trackId, int64_t from, int64_t to, const QSet<int32_t>& keep)
{
    if (from >= to)
        return;
    // The clips in the range, found in one read of the list, are cut from
    // the last: removing one moves none of those before it.
    std::vector<qsizetype> inRange;
    std::as_const(clips).forEachOnTrackAt(trackId, [&](const Clip &c, qsizetype place) {
        if (c.track == trackId && clipEnd(c) > from && c.start < to && !keep.contains(c.id))
            inRange.push_back(place);
        return false;
    });
    // Held back until the loop ends, so that the list gains no clips while the stored places are
    // in use.
    QList<Clip> tails;
    for (auto place = inRange.crbegin(); place != inRange.crend(); ++place) {
        const qsizetype i = *place;
        const Clip &c = clips.at(i);
        const int64_t end = clipEnd(c);
        if (c.start >= from && end <= to) {
            clips.removeAt(i);
            continue;
        }
        Clip& k = clips[i];
        // A clip from 50 to 250 over the range 100 to 200 leaves 50 to 100 and a tail from 200 to
        // 250. The tail is copied before `k` is cut, so a reversed tail keeps the original `in`.
        // It gets no link.
        if (k.start < from && end > to) {
            Clip tail = k;
            tail.id = takeId();
            tail.link = 0;
            tail.transition = Transition();
            tail.start = to;
            tail.length = subFrames(k.length, to - k.start);
            if (!k.reverse)
                tail.in = std::max<int64_t>(0, addFrames(k.in, nearest(double(to - k.start) * k.speed)));
            tails.append(tail);
        }
        if (k.start < from) {
            k.length = from - k.start;
            // Uses `end` from before the cut: a reversed clip loses its lowest source frames when
            // its end goes.
            if (k.reverse)
                k.in = std::max<int64_t>(0, addFrames(k.in, nearest(double(end - from) * k.speed)));
        } else {
            const int64_t cut = to - k.start;
            if (!k.reverse)
                k.in = std::max<int64_t>(0, addFrames(k.in, nearest(double(cut) * k.speed)));
            k.start = to;
            k.length = subFrames(k.length, cut);
        }
    }
    clips.append(tails);
    sortClips();
}

} // namespace editor
