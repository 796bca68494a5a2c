/*
 * Plays a guest on the caller's own thread: nothing is received, and no DTLS timer runs, unless
 * pump() is called. offer() gives the text for the studio, takeAnswer() reads the server's
 * credentials, fingerprint and port from the reply, and connect() then does the STUN check, the
 * DTLS handshake and the SRTP start, in that order. From then on handle() sorts each datagram by
 * kind and adds what it decrypts to the public lists that tests read. sendUnits() sends video and
 * pumps between units.
 */
#pragma once

// The guest's side of a call over loopback, for tests of the studio's side.
#include "studio/guests/rtc/dtlstransport.h"
#include "studio/guests/rtc/rtcp.h"
#include "studio/guests/rtc/rtp.h"
#include "studio/guests/rtc/sdp.h"
#include "studio/guests/rtc/srtpsession.h"
#include "studio/guests/rtc/stun.h"

#include "tests/studio/guests/rtc/chromiumoffer.h"
#include "tests/studio/guests/rtc/h264fixture.h"

#include <QElapsedTimer>

#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loopback {

constexpr uint32_t kGuestVideoSsrc = 2466426823u; // as in the offer
constexpr uint32_t kGuestAudioSsrc = 1180413347u;

// The guest's side of a call, built from the same pieces as the studio's:
// a STUN client, a DTLS client on Mbed TLS and SRTP, over its own socket.
struct Guest
{
    int fd = -1;
    sockaddr_storage self{};
    sockaddr_storage server{};
    std::shared_ptr<rtc::Certificate> certificate;
    std::string ufrag;
    std::string pwd;
    std::string serverUfrag;
    std::string serverPwd;
    std::string serverFingerprint;
    int videoPt = -1;
    int audioPt = -1;
    std::unique_ptr<rtc::DtlsTransport> dtls;
    rtc::SrtpSession srtp;
    // Until connect() sets this, handle() discards media and RTCP, as there are no keys to open
    // them with.
    bool srtpReady = false;

    // What came back.
    bool checkAnswered = false;
    int checkError = 0;
    sockaddr_storage mapped{};
    std::vector<rtc::AccessUnit> units;
    // The callback keeps this guest's address. The struct can't be copied or moved, because of the
    // unique_ptr and the declared destructor, so that address holds for its lifetime.
    rtc::H264Depacketizer depacketizer{[this](rtc::AccessUnit &&u) { units.push_back(std::move(u)); }};
    std::vector<std::vector<uint8_t>> audio;
    std::vector<uint16_t> videoSequences;
    bool splitHello = false; // send the ClientHello in two fragments, as large ones are
    bool dropMedia = false;  // as if the network lost what comes in
    // Sequence numbers of the RTP packets thrown away while dropMedia was set, in order of
    // arrival.
    std::vector<uint16_t> dropped;
    uint32_t videoSsrcSeen = 0;
    uint32_t audioSsrcSeen = 0;
    int videoPtSeen = -1;
    std::vector<rtc::SenderReport> senderReports;
    std::vector<std::pair<uint32_t, std::string>> cnames;
    std::vector<rtc::KeyframeRequest> keyframeRequests;
    std::vector<rtc::Remb> rembs;

    // The suffix alone has 23 characters, above the 22 that ICE requires of a password; the name
    // itself should have at least 4 to be a valid ufrag.
    explicit Guest(const std::string &name)
        : ufrag(name),
          pwd(name + "-guest-password-0123456")
    {
        certificate = rtc::Certificate::generate("guest", nullptr);
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        auto *in = reinterpret_cast<sockaddr_in *>(&self);
        in->sin_family = AF_INET;
        in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&self), sizeof(sockaddr_in));
        // The bind left the port at zero, so the system chose one; this reads it back into self.
        socklen_t len = sizeof self;
        getsockname(fd, reinterpret_cast<sockaddr *>(&self), &len);
        // Asks for 8 MiB so that a burst of video can wait in the socket between two pumps. The
        // system may grant less.
        const int buffer = 8 << 20;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    ~Guest() { ::close(fd); }

    std::string offer() const { return chromiumOffer(ufrag, pwd, certificate->fingerprint()); }

    // Returns true only if some section was accepted and the answer lists a loopback host
    // candidate with that section's port.
    bool takeAnswer(const std::string &answer)
    {
        rtc::SessionDescription d;
        if (!rtc::parseDescription(answer, &d, nullptr))
            return false;
        // Port 0 marks a refused section, which is skipped and leaves its payload type at -1. With
        // several accepted sections the last one's credentials and port stay, which suits sections
        // that share one transport.
        for (const rtc::SdpMedia &m : d.media) {
            if (m.port == 0)
                continue;
            serverUfrag = d.ufragOf(m);
            serverPwd = d.pwdOf(m);
            serverFingerprint = d.fingerprintOf(m);
            (m.kind == "video" ? videoPt : audioPt) = m.payloadTypes.front();
            auto *in = reinterpret_cast<sockaddr_in *>(&server);
            in->sin_family = AF_INET;
            in->sin_port = htons(uint16_t(m.port));
            in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        }
        return !serverUfrag.empty()
            && answer.find("a=candidate:1 1 UDP 2130706431 127.0.0.1 "
                           + std::to_string(ntohs(reinterpret_cast<sockaddr_in *>(&server)->sin_port)) + " typ host")
            != std::string::npos;
    }

    void sendRaw(const uint8_t *data, size_t size)
    {
        ::sendto(fd, data, size, 0, reinterpret_cast<const sockaddr *>(&server), sizeof(sockaddr_in));
    }

    // The password is a parameter so that a test can send a wrong one; an error reply then shows
    // up in checkError.
    void check(bool useCandidate, const std::string &password)
    {
        rtc::stun::Writer w(rtc::stun::kBindingRequest, rtc::stun::randomTransaction());
        // A check names the receiver first: with server "abcd" and guest "wxyz" the username is
        // "abcd:wxyz".
        w.addString(rtc::stun::kUsername, serverUfrag + ":" + ufrag);
        w.addUint32(rtc::stun::kPriority, 1845501695);
        w.addUint64(rtc::stun::kIceControlling, 0x1122334455667788ull);
        if (useCandidate)
            w.addFlag(rtc::stun::kUseCandidate);
        // The integrity value covers the attributes before it and the fingerprint covers the
        // integrity too, so these two come last and in this order.
        w.addIntegrity(password);
        w.addFingerprint();
        sendRaw(w.bytes().data(), w.bytes().size());
    }

    // A ClientHello record (epoch 0, handshake type 1) goes out as two
    // records in two datagrams, the second half first.
    void sendDtls(const uint8_t *d, size_t n)
    {
        // 13 bytes of record header, 12 of handshake header and at least 2 of body are needed for
        // both halves to have content. Type 22 is a handshake record. All other traffic goes out
        // unchanged.
        if (!splitHello || n < 13 + 12 + 2 || d[0] != 22 || d[13] != 1) {
            sendRaw(d, n);
            return;
        }
        // For n = 225 the body is 200 bytes and half is 100, so each datagram has 13 + 12 + 100 =
        // 125 bytes and a record length of 112. An odd body gives its extra byte to the second
        // half.
        const size_t body = n - 25;
        const size_t half = body / 2;
        // Keeps the record's type, version and epoch but sets its own sequence number and length.
        // The next six bytes, with the handshake type, full length and message number, are copied
        // as they are, since the receiver joins fragments by them; only fragment offset and length
        // differ.
        auto fragment = [&](size_t offset, size_t length, uint8_t seq) {
            std::vector<uint8_t> r(d, d + 13);
            r[10] = seq;
            r[11] = uint8_t((12 + length) >> 8);
            r[12] = uint8_t(12 + length);
            r.insert(r.end(), d + 13, d + 13 + 6);
            const uint8_t sizes[6] = {uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset),
                                      uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
            r.insert(r.end(), sizes, sizes + 6);
            r.insert(r.end(), d + 25 + offset, d + 25 + offset + length);
            sendRaw(r.data(), r.size());
        };
        fragment(half, body - half, 1);
        fragment(0, half, 0);
    }

    // Taken by value because protection works on the packet in place. A packet that can't be
    // protected is not sent.
    void sendRtp(std::vector<uint8_t> packet)
    {
        if (srtp.protectRtp(packet))
            sendRaw(packet.data(), packet.size());
    }

    void sendRtcp(std::vector<uint8_t> packet)
    {
        if (srtp.protectRtcp(packet))
            sendRaw(packet.data(), packet.size());
    }

    // The kinds share one socket and are told apart by their first bytes, STUN before DTLS before
    // media. size must be at least 1, which pump() ensures.
    void handle(const uint8_t *data, size_t size)
    {
        if (rtc::stun::looksLikeStun(data, size)) {
            rtc::stun::Message m;
            if (!rtc::stun::parse(data, size, &m))
                return;
            // A success counts only if its fingerprint and its integrity under the server's
            // password are right. An error reply is recorded without that proof.
            if (m.type == rtc::stun::kBindingSuccess && m.fingerprintOk
                && rtc::stun::checkIntegrity(data, size, m, serverPwd)) {
                checkAnswered = true;
                mapped = m.mapped;
            } else if (m.type == rtc::stun::kBindingError) {
                checkError = m.errorCode;
            }
            return;
        }
        if (data[0] >= 20 && data[0] <= 63) {
            if (dtls)
                dtls->receive(data, size);
            return;
        }
        if (!srtpReady)
            return;
        // Only RTP is dropped; RTCP still gets through, so reports and requests keep arriving.
        // Header bytes 0x12 and 0x34 give sequence number 4660.
        if (dropMedia && rtc::looksLikeRtp(data, size)) {
            dropped.push_back(uint16_t(data[2] << 8 | data[3])); // sequence numbers are not encrypted
            return;
        }
        std::vector<uint8_t> p(data, data + size);
        // RTCP has to be picked out first, since it shares RTP's version bits and is opened by a
        // different call.
        if (rtc::looksLikeRtcp(data, size)) {
            if (!srtp.unprotectRtcp(p))
                return;
            rtc::RtcpPackets r;
            if (!rtc::parseRtcp(p.data(), p.size(), &r))
                return;
            senderReports.insert(senderReports.end(), r.senderReports.begin(), r.senderReports.end());
            cnames.insert(cnames.end(), r.cnames.begin(), r.cnames.end());
            keyframeRequests.insert(keyframeRequests.end(), r.keyframeRequests.begin(), r.keyframeRequests.end());
            rembs.insert(rembs.end(), r.rembs.begin(), r.rembs.end());
            return;
        }
        if (!srtp.unprotectRtp(p))
            return;
        rtc::RtpView v;
        if (!rtc::parseRtp(p.data(), p.size(), &v))
            return;
        // Packets whose payload type matches neither number from the answer are ignored.
        if (v.payloadType == videoPt) {
            videoSsrcSeen = v.ssrc;
            videoPtSeen = v.payloadType;
            videoSequences.push_back(v.sequence);
            depacketizer.push(v);
        } else if (v.payloadType == audioPt) {
            audioSsrcSeen = v.ssrc;
            audio.emplace_back(v.payload, v.payload + v.payloadSize);
        }
    }

    // Runs at least one round, so pump(0) still reads what is waiting. Each round waits up to 5 ms
    // for input, empties the socket, then ticks DTLS even if nothing came.
    void pump(int ms)
    {
        QElapsedTimer t;
        t.start();
        uint8_t buf[2048];
        do {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 5);
            for (;;) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                handle(buf, size_t(n));
            }
            if (dtls)
                dtls->tick();
        } while (t.elapsed() < ms);
    }

    // The condition is tested before any pumping, so one that already holds returns at once, even
    // with ms = 0.
    template <typename Pred>
    bool pumpUntil(Pred done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            pump(5);
        }
        return true;
    }

    // A fingerprint given here replaces the one from the answer, so a test can make the guest
    // expect another certificate. takeAnswer() must have succeeded before.
    bool connect(const std::string &fingerprint = {})
    {
        // Sends one check, with no repeat, and nominates the pair at once. The handshake waits for
        // its answer.
        check(true, serverPwd);
        if (!pumpUntil([this] { return checkAnswered; }, 2000))
            return false;
        dtls = std::make_unique<rtc::DtlsTransport>(rtc::DtlsTransport::Role::Client, certificate,
                                                    fingerprint.empty() ? serverFingerprint : fingerprint,
                                                    [this](const uint8_t *d, size_t n) { sendDtls(d, n); });
        if (!dtls->start(nullptr))
            return false;
        pumpUntil([this] { return dtls->state() != rtc::DtlsTransport::State::Handshaking; }, 5000);
        if (dtls->state() != rtc::DtlsTransport::State::Connected)
            return false;
        // The keys come out of the finished handshake, so this can't move above the state check.
        srtpReady = srtp.start(dtls->keys(), nullptr);
        return srtpReady;
    }
};

// Timestamps use the 90 kHz video clock, where 3000 ticks are one frame at 30 per second; unit 10
// gets 30000. The timestamps follow the index, not the real time between units.
inline void sendUnits(Guest &guest, rtc::RtpSender &sender, const std::vector<h264fixture::Unit> &units)
{
    for (size_t i = 0; i < units.size(); ++i) {
        sender.sendH264(units[i].data(), units[i].size(), uint32_t(i * 3000),
                        [&](std::vector<uint8_t> &&p) { guest.sendRtp(std::move(p)); });
        guest.pump(2);
    }
}

} // namespace loopback
