#pragma once

#include <cstdint>
#include <string>
#include <vector>

// RTCP packets of a call (RFC 3550, RFC 4585, REMB): reports, source
// names, retransmission and key-frame requests, and bitrate estimates.
namespace rtc {

struct ReportBlock
{
    uint32_t ssrc = 0;
    uint8_t fractionLost = 0;
    int32_t cumulativeLost = 0;   // 24-bit signed on the wire
    uint32_t highestSequence = 0; // extended
    uint32_t jitter = 0;
    uint32_t lastSr = 0;           // middle 32 bits of the last SR's NTP time
    uint32_t delaySinceLastSr = 0; // 1/65536 s
};

struct SenderReport
{
    uint32_t ssrc = 0;
    uint64_t ntpTime = 0;
    uint32_t rtpTimestamp = 0;
    uint32_t packets = 0;
    uint32_t octets = 0;
    std::vector<ReportBlock> reports;
};

struct ReceiverReport
{
    uint32_t ssrc = 0;
    std::vector<ReportBlock> reports;
};

struct Nack
{
    uint32_t senderSsrc = 0;
    uint32_t mediaSsrc = 0;
    std::vector<uint16_t> lost; // sequence numbers
};

struct KeyframeRequest // picture loss indication or full intra request
{
    uint32_t senderSsrc = 0;
    uint32_t mediaSsrc = 0;
    bool fullIntra = false;
};

struct Remb
{
    uint32_t senderSsrc = 0;
    uint64_t bitrate = 0;
    std::vector<uint32_t> ssrcs;
};

struct RtcpPackets
{
    std::vector<SenderReport> senderReports;
    std::vector<ReceiverReport> receiverReports;
    std::vector<std::pair<uint32_t, std::string>> cnames;
    std::vector<uint32_t> byes;
    std::vector<Nack> nacks;
    std::vector<KeyframeRequest> keyframeRequests;
    std::vector<Remb> rembs;
};

// A compound packet; unknown packet types are skipped. False when the
// lengths do not add up.
bool parseRtcp(const uint8_t *data, size_t size, RtcpPackets *out);

void writeSenderReport(std::vector<uint8_t> &out, const SenderReport &report);
void writeReceiverReport(std::vector<uint8_t> &out, const ReceiverReport &report);
void writeSdesCname(std::vector<uint8_t> &out, uint32_t ssrc, const std::string &cname);
void writeNack(std::vector<uint8_t> &out, const Nack &nack);
void writePli(std::vector<uint8_t> &out, uint32_t senderSsrc, uint32_t mediaSsrc);
void writeRemb(std::vector<uint8_t> &out, const Remb &remb);

// NTP time (RFC 5905 format) of the system clock.
uint64_t ntpNow();

// Receive statistics of one incoming stream, for receiver report blocks.
class ReceiveStats
{
public:
    void packet(uint16_t sequence, uint32_t rtpTimestamp, uint32_t arrivalInClockUnits);
    void senderReport(uint64_t ntpTime, uint64_t arrivalNtp);
    ReportBlock block(uint32_t ssrc, uint64_t nowNtp);
    bool hasPackets() const { return m_received > 0; }

private:
    bool m_started = false;
    uint16_t m_baseSequence = 0;
    uint16_t m_maxSequence = 0;
    uint32_t m_cycles = 0;
    uint32_t m_received = 0;
    uint32_t m_expectedPrior = 0;
    uint32_t m_receivedPrior = 0;
    int64_t m_lastTransit = 0;
    double m_jitter = 0;
    uint32_t m_lastSr = 0;
    uint64_t m_lastSrArrival = 0;
};

} // namespace rtc
