// Multicam: a sequence with one video track per camera, shown one angle at a time.
#include "editor/model/editsupport.h"

#include <QHash>

namespace editor {

using namespace edit;

namespace {

// The last clip of the list linked to the picture and lying on a sound track.
qsizetype soundOf(const Project& p, const Clip& picture)
{
    qsizetype found = -1;
    if (picture.link == 0)
        return found;
    for (qsizetype i = 0; i < p.clips.size(); ++i) {
        const Clip& c = p.clips.at(i);
        if (c.link == picture.link && c.id != picture.id && trackKind(p, c.track) == 1)
            found = i;
    }
    return found;
}

// Where a multicam sequence's angle has pictures: from its first picture's
// start to its last picture's end. False when the angle has none.
bool anglePictures(const Project& p, int32_t mediaId, int angle, int64_t& from, int64_t& to)
{
    const Media* m = p.mediaById(mediaId);
    if (!m)
        return false;
    const QList<Track>* tracks = &p.tracks;
    const ClipList* clips = &p.clips;
    if (m->sequence != p.sequenceId) {
        tracks = nullptr;
        for (const Sequence& s : p.sequences) {
            if (s.id == m->sequence) {
                tracks = &s.tracks;
                clips = &s.clips;
            }
        }
        if (!tracks)
            return false;
    }
    int32_t trackId = 0;
    int seen = 0;
    for (const Track& t : *tracks) {
        if (t.kind == 0 && seen++ == angle)
            trackId = t.id;
    }
    from = UnboundedFrames;
    to = 0;
    for (const Clip& c : *clips) {
        if (c.track == trackId && trackId != 0) {
            from = std::min(from, c.start);
            to = std::max(to, clipEnd(c));
        }
    }
    return from < to;
}

// A cut showing an angle ends where that angle's pictures end, it and its
// linked parts alike, so that nothing past them plays black.
void endWithPictures(Project& p, int32_t clipId, int64_t picturesEnd)
{
    const Clip* c = p.clip(clipId);
    if (!c || c->sourceFrameAt(double(clipEnd(*c))) <= double(picturesEnd))
        return;
    const int64_t start = c->start;
    const int64_t length = c->length;
    const int64_t cut = std::max<int64_t>(1, subFrames(c->sequenceFrameAt(double(picturesEnd)), start));
    if (cut >= length)
        return;
    for (int32_t id : p.withLinked({clipId})) {
        Clip* part = p.clip(id);
        if (part && part->start == start && part->length == length)
            part->length = cut;
    }
}

} // namespace

int32_t Project::makeMulticam(const QList<int32_t>& clipIds, const QList<int64_t>& syncPositions,
                              const QString& name, const QList<int32_t>& cameraLabels)
{
    const qsizetype count = clipIds.size();
    if (count < 2 || syncPositions.size() != count || (!cameraLabels.isEmpty() && cameraLabels.size() != count))
        return 0;
    QList<int32_t> labels = cameraLabels;
    std::sort(labels.begin(), labels.end());
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    if (!cameraLabels.isEmpty() && labels.size() < 2)
        return 0;
    // Cameras on locked tracks are taken like any other, but each clip goes
    // into the new sequence once: a picture that is another camera's sound,
    // or a sound two cameras share, would be copied twice.
    QSet<int32_t> seen;
    for (int32_t id : clipIds) {
        const Clip* c = clip(id);
        // Cameras are picture clips: a sound clip here would put the multicam
        // clip's picture and sound on one sound track, over each other.
        if (!c || seen.contains(id) || trackKind(*this, c->track) != 0)
            return 0;
        seen.insert(id);
    }
    for (int32_t id : clipIds) {
        const qsizetype s = soundOf(*this, *clip(id));
        if (s < 0)
            continue;
        const Clip& sound = clips.at(s);
        if (seen.contains(sound.id))
            return 0;
        seen.insert(sound.id);
    }
    const Project before = *this;

    QList<int> angles;
    for (qsizetype i = 0; i < count; ++i)
        angles.append(cameraLabels.isEmpty() ? int(i) : int(labels.indexOf(cameraLabels.at(i))));
    const int n = *std::max_element(angles.cbegin(), angles.cend()) + 1;
    int64_t base = UnboundedFrames;
    for (int64_t s : syncPositions)
        base = std::min(base, clampFrames(s));
    int64_t first = UnboundedFrames;
    for (int32_t id : clipIds)
        first = std::min(first, clip(id)->start);
    const int32_t videoTrack = clip(clipIds.first())->track;

    const int32_t sequence = addSequence(name, true);
    Sequence s;
    for (const Sequence& stored : std::as_const(sequences)) {
        if (stored.id == sequence)
            s = stored;
    }
    s.tracks.clear();
    QList<int32_t> videoIds;
    QList<int32_t> audioIds;
    for (int kind : {0, 1}) {
        for (int a = 0; a < n; ++a) {
            Track t;
            t.id = takeId();
            t.kind = kind;
            t.muted = kind == 1 && a > 0;
            s.tracks.append(t);
            (kind == 0 ? videoIds : audioIds).append(t.id);
        }
    }

    int32_t soundTrack = 0;
    QSet<int32_t> taken;
    for (qsizetype i = 0; i < count; ++i) {
        const Clip& picture = *std::as_const(*this).clip(clipIds.at(i));
        Clip copy = picture;
        copy.track = videoIds.at(angles.at(i));
        copy.start = std::max<int64_t>(0, subFrames(clampFrames(syncPositions.at(i)), base));
        copy.transition = Transition();
        const qsizetype si = soundOf(*this, picture);
        if (si >= 0) {
            const Clip& sound = clips.at(si);
            Clip soundCopy = sound;
            soundCopy.track = audioIds.at(angles.at(i));
            soundCopy.start = std::max<int64_t>(0, addFrames(sound.start, subFrames(copy.start, picture.start)));
            if (i == 0)
                soundTrack = sound.track;
            s.clips.append(soundCopy);
            taken.insert(sound.id);
        } else {
            copy.link = 0;
        }
        s.clips.append(copy);
        taken.insert(picture.id);
    }
    clips.removeIf([&taken](const Clip& c) { return taken.contains(c.id); });
    for (Sequence& stored : sequences) {
        if (stored.id == sequence)
            stored = s;
    }
    if (soundTrack == 0) {
        const QList<int32_t> audio = trackIds(1);
        if (!audio.isEmpty() && editableTrack(*this, audio.first()))
            soundTrack = audio.first();
    }
    // The clip shows the first camera: it spans that camera's pictures and
    // no more, so the cut never plays black past them.
    int64_t from = 0;
    int64_t to = 1;
    const int32_t media = sequenceMedia(sequence);
    if (!anglePictures(*this, media, 0, from, to)) {
        from = 0;
        to = std::max<int64_t>(1, sequenceLength(sequence));
    }
    const int64_t at = addFrames(first, from);
    const int64_t length = to - from;
    // The multicam clip takes the cameras' place even on a locked track, as
    // long as the lock keeps every other clip of that track as it is.
    QList<int32_t> lifted;
    for (int32_t t : {videoTrack, soundTrack}) {
        if (t == 0 || !lockedTrack(*this, t))
            continue;
        for (const Clip& c : std::as_const(clips)) {
            if (c.track == t && c.start < addFrames(at, length) && at < clipEnd(c)) {
                *this = before;
                return 0;
            }
        }
        track(t)->locked = false;
        lifted.append(t);
    }
    const QList<int32_t> placed = placeMedia(media, from, length, at, videoTrack, soundTrack, false);
    for (int32_t t : std::as_const(lifted))
        track(t)->locked = true;
    if (placed.isEmpty()) {
        *this = before;
        return 0;
    }
    return placed.first();
}

bool Project::switchAngle(int32_t clipId, int64_t frame, int32_t angle)
{
    const Clip* c = clip(clipId);
    if (!c || angle < 0 || angle >= angleCount(c->media) || lockedTrack(*this, c->track))
        return false;
    // A camera is shown only where it has pictures, and the cut ends with them.
    int64_t from = 0;
    int64_t to = 0;
    const bool inside = c->start < frame && frame < clipEnd(*c);
    const double shown = c->sourceFrameAt(double(inside ? frame : c->start));
    if (!anglePictures(*this, c->media, angle, from, to) || shown < double(from) - 0.000001 || shown >= double(to))
        return false;
    if (inside) {
        const int32_t trackId = c->track;
        if (!splitClip(clipId, frame))
            return false;
        for (Clip& part : clips) {
            if (part.track == trackId && part.start == frame) {
                part.angle = angle;
                endWithPictures(*this, part.id, to);
                return true;
            }
        }
        return false;
    }
    if (c->angle == angle)
        return false;
    clip(clipId)->angle = angle;
    endWithPictures(*this, clipId, to);
    return true;
}

bool Project::alignByTimecode(const QList<int32_t>& clipIds, QList<int64_t>& positions, int& unplaced) const
{
    positions.clear();
    unplaced = 0;
    QList<int64_t> codes;
    QList<bool> hasCode;
    for (int32_t id : clipIds) {
        const Clip* c = clip(id);
        positions.append(c ? c->start : 0);
        const Media* m = c ? mediaById(c->media) : nullptr;
        const double seconds = m ? timecodeSeconds(m->timecode, m->fps) : -1.0;
        const bool readable = seconds >= 0;
        hasCode.append(readable);
        codes.append(readable ? addFrames(nearest(double(fps) * seconds), c->in) : 0);
        if (!readable)
            ++unplaced;
    }
    const qsizetype reference = hasCode.indexOf(true);
    if (reference < 0)
        return false;
    const int64_t origin = subFrames(positions.at(reference), codes.at(reference));
    for (qsizetype j = 0; j < clipIds.size(); ++j) {
        if (hasCode.at(j))
            positions[j] = addFrames(codes.at(j), origin);
    }
    return true;
}

} // namespace editor
