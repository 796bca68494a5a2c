#pragma once

// What every HTTP server of the studio answers alike before its own routes
// see a request: the refusals its head earns, a method HTTP does not have
// (501) or that this server does not serve (405, with what it serves), and a
// Host that is not this machine (421): a page on a name made to resolve here
// would otherwise be of the same origin as the studio's own pages.
#include "common/httprequesthead.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

class QTcpSocket;

// Whether the method is one HTTP defines.
bool isHttpMethod(const QByteArray &method);

inline constexpr int kMisdirected = 421;

// Where a request arrived: the server's port and the address the connection
// reached, and the names and ports its links give out besides this
// machine's own (a public address a router forwards to it).
struct HttpArrival
{
    HttpArrival(quint16 port = 0, const QHostAddress &local = {}, bool tls = false,
                const QList<QPair<QString, quint16>> &publicNames = {})
        : port(port),
          local(local),
          tls(tls),
          publicNames(publicNames)
    {
    }

    quint16 port;
    QHostAddress local;
    bool tls; // a Host without a port names 443, else 80
    QList<QPair<QString, quint16>> publicNames;
};

// The arrival of a connection a QTcpServer accepted.
HttpArrival httpArrivalOf(const QTcpSocket *socket);

// Whether a Host value names this machine (one of its addresses, its name,
// its name in .local or its domain, or localhost) with the port the request
// arrived on, or one of the arrival's public names with its port.
bool httpHostIsOwn(const QByteArray &host, const HttpArrival &arrival);

// The status refusing the request, 0 to serve it: the head's own refusal,
// else 501 or 405 by its method, else 421 by its Host. A request without a
// Host (HTTP/1.0; no browser sends one) is not refused for it.
int httpRefusalOf(const HttpRequestHead &head, const QList<QByteArray> &served, const HttpArrival &arrival);

// The fields every answer carries so that no page of another origin can
// frame the studio's pages under its own: the content security policy of
// the answer (the page's own directives first, if any) with frame-ancestors
// 'none', and X-Frame-Options to match for browsers that know only that.
QByteArray httpFramingFields(const QByteArray &pagePolicy = {});

// The field lines a refusal's answer carries besides the server's own:
// "Allow" with the served methods for a 405, nothing otherwise.
QByteArray httpRefusalFields(int status, const QList<QByteArray> &served);
