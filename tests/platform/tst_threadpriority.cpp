// The nice value of one thread: set and read on the calling thread alone, and
// set from the program's whatever the thread inherited from its maker.
#include "platform/threadpriority.h"

#include <QProcess>
#include <QString>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A thread that waits until released, for the nice value it kept meanwhile.
class ParkedThread
{
public:
    ParkedThread()
        : m_thread([this] {
              std::unique_lock lock(m_mutex);
              m_wake.wait(lock, [this] { return m_released; });
              m_nice = platform::currentThreadNice();
          })
    {
    }
    int release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
        m_thread.join();
        return m_nice;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
    int m_nice = -100;
    std::thread m_thread;
};

} // namespace

class TestThreadPriority : public QObject
{
    Q_OBJECT
private slots:
    void threadNiceIsPerThread();
    void setFromTheProgram_data();
    void setFromTheProgram();
    void idleShareBothWays();
    void onlyThisProgramsThreads_data();
    void onlyThisProgramsThreads();
};

void TestThreadPriority::threadNiceIsPerThread()
{
    const int before = platform::currentThreadNice();
    QCOMPARE(platform::programNice(), before);
    ParkedThread sibling;
    int inThread = -100;
    bool ok = false;
    // A higher nice value is always allowed; only the worker must change.
    std::thread worker([&] {
        QString why;
        ok = platform::setCurrentThreadNice(before + 7, &why);
        inThread = platform::currentThreadNice();
    });
    worker.join();
    QVERIFY(ok);
    QCOMPARE(inThread, before + 7);
    QCOMPARE(platform::currentThreadNice(), before);
    QCOMPARE(platform::programNice(), before);
    QCOMPARE(sibling.release(), before);
}

void TestThreadPriority::setFromTheProgram_data()
{
    QTest::addColumn<int>("makerOffset"); // the maker's nice value against the program's
    QTest::addColumn<int>("steps");
    QTest::newRow("maker at the program's") << 0 << 10;
    QTest::newRow("maker already lowered") << 3 << 10;
    QTest::newRow("maker raised, as the frame thread") << -10 << 10;
    QTest::newRow("maker raised, back to the program's") << -10 << 0;
    QTest::newRow("no further than 19") << 0 << 40;
}

void TestThreadPriority::setFromTheProgram()
{
    QFETCH(int, makerOffset);
    QFETCH(int, steps);
    const int program = platform::programNice();
    bool makerSet = false;
    int inherited = -100, lowered = -100, makerAfter = -100;
    bool ok = false;
    std::thread maker([&] {
        makerSet = platform::setCurrentThreadNice(program + makerOffset);
        if (!makerSet)
            return;
        std::thread child([&] {
            inherited = platform::currentThreadNice();
            ok = platform::setCurrentThreadNiceFromProgram(steps);
            lowered = platform::currentThreadNice();
        });
        child.join();
        makerAfter = platform::currentThreadNice();
    });
    maker.join();
    if (!makerSet)
        QSKIP("this process may not raise a thread's priority");
    QCOMPARE(inherited, program + makerOffset);
    QVERIFY(ok);
    QCOMPARE(lowered, std::min(19, program + steps));
    QCOMPARE(makerAfter, program + makerOffset);
    QCOMPARE(platform::currentThreadNice(), program);
}

// The idle share is left as freely as it is taken, keeps the nice value,
// passes to threads made meanwhile, and a normal-share scope keeps it from
// the threads made inside it.
void TestThreadPriority::idleShareBothWays()
{
    const int nice = platform::currentThreadNice();
    bool took = false, left = false;
    bool idle = false, childIdle = false, inScope = true, scopedChildIdle = true, afterScope = false, back = true;
    int niceWhileIdle = -100;
    std::thread worker([&] {
        took = platform::setCurrentThreadIdle(true);
        idle = platform::currentThreadIdle();
        niceWhileIdle = platform::currentThreadNice();
        std::thread([&] { childIdle = platform::currentThreadIdle(); }).join();
        {
            const platform::NormalShareScope normal;
            inScope = platform::currentThreadIdle();
            std::thread([&] { scopedChildIdle = platform::currentThreadIdle(); }).join();
        }
        afterScope = platform::currentThreadIdle();
        QString why;
        left = platform::setCurrentThreadIdle(false, &why);
        back = platform::currentThreadIdle();
    });
    worker.join();
    QVERIFY2(took, "this machine refuses the idle share");
    QVERIFY(idle);
    QCOMPARE(niceWhileIdle, nice);
    QVERIFY(childIdle);
    QVERIFY(!inScope);
    QVERIFY(!scopedChildIdle);
    QVERIFY(afterScope);
    QVERIFY(left);
    QVERIFY(!back);
    QVERIFY(!platform::currentThreadIdle());
}

// Another thread's share is set by its id, and only while that id is a
// thread of this program: a kept id whose thread ended, or another
// program's, is left alone.
void TestThreadPriority::onlyThisProgramsThreads_data()
{
    QTest::addColumn<QString>("whose");
    QTest::addColumn<bool>("set");
    QTest::newRow("a thread of this program") << "live" << true;
    QTest::newRow("a thread that ended") << "ended" << false;
    QTest::newRow("another program") << "other" << false;
    QTest::newRow("no id") << "none" << false;
}

void TestThreadPriority::onlyThisProgramsThreads()
{
    QFETCH(QString, whose);
    QFETCH(bool, set);
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    std::atomic<int> id{0};
    bool idleThere = false;
    std::thread parked([&] {
        id = platform::currentThreadId();
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return released; });
        idleThere = platform::currentThreadIdle();
    });
    const auto release = [&] {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        wake.notify_all();
        parked.join();
    };
    QTRY_VERIFY(id.load() > 0);
    int target = id.load();
    QProcess other;
    if (whose == QLatin1String("ended")) {
        release();
    } else if (whose == QLatin1String("other")) {
        other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(other.waitForStarted());
        target = int(other.processId());
    } else if (whose == QLatin1String("none")) {
        target = 0;
    }
    QCOMPARE(platform::setThreadIdle(target, true), set);
    if (parked.joinable()) {
        release();
        QCOMPARE(idleThere, whose == QLatin1String("live"));
    }
    if (other.state() != QProcess::NotRunning) {
        other.kill();
        other.waitForFinished();
    }
}

QTEST_MAIN(TestThreadPriority)
#include "tst_threadpriority.moc"
