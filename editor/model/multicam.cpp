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
    // Every camera and its sound must be free to leave the open sequence, and
    // each clip goes into the new sequence once: a picture that is another
    // camera's sound, or a sound two cameras share, would be copied twice.
    QSet<int32_t> seen;
    for (int32_t id : clipIds) {
        const Clip* c = clip(id);
        // Cameras are picture clips: a sound clip here would put the multicam
        // clip's picture and sound on one sound track, over each other.
        if (!c || seen.contains(id) || lockedTrack(*this, c->track) || trackKind(*this, c->track) != 0)
            return 0;
        seen.insert(id);
    }
    for (int32_t id : clipIds) {
        const qsizetype s = soundOf(*this, *clip(id));
        if (s < 0)
            continue;
        const Clip& sound = clips.at(s);
        if (lockedTrack(*this, sound.track) || seen.contains(sound.id))
            return 0;
        seen.insert(sound.id);
    }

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
    const int64_t length = std::max<int64_t>(1, sequenceLength(sequence));
    const QList<int32_t> placed = placeMedia(sequenceMedia(sequence), 0, length, first, videoTrack, soundTrack, false);
    return placed.isEmpty() ? 0 : placed.first();
}

bool Project::switchAngle(int32_t clipId, int64_t frame, int32_t angle)
{
    const Clip* c = clip(clipId);
    if (!c || angle < 0 || angle >= angleCount(c->media) || lockedTrack(*this, c->track))
        return false;
    if (c->start < frame && frame < clipEnd(*c)) {
        const int32_t trackId = c->track;
        if (!splitClip(clipId, frame))
            return false;
        for (Clip& part : clips) {
            if (part.track == trackId && part.start == frame) {
                part.angle = angle;
                return true;
            }
        }
        return false;
    }
    if (c->angle == angle)
        return false;
    clip(clipId)->angle = angle;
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
