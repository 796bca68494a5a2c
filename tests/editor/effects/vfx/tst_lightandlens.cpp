/*
 * Tests the volumetric light and photoreal looks on small synthetic pictures. Each test builds a
 * flat or striped source, passes it with six control values through run() to afx::runVfx, and
 * compares pixels of the result with the source. The order of the six values is fixed by the tool,
 * so a test singles out one control by setting the others to zero.
 */
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/vfxtools.h"

#include <QPainter>
#include <QtTest>

using namespace editor;

using Values = std::array<double, 6>;

class TestLightAndLens : public QObject
{
    Q_OBJECT

private slots:
    void volumetricCoverage_data();
    void volumetricCoverage();
    void raysTowardsTheSource();
    void fogGlowOnADarkPicture();
    void photorealAllZero();
    void depthRowsSharp_data();
    void depthRowsSharp();
    void fringesLeaveTheCentre();
};

namespace {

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

QImage filled(QSize size, QRgb premultiplied)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(premultiplied);
    return p;
}

// Vertical bars three pixels wide, the same in each row. Sideways blur or colour shift alters
// them, whereas a flat picture would hide both.
QImage stripes(QSize size)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            p.setPixel(x, y, (x / 3) % 2 ? 0xffe0e0e0u : 0xff202020u);
    return p;
}

} // namespace

void TestLightAndLens::volumetricCoverage_data()
{
    QTest::addColumn<uint>("pixel");
    // Dark, no fog: no light falls anywhere.
    QTest::newRow("opaque unchanged") << 0xff141414u;
    // At alpha 0x80 the stored 0x0a stands for about 0x14 (10 * 255 / 128), the same dark grey as
    // in the opaque row.
    QTest::newRow("semi-transparent keeps its colour") << 0x800a0a0au;
    QTest::newRow("transparent stays transparent") << 0x00000000u;
}

void TestLightAndLens::volumetricCoverage()
{
    QFETCH(uint, pixel);
    const QImage source = filled(QSize(160, 90), pixel);
    QCOMPARE(run(QStringLiteral("volumetric"), {20, -35, 60, 60, 60, 0}, source), source);
}

void TestLightAndLens::raysTowardsTheSource()
{
    // A bright square low on the left, the source high on the right.
    QImage p = filled(QSize(320, 180), 0xff101010u);
    // The painter is a temporary and ends with this statement, so the pixel below can be set with
    // no painter still active on the image.
    QPainter(&p).fillRect(QRect(40, 110, 40, 40), Qt::white);
    p.setPixel(300, 170, 0x80080808u);
    const QImage out = run(QStringLiteral("volumetric"), {30, -40, 100, 100, 20, 0}, p);
    // Rays stream from the square away from the source; air whose path to the source misses it stays dark.
    QVERIFY(qRed(out.pixel(20, 165)) > 0x30);
    QCOMPARE(out.pixel(250, 150), p.pixel(250, 150));
    // Alpha never changes, and colour never exceeds it.
    QCOMPARE(qAlpha(out.pixel(300, 170)), 0x80);
    QVERIFY(qRed(out.pixel(300, 170)) <= 0x80);
}

void TestLightAndLens::fogGlowOnADarkPicture()
{
    const QImage dark = filled(QSize(160, 90), 0xff000000u);
    // The last value is the fog. On a black picture there is nothing bright to make rays, so the
    // glow must come from the fog itself: warm, and strongest at the source in the middle.
    const QImage out = run(QStringLiteral("volumetric"), {0, 0, 60, 60, 60, 100}, dark);
    const QRgb centre = out.pixel(80, 45);
    QVERIFY(qRed(centre) > 60);
    QVERIFY(qRed(centre) >= qGreen(centre) && qGreen(centre) >= qBlue(centre));
    QVERIFY(qRed(out.pixel(2, 2)) < qRed(centre));
}

void TestLightAndLens::photorealAllZero()
{
    const QImage source = stripes(QSize(120, 80));
    // The time of 1.3 s makes sure that nothing moving gets in while every control is zero.
    QCOMPARE(run(QStringLiteral("photoreal"), {0, 0, 0, 0, 0, 0}, source, 1.3), source);
}

void TestLightAndLens::depthRowsSharp_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("sharp");
    // 200 rows: sharp from 43 % (86) to 67 % (134).
    QTest::newRow("43 %") << 86 << true;
    QTest::newRow("55 %") << 110 << true;
    QTest::newRow("67 %") << 134 << true;
    QTest::newRow("top") << 2 << false;
    QTest::newRow("bottom") << 198 << false;
    QTest::newRow("30 %") << 60 << false;
}

void TestLightAndLens::depthRowsSharp()
{
    QFETCH(int, row);
    QFETCH(bool, sharp);
    const QImage source = stripes(QSize(120, 200));
    const QImage out = run(QStringLiteral("photoreal"), {0, 0, 0, 0, 0, 100}, source);
    bool same = true;
    // A sharp row must match in all 120 pixels; one differing pixel is enough to count as blurred.
    for (int x = 0; x < 120; ++x)
        same = same && out.pixel(x, row) == source.pixel(x, row);
    QCOMPARE(same, sharp);
}

void TestLightAndLens::fringesLeaveTheCentre()
{
    // Odd sides give an exact middle pixel, (60, 40), where the colour fringes have no offset. The
    // second check keeps an effect that does nothing from passing.
    const QImage source = stripes(QSize(121, 81));
    const QImage out = run(QStringLiteral("photoreal"), {0, 0, 100, 0, 0, 0}, source);
    QCOMPARE(out.pixel(60, 40), source.pixel(60, 40));
    QVERIFY(out != source);
}

QTEST_MAIN(TestLightAndLens)
#include "tst_lightandlens.moc"
