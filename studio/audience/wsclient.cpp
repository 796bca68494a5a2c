#include "studio/audience/wsclient.h"

#include "studio/audience/audienceservices.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QtEndian>

namespace {

constexpr quint16 kDefaultPort = 443;
const QByteArray kAcceptMagic = QByteArrayLiteral("258EAFA5-E914-47DA-95CA-C5AB0DC85B11");

enum Opcode { Continuation = 0, Text = 1, Close = 8, Ping = 9, Pong = 10 };

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

WsClient::WsClient(QObject *parent)
    : QObject(parent)
{
    installTestAuthorities();
}

WsClient::~WsClient()
{
    close();
}

void WsClient::close()
{
    m_open = false;
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void WsClient::open(const QUrl &url)
{
    close();
    auto *socket = new QSslSocket(this);
    m_socket = socket;
    m_receiveBuffer.clear();
    m_messageBuffer.clear();
    m_handshakeDone = false;
    m_closeCode = 0;
    m_key = randomBytes(16).toBase64();
    m_target = url.path(QUrl::FullyEncoded).toUtf8();
    if (m_target.isEmpty())
        m_target = "/";
    if (url.hasQuery())
        m_target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    m_host = url.host(QUrl::FullyDecoded);
    connect(socket, &QSslSocket::encrypted, this, &WsClient::sendUpgrade);
    connect(socket, &QSslSocket::readyRead, this, &WsClient::read);
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        if (socket == m_socket) {
            m_open = false;
            emit closed(tr("The connection closed."));
        }
    });
    connect(socket, &QSslSocket::errorOccurred, this, [this, socket] {
        if (socket == m_socket) {
            m_open = false;
            emit closed(socket->errorString());
        }
    });
    socket->connectToHostEncrypted(m_host, quint16(url.port(kDefaultPort)));
}

void WsClient::sendUpgrade()
{
    if (!m_socket)
        return;
    const QByteArray host = m_host.toUtf8();
    m_socket->write("GET " + m_target + " HTTP/1.1\r\nHost: " + host
                    + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key
                    + "\r\nSec-WebSocket-Version: 13\r\nOrigin: https://" + host + "\r\n\r\n");
}

void WsClient::sendText(const QByteArray &text)
{
    if (m_open)
        sendFrame(Text, text);
}

QByteArray WsClient::frame(int opcode, const QByteArray &payload)
{
    QByteArray out;
    const qint64 n = payload.size();
    out.reserve(n + 14);
    out.append(char(0x80 | (opcode & 0x0F)));
    if (n <= 125) {
        out.append(char(0x80 | n));
    } else if (n <= 0xFFFF) {
        out.append(char(0xFE));
        char len[2];
        qToBigEndian(quint16(n), len);
        out.append(len, 2);
    } else {
        out.append(char(0xFF));
        char len[8];
        qToBigEndian(quint64(n), len);
        out.append(len, 8);
    }
    const QByteArray mask = randomBytes(4);
    out.append(mask);
    const qsizetype start = out.size();
    out.append(payload);
    for (qint64 i = 0; i < n; ++i)
        out[start + i] = char(out[start + i] ^ mask[i % 4]);
    return out;
}

void WsClient::sendFrame(int opcode, const QByteArray &payload)
{
    if (m_socket)
        m_socket->write(frame(opcode, payload));
}

void WsClient::end(const QString &reason)
{
    close();
    emit closed(reason);
}

void WsClient::read()
{
    if (!m_socket)
        return;
    m_receiveBuffer.append(m_socket->readAll());
    if (m_receiveBuffer.size() > kMaxMessage + 14) {
        end(tr("The chat server sent a message over %1 MiB.").arg(kMaxMessage / (1024 * 1024)));
        return;
    }
    if (!m_handshakeDone && !readHandshake())
        return;
    readFrames();
}

bool WsClient::readHandshake()
{
    const qsizetype end = m_receiveBuffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_receiveBuffer.size() > kMaxMessage)
            this->end(tr("The chat server sent too much data."));
        return false;
    }
    const QByteArray head = m_receiveBuffer.left(end);
    m_receiveBuffer.remove(0, end + 4);
    const QByteArray accept = QCryptographicHash::hash(QByteArray(m_key + kAcceptMagic), QCryptographicHash::Sha1).toBase64();
    if (!head.startsWith("HTTP/1.1 101") || !head.contains(accept)) {
        const qsizetype lineEnd = head.indexOf("\r\n");
        this->end(tr("The chat server refused: %1").arg(QString::fromUtf8(lineEnd < 0 ? head : head.left(lineEnd))));
        return false;
    }
    m_handshakeDone = true;
    m_open = true;
    emit opened();
    return m_socket != nullptr;
}

void WsClient::readFrames()
{
    while (m_socket && m_receiveBuffer.size() >= 2) {
        const auto *b = reinterpret_cast<const uchar *>(m_receiveBuffer.constData());
        const bool fin = b[0] & 0x80;
        const int opcode = b[0] & 0x0F;
        const bool masked = b[1] & 0x80;
        quint64 length = b[1] & 0x7F;
        qsizetype header = 2;
        if (length == 126) {
            if (m_receiveBuffer.size() < 4)
                return;
            length = qFromBigEndian<quint16>(b + 2);
            header = 4;
        } else if (length == 127) {
            if (m_receiveBuffer.size() < 10)
                return;
            length = qFromBigEndian<quint64>(b + 2);
            header = 10;
            if (length & (quint64(1) << 63)) {
                end(tr("The chat server sent a frame of an impossible length."));
                return;
            }
        }
        if (length > quint64(kMaxMessage) || m_messageBuffer.size() + qint64(length) > kMaxMessage) {
            end(tr("The chat server sent a message over %1 MiB.").arg(kMaxMessage / (1024 * 1024)));
            return;
        }
        if (masked)
            header += 4;
        if (quint64(m_receiveBuffer.size()) < header + length)
            return;
        QByteArray payload = m_receiveBuffer.mid(header, qsizetype(length));
        if (masked) {
            const char *mask = m_receiveBuffer.constData() + header - 4;
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload[i] ^ mask[i % 4]);
        }
        m_receiveBuffer.remove(0, header + qsizetype(length));
        switch (opcode) {
        case Continuation:
        case Text:
            m_messageBuffer.append(payload);
            if (fin) {
                const QByteArray text = m_messageBuffer;
                m_messageBuffer.clear();
                emit textReceived(text);
            }
            break;
        case Close: {
            m_closeCode = payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 0;
            const QString reason = QString::fromUtf8(payload.mid(2));
            end(tr("The chat server closed the connection (%1 %2).").arg(m_closeCode).arg(reason).trimmed());
            return;
        }
        case Ping:
            if (m_socket) {
                QByteArray pong = frame(Pong, payload);
                m_socket->write(pong);
            }
            break;
        default:
            break;
        }
    }
}
