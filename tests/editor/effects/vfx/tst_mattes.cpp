/*
 * Tests the matte helpers: taking alpha out of a picture and putting it back, growing, shrinking
 * and blurring mattes, finding opaque bounds and sampling between pixels. A matte is a flat list
 * of floats from 0 to 1, one per pixel, row after row, so tests index it as y * w + x. Many tests
 * compare a fast form with a plain one, or one band count with another, and demand equal results.
 * Pictures are premultiplied, so the sources keep each colour channel at or below alpha.
 */
#include "editor/effects/afx.h"
#include "editor/effects/vfx/mattes.h"

#include <QtTest>

using namespace editor;

class TestMattes : public QObject
{
    Q_OBJECT

private slots:
    void setAlphaRescales_data();
    void setAlphaRescales();
    void setAlphaOwnAlphaIsUnchanged();
    void spreadRadiusOne_data();
    void spreadRadiusOne();
    void spreadBelowOneDoesNothing();
    void opaqueBounds_data();
    void opaqueBounds();
    void sampleBilinear_data();
    void sampleBilinear();
    void showMatteIsOpaqueGrey();
    void blurMatteSoftensAndSkipsZero();
    void blurMatteAsTheGreyPictureBlur_data();
    void blurMatteAsTheGreyPictureBlur();
    void blurredAroundCoverAsWholeBlur_data();
    void blurredAroundCoverAsWholeBlur();
    void copiedInBandsAsCopy();
    void fewRowsMatchBands();
    void eachLevelMatchesEachPixel();
    void sampleAllMatchesSample();
};

namespace {

QImage filled(QSize size, QRgb premultiplied)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(premultiplied);
    return p;
}

// Reads the stored 32-bit word as it is, so the tests compare exact premultiplied bytes.
uint32_t word(const QImage &p, int x, int y)
{
    return reinterpret_cast<const uint32_t *>(p.constScanLine(y))[x];
}

QImage pattern(QSize size)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Alpha runs through many values, and each channel is multiplied by a / 255 to stay
            // within it. At (10, 0) alpha is 370 % 256 = 114 and red 50 * 114 / 255 = 22.
            const int a = (x * 37 + y * 11) % 256;
            p.setPixel(x, y, qRgba((x * 5) % 256 * a / 255, (y * 3) % 256 * a / 255, (x ^ y) % 256 * a / 255, a));
        }
    return p;
}

} // namespace

// The new alpha is the matte times 255, and colour is scaled by new alpha over old. 0x40 at alpha
// 0x80 becomes 64 * 255 / 128 = 127.5, rounded to 0x80. With an old alpha of 0 there is no ratio
// to scale by, so the word becomes plain zero.
void TestMattes::setAlphaRescales_data()
{
    QTest::addColumn<uint>("before");
    QTest::addColumn<float>("matte");
    QTest::addColumn<uint>("after");
    QTest::newRow("128 to 255 doubles colour") << 0x80402000u << 1.f << 0xff804000u;
    QTest::newRow("transparent stays black") << 0x00000000u << 1.f << 0x00000000u;
    QTest::newRow("transparent colour dropped") << 0x00102030u << 1.f << 0x00000000u;
    QTest::newRow("opaque halved") << 0xff80ff40u << 0.5f << 0x80408020u;
    QTest::newRow("to nothing") << 0xff80ff40u << 0.f << 0x00000000u;
    QTest::newRow("channel capped at alpha") << 0x80808080u << 1.f << 0xffffffffu;
}

void TestMattes::setAlphaRescales()
{
    QFETCH(uint, before);
    QFETCH(float, matte);
    QFETCH(uint, after);
    QImage p = filled(QSize(3, 2), before);
    afx::setAlpha(p, afx::Matte(6, matte));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(word(p, x, y), uint32_t(after));
}

void TestMattes::setAlphaOwnAlphaIsUnchanged()
{
    QImage p = pattern(QSize(70, 90));
    const QImage before = p;
    // Taking alpha out as floats and putting it back must lose nothing, at any of the alphas in
    // the pattern. The 90 rows are enough for the work to be split into bands.
    afx::setAlpha(p, afx::alphaOf(p));
    QCOMPARE(p, before);
}

void TestMattes::spreadRadiusOne_data()
{
    QTest::addColumn<bool>("grow");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("changed");
    QTest::newRow("shrink a hole") << false << QPoint(4, 3) << QRect(3, 2, 3, 3);
    QTest::newRow("grow a dot") << true << QPoint(4, 3) << QRect(3, 2, 3, 3);
    QTest::newRow("shrink in a corner") << false << QPoint(0, 0) << QRect(0, 0, 2, 2);
    QTest::newRow("grow in the far corner") << true << QPoint(8, 6) << QRect(7, 5, 2, 2);
}

// Growing takes the largest value nearby and shrinking the smallest. Radius 1 reaches the diagonal
// neighbours too, so one dot becomes a 3 by 3 square, cut to 2 by 2 in a corner because nothing
// lies beyond the edge.
void TestMattes::spreadRadiusOne()
{
    QFETCH(bool, grow);
    QFETCH(QPoint, at);
    QFETCH(QRect, changed);
    const int w = 9, h = 7;
    const float field = grow ? 0.f : 1.f, dot = grow ? 1.f : 0.f;
    afx::Matte m(size_t(w * h), field);
    m[size_t(at.y() * w + at.x())] = dot;
    afx::spread(m, w, h, 1, grow);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            QCOMPARE(m[size_t(y * w + x)], changed.contains(x, y) ? dot : field);
}

void TestMattes::spreadBelowOneDoesNothing()
{
    afx::Matte m{1, 0, 1, 1, 1, 0};
    const afx::Matte before = m;
    // Radius 0 must leave the matte alone, for spread() here and for blurMatte() below.
    afx::spread(m, 3, 2, 0, false);
    QCOMPARE(m, before);
    afx::blurMatte(m, 3, 2, 0);
    QCOMPARE(m, before);
}

// Only even rows and columns are looked at, so an opaque pixel at (4, 3) or (3, 4) goes unseen.
// With nothing found the bounds are the whole picture.
void TestMattes::opaqueBounds_data()
{
    QTest::addColumn<QList<QPoint>>("opaque");
    QTest::addColumn<QRectF>("bounds");
    QTest::newRow("none") << QList<QPoint>{} << QRectF(0, 0, 11, 9);
    QTest::newRow("odd row only") << QList<QPoint>{{4, 3}} << QRectF(0, 0, 11, 9);
    QTest::newRow("odd column only") << QList<QPoint>{{3, 4}} << QRectF(0, 0, 11, 9);
    QTest::newRow("one even pixel") << QList<QPoint>{{4, 2}} << QRectF(4, 2, 1, 1);
    // The pixel at (5, 5) is skipped. The other two span columns 2 to 8 and rows 2 to 6, both ends
    // included, which makes 7 by 5.
    QTest::newRow("box of even pixels") << QList<QPoint>{{2, 6}, {8, 2}, {5, 5}} << QRectF(2, 2, 7, 5);
}

void TestMattes::opaqueBounds()
{
    QFETCH(QList<QPoint>, opaque);
    QFETCH(QRectF, bounds);
    QImage p = filled(QSize(11, 9), 0x80202020u); // alpha 128 never counts
    for (const QPoint &at : opaque)
        p.setPixel(at, 0xff808080u);
    QCOMPARE(afx::opaqueBounds(p), bounds);
}

// Pixel centres lie at .5, so x = 1.0 is an even mix: red (0x40 + 0x80) / 2 = 0x60. Outside counts
// as transparent, so on the left edge half the weight is lost and alpha 255 falls to 0x80; in a
// corner a quarter is left, 0x40.
void TestMattes::sampleBilinear_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<uint>("sample");
    // The picture: left column 0xff402010, right column 0xff8060c0.
    QTest::newRow("centre of the left pixel") << QPointF(0.5, 0.5) << 0xff402010u;
    QTest::newRow("centre of the right pixel") << QPointF(1.5, 1.5) << 0xff8060c0u;
    QTest::newRow("halfway between") << QPointF(1.0, 0.5) << 0xff604068u;
    QTest::newRow("left edge halves") << QPointF(0.0, 0.5) << 0x80201008u;
    QTest::newRow("top left corner quarters") << QPointF(0.0, 0.0) << 0x40100804u;
    QTest::newRow("far outside") << QPointF(-10, 3) << 0x00000000u;
}

void TestMattes::sampleBilinear()
{
    QFETCH(QPointF, at);
    QFETCH(uint, sample);
    QImage p(2, 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y) {
        p.setPixel(0, y, 0xff402010u);
        p.setPixel(1, y, 0xff8060c0u);
    }
    QCOMPARE(afx::sampleBilinear(p, float(at.x()), float(at.y())), uint32_t(sample));
}

void TestMattes::showMatteIsOpaqueGrey()
{
    QImage p = filled(QSize(3, 1), 0x00000000u);
    afx::showMatte(p, afx::Matte{0.f, 0.5f, 1.f});
    QCOMPARE(word(p, 0, 0), 0xff000000u);
    QCOMPARE(word(p, 1, 0), 0xff808080u);
    QCOMPARE(word(p, 2, 0), 0xffffffffu);
}

void TestMattes::blurMatteAsTheGreyPictureBlur_data()
{
    // -1: a matte of varied values; -2 and -3: varied in a patch, clear
    // round it, inside and on the right edge.
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QSize>("size");
    const QSize usual(70, 90);
    QTest::newRow("opaque, radius 12") << 1.f << 12 << usual;
    QTest::newRow("clear") << 0.f << 3 << usual;
    // 0.3337 * 255 is about 85.1, between two byte levels, so the blur has to round it to 85 first
    // as the grey picture does.
    QTest::newRow("between bytes") << 0.3337f << 7 << usual;
    QTest::newRow("wide box") << 0.5f << 600 << usual;
    // Boxes of 3, 5, 15 and 17 places (the last past the 16-bit means),
    // 19, and one wider than 256 places.
    for (const int radius : {1, 4, 14, 16, 18, 600})
        QTest::addRow("varied, radius %d", radius) << -1.f << radius << usual;
    QTest::newRow("varied, box wider than the rows") << -1.f << 14 << QSize(5, 40);
    QTest::newRow("varied, odd width") << -1.f << 4 << QSize(37, 23);
    for (const int radius : {1, 6, 14, 18})
        QTest::addRow("varied patch, radius %d", radius) << -2.f << radius << QSize(130, 110);
    QTest::newRow("varied patch on the edge") << -3.f << 10 << QSize(130, 110);
}

// blurMatte() must give what blurring an opaque grey picture of the same levels gives, so the
// picture blur serves as the reference.
void TestMattes::blurMatteAsTheGreyPictureBlur()
{
    QFETCH(float, value);
    QFETCH(int, radius);
    QFETCH(QSize, size);
    const int w = size.width(), h = size.height();
    afx::Matte m(size_t(w * h), value);
    // Negative values are markers, not levels. The second patch covers columns 100 to 129 and so
    // touches the right edge of a picture 130 wide.
    const QRect patch = value == -2.f ? QRect(50, 40, 23, 31)
        : value == -3.f               ? QRect(100, 20, 30, 40)
                                      : QRect(0, 0, w, h);
    if (value < 0)
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = patch.contains(int(i) % w, int(i) / w) ? float(afx::hash32(uint32_t(i)) % 1000) / 999.f : 0.f;
    // The grey picture the blur works on, blurred.
    QImage grey(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float level = m[size_t(y * w + x)];
            // Rounds to the nearest byte by adding a half before the cut; the clamp keeps 1.0,
            // which comes to 255.5, at 255.
            const uint32_t v = uint32_t(uchar(std::clamp(level * 255.f + 0.5f, 0.f, 255.f)));
            reinterpret_cast<uint32_t *>(grey.scanLine(y))[x] = 0xff000000u | (v << 16) | (v << 8) | v;
        }
    // The grey picture has to be built before blurMatte() runs, because that overwrites m in
    // place.
    const QImage soft = afx::blurred(grey, radius);
    afx::blurMatte(m, w, h, radius);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            QCOMPARE(m[size_t(y * w + x)], float((word(soft, x, y) >> 16) & 255) / 255.f);
}

void TestMattes::blurredAroundCoverAsWholeBlur_data()
{
    QTest::addColumn<QRect>("figure");
    QTest::addColumn<int>("radius");
    // An empty QRect has its right edge at -1, left of its left edge, so the fill loops don't run
    // and the picture stays fully transparent.
    QTest::newRow("nothing") << QRect() << 4;
    QTest::newRow("one pixel") << QRect(101, 60, 1, 1) << 9;
    QTest::newRow("inside, small blur") << QRect(70, 40, 50, 60) << 2;
    QTest::newRow("inside, wide blur") << QRect(80, 50, 30, 20) << 24;
    // The figure leaves 60 columns free on either side and 50 rows above and below.
    QTest::newRow("reach just inside the edges") << QRect(60, 50, 83, 31) << 18;
    QTest::newRow("on the left edge") << QRect(0, 30, 40, 50) << 7;
    QTest::newRow("in the far corner") << QRect(150, 90, 53, 41) << 11;
    QTest::newRow("over everything") << QRect(0, 0, 203, 131) << 5;
}

// Blurring only round the covered part must match the blur of the whole picture byte for byte,
// wherever the figure lies. The second comparison repeats this with the work split into three
// bands.
void TestMattes::blurredAroundCoverAsWholeBlur()
{
    QFETCH(QRect, figure);
    QFETCH(int, radius);
    const QImage colours = pattern(QSize(203, 131));
    QImage picture = filled(colours.size(), 0);
    for (int y = figure.top(); y <= figure.bottom(); ++y)
        for (int x = figure.left(); x <= figure.right(); ++x)
            picture.setPixel(x, y, word(colours, x, y));
    const QImage whole = afx::blurred(picture, radius);
    QCOMPARE(afx::blurredAroundCover(picture, radius), whole);
    const afx::ScopedBandCount bands(3);
    QCOMPARE(afx::blurredAroundCover(picture, radius), whole);
}

void TestMattes::copiedInBandsAsCopy()
{
    QImage source = pattern(QSize(203, 131));
    source.setDevicePixelRatio(2);
    source.setDotsPerMeterX(3000);
    source.setText(QStringLiteral("k"), QStringLiteral("v"));
    const QImage copy = afx::copiedInBands(source);
    QCOMPARE(copy, source.copy());
    // The copy needs its own pixel memory; sharing the source's buffer would pass the equality
    // check above.
    QVERIFY(copy.constBits() != source.constBits());
    // Image equality goes by pixels and not by these attributes, so each is checked by itself.
    QCOMPARE(copy.devicePixelRatio(), 2.0);
    QCOMPARE(copy.dotsPerMeterX(), 3000);
    QCOMPARE(copy.text(QStringLiteral("k")), QStringLiteral("v"));
}

void TestMattes::blurMatteSoftensAndSkipsZero()
{
    const int w = 60, h = 30;
    afx::Matte m(size_t(w * h), 0.f);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            m[size_t(y * w + x)] = 1.f;
    afx::blurMatte(m, w, h, 4);
    // The step from 0 to 1 lies at column 30. Columns 10 and 45 are beyond the reach of radius 4
    // and must keep exactly 0 and 1, while column 29, the last dark one, takes on a value in
    // between.
    const float left = m[size_t(15 * w + 10)], edge = m[size_t(15 * w + 29)], right = m[size_t(15 * w + 45)];
    QCOMPARE(left, 0.f);
    QCOMPARE(right, 1.f);
    QVERIFY(edge > 0.2f && edge < 0.8f);
}

void TestMattes::fewRowsMatchBands()
{
    // Under 64 rows the calling thread does it all; the result is the bands' own.
    for (const int rows : {10, 63, 64, 130}) {
        const QImage source = pattern(QSize(50, rows));
        QImage one = source, many = source;
        afx::Matte m1 = afx::alphaOf(source), m2 = m1;
        {
            // The band count holds for the enclosing block, so the braces keep the single-band run
            // apart from the one with sixteen.
            const afx::ScopedBandCount single(1);
            afx::spread(m1, 50, rows, 2, true);
            afx::setAlpha(one, m1);
        }
        {
            const afx::ScopedBandCount sixteen(16);
            afx::spread(m2, 50, rows, 2, true);
            afx::setAlpha(many, m2);
        }
        QCOMPARE(m1, m2);
        QCOMPARE(one, many);
    }
}

// Every level at every alpha, changed by the per-channel form and by the
// per-pixel one, comes out the same.
void TestMattes::eachLevelMatchesEachPixel()
{
    QImage picture(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 256; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(picture.scanLine(y));
        for (int x = 0; x < 256; ++x) {
            // Rows are alphas and columns are levels. Red is c, green a - c and blue c / 2, none
            // above a, so each word is valid premultiplied colour.
            const uint32_t a = uint32_t(y), c = uint32_t(x) * a / 255;
            row[x] = (a << 24) | (c << 16) | ((a - c) << 8) | (c / 2);
        }
    }
    const float air[3] = {0.6f, 0.72f, 0.9f};
    QImage byPixel = picture.copy(), byLevel = picture.copy();
    afx::eachPixel(byPixel, [&](int, int, float &r, float &g, float &b) {
        // Moves each channel 30 % towards the air colour, then brightens by 1.4. Red 0 becomes 0.6
        // * 0.3 * 1.4 = 0.252, and red 1 becomes 1.232, which the clamp brings back to 1.
        r = std::clamp((r + (air[0] - r) * 0.3f) * 1.4f, 0.f, 1.f);
        g = std::clamp((g + (air[1] - g) * 0.3f) * 1.4f, 0.f, 1.f);
        b = std::clamp((b + (air[2] - b) * 0.3f) * 1.4f, 0.f, 1.f);
    });
    afx::eachLevel(byLevel,
                   [&](int channel, float c) { return std::clamp((c + (air[channel] - c) * 0.3f) * 1.4f, 0.f, 1.f); });
    QCOMPARE(byLevel, byPixel);
    // Without this, two forms that both did nothing would agree and pass.
    QVERIFY(byLevel != picture);
}

// The four-lane sample gives the same word as the one-channel form,
// inside, on the edges and outside the picture.
void TestMattes::sampleAllMatchesSample()
{
    QImage picture(7, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // The top byte of the hash is alpha and the other three are scaled by it, which gives
            // varied but valid premultiplied pixels.
            const uint32_t h = afx::hash32(uint32_t(y * 7 + x)), a = h >> 24;
            reinterpret_cast<uint32_t *>(picture.scanLine(y))[x] =
                (a << 24) | ((h >> 16 & 255) * a / 255 << 16) | ((h >> 8 & 255) * a / 255 << 8) | ((h & 255) * a / 255);
        }
    const afx::PictureTaps taps(picture);
    for (int j = -30; j <= 80; ++j)
        for (int i = -30; i <= 100; ++i) {
            // The points run from about -2.8 to 9.3 across a width of 7 and from -2.3 to 6.2 down
            // a height of 5. The uneven steps land on many different fractions between pixels.
            const float x = float(i) * 0.093f, y = float(j) * 0.0777f;
            QCOMPARE(afx::sampleBilinearAll(taps, x, y), afx::sampleBilinear(taps, x, y));
        }
}

// The guiless form starts only a core application, which is enough because QImage needs no window
// system.
QTEST_GUILESS_MAIN(TestMattes)
#include "tst_mattes.moc"
