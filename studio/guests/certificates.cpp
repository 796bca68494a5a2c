/*
 * Manages the studio's TLS certificates: makes the self-signed pair, loads and renews the publicly
 * trusted pair, and picks the one a handshake presents. Server::ensureCertificate builds the TLS
 * configuration around the studio pair, then tries the saved public pair. keepCertificate loops
 * until stopping is set, calls requestCertificate when wantsOrder says so and hands the result to
 * loadPublicCertificate. During an order the challenge pair comes and goes through callbacks. The
 * installed pairs and their status are changed under certificateLock. clientHelloAlpn and
 * chooseCertificate link the protocol a client offers to one of the pairs.
 */
#include "studio/guests/certificates.h"

#include "common/logevent.h"
#include "studio/guests/acmeclient.h"
#include "studio/guests/pelmoserver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>

#include <mbedtls/asn1.h>
#include <mbedtls/bignum.h>
#include <mbedtls/ecp.h>
#include <mbedtls/error.h>
#include <mbedtls/oid.h>

#include <chrono>

namespace pelmo {

namespace {

constexpr char kValidFrom[] = "20260101000000";
constexpr char kValidTo[] = "20360101000000";
constexpr char kStudioName[] = "CN=JORV Pelmo System,O=Quennic";
// The size is kept apart because sizeof would also count the string's closing zero byte.
constexpr char kAcmeIdentifierOid[] = "\x2B\x06\x01\x05\x05\x07\x01\x1F";
constexpr size_t kAcmeIdentifierOidSize = 8;
// Must hold the whole PEM text and its closing zero; Mbed TLS reports an error when the buffer is
// too small.
constexpr size_t kStudioPemRoom = 4096;
constexpr qint64 kRenewBefore = 259200; // three days
// Six hours between checks gives about twelve checks inside the three-day renewal window; a failed
// order is tried again after one hour.
constexpr int kQuietSleepS = 21600;
constexpr int kRetrySleepS = 3600;
constexpr int kNetworkWaitMs = 500;
constexpr char kLetsEncryptDirectory[] = "https://acme-v02.api.letsencrypt.org/directory";
constexpr unsigned char kHandshakeRecord = 22;
constexpr unsigned char kClientHello = 1;
constexpr unsigned kAlpnExtension = 16;

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Mbed TLS recognises PEM only if the buffer ends in a zero byte that is counted in the length, so
// callers pass size() of the result.
QByteArray withZero(QByteArray bytes)
{
    bytes.append('\0');
    return bytes;
}

QByteArray readAll(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

// The first IP entry of the leaf's SubjectAltName extension; Mbed TLS 2.28
// lists only DNS names in its own parse.
QString firstIpAltName(const mbedtls_x509_crt &crt)
{
    // p walks the raw extension bytes inside crt, which must stay alive during the call. Each
    // successful tag read moves p past the tag and length and has checked the length against the
    // given end.
    unsigned char *p = crt.v3_ext.p;
    if (!p)
        return {};
    const unsigned char *end = p + crt.v3_ext.len;
    size_t len = 0;
    if (mbedtls_asn1_get_tag(&p, end, &len, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
        return {};
    const unsigned char *extsEnd = p + len;
    while (p < extsEnd) {
        if (mbedtls_asn1_get_tag(&p, extsEnd, &len, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
            return {};
        const unsigned char *extEnd = p + len;
        size_t oidLen = 0;
        if (mbedtls_asn1_get_tag(&p, extEnd, &oidLen, MBEDTLS_ASN1_OID) != 0)
            return {};
        const bool san = oidLen == MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME)
            && memcmp(p, MBEDTLS_OID_SUBJECT_ALT_NAME, oidLen) == 0;
        p += oidLen;
        int critical = 0;
        // The critical flag is optional in DER. When it is absent the call fails and leaves p
        // where it was, so the result is ignored on purpose.
        mbedtls_asn1_get_bool(&p, extEnd, &critical);
        size_t valueLen = 0;
        if (mbedtls_asn1_get_tag(&p, extEnd, &valueLen, MBEDTLS_ASN1_OCTET_STRING) != 0)
            return {};
        if (san) {
            const unsigned char *valueEnd = p + valueLen;
            size_t namesLen = 0;
            if (mbedtls_asn1_get_tag(&p, valueEnd, &namesLen, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
                return {};
            while (p < valueEnd) {
                const unsigned char tag = *p++;
                size_t nameLen = 0;
                if (mbedtls_asn1_get_len(&p, valueEnd, &nameLen) != 0)
                    return {};
                // Context tag 7 marks an IP address: 4 bytes for IPv4, 16 for IPv6. Other names
                // are stepped over by their length.
                if (tag == (MBEDTLS_ASN1_CONTEXT_SPECIFIC | 7) && (nameLen == 4 || nameLen == 16)) {
                    // The bytes are in network order, so 127, 0, 0, 1 becomes 0x7F000001, the
                    // number QHostAddress expects. The resulting text is what wantsOrder later
                    // compares, character for character.
                    if (nameLen == 4)
                        return QHostAddress(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3])
                            .toString();
                    Q_IPV6ADDR v6;
                    memcpy(v6.c, p, 16);
                    return QHostAddress(v6).toString();
                }
                p += nameLen;
            }
            return {};
        }
        // Jumps to the next extension whatever this one contained; the cast only undoes the const
        // of extEnd.
        p = const_cast<unsigned char *>(extEnd);
    }
    return {};
}

// Writes tag, length and value with the shortest DER length form: 9 bytes give 09, 200 bytes give
// 81 C8, 300 bytes give 82 01 2C. The value must be shorter than 65536 bytes, the limit of the
// two-byte form.
void appendDer(QByteArray *out, unsigned char tag, const QByteArray &value)
{
    out->append(char(tag));
    const qsizetype n = value.size();
    if (n < 0x80) {
        out->append(char(n));
    } else if (n < 0x100) {
        out->append(char(0x81));
        out->append(char(n));
    } else {
        out->append(char(0x82));
        out->append(char(n >> 8));
        out->append(char(n & 0xff));
    }
    out->append(value);
}

} // namespace

CertKey::CertKey()
{
    mbedtls_x509_crt_init(&chain);
    mbedtls_pk_init(&key);
}

CertKey::~CertKey()
{
    mbedtls_x509_crt_free(&chain);
    mbedtls_pk_free(&key);
}

// Fills contexts that the constructor left empty, so call it once per object. On failure the
// object may be half filled; callers here drop it and the destructor frees what was read. proof
// selects the path for a tls-alpn-01 challenge certificate.
bool CertKey::parse(const QByteArray &certificate, const QByteArray &keyBytes, bool proof)
{
    int code = 0;
    if (!proof) {
        const QByteArray pem = withZero(certificate);
        code = mbedtls_x509_crt_parse(&chain, reinterpret_cast<const unsigned char *>(pem.constData()),
                                      size_t(pem.size()));
    } else {
        // The parser that accepts an extension callback takes DER only, so the PEM lines are
        // removed and the rest decoded; fromBase64 skips the line breaks. This path handles a
        // single certificate, not a chain.
        QByteArray body = certificate;
        body.replace("-----BEGIN CERTIFICATE-----", "");
        body.replace("-----END CERTIFICATE-----", "");
        const QByteArray der = QByteArray::fromBase64(body);
        // The argument 1 makes Mbed TLS copy the bytes, which is needed because der ends with this
        // block.
        code = mbedtls_x509_crt_parse_der_with_ext_cb(&chain, reinterpret_cast<const unsigned char *>(der.constData()),
                                                      size_t(der.size()), 1, acceptAcmeIdentifier, nullptr);
    }
    // A positive code means that some certificates of a chain failed to parse, so a partly read
    // chain is refused too.
    if (code != 0)
        return false;
    const QByteArray k = withZero(keyBytes);
    return mbedtls_pk_parse_key(&key, reinterpret_cast<const unsigned char *>(k.constData()), size_t(k.size()), nullptr,
                                0)
        == 0;
}

// Mbed TLS asks this about extensions it does not know. An error for a critical one fails the
// parse, and selfSignedPem marks the ACME identifier critical, so without this callback the
// challenge certificate could not be loaded.
int acceptAcmeIdentifier(void *, const mbedtls_x509_crt *, const mbedtls_x509_buf *oid, int, const unsigned char *,
                         const unsigned char *)
{
    const bool acme = oid->len == kAcmeIdentifierOidSize && memcmp(oid->p, kAcmeIdentifierOid, oid->len) == 0;
    return acme ? 0 : MBEDTLS_ERR_X509_UNKNOWN_OID;
}

// QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves an
// existing file as it was.
bool writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Set before the first byte is written, so that key text does not sit in a file with wider
    // permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

QString folderPath(const QString &name)
{
    return QDir(Pelmo::folder()).filePath(name);
}

// The context must be initialised and not yet set up. The caller frees it, also after a failure.
// The key is on the P-256 curve.
bool makeEcKey(mbedtls_pk_context *key, RandomFunction random, void *context)
{
    if (mbedtls_pk_setup(key, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY)) != 0)
        return false;
    return mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(*key), random, context) == 0;
}

QByteArray keyPem(mbedtls_pk_context *key, size_t room)
{
    QByteArray buffer(qsizetype(room), '\0');
    if (mbedtls_pk_write_key_pem(key, reinterpret_cast<unsigned char *>(buffer.data()), room) != 0)
        return {};
    // Built from the C string, so the unused zero bytes of the buffer are cut off.
    return QByteArray(buffer.constData());
}

QByteArray altNames(const QByteArray &ipBytes, const QByteArray &dnsName)
{
    QByteArray names;
    appendDer(&names, MBEDTLS_ASN1_CONTEXT_SPECIFIC | 7, ipBytes);
    if (!dnsName.isEmpty())
        appendDer(&names, MBEDTLS_ASN1_CONTEXT_SPECIFIC | 2, dnsName);
    QByteArray sequence;
    appendDer(&sequence, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE, names);
    return sequence;
}

// Issues a certificate whose subject and issuer share one name and one key. After the first error
// rc stays set and the later fallible steps are skipped, so both contexts are freed at a single
// exit. The result is empty on failure; code may be null and otherwise receives rc, zero on
// success.
QByteArray selfSignedPem(mbedtls_pk_context *key, const char *name, const QByteArray &sans,
                         const QByteArray &acmeIdentifier, RandomFunction random, void *context, size_t room, int *code)
{
    mbedtls_x509write_cert crt;
    mbedtls_x509write_crt_init(&crt);
    mbedtls_mpi serial;
    mbedtls_mpi_init(&serial);
    QByteArray pem;
    unsigned char serialBytes[16];
    int rc = random(context, serialBytes, sizeof(serialBytes));
    // DER integers are signed, so a set top bit would make the serial negative; 127 random bits
    // remain.
    serialBytes[0] &= 0x7f; // a positive serial
    if (rc == 0)
        rc = mbedtls_mpi_read_binary(&serial, serialBytes, sizeof(serialBytes));
    mbedtls_x509write_crt_set_version(&crt, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_x509write_crt_set_md_alg(&crt, MBEDTLS_MD_SHA256);
    mbedtls_x509write_crt_set_subject_key(&crt, key);
    mbedtls_x509write_crt_set_issuer_key(&crt, key);
    if (rc == 0)
        rc = mbedtls_x509write_crt_set_serial(&crt, &serial);
    if (rc == 0)
        rc = mbedtls_x509write_crt_set_subject_name(&crt, name);
    if (rc == 0)
        rc = mbedtls_x509write_crt_set_issuer_name(&crt, name);
    if (rc == 0)
        rc = mbedtls_x509write_crt_set_validity(&crt, kValidFrom, kValidTo);
    if (rc == 0)
        rc = mbedtls_x509write_crt_set_extension(&crt, MBEDTLS_OID_SUBJECT_ALT_NAME,
                                                 MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME), 0,
                                                 reinterpret_cast<const unsigned char *>(sans.constData()),
                                                 size_t(sans.size()));
    // An empty acmeIdentifier means an ordinary server certificate: not a CA, key usable for
    // signatures. Otherwise the critical identifier extension is added instead.
    if (rc == 0 && acmeIdentifier.isEmpty()) {
        rc = mbedtls_x509write_crt_set_basic_constraints(&crt, 0, -1);
        if (rc == 0)
            rc = mbedtls_x509write_crt_set_key_usage(&crt, MBEDTLS_X509_KU_DIGITAL_SIGNATURE);
    }
    if (rc == 0 && !acmeIdentifier.isEmpty())
        rc = mbedtls_x509write_crt_set_extension(&crt, kAcmeIdentifierOid, kAcmeIdentifierOidSize, 1,
                                                 reinterpret_cast<const unsigned char *>(acmeIdentifier.constData()),
                                                 size_t(acmeIdentifier.size()));
    if (rc == 0) {
        QByteArray buffer(qsizetype(room), '\0');
        rc = mbedtls_x509write_crt_pem(&crt, reinterpret_cast<unsigned char *>(buffer.data()), room, random, context);
        if (rc == 0)
            pem = QByteArray(buffer.constData());
    }
    mbedtls_mpi_free(&serial);
    mbedtls_x509write_crt_free(&crt);
    if (code)
        *code = rc;
    return pem;
}

bool makeSelfSigned(const QString &certificatePath, const QString &keyPath, QString *error)
{
    Server &s = server();
    mbedtls_pk_context key;
    mbedtls_pk_init(&key);
    int code = mbedtls_pk_setup(&key, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY));
    if (code == 0)
        code = mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(key), Server::randomCallback, &s);
    QByteArray keyText;
    QByteArray certificate;
    if (code == 0) {
        // keyPem reports failure just by an empty result, so an error code is chosen here to keep
        // the single error path below.
        keyText = keyPem(&key, kStudioPemRoom);
        if (keyText.isEmpty())
            code = MBEDTLS_ERR_PK_BAD_INPUT_DATA;
    }
    // The length 4 is given explicitly because the address contains zero bytes, at which a plain C
    // string would end.
    if (code == 0)
        certificate = selfSignedPem(&key, kStudioName, altNames(QByteArray("\x7f\x00\x00\x01", 4), "localhost"), {},
                                    Server::randomCallback, &s, kStudioPemRoom, &code);
    mbedtls_pk_free(&key);
    if (code != 0) {
        if (error)
            *error = Pelmo::tlsErrorText(code);
        return false;
    }
    // The key goes first. If either file is still absent afterwards, the next ensureCertificate
    // finds the pair incomplete and makes both again.
    if (!writePrivateFile(keyPath, keyText) || !writePrivateFile(certificatePath, certificate)) {
        if (error)
            *error = QStringLiteral("certificate file");
        return false;
    }
    return true;
}

// Reads the first certificate of the chain, which is the leaf. A chain that does not parse fully
// gives 0, which loadPublicCertificate treats as long expired, and leaves address untouched.
qint64 certificateExpiry(const QByteArray &chainPem, QString *address)
{
    mbedtls_x509_crt chain;
    mbedtls_x509_crt_init(&chain);
    const QByteArray pem = withZero(chainPem);
    qint64 expiry = 0;
    if (mbedtls_x509_crt_parse(&chain, reinterpret_cast<const unsigned char *>(pem.constData()), size_t(pem.size()))
        == 0) {
        const mbedtls_x509_time &t = chain.valid_to;
        expiry = QDateTime(QDate(t.year, t.mon, t.day), QTime(t.hour, t.min, t.sec), Qt::UTC).toSecsSinceEpoch();
        if (address)
            *address = firstIpAltName(chain);
    }
    mbedtls_x509_crt_free(&chain);
    return expiry;
}

// Reads the raw first TLS record without consuming it. False means the bytes are not, or not yet,
// a whole ClientHello record; true with an empty protocol means neither known protocol was found.
bool clientHelloAlpn(const QByteArray &record, QByteArray *protocol)
{
    protocol->clear();
    const auto *p = reinterpret_cast<const unsigned char *>(record.constData());
    const qsizetype n = record.size();
    if (n < 5 || p[0] != kHandshakeRecord)
        return false;
    // Five header bytes plus the big-endian length: 01 2C in p[3] and p[4] means 300, so the
    // record ends at 305. The minimum of 9 leaves room for the handshake header.
    const qsizetype recordEnd = 5 + (qsizetype(p[3]) << 8 | p[4]);
    if (n < recordEnd || recordEnd < 9 || p[5] != kClientHello)
        return false;
    qsizetype i = 9 + 2 + 32; // handshake header, version, random
    // These helpers jump over a field with a one-byte or two-byte length. i starts at 43, so a
    // 32-byte session id moves it to 76. A field that does not fit pushes i beyond recordEnd,
    // later skips keep it there, and the check below ends the parse.
    auto skip8 = [&] { i = i < recordEnd ? i + 1 + p[i] : recordEnd + 1; };
    auto skip16 = [&] { i = i + 1 < recordEnd ? i + 2 + (qsizetype(p[i]) << 8 | p[i + 1]) : recordEnd + 1; };
    skip8();  // session id
    skip16(); // cipher suites
    skip8();  // compression methods
    if (i + 2 > recordEnd)
        return true; // no extensions
    // The extension list is clipped to the record, whatever length it claims.
    const qsizetype extEnd = std::min(recordEnd, i + 2 + (qsizetype(p[i]) << 8 | p[i + 1]));
    i += 2;
    bool http = false;
    bool acme = false;
    while (i + 4 <= extEnd) {
        const unsigned type = unsigned(p[i]) << 8 | p[i + 1];
        const qsizetype len = qsizetype(p[i + 2]) << 8 | p[i + 3];
        i += 4;
        if (type == kAlpnExtension && i + len <= extEnd && len >= 2) {
            // Skips the two-byte length of the name list; the extension's own length bounds the
            // loop instead.
            qsizetype j = i + 2;
            while (j < i + len) {
                const qsizetype l = p[j];
                // The last name is clipped to the extension, so a false length cannot read beyond
                // it.
                const QByteArray name(reinterpret_cast<const char *>(p + j + 1), std::min(l, i + len - j - 1));
                http = http || name == "http/1.1";
                acme = acme || name == "acme-tls/1";
                j += 1 + l;
            }
        }
        i += len;
    }
    // A client that offers both gets http/1.1, matching the order of the list in
    // ensureCertificate.
    if (http)
        *protocol = "http/1.1";
    else if (acme)
        *protocol = "acme-tls/1";
    return true;
}

// Mbed TLS keeps pointers to the chain and key, not copies, so choice must keep its pairs alive
// until the handshake is over.
int chooseCertificate(mbedtls_ssl_context *ssl, const CertificateChoice &choice, const QByteArray &alpn)
{
    if (alpn == "acme-tls/1") {
        // With no challenge installed the handshake is refused, since another certificate would
        // prove nothing to the authority.
        if (!choice.challenge)
            return MBEDTLS_ERR_SSL_BAD_HS_CLIENT_HELLO;
        return mbedtls_ssl_set_hs_own_cert(ssl, &choice.challenge->chain, &choice.challenge->key);
    }
    if (choice.trusted)
        return mbedtls_ssl_set_hs_own_cert(ssl, &choice.trusted->chain, &choice.trusted->key);
    // Setting nothing leaves the studio certificate from the TLS configuration in use.
    return 0;
}

// The override wins in whatever state the network is. Without it, states other than 1 and 2 give
// an empty address, which wantsOrder turns down.
QString addressToCertify(const QString &override, int networkState, const QString &publicAddress)
{
    if (!override.isEmpty())
        return override;
    return networkState == 1 || networkState == 2 ? publicAddress : QString();
}

// Without agreement or an address there is no order. Otherwise one is due when less than three
// days remain or the address has changed: 259200 seconds left with the same address waits, 259199
// orders.
bool wantsOrder(bool agreed, const QString &address, qint64 secondsLeft, const QString &certificateAddress)
{
    if (!agreed || address.isEmpty())
        return false;
    return !(secondsLeft >= kRenewBefore && address == certificateAddress);
}

bool Server::ensureCertificate(QString *error)
{
    // Nothing below reads these two names; if the files do not exist, the failed removal does not
    // matter.
    QFile::remove(folderPath(QStringLiteral("certificate.pem")));
    QFile::remove(folderPath(QStringLiteral("key.pem")));
    const QString certificatePath = folderPath(QStringLiteral("studio-certificate.pem"));
    const QString keyPath = folderPath(QStringLiteral("studio-key.pem"));
    // One missing file is enough to remake both, because a certificate is of use only with its own
    // key.
    if (!(QFile::exists(certificatePath) && QFile::exists(keyPath)) && !makeSelfSigned(certificatePath, keyPath, error))
        return false;
    bool certOk = false;
    bool keyOk = false;
    const QByteArray cert = withZero(readAll(certificatePath, &certOk));
    const QByteArray key = withZero(readAll(keyPath, &keyOk));
    if (!certOk || !keyOk) {
        if (error)
            *error = QStringLiteral("certificate");
        return false;
    }
    // A later start parses again into fresh contexts.
    mbedtls_ssl_config_free(&tlsConfig);
    mbedtls_x509_crt_free(&studioCertificate);
    mbedtls_pk_free(&studioKey);
    mbedtls_ssl_config_init(&tlsConfig);
    mbedtls_x509_crt_init(&studioCertificate);
    mbedtls_pk_init(&studioKey);
    // Static because Mbed TLS stores the pointer to this list. The server's order decides when a
    // client offers both protocols.
    static const char *const alpn[] = {"http/1.1", "acme-tls/1", nullptr};
    int code = mbedtls_x509_crt_parse(&studioCertificate, reinterpret_cast<const unsigned char *>(cert.constData()),
                                      size_t(cert.size()));
    if (code == 0)
        code = mbedtls_pk_parse_key(&studioKey, reinterpret_cast<const unsigned char *>(key.constData()),
                                    size_t(key.size()), nullptr, 0);
    if (code == 0)
        code = mbedtls_ssl_config_defaults(&tlsConfig, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                           MBEDTLS_SSL_PRESET_DEFAULT);
    if (code == 0) {
        mbedtls_ssl_conf_rng(&tlsConfig, Server::randomCallback, this);
        // In milliseconds, so ten seconds.
        mbedtls_ssl_conf_read_timeout(&tlsConfig, 10000);
        code = mbedtls_ssl_conf_alpn_protocols(&tlsConfig, const_cast<const char **>(alpn));
    }
    if (code == 0)
        code = mbedtls_ssl_conf_own_cert(&tlsConfig, &studioCertificate, &studioKey);
    if (code != 0) {
        if (error)
            *error = Pelmo::tlsErrorText(code);
        return false;
    }
    bool pubCertOk = false;
    bool pubKeyOk = false;
    const QByteArray pubCert = readAll(folderPath(QStringLiteral("public-certificate.pem")), &pubCertOk);
    const QByteArray pubKey = readAll(folderPath(QStringLiteral("public-key.pem")), &pubKeyOk);
    // The result is ignored on purpose: an expired or unreadable public pair leaves the studio
    // certificate in service. The pair was just read from disk, so it is not saved again.
    if (pubCertOk && pubKeyOk)
        loadPublicCertificate(pubCert, pubKey, false);
    return true;
}

// Parsing, the expiry check and saving come before the lock, so a pair that fails any of them
// leaves the installed one in place and handshakes do not wait for the disk.
bool Server::loadPublicCertificate(const QByteArray &chain, const QByteArray &key, bool save)
{
    auto parsed = std::make_shared<CertKey>();
    if (!parsed->parse(chain, key, false))
        return false;
    QString address;
    const qint64 expiry = certificateExpiry(chain, &address);
    if (now() >= expiry)
        return false;
    if (save
        && (!writePrivateFile(folderPath(QStringLiteral("public-key.pem")), key)
            || !writePrivateFile(folderPath(QStringLiteral("public-certificate.pem")), chain)))
        return false;
    // The pair and its status change under one lock, so a reader holding it sees both old or both
    // new. Shared ownership keeps the old pair alive for as long as something else still holds it.
    std::lock_guard g(certificateLock);
    trustedCertificate = std::move(parsed);
    certificate.trusted = true;
    certificate.expires = expiry;
    certificate.address = address;
    return true;
}

// Called through AcmeOptions while an order runs. The true passed to parse allows the critical
// ACME extension; a pair that does not parse leaves the current challenge unchanged.
void Server::installChallenge(const QByteArray &certificatePem, const QByteArray &key)
{
    auto parsed = std::make_shared<CertKey>();
    if (!parsed->parse(certificatePem, key, true))
        return;
    std::lock_guard g(certificateLock);
    challengeCertificate = std::move(parsed);
}

void Server::clearChallenge()
{
    std::lock_guard g(certificateLock);
    challengeCertificate.reset();
}

// Blocks for its whole run, orders included, so it needs a thread of its own. It first waits until
// the network state is known, then checks, orders if needed and sleeps, until stopping is set.
void Server::keepCertificate()
{
    for (;;) {
        if (stopping)
            return;
        std::unique_lock l(networkLock);
        // The wait is cut into half-second pieces, so stopping is noticed even if nobody signals
        // networkChanged.
        if (networkChanged.wait_for(l, std::chrono::milliseconds(kNetworkWaitMs),
                                    [this] { return network.state != 0 || stopping; }))
            break;
    }
    if (stopping)
        return;
    for (;;) {
        const QString envAddress = qEnvironmentVariable("JORV_ACME_ADDRESS");
        const Pelmo::NetworkStatus net = networkStatus();
        const QString address = addressToCertify(envAddress, net.state, net.publicAddress);
        const Pelmo::CertificateStatus status = certificateStatus();
        // With no trusted certificate this is 0, below the renewal limit, so wantsOrder depends
        // just on agreement and address.
        const qint64 left = status.trusted ? status.expires - now() : 0;
        int sleepS = kQuietSleepS;
        if (wantsOrder(status.letsEncryptAgreed, address, left, status.address)) {
            {
                // Held just to set the flag. The order can take long, and its callbacks take the
                // same lock.
                std::lock_guard g(certificateLock);
                certificate.busy = true;
            }
            AcmeOptions options;
            options.directory = qEnvironmentVariable("JORV_ACME_DIRECTORY");
            if (options.directory.isEmpty())
                options.directory = QLatin1String(kLetsEncryptDirectory);
            options.address = address;
            options.folder = Pelmo::folder();
            options.caFile = qEnvironmentVariable("JORV_ACME_CA");
            options.installChallenge = [this](const QByteArray &c, const QByteArray &k) { installChallenge(c, k); };
            options.clearChallenge = [this] { clearChallenge(); };
            options.stop = &stopping;
            const AcmeResult result = requestCertificate(options);
            // A received certificate counts as installed only after it has been parsed, found
            // unexpired and saved. This runs before the lock below because loadPublicCertificate
            // takes it itself.
            const bool installed = result.ok && loadPublicCertificate(result.certificate, result.key, true);
            QString error;
            {
                std::lock_guard g(certificateLock);
                certificate.busy = false;
                certificate.error = installed ? QString()
                    : result.ok               ? QStringLiteral("the certificate could not be used")
                                              : result.error;
                // Copied under the lock so that logging can happen after its release.
                error = certificate.error;
            }
            if (installed) {
                logEvent(LogLevel::Info, QStringLiteral("Pelmo"),
                         QStringLiteral("Trusted certificate received for ") + address);
            } else {
                logEvent(LogLevel::Warning, QStringLiteral("Pelmo"),
                         QStringLiteral("Trusted certificate not received: ") + error);
                sleepS = kRetrySleepS;
            }
        }
        std::unique_lock l(certificateLock);
        // The condition is tested before sleeping, so a recheck or stop requested during an order
        // is acted on at once.
        certificateWake.wait_for(l, std::chrono::seconds(sleepS), [this] { return stopping || certificateRecheck; });
        // Cleared while the lock is still held, so a request made after this point stays set for
        // the next wait.
        certificateRecheck = false;
        l.unlock();
        if (stopping)
            return;
    }
}

} // namespace pelmo
