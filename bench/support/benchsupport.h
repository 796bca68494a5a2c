#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchsupport {

// Runs the benchmarks the command line selects (all by default) inside the
// Qt application the caller made; returns main's exit code.
int runBenchmarks(int argc, char **argv);

// Puts the median of the runs' times (ms) and the goal, when there is one,
// into the benchmark's counters.
inline void reportMedian(benchmark::State &state, std::vector<double> &ms, double limitMs)
{
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    if (limitMs > 0)
        state.counters["limit_ms"] = limitMs;
}

// Times each run of `once` and reports the median. Runs untimed for
// warmUpSeconds first (the fixed iteration counts here rule out the
// library's own warm-up).
template<typename F>
void medianOfRuns(benchmark::State &state, double limitMs, F once, double warmUpSeconds = 0)
{
    if (warmUpSeconds > 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(warmUpSeconds);
        do
            once();
        while (std::chrono::steady_clock::now() < end);
    }
    std::vector<double> ms;
    ms.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        once();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportMedian(state, ms, limitMs);
}

// What the editor's --playtest printed: the frame it played to, the
// pictures it showed and the frames it told as dropped.
struct PlayTest
{
    QString line;
    int played = 0;
    int shown = 0;
    int dropped = 0;
    // Frames 0..played that never reached the screen.
    int missed = 0;
};

// Runs `program --playtest project` offscreen once per iteration and puts the
// last run's frames played, pictures shown, frames dropped and frames never
// shown into the counters.
PlayTest runPlayTest(benchmark::State &state, const QString &program, const QString &project);

} // namespace benchsupport
