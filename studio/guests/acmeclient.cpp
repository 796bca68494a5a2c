/*
 * Obtains a certificate for an internet address from an ACME server, proving control of the
 * address with a TLS-ALPN challenge. requestCertificate runs one AcmeClient::order, which goes
 * through account key, directory, account, order, proof, signing request and download in that
 * sequence, because each step uses URLs or identifiers returned by an earlier one. Apart from
 * fetching the directory and nonces, requests go through signedPost, which signs with the account
 * key and sends through post. Both share m_nonce: post stores the one each reply brings and
 * signedPost spends it. The whole run blocks the calling thread, and the stop flag is looked at
 * only around the waits.
 */
#include "studio/guests/acmeclient.h"

#include "studio/guests/certificates.h"

#include "common/boundedread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <mbedtls/ecdsa.h>
#include <mbedtls/ecp.h>
#include <mbedtls/oid.h>
#include <mbedtls/sha256.h>
#include <mbedtls/x509_csr.h>

#include <chrono>
#include <thread>

namespace pelmo {

namespace {

constexpr char kPersonalization[] = "JORV Pelmo System ACME";
constexpr int kTransferTimeoutMs = 20000;
constexpr int kSignedAttempts = 4;
// 40 polls of 1500 ms allow up to 60 seconds of waiting for each proof and again for the
// certificate, besides the time the requests take.
constexpr int kPolls = 40;
constexpr int kPollWaitMs = 1500;
// The wait is cut into steps this long so that a stop is noticed after about a tenth of a second.
constexpr int kPollStepMs = 100;
constexpr size_t kCsrRoom = 2048;
constexpr size_t kChallengePemRoom = 2048;

// A body that is not a JSON object gives an empty object, so callers read missing fields as empty
// strings and need no parse check.
QJsonObject jsonOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// The URL alphabet without padding, as ACME wants it: a 32-byte digest becomes 43 characters with
// no "=" at the end.
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray sha256(const QByteArray &bytes)
{
    QByteArray digest(32, '\0');
    // The final 0 selects SHA-256; 1 would give SHA-224.
    mbedtls_sha256_ret(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()),
                       reinterpret_cast<unsigned char *>(digest.data()), 0);
    return digest;
}

// Gives the two coordinates of a P-256 public key as 32 bytes each, and refuses other kinds of
// key. The type is checked first because mbedtls_pk_ec does not check it.
bool publicPoint(mbedtls_pk_context *key, QByteArray *x, QByteArray *y)
{
    if (mbedtls_pk_get_type(key) != MBEDTLS_PK_ECKEY)
        return false;
    const mbedtls_ecp_keypair *ec = mbedtls_pk_ec(*key);
    if (ec->grp.id != MBEDTLS_ECP_DP_SECP256R1)
        return false;
    x->resize(32);
    y->resize(32);
    // Pads short numbers with leading zeros. A coordinate that happens to fit in 31 bytes must
    // still take 32, or the key sent and its thumbprint would be wrong.
    return mbedtls_mpi_write_binary(&ec->Q.X, reinterpret_cast<unsigned char *>(x->data()), 32) == 0
        && mbedtls_mpi_write_binary(&ec->Q.Y, reinterpret_cast<unsigned char *>(y->data()), 32) == 0;
}

// Takes the best explanation there is: the server's detail, then the transport error, then the
// bare status. A 503 with an empty body during the order reads "order: 503".
QString acmeError(const QString &context, const AcmeReply &reply)
{
    const QString detail = jsonOf(reply.body).value(QLatin1String("detail")).toString();
    QString why = detail;
    if (why.isEmpty())
        why = reply.error;
    if (why.isEmpty())
        why = QString::number(reply.status);
    return QStringLiteral("%1: %2").arg(context, why);
}

// Makes a throwaway key and a self-signed certificate that carries the proof. The random argument
// must point to an AcmeClient, as AcmeClient::random casts it to one. The two outputs count only
// when the result is true.
bool makeChallengeCertificate(const QByteArray &addressBytes, const QByteArray &keyAuthorization, void *random,
                              QByteArray *certificatePem, QByteArray *keyPemOut)
{
    mbedtls_pk_context key;
    mbedtls_pk_init(&key);
    bool ok = makeEcKey(&key, AcmeClient::random, random);
    if (ok) {
        // The extension value is a DER octet string: tag 04, length 0x20 = 32, then the digest, 34
        // bytes together.
        const QByteArray identifier = QByteArray("\x04\x20", 2) + sha256(keyAuthorization);
        int code = 0;
        *certificatePem = selfSignedPem(&key, "CN=ACME challenge", altNames(addressBytes), identifier,
                                        AcmeClient::random, random, kChallengePemRoom, &code);
        *keyPemOut = keyPem(&key);
        ok = code == 0 && !certificatePem->isEmpty() && !keyPemOut->isEmpty();
    }
    mbedtls_pk_free(&key);
    return ok;
}

AcmeClient::AcmeClient(AcmeOptions options)
    : m_options(std::move(options))
{
    mbedtls_entropy_init(&m_entropy);
    mbedtls_ctr_drbg_init(&m_drbg);
    mbedtls_pk_init(&m_accountKey);
    mbedtls_ctr_drbg_seed(&m_drbg, mbedtls_entropy_func, &m_entropy,
                          reinterpret_cast<const unsigned char *>(kPersonalization), sizeof(kPersonalization) - 1);
    m_tls = std::make_unique<QSslConfiguration>(QSslConfiguration::defaultConfiguration());
    // Adds to the default authorities rather than replacing them. FixedString keeps characters
    // such as "*" in the path from being read as a pattern.
    if (!m_options.caFile.isEmpty())
        m_tls->addCaCertificates(
            QSslCertificate::fromPath(m_options.caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString));
    m_network = std::make_unique<BoundedNetworkAccess>();
}

// The generator refers to the entropy source it was seeded from, so it is freed first.
AcmeClient::~AcmeClient()
{
    m_network.reset();
    mbedtls_pk_free(&m_accountKey);
    mbedtls_ctr_drbg_free(&m_drbg);
    mbedtls_entropy_free(&m_entropy);
}

// The random callback in the form mbedTLS expects, with the client as its context; key making and
// signing all draw from this one generator.
int AcmeClient::random(void *client, unsigned char *out, size_t length)
{
    return mbedtls_ctr_drbg_random(&static_cast<AcmeClient *>(client)->m_drbg, out, length);
}

// Sends a request and waits for its end. Despite the name it also does HEAD, and any other method
// is sent as GET with the body ignored.
AcmeReply AcmeClient::post(const QString &url, const QByteArray &method, const QByteArray &body)
{
    QNetworkRequest request{QUrl(url)};
    request.setSslConfiguration(*m_tls);
    request.setRawHeader("User-Agent", "JORV-Pelmo-System");
    // Ends a stalled transfer, which also finishes the reply; otherwise the loop below could wait
    // forever.
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = nullptr;
    if (method == "POST") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/jose+json"));
        reply = m_network->post(request, body);
    } else if (method == "HEAD") {
        reply = m_network->head(request);
    } else {
        reply = m_network->get(request);
    }
    // A local loop makes the asynchronous reply look synchronous. Other events of this thread are
    // handled meanwhile. A reply that has already finished will not signal again, so the loop is
    // skipped for it.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    AcmeReply out;
    if (replyOverCap(reply)) {
        out.error = QCoreApplication::translate("DataHub", "The answer is larger than 32 MiB.");
    } else {
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->read(BoundedNetworkAccess::kMaxReplyBytes);
        out.location = QString::fromUtf8(reply->rawHeader("Location"));
        // Qt reports statuses such as 400 as errors too. Those keep error empty, since the
        // server's own explanation is in the body; the text is set only when no HTTP answer came.
        if (reply->error() != QNetworkReply::NoError && out.status == 0)
            out.error = reply->errorString();
    }
    // Taken from failed replies too, because they can also carry the nonce for the next request.
    if (reply->hasRawHeader("Replay-Nonce"))
        m_nonce = reply->rawHeader("Replay-Nonce");
    delete reply;
    return out;
}

// Signs and sends one request. A null payload becomes an empty string, which is how ACME reads a
// resource, while an empty object is sent as "{}". useKey puts the public key in the header, for
// when there is no account URL yet; later requests name the account instead. The key and the
// directory must be loaded first.
AcmeReply AcmeClient::signedPost(const QString &url, const QJsonObject *payload, bool useKey)
{
    AcmeReply reply;
    for (int attempt = 0; attempt < kSignedAttempts; ++attempt) {
        // The HEAD reply itself is not needed; post keeps the nonce from its header.
        if (m_nonce.isEmpty())
            post(m_directory.value(QLatin1String("newNonce")).toString(), "HEAD", {});
        QJsonObject header{{QLatin1String("alg"), QLatin1String("ES256")},
                           {QLatin1String("nonce"), QString::fromLatin1(m_nonce)},
                           {QLatin1String("url"), url}};
        if (useKey)
            header.insert(QLatin1String("jwk"),
                          QJsonObject{{QLatin1String("crv"), QLatin1String("P-256")},
                                      {QLatin1String("kty"), QLatin1String("EC")},
                                      {QLatin1String("x"), QString::fromLatin1(base64Url(m_x))},
                                      {QLatin1String("y"), QString::fromLatin1(base64Url(m_y))}});
        else
            header.insert(QLatin1String("kid"), m_account);
        // A nonce is good for one request. It is cleared before sending so that only a fresh one
        // from the reply can be used next.
        m_nonce.clear();
        const QByteArray protectedPart = base64Url(compact(header));
        const QByteArray payloadPart = payload ? base64Url(compact(*payload)) : QByteArray();
        const QByteArray digest = sha256(protectedPart + '.' + payloadPart);
        QByteArray signature;
        mbedtls_ecp_keypair *ec = mbedtls_pk_ec(m_accountKey);
        mbedtls_mpi r;
        mbedtls_mpi s;
        mbedtls_mpi_init(&r);
        mbedtls_mpi_init(&s);
        if (mbedtls_ecdsa_sign(&ec->grp, &r, &s, &ec->d, reinterpret_cast<const unsigned char *>(digest.constData()),
                               size_t(digest.size()), random, this)
            == 0) {
            // ES256 wants r and s side by side, 32 bytes each and padded with zeros, not the DER
            // form.
            signature.resize(64);
            auto *p = reinterpret_cast<unsigned char *>(signature.data());
            if (mbedtls_mpi_write_binary(&r, p, 32) != 0 || mbedtls_mpi_write_binary(&s, p + 32, 32) != 0)
                signature.clear();
        }
        mbedtls_mpi_free(&r);
        mbedtls_mpi_free(&s);
        const QJsonObject body{{QLatin1String("protected"), QString::fromLatin1(protectedPart)},
                               {QLatin1String("payload"), QString::fromLatin1(payloadPart)},
                               {QLatin1String("signature"), QString::fromLatin1(base64Url(signature))}};
        reply = post(url, "POST", compact(body));
        const QString type = jsonOf(reply.body).value(QLatin1String("type")).toString();
        // Only a refused nonce is worth another try, and that refusal normally brings a new one.
        // After four attempts the last refusal is returned.
        if (!(reply.status == 400 && type.endsWith(QLatin1String(":badNonce"))))
            return reply;
    }
    return reply;
}

// Uses the saved key so that later runs keep the same account. A file that does not open or parse
// leads to a new key, and failing to save that counts as failure. A saved key that parses but is
// not P-256 gives false and is not replaced.
bool AcmeClient::loadAccountKey()
{
    const QString path = QDir(m_options.folder).filePath(QStringLiteral("acme-account.pem"));
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray pem = f.readAll();
        // mbedTLS requires PEM text to end in a zero that is counted in its length.
        pem.append('\0');
        if (mbedtls_pk_parse_key(&m_accountKey, reinterpret_cast<const unsigned char *>(pem.constData()),
                                 size_t(pem.size()), nullptr, 0)
            == 0)
            return publicPoint(&m_accountKey, &m_x, &m_y);
        // The context is reset after the failed parse, ready for the new key.
        mbedtls_pk_free(&m_accountKey);
        mbedtls_pk_init(&m_accountKey);
    }
    if (!makeEcKey(&m_accountKey, random, this) || !publicPoint(&m_accountKey, &m_x, &m_y))
        return false;
    const QByteArray pem = keyPem(&m_accountKey);
    return !pem.isEmpty() && writePrivateFile(path, pem);
}

// The server computes the same hash, so the text must match byte for byte: members in alphabetical
// order and no spaces. That is why it is written out by hand.
QString AcmeClient::thumbprint() const
{
    const QByteArray jwk =
        "{\"crv\":\"P-256\",\"kty\":\"EC\",\"x\":\"" + base64Url(m_x) + "\",\"y\":\"" + base64Url(m_y) + "\"}";
    return QString::fromLatin1(base64Url(sha256(jwk)));
}

// Sleeps for 15 steps of 100 ms and returns false as soon as a stop is seen; the last line catches
// one set during the final step. A null stop pointer means the wait cannot be interrupted.
bool AcmeClient::wait()
{
    for (int waited = 0; waited < kPollWaitMs; waited += kPollStepMs) {
        if (m_options.stop && *m_options.stop)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollStepMs));
    }
    return !(m_options.stop && *m_options.stop);
}

AcmeResult AcmeClient::order()
{
    AcmeResult result;
    const QHostAddress address(m_options.address);
    if (address.isNull()) {
        result.error = QStringLiteral("no internet address");
        return result;
    }
    QByteArray addressBytes;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 v4 = address.toIPv4Address();
        addressBytes = QByteArray(4, '\0');
        for (int i = 0; i < 4; ++i)
            addressBytes[i] = char(v4 >> (24 - 8 * i));
    } else {
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        addressBytes = QByteArray(reinterpret_cast<const char *>(v6.c), 16);
    }
    if (!loadAccountKey()) {
        result.error = QStringLiteral("the account key could not be made");
        return result;
    }
    const AcmeReply directory = post(m_options.directory, "GET", {});
    if (directory.status != 200) {
        result.error = QStringLiteral("Let's Encrypt did not answer (%1)").arg(directory.error);
        return result;
    }
    m_directory = jsonOf(directory.body);

    const QJsonObject accountPayload{{QLatin1String("termsOfServiceAgreed"), true}};
    const AcmeReply account =
        signedPost(m_directory.value(QLatin1String("newAccount")).toString(), &accountPayload, true);
    // 201 is a new account and 200 one that already exists for this key; both return its URL in
    // the Location header, which signs all later requests.
    if (account.status != 200 && account.status != 201) {
        result.error = acmeError(QStringLiteral("account"), account);
        return result;
    }
    m_account = account.location;

    QJsonObject orderPayload{{QLatin1String("identifiers"),
                              QJsonArray{QJsonObject{{QLatin1String("type"), QLatin1String("ip")},
                                                     {QLatin1String("value"), address.toString()}}}}};
    // The short-lived profile is requested only if the directory lists it.
    if (m_directory.value(QLatin1String("meta"))
            .toObject()
            .value(QLatin1String("profiles"))
            .toObject()
            .contains(QLatin1String("shortlived")))
        orderPayload.insert(QLatin1String("profile"), QLatin1String("shortlived"));
    const AcmeReply newOrder =
        signedPost(m_directory.value(QLatin1String("newOrder")).toString(), &orderPayload, false);
    if (newOrder.status != 201) {
        result.error = acmeError(QStringLiteral("order"), newOrder);
        return result;
    }
    const QString orderUrl = newOrder.location;
    QJsonObject order = jsonOf(newOrder.body);

    for (const QJsonValue &authorizationUrl : order.value(QLatin1String("authorizations")).toArray()) {
        const QString url = authorizationUrl.toString();
        QJsonObject authorization = jsonOf(signedPost(url, nullptr, false).body);
        // An authorization can already be valid, for instance from an earlier order; it needs no
        // new proof.
        if (authorization.value(QLatin1String("status")).toString() == QLatin1String("valid"))
            continue;
        QJsonObject challenge;
        for (const QJsonValue &c : authorization.value(QLatin1String("challenges")).toArray())
            if (c.toObject().value(QLatin1String("type")).toString() == QLatin1String("tls-alpn-01"))
                challenge = c.toObject();
        if (challenge.isEmpty()) {
            result.error = QStringLiteral("the check through the HTTPS port was not offered");
            return result;
        }
        // The token joined to the account key's thumbprint ties the proof to this account.
        const QByteArray keyAuthorization =
            challenge.value(QLatin1String("token")).toString().toUtf8() + '.' + thumbprint().toLatin1();
        QByteArray proofCertificate;
        QByteArray proofKey;
        if (!makeChallengeCertificate(addressBytes, keyAuthorization, this, &proofCertificate, &proofKey)) {
            result.error = QStringLiteral("the proof certificate could not be made");
            return result;
        }
        // The proof has to be in place before the next request, which tells the server that it may
        // start checking.
        if (m_options.installChallenge)
            m_options.installChallenge(proofCertificate, proofKey);
        const QJsonObject empty;
        signedPost(challenge.value(QLatin1String("url")).toString(), &empty, false);
        QString status;
        // Ends on the first status that is neither pending nor processing. Running out of polls or
        // a stop leaves a status other than valid, which is handled as a failure below.
        for (int poll = 0; poll < kPolls && !(m_options.stop && *m_options.stop); ++poll) {
            if (!wait())
                break;
            authorization = jsonOf(signedPost(url, nullptr, false).body);
            status = authorization.value(QLatin1String("status")).toString();
            if (status != QLatin1String("pending") && status != QLatin1String("processing"))
                break;
        }
        // Done before the status is judged, so the proof is withdrawn after success and failure
        // alike.
        if (m_options.clearChallenge)
            m_options.clearChallenge();
        if (status != QLatin1String("valid")) {
            QString detail;
            for (const QJsonValue &c : authorization.value(QLatin1String("challenges")).toArray()) {
                const QJsonObject error = c.toObject().value(QLatin1String("error")).toObject();
                if (!error.isEmpty())
                    detail = error.value(QLatin1String("detail")).toString();
            }
            result.error = QStringLiteral("Let's Encrypt could not reach this studio from the internet on port 443%1")
                               .arg(detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'));
            return result;
        }
    }

    // The certificate gets a key of its own, new for each order; the account key only signs
    // requests. Every return from here on has to free it.
    mbedtls_pk_context certificateKey;
    mbedtls_pk_init(&certificateKey);
    if (!makeEcKey(&certificateKey, random, this)) {
        mbedtls_pk_free(&certificateKey);
        result.error = QStringLiteral("the key could not be made");
        return result;
    }
    mbedtls_x509write_csr csr;
    mbedtls_x509write_csr_init(&csr);
    mbedtls_x509write_csr_set_key(&csr, &certificateKey);
    mbedtls_x509write_csr_set_md_alg(&csr, MBEDTLS_MD_SHA256);
    const QByteArray sans = altNames(addressBytes);
    mbedtls_x509write_csr_set_extension(&csr, MBEDTLS_OID_SUBJECT_ALT_NAME,
                                        MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME),
                                        reinterpret_cast<const unsigned char *>(sans.constData()), size_t(sans.size()));
    QByteArray buffer(qsizetype(kCsrRoom), '\0');
    // mbedTLS writes the request at the end of the buffer and returns its length: 300 bytes in a
    // room of 2048 start at offset 1748, which is why the right-hand part is taken.
    const int written =
        mbedtls_x509write_csr_der(&csr, reinterpret_cast<unsigned char *>(buffer.data()), kCsrRoom, random, this);
    mbedtls_x509write_csr_free(&csr);
    const QByteArray der = written > 0 ? buffer.right(written) : QByteArray();
    const QJsonObject finalizePayload{{QLatin1String("csr"), QString::fromLatin1(base64Url(der))}};
    const AcmeReply finalized = signedPost(order.value(QLatin1String("finalize")).toString(), &finalizePayload, false);
    order = jsonOf(finalized.body);
    // The reply to the finalize request is examined first, so a certificate that is ready at once
    // costs no wait.
    for (int poll = 0; poll < kPolls && !(m_options.stop && *m_options.stop); ++poll) {
        const QString status = order.value(QLatin1String("status")).toString();
        if (status == QLatin1String("valid") || status == QLatin1String("invalid"))
            break;
        if (!wait())
            break;
        order = jsonOf(signedPost(orderUrl, nullptr, false).body);
    }
    if (order.value(QLatin1String("status")).toString() != QLatin1String("valid")) {
        mbedtls_pk_free(&certificateKey);
        result.error = acmeError(QStringLiteral("certificate"), finalized);
        return result;
    }
    const AcmeReply download = signedPost(order.value(QLatin1String("certificate")).toString(), nullptr, false);
    if (download.status != 200 || !download.body.contains("BEGIN CERTIFICATE")) {
        mbedtls_pk_free(&certificateKey);
        result.error = acmeError(QStringLiteral("download"), download);
        return result;
    }
    result.ok = true;
    result.certificate = download.body;
    // The key is exported before its context is freed, and handed over together with the
    // certificate it belongs to.
    result.key = keyPem(&certificateKey);
    mbedtls_pk_free(&certificateKey);
    return result;
}

// The client lives for a single order, so nonce, directory and account URL start afresh each time;
// the account key file is what carries over.
AcmeResult requestCertificate(const AcmeOptions &options)
{
    AcmeClient client(options);
    return client.order();
}

} // namespace pelmo
