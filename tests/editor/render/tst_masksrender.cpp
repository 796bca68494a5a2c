/*
 * Checks the mask stage on small pictures, pixel by pixel. applyMasks changes a picture in place
 * from an Animation's masks and parameters, maskMatte yields the coverage of one mask, and
 * blurTransparent is tested alone and also serves as a reference for the other two. Mask
 * coordinates start at the picture's centre, so a test adds half the width and height to find the
 * pixels it probes. Pixels in the premultiplied format are read and written raw, so white at alpha
 * 100 is (100, 100, 100, 100).
 */
#include "editor/render/masks.h"

#include <QTest>

using namespace editor;

namespace {

// fill() takes the raw pixel value, so for the premultiplied default the colour must already be
// multiplied by its alpha. 0u is fully transparent.
QImage solid(int w, int h, QRgb color, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(w, h, format);
    image.fill(color);
    return image;
}

// A rectangle mask in mask coordinates (from the picture's centre).
Mask rectMask(QRectF r, int mode = 0, int use = 0)
{
    Mask m;
    m.mode = mode;
    m.use = use;
    // Smoothing would bulge the sides, and the edges could no longer be worked out from r.
    m.smooth = false;
    ShapeKey key;
    key.points = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    m.shapes = {key};
    return m;
}

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

class TestMasksRender : public QObject
{
    Q_OBJECT

private slots:
    void masksThatCutNothingLeaveThePicture()
    {
        Animation fx;
        // Mode 3, use 7 and a mask without shapes each cut nothing. The format is compared as
        // well, since a picture that loses nothing has no need of an alpha channel.
        Mask tracking = rectMask(QRectF(-5, -5, 10, 10), 3);
        Mask path = rectMask(QRectF(-5, -5, 10, 10), 0, 7);
        Mask empty;
        fx.masks = {tracking, path, empty};
        QImage picture = solid(20, 20, qRgb(10, 20, 30), QImage::Format_RGB32);
        const QImage before = picture;
        applyMasks(picture, fx, 0, 1);
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        QCOMPARE(picture, before);
    }

    void cutOutWithMaskOpacityAndInversion_data()
    {
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<double>("maskOpacity");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("inside");
        QTest::addColumn<int>("outside");
        QTest::newRow("add") << false << 100.0 << 100.0 << 255 << 0;
        // v = lround(50 x 2.55) = 127 (2.55 is a little under in binary): k = 127, the outside keeps 128.
        QTest::newRow("clip mask opacity 50") << false << 50.0 << 100.0 << 255 << 128;
        QTest::newRow("inverted") << true << 100.0 << 100.0 << 0 << 255;
        // The mask's own opacity 50: matte 127 inside; k = 128, so 255 x 127 / 255.
        QTest::newRow("mask opacity 50") << false << 100.0 << 50.0 << 127 << 0;
        QTest::newRow("inverted, mask opacity 50") << true << 100.0 << 50.0 << 0 << 127;
    }

    void cutOutWithMaskOpacityAndInversion()
    {
        QFETCH(bool, inverted);
        QFETCH(double, maskOpacity);
        QFETCH(double, opacity);
        QFETCH(int, inside);
        QFETCH(int, outside);
        Animation fx;
        Mask m = rectMask(QRectF(-5, -5, 10, 10));
        m.inv = inverted;
        m.opacity = opacity;
        fx.masks = {m};
        // Two opacities act here: m.opacity weakens the matte of this one mask, while the
        // MaskOpacity parameter belongs to the whole clip and decides how much of what the matte
        // leaves out survives.
        fx.params[MaskOpacity].value = maskOpacity;
        QImage picture = solid(20, 20, qRgb(255, 255, 255), QImage::Format_RGB32);
        applyMasks(picture, fx, 0, 1);
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(alphaAt(picture, 10, 10), inside);
        QCOMPARE(alphaAt(picture, 1, 1), outside);
        // White premultiplied by alpha has each channel equal to alpha, so red must have been
        // scaled down with it.
        QCOMPARE(qRed(picture.pixel(1, 1)), outside);
    }

    void modesCombine_data()
    {
        QTest::addColumn<int>("firstMode");
        QTest::addColumn<int>("secondMode");
        QTest::addColumn<QList<int>>("alphas"); // only first, overlap, only second, neither
        QTest::newRow("add + add") << 0 << 0 << QList<int>{255, 255, 255, 0};
        // A subtracting first mask starts from a full matte, since the area outside both stays
        // 255; an adding first mask starts from an empty one.
        QTest::newRow("subtract first") << 1 << 1 << QList<int>{0, 0, 0, 255};
        QTest::newRow("add + subtract") << 0 << 1 << QList<int>{255, 0, 0, 0};
        QTest::newRow("add + intersect") << 0 << 2 << QList<int>{0, 255, 0, 0};
        QTest::newRow("add + difference") << 0 << 4 << QList<int>{255, 0, 255, 0};
    }

    void modesCombine()
    {
        QFETCH(int, firstMode);
        QFETCH(int, secondMode);
        QFETCH(QList<int>, alphas);
        Animation fx;
        // Both are 20 high around y = 20. They overlap at x 20..30, so the probes at 14, 25, 35
        // and 50 fall in the first alone, in both, in the second alone and in neither.
        fx.masks = {rectMask(QRectF(-20, -10, 20, 20), firstMode), rectMask(QRectF(-10, -10, 20, 20), secondMode)};
        QImage picture = solid(60, 40, qRgb(255, 255, 255));
        applyMasks(picture, fx, 0, 1);
        // Centre (30, 20): first covers x 10..30, second x 20..40.
        QCOMPARE(alphaAt(picture, 14, 20), alphas[0]);
        QCOMPARE(alphaAt(picture, 25, 20), alphas[1]);
        QCOMPARE(alphaAt(picture, 35, 20), alphas[2]);
        QCOMPARE(alphaAt(picture, 50, 20), alphas[3]);
    }

    void twoPointShapeIsSkipped()
    {
        Animation fx;
        Mask line;
        // Mode 2 intersects: were the line counted as an empty matte, it would clear the rectangle
        // too. The 255 below shows that it is left out.
        line.mode = 2;
        ShapeKey key;
        key.points = {QPointF(-5, 0), QPointF(5, 0)};
        line.shapes = {key};
        fx.masks = {rectMask(QRectF(-5, -5, 10, 10)), line};
        QImage picture = solid(20, 20, qRgb(255, 255, 255));
        applyMasks(picture, fx, 0, 1);
        QCOMPARE(alphaAt(picture, 10, 10), 255);
    }

    void expandFollowsScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("insideEdge");
        // Rectangle 40 wide at scale 1 shrunk by 10 each side: 20..60 -> 30..50.
        QTest::newRow("full size") << 1.0 << 80 << 30;
        // Half-size picture: 10..30 shrunk by 5: 15..25.
        QTest::newRow("half-size proxy") << 0.5 << 40 << 15;
    }

    void expandFollowsScale()
    {
        QFETCH(double, scale);
        QFETCH(int, width);
        QFETCH(int, insideEdge);
        Animation fx;
        fx.masks = {rectMask(QRectF(-20, -20, 40, 40))};
        // The expansion is given for scale 1, like the shape's points, and shrinks when negative.
        // At scale 0.5 an unscaled 10 on each side would leave nothing of the 10..30 rectangle.
        fx.params[MaskExpand].value = -10;
        QImage picture = solid(width, width, qRgb(255, 255, 255));
        applyMasks(picture, fx, 0, scale);
        const int mid = width / 2;
        QCOMPARE(alphaAt(picture, insideEdge - 2, mid), 0);
        QCOMPARE(alphaAt(picture, insideEdge + 1, mid), 255);
    }

    void featherSoftensTheEdge()
    {
        Animation fx;
        fx.masks = {rectMask(QRectF(-20, -20, 40, 40))};
        fx.params[MaskFeather].value = 8;
        QImage picture = solid(80, 80, qRgb(255, 255, 255));
        applyMasks(picture, fx, 0, 1);
        // The rectangle's left edge is at 40 - 20 = 20. The feather spreads to both sides of it,
        // so this column is near half, while the centre is full and column 2 empty.
        const int edge = alphaAt(picture, 20, 40);
        QVERIFY(edge > 60 && edge < 200);
        QCOMPARE(alphaAt(picture, 40, 40), 255);
        QCOMPARE(alphaAt(picture, 2, 40), 0);
    }

    void softEdgeIsTheSoftBlurOfTheHardEdge()
    {
        // softIn 20, softOut 20: no edge offset, blur radius 20.
        Mask hard = rectMask(QRectF(-30, -20, 60, 40));
        Mask soft = hard;
        soft.softIn = 20;
        soft.softOut = 20;
        const QImage source = solid(120, 90, qRgb(255, 255, 255));
        const QImage expected = blurTransparent(maskMatte(hard, source, 0, 1, 0), 20);
        QCOMPARE(maskMatte(soft, source, 0, 1, 0), expected);
        // The hard edge starts at x = 60 - 30 = 30. A value strictly between 0 and 255 there shows
        // that the reference was really blurred, so the comparison above cannot pass on two hard
        // edges.
        QVERIFY(alphaAt(expected, 30, 45) > 0 && alphaAt(expected, 30, 45) < 255);
    }

    void roundFadeWithSolidMiddle()
    {
        Mask m;
        m.kind = 3;
        ShapeKey key;
        // With the centre at x = 30 the second point lies at x = 50. The matte is still above 240
        // at 49 and already 0 at 55, although the third point is at 60.
        key.points = {QPointF(0, 0), QPointF(20, 0), QPointF(30, 0)};
        m.shapes = {key};
        const QImage source = solid(60, 60, qRgb(255, 255, 255));
        const QImage matte = maskMatte(m, source, 0, 1, 0);
        QCOMPARE(alphaAt(matte, 30, 30), 255);
        QVERIFY(alphaAt(matte, 30 + 19, 30) > 240);
        QCOMPARE(alphaAt(matte, 30 + 25, 30), 0);
    }

    void straightFade()
    {
        Mask m;
        m.kind = 2;
        ShapeKey key;
        // Full at the first point, x = 0, and empty at the second, x = 40, with an even run
        // between them, so the middle pixel is near 255 / 2.
        key.points = {QPointF(-20, 0), QPointF(20, 0)};
        m.shapes = {key};
        const QImage matte = maskMatte(m, solid(40, 10, 0xFFFFFFFFu), 0, 1, 0);
        QVERIFY(alphaAt(matte, 0, 5) > 245);
        QVERIFY(std::abs(alphaAt(matte, 20, 5) - 128) < 8);
        QVERIFY(alphaAt(matte, 39, 5) < 10);
    }

    void colorMaskIgnoresTransparentPixels()
    {
        Mask m;
        m.kind = 4;
        m.color = QColor(200, 10, 10);
        ShapeKey key;
        key.points = {QPointF(0, 0)};
        m.shapes = {key};
        QImage source = solid(4, 1, qRgb(200, 10, 10));
        // Pixel 1 is transparent and pixel 2 opaque but green. Neither may join the matte, which
        // is solid white where the colour matches and 0 elsewhere.
        source.setPixel(1, 0, 0u);
        source.setPixel(2, 0, qRgb(10, 200, 10));
        const QImage matte = maskMatte(m, source, 0, 1, 0);
        QCOMPARE(matte.pixel(0, 0), 0xFFFFFFFFu);
        QCOMPARE(matte.pixel(1, 0), 0u);
        QCOMPARE(matte.pixel(2, 0), 0u);
    }

    void colorOnlyInside()
    {
        Animation fx;
        Mask m = rectMask(QRectF(-5, -5, 10, 10), 0, 6);
        m.amount = 100;
        fx.masks = {m};
        QImage picture = solid(20, 20, qRgb(200, 40, 40));
        applyMasks(picture, fx, 0, 1);
        QCOMPARE(picture.pixel(10, 10), qRgb(200, 40, 40));
        // (15400 + 6040 + 1120) >> 8 = 88. The weights add up to 256, so the shift is the division
        // and white stays 255.
        const int grey = (77 * 200 + 151 * 40 + 28 * 40) >> 8;
        QCOMPARE(picture.pixel(1, 1), qRgb(grey, grey, grey));
    }

    void changesInside_data()
    {
        QTest::addColumn<int>("use");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QRgb>("inside");
        // Darkening at 100 keeps 15 percent: 200 x 0.15 = 30. Brightening at 50 goes 40 percent of
        // the way to white: 200 + 22 = 222. Black and white is (15400 + 15100 + 1120) >> 8 = 123.
        QTest::newRow("darken") << 4 << 100.0 << qRgb(30, 15, 6);
        QTest::newRow("brighten") << 5 << 50.0 << qRgb(200 + int(55 * 0.4), 100 + int(155 * 0.4), 40 + int(215 * 0.4));
        QTest::newRow("black and white") << 3 << 100.0 << qRgb(123, 123, 123);
    }

    void changesInside()
    {
        QFETCH(int, use);
        QFETCH(double, amount);
        QFETCH(QRgb, inside);
        Animation fx;
        Mask m = rectMask(QRectF(-5, -5, 10, 10), 0, use);
        m.amount = amount;
        fx.masks = {m};
        QImage picture = solid(20, 20, qRgb(200, 100, 40));
        applyMasks(picture, fx, 0, 1);
        QCOMPARE(picture.pixel(10, 10), inside);
        QCOMPARE(picture.pixel(1, 1), qRgb(200, 100, 40));
    }

    void blurInsideAtAmountZero()
    {
        // Radius 2, box radius 1: the edge of a bright square inside softens.
        Animation fx;
        Mask m = rectMask(QRectF(-10, -10, 20, 20), 0, 1);
        m.amount = 0;
        fx.masks = {m};
        QImage picture = solid(40, 40, qRgb(0, 0, 0));
        for (int y = 0; y < 40; ++y)
            for (int x = 20; x < 40; ++x)
                picture.setPixel(x, y, qRgb(255, 255, 255));
        // Taken first, because applyMasks changes picture in place.
        QImage blurredAll = blurTransparent(picture, 2);
        applyMasks(picture, fx, 0, 1);
        QCOMPARE(picture.pixel(20, 20), blurredAll.pixel(20, 20));
        QVERIFY(qRed(picture.pixel(20, 20)) < 255);
        // Row 2 lies above the mask, which covers rows 10..30, so the same column keeps its hard
        // edge there.
        QCOMPARE(picture.pixel(20, 2), qRgb(255, 255, 255));
    }

    void softBlurKeepsTransparency()
    {
        QImage picture = solid(30, 30, 0u);
        const QImage out = blurTransparent(picture, 8);
        QCOMPARE(out, picture);
        QImage half = solid(30, 30, qRgba(0, 0, 0, 0));
        for (int y = 0; y < 30; ++y)
            for (int x = 15; x < 30; ++x)
                half.setPixel(x, y, qRgba(100, 100, 100, 100));
        const QImage soft = blurTransparent(half, 6);
        QVERIFY(alphaAt(soft, 14, 15) > 0 && alphaAt(soft, 14, 15) < 100);
        QCOMPARE(alphaAt(soft, 2, 15), 0);
        // One column from the right border and still exactly 100: the blur draws in no
        // transparency from beyond the picture.
        QCOMPARE(soft.pixel(28, 15), qRgba(100, 100, 100, 100));
    }

    void trackMattes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QRgb>("matte");
        QTest::addColumn<int>("alpha");
        QTest::newRow("none") << 0 << 0u << 255;
        QTest::newRow("luma from white keeps") << 3 << qRgb(255, 255, 255) << 255;
        QTest::newRow("luma from black removes") << 3 << qRgb(0, 0, 0) << 0;
        QTest::newRow("inverted luma from white removes") << 4 << qRgb(255, 255, 255) << 0;
        QTest::newRow("inverted luma from black keeps") << 4 << qRgb(0, 0, 0) << 255;
        QTest::newRow("alpha from transparent") << 1 << 0u << 0;
        QTest::newRow("inverted alpha from transparent") << 2 << 0u << 255;
        QTest::newRow("alpha half") << 1 << qRgba(0, 0, 0, 128) << 128;
    }

    void trackMattes()
    {
        QFETCH(int, type);
        QFETCH(QRgb, matte);
        QFETCH(int, alpha);
        QImage picture = solid(6, 6, qRgb(255, 255, 255));
        applyTrackMatte(picture, solid(6, 6, matte), type);
        QCOMPARE(alphaAt(picture, 3, 3), alpha);
    }

    void smallerTrackMatte()
    {
        // A matte narrower and shorter than the layer: the rows below it are
        // cleared, the columns right of it are left as they are.
        QImage picture = solid(6, 6, qRgb(255, 255, 255));
        applyTrackMatte(picture, solid(4, 4, 0u), 1);
        QCOMPARE(alphaAt(picture, 2, 2), 0);
        QCOMPARE(alphaAt(picture, 5, 2), 255);
        QCOMPARE(picture.pixel(5, 2), qRgb(255, 255, 255));
        // Row 5 lies below the matte's four rows and is cleared across the whole width, so column
        // 5, kept in row 2, goes here.
        QCOMPARE(alphaAt(picture, 5, 5), 0);
        QCOMPARE(alphaAt(picture, 2, 5), 0);
    }
};

QTEST_GUILESS_MAIN(TestMasksRender)
#include "tst_masksrender.moc"
