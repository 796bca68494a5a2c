// The audience web site on the local network: the page, the chat page, the
// widgets and the JSON of the poll and the comments.
#include "studio/audience/audiencehub.h"

#include "common/boundedread.h"
#include "common/guardedtcpserver.h"
#include "common/httpanswers.h"
#include "common/httprequesthead.h"
#include "common/refusalclose.h"
#include "common/logevent.h"
#include "studio/model/settingsstore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <utility>

namespace {

// Applies twice: to the head alone, where passing it earns a refusal answer, and to head and body
// together, where passing it drops the connection.
constexpr qsizetype kMaxRequest = 16384;
// Each page served carries a voting token; the latest this many are honoured.
constexpr qsizetype kVoteTokensKept = 8192;
// Given to readHttpRequestHead as the limit on the body. With a full body of 4096 bytes, a head
// may take 12288 before the request passes kMaxRequest.
constexpr qsizetype kMaxBody = 4096;
// Counted from the moment a connection is accepted. Traffic does not renew it, so a slow sender is
// cut off as surely as a silent one.
constexpr int kConnectionLifeMs = 10000;
// Each page and widget poll is a connection of its own; one address or all of
// them together may not hold the studio's open files. The life above is the
// time-out.
constexpr int kConnectionsPerPeer = 32;
// Three addresses at their full 32 connections use up this total.
constexpr int kConnections = 96;
// Measured from the last accepted comment of the same peer key; a refused attempt does not start
// it again.
constexpr qint64 kCommentGapMs = 10000;
// User widget pages are small documents; the copies kept bound the memory.
constexpr qint64 kMaxWidgetBytes = 4 * 1024 * 1024;
// At 4 MiB each, 16 copies hold at most 64 MiB of file bytes, before the shared head is put into
// them.
constexpr int kWidgetCopies = 16;
// Counts entries from the end of the list before hidden ones are skipped, so fewer than 20 may be
// sent.
constexpr int kRecentComments = 20;
// Name of the socket property that holds the bytes received so far. The state belongs to the
// socket and goes with it.
const char *const kBufferProperty = "buffer";
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray kJson = QByteArrayLiteral("application/json; charset=utf-8");

// What the page serves; other methods are refused before its routes.
const QList<QByteArray> kServedMethods{"GET", "POST"};

// Writes one complete response. Each connection serves a single request, so the header says close;
// a caller that passes close as false must end the connection itself.
void answer(QTcpSocket *socket, int code, const QByteArray &body, const QByteArray &type = kJson, bool close = true)
{
    socket->write("HTTP/1.1 " + QByteArray::number(code) + ' ' + httpReasonPhrase(code) + "\r\n"
                  + httpRefusalFields(code, kServedMethods) + "Content-Type: " + type
                  + "\r\nContent-Length: " + QByteArray::number(body.size())
                  + "\r\nCache-Control: no-store\r\nAccess-Control-Allow-Origin: *\r\n" + httpFramingFields()
                  + "Connection: close\r\n\r\n" + body);
    // disconnectFromHost first sends what is still queued, where abort would throw the answer
    // away.
    if (close)
        socket->disconnectFromHost();
}

// A resource that cannot be opened gives an empty array, not an error.
QByteArray resourceText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// May be called again at any time: a running page returns true at once, and after a failed listen
// the next call tries again with the port then stored.
bool AudienceHub::startAudiencePage()
{
    if (isPageRunning())
        return true;
    // Created once and kept after a failure, so that a retry does not connect
    // acceptPageConnections a second time and leak the earlier server.
    if (!m_pageServer) {
        m_pageServer = new GuardedTcpServer(ConnectionLimits::proving(kConnectionsPerPeer, kConnections, 0,
                                                                      QStringLiteral("Audience"), kConnectionLifeMs),
                                            this);
        connect(m_pageServer, &QTcpServer::newConnection, this, &AudienceHub::acceptPageConnections);
    }
    const quint16 port = pagePort();
    const bool ok = m_pageServer->listen(QHostAddress::Any, port);
    if (ok) {
        // Removes the message of an earlier failed start.
        m_pageStatus.clear();
        logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("Audience page at ") + pageAddress());
    } else {
        m_pageStatus = tr("The audience page is off: port %1 is used by another program.").arg(port);
        logEvent(LogLevel::Warning, QStringLiteral("Audience"),
                 QStringLiteral("Audience page: port %1 is busy").arg(port));
    }
    // Sent after m_pageStatus is settled, for success and failure alike, so a listener reads the
    // new state.
    emit statusChanged();
    return ok;
}

// Takes every waiting connection, not just one for each signal, until nextPendingConnection
// returns null.
void AudienceHub::acceptPageConnections()
{
    while (QTcpSocket *socket = m_pageServer->nextPendingConnection()) {
        socket->setProperty(kBufferProperty, QByteArray());
        // The hub is the receiver here, and the refusal branch of handlePageRequest relies on that
        // when it disconnects this signal by sender and receiver.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handlePageRequest(socket); });
        // Deletion waits for the event loop, because the socket may disconnect while
        // handlePageRequest is still using it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is also the timer's context, so the lambda is not run once the socket has
        // been deleted.
        QTimer::singleShot(kConnectionLifeMs, socket, [socket] { socket->abort(); });
    }
}

// Runs on each readyRead and starts over from the stored bytes. It waits for the whole head,
// refuses a bad one, waits for the body, asks the server for a place and only then picks a route,
// which sends exactly one answer.
void AudienceHub::handlePageRequest(QTcpSocket *socket)
{
    // A request can arrive in any number of pieces, so the new bytes are joined to those kept from
    // earlier calls.
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    qsizetype headEnd = 0;
    qsizetype bodyAt = 0;
    const bool whole = findHttpHeadEnd(buffer, &headEnd, &bodyAt);
    // A head it refuses is answered however much of the body came with it.
    const bool tooLarge = httpHeadOverLimit(buffer, kMaxRequest);
    // An incomplete head is kept for the next readyRead, unless it is already over the limit, when
    // waiting would only let it grow.
    if (!whole && !tooLarge) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    // An oversized head may have no end yet, so headEnd is not used for it; an empty head stands
    // in and the refusal code is fixed.
    const HttpRequestHead head = tooLarge ? HttpRequestHead() : readHttpRequestHead(buffer.left(headEnd), kMaxBody);
    const int refusal = tooLarge ? kHeadTooLarge : httpRefusalOf(head, kServedMethods, httpArrivalOf(socket));
    // The head is acceptable here, but the bytes received exceed the total limit, so the
    // connection is dropped without an answer.
    if (refusal == 0 && buffer.size() > kMaxRequest) {
        socket->abort();
        return;
    }
    if (refusal != 0) {
        // A body it cannot delimit is never taken as an empty one, nor read
        // as the next request.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        socket->setProperty(kBufferProperty, QByteArray());
        // Passes false for close because closeAfterRefusal takes over ending the connection.
        answer(socket, refusal, QByteArrayLiteral("{\"error\":\"bad request\"}"), kJson, false);
        closeAfterRefusal(socket);
        return;
    }
    const QByteArray &method = head.method;
    const QByteArray &target = head.target;
    const qint64 length = head.bodyLength;
    // With bodyAt 200 and a length of 50, this waits until 250 bytes are there. Only raw bytes are
    // kept, so the head is parsed again next time.
    if (buffer.size() < bodyAt + length) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    socket->setProperty(kBufferProperty, QByteArray());
    // A connection that finds no place is closed unanswered.
    if (m_pageServer && !m_pageServer->prove(socket))
        return;
    if (m_pageServer)
        m_pageServer->requestDone(socket);
    // Bytes beyond the declared length are left out of the form.
    QString body = QString::fromUtf8(buffer.mid(bodyAt, length));
    // Form encoding writes a space as a plus, which QUrlQuery leaves alone. This must come before
    // the percent decoding: "a+b%2Bc" becomes "a b+c", with the encoded plus intact.
    body.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QUrlQuery form(body);
    // One host, whichever stack it came in on (a /64 for IPv6).
    const QString peer = GuardedTcpServer::peerKey(socket->peerAddress());
    // Routes compare the path without its query, so "/state?x=1" is answered as "/state".
    const qsizetype queryAt = target.indexOf('?');
    const QByteArray path = queryAt < 0 ? target : target.left(queryAt);
    const QString field = QStringLiteral("option");

    if (method == "GET" && (path == "/" || path == "/index.html")) {
        // Each load of the page gets a token of its own, filled in after the translated texts.
        answer(socket, 200, pageHtml().replace("{{token}}", issueVoteToken()), kHtml);
    } else if (method == "GET" && path == "/chat") {
        answer(socket, 200, chatPageHtml(), kHtml);
    } else if (method == "GET" && path == "/chat.json") {
        answer(socket, 200, chatJson());
    } else if (method == "GET" && path == "/state") {
        answer(socket, 200, pollStateJson());
    } else if (method == "GET" && path == "/data.json") {
        // A provider, when set, replaces the built-in comment data entirely.
        const QJsonObject data = m_dataProvider ? m_dataProvider() : recentCommentsJson();
        answer(socket, 200, QJsonDocument(data).toJson(QJsonDocument::Compact));
    } else if (method == "GET" && path.startsWith("/widgets/")) {
        int code = 404;
        // Skips the nine characters of "/widgets/". Decoding comes before widgetFile checks the
        // name, so an encoded slash is judged as a slash.
        const QByteArray file = widgetFile(QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(9))), &code);
        // Null, rather than empty, is the sign that there is no page; code then tells too large
        // from not found.
        if (!file.isNull())
            answer(socket, 200, file, kHtml);
        else if (code == 413)
            answer(socket, 413, QByteArrayLiteral("{\"error\":\"too large\"}"));
        else
            answer(socket, 404, QByteArrayLiteral("{\"error\":\"not found\"}"));
    } else if (method == "POST" && path == "/vote") {
        // One vote a browser, with the token its page was served with, and
        // one an address (a /64 for IPv6, which one host may fill with
        // addresses of its own). Without a token the studio gave, none.
        const QString token = form.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        if (!m_voteTokens.contains(token)) {
            answer(socket, 403, QByteArrayLiteral("{\"error\":\"token\"}"));
        } else {
            // A missing or non-numeric option becomes 0. Both keys contain the round, so in round
            // 3 a peer P with token T votes as "page:3:P" and "page:3:token:T", and the next round
            // has fresh keys.
            vote(form.queryItemValue(field, QUrl::FullyDecoded).toInt(),
                 QStringList{QStringLiteral("page:%1:%2").arg(m_pollRound).arg(peer),
                             QStringLiteral("page:%1:token:%2").arg(m_pollRound).arg(token)});
            answer(socket, 200, pollStateJson());
        }
    } else if (method == "POST" && path == "/comment") {
        // The local variable hides the method of the same name, so the call needs this.
        const qint64 now = this->now();
        if (!m_commentsOpen) {
            answer(socket, 403, QByteArrayLiteral("{\"error\":\"closed\"}"));
        } else if (now - m_pageCommentTimes.value(peer, 0) < kCommentGapMs) {
            // After a comment accepted at time 0, one at 9999 ms is refused and one at 10000 ms
            // passes.
            answer(socket, 429, QByteArrayLiteral("{\"error\":\"wait\"}"));
        } else {
            m_pageCommentTimes.insert(peer, now);
            addComment(0, form.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded),
                       form.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded));
            answer(socket, 200, QByteArrayLiteral("{\"ok\":true}"));
        }
    } else {
        answer(socket, 404, QByteArrayLiteral("{\"error\":\"not found\"}"));
    }
}

QByteArray AudienceHub::withWidgetHead(QByteArray page)
{
    // The style and script every built-in widget shares, kept once.
    static const QByteArray head = [] {
        // Read on the first call and held until the program ends. If it cannot be opened, the
        // marker is simply removed from then on.
        QFile file(QStringLiteral(":/widgets/widget-head.inc"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The marker must be followed directly by a line feed to match; a page without it is returned
    // unchanged.
    return page.replace(QByteArrayLiteral("<!--widget-head-->\n"), head);
}

// Looks in the user's folder first and then among the built-in widgets, so a user file replaces a
// built-in one of the same name. A null result leaves the reason in code.
QByteArray AudienceHub::widgetFile(const QString &name, int *code) const
{
    // One to 80 characters before the ending, with no slash of either kind: "Chat 1.html" passes,
    // "a/b.html" does not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_ .-]{1,80}\\.html$"));
    *code = 404;
    if (!pattern.match(name).hasMatch())
        return QByteArray();
    if (!m_widgetsFolder.isEmpty()) {
        // Only a plain file that lies inside the folder once links are
        // resolved: a link out of it, a device or a pipe is no widget page.
        const QString root = QFileInfo(m_widgetsFolder).canonicalFilePath();
        // Empty when the file does not exist, which fails the test below and leads on to the
        // built-in widget.
        const QString path = QFileInfo(m_widgetsFolder + QLatin1Char('/') + name).canonicalFilePath();
        const QFileInfo info(path);
        // The slash added to root matters: without it, a folder "widgets-old" would count as lying
        // inside "widgets".
        if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/')) && info.isFile()) {
            // An oversized user file ends the search with 413 and does not fall back to a built-in
            // widget.
            if (info.size() > kMaxWidgetBytes) {
                *code = 413;
                return QByteArray();
            }
            const auto copy = m_widgetCopies.constFind(path);
            // A copy is used only while both time and size still match, so an edited file shows on
            // the next request without a restart.
            if (copy != m_widgetCopies.cend() && copy->modified == info.lastModified() && copy->size == info.size())
                return copy->page;
            QByteArray bytes;
            // The limit is passed again because the file can grow after its size was checked. If
            // the read fails, the built-in widget is tried.
            if (readFolderFile(path, kMaxWidgetBytes, &bytes)) {
                // The whole map is emptied instead of looking for the oldest entry; widgets in use
                // are read again at their next request.
                if (m_widgetCopies.size() >= kWidgetCopies)
                    m_widgetCopies.clear();
                const QByteArray page = withWidgetHead(bytes);
                m_widgetCopies.insert(path, {info.lastModified(), info.size(), page});
                return page;
            }
        }
    }
    if (QFile file(QStringLiteral(":/widgets/") + name); file.open(QIODevice::ReadOnly))
        return withWidgetHead(file.readAll());
    return QByteArray();
}

// While the page runs, this is the port it really listens on, so a changed setting shows only
// after a new start.
quint16 AudienceHub::pagePort() const
{
    if (isPageRunning())
        return m_pageServer->serverPort();
    const int stored =
        m_settings ? m_settings->setting(QStringLiteral("audience/pagePort"), kPagePort).toInt() : kPagePort;
    // The range is checked before the cast, which would otherwise wrap 65536 to 0. A text that is
    // no number reads as 0 and gives the default too.
    return stored >= 1 && stored <= 65535 ? quint16(stored) : kPagePort;
}

// Returns the first address that other devices may reach: an interface that is up, running and not
// virtual, with an IPv4 address that is not link-local. Otherwise the loopback address, which
// works on this computer only.
QString AudienceHub::pageAddress() const
{
    static const QStringList virtualNames{QStringLiteral("vEthernet"), QStringLiteral("VirtualBox"),
                                          QStringLiteral("VMware")};
    const auto interfaces = m_interfaces ? m_interfaces() : QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &face : interfaces) {
        const auto flags = face.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack) || face.type() == QNetworkInterface::Virtual)
            continue;
        const QString name = face.humanReadableName();
        // Checked besides the interface type, so an adapter with such a name is skipped whatever
        // type it reports.
        if (std::any_of(virtualNames.cbegin(), virtualNames.cend(),
                        [&](const QString &v) { return name.contains(v, Qt::CaseInsensitive); }))
            continue;
        bool found = false;
        QString address;
        for (const QNetworkAddressEntry &entry : face.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLinkLocal()) {
                address = ip.toString();
                found = true;
                break;
            }
        }
        if (found)
            return QStringLiteral("http://%1:%2/").arg(address).arg(pagePort());
    }
    return QStringLiteral("http://127.0.0.1:%1/").arg(pagePort());
}

QString AudienceHub::widgetUrl(const QString &name) const
{
    // The name goes in last, so a percent sign followed by a digit in it is not taken as a
    // placeholder.
    return QStringLiteral("http://127.0.0.1:%1/widgets/%2.html").arg(pagePort()).arg(name);
}

// Starts the page when a widget address needs it. Returns text only for the first of a run of
// failures, and an empty string in all other cases.
QString AudienceHub::startForWidget(const QString &address)
{
    // An empty name gives an address ending in "/widgets/.html"; cutting five characters leaves
    // the prefix that all widget addresses share, port included.
    const QString widgets = widgetUrl(QString()).chopped(int(qstrlen(".html")));
    if (!address.trimmed().startsWith(widgets) || isPageRunning())
        return {};
    if (startAudiencePage()) {
        m_widgetFailureTold = false;
        return {};
    }
    // Sets the flag and tests its old value in one step: the first failure finds false and is
    // told, later ones stay silent until a start here succeeds.
    if (std::exchange(m_widgetFailureTold, true))
        return {};
    return m_pageStatus;
}

QJsonObject AudienceHub::pollState() const
{
    QJsonArray votes;
    for (int v : m_votes)
        votes.append(v);
    return {{QStringLiteral("question"), m_question},
            {QStringLiteral("options"), QJsonArray::fromStringList(m_options)},
            {QStringLiteral("votes"), votes},
            // The count in words, in the page's language with its plural.
            {QStringLiteral("count"), tr("%n vote(s)", nullptr, totalVotes())},
            {QStringLiteral("open"), m_pollOpen},
            {QStringLiteral("round"), m_pollRound},
            {QStringLiteral("comments"), m_commentsOpen}};
}

QByteArray AudienceHub::pollStateJson() const
{
    return QJsonDocument(pollState()).toJson(QJsonDocument::Compact);
}

QJsonObject AudienceHub::recentCommentsJson() const
{
    QJsonObject out = pollState();
    QJsonArray recent;
    // With 50 comments the loop starts at 30; with 5 the signed difference is -15 and is raised to
    // 0.
    for (qsizetype i = std::max<qsizetype>(0, m_comments.size() - kRecentComments); i < m_comments.size(); ++i) {
        const AudienceComment &c = m_comments.at(i);
        if (c.hidden)
            continue;
        recent.append(QJsonObject{{QStringLiteral("platform"), platformName(c.platform)},
                                  {QStringLiteral("author"), c.author},
                                  {QStringLiteral("text"), c.text},
                                  {QStringLiteral("time"), c.time.toString(QStringLiteral("HH:mm"))}});
    }
    out.insert(QStringLiteral("recent"), recent);
    // The key is left out when no comment is on air, so a reader must test for its presence. The
    // index is checked against the list before use.
    if (m_airMode == int(AirMode::Comment) && m_onAirIndex >= 0 && m_onAirIndex < m_comments.size())
        out.insert(QStringLiteral("shown"),
                   QJsonObject{{QStringLiteral("author"), m_comments[m_onAirIndex].author},
                               {QStringLiteral("text"), m_comments[m_onAirIndex].text}});
    out.insert(QStringLiteral("address"), pageAddress());
    return out;
}

// Gives each value twice. "score.home" appears as home within data.score and under its full name
// in fields; "a.b.c" splits at the first dot only, and a key without a dot is stored under an
// empty name.
QJsonObject AudienceHub::liveDataJson(const QMap<QString, QString> &values, const QJsonObject &captions) const
{
    QJsonObject data;
    QJsonObject fields;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        fields.insert(it.key(), it.value());
        const qsizetype dot = it.key().indexOf(QLatin1Char('.'));
        const QString source = dot < 0 ? it.key() : it.key().left(dot);
        // This is a copy, empty for a new source, so it has to be inserted again after the change.
        QJsonObject one = data.value(source).toObject();
        one.insert(dot < 0 ? QString() : it.key().mid(dot + 1), it.value());
        data.insert(source, one);
    }
    return {{QStringLiteral("data"), data},
            {QStringLiteral("fields"), fields},
            {QStringLiteral("audience"), recentCommentsJson()},
            {QStringLiteral("captions"), captions},
            {QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODate)}};
}

QByteArray AudienceHub::pageHtml() const
{
    // The texts go in HTML-escaped, the script's messages as data attributes,
    // so a translation can never break out into markup or script.
    const std::pair<const char *, QString> texts[] = {
        {"{{heading}}", tr("Write to the studio")},
        {"{{name}}", tr("Your name")},
        {"{{comment}}", tr("Your comment")},
        {"{{send}}", tr("Send")},
        {"{{closed}}", tr("Comments are closed now.")},
        {"{{wait}}", tr("Please wait a few seconds.")},
        {"{{thanks}}", tr("Thank you, the studio got it.")},
        {"{{pollClosed}}", tr("The poll is closed.")},
        {"{{votes}}", tr("votes")},
    };
    // The {{token}} mark is not in the list above; handlePageRequest replaces it for each load.
    QByteArray page = resourceText(QStringLiteral(":/audience/page.html"));
    for (const auto &[mark, text] : texts)
        page.replace(mark, text.toHtmlEscaped().toUtf8());
    return page;
}

QByteArray AudienceHub::issueVoteToken()
{
    // Two random 64-bit numbers in hex, without leading zeros, so the length varies up to 32
    // digits.
    const QByteArray token = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    // The set answers lookups and the list remembers age, so both must change together. The 8193rd
    // token pushes out the first, and a vote with that one then gets 403.
    if (m_voteTokenOrder.size() >= kVoteTokensKept)
        m_voteTokens.remove(m_voteTokenOrder.takeFirst());
    m_voteTokens.insert(QString::fromLatin1(token));
    m_voteTokenOrder.append(QString::fromLatin1(token));
    return token;
}

QByteArray AudienceHub::chatPageHtml() const
{
    return resourceText(QStringLiteral(":/audience/chat.html"));
}
