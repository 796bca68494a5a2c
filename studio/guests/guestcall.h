#pragma once

// A guest's call as a slot keeps it: the WebRTC call and the decoder its
// received frames go to. Private to studio/guests.
#include "studio/guests/guestdecoder.h"
#include "studio/guests/pelmoserver.h"
#include "studio/guests/rtc/rtccall.h"

#include <memory>

namespace pelmo {

class MediaCall : public Call
{
public:
    MediaCall(std::shared_ptr<RtcCall> rtc, std::shared_ptr<GuestDecoder> decoder);
    // The call first, so no frame reaches the decoder once its thread is asked to end.
    void close() override;
    const std::shared_ptr<RtcCall> &media() const { return m_rtc; }

private:
    std::shared_ptr<RtcCall> m_rtc;
    std::shared_ptr<GuestDecoder> m_decoder;
};

// Why a call failed, in the operator's words: where the guest's checks were
// to go when none came, checks without the call's keys, else what ended it.
QString failureText(const RtcCall &call);

} // namespace pelmo
