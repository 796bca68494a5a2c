/*
 * Checks the green and blue screen keyers pixel by pixel. keyTool() builds a tool from named
 * settings, run() applies it to a copy of a picture, and word() reads back the raw pixel for an
 * exact comparison. Uniform pictures test the colour arithmetic alone, while subjectOn() adds an
 * edge for shrink and feather to work on. Each expected word is premultiplied, so a fully keyed
 * pixel is 0 in all four channels.
 */
#include "editor/effects/afx.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/vfxtools.h"

#include <QtTest>

using namespace editor;

class TestScreenKey : public QObject
{
    Q_OBJECT

private slots:
    void pixels_data();
    void pixels();
    void spillRemoval_data();
    void spillRemoval();
    void transparentStaysUntouched();
    void showMatteIsGrey();
    void radiiAtScale_data();
    void radiiAtScale();
    void greenAndBlueAreOneKeyer();
};

namespace {

// The tool's values are positional, so the order in the braces is what ties each name to its
// setting. With shrink and feather at 0 by default, a pixel's result does not hang on its
// neighbours unless a test asks for it.
FxTool keyTool(bool green, double strength = 50, double softness = 30, double spill = 60, double shrink = 0,
               double feather = 0, double show = 0)
{
    FxTool t = afx::defaultTool(afx::toolIndex(green ? QStringLiteral("greenScreen") : QStringLiteral("blueScreen")));
    t.v = {strength, softness, spill, shrink, feather, show};
    return t;
}

QImage run(QImage picture, const FxTool &tool, double scale = 1)
{
    afx::Ctx c;
    c.img = &picture;
    c.tool = &tool;
    c.scale = scale;
    if (!afx::runVfx(c))
        return {};
    return picture;
}

// fill() writes the word as it stands, so the caller must premultiply: half transparent white is
// 0x80808080, not 0x80ffffff.
QImage filled(QSize size, QRgb premultiplied)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(premultiplied);
    return p;
}

// Gives alpha, red, green and blue from the top byte down, so one comparison covers them all. x
// and y are not checked and must lie inside the picture.
uint32_t word(const QImage &p, int x, int y)
{
    return reinterpret_cast<const uint32_t *>(p.constScanLine(y))[x];
}

// A subject square on a backing, alpha 255 everywhere.
QImage subjectOn(QRgb backing, QSize size = QSize(40, 40))
{
    // The square covers 10 to 29 both ways, which makes (2, 2) backing, (20, 20) deep inside the
    // subject and (10, 20) a pixel on its left edge.
    QImage p = filled(size, backing);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            p.setPixel(x, y, 0xff906050u);
    return p;
}

} // namespace

void TestScreenKey::pixels_data()
{
    QTest::addColumn<bool>("green");
    QTest::addColumn<uint>("before");
    QTest::addColumn<uint>("after");
    QTest::newRow("pure green keyed") << true << 0xff00ff00u << 0x00000000u;
    // Each keyer must react to its own colour only, so full green passes the blue one unchanged.
    QTest::newRow("pure green under the blue keyer kept") << false << 0xff00ff00u << 0xff00ff00u;
    QTest::newRow("pure blue keyed") << false << 0xff0000ffu << 0x00000000u;
    QTest::newRow("grey kept") << true << 0xff808080u << 0xff808080u;
    QTest::newRow("black kept") << true << 0xff000000u << 0xff000000u;
    QTest::newRow("white kept") << false << 0xffffffffu << 0xffffffffu;
    // (0.8, 0.7, 0.5): dominance -0.1, green pulled towards 0.67.
    QTest::newRow("skin") << true << 0xffccb380u << 0xffccae80u;
}

void TestScreenKey::pixels()
{
    QFETCH(bool, green);
    QFETCH(uint, before);
    QFETCH(uint, after);
    const QImage out = run(filled(QSize(4, 3), before), keyTool(green));
    QCOMPARE(word(out, 1, 1), uint32_t(after));
}

void TestScreenKey::spillRemoval_data()
{
    QTest::addColumn<double>("spill");
    QTest::addColumn<uint>("green");
    // Green 173 over red and blue 0.6: dominance under lo, so opaque, but above the limit 0.62.
    QTest::newRow("none") << 0.0 << 173u;
    // 0.6 of the way from 173 down to 158.1 is 164.06.
    QTest::newRow("default 60") << 60.0 << 164u;
    QTest::newRow("all the way to the limit") << 100.0 << 158u;
}

void TestScreenKey::spillRemoval()
{
    QFETCH(double, spill);
    QFETCH(uint, green);
    const QImage out = run(filled(QSize(2, 2), 0xff99ad99u), keyTool(true, 50, 30, spill));
    // Alpha, red and blue must stay at 0xff, 0x99 and 0x99: spill removal lowers green only.
    QCOMPARE(word(out, 0, 0), 0xff990099u | (green << 8));
}

void TestScreenKey::transparentStaysUntouched()
{
    QImage p = filled(QSize(8, 8), 0xff00ff00u);
    p.setPixel(3, 3, 0x00000000u);
    // Shrink and feather of 2 both look at neighbouring pixels, yet a pixel that was empty must
    // gain neither alpha nor colour from them.
    const QImage out = run(p, keyTool(true, 50, 30, 100, 2, 2));
    QCOMPARE(word(out, 3, 3), 0u);
}

void TestScreenKey::showMatteIsGrey()
{
    // With the last setting at 1 the matte itself is the picture: black for backing and white for
    // subject, both opaque, so even keyed pixels have alpha 255 here.
    const QImage out = run(subjectOn(0xff10e020u), keyTool(true, 50, 30, 60, 0, 0, 1));
    QCOMPARE(word(out, 2, 2), 0xff000000u);
    QCOMPARE(word(out, 20, 20), 0xffffffffu);
}

void TestScreenKey::radiiAtScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("edgeChanged");
    QTest::newRow("half size rounds 0.5 up to 1") << 0.5 << true;
    QTest::newRow("0.4 rounds to 0: no shrink, no feather") << 0.4 << false;
}

void TestScreenKey::radiiAtScale()
{
    QFETCH(double, scale);
    QFETCH(bool, edgeChanged);
    const QImage source = subjectOn(0xff10e020u);
    // The reference has both radii at 0, so a scaled radius that rounds to 0 must reproduce it
    // exactly.
    const QImage hard = run(source, keyTool(true, 50, 30, 60, 0, 0), 1);
    const QImage soft = run(source, keyTool(true, 50, 30, 60, 1, 1), scale);
    // Makes sure the edge pixel starts out opaque; otherwise the drop in alpha checked below would
    // prove nothing.
    QCOMPARE(word(hard, 10, 20) >> 24, 255u);
    QCOMPARE(soft != hard, edgeChanged);
    if (edgeChanged)
        QVERIFY((word(soft, 10, 20) >> 24) < 255);
}

void TestScreenKey::greenAndBlueAreOneKeyer()
{
    // The blue keyer on a picture with green and blue swapped gives the swapped result.
    QImage g = subjectOn(0xff10e020u), b(g.size(), QImage::Format_ARGB32_Premultiplied);
    const auto swap = [](const QImage &from, QImage &to) {
        for (int y = 0; y < from.height(); ++y)
            for (int x = 0; x < from.width(); ++x) {
                const QRgb p = from.pixel(x, y);
                to.setPixel(x, y, qPremultiply(qRgba(qRed(p), qBlue(p), qGreen(p), qAlpha(p))));
            }
    };
    swap(g, b);
    // Shrink and feather are on, so the matte's neighbourhood steps are compared as well as the
    // key.
    const QImage keyedGreen = run(g, keyTool(true, 50, 30, 60, 1, 1));
    const QImage keyedBlue = run(b, keyTool(false, 50, 30, 60, 1, 1));
    QImage back(g.size(), QImage::Format_ARGB32_Premultiplied);
    swap(keyedBlue, back);
    // Only alpha is compared, pixel for pixel.
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            QCOMPARE(word(back, x, y) >> 24, word(keyedGreen, x, y) >> 24);
}

QTEST_GUILESS_MAIN(TestScreenKey)
#include "tst_screenkey.moc"
