/*
 * Runs a DTLS handshake over datagrams that its owner carries, checks the peer against a known
 * certificate fingerprint and derives the SRTP keys of both directions. Certificate makes the
 * self-signed identity; DtlsTransport uses it in either role. After start(), datagrams go in
 * through receive() and tick() drives the retransmissions; both lead to step(), which moves Mbed
 * TLS on. Mbed TLS calls back into the object to send, to read the current datagram, to check the
 * certificate and to hand over the master secret. The keys are filled just before the state
 * becomes Connected. Nothing here takes a lock, so calls on one transport must not overlap.
 */
#include "studio/guests/rtc/dtlstransport.h"

#include <mbedtls/ecp.h>
#include <mbedtls/error.h>
#include <mbedtls/sha256.h>
#include <mbedtls/x509_crt.h>

#include <algorithm>
#include <cstring>

namespace rtc {

namespace {

// Key, then salt, of AES-128 counter mode with HMAC-SHA1 (RFC 5764 4.1.2).
constexpr size_t kSrtpKey = 16;
// With the key this makes 30 bytes for each direction, 60 in all.
constexpr size_t kSrtpSalt = 14;
// The largest datagram Mbed TLS may build; longer handshake messages are split to fit.
constexpr int kMtu = 1200;

// Mbed TLS keeps a pointer to this list and reads up to the UNSET entry, so it must outlive the
// configurations and keep that end mark.
const mbedtls_ssl_srtp_profile kProfiles[] = {MBEDTLS_TLS_SRTP_AES128_CM_HMAC_SHA1_80,
                                              MBEDTLS_TLS_SRTP_AES128_CM_HMAC_SHA1_32, MBEDTLS_TLS_SRTP_UNSET};

// A random generator that lives for one certificate's making. The generator draws on the entropy
// context, so it is freed first.
struct Rng
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    Rng()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
    }
    ~Rng()
    {
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
    // The personal text only sets this generator apart from others; the randomness comes from the
    // entropy source. Nothing may be drawn before this returns true.
    bool seed(const char *personal)
    {
        return mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy,
                                     reinterpret_cast<const unsigned char *>(personal), std::strlen(personal))
            == 0;
    }
};

} // namespace

QString tlsErrorText(int code)
{
    char buf[160] = {};
    mbedtls_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// Gives the form session descriptions use, such as "sha-256 3F:A0:...", always 103 characters: 8
// of prefix, 64 hex digits and 31 colons. verifyCallback relies on this form.
std::string sha256Fingerprint(const uint8_t *der, size_t size)
{
    unsigned char digest[32];
    // The final 0 selects SHA-256 rather than SHA-224.
    mbedtls_sha256_ret(der, size, digest, 0);
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "sha-256 ";
    for (int i = 0; i < 32; ++i) {
        if (i)
            out += ':';
        // High half first: 0x3F becomes '3', then 'F'.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Both contexts are initialised here so that the destructor can free them however far generate()
// got.
Certificate::Certificate()
{
    mbedtls_x509_crt_init(&m_crt);
    mbedtls_pk_init(&m_key);
}

Certificate::~Certificate()
{
    mbedtls_x509_crt_free(&m_crt);
    mbedtls_pk_free(&m_key);
}

// Makes a P-256 key, signs a certificate with that same key, and parses the result back for the
// handshake. On failure it returns null, puts the reason in why when given, and the half-made
// object frees itself.
std::shared_ptr<Certificate> Certificate::generate(const std::string &commonName, QString *why)
{
    auto cert = std::make_shared<Certificate>();
    Rng rng;
    auto failed = [why](const char *what, int code) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(QLatin1String(what), tlsErrorText(code));
        return nullptr;
    };
    if (!rng.seed("jorv dtls certificate"))
        return failed("random", MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED);
    int ret = mbedtls_pk_setup(&cert->m_key, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY));
    if (ret == 0)
        ret = mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(cert->m_key), mbedtls_ctr_drbg_random,
                                  &rng.drbg);
    if (ret != 0)
        return failed("key", ret);

    mbedtls_x509write_cert w;
    mbedtls_x509write_crt_init(&w);
    mbedtls_mpi serial;
    mbedtls_mpi_init(&serial);
    unsigned char serialBytes[8];
    mbedtls_ctr_drbg_random(&rng.drbg, serialBytes, sizeof serialBytes);
    // Keeps the serial below 2^63, so it is a positive DER integer of at most 8 bytes: a first
    // byte of 0xC5 becomes 0x45.
    serialBytes[0] &= 0x7f;
    mbedtls_mpi_read_binary(&serial, serialBytes, sizeof serialBytes);
    const std::string name = "CN=" + commonName;
    mbedtls_x509write_crt_set_version(&w, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_x509write_crt_set_md_alg(&w, MBEDTLS_MD_SHA256);
    // Subject and issuer share the key, and below also the name, which makes the certificate
    // self-signed.
    mbedtls_x509write_crt_set_subject_key(&w, &cert->m_key);
    mbedtls_x509write_crt_set_issuer_key(&w, &cert->m_key);
    // From here each step runs only while ret is 0, so the first error reaches the single check
    // after the writer is freed.
    ret = mbedtls_x509write_crt_set_serial(&w, &serial);
    if (ret == 0)
        ret = mbedtls_x509write_crt_set_subject_name(&w, name.c_str());
    if (ret == 0)
        ret = mbedtls_x509write_crt_set_issuer_name(&w, name.c_str());
    if (ret == 0)
        ret = mbedtls_x509write_crt_set_validity(&w, "20200101000000", "20491231235959");
    std::vector<unsigned char> buf(2048);
    int len = 0;
    if (ret == 0) {
        // Returns the length written or a negative error; only the error goes on into ret.
        len = mbedtls_x509write_crt_der(&w, buf.data(), buf.size(), mbedtls_ctr_drbg_random, &rng.drbg);
        ret = len < 0 ? len : 0;
    }
    // Freed before ret is looked at, so success and failure both release them.
    mbedtls_mpi_free(&serial);
    mbedtls_x509write_crt_free(&w);
    if (ret != 0)
        return failed("certificate", ret);
    // The DER is written at the end of the buffer.
    cert->m_der.assign(buf.end() - len, buf.end());
    // The handshake needs the parsed form, while the fingerprint covers the raw bytes; both come
    // from m_der, so they describe the same certificate.
    ret = mbedtls_x509_crt_parse_der(&cert->m_crt, cert->m_der.data(), cert->m_der.size());
    if (ret != 0)
        return failed("certificate", ret);
    cert->m_fingerprint = sha256Fingerprint(cert->m_der.data(), cert->m_der.size());
    return cert;
}

// Only puts the contexts into a state that can be freed; whatever can fail is left to start().
DtlsTransport::DtlsTransport(Role role, std::shared_ptr<Certificate> certificate, std::string remoteFingerprint,
                             Send send)
    : m_role(role),
      m_certificate(std::move(certificate)),
      m_remoteFingerprint(std::move(remoteFingerprint)),
      m_send(std::move(send))
{
    mbedtls_entropy_init(&m_entropy);
    mbedtls_ctr_drbg_init(&m_drbg);
    mbedtls_ssl_config_init(&m_conf);
    mbedtls_ssl_init(&m_ssl);
    // A zeroed timer reads as not running, so tick() does nothing until Mbed TLS sets a delay.
    std::memset(&m_timer, 0, sizeof m_timer);
}

// The session points to the configuration, and that to the random generator, so they are freed
// from the user down to the used.
DtlsTransport::~DtlsTransport()
{
    mbedtls_ssl_free(&m_ssl);
    mbedtls_ssl_config_free(&m_conf);
    mbedtls_ctr_drbg_free(&m_drbg);
    mbedtls_entropy_free(&m_entropy);
}

// True means the handshake may go on, not that it is done. A second call sets nothing up again and
// just tells whether the transport has failed.
bool DtlsTransport::start(QString *why)
{
    auto failed = [&](const char *what, int code) {
        // fail() comes first, because it writes the m_error that why receives.
        fail(QStringLiteral("%1: %2").arg(QLatin1String(what), tlsErrorText(code)));
        if (why)
            *why = m_error;
        return false;
    };
    if (m_started)
        return m_state != State::Failed;
    // Set before the first step that can fail, so a failed start is not tried again on
    // half-configured contexts.
    m_started = true;
    const char *personal = "jorv dtls";
    int ret = mbedtls_ctr_drbg_seed(&m_drbg, mbedtls_entropy_func, &m_entropy,
                                    reinterpret_cast<const unsigned char *>(personal), std::strlen(personal));
    if (ret != 0)
        return failed("random", ret);
    ret = mbedtls_ssl_config_defaults(&m_conf, m_role == Role::Server ? MBEDTLS_SSL_IS_SERVER : MBEDTLS_SSL_IS_CLIENT,
                                      MBEDTLS_SSL_TRANSPORT_DATAGRAM, MBEDTLS_SSL_PRESET_DEFAULT);
    if (ret != 0)
        return failed("config", ret);
    // The configuration keeps this address, and the callbacks below keep this, so the object must
    // stay where it is in memory.
    mbedtls_ssl_conf_rng(&m_conf, mbedtls_ctr_drbg_random, &m_drbg);
    // Version 3.3 is TLS 1.2, which for datagrams means DTLS 1.2 at least.
    mbedtls_ssl_conf_min_version(&m_conf, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    // Both ends show self-signed certificates pinned by the descriptions'
    // fingerprints; the verify callback does the pinning, so the "CA" is
    // only there because Mbed TLS asks for one before it requests a
    // client's certificate.
    mbedtls_ssl_conf_authmode(&m_conf, MBEDTLS_SSL_VERIFY_REQUIRED);
    mbedtls_ssl_conf_ca_chain(&m_conf, m_certificate->crt(), nullptr);
    ret = mbedtls_ssl_conf_own_cert(&m_conf, m_certificate->crt(), m_certificate->key());
    if (ret != 0)
        return failed("certificate", ret);
    ret = mbedtls_ssl_conf_dtls_srtp_protection_profiles(&m_conf, kProfiles);
    if (ret != 0)
        return failed("srtp profiles", ret);
    // The master secret is handed out during the handshake through this callback; exportCallback
    // turns it into key material at once, and step() uses that at the end.
    mbedtls_ssl_conf_export_keys_ext_cb(&m_conf, &DtlsTransport::exportCallback, this);
    // ICE has already proved the peer's address, so no cookie exchange.
    mbedtls_ssl_conf_dtls_cookies(&m_conf, nullptr, nullptr, nullptr);
    // An unanswered flight is sent again after 500 ms, then after 1000, 2000 and so on up to
    // 16000. When that last wait passes too, the handshake ends with an error and step() sets
    // Failed.
    mbedtls_ssl_conf_handshake_timeout(&m_conf, 500, 16000);
    ret = mbedtls_ssl_setup(&m_ssl, &m_conf);
    if (ret != 0)
        return failed("setup", ret);
    mbedtls_ssl_set_verify(&m_ssl, &DtlsTransport::verifyCallback, this);
    mbedtls_ssl_set_mtu(&m_ssl, kMtu);
    // There is no blocking read: recvCallback answers at once, and the passing of time is seen
    // through the timer set next.
    mbedtls_ssl_set_bio(&m_ssl, this, &DtlsTransport::sendCallback, &DtlsTransport::recvCallback, nullptr);
    mbedtls_ssl_set_timer_cb(&m_ssl, &m_timer, mbedtls_timing_set_delay, mbedtls_timing_get_delay);
    // The client speaks first; a server has nothing to do until receive() brings a ClientHello.
    if (m_role == Role::Client)
        step();
    return m_state != State::Failed;
}

void DtlsTransport::receive(const uint8_t *data, size_t size)
{
    // Datagrams that come before start() or after the end are dropped.
    if (!m_started || m_state == State::Failed || m_state == State::Closed)
        return;
    // Until a server has one whole ClientHello, other records are ignored and nothing reaches Mbed
    // TLS. After that, datagrams go to it unchanged.
    if (m_role == Role::Server && !m_helloWhole) {
        std::vector<uint8_t> whole;
        if (!gatherClientHello(data, size, &whole))
            return;
        m_helloWhole = true;
        feed(whole.data(), whole.size());
        return;
    }
    feed(data, size);
}

// Lends the caller's memory to recvCallback for the length of one step(). The pointer is cleared
// afterwards even if nobody read it, so it cannot outlive the data.
void DtlsTransport::feed(const uint8_t *data, size_t size)
{
    m_in = data;
    m_inSize = size;
    step();
    m_in = nullptr;
    m_inSize = 0;
}

// Browsers with post-quantum key shares send a ClientHello larger than one
// datagram, in fragments, which Mbed TLS 2.28 does not put together. They
// are joined here into one record, as if sent whole; the handshake hash
// covers the message in that form anyway.
bool DtlsTransport::gatherClientHello(const uint8_t *data, size_t size, std::vector<uint8_t> *whole)
{
    // A record header is type 1, version 2, epoch 2, sequence 6 and length 2 bytes. A handshake
    // header is type 1, length 3, message sequence 2, fragment offset 3 and fragment length 3.
    constexpr size_t kRecordHeader = 13;
    constexpr size_t kHandshakeHeader = 12;
    // Keeps the joined message within one record's 16384 bytes, and limits how much memory a
    // claimed length can ask for.
    constexpr size_t kMaxHello = 16384 - kHandshakeHeader;
    // Big-endian: 00 06 A4 reads as 1700.
    auto read24 = [](const uint8_t *p) { return size_t(p[0]) << 16 | size_t(p[1]) << 8 | p[2]; };
    size_t pos = 0;
    // One datagram may carry several records, so they are walked in turn.
    while (pos + kRecordHeader <= size) {
        const uint8_t *r = data + pos;
        const size_t length = size_t(r[11]) << 8 | r[12];
        // A record that claims more than the datagram holds ends the walk; fragments already
        // stored from it are kept.
        if (pos + kRecordHeader + length > size)
            return false;
        pos += kRecordHeader + length;
        const uint8_t *h = r + kRecordHeader;
        // The length test has to stand before h[0], which may lie beyond the data in a shorter
        // record.
        if (r[0] != 22 || r[3] != 0 || r[4] != 0 || length < kHandshakeHeader || h[0] != 1)
            continue; // only epoch-0 ClientHello fragments are of interest
        const size_t total = read24(h + 1);
        const size_t offset = read24(h + 6);
        const size_t part = read24(h + 9);
        // These bounds protect the copy below: the fragment must lie inside the message and inside
        // its own record.
        if (total > kMaxHello || offset + part > total || kHandshakeHeader + part > length)
            continue;
        // A different total length means another hello, so collecting starts over; with the same
        // length, fragments add to what is there.
        if (m_hello.size() != total) {
            m_hello.assign(total, 0);
            m_helloHave.assign(total, false);
        }
        std::memcpy(m_hello.data() + offset, h + kHandshakeHeader, part);
        std::fill(m_helloHave.begin() + long(offset), m_helloHave.begin() + long(offset + part), true);
        // The headers of the latest fragment are kept, so the joined record carries the sequence
        // number of the one that completed it.
        std::memcpy(m_helloRecord, r, sizeof m_helloRecord);
        std::memcpy(m_helloHeader, h, sizeof m_helloHeader);
        // There is one flag per byte, so fragments may come in any order, twice or overlapping.
        // For 1700 bytes, 1200 to 1699 may arrive before 0 to 1199.
        if (std::find(m_helloHave.begin(), m_helloHave.end(), false) != m_helloHave.end())
            continue;
        whole->assign(m_helloRecord, m_helloRecord + kRecordHeader);
        // A hello of 1700 bytes gives 1712, written as 06 B0.
        const size_t recordLength = kHandshakeHeader + total;
        (*whole)[11] = uint8_t(recordLength >> 8);
        (*whole)[12] = uint8_t(recordLength);
        // The first six bytes, type, total length and message sequence, are the same in each
        // fragment and stay as sent.
        whole->insert(whole->end(), m_helloHeader, m_helloHeader + 6);
        // Fragment offset 0 and a fragment length equal to the total mark the message as
        // unfragmented: 00 00 00, then 00 06 A4 for 1700.
        const uint8_t sizes[6] = {0, 0, 0, uint8_t(total >> 16), uint8_t(total >> 8), uint8_t(total)};
        whole->insert(whole->end(), sizes, sizes + 6);
        whole->insert(whole->end(), m_hello.begin(), m_hello.end());
        m_hello.clear();
        m_helloHave.clear();
        return true;
    }
    return false;
}

// The owner must call this regularly, since nothing here wakes by itself. A delay state of 2 means
// the final delay has passed; step() then runs without input and Mbed TLS resends its flight or
// gives up.
void DtlsTransport::tick()
{
    if (m_started && m_state == State::Handshaking && mbedtls_timing_get_delay(&m_timer) == 2)
        step();
}

void DtlsTransport::close()
{
    // The peer is told only when a finished handshake gives a channel for it; this sends through
    // m_send before close() returns.
    if (m_state == State::Connected)
        mbedtls_ssl_close_notify(&m_ssl);
    // A failure is kept, so its reason in m_error still matches the state.
    if (m_state != State::Failed)
        m_state = State::Closed;
}

void DtlsTransport::step()
{
    if (m_state == State::Handshaking) {
        const int ret = mbedtls_ssl_handshake(&m_ssl);
        // The normal way out while the peer's next flight is awaited; the state stays Handshaking
        // for the next datagram or tick.
        if (ret == MBEDTLS_ERR_SSL_WANT_READ || ret == MBEDTLS_ERR_SSL_WANT_WRITE)
            return;
        if (ret != 0) {
            fail(tlsErrorText(ret));
            return;
        }
        mbedtls_dtls_srtp_info info;
        mbedtls_ssl_get_dtls_srtp_negotiation_result(&m_ssl, &info);
        // A peer can complete DTLS without agreeing on SRTP, and then there would be no profile
        // for the media keys.
        if (info.chosen_dtls_srtp_profile == MBEDTLS_TLS_SRTP_UNSET) {
            fail(QStringLiteral("no srtp profile agreed"));
            return;
        }
        // A finished handshake is not enough: verifyCallback must have matched the fingerprint,
        // and the material must be the full 60 bytes, as it is empty when its derivation failed.
        if (!m_fingerprintChecked || m_material.size() != 2 * (kSrtpKey + kSrtpSalt)) {
            fail(QStringLiteral("no peer certificate"));
            return;
        }
        // The material holds the client key at 0 to 15, the server key at 16 to 31, the client
        // salt at 32 to 45 and the server salt at 46 to 59. Each direction becomes 30 bytes, key
        // then salt.
        const uint8_t *m = m_material.data();
        std::vector<uint8_t> client(m, m + kSrtpKey);
        std::vector<uint8_t> server(m + kSrtpKey, m + 2 * kSrtpKey);
        client.insert(client.end(), m + 2 * kSrtpKey, m + 2 * kSrtpKey + kSrtpSalt);
        server.insert(server.end(), m + 2 * kSrtpKey + kSrtpSalt, m + 2 * (kSrtpKey + kSrtpSalt));
        m_keys.profile = info.chosen_dtls_srtp_profile;
        // Each side sends with the key of its own role, so one end's localKey is the other's
        // remoteKey.
        m_keys.localKey = m_role == Role::Server ? server : client;
        m_keys.remoteKey = m_role == Role::Server ? client : server;
        m_state = State::Connected;
        return;
    }
    if (m_state == State::Connected) {
        // No application data rides on this association; reading only
        // handles alerts and a retransmitted final flight.
        unsigned char buf[1500];
        // Reads until Mbed TLS wants more input and throws the data away. A close notice ends in
        // Closed, any other error in Failed, even after a good handshake.
        for (;;) {
            const int ret = mbedtls_ssl_read(&m_ssl, buf, sizeof buf);
            if (ret > 0)
                continue;
            if (ret == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY || ret == 0) {
                m_state = State::Closed;
                return;
            }
            if (ret == MBEDTLS_ERR_SSL_WANT_READ || ret == MBEDTLS_ERR_SSL_WANT_WRITE)
                return;
            fail(tlsErrorText(ret));
            return;
        }
    }
}

void DtlsTransport::fail(const QString &why)
{
    m_state = State::Failed;
    m_error = why;
}

// Reports everything as sent, whatever becomes of the datagram; a lost one is made good by the
// handshake's retransmission.
int DtlsTransport::sendCallback(void *self, const unsigned char *buf, size_t len)
{
    auto *t = static_cast<DtlsTransport *>(self);
    t->m_send(buf, len);
    return int(len);
}

int DtlsTransport::recvCallback(void *self, unsigned char *buf, size_t len)
{
    auto *t = static_cast<DtlsTransport *>(self);
    // A datagram is handed over once; a further read in the same step() is told to wait, which
    // ends the step.
    if (!t->m_in)
        return MBEDTLS_ERR_SSL_WANT_READ;
    // DTLS depends on datagram boundaries, so one that does not fit is refused rather than cut.
    if (t->m_inSize > len)
        return MBEDTLS_ERR_SSL_BUFFER_TOO_SMALL;
    const size_t n = t->m_inSize;
    std::memcpy(buf, t->m_in, n);
    t->m_in = nullptr;
    t->m_inSize = 0;
    return int(n);
}

// Called for each certificate of the peer's chain. The verdict goes into flags, not the return
// value: as verification is required, flags left non-zero make the handshake fail.
int DtlsTransport::verifyCallback(void *self, mbedtls_x509_crt *crt, int depth, uint32_t *flags)
{
    auto *t = static_cast<DtlsTransport *>(self);
    if (depth > 0) {
        // Only the peer's own certificate is pinned.
        *flags = 0;
        return 0;
    }
    const std::string seen = sha256Fingerprint(crt->raw.p, crt->raw.len);
    // Comparing lengths first keeps the index inside both strings. Letter case is ignored, since
    // hex digits may be written either way; the "sha-256" prefix is compared too, so another hash
    // does not match.
    bool same = seen.size() == t->m_remoteFingerprint.size();
    for (size_t i = 0; same && i < seen.size(); ++i) {
        same = std::toupper(static_cast<unsigned char>(seen[i]))
            == std::toupper(static_cast<unsigned char>(t->m_remoteFingerprint[i]));
    }
    // Clearing the flags also drops the complaint that no known authority signed the certificate,
    // which is expected of a self-signed one.
    if (same) {
        *flags = 0;
        t->m_fingerprintChecked = true;
    } else {
        *flags = MBEDTLS_X509_BADCERT_NOT_TRUSTED;
    }
    return 0;
}

// Derives the SRTP material from the 48-byte master secret with the handshake's own PRF and the
// label set for DTLS-SRTP. Both ends must get the same bytes, so the client's random comes first
// whichever role this side has.
int DtlsTransport::exportCallback(void *self, const unsigned char *ms, const unsigned char *, size_t, size_t, size_t,
                                  const unsigned char clientRandom[32], const unsigned char serverRandom[32],
                                  mbedtls_tls_prf_types prf)
{
    auto *t = static_cast<DtlsTransport *>(self);
    unsigned char randoms[64];
    std::memcpy(randoms, clientRandom, 32);
    std::memcpy(randoms + 32, serverRandom, 32);
    t->m_material.assign(2 * (kSrtpKey + kSrtpSalt), 0);
    const int ret = mbedtls_ssl_tls_prf(prf, ms, 48, "EXTRACTOR-dtls_srtp", randoms, sizeof randoms,
                                        t->m_material.data(), t->m_material.size());
    // Empty material makes the size check in step() fail the transport, so the error is not lost
    // although 0 is returned.
    if (ret != 0)
        t->m_material.clear();
    return 0;
}

} // namespace rtc
