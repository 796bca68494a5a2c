#pragma once

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <deque>
#include <functional>

namespace testsupport {

namespace detail {

// The ports the kernel hands out by itself, to outgoing connections and to
// listeners on port 0, begin here.
inline int firstKernelPort()
{
    static const int first = [] {
        QFile f(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
        bool ok = false;
        const int low = f.open(QIODevice::ReadOnly) ? f.readAll().simplified().split(' ').value(0).toInt(&ok) : 0;
        return ok ? low : 32768;
    }();
    return first;
}

// The folder of the port locks, made once, open to every user's tests.
inline const QString &portLockFolder()
{
    static const QString dir = [] {
        const QString path = QStringLiteral("/tmp/jorv-test-ports");
        if (QDir().mkpath(path))
            QFile::setPermissions(path,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser
                                      | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                      | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        return path;
    }();
    return dir;
}

// Whether this process now holds the machine-wide lock of the port, kept
// until it ends, so that no other test process picks it meanwhile.
inline bool holdPortLock(quint16 port)
{
    const QByteArray path = QFile::encodeName(portLockFolder() + QStringLiteral("/%1").arg(port));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The lock lasts while its descriptor is open: the latest picks are
    // held, the oldest let go, so a test of many rows keeps few descriptors.
    static std::deque<int> held;
    held.push_back(fd);
    if (held.size() > 64) {
        ::close(held.front());
        held.pop_front();
    }
    return true;
}

// Count ports from a first one that each pass usable, taken below the
// kernel's own range and held by lock: a port released by a probe and then
// given to another test's connection or server between the pick and the
// moment a studio listens would leave the test talking to a stranger.
inline quint16 reservedPorts(int count, const std::function<bool(quint16)> &usable)
{
    // Above every port the programs listen on by default (the MOS pair 10540 is the highest).
    constexpr int kLowest = 20000;
    const int end = firstKernelPort();
    if (end - kLowest < 1000)
        return 0;
    const int span = end - kLowest - count;
    int at = kLowest + int(QRandomGenerator::global()->bounded(span));
    for (int tried = 0; tried < 2000; ++tried, at = kLowest + (at - kLowest + 7919) % span) {
        bool all = true;
        for (int i = 0; all && i < count; ++i)
            all = holdPortLock(quint16(at + i)) && usable(quint16(at + i));
        if (all)
            return quint16(at);
    }
    return 0;
}

inline bool tcpFree(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, port);
}

inline bool udpFree(quint16 port)
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::Any, port);
}

} // namespace detail

// A TCP port nobody listens on now, on any address, for a server a test
// starts: never a product's default port, which a studio running on the same
// machine may hold, and never one the kernel may give to something else
// before the server listens. 0 when none could be had.
inline quint16 freeTcpPort()
{
    return detail::reservedPorts(1, detail::tcpFree);
}

// The same for a UDP port (SRT, RTP and the like listen on UDP).
inline quint16 freeUdpPort()
{
    return detail::reservedPorts(1, detail::udpFree);
}

// Two neighbouring free TCP ports (a server that listens on port and port + 1).
inline quint16 freeTcpPortPair()
{
    return detail::reservedPorts(2, detail::tcpFree);
}

// A port free for TCP and for UDP alike (a server that takes both).
inline quint16 freeTcpAndUdpPort()
{
    return detail::reservedPorts(1, [](quint16 port) { return detail::tcpFree(port) && detail::udpFree(port); });
}

// Whether something on this machine listens on the port now (a TCP socket in
// the listening state, or any socket bound to the UDP port), read from the
// kernel's socket tables, so a listener that takes one caller is not called.
inline bool listening(quint16 port, bool udp)
{
    const QString wanted = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char *table : {udp ? "/proc/net/udp" : "/proc/net/tcp", udp ? "/proc/net/udp6" : "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        f.readLine(); // the heading
        while (!f.atEnd()) {
            const QList<QByteArray> fields = f.readLine().simplified().split(' ');
            if (fields.size() > 3 && fields[1].endsWith(wanted.toLatin1()) && (udp || fields[3] == "0A"))
                return true;
        }
    }
    return false;
}

} // namespace testsupport
