#include "common/logcategories.h"
#include "common/logevent.h"
#include "studio/app/eventlog.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

// How the common logging entry point reaches the studio's EventLog. One
// program, because what happens before the log exists can happen only once.
class TestEventLogSink : public QObject
{
    Q_OBJECT
private slots:
    void entriesBeforeTheLogArrive();
    void categoryMessagesGoToTheSystemLog();
};

void TestEventLogSink::entriesBeforeTheLogArrive()
{
    // An engine thread logs before anything made the event log.
    QThread *thread = QThread::create([] {
        logEvent(LogLevel::Error, QStringLiteral("engine"), QStringLiteral("early"));
        logEvent(LogLevel::Warning, QStringLiteral("engine"), QStringLiteral("second"));
    });
    thread->start();
    thread->wait();
    delete thread;
    const QDateTime logged = QDateTime::currentDateTime();
    QTest::qWait(20);

    const QList<EventLog::Entry> entries = EventLog::instance()->eventEntries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).text, QStringLiteral("early"));
    QCOMPARE(entries.at(0).level, LogLevel::Error);
    QCOMPARE(entries.at(1).level, LogLevel::Warning);
    QCOMPARE(entries.at(0).area, QStringLiteral("engine"));
    QVERIFY(entries.at(1).time <= logged); // the time of the call, not of the hand-over

    // From now on an entry is there as soon as logEvent returns.
    testsupport::TempDataDir dir;
    EventLog::instance()->setFolder(dir.filePath(QStringLiteral("logs")));
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("now"));
    QCOMPARE(EventLog::instance()->eventEntries().last().text, QStringLiteral("now"));
    QFile file(EventLog::instance()->filePath(QStringLiteral("events")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("INFO     studio       now"));
}

void TestEventLogSink::categoryMessagesGoToTheSystemLog()
{
    testsupport::TempDataDir dir;
    EventLog::instance()->setFolder(dir.filePath(QStringLiteral("logs")));
    const int events = int(EventLog::instance()->eventEntries().size());
    QSignalSpy spy(EventLog::instance(), &EventLog::systemAdded);
    qCWarning(lcStudioEngine, "the encoder is late");
    QVERIFY(spy.wait(2000));
    const EventLog::Entry entry = EventLog::instance()->systemEntries().last();
    QCOMPARE(entry.area, QStringLiteral("engine"));
    QCOMPARE(entry.level, LogLevel::Warning);
    QCOMPARE(entry.text, QStringLiteral("the encoder is late"));
    QCOMPARE(int(EventLog::instance()->eventEntries().size()), events);
    QFile file(EventLog::instance()->filePath(QStringLiteral("system")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("WARNING  engine       the encoder is late"));
}

QTEST_GUILESS_MAIN(TestEventLogSink)
#include "tst_eventlogsink.moc"
