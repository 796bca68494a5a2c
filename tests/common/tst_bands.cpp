/*
 * Checks that bands::run cuts a height into bands, calls the body exactly once for each of them
 * and has finished them all by the time it returns. One test pins the exact cut positions; the
 * nested, concurrent and pool tests add up rows in an atomic, since bodies may run on several
 * threads at once, and compare the sum with the rows asked for. A lost band makes that sum too
 * small and a repeated one too large. The last test measures processor time once the work is over.
 */
#include "common/bands.h"

#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

class TstBands : public QObject
{
    Q_OBJECT

private slots:
    void everyBandOnceWithItsRows_data();
    void everyBandOnceWithItsRows();
    void nestedRuns();
    void manyCallersAtOnce_data();
    void manyCallersAtOnce();
    void fromGlobalPoolJobs();
    void workersSleepAfterIdle();
};

void TstBands::everyBandOnceWithItsRows_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("alone"); // under a ScopedAlone: every band on the calling thread
    const int heights[] = {1, 2, 7, 63, 64, 577, 1080, 2161};
    const int counts[] = {0, 1, 2, 3, 5, 8, 16, 33, 100};
    for (int h : heights)
        for (int c : counts)
            QTest::addRow("%d/%d", h, c) << h << c << false;
    QTest::newRow("empty") << 0 << 4 << false;
    for (int h : {7, 1080})
        for (int c : {0, 3, 16})
            QTest::addRow("alone %d/%d", h, c) << h << c << true;
}

void TstBands::everyBandOnceWithItsRows()
{
    QFETCH(int, height);
    QFETCH(int, count);
    QFETCH(bool, alone);
    // The count run is expected to settle on: zero or less asks for idealBandCount, and there are
    // never more bands than rows. Height 7 with count 100 gives 7 bands.
    const int bandCount = std::min(count <= 0 ? bands::idealBandCount() : count, std::max(height, 1));
    // Each band is recognised by its first row; the cut must be exactly
    // height*k/count because callers' output depends on it.
    std::vector<std::atomic<int>> calls(size_t(std::max(height, 1)));
    // Plain ints suffice: only the call that finds its counter at 0 writes a slot, and the slots
    // are read after run has returned.
    std::vector<int> ends(calls.size(), -1);
    std::atomic<int> bad{0};
    std::atomic<int> elsewhere{0};
    const std::thread::id caller = std::this_thread::get_id();
    for (int round = 0; round < 20; ++round) {
        for (auto &c : calls)
            c.store(0);
        // Built inside the loop, so the scope ends with each round and never reaches the next data
        // row.
        std::optional<bands::ScopedAlone> scope;
        if (alone)
            scope.emplace();
        bands::run(height, count, [&](int y0, int y1) {
            if (std::this_thread::get_id() != caller)
                elsewhere.fetch_add(1);
            // The range is tested first because y0 then indexes calls and ends.
            if (y0 < 0 || y1 > height || y1 <= y0)
                bad.fetch_add(1);
            else if (calls[size_t(y0)].fetch_add(1) == 0)
                ends[size_t(y0)] = y1;
        });
        QCOMPARE(bad.load(), 0);
        if (alone)
            QCOMPARE(elsewhere.load(), 0);
        // With height 0 any call at all counts as bad, so the check above has already shown that
        // the body never ran.
        if (height == 0)
            continue;
        for (int k = 0; k < bandCount; ++k) {
            // Height 7 in 3 bands gives the cuts 0, 2, 4 and 7, so the last band takes 3 rows.
            const int y0 = int(qint64(height) * k / bandCount);
            const int y1 = int(qint64(height) * (k + 1) / bandCount);
            if (y1 == y0)
                continue;
            QCOMPARE(calls[size_t(y0)].load(), 1);
            QCOMPARE(ends[size_t(y0)], y1);
        }
    }
}

void TstBands::nestedRuns()
{
    std::atomic<int> rows{0};
    for (int round = 0; round < 200; ++round) {
        // Each of the 16 outer bands covers 12 rows, cut into four bands of 3 and those into
        // single rows. Waiting for a free worker at an inner level could hang here.
        bands::run(16, 16, [&](int, int) {
            bands::run(12, 4, [&](int a0, int a1) {
                bands::run(a1 - a0, 3, [&](int b0, int b1) { rows.fetch_add(b1 - b0); });
            });
        });
    }
    QCOMPARE(rows.load(), 200 * 16 * 12);
}

void TstBands::manyCallersAtOnce_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("napMicros");
    QTest::newRow("8 callers") << 8 << 3000 << 0;
    // More runs open at once than can be published: the rest run alone.
    QTest::newRow("96 slow callers") << 96 << 40 << 100;
}

void TstBands::manyCallersAtOnce()
{
    QFETCH(int, threads);
    QFETCH(int, rounds);
    QFETCH(int, napMicros);
    std::atomic<int> wrong{0};
    std::latch start(threads);
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([&, t] {
            // Heights differ per thread (100, 137, 174), so rows credited to another caller's run
            // would spoil the sum.
            const int height = 100 + t * 37;
            start.arrive_and_wait();
            for (int round = 0; round < rounds; ++round) {
                std::atomic<int> rows{0};
                bands::run(height, 1 + (round + t) % 9, [&](int y0, int y1) {
                    if (napMicros)
                        std::this_thread::sleep_for(std::chrono::microseconds(napMicros));
                    rows.fetch_add(y1 - y0);
                });
                if (rows.load() != height)
                    wrong.fetch_add(1);
            }
        });
    }
    for (auto &t : callers)
        t.join();
    QCOMPARE(wrong.load(), 0);
}

void TstBands::fromGlobalPoolJobs()
{
    // Every global-pool thread runs a band job of its own, some nested.
    QThreadPool *pool = QThreadPool::globalInstance();
    std::atomic<int> rows{0};
    // Four jobs per pool thread keep the pool full, so the band runs cannot count on a free thread
    // there.
    const int jobs = pool->maxThreadCount() * 4;
    for (int i = 0; i < jobs; ++i) {
        pool->start([&rows] {
            bands::run(64, 8, [&rows](int y0, int y1) {
                bands::run(y1 - y0, 2, [&rows](int a0, int a1) { rows.fetch_add(a1 - a0); });
            });
        });
    }
    QVERIFY(pool->waitForDone(20000));
    QCOMPARE(rows.load(), jobs * 64);
}

void TstBands::workersSleepAfterIdle()
{
    bands::run(1080, 8, [](int, int) {});
    QTest::qWait(50);
    // Idle workers must not spin: the process uses almost no processor time.
    const auto cpu = [] {
        // This clock adds up all threads of the process, so a spinning worker shows even while
        // this thread sleeps.
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
    };
    const qint64 before = cpu();
    QThread::msleep(200);
    // The limit is 20 ms of processor time; one thread spinning through the 200 ms sleep would use
    // about ten times that.
    QVERIFY2(cpu() - before < 20000, qPrintable(QString::number(cpu() - before)));
}

QTEST_GUILESS_MAIN(TstBands)
#include "tst_bands.moc"
