#pragma once
// A helper process that ends with the test: a test that crashes or is ended
// by its watchdog must not leave an X server or a window manager behind,
// holding a display and the output CTest waits on.
#include <QProcess>

#include <csignal>

#include <sys/prctl.h>

namespace testsupport {

inline void endWithTheTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace testsupport
