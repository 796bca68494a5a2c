#pragma once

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

} // namespace testsupport
