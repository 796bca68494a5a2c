// What a band run costs before any work is done: the start-up and the join.
#include "common/bands.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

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

// How late the last of 8 bands starts after the call: back to back (the
// argument 0) and after a pause of the given microseconds.
static void BM_BandsLastStart(benchmark::State &state)
{
    const auto pause = std::chrono::microseconds(state.range(0));
    std::array<std::atomic<std::int64_t>, 8> starts{};
    double lateSum = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        if (pause.count() > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(pause);
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        bands::run(1080, 8, [&](int y0, int) {
            const auto now = std::chrono::steady_clock::now();
            starts[size_t(y0 * 8 / 1080)].store((now - t0).count(), std::memory_order_relaxed);
            // Long enough that the caller cannot take every band itself.
            while (std::chrono::steady_clock::now() - now < std::chrono::microseconds(20)) {
            }
        });
        std::int64_t late = 0;
        for (auto &s : starts)
            late = std::max(late, s.load(std::memory_order_relaxed));
        lateSum += double(late);
        ++runs;
    }
    state.counters["last_start_us"] = lateSum / double(std::max<std::int64_t>(runs, 1)) / 1000.0;
}
BENCHMARK(BM_BandsLastStart)->Arg(0)->Arg(2000)->UseRealTime();
