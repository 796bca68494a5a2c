// The studio's main window: building and showing it on a fresh data
// folder, one save after a burst of changes in a studio of 40 scenes, the
// frame engine's tick while both monitors paint a 1080p30 scene, and a
// 1080p30 scene streaming and recording with the GUI thread's own load.
#include "bench/studio/ui/studiowindowbench.h"
#include "bench/support/benchmedia.h"
#include "bench/support/ticktimings.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/previewwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTcpServer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include <ctime>

namespace {

using namespace studiobench;

// Database open, window built, shown and exposed, as the start-up does it.
void BM_StartToShownWindow(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        const QString folder = workDir().filePath(QStringLiteral("fresh%1").arg(run++));
        QElapsedTimer t;
        t.start();
        Database db;
        db.open(folder, nullptr);
        auto w = std::make_unique<MainWindow>(&db);
        w->show();
        waitExposed(w.get());
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

// The delayed save after a burst of changes: the window state and the
// settings record, written as the changed keys in one transaction. The
// "per key" row (argument 1) writes every key as its own statement, as a
// save did before, for comparison.
void BM_SaveAfterBurst(benchmark::State &state)
{
    const bool perKey = state.range(0) == 1;
    const QString folder = workDir().filePath(perKey ? QStringLiteral("save-per-key") : QStringLiteral("save"));
    Database db;
    db.open(folder, nullptr);
    addScenes(db, 40);
    MainWindow w(&db);
    w.settingsArea()->saveState();
    w.settingsArea()->saveSettings();
    int written = 0;
    int i = 0;
    QElapsedTimer clock;
    qint64 burstNs = 0, settingsNs = 0;
    for (auto _ : state) {
        clock.start();
        // A burst: two gain moves and a bit-rate change.
        w.soundDesk()->setChannelGain(QStringLiteral("master"), -1.0 - (i % 7), false);
        w.soundDesk()->setChannelGain(QStringLiteral("input:1"), -2.0 - (i % 5), i % 2 == 0);
        BroadcastSettings b = w.settingsArea()->settings();
        b.kbps = 5000 + (i % 3) * 500;
        w.settingsArea()->setSettings(b);
        ++i;
        burstNs += clock.nsecsElapsed();
        clock.start();
        if (perKey) {
            QList<QPair<QString, QVariant>> values;
            broadcastSettingsValues(w.settingsArea()->settings(), &values);
            for (int k = 0; k < 40; ++k)
                values.append({QStringLiteral("effects/%1").arg(k + 1), QStringLiteral("{}")});
            for (const auto &v : values)
                db.setSetting(v.first, v.second);
            written = int(values.size());
            settingsNs += clock.nsecsElapsed();
        } else {
            w.settingsArea()->saveDelayed();
            settingsNs += clock.nsecsElapsed();
            written = w.settingsArea()->lastSettingsSave().written;
        }
    }
    const double n = double(state.iterations()) * 1e6;
    state.counters["burst_ms"] = double(burstNs) / n;
    state.counters["save_ms"] = double(settingsNs) / n;
    state.counters["keys_written"] = written;
    state.counters["one_transaction"] = perKey ? 0 : (w.settingsArea()->lastSettingsSave().transaction ? 1 : 0);
}

// The window shown with a 1080p30 scene on Program and another in Preview:
// the engine's compose and tick times read from its timing lines while
// both monitors take and paint the pictures it hands out.
void BM_TicksWhileMonitorsPaint(benchmark::State &state)
{
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    int programPaints = 0, previewPaints = 0;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("ticks")), nullptr);
        addScenes(db, 2);
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->selectRow(1); // Scene 1 on Program, Scene 2 in Preview
        QObject::connect(w.programMonitor(), &PreviewWidget::painted, [&programPaints] { ++programPaints; });
        QObject::connect(w.previewMonitor(), &PreviewWidget::painted, [&previewPaints] { ++previewPaints; });
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < state.range(0) * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const benchsupport::TickTimings ticks = benchsupport::readTickTimings(timing);
    if (!ticks.found) {
        state.SkipWithError("no timing lines");
        return;
    }
    state.counters["ticks"] = double(ticks.composeMs.size());
    benchsupport::reportStageTimes(state, ticks);
    state.counters["program_paints"] = programPaints;
    state.counters["preview_paints"] = previewPaints;
}

// On air and recording at once: a 1080p30 scene of a video file as the
// camera, a logo, the clock and a ticker, sent to a UDP address and
// recorded to a ts file, with the window and both monitors shown. The
// figures: the engine's compose and tick, its resyncs, and the share of
// one core that the GUI thread itself spends (monitors, header, meters).
void BM_OnAirWhileRecording(benchmark::State &state)
{
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    double guiShare = 0;
    int air = 0;
    int files = 0;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("onair")), nullptr);
        if (!addOnAirScene(db)) {
            state.SkipWithError("no clip");
            return;
        }
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->selectRow(0);
        QTcpServer port; // a free port number for the UDP stream
        port.listen(QHostAddress::LocalHost);
        w.onAir()->configureTestBroadcast({QStringLiteral("udp://127.0.0.1:%1").arg(port.serverPort())}, 1080, 30,
                                          6000);
        w.recordings()->configureTestRecording({QStringLiteral("program")}, workDir().filePath(QStringLiteral("rec")),
                                               QStringLiteral("ts"), 1080, 15000);
        w.onAir()->goLive();
        w.recordings()->startRecording();
        settleOnAir(timing);
        guiShare = runOnAirFor(int(state.range(0)));
        air = int(w.onAir()->airState());
        files = int(w.recordings()->recordingFiles().size());
        stopOnAir(w);
    }
    const benchsupport::TickTimings ticks = benchsupport::readTickTimings(timing);
    state.counters["ticks"] = double(ticks.composeMs.size());
    benchsupport::reportStageTimes(state, ticks);
    // A gap longer than the engine's resync periods between two ticks is a resync.
    state.counters["resyncs"] =
        benchsupport::gapsLongerThan(ticks.atMs, 1000.0 / 30 * (LiveEngine::kResyncPeriods + 1));
    state.counters["gui_thread_pct"] = guiShare;
    state.counters["air_state"] = air; // 2: live when measured
    state.counters["files"] = files;
}

} // namespace

BENCHMARK(BM_StartToShownWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAfterBurst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TicksWhileMonitorsPaint)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);
// Seconds on air; JORV_ONAIR_SECONDS=600 gives the ten-minute run.
BENCHMARK(BM_OnAirWhileRecording)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return studiobench::runWindowBenchmarks(argc, argv);
}
