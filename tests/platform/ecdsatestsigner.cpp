#include "tests/platform/ecdsatestsigner.h"

#include <QJsonDocument>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/ecdsa.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/sha256.h>

#if __has_include("tests/updatetestkey.h")
#include "tests/updatetestkey.h"
#define JORV_HAVE_TEST_KEY 1
#endif

namespace testsupport {

struct EcdsaTestSigner::Impl
{
    mbedtls_pk_context pk;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    bool valid = false;

    Impl()
    {
        mbedtls_pk_init(&pk);
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        static const char personal[] = "jorv-test-signer";
        valid = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy,
                                      reinterpret_cast<const unsigned char *>(personal), sizeof personal - 1) == 0;
    }
    ~Impl()
    {
        mbedtls_pk_free(&pk);
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
};

EcdsaTestSigner::EcdsaTestSigner()
    : d(std::make_shared<Impl>())
{
    d->valid = d->valid
        && mbedtls_pk_setup(&d->pk, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY)) == 0
        && mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(d->pk), mbedtls_ctr_drbg_random, &d->drbg) == 0;
}

EcdsaTestSigner::EcdsaTestSigner(const QByteArray &privatePem)
    : d(std::make_shared<Impl>())
{
    QByteArray terminated = privatePem;
    terminated.append('\0');
    d->valid = d->valid && !privatePem.isEmpty()
        && mbedtls_pk_parse_key(&d->pk, reinterpret_cast<const unsigned char *>(terminated.constData()),
                                size_t(terminated.size()), nullptr, 0) == 0
        && mbedtls_pk_get_type(&d->pk) == MBEDTLS_PK_ECKEY
        && mbedtls_pk_ec(d->pk)->grp.id == MBEDTLS_ECP_DP_SECP256R1;
}

EcdsaTestSigner::~EcdsaTestSigner() = default;

bool EcdsaTestSigner::isValid() const
{
    return d->valid;
}

QByteArray EcdsaTestSigner::publicKeyHex() const
{
    if (!d->valid)
        return QByteArray();
    const mbedtls_ecp_keypair *ec = mbedtls_pk_ec(d->pk);
    unsigned char buf[65];
    size_t len = 0;
    if (mbedtls_ecp_point_write_binary(&ec->grp, &ec->Q, MBEDTLS_ECP_PF_UNCOMPRESSED, &len, buf, sizeof buf) != 0
        || len != sizeof buf)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(buf + 1), 64).toHex();
}

QByteArray EcdsaTestSigner::publicKeyPem() const
{
    unsigned char buf[512] = {};
    if (!d->valid || mbedtls_pk_write_pubkey_pem(&d->pk, buf, sizeof buf) != 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(buf));
}

QByteArray EcdsaTestSigner::sign(const QByteArray &message) const
{
    if (!d->valid)
        return QByteArray();
    unsigned char digest[32];
    mbedtls_sha256_ret(reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()), digest, 0);
    mbedtls_ecp_keypair *ec = mbedtls_pk_ec(d->pk);
    mbedtls_mpi r;
    mbedtls_mpi s;
    mbedtls_mpi_init(&r);
    mbedtls_mpi_init(&s);
    QByteArray out(64, '\0');
    auto *raw = reinterpret_cast<unsigned char *>(out.data());
    const bool ok = mbedtls_ecdsa_sign(&ec->grp, &r, &s, &ec->d, digest, sizeof digest,
                                       mbedtls_ctr_drbg_random, &d->drbg) == 0
        && mbedtls_mpi_write_binary(&r, raw, 32) == 0
        && mbedtls_mpi_write_binary(&s, raw + 32, 32) == 0;
    mbedtls_mpi_free(&r);
    mbedtls_mpi_free(&s);
    return ok ? out : QByteArray();
}

QByteArray EcdsaTestSigner::signedFeedBytes(const QByteArray &payload) const
{
    QJsonObject feed;
    feed.insert(QStringLiteral("payload"), QString::fromLatin1(payload.toBase64()));
    feed.insert(QStringLiteral("signature"), QString::fromLatin1(sign(payload).toBase64()));
    return QJsonDocument(feed).toJson(QJsonDocument::Compact);
}

QByteArray EcdsaTestSigner::signedFeed(const QJsonObject &payload) const
{
    return signedFeedBytes(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

QByteArray updateTestKeyPem()
{
#ifdef JORV_HAVE_TEST_KEY
    return QByteArray(kUpdateTestKeyPem);
#else
    return QByteArray();
#endif
}

QByteArray updateTestKeyHex()
{
#ifdef JORV_HAVE_TEST_KEY
    return QByteArray(kUpdateTestKeyHex);
#else
    return QByteArray();
#endif
}

} // namespace testsupport
