/*
 * Tests the blending of two frames at a fraction t, either as a weighted mix or along estimated
 * motion, and the motion field behind the second form. A hashed pattern gives the motion search
 * distinct detail, and drawing it shifted by a known number of pixels fixes the vector to expect.
 * The cases cover the ends of t, refused input, the exact bytes of a mix, the vectors found, and
 * equal output for one band and sixteen.
 */
#include "editor/effects/afx.h"
#include "editor/effects/frameblend.h"

#include <QtTest>

using namespace editor;

class TestFrameBlend : public QObject
{
    Q_OBJECT

private slots:
    void ends_data();
    void ends();
    void weights_data();
    void weights();
    void failures();
    void flatPairHasNoMotion();
    void narrowPictureIsPlainBlend();
    void followsAShift();
    void medianDropsAStrayVector();
    void motionFieldForwards();
    void sameBytesForAnyBandCount();
};

namespace {

QImage texture(QSize size, int shift = 0)
{
    QImage p(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Moves the pattern right by shift; the columns uncovered at the left repeat column 0.
            const int sx = std::max(x - shift, 0);
            // Each 3 × 3 block of pixels gets one hashed level. The products are unsigned, so
            // their overflow wraps and is well defined.
            const uint32_t h = uint32_t(sx / 3) * 2654435761u ^ uint32_t(y / 3) * 40503u;
            const int v = int((h >> 13) & 255);
            p.setPixel(x, y, qRgb(v, (v * 7) & 255, 255 - v));
        }
    return p;
}

// Leaves out 20 columns on each side, where a shifted texture has repeated pixels, and so needs
// pictures wider than 40. Only red is compared.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 20; x < a.width() - 20; ++x)
            sum += std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y)));
    return sum / (a.height() * (a.width() - 40));
}

} // namespace

void TestFrameBlend::ends_data()
{
    QTest::addColumn<bool>("flow");
    QTest::newRow("plain") << false;
    QTest::newRow("flow") << true;
}

void TestFrameBlend::ends()
{
    QFETCH(bool, flow);
    const QImage a = texture(QSize(96, 54)), b = texture(QSize(96, 54), 5);
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Values of t past 0 and 1 act as the ends. Even there the result is converted to
    // premultiplied ARGB, unlike a refused pair, which returns the first frame in its own format.
    QCOMPARE(blendFrames(a, b, 0, flow), pa);
    QCOMPARE(blendFrames(a, b, -2, flow), pa);
    QCOMPARE(blendFrames(a, b, 1, flow), pb);
    QCOMPARE(blendFrames(a, b, 3, flow), pb);
}

void TestFrameBlend::weights_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<QRgb>("first");
    QTest::addColumn<QRgb>("second");
    QTest::addColumn<QRgb>("expected");
    // The weight is 128 of 256 and 255 × 128 / 256 = 127.5 is stored as 127: the fraction is
    // dropped. Alpha mixes just as the colours do.
    QTest::newRow("half") << 0.5 << qRgba(255, 255, 255, 255) << qRgba(0, 0, 0, 0) << qRgba(127, 127, 127, 127);
    // 0.3 × 256 = 76.8: weight 77.
    QTest::newRow("0.3") << 0.3 << qRgba(0, 0, 0, 255) << qRgba(255, 255, 255, 255) << qRgba(76, 76, 76, 255);
}

void TestFrameBlend::weights()
{
    QFETCH(double, t);
    QFETCH(QRgb, first);
    QFETCH(QRgb, second);
    QImage a(16, 16, QImage::Format_ARGB32_Premultiplied), b(16, 16, QImage::Format_ARGB32_Premultiplied);
    // fill() with an integer writes the stored pixel value, so the row's colours count as already
    // premultiplied.
    a.fill(first);
    b.fill(second);
    const QImage out = blendFrames(a, b, t, false);
    QFETCH(QRgb, expected);
    // The bytes as stored: premultiplied.
    QCOMPARE(reinterpret_cast<const QRgb *>(out.constScanLine(3))[3], expected);
}

void TestFrameBlend::failures()
{
    const QImage a = texture(QSize(32, 18));
    QVERIFY(blendFrames(QImage(), a, 0.5, true).isNull());
    // A null or differently sized second frame gives back the first; only a null first frame gives
    // a null result.
    QCOMPARE(blendFrames(a, QImage(), 0.5, true), a);
    QCOMPARE(blendFrames(a, texture(QSize(30, 18)), 0.5, false), a);
    QCOMPARE(blendFrames(a, QImage(), 0.5, true).format(), QImage::Format_RGB32);
    const FlowField empty = opticalFlowField(a, texture(QSize(30, 18)));
    QCOMPARE(empty, FlowField());
    // The field of a refused pair has a cell of 1, not 0, so dividing by it stays defined.
    QCOMPARE(empty.cell, 1.0);
}

void TestFrameBlend::flatPairHasNoMotion()
{
    QImage a(320, 180, QImage::Format_RGB32);
    a.fill(qRgb(90, 90, 90));
    const FlowField f = opticalFlowField(a, a);
    // The field is worked out at a width of 192 in blocks of 8: 192 / 8 = 24 columns, and 180
    // lines become 108, which hold 13 whole blocks. The cell is given in pixels of the full
    // picture, about 13.3.
    QCOMPARE(f.cols, 24);
    QCOMPARE(f.rows, 13);
    QCOMPARE(f.cell, 8 * 320.0 / 192);
    // In a flat picture all offsets match equally well, so the tie has to go to no motion.
    for (const QPointF &v : f.vectors)
        QCOMPARE(v, QPointF(0, 0));
}

void TestFrameBlend::narrowPictureIsPlainBlend()
{
    // Six columns can't hold a block of 8, so the flow form has to fall back to the weighted mix.
    const QImage a = texture(QSize(6, 40)), b = texture(QSize(6, 40), 2);
    QCOMPARE(blendFrames(a, b, 0.4, true), blendFrames(a, b, 0.4, false));
}

void TestFrameBlend::followsAShift()
{
    const QSize size(320, 180);
    const QImage a = texture(size), b = texture(size, 9);
    const FlowField f = opticalFlowField(a, b);
    int near = 0;
    // One step of the reduced picture is 320 / 192 = 1.67 pixels here, so a vector can't be
    // expected to hit 9 exactly.
    for (const QPointF &v : f.vectors)
        if (std::abs(v.x() - 9) <= 2.5 && std::abs(v.y()) <= 2.5)
            ++near;
    QVERIFY2(near >= f.vectors.size() * 8 / 10, qPrintable(QString::number(near)));
    const QImage moved4 = texture(size, 4).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The true middle is a shift of 4.5, for which 4 stands in. A plain mix shows both patterns at
    // once and so must lie further from it.
    QVERIFY(meanDifference(blendFrames(a, b, 0.5, true), moved4) < meanDifference(blendFrames(a, b, 0.5, false), moved4));
}

void TestFrameBlend::medianDropsAStrayVector()
{
    // A flat picture with one textured block that moves: its lone vector is filtered away.
    QImage a(192, 108, QImage::Format_RGB32), b(192, 108, QImage::Format_RGB32);
    a.fill(qRgb(90, 90, 90));
    b.fill(qRgb(90, 90, 90));
    const QImage t = texture(QSize(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // At a width of 192 nothing is reduced, and 80 and 48 are multiples of 8, so the patch
            // fills exactly one block of the first frame. It moves 3 pixels to the right.
            a.setPixel(80 + x, 48 + y, t.pixel(x, y));
            b.setPixel(83 + x, 48 + y, t.pixel(x, y));
        }
    const FlowField f = opticalFlowField(a, b);
    for (const QPointF &v : f.vectors)
        QCOMPARE(v, QPointF(0, 0));
}

void TestFrameBlend::motionFieldForwards()
{
    const QImage a = texture(QSize(320, 180)), b = texture(QSize(320, 180), 6);
    QCOMPARE(motionField(a, b), opticalFlowField(a, b));
}

void TestFrameBlend::sameBytesForAnyBandCount()
{
    const QImage a = texture(QSize(1920, 1080)), b = texture(QSize(1920, 1080), 7);
    // Both forms are run, since the flow form has a motion search besides the mix, and neither may
    // depend on how the rows are divided.
    for (bool flow : {false, true}) {
        QImage one, many;
        {
            afx::ScopedBandCount bands(1);
            one = blendFrames(a, b, 0.37, flow);
        }
        {
            afx::ScopedBandCount bands(16);
            many = blendFrames(a, b, 0.37, flow);
        }
        QVERIFY(one == many);
    }
}

QTEST_GUILESS_MAIN(TestFrameBlend)
#include "tst_frameblend.moc"
