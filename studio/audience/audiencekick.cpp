// Kick chat: the channel's chat room from the public API, then the room's
// public channel on the Pusher-protocol push service.
#include "studio/audience/audiencehub.h"

#include "common/boundedread.h"
#include "common/logevent.h"
#include "platform/secretstore.h"
#include "studio/audience/audienceservices.h"
#include "studio/audience/wsclient.h"
#include "studio/model/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr int kKickRetryMs = 15000;
constexpr int kKickNextKeyMs = 500;
constexpr int kKeyRefused = 4001;
const QString kKickApi = QStringLiteral("https://kick.com");
const QString kKickPush = QStringLiteral("wss://ws-us2.pusher.com");
const QString kKickDomain = QStringLiteral("kick.com");
const QString kKickBuiltInKeys = QStringLiteral("e7d05c91b8a63f2d40c6,a9f1c3e5d70b28e4f6d1");
const char *const kRoomProperty = "room";

QJsonObject payloadOf(const QJsonObject &event)
{
    return QJsonDocument::fromJson(event.value(QStringLiteral("data")).toString().toUtf8()).object();
}

} // namespace

QStringList AudienceHub::kickKeys() const
{
    QStringList keys;
    if (m_settings) {
        const QString own =
            platform::SecretStore::unprotectText(m_settings->setting(QStringLiteral("social/kickKey")).toString()).trimmed();
        if (!own.isEmpty())
            keys.append(own);
    }
    const QString builtIn = m_settings ? m_settings->setting(QStringLiteral("social/kickAppKeys"), kKickBuiltInKeys).toString()
                                       : kKickBuiltInKeys;
    for (const QString &key : platform::SecretStore::unprotectText(builtIn).split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys.append(key.trimmed());
    return keys;
}

void AudienceHub::connectKick(const QString &channel)
{
    disconnectKick();
    const QString domain = audienceServiceAddress(m_settings, QStringLiteral("kickDomain"), kKickDomain);
    QString name = channel.trimmed();
    name.remove(QRegularExpression(QStringLiteral("^.*") + QRegularExpression::escape(domain) + QStringLiteral("/")));
    name = name.section(QLatin1Char('/'), 0, 0).toLower();
    m_kickChannel = name;
    if (name.isEmpty())
        return;
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    if (number.match(name).hasMatch()) {
        openKickChat(name);
        return;
    }
    m_kickStatus = tr("Looking for the channel…");
    emit statusChanged();
    QNetworkRequest request(QUrl(audienceServiceAddress(m_settings, QStringLiteral("kickApi"), kKickApi)
                                 + QStringLiteral("/api/v2/channels/") + name));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, name] {
        reply->deleteLater();
        if (m_kickChannel != name)
            return;
        const QJsonValue id = replyJson(reply)
                                  .object()
                                  .value(QStringLiteral("chatroom"))
                                  .toObject()
                                  .value(QStringLiteral("id"));
        const qint64 room = id.isString() ? id.toString().toLongLong() : qint64(id.toDouble());
        if (room < 1) {
            m_kickStatus =
                tr("Kick did not answer for this channel. Enter the number of its chat room instead of the name.");
            emit statusChanged();
            return;
        }
        openKickChat(QString::number(room));
    });
}

void AudienceHub::openKickChat(const QString &room)
{
    auto *client = new WsClient(this);
    m_kickSocket = client;
    const quint64 generation = ++m_kickGeneration;
    client->setProperty(kRoomProperty, room);
    m_kickStatus = tr("Connecting…");
    emit statusChanged();
    connect(client, &WsClient::opened, this, [this, client, room] {
        if (client != m_kickSocket)
            return;
        logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("Kick chat server reached, room ") + room);
        const QJsonObject subscribe{
            {QStringLiteral("event"), QStringLiteral("pusher:subscribe")},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("auth"), QString()},
                                                 {QStringLiteral("channel"), QStringLiteral("chatrooms.%1.v2").arg(room)}}}};
        client->sendText(QJsonDocument(subscribe).toJson(QJsonDocument::Compact));
    });
    connect(client, &WsClient::textReceived, this, [this, client](const QByteArray &text) {
        if (client == m_kickSocket)
            readKick(text);
    });
    connect(client, &WsClient::closed, this, [this, client, room, generation](const QString &reason) {
        if (client != m_kickSocket)
            return;
        logEvent(LogLevel::Warning, QStringLiteral("Audience"), QStringLiteral("Kick chat: ") + reason);
        m_kickStatus = tr("No connection: %1").arg(reason);
        emit statusChanged();
        QTimer::singleShot(delay(kKickRetryMs), this, [this, client, room, generation] {
            if (generation != m_kickGeneration)
                return;
            m_kickSocket = nullptr;
            client->deleteLater();
            openKickChat(room);
        });
    });
    const QStringList keys = kickKeys();
    const QString key = keys.isEmpty() ? QString() : keys.at(m_kickKeyIndex % keys.size());
    QUrl url(audienceServiceAddress(m_settings, QStringLiteral("kickPush"), kKickPush) + QStringLiteral("/app/") + key);
    url.setQuery(QStringLiteral("protocol=7&client=js&version=8.4.0&flash=false"));
    client->open(url);
}

void AudienceHub::readKick(const QByteArray &text)
{
    const QJsonObject event = QJsonDocument::fromJson(text).object();
    const QString name = event.value(QStringLiteral("event")).toString();
    if (name == QLatin1String("pusher:error")) {
        const QJsonObject data = event.value(QStringLiteral("data")).toObject();
        if (data.value(QStringLiteral("code")).toInt() == kKeyRefused && m_kickKeyIndex + 1 < kickKeys().size()) {
            ++m_kickKeyIndex;
            logEvent(LogLevel::Warning, QStringLiteral("Audience"), QStringLiteral("Kick chat key refused, trying another"));
            WsClient *client = m_kickSocket;
            client->close();
            QTimer::singleShot(kKickNextKeyMs, this, [this, client, generation = m_kickGeneration] {
                if (generation != m_kickGeneration)
                    return;
                const QString room = client->property(kRoomProperty).toString();
                m_kickSocket = nullptr;
                client->deleteLater();
                openKickChat(room);
            });
            return;
        }
        m_kickStatus = tr("Kick refused: %1").arg(data.value(QStringLiteral("message")).toString());
        emit statusChanged();
    } else if (name == QLatin1String("pusher:ping")) {
        m_kickSocket->sendText(QByteArrayLiteral("{\"event\":\"pusher:pong\",\"data\":{}}"));
    } else if (name == QLatin1String("pusher_internal:subscription_succeeded")) {
        m_kickStatus = tr("Connected");
        logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("Kick chat: ") + m_kickChannel);
        emit statusChanged();
    } else if (name.contains(QLatin1String("KicksGifted"))) {
        const QJsonObject p = payloadOf(event);
        const int amount = p.value(QStringLiteral("gift")).toObject().value(QStringLiteral("amount")).toInt();
        emit donationReceived(3, p.value(QStringLiteral("sender")).toObject().value(QStringLiteral("username")).toString(),
                              tr("%1 Kicks").arg(amount), p.value(QStringLiteral("message")).toString(), amount / 100.0);
    } else if (name.contains(QLatin1String("Subscription")) && name.contains(QLatin1String("Gifted"))) {
        const QJsonObject p = payloadOf(event);
        emit donationReceived(3, p.value(QStringLiteral("gifter_username")).toString(),
                              tr("%1 gift subscriptions").arg(p.value(QStringLiteral("gifted_usernames")).toArray().size()),
                              QString(), 0.0);
    } else if (name.contains(QLatin1String("Subscription"))) {
        const QJsonObject p = payloadOf(event);
        const int months = p.value(QStringLiteral("months")).toInt();
        emit donationReceived(3, p.value(QStringLiteral("username")).toString(),
                              months < 2 ? tr("Subscription") : tr("Subscribed for %1 months").arg(months), QString(), 0.0);
    } else if (name.endsWith(QLatin1String("ChatMessageEvent"))) {
        static const QRegularExpression emote(QStringLiteral("\\[emote:\\d+:[^\\]]*\\]"));
        const QJsonObject p = payloadOf(event);
        addComment(3, p.value(QStringLiteral("sender")).toObject().value(QStringLiteral("username")).toString(),
                   p.value(QStringLiteral("content")).toString().remove(emote));
    }
}

bool AudienceHub::isKickOpen() const
{
    return m_kickSocket && m_kickSocket->isOpen();
}

void AudienceHub::disconnectKick()
{
    if (WsClient *client = m_kickSocket) {
        m_kickSocket = nullptr;
        client->close();
        client->deleteLater();
    }
    ++m_kickGeneration;
    m_kickChannel.clear();
    m_kickStatus.clear();
    emit statusChanged();
}
