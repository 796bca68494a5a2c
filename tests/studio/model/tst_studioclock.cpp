/*
 * Checks two clocks and the context that hands them out: one set by hand, whose steady and local
 * readings move together on advance, and the system's own, which a context gives when no other is
 * set. Each case builds its own clock or context, so their order does not matter. Only the last
 * case waits in real time.
 */
#include "studio/model/studiocontext.h"

#include <QtTest>

#include <thread>

class TestStudioClock : public QObject
{
    Q_OBJECT
private slots:
    void manualClockMovesOnlyWhenTold();
    void changingLocalTimeLeavesSteadyTime();
    void contextFallsBackToSystemClock();
    void systemSteadyClockIsMonotonic();
};

void TestStudioClock::manualClockMovesOnlyWhenTold()
{
    // One second before Berlin goes over to summer time: 1500 ms later the offset is 7200 seconds,
    // no longer 3600.
    const QDateTime start(QDate(2026, 3, 29), QTime(1, 59, 59), QTimeZone("Europe/Berlin"));
    ManualClock clock(5000, start);
    QCOMPARE(clock.steadyMillis(), 5000);
    QCOMPARE(clock.localNow(), start);
    clock.advance(1500);
    clock.advance(-400); // steady time never goes back
    QCOMPARE(clock.steadyMillis(), 6500);
    QCOMPARE(clock.localNow(), start.addMSecs(1500));
    // The zone's own change of offset shows in the local reading.
    QCOMPARE(clock.localNow().offsetFromUtc(), 7200);
}

void TestStudioClock::changingLocalTimeLeavesSteadyTime()
{
    ManualClock clock(100);
    // Three days back, whatever the name says.
    const QDateTime later = clock.localNow().addDays(-3);
    clock.setLocalNow(later);
    QCOMPARE(clock.localNow(), later);
    QCOMPARE(clock.steadyMillis(), 100);
    clock.advance(250);
    QCOMPARE(clock.localNow(), later.addMSecs(250));
}

void TestStudioClock::contextFallsBackToSystemClock()
{
    StudioContext context;
    QCOMPARE(context.sharedClock(), StudioClock::system());
    auto manual = std::make_shared<ManualClock>(42);
    context.setClock(manual);
    QCOMPARE(context.clock().steadyMillis(), 42);
    manual->advance(8);
    QCOMPARE(context.clock().steadyMillis(), 50);
    context.setClock(nullptr);
    QCOMPARE(context.sharedClock(), StudioClock::system());
}

void TestStudioClock::systemSteadyClockIsMonotonic()
{
    const auto clock = StudioClock::system();
    const qint64 a = clock->steadyMillis();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const qint64 b = clock->steadyMillis();
    // One millisecond of slack under the 20 slept; the upper bound is wide because a busy machine
    // may wake the thread late.
    QVERIFY(b - a >= 19);
    QVERIFY(b - a < 5000);
}

QTEST_GUILESS_MAIN(TestStudioClock)
#include "tst_studioclock.moc"
