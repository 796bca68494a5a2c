/*
 * Checks what the renderer adds around a design: generic entrance and exit motions, the times
 * handed to the design, and the handling of the painter. Real designs are replaced by
 * blockDesign(), which paints a white block and notes its times in globals, and by emptyDesign(),
 * which paints nothing. draw() passes one of them to renderGfxWith() over a black picture, so the
 * position and brightness of the block show what the motion did. Tests that count calls must reset
 * g_calls first, because the globals outlive each test.
 */
#include "studio/engine/gfx/gfxrenderer.h"

#include "studio/engine/gfx/gfxcatalogue.h"

#include <QPainter>
#include <QTest>

namespace {

// A design that fills one block and records the times it was asked for.
const QRectF kBlock(100, 100, 200, 50);
double g_seenTime = 0;
double g_seenExit = 0;
int g_calls = 0;

void blockDesign(const GfxItem &, QPainter &painter, const QRectF &rect, double timeMs, double exitMs, double, double)
{
    g_seenTime = timeMs;
    g_seenExit = exitMs;
    ++g_calls;
    // Follows the target rectangle's origin, so the block stays in the same place within the area
    // given to the design.
    painter.fillRect(kBlock.translated(rect.topLeft()), Qt::white);
}

void emptyDesign(const GfxItem &, QPainter &, const QRectF &, double, double, double, double)
{
    ++g_calls;
}

GfxItem itemWith(int type, int entrance, int exit)
{
    GfxItem item = GfxItem::defaults(type);
    item.entrance = entrance;
    item.exit = exit;
    return item;
}

QImage draw(GfxTemplatePainter design, const GfxItem &item, double t, double x, const QRectF &rect = QRectF(0, 0, 640, 360))
{
    QImage picture(640, 360, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter p(&picture);
    renderGfxWith(design, item, p, rect, t, x, 0.05, 0.93);
    return picture;
}

int greyAt(const QImage &picture, int x, int y)
{
    // White over black gives equal channels, so red alone tells how opaque the block was drawn.
    return qRed(picture.pixel(x, y));
}

} // namespace

class TestGfxRenderer : public QObject
{
    Q_OBJECT

private slots:
    void designTime_data();
    void designTime();
    void fadeEntrance();
    void motionsMoveTheContent_data();
    void motionsMoveTheContent();
    void slideExit();
    void exitEndsTheDrawing();
    void nextVideoKeepsItsOwnMotions();
    void nothingToMove();
    void deviceScaleClamped_data();
    void deviceScaleClamped();
    void painterStateKept();
    void nextVideoWindow();
    void opaqueBoundsWidened();
};

void TestGfxRenderer::designTime_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("entrance");
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<double>("seen");
    QTest::newRow("own entrance") << 17 << 0 << 300.0 << 300.0;
    // With a generic entrance the design's clock runs 1600 ms ahead, 300 + 1600 = 1900, so that
    // the design's own entrance does not play underneath the generic one.
    QTest::newRow("generic skips its own") << 17 << 1 << 300.0 << 1900.0;
    QTest::newRow("after the motion") << 17 << 1 << 800.0 << 2400.0;
    // Types 1100 and 1700 get the real time even with a generic entrance, because a jump ahead
    // would skip part of what they show.
    QTest::newRow("intro keeps its time") << 1100 << 1 << 300.0 << 300.0;
    QTest::newRow("timer keeps its time") << 1700 << 4 << 300.0 << 300.0;
}

void TestGfxRenderer::designTime()
{
    QFETCH(int, type);
    QFETCH(int, entrance);
    QFETCH(double, timeMs);
    QFETCH(double, seen);
    draw(blockDesign, itemWith(type, entrance, 0), timeMs, -1);
    QCOMPARE(g_seenTime, seen);
}

void TestGfxRenderer::fadeEntrance()
{
    const GfxItem item = itemWith(17, 1, 0);
    const QImage half = draw(blockDesign, item, 300, -1);
    // 300 ms is half of the 600 ms entrance: 1 - 0.5^3 = 0.875, which is a grey of 223. The
    // tolerance covers rounding in the blending.
    QVERIFY(std::abs(greyAt(half, 200, 125) - qRound(0.875 * 255)) <= 2);
    QCOMPARE(greyAt(half, 50, 50), 0);
    const QImage full = draw(blockDesign, item, 600, -1);
    QCOMPARE(greyAt(full, 200, 125), 255);
}

// Halfway through the entrance (300 ms), u = 0.875. The block's drawn bounds R
// are (96, 96, 205, 57): the sampled edges widened by 4 px.
void TestGfxRenderer::motionsMoveTheContent_data()
{
    QTest::addColumn<int>("motion");
    QTest::addColumn<QRectF>("seen");
    const double c = 198.5; // R's centre
    // A slide starts with R just outside the picture. From the left that is a distance of 301, R's
    // right edge, of which 0.125 or 37.6 px remain. From the right it is 640 - 96 = 544, from
    // below 360 - 96 = 264 and from above 153.
    QTest::newRow("slide from the left") << 2 << QRectF(100 - 301 * 0.125, 100, 200, 50);
    QTest::newRow("slide from the right") << 3 << QRectF(100 + 544 * 0.125, 100, 200, 50);
    QTest::newRow("slide from below") << 4 << QRectF(100, 100 + 264 * 0.125, 200, 50);
    QTest::newRow("slide from above") << 5 << QRectF(100, 100 - 153 * 0.125, 200, 50);
    // Scaling is around R's centre (198.5, 124.5), not the block's own. The block's left edge is
    // 98.5 from it, so it ends up at 198.5 - 86.2 = 112.3.
    QTest::newRow("zoom") << 6 << QRectF(c - 98.5 * 0.875, 124.5 - 24.5 * 0.875, 200 * 0.875, 50 * 0.875);
    // This is easeOutBack(0.5), about 1.088: the block is larger than its final size at this
    // moment.
    const double pop = 1 + 2.70158 * -0.125 + 1.70158 * 0.25;
    QTest::newRow("pop") << 7 << QRectF(c - 98.5 * pop, 124.5 - 24.5 * pop, 200 * pop, 50 * pop);
    // The wipe uncovers R, not the block: its edge stands at 96 + 205 x 0.875 = 275.4, while the
    // block itself does not move.
    QTest::newRow("wipe") << 8 << QRectF(100, 100, 96 + 205 * 0.875 - 100, 50);
    // Uncovered from R's bottom edge at 153 up to 103.1, so only the top 3 px of the block are
    // still hidden.
    QTest::newRow("wipe upwards") << 9 << QRectF(100, 153 - 57 * 0.875, 200, 150 - (153 - 57 * 0.875));
    QTest::newRow("flip") << 10 << QRectF(c - 98.5 * 0.875, 100, 200 * 0.875, 50);
    // The second arc of the bounce at t = 0.5 gives 0.7656, which leaves the block 153 x 0.2344 =
    // 35.9 px above its place.
    const double bounce = 7.5625 * (0.5 - 1.5 / 2.75) * (0.5 - 1.5 / 2.75) + 0.75;
    QTest::newRow("drop") << 11 << QRectF(100, 100 - 153 * (1 - bounce), 200, 50);
}

void TestGfxRenderer::motionsMoveTheContent()
{
    QFETCH(int, motion);
    QFETCH(QRectF, seen);
    const QImage picture = draw(blockDesign, itemWith(17, motion, 0), 300, -1);
    int minX = picture.width(), minY = picture.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Half brightness decides whether a pixel belongs to the block, so a blurred edge is
            // found where it is about half covered.
            if (greyAt(picture, x, y) < 128)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // The largest indexes are inclusive, hence the + 1 for the right and bottom edges.
    const QRectF got(minX, minY, maxX + 1 - minX, maxY + 1 - minY);
    const auto close = [](double a, double b) { return std::abs(a - b) <= 1.5; };
    QVERIFY2(close(got.left(), seen.left()) && close(got.right(), seen.right()) && close(got.top(), seen.top())
                 && close(got.bottom(), seen.bottom()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
}

void TestGfxRenderer::slideExit()
{
    // Exit 2 at 250 ms: u = 0.875, the content moves left by 0.125 of its right edge.
    const QImage picture = draw(blockDesign, itemWith(17, 0, 2), 5000, 250);
    QCOMPARE(g_seenExit, -1.0); // the design never runs its own exit
    const double right = 300 + 4; // opaque bounds are widened by 4 px
    // 0.125 x 304 = 38, so the block now covers about 62 to 262. The samples lie 3 px from its
    // edges to stay clear of blending.
    const int shift = qRound(0.125 * right);
    QCOMPARE(greyAt(picture, 100 - shift + 3, 125), 255);
    QCOMPARE(greyAt(picture, 300 - shift + 3, 125), 0);
    QCOMPARE(greyAt(picture, 300 - shift - 3, 125), 255);
}

void TestGfxRenderer::exitEndsTheDrawing()
{
    g_calls = 0;
    const QImage picture = draw(blockDesign, itemWith(17, 0, 2), 5000, 500);
    // Once the exit is over the design is not even called, which saves the work and leaves the
    // picture untouched.
    QCOMPARE(g_calls, 0);
    QCOMPARE(greyAt(picture, 200, 125), 0);
}

void TestGfxRenderer::nextVideoKeepsItsOwnMotions()
{
    // This category ignores generic motions: entrance 6 and exit 3 are set, yet the design gets
    // both times unchanged and runs its own.
    draw(blockDesign, itemWith(1905, 6, 3), 300, 200);
    QCOMPARE(g_seenTime, 300.0);
    QCOMPARE(g_seenExit, 200.0);
}

void TestGfxRenderer::nothingToMove()
{
    g_calls = 0;
    const QImage empty = draw(emptyDesign, itemWith(17, 6, 0), 300, -1);
    // The design has to be drawn once before its bounds are known; with empty bounds there is
    // nothing to scale, and the renderer stops there.
    QCOMPARE(g_calls, 1);
    QCOMPARE(greyAt(empty, 320, 180), 0);
    g_calls = 0;
    draw(blockDesign, itemWith(17, 6, 0), 300, -1, QRectF(0, 0, 1, 1000)); // too narrow
    QCOMPARE(g_calls, 0);
}

void TestGfxRenderer::deviceScaleClamped_data()
{
    QTest::addColumn<double>("scale");
    // The scale is limited to 0.1..4.
    QTest::addColumn<double>("used");
    QTest::newRow("large") << 10.0 << 4.0;
    QTest::newRow("small") << 0.01 << 0.1;
    QTest::newRow("plain") << 2.0 << 2.0;
}

void TestGfxRenderer::deviceScaleClamped()
{
    QFETCH(double, scale);
    QFETCH(double, used);
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    p.scale(scale, scale);
    QCOMPARE(gfxDeviceScale(p), used);
}

void TestGfxRenderer::painterStateKept()
{
    QImage picture(640, 360, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter p(&picture);
    p.translate(3, 4);
    p.setOpacity(0.5);
    for (GfxMotion m : {GfxMotion::Zoom, GfxMotion::Wipe, GfxMotion::Pop}) {
        // At 200 ms the motions are still running, so the transform or clip they need is in use.
        // The caller's offset and opacity must come back and no clip may remain, or the next thing
        // drawn with this painter would be misplaced or cut.
        renderGfxWith(blockDesign, itemWith(17, int(m), 0), p, QRectF(0, 0, 600, 300), 200, -1, 0.05, 0.93);
        QCOMPARE(p.transform(), QTransform::fromTranslate(3, 4));
        QCOMPARE(p.opacity(), 0.5);
        QVERIFY(!p.hasClipping());
    }
}

void TestGfxRenderer::nextVideoWindow()
{
    const GfxItem item = GfxItem::defaults(1905); // Window right
    // The window starts as the whole picture, shrinks to its place and, at the end of the exit,
    // covers everything again, so the programme never jumps.
    QCOMPARE(gfxNextVideoWindow(item, 1920, 1080, 0, -1), QRectF(0, 0, 1920, 1080));
    const QRectF in = gfxNextVideoWindow(item, 1920, 1080, 700, -1);
    // At 700 ms the entrance is over: the left edge is at 931.2 px and the height is 465.48 px.
    QVERIFY(std::abs(in.x() - 0.485 * 1920) < 1e-6);
    QVERIFY(std::abs(in.height() - 0.431 * 1080) < 1e-6);
    QCOMPARE(gfxNextVideoWindow(item, 1920, 1080, 5000, 500), QRectF(0, 0, 1920, 1080));
}

void TestGfxRenderer::opaqueBoundsWidened()
{
    QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QCOMPARE(opaqueBounds(picture), QRect());
    picture.setPixel(40, 20, qRgba(255, 255, 255, 255));
    // If this pixel were seen, the bounds would reach the right and bottom edges. Small details
    // can be missed this way, which is one use of the 4 px margin.
    picture.setPixel(97, 99, qRgba(255, 255, 255, 255)); // not sampled
    // The pixel at (40, 20) grows by 4 px on each side to 36..44 and 16..24. QRect's corner points
    // are inclusive, so this is 9 x 9 px.
    QCOMPARE(opaqueBounds(picture), QRect(QPoint(36, 16), QPoint(44, 24)));
}

QTEST_MAIN(TestGfxRenderer)
#include "tst_gfxrenderer.moc"
