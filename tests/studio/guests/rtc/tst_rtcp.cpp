/*
 * Checks how RTCP packets are written and parsed, and how receive statistics are counted. The
 * round-trip cases write into a byte vector, parse the same bytes into an RtcpPackets and compare
 * the fields. Hand-written hex covers what a round trip cannot: a compound from another sender,
 * and bytes the parser must refuse. The writers append to the vector, so several calls in a row
 * build one compound packet. The last case feeds sequence numbers to ReceiveStats and checks the
 * report block it derives from them.
 */
#include "studio/guests/rtc/rtcp.h"
#include "studio/guests/rtc/rtp.h"

#include <QtTest>

// Qt Test runs each private slot as a test, except that a slot ending in _data fills a table first
// and its partner then runs once per row. The class has no fields, so the cases share no state.
class TestRtcp : public QObject
{
    Q_OBJECT

private slots:
    void senderReportWithSdes()
    {
        rtc::SenderReport sr;
        sr.ssrc = 0x11223345;
        sr.ntpTime = 0xe1a2b3c4d5e6f708ull;
        sr.rtpTimestamp = 90000;
        sr.packets = 1234;
        sr.octets = 987654;
        rtc::ReportBlock b;
        b.ssrc = 77;
        b.fractionLost = 25;
        // Cumulative loss is a signed 24-bit field that goes negative when duplicates outnumber
        // losses, so -3 must come back sign-extended.
        b.cumulativeLost = -3;
        // The upper 16 bits count sequence number wraps: this is sequence 5 after one wrap.
        b.highestSequence = 0x10005;
        b.jitter = 41;
        // This is the middle 32 bits of a 64-bit NTP time, here those of sr.ntpTime. The delay
        // below is in units of 1/65536 second, so 65536 is one second.
        b.lastSr = 0xb3c4d5e6;
        b.delaySinceLastSr = 65536;
        sr.reports = {b};
        std::vector<uint8_t> out;
        rtc::writeSenderReport(out, sr);
        rtc::writeSdesCname(out, sr.ssrc, "jorv-studio");
        // RTCP lengths count 32-bit words. The 11-character name does not fill its last word, so
        // this depends on the padding.
        QCOMPARE(out.size() % 4, size_t(0));
        // RTP and RTCP can arrive on one port and both start with version 2, so the two checks
        // must never both claim a packet.
        QVERIFY(rtc::looksLikeRtcp(out.data(), out.size()));
        QVERIFY(!rtc::looksLikeRtp(out.data(), out.size()));

        rtc::RtcpPackets p;
        QVERIFY(rtc::parseRtcp(out.data(), out.size(), &p));
        // QCOMPARE leaves the slot on failure, so checking the size first keeps the index below
        // valid. It also needs equal types on both sides, hence the int cast.
        QCOMPARE(int(p.senderReports.size()), 1);
        const rtc::SenderReport &r = p.senderReports[0];
        QCOMPARE(r.ssrc, sr.ssrc);
        QCOMPARE(r.ntpTime, sr.ntpTime);
        QCOMPARE(r.rtpTimestamp, sr.rtpTimestamp);
        QCOMPARE(r.packets, sr.packets);
        QCOMPARE(r.octets, sr.octets);
        QCOMPARE(int(r.reports.size()), 1);
        QCOMPARE(r.reports[0].ssrc, 77u);
        QCOMPARE(int(r.reports[0].fractionLost), 25);
        QCOMPARE(r.reports[0].cumulativeLost, -3);
        QCOMPARE(r.reports[0].highestSequence, 0x10005u);
        QCOMPARE(r.reports[0].jitter, 41u);
        QCOMPARE(r.reports[0].lastSr, 0xb3c4d5e6u);
        QCOMPARE(r.reports[0].delaySinceLastSr, 65536u);
        QCOMPARE(int(p.cnames.size()), 1);
        QCOMPARE(p.cnames[0].first, sr.ssrc);
        QCOMPARE(p.cnames[0].second, std::string("jorv-studio"));
    }

    void receiverReport()
    {
        std::vector<uint8_t> out;
        rtc::writeReceiverReport(out, {5, {}});
        rtc::RtcpPackets p;
        QVERIFY(rtc::parseRtcp(out.data(), out.size(), &p));
        // Without report blocks only the 4-byte header and the sender's SSRC remain.
        QCOMPARE(out.size(), size_t(8));
        QCOMPARE(int(p.receiverReports.size()), 1);
        QCOMPARE(p.receiverReports[0].ssrc, 5u);
        QVERIFY(p.receiverReports[0].reports.empty());
    }

    void nack_data()
    {
        QTest::addColumn<QList<int>>("lost");
        QTest::addColumn<int>("words");
        QTest::newRow("one") << QList<int>{100} << 1;
        // A NACK word holds one sequence number and a 16-bit mask for the 16 after it. So 10 to 26
        // just fits in one word; 27 would need a second.
        QTest::newRow("run of 17 in one word")
            << QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26} << 1;
        QTest::newRow("sparse") << QList<int>{1, 5, 40, 41} << 2;
        // Distances are taken modulo 65536: 65535, 0 and 3 lie 1, 2 and 5 after 65534, so one word
        // holds them all.
        QTest::newRow("wrapping") << QList<int>{65534, 65535, 0, 3} << 1;
    }

    void nack()
    {
        QFETCH(QList<int>, lost);
        QFETCH(int, words);
        rtc::Nack n;
        n.senderSsrc = 1;
        n.mediaSsrc = 2;
        for (int s : lost)
            n.lost.push_back(uint16_t(s));
        std::vector<uint8_t> out;
        rtc::writeNack(out, n);
        // The 12 bytes are the header and the two SSRCs; each word adds 4.
        QCOMPARE(out.size(), size_t(12 + 4 * words));
        rtc::RtcpPackets p;
        QVERIFY(rtc::parseRtcp(out.data(), out.size(), &p));
        QCOMPARE(int(p.nacks.size()), 1);
        QCOMPARE(p.nacks[0].senderSsrc, 1u);
        QCOMPARE(p.nacks[0].mediaSsrc, 2u);
        // The comparison includes order, so the parser must list each word's first number and then
        // its mask bits upwards, across the wrap too.
        QCOMPARE(p.nacks[0].lost, n.lost);
    }

    void pliAndRemb()
    {
        std::vector<uint8_t> out;
        rtc::writeReceiverReport(out, {9, {}});
        rtc::writePli(out, 9, 0xdeadbeef);
        rtc::Remb remb;
        remb.senderSsrc = 9;
        // 6000000 is 187500 shifted left by 5, and 187500 is below the 18-bit limit of 262144, so
        // nothing is rounded away.
        remb.bitrate = 6000000;
        remb.ssrcs = {0xdeadbeef, 3};
        rtc::writeRemb(out, remb);
        rtc::RtcpPackets p;
        QVERIFY(rtc::parseRtcp(out.data(), out.size(), &p));
        // PLI and REMB share one RTCP packet type and differ in the format field, so exactly one
        // request here shows that the REMB was not taken for another.
        QCOMPARE(int(p.keyframeRequests.size()), 1);
        QCOMPARE(p.keyframeRequests[0].mediaSsrc, 0xdeadbeefu);
        QVERIFY(!p.keyframeRequests[0].fullIntra);
        QCOMPARE(int(p.rembs.size()), 1);
        QCOMPARE(p.rembs[0].bitrate, uint64_t(6000000)); // 6000000 fits 18 bits after shifting out zeros
        QCOMPARE(p.rembs[0].ssrcs, (std::vector<uint32_t>{0xdeadbeef, 3}));
    }

    void rembPrecision_data()
    {
        // The column type must match the type named in QFETCH, which is why each value is cast to
        // qulonglong.
        QTest::addColumn<qulonglong>("bitrate");
        QTest::newRow("small") << qulonglong(30000);
        QTest::newRow("1.5M") << qulonglong(1500000);
        // 123456789 needs a shift of 9: the mantissa 241126 gives back 123456512, which is 277 too
        // low, with about 941 allowed.
        QTest::newRow("odd") << qulonglong(123456789);
        QTest::newRow("huge") << qulonglong(1ull << 40);
    }

    void rembPrecision()
    {
        QFETCH(qulonglong, bitrate);
        rtc::Remb remb;
        remb.bitrate = bitrate;
        std::vector<uint8_t> out;
        rtc::writeRemb(out, remb);
        rtc::RtcpPackets p;
        QVERIFY(rtc::parseRtcp(out.data(), out.size(), &p));
        QCOMPARE(int(p.rembs.size()), 1);
        // The 18-bit mantissa keeps the value within 1 part in 2^17, never above it.
        QVERIFY(p.rembs[0].bitrate <= bitrate);
        // Once a shift is needed the mantissa is at least 2^17, so the bits cut off are worth less
        // than one part in 2^17.
        QVERIFY(double(bitrate - p.rembs[0].bitrate) <= double(bitrate) / 131072.0);
    }

    void chromiumFeedback()
    {
        // What a browser sends: a receiver report, its name, a full intra
        // request and a bye, in one compound.
        const QByteArray c = QByteArray::fromHex("81c90007"
                                                 "00000001"
                                                 "0000000b"
                                                 "00000000"
                                                 "00000102"
                                                 "00000000"
                                                 "00000000"
                                                 "00000000" // receiver report
                                                 "81ca0003"
                                                 "00000001"
                                                 "01034142"
                                                 "43000000" // name
                                                 "84ce0004"
                                                 "00000001"
                                                 "00000000"
                                                 "0000000b"
                                                 "05000000" // FIR
                                                 "81cb0001"
                                                 "00000001"); // bye
        rtc::RtcpPackets p;
        QVERIFY(rtc::parseRtcp(reinterpret_cast<const uint8_t *>(c.constData()), size_t(c.size()), &p));
        QCOMPARE(int(p.receiverReports.size()), 1);
        QCOMPARE(p.receiverReports[0].reports[0].ssrc, 11u);
        QCOMPARE(p.receiverReports[0].reports[0].highestSequence, 0x102u);
        QCOMPARE(p.cnames[0].second, std::string("ABC"));
        QCOMPARE(int(p.keyframeRequests.size()), 1);
        QVERIFY(p.keyframeRequests[0].fullIntra);
        // A full intra request names its target in its own entry, so 11 comes from there while the
        // media SSRC in the packet's header is zero.
        QCOMPARE(p.keyframeRequests[0].mediaSsrc, 11u);
        QCOMPARE(p.byes, std::vector<uint32_t>{1});
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("data");
        // The length field promises 24 bytes where only 8 are present.
        QTest::newRow("length past end") << QByteArray::fromHex("80c9000500000001");
        QTest::newRow("version 1") << QByteArray::fromHex("40c9000100000001");
        QTest::newRow("short") << QByteArray::fromHex("80c9");
        // The last byte gives the padding size, 255 here, in a packet of 8 bytes.
        QTest::newRow("padding larger than packet") << QByteArray::fromHex("a0c90001000000ff");
    }

    void malformed()
    {
        QFETCH(QByteArray, data);
        rtc::RtcpPackets p;
        QVERIFY(!rtc::parseRtcp(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()), &p));
    }

    void receiveStats()
    {
        rtc::ReceiveStats s;
        // 10 packets sent, numbers 65530..65539 across the wrap, two lost.
        for (int i = 0; i < 10; ++i) {
            // Skips 65533 and, after the wrap, number 1.
            if (i == 3 || i == 7)
                continue;
            s.packet(uint16_t(65530 + i), uint32_t(i * 3000), uint32_t(i * 3000 + 500));
        }
        // Taking a block also starts a new interval for fractionLost, so the order of packet and
        // block calls matters.
        const rtc::ReportBlock b = s.block(42, rtc::ntpNow());
        QCOMPARE(b.ssrc, 42u);
        QCOMPARE(b.cumulativeLost, 2);
        // The last packet is 65530 + 9 = 65539, which is one wrap and sequence 3.
        QCOMPARE(b.highestSequence, (1u << 16) | 3u);
        // Two of ten expected packets in 1/256 units: 512 / 10 gives 51.
        QCOMPARE(int(b.fractionLost), 2 * 256 / 10);
        QCOMPARE(b.jitter, 0u); // constant transit time
        // The next report counts only what came since.
        s.packet(4, 30000, 30500);
        QCOMPARE(int(s.block(42, rtc::ntpNow()).fractionLost), 0);
    }
};

QTEST_APPLESS_MAIN(TestRtcp)
#include "tst_rtcp.moc"
