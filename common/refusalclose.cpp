/*
 * Sends a refused connection's answer out in full, then half-closes it, so the peer reads the
 * answer followed by an end of stream.
 */
#include "common/refusalclose.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

void closeAfterRefusal(QTcpSocket *socket, int lingerMs)
{
    const auto shutWhenWritten = [socket] {
        if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    QObject::connect(socket, &QIODevice::bytesWritten, socket, shutWhenWritten);
    QObject::connect(socket, &QIODevice::readyRead, socket, [socket] { socket->readAll(); });
    socket->readAll();
    // Covers an answer already written out, for which no bytesWritten would follow.
    shutWhenWritten();
    QTimer::singleShot(lingerMs, socket, [socket] { socket->abort(); });
}
