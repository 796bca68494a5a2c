#pragma once

#include <QList>
#include <QString>

#include <benchmark/benchmark.h>

namespace benchsupport {

// The live engine's timing lines (written where JORV_TICK_TIMING points):
// the tick's time in ms, then five stage times in µs, of which the first
// is the compose, then the tick's place on the grid. Shorter lines are
// skipped.
struct TickTimings
{
    bool found = false;     // the file could be read
    QList<double> atMs;     // when each tick ran
    QList<double> composeMs;
    QList<double> wholeMs;  // the five stages together
};

TickTimings readTickTimings(const QString &path);
double meanOf(const QList<double> &values);
// The value below which the fraction p of the values lie (0 for none).
double percentileOf(QList<double> values, double p);
// Gaps between ticks longer than limitMs: the engine fell behind and resynced.
int gapsLongerThan(const QList<double> &atMs, double limitMs);
// The mean and 99th percentile of the compose and of the whole tick (ms) as
// the counters compose_ms, compose_p99_ms, tick_ms and tick_p99_ms.
void reportStageTimes(benchmark::State &state, const TickTimings &ticks);

} // namespace benchsupport
