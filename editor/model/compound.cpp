// Compound clips: clips gathered into a sequence of their own, and broken apart again.
#include "editor/model/compound.h"
#include "editor/model/generators.h"

#include "editor/model/editsupport.h"

#include <QCoreApplication>
#include <QHash>

namespace editor {

using namespace edit;

// Gathers clips into a new sequence shown by one nested clip, and does the reverse. nestClips
// copies the clips into the sequence, removes the originals and places the nested clip over their
// span. breakApart first runs all its checks, then replaces the nested clip and its linked clips
// with trimmed copies of what it showed. When it refuses, it hands back a short code that
// breakApartMessage turns into translated text.
QString breakApartMessage(const QString& code)
{
    // The codes must match the strings breakApart passes to refuse, letter for letter; a code not
    // listed here yields an empty message.
    static const struct {
        const char* code;
        const char* text;
    } texts[] = {
        {"not a nested clip", QT_TRANSLATE_NOOP("CompoundClips", "Select a compound or nested clip to break apart")},
        {"multicam", QT_TRANSLATE_NOOP("CompoundClips", "A multicam clip is switched between cameras, not broken apart")},
        {"retimed", QT_TRANSLATE_NOOP("CompoundClips", "Set the clip back to normal speed before breaking it apart")},
        {"locked", QT_TRANSLATE_NOOP("CompoundClips", "The clip lies on a locked track")},
        {"empty", QT_TRANSLATE_NOOP("CompoundClips", "The clip shows no part of its sequence")},
    };
    for (const auto& t : texts) {
        if (code == QLatin1String(t.code))
            return QCoreApplication::translate("CompoundClips", t.text);
    }
    return {};
}

// Returns the id of the first clip placed, or 0. If no editable clip on an existing track remains
// after linked clips are added, it returns before anything changes.
int32_t Project::nestClips(const QSet<int32_t>& ids, const QString& name)
{
    const QList<int32_t> keptOrder = editableInOrder(*this, withLinked(ids));
    QSet<int32_t> kept;
    for (int32_t id : keptOrder) {
        if (track(clip(id)->track))
            kept.insert(id);
    }
    if (kept.isEmpty())
        return 0;
    int64_t first = UnboundedFrames;
    int64_t end = 0;
    for (int32_t id : std::as_const(kept)) {
        const Clip& c = *std::as_const(*this).clip(id);
        first = std::min(first, c.start);
        end = std::max(end, clipEnd(c));
    }
    const int32_t sequence = addSequence(name, false);
    // s is a working copy: tracks and clips are added to it, and the loop further down writes it
    // back over the stored sequence. Without that step the gathered clips would be lost.
    Sequence s;
    for (const Sequence& stored : std::as_const(sequences)) {
        if (stored.id == sequence)
            s = stored;
    }
    const QList<int32_t> video = trackIds(0);
    const QList<int32_t> audio = trackIds(1);
    qsizetype lowVideo = -1;
    qsizetype lowAudio = -1;
    const auto tracksOf = [&s](int kind) {
        QList<int32_t> out;
        for (const Track& t : std::as_const(s.tracks)) {
            if (t.kind == kind)
                out.append(t.id);
        }
        return out;
    };
    for (const Clip& c : std::as_const(clips)) {
        if (!kept.contains(c.id))
            continue;
        const bool isVideo = video.contains(c.track);
        const int kind = isVideo ? 0 : 1;
        const qsizetype p = std::max<qsizetype>(0, (isVideo ? video : audio).indexOf(c.track));
        // Tracks are added until index p exists, so a clip keeps its height in the stack: one on
        // the third video track lands on the third video track inside, even if the lower two stay
        // empty.
        while (tracksOf(kind).size() <= p) {
            Track t;
            t.id = takeId();
            t.kind = kind;
            if (kind == 0) {
                // A new video track goes in before the first track of another kind, which puts it
                // above the existing video tracks in index order.
                const auto it = std::find_if(s.tracks.cbegin(), s.tracks.cend(), [](const Track& x) { return x.kind != 0; });
                s.tracks.insert(it - s.tracks.cbegin(), t);
            } else {
                s.tracks.append(t);
            }
        }
        // The copy keeps its id, link and parent, so references among the gathered clips still
        // match. Only its track and start change: clips at 100 and 150 move to 0 and 50.
        Clip copy = c;
        copy.start = c.start - first;
        copy.track = tracksOf(kind).at(p);
        s.clips.append(copy);
        qsizetype& low = isVideo ? lowVideo : lowAudio;
        low = low < 0 ? p : std::min(low, p);
    }
    for (Sequence& stored : sequences) {
        if (stored.id == sequence)
            stored = s;
    }
    // The originals go first, then the nested clip takes over their span from first to end, on the
    // lowest video and audio tracks they used. A track of 0 means no clip of that kind was
    // gathered.
    clips.removeIf([&kept](const Clip& c) { return kept.contains(c.id); });
    const QList<int32_t> placed = placeMedia(sequenceMedia(sequence), 0, end - first, first,
                                             lowVideo >= 0 ? video.at(lowVideo) : 0,
                                             lowAudio >= 0 ? audio.at(lowAudio) : 0, false);
    return placed.isEmpty() ? 0 : placed.first();
}

// Returns the ids of the new pieces, or an empty list with the code in refusal, which may be null.
// Every refusal comes before the first change to the project. The nested sequence itself stays
// stored.
QList<int32_t> Project::breakApart(int32_t clipId, QString* refusal)
{
    const auto refuse = [refusal](const char* code) {
        if (refusal)
            *refusal = QString::fromLatin1(code);
        return QList<int32_t> {};
    };
    const Clip* found = clip(clipId);
    const Media* m = found ? mediaById(found->media) : nullptr;
    // The entry must name a stored sequence: opening an unknown one would leave
    // the open sequence in place, and its own clips would come back as pieces.
    const bool stored = m && std::any_of(sequences.cbegin(), sequences.cend(),
                                         [m](const Sequence& s) { return s.id == m->sequence; });
    if (!m || !isSequenceMedia(*m) || !stored || m->sequence == sequenceId)
        return refuse("not a nested clip");
    if (angleCount(m->id) >= 1)
        return refuse("multicam");
    // The pieces are placed by a plain shift, which holds only if one nested frame equals one
    // sequence frame.
    if (found->isRetimed())
        return refuse("retimed");
    const QSet<int32_t> group = withLinked({clipId});
    for (const Clip& c : std::as_const(clips)) {
        if ((c.id == clipId && !editableTrack(*this, c.track)) || (group.contains(c.id) && lockedTrack(*this, c.track)))
            return refuse("locked");
    }
    // A copy, because found points into clips, and the group is removed from there before the
    // pieces are made.
    const Clip nested = *found;
    const Project inner = projectForSequence(*this, m->sequence, -1);
    const QList<int32_t> innerVideo = inner.trackIds(0);
    const QList<int32_t> innerAudio = inner.trackIds(1);
    // The window of inner frames the clip shows, end excluded. A 50-frame clip at 100 with in = 20
    // shows 20 up to 70, and the offset below, 80, takes inner frame 20 back to 100.
    const int64_t from = nested.in;
    const int64_t to = clipEnd(nested) - nested.start + nested.in;
    const auto overlaps = [from, to](const Clip& c) { return c.start < to && from < clipEnd(c); };
    // The lowest inner tracks with something inside the window. They line up with the nested
    // clip's own tracks, so empty tracks beneath them don't push the pieces upward.
    qsizetype lowV = -1;
    qsizetype lowA = -1;
    for (const Clip &c : std::as_const(inner.clips)) {
        if (!overlaps(c))
            continue;
        if (const qsizetype v = innerVideo.indexOf(c.track); v >= 0)
            lowV = lowV < 0 ? v : std::min(lowV, v);
        else if (const qsizetype a = innerAudio.indexOf(c.track); a >= 0)
            lowA = lowA < 0 ? a : std::min(lowA, a);
    }
    if (lowV < 0 && lowA < 0)
        return refuse("empty");

    int32_t soundTrack = 0;
    for (const Clip& c : std::as_const(clips)) {
        if (group.contains(c.id) && trackKind(*this, c.track) == 1) {
            soundTrack = c.track;
            break;
        }
    }
    // This must come before mapTrack runs, or the nested clip would make its own track count as
    // busy.
    clips.removeIf([&group](const Clip& c) { return group.contains(c.id); });

    const int64_t offset = nested.start - nested.in;
    QHash<int32_t, int32_t> trackMap;
    QSet<int32_t> usedTracks;
    // Picks one outer track per inner track and remembers it, so clips that shared a track still
    // do. A new track is added when the matching one is missing, not editable, occupied during the
    // nested clip's span or already taken by another inner track.
    const auto mapTrack = [&](int32_t innerTrack) {
        if (const auto it = trackMap.constFind(innerTrack); it != trackMap.cend())
            return *it;
        const bool isVideo = innerVideo.contains(innerTrack);
        const int kind = isVideo ? 0 : 1;
        const qsizetype n = (isVideo ? innerVideo : innerAudio).indexOf(innerTrack);
        const QList<int32_t> here = trackIds(kind);
        qsizetype base;
        qsizetype low;
        if (isVideo) {
            base = here.indexOf(nested.track);
            low = lowV;
        } else {
            base = std::max<qsizetype>(0, here.indexOf(soundTrack));
            low = std::max<qsizetype>(0, lowA);
        }
        // Keeps the spacing between tracks: with the nested clip on video index 1 and the lowest
        // used inner index 0, inner index 2 goes to index 3.
        const qsizetype at = base + n - low;
        int32_t chosen = 0;
        if (n >= 0 && at >= 0 && at < here.size()) {
            const int32_t candidate = here.at(at);
            const bool busy = std::any_of(clips.cbegin(), clips.cend(), [&](const Clip& c) {
                return c.track == candidate && c.start < clipEnd(nested) && nested.start < clipEnd(c);
            });
            if (editableTrack(*this, candidate) && !busy && !usedTracks.contains(candidate))
                chosen = candidate;
        }
        if (chosen == 0)
            chosen = addTrack(kind);
        usedTracks.insert(chosen);
        trackMap.insert(innerTrack, chosen);
        return chosen;
    };

    QList<int32_t> made;
    QHash<int32_t, int32_t> idMap;
    QHash<int32_t, int32_t> linkMap;
    for (const Clip &c : std::as_const(inner.clips)) {
        if (!overlaps(c))
            continue;
        Clip piece = c;
        piece.id = takeId();
        idMap.insert(c.id, piece.id);
        // Frames cut off at either side of the window. For a window of 20 to 70, an inner clip
        // from 10 to 110 loses 10 at the head and 40 at the tail, leaving 50.
        const int64_t head = std::max<int64_t>(0, from - c.start);
        const int64_t tail = std::max<int64_t>(0, clipEnd(c) - to);
        if (head > 0) {
            // A forward clip starts later in its source when its head is cut: 10 frames at speed 2
            // move in by 20. A reversed clip plays its in point last, so there the tail cut moves
            // it instead.
            if (!c.reverse)
                piece.in = addFrames(piece.in, nearest(double(head) * c.speed));
            piece.transition = Transition();
        }
        if (tail > 0 && c.reverse)
            piece.in = addFrames(piece.in, nearest(double(tail) * c.speed));
        piece.start = addFrames(c.start + head, offset);
        piece.length = c.length - head - tail;
        piece.track = mapTrack(c.track);
        if (piece.link != 0) {
            // Each inner link group gets one fresh number, so pieces stay linked to each other
            // without joining a group that already uses the old number.
            auto it = linkMap.find(piece.link);
            if (it == linkMap.end())
                it = linkMap.insert(piece.link, takeId());
            piece.link = *it;
        }
        clips.append(piece);
        made.append(piece.id);
    }
    QHash<int32_t, int> linkCount;
    for (const Clip& c : std::as_const(clips)) {
        if (c.link != 0)
            ++linkCount[c.link];
    }
    const QSet<int32_t> pieces(made.cbegin(), made.cend());
    // A second pass, since a parent may come later in the list than its child and idMap is
    // complete only now. A parent outside the window becomes 0, and a link whose partners were all
    // left out is cleared.
    clips.updateIf([&pieces](const Clip &c) { return pieces.contains(c.id); },
                   [&](Clip &c) {
                       if (c.parent != 0)
                           c.parent = idMap.value(c.parent, 0);
                       if (c.link != 0 && linkCount.value(c.link) < 2)
                           c.link = 0;
                   });
    // Pieces were appended at the end, so the list has to be put back in order.
    sortClips();
    return made;
}

} // namespace editor
