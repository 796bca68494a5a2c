// The shared drawing routines: eases, colours, lines and fonts, word
// wrapping, the panel, the gear and heart outlines and the morph cycles.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongeometry.h"
#include "editor/graphics/motion/motionroutines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace editor;

using Ease = double (*)(double);
// Calls the drawing routines directly and compares numbers, colours and single pixels. Data tables
// feed the eases, colours and text lines; the other tests work out the expected geometry from font
// metrics or known points of a curve. Painting tests draw into small transparent images and read
// them back once the painter is finished. The morph tests build on resamplePolygon and
// shapePolygon, whose results serve as the expected outlines.
Q_DECLARE_METATYPE(Ease)

class TestMotionRoutines : public QObject
{
    Q_OBJECT

private slots:
    void eases_data();
    void eases();
    void easeValues();
    void vivid_data();
    void vivid();
    void ink_data();
    void ink();
    void lines_data();
    void lines();
    void typeFont();
    void wrapping();
    void panel();
    void fillTextEmptyLeavesThePicture();
    void outlines();
    void morphs();
    void morphsOfNothing();
};

void TestMotionRoutines::eases_data()
{
    // A function pointer can be a column because Ease is declared as a metatype above. The casts
    // in the rows give each function exactly that type.
    QTest::addColumn<Ease>("ease");
    QTest::newRow("in cubic") << Ease(easeInCubic);
    QTest::newRow("out cubic") << Ease(easeOutCubic);
    QTest::newRow("out back") << Ease(easeOutBack);
    QTest::newRow("out bounce") << Ease(easeOutBounce);
    QTest::newRow("in-out cubic") << Ease(easeInOutCubic);
}

void TestMotionRoutines::eases()
{
    QFETCH(Ease, ease);
    // QCOMPARE compares doubles relatively, so against 0.0 nothing but an exact zero passes. At 1
    // a small rounding error is allowed instead.
    QCOMPARE(ease(-3), 0.0);
    QCOMPARE(ease(7), 1.0);
    QCOMPARE(ease(0), 0.0);
    QVERIFY(qAbs(ease(1) - 1.0) < 1e-12);
    // NaN reads as 0.
    QCOMPARE(ease(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

void TestMotionRoutines::easeValues()
{
    QCOMPARE(easeOutBounce(1), 1.0);
    // 0.5 falls in the second arc of the bounce: 7.5625 * (0.5 - 0.5455)² + 0.75 = 0.7656.
    QVERIFY(qAbs(easeOutBounce(0.5) - (7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75)) < 1e-12);
    QVERIFY(qAbs(easeOutBounce(0.5) - 0.7656) < 1e-4);
    // Near 0.58 the back ease overshoots its target by a tenth. Clamping therefore applies to the
    // time going in, not to the result, or the overshoot would be cut off.
    QVERIFY(qAbs(easeOutBack(0.58) - 1.1) < 1e-4);
    QCOMPARE(easeOutBack(1), 1.0);
    QCOMPARE(easeInOutCubic(0.25), 4 * 0.25 * 0.25 * 0.25);
    // The two halves of the curve meet here: 4 * 0.5³ = 0.5.
    QCOMPARE(easeInOutCubic(0.5), 0.5);
    QCOMPARE(easeInCubic(0.5), 0.125);
    QCOMPARE(easeOutCubic(0.5), 0.875);
    QCOMPARE(clamp01(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

void TestMotionRoutines::vivid_data()
{
    QTest::addColumn<QColor>("in");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("alpha");
    // Grey has no hue (Qt reports -1), so turning starts from 0 and gives 120. Saturation is
    // raised from 0 to 90 and value from 128 to 160, so that the turned colour can be seen.
    QTest::newRow("grey 120") << QColor(128, 128, 128) << 120 << 120 << 90 << 160 << 255;
    QTest::newRow("red 315") << QColor(255, 0, 0) << 315 << 315 << 255 << 255 << 255;
    // Strong colours keep their saturation and value; the hue turns and the alpha passes through.
    QTest::newRow("half alpha kept") << QColor(255, 0, 0, 128) << 45 << 45 << 255 << 255 << 128;
    QTest::newRow("white turns from 0") << QColor(255, 255, 255) << 40 << 40 << 90 << 255 << 255;
}

void TestMotionRoutines::vivid()
{
    QFETCH(QColor, in);
    QFETCH(int, step);
    QFETCH(int, hue);
    QFETCH(int, saturation);
    QFETCH(int, value);
    QFETCH(int, alpha);
    const QColor out = vividHue(in, step);
    QCOMPARE(out.hsvHue(), hue);
    QCOMPARE(out.hsvSaturation(), saturation);
    QCOMPARE(out.value(), value);
    QCOMPARE(out.alpha(), alpha);
}

void TestMotionRoutines::ink_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("ink");
    QTest::newRow("white") << QColor(Qt::white) << QColor(14, 15, 19);
    // Yellow counts as light although its blue is 0, while the mid grey below is already dark
    // enough for white ink.
    QTest::newRow("yellow") << QColor(255, 204, 0) << QColor(14, 15, 19);
    QTest::newRow("mid grey") << QColor(128, 128, 128) << QColor(Qt::white);
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
}

void TestMotionRoutines::ink()
{
    QFETCH(QColor, background);
    QFETCH(QColor, ink);
    QCOMPARE(inkFor(background), ink);
}

void TestMotionRoutines::lines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // A line of nothing but spaces counts as missing and gives the fallback, as does an index
    // before or past the list.
    QTest::newRow("blank second line") << QStringList{"A", "   "} << 1 << "X";
    QTest::newRow("trimmed") << QStringList{"A", "  B "} << 1 << "B";
    QTest::newRow("negative") << QStringList{"A", "B"} << -1 << "X";
    QTest::newRow("past the end") << QStringList{"A"} << 3 << "X";
}

void TestMotionRoutines::lines()
{
    QFETCH(QStringList, lines);
    QFETCH(int, index);
    QFETCH(QString, expected);
    Ctx c;
    c.lines = lines;
    QCOMPARE(c.line(index, QStringLiteral("X")), expected);
    // The fallback comes back as given, spaces included; trimming applies to the stored lines.
    QCOMPARE(c.line(5, QStringLiteral(" Y ")), QStringLiteral(" Y "));
}

void TestMotionRoutines::typeFont()
{
    Ctx c;
    // QFont takes no pixel size below 1, so 0.4, which rounds to 0, and NaN both end at 1.
    QCOMPARE(c.typeFont(0.4, false).pixelSize(), 1);
    QCOMPARE(c.typeFont(std::numeric_limits<double>::quiet_NaN(), false).pixelSize(), 1);
    const QFont bold = c.typeFont(35.5, true);
    // Sizes round to the nearest pixel, 35.5 to 36. With the font left unset, bold also picks a
    // heavier family.
    QCOMPARE(bold.pixelSize(), 36);
    QCOMPARE(bold.weight(), QFont::Bold);
    QCOMPARE(bold.family(), QStringLiteral("Arial Black"));
    QCOMPARE(c.typeFont(20, false).weight(), QFont::Normal);
    c.font = QStringLiteral("DejaVu Serif");
    QCOMPARE(c.typeFont(20, false).family(), QStringLiteral("DejaVu Serif"));
}

void TestMotionRoutines::wrapping()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(20);
    const QFontMetricsF m(f);
    const QPointF centre(100, 50);
    QVERIFY(wrapLines({}, f, centre, 100).isEmpty());

    // A word wider than the limit is neither split nor dropped. It stays on the first line, and x
    // is its middle, so it sits on the centre.
    const QList<PlacedWord> one = wrapLines({"Extraordinarily"}, f, centre, 10);
    QCOMPARE(one.size(), 1);
    QVERIFY(qAbs(one.first().x - 100) < 1e-9);
    QCOMPARE(one.first().y, 50.0);

    const QList<PlacedWord> fit = wrapLines({"a", "b", "c"}, f, centre, 1000);
    QCOMPARE(fit.size(), 3);
    for (const PlacedWord &w : fit) {
        QCOMPARE(w.y, 50.0);
        QCOMPARE(w.line, 0);
    }
    QVERIFY(fit.at(0).x < fit.at(1).x && fit.at(1).x < fit.at(2).x);

    const double wide = m.horizontalAdvance(QStringLiteral("Word"));
    // One and a half word widths hold one word but not two, which forces a break whatever font is
    // installed.
    const QList<PlacedWord> two = wrapLines({"Word", "Word"}, f, centre, wide * 1.5);
    QCOMPARE(two.size(), 2);
    const double lineHeight = m.height() * 1.05;
    // The block is centred on y = 50, so two lines stand half a line height above and below it.
    QVERIFY(qAbs(two.at(0).y - (50 - lineHeight / 2)) < 1e-9);
    QVERIFY(qAbs(two.at(1).y - (50 + lineHeight / 2)) < 1e-9);
    QCOMPARE(two.at(1).line, 1);
}

void TestMotionRoutines::panel()
{
    QImage a(100, 60, QImage::Format_ARGB32_Premultiplied);
    a.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&a);
        p.setRenderHint(QPainter::Antialiasing);
        drawPanel(p, QRectF(20, 20, 60, 20), Qt::red, Qt::transparent, 8);
    }
    // A stroke 8 wide centred on the edge at y = 20 would reach up to 16 and colour this pixel. A
    // transparent outline must leave it clear.
    QCOMPARE(qAlpha(a.pixel(50, 17)), 0); // no outline beyond the fill
    QCOMPARE(QColor(a.pixel(50, 30)), QColor(Qt::red));
    // The ends are rounded with half the height, 10, around (30, 30). The middle of this pixel is
    // about 12 away, so it is outside although it lies within the rectangle.
    QCOMPARE(qAlpha(a.pixel(21, 21)), 0); // the pill's rounded end

    QImage b(100, 60, QImage::Format_ARGB32_Premultiplied);
    b.fill(Qt::transparent);
    {
        QPainter p(&b);
        drawPanel(p, QRectF(20, 20, 60, 20), Qt::transparent, Qt::blue, 4);
        // A fresh painter has a solid pen and no brush, so any other state here would be left over
        // from drawPanel.
        QCOMPARE(p.pen().style(), Qt::SolidLine); // restored to the painter's own
        QCOMPARE(p.brush().style(), Qt::NoBrush);
    }
    QCOMPARE(qAlpha(b.pixel(50, 30)), 0);
    // The outline straddles the edge, covering y from 18 to 22, while the middle stays empty under
    // the transparent fill.
    QCOMPARE(QColor(b.pixel(50, 20)), QColor(Qt::blue));
}

void TestMotionRoutines::fillTextEmptyLeavesThePicture()
{
    QImage a(40, 40, QImage::Format_ARGB32_Premultiplied);
    a.fill(Qt::transparent);
    const QImage before = a.copy();
    QPainter p(&a);
    fillText(p, QString(), QFont(), QPointF(20, 20), Qt::white);
    p.end();
    QCOMPARE(a, before);
}

void TestMotionRoutines::outlines()
{
    const QPolygonF gear = gearPolygon(1);
    // A tooth takes four points at equal angles: one at the inner radius 0.78, two at the outer
    // radius 1 and one inner again. With a single tooth they are a quarter turn apart; 12 teeth
    // give 48 points.
    const QList<QPointF> expected = {{0.78, 0}, {0, 1}, {-1, 0}, {0, -0.78}};
    QCOMPARE(gear.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QVERIFY(qAbs(gear.at(i).x() - expected.at(i).x()) < 1e-12);
        QVERIFY(qAbs(gear.at(i).y() - expected.at(i).y()) < 1e-12);
    }
    QVERIFY(gearPolygon(0).isEmpty());
    QCOMPARE(gearPolygon(12).size(), 48);

    const QPolygonF heart = heartPolygon();
    QCOMPARE(heart.size(), 64);
    // The 64 points go once round the curve and y grows downwards: point 32 is the tip at 17 / 17
    // + 0.1, point 0 the notch at the top and point 16 the widest place.
    QVERIFY(qAbs(heart.at(32).y() - 1.1) < 1e-12);
    QVERIFY(qAbs(heart.at(0).y() - (-5.0 / 17 + 0.1)) < 1e-12);
    QVERIFY(qAbs(heart.at(16).x() - 16.0 / 17) < 1e-12);
}

void TestMotionRoutines::morphs()
{
    const int n = 32;
    // Both outlines are resampled to the same number of points, which lets the morph mix them
    // point by point.
    const QPolygonF circle = resamplePolygon(shapePolygon(0), n);
    const QPolygonF square = resamplePolygon(shapePolygon(1), n);
    // Each shape takes 1.25: it is held at first, then changes into the next. At 0.3 the circle is
    // still held, at 0.85 it is half changed and at 1.25 the square is reached.
    QCOMPARE(morphShapeCycle({0, 1}, 0.3, n), circle);
    const QPolygonF second = morphShapeCycle({0, 1}, 1.25, n);
    const QPolygonF half = morphShapeCycle({0, 1}, 0.85, n);
    for (int i = 0; i < n; ++i) {
        QVERIFY(qAbs(second.at(i).x() - square.at(i).x()) < 1e-12);
        const QPointF mid = (circle.at(i) + square.at(i)) / 2;
        QVERIFY(qAbs(half.at(i).x() - mid.x()) < 1e-12 && qAbs(half.at(i).y() - mid.y()) < 1e-12);
    }
    // Wraps to the first after the last.
    QCOMPARE(morphShapeCycle({0, 1}, 2.5 + 0.3, n), circle);
    const QList<QPolygonF> own = {shapePolygon(2), shapePolygon(3)};
    QCOMPARE(morphPolygonCycle(own, 0.1, n, 0.3, 0.6), resamplePolygon(own.first(), n));
    // With 0.3 of holding and 0.6 of changing, 0.9 is just where the second outline is complete.
    QCOMPARE(morphPolygonCycle(own, 0.9, n, 0.3, 0.6), resamplePolygon(own.last(), n));
}

void TestMotionRoutines::morphsOfNothing()
{
    QVERIFY(morphShapeCycle({}, 1, 16).isEmpty());
    // A single shape has only itself to change into, so even a time before zero gives it
    // unchanged.
    QCOMPARE(morphShapeCycle({4}, -2, 16), resamplePolygon(shapePolygon(4), 16));
    QVERIFY(morphPolygonCycle({}, 1, 16, 0.45, 0.8).isEmpty());
    // Holding and changing both 0 leave a round of no length to divide the time by, so the result
    // is empty, as it is for a negative hold.
    QVERIFY(morphPolygonCycle({shapePolygon(0)}, 1, 16, 0, 0).isEmpty());
    QVERIFY(morphPolygonCycle({shapePolygon(0)}, 1, 16, -1, 0.5).isEmpty());
    // A change time of 0 is allowed as long as the hold is positive, and gives the full 16 points.
    QCOMPARE(morphPolygonCycle({shapePolygon(0)}, 1, 16, 0.5, 0).size(), 16);
}

QTEST_MAIN(TestMotionRoutines)
#include "tst_motionroutines.moc"
