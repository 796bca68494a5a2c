// The drawing layers of text designs: values with formulas, and each kind's
// ink at known points.
#include "editor/graphics/titles/designlayers.h"

#include "common/fontfallback.h"
#include "common/poolthread.h"
#include "editor/graphics/titles/columnpaint.h"
#include "inkmeasure.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTest>

using namespace editor;

namespace {

// Starts from what readLayers makes of the kind and then overwrites just the listed values, so a
// value a test doesn't name keeps whatever readLayers gave it. Tests that need a formula write to
// values themselves.
TextDesign::Layer layer(const char *kind, std::initializer_list<std::pair<const char *, double>> values = {})
{
    TextDesign::Layer l = TextDesign::readLayers(QLatin1String(kind));
    for (const auto &[key, v] : values)
        l.values[QLatin1String(key)] = TextDesign::FieldValue{v, QString()};
    return l;
}

// Paints one layer on a fresh canvas with the text size fixed at 100. A value in percent of the
// text size is therefore the same number of pixels, which is why the tests can predict sample
// points directly from their values.
QImage drawn(const TextDesign::Layer &l, const QPainterPath &outline, QSize size = QSize(400, 200),
             double opacity = 1.0)
{
    QImage image = inkmeasure::canvas(size.width(), size.height());
    QPainter p(&image);
    p.setOpacity(opacity);
    paintDesignLayer(p, l, outline, 100, FormulaVars(), true);
    return image;
}

// Fills pixel columns 100 to 299 and rows 50 to 149, with its middle at (200, 100). Sample points
// elsewhere depend on these edges, so moving the shape means moving them too.
QPainterPath square()
{
    QPainterPath path;
    path.addRect(100, 50, 200, 100);
    return path;
}

} // namespace

// Qt Test runs these slots in order of declaration, and a slot with a partner ending in _data once
// per row the partner adds. A failed QCOMPARE or QVERIFY returns at once from the function it
// stands in.
class TestDesignLayers : public QObject
{
    Q_OBJECT
private slots:
    void layerValue_data();
    void layerValue();
    void fillOpacityHeld();
    void gradientEnds_data();
    void gradientEnds();
    void strokeOutsideInHole();
    void strokeWidthZero();
    void glowStrength();
    void shadowTooLarge();
    void extrudeHeld();
    void bevelAndInner();
    void bevelStrokesApart_data();
    void bevelStrokesApart();
    void clippedAsOnePainter_data();
    void clippedAsOnePainter();
    void bevelInRunsAsOnePainter_data();
    void bevelInRunsAsOnePainter();
    void groups();
    void drawsNothing_data();
    void drawsNothing();
};

void TestDesignLayers::layerValue_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "" << 40.0 << 40.0;
    // With t set to 2 the formula gives 20 and the stored 40 is ignored. A formula that can't be
    // parsed falls back to the stored number instead of to 0.
    QTest::newRow("formula") << "t*10" << 40.0 << 20.0;
    QTest::newRow("broken formula") << "t*" << 40.0 << 40.0;
}

void TestDesignLayers::layerValue()
{
    QFETCH(QString, formula);
    QFETCH(double, stored);
    QFETCH(double, value);
    TextDesign::Layer l = layer("fill");
    l.values[QStringLiteral("opacity")] = TextDesign::FieldValue{stored, formula};
    FormulaVars v;
    v.t = 2;
    QCOMPARE(TextDesign::layerValue(l, QStringLiteral("opacity"), v), value);
    // Missing: the catalogue default, or 0 outside it.
    l.values.clear();
    QCOMPARE(TextDesign::layerValue(l, QStringLiteral("opacity"), v), 100.0);
    QCOMPARE(TextDesign::layerValue(l, QStringLiteral("nothing"), v), 0.0);
}

// The stored 0 would draw nothing, so full ink shows that the formula is used and that its 250 is
// held at 100.
void TestDesignLayers::fillOpacityHeld()
{
    TextDesign::Layer l = layer("fill");
    l.values[QStringLiteral("opacity")] = TextDesign::FieldValue{0, QStringLiteral("250")};
    QCOMPARE(qAlpha(drawn(l, square()).pixel(200, 100)), 255);
    // The colour's own alpha multiplies the opacity after that is held: 128 times 1 stays 128,
    // while an unheld 2.5 would saturate at 255.
    l.color = QColor(255, 255, 255, 128);
    QCOMPARE(qAlpha(drawn(l, square()).pixel(200, 100)), 128);
}

void TestDesignLayers::gradientEnds_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    // The second points are the last pixels inside the shape, 299 and 149, because its edges lie
    // at 300 and 150. Rows count downward, so 90 degrees runs from top to bottom and 45 from the
    // upper left corner to the lower right.
    QTest::newRow("0 degrees") << 0.0 << QPoint(100, 100) << QPoint(299, 100);
    QTest::newRow("45 degrees") << 45.0 << QPoint(100, 50) << QPoint(299, 149);
    QTest::newRow("90 degrees") << 90.0 << QPoint(200, 50) << QPoint(200, 149);
}

void TestDesignLayers::gradientEnds()
{
    QFETCH(double, angle);
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    TextDesign::Layer l = layer("gradient", {{"angle", angle}});
    l.color = QColor(255, 0, 0);
    l.color2 = QColor(0, 0, 255);
    const QImage image = drawn(l, square());
    // The limits leave some room because a pixel is sampled at its centre, a little way in from
    // the gradient's end, where the other colour has already begun to mix in.
    QVERIFY2(qRed(image.pixel(first)) > 240 && qBlue(image.pixel(first)) < 15,
             qPrintable(QString::number(qRed(image.pixel(first)))));
    QVERIFY(qBlue(image.pixel(second)) > 240 && qRed(image.pixel(second)) < 15);
}

void TestDesignLayers::strokeOutsideInHole()
{
    // A ring as a letter "o": a stroke outside the ink shows around the
    // outer edge and in the hole, never on the ink itself.
    QPainterPath o;
    // QPainterPath fills by the odd-even rule unless told otherwise, so the inner circle becomes a
    // hole and the ink lies between radius 40 and 80.
    o.addEllipse(QPointF(200, 100), 80, 80);
    o.addEllipse(QPointF(200, 100), 40, 40);
    // Position 1 puts the 4 pixels outside the ink, at radius 80 to 84 and, in the hole, 36 to 40.
    // The samples at 82 and 38 fall in the middle of those bands.
    const QImage image = drawn(layer("stroke", {{"width", 4}, {"position", 1}}), o);
    QVERIFY(qAlpha(image.pixel(200 + 82, 100)) > 200); // outside the outer edge
    QVERIFY(qAlpha(image.pixel(200 + 38, 100)) > 200); // inside the hole
    QCOMPARE(qAlpha(image.pixel(200 + 60, 100)), 0);   // on the ink
    QCOMPARE(qAlpha(image.pixel(200, 100)), 0);        // the hole's middle, out of reach
    // Position 2 turns the band inward, to radius 76 to 80 on the outer edge, so 82 is now empty
    // and 78 is covered.
    const QImage inside = drawn(layer("stroke", {{"width", 4}, {"position", 2}}), o);
    QCOMPARE(qAlpha(inside.pixel(200 + 82, 100)), 0);
    QVERIFY(qAlpha(inside.pixel(200 + 78, 100)) > 200);
}

// In Qt a pen of width 0 still draws a cosmetic line one pixel wide, so a zero width has to mean
// no stroke at all. The threshold of 0 lets even the faintest pixel fail the test.
void TestDesignLayers::strokeWidthZero()
{
    QCOMPARE(inkmeasure::count(drawn(layer("stroke", {{"width", 0}}), square(), QSize(400, 200)), 0), 0);
}

void TestDesignLayers::glowStrength()
{
    // Drawn at 1 and 1 and 0.5: more light than twice, less than 250 % would if unheld.
    const QPoint near(100 - 12, 100);
    // Draws the whole glow again for each strength and reads one pixel 12 to the left of the
    // shape's edge, where no part of the shape itself lies.
    const auto alphaAt = [&](double strength) {
        return qAlpha(drawn(layer("glow", {{"size", 10}, {"strength", strength}}), square()).pixel(near));
    };
    QCOMPARE(alphaAt(0), 0);
    const int one = alphaAt(100);
    const int two = alphaAt(200);
    const int twoAndHalf = alphaAt(250);
    QVERIFY(one > 0);
    QVERIFY2(two > one && twoAndHalf > two, qPrintable(QStringLiteral("%1 %2 %3").arg(one).arg(two).arg(twoAndHalf)));
    // Both strengths are at or beyond the upper limit, so they must give the same light.
    QCOMPARE(alphaAt(400), alphaAt(900));
}

// The same outline, 7990 wide, gives a picture when the third argument is 0 and a null one when it
// is 10. Code that uses softShape must be ready for a null picture.
void TestDesignLayers::shadowTooLarge()
{
    QPainterPath wide;
    wide.addRect(0, 0, 7990, 10);
    QVERIFY(softShape(wide, Qt::black, 0, 0).picture.isNull() == false);
    QVERIFY(softShape(wide, Qt::black, 10, 0).picture.isNull());
}

void TestDesignLayers::extrudeHeld()
{
    QPainterPath small;
    small.addRect(10, 10, 20, 20);
    // Returns the last inked column at angle 0, where the body grows to the right. The canvas is
    // 600 wide so that the longest allowed body, ending at 429, stays clear of its edge; an unheld
    // 1000 would run on to the edge and be noticed.
    const auto reach = [&](double depth) {
        TextDesign::Layer l = layer("extrude", {{"depth", depth}, {"angle", 0}});
        return inkmeasure::box(drawn(l, small, QSize(600, 60))).right();
    };
    // The shape starts at 10 and is 20 wide, so its last column is 29; a depth of 400 moves that
    // to 429.
    QCOMPARE(reach(400), 29 + 400);
    QCOMPARE(reach(1000), reach(400));
    // Not flat: nothing.
    QImage image = inkmeasure::canvas(100, 100);
    QPainter p(&image);
    paintDesignLayer(p, layer("extrude"), small, 100, FormulaVars(), false);
    p.end();
    QCOMPARE(inkmeasure::count(image, 0), 0);
}

void TestDesignLayers::bevelAndInner()
{
    // A size of 10 gives strokes 10 wide, moved by half that: the light covers columns 100 to 110
    // at the left edge, the shade 290 to 300 at the right. No softness keeps the bands sharp
    // enough to sample at 102 and 297.
    TextDesign::Layer bevel = layer("bevel", {{"size", 10}, {"softness", 0}});
    const QImage b = drawn(bevel, square());
    // Light along the upper-left inside edges, shade along the lower-right, nothing outside.
    QVERIFY(b.pixelColor(102, 100).red() > 240 && b.pixelColor(102, 100).alpha() > 150);
    QVERIFY(qAlpha(b.pixel(297, 100)) > 100 && qRed(b.pixel(297, 100)) < 60);
    // The shade's stroke along the left edge lies at 90 to 100, outside the shape, so an empty
    // pixel here shows that the bevel was cut to the outline.
    QCOMPARE(qAlpha(b.pixel(98, 100)), 0);
    // Moving the shape 10 to the right uncovers columns 100 to 110 inside it. Without blur the
    // shadow stops there, which leaves the middle at 200 clear.
    TextDesign::Layer inner = layer("inner", {{"dx", 10}, {"dy", 0}, {"blur", 0}, {"opacity", 100}});
    const QImage i = drawn(inner, square());
    QVERIFY(qAlpha(i.pixel(103, 100)) > 200); // uncovered by the moved shape
    QCOMPARE(qAlpha(i.pixel(200, 100)), 0);
    QCOMPARE(qAlpha(i.pixel(95, 100)), 0);
}

void TestDesignLayers::bevelStrokesApart_data()
{
    QTest::addColumn<QPainterPath>("outline");
    QTest::addColumn<double>("size");
    QPainterPath apart;
    // Each ellipse is 40.2 wide at a step of 61.7, which leaves gaps of 21.5. The fractional
    // positions give partly covered edge pixels, where a difference in drawing shows first.
    for (int k = 0; k < 6; ++k)
        apart.addEllipse(QRectF(20.3 + 61.7 * k, 30.6 + 3 * k, 40.2, 55.1));
    // Gaps just wider and narrower than the two strokes reach: either way the strokes of one shape must
    // end before another's begin, or be drawn with it.
    QPainterPath close;
    double x = 10.5;
    // At size 160 the strokes are 8 wide and reach 8 beyond the outline on either side, so
    // neighbours meet when the gap is under 16: 4.7 and 9.5 overlap, 21.8 and 30.2 do not. The
    // closing 0.0 comes after the last rectangle and separates nothing.
    for (const double gap : {4.7, 21.8, 9.5, 30.2, 0.0}) {
        close.addRect(QRectF(x, 40.25, 45.3, 60));
        x += 45.3 + gap;
    }
    // The second circle lies inside the first, so their bounds overlap and they can't be treated
    // as two shapes side by side. The third stands apart from both.
    QPainterPath rings;
    rings.addEllipse(QRectF(30, 30, 120, 120));
    rings.addEllipse(QRectF(60, 60, 60, 60));
    rings.addEllipse(QRectF(250.4, 30, 100, 110));
    QTest::newRow("apart") << apart << 120.0;
    QTest::newRow("apart, thin") << apart << 18.0;
    QTest::newRow("close") << close << 160.0;
    QTest::newRow("rings") << rings << 100.0;
}

// Checks that the strokes of layerPicture equal, pixel for pixel, those of a single painter. The
// shade goes down whole before the light, so where they overlap the light is on top; shapes may be
// drawn separately just where that order can't be told.
void TestDesignLayers::bevelStrokesApart()
{
    QFETCH(QPainterPath, outline);
    QFETCH(double, size);
    const TextDesign::Layer bevel = layer("bevel", {{"size", 5}, {"softness", 0}, {"light", 80}, {"shade", 60}});
    const LayerPicture made = layerPicture(bevel, outline, size, FormulaVars(), false);
    QVERIFY(!made.picture.isNull());
    // One painter stroking the whole shade and then the whole light.
    const double w = size / 100.0 * 5;
    QImage expected(made.picture.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the comparison covers the whole picture, so it must
    // be cleared first.
    expected.fill(Qt::transparent);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        // The corner is the place of the picture's first pixel in the outline's coordinates;
        // taking it away lines this image up with the one under test.
        p.translate(-made.corner);
        QColor shade = bevel.color2;
        // The layer's 60 and 80 percent scale the alpha that the colours already have, they don't
        // replace it.
        shade.setAlphaF(float(shade.alphaF() * 0.6));
        QColor light = bevel.color;
        light.setAlphaF(float(light.alphaF() * 0.8));
        p.strokePath(outline.translated(-w / 2, -w / 2), QPen(shade, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.strokePath(outline.translated(w / 2, w / 2), QPen(light, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    QCOMPARE(made.picture, expected);
}

void TestDesignLayers::clippedAsOnePainter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPointF>("origin");
    // Lone stems ("l", "I", "-") are plain rectangles in the sans families.
    QTest::newRow("bevel, sans 160") << "bevel"
                                     << "DejaVu Sans" << 160 << "Agsw&Ql 8%" << QPointF(20, 190);
    QTest::newRow("inner, sans 160") << "inner"
                                     << "DejaVu Sans" << 160 << "Agsw&Ql 8%" << QPointF(20.4, 190.7);
    QTest::newRow("bevel, serif 240") << "bevel"
                                      << "Liberation Serif" << 240 << "Rig 42" << QPointF(10.5, 260.25);
    QTest::newRow("bevel, mono 300") << "bevel"
                                     << "DejaVu Sans Mono" << 300 << "l-I" << QPointF(30.75, 320);
    QTest::newRow("inner, sans 97") << "inner"
                                    << "Liberation Sans" << 97 << "I l - ll" << QPointF(5.3, 120.6);
}

// Holds the cut picture against Qt's own antialiased clip. The uncut picture from the same call is
// the source, so a difference can come from the cutting alone.
void TestDesignLayers::clippedAsOnePainter()
{
    QFETCH(QString, kind);
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(QString, text);
    QFETCH(QPointF, origin);
    // Qt would quietly substitute another family, and the row would then no longer test the glyph
    // shapes it was chosen for.
    if (!QFontDatabase::families().contains(family))
        QSKIP("the family is not installed");
    QFont font(family);
    font.setPixelSize(size);
    QPainterPath outline;
    outline.addText(origin, font, text);
    const TextDesign::Layer l = layer(kind.toLatin1().constData());
    const LayerPicture made = layerPicture(l, outline, size, FormulaVars(), true);
    QVERIFY(!made.clipped.isNull());
    QImage expected(made.picture.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-made.corner);
        // The clip is set after the translation, so the outline can be used in its own
        // coordinates, and drawing at the corner puts the picture at pixel (0, 0).
        p.setClipPath(outline, Qt::IntersectClip);
        p.drawImage(made.corner, made.picture);
    }
    QCOMPARE(made.clipped, expected);
}

void TestDesignLayers::bevelInRunsAsOnePainter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("softness");
    // Words far apart are made one at a time, from their strokes to their cut;
    // words closer than their blur reaches are made together.
    QTest::newRow("words, soft 2") << "Ag sw   Ql 8%" << 160 << 2.0;
    QTest::newRow("words, sharp") << "Ag sw   Ql 8%" << 160 << 0.0;
    QTest::newRow("words, soft 12") << "Rig    42     o" << 120 << 12.0;
    QTest::newRow("just apart") << "o o  o   o" << 60 << 4.0;
    QTest::newRow("within the blur") << "Rig 42 o" << 120 << 30.0;
    // A word of one straight stem alone would be cut to one rectangle.
    QTest::newRow("lone stems") << "O    I    l   -" << 140 << 3.0;
    QTest::newRow("stems in words") << "TITL   OLIO" << 150 << 2.0;
}

// Makes the same bevel three ways, on this thread, on Qt's pool and under OnePainterScope, and
// expects equal corners, pictures and cuts. No installed family is required, since all three share
// one outline whatever font Qt picks.
void TestDesignLayers::bevelInRunsAsOnePainter()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(double, softness);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(size);
    font.setBold(true);
    QPainterPath outline;
    outline.addText(QPointF(12.4, size * 1.2 + 0.6), font, text);
    const TextDesign::Layer bevel = layer("bevel", {{"size", 6}, {"softness", softness}, {"light", 90}});
    const LayerPicture made = layerPicture(bevel, outline, size, FormulaVars(), true);
    // On Qt's pool a run is stroked and blurred in bands of rows at once.
    LayerPicture inRows;
    poolthread::run([&] { inRows = layerPicture(bevel, outline, size, FormulaVars(), true); });
    // The scope lasts until the function ends, so the two pictures to be checked have to be made
    // before it.
    const OnePainterScope one;
    const LayerPicture plain = layerPicture(bevel, outline, size, FormulaVars(), true);
    // The cast gives both pointers the same const type, without which the list's element type
    // can't be deduced.
    for (const LayerPicture *p : {&made, static_cast<const LayerPicture *>(&inRows)}) {
        QCOMPARE(p->corner, plain.corner);
        QCOMPARE(p->picture, plain.picture);
        QCOMPARE(p->clipped, plain.clipped);
    }
}

void TestDesignLayers::groups()
{
    TextDesign d;
    // Three of these kinds draw no ink themselves, so the alpha measured comes from the fill and
    // the group's opacity alone.
    d.layers = {layer("fill"), layer("motion"), layer("warp"), layer("letters")};
    const auto alphaOf = [&](double opacity) {
        QImage image = inkmeasure::canvas(400, 200);
        QPainter p(&image);
        paintDesignLayers(p, d, {GlyphGroup{square(), opacity}}, 100, FormulaVars(), true);
        p.end();
        return qAlpha(image.pixel(200, 100));
    };
    // The smallest step above nothing must survive: 1/255 gives level 1 and is not rounded away.
    QCOMPARE(alphaOf(1.0 / 255), 1);
    QCOMPARE(alphaOf(0), 0);
    // Level 128 of 255, within the painter's rounding.
    QVERIFY(qAbs(alphaOf(128.0 / 255) - 128) <= 1);
}

void TestDesignLayers::drawsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("motion") << "motion";
    QTest::newRow("warp") << "warp";
    QTest::newRow("letters") << "letters";
    QTest::newRow("unknown") << "blur";
}

// An unknown kind is passed through the same path as the known ones and must leave no ink, just
// like the kinds that merely steer other layers.
void TestDesignLayers::drawsNothing()
{
    QFETCH(QString, kind);
    QCOMPARE(inkmeasure::count(drawn(TextDesign::readLayers(kind), square()), 0), 0);
}

QTEST_MAIN(TestDesignLayers)
#include "tst_designlayers.moc"
