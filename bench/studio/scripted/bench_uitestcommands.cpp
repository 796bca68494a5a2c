// A long list of timed window commands, one every 20 ms, while the live
// engine composes a busy 1080p30 scene and records Program: how late each
// command starts against its due time, and the engine's ticks that came
// late meanwhile.
#include "bench/studio/ui/studiowindowbench.h"
#include "bench/support/ticktimings.h"
#include "studio/app/database.h"
#include "studio/scripted/uitestcommands.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace studiobench;

constexpr int kCommands = 300;
constexpr int kSpacingMs = 20;
constexpr double kLateTickMs = 50; // one and a half frames at 30 fps

// What an operator's list does over and over: cuts between two scenes,
// gains, voice levels, comments and votes, talk lines and a report.
QString commandList(const QString &report)
{
    const QStringList cycle{
        QStringLiteral("air=1"),
        QStringLiteral("mixlevel=master,-3"),
        QStringLiteral("voice=mic,0.5"),
        QStringLiteral("audiencecomment=Viewer|Hello"),
        QStringLiteral("air=0"),
        QStringLiteral("stationsay=Desk,ready"),
        QStringLiteral("pollvote=0,viewer"),
        QStringLiteral("gainreport=") + report,
        QStringLiteral("mixlevel=master,0"),
        QStringLiteral("12"),
    };
    QStringList entries;
    for (int i = 0; i < kCommands; ++i)
        entries.append(QStringLiteral("%1@%2").arg(cycle[i % cycle.size()]).arg((i + 1) * kSpacingMs));
    return entries.join(QLatin1Char(';'));
}

void BM_CommandsWhileOnAir(benchmark::State &state)
{
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    const bool runCommands = state.range(0) != 0;
    QList<double> lateMs;
    QList<double> runMs;
    double slowestMs = 0;
    QString slowest;
    benchsupport::TickTimings ticks;
    for (auto _ : state) {
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("uitest")), nullptr);
        if (!addOnAirScene(db)) {
            state.SkipWithError("no clip");
            return;
        }
        Source second = layer(int(SourceKind::SolidColor), QRectF(0, 0, 1, 1));
        second.color = Qt::darkBlue;
        db.addSource(db.addScene(QStringLiteral("Second")), second);
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->cutToRow(0);
        w.recordings()->configureTestRecording({QStringLiteral("program")}, workDir().filePath(QStringLiteral("recui")),
                                               QStringLiteral("ts"), 1080, 15000);
        w.recordings()->startRecording();
        settleOnAir(timing);

        lateMs.clear();
        lateMs.reserve(kCommands);
        runMs.clear();
        runMs.reserve(kCommands);
        const QString list = commandList(workDir().filePath(QStringLiteral("g.txt")));
        const QList<UiTestEntry> entries = parseUiTestCommands(list);
        QElapsedTimer clock;
        clock.start();
        int next = 0;
        scheduleUiTestEntries(w, list, [&](const QString &c) {
            // Equal delays run in written order, so the n-th run is the n-th entry.
            const double start = clock.nsecsElapsed() / 1e6;
            lateMs.append(start - entries[next++].delayMs);
            if (runCommands)
                runUiTestCommand(w, c);
            const double took = clock.nsecsElapsed() / 1e6 - start;
            runMs.append(took);
            if (took > slowestMs) {
                slowestMs = took;
                slowest = c.section(QLatin1Char('='), 0, 0);
            }
        });
        QEventLoop loop;
        QTimer::singleShot((kCommands + 25) * kSpacingMs, &loop, &QEventLoop::quit);
        loop.exec();
        ticks = benchsupport::readTickTimings(timing);
        stopOnAir(w);
    }
    state.counters["commands"] = double(lateMs.size());
    state.counters["late_p50_ms"] = benchsupport::percentileOf(lateMs, 0.50);
    state.counters["late_p99_ms"] = benchsupport::percentileOf(lateMs, 0.99);
    state.counters["late_max_ms"] = lateMs.isEmpty() ? 0.0 : *std::max_element(lateMs.cbegin(), lateMs.cend());
    state.counters["run_p99_ms"] = benchsupport::percentileOf(runMs, 0.99);
    state.counters["run_max_ms"] = slowestMs;
    state.SetLabel(QStringLiteral("slowest: %1").arg(slowest).toStdString());
    state.counters["ticks"] = double(ticks.atMs.size());
    state.counters["late_ticks"] = benchsupport::gapsLongerThan(ticks.atMs, kLateTickMs);
    benchsupport::reportStageTimes(state, ticks);
}
// The commands run (1), or only their timers fire, for the window's own share of the lateness (0).
BENCHMARK(BM_CommandsWhileOnAir)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
