// Telegram: viewers write to the operator's bot; its messages are read with
// long polls, one at a time.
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

constexpr int kTelegramRetryMs = 10000;
// Longer than the 25-second long poll requested in pollTelegram, so a quiet chat is not cut off as
// a stalled transfer.
constexpr int kTelegramTransferMs = 40000;
const QString kTelegramApi = QStringLiteral("https://api.telegram.org");

} // namespace

QUrl AudienceHub::telegramUrl(const QString &method) const
{
    const QString base = audienceServiceAddress(m_settings, QStringLiteral("telegram"), kTelegramApi);
    return QUrl(base + QStringLiteral("/bot") + m_telegramToken + QLatin1Char('/') + method);
}

// Checks the token with getMe before any polling. A good answer starts the chain of polls; a bad
// one clears the token, and getMe is not repeated until the next call.
void AudienceHub::connectTelegram(const QString &token)
{
    disconnectTelegram();
    m_telegramToken = token.trimmed();
    if (m_telegramToken.isEmpty())
        return;
    m_telegramOffset = 0;
    m_telegramStatus = tr("Connecting…");
    emit statusChanged();
    QNetworkReply *reply = m_network->get(QNetworkRequest(telegramUrl(QStringLiteral("getMe"))));
    const QString asked = m_telegramToken;
    connect(reply, &QNetworkReply::finished, this, [this, reply, asked] {
        reply->deleteLater();
        if (asked != m_telegramToken)
            return;
        const QJsonDocument doc = replyJson(reply);
        const QJsonObject answer = doc.object();
        if (answer.value(QStringLiteral("ok")).toBool()) {
            const QString name = answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("username")).toString();
            m_telegramStatus = tr("Connected: viewers write to @%1").arg(name);
            logEvent(LogLevel::Info, QStringLiteral("Audience"), QStringLiteral("Telegram bot: @") + name);
            emit statusChanged();
            // A negative offset asks Telegram for the last waiting update and discards those
            // before it. pollTelegram also takes it as the mark of a first poll, whose updates are
            // skipped rather than shown.
            m_telegramOffset = -1;
            pollTelegram();
            return;
        }
        // An error reply with a description came from the Bot API itself and counts as a refusal;
        // without one the failure is reported as a connection problem.
        if (reply->error() != QNetworkReply::NoError && !answer.contains(QStringLiteral("description")))
            m_telegramStatus = tr("No connection: %1").arg(networkErrorText(reply));
        else
            m_telegramStatus = tr("Telegram refused the bot token.");
        m_telegramToken.clear();
        emit statusChanged();
    });
}

// Sends one getUpdates request, whose handler schedules the next: with no wait after a good
// answer, after the retry delay otherwise.
void AudienceHub::pollTelegram()
{
    if (m_telegramToken.isEmpty())
        return;
    QUrl url = telegramUrl(QStringLiteral("getUpdates"));
    // arg() replaces the lowest-numbered marker, here %1, and leaves %5B, %22 and %5D alone. A
    // second arg() would overwrite %5 and break the encoded list.
    url.setQuery(QStringLiteral("timeout=25&offset=%1&allowed_updates=%5B%22message%22%5D").arg(m_telegramOffset),
                 QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setTransferTimeout(kTelegramTransferMs);
    QNetworkReply *reply = m_network->get(request);
    m_telegramPoll = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != m_telegramPoll)
            return;
        m_telegramPoll = nullptr;
        const bool first = m_telegramOffset < 0;
        const QJsonObject answer = replyJson(reply).object();
        int wait = delay(kTelegramRetryMs);
        if (answer.value(QStringLiteral("ok")).toBool()) {
            wait = 0;
            for (const QJsonValue &value : answer.value(QStringLiteral("result")).toArray()) {
                const QJsonObject update = value.toObject();
                // Asking for the highest update_id plus one confirms what was read: after update
                // 500 the next poll asks from 501, so 500 is not delivered again.
                m_telegramOffset =
                    std::max<qint64>(m_telegramOffset, qint64(update.value(QStringLiteral("update_id")).toDouble()) + 1);
                if (first)
                    continue;
                const QJsonObject message = update.value(QStringLiteral("message")).toObject();
                const QJsonObject from = message.value(QStringLiteral("from")).toObject();
                QString name = QString(from.value(QStringLiteral("first_name")).toString() + QLatin1Char(' ')
                                       + from.value(QStringLiteral("last_name")).toString())
                                   .trimmed();
                if (name.isEmpty())
                    name = from.value(QStringLiteral("username")).toString();
                const QJsonValue text = message.value(QStringLiteral("text"));
                const QString words =
                    text.isString() ? text.toString() : message.value(QStringLiteral("caption")).toString();
                if (!words.isEmpty() && !words.startsWith(QLatin1Char('/')))
                    addComment(7, name, words);
            }
            // With no update waiting the offset is still -1; 0 ends the first-poll state so that
            // later messages are shown.
            if (first && m_telegramOffset < 0)
                m_telegramOffset = 0;
        }
        const QString token = m_telegramToken;
        QTimer::singleShot(wait, this, [this, token] {
            // Both may have changed by the time the timer fires; the check keeps a second poll
            // from running beside one started by a reconnect.
            if (token == m_telegramToken && !m_telegramPoll)
                pollTelegram();
        });
    });
}

void AudienceHub::disconnectTelegram()
{
    m_telegramToken.clear();
    if (QNetworkReply *poll = m_telegramPoll) {
        // Cleared before abort(), which emits finished at once: the handler then sees a reply that
        // is not the current one and schedules nothing.
        m_telegramPoll = nullptr;
        poll->abort();
    }
    m_telegramStatus.clear();
    emit statusChanged();
}
