/*
 * Runs the built programs as child processes for tests, either to their end with exit code and
 * output collected, or in the background until stopped. Both ways share one environment and one
 * data folder under the test's home, so a program started one way finds what an earlier one left
 * there. The measured runs wrap the same path in /usr/bin/time and add its memory figure to the
 * result.
 */
#include "tests/support/programrun.h"
#include "tests/support/freeport.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace testsupport {

QProcessEnvironment programEnvironment(const TempDataDir &home)
{
    // Starts from the test's own environment, so the search path and the like still reach the
    // program; the entries below replace or remove what would tie it to the user's setup.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("HOME"), home.path());
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), home.subdir(QStringLiteral("config")));
    e.remove(QStringLiteral("JORV_EDITOR_UPDATE_FEED"));
    return e;
}

namespace {

// The two runners have the same signature, so a pointer to either picks plain or measured. The
// data folder goes before the caller's arguments.
ProgramRun runProgramWith(decltype(&runToEnd) run, const QString &program, const QStringList &args,
                          const TempDataDir &home, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(programEnvironment(home));
    return run(p, QStringLiteral(JORV_BIN_DIR "/") + program,
               QStringList{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data"))} + args, timeoutMs);
}

} // namespace

ProgramRun runProgram(const QString &program, const QStringList &args, const TempDataDir &home, int timeoutMs)
{
    return runProgramWith(&runToEnd, program, args, home, timeoutMs);
}

ProgramRun runProgramMeasured(const QString &program, const QStringList &args, const TempDataDir &home,
                              int timeoutMs)
{
    return runProgramWith(&runToEndMeasured, program, args, home, timeoutMs);
}

ProgramRun runToEnd(QProcess &p, const QString &path, const QStringList &args, int timeoutMs)
{
    p.start(path, args);
    ProgramRun r;
    // Also false when the program could not be started, so that gives code -1 too, with no output
    // collected.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits for the killed process to be gone before the caller's QProcess may be destroyed.
        p.waitForFinished();
        return r;
    }
    // An exit code means nothing after a crash, so -2 stands in for it.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

ProgramRun runToEndMeasured(QProcess &p, const QString &path, const QStringList &args, int timeoutMs)
{
    QTemporaryDir dir;
    const QString note = dir.filePath(QStringLiteral("peak"));
    // The figure goes to a file of its own, which keeps it out of the program's standard error in
    // r.err.
    ProgramRun r =
        runToEnd(p, QStringLiteral("/usr/bin/time"),
                 QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), note, path} + args,
                 timeoutMs);
    QFile f(note);
    if (f.open(QIODevice::ReadOnly)) {
        bool ok = false;
        // When the program fails, time writes a line about its exit status before the figure, so
        // the last line is the one to read. If it is no number, peakKib stays -1.
        const qint64 kib = f.readAll().trimmed().split('\n').last().toLongLong(&ok);
        if (ok)
            r.peakKib = kib;
    }
    return r;
}

QString studioEventLog(const TempDataDir &home)
{
    // The name follows the local date at the moment of the call, so after midnight it is the new
    // day's log.
    QFile f(QDir(home.subdir(QStringLiteral("data/logs")))
                .filePath(QStringLiteral("events-%1.log").arg(QDate::currentDate().toString(Qt::ISODate))));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

RunningProgram::RunningProgram(const QString &program, const QStringList &args, const TempDataDir &home)
    : m_process(std::make_unique<QProcess>())
{
    m_process->setProcessEnvironment(programEnvironment(home));
    m_process->start(QStringLiteral(JORV_BIN_DIR "/") + program,
                     QStringList{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data"))} + args);
}

RunningProgram::~RunningProgram()
{
    stop();
}

bool RunningProgram::started()
{
    return m_process->waitForStarted();
}

bool RunningProgram::running() const
{
    return m_process->state() == QProcess::Running;
}

qint64 RunningProgram::processId() const
{
    return m_process->processId();
}

bool RunningProgram::untilListening(const QList<quint16> &ports, int ms)
{
    const auto all = [&ports] {
        return std::all_of(ports.cbegin(), ports.cend(), [](quint16 port) { return listening(port, false); });
    };
    QDeadlineTimer deadline(ms);
    // Looks again every 200 ms, and gives up early when the program has ended, as its ports would
    // not open any more.
    while (!deadline.hasExpired() && !all() && running())
        QThread::msleep(200);
    // Asked once more, so ports that opened during the last sleep count. An empty list is true at
    // once.
    return all();
}

bool RunningProgram::stop(QString *why)
{
    // Skipped when the program has already ended, so a second call, such as the destructor's, just
    // reports how it ended.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(30000)) {
            m_process->kill();
            m_process->waitForFinished();
            if (why)
                *why = QStringLiteral("it did not end within 30 s of the request and was killed");
            return false;
        }
    }
    // Any exit code passes here; what counts is that it was no crash.
    if (m_process->exitStatus() == QProcess::NormalExit)
        return true;
    if (why)
        *why = QStringLiteral("it crashed: %1").arg(QString::fromUtf8(m_process->readAllStandardError().right(3000)));
    return false;
}

} // namespace testsupport
