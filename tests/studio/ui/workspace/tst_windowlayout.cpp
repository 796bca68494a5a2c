// The arithmetic of the main window's arrangements.
#include "studio/ui/workspace/windowlayout.h"

#include <QTest>

// Compares plain lists of sizes, so no window or splitter is built. The divisions are whole-number
// ones, and a changed rounding shows up here.
class TestWindowLayout : public QObject
{
    Q_OBJECT
private slots:
    void builtinStandard_data();
    void builtinStandard();
    void redivide();
    void audioFocus();
};

void TestWindowLayout::builtinStandard_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("monitors");
    QTest::addColumn<QList<int>>("sections");
    QTest::addColumn<QList<int>>("inner");
    QTest::addColumn<QList<int>>("monitorSizes");
    // 500 * 127 / 938 = 67, raised to 100; h = 400 - 76 = 324; b = 324 * 389 / 848 = 148.
    QTest::newRow("500 high") << 500 << 1651 << QList<int>{100, 400} << QList<int>{148, 76, 176}
                              << QList<int>{717, 189, 745};
    // h = 250 is 300 or less: 224; b = 102.
    QTest::newRow("350 high") << 350 << 1651 << QList<int>{100, 250} << QList<int>{102, 76, 122}
                              << QList<int>{717, 189, 745};
    // 938 * 127 / 938 = 127; h = 811 - 76 = 735; b = 337. Monitors of 200 as if 300.
    QTest::newRow("938 high") << 938 << 200 << QList<int>{127, 811} << QList<int>{337, 76, 398}
                              << QList<int>{130, 34, 136};
}

// The widths are the same in every row, so three results are fixed, and each adds up to a width
// passed in: 1661 + 240 = 1901, 716 + 938 = 1654, 1254 + 374 = 1628.
void TestWindowLayout::builtinStandard()
{
    QFETCH(int, height);
    QFETCH(int, monitors);
    QFETCH(QList<int>, sections);
    QFETCH(QList<int>, inner);
    QFETCH(QList<int>, monitorSizes);
    const windowlayout::BuiltinSizes s = windowlayout::builtinStandard(height, 1901, monitors, 1654, 1628);
    QCOMPARE(s.sections, sections);
    QCOMPARE(s.inner, inner);
    QCOMPARE(s.monitors, monitorSizes);
    QCOMPARE(s.work, (QList<int>{1661, 240}));
    QCOMPARE(s.bottom, (QList<int>{716, 938}));
    QCOMPARE(s.keysRow, (QList<int>{1254, 374}));
}

void TestWindowLayout::redivide()
{
    // Rows off: the middle counts as 0; t = 300 + 548 = 848.
    QCOMPARE(windowlayout::redividedInner({300, 76, 548}, true), (QList<int>{389, 0, 459}));
    // With the rows on the middle keeps its 76 and the total is 300 + 76 + 472 = 848. The first
    // part is 848 * 389 / 848 = 389, and the last gets what remains, 383.
    QCOMPARE(windowlayout::redividedInner({300, 76, 472}, false), (QList<int>{389, 76, 383}));
    // A list without three sizes comes back unchanged.
    QCOMPARE(windowlayout::redividedInner({1, 2}, false), (QList<int>{1, 2}));
}

// The top section is folded to 0 and the rest shares the full size: 320 + 84 + 396 = 800 in
// height, 220 + 780 = 1000 in width.
void TestWindowLayout::audioFocus()
{
    const windowlayout::AudioFocusSizes s = windowlayout::audioFocus(800, 1000);
    QCOMPARE(s.sections, (QList<int>{0, 800}));
    QCOMPARE(s.inner, (QList<int>{320, 84, 396}));
    QCOMPARE(s.bottom, (QList<int>{220, 780}));
}

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
