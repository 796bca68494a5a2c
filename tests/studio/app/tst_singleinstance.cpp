#include "studio/app/singleinstance.h"
#include "tests/support/tempdatadir.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void nameDependsOnFolder();
    void secondCopyHandsOver();
    void staleSocketTakenOver();
};

void TestSingleInstance::nameDependsOnFolder()
{
    testsupport::TempDataDir dir;
    const QString a = dir.subdir("a");
    QCOMPARE(SingleInstance::serverName(a), SingleInstance::serverName(a + "/../a"));
    QVERIFY(SingleInstance::serverName(a) != SingleInstance::serverName(dir.subdir("b")));
}

void TestSingleInstance::secondCopyHandsOver()
{
    testsupport::TempDataDir dir;
    SingleInstance first(dir.path());
    QVERIFY(first.claim());
    QSignalSpy spy(&first, &SingleInstance::activationRequested);
    // The second copy blocks while it talks, so it runs beside our loop.
    auto future = QtConcurrent::run([&] {
        SingleInstance second(dir.path());
        return second.claim();
    });
    QVERIFY(spy.wait(5000));
    future.waitForFinished();
    QVERIFY(!future.result());
    SingleInstance other(dir.subdir("other"));
    QVERIFY(other.claim());
}

void TestSingleInstance::staleSocketTakenOver()
{
    testsupport::TempDataDir dir;
    const QString name = SingleInstance::serverName(dir.path());
    {
        // A listener that never answers stands in for a crashed copy's file.
        QLocalServer crashed;
        QVERIFY(crashed.listen(name));
        crashed.close();
    }
    SingleInstance copy(dir.path());
    QVERIFY(copy.claim());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
