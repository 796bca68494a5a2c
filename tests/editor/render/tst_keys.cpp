/*
 * Exercises the chroma, colour and luma keys and the lens correction, all of which change a QImage
 * in place. The key tests mostly use one flat colour, so that the expected alpha can be worked out
 * by hand from an inner limit, where a pixel is gone, and an outer one, where it is whole. The
 * lens tests use a gradient instead, where a pixel's colour tells which place it was read from.
 */
#include "editor/render/keys.h"

#include <QTest>

#include <cmath>

using namespace editor;

namespace {

QImage solid(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Red grows with x and green with y, so a channel's value gives back a sampled position. The max()
// keeps a picture one pixel wide or high from dividing by zero.
QImage ramp(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(w - 1, 1), y * 255 / std::max(h - 1, 1), (x * 7 + y * 3) % 256));
    return image;
}

// Keys a single pixel and returns it as stored. QImage::pixel does not undo premultiplication, so
// the colours of a half-seen result are already scaled by its alpha.
QRgb keyedPixel(QRgb color, const QColor &key, double tolerance, double softness, double spill)
{
    QImage picture = solid(1, 1, color);
    chromaKey(picture, key, tolerance, softness, spill);
    return picture.pixel(0, 0);
}

const QColor greenScreen(0, 177, 64);

} // namespace

class TestKeys : public QObject
{
    Q_OBJECT

private slots:
    void chromaKeyRemovesTheKeyColor()
    {
        QImage picture = solid(8, 8, qRgb(0, 177, 64));
        picture.setPixel(3, 3, qRgb(200, 40, 90));
        chromaKey(picture, greenScreen, 40, 40, 100);
        // The input was RGB32, which has no alpha to write to, so the key must also change the
        // picture's format.
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(picture.pixel(0, 0), 0u);
        QCOMPARE(qAlpha(picture.pixel(3, 3)), 255);
        QCOMPARE(picture.pixel(3, 3), qRgba(200, 40, 90, 255));
    }

    void chromaKeyEdgeFromInnerToOuter()
    {
        // Softness 0 and tolerance 40: inner 32, outer 33 (squares 1024 and 1089).
        const int keyCb = chromaCb(0, 177, 64), keyCr = chromaCr(0, 177, 64);
        QCOMPARE(keyCb, -27);
        QCOMPARE(keyCr, -80);
        // Along blue only: Cb grows by 128/256 per level, Cr falls by 21/256.
        int inside = -1, outside = -1;
        // Finds the last blue level within the inner limit and the first one past the outer. About
        // 63 levels up, Cb has moved by some 31.5 and Cr by 5, a distance just under 32, so the
        // edge lies near blue 127. Levels between the two limits count as neither.
        for (int b = 64; b < 256; ++b) {
            const long dCb = chromaCb(0, 177, b) - keyCb, dCr = chromaCr(0, 177, b) - keyCr;
            const long d2 = dCb * dCb + dCr * dCr;
            if (d2 <= 1024)
                inside = b;
            else if (outside < 0 && d2 >= 1089)
                outside = b;
        }
        QVERIFY(inside > 0 && outside > inside);
        QCOMPARE(keyedPixel(qRgb(0, 177, inside), greenScreen, 40, 0, 0), 0u);
        QCOMPARE(qAlpha(keyedPixel(qRgb(0, 177, outside), greenScreen, 40, 0, 0)), 255);
    }

    void softEdgeIsPartial()
    {
        // Default softness: inner 32, outer (16 + 8) + 32 = 56; a pixel in between is half seen.
        const QRgb pixel = keyedPixel(qRgb(60, 160, 90), greenScreen, 40, 40, 0);
        const int dCb = chromaCb(60, 160, 90) - chromaCb(0, 177, 64), dCr = chromaCr(60, 160, 90) - chromaCr(0, 177, 64);
        const double d = std::sqrt(double(dCb * dCb + dCr * dCr));
        QVERIFY(d > 32 && d < 56);
        // Alpha rises evenly over the 24 units between the limits: a distance of 38 would give 6 x
        // 255 / 24 = 63.75, rounded to 64.
        const int a = int(std::lround((d - 32) * 255 / 24));
        QCOMPARE(qAlpha(pixel), a);
        // Premultiplying truncates where the alpha above is rounded: alpha 64 would store red as
        // 64 x 60 / 255 = 15.
        QCOMPARE(qRed(pixel), a * 60 / 255);
        QCOMPARE(qGreen(pixel), a * 160 / 255);
    }

    void spillRemoval_data()
    {
        QTest::addColumn<double>("spill");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("off") << 0.0 << qRgba(200, 230, 120, 255);
        QTest::newRow("full: green down to max(red, blue)") << 100.0 << qRgba(200, 200, 120, 255);
        // Green stands 30 above the larger of red and blue (230 against 200), so half the spill
        // takes off 15.
        QTest::newRow("half") << 50.0 << qRgba(200, 215, 120, 255);
    }

    void spillRemoval()
    {
        QFETCH(double, spill);
        QFETCH(QRgb, expected);
        QCOMPARE(keyedPixel(qRgb(200, 230, 120), greenScreen, 40, 40, spill), expected);
    }

    void blueScreenLowersBlue()
    {
        // With a blue key it is blue that is lowered, from 250 to max(100, 120) = 120, while green
        // stays.
        QCOMPARE(keyedPixel(qRgb(100, 120, 250), QColor(20, 40, 220), 10, 10, 100), qRgba(100, 120, 120, 255));
    }

    void edgeColorIsTheBorderMedian()
    {
        QImage picture = solid(40, 30, qRgb(10, 200, 30));
        // One odd corner would pull an average away from the border's colour but leaves a median
        // alone. The grey block starts five pixels in, so it never reaches the border.
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 35; ++x)
                picture.setPixel(x, y, qRgb(90, 90, 90));
        QCOMPARE(edgeColor(picture), QColor(10, 200, 30));
        QVERIFY(!edgeColor(QImage()).isValid());
        QCOMPARE(edgeColor(solid(1, 1, qRgb(1, 2, 3))), QColor(1, 2, 3));
    }

    void colorKeyTakesTheBorder()
    {
        QImage picture = solid(20, 20, qRgb(50, 60, 200));
        for (int y = 8; y < 12; ++y)
            for (int x = 8; x < 12; ++x)
                picture.setPixel(x, y, qRgb(250, 250, 10));
        colorKey(picture, edgeColor(picture), 40, 40);
        QCOMPARE(picture.pixel(0, 0), 0u);
        QCOMPARE(picture.pixel(10, 10), qRgba(250, 250, 10, 255));

        // The only pixel is its own border, so the key colour equals it and even the smallest
        // tolerance used here clears the picture.
        QImage one = solid(1, 1, qRgb(5, 6, 7));
        colorKey(one, edgeColor(one), 1, 0);
        QCOMPARE(one.pixel(0, 0), 0u);
    }

    void colorKeyRamp()
    {
        // lo = 12, hi = 12 + 15 = 27: distance 20 is (20 - 12) x 255 / 15 = 136.
        QImage picture = solid(1, 1, qRgb(120, 100, 100));
        colorKey(picture, QColor(100, 100, 100), 10, 10);
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 136);
    }

    void lumaKeys_data()
    {
        QTest::addColumn<bool>("keepBright");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<int>("alpha");
        // tolerance 1, softness 0: lo 1.6, hi 3.6.
        QTest::newRow("dark background: black goes") << true << qRgb(0, 0, 0) << 0;
        // Luma 2 lies 0.4 above lo in a band 2 wide, which gives alpha 51.
        QTest::newRow("dark background: luma 2 partly") << true << qRgb(2, 2, 2) << int(std::lround((2 - 1.6) * 255 / 2.0));
        QTest::newRow("dark background: luma 4 stays") << true << qRgb(4, 4, 4) << 255;
        QTest::newRow("bright background: white goes") << false << qRgb(255, 255, 255) << 0;
        QTest::newRow("bright background: black stays") << false << qRgb(0, 0, 0) << 255;
    }

    void lumaKeys()
    {
        QFETCH(bool, keepBright);
        QFETCH(QRgb, color);
        QFETCH(int, alpha);
        QImage picture = solid(2, 2, color);
        lumaKey(picture, keepBright, 1, 0);
        QCOMPARE(qAlpha(picture.pixel(1, 1)), alpha);
    }

    void lensNeutralAndNarrow()
    {
        const QImage source = ramp(30, 20);
        QImage same = source;
        lensCorrect(same, 0, 0, 1);
        QCOMPARE(same, source);
        // A picture one pixel wide must come back unchanged even with both corrections on.
        const QImage narrow = ramp(1, 9);
        QImage copy = narrow;
        lensCorrect(copy, 50, 10, 1);
        QCOMPARE(copy, narrow);
    }

    void lensKeepsCorners()
    {
        // Odd sides put the exact centre on pixel (20, 15), which must stay in place like the four
        // corners.
        const QImage source = ramp(41, 31);
        QImage picture = source;
        lensCorrect(picture, 80, 0, 1);
        for (const QPoint p : {QPoint(0, 0), QPoint(40, 0), QPoint(0, 30), QPoint(40, 30), QPoint(20, 15)})
            QCOMPARE(picture.pixel(p), source.pixel(p));
        // Positive distortion pulls samples towards the centre: the middle grows.
        QVERIFY(qRed(picture.pixel(30, 15)) < qRed(source.pixel(30, 15)));
    }

    void fringeMovesRedAndBlueOnly()
    {
        const QImage source = ramp(41, 31);
        QImage picture = source;
        lensCorrect(picture, 0, 10, 1);
        for (int y = 0; y < 31; y += 5)
            for (int x = 0; x < 41; x += 5)
                QCOMPARE(qGreen(picture.pixel(x, y)), qGreen(source.pixel(x, y)));
        // Red is read 10 px farther out at the right edge's middle row: rho^2 x e x 10.
        QVERIFY(picture != source);
    }
};

QTEST_GUILESS_MAIN(TestKeys)
#include "tst_keys.moc"
