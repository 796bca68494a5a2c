// Layout shapes, their stored form, the animation between keys and the
// exact placing of lane pictures on the programme picture.
#include "studio/engine/liveengine.h"
#include "studio/engine/videolayout.h"

#include <QJsonArray>
#include <QTest>

using namespace VideoLayout;

namespace {

// Builds a scene with a single coloured source, which the tests expect to fill its lane. The
// source id follows from the scene id, so scenes 1 and 2 get the distinct sources 10 and 20.
Scene colorScene(qint64 id, QColor color)
{
    Source s;
    s.id = id * 10;
    s.kind = 1;
    s.color = color;
    Scene scene;
    scene.id = id;
    scene.sources = {s};
    return scene;
}

QImage solid(QSize size, QColor color)
{
    QImage p(size, QImage::Format_RGB32);
    p.fill(color);
    return p;
}

// Compares corner by corner, so the same shape listed from another starting corner is not equal.
// Corners run clockwise from the top-left, as perspectiveWall() spells out, and Quad::rect() takes
// left, right, top, bottom rather than a size. The default tolerance only absorbs floating-point
// rounding.
bool sameQuad(const Quad &a, const Quad &b, double tolerance = 1e-9)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(a.corners[i].x() - b.corners[i].x()) > tolerance
            || std::abs(a.corners[i].y() - b.corners[i].y()) > tolerance)
            return false;
    return true;
}

} // namespace

class TestVideoLayout : public QObject
{
    Q_OBJECT
private slots:
    void builtinShapes_data();
    void builtinShapes();
    void perspectiveWall();
    void editedShapesAndJson();
    void badJsonRefused_data();
    void badJsonRefused();
    void jsonFallbacks_data();
    void jsonFallbacks();
    void placesPermute();
    void offCanvasQuads_data();
    void offCanvasQuads();
    void animationFromNoLayout();
    void leavingLanesStayDrawn();
    void pictureInPicturePlacedExactly();
    void halvesPlacedAndSwapped();
    void aspectCropOfRectangles();
    void backgroundTint();
    void largeCanvasDrawsScenesAtHalf();
};

// Places are fractions of the canvas, and each QRectF is built from two corner points, not from a
// point and a size: key 6 puts its second lane at 0.66..0.97 by 0.64..0.95. Key 14 is out of range
// and gives the shape of key 0. For a one-lane shape, place1 is the parking place just right of
// the canvas, x from 1 to 1.5.
void TestVideoLayout::builtinShapes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("count");
    QTest::addColumn<QRectF>("place0");
    QTest::addColumn<QRectF>("place1");
    QTest::newRow("0") << 0 << 1 << QRectF(QPointF(0, 0), QPointF(1, 1)) << QRectF(QPointF(1, 0.25), QPointF(1.5, 0.75));
    QTest::newRow("1") << 1 << 2 << QRectF(QPointF(0, 0.25), QPointF(0.5, 0.75)) << QRectF(QPointF(0.5, 0.25), QPointF(1, 0.75));
    QTest::newRow("6") << 6 << 2 << QRectF(QPointF(0, 0), QPointF(1, 1)) << QRectF(QPointF(0.66, 0.64), QPointF(0.97, 0.95));
    QTest::newRow("10") << 10 << 3 << QRectF(QPointF(0.5, 0.05), QPointF(0.95, 0.95)) << QRectF(QPointF(0.05, 0.05), QPointF(0.5, 0.5));
    QTest::newRow("out of range") << 14 << 1 << QRectF(QPointF(0, 0), QPointF(1, 1)) << QRectF(QPointF(1, 0.25), QPointF(1.5, 0.75));
}

void TestVideoLayout::builtinShapes()
{
    QFETCH(int, key);
    QFETCH(int, count);
    QFETCH(QRectF, place0);
    QFETCH(QRectF, place1);
    const Frame f = videoLayoutFrames(key);
    QCOMPARE(f.count, count);
    QVERIFY(sameQuad(f.videos[0], Quad::rect(place0.left(), place0.right(), place0.top(), place0.bottom())));
    QVERIFY(sameQuad(f.videos[1], Quad::rect(place1.left(), place1.right(), place1.top(), place1.bottom())));
    QCOMPARE(f.order, (std::array<int, 4>{0, 1, 2, 3}));
    for (int p = count; p < 4; ++p)
        QVERIFY(sameQuad(f.videos[p], parkingQuad(p)));
}

void TestVideoLayout::perspectiveWall()
{
    const Frame f = videoLayoutFrames(12);
    QCOMPARE(f.count, 4);
    Quad expected;
    // The quad is slanted: its left edge spans 0.08 to 0.4899, its right edge only 0.1624 to
    // 0.4919. The numbers are rounded to four decimals, hence the wider tolerance.
    expected.corners = {QPointF(0.05, 0.08), QPointF(0.5796, 0.1624), QPointF(0.5796, 0.4919), QPointF(0.05, 0.4899)};
    QVERIFY(sameQuad(f.videos[0], expected, 0.0005));
}

void TestVideoLayout::editedShapesAndJson()
{
    Frame edited = builtinFrame(2);
    edited.count = 3;
    edited.videos[2] = Quad::rect(0.1, 0.2, 0.3, 0.4);
    edited.order = {2, 0, 1, 3};
    edited.entrance = 5;
    Frame read;
    QVERIFY(shapesFromJson(shapesToJson(edited), read));
    QCOMPARE(read.count, 3);
    QCOMPARE(read.entrance, 5);
    QCOMPARE(read.order, edited.order);
    for (int i = 0; i < 4; ++i)
        QVERIFY(sameQuad(read.videos[i], edited.videos[i]));
    // Four corners with an x and a y each make eight numbers per video.
    QCOMPARE(shapesToJson(edited).value("videos").toArray().at(2).toArray().size(), 8);

    EditedShapes shapes;
    edited.count = 9; // clamped, and the unused places parked
    shapes.set(2, &edited);
    QCOMPARE(videoLayoutFrames(2, shapes).count, 4);
    // edited.videos[1] still holds the built-in place here, so the parking quad expected below
    // shows that the count decides, not the quad stored beyond it. placedShape() has to agree with
    // videoLayoutFrames() on this.
    edited.count = 1;
    shapes.set(2, &edited);
    QVERIFY(sameQuad(videoLayoutFrames(2, shapes).videos[1], parkingQuad(1)));
    QVERIFY(sameQuad(placedShape(2, kIdentityPlaces, shapes).videos[1], parkingQuad(1)));
    shapes.set(2, nullptr);
    QVERIFY(sameQuad(videoLayoutFrames(2, shapes).videos[1], builtinFrame(2).videos[1]));
    shapes.set(0, &edited); // key 0 is never edited
    QCOMPARE(videoLayoutFrames(0, shapes).count, 1);
    // The edited frame has a count of 1 as well, so it is this full-canvas quad that shows the
    // edit was ignored.
    QVERIFY(sameQuad(videoLayoutFrames(0, shapes).videos[0], Quad::rect(0, 1, 0, 1)));
}

void TestVideoLayout::badJsonRefused_data()
{
    QTest::addColumn<QString>("mutation");
    QTest::newRow("three orders") << "order3";
    QTest::newRow("repeated order") << "orderRepeat";
    QTest::newRow("order out of range") << "order4";
    QTest::newRow("seven numbers") << "video7";
    QTest::newRow("text corner") << "videoText";
    QTest::newRow("no videos") << "noVideos";
}

void TestVideoLayout::badJsonRefused()
{
    QFETCH(QString, mutation);
    // Starts from a valid stored shape, so a refusal can only come from the one mutation applied.
    QJsonObject o = shapesToJson(builtinFrame(5));
    QJsonArray order = o.value("order").toArray();
    QJsonArray videos = o.value("videos").toArray();
    if (mutation == "order3")
        order.removeLast();
    if (mutation == "orderRepeat")
        order[3] = 0;
    if (mutation == "order4")
        order[1] = 4;
    if (mutation == "video7") {
        QJsonArray v = videos[1].toArray();
        v.removeLast();
        videos[1] = v;
    }
    if (mutation == "videoText") {
        QJsonArray v = videos[2].toArray();
        v[3] = "0.5";
        videos[2] = v;
    }
    // QJsonArray is a value type: the changes above were made on copies and count only once
    // written back. Removing the videos has to come after this step, or the member would be put
    // back.
    o["order"] = order;
    o["videos"] = videos;
    if (mutation == "noVideos")
        o.remove("videos");
    // Begins as a different shape from the one in the JSON, so a reader that fills in a part
    // before refusing is noticed.
    Frame shape = builtinFrame(7);
    QVERIFY(!shapesFromJson(o, shape));
    QVERIFY(sameQuad(shape.videos[0], builtinFrame(7).videos[0])); // left untouched
}

// Unlike a broken order or video list, a bad count or entrance does not refuse the shape. Count is
// brought into 1..4 and is 2 when absent; entrance is brought into 0..6 and is 0 when absent. The
// member that a row does not touch must keep its stored value, 3 for count or 5 for entrance.
void TestVideoLayout::jsonFallbacks_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QJsonValue>("value"); // undefined: the member is left out
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("entrance");
    QTest::newRow("count 9") << "count" << QJsonValue(9) << 4 << 5;
    QTest::newRow("count 0") << "count" << QJsonValue(0) << 1 << 5;
    QTest::newRow("no count") << "count" << QJsonValue(QJsonValue::Undefined) << 2 << 5;
    QTest::newRow("entrance -3") << "entrance" << QJsonValue(-3) << 3 << 0;
    QTest::newRow("entrance 12") << "entrance" << QJsonValue(12) << 3 << 6;
    QTest::newRow("no entrance") << "entrance" << QJsonValue(QJsonValue::Undefined) << 3 << 0;
}

void TestVideoLayout::jsonFallbacks()
{
    QFETCH(QString, member);
    QFETCH(QJsonValue, value);
    QFETCH(int, count);
    QFETCH(int, entrance);
    Frame shape = builtinFrame(4);
    shape.count = 3;
    shape.entrance = 5;
    QJsonObject o = shapesToJson(shape);
    if (value.isUndefined())
        o.remove(member);
    else
        o[member] = value;
    Frame read;
    QVERIFY(shapesFromJson(o, read));
    QCOMPARE(read.count, count);
    QCOMPARE(read.entrance, entrance);
    QVERIFY(sameQuad(read.videos[1], shape.videos[1]));
}

void TestVideoLayout::placesPermute()
{
    // Lane 0 takes place 1 and lane 1 takes place 0. The order is renumbered with them: place 0
    // came first and now holds lane 1, so lane 1 comes first.
    Frame f = placedShape(1, {1, 0, 2, 3});
    QVERIFY(sameQuad(f.videos[0], Quad::rect(0.5, 1, 0.25, 0.75)));
    QVERIFY(sameQuad(f.videos[1], Quad::rect(0, 0.5, 0.25, 0.75)));
    QCOMPARE(f.order, (std::array<int, 4>{1, 0, 2, 3}));
    f = placedShape(1, {0, 0, 2, 3}); // not a permutation: the shape's own order
    QVERIFY(sameQuad(f.videos[0], Quad::rect(0, 0.5, 0.25, 0.75)));
    QCOMPARE(f.order, (std::array<int, 4>{0, 1, 2, 3}));
}

void TestVideoLayout::offCanvasQuads_data()
{
    QTest::addColumn<int>("entrance");
    QTest::addColumn<QRectF>("from");
    QTest::addColumn<QRectF>("to");
    const QRectF right(QPointF(0.5, 0.25), QPointF(1, 0.75));
    QTest::newRow("nearest edge right") << 0 << right << QRectF(QPointF(1.5, 0.25), QPointF(2, 0.75));
    QTest::newRow("nearest edge left") << 0 << QRectF(QPointF(0, 0.25), QPointF(0.5, 0.75)) << QRectF(QPointF(-1, 0.25), QPointF(-0.5, 0.75));
    QTest::newRow("nearest edge below") << 0 << QRectF(QPointF(0.4, 0.7), QPointF(0.6, 0.9)) << QRectF(QPointF(0.4, 1.7), QPointF(0.6, 1.9));
    QTest::newRow("centred counts as right") << 0 << QRectF(QPointF(0, 0), QPointF(1, 1)) << QRectF(QPointF(1, 0), QPointF(2, 1));
    QTest::newRow("1 left") << 1 << right << QRectF(QPointF(-0.5, 0.25), QPointF(0, 0.75));
    QTest::newRow("3 up") << 3 << right << QRectF(QPointF(0.5, -0.75), QPointF(1, -0.25));
    QTest::newRow("6 stays") << 6 << right << right;
}

void TestVideoLayout::offCanvasQuads()
{
    QFETCH(int, entrance);
    QFETCH(QRectF, from);
    QFETCH(QRectF, to);
    const Quad q = offCanvasQuad(Quad::rect(from.left(), from.right(), from.top(), from.bottom()), entrance);
    QVERIFY(sameQuad(q, Quad::rect(to.left(), to.right(), to.top(), to.bottom())));
    // Entrance 5 shrinks the quad to its centre: 0..0.5 in both directions becomes the point
    // (0.25, 0.25).
    const Quad c = offCanvasQuad(Quad::rect(0, 0.5, 0, 0.5), 5);
    for (const QPointF &p : c.corners)
        QCOMPARE(p, QPointF(0.25, 0.25));
}

void TestVideoLayout::animationFromNoLayout()
{
    LiveEngine engine(nullptr, nullptr);
    engine.stepLayout(0);
    QVERIFY(!engine.layoutActive());
    engine.setVideoLayout(1, 500, kIdentityPlaces);
    // setVideoLayout() is given no time of day, so the next stepLayout() sets the start: the 500
    // ms run from 1000 to 1500. Lane 0 begins as the whole picture, lane 1 one canvas width to the
    // right of its place.
    engine.stepLayout(1000);
    QVERIFY(engine.layoutActive());
    QCOMPARE(engine.visibleLanes(), 2);
    QVERIFY(sameQuad(engine.currentShape().videos[0], Quad::rect(0, 1, 0, 1)));
    QVERIFY(sameQuad(engine.currentShape().videos[1], Quad::rect(1.5, 2, 0.25, 0.75)));
    engine.stepLayout(1250); // smoothstep half way
    QVERIFY(sameQuad(engine.currentShape().videos[0], Quad::rect(0, 0.75, 0.125, 0.875)));
    QVERIFY(sameQuad(engine.currentShape().videos[1], Quad::rect(1, 1.5, 0.25, 0.75)));
    // Time goes back from 1250 to 1125 here and the shape must follow, so it has to depend on the
    // time passed in and not build up from step to step. The eased value is 3 x 0.0625 - 2 x
    // 0.015625 = 0.15625.
    engine.stepLayout(1100 + 25); // t = 0.25: s = 0.15625
    QVERIFY(sameQuad(engine.currentShape().videos[0], Quad::rect(0, 1 - 0.5 * 0.15625, 0.25 * 0.15625, 1 - 0.25 * 0.15625)));
    engine.stepLayout(1500);
    QVERIFY(sameQuad(engine.currentShape().videos[0], Quad::rect(0, 0.5, 0.25, 0.75)));
    QVERIFY(sameQuad(engine.currentShape().videos[1], Quad::rect(0.5, 1, 0.25, 0.75)));
    engine.setVideoLayout(0, 0, kIdentityPlaces); // jumps in the first tick
    engine.stepLayout(1600);
    QVERIFY(!engine.layoutActive());
    QCOMPARE(engine.visibleLanes(), 1);
}

void TestVideoLayout::leavingLanesStayDrawn()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setVideoLayout(5, 0, kIdentityPlaces);
    engine.stepLayout(0);
    QCOMPARE(engine.visibleLanes(), 4);
    // Going from four lanes to two, lanes 2 and 3 must be drawn until they are off the canvas. The
    // count therefore stays 4 during the move and falls to 2 at its end, 100 + 400 = 500.
    engine.setVideoLayout(1, 400, kIdentityPlaces);
    engine.stepLayout(100);
    QCOMPARE(engine.visibleLanes(), 4);
    engine.stepLayout(500);
    QCOMPARE(engine.visibleLanes(), 2);
    // Lane 2 (0.05..0.49 x 0.51..0.95) left toward the left edge.
    QVERIFY(sameQuad(engine.currentShape().videos[2], Quad::rect(-0.95, -0.51, 0.51, 0.95)));
}

void TestVideoLayout::pictureInPicturePlacedExactly()
{
    LiveEngine engine(nullptr, nullptr);
    const QSize size(1920, 1080);
    engine.setCanvas(size, 30);
    engine.setLaneScene(1, colorScene(2, Qt::blue));
    engine.setVideoLayout(6, 0, kIdentityPlaces);
    engine.stepLayout(0);
    const QImage program = solid(size, Qt::red);
    const QImage out = engine.composeVideoLayout(size, size, 0, program);
    // The PIP spans x 1267.2..1862.4 and y 691.2..1026; Program is drawn unscaled beneath.
    QCOMPARE(out.pixel(100, 100), qRgb(255, 0, 0));
    QCOMPARE(out.pixel(1266, 800), qRgb(255, 0, 0));
    QCOMPARE(out.pixel(1268, 800), qRgb(0, 0, 255));
    QCOMPARE(out.pixel(1600, 692), qRgb(0, 0, 255));
    QCOMPARE(out.pixel(1861, 1025), qRgb(0, 0, 255));
    QCOMPARE(out.pixel(1863, 800), qRgb(255, 0, 0));
    QCOMPARE(out.pixel(1600, 1027), qRgb(255, 0, 0));
    // Edge pixel 1267 (centre 1267.5, 0.3 inside): a = 204 of 256 blue.
    QCOMPARE(out.pixel(1267, 800), qRgb((255 * 52) >> 8, 0, (255 * 204) >> 8));
    // The 204 above is the distance inside plus half a pixel: 0.3 + 0.5 = 0.8, and 0.8 x 256 =
    // 204.8 is cut to 204. The red beneath gets the remaining 52, so the weights add up to 256 and
    // the mixed pixel (51, 0, 203) stays opaque.
    QCOMPARE(qAlpha(out.pixel(1267, 800)), 255);
}

void TestVideoLayout::halvesPlacedAndSwapped()
{
    for (const bool swapped : {false, true}) {
        LiveEngine engine(nullptr, nullptr);
        const QSize size(640, 360);
        engine.setLaneScene(1, colorScene(2, Qt::blue));
        engine.setVideoLayout(1, 0, swapped ? Places{1, 0, 2, 3} : kIdentityPlaces);
        engine.stepLayout(0);
        const QImage out = engine.composeVideoLayout(size, size, 0, solid(size, Qt::red));
        const QRgb left = swapped ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
        const QRgb right = swapped ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        // Each lane is 320 x 180 pixels, from y 90 to 270. The probes next to the borders keep at
        // least one pixel of distance, so they do not depend on how an edge is blended.
        QCOMPARE(out.pixel(10, 180), left);
        QCOMPARE(out.pixel(318, 91), left);
        QCOMPARE(out.pixel(322, 268), right);
        QCOMPARE(out.pixel(630, 180), right);
        QCOMPARE(out.pixel(320, 40), qRgb(0, 0, 0)); // background above the lanes
        QCOMPARE(out.pixel(10, 320), qRgb(0, 0, 0));
    }
}

void TestVideoLayout::aspectCropOfRectangles()
{
    // Key 8: 0.45 x 0.9 of a 16:9 canvas is narrower than the lane picture, so its sides are cut.
    LiveEngine engine(nullptr, nullptr);
    const QSize size(640, 360);
    QImage program(size, QImage::Format_RGB32);
    program.fill(Qt::green);
    // The place is 288 x 324 pixels. Filling its height scales the 640 x 360 picture by 0.9 to 576
    // x 324, and cutting the sides evenly removes 160 source pixels from each, more than the 100
    // of the yellow strip. Squeezed instead of cropped, the strip would be 45 pixels wide and show
    // at x 324.
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 100; ++x)
            program.setPixel(x, y, qRgb(255, 255, 0));
    engine.setVideoLayout(8, 0, kIdentityPlaces);
    engine.stepLayout(0);
    const QImage out = engine.composeVideoLayout(size, size, 0, program);
    QCOMPARE(out.pixel(324, 180), qRgb(0, 255, 0)); // the yellow left strip is cropped away
    QCOMPARE(out.pixel(605, 180), qRgb(0, 255, 0));
}

void TestVideoLayout::backgroundTint()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(320, 180), 30);
    QImage picture(QSize(100, 100), QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    // The picture wins over the dark grey given with it. The last QColor() is invalid, and both
    // backgrounds in this test are expected in their exact colours, with no tint mixed in.
    engine.setLayoutBackground(QColor(Qt::darkGray), picture, QString(), QColor());
    engine.setVideoLayout(2, 0, kIdentityPlaces);
    engine.stepLayout(0);
    const QImage out = engine.composeVideoLayout(QSize(320, 180), QSize(320, 180), 0, solid(QSize(320, 180), Qt::red));
    QCOMPARE(out.pixel(160, 10), qRgb(10, 200, 30)); // the picture fills the background
    engine.setLayoutBackground(QColor(20, 30, 40), QImage(), QString(), QColor());
    engine.stepLayout(10);
    const QImage plain = engine.composeVideoLayout(QSize(320, 180), QSize(320, 180), 10, solid(QSize(320, 180), Qt::red));
    QCOMPARE(plain.pixel(160, 10), qRgb(20, 30, 40));
}

void TestVideoLayout::largeCanvasDrawsScenesAtHalf()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(3840, 2160), 30);
    engine.programCompositor.setScene(colorScene(1, Qt::red));
    engine.setLaneScene(1, colorScene(2, Qt::blue));
    engine.setVideoLayout(2, 0, kIdentityPlaces);
    engine.stepLayout(0);
    const QImage out = engine.compose(QSize(3840, 2160), 0, std::nullopt, 0, true);
    QCOMPARE(out.size(), QSize(3840, 2160));
    QCOMPARE(out.pixel(1000, 1080), qRgb(255, 0, 0));
    QCOMPARE(out.pixel(2900, 1080), qRgb(0, 0, 255));
    // The pool key packs the width into the upper 32 bits and the height into the lower. Finding
    // 1920 x 1080 shows that a scene was drawn at half size although the output is 3840 x 2160.
    // The cast must come before the shift, as a 32-bit integer cannot be shifted by 32.
    QCOMPARE(engine.programCompositor.canvasPool.contains((quint64(1920) << 32) | 1080), true);
}

QTEST_GUILESS_MAIN(TestVideoLayout)
#include "tst_videolayout.moc"
