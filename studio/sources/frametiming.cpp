/*
 * Keeps smoothed picture spacing and jitter, and counts pictures missed in longer gaps.
 */
#include "studio/sources/frametiming.h"

#include <cmath>

void FrameTiming::onPicture(qint64 nowMs)
{
    ++frames;
    if (lastMs >= 0) {
        const double interval = double(nowMs - lastMs);
        // With a mean of 40 ms, a 120 ms interval counts 2 missed.
        if (meanInterval > 0 && interval > 1.5 * meanInterval && interval < kGapLimitMs)
            missed += qMax(1, int(std::trunc(interval / meanInterval + 0.5)) - 1);
        meanInterval = meanInterval > 0 ? 0.95 * meanInterval + 0.05 * interval : interval;
        jitterMs = 0.95 * jitterMs + 0.05 * std::fabs(interval - meanInterval);
    }
    lastMs = nowMs;
}
