// The macros window's list, run buttons and what it asks of its owner.
#include "studio/control/macroswindow.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Names count from 0, so "M1" is the macro at index 1 and a test can tell by name which one is
// left after a delete.
QList<Macro> named(int count)
{
    QList<Macro> list;
    for (int i = 0; i < count; ++i) {
        Macro m;
        m.name = QStringLiteral("M%1").arg(i);
        list.append(m);
    }
    return list;
}

// Matches the whole label and gives the first hit, or null when no button carries it. The tests
// look a button up again after a state change, because the same button may then read "Running..."
// instead of "Run".
QPushButton *button(MacrosWindow &w, const QString &text)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// Each test builds its own window and drives it through object names, labels and clicks. The
// window changes its own list on delete and add, but only signals a wish to run or stop; the test
// plays the owner by calling setRunning().
class TestMacrosWindow : public QObject
{
    Q_OBJECT
private slots:
    void runButtonsFourToARow()
    {
        MacrosWindow w;
        w.setScenes(named(12));
        // The search starts at the sidebar, so a grid elsewhere in the window cannot be picked up
        // by mistake.
        auto *grid = w.findChild<QWidget *>(QStringLiteral("sidebar"))->findChild<QGridLayout *>();
        int row = -1, column = -1, span = 0;
        // Index 9 with four buttons to a row lands in row 9 / 4 = 2, column 9 % 4 = 1.
        grid->getItemPosition(grid->indexOf(w.findChild<QPushButton *>(QStringLiteral("runMacro9"))), &row, &column,
                              &span, &span);
        QCOMPARE(row, 2);
        QCOMPARE(column, 1);
        auto *stop = w.findChild<QPushButton *>(QStringLiteral("stopAllMacros"));
        grid->getItemPosition(grid->indexOf(stop), &row, &column, &span, &span);
        QCOMPARE(row, 3); // the stop key starts a fourth row
        QCOMPARE(column, 0);
        QVERIFY(!stop->isEnabled());
    }

    void runningMacroIsMarkedAndKept()
    {
        MacrosWindow w;
        QList<Macro> list = named(3);
        list[1].key = QStringLiteral("Ctrl+G");
        w.setScenes(list);
        QCOMPARE(w.selected(), 0);
        QSignalSpy runs(&w, &MacrosWindow::runRequested);
        QSignalSpy stops(&w, &MacrosWindow::stopRequested);
        QSignalSpy changes(&w, &MacrosWindow::changed);
        w.setRunning(1, true);
        auto *running = w.findChild<QPushButton *>(QStringLiteral("runMacro1"));
        QCOMPARE(running->text(), QStringLiteral("M1   [Ctrl+G]"));
        QVERIFY(running->styleSheet().contains(QStringLiteral("#c62828")));
        running->click(); // the owner refuses it; the window only asks
        QCOMPARE(runs.takeFirst().at(0).toInt(), 1);
        // The delete button works on the selected row, so the running macro has to be selected
        // before the refusal can be tried.
        w.findChild<QListWidget *>()->setCurrentRow(1);
        QCOMPARE(button(w, QStringLiteral("Running..."))->isEnabled(), true);
        button(w, QStringLiteral("Delete"))->click();
        QCOMPARE(w.macros().size(), 3); // a running macro cannot be deleted
        QCOMPARE(changes.size(), 0);
        w.findChild<QPushButton *>(QStringLiteral("stopAllMacros"))->click();
        QCOMPARE(stops.size(), 1);
        w.setRunning(1, false);
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("stopAllMacros"))->isEnabled());
        QVERIFY(button(w, QStringLiteral("Run")));
        // Same click as before, now accepted: M1 goes, M2 moves up to index 1, and the selection
        // stays at 1.
        button(w, QStringLiteral("Delete"))->click();
        QCOMPARE(w.macros().size(), 2);
        QCOMPARE(w.macros().at(1).name, QStringLiteral("M2"));
        QCOMPARE(w.selected(), 1);
        // The new name comes from the new count: two macros are left, so the third is "Macro 3" at
        // index 2.
        button(w, QStringLiteral("+ New macro"))->click();
        QCOMPARE(w.macros().last().name, QStringLiteral("Macro 3"));
        QCOMPARE(w.selected(), 2);
        // One change for the accepted delete and one for the new macro; running, stopping,
        // selecting and the refused delete signal none.
        QCOMPARE(changes.size(), 2);
    }

    // The window asks its source again at each show and not when the source is set, so keys taken
    // while it was hidden are known the next time it opens.
    void choicesFetchedWhenShown()
    {
        MacrosWindow w;
        int asked = 0;
        w.choiceSource = [&asked] {
            ++asked;
            MacrosWindow::Choices c;
            c.takenKeys.insert(QStringLiteral("Space"), QStringLiteral("Cut"));
            return c;
        };
        QCOMPARE(asked, 0);
        w.show();
        QCOMPARE(asked, 1);
        QCOMPARE(w.choices().takenKeys.value(QStringLiteral("Space")), QStringLiteral("Cut"));
        w.hide();
        w.show();
        QCOMPARE(asked, 2);
    }
};

// Widgets need a QApplication, which this macro creates; the guiless variant would not do here.
QTEST_MAIN(TestMacrosWindow)
#include "tst_macroswindow.moc"
