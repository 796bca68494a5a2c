/*
 * Checks where clips land in the frame: natural size, position, anchor, rotation, parents, corner
 * pins and the 3D camera, along with blend modes and the clip index. Most tests build a Scene, set
 * effect parameters on its clips and compare the corners that placed() gets from clipTransform()
 * with positions worked out by hand. Camera tests also depend on state outside the project, a pose
 * for all threads or for one scope, and check that it is gone again afterwards. The index tests
 * take Project::clipAt() as the truth and expect the same clip from ClipIndex.
 */
#include "editor/render/placement.h"

#include <QRandomGenerator>
#include <QTest>

#include <thread>

using namespace editor;

namespace {

// A 1920 x 1080 project with three video tracks; one clip per call of addClip.
struct Scene
{
    Project project;

    // Adds one track to those a new Project starts with, so that the indices 0 to 2 used below
    // exist.
    Scene() { project.addTrack(0); }

    int addMedia(QSize size, const QString &generator = {})
    {
        Media m;
        m.size = size;
        m.generator = generator;
        m.hasVideo = true;
        return project.addMedia(m);
    }

    // Returns the id, not a reference: a later append may move the clips in memory, so tests add
    // the clips they need before they keep a reference from clip(). The media id is not checked,
    // which lets a test point a clip at media that does not exist.
    int addClip(int media, int trackIndex = 0, int64_t start = 0, int64_t length = 100)
    {
        Clip c;
        c.id = project.takeId();
        c.media = media;
        c.track = project.trackIds(0).at(trackIndex);
        c.start = start;
        c.length = length;
        project.clips.append(c);
        return c.id;
    }

    Clip &clip(int id) { return *project.clip(id); }
};

// Gives the picture's corners in output pixels: 0 is top left, 1 top right, 2 bottom right, 3
// bottom left, and a fifth point repeats the first. The polygon is empty when the clip cannot be
// drawn, so index it only where a transform is expected.
QPolygonF placed(const Project &project, const Clip &clip, QSizeF picture, double frame = 0, double outputScale = 1)
{
    QTransform t;
    if (!clipTransform(project, clip, frame, picture, outputScale, t))
        return {};
    return t.map(QPolygonF(QRectF(QPointF(0, 0), picture)));
}

// An absolute tolerance, in pixels, because many expected coordinates are 0, where a relative
// comparison would be too strict. A NaN coordinate fails, as its comparison is false.
bool near(QPointF a, QPointF b, double eps = 0.01)
{
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps;
}

// A macro, so that a failure is reported at the line of the test. The arguments are expanded
// several times, so they must have no side effects.
#define QVERIFY_NEAR(a, b)                                                                                            \
    QVERIFY2(near((a), (b)), qPrintable(QStringLiteral("(%1, %2) vs (%3, %4)")                                          \
                                            .arg((a).x()).arg((a).y()).arg((b).x()).arg((b).y())))

// A 3D layer of the frame's size under a camera clip zoomed to 200 %.
int layerUnderZoomedCamera(Scene &s)
{
    const int layerId = s.addClip(s.addMedia(QSize(1920, 1080)), 0);
    s.clip(layerId).fx->is3d = true;
    const int camId = s.addClip(s.addMedia(QSize(), QStringLiteral("camera")), 1);
    s.clip(camId).fx->params[CamZoom].value = 200;
    return layerId;
}

} // namespace

// Each test makes its own Scene, so no project state passes from one to the next.
class TestPlacement : public QObject
{
    Q_OBJECT

private slots:

    void naturalSizes()
    {
        Scene s;
        // Twice the frame in both directions, so it is halved to 1920 x 1080.
        const int wide = s.addClip(s.addMedia(QSize(3840, 2160)));
        // The height limits this one: 1080 / 480 is 2.25, and 640 x 2.25 gives a width of 1440.
        const int fourThree = s.addClip(s.addMedia(QSize(640, 480)));
        // Same size as the clip before, but generated text takes the whole frame instead of being
        // fitted.
        const int text = s.addClip(s.addMedia(QSize(640, 480), QStringLiteral("text")));
        const int empty = s.addClip(s.addMedia(QSize(0, 0)));
        const int missing = s.addClip(999);
        QCOMPARE(clipSourceSize(s.project, s.clip(wide)), QSizeF(1920, 1080));
        QCOMPARE(clipSourceSize(s.project, s.clip(fourThree)), QSizeF(1440, 1080));
        QCOMPARE(clipSourceSize(s.project, s.clip(text)), QSizeF(1920, 1080));
        QCOMPARE(clipSourceSize(s.project, s.clip(empty)), QSizeF(1920, 1080));
        QCOMPARE(clipSourceSize(s.project, s.clip(missing)), QSizeF(1920, 1080));
    }

    void defaultsFillTheFittedRectangle()
    {
        Scene s;
        Clip &clip = s.clip(s.addClip(s.addMedia(QSize(640, 480))));
        // Any picture size (a proxy) is stretched onto the natural 1440 x 1080, centred.
        const QPolygonF q = placed(s.project, clip, QSizeF(320, 240));
        // The space beside the picture is 1920 - 1440 = 480, half of it on the left, so it runs
        // from 240 to 1680.
        QVERIFY_NEAR(q[0], QPointF(240, 0));
        QVERIFY_NEAR(q[2], QPointF(1680, 1080));
        // At half output size everything halves.
        const QPolygonF h = placed(s.project, clip, QSizeF(640, 480), 0, 0.5);
        QVERIFY_NEAR(h[0], QPointF(120, 0));
        QVERIFY_NEAR(h[2], QPointF(840, 540));
    }

    void anchorIsThePivot()
    {
        Scene s;
        Clip &clip = s.clip(s.addClip(s.addMedia(QSize(1920, 1080))));
        clip.fx->params[AnchorX].value = 100;
        clip.fx->params[Rotation].value = 90;
        // The whole transform is needed here, since the points checked lie inside the picture and
        // are not its corners. If the call failed, r would stay the identity and the checks below
        // would fail.
        const QTransform t = [&] {
            QTransform r;
            clipTransform(s.project, clip, 0, QSizeF(1920, 1080), 1, r);
            return r;
        }();
        // The pivot, 100 px right of the picture's centre, sits at the frame centre.
        QVERIFY_NEAR(t.map(QPointF(1060, 540)), QPointF(960, 540));
        // Clockwise turn: a point right of the pivot goes below it.
        QVERIFY_NEAR(t.map(QPointF(1160, 540)), QPointF(960, 640));
    }

    void parentsMoveTheirChildren()
    {
        Scene s;
        const int media = s.addMedia(QSize(1920, 1080));
        const int parentId = s.addClip(media, 0);
        const int childId = s.addClip(media, 1);
        // A parent is named by clip id, not by its place in the list.
        s.clip(childId).parent = parentId;
        s.project.clip(parentId)->fx->params[PosX].value = 50;
        s.project.clip(parentId)->fx->params[AnchorX].value = 300; // moves the parent only
        const Clip &c = *s.project.clip(childId);
        const QPolygonF q = placed(s.project, c, QSizeF(1920, 1080));
        // Only the parent's 50 px move arrives here. Its anchor of 300 would show as a further
        // shift if it were passed on.
        QVERIFY_NEAR(q[0], QPointF(50, 0));
        QVERIFY_NEAR(q[2], QPointF(1970, 1080));

        // A parent scaled to 50 % about the frame centre takes the child along.
        s.project.clip(parentId)->fx->params[Scale].value = 50;
        const QPolygonF half = placed(s.project, c, QSizeF(1920, 1080));
        // The left edge is 960 from the centre, which halves to 480, and the parent's move of 50
        // is added unscaled. The top edge goes from 540 to 270 above the centre.
        QVERIFY_NEAR(half[0], QPointF(480 + 50, 270));
    }

    void parentLoopsStop()
    {
        Scene s;
        const int media = s.addMedia(QSize(1920, 1080));
        const int a = s.addClip(media, 0);
        const int b = s.addClip(media, 1);
        // Each clip is the other's parent, so a walk up the chain without a stop would never end.
        s.project.clip(a)->parent = b;
        s.project.clip(b)->parent = a;
        s.project.clip(a)->fx->params[PosX].value = 10;
        s.project.clip(b)->fx->params[PosX].value = 100;
        // A's own 10 and B's 100, each once.
        const QPolygonF q = placed(s.project, *s.project.clip(a), QSizeF(1920, 1080));
        QVERIFY_NEAR(q[0], QPointF(110, 0));
        // A missing parent ends the chain.
        s.project.clip(b)->parent = 12345;
        QVERIFY_NEAR(placed(s.project, *s.project.clip(b), QSizeF(1920, 1080))[0], QPointF(100, 0));
    }

    void cornerPins()
    {
        Scene s;
        Clip &clip = s.clip(s.addClip(s.addMedia(QSize(1920, 1080))));
        clip.fx->params[Pin3X].value = -100;
        clip.fx->params[Pin3Y].value = -50;
        const QPolygonF q = placed(s.project, clip, QSizeF(1920, 1080), 0, 0.5);
        // The pin moves the bottom right corner in project pixels, before output scaling: (1920 -
        // 100) / 2 = 910 and (1080 - 50) / 2 = 515. The top right corner, checked next, must stay
        // where it was.
        QVERIFY_NEAR(q[2], QPointF(910, 515));
        QVERIFY_NEAR(q[1], QPointF(960, 0));
    }

    void threeDAtRestMatchesTwoD()
    {
        Scene s;
        Clip &clip = s.clip(s.addClip(s.addMedia(QSize(1920, 1080))));
        clip.fx->params[PosX].value = 40;
        clip.fx->params[Rotation].value = 20;
        const QPolygonF flat = placed(s.project, clip, QSizeF(1920, 1080));
        clip.fx->is3d = true;
        const QPolygonF deep = placed(s.project, clip, QSizeF(1920, 1080));
        // Four corners are enough, as the fifth point only closes the polygon.
        for (int k = 0; k < 4; ++k)
            QVERIFY_NEAR(deep[k], flat[k]);
        QMatrix4x4 m;
        double focal = 0;
        QVERIFY(clipMatrix3D(s.project, clip, 0, m, focal));
        // The focal length is 1.25 times the frame width, 2400 px, which is also the camera's
        // distance from a layer at z = 0.
        QCOMPARE(focal, 1.25 * 1920);
        // A flat clip has no 3D matrix, and the false result tells the caller so.
        clip.fx->is3d = false;
        QVERIFY(!clipMatrix3D(s.project, clip, 0, m, focal));
    }

    void threeDLayersThatCannotBeDrawn_data()
    {
        QTest::addColumn<double>("rotY");
        QTest::addColumn<double>("posZ");
        // Turned by 90 degrees the layer projects to a line, which has no usable transform. The
        // other two rows put it 2400 px towards the camera, level with it, and 3000 px, which is
        // 600 px behind it.
        QTest::newRow("edge-on") << 90.0 << 0.0;
        QTest::newRow("at the camera plane") << 0.0 << -1.25 * 1920;
        QTest::newRow("behind the camera") << 0.0 << -3000.0;
    }

    void threeDLayersThatCannotBeDrawn()
    {
        QFETCH(double, rotY);
        QFETCH(double, posZ);
        Scene s;
        Clip &clip = s.clip(s.addClip(s.addMedia(QSize(1920, 1080))));
        clip.fx->is3d = true;
        clip.fx->params[RotY].value = rotY;
        clip.fx->params[PosZ].value = posZ;
        // Starts as something other than the identity, so that the last check can tell whether a
        // refused call wrote to its output.
        QTransform t(2, 0, 0, 2, 0, 0);
        QVERIFY(!clipTransform(s.project, clip, 0, QSizeF(1920, 1080), 1, t));
        QCOMPARE(t, QTransform(2, 0, 0, 2, 0, 0));
    }

    void nearerLayersLookLarger()
    {
        Scene s;
        Clip &clip = s.clip(s.addClip(s.addMedia(QSize(1920, 1080))));
        clip.fx->is3d = true;
        clip.fx->params[PosZ].value = -1200; // half the camera distance
        const QPolygonF q = placed(s.project, clip, QSizeF(1920, 1080));
        // The layer is 2400 - 1200 = 1200 px from the camera, so it looks 2400 / 1200 = 2 times as
        // large, and the corner moves from 960 to 1920 px left of the centre.
        QVERIFY_NEAR(q[0], QPointF(960 - 1920, 540 - 1080));
    }

    void cameraClips()
    {
        Scene s;
        const int layerId = s.addClip(s.addMedia(QSize(1920, 1080)), 0, 0, 200);
        s.clip(layerId).fx->is3d = true;
        const int cameraMedia = s.addMedia(QSize(), QStringLiteral("camera"));
        // Both camera clips cover frames 100 to 149, so frame 99 has none and frame 120 has two to
        // choose from.
        const int lowId = s.addClip(cameraMedia, 1, 100, 50);
        s.clip(lowId).fx->params[CamZoom].value = 200;
        const int highId = s.addClip(cameraMedia, 2, 100, 50);
        s.clip(highId).fx->params[CamZoom].value = 5; // counts as 10
        const Clip &l = s.clip(layerId);

        // Of two cameras at the same frame, the one on the higher track index wins.
        QCOMPARE(cameraClipAt(s.project, 120, false)->id, highId);
        QVERIFY(cameraClipAt(s.project, 99, false) == nullptr);
        double focal = 0;
        cameraView(s.project, 120, focal);
        QCOMPARE(focal, 1.25 * 1920 * 0.1);

        // With the upper camera disabled the lower one takes over, unless the last argument is
        // true, which also finds disabled clips.
        s.project.clip(highId)->enabled = false;
        QCOMPARE(cameraClipAt(s.project, 120, false)->id, lowId);
        QCOMPARE(cameraClipAt(s.project, 120, true)->id, highId);
        // Zoom 200 doubles the focal length: a layer at z = 0 is twice as large about the centre.
        const QPolygonF q = placed(s.project, l, QSizeF(1920, 1080), 120.5);
        QVERIFY_NEAR(q[0], QPointF(-960, -540));

        // Mutes the lower camera's track. With the upper clip still disabled, no active camera is
        // left, while the search that includes disabled clips goes on finding the upper one.
        s.project.track(s.project.trackIds(0).at(1))->muted = true;
        QVERIFY(cameraClipAt(s.project, 120, true)->id == highId);
        QVERIFY(cameraClipAt(s.project, 120, false) == nullptr);
    }

    void overrideReplacesCameraClips()
    {
        Scene s;
        const Clip &l = s.clip(layerUnderZoomedCamera(s));
        QVERIFY(!cameraOverrideActive());
        CameraPose pose;
        pose.x = 100;
        double focal = 0;
        {
            // The pose replaces the camera clip altogether: its zoom of 200 no longer counts and
            // the focal length is back at 2400. When the block ends the clip applies again, giving
            // 4800.
            CameraOverrideScope scope(&pose);
            QVERIFY(cameraOverrideActive());
            cameraView(s.project, 0, focal);
            QCOMPARE(focal, 1.25 * 1920);
            // The camera moved right, so the picture moves left.
            QVERIFY_NEAR(placed(s.project, l, QSizeF(1920, 1080))[0], QPointF(-100, 0));
        }
        QVERIFY(!cameraOverrideActive());
        cameraView(s.project, 0, focal);
        QCOMPARE(focal, 1.25 * 1920 * 2);
    }

    // The live pose is seen by placements on every thread, not only inside
    // the program player's renderer, and camera clips count again once cleared.
    void livePoseReachesEveryThread()
    {
        Scene s;
        const Clip &l = s.clip(layerUnderZoomedCamera(s));
        // The thread is joined before the corner is read, so there is no race on it.
        const auto fromAnotherThread = [&] {
            QPointF corner;
            std::thread([&] { corner = placed(s.project, l, QSizeF(1920, 1080))[0]; }).join();
            return corner;
        };
        // Taken before any pose is set, as the value that both threads must return to at the end.
        const QPointF byCamera = placed(s.project, l, QSizeF(1920, 1080))[0];
        QVERIFY_NEAR(fromAnotherThread(), byCamera);
        CameraPose pose;
        pose.x = 100;
        editor::setCameraOverride(&pose);
        QVERIFY(cameraOverrideActive());
        QVERIFY_NEAR(placed(s.project, l, QSizeF(1920, 1080))[0], QPointF(-100, 0));
        QVERIFY_NEAR(fromAnotherThread(), QPointF(-100, 0));
        bool seenThere = false;
        std::thread([&] { seenThere = cameraOverrideActive(); }).join();
        QVERIFY(seenThere);
        // A scope of a renderer's own still wins on its thread.
        CameraPose own;
        // The opposite sign to the live pose, so the result shows which one was used: the picture
        // goes 50 px right, not 100 px left.
        own.x = -50;
        {
            CameraOverrideScope scope(&own);
            QVERIFY_NEAR(placed(s.project, l, QSizeF(1920, 1080))[0], QPointF(50, 0));
        }
        editor::setCameraOverride(nullptr);
        QVERIFY(!cameraOverrideActive());
        QVERIFY_NEAR(placed(s.project, l, QSizeF(1920, 1080))[0], byCamera);
        QVERIFY_NEAR(fromAnotherThread(), byCamera);
    }

    void degenerateScale()
    {
        Scene s;
        Clip &clip = s.clip(s.addClip(s.addMedia(QSize(1920, 1080))));
        // Scaling to nothing collapses the picture into a point, so there is no transform to give.
        clip.fx->params[Scale].value = 0;
        QTransform t;
        QVERIFY(!clipTransform(s.project, clip, 0, QSizeF(1920, 1080), 1, t));
    }

    void blendModes_data()
    {
        QTest::addColumn<int>("blend");
        QTest::addColumn<int>("mode");
        QTest::newRow("normal") << 0 << int(QPainter::CompositionMode_SourceOver);
        QTest::newRow("add") << 1 << int(QPainter::CompositionMode_Plus);
        QTest::newRow("screen") << 3 << int(QPainter::CompositionMode_Screen);
        QTest::newRow("exclusion") << 12 << int(QPainter::CompositionMode_Exclusion);
        // Numbers without a mode of their own, such as this one and -1, fall back to normal
        // painting.
        QTest::newRow("13") << 13 << int(QPainter::CompositionMode_SourceOver);
        QTest::newRow("-1") << -1 << int(QPainter::CompositionMode_SourceOver);
    }

    void blendModes()
    {
        QFETCH(int, blend);
        QFETCH(int, mode);
        QCOMPARE(int(blendCompositionMode(blend)), mode);
    }

    void clipIndexFindsWhatProjectFinds_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<bool>("overlapping");
        QTest::newRow("sorted, apart") << true << false;
        QTest::newRow("sorted, overlapping") << true << true;
        QTest::newRow("out of order") << false << true;
    }

    void clipIndexFindsWhatProjectFinds()
    {
        // Damaged files can hold overlapping, empty and negative clips: the
        // index must pick the same first clip under every frame.
        QFETCH(bool, sorted);
        QFETCH(bool, overlapping);
        Scene s;
        // Clips go on the first three tracks only, so this one stays empty and must give no clip
        // at any frame.
        s.project.addTrack(0);
        const int media = s.addMedia(QSize(1920, 1080));
        // A fixed seed gives the same clips in each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int i = 0; i < 400; ++i) {
            const int track = int(random.bounded(3));
            // Overlapping clips start between -50 and 1949 and last from -20 to 279 frames. The
            // others start every 10 frames and last 10, 9 or 8, which leaves gaps of up to 2
            // frames, and the last one ends at 4000.
            const int64_t start = overlapping ? random.bounded(2000) - 50 : int64_t(i) * 10;
            const int64_t length = overlapping ? random.bounded(300) - 20 : 10 - (i % 3);
            s.addClip(media, track, start, length);
        }
        if (sorted)
            s.project.sortClips();
        // Makes sure that the unsorted case really is out of order; otherwise it would test
        // nothing new.
        QCOMPARE(s.project.clipsInOrder(), sorted);
        ClipIndex index;
        // Built after sorting, since the index has to describe the list as it is when it is
        // searched.
        index.rebuild(s.project);
        // 999 stands for a track that does not exist. The frames run from before the earliest
        // start to past the last end, and comparing pointers demands the very same clip, not just
        // an equal one.
        for (int32_t track : s.project.trackIds(0) + QList<int32_t> {999}) {
            for (int64_t frame = -100; frame < 4200; ++frame)
                QCOMPARE(index.clipAt(track, frame), s.project.clipAt(track, frame));
        }
    }

    void cameraFoundThroughIndex()
    {
        Scene s;
        const int camera = s.addMedia(QSize(), QStringLiteral("camera"));
        const int picture = s.addMedia(QSize(1920, 1080));
        for (int i = 0; i < 50; ++i)
            s.addClip(picture, 0, i * 10, 10);
        const int cam = s.addClip(camera, 2, 120, 30);
        s.project.sortClips();
        ClipIndex index;
        index.rebuild(s.project);
        // From here to the end of the test, camera searches on this project can use the index.
        const ClipIndexScope scope(&index);
        QCOMPARE(cameraClipAt(s.project, 130, false), s.project.clip(cam));
        // The camera covers frames 120 to 149, so 150 is the first frame after it.
        QCOMPARE(cameraClipAt(s.project, 150, false), nullptr);
        // Another project is not answered from the index.
        Project other = s.project;
        // An answer from the index would still find the camera at frame 130, though this copy has
        // no clips.
        other.clips.clear();
        QCOMPARE(cameraClipAt(other, 130, false), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
