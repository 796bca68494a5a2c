#pragma once

// One guest call's decoding thread, private to studio/guests: H.264 access
// units and Opus packets in, 32-bit pictures and 48 kHz stereo sound out to
// the slot's attached sources.
#include "common/avholders.h"
#include "studio/sources/networkinput.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pelmo {

class GuestDecoder
{
public:
    using Dispatch = std::function<void(const std::function<void(const NetworkInput::Handlers &)> &)>;

    // More than this many waiting frames are thrown away at once.
    static constexpr size_t kMaxQueued = 120;
    // Guest pictures beyond these are dropped before conversion.
    static constexpr int kMaxWidth = 4096;
    static constexpr int kMaxHeight = 2304;
    static constexpr size_t kMaxUnitBytes = size_t(8) << 20;

    GuestDecoder(Dispatch forEachHandlers, std::function<void()> requestKeyframe);
    ~GuestDecoder();
    GuestDecoder(const GuestDecoder &) = delete;
    GuestDecoder &operator=(const GuestDecoder &) = delete;

    void push(bool video, std::vector<std::byte> &&data);

    // Frames waiting now.
    size_t queued();
    // Holds the thread before its next frame (the queue fills meanwhile).
    void setPaused(bool paused);

private:
    struct Packet
    {
        bool video = false;
        std::vector<std::byte> data;
    };

    void run();
    void decodeVideo(AVPacket *packet, AVFrame *frame, std::vector<std::byte> &bytes);
    void decodeAudio(AVPacket *packet, AVFrame *frame, std::vector<std::byte> &bytes);
    void askKeyframe();

    Dispatch m_forEachHandlers;
    std::function<void()> m_requestKeyframe;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Packet> m_queue;
    bool m_stop = false;
    bool m_paused = false;
    av::Codec m_videoDecoder;
    av::Codec m_audioDecoder;
    SwsContext *m_scaler = nullptr; // cached by sws_getCachedContext
    av::Swr m_resampler;
    std::vector<float> m_samples;
    int64_t m_lastKeyframeAsk = 0;
    int64_t m_lastInfo = 0;
    std::thread m_thread;
};

// A software decoder for the codec, opened for low delay; null when it cannot be opened.
av::Codec openGuestDecoder(AVCodecID id);

} // namespace pelmo
