#pragma once

// A network namespace of the test's own: only loopback, up, and whatever the
// commands add. Entered before any thread is made (the namespace is the
// calling thread's, and threads made later share it), so in main before the
// application object. Empty once it stands, else why not.
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sched.h>
#include <unistd.h>

namespace testsupport {

inline QString enterPrivateNetwork(const QStringList &commands = {})
{
    if (::geteuid() != 0)
        return QStringLiteral("a network namespace of its own needs the superuser");
    if (::unshare(CLONE_NEWNET) != 0)
        return QStringLiteral("no network namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    for (const QString &command : QStringList{QStringLiteral("ip link set lo up")} + commands)
        if (std::system(command.toLocal8Bit().constData()) != 0)
            return QStringLiteral("'%1' failed").arg(command);
    return {};
}

} // namespace testsupport
