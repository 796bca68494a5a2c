#pragma once

#include "studio/sources/rtmpsession.h"

#include <QString>

#include <functional>
#include <memory>

class QThread;
class RtmpGateWorker;
struct RtmpGateShared;

// A camera that published under the stream key, taken from the gate: its
// connection and the talk so far (what it sent after publishing included).
class RtmpPublisher
{
public:
    RtmpPublisher(int fd, std::unique_ptr<RtmpSession> session, QByteArray unsent);
    ~RtmpPublisher();
    RtmpPublisher(const RtmpPublisher &) = delete;
    RtmpPublisher &operator=(const RtmpPublisher &) = delete;

    // Up to `size` bytes of the camera's FLV stream, waiting for them; an
    // FFmpeg error code at the end, when `interrupted` says so, or after
    // `silentMs` without a byte from the camera (then timedOut()).
    int read(unsigned char *buffer, int size, const std::function<bool()> &interrupted, int silentMs);
    bool timedOut() const { return m_timedOut; }

private:
    bool flushOutput();

    int m_fd;
    std::unique_ptr<RtmpSession> m_session;
    QByteArray m_unsent;
    QByteArray m_chunk; // what one read from the socket takes
    QByteArray m_flv;
    qsizetype m_flvPos = 0;
    bool m_timedOut = false;
};

// The accepting side of an RTMP receiver, on a thread of its own: any
// number of connections (up to the proving pool's size) are held while they
// go through the handshake and publish, each under a short deadline; only one
// that publishes under the stream key is handed on, so silent or slow peers
// never keep a camera out.
class RtmpGate
{
public:
    // Per peer (an address, an IPv6 /64) and in all, the published cameras
    // the gate hands on at once.
    static constexpr int kPlacesPerPeer = 2;
    static constexpr int kPlaces = 4;

    struct Tally
    {
        int wrongKey = 0;  // turned away for another stream key
        int dropped = 0;   // did not publish within the deadline
        int secondOne = 0; // published while another camera was sending
    };

    RtmpGate(const QString &host, quint16 port, const QString &streamKey, int proveMs);
    ~RtmpGate();
    RtmpGate(const RtmpGate &) = delete;
    RtmpGate &operator=(const RtmpGate &) = delete;

    // Listens (again, when it did not); false with the reason when the port cannot be had.
    bool listen(QString *why);
    bool isListening() const;
    // The next camera that published, waiting up to waitMs.
    std::unique_ptr<RtmpPublisher> take(int waitMs);
    // While a camera is being read, another that publishes is turned away.
    void setBusy(bool busy);
    // What was turned away since the last call.
    Tally takeTally();

private:
    std::shared_ptr<RtmpGateShared> m_shared;
    QThread *m_thread = nullptr;
    RtmpGateWorker *m_worker = nullptr;
};
