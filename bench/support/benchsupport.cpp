#include "bench/support/benchsupport.h"

#include <benchmark/benchmark.h>

namespace benchsupport {

int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
