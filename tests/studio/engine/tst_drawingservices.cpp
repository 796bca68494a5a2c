/*
 * Checks the text made from money amounts and the limits of the thread pool that drawing jobs
 * share. The amount rows all go through one comparison. The pool tests work on the live pool that
 * studio3DPool() returns, first its identity and settings, then its behaviour under three blocking
 * jobs.
 */
#include "studio/engine/drawingservices.h"

#include <QFuture>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>

class TstDrawingServices : public QObject
{
    Q_OBJECT
private slots:
    void amount_data();
    void amount();
    void poolIsOneAndConfiguredOnce();
    void thirdRenderWaits();
};

void TstDrawingServices::amount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("text");
    // A fraction keeps two decimals and a whole value none: 12.5 gives $12.50, 12.0 gives $12.
    QTest::newRow("symbol fraction") << 12.5 << QStringLiteral("$") << QStringLiteral("$12.50");
    QTest::newRow("symbol whole") << 12.0 << QStringLiteral("$") << QStringLiteral("$12");
    QTest::newRow("code") << 1250.0 << QStringLiteral("AMD") << QStringLiteral("1250 AMD");
    QTest::newRow("none fraction") << 0.75 << QString() << QStringLiteral("0.75");
    QTest::newRow("none whole") << 3.0 << QString() << QStringLiteral("3");
    QTest::newRow("no grouping") << 1234567.0 << QString() << QStringLiteral("1234567");
}

void TstDrawingServices::amount()
{
    QFETCH(double, value);
    QFETCH(QString, currency);
    QFETCH(QString, text);
    QCOMPARE(formatAmount(value, currency), text);
}

void TstDrawingServices::poolIsOneAndConfiguredOnce()
{
    std::atomic<QThreadPool *> seen[8] = {};
    QThreadPool starters;
    starters.setMaxThreadCount(8);
    // Eight threads may make the call together, so separate pools would show up as differing
    // addresses.
    for (auto &s : seen)
        starters.start([&s] { s = &studio3DPool(); });
    QVERIFY(starters.waitForDone(10000));
    for (auto &s : seen)
        QCOMPARE(s.load(), &studio3DPool());
    QCOMPARE(studio3DPool().maxThreadCount(), 2);
    // In Qt a negative expiry keeps idle threads alive.
    QCOMPARE(studio3DPool().expiryTimeout(), -1);
}

void TstDrawingServices::thirdRenderWaits()
{
    QSemaphore release;
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    auto job = [&] {
        const int now = ++running;
        int old = peak.load();
        // A failed exchange reloads old, so the loop ends once another job has recorded an equal
        // or higher peak.
        while (now > old && !peak.compare_exchange_weak(old, now)) {
        }
        release.acquire();
        --running;
    };
    QFuture<void> f[3] = {QtConcurrent::run(&studio3DPool(), job), QtConcurrent::run(&studio3DPool(), job),
                          QtConcurrent::run(&studio3DPool(), job)};
    QTRY_COMPARE(running.load(), 2);
    // Gives a wrongly admitted third job time to start.
    QTest::qWait(50);
    QCOMPARE(running.load(), 2); // the third waits in the queue
    // One permit per job, including the one still queued.
    release.release(3);
    for (auto &x : f)
        x.waitForFinished();
    QCOMPARE(peak.load(), 2);
}

QTEST_GUILESS_MAIN(TstDrawingServices)
#include "tst_drawingservices.moc"
