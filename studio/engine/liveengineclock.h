#pragma once

#include <QtGlobal>

#include <cerrno>
#include <ctime>

// The monotonic clock in nanoseconds: the engine's and the encoders' clock.
inline qint64 steadyNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Sleeps to an absolute deadline of the monotonic clock, so pacing never drifts.
inline void sleepUntilNs(qint64 deadlineNs)
{
    timespec ts{};
    ts.tv_sec = time_t(deadlineNs / 1000000000LL);
    ts.tv_nsec = long(deadlineNs % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}
