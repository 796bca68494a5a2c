// What a band run costs before any work is done: the start-up and the join.
#include "common/bands.h"

#include <benchmark/benchmark.h>

#include <atomic>

static void BM_BandsEmpty(benchmark::State &state)
{
    const int count = int(state.range(0));
    std::atomic<int> rows{0};
    for (auto _ : state)
        bands::run(1080, count, [&rows](int y0, int y1) { rows.fetch_add(y1 - y0, std::memory_order_relaxed); });
    benchmark::DoNotOptimize(rows.load());
    state.SetLabel("1080 rows, " + std::to_string(count) + " bands");
}
BENCHMARK(BM_BandsEmpty)->Arg(4)->Arg(8)->UseRealTime();

// Bands of a few microseconds each: what a sub-millisecond effect sees.
static void BM_BandsShortWork(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        bands::run(1080, count, [](int y0, int y1) {
            volatile unsigned sink = 0;
            for (int y = y0; y < y1; ++y)
                for (int i = 0; i < 200; ++i)
                    sink = sink + unsigned(y * i);
        });
    }
    state.SetLabel("1080 rows, " + std::to_string(count) + " bands, ~0.2 ms work");
}
BENCHMARK(BM_BandsShortWork)->Arg(4)->Arg(8)->UseRealTime();
