/*
 * Checks the chain of picture effects that applyLooks runs on a frame, and its single steps called
 * directly, mostly to the exact pixel value. Pictures are flat colours or seeded noise, so each
 * run sees the same input. Expected values come from a slow reference blur, from formulas written
 * out again in the tests, or from a direct call to EffectsEngine. The tests build their own
 * pictures and settings; the hooks behind gradeStages() outlive a test, so the one that sets them
 * has to put them back.
 */
#include "common/sceneeffects.h"
#include "editor/render/looks.h"

#include <QAtomicInt>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace editor;

namespace {

QImage solid(int w, int h, QRgb color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(color);
    return image;
}

// The same seed gives the same pixels, so a test can build its source again or name fixed results.
// Alpha is forced to 255 and only the 24 colour bits are random.
QImage noise(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFFu));
    return image;
}

// Straightforward three rounds of box averages, window by window.
QImage referenceBlur(const QImage &in, int b)
{
    QImage a = in.convertToFormat(QImage::Format_RGB32);
    const int w = a.width(), h = a.height();
    const auto pass = [&](bool rows) {
        QImage out = a.copy();
        const int lines = rows ? h : w, n = rows ? w : h;
        for (int l = 0; l < lines; ++l)
            for (int j = 0; j < n; ++j) {
                int sum[3] = {0, 0, 0};
                // The window is cut off at the picture's edge, not padded, and the sum is divided
                // by the pixels really in it: with b = 1, position 0 averages two pixels and
                // position 1 three.
                const int lo = std::max(j - b, 0), hi = std::min(j + b + 1, n);
                for (int i = lo; i < hi; ++i) {
                    const QRgb v = rows ? a.pixel(i, l) : a.pixel(l, i);
                    sum[0] += qRed(v);
                    sum[1] += qGreen(v);
                    sum[2] += qBlue(v);
                }
                const int c = hi - lo;
                // Integer division drops the fraction in each pass, so the order of passes and the
                // number of rounds affect the exact result.
                const QRgb v = qRgb(sum[0] / c, sum[1] / c, sum[2] / c);
                rows ? out.setPixel(j, l, v) : out.setPixel(l, j, v);
            }
        // The pass reads only from a and writes only to out. Writing in place would feed finished
        // averages into the next windows.
        a = out;
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
    return a;
}

Animation look()
{
    return Animation();
}

void setParam(Animation &fx, int id, double value)
{
    fx.params[id].value = value;
}

} // namespace

// Qt Test pairs slots by name: the one ending in _data fills a table, and its partner runs once
// for each row. A failed QCOMPARE or QVERIFY returns from the function it stands in.
class TestLooks : public QObject
{
    Q_OBJECT

private slots:
    void bandsWorkEveryLineOnce_data()
    {
        QTest::addColumn<int>("lines");
        // The counts lie on both sides of 64, below which the work must come as one band, and
        // include no lines at all.
        for (int lines : {0, 1, 3, 63, 64, 65, 1000, 1081})
            QTest::addRow("%d", lines) << lines;
    }

    void bandsWorkEveryLineOnce()
    {
        QFETCH(int, lines);
        // The counters are atomic because bands may run on several threads at once.
        std::vector<QAtomicInt> seen(size_t(std::max(lines, 1)));
        QAtomicInt calls;
        inBands(lines, [&](int y0, int y1) {
            // An empty band is an error, so for 0 lines the callback must not be called. A failure
            // here leaves only the lambda, not the test.
            QVERIFY(y0 < y1);
            calls.ref();
            for (int y = y0; y < y1; ++y)
                seen[size_t(y)].ref();
        });
        for (int y = 0; y < lines; ++y)
            QCOMPARE(seen[size_t(y)].loadRelaxed(), 1);
        if (lines > 0 && lines < 64)
            QCOMPARE(calls.loadRelaxed(), 1);
    }

    void bandsFromInsideThePool()
    {
        // Nested runs from pool threads must finish rather than wait on each other.
        QAtomicInt total;
        inBands(256, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                inBands(128, [&](int a, int b) { total.fetchAndAddRelaxed(b - a); });
        });
        // Each of the 256 outer lines starts a run that adds up to 128, however either run is
        // divided.
        QCOMPARE(total.loadRelaxed(), 256 * 128);
    }

    void neutralLookKeepsPicture()
    {
        QImage picture = solid(8, 8, qRgba(40, 20, 10, 128), QImage::Format_ARGB32_Premultiplied);
        // This shares its pixels with picture until one of them is written to; QImage then
        // detaches the writer, so before keeps the old values.
        const QImage before = picture;
        applyLooks(picture, look(), 0, 1);
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(picture, before);
    }

    void lookMakesOpaque()
    {
        QImage picture = solid(4, 4, qRgba(64, 64, 64, 128), QImage::Format_ARGB32);
        Animation fx = look();
        setParam(fx, Blur, 1);
        applyLooks(picture, fx, 0, 1);
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        QCOMPARE(qAlpha(picture.pixel(1, 1)), 255);
    }

    void colorCorrectionsGoThroughTheEngine()
    {
        const QImage source = noise(32, 24, 7);
        QImage picture = source;
        Animation fx = look();
        // The engine is expected to get the whole number 20, so the fraction must not show in the
        // result.
        setParam(fx, Brightness, 20.4);
        setParam(fx, Contrast, -10);
        setParam(fx, Hue, 30);
        setParam(fx, GainG, 1.2);
        applyLooks(picture, fx, 0, 1);

        SceneEffects effects;
        effects.brightness = 20;
        effects.contrast = -10;
        effects.hue = 30;
        effects.gain = {1, 1.2, 1};
        QImage expected = source;
        EffectsEngine::apply(expected, effects);
        // Comparing images also compares their formats, so the expected picture is brought to the
        // one a worked look leaves.
        QCOMPARE(picture, expected.convertToFormat(QImage::Format_RGB32));
    }

    void missingLookFileIsSkipped()
    {
        const QImage source = noise(16, 16, 3);
        QImage picture = source;
        Animation fx = look();
        fx.lut = QStringLiteral("/nonexistent/folder/look.cube");
        setParam(fx, Brightness, 10);
        // The chain must go on after the unreadable table: brightness still has to take effect,
        // with no other change.
        applyLooks(picture, fx, 0, 1);
        SceneEffects effects;
        effects.brightness = 10;
        QImage expected = source;
        EffectsEngine::apply(expected, effects);
        QCOMPARE(picture, expected);
    }

    void cubeLookAndItsAmount_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QRgb>("expected");
        // The table inverts; half strength moves each channel half way (s = 128).
        QTest::newRow("full") << 100.0 << qRgb(245, 235, 225);
        // For red, 245 - 10 = 235 and (128 x 235) >> 8 = 117, giving 127. Green adds 107 to 20 and
        // blue adds 97 to 30, so all three meet at 127.
        QTest::newRow("half") << 50.0 << qRgb(127, 127, 127);
        QTest::newRow("none") << 0.0 << qRgb(10, 20, 30);
    }

    void cubeLookAndItsAmount()
    {
        QFETCH(double, amount);
        QFETCH(QRgb, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("invert-%1.cube").arg(amount));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("TITLE \"invert\"\nLUT_3D_SIZE 2\n");
        // Red runs fastest, as the .cube format orders its rows. Each corner holds its opposite,
        // so mixing between corners turns v into 255 - v.
        for (int b = 0; b < 2; ++b)
            for (int g = 0; g < 2; ++g)
                for (int r = 0; r < 2; ++r)
                    file.write(QByteArray::number(1 - r) + ' ' + QByteArray::number(1 - g) + ' '
                               + QByteArray::number(1 - b) + '\n');
        // Closing flushes the buffered rows, which must be on disk before applyLooks reads the
        // file.
        file.close();
        QImage picture = solid(6, 6, qRgb(10, 20, 30));
        Animation fx = look();
        fx.lut = path;
        setParam(fx, LutAmount, amount);
        applyLooks(picture, fx, 0, 1);
        QCOMPARE(picture.pixel(3, 3), expected);
    }

    void blurOfOneBrightPixel()
    {
        // Box radius 1 (blur 2): 255 spreads over three rounds of 3-wide windows.
        QImage picture = solid(5, 1, qRgb(0, 0, 0));
        picture.setPixel(2, 0, qRgb(255, 255, 255));
        const QImage out = blurred(picture, 2);
        // The rounds give 0 85 85 85 0, then 42 56 85 56 42, then these values. The end windows
        // hold two pixels, so (42 + 56) / 2 = 49. Column passes change nothing in a picture one
        // pixel high.
        const int expected[5] = {49, 61, 65, 61, 49};
        for (int x = 0; x < 5; ++x)
            QCOMPARE(qRed(out.pixel(x, 0)), expected[x]);
    }

    void blurMatchesWindowAverages_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("radius");
        QTest::newRow("small") << 9 << 7 << 1;
        QTest::newRow("banded") << 70 << 90 << 6;
        // The box radius is 30, so a window spans up to 61 pixels and is cut at an edge for all
        // but 6 of the 66 positions in a column.
        QTest::newRow("wide radius") << 80 << 66 << 60;
    }

    void blurMatchesWindowAverages()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, radius);
        const QImage source = noise(width, height, 11);
        // The box radius is half the blur radius, rounded down but at least 1: 1 gives 1, 6 gives
        // 3 and 60 gives 30.
        QCOMPARE(blurred(source, radius), referenceBlur(source, std::max(radius / 2, 1)));
        QCOMPARE(blurred(source, 0), source);
    }

    void blurInTheChainUsesScale()
    {
        const QImage source = noise(40, 30, 5);
        QImage picture = source;
        Animation fx = look();
        setParam(fx, Blur, 20); // lround(20 x 0.5 x 0.5) = 5
        applyLooks(picture, fx, 0, 0.5);
        // The scaled radius of 5 halves to a box radius of 2.
        QCOMPARE(picture, referenceBlur(source, 2));
    }

    void sharpenFlatIsUnchanged()
    {
        QImage picture = solid(70, 70, qRgb(90, 120, 200));
        const QImage before = picture.copy();
        // In a flat picture the local average equals the pixel, so there is no difference to
        // amplify, even at full strength.
        sharpen(picture, 100);
        QCOMPARE(picture, before);
    }

    void sharpenFollowsItsFormula()
    {
        const QImage source = noise(20, 20, 9);
        QImage picture = source;
        sharpen(picture, 37);
        const QImage b = referenceBlur(source, 1);
        // The strength in 256ths, three times the amount: 37 gives 284.16, cut to 284.
        const int k = int(37 * 3 * 256 / 100.0);
        for (int y = 0; y < 20; y += 3)
            for (int x = 0; x < 20; x += 3) {
                const int c = qGreen(source.pixel(x, y));
                // The shift rounds towards minus infinity, so a difference of 1 adds 1 but a
                // difference of -1 takes away 2. A division would give -1 there.
                QCOMPARE(qGreen(picture.pixel(x, y)), std::clamp(c + ((k * (c - qGreen(b.pixel(x, y)))) >> 8), 0, 255));
            }
    }

    void glowNeedsBrightParts()
    {
        QImage dark = noise(64, 48, 2);
        // The mask holds each channel to 127 at most and keeps alpha, leaving nothing bright
        // enough to glow.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                dark.setPixel(x, y, dark.pixel(x, y) & 0xFF7F7F7Fu);
        const QImage before = dark.copy();
        glow(dark, 100, 1);
        QCOMPARE(dark, before);

        QImage half = solid(64, 48, qRgb(100, 100, 100));
        for (int y = 0; y < 48; ++y)
            for (int x = 32; x < 64; ++x)
                half.setPixel(x, y, qRgb(255, 255, 255));
        glow(half, 50, 1);
        QCOMPARE(half.pixel(60, 20), qRgb(255, 255, 255));
        // This pixel is two columns left of the white half, so light must have spilled across the
        // border at x = 32.
        QVERIFY(qRed(half.pixel(30, 20)) > 100);
    }

    void mosaicMakesBlocks_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("block");
        QTest::newRow("mosaic 1") << 1.0 << 2;
        QTest::newRow("mosaic 10") << 10.0 << 8;
    }

    void mosaicMakesBlocks()
    {
        QFETCH(double, amount);
        QFETCH(int, block);
        QImage picture = noise(32, 32, 4);
        mosaic(picture, amount, 1);
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        // Each pixel must equal the top left one of its block, with blocks counted from the
        // picture's corner: for blocks of 8, x = 13 is compared with x = 8.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(picture.pixel(x, y), picture.pixel(x / block * block, y / block * block));
    }

    void grainIsFixedPerFrame()
    {
        // Mid grey leaves room for offsets of -30 to 30, giving 98 to 158, so no channel is
        // clamped.
        const QImage grey = solid(80, 70, qRgb(128, 128, 128));
        QImage a = grey, b = grey, c = grey, none = grey;
        grain(a, 50, 3);
        grain(b, 50, 3);
        grain(c, 50, 4);
        grain(none, 1, 3);
        QCOMPARE(a, b);
        QVERIFY(a != c);
        QCOMPARE(none, grey);
        // Pixel (x, y) gets mix((7919 y + 104729 x) ^ seed) mod 61 - 30 on all three channels.
        const uint32_t seed = lookMix(3u * 0x9E3779B1u);
        for (int y = 0; y < 70; y += 7)
            for (int x = 0; x < 80; x += 9) {
                // The remainder is taken unsigned, giving 0 to 60, and made an int before 30 is
                // subtracted, so that the result can be negative.
                const int n = int(lookMix((uint32_t(y) * 7919u + uint32_t(x) * 104729u) ^ seed) % 61u) - 30;
                QCOMPARE(a.pixel(x, y), qRgb(128 + n, 128 + n, 128 + n));
            }
    }

    void glitchIsFixedPerFrame()
    {
        const QImage source = noise(120, 96, 8);
        QImage a = source, b = source, c = source;
        glitch(a, 100, 0, 1);
        glitch(b, 100, 0, 1);
        glitch(c, 100, 1, 1);
        QCOMPARE(a, b);
        QVERIFY(a != c);
        // Without a shift a row keeps its green and takes red from f pixels left (f = 26).
        const uint32_t seed = lookMix(977u);
        for (int y = 0; y < 96; ++y) {
            // Four neighbouring rows share one draw, so rows 0 to 3 are either all shifted or all
            // in place.
            const uint32_t v = lookMix(seed + uint32_t(y / 4));
            // A draw below 35 marks a shifted row, where the fixed columns compared below would
            // not apply.
            if (35.0 > double(v % 100u))
                continue;
            QCOMPARE(qGreen(a.pixel(50, y)), qGreen(source.pixel(50, y)));
            // Column 50 keeps both sources, 50 - 26 = 24 and 50 + 26 = 76, inside the 120 columns,
            // so edge handling plays no part.
            QCOMPARE(qRed(a.pixel(50, y)), qRed(source.pixel(24, y)));
            QCOMPARE(qBlue(a.pixel(50, y)), qBlue(source.pixel(76, y)));
        }
    }

    void keyEndsTheChain_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("chroma") << 0 << qRgb(0, 177, 64);
        QTest::newRow("edges") << 1 << qRgb(200, 30, 30);
        QTest::newRow("dark background") << 2 << qRgb(0, 0, 0);
        QTest::newRow("bright background") << 3 << qRgb(255, 255, 255);
    }

    void keyEndsTheChain()
    {
        QFETCH(int, mode);
        QFETCH(QRgb, color);
        // The background colour fills the whole picture, so each mode has to clear the middle
        // pixel completely.
        QImage picture = solid(10, 10, color);
        Animation fx = look();
        fx.keyOn = true;
        fx.keyMode = mode;
        applyLooks(picture, fx, 0, 1);
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(picture.pixel(5, 5), 0u);
    }

    void gradeStagesRunInOrder()
    {
        QStringList order;
        // The hooks only note their names in order, which they hold by reference, so they must not
        // outlive this function.
        gradeStages().gradeInput = [&](QImage &, const Animation &, double) { order << "input"; };
        gradeStages().gradeFinish = [&](QImage &, const Animation &, double) { order << "finish"; };
        gradeStages().applyNodeGrade = [&](QImage &, const QJsonObject &) { order << "nodes"; };
        QImage picture = solid(4, 4, qRgb(1, 2, 3));
        Animation fx = look();
        fx.nodes = QJsonObject{{"n", 1}};
        applyLooks(picture, fx, 0, 1);
        // The hooks are reset before the comparison, since a failing QCOMPARE returns at once and
        // would leave them pointing at a dead local.
        gradeStages() = GradeStages();
        QCOMPARE(order, (QStringList{"input", "finish", "nodes"}));
    }
};

// QImage works without a window system, so a plain QCoreApplication is enough and the tests run
// without a display.
QTEST_GUILESS_MAIN(TestLooks)
#include "tst_looks.moc"
