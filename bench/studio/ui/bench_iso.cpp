// The ISO recording of Program and two scenes at 1080p30 with the mixer's
// WAV files: dropped pictures, how far the files' durations lie apart, and
// the live engine's tick against its 33 ms budget. JORV_ISO_SECONDS sets the
// length (300 s unless given).
#include "bench/studio/ui/studiowindowbench.h"
#include "bench/support/ticktimings.h"
#include "studio/app/database.h"
#include "studio/engine/streamencoder.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/mediafixtures.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace studiobench;

void BM_IsoProgramAndTwoScenes(benchmark::State &state)
{
    // An unset, zero, negative or non-numeric value reads as 0 or less and falls back to 300.
    const int seconds =
        qEnvironmentVariableIntValue("JORV_ISO_SECONDS") > 0 ? qEnvironmentVariableIntValue("JORV_ISO_SECONDS") : 300;
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    double dropped = 0;
    double spreadMs = 0;
    double shortest = 0;
    double files = 0;
    for (auto _ : state) {
        // Timing lines left by an earlier run would otherwise mix with the ticks read after the
        // loop.
        QFile::remove(timing);
        Database db;
        db.open(workDir().filePath(QStringLiteral("iso")), nullptr);
        // Three scenes are needed below: scenes[1] and scenes[2] are recorded by id, and the cuts
        // go round rows 0 to 2.
        addScenes(db, 3);
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        db.setSetting(QStringLiteral("output/height"), 1080);
        db.setSetting(QStringLiteral("output/fps"), 30);
        db.setSetting(QStringLiteral("record/format"), QStringLiteral("mp4"));
        db.setSetting(QStringLiteral("record/kbps"), 8000);
        MainWindow w(&db);
        w.resize(1920, 1080);
        w.show();
        waitExposed(&w);
        w.sceneState()->selectRow(0);
        w.sceneState()->cutToRow(0);
        const QList<Scene> scenes = w.sceneState()->scenes();
        QString why;
        if (!w.recordings()->startIso({QStringLiteral("program"), QStringLiteral("scene:%1").arg(scenes[1].id),
                                       QStringLiteral("scene:%1").arg(scenes[2].id), QStringLiteral("sound")},
                                      workDir().filePath(QStringLiteral("out")), &why)) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        // A cut every ten seconds, as a programme would have.
        QTimer cuts;
        // Row 0 is already on Program, so the cuts at 10, 20 and 30 s go to rows 1, 2 and 0.
        int next = 1;
        QObject::connect(&cuts, &QTimer::timeout, [&] { w.sceneState()->cutToRow(next++ % 3); });
        cuts.start(10000);
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        // The counts are taken while the recording still runs, so drops during stopIso() are not
        // in them. The name prefix keeps other stream encoders under the window out of the sum.
        for (StreamEncoder *e : w.findChildren<StreamEncoder *>())
            if (e->objectName().startsWith(QLatin1String("isoEncoder")))
                dropped += double(e->stats().dropped);
        const QList<IsoFile> made = w.recordings()->isoFiles();
        // The files are probed only after the stop, because an mp4 gets its index when it is
        // closed and has no readable duration before that.
        w.recordings()->stopIso();
        QList<double> durations;
        for (const IsoFile &f : made)
            durations << testsupport::probe(f.path).value("format").toObject().value("duration").toString().toDouble();
        // Files of 300.00 s and 300.04 s give a spread of 40 ms. A duration missing from the
        // probe's result counts as 0, which pulls shortest_s down to 0 and shows up as a huge
        // spread.
        const auto [low, high] = std::minmax_element(durations.begin(), durations.end());
        spreadMs = (*high - *low) * 1000.0;
        shortest = *low;
        files = double(made.size());
    }
    const benchsupport::TickTimings ticks = benchsupport::readTickTimings(timing);
    // Without timing lines these four counters are left out of the report instead of reading as
    // zero.
    if (ticks.found) {
        state.counters["compose_ms"] = benchsupport::meanOf(ticks.composeMs);
        state.counters["tick_ms"] = benchsupport::meanOf(ticks.wholeMs);
        state.counters["tick_p99_ms"] = benchsupport::percentileOf(ticks.wholeMs, 0.99);
        // 100 ms is three tick periods at 30 fps.
        state.counters["resyncs"] = benchsupport::gapsLongerThan(ticks.atMs, 100);
    }
    state.counters["files"] = files;
    state.counters["dropped"] = dropped;
    state.counters["duration_spread_ms"] = spreadMs;
    state.counters["shortest_s"] = shortest;
}

} // namespace

// One pass only: dropped adds up over passes, while the other figures keep just the last one.
BENCHMARK(BM_IsoProgramAndTwoScenes)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A path given from outside is kept. The benchmark reads the same variable, so it must be set
    // before the benchmarks run.
    if (qEnvironmentVariableIsEmpty("JORV_TICK_TIMING"))
        qputenv("JORV_TICK_TIMING", workDir().filePath(QStringLiteral("ticks.txt")).toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
