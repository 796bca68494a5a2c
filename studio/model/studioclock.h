#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <atomic>
#include <memory>

// The studio's one source of time. Durations, moves, timeouts and pacing use
// steadyMillis(), which never jumps when the computer's time is changed; the
// local time with its zone is only for what is shown to people or scheduled
// by the calendar. Engines read the clock from the context, so tests drive
// them with a ManualClock instead of sleeping.
class StudioClock
{
public:
    virtual ~StudioClock();

    // Monotonic whole milliseconds since an arbitrary start, truncated.
    virtual qint64 steadyMillis() const = 0;
    // The present local time, carrying its zone.
    virtual QDateTime localNow() const = 0;

    // The machine's own clocks; one shared instance.
    static std::shared_ptr<const StudioClock> system();
};

// A clock that moves only when told to; safe to read from any thread while a
// test advances it.
class ManualClock final : public StudioClock
{
public:
    explicit ManualClock(qint64 steadyStart = 0,
                         QDateTime localStart = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()));

    qint64 steadyMillis() const override { return m_steady.load(std::memory_order_acquire); }
    QDateTime localNow() const override;

    // Moves both readings on; a negative step is ignored, steady time never goes back.
    void advance(qint64 ms);
    // Sets the local reading alone (a change of the computer's time), leaving steady time as it is.
    void setLocalNow(const QDateTime &local);

private:
    std::atomic<qint64> m_steady;
    std::atomic<qint64> m_localOffsetMs{0}; // moved on by advance()
    QDateTime m_localBase;
    std::atomic<qint64> m_localShiftMs{0}; // set by setLocalNow()
};
