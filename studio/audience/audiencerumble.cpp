// Rumble: the operator's Live Stream API address, polled for chat and rants.
#include "studio/audience/audiencehub.h"

#include "common/boundedread.h"
#include "studio/audience/audienceservices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

constexpr int kRumblePollMs = 5000;
const QString kRumbleHost = QStringLiteral("rumble.com");

} // namespace

// Drops the previous connection first, so a blank or refused address leaves the hub disconnected.
// A blank one keeps the cleared status, while a refused one replaces it with a hint.
void AudienceHub::connectRumble(const QString &address)
{
    disconnectRumble();
    const QString text = address.trimmed();
    if (text.isEmpty())
        return;
    const QString site = QStringLiteral("https://")
        + audienceServiceAddress(m_settings, QStringLiteral("rumbleHost"), kRumbleHost) + QLatin1Char('/');
    if (!text.startsWith(site)) {
        m_rumbleStatus = tr("Paste the Live Stream API address from your Rumble account.");
        emit statusChanged();
        return;
    }
    m_rumbleAddress = text;
    m_rumbleSeen.clear();
    // The first reply read without a network error fills m_rumbleSeen silently, so rants and
    // messages sent before connecting are not announced. A failed request leaves the flag set for
    // the next one.
    m_rumbleFirstPoll = true;
    m_rumbleStatus = tr("Connecting…");
    emit statusChanged();
    pollRumble();
    m_rumbleTimer->start(delay(kRumblePollMs));
}

void AudienceHub::pollRumble()
{
    if (m_rumbleAddress.isEmpty())
        return;
    QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(m_rumbleAddress, QUrl::TolerantMode)));
    const QString address = m_rumbleAddress;
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] { readRumbleReply(reply, address); });
}

void AudienceHub::readRumbleReply(QNetworkReply *reply, const QString &address)
{
    reply->deleteLater();
    // A reply can arrive after a disconnect or a switch to another address. Comparing the address
    // captured with the request drops it before it can touch the status or the chat.
    if (address != m_rumbleAddress)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        m_rumbleStatus = tr("No connection: %1").arg(networkErrorText(reply));
        emit statusChanged();
        return;
    }
    const QJsonArray streams =
        replyJson(reply).object().value(QStringLiteral("livestreams")).toArray();
    for (const QJsonValue &s : streams) {
        const QJsonObject chat = s.toObject().value(QStringLiteral("chat")).toObject();
        for (const QJsonValue &r : chat.value(QStringLiteral("recent_rants")).toArray()) {
            const QJsonObject rant = r.toObject();
            const QString name = rant.value(QStringLiteral("username")).toString();
            // Successive polls can return the same recent items, so this key decides what is new.
            // The "rant|" prefix keeps rants apart from messages in the shared set; two rants by
            // one user with the same created_on count as one.
            const QString key = QStringLiteral("rant|") + rant.value(QStringLiteral("created_on")).toString()
                + QLatin1Char('|') + name;
            if (m_rumbleSeen.contains(key))
                continue;
            m_rumbleSeen.insert(key);
            const double value = rant.value(QStringLiteral("amount_dollars")).toDouble();
            if (!m_rumbleFirstPoll)
                emit donationReceived(6, name, QStringLiteral("$%1").arg(value, 0, 'f', 2),
                                      rant.value(QStringLiteral("text")).toString(), value);
        }
        for (const QJsonValue &m : chat.value(QStringLiteral("recent_messages")).toArray()) {
            const QJsonObject message = m.toObject();
            const QString name = message.value(QStringLiteral("username")).toString();
            const QString text = message.value(QStringLiteral("text")).toString();
            const QString key = message.value(QStringLiteral("created_on")).toString() + QLatin1Char('|') + name
                + QLatin1Char('|') + text;
            if (m_rumbleSeen.contains(key))
                continue;
            m_rumbleSeen.insert(key);
            if (!m_rumbleFirstPoll)
                addComment(6, name, text);
        }
    }
    m_rumbleFirstPoll = false;
    const QString status = streams.isEmpty() ? tr("No live broadcast on the channel yet.") : tr("Connected");
    // Polls repeat every few seconds, so listeners are told only when the text differs.
    if (status != m_rumbleStatus) {
        m_rumbleStatus = status;
        emit statusChanged();
    }
}

void AudienceHub::disconnectRumble()
{
    m_rumbleTimer->stop();
    // An empty address makes pollRumble return at once and readRumbleReply discard a reply still
    // on its way.
    m_rumbleAddress.clear();
    m_rumbleStatus.clear();
    emit statusChanged();
}
