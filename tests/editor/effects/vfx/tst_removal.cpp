/*
 * Checks the tools that take an object or a wire out of a picture and fill its place from what
 * surrounds it. Tests of a whole tool go through run(), which wraps a picture in a Ctx and calls
 * runVfx. The rest call paintOut, pushPull and grainLevel directly, to reach cases such as a fill
 * with nothing to fill from. Results are compared exactly, because the source pictures come out
 * the same on each call.
 */
#include "editor/effects/afx.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/vfxtools.h"

#include <QPainter>
#include <QtTest>

using namespace editor;

using Values = std::array<double, 6>;

// Qt Test runs the private slots in the order declared. wireHalfWidth_data is not a test itself:
// it fills the table from which wireHalfWidth runs once per row.
class TestRemoval : public QObject
{
    Q_OBJECT

private slots:
    void flatFillWithoutGrain();
    void ovalOutsideLeavesThePicture();
    void nothingKnownTurnsTransparent();
    void wireHalfWidth_data();
    void wireHalfWidth();
    void holeOfOnePixel();
    void grainLevels();
    void grainFollowsTheFrame();
};

namespace {

// The picture comes in by value and c.img points at that copy, so the caller's image stays as it
// was and can serve as the reference. A refused tool gives a null image, which equals no real
// picture.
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

QImage flat(QSize size = QSize(160, 120))
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(qRgb(128, 128, 128));
    return p;
}

QImage noisy(QSize size = QSize(160, 120))
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // The level depends on the position alone, so two calls give the same noise.
            const int n = int(afx::hash01(uint32_t(x * 131 + y * 977)) * 60);
            p.setPixel(x, y, qRgb(100 + n, 100 + n, 100 + n));
        }
    return p;
}

} // namespace

void TestRemoval::flatFillWithoutGrain()
{
    QImage p = flat();
    QPainter(&p).fillRect(QRect(70, 50, 20, 20), QColor(20, 30, 200));
    // The square's surroundings are one single grey and their grain level is 0, so the filled
    // picture must equal flat() to the last bit.
    const QImage out = run(QStringLiteral("objectRemoval"), {0, 0, 25, 40, 40, 100}, p);
    QCOMPARE(out, flat());
}

void TestRemoval::ovalOutsideLeavesThePicture()
{
    const QImage p = noisy();
    // The oval lies past the right edge even with its margins.
    FxTool tool = afx::defaultTool(afx::toolIndex(QStringLiteral("objectRemoval")));
    tool.v = {50, 0, 1, 1, 0, 30};
    QImage wide = p;
    afx::Ctx c;
    c.img = &wide;
    c.tool = &tool;
    // The mask is 1 at each pixel, so only the rectangle, starting at x 400 on a picture 160 wide,
    // keeps the fill off the picture.
    const auto outside = [](float, float) { return 1.f; };
    afx::paintOut(c, outside, QRect(400, 10, 20, 20), 0);
    QCOMPARE(wide, p);
}

void TestRemoval::nothingKnownTurnsTransparent()
{
    // With the mask 1 over the whole rectangle no pixel is left to fill from, and the result is
    // the word 0 instead of leftover noise.
    QImage p = noisy(QSize(40, 30));
    afx::Ctx c;
    FxTool tool;
    c.img = &p;
    c.tool = &tool;
    afx::paintOut(
        c, [](float, float) { return 1.f; }, p.rect(), 0);
    QCOMPARE(p.pixel(20, 15), 0u);
}

void TestRemoval::wireHalfWidth_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("gone");
    // A mark 2.5 px from the wire: inside hw 3 at scale 1; at 0.5 hw is 2 and some of it is left.
    QTest::newRow("scale 1, hw 3") << 1.0 << true;
    QTest::newRow("scale 0.5, hw 2") << 0.5 << false;
}

void TestRemoval::wireHalfWidth()
{
    QFETCH(double, scale);
    QFETCH(bool, gone);
    QImage p = flat();
    // The wire runs down the middle column (x 80, a centre line at 80.0).
    for (int y = 0; y < 120; ++y)
        p.setPixel(80, y, qRgb(0, 0, 0));
    p.setPixel(82, 60, qRgb(255, 0, 0)); // its centre is 2.5 px from the line
    // Both rows fit a half width of 4 x scale / 2 + 1: 3 at scale 1 and 2 at 0.5.
    const QImage out = run(QStringLiteral("wireRemoval"), {0, -50, 0, 50, 4, 0}, p, 0, scale);
    QCOMPARE(out.pixel(80, 60), qRgb(128, 128, 128));
    QCOMPARE(out.pixel(82, 60) == qRgb(128, 128, 128), gone);
}

void TestRemoval::holeOfOnePixel()
{
    // A 4 x 4 ramp (red = 10 x column) missing (1, 1).
    std::vector<float> colour(16 * 4, 0.f), known(16, 1.f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            colour[size_t(y * 4 + x) * 4] = float(x * 10);
            colour[size_t(y * 4 + x) * 4 + 3] = 255;
        }
    known[5] = 0;
    // A value off the ramp in the missing pixel: if it leaked into the averages, the result below
    // would shift.
    colour[5 * 4] = 99;
    // Reading at (0.25, 0.25) gives 0.75 x 3.33 + 0.25 x 25 = 8.75 above, 0.75 x 5 + 0.25 x 25 =
    // 10 below, and 0.75 x 8.75 + 0.25 x 10 = 9.0625.
    afx::pushPull(colour, known, 4, 4);
    // The first coarse level's cells: 3.33, 25 above, 5, 25 below, read at (0.25, 0.25).
    QCOMPARE(qRound(colour[5 * 4] * 10000), qRound(9.0625 * 10000));
    QCOMPARE(colour[5 * 4 + 3], 255.f);
    // Known pixels keep their value; only holes are written.
    QCOMPARE(colour[4 * 4], 0.f);
    for (float k : known)
        QCOMPARE(k, 1.f);
}

void TestRemoval::grainLevels()
{
    QCOMPARE(afx::grainLevel(flat(), QRect(10, 10, 50, 50)), 0.f);
    QVERIFY(afx::grainLevel(noisy(), QRect(10, 10, 50, 50)) > 0.05f);
    // A rectangle wholly outside the picture has nothing to measure and counts as no grain.
    QCOMPARE(afx::grainLevel(noisy(), QRect(500, 500, 5, 5)), 0.f);
}

void TestRemoval::grainFollowsTheFrame()
{
    const QImage p = noisy();
    const Values v{0, 0, 20, 30, 40, 100};
    const QImage a = run(QStringLiteral("objectRemoval"), v, p, 0.01);
    // In steps of 1/30 s, 0.01 and 0.02 both fall in step 0 (0.3 and 0.6), while 0.034 is already
    // in step 1 (1.02).
    QCOMPARE(run(QStringLiteral("objectRemoval"), v, p, 0.02), a);
    QVERIFY(run(QStringLiteral("objectRemoval"), v, p, 0.034) != a);
    // Rules out a tool that does nothing, which would pass the equality above.
    QVERIFY(a != p);
}

QTEST_MAIN(TestRemoval)
#include "tst_removal.moc"
