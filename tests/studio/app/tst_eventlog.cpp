#include "studio/app/eventlog.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

class TestEventLog : public QObject
{
    Q_OBJECT
private slots:
    void formatLine_data();
    void formatLine();
    void writesDailyFileAndSignals();
    void olderReadableDayFileIsNarrowed();
    void loggingFromAnotherThread();
    void messageHandlerFeedsSystemLog();
    void oldLogsRemovedOnlyWhenRegular();
    void keepsAtMost5000();
    void noSecretWritten_data();
    void noSecretWritten();
};

void TestEventLog::formatLine_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("info") << 0 << "studio" << "Started" << "2026-03-04 05:06:07  INFO     studio       Started";
    QTest::newRow("warning") << 1 << "engine" << "Late" << "2026-03-04 05:06:07  WARNING  engine       Late";
    QTest::newRow("error") << 2 << "audio" << "Gone" << "2026-03-04 05:06:07  ERROR    audio        Gone";
    QTest::newRow("long area") << 0 << "averyveryverylongarea" << "x" << "2026-03-04 05:06:07  INFO     averyveryverylongarea  x";
    QTest::newRow("line breaks folded") << 0 << "a" << "one\ntwo\r\nthree" << "2026-03-04 05:06:07  INFO     a            one two three";
}

void TestEventLog::formatLine()
{
    QFETCH(int, level);
    QFETCH(QString, area);
    QFETCH(QString, text);
    QFETCH(QString, line);
    EventLog::Entry e{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), logLevelFromNumber(level), area, text};
    QCOMPARE(EventLog::formatLine(e), line);
}

void TestEventLog::writesDailyFileAndSignals()
{
    testsupport::TempDataDir dir;
    const QString logs = dir.filePath("logs");
    EventLog::instance()->setFolder(logs);
    QVERIFY(QDir(logs).exists());
    QSignalSpy spy(EventLog::instance(), &EventLog::eventAdded);
    logEvent(LogLevel::Warning, "studio", "Hello log");
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.first().first().value<EventLog::Entry>().text, QString("Hello log"));
    QFile f(EventLog::instance()->filePath("events"));
    QVERIFY(f.fileName().endsWith("events-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(f.readAll());
    static const QRegularExpression line("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  WARNING  studio       Hello log$",
                                         QRegularExpression::MultilineOption);
    QVERIFY2(line.match(content).hasMatch(), qPrintable(content));
    QCOMPARE(EventLog::instance()->eventEntries().last().level, LogLevel::Warning);
    // For the studio's own user only.
    QCOMPARE(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(QFileInfo(logs).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

// Today's file written by an older studio, readable by everyone, is
// narrowed to the studio's user once the studio writes to it.
void TestEventLog::olderReadableDayFileIsNarrowed()
{
    testsupport::TempDataDir dir;
    const QString logs = dir.filePath("logs");
    QVERIFY(QDir().mkpath(logs));
    const QString path =
        QDir(logs).filePath("events-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    QVERIFY(old.write("2000-01-01 00:00:00  INFO     studio       Before\n") > 0);
    old.close();
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther));
    EventLog::instance()->setFolder(logs);
    QSignalSpy spy(EventLog::instance(), &EventLog::eventAdded);
    logEvent(LogLevel::Info, "studio", "After");
    QVERIFY(spy.wait(2000));
    QCOMPARE(EventLog::instance()->filePath("events"), path);
    QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    QVERIFY2(content.startsWith("2000-01-01") && content.contains("After"), content.constData());
}

void TestEventLog::loggingFromAnotherThread()
{
    QSignalSpy spy(EventLog::instance(), &EventLog::eventAdded);
    QThread *thread = QThread::create([] { logEvent(LogLevel::Info, "engine", "From the engine"); });
    thread->start();
    thread->wait();
    delete thread;
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.first().first().value<EventLog::Entry>().area, QString("engine"));
}

void TestEventLog::messageHandlerFeedsSystemLog()
{
    testsupport::TempDataDir dir;
    EventLog::instance()->setFolder(dir.filePath("logs"));
    QSignalSpy spy(EventLog::instance(), &EventLog::systemAdded);
    qWarning("a warning for the system log");
    QVERIFY(spy.wait(2000));
    const auto entries = EventLog::instance()->systemEntries();
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.last().level, LogLevel::Warning);
    QCOMPARE(entries.last().text, QString("a warning for the system log"));
    QFile f(EventLog::instance()->filePath("system"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("a warning for the system log"));
}

void TestEventLog::oldLogsRemovedOnlyWhenRegular()
{
    testsupport::TempDataDir dir;
    const QString logs = dir.subdir("old");
    const QDateTime now = QDateTime::currentDateTime();
    auto make = [&](const QString &name, int daysOld) {
        QFile f(QDir(logs).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(now.addDays(-daysOld), QFileDevice::FileModificationTime));
    };
    make("events-old.log", 40);
    make("events-edge.log", 32);
    make("events-new.log", 31);
    make("notes.txt", 60);
    // A link named like a log, pointing at a file outside, stays (and so does its target).
    const QString outside = dir.filePath("precious.txt");
    make("../precious.txt", 60);
    QVERIFY(QFile::link(outside, QDir(logs).filePath("link.log")));
    QDir(logs).mkdir("folder.log");
    QCOMPARE(EventLog::removeOldLogs(logs, now), 2);
    QVERIFY(!QFile::exists(QDir(logs).filePath("events-old.log")));
    QVERIFY(!QFile::exists(QDir(logs).filePath("events-edge.log")));
    QVERIFY(QFile::exists(QDir(logs).filePath("events-new.log")));
    QVERIFY(QFile::exists(QDir(logs).filePath("notes.txt")));
    QVERIFY(QFileInfo(QDir(logs).filePath("link.log")).isSymLink());
    QVERIFY(QFile::exists(outside));
    QVERIFY(QDir(QDir(logs).filePath("folder.log")).exists());
}

void TestEventLog::keepsAtMost5000()
{
    for (int i = 0; i < EventLog::kMaxEntries + 20; ++i)
        logEvent(LogLevel::Info, "test", QString::number(i));
    const auto entries = EventLog::instance()->eventEntries();
    QCOMPARE(entries.size(), EventLog::kMaxEntries);
    QCOMPARE(entries.last().text, QString::number(EventLog::kMaxEntries + 19));
}

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"

void TestEventLog::noSecretWritten_data()
{
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("rtmp listener key") << false << "No signal from rtmp://0.0.0.0:1935/live/Kq7Zp2Lx9Wm4Rt8B (ready)."
                                       << "No signal from rtmp://0.0.0.0:1935/live/*** (ready).";
    QTest::newRow("srt passphrase, capture id")
        << false
        << "The signal of network:srt://0.0.0.0:9001?mode=listener&passphrase=Hq8sLw2Zr5Tn1Vb7&pbkeylen=16 is back."
        << "The signal of network:srt://0.0.0.0:9001?mode=listener&passphrase=***&pbkeylen=16 is back.";
    QTest::newRow("camera password, system log") << true << "open rtsp://admin:hunter2@10.0.0.9/s failed"
                                                 << "open rtsp://***@10.0.0.9/s failed";
    QTest::newRow("masked before") << false << "Camera srt://0.0.0.0:9001?mode=listener&passphrase=**** is set"
                                   << "Camera srt://0.0.0.0:9001?mode=listener&passphrase=**** is set";
    QTest::newRow("no address") << true << "Started in 2 s"
                                << "Started in 2 s";
}

void TestEventLog::noSecretWritten()
{
    QFETCH(bool, system);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    testsupport::TempDataDir dir;
    EventLog::instance()->setFolder(dir.filePath("logs"));
    QSignalSpy spy(EventLog::instance(), system ? &EventLog::systemAdded : &EventLog::eventAdded);
    if (system)
        qWarning().noquote() << text;
    else
        logEvent(LogLevel::Warning, "input", text);
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.last().first().value<EventLog::Entry>().text, shown);
    QFile f(EventLog::instance()->filePath(system ? "system" : "events"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    QVERIFY2(written.contains(shown.toUtf8()), written.constData());
    for (const char *secret : {"Kq7Zp2Lx9Wm4Rt8B", "Hq8sLw2Zr5Tn1Vb7", "hunter2"})
        QVERIFY(!written.contains(secret));
}
