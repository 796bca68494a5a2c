/*
 * Checks when a schedule window runs, warns about, misses and stores its events, with a clock that
 * the tests move by hand. The clock keeps a steady time and a local time: advance() moves both,
 * while setLocalNow() changes the local one alone, as when the computer's time is set. The window
 * looks at the clock only in watchTick(), so a test moves the time first and ticks after. Times
 * are in the Berlin zone, which makes the days of the clock change come out the same on any
 * machine. Results come from the due and soon signals, the log and the stored setting.
 */
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/model/studioclock.h"
#include "studio/ui/automation/schedulewindow.h"
#include "tests/support/tempdatadir.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QMutex>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

namespace {

// Defined before kSaturdayNoon, which needs it during static initialisation; within one source
// file that runs from top to bottom.
const QTimeZone kBerlin("Europe/Berlin");

// Keeps only the texts logged for the "calendar" area, so messages from elsewhere do not upset the
// counts. Writer and reader take the same mutex, as a log event may come from another thread.
struct Sink : LogSink
{
    QMutex mutex;
    QStringList texts;
    void addEvent(const QDateTime &, LogLevel, const QString &area, const QString &text) override
    {
        QMutexLocker lock(&mutex);
        if (area == QLatin1String("calendar"))
            texts.append(text);
    }
};

struct Fixture
{
    testsupport::TempDataDir dir;
    Database db;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<ScheduleWindow> w;
    Sink sink;

    explicit Fixture(const QDateTime &start)
        : clock(std::make_shared<ManualClock>(1000, start))
    {
        QString why;
        if (!db.open(dir.path(), &why))
            qFatal("%s", qPrintable(why));
        // Installed before the window is built, so that messages from its construction are caught
        // too.
        installLogSink(&sink);
        make();
    }
    // The sink is the last member and so the first to be destroyed, before the window. Taking it
    // out here, ahead of all members, keeps later log calls from reaching a dead object.
    ~Fixture() { installLogSink(nullptr); }
    // Builds a fresh window on the same database, which stands for a restart of the program.
    // Events written to the setting beforehand are read by the new window.
    void make()
    {
        w = std::make_unique<ScheduleWindow>(&db);
        w->setClock(clock);
    }
    // Ticks once a second for ms milliseconds (the first tick after one second).
    void run(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 1000) {
            // The clock goes first, so each tick sees the new second. Both steady and local time
            // move by 1000 ms.
            clock->advance(1000);
            w->watchTick();
        }
    }
    QStringList logged()
    {
        QMutexLocker lock(&sink.mutex);
        return sink.texts;
    }
};

QDateTime berlin(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), kBerlin);
}

// 2026-05-16 is a Saturday.
const QDateTime kSaturdayNoon = berlin(2026, 5, 16, 12, 0);

} // namespace

class TestScheduleWindow : public QObject
{
    Q_OBJECT
private slots:
    void repeats_data();
    void repeats();
    void startedLate_data();
    void startedLate();
    void oneWarningPerOccurrence();
    void lastBlocksASecondRun();
    void lateTicks_data();
    void lateTicks();
    void dstGapMovesForward();
    void repeatedHourRunsOnce();
    void dayChangeWithoutMidnightTick();
    void storedEvents();
    void monthListTicksTheMonthShown();
};

// Repeat 0 is once, 2 is Monday to Friday and 3 is every week. The first date in "on" must be the
// earliest occurrence, because repeats() compares nextOccurrence() with it.
void TestScheduleWindow::repeats_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QList<QDate>>("on");
    QTest::addColumn<QList<QDate>>("off");
    // The start date is a Saturday and does not count itself; the first run is Monday the 18th.
    // The 22nd is a Friday and the 23rd a Saturday again.
    QTest::newRow("weekdays from a Saturday")
        << 2 << QDate(2026, 5, 16) << QList<QDate>{QDate(2026, 5, 18), QDate(2026, 5, 22)}
        << QList<QDate>{QDate(2026, 5, 16), QDate(2026, 5, 17), QDate(2026, 5, 23)};
    // The 13th is also a Wednesday but lies before the start, so it is off.
    QTest::newRow("every week from a Wednesday")
        << 3 << QDate(2026, 5, 20) << QList<QDate>{QDate(2026, 5, 20), QDate(2026, 5, 27)}
        << QList<QDate>{QDate(2026, 5, 13), QDate(2026, 5, 21)};
    QTest::newRow("once") << 0 << QDate(2026, 5, 20) << QList<QDate>{QDate(2026, 5, 20)}
                          << QList<QDate>{QDate(2026, 5, 21), QDate(2026, 5, 19)};
}

void TestScheduleWindow::repeats()
{
    QFETCH(int, repeat);
    QFETCH(QDate, first);
    QFETCH(QList<QDate>, on);
    QFETCH(QList<QDate>, off);
    ScheduleWindow::Event e;
    e.when = QDateTime(first, QTime(9, 0));
    e.repeat = repeat;
    for (const QDate &d : on)
        QVERIFY2(ScheduleWindow::occursOn(e, d), qPrintable(d.toString()));
    for (const QDate &d : off)
        QVERIFY2(!ScheduleWindow::occursOn(e, d), qPrintable(d.toString()));
    // Asked at 08:00 for an event at 09:00, so the start date itself still qualifies if the event
    // occurs on it.
    const QDateTime next = ScheduleWindow::nextOccurrence(e, QDateTime(first, QTime(8, 0), kBerlin));
    QCOMPARE(next.date(), on.first());
    QCOMPARE(next.time(), QTime(9, 0));
}

// An event may still run up to two minutes late. The first tick comes one second after the start,
// so the delays judged are 91 s and 151 s.
void TestScheduleWindow::startedLate_data()
{
    QTest::addColumn<int>("lateSeconds");
    QTest::addColumn<bool>("runs");
    QTest::newRow("90 s") << 90 << true;
    QTest::newRow("150 s") << 150 << false;
}

void TestScheduleWindow::startedLate()
{
    QFETCH(int, lateSeconds);
    QFETCH(bool, runs);
    Fixture f(kSaturdayNoon.addSecs(lateSeconds));
    f.db.setSetting(QStringLiteral("schedule/events"),
                    QByteArray("[{\"id\":\"3\",\"when\":\"2026-05-16T12:00:00\",\"action\":4,\"target\":\"\","
                               "\"repeat\":0,\"note\":\"\",\"last\":\"\"}]"));
    f.make(); // the program starts after the event's time
    QSignalSpy due(f.w.get(), &ScheduleWindow::due);
    f.run(1000);
    QCOMPARE(due.count(), runs ? 1 : 0);
    if (runs) {
        const auto e = due[0][0].value<ScheduleWindow::Event>();
        QCOMPARE(e.action, 4);
        // The date of the run is already in the event when due is emitted, and in the setting as
        // well, so a restart would not run it again.
        QCOMPARE(e.last, kSaturdayNoon.date());
        QVERIFY(f.db.setting(QStringLiteral("schedule/events"))
                    .toString()
                    .contains(QStringLiteral("\"last\":\"2026-05-16\"")));
    }
    // The day's table ticks the event off in both cases, whether it ran or its time has simply
    // passed.
    QVERIFY(f.w->dayTable()->item(0, 1)->text().endsWith(QStringLiteral("  \u2713")));
}

void TestScheduleWindow::oneWarningPerOccurrence()
{
    // A daily event just after midnight: the one-minute warning comes every day.
    Fixture f(berlin(2026, 5, 16, 23, 58));
    f.db.setSetting(QStringLiteral("schedule/events"),
                    QByteArray("[{\"id\":1,\"when\":\"2026-05-16T00:00:30\",\"action\":8,\"repeat\":1}]"));
    f.make();
    QSignalSpy soon(f.w.get(), &ScheduleWindow::soon);
    QSignalSpy due(f.w.get(), &ScheduleWindow::due);
    // From 23:58 on the 16th to 23:58 on the 19th, the event comes at 00:00:30 on the 17th, 18th
    // and 19th. Each warning is due at 23:59:30, the evening before, so it must be counted for the
    // occurrence and not for the day it is shown on.
    for (int day = 0; day < 3; ++day)
        f.run(24 * 3600 * 1000);
    QCOMPARE(soon.count(), 3);
    QCOMPARE(soon[0][0].toString(), QStringLiteral("In one minute: Reminder only"));
    QCOMPARE(due.count(), 3);
}

void TestScheduleWindow::lastBlocksASecondRun()
{
    Fixture f(kSaturdayNoon.addSecs(-30));
    f.w->addEvent(kSaturdayNoon, 0, QString(), 0);
    QSignalSpy due(f.w.get(), &ScheduleWindow::due);
    // Goes from 11:59:30 to 12:00:01, just past the event.
    f.run(31000);
    QCOMPARE(due.count(), 1);
    f.clock->setLocalNow(kSaturdayNoon.addSecs(-20)); // the computer's time set back
    // The clock passes noon a second time, from 11:59:40 to 12:00:20. The event has already run
    // for this date, so it stays at one.
    f.run(40000);
    QCOMPARE(due.count(), 1);
    QDateTime when;
    QString text;
    QVERIFY(!f.w->nextEvent(when, text));
}

// The tick before the gap is at 11:59:51. After 90 s it is 12:01:21, which is 81 s late and within
// the limit; after five minutes it is 12:04:51, 291 s late and missed. In the last two rows only
// the local time jumps, and the result depends on that time just the same.
void TestScheduleWindow::lateTicks_data()
{
    QTest::addColumn<qint64>("steadyMs"); // time the program's own clock saw pass
    QTest::addColumn<qint64>("wallMs");   // how far the wall clock moved
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("said");
    QTest::newRow("GUI busy 90 s") << qint64(90000) << qint64(90000) << true << "ran 81 s late";
    QTest::newRow("GUI busy five minutes") << qint64(300000) << qint64(300000) << false << "was missed";
    QTest::newRow("machine slept an hour") << qint64(1000) << qint64(3600000) << false << "was missed";
    QTest::newRow("clock set forward 10 min") << qint64(1000) << qint64(600000) << false << "was missed";
}

// A "Go live" at noon, with the program watching at 11:59:50 when its tick is
// held back or the clock jumps: on time within two minutes, missed (and said
// once) beyond, and the next day's occurrence runs as planned.
void TestScheduleWindow::lateTicks()
{
    QFETCH(qint64, steadyMs);
    QFETCH(qint64, wallMs);
    QFETCH(bool, runs);
    QFETCH(QString, said);
    Fixture f(kSaturdayNoon.addSecs(-10));
    f.w->addEvent(kSaturdayNoon, 0, QString(), 1);
    QSignalSpy due(f.w.get(), &ScheduleWindow::due);
    f.run(1000);
    f.clock->advance(steadyMs);
    // advance() has already moved the local time by steadyMs, so only the difference is added. It
    // is 0 for a busy GUI and 3599 s for the hour of sleep.
    f.clock->setLocalNow(f.clock->localNow().addMSecs(wallMs - steadyMs));
    f.w->watchTick();
    QCOMPARE(due.count(), runs ? 1 : 0);
    // Late or missed, the event leaves exactly one line in the log.
    QCOMPARE(f.logged().size(), 1);
    QVERIFY2(f.logged()[0].contains(said), qPrintable(f.logged()[0]));
    f.run(10000);
    QCOMPARE(due.count(), runs ? 1 : 0);
    QCOMPARE(f.logged().size(), 1); // said once
    // Five seconds before the next day's noon; the six ticks that follow pass it. A missed day
    // must not hold back the next one.
    f.clock->setLocalNow(kSaturdayNoon.addDays(1).addSecs(-5));
    f.run(6000);
    QCOMPARE(due.count(), runs ? 2 : 1);
}

void TestScheduleWindow::dstGapMovesForward()
{
    // 2026-03-29 02:00 does not exist in Berlin: the clocks go to 03:00.
    Fixture f(berlin(2026, 3, 29, 1, 55));
    ScheduleWindow::Event e;
    e.when = QDateTime(QDate(2026, 3, 29), QTime(2, 30));
    // The event's own time names no zone; the third argument brings Berlin's.
    const QDateTime at = ScheduleWindow::occurrenceOn(e, QDate(2026, 3, 29), f.clock->localNow());
    QVERIFY(at.isValid());
    QCOMPARE(at, berlin(2026, 3, 29, 3, 30));
    f.w->addEvent(e.when, 8, QString(), 0);
    QSignalSpy due(f.w.get(), &ScheduleWindow::due);
    // 01:55 plus 5 minutes reaches the gap, where the clock reads 03:00, and 29 more minutes give
    // 03:29. One minute later the moved event is due at 03:30.
    f.run(34 * 60 * 1000); // to 03:29 local
    QCOMPARE(due.count(), 0);
    f.run(60 * 1000);
    QCOMPARE(due.count(), 1);
}

void TestScheduleWindow::repeatedHourRunsOnce()
{
    // 2026-10-25 02:00-03:00 comes twice in Berlin.
    Fixture f(berlin(2026, 10, 25, 1, 50));
    f.w->addEvent(QDateTime(QDate(2026, 10, 25), QTime(2, 30)), 8, QString(), 1);
    QSignalSpy due(f.w.get(), &ScheduleWindow::due);
    // Three hours from 01:50 pass 02:30 twice, after 40 and after 100 minutes, and end at 03:50
    // winter time. The event is daily, but the next day is not reached, so one run is right.
    f.run(3 * 3600 * 1000);
    QCOMPARE(due.count(), 1);
}

// The marked dates are today and the days with events. Starting at 23:59:59.5, the next tick is at
// 00:00:00.5, so the window has to notice the changed date instead of waiting for midnight
// exactly.
void TestScheduleWindow::dayChangeWithoutMidnightTick()
{
    Fixture f(berlin(2026, 5, 16, 23, 59, 59).addMSecs(500));
    f.w->addEvent(berlin(2026, 5, 20, 9, 0), 8, QString(), 0);
    QVERIFY(f.w->markedDates().contains(QDate(2026, 5, 16)));
    f.run(1000); // no tick falls on 00:00:00
    QVERIFY(f.w->markedDates().contains(QDate(2026, 5, 17)));
    QVERIFY(f.w->markedDates().contains(QDate(2026, 5, 20)));
}

void TestScheduleWindow::storedEvents()
{
    Fixture f(kSaturdayNoon);
    // Ids may be stored as numbers or as strings, and fields may be absent. The third entry has no
    // readable time and is dropped.
    f.db.setSetting(QStringLiteral("schedule/events"),
                    QByteArray("[{\"id\":4,\"when\":\"2026-05-16T13:00:00\",\"action\":2,\"target\":\"7\"},"
                               "{\"id\":\"9\",\"when\":\"2026-05-16T14:00:00\",\"action\":3,\"target\":\"Opening\","
                               "\"last\":\"\"},{\"id\":50,\"when\":\"not a time\"}]"));
    f.make();
    QCOMPARE(f.w->events().size(), 2);
    // One above the highest id kept, 9 + 1. The dropped entry's 50 does not count.
    QCOMPARE(f.w->nextId(), qint64(10));
    QVERIFY(!f.w->events()[1].last.isValid());
    // Until the scenes are given, target 7 cannot be found and its text says so. The text is
    // worked out at each call, so it corrects itself after setScenes().
    QCOMPARE(f.w->eventText(f.w->events()[0]), QStringLiteral("Put a scene on air: (deleted scene)"));
    f.w->setScenes({{QStringLiteral("7"), QStringLiteral("News")}});
    f.w->setIntros({QStringLiteral("Opening")});
    QCOMPARE(f.w->eventText(f.w->events()[0]), QStringLiteral("Put a scene on air: News"));
    QCOMPARE(f.w->eventText(f.w->events()[1]), QStringLiteral("Play an intro / outro: Opening"));
    QDateTime when;
    QString text;
    QVERIFY(f.w->nextEvent(&when, &text));
    QCOMPARE(when, berlin(2026, 5, 16, 13, 0));
    QCOMPARE(text, QStringLiteral("Put a scene on air: News"));
    // The 42 seconds are cut off, because events are kept to the whole minute.
    f.w->addEvent(berlin(2026, 5, 17, 8, 0).addSecs(42), 8, QString(), 0);
    QCOMPARE(f.w->events().last().id, qint64(10));
    QCOMPARE(f.w->events().last().when.time(), QTime(8, 0));
    // The new id is written as a plain number, without quotes.
    QVERIFY(f.db.setting(QStringLiteral("schedule/events")).toString().contains(QStringLiteral("\"id\":10,")));
}

// The calendar's month list, opened as a user opens it: the month shown is
// ticked, another chosen turns the page and takes the tick.
void TestScheduleWindow::monthListTicksTheMonthShown()
{
    Fixture f(kSaturdayNoon);
    QCalendarWidget *calendar = f.w->calendar();
    // This is the object name Qt gives the button inside its own calendar widget, so the test
    // depends on Qt keeping it.
    auto *monthKey = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(monthKey && monthKey->menu());
    QMenu *months = monthKey->menu();
    const auto ticked = [months] {
        // The menu is not really opened. Emitting aboutToShow by hand gives the window its moment
        // to set the ticks before they are read.
        emit months->aboutToShow();
        // Collects every ticked month, counted from 1, so that a tick left behind on another month
        // also fails the comparison.
        QList<int> out;
        const QList<QAction *> all = months->actions();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i)->isChecked())
                out << i + 1;
        return out;
    };
    QCOMPARE(calendar->monthShown(), 5);
    QCOMPARE(ticked(), QList<int>{5});
    // Actions count from 0, so index 7 is month 8. Comparing the text makes sure of that before it
    // is used.
    QAction *august = months->actions().at(7);
    QCOMPARE(august->text(), calendar->locale().standaloneMonthName(8));
    august->trigger();
    QCOMPARE(calendar->monthShown(), 8);
    QCOMPARE(ticked(), QList<int>{8});
    // Triggering a checkable action that is already checked would by itself take the tick away.
    august->trigger(); // the month shown, chosen again: still the one shown and ticked
    QCOMPARE(calendar->monthShown(), 8);
    QCOMPARE(ticked(), QList<int>{8});
    calendar->showNextMonth(); // turned by the arrow, the list follows
    QCOMPARE(ticked(), QList<int>{9});
}

QTEST_MAIN(TestScheduleWindow)
#include "tst_schedulewindow.moc"
