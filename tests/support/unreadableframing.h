#pragma once

// Request heads whose body a server cannot delimit for sure, each with the
// status it must be refused with, for every server of the studio alike.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

namespace testsupport {

// The columns "framing" (the head's lines that tell the body's length) and "status".
inline void addUnreadableFramingRows()
{
    QTest::addColumn<QByteArray>("framing");
    QTest::addColumn<int>("status");
    QTest::newRow("length past 64 bits") << QByteArray("Content-Length: 99999999999999999999") << 400;
    QTest::newRow("negative length") << QByteArray("Content-Length: -19") << 400;
    QTest::newRow("length and more") << QByteArray("Content-Length: 19 bytes") << 400;
    QTest::newRow("two lengths") << QByteArray("Content-Length: 19\r\nContent-Length: 3") << 400;
    QTest::newRow("space before the colon") << QByteArray("Content-Length : 19") << 400;
    QTest::newRow("chunked") << QByteArray("Transfer-Encoding: chunked") << 411;
    QTest::newRow("another coding") << QByteArray("Transfer-Encoding: gzip") << 501;
    QTest::newRow("chunked and a length") << QByteArray("Transfer-Encoding: chunked\r\nContent-Length: 19") << 400;
}

// The bytes as one chunk and the last, as a sender that speaks the coding
// writes them; a reader that ignores the coding takes them for what follows.
inline QByteArray chunkedBody(const QByteArray &bytes)
{
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n0\r\n\r\n";
}

// Sends the head (up to its blank line) with a chunked body of several
// megabytes behind it, as one write, and returns the status of the answer
// read meanwhile; 0 when the connection ended without one. A server that
// closes with the body unread resets the connection, and the answer is lost.
inline int refusalUnderLargeBody(quint16 port, const QByteArray &head)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return 0;
    socket.write(head + chunkedBody(QByteArray(8 * 1024 * 1024, 'x')));
    QByteArray got;
    const auto answered = [&] {
        got += socket.readAll();
        return got.contains("\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
    };
    if (!QTest::qWaitFor(answered, 10000))
        return 0;
    got += socket.readAll();
    return got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : 0;
}

} // namespace testsupport
