#include "studio/sources/networkinput.h"

#include "common/openfailure.h"

#include "studio/sources/frameconvert.h"
#include "studio/sources/mediadecoder.h"
#include "studio/sources/rtmpgate.h"
#include "studio/sources/sourceids.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::atomic<QString (*)(const QString &)> g_redact {nullptr};
std::once_flag g_logOnce;

void studioLog(void *avcl, int level, const char *format, va_list args)
{
    if (level > av_log_get_level())
        return;
    static thread_local int prefix = 1;
    char line[2048];
    av_log_format_line2(avcl, level, format, args, line, sizeof line, &prefix);
    const auto redact = g_redact.load();
    if (!redact) {
        std::fputs(line, stderr);
        return;
    }
    std::fputs(redact(QString::fromUtf8(line)).toUtf8().constData(), stderr);
}

// Whether a TCP socket listens on the port, from the kernel's socket tables.
// FFmpeg's single-peer listener closes its listening socket once it accepts a
// peer. Looked up, never bound: a probe bound to the port would make the
// listener's own listen() fail whenever the two met.
bool tcpPortListening(int port)
{
    const QByteArray wanted = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the column names
        while (!file.atEnd()) {
            // "sl local_address rem_address st ...": the local port after the colon, state 0A is LISTEN.
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() > 3 && fields.at(3) == "0A" && fields.at(1).endsWith(wanted))
                return true;
        }
    }
    return false;
}

// How often a listener waiting for its peer looks at its port.
constexpr qint64 kPortLookMs = 200;
// Notices of senders turned away: the first at once, then at most one a
// minute counting the others, so peers that knock again and again cannot
// flood the event log.
constexpr qint64 kNoticeGapMs = 60000;
constexpr int kIoBufferBytes = 64 * 1024;

// A listener's RTMP stream key: the last part of its path, none without one.
QString listenerKey(const QUrl &url)
{
    const QString path = url.path();
    return path.count(QLatin1Char('/')) >= 2 ? path.section(QLatin1Char('/'), -1) : QString();
}

struct NoticeTally
{
    qint64 last = -1;
    int pending = 0;
};

// What the demuxer reads from a camera that published to the gate.
struct PublisherInput
{
    RtmpPublisher *publisher = nullptr;
    std::function<bool()> interrupted;
};

int readPublisher(void *opaque, uint8_t *buffer, int size)
{
    auto *in = static_cast<PublisherInput *>(opaque);
    return in->publisher->read(buffer, size, in->interrupted, NetworkInput::kPeerSilentMs);
}

} // namespace

QString maskedNetworkAddress(const QString &address)
{
    QUrl url(address.trimmed());
    if (!url.password().isEmpty())
        url.setPassword(QStringLiteral("****"));
    QString text = url.toString();
    static const QRegularExpression secret(QStringLiteral("(passphrase|streamid)=[^&]*"));
    text.replace(secret, QStringLiteral("\\1=****"));
    // rtmp://host/app/<key>, the studio's own listener or another server.
    if (text.startsWith(QLatin1String("rtmp")) && url.path().count(QLatin1Char('/')) >= 2)
        text = text.section(QLatin1Char('/'), 0, 3) + QLatin1Char('/') + QStringLiteral("****");
    return text;
}

void installFfmpegLog(QString (*redact)(const QString &line))
{
    std::call_once(g_logOnce, [] { av_log_set_callback(studioLog); });
    if (redact)
        g_redact = redact;
}

int NetworkInput::nextRetryMs(int previousMs, bool deliveredPictures)
{
    if (deliveredPictures || previousMs <= 0)
        return kFirstRetryMs;
    return qMin(previousMs * 2, kMaxRetryMs);
}

NetworkInput::NetworkInput(const QString &address, Handlers handlers)
    : m_address(address)
    , m_handlers(std::move(handlers))
{
    m_thread = std::thread([this] { run(); });
}

NetworkInput::~NetworkInput()
{
    stop();
}

void NetworkInput::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_handlers = {};
}

bool NetworkInput::waitOrStop(int ms)
{
    for (int waited = 0; waited < ms && !m_stop; waited += kWaitStepMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
    return !m_stop;
}

void NetworkInput::run()
{
    const bool sdp = isSdpAddress(m_address);
    QString target = m_address.trimmed();
    // FFmpeg's own listener forms count too: a peer may hold any of them.
    const bool listener = isListenerAddress(m_address) || QUrlQuery(QUrl(target)).hasQueryItem(QStringLiteral("listen"));
    QMap<QString, QString> options;
    QString protocol;
    bool tcpListener = false;
    std::unique_ptr<RtmpGate> gate;
    const int port = QUrl(target).port();
    if (sdp) {
        target = nmosReceiverSdp(m_address);
        options.insert(QStringLiteral("protocol_whitelist"), QStringLiteral("file,udp,rtp,crypto,data"));
    } else {
        const QString scheme = QUrl(target).scheme().toLower();
        protocol = scheme.toUpper();
        // What a stream may reach: never local files, even when a remote
        // playlist or description names them.
        options.insert(QStringLiteral("protocol_whitelist"),
                       QStringLiteral("rtsp,rtsps,srt,rtmp,rtmps,rtmpt,rtmpts,udp,rtp,srtp,tcp,tls,http,https,"
                                      "httpproxy,hls,crypto,data"));
        if (scheme == QLatin1String("rtmp") && listener && port > 0) {
            // The studio's own accepting side: FFmpeg's listener takes one
            // peer at a time and any stream name.
            const QUrl url(target);
            gate = std::make_unique<RtmpGate>(url.host(), quint16(port), listenerKey(url), kPeerDeadlineMs);
        } else if (listener) {
            // Reads of the peer's connection give up after this much silence.
            options.insert(QStringLiteral("rw_timeout"), QString::number(qint64(kPeerSilentMs) * 1000));
            tcpListener = scheme != QLatin1String("srt");
        }
        if (scheme == QLatin1String("rtsp") || scheme == QLatin1String("rtsps"))
            options.insert(QStringLiteral("rtsp_flags"), QStringLiteral("prefer_tcp"));
    }

    std::atomic<qint64> activity {0};
    std::atomic<bool> opened {false};
    QElapsedTimer clock;
    clock.start();
    // Of the current attempt: whether the port was seen listening, when a
    // peer took it, and whether that peer was dropped.
    bool sawListening = false;
    qint64 peerSince = -1;
    qint64 lookedAt = -kPortLookMs;
    bool tooSlow = false;
    // The decoder being opened: once its input is open the peer has published,
    // and reading the stream's first pictures (a late key frame) takes its time.
    const MediaDecoder *opening = nullptr;
    const auto peerTooSlow = [&] {
        if (opening && opening->isOpen())
            return false;
        const qint64 now = clock.elapsed();
        if (peerSince < 0 && now - lookedAt >= kPortLookMs) {
            lookedAt = now;
            if (tcpPortListening(port))
                sawListening = true;
            else if (sawListening)
                peerSince = now;
        }
        return peerSince >= 0 && now - peerSince > kPeerDeadlineMs;
    };
    // The open stream fell silent: what its decoder still gives out is old.
    bool stalled = false;
    const auto interrupted = [&]() -> bool {
        if (m_stop || tooSlow)
            return true;
        const qint64 idle = clock.elapsed() - activity;
        if (opened) {
            stalled = stalled || idle > kStallMs;
            return stalled;
        }
        if (tcpListener && port > 0 && peerTooSlow()) {
            tooSlow = true;
            return true;
        }
        return !listener && idle > kConnectMs;
    };

    bool lastStateKnown = false;
    bool lastState = false;
    const auto report = [&](bool present) {
        if (lastStateKnown && lastState == present)
            return;
        lastStateKnown = true;
        lastState = present;
        if (m_handlers.onConnection)
            m_handlers.onConnection(present);
    };

    NoticeTally wrongKeys, drops, seconds;
    // `text` says it for one, or for the number given.
    const auto tell = [&](NoticeTally &tally, int count, const std::function<QString(int)> &text) {
        tally.pending += count;
        const qint64 now = clock.elapsed();
        if (tally.pending == 0 || (tally.last >= 0 && now - tally.last < kNoticeGapMs))
            return;
        tally.last = now;
        if (m_handlers.onRefused)
            m_handlers.onRefused(text(tally.pending));
        tally.pending = 0;
    };
    const auto tellDropped = [&](int count, int withinMs) {
        m_dropped += count;
        tell(drops, count, [&](int n) {
            return n == 1 ? QStringLiteral("port %1: a peer that did not start sending within %2 s was dropped")
                                .arg(port)
                                .arg(withinMs / 1000)
                          : QStringLiteral("port %1: %2 peers that did not start sending within %3 s were dropped")
                                .arg(port)
                                .arg(n)
                                .arg(withinMs / 1000);
        });
    };
    // What the gate turned away since the last look.
    const auto tellGate = [&] {
        const RtmpGate::Tally t = gate->takeTally();
        m_refused += t.wrongKey + t.secondOne;
        tell(wrongKeys, t.wrongKey, [&](int n) {
            return n == 1 ? QStringLiteral("port %1: a sender with another stream key was turned away").arg(port)
                          : QStringLiteral("port %1: %2 senders with another stream key were turned away").arg(port).arg(n);
        });
        tell(seconds, t.secondOne, [&](int n) {
            return n == 1 ? QStringLiteral("port %1: a second sender was turned away while a camera was sending").arg(port)
                          : QStringLiteral("port %1: %2 more senders were turned away while a camera was sending")
                                .arg(port)
                                .arg(n);
        });
        tellDropped(t.dropped, kPeerDeadlineMs);
    };

    int retryMs = 0;
    int broken = 0;
    FrameConverter converter;
    while (!m_stop) {
        ++m_attempts;
        MediaDecoder decoder;
        bool delivered = false;
        activity = clock.elapsed();
        opened = false;
        sawListening = false;
        peerSince = -1;
        lookedAt = -kPortLookMs;
        tooSlow = false;
        opening = &decoder;
        bool wasOpened = false;
        bool inputOpen = false;
        QString error;
        std::unique_ptr<RtmpPublisher> publisher;
        PublisherInput publisherInput;
        av::IoContext io;
        if (!sdp && target.isEmpty()) {
            // nothing to open; fall through to the retry wait
        } else if (gate) {
            if (gate->isListening() || gate->listen(&error)) {
                while (!m_stop && !publisher) {
                    publisher = gate->take(kWaitStepMs);
                    tellGate();
                }
            }
            if (publisher) {
                gate->setBusy(true);
                activity = clock.elapsed();
                publisherInput.publisher = publisher.get();
                publisherInput.interrupted = interrupted;
                io.reset(avio_alloc_context(static_cast<unsigned char *>(av_malloc(kIoBufferBytes)), kIoBufferBytes, 0,
                                            &publisherInput, readPublisher, nullptr, nullptr));
                if (io) {
                    decoder.setCustomInput(io.get());
                    decoder.setInputFormat("flv");
                    inputOpen = decoder.open(QStringLiteral("rtmp"), {}, interrupted, &error);
                }
            }
        } else {
            inputOpen = decoder.open(target, options, interrupted, &error);
        }
        if (inputOpen) {
            opened = true;
            stalled = false;
            wasOpened = true;
            activity = clock.elapsed();
            const qint64 openedAt = clock.elapsed();
            qint64 lastInfo = openedAt;
            StreamInfo info;
            info.protocol = sdp ? (decoder.hasVideo() ? QStringLiteral("ST 2110 / RTP")
                                                      : QStringLiteral("AES67 / ST 2110-30"))
                                : protocol;
            info.videoCodec = decoder.videoCodecName();
            info.audio = decoder.soundText();
            info.frameRate = decoder.nominalRate();
            const int brokenBefore = broken;
            const auto onVideo = [&](const AVFrame *f, qint64) {
                // Pictures drained from a peer gone silent are seconds old:
                // shown now, they would hold the picture past its end.
                if (stalled)
                    return;
                activity = clock.elapsed();
                info.width = f->width;
                info.height = f->height;
                info.pixelFormat = pixelFormatName(f);
                info.color = streamColorText(f);
                info.interlaced = f->interlaced_frame;
                if (m_handlers.onFrame)
                    m_handlers.onFrame(av::shareFrame(f));
                if (m_handlers.onPicture || !m_handlers.onFrame) {
                    const QImage picture = converter.convert(f);
                    if (!picture.isNull() && m_handlers.onPicture)
                        m_handlers.onPicture(picture);
                }
                delivered = true;
                report(true);
            };
            const auto onSound = [&](const float *s, int frames, qint64) {
                if (stalled)
                    return;
                activity = clock.elapsed();
                if (m_handlers.onSound)
                    m_handlers.onSound(s, frames, decoder.soundLanes());
            };
            while (!m_stop) {
                const MediaDecoder::Step st = decoder.step(onVideo, onSound);
                if (st != MediaDecoder::Step::Ok)
                    break;
                activity = clock.elapsed();
                broken = brokenBefore + decoder.brokenCount();
                const qint64 now = clock.elapsed();
                if (gate && now - lastInfo >= 1000)
                    tellGate();
                if (now - lastInfo >= 1000) {
                    lastInfo = now;
                    info.kbps = decoder.bytesRead() * 8 / qMax<qint64>(1, now - openedAt);
                    info.broken = broken;
                    if (m_handlers.onStreamInfo)
                        m_handlers.onStreamInfo(info);
                }
            }
        }
        opening = nullptr;
        decoder.close();
        io.reset();
        const bool publisherSilent = publisher && publisher->timedOut();
        publisher.reset();
        if (gate)
            gate->setBusy(false);
        opened = false;
        if (m_stop)
            break;
        const bool heldUnopened = peerSince >= 0 && !decoder.inputWasOpened();
        if (listener && !wasOpened
            && (tooSlow || heldUnopened || publisherSilent || error == OpenFailure::reason(AVERROR(ETIMEDOUT)))) {
            // A peer took the listener and never got through its handshake, or
            // fell silent: it listens again at once. Failures after that (a
            // stream that cannot be decoded) wait as any other retry.
            tellDropped(1, tooSlow ? kPeerDeadlineMs : kPeerSilentMs);
            retryMs = 0;
            if (!waitOrStop(kWaitStepMs))
                break;
            continue;
        }
        report(false);
        // The gate listens throughout: the next camera is taken at once.
        retryMs = gate && gate->isListening() ? kWaitStepMs : nextRetryMs(retryMs, delivered);
        if (!waitOrStop(retryMs))
            break;
    }
}

std::unique_ptr<NetworkInput> startNetworkInput(const QString &address, NetworkInput::Handlers handlers)
{
    return std::make_unique<NetworkInput>(address, std::move(handlers));
}

void stopNetworkInput(NetworkInput *input)
{
    if (input)
        input->stop();
}
