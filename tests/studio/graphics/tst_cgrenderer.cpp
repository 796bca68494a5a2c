/*
 * Paints pages into small off-screen images and reads single pixels back to check what shows at a
 * given moment. Time is an argument: takenAt and offAt say when a page went on and off, and draw()
 * hands paint() the moment to show, so no test waits for a clock. columns() gives a sheet whose
 * objects can be told apart by one pixel each, and ease() restates the entrance curve from which
 * expected alpha is worked out. The last test counts what paintCgSource() keeps.
 */
#include "studio/graphics/cgpage.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

// Milliseconds; the taken pages below use offsets from it. It must not be zero, because a page
// whose takenAt is 0 is drawn as in the designer, complete and without an entrance.
constexpr qint64 kTake = 1'800'000'000'000;

// Fifteen white columns across the sheet; column i's centre on a 192 x 108
// picture is at x = 8 + 12 i.
CgPage columns(int entrance)
{
    CgPage p;
    p.entrance = entrance;
    for (int i = 0; i < 15; ++i) {
        CgObject o = CgObject::ofKind(int(CgKind::Box));
        o.rect = QRectF(20 + i * 120, 0, 120, 1080);
        o.fill = Qt::white;
        o.corner = 0;
        p.objects.append(o);
    }
    return p;
}

QImage draw(const CgPage &page, qint64 now, QSize size = QSize(192, 108))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    page.paint(&p, QRectF(QPointF(0, 0), size), now);
    return image;
}

int alphaAt(const QImage &image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// Cubic ease-out: half the time gives 1 - 0.5^3 = 0.875. The clamp makes an object that is still
// waiting, with negative t, count as 0.
double ease(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return 1 - std::pow(1 - t, 3);
}

} // namespace

class TestCgRenderer : public QObject
{
    Q_OBJECT
private slots:
    void arQuadCorners();
    void cascadeAndLeaveOrder_data();
    void cascadeAndLeaveOrder();
    void designerShowsAll();
    void togetherHasNoDelays();
    void automaticLeave();
    void cutVanishesAtOnce();
    void dim_data();
    void dim();
    void arDrawsInItsQuad();
    void dimHalvesThePictureBehind();
    void tinyTargetsDrawFlat();
    void sourceCacheEmptiesAfterNine();
};

void TestCgRenderer::arQuadCorners()
{
    const QList<QPointF> q = CgPage().arQuad(QRectF(0, 0, 1920, 1080));
    const QPointF expected[] = {{239.2, 258.7}, {1680.8, 258.7}, {1776, 993.6}, {144, 993.6}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(std::abs(q[i].x() - expected[i].x()) < 0.05, qPrintable(QString::number(q[i].x())));
        QVERIFY2(std::abs(q[i].y() - expected[i].y()) < 0.05, qPrintable(QString::number(q[i].y())));
    }
}

void TestCgRenderer::cascadeAndLeaveOrder_data()
{
    QTest::addColumn<qint64>("at");
    QTest::addColumn<bool>("leaving");
    for (qint64 at : {0, 59, 61, 300, 599, 601, 700, 1200})
        QTest::addRow("in %lld", at) << at << false;
    for (qint64 at : {0, 250, 599, 650, 900, 1099, 1200})
        QTest::addRow("out %lld", at) << at << true;
}

void TestCgRenderer::cascadeAndLeaveOrder()
{
    QFETCH(qint64, at);
    QFETCH(bool, leaving);
    CgPage page = columns(int(CgEntrance::Fade));
    page.takenAt = kTake;
    // Ten seconds on, the last entrance (600 ms delay plus 500 ms) is long over, so the leaving
    // rows see the exit alone.
    const qint64 off = kTake + 10'000;
    if (leaving)
        page.offAt = off;
    const QImage image = draw(page, leaving ? off + at : kTake + at);
    for (int i = 0; i < 15; ++i) {
        // Starts are 60 ms apart and stop growing at object 10. At 300 ms object 0 has ease(0.6) =
        // 0.936, alpha 239; object 4, begun at 240, has ease(0.12) = 0.319, alpha 81; object 5 is
        // still at 0.
        const int d = std::min(i, 10) * 60;
        double m = leaving ? 1.0 : ease((at - d) / 500.0);
        // Leaving goes in reverse: at 650 ms object 10, which waited 0 ms, is gone, while object 0
        // waited 600 and stands at 0.9^3 = 0.729, alpha 186.
        if (leaving)
            m *= std::pow(1 - std::clamp((at - (10 - std::min(i, 10)) * 60) / 500.0, 0.0, 1.0), 3);
        const int expected = m <= 0.001 ? 0 : int(std::lround(255 * m));
        QVERIFY2(std::abs(alphaAt(image, 8 + 12 * i, 54) - expected) <= 2,
                 qPrintable(QStringLiteral("object %1: %2, expected %3").arg(i).arg(alphaAt(image, 8 + 12 * i, 54)).arg(expected)));
    }
    if (!leaving && at == 601) {
        // Objects 10 to 14 start together.
        for (int i = 11; i < 15; ++i)
            QCOMPARE(alphaAt(image, 8 + 12 * i, 54), alphaAt(image, 8 + 12 * 10, 54));
        QVERIFY(alphaAt(image, 8 + 12 * 10, 54) > 0);
    }
}

void TestCgRenderer::designerShowsAll()
{
    CgPage page = columns(int(CgEntrance::Zoom));
    page.ar = true;
    // takenAt was never set, so neither the zoom nor the AR quad may apply. In the quad the left
    // edge would be near x = 20 at this height, and the pixel at x = 8 would stay clear.
    const QImage image = draw(page, 5);
    for (int i = 0; i < 15; ++i)
        QCOMPARE(alphaAt(image, 8 + 12 * i, 54), 255);
}

void TestCgRenderer::togetherHasNoDelays()
{
    CgPage page = columns(int(CgEntrance::Fade));
    page.together = true;
    page.takenAt = kTake;
    const QImage image = draw(page, kTake + 100);
    for (int i = 1; i < 15; ++i)
        QCOMPARE(alphaAt(image, 8 + 12 * i, 54), alphaAt(image, 8, 54));
    QCOMPARE(page.exitMs(), 500);
    CgPage slide = columns(int(CgEntrance::SlideLeft));
    slide.together = true;
    slide.takenAt = kTake;
    // The group moves by its union's right edge: half-way in, everything is still off the left.
    const QImage half = draw(slide, kTake + 60);
    QCOMPARE(alphaAt(half, 188, 54), 0);
}

void TestCgRenderer::automaticLeave()
{
    CgPage page = columns(int(CgEntrance::Fade));
    page.cascade = false;
    page.autoOff = 5;
    page.takenAt = kTake;
    QCOMPARE(alphaAt(draw(page, kTake + 4999), 8, 54), 255);
    QCOMPARE(alphaAt(draw(page, kTake + 5000), 8, 54), 255);
    const int half = alphaAt(draw(page, kTake + 5250), 8, 54);
    // autoOff is in seconds, so leaving starts at 5000 ms without offAt being set. Half-way
    // through its 500 ms, 0.5^3 = 0.125 of 255 is left, about 32.
    QVERIFY2(std::abs(half - 32) <= 2, qPrintable(QString::number(half)));
    QCOMPARE(alphaAt(draw(page, kTake + 5500), 8, 54), 0);
}

void TestCgRenderer::cutVanishesAtOnce()
{
    CgPage page = columns(int(CgEntrance::Cut));
    page.dim = 40;
    page.takenAt = kTake;
    page.offAt = kTake + 2000;
    QCOMPARE(alphaAt(draw(page, kTake), 8, 54), 255);
    QCOMPARE(alphaAt(draw(page, kTake + 1999), 8, 54), 255);
    const QImage gone = draw(page, kTake + 2000);
    QCOMPARE(alphaAt(gone, 8, 54), 0);
    // The columns end at 1820 of 1920, so alpha in this corner could come from the dim alone; it
    // has to go together with the objects.
    QCOMPARE(alphaAt(gone, 191, 0), 0);
    QCOMPARE(page.exitMs(), 0);
}

void TestCgRenderer::dim_data()
{
    QTest::addColumn<int>("dim");
    QTest::addColumn<qint64>("takenAt");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<int>("expected");
    QTest::newRow("designer 50") << 50 << qint64(0) << qint64(0) << 128;
    QTest::newRow("150 is 100") << 150 << qint64(0) << qint64(0) << 255;
    QTest::newRow("fading in") << 100 << kTake << kTake + 250 << int(std::lround(255 * ease(0.5)));
    QTest::newRow("in") << 50 << kTake << kTake + 600 << 128;
}

void TestCgRenderer::dim()
{
    QFETCH(int, dim);
    QFETCH(qint64, takenAt);
    QFETCH(qint64, at);
    CgPage page; // no objects: the picture behind is still darkened
    page.dim = std::min(dim, 100);
    page.takenAt = takenAt;
    // A value over 100 goes in through JSON, the way a stored page would bring it, and must end up
    // drawn as 100.
    if (dim > 100) {
        QJsonObject j = page.toJson();
        j["dim"] = dim;
        page = CgPage::fromJson(j);
    }
    QTEST(alphaAt(draw(page, at), 96, 54), "expected");
}

void TestCgRenderer::arDrawsInItsQuad()
{
    CgPage page;
    CgObject box = CgObject::ofKind(int(CgKind::Box));
    box.rect = QRectF(0, 0, 1920, 1080);
    box.fill = Qt::green;
    box.corner = 0;
    page.objects.append(box);
    page.ar = true;
    page.takenAt = kTake;
    QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    {
        QPainter p(&image);
        page.paint(&p, QRectF(0, 0, 480, 270), kTake + 5000);
    }
    const QList<QPointF> q = page.arQuad(QRectF(0, 0, 480, 270));
    // The mean of the corners lies inside the quad, and each outside point is an edge's midpoint
    // moved 4 pixels out, far enough to miss a smoothed edge.
    const QPointF centre = (q[0] + q[1] + q[2] + q[3]) / 4;
    QCOMPARE(QColor(image.pixel(centre.toPoint())), QColor(Qt::green));
    // Just outside each edge the red behind stays.
    const QPoint outside[] = {((q[0] + q[1]) / 2 - QPointF(0, 4)).toPoint(), ((q[1] + q[2]) / 2 + QPointF(4, 0)).toPoint(),
        ((q[2] + q[3]) / 2 + QPointF(0, 4)).toPoint(), ((q[3] + q[0]) / 2 - QPointF(4, 0)).toPoint()};
    for (const QPoint &pt : outside) {
        const QColor c(image.pixel(pt));
        QVERIFY2(c == QColor(Qt::red), qPrintable(QStringLiteral("%1,%2: %3").arg(pt.x()).arg(pt.y()).arg(c.name())));
    }
}

void TestCgRenderer::dimHalvesThePictureBehind()
{
    CgPage page;
    page.dim = 50;
    page.takenAt = kTake;
    QImage image(64, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    {
        QPainter p(&image);
        page.paint(&p, QRectF(0, 0, 64, 36), kTake + 1000);
    }
    const QColor c(image.pixel(30, 20));
    QVERIFY2(std::abs(c.red() - 127) <= 1 && c.green() == 0 && c.blue() == 0, qPrintable(c.name()));
}

void TestCgRenderer::tinyTargetsDrawFlat()
{
    CgPage page = columns(int(CgEntrance::Cut));
    page.ar = true;
    page.takenAt = kTake;
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    page.paint(&p, QRectF(0, 0, 1.4, 3), kTake + 10); // flat, no crash
    page.paint(&p, QRectF(0, 0, 2.6, 2.4), kTake + 10);
}

void TestCgRenderer::sourceCacheEmptiesAfterNine()
{
    QImage image(32, 18, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    for (int i = 0; i < 9; ++i) {
        CgPage page;
        // The name makes nine different JSON texts. The count starts from zero because no other
        // test here calls paintCgSource(); one that did would shift the figures below.
        page.name = QString::number(i);
        paintCgSource(&p, page.toJsonText(), QRectF(0, 0, 32, 18), 0);
    }
    QCOMPARE(cgPageCacheCount(), 9);
    CgPage again;
    again.name = QStringLiteral("3");
    paintCgSource(&p, again.toJsonText(), QRectF(0, 0, 32, 18), 0);
    QCOMPARE(cgPageCacheCount(), 9);
    CgPage tenth;
    tenth.name = QStringLiteral("tenth");
    paintCgSource(&p, tenth.toJsonText(), QRectF(0, 0, 32, 18), 0);
    // A tenth text empties the full cache before it is stored, leaving itself alone; after that, a
    // text that is not JSON takes a place as well.
    QCOMPARE(cgPageCacheCount(), 1);
    paintCgSource(&p, QStringLiteral("no json"), QRectF(0, 0, 32, 18), 0);
    QCOMPARE(cgPageCacheCount(), 2);
}

// Boxes in a QImage need no GUI application, but fonts do: a page with words would need QTEST_MAIN
// here.
QTEST_GUILESS_MAIN(TestCgRenderer)
#include "tst_cgrenderer.moc"
