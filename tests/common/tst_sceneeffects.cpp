/*
 * Checks the colour correction in three ways: single pixels worked out by hand, edge cases such as
 * extreme stored values, and random pictures held against reference(), a plain version of the same
 * steps. The order is saturation, hue, a table per channel (contrast, brightness, temperature,
 * then lift, gamma and gain) and last the vignette. Each step rounds to integers, so neither the
 * order nor the rounding can change in one place only. The last tests cover bands::run, which
 * splits rows among threads.
 */
#include "common/bands.h"
#include "common/sceneeffects.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <limits>

namespace {

QImage solid(int w, int h, QRgb c)
{
    // Not premultiplied, so a colour under alpha 0 keeps its channels.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Pixel 2,2 of a 4 x 4 picture is the vignette's centre, so a vignette does not darken it.
QRgb afterEffects(QRgb in, const SceneEffects &fx)
{
    QImage img = solid(4, 4, in);
    EffectsEngine::apply(img, fx);
    return img.pixel(2, 2);
}

// The correction written out pixel by pixel, as plainly as the steps read;
// the engine's staged, band-parallel kernel must give the same bytes.
QImage reference(QImage img, const SceneEffects &fx)
{
    // A neutral correction leaves alpha alone, while the full path below makes each pixel opaque.
    if (fx.isNeutral())
        return img;
    int table[3][256];
    // The slope around mid-grey runs from 0 at -100 through 1 at 0 to 3 at 100, so the upward side
    // is twice as steep.
    const double k = fx.contrast >= 0 ? 1.0 + fx.contrast / 50.0 : 1.0 + fx.contrast / 100.0;
    // Warmth adds to red what it takes from blue; green stays.
    const double offsets[3] = {0.5 * fx.temperature, 0.0, -0.5 * fx.temperature};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            double v = std::clamp((i - 127.5) * k + 127.5 + fx.brightness * 1.28 + offsets[c], 0.0, 255.0);
            // Truncates, where the grade below rounds. The grade starts from this whole number, so
            // joining the two in floating point would give other bytes.
            table[c][i] = int(v);
            if (!fx.gradeIsNeutral()) {
                double x = table[c][i] / 255.0;
                // Lift raises the dark end most: 0 with a lift of 0.5 becomes 0.5, which ends as
                // 127.5 + 0.5, that is 128. White stays at 1 whatever the lift.
                x = std::clamp(((1.0 - x) * fx.lift[c] + x) * fx.gain[c], 0.0, 1.0);
                // Gamma is in powers of two: 0.5 gives the exponent 2^-1, a square root that
                // brightens, and 0 gives the exponent 1.
                const double y = std::pow(x, std::pow(2.0, -2.0 * fx.gamma[c])) * 255.0;
                table[c][i] = int(std::floor(y + 0.5));
            }
        }
    }
    // Fixed point with 256 as one: -100 gives 0, 100 gives 512.
    const int sat = 256 + (fx.saturation * 256) / 100;
    const auto m = EffectsEngine::hueMatrix(fx.hue);
    const int vig = (fx.vignette * 256) / 100;
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        const double dy = (y - 0.5 * h) / (0.5 * h);
        for (int x = 0; x < w; ++x) {
            const QRgb p = img.pixel(x, y);
            int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            if (sat != 256) {
                // The weights add up to 256, so a grey's luma is its own value and saturation
                // leaves it alone.
                const int luma = (77 * c[0] + 150 * c[1] + 29 * c[2]) >> 8;
                // The shift rounds down for negative differences too: -1 * 128 >> 8 is -1, where a
                // division would give 0.
                for (int &v : c)
                    v = std::clamp(luma + (((v - luma) * sat) >> 8), 0, 255);
            }
            if (fx.hue != 0) {
                // Each new channel needs all three old ones, so they are saved before the first is
                // overwritten.
                const int o[3] = {c[0], c[1], c[2]};
                for (int i = 0; i < 3; ++i)
                    c[i] = std::clamp((m[3 * i] * o[0] + m[3 * i + 1] * o[1] + m[3 * i + 2] * o[2]) >> 8, 0, 255);
            }
            // The tables are indexed by the channels after saturation and hue; the clamps above
            // keep the index within 0 to 255.
            for (int i = 0; i < 3; ++i)
                c[i] = table[i][c[i]];
            if (vig > 0) {
                const double dx = (x - 0.5 * w) / (0.5 * w);
                // At full strength a corner has 512 + 512 = 1024, times 256 >> 10 is 256, so the
                // factor is 0. The middle of an edge has 512, which leaves 128, half the light.
                // The max() stops the factor from going negative.
                const int f = std::max(0, 256 - (((int(dx * dx * 512.0) + int(dy * dy * 512.0)) * vig) >> 10));
                for (int &v : c)
                    v = (v * f) >> 8;
            }
            img.setPixel(x, y, qRgb(c[0], c[1], c[2]));
        }
    }
    return img;
}

} // namespace

class TstSceneEffects : public QObject
{
    Q_OBJECT
private slots:
    void neutralLeavesPictureShared();
    void pixel_data();
    void pixel();
    void hueMatrix();
    void vignetteCornersAndEdges();
    void transparentBecomesOpaque();
    void jsonRoundTrip();
    void jsonFallbacks_data();
    void jsonFallbacks();
    void matchesPlainPerPixelSteps_data();
    void matchesPlainPerPixelSteps();
    void bandsCoverEveryRowOnce_data();
    void bandsCoverEveryRowOnce();
    void bandsFromInsidePool();
};

// The equal address proves that apply() did not even detach the copy; the equal pixel, that its
// alpha of 0 was kept.
void TstSceneEffects::neutralLeavesPictureShared()
{
    const QImage original = solid(8, 8, qRgba(10, 20, 30, 0));
    QImage copy = original;
    EffectsEngine::apply(copy, SceneEffects());
    QCOMPARE(copy.constBits(), original.constBits());
    QCOMPARE(copy.pixel(0, 0), qRgba(10, 20, 30, 0));
}

void TstSceneEffects::pixel_data()
{
    QTest::addColumn<SceneEffects>("fx");
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<QRgb>("out");
    SceneEffects gain2;
    gain2.gain = {2, 2, 2};
    QTest::newRow("gain2") << gain2 << qRgb(100, 150, 200) << qRgb(200, 255, 255);
    SceneEffects flat;
    // With a slope of 0 each input lands on 127.5, truncated to 127.
    flat.contrast = -100;
    QTest::newRow("contrast-100") << flat << qRgb(0, 200, 255) << qRgb(127, 127, 127);
    SceneEffects bright;
    bright.brightness = 100;
    QTest::newRow("brightness100") << bright << qRgb(0, 100, 200) << qRgb(128, 228, 255);
    SceneEffects warm;
    warm.temperature = 100;
    QTest::newRow("temperature100") << warm << qRgb(100, 100, 100) << qRgb(150, 100, 50);
    SceneEffects grey;
    grey.saturation = -100;
    // 15400 + 15000 + 1450 = 31850, which >> 8 is 124.
    const int luma = (77 * 200 + 150 * 100 + 29 * 50) >> 8;
    QTest::newRow("saturation-100") << grey << qRgb(200, 100, 50) << qRgb(luma, luma, luma);
    SceneEffects hue180;
    // Red comes to (-103 * 200 + 301 * 100 + 58 * 50) >> 8 = 12400 >> 8 = 48.
    hue180.hue = 180;
    QTest::newRow("hue180") << hue180 << qRgb(200, 100, 50) << qRgb(48, 148, 198);
    SceneEffects hue90;
    hue90.hue = 90; // blue over the top is clamped
    QTest::newRow("hue90") << hue90 << qRgb(200, 100, 50) << qRgb(166, 76, 255);
    SceneEffects hue360;
    hue360.hue = 360;
    QTest::newRow("hue360") << hue360 << qRgb(200, 100, 50) << qRgb(200, 100, 50);
    SceneEffects gammaUp;
    gammaUp.gamma = {0.5, 0, 0}; // red raised to the power 0.5
    QTest::newRow("gamma") << gammaUp << qRgb(64, 64, 64) << qRgb(qRound(std::sqrt(64 / 255.0) * 255), 64, 64);
    SceneEffects lift;
    lift.lift = {0.5, 0, 0};
    QTest::newRow("lift") << lift << qRgb(0, 0, 0) << qRgb(128, 0, 0);
    // Stored values far outside the dialog's range give clamped results.
    SceneEffects vivid;
    // The luma of this colour is 140. Red lies below it and is driven to 0, green and blue above
    // it to 255; the smallest int turns that round. A product that wrapped in int would not give
    // these ends.
    vivid.saturation = std::numeric_limits<int>::max();
    QTest::newRow("saturation-max") << vivid << qRgb(100, 150, 200) << qRgb(0, 255, 255);
    SceneEffects inverted;
    inverted.saturation = std::numeric_limits<int>::min();
    QTest::newRow("saturation-min") << inverted << qRgb(100, 150, 200) << qRgb(255, 0, 0);
}

void TstSceneEffects::pixel()
{
    QFETCH(SceneEffects, fx);
    QFETCH(QRgb, in);
    QFETCH(QRgb, out);
    QCOMPARE(afterEffects(in, fx), out);
}

void TstSceneEffects::hueMatrix()
{
    const auto m180 = EffectsEngine::hueMatrix(180);
    QCOMPARE(m180[0], -103);
    QCOMPARE(m180[1], 301);
    QCOMPARE(m180[2], 58);
    // A row adding up to 256 carries a grey through unchanged, as the last check shows with 90.
    QCOMPARE(m180[0] + m180[1] + m180[2], 256);
    const auto m360 = EffectsEngine::hueMatrix(360);
    QCOMPARE(m360, (std::array<int, 9>{256, 0, 0, 0, 256, 0, 0, 0, 256}));
    SceneEffects fx;
    fx.hue = 180;
    QCOMPARE(afterEffects(qRgb(90, 90, 90), fx), qRgb(90, 90, 90)); // greys stay grey
}

void TstSceneEffects::vignetteCornersAndEdges()
{
    QImage img = solid(1920, 1080, qRgb(200, 200, 200));
    SceneEffects fx;
    fx.vignette = 100;
    EffectsEngine::apply(img, fx);
    QCOMPARE(img.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(960, 540), qRgb(200, 200, 200));
    // Half a width from the centre and level with it: 200 * 128 >> 8 is 100.
    QCOMPARE(img.pixel(0, 540), qRgb(100, 100, 100));
    QImage dark = solid(1920, 1080, qRgb(200, 200, 200));
    fx.vignette = std::numeric_limits<int>::max(); // a damaged stored value
    EffectsEngine::apply(dark, fx);
    // At such a strength the edge goes fully black, but the centre, at distance 0, has nothing to
    // multiply and keeps its 200.
    QCOMPARE(dark.pixel(0, 540), qRgb(0, 0, 0));
    QCOMPARE(dark.pixel(960, 540), qRgb(200, 200, 200));
    fx.vignette = -20; // negative does nothing to the pixels but still makes them opaque
    QImage img2 = solid(10, 10, qRgb(1, 2, 3));
    EffectsEngine::apply(img2, fx);
    QCOMPARE(img2.pixel(0, 0), qRgb(1, 2, 3));
}

void TstSceneEffects::transparentBecomesOpaque()
{
    SceneEffects fx;
    // The smallest step away from neutral, enough to take the path that sets alpha.
    fx.brightness = 1;
    const QRgb out = afterEffects(qRgba(10, 10, 10, 0), fx);
    QCOMPARE(qAlpha(out), 255);
}

void TstSceneEffects::jsonRoundTrip()
{
    SceneEffects fx;
    fx.brightness = 5;
    fx.contrast = -7;
    fx.saturation = 12;
    fx.temperature = -30;
    fx.vignette = 40;
    fx.hue = 90;
    fx.lift = {0.1, -0.2, 0.3};
    fx.gamma = {0, 0.25, -0.5};
    fx.gain = {1.5, 1, 0.5};
    // Goes through text and not just the JSON object, so fractions such as 0.1 must survive being
    // written and parsed.
    const QByteArray text = QJsonDocument(fx.toJson()).toJson(QJsonDocument::Compact);
    QCOMPARE(SceneEffects::fromJson(QJsonDocument::fromJson(text).object()), fx);
    // An array of three is taken whole, a non-number element as 0.
    const SceneEffects taken = SceneEffects::fromJson(QJsonDocument::fromJson(R"({"gain":["x",2,2]})").object());
    QCOMPARE(taken.gain, (std::array<double, 3>{0, 2, 2}));
}

void TstSceneEffects::jsonFallbacks_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray("{}");
    // An array of the wrong length is dropped whole; two gains of 2 taken in part would leave a
    // correction that is not neutral.
    QTest::newRow("short-array") << QByteArray(R"({"gain":[2,2]})");
    QTest::newRow("long-array") << QByteArray(R"({"lift":[1,1,1,1]})");
    // Passes for another reason: the array has three elements, the text is read as 0, and a gamma
    // of 0 changes nothing.
    QTest::newRow("text-in-array") << QByteArray(R"({"gamma":["a",0,0]})");
    QTest::newRow("wrong-types") << QByteArray(R"({"brightness":"x","gain":3})");
}

void TstSceneEffects::jsonFallbacks()
{
    QFETCH(QByteArray, json);
    QVERIFY(SceneEffects::fromJson(QJsonDocument::fromJson(json).object()).isNeutral());
}

// Sizes include a single column, odd widths and few rows, where bands or grouped pixels leave
// remainders.
void TstSceneEffects::matchesPlainPerPixelSteps_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1") << 1 << QSize(333, 37);
    QTest::newRow("2") << 2 << QSize(256, 19);
    QTest::newRow("3") << 3 << QSize(1, 5);
    QTest::newRow("4") << 4 << QSize(700, 64);
    QTest::newRow("5") << 5 << QSize(513, 3);
    QTest::newRow("6") << 6 << QSize(97, 101);
}

void TstSceneEffects::matchesPlainPerPixelSteps()
{
    QFETCH(int, seed);
    QFETCH(QSize, size);
    // A fixed seed makes a failing picture come back the same on the next run.
    QRandomGenerator rng{quint32(seed)};
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, rng.generate() | 0xff000000u);
    }
    // Each seed switches a different mix of the stages on.
    SceneEffects fx;
    // Both ends are included: pick(-100, 100) draws from 201 values. A stage left off draws
    // nothing, so switching one on or off also changes the values of those after it.
    auto pick = [&](int lo, int hi) { return int(rng.bounded(hi - lo + 1)) + lo; };
    fx.brightness = seed % 2 ? pick(-100, 100) : 0;
    fx.contrast = pick(-100, 100);
    fx.saturation = seed % 3 ? pick(-100, 100) : 0;
    fx.temperature = pick(-100, 100);
    fx.vignette = seed % 2 == 0 ? pick(1, 100) : 0;
    // Seed 3 has saturation, hue, vignette and grade all off, which leaves the tables of contrast,
    // brightness and temperature to be tested alone.
    fx.hue = seed != 3 ? pick(-180, 180) : 0;
    if (seed >= 4) {
        fx.lift = {0.1, -0.2, 0.05};
        fx.gamma = {0.2, 0, -0.3};
        fx.gain = {1.2, 0.8, 1.0};
    }
    QImage engine = img;
    // The picture shares its pixels with img until apply() writes and detaches it, so reference()
    // still starts from the original.
    EffectsEngine::apply(engine, fx);
    const QImage expected = reference(img, fx);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (engine.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4").arg(x).arg(y)
                                     .arg(engine.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16)));
        }
    }
}

void TstSceneEffects::bandsCoverEveryRowOnce_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("count");
    QTest::newRow("1080/16") << 1080 << 16;
    // More bands asked for than there are rows; no row may be run twice or missed.
    QTest::newRow("7/16") << 7 << 16;
    QTest::newRow("1/1") << 1 << 1;
    QTest::newRow("100/auto") << 100 << 0;
    QTest::newRow("0") << 0 << 4;
}

void TstSceneEffects::bandsCoverEveryRowOnce()
{
    QFETCH(int, height);
    QFETCH(int, count);
    // Atomic because bands may run at the same time. With a height of 0 one spare slot remains and
    // the loop at the end checks nothing.
    std::vector<std::atomic<int>> hits(size_t(qMax(height, 1)));
    // A band covers y0 up to but not including y1, so neighbours share a boundary without sharing
    // a row.
    bands::run(height, count, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            hits[size_t(y)].fetch_add(1);
    });
    for (int y = 0; y < height; ++y)
        QCOMPARE(hits[size_t(y)].load(), 1);
}

void TstSceneEffects::bandsFromInsidePool()
{
    // Every pool thread runs a band job of its own: the callers must finish
    // their bands themselves instead of waiting for a free pool thread.
    QThreadPool *pool = QThreadPool::globalInstance();
    std::atomic<int> rows{0};
    // Twice as many jobs as threads keeps the pool full while the bands inside ask for help.
    const int jobs = pool->maxThreadCount() * 2;
    for (int i = 0; i < jobs; ++i) {
        pool->start([&rows] {
            bands::run(64, 8, [&rows](int y0, int y1) { rows.fetch_add(y1 - y0); });
        });
    }
    // The time limit turns a deadlock into a failed check instead of a hanging test.
    QVERIFY(pool->waitForDone(20000));
    // Each job's bands add up to its 64 rows, however they were split.
    QCOMPARE(rows.load(), jobs * 64);
}

QTEST_GUILESS_MAIN(TstSceneEffects)
#include "tst_sceneeffects.moc"
