#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// RTP packets and the two payload formats of a guest call: H.264 (RFC 6184,
// single NAL units, STAP-A and FU-A) and Opus (RFC 7587, one packet each).
namespace rtc {

struct RtpView
{
    bool marker = false;
    int payloadType = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    const uint8_t *payload = nullptr;
    size_t payloadSize = 0;
};

// First byte 128-191 (RFC 7983) and second byte outside 192-223.
bool looksLikeRtp(const uint8_t *data, size_t size);
bool looksLikeRtcp(const uint8_t *data, size_t size);
// Whether an incoming packet of a media section reaches its depacketizer:
// RTCP (second byte 192-223) and anything shorter than an RTP header pass,
// RTP passes only with the section's payload type, so retransmission,
// redundancy and other codecs sent in the section are dropped.
bool passesPayloadFilter(const uint8_t *data, size_t size, int payloadType);
// Header, CSRCs, extension and padding taken off; false when malformed.
bool parseRtp(const uint8_t *data, size_t size, RtpView *out);
void writeRtpHeader(std::vector<uint8_t> &out, bool marker, int payloadType, uint16_t sequence, uint32_t timestamp,
                    uint32_t ssrc);

// NAL units of an Annex B byte stream (3- or 4-byte start codes), without
// their start codes.
struct NalSpan
{
    const uint8_t *data;
    size_t size;
};
std::vector<NalSpan> splitAnnexB(const uint8_t *data, size_t size);

// Picture size from a sequence parameter set NAL unit (with its header
// byte, emulation prevention still in), cropping applied.
bool spsPictureSize(const uint8_t *nal, size_t size, int *width, int *height);

struct AccessUnit
{
    std::vector<std::byte> data; // Annex B, 4-byte start codes
    uint32_t timestamp = 0;
    bool keyframe = false; // holds an IDR slice
};

// Reassembles access units from the RTP packets of one H.264 stream. A gap
// in the sequence numbers damages the unit being built, which is dropped
// (lossSeen tells the owner to ask for a key frame); late packets from
// before the gap are ignored.
class H264Depacketizer
{
public:
    static constexpr size_t kMaxAccessUnit = 8u << 20;
    static constexpr int kMaxWidth = 4096;
    static constexpr int kMaxHeight = 2304;

    using Output = std::function<void(AccessUnit &&unit)>;
    explicit H264Depacketizer(Output output)
        : m_output(std::move(output))
    {
    }

    void push(const RtpView &packet);

    // True once since the last call when packets were lost or a unit damaged.
    bool takeLoss();
    uint64_t lostPackets() const { return m_lost; }
    // Units dropped because the stream's pictures or the unit were too large.
    uint64_t oversizeDrops() const { return m_oversizeDrops; }
    uint64_t damagedDrops() const { return m_damagedDrops; }

private:
    void appendNal(const uint8_t *nal, size_t size);
    void finish();
    void beginUnit(uint32_t timestamp);

    Output m_output;
    AccessUnit m_unit;
    bool m_building = false;
    bool m_damaged = false;
    bool m_oversize = false;  // the current unit went past kMaxAccessUnit
    bool m_bigStream = false; // the last parameter set's pictures are too large
    bool m_inFragment = false;
    bool m_haveSequence = false;
    uint16_t m_nextSequence = 0;
    bool m_loss = false;
    uint64_t m_lost = 0;
    uint64_t m_oversizeDrops = 0;
    uint64_t m_damagedDrops = 0;
};

// Writes RTP packets for one outgoing stream.
class RtpSender
{
public:
    RtpSender(uint32_t ssrc, int payloadType);
    uint32_t ssrc() const { return m_ssrc; }
    int payloadType() const { return m_payloadType; }
    uint16_t nextSequence() const { return m_sequence; }
    uint32_t packetsSent() const { return m_packets; }
    uint32_t octetsSent() const { return m_octets; }
    uint32_t lastTimestamp() const { return m_lastTimestamp; }

    using Output = std::function<void(std::vector<uint8_t> &&packet)>;
    // H.264: one access unit as Annex B, single NAL packets up to
    // kMaxPayload, FU-A fragments beyond; the marker on the last packet.
    void sendH264(const uint8_t *annexB, size_t size, uint32_t timestamp, const Output &out);
    // Opus: one packet carries one frame.
    void sendOpus(const uint8_t *data, size_t size, uint32_t timestamp, const Output &out);

    static constexpr size_t kMaxPayload = 1200;

private:
    void writePacket(bool marker, uint32_t timestamp, const uint8_t *head, size_t headSize, const uint8_t *body,
                     size_t bodySize, const Output &out);

    uint32_t m_ssrc;
    int m_payloadType;
    uint16_t m_sequence;
    uint32_t m_packets = 0;
    uint32_t m_octets = 0;
    uint32_t m_lastTimestamp = 0;
};

} // namespace rtc
