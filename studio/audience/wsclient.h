#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QSslSocket;

// The client side of a WebSocket over TLS: one connection, the HTTP/1.1
// upgrade, complete text messages, pings answered. No timers, no reconnect
// and no queue: its user makes a new client for every connection.
class WsClient : public QObject
{
    Q_OBJECT
public:
    // A frame, a message or unconsumed bytes above this close the connection.
    static constexpr qint64 kMaxMessage = 16 * 1024 * 1024;

    explicit WsClient(QObject *parent = nullptr);
    ~WsClient() override;

    void open(const QUrl &url);
    void sendText(const QByteArray &text);
    void sendFrame(int opcode, const QByteArray &payload);
    void close();
    bool isOpen() const { return m_open; }
    int closeCode() const { return m_closeCode; }

    // The bytes of one final masked frame (exposed for tests of the framing).
    static QByteArray frame(int opcode, const QByteArray &payload);

signals:
    void opened();
    void textReceived(const QByteArray &text);
    void closed(const QString &reason);

private:
    void sendUpgrade();
    void read();
    bool readHandshake();
    void readFrames();
    void end(const QString &reason);

    QPointer<QSslSocket> m_socket;
    QByteArray m_receiveBuffer;
    QByteArray m_key;
    QByteArray m_target;
    QString m_host;
    bool m_handshakeDone = false;
    bool m_open = false;
    int m_closeCode = 0;
    QByteArray m_messageBuffer;
};
