#pragma once

// How long a loop that turns at a steady pace did not run. A turn that comes
// well after it was due means the process was stopped (or starved): nothing
// it watches was heard meanwhile, so that time is no silence of what it
// watches. Times are on whatever steady clock the caller reads.
#include <chrono>
#include <optional>

class LateTurns
{
public:
    using Duration = std::chrono::nanoseconds;

    // period: the time between two turns on time; slack: how much later
    // than that a turn may come before the time over counts as away.
    explicit LateTurns(Duration period, Duration slack = std::chrono::seconds(1))
        : m_period(period),
          m_slack(slack)
    {
    }

    // Called at every turn with the clock's reading: the time away before
    // this turn, zero when it came in time (and at the first turn).
    Duration turn(Duration now)
    {
        const std::optional<Duration> last = m_last;
        m_last = now;
        if (!last)
            return Duration::zero();
        const Duration away = now - *last - m_period;
        return away > m_slack ? away : Duration::zero();
    }

private:
    Duration m_period;
    Duration m_slack;
    std::optional<Duration> m_last;
};
