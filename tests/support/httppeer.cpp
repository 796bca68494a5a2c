#include "tests/support/httppeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>

namespace testsupport {

HttpPeer::HttpPeer(quint16 port, const QString &from)
{
    m_socket.bind(QHostAddress(from));
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    // The kernel completes the handshake before the server's loop accepts.
    if (!m_socket.waitForConnected(3000))
        qWarning() << "no connection from" << from << m_socket.errorString();
}

void HttpPeer::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

QList<HttpReply> HttpPeer::read(int count, int timeoutMs)
{
    QList<HttpReply> replies;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_buffer += m_socket.readAll();
        while (replies.size() < count) {
            HttpReply reply;
            if (!take(&reply))
                break;
            replies.append(reply);
        }
        if (replies.size() >= count)
            break;
    }
    return replies;
}

HttpReply HttpPeer::ask(const QByteArray &request)
{
    send(request);
    const QList<HttpReply> replies = read(1);
    return replies.isEmpty() ? HttpReply() : replies.first();
}

bool HttpPeer::closed(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_buffer += m_socket.readAll();
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return true;
    } while (timer.elapsed() < timeoutMs);
    return false;
}

bool HttpPeer::take(HttpReply *reply)
{
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        reply->headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const qsizetype length = reply->headers.value("content-length").toLongLong();
    if (m_buffer.size() < end + 4 + length)
        return false;
    reply->status = lines.first().split(' ').value(1).toInt();
    reply->body = m_buffer.mid(end + 4, length);
    m_buffer.remove(0, end + 4 + length);
    return true;
}

} // namespace testsupport
