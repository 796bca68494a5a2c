// Each program starts offscreen, shows its window, answers --help and
// --version (also without any display), refuses unknown options, and quits
// cleanly on SIGTERM.
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

// Runs the built programs as child processes and judges them by exit code and printed text. The
// data rows come from builtPrograms(), so a program left out of the build gets no rows instead of
// failures. Qt Test calls a _data() slot before the slot of the same name, and the columns added
// there must match that slot's QFETCH names and types. The tests that expect a quick answer leave
// starting and waiting to the testsupport helpers, while the SIGTERM test drives its own QProcess
// because it must act on a program that is still running.
class TstPrograms : public QObject
{
    Q_OBJECT
private slots:
    void version_data();
    void version();
    void helpListsOptions_data();
    void helpListsOptions();
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void unknownOption_data();
    void unknownOption();
    void quitsOnSigterm_data();
    void quitsOnSigterm();

private:
    // The built programs with the line each prints for --version.
    static QList<QPair<QString, QString>> builtPrograms();
    // Not a slot, because Qt Test would run a private slot without arguments as a test of its own.
    static void programRows();
    static QString programPath(const QString &name)
    {
        return QDir(QStringLiteral(JORV_BIN_DIR)).filePath(name);
    }
    // Starts from the caller's environment, so search paths survive, then points the home and XDG
    // folders into the temporary directory to keep a run off the user's own settings.
    static QProcessEnvironment env(const testsupport::TempDataDir &dir)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Not the folder quitsOnSigterm() names with --data-dir: that one is "data", this one
        // "studio".
        e.insert(QStringLiteral("TREMOLA_DATA_DIR"), dir.subdir(QStringLiteral("studio")));
        e.insert(QStringLiteral("HOME"), dir.path());
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.subdir(QStringLiteral("config")));
        e.insert(QStringLiteral("XDG_DATA_HOME"), dir.subdir(QStringLiteral("share")));
        e.insert(QStringLiteral("JORV_NO_EDITOR_LAUNCH"), QStringLiteral("1"));
        return e;
    }
};

QList<QPair<QString, QString>> TstPrograms::builtPrograms()
{
    // JORV_PROGRAMS is a comma-separated list: "Tremola,JorvEditor" keeps the first two entries of
    // the table below, in the table's order. Names must match whole and in case.
    const QStringList built = QString::fromLatin1(JORV_PROGRAMS).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // version() compares these lines exactly, so a program's version change must be made here too.
    // A new program is tested only once it has an entry.
    const QList<QPair<QString, QString>> all = {
        {QStringLiteral("Tremola"), QStringLiteral("JORV Tremola 0.1.200")},
        {QStringLiteral("JorvEditor"), QStringLiteral("JORV Editor 0.2.0")},
        {QStringLiteral("JorvMarketplace"), QStringLiteral("JORV Marketplace 0.2.0")},
    };
    QList<QPair<QString, QString>> programs;
    for (const auto &p : all)
        if (built.contains(p.first))
            programs.append(p);
    return programs;
}

void TstPrograms::programRows()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("versionLine");
    for (const auto &p : builtPrograms())
        QTest::newRow(qPrintable(p.first)) << p.first << p.second;
}

void TstPrograms::version_data() { programRows(); }
void TstPrograms::helpListsOptions_data() { programRows(); }
void TstPrograms::unknownOption_data() { programRows(); }

void TstPrograms::answersWithoutADisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("answer"); // a text the answer holds
    for (const auto &p : builtPrograms()) {
        QTest::newRow(qPrintable(p.first + " --version")) << p.first << QStringLiteral("--version") << p.second;
        QTest::newRow(qPrintable(p.first + " --help"))
            << p.first << QStringLiteral("--help") << QStringLiteral("--data-dir");
        // The short option is checked against another word of the help text than --help is.
        QTest::newRow(qPrintable(p.first + " -h")) << p.first << QStringLiteral("-h") << QStringLiteral("--version");
    }
}

void TstPrograms::answersWithoutADisplay()
{
    QFETCH(QString, program);
    QFETCH(QString, option);
    QFETCH(QString, answer);
    testsupport::TempDataDir dir;
    // As over ssh or in a script: no display of any kind and no platform chosen.
    QProcessEnvironment e = testsupport::programEnvironment(dir);
    // Removed last, so that nothing programEnvironment() sets can bring a platform back. Exit code
    // 0 then requires an answer that does not depend on reaching a display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        e.remove(QLatin1String(name));
    QProcess p;
    p.setProcessEnvironment(e);
    const testsupport::ProgramRun r = testsupport::runToEnd(p, programPath(program), {option}, 20000);
    QVERIFY2(r.code == 0, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
    QVERIFY2(r.out.contains(answer), qPrintable(r.out));
}
void TstPrograms::quitsOnSigterm_data() { programRows(); }

void TstPrograms::version()
{
    QFETCH(QString, program);
    QFETCH(QString, versionLine);
    testsupport::TempDataDir dir;
    const testsupport::ProgramRun r = testsupport::runProgram(program, {QStringLiteral("--version")}, dir, 20000);
    QCOMPARE(r.code, 0);
    // Trimmed because the printed line ends in a newline; any other extra output fails the
    // comparison.
    QCOMPARE(r.out.trimmed(), versionLine);
}

void TstPrograms::helpListsOptions()
{
    QFETCH(QString, program);
    testsupport::TempDataDir dir;
    const testsupport::ProgramRun r = testsupport::runProgram(program, {QStringLiteral("--help")}, dir, 20000);
    QCOMPARE(r.code, 0);
    for (const char *opt : {"--help", "--version", "--language", "--data-dir"})
        QVERIFY2(r.out.contains(QLatin1String(opt)), opt);
}

void TstPrograms::unknownOption()
{
    QFETCH(QString, program);
    testsupport::TempDataDir dir;
    const testsupport::ProgramRun r = testsupport::runProgram(program, {QStringLiteral("--no-such-option-x")}, dir, 20000);
    QCOMPARE(r.code, 1);
    // Searched without the leading dashes, so the wording around the option's name is free.
    QVERIFY(r.err.contains(QLatin1String("no-such-option-x")));
}

void TstPrograms::quitsOnSigterm()
{
    QFETCH(QString, program);
    // Declared before the process, so it is destroyed after it: a failed check returns early, and
    // QProcess's destructor kills the program before the folder goes.
    testsupport::TempDataDir dir;
    QProcess p;
    p.setProcessEnvironment(env(dir));
    const QStringList args{QStringLiteral("--data-dir"), dir.subdir(QStringLiteral("data"))};
    p.start(programPath(program), args);
    QVERIFY(p.waitForStarted(10000));
    // Give it time to build and show its window.
    QVERIFY(!p.waitForFinished(2500));
    // waitForFinished() also returns false for a process that is no longer running, so the state
    // is checked separately.
    QCOMPARE(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), SIGTERM);
    QElapsedTimer t;
    t.start();
    QVERIFY2(p.waitForFinished(5000), "did not quit on SIGTERM");
    // A program that leaves SIGTERM to its default action dies by the signal, which Qt reports as
    // CrashExit. NormalExit with code 0 shows that it caught the signal and ended itself.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    qInfo("%s quit %lld ms after SIGTERM", qPrintable(program), t.elapsed());
}

// Without a GUI application the test itself needs no display; QProcess needs only the core one.
QTEST_GUILESS_MAIN(TstPrograms)
#include "tst_programs.moc"
