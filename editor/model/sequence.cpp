// Sequences of a project and nesting one sequence in another.
#include "editor/model/project.h"
#include "editor/model/generators.h"

#include <QHash>

#include <algorithm>

namespace editor {

namespace {

// The id alone is not enough to match on: `sequence` defaults to 0 on every media record, so the
// kind of record is tested as well.
bool isSequenceMediaOf(const Media& m, int32_t sequenceId)
{
    return isSequenceMedia(m) && m.sequence == sequenceId;
}

Sequence freshSequence(int32_t id, const QString& name, bool multicam)
{
    Sequence s;
    s.id = id;
    s.name = name;
    s.multicam = multicam;
    return s;
}

} // namespace

// The cast limits the assignment to the body, which the project holds as its base; id and name
// live in separate project members and are filled in by hand.
Sequence Project::sequenceRecord() const
{
    Sequence s;
    static_cast<SequenceBody&>(s) = openBody();
    s.id = sequenceId;
    s.name = sequenceName;
    return s;
}

// The open sequence is not in `sequences`, so it is added first and the sort by id puts it in its
// place. Opening another sequence therefore leaves the order of this list unchanged.
QList<SequenceInfo> Project::sequenceList() const
{
    QList<SequenceInfo> out {SequenceInfo {sequenceId, sequenceName, multicam}};
    for (const Sequence& s : sequences)
        out.append(SequenceInfo {s.id, s.name, s.multicam});
    std::stable_sort(out.begin(), out.end(), [](const SequenceInfo& a, const SequenceInfo& b) { return a.id < b.id; });
    return out;
}

QString Project::sequenceNameOf(int32_t id) const
{
    if (id == sequenceId)
        return sequenceName;
    for (const Sequence& s : sequences) {
        if (s.id == id)
            return s.name;
    }
    return {};
}

// Finds the media record that lets clips show this sequence, or makes one on first use, so
// repeated calls give the same id. Size and rate come from the project, since sequences carry none
// of their own.
int32_t Project::sequenceMedia(int32_t id)
{
    for (const Media& m : std::as_const(media)) {
        if (isSequenceMediaOf(m, id))
            return m.id;
    }
    Media m;
    m.hasVideo = true;
    m.hasAudio = true;
    m.size = size;
    m.fps = fps;
    m.generator = QStringLiteral("sequence");
    m.sequence = id;
    m.title = sequenceNameOf(id);
    return addMedia(m);
}

// Ids are taken in order: with `nextId` at 10 the sequence gets 10, its two video tracks 11 and
// 12, its two audio tracks 13 and 14.
int32_t Project::addSequence(const QString& name, bool isMulticam)
{
    Sequence s = freshSequence(takeId(), name, isMulticam);
    for (int32_t kind : {0, 0, 1, 1}) {
        Track t;
        t.id = takeId();
        t.kind = kind;
        s.tracks.append(t);
    }
    sequences.append(s);
    // The open sequence gets a record too, so that either one can be nested in the other.
    sequenceMedia(sequenceId);
    sequenceMedia(s.id);
    return s.id;
}

bool Project::openSequence(int32_t id)
{
    if (id == sequenceId)
        return true;
    const auto it = std::find_if(sequences.cbegin(), sequences.cend(), [id](const Sequence& s) { return s.id == id; });
    if (it == sequences.cend())
        return false;
    // The bodies change places; nothing is copied.
    Sequence& chosen = sequences[it - sequences.cbegin()];
    // Body, id and name must change places together. With 1 open and 5 chosen, the slot that held
    // 5 afterwards holds 1 with its own body.
    std::swap(openBody(), static_cast<SequenceBody&>(chosen));
    std::swap(sequenceId, chosen.id);
    std::swap(sequenceName, chosen.name);
    sortClips();
    return true;
}

// Copies a sequence under fresh ids for its tracks, clips and link groups. Clips keep their media
// ids, so nested sequences are shared with the source, not duplicated. An unknown id gives 0
// before any id is taken.
int32_t Project::duplicateSequence(int32_t id, const QString& name)
{
    Sequence source;
    if (id == sequenceId) {
        source = sequenceRecord();
    } else {
        const auto it = std::find_if(sequences.cbegin(), sequences.cend(), [id](const Sequence& s) { return s.id == id; });
        if (it == sequences.cend())
            return 0;
        source = *it;
    }
    QHash<int32_t, int32_t> trackMap;
    for (Track& t : source.tracks) {
        const int32_t fresh = takeId();
        trackMap.insert(t.id, fresh);
        t.id = fresh;
    }
    QHash<int32_t, int32_t> clipMap;
    // Maps each old link number to one new number, so clips linked together stay linked in the
    // copy but not to the source: links 7, 7, 0 may become 40, 40, 0.
    QHash<int32_t, int32_t> linkMap;
    for (Clip& c : source.clips) {
        const int32_t fresh = takeId();
        clipMap.insert(c.id, fresh);
        c.id = fresh;
        c.track = trackMap.value(c.track, 0);
        if (c.link != 0) {
            auto l = linkMap.find(c.link);
            if (l == linkMap.end())
                l = linkMap.insert(c.link, takeId());
            c.link = *l;
        }
    }
    // Needs its own pass, because a parent may come later in the list than its child. A parent
    // outside this sequence becomes 0.
    for (Clip& c : source.clips)
        c.parent = clipMap.value(c.parent, 0);
    source.id = takeId();
    source.name = name;
    sequences.append(source);
    sequenceMedia(sequenceId);
    sequenceMedia(source.id);
    return source.id;
}

bool Project::renameSequence(int32_t id, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool renamed = false;
    if (id == sequenceId) {
        sequenceName = trimmed;
        renamed = true;
    }
    for (Sequence& s : sequences) {
        if (s.id == id) {
            s.name = trimmed;
            renamed = true;
        }
    }
    // The media title is a copy of the name made by `sequenceMedia`, so it has to follow the
    // change.
    for (Media& m : media) {
        if (isSequenceMediaOf(m, id))
            m.title = trimmed;
    }
    return renamed;
}

// The open sequence is refused because its body is the project's own base, not an entry of the
// list.
bool Project::removeSequence(int32_t id)
{
    if (id == sequenceId)
        return false;
    const qsizetype before = sequences.size();
    sequences.removeIf([id](const Sequence& s) { return s.id == id; });
    if (sequences.size() == before)
        return false;
    // Clips showing the removed sequence go from the open body and every stored one before their
    // media record does, so none is left with a dangling media id. The index stays put after a
    // removal, as the next record has moved into it.
    for (qsizetype i = 0; i < media.size();) {
        if (!isSequenceMediaOf(media.at(i), id)) {
            ++i;
            continue;
        }
        const int32_t mediaId = media.at(i).id;
        const auto uses = [mediaId](const Clip& c) { return c.media == mediaId; };
        clips.removeIf(uses);
        for (Sequence& s : sequences)
            s.clips.removeIf(uses);
        media.removeAt(i);
    }
    return true;
}

// The last track of a kind is kept. A track with clips goes only when forced, and its clips go
// with it.
bool Project::removeTrack(int32_t trackId, bool force)
{
    const Track* t = std::as_const(*this).track(trackId);
    if (!t)
        return false;
    if (trackIds(t->kind).size() < 2)
        return false;
    const bool hasClips = std::any_of(clips.cbegin(), clips.cend(), [trackId](const Clip& c) { return c.track == trackId; });
    // Forcing never takes clips off a locked track: the lock keeps them.
    if (hasClips && (!force || t->locked))
        return false;
    clips.removeIf([trackId](const Clip& c) { return c.track == trackId; });
    const auto it = std::find_if(tracks.cbegin(), tracks.cend(), [trackId](const Track& x) { return x.id == trackId; });
    tracks.removeAt(it - tracks.cbegin());
    return true;
}

// Tells whether a is b or contains it at any depth, by walking the sequence clips from a. If 1
// holds a clip of 2 and 2 one of 3, `nests(1, 3)` is true and `nests(3, 1)` false.
bool Project::nests(int32_t a, int32_t b) const
{
    if (a == b)
        return true;
    QList<int32_t> stack {a};
    QSet<int32_t> visited;
    while (!stack.isEmpty()) {
        const int32_t id = stack.takeLast();
        // A sequence reached by several clips is searched once, which also ends the walk if the
        // nesting loops.
        if (visited.contains(id))
            continue;
        visited.insert(id);
        const ClipList *list = nullptr;
        if (id == sequenceId) {
            list = &clips;
        } else {
            for (const Sequence& s : sequences) {
                if (s.id == id) {
                    list = &s.clips;
                    break;
                }
            }
        }
        if (!list)
            continue;
        for (const Clip& c : *list) {
            const Media* m = mediaById(c.media);
            if (!m || !isSequenceMedia(*m))
                continue;
            if (m->sequence == b)
                return true;
            stack.append(m->sequence);
        }
    }
    return false;
}

// Angles are the video tracks of a multicam sequence, muted ones included. Other media, and
// sequences not marked multicam, give 0.
int32_t Project::angleCount(int32_t mediaId) const
{
    const Media* m = mediaById(mediaId);
    if (!m || !isSequenceMedia(*m))
        return 0;
    const auto videoTracks = [](const QList<Track>& list) {
        return int32_t(std::count_if(list.cbegin(), list.cend(), [](const Track& t) { return t.kind == 0; }));
    };
    if (m->sequence == sequenceId)
        return multicam ? videoTracks(tracks) : 0;
    for (const Sequence& s : sequences) {
        if (s.id == m->sequence)
            return s.multicam ? videoTracks(s.tracks) : 0;
    }
    return 0;
}

Project projectForSequence(const Project& project, int32_t sequenceId, int angle)
{
    Project copy = project;
    copy.openSequence(sequenceId);
    if (angle >= 0) {
        int n = 0;
        for (Track& t : copy.tracks) {
            if (t.kind != 0)
                continue;
            // `n` counts video tracks only, from 0 in list order. For video, audio, video and
            // angle 1, the first is muted, the audio track is left alone and the last is unmuted
            // even if it was muted before.
            t.muted = n != angle;
            ++n;
        }
    }
    return copy;
}

} // namespace editor
