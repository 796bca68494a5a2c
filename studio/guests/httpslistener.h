#pragma once

// The guest-call server's HTTPS side: one request per connection, on Mbed TLS.
#include <QByteArray>
#include <QString>

#include <mbedtls/net_sockets.h>

namespace pelmo {

class Server;

constexpr int kMaxConnections = 16;
constexpr int kConnectionDeadlineMs = 15000; // handshake and request together, from the accept
constexpr qsizetype kMaxBody = 65536;

void serveConnection(Server &server, mbedtls_net_context *socket);
QByteArray route(Server &server, const QByteArray &method, const QByteArray &path, const QByteArray &body);
QByteArray httpResponse(int status, const QByteArray &contentType, const QByteArray &body);
QByteArray readPage(const QString &resource);

// What arrived of one request: the header end (-1 when none was found), the
// declared body length, and whether the declared body is over the limit.
struct RequestRead
{
    QByteArray buffer;
    qsizetype headerEnd = -1;
    qint64 bodyLength = 0;
    bool bodyTooLarge = false;
};
// Takes more bytes; true once reading should stop.
bool takeRequestBytes(RequestRead *read, const QByteArray &bytes);
// The response to what was read.
QByteArray respond(Server &server, const RequestRead &read);

} // namespace pelmo
