// The main window as built, laid out, saved, closed and recovered.
#include "tests/editor/ui/windowfixture.h"

#include "editor/export/renderqueue.h"
#include "editor/model/document.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitortools.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/barsarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/timeline/mediaarea.h"
#include "editor/ui/team/reviewpanel.h"
#include "editor/ui/timeline/mediacache.h"
#include "editor/ui/timeline/medialibrary.h"
#include "tests/support/menuentries.h"
#include "tests/support/projectbuilder.h"

#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QTabBar>
#include <QLabel>
#include <QTest>
#include <QUrl>

using namespace editor;

namespace {

// Lists the docks in dockList's order, so comparisons with a fixed list depend on that order too.
// isHidden is used because isVisible is false for every dock while the window itself has not been
// shown.
QStringList shownDocks(const EditorWindow &w)
{
    QStringList names;
    for (QDockWidget *d : w.layoutsArea()->dockList())
        if (!d->isHidden())
            names.append(d->objectName());
    return names;
}

// Sends the close event straight to the window and returns what its handler decided. The event
// starts out accepted, so only a handler that ignores it gives false. Unlike close(), this does
// not hide the window.
bool closeAccepted(EditorWindow &w)
{
    QCloseEvent event;
    QCoreApplication::sendEvent(&w, &event);
    return event.isAccepted();
}

Project oneClipProject()
{
    Project p;
    const int32_t m = testsupport::addFile(p, 100);
    testsupport::put(p, m, testsupport::V1, 0, 50);
    return p;
}

// One film "j1" for films/news.mp4 beside the queue file in the given state
// (0 waiting, 1 rendering, 2 ready).
void writeQueue(const QString &path, int state, const QString &message = QString())
{
    const QString film = QFileInfo(path).absolutePath() + QStringLiteral("/films/news.mp4");
    QJsonObject settings{{QStringLiteral("path"), film},
                         {QStringLiteral("container"), QStringLiteral("mp4")}};
    // The job carries a whole project document, here an empty one, as text next to its settings.
    // The state and message are what the tests vary.
    QJsonObject job{{QStringLiteral("id"), QStringLiteral("j1")},
                    {QStringLiteral("project"), QString::fromUtf8(Project().writeDocument())},
                    {QStringLiteral("settings"), settings},
                    {QStringLiteral("message"), message},
                    {QStringLiteral("state"), state}};
    QFile f(path);
    // QVERIFY in a helper leaves only the helper: the test is marked as failed, but its caller
    // runs on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("jobs"), QJsonArray{job}}}).toJson());
}

} // namespace

// Each test drives a real window from a WindowFixture of its own. The fixture's answers list holds
// the replies to questions in order, asked records the questions put, and saveAnswer is the path a
// save goes to. Calling open() again puts a new window on the same directory, which is how the
// tests act out a restart or a crash.
class TstEditorWindow : public QObject
{
    Q_OBJECT
private slots:
    void firstStartStandsInTheStandardLayout();
    void titleMarksOnlyWhatDiffersFromTheSavedFilm();
    void markOutAfterMarkInSaysMarkOut();
    void presetsPageFitsANarrowWindow();
    void docksComingForwardLeaveTheMonitors_data();
    void docksComingForwardLeaveTheMonitors();
    void startUpLeavesProgramAndTimeline();
    void savedStateNeverShowsPresetsOr3D();
    void quittingSavesTheLayoutOfAnUnsavedProject();
    void standardLayoutWidths_data();
    void standardLayoutWidths();
    void windowsMenuFollowsTheDocks();
    void presetsDockCannotFloat();
    void tabDoubleClickBelowZeroDoesNothing();
    void closing_data();
    void closing();
    void quitKeyClosesAsTheWindowDoes();
    void renderingFilmAsksAfterTheSaveQuestion();
    void interruptedFilmsStartOnlyWhenTheUserSaysSo_data();
    void interruptedFilmsStartOnlyWhenTheUserSaysSo();
    void filmInterruptedTwiceIsNotStartedAgain();
    void recovery_data();
    void recovery();
    void everyWayInOffersTheCrashedRunsWork_data();
    void everyWayInOffersTheCrashedRunsWork();
    void autosaveKeepsTheLastCopyWhenWritingFails();
    void proxyFinishedReachesEverySnapshot();
    void recentMenuOfAFirstStart();
    void removingMedia_data();
    void removingMedia();
    void renderNotices_data();
    void renderNotices();
    void onlyAManualUpdateCheckReports();
};

// I then O, folded into one step: the notice says what O did.
void TstEditorWindow::markOutAfterMarkInSaysMarkOut()
{
    WindowFixture f;
    f.w().undoArea()->commit(oneClipProject(), QStringLiteral("Place"));
    f.w().commandsArea()->run(QStringLiteral("markIn"));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Mark In"));
    f.w().commandsArea()->run(QStringLiteral("markOut"));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Mark Out"));
    // One step is the placed clip and the other is both marks together; a step for each mark would
    // make 3.
    QCOMPARE(f.w().undoArea()->history().undoCount(), 2);
}

// The window's title marks unsaved work: undone back to the film as saved,
// it is unmarked; redone, or undone further, marked again. Saved, the film is
// one team work starts on without asking for a save.
void TstEditorWindow::titleMarksOnlyWhatDiffersFromTheSavedFilm()
{
    WindowFixture f;
    const auto marked = [&f] { return f.w().windowTitle().contains(QStringLiteral(" *")); };
    f.w().undoArea()->commit(oneClipProject(), QStringLiteral("Place"));
    f.saveAnswer = f.dir.filePath(QStringLiteral("film.jorvedit"));
    QVERIFY(f.w().filesArea()->save());
    QVERIFY(!marked());
    // The review panel knows the film is saved: team work starts on it without another save.
    QStringList offers;
    for (const QLabel *label : f.w().panels()->review()->findChildren<QLabel *>())
        if (label->text().contains(QStringLiteral("team work")))
            offers << label->text();
    QCOMPARE(offers, QStringList{QStringLiteral("Start team work on this project")});
    // Adding a track serves as the change: it makes one undo step on top of the saved film.
    f.w().commandsArea()->run(QStringLiteral("videoTrack"));
    QVERIFY(marked());
    f.w().commandsArea()->run(QStringLiteral("undo"));
    QVERIFY2(!marked(), qPrintable(f.w().windowTitle()));
    f.w().commandsArea()->run(QStringLiteral("redo"));
    QVERIFY(marked());
    // Two undos go past the saved film: the first takes the new track away and is back at the
    // file, the second takes away the clip placed before the save, so the project differs from the
    // file again.
    f.w().commandsArea()->run(QStringLiteral("undo"));
    f.w().commandsArea()->run(QStringLiteral("undo"));
    QVERIFY(marked());
    QVERIFY(f.w().undoArea()->isModified());
}

void TstEditorWindow::firstStartStandsInTheStandardLayout()
{
    WindowFixture f;
    EditorWindow &w = f.w();
    QCOMPARE(w.size(), QSize(1600, 940));
    QCOMPARE(w.layoutsArea()->dockList().size(), 21);
    // The mixer, grading and analysis panels wait until opened, so that the monitor's tabs fit.
    for (const char *hidden :
         {"mixer", "multicam", "graph", "scopes", "reference", "nodes", "flex", "threed", "presets"})
        QVERIFY2(w.layoutsArea()->dock(QString::fromLatin1(hidden))->isHidden(), hidden);
    // Nine docks were found hidden above, but Presets is not in dockList, so only eight come off
    // the 21 and 13 are shown.
    QCOMPARE(shownDocks(w).size(), 21 - 8);
    QCOMPARE(w.panels()->programMonitor()->guides(), 0);
    QCOMPARE(w.panels()->sourceMonitor()->guides(), 0);
    QVERIFY(w.panels()->programMonitor()->maskEditor()->showMotionPath());
    QVERIFY(!w.panels()->programMonitor()->framesChecked());
    QVERIFY(!w.isMagnetic());
    // The dock list is in the order of making, without Presets.
    QCOMPARE(w.layoutsArea()->dockList().first()->objectName(), QStringLiteral("media"));
    QCOMPARE(w.layoutsArea()->dockList().last()->objectName(), QStringLiteral("timeline"));
    QCOMPARE(w.layoutsArea()->foldList().size(), 6);
}

void TstEditorWindow::startUpLeavesProgramAndTimeline()
{
    WindowFixture f;
    f.w().standardLayout();
    QCOMPARE(shownDocks(f.w()), QStringList({QStringLiteral("program"), QStringLiteral("timeline")}));
    // Only the program and the timeline are open by now, so this checks that closing every window
    // spares those two.
    f.w().layoutsArea()->closeEveryWindow();
    QCOMPARE(shownDocks(f.w()), QStringList({QStringLiteral("program"), QStringLiteral("timeline")}));
}

void TstEditorWindow::savedStateNeverShowsPresetsOr3D()
{
    WindowFixture f;
    f.w().show();
    f.w().layoutsArea()->dock(QStringLiteral("presets"))->show();
    f.w().layoutsArea()->dock(QStringLiteral("threed"))->show();
    // Without this check the last line could pass just because the dock had never opened.
    QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("threed"))->isHidden());
    f.w().layoutsArea()->saveLayout();
    // The new window reads the layout saved a line earlier, in which both docks were open.
    f.open();
    QVERIFY(f.w().layoutsArea()->dock(QStringLiteral("presets"))->isHidden());
    QVERIFY(f.w().layoutsArea()->dock(QStringLiteral("threed"))->isHidden());
}

void TstEditorWindow::quittingSavesTheLayoutOfAnUnsavedProject()
{
    WindowFixture f;
    f.w().undoArea()->commit(oneClipProject(), QStringLiteral("Place"));
    QVERIFY(f.w().undoArea()->isModified());
    // Invoking the signal runs the handlers tied to quitting at once, while the application itself
    // goes on for the tests that follow.
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    // A second QSettings object on the same file shows what was really written there, not what the
    // window holds in memory.
    const QSettings ini(f.dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    QVERIFY(!ini.value(QStringLiteral("window/geometry")).toByteArray().isEmpty());
    QVERIFY(!ini.value(QStringLiteral("window/panels")).toByteArray().isEmpty());
    // Only the layout is saved on this way out; the unsaved project leaves no recovery copy.
    QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("autosave.jorvedit"))));
}

void TstEditorWindow::standardLayoutWidths_data()
{
    // The last of the four widths has a floor of 270, and the other three share the rest. At 1280
    // that leaves 1010, split into 226 + 391 + 391 = 1008, with two pixels lost to whole numbers.
    // At 1920 the last column is above its floor, at 301.
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("expected");
    // The inspector's column never narrower than 270 pixels.
    QTest::newRow("narrow counts as 1200") << 1000 << QList<int>({208, 360, 360, 270});
    QTest::newRow("1200") << 1200 << QList<int>({208, 360, 360, 270});
    QTest::newRow("1280") << 1280 << QList<int>({226, 391, 391, 270});
    QTest::newRow("first start") << 1600 << QList<int>({297, 516, 516, 270});
    QTest::newRow("1920") << 1920 << QList<int>({362, 628, 628, 301});
}

void TstEditorWindow::standardLayoutWidths()
{
    QFETCH(int, width);
    QFETCH(QList<int>, expected);
    // The qualifier is needed: inside the class the plain name finds this test method, which hides
    // the free function.
    QCOMPARE(editor::standardLayoutWidths(width), expected);
}

void TstEditorWindow::windowsMenuFollowsTheDocks()
{
    WindowFixture f;
    f.w().show();
    f.w().layoutsArea()->dock(QStringLiteral("media"))->hide();
    QMenu menu;
    f.w().layoutsArea()->fillPanelsMenu(&menu);
    QStringList titles;
    // Both flags start at the opposite of what is expected below, so an entry missing from the
    // menu fails the test as a wrong tick does.
    bool mediaTicked = true;
    bool sourceTicked = false;
    for (QAction *a : menu.actions()) {
        titles.append(a->text());
        if (a->text() == QStringLiteral("Media"))
            mediaTicked = a->isChecked();
        if (a->text() == QStringLiteral("Source"))
            sourceTicked = a->isChecked();
    }
    QVERIFY(!titles.contains(QStringLiteral("Program")));
    QVERIFY(!titles.contains(QStringLiteral("Timeline")));
    QVERIFY(!mediaTicked);
    QVERIFY(sourceTicked);
    QCOMPARE(titles.last(), QStringLiteral("Put every window back in its place"));
    // Ticking opens the dock.
    for (QAction *a : menu.actions())
        if (a->text() == QStringLiteral("Media"))
            a->setChecked(true);
    // setChecked emits toggled and not triggered, so the dock opens only if the entry acts on the
    // change of its tick.
    QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("media"))->isHidden());

    QMenu project;
    f.w().layoutsArea()->fillWindowsMenu(&project);
    QCOMPARE(project.actions().size(), 21 + 2);
}

void TstEditorWindow::presetsDockCannotFloat()
{
    WindowFixture f;
    QDockWidget *presets = f.w().layoutsArea()->dock(QStringLiteral("presets"));
    QCOMPARE(presets->features(), QDockWidget::NoDockWidgetFeatures);
    f.w().show();
    presets->show();
    // The dock's features limit what the user can do, not a call to setFloating, so the window
    // itself has to put the dock back. That may take a turn of the event loop, hence the wait.
    presets->setFloating(true);
    QTRY_VERIFY(!presets->isFloating());
}

void TstEditorWindow::tabDoubleClickBelowZeroDoesNothing()
{
    WindowFixture f;
    // This bar does not belong to the window: floatTab has to find the dock by the text of the
    // tab.
    QTabBar bar;
    bar.addTab(QStringLiteral("Media"));
    // A QTabBar reports -1 for a double click that hits no tab.
    f.w().layoutsArea()->floatTab(&bar, -1);
    QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("media"))->isFloating());
    // The same bar with a valid index does float the dock, so the first call did nothing because
    // of its index and not because of the bar.
    f.w().layoutsArea()->floatTab(&bar, 0);
    QVERIFY(f.w().layoutsArea()->dock(QStringLiteral("media"))->isFloating());
}

void TstEditorWindow::closing_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("copyLeft");
    // The Cancel here would keep the window open if a question came after all, so the row fails in
    // more than its count of questions.
    QTest::newRow("unmodified asks nothing") << false << int(QMessageBox::Cancel) << true << 0 << false;
    QTest::newRow("cancel keeps window and copy") << true << int(QMessageBox::Cancel) << false << 1 << true;
    QTest::newRow("discard closes and deletes the copy") << true << int(QMessageBox::Discard) << true << 1 << false;
}

void TstEditorWindow::closing()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    QFETCH(int, questions);
    QFETCH(bool, copyLeft);
    WindowFixture f;
    const QString copy = f.w().filesArea()->autosavePath();
    if (modified)
        f.w().undoArea()->commit(oneClipProject(), QStringLiteral("Place"));
    f.w().filesArea()->autosave();
    // autosave writes a copy only when there is unsaved work, so the unmodified row begins without
    // one.
    QCOMPARE(QFile::exists(copy), modified);
    f.answers = {answer};
    QCOMPARE(closeAccepted(f.w()), accepted);
    QCOMPARE(f.asked.size(), questions);
    if (questions)
        QCOMPARE(f.asked.first().text, QStringLiteral("Save the changes to this project?"));
    // A cancelled close must leave the copy, as the work is still unsaved; after a discard a
    // leftover copy would be offered for recovery at the next start.
    QCOMPARE(QFile::exists(copy), copyLeft);
}

void TstEditorWindow::quitKeyClosesAsTheWindowDoes()
{
    WindowFixture f;
    f.w().show();
    // Key presses trigger shortcuts only in the active window, so the test waits for that before
    // it sends any.
    QVERIFY(QTest::qWaitForWindowActive(&f.w()));
    // File > Exit names the key.
    QAction *exit = nullptr;
    // The window may hold more than one menu bar, so each is searched for a File menu, and the
    // entry is told by its object name and not by its text.
    for (QMenuBar *bar : f.w().findChildren<QMenuBar *>())
        for (QAction *menu : bar->actions())
            if (menu->menu() && menu->text() == QStringLiteral("File"))
                for (QAction *a : menu->menu()->actions())
                    if (a->objectName() == QStringLiteral("menu:quit"))
                        exit = a;
    QVERIFY(exit);
    // The part after the tab is only drawn in the menu's shortcut column. It does not prove that
    // the key works, so the key is pressed below.
    QCOMPARE(exit->text(), QStringLiteral("Exit\tCtrl+Q"));
    // The key asks about unsaved work as the window's own close does.
    f.w().undoArea()->commit(oneClipProject(), QStringLiteral("Place"));
    f.answers = {int(QMessageBox::Cancel)};
    QTest::keyClick(&f.w(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.first().text, QStringLiteral("Save the changes to this project?"));
    QVERIFY(f.w().isVisible());
    f.answers = {int(QMessageBox::Discard)};
    QTest::keyClick(&f.w(), Qt::Key_Q, Qt::ControlModifier);
    // asked keeps the earlier question, so the second one brings the count to 2.
    QCOMPARE(f.asked.size(), 2);
    QVERIFY(!f.w().isVisible());
}

void TstEditorWindow::renderingFilmAsksAfterTheSaveQuestion()
{
    WindowFixture f;
    // State 0 is a waiting film, which does not run by itself after the restore; the test starts
    // the queue by hand.
    writeQueue(f.dir.filePath(QStringLiteral("render-queue.json")), 0);
    f.w().exportArea()->restoreRenderQueue();
    f.w().exportArea()->renderQueue()->start();
    QVERIFY(f.w().exportArea()->renderQueue()->isRendering());
    f.saveAnswer = f.dir.filePath(QStringLiteral("cut.jorvedit"));
    f.w().undoArea()->commit(oneClipProject(), QStringLiteral("Place"));
    // The answers are used in the order the questions come: Save settles the project, then No to
    // the render question keeps the window open.
    f.answers = {int(QMessageBox::Save), int(QMessageBox::No)};
    QVERIFY(!closeAccepted(f.w()));
    QCOMPARE(f.asked.size(), 2);
    QCOMPARE(f.asked.at(1).title, QStringLiteral("Render queue"));
    // The first answer saved the project before the second kept the window.
    QVERIFY(QFile::exists(f.saveAnswer));
    QVERIFY(!f.w().undoArea()->isModified());
    // The project was saved in the first attempt, so only the render question is left and one
    // answer is enough.
    f.answers = {int(QMessageBox::Yes)};
    QVERIFY(closeAccepted(f.w()));
}

void TstEditorWindow::interruptedFilmsStartOnlyWhenTheUserSaysSo_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("started");
    QTest::newRow("yes renders again") << int(QMessageBox::Yes) << true;
    QTest::newRow("no leaves it waiting") << int(QMessageBox::No) << false;
}

void TstEditorWindow::interruptedFilmsStartOnlyWhenTheUserSaysSo()
{
    QFETCH(int, answer);
    QFETCH(bool, started);
    WindowFixture f;
    writeQueue(f.dir.filePath(QStringLiteral("render-queue.json")), 1);
    f.answers = {answer};
    f.w().exportArea()->restoreRenderQueue();
    // The notice appears with the restore itself, before the user has been asked and before
    // anything renders.
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("1 interrupted film(s) are rendered again"));
    // The question comes with a delay. Nothing may be asked or started in the first 2.5 seconds,
    // and the question must then appear within 2 more, so a delay outside about 2.5 to 4.5 seconds
    // fails here.
    QTest::qWait(2500);
    QVERIFY(f.asked.isEmpty());
    QVERIFY(!f.w().exportArea()->renderQueue()->isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(f.asked.size(), 1, 2000);
    QCOMPARE(f.asked.first().title, QStringLiteral("Render queue"));
    // A short render may be over before this line runs, so a first job with an attempt behind it
    // counts as started as well.
    QCOMPARE(f.w().exportArea()->renderQueue()->isRunning() || f.w().exportArea()->renderQueue()->jobs().first().attempts > 0, started);
}

void TstEditorWindow::filmInterruptedTwiceIsNotStartedAgain()
{
    WindowFixture f;
    // A film stored as rendering that already carries the interrupted message has been cut off
    // once before, so this restore is its second interruption and the job ends as Failed.
    writeQueue(f.dir.filePath(QStringLiteral("render-queue.json")), 1, RenderQueue::interruptedText());
    f.w().exportArea()->restoreRenderQueue();
    const RenderQueue::Job &job = f.w().exportArea()->renderQueue()->jobs().first();
    QCOMPARE(job.state, RenderQueue::State::Failed);
    QCOMPARE(job.message, RenderQueue::interruptedTwiceText());
}

void TstEditorWindow::recovery_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("recovered");
    QTest::newRow("yes opens the copy under its path") << int(QMessageBox::Yes) << true;
    QTest::newRow("no deletes the copy") << int(QMessageBox::No) << false;
}

void TstEditorWindow::recovery()
{
    QFETCH(int, answer);
    QFETCH(bool, recovered);
    WindowFixture f;
    const Project saved = oneClipProject();
    QString why;
    // The crashed run's copy; the window opened next takes a copy of its own beside it.
    const QString copy = f.w().filesArea()->autosavePath();
    // The copy is written by hand in the place where the first window would autosave, which stands
    // for a run that ended without closing.
    QVERIFY(writeProjectFile(copy, saved, why));
    {
        // The scope ends the QSettings object, which writes the value to the file before the next
        // window reads it.
        QSettings ini(f.dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("autosave/path"), QStringLiteral("/work/news.jorvedit"));
    }
    f.open();
    f.answers = {answer};
    // The question says when the copy was made, as there is no saved file to compare it with.
    const QString made = QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    f.w().filesArea()->recoverAutosave();
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.first().text,
             QStringLiteral("The editor closed without saving last time. Its recovery copy is from %1. Recover that "
                            "project?")
                 .arg(made));
    // Asks for the new window's own copy: after Yes the recovered work is kept there, and after No
    // no copy may be left.
    QCOMPARE(QFile::exists(f.w().filesArea()->autosavePath()), recovered);
    QCOMPARE(f.w().undoArea()->project() == saved, recovered);
    // Recovered work counts as unsaved even though it has a file path, so closing asks about it
    // and the title marks it.
    QCOMPARE(f.w().undoArea()->isModified(), recovered);
    QCOMPARE(f.w().filesArea()->filePath(), recovered ? QStringLiteral("/work/news.jorvedit") : QString());
}

void TstEditorWindow::everyWayInOffersTheCrashedRunsWork_data()
{
    QTest::addColumn<QString>("way");
    // Whether the run that crashed saved after its last autosave.
    QTest::addColumn<bool>("savedLast");
    // Seven ways in, each with both orders of saving, make 14 rows. The row's text also picks the
    // branch in the test, so the two lists of names have to match.
    for (const char *way : {"start", "file argument", "open dialog", "recent", "drop on the window",
                            "drop on the media list", "drop on the program picture"}) {
        QTest::addRow("%s, autosaved last", way) << QString::fromLatin1(way) << false;
        QTest::addRow("%s, saved last", way) << QString::fromLatin1(way) << true;
    }
}

// However the project opens after a crash, work newer than its file is
// offered first, and a Yes and a save put it in the file.
void TstEditorWindow::everyWayInOffersTheCrashedRunsWork()
{
    QFETCH(QString, way);
    QFETCH(bool, savedLast);
    WindowFixture f;
    const QString film = f.dir.filePath(QStringLiteral("film.jorvedit"));
    f.saveAnswer = film;
    Project work;
    // The film gets its file while it is still empty, so the clips that follow are at first only
    // in the recovery copy.
    QVERIFY(f.w().filesArea()->saveAs());
    // The first round puts a clip at 0 and the second one at 60, and each ends with an autosave.
    // Without the save below, the file then lacks both clips.
    for (int clip = 0; clip < 2; ++clip) {
        testsupport::put(work, testsupport::addFile(work, 100), testsupport::V1, clip * 60, 50);
        f.w().undoArea()->commit(work, QStringLiteral("Place"));
        f.w().filesArea()->autosave();
    }
    // A save after the last autosave leaves the file with all the work, so no question may come
    // later on.
    if (savedLast)
        QVERIFY(f.w().filesArea()->save());
    const int clips = int(work.clips.size());
    // Gone without closing, as a kill leaves it; the next run starts on the folder.
    f.open();
    f.context->registerOpenFilesChooser(
        [film](QWidget *, const QString &, const QString &, const QString &, bool) { return QStringList{film}; });
    f.answers = {int(QMessageBox::Yes)};
    // Straight to the handlers, as a drag from the desktop reaches them:
    // offscreen, Qt hands drops only to shown widgets under a drag.
    struct WindowTarget : EditorWindow
    {
        using EditorWindow::dropEvent;
    };
    struct ListTarget : MediaList
    {
        using MediaList::dropEvent;
    };
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(film)});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A new drop event may count as accepted already, so the flag is cleared first and isAccepted
    // afterwards shows that the handler took the drop.
    drop.setAccepted(false);
    if (way == QLatin1String("start")) {
        // A plain start opens no project by itself. With the work saved last there is nothing to
        // recover, so the film is opened explicitly to give the checks below something to compare.
        f.w().filesArea()->recoverAutosave();
        if (savedLast)
            QVERIFY(f.w().filesArea()->openProject(film));
    } else if (way == QLatin1String("file argument")) {
        QVERIFY(f.w().mediaArea()->openFileArguments({film}));
    } else if (way == QLatin1String("open dialog")) {
        f.w().openProjectDialog();
    } else if (way == QLatin1String("recent")) {
        QMenu menu;
        f.w().filesArea()->recentMenu(&menu);
        QAction *entry = testsupport::menuEntry(&menu, QDir::toNativeSeparators(film));
        QVERIFY(entry);
        entry->trigger();
    } else if (way == QLatin1String("drop on the window")) {
        static_cast<WindowTarget &>(f.w()).dropEvent(&drop);
        QVERIFY(drop.isAccepted());
    } else if (way == QLatin1String("drop on the program picture")) {
        // eventFilter is public in QObject and virtual, so the call through this pointer reaches
        // the window's own filter whatever its access there.
        QObject *watcher = &f.w();
        watcher->eventFilter(f.w().panels()->programMonitor()->view(), &drop);
        QVERIFY(drop.isAccepted());
    } else {
        MediaList *list = f.w().findChild<MediaList *>();
        QVERIFY(list);
        static_cast<ListTarget *>(list)->dropEvent(&drop);
        QVERIFY(drop.isAccepted());
    }
    // Either way both clips must be there: from the recovery copy after one question, or from the
    // film's file after none.
    QCOMPARE(f.asked.size(), savedLast ? 0 : 1);
    QCOMPARE(f.w().filesArea()->filePath(), film);
    QCOMPARE(int(f.w().undoArea()->project().clips.size()), clips);
    // A recovered project is modified and has to be saved to reach its file; one read from the
    // file is not.
    if (f.w().undoArea()->isModified())
        QVERIFY(f.w().filesArea()->save());
    Project saved;
    QString why;
    QVERIFY2(readProjectFile(film, saved, why), qPrintable(why));
    QCOMPARE(int(saved.clips.size()), clips);
    // The pattern covers the copies of both windows, so neither the crashed run's copy nor the new
    // one may outlast the save.
    QVERIFY(QDir(f.dir.path()).entryList({QStringLiteral("autosave*.jorvedit")}, QDir::Files).isEmpty());
}

void TstEditorWindow::autosaveKeepsTheLastCopyWhenWritingFails()
{
    WindowFixture f;
    f.saveAnswer = f.dir.filePath(QStringLiteral("first.jorvedit"));
    f.w().undoArea()->commit(oneClipProject(), QStringLiteral("Place"));
    QVERIFY(f.w().filesArea()->saveAs());
    // The project is changed after the save, as autosave has nothing to write for an unmodified
    // one.
    f.w().undoArea()->commit(Project(), QStringLiteral("Clear"));
    f.w().filesArea()->autosave();
    QSettings ini(f.dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("autosave/path")).toString(), f.saveAnswer);
    // A later autosave that cannot be written leaves the stored path alone.
    QVERIFY(QFile::remove(f.w().filesArea()->autosavePath()));
    // A directory with the copy's name makes the write fail, since a file cannot be put in its
    // place.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("autosave.jorvedit")));
    f.saveAnswer = f.dir.filePath(QStringLiteral("second.jorvedit"));
    // The project now has another path. An autosave that stored its path before its write
    // succeeded would leave second.jorvedit in the settings.
    QVERIFY(f.w().filesArea()->saveAs());
    f.w().undoArea()->commit(oneClipProject(), QStringLiteral("Place"));
    f.w().filesArea()->autosave();
    // This QSettings object was opened earlier and has to pick up what the window may have written
    // since.
    ini.sync();
    QCOMPARE(ini.value(QStringLiteral("autosave/path")).toString(), f.dir.filePath(QStringLiteral("first.jorvedit")));
}

void TstEditorWindow::proxyFinishedReachesEverySnapshot()
{
    WindowFixture f;
    Project p = oneClipProject();
    const int32_t media = p.media.first().id;
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    p.clips.first().fx->text = QStringLiteral("a");
    f.w().undoArea()->commit(p, QStringLiteral("Text"));
    p.clips.first().fx->text = QStringLiteral("b");
    f.w().undoArea()->commit(p, QStringLiteral("Text"));
    // The undo spreads the project over both sides of the history: the current state has text "a",
    // the state with "b" waits as a redo, and two older states lie behind.
    f.w().undoArea()->undo();
    f.w().mediaArea()->proxyFinished(media, QStringLiteral("/proxies/a.mp4"), true, QString());
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Proxy ready"));
    QCOMPARE(f.w().undoArea()->project().mediaById(media)->proxy, QStringLiteral("/proxies/a.mp4"));
    // Starts at 1 because the oldest state is the empty project from before Place, which has no
    // such media to look up.
    for (int i = 1; i < f.w().undoArea()->history().undoCount(); ++i)
        QCOMPARE(f.w().undoArea()->history().undoAt(i).mediaById(media)->proxy, QStringLiteral("/proxies/a.mp4"));
    QCOMPARE(f.w().undoArea()->history().redoAt(0).mediaById(media)->proxy, QStringLiteral("/proxies/a.mp4"));
    // Going back must not lose the proxy, since the file exists whatever the user undoes.
    f.w().undoArea()->undo();
    QCOMPARE(f.w().undoArea()->project().mediaById(media)->proxy, QStringLiteral("/proxies/a.mp4"));
    // A failed attempt must leave the earlier proxy in place and take nothing from the path it was
    // given.
    f.w().mediaArea()->proxyFinished(media, QStringLiteral("/proxies/b.mp4"), false, QStringLiteral("no room"));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("The proxy was not made: no room"));
    QCOMPARE(f.w().undoArea()->project().mediaById(media)->proxy, QStringLiteral("/proxies/a.mp4"));
}

void TstEditorWindow::recentMenuOfAFirstStart()
{
    WindowFixture f;
    QMenu menu;
    f.w().filesArea()->recentMenu(&menu);
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(menu.actions().first()->text(), QStringLiteral("Nothing yet"));
    // The entry only fills an otherwise empty menu, so it must not be something to choose.
    QVERIFY(!menu.actions().first()->isEnabled());
}

void TstEditorWindow::removingMedia_data()
{
    QTest::addColumn<bool>("onTimeline");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("removed");
    QTest::newRow("used, yes") << true << int(QMessageBox::Yes) << 1 << true;
    QTest::newRow("used, no") << true << int(QMessageBox::No) << 1 << false;
    // The No would keep the media if a question were asked, so this row also fails if use in a
    // stored sequence starts to count as use on the timeline.
    QTest::newRow("only in a stored sequence asks nothing") << false << int(QMessageBox::No) << 0 << true;
}

void TstEditorWindow::removingMedia()
{
    QFETCH(bool, onTimeline);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(bool, removed);
    WindowFixture f;
    Project p;
    const int32_t media = testsupport::addFile(p, 100);
    if (onTimeline)
        testsupport::put(p, media, testsupport::V1, 0, 50);
    // Remembers the sequence that is open, so that after the clip is put into B the first one can
    // be opened again. B's clip then lies in a stored sequence only.
    const int32_t open = p.sequenceId;
    p.openSequence(p.addSequence(QStringLiteral("B"), false));
    testsupport::put(p, media, testsupport::V1, 0, 20);
    p.openSequence(open);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    f.answers = {answer};
    f.w().mediaArea()->removeMedia(media);
    QCOMPARE(f.asked.size(), questions);
    QCOMPARE(f.w().undoArea()->project().mediaById(media) == nullptr, removed);
    if (removed) {
        // Clips in stored sequences have to go with the media as well, or they would refer to an
        // entry that no longer exists.
        for (const Sequence &s : f.w().undoArea()->project().sequences)
            QVERIFY(s.clips.isEmpty());
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Remove from project"));
    }
}

void TstEditorWindow::renderNotices_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("status");
    QTest::newRow("ready") << "j1" << true << "Rendered: news.mp4";
    QTest::newRow("failed") << "j1" << false << "Render failed: news.mp4";
    // With no job to take a file name from, the notice ends after the colon.
    QTest::newRow("a job the queue no longer knows") << "j9" << true << "Rendered: ";
}

void TstEditorWindow::renderNotices()
{
    QFETCH(QString, id);
    QFETCH(bool, ok);
    QFETCH(QString, status);
    WindowFixture f;
    writeQueue(f.dir.filePath(QStringLiteral("render-queue.json")), 2);
    f.w().exportArea()->restoreRenderQueue();
    // The signal is emitted by hand, so the notice is tested without rendering a film. Each row
    // passes the same reason, and the failed row shows that it does not appear in the status text.
    emit f.w().exportArea()->renderQueue()->jobFinished(id, ok, QStringLiteral("disk full"));
    QCOMPARE(f.w().bars()->statusText(), status);
}

void TstEditorWindow::onlyAManualUpdateCheckReports()
{
    WindowFixture f;
    // Both outcomes are reported for a check that the user did not ask for, and neither may put up
    // a message.
    f.w().helpArea()->updateCheckFinished(true);
    f.w().helpArea()->updateCheckFinished(false);
    QVERIFY(f.asked.isEmpty());
    f.w().helpArea()->showUpdateBanner(QStringLiteral("0.3.0"), QString());
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("JORV Editor 0.3.0 is ready to install"));
}

void TstEditorWindow::presetsPageFitsANarrowWindow()
{
    WindowFixture f;
    f.w().resize(1280, 800);
    f.w().show();
    f.w().standardLayout();
    // Widths mean something only once the window is on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    for (int page : {0, 1}) {
        f.w().layoutsArea()->showLibraryPage(true, page);
        // The layout may take the new page in only when events are handled, so they run before the
        // widths are read.
        QCoreApplication::processEvents();
        // The page takes its room from the monitor and the inspector, never
        // from beyond the window's edge.
        QVERIFY2(f.w().minimumSizeHint().width() <= 1280, qPrintable(QString::number(f.w().minimumSizeHint().width())));
        // A window grows when its contents need more room, so an unchanged width shows that the
        // page fitted in.
        QCOMPARE(f.w().width(), 1280);
        QDockWidget *presets = f.w().layoutsArea()->dock(QStringLiteral("presets"));
        QVERIFY(presets->isVisible());
        QVERIFY2(presets->width() >= 400, qPrintable(QString::number(presets->width())));
        // Closes the page again, so the second round also starts from the standard layout.
        f.w().layoutsArea()->showLibraryPage(false, page);
    }
}

void TstEditorWindow::docksComingForwardLeaveTheMonitors_data()
{
    QTest::addColumn<QString>("dock");
    QTest::addColumn<bool>("floated");
    QTest::newRow("review") << "review" << false;
    QTest::newRow("subtitles") << "subtitles" << false;
    // The row's title and the dock's object name differ here; the test looks the dock up by
    // "rundown".
    QTest::newRow("segments") << "rundown" << false;
    QTest::newRow("subtitles floated") << "subtitles" << true;
}

void TstEditorWindow::docksComingForwardLeaveTheMonitors()
{
    QFETCH(QString, dock);
    QFETCH(bool, floated);
    WindowFixture f;
    f.w().resize(1280, 800);
    f.w().show();
    f.w().standardLayout();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    // Lets the layout settle, since the height read next is the measure for both later checks.
    QTest::qWait(50);
    QDockWidget *program = f.w().layoutsArea()->dock(QStringLiteral("program"));
    const int before = program->height();
    // A monitor already squeezed at the start would let the comparisons below pass without showing
    // anything.
    QVERIFY(before >= 240);
    f.w().panels()->showDock(dock);
    QDockWidget *shown = f.w().layoutsArea()->dock(dock);
    if (floated)
        shown->setFloating(true);
    QTest::qWait(50);
    // Eight pixels of play are allowed: from 300 the monitor may go down to 292, and 291 fails.
    QVERIFY2(program->height() >= before - 8,
             qPrintable(QStringLiteral("%1 of %2").arg(program->height()).arg(before)));
    // Closed again, the row keeps its height.
    shown->close();
    QTest::qWait(50);
    QVERIFY2(program->height() >= before - 8,
             qPrintable(QStringLiteral("%1 of %2").arg(program->height()).arg(before)));
}

// QTEST_MAIN builds the application object before the tests run, which widgets need. The moc file
// is included after it because the Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(TstEditorWindow)
#include "tst_editorwindow.moc"
