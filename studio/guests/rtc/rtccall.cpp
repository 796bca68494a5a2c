/*
 * Runs one WebRTC call from offer to close. accept() turns the offer into an answer and enters the
 * call in the host's ufrag table. The first valid STUN check then creates the DTLS association,
 * whose keys start SRTP, and after that media and RTCP flow both ways. Received datagrams and
 * tick() drive the handshake, the inbound media and the time-outs on one network thread, while
 * sending and the getters may come from other threads. Three locks divide the shared state: one
 * for callbacks, one for state and statistics, one for the outbound path.
 */
#include "studio/guests/rtc/rtccall.h"

#include "studio/guests/rtc/dtlstransport.h"
#include "studio/guests/rtc/hostshared.h"
#include "studio/guests/rtc/rtcp.h"
#include "studio/guests/rtc/rtp.h"
#include "studio/guests/rtc/sdp.h"
#include "studio/guests/rtc/srtpsession.h"
#include "studio/guests/rtc/stun.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <random>

namespace {

constexpr int64_t kSecond = 1000000000;
// Without a consent check for this long the call is disconnected, and
// failed after kFailAfter (the browser checks every few seconds).
constexpr int64_t kDisconnectAfter = 10 * kSecond;
constexpr int64_t kFailAfter = 30 * kSecond;
constexpr int64_t kReportInterval = kSecond;
constexpr int64_t kLossKeyframeInterval = kSecond;
// Slots of the retransmission ring. 65536 is a multiple of 512, so the slot order carries on
// unbroken when the 16-bit sequence number wraps.
constexpr size_t kNackHistory = 512;
constexpr uint32_t kVideoClock = 90000;
constexpr uint32_t kAudioClock = 48000;

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The alphabet has exactly 64 characters, so the remainder picks each one equally often and gives
// 6 random bits. The 8-character ufrag thus has 48 bits and the 24-character password 144, above
// the 24 and 128 that ICE demands.
std::string randomText(size_t length)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/";
    std::random_device rd;
    std::string s;
    for (size_t i = 0; i < length; ++i)
        s += alphabet[rd() % 64];
    return s;
}

// Setting the low bit keeps the result from being zero, at the cost of one random bit.
uint32_t randomSsrc()
{
    std::random_device rd;
    return uint32_t(rd()) | 1u;
}

// An outgoing stream: packetizer, its timestamp base and what NACK may ask.
struct Outgoing
{
    std::optional<rtc::RtpSender> sender;
    uint32_t ssrc = 0;
    uint32_t timestampBase = 0;
    uint32_t clock = 0;
    bool canSend = false;
    int64_t lastSendNs = 0;                                 // when the last packet went out, for the reports' RTP time
    // Sequence 1000 goes to slot 1000 % 512 = 488 and stays until 1512 overwrites it. Whoever
    // reads a slot must therefore compare the sequence number stored in the packet.
    std::array<std::vector<uint8_t>, kNackHistory> history; // plain RTP by sequence % size
};

// Receiving side of one section. A payloadType of -1 means that the section was not accepted, and
// an ssrc of 0 that the peer's stream is not known yet.
struct Incoming
{
    int payloadType = -1;
    std::atomic<uint32_t> ssrc{0}; // from the offer, else the first packet; read by requests on other threads
    rtc::ReceiveStats stats;
};

} // namespace

// State behind the public class. Where locks nest here, stateLock is the inner one: handleRtcp()
// takes it under sendLock and under callbackLock. Taking either of those while holding stateLock
// could deadlock.
struct RtcCall::Private
{
    std::shared_ptr<rtc::HostShared> host;
    std::vector<std::string> candidates; // fixed when the call is made
    // These two flags are only ever set, never cleared: they tell whether some check was accepted
    // or refused during the call's life.
    std::atomic<bool> checked{false};
    std::atomic<bool> refusedCheck{false};

    // Callbacks, and a lock that close() takes so none runs after it.
    std::recursive_mutex callbackLock;
    Callbacks callbacks;
    bool closed = false;

    mutable std::mutex stateLock; // state, error, stats, offer-derived values
    State state = State::New;
    QString error;
    Stats stats;
    bool accepted = false;

    std::string localUfrag = randomText(8);
    std::string localPwd = randomText(24);
    std::string remoteUfrag;
    std::string remoteFingerprint;

    // Network thread.
    std::unique_ptr<rtc::DtlsTransport> dtls;
    std::vector<uint8_t> buffer;
    std::atomic<int64_t> acceptedAt{0}; // set by accept, read by the network thread
    int64_t lastCheck = 0;
    int64_t lastReport = 0;
    // Starts ten seconds before the clock's zero, so the first loss may ask for a keyframe at
    // once, even if the steady clock began only moments ago.
    int64_t lastLossKeyframe = -kSecond * 10;
    Incoming videoIn;
    Incoming audioIn;
    std::optional<rtc::H264Depacketizer> depacketizer;

    // Sending, from any thread.
    mutable std::mutex sendLock;
    rtc::SrtpSession srtp; // the inbound half is used by the network thread only
    // True from a successful SRTP start until close(). With haveRemote it gates the outbound media
    // and reports.
    bool srtpReady = false;
    bool haveRemote = false;
    sockaddr_storage remote{};
    Outgoing videoOut;
    Outgoing audioOut;

    // Closed is final, and Failed can only give way to Closed; a repeated state is ignored, so
    // onState fires on real changes only. An empty reason leaves an earlier error text in place.
    void setState(State s, const QString &why = {})
    {
        {
            std::lock_guard<std::mutex> g(stateLock);
            if (state == s || state == State::Closed)
                return;
            if (state == State::Failed && s != State::Closed)
                return;
            state = s;
            if (!why.isEmpty())
                error = why;
        }
        // stateLock is released before this point, so onState can call state(), error() or stats()
        // without blocking on its own thread.
        std::lock_guard<std::recursive_mutex> g(callbackLock);
        if (!closed && callbacks.onState)
            callbacks.onState(s);
    }

    State currentState() const
    {
        std::lock_guard<std::mutex> g(stateLock);
        return state;
    }

    // Protects and sends one RTCP compound; sendLock held by the caller.
    void sendRtcpLocked(std::vector<uint8_t> &&packet)
    {
        if (!srtpReady || !haveRemote)
            return;
        if (srtp.protectRtcp(packet))
            host->send(packet.data(), packet.size(), remote);
    }

    // For callers that do not hold sendLock. The mutex is not recursive, so code that already
    // holds it, such as report(), must use sendRtcpLocked().
    void sendRtcp(std::vector<uint8_t> &&packet)
    {
        std::lock_guard<std::mutex> g(sendLock);
        sendRtcpLocked(std::move(packet));
    }

    // The caller holds sendLock and has checked that SRTP is ready and the remote address known.
    bool sendRtpLocked(Outgoing &out, std::vector<uint8_t> &&packet)
    {
        out.lastSendNs = steadyNs();
        // The RTP sequence number is big-endian in bytes 2 and 3: 0x03 0xE8 gives 1000.
        const uint16_t seq = uint16_t(packet[2] << 8 | packet[3]);
        // The copy must be taken before protectRtp() changes the packet in place, since a NACK
        // protects the stored plain packet anew.
        out.history[seq % kNackHistory] = packet;
        if (!srtp.protectRtp(packet))
            return false;
        host->send(packet.data(), packet.size(), remote);
        return true;
    }

    void report();
    void handleRtcp(const uint8_t *data, size_t size);
    void handleRtp(const uint8_t *data, size_t size);
};

// The SSRCs and timestamp bases are drawn here and stay fixed, so accept() can put the SSRCs in
// the answer and the getters can read them without a lock.
RtcCall::RtcCall(std::shared_ptr<rtc::HostShared> host, std::vector<std::string> candidates)
    : d(std::make_unique<Private>())
{
    d->host = std::move(host);
    d->candidates = std::move(candidates);
    d->videoOut.ssrc = randomSsrc();
    d->audioOut.ssrc = randomSsrc();
    std::random_device rd;
    d->videoOut.timestampBase = uint32_t(rd());
    d->audioOut.timestampBase = uint32_t(rd());
    d->videoOut.clock = kVideoClock;
    d->audioOut.clock = kAudioClock;
}

RtcCall::~RtcCall()
{
    close();
    d->host->forget(this);
}

void RtcCall::setCallbacks(Callbacks callbacks)
{
    std::lock_guard<std::recursive_mutex> g(d->callbackLock);
    d->callbacks = std::move(callbacks);
}

std::string RtcCall::localUfrag() const
{
    return d->localUfrag;
}

// Returns the answer, or an empty string with the reason in why. The call must be owned by a
// shared_ptr, because weak_from_this() supplies the entry in the host's table. accepted is set
// only near the end, so an offer that is turned down does not use up the call.
std::string RtcCall::accept(const std::string &offer, QString *why)
{
    auto failed = [why](const QString &text) {
        if (why)
            *why = text;
        return std::string();
    };
    {
        std::lock_guard<std::mutex> g(d->stateLock);
        if (d->accepted)
            return failed(QStringLiteral("call already has an offer"));
        if (d->state == State::Closed)
            return failed(QStringLiteral("call closed"));
    }
    rtc::SessionDescription description;
    QString reason;
    if (!rtc::parseDescription(offer, &description, &reason))
        return failed(reason);
    rtc::AnswerParams params;
    params.iceUfrag = d->localUfrag;
    params.icePwd = d->localPwd;
    params.fingerprint = d->host->certificate->fingerprint();
    params.addresses = d->candidates;
    params.port = d->host->port;
    params.videoSsrc = d->videoOut.ssrc;
    params.audioSsrc = d->audioOut.ssrc;
    // A 32-bit random number shifted by 20 stays below 2^52, and the low bit keeps it from being
    // zero, so the id fits a signed 64-bit field as a positive number.
    params.sessionId = (uint64_t(std::random_device{}()) << 20) | 1;
    rtc::AnswerChoice choice;
    const std::string answer = rtc::writeAnswer(description, params, &choice);
    // A section index of -1 means that the answer took no section of that kind. One accepted kind
    // is enough for a call.
    if (choice.videoSection < 0 && choice.audioSection < 0)
        return failed(QStringLiteral("offer has neither H264 video nor opus sound"));
    const rtc::SdpMedia &first =
        description.media[size_t(choice.videoSection >= 0 ? choice.videoSection : choice.audioSection)];
    // This side always takes the DTLS server role, which waits for a ClientHello. With a passive
    // peer both sides would wait and the handshake would never begin.
    if (description.setupOf(first) == "passive")
        return failed(QStringLiteral("offer asks the studio to start the DTLS handshake"));
    // Media and RTCP share the one socket here and receiveDatagram() tells them apart by content,
    // so a peer that wants a separate RTCP port cannot be served.
    if (!first.rtcpMux)
        return failed(QStringLiteral("offer without rtcp-mux"));
    // Every accepted section is bundled on one transport: one set of
    // credentials and one fingerprint.
    d->remoteUfrag = description.ufragOf(first);
    d->remoteFingerprint = description.fingerprintOf(first);

    // The direction is written from the offerer's point of view: "recvonly" means that the guest
    // receives, so this side may send, while "sendonly" and "inactive" leave canSend false.
    auto sendsTo = [](const std::string &dir) { return dir == "sendrecv" || dir == "recvonly"; };
    {
        std::lock_guard<std::mutex> g(d->stateLock);
        d->videoIn.payloadType = choice.videoPayloadType;
        d->audioIn.payloadType = choice.audioPayloadType;
    }
    if (choice.videoSection >= 0) {
        const rtc::SdpMedia &m = description.media[size_t(choice.videoSection)];
        // An SSRC announced in the offer pins the stream from the start. Otherwise it stays 0 and
        // handleRtp() adopts the first matching packet's.
        if (!m.ssrcs.empty())
            d->videoIn.ssrc = m.ssrcs.front();
        std::lock_guard<std::mutex> g(d->sendLock);
        d->videoOut.sender.emplace(d->videoOut.ssrc, choice.videoPayloadType);
        d->videoOut.canSend = sendsTo(m.direction);
    }
    if (choice.audioSection >= 0) {
        const rtc::SdpMedia &m = description.media[size_t(choice.audioSection)];
        if (!m.ssrcs.empty())
            d->audioIn.ssrc = m.ssrcs.front();
        std::lock_guard<std::mutex> g(d->sendLock);
        d->audioOut.sender.emplace(d->audioOut.ssrc, choice.audioPayloadType);
        d->audioOut.canSend = sendsTo(m.direction);
    }
    // Runs on the network thread inside handleRtp(), once for each access unit the depacketizer
    // hands over. It takes stateLock itself, so the depacketizer must not be fed while that lock
    // is held.
    d->depacketizer.emplace([this](rtc::AccessUnit &&unit) {
        {
            std::lock_guard<std::mutex> g(d->stateLock);
            ++d->stats.videoUnits;
        }
        std::lock_guard<std::recursive_mutex> g(d->callbackLock);
        if (!d->closed && d->callbacks.onVideo)
            d->callbacks.onVideo(std::move(unit.data));
    });
    {
        std::lock_guard<std::mutex> g(d->stateLock);
        d->accepted = true;
        d->acceptedAt = d->host->now();
    }
    // Only now can checks for this call be answered.
    {
        std::lock_guard<std::mutex> g(d->host->lock);
        // The table holds a weak pointer, so being listed does not keep the call alive. The remote
        // ufrag, fingerprint and depacketizer are all set before this entry makes the call
        // reachable by its ufrag.
        d->host->byUfrag[d->localUfrag] = weak_from_this();
    }
    return answer;
}

int RtcCall::videoPayloadType() const
{
    std::lock_guard<std::mutex> g(d->stateLock);
    return d->videoIn.payloadType;
}

int RtcCall::audioPayloadType() const
{
    std::lock_guard<std::mutex> g(d->stateLock);
    return d->audioIn.payloadType;
}

uint32_t RtcCall::videoSsrc() const
{
    return d->videoOut.ssrc;
}

uint32_t RtcCall::audioSsrc() const
{
    return d->audioOut.ssrc;
}

// True once the keys are in place, the section was accepted and the guest wants to receive it.
bool RtcCall::videoOpen() const
{
    std::lock_guard<std::mutex> g(d->sendLock);
    return d->srtpReady && d->videoOut.sender && d->videoOut.canSend;
}

bool RtcCall::audioOpen() const
{
    std::lock_guard<std::mutex> g(d->sendLock);
    return d->srtpReady && d->audioOut.sender && d->audioOut.canSend;
}

// Returns false if the stream is not open, the input is empty or some packet could not be
// protected. sendLock is held for the whole frame, so the packets of one frame go out without
// another sender's in between.
bool RtcCall::sendVideo(const uint8_t *annexB, size_t size, double seconds)
{
    std::lock_guard<std::mutex> g(d->sendLock);
    Outgoing &out = d->videoOut;
    if (!d->srtpReady || !d->haveRemote || !out.sender || !out.canSend || size == 0)
        return false;
    // Media time becomes ticks on top of the random base: 2.5 s at 90000 Hz adds 225000. The
    // conversion to 32 bits wraps, as RTP timestamps do.
    const uint32_t ts = out.timestampBase + uint32_t(int64_t(std::llround(seconds * out.clock)));
    bool ok = true;
    out.sender->sendH264(annexB, size, ts,
                         [&](std::vector<uint8_t> &&p) { ok = d->sendRtpLocked(out, std::move(p)) && ok; });
    return ok;
}

bool RtcCall::sendAudio(const uint8_t *packet, size_t size, double seconds)
{
    std::lock_guard<std::mutex> g(d->sendLock);
    Outgoing &out = d->audioOut;
    if (!d->srtpReady || !d->haveRemote || !out.sender || !out.canSend || size == 0)
        return false;
    const uint32_t ts = out.timestampBase + uint32_t(int64_t(std::llround(seconds * out.clock)));
    bool ok = true;
    out.sender->sendOpus(packet, size, ts,
                         [&](std::vector<uint8_t> &&p) { ok = d->sendRtpLocked(out, std::move(p)) && ok; });
    return ok;
}

// A compound RTCP packet has to begin with a report, so an empty receiver report precedes the PLI.
// The statistic counts requests made, including those sendRtcp() drops because SRTP is not ready.
void RtcCall::requestKeyframe()
{
    std::vector<uint8_t> packet;
    rtc::writeReceiverReport(packet, {d->videoOut.ssrc, {}});
    rtc::writePli(packet, d->videoOut.ssrc, d->videoIn.ssrc);
    {
        std::lock_guard<std::mutex> g(d->stateLock);
        ++d->stats.keyframeRequestsSent;
    }
    d->sendRtcp(std::move(packet));
}

void RtcCall::requestBitrate(uint64_t bitrate)
{
    std::vector<uint8_t> packet;
    rtc::writeReceiverReport(packet, {d->videoOut.ssrc, {}});
    rtc::Remb remb;
    remb.senderSsrc = d->videoOut.ssrc;
    remb.bitrate = bitrate;
    // With no video stream seen or announced yet, the estimate goes out with an empty SSRC list
    // rather than naming stream 0.
    if (d->videoIn.ssrc)
        remb.ssrcs.push_back(d->videoIn.ssrc);
    rtc::writeRemb(packet, remb);
    d->sendRtcp(std::move(packet));
}

// Can be called repeatedly; only the first call acts. Taking callbackLock waits for a callback
// that is running on another thread, and clearing the callbacks releases whatever they captured.
void RtcCall::close()
{
    {
        std::lock_guard<std::recursive_mutex> g(d->callbackLock);
        if (d->closed)
            return;
        d->closed = true;
        d->callbacks = Callbacks();
    }
    {
        std::lock_guard<std::mutex> g(d->stateLock);
        // Written directly instead of through setState(), so closing from this side does not call
        // onState. A close by the peer does go through setState() and is reported.
        d->state = State::Closed;
    }
    // The network thread sends close_notify at its next tick; media stops now.
    std::lock_guard<std::mutex> g(d->sendLock);
    d->srtpReady = false;
}

RtcCall::State RtcCall::state() const
{
    return d->currentState();
}

QString RtcCall::error() const
{
    std::lock_guard<std::mutex> g(d->stateLock);
    return d->error;
}

const std::vector<std::string> &RtcCall::candidates() const
{
    return d->candidates;
}

int RtcCall::port() const
{
    return d->host->port;
}

bool RtcCall::checked() const
{
    return d->checked;
}

bool RtcCall::refusedCheck() const
{
    return d->refusedCheck;
}

RtcCall::Stats RtcCall::stats() const
{
    std::lock_guard<std::mutex> g(d->stateLock);
    Stats s = d->stats;
    return s;
}

// parsed must point to the rtc::stun::Message read from these same bytes, since the integrity
// check needs both. Runs on the network thread, which also creates and drives the DTLS
// association.
void RtcCall::receiveStun(const uint8_t *data, size_t size, const sockaddr_storage &from, const void *parsed)
{
    const auto &message = *static_cast<const rtc::stun::Message *>(parsed);
    if (d->currentState() == State::Closed || d->currentState() == State::Failed)
        return;
    if (message.type != rtc::stun::kBindingRequest)
        return;
    // The sender of a check puts the receiver's ufrag first: with "ab" here and "cd" at the guest,
    // the user name must be "ab:cd".
    const std::string expected = d->localUfrag + ":" + d->remoteUfrag;
    if (message.username != expected || !rtc::stun::checkIntegrity(data, size, message, d->localPwd)) {
        d->refusedCheck = true;
        const std::vector<uint8_t> reply = rtc::stun::bindingError(message, 401, "Unauthorized", std::string());
        d->host->send(reply.data(), reply.size(), from);
        return;
    }
    const std::vector<uint8_t> reply = rtc::stun::bindingSuccess(message, from, d->localPwd);
    d->host->send(reply.data(), reply.size(), from);
    d->checked = true;
    const std::string key = rtc::addressKey(from);
    {
        std::lock_guard<std::mutex> g(d->host->lock);
        // Later DTLS and SRTP datagrams carry no ufrag, so the source address is tied to the call
        // here. A guest checking from several addresses gets an entry for each.
        d->host->byAddress[key] = weak_from_this();
    }
    // Each accepted check, not just the first, renews the consent that tick() measures.
    d->lastCheck = d->host->now();
    {
        // A lite agent takes the pair the controlling browser nominates; the
        // first checked pair serves until then.
        std::lock_guard<std::mutex> g(d->sendLock);
        // A later check without the nomination flag renews consent but does not move the outgoing
        // traffic to its address.
        if (message.useCandidate || !d->haveRemote) {
            d->remote = from;
            d->haveRemote = true;
        }
    }
    const State s = d->currentState();
    // Only the first valid check gets here, as the state leaves New at once, so one association is
    // made per call.
    if (s == State::New) {
        d->setState(State::Connecting);
        d->dtls = std::make_unique<rtc::DtlsTransport>(rtc::DtlsTransport::Role::Server, d->host->certificate,
                                                       d->remoteFingerprint, [this](const uint8_t *p, size_t n) {
                                                           sockaddr_storage to;
                                                           {
                                                               // The address is read afresh for each datagram, so
                                                               // the handshake follows a newly nominated pair. As
                                                               // this takes sendLock, the DTLS object must not be
                                                               // made to send while the same thread holds that
                                                               // lock.
                                                               std::lock_guard<std::mutex> g(d->sendLock);
                                                               to = d->remote;
                                                           }
                                                           d->host->send(p, n, to);
                                                       });
        QString why;
        if (!d->dtls->start(&why))
            d->setState(State::Failed, why);
    } else if (s == State::Disconnected) {
        d->setState(State::Connected);
    }
}

void RtcCall::receiveDatagram(const uint8_t *data, size_t size, const sockaddr_storage &)
{
    if (size == 0)
        return;
    const State s = d->currentState();
    if (s == State::Closed || s == State::Failed || s == State::New)
        return;
    const uint8_t first = data[0];
    // The first byte tells the protocols on the shared port apart: 20 to 63 is DTLS, 128 to 191 is
    // RTP or RTCP with version bits 10. Other values are ignored here.
    if (first >= 20 && first <= 63) {
        if (!d->dtls)
            return;
        // The earlier state is kept so that SRTP starts just once, on the datagram that completes
        // the handshake. Later DTLS records, such as a close_notify, reach the branches below.
        const bool wasConnected = d->dtls->state() == rtc::DtlsTransport::State::Connected;
        d->dtls->receive(data, size);
        const auto ds = d->dtls->state();
        if (!wasConnected && ds == rtc::DtlsTransport::State::Connected) {
            QString why;
            bool ok;
            {
                std::lock_guard<std::mutex> g(d->sendLock);
                // The lock covers the start because other threads test srtpReady and use the
                // session under it. The DTLS call came before, outside the lock, since its send
                // function takes the same lock.
                ok = d->srtp.start(d->dtls->keys(), &why);
                d->srtpReady = ok;
            }
            d->setState(ok ? State::Connected : State::Failed, why);
        } else if (ds == rtc::DtlsTransport::State::Failed) {
            d->setState(State::Failed, d->dtls->error());
        } else if (ds == rtc::DtlsTransport::State::Closed) {
            d->setState(State::Closed);
        }
        return;
    }
    if (first >= 128 && first <= 191) {
        {
            std::lock_guard<std::mutex> g(d->sendLock);
            if (!d->srtpReady)
                return;
        }
        if (rtc::looksLikeRtcp(data, size))
            d->handleRtcp(data, size);
        else
            d->handleRtp(data, size);
    }
}

void RtcCall::Private::handleRtp(const uint8_t *data, size_t size)
{
    buffer.assign(data, data + size);
    // Works in place on the member buffer, which is reused from packet to packet. A packet that
    // fails authentication or decryption is counted and goes no further.
    if (!srtp.unprotectRtp(buffer)) {
        std::lock_guard<std::mutex> g(stateLock);
        ++stats.unprotectFailures;
        return;
    }
    rtc::RtpView rtp;
    if (!rtc::parseRtp(buffer.data(), buffer.size(), &rtp))
        return;
    const int64_t now = steadyNs();
    // Only the negotiated codec of each section: other payload types
    // (retransmission, redundancy, other codecs) are dropped here.
    if (videoIn.payloadType >= 0 && rtc::passesPayloadFilter(buffer.data(), buffer.size(), videoIn.payloadType)) {
        // Without an SSRC from the offer the first packet of the negotiated type fixes the stream.
        // Packets of the same type from another SSRC are then dropped.
        if (!videoIn.ssrc)
            videoIn.ssrc = rtp.ssrc;
        if (rtp.ssrc != videoIn.ssrc)
            return;
        // Arrival time in units of the stream's clock, as jitter needs: integer division makes a
        // 90 kHz tick 11111 ns and, for sound below, a 48 kHz tick 20833 ns.
        videoIn.stats.packet(rtp.sequence, rtp.timestamp, uint32_t(now / (kSecond / kVideoClock)));
        // May run the access unit callback before returning, hence stateLock is taken only
        // afterwards, to copy the counters.
        depacketizer->push(rtp);
        const bool loss = depacketizer->takeLoss();
        {
            std::lock_guard<std::mutex> g(stateLock);
            stats.lostPackets = depacketizer->lostPackets();
            stats.damagedUnits = depacketizer->damagedDrops();
            stats.oversizeUnits = depacketizer->oversizeDrops();
        }
        // A burst of losses would otherwise ask for a keyframe with every damaged packet; this
        // holds it to one request a second. requestKeyframe() is not subject to this limit.
        if (loss && now - lastLossKeyframe >= kLossKeyframeInterval) {
            lastLossKeyframe = now;
            std::vector<uint8_t> packet;
            rtc::writeReceiverReport(packet, {videoOut.ssrc, {}});
            rtc::writePli(packet, videoOut.ssrc, videoIn.ssrc);
            {
                std::lock_guard<std::mutex> g(stateLock);
                ++stats.keyframeRequestsSent;
            }
            sendRtcp(std::move(packet));
        }
    } else if (audioIn.payloadType >= 0
               && rtc::passesPayloadFilter(buffer.data(), buffer.size(), audioIn.payloadType)) {
        if (!audioIn.ssrc)
            audioIn.ssrc = rtp.ssrc;
        if (rtp.ssrc != audioIn.ssrc || rtp.payloadSize == 0)
            return;
        audioIn.stats.packet(rtp.sequence, rtp.timestamp, uint32_t(now / (kSecond / kAudioClock)));
        {
            std::lock_guard<std::mutex> g(stateLock);
            ++stats.audioPackets;
        }
        const auto *p = reinterpret_cast<const std::byte *>(rtp.payload);
        // The callback gets its own copy, because the buffer is overwritten by the next datagram.
        std::vector<std::byte> packet(p, p + rtp.payloadSize);
        std::lock_guard<std::recursive_mutex> g(callbackLock);
        if (!closed && callbacks.onAudio)
            callbacks.onAudio(std::move(packet));
    }
}

void RtcCall::Private::handleRtcp(const uint8_t *data, size_t size)
{
    buffer.assign(data, data + size);
    if (!srtp.unprotectRtcp(buffer)) {
        std::lock_guard<std::mutex> g(stateLock);
        ++stats.unprotectFailures;
        return;
    }
    rtc::RtcpPackets packets;
    if (!rtc::parseRtcp(buffer.data(), buffer.size(), &packets))
        return;
    const uint64_t ntp = rtc::ntpNow();
    for (const rtc::SenderReport &sr : packets.senderReports) {
        if (sr.ssrc == videoIn.ssrc)
            videoIn.stats.senderReport(sr.ntpTime, ntp);
        else if (sr.ssrc == audioIn.ssrc)
            audioIn.stats.senderReport(sr.ntpTime, ntp);
    }
    {
        std::lock_guard<std::mutex> g(sendLock);
        for (const rtc::Nack &nack : packets.nacks) {
            Outgoing *out = nack.mediaSsrc == videoOut.ssrc ? &videoOut
                : nack.mediaSsrc == audioOut.ssrc           ? &audioOut
                                                            : nullptr;
            if (!out)
                continue;
            for (uint16_t seq : nack.lost) {
                // A copy, so the slot stays plain and can answer another NACK for the same packet.
                std::vector<uint8_t> packet = out->history[seq % kNackHistory];
                // An empty slot fails the size test, 12 bytes being the fixed RTP header. A NACK
                // for 1000 after 1512 was sent finds 1512 in slot 488 and is skipped, as the
                // packet asked for is gone.
                if (packet.size() < 12 || uint16_t(packet[2] << 8 | packet[3]) != seq)
                    continue;
                if (srtp.protectRtp(packet)) {
                    host->send(packet.data(), packet.size(), remote);
                    std::lock_guard<std::mutex> s(stateLock);
                    ++stats.retransmitted;
                }
            }
        }
    }
    bool keyframe = false;
    // Several requests in one compound lead to a single callback. sendLock has been released by
    // now, so that callback may send video straight away.
    for (const rtc::KeyframeRequest &k : packets.keyframeRequests)
        keyframe = keyframe || k.mediaSsrc == videoOut.ssrc;
    std::lock_guard<std::recursive_mutex> g(callbackLock);
    if (keyframe) {
        {
            std::lock_guard<std::mutex> s(stateLock);
            ++stats.keyframeRequestsReceived;
        }
        if (!closed && callbacks.onKeyframeRequest)
            callbacks.onKeyframeRequest();
    }
    for (const rtc::Remb &remb : packets.rembs) {
        if (!closed && callbacks.onBitrateEstimate)
            callbacks.onBitrateEstimate(remb.bitrate);
    }
}

void RtcCall::Private::report()
{
    const uint64_t ntp = rtc::ntpNow();
    std::lock_guard<std::mutex> g(sendLock);
    if (!srtpReady || !haveRemote)
        return;
    // Builds one compound for a section: a sender report if anything was sent, otherwise a
    // receiver report, followed by the CNAME. Sections that were not accepted are passed over.
    const auto one = [&](Outgoing &out, Incoming &in) {
        if (!out.sender && in.payloadType < 0)
            return;
        std::vector<uint8_t> packet;
        std::vector<rtc::ReportBlock> blocks;
        if (in.ssrc && in.stats.hasPackets())
            blocks.push_back(in.stats.block(in.ssrc, ntp));
        if (out.sender && out.sender->packetsSent() > 0) {
            rtc::SenderReport sr;
            sr.ssrc = out.ssrc;
            sr.ntpTime = ntp;
            // The stream's clock carried on from its last packet to now.
            const int64_t since = std::clamp<int64_t>(steadyNs() - out.lastSendNs, 0, 3600 * kSecond);
            // 20 ms after the last sound packet this adds 20000000 * 48000 / 1000000000 = 960
            // ticks. The clamp to an hour keeps the product, at most about 3.2e17, well inside 64
            // bits. steadyNs() is used because lastSendNs was stamped with it.
            sr.rtpTimestamp = out.sender->lastTimestamp() + uint32_t(since * int64_t(out.clock) / kSecond);
            sr.packets = out.sender->packetsSent();
            sr.octets = out.sender->octetsSent();
            sr.reports = std::move(blocks);
            rtc::writeSenderReport(packet, sr);
        } else {
            rtc::writeReceiverReport(packet, {out.ssrc, std::move(blocks)});
        }
        // Both streams carry the same CNAME, by which a receiver knows they belong together and
        // can synchronise sound with picture.
        rtc::writeSdesCname(packet, out.ssrc, "jorv-studio");
        sendRtcpLocked(std::move(packet));
    };
    one(videoOut, videoIn);
    one(audioOut, audioIn);
}

// nowNs must come from the same clock as the host's now(), which stamped lastCheck and acceptedAt.
// Runs on the network thread.
void RtcCall::tick(int64_t nowNs)
{
    const State s = d->currentState();
    if (s == State::Closed && d->dtls && d->dtls->state() == rtc::DtlsTransport::State::Connected)
        d->dtls->close(); // close_notify, sent from this thread that owns the association
    if (s == State::Closed || s == State::Failed)
        return;
    if (s == State::New) {
        // acceptedAt is 0 until an offer is accepted, so a call still waiting for its offer does
        // not time out.
        if (d->acceptedAt && nowNs - d->acceptedAt > kFailAfter)
            d->setState(State::Failed, QStringLiteral("no connectivity check from the guest"));
        return;
    }
    if (d->dtls) {
        d->dtls->tick();
        if (d->dtls->state() == rtc::DtlsTransport::State::Failed) {
            d->setState(State::Failed, d->dtls->error());
            return;
        }
    }
    const int64_t quiet = nowNs - d->lastCheck;
    // With the last check at 100 s the call is disconnected after 110 s and failed after 130 s.
    // The longer limit is tested first and also ends a handshake whose checks have stopped.
    if (quiet > kFailAfter) {
        d->setState(State::Failed, QStringLiteral("consent checks stopped"));
        return;
    }
    if (s == State::Connected && quiet > kDisconnectAfter)
        d->setState(State::Disconnected);
    if (s == State::Connected && nowNs - d->lastReport >= kReportInterval) {
        d->lastReport = nowNs;
        d->report();
    }
}

// Shifts the time-outs past a span in which checks could not be handled. If the last check was 5 s
// old before an absence of 60 s, it counts as 5 s old afterwards, not 65, and the call is not
// failed for it.
void RtcCall::overlook(int64_t awayNs)
{
    d->lastCheck += awayNs;
    // An accept made meanwhile set a fresh time, which stays.
    int64_t accepted = d->acceptedAt.load();
    // Zero must stay zero, as it means no offer yet. The exchange succeeds only if the value is
    // still the one loaded above.
    if (accepted != 0)
        d->acceptedAt.compare_exchange_strong(accepted, accepted + awayNs);
}

// The strings are literals, so the caller never frees them. The switch has no default, which lets
// a compiler warn when a new state lacks a name; a value outside the enum gives an empty string.
const char *rtcStateName(RtcCall::State state)
{
    switch (state) {
    case RtcCall::State::New:
        return "new";
    case RtcCall::State::Connecting:
        return "connecting";
    case RtcCall::State::Connected:
        return "connected";
    case RtcCall::State::Disconnected:
        return "disconnected";
    case RtcCall::State::Failed:
        return "failed";
    case RtcCall::State::Closed:
        return "closed";
    }
    return "";
}
