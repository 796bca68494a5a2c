#pragma once

// Local TLS peers for the chat tests: a test authority made by openssl, a TLS
// server on 127.0.0.1 that hands each accepted socket to the test, and the
// server side of WebSocket framing, written apart from the client under test.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <memory>

namespace testpeers {

// A certificate authority and a certificate for 127.0.0.1 signed by it.
class TestAuthority
{
public:
    bool make(QString *why)
    {
        const QString d = m_dir.path();
        QFile ext(d + "/ext.cnf");
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        ext.close();
        const QList<QStringList> steps{
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj", "/CN=Chat Test Authority", "-addext",
             "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
            {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             d + "/server.key", "-out", d + "/server.csr", "-subj", "/CN=127.0.0.1"},
            {"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
             "-CAcreateserial", "-out", d + "/server.pem", "-days", "2", "-extfile", d + "/ext.cnf"},
        };
        for (const QStringList &args : steps) {
            QProcess p;
            p.start("openssl", args);
            if (!p.waitForFinished(30000) || p.exitCode() != 0) {
                *why = QString::fromUtf8(p.readAllStandardError());
                return false;
            }
        }
        return true;
    }
    QString caFile() const { return m_dir.filePath("ca.pem"); }
    QSslConfiguration serverConfiguration() const
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate::fromPath(m_dir.filePath("server.pem")).value(0));
        QFile key(m_dir.filePath("server.key"));
        key.open(QIODevice::ReadOnly);
        config.setPrivateKey(QSslKey(&key, QSsl::Ec));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        return config;
    }
    // Clients made after this trust the authority, as the studio does at start-up.
    void trust() const { qputenv("JORV_TEST_CA_FILE", caFile().toLocal8Bit()); }

private:
    QTemporaryDir m_dir;
};

// A TLS server on 127.0.0.1 that hands every encrypted socket to onSocket.
class TlsPeer : public QSslServer
{
public:
    explicit TlsPeer(const TestAuthority &authority)
    {
        setSslConfiguration(authority.serverConfiguration());
        const auto take = [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                sockets.append(static_cast<QSslSocket *>(s));
                if (onSocket)
                    onSocket(static_cast<QSslSocket *>(s));
            }
        };
        connect(this, &QTcpServer::pendingConnectionAvailable, this, take);
    }
    bool start() { return listen(QHostAddress::LocalHost); }
    std::function<void(QSslSocket *)> onSocket;
    QList<QSslSocket *> sockets;
};

// Server-side frames: unmasked unless a mask is given.
inline QByteArray serverFrame(int firstByte, const QByteArray &payload, const QByteArray &mask = {})
{
    QByteArray out;
    out.append(char(firstByte));
    const char maskBit = mask.isEmpty() ? 0 : char(0x80);
    const qint64 n = payload.size();
    if (n < 126) {
        out.append(char(maskBit | n));
    } else if (n < 65536) {
        out.append(char(maskBit | 126));
        char b[2];
        qToBigEndian(quint16(n), b);
        out.append(b, 2);
    } else {
        out.append(char(maskBit | 127));
        char b[8];
        qToBigEndian(quint64(n), b);
        out.append(b, 8);
    }
    QByteArray body = payload;
    if (!mask.isEmpty()) {
        out.append(mask);
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(body[i] ^ mask[i % 4]);
    }
    return out + body;
}

// One client frame read from the wire: whether it was masked and its payload.
struct ClientFrame
{
    int firstByte = 0;
    bool masked = false;
    int lengthBytes = 0;
    QByteArray payload;
};

// Takes one complete client frame off the front of the buffer; false while incomplete.
inline bool takeClientFrame(QByteArray *buffer, ClientFrame *frame)
{
    if (buffer->size() < 2)
        return false;
    const auto *b = reinterpret_cast<const uchar *>(buffer->constData());
    frame->firstByte = b[0];
    frame->masked = b[1] & 0x80;
    quint64 n = b[1] & 0x7F;
    int header = 2;
    frame->lengthBytes = 1;
    if (n == 126) {
        if (buffer->size() < 4)
            return false;
        n = qFromBigEndian<quint16>(b + 2);
        header = 4;
        frame->lengthBytes = 3;
    } else if (n == 127) {
        if (buffer->size() < 10)
            return false;
        n = qFromBigEndian<quint64>(b + 2);
        header = 10;
        frame->lengthBytes = 9;
    }
    const int maskAt = header;
    if (frame->masked)
        header += 4;
    if (quint64(buffer->size()) < header + n)
        return false;
    frame->payload = buffer->mid(header, qsizetype(n));
    if (frame->masked)
        for (qsizetype i = 0; i < frame->payload.size(); ++i)
            frame->payload[i] = char(frame->payload[i] ^ buffer->at(maskAt + i % 4));
    buffer->remove(0, header + qsizetype(n));
    return true;
}

// The upgrade answer for a request head: 101 with the key's accept value.
inline QByteArray upgradeAnswer(const QByteArray &head)
{
    QByteArray key;
    for (const QByteArray &line : head.split('\n'))
        if (line.toLower().startsWith("sec-websocket-key:"))
            key = line.mid(18).trimmed();
    const QByteArray accept =
        QCryptographicHash::hash(QByteArray(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"), QCryptographicHash::Sha1).toBase64();
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: "
        + accept + "\r\n\r\n";
}

} // namespace testpeers

namespace testpeers {

// An HTTPS peer that keeps each request until the test answers it.
class HttpsPeer : public TlsPeer
{
public:
    struct Request
    {
        QSslSocket *socket = nullptr;
        QByteArray head; // request line and headers, without the blank line
        QByteArray target() const { return head.left(head.indexOf("\r\n")).split(' ').value(1); }
    };
    explicit HttpsPeer(const TestAuthority &authority)
        : TlsPeer(authority)
    {
        onSocket = [this](QSslSocket *s) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(s, &QSslSocket::readyRead, s, [this, s, buffer] {
                *buffer += s->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                requests.append({s, buffer->left(end)});
                buffer->remove(0, end + 4);
            });
        };
    }
    static void answer(const Request &r, int code, const QByteArray &body, const QByteArray &reason = "OK")
    {
        r.socket->write("HTTP/1.1 " + QByteArray::number(code) + ' ' + reason
                        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                        + "\r\n\r\n" + body);
    }
    // Waits for the next request and takes it.
    bool next(Request *r, int ms = 10000)
    {
        if (!QTest::qWaitFor([this] { return !requests.isEmpty(); }, ms))
            return false;
        *r = requests.takeFirst();
        return true;
    }
    QList<Request> requests;
};

} // namespace testpeers

namespace testpeers {

// A WebSocket server on TLS: upgrades every connection and keeps the texts its client sent.
class WsPeer : public TlsPeer
{
public:
    struct Connection
    {
        QSslSocket *socket = nullptr;
        QByteArray head;
        QByteArray buffer;
        QList<QByteArray> texts;
        bool masked = true; // every client frame was masked
        void sendText(const QByteArray &text) { socket->write(serverFrame(0x81, text)); }
        bool waitTexts(int count)
        {
            return QTest::qWaitFor([&] { return texts.size() >= count; }, 5000);
        }
    };
    explicit WsPeer(const TestAuthority &authority)
        : TlsPeer(authority)
    {
        onSocket = [this](QSslSocket *s) {
            auto c = std::make_shared<Connection>();
            c->socket = s;
            connections.append(c);
            QObject::connect(s, &QSslSocket::readyRead, s, [c] {
                c->buffer += c->socket->readAll();
                if (c->head.isEmpty()) {
                    const qsizetype end = c->buffer.indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    c->head = c->buffer.left(end);
                    c->buffer.remove(0, end + 4);
                    c->socket->write(upgradeAnswer(c->head));
                }
                ClientFrame f;
                while (takeClientFrame(&c->buffer, &f)) {
                    c->masked = c->masked && f.masked;
                    c->texts.append(f.payload);
                }
            });
        };
    }
    // The next connection, once upgraded; null when none comes.
    Connection *next(int ms = 10000)
    {
        const qsizetype before = connections.size();
        if (!QTest::qWaitFor([&] { return connections.size() > before && !connections.last()->head.isEmpty(); }, ms))
            return nullptr;
        return connections.last().get();
    }
    QList<std::shared_ptr<Connection>> connections;
};

} // namespace testpeers

namespace testpeers {

// A peer started on a new test authority that the clients trust; null with why on failure.
template<class Peer>
std::unique_ptr<Peer> makeTrustedPeer(TestAuthority &authority, QString *why)
{
    if (!authority.make(why))
        return nullptr;
    authority.trust();
    auto peer = std::make_unique<Peer>(authority);
    if (!peer->start()) {
        *why = QStringLiteral("The peer does not listen");
        return nullptr;
    }
    return peer;
}

// The "audience/services" setting that sends one service to a local peer.
inline QString serviceAt(const QString &service, const QString &scheme, quint16 port, const QString &path = {})
{
    return QStringLiteral("{\"%1\":\"%2://127.0.0.1:%3%4\"}").arg(service, scheme).arg(port).arg(path);
}

} // namespace testpeers
