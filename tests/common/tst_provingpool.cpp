// Who waits in the pool of unproven connections, who gives way when it is
// full, and when they are past their deadlines. (The keys peers are counted
// under are read in the guest server's tests, which use them too.)
#include "common/provingpool.h"

#include <QTest>

class TestProvingPool : public QObject
{
    Q_OBJECT
private slots:
    void fullPoolDropsTheOldestOfTheBusiestPeer();
    void deadlines();
};

void TestProvingPool::fullPoolDropsTheOldestOfTheBusiestPeer()
{
    ProvingPool pool(5);
    QCOMPARE(pool.add(1, "a", 0, 1000), quint64(0));
    QCOMPARE(pool.add(2, "b", 0, 1000), quint64(0));
    QCOMPARE(pool.add(3, "a", 0, 1000), quint64(0));
    QCOMPARE(pool.add(4, "c", 0, 1000), quint64(0));
    QCOMPARE(pool.add(5, "b", 0, 1000), quint64(0));
    // Full: "a" and "b" wait with two each; the older of them is "a"'s first.
    QCOMPARE(pool.add(6, "d", 0, 1000), quint64(1));
    pool.remove(1);
    QCOMPARE(pool.add(7, "b", 0, 1000), quint64(2)); // now "b" holds the most
    pool.remove(2);
    QCOMPARE(pool.from("b"), 2);
    // With one each, the oldest of all.
    for (const quint64 id : {5, 7})
        pool.remove(id);
    QCOMPARE(pool.add(8, "e", 0, 1000), quint64(0));
    QCOMPARE(pool.add(9, "f", 0, 1000), quint64(0));
    QCOMPARE(pool.add(10, "g", 0, 1000), quint64(3));
    QCOMPARE(pool.size(), 6); // the one to drop is still in until removed
    QVERIFY(pool.contains(3));
}

void TestProvingPool::deadlines()
{
    ProvingPool pool;
    pool.add(1, "a", 1000, 500);
    pool.add(2, "b", 1100, 500);
    pool.add(3, "c", 1200, 500);
    pool.extend(2, 5000);
    QCOMPARE(pool.expired(1500), QList<quint64>{});
    QCOMPARE(pool.expired(1701), (QList<quint64>{1, 3}));
    pool.remove(1);
    QCOMPARE(pool.expired(6000), (QList<quint64>{2, 3}));
    QVERIFY(pool.capacity() <= ProvingPool::kDefaultSize);
    QVERIFY(pool.capacity() >= 64);
}

QTEST_GUILESS_MAIN(TestProvingPool)
#include "tst_provingpool.moc"
