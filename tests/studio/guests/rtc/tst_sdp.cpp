/*
 * Checks SDP parsing, the choice of payload types, the writing of an answer and the line-by-line
 * rewriting of an answer. Offers come from chromiumOffer or from short texts in the test tables,
 * and parseDescription turns them into a SessionDescription. The payload type lookups and
 * writeAnswer work on that parsed form, and the written answer is searched for expected lines and
 * parsed once more. rewriteAnswer is tested apart from this, as it goes from text to text and also
 * takes fragments that are no complete description.
 */
#include "studio/guests/rtc/sdp.h"

#include "tests/studio/guests/rtc/chromiumoffer.h"

#include <QtTest>

namespace {

// Goes into the offers and is compared whole afterwards, so the parser must keep the hash name as
// well as the digits.
const std::string kFingerprint =
    "sha-256 0A:1B:2C:3D:4E:5F:60:71:82:93:A4:B5:C6:D7:E8:F9:0A:1B:2C:3D:4E:5F:60:71:82:93:A4:B5:C6:D7:E8:F9";

// The appended CRLF ties the match to the end of a line: "m=audio 8443 UDP/TLS/RTP/SAVPF 111" is
// not found if another payload type follows 111.
bool hasLine(const std::string &sdp, const std::string &line)
{
    return sdp.find(line + "\r\n") != std::string::npos;
}

// Counts matches by searching again one character after each hit, so overlapping ones count too.
// Callers include the CRLF in the pattern to count line endings exactly.
int countOf(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

class TestSdp : public QObject
{
    Q_OBJECT

private slots:
    void parsesChromiumOffer()
    {
        rtc::SessionDescription d;
        QString why;
        // QVERIFY2 prints the parser's own reason if the offer is refused.
        QVERIFY2(rtc::parseDescription(chromiumOffer("Xa9J", "bUR7aAvqPk7bVQkM0j2lV8Ye", kFingerprint), &d, &why),
                 qPrintable(why));
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(d.bundle, (std::vector<std::string>{"0", "1"}));
        QCOMPARE(int(d.media.size()), 2);
        const rtc::SdpMedia &audio = d.media[0];
        const rtc::SdpMedia &video = d.media[1];
        QCOMPARE(audio.kind, std::string("audio"));
        QCOMPARE(audio.mid, std::string("0"));
        QCOMPARE(audio.rtpmaps.at(111).codec, std::string("opus"));
        QCOMPARE(audio.rtpmaps.at(111).clockRate, 48000);
        QCOMPARE(audio.rtpmaps.at(111).channels, 2);
        QCOMPARE(audio.fmtps.at(111), std::string("minptime=10;useinbandfec=1"));
        QCOMPARE(audio.ssrcs, (std::vector<uint32_t>{1180413347u}));
        QCOMPARE(int(audio.extmaps.size()), 4);
        QCOMPARE(video.kind, std::string("video"));
        // The order of the media line must survive parsing, because it expresses the offerer's
        // preference.
        QCOMPARE(video.payloadTypes.front(), 96);
        QCOMPARE(int(video.payloadTypes.size()), 20);
        QCOMPARE(video.ssrcs, (std::vector<uint32_t>{2466426823u, 3511740315u}));
        // A FID group ties a video stream to its retransmission stream. Both SSRCs are kept in one
        // flat list, in the order given.
        QCOMPARE(video.fidGroups, (std::vector<uint32_t>{2466426823u, 3511740315u}));
        QCOMPARE(d.ufragOf(video), std::string("Xa9J"));
        QCOMPARE(d.pwdOf(video), std::string("bUR7aAvqPk7bVQkM0j2lV8Ye"));
        QCOMPARE(d.fingerprintOf(video), kFingerprint);
        QCOMPARE(d.setupOf(video), std::string("actpass"));
        QVERIFY(video.rtcpMux);
        QCOMPARE(video.direction, std::string("sendrecv"));
        QCOMPARE(int(video.feedback.at(106).size()), 5);
    }

    void payloadTypes()
    {
        rtc::SessionDescription d;
        // The reason pointer may be null when the caller does not need the text.
        QVERIFY(rtc::parseDescription(chromiumOffer("u", "p", kFingerprint), &d, nullptr));
        // The plain lookup takes the first one listed, whatever its mode.
        QCOMPARE(rtc::payloadTypeFor(d.media[1], "H264"), 102);
        // Codec names in SDP are case-insensitive, so both spellings must find the same entry.
        QCOMPARE(rtc::payloadTypeFor(d.media[1], "h264"), 102);
        QCOMPARE(rtc::payloadTypeFor(d.media[0], "opus"), 111);
        // -1 means that the section does not offer the codec.
        QCOMPARE(rtc::payloadTypeFor(d.media[0], "H264"), -1);
        QCOMPARE(rtc::payloadTypeFor(d.media[1], "VP8"), 96);
        // The answer takes constrained baseline in packetization mode 1.
        QCOMPARE(rtc::answerH264PayloadType(d.media[1]), 106);
        // Picks a single parameter out of the semicolon-separated list. Payload type 104 is one of
        // the mode 0 entries that the answer passes over.
        QCOMPARE(rtc::fmtpValue(d.media[1].fmtps.at(104), "packetization-mode"), std::string("0"));
    }

    void h264Choice_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("expected");
        // Mode outranks both position and profile: 104 comes first and has the constrained
        // baseline id 42e01f, yet 102 wins because it offers mode 1.
        QTest::newRow("mode 0 first, mode 1 later") << "m=video 9 UDP/TLS/RTP/SAVPF 104 102\n"
                                                       "a=rtpmap:104 H264/90000\n"
                                                       "a=fmtp:104 packetization-mode=0;profile-level-id=42e01f\n"
                                                       "a=rtpmap:102 H264/90000\n"
                                                       "a=fmtp:102 packetization-mode=1;profile-level-id=42001f\n"
                                                    << 102;
        // Mode 1 is a preference and no condition, so a lone mode 0 entry is still taken.
        QTest::newRow("only mode 0") << "m=video 9 UDP/TLS/RTP/SAVPF 104\n"
                                        "a=rtpmap:104 H264/90000\n"
                                        "a=fmtp:104 packetization-mode=0\n"
                                     << 104;
        QTest::newRow("no H264") << "m=video 9 UDP/TLS/RTP/SAVPF 96\n"
                                    "a=rtpmap:96 VP8/90000\n"
                                 << -1;
        // H264 without any fmtp line still counts as a candidate, so the lookup must cope with a
        // payload type that has no parameters.
        QTest::newRow("no fmtp") << "m=video 9 UDP/TLS/RTP/SAVPF 96 100\n"
                                    "a=rtpmap:96 VP8/90000\n"
                                    "a=rtpmap:100 H264/90000\n"
                                 << 100;
    }

    void h264Choice()
    {
        QFETCH(QString, lines);
        QFETCH(int, expected);
        // The ICE credentials and the fingerprint stand at session level, before the media line,
        // and must satisfy the parser for the section below. The bare LF line ends must be
        // accepted as well.
        const std::string text = "v=0\no=- 1 1 IN IP4 0.0.0.0\ns=-\nt=0 0\na=ice-ufrag:u\na=ice-pwd:p\n"
                                 "a=fingerprint:"
            + kFingerprint + "\n" + lines.toStdString();
        rtc::SessionDescription d;
        QString why;
        QVERIFY2(rtc::parseDescription(text, &d, &why), qPrintable(why));
        QCOMPARE(rtc::answerH264PayloadType(d.media[0]), expected);
    }

    // The reasons are compared word for word. Several texts lack more than one thing, so the rows
    // also fix the order of the checks: changing that order changes the reason reported.
    void refusesWhatIsNoOffer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not sdp") << "hello"
                                 << "not a session description";
        QTest::newRow("empty") << ""
                               << "not a session description";
        // This text has no ICE credentials or fingerprint either, so the missing media must be
        // noticed first.
        QTest::newRow("no media") << "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\n"
                                  << "no media";
        // The fingerprint is missing too, but the credentials are checked before it.
        QTest::newRow("no ice") << "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 opus/48000/2\r\n"
                                << "no ice credentials";
        // A fingerprint line is present, but a hash other than SHA-256 does not count.
        QTest::newRow("sha-1 only") << "v=0\r\na=ice-ufrag:u\r\na=ice-pwd:p\r\na=fingerprint:sha-1 00:11\r\n"
                                       "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"
                                    << "no sha-256 fingerprint";
        // A broken media line is reported as such, ahead of the missing credentials and
        // fingerprint.
        QTest::newRow("bad m line") << "v=0\r\nm=audio x\r\n"
                                    << "bad media line";
    }

    void refusesWhatIsNoOffer()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        rtc::SessionDescription d;
        QString why;
        QVERIFY(!rtc::parseDescription(text.toStdString(), &d, &why));
        QCOMPARE(why, reason);
    }

    void writesAnswer()
    {
        rtc::SessionDescription offer;
        QVERIFY(rtc::parseDescription(chromiumOffer("Xa9J", "pw", kFingerprint), &offer, nullptr));
        rtc::AnswerParams p;
        p.iceUfrag = "srvU";
        p.icePwd = "serverpasswordserverpass";
        p.fingerprint = "sha-256 AA:BB";
        p.addresses = {"127.0.0.1"};
        p.port = 8443;
        p.audioSsrc = 11;
        p.videoSsrc = 13;
        rtc::AnswerChoice choice;
        // The answer is built from the parsed offer and the server's own parameters. The choice
        // returned beside it tells the caller which payload types were taken and the index of
        // their sections in offer.media.
        const std::string a = rtc::writeAnswer(offer, p, &choice);
        QCOMPARE(choice.audioPayloadType, 111);
        QCOMPARE(choice.videoPayloadType, 106);
        QCOMPARE(choice.audioSection, 0);
        QCOMPARE(choice.videoSection, 1);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        QVERIFY(a.rfind("v=0\r\n", 0) == 0);
        QVERIFY(hasLine(a, "a=group:BUNDLE 0 1"));
        QVERIFY(hasLine(a, "a=ice-lite"));
        QVERIFY(hasLine(a, "m=audio 8443 UDP/TLS/RTP/SAVPF 111"));
        QVERIFY(hasLine(a, "m=video 8443 UDP/TLS/RTP/SAVPF 106"));
        // Each of the two accepted sections repeats the transport lines. With setup:passive the
        // answering side waits for the browser to start the DTLS handshake.
        QCOMPARE(countOf(a, "a=setup:passive\r\n"), 2);
        QCOMPARE(countOf(a, "a=ice-ufrag:srvU\r\n"), 2);
        QCOMPARE(countOf(a, "a=ice-pwd:serverpasswordserverpass\r\n"), 2);
        QCOMPARE(countOf(a, "a=fingerprint:sha-256 AA:BB\r\n"), 2);
        QCOMPARE(countOf(a, "a=rtcp-mux\r\n"), 2);
        QCOMPARE(countOf(a, "a=sendrecv\r\n"), 2);
        // The priority follows the ICE formula for a host candidate: 126 * 2^24 + 65535 * 2^8 +
        // 255 = 2130706431.
        QCOMPARE(countOf(a, "a=candidate:1 1 UDP 2130706431 127.0.0.1 8443 typ host\r\n"), 2);
        QVERIFY(hasLine(a, "a=rtpmap:111 opus/48000/2"));
        QVERIFY(hasLine(a, "a=fmtp:111 minptime=10;useinbandfec=1"));
        QVERIFY(hasLine(a, "a=rtpmap:106 H264/90000"));
        QVERIFY(hasLine(a, "a=fmtp:106 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f"));
        QVERIFY(hasLine(a, "a=rtcp-fb:106 nack pli"));
        QVERIFY(hasLine(a, "a=rtcp-fb:106 goog-remb"));
        // Both streams carry the same cname, which tells the receiver that they come from one
        // source and can be synchronised.
        QVERIFY(hasLine(a, "a=ssrc:11 cname:jorv-studio"));
        QVERIFY(hasLine(a, "a=ssrc:13 cname:jorv-studio"));
        // Bandwidth feedback is agreed as goog-remb alone, so transport-cc must not appear
        // anywhere in the answer.
        QVERIFY(a.find("transport-cc") == std::string::npos);
        // Payload type 102 was offered but not chosen, so the answer must not describe it.
        QVERIFY(a.find("a=rtpmap:102") == std::string::npos);
        // The answer reads back as a description.
        rtc::SessionDescription back;
        QString why;
        QVERIFY2(rtc::parseDescription(a, &back, &why), qPrintable(why));
        QVERIFY(back.iceLite);
        QCOMPARE(back.media[1].payloadTypes, std::vector<int>{106});
    }

    // Offers an audio section without Opus, a send-only H264 section and a data channel, so that
    // one answer has to both refuse and accept.
    void answerDirectionsAndRefusals()
    {
        const std::string text = "v=0\r\na=ice-ufrag:u\r\na=ice-pwd:p\r\na=fingerprint:" + kFingerprint
            + "\r\na=group:BUNDLE a v d\r\n"
              "m=audio 9 UDP/TLS/RTP/SAVPF 0\r\na=mid:a\r\na=rtpmap:0 PCMU/8000\r\na=sendonly\r\n"
              "m=video 9 UDP/TLS/RTP/SAVPF 100\r\na=mid:v\r\na=rtpmap:100 H264/90000\r\n"
              "a=fmtp:100 packetization-mode=1\r\na=sendonly\r\n"
              "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\na=mid:d\r\n";
        rtc::SessionDescription offer;
        QVERIFY(rtc::parseDescription(text, &offer, nullptr));
        rtc::AnswerParams p;
        p.addresses = {"192.0.2.1"};
        p.port = 5000;
        p.videoSsrc = 7;
        rtc::AnswerChoice choice;
        const std::string a = rtc::writeAnswer(offer, p, &choice);
        QCOMPARE(choice.audioPayloadType, -1);
        QCOMPARE(choice.videoPayloadType, 100);
        // A refused section has to leave the bundle group, so only v remains of a, v and d.
        QVERIFY(hasLine(a, "a=group:BUNDLE v"));
        // Port 0 refuses a section. It stays in the answer with its offered format, since the
        // media lines of an answer must match those of the offer in number and order.
        QVERIFY(hasLine(a, "m=audio 0 UDP/TLS/RTP/SAVPF 0"));
        QVERIFY(hasLine(a, "m=application 0 UDP/DTLS/SCTP webrtc-datachannel"));
        // The answer mirrors the direction: the offerer only sends, so this side only receives.
        QVERIFY(hasLine(a, "a=recvonly"));
        // Nothing is sent on a receive-only answer, so no SSRC is announced.
        QVERIFY(a.find("a=ssrc:7") == std::string::npos);
    }

    void rewriteAnswer_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("output");
        // One candidate goes in after each c= line, so two sections get two. The rest of the text
        // must stay as it was.
        QTest::newRow("candidate after each c= line")
            << "v=0\r\nm=audio 9 X 111\r\nc=IN IP4 0.0.0.0\r\nm=video 9 X 96\r\nc=IN IP4 0.0.0.0\r\n"
            << "203.0.113.7" << 443
            << "v=0\r\nm=audio 9 X 111\r\nc=IN IP4 0.0.0.0\r\na=candidate:9 1 UDP 1686052607 203.0.113.7 443 typ "
               "host\r\nm=video 9 X 96\r\nc=IN IP4 0.0.0.0\r\na=candidate:9 1 UDP 1686052607 203.0.113.7 443 typ "
               "host\r\n";
        // A port alone adds nothing; the candidate depends on the address.
        QTest::newRow("no address, no candidate") << "v=0\r\nc=IN IP4 0.0.0.0\r\n"
                                                  << "" << 443 << "v=0\r\nc=IN IP4 0.0.0.0\r\n";
        // The new parameters are appended to the existing list as they are, so the expected text
        // has useinbandfec=1 twice.
        QTest::newRow("opus parameters")
            << "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1\r\n"
            << "" << 0
            << "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1;maxaveragebitrate=128000;"
               "useinbandfec=1\r\n";
        // An existing maxaveragebitrate leaves the whole line alone, so 64000 is not raised to
        // 128000.
        QTest::newRow("already has maxaveragebitrate")
            << "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 maxaveragebitrate=64000\r\n"
            << "" << 0 << "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 maxaveragebitrate=64000\r\n";
        // Only the fmtp line whose payload type was mapped to Opus is extended; 102 does not match
        // 111.
        QTest::newRow("fmtp of another codec")
            << "a=rtpmap:111 opus/48000/2\r\na=fmtp:102 packetization-mode=1\r\n"
            << "" << 0 << "a=rtpmap:111 opus/48000/2\r\na=fmtp:102 packetization-mode=1\r\n";
        // The lines are handled in a single pass, so an fmtp line that comes before its rtpmap is
        // not yet known to be Opus and stays unchanged.
        QTest::newRow("fmtp before its rtpmap") << "a=fmtp:111 minptime=10\r\na=rtpmap:111 opus/48000/2\r\n"
                                                << "" << 0 << "a=fmtp:111 minptime=10\r\na=rtpmap:111 opus/48000/2\r\n";
        // Both the feedback line and the header extension have to go, while other feedback for the
        // same payload type stays.
        QTest::newRow("transport-cc dropped")
            << "a=rtcp-fb:102 transport-cc\r\na=extmap:3 "
               "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01\r\na=rtcp-fb:102 nack\r\n"
            << "" << 0 << "a=rtcp-fb:102 nack\r\n";
        // Every line leaves with CRLF, including a last line that had no ending.
        QTest::newRow("LF and missing final end") << "v=0\no=x\ns=-"
                                                  << "" << 0 << "v=0\r\no=x\r\ns=-\r\n";
        // Empty input gives no line at all, so no lone CRLF may be added.
        QTest::newRow("empty") << ""
                               << "" << 0 << "";
    }

    void rewriteAnswer()
    {
        QFETCH(QString, input);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, output);
        QCOMPARE(QString::fromStdString(rtc::rewriteAnswer(input.toStdString(), address.toStdString(), port)), output);
    }
};

QTEST_APPLESS_MAIN(TestSdp)
#include "tst_sdp.moc"
