#include "studio/guests/networkcheck.h"

#include "studio/guests/pelmoserver.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <functional>
#include <mutex>

namespace pelmo {

namespace {

constexpr int kSearchMs = 2500;
constexpr int kSearchWaitMs = 200;
constexpr int kSearchEnoughMs = 800;
constexpr int kDescriptionMs = 3000;
constexpr int kSoapMs = 4000;
constexpr int kStunMs = 2500;
constexpr int kStunWaitMs = 100;
constexpr int kMinReadWaitMs = 50;
constexpr qsizetype kMaxReply = 1048576;
constexpr int kFallbackLease = 86400;
constexpr quint32 kStunCookie = 0x2112A442;
constexpr char kServicePrefix[] = "urn:schemas-upnp-org:service:";
constexpr char kDescription[] = "JORV Pelmo System";

std::mutex g_cacheLock;
Gateway g_gatewayCache;

QList<QPair<QString, quint16>> peersFrom(const QByteArray &variable, QList<QPair<QString, quint16>> fallback)
{
    const QString text = qEnvironmentVariable(variable.constData());
    if (text.isEmpty())
        return fallback;
    QList<QPair<QString, quint16>> peers;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
        if (colon > 0)
            peers.append({item.left(colon).trimmed(), quint16(item.mid(colon + 1).toUInt())});
    }
    return peers;
}

QHostAddress firstIpv4(const QString &host)
{
    QHostAddress literal(host);
    if (!literal.isNull())
        return literal.protocol() == QAbstractSocket::IPv4Protocol ? literal : QHostAddress();
    const QHostInfo info = QHostInfo::fromName(host);
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    return {};
}

QString escaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

QByteArray dechunked(const QByteArray &body)
{
    QByteArray out;
    qsizetype pos = 0;
    while (pos < body.size()) {
        const qsizetype lineEnd = body.indexOf("\r\n", pos);
        if (lineEnd < 0)
            break;
        QByteArray sizeText = body.mid(pos, lineEnd - pos);
        const qsizetype semicolon = sizeText.indexOf(';');
        if (semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 1)
            break;
        out.append(body.mid(lineEnd + 2, size));
        pos = lineEnd + 2 + size + 2;
    }
    return out;
}

// Sends the requests to every peer and hands each datagram that comes back to
// `enough`, and an empty one after each wait, until it says so or timeoutMs
// pass. A send the network refuses (no route) leaves the socket unbound, and
// nothing can answer on it then: the wait ends at once instead of asking an
// unbound socket again and again.
void askPeers(QUdpSocket &socket, const QList<QByteArray> &requests, const QList<QPair<QHostAddress, quint16>> &peers,
              int timeoutMs, int waitMs, const std::function<bool(const QByteArray &)> &enough)
{
    bool sent = false;
    for (const QByteArray &request : requests)
        for (const auto &[to, port] : peers)
            sent = (!to.isNull() && socket.writeDatagram(request, to, port) == request.size()) || sent;
    QElapsedTimer clock;
    clock.start();
    while (sent && clock.elapsed() < timeoutMs && socket.state() == QAbstractSocket::BoundState) {
        socket.waitForReadyRead(int(std::clamp<qint64>(timeoutMs - clock.elapsed(), 1, waitMs)));
        while (socket.state() == QAbstractSocket::BoundState && socket.hasPendingDatagrams()) {
            QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
            if (socket.readDatagram(datagram.data(), datagram.size()) < 0)
                break;
            if (enough(datagram))
                return;
        }
        if (enough({}))
            return;
    }
}

} // namespace

bool isPrivateAddress(const QHostAddress &address)
{
    if (address.isNull() || address.isLoopback() || address.isLinkLocal())
        return true;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 a = address.toIPv4Address();
        return (a >> 24) == 0 || (a >> 24) == 10 || (a & 0xFFC00000u) == 0x64400000u || (a & 0xFFF00000u) == 0xAC100000u
            || (a & 0xFFFF0000u) == 0xC0A80000u;
    }
    return address.isUniqueLocalUnicast() || address.isInSubnet(QHostAddress(QStringLiteral("fec0::")), 10);
}

QString localAddress()
{
    const QByteArray bind = qgetenv("JORV_PELMO_BIND");
    if (!bind.isEmpty() && bind != "0.0.0.0")
        return QString::fromUtf8(bind);
    QString remembered;
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        const QString name = nic.humanReadableName();
        const bool isVirtual = name.contains(QLatin1String("vEthernet"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("Virtual"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("VMware"), Qt::CaseInsensitive);
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLinkLocal())
                continue;
            if (!isVirtual)
                return ip.toString();
            if (remembered.isEmpty())
                remembered = ip.toString();
            break;
        }
    }
    return remembered.isEmpty() ? QStringLiteral("127.0.0.1") : remembered;
}

QString xmlTagValue(const QString &text, const QString &tag, qsizetype from)
{
    const QRegularExpression re(QStringLiteral("<(?:\\w+:)?%1>\\s*([^<]*?)\\s*</(?:\\w+:)?%1>").arg(tag));
    const QRegularExpressionMatch m = re.match(text, from);
    return m.hasMatch() ? m.captured(1) : QString();
}

QByteArray httpRequest(const QUrl &url, const QByteArray &method, const QByteArray &extraHeaders,
                       const QByteArray &body, int timeoutMs, QHostAddress *localAddress, int *status)
{
    if (status)
        *status = 0;
    QTcpSocket socket;
    const int port = url.port(80);
    socket.connectToHost(url.host(), quint16(port));
    if (!socket.waitForConnected(timeoutMs))
        return {};
    if (localAddress)
        *localAddress = socket.localAddress();
    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\n";
    request += "Host: " + url.host().toUtf8() + ':' + QByteArray::number(port) + "\r\n";
    request += "Connection: close\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += extraHeaders;
    request += "\r\n";
    request += body;
    socket.write(request);
    QElapsedTimer clock;
    clock.start();
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(std::max<qint64>(1, timeoutMs - clock.elapsed()))))
            return {};
    QByteArray reply;
    while (clock.elapsed() < timeoutMs && reply.size() <= kMaxReply
           && socket.state() == QAbstractSocket::ConnectedState) {
        const int wait = int(std::max<qint64>(kMinReadWaitMs, timeoutMs - clock.elapsed()));
        if (socket.waitForReadyRead(wait))
            reply += socket.readAll();
        else if (socket.state() != QAbstractSocket::ConnectedState || clock.elapsed() >= timeoutMs)
            break;
    }
    reply += socket.readAll();
    const qsizetype split = reply.indexOf("\r\n\r\n");
    if (split < 0)
        return {};
    const QByteArray header = reply.left(split);
    if (status)
        *status = header.split(' ').value(1).toInt();
    QByteArray content = reply.mid(split + 4);
    if (header.toLower().contains("transfer-encoding: chunked"))
        content = dechunked(content);
    return content;
}

QString soapCall(const Gateway &gateway, const QString &action, const QString &arguments, int *status)
{
    const QString body = QStringLiteral("<?xml version=\"1.0\"?>\r\n"
                                        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                        "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
                                        "<u:%1 xmlns:u=\"%2\">%3</u:%1></s:Body></s:Envelope>\r\n")
                             .arg(action, gateway.serviceType, arguments);
    const QByteArray headers = "Content-Type: text/xml; charset=\"utf-8\"\r\nSOAPAction: \""
        + gateway.serviceType.toUtf8() + '#' + action.toUtf8() + "\"\r\n";
    return QString::fromUtf8(httpRequest(gateway.controlUrl, "POST", headers, body.toUtf8(), kSoapMs, nullptr, status));
}

Gateway findGateway(QString *error)
{
    {
        std::lock_guard g(g_cacheLock);
        if (g_gatewayCache.controlUrl.isValid())
            return g_gatewayCache;
    }
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::AnyIPv4, 0)) {
        *error = QStringLiteral("the network is not available");
        return {};
    }
    QList<QPair<QHostAddress, quint16>> targets;
    for (const auto &[host, port] : peersFrom("JORV_TEST_SSDP", {{QStringLiteral("239.255.255.250"), quint16(1900)}}))
        targets.append({QHostAddress(host), port});
    QList<QByteArray> searches;
    for (const char *st :
         {"urn:schemas-upnp-org:device:InternetGatewayDevice:1", "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
          "urn:schemas-upnp-org:service:WANIPConnection:1"})
        searches.append(QByteArray("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n"
                                   "MAN: \"ssdp:discover\"\r\nMX: 2\r\nST: ")
                        + st + "\r\n\r\n");
    QStringList locations;
    QElapsedTimer clock;
    clock.start();
    askPeers(socket, searches, targets, kSearchMs, kSearchWaitMs, [&](const QByteArray &datagram) {
        for (const QByteArray &line : datagram.split('\n')) {
            if (!line.trimmed().toLower().startsWith("location:"))
                continue;
            const QString location = QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
            if (!locations.contains(location))
                locations.append(location);
        }
        return !locations.isEmpty() && clock.elapsed() > kSearchEnoughMs;
    });
    if (locations.isEmpty()) {
        *error = QStringLiteral("no router answered UPnP (it may be turned off in the router's settings)");
        return {};
    }
    for (const QString &location : locations) {
        const QUrl locationUrl(location);
        QHostAddress local;
        const QString description =
            QString::fromUtf8(httpRequest(locationUrl, "GET", {}, {}, kDescriptionMs, &local, nullptr));
        if (description.isEmpty())
            continue;
        QString base = xmlTagValue(description, QStringLiteral("URLBase"));
        if (base.isEmpty())
            base = locationUrl.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString();
        for (const char *name : {"WANIPConnection:2", "WANIPConnection:1", "WANPPPConnection:1"}) {
            const QString service = QLatin1String(kServicePrefix) + QLatin1String(name);
            const qsizetype at = description.indexOf(service);
            if (at < 0)
                continue;
            const QString control = xmlTagValue(description, QStringLiteral("controlURL"), at);
            if (control.isEmpty())
                continue;
            Gateway gateway;
            gateway.controlUrl = QUrl(base).resolved(QUrl(control));
            gateway.serviceType = service;
            gateway.localAddress = local;
            std::lock_guard g(g_cacheLock);
            g_gatewayCache = gateway;
            return gateway;
        }
    }
    *error = QStringLiteral("the router answered but does not let ports be opened");
    return {};
}

void forgetGateway()
{
    std::lock_guard g(g_cacheLock);
    g_gatewayCache = {};
}

bool addPortMapping(const Gateway &gateway, int externalPort, int internalPort, const QString &protocol,
                    const QString &description, QString *error)
{
    for (const int lease : {0, kFallbackLease}) {
        const QString arguments = QStringLiteral("<NewRemoteHost></NewRemoteHost><NewExternalPort>%1</NewExternalPort>"
                                                 "<NewProtocol>%2</NewProtocol><NewInternalPort>%3</NewInternalPort>"
                                                 "<NewInternalClient>%4</NewInternalClient><NewEnabled>1</NewEnabled>"
                                                 "<NewPortMappingDescription>%5</NewPortMappingDescription>"
                                                 "<NewLeaseDuration>%6</NewLeaseDuration>")
                                      .arg(externalPort)
                                      .arg(protocol)
                                      .arg(internalPort)
                                      .arg(gateway.localAddress.toString(), escaped(description))
                                      .arg(lease);
        int status = 0;
        const QString reply = soapCall(gateway, QStringLiteral("AddPortMapping"), arguments, &status);
        if (status == 200)
            return true;
        const QString code = xmlTagValue(reply, QStringLiteral("errorCode"));
        if (code == QLatin1String("718")) {
            *error = QStringLiteral("port %1 is already given to another computer on the router").arg(externalPort);
            return false;
        }
        if (code == QLatin1String("725") && lease == 0)
            continue;
        *error = QStringLiteral("the router refused to open port %1 (%2)")
                     .arg(externalPort)
                     .arg(code.isEmpty() ? QString::number(status) : code);
        return false;
    }
    return false;
}

void deletePortMapping(int externalPort)
{
    Gateway gateway;
    {
        std::lock_guard g(g_cacheLock);
        gateway = g_gatewayCache;
    }
    if (!gateway.controlUrl.isValid())
        return;
    for (const char *protocol : {"TCP", "UDP"}) {
        int status = 0;
        soapCall(gateway, QStringLiteral("DeletePortMapping"),
                 QStringLiteral("<NewRemoteHost></NewRemoteHost><NewExternalPort>%1</NewExternalPort>"
                                "<NewProtocol>%2</NewProtocol>")
                     .arg(externalPort)
                     .arg(QLatin1String(protocol)),
                 &status);
    }
}

RouterPort openRouterPort(int externalPort, int internalPort, const QString &description)
{
    RouterPort result;
    const Gateway gateway = findGateway(&result.message);
    if (!gateway.controlUrl.isValid())
        return result;
    result.local = gateway.localAddress;
    int status = 0;
    const QString reply = soapCall(gateway, QStringLiteral("GetExternalIPAddress"), {}, &status);
    result.external = QHostAddress(xmlTagValue(reply, QStringLiteral("NewExternalIPAddress")));
    result.mapped =
        addPortMapping(gateway, externalPort, internalPort, QStringLiteral("TCP"), description, &result.message)
        && addPortMapping(gateway, externalPort, internalPort, QStringLiteral("UDP"), description, &result.message);
    return result;
}

QHostAddress stunAddress(int timeoutMs)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::AnyIPv4, 0))
        return {};
    QByteArray request(20, '\0');
    request[0] = 0x00;
    request[1] = 0x01;
    for (int i = 0; i < 4; ++i)
        request[4 + i] = char((kStunCookie >> (24 - 8 * i)) & 0xff);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(request.data() + 8),
                                         reinterpret_cast<quint32 *>(request.data() + 20));
    const QByteArray transaction = request.mid(8, 12);
    QList<QPair<QHostAddress, quint16>> servers;
    for (const auto &[host, port] : peersFrom("JORV_TEST_STUN", {{QStringLiteral("stun.l.google.com"), quint16(19302)},
                                                                 {QStringLiteral("stun.cloudflare.com"), quint16(3478)}}))
        servers.append({firstIpv4(host), port});
    QHostAddress seen;
    askPeers(socket, {request}, servers, timeoutMs, kStunWaitMs, [&](const QByteArray &d) {
        if (d.size() < 20 || d.mid(8, 12) != transaction)
            return false;
        const auto *p = reinterpret_cast<const uchar *>(d.constData());
        qsizetype i = 20;
        while (d.size() - i >= 4) {
            const int type = p[i] << 8 | p[i + 1];
            const int len = p[i + 2] << 8 | p[i + 3];
            const qsizetype value = i + 4;
            if ((type == 0x0020 || type == 0x0001) && len >= 8 && value + len <= d.size() && p[value + 1] == 0x01) {
                quint32 a = quint32(p[value + 4]) << 24 | quint32(p[value + 5]) << 16 | quint32(p[value + 6]) << 8
                    | p[value + 7];
                if (type == 0x0020)
                    a ^= kStunCookie;
                seen = QHostAddress(a);
                return true;
            }
            i = value + ((len + 3) & ~3);
        }
        return false;
    });
    return seen;
}

void Server::checkNetwork()
{
    const RouterPort router = openRouterPort(publicPort, port, QLatin1String(kDescription));
    portMapped = router.mapped;
    const QHostAddress stun = stunAddress(kStunMs);
    Pelmo::NetworkStatus status;
    status.localAddress = router.local.isNull() ? localAddress() : router.local.toString();
    const QHostAddress judged = stun.isNull() ? router.external : stun;
    if (judged.isNull() || isPrivateAddress(judged)) {
        status.state = 3;
        status.message = QStringLiteral("no internet connection was found");
    } else if (!router.external.isNull() && isPrivateAddress(router.external)) {
        status.state = 3;
        status.publicAddress = judged.toString();
        status.message = QStringLiteral("the router has no address of its own on the internet (%1): the provider "
                                        "shares one address among customers (CGNAT), or there is a second router "
                                        "in front of it")
                             .arg(router.external.toString());
    } else if (router.mapped) {
        status.state = 1;
        status.publicAddress = judged.toString();
    } else {
        status.state = 2;
        status.publicAddress = judged.toString();
        status.message = router.message;
    }
    if (!stopping)
        setNetworkStatus(status);
}

} // namespace pelmo
