/*
 * Reads and writes RTP packets, and converts H.264 between RTP payloads and byte streams with
 * start codes. On the way in, parseRtp makes a view into the caller's buffer, and
 * H264Depacketizer::push collects such views into access units and hands the whole ones to
 * m_output. On the way out, RtpSender splits a buffer at its start codes and sends each NAL unit
 * in one packet or as FU-A fragments. The depacketizer carries its state from push to push and
 * does not reorder: a gap spoils the units around it and late packets are dropped.
 */
#include "studio/guests/rtc/rtp.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace rtc {

namespace {

constexpr int kNalStapA = 24;
constexpr int kNalFuA = 28;
constexpr int kNalIdr = 5;
constexpr int kNalSps = 7;
constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};

// Reads bits from the highest down, out of its own filtered copy. A read past the end gives 0 and
// sets a failure flag that stays set, so a caller can read many fields and check once at the end.
class BitReader
{
public:
    BitReader(const uint8_t *data, size_t size)
    {
        // Emulation prevention bytes (00 00 03) are not part of the syntax.
        m_bytes.reserve(size);
        int zeros = 0;
        for (size_t i = 0; i < size; ++i) {
            if (zeros >= 2 && data[i] == 3) {
                // Counting restarts after a removed byte: 00 00 03 00 00 03 loses both threes.
                zeros = 0;
                continue;
            }
            zeros = data[i] == 0 ? zeros + 1 : 0;
            m_bytes.push_back(data[i]);
        }
    }
    bool failed() const { return m_failed; }
    uint32_t bit()
    {
        if (m_pos >= m_bytes.size() * 8) {
            m_failed = true;
            return 0;
        }
        const uint32_t b = (m_bytes[m_pos / 8] >> (7 - m_pos % 8)) & 1;
        ++m_pos;
        return b;
    }
    uint32_t bits(int n)
    {
        uint32_t v = 0;
        while (n-- > 0)
            v = v << 1 | bit();
        return v;
    }
    // Exp-Golomb code: n zeros, a one, then n more bits. 00101 has two zeros, so the value is 3 +
    // 1 = 4.
    uint32_t ue()
    {
        int zeros = 0;
        while (!m_failed && bit() == 0) {
            // More than 31 zeros would make the shift below exceed the 32-bit type.
            if (++zeros > 31) {
                m_failed = true;
                return 0;
            }
        }
        return ((1u << zeros) - 1) + bits(zeros);
    }
    int32_t se()
    {
        const uint32_t v = ue();
        // Odd codes are positive and even ones negative or zero: 1, 2, 3, 4 stand for 1, -1, 2,
        // -2.
        return (v & 1) ? int32_t((v + 1) / 2) : -int32_t(v / 2);
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_failed = false;
};

// The values are not kept, but they must be decoded to find where the list ends: once next is 0,
// the remaining entries take no bits from the stream.
void skipScalingList(BitReader &r, int size)
{
    int last = 8;
    int next = 8;
    for (int j = 0; j < size && !r.failed(); ++j) {
        if (next != 0)
            next = (last + r.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

} // namespace

bool looksLikeRtp(const uint8_t *data, size_t size)
{
    // The second byte carries marker and payload type, so types 64 to 95 with the marker set fall
    // in the RTCP range and are not taken for RTP.
    return size >= 12 && data[0] >= 128 && data[0] <= 191 && !(data[1] >= 192 && data[1] <= 223);
}

bool looksLikeRtcp(const uint8_t *data, size_t size)
{
    return size >= 8 && data[0] >= 128 && data[0] <= 191 && data[1] >= 192 && data[1] <= 223;
}

bool passesPayloadFilter(const uint8_t *data, size_t size, int payloadType)
{
    // RTCP carries no payload type to compare, so it passes, as does anything too short for an RTP
    // header.
    if (size < 12 || (data[1] >= 192 && data[1] <= 223))
        return true;
    return (data[1] & 0x7f) == payloadType;
}

// The payload in out points into data and is valid only as long as that buffer. On false, out is
// left as it was.
bool parseRtp(const uint8_t *data, size_t size, RtpView *out)
{
    if (size < 12 || (data[0] >> 6) != 2)
        return false;
    const bool padding = data[0] & 0x20;
    const bool extension = data[0] & 0x10;
    const size_t csrcs = data[0] & 0x0f;
    size_t offset = 12 + 4 * csrcs;
    if (offset > size)
        return false;
    if (extension) {
        if (offset + 4 > size)
            return false;
        // The extension's length counts the words after its own 4-byte header: a value of 1 skips
        // 8 bytes.
        const size_t words = size_t(data[offset + 2]) << 8 | data[offset + 3];
        offset += 4 + 4 * words;
        if (offset > size)
            return false;
    }
    size_t end = size;
    if (padding) {
        // The count includes its own byte. It may use up everything after the header, which leaves
        // an empty payload.
        const size_t pad = data[size - 1];
        if (pad == 0 || offset + pad > size)
            return false;
        end -= pad;
    }
    out->marker = data[1] & 0x80;
    out->payloadType = data[1] & 0x7f;
    out->sequence = uint16_t(data[2] << 8 | data[3]);
    out->timestamp = uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7];
    out->ssrc = uint32_t(data[8]) << 24 | uint32_t(data[9]) << 16 | uint32_t(data[10]) << 8 | data[11];
    out->payload = data + offset;
    out->payloadSize = end - offset;
    return true;
}

void writeRtpHeader(std::vector<uint8_t> &out, bool marker, int payloadType, uint16_t sequence, uint32_t timestamp,
                    uint32_t ssrc)
{
    const uint8_t h[12] = {0x80,
                           uint8_t((marker ? 0x80 : 0) | (payloadType & 0x7f)),
                           uint8_t(sequence >> 8),
                           uint8_t(sequence),
                           uint8_t(timestamp >> 24),
                           uint8_t(timestamp >> 16),
                           uint8_t(timestamp >> 8),
                           uint8_t(timestamp),
                           uint8_t(ssrc >> 24),
                           uint8_t(ssrc >> 16),
                           uint8_t(ssrc >> 8),
                           uint8_t(ssrc)};
    out.insert(out.end(), h, h + 12);
}

// The spans point into data, which must outlive them. Bytes before the first start code are
// ignored, and without any start code the result is empty.
std::vector<NalSpan> splitAnnexB(const uint8_t *data, size_t size)
{
    std::vector<NalSpan> nals;
    size_t i = 0;
    size_t start = SIZE_MAX;
    auto close = [&](size_t end) {
        if (start == SIZE_MAX)
            return;
        // Trailing zero bytes belong to the next start code.
        while (end > start && data[end - 1] == 0)
            --end;
        if (end > start)
            nals.push_back({data + start, end - start});
    };
    while (i + 3 <= size) {
        // Matches the 3-byte start code. The extra zero of a 4-byte one is cut from the end of the
        // unit before it by close.
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            close(i);
            i += 3;
            start = i;
            continue;
        }
        ++i;
    }
    close(size);
    return nals;
}

// The fields have variable length, so even those not needed must be read in order to reach the
// size. width and height are written only on success.
bool spsPictureSize(const uint8_t *nal, size_t size, int *width, int *height)
{
    if (size < 4 || (nal[0] & 0x1f) != kNalSps)
        return false;
    BitReader r(nal + 1, size - 1);
    const uint32_t profile = r.bits(8);
    r.bits(8); // constraint flags
    r.bits(8); // level
    r.ue();    // parameter set id
    // Profiles outside the list below do not carry this field; 1 means 4:2:0.
    uint32_t chroma = 1;
    bool separatePlanes = false;
    static const uint32_t highProfiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    if (std::find(std::begin(highProfiles), std::end(highProfiles), profile) != std::end(highProfiles)) {
        chroma = r.ue();
        if (chroma == 3)
            separatePlanes = r.bit();
        r.ue(); // luma bit depth
        r.ue(); // chroma bit depth
        r.bit();
        if (r.bit()) {
            for (int i = 0; i < (chroma != 3 ? 8 : 12); ++i) {
                // The first six lists are 4x4 with 16 entries, the rest 8x8 with 64.
                if (r.bit())
                    skipScalingList(r, i < 6 ? 16 : 64);
            }
        }
    }
    r.ue(); // log2 max frame num
    const uint32_t pocType = r.ue();
    if (pocType == 0) {
        r.ue();
    } else if (pocType == 1) {
        r.bit();
        r.se();
        r.se();
        const uint32_t cycle = r.ue();
        // The count comes from the stream and could be in the billions; the limit keeps the loop
        // short.
        if (cycle > 255)
            return false;
        for (uint32_t i = 0; i < cycle; ++i)
            r.se();
    }
    r.ue(); // reference frames
    r.bit();
    const uint32_t mbWidth = r.ue() + 1;
    const uint32_t mapHeight = r.ue() + 1;
    const uint32_t frameMbsOnly = r.bit();
    if (!frameMbsOnly)
        r.bit();
    r.bit();
    uint32_t cl = 0, cr = 0, ct = 0, cb = 0;
    if (r.bit()) {
        cl = r.ue();
        cr = r.ue();
        ct = r.ue();
        cb = r.ue();
    }
    // One check covers all reads above, since a failure sticks.
    if (r.failed() || mbWidth > 4096 || mapHeight > 4096)
        return false;
    const uint32_t arrayType = separatePlanes ? 0 : chroma;
    const uint32_t cropX = arrayType == 0 ? 1 : (arrayType == 3 ? 1 : 2);
    // Cropping is counted in chroma steps, doubled for field coding. 1080 lines in 4:2:0 frames:
    // 68 rows give 1088, and a bottom crop of 4 steps of 2 takes off 8.
    const uint32_t cropY = (arrayType == 1 ? 2 : 1) * (2 - frameMbsOnly);
    const int64_t w = int64_t(mbWidth) * 16 - int64_t(cropX) * (cl + cr);
    const int64_t h = int64_t(mapHeight) * 16 * (2 - frameMbsOnly) - int64_t(cropY) * (ct + cb);
    if (w <= 0 || h <= 0)
        return false;
    *width = int(w);
    *height = int(h);
    return true;
}

// Clears what belongs to one unit. m_bigStream stays, as it describes the stream until the next
// readable SPS.
void H264Depacketizer::beginUnit(uint32_t timestamp)
{
    m_unit = AccessUnit();
    m_unit.timestamp = timestamp;
    m_building = true;
    m_damaged = false;
    m_oversize = false;
    m_inFragment = false;
}

void H264Depacketizer::appendNal(const uint8_t *nal, size_t size)
{
    if (size == 0)
        return;
    const int type = nal[0] & 0x1f;
    if (type == kNalSps) {
        int w = 0, h = 0;
        if (spsPictureSize(nal, size, &w, &h))
            m_bigStream = w > kMaxWidth || h > kMaxHeight;
    }
    if (type == kNalIdr)
        m_unit.keyframe = true;
    if (m_unit.data.size() + 4 + size > kMaxAccessUnit) {
        m_oversize = true;
        m_unit.data.clear();
        m_unit.data.shrink_to_fit();
        return;
    }
    // The buffer was emptied when the limit was hit, so later small NAL units would pass the size
    // test again; the flag keeps them out.
    if (m_oversize)
        return;
    const auto *s = reinterpret_cast<const std::byte *>(kStartCode);
    const auto *p = reinterpret_cast<const std::byte *>(nal);
    m_unit.data.insert(m_unit.data.end(), s, s + 4);
    m_unit.data.insert(m_unit.data.end(), p, p + size);
}

// Ends the unit in one of three ways: dropped as too large, dropped as damaged, or handed to
// m_output. Size is tested first, so a unit with both faults counts only as oversize. Does nothing
// when no unit is open.
void H264Depacketizer::finish()
{
    if (!m_building)
        return;
    m_building = false;
    // The closing fragment never came, so the last NAL unit is cut short.
    if (m_inFragment)
        m_damaged = true;
    if (m_oversize || m_bigStream) {
        ++m_oversizeDrops;
        m_unit = AccessUnit();
        return;
    }
    if (m_damaged) {
        ++m_damagedDrops;
        m_loss = true;
        m_unit = AccessUnit();
        return;
    }
    if (!m_unit.data.empty())
        m_output(std::move(m_unit));
    m_unit = AccessUnit();
}

void H264Depacketizer::push(const RtpView &packet)
{
    if (m_haveSequence) {
        // The signed 16-bit difference survives the wrap: with 65535 expected, number 1 is 2
        // ahead.
        const int16_t ahead = int16_t(packet.sequence - m_nextSequence);
        if (ahead < 0)
            return; // late or repeated: the unit it belonged to is gone
        if (ahead > 0) {
            // The missing packets belong to the unit being built, to the
            // unit this packet is part of, or to both: neither is whole.
            m_lost += uint64_t(ahead);
            m_loss = true;
            if (m_building) {
                m_damaged = true;
                if (packet.timestamp != m_unit.timestamp)
                    finish();
            }
            if (!m_building)
                beginUnit(packet.timestamp);
            // Set again because beginUnit clears it, and the lost packets may have held the start
            // of this new unit.
            m_damaged = true;
        }
    }
    m_haveSequence = true;
    m_nextSequence = uint16_t(packet.sequence + 1);
    // Padding-only packets (bandwidth probes) keep the numbering going and
    // carry nothing of a unit.
    if (packet.payloadSize == 0)
        return;

    if (m_building && packet.timestamp != m_unit.timestamp)
        finish(); // a sender that sets no marker: the new time ends the unit
    if (!m_building)
        beginUnit(packet.timestamp);

    const uint8_t *p = packet.payload;
    const size_t n = packet.payloadSize;
    {
        const int type = p[0] & 0x1f;
        if (type >= 1 && type <= 23) {
            if (m_inFragment)
                m_damaged = true;
            appendNal(p, n);
        } else if (type == kNalStapA) {
            // After the one header byte, each NAL unit follows its own 2-byte length.
            size_t pos = 1;
            while (pos + 2 <= n) {
                const size_t len = size_t(p[pos]) << 8 | p[pos + 1];
                pos += 2;
                if (len == 0 || pos + len > n) {
                    m_damaged = true;
                    break;
                }
                appendNal(p + pos, len);
                pos += len;
            }
        } else if (type == kNalFuA && n >= 2) {
            const bool start = p[1] & 0x80;
            const bool end = p[1] & 0x40;
            if (start) {
                if (m_inFragment)
                    m_damaged = true;
                // Rebuilds the NAL header from the upper three bits of the first byte and the type
                // in the second: 0x7c and 0x85 give 0x65, a key frame slice.
                const uint8_t header = uint8_t((p[0] & 0xe0) | (p[1] & 0x1f));
                std::vector<uint8_t> first;
                first.reserve(n - 1);
                first.push_back(header);
                first.insert(first.end(), p + 2, p + n);
                appendNal(first.data(), first.size());
                m_inFragment = !end;
            } else if (!m_inFragment) {
                // A continuation whose start was not seen cannot be completed.
                m_damaged = true;
            } else {
                // Continuations extend the NAL unit already in the buffer and so take no start
                // code. They bypass appendNal and need their own size test.
                if (!m_oversize && m_unit.data.size() + (n - 2) > kMaxAccessUnit) {
                    m_oversize = true;
                    m_unit.data.clear();
                    m_unit.data.shrink_to_fit();
                }
                if (!m_oversize) {
                    const auto *b = reinterpret_cast<const std::byte *>(p + 2);
                    m_unit.data.insert(m_unit.data.end(), b, b + (n - 2));
                }
                if (end)
                    m_inFragment = false;
            }
        } else {
            m_damaged = true; // STAP-B, MTAP, FU-B: not used in mode 1
        }
    }
    if (packet.marker)
        finish();
}

// Reading clears the flag, so several losses between two calls are reported as one.
bool H264Depacketizer::takeLoss()
{
    const bool was = m_loss;
    m_loss = false;
    return was;
}

RtpSender::RtpSender(uint32_t ssrc, int payloadType)
    : m_ssrc(ssrc),
      m_payloadType(payloadType)
{
    std::random_device rd;
    // Starts at a random number; writePacket then counts up by one for each packet and wraps at 16
    // bits.
    m_sequence = uint16_t(rd());
}

// The payload comes in two pieces so that a fragment header can go in front of a slice of the NAL
// unit without joining them first.
void RtpSender::writePacket(bool marker, uint32_t timestamp, const uint8_t *head, size_t headSize, const uint8_t *body,
                            size_t bodySize, const Output &out)
{
    std::vector<uint8_t> packet;
    packet.reserve(12 + headSize + bodySize + 32);
    writeRtpHeader(packet, marker, m_payloadType, m_sequence++, timestamp, m_ssrc);
    packet.insert(packet.end(), head, head + headSize);
    packet.insert(packet.end(), body, body + bodySize);
    ++m_packets;
    // Counts payload bytes only, without the 12-byte RTP header.
    m_octets += uint32_t(headSize + bodySize);
    m_lastTimestamp = timestamp;
    out(std::move(packet));
}

// All packets share one timestamp, and only the last packet of the last NAL unit has the marker,
// which tells the receiver that the unit is complete.
void RtpSender::sendH264(const uint8_t *annexB, size_t size, uint32_t timestamp, const Output &out)
{
    const std::vector<NalSpan> nals = splitAnnexB(annexB, size);
    for (size_t i = 0; i < nals.size(); ++i) {
        const NalSpan &nal = nals[i];
        const bool last = i + 1 == nals.size();
        if (nal.size <= kMaxPayload) {
            writePacket(last, timestamp, nal.data, nal.size, nullptr, 0, out);
            continue;
        }
        // The header byte is not sent as such but spread over the two fragment bytes: 0x65 becomes
        // 0x7c followed by 0x85 in the first packet, 0x05 in the middle and 0x45 in the last.
        const uint8_t header = nal.data[0];
        const uint8_t *body = nal.data + 1;
        size_t left = nal.size - 1;
        bool first = true;
        while (left > 0) {
            // Two bytes go to the fragment header. A NAL unit that gets here exceeds one packet,
            // so it makes at least two fragments and start and end never share one.
            const size_t chunk = std::min(left, kMaxPayload - 2);
            const bool end = chunk == left;
            const uint8_t fu[2] = {uint8_t((header & 0xe0) | kNalFuA),
                                   uint8_t((first ? 0x80 : 0) | (end ? 0x40 : 0) | (header & 0x1f))};
            writePacket(last && end, timestamp, fu, 2, body, chunk, out);
            body += chunk;
            left -= chunk;
            first = false;
        }
    }
}

// The data goes out as a single packet whatever its size, and without the marker.
void RtpSender::sendOpus(const uint8_t *data, size_t size, uint32_t timestamp, const Output &out)
{
    writePacket(false, timestamp, data, size, nullptr, 0, out);
}

} // namespace rtc
