// Broadcast graphics at 1080p: each of the 24 kinds drawn at frames spread
// over its length, over a picture (goal 4 ms) or full-frame (goal 8 ms),
// median and p99; and the news ticker beside FFmpeg's drawbox and drawtext
// crawling the same words across the same band.
#include "editor/graphics/broadcast/broadcastdraw.h"
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/model/project.h"

#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "bench/support/ticktimings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace editor;

namespace {

const QSize kHd(1920, 1080);
constexpr int kFps = 25;
constexpr int kFramesPerKind = 50;
constexpr double kOverGoalMs = 4;
constexpr double kFullGoalMs = 8;
const char kBoldFont[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";

// Both medians are filled by report() while the benchmarks run and read by main() afterwards. Zero
// means that side has no figure, for instance because a filter on the command line left it out.
double g_tickerMs = 0;
double g_peerMs = 0;

// Converted once, on the first call, and shared by both sides, so our drawing and FFmpeg's start
// from the same pixels. Callers that draw must work on a copy, as kind() does.
const QImage &ground()
{
    static const QImage picture =
        benchsupport::channelPatternPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

// Looks the ticker up by its name, so a change in the order of the kinds does no harm. A result of
// -1 matches no registered kind, and tickerPeer() then skips.
int tickerKind()
{
    for (int k = 0; k < broadcastKindCount(); ++k)
        if (broadcastKindName(k) == QLatin1String("News ticker"))
            return k;
    return -1;
}

// A limitMs of 0 leaves the limit counter out, and a null median stores nothing for main(). The
// limit is only shown beside the figures; going over it fails nothing here.
void report(benchmark::State &state, QList<double> &ms, double limitMs, double *median)
{
    state.counters["median_ms"] = benchsupport::percentileOf(ms, 0.5);
    state.counters["p99_ms"] = benchsupport::percentileOf(ms, 0.99);
    if (limitMs > 0)
        state.counters["limit_ms"] = limitMs;
    if (median)
        *median = benchsupport::percentileOf(ms, 0.5);
}

void kind(benchmark::State &state, int k)
{
    const bool full = broadcastFullFrame(k);
    Clip clip;
    clip.fx->overlay = k;
    // At least one frame, so that length - 1 below cannot go negative. A kind of 6 s gives 150
    // frames.
    clip.length = std::max<qint64>(std::llround(broadcastSeconds(k) * kFps), 1);
    QImage picture(kHd, QImage::Format_ARGB32_Premultiplied);
    QList<double> ms;
    int n = 0;
    for (auto _ : state) {
        // The picture underneath is not the graphic's work.
        if (full)
            picture.fill(Qt::transparent);
        else
            picture = ground().copy();
        // Spreads 50 positions evenly, mostly between whole frames, then starts again. With a
        // length of 150 the step is 149 / 50 = 2.98, so the positions run 0, 2.98, 5.96 up to
        // 146.02; the last frame itself is not reached. The n++ here also means that n - 1 is this
        // iteration's number further down.
        const double frame = double(clip.length - 1) * (n++ % kFramesPerKind) / kFramesPerKind;
        // The clock starts after the picture is reset. The library's own time per iteration
        // includes that reset and any digest, so the counters from report() are the drawing cost.
        const auto start = std::chrono::steady_clock::now();
        drawBroadcast(picture, clip, frame, kFps, 0);
        ms.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // JORV_BENCH_FRAME_DIGESTS=1 lists a digest of each frame once, to compare two builds' pictures.
        if (n <= kFramesPerKind && qEnvironmentVariableIntValue("JORV_BENCH_FRAME_DIGESTS") > 0)
            std::fprintf(stderr, "%s frame %d digest %s\n", qPrintable(broadcastKindName(k)), n - 1,
                         QCryptographicHash::hash(QByteArrayView(picture.constBits(), picture.sizeInBytes()),
                                                  QCryptographicHash::Sha1)
                             .toHex()
                             .constData());
    }
    // JORV_BENCH_FRAME_TIMES=1 lists each frame's time, to find which frames make the p99.
    if (qEnvironmentVariableIntValue("JORV_BENCH_FRAME_TIMES") > 0)
        for (int i = 0; i < ms.size(); ++i)
            std::fprintf(stderr, "%s frame %d (t %.2f s): %.2f ms\n", qPrintable(broadcastKindName(k)),
                         i % kFramesPerKind, double(clip.length - 1) * (i % kFramesPerKind) / kFramesPerKind / kFps,
                         ms.at(i));
    report(state, ms, full ? kFullGoalMs : kOverGoalMs, k == tickerKind() ? &g_tickerMs : nullptr);
    state.SetLabel(QString(broadcastKindName(k) + (full ? QStringLiteral(" (full frame)") : QString())).toStdString());
}

// The ticker's band, label and crawl as FFmpeg draws them: the title-safe
// band 60 pixels high at the bottom, the label box at its left, the words
// entering from the right at 150 pixels a second after half a second.
void tickerPeer(benchmark::State &state)
{
    const int k = tickerKind();
    // drawtext opens the font by this path, so its absence is caught before the graph is built.
    if (k < 0 || !QFile::exists(QString::fromLatin1(kBoldFont))) {
        state.SkipWithError("no ticker kind or no Liberation Sans Bold");
        return;
    }
    const QStringList lines = broadcastSampleText(k, int(broadcastSeconds(k))).split(QLatin1Char('\n'));
    // value() gives an empty string where the sample has fewer than two lines.
    const QString label = lines.value(0), words = lines.value(1);
    // The band spans x 96 to 96 + 1728 = 1824, where the words wait until t = 0.5; at t = 2.5 they
    // start at 1824 - 300 = 1524. The comma inside max() is escaped because a bare one would end
    // the filter. All three strings go into one arg() call, so a percent sign in the words is not
    // taken for a placeholder.
    const QString graph = QStringLiteral("drawbox=x=96:y=966:w=1728:h=60:color=0x0e1016@0.92:t=fill,"
                                         "drawbox=x=96:y=966:w=150:h=60:color=0xd02030:t=fill,"
                                         "drawtext=fontfile=%1:text='%2':fontsize=34:fontcolor=0xfafafa:"
                                         "x=1824-150*max(t-0.5\\,0):y=966+(60-text_h)/2,"
                                         "drawtext=fontfile=%1:text='%3':fontsize=34:fontcolor=0xfafafa:"
                                         "x=96+(150-text_w)/2:y=966+(60-text_h)/2")
                              .arg(QString::fromLatin1(kBoldFont), words, label);
    benchpeer::FilterPeer peer(benchpeer::FilterPeer::Input{QByteArray(), AV_PIX_FMT_BGRA, kHd, kFps}, graph, 1);
    if (!peer.ok()) {
        state.SkipWithError(qPrintable(peer.why()));
        return;
    }
    // Built once outside the loop, so preparing the input is not counted against FFmpeg.
    const av::Frame frame = benchpeer::pictureFrame(ground(), AV_PIX_FMT_BGRA);
    QList<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Reset for each run: a run that succeeds but hands back no picture counts as a failure
        // too.
        int got = 0;
        if (!peer.run(frame.get(), &got) || got == 0)
            state.SkipWithError("the filter gave no frame");
        ms.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    report(state, ms, 0, &g_peerMs);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // the run then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Registered at run time because the number of kinds comes from a call. The two-digit padding,
    // as in broadcast/03, keeps names in numeric order, and 150 iterations make three passes over
    // the 50 positions.
    for (int k = 0; k < broadcastKindCount(); ++k)
        benchmark::RegisterBenchmark(
            QStringLiteral("broadcast/%1").arg(k, 2, 10, QLatin1Char('0')).toUtf8().constData(), kind, k)
            ->Iterations(kFramesPerKind * 3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark("broadcast/ffmpegTicker", tickerPeer)
        ->Iterations(kFramesPerKind * 3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed only when both sides were measured, which also keeps the division from meeting zero.
    // Medians of 2 ms and 4 ms print a ratio of 0.50; below 1 ours is the faster.
    if (g_tickerMs > 0 && g_peerMs > 0)
        std::printf("side by side news ticker: ours %.2f ms, ffmpeg %.2f ms, ours/ffmpeg %.2f\n", g_tickerMs, g_peerMs,
                    g_tickerMs / g_peerMs);
    return 0;
}
