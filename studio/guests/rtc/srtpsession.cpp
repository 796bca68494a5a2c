#include "studio/guests/rtc/srtpsession.h"

#include <srtp2/srtp.h>

#include <cstring>
#include <mutex>

namespace rtc {

namespace {

bool libraryReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = srtp_init() == srtp_err_status_ok; });
    return ready;
}

// Room for the tag libsrtp appends, plus SRTCP's index.
constexpr size_t kTrailerRoom = SRTP_MAX_TRAILER_LEN + 4;
// Retransmissions re-protect a packet with the same sequence number.
constexpr unsigned long kReplayWindow = 1024;

bool makeSession(srtp_t *session, const std::vector<uint8_t> &key, uint16_t profile, bool outbound, QString *why)
{
    srtp_policy_t policy;
    std::memset(&policy, 0, sizeof policy);
    if (profile == MBEDTLS_TLS_SRTP_AES128_CM_HMAC_SHA1_32)
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32(&policy.rtp);
    else
        srtp_crypto_policy_set_rtp_default(&policy.rtp);
    srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
    policy.ssrc.type = outbound ? ssrc_any_outbound : ssrc_any_inbound;
    std::vector<uint8_t> material = key;
    policy.key = material.data();
    policy.window_size = kReplayWindow;
    policy.allow_repeat_tx = outbound ? 1 : 0;
    const srtp_err_status_t err = srtp_create(session, &policy);
    if (err != srtp_err_status_ok) {
        if (why)
            *why = QStringLiteral("srtp session: error %1").arg(int(err));
        *session = nullptr;
        return false;
    }
    return true;
}

} // namespace

SrtpSession::SrtpSession() = default;

SrtpSession::~SrtpSession()
{
    if (m_out)
        srtp_dealloc(m_out);
    if (m_in)
        srtp_dealloc(m_in);
}

bool SrtpSession::start(const SrtpKeys &keys, QString *why)
{
    if (!libraryReady()) {
        if (why)
            *why = QStringLiteral("srtp library did not start");
        return false;
    }
    if (keys.profile != MBEDTLS_TLS_SRTP_AES128_CM_HMAC_SHA1_80
        && keys.profile != MBEDTLS_TLS_SRTP_AES128_CM_HMAC_SHA1_32) {
        if (why)
            *why = QStringLiteral("srtp profile %1 not supported").arg(keys.profile);
        return false;
    }
    if (keys.localKey.size() != 30 || keys.remoteKey.size() != 30) {
        if (why)
            *why = QStringLiteral("srtp keys missing");
        return false;
    }
    return makeSession(&m_out, keys.localKey, keys.profile, true, why)
        && makeSession(&m_in, keys.remoteKey, keys.profile, false, why);
}

bool SrtpSession::protectRtp(std::vector<uint8_t> &packet)
{
    if (!m_out || packet.size() < 12)
        return false;
    int len = int(packet.size());
    packet.resize(packet.size() + kTrailerRoom);
    const bool ok = srtp_protect(m_out, packet.data(), &len) == srtp_err_status_ok;
    packet.resize(ok ? size_t(len) : packet.size() - kTrailerRoom);
    return ok;
}

bool SrtpSession::protectRtcp(std::vector<uint8_t> &packet)
{
    if (!m_out || packet.size() < 8)
        return false;
    int len = int(packet.size());
    packet.resize(packet.size() + kTrailerRoom);
    const bool ok = srtp_protect_rtcp(m_out, packet.data(), &len) == srtp_err_status_ok;
    packet.resize(ok ? size_t(len) : packet.size() - kTrailerRoom);
    return ok;
}

bool SrtpSession::unprotectRtp(std::vector<uint8_t> &packet)
{
    if (!m_in || packet.size() < 12)
        return false;
    int len = int(packet.size());
    if (srtp_unprotect(m_in, packet.data(), &len) != srtp_err_status_ok)
        return false;
    packet.resize(size_t(len));
    return true;
}

bool SrtpSession::unprotectRtcp(std::vector<uint8_t> &packet)
{
    if (!m_in || packet.size() < 8)
        return false;
    int len = int(packet.size());
    if (srtp_unprotect_rtcp(m_in, packet.data(), &len) != srtp_err_status_ok)
        return false;
    packet.resize(size_t(len));
    return true;
}

} // namespace rtc
