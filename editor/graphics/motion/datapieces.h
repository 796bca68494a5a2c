#pragma once

#include "editor/graphics/motion/motiontext.h"

#include <QFont>
#include <QList>

namespace editor {

struct Ctx;

// The value of a series at a fractional step, eased between its neighbours
// and holding its last value past the end.
double sampleSeries(const CounterRow &series, double step);
// Entry i is the place of series i (0 at the top) at the step; ties keep line order.
QList<double> seriesRanks(const QList<CounterRow> &series, double step);

// The series of a data look with the shared step clock, made anew for every
// frame from the clip's lines (A, B and C when no line holds a series).
struct DataSeries
{
    explicit DataSeries(const Ctx &c);

    QList<CounterRow> series;
    int n = 1;       // series
    int steps = 1;   // the most values of any series
    double step = 0; // the step position of this frame
    double grow = 1; // the grow-in of the first 0.6 s
    QFont labelFont;
    QFont valueFont;

    double now(int i) const { return sampleSeries(series.at(i), step); }
};

} // namespace editor
