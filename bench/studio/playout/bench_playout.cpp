// The playout's costs: measuring one 1080p30 clip, refreshing a rundown
// table of 500 rows, and the live engine's tick times while the library
// scans and measures 5000 files, beside the engine alone.
#include "bench/studio/engine/benchscenes.h"
#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "bench/support/ticktimings.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/playout/cliplibrary.h"
#include "studio/playout/probevideo.h"
#include "studio/ui/content/playoutwindow.h"
#include "tests/support/mediafixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include <unistd.h>

namespace {

// Measures playout work on clips the program makes itself, in one temporary folder that lasts as
// long as the process. Clips and clip folders are made on first use and shared by later
// benchmarks, which stop with an error if making them failed. Probing and table refreshes are
// timed directly around the call. The engine benchmark instead lets the engine run on its own for
// some seconds and then reads tick times from the file named in JORV_TICK_TIMING, which main sets
// before the benchmarks run.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A 1 s 320x240 clip, made once.
QString smallClip()
{
    // A failure is kept as well: the empty path is returned on later calls without another try,
    // and callers test for it.
    static const QString path = [] {
        const QString p = workDir().filePath(QStringLiteral("small.mp4"));
        return testsupport::makeVideo(p, testsupport::VideoSpec{}) ? p : QString();
    }();
    return path;
}

// A folder of count names for the one small clip (hard links, so the disk
// holds one copy while the library measures every name as its own file).
QString clipFolder(int count)
{
    const QString folder = workDir().filePath(QStringLiteral("library%1").arg(count));
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    // Hard links work only within one file system, which holds here because the clip and the
    // folder both lie under workDir.
    const QByteArray source = QFile::encodeName(smallClip());
    for (int i = 0; i < count; ++i) {
        // Five digits with leading zeros, as in clip00042.mp4, so that sorting by name also sorts
        // by number.
        const QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("clip%1.mp4").arg(i, 5, 10, QLatin1Char('0'))));
        if (::link(source.constData(), name.constData()) != 0)
            return {};
    }
    return folder;
}

// Camera, logo, clock and ticker, as the engine's own benchmark composes.
void setTypicalScene(LiveEngine &engine)
{
    using benchscenes::layer;
    const QString logoPath = workDir().filePath(QStringLiteral("logo.png"));
    QImage logo(400, 200, QImage::Format_ARGB32_Premultiplied);
    logo.fill(QColor(255, 255, 255, 160));
    logo.save(logoPath);
    // The feed outlives this function and the engine runs its ticks on another thread, hence the
    // shared ownership and the atomic counter.
    auto frames = std::make_shared<QList<QImage>>(benchscenes::cameraFrames(4));
    auto next = std::make_shared<std::atomic<int>>(0);
    // Calls get frames 0, 1, 2, 3, 0 and so on, so the camera picture differs from one call to the
    // next.
    engine.programCompositor.setPictureFeed([frames, next](const QString &) { return frames->at(next->fetch_add(1) % 4); });
    Source cam = layer(1, 4, QRectF(0, 0, 1, 1));
    cam.path = QStringLiteral("cam");
    Source logoLayer = layer(2, 3, QRectF(0.8, 0.03, 0.17, 0.12));
    logoLayer.path = logoPath;
    Source clock = layer(3, 10, QRectF(0.03, 0.03, 0.1, 0.06));
    clock.color = QColor();
    // Rectangles are fractions of the canvas: on 1080 rows this one starts at row 972 and is about
    // 76 rows high.
    Source ticker = layer(4, 9, QRectF(0, 0.9, 1, 0.07));
    ticker.text = QStringLiteral("Markets close higher as the storm moves east; roads reopen in the valley");
    // For the ticker, path carries settings as JSON instead of a file name.
    ticker.path = QStringLiteral("{\"label\":\"NEWS\",\"design\":0}");
    ticker.fontPct = 4;
    Scene scene;
    scene.id = 1;
    scene.sources = {cam, logoLayer, clock, ticker};
    engine.programCompositor.setScene(scene);
}

void BM_ProbeVideo1080p30(benchmark::State &state)
{
    const QString clip = benchsupport::makeBusyClip(workDir().path());
    if (clip.isEmpty()) {
        state.SkipWithError("no 1080p clip");
        return;
    }
    // Written by each run and read after the last, so the counter shows the length that the final
    // probe reported.
    qint64 ms = 0;
    benchsupport::medianOfRuns(state, 120, [&] {
        const VideoProbe probe = probeVideo(clip);
        ms = probe.ms;
        benchmark::DoNotOptimize(probe.picture.constBits());
    });
    state.counters["clip_ms"] = double(ms);
}

// 450 measured clips (with pictures) in 50 timed blocks of nine.
void BM_RundownRefresh500(benchmark::State &state)
{
    const QString folder = clipFolder(20);
    if (smallClip().isEmpty() || folder.isEmpty()) {
        state.SkipWithError("no clips");
        return;
    }
    QTemporaryDir data;
    StudioContext context;
    context.setDataFolder(data.path());
    Database db;
    if (!db.open(data.path(), nullptr)) {
        state.SkipWithError("no database");
        return;
    }
    PlayoutWindow window(context, &db, data.path());
    QStringList clips;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        clips << f.absoluteFilePath();
    for (int block = 0; block < 50; ++block) {
        // The hour wraps at 24, so block 25 is "01:00" again and start times repeat among the 50
        // blocks.
        window.addBlock(QStringLiteral("%1:00").arg(block % 24, 2, 10, QLatin1Char('0')));
        QStringList nine;
        // Walks on through the 20 files across blocks: block 2 takes 18, 19 and then 0 to 6. Nine
        // is less than 20, so no clip comes twice within a block.
        for (int i = 0; i < 9; ++i)
            nine << clips[(block * 9 + i) % clips.size()];
        window.addClips(nine, -1);
    }
    // Gives the probes up to 60 s to finish, so that measuring clips does not compete with the
    // refreshes timed below.
    window.library().waitForProbes(60000);
    window.show();
    // Handles the events that showing the window has queued before the first timed refresh.
    QApplication::processEvents();
    state.counters["rows"] = window.rundownTable()->rowCount();
    // Argument 0 times the refresh alone, 1 the refresh with painting. repaint paints at once,
    // whereas update would leave the painting to the event loop, outside the measured call.
    const bool paint = state.range(0) != 0;
    benchsupport::medianOfRuns(state, 5, [&] {
        window.refreshRundown();
        if (paint)
            window.rundownTable()->viewport()->repaint();
    });
}

// The typical 1080p30 scene's engine ticks for range(1) seconds; with
// range(0) the library scans 5000 files and measures them meanwhile.
void BM_EngineBesideScan(benchmark::State &state)
{
    const bool scanning = state.range(0) != 0;
    // The links are made before the loop, so creating thousands of names does not disturb the
    // ticks being measured.
    const QString folder = scanning ? clipFolder(ClipLibrary::kMaxFiles) : QString();
    if (scanning && folder.isEmpty()) {
        state.SkipWithError("no clips");
        return;
    }
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    int measured = 0, files = 0;
    for (auto _ : state) {
        // Clears lines left by an earlier run, so the figures below come from this one alone.
        QFile::remove(timing);
        QTemporaryDir data;
        StudioContext context;
        context.setDataFolder(data.path());
        Database db;
        db.open(data.path(), nullptr);
        LiveEngine engine(nullptr, nullptr);
        engine.setCanvas(benchscenes::kCanvas, 30);
        // Canvas and scene are in place before the thread starts, so the first tick already
        // composes the full scene.
        setTypicalScene(engine);
        engine.start(QThread::HighPriority);
        // Created without scanning too, so the two cases differ only in the folder and the scan.
        ClipLibrary library(context, db);
        QObject::connect(&library, &ClipLibrary::mediaChanged, [&measured] { ++measured; });
        if (scanning) {
            library.addFolder(folder);
            library.rescan();
            files = int(library.files().size());
        }
        QElapsedTimer t;
        t.start();
        // Keeps the main thread's events moving while the engine ticks by itself. With 15 as the
        // second argument this lasts 15,000 ms, about 450 ticks at 30 a second.
        while (t.elapsed() < state.range(1) * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Ends the engine's run before its timing file is read below.
        engine.shutdown();
    }
    const benchsupport::TickTimings ticks = benchsupport::readTickTimings(timing);
    if (!ticks.found) {
        state.SkipWithError("no timing lines");
        return;
    }
    state.counters["ticks"] = ticks.wholeMs.size();
    state.counters["files"] = files;
    state.counters["measured"] = measured;
    state.counters["tick_ms"] = benchsupport::meanOf(ticks.wholeMs);
    state.counters["tick_p99_ms"] = benchsupport::percentileOf(ticks.wholeMs, 0.99);
    state.counters["compose_p99_ms"] = benchsupport::percentileOf(ticks.composeMs, 0.99);
    // Counts gaps between ticks of more than five frame periods, 5 * 1000 / 30 = 166.7 ms.
    state.counters["resyncs"] = benchsupport::gapsLongerThan(ticks.atMs, 5 * 1000.0 / 30);
}

} // namespace

BENCHMARK(BM_ProbeVideo1080p30)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RundownRefresh500)->Arg(0)->Arg(1)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();
// The first pair is the engine alone, the second the engine beside the scan, each for 15 s in a
// single iteration.
BENCHMARK(BM_EngineBesideScan)->Args({0, 15})->Args({1, 15})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A path already given in the environment is kept, so the timing file can be placed outside
    // the temporary folder and outlast the process.
    if (qEnvironmentVariableIsEmpty("JORV_TICK_TIMING"))
        qputenv("JORV_TICK_TIMING", workDir().filePath(QStringLiteral("ticks.txt")).toLocal8Bit());
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
