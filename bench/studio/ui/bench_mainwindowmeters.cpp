// One meter tick of the main window over sixteen sound channels fed every
// 50 ms: the time of the tick itself, and the GUI thread's share of a core
// while the 50 ms meter timer runs for real.
#include "bench/studio/ui/studiowindowbench.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace studiobench;

constexpr int kChannels = 16;
constexpr int kFramesPerTick = 48000 * MainWindow::kMeterMs / 1000;

// Eight scenes of two scene microphones each: sixteen mixer channels besides
// master and headphones, fed directly (no device or file behind them).
QStringList addSoundScenes(Database &db)
{
    QStringList ids;
    for (int scene = 0; scene < kChannels / 2; ++scene) {
        const qint64 id = db.addScene(QStringLiteral("Scene %1").arg(scene + 1));
        for (int k = 0; k < 2; ++k) {
            const Source s = layer(int(SourceKind::SceneMicrophone), QRectF(0, 0, 1, 1),
                                   QStringLiteral("input:%1").arg(scene * 2 + k + 1));
            db.addSource(id, s);
            ids << sourceCaptureId(s);
        }
    }
    return ids;
}

void feedAll(AudioCapture *audio, const QStringList &ids, const std::vector<float> &block)
{
    for (const QString &id : ids)
        audio->feedSource(id, block.data(), kFramesPerTick, 2, 48000);
}

void BM_MeterTick(benchmark::State &state)
{
    Database db;
    db.open(workDir().filePath(QStringLiteral("meters")), nullptr);
    const QStringList ids = addSoundScenes(db);
    MainWindow w(&db);
    w.rebuildMixer();
    std::vector<float> block(size_t(kFramesPerTick) * 2, 0.3f);
    double worstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        feedAll(w.audio(), ids, block);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        w.refreshMeters();
        worstMs = std::max(worstMs, t.nsecsElapsed() / 1e6);
    }
    state.counters["channels"] = double(w.mixerChannels().size());
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_MeterTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The real 50 ms timer for 10 s with the sound fed at the same pace; the
// window's other timers run too, so the share is that of the idle window.
void BM_MetersRunning(benchmark::State &state)
{
    Database db;
    db.open(workDir().filePath(QStringLiteral("metersrunning")), nullptr);
    const QStringList ids = addSoundScenes(db);
    MainWindow w(&db);
    w.rebuildMixer();
    std::vector<float> block(size_t(kFramesPerTick) * 2, 0.3f);
    double share = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer feeder;
        QObject::connect(&feeder, &QTimer::timeout, [&] { feedAll(w.audio(), ids, block); });
        feeder.start(MainWindow::kMeterMs);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = threadCpuMs();
        loop.exec();
        share = (threadCpuMs() - cpuStart) / double(wall.elapsed()) * 100.0;
    }
    state.counters["gui_cpu_pct"] = share;
}
BENCHMARK(BM_MetersRunning)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
