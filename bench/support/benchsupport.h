#pragma once

namespace benchsupport {

// Runs the benchmarks the command line selects (all by default) inside the
// Qt application the caller made; returns main's exit code.
int runBenchmarks(int argc, char **argv);

} // namespace benchsupport
