// Frame times of the GFX basic and sport designs at 1080p over their time on
// air: titles, badges and score bars against 2/3 ms (median/p99), the
// full-picture effects against 6/9 ms.
#include "bench/support/benchsupport.h"
#include "studio/graphics/gfx/gfxitem.h"
#include "studio/graphics/gfx/gfxrenderer.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

const QSize kCanvas(1920, 1080);
constexpr double kFrameMs = 1000.0 / 30;
constexpr double kOnAirMs = 10000;

// Each call draws the next frame of the item's time on air over a fresh
// backdrop; only the drawing is timed.
void onAir(benchmark::State &state, int type, double medianLimit, double p99Limit)
{
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    const GfxItem item = GfxItem::defaults(type);
    std::vector<double> ms;
    double t = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame.fill(QColor(40, 60, 90));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            QPainter p(&frame);
            renderGfx(item, p, QRectF(QPointF(0, 0), kCanvas), t, -1, 0.05, 0.93);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        t += kFrameMs;
        if (t > kOnAirMs)
            t = 0;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["limit_median_ms"] = medianLimit;
    state.counters["limit_p99_ms"] = p99Limit;
}

void BM_GfxBasicEffect(benchmark::State &state)
{
    onAir(state, int(state.range(0)), 6, 9);
}
void BM_GfxBasicIntro(benchmark::State &state)
{
    onAir(state, int(state.range(0)), 6, 9);
}
void BM_GfxBasicTitle(benchmark::State &state)
{
    onAir(state, int(state.range(0)), 2, 3);
}
void BM_GfxSport(benchmark::State &state)
{
    onAir(state, int(state.range(0)), 2, 3);
}

} // namespace

BENCHMARK(BM_GfxBasicEffect)->DenseRange(0, 9)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxBasicIntro)->DenseRange(10, 16)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxBasicTitle)->DenseRange(17, 26)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxSport)->DenseRange(1800, 1849)->Iterations(300)->Unit(benchmark::kMillisecond);
