// The macros window's list, run buttons and what it asks of its owner.
#include "studio/ui/automation/macroswindow.h"

#include <QGridLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// Builds macros named M0, M1 and so on, with no key and no steps. The names let a test tell which
// macro moved to which index after a deletion.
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

// Finds a button by its exact text, so a non-null result also proves that the window has a button
// with that text; "Run" and "Running..." are told apart this way. It gives nullptr when nothing
// matches, and callers that go straight on to click() or isEnabled() count on a match.
QPushButton *button(MacrosWindow &w, const QString &text)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Leaves seconds at 0 for a step that only has a wait. The summary's total adds seconds to the
// waits, so the default keeps such steps from lengthening it.
MacroStep step(int kind, int waitMs, double seconds = 0)
{
    MacroStep s;
    s.kind = kind;
    s.waitMs = waitMs;
    s.seconds = seconds;
    return s;
}

// One label carries the hints, the totals and the refusal of a key, so a test has to read it right
// after the action it checks.
QString summary(MacrosWindow &w)
{
    return w.findChild<QLabel *>(QStringLiteral("macroSummary"))->text();
}

// Enters a key in the key field as the user finishes it.
void enterKey(MacrosWindow &w, const QString &portable)
{
    auto *key = w.findChild<QKeySequenceEdit *>(QStringLiteral("macroKey"));
    // Parsing as PortableText keeps names such as "Ctrl+H" independent of the platform and its
    // language.
    key->setKeySequence(QKeySequence::fromString(portable, QKeySequence::PortableText));
    // Setting the sequence from code does not emit editingFinished, so it is emitted by hand; the
    // tests expect the window to judge the key at that point.
    emit key->editingFinished();
}

} // namespace

// Each test builds its own window, so no list, selection or running mark carries over. Macros are
// addressed by index throughout: in setRunning(), in the signals' arguments and in the button
// names runMacro0, runMacro1 and so on.
class TestMacrosWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. The C locale fixes the decimal point, so text such as "6.5 s"
    // does not depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Without a macro there is nothing to edit or run, so the fields, the step table and Run are
    // disabled and the summary names the first thing to do.
    void emptyWindow()
    {
        MacrosWindow w;
        QVERIFY(!w.findChild<QLineEdit *>(QStringLiteral("macroName"))->isEnabled());
        QVERIFY(!w.findChild<QKeySequenceEdit *>(QStringLiteral("macroKey"))->isEnabled());
        QVERIFY(!w.findChild<QTableWidget *>()->isEnabled());
        QVERIFY(!button(w, QStringLiteral("Run"))->isEnabled());
        QCOMPARE(summary(w), QStringLiteral("Press \"+ New macro\" to make the first one."));
        QCOMPARE(w.findChild<QListWidget *>()->count(), 0);
    }

    void stepsAndSummary()
    {
        MacrosWindow w;
        // Made before the first click, so the count of 3 below is one new macro plus two steps.
        QSignalSpy changes(&w, &MacrosWindow::changed);
        button(w, QStringLiteral("+ New macro"))->click();
        QCOMPARE(summary(w),
                 QStringLiteral("Press \"+ Step\" to add what the macro does. Each step waits its time "
                                "after the one before it."));
        button(w, QStringLiteral("+ Step"))->click();
        button(w, QStringLiteral("+ Step"))->click();
        QCOMPARE(w.macros()[0].steps.size(), 2);
        // The first step starts at once; a step added after it gets a wait of 500 ms.
        QCOMPARE(w.macros()[0].steps[0].waitMs, 0);
        QCOMPARE(w.macros()[0].steps[1].waitMs, 500);
        QCOMPARE(w.macros()[0].steps[1].kind, 1);
        QCOMPARE(w.findChild<QTableWidget *>()->rowCount(), 2);
        QCOMPARE(changes.size(), 3);
        Macro m;
        m.name = QStringLiteral("Show");
        m.steps = {step(0, 1000), step(1, 2000), step(5, 500, 3)};
        // Replaces the whole list, including the macro made above. The waits give 1000 + 2000 +
        // 500 ms = 3.5 s, and the last step's own 3 s bring the total to 6.5 s.
        w.setScenes({m});
        QCOMPARE(summary(w),
                 QStringLiteral("3 step(s), 6.5 s in all. Each step waits its time after the one before it."));
        auto *name = w.findChild<QLineEdit *>(QStringLiteral("macroName"));
        // Types at the end of the present name. Each keystroke counts without a separate
        // confirmation, and the new name has to reach the macro, its list row and its run button.
        QTest::keyClicks(name, QStringLiteral(" 2"));
        QCOMPARE(w.macros()[0].name, QStringLiteral("Show 2"));
        QCOMPARE(w.findChild<QListWidget *>()->item(0)->text(), QStringLiteral("Show 2"));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("runMacro0"))->text(), QStringLiteral("Show 2"));
    }

    // The columns are the key entered, the key macro 0 must hold afterwards and the message
    // expected, empty when the key is accepted. Macro 0 starts with Ctrl+G, so a refused row
    // expects Ctrl+G to be still there.
    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("said");
        QTest::newRow("a command's key") << "Space"
                                         << "Ctrl+G"
                                         << "Space already does something else: Cut. Choose another key.";
        QTest::newRow("another macro's key")
            << "Ctrl+H"
            << "Ctrl+G"
            << "Ctrl+H already does something else: the macro \"Break\". Choose another key.";
        // A macro must not clash with itself, so entering the key it already has is accepted.
        QTest::newRow("its own key again") << "Ctrl+G"
                                           << "Ctrl+G"
                                           << "";
        QTest::newRow("a free key") << "Alt+F5"
                                    << "Alt+F5"
                                    << "";
        // An empty sequence is a valid entry: it takes the key away.
        QTest::newRow("no key") << ""
                                << ""
                                << "";
    }

    void keys()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, said);
        MacrosWindow w;
        // Has to be set before show(), because the window fetches the choices, and with them the
        // taken keys, when it is shown.
        w.choiceSource = [] {
            MacrosWindow::Choices c;
            c.takenKeys.insert(QStringLiteral("Space"), QStringLiteral("Cut"));
            return c;
        };
        QList<Macro> list = named(2);
        list[0].key = QStringLiteral("Ctrl+G");
        list[1].name = QStringLiteral("Break");
        list[1].key = QStringLiteral("Ctrl+H");
        w.setScenes(list);
        w.show();
        // Made after the setup, so it counts only what enterKey() causes.
        QSignalSpy changes(&w, &MacrosWindow::changed);
        enterKey(w, key);
        QCOMPARE(w.macros()[0].key, stored);
        // An accepted key gives exactly one change, even when it equals the old one. A refused key
        // gives none, and the field goes back to the stored key.
        QCOMPARE(changes.size(), said.isEmpty() ? 1 : 0);
        QCOMPARE(w.findChild<QKeySequenceEdit *>()->keySequence().toString(QKeySequence::PortableText), stored);
        if (!said.isEmpty())
            QCOMPARE(summary(w), said);
    }

    void noKeyEmptiesTheKey()
    {
        MacrosWindow w;
        QList<Macro> list = named(1);
        list[0].key = QStringLiteral("Ctrl+G");
        w.setScenes(list);
        button(w, QStringLiteral("No key"))->click();
        QCOMPARE(w.macros()[0].key, QString());
        // A button for a macro without a key shows the bare name, with no brackets after it.
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("runMacro0"))->text(), QStringLiteral("M0"));
    }

    // Running marks are kept by index, so deleting a macro in front of a running one has to move
    // them down: {2} becomes {1}, and the red style goes from runMacro2 to runMacro1.
    void deletingBeforeARunningMacroKeepsItsMarks()
    {
        MacrosWindow w;
        w.setScenes(named(3));
        w.setRunning(2, true);
        QSignalSpy removed(&w, &MacrosWindow::macroRemoved);
        w.findChild<QListWidget *>()->setCurrentRow(0);
        button(w, QStringLiteral("Delete"))->click();
        QCOMPARE(removed.takeFirst().at(0).toInt(), 0);
        QCOMPARE(w.running(), QSet<int>{1});
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("runMacro1"))->styleSheet().contains("#c62828"));
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("runMacro0"))->styleSheet().isEmpty());
        // Row 1 is now M2, the running macro. Its Delete must do nothing, which also shows that
        // the refusal follows the moved mark and not the old index.
        w.findChild<QListWidget *>()->setCurrentRow(1);
        QVERIFY(button(w, QStringLiteral("Running...")));
        button(w, QStringLiteral("Delete"))->click();
        QCOMPARE(w.macros().size(), 2); // still the running one
        QCOMPARE(w.macros()[1].name, QStringLiteral("M2"));
    }

    void runButtonsFourToARow()
    {
        MacrosWindow w;
        // Twelve macros fill rows 0 to 2 exactly, so the stop button has no free cell left and
        // must open row 3. Index 9 lies at row 9 / 4 = 2, column 9 % 4 = 1.
        w.setScenes(named(12));
        auto *grid = w.findChild<QWidget *>(QStringLiteral("sidebar"))->findChild<QGridLayout *>();
        int row = -1, column = -1, span = 0;
        // Both spans go into one variable because the test does not read them.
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
        // Starting, stopping and asking for a run are not edits, so this spy must stay at 0 until
        // a macro is really deleted.
        QSignalSpy changes(&w, &MacrosWindow::changed);
        w.setRunning(1, true);
        auto *running = w.findChild<QPushButton *>(QStringLiteral("runMacro1"));
        QCOMPARE(running->text(), QStringLiteral("M1   [Ctrl+G]"));
        QVERIFY(running->styleSheet().contains(QStringLiteral("#c62828")));
        running->click(); // the owner refuses it; the window only asks
        QCOMPARE(runs.takeFirst().at(0).toInt(), 1);
        w.findChild<QListWidget *>()->setCurrentRow(1);
        QCOMPARE(button(w, QStringLiteral("Running..."))->isEnabled(), true);
        button(w, QStringLiteral("Delete"))->click();
        QCOMPARE(w.macros().size(), 3); // a running macro cannot be deleted
        QCOMPARE(changes.size(), 0);
        w.findChild<QPushButton *>(QStringLiteral("stopAllMacros"))->click();
        QCOMPARE(stops.size(), 1);
        // With the last running macro finished, the stop button is disabled and the button for the
        // selected macro reads "Run" again.
        w.setRunning(1, false);
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("stopAllMacros"))->isEnabled());
        QVERIFY(button(w, QStringLiteral("Run")));
        // Now the deletion goes through. M2 moves up to index 1, and the selection stays on that
        // row.
        button(w, QStringLiteral("Delete"))->click();
        QCOMPARE(w.macros().size(), 2);
        QCOMPARE(w.macros().at(1).name, QStringLiteral("M2"));
        QCOMPARE(w.selected(), 1);
        // Two macros are left, so the new one is named "Macro 3"; it goes to the end and is
        // selected.
        button(w, QStringLiteral("+ New macro"))->click();
        QCOMPARE(w.macros().last().name, QStringLiteral("Macro 3"));
        QCOMPARE(w.selected(), 2);
        // One for the deletion and one for the new macro.
        QCOMPARE(changes.size(), 2);
    }

    // The window asks for its choices each time it is shown, not when the source is set, so a
    // window opened again sees what has changed in the meantime.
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

QTEST_MAIN(TestMacrosWindow)
#include "tst_macroswindow.moc"
