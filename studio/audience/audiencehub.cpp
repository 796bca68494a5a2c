/*
 * Gathers audience comments and poll votes from the connected services and builds the overlay that
 * shows them on air. Incoming messages pass through addComment(), which counts a vote, drops a
 * blocked text or appends a comment. Changes to a poll or chat that is on air restart one short
 * timer, after which refreshAir() rebuilds the page. setAir() and takeOffAir() set the mode and
 * the time stamps, and overlaySource() turns the current page into a layer. The look, the poll
 * texts and the blocked words are kept in the settings store when one is given.
 */
#include "studio/audience/audiencehub.h"

#include "common/boundedread.h"
#include "common/guardedtcpserver.h"
#include "common/logevent.h"
#include "studio/audience/audienceservices.h"
#include "studio/audience/wsclient.h"
#include "studio/model/settingsstore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>

namespace {

// Starting the running timer again restarts the wait, so a burst of votes or comments leads to one
// rebuild, 250 ms after the last of them.
constexpr int kRefreshMs = 250;
constexpr int kChatJsonComments = 150;
constexpr int kExitMarginMs = 80;
constexpr int kCascadeStepMs = 60;
constexpr int kCascadeCountMax = 10;

// Limits an index to 0..last; with last 5, the value 9 gives 5 and -3 gives 0.
int clampIndex(int value, int last)
{
    const int v = std::min(value, last);
    return v < 1 ? 0 : v;
}

// Any negative value becomes -1, which is also the default when nothing is stored; larger values
// stop at 8, so 12 gives 8.
int clampEntrance(int value)
{
    return value < 0 ? -1 : std::min(value, 8);
}

bool isQuestion(const QString &text)
{
    return text.endsWith(QLatin1Char('?')) || text.endsWith(QChar(0x055E)) || text.contains(QLatin1String("? "));
}

} // namespace

AudienceHub::AudienceHub(SettingsStore *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    installTestAuthorities();
    m_network = new BoundedNetworkAccess(this);
    m_ytPollTimer = new QTimer(this);
    m_ytPollTimer->setSingleShot(true);
    connect(m_ytPollTimer, &QTimer::timeout, this, &AudienceHub::pollYouTubeChat);
    m_ytChannelTimer = new QTimer(this);
    m_ytChannelTimer->setSingleShot(true);
    connect(m_ytChannelTimer, &QTimer::timeout, this, &AudienceHub::findYouTubeLive);
    m_fbSearchTimer = new QTimer(this);
    m_fbSearchTimer->setSingleShot(true);
    connect(m_fbSearchTimer, &QTimer::timeout, this, &AudienceHub::findFacebookLive);
    // Repeats by itself, unlike the single-shot timers above, so isConnected() can take a running
    // timer as the sign of a connection. The Rumble timer works the same way.
    m_vkVideoTimer = new QTimer(this);
    connect(m_vkVideoTimer, &QTimer::timeout, this, &AudienceHub::pollVkVideo);
    m_rumbleTimer = new QTimer(this);
    connect(m_rumbleTimer, &QTimer::timeout, this, &AudienceHub::pollRumble);
    m_discordHeartbeat = new QTimer(this);
    connect(m_discordHeartbeat, &QTimer::timeout, this, &AudienceHub::sendDiscordHeartbeat);
    if (settings) {
        // Stored values pass the same limits as those given to setLook(), so an out-of-range
        // setting cannot select a look or place that does not exist.
        m_look = clampIndex(settings->setting(QStringLiteral("social/look"), 0).toInt(), 5);
        m_place = clampIndex(settings->setting(QStringLiteral("social/place"), 0).toInt(), 6);
        m_entrance = clampEntrance(settings->setting(QStringLiteral("social/entrance"), -1).toInt());
    }
    // The timer is created just below; that is in time, because the handler reads the member when
    // a comment changes and not when it is connected.
    connect(this, &AudienceHub::commentsChanged, this, [this] {
        if (m_airMode == int(AirMode::Chat))
            m_refreshTimer->start();
    });
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kRefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &AudienceHub::refreshAir);
    if (settings) {
        m_commentsOpen = settings->setting(QStringLiteral("audience/commentsOpen"), true).toBool();
        m_question = settings->setting(QStringLiteral("audience/question")).toString();
        // One option per line, as savePoll() writes them.
        m_options = settings->setting(QStringLiteral("audience/options"))
                        .toString()
                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &word :
             settings->setting(QStringLiteral("social/blocked")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (const QString w = word.trimmed().toLower(); !w.isEmpty())
                m_blockedWords.append(w);
    }
    if (m_question.isEmpty())
        m_question = tr("Who will win?");
    // A poll needs two options, so a shorter stored list is replaced as a whole.
    if (m_options.size() < 2)
        m_options = {tr("Team A"), tr("Team B"), tr("Draw")};
    // The vote list has one entry per option; vote() relies on this when it uses the option number
    // as an index. Counts are not stored, so they begin at zero.
    m_votes = QList<int>(m_options.size(), 0);
}

// Disconnects here, while the timers and sockets still exist; as children they are destroyed
// later, by the QObject base.
AudienceHub::~AudienceHub()
{
    disconnectAll();
}

// Time for the on-air stamps in milliseconds: from the clock function if one is set, else from the
// system.
qint64 AudienceHub::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

// The entry for messages of the services. Whitespace is collapsed and the length cut before the
// tests, so " !3 " is read as "!3"; a text with nothing left is ignored.
void AudienceHub::addComment(int platform, const QString &author, const QString &text)
{
    const QString t = text.simplified().left(kMaxText);
    if (t.isEmpty())
        return;
    // One digit from 1 to 6, alone or after "!" or "#". The range matches the limit of six options
    // in openPoll().
    static const QRegularExpression voteText(QStringLiteral("^[!#]?([1-6])$"));
    if (m_pollOpen) {
        if (const QRegularExpressionMatch m = voteText.match(t); m.hasMatch()) {
            // "!3" votes for index 2. The key joins service and author, so the same name on two
            // services counts as two voters. The text is used up even if vote() refuses it, so
            // repeated votes do not fill the chat.
            vote(m.captured(1).toInt() - 1, platformName(platform) + QLatin1Char(':') + author);
            return;
        }
    }
    const QString lower = t.toLower();
    for (const QString &word : std::as_const(m_blockedWords))
        if (lower.contains(word)) {
            ++m_blockedCount;
            return;
        }
    AudienceComment c;
    c.platform = platform;
    c.author = author.simplified().left(kMaxAuthor);
    if (c.author.isEmpty())
        c.author = tr("Guest");
    c.text = t;
    c.time = QDateTime::currentDateTime();
    c.question = isQuestion(t);
    // The id stays with the comment, while its index shifts when older comments are removed.
    c.id = m_nextCommentId++;
    m_comments.append(c);
    if (m_comments.size() > kMaxComments) {
        m_comments.removeFirst();
        // Removing the oldest comment moves the others down by one, so the index follows: 5
        // becomes 4. If the comment on air is the one removed, 0 becomes -1 and no entry is
        // marked.
        if (m_onAirIndex >= 0)
            --m_onAirIndex;
    }
    emit commentsChanged();
}

void AudienceHub::clearComments()
{
    m_comments.clear();
    if (m_airMode == int(AirMode::Comment))
        takeOffAir();
    m_onAirIndex = -1;
    emit commentsChanged();
}

// Finds the comment by id, since its index may have moved after the caller read the list. An
// unknown id is ignored. Hiding the comment that is on air also takes it off.
void AudienceHub::setCommentHidden(quint64 id, bool hidden)
{
    const int index = indexOfComment(id);
    if (index < 0)
        return;
    m_comments[index].hidden = hidden;
    if (hidden && m_airMode == int(AirMode::Comment) && index == m_onAirIndex)
        takeOffAir();
    emit commentsChanged();
}

int AudienceHub::indexOfComment(quint64 id) const
{
    for (int i = 0; i < m_comments.size(); ++i)
        if (m_comments.at(i).id == id)
            return i;
    return -1;
}

void AudienceHub::setBlockedWords(const QStringList &words)
{
    m_blockedWords.clear();
    for (const QString &word : words)
        if (const QString w = word.trimmed().toLower(); !w.isEmpty())
            m_blockedWords.append(w);
    if (SettingsStore *settings = m_settings)
        settings->setSetting(QStringLiteral("social/blocked"), m_blockedWords.join(QLatin1Char(',')));
}

// Looks at the last 150 comments, so a list of 200 starts at index 50. Hidden ones inside that
// range are left out and not replaced by older ones.
QByteArray AudienceHub::chatJson() const
{
    QJsonArray list;
    for (qsizetype i = std::max<qsizetype>(0, m_comments.size() - kChatJsonComments); i < m_comments.size(); ++i) {
        const AudienceComment &c = m_comments.at(i);
        if (c.hidden)
            continue;
        list.append(QJsonObject{
            {QStringLiteral("id"), double(c.id)},
            {QStringLiteral("platform"), platformName(c.platform)},
            {QStringLiteral("colour"), platformColour(c.platform).name()},
            {QStringLiteral("author"), c.author},
            {QStringLiteral("text"), c.text},
            {QStringLiteral("time"), c.time.toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("question"), c.question},
            {QStringLiteral("onAir"), m_airMode == int(AirMode::Comment) && i == m_onAirIndex},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("comments"), list}}).toJson(QJsonDocument::Compact);
}

// Services are numbered from 1 in this order, which platformColour(), isConnected() and
// statusText() share. Another number stands for the studio's own audience page.
QString AudienceHub::platformName(int platform)
{
    static const char *const names[kPlatforms] = {"YouTube", "Twitch",   "Kick", "Facebook", "VK Video",
                                                  "Rumble",  "Telegram", "VK",   "Discord"};
    if (platform >= 1 && platform <= kPlatforms)
        return QString::fromLatin1(names[platform - 1]);
    return tr("Audience page");
}

QColor AudienceHub::platformColour(int platform)
{
    static const QColor colours[kPlatforms] = {{230, 33, 23}, {145, 70, 255}, {83, 252, 24},
                                               {24, 119, 242}, {0, 200, 255},  {133, 199, 66},
                                               {38, 165, 228}, {0, 119, 255},  {88, 101, 242}};
    if (platform >= 1 && platform <= kPlatforms)
        return colours[platform - 1];
    return accentColour();
}

// What a service was connected with, or an empty text. For "vk", "telegram" and "discord" this is
// the token itself, so the result should be handled as a secret. Names not in the table also give
// an empty text.
QString AudienceHub::link(const QString &platform) const
{
    if (platform == QLatin1String("page"))
        return isPageRunning() ? QStringLiteral("on") : QString();
    const QHash<QString, QString> links{{QStringLiteral("kick"), m_kickChannel},
                                        {QStringLiteral("vk"), m_vkToken},
                                        {QStringLiteral("vkvideo"), m_vkVideoChannel},
                                        {QStringLiteral("telegram"), m_telegramToken},
                                        {QStringLiteral("discord"), m_discordToken},
                                        {QStringLiteral("rumble"), m_rumbleAddress}};
    return links.value(platform);
}

// True also while a service is still waiting: YouTube and Facebook count as connected when a
// channel or page is set, even before a live broadcast is found.
bool AudienceHub::isConnected(int platform) const
{
    switch (platform) {
    case 1:
        return !m_ytLiveChatId.isEmpty() || !m_ytChannel.isEmpty();
    case 2:
        return !m_twitchSocket.isNull();
    case 3:
        return !m_kickSocket.isNull();
    case 4:
        return !m_fbStream.isNull() || !m_fbPage.isEmpty();
    case 5:
        return m_vkVideoTimer->isActive();
    case 6:
        return m_rumbleTimer->isActive();
    case 7:
        return !m_telegramToken.isEmpty();
    case 8:
        return !m_vkToken.isEmpty();
    case 9:
        return !m_discordToken.isEmpty();
    default:
        return false;
    }
}

QString AudienceHub::statusText(int platform) const
{
    switch (platform) {
    case 1:
        return m_ytStatus;
    case 2:
        return m_twitchStatus;
    case 3:
        return m_kickStatus;
    case 4:
        return m_fbStatus;
    case 5:
        return m_vkVideoStatus;
    case 6:
        return m_rumbleStatus;
    case 7:
        return m_telegramStatus;
    case 8:
        return m_vkStatus;
    case 9:
        return m_discordStatus;
    default:
        return QString();
    }
}


void AudienceHub::disconnectAll()
{
    disconnectYouTube();
    disconnectTwitch();
    disconnectKick();
    disconnectFacebook();
    disconnectVkVideo();
    disconnectRumble();
    disconnectTelegram();
    disconnectVk();
    disconnectDiscord();
}

QString AudienceHub::networkErrorText(QNetworkReply *reply)
{
    if (replyOverCap(reply))
        return QCoreApplication::translate("DataHub", "The answer is larger than 32 MiB.");
    QString text = reply->errorString();
    const QUrl url = reply->request().url();
    const QString host = url.host(QUrl::FullyDecoded);
    // The error text may quote the request address, and that can carry an access token in its
    // query, as in findFacebookLive(). Both the readable and the encoded spelling are replaced by
    // the host name.
    text.replace(url.toString(), host);
    text.replace(QString::fromUtf8(url.toEncoded(QUrl::FullyEncoded)), host);
    return text;
}

// Starts a new round with zero votes and no voters. Blank options are dropped and those after the
// sixth ignored; with fewer than two left, the poll stays closed although its texts are saved.
void AudienceHub::openPoll(const QString &question, const QStringList &options)
{
    m_question = question.trimmed();
    m_options.clear();
    for (const QString &option : options)
        if (const QString o = option.trimmed(); !o.isEmpty() && m_options.size() < 6)
            m_options.append(o);
    m_votes = QList<int>(m_options.size(), 0);
    m_pollOpen = m_options.size() >= 2;
    m_voters.clear();
    ++m_pollRound;
    savePoll();
    logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("Poll opened: ") + m_question);
    emit pollChanged();
    if (m_airMode == int(AirMode::Poll) || m_airMode == int(AirMode::Join))
        m_refreshTimer->start();
}

// Opens a poll with given counts. openPoll() must run first, as it sets the counts to zero;
// missing or negative numbers become 0 and surplus ones are ignored.
void AudienceHub::setPoll(const QStringList &options, const QList<int> &votes)
{
    openPoll(m_question, options);
    for (int i = 0; i < m_votes.size(); ++i)
        m_votes[i] = std::max(0, votes.value(i, 0));
    emit pollChanged();
}

void AudienceHub::vote(int option, const QString &voterKey)
{
    vote(option, QStringList{voterKey});
}

// Counts one vote for a voter known under several keys. If one key has voted already, the vote is
// refused. The keys are checked before the first is stored, so a refused vote leaves no new key
// behind.
void AudienceHub::vote(int option, const QStringList &voterKeys)
{
    if (!m_pollOpen || option < 0 || option >= m_options.size() || voterKeys.isEmpty())
        return;
    for (const QString &key : voterKeys)
        if (m_voters.contains(key))
            return;
    for (const QString &key : voterKeys)
        m_voters.insert(key);
    ++m_votes[option];
    emit pollChanged();
    if (m_airMode == int(AirMode::Poll))
        m_refreshTimer->start();
}

// Ends voting but keeps the counts, so the result can stay on air.
void AudienceHub::closePoll()
{
    m_pollOpen = false;
    logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("Poll closed: %1 votes").arg(totalVotes()));
    emit pollChanged();
    if (m_airMode == int(AirMode::Poll))
        m_refreshTimer->start();
}

// Empties the counts and the list of voters, so that people may vote again; the options stay, and
// an open poll stays open.
void AudienceHub::resetVotes()
{
    m_votes = QList<int>(m_options.size(), 0);
    m_voters.clear();
    ++m_pollRound;
    emit pollChanged();
    if (m_airMode == int(AirMode::Poll))
        m_refreshTimer->start();
}

int AudienceHub::totalVotes() const
{
    int total = 0;
    for (int v : m_votes)
        total += v;
    return total;
}

void AudienceHub::setCommentsOpen(bool open)
{
    m_commentsOpen = open;
    savePoll();
}

void AudienceHub::savePoll()
{
    SettingsStore *settings = m_settings;
    if (!settings)
        return;
    settings->setSetting(QStringLiteral("audience/commentsOpen"), m_commentsOpen);
    settings->setSetting(QStringLiteral("audience/question"), m_question);
    settings->setSetting(QStringLiteral("audience/options"), m_options.join(QLatin1Char('\n')));
}

void AudienceHub::setAir(int mode, int index)
{
    if (mode == int(AirMode::Off)) {
        takeOffAir();
        return;
    }
    if (mode == int(AirMode::Comment)) {
        // An index outside the list leaves what is on air untouched.
        if (index < 0 || index >= m_comments.size())
            return;
        m_onAirIndex = index;
        m_comments[index].shown = true;
        emit commentsChanged();
    }
    if (mode == int(AirMode::Poll) || mode == int(AirMode::Join))
        startAudiencePage();
    // Worked out before the mode and page are replaced. Taking the same poll, chat or join page
    // again while it shows keeps its first stamp; a comment or a change of mode gets a new one.
    const qint64 stamp =
        mode == m_airMode && mode != int(AirMode::Comment) && m_showing ? m_airPage.takenAt : now();
    m_airMode = mode;
    m_airPage = buildAirPage();
    m_airPage.takenAt = stamp;
    m_showing = true;
    logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("On air: ") + m_airPage.name);
    emit airChanged();
}

void AudienceHub::setOverlaySource(const Source &, int mode)
{
    // Shows the newest comment. With an empty list the index is -1, which setAir() refuses.
    setAir(mode, mode == int(AirMode::Comment) ? int(m_comments.size()) - 1 : 0);
}

// Ends the page in two steps: the mode goes off at once and offAt is stamped, but the layer stays
// visible until the exit has had time to run.
void AudienceHub::takeOffAir()
{
    if (m_airMode == int(AirMode::Off))
        return;
    m_airMode = int(AirMode::Off);
    const qint64 stamp = now();
    m_airPage.offAt = stamp;
    emit airChanged();
    int delay = kExitMarginMs;
    // With 500 ms of entrance and a cascade of 3 objects, the wait is 80 + 500 + 180 = 760 ms. The
    // cascade counts at most 10 objects, 600 ms. A cut waits for the margin alone.
    if (m_airPage.entrance != int(CgEntrance::Cut)) {
        delay += m_airPage.entranceMs;
        if (m_airPage.cascade && !m_airPage.together)
            delay += kCascadeStepMs * std::min<int>(m_airPage.objects.size(), kCascadeCountMax);
    }
    QTimer::singleShot(delay, this, [this, stamp] {
        // If something went on air meanwhile, or a later exit has set a new stamp, this timer is
        // outdated and must not hide the layer.
        if (m_airMode != int(AirMode::Off) || m_airPage.offAt != stamp)
            return;
        m_showing = false;
        emit airChanged();
    });
}

// Rebuilds the page from the current data but carries over the time it was taken, so an update
// does not count as a new start. A timer that fires after the page went off does nothing.
void AudienceHub::refreshAir()
{
    if (m_airMode == int(AirMode::Off) || !m_showing)
        return;
    const qint64 takenAt = m_airPage.takenAt;
    m_airPage = buildAirPage();
    m_airPage.takenAt = takenAt;
    emit airChanged();
}

void AudienceHub::setLook(int look, int place, int entrance)
{
    m_look = clampIndex(look, 5);
    m_place = clampIndex(place, 6);
    m_entrance = clampEntrance(entrance);
    if (SettingsStore *settings = m_settings) {
        settings->setSetting(QStringLiteral("social/look"), m_look);
        settings->setSetting(QStringLiteral("social/place"), m_place);
        settings->setSetting(QStringLiteral("social/entrance"), m_entrance);
    }
    refreshAir();
}

// Six names, matching the highest index 5 that setLook() and the constructor allow; placeNames()
// has seven, for index 6.
QStringList AudienceHub::lookNames()
{
    return {tr("Classic"), tr("Bubble"), tr("Name tag"), tr("Glass"), tr("Slim line"), tr("Card")};
}

QStringList AudienceHub::placeNames()
{
    return {tr("Bottom left"), tr("Bottom centre"), tr("Bottom right"), tr("Top left"),
            tr("Top right"),   tr("Left side"),     tr("Right side")};
}

Source AudienceHub::overlaySource() const
{
    Source s;
    s.id = kOverlayId;
    s.kind = int(SourceKind::AudienceOverlay);
    s.name = tr("Audience");
    s.rect = QRectF(0, 0, 1, 1);
    // Follows m_showing and not the mode, so the layer remains during the exit after takeOffAir().
    s.visible = m_showing;
    s.text = m_showing ? m_airPage.toJsonText() : QString();
    // The studio's kind-20 layers are drawn from their path, as the CG desk's is.
    s.path = s.text;
    s.color = Qt::white;
    s.fontPct = 8;
    return s;
}

QStringList AudienceHub::builtInWidgets()
{
    return {QStringLiteral("comments"), QStringLiteral("poll"), QStringLiteral("captions"),
            QStringLiteral("headlines"), QStringLiteral("data")};
}

// Reads the server itself, so the answer turns false as soon as stopAudiencePage() closes it.
bool AudienceHub::isPageRunning() const
{
    return m_pageServer && m_pageServer->isListening();
}

void AudienceHub::stopAudiencePage()
{
    if (m_pageServer)
        m_pageServer->close();
    m_pageStatus.clear();
    emit statusChanged();
}
