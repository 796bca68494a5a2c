// VK Video Live: the channel's public chat, polled every few seconds.
#include "studio/audience/audiencehub.h"

#include "common/boundedread.h"
#include "common/logevent.h"
#include "studio/audience/audienceservices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kVkVideoPollMs = 3000;
const QString kVkVideoApi = QStringLiteral("https://api.live.vkvideo.ru");
const QString kVkVideoWeb = QStringLiteral("live.vkvideo.ru");
const QString kVkVideoFormerWeb = QStringLiteral("vkplay.live");

qint64 wholeNumber(const QJsonValue &v)
{
    return v.isString() ? v.toString().toLongLong() : qint64(v.toDouble());
}

// A part's content may itself be a JSON list whose first item is the visible text: ["hi","x"]
// gives hi. Content that doesn't parse as a list is returned unchanged.
QString partText(const QJsonObject &part)
{
    const QString content = part.value(QStringLiteral("content")).toString();
    const QJsonDocument inner = QJsonDocument::fromJson(content.toUtf8());
    return inner.isArray() ? inner.array().at(0).toString() : content;
}

} // namespace

// Accepts a bare channel name or a link to the channel. Input that leaves no name ends as a
// disconnect.
void AudienceHub::connectVkVideo(const QString &channelOrLink)
{
    disconnectVkVideo();
    const QString web = audienceServiceAddress(m_settings, QStringLiteral("vkVideoWeb"), kVkVideoWeb);
    QString channel = channelOrLink.trimmed();
    // Cuts everything up to the site's host and the slash after it, for the current and the former
    // host. The hosts are escaped so that their dots match only dots; a bare name doesn't match
    // and stays whole.
    channel.remove(QRegularExpression(QStringLiteral("^.*(?:") + QRegularExpression::escape(web) + QLatin1Char('|')
                                      + QRegularExpression::escape(kVkVideoFormerWeb) + QStringLiteral(")/")));
    // Drops what follows the name: "name/about" and "name?from=x" both become "name".
    channel = channel.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('?'), 0, 0);
    if (channel.isEmpty())
        return;
    m_vkVideoChannel = channel;
    // Below zero means that no reply has been read yet. The first one then only sets the starting
    // point, so old chat isn't delivered as new.
    m_vkVideoLastId = -1;
    m_vkVideoStatus = tr("Connecting…");
    emit statusChanged();
    // The first poll goes out now; waiting for the timer would leave the status at "Connecting…"
    // for a whole interval.
    pollVkVideo();
    m_vkVideoTimer->start(delay(kVkVideoPollMs));
}

void AudienceHub::pollVkVideo()
{
    if (m_vkVideoChannel.isEmpty())
        return;
    QUrl url(audienceServiceAddress(m_settings, QStringLiteral("vkVideoApi"), kVkVideoApi));
    // The name is already percent-encoded, so a slash or question mark in it can't change the
    // path. Starting from url.path() keeps any path the service address has of its own.
    url.setPath(url.path() + QStringLiteral("/v1/blog/") + QString::fromLatin1(QUrl::toPercentEncoding(m_vkVideoChannel))
                    + QStringLiteral("/public_video_stream/chat"),
                QUrl::StrictMode);
    url.setQuery(QStringLiteral("limit=20"));
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
    QNetworkReply *reply = m_network->get(request);
    // The reply is matched against this copy, so an answer for a channel that has since been
    // changed or closed is dropped.
    const QString channel = m_vkVideoChannel;
    connect(reply, &QNetworkReply::finished, this, [this, reply, channel] { readVkVideoReply(reply, channel); });
}

void AudienceHub::readVkVideoReply(QNetworkReply *reply, const QString &channel)
{
    reply->deleteLater();
    if (channel != m_vkVideoChannel)
        return;
    // Checked before the general error, because a 404 is a network error too. A missing channel
    // stops the polling, while other errors leave the timer running so that the chat recovers by
    // itself.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 404) {
        m_vkVideoStatus = tr("No such channel on VK Video Live.");
        m_vkVideoTimer->stop();
        emit statusChanged();
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        m_vkVideoStatus = tr("No connection: %1").arg(networkErrorText(reply));
        emit statusChanged();
        return;
    }
    const QJsonArray messages = replyJson(reply).object().value(QStringLiteral("data")).toArray();
    // Held fixed while newest moves. In a reply with ids 12, 11, 10, comparing with the moving
    // value would lose 11 once 12 had been seen.
    const qint64 last = m_vkVideoLastId;
    qint64 newest = last;
    QList<QJsonObject> taken;
    for (const QJsonValue &value : messages) {
        const QJsonObject message = value.toObject();
        const qint64 id = wholeNumber(message.value(QStringLiteral("id")));
        newest = std::max(newest, id);
        // A deleted message still raises newest but isn't taken. Prepending reverses the reply:
        // with last at 10, ids 12 and 11 are delivered as 11, then 12.
        if (last >= 0 && id > last && !message.value(QStringLiteral("isDeleted")).toBool())
            taken.prepend(message);
    }
    // Lifts the mark from -1 to 0 even when the chat is still empty. The first message ever
    // written, say id 5, then counts as new on the next poll.
    m_vkVideoLastId = std::max<qint64>(newest, 0);
    for (const QJsonObject &message : std::as_const(taken)) {
        QString text;
        for (const QJsonValue &p : message.value(QStringLiteral("data")).toArray()) {
            const QJsonObject part = p.toObject();
            const QString type = part.value(QStringLiteral("type")).toString();
            if (type == QLatin1String("text") || type == QLatin1String("link")) {
                text += partText(part);
                if (type == QLatin1String("link") && text.isEmpty())
                    text += part.value(QStringLiteral("url")).toString();
            } else if (type == QLatin1String("mention")) {
                const QJsonValue display = part.value(QStringLiteral("displayName"));
                text += display.isString() ? display.toString() : part.value(QStringLiteral("nick")).toString();
            }
        }
        addComment(5, message.value(QStringLiteral("author")).toObject().value(QStringLiteral("displayName")).toString(),
                   text.trimmed());
    }
    // Polls repeat every few seconds, so the log entry and the signal are limited to a change of
    // state. After an error the text differs, and the next good reply reports the connection
    // again.
    if (m_vkVideoStatus != tr("Connected")) {
        m_vkVideoStatus = tr("Connected");
        logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("VK Video chat: ") + m_vkVideoChannel);
        emit statusChanged();
    }
}

// The emptied channel name also makes a reply still under way stale. The last id isn't reset here,
// since connectVkVideo does that.
void AudienceHub::disconnectVkVideo()
{
    m_vkVideoTimer->stop();
    m_vkVideoChannel.clear();
    m_vkVideoStatus.clear();
    emit statusChanged();
}
