/*
 * Supplies time either from the machine or from counters that a caller moves by hand. The manual
 * clock computes local time as a fixed base plus two offsets, one moved by advance() and one by
 * setLocalNow().
 */
#include "studio/model/studioclock.h"

#include <ctime>

StudioClock::~StudioClock() = default;

namespace {

class SystemClock final : public StudioClock
{
public:
    qint64 steadyMillis() const override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    QDateTime localNow() const override { return QDateTime::currentDateTime(); }
};

} // namespace

std::shared_ptr<const StudioClock> StudioClock::system()
{
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}

ManualClock::ManualClock(qint64 steadyStart, QDateTime localStart)
    : m_steady(steadyStart), m_localBase(std::move(localStart))
{
}

QDateTime ManualClock::localNow() const
{
    return m_localBase.addMSecs(m_localOffsetMs.load(std::memory_order_acquire)
                                + m_localShiftMs.load(std::memory_order_acquire));
}

void ManualClock::advance(qint64 ms)
{
    if (ms <= 0)
        return;
    m_steady.fetch_add(ms, std::memory_order_acq_rel);
    m_localOffsetMs.fetch_add(ms, std::memory_order_acq_rel);
}

void ManualClock::setLocalNow(const QDateTime &local)
{
    // Adds the remaining difference to the shift already set. With a base of 12:00 and 60000 ms
    // advanced, setting 12:00 stores -60000, and later steps count on from 12:00.
    m_localShiftMs.store(localNow().msecsTo(local) + m_localShiftMs.load(std::memory_order_acquire),
                         std::memory_order_release);
}
