// RadialFill in SourceOver must leave the very bytes QPainter leaves when it
// fills a rect with a radial gradient: plain circles, moved or widened focal
// points, every spread, painter opacities, rects cut by the picture's edges,
// rows longer than the painter's chunks, on any ground, and in rows blended on
// their own. (Plus is held to the painter by tst_radialplus.)
#include "common/radialfill.h"

#include <QPainter>
#include <QtTest>

// One test body runs over all the rows: QPainter paints the expected picture, RadialFill blends
// the same gradient on an equal ground, and the two are compared pixel by pixel.
class TestRadialFill : public QObject
{
    Q_OBJECT
private slots:
    void sourceOverMatchesPainter_data();
    void sourceOverMatchesPainter();
};

namespace {

// Premultiplied, with every alpha.
QImage ground(QSize size)
{
    // Colour and alpha step at different rates and wrap at 256, so neighbouring pixels bring
    // varied blends. qPremultiply() keeps colours no larger than alpha, as the format demands.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qPremultiply(qRgba((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255, (x * 3 + y * 11) & 255));
    }
    return image;
}

// With the focal point on the centre and a focal radius of 0 this is a plain circle; moving or
// widening the focal point gives the general case.
QRadialGradient gradient(QPointF centre, qreal radius, QPointF focal, qreal focalRadius, QGradient::Spread spread,
                         QColor from, QColor to)
{
    QRadialGradient g(centre, radius, focal, focalRadius);
    g.setSpread(spread);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

} // namespace

void TestRadialFill::sourceOverMatchesPainter_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRadialGradient>("fill");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<QRect>("rect");

    // The glow fades to the same colour at alpha 0, so only its alpha changes along the radius.
    const QColor glow(120, 230, 255, 60), clear(120, 230, 255, 0), opaque(250, 20, 90);
    const auto plain = [&](QPointF c, qreal r, QGradient::Spread spread = QGradient::PadSpread) {
        return gradient(c, r, c, 0, spread, glow, clear);
    };
    const QSize small(200, 120);
    QTest::newRow("circle") << small << plain({80, 50}, 90) << 1.0 << QRect(0, 0, 200, 120);
    // The rect runs from -30,-20 to beyond 150 x 91 on all sides, so blend() must clip as the
    // painter does, without shifting the gradient.
    QTest::newRow("rect past every edge") << QSize(150, 91) << plain({70, 40}, 60) << 1.0 << QRect(-30, -20, 400, 300);
    QTest::newRow("3x7, opacity 0.3") << QSize(3, 7) << plain({1, 2}, 5) << 0.3 << QRect(0, 0, 3, 7);
    QTest::newRow("odd rect, opacity 0.77") << QSize(177, 99) << plain({100, 40}, 80.3) << 0.77 << QRect(5, 3, 151, 90);
    QTest::newRow("opaque to clear, opacity 0.5")
        << small << gradient({90, 60}, 100, {90, 60}, 0, QGradient::PadSpread, opaque, clear) << 0.5
        << QRect(0, 0, 200, 120);
    QTest::newRow("opaque stops") << small
                                  << gradient({90, 60}, 70, {90, 60}, 0, QGradient::PadSpread, opaque, Qt::darkBlue)
                                  << 1.0 << QRect(0, 0, 200, 120);
    // The far corner is about 125 pixels from the centre, over five radii of 23.5, so the gradient
    // is mirrored several times within the picture.
    QTest::newRow("reflect, opacity 0.9")
        << small << plain({90, 60}, 23.5, QGradient::ReflectSpread) << 0.9 << QRect(0, 0, 200, 120);
    QTest::newRow("focal radius, opacity 0.6")
        << small << gradient({100, 60}, 70, {90, 50}, 12, QGradient::PadSpread, glow, opaque) << 0.6
        << QRect(0, 0, 200, 120);
    // Rows of 4150 pixels starting at x 11; the untouched rows 0 and 4 and the side margins are
    // compared too.
    QTest::newRow("rows past a chunk") << QSize(4200, 5) << plain({2100.4, 2}, 2500) << 0.45 << QRect(11, 1, 4150, 3);
    QTest::newRow("halo, 1080p") << QSize(1920, 1080) << plain({960, 475.2}, 864) << 0.61 << QRect(96, 0, 1728, 1080);
}

void TestRadialFill::sourceOverMatchesPainter()
{
    QFETCH(QSize, size);
    QFETCH(QRadialGradient, fill);
    QFETCH(qreal, opacity);
    QFETCH(QRect, rect);

    const QImage under = ground(size);
    // A deep copy, so that under stays the unpainted ground for each blend that follows.
    QImage painted = under.copy();
    {
        // The scope ends the painter before its picture is read.
        QPainter g(&painted);
        g.setRenderHint(QPainter::Antialiasing);
        g.setOpacity(opacity);
        g.fillRect(QRectF(rect), fill);
    }
    // Eight lanes at a step where the processor has them, and four; the whole rect at once and in rows of three.
    for (const bool wide : {true, false})
        for (const int rows : {rect.height(), 3}) {
            // Starts from fresh ground for each combination; blending over an earlier result would
            // apply the gradient twice.
            QImage blended = under.copy();
            const RadialFill radial(fill, opacity, wide);
            // Equality to the byte is asked only of fills that report themselves exact, so each
            // row has to be one.
            QVERIFY(radial.exact());
            // QRect::bottom() is the last row inside, hence <= and the + 1. The strip height is
            // cut at the end: a rect of 7 rows gives strips of 3, 3 and 1.
            for (int y = rect.top(); y <= rect.bottom(); y += rows)
                radial.blend(blended, QRect(rect.left(), y, rect.width(), std::min(rows, rect.bottom() + 1 - y)),
                             RadialFill::Mode::SourceOver);
            // Rules out a match that comes from neither side having drawn anything.
            QVERIFY(blended != under);
            // Goes over the whole picture and not just the rect, so a write outside the rect fails
            // as well.
            for (int y = 0; y < size.height(); ++y) {
                const auto *ours = reinterpret_cast<const QRgb *>(blended.constScanLine(y));
                const auto *theirs = reinterpret_cast<const QRgb *>(painted.constScanLine(y));
                for (int x = 0; x < size.width(); ++x)
                    if (ours[x] != theirs[x])
                        QFAIL(qPrintable(QStringLiteral("%1 lanes, rows of %2, pixel %3, %4: %5 against the "
                                                        "painter's %6")
                                             .arg(wide ? 8 : 4)
                                             .arg(rows)
                                             .arg(x)
                                             .arg(y)
                                             .arg(ours[x], 8, 16, QLatin1Char('0'))
                                             .arg(theirs[x], 8, 16, QLatin1Char('0'))));
            }
        }
}

QTEST_MAIN(TestRadialFill)
#include "tst_radialfill.moc"
