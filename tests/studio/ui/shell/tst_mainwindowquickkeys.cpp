// The main window's quick keys and the compact mixer card.
#include "studio/app/database.h"
#include "studio/ui/control/quickkeysarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/tempdatadir.h"

#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Runs a real MainWindow over a temporary database and checks the ten quick keys and the place of
// two keys on the mixer card. Stored keys are written before the window is built, so that it finds
// them as it starts. Later changes go through quickKeys() and show up in the key list, in the JSON
// under quick/keys and in the grid of buttons. The list and the setting change at once, but the
// buttons follow from the event loop, so checks on buttons have to wait. Action ids count scenes
// from zero: air:1 means the scene S2.
struct Studio
{
    // Fields are destroyed in reverse order, so the database goes before the folder that holds its
    // files. A window uses a pointer to db and must go earlier still, which holds as long as it is
    // declared after the Studio.
    testsupport::TempDataDir dir;
    Database db;
    explicit Studio(int scenes, const QString &keys = QString())
    {
        QVERIFY(db.open(dir.path(), nullptr));
        for (int i = 1; i <= scenes; ++i)
            db.addScene(QStringLiteral("S%1").arg(i));
        // A divider state stored: no first-start Standard arrives 300 ms later.
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        // An empty string writes no setting at all, so the window starts as it would in a new
        // studio.
        if (!keys.isEmpty())
            db.setSetting(QStringLiteral("quick/keys"), keys);
    }
    std::unique_ptr<MainWindow> window() { return std::make_unique<MainWindow>(&db); }
};

// Reads the buttons by grid position, five to a row: slot 7 is row 1, column 2. An empty cell is
// skipped and would shift the later indexes, so the size is worth checking first. Call it again
// after a change instead of keeping the pointers, because the keys are rebuilt.
QList<QPushButton *> keysInOrder(MainWindow &w)
{
    auto *grid = qobject_cast<QGridLayout *>(w.quickKeys()->quickKeysWidget()->layout());
    QList<QPushButton *> keys;
    for (int i = 0; i < 10; ++i)
        if (QLayoutItem *item = grid->itemAtPosition(i / 5, i % 5))
            keys.append(qobject_cast<QPushButton *>(item->widget()));
    return keys;
}

// Compares the exact text and searches this menu level only; entries of a submenu are reached
// through the menu() of its action. It gives null when nothing matches, so a caller that uses the
// result directly relies on the entry being there.
QAction *actionOf(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

class TestMainWindowQuickKeys : public QObject
{
    Q_OBJECT
private slots:
    void freshStudioHasTenEmptyKeys();
    void storedKeysArePaddedAndCut_data();
    void storedKeysArePaddedAndCut();
    void assigningStoresAndRebuildsLater();
    void keyMenuMovesAndClears();
    void chooserAssignsCommands();
    void actionsRunOnlyInRange();
    void airKeyLightsWhileOnProgram();
    void mixerCardKeysKeepToTheRight();
};

void TestMainWindowQuickKeys::freshStudioHasTenEmptyKeys()
{
    Studio s(2);
    auto w = s.window();
    QCOMPARE(w->quickKeys()->quickKeysWidget()->objectName(), QStringLiteral("quickKeys"));
    const QList<QPushButton *> keys = keysInOrder(*w);
    QCOMPARE(keys.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(keys[i]->objectName(), QStringLiteral("quickEmpty"));
        QCOMPARE(keys[i]->text(), QStringLiteral("+"));
        // The slot property ties a button to its index in the key list, so it has to follow the
        // grid order from 0 at the top left to 9 at the bottom right.
        QCOMPARE(keys[i]->property("slot").toInt(), i);
    }
}

void TestMainWindowQuickKeys::storedKeysArePaddedAndCut_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("filled");
    // Two more than there are places: air:0 to air:9 are kept, air:10 and air:11 are dropped.
    QJsonArray twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(QJsonObject{{"id", QStringLiteral("air:%1").arg(i)}, {"label", QStringLiteral("K%1").arg(i)}});
    QTest::newRow("twelve") << QString::fromUtf8(QJsonDocument(twelve).toJson()) << 10;
    QJsonArray three;
    for (int i = 0; i < 3; ++i)
        three.append(twelve[i]);
    QTest::newRow("three") << QString::fromUtf8(QJsonDocument(three).toJson()) << 3;
    // Valid JSON, but an object and not a list of keys, so all ten places must come up empty.
    QTest::newRow("not an array") << QStringLiteral("{\"id\":\"air:0\"}") << 0;
}

void TestMainWindowQuickKeys::storedKeysArePaddedAndCut()
{
    QFETCH(QString, stored);
    QFETCH(int, filled);
    Studio s(2, stored);
    auto w = s.window();
    // The list has ten entries whatever was stored: three stored keys get seven empty ones behind
    // them.
    QCOMPARE(w->quickKeys()->keys().size(), 10);
    const QList<QPushButton *> keys = keysInOrder(*w);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(keys[i]->objectName(), i < filled ? QStringLiteral("quickKey") : QStringLiteral("quickEmpty"));
        if (i < filled) {
            QCOMPARE(keys[i]->text(), QStringLiteral("K%1").arg(i));
            QCOMPARE(keys[i]->property("action").toString(), QStringLiteral("air:%1").arg(i));
            QCOMPARE(keys[i]->toolTip(),
                     QStringLiteral("K%1\nRight-click: change, move or clear this key").arg(i));
        }
    }
}

void TestMainWindowQuickKeys::assigningStoresAndRebuildsLater()
{
    Studio s(2);
    auto w = s.window();
    // Slot 9 is the last index and 10 the first one past the end. The second call must change
    // nothing, so the stored array still has ten entries.
    w->quickKeys()->assignQuickKey(9, QStringLiteral("air:1"), QStringLiteral("S2 on air"));
    w->quickKeys()->assignQuickKey(10, QStringLiteral("air:0"), QStringLiteral("ignored"));
    const QJsonArray stored =
        QJsonDocument::fromJson(s.db.setting(QStringLiteral("quick/keys")).toString().toUtf8()).array();
    QCOMPARE(stored.size(), 10);
    QCOMPARE(stored[9].toObject().value("id").toString(), QStringLiteral("air:1"));
    QCOMPARE(stored[9].toObject().value("label").toString(), QStringLiteral("S2 on air"));
    // Compact form.
    QVERIFY(!s.db.setting(QStringLiteral("quick/keys")).toString().contains(QLatin1Char('\n')));
    // No event has been processed since the assignment, so the old button is still in the grid.
    // The QTRY_COMPARE below runs the event loop until the new one is there.
    QCOMPARE(keysInOrder(*w)[9]->objectName(), QStringLiteral("quickEmpty"));
    QTRY_COMPARE(keysInOrder(*w)[9]->objectName(), QStringLiteral("quickKey"));
    QCOMPARE(keysInOrder(*w)[9]->text(), QStringLiteral("S2 on air"));
}

void TestMainWindowQuickKeys::keyMenuMovesAndClears()
{
    Studio s(3);
    auto w = s.window();
    // Every slot gets its own label, so a move shows exactly which two changed places. Only air:0
    // to air:2 name a scene here; the other ids can be assigned all the same.
    for (int i = 0; i < 10; ++i)
        w->quickKeys()->assignQuickKey(i, QStringLiteral("air:%1").arg(i), QStringLiteral("K%1").arg(i));
    // Lets the delayed rebuild happen first, so that the menus are made for the buttons that now
    // stand in the grid.
    QCoreApplication::processEvents();
    std::unique_ptr<QMenu> first(w->quickKeys()->quickKeyMenu(0, keysInOrder(*w)[0]));
    QVERIFY(!actionOf(first.get(), QStringLiteral("Move left"))->isEnabled());
    QVERIFY(actionOf(first.get(), QStringLiteral("Move right"))->isEnabled());
    std::unique_ptr<QMenu> last(w->quickKeys()->quickKeyMenu(9, keysInOrder(*w)[9]));
    QVERIFY(!actionOf(last.get(), QStringLiteral("Move right"))->isEnabled());

    std::unique_ptr<QMenu> third(w->quickKeys()->quickKeyMenu(2, keysInOrder(*w)[2]));
    // A move swaps two neighbours: K2 goes from slot 2 to slot 3 and K3 comes back to slot 2. The
    // id has to travel with the label, so stored slot 3 must hold air:2.
    actionOf(third.get(), QStringLiteral("Move right"))->trigger();
    QCOMPARE(w->quickKeys()->keys()[2].toObject().value("label").toString(), QStringLiteral("K3"));
    QCOMPARE(w->quickKeys()->keys()[3].toObject().value("label").toString(), QStringLiteral("K2"));
    const QJsonArray stored =
        QJsonDocument::fromJson(s.db.setting(QStringLiteral("quick/keys")).toString().toUtf8()).array();
    QCOMPARE(stored[3].toObject().value("id").toString(), QStringLiteral("air:2"));

    std::unique_ptr<QMenu> clearing(w->quickKeys()->quickKeyMenu(5, keysInOrder(*w)[5]));
    actionOf(clearing.get(), QStringLiteral("Clear this key"))->trigger();
    // Clearing leaves an empty object in slot 5 and does not close the gap, so the other keys keep
    // their places and K2 is still in slot 3.
    QVERIFY(w->quickKeys()->keys()[5].toObject().isEmpty());
    QTRY_COMPARE(keysInOrder(*w)[5]->objectName(), QStringLiteral("quickEmpty"));
    QCOMPARE(keysInOrder(*w)[3]->text(), QStringLiteral("K2"));
    std::unique_ptr<QMenu> empty(w->quickKeys()->quickKeyMenu(5, keysInOrder(*w)[5]));
    QVERIFY(!actionOf(empty.get(), QStringLiteral("Clear this key"))->isEnabled());
}

void TestMainWindowQuickKeys::chooserAssignsCommands()
{
    Studio s(2);
    auto w = s.window();
    // The slot is given when the chooser is built; an entry triggered later assigns its command to
    // that slot.
    std::unique_ptr<QMenu> chooser(w->quickKeys()->quickKeyChooser(4));
    QStringList top;
    for (QAction *a : chooser->actions())
        top.append(a->text());
    QCOMPARE(top, (QStringList{"GFX", "Titles", "Commands"}));
    QMenu *commands = actionOf(chooser.get(), QStringLiteral("Commands"))->menu();
    // One submenu per group, in the order the groups first occur.
    QStringList groups;
    for (QAction *a : commands->actions())
        groups.append(a->text());
    QCOMPARE(groups, (QStringList{"Transitions", "On air", "Graphics", "GFX", "Intro / Outro", "Replay and playlist",
                                  "Newsroom", "Virtual camera", "Windows", "Scenes"}));
    QMenu *scenes = actionOf(commands, QStringLiteral("Scenes"))->menu();
    // The Scenes group is made from the scenes in the database. The label carries the name S2,
    // while the id carries the row counted from zero, air:1.
    QAction *air = actionOf(scenes, QStringLiteral("S2 on air"));
    QVERIFY(air);
    QVERIFY(actionOf(scenes, QStringLiteral("S1 into Preview")));
    QVERIFY(actionOf(actionOf(commands, QStringLiteral("On air"))->menu(), QStringLiteral("Record for montage")));
    QVERIFY(actionOf(actionOf(commands, QStringLiteral("Transitions"))->menu(), QStringLiteral("Fade to Black")));
    air->trigger();
    QCOMPARE(w->quickKeys()->keys()[4].toObject().value("id").toString(), QStringLiteral("air:1"));
    QCOMPARE(w->quickKeys()->keys()[4].toObject().value("label").toString(), QStringLiteral("S2 on air"));
}

void TestMainWindowQuickKeys::actionsRunOnlyInRange()
{
    Studio s(3);
    auto w = s.window();
    const qint64 program = w->sceneState()->programSceneId();
    // With three scenes the rows run from 0 to 2, so these ids miss above and below the range, and
    // the last one matches no command. Neither the selected row nor the programme may move.
    w->quickKeys()->runQuickAction(QStringLiteral("preview:12"));
    w->quickKeys()->runQuickAction(QStringLiteral("air:-1"));
    w->quickKeys()->runQuickAction(QStringLiteral("air:7"));
    w->quickKeys()->runQuickAction(QStringLiteral("no such command"));
    QCOMPARE(w->rundown()->currentRow(), 0);
    QCOMPARE(w->sceneState()->programSceneId(), program);
    // Previewing selects the row without putting it on air, so preview:2 lights up while air:2
    // stays dark until the cut below.
    w->quickKeys()->runQuickAction(QStringLiteral("preview:2"));
    QCOMPARE(w->rundown()->currentRow(), 2);
    QVERIFY(w->quickKeys()->isActionLit(QStringLiteral("preview:2")));
    QVERIFY(!w->quickKeys()->isActionLit(QStringLiteral("air:2")));
    w->quickKeys()->runQuickAction(QStringLiteral("air:2"));
    QCOMPARE(w->sceneState()->programSceneId(), w->sceneState()->scenes()[2].id);
    QVERIFY(w->quickKeys()->isActionLit(QStringLiteral("air:2")));
    // A row that does not exist must answer as unlit, since a key can hold such an id.
    QVERIFY(!w->quickKeys()->isActionLit(QStringLiteral("air:7")));
    QVERIFY(!w->quickKeys()->isActionLit(QStringLiteral("record")));
}

void TestMainWindowQuickKeys::airKeyLightsWhileOnProgram()
{
    Studio s(3);
    auto w = s.window();
    w->quickKeys()->assignQuickKey(0, QStringLiteral("air:0"), QStringLiteral("S1 on air"));
    w->resize(1600, 1000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The keys show in the bar above the mixer while the rundown has risen.
    w->sceneKeys()->setSceneRows(false);
    QTRY_VERIFY(w->quickKeys()->quickKeysWidget()->isVisible());
    // No cut has been made yet: the key lights because the window starts with the first scene on
    // the programme.
    QTRY_VERIFY(keysInOrder(*w)[0]->property("lit").toBool());
    w->sceneState()->cutToRow(1);
    // The light follows the cut with a delay, so the check waits, but no longer than 600 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!keysInOrder(*w)[0]->property("lit").toBool(), 600);
    // Hidden keys are not refreshed.
    w->sceneKeys()->setSceneRows(true);
    QVERIFY(!w->quickKeys()->quickKeysWidget()->isVisible());
    // S1 is on the programme again, so a refresh would light its key. That it is still dark after
    // 400 ms shows that none reached it.
    w->sceneState()->cutToRow(0);
    QTest::qWait(400);
    QVERIFY(!keysInOrder(*w)[0]->property("lit").toBool());
}

void TestMainWindowQuickKeys::mixerCardKeysKeepToTheRight()
{
    Studio s(1);
    auto w = s.window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *tools = w->findChild<QToolButton *>(QStringLiteral("mixerToolsKey"));
    auto *surround = w->findChild<QToolButton *>(QStringLiteral("surroundKey"));
    QVERIFY(tools && surround);
    QWidget *card = tools->parentWidget();
    // The second width shrinks the card, so the keys must also move back to the left. A key 24
    // wide would stand at x 670 in the card of 700 and at 390 in the one of 420. Nothing waits
    // after the resize, so the placing has to happen within it.
    for (int width : {700, 420}) {
        card->resize(width, 200);
        QCOMPARE(tools->x(), width - tools->width() - 6);
        QCOMPARE(surround->x(), tools->x() - surround->width() - 2);
        QCOMPARE(tools->y(), 1);
    }
}

QTEST_MAIN(TestMainWindowQuickKeys)
#include "tst_mainwindowquickkeys.moc"
