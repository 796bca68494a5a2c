/*
 * Renders intro designs at full HD and checks the moments where their animations begin, overshoot
 * or settle. typeOf() turns a design and a style into a type number, draw() renders one frame of
 * that item, and the tests measure the frame with opaqueBounds(), a walk along a column or a count
 * of exactly coloured pixels. Where a colour is searched for, the test first sets one on the item
 * that is easy to tell from the rest.
 */
#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxitem.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr int kFirstIntro = 1100;
constexpr int kShutter = 0;
constexpr int kBurst = 1;
constexpr int kTiles = 4;
constexpr int kType = 5;
constexpr int kWave = 6;

// Each design takes five consecutive numbers, one per style: design 4, style 1 is 1100 + 20 + 1 =
// 1121.
int typeOf(int design, int style)
{
    return kFirstIntro + 5 * design + style;
}

QImage draw(const GfxItem &item, double timeMs, double exitMs = -1)
{
    QImage picture(kW, kH, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderGfx(item, painter, QRectF(0, 0, kW, kH), timeMs, exitMs, 0.05, 0.93);
    painter.end();
    return picture;
}

// Looks at every second pixel in both directions, so the result is about a quarter of the real
// area. The colour must match exactly and be opaque, which leaves out blended edges.
int pixelsOf(const QImage &picture, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            n += QColor(picture.pixel(x, y)) == color && qAlpha(picture.pixel(x, y)) == 255;
    return n;
}

} // namespace

class TestGfxIntros : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty_data();
    void startsEmpty();
    void burstBadgeOvershoots_data();
    void burstBadgeOvershoots();
    void tilesStartAtTheirCorner_data();
    void tilesStartAtTheirCorner();
    void typeUnderlineFollowsTheLetters();
};

void TestGfxIntros::startsEmpty_data()
{
    QTest::addColumn<int>("type");
    // kWave serves as the end of the range, so designs 0 to 5 are covered, 30 rows in all.
    for (int design = 0; design < kWave; ++design)
        for (int style = 0; style < 5; ++style)
            QTest::addRow("design %d style %d", design, style) << typeOf(design, style);
}

void TestGfxIntros::startsEmpty()
{
    QFETCH(int, type);
    const GfxItem item = GfxItem::defaults(type);
    QVERIFY(opaqueBounds(draw(item, 0)).isEmpty());
    QVERIFY(!opaqueBounds(draw(item, 1500)).isEmpty());
}

void TestGfxIntros::burstBadgeOvershoots_data()
{
    QTest::addColumn<double>("timeMs");
    QTest::addColumn<double>("scale");
    QTest::newRow("popping") << 425.0 << easeOutBack(0.5);
    QTest::newRow("at rest") << 700.0 << 1.0;
    QTest::newRow("still at rest") << 4000.0 << 1.0;
}

void TestGfxIntros::burstBadgeOvershoots()
{
    QFETCH(double, timeMs);
    QFETCH(double, scale);
    // The "popping" row takes its scale from easeOutBack() itself. This line ties that scale to a
    // number: 1 - 2.70158 x 0.125 + 1.70158 x 0.25 = 1.0877.
    QVERIFY(std::abs(easeOutBack(0.5) - 1.0877) < 1e-3);
    GfxItem item = GfxItem::defaults(typeOf(kBurst, 0));
    item.color2 = QColor(10, 20, 200);
    const QImage picture = draw(item, timeMs);
    // Upwards from above the title, the disc's colour ends at the inner edge of its ring.
    int y = int(kH / 2 - 0.1 * kH);
    while (y > 0 && QColor(picture.pixel(kW / 2, y)) == item.color2)
        --y;
    // At rest this is 0.182 x 1080 = 196.6 px from the centre; at 425 ms the overshoot makes it
    // 213.8 px.
    const double inner = (0.93 * 0.2 - 0.004) * kH * scale;
    QVERIFY2(std::abs((kH / 2 - y) - inner) <= 2.5, qPrintable(QStringLiteral("%1 vs %2").arg(kH / 2 - y).arg(inner)));
}

void TestGfxIntros::tilesStartAtTheirCorner_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("column");
    QTest::newRow("even: from the left") << 0 << 0;
    QTest::newRow("odd: from the right") << 1 << 9;
    QTest::newRow("growing both ways") << 4 << 0;
}

void TestGfxIntros::tilesStartAtTheirCorner()
{
    QFETCH(int, style);
    QFETCH(int, column);
    // 35 ms is early enough that only the first tile has begun to grow, so everything visible must
    // lie in one cell of the top row.
    const QImage picture = draw(GfxItem::defaults(typeOf(kTiles, style)), 35);
    const QRect b = opaqueBounds(picture);
    QVERIFY(!b.isEmpty());
    const double tw = 0.84 * kW / 10;
    const double th = 0.36 * kH / 4;
    // A cell is 161.28 x 97.2 px and the grid starts at (153.6, 345.6), so column 9 begins at x =
    // 1605.12. The 5 px margin below is needed because opaqueBounds() returns a box 4 px wider on
    // each side than what it found.
    const QRectF cell(0.08 * kW + column * tw, 0.32 * kH, tw, th);
    QVERIFY2(cell.adjusted(-5, -5, 5, 5).contains(QRectF(b)),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
}

void TestGfxIntros::typeUnderlineFollowsTheLetters()
{
    GfxItem item = GfxItem::defaults(typeOf(kType, 0));
    item.text1 = QStringLiteral("ABCDEFGHIJ");
    item.accent = QColor(0, 255, 0);
    // Ten letters: the last starts at 790 ms, the underline at 60 x (10 + 5) = 900 ms.
    QCOMPARE(pixelsOf(draw(item, 899), item.accent), 0);
    QVERIFY(pixelsOf(draw(item, 1400), item.accent) > 100);
    // The shutter's accent line grows from 550 ms.
    GfxItem shutter = GfxItem::defaults(typeOf(kShutter, 0));
    shutter.accent = QColor(0, 255, 0);
    QCOMPARE(pixelsOf(draw(shutter, 549), shutter.accent), 0);
    QVERIFY(pixelsOf(draw(shutter, 1100), shutter.accent) > 100);
}

QTEST_MAIN(TestGfxIntros)
#include "tst_gfxintros.moc"
