#include "studio/engine/receiver.h"

#include "studio/model/scene.h"
#include "studio/sources/sourceids.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUdpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace receiver {

QString listenerUrl(bool srt, int port, const QString &key, const QString &passphrase)
{
    if (!srt)
        return QStringLiteral("rtmp://0.0.0.0:%1/live/%2").arg(port).arg(key.isEmpty() ? QStringLiteral("cam") : key);
    QString url = QStringLiteral("srt://0.0.0.0:%1?mode=listener").arg(port);
    if (!passphrase.isEmpty())
        url += QLatin1String("&passphrase=") + QString::fromLatin1(QUrl::toPercentEncoding(passphrase))
            + QLatin1String("&pbkeylen=16");
    return url;
}

QString listenerStreamKey(const QString &address)
{
    if (!address.startsWith(QLatin1String("rtmp://")))
        return {};
    return QUrl(address).path().section(QLatin1Char('/'), 2, 2);
}

QString srtPassphrase(const QString &address)
{
    if (!address.startsWith(QLatin1String("srt://")))
        return {};
    return QUrlQuery(QUrl(address).query()).queryItemValue(QStringLiteral("passphrase"), QUrl::FullyDecoded);
}

QString receiverAddress(const QString &listener, const QString &host)
{
    const int port = QUrl(listener).port();
    if (listener.startsWith(QLatin1String("srt://")))
        return QStringLiteral("srt://%1:%2").arg(host).arg(port);
    return QStringLiteral("rtmp://%1:%2/live").arg(host).arg(port);
}

QString receiverLink(const QString &listener, const QString &host)
{
    const QString server = receiverAddress(listener, host);
    if (!listener.startsWith(QLatin1String("srt://")))
        return server + QLatin1Char('/') + listenerStreamKey(listener);
    const QString passphrase = srtPassphrase(listener);
    return passphrase.isEmpty()
        ? server
        : server + QLatin1String("?passphrase=") + QString::fromLatin1(QUrl::toPercentEncoding(passphrase));
}

bool isVirtualAdapterName(const QString &name)
{
    for (const char *part : {"vEthernet", "VirtualBox", "VMware"})
        if (name.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    for (const char *prefix : {"docker", "br-", "veth", "virbr"})
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

QString lanAddresses()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &ni : interfaces) {
        const auto flags = ni.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack) || ni.type() == QNetworkInterface::Virtual
            || isVirtualAdapterName(ni.humanReadableName()) || isVirtualAdapterName(ni.name()))
            continue;
        const QList<QNetworkAddressEntry> entries = ni.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress a = entry.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLinkLocal())
                return a.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

QString makePassphrase()
{
    QString out;
    constexpr quint64 size = sizeof(kPassphraseAlphabet) - 1;
    for (int i = 0; i < kPassphraseLength; ++i)
        out += QLatin1Char(kPassphraseAlphabet[(quint64(QRandomGenerator::system()->generate()) * size) >> 32]);
    return out;
}

bool isValidPassphrase(const QString &passphrase)
{
    return passphrase.isEmpty() || (passphrase.size() >= kPassphraseMin && passphrase.size() <= kPassphraseMax);
}

QString cleanStreamKey(const QString &key)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_-]"));
    return QString(key).remove(other);
}

QString makeStreamKey()
{
    return makePassphrase(); // its alphabet is letters and digits, all a stream key may hold
}

QString withNewSecret(const QString &listener)
{
    QUrl url(listener);
    if (listener.startsWith(QLatin1String("rtmp://"))) {
        const QString app = url.path().section(QLatin1Char('/'), 1, 1);
        url.setPath(QLatin1Char('/') + (app.isEmpty() ? QStringLiteral("live") : app) + QLatin1Char('/')
                    + makeStreamKey());
        return url.toString();
    }
    QUrlQuery query(url.query());
    query.removeAllQueryItems(QStringLiteral("passphrase"));
    query.removeAllQueryItems(QStringLiteral("pbkeylen"));
    query.addQueryItem(QStringLiteral("passphrase"), makePassphrase());
    query.addQueryItem(QStringLiteral("pbkeylen"), QStringLiteral("16"));
    url.setQuery(query);
    return url.toString();
}

QList<int> listenerPorts(const QList<Scene> &scenes, qint64 exceptSourceId)
{
    QList<int> ports;
    for (const Scene &scene : scenes)
        for (const Source &s : scene.sources)
            if (s.kind == int(SourceKind::Network) && s.id != exceptSourceId && isListenerAddress(s.path.trimmed())) {
                const int port = QUrl(s.path.trimmed()).port();
                if (port > 0 && !ports.contains(port))
                    ports.append(port);
            }
    return ports;
}

int probePort(bool srt, const QList<int> &taken, QString *why)
{
    const int first = srt ? kSrtFirstPort : kRtmpFirstPort;
    for (int port = first; port < first + kPortRange; ++port) {
        if (taken.contains(port))
            continue;
        if (srt) {
            QUdpSocket socket;
            if (socket.bind(QHostAddress::AnyIPv4, quint16(port)))
                return port;
        } else {
            QTcpServer server;
            if (server.listen(QHostAddress::AnyIPv4, quint16(port)))
                return port;
        }
    }
    if (why)
        *why = QStringLiteral("no free port between %1 and %2").arg(first).arg(first + kPortRange - 1);
    return -1;
}

PublicHost classifyPublicHost(const QString &text, const QStringList &ownAddresses)
{
    const QString host = text.trimmed();
    if (host.isEmpty())
        return PublicHost::Empty;
    QHostAddress address;
    if (!address.setAddress(host))
        return PublicHost::Name;
    bool v4 = false;
    const quint32 four = address.toIPv4Address(&v4);
    if (v4)
        address = QHostAddress(four); // an IPv4-mapped form is read as its IPv4 address
    static const QList<QPair<QHostAddress, int>>
        notOnInternet{QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
                      QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
                      QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
                      QHostAddress::parseSubnet(QStringLiteral("100.64.0.0/10")), // carrier-grade translation
                      QHostAddress::parseSubnet(QStringLiteral("fc00::/7"))};
    if (address.isLoopback() || address.isLinkLocal())
        return PublicHost::NotOnInternet;
    for (const auto &subnet : notOnInternet)
        if (address.isInSubnet(subnet))
            return PublicHost::NotOnInternet;
    for (const QString &own : ownAddresses)
        if (address.isEqual(QHostAddress(own), QHostAddress::TolerantConversion))
            return PublicHost::OwnAddress;
    return PublicHost::Public;
}

} // namespace receiver
