/*
 * Implements the project's lookups, its track and clip queries, and the ordering of clips. Items
 * refer to each other by ids taken from the project, and lookups turn an id into a pointer into
 * the project's own lists, or null. Time ranges are half-open, so clips that touch do not overlap.
 * Clips are ordered by track id and then by start, and the sort tries to leave untouched parts of
 * the list alone.
 */
#include "editor/model/project.h"

#include "editor/model/generators.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

namespace editor {

namespace {

// The result points into the list, so it must not be kept across a change to that list.
template <typename List, typename T = typename List::value_type>
T *firstWithId(List &list, int32_t id)
{
    // Look up read-only first so that a miss does not detach the list.
    const List &shared = list;
    const auto it = std::find_if(shared.cbegin(), shared.cend(), [id](const T& r) { return r.id == id; });
    if (it == shared.cend())
        return nullptr;
    // Indexing the writable list may detach it from a shared copy, so the element is fetched again
    // by position; the iterator found above could belong to the old storage.
    return &list[it - shared.cbegin()];
}

template <typename List, typename T = typename List::value_type>
const T *firstWithId(const List &list, int32_t id)
{
    const auto it = std::find_if(list.cbegin(), list.cend(), [id](const T& r) { return r.id == id; });
    return it == list.cend() ? nullptr : &*it;
}

} // namespace

const QList<int>& offeredFrameRates()
{
    static const QList<int> rates {24, 25, 30, 50, 60, 120, 240};
    return rates;
}

const QList<QSize>& offeredFrameSizes()
{
    static const QList<QSize> sizes {
        {1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}, {4096, 2160},
        {6144, 3456}, {7680, 4320}, {8192, 4320}, {1080, 1920}, {1080, 1080},
    };
    return sizes;
}

const QJsonObject& numberSchema()
{
    static const QJsonObject o {{QStringLiteral("type"), QStringLiteral("number")}};
    return o;
}

const QJsonObject& stringSchema()
{
    static const QJsonObject o {{QStringLiteral("type"), QStringLiteral("string")}};
    return o;
}

QString Media::displayName() const
{
    // A title of its own wins over the generator's translated title, and that over the file name.
    if (!title.isEmpty())
        return title;
    if (const GeneratorKind* kind = GeneratorTable::builtIn().find(generator); kind && kind->title)
        return QCoreApplication::translate("Media", kind->title);
    if (path.isEmpty())
        return {};
    return QFileInfo(path).fileName();
}

void SubtitleTrack::sortCues()
{
    // Cues with the same start keep their relative order.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const SubtitleCue& a, const SubtitleCue& b) { return a.start < b.start; });
}

Project::Project()
{
    addTrack(0);
    addTrack(0);
    addTrack(1);
    addTrack(1);
    sequenceId = takeId();
    sequenceName = QCoreApplication::translate("Project", "Sequence %1").arg(1);
}

int32_t Project::addMedia(Media m)
{
    m.id = takeId();
    media.append(m);
    return m.id;
}

int32_t Project::addTrack(int32_t kind)
{
    Track t;
    t.id = takeId();
    t.kind = kind;
    if (kind != 0) {
        tracks.append(t);
    } else {
        // Tracks of kind 0 stay in front of all others: with V1 V2 A1 A2, a new one goes in at
        // index 2 and becomes V3.
        const auto it = std::find_if(tracks.cbegin(), tracks.cend(), [](const Track& x) { return x.kind != 0; });
        tracks.insert(it - tracks.cbegin(), t);
    }
    return t.id;
}

void Project::addMarker(int64_t frame, const QString& name)
{
    markers.append(Marker {frame, name});
    // Several markers may share a frame; their order among themselves is not guaranteed.
    std::sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.frame < b.frame; });
}

int32_t Project::addSubtitleTrack(const QString& name, const QString& language)
{
    SubtitleTrack t;
    t.id = takeId();
    t.name = name;
    t.language = language;
    subtitles.append(t);
    return t.id;
}

Clip *Project::clip(int32_t id)
{
    const qsizetype i = std::as_const(clips).indexOfId(id);
    return i < 0 ? nullptr : &clips[i];
}
const Clip *Project::clip(int32_t id) const
{
    const qsizetype i = clips.indexOfId(id);
    return i < 0 ? nullptr : &clips.at(i);
}

QList<const Clip *> Project::clipsWithIds(const QSet<int32_t> &ids) const
{
    // The pointers refer to this project's clips, not to copies, and must not outlive a change to
    // the clip list.
    QList<const Clip *> out;
    if (ids.isEmpty())
        return out;
    clips.forEachWithIds(ClipList::sortedIds(ids), [&out](const Clip &c, qsizetype) { out.append(&c); });
    return out;
}
Track* Project::track(int32_t id) { return firstWithId(tracks, id); }
const Track* Project::track(int32_t id) const { return firstWithId(tracks, id); }
Bus* Project::bus(int32_t id) { return firstWithId(buses, id); }
const Bus* Project::bus(int32_t id) const { return firstWithId(buses, id); }
SubtitleTrack* Project::subtitleTrack(int32_t id) { return firstWithId(subtitles, id); }
const Media* Project::mediaById(int32_t id) const { return firstWithId(media, id); }

const Clip* Project::clipAt(int32_t trackId, int64_t frame) const
{
    const Clip *found = nullptr;
    clips.forEachOnTrack(trackId, [&](const Clip &c) {
        // A clip over 0..100 covers frame 99 but not 100, so at a cut the later clip is the one
        // found.
        if (c.track == trackId && c.start <= frame && frame < c.start + c.length)
            found = &c;
        return found != nullptr;
    });
    return found;
}

int64_t Project::endFrame() const
{
    return clips.latestEnd(0);
}

QList<const Clip*> Project::clipsOnTrack(int32_t trackId) const
{
    QList<const Clip*> out;
    clips.forEachOnTrack(trackId, [&](const Clip &c) {
        if (c.track == trackId)
            out.append(&c);
        return false;
    });
    std::sort(out.begin(), out.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
    return out;
}

QList<int32_t> Project::trackIds(int32_t kind) const
{
    QList<int32_t> out;
    for (const Track& t : tracks) {
        if (t.kind == kind)
            out.append(t.id);
    }
    return out;
}

QString Project::trackLabel(int32_t trackId) const
{
    const Track* t = track(trackId);
    if (!t)
        return {};
    // The number is the place among tracks of the same kind, not the id, so a label can change
    // when tracks are inserted or removed.
    const qsizetype n = trackIds(t->kind).indexOf(trackId);
    return QStringLiteral("%1%2").arg(t->kind != 0 ? QLatin1Char('A') : QLatin1Char('V')).arg(n + 1);
}

int64_t Project::sequenceLength(int32_t id) const
{
    // The open sequence is measured from the project's own clips, any other from its stored entry.
    // An unknown id gives 0, the same as an empty sequence.
    const ClipList *list = nullptr;
    if (id == sequenceId) {
        list = &clips;
    } else if (const Sequence* s = firstWithId(sequences, id)) {
        list = &s->clips;
    }
    int64_t end = 0;
    if (list) {
        for (const Clip& c : *list)
            end = std::max(end, c.start + c.length);
    }
    return end;
}

int64_t Project::mediaFrames(const Media& m) const
{
    // The result is at least 1 here and for timed media, so even an empty sequence has a usable
    // length.
    if (isSequenceMedia(m))
        return std::max<int64_t>(1, sequenceLength(m.sequence));
    if (m.still)
        return UnboundedFrames;
    // fps is at most a few thousand, so this product cannot overflow for any
    // duration below about 290 years; clamp beyond that.
    const int64_t rate = std::clamp<int64_t>(fps, 0, kMaxFps);
    const int64_t limit = INT64_MAX / std::max<int64_t>(rate, 1);
    const int64_t us = std::clamp<int64_t>(m.durationUs, -limit, limit);
    // Multiplying before dividing keeps part seconds: 1,500,000 us at 25 fps is 37 frames, the
    // half frame dropped.
    return std::max<int64_t>(1, rate * us / 1000000);
}

int32_t Project::freeTrack(int32_t kind, int64_t from, int64_t to) const
{
    for (int32_t id : trackIds(kind)) {
        const Track* t = track(id);
        if (!t || t->locked)
            continue;
        const bool busy = std::any_of(clips.cbegin(), clips.cend(), [&](const Clip& c) {
            // Touching ranges are free: a clip over 0..100 does not block a request for 100..150.
            // Locked tracks were passed over above, and 0 is returned when no track fits.
            return c.track == id && c.start < to && from < c.start + c.length;
        });
        if (!busy)
            return id;
    }
    return 0;
}

// Tracks are compared by position and clips by id, so the order of clips in the list does not
// matter. Differences outside the compared fields, such as a clip's angle or transition, still
// count as the same cut.
bool Project::sameCut(const Project& other) const
{
    if (tracks.size() != other.tracks.size() || clips.size() != other.clips.size())
        return false;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        if (tracks[i].id != other.tracks[i].id)
            return false;
    }
    for (const Clip &c : std::as_const(clips)) {
        const Clip* o = other.clip(c.id);
        if (!o)
            return false;
        if (c.start != o->start || c.length != o->length || c.track != o->track || c.in != o->in
            || !(c.speed == o->speed) || c.reverse != o->reverse || c.media != o->media)
            return false;
    }
    return true;
}

namespace {

bool clipOrder(const Clip& a, const Clip& b)
{
    // Two clips on one track with the same start are equal in this order, which is why the sort
    // has to preserve their places explicitly.
    return a.track != b.track ? a.track < b.track : a.start < b.start;
}

} // namespace

void SequenceBody::sortClips()
{
    // Only what is out of order moves, and only the chunks it moves through
    // are written, so that the chunks an edit did not touch stay shared.
    // What a stable sort of the whole list gives is the longest ordered run
    // with the other clips, stably sorted among themselves, put in after the
    // run's clips that come before them (by order, then by place).
    const ClipList &list = clips;
    const qsizetype n = list.size();
    // An edit puts what it moves or makes at the end: the ordered clips
    // before those are then the longest run, read from the chunk records.
    qsizetype runStart = 0, bestStart = 0, bestEnd = list.orderedPrefix();
    if (bestEnd == n)
        return;
    // A prefix that is at least as long as the rest cannot be beaten: 6 ordered clips of 10 leave
    // a run of 4 at most. Otherwise the whole list is scanned for a longer run.
    if (bestEnd < n - bestEnd) {
        bestEnd = 0;
        const Clip *before = nullptr;
        for (auto it = list.cbegin(); it != list.cend(); ++it) {
            if (before && clipOrder(*it, *before))
                runStart = it.index();
            // The strict comparison keeps the earliest of several equally long runs.
            if (it.index() + 1 - runStart > bestEnd - bestStart) {
                bestStart = runStart;
                bestEnd = it.index() + 1;
            }
            before = &*it;
        }
    }
    constexpr qsizetype kFewOthers = 4096;
    // With this many clips out of place, the list is rebuilt from a sorted copy instead of
    // inserting them one by one.
    if (n - (bestEnd - bestStart) > kFewOthers) {
        std::vector<Clip> all(list.cbegin(), list.cend());
        std::stable_sort(all.begin(), all.end(), clipOrder);
        clips = ClipList(std::move(all));
        return;
    }
    // A clip outside the run, copied before it is removed, with its original index to settle ties.
    struct Other
    {
        Clip clip;
        qsizetype place;
    };
    std::vector<Other> others;
    for (qsizetype i = 0; i < bestStart; ++i)
        others.push_back({list.at(i), i});
    for (qsizetype i = bestEnd; i < n; ++i)
        others.push_back({list.at(i), i});
    std::stable_sort(others.begin(), others.end(),
                     [](const Other &a, const Other &b) { return clipOrder(a.clip, b.clip); });
    // The tail goes first; removing the front first would shift the run and make bestEnd point to
    // the wrong clip.
    clips.remove(bestEnd, n - bestEnd);
    clips.remove(0, bestStart);
    // Where each goes among the run's clips, found before any is put in.
    std::vector<qsizetype> places(others.size());
    for (size_t k = 0; k < others.size(); ++k) {
        const Other &o = others[k];
        // `list` refers to `clips`, which by now holds just the run, so the index counts from the
        // run's first clip. For starts 10, 20, 30, 5 on one track, the run is the first three and
        // 5 gets place 0.
        auto it = std::lower_bound(list.cbegin(), list.cend(), o.clip, clipOrder);
        // Steps past equal clips that originally stood earlier. With bestStart 1, an equal run
        // clip at index 0 came from place 1, so a clip from place 3 goes behind it.
        while (it != list.cend() && !clipOrder(o.clip, *it) && bestStart + it.index() < o.place)
            ++it;
        places[k] = it.index();
    }
    // Places were counted in the run alone, so inserting from the back keeps the smaller ones
    // valid. Two clips with the same place also end up in their sorted order, since the earlier
    // one is put in front of the later.
    for (size_t k = others.size(); k-- > 0;)
        clips.insert(places[k], std::move(others[k].clip));
}

bool SequenceBody::clipsInOrder() const
{
    return clips.inTrackOrder();
}

bool Project::operator==(const Project& o) const
{
    // The id counter takes part, so two projects with equal content are unequal if one has handed
    // out more ids. sameCut is the looser comparison, for the arrangement of clips alone.
    return size == o.size && fps == o.fps && broadcastSafe == o.broadcastSafe && mastering == o.mastering
        && media == o.media && openBody() == o.openBody() && nextId == o.nextId && sequenceId == o.sequenceId
        && sequenceName == o.sequenceName && sequences == o.sequences && rundown == o.rundown;
}

} // namespace editor
