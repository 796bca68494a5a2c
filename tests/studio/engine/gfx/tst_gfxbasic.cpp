// The basic designs 0-26 and their shared helpers: noise, font sizes,
// envelopes, placement in the safe area and a few geometry points.
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxitem.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QPainter>
#include <QTest>

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;

// Each call paints on a fresh black image, so two results can be compared without one frame
// leaving pixels in the other.
QImage draw(const GfxItem &item, double timeMs, double exitMs = -1, double top = 0.05, double bottom = 0.93)
{
    QImage picture(kW, kH, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter p(&picture);
    renderGfx(item, p, QRectF(0, 0, kW, kH), timeMs, exitMs, top, bottom);
    return picture;
}

// Rows [first, last] that hold any drawn pixel; (-1, -1) when none.
QPair<int, int> drawnRows(const QImage &picture)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        // The mask drops alpha because the opaque black fill is stored as 0xFF000000 and would
        // otherwise count as drawn. Black paint therefore goes unnoticed too.
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0) {
                if (first < 0)
                    first = y;
                last = y;
                // One lit pixel settles the row; this leaves only the inner loop, so the scan goes
                // on to find the last row.
                break;
            }
    }
    return {first, last};
}

// Pure red and pure blue share no channel, so a sampled pixel tells which of the two colours
// painted it.
GfxItem coloured(int type)
{
    GfxItem item = GfxItem::defaults(type);
    item.accent = QColor(255, 0, 0);
    item.color2 = QColor(0, 0, 255);
    return item;
}

} // namespace

// Qt Test pairs each test slot with the slot of the same name plus _data and runs it once for each
// row added there, so the two names must stay matched.
class TestGfxBasic : public QObject
{
    Q_OBJECT

private slots:
    void randomPoints_data();
    void randomPoints();
    void painterFontSize_data();
    void painterFontSize();
    void effectsFadeInAndRepeat_data();
    void effectsFadeInAndRepeat();
    void effectsFollowTheDeviceScale_data();
    void effectsFollowTheDeviceScale();
    void oldFilmHoldsEachFilmFrame();
    void placementFollowsTheArea_data();
    void placementFollowsTheArea();
    void lowerBarNarrowBlock();
    void countdownArcRunsClockwise();
};

void TestGfxBasic::randomPoints_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("value");
    QTest::newRow("0,0") << 0 << 0 << 0.5373649597167969;
    QTest::newRow("0,1") << 0 << 1 << 0.8893193602561951;
    QTest::newRow("1,1") << 1 << 1 << 0.5970999002456665;
    QTest::newRow("2,3") << 2 << 3 << 0.4703323245048523;
    QTest::newRow("5,40") << 5 << 40 << 0.5889838933944702;
}

void TestGfxBasic::randomPoints()
{
    QFETCH(int, index);
    QFETCH(int, channel);
    QFETCH(double, value);
    // Bit-exact: the preview and every output must draw the same particles.
    QVERIFY(gfxRandom(index, channel) == value);
}

void TestGfxBasic::painterFontSize_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("pixels");
    // Sizes round to the nearest whole pixel, halves upwards (6.5 gives 7, 40.5 gives 41), and
    // never fall below 6, which also covers negative input.
    QTest::newRow("2.4") << 2.4 << 6;
    QTest::newRow("6.49") << 6.49 << 6;
    QTest::newRow("6.5") << 6.5 << 7;
    QTest::newRow("negative") << -3.0 << 6;
    QTest::newRow("40.5") << 40.5 << 41;
}

void TestGfxBasic::painterFontSize()
{
    QFETCH(double, size);
    QFETCH(int, pixels);
    QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    QFont base = p.font();
    // Italic marks the painter's own font: the returned font must inherit it, while the final
    // comparison shows that the painter's font was not replaced.
    base.setItalic(true);
    p.setFont(base);
    const QFont f = painterFont(p, size, true);
    QCOMPARE(f.pixelSize(), pixels);
    QCOMPARE(f.weight(), QFont::Bold);
    QVERIFY(f.italic());
    QCOMPARE(p.font(), base);
}

void TestGfxBasic::effectsFadeInAndRepeat_data()
{
    QTest::addColumn<int>("type");
    for (int t = 0; t <= 9; ++t)
        QTest::addRow("%d", t) << t;
}

void TestGfxBasic::effectsFadeInAndRepeat()
{
    QFETCH(int, type);
    const GfxItem item = GfxItem::defaults(type);
    // At time 0 an effect must leave the picture entirely black, so it cannot pop in at full
    // strength.
    QCOMPARE(drawnRows(draw(item, 0)).first, -1);
    const QImage a = draw(item, 1700);
    QVERIFY(drawnRows(a).first >= 0);
    // Nothing is carried between frames: the same time draws the same picture.
    QCOMPARE(draw(item, 1700), a);
    // A later time must differ, otherwise a frozen effect would pass the repeat check above.
    QVERIFY(draw(item, 2300) != a);
}

void TestGfxBasic::effectsFollowTheDeviceScale_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("rain") << 1;
    QTest::newRow("sparkles") << 3;
    QTest::newRow("bokeh") << 8;
    QTest::newRow("fireworks") << 9;
}

void TestGfxBasic::effectsFollowTheDeviceScale()
{
    QFETCH(int, type);
    // The same item drawn 1:1 and at 2.5 times the device scale (where the
    // particles' kept pictures are capped and scaled) lights the same share.
    const GfxItem item = GfxItem::defaults(type);
    // Averaging over the pixel count lets pictures of different sizes be compared; the scaled one
    // has 6.25 times as many pixels as the plain one.
    auto meanLight = [](const QImage &picture) {
        qint64 sum = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                sum += qGray(picture.pixel(x, y));
        return double(sum) / (qint64(picture.width()) * picture.height());
    };
    QImage plain(960, 540, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::black);
    {
        // The inner block destroys the painter, which ends painting before the picture is read.
        QPainter p(&plain);
        renderGfx(item, p, QRectF(0, 0, 960, 540), 2500, -1, 0.05, 0.93);
    }
    QImage scaled(2400, 1350, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::black);
    {
        QPainter p(&scaled);
        p.scale(2.5, 2.5);
        // The area stays 960 by 540 in logical units; the painter's scale stretches it over the
        // 2400 by 1350 image.
        renderGfx(item, p, QRectF(0, 0, 960, 540), 2500, -1, 0.05, 0.93);
    }
    const double a = meanLight(plain);
    const double b = meanLight(scaled);
    // Without this floor two almost black pictures would pass, since the tolerance below has a
    // fixed part of 0.02. For a mean of 10 it allows a difference just under 0.32.
    QVERIFY(a > 0.1);
    QVERIFY2(std::abs(a - b) < 0.03 * a + 0.02, qPrintable(QStringLiteral("%1 against %2").arg(a).arg(b)));
}

void TestGfxBasic::oldFilmHoldsEachFilmFrame()
{
    const GfxItem item = GfxItem::defaults(5);
    // 24 film frames a second: 1000 and 1040 ms are film frame 24, 1050 ms is 25.
    const QImage a = draw(item, 1000);
    // 1040 ms is 24.96 film frames, which counts as 24, while 1050 ms is 25.2 and so must bring a
    // new picture.
    QCOMPARE(draw(item, 1040), a);
    QVERIFY(draw(item, 1050) != a);
}

void TestGfxBasic::placementFollowsTheArea_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("followsBottom");
    for (int t = 17; t <= 23; ++t)
        QTest::addRow("%d", t) << t << true;
    for (int t = 24; t <= 26; ++t)
        QTest::addRow("%d", t) << t << false;
}

void TestGfxBasic::placementFollowsTheArea()
{
    QFETCH(int, type);
    QFETCH(bool, followsBottom);
    GfxItem item = GfxItem::defaults(type);
    item.text2 = QStringLiteral("Second");
    const auto normal = drawnRows(draw(item, 3000, -1, 0.05, 0.93));
    const auto moved = drawnRows(draw(item, 3000, -1, 0.3, 0.6));
    QVERIFY(normal.first >= 0);
    // The bottom moves by 0.33 H and the top by 0.25 H.
    const int shift = followsBottom ? int(0.33 * kH) : int(0.25 * kH);
    // Raising the bottom lowers the row number and lowering the top raises it, so the operands
    // swap to keep the movement positive. At 720 rows the expected shifts are 237 and 180, with 2
    // rows allowed for rounding.
    const int seen = followsBottom ? normal.second - moved.second : moved.first - normal.first;
    QVERIFY2(std::abs(seen - shift) <= 2, qPrintable(QString::number(seen)));
}

void TestGfxBasic::lowerBarNarrowBlock()
{
    GfxItem item = coloured(17);
    item.text3.clear();
    item.text2.clear();
    const QImage picture = draw(item, 2000);
    // L = 70.4, block 0.28 l = 15.1 px wide from y0 = 669.6 - 88.56 for one bar height l = 54.
    QCOMPARE(picture.pixelColor(78, 600), QColor(255, 0, 0));
    // x = 95 is past the block's right edge at 70.4 + 15.1 = 85.5, and y = 590 is inside the bar,
    // which spans about 581 to 635. The sample at y = 650 further down is below that bar.
    QCOMPARE(picture.pixelColor(95, 590), QColor(0, 0, 235));
    // No second bar under the name bar.
    QCOMPARE(picture.pixelColor(95, 650), QColor(0, 0, 0));
}

void TestGfxBasic::countdownArcRunsClockwise()
{
    const GfxItem item = coloured(13);
    // The 9 o'clock point of the ring (x = 640 - 0.19 H) lies three quarters round from 12 clockwise.
    const QColor full = draw(item, 1100).pixelColor(503, 360);
    const QColor quarter = draw(item, 1800).pixelColor(503, 360);
    QVERIFY2(full.red() > 240 && full.blue() < 20, qPrintable(full.name()));
    QVERIFY2(quarter.red() < 80, qPrintable(quarter.name()));
}

// Fonts and text need a GUI application object, which this macro creates and the guiless variant
// does not.
QTEST_MAIN(TestGfxBasic)
#include "tst_gfxbasic.moc"
