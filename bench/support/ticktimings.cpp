/*
 * Reads a log of tick times into parallel lists and reduces them to means, percentiles and gap
 * counts for the benchmark's counters.
 */
#include "bench/support/ticktimings.h"

#include <QFile>

#include <algorithm>
#include <numeric>

namespace benchsupport {

TickTimings readTickTimings(const QString &path)
{
    TickTimings out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    // Stays true even when no line is usable, so the lists may still be empty.
    out.found = true;
    while (!f.atEnd()) {
        const QList<QByteArray> p = f.readLine().trimmed().split(' ');
        if (p.size() < 7)
            continue;
        out.atMs.append(p[0].toDouble());
        out.composeMs.append(p[2].toDouble() / 1000);
        double sum = 0;
        // Microseconds to ms: 4000, 1000, 500, 300 and 200 in fields 2 to 6 give a compose of 4
        // and a whole of 6.
        for (int i = 2; i < 7; ++i)
            sum += p[i].toDouble();
        out.wholeMs.append(sum / 1000);
    }
    return out;
}

double meanOf(const QList<double> &values)
{
    return values.isEmpty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// Works on its own copy, so sorting leaves the caller's values in time order.
double percentileOf(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Ten values at 0.99 give index 9, the largest; the clamp keeps p = 1 inside the list.
    const qsizetype i = std::clamp<qsizetype>(qsizetype(double(values.size()) * p), 0, values.size() - 1);
    return values[i];
}

int gapsLongerThan(const QList<double> &atMs, double limitMs)
{
    int gaps = 0;
    // Ticks at 0, 40 and 120 with a limit of 50 count one gap.
    for (qsizetype i = 1; i < atMs.size(); ++i)
        gaps += atMs[i] - atMs[i - 1] > limitMs;
    return gaps;
}

void reportStageTimes(benchmark::State &state, const TickTimings &ticks)
{
    state.counters["compose_ms"] = meanOf(ticks.composeMs);
    state.counters["compose_p99_ms"] = percentileOf(ticks.composeMs, 0.99);
    state.counters["tick_ms"] = meanOf(ticks.wholeMs);
    state.counters["tick_p99_ms"] = percentileOf(ticks.wholeMs, 0.99);
}

} // namespace benchsupport
