// The pattern routines: the premultiplied pixel, the field's size, the cell
// and metaball pixels without seeds, the growing tree and the guide grid.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/patternhelpers.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace editor;

// Calls the pattern routines directly, with a context filled in by hand, and compares the numbers
// or pixels that come back. The per-pixel routines take a position in a small field plus the
// field's size and return one premultiplied ARGB value, so they run with no painter at all. The
// routines that paint get a painter on a cleared image; where pixels are read back, that painter
// lives in its own block and has ended by then.
class TestPatternHelpers : public QObject
{
    Q_OBJECT

private slots:
    void premultiplied_data();
    void premultiplied();
    void fieldSize_data();
    void fieldSize();
    void fieldCoversTheFrame();
    void noSeeds();
    void metaballCore();
    void marbleOpaqueAndTimed();
    void branchGrowth_data();
    void branchGrowth();
    void swayBranchGrows();
    void guideGridStrength_data();
    void guideGridStrength();
};

namespace {

// Sets only the fields written here; the rest keep the defaults of Ctx. The scale is relative to a
// 1920 wide frame, so a 480 wide image gets 0.25. A null painter is accepted because it is only
// stored, which suits the routines that merely return a pixel.
Ctx contextOn(QPainter *p, QSize size, double t = 1)
{
    Ctx c;
    c.painter = p;
    c.t = t;
    c.width = size.width();
    c.height = size.height();
    c.scale = size.width() / 1920.0;
    c.centre = QPointF(size.width() / 2.0, size.height() / 2.0);
    c.colour = QColor(0x3a, 0xa0, 0xff);
    return c;
}

// The fill matters: a new QImage has undefined pixels, and the tests below count on alpha 0
// wherever nothing was drawn.
QImage blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

void TestPatternHelpers::premultiplied_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<uint>("pixel");
    // 255 x 0.5 is 127.5 and is cut, not rounded, to 127 (0x7f). Red is multiplied by the same
    // alpha, so both bytes are equal.
    QTest::newRow("red at 0.5") << QColor(Qt::red) << 0.5 << 0x7f7f0000u;
    QTest::newRow("red at 2: clamped") << QColor(Qt::red) << 2.0 << 0xffff0000u;
    // The colour carries alpha 10, yet the pixel must come out opaque: only the separate alpha
    // argument counts.
    QTest::newRow("own alpha ignored") << QColor(0, 255, 0, 10) << 1.0 << 0xff00ff00u;
    QTest::newRow("negative alpha") << QColor(Qt::white) << -1.0 << 0u;
    // NaN fails every comparison, so an ordinary clamp lets it through; this row requires it to
    // end as an empty pixel.
    QTest::newRow("NaN alpha") << QColor(Qt::white) << std::nan("") << 0u;
}

void TestPatternHelpers::premultiplied()
{
    QFETCH(QColor, colour);
    QFETCH(double, alpha);
    QFETCH(uint, pixel);
    QCOMPARE(uint(premultipliedPixel(colour, alpha)), pixel);
}

void TestPatternHelpers::fieldSize_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("rows");
    // The field is 200 columns wide and its rows follow the frame's shape, cut to a whole number:
    // 200 x 1080 / 1920 = 112.5 gives 112, and the portrait frame's 355.6 gives 355. The very wide
    // frame works out at 0.1 and is held at one row.
    QTest::newRow("16:9") << QSize(1920, 1080) << 112;
    QTest::newRow("1 x 1: 200 rows") << QSize(1, 1) << 200;
    QTest::newRow("very wide: one row") << QSize(20000, 10) << 1;
    QTest::newRow("portrait") << QSize(1080, 1920) << 355;
    QTest::newRow("small") << QSize(176, 99) << 112;
}

void TestPatternHelpers::fieldSize()
{
    QFETCH(QSize, frame);
    QFETCH(int, rows);
    QCOMPARE(pixelFieldHeight(frame.width(), frame.height()), rows);
    QImage image = blank(frame);
    QPainter p(&image);
    const Ctx c = contextOn(&p, frame);
    int seenWidth = 0, seenHeight = 0, calls = 0;
    // Returning 0 draws nothing; the function is there to record the size it is told and to count
    // its calls. One call for each field pixel is expected, 200 x 112 = 22400 for a 16:9 frame.
    drawPixelField(c, 1, [&](int, int, int w, int h) {
        seenWidth = w;
        seenHeight = h;
        ++calls;
        return 0u;
    });
    QCOMPARE(seenWidth, 200);
    QCOMPARE(seenHeight, rows);
    QCOMPARE(calls, 200 * rows);
}

void TestPatternHelpers::fieldCoversTheFrame()
{
    // The 200 column field is stretched over 480 x 270. Opposite corners must be pure red, so the
    // stretch may leave neither a gap nor a soft edge at the border.
    QImage image = blank(QSize(480, 270));
    {
        QPainter p(&image);
        drawPixelField(contextOn(&p, image.size()), 1, [](int, int, int, int) { return 0xffff0000u; });
    }
    QCOMPARE(image.pixel(0, 0), 0xffff0000u);
    QCOMPARE(image.pixel(479, 269), 0xffff0000u);
    QImage faded = blank(QSize(480, 270));
    {
        QPainter p(&faded);
        drawPixelField(contextOn(&p, faded.size()), 0.5, [](int, int, int, int) { return 0xffff0000u; });
    }
    // Half of 255 is 127.5, so 127 and 128 are both fair results; the tolerance of 1 covers either
    // rounding.
    QVERIFY(std::abs(qAlpha(faded.pixel(240, 135)) - 128) <= 1);
}

void TestPatternHelpers::noSeeds()
{
    const Ctx c = contextOn(nullptr, QSize(1920, 1080));
    // The two routines answer an empty seed list differently: the cell pattern is opaque white,
    // the metaballs are fully transparent.
    QCOMPARE(uint(cellEdgePixel({}, c, 10, 10, 200, 112)), 0xffffffffu);
    QCOMPARE(uint(metaballPixel({}, Qt::white, c, 10, 10, 200, 112)), 0u);
}

void TestPatternHelpers::metaballCore()
{
    // Seeds are fractions of the field: (0.5, 0.5) on 200 x 112 lands on pixel (100, 56), the one
    // read first.
    const Ctx c = contextOn(nullptr, QSize(1920, 1080));
    // On the seed the field is 90: the core colour at full alpha; far away nothing.
    QCOMPARE(uint(metaballPixel({QPointF(0.5, 0.5)}, Qt::red, c, 100, 56, 200, 112)), 0xffff0000u);
    QCOMPARE(uint(metaballPixel({QPointF(0.5, 0.5)}, Qt::red, c, 0, 0, 200, 112)), 0u);
    // On a seed the cell pattern has its faint glow in the clip's colour.
    const quint32 cell = cellEdgePixel({QPointF(0.5, 0.5), QPointF(0.1, 0.1)}, c, 100, 56, 200, 112);
    // 255 x 0.15 is 38.25, cut to 38.
    QCOMPARE(qAlpha(cell), int(255 * 0.15));
}

void TestPatternHelpers::marbleOpaqueAndTimed()
{
    // The two contexts differ only in time, so a changed pixel can come from nothing else.
    const Ctx a = contextOn(nullptr, QSize(1920, 1080), 0);
    const Ctx b = contextOn(nullptr, QSize(1920, 1080), 3);
    bool moved = false;
    for (int x = 0; x < 200; x += 7) {
        QCOMPARE(qAlpha(marblePixel(a, x, 30, 200, 112)), 255);
        // One differing sample is enough, since a single pixel may happen to have the same colour
        // at both times.
        moved = moved || marblePixel(a, x, 30, 200, 112) != marblePixel(b, x, 30, 200, 112);
    }
    QVERIFY(moved);
    QCOMPARE(marblePixel(a, 40, 30, 200, 112), marblePixel(a, 40, 30, 200, 112));
}

void TestPatternHelpers::branchGrowth_data()
{
    // Growth is counted in levels of the tree: 1 is the finished trunk, and each further 1
    // finishes another generation of children. The top is the expected highest row with ink, and a
    // negative one means that nothing may be drawn.
    QTest::addColumn<double>("growth");
    QTest::addColumn<double>("top");
    // Trunk 200 long pointing up from y = 900; children 0.74 and 0.7 as long.
    QTest::newRow("0.5: half the trunk") << 0.5 << 800.0;
    QTest::newRow("0: nothing") << 0.0 << -1.0;
    QTest::newRow("1: the trunk") << 1.0 << 700.0;
    // This 0.0 is never compared. It only has to be non-negative; the test works out the real
    // height for growth of 2 and more.
    QTest::newRow("2.5: two levels and half the third") << 2.5 << 0.0;
}

void TestPatternHelpers::branchGrowth()
{
    QFETCH(double, growth);
    QFETCH(double, top);
    QImage image = blank(QSize(1920, 1080));
    {
        QPainter p(&image);
        drawBranch(p, QPointF(960, 900), -M_PI / 2, 200, 10, growth, 0, Qt::red, 0.5);
    }
    int highest = -1;
    // Rows are searched downwards from the top, so the first ink found is the highest, and -1
    // survives on an empty image.
    for (int y = 0; y < 1080 && highest < 0; ++y) {
        for (int x = 0; x < 1920; ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                highest = y;
                break;
            }
        }
    }
    if (top < 0) {
        QCOMPARE(highest, -1);
    } else if (growth < 2) {
        // The drawn line has thickness, so its ink may begin a few pixels away from the end of its
        // centre line.
        QVERIFY2(std::abs(highest - top) <= 6, qPrintable(QString::number(highest)));
    } else {
        // Highest: the left child (148 long at 0.42 rad from up), then its right child, half of 0.7 x 148 at 0.04.
        const double l3 = 700 - 148 * std::cos(0.42) - 0.5 * 0.7 * 148 * std::cos(0.04);
        // In numbers: 700 - 135.1 - 51.8 is about row 513.
        QVERIFY2(std::abs(highest - l3) <= 6, qPrintable(QString::number(highest)));
    }
}

void TestPatternHelpers::swayBranchGrows()
{
    // Both trees use the same moment, so they differ by growth and not by sway.
    QImage a = blank(QSize(480, 270));
    QImage b = blank(QSize(480, 270));
    {
        QPainter p(&a);
        swayBranch(contextOn(&p, a.size()), QPointF(240, 260), -M_PI / 2, 60, 6, 1);
    }
    {
        QPainter p(&b);
        swayBranch(contextOn(&p, b.size()), QPointF(240, 260), -M_PI / 2, 60, 6, 3);
    }
    QVERIFY(a != b);
    QImage none = blank(QSize(480, 270));
    {
        QPainter p(&none);
        swayBranch(contextOn(&p, none.size()), QPointF(240, 260), -M_PI / 2, 60, 0, 3);
    }
    // With 0 in place of the 6, nothing may be painted, even at growth 3.
    QCOMPARE(none, blank(QSize(480, 270)));
}

void TestPatternHelpers::guideGridStrength_data()
{
    QTest::addColumn<double>("strength");
    QTest::addColumn<int>("alpha");
    QTest::newRow("0: transparent") << 0.0 << 0;
    QTest::newRow("20: clamped to opaque") << 20.0 << 255;
}

void TestPatternHelpers::guideGridStrength()
{
    QFETCH(double, strength);
    QFETCH(int, alpha);
    QImage image = blank(QSize(1920, 1080));
    {
        QPainter p(&image);
        drawGuideGrid(contextOn(&p, image.size()), strength);
    }
    // A line passes through the centre column.
    int strongest = 0;
    // The centre, x = 960, is the border between columns 959 and 960, so the line may fall on
    // either or be shared by both. The strongest of four columns is taken for that reason.
    for (int x = 958; x <= 961; ++x)
        strongest = std::max(strongest, qAlpha(image.pixel(x, 100)));
    QCOMPARE(strongest, alpha);
}

QTEST_MAIN(TestPatternHelpers)
#include "tst_patternhelpers.moc"
