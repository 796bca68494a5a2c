// What one system sample costs on this machine: the network adapters, the
// disks and the thermal zones read from /proc and /sys.
#include "bench/support/benchsupport.h"
#include "studio/diagnostics/systemsampler.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SystemSampleTick(benchmark::State &state)
{
    SystemSampler sampler;
    qint64 now = 0;
    for (auto _ : state) {
        now += 1000;
        benchmark::DoNotOptimize(sampler.sample(now));
    }
}

} // namespace

BENCHMARK(BM_SystemSampleTick)->Unit(benchmark::kMicrosecond);
