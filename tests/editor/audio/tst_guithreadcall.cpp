/*
 * Checks that a job handed to runOnGuiThread runs on the main thread, whichever thread asks, and
 * that the result tells whether it ran in time. Worker threads make the calls, while the test
 * decides when the main thread handles events and so when a waiting job can run.
 */
#include "editor/audio/guithreadcall.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace editor;

class TstGuiThreadCall : public QObject
{
    Q_OBJECT

private slots:
    void onTheGuiThread()
    {
        // At once, even with no time to wait.
        bool ran = false;
        QVERIFY(runOnGuiThread([&ran] { ran = true; }, 0));
        QVERIFY(ran);
    }

    void fromAnotherThread()
    {
        std::atomic<bool> ran{false};
        std::atomic<bool> answered{false};
        bool result = false;
        Qt::HANDLE where = nullptr;
        QThread *worker = QThread::create([&] {
            result = runOnGuiThread(
                [&] {
                    where = QThread::currentThreadId();
                    ran = true;
                },
                10000);
            answered = true;
        });
        worker->start();
        // QTRY_VERIFY keeps handling events while it polls. Going straight to wait() would block
        // the very thread the job needs.
        QTRY_VERIFY(answered.load());
        worker->wait();
        delete worker;
        QVERIFY(result);
        QVERIFY(ran.load());
        QCOMPARE(where, QThread::currentThreadId());
    }

    void lateRun()
    {
        // No time to wait: false at once, and the job still runs later, in order.
        std::atomic<int> order{0};
        int first = 0, second = 0;
        bool result = true;
        QThread *worker = QThread::create([&] {
            result = runOnGuiThread([&] { first = ++order; }, 0);
            runOnGuiThread([&] { second = ++order; }, 0);
        });
        worker->start();
        worker->wait();
        delete worker;
        QVERIFY(!result);
        // Still 0, because wait() blocked this thread without handling events; the next line lets
        // both jobs in.
        QCOMPARE(order.load(), 0);
        QTRY_COMPARE(order.load(), 2);
        QCOMPARE(first, 1);
        QCOMPARE(second, 2);
    }
};

QTEST_GUILESS_MAIN(TstGuiThreadCall)
#include "tst_guithreadcall.moc"
