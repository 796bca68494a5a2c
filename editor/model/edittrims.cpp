// Moving clip edges: trims, ripple trims, rolls, extend, Q/W, splits and joins.
#include "editor/model/editsupport.h"

#include <QHash>

namespace editor {

using namespace edit;

namespace {

// Frames of source a clip may show beyond one edge: the frames before `in`
// for one edge, after the shown range for the other.
int64_t sourceRoom(const Project& p, const Clip& c, bool beforeIn)
{
    // The result is in timeline frames, so source frames are divided by the speed: at speed 2, an
    // in-point of 30 leaves 15 frames before it. The tiny addend keeps a quotient that rounding
    // put just below a whole number from losing a frame.
    const Media* m = p.mediaById(c.media);
    if (!m || m->still)
        return UnboundedFrames;
    const double speed = clampSpeed(c.speed);
    if (beforeIn)
        return std::clamp<int64_t>(floorFrames(double(c.in) / speed + 1e-9), 0, UnboundedFrames);
    const int64_t frames = p.mediaFrames(*m);
    // With 100 frames of media, in 30, speed 2 and length 20, this gives 35 - 20 = 15. A clip that
    // already runs past its file comes out negative and is held at 0.
    const int64_t room = subFrames(floorFrames(double(frames - c.in) / speed + 1e-9), c.length);
    return std::clamp<int64_t>(room, 0, UnboundedFrames);
}

QList<int32_t> trimSet(const Project& p, int32_t id, bool linked)
{
    return editableInOrder(p, linked ? p.withLinked({id}) : QSet<int32_t> {id});
}

// One edge of a clip moves and what follows it on the ripple tracks takes up
// the difference; a start-edge trim keeps the clip's start.
void rippleTrim(Project& p, int32_t clipId, int64_t delta, bool linked, bool startEdge)
{
    const Clip* named = p.clip(clipId);
    if (!named || delta == 0 || lockedTrack(p, named->track))
        return;
    const QList<int32_t> all = trimSet(p, clipId, linked);
    // Linked clips are trimmed with the named one where they run beside it,
    // and the ripple starts at the earliest of their ends. After a J- or L-cut,
    // or once a sound was moved away from its picture, the ends differ, and
    // no clip may grow into, or be held back by, what follows it on its own
    // track; a linked clip that lies elsewhere moves with what follows.
    const int64_t namedStart = named->start;
    const int64_t namedEnd = clipEnd(*named);
    int64_t e = namedEnd;
    QList<int32_t> set;
    for (int32_t id : all) {
        const Clip& c = *std::as_const(p).clip(id);
        if (c.start < namedEnd && namedStart < clipEnd(c)) {
            set.append(id);
            e = std::min(e, clipEnd(c));
        }
    }
    // Take a named clip at 0 to 100 with linked clips at 0 to 40 and 60 to 120: e is 40, so the
    // last one is not trimmed but ripples. The named clip itself always stays, because each end
    // that counts towards e lies after its start.
    set.removeIf([&p, e](int32_t id) { return std::as_const(p).clip(id)->start >= e; });
    delta = clampFrames(delta);
    for (int32_t id : std::as_const(set)) {
        const Clip& c = *std::as_const(p).clip(id);
        if (startEdge) {
            delta = std::min(delta, c.length - 1);
            delta = std::max(delta, -p.startRoom(c));
        } else {
            delta = std::max(delta, 1 - c.length);
            delta = std::min(delta, p.endRoom(c));
        }
    }
    if (delta == 0)
        return;
    // A start edge moved later shortens the clip, so its sign is turned here: delta 10 on a start
    // edge is a growth of -10.
    const int64_t growth = startEdge ? -delta : delta;
    p.setRippleTracks(QSet<int32_t>(all.cbegin(), all.cend()));
    // Growing clips need the following ones out of the way first. A shrinking trim does it the
    // other way round below: edges first, then the ripple closes the gap, by no more than
    // rippleRoom allows.
    if (growth > 0)
        p.rippleShift(e, growth);
    for (int32_t id : std::as_const(set)) {
        Clip& c = *p.clip(id);
        if (startEdge) {
            // Putting the start back leaves only the in-point and length changed: a clip at 100
            // with length 50 and delta 10 stays at 100 with length 40.
            const int64_t start = c.start;
            moveStartEdge(c, delta);
            c.start = start;
        } else {
            moveEndEdge(c, delta);
        }
    }
    if (growth < 0)
        p.rippleShift(e, -std::min(p.rippleRoom(e), -growth));
    // The ripple tracks are state on the project that was set for this one edit, so they must not
    // outlive it.
    p.rippleTracks.clear();
    p.sortClips();
}

} // namespace

// A reversed clip shows its latest source frames first, so its start edge grows into the source
// after the shown range and its end edge into the source before in.
int64_t Project::startRoom(const Clip& c) const { return sourceRoom(*this, c, !c.reverse); }

int64_t Project::endRoom(const Clip& c) const { return sourceRoom(*this, c, c.reverse); }

// The linked clips share one delta, and the tightest limit wins. For a clip at 100 with the
// previous end at 90 and a startRoom of 4, a delta of -20 becomes -10 and then -4. Inwards, one
// frame of each clip must remain.
void Project::trimStart(int32_t clipId, int64_t delta, bool linked)
{
    const QList<int32_t> set = trimSet(*this, clipId, linked);
    delta = clampFrames(delta);
    for (int32_t id : set) {
        const Clip& c = *std::as_const(*this).clip(id);
        if (delta <= 0) {
            delta = std::max(delta, previousEndOnTrack(*this, c, c.start) - c.start);
            delta = std::max(delta, -startRoom(c));
        } else {
            delta = std::min(delta, c.length - 1);
        }
    }
    if (delta == 0)
        return;
    for (int32_t id : set)
        moveStartEdge(*clip(id), delta);
    sortClips();
}

void Project::trimEnd(int32_t clipId, int64_t delta, bool linked)
{
    const QList<int32_t> set = trimSet(*this, clipId, linked);
    delta = clampFrames(delta);
    for (int32_t id : set) {
        const Clip& c = *std::as_const(*this).clip(id);
        if (delta < 0) {
            delta = std::max(delta, 1 - c.length);
        } else {
            // Growth stops at the next clip on the track or at the end of the source, whichever
            // comes first, and is never turned into a shrink.
            delta = std::min(delta, subFrames(nextStartOnTrack(*this, c, clipEnd(c)), clipEnd(c)));
            delta = std::max<int64_t>(0, std::min(delta, endRoom(c)));
        }
    }
    if (delta == 0)
        return;
    for (int32_t id : set)
        moveEndEdge(*clip(id), delta);
}

void Project::trimEdge(int32_t clipId, bool endEdge, int64_t delta)
{
    if (endEdge)
        trimEnd(clipId, delta, true);
    else
        trimStart(clipId, delta, true);
}

void Project::rippleTrimEnd(int32_t clipId, int64_t delta, bool linked)
{
    rippleTrim(*this, clipId, delta, linked, false);
}

void Project::rippleTrimStart(int32_t clipId, int64_t delta, bool linked)
{
    rippleTrim(*this, clipId, delta, linked, true);
}

// Moves the cut between this clip and the one starting at its end, so what one gains the other
// loses. False means no such cut or a locked track; true is also returned when the limits leave
// nothing to move.
bool Project::rollEdit(int32_t clipId, int64_t delta)
{
    const qsizetype l = indexOfClip(clips, clipId);
    if (l < 0)
        return false;
    const auto rightOf = [this](qsizetype left) {
        const Clip& L = clips.at(left);
        qsizetype found = -1;
        for (qsizetype i = 0; i < clips.size(); ++i) {
            const Clip& c = clips.at(i);
            if (i != left && c.track == L.track && c.start == clipEnd(L))
                found = i;
        }
        return found;
    };
    const qsizetype r = rightOf(l);
    if (r < 0 || lockedTrack(*this, clips.at(l).track))
        return false;
    QList<std::pair<qsizetype, qsizetype>> pairs {{l, r}};
    const int32_t leftLink = clips.at(l).link;
    const int32_t rightLink = clips.at(r).link;
    // A linked pair rolls along only where the two partners also meet on one unlocked track. The
    // pairs hold list indexes, so the list must not be sorted until all edges have moved.
    if (leftLink != 0 && rightLink != 0) {
        for (qsizetype i = 0; i < clips.size(); ++i) {
            const Clip& lx = clips.at(i);
            if (i == l || lx.link != leftLink || lockedTrack(*this, lx.track))
                continue;
            for (qsizetype j = 0; j < clips.size(); ++j) {
                const Clip& rx = clips.at(j);
                if (j != r && rx.link == rightLink && rx.track == lx.track && rx.start == clipEnd(lx))
                    pairs.append({i, j});
            }
        }
    }
    delta = clampFrames(delta);
    for (const auto& [a, b] : std::as_const(pairs)) {
        const Clip& left = clips.at(a);
        const Clip& right = clips.at(b);
        // Moving back shortens the left clip, to one frame at least, and uses source before the
        // right clip's start edge; moving forward is the mirror image. A left length of 5 and a
        // startRoom of 3 turn -10 into -3.
        if (delta < 1)
            delta = std::max({delta, 1 - left.length, -startRoom(right)});
        else
            delta = std::min({delta, right.length - 1, endRoom(left)});
    }
    if (delta != 0) {
        for (const auto& [a, b] : std::as_const(pairs)) {
            moveEndEdge(clips[a], delta);
            moveStartEdge(clips[b], delta);
        }
        sortClips();
    }
    return true;
}

bool Project::extendEdit(int32_t clipId, int64_t frame)
{
    const Clip* c = clip(clipId);
    if (!c)
        return false;
    // These are copied because the roll or trim may reorder the list, and the last step compares
    // against them to tell whether the clip really changed.
    const int64_t start = c->start;
    const int64_t length = c->length;
    const int64_t end = clipEnd(*c);
    const int32_t trackId = c->track;
    // Inside the clip the nearer edge moves, and a tie goes to the start. For a clip from 100 to
    // 200, frame 160 moves the end and frame 150 the start.
    const bool endEdge = frame >= end || (frame > start && subFrames(end, frame) < subFrames(frame, start));
    if (endEdge) {
        const bool neighbour = std::any_of(clips.cbegin(), clips.cend(), [&](const Clip& o) {
            return o.id != clipId && o.track == trackId && o.start == end;
        });
        if (neighbour)
            rollEdit(clipId, subFrames(frame, end));
        else
            trimEnd(clipId, subFrames(frame, end), true);
    } else {
        int32_t before = 0;
        for (const Clip& o : std::as_const(clips)) {
            if (o.id != clipId && o.track == trackId && clipEnd(o) == start)
                before = o.id;
        }
        if (before != 0)
            rollEdit(before, subFrames(frame, start));
        else
            trimStart(clipId, subFrames(frame, start), true);
    }
    const Clip* after = clip(clipId);
    return after && (after->start != start || after->length != length);
}

// Finds the nearest clip edge strictly before or after the playhead over all editable tracks. With
// clips at 0 to 100 and 40 to 80 and the playhead at 60, the previous cut is 40. Unless the
// playhead is inside some clip the result is -1 and clipId is left untouched. Of equal edges, the
// first in list order names the owner.
int64_t Project::playheadCut(int64_t playhead, bool previous, int32_t* clipId) const
{
    bool inside = false;
    bool found = false;
    int64_t cut = 0;
    int32_t owner = 0;
    for (const Clip& c : std::as_const(clips)) {
        if (!editableTrack(*this, c.track))
            continue;
        const int64_t end = clipEnd(c);
        if (c.start < playhead && playhead < end)
            inside = true;
        for (int64_t edge : {c.start, end}) {
            if (previous ? edge < playhead : edge > playhead) {
                if (!found || (previous ? edge > cut : edge < cut)) {
                    cut = edge;
                    owner = c.id;
                }
                found = true;
            }
        }
    }
    if (!inside || !found)
        return -1;
    if (clipId)
        *clipId = owner;
    return cut;
}

// Either way the result is the lower end of the removed range, or -1 when there was no cut.
int64_t Project::trimToPlayhead(int64_t playhead, bool previous)
{
    const int64_t cut = playheadCut(playhead, previous);
    if (cut < 0)
        return -1;
    if (previous) {
        removeRange(cut, playhead);
        return cut;
    }
    removeRange(playhead, cut);
    return playhead;
}

bool Project::splitClip(int32_t clipId, int64_t frame)
{
    // The clips to cut, found in the chunks that can hold their ids, are cut
    // from the last: a cut appends its second part and moves none before it.
    std::vector<qsizetype> places;
    clips.forEachWithIds(ClipList::sortedIds(withLinked({clipId})),
                         [&](const Clip &, qsizetype place) { places.push_back(place); });
    QHash<int32_t, int32_t> linkMap;
    bool cut = false;
    for (auto place = places.crbegin(); place != places.crend(); ++place) {
        const Clip &c = clips.at(*place);
        if (c.start < frame && frame < clipEnd(c) && !lockedTrack(*this, c.track)) {
            splitClipAtIndex(*place, frame, takeId(), linkMap, nextId);
            cut = true;
        }
    }
    sortClips();
    return cut;
}

int Project::splitClipAt(int32_t clipId, const QList<int64_t>& offsets)
{
    const Clip* c = clip(clipId);
    if (!c)
        return 0;
    const int64_t s = c->start;
    QList<int64_t> order = offsets;
    // The last offset is cut first because the first part keeps the clip's id. For a clip at 100
    // with offsets 10 and 30, cutting at 110 first would leave nothing under this id to cut at
    // 130. A repeated offset then falls on the clip's end and is not counted.
    std::sort(order.begin(), order.end(), std::greater<int64_t>());
    int cuts = 0;
    for (int64_t offset : std::as_const(order)) {
        if (splitClip(clipId, addFrames(s, offset)))
            ++cuts;
    }
    return cuts;
}

int Project::cutAll(int64_t frame)
{
    QHash<int32_t, int32_t> linkMap;
    int cuts = 0;
    // Cuts append their second parts, so walking backwards keeps the indexes ahead valid and never
    // visits a new part.
    for (qsizetype i = clips.size() - 1; i >= 0; --i) {
        const Clip& c = clips.at(i);
        if (editableTrack(*this, c.track) && c.start < frame && frame < clipEnd(c)) {
            splitClipAtIndex(i, frame, takeId(), linkMap, nextId);
            ++cuts;
        }
    }
    sortClips();
    return cuts;
}

bool Project::joinClips(int32_t clipId)
{
    bool joined = false;
    for (int32_t aId : editableInOrder(*this, withLinked({clipId}))) {
        // Looked up anew on each pass, since a join removes a clip: indexes shift, and this id may
        // itself have been joined to the clip before it.
        const qsizetype a = indexOfClip(clips, aId);
        if (a < 0)
            continue;
        const Clip& A = clips.at(a);
        const Media* m = mediaById(A.media);
        const bool still = m && m->still;
        qsizetype b = -1;
        for (qsizetype i = 0; i < clips.size(); ++i) {
            const Clip& B = clips.at(i);
            if (B.id == A.id || B.track != A.track || B.media != A.media || B.start != clipEnd(A)
                || !(B.speed == A.speed) || B.reverse != A.reverse || B.enabled != A.enabled)
                continue;
            // Counts the source frames skipped between the two clips; one frame either way is
            // accepted. With A showing 40 source frames from 10, B may begin at 49, 50 or 51. In
            // reverse, B holds the earlier source, so its end must meet A's in-point.
            const int64_t t = A.reverse ? A.in - addFrames(B.in, B.sourceLength())
                                        : B.in - addFrames(A.in, A.sourceLength());
            if (still || (t > -2 && t < 2)) {
                b = i;
                break;
            }
        }
        if (b < 0)
            continue;
        // A copy, because B's values are still needed while the list is being changed.
        const Clip B = clips.at(b);
        Clip& target = clips[a];
        target.length = addFrames(target.length, B.length);
        if (target.reverse)
            target.in = B.in;
        clips.removeAt(b);
        joined = true;
    }
    return joined;
}

} // namespace editor
