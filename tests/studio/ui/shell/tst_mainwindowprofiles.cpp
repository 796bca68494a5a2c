// The studio's profile, backup, studio-file and layout commands on real files.
#include "studio/app/database.h"
#include "studio/app/templates.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/profilesarea.h"
#include "studio/ui/workspace/restartarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QMenu>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace {

// Drives a main window through its text commands and its menu entries, and reads the results back
// from the settings, the files on disk and the messages it gave. Tests that need a window build
// their own Studio: a temporary data folder, an open database with one red scene, and question
// handlers that log each message and answer with a flag the test can flip. A change to another
// studio shows as a pending.db in the data folder, so tests of a refused or declined change look
// for its absence. Menus are filled from the state at that moment, so the order of saving, setting
// and filling matters.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    QStringList told;
    QStringList asked;
    bool answer = true;
    // Last of the members, so it is destroyed first: the window works on the database, the
    // database lies in the temporary folder, and the handlers write to the two lists.
    std::unique_ptr<MainWindow> w;
    Studio()
    {
        const QString data = dir.subdir(QStringLiteral("data"));
        QVERIFY(db.open(data, nullptr));
        db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        db.setSetting(QStringLiteral("output/height"), 240);
        w = std::make_unique<MainWindow>(&db);
        // The handlers hold a pointer to this Studio, so it has to stay where it was built.
        // Messages are kept as title|text, the form the tests compare with.
        w->restartArea()->setQuestionHandlers(
            [this](const QString &title, const QString &text) {
                asked << title + '|' + text;
                return answer;
            },
            [this](const QString &title, const QString &text) { told << title + '|' + text; });
    }
    QString data() const { return db.folder(); }
    // Gives bare file names sorted by name. A folder that does not exist gives an empty list, so a
    // test can ask for backups before one was ever made.
    QStringList files(const QString &sub, const QString &pattern = QStringLiteral("*.db")) const
    {
        return QDir(QDir(data()).filePath(sub)).entryList({pattern}, QDir::Files);
    }
};

// Matches the start of the text because the profiles entry changes with the open profile, from
// "Studio profiles" to "Studio profile: Sunday service". The first match wins, and an entry
// without a submenu is passed over even when its text fits.
QMenu *submenu(QMenu *menu, const QString &startsWith)
{
    for (QAction *a : menu->actions())
        if (a->menu() && a->text().startsWith(startsWith))
            return a->menu();
    // Null means no such submenu; the tests that store the result check it before use.
    return nullptr;
}

// A plain separator becomes "--", so that the grouping of a menu can be compared along with its
// entries. A separator with a title keeps its title.
QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() && a->text().isEmpty() ? QStringLiteral("--") : a->text());
    return out;
}

} // namespace

class TestMainWindowProfiles : public QObject
{
    Q_OBJECT
private slots:
    void commandsOnRealFiles();
    void exactWordsOnly_data();
    void exactWordsOnly();
    void changesRefusedWhileBusy();
    void menuFollowsTheFolder();
    void exportFromTheMenu();
    void templatesAddScenes();
    void backupTexts_data();
    void backupTexts();
};

// One studio goes through all the commands in turn, so later checks build on earlier ones: both
// workspaces are there when the unknown one is deleted, and News is saved before it is applied.
void TestMainWindowProfiles::commandsOnRealFiles()
{
    Studio s;
    s.w->profiles()->profileCommand(QStringLiteral("save:Talk"));
    QVERIFY(s.w->workspace()->loadWorkspaces().contains(QStringLiteral("Talk")));
    // The empty name is a name like any other for a layout and is stored under an empty key. A
    // studio profile is different: profile-save with no name, further down, leaves News as the
    // open profile.
    s.w->profiles()->profileCommand(QStringLiteral("save:"));
    QVERIFY(s.w->workspace()->loadWorkspaces().contains(QString()));
    s.w->profiles()->profileCommand(QStringLiteral("delete:nothing"));
    QCOMPARE(s.w->workspace()->loadWorkspaces().keys(), (QStringList{"", "Talk"}));
    s.w->profiles()->profileCommand(QStringLiteral("delete:"));
    s.w->profiles()->profileCommand(QStringLiteral("apply:Talk"));
    s.w->profiles()->profileCommand(QStringLiteral("standard-save"));
    // The same setting serves exactWordsOnly as the trace of a standard-save that did run.
    QVERIFY(!s.db.setting(QStringLiteral("layout/standardSaved")).toByteArray().isEmpty());

    s.w->profiles()->profileCommand(QStringLiteral("backup"));
    const QStringList backups = s.files(QStringLiteral("backups"));
    // Exactly one file also shows that neither starting the window nor the layout commands above
    // made a backup of their own.
    QCOMPARE(backups.size(), 1);
    QVERIFY(backups.first().endsWith(QStringLiteral(" by-hand.db")));
    QVERIFY(Database::isSqliteFile(QDir(s.data()).filePath("backups/" + backups.first())));

    const QString studioFile = s.dir.filePath(QStringLiteral("out/My studio.jorvstudio"));
    QDir().mkpath(QFileInfo(studioFile).absolutePath());
    // The path holds a blank and, on Windows, a colon after the drive letter, so everything behind
    // the prefix has to be taken as it is.
    s.w->profiles()->profileCommand(QStringLiteral("export:") + studioFile);
    QVERIFY(QFileInfo(studioFile).size() > 0);

    s.w->profiles()->profileCommand(QStringLiteral("profile-save:News"));
    QCOMPARE(s.files(QStringLiteral("profiles")), QStringList{"News.db"});
    QCOMPARE(s.db.setting(QStringLiteral("studio/profile")).toString(), QStringLiteral("News"));
    s.w->profiles()->profileCommand(QStringLiteral("profile-save:"));
    QCOMPARE(s.db.setting(QStringLiteral("studio/profile")).toString(), QStringLiteral("News"));

    // News is already the open profile here, and the command prepares the change all the same. The
    // menu differs: its entry for the open profile does nothing, as menuFollowsTheFolder shows.
    s.w->profiles()->profileCommand(QStringLiteral("profile:News"));
    QVERIFY(QFileInfo::exists(QDir(s.data()).filePath(QStringLiteral("pending.db"))));
    s.w->profiles()->profileCommand(QStringLiteral("hide:nothing"));
    // isHidden is true only for a widget hidden on its own account. isVisible would also be false
    // while the window itself is not shown, and this test never shows it, so it could not tell the
    // two cases apart.
    QVERIFY(!s.w->findChild<QWidget *>(QStringLiteral("mixer"))->isHidden());
    s.w->profiles()->profileCommand(QStringLiteral("hide:mixer"));
    QVERIFY(s.w->findChild<QWidget *>(QStringLiteral("mixer"))->isHidden());
    // Nothing is ever asked or told by a command.
    QVERIFY(s.asked.isEmpty());
    QVERIFY(s.told.isEmpty());
}

void TestMainWindowProfiles::exactWordsOnly_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("trailing blank") << "standard- save";
    QTest::newRow("case") << "Standard-save";
    QTest::newRow("unknown") << "standardsave";
    QTest::newRow("backup with a blank") << "backup ";
}

// Both traces are looked at for each row: a looser match on the first three would fill the layout
// setting, and on the last it would leave a file in the backups folder.
void TestMainWindowProfiles::exactWordsOnly()
{
    QFETCH(QString, command);
    Studio s;
    s.w->profiles()->profileCommand(command);
    QVERIFY(s.db.setting(QStringLiteral("layout/standardSaved")).toByteArray().isEmpty());
    QVERIFY(s.files(QStringLiteral("backups")).isEmpty());
}

void TestMainWindowProfiles::changesRefusedWhileBusy()
{
    Studio s;
    // The profile and the studio file are made before the recording starts, so a missing file
    // cannot be the reason why the two commands below change nothing.
    s.w->profiles()->profileCommand(QStringLiteral("profile-save:Sunday"));
    const QString studioFile = s.dir.filePath(QStringLiteral("s.jorvstudio"));
    s.w->profiles()->profileCommand(QStringLiteral("export:") + studioFile);
    s.w->recordings()->configureTestRecording(s.dir.subdir(QStringLiteral("rec")), QStringLiteral("mkv"), 240, 800);
    s.w->sceneState()->selectRow(0);
    QVERIFY(s.w->recordings()->startRecording());
    s.w->profiles()->profileCommand(QStringLiteral("profile:Sunday"));
    s.w->profiles()->profileCommand(QStringLiteral("import:") + studioFile);
    QVERIFY(!QFileInfo::exists(QDir(s.data()).filePath(QStringLiteral("pending.db"))));
    // The menu's change of profile is refused the same way, with the reason told.
    s.db.setSetting(QStringLiteral("studio/profile"), QString());
    QMenu menu;
    s.w->profiles()->addStudioMenus(&menu);
    QMenu *profiles = submenu(&menu, QStringLiteral("Studio profiles"));
    QVERIFY(profiles);
    profiles->actions().first()->trigger();
    // One message in all: the click told its reason, while the two refused commands before it
    // stayed silent.
    QCOMPARE(s.told.size(), 1);
    QVERIFY(s.told.first().startsWith(QStringLiteral("Studio|The studio cannot be changed")));
    QVERIFY(!QFileInfo::exists(QDir(s.data()).filePath(QStringLiteral("pending.db"))));
    // Backups and exports are allowed.
    s.w->profiles()->profileCommand(QStringLiteral("backup"));
    // The recording is still running here; it is stopped only after this check.
    QCOMPARE(s.files(QStringLiteral("backups")).size(), 1);
    s.w->recordings()->stopRecording();
}

void TestMainWindowProfiles::menuFollowsTheFolder()
{
    Studio s;
    {
        // With no profile saved the submenu holds just the save entry, without separator or delete
        // entry, and Backups has no "Go back to". Each block fills a new menu, because an earlier
        // one shows the earlier state.
        QMenu menu;
        s.w->profiles()->addStudioMenus(&menu);
        QCOMPARE(texts(submenu(&menu, QStringLiteral("Studio profiles"))),
                 QStringList{"Save this studio as a profile..."});
        QCOMPARE(texts(submenu(&menu, QStringLiteral("Backups"))),
                 (QStringList{"Make a backup now", "Open the backups folder"}));
        QCOMPARE(texts(submenu(&menu, QStringLiteral("New scenes from a template"))),
                 (QStringList{"News", "Talk show", "Sports", "Church service or event", "Webinar or lesson"}));
    }
    // The name is typed with blanks around it, and the setting is expected as "Sunday service", so
    // the menu's way trims it. No file dialog comes up in this test, so the second handler is left
    // empty.
    s.w->profiles()->setStudioFileDialogs(
        [](const QString &, const QString &, QString *text) {
            *text = QStringLiteral("  Sunday service ");
            return true;
        },
        {});
    {
        QMenu menu;
        s.w->profiles()->addStudioMenus(&menu);
        for (QAction *a : submenu(&menu, QStringLiteral("Studio profiles"))->actions())
            if (a->text() == QStringLiteral("Save this studio as a profile..."))
                a->trigger();
        for (QAction *a : submenu(&menu, QStringLiteral("Backups"))->actions())
            if (a->text() == QStringLiteral("Make a backup now"))
                a->trigger();
    }
    QCOMPARE(s.db.setting(QStringLiteral("studio/profile")).toString(), QStringLiteral("Sunday service"));
    s.w->profiles()->profileCommand(QStringLiteral("profile-save:News"));
    // Saving News made it the open profile. Setting the name back leaves two profile files with
    // Sunday service as the open one, which is what the menu below has to show.
    s.db.setSetting(QStringLiteral("studio/profile"), QStringLiteral("Sunday service"));
    QMenu menu;
    s.w->profiles()->addStudioMenus(&menu);
    QMenu *profiles = submenu(&menu, QStringLiteral("Studio profile: Sunday service"));
    QVERIFY(profiles);
    QCOMPARE(texts(profiles),
             (QStringList{"News", "Sunday service", "--", "Save this studio as a profile...", "Delete a profile"}));
    // The profiles are sorted by name, so index 0 is News and index 1 is Sunday service.
    QVERIFY(profiles->actions()[1]->isChecked());
    QVERIFY(!profiles->actions()[0]->isChecked());
    // The profile open now: nothing happens.
    profiles->actions()[1]->trigger();
    // The list has been empty since the start of the test, so this also covers the save and the
    // backup triggered from the earlier menu.
    QVERIFY(s.told.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(s.data()).filePath(QStringLiteral("pending.db"))));
    // Deleting asks first.
    s.answer = false;
    // The first entry is News. The same entry is triggered twice, first with No, which keeps both
    // files, and then with Yes, which leaves one.
    submenu(profiles, QStringLiteral("Delete a profile"))->actions().first()->trigger();
    QCOMPARE(s.files(QStringLiteral("profiles")).size(), 2);
    s.answer = true;
    submenu(profiles, QStringLiteral("Delete a profile"))->actions().first()->trigger();
    QCOMPARE(s.asked.last(),
             QStringLiteral("Studio profiles|Delete the profile News? The studio open now stays as it "
                            "is."));
    QCOMPARE(s.files(QStringLiteral("profiles")).size(), 1);
    // The backup made by hand is listed under "Go back to".
    const QStringList backups = texts(submenu(&menu, QStringLiteral("Backups")));
    // Two fixed entries, the heading and one backup make four, so saving two profiles before this
    // menu was filled added no backup.
    QCOMPARE(backups.size(), 4);
    QCOMPARE(backups[2], QStringLiteral("Go back to"));
    // Only the end is compared, as the time in front is that of the test run; backupTexts checks
    // the time with fixed names.
    QVERIFY(backups[3].endsWith(QStringLiteral("  -  made by hand")));
}

void TestMainWindowProfiles::templatesAddScenes()
{
    Studio s;
    const int sports = int(scenetemplates::scenes(2).size());
    // With a single scene the first and the last added would be the same, and the check of the
    // selection would prove nothing.
    QVERIFY(sports > 1);
    // QString::toInt gives 0 for text that is no number, and 0 is also the index of the first
    // template, so an unchecked conversion would add scenes here.
    s.w->profiles()->profileCommand(QStringLiteral("template:x"));
    QCOMPARE(s.w->sceneState()->scenes().size(), 1);
    // The command adds the template's scenes at the end and selects the first.
    s.w->profiles()->profileCommand(QStringLiteral("template:2"));
    QCOMPARE(s.w->sceneState()->scenes().size(), 1 + sports);
    QCOMPARE(s.w->sceneState()->scenes()[1].name, QString::fromUtf8(scenetemplates::scenes(2).first().name));
    QVERIFY(s.w->sceneState()->selectedScene());
    // Index 0 is the red scene made by Studio, so the first added scene is at index 1.
    QCOMPARE(s.w->sceneState()->selectedScene()->id, s.w->sceneState()->scenes()[1].id);
    QVERIFY(s.files(QStringLiteral("backups")).isEmpty());
    // The menu's entry makes its backup first and tells what happened.
    QMenu menu;
    s.w->profiles()->addStudioMenus(&menu);
    // Entry 2 is Sports, the template that the command added as number 2, so its scenes come in a
    // second time.
    submenu(&menu, QStringLiteral("New scenes from a template"))->actions()[2]->trigger();
    QCOMPARE(s.w->sceneState()->scenes().size(), 1 + 2 * sports);
    // If the template had 4 scenes, the list would now hold 9 and the selection would be at index
    // 5. Ids are compared because both rounds bring in scenes with the same names.
    QCOMPARE(s.w->sceneState()->selectedScene()->id, s.w->sceneState()->scenes()[1 + sports].id);
    const QStringList backups = s.files(QStringLiteral("backups"));
    QCOMPARE(backups.size(), 1);
    QVERIFY(backups.first().endsWith(QStringLiteral(" before-template.db")));
    QCOMPARE(s.w->statusBar()->currentMessage(),
             QStringLiteral("The scenes of the template are added at the end of the list. Change the camera and "
                            "texts in each."));
}

void TestMainWindowProfiles::exportFromTheMenu()
{
    Studio s;
    QStringList proposed;
    const QString chosen = s.dir.filePath(QStringLiteral("Sunday.jorvstudio"));
    // The record keeps the title, the bare file name and the direction, without the proposed
    // folder. Export and import both get the same path back, so the import further down is given
    // the file that the export wrote.
    s.w->profiles()->setStudioFileDialogs({}, [&](const QString &title, const QString &file, bool save) {
        proposed << title + '|' + QFileInfo(file).fileName() + (save ? "|save" : "|open");
        return chosen;
    });
    QMenu menu;
    s.w->profiles()->addStudioMenus(&menu);
    for (QAction *a : menu.actions())
        if (a->text() == QStringLiteral("Export the studio to a file..."))
            a->trigger();
    // A list of one entry also shows that the export asked for a file just once.
    QCOMPARE(proposed,
             QStringList{QStringLiteral("Export the studio|JORV studio %1.jorvstudio|save")
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))});
    QVERIFY(QFileInfo(chosen).size() > 0);
    QCOMPARE(s.told.size(), 1);
    QVERIFY(s.told.first().startsWith(QStringLiteral("Export the studio|The studio is saved in ") + chosen));
    // Importing asks first; No leaves the studio as it is.
    s.answer = false;
    for (QAction *a : menu.actions())
        if (a->text() == QStringLiteral("Import a studio from a file..."))
            a->trigger();
    QVERIFY(s.asked.last().startsWith(QStringLiteral("Import a studio|The studio in the file takes the place")));
    QVERIFY(!QFileInfo::exists(QDir(s.data()).filePath(QStringLiteral("pending.db"))));
}

void TestMainWindowProfiles::backupTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("words");
    QTest::newRow("daily") << "2026-03-14 18-30-00 daily.db"
                           << "every day";
    QTest::newRow("by hand") << "2026-03-14 18-30-00 by-hand.db"
                             << "made by hand";
    QTest::newRow("template") << "2026-03-14 18-30-00 before-template.db"
                              << "before a template";
    QTest::newRow("profile") << "2026-03-14 18-30-00 before-profile.db"
                             << "before a profile change";
    QTest::newRow("swap") << "2026-03-14 18-30-00 before-change.db"
                          << "before a change";
    // A name that does not begin with a time has no words to expect; the empty column tells the
    // test to look for the file name unchanged.
    QTest::newRow("no time") << "old studio.db"
                             << "";
}

// backupText is static and works from the name alone, so no studio is built and the files need not
// exist.
void TestMainWindowProfiles::backupTexts()
{
    QFETCH(QString, file);
    QFETCH(QString, words);
    const QString text = ProfilesArea::backupText(file);
    if (words.isEmpty()) {
        QCOMPARE(text, file);
        return;
    }
    // The expected time goes through the locale's short format, as its look differs between
    // machines. For the daily row the text is 14 March 2026, 18:30 in that format, then two
    // blanks, a dash, two blanks and "every day".
    const QDateTime time(QDate(2026, 3, 14), QTime(18, 30));
    QCOMPARE(text, QLocale().toString(time, QLocale::ShortFormat) + QStringLiteral("  -  ") + words);
}

QTEST_MAIN(TestMainWindowProfiles)
#include "tst_mainwindowprofiles.moc"
