/*
 * Tests the painted backgrounds: the whole matte, its sky, and the set extension that shrinks a
 * shot and fills the space round it. Some tests go through run() and afx::runVfx, so they also
 * cover how the painting is combined with the picture. The others call afx::paintMatte or
 * afx::paintSky directly and probe the places where a sun, moon, star or window must appear. Those
 * places are fractions of the picture size, turned into pixels in each test.
 */
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/mattepainting.h"
#include "editor/effects/vfx/vfxtools.h"

#include <QtTest>

using namespace editor;

using Values = std::array<double, 6>;

class TestMattePainting : public QObject
{
    Q_OBJECT

private slots:
    void behindOpaqueAndOnItsOwn();
    void sunPlace_data();
    void sunPlace();
    void nightHasStarsAndMoon();
    void cleanGradientAndFrozenClouds();
    void alienWorldMoon();
    void cityWindows_data();
    void cityWindows();
    void extensionPlaces_data();
    void extensionPlaces();
    void extensionFills_data();
    void extensionFills();
};

namespace {

// The scale follows the width against a 1920-pixel frame, so a picture 200 wide runs at about
// 0.104.
QImage run(const QString &id, Values values, QImage picture, double t = 0)
{
    FxTool tool = afx::defaultTool(afx::toolIndex(id));
    tool.v = values;
    afx::Ctx c;
    c.img = &picture;
    c.tool = &tool;
    c.t = t;
    c.scale = picture.width() / 1920.0;
    if (!afx::runVfx(c))
        return {};
    return picture;
}

QImage filled(QSize size, QRgb colour)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(colour);
    return p;
}

// Compares red, green and blue, each within the given distance, and leaves alpha out.
bool near(QRgb p, QColor c, int by = 3)
{
    return std::abs(qRed(p) - c.red()) <= by && std::abs(qGreen(p) - c.green()) <= by
        && std::abs(qBlue(p) - c.blue()) <= by;
}

} // namespace

// The painting goes behind the picture: an opaque picture hides it completely and an empty one is
// filled to full alpha. Every seventh pixel is enough for the second check.
void TestMattePainting::behindOpaqueAndOnItsOwn()
{
    const QImage opaque = filled(QSize(200, 120), 0xff336699u);
    QCOMPARE(run(QStringLiteral("mattePainting"), {0, 0, 40, 50, 20, 7}, opaque), opaque);
    const QImage own = run(QStringLiteral("mattePainting"), {0, 0, 40, 50, 20, 7}, filled(QSize(200, 120), 0));
    for (int y = 0; y < own.height(); y += 7)
        for (int x = 0; x < own.width(); x += 7)
            QCOMPARE(qAlpha(own.pixel(x, y)), 255);
}

// Time counts 0 day, 1 golden hour, 2 dusk, 3 night. The sideways places fit 0.62 + 0.02 *
// (variation % 10), so 7 gives 0.76 while 10 and 20 both give 0.62.
void TestMattePainting::sunPlace_data()
{
    QTest::addColumn<int>("variation");
    QTest::addColumn<int>("time");
    QTest::addColumn<QPointF>("at");
    QTest::newRow("variation 7 by day") << 7 << 0 << QPointF(0.76, 0.22);
    QTest::newRow("variation 10") << 10 << 0 << QPointF(0.62, 0.22);
    QTest::newRow("variation 20") << 20 << 0 << QPointF(0.62, 0.22);
    QTest::newRow("golden hour lower") << 7 << 1 << QPointF(0.76, 0.42);
}

void TestMattePainting::sunPlace()
{
    QFETCH(int, variation);
    QFETCH(int, time);
    QFETCH(QPointF, at);
    const QSize size(400, 300);
    // Desert ridges stay below half the height, under the sun.
    const QImage p = afx::paintMatte(size, 2, time, 0, 0, 0, variation, 0);
    const QColor light = afx::skyPalette(time, false).light;
    QVERIFY(near(p.pixel(int(at.x() * 400), int(at.y() * 300)), light));
    // Thirty pixels further down the colour must differ, or a sky that is bright all over would
    // pass as a sun.
    QVERIFY(!near(p.pixel(int(at.x() * 400), int(at.y() * 300) + 30), light));
}

void TestMattePainting::nightHasStarsAndMoon()
{
    const QSize size(800, 600);
    const afx::SkyPalette night = afx::skyPalette(3, false);
    QVERIFY(night.night);
    const QImage sky = afx::paintSky(size, night, 0, 0, 7, 0, true);
    int upper = 0, lower = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (qRed(sky.pixel(x, y)) > 90)
                (y < 0.7 * 600 ? upper : lower) += 1;
    QVERIFY(upper > 200);
    QCOMPARE(lower, 0);
    const QImage matte = afx::paintMatte(QSize(400, 300), 2, 3, 0, 0, 0, 7, 0);
    // The night moon stands at 0.76 of the width and 0.42 of the height: (304, 126) in a 400 by
    // 300 picture.
    QVERIFY(near(matte.pixel(304, 126), night.light));
}

void TestMattePainting::cleanGradientAndFrozenClouds()
{
    const afx::SkyPalette day = afx::skyPalette(0, false);
    // With a cloud amount of 0 each row has a single colour, even with drift on and 3 s gone.
    const QImage clean = afx::paintSky(QSize(200, 120), day, 0, 1, 7, 3, false);
    for (int y = 0; y < 120; ++y)
        for (int x = 1; x < 200; ++x)
            QCOMPARE(clean.pixel(x, y), clean.pixel(0, y));
    const QImage frozen0 = afx::paintSky(QSize(200, 120), day, 0.6f, 0, 7, 0, false);
    // With drift 0 the clouds at 10 s equal those at 0 s. The next check turns drift on, to show
    // that time does matter then.
    QCOMPARE(afx::paintSky(QSize(200, 120), day, 0.6f, 0, 7, 10, false), frozen0);
    QVERIFY(afx::paintSky(QSize(200, 120), day, 0.6f, 1, 7, 10, false) != frozen0);
    // A picture under 4 pixels a side still has a sky.
    QCOMPARE(afx::paintSky(QSize(3, 2), day, 0.5f, 0, 7, 0, false).size(), QSize(3, 2));
}

void TestMattePainting::alienWorldMoon()
{
    for (const int time : {0, 3}) {
        const QImage p = afx::paintMatte(QSize(400, 300), 5, time, 0, 0, 0, 7, 0);
        // The moon hangs 0.35 of the width left of the main light and 0.08 of the height above it.
        // By day that is x 304 - 140 = 164 and y 66 - 24 = 42; at night y is 126 - 24 = 102.
        const double cy = 300 * (time == 0 ? 0.22 : 0.42);
        QVERIFY(near(p.pixel(int(0.76 * 400 - 0.35 * 400), int(cy - 0.08 * 300)), QColor(200, 230, 255)));
    }
}

void TestMattePainting::cityWindows_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<bool>("lit");
    QTest::newRow("day") << 0 << false;
    QTest::newRow("golden hour") << 1 << false;
    QTest::newRow("dusk") << 2 << true;
    QTest::newRow("night") << 3 << true;
}

void TestMattePainting::cityWindows()
{
    QFETCH(int, time);
    QFETCH(bool, lit);
    const QImage p = afx::paintMatte(QSize(640, 360), 1, time, 0, 0, 0, 7, 0);
    int windows = 0;
    // Counts warm window pixels from 55 % of the height down. The wide tolerance of 30 takes in
    // windows of slightly different brightness, and the test only asks whether there are any.
    for (int y = int(360 * 0.55); y < 360; ++y)
        for (int x = 0; x < 640; ++x)
            windows += near(p.pixel(x, y), QColor(230, 190, 120), 30);
    QCOMPARE(windows > 0, lit);
}

void TestMattePainting::extensionPlaces_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QPoint>("clear");
    QTest::addColumn<QPoint>("shot");
    // Transparent fill, no blend: what is not shot is see-through.
    QTest::newRow("centred") << Values{50, 3, 0, 0, 0, 30} << QPoint(2, 2) << QPoint(100, 60);
    QTest::newRow("against the right edge") << Values{50, 3, 0, 50, 0, 0} << QPoint(40, 60) << QPoint(198, 60);
    // At 70 % the shot is 84 rows high and, centred, would cover rows 18 to 101. Moved down by 12
    // % of 120, about 14 rows, it leaves row 18 clear and reaches row 104, so both probes need the
    // shift.
    QTest::newRow("below the middle") << Values{70, 3, 0, 0, 12, 0} << QPoint(100, 18) << QPoint(100, 104);
}

void TestMattePainting::extensionPlaces()
{
    QFETCH(Values, values);
    QFETCH(QPoint, clear);
    QFETCH(QPoint, shot);
    const QImage out = run(QStringLiteral("setExtension"), values, filled(QSize(200, 120), 0xff30c060u));
    QCOMPARE(qAlpha(out.pixel(clear)), 0);
    QCOMPARE(out.pixel(shot), 0xff30c060u);
}

void TestMattePainting::extensionFills_data()
{
    QTest::addColumn<int>("fill");
    QTest::newRow("carry the edges on") << 0;
    QTest::newRow("mirror") << 1;
    QTest::newRow("matte painting") << 2;
}

// Each fill must make the corner opaque while the middle of the shot, beyond the blended edge,
// keeps its exact colour.
void TestMattePainting::extensionFills()
{
    QFETCH(int, fill);
    const QImage source = filled(QSize(200, 120), 0xff30c060u);
    const QImage out = run(QStringLiteral("setExtension"), {60, double(fill), 8, 0, 0, 30}, source);
    QCOMPARE(qAlpha(out.pixel(2, 2)), 255);
    QCOMPARE(out.pixel(100, 60), 0xff30c060u);
    // The whole shot covers the frame; only the blended edge shows the fill.
    const QImage whole = run(QStringLiteral("setExtension"), {100, double(fill), 0, 0, 0, 30}, source);
    QCOMPARE(whole, source);
}

QTEST_MAIN(TestMattePainting)
#include "tst_mattepainting.moc"
