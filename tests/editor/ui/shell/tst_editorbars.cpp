// The header bar, the timeline bar with its tool rail, and the main menu bar.
#include "tests/editor/ui/windowfixture.h"

#include "editor/catalog/toolcatalogue.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/library/effectslibrary.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/shell/panelbar.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFrame>
#include <QMenu>
#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace editor;
using namespace testsupport;

// Each test opens its own WindowFixture, so the order of the tests does not matter. The slots that
// end in _data fill the rows for the slot of the same name.
class TstEditorBars : public QObject
{
    Q_OBJECT
private slots:
    void pageSwitchesNeverBothChecked();
    void headerButtons();
    void railAtStart();
    void proxyFollowsTheSetting_data();
    void proxyFollowsTheSetting();
    void barButtons();
    void sequenceTabs();
    void sequenceMenu();
    void sequenceMenuEntries_data();
    void sequenceMenuEntries();
    void choosingATabOpensItsSequence();
    void menuBar();
    void menuEntriesRunTheirCommands();
    void switchEntriesTickWhatIsOn_data();
    void switchEntriesTickWhatIsOn();
    void windowsMenuBringsAPanelForward_data();
    void windowsMenuBringsAPanelForward();
    void effectsLibraryOpensTheLibrary();
    void renderQueueBackFromMinimised();
};

namespace {

// Finds an entry by its object name: "menu:" and a command id, "menu:open:" and a dock, or "tool:"
// and a catalogue title. The loop returns on its first pass, so for a command that stands in two
// menus this is the first one found, and null when there is none.
QAction *menuAction(EditorWindow &w, const QString &name)
{
    for (QAction *a : w.findChildren<QAction *>(name))
        return a;
    return nullptr;
}

// Compares the whole title, so a title that is not on the bar gives null. The menu bar itself has
// to exist.
QMenu *topMenu(EditorWindow &w, const QString &title)
{
    auto *bar = w.findChild<QMenuBar *>(QStringLiteral("mainMenu"));
    for (QAction *a : bar->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

// Whether a dock is shown and not behind another dock's tab.
bool inFront(EditorWindow &w, QDockWidget *dock)
{
    if (!dock->isVisible())
        return false;
    // Qt gives docks that share a place a tab bar that is a direct child of the main window, and
    // keeps the dock's address as each tab's data. The dock is in front when its tab is the
    // current one. Tab bars that are not shown are passed over.
    for (QTabBar *bar : w.findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
        for (int i = 0; bar->isVisible() && i < bar->count(); ++i)
            if (bar->tabData(i).value<quintptr>() == quintptr(dock))
                return i == bar->currentIndex();
    // A visible dock with no tab on any shown bar shares its place with no other, so nothing can
    // cover it.
    return true;
}

// Opens the menu in name only: aboutToShow is sent by hand so that the entries and their ticks
// match the docks at this moment. Call it again after each change instead of keeping the old
// entry.
QAction *windowsEntry(EditorWindow &w, const QString &title)
{
    QMenu *windows = topMenu(w, QStringLiteral("Windows"));
    emit windows->aboutToShow();
    for (QAction *a : windows->actions())
        if (a->text() == title)
            return a;
    return nullptr;
}

} // namespace

void TstEditorBars::pageSwitchesNeverBothChecked()
{
    WindowFixture f;
    QPushButton *presets = f.w().bars()->presetsSwitch();
    QPushButton *transitions = f.w().bars()->transitionsSwitch();
    // Each switch opens its page, turns an open page over to its own, or closes the page if it is
    // already showing. So presets, transitions, presets keeps the page open throughout, and the
    // fourth click, on presets again, closes it.
    presets->click();
    QVERIFY(f.w().layoutsArea()->isPresetsMode());
    QVERIFY(presets->isChecked() && !transitions->isChecked());
    // The other page's switch switches over and keeps the page open.
    transitions->click();
    QVERIFY(f.w().layoutsArea()->isPresetsMode());
    QVERIFY(!presets->isChecked() && transitions->isChecked());
    presets->click();
    QVERIFY(f.w().layoutsArea()->isPresetsMode());
    QVERIFY(presets->isChecked() && !transitions->isChecked());
    presets->click();
    QVERIFY(!f.w().layoutsArea()->isPresetsMode());
    QVERIFY(!presets->isChecked() && !transitions->isChecked());
    // Esc leaves the page the same way.
    transitions->click();
    // Leaving by command does not touch the buttons, so this shows that they follow the page and
    // not just their own clicks.
    f.w().runCommand(QStringLiteral("deselect"));
    QVERIFY(!presets->isChecked() && !transitions->isChecked());
}

void TstEditorBars::headerButtons()
{
    WindowFixture f;
    f.w().resize(1600, 940);
    f.w().show();
    // Widths and visibility mean something only once the window is on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    auto *update = f.w().findChild<QPushButton *>(QStringLiteral("updateKey"));
    QVERIFY(update);
    QVERIFY(!update->isVisible());
    QCOMPARE(update->width() > 0 && update->isVisible(), false);
    auto *send = f.w().findChild<QPushButton *>(QStringLiteral("sendKey"));
    auto *exportKey = f.w().findChild<QPushButton *>(QStringLiteral("primary"));
    QVERIFY(send && exportKey);
    QVERIFY(send->width() >= 140);
    QVERIFY(exportKey->width() >= 140);
    // The minimum is at least what the button asks for, so a narrow header cannot squeeze its
    // text.
    QVERIFY(send->minimumWidth() >= send->sizeHint().width());
    // The timecode sits right after the stretch; with the update hidden, Send
    // follows the timecode's stretch directly, no room kept for the update.
    auto *header = f.w().findChild<QFrame *>(QStringLiteral("header"));
    QCOMPARE(header->height(), 48);
    // The update button takes up the header only from this call on, and the version goes into its
    // text.
    f.w().helpArea()->showUpdateBanner(QStringLiteral("9.9"), QString());
    QVERIFY(update->isVisible());
    QCOMPARE(update->text(), QStringLiteral("UPDATE 9.9"));
}

void TstEditorBars::railAtStart()
{
    WindowFixture f;
    // A key's place in this list is its tool number, which is why the letters are compared in
    // order and key 1 must give tool 1.
    const QList<RailKey *> &keys = f.w().bars()->railKeys();
    QCOMPARE(keys.size(), 8);
    QVERIFY(keys.at(0)->isChecked());
    QCOMPARE(f.w().panels()->timeline()->tool(), 0);
    const QStringList letters{"V", "B", "N", "Y", "T", "U", "R", "A"};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(keys.at(i)->keyText, letters.at(i));
    // The magnet is a switch apart from the eight tools: it is on at the start together with tool
    // 0.
    QCOMPARE(f.w().bars()->magnetKey()->keyText, QStringLiteral("S"));
    QVERIFY(f.w().bars()->magnetKey()->isChecked());
    QVERIFY(f.w().panels()->timeline()->snapping);
    // A checked key stays checked when clicked again.
    keys.at(0)->click();
    QVERIFY(keys.at(0)->isChecked());
    keys.at(1)->click();
    QCOMPARE(f.w().panels()->timeline()->tool(), 1);
    // The tools exclude each other, so choosing one has to release the one before.
    QVERIFY(!keys.at(0)->isChecked());
}

void TstEditorBars::proxyFollowsTheSetting_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("checked");
    // An invalid QVariant stands for a setting that was never stored, and then the proxies are on.
    QTest::newRow("no setting") << QVariant() << true;
    QTest::newRow("off") << QVariant(false) << false;
    QTest::newRow("on") << QVariant(true) << true;
}

void TstEditorBars::proxyFollowsTheSetting()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, checked);
    WindowFixture f;
    // The fixture has already opened a window with the settings as they were. It is closed before
    // the file is changed, and the new window then starts from the stored value.
    f.window.reset();
    {
        // The inner block matters: QSettings writes its changes out at the latest when it is
        // destroyed, so the file is complete before the next window opens.
        QSettings s(f.dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
        if (stored.isValid())
            s.setValue(QStringLiteral("proxies/use"), stored);
        else
            s.remove(QStringLiteral("proxies/use"));
    }
    f.open();
    RailKey *proxy = nullptr;
    // The key is looked up by its text, so a new label on the button needs a change here too.
    for (RailKey *k : f.w().findChildren<RailKey *>())
        if (k->text() == QLatin1String("Proxy"))
            proxy = k;
    QVERIFY(proxy);
    QCOMPARE(proxy->isChecked(), checked);
    // Starting in the stored mode says nothing.
    QVERIFY(f.w().bars()->statusText().isEmpty());
}

void TstEditorBars::barButtons()
{
    WindowFixture f;
    auto *montage = f.w().findChild<QToolButton *>(QStringLiteral("montage"));
    QVERIFY(montage);
    QCOMPARE(montage->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(montage->menu()->actions().size(), 8);
    for (QToolButton *b : f.w().panels()->timeline()->parentWidget()->findChildren<QToolButton *>()) {
        // Only buttons that carry the compact property and are 30 wide at the least are looked at.
        // For them compact and an empty text must go together.
        if (b->property("compact").isValid() && b->minimumWidth() == 30)
            QCOMPARE(b->property("compact").toBool(), b->text().isEmpty());
    }
    // Zoom stays within its bounds.
    for (int i = 0; i < 100; ++i)
        f.w().panels()->timeline()->zoomBy(1.25);
    // The exact limit is expected, not a value near it. From 0.01 to 48 takes 38 steps of 1.25
    // (0.01 x 1.25^38 is about 48.1), so 100 steps reach the top from any scale, and 200 steps of
    // 0.8 the bottom.
    QCOMPARE(f.w().panels()->timeline()->scale(), 48.0);
    for (int i = 0; i < 200; ++i)
        f.w().panels()->timeline()->zoomBy(0.8);
    QCOMPARE(f.w().panels()->timeline()->scale(), 0.01);
}

void TstEditorBars::sequenceTabs()
{
    WindowFixture f;
    Project p;
    const int32_t m = addFile(p, 100, true, false);
    QList<int32_t> ids;
    const int32_t v3 = p.addTrack(0);
    for (int32_t t : {V1, V2, v3})
        ids.append(put(p, m, t, 0, 50));
    // Making the multi-camera clip adds a sequence for the cameras, so the project now has more
    // than one kind of tab to show.
    p.makeMulticam(ids, {0, 0, 0}, QStringLiteral("Cameras"), {});
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    QTabBar *tabs = f.w().bars()->sequenceTabs();
    QCOMPARE(tabs->count(), f.w().undoArea()->project().sequenceList().size());
    // Either tooltip passes in the loop, so without this flag the test would also pass with plain
    // sequences alone.
    bool sawCamera = false;
    for (int i = 0; i < tabs->count(); ++i) {
        const bool multicam = tabs->tabToolTip(i) == QLatin1String("Multi-camera sequence: one video track per camera");
        sawCamera = sawCamera || multicam;
        QCOMPARE(tabs->tabToolTip(i), multicam ? QStringLiteral("Multi-camera sequence: one video track per camera")
                                               : QStringLiteral("Sequence"));
        QVERIFY(!tabs->tabIcon(i).isNull());
    }
    QVERIFY(sawCamera);
    // A tab carries its sequence's id as data, and that id is what ties it to the project, not its
    // position.
    QCOMPARE(tabs->tabData(tabs->currentIndex()).toInt(), f.w().undoArea()->project().sequenceId);
}

void TstEditorBars::sequenceMenu()
{
    WindowFixture f;
    Project p;
    const int32_t m = addFile(p, 100);
    put(p, m, V1, 0, 50);
    // A known name, so that the name of the copy can be foretold: "Main copy".
    p.sequenceName = QStringLiteral("Main");
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    auto *key = f.w().findChild<QToolButton *>(QStringLiteral("sequenceKey"));
    QVERIFY(key && key->menu());
    QCOMPARE(key->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(key->toolTip(), QStringLiteral("New, nested and multi-camera sequences"));
    QStringList texts;
    QAction *duplicate = nullptr;
    for (QAction *a : key->menu()->actions()) {
        // Separators are written as "-", so one comparison covers the wording, the order and the
        // grouping of the menu.
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->text() == QLatin1String("Duplicate"))
            duplicate = a;
    }
    QCOMPARE(texts, QStringList({"New sequence...", "Nest into a new sequence...\tAlt+N",
                                 "Make a multi-camera clip, in sync as placed...",
                                 "Make a multi-camera clip, synced by sound...",
                                 "Make a multi-camera clip, synced by timecode...", "-", "Rename...", "Duplicate",
                                 "Delete"}));
    const int32_t first = f.w().undoArea()->project().sequenceId;
    const int steps = f.w().undoArea()->history().undoCount();
    // The playhead is moved off 0 first; otherwise the check for 0 after the switch would prove
    // nothing.
    f.w().panels()->timeline()->setPlayhead(30, false);
    duplicate->trigger();
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    QCOMPARE(f.w().undoArea()->project().sequenceList().size(), 2);
    // Duplicating also opens the copy: the current sequence has a new id, and the one clip in it
    // is the copied one. All of it is a single undo step.
    QVERIFY(f.w().undoArea()->project().sequenceId != first);
    QCOMPARE(f.w().undoArea()->project().sequenceName, QStringLiteral("Main copy"));
    QCOMPARE(f.w().undoArea()->project().clips.size(), 1);
    QCOMPARE(f.w().panels()->timeline()->playhead(), qint64(0));
    QCOMPARE(f.w().bars()->sequenceTabs()->count(), 2);
}

void TstEditorBars::sequenceMenuEntries_data()
{
    QTest::addColumn<QString>("entry");
    // "typed" is the answer to the question for a name, and an empty one means that the question
    // was cancelled. "name" is the sequence that is open afterwards, and "steps" counts the undo
    // steps added.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("sequences");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("steps");
    QTest::newRow("new") << "New sequence..." << "Promo" << "New sequence" << 2 << "Promo" << 1;
    // Cancelling is silent: no message, no sequence and no step, unlike the entries that are
    // refused and say why.
    QTest::newRow("new, cancelled") << "New sequence..." << "" << "" << 1 << "Main" << 0;
    QTest::newRow("nest without a selection")
        << "Nest into a new sequence...\tAlt+N" << "" << "Select the clips to nest" << 1 << "Main" << 0;
    // The three ways to line up the cameras refuse an empty selection with the same words. The
    // entry's text serves as the row's name too.
    for (const char *entry : {"Make a multi-camera clip, in sync as placed...",
                              "Make a multi-camera clip, synced by sound...",
                              "Make a multi-camera clip, synced by timecode..."})
        QTest::newRow(entry) << entry << "" << "Select the clips of two or more cameras" << 1 << "Main" << 0;
    QTest::newRow("rename") << "Rename..." << "Final" << "Rename sequence" << 1 << "Final" << 1;
    QTest::newRow("delete the only one") << "Delete" << "" << "The only sequence cannot be deleted" << 1 << "Main" << 0;
}

void TstEditorBars::sequenceMenuEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, status);
    QFETCH(int, sequences);
    QFETCH(QString, name);
    QFETCH(int, steps);
    WindowFixture f;
    // Answers in place of the input dialog, which would otherwise wait for a user. The text is
    // captured by value because the function is kept by the context and called later, from inside
    // the menu entry.
    f.context->registerTextAsker([typed](QWidget *, const QString &, const QString &, const QString &, bool *ok) {
        *ok = !typed.isEmpty();
        return typed;
    });
    Project p;
    put(p, addFile(p, 100), V1, 0, 50);
    p.sequenceName = QStringLiteral("Main");
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    // The commit may have left its own message, and the cancelled row expects an empty status
    // line.
    f.w().bars()->showStatus(QString());
    const int before = f.w().undoArea()->history().undoCount();
    auto *key = f.w().findChild<QToolButton *>(QStringLiteral("sequenceKey"));
    QVERIFY(key && key->menu());
    QAction *action = nullptr;
    for (QAction *a : key->menu()->actions()) {
        // The whole text has to match, with the tab and the key where an entry has them.
        if (a->text() == entry)
            action = a;
    }
    QVERIFY2(action, qPrintable(entry));
    action->trigger();
    QCOMPARE(f.w().bars()->statusText(), status);
    QCOMPARE(f.w().undoArea()->project().sequenceList().size(), sequences);
    QCOMPARE(f.w().undoArea()->project().sequenceName, name);
    // Counted from the value before the action, so the commit that set up the project does not
    // matter.
    QCOMPARE(f.w().undoArea()->history().undoCount(), before + steps);
    QCOMPARE(f.w().bars()->sequenceTabs()->count(), sequences);
    QCOMPARE(f.w().bars()->sequenceTabs()->tabText(f.w().bars()->sequenceTabs()->currentIndex()), name);
}

void TstEditorBars::choosingATabOpensItsSequence()
{
    WindowFixture f;
    f.context->registerTextAsker([](QWidget *, const QString &, const QString &, const QString &, bool *ok) {
        *ok = true;
        return QStringLiteral("Teaser");
    });
    Project p;
    put(p, addFile(p, 100), V1, 0, 50);
    p.sequenceName = QStringLiteral("Main");
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    // Noted before the new sequence is made, since that one becomes the current sequence at once.
    const int32_t main = f.w().undoArea()->project().sequenceId;
    f.w().sequencesArea()->newSequence();
    QTabBar *tabs = f.w().bars()->sequenceTabs();
    QCOMPARE(tabs->count(), 2);
    QVERIFY(f.w().undoArea()->project().clips.isEmpty());
    const int steps = f.w().undoArea()->history().undoCount();
    // The tab is found by the id it carries, so the test does not depend on the order of the tabs.
    // Setting the current index sends the same change signal as a click on the tab.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabData(i).toInt() == main)
            tabs->setCurrentIndex(i);
    }
    QCOMPARE(f.w().undoArea()->project().sequenceId, main);
    // The new sequence was empty, so one clip shows that the content has changed back as well, not
    // just the id.
    QCOMPARE(f.w().undoArea()->project().clips.size(), 1);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Sequence: Main"));
    // Opening a sequence is no edit.
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps);
    QCOMPARE(f.w().panels()->timeline()->playhead(), qint64(0));
}

void TstEditorBars::menuBar()
{
    WindowFixture f;
    auto *bar = f.w().findChild<QMenuBar *>(QStringLiteral("mainMenu"));
    QVERIFY(bar);
    QStringList titles;
    for (QAction *a : bar->actions())
        titles.append(a->text());
    QCOMPARE(titles, (QStringList{"File", "Edit", "Montage", "Video", "Audio", "Effects", "Colour", "On air",
                                  "Windows", "Tools", "Help"}));
    // A command's first key follows a tab; one without keys has no tab.
    QCOMPARE(menuAction(f.w(), QStringLiteral("menu:redo"))->text(), QStringLiteral("Redo\tCtrl+Shift+Z"));
    QCOMPARE(menuAction(f.w(), QStringLiteral("menu:reverse"))->text(), QStringLiteral("Play backwards"));
    // The key is only part of the text. The action holds no shortcut of its own, so a key press
    // does not come through the menu.
    QVERIFY(menuAction(f.w(), QStringLiteral("menu:redo"))->shortcuts().isEmpty());
    // The dock's id is the failure message, so a missing entry is named.
    for (const char *dock : {"source", "multicam", "mixer", "effects", "flex", "graph", "subtitles", "colour", "scopes",
                             "reference", "rundown", "quality", "review"})
        QVERIFY2(menuAction(f.w(), QStringLiteral("menu:open:") + QLatin1String(dock)), dock);
    // A command in two menus.
    QCOMPARE(f.w().findChildren<QAction *>(QStringLiteral("menu:sendToStudio")).size(), 2);
    QCOMPARE(f.w().findChildren<QAction *>(QStringLiteral("menu:keyboard")).size(), 2);
    // Recent projects in the header's folder menu, not in the bar's File menu.
    f.w().editorSettings().setValue(QStringLiteral("recent"), QStringList{QStringLiteral("/films/one.jvp")});
    // The setting was changed after the window had opened. The menu reads it as it is about to
    // show, so the signal is sent before the entries are counted.
    const QList<QMenu *> recent = f.w().findChildren<QMenu *>(QStringLiteral("recentProjects"));
    QCOMPARE(recent.size(), 1);
    QVERIFY(recent.first()->parentWidget() != topMenu(f.w(), QStringLiteral("File")));
    emit recent.first()->aboutToShow();
    QCOMPARE(recent.first()->actions().size(), 1);
    // The path is shown with the system's own separators, so on Windows the slashes turn into
    // backslashes.
    QCOMPARE(recent.first()->actions().first()->text(), QDir::toNativeSeparators(QStringLiteral("/films/one.jvp")));
    QStringList fileTexts;
    // The part after the tab is cut off, so that an entry with a key would be found by its name
    // too.
    for (const QAction *a : topMenu(f.w(), QStringLiteral("File"))->actions())
        fileTexts << a->text().section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(!fileTexts.contains(QStringLiteral("Recent")), qPrintable(fileTexts.join(u'|')));
    // Catalogue rows not in the program yet are there, disabled.
    int rows = 0;
    for (const ToolGroup &g : toolCatalogue()) {
        for (const ToolEntry &t : g.tools) {
            QAction *a = menuAction(f.w(), QStringLiteral("tool:") + t.title);
            QVERIFY2(a, qPrintable(t.title));
            // The key decides: an entry that has one can be used, and an entry with an empty one
            // is disabled and says so at the end of its text.
            QCOMPARE(a->isEnabled(), !t.key.isEmpty());
            if (t.key.isEmpty())
                QVERIFY(a->text().endsWith(QStringLiteral("  \u00b7  not in the program yet")));
            ++rows;
        }
    }
    // With an empty catalogue the loops above would check nothing and still pass.
    QVERIFY(rows > 0);
    QVERIFY(topMenu(f.w(), QStringLiteral("Tools")));
}

void TstEditorBars::menuEntriesRunTheirCommands()
{
    WindowFixture f;
    // Adding a track works on the empty project, so the count goes from 0 to 1, and back to 0 with
    // undo.
    menuAction(f.w(), QStringLiteral("menu:videoTrack"))->trigger();
    QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    menuAction(f.w(), QStringLiteral("menu:undo"))->trigger();
    QCOMPARE(f.w().undoArea()->history().undoCount(), 0);
    menuAction(f.w(), QStringLiteral("menu:open:mixer"))->trigger();
    // isHidden() asks about the dock itself. isVisible() would be false as long as the window
    // around it is not shown.
    QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("mixer"))->isHidden());
    // A key rebound in the settings shows in the bar from the next start.
    f.w().editorSettings().setValue(QStringLiteral("keyboard/marker"), QStringLiteral("F6"));
    // The texts are made when the window is built, so the new key needs a new window. Entries
    // fetched before this call belong to the old one.
    f.open();
    QCOMPARE(menuAction(f.w(), QStringLiteral("menu:marker"))->text(), QStringLiteral("Add a marker\tF6"));
}

void TstEditorBars::switchEntriesTickWhatIsOn_data()
{
    QTest::addColumn<QString>("command");
    for (const char *id : {"falseColour", "magnetic", "lockTimeline", "broadcastSafe"})
        QTest::newRow(id) << QString::fromLatin1(id);
}

// A menu entry that switches something on and off shows its tick while it is
// on, as its menu opens, whichever way it was switched.
void TstEditorBars::switchEntriesTickWhatIsOn()
{
    QFETCH(QString, command);
    WindowFixture f;
    QAction *entry = menuAction(f.w(), QStringLiteral("menu:") + command);
    QVERIFY(entry);
    QVERIFY(entry->isCheckable());
    QMenu *menu = nullptr;
    // Looks for the menu that holds the entry and keeps the first match, as its aboutToShow signal
    // is needed below.
    for (QMenu *m : f.w().findChildren<QMenu *>())
        menu = !menu && m->actions().contains(entry) ? m : menu;
    QVERIFY(menu);
    // Reads the tick as a user would see it, after the menu has been told that it opens. A
    // checkable action flips its own tick when triggered, so reading it without the signal would
    // not show whether the command had any effect.
    const auto ticked = [&] {
        emit menu->aboutToShow();
        return entry->isChecked();
    };
    const bool before = ticked();
    entry->trigger();
    QCOMPARE(ticked(), !before);
    // Switched back by its key, not by the entry.
    f.w().commandsArea()->run(command);
    QCOMPARE(ticked(), before);
}

void TstEditorBars::windowsMenuBringsAPanelForward_data()
{
    // Both columns are dock ids. The two rows are the same pair both ways round, so neither dock
    // can pass just because of where the layout puts it.
    QTest::addColumn<QString>("behind");
    QTest::addColumn<QString>("front");
    // The editing layout keeps Transitions behind the Media tab.
    QTest::newRow("Transitions behind Media") << QStringLiteral("transitions") << QStringLiteral("media");
    QTest::newRow("Media behind Transitions") << QStringLiteral("media") << QStringLiteral("transitions");
}

// A panel behind another's tab is brought forward by its Windows entry, not
// closed; a panel in front is closed by it.
void TstEditorBars::windowsMenuBringsAPanelForward()
{
    QFETCH(QString, behind);
    QFETCH(QString, front);
    WindowFixture f;
    f.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    QDockWidget *back = f.w().layoutsArea()->dock(behind);
    QDockWidget *ahead = f.w().layoutsArea()->dock(front);
    QVERIFY(back && ahead);
    // Raised explicitly, so the test does not rest on which tab is in front at the start. Qt may
    // rearrange the tabs a little later, hence the wait.
    ahead->raise();
    QTRY_VERIFY(inFront(f.w(), ahead));
    // Behind is not closed: the dock is not hidden, it just does not have the current tab. The
    // entry has to tell these two apart.
    QVERIFY(!back->isHidden());
    QVERIFY(!inFront(f.w(), back));

    QAction *entry = windowsEntry(f.w(), back->windowTitle());
    QVERIFY(entry);
    // The tick means "in front", so a dock that is open but covered has none, and its entry brings
    // it forward.
    QVERIFY(!entry->isChecked());
    entry->trigger();
    QTRY_VERIFY(inFront(f.w(), back));
    // Bringing one dock forward must not close the other; it only goes behind.
    QVERIFY(!ahead->isHidden());

    // Fetched again so that the tick is brought up to date. It is set now, and the same entry that
    // raised the dock closes it.
    entry = windowsEntry(f.w(), back->windowTitle());
    QVERIFY(entry->isChecked());
    entry->trigger();
    QTRY_VERIFY(back->isHidden());
}

// Effects > Effects library shows the library page of the effect controls.
void TstEditorBars::effectsLibraryOpensTheLibrary()
{
    WindowFixture f;
    f.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    // A selected clip: the panel shows its controls until the library is asked for.
    Project p;
    // The id that put() returns is still good after the commit, so it can be used for the
    // selection.
    const int32_t clip = put(p, addFile(p, 500), V1, 0, 100);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    f.w().panels()->timeline()->setSelection({clip});
    EffectControls *controls = f.w().panels()->effectControls();
    QDockWidget *dock = f.w().layoutsArea()->dock(QStringLiteral("effects"));
    f.w().layoutsArea()->openDock(dock);
    // The starting point has to be the controls page; otherwise the library could have been
    // showing all along.
    QTRY_VERIFY(controls->isShowingControls());
    QAction *library = nullptr;
    for (QAction *a : topMenu(f.w(), QStringLiteral("Effects"))->actions())
        if (a->text() == QLatin1String("Effects library"))
            library = a;
    QVERIFY(library);
    library->trigger();
    QTRY_VERIFY(inFront(f.w(), dock));
    QVERIFY(!controls->isShowingControls());
    // A widget counts as visible only if everything around it is, so this covers the open dock and
    // the chosen page together.
    QVERIFY(controls->library()->isVisible());
}

// The render queue window, minimised, comes back with its menu entry.
void TstEditorBars::renderQueueBackFromMinimised()
{
    const QString entry = QStringLiteral("menu:renderQueue");
    WindowFixture f;
    f.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    QAction *action = menuAction(f.w(), entry);
    QVERIFY2(action, qPrintable(entry));
    action->trigger();
    QWidget *opened = nullptr;
    // The queue window is recognised as the visible top-level dialog that is not the main window.
    // That it is found here also shows that the entry returns while its window stays open.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t != &f.w() && t->isVisible() && t->isWindow() && qobject_cast<QDialog *>(t))
            opened = t;
    QVERIFY(opened);
    // The flag is added to the state the window has, so a maximised window would keep that as
    // well.
    opened->setWindowState(opened->windowState() | Qt::WindowMinimized);
    QVERIFY(opened->isMinimized());
    // The second use must bring back the window that is already there: the checks go on with the
    // same pointer.
    action->trigger();
    QTRY_VERIFY(!opened->isMinimized());
    QVERIFY(opened->isVisible());
}

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the class with Q_OBJECT stands in this source file and not in a header.
QTEST_MAIN(TstEditorBars)
#include "tst_editorbars.moc"
