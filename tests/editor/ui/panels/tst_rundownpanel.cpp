// The rundown panel offscreen, driven through its controls and read through
// its four signals: stories, timing, files and segments.
#include "tests/editor/ui/windowfixture.h"

#include "editor/graphics/broadcast/rundown.h"
#include "editor/model/editorcontext.h"
#include "editor/render/player.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/panels/programmetemplatedialog.h"
#include "editor/ui/panels/rundownpanel.h"
#include "editor/ui/shell/undoarea.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace editor;

namespace {

// Kind is VO, and fields other than slug, planned length and kind keep their defaults. Planned
// lengths are in frames: at 25 fps, 1500 is one minute.
RundownItem story(const QString &slug, qint64 planned)
{
    RundownItem s;
    s.slug = slug;
    s.planned = planned;
    s.kind = QStringLiteral("VO");
    return s;
}

// The panel with the project it last sent taken back, as the window does.
struct Fixture
{
    // Declared first, so it is built before the context and the panel and destroyed after them.
    testsupport::TempDataDir dir;
    std::shared_ptr<EditorContext> context = std::make_shared<EditorContext>();
    RundownPanel panel;
    Project project;
    // The name of each change in the order sent. Tests compare it whole or by size to show that
    // refused input sends no change.
    QStringList undo;
    QStringList messages;
    QList<std::pair<int, qint64>> seeks;
    // Answers for coming questions, taken from the front. Once it is empty every question gets No,
    // so a test must queue a Yes to let a replacement through.
    QList<int> answers;
    QStringList asked;
    QString saveAnswer;
    // Left empty it gives back no files at all, not a list holding an empty name.
    QString openAnswer;

    // The lambdas hold this fixture's address, so a Fixture must stay where it was built and not
    // be copied or moved. The asker and choosers are registered before the panel gets the context,
    // and the signals are connected before the first project goes in.
    Fixture()
    {
        // Failure texts such as "The file could not be written." arrive here too, so tests look
        // for them in asked and not in messages.
        context->registerQuestionAsker([this](QWidget *, const QString &, const QString &text, int, int) {
            asked.append(text);
            return answers.isEmpty() ? int(QMessageBox::No) : answers.takeFirst();
        });
        context->registerSaveFileChooser(
            [this](QWidget *, const QString &, const QString &, const QString &) { return saveAnswer; });
        context->registerOpenFilesChooser([this](QWidget *, const QString &, const QString &, const QString &, bool) {
            return openAnswer.isEmpty() ? QStringList() : QStringList{openAnswer};
        });
        panel.setContext(context);
        // The panel only proposes a change; the project reaches its controls when it is handed
        // back here. A test that reads the table after a click depends on this round trip. QVERIFY
        // returns from the lambda alone, so a change with a non-empty key fails the test and is
        // neither recorded nor taken back.
        QObject::connect(&panel, &RundownPanel::changed,
                         [this](const Project &p, const QString &what, const QString &key) {
                             QVERIFY(key.isEmpty());
                             undo.append(what);
                             project = p;
                             panel.setProject(p);
                         });
        QObject::connect(&panel, &RundownPanel::message, [this](const QString &m) { messages.append(m); });
        QObject::connect(&panel, &RundownPanel::seekRequested, [this](int id, qint64 frame) {
            seeks.append({id, frame});
        });
        panel.setProject(project);
    }

    // Puts a project in from outside, without going through changed, so undo gains no entry and
    // holds just what the test's own actions caused.
    void set(const Project &p)
    {
        project = p;
        panel.setProject(p);
    }
    // Looks a control up by its object name. A missing one ends the whole run through qFatal, so
    // callers can use the result without a null check.
    template <typename T>
    T *find(const char *name)
    {
        T *w = panel.findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }
    QTableWidget *table() { return find<QTableWidget>("rundownTable"); }
    // QLineEdit sends editingFinished on Return or loss of focus, not on setText, so it is sent by
    // hand here. Without it the panel would never read the text.
    void type(const char *field, const QString &text)
    {
        auto *edit = find<QLineEdit>(field);
        edit->setText(text);
        emit edit->editingFinished();
    }
    // Setting an item's text makes QTableWidget report the item as changed, just as a finished
    // edit in the cell does. The item is looked up on every call, so no pointer is kept across a
    // change that comes back through setProject. The cell must already have an item.
    void editCell(int row, int column, const QString &text) { table()->item(row, column)->setText(text); }
    QString summary() { return find<QLabel>("rundownSummary")->text(); }
};

// A project at 25 fps whose open sequence has a segment A of 1750 frames (1:10).
Project withSegment()
{
    Project p;
    addBroadcastClip(p, 14, 0, 3000, p.trackIds(0).first(), QStringLiteral("x"));
    p.addMarker(0, QStringLiteral("A"));
    // B starts where A ends, 1750 / 25 = 70 seconds in, and runs to the end of the clip at 3000.
    // That makes it 1250 frames, or 0:50.
    p.addMarker(1750, QStringLiteral("B"));
    p.markOut = 3000;
    return p;
}

} // namespace

// Qt Test runs each private slot as a test of its own. Each builds its own fixture, window or
// dialog, so no project, answer or message passes from one to the next.
class TstRundownPanel : public QObject
{
    Q_OBJECT

private slots:
    void onAirTime();
    void lengthAndSummary();
    void newStoryPlaces();
    void movesAndButtons();
    void cellEdits();
    void overAndUnder();
    void goToStory();
    void buildAndTemplate();
    void exportNamesTheFile();
    void importAsksFirst();
    void segmentsList();
    void rippleDelete();
    void segmentToSequenceAndRundown();
    void templateDialog();
    void templateCommands();
};

// Accepted times are stored as HH:MM:SS and refused ones leave the project alone. The heading of
// column 6 follows the stored time: "On air" with one, "Starts" without.
void TstRundownPanel::onAirTime()
{
    Fixture f;
    f.type("rundownOnAir", QStringLiteral("7pm"));
    QCOMPARE(f.messages.last(), QStringLiteral("Type the on-air time as HH:MM:SS"));
    QVERIFY(f.undo.isEmpty());
    // Two parts are read as hours and minutes and padded, so 7:05 becomes 07:05:00 and not seven
    // minutes past midnight.
    f.type("rundownOnAir", QStringLiteral("7:05"));
    QCOMPARE(f.project.rundown.onAir, QStringLiteral("07:05:00"));
    QCOMPARE(f.undo.last(), QStringLiteral("On-air time"));
    QCOMPARE(f.table()->horizontalHeaderItem(6)->text(), QStringLiteral("On air"));
    f.type("rundownOnAir", QStringLiteral("19:30:15"));
    QCOMPARE(f.project.rundown.onAir, QStringLiteral("19:30:15"));
    // Refused text does not stay in the field: the stored time is put back.
    f.type("rundownOnAir", QStringLiteral("7pm"));
    QCOMPARE(f.find<QLineEdit>("rundownOnAir")->text(), QStringLiteral("19:30:15"));
    // Empty text is a valid entry that clears the time, unlike "7pm", so it counts as a change.
    f.type("rundownOnAir", QString());
    QCOMPARE(f.project.rundown.onAir, QString());
    QCOMPARE(f.table()->horizontalHeaderItem(6)->text(), QStringLiteral("Starts"));
    // Three entries for 7:05, 19:30:15 and the clearing; the two refused "7pm" add none.
    QCOMPARE(f.undo.size(), 3);
}

void TstRundownPanel::lengthAndSummary()
{
    Fixture f;
    QCOMPARE(f.summary(), QStringLiteral("No stories yet: import a rundown, add stories or start from a template."));
    Project p;
    // Together 2300 frames, which is 92 seconds or 1:32. The targets below are chosen around this
    // sum.
    p.rundown.items = {story(QStringLiteral("A"), 1500), story(QStringLiteral("B"), 800)};
    f.set(p);
    f.type("rundownLength", QStringLiteral("1:30"));
    // 1:30 is 90 x 25 = 2250 frames, so the stories run 50 frames, or two seconds, over.
    QCOMPARE(f.project.rundown.target, 2250);
    QVERIFY(f.summary().contains(QStringLiteral("Over by 0:02")));
    QVERIFY(f.find<QLabel>("rundownSummary")->styleSheet().contains(QStringLiteral("#e85050")));
    f.type("rundownLength", QStringLiteral("abc"));
    QCOMPARE(f.messages.last(), QStringLiteral("Type the length as M:SS"));
    // 1:32 is 2300 frames, exactly the sum of the stories.
    f.type("rundownLength", QStringLiteral("1:32"));
    QVERIFY(f.summary().contains(QStringLiteral("On time")));
    f.type("rundownLength", QString());
    QCOMPARE(f.project.rundown.target, 0);
    // A cleared length is stored as 0, and the summary then gives 1:32, which is also what the two
    // stories plan together.
    QVERIFY(f.summary().contains(QStringLiteral("Target 1:32")));
}

// With no row selected a new story goes to the end; with one selected it goes right after it.
void TstRundownPanel::newStoryPlaces()
{
    Fixture f;
    Project p;
    p.rundown.items = {story(QStringLiteral("A"), 1), story(QStringLiteral("B"), 1), story(QStringLiteral("C"), 1)};
    f.set(p);
    f.find<QPushButton>("newStory")->click();
    QCOMPARE(f.project.rundown.items.size(), 4);
    // The number is the count of stories including the new one: three before give "Story 4", four
    // give "Story 5". It does not depend on where the story is placed.
    QCOMPARE(f.project.rundown.items.last().slug, QStringLiteral("Story 4"));
    QCOMPARE(f.project.rundown.items.last().kind, QStringLiteral("PKG"));
    QCOMPARE(f.project.rundown.items.last().planned, 1500);
    QCOMPARE(f.undo.last(), QStringLiteral("Add a story"));
    // Row 2 is C, so the next story lands at index 3 and pushes "Story 4" down to index 4.
    f.table()->selectRow(2);
    f.find<QPushButton>("newStory")->click();
    QCOMPARE(f.project.rundown.items.at(3).slug, QStringLiteral("Story 5"));
    // The new story becomes the current row, so the Remove click below acts on it without another
    // selection.
    QCOMPARE(f.table()->currentRow(), 3);
    f.find<QPushButton>("removeStory")->click();
    QCOMPARE(f.project.rundown.items.size(), 4);
    QCOMPARE(f.undo.last(), QStringLiteral("Remove a story"));
}

// Remove, up and down follow the selection: Remove is off without one, up is off on the first row
// and down on the last.
void TstRundownPanel::movesAndButtons()
{
    Fixture f;
    Project p;
    p.rundown.items = {story(QStringLiteral("1"), 1), story(QStringLiteral("2"), 1), story(QStringLiteral("3"), 1)};
    f.set(p);
    QVERIFY(!f.find<QPushButton>("removeStory")->isEnabled());
    f.table()->selectRow(0);
    QVERIFY(!f.find<QPushButton>("storyUp")->isEnabled());
    QVERIFY(f.find<QPushButton>("storyDown")->isEnabled());
    // The story changes places with its neighbour: 1, 2, 3 becomes 2, 1, 3. The selection moves
    // along to row 1, so repeated clicks carry the same story on.
    f.find<QPushButton>("storyDown")->click();
    QCOMPARE(f.project.rundown.items.at(0).slug, QStringLiteral("2"));
    QCOMPARE(f.project.rundown.items.at(1).slug, QStringLiteral("1"));
    QCOMPARE(f.project.rundown.items.at(2).slug, QStringLiteral("3"));
    QCOMPARE(f.table()->currentRow(), 1);
    f.table()->selectRow(2);
    QVERIFY(!f.find<QPushButton>("storyDown")->isEnabled());
    // Selecting rows sends no change, so the single move is the only entry.
    QCOMPARE(f.undo, QStringList{"Move a story"});
}

// The edited columns are 1 for the name, 2 for the type, 3 for the planned length and 8 for the
// notes. Each edit that is accepted sends one change with its own name.
void TstRundownPanel::cellEdits()
{
    Fixture f;
    Project p;
    p.rundown.items = {story(QStringLiteral("Fire"), 250)};
    f.set(p);
    // A story must keep a name: the empty text is dropped, the cell shows the old one again and
    // nothing is sent.
    f.editCell(0, 1, QString());
    QCOMPARE(f.table()->item(0, 1)->text(), QStringLiteral("Fire"));
    QVERIFY(f.undo.isEmpty());
    // Types are stored in capitals whatever the typing.
    f.editCell(0, 2, QStringLiteral("pkg"));
    QCOMPARE(f.project.rundown.items.first().kind, QStringLiteral("PKG"));
    // A number without a colon is taken as seconds: 90 x 25 = 2250 frames, which the cell then
    // shows as 1:30.
    f.editCell(0, 3, QStringLiteral("90"));
    QCOMPARE(f.project.rundown.items.first().planned, 2250);
    // The cell returns to the last accepted length, so the text "soon" never stays on show.
    f.editCell(0, 3, QStringLiteral("soon"));
    QCOMPARE(f.messages.last(), QStringLiteral("Type the length as M:SS"));
    QCOMPARE(f.table()->item(0, 3)->text(), QStringLiteral("1:30"));
    // Blanks around the notes are cut before they are stored.
    f.editCell(0, 8, QStringLiteral(" Anna reads "));
    QCOMPARE(f.project.rundown.items.first().notes, QStringLiteral("Anna reads"));
    f.editCell(0, 1, QStringLiteral("Fire downtown"));
    // Four entries in the order of the accepted edits; the empty name and "soon" are absent.
    QCOMPARE(f.undo, (QStringList{"Story type", "Planned length", "Story notes", "Story name"}));
}

// A story finds its edited length through the marker of the same name, ignoring case: "b" matches
// marker B. The difference is edited less planned, so A gives 1750 - 1500 = 250 frames, +0:10, and
// B gives 1250 - 1500 = -250, -0:10.
void TstRundownPanel::overAndUnder()
{
    Fixture f;
    Project p = withSegment();
    p.rundown.items = {story(QStringLiteral("A"), 1500), story(QStringLiteral("b"), 1500),
                       story(QStringLiteral("None"), 100)};
    f.set(p);
    QCOMPARE(f.table()->item(0, 4)->text(), QStringLiteral("1:10"));
    QCOMPARE(f.table()->item(0, 5)->text(), QStringLiteral("+0:10"));
    // Red marks a story that runs over, blue one that runs under.
    QCOMPARE(f.table()->item(0, 5)->foreground().color(), QColor(232, 80, 80));
    QCOMPARE(f.table()->item(1, 5)->text(), QStringLiteral("-0:10"));
    QCOMPARE(f.table()->item(1, 5)->foreground().color(), QColor(90, 170, 255));
    // Without a matching marker there is no length to compare: the edited cell shows a dash, the
    // difference stays empty and the tooltip tells why.
    QCOMPARE(f.table()->item(2, 4)->text(), QStringLiteral("\u2014"));
    QCOMPARE(f.table()->item(2, 5)->text(), QString());
    QCOMPARE(f.table()->item(2, 4)->toolTip(),
             QStringLiteral("Nothing edited yet: no marker named \"None\" in the sequence"));
}

// A story leads either to its own sequence, at frame 0, or to the marker with its name in the open
// sequence.
void TstRundownPanel::goToStory()
{
    Fixture f;
    Project p = withSegment();
    const int own = p.addSequence(QStringLiteral("Own"), false);
    p.rundown.items = {story(QStringLiteral("b"), 1), story(QStringLiteral("Missing"), 1),
                       story(QStringLiteral("X"), 1)};
    // No marker is called X, so only the story's own sequence can give this row a place to go.
    p.rundown.items[2].sequence = own;
    f.set(p);
    // Each row is tried in a different column, so the jump is not tied to one cell. The signal is
    // sent directly, with no mouse event.
    emit f.table()->cellDoubleClicked(0, 0);
    emit f.table()->cellDoubleClicked(1, 6);
    emit f.table()->cellDoubleClicked(2, 7);
    // Two seeks for three double clicks: "Missing" has neither marker nor sequence and gives only
    // the message.
    QCOMPARE(f.seeks, (QList<std::pair<int, qint64>>{{p.sequenceId, 1750}, {own, 0}}));
    QCOMPARE(f.messages.last(),
             QStringLiteral("No marker named \"Missing\": add one where the story starts, or build the rundown"));
}

// The build commands sit in the button's menu and are triggered by position, so reordering that
// menu changes what is tested here.
void TstRundownPanel::buildAndTemplate()
{
    Fixture f;
    auto *build = f.find<QPushButton>("buildRundown");
    build->menu()->actions().at(0)->trigger();
    QCOMPARE(f.messages.last(), QStringLiteral("The rundown is empty"));
    Project p;
    p.rundown.items = {story(QStringLiteral("A"), 250)};
    f.set(p);
    build->menu()->actions().at(0)->trigger();
    QCOMPARE(f.undo.last(), QStringLiteral("Rundown on the timeline"));
    // Building links the story to a sequence and opens that same sequence.
    QCOMPARE(f.project.sequenceId, f.project.rundown.items.first().sequence);
    build->menu()->actions().at(1)->trigger();
    QCOMPARE(f.undo.last(), QStringLiteral("A sequence for each story"));
    // The spy must exist before the click, as it counts only signals sent after it was made.
    QSignalSpy templ(&f.panel, &RundownPanel::templateRequested);
    f.find<QPushButton>("rundownTemplate")->click();
    QCOMPARE(templ.size(), 1);
}

void TstRundownPanel::exportNamesTheFile()
{
    Fixture f;
    // The panel gets a settings file inside the temporary folder. The value in the default store
    // is read first, so the end of the test can show that exporting left it as it was.
    QSettings settings(f.dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    f.panel.setSettings(&settings);
    const QVariant elsewhere = QSettings().value(QStringLiteral("rundown/folder"));
    Project p;
    p.rundown.title = QStringLiteral("Evening, news");
    p.rundown.items = {story(QStringLiteral("A"), 250)};
    f.set(p);
    // A name without a suffix gets .csv added, both in the file on disk and in the message.
    f.saveAnswer = f.dir.path() + QStringLiteral("/name");
    f.find<QPushButton>("exportRundown")->click();
    QVERIFY(QFile::exists(f.dir.path() + QStringLiteral("/name.csv")));
    QCOMPARE(f.messages.last(), QStringLiteral("Rundown written: name.csv"));
    // Kept in the data folder's editor.ini, never in the user's system store.
    QCOMPARE(f.panel.rundownFolder(), QFileInfo(f.dir.path()).absoluteFilePath());
    QCOMPARE(settings.value(QStringLiteral("rundown/folder")).toString(), QFileInfo(f.dir.path()).absoluteFilePath());
    QCOMPARE(QSettings().value(QStringLiteral("rundown/folder")), elsewhere);
    // The parent folder does not exist, so opening the file for writing fails.
    f.saveAnswer = f.dir.path() + QStringLiteral("/no/such/out.CSV");
    f.find<QPushButton>("exportRundown")->click();
    QCOMPARE(f.asked.last(), QStringLiteral("The file could not be written."));
}

// An import over existing stories needs a Yes; No leaves the rundown as it was.
void TstRundownPanel::importAsksFirst()
{
    Fixture f;
    const QString file = f.dir.path() + QStringLiteral("/order.csv");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The file has no title, so the rundown takes it from the file name: order.csv gives "order".
    // The import matches its columns by the short headings Story and Dur.
    out.write("Story,Dur\nFire,1:00\nSport,0:30\n");
    out.close();
    Project p;
    p.rundown.items = {story(QStringLiteral("Old"), 1)};
    f.set(p);
    f.openAnswer = file;
    f.answers = {QMessageBox::No};
    f.find<QPushButton>("importRundown")->click();
    QCOMPARE(f.asked.last(), QStringLiteral("Replace the 1 story(ies) of the rundown with the imported ones?"));
    QCOMPARE(f.project.rundown.items.size(), 1);
    f.answers = {QMessageBox::Yes};
    f.find<QPushButton>("importRundown")->click();
    QCOMPARE(f.project.rundown.items.size(), 2);
    QCOMPARE(f.project.rundown.title, QStringLiteral("order"));
    QCOMPARE(f.undo.last(), QStringLiteral("Import a rundown"));
    QCOMPARE(f.messages.last(), QStringLiteral("2 story(ies) imported. Build lays them out on the timeline."));
    // A file that cannot be opened reports the failure and keeps the two stories imported before.
    f.openAnswer = f.dir.path() + QStringLiteral("/missing.csv");
    f.find<QPushButton>("importRundown")->click();
    QCOMPARE(f.asked.last(), QStringLiteral("The file could not be opened."));
    QCOMPARE(f.project.rundown.items.size(), 2);
}

// Segments run from one marker to the next, the last one to the end of the material, and are
// listed by frame and not in the order the markers were added.
void TstRundownPanel::segmentsList()
{
    Fixture f;
    auto *tree = f.find<QTreeWidget>("segmentTree");
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(!f.find<QPushButton>("segmentGoTo")->isEnabled());
    Project p;
    addBroadcastClip(p, 14, 0, 2250, p.trackIds(0).first(), QStringLiteral("x"));
    // The later marker is added first on purpose, so Weather at row 1 shows the sorting. It starts
    // at 1500 / 25 = 60 seconds and lasts to 2250, which is 750 frames or 0:30.
    p.addMarker(1500, QStringLiteral("Weather"));
    p.addMarker(0, QStringLiteral("Top"));
    f.set(p);
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *weather = tree->topLevelItem(1);
    QCOMPARE(weather->text(1), QStringLiteral("00:01:00:00"));
    QCOMPARE(weather->text(2), QStringLiteral("0:30"));
    QCOMPARE(weather->text(3), QStringLiteral("00:01:30:00"));
    weather->setSelected(true);
    QVERIFY(f.find<QPushButton>("segmentGoTo")->isEnabled());
    f.find<QPushButton>("segmentGoTo")->click();
    QCOMPARE(f.seeks.last(), (std::pair<int, qint64>{p.sequenceId, 1500}));
    // In and Out take the segment's own bounds, 1500 and 2250.
    f.find<QPushButton>("segmentMark")->click();
    QCOMPARE(f.project.markIn, 1500);
    QCOMPARE(f.project.markOut, 2250);
    QCOMPARE(f.undo.last(), QStringLiteral("In and Out around Weather"));
    // Fewer segments: the remembered one is gone, nothing stays selected.
    Project fewer = f.project;
    // Both markers go while the clip stays: material without a marker makes no segment.
    fewer.markers.removeLast();
    fewer.markers.removeFirst();
    f.set(fewer);
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(!f.find<QPushButton>("segmentGoTo")->isEnabled());
}

// B covers frames 100 to 300, so deleting it takes out 200 frames and its marker, and C moves from
// 300 to 100.
void TstRundownPanel::rippleDelete()
{
    // An Out behind the segment moves back by its length, 400 - 200 = 200. An Out inside it, at
    // 150, falls to the segment's start at 100.
    for (const auto &[out, after] : QList<std::pair<qint64, qint64>>{{400, 200}, {150, 100}}) {
        // Built anew for each pair, so the second case does not start from the first one's result.
        Fixture f;
        Project p;
        addBroadcastClip(p, 14, 0, 500, p.trackIds(0).first(), QStringLiteral("x"));
        p.addMarker(0, QStringLiteral("A"));
        p.addMarker(100, QStringLiteral("B"));
        p.addMarker(300, QStringLiteral("C"));
        p.markOut = out;
        f.set(p);
        f.find<QTreeWidget>("segmentTree")->topLevelItem(1)->setSelected(true);
        f.find<QPushButton>("segmentRipple")->click();
        QCOMPARE(f.undo.last(), QStringLiteral("Ripple delete B"));
        QCOMPARE(f.project.markOut, after);
        QCOMPARE(f.project.markers.size(), 2);
        QCOMPARE(f.project.markers.at(0).frame, 0);
        QCOMPARE(f.project.markers.at(1).frame, 100);
        QCOMPARE(f.project.markers.at(1).name, QStringLiteral("C"));
    }
}

void TstRundownPanel::segmentToSequenceAndRundown()
{
    Fixture f;
    Project p = withSegment();
    p.sequenceName = QStringLiteral("Evening");
    p.rundown.items = {story(QStringLiteral("1"), 1), story(QStringLiteral("2"), 1), story(QStringLiteral("3"), 1),
                       story(QStringLiteral("4"), 1)};
    f.set(p);
    // The segments tab is opened first, so page 0 further down shows that the panel switched back
    // to the stories by itself.
    f.panel.showTab(1);
    f.answers = {QMessageBox::No};
    f.find<QPushButton>("segmentsToRundown")->click();
    QCOMPARE(f.asked.last(), QStringLiteral("Replace the stories of the rundown with the 2 segment(s)?"));
    QCOMPARE(f.project.rundown.items.size(), 4);
    f.answers = {QMessageBox::Yes};
    f.find<QPushButton>("segmentsToRundown")->click();
    QCOMPARE(f.project.rundown.items.size(), 2);
    QCOMPARE(f.project.rundown.items.at(1).slug, QStringLiteral("B"));
    // The planned length is the segment's own, 3000 - 1750 = 1250 frames. The type stays empty,
    // since a marker has none to give.
    QCOMPARE(f.project.rundown.items.at(1).planned, 1250);
    QVERIFY(f.project.rundown.items.at(1).kind.isEmpty());
    QCOMPARE(f.project.rundown.title, QStringLiteral("Evening"));
    QCOMPARE(f.panel.page(), 0);
    f.find<QTreeWidget>("segmentTree")->topLevelItem(1)->setSelected(true);
    // The copy opens as a sequence named after the segment, and its marker moves from 1750 to 0
    // because the new sequence starts with the segment.
    f.find<QPushButton>("segmentCopy")->click();
    QCOMPARE(f.undo.last(), QStringLiteral("Segment to a sequence: B"));
    QCOMPARE(f.project.sequenceName, QStringLiteral("B"));
    QCOMPARE(f.project.markers.size(), 1);
    QCOMPARE(f.project.markers.first().frame, 0);
}

// The second argument decides the start of the check box: true leaves it off and words it as a
// replacement, false turns it on.
void TstRundownPanel::templateDialog()
{
    ProgrammeTemplateDialog d(25, true);
    QCOMPARE(d.windowTitle(), QStringLiteral("New programme from a template"));
    QCOMPARE(d.templateIndex(), 0);
    QCOMPARE(d.spotSeconds(), 30);
    QVERIFY(!d.putInRundown());
    QVERIFY(d.findChild<QCheckBox *>("putInRundown")->text().startsWith(QStringLiteral("Replace the rundown")));
    QVERIFY(d.findChild<QLabel *>("templateParts")->text().endsWith(QStringLiteral("1:30   In all")));
    // The dialog is never shown, so isVisible would be false for every child; isHidden tells
    // whether the control itself was hidden.
    QVERIFY(d.findChild<QComboBox *>("spotLength")->isHidden());
    // Row 5 is the commercial, the template for which the spot length is offered. Its name becomes
    // the placeholder of the name field.
    d.findChild<QListWidget *>("programmeTemplates")->setCurrentRow(5);
    QVERIFY(!d.findChild<QComboBox *>("spotLength")->isHidden());
    QCOMPARE(d.findChild<QLineEdit *>("sequenceName")->placeholderText(), QStringLiteral("TV commercial"));
    // The first choice is 10 seconds, and the list of parts is worked out again for it, with six
    // seconds for the story.
    d.findChild<QComboBox *>("spotLength")->setCurrentIndex(0);
    QCOMPARE(d.spotSeconds(), 10);
    QVERIFY(d.findChild<QLabel *>("templateParts")->text().contains(QStringLiteral("0:06   Story   SPOT")));
    ProgrammeTemplateDialog fresh(25, false);
    QVERIFY(fresh.putInRundown());
}

// The same template is made twice in a whole window, first by a direct call and then through the
// dialog.
void TstRundownPanel::templateCommands()
{
    WindowFixture f;
    f.w().newProgramme(5);
    const Project &p = f.w().undoArea()->project();
    QCOMPARE(p.sequenceName, QStringLiteral("TV commercial"));
    // In lies ten seconds in, and 1000 - 250 = 750 frames is the default spot of 30 seconds.
    QCOMPARE(p.markIn, 250);
    QCOMPARE(p.markOut, 1000);
    QCOMPARE(p.rundown.items.size(), 3);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New programme: TV commercial"));
    QCOMPARE(f.w().panels()->rundown()->page(), 0);
    // Through the dialog: the chosen name, the playhead at In.
    QTimer::singleShot(0, [] {
        // Runs inside the dialog's own event loop, so the timer has to be set before the request
        // below. The dialog is looked for among the top-level windows, filled in and accepted;
        // unless it is accepted the request would not return.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<ProgrammeTemplateDialog *>(w); d && d->isVisible()) {
                d->findChild<QListWidget *>("programmeTemplates")->setCurrentRow(5);
                d->findChild<QLineEdit *>("sequenceName")->setText(QStringLiteral(" Spring sale "));
                d->findChild<QComboBox *>("spotLength")->setCurrentIndex(1);
                d->accept();
            }
    });
    // Returns only after the dialog has closed, so the project can be read on the next line.
    emit f.w().panels()->rundown()->templateRequested();
    const Project &q = f.w().undoArea()->project();
    QCOMPARE(q.sequenceName, QStringLiteral("Spring sale"));
    // The second spot length is 15 seconds, 15 x 25 = 375 frames. The blanks typed around the name
    // are gone as well.
    QCOMPARE(q.markOut - q.markIn, 375);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New programme: Spring sale"));
    QCOMPARE(f.w().panels()->programMonitor()->player()->position(), 250);
    // Its parts replace the rundown only when asked: the check box starts off now.
    QCOMPARE(q.rundown.items.size(), 3);
    QCOMPARE(q.rundown.title, QStringLiteral("TV commercial"));
}

// Makes the QApplication that widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstRundownPanel)
#include "tst_rundownpanel.moc"
