#pragma once

// A raw HTTP/1.1 client for servers that run on the test's own thread: every
// wait spins the event loop instead of blocking, and each client may bind its
// own loopback source address so per-address rules can be shown side by side.
#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTcpSocket>

namespace testsupport {

struct HttpReply
{
    int status = 0;                        // 0 when nothing came
    QHash<QByteArray, QByteArray> headers; // lower-cased names
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class HttpPeer
{
public:
    explicit HttpPeer(quint16 port, const QString &from = QStringLiteral("127.0.0.1"));

    void send(const QByteArray &bytes);
    // The answers that arrived within the time, at most count of them.
    QList<HttpReply> read(int count, int timeoutMs = 3000);
    // Sends one request and waits for its answer.
    HttpReply ask(const QByteArray &request);
    // True once the server closed the connection within the time.
    bool closed(int timeoutMs = 3000);
    // Bytes received and not taken as an answer.
    QByteArray unread() const { return m_buffer; }

private:
    bool take(HttpReply *reply);

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

} // namespace testsupport
