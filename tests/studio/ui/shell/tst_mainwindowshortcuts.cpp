// The studio's command table and its shortcuts in the main window, driven by
// real key presses on the shown window.
#include "studio/app/database.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocommands.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/ui/content/playoutwindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/tempdatadir.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Each test fills a temporary database with scenes, opens the main window on it, sends real key
// presses and reads back what changed. The scenes and the user's own keys are written before
// shown() creates the window, so the window starts with them in place. Results are read through
// the window's areas: the scene state tells what is on program, the rundown tells the previewed
// row, and the shortcuts area gives the commands' shortcuts and buttons. The window keeps working
// on the Studio's database, so the Studio is a local declared before the window and is destroyed
// after it.
struct Studio
{
    // Declared before the database, so that on destruction the database goes first, while its
    // folder's object still exists.
    testsupport::TempDataDir dir;
    Database db;
    // Scene ids in the order of their rows: ids[0] is S1 at row 0, so a test that selects row 1
    // expects ids[1] on program.
    QList<qint64> ids;
    explicit Studio(int scenes, const QJsonObject &keys = {})
    {
        QVERIFY(db.open(dir.path(), nullptr));
        for (int i = 1; i <= scenes; ++i)
            ids.append(db.addScene(QStringLiteral("S%1").arg(i)));
        // Without keys the setting isn't written at all, which is how a test gets the default
        // keys. With them it holds one compact JSON object from command id to key, such as
        // {"cut":"X"}.
        if (!keys.isEmpty())
            db.setSetting(QStringLiteral("ui/shortcuts"),
                          QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact)));
    }
    std::unique_ptr<MainWindow> shown()
    {
        auto w = std::make_unique<MainWindow>(&db);
        w->show();
        w->activateWindow();
        // Window shortcuts fire only in an active window, so a press sent too early would be lost.
        // A timeout can only warn here: QVERIFY returns no value on failure, and this method has
        // to return a pointer.
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("the window did not become active");
        return w;
    }
};

} // namespace

class TestMainWindowShortcuts : public QObject
{
    Q_OBJECT
private slots:
    void theTable();
    void freshStudioKeys();
    void sceneKeys();
    void fadeAndLibraryKeys();
    void windowKeysBesideItsToolWindows();
    void itemKeysStayWithTheFocusedList_data();
    void itemKeysStayWithTheFocusedList();
    void userKeys_data();
    void userKeys();
    void disabledButtonIgnoresItsKey();
    void runCommandForms();
    void subtitleAndStoryKeys_data();
    void subtitleAndStoryKeys();
    void quitKeyClosesTheWindow();
};

void TestMainWindowShortcuts::theTable()
{
    const QList<StudioCommand> &table = studioCommands();
    // The size comes first because a failed QCOMPARE leaves the test, which keeps the fixed
    // indexes below within the table. Those indexes pin the order too: a row inserted before 44
    // fails here even when the total is adjusted.
    QCOMPARE(table.size(), 70);
    QCOMPARE(QLatin1String(table.first().id), QLatin1String("cut"));
    QCOMPARE(QLatin1String(table[44].id), QLatin1String("vcamShot1"));
    QCOMPARE(QLatin1String(table[49].defaultKey), QLatin1String("Alt+6"));
    QCOMPARE(QLatin1String(table.last().id), QLatin1String("donationsWindow"));
    QCOMPARE(QLatin1String(table.last().defaultKey), QLatin1String(""));
    const QStringList ids = studioCommandIds();
    // Fewer ids than table rows: "settings" is held back here, and "quit" in the last test.
    QCOMPARE(ids.size(), 50);
    QVERIFY(!ids.contains(QStringLiteral("settings")));
    // A set drops repeats, so 70 entries from 70 rows mean that no two commands share an id.
    QSet<QString> unique;
    for (const StudioCommand &c : table)
        unique.insert(QLatin1String(c.id));
    QCOMPARE(unique.size(), 70);
}

void TestMainWindowShortcuts::freshStudioKeys()
{
    Studio s(3);
    auto w = s.shown();
    QCOMPARE(w->shortcuts()->commandShortcut(QStringLiteral("cut"))->key(), QKeySequence(Qt::Key_Space));
    // The cut takes what is in preview, so the second scene is selected first.
    w->sceneState()->selectRow(1);
    QTest::keyClick(w.get(), Qt::Key_Space);
    QTRY_COMPARE(w->sceneState()->programSceneId(), s.ids[1]); // Space cuts
    QTest::keyClick(w.get(), Qt::Key_B);
    // Checked straight after the press with no waiting, so the button has to change within the
    // key's own handling.
    QVERIFY(w->shortcuts()->commandButtons().value(QStringLiteral("ftb"))->isChecked()); // B toggles fade to black
    QTest::keyClick(w.get(), Qt::Key_B);
    QVERIFY(!w->shortcuts()->commandButtons().value(QStringLiteral("ftb"))->isChecked());

    w->sceneState()->selectRow(2);
    QTest::keyClick(w.get(), Qt::Key_PageDown); // wraps from the last row to the first
    QCOMPARE(w->rundown()->currentRow(), 0);
    // The same wrap backwards: from row 0 to row 2, the last of three.
    QTest::keyClick(w.get(), Qt::Key_PageUp);
    QCOMPARE(w->rundown()->currentRow(), 2);
}

void TestMainWindowShortcuts::sceneKeys()
{
    Studio s(4);
    auto w = s.shown();
    // A digit counts from 1 and rows from 0, so key 3 previews row 2. With Ctrl the same digit
    // puts the scene on program, so Ctrl+4 gives ids[3].
    QTest::keyClick(w.get(), Qt::Key_3);
    QCOMPARE(w->rundown()->currentRow(), 2);
    QTest::keyClick(w.get(), Qt::Key_5); // four scenes: nothing
    QCOMPARE(w->rundown()->currentRow(), 2);
    QTest::keyClick(w.get(), Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[3]);
    // A fifth scene would be row 4, beyond 0 to 3, so program keeps the scene that Ctrl+4 put
    // there.
    QTest::keyClick(w.get(), Qt::Key_5, Qt::ControlModifier);
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[3]);
}

// F fades and T takes library slot 1; a scene key does nothing while a take runs.
void TestMainWindowShortcuts::fadeAndLibraryKeys()
{
    Studio s(3);
    auto w = s.shown();
    // Kept for the check after the fade: had ids[1] been on program from the start, finding it
    // there would prove nothing.
    const qint64 before = w->sceneState()->programSceneId();
    w->sceneState()->selectRow(1);
    QTest::keyClick(w.get(), Qt::Key_F);
    // The fade has to be running already when the next key arrives, or Ctrl+3 would be an ordinary
    // cut to ids[2].
    QVERIFY(w->sceneState()->takeRunning());
    QTest::keyClick(w.get(), Qt::Key_3, Qt::ControlModifier);
    QVERIFY(w->sceneState()->programSceneId() != s.ids[2]);
    QTRY_VERIFY_WITH_TIMEOUT(!w->sceneState()->takeRunning(), 5000);
    // Looked at again once the take is over: the ignored Ctrl+3 has neither replaced the fade's
    // target nor been kept for later.
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[1]);
    QVERIFY(before != s.ids[1]);

    // The library take starts only after the fade has ended, and from another row, so that its
    // result differs from the scene now on program.
    w->sceneState()->selectRow(2);
    QTest::keyClick(w.get(), Qt::Key_T);
    QVERIFY(w->sceneState()->takeRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!w->sceneState()->takeRunning(), 5000);
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[2]);
}

// With one of the studio's tool windows in front, the studio's keys still act.
void TestMainWindowShortcuts::windowKeysBesideItsToolWindows()
{
    Studio s(3);
    auto w = s.shown();
    // Either tool window will do; the playout window is preferred. The cast gives both branches of
    // the conditional one common type.
    QWidget *tool = w->playoutWindow() ? static_cast<QWidget *>(w->playoutWindow()) : w->sourcesWindow();
    QVERIFY(tool);
    w->openToolWindow(tool);
    // It has to be a top-level window of its own. As a child of the main window it would share
    // that window's shortcuts and the test would show nothing.
    QVERIFY(tool->isWindow());
    QApplication::setActiveWindow(tool);
    QVERIFY(QTest::qWaitForWindowActive(tool));
    // Sent to the tool window and not to the main one; Ctrl+2 must still put row 1 on program.
    QTest::keyClick(tool, Qt::Key_2, Qt::ControlModifier);
    QTRY_COMPARE(w->sceneState()->programSceneId(), s.ids[1]);
}

void TestMainWindowShortcuts::itemKeysStayWithTheFocusedList_data()
{
    QTest::addColumn<QString>("key");
    for (const char *key : {"Down", "Up", "Return", "Delete", "End", "Ctrl+C"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

// A command given a key a list or slider keeps for its own items runs from
// the window, never from such a widget with the focus.
void TestMainWindowShortcuts::itemKeysStayWithTheFocusedList()
{
    QFETCH(QString, key);
    // The tested key replaces Space for the cut, so one and the same press can be tried on the
    // list and then on the window.
    Studio s(3, QJsonObject{{"cut", key}});
    auto w = s.shown();
    QSignalSpy cut(w->shortcuts()->commandShortcut(QStringLiteral("cut")), &QShortcut::activated);
    const QKeySequence sequence(key);
    // Each row's key is a single press, so the first combination is the whole sequence. It is
    // split because keyClick takes key and modifiers apart: Ctrl+C becomes C with the Control
    // modifier.
    const QKeyCombination pressed = sequence[0];
    // A list of the window's, else a slider: widgets with items of their own.
    QWidget *list = nullptr;
    // The first match is kept, as the later rounds see list already set. The rundown is passed
    // over, and so are the scroll bars below, which are sliders by class.
    for (QAbstractItemView *l : w->findChildren<QAbstractItemView *>())
        if (!list && l != w->rundown() && l->isVisible() && l->focusPolicy() != Qt::NoFocus)
            list = l;
    for (QAbstractSlider *l : w->findChildren<QAbstractSlider *>())
        if (!list && l->isVisible() && l->focusPolicy() != Qt::NoFocus && !qobject_cast<QScrollBar *>(l))
            list = l;
    QVERIFY(list);
    list->setFocus(Qt::OtherFocusReason);
    // Without the focus in place, a count of zero would say nothing about a focused list.
    QVERIFY(QTest::qWaitFor([list] { return list->hasFocus(); }, 5000));
    QTest::keyClick(list, pressed.key(), pressed.keyboardModifiers());
    QCOMPARE(cut.size(), 0);
    // The same key again from the window itself. The single activation shows that the shortcut was
    // live, and that the zero above was the list's doing.
    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w.get(), pressed.key(), pressed.keyboardModifiers());
    QCOMPARE(cut.size(), 1);
}

void TestMainWindowShortcuts::userKeys_data()
{
    QTest::addColumn<QJsonObject>("keys");
    QTest::addColumn<bool>("cutRuns");
    QTest::addColumn<int>("pressed");
    QTest::newRow("default Space") << QJsonObject{} << true << int(Qt::Key_Space);
    QTest::newRow("emptied: no key") << QJsonObject{{"cut", ""}} << false << int(Qt::Key_Space);
    QTest::newRow("moved to X") << QJsonObject{{"cut", "X"}} << false << int(Qt::Key_Space);
    // Only Fade is stored, so the cut keeps its default Space and two commands claim one key.
    // Neither may run, since the press can't tell which was meant.
    QTest::newRow("Space shared with Fade: neither") << QJsonObject{{"fade", "Space"}} << false << int(Qt::Key_Space);
    // The same clash with Move's default key. The cut isn't involved, so cutRuns is false simply
    // because its key isn't pressed.
    QTest::newRow("M given to Fade: neither it nor Move") << QJsonObject{{"fade", "M"}} << false << int(Qt::Key_M);
}

void TestMainWindowShortcuts::userKeys()
{
    QFETCH(QJsonObject, keys);
    QFETCH(bool, cutRuns);
    QFETCH(int, pressed);
    Studio s(2, keys);
    auto w = s.shown();
    // The spies count activations of the shortcuts and not scene changes, so a command that ran
    // without visible effect would be noticed as well.
    QSignalSpy cut(w->shortcuts()->commandShortcut(QStringLiteral("cut")), &QShortcut::activated);
    QSignalSpy fade(w->shortcuts()->commandShortcut(QStringLiteral("fade")), &QShortcut::activated);
    QSignalSpy move(w->shortcuts()->commandShortcut(QStringLiteral("move")), &QShortcut::activated);
    QTest::keyClick(w.get(), Qt::Key(pressed));
    QCOMPARE(cut.size(), cutRuns ? 1 : 0);
    QCOMPARE(fade.size(), 0);
    QCOMPARE(move.size(), 0);
    // For the moved key alone, X has to run the cut. The total is 1 because Space added nothing
    // before it.
    if (keys.value(QStringLiteral("cut")).toString() == QLatin1String("X")) {
        QTest::keyClick(w.get(), Qt::Key_X);
        QCOMPARE(cut.size(), 1);
    }
}

void TestMainWindowShortcuts::disabledButtonIgnoresItsKey()
{
    Studio s(2);
    auto w = s.shown();
    QAbstractButton *cut = w->shortcuts()->commandButtons().value(QStringLiteral("cut"));
    QVERIFY(cut);
    // With row 1 selected, a key that was obeyed would put ids[1] on program, which is what the
    // last check rules out.
    w->sceneState()->selectRow(1);
    cut->setEnabled(false);
    QTest::keyClick(w.get(), Qt::Key_Space);
    QVERIFY(w->sceneState()->programSceneId() != s.ids[1]);
}

void TestMainWindowShortcuts::runCommandForms()
{
    Studio s(3);
    auto w = s.shown();
    // The number after the colon is a row counted from 0, unlike the digit keys: "preview:2"
    // selects row 2, as key 3 does.
    QVERIFY(w->shortcuts()->runCommand(QStringLiteral("preview:2")));
    QCOMPARE(w->rundown()->currentRow(), 2);
    QVERIFY(w->shortcuts()->runCommand(QStringLiteral("air:1")));
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[1]);
    QVERIFY(w->shortcuts()->runCommand(QStringLiteral("clockOnAir")));
    QVERIFY(w->settingsArea()->settings().clockOnAir);
    // An unknown id is reported by the return value.
    QVERIFY(!w->shortcuts()->runCommand(QStringLiteral("noSuchCommand")));
}

void TestMainWindowShortcuts::subtitleAndStoryKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("presses");
    QTest::addColumn<bool>("onAir");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QList<int>>("steps");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("U: subtitles on air") << int(Qt::Key_U) << none << 1 << true << -1 << false << QList<int>{};
    QTest::newRow("U twice: off again") << int(Qt::Key_U) << none << 2 << false << -1 << false << QList<int>{};
    // The current subtitle is -1 until the first step, so two presses go from -1 to 0 and then to
    // 1.
    QTest::newRow(".: next subtitle") << int(Qt::Key_Period) << none << 2 << false << 1 << false << QList<int>{};
    QTest::newRow(",: clear") << int(Qt::Key_Comma) << none << 1 << false << -1 << true << QList<int>{};
    // One signal for each press, carrying 1 for forward; the row below expects -1 for back.
    QTest::newRow("Shift+PgDown: next story")
        << int(Qt::Key_PageDown) << shift << 2 << false << -1 << false << QList<int>{1, 1};
    QTest::newRow("Shift+PgUp: previous story")
        << int(Qt::Key_PageUp) << shift << 1 << false << -1 << false << QList<int>{-1};
}

// Each key reaches its window and nothing else: the Shift story keys leave
// Preview where it is although PgDown/PgUp alone step it.
void TestMainWindowShortcuts::subtitleAndStoryKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, presses);
    QFETCH(bool, onAir);
    QFETCH(int, current);
    QFETCH(bool, cleared);
    QFETCH(QList<int>, steps);
    Studio s(3);
    auto w = s.shown();
    // The middle of three rows, so that a stray step of Preview in either direction would show as
    // row 0 or 2.
    w->sceneState()->selectRow(1);
    QVERIFY(w->graphics()->titlesWindow() && w->newsroomLink()->newsroomWindow());
    SubtitlesPanel *panel = w->graphics()->titlesWindow()->subtitlesPanel();
    QVERIFY(panel);
    // Loaded before the presses, so that the next-subtitle key has three lines to step through.
    panel->loadText(QStringLiteral("One\nTwo\nThree"), QStringLiteral("keys.txt"));
    QSignalSpy stepped(w->newsroomLink()->newsroomWindow(), &NewsroomWindow::storyStepRequested);
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(w.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(panel->isOnAir(), onAir);
    QCOMPARE(panel->current(), current);
    QCOMPARE(panel->cleared(), cleared);
    // Collected as a list, so that the number of steps, their order and their direction are
    // compared together.
    QList<int> got;
    for (const QList<QVariant> &args : stepped)
        got.append(args.at(0).toInt());
    QCOMPARE(got, steps);
    QCOMPARE(w->rundown()->currentRow(), 1);
}

void TestMainWindowShortcuts::quitKeyClosesTheWindow()
{
    Studio s(2);
    auto w = s.shown();
    QCOMPARE(w->shortcuts()->commandShortcut(QStringLiteral("quit"))->key(), QKeySequence(QStringLiteral("Ctrl+Q")));
    // Not a key of the remote or the macros: only the operator at the window quits.
    QVERIFY(!studioCommandIds().contains(QStringLiteral("quit")));
    QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
    // Polled, as the window may close only after the press has been handled.
    QTRY_VERIFY(!w->isVisible());
}

QTEST_MAIN(TestMainWindowShortcuts)
#include "tst_mainwindowshortcuts.moc"
