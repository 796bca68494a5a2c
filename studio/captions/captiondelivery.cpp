// The captions on the picture, to YouTube's live captions and in the live data.
#include "studio/captions/captionhub.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr int kYouTubeTimeoutMs = 10000;

} // namespace

// Builds the overlay afresh from the air tracks on each call. Its rectangle covers the whole
// picture, and the look travels as its key in path.
Source CaptionHub::overlaySource() const
{
    Source s;
    s.id = kOverlayId;
    s.kind = int(SourceKind::Subtitles);
    s.name = tr("Captions");
    s.rect = QRectF(0, 0, 1, 1);
    QStringList texts;
    // The first air track stands above the second. An index of -1 or past the tracks is skipped,
    // and so is an empty text, which would otherwise leave a blank line.
    for (int index : {m_air, m_air2})
        if (index >= 0 && index < m_tracks.size() && !m_tracks.at(index).text.isEmpty())
            texts.append(m_tracks.at(index).text);
    s.text = texts.join(QLatin1Char('\n'));
    s.visible = !s.text.isEmpty();
    s.path = m_style.key();
    return s;
}

QJsonObject CaptionHub::liveState() const
{
    QJsonObject state;
    // Texts are keyed by track name, so of two tracks with the same name the later one's text
    // stays.
    for (const CaptionTrack &t : m_tracks)
        state.insert(t.name, t.text);
    if (!m_lines.isEmpty())
        state.insert(QStringLiteral("speaker"), m_lines.constLast().speaker);
    return state;
}

// Posts one caption without waiting for the answer, which onYouTubeReply turns into the status
// text. Without an address nothing is sent and no sequence number is used up.
void CaptionHub::sendToYouTube(const QString &text)
{
    const QString address = m_settings.youTube.trimmed();
    if (address.isEmpty())
        return;
    const quint32 seq = m_youTubeSeq++;
    // An address that already has a query gets the number as one more parameter.
    const QString url =
        address + (address.contains(QLatin1Char('?')) ? QStringLiteral("&seq=%1") : QStringLiteral("?seq=%1")).arg(seq);
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=utf-8"));
    request.setTransferTimeout(kYouTubeTimeoutMs);
    QString caption = text;
    // In the body a newline ends the time line and the text, so breaks within the caption travel
    // as HTML break tags.
    caption.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    const QString body = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"))
        + QLatin1Char('\n') + caption + QLatin1Char('\n');
    QNetworkReply *reply = m_network->post(request, body.toUtf8());
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onYouTubeReply(reply); });
}

void CaptionHub::onYouTubeReply(QNetworkReply *reply)
{
    // The reply is still emitting its finished signal here, so it may only be deleted later.
    reply->deleteLater();
    QString newStatus = tr("Sending");
    if (reply->error() != QNetworkReply::NoError) {
        // The address carries the stream's key in its query: say only what the server answered.
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // A code of 0 means that no HTTP status arrived, for instance after a timeout.
        const QString answer = code > 0 ? QStringLiteral("HTTP %1 %2").arg(code).arg(reason).trimmed()
                                        : tr("no answer (error %1)").arg(int(reply->error()));
        newStatus = tr("YouTube did not take it: %1").arg(answer);
    }
    // Signals only a change, so a run of accepted captions does not emit once for each.
    if (newStatus != m_youTubeStatus) {
        m_youTubeStatus = newStatus;
        emit statusChanged();
    }
}
