/*
 * Tests the frame cache from its keys to its stores. A Timeline supplies a small project with
 * files on disk, frameSignature describes the project, and frameKey makes a frame's key from that
 * description. Key tests change one thing and list the frames whose keys differ; others carry a
 * signature through edits and compare it with a new one. Store tests use made-up keys and plain
 * pictures to check limits, trimming and files. Most share one context and cache folder: init
 * resets the settings and the memory cache, while files on disk stay until a test clears them.
 */
#include "editor/model/editorcontext.h"
#include "editor/render/framecache.h"
#include "editor/render/renderer.h"
#include "editor/render/scripttools.h"
#include "tests/support/mediafixtures.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <utime.h>

using namespace editor;

namespace {

// The picture size most keys are made for; only the test of sizes and proxies asks for another.
const QSize Hd(1280, 720);

// The test's own services: its cache settings and script folder.
const std::shared_ptr<FixedPerformance> &performance()
{
    static const auto p = std::make_shared<FixedPerformance>();
    return p;
}

// Built on the first call and kept until the program ends. Folders and settings that one test
// gives it are still there for the next unless they are put back.
const std::shared_ptr<EditorContext> &context()
{
    static const std::shared_ptr<EditorContext> c = [] {
        auto made = std::make_shared<EditorContext>();
        made->setPerformance(performance());
        installFrameCaches(*made);
        return made;
    }();
    return c;
}

// Sets a file's times to a whole second in the past and leaves its bytes alone. A key that changes
// after a touch has therefore noticed the modification time, not the size or the content.
void touch(const QString &path, qint64 secondsAgo)
{
    utimbuf t;
    t.actime = t.modtime = time(nullptr) - secondsAgo;
    utime(QFile::encodeName(path).constData(), &t);
}

// A failed QVERIFY returns from this helper only. The test is marked as failed, but its caller
// runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Video tracks 1 and 2, audio 3 and 4; clip a on V1 [0, 50), clip b on V1
// [50, 100) with a 10-frame transition from a, clip c on V2 [20, 40), and
// an audio clip on A1.
struct Timeline
{
    QTemporaryDir dir;
    Project project;
    int a = 0, b = 0, c = 0, sound = 0;
    QString mediaA, mediaB, look;

    Timeline()
    {
        // The files hold only a few bytes and are never decoded here; the key tests need them to
        // exist and to have a modification time.
        mediaA = dir.filePath(QStringLiteral("a.mp4"));
        mediaB = dir.filePath(QStringLiteral("b.mp4"));
        look = dir.filePath(QStringLiteral("look.cube"));
        writeFile(mediaA, "aaaa");
        writeFile(mediaB, "bbbb");
        writeFile(look, "LUT_3D_SIZE 2\n");
        touch(mediaA, 100);
        touch(mediaB, 100);
        touch(look, 100);
        const int ma = addMedia(mediaA);
        const int mb = addMedia(mediaB);
        a = addClip(ma, 1, 0, 50);
        b = addClip(mb, 1, 50, 50);
        project.clip(b)->transition.name = QStringLiteral("dissolve");
        project.clip(b)->transition.kind = QStringLiteral("dissolve");
        project.clip(b)->transition.length = 10;
        c = addClip(mb, 2, 20, 20);
        // Uses the same media as clip a but on an audio track, so tests can tell whether a file or
        // a setting reaches the picture keys through sound alone.
        sound = addClip(ma, 3, 0, 100);
    }
    int addMedia(const QString &path)
    {
        Media m;
        m.path = path;
        m.hasVideo = true;
        return project.addMedia(m);
    }
    // Returns the id and not a reference, as the next append may move the clips in memory.
    int addClip(int media, int track, qint64 start, qint64 length)
    {
        Clip clip;
        clip.id = project.takeId();
        clip.media = media;
        clip.track = track;
        clip.start = start;
        clip.length = length;
        project.clips.append(clip);
        return clip.id;
    }
    // count clips of 10 frames from frame 200 on, by turns on the first
    // tracks tracks and the two media; every transitionEvery-th with a
    // dissolve, every parentEvery-th a child of b. Sorted after.
    void addClips(int count, int tracks, int transitionEvery, int parentEvery)
    {
        for (int i = 0; i < count; ++i) {
            // The clip is looked up again after each append, so the reference is good for this
            // turn of the loop. The media numbers 1 and 2 rely on the constructor having added
            // exactly two media.
            Clip &c = *project.clip(addClip(1 + i % 2, 1 + i % tracks, 200 + (i / tracks) * 10, 10));
            if (i % transitionEvery == 0) {
                c.transition.name = QStringLiteral("dissolve");
                c.transition.kind = QStringLiteral("dissolve");
                c.transition.length = 3;
            }
            if (i % parentEvery == 0)
                c.parent = b;
        }
        // The clips were appended track by track in turn, so the list has to be put in the
        // project's order once they are all in.
        project.sortClips();
    }
};

// Keys of frames 0 to frames - 1, all taken from one signature. The default of 100 ends where clip
// b ends, so gaps after it are covered only when a test asks for more.
QList<QByteArray> keys(const Project &p, qint64 frames = 100)
{
    FrameSignature s;
    frameSignature(s, p, {}, *context());
    QList<QByteArray> out;
    for (qint64 f = 0; f < frames; ++f)
        out.append(frameKey(s, f, Hd, false));
    return out;
}

// Both lists must cover the same frames, as the loop takes its length from the first. The result
// is in rising order and can be compared directly with range().
QList<int> changedFrames(const QList<QByteArray> &x, const QList<QByteArray> &y)
{
    QList<int> out;
    for (int i = 0; i < x.size(); ++i)
        if (x.at(i) != y.at(i))
            out.append(i);
    return out;
}

// The end is left out, like a clip's: range(20, 40) gives 20 to 39, the frames of clip c.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i < to; ++i)
        out.append(i);
    return out;
}

// The alpha choice sets the image format as well as the colour. The disk test relies on that to
// get a PNG for one picture and a JPEG for the other.
QImage picture(int w, int h, bool alpha = false)
{
    QImage img(w, h, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    img.fill(alpha ? QColor(200, 10, 10, 128) : QColor(10, 200, 10));
    return img;
}

// A key with no project behind it. The byte in the base wraps at 256, so 244 and 500 have the same
// base, but n is also the frame number and keeps their keys apart.
QByteArray keyOf(int n)
{
    FrameSignature s;
    s.base = QByteArray(20, char(n));
    return frameKey(s, n, Hd, false);
}

// Every field and frame key of a kept signature against a fresh one.
void compareSignatures(const FrameSignature &kept, const FrameSignature &fresh)
{
    QCOMPARE(kept.base, fresh.base);
    QCOMPARE(kept.index, fresh.index);
    // The sizes are compared first, so that the loop below cannot read past the end of the kept
    // list.
    QCOMPARE(kept.segments.size(), fresh.segments.size());
    for (int k = 0; k < fresh.segments.size(); ++k) {
        const FrameSegment &x = kept.segments.at(k), &y = fresh.segments.at(k);
        QVERIFY(x.clipId == y.clipId && x.trackId == y.trackId && x.start == y.start && x.end == y.end
                && x.lead == y.lead && x.partner == y.partner && x.parent == y.parent && x.hash == y.hash);
    }
    // Samples 600 frames. Since 13 and 10 have no common factor, the samples fall on every
    // position within the ten-frame clips of addClips, including their transitions.
    for (qint64 f = 0; f < 7800; f += 13)
        QCOMPARE(frameKey(kept, f, Hd, false), frameKey(fresh, f, Hd, false));
}

} // namespace

// Qt Test runs the slots in the order they are declared here, so moving a declaration changes what
// has happened to the shared caches and to the heap before a test.
class TstFrameCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keysTellSizesAndProxies();
    void clipChangeTouchesItsWindowOnly();
    void transitionAndParents();
    void fileChangesChangeKeys();
    void trackMuteAndAudioClips();
    void rebuildsMatchAFirstBuild();
    void memoryTrimsToNinetyPercent();
    void memoryFramesComeBackAsTheyWere();
    void cachesBelongToTheirContext();
    void evictedFramesGoBackToTheSystem();
    void diskAlphaAsPng();
    void diskKeepsOthersFiles();
    void diskBadFileAndFolderChange();
    void diskTrimsOldestToNinetyPercent();
    // Last: what its many projects leave in the heap would serve the frames
    // the test of the allocator's mappings draws.
    void keptAcrossEditsMatchesFresh_data();
    void keptAcrossEditsMatchesFresh();

private:
    // One folder for the whole run. The frames left in it by a test outlive that test.
    QTemporaryDir m_cache;
};

// Runs before every test function and every data row. Starting from new settings also undoes a
// cache folder or disk limit set by the test before, whose temporary folder may be gone by now.
void TstFrameCache::init()
{
    PerformanceSettings s;
    s.cacheDir = m_cache.path();
    s.ramCacheMb = 100;
    performance()->setSettings(s);
    context()->frameCaches()->memory.clear();
}

void TstFrameCache::keysTellSizesAndProxies()
{
    Timeline t;
    FrameSignature s;
    frameSignature(s, t.project, {}, *context());
    // 20 bytes make the 40 hex digits that name a frame's file on disk.
    QCOMPARE(frameKey(s, 10, Hd, false).size(), 20);
    QVERIFY(frameKey(s, 10, Hd, false) != frameKey(s, 10, Hd, true));
    QVERIFY(frameKey(s, 10, Hd, false) != frameKey(s, 10, QSize(640, 360), false));
    QVERIFY(frameKey(s, 10, Hd, false) != frameKey(s, 10, Hd, false, "export"));
    QCOMPARE(frameKey(s, 10, Hd, false), frameKey(s, 10, Hd, false));
    // Gaps differ by frame number alone.
    QVERIFY(frameKey(s, 200, Hd, false) != frameKey(s, 201, Hd, false));
}

void TstFrameCache::clipChangeTouchesItsWindowOnly()
{
    Timeline t;
    const QList<QByteArray> before = keys(t.project);
    Project p = t.project;
    p.clip(t.c)->fx->params[Opacity].value = 50;
    // Clip c covers 20 to 39 on the upper track. Frames of a and b outside that span must keep
    // their keys, or one edit would throw away cached frames that still hold.
    QCOMPARE(changedFrames(before, keys(p)), range(20, 40));
    // Clip b's window starts at its lead: 40..100.
    p = t.project;
    p.clip(t.b)->fx->params[Opacity].value = 50;
    QCOMPARE(changedFrames(before, keys(p)), range(40, 100));
}

void TstFrameCache::transitionAndParents()
{
    Timeline t;
    const QList<QByteArray> before = keys(t.project);
    // a is b's partner during b's first lead frames (50..60) and its own window.
    Project p = t.project;
    p.clip(t.a)->fx->params[Opacity].value = 50;
    // The cut is at 50 and the transition is 10 long. Clip a fills 0 to 49 and is still mixed into
    // b up to 59, so its change reaches 60 frames.
    QCOMPARE(changedFrames(before, keys(p)), range(0, 60));
    // A parent's change reaches its child's frames.
    p = t.project;
    p.clip(t.c)->parent = t.b;
    // The baseline is taken after the parent is set, so the lists differ by the opacity of b
    // alone.
    const QList<QByteArray> parented = keys(p);
    Project q = p;
    q.clip(t.b)->fx->params[Opacity].value = 50;
    // Two spans meet here: 20 to 39, where c follows its parent, and 40 to 99, the window of b
    // itself.
    QCOMPARE(changedFrames(parented, keys(q)), range(20, 100));
}

void TstFrameCache::fileChangesChangeKeys()
{
    Timeline t;
    const QList<QByteArray> before = keys(t.project);
    // A media file edited on disk: every frame of a clip that uses it.
    touch(t.mediaA, 10);
    // The audio clip uses the same file for all 100 frames, yet only 0 to 59 change: a file counts
    // where its picture is shown.
    QCOMPARE(changedFrames(before, keys(t.project)), range(0, 60));
    touch(t.mediaA, 100);
    QCOMPARE(keys(t.project), before);
    // A look file edited on disk.
    Project p = t.project;
    p.clip(t.c)->fx->lut = t.look;
    const QList<QByteArray> looked = keys(p);
    touch(t.look, 5);
    QCOMPARE(changedFrames(looked, keys(p)), range(20, 40));
    // A grading tool's file (a .cube table or a reference picture) edited on disk.
    Project tooled = t.project;
    FxTool lut;
    lut.id = QStringLiteral("lut3d");
    lut.file = t.look;
    tooled.clip(t.c)->fx->tools.append(lut);
    const QList<QByteArray> withTool = keys(tooled);
    touch(t.look, 7);
    QCOMPARE(changedFrames(withTool, keys(tooled)), range(20, 40));
    // Files of a dependency folder (user scripts) enter every key.
    const QString scripts = t.dir.filePath(QStringLiteral("scripts"));
    QDir().mkpath(scripts);
    // This folder stays registered with the shared context after the test, as nothing here takes
    // it out again.
    context()->addFrameDependencyFolder(scripts);
    const QList<QByteArray> withFolder = keys(t.project);
    writeFile(scripts + QStringLiteral("/wobble.js"), "registerTool({});");
    // Any script may affect any frame, so one new file changes all 100 keys.
    QCOMPARE(changedFrames(withFolder, keys(t.project)).size(), 100);
    // The user's own scripts, read from "scripts" beside the effects folder.
    QDir().mkpath(t.dir.filePath(QStringLiteral("My effects")));
    QDir().mkpath(t.dir.filePath(QStringLiteral("scripts-user/scripts")));
    context()->setScriptEffectsFolder(t.dir.filePath(QStringLiteral("scripts-user/My effects")));
    const QList<QByteArray> withUser = keys(t.project);
    writeFile(t.dir.filePath(QStringLiteral("scripts-user/scripts/glow.js")), "registerTool({});");
    QCOMPARE(changedFrames(withUser, keys(t.project)).size(), 100);
    context()->setScriptEffectsFolder(QString());
    // Media inside a nested sequence: the nesting clip's frames change too.
    Project nest = t.project;
    Media seq;
    seq.generator = QStringLiteral("sequence");
    // The test adds no sequence with this number. The nesting clip's keys must still follow b.mp4,
    // a file the clip itself no longer names.
    seq.sequence = 999;
    const int seqMedia = nest.addMedia(seq);
    nest.clip(t.c)->media = seqMedia;
    const QList<QByteArray> nested = keys(nest);
    touch(t.mediaB, 3);
    const QList<int> changed = changedFrames(nested, keys(nest));
    QVERIFY(changed.contains(25)); // c shows the nested sequence
    QVERIFY(changed.contains(70)); // b uses b.mp4 directly
    QVERIFY(!changed.contains(5)); // a alone
}

void TstFrameCache::trackMuteAndAudioClips()
{
    Timeline t;
    // 120 frames take in 20 past the last clip, to show what happens in gaps.
    const QList<QByteArray> before = keys(t.project, 120);
    Project p = t.project;
    p.clip(t.sound)->fx->params[Volume].value = -6;
    QCOMPARE(keys(p, 120), before);
    p = t.project;
    p.track(2)->muted = true;
    // Muting a track changes every key, even before clip c, after it and in the gap from 100 on;
    // it is not narrowed to the frames where the track has a clip.
    QCOMPARE(changedFrames(before, keys(p, 120)).size(), 120);
}

void TstFrameCache::rebuildsMatchAFirstBuild()
{
    Timeline t;
    // Enough clips for many chunks, each with a transition from the one before.
    t.addClips(1500, 2, 5, 7);
    const int middle = t.project.clips.at(800).id;
    QList<Project> steps{t.project};
    // Each change is made on a copy of the last project, so the list holds every state and an
    // earlier one can be used again.
    const auto step = [&](const std::function<void(Project &)> &change) {
        Project next = steps.last();
        change(next);
        steps.append(next);
    };
    step([&](Project &p) { p.clip(middle)->fx->params[Opacity].value = 40; });
    step([&](Project &p) { p.moveClips({middle}, 3, middle, 0); });
    step([&](Project &p) { p.removeClips({middle}, true); });
    step([&](Project &p) { p.splitClip(p.clips.at(900).id, p.clips.at(900).start + 4); });
    step([&](Project &p) { p.addSequence(QStringLiteral("Stored"), false); });
    // State 2 is the project just after the move. Going back to it takes the ripple delete, the
    // split and the new sequence away in one go.
    steps.append(steps.at(2)); // an undo
    FrameSignature kept;
    for (int i = 0; i < steps.size(); ++i) {
        // A file changes between two projects as well. The kept signature last saw the old time at
        // step 3 and must notice the new one, not just the edited clips.
        if (i == 4)
            touch(t.mediaB, 20);
        FrameSignature fresh;
        frameSignature(fresh, steps.at(i), {}, *context());
        // The same object is passed in again with the state of the step before still in it; the
        // fresh one starts empty. Using a new object here too would leave the update path
        // untested.
        frameSignature(kept, steps.at(i), {}, *context());
        compareSignatures(kept, fresh);
        if (QTest::currentTestFailed())
            return;
    }
}

void TstFrameCache::keptAcrossEditsMatchesFresh_data()
{
    QTest::addColumn<QStringList>("edits");
    const auto row = [](const char *name, const QString &edits) {
        // The names are split at commas and matched word for word in the test. Each undo needs a
        // step before it, and each redo an undo with no edit in between, since the position in the
        // history is moved without a check.
        QTest::newRow(name) << edits.split(QLatin1Char(','));
    };
    row("move, undo, redo", QStringLiteral("move,undo,redo"));
    row("trim, undo, redo", QStringLiteral("trim,undo,redo"));
    row("split, undo, redo", QStringLiteral("split,undo,redo"));
    row("ripple delete, undo, redo", QStringLiteral("ripple delete,undo,redo"));
    row("far and to another track", QStringLiteral("move far,move to track,undo,undo,redo"));
    row("a whole chunk deleted", QStringLiteral("ripple delete many,undo,redo"));
    row("ends of the list", QStringLiteral("first,last,split first,undo,undo"));
    row("repeated ids", QStringLiteral("repeat later,move,undo,undo,repeat earlier,split,undo,undo"));
    row("a track without pictures", QStringLiteral("sound track,move,undo,undo"));
    row("unsorted list", QStringLiteral("unsorted,move,undo,undo,move"));
    row("a look file", QStringLiteral("look,move,undo,undo,move"));
    row("many", QStringLiteral("split,move,trim,ripple delete,split,undo,undo,redo,move far,trim,undo"));
}

// A signature kept from one project to the next, as the player keeps it,
// equals one built fresh after every edit, undo and redo.
void TstFrameCache::keptAcrossEditsMatchesFresh()
{
    QFETCH(QStringList, edits);
    Timeline t;
    // With the four clips of the Timeline this makes 3004, enough for the fixed places used below,
    // such as 1000 to 1599 and 2000.
    t.addClips(3000, 3, 11, 13);
    QList<Project> history{t.project};
    qsizetype at = 0;
    FrameSignature kept;
    frameSignature(kept, history.at(at), {}, *context());
    for (const QString &edit : std::as_const(edits)) {
        if (edit == QLatin1String("undo")) {
            --at;
        } else if (edit == QLatin1String("redo")) {
            ++at;
        } else {
            // Edits a copy, so that the project in the history stays as it was for a later undo.
            Project p = history.at(at);
            const Clip &clip = p.clips.at(p.clips.size() / 2);
            // The id and the middle frame are copied out before the edit, as the reference may not
            // outlive a change to the clip list.
            const int middle = clip.id;
            const qint64 middleAt = clip.start + clip.length / 2;
            if (edit == QLatin1String("move"))
                p.moveClips({middle}, 3, middle, 0);
            else if (edit == QLatin1String("move far"))
                p.moveClips({middle}, 4000, middle, 0);
            else if (edit == QLatin1String("move to track"))
                p.moveClips({middle}, 0, middle, -1);
            else if (edit == QLatin1String("trim"))
                p.trimEnd(middle, -4, false);
            else if (edit == QLatin1String("split"))
                QVERIFY(p.splitClip(middle, middleAt));
            else if (edit == QLatin1String("split first"))
                QVERIFY(p.splitClip(p.clips.at(0).id, p.clips.at(0).start + 4));
            else if (edit == QLatin1String("ripple delete"))
                p.removeClips({middle}, true);
            else if (edit == QLatin1String("ripple delete many")) {
                // The ids are gathered before anything is removed, because removal shifts the
                // places they are read from.
                QSet<int32_t> ids;
                for (qsizetype i = 1000; i < 1600; ++i)
                    ids.insert(p.clips.at(i).id);
                p.removeClips(ids, true);
            } else if (edit == QLatin1String("first"))
                p.clips[0].fx->params[Opacity].value = 30;
            else if (edit == QLatin1String("last"))
                p.clips[p.clips.size() - 1].fx->params[Opacity].value = 30;
            else if (edit == QLatin1String("repeat later") || edit == QLatin1String("repeat earlier")) {
                // A damaged project: a second clip with the id of one in the middle.
                Clip twin = p.clips.at(p.clips.size() / 2);
                twin.track = 2;
                // The added clips run from 200 to 10200. A twin at 20000 therefore starts after
                // the clip it copies, and one at 150 before it, so both orders of a repeated id
                // are met.
                twin.start = edit == QLatin1String("repeat later") ? 20000 : 150;
                p.clips.append(twin);
                p.sortClips();
            } else if (edit == QLatin1String("sound track"))
                p.track(2)->kind = 1;
            else if (edit == QLatin1String("unsorted"))
                std::swap(p.clips[100], p.clips[2000]);
            else if (edit == QLatin1String("look"))
                p.clips[1500].fx->lut = t.look;
            else
                QFAIL(qPrintable(QStringLiteral("no edit ") + edit));
            // A new edit drops the steps that could have been redone. In the row "many", five
            // edits, two undos and a redo leave at on 4; the next edit cuts the history to five
            // states, adds its own and moves at to 5.
            history.resize(at + 1);
            history.append(p);
            ++at;
        }
        FrameSignature fresh;
        frameSignature(fresh, history.at(at), {}, *context());
        // The kept signature goes straight from the last state to this one, also when an undo or
        // redo moves it backwards.
        frameSignature(kept, history.at(at), {}, *context());
        compareSignatures(kept, fresh);
        if (QTest::currentTestFailed())
            return;
    }
}

void TstFrameCache::cachesBelongToTheirContext()
{
    // A second context with the same settings object but caches of its own, which is what the
    // counts below tell apart.
    auto own = std::make_shared<EditorContext>();
    own->setPerformance(performance());
    installFrameCaches(*own);
    Project project;
    project.size = QSize(64, 36);
    FrameSignature signature;
    frameSignature(signature, project, {}, *own);
    Renderer renderer(QSize(64, 36), own);
    renderer.setProject(project);
    // The first call draws the frame and counts as a miss; the second finds it and counts as a
    // hit. That leaves one frame, one hit and one miss.
    QVERIFY(!cachedFrame(renderer, signature, 0, false, 25, false).isNull());
    QVERIFY(!cachedFrame(renderer, signature, 0, false, 25, false).isNull());
    // The performance dialog reads this context's cache; the other context's stays apart.
    const FrameCacheFigures figures = own->frameCacheAccess().memory();
    QCOMPARE(figures.count, 1);
    QCOMPARE(figures.hits, 1);
    QCOMPARE(figures.misses, 1);
    QCOMPARE(context()->frameCaches()->memory.count(), 0);
    own->frameCacheAccess().clearMemory();
    QCOMPARE(own->frameCaches()->memory.count(), 0);

    // Without caches every frame is drawn and nothing is kept.
    auto bare = std::make_shared<EditorContext>();
    Renderer plain(QSize(64, 36), bare);
    plain.setProject(project);
    QVERIFY(!cachedFrame(plain, signature, 0, false, 25, true).isNull());
    // No caches were installed in this context, so the pointer stays null even after a frame has
    // been drawn.
    QVERIFY(!bare->frameCaches());
}

void TstFrameCache::evictedFramesGoBackToTheSystem()
{
#if defined(__GLIBC__)
    auto context = std::make_shared<EditorContext>();
    installFrameCaches(*context);
    {
        // By default glibc raises its mapping threshold to the size of a mapped block once that is
        // freed, and the next block of that size then comes from the heap. Freeing this frame
        // first brings about exactly that situation.
        QImage earlier(1280, 720, QImage::Format_ARGB32_Premultiplied);
        earlier.fill(Qt::black);
    }
    // A frame drawn after another was freed still has a mapping of its own.
    const size_t before = mallinfo2().hblkhd;
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    // hblkhd counts the bytes in blocks mapped on their own. A mapping also holds a header and is
    // rounded up to whole pages, so it may exceed the 3686400 bytes of the frame.
    QVERIFY(mallinfo2().hblkhd >= before + size_t(frame.sizeInBytes()));
    frame = QImage();
    // The figure must fall back at once: the freed frame's pages went to the system and were not
    // kept by the heap.
    QCOMPARE(mallinfo2().hblkhd, before);
#else
    QSKIP("the allocator's own figures are read on glibc only");
#endif
}

void TstFrameCache::memoryTrimsToNinetyPercent()
{
    MemoryFrameCache &cache = context()->frameCaches()->memory;
    const QImage frame = picture(1280, 720); // 3.5 MiB
    const qint64 each = frame.sizeInBytes();
    cache.put(keyOf(0), frame);
    cache.put(keyOf(1), frame);
    QImage out;
    QVERIFY(cache.get(keyOf(0), &out)); // 0 is now used more recently than 1
    QCOMPARE(out.size(), frame.size());
    const qint64 limit = 100 * 1048576;
    int n = 2;
    // Fills up without passing the limit. At 3686400 bytes a frame, 28 fit into 100 MiB (104857600
    // bytes), so n is 28 here.
    while (cache.bytes() + each <= limit)
        cache.put(keyOf(n++), frame);
    QCOMPARE(cache.count(), n);
    cache.put(keyOf(n++), frame); // over the limit: trims to 90 %
    // The 29th frame passes the limit, and trimming stops at or below 94371840 bytes. Together
    // with the next line this allows exactly 25 frames: enough are dropped, but not one too many.
    QVERIFY(cache.bytes() <= limit - limit / 10);
    QVERIFY(cache.bytes() > limit - limit / 10 - each);
    QVERIFY(!cache.contains(keyOf(1)));
    QVERIFY(cache.contains(keyOf(0)) || !cache.contains(keyOf(2)));
    QVERIFY(cache.contains(keyOf(n - 1)));
    const qint64 misses = cache.misses;
    // Counted as a difference, because the tests share this cache and its counters may not start
    // at zero.
    QVERIFY(!cache.get(keyOf(1), &out));
    QCOMPARE(cache.misses.load(), misses + 1);
    cache.put(keyOf(500), QImage()); // a null image is ignored
    QVERIFY(!cache.contains(keyOf(500)));
    cache.clear();
    QCOMPARE(cache.bytes(), 0);
    QCOMPARE(cache.count(), 0);
}

void TstFrameCache::memoryFramesComeBackAsTheyWere()
{
    MemoryFrameCache &cache = context()->frameCaches()->memory;
    cache.clear();
    // Held packed, counted at its whole size all the same.
    QImage frame = picture(1280, 720, true);
    // One odd pixel in an even picture shows whether packing loses anything. Its colours do not
    // exceed its alpha of 4, as premultiplied pixels require.
    frame.setPixel(7, 9, qRgba(1, 2, 3, 4));
    cache.put(keyOf(1), frame);
    QCOMPARE(cache.bytes(), frame.sizeInBytes());
    QImage out;
    QVERIFY(cache.get(keyOf(1), &out));
    QVERIFY(out == frame);
    QCOMPARE(out.format(), frame.format());
    // Painting over the returned image must not reach the stored one, which the second get checks.
    out.fill(Qt::black); // a copy of its own
    QVERIFY(cache.get(keyOf(1), &out));
    QVERIFY(out == frame);
    cache.clear();
}

void TstFrameCache::diskAlphaAsPng()
{
    DiskFrameCache &disk = context()->frameCaches()->disk;
    disk.clear();
    disk.put(keyOf(1), picture(64, 36, true), false);
    disk.put(keyOf(2), picture(64, 36), false);
    const QString hex1 = QString::fromLatin1(keyOf(1).toHex());
    const QString hex2 = QString::fromLatin1(keyOf(2).toHex());
    const QString frames = m_cache.path() + QStringLiteral("/frames/");
    // A frame lies in a subfolder named after the first two hex digits of its key, under the whole
    // key as its file name.
    QVERIFY(QFile::exists(frames + hex1.left(2) + QLatin1Char('/') + hex1 + QStringLiteral(".png")));
    QVERIFY(QFile::exists(frames + hex2.left(2) + QLatin1Char('/') + hex2 + QStringLiteral(".jpg")));
    QCOMPARE(disk.count(), 2);
    QImage out;
    QVERIFY(disk.get(keyOf(1), &out));
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(disk.get(keyOf(2), &out));
    QCOMPARE(out.format(), QImage::Format_RGB32);
    // Nothing was stored under this key, so the lookup has to fail rather than return a neighbour.
    QVERIFY(!disk.get(keyOf(3), &out));
    disk.clear();
    // With only the cache's own files in it, the frames folder goes too. The put that follows must
    // therefore be able to create the whole path again.
    QVERIFY(!QFileInfo::exists(frames));
    disk.put(keyOf(2), picture(64, 36), false); // folders are made again
    QCOMPARE(disk.count(), 1);
    QVERIFY(disk.bytes() > 0);
}

void TstFrameCache::diskKeepsOthersFiles()
{
    // A cache folder that also holds someone's pictures: clear takes only the cache's own files.
    DiskFrameCache &disk = context()->frameCaches()->disk;
    disk.clear();
    const QString frames = m_cache.path() + QStringLiteral("/frames");
    QDir().mkpath(frames + QStringLiteral("/ab"));
    writeFile(frames + QStringLiteral("/holiday.jpg"), "photo");
    // Sits in a subfolder the cache could use and starts with its digits, but the rest is not a
    // key. A check of folder and extension alone would delete it.
    writeFile(frames + QStringLiteral("/ab/abnotakey.png"), "photo");
    // A fresh folder setting makes the cache measure again.
    PerformanceSettings s = performance()->settings();
    // The same folder spelled another way: the setting differs as text, while the files are still
    // the ones just written.
    s.cacheDir = m_cache.path() + QStringLiteral("/../") + QFileInfo(m_cache.path()).fileName();
    performance()->setSettings(s);
    // Neither foreign picture is counted, so they take up none of the cache's allowance.
    QCOMPARE(disk.count(), 0);
    disk.put(keyOf(7), picture(32, 32), true);
    QCOMPARE(disk.count(), 1);
    disk.clear();
    QVERIFY(QFile::exists(frames + QStringLiteral("/holiday.jpg")));
    QVERIFY(QFile::exists(frames + QStringLiteral("/ab/abnotakey.png")));
    QCOMPARE(disk.count(), 0);
    // 2 digits and 38 more give the 40 of a key. The next line shows that upper-case digits are
    // not accepted as the cache's own.
    QVERIFY(isFrameCacheFile(QStringLiteral("ab"), QStringLiteral("ab") + QString(38, QLatin1Char('0')) + QStringLiteral(".jpg")));
    QVERIFY(!isFrameCacheFile(QStringLiteral("ab"), QStringLiteral("AB") + QString(38, QLatin1Char('0')) + QStringLiteral(".jpg")));
}

void TstFrameCache::diskBadFileAndFolderChange()
{
    DiskFrameCache &disk = context()->frameCaches()->disk;
    disk.clear();
    const QString hex = QString::fromLatin1(keyOf(9).toHex());
    const QString path = m_cache.path() + QStringLiteral("/frames/") + hex.left(2) + QLatin1Char('/') + hex + QStringLiteral(".jpg");
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, "not a picture");
    QImage out;
    QVERIFY(!disk.get(keyOf(9), &out));
    // An unreadable file is a plain miss and is left in place. The put that follows replaces it,
    // after which the same key can be read.
    QVERIFY(QFile::exists(path));
    disk.put(keyOf(9), picture(16, 16), false);
    QVERIFY(disk.get(keyOf(9), &out));
    QCOMPARE(out.size(), QSize(16, 16));
    // Another cache folder is measured afresh.
    QTemporaryDir other;
    PerformanceSettings s = performance()->settings();
    s.cacheDir = other.path();
    performance()->setSettings(s);
    QCOMPARE(disk.count(), 0);
    QVERIFY(!disk.get(keyOf(9), &out));
}

void TstFrameCache::diskTrimsOldestToNinetyPercent()
{
    // Sparse frame files of 300 MiB each stand for a full cache of 1 GiB.
    QTemporaryDir folder;
    PerformanceSettings s = performance()->settings();
    s.cacheDir = folder.path();
    s.diskCacheGb = 1;
    performance()->setSettings(s);
    DiskFrameCache &disk = context()->frameCaches()->disk;
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        const QString hex = QString::fromLatin1(keyOf(20 + i).toHex());
        const QString path = folder.path() + QStringLiteral("/frames/") + hex.left(2) + QLatin1Char('/') + hex + QStringLiteral(".jpg");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Growing an empty file sets its length without writing data, so most file systems use
        // hardly any space for it.
        QVERIFY(f.resize(300ll << 20));
        f.close();
        // Done after the file is closed, as writing would set the time to now. The ages are 1000,
        // 900, 800 and 700 seconds.
        touch(path, 1000 - i * 100); // the first is the oldest
        paths.append(path);
    }
    const QString stranger = folder.path() + QStringLiteral("/frames/notes.png");
    writeFile(stranger, "mine");
    // The oldest file of all, so a trim that went by age alone would take it first.
    touch(stranger, 5000);
    QCOMPARE(disk.count(), 4);
    // 1200 MiB is already over the limit of 1024, yet all four files are still there: measuring
    // does not trim, only the put below does.
    QCOMPARE(disk.bytes(), 1200ll << 20);
    disk.put(keyOf(30), picture(16, 16), false); // over 1 GiB: trim to 90 % (921.6 MiB)
    QVERIFY(!QFile::exists(paths.at(0)));
    QVERIFY(QFile::exists(paths.at(1)));
    QVERIFY(QFile::exists(paths.at(3)));
    QVERIFY(QFile::exists(stranger)); // not a file the cache wrote
    // Dropping the oldest leaves 900 MiB and the small new frame, which is under 921.6 MiB, so
    // trimming stops after one file: three old ones and the new one remain.
    QCOMPARE(disk.count(), 4);
    QVERIFY(disk.bytes() > 900ll << 20);
    QVERIFY(disk.bytes() <= (1ll << 30) - (1ll << 30) / 10);
    disk.clear();
    QVERIFY(QFile::exists(stranger));
}

QTEST_GUILESS_MAIN(TstFrameCache)
#include "tst_framecache.moc"
