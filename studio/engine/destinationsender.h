#pragma once

#include "common/avholders.h"
#include "studio/engine/hlsplaylist.h"
#include "studio/engine/packetsink.h"
#include "studio/engine/streamencoder.h"

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// One destination of an encoder run (a stream server, a listening socket or a
// file) on a thread of its own: it opens the destination with an FFmpeg
// muxer, writes the packets it is fed, and closes it at the end. A slow
// destination only harms itself: its queue is emptied when it falls too far
// behind and it resumes at the next key frame.
class DestinationSender : public PacketSink
{
    // Its texts are the encoder's.
    Q_DECLARE_TR_FUNCTIONS(StreamEncoder)
public:
    // The run's streams as the muxer needs them. The codec contexts belong to
    // the encoder and outlive its senders.
    struct Format
    {
        const AVCodecContext *video = nullptr;
        const AVCodecContext *sound = nullptr;
        QString timecode; // written into files when not empty
        QString title;    // written into files when not empty
        int fps = 30;
    };
    // The owner's end of the run: set when it is to end, and the moment from
    // which an open destination has its time to write what it holds.
    struct OwnerStop
    {
        const std::atomic<bool> *requested = nullptr;
        const std::atomic<qint64> *time = nullptr;
    };
    // What the sender reports, from its own thread, with no lock held.
    struct Events
    {
        std::function<void(int index, StreamEncoder::State state, const QString &detail)> changed;
        std::function<void()> opened;
        // `failed`: it ended on an error of its own, not dropped.
        std::function<void(bool failed, const QString &message)> ended;
    };

    DestinationSender(int index, EncoderSettings::Destination destination, Format format, OwnerStop stop,
                      Events events);
    ~DestinationSender() override;
    DestinationSender(const DestinationSender &) = delete;
    DestinationSender &operator=(const DestinationSender &) = delete;

    int index() const { return m_index; }
    bool isNetwork() const;

    // Starts the thread; it connects, then writes what it is fed.
    void start();
    void feed(const AVPacket &packet, Stream stream, AVRational timeBase) override;
    // Ends after writing what it holds.
    void finish();
    // The title a file is to carry, in place of the format's; it takes the
    // one given before its first packet.
    void retitle(const QString &title);
    // The user's drop: ends at once while connecting, else after a short grace.
    void drop();
    void join();
    // Packets waiting to be written; -1 while it takes none (not open, or ended).
    int backlog();
    // Times its queue overflowed and was emptied.
    int overflows() const { return m_overflows.load(); }

private:
    void run();
    bool open(QString *why);
    bool writeHeader(QString *why);
    bool write(av::Packet packet, QString *why);
    QString writeFailure(int error) const;
    void holdSound(const AVPacket &packet, AVRational timeBase);
    bool enqueue(const AVPacket &packet, Stream stream, AVRational timeBase);
    static int interruptCheck(void *sender);
    static int ioOpen(AVFormatContext *s, AVIOContext **pb, const char *url, int flags, AVDictionary **options);
    static int ioClose(AVFormatContext *s, AVIOContext *pb);
    void dropPlaylistWrites();

    const int m_index;
    const EncoderSettings::Destination m_destination;
    const Format m_format;
    const OwnerStop m_stop;
    const Events m_events;
    std::thread m_thread;

    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<av::Packet> m_packets;
    std::deque<av::Packet> m_heldSound; // sound waiting for the key frame it starts at
    bool m_stopRequested = false;
    bool m_finished = false;
    bool m_connected = false;
    bool m_waitKeyFrame = true;
    bool m_haveBase = false;
    qint64 m_baseUs = 0;
    QString m_lateTitle;

    // Read by the interrupt check inside blocking calls.
    std::atomic<bool> m_dropped{false};
    std::atomic<qint64> m_dropTime{0};
    std::atomic<bool> m_opened{false};
    std::atomic<qint64> m_deadlineMs{0};
    std::atomic<int> m_overflows{0};

    // The sender thread's own.
    av::Output m_muxer;
    AVStream *m_videoStream = nullptr;
    AVStream *m_soundStream = nullptr;
    bool m_headerWritten = false;
    bool m_inbandHeaders = false;
    bool m_isFile = false;
    bool m_flushFragments = false; // a fragmented file, written through after each fragment
    // The muxer's own ways to open and close its outputs, which ours wrap.
    int (*m_ioOpen)(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **) = nullptr;
    int (*m_ioClose)(AVFormatContext *, AVIOContext *) = nullptr;
    // HLS playlist versions being written into memory, each with its real output.
    struct PlaylistWrite
    {
        AVIOContext *buffer = nullptr;
        AVIOContext *output = nullptr;
    };
    std::vector<PlaylistWrite> m_playlistWrites;
    HlsPlaylist m_playlist;
};
