/*
 * Reads one sequence from JSON and writes it back, working on Qt objects or document text in both
 * directions. Reading runs through readBody: tracks come first, because a clip is kept only if its
 * track and media ids are known, then buses, then the repair of tracks that name no existing bus,
 * and last the adding of missing tracks and the sorting of clips. Long clip lists in text are read
 * in parallel and compacted afterwards on one thread. The two writers build the same members by
 * separate code, so a change to one has to be made in the other and in the reader.
 */
#include "editor/model/sequencebody.h"

#include "editor/model/buses.h"
#include "editor/model/document.h"
#include "editor/model/documentjson.h"
#include "editor/model/documentjsontext.h"
#include "editor/model/documentjsonwriter.h"

#include "common/bands.h"

#include <QJsonArray>

#include <algorithm>

namespace editor {

using namespace docjson;

namespace {

// The defaults here mirror what writeTrack leaves out: sync and patched are stored only when
// false, so their absence has to read as true. Sound members that are not picked out here, such as
// volume and pan, are left to readSoundMembers.
Track readTrack(const QJsonObject& o, DocumentReport* report)
{
    Track t;
    t.id = readInt(o, "id", 0);
    // Only the exact text "audio" gives an audio track; a missing or unknown kind reads as video.
    t.kind = readString(o, "kind") == QLatin1String("audio") ? 1 : 0;
    t.muted = readBool(o, "muted");
    t.locked = readBool(o, "locked");
    t.sync = readBool(o, "sync", true);
    t.patched = readBool(o, "patched", true);
    t.height = readInt(o, "height", 0, 0, 400);
    t.group = readInt(o, "group", 0, 0);
    t.solo = readBool(o, "solo");
    t.bus = readInt(o, "bus", 0);
    t.dialogue = readBool(o, "dialogue");
    t.duck = readInt(o, "duck", 0, 0, 30);
    readSoundMembers(t, o, report);
    return t;
}

QJsonObject writeTrack(const Track& t)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), t.id);
    o.insert(QStringLiteral("kind"), t.kind == 1 ? QStringLiteral("audio") : QStringLiteral("video"));
    o.insert(QStringLiteral("muted"), t.muted);
    o.insert(QStringLiteral("locked"), t.locked);
    if (!t.sync)
        o.insert(QStringLiteral("sync"), false);
    if (!t.patched)
        o.insert(QStringLiteral("patched"), false);
    if (t.height > 0)
        o.insert(QStringLiteral("height"), t.height);
    if (t.group > 0)
        o.insert(QStringLiteral("group"), t.group);
    const QJsonObject fx = writeSoundSettings(t.fx);
    // The sound members are stored as a group: one that departs from neutral brings the plain ones
    // along. A track with only its pan changed also stores volume 0, solo false and the rest,
    // while a track with nothing set stores none of them.
    const bool sound = t.volume != 0 || t.pan != 0 || t.bus != 0 || t.duck != 0 || t.solo || t.dialogue
        || !fx.isEmpty() || !t.plugins.isEmpty();
    if (sound) {
        o.insert(QStringLiteral("volume"), t.volume);
        o.insert(QStringLiteral("pan"), t.pan);
        o.insert(QStringLiteral("solo"), t.solo);
        o.insert(QStringLiteral("bus"), t.bus);
        o.insert(QStringLiteral("dialogue"), t.dialogue);
        o.insert(QStringLiteral("duck"), t.duck);
        if (!fx.isEmpty())
            o.insert(QStringLiteral("fx"), fx);
        if (!t.plugins.isEmpty())
            o.insert(QStringLiteral("plugins"), writePluginSlots(t.plugins));
    }
    // The name of the last ready-made sound is kept even while the settings
    // are neutral, so that it is not lost on save.
    if (!t.fxLook.isEmpty())
        o.insert(QStringLiteral("fxLook"), t.fxLook);
    return o;
}

Marker readMarker(const QJsonObject& o)
{
    return Marker {readInt64(o, "frame"), readString(o, "name")};
}

QJsonArray writeMarkers(const QList<Marker>& markers)
{
    QJsonArray a;
    for (const Marker& m : markers)
        a.append(QJsonObject {{QStringLiteral("frame"), int64Text(m.frame)}, {QStringLiteral("name"), m.name}});
    return a;
}

// A mark: absent is "no mark"; anything below 0 is "no mark" too.
template<typename Object>
int64_t readMark(const Object& o, const char* key)
{
    if (!contains(o, key))
        return -1;
    // Every negative value collapses to -1, so -7 reads as -1. Frame 0 stays a real mark, which is
    // why the writers test for >= 0 and not > 0.
    return std::max<int64_t>(-1, readInt64(o, key));
}

// What an absent or empty member reads as, made once: most clips of a large
// project carry neither, and reading an empty object still looks up every
// member it could hold.
const SharedValue<Animation> &plainAnimation()
{
    // Initialisation of a local static is thread-safe, which matters because readClip runs on
    // several workers at once. The static keeps one reference itself, so a clip that edits its
    // effects finds the value shared and copies it first; this instance stays at the defaults.
    static const SharedValue<Animation> a = readAnimation(QJsonObject());
    return a;
}

const Transition& plainTransition()
{
    static const Transition t = Transition::fromJson(QJsonObject());
    return t;
}

// The clips of a body often carry the very same effects text (one place of
// a picture-in-picture for a whole track): each such text is read once, and
// its clips share the one value that gives.
class EffectsMemo {
public:
    // Bounds the memory the memo can take. Once this many different texts are held, a further new
    // text is still read correctly for each clip, only not remembered.
    static constexpr int kMaxTexts = 4096;

    // Looks a value up by the raw bytes of its text, so two texts that differ only in spacing are
    // read separately and merely cost more. The count of dropped effects is remembered with the
    // value and added on every hit: a text that drops 2 effects and is used by 3 clips adds 6,
    // just as reading it three times would.
    SharedValue<Animation> read(const TextValue &fx, int *dropped)
    {
        // Borrows the document's bytes without copying them, so a lookup that hits allocates no
        // text.
        const QByteArray text = QByteArray::fromRawData(fx.tree->text().constData() + fx.begin(),
                                                        fx.end() - fx.begin());
        const auto it = m_read.constFind(text);
        if (it != m_read.constEnd()) {
            *dropped += it->second;
            return it->first;
        }
        // A counter of its own, because *dropped already holds the sum of earlier clips and only
        // the share of this text may go into the memo.
        int here = 0;
        const SharedValue<Animation> a = readAnimation(fx.toObject(), &here);
        *dropped += here;
        // The stored key is a deep copy, since the borrowed one would dangle if the memo outlived
        // the document's text.
        if (m_read.size() < kMaxTexts)
            m_read.insert(QByteArray(text.constData(), text.size()), {a, here});
        return a;
    }

private:
    QHash<QByteArray, std::pair<SharedValue<Animation>, int>> m_read;
};

// The memo is unused because a Qt object has no source text to look up by. The parameter is there
// so that readClip can call either overload with the same arguments.
SharedValue<Animation> readEffects(const QJsonObject &o, EffectsMemo *, int *dropped)
{
    const QJsonObject fx = readObject(o, "fx");
    return fx.isEmpty() ? plainAnimation() : SharedValue<Animation>(readAnimation(fx, dropped));
}

SharedValue<Animation> readEffects(const TextObject &o, EffectsMemo *memo, int *dropped)
{
    const TextValue fx = o.member("fx");
    // Anything that is not an object, or is an object without members, takes the shared default
    // and skips both the hashing and the memo.
    if (fx.kind() != TextTree::Kind::Object || fx.tree->node(fx.index).count == 0)
        return plainAnimation();
    return memo->read(fx, dropped);
}

// Over Qt's objects or over document text alike.
template<typename Object>
Clip readClip(const Object& o, int* droppedEffects, EffectsMemo* memo)
{
    Clip c;
    c.id = readInt(o, "id", 0);
    c.media = readInt(o, "media", 0);
    c.track = readInt(o, "track", 0);
    c.start = readInt64(o, "start");
    c.length = readInt64(o, "length");
    c.in = readInt64(o, "in");
    c.link = readInt(o, "link", 0);
    c.parent = readInt(o, "parent", 0);
    c.speed = readDouble(o, "speed", 1.0, 0.1, 10.0);
    c.reverse = readBool(o, "reverse");
    // Each entry makes exactly one point. An entry that is not an array turns into an empty one,
    // and at() on it gives an undefined value instead of failing, so the defaults x 0 and y 1 are
    // there for it.
    const QJsonArray ramp = readArray(o, "ramp");
    for (const QJsonValue& v : ramp) {
        const QJsonArray p = v.toArray();
        c.ramp.append(QPointF(toDouble(p.at(0), 0, 0, 1), toDouble(p.at(1), 1, 0.1, 10)));
    }
    c.interp = readInt(o, "interp", 0, 0, 2);
    c.enabled = readBool(o, "enabled", true);
    c.fx = readEffects(o, memo, droppedEffects);
    const QJsonObject transition = readObject(o, "transition");
    c.transition = transition.isEmpty() ? plainTransition() : Transition::fromJson(transition);
    // A transition may not outlast its clip: length 25 in a clip of 10 becomes 10. The inner max
    // keeps the upper bound from falling below 0 for a clip of negative length, as std::clamp is
    // undefined when its bounds are crossed. Such a clip still gets this far, since keepClip runs
    // only after the clip is read.
    c.transition.length = std::clamp<int64_t>(c.transition.length, 0, std::max<int64_t>(0, c.length));
    c.angle = readInt(o, "angle", 0, 0);
    c.label = readInt(o, "label", 0, 0, 8);
    const QJsonArray markers = readArray(o, "markers");
    for (const QJsonValue& v : markers)
        c.markers.append(readMarker(v.toObject()));
    return c;
}

// Members at their default are left out, so each test here has to agree with the default readClip
// uses: speed 1.0, enabled true, the others 0, false or empty. A new member also belongs in
// clipMembers.
QJsonObject writeClip(const Clip& c)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), c.id);
    o.insert(QStringLiteral("media"), c.media);
    o.insert(QStringLiteral("track"), c.track);
    o.insert(QStringLiteral("start"), int64Text(c.start));
    o.insert(QStringLiteral("length"), int64Text(c.length));
    o.insert(QStringLiteral("in"), int64Text(c.in));
    o.insert(QStringLiteral("link"), c.link);
    if (c.parent != 0)
        o.insert(QStringLiteral("parent"), c.parent);
    if (c.speed != 1.0)
        o.insert(QStringLiteral("speed"), c.speed);
    if (c.reverse)
        o.insert(QStringLiteral("reverse"), true);
    if (!c.ramp.isEmpty()) {
        QJsonArray ramp;
        for (const QPointF& p : c.ramp)
            ramp.append(QJsonArray {p.x(), p.y()});
        o.insert(QStringLiteral("ramp"), ramp);
    }
    if (c.interp != 0)
        o.insert(QStringLiteral("interp"), c.interp);
    if (!c.enabled)
        o.insert(QStringLiteral("enabled"), false);
    // Written whenever the effects writer has something to say, so that the
    // test for "default" can never disagree with what is stored.
    const QJsonObject fx = writeAnimation(c.fx);
    if (!fx.isEmpty())
        o.insert(QStringLiteral("fx"), fx);
    // isSet needs both a kind and a length above 0, so a transition with a kind but no length is
    // not stored and reads back as the plain one.
    if (c.transition.isSet())
        o.insert(QStringLiteral("transition"), Transition::toJson(c.transition));
    if (c.angle != 0)
        o.insert(QStringLiteral("angle"), c.angle);
    if (c.label != 0)
        o.insert(QStringLiteral("label"), c.label);
    if (!c.markers.isEmpty())
        o.insert(QStringLiteral("markers"), writeMarkers(c.markers));
    return o;
}

// The members writeClip gives, straight into document text.
void clipMembers(const Clip& c, TextMembers& m)
{
    m.integer("id", c.id);
    m.integer("media", c.media);
    m.integer("track", c.track);
    m.frame("start", c.start);
    m.frame("length", c.length);
    m.frame("in", c.in);
    m.integer("link", c.link);
    if (c.parent != 0)
        m.integer("parent", c.parent);
    if (c.speed != 1.0)
        m.value("speed", c.speed);
    if (c.reverse)
        m.boolean("reverse", true);
    if (!c.ramp.isEmpty()) {
        QJsonArray ramp;
        for (const QPointF& p : c.ramp)
            ramp.append(QJsonArray {p.x(), p.y()});
        m.value("ramp", ramp);
    }
    if (c.interp != 0)
        m.integer("interp", c.interp);
    if (!c.enabled)
        m.boolean("enabled", false);
    // Testing for the default first spares most clips the building of an object. Whether "fx" is
    // written still depends on that object being non-empty, as in writeClip. The clip is const, so
    // reading through fx does not detach the shared value.
    if (!c.fx->isDefault()) {
        const QJsonObject fx = writeAnimation(c.fx);
        if (!fx.isEmpty())
            m.value("fx", fx);
    }
    if (c.transition.isSet())
        m.value("transition", Transition::toJson(c.transition));
    if (c.angle != 0)
        m.integer("angle", c.angle);
    if (c.label != 0)
        m.integer("label", c.label);
    if (!c.markers.isEmpty())
        m.value("markers", writeMarkers(c.markers));
}

// The font and both colours fall back to what a fresh SubtitleStyle holds, while the numeric
// defaults are spelled out here. writeStyle stores every member, so a saved style does not shift
// when a default changes.
SubtitleStyle readStyle(const QJsonObject& o)
{
    SubtitleStyle s;
    s.font = readString(o, "font", s.font);
    s.size = readInt(o, "size", 55, 10, 200);
    s.color = readColor(o, "colour", s.color);
    s.outline = readBool(o, "outline", true);
    s.box = readBool(o, "box");
    s.boxColor = readColor(o, "boxColour", s.boxColor);
    s.position = readInt(o, "position", 0, 0, 2);
    s.margin = readInt(o, "margin", 80, 0, 400);
    s.align = readInt(o, "align", 0, 0, 2);
    s.teletext = readBool(o, "teletext");
    s.appear = readInt(o, "appear", 0, 0, 3);
    s.appearMs = readInt(o, "appearMs", 400, 40, 5000);
    return s;
}

QJsonObject writeStyle(const SubtitleStyle& s)
{
    return QJsonObject {
        {QStringLiteral("font"), s.font},
        {QStringLiteral("size"), s.size},
        {QStringLiteral("colour"), argbText(s.color)},
        {QStringLiteral("outline"), s.outline},
        {QStringLiteral("box"), s.box},
        {QStringLiteral("boxColour"), argbText(s.boxColor)},
        {QStringLiteral("position"), s.position},
        {QStringLiteral("margin"), s.margin},
        {QStringLiteral("align"), s.align},
        {QStringLiteral("teletext"), s.teletext},
        {QStringLiteral("appear"), s.appear},
        {QStringLiteral("appearMs"), s.appearMs},
    };
}

SubtitleCue readCue(const QJsonObject& o)
{
    SubtitleCue c;
    c.start = readInt64(o, "start");
    // A cue lasts at least one frame: start 100 with end 40 gives end 101.
    c.end = std::max(readInt64(o, "end"), c.start + 1);
    c.text = readString(o, "text");
    // Position and place are touched only when present, so that absence stays distinct from a
    // stored 0. The writer does the same in reverse and leaves out negative values.
    if (o.contains(QLatin1String("position")))
        c.position = readInt(o, "position", 0, 0, 2);
    if (o.contains(QLatin1String("place")))
        c.place = readInt(o, "place", -1, 0, 1000);
    return c;
}

SubtitleTrack readSubtitleTrack(const QJsonObject& o)
{
    SubtitleTrack t;
    t.id = readInt(o, "id", 0);
    t.name = readString(o, "name");
    t.language = readString(o, "language", t.language);
    t.burnIn = readBool(o, "burnIn");
    t.style = readStyle(readObject(o, "style"));
    const QJsonArray cues = readArray(o, "cues");
    for (const QJsonValue& v : cues)
        t.cues.append(readCue(v.toObject()));
    // Sorting once after the last append means the order of cues in the document does not matter.
    t.sortCues();
    return t;
}

QJsonObject writeSubtitleTrack(const SubtitleTrack& t)
{
    QJsonArray cues;
    for (const SubtitleCue& c : t.cues) {
        QJsonObject o {
            {QStringLiteral("start"), int64Text(c.start)},
            {QStringLiteral("end"), int64Text(c.end)},
            {QStringLiteral("text"), c.text},
        };
        if (c.position >= 0)
            o.insert(QStringLiteral("position"), c.position);
        if (c.place >= 0)
            o.insert(QStringLiteral("place"), c.place);
        cues.append(o);
    }
    return QJsonObject {
        {QStringLiteral("id"), t.id},
        {QStringLiteral("name"), t.name},
        {QStringLiteral("language"), t.language},
        {QStringLiteral("burnIn"), t.burnIn},
        {QStringLiteral("style"), writeStyle(t.style)},
        {QStringLiteral("cues"), cues},
    };
}

// A track the body lacked, placed as the project places a new one: video
// before the first audio track, audio at the end.
void addMissingTrack(SequenceBody& body, int32_t kind, int32_t& nextId)
{
    Track t;
    // The counter stops at INT32_MAX, since a further increment would overflow a signed integer.
    t.id = nextId < INT32_MAX ? nextId++ : nextId;
    t.kind = kind;
    qsizetype at = body.tracks.size();
    if (kind == 0) {
        // Finds the first track that is not video. The callers add a video track only when there
        // is none, so it lands at index 0: two audio tracks become video, audio, audio. In an
        // empty body the search returns the end, which is index 0 as well.
        const auto it = std::find_if(body.tracks.cbegin(), body.tracks.cend(), [](const Track& x) { return x.kind != 0; });
        at = it - body.tracks.cbegin();
    }
    body.tracks.insert(at, t);
}

} // namespace

QSet<int32_t> mediaIdsOf(const Project& project, DocumentReport* report)
{
    QSet<int32_t> ids;
    ids.reserve(project.media.size());
    for (const Media& m : project.media)
        ids.insert(m.id);
    if (report)
        report->lookupSteps += project.media.size();
    return ids;
}

namespace {

// Whether a clip read from a body resolves; what does not is dropped.
bool keepClip(const Clip& c, const QSet<int32_t>& mediaIds, const QSet<int32_t>& trackIds)
{
    // A length of 0 or less is dropped even when both ids are known.
    return mediaIds.contains(c.media) && trackIds.contains(c.track) && c.length > 0;
}

// Clips are read one at a time, so that a large list is never held twice.
template<typename Object>
void readClipsInTurn(Sequence& s, const Object& o, const QSet<int32_t>& mediaIds, const QSet<int32_t>& trackIds,
                     DocumentReport* report, qint64& steps)
{
    // Reserving by the stored count may take more room than needed, as clips that do not resolve
    // are never appended.
    s.clips.reserve(elementCount(o, "clips"));
    EffectsMemo memo;
    int droppedEffects = 0;
    forEachObject(o, "clips", [&](const auto& co) {
        // The clip is read in full before it is checked, so effects dropped from a clip that is
        // itself dropped are counted too. The parallel path counts the same way.
        Clip c = readClip(co, &droppedEffects, &memo);
        // Both reading paths add two per clip, kept or not, so the reported steps do not depend on
        // which path was taken.
        steps += 2;
        if (!keepClip(c, mediaIds, trackIds)) {
            if (report)
                ++report->droppedClips;
            // Leaves only the lambda; the loop goes on with the next clip.
            return;
        }
        s.clips.append(std::move(c));
    });
    if (report)
        report->droppedEffects += droppedEffects;
}

// Qt objects are read on the calling thread whatever the length of the list; only the text
// overload splits the work.
void readClips(Sequence& s, const QJsonObject& o, const QSet<int32_t>& mediaIds, const QSet<int32_t>& trackIds,
               DocumentReport* report, qint64& steps)
{
    readClipsInTurn(s, o, mediaIds, trackIds, report, steps);
}

// Fewer clips than this are read on the calling thread alone.
constexpr qsizetype kParallelClips = 4096;

// A long list of clips in text is read on every core, each clip into its
// place in the list, and then what does not resolve is dropped in order.
void readClips(Sequence& s, const TextObject& o, const QSet<int32_t>& mediaIds, const QSet<int32_t>& trackIds,
               DocumentReport* report, qint64& steps)
{
    const qsizetype count = elementCount(o, "clips");
    const int workers = bands::idealBandCount();
    qsizetype known = 0;
    // Falls back to the serial path for a short list, a single worker, or when the element starts
    // are unavailable or differ in number from the count. The last test matters because each index
    // must have exactly one place in a list sized by count.
    if (count < kParallelClips || workers < 2 || !elementStarts(o, "clips", &known) || known != count) {
        readClipsInTurn(s, o, mediaIds, trackIds, report, steps);
        return;
    }
    // Read in place, in the list's own chunks, so that the clips are not
    // held twice on the way.
    s.clips = ClipList::ofSize(count);
    const std::vector<Clip *> chunks = s.clips.chunkData();
    // Splits an index into chunk and offset: index kChunk + 3 is the fourth clip of the second
    // chunk.
    const auto place = [&chunks](qsizetype i) -> Clip & {
        return chunks[size_t(i / ClipList::kChunk)][i % ClipList::kChunk];
    };
    // One counter and one memo per worker, so neither needs a lock. A text met by two workers is
    // read twice, and their clips then hold equal but separate values.
    std::vector<int> droppedEffects(size_t(workers), 0);
    std::vector<EffectsMemo> memos(static_cast<size_t>(workers));
    forEachObjectInParallel(o, "clips", workers, [&](qsizetype i, const TextObject &co, int worker) {
        place(i) = readClip(co, &droppedEffects[size_t(worker)], &memos[size_t(worker)]);
    });
    // Closes the gaps in place and keeps the order. With five clips of which 1 and 3 are dropped,
    // 2 moves to 1 and 4 moves to 2, kept ends at 3, and the last two places are removed. As kept
    // never passes i, a move only overwrites a place that has already been dealt with.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < count; ++i) {
        steps += 2;
        if (!keepClip(place(i), mediaIds, trackIds)) {
            if (report)
                ++report->droppedClips;
            continue;
        }
        // Until the first drop both indexes are equal, and moving a clip onto itself could leave
        // it emptied.
        if (kept != i)
            place(kept) = std::move(place(i));
        ++kept;
    }
    s.clips.remove(kept, count - kept);
    if (report)
        for (int d : droppedEffects)
            report->droppedEffects += d;
}

template<typename Object>
void readBody(Sequence& s, const Object& o, const QSet<int32_t>& mediaIds, int32_t& nextId, DocumentReport* report)
{
    // Starts from a fresh sequence, so that members absent from the document do not keep values
    // from the old one.
    s = Sequence();
    qint64 steps = 0;

    const QJsonArray tracks = readArray(o, "tracks");
    s.tracks.reserve(tracks.size());
    QSet<int32_t> trackIds;
    trackIds.reserve(tracks.size());
    // The id set has to be complete before readClips, which tests each clip's track against it.
    for (const QJsonValue& v : tracks) {
        s.tracks.append(readTrack(v.toObject(), report));
        trackIds.insert(s.tracks.last().id);
    }
    steps += tracks.size();

    // Runs before any missing track is added, and trackIds is not extended later, so no clip can
    // attach itself to a track that is made up below.
    readClips(s, o, mediaIds, trackIds, report, steps);

    const QJsonArray buses = readArray(o, "buses");
    s.buses.reserve(buses.size());
    QSet<int32_t> busIds;
    busIds.reserve(buses.size());
    for (const QJsonValue& v : buses) {
        s.buses.append(readBus(v.toObject(), report));
        busIds.insert(s.buses.last().id);
    }
    steps += buses.size();
    s.master = readBus(readObject(o, "master"), report);

    // Has to follow the reading of the buses. With buses 1 and 2, a track on bus 7 goes to 0, the
    // value that is also the default for a track without one.
    for (Track& t : s.tracks) {
        ++steps;
        if (t.bus != 0 && !busIds.contains(t.bus))
            t.bus = 0;
    }

    const QJsonArray markers = readArray(o, "markers");
    s.markers.reserve(markers.size());
    for (const QJsonValue& v : markers)
        s.markers.append(readMarker(v.toObject()));

    const auto hasKind = [&s](int32_t kind) {
        return std::any_of(s.tracks.cbegin(), s.tracks.cend(), [kind](const Track& t) { return t.kind == kind; });
    };
    // With no tracks at all, the video track is added first and the audio track after it, each
    // taking its own id from the counter.
    if (!hasKind(0))
        addMissingTrack(s, 0, nextId);
    if (!hasKind(1))
        addMissingTrack(s, 1, nextId);

    s.id = readInt(o, "sequenceId", 0);
    s.name = readString(o, "sequenceName");
    s.multicam = readBool(o, "multicam");
    s.markIn = readMark(o, "markIn");
    s.markOut = readMark(o, "markOut");

    const QJsonArray subtitles = readArray(o, "subtitles");
    for (const QJsonValue& v : subtitles) {
        SubtitleTrack t = readSubtitleTrack(v.toObject());
        // The id defaults to 0, so a subtitle track without one is dropped here as well.
        if (t.id < 1) {
            if (report)
                ++report->droppedSubtitleTracks;
            continue;
        }
        s.subtitles.append(std::move(t));
    }

    // Sorted once at the end; until here the clips stand in document order.
    s.sortClips();
    if (report)
        report->lookupSteps += steps;
}

} // namespace

void readSequenceBody(Sequence& s, const QJsonObject& o, const QSet<int32_t>& mediaIds, int32_t& nextId,
                      DocumentReport* report)
{
    readBody(s, o, mediaIds, nextId, report);
}

void readSequenceBody(Sequence& s, const docjson::TextObject& o, const QSet<int32_t>& mediaIds, int32_t& nextId,
                      DocumentReport* report)
{
    readBody(s, o, mediaIds, nextId, report);
}

void readSequenceBody(Project& project, const QJsonObject& o, DocumentReport* report)
{
    Sequence s;
    // The project's media must already be read, or every clip would be dropped as unresolved.
    // nextId is passed by reference, so an added track advances the project's counter.
    readSequenceBody(s, o, mediaIdsOf(project, report), project.nextId, report);
    // Moves only the SequenceBody part out. The id and name lie outside it, so they are still
    // intact for the two lines that follow.
    project.openBody() = static_cast<SequenceBody&&>(s);
    project.sequenceId = s.id;
    project.sequenceName = std::move(s.name);
}

void writeSequenceBody(const SequenceBody& body, int32_t id, const QString& name, QJsonObject& o)
{
    QJsonArray tracks;
    for (const Track& t : body.tracks)
        tracks.append(writeTrack(t));
    o.insert(QStringLiteral("tracks"), tracks);

    QJsonArray buses;
    for (const Bus& b : body.buses)
        buses.append(writeBus(b));
    o.insert(QStringLiteral("buses"), buses);
    o.insert(QStringLiteral("master"), writeBus(body.master));

    QJsonArray clips;
    for (const Clip &c : std::as_const(body.clips))
        clips.append(writeClip(c));
    o.insert(QStringLiteral("clips"), clips);

    o.insert(QStringLiteral("markers"), writeMarkers(body.markers));
    o.insert(QStringLiteral("sequenceId"), id);
    o.insert(QStringLiteral("sequenceName"), name);
    if (body.multicam)
        o.insert(QStringLiteral("multicam"), true);
    if (body.markIn >= 0)
        o.insert(QStringLiteral("markIn"), int64Text(body.markIn));
    if (body.markOut >= 0)
        o.insert(QStringLiteral("markOut"), int64Text(body.markOut));
    if (!body.subtitles.isEmpty()) {
        QJsonArray subtitles;
        for (const SubtitleTrack& t : body.subtitles)
            subtitles.append(writeSubtitleTrack(t));
        o.insert(QStringLiteral("subtitles"), subtitles);
    }
}

// Follows writeSequenceBody member for member. Tracks, buses and markers are few enough to go
// through Qt objects, while clips are written straight to text.
void writeSequenceBodyMembers(const SequenceBody& body, int32_t id, const QString& name, TextMembers& m)
{
    QJsonArray tracks;
    for (const Track& t : body.tracks)
        tracks.append(writeTrack(t));
    m.value("tracks", tracks);

    QJsonArray buses;
    for (const Bus& b : body.buses)
        buses.append(writeBus(b));
    m.value("buses", buses);
    m.value("master", writeBus(body.master));

    const ClipList *clips = &body.clips;
    // The callback may run after this function has returned, so it captures a pointer to the
    // body's clips by value and no reference to a local.
    m.call("clips", [clips](TextWriter& w, int level) {
        // Filled and written once per clip, so the clips never exist all together as JSON objects.
        TextMembers members;
        w.array(clips->size(), level, [&](qsizetype i, int at) {
            clipMembers(clips->at(i), members);
            members.write(w, at);
        });
    });

    m.value("markers", writeMarkers(body.markers));
    m.integer("sequenceId", id);
    m.string("sequenceName", name);
    if (body.multicam)
        m.boolean("multicam", true);
    if (body.markIn >= 0)
        m.frame("markIn", body.markIn);
    if (body.markOut >= 0)
        m.frame("markOut", body.markOut);
    if (!body.subtitles.isEmpty()) {
        QJsonArray subtitles;
        for (const SubtitleTrack& t : body.subtitles)
            subtitles.append(writeSubtitleTrack(t));
        m.value("subtitles", subtitles);
    }
}

QByteArray clipDocumentText(const Clip &clip)
{
    // Goes through writeClip, so members at their default are missing from this text just as they
    // are from a saved document.
    return compactAsRead(writeClip(clip));
}

void writeSequenceBody(const Project& project, QJsonObject& o)
{
    writeSequenceBody(project.openBody(), project.sequenceId, project.sequenceName, o);
}

} // namespace editor
