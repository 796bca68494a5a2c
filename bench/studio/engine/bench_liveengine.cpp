// The live engine at 1080p30 with a typical scene: composing Program, a mix
// in progress, and whole ticks of the running loop read from its timing lines.
#include "bench/studio/engine/benchscenes.h"
#include "bench/support/ticktimings.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/streamencoder.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

using benchscenes::cameraFrames;
using benchscenes::kCanvas;
using benchscenes::layer;

// Created at the first call and removed at exit. The logo and the recording go here, and the
// timing lines too unless their path is given from outside.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Camera, logo, clock and ticker; the overlay scene carries a second logo.
void setTypicalScenes(LiveEngine &engine)
{
    const QString logoPath = workDir().filePath(QStringLiteral("logo.png"));
    QImage logo(400, 200, QImage::Format_ARGB32_Premultiplied);
    logo.fill(QColor(255, 255, 255, 160));
    logo.save(logoPath);
    // The feed is copied into two compositors, so the list and the counter are held by shared
    // pointers: both copies draw from one sequence and outlive this function. The counter is
    // atomic so that requests from different threads still get distinct numbers. The 4 in the feed
    // has to match the number of frames made here.
    auto frames = std::make_shared<QList<QImage>>(cameraFrames(4));
    auto next = std::make_shared<std::atomic<int>>(0);
    const Compositor::PictureFeed feed = [frames, next](const QString &) { return frames->at(next->fetch_add(1) % 4); };
    engine.programCompositor.setPictureFeed(feed);
    engine.incomingCompositor.setPictureFeed(feed);

    Source cam = layer(1, 4, QRectF(0, 0, 1, 1));
    cam.path = QStringLiteral("cam");
    Source logoLayer = layer(2, 3, QRectF(0.8, 0.03, 0.17, 0.12));
    logoLayer.path = logoPath;
    Source clock = layer(3, 10, QRectF(0.03, 0.03, 0.1, 0.06));
    clock.color = QColor();
    Source ticker = layer(4, 9, QRectF(0, 0.9, 1, 0.07));
    ticker.text = QStringLiteral("Markets close higher as the storm moves east; roads reopen in the valley");
    ticker.path = QStringLiteral("{\"label\":\"NEWS\",\"design\":0}");
    ticker.fontPct = 4;
    Scene scene;
    scene.id = 1;
    scene.sources = {cam, logoLayer, clock, ticker};
    engine.programCompositor.setScene(scene);

    Scene overlay;
    overlay.id = 2;
    Source bug = layer(5, 3, QRectF(0.03, 0.85, 0.08, 0.06));
    bug.path = logoPath;
    overlay.sources = {bug};
    engine.overlayCompositor.setScene(overlay);
}

void BM_ComposeProgram(benchmark::State &state)
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(kCanvas, 30);
    setTypicalScenes(engine);
    qint64 t = 0;
    for (auto _ : state) {
        // No transition and zero progress, so this is Program without a mix.
        QImage picture = engine.compose(kCanvas, t, std::nullopt, 0, true);
        benchmark::DoNotOptimize(picture.constBits());
        t += 33;
    }
}

void BM_ComposeMixTransition(benchmark::State &state)
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(kCanvas, 30);
    setTypicalScenes(engine);
    // The typical scenes have to be set first, since the incoming side copies Program's scene;
    // both sides of the mix then carry the same layers.
    engine.incomingCompositor.setScene(engine.programCompositor.scene());
    LiveEngine::ActiveTransition mix;
    qint64 t = 0;
    for (auto _ : state) {
        // Progress stays at 0.4, so every iteration measures the same point of the mix.
        QImage picture = engine.compose(kCanvas, t, mix, 0.4, true);
        benchmark::DoNotOptimize(picture.constBits());
        t += 33;
    }
}

// Runs the loop for range(0) seconds beside a live 1080p30 recording and
// reports the tick figures from the timing lines.
void BM_RunningTicks(benchmark::State &state)
{
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    for (auto _ : state) {
        // Removing the old file keeps lines of an earlier run out of the figures.
        QFile::remove(timing);
        MixSource silence;
        silence.open = [] { return 1; };
        silence.read = [](int, float *, int) {};
        silence.readSurround = [](int, float *, int) {};
        silence.surroundChannels = [] { return 0; };
        StreamEncoder encoder(silence);
        EncoderSettings s;
        s.size = kCanvas;
        s.fps = 30;
        s.destinations = {{"file", workDir().filePath(QStringLiteral("bench.mkv")), ""}};
        // The encoder is started before the engine and stopped after it, so the loop runs wholly
        // between the two. Declaring the engine second also destroys it first, while the encoder
        // it points to still exists.
        encoder.start(s);
        LiveEngine engine(nullptr, &encoder);
        engine.setCanvas(kCanvas, 30);
        setTypicalScenes(engine);
        engine.start(QThread::HighPriority);
        // The loop runs on its own thread while this one only waits; shutdown() then ends it
        // before the timing file is read.
        QThread::sleep(ulong(state.range(0)));
        engine.shutdown();
        encoder.stop();
    }
    const benchsupport::TickTimings ticks = benchsupport::readTickTimings(timing);
    if (!ticks.found) {
        state.SkipWithError("no timing lines");
        return;
    }
    const QList<double> &now = ticks.atMs;
    const double period = 1000.0 / 30;
    double jitterSq = 0, jitterMax = 0;
    // Jitter is how far each gap strays from 33.33 ms. Ticks at 0, 33 and 70 give gaps of 33 and
    // 37, so deviations of -0.33 and 3.67: the maximum is 3.67 and the RMS about 2.60.
    for (int i = 1; i < now.size(); ++i) {
        const double d = (now[i] - now[i - 1]) - period;
        jitterSq += d * d;
        jitterMax = std::max(jitterMax, std::abs(d));
    }
    state.counters["ticks"] = now.size();
    benchsupport::reportStageTimes(state, ticks);
    // There is one gap fewer than there are ticks; with one tick or none the figure is 0 instead
    // of a division by zero.
    state.counters["jitter_rms_ms"] = now.size() > 1 ? std::sqrt(jitterSq / (now.size() - 1)) : 0;
    state.counters["jitter_max_ms"] = jitterMax;
    // A gap above five periods, about 167 ms, counts as a resync.
    state.counters["resyncs"] = benchsupport::gapsLongerThan(now, 5 * period);
}

} // namespace

BENCHMARK(BM_ComposeProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeMixTransition)->Unit(benchmark::kMillisecond);
// JORV_BENCH_TICK_SECONDS lengthens the run (600 for the ten-minute figure).
BENCHMARK(BM_RunningTicks)
    ->Arg(qEnvironmentVariableIntValue("JORV_BENCH_TICK_SECONDS") > 0 ? qEnvironmentVariableIntValue("JORV_BENCH_TICK_SECONDS") : 20)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    // Qt picks its platform while QGuiApplication is constructed, so this has to come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A path given from outside is kept. Either way the variable is set before the benchmarks run,
    // because BM_RunningTicks finds its timing file through it.
    if (qEnvironmentVariableIsEmpty("JORV_TICK_TIMING"))
        qputenv("JORV_TICK_TIMING", workDir().filePath(QStringLiteral("ticks.txt")).toLocal8Bit());
    QGuiApplication app(argc, argv); // text needs the font database
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
