/*
 * Follows log entries from logEvent() to the installed sink, including those logged while there is
 * none, which wait until installLogSink() hands them over. The sink is state of the whole process,
 * so the tests that install a ListSink detach it with installLogSink(nullptr) before it goes out
 * of scope. Qt Test runs the slots in the order of their declaration, and the test of waiting
 * entries needs to come before the others that log. The tables check level words, level numbers
 * and the area taken from a category name.
 */
#include "common/logcategories.h"
#include "common/logevent.h"

#include <QList>
#include <QMutex>
#include <QTest>
#include <QThread>

namespace {

struct Seen
{
    QDateTime time;
    LogLevel level;
    QString area;
    QString text;
};

class ListSink : public LogSink
{
public:
    void addEvent(const QDateTime &time, LogLevel level, const QString &area, const QString &text) override
    {
        // Entries may arrive from several threads at once, and QList is not made for appends from
        // more than one. The tests read the list without the lock, when no other thread is
        // logging.
        QMutexLocker lock(&mutex);
        seen.append(Seen{time, level, area, text});
    }
    QMutex mutex;
    QList<Seen> seen;
};

} // namespace

class TestLogEvent : public QObject
{
    Q_OBJECT
private slots:
    void levelWords_data();
    void levelWords();
    void entriesBeforeTheSinkWait();
    void numberedLevelsClamp();
    void fromManyThreads();
    void categoryArea_data();
    void categoryArea();
};

void TestLogEvent::levelWords_data()
{
    QTest::addColumn<LogLevel>("level");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("number");
    QTest::newRow("info") << LogLevel::Info << "INFO" << 0;
    QTest::newRow("warning") << LogLevel::Warning << "WARNING" << 1;
    QTest::newRow("error") << LogLevel::Error << "ERROR" << 2;
}

void TestLogEvent::levelWords()
{
    QFETCH(LogLevel, level);
    QFETCH(QString, word);
    QFETCH(int, number);
    QCOMPARE(logLevelWord(level), word);
    QCOMPARE(logLevelNumber(level), number);
    QCOMPARE(logLevelFromNumber(number), level);
}

void TestLogEvent::entriesBeforeTheSinkWait()
{
    // Runs first: nothing is installed yet in this program.
    const QDateTime before = QDateTime::currentDateTime();
    for (int i = 0; i < kMaxPendingLogEntries + 3; ++i)
        logEvent(LogLevel::Warning, QStringLiteral("engine"), QString::number(i));
    // Puts a gap between logging and delivery, so that the time check below can tell the two
    // apart.
    QTest::qWait(20);
    ListSink sink;
    installLogSink(&sink);
    // Entries 0, 1 and 2 were pushed out by the three extra ones, so the first text is "3" and the
    // last is kMaxPendingLogEntries + 2.
    QCOMPARE(sink.seen.size(), kMaxPendingLogEntries);
    // The oldest went; the rest keep their order and the time they were logged.
    QCOMPARE(sink.seen.first().text, QStringLiteral("3"));
    QCOMPARE(sink.seen.last().text, QString::number(kMaxPendingLogEntries + 2));
    QVERIFY(sink.seen.last().time >= before);
    // A time stamped on delivery would be about now. The entry waited at least 20 ms, so it must
    // be older than now minus 10 ms.
    QVERIFY(sink.seen.last().time < QDateTime::currentDateTime().addMSecs(-10));
    QCOMPARE(sink.seen.last().level, LogLevel::Warning);
    logEvent(LogLevel::Error, QStringLiteral("studio"), QStringLiteral("now"));
    QCOMPARE(sink.seen.size(), kMaxPendingLogEntries + 1);
    QCOMPARE(sink.seen.last().area, QStringLiteral("studio"));
    installLogSink(nullptr);
    logEvent(LogLevel::Info, QStringLiteral("studio"), QStringLiteral("after"));
    QCOMPARE(sink.seen.size(), kMaxPendingLogEntries + 1); // a detached sink hears nothing
    ListSink next;
    installLogSink(&next);
    // Exactly one entry: "after" waited for the next sink, and those already delivered are not
    // handed over again.
    QCOMPARE(next.seen.size(), 1);
    QCOMPARE(next.seen.first().text, QStringLiteral("after"));
    installLogSink(nullptr);
}

void TestLogEvent::numberedLevelsClamp()
{
    ListSink sink;
    installLogSink(&sink);
    // -1 is raised to Info and 7 lowered to Error. The text carries the number.
    for (int number : {-1, 0, 1, 2, 7})
        logEvent(logLevelFromNumber(number), QStringLiteral("old"), QString::number(number));
    installLogSink(nullptr);
    QCOMPARE(sink.seen.size(), 5);
    const QList<LogLevel> want{LogLevel::Info, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Error};
    for (int i = 0; i < want.size(); ++i)
        QCOMPARE(sink.seen.at(i).level, want.at(i));
}

void TestLogEvent::fromManyThreads()
{
    ListSink sink;
    installLogSink(&sink);
    QList<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, because the loop goes on changing it while the thread runs.
        threads.append(QThread::create([t] {
            for (int i = 0; i < 500; ++i)
                logEvent(LogLevel::Info, QString::number(t), QString::number(i));
        }));
        threads.last()->start();
    }
    for (QThread *thread : std::as_const(threads)) {
        // All threads must have finished before the sink is detached and its list read.
        thread->wait();
        delete thread;
    }
    installLogSink(nullptr);
    QCOMPARE(sink.seen.size(), 4 * 500);
    // Each thread's entries arrive in the order it logged them.
    QList<int> next(4, 0);
    for (const Seen &s : std::as_const(sink.seen)) {
        const int t = s.area.toInt();
        // next[t] is the number expected from thread t; entries of different threads may be mixed.
        QCOMPARE(s.text.toInt(), next[t]);
        ++next[t];
    }
}

void TestLogEvent::categoryArea_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("area");
    QTest::newRow("library") << lcStudioEngine().categoryName() << "engine";
    QTest::newRow("editor render") << lcEditorRender().categoryName() << "render";
    QTest::newRow("common") << lcCommon().categoryName() << "common";
    // A name outside the program's own categories comes back whole, not cut to its last part.
    QTest::newRow("foreign") << "qt.network.ssl" << "qt.network.ssl";
}

void TestLogEvent::categoryArea()
{
    QFETCH(QString, category);
    QFETCH(QString, area);
    QCOMPARE(logAreaOfCategory(category.toLatin1().constData()), area);
}

QTEST_GUILESS_MAIN(TestLogEvent)
#include "tst_logevent.moc"
