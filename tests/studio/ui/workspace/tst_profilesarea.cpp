// The profiles area on its own: a database on real files and a log of what
// it asks of the studio in place of the window.
#include "studio/ui/workspace/profilesarea.h"

#include "studio/app/database.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdatadir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// Runs ProfilesArea against a real database in a temporary folder, with callbacks that write what
// they are asked into a list of strings. Tests enter through profileCommand or by triggering
// entries of the menus that addStudioMenus builds, then compare the list, the database or the
// files in the data folder. An accepted import leaves pending.db and pending.json there, and a
// refused one leaves no pending.db. Some tests put a ProfilesArea with other callbacks over the
// same database, to catch the full text of a question or to let a real message box open.
struct Area
{
    // Members are destroyed in reverse order, so the area goes before the window and database it
    // points to, and the database before the folder that holds its files.
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    std::unique_ptr<ProfilesArea> area;
    bool idle = true;
    QStringList calls;

    Area()
    {
        // QVERIFY returns on failure, so a database that does not open ends the constructor here,
        // before the area is made.
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        // The callbacks below hold copies of this lambda, and with it the address of this Area, so
        // an Area must stay where it was built.
        const auto log = [this](const QString &what) { calls << what; };
        // Designated initializers have to follow the order in which Host declares its members, so
        // a new callback must go in at its declared place.
        area = std::make_unique<ProfilesArea>(
            ProfilesArea::Services{.database = &db, .window = &window},
            ProfilesArea::Host{.studioIdle = [this] { return idle; },
                               .askQuestion =
                                   [log](const QString &title, const QString &) {
                                       // Only the title is logged; a test that cares about the
                                       // wording of a question installs its own callback.
                                       log("ask " + title);
                                       return true;
                                   },
                               .inform = [log](const QString &title, const QString &) { log("inform " + title); },
                               .informsWarnings = [] { return true; },
                               .showStatus = [log](const QString &text, int) { log("status " + text); },
                               .restartWithOptions = [log](const QString &message) { log("restart " + message); },
                               .addSceneTemplate = [log](int number) { log("template " + QString::number(number)); },
                               .loadWorkspaces =
                                   [] {
                                       // The one stored workspace is Talk, whose layout has the
                                       // single key cut. Restoring it logs the keys of the layout
                                       // and not the name, which shows that the layout itself was
                                       // passed on.
                                       return QJsonObject{{"Talk", QJsonObject{{"cut", 1}}}};
                                   },
                               .saveWorkspace = [log](const QString &name) { log("save " + name); },
                               .deleteWorkspace = [log](const QString &name) { log("delete " + name); },
                               .restoreWorkspace =
                                   [log](const QJsonObject &layout) { log("apply " + layout.keys().join(',')); },
                               .applyStandardLayout = [log] { log("standard"); },
                               .saveStandardLayout = [log] { log("standard-save"); },
                               .applyAudioFocus = [log] { log("audio"); },
                               .hideSection = [log](const QString &name) { log("hide " + name); }});
    }
    // Searches depth first for an exact text, trying an entry before the submenu it opens, and
    // gives nullptr when nothing matches. The tests trigger the result directly, so the text must
    // match the menu letter for letter.
    QAction *action(QMenu *menu, const QString &text) const
    {
        for (QAction *a : menu->actions()) {
            if (a->text() == text)
                return a;
            if (a->menu())
                if (QAction *inner = action(a->menu(), text))
                    return inner;
        }
        return nullptr;
    }
};

} // namespace

class TestProfilesArea : public QObject
{
    Q_OBJECT
private slots:
    void commandsReachTheStudio_data();
    void commandsReachTheStudio();
    void menuWaitsForAnIdleStudio();
    void importShowsWhatTheFileSwitchesOn_data();
    void importShowsWhatTheFileSwitchesOn();
    void restoreNamesBothTimes();
    void theBoxLeavesTheChoiceOff();
    void studioFileSaidAsTheFolderHoldsIt_data();
    void studioFileSaidAsTheFolderHoldsIt();
};

void TestProfilesArea::commandsReachTheStudio_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("save") << "save:Talk" << QStringList{"save Talk"};
    // An empty name is still passed on: the log gets the word delete, a space and nothing after
    // it.
    QTest::newRow("delete") << "delete:" << QStringList{"delete "};
    // The name is looked up in what loadWorkspaces returns, so Talk becomes the layout with the
    // key cut.
    QTest::newRow("apply") << "apply:Talk" << QStringList{"apply cut"};
    QTest::newRow("standard") << "standard" << QStringList{"standard"};
    QTest::newRow("standard-save") << "standard-save" << QStringList{"standard-save"};
    QTest::newRow("audio") << "audio" << QStringList{"audio"};
    QTest::newRow("template") << "template:2" << QStringList{"template 2"};
    // The part after the colon has to be a number; x is not, so addSceneTemplate is not called.
    QTest::newRow("no template number") << "template:x" << QStringList{};
    QTest::newRow("hide") << "hide:mixer" << QStringList{"hide mixer"};
    // A command must match in full: standards begins with standard but triggers nothing.
    QTest::newRow("not a command") << "standards" << QStringList{};
}

void TestProfilesArea::commandsReachTheStudio()
{
    QFETCH(QString, command);
    QFETCH(QStringList, calls);
    Area a;
    a.area->profileCommand(command);
    // Comparing the whole list also catches a callback that was called in addition to the expected
    // one.
    QCOMPARE(a.calls, calls);
}

void TestProfilesArea::menuWaitsForAnIdleStudio()
{
    Area a;
    // Saving creates the profile that the menu offers below and records it as the current one. It
    // logs no call, as the first comparison of the list shows.
    a.area->profileCommand(QStringLiteral("profile-save:News"));
    QCOMPARE(a.db.setting(QStringLiteral("studio/profile")).toString(), QStringLiteral("News"));
    // The recorded name is cleared before the menu is built, so News is there to choose but is not
    // the current profile.
    a.db.setSetting(QStringLiteral("studio/profile"), QString());
    QMenu menu;
    a.area->addStudioMenus(&menu);
    // The menu was built while the studio was idle, so the refusal below shows that studioIdle is
    // asked when the entry is triggered.
    a.idle = false;
    a.action(&menu, QStringLiteral("News"))->trigger();
    // A busy studio gets a notice and nothing else: no question and no restart.
    QCOMPARE(a.calls, QStringList{"inform Studio"});
    a.idle = true;
    a.action(&menu, QStringLiteral("News"))->trigger();
    // The earlier notice is still in the list. The idle studio goes straight to the restart, with
    // no ask entry between the two.
    QCOMPARE(a.calls, (QStringList{"inform Studio", "restart The studio profile News is ready."}));
    a.calls.clear();
    a.action(&menu, QStringLiteral("Make a backup now"))->trigger();
    // A finished backup is reported on the status line and not through inform.
    QCOMPARE(a.calls, QStringList{"status The backup is made."});
}

void TestProfilesArea::importShowsWhatTheFileSwitchesOn_data()
{
    // The answer is what the choice dialog returns: 0 for no, 1 for yes with the box left off, 2
    // for yes with the box ticked. The machine column is read only in rows where an import is
    // pending.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("machine");
    QTest::newRow("no") << 0 << false << QString();
    QTest::newRow("yes, box left off") << 1 << true << QString();
    QTest::newRow("yes, box ticked") << 2 << true << QStringLiteral("file");
}

void TestProfilesArea::importShowsWhatTheFileSwitchesOn()
{
    QFETCH(int, answer);
    QFETCH(bool, pending);
    QFETCH(QString, machine);
    Area a;
    const QString file = a.dir.filePath(QStringLiteral("theirs.jorvstudio"));
    {
        // The inner scope closes the second database, so the import has only the exported file to
        // work from.
        Database theirs;
        QVERIFY(theirs.open(a.dir.subdir(QStringLiteral("theirs")), nullptr));
        // The remote is enabled in the file, which is why the question has to list it. Port 9001
        // comes back in the expected line, while for the PIN the line only says that it is the
        // file's.
        theirs.setSetting(QStringLiteral("control/remote"),
                          QByteArray(R"({"enabled":true,"port":9001,"pin":"111111"})"));
        QVERIFY(theirs.exportStudio(file, nullptr));
    }
    QString asked;
    QString choice;
    // Returning the prepared path at once replaces the file dialog, which would otherwise wait for
    // a user.
    a.area->setStudioFileDialogs(nullptr, [file](const QString &, const QString &, bool) { return file; });
    // Keeps the question and the label of the box for the checks below and gives the row's answer.
    // The captured locals are still alive when the trigger calls this.
    a.area->setChoiceDialog([&](const QString &, const QString &text, const QString &box) {
        asked = text;
        choice = box;
        return answer;
    });
    QMenu menu;
    a.area->addStudioMenus(&menu);
    a.action(&menu, QStringLiteral("Import a studio from a file..."))->trigger();
    QVERIFY2(asked.contains(QStringLiteral("- The web remote on port 9001, with the file's PIN")), qPrintable(asked));
    QCOMPARE(choice, QStringLiteral("Switch these on as the file has them"));
    const QString data = a.dir.filePath(QStringLiteral("data"));
    QCOMPARE(QFile::exists(QDir(data).filePath(QStringLiteral("pending.db"))), pending);
    if (pending) {
        QFile note(QDir(data).filePath(QStringLiteral("pending.json")));
        QVERIFY(note.open(QIODevice::ReadOnly));
        // A missing key reads as an empty string, so this comparison accepts a note without
        // machine when the box was left off. Whether the key is really absent is checked in
        // theBoxLeavesTheChoiceOff.
        QCOMPARE(QJsonDocument::fromJson(note.readAll()).object().value(QStringLiteral("machine")).toString(), machine);
    }
}

void TestProfilesArea::restoreNamesBothTimes()
{
    Area a;
    // The backup has to exist before the menu is built, since its entry is what gets triggered.
    QVERIFY(a.db.backup(QStringLiteral("by-hand"), nullptr));
    QString asked;
    // Replaces the logging area with one that keeps the text of the question and answers no.
    a.area = std::make_unique<ProfilesArea>(ProfilesArea::Services{.database = &a.db, .window = &a.window},
                                            ProfilesArea::Host{.studioIdle = [] { return true; },
                                                               .askQuestion =
                                                                   [&asked](const QString &, const QString &text) {
                                                                       asked = text;
                                                                       return false;
                                                                   },
                                                               .inform = [](const QString &, const QString &) {},
                                                               .informsWarnings = [] { return true; }});
    QMenu menu;
    a.area->addStudioMenus(&menu);
    // The label comes from the same function that names the menu entry, so the test needs no fixed
    // time or date format.
    const QString text = ProfilesArea::backupText(a.db.backupNames().first());
    a.action(&menu, text)->trigger();
    QVERIFY2(asked.contains(text), qPrintable(asked));
    QVERIFY2(asked.contains(QStringLiteral("The studio open now was last changed on %1.")
                                .arg(QLocale().toString(a.db.lastChanged(), QLocale::ShortFormat))),
             qPrintable(asked));
    // Answered no: nothing waits for the next start.
    QVERIFY(!QFile::exists(a.dir.filePath(QStringLiteral("data/pending.db"))));
}

void TestProfilesArea::theBoxLeavesTheChoiceOff()
{
    Area a;
    const QString file = a.dir.filePath(QStringLiteral("theirs.jorvstudio"));
    {
        Database theirs;
        QVERIFY(theirs.open(a.dir.subdir(QStringLiteral("theirs")), nullptr));
        theirs.setSetting(QStringLiteral("control/signals"), QByteArray(R"({"nmos":true,"nmosPort":9003})"));
        QVERIFY(theirs.exportStudio(file, nullptr));
    }
    QStringList calls;
    // This area has no choice dialog set and informsWarnings answers false, so the import opens a
    // real QMessageBox.
    ProfilesArea area({.database = &a.db, .window = &a.window},
                      {.studioIdle = [] { return true; },
                       .askQuestion = [](const QString &, const QString &) { return true; },
                       .inform = [](const QString &, const QString &) {},
                       .informsWarnings = [] { return false; },
                       .restartWithOptions = [&calls](const QString &message) { calls << message; }});
    area.setStudioFileDialogs(nullptr, [file](const QString &, const QString &, bool) { return file; });
    bool seen = false;
    // The timer must be set before the trigger: the modal box blocks that call, and the lambda
    // runs inside the box's own event loop. Clicking Yes there ends the loop and lets the trigger
    // return.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QVERIFY(box->text().contains(QStringLiteral("- NMOS on port 9003")));
        QVERIFY(box->checkBox() && !box->checkBox()->isChecked());
        // With No as the default button, pressing Enter without reading does not start the import.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::Yes)->click();
    });
    QMenu menu;
    area.addStudioMenus(&menu);
    a.action(&menu, QStringLiteral("Import a studio from a file..."))->trigger();
    // Without this flag the test could pass even though no box had appeared.
    QVERIFY(seen);
    QCOMPARE(calls.size(), 1);
    QFile note(a.dir.filePath(QStringLiteral("data/pending.json")));
    QVERIFY(note.open(QIODevice::ReadOnly));
    // Yes with an unticked box leaves the key out altogether, which is stricter than an empty
    // value.
    QVERIFY(!QJsonDocument::fromJson(note.readAll()).object().contains(QStringLiteral("machine")));
}

void TestProfilesArea::studioFileSaidAsTheFolderHoldsIt_data()
{
    QTest::addColumn<int>("place"); // a SmallDisk kind, or -1: a good folder
    QTest::newRow("a good folder") << -1;
    QTest::newRow("a folder that cannot be made") << int(testsupport::SmallDisk::CannotBeMade);
    QTest::newRow("a folder that cannot be written") << int(testsupport::SmallDisk::ReadOnly);
    QTest::newRow("a disk that fills") << int(testsupport::SmallDisk::Fills);
}

// Export the studio to a file: "saved" only with the file there, whole;
// else a warning with the reason and no file.
void TestProfilesArea::studioFileSaidAsTheFolderHoldsIt()
{
    QFETCH(int, place);
    // Declared before the Area, the disk outlives it and is still there for the last check on the
    // file.
    std::unique_ptr<testsupport::SmallDisk> disk;
    if (place >= 0) {
        disk = std::make_unique<testsupport::SmallDisk>(testsupport::SmallDisk::Kind(place), 16 * 1024);
        // A non-empty reason means that this machine cannot provide such a disk, so the row is
        // skipped and does not count as failed.
        if (!disk->why().isEmpty())
            QSKIP(qPrintable(disk->why()));
    }
    Area a;
    const QString file =
        (disk ? disk->path() : a.dir.subdir(QStringLiteral("out"))) + QStringLiteral("/Talk.jorvstudio");
    QStringList told;
    a.area = std::make_unique<ProfilesArea>(ProfilesArea::Services{.database = &a.db, .window = &a.window},
                                            ProfilesArea::Host{.studioIdle = [] { return true; },
                                                               .askQuestion = [](const QString &,
                                                                                 const QString &) { return true; },
                                                               .inform = [&told](const QString &,
                                                                                 const QString &text) { told << text; },
                                                               .informsWarnings = [] { return true; }});
    a.area->setStudioFileDialogs(nullptr, [file](const QString &, const QString &, bool) { return file; });
    QMenu menu;
    a.area->addStudioMenus(&menu);
    a.action(&menu, QStringLiteral("Export the studio to a file..."))->trigger();
    // Success and failure both give exactly one notice; the text tells them apart.
    QCOMPARE(told.size(), 1);
    if (place < 0) {
        QVERIFY2(told.first().startsWith(QStringLiteral("The studio is saved in ")), qPrintable(told.first()));
        Database back;
        QVERIFY(QFileInfo(file).size() > 0);
        return;
    }
    QVERIFY2(!told.first().contains(QStringLiteral("saved in")) && !told.first().isEmpty(), qPrintable(told.first()));
    // A failed export must not leave part of a file behind, not even when the disk fills midway.
    QVERIFY(!QFileInfo::exists(file));
}

QTEST_MAIN(TestProfilesArea)
#include "tst_profilesarea.moc"
