// Frame times of every intro style at 1080p over a whole play, beside FFmpeg's xfade "circleopen"
// between two 1080p colours, and the heaviest style and that peer timed in one run with their ratio.
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "studio/graphics/intro.h"
#include "studio/graphics/introitem.h"
#include "studio/graphics/introstyles.h"

#include <QCryptographicHash>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

const QSize kCanvas(1920, 1080);
constexpr int kRuns = 240;
constexpr int kPlayMs = 6000;
constexpr int kPeerThreads = 1; // like the renderer, one thread

double medianOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

void report(benchmark::State &state, std::vector<double> ms, double limit)
{
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    if (limit > 0)
        state.counters["limit_ms"] = limit;
}

double limitOf(int style)
{
    return style == 9 || style == 10 || style == 18 ? 12 : 8;
}

IntroPlay benchPlay(int style)
{
    IntroItem item;
    item.style = style;
    item.title = QStringLiteral("Evening News");
    item.subtitle = QStringLiteral("Live from the studio");
    item.ms = kPlayMs;
    IntroPlay play = IntroPlay::fromItem(item);
    play.logoPicture = QImage(600, 300, QImage::Format_ARGB32_Premultiplied);
    play.logoPicture.fill(QColor(242, 183, 5));
    return play;
}

// One programme frame: the picture under the card, then the card at the moment.
struct IntroFrame
{
    explicit IntroFrame(int style)
        : play(benchPlay(style)),
          frame(kCanvas, QImage::Format_ARGB32_Premultiplied)
    {
        // The clip's frame of the Video file style, smaller than the programme so it is scaled.
        if (style == IntroPlay::kVideoKind) {
            video = QImage(1280, 720, QImage::Format_ARGB32_Premultiplied);
            video.fill(QColor(30, 120, 60));
        }
    }
    double once(int i)
    {
        // Frames at 30 per second through the whole play, in phase and out phase included.
        return at(std::fmod(i * 1000.0 / 30, kPlayMs));
    }
    double at(double t)
    {
        const auto start = std::chrono::steady_clock::now();
        frame.fill(QColor(200, 30, 30));
        {
            QPainter p(&frame);
            paintIntro(p, QRectF(QPointF(0, 0), QSizeF(kCanvas)), play, t, video, false);
        }
        benchmark::DoNotOptimize(frame.constBits());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    IntroPlay play;
    QImage frame;
    QImage video;
};

struct CircleOpen
{
    CircleOpen()
        : peer({{"in0", AV_PIX_FMT_GBRP, kCanvas, 30}, {"in1", AV_PIX_FMT_GBRP, kCanvas, 30}},
               QStringLiteral("[in0][in1]xfade=transition=circleopen:duration=60:offset=0"), kPeerThreads)
    {
        QImage a(kCanvas, QImage::Format_RGB32), b(kCanvas, QImage::Format_RGB32);
        a.fill(QColor(200, 30, 30));
        b.fill(QColor(12, 20, 38));
        first = benchpeer::pictureFrame(a, AV_PIX_FMT_GBRP);
        second = benchpeer::pictureFrame(b, AV_PIX_FMT_GBRP);
    }
    double once()
    {
        AVFrame *const frames[] = {first.get(), second.get()};
        const auto start = std::chrono::steady_clock::now();
        const bool ok = peer.run(frames);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return ok ? ms : -1;
    }
    benchpeer::FilterPeer peer;
    av::Frame first;
    av::Frame second;
};

// With JORV_BENCH_FRAMES set, every frame over the style's limit is printed with its moment in the play, to
// find the particular frames behind a high p99.
void printSlowFrames(int style, const std::vector<double> &ms)
{
    if (!qEnvironmentVariableIsSet("JORV_BENCH_FRAMES"))
        return;
    for (size_t i = 0; i < ms.size(); ++i)
        if (ms[i] > limitOf(style))
            std::fprintf(stderr, "style %d frame %zu at %.0f ms: %.2f ms\n", style, i,
                         std::fmod(double(i) * 1000.0 / 30, kPlayMs), ms[i]);
}

// With JORV_BENCH_HASH set, each frame's digest is printed (after its time is taken), to check that a faster
// drawing draws the same.
void printDigest(int style, int i, const QImage &frame)
{
    static const bool wanted = qEnvironmentVariableIsSet("JORV_BENCH_HASH");
    if (!wanted)
        return;
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(frame.constBits(), frame.sizeInBytes()), QCryptographicHash::Md5);
    std::fprintf(stderr, "style %d frame %d digest %s\n", style, i, digest.toHex().constData());
}

void BM_IntroStyle(benchmark::State &state)
{
    const int style = int(state.range(0));
    IntroFrame f(style);
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        ms.push_back(f.once(i));
        printDigest(style, i++, f.frame);
    }
    printSlowFrames(style, ms);
    report(state, ms, limitOf(style));
}

void BM_XfadeCircleOpen(benchmark::State &state)
{
    CircleOpen peer;
    if (!peer.peer.ok()) {
        state.SkipWithError(qPrintable(peer.peer.why()));
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const double t = peer.once();
        if (t < 0) {
            state.SkipWithError("the filter failed");
            return;
        }
        ms.push_back(t);
    }
    report(state, ms, 0);
}

// The style with the largest median over a quick pass through the play (30 moments each).
int heaviestStyle()
{
    int heaviest = 0;
    double worst = -1;
    for (int style = 0; style < kIntroStyleCount; ++style) {
        IntroFrame f(style);
        std::vector<double> ms;
        for (int k = 0; k < 30; ++k)
            ms.push_back(f.at(k * kPlayMs / 30.0));
        if (const double m = medianOf(ms); m > worst) {
            worst = m;
            heaviest = style;
        }
    }
    return heaviest;
}

// The heaviest style and the peer frame by frame in turn, so both meet the same machine state.
void BM_HeaviestBesideCircleOpen(benchmark::State &state)
{
    const int heaviest = heaviestStyle();
    state.SetLabel("style " + std::to_string(heaviest));
    IntroFrame intro(heaviest);
    CircleOpen peer;
    if (!peer.peer.ok()) {
        state.SkipWithError(qPrintable(peer.peer.why()));
        return;
    }
    std::vector<double> ours, theirs;
    int i = 0;
    for (auto _ : state) {
        ours.push_back(intro.once(i++));
        theirs.push_back(peer.once());
    }
    const double a = medianOf(ours), b = medianOf(theirs);
    report(state, ours, limitOf(heaviest));
    state.counters["xfade_median_ms"] = b;
    std::sort(theirs.begin(), theirs.end());
    state.counters["xfade_p99_ms"] = theirs.empty() ? 0 : theirs[std::min(theirs.size() - 1, theirs.size() * 99 / 100)];
    state.counters["ratio"] = b > 0 ? a / b : 0;
}

} // namespace

BENCHMARK(BM_IntroStyle)->DenseRange(0, kIntroStyleCount - 1)->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XfadeCircleOpen)->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaviestBesideCircleOpen)->Iterations(kRuns)->Unit(benchmark::kMillisecond);
