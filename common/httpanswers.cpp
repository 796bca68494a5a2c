/*
 * Decides whether a parsed request head may be served and builds the extra field lines of the
 * answer. httpRefusalOf goes from the head's own refusal to the method and last to the Host, which
 * splitHost takes apart and httpHostIsOwn compares with the arrival's public names, then with the
 * machine's names and addresses. Addresses are compared after withoutScope, so different spellings
 * of one address match. The machine's address list is the one state kept between calls, shared by
 * all threads under a mutex.
 */
#include "common/httpanswers.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QMutex>
#include <QNetworkInterface>
#include <QTcpSocket>

#include <algorithm>

namespace {

// The machine's addresses change seldom; requests may come many a second.
constexpr qint64 kAddressesKeptMs = 2000;

QHostAddress withoutScope(QHostAddress address)
{
    bool v4 = false;
    const quint32 plain = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(plain);
    address.setScopeId(QString());
    return address;
}

bool isOwnAddress(const QHostAddress &address)
{
    static QMutex mutex;
    static QList<QHostAddress> addresses;
    static QElapsedTimer taken;
    // Held through the refresh and the lookup, so no thread sees the list cleared or half filled.
    QMutexLocker lock(&mutex);
    if (!taken.isValid() || taken.elapsed() > kAddressesKeptMs) {
        addresses.clear();
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            addresses.append(withoutScope(a));
        taken.start();
    }
    return addresses.contains(withoutScope(address));
}

bool isOwnName(const QString &name)
{
    if (name == QLatin1String("localhost"))
        return true;
    // The name arrives lower-cased from splitHost, so the machine's names are lowered to match.
    const QString machine = QHostInfo::localHostName().toLower();
    if (machine.isEmpty())
        return false;
    const QString domain = QHostInfo::localDomainName().toLower();
    return name == machine || name == machine + QLatin1String(".local")
        || (!domain.isEmpty() && name == machine + QLatin1Char('.') + domain);
}

// The host and port of a Host value; false when it does not read as one.
bool splitHost(const QByteArray &value, bool tls, QString *host, quint16 *port)
{
    QByteArray name = value;
    QByteArray portText;
    // For "[::1]:8080" the name becomes "::1" and portText ":8080", then "8080". Anything but a
    // colon after the bracket is refused.
    if (name.startsWith('[')) {
        const qsizetype close = name.indexOf(']');
        if (close < 0)
            return false;
        portText = name.mid(close + 1);
        name = name.mid(1, close - 1);
        if (!portText.isEmpty() && !portText.startsWith(':'))
            return false;
        portText = portText.mid(1);
        // Only an address goes in brackets.
        if (QHostAddress(QString::fromLatin1(name)).protocol() != QAbstractSocket::IPv6Protocol)
            return false;
    } else {
        const qsizetype colon = name.indexOf(':');
        if (colon >= 0) {
            portText = name.mid(colon + 1);
            name.truncate(colon);
        }
        // A second colon means an IPv6 address without brackets, where the port could not be told
        // from the address.
        if (name.isEmpty() || portText.contains(':'))
            return false;
    }
    *port = tls ? 443 : 80;
    // An empty port, as in "localhost:", keeps the scheme's default. toUInt would take "+80",
    // hence the check for the sign.
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint n = portText.toUInt(&ok);
        if (!ok || n == 0 || n > 65535 || portText.startsWith('+'))
            return false;
        *port = quint16(n);
    }
    *host = QString::fromLatin1(name).toLower();
    // "localhost." with the root dot is the same name as "localhost".
    if (host->endsWith(QLatin1Char('.')))
        host->chop(1);
    return true;
}

} // namespace

bool isHttpMethod(const QByteArray &method)
{
    // The comparison is case-sensitive: "get" is no method here and earns a 501.
    for (const char *known : {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH"})
        if (method == known)
            return true;
    return false;
}

bool httpHostIsOwn(const QByteArray &value, const HttpArrival &arrival)
{
    QString host;
    quint16 port = 0;
    if (!splitHost(value, arrival.tls, &host, &port))
        return false;
    // Public names come before the check of the arrival port because each brings its own port,
    // which may differ from the one the server listens on.
    for (const auto &[name, publicPort] : arrival.publicNames) {
        QString own = name.toLower();
        if (own.startsWith(QLatin1Char('[')) && own.endsWith(QLatin1Char(']')))
            own = own.mid(1, own.size() - 2);
        const QHostAddress ownAddress(own);
        const bool same =
            ownAddress.isNull() ? own == host : withoutScope(ownAddress) == withoutScope(QHostAddress(host));
        if (same && port == publicPort)
            return true;
    }
    if (port != arrival.port)
        return false;
    // A host that does not parse as an address is compared as a name; it is never looked up.
    const QHostAddress address(host);
    if (address.isNull())
        return isOwnName(host);
    // The address the connection reached is this machine's, listed or not
    // (any of 127/8 reaches the loopback).
    return withoutScope(address) == withoutScope(arrival.local) || isOwnAddress(address);
}

HttpArrival httpArrivalOf(const QTcpSocket *socket)
{
    // tls stays false and publicNames empty, so a Host without a port counts as port 80.
    return HttpArrival(socket->localPort(), socket->localAddress());
}

int httpRefusalOf(const HttpRequestHead &head, const QList<QByteArray> &served, const HttpArrival &arrival)
{
    if (head.refusal != 0)
        return head.refusal;
    // With only GET served, "BREW" gets 501 and DELETE gets 405.
    if (!isHttpMethod(head.method))
        return 501;
    if (!served.contains(head.method))
        return 405;
    // field() returns empty both for a missing Host and for an empty one, so presence is tested
    // apart: an empty Host is refused with 421, a missing one passes.
    const bool hasHost =
        std::any_of(head.fields.cbegin(), head.fields.cend(), [](const auto &field) { return field.first == "host"; });
    return !hasHost || httpHostIsOwn(head.field("host"), arrival) ? 0 : kMisdirected;
}

QByteArray httpFramingFields(const QByteArray &pagePolicy)
{
    // The page's policy is given without a closing semicolon, as one is added here. Both lines end
    // in CR LF, so the result can be put straight among an answer's fields.
    return "Content-Security-Policy: " + (pagePolicy.isEmpty() ? QByteArray() : pagePolicy + "; ")
        + "frame-ancestors 'none'\r\nX-Frame-Options: DENY\r\n";
}

QByteArray httpRefusalFields(int status, const QList<QByteArray> &served)
{
    if (status != 405)
        return {};
    QByteArray allow = "Allow: ";
    for (qsizetype i = 0; i < served.size(); ++i)
        allow += (i > 0 ? ", " : "") + served.at(i);
    return allow + "\r\n";
}
