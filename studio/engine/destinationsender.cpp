#include "studio/engine/destinationsender.h"

#include "common/logevent.h"
#include "common/openfailure.h"
#include "studio/sources/sourceids.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslSocket>
#include <QUrl>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kListenerDeadlineMs = 86400000; // a listener waits a day for its caller
constexpr qint64 kConnectDeadlineMs = 15000;
constexpr qint64 kWriteDeadlineMs = 10000;
constexpr qint64 kTrailerDeadlineMs = 3000;
constexpr qint64 kFragmentMs = 500;     // longest MP4/MOV fragment or Matroska cluster of a file
constexpr qint64 kGraceMs = 3000;       // an open destination's time to write what it holds
constexpr size_t kHeldSoundLimit = 200; // about four seconds: more than any encoder's delay
constexpr char kCaBundle[] = "/etc/ssl/certs/ca-certificates.crt";
constexpr AVRational kMicroseconds{1, 1000000};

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

bool isPlaylistName(const QString &url)
{
    const QString path = isFileAddress(url) ? url : url.section(QLatin1Char('?'), 0, 0);
    return path.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".m3u8.tmp"), Qt::CaseInsensitive);
}

// The most of an existing playlist that is read back to carry it on.
constexpr qint64 kPlaylistReadLimit = 1 << 20;

// FFmpeg's RTSP muxer makes its TLS connection without options, so it cannot
// be told to check the certificate. The server is checked here first against
// the system's certificates; an unknown one is refused before anything is sent.
bool checkServerCertificate(const QString &address, const std::function<bool()> &interrupted, QString *why)
{
    constexpr int kRtspsPort = 322;
    constexpr int kWaitStepMs = 100;
    const QUrl url(address);
    QSslSocket socket;
    socket.connectToHostEncrypted(url.host(), quint16(url.port(kRtspsPort)));
    while (!socket.waitForEncrypted(kWaitStepMs)) {
        if (interrupted()) {
            *why = avErrorText(AVERROR_EXIT);
            return false;
        }
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            *why = socket.errorString();
            return false;
        }
    }
    socket.abort();
    return true;
}

} // namespace

DestinationSender::DestinationSender(int index, EncoderSettings::Destination destination, Format format,
                                     OwnerStop stop, Events events)
    : m_index(index),
      m_destination(std::move(destination)),
      m_format(std::move(format)),
      m_stop(stop),
      m_events(std::move(events))
{
}

DestinationSender::~DestinationSender()
{
    finish();
    join();
}

bool DestinationSender::isNetwork() const
{
    return !isFileAddress(m_destination.url);
}

void DestinationSender::start()
{
    m_thread = std::thread([this] { run(); });
}

void DestinationSender::finish()
{
    std::lock_guard lock(m_mutex);
    m_stopRequested = true;
    m_wake.notify_all();
}

void DestinationSender::retitle(const QString &title)
{
    std::lock_guard lock(m_mutex);
    m_lateTitle = title;
}

void DestinationSender::drop()
{
    m_dropTime = monotonicMs();
    m_dropped = true;
    finish();
}

void DestinationSender::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

int DestinationSender::backlog()
{
    std::lock_guard lock(m_mutex);
    return m_connected && !m_finished ? int(m_packets.size()) : -1;
}

int DestinationSender::interruptCheck(void *opaque)
{
    const auto *sender = static_cast<const DestinationSender *>(opaque);
    const qint64 now = monotonicMs();
    if (now > sender->m_deadlineMs.load())
        return 1;
    if (sender->m_dropped.load())
        return !(sender->m_opened.load() && now - sender->m_dropTime.load() <= kGraceMs);
    if (sender->m_stop.requested->load())
        return !(sender->m_opened.load() && now - sender->m_stop.time->load() <= kGraceMs);
    return 0;
}

// Muxers that open their own outputs (HLS playlists and segments over HTTPS)
// get the certificate check on every connection they make. An HLS playlist is
// written into memory and goes out, continued as a live list must be, when the
// muxer closes it; segments go out as they are.
int DestinationSender::ioOpen(AVFormatContext *s, AVIOContext **pb, const char *url, int flags,
                              AVDictionary **options)
{
    auto *sender = static_cast<DestinationSender *>(s->opaque);
    const QString address = QString::fromUtf8(url);
    AVDictionary *local = nullptr;
    AVDictionary **dict = options ? options : &local;
    if (startsWith(address, "https://") || startsWith(address, "tls://"))
        addTlsChecks(QStringLiteral("https://"), dict);
    int err = sender->m_ioOpen(s, pb, url, flags, dict);
    av_dict_free(&local);
    if (err < 0 || !(flags & AVIO_FLAG_WRITE) || !isPlaylistName(address))
        return err;
    AVIOContext *buffer = nullptr;
    err = avio_open_dyn_buf(&buffer);
    if (err < 0) {
        sender->m_ioClose(s, *pb);
        *pb = nullptr;
        return err;
    }
    sender->m_playlistWrites.push_back({buffer, *pb});
    *pb = buffer;
    return 0;
}

int DestinationSender::ioClose(AVFormatContext *s, AVIOContext *pb)
{
    auto *sender = static_cast<DestinationSender *>(s->opaque);
    auto &writes = sender->m_playlistWrites;
    const auto it = std::find_if(writes.begin(), writes.end(), [pb](const PlaylistWrite &w) { return w.buffer == pb; });
    if (it == writes.end())
        return sender->m_ioClose(s, pb);
    AVIOContext *output = it->output;
    writes.erase(it);
    uint8_t *data = nullptr;
    const int size = avio_close_dyn_buf(pb, &data);
    const QByteArray text = sender->m_playlist.continued(QByteArray(reinterpret_cast<const char *>(data), size));
    av_free(data);
    avio_write(output, reinterpret_cast<const unsigned char *>(text.constData()), int(text.size()));
    avio_flush(output);
    const int writeError = output->error;
    const int err = sender->m_ioClose(s, output);
    return writeError < 0 ? writeError : err;
}

// A playlist the muxer left open (it failed on the way) is let go with the muxer.
void DestinationSender::dropPlaylistWrites()
{
    for (PlaylistWrite &w : m_playlistWrites) {
        uint8_t *data = nullptr;
        avio_close_dyn_buf(w.buffer, &data);
        av_free(data);
        avio_closep(&w.output);
    }
    m_playlistWrites.clear();
}

bool DestinationSender::open(QString *why)
{
    const QString address = destinationAddress(m_destination);
    const QByteArray address8 = address.toUtf8();
    m_isFile = isFileAddress(address);
    if (m_isFile) {
        const QString folder = QFileInfo(address).absolutePath();
        if (!QDir(folder).exists())
            QDir().mkpath(folder);
    }
    const QByteArray muxerName = muxerForAddress(address).toLatin1();
    AVFormatContext *context = nullptr;
    int err = avformat_alloc_output_context2(&context, nullptr,
                                             muxerName.isEmpty() ? nullptr : muxerName.constData(),
                                             address8.constData());
    m_muxer.reset(context);
    if (!m_muxer) {
        *why = tr("Unsupported output address (%1).").arg(avErrorText(err));
        return false;
    }
    AVFormatContext *muxer = m_muxer.get();
    muxer->interrupt_callback.callback = &DestinationSender::interruptCheck;
    muxer->interrupt_callback.opaque = this;
    const int formatFlags = muxer->oformat->flags;
    m_inbandHeaders = !(formatFlags & AVFMT_GLOBALHEADER);
    const bool ownIo = formatFlags & AVFMT_NOFILE; // the muxer opens its own outputs
    if (ownIo && muxer->io_open && muxer->io_close2) {
        m_ioOpen = muxer->io_open;
        m_ioClose = muxer->io_close2;
        muxer->opaque = this; // inner muxers (the segments') are given it too
        muxer->io_open = &DestinationSender::ioOpen;
        muxer->io_close2 = &DestinationSender::ioClose;
    }

    m_videoStream = avformat_new_stream(muxer, nullptr);
    m_soundStream = m_videoStream ? avformat_new_stream(muxer, nullptr) : nullptr;
    if (!m_soundStream) {
        *why = tr("Unsupported output address (%1).").arg(avErrorText(AVERROR(ENOMEM)));
        return false;
    }
    avcodec_parameters_from_context(m_videoStream->codecpar, m_format.video);
    m_videoStream->time_base = m_format.video->time_base;
    m_videoStream->avg_frame_rate = m_format.video->framerate;
    if (m_isFile && !m_format.timecode.isEmpty()) {
        const QByteArray tc = m_format.timecode.toLatin1();
        av_dict_set(&m_videoStream->metadata, "timecode", tc.constData(), 0);
        av_dict_set(&muxer->metadata, "timecode", tc.constData(), 0);
    }
    avcodec_parameters_from_context(m_soundStream->codecpar, m_format.sound);
    m_soundStream->time_base = AVRational{1, 48000};
    if (m_isFile) {
        // Other programs show a recording's date and name from these tags.
        const QByteArray created = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1();
        av_dict_set(&muxer->metadata, "creation_time", created.constData(), 0);
        if (!m_format.title.trimmed().isEmpty())
            av_dict_set(&muxer->metadata, "title", m_format.title.trimmed().toUtf8().constData(), 0);
    }

    const bool listener = isListenerAddress(address);
    m_deadlineMs = monotonicMs() + (listener ? kListenerDeadlineMs : kConnectDeadlineMs);

    if (startsWith(address, "rtsps://")) {
        QString error;
        if (!checkServerCertificate(address, [this] { return interruptCheck(this) != 0; }, &error)) {
            *why = tr("Could not connect to the server: %1").arg(error);
            return false;
        }
    }
    if (!ownIo) {
        AVDictionary *ioOptions = nullptr;
        // An RTMP address on 0.0.0.0 waits for the caller instead of dialling out.
        if (listener && startsWith(address, "rtmp"))
            av_dict_set(&ioOptions, "listen", "1", 0);
        addTlsChecks(address, &ioOptions);
        err = avio_open2(&muxer->pb, address8.constData(), AVIO_FLAG_WRITE, &muxer->interrupt_callback,
                         &ioOptions);
        av_dict_free(&ioOptions);
        if (err < 0) {
            *why = m_isFile ? tr("Could not create the file: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Write))
                            : tr("Could not connect to the server: %1")
                                  .arg(OpenFailure::reason(err, OpenFailure::Way::Connect));
            return false;
        }
    }
    // A file begins with its first packet, so that it carries the title
    // given until then (retitle).
    return m_isFile || writeHeader(why);
}

bool DestinationSender::writeHeader(QString *why)
{
    AVFormatContext *muxer = m_muxer.get();
    const QString address = destinationAddress(m_destination);
    if (m_isFile) {
        std::lock_guard lock(m_mutex);
        if (!m_lateTitle.trimmed().isEmpty())
            av_dict_set(&muxer->metadata, "title", m_lateTitle.trimmed().toUtf8().constData(), 0);
    }
    AVDictionary *options = nullptr;
    const QString lower = address.toLower();
    const char *formatName = muxer->oformat->name;
    if (m_isFile && (lower.endsWith(QLatin1String(".mp4")) || lower.endsWith(QLatin1String(".mov")))) {
        // Short fragments, each on disk when complete: a recording cut short
        // (even by SIGKILL) keeps all but its last half second.
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set_int(&options, "frag_duration", kFragmentMs * 1000, 0);
        m_flushFragments = true;
    } else if (m_isFile && std::strcmp(formatName, "matroska") == 0) {
        av_dict_set_int(&options, "cluster_time_limit", kFragmentMs, 0);
        m_flushFragments = true;
    }
    if (std::strcmp(formatName, "rtsp") == 0)
        av_dict_set(&options, "rtsp_transport", "tcp", 0);
    if (std::strcmp(formatName, "hls") == 0) {
        av_dict_set(&options, "hls_time", "2", 0);
        av_dict_set(&options, "hls_list_size", "6", 0);
        // A stream that goes to an address again (Go Live after a stop, a
        // restarted studio) carries on the playlist that is there, so a player
        // or a cache sees one stream. A file's playlist is read back: its
        // sequence and segment names go on, a discontinuity marks the join and
        // the old end tag goes. A server's copy is never asked for (a silent
        // server would hold the start, and its list is not ours to trust): the
        // sequence counts from the clock's seconds, which only grow from run to
        // run, so no segment name comes again, and a discontinuity opens each run.
        if (m_isFile) {
            QFile existing(address);
            const bool carriedOn = existing.open(QIODevice::ReadOnly);
            // What the list published so far, its tags and numbers, is where
            // this run's versions go on from.
            if (carriedOn)
                m_playlist.carryOn(existing.read(kPlaylistReadLimit));
            av_dict_set(&options, "hls_flags",
                        carriedOn ? "delete_segments+independent_segments+append_list"
                                  : "delete_segments+independent_segments",
                        0);
        } else {
            av_dict_set(&options, "hls_flags", "delete_segments+independent_segments+discont_start", 0);
            av_dict_set(&options, "hls_start_number_source", "epoch", 0);
        }
    }
    const int err = avformat_write_header(muxer, &options);
    av_dict_free(&options);
    if (err < 0) {
        *why = m_isFile ? tr("Could not start the file: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Write))
                        : tr("The server rejected the stream: %1")
                              .arg(OpenFailure::reason(err, OpenFailure::Way::Connect));
        return false;
    }
    m_headerWritten = true;
    return true;
}

void DestinationSender::run()
{
    m_events.changed(m_index, StreamEncoder::Connecting, QString());
    QString message;
    bool ok = open(&message);
    if (ok) {
        m_opened = true;
        {
            std::lock_guard lock(m_mutex);
            m_connected = true;
        }
        m_events.opened();
        m_events.changed(m_index, StreamEncoder::Live, QString());
        for (;;) {
            av::Packet packet;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopRequested || !m_packets.empty(); });
                if (m_packets.empty())
                    break;
                packet = std::move(m_packets.front());
                m_packets.pop_front();
            }
            ok = write(std::move(packet), &message);
            if (!ok)
                break;
        }
    }
    if (ok && m_opened && !m_headerWritten) {
        // A file that took no packet is still a file others can open.
        m_deadlineMs = monotonicMs() + kTrailerDeadlineMs;
        ok = writeHeader(&message);
    }
    if (m_headerWritten) {
        m_deadlineMs = monotonicMs() + kTrailerDeadlineMs;
        int err = av_write_trailer(m_muxer.get());
        // A file's end that did not reach the disk (it filled) is a failed recording.
        if (err >= 0 && m_isFile && m_muxer->pb)
            err = m_muxer->pb->error;
        if (err < 0 && m_isFile && ok) {
            ok = false;
            message = writeFailure(err);
        }
        m_headerWritten = false;
    }
    m_muxer.reset();
    dropPlaylistWrites();
    m_videoStream = m_soundStream = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_packets.clear();
        m_heldSound.clear();
    }
    const bool dropped = m_dropped.load();
    m_events.ended(!ok && !dropped, message);
    if (ok || m_stop.requested->load() || dropped)
        m_events.changed(m_index, StreamEncoder::Idle, QString());
    else
        m_events.changed(m_index, StreamEncoder::Failed, message);
}

void DestinationSender::feed(const AVPacket &packet, Stream stream, AVRational timeBase)
{
    const bool video = stream == Stream::Video;
    const bool keyVideo = video && (packet.flags & AV_PKT_FLAG_KEY);
    const size_t limit = size_t(m_format.fps + 50) * 4;
    std::lock_guard lock(m_mutex);
    if (!m_connected || m_finished || m_stopRequested)
        return;
    if (m_packets.size() >= limit) {
        m_packets.clear();
        m_waitKeyFrame = true;
        ++m_overflows;
    }
    if (m_waitKeyFrame) {
        if (!keyVideo) {
            // The encoder hands out its first picture well after the sound of
            // that time (look-ahead), so sound is held until the key frame
            // says where the destination starts.
            if (!video)
                holdSound(packet, timeBase);
            return;
        }
        m_waitKeyFrame = false;
        const qint64 keyUs = av_rescale_q(packet.pts, timeBase, kMicroseconds);
        if (!m_haveBase) {
            m_baseUs = keyUs;
            m_haveBase = true;
        }
        enqueue(packet, stream, timeBase);
        for (const av::Packet &held : m_heldSound)
            if (av_rescale_q(held->pts, held->time_base, kMicroseconds) >= keyUs)
                enqueue(*held, Stream::Sound, held->time_base);
        m_heldSound.clear();
        m_wake.notify_one();
        return;
    }
    if (enqueue(packet, stream, timeBase))
        m_wake.notify_one();
}

void DestinationSender::holdSound(const AVPacket &packet, AVRational timeBase)
{
    if (m_heldSound.size() >= kHeldSoundLimit)
        m_heldSound.pop_front();
    if (AVPacket *clone = av_packet_clone(&packet)) {
        clone->time_base = timeBase;
        m_heldSound.emplace_back(clone);
    }
}

bool DestinationSender::enqueue(const AVPacket &packet, Stream stream, AVRational timeBase)
{
    // Every destination's times start at 0 at its first key frame.
    const int64_t offset = av_rescale_q(m_baseUs, kMicroseconds, timeBase);
    if (packet.pts < offset)
        return false;
    AVPacket *clone = av_packet_clone(&packet);
    if (!clone)
        return false;
    clone->pts -= offset;
    if (clone->dts != AV_NOPTS_VALUE)
        clone->dts -= offset;
    clone->time_base = timeBase;
    clone->stream_index = stream == Stream::Video ? 0 : 1;
    m_packets.emplace_back(clone);
    return true;
}

QString DestinationSender::writeFailure(int error) const
{
    if (m_isFile)
        return tr("Could not write the file: %1").arg(OpenFailure::reason(error, OpenFailure::Way::Write));
    // A write that the deadline cut short means the server took nothing for
    // that long; the library's "Immediate exit requested" says nothing to the
    // operator and goes to the event log only.
    if (error == AVERROR_EXIT && monotonicMs() > m_deadlineMs.load()) {
        logEvent(LogLevel::Warning, QStringLiteral("engine"),
                 QStringLiteral("%1: %2").arg(redactedAddress(destinationAddress(m_destination)),
                                              avErrorText(error)));
        return tr("The server stopped receiving the stream.");
    }
    return tr("The connection was lost: %1").arg(OpenFailure::reason(error, OpenFailure::Way::Connect));
}

bool DestinationSender::write(av::Packet packet, QString *why)
{
    if (!m_headerWritten) {
        m_deadlineMs = monotonicMs() + kWriteDeadlineMs;
        if (!writeHeader(why))
            return false;
    }
    const bool video = packet->stream_index == 0;
    const AVCodecContext *codec = m_format.video;
    if (video && m_inbandHeaders && (packet->flags & AV_PKT_FLAG_KEY) && codec->extradata_size > 0) {
        // Muxers without global headers (MPEG-TS) get the parameter sets
        // with every key frame.
        av::Packet joined(av_packet_alloc());
        if (joined && av_new_packet(joined.get(), codec->extradata_size + packet->size) == 0) {
            std::memcpy(joined->data, codec->extradata, size_t(codec->extradata_size));
            std::memcpy(joined->data + codec->extradata_size, packet->data, size_t(packet->size));
            av_packet_copy_props(joined.get(), packet.get());
            joined->time_base = packet->time_base;
            joined->stream_index = packet->stream_index;
            packet = std::move(joined);
        }
    }
    AVStream *stream = video ? m_videoStream : m_soundStream;
    av_packet_rescale_ts(packet.get(), packet->time_base, stream->time_base);
    packet->time_base = stream->time_base;
    packet->stream_index = stream->index;
    m_deadlineMs = monotonicMs() + kWriteDeadlineMs;
    const int err = av_interleaved_write_frame(m_muxer.get(), packet.get());
    if (err < 0) {
        *why = writeFailure(err);
        return false;
    }
    // These muxers put nothing out between fragments, so bytes waiting in the
    // output's buffer are the end of a fragment that has just been completed.
    AVIOContext *pb = m_muxer->pb;
    if (m_flushFragments && pb && pb->buf_ptr != pb->buffer) {
        avio_flush(pb);
        if (pb->error < 0) {
            *why = writeFailure(pb->error);
            return false;
        }
    }
    return true;
}
