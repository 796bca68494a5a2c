// The start-up guard over runs of starts: a guard left without passed() is
// a start that ended abnormally in its first seconds. A kind starting at two
// such ends in a row is held back until brought back.
#include "studio/app/startupguard.h"

#include "common/logevent.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

namespace {

// Keeps the messages of the studio area and drops the others, so tests can look for a sentence by
// its exact text. The lock covers the append in case events come from several threads.
class Log : public LogSink
{
public:
    void addEvent(const QDateTime &, LogLevel, const QString &area, const QString &text) override
    {
        QMutexLocker g(&lock);
        if (area == QLatin1String("studio"))
            texts.append(text);
    }
    QMutex lock;
    QStringList texts;
};

// "end:web,sound" ends while those kinds start; "end:" ends with nothing
// started; "clean" passes its first seconds.
void runStart(const QString &folder, const QString &start)
{
    // The guard is destroyed on return. Without passed() that counts as an abnormal end, and what
    // it wrote in the folder is what the next start reads.
    StartupGuard guard(folder);
    guard.begin();
    if (start == QLatin1String("clean")) {
        guard.passed();
        return;
    }
    // mid(4) cuts off "end:", so "end:web,sound" gives web and sound. For "end:" nothing is left,
    // and skipping empty parts gives no kind at all instead of one with an empty name.
    for (const QString &kind : start.mid(4).split(QLatin1Char(','), Qt::SkipEmptyParts))
        guard.starting(kind);
}

} // namespace

class TestStartupGuard : public QObject
{
    Q_OBJECT
private slots:
    // The sink is installed as a plain pointer to a member, so it is taken out again before the
    // test object goes.
    void initTestCase() { installLogSink(&m_log); }
    void cleanupTestCase() { installLogSink(nullptr); }
    void heldAfterStarts_data();
    void heldAfterStarts();
    void bringingBack();
    void cleanStartsLeaveNoFile();
    void unreadableFileIsAFirstStart();

private:
    Log m_log;
};

void TestStartupGuard::heldAfterStarts_data()
{
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QStringList>("held");
    QTest::newRow("two ends while web starts") << QStringList{"end:web", "end:web"} << QStringList{"web"};
    QTest::newRow("one end") << QStringList{"end:web"} << QStringList{};
    // The clean start breaks the run: web has one end before it and one after, never two in a row.
    QTest::newRow("a clean start between") << QStringList{"end:web", "clean", "end:web"} << QStringList{};
    // Both starts ended badly, but each kind was there for only one of them, so neither reaches
    // two.
    QTest::newRow("another kind at the second") << QStringList{"end:web", "end:sound"} << QStringList{};
    // The order in which the kinds start makes no difference; both were starting at both ends.
    QTest::newRow("two kinds twice") << QStringList{"end:web,sound", "end:sound,web"} << QStringList{"web", "sound"};
    QTest::newRow("ends while nothing starts") << QStringList{"end:", "end:"} << QStringList{};
    // A kind already held stays held when a later start ends without it.
    QTest::newRow("three ends") << QStringList{"end:web", "end:web", "end:"} << QStringList{"web"};
    // Clean starts reset the count of a kind that is not held yet, but they do not release one
    // that is.
    QTest::newRow("held through clean starts")
        << QStringList{"end:web", "end:web", "clean", "clean"} << QStringList{"web"};
}

void TestStartupGuard::heldAfterStarts()
{
    QFETCH(QStringList, starts);
    QFETCH(QStringList, held);
    testsupport::TempDataDir dir;
    for (const QString &start : starts)
        runStart(dir.path(), start);
    // One more start on the same folder: its begin() judges the ends left by the starts before it.
    StartupGuard next(dir.path());
    next.begin();
    QStringList found = next.heldBack();
    // Both lists are sorted because only the set of held kinds matters, not its order.
    found.sort();
    held.sort();
    QCOMPARE(found, held);
    for (const QString &kind : held)
        QVERIFY(next.isHeldBack(kind));
}

void TestStartupGuard::bringingBack()
{
    testsupport::TempDataDir dir;
    runStart(dir.path(), QStringLiteral("end:web"));
    QVERIFY(m_log.texts.contains(
        QStringLiteral("The last start ended abnormally within its first seconds while web was starting.")));
    runStart(dir.path(), QStringLiteral("end:web"));
    {
        StartupGuard held(dir.path());
        // The name is for messages, as in "Web pages brought back."; the calls and the signal go
        // on using the key "web".
        held.nameKind(QStringLiteral("web"), QStringLiteral("Web pages"));
        held.begin();
        QCOMPARE(held.heldBack(), QStringList{QStringLiteral("web")});
        QCOMPARE(held.failedStarts(QStringLiteral("web")), 2);
        QSignalSpy back(&held, &StartupGuard::broughtBack);
        held.bringBack(QStringLiteral("sound")); // not held: nothing
        QCOMPARE(back.count(), 0);
        held.bringBack(QStringLiteral("web"));
        QCOMPARE(back.count(), 1);
        QCOMPARE(back.first().first().toString(), QStringLiteral("web"));
        QVERIFY(!held.isHeldBack(QStringLiteral("web")));
        QVERIFY(m_log.texts.contains(QStringLiteral("Web pages brought back.")));
        // Makes this a clean start, so the guard below sees whether bringing back lasts beyond the
        // start in which it was done.
        held.passed();
    }
    {
        StartupGuard next(dir.path());
        next.begin();
        QVERIFY(next.heldBack().isEmpty());
        // Brought back and ending again in the first seconds while it starts: held again.
        next.bringBack(QStringLiteral("web"));
        // Left without passed(), this is one end with web starting. The runStart() below adds the
        // second, and two in a row hold web back again.
        next.starting(QStringLiteral("web"));
    }
    runStart(dir.path(), QStringLiteral("end:web"));
    StartupGuard again(dir.path());
    again.begin();
    QCOMPARE(again.heldBack(), QStringList{QStringLiteral("web")});
}

void TestStartupGuard::cleanStartsLeaveNoFile()
{
    testsupport::TempDataDir dir;
    StartupGuard guard(dir.path());
    guard.begin();
    // The file is there from begin() on, before any kind starts; this is how a start that ends
    // early leaves a trace.
    QVERIFY(QFile::exists(guard.filePath()));
    guard.starting(QStringLiteral("web"));
    guard.passed();
    // With nothing held back there is nothing to remember, so passed() removes the file although
    // web had been written down.
    QVERIFY(!QFile::exists(guard.filePath()));
    // Past its first seconds a kind starting is not written down.
    guard.starting(QStringLiteral("web"));
    QVERIFY(!QFile::exists(guard.filePath()));
}

void TestStartupGuard::unreadableFileIsAFirstStart()
{
    testsupport::TempDataDir dir;
    {
        QFile f(dir.filePath(QString::fromLatin1(StartupGuard::kFileName)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // JSON cut off in the middle of a value, as a broken-off write can leave it. The closing
        // brace below flushes the file before the guard reads it.
        f.write("{\"running\": tr");
    }
    StartupGuard guard(dir.path());
    guard.begin();
    // Text that cannot be parsed counts as no history: begin() goes on with nothing held and a
    // count of zero.
    QVERIFY(guard.heldBack().isEmpty());
    QCOMPARE(guard.failedStarts(QStringLiteral("web")), 0);
}

QTEST_GUILESS_MAIN(TestStartupGuard)
#include "tst_startupguard.moc"
