#pragma once

#include <QString>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/timing.h>
#include <mbedtls/x509_crt.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rtc {

// A fresh ECDSA P-256 key with a self-signed certificate, as a DTLS endpoint
// shows it; peers pin it by the SHA-256 fingerprint of its DER form.
class Certificate
{
public:
    Certificate();
    ~Certificate();
    Certificate(const Certificate &) = delete;
    Certificate &operator=(const Certificate &) = delete;

    static std::shared_ptr<Certificate> generate(const std::string &commonName, QString *why);

    // "sha-256 AB:CD:..." as written in a=fingerprint.
    const std::string &fingerprint() const { return m_fingerprint; }
    const std::vector<uint8_t> &der() const { return m_der; }
    mbedtls_x509_crt *crt() { return &m_crt; }
    mbedtls_pk_context *key() { return &m_key; }

private:
    mbedtls_x509_crt m_crt;
    mbedtls_pk_context m_key;
    std::vector<uint8_t> m_der;
    std::string m_fingerprint;
};

// "sha-256 " and the colon-separated upper-case hex of the digest of der.
std::string sha256Fingerprint(const uint8_t *der, size_t size);
// Mbed TLS's text for an error code.
QString tlsErrorText(int code);

// Keys for SRTP from the DTLS handshake (RFC 5764), seen from this side.
struct SrtpKeys
{
    uint16_t profile = 0;           // MBEDTLS_TLS_SRTP_*
    std::vector<uint8_t> localKey;  // key then salt, what this side sends with
    std::vector<uint8_t> remoteKey; // key then salt, what the peer sends with
};

// One DTLS 1.2 association with use_srtp over datagrams that the owner
// carries: receive() is given each datagram from the peer, the send
// function gets each datagram to go out. Not thread-safe: one thread drives
// receive(), tick() and close().
class DtlsTransport
{
public:
    enum class Role { Server, Client };
    enum class State { Handshaking, Connected, Failed, Closed };
    using Send = std::function<void(const uint8_t *data, size_t size)>;

    // remoteFingerprint: "sha-256 AB:..." from the peer's description; the
    // handshake fails when the peer's certificate does not match it.
    DtlsTransport(Role role, std::shared_ptr<Certificate> certificate, std::string remoteFingerprint, Send send);
    ~DtlsTransport();
    DtlsTransport(const DtlsTransport &) = delete;
    DtlsTransport &operator=(const DtlsTransport &) = delete;

    // Sets up the association; a client sends its first flight.
    bool start(QString *why);
    void receive(const uint8_t *data, size_t size);
    // Retransmission: call every few tens of milliseconds while handshaking.
    void tick();
    // Sends close_notify once connected.
    void close();

    State state() const { return m_state; }
    QString error() const { return m_error; }
    // Valid once connected.
    const SrtpKeys &keys() const { return m_keys; }

private:
    static int sendCallback(void *self, const unsigned char *buf, size_t len);
    static int recvCallback(void *self, unsigned char *buf, size_t len);
    static int verifyCallback(void *self, mbedtls_x509_crt *crt, int depth, uint32_t *flags);
    static int exportCallback(void *self, const unsigned char *ms, const unsigned char *kb, size_t maclen,
                              size_t keylen, size_t ivlen, const unsigned char clientRandom[32],
                              const unsigned char serverRandom[32], mbedtls_tls_prf_types prf);
    void feed(const uint8_t *data, size_t size);
    bool gatherClientHello(const uint8_t *data, size_t size, std::vector<uint8_t> *whole);
    void step();
    void fail(const QString &why);

    Role m_role;
    std::shared_ptr<Certificate> m_certificate;
    std::string m_remoteFingerprint;
    Send m_send;
    State m_state = State::Handshaking;
    QString m_error;
    SrtpKeys m_keys;
    std::vector<uint8_t> m_material; // exported keying material, 60 bytes
    bool m_fingerprintChecked = false;
    bool m_started = false;
    // A server's first ClientHello, joined from its fragments.
    bool m_helloWhole = false;
    std::vector<uint8_t> m_hello;
    std::vector<bool> m_helloHave;
    uint8_t m_helloRecord[13] = {};
    uint8_t m_helloHeader[12] = {};
    const uint8_t *m_in = nullptr;
    size_t m_inSize = 0;

    mbedtls_entropy_context m_entropy;
    mbedtls_ctr_drbg_context m_drbg;
    mbedtls_ssl_config m_conf;
    mbedtls_ssl_context m_ssl;
    mbedtls_timing_delay_context m_timer;
};

} // namespace rtc
