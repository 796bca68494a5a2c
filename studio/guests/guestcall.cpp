/*
 * Turns a guest's offer into an SDP answer and keeps the call that results. acceptCall makes the
 * WebRTC call and its decoder, ties them together with callbacks, puts the pair into the slot as a
 * MediaCall and only then lets the call read the offer. From there received frames go from the
 * call to the decoder, key frame requests go back the other way, and state changes reach the slot
 * as a CallEvent. The links back to the call are weak pointers, so call, decoder and slot do not
 * keep each other alive.
 */
#include "studio/guests/guestcall.h"

#include "studio/guests/networkcheck.h"
#include "studio/guests/rtc/rtchost.h"

#include <QCoreApplication>

#include <optional>

namespace pelmo {

namespace {

// The guest's camera may use up to this much of the path to the studio.
constexpr uint64_t kGuestVideoBitrate = 6000000;

// New and connecting change nothing the studio tells.
std::optional<CallEvent> callEventOf(RtcCall::State state)
{
    switch (state) {
    case RtcCall::State::Connected:
        return CallEvent::Connected;
    case RtcCall::State::Disconnected:
        return CallEvent::Lost;
    case RtcCall::State::Failed:
        return CallEvent::Failed;
    case RtcCall::State::Closed:
        return CallEvent::Closed;
    case RtcCall::State::New:
    case RtcCall::State::Connecting:
        break;
    }
    return std::nullopt;
}

} // namespace

// The order of the tests matters: a call whose checks were refused is unchecked as well, so the
// second test alone would blame the network for what a stale link caused. Only a call that did get
// through reports its own error.
QString failureText(const RtcCall &call)
{
    if (!call.checked() && call.refusedCheck())
        return QCoreApplication::translate("Pelmo",
                                           "the guest's checks reached the studio without this call's keys; the guest "
                                           "should open the link again");
    if (!call.checked()) {
        const QString where = QString::fromStdString(rtc::candidateList(call.candidates(), call.port()));
        return QCoreApplication::translate("Pelmo",
                                           "the guest's browser reached none of the studio's addresses (%1); the "
                                           "guest may be on another network, or UDP port %2 is closed on the way")
            .arg(where)
            .arg(call.port());
    }
    return QCoreApplication::translate("Pelmo", "the call broke off: %1").arg(call.error());
}

MediaCall::MediaCall(std::shared_ptr<RtcCall> rtc, std::shared_ptr<GuestDecoder> decoder)
    : m_rtc(std::move(rtc)),
      m_decoder(std::move(decoder))
{
}

// m_rtc is closed but not dropped, so media() still returns the call afterwards.
void MediaCall::close()
{
    if (m_rtc)
        m_rtc->close(); // waits for a running callback, silences the rest
    m_decoder.reset();  // ends its thread
}

std::string Server::acceptCall(int slot, const std::string &offer, const QByteArray &page, QString *error,
                               bool *turnedAway)
{
    std::shared_ptr<RtcCall> media;
    {
        std::lock_guard l(mediaLock);
        // The address the guest's link names, and the machine's of this moment.
        media = rtcHost->createCall({localAddress().toStdString()});
    }
    if (!media) {
        *error = QStringLiteral("no answer");
        return {};
    }
    // The call owns its callbacks and these own the decoder, so a strong pointer from the decoder
    // back to the call would close a ring that is never freed.
    const std::weak_ptr<RtcCall> weakRtc = media;
    auto decoder = std::make_shared<GuestDecoder>([this, slot](const std::function<void(const NetworkInput::Handlers &)>
                                                                   &fn) { guest(slot).forEachReceiver(fn); },
                                                  [weakRtc] {
                                                      if (const std::shared_ptr<RtcCall> r = weakRtc.lock())
                                                          r->requestKeyframe();
                                                  });
    auto call = std::make_shared<MediaCall>(media, decoder);
    const std::weak_ptr<Call> weakCall = call;

    // The callbacks keep the decoder only until the call is closed.
    RtcCall::Callbacks callbacks;
    callbacks.onState = [this, slot, weakCall, weakRtc](RtcCall::State state) {
        const std::shared_ptr<RtcCall> r = weakRtc.lock();
        if (!r)
            return;
        const std::optional<CallEvent> event = callEventOf(state);
        // A false from callStateChanged ends the handling here, before anything is asked of the
        // guest. The failure text is built for Failed alone.
        if (!event
            || !callStateChanged(slot, weakCall, *event, *event == CallEvent::Failed ? failureText(*r) : QString()))
            return;
        if (*event == CallEvent::Connected) {
            if (r->videoPayloadType() >= 0)
                r->requestBitrate(kGuestVideoBitrate);
            // H.264 decoding can only begin cleanly at a key frame, so one is asked for as soon as
            // the path is up.
            r->requestKeyframe();
        }
    };
    callbacks.onVideo = [decoder](std::vector<std::byte> &&unit) {
        // Empty units stop here because libavcodec takes a packet without data as the end of the
        // stream and would refuse what follows.
        if (!unit.empty())
            decoder->push(true, std::move(unit));
    };
    callbacks.onAudio = [decoder](std::vector<std::byte> &&packet) {
        if (!packet.empty())
            decoder->push(false, std::move(packet));
    };
    callbacks.onKeyframeRequest = [this] { keyframeWanted = true; };
    media->setCallbacks(std::move(callbacks));
    // Without this the local pointer could be the last one, and the decoder's thread would live on
    // until this function returns.
    decoder.reset();

    // The slot gets the call before accept sees the offer, with the callbacks already set. Only a
    // refusal here sets turnedAway; the other empty returns leave it untouched, so the caller can
    // tell a busy link from a failure.
    if (!replaceCall(slot, call, page, error)) {
        if (turnedAway)
            *turnedAway = true;
        call->close();
        return {};
    }

    QString why;
    const std::string answer = media->accept(offer, &why);
    if (answer.empty()) {
        *error = why.isEmpty() ? QStringLiteral("no answer") : why;
        return {};
    }
    const Pelmo::NetworkStatus status = networkStatus();
    return Pelmo::rewriteAnswer(answer, status.publicAddress.toStdString(), publicPort);
}

} // namespace pelmo
