/*
 * Runs whole calls between the studio's RtcHost and a test guest over loopback sockets: offer and
 * answer, ICE check, DTLS handshake, then media and RTCP both ways. The host works on a thread of
 * its own, while the guest moves only when a test pumps it. What the studio side reports is
 * gathered in Seen under a lock, and tests poll with pumpUntil before they compare. The offer has
 * to be accepted before the guest can take the answer, and the guest has to connect before media
 * flows. Further tests cover loss, refused peers, candidates, time-outs and stopping the host.
 */
#include "studio/guests/rtc/dtlstransport.h"
#include "studio/guests/rtc/hostshared.h"
#include "studio/guests/rtc/rtccall.h"
#include "studio/guests/rtc/rtchost.h"
#include "studio/guests/rtc/rtcp.h"
#include "studio/guests/rtc/rtp.h"
#include "studio/guests/rtc/sdp.h"
#include "studio/guests/rtc/srtpsession.h"
#include "studio/guests/rtc/stun.h"

#include "tests/studio/guests/rtc/chromiumoffer.h"
#include "tests/studio/guests/rtc/h264fixture.h"
#include "tests/studio/guests/rtc/loopbackguest.h"

#include <QElapsedTimer>
#include <QtTest>

#include <chrono>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace loopback;

// What the studio's call reported, filled on the host's thread.
struct Seen
{
    // Guards all the fields below. It is not recursive, so code that holds it must read the fields
    // directly and not call unitCount, audioCount or hasState.
    std::mutex lock;
    std::vector<RtcCall::State> states;
    std::vector<std::vector<std::byte>> units;
    std::vector<std::vector<std::byte>> audio;
    int keyframeRequests = 0;

    // The functions hold a plain pointer to this object, so it has to exist for as long as the
    // call may still report.
    RtcCall::Callbacks callbacks()
    {
        RtcCall::Callbacks c;
        c.onState = [this](RtcCall::State s) {
            std::lock_guard<std::mutex> g(lock);
            states.push_back(s);
        };
        c.onVideo = [this](std::vector<std::byte> &&u) {
            std::lock_guard<std::mutex> g(lock);
            units.push_back(std::move(u));
        };
        c.onAudio = [this](std::vector<std::byte> &&p) {
            std::lock_guard<std::mutex> g(lock);
            audio.push_back(std::move(p));
        };
        c.onKeyframeRequest = [this] {
            std::lock_guard<std::mutex> g(lock);
            ++keyframeRequests;
        };
        return c;
    }
    size_t unitCount()
    {
        std::lock_guard<std::mutex> g(lock);
        return units.size();
    }
    size_t audioCount()
    {
        std::lock_guard<std::mutex> g(lock);
        return audio.size();
    }
    // Searches the whole history, so a state that was passed through quickly, such as Connecting,
    // is still found after the call has moved on.
    bool hasState(RtcCall::State s)
    {
        std::lock_guard<std::mutex> g(lock);
        return std::find(states.begin(), states.end(), s) != states.end();
    }
};

std::vector<std::vector<uint8_t>> nals(const uint8_t *data, size_t size)
{
    std::vector<std::vector<uint8_t>> out;
    for (const rtc::NalSpan &n : rtc::splitAnnexB(data, size))
        out.emplace_back(n.data, n.data + n.size);
    return out;
}

// Takes units of uint8_t as well as std::byte, so that encoder output and received units can be
// compared directly. The cast requires an element type of one byte.
template <typename T>
std::vector<std::vector<uint8_t>> nalsOf(const std::vector<T> &unit)
{
    return nals(reinterpret_cast<const uint8_t *>(unit.data()), unit.size());
}

} // namespace

class TestRtcCall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Encoded once, 30 pictures with a key frame every 15, and only read by the tests
        // afterwards.
        m_units = h264fixture::encode(640, 360, 30, 15);
        QCOMPARE(int(m_units.size()), 30);
        QString why;
        // Port 0 lets the system choose a free port; port() then has to give the one actually
        // bound. If this slot fails, Qt Test runs none of the others.
        QVERIFY2(m_host.start(QStringLiteral("127.0.0.1"), 0, &why), qPrintable(why));
        QVERIFY(m_host.port() > 0);
        QVERIFY(QString::fromStdString(m_host.fingerprint()).startsWith("sha-256 "));
    }

    void loopbackCall_data()
    {
        QTest::addColumn<bool>("splitHello");
        QTest::newRow("ClientHello in one record") << false;
        QTest::newRow("ClientHello in fragments") << true;
    }

    void loopbackCall()
    {
        QFETCH(bool, splitHello);
        Guest guest("gst1");
        guest.splitHello = splitHello;
        Seen seen;
        std::shared_ptr<RtcCall> call = m_host.createCall();
        QVERIFY(call);
        // Set before the offer is accepted, so that no state change can be missed.
        call->setCallbacks(seen.callbacks());
        QString why;
        // An empty answer means the offer was refused, and the reason is then in why.
        const std::string answer = call->accept(guest.offer(), &why);
        QVERIFY2(!answer.empty(), qPrintable(why));
        QVERIFY(guest.takeAnswer(answer));
        QCOMPARE(guest.videoPt, 106);
        QCOMPARE(guest.audioPt, 111);
        QCOMPARE(call->videoPayloadType(), 106);
        QCOMPARE(call->audioPayloadType(), 111);
        QVERIFY(call->videoSsrc() & 1);
        QVERIFY(call->audioSsrc() & 1);
        QVERIFY(call->videoSsrc() != call->audioSsrc());
        // An accepted offer alone does not move the call on; it leaves New only once the guest has
        // been heard from.
        QCOMPARE(call->state(), RtcCall::State::New);
        QVERIFY(!call->videoOpen());
        // A second offer on the same call is refused.
        QVERIFY(call->accept(guest.offer(), &why).empty());

        // ICE check, then the DTLS handshake with the answer's fingerprint.
        QVERIFY(guest.connect());
        // The check's response tells the guest the address it was seen from. There is no address
        // translation on loopback, so it must equal the guest's own socket address.
        QCOMPARE(rtc::addressKey(guest.mapped), rtc::addressKey(guest.self));
        // The two ends finish the handshake on different threads, so the studio's state is waited
        // for instead of compared at once.
        QVERIFY(guest.pumpUntil([&] { return call->state() == RtcCall::State::Connected; }));
        QVERIFY(seen.hasState(RtcCall::State::Connecting));
        QVERIFY(call->videoOpen());
        QVERIFY(call->audioOpen());

        // The guest's camera: 30 encoded pictures, packetized and protected.
        rtc::RtpSender camera(kGuestVideoSsrc, guest.videoPt);
        sendUnits(guest, camera, m_units);
        QVERIFY(guest.pumpUntil([&] { return seen.unitCount() >= m_units.size(); }));
        // Gives a surplus or duplicated unit time to arrive, which the exact count below would
        // then reveal.
        guest.pump(50);
        QCOMPARE(seen.unitCount(), m_units.size());
        {
            // The block ends the lock before the test goes on; unitCount further down takes the
            // same mutex and would hang otherwise.
            std::lock_guard<std::mutex> g(seen.lock);
            for (size_t i = 0; i < m_units.size(); ++i)
                QCOMPARE(nalsOf(seen.units[i]), nalsOf(m_units[i]));
            QCOMPARE(h264fixture::decodedFrames(seen.units), 30);
        }

        // Another payload type in the section never reaches the depacketizer.
        // It goes in the camera's own numbering, as a browser sends it: a
        // sender of its own would start at random, and where it started among
        // numbers already taken its packets would be refused as replays.
        camera.sendH264(m_units[0].data(), m_units[0].size(), uint32_t(m_units.size() * 3000),
                        [&](std::vector<uint8_t> &&p) {
                            // Keeps the marker bit and replaces the payload type with 102, which
                            // is not the 106 agreed on for this section.
                            p[1] = uint8_t((p[1] & 0x80) | 102);
                            guest.sendRtp(std::move(p));
                        });
        guest.pump(100);
        QCOMPARE(seen.unitCount(), m_units.size());
        QCOMPARE(call->stats().lostPackets, uint64_t(0));

        // The return picture: the same pictures from the studio.
        for (size_t i = 0; i < m_units.size(); ++i) {
            QVERIFY(call->sendVideo(m_units[i].data(), m_units[i].size(), double(i) / 30.0));
            // Reading between the units keeps the guest's socket buffer from filling up, as UDP
            // would drop what does not fit.
            guest.pump(2);
        }
        QVERIFY(guest.pumpUntil([&] { return guest.units.size() >= m_units.size(); }));
        QCOMPARE(guest.units.size(), m_units.size());
        QCOMPARE(guest.videoSsrcSeen, call->videoSsrc());
        QCOMPARE(guest.videoPtSeen, 106);
        for (size_t i = 0; i < m_units.size(); ++i) {
            QCOMPARE(nalsOf(guest.units[i].data), nalsOf(m_units[i]));
            // 1/30 s is 3000 ticks of the 90 kHz clock.
            QCOMPARE(guest.units[i].timestamp - guest.units[0].timestamp, uint32_t(i * 3000));
        }
        std::vector<std::vector<std::byte>> back;
        for (auto &u : guest.units)
            back.push_back(u.data);
        QCOMPARE(h264fixture::decodedFrames(back), 30);

        // Sound both ways, one Opus packet per RTP packet.
        rtc::RtpSender microphone(kGuestAudioSsrc, guest.audioPt);
        for (int i = 0; i < 20; ++i) {
            // Length and fill value both depend on i, so a lost, swapped or repeated packet shows
            // up in the comparison below.
            const std::vector<uint8_t> frame(60 + i, uint8_t(i));
            microphone.sendOpus(frame.data(), frame.size(), uint32_t(i * 960),
                                [&](std::vector<uint8_t> &&p) { guest.sendRtp(std::move(p)); });
            const std::vector<uint8_t> ret(40 + i, uint8_t(0x80 | i));
            // Times are given in seconds: 0.02 s is one Opus frame of 960 samples at 48 kHz.
            QVERIFY(call->sendAudio(ret.data(), ret.size(), i * 0.02));
        }
        QVERIFY(guest.pumpUntil([&] { return seen.audioCount() >= 20 && guest.audio.size() >= 20; }));
        {
            std::lock_guard<std::mutex> g(seen.lock);
            for (int i = 0; i < 20; ++i) {
                QCOMPARE(int(seen.audio[size_t(i)].size()), 60 + i);
                QCOMPARE(std::to_integer<int>(seen.audio[size_t(i)][0]), i);
            }
        }
        // The last packet has 40 + 19 = 59 bytes. The high bit in the fill value tells the
        // studio's sound from the guest's.
        QCOMPARE(guest.audio[19], std::vector<uint8_t>(59, uint8_t(0x80 | 19)));
        QCOMPARE(guest.audioSsrcSeen, call->audioSsrc());

        // Picture loss from the guest reaches the studio.
        std::vector<uint8_t> pli;
        // A compound RTCP packet starts with a report, so an empty receiver report goes first and
        // the feedback message is appended to the same buffer.
        rtc::writeReceiverReport(pli, {kGuestVideoSsrc, {}});
        rtc::writePli(pli, kGuestVideoSsrc, call->videoSsrc());
        guest.sendRtcp(pli);
        QVERIFY(guest.pumpUntil([&] {
            std::lock_guard<std::mutex> g(seen.lock);
            return seen.keyframeRequests == 1;
        }));

        // A retransmission on request: the last unit is lost on the way and
        // asked for again.
        guest.dropMedia = true;
        // The time goes on from the last picture sent, which was at 29/30 s.
        QVERIFY(call->sendVideo(m_units[1].data(), m_units[1].size(), 1.0));
        QVERIFY(guest.pumpUntil([&] { return !guest.dropped.empty(); }));
        // The wait above ends with the first dropped packet. This pump lets the rest of the unit
        // be dropped too; a packet arriving after dropMedia is cleared would be missing from the
        // list asked for.
        guest.pump(50);
        guest.dropMedia = false;
        const size_t before = guest.units.size();
        rtc::Nack nack;
        nack.senderSsrc = kGuestVideoSsrc;
        nack.mediaSsrc = call->videoSsrc();
        nack.lost = guest.dropped;
        std::vector<uint8_t> nackPacket;
        rtc::writeReceiverReport(nackPacket, {kGuestVideoSsrc, {}});
        rtc::writeNack(nackPacket, nack);
        guest.sendRtcp(nackPacket);
        // Exactly one more unit shows that the repeated packets were complete and could be
        // unprotected and put together again.
        QVERIFY(guest.pumpUntil([&] { return guest.units.size() == before + 1; }));
        QCOMPARE(nalsOf(guest.units.back().data), nalsOf(m_units[1]));
        // One retransmission for each number asked for, no more.
        QCOMPARE(call->stats().retransmitted, uint64_t(guest.dropped.size()));

        // The studio asks for a key frame and a bitrate.
        call->requestKeyframe();
        call->requestBitrate(6000000);
        QVERIFY(guest.pumpUntil([&] { return !guest.keyframeRequests.empty() && !guest.rembs.empty(); }));
        QCOMPARE(guest.keyframeRequests.front().mediaSsrc, kGuestVideoSsrc);
        QCOMPARE(guest.keyframeRequests.front().senderSsrc, call->videoSsrc());
        QCOMPARE(guest.rembs.front().bitrate, uint64_t(6000000));
        QCOMPARE(guest.rembs.front().ssrcs, std::vector<uint32_t>{kGuestVideoSsrc});

        // Sender reports once a second, with the name and a block on the
        // guest's stream.
        QVERIFY(guest.pumpUntil(
            [&] {
                // Reports of other streams may be in the list, so the one with the video SSRC is
                // looked for. The longer time-out allows for the interval of a second between
                // reports.
                return std::any_of(guest.senderReports.begin(), guest.senderReports.end(),
                                   [&](const rtc::SenderReport &r) { return r.ssrc == call->videoSsrc(); });
            },
            3000));
        const auto sr = *std::find_if(guest.senderReports.begin(), guest.senderReports.end(),
                                      [&](const rtc::SenderReport &r) { return r.ssrc == call->videoSsrc(); });
        // The report is a snapshot and may be up to two packets behind what the guest has counted.
        QVERIFY(sr.packets >= guest.videoSequences.size() - 2);
        QVERIFY(sr.octets > 0);
        QCOMPARE(int(sr.reports.size()), 1);
        QCOMPARE(sr.reports[0].ssrc, kGuestVideoSsrc);
        QCOMPARE(sr.reports[0].cumulativeLost, 0);
        QVERIFY(std::count(guest.cnames.begin(), guest.cnames.end(),
                           std::make_pair(call->videoSsrc(), std::string("jorv-studio")))
                >= 1);
        const RtcCall::Stats stats = call->stats();
        // The unit sent as payload type 102 is not in this count; only the 30 pictures of the
        // agreed type are.
        QCOMPARE(stats.videoUnits, uint64_t(30));
        QCOMPARE(stats.audioPackets, uint64_t(20));
        QCOMPARE(stats.lostPackets, uint64_t(0));
        QCOMPARE(stats.unprotectFailures, uint64_t(0));

        // Closing sends close_notify; the guest's association ends.
        call->close();
        // The state is compared without waiting: close has to take effect before it returns, and
        // sending afterwards has to be refused.
        QCOMPARE(call->state(), RtcCall::State::Closed);
        QVERIFY(!call->sendVideo(m_units[0].data(), m_units[0].size(), 2.0));
        QVERIFY(guest.pumpUntil([&] { return guest.dtls->state() == rtc::DtlsTransport::State::Closed; }));
    }

    void callsShareThePort()
    {
        Guest a("alfa"), b("bravo");
        Seen seenA, seenB;
        auto callA = m_host.createCall();
        auto callB = m_host.createCall();
        callA->setCallbacks(seenA.callbacks());
        callB->setCallbacks(seenB.callbacks());
        QVERIFY(a.takeAnswer(callA->accept(a.offer(), nullptr)));
        QVERIFY(b.takeAnswer(callB->accept(b.offer(), nullptr)));
        // Both calls are reached through one port, so the user name fragment in a check is what
        // tells the host which call it is for.
        QVERIFY(a.serverUfrag != b.serverUfrag);
        // The casts hold because the shared host is bound to an IPv4 address.
        QCOMPARE(ntohs(reinterpret_cast<sockaddr_in *>(&a.server)->sin_port),
                 ntohs(reinterpret_cast<sockaddr_in *>(&b.server)->sin_port));
        QVERIFY(a.connect());
        QVERIFY(b.connect());
        // Both cameras use the same SSRC and payload type on purpose, so the packets cannot be
        // told apart by their RTP headers. The different unit counts, 15 and 5, would show a
        // mix-up.
        rtc::RtpSender camA(kGuestVideoSsrc, 106), camB(kGuestVideoSsrc, 106);
        const std::vector<h264fixture::Unit> first(m_units.begin(), m_units.begin() + 15);
        const std::vector<h264fixture::Unit> second(m_units.begin(), m_units.begin() + 5);
        sendUnits(a, camA, first);
        sendUnits(b, camB, second);
        // Pumping one guest is enough here, since both have sent everything already and the host
        // receives on its own thread.
        QVERIFY(a.pumpUntil([&] { return seenA.unitCount() == 15 && seenB.unitCount() == 5; }));
        a.pump(50);
        QCOMPARE(seenA.unitCount(), size_t(15));
        QCOMPARE(seenB.unitCount(), size_t(5));
        // Each return goes to its own guest only.
        QVERIFY(callB->sendVideo(m_units[0].data(), m_units[0].size(), 0));
        QVERIFY(b.pumpUntil([&] { return b.units.size() == 1; }));
        // Pumped so that a picture sent to the wrong guest would really be read before the check
        // that there is none.
        a.pump(50);
        QVERIFY(a.units.empty());
    }

    void lossAsksForAKeyFrame()
    {
        Guest guest("gst9");
        Seen seen;
        auto call = m_host.createCall();
        call->setCallbacks(seen.callbacks());
        QVERIFY(guest.takeAnswer(call->accept(guest.offer(), nullptr)));
        QVERIFY(guest.connect());
        QVERIFY(guest.pumpUntil([&] { return call->state() == RtcCall::State::Connected; }));
        // Units 0-3 go out with one packet of unit 1 and one of unit 3 lost.
        rtc::RtpSender camera(kGuestVideoSsrc, 106);
        int packetNo = 0;
        std::vector<int> lostAt;
        for (size_t u = 0; u < 4; ++u) {
            int inUnit = 0;
            camera.sendH264(m_units[u].data(), m_units[u].size(), uint32_t(u * 3000), [&](std::vector<uint8_t> &&p) {
                // The counter advances only in units 1 and 3, because && stops early in the
                // others; the second packet of each is lost. That packet must not be the last of
                // its unit, since without the marker of unit 1 unit 2 would be dropped with it.
                const bool lose = (u == 1 || u == 3) && inUnit++ == 1;
                if (lose)
                    lostAt.push_back(packetNo);
                else
                    guest.sendRtp(std::move(p));
                ++packetNo;
            });
            guest.pump(5);
        }
        // Fails if a unit was too small to have a second packet, in which case the counts below
        // would mean nothing.
        QCOMPARE(int(lostAt.size()), 2);
        QVERIFY(guest.pumpUntil([&] { return seen.unitCount() == 2 && !guest.keyframeRequests.empty(); }));
        // Leaves time for a second request, which the count of one would then catch.
        guest.pump(100);
        const RtcCall::Stats stats = call->stats();
        QCOMPARE(stats.lostPackets, uint64_t(2));
        QCOMPARE(stats.damagedUnits, uint64_t(2));
        // One request for both losses: at most one a second.
        QCOMPARE(stats.keyframeRequestsSent, uint64_t(1));
        QCOMPARE(int(guest.keyframeRequests.size()), 1);
        QCOMPARE(guest.keyframeRequests[0].mediaSsrc, kGuestVideoSsrc);
        std::lock_guard<std::mutex> g(seen.lock);
        QCOMPARE(nalsOf(seen.units[0]), nalsOf(m_units[0]));
        // Unit 2 is handed on although unit 1 before it is gone: only damaged units are held back,
        // and the key frame request is left to repair the picture.
        QCOMPARE(nalsOf(seen.units[1]), nalsOf(m_units[2]));
    }

    void checksWithTheWrongPasswordAreRefused()
    {
        Guest guest("gst3");
        Seen seen;
        auto call = m_host.createCall();
        call->setCallbacks(seen.callbacks());
        QVERIFY(guest.takeAnswer(call->accept(guest.offer(), nullptr)));
        guest.check(true, "not-the-password");
        QVERIFY(guest.pumpUntil([&] { return guest.checkError != 0; }, 2000));
        // 401 is the STUN error code for failed authentication.
        QCOMPARE(guest.checkError, 401);
        QVERIFY(!guest.checkAnswered);
        QCOMPARE(call->state(), RtcCall::State::New);
        QVERIFY(call->refusedCheck());
        QVERIFY(!call->checked());
        // DTLS from an address that passed no check is ignored.
        guest.dtls = std::make_unique<rtc::DtlsTransport>(rtc::DtlsTransport::Role::Client, guest.certificate,
                                                          guest.serverFingerprint,
                                                          [&](const uint8_t *d, size_t n) { guest.sendRaw(d, n); });
        QVERIFY(guest.dtls->start(nullptr));
        guest.pump(300);
        // Still Handshaking means that the guest got no reply at all, neither a handshake message
        // nor an alert that would end it.
        QCOMPARE(guest.dtls->state(), rtc::DtlsTransport::State::Handshaking);
        QCOMPARE(call->state(), RtcCall::State::New);
    }

    void certificateMustMatchTheFingerprint_data()
    {
        QTest::addColumn<bool>("guestLies");
        QTest::newRow("guest's certificate is not the one in its offer") << true;
        QTest::newRow("studio's certificate is not the one in its answer") << false;
    }

    void certificateMustMatchTheFingerprint()
    {
        QFETCH(bool, guestLies);
        Guest guest("gst4");
        Seen seen;
        auto call = m_host.createCall();
        call->setCallbacks(seen.callbacks());
        const auto other = rtc::Certificate::generate("other", nullptr);
        const std::string offer =
            guestLies ? chromiumOffer(guest.ufrag, guest.pwd, other->fingerprint()) : guest.offer();
        QVERIFY(guest.takeAnswer(call->accept(offer, nullptr)));
        QVERIFY(!guest.connect(guestLies ? std::string() : other->fingerprint()));
        // Failed is waited for only where the studio itself finds the mismatch. The other row just
        // requires that the call never became connected.
        if (guestLies)
            QVERIFY(guest.pumpUntil([&] { return call->state() == RtcCall::State::Failed; }));
        QVERIFY(!seen.hasState(RtcCall::State::Connected));
        QVERIFY(!call->videoOpen());
    }

    void refusedOffers_data()
    {
        QTest::addColumn<QString>("offer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not sdp") << "hello"
                                 << "not a session description";
        const std::string fp = "sha-256 00:11";
        // Session lines that are acceptable as they stand, so a row built on them is refused for
        // its media section alone.
        const std::string head =
            "v=0\r\na=ice-ufrag:u\r\na=ice-pwd:p\r\na=fingerprint:" + fp + "\r\na=setup:actpass\r\n";
        QTest::newRow("no usable codec") << QString::fromStdString(
            head + "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 VP8/90000\r\na=rtcp-mux\r\n")
                                         << "offer has neither H264 video nor opus sound";
        QTest::newRow("no rtcp-mux") << QString::fromStdString(
            head + "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 opus/48000/2\r\n")
                                     << "offer without rtcp-mux";
        // Everything a sound call needs is present except the role: passive would make the studio
        // open the handshake.
        QTest::newRow("passive guest") << QString::fromStdString(
            "v=0\r\na=ice-ufrag:u\r\na=ice-pwd:p\r\na=fingerprint:" + fp
            + "\r\na=setup:passive\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 opus/48000/2\r\na=rtcp-mux\r\n")
                                       << "offer asks the studio to start the DTLS handshake";
    }

    void refusedOffers()
    {
        QFETCH(QString, offer);
        QFETCH(QString, reason);
        // Each row gets a new call, because a call takes only one offer. The reason is compared
        // word for word, so a change of wording has to be made in the rows too.
        auto call = m_host.createCall();
        QString why;
        QVERIFY(call->accept(offer.toStdString(), &why).empty());
        QCOMPARE(why, reason);
    }

    void candidates()
    {
        // A wildcard binding names the machine's own addresses, never the
        // wildcard; given addresses replace them.
        RtcHost host;
        QString why;
        QVERIFY2(host.start(QStringLiteral("0.0.0.0"), 0, &why), qPrintable(why));
        Guest guest("gst5");
        auto call = host.createCall();
        const std::string answer = call->accept(guest.offer(), &why);
        rtc::SessionDescription d;
        QVERIFY(rtc::parseDescription(answer, &d, nullptr));
        // The priority follows the ICE formula for a host candidate of component 1: 126 * 2^24 +
        // 65535 * 2^8 + 255 = 2130706431.
        QVERIFY(answer.find("a=candidate:1 1 UDP 2130706431 ") != std::string::npos);
        QVERIFY(answer.find(" 0.0.0.0 " + std::to_string(host.port())) == std::string::npos);
        host.stop();

        RtcHost named;
        named.setCandidateAddresses({"127.0.0.1", "203.0.113.9"});
        QVERIFY(named.start(QStringLiteral("0.0.0.0"), 0, &why));
        auto second = named.createCall();
        const std::string listed = second->accept(guest.offer(), &why);
        const std::string port = std::to_string(named.port());
        // The given addresses are numbered in the order they were set, and both get the same
        // priority. The line end in the pattern makes sure that nothing follows the type.
        QVERIFY(listed.find("a=candidate:1 1 UDP 2130706431 127.0.0.1 " + port + " typ host\r\n") != std::string::npos);
        QVERIFY(listed.find("a=candidate:2 1 UDP 2130706431 203.0.113.9 " + port + " typ host\r\n")
                != std::string::npos);
        // The wildcard socket serves the loopback guest.
        QVERIFY(guest.takeAnswer(listed));
        QVERIFY(guest.connect());
        QVERIFY(guest.pumpUntil([&] { return second->state() == RtcCall::State::Connected; }));
        named.stop();

        // A dual-stack socket tells an IPv4 guest its IPv4 address.
        RtcHost dual;
        dual.setCandidateAddresses({"127.0.0.1"});
        QVERIFY2(dual.start(QStringLiteral("::"), 0, &why), qPrintable(why));
        Guest v4("gst8");
        auto third = dual.createCall();
        QVERIFY(v4.takeAnswer(third->accept(v4.offer(), &why)));
        QVERIFY(v4.connect());
        // An IPv6 socket sees IPv4 peers as mapped IPv6 addresses. The host has to turn that back
        // into AF_INET, or the guest would not recognise its own address.
        QCOMPARE(v4.mapped.ss_family, sa_family_t(AF_INET));
        QCOMPARE(rtc::addressKey(v4.mapped), rtc::addressKey(v4.self));
        QVERIFY(v4.pumpUntil([&] { return third->state() == RtcCall::State::Connected; }));
        // Sending is tested as well, since the way back to an IPv4 guest also goes through the
        // IPv6 socket.
        QVERIFY(third->sendVideo(m_units[0].data(), m_units[0].size(), 0));
        QVERIFY(v4.pumpUntil([&] { return v4.units.size() == 1; }));
    }

    void timeOuts()
    {
        // The time-outs run on a clock the test moves.
        std::atomic<int64_t> clock{int64_t(1) << 40};
        RtcHost host;
        host.setClock([&clock] { return clock.load(); });
        QString why;
        QVERIFY(host.start(QStringLiteral("127.0.0.1"), 0, &why));
        constexpr int64_t second = 1000000000;

        // No check ever comes for an answered offer.
        Guest silent("gst6");
        auto unchecked = host.createCall();
        QVERIFY(silent.takeAnswer(unchecked->accept(silent.offer(), &why)));
        // At 29 seconds the call is still waiting and at 31 it has failed, so the limit lies
        // between. The short pump gives the host real time to look at the moved clock.
        clock += 29 * second;
        silent.pump(100);
        QCOMPARE(unchecked->state(), RtcCall::State::New);
        clock += 2 * second;
        QVERIFY(silent.pumpUntil([&] { return unchecked->state() == RtcCall::State::Failed; }));
        QCOMPARE(unchecked->error(), QStringLiteral("no connectivity check from the guest"));

        // Consent checks stop, come back, then stop for good.
        Guest guest("gst7");
        Seen seen;
        auto call = host.createCall();
        call->setCallbacks(seen.callbacks());
        QVERIFY(guest.takeAnswer(call->accept(guest.offer(), &why)));
        QVERIFY(guest.connect());
        QVERIFY(guest.pumpUntil([&] { return call->state() == RtcCall::State::Connected; }));
        // The same method for consent: 9 seconds without a check change nothing, 11 make the call
        // Disconnected.
        clock += 9 * second;
        guest.pump(100);
        QCOMPARE(call->state(), RtcCall::State::Connected);
        clock += 2 * second;
        QVERIFY(guest.pumpUntil([&] { return call->state() == RtcCall::State::Disconnected; }));
        QVERIFY(!seen.hasState(RtcCall::State::Failed));
        // Disconnected is not final; one valid check brings the call back without a new handshake.
        guest.check(true, guest.serverPwd);
        QVERIFY(guest.pumpUntil([&] { return call->state() == RtcCall::State::Connected; }));
        clock += 11 * second;
        QVERIFY(guest.pumpUntil([&] { return call->state() == RtcCall::State::Disconnected; }));
        // Now 31 seconds have passed since the last check, 11 and then 20, and the call gives up.
        clock += 20 * second;
        QVERIFY(guest.pumpUntil([&] { return call->state() == RtcCall::State::Failed; }));
        QCOMPARE(call->error(), QStringLiteral("consent checks stopped"));
        {
            std::lock_guard<std::mutex> g(seen.lock);
            // The exact list also rules out states reported twice. New is missing because a call
            // starts in it. The outer parentheses keep the commas in the braces from splitting the
            // macro's arguments.
            QCOMPARE(seen.states,
                     (std::vector<RtcCall::State>{RtcCall::State::Connecting, RtcCall::State::Connected,
                                                  RtcCall::State::Disconnected, RtcCall::State::Connected,
                                                  RtcCall::State::Disconnected, RtcCall::State::Failed}));
        }
        // A failed call answers no more checks.
        guest.checkAnswered = false;
        guest.check(true, guest.serverPwd);
        guest.pump(200);
        QVERIFY(!guest.checkAnswered);
    }

    void stoppedHostMakesNoCalls()
    {
        RtcHost host;
        // A host that was not started returns no call, and neither does one that was stopped, so
        // callers have to test the pointer.
        QVERIFY(!host.createCall());
        QString why;
        QVERIFY(host.start(QStringLiteral("127.0.0.1"), 0, &why));
        auto call = host.createCall();
        QVERIFY(call);
        host.stop();
        // The test's pointer keeps the call usable after the host has stopped, and stop has closed
        // it by the time it returns.
        QCOMPARE(call->state(), RtcCall::State::Closed);
        QVERIFY(!host.createCall());
        // The same port cannot be taken twice.
        QVERIFY(m_host.isRunning());
        RtcHost clash;
        QVERIFY(!clash.start(QStringLiteral("127.0.0.1"), m_host.port(), &why));
        // Only the beginning is compared, as the rest of the message may vary with the system.
        QVERIFY(why.startsWith(QStringLiteral("port %1: ").arg(m_host.port())));
    }

private:
    // Shared by the slots that need an ordinary host. Those that set the clock, choose candidates
    // or stop a host create their own, so this one keeps running for the rest.
    RtcHost m_host;
    std::vector<h264fixture::Unit> m_units;
};

// No application object is created, so nothing here may depend on a Qt event loop in the test's
// thread.
QTEST_APPLESS_MAIN(TestRtcCall)
#include "tst_rtccall.moc"
