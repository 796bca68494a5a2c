#pragma once

#include "studio/guests/rtc/dtlstransport.h"

#include <QString>

#include <cstdint>
#include <vector>

struct srtp_ctx_t_;

namespace rtc {

// The SRTP and SRTCP protection of one call, keyed by its DTLS handshake:
// one libsrtp session for what this side sends, one for what it receives.
// protect and unprotect of one direction must not run at the same time;
// the two directions are independent.
class SrtpSession
{
public:
    SrtpSession();
    ~SrtpSession();
    SrtpSession(const SrtpSession &) = delete;
    SrtpSession &operator=(const SrtpSession &) = delete;

    bool start(const SrtpKeys &keys, QString *why);
    bool isStarted() const { return m_out && m_in; }

    // The packet grows by its authentication tag in place (room is made).
    bool protectRtp(std::vector<uint8_t> &packet);
    bool protectRtcp(std::vector<uint8_t> &packet);
    // Shrinks the packet to its plain form; false when it does not check.
    bool unprotectRtp(std::vector<uint8_t> &packet);
    bool unprotectRtcp(std::vector<uint8_t> &packet);

private:
    srtp_ctx_t_ *m_out = nullptr;
    srtp_ctx_t_ *m_in = nullptr;
};

} // namespace rtc
