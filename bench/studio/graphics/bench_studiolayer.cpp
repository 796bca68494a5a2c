// A 3D studio layer drawn in software at 1080p, as Preview and offline stills
// draw it: a still camera (the set kept, only the two screens and a person
// drawn each picture) and an orbiting one (the set drawn again each picture).
#include "bench/support/benchsupport.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/compositor.h"
#include "studio/graphics/studio3d/studiolayer.h"
#include "studio/model/studioclock.h"
#include "tests/support/mediafixtures.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

QTemporaryDir &workDir()
{
    // A function static keeps the folder alive between the two runs of the benchmark, so the files
    // written by the first are still there for the second. It is removed when the process ends.
    static QTemporaryDir dir;
    return dir;
}

Source layer(qint64 id, SourceKind kind, const QString &path = {}, const QString &text = {})
{
    Source s;
    s.id = id;
    s.kind = int(kind);
    s.path = path;
    s.text = text;
    return s;
}

void BM_StudioLayer(benchmark::State &state)
{
    const bool moving = state.range(0) != 0;
    // The fixtures are written once per process and the outcome is kept, so after a failed write
    // every run skips with the error.
    static const bool made = testsupport::write3DFixtures(workDir().path());
    if (!made) {
        state.SkipWithError("no fixtures");
        return;
    }
    // These settings become the studio source's text as compact JSON. The 2.0 given to both
    // screens matches the id of the scene called shown below.
    QJsonObject setup{{"screens", QJsonObject{{"JORV_Screen_1", 2.0}, {"JORV_Screen_2", 2.0}}},
                      {"free", QJsonObject{{"position", QJsonArray{0, 1.6, 6}}, {"target", QJsonArray{0, 1.2, -2}},
                                           {"lens", 28}}}};
    if (moving)
        setup.insert("motion", 2); // an orbit: the camera moves every picture
    ColorKey key;
    key.enabled = true;
    Scene studio;
    studio.id = 1;
    studio.sources = {layer(10, SourceKind::Studio3D, workDir().filePath(QStringLiteral("screens.glb")),
                            QString::fromUtf8(QJsonDocument(setup).toJson(QJsonDocument::Compact))),
                      layer(11, SourceKind::VideoFile, QStringLiteral("/camera.mp4"), ColorKey::toString(key))};
    Scene shown;
    shown.id = 2;
    Source colour = layer(20, SourceKind::SolidColor);
    colour.color = QColor(40, 90, 160);
    shown.sources = {colour, layer(21, SourceKind::Clock)};
    shown.sources.last().rect = QRectF(0.05, 0.05, 0.4, 0.2);

    // Both scenes go into the tables, but only studio is set as the compositor's scene. The scene
    // with id 2 is therefore reachable only through the tables and hooks.
    auto tables = std::make_shared<CompositorTables>();
    tables->setScenes({studio, shown});
    Studio3D::installStudioLayerHooks(tables->hooks, std::make_shared<ManualClock>());
    Compositor compositor(nullptr);
    QImage camera(1280, 720, QImage::Format_RGB32);
    camera.fill(QColor(0, 177, 64));
    // The block covers columns 480 to 799 and rows 80 to 719, which leaves the green of the fill
    // around it for the layer's colour key.
    for (int y = 80; y < 720; ++y)
        for (int x = 480; x < 800; ++x)
            camera.setPixelColor(x, y, QColor(200, 150, 120));
    // The feed ignores the path it is given, so /camera.mp4 needs no file behind it. QImage shares
    // its pixels, so returning the captured picture copies none of them.
    compositor.setPictureFeed([camera](const QString &) { return camera; });
    compositor.setTables(tables);
    compositor.setScene(studio);
    const QSize size(1920, 1080);
    qint64 t = 0;
    // This first picture stays out of the samples, so the one-time work of the first drawing does
    // not show up as a slow frame.
    compositor.render(size, t); // the set, once
    std::vector<double> ms;
    for (auto _ : state) {
        // Time moves by a fixed 33 ms a picture, whatever the machine's speed, so the same 120
        // moments are drawn on every run, up to 3960 ms.
        t += 33;
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(compositor.render(size, t));
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    // With 120 samples the index is 120 * 99 / 100 = 118, the second slowest picture. Sorting
    // first is what makes both indexes meaningful.
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["limit_ms"] = moving ? 0 : 12;
}

} // namespace

BENCHMARK(BM_StudioLayer)->Arg(0)->Arg(1)->Iterations(120)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is being built, so the variable
    // has to be set before that. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
