/*
 * Checks the 3D studio's camera mathematics against numbers worked out by hand. The tests build a
 * Setup or a Model with the helpers below, ask viewAt, cameraView or applyModelCamera for the
 * result, and compare eye, direction, focus and field of view, or project a world point to a
 * pixel. Motion time and wall time are separate arguments with fixed values: the first drives the
 * repeating motions, the second a move from one place to another. The tests share no state, so
 * their order does not matter.
 */
#include "studio/graphics/studio3d/view.h"

#include <QTest>

#include <cmath>

using namespace Studio3D;

namespace {

constexpr qint64 kWall = Q_INT64_C(1798372800000); // a fixed frame time, 2026-12-27

// Compares by the length of the difference, not per component; it serves for places and directions
// alike.
bool near(const QVector3D &a, const QVector3D &b, float tolerance = 1e-4f)
{
    return (a - b).length() <= tolerance;
}

// Gives QVERIFY2 its failure message; a QByteArray converts to the const char * it takes.
QByteArray text(const QVector3D &v)
{
    return QByteArray::number(v.x()) + ", " + QByteArray::number(v.y()) + ", " + QByteArray::number(v.z());
}

// With free set, the view comes from position, target and lens and not from a model camera, so the
// tests using this can pass an empty Model.
Setup freeCamera(const QVector3D &position, const QVector3D &target, double lens = 35.0)
{
    Setup s;
    s.free = true;
    s.position = position;
    s.target = target;
    s.lens = lens;
    return s;
}

// Where a world point lands on a picture of that size.
QPointF pixel(const View &v, const QVector3D &p, int width, int height)
{
    // The point must lie in front of the eye, where w is positive. After the division x and y run
    // from -1 to 1, and y is turned over because picture rows count downwards: x 0.5 on a width of
    // 1920 gives 1.5 * 0.5 * 1920 = 1440.
    const QVector4D clip = v.viewProjection * QVector4D(p, 1.0f);
    const double x = clip.x() / clip.w();
    const double y = clip.y() / clip.w();
    return QPointF((x + 1.0) * 0.5 * width, (1.0 - y) * 0.5 * height);
}

// The matrix holds a translation and no rotation, so the camera looks along -Z with +Y up.
Camera camera(const QString &name, const QVector3D &at, float fovY = 40.0f)
{
    Camera c;
    c.name = name;
    c.world.translate(at);
    c.fovY = fovY;
    return c;
}

} // namespace

class TestView : public QObject
{
    Q_OBJECT

private slots:
    void lensGivesFieldOfView_data();
    void lensGivesFieldOfView();
    void modelCameraKeepsItsFieldOfView();
    void markerLandsOnItsPixel_data();
    void markerLandsOnItsPixel();
    void moveFollowsTheFrameTime_data();
    void moveFollowsTheFrameTime();
    void motions_data();
    void motions();
    void lookingStraightDown();
    void zoomMovesTheEye_data();
    void zoomMovesTheEye();
    void centreTurnsTheView();
    void modelCameraChoice_data();
    void modelCameraChoice();
    void modelCameraAimsAtThePeople();
    void cameraViewDepth_data();
    void cameraViewDepth();
};

// The expected angles follow 2 * atan(10.125 / lens), a picture 20.25 mm high: for 35 mm that is 2
// * atan(0.2893) = 32.27 degrees.
void TestView::lensGivesFieldOfView_data()
{
    QTest::addColumn<double>("lens");
    QTest::addColumn<double>("fovY");
    QTest::newRow("35 mm") << 35.0 << 32.27;
    QTest::newRow("8 mm") << 8.0 << 103.37;
    QTest::newRow("300 mm") << 300.0 << 3.87;
    QTest::newRow("4 mm") << 4.0 << 136.89;
    QTest::newRow("2 mm counts as 4") << 2.0 << 136.89;
}

void TestView::lensGivesFieldOfView()
{
    QFETCH(double, lens);
    QFETCH(double, fovY);
    // The table is rounded to two decimals, hence the tolerance of half a hundredth.
    QVERIFY2(std::abs(fovForLens(lens) - fovY) < 0.005, qPrintable(QString::number(fovForLens(lens))));
    QCOMPARE(fovForLens(2.0), fovForLens(4.0));
}

void TestView::modelCameraKeepsItsFieldOfView()
{
    QVERIFY(std::abs(lensForFov(30.0) - 37.8) < 0.05);
    // 136 stays just under the 136.89 degrees of a 4 mm lens. A wider angle would need a shorter
    // lens, which fovForLens counts as 4, and could not come back unchanged.
    for (double fov : {5.0, 30.0, 90.0, 136.0})
        QVERIFY2(std::abs(fovForLens(lensForFov(fov)) - fov) < 1e-9, qPrintable(QString::number(fov)));

    Model model;
    model.cameras = {camera("Side", {0.0f, 1.6f, 10.0f}, 30.0f)};
    // A default Setup is not free, so the model's camera is used and its own 30 degrees must
    // survive instead of being replaced by the set-up's lens.
    const View v = viewAt(model, Setup(), 1.0, 0.5, 0.5, 16.0 / 9.0, 0, kWall);
    QVERIFY(std::abs(v.fovY - 30.0f) < 1e-4f);
}

// At 10 m a 35 mm lens sees 10 * 18 / 35 = 5.143 m to each side, so the marker at 2.5714 m is half
// way to the edge: pixel 1440. At its nearest the push has the eye at 8.2 m, where the same marker
// is at 2.5714 / 4.217 = 0.61 of the half width, about pixel 1545.
void TestView::markerLandsOnItsPixel_data()
{
    QTest::addColumn<int>("motion");
    QTest::addColumn<qint64>("timeMs");
    QTest::addColumn<double>("x");
    QTest::newRow("still") << int(Motion::Still) << qint64(6000) << 1440.0;
    QTest::newRow("push at its nearest") << int(Motion::PushPull) << qint64(6000) << 1545.0;
    QTest::newRow("push back at its place") << int(Motion::PushPull) << qint64(18000) << 1440.0;
}

void TestView::markerLandsOnItsPixel()
{
    QFETCH(int, motion);
    QFETCH(qint64, timeMs);
    QFETCH(double, x);
    Setup s = freeCamera({0.0f, 1.6f, 10.0f}, {0.0f, 1.6f, 0.0f});
    s.motion = motion;
    s.motionSize = 1.0;
    const View v = viewAt(Model(), s, 1.0, 0.5, 0.5, 1920.0 / 1080.0, timeMs, kWall);
    // The push moves the eye and leaves the lens alone, so the angle is the same in every row.
    QVERIFY(std::abs(v.fovY - 32.27f) < 0.005f);
    const QPointF p = pixel(v, {2.5714f, 1.6f, 0.0f}, 1920, 1080);
    QVERIFY2(std::abs(p.x() - x) < 0.6, qPrintable(QString::number(p.x())));
    // The marker is at the height of eye and target, so it stays on the middle row.
    QVERIFY(std::abs(p.y() - 540.0) < 0.01);
}

// The move is held at both ends: before its start the eye stays at moveFrom, after its end at
// position. Only the ends and the middle are sampled, so these rows do not fix the speed in
// between.
void TestView::moveFollowsTheFrameTime_data()
{
    QTest::addColumn<qint64>("wallMs");
    QTest::addColumn<int>("moveMs");
    QTest::addColumn<QVector3D>("eye");
    QTest::newRow("a second before it starts") << kWall - 1000 << 4000 << QVector3D(0, 0, 0);
    QTest::newRow("half way") << kWall + 2000 << 4000 << QVector3D(4, 0, 0);
    QTest::newRow("at its end") << kWall + 4000 << 4000 << QVector3D(8, 0, 0);
    QTest::newRow("long after a short one") << kWall + 90000 << 10 << QVector3D(8, 0, 0);
    // With a length of 0 the start time is ignored: the eye is at its final place even a second
    // before moveStart.
    QTest::newRow("no move") << kWall - 1000 << 0 << QVector3D(8, 0, 0);
}

void TestView::moveFollowsTheFrameTime()
{
    QFETCH(qint64, wallMs);
    QFETCH(int, moveMs);
    QFETCH(QVector3D, eye);
    // Eye and target shift by the same 8 m, so the direction must stay -Z throughout the move.
    Setup s = freeCamera({8.0f, 0.0f, 0.0f}, {8.0f, 0.0f, -5.0f});
    s.moveFrom = {0.0f, 0.0f, 0.0f};
    s.moveFromTarget = {0.0f, 0.0f, -5.0f};
    s.moveStart = kWall;
    s.moveMs = moveMs;
    const View v = viewAt(Model(), s, 1.0, 0.5, 0.5, 16.0 / 9.0, 123456, wallMs);
    QVERIFY2(near(v.eye, eye), text(v.eye));
    QVERIFY2(near(v.forward, {0.0f, 0.0f, -1.0f}), text(v.forward));
    // The motion clock does not move the camera along its move.
    const View later = viewAt(Model(), s, 1.0, 0.5, 0.5, 16.0 / 9.0, 999999, wallMs);
    QVERIFY(near(later.eye, v.eye));
}

// The motions swing with a period of 24 s: 6 s is one extreme, 18 s the other.
void TestView::motions_data()
{
    QTest::addColumn<int>("motion");
    QTest::addColumn<qint64>("timeMs");
    QTest::addColumn<QVector3D>("eye");
    QTest::addColumn<QVector3D>("forward");
    const QVector3D ahead(0.0f, 0.0f, -1.0f);
    const float s14 = float(std::sin(14.0 * M_PI / 180.0));
    const float c14 = float(std::cos(14.0 * M_PI / 180.0));
    // Motions 2 to 4 start at their middle, which is the set-up's own place. The push only ever
    // goes nearer, so its middle is already 0.9 m in: 10 - 0.9 = 9.1.
    for (int m : {1, 2, 3, 4})
        QTest::addRow("motion %d at time 0", m) << m << qint64(0)
                                                << (m == 1 ? QVector3D(0, 0, 9.1f) : QVector3D(0, 0, 10)) << ahead;
    // The eye circles the target at 10 m, 14 degrees to each side: about x 2.42 and z 9.70.
    QTest::newRow("orbit one way") << 2 << qint64(6000) << QVector3D(10 * s14, 0, 10 * c14)
                                   << QVector3D(-s14, 0, -c14);
    QTest::newRow("orbit other way") << 2 << qint64(18000) << QVector3D(-10 * s14, 0, 10 * c14)
                                     << QVector3D(s14, 0, -c14);
    // The eye rises 0.9 m while the target stays, so the view tilts down by that much over 10 m.
    QTest::newRow("jib up") << 3 << qint64(6000) << QVector3D(0, 0.9f, 10) << QVector3D(0, -0.9f, -10).normalized();
    QTest::newRow("jib down") << 3 << qint64(18000) << QVector3D(0, -0.9f, 10) << QVector3D(0, 0.9f, -10).normalized();
    // On rails the target follows a third of the way: eye at 1.2, target at 0.4, which leaves -0.8
    // sideways over 10 m.
    QTest::newRow("rails") << 4 << qint64(6000) << QVector3D(1.2f, 0, 10) << QVector3D(-0.8f, 0, -10).normalized();
    QTest::newRow("still") << 0 << qint64(6000) << QVector3D(0, 0, 10) << ahead;
}

void TestView::motions()
{
    QFETCH(int, motion);
    QFETCH(qint64, timeMs);
    QFETCH(QVector3D, eye);
    QFETCH(QVector3D, forward);
    Setup s = freeCamera({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    s.motion = motion;
    s.motionSize = 1.0;
    const View v = viewAt(Model(), s, 1.0, 0.5, 0.5, 16.0 / 9.0, timeMs, kWall);
    QVERIFY2(near(v.eye, eye), text(v.eye));
    QVERIFY2(near(v.forward, forward), text(v.forward));
}

// Looking along the vertical, world up is parallel to the view and gives no sideways axis. The
// picture must then have -Z at its top and +X to the right, not mirrored.
void TestView::lookingStraightDown()
{
    const View v = viewAt(Model(), freeCamera({0, 10, 0}, {0, 0, 0}), 1.0, 0.5, 0.5, 16.0 / 9.0, 0, kWall);
    QVERIFY(near(v.forward, {0, -1, 0}));
    QVERIFY2(near(v.up, {0, 0, -1}), text(v.up));
    const QPointF p = pixel(v, {1.0f, 0.0f, 0.0f}, 1920, 1080);
    QVERIFY2(p.x() > 960.0 && std::abs(p.y() - 540.0) < 0.01, qPrintable(QString::number(p.x())));
}

void TestView::zoomMovesTheEye_data()
{
    QTest::addColumn<float>("distance");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<float>("eyeZ");
    QTest::addColumn<float>("focus");
    // Zoom 2 moves the eye over 0.4 of the focus distance: 4 of 10 m, which leaves 6 for both eye
    // and focus.
    QTest::newRow("zoom 2 at 10 m") << 10.0f << 2.0 << 6.0f << 6.0f;
    QTest::newRow("zoom 1") << 10.0f << 1.0 << 10.0f << 10.0f;
    QTest::newRow("zoom 0.5 is 1") << 10.0f << 0.5 << 10.0f << 10.0f;
    QTest::newRow("target too near") << 0.1f << 1.0 << 0.1f << 0.3f;
    // The focus distance is held to at least 0.3 m before the zoom uses it, so the step is 0.4 *
    // 0.3 = 0.12. The remaining 0.18 is raised to 0.3 again, and the eye ends 2 cm behind the
    // target.
    QTest::newRow("zoom from 0.3 m") << 0.1f << 2.0 << 0.1f - 0.12f << 0.3f;
}

void TestView::zoomMovesTheEye()
{
    QFETCH(float, distance);
    QFETCH(double, zoom);
    QFETCH(float, eyeZ);
    QFETCH(float, focus);
    const View v = viewAt(Model(), freeCamera({0, 0, distance}, {0, 0, 0}), zoom, 0.5, 0.5, 16.0 / 9.0, 0, kWall);
    QVERIFY2(std::abs(v.eye.z() - eyeZ) < 1e-5f, text(v.eye));
    QVERIFY(std::abs(v.focus - focus) < 1e-5f);
    QVERIFY(std::abs(v.fovY - 32.27f) < 0.005f); // zoom never widens or narrows
}

void TestView::centreTurnsTheView()
{
    const double aspect = 16.0 / 9.0;
    const Setup s = freeCamera({0, 0, 10}, {0, 0, 0});
    const View middle = viewAt(Model(), s, 1.0, 0.5, 0.5, aspect, 0, kWall);
    // Dividing by 360 halves the angle as well as turning it into radians. The aspect applies to
    // the tangent and not to the angle: 0.2893 * 16 / 9 = 0.5143, or about 27.2 degrees.
    const double halfH = std::atan(std::tan(middle.fovY * M_PI / 360.0) * aspect);
    const double halfV = middle.fovY * M_PI / 360.0;

    // The point on the right edge comes to the middle.
    const View right = viewAt(Model(), s, 1.0, 1.0, 0.5, aspect, 0, kWall);
    QVERIFY2(near(right.forward, QVector3D(float(std::sin(halfH)), 0, float(-std::cos(halfH)))), text(right.forward));
    const QVector3D edge(float(10 * std::tan(halfH)), 0, 0);
    QVERIFY(std::abs(pixel(middle, edge, 1920, 1080).x() - 1920.0) < 0.05);
    QVERIFY(std::abs(pixel(right, edge, 1920, 1080).x() - 960.0) < 0.05);

    // centreY 1 looks down by half the vertical angle.
    const View down = viewAt(Model(), s, 1.0, 0.5, 1.0, aspect, 0, kWall);
    QVERIFY2(near(down.forward, QVector3D(0, float(-std::sin(halfV)), float(-std::cos(halfV)))), text(down.forward));
    // The up vector has to tilt with the view; left at world up it would no longer be at right
    // angles to it.
    QVERIFY(std::abs(QVector3D::dotProduct(down.up, down.forward)) < 1e-5f);
}

// The cameras stand at x 1, 2 and 3 in list order, so eyeX tells which one was taken; 0 is the
// origin, used when the model has none.
void TestView::modelCameraChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withCameras");
    QTest::addColumn<float>("eyeX");
    QTest::newRow("last of two with the name") << "A" << true << 3.0f;
    QTest::newRow("only one") << "B" << true << 2.0f;
    QTest::newRow("no match takes the first") << "zzz" << true << 1.0f;
    QTest::newRow("case matters") << "a" << true << 1.0f;
    QTest::newRow("no cameras at all") << "A" << false << 0.0f;
}

void TestView::modelCameraChoice()
{
    QFETCH(QString, name);
    QFETCH(bool, withCameras);
    QFETCH(float, eyeX);
    Model model;
    if (withCameras)
        model.cameras = {camera("A", {1, 0, 0}), camera("B", {2, 0, 0}), camera("A", {3, 0, 0})};
    Setup s;
    s.camera = name;
    const View v = viewAt(model, s, 1.0, 0.5, 0.5, 16.0 / 9.0, 0, kWall);
    QCOMPARE(v.eye, QVector3D(eyeX, 0, 0));
    QVERIFY(near(v.forward, {0, 0, -1}));
    QVERIFY(std::abs(v.fovY - 40.0f) < 1e-4f);
    // cameraView has to pick the same camera for a name as viewAt does.
    QCOMPARE(cameraView(model, name, 1.0, 0.5, 0.5, 16.0 / 9.0).eye, QVector3D(eyeX, 0, 0));
}

void TestView::modelCameraAimsAtThePeople()
{
    Model model;
    model.cameras = {camera("Main", {0.0f, 1.6f, 10.0f}, 30.0f)};
    model.talents = {Talent{"JORV_Talent_1", {-1, 0, 0}, 0.0}, Talent{"JORV_Talent_2", {1, 0, 0}, 0.0}};
    Setup s;
    s.motion = int(Motion::Jib);
    applyModelCamera(model, "Main", s);
    QVERIFY(s.free);
    QCOMPARE(s.position, QVector3D(0.0f, 1.6f, 10.0f));
    // On the camera's own line, as deep as the people's mean place.
    QVERIFY2(near(s.target, {0.0f, 1.6f, 0.0f}), text(s.target));
    QVERIFY(std::abs(s.lens - lensForFov(30.0)) < 1e-9);
    QCOMPARE(s.motion, int(Motion::Jib));

    // The set-up's own place for person 0 moves the aim.
    Setup placed;
    // Only person 0 has a place here; person 1 keeps the model's mark. The mean depth is (4 + 0) /
    // 2 = 2, so the target moves to z 2.
    placed.places = {{-1, 0, 4}};
    applyModelCamera(model, "Main", placed);
    QVERIFY2(near(placed.target, {0.0f, 1.6f, 2.0f}), text(placed.target));

    // People behind the camera still leave a metre.
    model.talents = {Talent{"JORV_Talent_1", {0, 0, 20}, 0.0}};
    Setup behind;
    applyModelCamera(model, "Main", behind);
    QVERIFY(near(behind.target, {0.0f, 1.6f, 9.0f}));
}

void TestView::cameraViewDepth_data()
{
    QTest::addColumn<bool>("withPeople");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<float>("eyeZ");
    QTest::addColumn<float>("focus");
    QTest::newRow("people at 10 m") << true << 1.0 << 10.0f << 10.0f;
    QTest::newRow("people at 10 m, zoom 2") << true << 2.0 << 6.0f << 6.0f;
    // Without people the focus is taken as 5 m, and zoom 2 covers 0.4 * 5 = 2 of them: eye at 8,
    // focus 3.
    QTest::newRow("nobody: 5 m") << false << 1.0 << 10.0f << 5.0f;
    QTest::newRow("nobody, zoom 2") << false << 2.0 << 8.0f << 3.0f;
}

void TestView::cameraViewDepth()
{
    QFETCH(bool, withPeople);
    QFETCH(double, zoom);
    QFETCH(float, eyeZ);
    QFETCH(float, focus);
    Model model;
    model.cameras = {camera("Main", {0.0f, 1.6f, 10.0f}, 30.0f)};
    if (withPeople)
        model.talents = {Talent{"JORV_Talent_1", {-1, 0, 0}, 0.0}, Talent{"JORV_Talent_2", {1, 0, 0}, 0.0}};
    const View v = cameraView(model, "Main", zoom, 0.5, 0.5, 16.0 / 9.0);
    QVERIFY2(std::abs(v.eye.z() - eyeZ) < 1e-5f, text(v.eye));
    QVERIFY(std::abs(v.focus - focus) < 1e-5f);
    QCOMPARE(v.fovY, 30.0f);
    QVERIFY(near(v.up, {0, 1, 0}));
}

QTEST_GUILESS_MAIN(TestView)
#include "tst_view.moc"
