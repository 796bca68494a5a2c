#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sockaddr_storage;

namespace rtc {
struct HostShared;
// "192.0.2.7:8443, [2001:db8::7]:8443": where a guest's checks are to go.
std::string candidateList(const std::vector<std::string> &addresses, int port);
} // namespace rtc

// One guest's call on the host's shared UDP port: the browser's offer in,
// the studio's answer out, then ICE-lite checks, a DTLS-SRTP handshake and
// the two media streams (H.264 video, Opus sound) both ways.
//
// Callbacks run on the host's network thread, one at a time per call; after
// close() returns none runs any more. Send methods may be called from any
// thread.
class RtcCall : public std::enable_shared_from_this<RtcCall>
{
public:
    enum class State { New, Connecting, Connected, Disconnected, Failed, Closed };

    struct Callbacks
    {
        std::function<void(State state)> onState;
        // One whole H.264 access unit as an Annex B byte stream.
        std::function<void(std::vector<std::byte> &&unit)> onVideo;
        // One Opus packet.
        std::function<void(std::vector<std::byte> &&packet)> onAudio;
        // The guest reported picture loss (PLI or FIR) on the return video.
        std::function<void()> onKeyframeRequest;
        // The guest's receiver-estimated maximum bitrate in bit/s.
        std::function<void(uint64_t bitrate)> onBitrateEstimate;
    };

    struct Stats
    {
        uint64_t videoUnits = 0;
        uint64_t audioPackets = 0;
        uint64_t lostPackets = 0;
        uint64_t damagedUnits = 0;
        uint64_t oversizeUnits = 0;
        uint64_t keyframeRequestsSent = 0;
        uint64_t keyframeRequestsReceived = 0;
        uint64_t retransmitted = 0;
        uint64_t unprotectFailures = 0;
    };

    ~RtcCall();
    RtcCall(const RtcCall &) = delete;
    RtcCall &operator=(const RtcCall &) = delete;

    // Before accept().
    void setCallbacks(Callbacks callbacks);

    // Reads the offer and gives the studio's answer (not yet rewritten for
    // the public address); empty with the reason when the offer is not
    // acceptable. A call takes one offer.
    std::string accept(const std::string &offer, QString *why);

    // The chosen payload types, -1 when the offer had no such codec (the
    // section is then refused and nothing is received or sent on it).
    int videoPayloadType() const;
    int audioPayloadType() const;
    uint32_t videoSsrc() const;
    uint32_t audioSsrc() const;
    // Connected, and the offer lets the studio send on that stream.
    bool videoOpen() const;
    bool audioOpen() const;

    // One access unit (Annex B) or one Opus packet; the time in seconds
    // becomes the RTP timestamp at the stream's clock rate. False when the
    // stream is not open or the packet could not be protected.
    bool sendVideo(const uint8_t *annexB, size_t size, double seconds);
    bool sendAudio(const uint8_t *packet, size_t size, double seconds);

    // A picture loss indication to the guest, and a receiver-estimated
    // maximum bitrate for the guest's video.
    void requestKeyframe();
    void requestBitrate(uint64_t bitrate);

    // Ends the call (close_notify to the guest) and silences the callbacks.
    void close();

    State state() const;
    QString error() const;
    Stats stats() const;
    // The addresses the answer offers, on the host's port.
    const std::vector<std::string> &candidates() const;
    int port() const;
    // A connectivity check of the guest's with this call's credentials has arrived.
    bool checked() const;
    // A check named this call but failed its credentials.
    bool refusedCheck() const;

private:
    friend class RtcHost;
    struct Private;
    RtcCall(std::shared_ptr<rtc::HostShared> host, std::vector<std::string> candidates);
    // Network thread only.
    void receiveStun(const uint8_t *data, size_t size, const sockaddr_storage &from, const void *message);
    void receiveDatagram(const uint8_t *data, size_t size, const sockaddr_storage &from);
    void tick(int64_t nowNs);
    // The network thread did not run for this long (the studio was stopped):
    // the guest is not judged silent for it.
    void overlook(int64_t awayNs);
    std::string localUfrag() const;

    std::unique_ptr<Private> d;
};

const char *rtcStateName(RtcCall::State state);
