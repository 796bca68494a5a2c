/*
 * Tests the RTP packing and unpacking of H.264 and Opus without sockets: packets go from a sender,
 * or from hand-written bytes, straight into the parser and the depacketizer. Input is Annex B
 * data, taken from an encoder or built here as synthetic parameter sets and slices, and Receiver
 * turns packets back into access units for comparison. Packets must be pushed in the order they
 * are meant to arrive, because the depacketizer carries its sequence state from one push to the
 * next. Slots ending in _data supply the rows for the slot they are named after.
 */
#include "studio/guests/rtc/rtp.h"

#include "tests/studio/guests/rtc/h264fixture.h"

#include <QtTest>

namespace {

using Packets = std::vector<std::vector<uint8_t>>;

// Returns the packets of one access unit in the order the sender emits them. Sequence numbers run
// on inside the sender, so several units form one continuous stream only if the same sender is
// passed each time.
Packets packetize(rtc::RtpSender &sender, const std::vector<uint8_t> &unit, uint32_t ts)
{
    Packets out;
    sender.sendH264(unit.data(), unit.size(), ts, [&](std::vector<uint8_t> &&p) { out.push_back(std::move(p)); });
    return out;
}

// NAL units of a stream without their start codes, for comparing streams
// written with 3- and 4-byte start codes.
std::vector<std::vector<uint8_t>> nals(const uint8_t *data, size_t size)
{
    // The bytes are copied out of the spans, so the results compare by content and do not depend
    // on the buffer they came from.
    std::vector<std::vector<uint8_t>> out;
    for (const rtc::NalSpan &n : rtc::splitAnnexB(data, size))
        out.emplace_back(n.data, n.data + n.size);
    return out;
}

// Keeps what the depacketizer emits. The callback holds a pointer to this object, so a Receiver
// has to stay where it was built: after a copy or a move the callback would still write into the
// old one.
struct Receiver
{
    std::vector<rtc::AccessUnit> units;
    rtc::H264Depacketizer depacketizer{[this](rtc::AccessUnit &&u) { units.push_back(std::move(u)); }};
    void push(const std::vector<uint8_t> &packet)
    {
        // QVERIFY leaves only this helper when it fails. A packet that does not parse is recorded
        // as a failure and not pushed, while the calling test goes on.
        rtc::RtpView v;
        QVERIFY(rtc::parseRtp(packet.data(), packet.size(), &v));
        depacketizer.push(v);
    }
};

// A baseline sequence parameter set for a picture size, written bit by bit.
std::vector<uint8_t> spsFor(int width, int height)
{
    std::vector<bool> bits;
    // Writes the low n bits of v, highest bit first; n = 0 writes nothing, which the next helper
    // relies on.
    auto u = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            bits.push_back((v >> i) & 1);
    };
    // Unsigned Exp-Golomb code: v + 1 in binary, preceded by as many zeros as it has bits after
    // its first. For v = 2, x is 3 and len is 1, giving 0 and then 11; for v = 0 it is the single
    // bit 1.
    auto ue = [&](uint32_t v) {
        const uint32_t x = v + 1;
        int len = 0;
        while ((x >> len) > 1)
            ++len;
        u(0, len);
        u(x, len + 1);
    };
    // The set stores the size in whole macroblocks of 16 samples, so it is rounded up here and the
    // excess is cut off below. A height of 1080 gives 68 macroblocks, which is 1088 rows.
    const int mbw = (width + 15) / 16;
    const int mbh = (height + 15) / 16;
    u(66, 8);
    u(0xc0, 8);
    u(51, 8);
    // From here the order of the calls is the syntax order of an H.264 sequence parameter set. The
    // fields have no markers between them, so a missing or swapped one shifts everything after it.
    ue(0);
    ue(0);
    // Picture order count type 2 has no fields of its own, so the number of reference frames
    // follows directly.
    ue(2);
    ue(1);
    u(0, 1);
    ue(uint32_t(mbw - 1));
    ue(uint32_t(mbh - 1));
    u(1, 1);
    u(1, 1);
    const bool crop = mbw * 16 != width || mbh * 16 != height;
    u(crop, 1);
    if (crop) {
        // Crop offsets are left, right, top, bottom, in steps of two samples for 4:2:0 frames. For
        // 1080 rows the bottom offset is (1088 - 1080) / 2 = 4. An odd width or height cannot be
        // expressed and would come back one larger.
        ue(0);
        ue(uint32_t((mbw * 16 - width) / 2));
        ue(0);
        ue(uint32_t((mbh * 16 - height) / 2));
    }
    u(0, 1);
    u(1, 1); // stop bit
    // Zero bits fill the last byte, since the loop below reads eight bits at a time without
    // checking for the end.
    while (bits.size() % 8)
        bits.push_back(false);
    std::vector<uint8_t> rbsp;
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t b = 0;
        for (int k = 0; k < 8; ++k)
            b = uint8_t(b << 1 | bits[i + k]);
        rbsp.push_back(b);
    }
    std::vector<uint8_t> nal{0x67};
    int zeros = 0;
    for (uint8_t b : rbsp) {
        // Emulation prevention: after two zero bytes, a byte of 0 to 3 gets a 3 put before it, so
        // 00 00 01 becomes 00 00 03 01. Without it the payload could contain a start code and
        // splitAnnexB would cut the unit there.
        if (zeros >= 2 && b <= 3) {
            nal.push_back(3);
            zeros = 0;
        }
        nal.push_back(b);
        // The count starts again after an inserted 3, but the byte just written may itself be the
        // first zero of a new run.
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return nal;
}

std::vector<uint8_t> annexB(std::initializer_list<std::vector<uint8_t>> nalUnits)
{
    std::vector<uint8_t> out;
    for (const auto &n : nalUnits) {
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), n.begin(), n.end());
    }
    return out;
}

// A NAL unit with a real header byte and filler behind it, for tests that never decode. The filler
// has no zero bytes, so no start code can arise inside. The low five bits of the header give the
// type: 0x65 is an IDR slice (5), 0x41 a non-IDR slice (1). The size must be at least 1.
std::vector<uint8_t> slice(size_t size, uint8_t header = 0x65)
{
    std::vector<uint8_t> s(size, 0x5a);
    s[0] = header;
    return s;
}

} // namespace

// A failed QCOMPARE or QVERIFY leaves the slot at once, so a size compared first protects the
// indexing that follows it.
class TestH264Rtp : public QObject
{
    Q_OBJECT

private slots:
    void roundTripOfEncodedStream_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("profile");
        // The string literal is stored as a QString, which matches the column type; QFETCH needs
        // the exact type of the column.
        QTest::newRow("320x240 baseline") << 320 << 240 << "baseline";
        QTest::newRow("1280x720 high") << 1280 << 720 << "high";
    }

    void roundTripOfEncodedStream()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, profile);
        const auto units = h264fixture::encode(width, height, 20, 10, profile.toLatin1().constData());
        QCOMPARE(int(units.size()), 20);
        rtc::RtpSender sender(0x1234567, 102);
        Receiver rx;
        bool fragmented = false;
        for (size_t i = 0; i < units.size(); ++i) {
            // 3000 ticks of the 90 kHz video clock are one picture at 30 per second.
            const Packets packets = packetize(sender, units[i], uint32_t(i * 3000));
            for (size_t k = 0; k < packets.size(); ++k) {
                const auto &p = packets[k];
                // 12 bytes is the fixed RTP header; the payload limit does not include it.
                QVERIFY(p.size() <= 12 + rtc::RtpSender::kMaxPayload);
                rtc::RtpView v;
                QVERIFY(rtc::parseRtp(p.data(), p.size(), &v));
                QCOMPARE(v.marker, k + 1 == packets.size());
                QCOMPARE(v.payloadType, 102);
                QCOMPARE(v.ssrc, 0x1234567u);
                // Type 28 in the low five bits is FU-A, a fragment of a larger NAL unit. The check
                // after the loop makes sure that at least one unit was big enough to be split, as
                // otherwise reassembly would go untested.
                fragmented = fragmented || (v.payload[0] & 0x1f) == 28;
                rx.push(p);
            }
        }
        QVERIFY(fragmented);
        QCOMPARE(int(rx.units.size()), int(units.size()));
        for (size_t i = 0; i < units.size(); ++i) {
            const auto &got = rx.units[i].data;
            // NAL units are compared instead of raw bytes because the length of the start codes
            // may differ between the encoder's output and the depacketizer's.
            QCOMPARE(nals(reinterpret_cast<const uint8_t *>(got.data()), got.size()),
                     nals(units[i].data(), units[i].size()));
            QCOMPARE(rx.units[i].timestamp, uint32_t(i * 3000));
            // The encoder was asked for a key frame every 10 pictures, so units 0 and 10 are the
            // ones expected to be flagged.
            QCOMPARE(rx.units[i].keyframe, i % 10 == 0);
        }
        int w = 0, h = 0;
        QCOMPARE(h264fixture::decodedFrames(rx.units.empty() ? std::vector<std::vector<std::byte>>()
                                                             : [&] {
                                                                   std::vector<std::vector<std::byte>> v;
                                                                   for (auto &u : rx.units)
                                                                       v.push_back(u.data);
                                                                   return v;
                                                               }(),
                                            &w, &h),
                 20);
        QCOMPARE(w, width);
        QCOMPARE(h, height);

        // The parameter set of the encoder names the picture size.
        const auto first = nals(units[0].data(), units[0].size());
        bool found = false;
        for (const auto &n : first) {
            int sw = 0, sh = 0;
            // Type 7 is the sequence parameter set. The flag catches a stream without one, for
            // which the loop would compare nothing and pass.
            if ((n[0] & 0x1f) == 7) {
                QVERIFY(rtc::spsPictureSize(n.data(), n.size(), &sw, &sh));
                QCOMPARE(sw, width);
                QCOMPARE(sh, height);
                found = true;
            }
        }
        QVERIFY(found);
    }

    void spsSizes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1920x1080 (cropped)") << 1920 << 1080;
        // This height needs cropping as well: 360 rounds up to 23 macroblocks, 368 rows. The two
        // rows below are exact multiples of 16 and leave the crop fields out.
        QTest::newRow("640x360") << 640 << 360;
        QTest::newRow("4096x2304") << 4096 << 2304;
        QTest::newRow("16x16") << 16 << 16;
    }

    void spsSizes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const auto sps = spsFor(width, height);
        int w = 0, h = 0;
        QVERIFY(rtc::spsPictureSize(sps.data(), sps.size(), &w, &h));
        QCOMPARE(w, width);
        QCOMPARE(h, height);
    }

    void stapA()
    {
        // SPS and PPS aggregated in one packet, then the slice on its own.
        const auto sps = spsFor(640, 480);
        const std::vector<uint8_t> pps{0x68, 0xce, 0x3c, 0x80};
        std::vector<uint8_t> stap;
        // Both packets carry timestamp 900 and consecutive sequence numbers, and only the second
        // has the marker, so together they must come out as one access unit.
        rtc::writeRtpHeader(stap, false, 102, 1, 900, 5);
        // The low five bits of 0x78 are 24, STAP-A. Behind this byte each NAL unit is preceded by
        // its length as 16 bits, high byte first, so the 4-byte PPS starts with 00 04.
        stap.push_back(0x78);
        for (const auto *n : {&sps, &pps}) {
            stap.push_back(uint8_t(n->size() >> 8));
            stap.push_back(uint8_t(n->size()));
            stap.insert(stap.end(), n->begin(), n->end());
        }
        std::vector<uint8_t> single;
        rtc::writeRtpHeader(single, true, 102, 2, 900, 5);
        const auto idr = slice(300);
        single.insert(single.end(), idr.begin(), idr.end());
        Receiver rx;
        rx.push(stap);
        rx.push(single);
        QCOMPARE(int(rx.units.size()), 1);
        const auto &d = rx.units[0].data;
        const auto got = nals(reinterpret_cast<const uint8_t *>(d.data()), d.size());
        QCOMPARE(int(got.size()), 3);
        QCOMPARE(got[0], sps);
        QCOMPARE(got[1], pps);
        QCOMPARE(got[2], idr);
        QVERIFY(rx.units[0].keyframe);
        // Every start code is 4 bytes.
        QCOMPARE(std::to_integer<int>(d[3]), 1);
    }

    void loss_data()
    {
        QTest::addColumn<int>("dropped"); // index of the packet left out
        QTest::addColumn<int>("unitsOut");
        // An index of -1 matches no packet. Packets 0-2 belong to the first unit, 3-5 to the
        // second and 6-8 to the third.
        QTest::newRow("nothing lost") << -1 << 3;
        QTest::newRow("middle fragment of the second unit") << 4 << 2;
        QTest::newRow("first packet of the second unit") << 3 << 2;
        // Which unit the missing packet belonged to is not known: both go.
        QTest::newRow("last packet (marker) of the first unit") << 2 << 1;
    }

    void loss()
    {
        QFETCH(int, dropped);
        QFETCH(int, unitsOut);
        // Three units of three packets each: FU-A start, middle, end.
        rtc::RtpSender sender(9, 96);
        Packets all;
        for (int u = 0; u < 3; ++u) {
            // Two full payloads and 100 bytes make exactly three fragments; the fragment headers
            // only push a few more bytes into the last one. The row indices depend on this, hence
            // the count of 9 checked below.
            const auto unit = annexB({slice(2 * rtc::RtpSender::kMaxPayload + 100, u == 0 ? 0x65 : 0x41)});
            for (auto &p : packetize(sender, unit, uint32_t(u * 3000)))
                all.push_back(std::move(p));
        }
        QCOMPARE(int(all.size()), 9);
        Receiver rx;
        for (int i = 0; i < int(all.size()); ++i) {
            if (i != dropped)
                rx.push(all[size_t(i)]);
        }
        QCOMPARE(int(rx.units.size()), unitsOut);
        // takeLoss clears the flag it returns, so the second call has to give false. The packet
        // counter stays as it was.
        QCOMPARE(rx.depacketizer.takeLoss(), dropped >= 0);
        QVERIFY(!rx.depacketizer.takeLoss());
        QCOMPARE(rx.depacketizer.lostPackets(), uint64_t(dropped >= 0 ? 1 : 0));
        // The third unit is complete in all rows, so whatever was lost before it, it must still
        // come out last.
        QCOMPARE(rx.units.back().timestamp, 6000u);
    }

    void latePacketIgnored()
    {
        rtc::RtpSender sender(9, 96);
        Packets all;
        for (int u = 0; u < 2; ++u) {
            for (auto &p : packetize(sender, annexB({slice(500, 0x41)}), uint32_t(u * 3000)))
                all.push_back(std::move(p));
        }
        Receiver rx;
        rx.push(all[0]);
        rx.push(all[1]);
        // The sequence number is now behind the newest one. The copy must neither produce a third
        // unit nor be taken for a gap.
        rx.push(all[0]); // a copy arriving late
        QCOMPARE(int(rx.units.size()), 2);
        QVERIFY(!rx.depacketizer.takeLoss());
    }

    void paddingPacketsKeepNumbering()
    {
        // A browser probes bandwidth with padding-only packets in the same
        // numbering; they are neither loss nor part of a unit.
        rtc::RtpSender sender(9, 96);
        Packets all = packetize(sender, annexB({slice(300, 0x65)}), 0);
        std::vector<uint8_t> padding;
        rtc::writeRtpHeader(padding, false, 96, sender.nextSequence(), 0, 9);
        // 0x20 is the padding bit of the first header byte. The last padding byte counts itself,
        // so the 4 covers all four bytes and leaves an empty payload.
        padding[0] |= 0x20;
        padding.insert(padding.end(), {0, 0, 0, 4});
        all.push_back(padding);
        rtc::RtpSender after(9, 96);
        std::vector<uint8_t> next;
        // The padding packet used up the sender's next number without the sender knowing, so this
        // header is written by hand with the number after it. The cast keeps the wrap from 65535
        // to 0.
        rtc::writeRtpHeader(next, true, 96, uint16_t(sender.nextSequence() + 1), 3000, 9);
        const auto s = slice(200, 0x41);
        next.insert(next.end(), s.begin(), s.end());
        all.push_back(next);
        Receiver rx;
        for (const auto &p : all)
            rx.push(p);
        QCOMPARE(int(rx.units.size()), 2);
        QVERIFY(!rx.depacketizer.takeLoss());
    }

    void unitEndsAtNewTimestampWithoutMarker()
    {
        Receiver rx;
        for (int i = 0; i < 3; ++i) {
            std::vector<uint8_t> p;
            // No packet has the marker. The first unit can only be closed by the timestamp 3000 of
            // the second packet, and the second by 6000.
            rtc::writeRtpHeader(p, false, 96, uint16_t(10 + i), uint32_t(i * 3000), 1);
            const auto s = slice(100, 0x41);
            p.insert(p.end(), s.begin(), s.end());
            rx.push(p);
        }
        QCOMPARE(int(rx.units.size()), 2); // the third waits for its end
    }

    void sizeLimits_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("unitBytes");
        QTest::addColumn<bool>("kept");
        QTest::newRow("4096x2304 stream") << 4096 << 2304 << 1000 << true;
        // One macroblock more than the largest size that is kept; the next row does the same for
        // the height.
        QTest::newRow("4112x2304 stream") << 4112 << 2304 << 1000 << false;
        QTest::newRow("4096x2320 stream") << 4096 << 2320 << 1000 << false;
        QTest::newRow("unit of 8 MiB") << 640 << 360 << int(rtc::H264Depacketizer::kMaxAccessUnit) << true;
        QTest::newRow("unit over 8 MiB") << 640 << 360 << int(rtc::H264Depacketizer::kMaxAccessUnit) + 1 << false;
    }

    void sizeLimits()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, unitBytes);
        QFETCH(bool, kept);
        const auto sps = spsFor(width, height);
        const std::vector<uint8_t> pps{0x68, 0xce, 0x3c, 0x80};
        // The unit's bytes as written with 4-byte start codes.
        const size_t sliceSize = size_t(unitBytes) - (4 + sps.size()) - (4 + pps.size()) - 4;
        rtc::RtpSender sender(3, 96);
        Receiver rx;
        for (auto &p : packetize(sender, annexB({sps, pps, slice(sliceSize)}), 0))
            rx.push(p);
        // A following unit of a fitting stream comes through again.
        for (auto &p : packetize(sender, annexB({spsFor(640, 360), pps, slice(1000)}), 3000))
            rx.push(p);
        QCOMPARE(int(rx.units.size()), kept ? 2 : 1);
        if (kept)
            QCOMPARE(rx.units[0].data.size(), size_t(unitBytes));
        QCOMPARE(rx.depacketizer.oversizeDrops(), uint64_t(kept ? 0 : 1));
        // In the rows that are not kept this shows that the single unit left is the second one, so
        // a refusal does not stick to the stream.
        QCOMPARE(rx.units.back().timestamp, 3000u);
    }

    void opusOnePacketEach()
    {
        rtc::RtpSender sender(77, 111);
        std::vector<std::vector<uint8_t>> out;
        const std::vector<uint8_t> frame{0xfc, 1, 2, 3, 4};
        sender.sendOpus(frame.data(), frame.size(), 960, [&](std::vector<uint8_t> &&p) { out.push_back(p); });
        sender.sendOpus(frame.data(), frame.size(), 1920, [&](std::vector<uint8_t> &&p) { out.push_back(p); });
        QCOMPARE(int(out.size()), 2);
        rtc::RtpView a, b;
        QVERIFY(rtc::parseRtp(out[0].data(), out[0].size(), &a));
        QVERIFY(rtc::parseRtp(out[1].data(), out[1].size(), &b));
        QCOMPARE(std::vector<uint8_t>(a.payload, a.payload + a.payloadSize), frame);
        // The subtraction is done in int; the cast brings it back to 16 bits, so a step from 65535
        // to 0 also counts as 1.
        QCOMPARE(uint16_t(b.sequence - a.sequence), uint16_t(1));
        QCOMPARE(b.timestamp - a.timestamp, 960u);
        QCOMPARE(a.payloadType, 111);
        QCOMPARE(sender.packetsSent(), 2u);
        // Two frames of 5 bytes: octets count payload only, not the RTP headers.
        QCOMPARE(sender.octetsSent(), 10u);
    }

    void payloadFilter_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("payloadType");
        QTest::addColumn<bool>("passes");
        // The header from the sequence number on and one payload byte, which together with the two
        // bytes put in front makes 13.
        const QByteArray rest = QByteArray::fromHex("0001000000020000000300");
        QTest::newRow("the section's type") << QByteArray::fromHex("80") + char(106) + rest << 106 << true;
        // The marker shares its byte with the payload type: 0x80 | 106 is 234, which lies above
        // the RTCP range tested below and must still count as type 106.
        QTest::newRow("with marker") << QByteArray::fromHex("80") + char(0x80 | 106) + rest << 106 << true;
        QTest::newRow("second H.264 type") << QByteArray::fromHex("80") + char(102) + rest << 106 << false;
        QTest::newRow("retransmission") << QByteArray::fromHex("80") + char(107) + rest << 106 << false;
        QTest::newRow("red") << QByteArray::fromHex("80") + char(63) + rest << 111 << false;
        QTest::newRow("sender report") << QByteArray::fromHex("80c8") + rest << 106 << true;
        // RTCP is recognised by a second byte from 192 to 223. Such packets have to pass whatever
        // media type the filter is set to, since they have no payload type of their own.
        QTest::newRow("lowest RTCP byte") << QByteArray::fromHex("80c0") + rest << 106 << true;
        QTest::newRow("highest RTCP byte") << QByteArray::fromHex("80df") + rest << 106 << true;
        // Type byte 0x66 is 102, not 106, yet these six bytes pass: the filter does not judge a
        // packet too short for an RTP header.
        QTest::newRow("short") << QByteArray::fromHex("806600010000") << 106 << true;
    }

    void payloadFilter()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, payloadType);
        QFETCH(bool, passes);
        QCOMPARE(rtc::passesPayloadFilter(reinterpret_cast<const uint8_t *>(packet.constData()), size_t(packet.size()),
                                          payloadType),
                 passes);
    }

    void rtpHeaderForms_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("payloadSize");
        QTest::newRow("plain") << QByteArray::fromHex("806f000100000002000000030a0b") << true << 2;
        // 0x91 is version 2 with the extension bit and one CSRC. The payload starts after 12
        // header bytes, 4 of CSRC, 4 of extension header and one extension word, at offset 24.
        QTest::newRow("csrc and extension") << QByteArray::fromHex("916f00010000000200000003"
                                                                   "00000009"
                                                                   "bede0001"
                                                                   "10ff0000"
                                                                   "0a0b")
                                            << true << 2;
        // The final 02 counts itself and the 00 before it, leaving the two bytes 0a 0b.
        QTest::newRow("padding") << QByteArray::fromHex("a06f000100000002000000030a0b0002") << true << 2;
        // The extension claims nine words, 36 bytes, but the packet ends right after its header.
        QTest::newRow("extension past end") << QByteArray::fromHex("906f00010000000200000003bede0009") << false << 0;
        QTest::newRow("version 1") << QByteArray::fromHex("406f000100000002000000030a0b") << false << 0;
    }

    void rtpHeaderForms()
    {
        QFETCH(QByteArray, packet);
        QFETCH(bool, ok);
        QFETCH(int, payloadSize);
        rtc::RtpView v;
        QCOMPARE(rtc::parseRtp(reinterpret_cast<const uint8_t *>(packet.constData()), size_t(packet.size()), &v), ok);
        // The view is looked at only after a successful parse; the refused rows say nothing about
        // its contents.
        if (ok) {
            QCOMPARE(int(v.payloadSize), payloadSize);
            QCOMPARE(v.payload[0], uint8_t(0x0a));
            QCOMPARE(v.payloadType, 0x6f);
        }
    }
};

QTEST_APPLESS_MAIN(TestH264Rtp)
#include "tst_h264rtp.moc"
