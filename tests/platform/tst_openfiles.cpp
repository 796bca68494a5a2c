// The open-file limit raised to the hard limit, from a soft one set low here.
#include "platform/openfiles.h"

#include <QString>
#include <QTest>

#include <sys/resource.h>

class TestOpenFiles : public QObject
{
    Q_OBJECT
private slots:
    void softLimitRisesToTheHardOne();
};

void TestOpenFiles::softLimitRisesToTheHardOne()
{
    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max <= 256)
        QSKIP("the hard limit leaves no room below it");
    rlimit low = saved;
    low.rlim_cur = 256;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
    long long limit = 0;
    QString why;
    const bool raised = platform::raiseOpenFileLimit(&limit, &why);
    rlimit now{};
    ::getrlimit(RLIMIT_NOFILE, &now);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    QVERIFY2(raised, qPrintable(why));
    QCOMPARE(now.rlim_cur, saved.rlim_max);
    QCOMPARE(limit, saved.rlim_max == RLIM_INFINITY ? -1LL : (long long)saved.rlim_max);
    // At the hard limit or below it, a second call succeeds too.
    QVERIFY(platform::raiseOpenFileLimit());
}

QTEST_GUILESS_MAIN(TestOpenFiles)
#include "tst_openfiles.moc"
