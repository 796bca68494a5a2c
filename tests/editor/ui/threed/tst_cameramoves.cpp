/*
 * Checks the ready-made camera movements in two ways: through a panel, where adding one writes
 * keyframes to the camera clip, and through the plain functions that give a movement's pose and
 * key frames. The fixture takes each emitted edit as its new project and hands it back to the
 * panel, so a second movement builds on the first. Keys start at the playhead, so a test calls
 * at() before it adds a movement. Results are read by channel number: 0 to 2 are the position, 3
 * tilt, 4 pan, 5 roll and 6 zoom.
 */
#include "editor/ui/panels/threedpanel.h"
#include "editor/ui/threed/cameramoves.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace editor;

class TestCameraMoves : public QObject
{
    Q_OBJECT

private slots:
    void panRightKeys();
    void orbitLeftKeys();
    void dollyZoomAndOrbitRadius_data();
    void dollyZoomAndOrbitRadius();
    void handheldShake();
    void pushInTwiceContinues();
    void atTheEndOfTheClip();
    void iconsAndButtons();
};

namespace {

// A 1920 x 1080 sequence at 25 fps with a camera clip over frames 0..999.
struct Fixture
{
    ThreeDPanel panel;
    Project project;
    int cameraId = 0;
    QList<QList<QVariant>> edits, messages;

    // The panel has no project when this ends: at() hands it over, so that call must come before
    // the first movement.
    Fixture()
    {
        project.size = QSize(1920, 1080);
        project.fps = 25;
        Media camera;
        camera.generator = QStringLiteral("camera");
        camera.hasVideo = true;
        camera.still = true;
        const int32_t media = project.addMedia(camera);
        const int32_t track = project.addTrack(0);
        cameraId = project.placeMedia(media, 0, 1000, 0, track, 0, false).value(0);
        // Sender and receiver share a thread, so this runs inside the panel's emit: the project is
        // already up to date when addMovement() returns.
        QObject::connect(&panel, &ThreeDPanel::edit, &panel,
                         [this](const Project &p, const QString &what, const QString &key) {
                             edits.append({what, key});
                             project = p;
                             panel.setState(p, {}, playhead);
                         });
        QObject::connect(&panel, &ThreeDPanel::message, &panel, [this](const QString &m) { messages.append({m}); });
    }
    qint64 playhead = 100;
    void at(qint64 frame)
    {
        playhead = frame;
        panel.setState(project, {}, frame);
    }
    // The reference points into the current project, which the next edit overwrites, so take it
    // after the last movement.
    const Param &param(int channel) const { return project.clip(cameraId)->fx->params[kPoseParams[size_t(channel)]]; }
};

QList<int64_t> framesOf(const Param &p)
{
    QList<int64_t> out;
    for (const Keyframe &k : p.keys)
        out.append(k.frame);
    return out;
}

} // namespace

void TestCameraMoves::panRightKeys()
{
    Fixture f;
    f.at(100);
    f.panel.addMovement(7, 3);
    QCOMPARE(f.edits.size(), 1);
    QCOMPARE(f.edits[0][0].toString(), QStringLiteral("Camera animation: Pan right"));
    QCOMPARE(f.edits[0][1].toString(), QString());
    // 3 seconds at 25 fps are 75 frames: 100 + 75 = 175.
    QCOMPARE(framesOf(f.param(4)), (QList<int64_t>{100, 175}));
    QCOMPARE(f.param(4).keys[0].value, 0.0);
    QCOMPARE(f.param(4).keys[1].value, 35.0);
    QCOMPARE(f.param(4).keys[0].ease, int32_t(EaseInOut));
    for (int c : {0, 1, 2, 3, 5, 6})
        QVERIFY(f.param(c).keys.isEmpty());
    QVERIFY(f.messages.last()[0].toString().contains(QStringLiteral("00:00:03:00")));
}

void TestCameraMoves::orbitLeftKeys()
{
    Fixture f;
    f.at(100);
    f.panel.addMovement(2, 3);
    QList<int64_t> expected;
    // An orbit is a curve that easing between two keys can't give, so it is written as a key on
    // every second frame: 100, 102 ... 174, then the end at 175.
    for (int64_t k = 100; k < 175; k += 2)
        expected.append(k);
    expected.append(175);
    for (int c : {0, 2, 4})
        QCOMPARE(framesOf(f.param(c)), expected);
    // Smoothstep: the first and last steps are the smallest.
    const auto &keys = f.param(4).keys;
    const double first = keys[1].value - keys[0].value, middle = keys[19].value - keys[18].value;
    QVERIFY(std::abs(first) < std::abs(middle));
    QCOMPARE(keys.last().value, 40.0);
    QCOMPARE(keys[0].ease, int32_t(EaseLinear));
}

void TestCameraMoves::dollyZoomAndOrbitRadius_data()
{
    QTest::addColumn<double>("z0");
    QTest::addColumn<double>("orbitRadius");
    QTest::addColumn<double>("zoom");
    // D = 2400 on a 1920-wide sequence.
    QTest::newRow("z0 0") << 0.0 << 2400.0 << 125.0;
    // The point looked at is 2400 - 2300 = 100 away. The dolly goes back 600, so the zoom grows by
    // 700 / 100, to 700. The orbit is expected at radius 200 here, not 100. With z0 0 the same sum
    // is 3000 / 2400, hence 125.
    QTest::newRow("z0 2300") << 2300.0 << 200.0 << 700.0;
}

void TestCameraMoves::dollyZoomAndOrbitRadius()
{
    QFETCH(double, z0);
    QFETCH(double, orbitRadius);
    QFETCH(double, zoom);
    CameraPose p0;
    p0.z = z0;
    // Frame 175 is the last of 100 to 175, so this is the finished movement.
    const CameraPose dolly = cameraMovePose(8, p0, 175, 100, 175, 25, 2400);
    QCOMPARE(dolly.z, z0 - 600);
    QCOMPARE(dolly.zoom, zoom);
    const CameraPose orbit = cameraMovePose(2, p0, 175, 100, 175, 25, 2400);
    // 40 degrees round a point orbitRadius ahead.
    const double phi = 40 * 3.14159265358979323846 / 180;
    QVERIFY(std::abs(orbit.x - (-std::sin(phi) * orbitRadius)) < 1e-9);
    QVERIFY(std::abs(orbit.z - (z0 + orbitRadius - std::cos(phi) * orbitRadius)) < 1e-9);
}

void TestCameraMoves::handheldShake()
{
    Fixture f;
    f.at(100);
    f.panel.addMovement(10, 2);
    // 2 seconds make frames 100 to 150, a key on each: 51. The shake starts and ends at 0, so the
    // camera comes back to its old pose.
    for (int c : {0, 1, 3, 5}) {
        const auto &keys = f.param(c).keys;
        QCOMPARE(keys.size(), 51);
        QCOMPARE(keys.first().value, 0.0);
        QCOMPARE(keys.last().value, 0.0);
    }
    for (int c : {2, 4, 6})
        QVERIFY(f.param(c).keys.isEmpty());
}

void TestCameraMoves::pushInTwiceContinues()
{
    Fixture f;
    f.at(100);
    f.panel.addMovement(0, 2);
    f.at(150);
    f.panel.addMovement(0, 2);
    // The second push starts on the first one's last key: frame 150 appears once, and the two
    // pushes add up to 500 + 500.
    QCOMPARE(framesOf(f.param(2)), (QList<int64_t>{100, 150, 200}));
    QCOMPARE(f.param(2).keys.last().value, 1000.0);
    QVERIFY(f.param(0).keys.isEmpty());
}

void TestCameraMoves::atTheEndOfTheClip()
{
    Fixture f;
    // Frame 999 is the clip's last, which leaves no room for a second key.
    f.at(999);
    f.panel.addMovement(4, 3);
    QVERIFY(f.edits.isEmpty());
    QCOMPARE(f.messages.last()[0].toString(),
             QStringLiteral("The camera clip ends at the playhead: move the playhead back or make the clip longer"));
    // Squeezed into what is left of the clip.
    f.at(980);
    f.panel.addMovement(4, 3);
    // Three seconds from 980 would end at 1055; the last key is put on the clip's last frame
    // instead.
    QCOMPARE(framesOf(f.param(1)), (QList<int64_t>{980, 999}));
    QCOMPARE(f.param(1).keys.last().value, -350.0);
}

void TestCameraMoves::iconsAndButtons()
{
    ThreeDPanel panel;
    for (int i = 0; i < kCameraMoveCount; ++i) {
        auto *b = panel.findChild<QToolButton *>(QStringLiteral("cameraMove%1").arg(i));
        QVERIFY(b);
        QCOMPARE(b->text(), QString::fromLatin1(cameraMoveText(i)));
        QCOMPARE(cameraMoveIcon(i).availableSizes().value(0), QSize(88, 88));
    }
    // Movement 8 needs a key on every second frame, and the last frame is added even when the step
    // of two misses it. Movement 6 needs just its two ends.
    QCOMPARE(cameraMoveFrames(8, 0, 5), (QList<int64_t>{0, 2, 4, 5}));
    QCOMPARE(cameraMoveFrames(6, 3, 9), (QList<int64_t>{3, 9}));
}

QTEST_MAIN(TestCameraMoves)
#include "tst_cameramoves.moc"
