// The clip colour labels: names, colours and the values outside the table.

#include "editor/graphics/motion/cliplabels.h"

#include <QtTest>

using namespace editor;

// Checks the clip label lookups by number, where 1 to 8 are real labels and everything else means
// no label. The table rows pin each name and exact colour, and the outside rows pin what callers
// get for numbers beyond either end.
class TestClipLabels : public QObject
{
    Q_OBJECT

private slots:
    // Label numbers start at 1, so a new or moved entry changes what a given number means and must
    // be matched here.
    void table_data();
    void table();
    void outside_data();
    void outside();
};

void TestClipLabels::table_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("colour");
    QTest::newRow("1") << 1 << "Ruby"
                       << "#d6384c";
    QTest::newRow("2") << 2 << "Amber"
                       << "#e88e24";
    QTest::newRow("3") << 3 << "Lemon"
                       << "#d6c434";
    QTest::newRow("4") << 4 << "Mint"
                       << "#34b678";
    QTest::newRow("5") << 5 << "Sky"
                       << "#349cde";
    QTest::newRow("6") << 6 << "Indigo"
                       << "#5660d6";
    QTest::newRow("7") << 7 << "Orchid"
                       << "#b052cc";
    QTest::newRow("8") << 8 << "Slate"
                       << "#76808e";
}

void TestClipLabels::table()
{
    QFETCH(int, n);
    QCOMPARE(labelCount(), 8);
    QTEST(labelName(n), "name");
    QTEST(labelColour(n).name(), "colour");
    // QColor::name() leaves out alpha, so opacity needs its own check.
    QCOMPARE(labelColour(n).alpha(), 255);
}

void TestClipLabels::outside_data()
{
    QTest::addColumn<int>("n");
    // 0 is the number for a clip without a label, and 9 and -1 must behave just like it.
    QTest::newRow("none") << 0;
    QTest::newRow("past the end") << 9;
    QTest::newRow("negative") << -1;
}

void TestClipLabels::outside()
{
    QFETCH(int, n);
    // An invalid QColor, not black or a transparent one, is how a caller can tell that there is no
    // colour.
    QVERIFY(!labelColour(n).isValid());
    QCOMPARE(labelName(n), QStringLiteral("No label"));
}

QTEST_MAIN(TestClipLabels)
#include "tst_cliplabels.moc"
