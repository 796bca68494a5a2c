// Twitch chat, read anonymously over IRC on TLS.
#include "studio/audience/audiencehub.h"

#include "common/logevent.h"
#include "studio/model/settingsstore.h"
#include "studio/audience/audienceservices.h"

#include <QRegularExpression>
#include <QSslSocket>
#include <QTimer>

namespace {

constexpr int kTwitchRetryMs = 15000;
constexpr quint16 kTwitchPort = 6697;
// A line this long without its end is no chat line; it is dropped rather than kept growing.
constexpr qsizetype kMaxTwitchLine = 64 * 1024;
const QString kTwitchChat = QStringLiteral("irc.chat.twitch.tv:6697");
const QString kTwitchDomain = QStringLiteral("twitch.tv");

// Returns the part after the first "=", with the IRC escape for a space turned back:
// "display-name=Ann\sB" gives "Ann B".
QString tagValue(const QString &tag)
{
    return tag.mid(tag.indexOf(QLatin1Char('=')) + 1).replace(QLatin1String("\\s"), QLatin1String(" "));
}

} // namespace

// Replaces any existing connection; an empty channel name leaves the chat disconnected. The login
// waits for the encrypted signal, so nothing is written before TLS is up.
void AudienceHub::connectTwitch(const QString &channel)
{
    if (m_twitchSocket) {
        m_twitchSocket->disconnect(this);
        m_twitchSocket->abort();
        m_twitchSocket->deleteLater();
        m_twitchSocket = nullptr;
    }
    const SettingsStore *settings = m_settings;
    const QString domain = audienceServiceAddress(settings, QStringLiteral("twitchDomain"), kTwitchDomain);
    QString name = channel.trimmed().toLower();
    name.remove(QRegularExpression(QStringLiteral("^.*") + QRegularExpression::escape(domain) + QStringLiteral("/")));
    name.remove(QLatin1Char('#'));
    m_twitchChannel = name;
    // Half a line left from the old connection would otherwise be joined to the first one of the
    // new.
    m_twitchLineBuffer.clear();
    m_twitchSkipLine = false;
    if (m_twitchChannel.isEmpty()) {
        m_twitchStatus.clear();
        emit statusChanged();
        return;
    }
    m_twitchStatus = tr("Connecting…");
    // Told once the socket exists, so the windows already see the chat as connected.
    auto *socket = new QSslSocket(this);
    m_twitchSocket = socket;
    emit statusChanged();
    connect(socket, &QSslSocket::encrypted, this, &AudienceHub::loginTwitch);
    connect(socket, &QSslSocket::readyRead, this, &AudienceHub::readTwitch);
    connect(socket, &QSslSocket::errorOccurred, this, [this, socket] { twitchFailed(socket); });
    const QString server = audienceServiceAddress(settings, QStringLiteral("twitchChat"), kTwitchChat);
    // Without a colon, or with a port that does not fit 16 bits, kTwitchPort is used; in the
    // second case the text after the colon is still cut from the host.
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    const QString host = colon > 0 ? server.left(colon) : server;
    bool ok = false;
    const quint16 port = colon > 0 ? server.mid(colon + 1).toUShort(&ok) : 0;
    socket->connectToHostEncrypted(host, ok ? port : kTwitchPort);
}

void AudienceHub::loginTwitch()
{
    if (!m_twitchSocket)
        return;
    const SettingsStore *settings = m_settings;
    const QString pass = settings ? settings->setting(QStringLiteral("social/twitchPass"), QStringLiteral("KRANTOLVEX")).toString()
                                  : QStringLiteral("KRANTOLVEX");
    // A number from 10000 to 89999: a remainder of 1234 gives the nick justinfan11234.
    const int nick = int(QDateTime::currentMSecsSinceEpoch() % 80000) + 10000;
    // The capabilities are requested ahead of JOIN so that the lines read later carry the tags for
    // display names, Bits and subscriptions.
    const QByteArray login = "CAP REQ :twitch.tv/tags twitch.tv/commands\r\nPASS " + pass.toUtf8() + "\r\nNICK justinfan"
        + QByteArray::number(nick) + "\r\nJOIN #" + m_twitchChannel.toUtf8() + "\r\n";
    m_twitchSocket->write(login);
    m_twitchStatus = tr("Connected");
    logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("Twitch chat: #") + m_twitchChannel);
    emit statusChanged();
}

// Data arrives in arbitrary pieces, so the buffer holds the tail until its CR LF comes: "PING
// :a\r\nPI" yields one line and keeps "PI". Decoding whole lines also keeps a UTF-8 character
// split between two reads intact.
void AudienceHub::readTwitch()
{
    if (!m_twitchSocket)
        return;
    m_twitchLineBuffer.append(m_twitchSocket->readAll());
    qsizetype end;
    while ((end = m_twitchLineBuffer.indexOf("\r\n")) >= 0) {
        const QString line = QString::fromUtf8(m_twitchLineBuffer.constData(), end);
        m_twitchLineBuffer.remove(0, end + 2);
        // This is the remainder of an over-long line whose start was dropped below; its end marks
        // where normal reading resumes.
        if (m_twitchSkipLine) {
            m_twitchSkipLine = false;
            continue;
        }
        handleTwitchLine(line);
        // Handling a line can emit signals, and a slot may call disconnectTwitch(), which leaves
        // no socket to go on with.
        if (!m_twitchSocket)
            return;
    }
    if (m_twitchLineBuffer.size() > kMaxTwitchLine) {
        // Keep a trailing CR, which may begin the line end still to come.
        const bool cr = m_twitchLineBuffer.endsWith('\r');
        m_twitchLineBuffer = cr ? QByteArray("\r") : QByteArray();
        m_twitchSkipLine = true;
    }
}

void AudienceHub::handleTwitchLine(const QString &line)
{
    if (line.startsWith(QLatin1String("PING"))) {
        m_twitchSocket->write("PONG" + line.mid(4).toUtf8() + "\r\n");
        return;
    }
    static const QRegularExpression notice(QStringLiteral("^@(\\S+) :\\S+ USERNOTICE #\\S+(?: :(.*))?$"));
    static const QRegularExpression message(QStringLiteral("^(?:@(\\S+) )?:([^!\\s]+)\\S* PRIVMSG #\\S+ :(.*)$"));
    static const QRegularExpression cheer(QStringLiteral("(?:^|\\s)[A-Za-z]+\\d+(?=\\s|$)"));
    if (const QRegularExpressionMatch m = notice.match(line); m.hasMatch()) {
        QHash<QString, QString> tags;
        for (const QString &tag : m.captured(1).split(QLatin1Char(';'))) {
            const qsizetype eq = tag.indexOf(QLatin1Char('='));
            if (eq >= 0)
                tags.insert(tag.left(eq), tagValue(tag));
        }
        const QString name = tags.contains(QStringLiteral("display-name")) ? tags.value(QStringLiteral("display-name"))
                                                                            : tags.value(QStringLiteral("login"));
        const QString id = tags.value(QStringLiteral("msg-id"));
        QString amount;
        if (id == QLatin1String("sub"))
            amount = tr("Subscription");
        else if (id == QLatin1String("resub"))
            amount = tr("Subscribed for %1 months").arg(tags.value(QStringLiteral("msg-param-cumulative-months")));
        else if (id == QLatin1String("subgift"))
            amount = tr("Gift subscription to %1").arg(tags.value(QStringLiteral("msg-param-recipient-display-name")));
        else if (id == QLatin1String("submysterygift"))
            amount = tr("%1 gift subscriptions").arg(tags.value(QStringLiteral("msg-param-mass-gift-count")));
        else
            return;
        // Notices with another msg-id have returned above. The value is 0.0 because these are
        // reported by their wording, without a price.
        emit donationReceived(2, name, amount, m.captured(2), 0.0);
        return;
    }
    const QRegularExpressionMatch m = message.match(line);
    if (!m.hasMatch())
        return;
    const QStringList tags = m.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QString author = m.captured(2);
    // The prefix "display-name=" has 13 characters, so an empty display name leaves the nick in
    // place.
    for (const QString &tag : tags)
        if (tag.startsWith(QLatin1String("display-name=")) && tag.size() > 13)
            author = tagValue(tag);
    QString text = m.captured(3);
    // A /me message arrives as 0x01, "ACTION", a space, the words and a closing 0x01. The opening
    // takes 8 characters, so "waves" is what remains of a /me waves.
    if (text.startsWith(QChar(0x01))) {
        text = text.mid(8);
        if (text.endsWith(QChar(0x01)))
            text.chop(1);
    }
    addComment(2, author, text);
    for (const QString &tag : tags) {
        if (!tag.startsWith(QLatin1String("bits=")))
            continue;
        const int bits = tag.mid(5).toInt();
        if (bits <= 0)
            continue;
        // Drops cheer words, so "Cheer100 great" becomes "great". The comment added above keeps
        // the full text, so a cheer is passed on both ways. At 100 Bits to 1.00, 250 Bits count as
        // 2.5.
        const QString words = QString(text).remove(cheer).simplified();
        emit donationReceived(2, author, tr("%1 Bits").arg(bits), words, bits / 100.0);
    }
}

// Schedules a fresh connection to the same channel. Several errors on one socket may start several
// timers, but after the first one reconnects, m_twitchSocket differs and the others do nothing.
void AudienceHub::twitchFailed(QSslSocket *socket)
{
    if (socket != m_twitchSocket)
        return;
    m_twitchStatus = tr("No connection: %1").arg(socket->errorString());
    emit statusChanged();
    const QString channel = m_twitchChannel;
    QTimer::singleShot(delay(kTwitchRetryMs), this, [this, socket, channel] {
        if (m_twitchSocket == socket && m_twitchChannel == channel)
            connectTwitch(channel);
    });
}

void AudienceHub::disconnectTwitch()
{
    if (m_twitchSocket) {
        m_twitchSocket->disconnect(this);
        m_twitchSocket->abort();
        m_twitchSocket->deleteLater();
        m_twitchSocket = nullptr;
    }
    // Together with the null socket, this makes a retry still pending from twitchFailed do
    // nothing.
    m_twitchChannel.clear();
    m_twitchStatus.clear();
    emit statusChanged();
}
