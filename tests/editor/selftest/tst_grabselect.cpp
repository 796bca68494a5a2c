/*
 * Table tests for how a grab selection string is read, as a reveal target or as parts split at
 * colons. Each data row goes through two functions, so the pairs of results have to agree.
 */
#include "editor/selftest/grabselect.h"

#include <QtTest>

class TstGrabSelect : public QObject
{
    Q_OBJECT
private slots:
    void revealTarget_data();
    void revealTarget();
    void parts_data();
    void parts();
};

void TstGrabSelect::revealTarget_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("known");
    QTest::newRow("clip id") << "7" << 7 << true;
    // Target 0 comes back for an empty string and for an unknown one; the known flag is what tells
    // them apart.
    QTest::newRow("empty: the playhead only") << "" << 0 << true;
    QTest::newRow("no number") << "nothing" << 0 << false;
    QTest::newRow("mixer") << "mixer" << -2 << true;
    QTest::newRow("plugin") << "plugin" << -2 << true;
    QTest::newRow("multicam") << "multicam" << -3 << true;
    QTest::newRow("colour page without a clip") << "colour" << -4 << true;
    // -5004 is the page's own -4 less 5 × 1000 for clip 5.
    QTest::newRow("colour page on clip 5") << "colour5" << -5004 << true;
    QTest::newRow("a misspelt row") << "marketplce:2" << 0 << false;
}

void TstGrabSelect::revealTarget()
{
    QFETCH(QString, select);
    QFETCH(int, target);
    QFETCH(bool, known);
    QCOMPARE(editor::grabRevealTarget(select), target);
    QCOMPARE(editor::isGrabRevealValue(select), known);
}

void TstGrabSelect::parts_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("number");
    QTest::newRow("graph clip") << "graph:12:6:2:1" << 1 << "12" << 12;
    QTest::newRow("graph view") << "graph:12:6:2:1" << 4 << "1" << 1;
    // The string has parts 0 and 1, so index 2 gives an empty part and number 0 instead of
    // failing.
    QTest::newRow("beyond the last") << "mixerpage:2" << 2 << "" << 0;
    QTest::newRow("part 0 is the name") << "mixerpage:2" << 0 << "mixerpage" << 0;
    QTest::newRow("empty part") << "template::3" << 1 << "" << 0;
    // The minus sign survives, so -1 stays distinct from the 0 of a missing number.
    QTest::newRow("negative") << "template:-1" << 1 << "-1" << -1;
}

void TstGrabSelect::parts()
{
    QFETCH(QString, select);
    QFETCH(int, index);
    QFETCH(QString, part);
    QFETCH(int, number);
    QCOMPARE(editor::grabPart(select, index), part);
    QCOMPARE(editor::grabNumber(select, index), number);
}

QTEST_GUILESS_MAIN(TstGrabSelect)
#include "tst_grabselect.moc"
