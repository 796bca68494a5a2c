// Destinations of a StreamEncoder run: addresses, muxers, the sender threads,
// per-destination queues, time limits and the adaptive bit rate.
#include "studio/engine/streamencoder.h"

#include "studio/app/eventlog.h"
#include "studio/sources/sourceids.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslSocket>
#include <QUrl>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>

namespace {

constexpr qint64 kListenerDeadlineMs = 86400000; // a listener waits a day for its caller
constexpr qint64 kConnectDeadlineMs = 15000;
constexpr qint64 kWriteDeadlineMs = 10000;
constexpr qint64 kTrailerDeadlineMs = 3000;
constexpr qint64 kFragmentMs = 500;     // longest MP4/MOV fragment or Matroska cluster of a file
constexpr qint64 kGraceMs = 3000;       // an open destination's time to write what it holds
constexpr qint64 kRateCheckMs = 1000;
constexpr qint64 kLoweredWaitMs = 3000;
constexpr int kCalmChecksToRaise = 8;
constexpr char kCaBundle[] = "/etc/ssl/certs/ca-certificates.crt";


bool isFileAddress(const QString &address)
{
    return !address.contains(QLatin1String("://"));
}

bool startsWith(const QString &s, const char *prefix)
{
    return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// Servers reached over TLS are checked against the system's certificates.
void addTlsChecks(const QString &address, AVDictionary **options)
{
    if (startsWith(address, "rtmps://") || startsWith(address, "https://")
        || startsWith(address, "rtsps://")) {
        av_dict_set(options, "tls_verify", "1", 0);
        av_dict_set(options, "ca_file", kCaBundle, 0);
    }
}

using IoOpen = int (*)(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **);
std::atomic<IoOpen> g_defaultIoOpen{nullptr};

// Muxers that open their own outputs (HLS playlists and segments over HTTPS)
// get the certificate check on every connection they make.
int verifiedIoOpen(AVFormatContext *s, AVIOContext **pb, const char *url, int flags, AVDictionary **options)
{
    const IoOpen open = g_defaultIoOpen.load();
    const QString address = QString::fromUtf8(url);
    if (!startsWith(address, "https://") && !startsWith(address, "tls://"))
        return open(s, pb, url, flags, options);
    AVDictionary *local = nullptr;
    AVDictionary **dict = options ? options : &local;
    addTlsChecks(QStringLiteral("https://"), dict);
    const int err = open(s, pb, url, flags, dict);
    av_dict_free(&local);
    return err;
}

// FFmpeg's RTSP muxer makes its TLS connection without options, so it cannot
// be told to check the certificate. The server is checked here first against
// the system's certificates; an unknown one is refused before anything is sent.
bool checkServerCertificate(const QString &address, const std::function<bool()> &interrupted, QString &error)
{
    constexpr int kRtspsPort = 322;
    constexpr int kWaitStepMs = 100;
    const QUrl url(address);
    QSslSocket socket;
    socket.connectToHostEncrypted(url.host(), quint16(url.port(kRtspsPort)));
    while (!socket.waitForEncrypted(kWaitStepMs)) {
        if (interrupted()) {
            error = avErrorText(AVERROR_EXIT);
            return false;
        }
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            error = socket.errorString();
            return false;
        }
    }
    socket.abort();
    return true;
}

} // namespace

QString destinationAddress(const EncoderSettings::Destination &destination)
{
    QString url = destination.url.trimmed();
    const QString &key = destination.key;
    if (key.isEmpty())
        return url;
    if (startsWith(url, "srt://")) {
        if (url.contains(QLatin1String("streamid=")))
            return url;
        // In a query the key is percent-encoded, so "&" or "#" in it cannot
        // add options of its own.
        return url + (url.contains(QLatin1Char('?')) ? QLatin1String("&") : QLatin1String("?"))
            + QLatin1String("streamid=") + QString::fromLatin1(QUrl::toPercentEncoding(key));
    }
    if (startsWith(url, "rtmp")) {
        while (url.endsWith(QLatin1Char('/')))
            url.chop(1);
        return url + QLatin1Char('/') + key;
    }
    return url;
}

QString muxerForAddress(const QString &address)
{
    if (startsWith(address, "rtmp"))
        return QStringLiteral("flv");
    if (startsWith(address, "srt://") || startsWith(address, "udp://") || startsWith(address, "tcp://"))
        return QStringLiteral("mpegts");
    if (startsWith(address, "rtp://"))
        return QStringLiteral("rtp_mpegts");
    if (startsWith(address, "rtsp://") || startsWith(address, "rtsps://"))
        return QStringLiteral("rtsp");
    if (address.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive))
        return QStringLiteral("hls");
    return {};
}

QString redactedAddress(const QString &address)
{
    // Platforms put keys under names of their own in queries (an HLS ingest's
    // "cid", for one), so every query value is hidden but those of the
    // transport settings that carry nothing secret. A value runs to the next
    // "&": SRT stream ids begin with "#!::".
    static const QStringList harmless{"mode",    "latency",  "pkt_size", "pbkeylen",   "listen",
                                      "timeout", "transtype", "ttl",     "buffer_size", "maxbw",
                                      "file",    "copy"};
    static const QRegularExpression query(QStringLiteral("([?&])([^=&#]*)=([^&]*)"));
    QString out;
    qsizetype from = 0;
    for (auto it = query.globalMatch(address); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool shown = harmless.contains(m.captured(2), Qt::CaseInsensitive);
        out += address.mid(from, m.capturedStart() - from) + m.captured(1) + m.captured(2) + QLatin1Char('=')
            + (shown ? m.captured(3) : QStringLiteral("***"));
        from = m.capturedEnd();
    }
    out += address.mid(from);
    static const QRegularExpression userInfo(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.-]*://)[^/@]*@"));
    out.replace(userInfo, QStringLiteral("\\1***@"));
    if (startsWith(out, "rtmp")) {
        // rtmp://host/app/<key>: everything after the application is the key.
        const int schemeEnd = int(out.indexOf(QLatin1String("://"))) + 3;
        const int appStart = int(out.indexOf(QLatin1Char('/'), schemeEnd));
        const int keyStart = appStart < 0 ? -1 : int(out.indexOf(QLatin1Char('/'), appStart + 1));
        if (keyStart > 0 && keyStart + 1 < out.size())
            out = out.left(keyStart + 1) + QLatin1String("***");
    }
    return out;
}

StreamEncoder::Sender::~Sender()
{
    for (AVPacket *p : packets)
        av_packet_free(&p);
    for (AVPacket *p : heldSound)
        av_packet_free(&p);
    if (muxer) {
        if (!ownIo)
            avio_closep(&muxer->pb);
        avformat_free_context(muxer);
    }
}

void StreamEncoder::startSender(Sender &sender)
{
    sender.thread = std::thread([this, &sender] { destinationLoop(sender); });
}

int StreamEncoder::interruptCheck(void *opaque)
{
    const auto *sender = static_cast<const Sender *>(opaque);
    const StreamEncoder *owner = sender->owner;
    const qint64 now = monotonicMs();
    if (now > sender->deadlineMs.load())
        return 1;
    if (sender->dropped.load())
        return !(sender->opened.load() && now - sender->dropTime.load() <= kGraceMs);
    if (owner->m_stopRequested.load())
        return !(sender->opened.load() && now - owner->m_stopTime.load() <= kGraceMs);
    return 0;
}

bool StreamEncoder::openDestination(Sender &sender, QString &message)
{
    const QString address = destinationAddress(sender.destination);
    const QByteArray address8 = address.toUtf8();
    sender.isFile = isFileAddress(address);
    if (sender.isFile) {
        const QString folder = QFileInfo(address).absolutePath();
        if (!QDir(folder).exists())
            QDir().mkpath(folder);
    }
    const QByteArray muxerName = muxerForAddress(address).toLatin1();
    int err = avformat_alloc_output_context2(&sender.muxer, nullptr,
                                             muxerName.isEmpty() ? nullptr : muxerName.constData(),
                                             address8.constData());
    if (!sender.muxer) {
        message = tr("Unsupported output address (%1).").arg(avErrorText(err));
        return false;
    }
    sender.muxer->interrupt_callback.callback = &StreamEncoder::interruptCheck;
    sender.muxer->interrupt_callback.opaque = &sender;
    const int formatFlags = sender.muxer->oformat->flags;
    sender.inbandHeaders = !(formatFlags & AVFMT_GLOBALHEADER);
    sender.ownIo = formatFlags & AVFMT_NOFILE;
    if (sender.ownIo && sender.muxer->io_open) {
        g_defaultIoOpen = sender.muxer->io_open;
        sender.muxer->io_open = &verifiedIoOpen;
    }

    sender.videoStream = avformat_new_stream(sender.muxer, nullptr);
    sender.audioStream = sender.videoStream ? avformat_new_stream(sender.muxer, nullptr) : nullptr;
    if (!sender.audioStream) {
        message = tr("Unsupported output address (%1).").arg(avErrorText(AVERROR(ENOMEM)));
        return false;
    }
    avcodec_parameters_from_context(sender.videoStream->codecpar, m_videoCodec);
    sender.videoStream->time_base = m_videoCodec->time_base;
    sender.videoStream->avg_frame_rate = m_videoCodec->framerate;
    if (sender.isFile && !m_settings.timecode.isEmpty()) {
        const QByteArray tc = m_settings.timecode.toLatin1();
        av_dict_set(&sender.videoStream->metadata, "timecode", tc.constData(), 0);
        av_dict_set(&sender.muxer->metadata, "timecode", tc.constData(), 0);
    }
    avcodec_parameters_from_context(sender.audioStream->codecpar, m_audioCodec);
    sender.audioStream->time_base = AVRational{1, 48000};

    const bool listener = isListenerAddress(address);
    sender.deadlineMs = monotonicMs() + (listener ? kListenerDeadlineMs : kConnectDeadlineMs);

    if (startsWith(address, "rtsps://")) {
        QString error;
        if (!checkServerCertificate(address, [&] { return interruptCheck(&sender) != 0; }, error)) {
            message = tr("Could not connect to the server: %1").arg(error);
            return false;
        }
    }
    if (!sender.ownIo) {
        AVDictionary *ioOptions = nullptr;
        // An RTMP address on 0.0.0.0 waits for the caller instead of dialling out.
        if (listener && startsWith(address, "rtmp"))
            av_dict_set(&ioOptions, "listen", "1", 0);
        addTlsChecks(address, &ioOptions);
        err = avio_open2(&sender.muxer->pb, address8.constData(), AVIO_FLAG_WRITE,
                         &sender.muxer->interrupt_callback, &ioOptions);
        av_dict_free(&ioOptions);
        if (err < 0) {
            message = sender.isFile ? tr("Could not create the file: %1").arg(avErrorText(err))
                                    : tr("Could not connect to the server: %1").arg(avErrorText(err));
            return false;
        }
    }
    AVDictionary *options = nullptr;
    const QString lower = address.toLower();
    const char *formatName = sender.muxer->oformat->name;
    if (sender.isFile && (lower.endsWith(QLatin1String(".mp4")) || lower.endsWith(QLatin1String(".mov")))) {
        // Short fragments, each on disk when complete: a recording cut short
        // (even by SIGKILL) keeps all but its last half second.
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set_int(&options, "frag_duration", kFragmentMs * 1000, 0);
        sender.flushFragments = true;
    } else if (sender.isFile && std::strcmp(formatName, "matroska") == 0) {
        av_dict_set_int(&options, "cluster_time_limit", kFragmentMs, 0);
        sender.flushFragments = true;
    }
    if (std::strcmp(formatName, "rtsp") == 0)
        av_dict_set(&options, "rtsp_transport", "tcp", 0);
    if (std::strcmp(formatName, "hls") == 0) {
        av_dict_set(&options, "hls_time", "2", 0);
        av_dict_set(&options, "hls_list_size", "6", 0);
        av_dict_set(&options, "hls_flags", "delete_segments+independent_segments", 0);
    }
    err = avformat_write_header(sender.muxer, &options);
    av_dict_free(&options);
    if (err < 0) {
        message = sender.isFile ? tr("Could not start the file: %1").arg(avErrorText(err))
                                : tr("The server rejected the stream: %1").arg(avErrorText(err));
        return false;
    }
    sender.headerWritten = true;
    return true;
}

void StreamEncoder::destinationLoop(Sender &sender)
{
    emit destinationChanged(sender.index, Connecting, QString());
    QString message;
    bool ok = openDestination(sender, message);
    if (ok) {
        sender.opened = true;
        {
            std::lock_guard lock(sender.mutex);
            sender.connected = true;
        }
        {
            std::lock_guard lock(m_stateMutex);
            ++m_connectedCount;
            m_wake.notify_all();
        }
        emit destinationChanged(sender.index, Live, QString());
        for (;;) {
            AVPacket *packet = nullptr;
            {
                std::unique_lock lock(sender.mutex);
                sender.wake.wait(lock, [&] { return sender.stopRequested || !sender.packets.empty(); });
                if (sender.packets.empty())
                    break;
                packet = sender.packets.front();
                sender.packets.pop_front();
            }
            ok = writePacket(sender, PacketRef(packet), message);
            if (!ok)
                break;
        }
    }
    if (sender.headerWritten) {
        sender.deadlineMs = monotonicMs() + kTrailerDeadlineMs;
        av_write_trailer(sender.muxer);
        sender.headerWritten = false;
    }
    if (sender.muxer) {
        if (!sender.ownIo)
            avio_closep(&sender.muxer->pb);
        avformat_free_context(sender.muxer);
        sender.muxer = nullptr;
    }
    sender.videoStream = sender.audioStream = nullptr;
    {
        std::lock_guard lock(sender.mutex);
        sender.finished = true;
        for (AVPacket *p : sender.packets)
            av_packet_free(&p);
        sender.packets.clear();
    }
    {
        std::lock_guard lock(m_stateMutex);
        ++m_finishedCount;
        if (!ok && m_firstError.isEmpty() && !sender.dropped.load())
            m_firstError = message;
        m_wake.notify_all();
    }
    if (ok || m_stopRequested.load() || sender.dropped.load())
        emit destinationChanged(sender.index, Idle, QString());
    else
        emit destinationChanged(sender.index, Failed, message);
}

void StreamEncoder::queuePacket(Sender &sender, const AVPacket &packet)
{
    const bool video = packet.stream_index == 0;
    const bool keyVideo = video && (packet.flags & AV_PKT_FLAG_KEY);
    const AVRational tb = video ? m_videoCodec->time_base : m_audioCodec->time_base;
    const size_t limit = size_t(m_settings.fps + 50) * 4;
    std::lock_guard lock(sender.mutex);
    if (!sender.connected || sender.finished || sender.stopRequested)
        return;
    if (sender.packets.size() >= limit) {
        for (AVPacket *p : sender.packets)
            av_packet_free(&p);
        sender.packets.clear();
        sender.waitKeyFrame = true;
        ++sender.overflows;
    }
    if (sender.waitKeyFrame) {
        if (!keyVideo) {
            // The encoder hands out its first picture well after the sound of
            // that time (look-ahead), so sound is held until the key frame
            // says where the destination starts.
            if (!video)
                holdSound(sender, packet);
            return;
        }
        sender.waitKeyFrame = false;
        if (!sender.haveBase) {
            sender.baseUs = av_rescale_q(packet.pts, tb, AVRational{1, 1000000});
            sender.haveBase = true;
        }
        const int64_t keyUs = av_rescale_q(packet.pts, tb, AVRational{1, 1000000});
        enqueue(sender, packet, tb);
        const AVRational soundTb = m_audioCodec->time_base;
        for (AVPacket *held : sender.heldSound) {
            if (av_rescale_q(held->pts, soundTb, AVRational{1, 1000000}) >= keyUs)
                enqueue(sender, *held, soundTb);
            av_packet_free(&held);
        }
        sender.heldSound.clear();
        sender.wake.notify_one();
        return;
    }
    if (enqueue(sender, packet, tb))
        sender.wake.notify_one();
}

void StreamEncoder::holdSound(Sender &sender, const AVPacket &packet)
{
    // About four seconds of sound: more than any encoder's delay.
    constexpr size_t kHeldSoundLimit = 200;
    if (sender.heldSound.size() >= kHeldSoundLimit) {
        av_packet_free(&sender.heldSound.front());
        sender.heldSound.pop_front();
    }
    if (AVPacket *clone = av_packet_clone(&packet))
        sender.heldSound.push_back(clone);
}

bool StreamEncoder::enqueue(Sender &sender, const AVPacket &packet, AVRational tb)
{
    const int64_t offset = av_rescale_q(sender.baseUs, AVRational{1, 1000000}, tb);
    if (packet.pts < offset)
        return false;
    AVPacket *clone = av_packet_clone(&packet);
    if (!clone)
        return false;
    clone->pts -= offset;
    if (clone->dts != AV_NOPTS_VALUE)
        clone->dts -= offset;
    sender.packets.push_back(clone);
    return true;
}

QString StreamEncoder::writeFailure(const Sender &sender, int error) const
{
    if (sender.isFile)
        return tr("Could not write the file: %1").arg(avErrorText(error));
    // A write that the deadline cut short means the server took nothing for
    // that long; the library's "Immediate exit requested" says nothing to the
    // operator and goes to the event log only.
    if (error == AVERROR_EXIT && monotonicMs() > sender.deadlineMs.load()) {
        logEvent(1, QStringLiteral("engine"),
                 QStringLiteral("%1: %2").arg(redactedAddress(destinationAddress(sender.destination)),
                                              avErrorText(error)));
        return tr("The server stopped receiving the stream.");
    }
    return tr("The connection was lost: %1").arg(avErrorText(error));
}

bool StreamEncoder::writePacket(Sender &sender, PacketRef packet, QString &message)
{
    const bool video = packet->stream_index == 0;
    if (video && sender.inbandHeaders && (packet->flags & AV_PKT_FLAG_KEY)
        && m_videoCodec->extradata_size > 0) {
        PacketRef joined(av_packet_alloc());
        if (joined && av_new_packet(joined.get(), m_videoCodec->extradata_size + packet->size) == 0) {
            std::memcpy(joined->data, m_videoCodec->extradata, size_t(m_videoCodec->extradata_size));
            std::memcpy(joined->data + m_videoCodec->extradata_size, packet->data, size_t(packet->size));
            av_packet_copy_props(joined.get(), packet.get());
            joined->stream_index = packet->stream_index;
            packet = std::move(joined);
        }
    }
    AVStream *stream = video ? sender.videoStream : sender.audioStream;
    av_packet_rescale_ts(packet.get(), video ? m_videoCodec->time_base : m_audioCodec->time_base,
                         stream->time_base);
    packet->stream_index = stream->index;
    sender.deadlineMs = monotonicMs() + kWriteDeadlineMs;
    const int err = av_interleaved_write_frame(sender.muxer, packet.get());
    if (err < 0) {
        message = writeFailure(sender, err);
        return false;
    }
    // These muxers put nothing out between fragments, so bytes waiting in the
    // output's buffer are the end of a fragment that has just been completed.
    AVIOContext *pb = sender.muxer->pb;
    if (sender.flushFragments && pb && pb->buf_ptr != pb->buffer) {
        avio_flush(pb);
        if (pb->error < 0) {
            message = writeFailure(sender, pb->error);
            return false;
        }
    }
    return true;
}

int StreamEncoder::addDestination(const EncoderSettings::Destination &destination)
{
    if (m_state.load() != Live)
        return -1;
    std::lock_guard lock(m_sendersMutex);
    if (!m_acceptingSenders)
        return -1;
    auto sender = std::make_unique<Sender>();
    sender->owner = this;
    sender->index = int(m_senders.size());
    sender->destination = destination;
    {
        std::lock_guard stateLock(m_stateMutex);
        ++m_expectedSenders;
    }
    m_senders.push_back(std::move(sender));
    startSender(*m_senders.back());
    return m_senders.back()->index;
}

void StreamEncoder::dropDestination(int index)
{
    std::lock_guard lock(m_sendersMutex);
    if (index < 0 || index >= int(m_senders.size()))
        return;
    Sender &sender = *m_senders[size_t(index)];
    sender.dropTime = monotonicMs();
    sender.dropped = true;
    std::lock_guard senderLock(sender.mutex);
    sender.stopRequested = true;
    sender.wake.notify_all();
}

bool AdaptiveRate::check(qint64 now, int backlog, int fps)
{
    if (now < nextCheckMs)
        return false;
    nextCheckMs = now + kRateCheckMs;
    const int perSecond = fps + 50;
    int rate = current;
    if (backlog > perSecond / 2) {
        rate = std::max(2 * ceiling / 5, 3 * current / 4);
        nextCheckMs = now + kLoweredWaitMs;
        calmChecks = 0;
    } else if (backlog >= perSecond / 10) {
        calmChecks = 0;
    } else if (++calmChecks >= kCalmChecksToRaise) {
        rate = std::min(current + std::max(current / 10, 1), ceiling);
        calmChecks = 0;
    }
    current = rate;
    return true;
}

int StreamEncoder::destinationOverflows(int index)
{
    std::lock_guard lock(m_sendersMutex);
    if (index < 0 || index >= int(m_senders.size()))
        return 0;
    return m_senders[size_t(index)]->overflows.load();
}

void StreamEncoder::adaptBitrate()
{
    const qint64 now = monotonicMs();
    if (!m_settings.adaptive || now < m_rate.nextCheckMs)
        return;
    size_t backlog = 0;
    {
        std::lock_guard lock(m_sendersMutex);
        for (auto &sender : m_senders) {
            if (isFileAddress(sender->destination.url))
                continue;
            std::lock_guard senderLock(sender->mutex);
            if (sender->connected && !sender->finished)
                backlog = std::max(backlog, sender->packets.size());
        }
    }
    m_rate.check(now, int(backlog), m_settings.fps);
    const int rate = m_rate.current;
    if (rate != m_currentKbps.load()) {
        m_currentKbps = rate;
        m_videoCodec->bit_rate = qint64(rate) * 1000;
        m_videoCodec->rc_max_rate = qint64(rate) * 1000;
        m_videoCodec->rc_buffer_size = rate * 1000;
    }
}
