// The window's command table: the defaults as built, user keys through the
// settings, binding of menu actions and shortcuts, running by id, and the
// key self-test on the real window.
#include "tests/editor/ui/windowfixture.h"

#include "editor/app/keyboardshortcuts.h"
#include "editor/ui/shell/panelbar.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace editor;

class TstCommandTable : public QObject
{
    Q_OBJECT
private slots:
    void defaultTable();
    void userKeys_data();
    void userKeys();
    void keyboardDialogChoices();
    void secondRegistrationKeepsTheFirst();
    void runById();
    void keyTestOnTheWindow();
    void keyTestKeepsOtherKeys();
};

namespace {

QSet<QString> idsOf(const EditorWindow &w, const QString &group)
{
    QSet<QString> ids;
    for (const EditorCommand &c : w.commandsArea()->commands())
        if (c.group == group)
            ids.insert(c.id);
    return ids;
}

// Looks up one submenu by its object name, montageGroup0 to montageGroup7; null when the button or
// the submenu is not there.
QMenu *montageGroup(EditorWindow &w, int n)
{
    auto *button = w.findChild<QToolButton *>(QStringLiteral("montage"));
    return button ? button->menu()->findChild<QMenu *>(QStringLiteral("montageGroup%1").arg(n)) : nullptr;
}

// Words in brackets come back for a missing menu or entry, so a failed comparison shows which of
// the two was not found.
QString montageText(EditorWindow &w, const QString &id)
{
    QMenu *menu = montageGroup(w, BarsArea::commandMenuGroup(id));
    if (!menu)
        return QStringLiteral("(no menu)");
    // Sent by hand so that whatever the menu does when it opens is done before the text is read,
    // with no popup on the screen.
    emit menu->aboutToShow();
    for (QAction *a : menu->actions())
        if (a->data().toString() == id)
            return a->text();
    return QStringLiteral("(no entry)");
}

} // namespace

void TstCommandTable::defaultTable()
{
    WindowFixture f;
    const EditorWindow &w = f.w();
    // 18 file commands, 46 others and 87 for the montage.
    QCOMPARE(w.commandsArea()->commands().size(), 151);
    QCOMPARE(idsOf(w, QStringLiteral("File and windows")).size(), 18);
    QCOMPARE(idsOf(w, QStringLiteral("Montage")).size(), 87);
    // The first 18 come from the project menu, the montage list comes last.
    for (int i = 0; i < 151; ++i) {
        const QString group = w.commandsArea()->commands().at(i).group;
        // Comparing two truth values tests both ways: the group is there inside the range and
        // nowhere outside it. 64 + 87 = 151, so the montage block runs to the end.
        QCOMPARE(group == QLatin1String("File and windows"), i < 18);
        QCOMPARE(group == QLatin1String("Montage"), i >= 64);
    }
    QSet<QString> ids;
    QHash<QString, QString> owner;
    // Rules for the whole table: an id occurs once, a key belongs to one command, and with nothing
    // stored the keys in force are the defaults.
    for (const EditorCommand &c : w.commandsArea()->commands()) {
        QVERIFY2(!ids.contains(c.id), qPrintable(c.id));
        ids.insert(c.id);
        // Stored keys are text, so the defaults have to survive the way to text and back.
        QCOMPARE(parseKeys(keysText(c.defaultKeys)), c.defaultKeys);
        QCOMPARE(w.commandsArea()->keysFor(c.id), c.defaultKeys);
        for (const QKeySequence &k : c.defaultKeys) {
            const QString text = k.toString(QKeySequence::PortableText);
            QVERIFY2(!owner.contains(text), qPrintable(text + QLatin1Char(' ') + owner.value(text) + QLatin1Char(' ') + c.id));
            owner.insert(text, c.id);
        }
        QVERIFY(!c.text.contains(QLatin1String("...")));
    }
    QCOMPARE(w.commandsArea()->keysFor(QStringLiteral("redo")),
             (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                  QKeySequence(QStringLiteral("Ctrl+Y"))}));
    QVERIFY(w.commandsArea()->commandHasKey(QStringLiteral("zoomIn"), QKeySequence(Qt::Key_Plus)));
    QVERIFY(w.commandsArea()->commandHasKey(QStringLiteral("zoomIn"), QKeySequence(Qt::Key_Equal)));
    QVERIFY(w.commandsArea()->commandHasKey(QStringLiteral("save"), QKeySequence(QStringLiteral("Ctrl+S"))));
    QCOMPARE(w.commandsArea()->command(QStringLiteral("camera3"))->text, QStringLiteral("Switch to camera 3"));
    QCOMPARE(BarsArea::commandMenuGroup(QStringLiteral("rippleStart")), 0);
    QCOMPARE(BarsArea::commandMenuGroup(QStringLiteral("addSubtitle")), 5);
    QCOMPARE(BarsArea::commandMenuGroup(QStringLiteral("fullScreen")), 7);
    QCOMPARE(BarsArea::commandMenuGroup(QStringLiteral("unknown")), 7);
    int inMenus = 0;
    // The sum over the eight submenus has to equal the number of montage commands; a missing
    // entry, an extra one or a separator would change it.
    for (int n = 0; n < 8; ++n)
        inMenus += montageGroup(f.w(), n)->actions().size();
    QCOMPARE(inMenus, 87);
    // The montage menu keeps the dots that the command's text drops.
    QCOMPARE(montageText(f.w(), QStringLiteral("speed")), QStringLiteral("Speed / duration...\tCtrl+R"));
    QCOMPARE(montageText(f.w(), QStringLiteral("reverse")), QStringLiteral("Play backwards"));
}

using Check = std::function<void(WindowFixture &)>;

// Every row stores text under one command id and carries its own check. userKeys runs the check
// twice, on the rebound window and after reopening, so a check must leave the keys as they are and
// ask the fixture for the window each time.
void TstCommandTable::userKeys_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Check>("check");
    QTest::newRow("two keys run one command")
        << "rippleStart"
        << "Q|Ctrl+B" << Check([](WindowFixture &f) {
               QVERIFY(f.w().commandsArea()->commandHasKey(QStringLiteral("rippleStart"),
                                                           QKeySequence(QStringLiteral("Q"))));
               QVERIFY(f.w().commandsArea()->commandHasKey(QStringLiteral("rippleStart"),
                                                           QKeySequence(QStringLiteral("Ctrl+B"))));
               QCOMPARE(f.w().commandsArea()->command(QStringLiteral("rippleStart"))->shortcuts.size(), 2);
           });
    QTest::newRow("an empty value removes every key")
        << "toolBlade"
        << "" << Check([](WindowFixture &f) {
               // An empty stored value means no keys at all; only a missing setting means the
               // defaults. The letter on the rail key goes too.
               QVERIFY(!f.w().commandsArea()->commandHasKey(QStringLiteral("toolBlade"),
                                                            QKeySequence(QStringLiteral("B"))));
               QVERIFY(f.w().commandsArea()->command(QStringLiteral("toolBlade"))->shortcuts.isEmpty());
               QVERIFY(f.w().bars()->railKeys().at(1)->keyText.isEmpty());
           });
    QTest::newRow("a rebound menu command")
        << "save"
        << "F2" << Check([](WindowFixture &f) {
               // This command has a menu action, so its key sits on the action; the loop below
               // makes sure that no separate shortcut object answers to the old one.
               QAction *save = f.w().commandsArea()->command(QStringLiteral("save"))->menuAction;
               QCOMPARE(save->shortcut(), QKeySequence(QStringLiteral("F2")));
               QVERIFY(!f.w().commandsArea()->commandHasKey(QStringLiteral("save"),
                                                            QKeySequence(QStringLiteral("Ctrl+S"))));
               // Nothing else took the old key either.
               for (QShortcut *s : f.w().findChildren<QShortcut *>())
                   QVERIFY(s->key() != QKeySequence(QStringLiteral("Ctrl+S")));
           });
    QTest::newRow("the montage menu shows the new first key")
        << "rippleStart" << "Ctrl+B|Q" << Check([](WindowFixture &f) {
               // Of the two keys only the first in stored order is shown.
               QCOMPARE(montageText(f.w(), QStringLiteral("rippleStart")),
                        QStringLiteral("Ripple trim the start to the playhead\tCtrl+B"));
           });
    QTest::newRow("blanks and empty parts parse away")
        << "cutAll"
        << " Ctrl+K ||  X " << Check([](WindowFixture &f) {
               // The text splits at the bars into " Ctrl+K ", an empty part and "  X "; trimmed
               // and without the empty part, that leaves Ctrl+K and X, in that order.
               QCOMPARE(f.w().commandsArea()->keysFor(QStringLiteral("cutAll")),
                        (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+K")),
                                             QKeySequence(QStringLiteral("X"))}));
           });
    QTest::newRow("the tool rail shows a rebound key") << "toolBlade" << "Q" << Check([](WindowFixture &f) {
        QCOMPARE(f.w().bars()->railKeys().at(1)->keyText, QStringLiteral("Q"));
        QCOMPARE(f.w().bars()->railKeys().at(0)->keyText, QStringLiteral("V"));
    });
}

void TstCommandTable::userKeys()
{
    QFETCH(QString, id);
    QFETCH(QString, stored);
    QFETCH(Check, check);
    WindowFixture f;
    // Writing the setting directly goes past the commands area, so applyShortcuts has to read it
    // in.
    f.w().editorSettings().setValue(QStringLiteral("keyboard/") + id, stored);
    f.w().commandsArea()->applyShortcuts();
    check(f);
    // A fresh window on the same folder binds the stored keys at once.
    f.open();
    check(f);
}

void TstCommandTable::keyboardDialogChoices()
{
    WindowFixture f;
    CommandKeys keys;
    // The map starts with the defaults of all commands, so just the changes made below should end
    // up in the settings.
    for (const EditorCommand &c : f.w().commandsArea()->commands())
        keys.insert(c.id, c.defaultKeys);
    keys[QStringLiteral("marker")] = {QKeySequence(QStringLiteral("F3"))};
    // A command absent from the map is treated as having no keys, not as unchanged.
    keys.remove(QStringLiteral("snap"));
    // A binding stored earlier; the map holds the default for undo, so storing it has to clear
    // this setting.
    f.w().editorSettings().setValue(QStringLiteral("keyboard/undo"), QStringLiteral("F4"));
    f.w().commandsArea()->storeKeyboardShortcuts(keys);
    const QSettings &s = f.w().editorSettings();
    QVERIFY(!s.contains(QStringLiteral("keyboard/undo")));
    QCOMPARE(s.value(QStringLiteral("keyboard/marker")).toString(), QStringLiteral("F3"));
    // value() gives an empty string for a missing setting as well, so contains() is needed to show
    // that the empty choice was really stored; without the setting, snap would get its default key
    // back.
    QVERIFY(s.contains(QStringLiteral("keyboard/snap")));
    QCOMPARE(s.value(QStringLiteral("keyboard/snap")).toString(), QString());
    QVERIFY(f.w().commandsArea()->commandHasKey(QStringLiteral("marker"), QKeySequence(QStringLiteral("F3"))));
    QVERIFY(f.w().bars()->magnetKey()->keyText.isEmpty());
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Keyboard shortcuts saved"));
    int stored = 0;
    for (const QString &k : s.allKeys())
        stored += k.startsWith(QLatin1String("keyboard/"));
    // marker and snap; each matching name adds 1, since true counts as 1.
    QCOMPARE(stored, 2);
}

void TstCommandTable::secondRegistrationKeepsTheFirst()
{
    WindowFixture f;
    bool ran = false;
    // Same id as a command already in the table: its size, text and key must stay, and running the
    // id adds a marker instead of calling the new function.
    f.w().commandsArea()->addCommand(
        QStringLiteral("marker"), QStringLiteral("Other"), QStringLiteral("Other"),
        {QKeySequence(QStringLiteral("F8"))}, [&ran] { ran = true; }, nullptr);
    QCOMPARE(f.w().commandsArea()->commands().size(), 151);
    QCOMPARE(f.w().commandsArea()->command(QStringLiteral("marker"))->text, QStringLiteral("Add a marker"));
    QCOMPARE(f.w().commandsArea()->keysFor(QStringLiteral("marker")),
             QList<QKeySequence>{QKeySequence(QStringLiteral("M"))});
    f.w().runCommand(QStringLiteral("marker"));
    QVERIFY(!ran);
    QCOMPARE(f.w().undoArea()->project().markers.size(), 1);
}

void TstCommandTable::runById()
{
    WindowFixture f;
    QVERIFY(f.w().commandsArea()->hasCommand(QStringLiteral("videoTrack")));
    QVERIFY(f.w().commandsArea()->hasCommand(QStringLiteral("audioTrack")));
    // Track commands run by id without an entry in the table, so command() gives null where
    // hasCommand() is true. Callers must not take one for the other.
    QVERIFY(!f.w().commandsArea()->command(QStringLiteral("videoTrack")));
    QVERIFY(!f.w().commandsArea()->hasCommand(QStringLiteral("noSuchCommand")));
    const qsizetype video = f.w().undoArea()->project().trackIds(0).size();
    const qsizetype audio = f.w().undoArea()->project().trackIds(1).size();
    f.w().runCommand(QStringLiteral("videoTrack"));
    QCOMPARE(f.w().undoArea()->project().trackIds(0).size(), video + 1);
    QCOMPARE(f.w().undoArea()->project().trackIds(1).size(), audio);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Add track"));
    // Adding the track is a single undo step; the unknown id below adds none.
    QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    // Unknown ids do nothing.
    f.w().runCommand(QStringLiteral("noSuchCommand"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    // A tool command clicks its rail key.
    f.w().runCommand(QStringLiteral("toolRipple"));
    // The rail position is also the tool number, 4 here, and choosing it leaves the select key at
    // 0 unchecked.
    QCOMPARE(f.w().panels()->timeline()->tool(), 4);
    QVERIFY(f.w().bars()->railKeys().at(4)->isChecked());
    QVERIFY(!f.w().bars()->railKeys().at(0)->isChecked());
}

void TstCommandTable::keyTestOnTheWindow()
{
    WindowFixture f;
    QCOMPARE(f.w().bars()->runKeyTest(), QStringList());
    // The defaults are back, so a second run is the same.
    QCOMPARE(f.w().bars()->runKeyTest(), QStringList());
    // The runs leave no setting behind, and both the binding and the letter on the rail are the
    // default again.
    QVERIFY(!f.w().editorSettings().contains(QStringLiteral("keyboard/toolBlade")));
    QVERIFY(f.w().commandsArea()->commandHasKey(QStringLiteral("toolBlade"), QKeySequence(QStringLiteral("B"))));
    QCOMPARE(f.w().bars()->railKeys().at(1)->keyText, QStringLiteral("B"));
}

void TstCommandTable::keyTestKeepsOtherKeys()
{
    WindowFixture f;
    f.w().editorSettings().setValue(QStringLiteral("keyboard/marker"), QStringLiteral("F9"));
    // The user's own binding of a command the test rebinds is kept aside while
    // the test runs from the defaults, and comes back afterwards.
    f.w().editorSettings().setValue(QStringLiteral("keyboard/save"), QStringLiteral("F7"));
    // Both settings are bound before the test starts, so that it begins from the user's keys and
    // not from the defaults.
    f.w().commandsArea()->applyShortcuts();
    const QStringList failures = f.w().bars()->runKeyTest();
    QCOMPARE(failures, QStringList());
    QCOMPARE(f.w().editorSettings().value(QStringLiteral("keyboard/marker")).toString(), QStringLiteral("F9"));
    QCOMPARE(f.w().editorSettings().value(QStringLiteral("keyboard/save")).toString(), QStringLiteral("F7"));
    // The setting alone is not enough: the key has to be bound again as well.
    QVERIFY(f.w().commandsArea()->commandHasKey(QStringLiteral("save"), QKeySequence(QStringLiteral("F7"))));
}

QTEST_MAIN(TstCommandTable)
#include "tst_commandtable.moc"
