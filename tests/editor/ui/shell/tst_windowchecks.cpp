// The window's checks: the low-disk warning, the update check of a copy
// installed with the studio, and the clip a tool acts on.
#include "tests/editor/ui/windowfixture.h"

#include "editor/model/performance.h"
#include "editor/team/team.h"
#include "editor/ui/shell/statuslabel.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/teamfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// Settings come from the fixed base class and only the cache folder is replaced, so a test can
// place the cache in its own directory.
class FolderPerformance : public FixedPerformance
{
public:
    FolderPerformance(const PerformanceSettings &s, const QString &cache)
        : FixedPerformance(s),
          m_cache(cache)
    {
    }
    QString cacheFolder() const override { return m_cache; }

private:
    QString m_cache;
};

} // namespace

class TstWindowChecks : public QObject
{
    Q_OBJECT
private slots:
    void lowDiskSpace_data();
    void lowDiskSpace();
    void copyWithTheStudioSaysSo();
    void toolTarget();
    void editGate_data();
    void editGate();
    void lockTakenOverGoesReadOnly();
    void importReadsOnAWorker();
    void openDialogOpensTheChosenProject();
};

void TstWindowChecks::lowDiskSpace_data()
{
    QTest::addColumn<int>("lowSpaceGb");
    QTest::addColumn<QString>("reported");
    // Every folder is low: only the cache is named.
    QTest::newRow("all low") << (1 << 30) << QStringLiteral("used for the cache");
    // Free space cannot be below 0 GB, so no folder is low. The empty text tells the test to
    // expect a blank status line.
    QTest::newRow("none low") << 0 << QString();
}

void TstWindowChecks::lowDiskSpace()
{
    QFETCH(int, lowSpaceGb);
    QFETCH(QString, reported);
    WindowFixture f;
    PerformanceSettings s;
    s.lowSpaceGb = lowSpaceGb;
    f.context->setPerformance(std::make_shared<FolderPerformance>(s, f.dir.subdir(QStringLiteral("cache"))));
    // With the huge limit the export folder is low as well, so the missing word "exports" below
    // shows that the warning names one folder and not a list.
    f.w().editorSettings().setValue(QStringLiteral("lastExportFolder"), f.dir.subdir(QStringLiteral("films")));
    f.w().filesArea()->warnLowDiskSpace();
    if (reported.isEmpty()) {
        QVERIFY(f.w().bars()->statusText().isEmpty());
        return;
    }
    const QString text = f.w().bars()->statusText();
    QVERIFY2(text.startsWith(QStringLiteral("Little room left on ")), qPrintable(text));
    QVERIFY2(text.contains(reported), qPrintable(text));
    QVERIFY(text.contains(QDir::toNativeSeparators(f.dir.filePath(QStringLiteral("cache")))));
    QVERIFY(!text.contains(QStringLiteral("exports")));
    // Only the start and end of the text and the folder are compared, because the free space
    // between them depends on the machine.
    QVERIFY(text.endsWith(QStringLiteral(" GB free")));
}

void TstWindowChecks::copyWithTheStudioSaysSo()
{
    WindowFixture f;
    const QString folder = f.dir.subdir(QStringLiteral("program"));
    // Puts an executable file named Tremola in the program folder, which is what marks this copy
    // as installed with the studio. QFile does not make new files executable, so the owner's
    // execute permission is added afterwards.
    QFile studio(folder + QStringLiteral("/Tremola"));
    QVERIFY(studio.open(QIODevice::WriteOnly));
    studio.write("#!/bin/sh\n");
    studio.close();
    QVERIFY(studio.setPermissions(studio.permissions() | QFileDevice::ExeOwner));
    f.w().helpArea()->setProgramFolder(folder);
    // The answer has to be queued before the check, which asks its question during the call. The
    // fixture records the box in asked.
    f.answers = {QMessageBox::Ok};
    f.w().helpArea()->checkForUpdatesNow();
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.first().title, QStringLiteral("Updates"));
    QCOMPARE(f.asked.first().text,
             QStringLiteral("This copy of JORV Editor came with JORV Tremola and is updated together with it."));
}

void TstWindowChecks::toolTarget()
{
    // Four clips span 0 to 50 on four tracks, so track order and id order alone decide between
    // them. The argument of toolTargetClip is 0 for picture and 1 for sound.
    WindowFixture f;
    Project p;
    const int32_t m = addFile(p, 500);
    const int32_t picture = put(p, m, V1, 0, 50);
    const int32_t lower = put(p, m, A1, 0, 50);
    const int32_t upper = put(p, m, A2, 0, 50);
    const int32_t laterPicture = put(p, m, V2, 0, 50);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    f.w().panels()->timeline()->setSelection({laterPicture, picture});
    // Among selected picture clips the lowest id, whatever the set's order.
    QCOMPARE(f.w().panels()->toolTargetClip(0), picture);
    // A picture clip selected, sound asked for: the clip under the playhead
    // on the last sound track.
    QCOMPARE(f.w().panels()->toolTargetClip(1), upper);
    // A selected clip of the wanted kind wins over the playhead rule: A1's clip is returned
    // although A2 is the later track.
    f.w().panels()->timeline()->setSelection({lower});
    QCOMPARE(f.w().panels()->toolTargetClip(1), lower);
    f.w().panels()->clearSelection();
    QVERIFY(f.w().panels()->timeline()->selection().isEmpty());
    // With nothing selected the playhead rule holds for pictures too, and the clip on V2, the last
    // picture track, is chosen.
    QCOMPARE(f.w().panels()->toolTargetClip(0), laterPicture);
}

// An empty refusal means that editing is allowed. Otherwise it is the exact sentence the user must
// see.
void TstWindowChecks::editGate_data()
{
    QTest::addColumn<bool>("team");
    QTest::addColumn<bool>("letGo");
    QTest::addColumn<QString>("lockedBy");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("refusal");
    // With team false no team folder is written, so the name and role in this row have no effect.
    // They show that neither matters outside team work.
    QTest::newRow("outside team work") << false << false << "Lilit"
                                       << "client"
                                       << "";
    // No one holds the lock beforehand, so opening the project takes it for the user.
    QTest::newRow("holding the lock") << true << false << ""
                                      << "editor"
                                      << "";
    // The user takes the lock on opening and then gives it back, which leaves an editor who has to
    // ask for it again.
    QTest::newRow("lock free") << true << true << ""
                               << "editor"
                               << "Press Edit in the Review panel to change this team project";
    QTest::newRow("someone else edits") << true << false << "Lilit"
                                        << "owner"
                                        << "Lilit is editing this project. Take over in the Review panel to change it";
    // The role is judged before the lock: Lilit holds it here, yet the refusal speaks of the role
    // and offers no take-over.
    QTest::newRow("a reviewer") << true << false << "Lilit"
                                << "reviewer"
                                << "Your role (Reviewer) watches and comments; it does not change the edit";
    // A free lock does not help a role that may not edit, so this client is refused just as the
    // reviewer is.
    QTest::newRow("a client holding nothing") << true << false << ""
                                              << "client"
                                              << "Your role (Client) watches and comments; it does not change the edit";
}

void TstWindowChecks::editGate()
{
    QFETCH(bool, team);
    QFETCH(bool, letGo);
    QFETCH(QString, lockedBy);
    QFETCH(QString, role);
    QFETCH(QString, refusal);
    WindowFixture f;
    Team *t = f.w().teamArea()->team();
    t->setUser(QStringLiteral("Aram"));
    const QString project = f.dir.filePath(QStringLiteral("film.jorvedit"));
    if (team) {
        // Names and roles come in pairs, the user Aram first with the role of the row. The lock
        // must be on disk before setProject(), which would otherwise take the free lock for Aram.
        const QString folder =
            writeTeam(project, {QStringLiteral("Aram"), role, QStringLiteral("Lilit"), QStringLiteral("editor")});
        if (!lockedBy.isEmpty())
            writeLockOf(folder, lockedBy, 10);
    }
    t->setProject(project);
    if (letGo)
        t->stopEditing();
    QCOMPARE(f.w().teamArea()->canEdit(), refusal.isEmpty());
    // The gate is tested through a real command as well as through canEdit(): an allowed marker
    // makes one undo step, a refused one leaves the history empty.
    f.w().runCommand(QStringLiteral("marker"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), refusal.isEmpty() ? 1 : 0);
    if (refusal.isEmpty())
        return;
    // Who holds the lock reads whole in the little room the bar's keys leave; the whole refusal on hovering.
    const bool held = refusal.startsWith(lockedBy + QStringLiteral(" is editing"));
    // In the rows with no lockedBy the prefix is just " is editing", which no refusal starts with,
    // so those are compared whole. For Lilit's lock the bar shows "Lilit is editing".
    QCOMPARE(f.w().bars()->statusText(), held ? QStringLiteral("%1 is editing").arg(lockedBy) : refusal);
    auto *shown = f.w().findChild<StatusLabel *>(QStringLiteral("status"));
    QVERIFY(shown);
    QCOMPARE(shown->toolTip(), refusal);
}

// Another editor's forced take-over ends editing here at the next step,
// which is refused with a notice.
void TstWindowChecks::lockTakenOverGoesReadOnly()
{
    WindowFixture f;
    Team *t = f.w().teamArea()->team();
    t->setUser(QStringLiteral("Aram"));
    const QString project = f.dir.filePath(QStringLiteral("film.jorvedit"));
    const QString folder = writeTeam(project, {QStringLiteral("Aram"), QStringLiteral("owner")});
    t->setProject(project);
    QVERIFY(t->isEditing());
    // Rewrites the lock on disk behind the back of the Team object, which believed itself to be
    // editing a moment ago. The next command has to notice the change by itself.
    writeLockOf(folder, QStringLiteral("Lilit"), 0);
    f.w().runCommand(QStringLiteral("marker"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), 0);
    QVERIFY(!t->isEditing());
    QVERIFY(f.w().bars()->statusText().startsWith(QStringLiteral("Lilit")));
    // Giving up an edit that was already lost must leave the new holder's lock alone, so the file
    // still has to name Lilit.
    t->stopEditing();
    QCOMPARE(Team::readJsonFile(folder + QStringLiteral("/lock.json")).value(QStringLiteral("user")).toString(),
             QStringLiteral("Lilit"));
}

void TstWindowChecks::importReadsOnAWorker()
{
    // Two real pictures and one path that does not exist are chosen together. The missing file
    // must not stop the others: two media arrive.
    WindowFixture f;
    QStringList files;
    for (const char *name : {"a.png", "b.png"}) {
        files.append(f.dir.filePath(QLatin1String(name)));
        QImage picture(32, 18, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(testsupport::makePicture(files.last(), picture));
    }
    files.append(f.dir.filePath(QStringLiteral("missing.mov")));
    QString asked;
    f.context->registerOpenFilesChooser(
        [&](QWidget *, const QString &caption, const QString &, const QString &filter, bool several) {
            asked = caption;
            // Files are handed over only if the dialog allows several and its filter offers PNG.
            // Any other request gets an empty list, like a cancelled dialog, and the import checks
            // then fail.
            return several && filter.contains(QLatin1String("*.png")) ? files : QStringList();
        });
    f.w().mediaArea()->importMediaDialog();
    QCOMPARE(asked, QStringLiteral("Import media"));
    // Nothing is read on this thread: the media arrive later, as one step.
    QVERIFY(f.w().mediaArea()->isImporting());
    QVERIFY(f.w().undoArea()->project().media.isEmpty());
    // QTRY_VERIFY runs the event loop while it waits, which lets the worker's result reach this
    // thread. A plain QVERIFY would block its delivery.
    QTRY_VERIFY(!f.w().mediaArea()->isImporting());
    QCOMPARE(f.w().undoArea()->project().media.size(), 2);
    QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    // The folder of the chosen files is remembered for the next import dialog.
    QCOMPARE(f.w().editorSettings().value(QStringLiteral("lastMediaFolder")).toString(), f.dir.path());
}

void TstWindowChecks::openDialogOpensTheChosenProject()
{
    WindowFixture f;
    Project p;
    put(p, addFile(p, 100), V1, 0, 40);
    const QString path = f.dir.filePath(QStringLiteral("edit.jorvedit"));
    {
        // The inner block closes the file before the window opens it, so the whole document has
        // been written out by then.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(p.writeDocument());
    }
    f.context->registerOpenFilesChooser([&](QWidget *, const QString &caption, const QString &, const QString &,
                                            bool several) {
        // A wrong caption or a dialog for several files gets no path, so the project would not
        // open and the clip count below would fail.
        return caption == QLatin1String("Open project") && !several ? QStringList{path} : QStringList();
    });
    f.w().openProjectDialog();
    QCOMPARE(f.w().undoArea()->project().clips.size(), 1);
    QCOMPARE(QFileInfo(f.w().filesArea()->filePath()).fileName(), QStringLiteral("edit.jorvedit"));
}

QTEST_MAIN(TstWindowChecks)
#include "tst_windowchecks.moc"
