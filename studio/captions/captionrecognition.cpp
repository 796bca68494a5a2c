// Speech recognition of the programme mix: parts of chunk seconds posted as
// 16 kHz mono WAV files to an OpenAI-compatible transcription endpoint.
#include "studio/captions/captionhub.h"

#include "common/logevent.h"
#include "studio/audio/audiocapture.h"
#include "studio/captions/captionwav.h"
#include "studio/model/studioclock.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kMixRate = 48;              // frames per ms
// At 48 frames per ms this is 20 s, longer than the largest chunk of 15 s, so a part that arrives
// on time fits whole.
constexpr qint64 kMaxPartFrames = 960000; // 20 s
constexpr int kGatherMs = 100;
constexpr unsigned kPartRate = 16000;
constexpr float kSilence = 0.02f;
constexpr int kRecognitionTimeoutMs = 30000;

QString listening()
{
    return CaptionHub::tr("Listening");
}

} // namespace

void CaptionHub::start()
{
    if (isRunning() || !m_audio)
        return;
    if (m_settings.address.trimmed().isEmpty()) {
        m_status = tr("Enter the address of the speech recognition.");
        emit statusChanged();
        return;
    }
    // The reset below gives each run its own time origin: gatherMix() and recognizePart() both
    // count from m_partStart, so the counters and buffer of an earlier run must not carry over.
    m_mixKey = m_audio->openMix();
    m_partStart = now();
    m_lastPartAt = 0;
    m_mixRead = 0;
    m_partMix.clear();
    m_levelSums.clear();
    m_gatherTimer = new QTimer(this);
    m_gatherTimer->setInterval(kGatherMs);
    connect(m_gatherTimer, &QTimer::timeout, this, &CaptionHub::gatherMix);
    m_gatherTimer->start();
    m_partTimer = new QTimer(this);
    m_partTimer->setInterval(m_settings.chunk * 1000);
    connect(m_partTimer, &QTimer::timeout, this, &CaptionHub::recognizePart);
    m_partTimer->start();
    m_status = listening();
    saveSettings();
    logEvent(LogLevel::Info, QStringLiteral("Captions"), tr("Speech recognition started"));
    emit statusChanged();
}

void CaptionHub::stop()
{
    if (!isRunning())
        return;
    // isRunning() tests this pointer, so clearing it is what marks recognition as stopped; replies
    // still on their way then add no line.
    delete m_partTimer;
    m_partTimer = nullptr;
    delete m_gatherTimer;
    m_gatherTimer = nullptr;
    m_partMix = {};
    if (m_audio && m_mixKey >= 0)
        m_audio->closeMix(m_mixKey);
    m_mixKey = -1;
    m_status = tr("Stopped");
    emit statusChanged();
}

void CaptionHub::gatherMix()
{
    if (m_mixKey < 0 || !m_audio)
        return;
    // Frames are reckoned from the clock, not from timer ticks, so a late tick catches up: 250 ms
    // after the start with 4800 frames read, 12000 - 4800 = 7200 are due.
    const qint64 due = (now() - m_partStart) * kMixRate - m_mixRead;
    if (due <= 0)
        return;
    // After a long stall only the newest part's worth is read; the engine
    // moves a reader that fell behind its history forward itself.
    const qint64 frames = std::min(due, kMaxPartFrames);
    // Counts all that was due, even what the cap left out. Adding only the frames read would make
    // later steps chase sound that has been given up.
    m_mixRead += due;
    const size_t had = m_partMix.size();
    m_partMix.resize(had + size_t(frames) * 2);
    m_audio->readMix(m_mixKey, m_partMix.data() + had, int(frames));
    const size_t most = size_t(kMaxPartFrames) * 2;
    if (m_partMix.size() > most)
        m_partMix.erase(m_partMix.begin(), m_partMix.end() - ptrdiff_t(most));
}

void CaptionHub::recognizePart()
{
    // Fetches what came since the last gathering step, so that the end of the part is not padded
    // or left for the next one.
    gatherMix();
    const qint64 elapsed = now() - m_partStart;
    const qint64 frames = std::min((elapsed - m_lastPartAt) * kMixRate, kMaxPartFrames);
    // Moved on before the early returns below: a silent or skipped part is dropped, not joined to
    // the next. With 5 s between calls, frames is 5000 * 48 = 240000.
    m_lastPartAt = elapsed;
    const QString speaker = m_settings.identify ? currentSpeaker() : QString();
    if (frames <= 0 || m_mixKey < 0 || !m_audio)
        return;
    // The part is the last frames gathered, led by silence where fewer were.
    const size_t samples = size_t(frames) * 2;
    if (m_partMix.size() < samples)
        m_partMix.insert(m_partMix.begin(), samples - m_partMix.size(), 0.0f);
    std::vector<float> mono;
    // Where more was gathered than the part needs, the pointer passes over the older surplus at
    // the front.
    const float peak = downmixForRecognition(m_partMix.data() + (m_partMix.size() - samples), frames, mono);
    m_partMix.clear();
    const qint64 n = qint64(mono.size());
    if (peak < kSilence)
        return;
    // Bounds the requests waiting on a slow service; the sound of this part has already been
    // cleared and is lost.
    if (m_inFlight >= kMaxInFlight) {
        m_status = tr("The speech service is slow; a part was skipped.");
        emit statusChanged();
        return;
    }
    QByteArray wav;
    writeWavHeader(wav, kPartRate, 1, unsigned(n * 2));
    wav += floatToPcm16(mono.data(), n);

    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArrayLiteral("form-data; name=\"file\"; filename=\"speech.wav\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("audio/wav"));
    file.setBody(wav);
    multipart->append(file);
    addFormField(multipart, "model", m_settings.model.toUtf8());
    const QString code = m_tracks.constFirst().code;
    // The field takes two letters, so "en-us" is sent as "en"; a shorter code sends no language at
    // all.
    if (code.size() >= 2)
        addFormField(multipart, "language", code.left(2).toUtf8());
    addFormField(multipart, "response_format", "json");

    QNetworkRequest request(QUrl(m_settings.address.trimmed()));
    const QString key = m_settings.key.trimmed();
    if (!key.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setTransferTimeout(kRecognitionTimeoutMs);
    QNetworkReply *reply = m_network->post(request, multipart);
    // Posting does not take ownership, and the body must outlive the upload, so the multipart is
    // freed together with its reply.
    multipart->setParent(reply);
    ++m_inFlight;
    // The speaker is captured with the request, because by the time the answer comes someone else
    // may be talking.
    connect(reply, &QNetworkReply::finished, this, [this, reply, speaker] { onRecognitionReply(reply, speaker); });
}

void CaptionHub::onRecognitionReply(QNetworkReply *reply, const QString &speaker)
{
    reply->deleteLater();
    // Lowered before the outcome is looked at, so a failed request frees its place too.
    --m_inFlight;
    const QByteArray body = reply->readAll();
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    QString newStatus = listening();
    if (reply->error() != QNetworkReply::NoError) {
        const QString message = o.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
        newStatus = tr("Speech recognition failed: %1").arg(message.isEmpty() ? reply->errorString() : message);
    } else {
        QString text = o.value(QStringLiteral("text")).toString().trimmed();
        // Some servers answer in plain text, which parses to an empty object. A body starting with
        // a brace is left out, or raw JSON would go on air as a caption.
        if (text.isEmpty() && !body.trimmed().startsWith('{'))
            text = QString::fromUtf8(body).trimmed();
        if (isRunning() && !text.isEmpty())
            addLine(text, speaker);
    }
    // A repeated failure with the same message is logged once; the next good reply sets the status
    // back to listening.
    if (newStatus != m_status && isRunning()) {
        m_status = newStatus;
        if (newStatus != listening())
            logEvent(LogLevel::Warning, QStringLiteral("Captions"), newStatus);
        emit statusChanged();
    }
}
