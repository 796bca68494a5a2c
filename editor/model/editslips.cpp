// Slips, slides, J- and L-cuts and replace edits: the sequence keeps its length.
#include "editor/model/editsupport.h"
#include "editor/model/generators.h"

namespace editor {

using namespace edit;

// A positive delta shows later source; start and length stay as they are. The loop narrows delta
// to the range of each linked clip and writes come last, so the whole set slips by one amount or
// nothing changes. A still, a clip without media or a locked track stops the slip for all of them.
void Project::slipClip(int32_t clipId, int64_t delta)
{
    const QSet<int32_t> set = withLinked({clipId});
    QList<int32_t> order;
    QList<std::pair<int64_t, int64_t>> bounds;
    delta = clampFrames(delta);
    for (const Clip& c : std::as_const(clips)) {
        if (!set.contains(c.id) || order.contains(c.id))
            continue;
        const Media* m = mediaById(c.media);
        if (!m || m->still || lockedTrack(*this, c.track))
            return;
        // A clip with in 20 that shows 50 source frames of a 100-frame file may slip by -20 to 30.
        // For a clip already running past the file the upper bound could fall below the lower one,
        // so it is raised to it.
        const int64_t lower = -c.in;
        const int64_t upper = std::max(lower, subFrames(subFrames(mediaFrames(*m), c.in), c.sourceLength()));
        if (delta > upper)
            delta = upper;
        else if (delta < lower)
            delta = lower;
        order.append(c.id);
        bounds.append({lower, upper});
    }
    // Linked clips whose ranges leave no common slip (one already runs past
    // the end of its file) would otherwise take an in-point before the file.
    for (const auto& [lower, upper] : std::as_const(bounds)) {
        if (delta < lower || delta > upper)
            return;
    }
    if (delta == 0)
        return;
    for (int32_t id : std::as_const(order))
        clip(id)->in = addFrames(clip(id)->in, delta);
}

// The clip keeps its in-point and length; the clips touching it on its track take up the move at
// their facing edges, so both joins stay closed. One delta serves the linked set. Each clip in
// turn may cut it down, to 0 at the least, but never turn its direction.
bool Project::slideClip(int32_t clipId, int64_t delta)
{
    struct Slide {
        int32_t clip;
        int32_t previous;
        int32_t next;
    };
    QList<Slide> slides;
    delta = clampFrames(delta);
    for (int32_t id : editableInOrder(*this, withLinked({clipId}))) {
        const Clip& c = *std::as_const(*this).clip(id);
        if (!editableTrack(*this, c.track))
            continue;
        const int64_t end = clipEnd(c);
        Slide s {id, 0, 0};
        for (const Clip& o : std::as_const(clips)) {
            if (o.id == id || o.track != c.track)
                continue;
            if (clipEnd(o) == c.start)
                s.previous = o.id;
            if (o.start == end)
                s.next = o.id;
        }
        const Clip* p = s.previous ? clip(s.previous) : nullptr;
        const Clip* n = s.next ? clip(s.next) : nullptr;
        if (delta <= 0) {
            // A touching clip before this one may shrink to one frame; without one, the move stops
            // where the gap ends. A previous length of 10 turns -15 into -9, and a next clip with
            // a startRoom of 4 then turns it into -4.
            delta = std::max(delta, p ? 1 - p->length : previousEndOnTrack(*this, c, c.start) - c.start);
            if (n)
                delta = std::max(delta, -startRoom(*n));
        } else {
            delta = std::min(delta, n ? n->length - 1 : subFrames(nextStartOnTrack(*this, c, end), end));
            if (p)
                delta = std::min(delta, endRoom(*p));
        }
        slides.append(s);
    }
    if (slides.isEmpty() || delta == 0)
        return false;
    for (const Slide& s : std::as_const(slides)) {
        Clip& c = *clip(s.clip);
        c.start = addFrames(c.start, delta);
        if (s.previous)
            moveEndEdge(*clip(s.previous), delta);
        if (s.next)
            moveStartEdge(*clip(s.next), delta);
    }
    sortClips();
    return true;
}

// A J-cut takes the nearest cut after the frame, otherwise the nearest one before it, and rolls it
// to the frame. With the frame at 100 and cuts at 110 and 130, a J-cut rolls the one at 110 by
// -10. A cut on the frame itself does not count. The result is the signed distance really rolled,
// which the clips' room may shorten.
int64_t Project::makeSplitEdit(const QSet<int32_t>& ids, int64_t frame, bool jCut)
{
    // Cuts lie within the frame range, so a playhead beyond it finds the same
    // cut, and the distances below stay within 64 bits.
    frame = clampFrames(frame);
    bool found = false;
    int64_t cut = 0;
    int32_t left = 0;
    int32_t right = 0;
    const auto consider = [&](int64_t at, int32_t l, int32_t r) {
        if (at < 0 || (jCut ? at <= frame : at >= frame))
            return;
        const int64_t distance = jCut ? at - frame : frame - at;
        if (found && distance >= (jCut ? cut - frame : frame - cut))
            return;
        found = true;
        cut = at;
        left = l;
        right = r;
    };
    for (int32_t id : editableInOrder(*this, ids)) {
        const Clip& s = *std::as_const(*this).clip(id);
        if (trackKind(*this, s.track) != 1)
            continue;
        for (const Clip& t : std::as_const(clips)) {
            if (t.id == s.id || t.track != s.track)
                continue;
            if (clipEnd(s) == t.start)
                consider(clipEnd(s), s.id, t.id);
            else if (s.start == clipEnd(t))
                consider(s.start, t.id, s.id);
        }
    }
    if (!found)
        return 0;
    const int64_t before = clipEnd(*clip(left));
    const int32_t leftLink = clip(left)->link;
    const int32_t rightLink = clip(right)->link;
    // rollEdit takes linked pairs along only when both links are set, so clearing them keeps the
    // cuts on other tracks in place. It also sorts the list, so the clips are looked up again by
    // id to restore the links.
    clip(left)->link = 0;
    clip(right)->link = 0;
    rollEdit(left, subFrames(frame, cut));
    clip(left)->link = leftLink;
    clip(right)->link = rightLink;
    return clipEnd(*clip(left)) - before;
}

// All checks run before the first write, so false means that nothing was changed.
bool Project::replaceEdit(int32_t clipId, int32_t mediaId, int64_t sourceIn)
{
    const Clip* named = clip(clipId);
    const Media* m = mediaById(mediaId);
    if (!named || !m || (!m->hasVideo && !m->hasAudio) || (mediaId == named->media && sourceIn == named->in))
        return false;
    // A sequence that is the open one or holds it would nest the open sequence
    // in itself, and drawing it would never end.
    if (isSequenceMedia(*m) && nests(m->sequence, sequenceId))
        return false;
    const QSet<int32_t> set = withLinked({clipId});
    const int64_t in = m->still || sourceIn < 1 ? 0 : std::min(sourceIn, UnboundedFrames);
    const int64_t frames = mediaFrames(*m);
    QList<int32_t> order;
    for (const Clip& c : std::as_const(clips)) {
        if (set.contains(c.id) && !order.contains(c.id))
            order.append(c.id);
    }
    if (order.size() != set.size())
        return false;
    for (int32_t id : std::as_const(order)) {
        const Clip& c = *std::as_const(*this).clip(id);
        if (!editableTrack(*this, c.track))
            return false;
        const bool picture = trackKind(*this, c.track) == 0;
        if (picture && !m->hasVideo)
            return false;
        // New media must cover what the clip shows: in 30 with 50 source frames needs 80. Sound
        // clips skip this when the media has no sound, since they are removed below.
        if (!m->still && (picture || m->hasAudio) && frames < addFrames(in, c.sourceLength()))
            return false;
    }
    QSet<int32_t> dropped;
    for (int32_t id : std::as_const(order)) {
        Clip& c = *clip(id);
        const bool picture = trackKind(*this, c.track) == 0;
        if (!picture && !m->hasAudio) {
            dropped.insert(id);
            continue;
        }
        // This needs the old in-point, so it runs before in is overwritten: going from 10 to 40
        // shifts the keys by 30.
        if (!c.reverse)
            c.fx->shiftKeys(subFrames(in, c.in));
        c.media = mediaId;
        c.in = in;
        c.markers.clear();
        c.angle = 0;
    }
    if (!m->hasAudio) {
        clips.removeIf([&dropped](const Clip& c) { return dropped.contains(c.id); });
        for (int32_t id : std::as_const(order)) {
            if (Clip* c = clip(id))
                c->link = 0;
        }
    }
    return true;
}

} // namespace editor
