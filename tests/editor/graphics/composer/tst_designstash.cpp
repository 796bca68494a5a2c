// The stash of generated designs: ids in turn, copies, the 500 bound and threads.
#include "editor/graphics/composer/designbrain.h"

#include <QSet>
#include <QTest>

#include <thread>
#include <vector>

using namespace editor;

// Pins how generated designs are stored and looked up through static calls that share one store
// for the whole process. Qt Test runs the slots in the order they are declared, and each slot goes
// on from the ids the one before it used up. A slot added, moved or run alone therefore changes
// the numbers the others expect.
class TestDesignStash : public QObject
{
    Q_OBJECT

private slots:
    void idsInTurn()
    {
        DesignCode code;
        code.name = QStringLiteral("First");
        QCOMPARE(DesignBrain::stash(code), QStringLiteral("1"));
        code.name = QStringLiteral("Second");
        QCOMPARE(DesignBrain::stash(code), QStringLiteral("2"));
        // A copy was kept.
        code.name = QStringLiteral("Changed");
        // Renaming the caller's object after the call must not reach the stored design.
        QCOMPARE(DesignBrain::stashed(QStringLiteral("2"))->name, QStringLiteral("Second"));
        QCOMPARE(DesignBrain::stashed(QStringLiteral("1"))->name, QStringLiteral("First"));
        for (const QString &id : {QString(), QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("3")})
            QVERIFY(!DesignBrain::stashed(id));
    }

    void bounded()
    {
        DesignCode code;
        // Starts at 3 because idsInTurn() has taken 1 and 2.
        for (int i = 3; i <= 501; ++i)
            QCOMPARE(DesignBrain::stash(code), QString::number(i));
        QVERIFY(DesignBrain::stashed(QStringLiteral("1")));
        QVERIFY(DesignBrain::stashed(QStringLiteral("501")));
        // With 501 designs held, this call drops them all, yet the count goes on to 502.
        QCOMPARE(DesignBrain::stash(code), QStringLiteral("502"));
        QVERIFY(!DesignBrain::stashed(QStringLiteral("1")));
        QVERIFY(!DesignBrain::stashed(QStringLiteral("501")));
        QVERIFY(DesignBrain::stashed(QStringLiteral("502")));
    }

    void threads()
    {
        // Sized before the threads start, so each worker appends to its own list without a lock.
        std::vector<QStringList> ids(2);
        std::vector<std::thread> workers;
        for (int w = 0; w < 2; ++w)
            workers.emplace_back([&ids, w] {
                for (int i = 0; i < 200; ++i)
                    ids[w] << DesignBrain::stash(DesignCode());
            });
        for (std::thread &t : workers)
            t.join();
        QSet<QString> all;
        for (const QStringList &list : ids)
            for (const QString &id : list)
                all.insert(id);
        // Two workers with 200 calls each: a repeated id would make the set smaller than 400.
        QCOMPARE(int(all.size()), 400);
    }
};

QTEST_GUILESS_MAIN(TestDesignStash)
#include "tst_designstash.moc"
