/*
 * Checks the face and body tools by running each on a small made-up picture through afx::runVfx
 * and reading a few chosen pixels; tinted() is called directly. Flat pictures make a change of
 * alpha or colour easy to predict, while the ramp reveals pixels that have moved. Settings go in
 * as six plain numbers whose meaning depends on the tool, so the order in each list matters.
 */
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/vfxtools.h"

#include <QPainter>
#include <QtTest>

using namespace editor;

using Values = std::array<double, 6>;

class TestFaceTools : public QObject
{
    Q_OBJECT

private slots:
    void faceOvalEdge_data();
    void faceOvalEdge();
    void doublesStandBehind_data();
    void doublesStandBehind();
    void doublesWithoutOpaquePixels();
    void deAgingArea_data();
    void deAgingArea();
    void deAgingSmoothsSkinKeepsEdges();
    void morphTimeline_data();
    void morphTimeline();
    void tintedKeepsAlpha();
};

namespace {

// Replaces all six default values, so a test has to spell out those it does not care about too.
// The result is a null image if runVfx returns false.
QImage run(const QString &id, Values values, QImage picture, double t = 0, double scale = 1)
{
    FxTool tool = afx::defaultTool(afx::toolIndex(id));
    tool.v = values;
    afx::Ctx c;
    c.img = &picture;
    c.tool = &tool;
    c.t = t;
    c.scale = scale;
    if (!afx::runVfx(c))
        return {};
    return picture;
}

QImage filled(QSize size, QRgb colour)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(colour);
    return p;
}

// Neighbouring pixels differ in colour, so even a shift by one pixel changes the picture.
QImage ramp(QSize size)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            p.setPixel(x, y, qRgb((x * 3) & 255, (y * 5) & 255, ((x + y) * 2) & 255));
    return p;
}

} // namespace

void TestFaceTools::faceOvalEdge_data()
{
    QTest::addColumn<double>("feather");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // A circle of radius 50 round (100, 100); r = (x + 0.5 - 100) / 50 along the middle row.
    QTest::newRow("feather 0: kept at 0.97") << 0.0 << 148 << 255 << 255;
    // (149.5 - 100) / 50 = 0.99. Even without feather the rim has a narrow soft band, where alpha
    // is about half, 128 give or take 8.
    QTest::newRow("feather 0: half at 0.99") << 0.0 << 149 << 120 << 136;
    QTest::newRow("outside") << 0.0 << 160 << 0 << 0;
    QTest::newRow("feather 100: kept at 0.45") << 100.0 << 122 << 255 << 255;
    // Feather moves the start of the fade inwards: x 122 gives 22.5 / 50 = 0.45 and is still full,
    // x 129 gives 29.5 / 50 = 0.59 and is partly faded.
    QTest::newRow("feather 100: fading at 0.59") << 100.0 << 129 << 150 << 254;
}

void TestFaceTools::faceOvalEdge()
{
    QFETCH(double, feather);
    QFETCH(int, x);
    QFETCH(int, low);
    QFETCH(int, high);
    const QImage out =
        run(QStringLiteral("faceReplace"), {0, 0, 50, 50, 30, feather}, filled(QSize(200, 200), 0xff806040u));
    const int a = qAlpha(out.pixel(x, 100));
    QVERIFY2(a >= low && a <= high, qPrintable(QString::number(a)));
}

void TestFaceTools::doublesStandBehind_data()
{
    QTest::addColumn<double>("step");
    QTest::newRow("smaller") << 90.0;
    QTest::newRow("larger, still behind") << 120.0;
}

void TestFaceTools::doublesStandBehind()
{
    QFETCH(double, step);
    QImage subject = filled(QSize(300, 200), 0);
    // The subject covers x 130 to 169 and reaches down to the last row, with its middle at 150. A
    // spacing of 22 % of 300 is 66 pixels, which puts the copies at 216 and 84.
    QPainter(&subject).fillRect(QRect(130, 100, 40, 100), QColor(200, 40, 40));
    const QImage out = run(QStringLiteral("digitalDouble"), {2, 22, 0, step, 0, 0}, subject);
    // The subject must cover its copies even when they are larger than it is.
    QCOMPARE(out.pixel(150, 150), subject.pixel(150, 150));
    // Copy 1 stands 66 px to the right, copy 2 as far to the left, on the same baseline.
    QCOMPARE(qAlpha(out.pixel(216, 190)), 255);
    QCOMPARE(qAlpha(out.pixel(84, 190)), 255);
    // Only two copies were asked for, so nothing may stand further out.
    QCOMPARE(qAlpha(out.pixel(10, 190)), 0);
}

void TestFaceTools::doublesWithoutOpaquePixels()
{
    // Nothing above alpha 128: the copies stand on the whole picture's bottom centre.
    const QImage faint = filled(QSize(100, 60), 0x40101010u);
    const QImage out = run(QStringLiteral("digitalDouble"), {1, 10, 0, 100, 0, 0}, faint);
    // The picture alone has alpha 0x40, so a higher value here means that a copy lies behind it. A
    // copy at full strength would give 64 + 64 x 191 / 255 = 112.
    QVERIFY(qAlpha(out.pixel(50, 30)) > 0x40);
}

void TestFaceTools::deAgingArea_data()
{
    QTest::addColumn<uint>("colour");
    QTest::addColumn<double>("area");
    QTest::addColumn<uint>("shown");
    QTest::newRow("whole picture, flat: all white") << 0xff2040c0u << 1.0 << 0xffffffffu;
    QTest::newRow("skin only, blue: black") << 0xff2040c0u << 0.0 << 0xff000000u;
}

void TestFaceTools::deAgingArea()
{
    QFETCH(uint, colour);
    QFETCH(double, area);
    QFETCH(uint, shown);
    // With the last value at 1 the tool returns the area it works on instead of the finished
    // picture: white where it acts, black where it does not.
    const QImage out = run(QStringLiteral("deAging"), {50, 30, 20, 40, area, 1}, filled(QSize(80, 80), colour));
    QCOMPARE(uint(out.pixel(40, 40)), shown);
}

void TestFaceTools::deAgingSmoothsSkinKeepsEdges()
{
    // Skin with fine speckle: the speckle shrinks; a hard dark edge keeps its contrast.
    QImage p = filled(QSize(120, 120), qRgb(220, 170, 140));
    // Speckles sit on even columns and rows of the upper half, so (10, 10) is one and (11, 10) is
    // plain skin: the difference before is 220 - 210 = 10.
    for (int y = 0; y < 60; y += 2)
        for (int x = 0; x < 120; x += 2)
            p.setPixel(x, y, qRgb(210, 160, 130));
    QPainter(&p).fillRect(QRect(60, 60, 60, 60), QColor(30, 20, 20));
    const QImage out = run(QStringLiteral("deAging"), {100, 0, 0, 0, 0, 0}, p);
    const int before = std::abs(qRed(p.pixel(10, 10)) - qRed(p.pixel(11, 10)));
    const int after = std::abs(qRed(out.pixel(10, 10)) - qRed(out.pixel(11, 10)));
    QVERIFY2(after < before, qPrintable(QStringLiteral("%1 %2").arg(before).arg(after)));
    // This pixel lies well inside the dark block, 40 pixels from its edges, and must come back
    // exactly as it was.
    QCOMPARE(out.pixel(100, 100), p.pixel(100, 100));
}

void TestFaceTools::morphTimeline_data()
{
    QTest::addColumn<double>("direction");
    QTest::addColumn<double>("t");
    QTest::addColumn<bool>("plain");
    // Start 1 s, length 2 s.
    QTest::newRow("into: before the start") << 0.0 << 0.5 << true;
    QTest::newRow("into: after") << 0.0 << 3.5 << false;
    QTest::newRow("out of: before the start, full shape") << 1.0 << 0.5 << false;
    QTest::newRow("out of: after, plain") << 1.0 << 3.5 << true;
    QTest::newRow("into and back: start") << 2.0 << 0.5 << true;
    QTest::newRow("into and back: half way") << 2.0 << 2.0 << false;
    QTest::newRow("into and back: end") << 2.0 << 3.5 << true;
}

void TestFaceTools::morphTimeline()
{
    QFETCH(double, direction);
    QFETCH(double, t);
    QFETCH(bool, plain);
    const QImage source = ramp(QSize(120, 90));
    // The timeline has to hold for each shape from 0 to 5, not just for one of them.
    for (int shape = 0; shape < 6; ++shape) {
        const QImage out = run(QStringLiteral("morphing"), {double(shape), 60, 1, 2, direction, 60}, source, t);
        QCOMPARE(out == source, plain);
    }
}

void TestFaceTools::tintedKeepsAlpha()
{
    const QImage half = filled(QSize(4, 4), 0x80400000u);
    const QImage out = afx::tinted(half, QColor(0, 0, 255), 0.5f);
    QCOMPARE(qAlpha(out.pixel(1, 1)), 0x80);
    // Colours are stored multiplied by alpha 0x80, so full blue is 0x80 here. Half way from red
    // 0x40 to blue 0x80 is red 0x20 and blue 0x40.
    QCOMPARE(out.pixel(1, 1), 0x80200040u);
    // A clear pixel has to stay 0 even at full strength, since a stored colour may not exceed its
    // alpha.
    QCOMPARE(afx::tinted(filled(QSize(2, 2), 0), Qt::white, 1).pixel(0, 0), 0u);
}

QTEST_MAIN(TestFaceTools)
#include "tst_facetools.moc"
