/*
 * Builds editor projects in memory for tests, from one that fills in a great many fields to large
 * ones with many sequences or buses, and turns results into short strings to compare. The paths
 * are mostly made-up names, and no builder here opens a file. Media, tracks and clips refer to
 * each other by id, so builders add the media first, take ids from the project's own counter and
 * then place clips. Small helpers such as put() and addFile() serve tests directly and the larger
 * builders too.
 */
#include "tests/support/projectbuilder.h"

#include <QStringList>

namespace testsupport {

using namespace editor;

PluginSlot pluginSlot(const QString& path, const QString& cid)
{
    PluginSlot s;
    s.path = path;
    s.cid = cid;
    return s;
}

// One project with many settings given a value of their own, so that a field lost or mixed up on
// the way through other code shows up. It counts on a new Project already having tracks with the
// ids 1 to 4.
Project sampleProject()
{
    Project p;
    p.size = QSize(1280, 720);
    p.fps = 50;
    p.broadcastSafe = true;

    Media file;
    file.path = "/media/interview.mov";
    file.hasVideo = file.hasAudio = true;
    // About 34 hours, a count of microseconds far too large for 32 bits.
    file.durationUs = 123456789012LL;
    file.size = QSize(3840, 2160);
    file.fps = 29.97;
    file.proxy = "/media/proxy/interview.mp4";
    file.timecode = "01:00:00:00";
    file.camera = "Cam Maker X1";
    file.reel = "A001";
    const int32_t fileId = p.addMedia(file);
    Media still;
    still.path = "/media/logo.png";
    still.still = true;
    still.hasVideo = true;
    still.title = "Logo";
    still.generator = "text";
    const int32_t stillId = p.addMedia(still);

    Track& v1 = *p.track(1);
    v1.muted = true;
    v1.locked = true;
    v1.sync = false;
    v1.height = 120;
    v1.group = 2;
    Track& a1 = *p.track(3);
    a1.volume = -6.5;
    a1.pan = -30;
    a1.solo = true;
    a1.dialogue = true;
    a1.duck = 12;
    a1.fx.on = true;
    a1.fx.gate = -40;
    a1.fx.g1k = 3;
    a1.fx.autoLevel = 50;
    a1.fxLook = "Radio";
    PluginSlot reverb = pluginSlot("/usr/lib/vst3/Reverb.vst3", "ABCDEF0123456789");
    reverb.name = "Reverb";
    reverb.on = false;
    // The length is given because the bytes begin with a zero, at which a plain C string would
    // end: three control bytes and the five letters of "state" make 8.
    reverb.state = QByteArray("\x00\x01\x02state", 8);
    reverb.controllerState = QByteArray("ctl");
    // The second parameter id is above 2147483647, so it survives only as an unsigned or wider
    // number.
    reverb.params = {{3, 0.25}, {4000000000u, 1.0}};
    a1.plugins = {reverb};

    Bus bus;
    bus.id = p.takeId();
    bus.name = "Music";
    bus.volume = 3.5;
    bus.pan = 40;
    bus.muted = true;
    bus.fx.on = true;
    bus.fx.comp = -20;
    bus.fxLook = "Warm";
    bus.plugins = {pluginSlot("/usr/lib/vst3/Eq.vst3", "0011")};
    p.buses.append(bus);
    // The track names its bus by id, not by its place in the list.
    p.track(4)->bus = bus.id;
    p.master.id = 0;
    p.master.name = "Master";
    p.master.volume = -1;
    p.master.fx.trim = 3;

    Clip picture;
    picture.id = p.takeId();
    picture.media = fileId;
    picture.track = 1;
    picture.start = 100;
    picture.length = 250;
    picture.in = 12;
    // The link is a fresh id. The sound clip below is a copy of this one and keeps the number,
    // which is what ties the two together.
    picture.link = p.takeId();
    picture.speed = 1.5;
    picture.reverse = true;
    picture.ramp = {{0, 0.5}, {0.5, 2}, {1, 1}};
    picture.interp = 2;
    picture.enabled = false;
    picture.transition.kind = "dissolve";
    picture.transition.direction = 2;
    picture.transition.length = 25;
    picture.transition.ease = 5;
    picture.transition.softness = 40;
    picture.transition.color = QColor(255, 0, 128);
    picture.transition.image = "/media/wipe.png";
    picture.transition.name = "Soft dissolve";
    picture.angle = 2;
    picture.markers = {{12, "start"}, {40, "look"}};
    picture.label = 8;
    // The clip's look: every fixed parameter with keys, each ease and loop mode.
    for (int id = 0; id < ParamCount; ++id) {
        const ParamInfo& info = paramInfo(id);
        Param &param = picture.fx->params[id];
        // A quarter of the way up the range: with limits of 0 and 100 it is 25, different from
        // both keys.
        param.value = info.minimum + (info.maximum - info.minimum) * 0.25;
        Keyframe k0;
        k0.frame = 0;
        k0.value = info.minimum;
        // The remainders walk through the eases 0 to 8, and the second key is four ahead, so the
        // two keys of a parameter never share one: parameter 5 gets 5 and 0.
        k0.ease = id % 9;
        if (k0.ease == EaseBezier) {
            k0.x1 = 0.1;
            k0.y1 = -0.2;
            k0.x2 = 0.3;
            k0.y2 = 1.4;
        }
        Keyframe k1;
        // The second key moves with the parameter number, frame 17 for parameter 7, so no two
        // parameters have the same keys.
        k1.frame = 10 + id;
        k1.value = info.maximum;
        k1.ease = (id + 4) % 9;
        param.keys = {k0, k1};
        param.loop = id % 4;
    }
    // Copied after the picture is complete, so speed, ramp, transition and markers match; the id,
    // track and effects are then replaced.
    Clip sound = picture;
    sound.id = p.takeId();
    sound.track = 3;
    // A new Animation drops the keys that came with the copy before the sound settings are made.
    sound.fx = Animation();
    sound.fx->sound.on = true;
    sound.fx->sound.delay = 120;
    Clip title;
    title.id = p.takeId();
    title.media = stillId;
    title.track = 2;
    title.start = 0;
    title.length = 50;
    title.parent = picture.id;
    // Put in out of order on purpose of the next call, which sorts them.
    p.clips = {picture, title, sound};
    p.sortClips();

    p.addMarker(30, "chapter");
    p.markIn = 10;
    p.markOut = 400;
    p.multicam = true;
    p.sequenceName = "Main cut";

    const int32_t subId = p.addSubtitleTrack("English", "en");
    SubtitleTrack& sub = *p.subtitleTrack(subId);
    sub.burnIn = true;
    sub.style.font = "DejaVu Sans";
    sub.style.size = 70;
    sub.style.color = QColor(255, 255, 0, 200);
    sub.style.outline = false;
    sub.style.box = true;
    sub.style.boxColor = QColor(10, 20, 30, 40);
    sub.style.position = 2;
    sub.style.margin = 120;
    sub.style.align = 1;
    sub.style.teletext = true;
    sub.style.appear = 3;
    sub.style.appearMs = 900;
    sub.cues = {{0, 25, "Hello", -1}, {30, 60, "World", 1, 400}};

    const int32_t stored = p.addSequence("Stored", false);
    p.sequences.last().markIn = 3;
    p.sequences.last().subtitles = {sub};
    p.sequences.last().buses = {bus};
    Clip inner = title;
    // The copy needs its own id and a track of the stored sequence. Its parent is cleared, because
    // the picture clip it hung on is not in that sequence.
    inner.id = p.takeId();
    inner.track = p.sequences.last().tracks.first().id;
    inner.parent = 0;
    p.sequences.last().clips = {inner};
    Clip nested;
    nested.id = p.takeId();
    // The stored sequence is used here as a clip's medium, so this project has a sequence nested
    // in its main one.
    nested.media = p.sequenceMedia(stored);
    nested.track = 2;
    nested.start = 500;
    nested.length = 40;
    p.clips.append(nested);
    // Sorted again, since the nested clip was appended after the first sort.
    p.sortClips();

    p.rundown.title = "Evening news";
    p.rundown.onAir = "19:00";
    p.rundown.target = 45000;
    p.rundown.items = {{"Opener", "VT", 750, "Check audio", stored}, {"Weather", "Live", 1500, QString(), 0}};
    return p;
}

int32_t addFile(Project& p, int64_t frames, bool video, bool audio)
{
    Media m;
    m.path = QStringLiteral("/media/take.mov");
    m.hasVideo = video;
    m.hasAudio = audio;
    // Frames are turned into microseconds at the project's rate, so set p.fps before calling: 250
    // frames at 25 a second give 10000000.
    m.durationUs = frames * 1000000 / p.fps;
    return p.addMedia(m);
}

int32_t addStill(Project& p)
{
    Media m;
    m.path = QStringLiteral("/media/still.png");
    m.hasVideo = true;
    m.still = true;
    return p.addMedia(m);
}

Project stillsOnTracks(QSize size, const QList<QPair<QString, QSize>>& stills, int64_t length)
{
    Project p;
    p.size = size;
    p.fps = 25;
    // Adds picture tracks until each still has one; a new project's own tracks are used first.
    while (p.trackIds(0).size() < stills.size())
        p.addTrack(0);
    // Read after the adding, so that the new tracks are in the list.
    const QList<int32_t> tracks = p.trackIds(0);
    for (qsizetype t = 0; t < stills.size(); ++t) {
        Media m;
        m.path = stills.at(t).first;
        m.hasVideo = true;
        m.still = true;
        m.size = stills.at(t).second;
        // One still to a track, each from frame 0 and of the same length, so they lie over one
        // another.
        put(p, p.addMedia(m), tracks.at(t), 0, length);
    }
    return p;
}

int32_t put(Project& p, int32_t media, int32_t track, int64_t start, int64_t length, int64_t in, int32_t link)
{
    Clip c;
    c.id = p.takeId();
    c.media = media;
    c.track = track;
    c.start = start;
    c.length = length;
    c.in = in;
    c.link = link;
    p.clips.append(c);
    p.sortClips();
    // The id comes from the local clip, because sorting may have moved the stored one from the end
    // of the list.
    return c.id;
}

void lock(Project& p, int32_t track) { p.track(track)->locked = true; }

// Only fills in a clip: the caller chooses the id and adds it to a project, unlike put(), which
// does both.
Clip makeClip(int32_t id, int32_t media, int32_t track, int64_t start, int64_t length)
{
    Clip c;
    c.id = id;
    c.media = media;
    c.track = track;
    c.start = start;
    c.length = length;
    return c;
}

QString cut(const Project& p)
{
    QStringList out;
    for (const Clip& c : p.clips) {
        QString s = QStringLiteral("%1:%2-%3@%4").arg(p.trackLabel(c.track)).arg(c.start).arg(c.start + c.length).arg(c.in);
        if (c.reverse)
            s += QLatin1Char('r');
        if (c.speed != 1.0)
            s += QStringLiteral("x%1").arg(c.speed);
        out.append(s);
    }
    return out.join(QLatin1Char(' '));
}

QString markerFrames(const Project& p)
{
    QStringList out;
    for (const Marker& m : p.markers)
        out.append(QString::number(m.frame));
    return out.join(QLatin1Char(' '));
}

// Clips that merely touch do not overlap: with 0 to 25 and 25 to 50 on one track, 25 < 25 is
// false. A clip does not overlap itself either.
bool overlaps(const Clip& a, const Clip& b)
{
    return a.id != b.id && a.track == b.track && a.start < b.start + b.length && b.start < a.start + a.length;
}

namespace {

// Takes the id from the project but leaves adding the clip to the caller, who may want it in a
// stored sequence.
Clip plainClip(Project& p, int32_t media, int32_t track, int64_t start)
{
    return makeClip(p.takeId(), media, track, start, 25);
}

} // namespace

Project manySequencesProject(int mediaCount, int storedCount)
{
    Project p;
    QList<int32_t> files;
    files.reserve(mediaCount);
    for (int i = 0; i < mediaCount; ++i)
        files.append(addFile(p, 250));
    p.sequences.reserve(storedCount);
    for (int i = 0; i < storedCount; ++i) {
        Sequence s;
        s.id = p.takeId();
        s.name = QStringLiteral("S%1").arg(i);
        // Each sequence gets a track of kind 0 and one of kind 1, with ids from the project's
        // counter, so they do not repeat across sequences.
        for (int32_t kind : {0, 1}) {
            Track t;
            t.id = p.takeId();
            t.kind = kind;
            s.tracks.append(t);
        }
        // The files are used in turn: with three of them, sequence 4 shows file 1. Without files
        // there is nothing to divide by, and the sequences stay without clips.
        if (!files.isEmpty())
            s.clips.append(plainClip(p, files.at(i % files.size()), s.tracks.first().id, 0));
        p.sequences.append(std::move(s));
    }
    return p;
}

Project manyBusesProject(int trackCount, int busCount)
{
    Project p;
    const int32_t file = addFile(p, 250);
    p.buses.reserve(busCount);
    for (int i = 0; i < busCount; ++i) {
        Bus b;
        b.id = p.takeId();
        b.name = QStringLiteral("B%1").arg(i);
        p.buses.append(b);
    }
    p.tracks.reserve(p.tracks.size() + trackCount);
    // With three buses the tracks go to bus 2, 1, 0 and then 2 again, counted by place in the
    // list; without buses they get 0.
    for (int i = 0; i < trackCount; ++i) {
        Track t;
        t.id = p.takeId();
        t.kind = 1;
        // From the end of the list, so a scan from the front finds it last.
        t.bus = p.buses.isEmpty() ? 0 : p.buses.at(p.buses.size() - 1 - i % p.buses.size()).id;
        p.tracks.append(t);
        p.clips.append(plainClip(p, file, t.id, 0));
    }
    // Sorted once after the loop; put() would sort again for every track.
    p.sortClips();
    return p;
}

Project filmProject(const QString& mediaPath, QSize size, int64_t frames, bool withSound)
{
    Project p;
    p.size = size;
    p.fps = 25;
    Media m;
    m.path = mediaPath;
    m.hasVideo = true;
    m.hasAudio = withSound;
    m.size = size;
    m.fps = 25;
    // One frame at 25 a second lasts 40000 microseconds, so 50 frames make 2000000.
    m.durationUs = frames * 40000;
    const int media = p.addMedia(m);
    // Kind 0 is the picture and kind 1 the sound. Both clips use the one medium, each on the first
    // track of its kind.
    for (int kind : {0, 1}) {
        if (kind == 1 && !withSound)
            break;
        Clip c;
        c.id = p.takeId();
        c.media = media;
        c.track = p.trackIds(kind).constFirst();
        c.length = frames;
        p.clips.append(c);
    }
    return p;
}

editor::Project pictureAndToneProject(const QString& video, const QString& tone)
{
    editor::Project p;
    p.size = QSize(320, 180);
    p.fps = 25;
    // The two paths must differ: the comparisons below tell picture from tone by path, and equal
    // ones would put both clips on the picture track.
    for (const QString& path : {video, tone}) {
        editor::Media m;
        m.path = path;
        m.hasVideo = path == video;
        m.hasAudio = path == tone;
        m.size = QSize(320, 180);
        m.fps = 25;
        // Two seconds, which at 25 frames a second is the 50 frames of each clip.
        m.durationUs = 2000000;
        editor::Clip c;
        c.media = p.addMedia(m);
        c.id = p.takeId();
        c.track = path == video ? p.trackIds(0).constFirst() : p.trackIds(1).constFirst();
        c.length = 50;
        p.clips.append(c);
    }
    return p;
}

} // namespace testsupport
