#pragma once

// A raw HTTP/1.1 client for servers that run on the test's own thread: every
// wait spins the event loop instead of blocking, and each client may bind its
// own loopback source address so per-address rules can be shown side by side
// (an IPv6 one, "::1", reaches the server over IPv6).
#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTcpSocket>

#include <atomic>
#include <memory>

class QThread;

namespace testsupport {

struct HttpReply
{
    int status = 0;                        // 0 when nothing came
    QHash<QByteArray, QByteArray> headers; // lower-cased names
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// The request with its Host "x" naming 127.0.0.1 at the port, as a client
// names the server it reaches; an X-Pad field is shortened by as many bytes
// as the host grew, so that the request keeps its size.
inline QByteArray hostNamed(QByteArray request, quint16 port)
{
    const QByteArray host = "\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    const QByteArray placeholder = "\r\nHost: x\r\n";
    if (!request.contains(placeholder))
        return request;
    request.replace(placeholder, host);
    const qsizetype grown = host.size() - placeholder.size();
    const qsizetype pad = request.indexOf("\r\nX-Pad: ");
    if (pad >= 0)
        request.remove(pad + 9, grown);
    return request;
}

class HttpPeer
{
public:
    explicit HttpPeer(quint16 port, const QString &from = QStringLiteral("127.0.0.1"));

    // A Host "x" in the bytes names the server reached (see hostNamed).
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

    quint16 m_port;
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// A peer that never ends: on its own thread, on 127.0.0.1, it answers every
// request with a 200 of no length and then sends without end, as fast as the
// reader takes it. On a raw connection (nothing asked within a moment) it
// just sends, for readers that are the ones spoken to.
class EndlessPeer
{
public:
    explicit EndlessPeer(const QByteArray &head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n");
    ~EndlessPeer();
    EndlessPeer(const EndlessPeer &) = delete;
    EndlessPeer &operator=(const EndlessPeer &) = delete;
    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    qint64 sent() const { return m_sent.load(); }
    int connections() const { return m_connections.load(); }

private:
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_connections{0};
};

} // namespace testsupport
