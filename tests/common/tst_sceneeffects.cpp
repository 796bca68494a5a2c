#include "common/bands.h"
#include "common/sceneeffects.h"

#include <QJsonDocument>
#include <QTest>
#include <QThreadPool>

#include <atomic>

namespace {

QImage solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

QRgb afterEffects(QRgb in, const SceneEffects &fx)
{
    QImage img = solid(4, 4, in);
    EffectsEngine::apply(img, fx);
    return img.pixel(2, 2);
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
    void bandsCoverEveryRowOnce_data();
    void bandsCoverEveryRowOnce();
    void bandsFromInsidePool();
};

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
    const int luma = (77 * 200 + 150 * 100 + 29 * 50) >> 8;
    QTest::newRow("saturation-100") << grey << qRgb(200, 100, 50) << qRgb(luma, luma, luma);
    SceneEffects hue360;
    hue360.hue = 360;
    QTest::newRow("hue360") << hue360 << qRgb(200, 100, 50) << qRgb(200, 100, 50);
    SceneEffects gammaUp;
    gammaUp.gamma = {0.5, 0, 0}; // red raised to the power 0.5
    QTest::newRow("gamma") << gammaUp << qRgb(64, 64, 64) << qRgb(qRound(std::sqrt(64 / 255.0) * 255), 64, 64);
    SceneEffects lift;
    lift.lift = {0.5, 0, 0};
    QTest::newRow("lift") << lift << qRgb(0, 0, 0) << qRgb(128, 0, 0);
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
    QCOMPARE(img.pixel(0, 540), qRgb(100, 100, 100));
    fx.vignette = -20; // negative does nothing to the pixels but still makes them opaque
    QImage img2 = solid(10, 10, qRgb(1, 2, 3));
    EffectsEngine::apply(img2, fx);
    QCOMPARE(img2.pixel(0, 0), qRgb(1, 2, 3));
}

void TstSceneEffects::transparentBecomesOpaque()
{
    SceneEffects fx;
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
    const QByteArray text = QJsonDocument(fx.toJson()).toJson(QJsonDocument::Compact);
    QCOMPARE(SceneEffects::fromJson(QJsonDocument::fromJson(text).object()), fx);
}

void TstSceneEffects::jsonFallbacks_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QByteArray("{}");
    QTest::newRow("short-array") << QByteArray(R"({"gain":[2,2]})");
    QTest::newRow("long-array") << QByteArray(R"({"lift":[1,1,1,1]})");
    QTest::newRow("text-in-array") << QByteArray(R"({"gamma":["a",0,0]})");
    QTest::newRow("wrong-types") << QByteArray(R"({"brightness":"x","gain":3})");
}

void TstSceneEffects::jsonFallbacks()
{
    QFETCH(QByteArray, json);
    QVERIFY(SceneEffects::fromJson(QJsonDocument::fromJson(json).object()).isNeutral());
}

void TstSceneEffects::bandsCoverEveryRowOnce_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("count");
    QTest::newRow("1080/16") << 1080 << 16;
    QTest::newRow("7/16") << 7 << 16;
    QTest::newRow("1/1") << 1 << 1;
    QTest::newRow("100/auto") << 100 << 0;
    QTest::newRow("0") << 0 << 4;
}

void TstSceneEffects::bandsCoverEveryRowOnce()
{
    QFETCH(int, height);
    QFETCH(int, count);
    std::vector<std::atomic<int>> hits(size_t(qMax(height, 1)));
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
    const int jobs = pool->maxThreadCount() * 2;
    for (int i = 0; i < jobs; ++i) {
        pool->start([&rows] {
            bands::run(64, 8, [&rows](int y0, int y1) { rows.fetch_add(y1 - y0); });
        });
    }
    QVERIFY(pool->waitForDone(20000));
    QCOMPARE(rows.load(), jobs * 64);
}

QTEST_GUILESS_MAIN(TstSceneEffects)
#include "tst_sceneeffects.moc"
