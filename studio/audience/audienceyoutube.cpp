// YouTube live chat through the Data API v3: a video's live chat, or a
// channel's current broadcast found by itself.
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

// Waits in milliseconds, each passed through delay() where it is used. They cover failures and
// channel searches; after a good chat page youTubeInterval() sets the wait instead.
constexpr int kChannelRetryMs = 60000;
constexpr int kRefusedPollMs = 30000;
constexpr int kOfflinePollMs = 15000;
constexpr int kFirstPageComments = 20;
const QString kYouTubeApi = QStringLiteral("https://www.googleapis.com");
const QString kYouTubeShort = QStringLiteral("youtu.be");

// The short host comes from the settings, so the pattern is built on each call instead of being
// kept in a static. The host is escaped so that its dots match only dots. Group 1 is the 11
// character id: "watch?v=abcdefghijk&t=5" gives "abcdefghijk".
QString videoPattern(const SettingsStore *settings)
{
    const QString shortHost = audienceServiceAddress(settings, QStringLiteral("youtubeShort"), kYouTubeShort);
    return QStringLiteral("(?:v=|") + QRegularExpression::escape(shortHost)
        + QStringLiteral("/|/live/|/shorts/)([A-Za-z0-9_-]{11})");
}

// An answer that is not a JSON object becomes an empty object, so the lookups that follow give
// empty strings and need no checks of their own.
QJsonObject bodyOf(QNetworkReply *reply)
{
    return replyJson(reply).object();
}

// Empty when there is no error object or it carries no message, so callers test for the "error"
// key and not for this text.
QString errorMessage(const QJsonObject &body)
{
    return body.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
}

} // namespace

// Text that matches no link form comes back trimmed but otherwise unchecked. That lets a bare id
// through, and keeps empty input empty for the check in connectYouTubeVideo().
QString AudienceHub::youTubeVideoId(const QString &text) const
{
    const QRegularExpressionMatch m = QRegularExpression(videoPattern(m_settings)).match(text);
    return m.hasMatch() ? m.captured(1) : text.trimmed();
}

// Keeps the server's requested wait between 2 and 30 seconds: 500 becomes 2000, 60000 becomes
// 30000, and a missing or non-numeric value gives 5000.
int AudienceHub::youTubeInterval(const QJsonValue &pollingIntervalMillis)
{
    const int ms = pollingIntervalMillis.isDouble() ? pollingIntervalMillis.toInt() : 5000;
    return std::clamp(ms, 2000, 30000);
}

// Values are percent-encoded one by one, so an "&" or "=" inside one can't split the query: "a&b"
// is sent as "a%26b". Names go in as they are and must be plain. The caller owns the handling of
// the reply, including deleteLater().
QNetworkReply *AudienceHub::getYouTube(const QString &path, const QList<std::pair<QString, QString>> &items)
{
    QUrl url(audienceServiceAddress(m_settings, QStringLiteral("youtube"), kYouTubeApi) + QStringLiteral("/youtube/v3/")
             + path);
    QStringList query;
    for (const auto &[name, value] : items)
        query.append(name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    // The query is already encoded, and strict mode takes it as it stands without trying to repair
    // percent signs.
    url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    return m_network->get(QNetworkRequest(url));
}

void AudienceHub::setYouTubeStatus(const QString &text)
{
    m_ytStatus = text;
    emit statusChanged();
}

// Decides between two modes. A video link or id goes straight to connectYouTubeVideo(). Any other
// text is kept in m_ytChannel, and findYouTubeLive() searches for a broadcast and then connects to
// its video. A non-empty m_ytChannel is what later tells pollYouTubeChat() to go back to searching
// when the chat fails.
void AudienceHub::connectYouTube(const QString &key, const QString &link)
{
    const QString text = link.trimmed();
    static const QRegularExpression bareId(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    // A bare 11 character name of letters, digits, "_" or "-" counts as a video id. A leading "@"
    // rules that out and makes it a channel.
    if (QRegularExpression(videoPattern(m_settings)).match(text).hasMatch() || bareId.match(text).hasMatch()) {
        // With the channel empty, late answers from a channel search no longer match and are
        // dropped, and a chat error is handled as that of a single video.
        m_ytChannel.clear();
        m_ytChannelTimer->stop();
        connectYouTubeVideo(key, link);
        return;
    }
    m_ytPollTimer->stop();
    // A chat answer still on its way compares its own id with this one, so clearing it makes that
    // answer void.
    m_ytLiveChatId.clear();
    m_ytKey = key.trimmed();
    m_ytChannel = text;
    m_ytChannelId.clear();
    if (m_ytKey.isEmpty() || m_ytChannel.isEmpty()) {
        setYouTubeStatus(tr("Enter the API key and the channel."));
        return;
    }
    // A channel id is "UC" and 22 more characters, found anywhere in the text, such as inside a
    // channel link. Having it here saves the handle lookup in findYouTubeLive().
    static const QRegularExpression channelId(QStringLiteral("(UC[A-Za-z0-9_-]{22})"));
    if (const QRegularExpressionMatch m = channelId.match(text); m.hasMatch())
        m_ytChannelId = m.captured(1);
    findYouTubeLive();
}

// Asks for the video's live chat id and starts polling once it is known. findYouTubeLive() also
// ends here, so m_ytChannel is left alone: clearing it would stop the return to searching after
// the broadcast.
void AudienceHub::connectYouTubeVideo(const QString &key, const QString &link)
{
    m_ytPollTimer->stop();
    m_ytKey = key.trimmed();
    m_ytVideoId = youTubeVideoId(link);
    m_ytLiveChatId.clear();
    // A page token belongs to one chat, so a new connection starts without one and treats its
    // first page as history.
    m_ytPageToken.clear();
    m_ytFirstPage = true;
    // The video id alone can't tell two connections to the same video apart. The serial can, and
    // disconnectYouTube() raises it too.
    const quint64 serial = ++m_ytVideoSerial;
    if (m_ytKey.isEmpty() || m_ytVideoId.isEmpty()) {
        setYouTubeStatus(tr("Enter the API key and the live video."));
        return;
    }
    setYouTubeStatus(tr("Connecting…"));
    QNetworkReply *reply = getYouTube(QStringLiteral("videos"), {{QStringLiteral("part"), QStringLiteral("liveStreamingDetails")},
                                                                 {QStringLiteral("id"), m_ytVideoId},
                                                                 {QStringLiteral("key"), m_ytKey}});
    const QString videoId = m_ytVideoId;
    connect(reply, &QNetworkReply::finished, this, [this, reply, videoId, serial] {
        reply->deleteLater();
        // An answer for a video that is no longer the current one changes nothing.
        if (videoId != m_ytVideoId || serial != m_ytVideoSerial)
            return;
        const QJsonObject body = bodyOf(reply);
        if (body.contains(QStringLiteral("error"))) {
            m_ytStatus = tr("YouTube refused: %1").arg(errorMessage(body));
        } else {
            // An empty item list or a missing field at any level ends as an empty string, which
            // means there is no chat to poll.
            m_ytLiveChatId = body.value(QStringLiteral("items"))
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(QStringLiteral("liveStreamingDetails"))
                                 .toObject()
                                 .value(QStringLiteral("activeLiveChatId"))
                                 .toString();
            m_ytStatus = m_ytLiveChatId.isEmpty() ? tr("This video has no live chat now.") : tr("Connected");
            // A failed request leaves the chat id empty as well, so the network error replaces the
            // "no live chat" text here.
            if (reply->error() != QNetworkReply::NoError && m_ytLiveChatId.isEmpty())
                m_ytStatus = tr("No connection: %1").arg(networkErrorText(reply));
        }
        logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("YouTube chat: ") + m_ytStatus);
        emit statusChanged();
        if (!m_ytLiveChatId.isEmpty())
            pollYouTubeChat();
    });
}

// Works in two steps. Without a channel id it looks the handle up, stores the id and calls itself
// again; with one it searches for a live video. The id is kept between searches, so later tries
// skip the first step.
void AudienceHub::findYouTubeLive()
{
    if (m_ytChannel.isEmpty() || m_ytKey.isEmpty())
        return;
    // Both answers compare this copy with the current channel, so a search for a channel that was
    // since changed or cleared has no effect.
    const QString channel = m_ytChannel;
    if (m_ytChannelId.isEmpty()) {
        static const QRegularExpression handlePattern(QStringLiteral("@([A-Za-z0-9._-]+)"));
        const QRegularExpressionMatch m = handlePattern.match(m_ytChannel);
        // The handle is what follows "@", or else the part after the last slash:
        // "example/c/somename" gives "somename". Text without a slash is used whole.
        const QString handle = m.hasMatch() ? m.captured(1) : m_ytChannel.section(QLatin1Char('/'), -1);
        setYouTubeStatus(tr("Looking for the channel…"));
        QNetworkReply *reply = getYouTube(QStringLiteral("channels"), {{QStringLiteral("part"), QStringLiteral("id")},
                                                                       {QStringLiteral("forHandle"), QLatin1Char('@') + handle},
                                                                       {QStringLiteral("key"), m_ytKey}});
        connect(reply, &QNetworkReply::finished, this, [this, reply, channel] {
            reply->deleteLater();
            if (channel != m_ytChannel)
                return;
            const QJsonObject body = bodyOf(reply);
            m_ytChannelId =
                body.value(QStringLiteral("items")).toArray().at(0).toObject().value(QStringLiteral("id")).toString();
            if (body.contains(QStringLiteral("error")))
                m_ytStatus = tr("YouTube refused: %1").arg(errorMessage(body));
            else if (reply->error() != QNetworkReply::NoError)
                m_ytStatus = tr("No connection: %1").arg(networkErrorText(reply));
            else if (m_ytChannelId.isEmpty())
                m_ytStatus = tr("No such channel on YouTube.");
            // Refusal, network failure and unknown channel all leave the id empty, so this one
            // test starts the wait for all three.
            if (m_ytChannelId.isEmpty()) {
                emit statusChanged();
                m_ytChannelTimer->start(delay(kChannelRetryMs));
                return;
            }
            findYouTubeLive();
        });
        return;
    }
    setYouTubeStatus(tr("Looking for the live broadcast…"));
    QNetworkReply *reply = getYouTube(QStringLiteral("search"), {{QStringLiteral("part"), QStringLiteral("id")},
                                                                 {QStringLiteral("channelId"), m_ytChannelId},
                                                                 {QStringLiteral("eventType"), QStringLiteral("live")},
                                                                 {QStringLiteral("type"), QStringLiteral("video")},
                                                                 {QStringLiteral("key"), m_ytKey}});
    connect(reply, &QNetworkReply::finished, this, [this, reply, channel] {
        reply->deleteLater();
        if (channel != m_ytChannel)
            return;
        const QJsonObject body = bodyOf(reply);
        const QString video = body.value(QStringLiteral("items"))
                                  .toArray()
                                  .at(0)
                                  .toObject()
                                  .value(QStringLiteral("id"))
                                  .toObject()
                                  .value(QStringLiteral("videoId"))
                                  .toString();
        // The API's own message goes first, because an HTTP error also sets reply->error() and
        // would hide the reason behind a general network text.
        if (video.isEmpty()) {
            if (body.contains(QStringLiteral("error")))
                m_ytStatus = tr("YouTube refused: %1").arg(errorMessage(body));
            else if (reply->error() != QNetworkReply::NoError)
                m_ytStatus = tr("No connection: %1").arg(networkErrorText(reply));
            else
                m_ytStatus = tr("No live broadcast on the channel yet. Looking again every minute.");
            emit statusChanged();
            m_ytChannelTimer->start(delay(kChannelRetryMs));
            return;
        }
        connectYouTubeVideo(m_ytKey, video);
    });
}

// Requests one page of chat. The handled answer starts the timer for the next one, with a wait
// that depends on the outcome.
void AudienceHub::pollYouTubeChat()
{
    if (m_ytLiveChatId.isEmpty() || m_ytKey.isEmpty())
        return;
    QList<std::pair<QString, QString>> items{{QStringLiteral("liveChatId"), m_ytLiveChatId},
                                             {QStringLiteral("part"), QStringLiteral("snippet,authorDetails")},
                                             {QStringLiteral("maxResults"), QStringLiteral("200")},
                                             {QStringLiteral("key"), m_ytKey}};
    // The token continues after the last page read. It is kept through refusals and network
    // failures, so the next successful poll resumes from there.
    if (!m_ytPageToken.isEmpty())
        items.append({QStringLiteral("pageToken"), m_ytPageToken});
    QNetworkReply *reply = getYouTube(QStringLiteral("liveChat/messages"), items);
    const QString chat = m_ytLiveChatId;
    connect(reply, &QNetworkReply::finished, this, [this, reply, chat] {
        reply->deleteLater();
        if (chat != m_ytLiveChatId)
            return;
        const QJsonObject body = bodyOf(reply);
        // Must come before the general error case: when a channel is followed, an error body sends
        // it back to the channel timer instead of repeating this chat. Clearing the chat id makes
        // further polls return at once.
        if (body.contains(QStringLiteral("error")) && !m_ytChannel.isEmpty()) {
            m_ytLiveChatId.clear();
            setYouTubeStatus(tr("The broadcast ended. Looking for the next one every minute."));
            m_ytChannelTimer->start(delay(kChannelRetryMs));
            return;
        }
        if (body.contains(QStringLiteral("error"))) {
            setYouTubeStatus(tr("YouTube refused: %1").arg(errorMessage(body)));
            m_ytPollTimer->start(delay(kRefusedPollMs));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            setYouTubeStatus(tr("No connection: %1").arg(networkErrorText(reply)));
            m_ytPollTimer->start(delay(kOfflinePollMs));
            return;
        }
        m_ytPageToken = body.value(QStringLiteral("nextPageToken")).toString();
        const int interval = youTubeInterval(body.value(QStringLiteral("pollingIntervalMillis")));
        QJsonArray items = body.value(QStringLiteral("items")).toArray();
        // The flag is copied because it is reset before the items are read. The first page keeps
        // only its last 20 entries: of 75, the first 55 are dropped. Failed polls return earlier,
        // so the flag stays set until a page has arrived.
        const bool first = m_ytFirstPage;
        if (first)
            while (items.size() > kFirstPageComments)
                items.removeFirst();
        m_ytFirstPage = false;
        for (const QJsonValue &value : std::as_const(items))
            readYouTubeItem(value.toObject(), first);
        // Clears an earlier error text after recovery, and avoids a statusChanged signal on every
        // successful poll.
        if (m_ytStatus != tr("Connected"))
            setYouTubeStatus(tr("Connected"));
        m_ytPollTimer->start(delay(interval));
    });
}

// Sends one chat entry on as a comment, a donation signal or both. Paid messages are signalled
// only as donations, while membership events that carry text also appear as comments.
void AudienceHub::readYouTubeItem(const QJsonObject &item, bool firstPage)
{
    const QJsonObject snippet = item.value(QStringLiteral("snippet")).toObject();
    const QString author =
        item.value(QStringLiteral("authorDetails")).toObject().value(QStringLiteral("displayName")).toString();
    const QString text = snippet.value(QStringLiteral("displayMessage")).toString();
    const QString kind = snippet.value(QStringLiteral("type")).toString();
    const bool paid = kind == QLatin1String("superChatEvent") || kind == QLatin1String("superStickerEvent");
    if (!text.isEmpty() && !paid)
        addComment(1, author, text);
    // First page entries were written before the connection, so their comments are listed but no
    // donation is announced again after a reconnect.
    if (firstPage)
        return;
    if (paid) {
        const QJsonObject details = snippet
                                        .value(kind == QLatin1String("superChatEvent") ? QStringLiteral("superChatDetails")
                                                                                      : QStringLiteral("superStickerDetails"))
                                        .toObject();
        // The amount arrives as a string in millionths of the currency unit: "5000000" gives 5.0.
        // Any other JSON type gives 0.0. The value has no currency; only the display string shows
        // it.
        const QJsonValue micros = details.value(QStringLiteral("amountMicros"));
        const double value = micros.isString() ? micros.toString().toDouble() / 1000000.0 : 0.0;
        emit donationReceived(1, author, details.value(QStringLiteral("amountDisplayString")).toString(),
                              details.value(QStringLiteral("userComment")).toString(), value);
    } else if (kind == QLatin1String("newSponsorEvent")) {
        // Membership events carry no amount here, so the value is 0.0 and the text takes the place
        // of the sum.
        emit donationReceived(1, author, tr("New member"), QString(), 0.0);
    } else if (kind == QLatin1String("memberMilestoneChatEvent")) {
        const QJsonObject details = snippet.value(QStringLiteral("memberMilestoneChatDetails")).toObject();
        emit donationReceived(1, author, tr("Member for %1 months").arg(details.value(QStringLiteral("memberMonth")).toInt()),
                              details.value(QStringLiteral("userComment")).toString(), 0.0);
    } else if (kind == QLatin1String("membershipGiftingEvent")) {
        const QJsonObject details = snippet.value(QStringLiteral("membershipGiftingDetails")).toObject();
        emit donationReceived(
            1, author,
            tr("%1 gifted memberships").arg(details.value(QStringLiteral("giftMembershipsCount")).toInt()), QString(),
            0.0);
    }
}

// Stops both timers and voids the answers still on their way: chat and channel answers by the
// cleared ids, the video answer by the serial, since m_ytVideoId is kept.
void AudienceHub::disconnectYouTube()
{
    m_ytPollTimer->stop();
    m_ytChannelTimer->stop();
    m_ytLiveChatId.clear();
    m_ytChannel.clear();
    m_ytChannelId.clear();
    ++m_ytVideoSerial;
    m_ytStatus.clear();
    emit statusChanged();
}
