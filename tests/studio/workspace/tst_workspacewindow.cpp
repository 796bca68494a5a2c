// The workspace window against a stand-in studio record: the workspaces file
// read and written, grids and presets, splitter sizes, maximise, the named
// workspaces, studio windows let go, the studio's close and the visibility.
#include "studio/workspace/workspacecontent.h"
#include "studio/workspace/workspacepanel.h"
#include "studio/workspace/workspacewindow.h"

#include "common/translator.h"

#include <QCoreApplication>

#include "tests/support/shownwidgets.h"
#include "tests/support/tempdatadir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

// Qt Test runs the private slots one after another, each with its own window, so no test depends
// on what another left behind. Most write a workspaces file into a temporary folder, build a
// window on a FakeStudio record, show it, act on it, save and read the file back. Checks therefore
// cover two sides, the live panels through shownKinds() and the stored JSON through entry() and
// kindsOf().
class TestWorkspaceWindow : public QObject
{
    Q_OBJECT
private slots:
    void defaultWorkspaceFirstStart();
    // A slot ending in _data fills a table first; the slot of the same name without the ending
    // then runs once per row and fetches its columns by name.
    void brokenFiles_data();
    void brokenFiles();
    void gridPresetsAndButtons();
    void gridChangeKeepsPanels();
    void nonPresetGridFromFile();
    void loadWorkspaceBoundsTheGrid();
    void atMostSixteenPanelsSaved();
    void saveAfterTheLastChange();
    void splitterSizesRoundTrip();
    void maximiseKeepsSavedSizes();
    void namedWorkspaces();
    void copyEmptiesHeldWindows();
    void deleteWorkspace();
    void studioWindowLetGoAndClose();
    void visibilityAndActive();
    void failedWriteKeepsTheOldFile();
    void monitorMenuAndFullScreen();
    void textsInEachLanguage_data();
    void textsInEachLanguage();
};

namespace {

// A missing file, broken JSON or a root that is not an object all give an empty object, so a test
// fails on the value it compares and not in here.
QJsonObject readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// QVERIFY returns from the function it stands in, so a failed open is recorded as a failure while
// the calling test carries on. The file is closed when f goes out of scope, so the bytes are on
// disk before a window is built to read them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void writeJson(const QString &path, const QJsonObject &root)
{
    writeFile(path, QJsonDocument(root).toJson());
}

// The settings key is there even when empty, because the window saves it that way too: a saved
// dashboard compares equal to panel("dashboard") only with "settings": {}.
QJsonObject panel(const char *kind, const QJsonObject &settings = {})
{
    return {{"kind", QString::fromLatin1(kind)}, {"settings", settings}};
}

// A panel without a kind adds an empty string, so the result is as long as the array and positions
// still match.
QStringList kindsOf(const QJsonArray &panels)
{
    QStringList out;
    for (const QJsonValue &p : panels)
        out.append(p.toObject().value("kind").toString());
    return out;
}

// Reads the live panels, where kindsOf() reads the file. kindKey() turns the content's number into
// the key the file uses, so both lists can be compared with the same strings.
QStringList shownKinds(const WorkspaceWindow &w)
{
    QStringList out;
    for (WorkspacePanel *p : w.panels())
        out.append(kindKey(p->content()->kind));
    return out;
}

// The first workspace of that name wins. An unknown name gives an empty object, on which further
// value() calls yield empty arrays and strings and so fail the comparison.
QJsonObject entry(const QJsonObject &root, const QString &name)
{
    for (const QJsonValue &w : root.value("workspaces").toArray())
        if (w.toObject().value("name").toString() == name)
            return w.toObject();
    return {};
}

// A studio with two windows, "bank" and "mixer"; it logs every call.
struct FakeStudio
{
    // Parent of both labels, and declared before them because members are initialised in order and
    // the labels need its address. A label that is back here at the end is deleted with it.
    QWidget home;
    // QPointer turns null when the label is destroyed, so a test can tell a window that was let go
    // from one that was deleted along with its panel.
    QPointer<QLabel> bank = new QLabel(QStringLiteral("bank"), &home);
    QPointer<QLabel> mixer = new QLabel(QStringLiteral("mixer"), &home);
    QStringList log;

    // A key other than the two gives null, which takeWindow passes on and returnWindow skips.
    QLabel *widget(const QString &key) { return key == "bank" ? bank.data() : key == "mixer" ? mixer.data() : nullptr; }

    // The take and return callbacks hold a pointer to this FakeStudio, so it has to outlive a
    // window that takes or returns the bank or the mixer. Tests that do so keep a named FakeStudio
    // declared before the window. The list of windows captures nothing and depends on no object.
    WorkspaceStudio record(const QString &folder)
    {
        WorkspaceStudio s;
        s.windows = [] { return QList<QPair<QString, QString>>{{"bank", "Scene pictures"}, {"mixer", "Audio mixer"}}; };
        // The call is logged before the lookup, so a request for an unknown key shows up too.
        // Clearing the parent detaches the label from home; from then on whoever took it has to
        // place it.
        s.takeWindow = [this](const QString &key) -> QWidget * {
            log.append("take " + key);
            QWidget *w = widget(key);
            if (w)
                w->setParent(nullptr);
            return w;
        };
        // The log entry is written even if the label no longer exists. Giving it back to home is
        // what the tests check through parentWidget().
        s.returnWindow = [this](const QString &key) {
            log.append("return " + key);
            if (QWidget *w = widget(key))
                w->setParent(&home);
        };
        s.dataFolder = folder;
        return s;
    }
};

} // namespace

// With no file in the folder the window starts from its built-in workspace. The test first checks
// the state before showing, then the panels built by showing, and last the file.
void TestWorkspaceWindow::defaultWorkspaceFirstStart()
{
    testsupport::TempDataDir dir;
    const QString file = dir.filePath("workspaces.json");
    {
        // The inner scope ends the window before the file is read, so the checks below see what
        // remains on disk after the destructor has run.
        WorkspaceWindow window(FakeStudio().record(dir.path()));
        QCOMPARE(window.objectName(), QStringLiteral("workspace"));
        QCOMPARE(window.windowTitle(), QStringLiteral("JORV Tremola - Workspace"));
        QCOMPARE(window.size(), QSize(1280, 760));
        QCOMPARE(window.filePath(), file);
        QCOMPARE(window.currentName(), QStringLiteral("Workspace 1"));
        QCOMPARE(window.grid(), QStringLiteral("2|2"));
        QVERIFY(window.panels().isEmpty()); // built at the first show
        window.show();
        QCOMPARE(shownKinds(window), (QStringList{"multiviewer", "waveform", "vectorscope", "dashboard"}));
        window.saveWorkspaces();
    }
    const QJsonObject root = readFile(file);
    QCOMPARE(root.value("current").toString(), QStringLiteral("Workspace 1"));
    // Window geometry is stored as base64 text. Its bytes depend on the platform, so the test asks
    // only that something decodes.
    QVERIFY(!QByteArray::fromBase64(root.value("geometry").toString().toLatin1()).isEmpty());
    const QJsonArray list = root.value("workspaces").toArray();
    QCOMPARE(list.size(), 1);
    const QJsonObject w = list.first().toObject();
    QCOMPARE(w.value("grid").toString(), QStringLiteral("2|2"));
    // The four panels, each content writing its settings back whole.
    QCOMPARE(w.value("panels").toArray(),
             (QJsonArray{panel("multiviewer", {{"show", "all"}, {"clock", true}}),
                         panel("waveform", {{"source", "program"}, {"mode", 0}}),
                         panel("vectorscope", {{"source", "program"}, {"bars100", false}, {"zoom", 1}}),
                         panel("dashboard")}));
    // Row keys count from zero: in "2|2" the second row is "row1" and has one size for each of its
    // two panels.
    QVERIFY(w.value("sizes").toObject().contains("rows"));
    QCOMPARE(w.value("sizes").toObject().value("row1").toArray().size(), 2);
}

void TestWorkspaceWindow::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("keptAside");
    QTest::newRow("not JSON") << QByteArray("{workspaces: nope") << true;
    // This one is readable JSON with an object at its root. It merely lists no workspace, so the
    // defaults start but no copy is put aside.
    QTest::newRow("no workspace") << QByteArray(R"({"current":"A","workspaces":[]})") << false;
    // Valid JSON, yet its root is not an object, so it is treated like unreadable text and kept.
    QTest::newRow("an array") << QByteArray("[1,2]") << true;
    // Past 16 MiB the file counts as broken, however well formed.
    QByteArray big = R"({"current":"Big","workspaces":[{"name":"Big","grid":"1","panels":[]}],"pad":")";
    // The padding alone is 16 * 1024 * 1024 = 16777216 bytes, and the JSON around it takes the
    // file past the limit. The text stays well formed, so size is the one reason left to reject
    // it.
    big += QByteArray(16 * 1024 * 1024, 'x');
    big += "\"}";
    QTest::newRow("larger than 16 MiB") << big << true;
}

// A file that cannot be read starts the defaults, and what it held is kept
// whole beside it before the defaults are saved over its name.
void TestWorkspaceWindow::brokenFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, keptAside);
    testsupport::TempDataDir dir;
    writeFile(dir.filePath("workspaces.json"), bytes);
    {
        WorkspaceWindow window(FakeStudio().record(dir.path()));
        QCOMPARE(window.currentName(), QStringLiteral("Workspace 1"));
        QCOMPARE(window.workspaces().size(), 1);
        QCOMPARE(window.chooser()->count(), 1);
        // Saving replaces the file under its own name, so the copy looked for below must have been
        // made by now.
        window.saveWorkspaces();
    }
    QCOMPARE(readFile(dir.filePath("workspaces.json")).value("current").toString(), QStringLiteral("Workspace 1"));
    // The pattern leaves the middle of the name open. Comparing the count with 1, not merely with
    // more than none, also shows that loading and saving together make a single copy.
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("workspaces-unread-*.json")}, QDir::Files);
    QCOMPARE(aside.size(), keptAside ? 1 : 0);
    if (keptAside) {
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll() == bytes);
    }
}

void TestWorkspaceWindow::gridPresetsAndButtons()
{
    // An empty record, with no callbacks and no data folder, is enough to build the grid and its
    // buttons.
    WorkspaceWindow window(WorkspaceStudio{});
    // A grid is written as the number of panels in each row, from the top, with | between rows:
    // "1|2" is one panel above two, "2" a single row of two. The buttons follow this same order,
    // which the indexes below rely on.
    QCOMPARE(WorkspaceWindow::gridPresets(), (QStringList{"1", "2", "1|1", "1|2", "2|2", "3|3", "3|3|3", "4|4|4|4"}));
    const QList<QToolButton *> buttons = window.gridButtons();
    QCOMPARE(buttons.size(), 8);
    // Collecting every checked button, and not just testing one, shows that "2|2" is the only one
    // marked.
    QStringList checked;
    for (QToolButton *b : buttons)
        if (b->isChecked())
            checked.append(b->property("grid").toString());
    QCOMPARE(checked, QStringList{"2|2"});
    // The tooltip gives the sum of the rows, here 4 + 4 + 4 + 4 = 16.
    QCOMPARE(buttons[7]->toolTip(), QStringLiteral("16 panels"));
    QCOMPARE(buttons[0]->toolTip(), QStringLiteral("1 panels"));
    QCOMPARE(buttons[0]->iconSize(), QSize(30, 22));
    window.show();
    // Index 5 is "3|3", two rows of three, hence six panels and two rows below.
    buttons[5]->click();
    QCOMPARE(window.grid(), QStringLiteral("3|3"));
    QCOMPARE(window.panels().size(), 6);
    QCOMPARE(window.rows().size(), 2);
    QVERIFY(buttons[5]->isChecked() && !buttons[4]->isChecked());
    // setGrid() accepts presets only and leaves both the grid and the checked button alone
    // otherwise. loadWorkspace() has no such check.
    window.setGrid("5"); // not a preset: nothing changes
    QCOMPARE(window.grid(), QStringLiteral("3|3"));
    QVERIFY(buttons[5]->isChecked());
}

void TestWorkspaceWindow::gridChangeKeepsPanels()
{
    testsupport::TempDataDir dir;
    WorkspaceWindow window(FakeStudio().record(dir.path()));
    window.show();
    // Going from four panels to one takes three off the screen. They have to stay in the
    // workspace's record, or the save below would lose them and "2|2" could not bring them back.
    window.setGrid("1");
    QCOMPARE(shownKinds(window), QStringList{"multiviewer"});
    window.saveWorkspaces();
    QCOMPARE(kindsOf(entry(readFile(window.filePath()), "Workspace 1").value("panels").toArray()),
             (QStringList{"multiviewer", "waveform", "vectorscope", "dashboard"}));
    QCOMPARE(entry(readFile(window.filePath()), "Workspace 1").value("grid").toString(), QStringLiteral("1"));
    window.setGrid("2|2");
    QCOMPARE(shownKinds(window), (QStringList{"multiviewer", "waveform", "vectorscope", "dashboard"}));
}

void TestWorkspaceWindow::nonPresetGridFromFile()
{
    testsupport::TempDataDir dir;
    // Four entries for the four places of "2|2", the grid used in place of "5|5|5|5|5", which is
    // not a preset. The third has an unknown key to show that it becomes empty without shifting
    // the chart after it.
    const QJsonArray panels{panel("dashboard"), panel("empty"), panel("nonsense"), panel("chart")};
    writeJson(dir.filePath("workspaces.json"),
              {{"current", "Nowhere"},
               {"workspaces",
                QJsonArray{QJsonObject{{"name", "Five"}, {"grid", "5|5|5|5|5"}, {"panels", panels}},
                           QJsonObject{{"name", "Two"}, {"grid", "2"}, {"panels", QJsonArray{}}}}}});
    WorkspaceWindow window(FakeStudio().record(dir.path()));
    // A "current" that names no workspace selects the first.
    QCOMPARE(window.currentName(), QStringLiteral("Five"));
    QCOMPARE(window.grid(), QStringLiteral("2|2"));
    window.show();
    // A kind key that names no kind gives an empty panel.
    QCOMPARE(shownKinds(window), (QStringList{"dashboard", "empty", "empty", "chart"}));
    QCOMPARE(window.chooser()->count(), 2);
    // Workspace "Two" has a grid but an empty list of panels, so the places without an entry are
    // filled with empty panels.
    window.switchTo("Two");
    QCOMPARE(window.grid(), QStringLiteral("2"));
    QCOMPARE(shownKinds(window), (QStringList{"empty", "empty"}));
}

void TestWorkspaceWindow::loadWorkspaceBoundsTheGrid()
{
    testsupport::TempDataDir dir;
    // Row heights for the old "1|1" grid. The workspace loaded below brings no sizes, and these
    // must not carry over to it.
    const QJsonObject sizes{{"rows", QJsonArray{10, 700}}};
    writeJson(dir.filePath("workspaces.json"),
              {{"current", "Mine"},
               {"workspaces",
                QJsonArray{
                    QJsonObject{{"name", "Mine"}, {"grid", "1|1"}, {"sizes", sizes}, {"panels", QJsonArray{}}}}}});
    WorkspaceWindow window(FakeStudio().record(dir.path()));
    // Taken unchanged, without the preset check, and built before any show.
    window.loadWorkspace({{"grid", "1|3"}, {"panels", QJsonArray{panel("dashboard"), panel("chart")}}});
    QCOMPARE(window.grid(), QStringLiteral("1|3"));
    // "1|3" has 1 + 3 = 4 places and two panels were given, so the last two are filled with empty
    // ones.
    QCOMPARE(shownKinds(window), (QStringList{"dashboard", "chart", "empty", "empty"}));
    // Loading replaces the content of the current workspace but not its name, so the save below
    // goes to "Mine".
    QCOMPARE(window.currentName(), QStringLiteral("Mine"));
    // "1|3" has no button of its own, so none may stay checked from the grid before.
    for (QToolButton *b : window.gridButtons())
        QVERIFY(!b->isChecked());
    window.saveWorkspaces();
    const QJsonObject saved = entry(readFile(window.filePath()), "Mine");
    QCOMPARE(saved.value("grid").toString(), QStringLiteral("1|3"));
    QCOMPARE(saved.value("sizes").toObject().value("row1").toArray().size(), 3); // the old sizes went
    // A grid outside the presets is built to four rows of four at most.
    window.loadWorkspace({{"grid", "9|9|9|9|9|9"}});
    QCOMPARE(window.rows().size(), 4);
    QCOMPARE(window.panels().size(), 16);
    // Zero and negative counts give rows without panels. The rows themselves remain, so there are
    // three of them, holding 0 + 0 + 2 = 2 panels.
    window.loadWorkspace({{"grid", "0|-3|2"}});
    QCOMPARE(window.rows().size(), 3);
    QCOMPARE(window.panels().size(), 2);
    // Without a "grid" value the default "2|2" is used, filled with four empty places.
    window.loadWorkspace({});
    QCOMPARE(window.grid(), QStringLiteral("2|2"));
    QCOMPARE(window.panels().size(), 4);
}

void TestWorkspaceWindow::atMostSixteenPanelsSaved()
{
    testsupport::TempDataDir dir;
    QJsonArray panels;
    // Twenty entries for a grid of sixteen. The four past the limit are dropped on saving, unlike
    // panels that a smaller preset merely hides.
    for (int i = 0; i < 20; ++i)
        panels.append(panel("dashboard"));
    writeJson(dir.filePath("workspaces.json"),
              {{"current", "Big"},
               {"workspaces", QJsonArray{QJsonObject{{"name", "Big"}, {"grid", "4|4|4|4"}, {"panels", panels}}}}});
    WorkspaceWindow window(FakeStudio().record(dir.path()));
    window.show();
    QCOMPARE(window.panels().size(), 16);
    window.saveWorkspaces();
    QCOMPARE(entry(readFile(window.filePath()), "Big").value("panels").toArray().size(), 16);
}

void TestWorkspaceWindow::saveAfterTheLastChange()
{
    testsupport::TempDataDir dir;
    WorkspaceWindow window(FakeStudio().record(dir.path()));
    window.show();
    QVERIFY(!window.isSavePending()); // building the grid schedules nothing
    // Kind 15 is the dashboard, as the key read from the file at the end confirms.
    window.panels().first()->chooseKind(15);
    QVERIFY(window.isSavePending());
    // The change only schedules a save. No file exists yet, which also shows that loading the
    // defaults and showing the window wrote nothing.
    QVERIFY(!QFile::exists(window.filePath()));
    // The macro keeps the event loop running while it waits, which the delayed save needs in order
    // to happen; it gives up after five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(window.filePath()), 5000);
    QVERIFY(!window.isSavePending());
    QCOMPARE(kindsOf(entry(readFile(window.filePath()), "Workspace 1").value("panels").toArray()).first(),
             QStringLiteral("dashboard"));
}

void TestWorkspaceWindow::splitterSizesRoundTrip()
{
    testsupport::TempDataDir dir;
    // "rows" and "row0" match the "2|2" grid. "row1" has three sizes for two panels on purpose.
    const QJsonObject sizes{{"rows", QJsonArray{200, 500}},
                            {"row0", QJsonArray{300, 900}},
                            {"row1", QJsonArray{1, 2, 3}}};
    writeJson(dir.filePath("workspaces.json"),
              {{"current", "S"},
               {"workspaces",
                QJsonArray{QJsonObject{{"name", "S"}, {"grid", "2|2"}, {"sizes", sizes}, {"panels", QJsonArray{}}}}}});
    WorkspaceWindow window(FakeStudio().record(dir.path()));
    window.show();
    // Splitter sizes mean something only once the window is laid out. The splitter then scales the
    // stored numbers to the room it has, which is why the checks compare proportions, such as 200
    // against 500, and not exact pixels.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<int> rows = window.outerSplitter()->sizes();
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows[0] < rows[1], qPrintable(QString::number(rows[0])));
    const QList<int> row0 = window.rows()[0]->sizes();
    QVERIFY(row0[0] < row0[1]);
    // A list whose count does not match is ignored: the second row shares evenly.
    const QList<int> row1 = window.rows()[1]->sizes();
    // One pixel of difference is allowed because an odd width cannot be halved evenly.
    QVERIFY(qAbs(row1[0] - row1[1]) <= 1);
    window.saveWorkspaces();
    const QJsonObject saved = entry(readFile(window.filePath()), "S").value("sizes").toObject();
    QCOMPARE(saved.value("rows").toArray().size(), 2);
    // The file now holds the width on screen, not the 300 it was loaded with.
    QCOMPARE(saved.value("row0").toArray().at(0).toInt(), row0[0]);
    // A new grid forgets the sizes.
    window.setGrid("1|2");
    window.setGrid("2|2");
    QVERIFY(qAbs(window.rows()[0]->sizes()[0] - window.rows()[0]->sizes()[1]) <= 1);
}

void TestWorkspaceWindow::maximiseKeepsSavedSizes()
{
    testsupport::TempDataDir dir;
    WorkspaceWindow window(FakeStudio().record(dir.path()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A clearly uneven split, so that sizes lost or reset by maximising would show in the
    // comparison.
    window.rows()[0]->setSizes({100, 1000});
    window.saveWorkspaces();
    const QJsonObject before = entry(readFile(window.filePath()), "Workspace 1").value("sizes").toObject();
    // The last panel sits second in the lower row. Maximising it must hide the whole upper row and
    // also panels()[2], its neighbour in the same row.
    WorkspacePanel *last = window.panels().last();
    emit last->maximizeRequested(last);
    QCOMPARE(window.maximizedPanel(), last);
    QVERIFY(window.rows()[0]->isHidden());
    QVERIFY(!last->isHidden());
    QVERIFY(window.panels()[2]->isHidden());
    // While a panel is maximised the splitters show one panel and not the user's split. A save at
    // this moment has to write the sizes from before, or restoring the panel after a restart would
    // lose them.
    window.saveWorkspaces();
    QCOMPARE(entry(readFile(window.filePath()), "Workspace 1").value("sizes").toObject(), before);
    // Esc gives the others back.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.maximizedPanel());
    for (WorkspacePanel *p : window.panels())
        QVERIFY(!p->isHidden());
    QVERIFY(!window.rows()[0]->isHidden());
}

void TestWorkspaceWindow::namedWorkspaces()
{
    testsupport::TempDataDir dir;
    WorkspaceWindow window(FakeStudio().record(dir.path()));
    // Each question uses up one answer, so their number and order must match the calls below: a
    // name with blanks to trim, a name already taken, an empty one, and the new name for renaming.
    QStringList answers{"  Talk  ", "Workspace 1", "", "Studio B"};
    QStringList asked;
    QStringList told;
    // The first function asks for a name and returns it, the second shows a text and returns yes
    // or no. Replacing them keeps real dialogs from blocking the test.
    window.setDialogs(
        [&](const QString &title, const QString &proposal) {
            asked.append(title + "|" + proposal);
            return answers.takeFirst();
        },
        [&](const QString &title, const QString &text) {
            told.append(title + "|" + text);
            return true;
        });
    window.show();
    window.newWorkspace();
    QCOMPARE(asked.last(), QStringLiteral("New workspace|Workspace 2"));
    QCOMPARE(window.currentName(), QStringLiteral("Talk"));
    // A new workspace starts with four empty panels, not with the four contents of the first
    // start.
    QCOMPARE(shownKinds(window), (QStringList{"empty", "empty", "empty", "empty"}));
    QCOMPARE(window.chooser()->currentText(), QStringLiteral("Talk"));
    // An existing name is refused with a message, an empty one silently.
    window.newWorkspace();
    QCOMPARE(told, QStringList{"New workspace|A workspace with this name already exists."});
    window.newWorkspace();
    // Still two, "Workspace 1" and "Talk": neither the refused name nor the empty one added
    // anything.
    QCOMPARE(window.workspaces().size(), 2);
    window.renameWorkspace();
    QCOMPARE(asked.last(), QStringLiteral("Rename the workspace|Talk"));
    QCOMPARE(window.currentName(), QStringLiteral("Studio B"));
    // Renaming keeps the workspace's place in the chooser, after "Workspace 1".
    QCOMPARE(window.chooser()->itemText(1), QStringLiteral("Studio B"));
    // Each keeps its own panels.
    window.panels().first()->chooseKind(15);
    window.switchTo("Workspace 1");
    QCOMPARE(shownKinds(window).first(), QStringLiteral("multiviewer"));
    window.switchTo("Studio B");
    QCOMPARE(shownKinds(window).first(), QStringLiteral("dashboard"));
    window.switchTo("Nobody"); // no such workspace
    QCOMPARE(window.currentName(), QStringLiteral("Studio B"));
    window.saveWorkspaces();
    const QJsonObject root = readFile(window.filePath());
    QCOMPARE(root.value("current").toString(), QStringLiteral("Studio B"));
    QCOMPARE(root.value("workspaces").toArray().size(), 2);
}

void TestWorkspaceWindow::copyEmptiesHeldWindows()
{
    // All of the chart's settings are given, so the content writes back the same object and it can
    // be compared whole.
    const QJsonObject kChart{{"series", QJsonArray{"Data.x"}}, {"mode", "bars"}, {"minutes", 15}};
    testsupport::TempDataDir dir;
    FakeStudio studio;
    // The first two panels hold windows from outside, one of the studio and one of a program; the
    // other two draw their own content. The copy must empty the first pair and keep the second.
    const QJsonArray panels{panel("studio-window", {{"window", "mixer"}}),
                            panel("program", {{"exe", "/usr/bin/xlogo"}}), panel("dashboard"), panel("chart", kChart)};
    writeJson(dir.filePath("workspaces.json"),
              {{"current", "Main"},
               {"workspaces", QJsonArray{QJsonObject{{"name", "Main"}, {"grid", "2|2"}, {"panels", panels}}}}});
    WorkspaceWindow window(studio.record(dir.path()));
    // Accepting the proposal as it comes gives the name "Main (copy)". No message is expected, so
    // the second function stays empty.
    window.setDialogs([](const QString &, const QString &proposal) { return proposal; }, nullptr);
    window.show();
    QVERIFY(window.isAncestorOf(studio.mixer));
    window.copyWorkspace();
    QCOMPARE(window.currentName(), QStringLiteral("Main (copy)"));
    // The mixer went home as the original's panels were cleared, and the copy does not take it.
    QCOMPARE(studio.mixer->parentWidget(), &studio.home);
    QCOMPARE(shownKinds(window), (QStringList{"empty", "empty", "dashboard", "chart"}));
    window.saveWorkspaces();
    const QJsonObject root = readFile(window.filePath());
    QCOMPARE(entry(root, "Main (copy)").value("panels").toArray().at(0).toObject(),
             (QJsonObject{{"kind", "empty"}, {"settings", QJsonObject()}}));
    QCOMPARE(entry(root, "Main (copy)").value("panels").toArray().at(3).toObject(), panel("chart", kChart));
    // The original keeps its kinds although its panels were cleared for the copy, so they had to
    // be recorded before the clearing.
    QCOMPARE(kindsOf(entry(root, "Main").value("panels").toArray()),
             (QStringList{"studio-window", "program", "dashboard", "chart"}));
    // Going back to the original takes the mixer from the studio again.
    window.switchTo("Main");
    QVERIFY(window.isAncestorOf(studio.mixer));
}

void TestWorkspaceWindow::deleteWorkspace()
{
    testsupport::TempDataDir dir;
    WorkspaceWindow window(FakeStudio().record(dir.path()));
    bool answer = false;
    QStringList told;
    // Every name asked for is "Second". The other function reads answer by reference, so the test
    // can change it from No to Yes between two calls.
    window.setDialogs([](const QString &, const QString &) { return QStringLiteral("Second"); },
                      [&](const QString &title, const QString &text) {
                          told.append(title + "|" + text);
                          return answer;
                      });
    // The menu offers deleting only with more than one workspace.
    auto deleteEnabled = [&window] {
        auto *menu = window.findChild<QMenu *>();
        for (QToolButton *b : window.findChildren<QToolButton *>())
            if (b->text() == QStringLiteral("⋯"))
                menu = b->menu();
        emit menu->aboutToShow();
        const QList<QAction *> actions = menu->actions();
        QStringList texts;
        for (QAction *a : actions)
            texts.append(a->text());
        // QCOMPARE returns without a value when it fails, which does not compile in a lambda that
        // returns bool. The inner lambda returns nothing and gives it a place to do so.
        [&] {
            QCOMPARE(texts,
                     (QStringList{"New workspace...", "Copy as a new workspace...", "Rename...",
                                  "Delete this workspace"}));
        }();
        return actions.last()->isEnabled();
    };
    QVERIFY(!deleteEnabled());
    window.show();
    window.newWorkspace();
    QVERIFY(deleteEnabled());
    window.deleteWorkspace(); // answered No
    QCOMPARE(told, QStringList{"Delete the workspace|Delete the workspace \"Second\"?"});
    QCOMPARE(window.workspaces().size(), 2);
    answer = true;
    window.deleteWorkspace();
    // With the current workspace deleted, the remaining one becomes current and its panels are
    // built at once.
    QCOMPARE(window.currentName(), QStringLiteral("Workspace 1"));
    QCOMPARE(window.workspaces().size(), 1);
    QCOMPARE(window.chooser()->count(), 1);
    QCOMPARE(shownKinds(window).first(), QStringLiteral("multiviewer"));
    // Deleting schedules a save like other changes; the file is not rewritten on the spot.
    QVERIFY(window.isSavePending());
}

void TestWorkspaceWindow::studioWindowLetGoAndClose()
{
    testsupport::TempDataDir dir;
    FakeStudio studio;
    writeJson(dir.filePath("workspaces.json"),
              {{"current", "W"},
               {"workspaces",
                QJsonArray{QJsonObject{{"name", "W"},
                                       {"grid", "1|1"},
                                       {"panels",
                                        QJsonArray{panel("studio-window", {{"window", "bank"}}),
                                                   panel("studio-window", {{"window", "mixer"}})}}}}}});
    {
        WorkspaceWindow window(studio.record(dir.path()));
        window.show();
        // Showing the window builds the panels, and each asks the studio for its window in panel
        // order.
        QCOMPARE(studio.log, (QStringList{"take bank", "take mixer"}));
        QLabel stranger;
        // A widget that no panel holds is answered with false and must not schedule a save.
        QVERIFY(!window.giveBack(&stranger));
        QVERIFY(!window.isSavePending());
        // The studio moves the bank elsewhere: the panel lets it go without returning it.
        QVERIFY(window.giveBack(studio.bank));
        QVERIFY(!window.isAncestorOf(studio.bank));
        QVERIFY(studio.bank);
        QVERIFY(window.isSavePending());
        // The panel no longer holds the bank, so a second request finds nothing.
        QVERIFY(!window.giveBack(studio.bank));
        studio.log.clear();
        // The order inside matters: the panels are saved while the record still has its folder,
        // then the mixer is returned, and then the record is emptied. The bank is not in the log,
        // because the window had already let it go.
        window.saveOnClose();
        QCOMPARE(studio.log, QStringList{"return mixer"});
        QVERIFY(window.studio().dataFolder.isEmpty());
        QCOMPARE(studio.mixer->parentWidget(), &studio.home);
        // The emptied record leaves nothing to save or return, so neither this call nor the
        // destructor can hand the mixer back twice.
        window.saveOnClose(); // a second close does nothing
        QCOMPARE(studio.log.size(), 1);
    }
    QCOMPARE(studio.log.size(), 1); // nor does the destructor after it
    // The file keeps both panels for the next start.
    QCOMPARE(kindsOf(entry(readFile(dir.filePath("workspaces.json")), "W").value("panels").toArray()),
             (QStringList{"studio-window", "studio-window"}));

    // Destroyed without a close, the window returns what it holds.
    FakeStudio other;
    {
        WorkspaceWindow window(other.record(dir.path()));
        window.show();
    }
    QCOMPARE(other.log, (QStringList{"take bank", "take mixer", "return bank", "return mixer"}));
    QCOMPARE(other.mixer->parentWidget(), &other.home);
}

void TestWorkspaceWindow::visibilityAndActive()
{
    testsupport::TempDataDir dir;
    WorkspaceWindow window(FakeStudio().record(dir.path()));
    // Without this attribute the workspace window does not count when Qt decides whether the last
    // window has closed and the application should end.
    QVERIFY(!window.testAttribute(Qt::WA_QuitOnClose));
    // Connected before the first show, so that the signal from it is recorded too.
    QSignalSpy spy(&window, &WorkspaceWindow::visibilityChanged);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (WorkspacePanel *p : window.panels())
        QVERIFY(p->isActive());
    window.showMinimized();
    // Gives the window system time to deliver the change of state before the panels are checked.
    QTest::qWait(50);
    for (WorkspacePanel *p : window.panels())
        QVERIFY(p->isActive()); // minimising keeps the contents running
    window.hide();
    for (WorkspacePanel *p : window.panels())
        QVERIFY(!p->isActive());
    window.show();
    QList<bool> seen;
    for (const QList<QVariant> &args : spy)
        seen.append(args.at(0).toBool());
    QCOMPARE(seen.first(), true);
    // The single false belongs to hide(), which means minimising sent none. How many times true
    // arrives is left open.
    QCOMPARE(seen.count(false), 1);
    QCOMPARE(seen.last(), true);
}

void TestWorkspaceWindow::failedWriteKeepsTheOldFile()
{
    // Something that cannot be replaced stands at the file's place (even for root).
    testsupport::TempDataDir dir;
    QVERIFY(QDir(dir.path()).mkpath("workspaces.json/kept"));
    WorkspaceWindow window(FakeStudio().record(dir.path()));
    window.show();
    window.setGrid("2");
    // Qt Test fails the test if this announced message does not arrive, so the line also checks
    // that the failure is reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The workspaces could not be saved"));
    window.saveWorkspaces();
    window.saveWorkspaces(); // said once a session only (an unexpected second message fails the test)
    // The folder standing in the file's place still has its content, so the failed save removed
    // nothing.
    QVERIFY(QFileInfo(dir.filePath("workspaces.json/kept")).isDir());
}

void TestWorkspaceWindow::monitorMenuAndFullScreen()
{
    WorkspaceWindow window(WorkspaceStudio{});
    QMenu *menu = nullptr;
    // The button is found by its English text, which works because no translator is installed
    // during this test.
    for (QToolButton *b : window.findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("Monitor"))
            menu = b->menu();
    QVERIFY(menu);
    // The entries are made when the menu is about to show; before that there is nothing to read.
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction *a : menu->actions())
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    const QScreen *first = QGuiApplication::screens().first();
    QCOMPARE(texts.first(), QStringLiteral("Monitor 1 (%1×%2)").arg(first->size().width()).arg(first->size().height()));
    // One entry per screen, a separator and "In a window", so a single screen gives 1 + 2 = 3
    // entries. The second signal below must replace them and not add three more.
    QCOMPARE(texts.size(), int(QGuiApplication::screens().size()) + 2);
    QCOMPARE(texts.last(), QStringLiteral("In a window"));
    emit menu->aboutToShow(); // built anew each time
    QCOMPARE(menu->actions().size(), texts.size());
    window.show();
    QTest::keyClick(&window, Qt::Key_F11);
    QVERIFY(window.isFullScreen());
    QTest::keyClick(&window, Qt::Key_Escape); // no panel is maximised: leaves full screen
    QVERIFY(!window.isFullScreen());
    // The first entry takes the window to monitor 1 in full screen, the last brings it back to a
    // normal window.
    menu->actions().first()->trigger();
    QVERIFY(window.isFullScreen());
    menu->actions().last()->trigger();
    QVERIFY(!window.isFullScreen());
}

void TestWorkspaceWindow::textsInEachLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Armenian") << "hy";
    QTest::newRow("Russian") << "ru";
}

void TestWorkspaceWindow::textsInEachLanguage()
{
    QFETCH(QString, language);
    testsupport::TempDataDir dir;
    // Every kind in one of two workspaces, as a user meets them.
    QJsonArray all;
    for (int k = 1; k <= 16; ++k)
        all.append(panel(qPrintable(kindKey(k))));
    const QJsonArray rest{panel("empty"), panel("dashboard"), panel("studio-window"), panel("program")};
    writeJson(dir.filePath("workspaces.json"),
              {{"current", "T"},
               {"workspaces",
                QJsonArray{QJsonObject{{"name", "T"}, {"grid", "2|2"}, {"panels", rest}},
                           QJsonObject{{"name", "U"}, {"grid", "4|4|4|4"}, {"panels", all}}}}});
    // Builds a new window on each call, so its texts are made with whatever translator is
    // installed at that moment. Repeated texts fall together in the set.
    auto shown = [&dir] {
        QSet<QString> texts;
        WorkspaceWindow window(FakeStudio().record(dir.path()));
        window.resize(2400, 1400);
        window.show();
        for (const QString &name : {QStringLiteral("T"), QStringLiteral("U")}) {
            window.switchTo(name);
            // Lets pending layout and paint work finish after the switch, so the texts are read
            // from a settled window.
            QCoreApplication::processEvents();
            testsupport::forEachPage(&window, [&texts](QWidget *part) {
                for (const testsupport::ShownText &t : testsupport::shownTexts(part))
                    texts.insert(t.text);
            });
        }
        window.switchTo("T");
        return texts;
    };
    const QSet<QString> english = shown();
    QVERIFY(english.contains("Choose what this panel shows"));
    // These come from different kinds of panel and show that the collection reached their
    // contents; two nearly empty sets would tell nothing when compared.
    for (const char *text :
         {"Give back", "Watch", "Luma", "Line over time", "Checkerboard", "The newsroom is not available", "Let go"})
        QVERIFY2(english.contains(QString::fromUtf8(text)), text);
    Translator translator;
    QVERIFY(translator.load(language, "studio"));
    // Has to be installed before shown() builds its window and removed right after, so that the
    // next row collects its English texts without it.
    QCoreApplication::installTranslator(&translator);
    const QSet<QString> translated = shown();
    QCoreApplication::removeTranslator(&translator);
    // Only the symbols, numbers with units, names and the workspaces' own names stay as they are.
    static const QRegularExpression kept("[^A-Za-z]*|T|U|.*  ▾|\\d+ (%|px|ms)|×\\d|NDI® ·.*|[A-Z]\\w*\\.\\S+");
    QStringList left;
    for (const QString &t : english)
        if (!kept.match(t).hasMatch() && translated.contains(t))
            left.append(t);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(" | ")));
    QVERIFY(!translated.contains("Empty panel  ▾"));
}

// Written out instead of using a Qt Test main macro, because the environment has to be set before
// the application object exists.
int main(int argc, char **argv)
{
    // The web panels' engine refuses to run as root inside its sandbox.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    TestWorkspaceWindow test;
    // The result is the number of failed tests, so the process ends with zero only when all of
    // them passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_workspacewindow.moc"
