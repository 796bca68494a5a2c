// Destinations of a StreamEncoder run: addresses, adding and dropping
// senders, and the adaptive bit rate.
#include "studio/engine/streamencoder.h"

#include "studio/engine/destinationsender.h"
#include "studio/engine/streamencoder_p.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

constexpr qint64 kRateCheckMs = 1000;
constexpr qint64 kLoweredWaitMs = 3000;
// Checks run at least a second apart, so the rate rises at most about once every eight seconds.
constexpr int kCalmChecksToRaise = 8;

bool startsWith(const QString &s, const char *prefix)
{
    return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

// Only SRT and RTMP addresses take the key; with other schemes the trimmed URL comes back without
// it.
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
        // Trailing slashes go first, so "app//" with key "abc" gives "app/abc".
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

// index must equal the position the sender gets in m_senders, because dropDestination and
// destinationOverflows look it up by that number.
void StreamEncoder::startSender(int index, const EncoderSettings::Destination &destination)
{
    DestinationSender::Format format{m_codecs->video.get(), m_codecs->sound.get(), m_settings.timecode,
                                     m_settings.title, m_settings.fps};
    DestinationSender::Events events;
    events.changed = [this](int i, State state, const QString &detail) { emit destinationChanged(i, state, detail); };
    // The counters change under m_stateMutex before the notify, so a thread waiting on m_wake with
    // that mutex cannot miss the change.
    events.opened = [this] {
        std::lock_guard lock(m_stateMutex);
        ++m_connectedCount;
        m_wake.notify_all();
    };
    events.ended = [this](bool failed, const QString &message) {
        std::lock_guard lock(m_stateMutex);
        ++m_finishedCount;
        if (failed && m_firstError.isEmpty())
            m_firstError = message;
        m_wake.notify_all();
    };
    m_senders.push_back(std::make_unique<DestinationSender>(index, destination, std::move(format),
                                                            DestinationSender::OwnerStop{&m_stopRequested, &m_stopTime},
                                                            std::move(events)));
    // Set before start(), so a sender added late does not begin with the title from m_settings
    // alone.
    if (!m_lateTitle.isEmpty())
        m_senders.back()->retitle(m_lateTitle);
    m_senders.back()->start();
}

int StreamEncoder::addDestination(const EncoderSettings::Destination &destination)
{
    if (m_state.load() != Live)
        return -1;
    std::lock_guard lock(m_sendersMutex);
    // The state test above takes no lock; this flag, read under m_sendersMutex, has the last word.
    if (!m_acceptingSenders)
        return -1;
    {
        // Counted before the start, since the sender may end at once and raise m_finishedCount.
        // The block releases m_stateMutex first because the sender's events lock it too.
        std::lock_guard stateLock(m_stateMutex);
        ++m_expectedSenders;
    }
    const int index = int(m_senders.size());
    startSender(index, destination);
    return index;
}

void StreamEncoder::dropDestination(int index)
{
    std::lock_guard lock(m_sendersMutex);
    if (index < 0 || index >= int(m_senders.size()))
        return;
    // The sender stays in the list, so the indices of the others remain valid.
    m_senders[size_t(index)]->drop();
}

// Returns whether a check was due, not whether the rate changed. At 50 fps perSecond is 100: a
// backlog above 50 lowers the rate, 10 to 50 holds it, and below 10 counts as calm.
bool AdaptiveRate::check(qint64 now, int backlog, int fps)
{
    if (now < nextCheckMs)
        return false;
    nextCheckMs = now + kRateCheckMs;
    const int perSecond = fps + 50;
    int rate = current;
    if (backlog > perSecond / 2) {
        // Each step takes a quarter off, down to two fifths of the ceiling: from 6000 it goes
        // 4500, 3375, 2531, 2400.
        rate = std::max(2 * ceiling / 5, 3 * current / 4);
        nextCheckMs = now + kLoweredWaitMs;
        calmChecks = 0;
    } else if (backlog >= perSecond / 10) {
        calmChecks = 0;
    } else if (++calmChecks >= kCalmChecksToRaise) {
        // Adds a tenth but at least 1, as integer division gives 0 below 10; 2400 becomes 2640.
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
    return m_senders[size_t(index)]->overflows();
}

void StreamEncoder::adaptBitrate()
{
    const qint64 now = monotonicMs();
    if (!m_settings.adaptive || now < m_rate.nextCheckMs)
        return;
    int backlog = 0; // files never count
    {
        std::lock_guard lock(m_sendersMutex);
        // The senders share one video encoder, so the network destination with the largest backlog
        // sets the rate for all.
        for (auto &sender : m_senders)
            if (sender->isNetwork())
                backlog = std::max(backlog, sender->backlog());
    }
    m_rate.check(now, backlog, m_settings.fps);
    const int rate = m_rate.current;
    if (rate != m_currentKbps.load()) {
        m_currentKbps = rate;
        AVCodecContext *video = m_codecs->video.get();
        video->bit_rate = qint64(rate) * 1000;
        video->rc_max_rate = qint64(rate) * 1000;
        // The buffer holds one second at the new rate: 4500 kbit/s gives 4,500,000 bits.
        video->rc_buffer_size = rate * 1000;
    }
}
