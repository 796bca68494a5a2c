// Two camera receivers fed 1080p30 by ffmpeg on loopback (RTMP and SRT with a
// passphrase): Program composed with the RTMP camera at zoom 2 and the SRT
// camera in a corner, the zoomed picture set beside ffmpeg's own crop and
// scale of the same picture, and the live engine's whole ticks over that
// Program (with the SRT camera in Preview), with and without a recording.
#include "bench/support/ticktimings.h"
#include "studio/engine/compositor.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/receiver.h"
#include "studio/engine/streamencoder.h"
#include "studio/engine/virtualcamera.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The still, the composed pictures and the recording share this size. The gradient, ffmpeg's crop
// and the sampling loops below spell out 1920 and 1080 as plain numbers, so a change here has to
// be carried over to them.
constexpr QSize kCanvas{1920, 1080};

// Mixes a smooth diagonal gradient with twelve hard-edged discs on a sine curve, so a comparison
// meets both flat areas and sharp edges. Disc centres run from x = 80 to x = 160 * 11 + 80 = 1840,
// which keeps them all inside the canvas.
QImage pattern()
{
    QImage p(kCanvas, QImage::Format_RGB32);
    QPainter painter(&p);
    QLinearGradient g(0, 0, 1920, 1080);
    g.setColorAt(0, QColor(30, 60, 200));
    g.setColorAt(0.5, QColor(220, 200, 40));
    g.setColorAt(1, QColor(200, 30, 60));
    painter.fillRect(p.rect(), g);
    painter.setBrush(QColor(240, 240, 240));
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPointF(160.0 * i + 80, 540 + 300 * std::sin(i * 0.7)), 60, 60);
    return p;
}

// Holds the senders, the hub and the scenes that every benchmark here shares. Member order
// matters: the compositor is declared after the hub whose raw pointer it takes, so it is destroyed
// first, and dir comes first so that the still outlives everything that reads it.
struct Rig
{
    QTemporaryDir dir;
    QString still;
    std::unique_ptr<QProcess> rtmp, srt;
    std::unique_ptr<CaptureHub> hub;
    std::unique_ptr<Compositor> compositor;
    QString rtmpId, srtId;
    Scene program;
    Scene preview;
    // Kept beside the compositor so that receiversWholeTick can hand the live engine the same zoom
    // that the other benchmarks render with.
    std::shared_ptr<const CompositorTables> tables;
    // True only if both receivers delivered a picture during construction. Each benchmark checks
    // it and skips with an error otherwise.
    bool ready = false;

    Rig()
    {
        still = dir.filePath(QStringLiteral("still.png"));
        pattern().save(still);
        QString why;
        // The first argument picks the transport, false for RTMP and true for SRT, here as in
        // listenerUrl below.
        const int rtmpPort = receiver::probePort(false, {}, &why);
        const int srtPort = receiver::probePort(true, {}, &why);
        const QString passphrase = receiver::makePassphrase();
        const QString rtmpListener = receiver::listenerUrl(false, rtmpPort, QStringLiteral("bench"), QString());
        const QString srtListener = receiver::listenerUrl(true, srtPort, QString(), passphrase);
        hub = std::make_unique<CaptureHub>(nullptr);
        // Rectangles are fractions of the canvas: this one fills it, while the SRT camera's starts
        // at 0.7 * 1920 = 1344 across and 0.7 * 1080 = 756 down.
        Source a;
        a.kind = int(SourceKind::Network);
        a.path = rtmpListener;
        a.rect = QRectF(0, 0, 1, 1);
        a.visible = true;
        a.id = 1;
        // Copying carries over the kind and visibility; the path, rectangle and id are then
        // replaced. The capture ids are taken only after both paths are set.
        Source b = a;
        b.path = srtListener;
        b.rect = QRectF(0.7, 0.7, 0.28, 0.28);
        b.id = 2;
        rtmpId = sourceCaptureId(a);
        srtId = sourceCaptureId(b);
        hub->setWanted({rtmpId, srtId});
        // Leaves the listeners time to open. Each sender is started just once, so an ffmpeg that
        // finds nobody listening would exit and never send a picture.
        QThread::msleep(500);
        rtmp = send(QStringLiteral("rtmp://127.0.0.1:%1/live/bench").arg(rtmpPort), false);
        srt = send(
            QStringLiteral("srt://127.0.0.1:%1?mode=caller&passphrase=%2&pbkeylen=16").arg(srtPort).arg(passphrase),
            true);
        // Waits up to 30 seconds for a first picture from both cameras. Events have to be
        // processed meanwhile, because the hub delivers through this thread's event loop.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 30000 && (hub->sourcePicture(rtmpId).isNull() || hub->sourcePicture(srtId).isNull())) {
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        ready = !hub->sourcePicture(rtmpId).isNull() && !hub->sourcePicture(srtId).isNull();
        compositor = std::make_unique<Compositor>(hub.get());
        // Zoom 2 about the centre shows the middle 1920 / 2 = 960 by 1080 / 2 = 540 pixels,
        // starting at (480, 270): the same region ffmpeg crops in zoomMatchesFfmpeg. The view is
        // chosen by scene id, so Program has to keep id 1 and Preview a different one.
        CompositorTables zoomed;
        // Program's scene at zoom 2; Preview's scene as it is.
        zoomed.hooks.currentView = [](qint64 sceneId) { return sceneId == 1 ? CameraView{2, 0.5, 0.5} : CameraView{}; };
        tables = std::make_shared<const CompositorTables>(zoomed);
        compositor->setTables(tables);
        program.id = 1;
        program.sources = {a, b};
        compositor->setScene(program);
        // Preview shows the SRT camera full size; the copy keeps its path and id and changes just
        // the rectangle.
        Source full = b;
        full.rect = QRectF(0, 0, 1, 1);
        preview.id = 2;
        preview.sources = {full};
    }
    // Runs before any member is destroyed, so the senders are gone before the hub and the
    // directory. Without the kill, an ffmpeg could go on for the rest of its 600 seconds.
    ~Rig()
    {
        for (auto *p : {rtmp.get(), srt.get()})
            if (p) {
                p->kill();
                p->waitForFinished(5000);
            }
    }
    // Starts one ffmpeg that loops the still as live H.264. The flag picks the container: MPEG-TS
    // for SRT, FLV for RTMP.
    std::unique_ptr<QProcess> send(const QString &url, bool mpegts)
    {
        auto p = std::make_unique<QProcess>();
        // -re paces the looped still at its 30 frames per second instead of sending it as fast as
        // it encodes. A key frame every 30 pictures means a receiver that joins midway waits about
        // a second at most. -t 600 ends the feed after ten minutes, which bounds all benchmarks
        // sharing the rig together.
        QStringList args{"-hide_banner",
                         "-loglevel",
                         "error",
                         "-re",
                         "-loop",
                         "1",
                         "-framerate",
                         "30",
                         "-i",
                         still,
                         "-t",
                         "600",
                         "-c:v",
                         "libx264",
                         "-preset",
                         "ultrafast",
                         "-tune",
                         "zerolatency",
                         "-g",
                         "30",
                         "-b:v",
                         "12M",
                         "-pix_fmt",
                         "yuv420p",
                         "-f",
                         mpegts ? "mpegts" : "flv",
                         url};
        // JORV_BENCH_SENDER_CORES (a taskset list) keeps the two x264 senders
        // off the cores the studio is measured on.
        const QString cores = qEnvironmentVariable("JORV_BENCH_SENDER_CORES");
        if (cores.isEmpty()) {
            p->start(QStringLiteral("ffmpeg"), args);
        } else {
            // Each prepend goes in front of the last, so they run in reverse: a core list of 0,1
            // gives taskset -c 0,1 ffmpeg -hide_banner and so on.
            args.prepend(QStringLiteral("ffmpeg"));
            args.prepend(cores);
            args.prepend(QStringLiteral("-c"));
            p->start(QStringLiteral("taskset"), args);
        }
        p->waitForStarted();
        return p;
    }
};

// Built on the first call, from inside a benchmark, so the application object exists and the
// source kinds are registered by then. Later benchmarks reuse the same senders and receivers.
Rig &rig()
{
    static Rig r;
    return r;
}

void composeZoomedReceivers(benchmark::State &state)
{
    Rig &r = rig();
    if (!r.ready) {
        state.SkipWithError("the receivers got no pictures");
        return;
    }
    // Scene time moves 33 ms per picture, about 30 per second, however fast the loop really runs.
    qint64 t = 0;
    for (auto _ : state) {
        const QImage picture = r.compositor->render(kCanvas, t);
        benchmark::DoNotOptimize(picture.constBits());
        t += 33;
    }
}
// Real time also counts work that render waits for on other threads, which this thread's processor
// time would miss.
BENCHMARK(composeZoomedReceivers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The zoomed picture beside ffmpeg's crop and scale of the same still, away
// from the corner camera: the share of samples within 16 and the largest difference.
void zoomMatchesFfmpeg(benchmark::State &state)
{
    Rig &r = rig();
    if (!r.ready) {
        state.SkipWithError("the receivers got no pictures");
        return;
    }
    const QString reference = r.dir.filePath(QStringLiteral("reference.png"));
    QProcess p;
    // Converting to yuv420p before the crop gives the reference the same chroma subsampling that
    // the camera picture went through in x264.
    p.start(QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel", "error", "-y", "-i", r.still, "-vf",
             "format=yuv420p,crop=960:540:480:270,scale=1920:1080", reference});
    p.waitForFinished(60000);
    const QImage expected(reference);
    QImage ours;
    for (auto _ : state)
        ours = r.compositor->render(kCanvas, 0);
    int within = 0, samples = 0, largest = 0;
    // Samples every seventh pixel in both directions, 8 pixels clear of the edges. Rows end before
    // 1080 * 0.68 = 734.4, above the corner camera's top edge at 756.
    for (int y = 8; y < 1080 * 0.68; y += 7)
        for (int x = 8; x < 1912; x += 7) {
            const QRgb a = ours.pixel(x, y), b = expected.pixel(x, y);
            // The worst channel decides: (100, 50, 20) against (90, 70, 20) gives 20, which is
            // outside the limit of 16.
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            largest = std::max(largest, d);
            within += d <= 16;
            ++samples;
        }
    state.counters["within16"] = double(within) / std::max(1, samples);
    state.counters["largest"] = largest;
}
BENCHMARK(zoomMatchesFfmpeg)->Iterations(1)->Unit(benchmark::kMillisecond);

// Created on first use and deleted with its contents at exit. It holds the recording and, unless
// the environment names another path, the timing lines.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The running loop for range(0) seconds over the receivers' Program; with
// range(1) set, Program is recorded at 1080p30 meanwhile. The tick figures
// come from the engine's own timing lines.
void receiversWholeTick(benchmark::State &state)
{
    Rig &r = rig();
    if (!r.ready) {
        state.SkipWithError("the receivers got no pictures");
        return;
    }
    const bool recording = state.range(1) != 0;
    const QString timing = qEnvironmentVariable("JORV_TICK_TIMING");
    for (auto _ : state) {
        // Clears the lines of the run before, so the figures read after the loop belong to this
        // run alone.
        QFile::remove(timing);
        MixSource silence;
        silence.open = [] { return 1; };
        silence.read = [](int, float *, int) {};
        silence.readSurround = [](int, float *, int) {};
        silence.surroundChannels = [] { return 0; };
        // Declared before the engine, which may hold a pointer to it, so it is destroyed after it.
        // Without a recording the engine gets a null pointer and the encoder is never started.
        StreamEncoder encoder(silence);
        if (recording) {
            EncoderSettings s;
            s.size = kCanvas;
            s.fps = 30;
            s.destinations = {{"file", workDir().filePath(QStringLiteral("receivers.mkv")), ""}};
            encoder.start(s);
        }
        LiveEngine engine(r.hub.get(), recording ? &encoder : nullptr);
        engine.setCanvas(kCanvas, 30);
        engine.setCompositorTables(r.tables);
        engine.programCompositor.setScene(r.program);
        engine.setPreviewScene(r.preview);
        engine.start(QThread::HighPriority);
        // The hub delivers on this thread's event loop.
        QElapsedTimer run;
        run.start();
        while (run.elapsed() < state.range(0) * 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
        // The engine stops first, so nothing pushes pictures while the encoder finishes its file.
        engine.shutdown();
        if (recording)
            encoder.stop();
    }
    const benchsupport::TickTimings ticks = benchsupport::readTickTimings(timing);
    if (!ticks.found || ticks.atMs.isEmpty()) {
        state.SkipWithError("no timing lines");
        return;
    }
    // At 30 pictures per second a tick has 33.3 ms, so this counts ticks that used up nearly half
    // of it or more.
    int over = 0;
    for (double ms : ticks.wholeMs)
        over += ms > 15.0;
    state.counters["ticks"] = ticks.atMs.size();
    benchsupport::reportStageTimes(state, ticks);
    state.counters["ticks_over_15ms"] = over;
    // A gap counts once it exceeds five tick lengths, 5 * 1000 / 30 = 166.7 ms.
    state.counters["resyncs"] = benchsupport::gapsLongerThan(ticks.atMs, 5 * 1000.0 / 30);
}
// JORV_BENCH_TICK_SECONDS lengthens the runs.
BENCHMARK(receiversWholeTick)
    ->Args({qEnvironmentVariableIntValue("JORV_BENCH_TICK_SECONDS") > 0
                ? qEnvironmentVariableIntValue("JORV_BENCH_TICK_SECONDS")
                : 20,
            0})
    ->Args({qEnvironmentVariableIntValue("JORV_BENCH_TICK_SECONDS") > 0
                ? qEnvironmentVariableIntValue("JORV_BENCH_TICK_SECONDS")
                : 20,
            1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before any engine exists, so that its timing lines go to the file receiversWholeTick
    // reads. A path already given in the environment is kept.
    if (qEnvironmentVariableIsEmpty("JORV_TICK_TIMING"))
        qputenv("JORV_TICK_TIMING", workDir().filePath(QStringLiteral("ticks.txt")).toLocal8Bit());
    QGuiApplication app(argc, argv);
    // Has to come before the benchmarks run, since the rig builds network sources and scenes from
    // them.
    registerBuiltinSourceKinds();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
