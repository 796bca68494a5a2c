/*
 * Encodes one run at a time on a thread of its own and works with the destination senders that
 * carry the output. The caller queues pictures with pushFrame; encodeLoop sets up the codecs,
 * starts the senders, waits for a first connection, then encodes each queued picture with its
 * sound until a stop, an error or the end of all senders. Every way out goes through endRun, which
 * stop waits for. The state mutex guards the queue, the sender counts and the end flag, the
 * senders mutex the list of senders, and the sound mutex the chosen sound sources.
 */
#include "studio/engine/streamencoder.h"

#include "common/logevent.h"
#include "common/openfailure.h"
#include "common/redaction.h"
#include "studio/engine/destinationsender.h"
#include "studio/engine/streamencoder_p.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/networkinput.h"

#include <QCoreApplication>
#include <QRegularExpression>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <chrono>
#include <limits>
#include <cstdio>

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
std::once_flag g_networkOnce;
} // namespace

StreamEncoder::StreamEncoder(MixSource sound, QObject *parent)
    : QObject(parent), m_sound(std::move(sound))
{
    qRegisterMetaType<StreamEncoder::State>();
    std::call_once(g_networkOnce, [] {
        avformat_network_init();
        // The library's own messages can name the address being opened.
        installFfmpegLog(redactedText);
    });
}

StreamEncoder::~StreamEncoder()
{
    stop();
    freeCodecs();
}

void StreamEncoder::setContext(std::shared_ptr<const StudioContext> context)
{
    m_context = std::move(context);
}

void StreamEncoder::start(const EncoderSettings &settings)
{
    // Ends and joins a run still going, so that no encoding thread touches what is reset below.
    stop();
    m_settings = settings;
    {
        std::lock_guard lock(m_sendersMutex);
        m_lateTitle.clear();
    }
    // 4:2:0 encoders need even sides; an odd picture loses its last column or row.
    m_codedSize = QSize(settings.size.width() & ~1, settings.size.height() & ~1);
    if (m_settings.timecode.isEmpty() && m_context && m_context->timecodeProvider)
        m_settings.timecode = m_context->timecodeProvider(m_settings.fps);
    m_stopRequested = false;
    m_framesEncoded = 0;
    m_framesDropped = 0;
    m_framesRepeated = 0;
    m_lastDueMs = -1;
    m_framesRefused = 0;
    m_picturesOut = 0;
    m_refusalLogged = false;
    m_bytesOut = 0;
    m_currentKbps = m_settings.videoKbps;
    m_rate = AdaptiveRate{m_settings.videoKbps, m_settings.videoKbps, 0, 0};
    m_outputName = outputDisplayName(m_settings);
    m_losses.begin(m_outputName, outputSends(m_settings));
    {
        std::lock_guard lock(m_stateMutex);
        m_runEnded = false;
    }
    // Set before the thread runs so that a stop() right after start() sees a run.
    m_state = Connecting;
    m_thread = std::thread([this] { encodeLoop(); });
}

void StreamEncoder::retitle(const QString &title)
{
    std::lock_guard lock(m_sendersMutex);
    m_lateTitle = title;
    for (const std::unique_ptr<DestinationSender> &sender : m_senders)
        sender->retitle(title);
}

// Pictures already queued are still encoded as long as a destination is left. Must not be called
// on the encoding thread, which would then wait for itself. After a run that ended by itself
// m_runEnded is already set and only the join remains.
void StreamEncoder::stop()
{
    // The destinations' time to write what they hold starts once the encoder
    // has handed everything over (endRun): a long queue still being encoded
    // must not cut a recording short.
    m_stopTime = std::numeric_limits<qint64>::max() / 2;
    m_stopRequested = true;
    {
        std::unique_lock lock(m_stateMutex);
        // Notified under the mutex the encoding thread waits with, so that the stop cannot slip in
        // between its test of the flag and its sleep.
        m_wake.notify_all();
        if (m_thread.joinable()
            && !m_runEndedWake.wait_for(lock, std::chrono::milliseconds(kStopLimitMs),
                                        [this] { return m_runEnded; })) {
            // The senders' own deadlines end every blocking call soon after;
            // the wait goes on so nothing is freed under a running thread.
            lock.unlock();
            logEvent(LogLevel::Error, QStringLiteral("engine"),
                     tr("The encoder did not end within %1 s of the stop; still waiting for its "
                        "destinations.")
                         .arg(kStopLimitMs / 1000));
        }
    }
    if (m_thread.joinable())
        m_thread.join();
}

void StreamEncoder::pushFrame(const QImage &picture, qint64 ms, int drawRate, av::SharedFrame decoded)
{
    if (m_state.load() != Live || m_stopRequested.load())
        return;
    if (picture.size() != m_settings.size) {
        ++m_framesRefused;
        if (!m_refusalLogged.exchange(true))
            logEvent(LogLevel::Warning, QStringLiteral("engine"),
                     tr("The encoder takes %1x%2 pictures but was given %3x%4; such pictures are "
                        "left out.")
                         .arg(m_settings.size.width())
                         .arg(m_settings.size.height())
                         .arg(picture.width())
                         .arg(picture.height()));
        return;
    }
    bool dropped = false;
    {
        std::lock_guard lock(m_stateMutex);
        if (!pictureDue(ms, drawRate))
            return;
        // With a full queue the new picture is left out and the queued ones stay. pictureDue has
        // run before this, so only pictures the run would have taken count as dropped.
        dropped = int(m_frames.size()) >= kQueueLimit;
        if (dropped) {
            ++m_framesDropped;
        } else {
            m_frames.push_back({picture, ms, std::move(decoded)});
            m_wake.notify_one();
        }
    }
    // Told outside the queue's lock: the watch may log.
    if (dropped)
        m_losses.lost(ms);
    else
        m_losses.handedOver(ms);
}

void StreamEncoder::missPicture(qint64 ms, int drawRate)
{
    if (m_state.load() != Live || m_stopRequested.load())
        return;
    {
        std::lock_guard lock(m_stateMutex);
        // Moves the schedule on as a real picture would, and keeps pictures the run would have
        // skipped anyway out of the loss count.
        if (!pictureDue(ms, drawRate))
            return;
        ++m_framesDropped;
    }
    m_losses.lost(ms);
}

// Decides whether a picture is one of the run's frames and, if it is, moves the schedule on.
// Called with m_stateMutex held, which guards the due times.
bool StreamEncoder::pictureDue(qint64 ms, int drawRate)
{
    if (ms < m_settings.startMs)
        return false;
    const double period = 1000.0 / m_settings.fps;
    // A second picture within the frame time of the last one (the draw rate
    // just fell from twice the run's) is no frame of its own: taken, it
    // would push every later frame on and the run past its length.
    if (m_lastDueMs >= 0 && double(ms - m_lastDueMs) < kSameFrameShare * period)
        return false;
    if (drawRate > m_settings.fps) {
        // Half a draw interval, so that a slightly early tick still counts. Drawing at 60 for a
        // run of 30 gives 8.3 ms: if the next frame is due at about 1033, a picture at 1017 is
        // left out, while one at 1033 passes and moves the due time on to about 1067.
        const double tolerance = 500.0 / drawRate;
        if (m_nextDueMs > ms + tolerance)
            return false;
        // More than a frame late, the schedule restarts from this picture; otherwise it would stay
        // behind and let too many pictures through until it caught up. In the normal case the
        // period is added to the due time and not to ms, so that jitter does not pile up.
        if (ms - m_nextDueMs > period)
            m_nextDueMs = ms + period;
        else
            m_nextDueMs += period;
    }
    m_lastDueMs = ms;
    return true;
}

QString StreamEncoder::outputName() const
{
    return m_outputName;
}

void StreamEncoder::setBeforeEncode(std::function<void()> hook)
{
    // To be set before start, as the encoding thread reads the hook without a lock.
    m_beforeEncode = std::move(hook);
}

QString StreamEncoder::encoderName() const
{
    std::lock_guard lock(m_stateMutex);
    return m_encoderInUse;
}

QString StreamEncoder::firstError() const
{
    std::lock_guard lock(m_stateMutex);
    return m_firstError;
}

StreamEncoder::Stats StreamEncoder::stats() const
{
    // Each counter is read by itself, so during a run the figures may come from slightly different
    // moments.
    Stats s;
    s.frames = m_framesEncoded.load();
    s.dropped = m_framesDropped.load();
    s.repeated = m_framesRepeated.load();
    s.bytes = m_bytesOut.load();
    s.kbps = m_currentKbps.load();
    s.refused = m_framesRefused.load();
    s.pictures = m_picturesOut.load();
    return s;
}

void StreamEncoder::setSoundSources(const QList<QString> &sources, bool withMicrophones)
{
    QSet<QString> set;
    {
        std::lock_guard lock(m_soundMutex);
        m_settings.soundSources = sources;
        m_settings.withMicrophones = withMicrophones;
        set = QSet<QString>(sources.begin(), sources.end());
    }
    // Without an open mix the choice is only stored; applySoundSources passes it on once the run
    // has opened one.
    const int key = m_mixKey.load();
    if (m_settings.ownSound && key >= 0 && m_sound.updateChannels)
        m_sound.updateChannels(key, set, withMicrophones);
}

void StreamEncoder::applySoundSources()
{
    const int key = m_mixKey.load();
    if (!m_settings.ownSound || key < 0 || !m_sound.setChannels)
        return;
    std::lock_guard lock(m_soundMutex);
    m_sound.setChannels(key,
                        QSet<QString>(m_settings.soundSources.begin(), m_settings.soundSources.end()),
                        m_settings.withMicrophones);
}

void StreamEncoder::closeSound()
{
    // The exchange gives the key to one caller only, so a second close does nothing and
    // setSoundSources finds no mix to change.
    const int key = m_mixKey.exchange(-1);
    if (key >= 0 && m_sound.close)
        m_sound.close(key);
}

void StreamEncoder::encodeLoop()
{
    emit stateChanged(Connecting, QString());
    QString message;
    m_codecs = std::make_unique<Codecs>();
    m_codecs->packet.reset(av_packet_alloc());
    if (!m_codecs->packet || !setupVideo(&message) || !setupAudio(&message)) {
        if (message.isEmpty())
            message = tr("Encoding failed: %1").arg(OpenFailure::reason(AVERROR(ENOMEM), OpenFailure::Way::Encode));
        endRun(false, message);
        return;
    }
    {
        std::lock_guard lock(m_stateMutex);
        // Reset before a sender starts, or the count of one that connects at once would be lost.
        m_connectedCount = m_finishedCount = 0;
        m_firstError.clear();
        m_expectedSenders = int(m_settings.destinations.size());
    }
    {
        std::lock_guard lock(m_sendersMutex);
        for (int i = 0; i < m_settings.destinations.size(); ++i)
            startSender(i, m_settings.destinations.at(i));
        m_acceptingSenders = true;
    }
    {
        std::unique_lock lock(m_stateMutex);
        m_wake.wait(lock, [this] {
            return m_stopRequested.load() || m_connectedCount > 0
                || m_finishedCount == m_expectedSenders;
        });
        if (m_connectedCount == 0) {
            // Nothing has connected: the run is good only if all senders finished without an
            // error, which also holds for an empty destination list (0 of 0). A stop while still
            // connecting can give false here, yet endRun reports Idle for it.
            const bool good = m_finishedCount == m_expectedSenders && m_firstError.isEmpty();
            const QString error = m_firstError;
            // endRun takes this mutex itself, so holding it here would block the thread for good.
            lock.unlock();
            endRun(good, error);
            return;
        }
    }
    m_baseMs = m_settings.startMs > 0 ? m_settings.startMs : monotonicMs();
    m_lastPts = -1;
    m_previous.reset();
    m_samplesRead = m_samplesEncoded = 0;
    m_soundBuffer.clear();
    m_mixKey = m_sound.open ? m_sound.open() : 0;
    applySoundSources();
    m_state = Live;
    emit stateChanged(Live, encoderName());

    bool good = true;
    bool doFlush = true;
    for (;;) {
        QueuedFrame frame;
        {
            std::unique_lock lock(m_stateMutex);
            m_wake.wait(lock, [this] {
                return m_stopRequested.load() || !m_frames.empty()
                    || m_finishedCount == m_expectedSenders;
            });
            // Tested before the queue: with no sender left, the pictures still waiting are given
            // up. After a sender's error the codecs are not flushed either.
            if (m_finishedCount == m_expectedSenders) {
                if (!m_firstError.isEmpty()) {
                    good = false;
                    doFlush = false;
                    message = m_firstError;
                }
                break;
            }
            if (m_frames.empty())
                break; // stop requested, queue drained
            frame = std::move(m_frames.front());
            m_frames.pop_front();
        }
        if (m_settings.startMs > 0 && m_lastPts < 0) {
            // The sound starts with the first picture, not with the run.
            closeSound();
            m_mixKey = m_sound.open ? m_sound.open() : 0;
            applySoundSources();
        }
        if (m_beforeEncode)
            m_beforeEncode();
        adaptBitrate();
        qint64 pts = 0;
        if (!encodeVideo(frame, pts, &message) || (pts >= 0 && !encodeAudio(pts, &message))) {
            good = false;
            doFlush = false;
            break;
        }
        if (pts >= 0)
            ++m_framesEncoded;
    }
    if (doFlush) {
        m_state = Stopping;
        // A null frame puts the encoder into draining, so that the packets it still holds come out
        // in flush. It takes no more frames after that, and the state has already left Live to
        // keep new pictures out.
        avcodec_send_frame(m_codecs->video.get(), nullptr);
        if (!flush(m_codecs->video.get(), &message)) {
            good = false;
        } else {
            avcodec_send_frame(m_codecs->sound.get(), nullptr);
            if (!flush(m_codecs->sound.get(), &message))
                good = false;
        }
    }
    closeSound();
    endRun(good, message);
}

// Runs on the encoding thread. The senders finish and are freed before the codecs go, and
// m_runEnded is set last, because stop takes it to mean that the final state is set and its signal
// sent.
void StreamEncoder::endRun(bool good, const QString &message)
{
    m_stopTime = monotonicMs();
    std::vector<std::unique_ptr<DestinationSender>> senders;
    {
        std::lock_guard lock(m_sendersMutex);
        m_acceptingSenders = false;
        for (auto &sender : m_senders)
            sender->finish();
    }
    // Joined without the senders mutex: a sender may be blocked in
    // dropDestination's path, which takes it.
    for (auto &sender : m_senders)
        sender->join();
    {
        std::lock_guard lock(m_sendersMutex);
        senders.swap(m_senders);
    }
    senders.clear();
    freeCodecs();
    {
        std::lock_guard lock(m_stateMutex);
        m_frames.clear();
    }
    m_losses.end();
    // A run cut off by a stop ends as Idle even after an error, and the message is then not passed
    // on.
    const bool idle = good || m_stopRequested.load();
    m_state = idle ? Idle : Failed;
    if (idle)
        emit stateChanged(Idle, QString());
    else
        emit stateChanged(Failed, message);
    std::lock_guard lock(m_stateMutex);
    m_runEnded = true;
    m_runEndedWake.notify_all();
}
