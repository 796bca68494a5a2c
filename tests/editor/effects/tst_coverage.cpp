/*
 * Checks how shapes are rasterised by comparing the result, pixel by pixel, with one reached
 * another way. Filled contours are held against QPainter, the blend that works on four pixels
 * against the plain one and a formula written out here, and the sweep by bands against the sweep
 * by rows in three vector forms. Each painted shape takes its colour, then its polygons or
 * strokes, then finish with the canvas height, and goes to paint after that. Both sides of a
 * comparison start from the same pixels, and random input comes from fixed seeds.
 */
#include "editor/effects/coverage.h"
#include "editor/effects/colourops.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtTest>

#include <optional>

using namespace editor;

// QtTest runs each private slot as a test and uses the slot of the same name plus _data as its
// table, calling the test once a row. Renaming one of a pair without the other leaves the test
// without its rows.
class TestCoverage : public QObject
{
    Q_OBJECT

private slots:
    void matchesQtsFill_data();
    void matchesQtsFill();
    void fourAtOnceLaysThePlainBytes_data();
    void fourAtOnceLaysThePlainBytes();
    void bandsLayTheRowsBytes_data();
    void bandsLayTheRowsBytes();
};

using Contours = QList<QPolygonF>;
Q_DECLARE_METATYPE(Contours)

void TestCoverage::matchesQtsFill_data()
{
    QTest::addColumn<Contours>("contours");
    QTest::newRow("fractional box") << Contours {{{10.25, 10.5}, {150.75, 10.5}, {150.75, 60.3}, {10.25, 60.3}}};
    // One corner lies beyond each side of the 200 by 120 canvas: x = -30, y = -15.5, x = 230 and y
    // = 131.
    QTest::newRow("past every edge") << Contours {{{-30, 20}, {90, -15.5}, {230, 60}, {40, 131}}};
    // The sliver grows from nothing to 0.4 of a pixel in height, so no pixel is ever fully
    // covered.
    QTest::newRow("shallow sliver") << Contours {{{5, 5}, {195, 7}, {195, 7.4}}};
    QPolygonF star;
    // Each step turns by 144 degrees, so the outline visits every second point of the star and
    // winds twice round the middle. Nonzero winding fills that middle, where the odd-even rule
    // would leave it open.
    for (int k = 0; k < 5; ++k)
        star << QPointF(100 + 55 * std::sin(k * 4 * M_PI / 5), 60 - 55 * std::cos(k * 4 * M_PI / 5));
    QTest::newRow("star crossing itself") << Contours {star};
    // Nonzero winding: a contour the other way round inside another cuts a hole.
    QTest::newRow("hole") << Contours {{{20, 20}, {180, 20}, {180, 100}, {20, 100}},
                                       {{60.5, 40.5}, {60.5, 80.25}, {140.3, 80.25}, {140.3, 40.5}}};
    // The overlap, x 60.5 to 120 and y 40.5 to 80.25, has winding two but must be laid once. The
    // translucent colour would show a second layer.
    QTest::newRow("same way twice")
        << Contours {{{20, 20}, {120, 20}, {120, 100}, {20, 100}}, {{60.5, 40.5}, {160.3, 40.5}, {160.3, 80.25}, {60.5, 80.25}}};
}

// Antialiased fills of straight-edged contours, translucent over a coloured
// picture, agree with QPainter's within two levels, and exactly away from
// the edges, inside and out.
void TestCoverage::matchesQtsFill()
{
    QFETCH(Contours, contours);
    const QSize size(200, 120);
    const QColor colour(200, 30, 60, 160);
    QImage qt(size, QImage::Format_ARGB32_Premultiplied);
    qt.fill(QColor(40, 80, 120, 200));
    QImage ours = qt.copy();
    const QRgb background = qt.pixel(0, 0);

    QPainterPath path;
    // QPainterPath starts out with the odd-even rule, which would open holes in the star and in
    // the overlapping boxes.
    path.setFillRule(Qt::WindingFill);
    coverage::Shape shape;
    shape.setColor(colour);
    for (const QPolygonF &c : contours) {
        path.addPolygon(c);
        path.closeSubpath();
        shape.addPolygon(c);
    }
    shape.finish(size.height());
    {
        // The scope ends the painter before the picture's pixels are read.
        QPainter painter(&qt);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, colour);
    }
    coverage::paint(ours, {&shape});

    // One pixel of the same background, covered completely, gives the exact word that a fully
    // covered pixel must hold.
    QImage whole(1, 1, QImage::Format_ARGB32_Premultiplied);
    whole.fill(QColor(40, 80, 120, 200));
    {
        QPainter painter(&whole);
        painter.fillRect(0, 0, 1, 1, colour);
    }
    const QRgb inside = whole.pixel(0, 0);
    int partial = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = qt.pixel(x, y);
            const QString where = QStringLiteral("%1,%2: %3 vs %4").arg(x).arg(y).arg(a, 8, 16).arg(b, 8, 16);
            // A pixel counts as flat when it holds the background or the full colour and so do its
            // neighbours. Neighbours outside the picture are passed over, so border pixels can be
            // flat too.
            bool flat = b == background || b == inside;
            for (int dy = -1; flat && dy <= 1; ++dy)
                for (int dx = -1; flat && dx <= 1; ++dx)
                    flat = !QRect(QPoint(0, 0), size).contains(x + dx, y + dy) || qt.pixel(x + dx, y + dy) == b;
            if (flat) {
                QVERIFY2(a == b, qPrintable(where));
                continue;
            }
            ++partial;
            QVERIFY2(std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
                         && std::abs(qBlue(a) - qBlue(b)) <= 2 && std::abs(qAlpha(a) - qAlpha(b)) <= 2,
                     qPrintable(where));
        }
    // Without a single edge pixel the contours were never drawn, and the comparison would have
    // shown little.
    QVERIFY(partial > 0);
}

void TestCoverage::fourAtOnceLaysThePlainBytes_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::newRow("opaque") << QColor(200, 30, 90);
    QTest::newRow("translucent") << QColor(20, 240, 130, 140);
    QTest::newRow("faint") << QColor(255, 255, 255, 3);
    QTest::newRow("white") << QColor(Qt::white);
}

// Every coverage over transparent, opaque and random premultiplied words,
// with a tail shorter than four.
void TestCoverage::fourAtOnceLaysThePlainBytes()
{
    QFETCH(QColor, colour);
    coverage::Shape shape;
    shape.setColor(colour);
    QRandomGenerator rng(7);
    // 771 words make three runs through the coverages 0 to 255 and a tail of three, as 771 = 4 *
    // 192 + 3. The tail has coverages 0, 1 and 2 over random words.
    const int n = 256 * 3 + 3;
    std::vector<uint8_t> k(n);
    std::vector<uint32_t> below(n);
    for (int i = 0; i < n; ++i) {
        k[size_t(i)] = uint8_t(i % 256);
        const int part = i / 256;
        if (part == 0)
            below[size_t(i)] = 0;
        else if (part == 1)
            below[size_t(i)] = qPremultiply(qRgba(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)), 255));
        else
            below[size_t(i)] = qPremultiply(qRgba(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)),
                                                  int(rng.bounded(256))));
    }
    // The blend writes in place, so each call gets its own copy and the words below stay unchanged
    // for the formula.
    std::vector<uint32_t> plain = below, four = below;
    coverage::layCoverage(plain.data(), k.data(), n, shape.color(), false);
    coverage::layCoverage(four.data(), k.data(), n, shape.color(), true);
    for (int i = 0; i < n; ++i) {
        QCOMPARE(four[size_t(i)], plain[size_t(i)]);
        // The plain step is the painter's: the colour at coverage k over the word.
        const uint32_t s = shape.ramp()[k[size_t(i)]];
        // The ramp's colour is already multiplied by its alpha, so it is added as it is and just
        // the word below is scaled. The shifts divide by 255 with rounding: for a channel of 200
        // and ia = 115, t = 23000, and (23000 + 89 + 128) >> 8 = 90, where 23000 / 255 is 90.2.
        const uint32_t ia = 255 - (s >> 24);
        const uint32_t d = below[size_t(i)];
        for (int sh = 0; sh < 32; sh += 8) {
            const uint32_t t = ((d >> sh) & 0xff) * ia;
            QCOMPARE((plain[size_t(i)] >> sh) & 0xff, ((s >> sh) & 0xff) + ((t + (t >> 8) + 0x80) >> 8));
        }
    }
}

void TestCoverage::bandsLayTheRowsBytes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("shapes");
    QTest::newRow("odd size") << QSize(203, 77) << 1 << 12;
    QTest::newRow("narrower than a group") << QSize(5, 19) << 2 << 6;
    QTest::newRow("wide, many strokes") << QSize(640, 96) << 3 << 60;
    QTest::newRow("one row") << QSize(97, 1) << 4 << 8;
    // Many rows of buckets holding very different numbers of edges.
    QTest::newRow("tall, uneven rows") << QSize(150, 403) << 5 << 40;
}

// Random strokes of every pen, polygons past the edges, a comb with more
// runs a row than are kept and a grown outline on its base, in opaque,
// translucent and faint colours over translucent noise: the bands' sweep
// lays the rows' bytes.
void TestCoverage::bandsLayTheRowsBytes()
{
    QFETCH(QSize, size);
    QFETCH(int, seed);
    QFETCH(int, shapes);
    QRandomGenerator rng{quint32(seed)};
    // Spreads points from 0.2 of the extent before the picture to 0.2 past it, so a width of 640
    // gives -128 up to 768.
    auto coord = [&](double extent) { return rng.bounded(extent * 1.4) - extent * 0.2; };
    const QColor colours[] = {QColor(255, 70, 70), QColor(20, 240, 130, 140), QColor(255, 255, 255, 3),
                              QColor(255, 70, 70, 26), QColor(Qt::white)};
    // The three extra places hold the comb, the base and the top. The vector gets its full size
    // here because references into it and the pointer given to setBase must stay valid.
    std::vector<coverage::Shape> made(size_t(shapes) + 3);
    for (int i = 0; i < shapes; ++i) {
        coverage::Shape &shape = made[size_t(i)];
        shape.setColor(colours[i % 5]);
        if (i % 3 == 2) {
            QPolygonF polygon;
            for (int k = 0; k < 7; ++k)
                polygon << QPointF(coord(size.width()), coord(size.height()));
            shape.addPolygon(polygon);
        } else {
            coverage::Line line;
            line.moveTo(QPointF(coord(size.width()), coord(size.height())));
            for (int k = 0; k < 6; ++k)
                line.quadTo(QPointF(coord(size.width()), coord(size.height())),
                            QPointF(coord(size.width()), coord(size.height())), 0.15, 4);
            // Multiples of four are even, so bevel joins come with round caps, and square caps
            // with round joins.
            shape.addStroke(line, 0.5 + rng.bounded(30.0), i % 2 ? coverage::Cap::Square : coverage::Cap::Round,
                            i % 4 ? coverage::Join::Round : coverage::Join::Bevel);
        }
        shape.finish(size.height());
    }
    coverage::Shape &comb = made[size_t(shapes)];
    comb.setColor(colours[1]);
    // Each tooth is 1.3 wide at the top and narrows to a point below the picture. With one every
    // 3.1 pixels, the last ends at 69 * 3.1 + 1.6 = 215.5.
    for (int k = 0; k < 70; ++k)
        comb.addPolygon({{k * 3.1 + 0.3, -2}, {k * 3.1 + 1.6, -2}, {k * 3.1 + 1.6, size.height() + 2.0}});
    comb.finish(size.height());
    coverage::Line grown;
    grown.moveTo(QPointF(coord(size.width()), coord(size.height())));
    for (int k = 0; k < 5; ++k)
        grown.lineTo(QPointF(coord(size.width()), coord(size.height())));
    coverage::Line rest;
    // The rest sets out from the point where the grown line ends. Both parts use the same width,
    // cap, join and colour, and the base is finished before the top refers to it.
    rest.moveTo(grown.point(grown.size() - 1));
    rest.lineTo(QPointF(coord(size.width()), coord(size.height())));
    coverage::Shape &base = made[size_t(shapes) + 1], &top = made[size_t(shapes) + 2];
    base.setColor(colours[3]);
    top.setColor(colours[3]);
    base.addStrokeStart(grown, 9, coverage::Cap::Round, coverage::Join::Round, grown.size() - 1);
    base.finish(size.height());
    top.addStrokeRest(rest, 9, coverage::Cap::Round, coverage::Join::Round, grown.arriving(grown.size() - 1));
    top.setBase(&base);
    top.finish(size.height());
    std::vector<const coverage::Shape *> all;
    // The base is laid through the top that refers to it, so listing it as well would paint it a
    // second time.
    for (size_t i = 0; i < made.size(); ++i)
        if (&made[i] != &base)
            all.push_back(&made[i]);

    QImage rows(size, QImage::Format_ARGB32_Premultiplied);
    // Every third row, from row 0 on, is fully transparent. In the case with one row, that is the
    // whole picture.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            rows.setPixel(x, y, qPremultiply(qRgba(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)),
                                                   y % 3 ? int(rng.bounded(256)) : 0)));
    const QImage before = rows.copy();
    coverage::paint(rows, all, coverage::Sweep::Rows);
    // The bands in their widest form, in their AVX2 form, and in the
    // baseline's four lanes.
    for (int form = 0; form < 3; ++form) {
        // The optionals keep the chosen form in force until the end of the pass. An object
        // declared inside the if would be gone before paint runs.
        std::optional<editor::vfx::fast::ScopedNarrowVectors> narrow;
        std::optional<editor::vfx::fast::ScopedPlainVectors> plain;
        if (form == 1)
            narrow.emplace();
        if (form == 2)
            plain.emplace();
        QImage bands = before.copy();
        coverage::paint(bands, all, coverage::Sweep::Bands);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QVERIFY2(bands.pixel(x, y) == rows.pixel(x, y),
                         qPrintable(QStringLiteral("form %1 at %2,%3").arg(form).arg(x).arg(y)));
    }
    // Two sweeps that both laid nothing would agree as well, so the noise must have changed.
    QVERIFY(rows != before);
}

QTEST_GUILESS_MAIN(TestCoverage)
#include "tst_coverage.moc"
