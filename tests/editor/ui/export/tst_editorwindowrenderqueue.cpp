// Whole project files rendered through the queue, and its window.
#include "tests/editor/ui/windowfixture.h"

#include "editor/export/exportpreset.h"
#include "editor/export/exportprofiles.h"
#include "editor/export/renderqueue.h"
#include "editor/export/renderqueuewindow.h"
#include "tests/support/projectbuilder.h"

#include <QFile>
#include <QTest>

using namespace editor;

namespace {

// Opening for writing empties an existing file, and the folder must already be there. QVERIFY
// returns only from this helper: a failed open marks the test as failed, but the caller runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Builds the project afresh on each call, with a media file and a clip made from it, so that there
// is something to render.
QByteArray oneClipDocument()
{
    Project p;
    const int32_t m = testsupport::addFile(p, 100);
    testsupport::put(p, m, testsupport::V1, 0, 50);
    return p.writeDocument();
}

// Gives the position in exportPresets() of the first preset with this id, or -1 when none has it.
int presetIndex(const QString &id)
{
    const QList<ExportPreset> presets = exportPresets();
    for (int i = 0; i < presets.size(); ++i)
        if (presets.at(i).id == id)
            return i;
    return -1;
}

} // namespace

// The choosers registered on the fixture's context answer in place of the file and format dialogs,
// so a test can play a whole user visit without a blocking window. Every test, and each row of a
// data table, builds its own WindowFixture.
class TstEditorWindowRenderQueue : public QObject
{
    Q_OBJECT
private slots:
    void projectFilesBecomeJobs();
    void formatOffered_data();
    void formatOffered();
    void outputNamedAfterTheFile();
    void cancellingAddsNothing_data();
    void cancellingAddsNothing();
    void windowIsMadeOnce();
};

void TstEditorWindowRenderQueue::projectFilesBecomeJobs()
{
    WindowFixture f;
    const QString folder = f.dir.filePath("projects");
    // QFile makes no folders, so this one has to exist before the first write.
    QDir().mkpath(folder);
    writeFile(folder + "/news.jorvedit", oneClipDocument());
    writeFile(folder + "/sport.jorvedit", oneClipDocument());
    writeFile(folder + "/broken.jorvedit", "not a project");
    // Reads as a project but has no clip on it, so it is turned down like the broken one.
    writeFile(folder + "/empty.jorvedit", Project().writeDocument());
    // A film of that name is already there and stays.
    writeFile(folder + "/news.mp4", "an earlier film");
    f.w().editorSettings().setValue("export/lastPreset", "yt-720");
    QStringList captions;
    f.context->registerOpenFilesChooser([&](QWidget *, const QString &caption, const QString &, const QString &filter,
                                            bool several) {
        captions << caption << filter;
        // The files come back only if the area asks for several at once; asked for one, the
        // chooser acts as cancelled and the job count below fails. The bad files stand between the
        // good ones, so a refusal must not stop the files after it.
        return several ? QStringList{folder + "/news.jorvedit", folder + "/broken.jorvedit",
                                     folder + "/empty.jorvedit", folder + "/sport.jorvedit"}
                       : QStringList();
    });
    int offered = -1;
    QString label;
    // Accepts the preset that is offered, and keeps its index and the label for the checks below.
    // Answering -1 would cancel.
    f.context->registerItemAsker([&](QWidget *, const QString &, const QString &text, const QStringList &items,
                                     int current) {
        label = text;
        offered = current;
        return items.size() > 0 ? current : -1;
    });
    f.w().exportArea()->addProjectFiles();
    // Comparing the whole list also proves that the chooser was called once: a second call would
    // add two more entries.
    QCOMPARE(captions, QStringList({"Add project files...", "JORV Editor projects (*.jorvedit)"}));
    QCOMPARE(label, QStringLiteral("Format of the films"));
    // No user profile is saved here, so the index in the offered list equals the index among the
    // ready-made presets.
    QCOMPARE(offered, presetIndex("yt-720"));

    const QList<RenderJob> jobs = f.w().exportArea()->renderQueue()->jobs();
    // Two of the four chosen files become jobs, in the order they were chosen.
    QCOMPARE(jobs.size(), 2);
    QCOMPARE(jobs.at(0).name, QStringLiteral("news"));
    QCOMPARE(jobs.at(1).name, QStringLiteral("sport"));
    QCOMPARE(jobs.at(0).format, findExportPreset("yt-720")->name);
    // news.mp4 is taken, so that film gets a number, "news (2).mp4"; sport.mp4 is free and keeps
    // its plain name.
    QCOMPARE(jobs.at(0).settings.path, folder + "/news (2).mp4");
    QCOMPARE(jobs.at(1).settings.path, folder + "/sport.mp4");
    QCOMPARE(jobs.at(0).settings.metadata.value("title"), QStringLiteral("news"));
    QVERIFY(jobs.at(0).settings.background);
    // The job carries the file's content unchanged. The comparison is with a newly built document,
    // so two builds of the same project must give the same bytes.
    QCOMPARE(jobs.at(0).project, oneClipDocument());
    // Adding files starts the queue without a further call. The first job may already have been
    // tried by now, so a counted attempt is accepted as well as a running queue.
    QVERIFY(f.w().exportArea()->renderQueue()->isRunning() || jobs.at(0).attempts > 0);

    // Both refused files share one message, which ends with their names, one to a line, in the
    // order chosen.
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.first().title, QStringLiteral("Add project files..."));
    QVERIFY(f.asked.first().text.endsWith("\nbroken.jorvedit\nempty.jorvedit"));
    QFile earlier(folder + "/news.mp4");
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("an earlier film"));
}

void TstEditorWindowRenderQueue::formatOffered_data()
{
    // Just one of the last two columns counts in a row: offeredIndex is read when offered is
    // empty, and is a filler of -1 otherwise.
    QTest::addColumn<QString>("lastPreset"); // empty: not set
    QTest::addColumn<QString>("profileId");  // a user profile, empty for none
    QTest::addColumn<QString>("offered");    // the id of the preset offered first
    QTest::addColumn<int>("offeredIndex");   // or its index among the items
    QTest::newRow("unset") << "" << "" << "yt-1080" << -1;
    QTest::newRow("unknown id") << "gone" << "" << "" << 0;
    // User profiles are listed ahead of the ready-made presets, so the only profile sits at index
    // 0.
    QTest::newRow("a profile's id") << "mine" << "mine" << "" << 0;
    // The ready-made preset comes after the profiles and the later match wins.
    QTest::newRow("profile with a ready-made id") << "yt-720" << "yt-720" << "yt-720" << -1;
}

void TstEditorWindowRenderQueue::formatOffered()
{
    QFETCH(QString, lastPreset);
    QFETCH(QString, profileId);
    QFETCH(QString, offered);
    QFETCH(int, offeredIndex);
    WindowFixture f;
    // The key is left out rather than set to an empty text, so the "unset" row covers a setting
    // that was never written.
    if (!lastPreset.isEmpty())
        f.w().editorSettings().setValue("export/lastPreset", lastPreset);
    const int profiles = profileId.isEmpty() ? 0 : 1;
    if (profiles) {
        // A copy of a ready-made preset under another id and group. It has to be saved before the
        // files are added, as the format list is put together then.
        ExportPreset mine = *findExportPreset("yt-1080");
        mine.id = profileId;
        mine.group = "Mine";
        mine.builtIn = false;
        saveExportProfiles(f.w().editorSettings(), {mine});
    }
    // Only unreadable files: nothing is queued, the queue still starts.
    writeFile(f.dir.filePath("bad.jorvedit"), "no project");
    f.context->registerOpenFilesChooser([&](QWidget *, const QString &, const QString &, const QString &, bool) {
        return QStringList{f.dir.filePath("bad.jorvedit")};
    });
    // Neither an index nor the -1 of a cancelled choice, so a question that was never asked fails
    // the comparison.
    int current = -2;
    f.context->registerItemAsker([&](QWidget *, const QString &, const QString &, const QStringList &items, int at) {
        current = at;
        return items.isEmpty() ? -1 : at;
    });
    f.w().exportArea()->addProjectFiles();
    // The saved profile pushes the ready-made presets down by one: a preset at index 3 of
    // exportPresets() is expected at 4 when there is a profile, and at 3 without.
    QCOMPARE(current, offered.isEmpty() ? offeredIndex : profiles + presetIndex(offered));
    QVERIFY(f.w().exportArea()->renderQueue()->jobs().isEmpty());
    QCOMPARE(f.asked.size(), 1);
    QVERIFY(f.asked.first().text.endsWith("\nbad.jorvedit"));
}

void TstEditorWindowRenderQueue::outputNamedAfterTheFile()
{
    WindowFixture f;
    const QString folder = f.dir.subdir("work");
    writeFile(folder + "/promo.final.jorvedit", oneClipDocument());
    f.context->registerOpenFilesChooser([&](QWidget *, const QString &, const QString &, const QString &, bool) {
        return QStringList{folder + "/promo.final.jorvedit"};
    });
    f.context->registerItemAsker([](QWidget *, const QString &, const QString &, const QStringList &, int at) {
        return at;
    });
    f.w().exportArea()->addProjectFiles();
    const QList<RenderJob> jobs = f.w().exportArea()->renderQueue()->jobs();
    QCOMPARE(jobs.size(), 1);
    // Only the last suffix is dropped: "promo.final.jorvedit" gives "promo.final". Cutting at the
    // first dot would leave "promo" for the job, the film and the title.
    QCOMPARE(jobs.first().name, QStringLiteral("promo.final"));
    QCOMPARE(jobs.first().settings.path, folder + "/promo.final.mp4");
    QCOMPARE(jobs.first().settings.metadata.value("title"), QStringLiteral("promo.final"));
}

void TstEditorWindowRenderQueue::cancellingAddsNothing_data()
{
    // One row for each step where the user can back out: false cancels the file choice, true picks
    // a file and then cancels the format.
    QTest::addColumn<bool>("chooseFiles");
    QTest::newRow("no file chosen") << false;
    QTest::newRow("no format chosen") << true;
}

void TstEditorWindowRenderQueue::cancellingAddsNothing()
{
    QFETCH(bool, chooseFiles);
    WindowFixture f;
    writeFile(f.dir.filePath("a.jorvedit"), oneClipDocument());
    f.context->registerOpenFilesChooser([&](QWidget *, const QString &, const QString &, const QString &, bool) {
        return chooseFiles ? QStringList{f.dir.filePath("a.jorvedit")} : QStringList();
    });
    f.context->registerItemAsker([](QWidget *, const QString &, const QString &, const QStringList &, int) { return -1; });
    f.w().exportArea()->addProjectFiles();
    QVERIFY(f.w().exportArea()->renderQueue()->jobs().isEmpty());
    // A cancel must leave the queue idle as well as empty.
    QVERIFY(!f.w().exportArea()->renderQueue()->isRunning());
}

void TstEditorWindowRenderQueue::windowIsMadeOnce()
{
    WindowFixture f;
    // The window is made on the first showRenderQueue(), so until then there is none.
    QVERIFY(!f.w().exportArea()->renderQueueWindow());
    f.w().exportArea()->showRenderQueue();
    RenderQueueWindow *first = f.w().exportArea()->renderQueueWindow();
    QVERIFY(first && first->isVisible());
    // Closing may only hide the window. If it were destroyed, the pointer kept here would dangle
    // and the next showing would make a second one.
    first->close();
    QVERIFY(!first->isVisible());
    f.w().exportArea()->showRenderQueue();
    QCOMPARE(f.w().exportArea()->renderQueueWindow(), first);
    QVERIFY(first->isVisible());
    // addProjectFiles is tested as a value and not called: whoever makes the window has to set it.
    QVERIFY(first->addProjectFiles);
}

QTEST_MAIN(TstEditorWindowRenderQueue)
#include "tst_editorwindowrenderqueue.moc"
