// The studio program's settings pictures, studio-file commands and restart,
// run unattended and offscreen.
#include "studio/app/database.h"
#include "studio/app/templates.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Both tests start the program here, as a separate process with a temporary home, and judge it by
// its exit code and what it leaves on disk. The default timeout is one minute.
testsupport::ProgramRun runStudio(const testsupport::TempDataDir &home, const QStringList &args, int timeoutMs = 60000)
{
    return testsupport::runProgram(QStringLiteral("Tremola"), args, home, timeoutMs);
}

} // namespace

// Each slot builds its own TempDataDir, so neither depends on the other's data or order.
class TestStudioWindowTools : public QObject
{
    Q_OBJECT
private slots:
    void settingsScreenshotWritesEveryPicture();
    void workspaceTestOnRealFiles();
};

void TestStudioWindowTools::settingsScreenshotWritesEveryPicture()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    {
        // The inner block destroys this Database before the program starts on the same data
        // folder.
        Database db;
        QVERIFY(db.open(data, nullptr));
        db.addScene(QStringLiteral("Desk"));
    }
    const QString shot = home.filePath(QStringLiteral("settings.png"));
    const testsupport::ProgramRun run =
        runStudio(home, {QStringLiteral("--data-dir"), data, QStringLiteral("--settings-screenshot"), shot});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // Fourteen pictures are expected: the named file, six pages, three suffixed ones and four
    // controls, all named from the stem "settings", as in settings.page0.png.
    QStringList files{shot};
    for (int row = 0; row < 6; ++row)
        files << home.filePath(QStringLiteral("settings.page%1.png").arg(row));
    for (const char *suffix : {".console.png", ".effects.png", ".equalizer.png"})
        files << home.filePath(QStringLiteral("settings") + QLatin1String(suffix));
    for (int page = 0; page < 4; ++page)
        files << home.filePath(QStringLiteral("settings.control%1.png").arg(page));
    for (const QString &file : std::as_const(files)) {
        // A missing or unreadable file gives an empty format and an invalid size, so these checks
        // cover existence too.
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("png"));
        QVERIFY2(reader.size().width() >= 600, qPrintable(file));
    }
    // The settings pages are the dialog at its full width.
    QCOMPARE(QImageReader(home.filePath(QStringLiteral("settings.page3.png"))).size().width() >= 1080, true);

    // A picture that cannot be written ends the run with 1.
    const testsupport::ProgramRun refused =
        runStudio(home,
                  {QStringLiteral("--data-dir"), data, QStringLiteral("--settings-screenshot"),
                   home.filePath(QStringLiteral("missing/settings.png"))});
    // The folder "missing" is never created, so the picture has nowhere to go.
    QCOMPARE(refused.code, 1);
}

void TestStudioWindowTools::workspaceTestOnRealFiles()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    {
        Database db;
        QVERIFY(db.open(data, nullptr));
        db.addScene(QStringLiteral("Desk"));
        db.addScene(QStringLiteral("Wide"));
    }
    const QString studioFile = home.filePath(QStringLiteral("Desk studio.jorvstudio"));
    // The steps travel as one comma-separated argument, with a step's value after its colon;
    // template:0 and save:Talk are matched below by scenes(0) and the "Talk" key.
    const testsupport::ProgramRun run =
        runStudio(home,
                  {QStringLiteral("--data-dir"), data, QStringLiteral("--quit-after"), QStringLiteral("3"),
                   QStringLiteral("--workspace-test"),
                   QStringLiteral("template:0,save:Talk,standard-save,backup,export:") + studioFile});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    Database db;
    // Opened only after the run has ended, so the checks see what was stored.
    QVERIFY(db.open(data, nullptr));
    const QList<Scene> scenes = db.loadScenes();
    QCOMPARE(scenes.size(), 2 + scenetemplates::scenes(0).size()); // the news template after the own scenes
    // Desk and Wide take indexes 0 and 1, so the template's first scene is at 2.
    QCOMPARE(scenes[2].name, QString::fromUtf8(scenetemplates::scenes(0).first().name));
    // A missing or malformed setting parses to an empty object, which fails the next check instead
    // of crashing.
    const QJsonObject workspaces =
        QJsonDocument::fromJson(db.setting(QStringLiteral("workspaces")).toByteArray()).object();
    QVERIFY(workspaces.value(QStringLiteral("Talk")).isObject());
    QVERIFY(!db.setting(QStringLiteral("layout/standardSaved")).toByteArray().isEmpty());
    const QStringList backups =
        QDir(QDir(data).filePath(QStringLiteral("backups"))).entryList({QStringLiteral("* by-hand.db")}, QDir::Files);
    // This must precede first(), which needs a non-empty list; a failed QCOMPARE returns from the
    // test.
    QCOMPARE(backups.size(), 1);
    QVERIFY(Database::isSqliteFile(QDir(data).filePath(QStringLiteral("backups/") + backups.first())));
    // QFileInfo gives size 0 for a missing file, so this proves the export exists and has content.
    QVERIFY(QFileInfo(studioFile).size() > 0);
}

QTEST_MAIN(TestStudioWindowTools)
#include "tst_studiowindowtools.moc"
