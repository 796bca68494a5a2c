/*
 * Converts RTCP packets between wire bytes and plain structs, and keeps the counters from which
 * reception reports are made. parseRtcp walks a compound datagram packet by packet and sorts the
 * contents into the lists of RtcpPackets. The write functions append one whole packet each to the
 * caller's vector, so several calls in a row build a compound one; begin and finish frame them.
 * ReceiveStats gathers state through packet and senderReport, and block turns it into a report and
 * opens the next loss interval.
 */
#include "studio/guests/rtc/rtcp.h"

#include <chrono>
#include <cmath>

namespace rtc {

namespace {

constexpr int kSr = 200;
constexpr int kRr = 201;
constexpr int kSdes = 202;
constexpr int kBye = 203;
constexpr int kRtpFb = 205;
constexpr int kPsFb = 206;
constexpr int kFmtNack = 1;
constexpr int kFmtPli = 1;
constexpr int kFmtFir = 4;
constexpr int kFmtAfb = 15;

uint32_t read32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void put32(std::vector<uint8_t> &v, uint32_t x)
{
    v.push_back(uint8_t(x >> 24));
    v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}

// Header with the count (or format) and the length filled in by finish.
size_t begin(std::vector<uint8_t> &v, int count, int type)
{
    const size_t at = v.size();
    // Version 2 in the top two bits, no padding bit. The count has five bits, which is why the
    // report writers stop at 31 blocks.
    v.push_back(uint8_t(0x80 | (count & 0x1f)));
    v.push_back(uint8_t(type));
    v.push_back(0);
    v.push_back(0);
    return at;
}

void finish(std::vector<uint8_t> &v, size_t at)
{
    // Measured from the packet's own start, so whatever already precedes it in the vector does not
    // matter.
    while ((v.size() - at) % 4)
        v.push_back(0);
    // The length field is in 32-bit words less one: a 12-byte packet stores 2.
    const size_t words = (v.size() - at) / 4 - 1;
    v[at + 2] = uint8_t(words >> 8);
    v[at + 3] = uint8_t(words);
}

ReportBlock readBlock(const uint8_t *p)
{
    ReportBlock b;
    b.ssrc = read32(p);
    b.fractionLost = p[4];
    int32_t lost = int32_t(uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7]);
    // Extends the sign of the 24-bit value: 0xffffff becomes -1.
    if (lost & 0x800000)
        lost -= 0x1000000;
    b.cumulativeLost = lost;
    b.highestSequence = read32(p + 8);
    b.jitter = read32(p + 12);
    b.lastSr = read32(p + 16);
    b.delaySinceLastSr = read32(p + 20);
    return b;
}

void writeBlock(std::vector<uint8_t> &v, const ReportBlock &b)
{
    put32(v, b.ssrc);
    // Clamped before the mask below, or 0x800000 lost packets would read back as a negative
    // number.
    const int32_t lost = std::max(-0x800000, std::min(0x7fffff, b.cumulativeLost));
    put32(v, uint32_t(b.fractionLost) << 24 | (uint32_t(lost) & 0xffffff));
    put32(v, b.highestSequence);
    put32(v, b.jitter);
    put32(v, b.lastSr);
    put32(v, b.delaySinceLastSr);
}

} // namespace

// When this returns false, out still holds what was parsed before the fault. An empty buffer gives
// true and empty lists.
bool parseRtcp(const uint8_t *data, size_t size, RtcpPackets *out)
{
    *out = RtcpPackets();
    size_t pos = 0;
    while (pos < size) {
        if (pos + 4 > size || (data[pos] >> 6) != 2)
            return false;
        const uint8_t *p = data + pos;
        const int count = p[0] & 0x1f;
        const int type = p[1];
        // Never less than 4, so the loop always moves on. A length field of 6 means 28 bytes.
        const size_t len = (size_t(p[2]) << 8 | p[3]) * 4 + 4;
        if (pos + len > size)
            return false;
        // end bounds the fields and leaves out padding; len, with the padding, leads to the next
        // packet.
        size_t end = len;
        if (p[0] & 0x20) { // padding, only in the last packet
            // The last byte counts the padding including itself, so zero is invalid, and so is a
            // count that reaches into the 4-byte header.
            const size_t pad = p[len - 1];
            if (pad == 0 || pad > len - 4)
                return false;
            end -= pad;
        }
        // A packet too short for its fixed part matches no branch and is passed over without
        // failing the whole datagram.
        if (type == kSr && end >= 28) {
            SenderReport r;
            r.ssrc = read32(p + 4);
            r.ntpTime = uint64_t(read32(p + 8)) << 32 | read32(p + 12);
            r.rtpTimestamp = read32(p + 16);
            r.packets = read32(p + 20);
            r.octets = read32(p + 24);
            // count is only the sender's claim, so blocks that would run past end are left out:
            // with end at 52 just one fits, 28 + 24.
            for (int i = 0; i < count && 28 + size_t(i + 1) * 24 <= end; ++i)
                r.reports.push_back(readBlock(p + 28 + i * 24));
            out->senderReports.push_back(std::move(r));
        } else if (type == kRr && end >= 8) {
            ReceiverReport r;
            r.ssrc = read32(p + 4);
            for (int i = 0; i < count && 8 + size_t(i + 1) * 24 <= end; ++i)
                r.reports.push_back(readBlock(p + 8 + i * 24));
            out->receiverReports.push_back(std::move(r));
        } else if (type == kSdes) {
            size_t q = 4;
            for (int c = 0; c < count && q + 4 <= end; ++c) {
                const uint32_t ssrc = read32(p + q);
                q += 4;
                while (q < end && p[q] != 0) {
                    // The first test must come before the second, which reads the length byte at q
                    // + 1.
                    if (q + 2 > end || q + 2 + p[q + 1] > end)
                        return false;
                    if (p[q] == 1)
                        out->cnames.emplace_back(ssrc,
                                                 std::string(reinterpret_cast<const char *>(p + q + 2), p[q + 1]));
                    q += 2 + p[q + 1];
                }
                // q stands on the zero end item or at end. From 20, 21 or 23 this leads to 24, the
                // next word boundary after at least one end byte.
                q = (q + 4) & ~size_t(3); // the end item and padding to the word
            }
        } else if (type == kBye) {
            for (int i = 0; i < count && 4 + size_t(i + 1) * 4 <= end; ++i)
                out->byes.push_back(read32(p + 4 + i * 4));
        } else if (type == kRtpFb && count == kFmtNack && end >= 12) {
            Nack n;
            n.senderSsrc = read32(p + 4);
            n.mediaSsrc = read32(p + 8);
            for (size_t q = 12; q + 4 <= end; q += 4) {
                const uint16_t pid = uint16_t(p[q] << 8 | p[q + 1]);
                const uint16_t blp = uint16_t(p[q + 2] << 8 | p[q + 3]);
                n.lost.push_back(pid);
                for (int b = 0; b < 16; ++b) {
                    // Bit b stands for packet pid + b + 1: pid 100 with mask 0x0005 means 100, 101
                    // and 103 are lost. The cast lets the numbers wrap past 65535.
                    if (blp & (1 << b))
                        n.lost.push_back(uint16_t(pid + b + 1));
                }
            }
            out->nacks.push_back(std::move(n));
        } else if (type == kPsFb && count == kFmtPli && end >= 12) {
            out->keyframeRequests.push_back({read32(p + 4), read32(p + 8), false});
        } else if (type == kPsFb && count == kFmtFir && end >= 20) {
            // The stream asked for is named in each 8-byte entry, not in the common media source
            // field at offset 8, which is not read here.
            for (size_t q = 12; q + 8 <= end; q += 8)
                out->keyframeRequests.push_back({read32(p + 4), read32(p + q), true});
        } else if (type == kPsFb && count == kFmtAfb && end >= 20 && p[12] == 'R' && p[13] == 'E' && p[14] == 'M'
                   && p[15] == 'B') {
            Remb r;
            r.senderSsrc = read32(p + 4);
            const int n = p[16];
            const int exponent = p[17] >> 2;
            const uint64_t mantissa = uint64_t(p[17] & 3) << 16 | uint64_t(p[18]) << 8 | p[19];
            // The mantissa has 18 bits, so a shift of 46 just fills 64 bits; larger exponents
            // saturate instead of losing the top bits.
            r.bitrate = exponent > 46 ? UINT64_MAX : mantissa << exponent;
            for (int i = 0; i < n && 20 + size_t(i + 1) * 4 <= end; ++i)
                r.ssrcs.push_back(read32(p + 20 + i * 4));
            out->rembs.push_back(std::move(r));
        }
        pos += len;
    }
    return true;
}

void writeSenderReport(std::vector<uint8_t> &out, const SenderReport &report)
{
    const size_t at = begin(out, int(std::min<size_t>(report.reports.size(), 31)), kSr);
    put32(out, report.ssrc);
    put32(out, uint32_t(report.ntpTime >> 32));
    put32(out, uint32_t(report.ntpTime));
    put32(out, report.rtpTimestamp);
    put32(out, report.packets);
    put32(out, report.octets);
    for (size_t i = 0; i < report.reports.size() && i < 31; ++i)
        writeBlock(out, report.reports[i]);
    finish(out, at);
}

void writeReceiverReport(std::vector<uint8_t> &out, const ReceiverReport &report)
{
    const size_t at = begin(out, int(std::min<size_t>(report.reports.size(), 31)), kRr);
    put32(out, report.ssrc);
    for (size_t i = 0; i < report.reports.size() && i < 31; ++i)
        writeBlock(out, report.reports[i]);
    finish(out, at);
}

void writeSdesCname(std::vector<uint8_t> &out, uint32_t ssrc, const std::string &cname)
{
    const size_t at = begin(out, 1, kSdes);
    put32(out, ssrc);
    // The item's length is a single byte, so a longer name is cut to 255 bytes.
    const size_t n = std::min<size_t>(cname.size(), 255);
    out.push_back(1);
    out.push_back(uint8_t(n));
    out.insert(out.end(), cname.begin(), cname.begin() + n);
    out.push_back(0); // end of items; finish pads to the word
    finish(out, at);
}

// Packs each number with those up to 16 after it: 100, 101, 103, 120 becomes 100 with mask 0x0005
// and 120 with mask 0. Numbers in ascending order pack best; one that steps back just opens a new
// entry.
void writeNack(std::vector<uint8_t> &out, const Nack &nack)
{
    const size_t at = begin(out, kFmtNack, kRtpFb);
    put32(out, nack.senderSsrc);
    put32(out, nack.mediaSsrc);
    size_t i = 0;
    while (i < nack.lost.size()) {
        const uint16_t pid = nack.lost[i++];
        uint16_t blp = 0;
        while (i < nack.lost.size()) {
            // The 16-bit difference keeps packing across the wrap: from 65535 to 0 is 1.
            const uint16_t d = uint16_t(nack.lost[i] - pid);
            // A repeat of pid needs no bit, and would make the shift below negative.
            if (d == 0) {
                ++i;
                continue;
            }
            if (d > 16)
                break;
            blp |= uint16_t(1 << (d - 1));
            ++i;
        }
        put32(out, uint32_t(pid) << 16 | blp);
    }
    finish(out, at);
}

void writePli(std::vector<uint8_t> &out, uint32_t senderSsrc, uint32_t mediaSsrc)
{
    const size_t at = begin(out, kFmtPli, kPsFb);
    put32(out, senderSsrc);
    put32(out, mediaSsrc);
    finish(out, at);
}

void writeRemb(std::vector<uint8_t> &out, const Remb &remb)
{
    const size_t at = begin(out, kFmtAfb, kPsFb);
    put32(out, remb.senderSsrc);
    put32(out, 0);
    out.insert(out.end(), {'R', 'E', 'M', 'B'});
    uint64_t mantissa = remb.bitrate;
    int exponent = 0;
    // Halves the rate until it fits 18 bits, dropping low bits: 1000000 becomes 250000 with
    // exponent 2. A 64-bit rate needs at most 46, which fits the six exponent bits.
    while (mantissa > 0x3ffff) {
        mantissa >>= 1;
        ++exponent;
    }
    const size_t n = std::min<size_t>(remb.ssrcs.size(), 255);
    out.push_back(uint8_t(n));
    out.push_back(uint8_t(exponent << 2 | (mantissa >> 16)));
    out.push_back(uint8_t(mantissa >> 8));
    out.push_back(uint8_t(mantissa));
    for (size_t i = 0; i < n; ++i)
        put32(out, remb.ssrcs[i]);
    finish(out, at);
}

uint64_t ntpNow()
{
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    const uint64_t us = uint64_t(duration_cast<microseconds>(since).count());
    // Moves the epoch from 1970 to 1900, where NTP time begins.
    const uint64_t seconds = us / 1000000 + 2208988800ull;
    // The remainder is below 2^20, so the shift by 32 cannot overflow; half a second gives
    // 0x80000000.
    const uint64_t fraction = ((us % 1000000) << 32) / 1000000;
    return seconds << 32 | fraction;
}

void ReceiveStats::packet(uint16_t sequence, uint32_t rtpTimestamp, uint32_t arrivalInClockUnits)
{
    if (!m_started) {
        m_started = true;
        m_baseSequence = sequence;
        m_maxSequence = sequence;
        m_lastTransit = int64_t(arrivalInClockUnits) - rtpTimestamp;
    }
    // A step forward of less than half the number range is progress, anything else is late or
    // repeated. From 65534 to 1 the delta is 3 and the lower number adds a cycle; from 1 back to
    // 65534 it is 65533 and the maximum stays.
    const uint16_t delta = uint16_t(sequence - m_maxSequence);
    if (delta < 0x8000 && delta != 0) {
        if (sequence < m_maxSequence)
            ++m_cycles;
        m_maxSequence = sequence;
    }
    // Late and repeated packets count too, so the loss worked out in block can go negative.
    ++m_received;
    const int64_t transit = int64_t(int32_t(arrivalInClockUnits - rtpTimestamp));
    const int64_t d = std::llabs(transit - m_lastTransit);
    m_lastTransit = transit;
    // Smoothed with a gain of 1/16: a first change of 160 units moves the jitter from 0 to 10.
    m_jitter += (double(d) - m_jitter) / 16.0;
}

void ReceiveStats::senderReport(uint64_t ntpTime, uint64_t arrivalNtp)
{
    m_lastSr = uint32_t(ntpTime >> 16);
    m_lastSrArrival = arrivalNtp;
}

// Call once per report sent and only when hasPackets is true. Each call closes the loss interval,
// so a second one straight after reports a fraction of 0.
ReportBlock ReceiveStats::block(uint32_t ssrc, uint64_t nowNtp)
{
    ReportBlock b;
    b.ssrc = ssrc;
    const uint32_t extendedMax = m_cycles << 16 | m_maxSequence;
    const uint32_t expected = extendedMax - m_baseSequence + 1;
    b.cumulativeLost = int32_t(expected - m_received);
    const uint32_t expectedInterval = expected - m_expectedPrior;
    const uint32_t receivedInterval = m_received - m_receivedPrior;
    m_expectedPrior = expected;
    m_receivedPrior = m_received;
    const int64_t lostInterval = int64_t(expectedInterval) - receivedInterval;
    // In 1/256 units: 10 lost of 100 expected gives 25. The expected count grows only when a
    // packet arrives, so the quotient stays below 256.
    b.fractionLost = expectedInterval == 0 || lostInterval <= 0 ? 0 : uint8_t((lostInterval << 8) / expectedInterval);
    b.highestSequence = extendedMax;
    b.jitter = uint32_t(m_jitter);
    b.lastSr = m_lastSr;
    // Stays 0, as does lastSr, until a sender report has come in. The shift turns 32.32 fixed
    // point into 1/65536 s.
    if (m_lastSrArrival)
        b.delaySinceLastSr = uint32_t((nowNtp - m_lastSrArrival) >> 16);
    return b;
}

} // namespace rtc
