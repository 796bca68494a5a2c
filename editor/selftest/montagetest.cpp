/*
 * Checks the cutting operations of the project model and, given two real clips, how nested
 * sequences, multicam and proxies render. montageTest runs modelChecks first, on a made-up film,
 * and then mediaChecks if both environment variables are set. Each result goes to checkLine
 * together with one shared failure counter, which decides the exit code. The edits change the
 * project in place, so most groups begin with freshFilm; a group that does not goes on from the
 * state the one before it left, and its order matters.
 */
#include "editor/selftest/montagetest.h"

#include "editor/app/batchmodes.h"
#include "editor/export/proxymaker.h"
#include "editor/model/document.h"
#include "editor/render/mediareader.h"
#include "editor/render/renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <vector>

namespace editor {
namespace {

constexpr int kProxyTimeoutMs = 180000;
constexpr int kSoundRate = 48000;
// 1920 samples at 48000 Hz last 40 ms, one picture at 25 frames a second.
constexpr int kSoundFrames = 1920;
const QSize kCheckSize(480, 270);

QString tr(const char *text)
{
    return QCoreApplication::translate("MontageTest", text);
}

// The file frame that a clip shows at a frame of the sequence, rounded because a retimed clip can
// fall between two. A missing clip gives -1, so the check fails instead of reading through null.
int64_t src(const Clip *c, int64_t frame)
{
    return c ? std::llround(c->sourceFrameAt(double(frame))) : -1;
}

// The in point of the clip lying under the frame, not the file frame shown there: any frame within
// a clip gives the same number.
int64_t inAt(const Project &p, int32_t track, int64_t frame)
{
    const Clip *c = p.clipAt(track, frame);
    return c ? c->in : -1;
}

bool starts(const Project &p, int32_t id, int64_t start)
{
    const Clip *c = p.clip(id);
    return c && c->start == start;
}

bool lasts(const Project &p, int32_t id, int64_t length)
{
    const Clip *c = p.clip(id);
    return c && c->length == length;
}

// Writes the project and reads it again in memory. `into` is emptied first, so nothing from an
// earlier check can make this one pass.
bool readBack(const Project &p, Project &into)
{
    into = Project();
    QString error;
    return readProjectDocument(p.writeDocument(), into, error);
}

// A nested clip refers to a media entry, and that entry names the sequence; a missing clip or
// entry gives 0.
int32_t nestedSequenceOf(const Project &p, int32_t clipId)
{
    const Clip *c = p.clip(clipId);
    const Media *m = c ? p.mediaById(c->media) : nullptr;
    return m ? m->sequence : 0;
}

QString generatorOf(const Project &p, int32_t clipId)
{
    const Clip *c = p.clip(clipId);
    const Media *m = c ? p.mediaById(c->media) : nullptr;
    return m ? m->generator : QString();
}

// -1 for no clip, because 0 is a real angle, the first camera.
int angleAt(const Project &p, int32_t track, int64_t frame)
{
    const Clip *c = p.clipAt(track, frame);
    return c ? c->angle : -1;
}

int mediaAngles(const Project &p, int32_t clipId)
{
    const Clip *c = p.clip(clipId);
    return c ? p.angleCount(c->media) : 0;
}

// Ids into the film that makeTestFilm builds: the clips a and b, the tracks v and au they lie on,
// the second video and audio tracks, and the media entry. 0 stands for something not found.
struct Film
{
    int32_t a = 0, b = 0, v = 0, au = 0;
    int32_t v2 = 0, a2 = 0, media = 0;
};

// Replaces the whole project, so the ids of an earlier Film must not be used after this call.
Film freshFilm(Project &p)
{
    Film f;
    makeTestFilm(p, f.a, f.b, f.v, f.au);
    f.v2 = p.trackIds(0).value(1);
    f.a2 = p.trackIds(1).value(1);
    f.media = p.media.isEmpty() ? 0 : p.media.constFirst().id;
    return f;
}

// The picture and the sound of a frame as a renderer of the check size gives them.
struct Take
{
    QImage picture;
    std::vector<float> sound;
};

Take takeAt(const Project &p, int64_t frame, bool proxies = false)
{
    // A new renderer for each take, so no state is carried over from the take it is compared with.
    Renderer renderer(kCheckSize);
    renderer.setUseProxies(proxies);
    renderer.setProject(p);
    Take take;
    take.picture = renderer.renderFrame(frame);
    take.sound.assign(2 * size_t(kSoundFrames), 0.0f);
    // The mixer counts in samples: frame 40 at 25 frames a second starts at sample 76800. The
    // buffer above holds two channels for each of them.
    renderer.mixSound(frame * kSoundRate / p.fps, take.sound.data(), kSoundFrames);
    return take;
}

// Every expected number follows from the film: clip a shows file frames 100 to 199 at 0 to 99,
// clip b shows 500 to 599 at 100 to 199, and the film ends at 200.
void modelChecks(Project &p, int &failures)
{
    Project back;

    // 1-3: ripple trims.
    Film f = freshFilm(p);
    // Clip a shrinks from 100 to 80 and b moves from 100 to 80, so the end goes from 200 to 180.
    // Frame 85 of the sound track must then lie in b's sound, whose in point is 500.
    p.rippleTrimEnd(f.a, -20, true);
    checkLine(failures, lasts(p, f.a, 80) && starts(p, f.b, 80) && p.endFrame() == 180,
              tr("ripple trim end pulls what follows"));
    checkLine(failures, inAt(p, f.au, 85) == 500, tr("ripple trim keeps the sound in step"));
    // Goes on from the trim above: b loses 10 frames at its head, so its in point becomes 510
    // while its start stays at 80.
    p.rippleTrimStart(f.b, 10, true);
    {
        const Clip *b = p.clip(f.b);
        checkLine(failures, b && b->start == 80 && b->in == 510 && p.endFrame() == 170,
                  tr("ripple trim start keeps the place, drops the head"));
    }

    // 4: slide.
    f = freshFilm(p);
    p.addTrack(0);
    // Cuts a into 0 to 49 and 50 to 99, the second piece starting at file frame 150. Sliding that
    // piece by 20 keeps its content and puts it at 70; the first piece grows to 70 frames, and b
    // starts at 120 with its first 20 frames gone.
    p.cutAll(50);
    {
        const Clip *at50 = p.clipAt(f.v, 50);
        const int32_t slid = at50 ? at50->id : 0;
        p.slideClip(slid, 20);
        const Clip *s = p.clip(slid);
        const Clip *before = p.clipAt(f.v, 60);
        const Clip *after = p.clipAt(f.v, 130);
        checkLine(failures,
                  s && s->start == 70 && s->in == 150 && before && before->in == 100 && before->length == 70 && after
                      && after->start == 120 && after->in == 520,
                  tr("slide moves the clip, neighbours give and take"));
    }

    // 5-7: the Q and W trims and the extend edit.
    f = freshFilm(p);
    {
        // Takes out 100 to 129, the cut before the playhead up to the playhead: b now begins with
        // file frame 530 and the film ends at 170.
        const int64_t cut = p.trimToPlayhead(130, true);
        checkLine(failures, cut == 100 && p.endFrame() == 170 && inAt(p, f.v, 100) == 530,
                  tr("Q takes the previous cut to the playhead out"));
    }
    f = freshFilm(p);
    // The other direction: 30 to 99 goes, 70 frames, which leaves an end of 130.
    p.trimToPlayhead(30, false);
    checkLine(failures, lasts(p, f.a, 30) && inAt(p, f.v, 30) == 500 && p.endFrame() == 130,
              tr("W takes the playhead to the next cut out"));
    f = freshFilm(p);
    // A roll, not a ripple: a gains the 20 frames that b loses, so b's in point moves to 520 along
    // with its start.
    p.extendEdit(f.a, 120);
    {
        const Clip *b = p.clip(f.b);
        checkLine(failures, lasts(p, f.a, 120) && b && b->start == 120 && b->in == 520,
                  tr("extend edit rolls the cut to the playhead"));
    }

    // 8-13: speed, playing backwards, and cutting and joining a reversed clip.
    f = freshFilm(p);
    // The last two arguments are backwards and ripple. At double speed, frame 10 of the clip shows
    // file frame 100 + 2 × 10 = 120.
    p.setClipSpeed({f.a}, 2.0, false, true);
    {
        const Clip *a = p.clip(f.a);
        checkLine(failures, a && a->length == 50 && a->speed == 2.0 && starts(p, f.b, 50),
                  tr("speed 200% halves the clip and pulls the next"));
        const Clip *sound = p.clipAt(f.au, 10);
        checkLine(failures, src(a, 10) == 120 && sound && sound->speed == 2.0,
                  tr("speed 200% shows every second frame, sound too"));
    }
    // The speed is absolute, not relative to the 200% set before: 100 file frames at 0.5 last 200,
    // and frame 10 shows file frame 105.
    p.setClipSpeed({f.a}, 0.5, false, true);
    checkLine(failures, lasts(p, f.a, 200) && starts(p, f.b, 200) && src(p.clip(f.a), 10) == 105,
              tr("speed 50% doubles it and pushes the next"));
    p.setClipSpeed({f.a}, 1.0, true, true);
    checkLine(failures, lasts(p, f.a, 100) && src(p.clip(f.a), 0) == 199 && src(p.clip(f.a), 99) == 100,
              tr("backwards plays the same frames from the last"));
    // Played backwards, frame 0 shows 199, so the second piece has to begin at 199 - 30 = 169 and
    // still end at 100.
    p.splitClip(f.a, 30);
    {
        const Clip *h = p.clipAt(f.v, 0);
        const Clip *t = p.clipAt(f.v, 40);
        checkLine(failures,
                  h && t && h != t && h->reverse && t->reverse && src(h, 0) == 199 && src(t, 30) == 169
                      && src(t, 99) == 100,
                  tr("a backwards clip cut in two keeps every frame"));
        const bool joined = h && p.joinClips(h->id);
        // Looked up again, since h and t were fetched before the join changed the clips.
        const Clip *whole = p.clipAt(f.v, 0);
        checkLine(failures, joined && whole && whole->length == 100 && src(whole, 99) == 100, tr("and joins again"));
    }

    // 14-15: rate stretch.
    f = freshFilm(p);
    // Lengthens b to 150 frames first. Stretching it to 200 gives the speed 150 / 200 = 0.75 and
    // to 75 gives 2.0; the stretch of file it uses stays 150 both times.
    p.trimEnd(f.b, 50, true);
    p.rateStretch(f.b, 200, true);
    {
        const Clip *b = p.clip(f.b);
        checkLine(failures, b && b->length == 200 && std::abs(b->speed - 0.75) < 1e-9 && b->sourceLength() == 150,
                  tr("rate stretch longer plays slower"));
    }
    p.rateStretch(f.b, 75, true);
    {
        const Clip *b = p.clip(f.b);
        checkLine(failures, b && b->length == 75 && std::abs(b->speed - 2.0) < 1e-9 && b->sourceLength() == 150,
                  tr("rate stretch shorter plays faster"));
    }

    // 16-20: gaps, duplicates, turning off, unlinking, selecting forward.
    f = freshFilm(p);
    p.removeClips({f.b}, false);
    // With b removed and no ripple, the new clip at 300 leaves one gap, from 100 to 300. Closing
    // it puts the 50 frames right after a, hence the end at 150.
    p.placeMedia(f.media, 0, 50, 300, f.v, f.au, false);
    {
        const int closed = p.closeGaps();
        checkLine(failures, closed == 1 && p.endFrame() == 150, tr("close all gaps"));
    }
    f = freshFilm(p);
    {
        // withLinked adds the sound of a, so two copies are expected.
        const QList<int32_t> copies = p.duplicateClips(p.withLinked({f.a}));
        checkLine(failures, copies.size() == 2 && starts(p, copies.constFirst(), 100),
                  tr("duplicate lands right after, linked"));
    }
    f = freshFilm(p);
    p.setClipsEnabled(p.withLinked({f.a}), false);
    {
        const Clip *a = p.clip(f.a);
        const Clip *sound = p.clipAt(f.au, 10);
        checkLine(failures, a && !a->enabled && sound && !sound->enabled, tr("turning off takes the sound too"));
    }
    p.unlinkClips(p.withLinked({f.a}));
    checkLine(failures, p.clip(f.a) && p.clip(f.a)->link == 0, tr("unlink"));
    // From frame 150 on there is only b, picture and sound, which makes two.
    checkLine(failures, p.selectForward(150, 0).size() == 2, tr("track select forward"));

    // 21: retiming and switching off in the file.
    f = freshFilm(p);
    p.setClipSpeed({f.a}, 1.5, true, false);
    p.setClipsEnabled({f.b}, false);
    {
        const bool read = readBack(p, back);
        const Clip *a = back.clip(f.a);
        const Clip *b = back.clip(f.b);
        checkLine(failures, read && a && a->speed == 1.5 && a->reverse && b && !b->enabled,
                  tr("speed, direction and off are saved"));
    }

    // 22: freeze frame.
    f = freshFilm(p);
    {
        Media hold;
        hold.path = QStringLiteral("hold.png");
        hold.hasVideo = true;
        hold.still = true;
        const int32_t still = p.addMedia(hold);
        // Clip a is cut at 40 and the still lasts 50 frames, so the rest of a goes on at 90 with
        // file frame 140, and the film grows from 200 to 250. A single id comes back because the
        // still has no sound.
        const QList<int32_t> inserted = p.insertFreezeFrame(f.a, 40, still, 50);
        const Clip *frozen = p.clipAt(f.v, 40);
        checkLine(failures,
                  inserted.size() == 1 && frozen && frozen->media == still && inAt(p, f.v, 90) == 140
                      && p.endFrame() == 250,
                  tr("freeze frame holds and pushes the rest"));
    }

    // 23-29: nested sequences and several sequences.
    f = freshFilm(p);
    const int32_t z = p.sequenceId;
    const int32_t n = p.nestClips({f.a}, QStringLiteral("Nested"));
    const int32_t s = nestedSequenceOf(p, n);
    // p.sequences is expected to hold one entry, the nested sequence without the open one.
    // sequenceList() further down counts the open one too: 3 after the copy is made, 2 after the
    // deletion.
    checkLine(failures,
              p.clip(n) && generatorOf(p, n) == QLatin1String("sequence") && starts(p, n, 0) && lasts(p, n, 100)
                  && p.endFrame() == 200 && p.sequences.size() == 1,
              tr("nest: the clips become one clip of a new sequence"));
    checkLine(failures, p.sequenceLength(s) == 100 && p.nests(z, s) && !p.nests(s, z),
              tr("the nested sequence is inside, not the other way round"));
    {
        // Sequences are opened in a copy, so that p still has the first one open for the checks
        // that follow.
        Project copy = p;
        const bool opened = copy.openSequence(s);
        checkLine(failures,
                  opened && copy.sequenceId == s && copy.clips.size() == 2 && copy.clips.constFirst().start == 0
                      && copy.clips.constFirst().in == 100,
                  tr("the nested sequence opens with its clips"));
        const bool again = copy.openSequence(z);
        checkLine(failures, again && copy.sequenceId == z && copy.clips.size() == p.clips.size(),
                  tr("and the first sequence comes back"));
    }
    {
        const bool read = readBack(p, back);
        checkLine(failures,
                  read && back.sequences.size() == 1 && back.sequenceLength(s) == 100 && back.clip(n)
                      && generatorOf(back, n) == QLatin1String("sequence") && back.sequenceId == z,
                  tr("sequences are saved"));
    }
    {
        const int32_t copyId = p.duplicateSequence(s, QStringLiteral("Copy"));
        checkLine(failures, copyId != 0 && p.sequenceLength(copyId) == 100 && p.sequenceList().size() == 3,
                  tr("duplicate a sequence"));
        // Clip n plays the deleted sequence, so it has to vanish from the open one as well.
        const bool removed = p.removeSequence(s);
        checkLine(failures, removed && !p.clip(n) && p.sequenceList().size() == 2,
                  tr("deleting a sequence takes its clips"));
    }

    // 30-34: multicam.
    f = freshFilm(p);
    {
        // A second camera of 150 frames, placed at 10 on the second tracks. With the offsets 0 and
        // 10 the camera sequence runs to 10 + 150 = 160.
        const int32_t c = p.placeMedia(f.media, 300, 150, 10, f.v2, f.a2, false).value(0);
        const int32_t m = p.makeMulticam({f.a, c}, {0, 10}, QStringLiteral("MC"), {});
        const Clip *mc = p.clip(m);
        checkLine(failures, mc && mediaAngles(p, m) == 2 && mc->start == 0 && mc->track == f.v && mc->angle == 0,
                  tr("multicam: one clip, two cameras"));
        const int32_t cameras = nestedSequenceOf(p, m);
        checkLine(failures, cameras != 0 && p.sequenceLength(cameras) == 160,
                  tr("the cameras are kept apart by their offsets"));
        // Switching at 50 cuts the clip there: frame 20 keeps camera 0 and frame 60 shows camera
        // 1.
        const bool switched = p.switchAngle(m, 50, 1);
        checkLine(failures, switched && angleAt(p, f.v, 60) == 1 && angleAt(p, f.v, 20) == 0,
                  tr("a camera switch cuts at the playhead"));
        // Showing camera 1 alone is done by muting, so both video tracks remain and only the first
        // is muted.
        const Project alone = projectForSequence(p, cameras, 1);
        const QList<int32_t> videoTracks = alone.trackIds(0);
        const Track *first = videoTracks.size() == 2 ? alone.track(videoTracks[0]) : nullptr;
        const Track *second = videoTracks.size() == 2 ? alone.track(videoTracks[1]) : nullptr;
        checkLine(failures, first && second && first->muted && !second->muted, tr("a camera shows alone"));
        const bool read = readBack(p, back);
        checkLine(failures, read && angleAt(back, f.v, 60) == 1 && mediaAngles(back, m) == 2, tr("cameras are saved"));
    }

    // 35-36: sync lock.
    for (const bool locked : {false, true}) {
        f = freshFilm(p);
        const int32_t d = p.placeMedia(f.media, 0, 50, 150, f.v2, 0, false).value(0);
        if (Track *t = p.track(f.v2))
            t->sync = locked;
        p.rippleTrimEnd(f.a, -20, true);
        if (locked)
            checkLine(failures, starts(p, d, 130), tr("sync lock on: every track follows"));
        else
            checkLine(failures, starts(p, d, 150) && starts(p, f.b, 80), tr("sync lock off: that track stays"));
    }

    // 37-39: clip markers and marks.
    f = freshFilm(p);
    {
        // Markers are kept in file frames: 30 in the sequence is 100 + 30 = 130 in the file. After
        // the head trim of 10 below, the same file frame is shown at 20.
        const bool added = p.addClipMarker(f.a, 30, QStringLiteral("beat"));
        const Clip *a = p.clip(f.a);
        checkLine(failures, added && a && a->markers.size() == 1 && a->markers.constFirst().frame == 130,
                  tr("clip marker in file frames"));
    }
    p.rippleTrimStart(f.a, 10, true);
    {
        const Clip *a = p.clip(f.a);
        checkLine(failures,
                  a && !a->markers.isEmpty() && a->sequenceFrameOf(double(a->markers.constFirst().frame)) == 20,
                  tr("the clip marker stays with the picture"));
    }
    p.markIn = 10;
    p.markOut = 50;
    if (Track *t = p.track(f.v))
        t->sync = false;
    {
        // No fresh film before this: the marker added above is part of what has to survive the
        // file.
        const bool read = readBack(p, back);
        const Track *v = back.track(f.v);
        const Clip *a = back.clip(f.a);
        checkLine(failures,
                  read && back.markIn == 10 && back.markOut == 50 && v && !v->sync && a && a->markers.size() == 1
                      && a->markers.constFirst().name == QLatin1String("beat"),
                  tr("marks, clip markers and sync lock are saved"));
    }

    // 40: one-frame trims.
    f = freshFilm(p);
    // These trims do not ripple: a ends at 99 and b starts at 101, which leaves a gap of two
    // frames. The last lookup shows that b's sound was trimmed along with its picture.
    p.trimEdge(f.a, true, -1);
    p.trimEdge(f.b, false, 1);
    {
        const Clip *b = p.clip(f.b);
        checkLine(failures, lasts(p, f.a, 99) && b && b->start == 101 && b->in == 501 && inAt(p, f.au, 101) == 501,
                  tr("trim one frame, picture and sound"));
    }
}

// The first file needs sound and the two must look clearly different, or the level and camera
// checks below cannot pass.
void mediaChecks(const QString &first, const QString &second, int &failures,
                 const std::function<void(const QString &)> &proxyMade)
{
    Project p;
    const int32_t media1 = p.addMedia(mediaFromFile(first));
    const int32_t media2 = p.addMedia(mediaFromFile(second));
    const int32_t v1 = p.trackIds(0).value(0), v2 = p.trackIds(0).value(1);
    const int32_t a1 = p.trackIds(1).value(0), a2 = p.trackIds(1).value(1);
    const int32_t clip1 = p.placeMedia(media1, 0, 100, 0, v1, a1, false).value(0);

    const Take at40 = takeAt(p, 40);
    const QImage p60 = takeAt(p, 60).picture;

    Project nested = p;
    nested.nestClips({clip1}, QStringLiteral("N"));
    const Take nested40 = takeAt(nested, 40);
    double level = 0, difference = 0;
    // The difference is measured against the loudness of the original and may reach 2% of it.
    // Asking for a level above 0 keeps two silent takes from passing.
    for (size_t i = 0; i < at40.sound.size(); ++i) {
        level += std::abs(at40.sound[i]);
        difference += std::abs(at40.sound[i] - nested40.sound[i]);
    }
    const double nestedPicture = meanPictureDifference(at40.picture, nested40.picture);
    checkLine(failures, nestedPicture < 2,
              tr("a nested sequence looks like its clips (difference %1)").arg(nestedPicture, 0, 'f', 2));
    checkLine(failures, level > 0 && difference < 0.02 * level,
              tr("and sounds like them (level %1, difference %2)").arg(level, 0, 'f', 1).arg(difference, 0, 'f', 3));

    Project multicam = p;
    const int32_t clip2 = multicam.placeMedia(media2, 0, 100, 0, v2, a2, false).value(0);
    const int32_t m = multicam.makeMulticam({clip1, clip2}, {0, 0}, QStringLiteral("MC"), {});
    multicam.switchAngle(m, 50, 1);
    Project camera2;
    // The entry keeps its id from p, so media2 is valid in this project too; the next id is set to
    // 100 to keep new ids clear of it.
    if (const Media *entry = p.mediaById(media2))
        camera2.media.append(*entry);
    camera2.nextId = 100;
    camera2.placeMedia(media2, 0, 100, 0, camera2.trackIds(0).value(0), 0, false);
    {
        const QImage k40 = takeAt(multicam, 40).picture;
        const QImage k60 = takeAt(multicam, 60).picture;
        const QImage l60 = takeAt(camera2, 60).picture;
        // Frame 40 must match camera 1 and frame 60 camera 2. The third number compares frame 60
        // with camera 1 and must be large, or a switch that did nothing could go unnoticed.
        const double before = meanPictureDifference(at40.picture, k40);
        const double after = meanPictureDifference(l60, k60);
        const double changed = meanPictureDifference(p60, k60);
        checkLine(failures, before < 2 && after < 2 && changed > 4,
                  tr("multicam shows camera 1, then camera 2 after the cut (%1, %2, %3)")
                      .arg(before, 0, 'f', 2)
                      .arg(after, 0, 'f', 2)
                      .arg(changed, 0, 'f', 2));
    }

    // A folder of its own: a "jorv_proxy_test" of the temporary folder may be someone else's.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/jorv_proxy_test-XXXXXX"));
    const QString target = folder.filePath(QStringLiteral("clip1_proxy.mp4"));
    const Media *source = p.mediaById(media1);
    bool made = false;
    if (folder.isValid() && source) {
        ProxyMaker maker;
        made = waitForProxy(maker, *source, p.fps, target, kProxyTimeoutMs);
    }
    const MediaInfo info = openMediaFile(target);
    // The running time may differ by 0.2 s, which is 5 frames at 25 frames a second.
    checkLine(failures,
              made && info.ok && info.size.width() <= 960 && source
                  && std::abs(info.durationUs - source->durationUs) < 200000,
              tr("a proxy is made, small (%1×%2)").arg(info.size.width()).arg(info.size.height()));
    // The temporary folder is deleted when this function returns, so the callback must finish with
    // the file before it comes back.
    if (proxyMade)
        proxyMade(target);

    Project proxied = p;
    // The first entry is media1, the one the proxy was made from, as it was added first.
    if (!proxied.media.isEmpty())
        proxied.media.first().proxy = target;
    const double proxyPicture = meanPictureDifference(at40.picture, takeAt(proxied, 40, true).picture);
    // A wider limit than the 2 used above, since the proxy is a smaller picture encoded anew.
    checkLine(failures, proxyPicture < 6,
              tr("the proxy shows the same picture (difference %1)").arg(proxyPicture, 0, 'f', 2));
}

} // namespace

void makeTestFilm(Project &project, int32_t &a, int32_t &b, int32_t &video, int32_t &audio)
{
    project = Project();
    Media shot;
    // Only a name: the model checks never render this film.
    shot.path = QStringLiteral("shot.mp4");
    shot.hasVideo = true;
    shot.hasAudio = true;
    // 40 s at 25 frames a second are 1000 file frames, so both clips have spare frames on either
    // side for trims, rolls and slides.
    shot.durationUs = 40000000;
    shot.fps = 25;
    const int32_t media = project.addMedia(shot);
    video = project.trackIds(0).value(0);
    audio = project.trackIds(1).value(0);
    a = project.placeMedia(media, 100, 100, 0, video, audio, false).value(0);
    b = project.placeMedia(media, 500, 100, 100, video, audio, false).value(0);
}

Media mediaFromFile(const QString &path)
{
    // Only the picture, sound and timing of the probe; the path stays as named.
    Media m = mediaFromInfo(path, openMediaFile(path));
    m.path = path;
    m.still = false;
    m.timecode.clear();
    m.camera.clear();
    m.reel.clear();
    return m;
}

double meanPictureDifference(const QImage &a, const QImage &b)
{
    // A picture that could not be made counts as hugely different, so it fails any check for
    // likeness.
    if (a.isNull() || b.isNull())
        return 1e9;
    // Scaling both down to 64 × 36 evens out fine coding noise and lets pictures of different
    // sizes be compared.
    const QSize small(64, 36);
    const QImage x =
        a.convertToFormat(QImage::Format_RGB32).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y =
        b.convertToFormat(QImage::Format_RGB32).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int64_t sum = 0;
    for (int row = 0; row < small.height(); ++row) {
        // Reading a line as QRgb relies on the conversion to RGB32 above, four bytes per pixel.
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < small.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    // The mean over 64 × 36 × 3 = 6912 colour values, so the result runs from 0 for equal pictures
    // to 255 for black against white.
    return double(sum) / double(3 * small.width() * small.height());
}

// Turns the maker's signal into a plain call that waits in a local event loop; `made` stays false
// if the time runs out first.
bool waitForProxy(ProxyMaker &maker, const Media &media, int fps, const QString &target, int timeoutMs)
{
    QEventLoop loop;
    bool made = false;
    // Connected before the request goes out, so that the answer finds a listener.
    const QMetaObject::Connection done =
        QObject::connect(&maker, &ProxyMaker::done, &loop,
                         [&made, &loop](int, const QString &, bool ok, const QString &message) {
                             made = ok;
                             if (!ok)
                                 printLine(QStringLiteral("     proxy: ") + message);
                             loop.quit();
                         });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    maker.request(media, fps, target);
    loop.exec();
    // The lambda refers to locals of this call while the maker lives on in the caller, so a late
    // signal must not reach it.
    QObject::disconnect(done);
    return made;
}

int montageTest(const std::function<void(const QString &proxy)> &proxyMade)
{
    int failures = 0;
    Project project;
    modelChecks(project, failures);
    const QString first = qEnvironmentVariable("JORV_TEST_CLIP");
    const QString second = qEnvironmentVariable("JORV_TEST_CLIP2");
    // Both clips are needed; with one missing the run is still complete with the model checks
    // alone.
    if (!first.isEmpty() && !second.isEmpty())
        mediaChecks(first, second, failures, proxyMade);
    printLine(failures ? tr("%1 FAILED").arg(failures) : tr("all montage checks passed"));
    // The count is only printed; the exit code is 1 however many checks failed.
    return failures ? 1 : 0;
}

} // namespace editor
