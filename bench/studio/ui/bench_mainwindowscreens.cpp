// The main window with its scene bank of eight live thumbnails, Screen 2's
// grid of every scene and the master control view open: the frame engine's
// tick, and the GUI thread's own CPU time as a share of one core; then the
// same views while the studio streams and records its busiest scene.
#include "bench/studio/ui/studiowindowbench.h"
#include "bench/support/ticktimings.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/ui/onair/mastercontrolwindow.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenegrid.h"
#include "studio/ui/scenes/thumbnailstrip.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/widgets/scenethumbnail.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>

namespace {

using namespace studiobench;

// Screen 2's button opens the grid and hands the engine every scene; the
// master control view opens beside it.
void openEveryView(MainWindow &w)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Screen 2"))
            b->setChecked(true);
    w.workspace()->extraScreens().first()->resize(1920, 1080);
    waitExposed(w.workspace()->extraScreens().first());
    auto *master = w.toolWindows()->made<MasterControlWindow>(QStringLiteral("masterControl"));
    master->show();
    waitExposed(master);
}

// Argument 0: the monitors alone (the bank hidden); 1: the bank as the
// window starts; 2: the bank, Screen 2's grid and the master control view.
void BM_ViewsOpen(benchmark::State &state)
{
    const bool noBank = state.range(0) == 0;
    const bool allViews = state.range(0) == 2;
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    int thumbnailPaints = 0, tilePaints = 0, monitorPaints = 0;
    double guiShare = 0;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("views%1").arg(state.range(0))), nullptr);
        addScenes(db, 8);
        // A stored divider state: no first-start Standard re-shows the sections.
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->selectRow(1);
        if (noBank)
            w.setSectionHidden(w.rundownArea()->bankStrip(), true);
        for (PreviewWidget *m : {w.programMonitor(), w.previewMonitor()})
            QObject::connect(m, &PreviewWidget::painted, [&monitorPaints] { ++monitorPaints; });
        for (SceneThumbnail *t : w.rundownArea()->sceneThumbnails())
            QObject::connect(t, &SceneThumbnail::painted, [&thumbnailPaints] { ++thumbnailPaints; });
        if (allViews) {
            openEveryView(w);
            QObject::connect(w.workspace()->sceneGrid(), &SceneGrid::tilePainted, [&tilePaints] { ++tilePaints; });
        }
        // A real event loop: it sleeps until there is work, so the GUI
        // thread's time is its own work and not a polling loop's.
        const double cpuStart = threadCpuMs();
        QElapsedTimer t;
        t.start();
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        guiShare = (threadCpuMs() - cpuStart) / (double(t.nsecsElapsed()) / 1e6) * 100.0;
    }
    const benchsupport::TickTimings ticks = benchsupport::readTickTimings(timing);
    if (!ticks.found) {
        state.SkipWithError("no timing lines");
        return;
    }
    state.counters["ticks"] = double(ticks.composeMs.size());
    state.counters["compose_ms"] = benchsupport::meanOf(ticks.composeMs);
    state.counters["tick_ms"] = benchsupport::meanOf(ticks.wholeMs);
    state.counters["tick_p99_ms"] = benchsupport::percentileOf(ticks.wholeMs, 0.99);
    state.counters["gui_core_pct"] = guiShare;
    state.counters["thumbnail_paints"] = thumbnailPaints;
    state.counters["tile_paints"] = tilePaints;
    state.counters["monitor_paints"] = monitorPaints;
}

// On air and recording (the 1080p30 camera file, logo, clock and ticker sent
// over UDP and recorded to ts) with seven more scenes, so the bank holds
// eight thumbnails, Screen 2's grid every scene and master control open.
void BM_OnAirWithEveryView(benchmark::State &state)
{
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    double guiShare = 0;
    int air = 0, files = 0, tilePaints = 0;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("onairviews")), nullptr);
        if (!addOnAirScene(db)) {
            state.SkipWithError("no clip");
            return;
        }
        addScenes(db, 7);
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->selectRow(1);
        openEveryView(w);
        QObject::connect(w.workspace()->sceneGrid(), &SceneGrid::tilePainted, [&tilePaints] { ++tilePaints; });
        QTcpServer port; // a free port number for the UDP stream
        port.listen(QHostAddress::LocalHost);
        w.onAir()->configureTestBroadcast({QStringLiteral("udp://127.0.0.1:%1").arg(port.serverPort())}, 1080, 30,
                                          6000);
        w.recordings()->configureTestRecording({QStringLiteral("program")},
                                               workDir().filePath(QStringLiteral("recviews")), QStringLiteral("ts"),
                                               1080, 15000);
        w.onAir()->goLive();
        w.recordings()->startRecording();
        settleOnAir(timing);
        tilePaints = 0;
        guiShare = runOnAirFor(int(state.range(0)));
        air = int(w.onAir()->airState());
        files = int(w.recordings()->recordingFiles().size());
        stopOnAir(w);
    }
    const benchsupport::TickTimings ticks = benchsupport::readTickTimings(timing);
    if (!ticks.found) {
        state.SkipWithError("no timing lines");
        return;
    }
    state.counters["ticks"] = double(ticks.composeMs.size());
    benchsupport::reportStageTimes(state, ticks);
    state.counters["resyncs"] =
        benchsupport::gapsLongerThan(ticks.atMs, 1000.0 / 30 * (LiveEngine::kResyncPeriods + 1));
    state.counters["gui_thread_pct"] = guiShare;
    state.counters["air_state"] = air; // 2: live when measured
    state.counters["files"] = files;
    state.counters["tile_paints"] = tilePaints;
}

} // namespace

BENCHMARK(BM_ViewsOpen)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);
// Seconds on air; JORV_ONAIR_SECONDS=600 gives the ten-minute run.
BENCHMARK(BM_OnAirWithEveryView)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return studiobench::runWindowBenchmarks(argc, argv);
}
