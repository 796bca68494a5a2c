#pragma once

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QUdpSocket>

namespace testsupport {

// A TCP port nobody listens on now, on any address, for a server a test
// starts: never a product's default port, which a studio running on the same
// machine may hold. 0 when none could be had.
inline quint16 freeTcpPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, 0) ? probe.serverPort() : quint16(0);
}

// The same for a UDP port (SRT, RTP and the like listen on UDP).
inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::Any, 0) ? probe.localPort() : quint16(0);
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
