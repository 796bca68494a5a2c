// One meter tick of the main window over sixteen sound channels fed every
// 50 ms: the time of the tick itself, the GUI thread's share of a core while
// the 50 ms meter timer runs for real, and the same sixteen channels while
// the studio is on air and recording.
#include "bench/studio/ui/studiowindowbench.h"
#include "bench/support/benchmedia.h"
#include "bench/support/ticktimings.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/liveengine.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/shell/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace studiobench;

constexpr int kChannels = 16;
constexpr int kFramesPerTick = 48000 * SoundDeskArea::kMeterMs / 1000;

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
    w.soundDesk()->rebuildMixer();
    std::vector<float> block(size_t(kFramesPerTick) * 2, 0.3f);
    QList<double> wallMs;
    wallMs.reserve(int(state.max_iterations));
    double worstCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        feedAll(w.audio(), ids, block);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        w.soundDesk()->refreshMeters();
        worstCpuMs = std::max(worstCpuMs, threadCpuMs() - cpu0);
        wallMs.append(t.nsecsElapsed() / 1e6);
    }
    state.counters["channels"] = double(w.soundDesk()->mixerChannels().size());
    state.counters["worst_ms"] = *std::max_element(wallMs.cbegin(), wallMs.cend());
    state.counters["p99_ms"] = benchsupport::percentileOf(wallMs, 0.99);
    state.counters["over_1ms"] = double(std::count_if(wallMs.cbegin(), wallMs.cend(), [](double ms) { return ms > 1.0; }));
    // The thread's own CPU time: a tick's work without the time it was preempted.
    state.counters["worst_cpu_ms"] = worstCpuMs;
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
    w.soundDesk()->rebuildMixer();
    std::vector<float> block(size_t(kFramesPerTick) * 2, 0.3f);
    double share = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer feeder;
        QObject::connect(&feeder, &QTimer::timeout, [&] { feedAll(w.audio(), ids, block); });
        feeder.start(SoundDeskArea::kMeterMs);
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

// On air and recording at once, as the studio window's on-air benchmark
// runs it (1080p30 video, logo, clock and ticker sent over UDP and recorded),
// with the sixteen channels fed every 50 ms and the window shown. Once a
// second one meter tick is also timed on its own.
void BM_OnAirSixteenChannels(benchmark::State &state)
{
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    double guiShare = 0;
    int channels = 0;
    int air = 0;
    QList<double> meterMs;
    double meterCpuWorstMs = 0;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("onair16")), nullptr);
        if (!addOnAirScene(db)) {
            state.SkipWithError("no clip");
            return;
        }
        const QStringList ids = addSoundScenes(db);
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->selectRow(0);
        w.soundDesk()->rebuildMixer();
        QTcpServer port; // a free port number for the UDP stream
        port.listen(QHostAddress::LocalHost);
        w.onAir()->configureTestBroadcast({QStringLiteral("udp://127.0.0.1:%1").arg(port.serverPort())}, 1080, 30,
                                          6000);
        w.recordings()->configureTestRecording({QStringLiteral("program")}, workDir().filePath(QStringLiteral("rec16")),
                                               QStringLiteral("ts"), 1080, 15000);
        std::vector<float> block(size_t(kFramesPerTick) * 2, 0.3f);
        QTimer feeder;
        QObject::connect(&feeder, &QTimer::timeout, [&] { feedAll(w.audio(), ids, block); });
        feeder.start(SoundDeskArea::kMeterMs);
        w.onAir()->goLive();
        w.recordings()->startRecording();
        settleOnAir(timing);
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            QElapsedTimer t;
            t.start();
            const double cpu0 = threadCpuMs();
            w.soundDesk()->refreshMeters();
            meterCpuWorstMs = std::max(meterCpuWorstMs, threadCpuMs() - cpu0);
            meterMs.append(t.nsecsElapsed() / 1e6);
        });
        sampler.start(1000);
        guiShare = runOnAirFor(int(state.range(0)));
        sampler.stop();
        feeder.stop();
        channels = int(w.soundDesk()->mixerChannels().size());
        air = int(w.onAir()->airState());
        stopOnAir(w);
    }
    const benchsupport::TickTimings ticks = benchsupport::readTickTimings(timing);
    state.counters["channels"] = channels;
    benchsupport::reportStageTimes(state, ticks);
    state.counters["resyncs"] =
        benchsupport::gapsLongerThan(ticks.atMs, 1000.0 / 30 * (LiveEngine::kResyncPeriods + 1));
    state.counters["gui_thread_pct"] = guiShare;
    state.counters["meter_tick_ms"] = benchsupport::meanOf(meterMs);
    state.counters["meter_tick_worst_ms"] = meterMs.empty() ? 0.0 : *std::max_element(meterMs.cbegin(), meterMs.cend());
    state.counters["meter_tick_worst_cpu_ms"] = meterCpuWorstMs;
    state.counters["air_state"] = air; // 2: live when measured
}
// Seconds on air; JORV_ONAIR_SECONDS overrides.
BENCHMARK(BM_OnAirSixteenChannels)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
