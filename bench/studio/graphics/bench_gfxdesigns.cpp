// Frame times at 1080p of every GFX design, median and 99th percentile per type
// over its time on air (entrance, settled frames, a running crawl or clock),
// wall and this thread's processor time, against its family's goal; and a
// title bar and a crawl drawn by FFmpeg's drawbox and drawtext beside the
// Blade title and the Rail ticker, in one run.
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

const QSize kCanvas(1920, 1080);
const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr double kStepMs = 1000.0 / 30;
constexpr double kOnAirMs = 8000;

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// This thread's processor time in ms: the figure that other work on shared
// cores does not inflate.
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void report(benchmark::State &state, std::vector<double> &ms, const char *median, const char *p99)
{
    std::sort(ms.begin(), ms.end());
    state.counters[median] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters[p99] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// Families of types with the goal of their frame time (median / p99 ms).
struct Family
{
    const char *name;
    int first;
    int count;
    double medianLimit;
    double p99Limit;
};

const Family kFamilies[] = {
    {"basic-effect", 0, 10, 6, 9},   {"basic-intro", 10, 7, 6, 9},   {"basic-title", 17, 10, 2, 3},
    {"effect", 1000, 55, 6, 9},      {"intro", 1100, 35, 6, 9},      {"title", 1200, 55, 2, 3},
    {"ticker", 1300, 35, 2, 3},      {"scoreboard", 1400, 35, 2, 3}, {"social", 1500, 35, 2, 3},
    {"text", 1600, 35, 2, 3},        {"timer", 1700, 35, 2, 3},      {"countdown", 1735, 5, 6, 9},
    {"sport", 1800, 50, 2, 3},       {"nextvideo", 1900, 20, 6, 9},  {"donation", 2000, 20, 2, 3},
};

GfxItem benchItem(int type)
{
    GfxItem item = GfxItem::defaults(type);
    if (type >= 1200 && type < 1700) {
        item.entrance = item.exit = 0;
        if (item.text1.isEmpty())
            item.text1 = QStringLiteral("Anna Petrosyan");
    }
    if (type / 100 == 13) {
        item.text1 = QStringLiteral("Markets close higher | Storm warning for the coast | Election results tonight "
                                    "| Rail strike called off | Festival opens on Friday");
        item.text3.clear(); // the clock
    }
    return item;
}

void drawType(benchmark::State &state, int type, double medianLimit, double p99Limit)
{
    const GfxItem item = benchItem(type);
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(30, 60, 90));
    QPainter painter(&frame);
    const QRectF rect(QPointF(0, 0), QSizeF(kCanvas));
    // Once through the time on air first: fonts and glyphs load with the first frames only.
    for (double t = 0; t < kOnAirMs; t += kStepMs)
        renderGfx(item, painter, rect, t, -1, 0.05, 0.93);
    std::vector<double> ms, cpu;
    ms.reserve(size_t(state.max_iterations));
    cpu.reserve(size_t(state.max_iterations));
    double t = 0;
    for (auto _ : state) {
        const double c0 = threadMs();
        const auto t0 = std::chrono::steady_clock::now();
        renderGfx(item, painter, rect, t, -1, 0.05, 0.93);
        ms.push_back(msSince(t0));
        cpu.push_back(threadMs() - c0);
        t = t + kStepMs >= kOnAirMs ? 0 : t + kStepMs;
    }
    report(state, ms, "median_ms", "p99_ms");
    report(state, cpu, "thread_median_ms", "thread_p99_ms");
    state.counters["limit_median_ms"] = medianLimit;
    state.counters["limit_p99_ms"] = p99Limit;
}

const bool kRegistered = [] {
    for (const Family &f : kFamilies)
        for (int type = f.first; type < f.first + f.count; ++type) {
            const std::string name = std::string("BM_GfxDesign/") + f.name + "/" + std::to_string(type);
            benchmark::RegisterBenchmark(name.c_str(), drawType, type, f.medianLimit, f.p99Limit)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(int(kOnAirMs / kStepMs));
        }
    return true;
}();

// ---------------------------------------------------------------- FFmpeg

// FFmpeg drawing on the last frame again, as renderGfx draws over the frame it is given.
void ffmpegChain(benchmark::State &state, const QString &chain)
{
    benchpeer::FilterPeer peer(benchpeer::FilterPeer::Input {{}, AV_PIX_FMT_BGRA, kCanvas, 25}, chain, 1);
    if (!peer.ok()) {
        state.SkipWithError(peer.why().toUtf8().constData());
        return;
    }
    const av::Frame frame = benchpeer::blankFrame(AV_PIX_FMT_BGRA, kCanvas, 0x40);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        peer.run(frame.get());
        ms.push_back(msSince(t0));
    }
    report(state, ms, "median_ms", "p99_ms");
}

// The Blade title's two bars and texts at the same place and sizes.
void BM_FfmpegTitleBar(benchmark::State &state)
{
    ffmpegChain(state, QStringLiteral("drawbox=x=106:y=874:w=560:h=73:color=0x0E1422@0.94:t=fill,"
                                      "drawbox=x=106:y=952:w=420:h=45:color=0xF2B705:t=fill,"
                                      "drawtext=fontfile=%1:text='Anna Petrosyan':fontsize=37:fontcolor=white:"
                                      "x=150:y=892,"
                                      "drawtext=fontfile=%1:text='Correspondent':fontsize=24:fontcolor=black:"
                                      "x=150:y=962")
                           .arg(QString::fromLatin1(kFont)));
}

// The Rail ticker's band, label and a crawl moving at 124.2 px/s.
void BM_FfmpegCrawl(benchmark::State &state)
{
    ffmpegChain(state,
                QStringLiteral("drawbox=x=0:y=946:w=1920:h=58:color=0x0E1422@0.93:t=fill,"
                               "drawbox=x=0:y=946:w=220:h=58:color=0xF2B705:t=fill,"
                               "drawtext=fontfile=%1:text='NEWS':fontsize=27:fontcolor=black:x=74:y=962,"
                               "drawtext=fontfile=%1:text='Markets close higher  -  Storm warning for the coast  -  "
                               "Election results tonight  -  Rail strike called off  -  Festival opens on Friday':"
                               "fontsize=27:fontcolor=white:x='w-mod(t*124.2\\,w+tw)':y=962")
                    .arg(QString::fromLatin1(kFont)));
}

} // namespace

BENCHMARK(BM_FfmpegTitleBar)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_FfmpegCrawl)->Unit(benchmark::kMillisecond)->Iterations(400);
