// Discord: the messages a bot can read, through the gateway over the WebSocket client.
#include "studio/audience/audiencehub.h"

#include "common/logevent.h"
#include "studio/audience/audienceservices.h"
#include "studio/audience/wsclient.h"

#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

namespace {

// Used when the gateway's greeting carries no numeric interval.
constexpr int kDefaultHeartbeatMs = 41250;
constexpr int kMinHeartbeatMs = 5000;
constexpr int kRejoinMs = 5000;
constexpr int kReconnectMs = 10000;
// Three different bits (9, 12 and 15), so the sum, 37376, equals their bitwise OR. They select the
// kinds of events the gateway sends to the bot.
constexpr int kIntents = 512 + 4096 + 32768;
constexpr int kTokenRefused = 4004;
constexpr int kIntentRefused = 4014;
const QString kGateway = QStringLiteral("wss://gateway.discord.gg");

// Left unscoped so that the values convert to int by themselves, both in the switch on the
// received number and in the JSON that is sent.
enum Op { Dispatch = 0, Heartbeat = 1, Identify = 2, Reconnect = 7, InvalidSession = 9, Hello = 10 };

} // namespace

// Replaces the bot. The old connection is ended first because disconnectDiscord() also clears the
// token, so the new token has to be stored after it. A blank token just disconnects.
void AudienceHub::setDiscordBot(const QString &token)
{
    disconnectDiscord();
    m_discordToken = token.trimmed();
    if (!m_discordToken.isEmpty())
        connectDiscord();
}

void AudienceHub::connectDiscord()
{
    // A connection begins with a fresh Identify and does not resume the last session, so the
    // sequence number of that session is forgotten; -1 stands for none received yet.
    m_discordSequence = -1;
    auto *client = new WsClient(this);
    m_discordSocket = client;
    m_discordStatus = tr("Connecting…");
    emit statusChanged();
    // Both handlers compare their client with the current socket, so a late signal from a replaced
    // connection changes nothing.
    connect(client, &WsClient::textReceived, this, [this, client](const QByteArray &text) {
        if (client == m_discordSocket)
            readDiscordEvent(text);
    });
    connect(client, &WsClient::closed, this, [this, client](const QString &reason) {
        if (client != m_discordSocket)
            return;
        m_discordHeartbeat->stop();
        const int code = client->closeCode();
        // Cleared before a rejoin is planned, since rejoinDiscordLater() connects only while there
        // is no socket. The client is freed with deleteLater() because this code runs inside its
        // own signal.
        m_discordSocket = nullptr;
        client->deleteLater();
        // Trying again cannot cure a refused token or a missing intent, so the token is dropped
        // and no rejoin is planned. Other closes keep the token and try again later.
        if (code == kTokenRefused || code == kIntentRefused) {
            m_discordStatus = code == kTokenRefused
                ? tr("Discord refused the bot token.")
                : tr("Discord: switch on Message Content Intent for the bot in the Developer Portal (Bot page).");
            m_discordToken.clear();
        } else {
            m_discordStatus = tr("No connection: %1").arg(reason);
            rejoinDiscordLater(kReconnectMs);
        }
        emit statusChanged();
    });
    QUrl url(audienceServiceAddress(m_settings, QStringLiteral("discordGateway"), kGateway) + QStringLiteral("/"));
    url.setQuery(QStringLiteral("v=10&encoding=json"));
    client->open(url);
}

// The token is remembered at the time of the call. If the bot has been changed or disconnected
// when the timer fires, the tokens differ and nothing happens; if two rejoins are pending, the
// second finds a socket and does nothing.
void AudienceHub::rejoinDiscordLater(int ms)
{
    const QString token = m_discordToken;
    QTimer::singleShot(delay(ms), this, [this, token] {
        if (!token.isEmpty() && token == m_discordToken && !m_discordSocket)
            connectDiscord();
    });
}

void AudienceHub::readDiscordEvent(const QByteArray &text)
{
    const QJsonObject event = QJsonDocument::fromJson(text).object();
    const int op = event.value(QStringLiteral("op")).toInt();
    // Events without a number leave the last one in place, because sendDiscordHeartbeat() reports
    // the latest number received.
    if (const QJsonValue s = event.value(QStringLiteral("s")); !s.isUndefined() && !s.isNull())
        m_discordSequence = qint64(s.toDouble());
    const QJsonObject d = event.value(QStringLiteral("d")).toObject();
    switch (op) {
    case Hello: {
        const QJsonValue interval = d.value(QStringLiteral("heartbeat_interval"));
        // The lower bound keeps a tiny or zero interval from flooding the gateway: 1000 becomes
        // 5000, 41250 stays, and a missing value becomes 41250. The timer starts here, as the
        // interval is not known before the greeting.
        m_discordHeartbeat->start(std::max(kMinHeartbeatMs, interval.isDouble() ? interval.toInt() : kDefaultHeartbeatMs));
        const QJsonObject identify{
            {QStringLiteral("op"), Identify},
            {QStringLiteral("d"),
             QJsonObject{{QStringLiteral("token"), m_discordToken},
                         {QStringLiteral("intents"), kIntents},
                         {QStringLiteral("properties"), QJsonObject{{QStringLiteral("os"), QStringLiteral("windows")},
                                                                    {QStringLiteral("browser"), QStringLiteral("JORV")},
                                                                    {QStringLiteral("device"), QStringLiteral("JORV")}}}}}};
        m_discordSocket->sendText(QJsonDocument(identify).toJson(QJsonDocument::Compact));
        break;
    }
    case Reconnect:
    case InvalidSession:
        if (WsClient *client = m_discordSocket) {
            // The member is cleared before close(), so the closed handler no longer recognises
            // this client and does not plan a second rejoin with the longer wait.
            m_discordSocket = nullptr;
            client->close();
            client->deleteLater();
        }
        m_discordHeartbeat->stop();
        rejoinDiscordLater(kRejoinMs);
        break;
    case Dispatch: {
        const QString type = event.value(QStringLiteral("t")).toString();
        if (type == QLatin1String("READY")) {
            const QString name =
                d.value(QStringLiteral("user")).toObject().value(QStringLiteral("username")).toString();
            m_discordStatus = tr("Connected: the bot %1").arg(name);
            logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("Discord bot: ") + name);
            emit statusChanged();
        } else if (type == QLatin1String("MESSAGE_CREATE")) {
            const QJsonObject author = d.value(QStringLiteral("author")).toObject();
            // Messages written by bots, this one included, are not audience comments.
            if (author.value(QStringLiteral("bot")).toBool())
                break;
            // The display name may be null in the JSON, which toString() turns into an empty text;
            // the account name then takes its place.
            QString name = author.value(QStringLiteral("global_name")).toString();
            if (name.isEmpty())
                name = author.value(QStringLiteral("username")).toString();
            // 9 is Discord's number in platformName(), platformColour() and isConnected().
            addComment(9, name, d.value(QStringLiteral("content")).toString());
        }
        break;
    }
    default:
        break;
    }
}

void AudienceHub::sendDiscordHeartbeat()
{
    if (!m_discordSocket)
        return;
    // Before the first numbered event the heartbeat carries a JSON null, which is what a default
    // QJsonValue writes.
    const QJsonObject beat{{QStringLiteral("op"), Heartbeat},
                           {QStringLiteral("d"), m_discordSequence < 0 ? QJsonValue() : QJsonValue(double(m_discordSequence))}};
    m_discordSocket->sendText(QJsonDocument(beat).toJson(QJsonDocument::Compact));
}

// The interval in use, or 0 while no heartbeat runs, as before the greeting or after a disconnect.
int AudienceHub::discordHeartbeatMs() const
{
    return m_discordHeartbeat->isActive() ? m_discordHeartbeat->interval() : 0;
}

// Clearing the token turns a pending rejoin into a no-op, and clearing the socket before close()
// keeps the closed handler from writing a status or planning a reconnect.
void AudienceHub::disconnectDiscord()
{
    m_discordHeartbeat->stop();
    m_discordToken.clear();
    if (WsClient *client = m_discordSocket) {
        m_discordSocket = nullptr;
        client->close();
        client->deleteLater();
    }
    m_discordStatus.clear();
    emit statusChanged();
}
