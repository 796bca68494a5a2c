// VK community messages: the community's long-poll server, one poll at a time,
// sender names asked once per user.
#include "studio/audience/audiencehub.h"

#include "common/boundedread.h"
#include "common/logevent.h"
#include "studio/audience/audienceservices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

// Wait before asking again for a poll server after an answer that named none. It goes through
// delay() before it reaches the timer.
constexpr int kVkServerRetryMs = 30000;
constexpr int kVkOfflinePollMs = 10000;
// Must stay longer than the 25 seconds pollVk asks the server to hold a quiet poll. With a shorter
// limit, a chat in which nobody writes would look like a broken connection.
constexpr int kVkTransferMs = 40000;
const QString kVkApi = QStringLiteral("https://api.vk.com");

// Reads an id sent either as a JSON number or as text, so 42 and "42" both give 42. A missing
// value or unreadable text gives 0, which the callers treat as no id.
qint64 wholeNumber(const QJsonValue &v)
{
    return v.isString() ? v.toString().toLongLong() : qint64(v.toDouble());
}

// Keeps the poll position as text whichever way it arrives: 1500 and "1500" both give "1500". A
// missing value gives "0", so pollVk checks that the field is there before it replaces a good
// position.
QString asText(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString::number(qint64(v.toDouble()));
}

// Escapes characters such as & and = that would otherwise end a value early in a query. The
// escaped form is plain ASCII, so the Latin-1 conversion loses nothing.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QUrl AudienceHub::vkMethodUrl(const QString &method, const QString &token,
                              const QList<std::pair<QString, QString>> &items) const
{
    QUrl url(audienceServiceAddress(m_settings, QStringLiteral("vk"), kVkApi) + QStringLiteral("/method/") + method);
    QStringList query;
    for (const auto &[name, value] : items)
        query.append(name + QLatin1Char('=') + encoded(value));
    query.append(QStringLiteral("access_token=") + encoded(token));
    query.append(QStringLiteral("v=5.199"));
    // The values are already percent-encoded, so the query is taken in strict mode, without the
    // repairs of the tolerant one.
    url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

// Starts the chain: the token names its community, the community gets a poll server, and the
// server is polled. An old connection is dropped first, so an empty token amounts to a disconnect.
void AudienceHub::connectVk(const QString &token)
{
    disconnectVk();
    m_vkToken = token.trimmed();
    if (m_vkToken.isEmpty())
        return;
    m_vkStatus = tr("Connecting…");
    emit statusChanged();
    QNetworkReply *reply = m_network->get(QNetworkRequest(vkMethodUrl(QStringLiteral("groups.getById"), m_vkToken, {})));
    // Marks the attempt this reply belongs to. If the token was cleared or replaced while the
    // request was under way, the answer is dropped and can't touch the newer connection.
    const QString asked = m_vkToken;
    connect(reply, &QNetworkReply::finished, this, [this, reply, asked] {
        reply->deleteLater();
        if (asked != m_vkToken)
            return;
        const QJsonObject body = replyJson(reply).object();
        const QJsonValue response = body.value(QStringLiteral("response"));
        // The community arrives either as the first item of a list or inside a "groups" list. An
        // empty list gives an empty object, hence id 0, and falls through to the refusal below.
        const QJsonObject group = response.isArray()
            ? response.toArray().at(0).toObject()
            : response.toObject().value(QStringLiteral("groups")).toArray().at(0).toObject();
        m_vkGroupId = wholeNumber(group.value(QStringLiteral("id")));
        if (m_vkGroupId > 0) {
            m_vkStatus = tr("Connected: viewers write to the community %1").arg(group.value(QStringLiteral("name")).toString());
            logEvent(LogLevel::Info, QStringLiteral("Audience"),
                     QStringLiteral("VK community messages: ") + QString::number(m_vkGroupId));
            emit statusChanged();
            requestVkLongPollServer();
            return;
        }
        if (body.contains(QStringLiteral("error")))
            m_vkStatus = tr("VK refused: %1")
                             .arg(body.value(QStringLiteral("error")).toObject().value(QStringLiteral("error_msg")).toString());
        else
            m_vkStatus = tr("No connection: %1").arg(networkErrorText(reply));
        // Without a token, requestVkLongPollServer and pollVk return at once. The status text
        // stays, so the operator can read the reason.
        m_vkToken.clear();
        emit statusChanged();
    });
}

// Runs after connecting, when a poll reports that its server is used up, and from its own retry
// timer. Server, key and position are replaced together, since they come as one set.
void AudienceHub::requestVkLongPollServer()
{
    if (m_vkToken.isEmpty())
        return;
    QNetworkReply *reply = m_network->get(QNetworkRequest(vkMethodUrl(
        QStringLiteral("groups.getLongPollServer"), m_vkToken, {{QStringLiteral("group_id"), QString::number(m_vkGroupId)}})));
    const QString asked = m_vkToken;
    connect(reply, &QNetworkReply::finished, this, [this, reply, asked] {
        reply->deleteLater();
        if (asked != m_vkToken)
            return;
        const QJsonObject body = replyJson(reply).object();
        const QJsonObject response = body.value(QStringLiteral("response")).toObject();
        m_vkServer = response.value(QStringLiteral("server")).toString();
        m_vkKey = response.value(QStringLiteral("key")).toString();
        m_vkTs = asText(response.value(QStringLiteral("ts")));
        if (!m_vkServer.isEmpty()) {
            pollVk();
            return;
        }
        if (body.contains(QStringLiteral("error")))
            m_vkStatus =
                tr("VK refused: %1. In the community: Manage > Messages on, and API usage > Long Poll API on with "
                   "'Message received'.")
                    .arg(body.value(QStringLiteral("error")).toObject().value(QStringLiteral("error_msg")).toString());
        else
            m_vkStatus = tr("No connection: %1").arg(networkErrorText(reply));
        emit statusChanged();
        // The retry carries the token it was set for, so a timer left over from an earlier
        // connection does nothing when it fires.
        QTimer::singleShot(delay(kVkServerRetryMs), this, [this, asked] {
            if (asked == m_vkToken)
                requestVkLongPollServer();
        });
    });
}

void AudienceHub::pollVk()
{
    if (m_vkToken.isEmpty() || m_vkServer.isEmpty())
        return;
    QUrl url(m_vkServer);
    url.setQuery(QStringLiteral("act=a_check&key=") + encoded(m_vkKey) + QStringLiteral("&ts=") + encoded(m_vkTs)
                     + QStringLiteral("&wait=25"),
                 QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setTransferTimeout(kVkTransferMs);
    QNetworkReply *reply = m_network->get(request);
    // Names the one poll whose answer counts. The handler compares its own reply with this pointer
    // and drops one that disconnectVk has let go.
    m_vkPoll = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != m_vkPoll)
            return;
        // Released before the answer is read, because the timer at the end starts the next poll
        // only while none is under way.
        m_vkPoll = nullptr;
        const QJsonObject body = replyJson(reply).object();
        const int failed = body.value(QStringLiteral("failed")).toInt();
        // These two codes mean the key or position no longer serves, so a whole new set is fetched
        // and that request resumes polling. Other codes fall through: a reply with a new position
        // just moves it and polls again.
        if (failed == 2 || failed == 3) {
            requestVkLongPollServer();
            return;
        }
        // A failed poll carries no position, so the old one stays and the next poll asks from the
        // same point.
        if (body.contains(QStringLiteral("ts")))
            m_vkTs = asText(body.value(QStringLiteral("ts")));
        QList<std::pair<qint64, QString>> batch;
        QStringList unknown;
        for (const QJsonValue &u : body.value(QStringLiteral("updates")).toArray()) {
            const QJsonObject update = u.toObject();
            if (update.value(QStringLiteral("type")).toString() != QLatin1String("message_new"))
                continue;
            const QJsonObject message =
                update.value(QStringLiteral("object")).toObject().value(QStringLiteral("message")).toObject();
            const qint64 sender = wholeNumber(message.value(QStringLiteral("from_id")));
            const QString text = message.value(QStringLiteral("text")).toString();
            // Leaves out messages with no words, such as a lone picture, and senders that aren't
            // users: communities have negative ids.
            if (text.isEmpty() || sender < 1)
                continue;
            batch.append({sender, text});
            // Each unnamed sender is asked for once per batch: three messages from user 7 put a
            // single 7 into the request.
            if (!m_vkNames.contains(sender) && !unknown.contains(QString::number(sender)))
                unknown.append(QString::number(sender));
        }
        if (unknown.isEmpty()) {
            deliverVkMessages(batch);
        } else {
            QNetworkReply *names = m_network->get(QNetworkRequest(
                vkMethodUrl(QStringLiteral("users.get"), m_vkToken, {{QStringLiteral("user_ids"), unknown.join(QLatin1Char(','))}})));
            // The batch waits here for its names. If this request fails, nothing is added to
            // m_vkNames, the messages still go out with an empty author, and those users are asked
            // for again with their next message.
            connect(names, &QNetworkReply::finished, this, [this, names, batch] {
                names->deleteLater();
                for (const QJsonValue &v : replyJson(names).object().value(QStringLiteral("response")).toArray()) {
                    const QJsonObject user = v.toObject();
                    m_vkNames.insert(wholeNumber(user.value(QStringLiteral("id"))),
                                     QString(user.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                                             + user.value(QStringLiteral("last_name")).toString())
                                         .trimmed());
                }
                deliverVkMessages(batch);
            });
        }
        const QString token = m_vkToken;
        // The next poll starts from the event loop, at once after a good reply and later after a
        // network error. The check on m_vkPoll prevents a second poll beside one that a reconnect
        // with the same token has already started.
        QTimer::singleShot(reply->error() != QNetworkReply::NoError ? delay(kVkOfflinePollMs) : 0, this, [this, token] {
            if (token == m_vkToken && !m_vkPoll)
                pollVk();
        });
    });
}

void AudienceHub::deliverVkMessages(const QList<std::pair<qint64, QString>> &batch)
{
    for (const auto &[sender, text] : batch)
        addComment(8, m_vkNames.value(sender), text);
}

// Clearing the token turns replies and retry timers still under way into no-ops. The names already
// learnt are kept for the next connection.
void AudienceHub::disconnectVk()
{
    m_vkToken.clear();
    m_vkServer.clear();
    if (QNetworkReply *poll = m_vkPoll) {
        // Must come before abort(), which emits finished() on the spot. The handler then finds
        // that its reply is no longer current and neither reads it nor polls again.
        m_vkPoll = nullptr;
        poll->abort();
    }
    m_vkStatus.clear();
    emit statusChanged();
}
