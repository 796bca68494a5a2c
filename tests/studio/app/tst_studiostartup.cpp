// Starts the real program on private data folders.
#include "studio/app/database.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

namespace {

QString program()
{
    // The two literals are joined at compile time, so JORV_BIN_DIR has to be defined by the build
    // as a quoted string.
    return QStringLiteral(JORV_BIN_DIR "/Tremola");
}

// Waits until the folder has today's events file with the start line.
bool waitForStartLine(const QString &folder)
{
    const QString log = QDir(folder).filePath("logs/events-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log");
    // Up to 100 rounds with a pause of 100 ms give the program about ten seconds to start.
    for (int i = 0; i < 100; ++i) {
        // The file is opened anew in each round, because at first neither the file nor its folder
        // may exist.
        QFile f(log);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("JORV Tremola 0.1.200 started."))
            return true;
        QTest::qWait(100);
    }
    return false;
}

// Keeps the program's inbox and link entry inside the test's folder.
void isolate(const testsupport::TempDataDir &dir)
{
    // A QProcess without an environment of its own inherits this one, so isolate() has to run
    // before the program is started.
    qputenv("JORV_STUDIO_INBOX", QFile::encodeName(dir.filePath("inbox")));
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void versionAndHelp();
    void unknownOptionFails();
    void firstStartCreatesStudio();
    void secondCopyExitsAtOnce();
    void damagedDatabaseFails_data();
    void damagedDatabaseFails();
    void pendingStudioSwappedAtStart();
};

void TestStartup::versionAndHelp()
{
    QProcess p;
    p.start(program(), {"--version"});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QString("JORV Tremola 0.1.200"));
    // The same QProcess can be started again because the first run has finished.
    p.start(program(), {"--help"});
    QVERIFY(p.waitForFinished(20000));
    // Long help texts wrap; compare with the white space folded.
    const QString help = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    for (const char *option : {"--data-dir", "--language", "--update-feed", "--update-countdown", "--ui-test",
                               "--control-test", "--monitor-drag", "--grid-click", "--test-record", "--take-after"})
        QVERIFY2(help.contains(option), option);
    QVERIFY(help.contains("Seconds of notice before an update installs."));
    QVERIFY(help.contains("Commands for the Control window, separated by a semicolon."));
}

void TestStartup::unknownOptionFails()
{
    QProcess p;
    p.start(program(), {"--no-such-option"});
    QVERIFY(p.waitForFinished(20000));
    // A mistyped option must end the program with a failure code and name the option on the error
    // stream, instead of being ignored.
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("no-such-option"));
}

void TestStartup::firstStartCreatesStudio()
{
    testsupport::TempDataDir dir;
    isolate(dir);
    // Only the path is formed here. The program itself has to create the folder, its log and its
    // database.
    const QString folder = dir.filePath("fresh");
    QProcess p;
    p.start(program(), {"--data-dir", folder});
    QVERIFY(p.waitForStarted());
    // The signal may be sent only after the start line is logged; earlier it could hit a program
    // that is still starting, and the log and tables checked below might be missing.
    QVERIFY(waitForStartLine(folder));
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(10000));
    // Code 0 after SIGTERM asks for an orderly shutdown, not an end forced by the signal.
    QCOMPARE(p.exitCode(), 0);

    QFile log(QDir(folder).filePath("logs/events-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log ends its lines with a newline. Empty parts are skipped so that no blank entry is
    // held against the pattern below.
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 2);
    // The columns have fixed widths: the level is padded to 7 characters and the next column to
    // 11, with two spaces between columns. "studio" has 6 letters, so 5 spaces of padding and 2 of
    // separation give the 7 spaces in the check of the first line.
    static const QRegularExpression form("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  (INFO   |WARNING|ERROR  )  .{11}  .*$");
    for (const QString &line : lines)
        QVERIFY2(form.match(line).hasMatch(), qPrintable(line));
    QVERIFY(lines.first().contains("studio       JORV Tremola 0.1.200 started."));

    {
        // The connection has its own name to stay apart from the default one. The inner block ends
        // the life of db before removeDatabase(), which warns about a connection still in use if a
        // handle is left.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(QDir(folder).filePath("studio.db"));
        QVERIFY(db.open());
        const QStringList tables = db.tables();
        QVERIFY(tables.contains("scenes") && tables.contains("sources") && tables.contains("settings"));
        db.close();
    }
    QSqlDatabase::removeDatabase("check");
}

// The limit of one running copy applies to a data folder, not to the whole machine: a second start
// on "shared" ends at once, while a start on "other" runs beside the first.
void TestStartup::secondCopyExitsAtOnce()
{
    testsupport::TempDataDir dir;
    isolate(dir);
    const QString folder = dir.filePath("shared");
    QProcess first;
    first.start(program(), {"--data-dir", folder});
    // The first copy has to be up before the second starts, otherwise it would be open which of
    // the two gives way.
    QVERIFY(waitForStartLine(folder));

    QProcess second;
    second.start(program(), {"--data-dir", folder});
    QVERIFY(second.waitForFinished(15000));
    // Giving way is not an error: the second copy ends normally with code 0 and leaves the first
    // one running.
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    const QString otherFolder = dir.filePath("other");
    QProcess other;
    other.start(program(), {"--data-dir", otherFolder});
    QVERIFY(waitForStartLine(otherFolder));
    QCOMPARE(other.state(), QProcess::Running);

    for (QProcess *p : {&first, &other}) {
        ::kill(pid_t(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(10000));
        QCOMPARE(p->exitCode(), 0);
    }
}

void TestStartup::damagedDatabaseFails_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("message");
    // The messages stop at the colon, because the test looks for this part only and leaves open
    // what follows it. The Russian row shows that the chosen language is already in force when the
    // database fails to open.
    QTest::newRow("english") << QStringList() << "Could not open the database:";
    QTest::newRow("russian") << QStringList({"--language", "ru"}) << QString::fromUtf8("Не удалось открыть базу данных:");
}

void TestStartup::damagedDatabaseFails()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, message);
    testsupport::TempDataDir dir;
    isolate(dir);
    const QString folder = dir.subdir("damaged");
    QFile f(QDir(folder).filePath("studio.db"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A SQLite file begins with a fixed header text. These 8192 equal bytes have none, so the file
    // exists but cannot be read as a database.
    f.write(QByteArray(8192, '\x42'));
    f.close();
    QProcess p;
    p.start(program(), QStringList({"--data-dir", folder}) + extra);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(message));
}

void TestStartup::pendingStudioSwappedAtStart()
{
    testsupport::TempDataDir dir;
    isolate(dir);
    const QString folder = dir.subdir("swap");
    {
        // The block destroys this Database before the program starts, so the test does not hold
        // the file while the program swaps it.
        Database db;
        QVERIFY(db.open(folder, nullptr));
        db.addScene("Evening");
        QString error;
        QVERIFY(db.saveProfile("Evening show", &error));
        // Morning is added after the profile was saved, so it exists only in the current studio.
        // With the swap one scene is left at the end; without it there would be two.
        db.addScene("Morning");
        // Opening a profile only prepares the change. The program carries it out at its next start
        // and logs the line checked below.
        QVERIFY2(db.openProfile(QString(), "Evening show", &error), qPrintable(error));
    }
    QProcess p;
    p.start(program(), {"--data-dir", folder});
    QVERIFY(waitForStartLine(folder));
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(10000));
    QFile log(QDir(folder).filePath("logs/events-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Studio profile Evening show is open."));
    // The waiting file must be used up, or the next start would swap again.
    QVERIFY(!QFile::exists(QDir(folder).filePath("pending.db")));
    // The studio that was replaced is kept as exactly one backup; the star in the filter stands
    // for the changing front part of its name.
    QCOMPARE(QDir(QDir(folder).filePath("backups")).entryList({"* before-change.db"}).size(), 1);
    // The database is opened again only after the program has ended, so the checks see its final
    // state.
    Database db;
    QVERIFY(db.open(folder, nullptr));
    QCOMPARE(db.loadScenes().size(), 1);
    QCOMPARE(db.setting("studio/profile").toString(), QString("Evening show"));
}

// The test itself needs no window: the program runs as a separate process, and the
// QCoreApplication made here serves qWait() and QProcess.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_studiostartup.moc"
