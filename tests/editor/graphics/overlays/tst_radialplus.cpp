// RadialPlus must leave the very bytes QPainter leaves when it fills a rect
// with a radial gradient in Plus mode: plain circles and moved or widened
// focal points, every spread, stops inside the range, painter opacities,
// rects cut by the picture's edges, rows longer than the painter's chunks
// and pictures down to one pixel. The fill it adds with (RadialFill) must
// match the painter in SourceOver too, also when rows are blended on their own.
#include "editor/graphics/overlays/radialplus.h"
#include "tests/support/firstdifference.h"

#include <QPainter>
#include <QtTest>

using namespace editor;

// Paints the same gradient twice on the same ground, once with QPainter and once with RadialPlus
// or RadialFill, and compares the results with firstDifference. Each data row sets up a gradient,
// an opacity and a rect, and runs with wide on and off, so both lane counts are held to one
// reference. exact() is asked before each comparison, since a gradient the class does not claim to
// handle is left unpainted. leavesTheRest covers that refusal.
class TestRadialPlus : public QObject
{
    Q_OBJECT
private slots:
    void matchesPainter_data();
    void matchesPainter();
    void leavesTheRest();
    void sourceOverMatchesPainter_data();
    void sourceOverMatchesPainter();
};

namespace {

// Premultiplied, with every alpha, so the saturating add is seen at work.
QImage ground(QSize size)
{
    // For example x 10, y 20 gives colour 70, 100, 90 with alpha 250, stored as 69, 98, 88.
    // Premultiplying keeps each channel at or below its alpha, as the format requires.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qPremultiply(qRgba((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255, (x * 3 + y * 11) & 255));
    }
    return image;
}

// An invalid second colour leaves the gradient with a single stop; the "one stop" row relies on
// this.
QRadialGradient gradient(QPointF centre, qreal radius, QPointF focal, qreal focalRadius, QGradient::Spread spread,
                         QPair<qreal, QColor> from, QPair<qreal, QColor> to)
{
    QRadialGradient g(centre, radius, focal, focalRadius);
    g.setSpread(spread);
    g.setColorAt(from.first, from.second);
    if (to.second.isValid())
        g.setColorAt(to.first, to.second);
    return g;
}

// The painter's fill of rect on the ground in mode.
QImage painterFill(QSize size, const QRadialGradient &fill, qreal opacity, QRect rect, QPainter::CompositionMode mode)
{
    QImage painted = ground(size);
    QPainter g(&painted);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setCompositionMode(mode);
    g.setOpacity(opacity);
    g.fillRect(QRectF(rect), fill);
    return painted;
}

} // namespace

void TestRadialPlus::matchesPainter_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRadialGradient>("leak");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<QRect>("rect");
    // Says whether the fill must alter the ground at all. Without it a row where both sides
    // wrongly paint nothing would pass.
    QTest::addColumn<bool>("changes");

    // Both stops share one colour and differ in alpha alone, so the light fades out without a
    // shift in hue.
    const QColor warm(255, 140, 40, 140), clear(255, 140, 40, 0);
    const QPair<qreal, QColor> none(1, QColor());
    const auto plain = [&](QPointF c, qreal r, QGradient::Spread spread = QGradient::PadSpread) {
        return gradient(c, r, c, 0, spread, {0, warm}, {1, clear});
    };
    const QSize small(200, 120);
    // The values must follow the column order and types: the opacity is written 1.0, as an int
    // would not match qreal.
    QTest::newRow("circle") << small << plain({80, 50}, 90) << 1.0 << QRect(0, 0, 200, 120) << true;
    QTest::newRow("rect inside") << small << plain({80, 50}, 90) << 1.0 << QRect(37, 11, 101, 77) << true;
    // The rect runs from -30 to 369 and from -20 to 279 on a 150x91 picture, so it has to be
    // clipped on all four sides.
    QTest::newRow("rect past every edge")
        << QSize(150, 91) << plain({70, 40}, 60) << 1.0 << QRect(-30, -20, 400, 300) << true;
    QTest::newRow("1x1") << QSize(1, 1) << plain({0.5, 0.5}, 3) << 1.0 << QRect(0, 0, 1, 1) << true;
    // Three pixels are fewer than one step of either four or eight lanes, so the whole row is
    // remainder.
    QTest::newRow("3x7") << QSize(3, 7) << plain({1, 2}, 5) << 1.0 << QRect(0, 0, 3, 7) << true;
    // A width of 151 leaves 7 pixels after steps of eight and 3 after steps of four, so both
    // remainders are exercised.
    QTest::newRow("odd width") << QSize(177, 99) << plain({100, 40}, 80.3) << 1.0 << QRect(0, 3, 151, 90) << true;
    QTest::newRow("half opacity") << small << plain({80, 50}, 90) << 0.5 << QRect(0, 0, 200, 120) << true;
    QTest::newRow("opacity 0.3") << small << plain({120, 70}, 70) << 0.3 << QRect(5, 5, 180, 100) << true;
    QTest::newRow("opacity 0.7, focal radius")
        << small << gradient({100, 60}, 70, {90, 50}, 12, QGradient::PadSpread, {0, warm}, {1, clear}) << 0.7
        << QRect(0, 0, 200, 120) << true;
    QTest::newRow("opacity 0.99") << small << plain({60, 80}, 110) << 0.99 << QRect(0, 0, 200, 120) << true;
    // The far corners are about 125 pixels from the centre, so a radius of 23.5 goes through more
    // than five repeats.
    QTest::newRow("repeat") << small << plain({90, 60}, 23.5, QGradient::RepeatSpread) << 1.0 << QRect(0, 0, 200, 120)
                            << true;
    QTest::newRow("reflect") << small << plain({90, 60}, 23.5, QGradient::ReflectSpread) << 1.0 << QRect(0, 0, 200, 120)
                             << true;
    QTest::newRow("focal inside") << small
                                  << gradient({100, 60}, 70, {70, 45}, 0, QGradient::PadSpread, {0, warm}, {1, clear})
                                  << 1.0 << QRect(0, 0, 200, 120) << true;
    QTest::newRow("focal radius") << small
                                  << gradient({100, 60}, 70, {90, 50}, 12, QGradient::PadSpread, {0, warm}, {1, clear})
                                  << 1.0 << QRect(0, 0, 200, 120) << true;
    // The focal point is 60.8 pixels from the centre of a circle of radius 20, so it lies well
    // outside.
    QTest::newRow("focal outside, repeat")
        << small
        << gradient({100, 60}, 20, {160, 70}, 0, QGradient::RepeatSpread, {0, Qt::white}, {1, QColor(20, 40, 200, 90)})
        << 1.0 << QRect(0, 0, 200, 120) << true;
    // The first colour holds up to 18 pixels from the centre (0.2 of 90) and the last from 72
    // pixels outwards, so the padding before and after the stops is tested.
    QTest::newRow("inner stops") << small
                                 << gradient({80, 50}, 90, {80, 50}, 0, QGradient::PadSpread,
                                             {0.2, QColor(30, 220, 90, 200)}, {0.8, QColor(200, 10, 250, 30)})
                                 << 1.0 << QRect(0, 0, 200, 120) << true;
    // Opaque white added to the ground goes past 255 near the centre, where the sum has to clamp
    // and not wrap.
    QTest::newRow("opaque, saturating") << small
                                        << gradient({80, 50}, 120, {80, 50}, 0, QGradient::PadSpread, {0, Qt::white},
                                                    {1, QColor(255, 255, 255, 0)})
                                        << 1.0 << QRect(0, 0, 200, 120) << true;
    QTest::newRow("one stop") << small << gradient({80, 50}, 40, {80, 50}, 0, QGradient::PadSpread, {0.5, warm}, none)
                              << 1.0 << QRect(10, 10, 50, 50) << true;
    // The nearest pixel is about 95 pixels from the centre, inside the radius of 260, so the
    // picture still changes.
    QTest::newRow("centre off the picture") << small << plain({-50, 200}, 260) << 1.0 << QRect(0, 0, 200, 120) << true;
    // With no radius nothing may be added, which is why changes is false here alone.
    QTest::newRow("zero radius") << small << plain({80, 50}, 0) << 1.0 << QRect(0, 0, 200, 120) << false;
    QTest::newRow("rows past a chunk") << QSize(4200, 5) << plain({2100.4, 2}, 2500) << 1.0 << QRect(0, 0, 4200, 5)
                                       << true;
    // Starting at x 11 moves the place in the picture where a row split into chunks is divided.
    QTest::newRow("rows past a chunk, from 11")
        << QSize(4200, 5) << plain({3000, 2}, 1500) << 1.0 << QRect(11, 1, 4150, 3) << true;
    QRadialGradient component = plain({80, 50}, 90);
    // Colour and alpha are then interpolated separately, not as premultiplied colour, so the table
    // of colours is worked out another way.
    component.setInterpolationMode(QGradient::ComponentInterpolation);
    QTest::newRow("component interpolation") << small << component << 1.0 << QRect(0, 0, 200, 120) << true;
    // The circle ends at 652.3 + 805.9 = 1458.2, just inside the rect's width of 1461.
    QTest::newRow("full size") << QSize(1920, 1080) << plain({652.3, 401.7}, 805.9) << 1.0 << QRect(0, 0, 1461, 1080)
                               << true;
}

void TestRadialPlus::matchesPainter()
{
    QFETCH(QSize, size);
    QFETCH(QRadialGradient, leak);
    QFETCH(qreal, opacity);
    QFETCH(QRect, rect);
    QFETCH(bool, changes);

    const QImage under = ground(size);
    const QImage painted = painterFill(size, leak, opacity, rect, QPainter::CompositionMode_Plus);
    // Eight lanes at a step where the processor has them, and four.
    for (const bool wide : {true, false}) {
        // A deep copy gives each lane count the untouched ground; adding twice to one picture
        // would brighten it twice.
        QImage added = under.copy();
        const RadialPlus plus(leak, opacity, wide);
        // Has to come before add, which leaves the picture alone when the gradient is not exact.
        QVERIFY(plus.exact());
        plus.add(added, rect);
        QCOMPARE(added != under, changes);
        const QString difference = firstDifference(added, painted);
        if (!difference.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 lanes, %2").arg(wide ? 8 : 4).arg(difference)));
    }
}

// What it does not work out the painter's way it does not claim to.
void TestRadialPlus::leavesTheRest()
{
    // One stop more than the two that the rows above use.
    QRadialGradient three(QPointF(50, 50), 40);
    three.setColorAt(0, Qt::white);
    three.setColorAt(0.5, Qt::red);
    three.setColorAt(1, Qt::transparent);
    QVERIFY(!RadialPlus(three).exact());
    QRadialGradient bounded(QPointF(0.5, 0.5), 0.5);
    // Here the coordinates are fractions of the filled shape's box and not pixels.
    bounded.setCoordinateMode(QGradient::ObjectBoundingMode);
    bounded.setColorAt(0, Qt::white);
    bounded.setColorAt(1, Qt::transparent);
    QVERIFY(!RadialPlus(bounded).exact());
    // An infinite centre gives no usable distance for any pixel.
    QRadialGradient far(QPointF(qInf(), 5), 40);
    far.setColorAt(0, Qt::white);
    far.setColorAt(1, Qt::transparent);
    QVERIFY(!RadialPlus(far).exact());
    QImage picture = ground(QSize(100, 100));
    const QImage before = picture.copy();
    // Adding with a refused gradient must do nothing, not paint an approximation. A caller
    // therefore has to ask exact() and fill another way when it is false.
    RadialPlus(three).add(picture, picture.rect());
    QCOMPARE(picture, before);
}

void TestRadialPlus::sourceOverMatchesPainter_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRadialGradient>("fill");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<QRect>("rect");

    // opaque is given no alpha and so has 255; the other two differ in alpha alone.
    const QColor glow(120, 230, 255, 60), clear(120, 230, 255, 0), opaque(250, 20, 90);
    const auto plain = [&](QPointF c, qreal r, QGradient::Spread spread = QGradient::PadSpread) {
        return gradient(c, r, c, 0, spread, {0, glow}, {1, clear});
    };
    const QSize small(200, 120);
    QTest::newRow("circle") << small << plain({80, 50}, 90) << 1.0 << QRect(0, 0, 200, 120);
    QTest::newRow("rect past every edge") << QSize(150, 91) << plain({70, 40}, 60) << 1.0 << QRect(-30, -20, 400, 300);
    QTest::newRow("3x7, opacity 0.3") << QSize(3, 7) << plain({1, 2}, 5) << 0.3 << QRect(0, 0, 3, 7);
    QTest::newRow("odd rect, opacity 0.77") << QSize(177, 99) << plain({100, 40}, 80.3) << 0.77 << QRect(5, 3, 151, 90);
    QTest::newRow("opaque to clear, opacity 0.5")
        << small << gradient({90, 60}, 100, {90, 60}, 0, QGradient::PadSpread, {0, opaque}, {1, clear}) << 0.5
        << QRect(0, 0, 200, 120);
    // With both stops opaque and full opacity the fill hides the ground entirely.
    QTest::newRow("opaque stops") << small
                                  << gradient({90, 60}, 70, {90, 60}, 0, QGradient::PadSpread, {0, opaque},
                                              {1, QColor(Qt::darkBlue)})
                                  << 1.0 << QRect(0, 0, 200, 120);
    QTest::newRow("reflect, opacity 0.9")
        << small << plain({90, 60}, 23.5, QGradient::ReflectSpread) << 0.9 << QRect(0, 0, 200, 120);
    QTest::newRow("focal radius, opacity 0.6")
        << small << gradient({100, 60}, 70, {90, 50}, 12, QGradient::PadSpread, {0, glow}, {1, opaque}) << 0.6
        << QRect(0, 0, 200, 120);
    QTest::newRow("rows past a chunk") << QSize(4200, 5) << plain({2100.4, 2}, 2500) << 0.45 << QRect(11, 1, 4150, 3);
    // The rect spans the circle exactly from side to side, 960 - 864 = 96 and twice 864 = 1728,
    // while the picture cuts it above and below.
    QTest::newRow("halo, 1080p") << QSize(1920, 1080) << plain({960, 475.2}, 864) << 0.61 << QRect(96, 0, 1728, 1080);
}

void TestRadialPlus::sourceOverMatchesPainter()
{
    QFETCH(QSize, size);
    QFETCH(QRadialGradient, fill);
    QFETCH(qreal, opacity);
    QFETCH(QRect, rect);

    const QImage under = ground(size);
    const QImage painted = painterFill(size, fill, opacity, rect, QPainter::CompositionMode_SourceOver);
    // Eight lanes at a step where the processor has them, and four; the whole rect at once and in rows of three.
    for (const bool wide : {true, false})
        for (const int rows : {rect.height(), 3}) {
            QImage blended = under.copy();
            const RadialFill radial(fill, opacity, wide);
            QVERIFY(radial.exact());
            // bottom() is the last row inside the rect, hence the + 1 in the height: seven rows in
            // threes go as 3, 3 and 1. Strips must not overlap, as a row blended twice would come
            // out stronger. With a rect past the edges some strips lie wholly outside the picture,
            // and blend has to ignore them.
            for (int y = rect.top(); y <= rect.bottom(); y += rows)
                radial.blend(blended, QRect(rect.left(), y, rect.width(), std::min(rows, rect.bottom() + 1 - y)),
                             RadialFill::Mode::SourceOver);
            // Every row here is expected to change the ground, so no column for it is needed.
            QVERIFY(blended != under);
            const QString difference = firstDifference(blended, painted);
            if (!difference.isEmpty())
                QFAIL(
                    qPrintable(QStringLiteral("%1 lanes, rows of %2, %3").arg(wide ? 8 : 4).arg(rows).arg(difference)));
        }
}

QTEST_MAIN(TestRadialPlus)
#include "tst_radialplus.moc"
