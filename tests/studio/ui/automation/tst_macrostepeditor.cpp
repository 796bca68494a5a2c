// The macros window's step rows: what each kind offers, the defaults a new
// kind brings, targets gone from the choices, and moving and deleting steps.
#include "studio/ui/automation/macroswindow.h"
#include "studio/engine/gfx/gfxsections.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// The same targets for each test. Snapshots are left out unless asked for, which gives the tests a
// kind of step with nothing to choose.
MacrosWindow::Choices studio(bool snapshots = false)
{
    MacrosWindow::Choices c;
    c.scenes = {{"A", "A"}, {"B", "B"}, {"C", "C"}};
    c.keys = {{"cut", "Cut"}, {"fade", "Fade"}};
    c.channels = {{"mic", "Microphone"}, {"master", "Master"}};
    if (snapshots)
        c.snapshots = {{"Talk", "Talk"}};
    return c;
}

MacroStep step(int kind, const QString &target = {}, double value = 0, int waitMs = 0)
{
    MacroStep s;
    s.kind = kind;
    s.text = target;
    s.value = value;
    s.waitMs = waitMs;
    return s;
}

// A shown window on those choices holding one macro of those steps.
struct Window
{
    MacrosWindow w;
    explicit Window(const QList<MacroStep> &steps, const MacrosWindow::Choices &choices = studio())
    {
        // The lambda holds its own copy of the choices: the argument is often a temporary that is
        // gone once the constructor returns, while the window may ask again at each rebuild of a
        // row. The source is set before the macro, so the first rows already find their choices.
        w.choiceSource = [choices] { return choices; };
        Macro m;
        m.name = QStringLiteral("Show");
        m.steps = steps;
        w.setScenes({m});
        w.show();
    }
    QTableWidget *table() { return w.findChild<QTableWidget *>(); }
    QWidget *cell(int row, int column) { return table()->cellWidget(row, column); }
    // A cell holds either the list itself or a container with several, and both come back as one
    // QList. Only direct children count, so nothing nested deeper is mistaken for one of the row's
    // own fields.
    QList<QComboBox *> lists(int row, int column)
    {
        QWidget *c = cell(row, column);
        if (auto *list = qobject_cast<QComboBox *>(c))
            return {list};
        return c->findChildren<QComboBox *>(Qt::FindDirectChildrenOnly);
    }
    QList<QDoubleSpinBox *> numbers(int row, int column)
    {
        QWidget *c = cell(row, column);
        if (auto *box = qobject_cast<QDoubleSpinBox *>(c))
            return {box};
        return c->findChildren<QDoubleSpinBox *>(Qt::FindDirectChildrenOnly);
    }
    QPushButton *rowButton(int row, const QString &text)
    {
        for (QPushButton *b : cell(row, 4)->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // Chooses by the stored kind and not by position in the list. The row's widgets are replaced
    // afterwards, so pointers taken from the row before this call must not be used again; fetch
    // them anew through lists() or numbers().
    void setKind(int row, int kind)
    {
        auto *list = qobject_cast<QComboBox *>(cell(row, 1));
        list->setCurrentIndex(list->findData(kind));
        QCoreApplication::processEvents(); // the row is built again after the change
    }
    const MacroStep &stepAt(int row) const { return w.macros()[0].steps[row]; }
    QString summary() { return w.findChild<QLabel *>(QStringLiteral("macroSummary"))->text(); }
};

} // namespace

class TestMacroStepEditor : public QObject
{
    Q_OBJECT
private slots:
    // The spin box texts are compared literally, and another locale could write "2,0 s" for "2.0
    // s".
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Kind 3, GFX on air, has no row here because it has two lists; kindDefaults() covers it.
    void rowByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("levelWidgets");
        QTest::newRow("scene to Preview") << 0 << "A|B|C" << 0;
        QTest::newRow("scene on air") << 1 << "A|B|C" << 0;
        QTest::newRow("press a key") << 2 << "Cut|Fade" << 0;
        QTest::newRow("GFX off") << 4
                                 << "All GFX|Titles|Tickers|Scoreboards|Sport|Social|Intros|Text|Timers|"
                                    "Video effects|Next video|Donations"
                                 << 0;
        QTest::newRow("fader") << 5 << "Microphone|Master" << 2;
        QTest::newRow("mute") << 6 << "Microphone|Master" << 1;
        QTest::newRow("snapshot") << 7 << "Talk" << 0;
    }

    void rowByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, what);
        QFETCH(int, levelWidgets);
        Window s({step(kind)}, studio(true));
        QComboBox *list = s.lists(0, 2).value(0);
        QVERIFY(list);
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        QCOMPARE(items.join('|'), what);
        // Counts number boxes and lists together: a fader has two numbers (level and time), a mute
        // step has one list, and the other kinds have nothing in this column.
        const int level = s.numbers(0, 3).size() + s.lists(0, 3).size();
        QCOMPARE(level, levelWidgets);
        QCOMPARE(s.table()->columnCount(), 5);
        // The kind serves as the index into this list, so the order of names is the order of the
        // kind numbers: 5 is "Fader to a level".
        QCOMPARE(qobject_cast<QComboBox *>(s.cell(0, 1))->currentText(),
                 QStringList({"Scene to Preview", "Scene on air", "Press a key", "GFX on air", "GFX off",
                              "Fader to a level", "Mute or unmute", "Mixer snapshot"})[kind]);
    }

    // A new step is complete at once, of kind 1 with the first scene as its target, and reports a
    // single change although several fields are filled.
    void newSceneStepTakesTheFirstScene()
    {
        Window s({});
        QSignalSpy changes(&s.w, &MacrosWindow::changed);
        for (QPushButton *b : s.w.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("+ Step"))
                b->click();
        QCOMPARE(s.stepAt(0).kind, 1);
        QCOMPARE(s.stepAt(0).text, QStringLiteral("A"));
        QCOMPARE(changes.size(), 1);
    }

    // A change of kind must replace target, value and seconds together. Leftovers of the old kind,
    // such as a scene name as a fader's channel, would make a step that cannot run.
    void kindDefaults()
    {
        Window s({step(1, QStringLiteral("B"))});
        QSignalSpy changes(&s.w, &MacrosWindow::changed);
        s.setKind(0, 5);
        QCOMPARE(s.stepAt(0).value, -20.0);
        QCOMPARE(s.stepAt(0).seconds, 2.0);
        QCOMPARE(s.stepAt(0).text, QStringLiteral("mic"));
        const QList<QDoubleSpinBox *> level = s.numbers(0, 3);
        QCOMPARE(level.size(), 2);
        QCOMPARE(level[0]->text(), QStringLiteral("-20 dB"));
        QCOMPARE(level[1]->text(), QStringLiteral("in 2.0 s"));
        s.setKind(0, 1);
        QVERIFY(s.numbers(0, 3).isEmpty());
        QVERIFY(s.lists(0, 3).isEmpty());
        QCOMPARE(s.lists(0, 2)[0]->currentText(), QStringLiteral("A"));
        // "A" and not the earlier "B": the fader step overwrote the target with "mic", so the way
        // back starts from the first scene again.
        QCOMPARE(s.stepAt(0).text, QStringLiteral("A"));
        QCOMPARE(s.stepAt(0).value, 0.0);
        QCOMPARE(s.stepAt(0).seconds, 0.0);
        s.setKind(0, 6);
        QCOMPARE(s.stepAt(0).value, 1.0);
        QCOMPARE(s.lists(0, 3)[0]->currentText(), QStringLiteral("Mute"));
        // The value is 1 for mute and 0 for unmute, the reverse of the list's positions.
        s.lists(0, 3)[0]->setCurrentIndex(1);
        QCOMPARE(s.stepAt(0).value, 0.0);
        s.setKind(0, 3);
        // A GFX step stores the type and not the category, so choosing a category has to store the
        // first type in it. The first list holds the categories, the second the types of the
        // chosen one.
        const QList<int> titles = gfxTypesOfSection(2);
        QCOMPARE(s.stepAt(0).value, double(titles.value(0)));
        QCOMPARE(s.lists(0, 2)[0]->currentText(), QStringLiteral("Titles"));
        QCOMPARE(s.lists(0, 2)[1]->count(), titles.size());
        QComboBox *categories = s.lists(0, 2)[0];
        categories->setCurrentIndex(categories->findData(8));
        QCOMPARE(s.stepAt(0).value, double(gfxTypesOfSection(8).value(0)));
        // Four changes of kind, one of the mute list and one of the category: 6. Filling the lists
        // of a rebuilt row must not count as a change.
        QCOMPARE(changes.size(), 6);
    }

    // Here, unlike GFX on air, the value is the category's own number, with -1 for all. It is not
    // the position in the list: "Sport" is the fifth entry but stores 8.
    void gfxOffStoresItsCategory()
    {
        Window s({step(4, {}, 3)});
        QComboBox *list = s.lists(0, 2)[0];
        QCOMPARE(list->currentText(), QStringLiteral("Tickers"));
        list->setCurrentIndex(0);
        QCOMPARE(s.stepAt(0).value, -1.0);
        list->setCurrentIndex(list->findText(QStringLiteral("Sport")));
        QCOMPARE(s.stepAt(0).value, 8.0);
    }

    void targetsNotThere()
    {
        // The missing scene is added in front of the three real ones, which makes 4 entries and
        // puts "B" at index 2. Merely showing the macro must not change its target, or a renamed
        // scene would be silently replaced.
        Window s({step(0, QStringLiteral("Gone")), step(7)});
        QComboBox *scenes = s.lists(0, 2)[0];
        QCOMPARE(scenes->itemText(0), QStringLiteral("Gone (not found)"));
        QCOMPARE(scenes->currentIndex(), 0);
        QCOMPARE(scenes->count(), 4);
        QCOMPARE(s.stepAt(0).text, QStringLiteral("Gone")); // kept until a real scene is chosen
        scenes->setCurrentIndex(2);
        QCOMPARE(s.stepAt(0).text, QStringLiteral("B"));
        QComboBox *snapshots = s.lists(1, 2)[0];
        QCOMPARE(snapshots->count(), 1);
        // The placeholder is only a text for the reader; it must not end up as the step's target.
        QCOMPARE(snapshots->itemText(0), QStringLiteral("Nothing to choose yet"));
        QCOMPARE(s.stepAt(1).text, QString());
    }

    // Steps store milliseconds and the boxes show seconds: 600000 is 600.0 s, the largest wait
    // allowed, and 1.5 is stored as 1500. The summary adds both, 600 + 1.5 = 601.5 s.
    void waits()
    {
        Window s({step(0, "A", 0, 600000), step(0, "B")});
        QDoubleSpinBox *first = s.numbers(0, 0)[0];
        QCOMPARE(first->text(), QStringLiteral("600.0 s"));
        QCOMPARE(first->maximum(), 600.0);
        s.numbers(1, 0)[0]->setValue(1.5);
        QCOMPARE(s.stepAt(1).waitMs, 1500);
        QCOMPARE(s.summary(),
                 QStringLiteral("2 step(s), 601.5 s in all. Each step waits its time after the one "
                                "before it."));
    }

    void moveAndDelete()
    {
        Window s({step(0, "A"), step(0, "B"), step(0, "C")});
        QSignalSpy changes(&s.w, &MacrosWindow::changed);
        // The first row cannot go up and the last cannot go down, so a move never leaves the list.
        QVERIFY(!s.rowButton(0, QStringLiteral("\u2191"))->isEnabled());
        QVERIFY(s.rowButton(0, QStringLiteral("\u2193"))->isEnabled());
        QVERIFY(!s.rowButton(2, QStringLiteral("\u2193"))->isEnabled());
        s.rowButton(0, QStringLiteral("\u2193"))->click();
        // The click only schedules the move. The pressed button belongs to a row that is about to
        // be rebuilt, and deleting it inside its own click would leave Qt working on a destroyed
        // object.
        QCOMPARE(s.stepAt(0).text, QStringLiteral("A")); // after the click has been handled
        QCoreApplication::processEvents();
        QCOMPARE(s.stepAt(0).text + s.stepAt(1).text + s.stepAt(2).text, QStringLiteral("BAC"));
        // From B, A, C the last row moves up past A, which gives B, C, A.
        s.rowButton(2, QStringLiteral("\u2191"))->click();
        QCoreApplication::processEvents();
        QCOMPARE(s.stepAt(0).text + s.stepAt(1).text + s.stepAt(2).text, QStringLiteral("BCA"));
        // Deletes the first row each time. The buttons are looked up anew in each round, because
        // the rows have been rebuilt since the last click.
        for (int left = 3; left > 0; --left) {
            s.rowButton(0, QStringLiteral("\u00d7"))->click();
            QCoreApplication::processEvents();
        }
        QVERIFY(s.w.macros()[0].steps.isEmpty());
        QCOMPARE(s.table()->rowCount(), 0);
        QCOMPARE(s.summary(),
                 QStringLiteral("Press \"+ Step\" to add what the macro does. Each step waits its time "
                                "after the one before it."));
        // Two moves and three deletions, one signal for each.
        QCOMPARE(changes.size(), 5);
    }
};

QTEST_MAIN(TestMacroStepEditor)
#include "tst_macrostepeditor.moc"
