#pragma once

#include "common/avholders.h"
#include "studio/sources/sourcesound.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// A network stream received on its own thread with FFmpeg, retried until it is stopped.
class NetworkInput
{
public:
    struct StreamInfo
    {
        QString protocol;    // "SRT", "RTSP", ... or "ST 2110 / RTP", "AES67 / ST 2110-30"
        QString videoCodec;
        QString pixelFormat;
        QString color;      // "SDR BT.709", "PQ (HDR) BT.2020", ...
        QString audio;       // "%1 %2 Hz %3 ch", empty without sound
        int width = 0;
        int height = 0;
        double frameRate = 0;
        qint64 kbps = 0;
        bool interlaced = false;
        int broken = 0;      // damaged pictures since the input opened
    };

    // Any callback may be empty; all run on the input's thread.
    struct Handlers
    {
        std::function<void(const QImage &)> onPicture;
        std::function<void(const StreamInfo &)> onStreamInfo;
        SourceSoundHandler onSound;
        std::function<void(bool present)> onConnection;
        // The decoded frame itself, for a receiver that converts later and
        // only when asked; when set, onPicture is called only if also set.
        std::function<void(const av::SharedFrame &frame)> onFrame;
        // A listener turned a sender away (another stream key, or a peer
        // that did not publish in time); the text names no secret.
        std::function<void(const QString &reason)> onRefused;
    };

    static constexpr int kFirstRetryMs = 500;
    static constexpr int kMaxRetryMs = 5000;
    static constexpr int kWaitStepMs = 50;
    // Without a packet for this long a connection counts as ended.
    static constexpr int kStallMs = 3000;
    // A caller (not a listener) gives up connecting after this long.
    static constexpr int kConnectMs = 10000;
    // A listener drops a peer that has not finished its handshake and
    // publish this long after it connected, or that stays silent this long,
    // and listens again. An RTMP listener holds any number of such peers at
    // once, each under this deadline, and takes the camera that publishes
    // under its stream key.
    static constexpr int kPeerDeadlineMs = 4000;
    static constexpr int kPeerSilentMs = 3000;

    // The wait before the next attempt: kFirstRetryMs after a connection that
    // delivered pictures or at the first failure, else twice the last wait up to kMaxRetryMs.
    static int nextRetryMs(int previousMs, bool deliveredPictures);

    NetworkInput(const QString &address, Handlers handlers);
    ~NetworkInput(); // stops when still running
    NetworkInput(const NetworkInput &) = delete;
    NetworkInput &operator=(const NetworkInput &) = delete;

    // Sets the stop flag, joins the thread and releases the handlers: none runs afterwards.
    void stop();
    QString address() const { return m_address; }
    int attempts() const { return m_attempts; }
    // Senders turned away for naming another stream key, and peers dropped
    // for not publishing in time.
    int refused() const { return m_refused; }
    int dropped() const { return m_dropped; }

private:
    void run();
    bool waitOrStop(int ms);

    const QString m_address;
    Handlers m_handlers;
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_attempts {0};
    std::atomic<int> m_refused {0};
    std::atomic<int> m_dropped {0};
    std::thread m_thread;
};

// An address as people may see it: a password and an SRT passphrase become
// "****", and a listener's RTMP stream key too.
QString maskedNetworkAddress(const QString &address);

// FFmpeg's one log callback for the process. Lines pass through `redact`
// (the last one given) before they reach stderr.
void installFfmpegLog(QString (*redact)(const QString &line) = nullptr);

// Starts receiving an address (URL or SDP file; the hub turns "nmos:N" into its file first).
std::unique_ptr<NetworkInput> startNetworkInput(const QString &address, NetworkInput::Handlers handlers);
void stopNetworkInput(NetworkInput *input);
