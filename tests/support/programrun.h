#pragma once

#include "tests/support/tempdatadir.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QProcessEnvironment;

namespace testsupport {

struct ProgramRun
{
    int code = -1; // -1: did not finish in time, -2: crashed
    QString out;
    QString err;
    qint64 peakKib = -1; // the largest resident size, when measured
};

// Runs one of the built programs offscreen to its end, with a private home
// and data folder under `home` and no update feed from the environment.
// Starts `path` on `p` (its environment and folder already set) and waits for
// its end; one that overruns is killed and reported with code -1.
ProgramRun runToEnd(QProcess &p, const QString &path, const QStringList &args, int timeoutMs);
// runToEnd under /usr/bin/time, which notes the program's peak memory.
ProgramRun runToEndMeasured(QProcess &p, const QString &path, const QStringList &args, int timeoutMs);

// The environment runProgram gives a program: offscreen, its home and
// settings under `home` (so the studio's inbox too), no update feed.
QProcessEnvironment programEnvironment(const TempDataDir &home);

// Today's event log the studio wrote under home's "data" folder; empty when there is none.
QString studioEventLog(const TempDataDir &home);

ProgramRun runProgram(const QString &program, const QStringList &args, const TempDataDir &home,
                      int timeoutMs = 60000);
// runProgram under /usr/bin/time, which notes the program's peak memory.
ProgramRun runProgramMeasured(const QString &program, const QStringList &args, const TempDataDir &home,
                              int timeoutMs = 60000);

// One of the built programs running offscreen with runProgram's home and
// data folder until the test is done with it: ended then, also when a check
// fails on the way.
class RunningProgram
{
public:
    RunningProgram(const QString &program, const QStringList &args, const TempDataDir &home);
    ~RunningProgram();
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;
    bool started();
    bool running() const;
    // 0 while it does not run; for a test that signals it (stops it a while).
    qint64 processId() const;
    // Whether every port has a TCP listener before the program ends or ms pass.
    bool untilListening(const QList<quint16> &ports, int ms);
    // Ends it (a polite end first) and waits; false, with why, when it did not
    // end as a program ends: it crashed, or it had to be killed.
    bool stop(QString *why = nullptr);

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace testsupport
