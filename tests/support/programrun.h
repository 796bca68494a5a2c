#pragma once

#include "tests/support/tempdatadir.h"

#include <QString>
#include <QStringList>

namespace testsupport {

struct ProgramRun
{
    int code = -1; // -1: did not finish in time, -2: crashed
    QString out;
    QString err;
};

// Runs one of the built programs offscreen to its end, with a private home
// and data folder under `home` and no update feed from the environment.
ProgramRun runProgram(const QString &program, const QStringList &args, const TempDataDir &home,
                      int timeoutMs = 60000);

} // namespace testsupport
