// Putting media on the timeline, taking clips off, moving, copying and closing holes.
#include "editor/model/editsupport.h"

#include <QHash>

namespace editor {

using namespace edit;

// Returns the new ids, video before audio, or nothing when refused. Every refusal comes before the
// first change, so the project is then untouched. Track 0 means that part isn't placed.
QList<int32_t> Project::placeMedia(int32_t mediaId, int64_t sourceIn, int64_t length, int64_t start,
                                   int32_t videoTrack, int32_t audioTrack, bool insert)
{
    const Media* m = mediaById(mediaId);
    if (!m || length <= 0)
        return {};
    if (!m->hasVideo)
        videoTrack = 0;
    if (!m->hasAudio)
        audioTrack = 0;
    if (videoTrack == 0 && audioTrack == 0)
        return {};
    // Nothing is put onto a track that is missing or locked.
    if ((videoTrack != 0 && !editableTrack(*this, videoTrack)) || (audioTrack != 0 && !editableTrack(*this, audioTrack)))
        return {};
    start = std::clamp<int64_t>(start, 0, UnboundedFrames);
    length = std::min(length, UnboundedFrames);
    sourceIn = std::clamp<int64_t>(sourceIn, 0, UnboundedFrames);
    if (insert) {
        // insertSpace reads rippleTracks through rippleTrackSet, so the target tracks are named
        // just for this call, and 0, the unplaced part, is taken out.
        rippleTracks = {videoTrack, audioTrack};
        rippleTracks.remove(0);
        insertSpace(start, length);
        rippleTracks.clear();
    } else {
        for (int32_t t : {videoTrack, audioTrack}) {
            if (t != 0)
                clearTrackRange(t, start, addFrames(start, length));
        }
    }
    // Only a pair is linked; a single clip keeps link 0.
    const int32_t link = videoTrack != 0 && audioTrack != 0 ? takeId() : 0;
    QList<int32_t> made;
    for (int32_t t : {videoTrack, audioTrack}) {
        if (t == 0)
            continue;
        Clip c;
        c.id = takeId();
        c.media = mediaId;
        c.track = t;
        c.start = start;
        c.length = length;
        c.in = sourceIn;
        c.link = link;
        clips.append(c);
        made.append(c.id);
    }
    sortClips();
    return made;
}

// Linked partners go too, but clips on locked tracks stay. With ripple, what follows closes up by
// the removed span, or by less where a remaining clip leaves less room.
void Project::removeClips(const QSet<int32_t>& ids, bool ripple)
{
    const QList<int32_t> set = editableInOrder(*this, withLinked(ids));
    if (set.isEmpty())
        return;
    const QSet<int32_t> gone(set.cbegin(), set.cend());
    int64_t lo = UnboundedFrames;
    int64_t hi = 0;
    for (const Clip *c : clipsWithIds(gone)) {
        lo = std::min(lo, c->start);
        hi = std::max(hi, clipEnd(*c));
    }
    // Must come before the removal, since it finds the tracks through the clips.
    if (ripple)
        setRippleTracks(gone);
    clips.removeIfWithIds(ClipList::sortedIds(gone), [&gone](const Clip &c) { return gone.contains(c.id); });
    if (ripple && lo < hi) {
        int64_t f = hi - lo;
        const QSet<int32_t> rippled = rippleTrackSet(*this);
        // Measured after the removal. If 100 to 150 and 300 to 350 go while a clip at 200 stays,
        // the span is 250, but the room from an earlier end at 100 is 100, so everything moves by
        // 100 and spacing is kept.
        if (int64_t room = 0; roomAfter(*this, rippled, lo, room))
            f = std::min(f, room);
        if (f > 0) {
            changeRippled(clips, rippled, lo, [f](Clip &c) { c.start = std::max<int64_t>(0, c.start - f); });
            // Markers inside the removed span stay, and later ones can pass them: with a span of
            // 100 to 150, a marker at 160 lands on 110, before one at 120. Hence the sort.
            for (Marker& m : markers) {
                if (m.frame >= hi)
                    m.frame = std::max<int64_t>(0, m.frame - f);
            }
            sortMarkers(markers);
            sortClips();
        }
    }
    rippleTracks.clear();
}

// All or nothing: one use on a locked track, here or in any sequence, leaves the clips and the
// media entry alone. That is why all lists are checked before the first removal.
void Project::removeClipsOfMedia(int32_t mediaId)
{
    // Clips on locked tracks are kept, and with them the entry they show.
    const auto lockedUse = [mediaId](const ClipList &list, const QList<Track> &tracks) {
        for (const Clip& c : list) {
            if (c.media != mediaId)
                continue;
            for (const Track& t : tracks) {
                if (t.id == c.track && t.locked)
                    return true;
            }
        }
        return false;
    };
    if (lockedUse(clips, tracks))
        return;
    for (const Sequence& s : std::as_const(sequences)) {
        if (lockedUse(s.clips, s.tracks))
            return;
    }
    const auto uses = [mediaId](const Clip& c) { return c.media == mediaId; };
    clips.removeIf(uses);
    for (Sequence& s : sequences)
        s.clips.removeIf(uses);
    media.removeIf([mediaId](const Media& m) { return m.id == mediaId; });
}

// Moves just the ids given, without adding linked partners. It works on copies, which replace the
// originals at the end.
void Project::moveClips(const QSet<int32_t>& ids, int64_t delta, int32_t anchor, int32_t trackDelta)
{
    QList<Clip> copies;
    for (const Clip *c : clipsWithIds(ids)) {
        if (editableTrack(*this, c->track))
            copies.append(*c);
    }
    if (copies.isEmpty())
        return;
    delta = clampFrames(delta);
    // The clips move together: none before frame 0, none past the last
    // position, so that their spacing is kept and they never pile up.
    int64_t lowest = UnboundedFrames;
    int64_t highest = 0;
    for (const Clip& c : std::as_const(copies)) {
        lowest = std::min(lowest, c.start);
        highest = std::max(highest, c.start);
    }
    // Starts of 20 and 50 with a delta of -30 move by -20, to 0 and 30.
    delta = std::clamp(delta, -lowest, std::max<int64_t>(0, UnboundedFrames - highest));

    // The anchor's track decides which kind of track trackDelta counts through. Clips on tracks of
    // another kind aren't in that list and keep their track.
    const Clip* a = clip(anchor);
    const Track* anchorTrack = a ? track(a->track) : nullptr;
    if (anchorTrack && trackDelta != 0) {
        const QList<int32_t> list = trackIds(anchorTrack->kind);
        qsizetype low = list.size();
        qsizetype high = -1;
        for (const Clip& c : std::as_const(copies)) {
            const qsizetype pos = list.indexOf(c.track);
            if (pos >= 0) {
                low = std::min(low, pos);
                high = std::max(high, pos);
            }
        }
        qsizetype d = trackDelta;
        if (high >= 0) {
            // The whole group must stay in the list: with four tracks and clips at positions 1 and
            // 2, a move of 3 becomes 1 and a move of -3 becomes -1.
            if (d > list.size() - high - 1)
                d = list.size() - high - 1;
            else if (d < -low)
                d = -low;
            // Nothing lands on a locked track: the clips then keep their tracks.
            for (const Clip& c : std::as_const(copies)) {
                const qsizetype pos = list.indexOf(c.track);
                // Once d is 0, the remaining tests look at the clips' own tracks, which were found
                // editable when copied.
                if (pos >= 0 && !editableTrack(*this, list.at(pos + d)))
                    d = 0;
            }
            for (Clip& c : copies) {
                const qsizetype pos = list.indexOf(c.track);
                if (pos >= 0)
                    c.track = list.at(pos + d);
            }
        }
    }
    QSet<int32_t> moved;
    for (Clip& c : copies) {
        c.start = addFrames(c.start, delta);
        moved.insert(c.id);
    }
    // The originals go first and the copies come back last, so clearing the targets cuts only
    // clips that aren't moving.
    clips.removeIfWithIds(ClipList::sortedIds(moved), [&moved](const Clip &c) { return moved.contains(c.id); });
    for (const Clip& c : std::as_const(copies))
        clearTrackRange(c.track, c.start, clipEnd(c));
    clips.append(copies);
    sortClips();
}

// The copies follow the whole group with its spacing kept: 10 to 30 and 40 to 60 give 60 to 80 and
// 90 to 110.
QList<int32_t> Project::duplicateClips(const QSet<int32_t>& ids)
{
    QList<Clip> copies;
    int64_t lo = UnboundedFrames;
    int64_t hi = 0;
    for (const Clip& c : std::as_const(clips)) {
        if (ids.contains(c.id) && editableTrack(*this, c.track)) {
            copies.append(c);
            lo = std::min(lo, c.start);
            hi = std::max(hi, clipEnd(c));
        }
    }
    if (copies.isEmpty())
        return {};
    // Maps old link numbers to new ones, so copies of linked clips are linked to each other and
    // not to the originals.
    QHash<int32_t, int32_t> links;
    QList<int32_t> made;
    for (Clip& c : copies) {
        c.id = takeId();
        c.start = addFrames(c.start, hi - lo);
        c.parent = 0;
        if (c.link != 0) {
            auto it = links.find(c.link);
            if (it == links.end())
                it = links.insert(c.link, takeId());
            c.link = *it;
        }
        // The copies aren't in the list yet, so they can't cut one another, and each begins no
        // earlier than the group's end, clear of the originals.
        clearTrackRange(c.track, c.start, clipEnd(c));
        made.append(c.id);
    }
    clips.append(copies);
    sortClips();
    return made;
}

void Project::setClipsEnabled(const QSet<int32_t>& ids, bool enabled)
{
    for (int32_t id : editableInOrder(*this, ids))
        clip(id)->enabled = enabled;
}

// Gives the clips a fresh number in place of any old link, which parts them from partners outside
// the set.
void Project::linkClips(const QSet<int32_t>& ids)
{
    const QList<int32_t> set = editableInOrder(*this, ids);
    if (ids.size() < 2 || set.size() < 2)
        return;
    const int32_t link = takeId();
    for (int32_t id : set)
        clip(id)->link = link;
}

// A partner that isn't in `ids` keeps its link number.
void Project::unlinkClips(const QSet<int32_t>& ids)
{
    for (int32_t id : editableInOrder(*this, ids))
        clip(id)->link = 0;
}

// Track 0 means all tracks. A clip running across the frame is taken, one ending exactly on it
// isn't.
QSet<int32_t> Project::selectForward(int64_t frame, int32_t trackId) const
{
    QSet<int32_t> out;
    for (const Clip &c : std::as_const(clips)) {
        if ((trackId == 0 || c.track == trackId) && clipEnd(c) > frame)
            out.insert(c.id);
    }
    return out;
}

// A gap is a stretch where no track has a clip, counted from frame 0. Spans 10 to 20, 15 to 30 and
// 40 to 50 give the gaps 0 to 10 and 30 to 40.
int Project::closeGaps()
{
    QList<std::pair<int64_t, int64_t>> spans;
    for (const Clip& c : std::as_const(clips))
        spans.append({c.start, clipEnd(c)});
    std::sort(spans.begin(), spans.end());
    QList<std::pair<int64_t, int64_t>> gaps;
    int64_t b = 0;
    for (const auto& [s, e] : std::as_const(spans)) {
        if (s > b)
            gaps.append({b, s});
        b = std::max(b, e);
    }
    // From the last gap back, so that the frames noted for earlier gaps still hold.
    for (qsizetype i = gaps.size() - 1; i >= 0; --i)
        rippleShift(gaps.at(i).second, gaps.at(i).first - gaps.at(i).second);
    return int(gaps.size());
}

// Touches the clips of ripple tracks only. Clearing comes first, so the clips shifted left find
// the range empty. A marker on `to` is kept and lands on `from`.
void Project::removeRange(int64_t from, int64_t to)
{
    if (from >= to)
        return;
    const QSet<int32_t> ripple = rippleTrackSet(*this);
    for (const Track& t : QList<Track>(tracks)) {
        if (ripple.contains(t.id))
            clearTrackRange(t.id, from, to);
    }
    markers.removeIf([from, to](const Marker& m) { return from <= m.frame && m.frame < to; });
    rippleShift(to, subFrames(from, to));
}

// Both ends count: a distance of 5 around frame 100 removes markers from 95 to 105.
void Project::removeMarkersNear(int64_t frame, int64_t distance)
{
    markers.removeIf([frame, distance](const Marker& m) {
        const int64_t d = subFrames(m.frame, frame);
        return d <= distance && -d <= distance;
    });
}

} // namespace editor
