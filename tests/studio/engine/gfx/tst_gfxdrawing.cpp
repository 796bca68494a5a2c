/*
 * Checks the small drawing helpers one at a time: easing curves, fonts, text fitting, list
 * splitting, colours, icons and the GfxPaintContext methods. Pure functions are compared with
 * numbers worked out by hand. Helpers that paint get a QImage of their own, and the test then
 * reads back pixels or the painter's state. A GfxPaintContext is filled in by hand with only the
 * fields the called method is given to work on, so no test depends on another.
 */
#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QPainter>
#include <QTest>

class TestGfxDrawing : public QObject
{
    Q_OBJECT

private slots:
    void easing_data();
    void easing();
    void reveal();
    void fonts();
    void fitShrinks();
    void lists();
    void colours();
    void icons();
    void tagTextColour_data();
    void tagTextColour();
    void enterMotionAtTheEnd();
};

void TestGfxDrawing::easing_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("outCubic");
    QTest::addColumn<double>("inOut");
    QTest::addColumn<double>("back");
    QTest::newRow("below") << -1.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("above") << 2.0 << 1.0 << 1.0 << 1.0;
    // With t = 0.25 the out-cubic value is 1 - 0.75^3 = 0.578125 and the in-out value is 4 x
    // 0.25^3 = 0.0625. The rows "below" and "above" show that t is clamped to 0..1 before any
    // curve is applied.
    QTest::newRow("quarter") << 0.25 << 1 - 0.75 * 0.75 * 0.75 << 0.0625 << easeOutBack(0.25);
    QTest::newRow("half") << 0.5 << 0.875 << 0.5 << easeOutBack(0.5);
    QTest::newRow("three quarters") << 0.75 << easeOutCubic(0.75) << 0.9375 << easeOutBack(0.75);
}

void TestGfxDrawing::easing()
{
    QFETCH(double, t);
    QFETCH(double, outCubic);
    QFETCH(double, inOut);
    QFETCH(double, back);
    // qFuzzyCompare() works with a relative tolerance and fails near zero, so 1 is added to both
    // sides; the clamped rows expect exactly 0.
    QVERIFY(qFuzzyCompare(1 + easeOutCubic(t), 1 + outCubic));
    QVERIFY(qFuzzyCompare(1 + easeInOutCubic(t), 1 + inOut));
    QVERIFY(qFuzzyCompare(1 + easeOutBack(t), 1 + back));
    QVERIFY(easeOutBack(0.6) > 1);
    QVERIFY(qFuzzyCompare(easeOutBounce(1), 1.0));
    // The first arc of the bounce is 7.5625 x t^2, and 2.75^2 = 7.5625, so it touches 1 at t = 1 /
    // 2.75, long before the end.
    QVERIFY(std::abs(easeOutBounce(1 / 2.75) - 1) < 1e-9);
}

void TestGfxDrawing::reveal()
{
    GfxPaintContext c;
    c.timeMs = 300;
    QCOMPARE(c.reveal(300, 400), 0.0);
    c.timeMs = 700;
    QCOMPARE(c.reveal(300, 400), 1.0);
    // The time alone would still give 1 here, so a result of at most 1 - 0.5^3 = 0.875 can only
    // come from the exit progress.
    c.exitProgress = 0.5;
    QVERIFY(c.reveal(300, 400) <= 0.875);
}

void TestGfxDrawing::fonts()
{
    // Pixel sizes are rounded, 12.5 to 13, and never drop below 6, so 3.2 becomes 6. Family number
    // 7 falls back to the application's default families.
    QCOMPARE(gfxFont(3.2, 2, false).pixelSize(), 6);
    const QFont heavy = gfxFont(12.5, 4, true);
    QCOMPARE(heavy.pixelSize(), 13);
    QCOMPARE(heavy.weight(), QFont::Bold);
    QVERIFY(heavy.families().contains(QStringLiteral("DejaVu Sans")));
    QCOMPARE(gfxFont(20, 7, false).families(), QFont().families());
}

void TestGfxDrawing::fitShrinks()
{
    const QFont big = gfxFont(40, 0, true);
    // A width of 1 px can never be met, so the shrinking has to stop at the 6 px floor instead of
    // running on to zero. When the text already fits, the font comes back unchanged.
    QCOMPARE(fitFontToWidth(big, QStringLiteral("Never fits at all"), 1).pixelSize(), 6);
    QCOMPARE(fitFontToWidth(big, QStringLiteral("ok"), 10000), big);
    QCOMPARE(wrappedTextHeight(big, QString(), 5), 0.0);
}

void TestGfxDrawing::lists()
{
    // Parts are trimmed, blank ones are dropped and a leading bullet is removed, so four parts
    // leave three.
    QCOMPARE(splitGfxList(QStringLiteral("  a | b |   | \u2022 c ")), QStringList({"a", "b", "c"}));
    QVERIFY(splitGfxList(QString()).isEmpty());
}

void TestGfxDrawing::colours()
{
    const QColor a(10, 20, 30);
    const QColor b(200, 100, 0, 100);
    QCOMPARE(mixColor(a, b, 1.7), b);
    QCOMPARE(mixColor(a, b, -1), a);
    const QPolygonF p = slantedRect(QRectF(0, 0, 10, 5), 3);
    // Only the top edge is checked as shifted right by the slant of 3; the bottom right corner
    // stays on the rectangle.
    QCOMPARE(p.at(0), QPointF(3, 0));
    QCOMPARE(p.at(2), QPointF(10, 5));
}

void TestGfxDrawing::icons()
{
    auto drawn = [](int index) {
        QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        drawGfxIcon(p, index, QRectF(0, 0, 40, 40), Qt::red);
        p.end();
        return picture;
    };
    QCOMPARE(drawn(8), drawn(1)); // the heart again
    QVERIFY(drawn(1) != drawn(0));
    QImage none(40, 40, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    QCOMPARE(drawn(-1), none);
}

void TestGfxDrawing::tagTextColour_data()
{
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<QColor>("text");
    QTest::newRow("dark") << QColor(20, 40, 120) << QColor(Qt::white);
    QTest::newRow("light") << QColor(250, 240, 200) << QColor(16, 18, 24);
}

void TestGfxDrawing::tagTextColour()
{
    QFETCH(QColor, accent);
    QFETCH(QColor, text);
    GfxItem item;
    item.accent = accent;
    QImage picture(800, 450, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    GfxPaintContext c;
    c.painter = &p;
    c.item = &item;
    c.width = 800;
    c.height = 450;
    c.drawTag(10, 100, QStringLiteral("IIIIIIII"), 1);
    p.end();
    // The box spans y 83.8..98.2; the text starts 0.4 box heights in.
    QCOMPARE(QColor(picture.pixel(11, 90)), accent);
    bool sawText = false;
    for (int y = 86; y < 97 && !sawText; ++y) {
        for (int x = 15; x < 120 && !sawText; ++x) {
            const QColor c(picture.pixel(x, y));
            // A pixel counts as text when its lightness is less than half as far from the text
            // colour as from the accent. On the dark accent (lightness 70) with white text (255)
            // that means 194 or more, so blended glyph edges can count too.
            sawText = std::abs(c.lightness() - text.lightness()) < std::abs(c.lightness() - accent.lightness()) / 2;
        }
    }
    QVERIFY(sawText);
}

void TestGfxDrawing::enterMotionAtTheEnd()
{
    QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    GfxPaintContext c;
    c.painter = &p;
    c.width = 100;
    c.height = 100;
    const QRectF r(10, 10, 30, 20);
    // At progress 1 a motion must leave no trace: an offset or opacity left behind would shift or
    // dim everything drawn afterwards. Saving and restoring keeps one motion from hiding the
    // result of another.
    for (int m : {0, 2, 3, 4}) {
        p.save();
        c.enterMotion(r, 1, m, false);
        QVERIFY(p.transform().isIdentity());
        QCOMPARE(p.opacity(), 1.0);
        p.restore();
    }
    // Motion 1 works with a clip, which stays set at the end but is 6 px wider than the box on
    // each side. It runs last because nothing restores the painter after it.
    c.enterMotion(r, 1, 1, false);
    QCOMPARE(p.clipBoundingRect(), r.adjusted(-6, -6, 6, 6));
}

QTEST_MAIN(TestGfxDrawing)
#include "tst_gfxdrawing.moc"
