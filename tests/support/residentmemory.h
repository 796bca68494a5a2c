#pragma once

// A process's resident memory now, in KiB, from the kernel's status of it
// (this process when pid is 0); -1 when it cannot be read.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace testsupport {

inline qint64 residentKib(qint64 pid = 0)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace testsupport
