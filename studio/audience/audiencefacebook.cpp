// Facebook live comments: the page's live video from the Graph API, its
// comments over one long event-stream response.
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

namespace {

constexpr int kFacebookSearchMs = 60000;
// An event line this long without its end is no comment; it is dropped rather than kept growing.
constexpr qsizetype kMaxStreamLine = 64 * 1024;
const QString kGraph = QStringLiteral("https://graph.facebook.com");
const QString kStreamGraph = QStringLiteral("https://streaming-graph.facebook.com");
const QString kFacebookDomain = QStringLiteral("facebook.com");

// Percent-encodes a value for a query, so that a "&" or "+" inside a token does not split or
// change it: "a+b" becomes "a%2Bb". The result is plain ASCII, so the Latin-1 conversion loses
// nothing.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// Takes a page name, a page address or the address of one video. A video is opened at once; a page
// goes to findFacebookLive(), which keeps looking until a broadcast is found.
void AudienceHub::connectFacebook(const QString &token, const QString &page)
{
    disconnectFacebook();
    m_fbToken = token.trimmed();
    m_fbPage = page.trimmed();
    if (m_fbToken.isEmpty() || m_fbPage.isEmpty()) {
        m_fbStatus = tr("Enter the access token and the page.");
        emit statusChanged();
        return;
    }
    static const QRegularExpression video(QStringLiteral("/videos/(\\d+)"));
    if (const QRegularExpressionMatch m = video.match(m_fbPage); m.hasMatch()) {
        // An empty page marks a connection to a single video: when its stream ends, no search for
        // a next broadcast starts.
        m_fbPage.clear();
        openFacebookComments(m.captured(1));
        return;
    }
    const QString domain = audienceServiceAddress(m_settings, QStringLiteral("facebookDomain"), kFacebookDomain);
    m_fbPage.remove(QRegularExpression(QStringLiteral("^.*") + QRegularExpression::escape(domain) + QStringLiteral("/")));
    m_fbPage = m_fbPage.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('?'), 0, 0);
    findFacebookLive();
}

// Asks for the page's current live video. Called by connectFacebook() and by the search timer, so
// it checks again that a page and a token are set.
void AudienceHub::findFacebookLive()
{
    if (m_fbPage.isEmpty() || m_fbToken.isEmpty())
        return;
    m_fbStatus = tr("Looking for the live broadcast…");
    emit statusChanged();
    QUrl url(audienceServiceAddress(m_settings, QStringLiteral("facebookGraph"), kGraph) + QLatin1Char('/') + m_fbPage
             + QStringLiteral("/live_videos"));
    // The values are already percent-encoded, so the query is parsed strictly and not repaired.
    url.setQuery(QStringLiteral("broadcast_status=") + encoded(QStringLiteral("[\"LIVE\"]"))
                     + QStringLiteral("&fields=id&access_token=") + encoded(m_fbToken),
                 QUrl::StrictMode);
    QNetworkReply *reply = m_network->get(QNetworkRequest(url));
    const QString page = m_fbPage;
    connect(reply, &QNetworkReply::finished, this, [this, reply, page] {
        reply->deleteLater();
        // The page was changed or disconnected while the request was under way, so this answer no
        // longer applies.
        if (page != m_fbPage)
            return;
        const QJsonObject body = replyJson(reply).object();
        // An empty or missing list gives an undefined value at index 0, not a crash, and so ends
        // as an empty id.
        const QString id =
            body.value(QStringLiteral("data")).toArray().at(0).toObject().value(QStringLiteral("id")).toString();
        if (!id.isEmpty()) {
            openFacebookComments(id);
            return;
        }
        static const QRegularExpression number(QStringLiteral("^\\d+$"));
        const bool refused = body.contains(QStringLiteral("error"));
        // A refused lookup for a name made of digits alone, such as "123456", may mean that the
        // operator entered a video number, so it is tried as one. The page is cleared because
        // there is none to search later.
        if (refused && number.match(m_fbPage).hasMatch()) {
            const QString videoId = m_fbPage;
            m_fbPage.clear();
            openFacebookComments(videoId);
            return;
        }
        if (refused)
            m_fbStatus = tr("Facebook refused: %1")
                             .arg(body.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString());
        else if (reply->error() != QNetworkReply::NoError)
            m_fbStatus = tr("No connection: %1").arg(networkErrorText(reply));
        else
            m_fbStatus = tr("No live broadcast on the page yet. Looking again every minute.");
        emit statusChanged();
        // The timer is single-shot, so each lookup that finds nothing arms the next one, also
        // after a refusal or a network error.
        m_fbSearchTimer->start(delay(kFacebookSearchMs));
    });
}

// Opens one long response that delivers comments as event-stream lines. readFacebookStream() takes
// the lines as they arrive; the finished handler decides whether the search for a broadcast
// resumes.
void AudienceHub::openFacebookComments(const QString &videoId)
{
    QUrl url(audienceServiceAddress(m_settings, QStringLiteral("facebookStream"), kStreamGraph) + QLatin1Char('/')
             + videoId + QStringLiteral("/live_comments"));
    url.setQuery(QStringLiteral("access_token=") + encoded(m_fbToken)
                     + QStringLiteral("&comment_rate=ten_per_second&fields=") + encoded(QStringLiteral("from{name},message")),
                 QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/event-stream");
    // A half line or a skip left from an earlier stream must not run into the first line of this
    // one.
    m_fbBuffer.clear();
    m_fbSkipLine = false;
    QNetworkReply *reply = m_network->get(request);
    m_fbStream = reply;
    m_fbStatus = tr("Connected");
    logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("Facebook chat: live video ") + videoId);
    emit statusChanged();
    connect(reply, &QNetworkReply::readyRead, this, &AudienceHub::readFacebookStream);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // A stream that was dropped or replaced must not touch the state of the current one.
        if (reply != m_fbStream)
            return;
        // Takes the last bytes while the member is still set, since readFacebookStream() returns
        // at once without a stream.
        readFacebookStream();
        m_fbStream = nullptr;
        // A refusal sent as one JSON object without a line feed was never taken as a line, so it
        // is still in the buffer and can be read here.
        const QJsonObject rest = QJsonDocument::fromJson(m_fbBuffer.trimmed()).object();
        if (rest.contains(QStringLiteral("error")))
            m_fbStatus = tr("Facebook refused: %1")
                             .arg(rest.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString());
        else if (!m_fbPage.isEmpty())
            m_fbStatus = tr("The broadcast ended. Looking for the next one every minute.");
        else
            m_fbStatus = tr("The broadcast ended.");
        emit statusChanged();
        if (!m_fbPage.isEmpty())
            m_fbSearchTimer->start(delay(kFacebookSearchMs));
    });
}

// Cuts the received bytes into lines and turns those that begin with "data:" into comments. A
// network read may end in the middle of a line, so the unfinished rest stays in the buffer for the
// next call.
void AudienceHub::readFacebookStream()
{
    if (!m_fbStream)
        return;
    m_fbBuffer.append(m_fbStream->readAll());
    qsizetype end;
    while ((end = m_fbBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_fbBuffer.left(end).trimmed();
        m_fbBuffer.remove(0, end + 1);
        // The skip flag is cleared by the first line end after an oversized line, so the tail of
        // that line is dropped even if it happens to begin with "data:". Blank lines and other
        // stream fields are passed over too.
        if (std::exchange(m_fbSkipLine, false) || !line.startsWith("data:"))
            continue;
        const QJsonObject comment = QJsonDocument::fromJson(line.mid(5).trimmed()).object();
        // 4 is Facebook's number in platformName(). A comment without a sender name gets an empty
        // author, which addComment() replaces.
        addComment(4, comment.value(QStringLiteral("from")).toObject().value(QStringLiteral("name")).toString(),
                   comment.value(QStringLiteral("message")).toString());
    }
    // If 70000 bytes arrive without a line feed, they are dropped here and the flag discards what
    // follows up to the next line feed.
    if (m_fbBuffer.size() > kMaxStreamLine) {
        m_fbBuffer.clear();
        m_fbSkipLine = true;
    }
}

// Emptying the page makes the answer of a running lookup count as outdated. The stream member is
// cleared before abort() because abort() emits finished, and the handler would otherwise set a
// status and might restart the search.
void AudienceHub::disconnectFacebook()
{
    m_fbSearchTimer->stop();
    m_fbPage.clear();
    if (QNetworkReply *stream = m_fbStream) {
        m_fbStream = nullptr;
        stream->abort();
    }
    m_fbStatus.clear();
    emit statusChanged();
}
