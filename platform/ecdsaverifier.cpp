#include "platform/ecdsaverifier.h"

#include <mbedtls/bignum.h>
#include <mbedtls/ecdsa.h>
#include <mbedtls/ecp.h>
#include <mbedtls/pk.h>
#include <mbedtls/sha256.h>

namespace platform {

namespace {

constexpr int kCoordinateBytes = 32;
constexpr int kSignatureBytes = 2 * kCoordinateBytes;

// Owns a key pair context on the P-256 curve whose public point is loaded
// from one of the accepted key forms.
class P256Key
{
public:
    P256Key() { mbedtls_ecp_keypair_init(&m_key); }
    ~P256Key() { mbedtls_ecp_keypair_free(&m_key); }
    P256Key(const P256Key &) = delete;
    P256Key &operator=(const P256Key &) = delete;

    bool load(const QByteArray &text)
    {
        // A raw point is binary: trimming would eat coordinate bytes that happen to be blanks.
        const bool raw = text.size() == kSignatureBytes
            || (text.size() == kSignatureBytes + 1 && text.at(0) == char(0x04));
        const QByteArray trimmed = raw ? text : text.trimmed();
        if (trimmed.startsWith("-----BEGIN"))
            return loadPem(trimmed);
        QByteArray point = trimmed;
        if (!raw && isHex(trimmed))
            point = QByteArray::fromHex(trimmed);
        if (point.size() == kSignatureBytes)
            point.prepend(char(0x04));
        if (point.size() != kSignatureBytes + 1 || point.at(0) != char(0x04))
            return false;
        if (mbedtls_ecp_group_load(&m_key.grp, MBEDTLS_ECP_DP_SECP256R1) != 0)
            return false;
        if (mbedtls_ecp_point_read_binary(&m_key.grp, &m_key.Q,
                                          reinterpret_cast<const unsigned char *>(point.constData()),
                                          size_t(point.size())) != 0)
            return false;
        return mbedtls_ecp_check_pubkey(&m_key.grp, &m_key.Q) == 0;
    }

    mbedtls_ecp_group *group() { return &m_key.grp; }
    const mbedtls_ecp_point *point() const { return &m_key.Q; }

private:
    static bool isHex(const QByteArray &text)
    {
        if (text.isEmpty() || text.size() % 2 != 0)
            return false;
        for (char c : text) {
            const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!digit)
                return false;
        }
        return true;
    }

    bool loadPem(const QByteArray &pem)
    {
        mbedtls_pk_context pk;
        mbedtls_pk_init(&pk);
        QByteArray terminated = pem;
        terminated.append('\0'); // the PEM reader wants the terminating zero counted
        bool ok = mbedtls_pk_parse_public_key(&pk, reinterpret_cast<const unsigned char *>(terminated.constData()),
                                              size_t(terminated.size())) == 0
            && mbedtls_pk_get_type(&pk) == MBEDTLS_PK_ECKEY;
        if (ok) {
            const mbedtls_ecp_keypair *ec = mbedtls_pk_ec(pk);
            ok = ec->grp.id == MBEDTLS_ECP_DP_SECP256R1
                && mbedtls_ecp_group_load(&m_key.grp, MBEDTLS_ECP_DP_SECP256R1) == 0
                && mbedtls_ecp_copy(&m_key.Q, &ec->Q) == 0
                && mbedtls_ecp_check_pubkey(&m_key.grp, &m_key.Q) == 0;
        }
        mbedtls_pk_free(&pk);
        return ok;
    }

    mbedtls_ecp_keypair m_key;
};

class Mpi
{
public:
    Mpi() { mbedtls_mpi_init(&m_value); }
    ~Mpi() { mbedtls_mpi_free(&m_value); }
    Mpi(const Mpi &) = delete;
    Mpi &operator=(const Mpi &) = delete;
    mbedtls_mpi *get() { return &m_value; }

private:
    mbedtls_mpi m_value;
};

} // namespace

bool EcdsaVerifier::isValidPublicKey(const QByteArray &publicKey)
{
    P256Key key;
    return key.load(publicKey);
}

bool EcdsaVerifier::verifyP256(const QByteArray &publicKey, const QByteArray &message,
                               const QByteArray &signature)
{
    if (signature.size() != kSignatureBytes)
        return false;
    P256Key key;
    if (!key.load(publicKey))
        return false;

    unsigned char digest[32];
    if (mbedtls_sha256_ret(reinterpret_cast<const unsigned char *>(message.constData()),
                           size_t(message.size()), digest, 0) != 0)
        return false;

    Mpi r;
    Mpi s;
    const auto *raw = reinterpret_cast<const unsigned char *>(signature.constData());
    if (mbedtls_mpi_read_binary(r.get(), raw, kCoordinateBytes) != 0
        || mbedtls_mpi_read_binary(s.get(), raw + kCoordinateBytes, kCoordinateBytes) != 0)
        return false;
    return mbedtls_ecdsa_verify(key.group(), digest, sizeof digest, key.point(), r.get(), s.get()) == 0;
}

} // namespace platform
