// The workspace window's heavy panels: a multiviewer of 16 inputs painted at
// 1920x1080 against the 6 ms goal; an SRT player's decode and display beside
// `ffmpeg -i srt://... -f null -` receiving the same stream at the same time
// (both CPU figures and the ratio, goal at most 1.5); and the memory of a
// "4|4|4|4" workspace of multiviewers, scopes and charts sampled while it runs
// (ten minutes by default, JORV_BENCH_MEMORY_SECONDS to shorten).
#include "studio/workspace/multiviewcontent.h"
#include "studio/workspace/pictureview.h"
#include "studio/workspace/receivercontent.h"
#include "studio/workspace/workspacestudio.h"
#include "studio/workspace/workspacewindow.h"

#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "bench/support/ticktimings.h"
#include "tests/support/processcpu.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <unistd.h>

namespace {

const QSize kHd(1920, 1080);
constexpr int kInputs = 16;
constexpr double kPaintGoalMs = 6;

// A few moving 1080p pictures, shared (not copied) by every caller.
const QList<QImage> &pictures()
{
    // Built once, at the first call, from frames 0, 5, 10 up to 35 of the moving bars, so
    // neighbouring pictures are shifted by 80 pixels. The static list lives until exit, which
    // keeps the returned reference valid.
    static const QList<QImage> list = [] {
        QList<QImage> out;
        for (int n = 0; n < 8; ++n)
            out.append(benchsupport::movingBars(n * 5).convertToFormat(QImage::Format_RGB32));
        return out;
    }();
    return list;
}

QList<WorkspaceStudio::Input> studioInputs()
{
    QList<WorkspaceStudio::Input> out;
    // The first input alone sets the third field and the second input alone the fourth, so each of
    // the two flags is on for exactly one of the sixteen.
    for (int i = 0; i < kInputs; ++i)
        out.append({QStringLiteral("camera:%1").arg(i), QStringLiteral("Camera %1").arg(i + 1), i == 0, i == 1});
    return out;
}

int pictureIndex(const QString &key)
{
    // The remainder is below the list's size, so the result is a valid index whatever the key. A
    // key keeps its index through the run, but two keys may share one.
    return int(qHash(key) % quint32(pictures().size()));
}

// The studio record the panels read: every input has a 1080p picture that
// changes from paint to paint, the readings move.
WorkspaceStudio studioRecord(const QString &folder)
{
    WorkspaceStudio s;
    s.inputs = [] { return studioInputs(); };
    s.picture = [](const QString &key) {
        static int turn = 0;
        return pictures().at((pictureIndex(key) + turn++) % pictures().size());
    };
    // The values depend only on how often this was called, not on the clock: the first swings
    // between 30 and 50, the second counts 0 to 6 and starts again, the third stays between 5700
    // and 6300.
    s.readings = [] {
        static int n = 0;
        ++n;
        return QMap<QString, double>{{QStringLiteral("CPU %"), 40 + 10 * std::sin(n * 0.1)},
                                     {QStringLiteral("Dropped frames"), double(n % 7)},
                                     {QStringLiteral("Stream kb/s"), 6000 + 300 * std::cos(n * 0.07)}};
    };
    s.dataFolder = folder;
    return s;
}

// pictureWidth 0: the studio's full 1080p pictures; otherwise the same
// pictures made that wide beforehand, to see what the scaling costs; -1: no
// pictures at all ("No signal" in every cell).
void multiviewPaint(benchmark::State &state, int pictureWidth)
{
    QTemporaryDir dir;
    WorkspaceStudio studio = studioRecord(dir.path());
    QList<QImage> small;
    if (pictureWidth > 0) {
        for (const QImage &picture : pictures())
            small.append(picture.scaledToWidth(pictureWidth, Qt::SmoothTransformation));
        // The lambda holds a reference to the local list, which is declared before the view and so
        // outlives it. Scaling happens here, outside the timed loop, and these pictures stay the
        // same from paint to paint.
        studio.picture = [&small](const QString &key) { return small.at(pictureIndex(key)); };
    } else if (pictureWidth < 0) {
        studio.picture = [](const QString &) { return QImage(); };
    }
    MultiviewContent view(&studio, {{QStringLiteral("show"), QStringLiteral("all")}, {QStringLiteral("clock"), true}},
                          nullptr);
    view.resize(kHd);
    QImage target(kHd, QImage::Format_RGB32);
    std::vector<double> ms;
    // Ten untimed paints first, so that one-time work such as building the shared pictures or
    // loading fonts stays out of the samples.
    for (int k = 0; k < 10; ++k)
        view.render(&target);
    for (auto _ : state) {
        // Each paint is also timed by hand, because the benchmark library gives only a total over
        // the loop and the median and p99 need single samples.
        const auto start = std::chrono::steady_clock::now();
        view.render(&target);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Only the full-size run is held against the paint goal; the two comparison runs pass 0.
    benchsupport::reportMedian(state, ms, pictureWidth == 0 ? kPaintGoalMs : 0);
    // With 300 samples the index is 297. The minimum keeps it inside the list, and an empty list
    // gives 0. The values are read as reportMedian leaves them.
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    state.counters["cells"] = double(view.cells(kHd).size());
}

// Binding to port 0 lets the system pick an unused port. The socket closes on return, which leaves
// that number open for a receiver to listen on.
int freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

// Counts the threads of this process together, so decoding on a worker thread is included. Child
// processes are not, which keeps the FFmpeg programs out of the figure.
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Blocks in an event loop, so panels keep receiving and painting during the wait, while an idle
// wait itself costs almost no processor time that would show up in the measurements.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The clip is read at its own pace and repeated without end, so a 10 s file feeds a measurement of
// any length. Copying the streams spares the sender any encoding. FFmpeg takes the SRT latency in
// microseconds: 200000 is 200 ms, the same number the panel is given.
QStringList sendArguments(const QString &clip, int port)
{
    return {QStringLiteral("-hide_banner"),
            QStringLiteral("-loglevel"),
            QStringLiteral("error"),
            QStringLiteral("-re"),
            QStringLiteral("-stream_loop"),
            QStringLiteral("-1"),
            QStringLiteral("-i"),
            clip,
            QStringLiteral("-c"),
            QStringLiteral("copy"),
            QStringLiteral("-f"),
            QStringLiteral("mpegts"),
            QStringLiteral("srt://127.0.0.1:%1?mode=caller&latency=200000").arg(port)};
}

// The panel and FFmpeg each listen on a port; two FFmpeg senders call them
// with the same 1080p25 H.264 and AAC file in real time. After both show
// pictures, the CPU time each receiver spends over the same window is read.
void srtPlayer(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("stream.ts"));
    QProcess make;
    make.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-hide_banner"),
                QStringLiteral("-loglevel"),
                QStringLiteral("error"),
                QStringLiteral("-f"),
                QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("testsrc2=size=1920x1080:rate=25"),
                QStringLiteral("-f"),
                QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:sample_rate=48000"),
                QStringLiteral("-t"),
                QStringLiteral("10"),
                QStringLiteral("-c:v"),
                QStringLiteral("libx264"),
                QStringLiteral("-preset"),
                QStringLiteral("veryfast"),
                QStringLiteral("-b:v"),
                QStringLiteral("6M"),
                QStringLiteral("-g"),
                QStringLiteral("50"),
                QStringLiteral("-c:a"),
                QStringLiteral("aac"),
                clip});
    // Two minutes for the encoding. A program that could not be started also ends up here, since
    // waiting for it then returns false.
    if (!make.waitForFinished(120000) || make.exitCode() != 0) {
        state.SkipWithError("ffmpeg could not make the stream");
        return;
    }
    const int seconds = qEnvironmentVariableIntValue("JORV_BENCH_SRT_SECONDS") > 0
        ? qEnvironmentVariableIntValue("JORV_BENCH_SRT_SECONDS")
        : 20;
    for (auto _ : state) {
        // Both ports are asked for afresh in every iteration, one for each receiver.
        const int ourPort = freeUdpPort(), peerPort = freeUdpPort();
        ReceiverContent panel(8, {{QStringLiteral("port"), ourPort}, {QStringLiteral("latency"), 200}}, nullptr);
        panel.resize(960, 600);
        panel.show();
        panel.setActive(true);
        QProcess peer;
        peer.start(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-i"),
                    QStringLiteral("srt://127.0.0.1:%1?mode=listener&latency=200000").arg(peerPort),
                    QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        peer.waitForStarted();
        // The senders connect as callers, so both listeners get half a second to open their ports
        // before the first call goes out.
        wait(500);
        // The senders are processes of their own, so what they use falls into neither receiver's
        // figure.
        QProcess toUs, toPeer;
        toUs.start(QStringLiteral("ffmpeg"), sendArguments(clip, ourPort));
        toPeer.start(QStringLiteral("ffmpeg"), sendArguments(clip, peerPort));
        QElapsedTimer waited;
        waited.start();
        // Polls every 100 ms for the panel's first picture, for at most 15 s. Only the panel is
        // checked, as the peer writes to the null output and has no picture to look at.
        while (panel.view()->image.isNull() && waited.elapsed() < 15000)
            wait(100);
        if (panel.view()->image.isNull()) {
            state.SkipWithError("the panel showed no picture");
            // Leaving the loop destroys the three QProcess objects, and a QProcess kills its
            // program if that is still running.
            break;
        }
        wait(2000); // both past their start
        const double oursBefore = processCpuSeconds(), peerBefore = testsupport::cpuSecondsOf(peer.processId());
        QElapsedTimer window;
        window.start();
        wait(seconds * 1000);
        // The measured time is the divisor, not the seconds asked for, because a timer may fire
        // late.
        const double wall = window.elapsed() / 1000.0;
        // Percent of one core: 10 s of processor time over 20 s is 50, and several busy threads
        // can take it above 100. With 50 for the panel and 40 for FFmpeg the ratio is 1.25.
        const double ours = (processCpuSeconds() - oursBefore) / wall * 100,
                     theirs = (testsupport::cpuSecondsOf(peer.processId()) - peerBefore) / wall * 100;
        state.counters["ours_cpu_percent"] = ours;
        state.counters["ffmpeg_cpu_percent"] = theirs;
        // A peer that used no measurable time gives 0 instead of a division by zero.
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
        // Reported next to the ratio for comparison; nothing here acts on it.
        state.counters["limit_ratio"] = 1.5;
        state.counters["picture_width"] = panel.view()->image.width();
        // The panel is stopped while its sender is still running, and the processes follow. kill()
        // does not wait, so each one is waited for before the next iteration.
        panel.setActive(false);
        panel.release();
        for (QProcess *p : {&toUs, &toPeer, &peer}) {
            p->kill();
            p->waitForFinished();
        }
    }
}

double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    // The second field of statm is the resident size in pages: 51200 pages of 4096 bytes are 200
    // MiB. An unreadable or short file gives 0.
    return fields.size() > 1 ? double(fields.at(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// Sixteen panels in turn multiviewer, waveform, vectorscope and chart, shown
// and active; the resident memory read every ten seconds after a warm-up
// minute. Flat: the growth from the first sample to the last, and the
// least-squares slope per minute.
void memoryOverTime(benchmark::State &state)
{
    const int seconds = qEnvironmentVariableIntValue("JORV_BENCH_MEMORY_SECONDS") > 0
        ? qEnvironmentVariableIntValue("JORV_BENCH_MEMORY_SECONDS")
        : 600;
    QTemporaryDir dir;
    for (auto _ : state) {
        WorkspaceWindow window(studioRecord(dir.path()));
        QJsonArray panels;
        const char *kinds[] = {"multiviewer", "waveform", "vectorscope", "chart"};
        // The remainder runs through the four kinds in turn, so there are four panels of each.
        for (int i = 0; i < 16; ++i)
            panels.append(QJsonObject{{QStringLiteral("kind"), QLatin1String(kinds[i % 4])},
                                      {QStringLiteral("settings"), QJsonObject()}});
        window.loadWorkspace({{QStringLiteral("grid"), QStringLiteral("4|4|4|4")}, {QStringLiteral("panels"), panels}});
        window.resize(kHd);
        window.show();
        // The warm-up comes on top of the configured seconds, so the default run takes about
        // eleven minutes.
        wait(60000);
        QList<double> at, mib;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < qint64(seconds) * 1000) {
            // Time is kept in minutes so that the slope comes out in MiB per minute.
            at.append(clock.elapsed() / 60000.0);
            mib.append(residentMiB());
            wait(10000);
        }
        // A closing sample after the last wait. With the loop's sample at the start there are at
        // least two, so the first, last and peak values exist even for a very short run.
        at.append(clock.elapsed() / 60000.0);
        mib.append(residentMiB());
        const double n = double(at.size());
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int i = 0; i < at.size(); ++i) {
            sx += at[i];
            sy += mib[i];
            sxx += at[i] * at[i];
            sxy += at[i] * mib[i];
        }
        // Samples of 100, 102 and 104 MiB at 0, 1 and 2 minutes give (3 * 310 - 3 * 306) / (3 * 5
        // - 9) = 2. The test avoids dividing by zero when the times do not differ.
        const double slope = n * sxx - sx * sx > 0 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0;
        state.counters["panels"] = double(window.panels().size());
        state.counters["first_mib"] = mib.first();
        state.counters["last_mib"] = mib.last();
        state.counters["peak_mib"] = *std::max_element(mib.cbegin(), mib.cend());
        state.counters["growth_mib"] = mib.last() - mib.first();
        state.counters["slope_mib_per_minute"] = slope;
        state.counters["minutes"] = seconds / 60.0;
        window.saveOnClose();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application object, which picks its platform when it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The last argument is passed on as pictureWidth. The fixed count of 300 gives the median and
    // p99 the same number of samples in all three paint runs, and registration has to come before
    // the benchmarks are run.
    benchmark::RegisterBenchmark("workspace/multiview16Paint1080p", multiviewPaint, 0)
        ->Iterations(300)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("workspace/multiview16Paint1080p/pictures480", multiviewPaint, 480)
        ->Iterations(300)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("workspace/multiview16Paint1080p/noPictures", multiviewPaint, -1)
        ->Iterations(300)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // One iteration each, because these two runs time their own window and would take far too long
    // if the library repeated them to reach a stable time.
    benchmark::RegisterBenchmark("workspace/srtPlayerBesideFfmpeg", srtPlayer)->Iterations(1)->UseRealTime();
    benchmark::RegisterBenchmark("workspace/memory4x4", memoryOverTime)->Iterations(1)->UseRealTime();
    return benchsupport::runBenchmarks(argc, argv);
}
