/*
 * Follows a painted block through real video files and checks where the trackers say it went. The
 * helpers build a project with one clip over a file in which the block moves by a fixed step per
 * frame, so the true position at frame n is the start plus n steps. On that base the slots test
 * followPart alone, then the mask, attach, screen and steady operations that write keys into a
 * project, and last the merge of a tracked copy into a project edited meanwhile. The two main
 * videos are made once in initTestCase, and each test builds its own project around them.
 */
#include "editor/effects/tracker.h"
#include "editor/effects/trackeroperations.h"
#include "editor/model/project.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/movingblock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <sys/stat.h>

using namespace editor;

namespace {

// The frames are numbered 0 to 11, and a fixture's clip covers all of them.
constexpr int kFrames = 12;
// The checks with written-out numbers below count on a step of 4 to the right and 2 down: (40, 20)
// after ten frames.
constexpr QPoint kStep = testsupport::kBlockStep;

QImage blockFrame(int width, int height, int frame)
{
    return testsupport::movingBlockFrame(width, height, frame);
}

// `clip` is the clip's id and not its place in the list, so it still finds the clip after another
// one is added and the list is sorted again.
struct Fixture
{
    Project project;
    int clip = 0;
    QSize size;
};

// Builds a 25 fps project with one clip on the first of trackIds(0). The path is not checked here,
// which lets the failure rows pass a missing file or a pipe.
Fixture fixture(const QString &path, QSize size, bool still = false)
{
    Fixture f;
    f.size = size;
    f.project.size = size;
    f.project.fps = 25;
    Media m;
    m.path = path;
    m.hasVideo = true;
    m.still = still;
    m.size = size;
    const int media = f.project.addMedia(m);
    Clip c;
    c.id = f.project.takeId();
    c.media = media;
    c.track = f.project.trackIds(0).constFirst();
    c.length = kFrames;
    f.project.clips.append(c);
    f.project.sortClips();
    f.clip = c.id;
    return f;
}

// The block's place at frame 0; a test that starts at frame n has to move it by n steps first.
QRectF blockPart(QSize size)
{
    return testsupport::movingBlockPart(size);
}

// Compares each axis by itself and includes the limit, so a tolerance of 0 asks for exact
// equality.
bool near(QPointF a, QPointF b, double tolerance)
{
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance;
}

} // namespace

// The temporary directory and the two videos are all that the slots share. The videos are treated
// as read-only: the slot that needs a damaged file cuts a copy.
class TestTracker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_small, m_large;

    // Returns an empty path when the video could not be made, which initTestCase turns into a
    // failure.
    QString makeFixture(const QString &name, QSize size)
    {
        testsupport::VideoSpec spec;
        spec.width = size.width();
        spec.height = size.height();
        spec.frames = kFrames;
        // FFV1 is lossless, so no compression noise disturbs the match; some checks below ask for
        // exact moves.
        spec.codec = QStringLiteral("ffv1");
        spec.painter = [size](int i) { return blockFrame(size.width(), size.height(), i); };
        const QString path = m_dir.filePath(name);
        QString error;
        return testsupport::makeVideo(path, spec, &error) ? path : QString();
    }

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so they can take both
    // files for granted.
    void initTestCase()
    {
        m_small = makeFixture(QStringLiteral("block640.mkv"), QSize(640, 360));
        m_large = makeFixture(QStringLiteral("block1920.mkv"), QSize(1920, 1080));
        QVERIFY(!m_small.isEmpty() && !m_large.isEmpty());
    }

    void followsTheTrueMotion_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("direction");
        QTest::newRow("640 forward") << 640 << 1;
        QTest::newRow("1920 forward") << 1920 << 1;
        QTest::newRow("640 backward") << 640 << -1;
        QTest::newRow("1920 backward") << 1920 << -1;
    }

    void followsTheTrueMotion()
    {
        QFETCH(int, width);
        QFETCH(int, direction);
        const QSize size = width == 640 ? QSize(640, 360) : QSize(1920, 1080);
        const Fixture f = fixture(width == 640 ? m_small : m_large, size);
        // Backwards the walk begins at frame 11, where the block has already moved by 11 * (4, 2)
        // = (44, 22), so the part has to begin there too.
        const qint64 from = direction > 0 ? 0 : kFrames - 1;
        QRectF part = blockPart(size).translated(QPointF(kStep) * double(from));
        int calls = 0;
        QString why;
        // One part goes in, so one track comes out: a map from frame number to the part's centre.
        // The callback is asked at each step, and returning false ends the tracking. Here it also
        // guards the total: 12 frames make 11 steps, as the start frame needs none, and a wrong
        // total would cut the track short.
        const auto track = followPart(
            trackSource(f.project, *f.project.clip(f.clip)), {part}, from, direction,
            [&](int done, int total) {
                ++calls;
                return done >= 1 && total == kFrames - 1;
            },
            &why);
        QVERIFY2(track.size() == 1, qPrintable(why));
        QCOMPARE(track.first().size(), kFrames);
        QCOMPARE(calls, kFrames - 1);
        for (auto it = track.first().cbegin(); it != track.first().cend(); ++it) {
            // On the way back the keys are smaller than `from`, so the factor is negative and the
            // expected place moves left and up.
            const QPointF truth = part.center() + QPointF(kStep) * double(it.key() - from);
            // Setting TRACK_DEBUG prints each frame's error, which shows how much of the
            // half-pixel tolerance is used.
            if (qEnvironmentVariableIsSet("TRACK_DEBUG"))
                qInfo("%lld: %.3f %.3f", it.key(), it->x() - truth.x(), it->y() - truth.y());
            QVERIFY2(near(*it, truth, 0.5),
                     qPrintable(QStringLiteral("frame %1: %2,%3 for %4,%5")
                                    .arg(it.key())
                                    .arg(it->x())
                                    .arg(it->y())
                                    .arg(truth.x())
                                    .arg(truth.y())));
        }
    }

    void runsOnAWorkerFromASnapshot()
    {
        // The source is a value: the project may change or go while a worker tracks.
        auto f = std::make_unique<Fixture>(fixture(m_small, QSize(640, 360)));
        const TrackSource source = trackSource(f->project, *f->project.clip(f->clip));
        const QRectF part = blockPart(f->size);
        std::atomic<int> reported{0};
        auto job = std::async(std::launch::async, [source, part, &reported] {
            return followPart(
                source, {part}, 0, 1,
                [&reported](int done, int) {
                    reported = done;
                    return true;
                },
                nullptr);
        });
        // The project goes while the worker may still be tracking. A source that pointed into it
        // would now read freed memory.
        f.reset();
        const auto track = job.get();
        QCOMPARE(track.size(), 1);
        QCOMPARE(track.first().size(), kFrames);
        QCOMPARE(reported.load(), kFrames - 1);
    }

    void slowerFileRepeatsFrames()
    {
        // A 10 fps file in a 25 fps project: its frames repeat, none is missing.
        testsupport::VideoSpec spec;
        spec.width = 640;
        spec.height = 360;
        spec.fps = 10;
        // Six frames at 10 fps last 600 ms, and the clip's 14 frames at 25 fps need 560 ms, so the
        // file does not run out.
        spec.frames = 6;
        spec.codec = QStringLiteral("ffv1");
        spec.painter = [](int i) { return blockFrame(640, 360, i); };
        const QString path = m_dir.filePath(QStringLiteral("slow.mkv"));
        QVERIFY(testsupport::makeVideo(path, spec));
        Fixture f = fixture(path, QSize(640, 360));
        f.project.clip(f.clip)->length = 14;
        QString why;
        const auto track =
            followPart(trackSource(f.project, *f.project.clip(f.clip)), {blockPart(f.size)}, 0, 1, {}, &why);
        QVERIFY2(track.size() == 1, qPrintable(why));
        QCOMPARE(track.first().size(), 14);
        // Source frame 13 shows file frame 5 (at 520 ms of 500..600).
        QVERIFY(near(track.first().value(13), blockPart(f.size).center() + QPointF(kStep) * 5.0, 0.5));
    }

    void stopKeepsTheFramesBefore()
    {
        const Fixture f = fixture(m_small, QSize(640, 360));
        // The callback says stop at the fifth step, and that step's frame is not kept: the start
        // frame and four steps remain.
        const auto track = followPart(
            trackSource(f.project, *f.project.clip(f.clip)), {blockPart(f.size)}, 0, 1,
            [](int done, int) { return done < 5; }, nullptr);
        QCOMPARE(track.size(), 1);
        QCOMPARE(track.first().keys(), (QList<qint64>{0, 1, 2, 3, 4}));
    }

    void startAtTheEnd()
    {
        const Fixture f = fixture(m_small, QSize(640, 360));
        bool called = false;
        // Frame 40 lies past the clip's end and is brought back to 11, the last frame, so the part
        // is placed where the block is then. No step is left to take, hence no call of the
        // callback.
        const auto track = followPart(
            trackSource(f.project, *f.project.clip(f.clip)), {blockPart(f.size).translated(QPointF(kStep) * 11.0)}, 40,
            1, [&](int, int) { return called = true; }, nullptr);
        QCOMPARE(track.size(), 1);
        QCOMPARE(track.first().keys(), QList<qint64>{11});
        QVERIFY(!called);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("still");
        QTest::addColumn<QRectF>("part");
        QTest::addColumn<QString>("message");
        const QRectF good = blockPart(QSize(640, 360));
        // The file is a good video; the still mark alone is enough to refuse it.
        QTest::newRow("still") << "block640.mkv" << true << good << "Only moving pictures from a file can be tracked.";
        QTest::newRow("missing file") << "none.mkv" << false << good << "The file could not be opened.";
        QTest::newRow("too small") << "block640.mkv" << false << QRectF(0, 0, 6, 30)
                                   << "A part to track is too small or outside the picture.";
        // Positions are measured from the picture's centre, so a picture 640 wide ends at x = 320,
        // while this part reaches 340.
        QTest::newRow("outside") << "block640.mkv" << false << QRectF(300, 0, 40, 40)
                                 << "A part to track is too small or outside the picture.";
        // Media open as the renderer opens them: a pipe or a network address is never read.
        const QString pipe = m_dir.filePath(QStringLiteral("pipe.mkv"));
        // mkfifo fails if the name is taken, so a pipe that is already there is accepted as well.
        QVERIFY(QFile::exists(pipe) || ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QTest::newRow("pipe") << "pipe.mkv" << false << good << "The file could not be opened.";
        QTest::newRow("network address") << "http://127.0.0.1:9/block.mkv" << false << good
                                         << "The file could not be opened.";
    }

    void failures()
    {
        QFETCH(QString, file);
        QFETCH(bool, still);
        QFETCH(QRectF, part);
        QFETCH(QString, message);
        // A name with a scheme is passed on as it stands; the others are looked up in the
        // temporary directory.
        const Fixture f =
            fixture(file.contains(QStringLiteral("://")) ? file : m_dir.filePath(file), QSize(640, 360), still);
        QString why;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(followPart(trackSource(f.project, *f.project.clip(f.clip)), {part}, 0, 1, {}, &why).isEmpty());
        QCOMPARE(why, message);
        // Opening a pipe that has no writer can block, and a network address can keep a reader
        // waiting. The limit shows that the refusal comes without such a wait.
        QVERIFY(timer.elapsed() < 5000);
    }

    // A file cut in half: both trackers keep every frame followed up to the
    // one that cannot be read, and say which frame that was.
    void truncatedFileKeepsWhatWasFollowed()
    {
        const QString cut = m_dir.filePath(QStringLiteral("cut.mkv"));
        // QFile::copy does not overwrite, so a copy left from before would make it fail.
        QFile::remove(cut);
        QVERIFY(QFile::copy(m_small, cut));
        QFile f(cut);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 2));
        f.close();
        const Fixture fx = fixture(cut, QSize(640, 360));
        const TrackSource source = trackSource(fx.project, *fx.project.clip(fx.clip));
        QString why;
        const auto track = followPart(source, {blockPart(fx.size)}, 0, 1, {}, &why);
        static const QRegularExpression stopped(
            QStringLiteral("^Tracking stopped at frame (\\d+): the file could not be read\\.$"));
        const QRegularExpressionMatch m = stopped.match(why);
        QVERIFY2(m.hasMatch(), qPrintable(why));
        const qint64 stop = m.captured(1).toLongLong();
        // A stop at frame 1 or earlier would leave the start frame at most, and the checks on
        // followed frames would prove nothing.
        QVERIFY2(stop > 1 && stop <= source.last, qPrintable(why));
        QCOMPARE(track.size(), 1);
        QCOMPARE(qint64(track.first().size()), stop); // frames 0 .. stop - 1
        QCOMPARE(track.first().lastKey(), stop - 1);

        Project project = fixture(cut, QSize(640, 360)).project;
        Mask mask;
        mask.setShapeAt(0, QPolygonF(blockPart(fx.size)), false, nullptr);
        project.clips[0].fx->masks = {mask};
        why.clear();
        // A stop partway still counts as success: the call returns true, the mask keeps its keys
        // up to that frame, and `why` names the frame. `why` is emptied beforehand so that the
        // first tracker's message cannot pass for this one's.
        QVERIFY(trackMaskThroughFile(project, project.clips[0].id, 0, 0, 1, {}, &why));
        QCOMPARE(why, QStringLiteral("Tracking stopped at frame %1: the file could not be read.").arg(stop));
        const Mask &kept = project.clips[0].fx->masks.first();
        QVERIFY(kept.keyed);
        QCOMPARE(kept.pointsAt(0.0), QPolygonF(blockPart(fx.size)));
        QVERIFY(kept.pointsAt(double(stop - 1)) != kept.pointsAt(0.0)); // the block moved, and was followed
    }

    void wholePixelMaskTracking_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("step");
        QTest::newRow("640 forward") << 640 << 1;
        QTest::newRow("1920 forward") << 1920 << 1;
        QTest::newRow("1920 backward") << 1920 << -1;
    }

    void wholePixelMaskTracking()
    {
        QFETCH(int, width);
        QFETCH(int, step);
        const QSize size = width == 640 ? QSize(640, 360) : QSize(1920, 1080);
        Fixture f = fixture(width == 640 ? m_small : m_large, size);
        const qint64 from = step > 0 ? 0 : kFrames - 1;
        const QPolygonF shape(blockPart(size).translated(QPointF(kStep) * double(from)));
        // The shape is set at the frame where tracking starts, so that its points there serve as
        // the zero of the moves measured below.
        Mask m;
        m.setShapeAt(from, shape, false, nullptr);
        f.project.clip(f.clip)->fx->masks = {m};
        QString why;
        QVERIFY2(trackMaskThroughFile(f.project, f.clip, 0, from, step, {}, &why), qPrintable(why));
        const Mask &tracked = f.project.clip(f.clip)->fx->masks.first();
        QVERIFY(tracked.keyed);
        // The tracking works on a picture 640 wide, so at 1920 one working pixel covers 1920 / 640
        // = 3 source pixels.
        const double unit = width == 640 ? 1 : 3;
        for (qint64 k = 0; k < kFrames; ++k) {
            // A whole working pixel leaves no fraction after the division: at 1920 a move of 6
            // gives 2, while a move of 4 would give 1.33 and fail.
            const QPointF moved = tracked.pointsAt(double(k)).first() - shape.first();
            // Whole working pixels: multiples of 3 source pixels at 1920.
            QVERIFY(std::fabs(moved.x() / unit - std::round(moved.x() / unit)) < 1e-9);
            QVERIFY(std::fabs(moved.y() / unit - std::round(moved.y() / unit)) < 1e-9);
            const QPointF truth = QPointF(kStep) * double(k - from);
            // At 640 the moves are whole pixels and exact; at 1920 each frame's move is rounded to
            // whole working pixels, so only its direction is certain.
            if (width == 640)
                QVERIFY2(near(moved, truth, 0),
                         qPrintable(QStringLiteral("frame %1: %2,%3").arg(k).arg(moved.x()).arg(moved.y())));
            else if (k != from)
                QVERIFY(moved.x() * truth.x() > 0 && moved.y() * truth.y() > 0);
        }
    }

    void corners_data()
    {
        QTest::addColumn<QPolygonF>("shape");
        QTest::addColumn<QPolygonF>("corners");
        // The same square is given from its bottom right corner; the result must not depend on
        // which point was drawn first.
        QTest::newRow("four points from the top left, clockwise")
            << QPolygonF({{10, 10}, {0, 10}, {0, 0}, {10, 0}}) << QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        // The box around this triangle is 100 x 50, and each side is drawn in by 15 % of it: 15
        // across and 7.5 down.
        QTest::newRow("other shapes: inset box")
            << QPolygonF({{0, 0}, {100, 0}, {100, 50}}) << QPolygonF({{15, 7.5}, {85, 7.5}, {85, 42.5}, {15, 42.5}});
    }

    void corners()
    {
        QFETCH(QPolygonF, shape);
        QFETCH(QPolygonF, corners);
        QCOMPARE(trackCorners(shape), corners);
    }

    void clipsAboveAndShared()
    {
        Fixture f = fixture(m_small, QSize(640, 360));
        const int base = f.project.trackIds(0).constFirst();
        const QList<int32_t> tracks = f.project.trackIds(0);
        QVERIFY(tracks.size() >= 2);
        Clip above;
        above.id = f.project.takeId();
        above.media = f.project.clips.first().media;
        above.track = tracks.at(1);
        // The lower clip covers frames 0 to 11 and this one 4 to 23, so they share 4 to 11, eight
        // frames. With `in` at 10, the first shared frame shows source frame 10 of this clip and
        // source frame 4 of the other.
        above.start = 4;
        above.length = 20;
        above.in = 10;
        f.project.clips.append(above);
        f.project.sortClips();
        QCOMPARE(clipAbove(f.project, f.clip), above.id);
        // An id of 0 means that no clip lies above.
        QCOMPARE(clipAbove(f.project, above.id), 0);
        const QList<OverlapFrame> shared = overlapFrames(*f.project.clip(f.clip), *f.project.clip(above.id));
        QCOMPARE(shared.size(), kFrames - 4);
        QCOMPARE(shared.first().sequenceFrame, 4);
        QCOMPARE(shared.first().sourceA, 4);
        QCOMPARE(shared.first().sourceB, 10);
        Q_UNUSED(base);
        Param p;
        p.value = 7;
        // The keys are given out of order and must come back sorted by frame. The plain value, 7
        // before, takes the value of the earliest key, 3.0.
        setParamKeys(p, {{5, 2.0}, {1, 3.0}});
        QCOMPARE(p.keys.size(), 2);
        QCOMPARE(p.keys.first().frame, 1);
        QCOMPARE(p.value, 3.0);
    }

    void planarTrackFollowsTheBlock()
    {
        Fixture f = fixture(m_small, QSize(640, 360));
        const QPolygonF shape(blockPart(f.size));
        Mask m;
        m.setShapeAt(0, shape, false, nullptr);
        f.project.clip(f.clip)->fx->masks = {m};
        QString why;
        QVERIFY2(trackMask(f.project, f.clip, 0, 0, 1, {}, &why), qPrintable(why));
        const Mask &tracked = f.project.clip(f.clip)->fx->masks.first();
        QVERIFY(near(tracked.pointsAt(0).first(), shape.first(), 1e-6));
        QVERIFY(near(tracked.pointsAt(10).first(), shape.first() + QPointF(40, 20), 0.5));
        QString none;
        // The clip has one mask, so index 3 is refused with a message instead of being clamped to
        // the last mask.
        QVERIFY(!trackMask(f.project, f.clip, 3, 0, 1, {}, &none));
        QCOMPARE(none, QStringLiteral("Select a clip with a mask first."));
    }

    void attachAndScreen()
    {
        Fixture f = fixture(m_small, QSize(640, 360));
        const QPolygonF shape(blockPart(f.size));
        Mask m;
        m.setShapeAt(0, shape, false, nullptr);
        f.project.clip(f.clip)->fx->masks = {m};
        Clip above;
        above.id = f.project.takeId();
        above.media = f.project.clips.first().media;
        above.track = f.project.trackIds(0).at(1);
        // The clips share sequence frames 2 to 7. The keys are counted in this clip's own source
        // frames, so they run from 0 to 5.
        above.start = 2;
        above.length = 6;
        above.fx->params[PosX].value = 30;
        f.project.clips.append(above);
        f.project.sortClips();
        // Attaching works on a copy, because the screen test below needs the project as it was
        // before.
        Project attached = f.project;
        QString why;
        QVERIFY2(trackAttach(attached, f.clip, 0, above.id, {}, &why), qPrintable(why));
        const Param &x = attached.clip(above.id)->fx->param(PosX);
        QCOMPARE(x.keys.size(), 6);
        QCOMPARE(x.keys.first().frame, 0); // the source frames of the clip above
        // At the first shared frame the clip stays where it was, at 30. Five frames later the
        // block has moved by 5 * 4 = 20, so the last key is near 50.
        QVERIFY(std::fabs(x.keys.first().value - 30) < 1e-9);
        QVERIFY(std::fabs(x.keys.last().value - (30 + 5 * 4)) < 0.5);
        QCOMPARE(attached.clip(f.clip)->fx->masks.first().mode, int32_t(MaskMode::TrackingOnly));

        // A stop at the fourth frame pins only the frames tracked (2 to 5 of the shared 2..7).
        Project pinned = f.project;
        // Stopping by the callback is not a failure here: the call returns true and keeps what was
        // tracked.
        QVERIFY2(trackScreen(
                     pinned, f.clip, 0, above.id, [](int done, int) { return done < 4; }, &why),
                 qPrintable(why));
        const Param &pin = pinned.clip(above.id)->fx->param(Pin1X);
        QList<qint64> frames;
        for (const Keyframe &k : pin.keys)
            frames.append(k.frame);
        QCOMPARE(frames, (QList<qint64>{0, 1, 2, 3}));
    }

    void steadying()
    {
        Fixture f = fixture(m_small, QSize(640, 360));
        Mask m;
        m.setShapeAt(0, QPolygonF(blockPart(f.size).adjusted(-20, -10, 60, 20)), false, nullptr);
        Clip &clip = *f.project.clip(f.clip);
        clip.fx->masks = {m};
        Keyframe a, b;
        // The clip gets movement of its own, Scale from 100 to 120 and PosX from 0 to 11, so that
        // replacing and adding lead to different results.
        a.frame = 0, a.value = 100;
        b.frame = 11, b.value = 120;
        clip.fx->params[Scale].keys = {a, b};
        clip.fx->params[PosX].keys = {Keyframe{}, Keyframe{}};
        clip.fx->params[PosX].keys[1].frame = 11;
        clip.fx->params[PosX].keys[1].value = 11;
        Project replaced = f.project, added = f.project;
        double zoom = 0;
        QString why;
        // With true as the second option the correction replaces the clip's own position keys.
        // With false, in the later call, it is added to them: at frame 10 the old value of 10
        // stays in 10 - 40 * zoom.
        QVERIFY2(trackSteady(replaced, f.clip, 0, {0, true}, {}, &why, &zoom), qPrintable(why));
        QVERIFY(zoom > 1 && zoom <= 1.6);
        const Animation &out = replaced.clip(f.clip)->fx;
        // Locked on the first frame: the picture moves back by what the block moved, times the enlargement.
        QVERIFY(std::fabs(out.param(PosX).valueAt(10) + 40 * zoom) < 1);
        QVERIFY(std::fabs(out.param(PosY).valueAt(10) + 20 * zoom) < 1);
        QCOMPARE(out.param(Scale).keys.size(), 2);
        // Scale is not thrown away with the old position: it still has its two keys, and the last
        // goes from 120 to 120 * zoom.
        QVERIFY(std::fabs(out.param(Scale).keys.last().value - 120 * zoom) < 1e-9);
        QVERIFY(!out.curvedPath);
        QVERIFY2(trackSteady(added, f.clip, 0, {0, false}, {}, &why), qPrintable(why));
        QVERIFY(std::fabs(added.clip(f.clip)->fx->param(PosX).valueAt(10) - (10 - 40 * zoom)) < 1);

        QString shortWhy;
        Project stopped = f.project;
        // Stopped at the first step, there is no movement to even out, so the call returns false
        // and must leave the clip's effects as they were.
        QVERIFY(!trackSteady(
            stopped, f.clip, -1, {}, [](int, int) { return false; }, &shortWhy));
        QCOMPARE(shortWhy, QStringLiteral("The clip is too short to steady."));
        QVERIFY(stopped.clip(f.clip)->fx == f.project.clip(f.clip)->fx);
    }

    void mergeOntoTheLiveProject_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << "" << true << "";
        QTest::newRow("an untracked value of the clip") << "opacity" << true << "";
        QTest::newRow("another clip") << "other" << true << "";
        QTest::newRow("another mask") << "other mask" << true << "";
        QTest::newRow("a tracked value") << "position" << false
                                         << "The tracked clip was changed meanwhile; nothing was changed.";
        QTest::newRow("the tracked mask") << "mask" << false
                                          << "The tracked clip was changed meanwhile; nothing was changed.";
        QTest::newRow("the clip removed") << "removed" << false
                                          << "The tracked clip was removed meanwhile; nothing was changed.";
    }

    // Three projects take part: the snapshot that tracking started from, the tracked copy of it,
    // and the live one that was edited meanwhile. The merge has to carry over what tracking
    // changed, keep unrelated edits, and refuse as a whole when an edit touches the same values.
    void mergeOntoTheLiveProject()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, merged);
        QFETCH(QString, message);
        Fixture f = fixture(m_small, QSize(640, 360));
        Mask m;
        m.setShapeAt(0, QPolygonF(blockPart(f.size)), false, nullptr);
        // Two equal masks: the first is tracked, the second is not, so an edit to the second must
        // survive the merge.
        f.project.clip(f.clip)->fx->masks = {m, m};
        Clip other = f.project.clips.first();
        other.id = f.project.takeId();
        other.start = 40;
        f.project.clips.append(other);
        f.project.sortClips();
        const Project snapshot = f.project;
        Project tracked = snapshot;
        QString why;
        // Steadying writes position, rotation and scale, and mask tracking then writes mask 0, so
        // a single merge has to bring over both kinds of result.
        QVERIFY2(trackSteady(tracked, f.clip, 0, {1, true}, {}, &why), qPrintable(why));
        QVERIFY2(trackMask(tracked, f.clip, 0, 0, 1, {}, &why), qPrintable(why));

        Project live = snapshot;
        if (meanwhile == QLatin1String("opacity"))
            live.clip(f.clip)->fx->params[Opacity].value = 40;
        else if (meanwhile == QLatin1String("other"))
            live.clip(other.id)->fx->params[PosX].value = 9;
        else if (meanwhile == QLatin1String("other mask"))
            live.clip(f.clip)->fx->masks[1].softIn = 5;
        else if (meanwhile == QLatin1String("position"))
            live.clip(f.clip)->fx->params[PosX].value = 3;
        else if (meanwhile == QLatin1String("mask"))
            live.clip(f.clip)->fx->masks[0].softIn = 5;
        else if (meanwhile == QLatin1String("removed"))
            live.clips.removeIf([&](const Clip &c) { return c.id == f.clip; });
        // Taken after the edit above, so it shows the state that a refused merge must leave
        // untouched.
        const Project before = live;
        QCOMPARE(mergeTracked(live, snapshot, tracked, &why), merged);
        QCOMPARE(why, message);
        if (!merged) {
            QVERIFY(live.clips == before.clips);
            return;
        }
        const Clip &out = *live.clip(f.clip);
        const Clip &want = *tracked.clip(f.clip);
        for (int id : {int(PosX), int(PosY), int(Rotation), int(Scale)})
            QVERIFY(out.fx->param(id) == want.fx->param(id));
        QVERIFY(out.fx->masks.at(0) == want.fx->masks.at(0));
        QVERIFY(!out.fx->curvedPath);
        // What was edited meanwhile stays.
        QCOMPARE(out.fx->param(Opacity).value, before.clip(f.clip)->fx->param(Opacity).value);
        QCOMPARE(out.fx->masks.at(1).softIn, before.clip(f.clip)->fx->masks.at(1).softIn);
        QVERIFY(*live.clip(other.id) == *before.clip(other.id));
    }

    void mergeOfNoChange()
    {
        const Fixture f = fixture(m_small, QSize(640, 360));
        Project live = f.project;
        QString why = QStringLiteral("old");
        // With nothing tracked there is nothing to merge: the result is false, but `why` is
        // emptied, which tells this case from a refusal with its message.
        QVERIFY(!mergeTracked(live, f.project, f.project, &why));
        QVERIFY(why.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTracker)
#include "tst_tracker.moc"
