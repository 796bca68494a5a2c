/*
 * Reads HTTP answers on the caller's own thread and, separately, serves an endless stream from a
 * second one. The client appends whatever arrives to one buffer, from which complete answers are
 * cut in order of arrival; its waits after connecting run the event loop, so a server on the same
 * thread can progress. The endless peer keeps its server and sockets on its own thread and shares
 * only the port and two atomic counters with the caller.
 */
#include "tests/support/httppeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace testsupport {

HttpPeer::HttpPeer(quint16 port, const QString &from)
    : m_port(port)
{
    // Binding comes before connecting, since it fixes the address the server sees; the protocol of
    // `from` then picks the matching loopback.
    const QHostAddress source(from);
    m_socket.bind(source);
    m_socket.connectToHost(source.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::LocalHostIPv6
                                                                              : QHostAddress::LocalHost,
                           port);
    // The kernel completes the handshake before the server's loop accepts.
    if (!m_socket.waitForConnected(3000))
        qWarning() << "no connection from" << from << m_socket.errorString();
}

void HttpPeer::send(const QByteArray &bytes)
{
    m_socket.write(hostNamed(bytes, m_port));
    m_socket.flush();
}

// Returns early once `count` answers are complete and fewer when time runs out. Surplus bytes stay
// buffered for the next call.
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

// Takes nothing from the buffer until a whole answer is there. With the blank line found at 40 and
// a content-length of 5, it waits for 49 bytes. Without that header the length is 0, so body bytes
// stay in the buffer.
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

namespace {

constexpr qint64 kPiece = 256 * 1024;

// Keeps the connection's send buffer topped up, so the reader is never
// waiting for the peer.
void topUp(QTcpSocket *socket, std::atomic<qint64> *sent)
{
    static const QByteArray piece(kPiece, ' ');
    // From an empty queue two pieces are written, reaching the 512 KiB limit. `sent` counts bytes
    // queued here, not bytes the reader took.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 2 * kPiece) {
        socket->write(piece);
        sent->fetch_add(kPiece);
    }
}

} // namespace

EndlessPeer::EndlessPeer(const QByteArray &head) : m_thread(std::make_unique<QThread>())
{
    QSemaphore ready;
    // The thread object belongs to the creating thread, which blocks on the semaphore below; a
    // queued call would never run there, hence the direct connection.
    QObject::connect(m_thread.get(), &QThread::started, m_thread.get(), [this, head, &ready] {
        auto *server = new QTcpServer;
        // Both on the peer's own thread, which the started and finished signals run on.
        QObject::connect(QThread::currentThread(), &QThread::finished, server, [server] { delete server; },
                         Qt::DirectConnection);
        server->listen(QHostAddress::LocalHost);
        m_port = server->serverPort();
        QObject::connect(server, &QTcpServer::newConnection, server, [this, server, head] {
            while (QTcpSocket *socket = server->nextPendingConnection()) {
                m_connections.fetch_add(1);
                // Shared by the copies of `start`, so whichever comes first, request or timer,
                // starts the stream, and only once.
                auto started = std::make_shared<bool>(false);
                auto start = [this, socket, started, head](bool answering) {
                    if (*started)
                        return;
                    *started = true;
                    if (answering)
                        socket->write(head);
                    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { topUp(socket, &m_sent); });
                    topUp(socket, &m_sent);
                };
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, start] {
                    socket->readAll();
                    start(true);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QTimer::singleShot(500, socket, [start] { start(false); });
            }
        });
        ready.release();
    }, Qt::DirectConnection);
    m_thread->start();
    // Waits until the port is set, and keeps `ready` alive while the other thread uses it.
    ready.acquire();
}

EndlessPeer::~EndlessPeer()
{
    m_thread->quit();
    // The server is deleted on its own thread before the members its handlers use go away.
    m_thread->wait();
}

} // namespace testsupport
