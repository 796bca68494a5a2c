#pragma once

// What the guest-call server's tests share: a free loopback port, a
// "links.json" naming it, and a TLS client that trusts the studio's own
// certificate by its fingerprint only (a Host "x" names the server reached).
#include "tests/support/freeport.h"
#include "tests/support/httppeer.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>

namespace guestpeers {

inline quint16 freePort()
{
    return testsupport::freeTcpPort();
}

inline void writeLinks(const QString &folder, const QJsonObject &o)
{
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(QStringLiteral("links.json")));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QJsonDocument(o).toJson());
}

inline QJsonObject readLinks(const QString &folder)
{
    QFile f(QDir(folder).filePath(QStringLiteral("links.json")));
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

inline QByteArray fingerprintOf(const QString &pemPath)
{
    QFile f(pemPath);
    f.open(QIODevice::ReadOnly);
    const QList<QSslCertificate> certs = QSslCertificate::fromData(f.readAll());
    return certs.isEmpty() ? QByteArray() : certs.first().digest(QCryptographicHash::Sha256);
}

struct TlsExchange
{
    bool encrypted = false;
    QByteArray negotiated;
    QSslCertificate peer;
    QByteArray reply;
};

// Connects (from the loopback address given, or any), accepts the certificate
// whose SHA-256 fingerprint is given (any when it is empty), sends the bytes
// and reads until the server closes.
inline TlsExchange tlsExchange(quint16 port, const QByteArray &request, const QByteArray &fingerprint,
                               const QList<QByteArray> &alpn = {QByteArrayLiteral("http/1.1")}, int timeoutMs = 10000,
                               const QString &from = {})
{
    TlsExchange out;
    QSslSocket socket;
    if (!from.isEmpty())
        socket.bind(QHostAddress(from));
    QSslConfiguration config = socket.sslConfiguration();
    config.setAllowedNextProtocols(alpn);
    socket.setSslConfiguration(config);
    QObject::connect(&socket, &QSslSocket::sslErrors, &socket, [&socket, fingerprint](const QList<QSslError> &) {
        if (fingerprint.isEmpty() || socket.peerCertificate().digest(QCryptographicHash::Sha256) == fingerprint)
            socket.ignoreSslErrors();
    });
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    out.encrypted = socket.waitForEncrypted(timeoutMs);
    out.peer = socket.peerCertificate();
    out.negotiated = socket.sslConfiguration().nextNegotiatedProtocol();
    if (!out.encrypted)
        return out;
    socket.write(testsupport::hostNamed(request, port));
    socket.flush();
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(timeoutMs))
        out.reply += socket.readAll();
    out.reply += socket.readAll();
    return out;
}

inline int statusOf(const QByteArray &reply)
{
    return reply.split(' ').value(1).toInt();
}

inline QByteArray bodyOf(const QByteArray &reply)
{
    const qsizetype at = reply.indexOf("\r\n\r\n");
    return at < 0 ? QByteArray() : reply.mid(at + 4);
}

} // namespace guestpeers
