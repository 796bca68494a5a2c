#include "studio/guests/acmeclient.h"

#include "studio/guests/certificates.h"
#include "studio/guests/pelmoserver.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/tempdatadir.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSslCertificateExtension>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <mbedtls/asn1.h>
#include <mbedtls/ecdsa.h>
#include <mbedtls/oid.h>

#include <thread>

using namespace guestpeers;

namespace {

QByteArray unbase64Url(const QByteArray &text)
{
    return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A small ACME authority: plain HTTP on loopback, one account, one order,
// one authorization whose tls-alpn-01 check it makes against the studio's
// port, and a certificate for the request's key signed by its own key.
class AcmePeer : public QObject
{
public:
    struct Signed
    {
        QString path;
        QJsonObject header;
        QByteArray payload; // the Base64url text as sent
        bool verified = false;
    };

    QString base;
    quint16 studioPort = 0;
    bool offerShortlived = false;
    bool offerAlpnChallenge = true;
    bool authorizationValid = false;
    bool stayPending = false; // the check never ends
    int badNonces = 0;        // answers of badNonce still to give to newAccount
    QList<Signed> requests;
    int nonceHeads = 0;
    QString checkError; // what the last tls-alpn-01 check found wrong
    QByteArray issuedChain;

    AcmePeer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        base = QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { take(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        pelmo::AcmeClient random(pelmo::AcmeOptions{});
        mbedtls_pk_init(&m_caKey);
        pelmo::makeEcKey(&m_caKey, pelmo::AcmeClient::random, &random);
    }
    ~AcmePeer() override { mbedtls_pk_free(&m_caKey); }

    QString directoryUrl() const { return QString(base + QStringLiteral("/directory")); }
    QList<Signed> to(const QString &path) const
    {
        QList<Signed> out;
        for (const Signed &s : requests)
            if (s.path == path)
                out.append(s);
        return out;
    }

private:
    void take(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : buffer.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        const QList<QByteArray> words = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QByteArray body = buffer.mid(end + 4, length);
        m_buffers.remove(s);
        answer(s, words.value(0), QString::fromLatin1(words.value(1)), body);
    }

    void reply(QTcpSocket *s, int status, const QByteArray &body, const QByteArray &extra = {},
               const QByteArray &type = "application/json", bool withNonce = true)
    {
        const QByteArray nonce = "n" + QByteArray::number(++m_nonceCount);
        if (withNonce)
            m_nonces.insert(nonce);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type
            + (withNonce ? "\r\nReplay-Nonce: " + nonce : QByteArray()) + "\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" + body;
        s->write(out);
        s->disconnectFromHost();
    }

    void answer(QTcpSocket *s, const QByteArray &method, const QString &path, const QByteArray &body)
    {
        if (path == QLatin1String("/directory")) {
            QJsonObject d{{QStringLiteral("newNonce"), QString(base + QStringLiteral("/nonce"))},
                          {QStringLiteral("newAccount"), QString(base + QStringLiteral("/account"))},
                          {QStringLiteral("newOrder"), QString(base + QStringLiteral("/order"))}};
            if (offerShortlived)
                d.insert(QStringLiteral("meta"),
                         QJsonObject{{QStringLiteral("profiles"),
                                      QJsonObject{{QStringLiteral("shortlived"), QStringLiteral("7 days")}}}});
            reply(s, 200, QJsonDocument(d).toJson(), {}, "application/json", false); // the first nonce is asked for
            return;
        }
        if (path == QLatin1String("/nonce") && method == "HEAD") {
            ++nonceHeads;
            reply(s, 200, {});
            return;
        }
        if (method != "POST") {
            reply(s, 404, "{}");
            return;
        }
        const QJsonObject jws = QJsonDocument::fromJson(body).object();
        Signed sig;
        sig.path = path;
        const QByteArray protectedText = jws.value(QStringLiteral("protected")).toString().toLatin1();
        sig.header = QJsonDocument::fromJson(unbase64Url(protectedText)).object();
        sig.payload = jws.value(QStringLiteral("payload")).toString().toLatin1();
        if (sig.header.contains(QStringLiteral("jwk")))
            m_jwk = sig.header.value(QStringLiteral("jwk")).toObject();
        sig.verified = verify(protectedText + '.' + sig.payload,
                              unbase64Url(jws.value(QStringLiteral("signature")).toString().toLatin1()))
            && m_nonces.remove(sig.header.value(QStringLiteral("nonce")).toString().toLatin1())
            && sig.header.value(QStringLiteral("url")).toString() == base + path;
        requests.append(sig);
        const QJsonObject payload = QJsonDocument::fromJson(unbase64Url(sig.payload)).object();
        if (path == QLatin1String("/account")) {
            if (badNonces > 0) {
                --badNonces;
                reply(s, 400, R"({"type":"urn:ietf:params:acme:error:badNonce","detail":"stale nonce"})");
                return;
            }
            reply(s, 201, R"({"status":"valid"})", "Location: " + base.toLatin1() + "/acct/1\r\n");
        } else if (path == QLatin1String("/order")) {
            const QJsonObject order{{QStringLiteral("status"), QStringLiteral("pending")},
                                    {QStringLiteral("authorizations"),
                                     QJsonArray{QString(base + QStringLiteral("/authz/1"))}},
                                    {QStringLiteral("finalize"), QString(base + QStringLiteral("/finalize/1"))}};
            reply(s, 201, QJsonDocument(order).toJson(), "Location: " + base.toLatin1() + "/order/1\r\n");
        } else if (path == QLatin1String("/authz/1")) {
            QJsonArray challenges{QJsonObject{{QStringLiteral("type"), QStringLiteral("http-01")},
                                              {QStringLiteral("url"), QString(base + QStringLiteral("/chall/0"))},
                                              {QStringLiteral("token"), QStringLiteral("other")}}};
            QJsonObject alpn{{QStringLiteral("type"), QStringLiteral("tls-alpn-01")},
                             {QStringLiteral("url"), QString(base + QStringLiteral("/chall/1"))},
                             {QStringLiteral("token"), QStringLiteral("tok-123")}};
            if (!checkError.isEmpty())
                alpn.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("detail"), checkError}});
            if (offerAlpnChallenge)
                challenges.append(alpn);
            reply(s, 200,
                  QJsonDocument(QJsonObject{{QStringLiteral("status"), m_authorization},
                                            {QStringLiteral("challenges"), challenges}})
                      .toJson());
        } else if (path == QLatin1String("/chall/1")) {
            if (stayPending) {
                reply(s, 200, R"({"status":"pending"})");
                return;
            }
            checkAlpn();
            m_authorization = checkError.isEmpty() ? QStringLiteral("valid") : QStringLiteral("invalid");
            reply(s, 200, R"({"status":"processing"})");
        } else if (path == QLatin1String("/finalize/1")) {
            issuedChain = issue(unbase64Url(payload.value(QStringLiteral("csr")).toString().toLatin1()));
            m_orderStatus = issuedChain.isEmpty() ? QStringLiteral("invalid") : QStringLiteral("processing");
            reply(s, 200, orderBody());
        } else if (path == QLatin1String("/order/1")) {
            if (m_orderStatus == QLatin1String("processing"))
                m_orderStatus = QStringLiteral("valid");
            reply(s, 200, orderBody());
        } else if (path == QLatin1String("/cert/1")) {
            reply(s, 200, issuedChain, {}, "application/pem-certificate-chain");
        } else {
            reply(s, 404, R"({"detail":"no such thing"})");
        }
    }

public:
    void reset()
    {
        m_authorization = authorizationValid ? QStringLiteral("valid") : QStringLiteral("pending");
        m_orderStatus = QStringLiteral("pending");
        requests.clear();
        nonceHeads = 0;
        checkError.clear();
        issuedChain.clear();
    }

    QString thumbprint() const
    {
        const QByteArray jwk = "{\"crv\":\"P-256\",\"kty\":\"EC\",\"x\":\""
            + m_jwk.value(QStringLiteral("x")).toString().toLatin1() + "\",\"y\":\""
            + m_jwk.value(QStringLiteral("y")).toString().toLatin1() + "\"}";
        return QString::fromLatin1(pelmo::base64Url(pelmo::sha256(jwk)));
    }

private:
    QByteArray orderBody() const
    {
        return QJsonDocument(QJsonObject{{QStringLiteral("status"), m_orderStatus},
                                         {QStringLiteral("certificate"), QString(base + QStringLiteral("/cert/1"))}})
            .toJson();
    }

    bool verify(const QByteArray &signedText, const QByteArray &signature)
    {
        if (signature.size() != 64)
            return false;
        mbedtls_ecp_group grp;
        mbedtls_ecp_point q;
        mbedtls_mpi r;
        mbedtls_mpi s;
        mbedtls_ecp_group_init(&grp);
        mbedtls_ecp_point_init(&q);
        mbedtls_mpi_init(&r);
        mbedtls_mpi_init(&s);
        const QByteArray x = unbase64Url(m_jwk.value(QStringLiteral("x")).toString().toLatin1());
        const QByteArray y = unbase64Url(m_jwk.value(QStringLiteral("y")).toString().toLatin1());
        const QByteArray point = QByteArray(1, '\x04') + x + y;
        const QByteArray digest = pelmo::sha256(signedText);
        const auto *sig = reinterpret_cast<const unsigned char *>(signature.constData());
        const bool ok = mbedtls_ecp_group_load(&grp, MBEDTLS_ECP_DP_SECP256R1) == 0
            && mbedtls_ecp_point_read_binary(&grp, &q, reinterpret_cast<const unsigned char *>(point.constData()),
                                             size_t(point.size()))
                == 0
            && mbedtls_mpi_read_binary(&r, sig, 32) == 0 && mbedtls_mpi_read_binary(&s, sig + 32, 32) == 0
            && mbedtls_ecdsa_verify(&grp, reinterpret_cast<const unsigned char *>(digest.constData()), 32, &q, &r, &s)
                == 0;
        mbedtls_mpi_free(&r);
        mbedtls_mpi_free(&s);
        mbedtls_ecp_point_free(&q);
        mbedtls_ecp_group_free(&grp);
        return ok;
    }

    // The tls-alpn-01 check: a handshake offering only acme-tls/1 must show
    // a certificate for the address carrying the key authorization's digest.
    void checkAlpn()
    {
        TlsExchange proof = tlsExchange(studioPort, {}, {}, {QByteArrayLiteral("acme-tls/1")}, 5000);
        if (!proof.encrypted) {
            checkError = QStringLiteral("no TLS handshake for acme-tls/1");
            return;
        }
        if (proof.peer.subjectAlternativeNames().values(QSsl::IpAddressEntry)
            != QStringList{QStringLiteral("127.0.0.1")}) {
            checkError = QStringLiteral("wrong address");
            return;
        }
        const QByteArray digest = pelmo::sha256("tok-123." + thumbprint().toLatin1());
        for (const QSslCertificateExtension &e : proof.peer.extensions())
            if (e.oid() == QLatin1String("1.3.6.1.5.5.7.1.31") && e.isCritical()
                && e.value().toByteArray().endsWith(digest))
                return;
        checkError = QStringLiteral("no acmeIdentifier for the key authorization");
    }

    // The request's public key; Mbed TLS's own request parser refuses the
    // empty subject name that the studio sends.
    static QByteArray publicKeyOf(QByteArray der)
    {
        auto *p = reinterpret_cast<unsigned char *>(der.data());
        const unsigned char *end = p + der.size();
        size_t len = 0;
        int version = 0;
        const int seq = MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE;
        if (mbedtls_asn1_get_tag(&p, end, &len, seq) || mbedtls_asn1_get_tag(&p, end, &len, seq)
            || mbedtls_asn1_get_int(&p, end, &version) || mbedtls_asn1_get_tag(&p, end, &len, seq))
            return {};
        p += len;
        unsigned char *start = p;
        if (mbedtls_asn1_get_tag(&p, end, &len, seq))
            return {};
        return QByteArray(reinterpret_cast<const char *>(start), qsizetype(p + len - start));
    }

    QByteArray issue(const QByteArray &csrDer)
    {
        const QByteArray spki = publicKeyOf(csrDer);
        mbedtls_pk_context requested;
        mbedtls_pk_init(&requested);
        if (spki.isEmpty()
            || mbedtls_pk_parse_public_key(&requested, reinterpret_cast<const unsigned char *>(spki.constData()),
                                           size_t(spki.size()))
                != 0) {
            mbedtls_pk_free(&requested);
            return {};
        }
        pelmo::AcmeClient random(pelmo::AcmeOptions{});
        mbedtls_x509write_cert crt;
        mbedtls_x509write_crt_init(&crt);
        mbedtls_mpi serial;
        mbedtls_mpi_init(&serial);
        mbedtls_mpi_lset(&serial, 4242);
        mbedtls_x509write_crt_set_serial(&crt, &serial);
        mbedtls_x509write_crt_set_md_alg(&crt, MBEDTLS_MD_SHA256);
        mbedtls_x509write_crt_set_subject_key(&crt, &requested);
        mbedtls_x509write_crt_set_issuer_key(&crt, &m_caKey);
        mbedtls_x509write_crt_set_subject_name(&crt, "CN=issued by the test authority");
        mbedtls_x509write_crt_set_issuer_name(&crt, "CN=test authority");
        mbedtls_x509write_crt_set_validity(&crt, "20260101000000", "20350101000000");
        const QByteArray sans = pelmo::altNames(QByteArray("\x7f\0\0\1", 4));
        mbedtls_x509write_crt_set_extension(&crt, MBEDTLS_OID_SUBJECT_ALT_NAME,
                                            MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME), 0,
                                            reinterpret_cast<const unsigned char *>(sans.constData()),
                                            size_t(sans.size()));
        QByteArray buffer(4096, '\0');
        const int rc = mbedtls_x509write_crt_pem(&crt, reinterpret_cast<unsigned char *>(buffer.data()), 4096,
                                                 pelmo::AcmeClient::random, &random);
        if (rc != 0)
            qWarning() << "issue" << Pelmo::tlsErrorText(rc);
        mbedtls_mpi_free(&serial);
        mbedtls_x509write_crt_free(&crt);
        mbedtls_pk_free(&requested);
        return QByteArray(buffer.constData());
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QByteArray> m_nonces;
    int m_nonceCount = 0;
    QJsonObject m_jwk;
    QString m_authorization = QStringLiteral("pending");
    QString m_orderStatus = QStringLiteral("pending");
    mbedtls_pk_context m_caKey;
};

} // namespace

class TestAcmeClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void ordersACertificate();
    void shortlivedProfileWhenOffered();
    void badNonceIsTriedFourTimes_data();
    void badNonceIsTriedFourTimes();
    void validAuthorizationIsSkipped();
    void failures_data();
    void failures();
    void failedCheckNamesTheReason();
    void stopDuringTheCheckClearsTheProof();
    void damagedAccountKeyIsReplaced();
    void upkeepInstallsTheOrderedCertificate();

private:
    pelmo::AcmeOptions options() const
    {
        pelmo::AcmeOptions o;
        o.directory = m_peer->directoryUrl();
        o.address = QStringLiteral("127.0.0.1");
        o.folder = m_folder;
        o.installChallenge = [this](const QByteArray &c, const QByteArray &k) {
            ++m_installs;
            pelmo::server().installChallenge(c, k);
        };
        o.clearChallenge = [this] {
            ++m_clears;
            pelmo::server().clearChallenge();
        };
        return o;
    }
    // The client runs on its own thread, as on the certificate thread, while
    // this thread serves the authority.
    pelmo::AcmeResult run(const pelmo::AcmeOptions &o)
    {
        pelmo::AcmeResult result;
        std::atomic<bool> done{false};
        std::thread t([&] {
            result = pelmo::requestCertificate(o);
            done = true;
        });
        for (int i = 0; i < 6000 && !done; ++i)
            QTest::qWait(20);
        t.join();
        return result;
    }

    testsupport::TempDataDir m_data;
    QString m_folder;
    quint16 m_port = 0;
    std::unique_ptr<AcmePeer> m_peer;
    mutable std::atomic<int> m_installs{0};
    mutable std::atomic<int> m_clears{0};
};

void TestAcmeClient::initTestCase()
{
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    m_folder = m_data.filePath(QStringLiteral("pelmo"));
    Pelmo::setFolder(m_folder);
    m_port = freePort();
    writeLinks(m_folder, QJsonObject{{QStringLiteral("port"), int(m_port)}});
    QString error;
    QVERIFY2(Pelmo::start(&error), qPrintable(error));
    m_peer = std::make_unique<AcmePeer>();
    m_peer->studioPort = m_port;
}

void TestAcmeClient::cleanupTestCase()
{
    Pelmo::stop();
}

void TestAcmeClient::init()
{
    m_peer->offerShortlived = false;
    m_peer->offerAlpnChallenge = true;
    m_peer->authorizationValid = false;
    m_peer->stayPending = false;
    m_peer->badNonces = 0;
    m_peer->reset();
    m_installs = 0;
    m_clears = 0;
}

void TestAcmeClient::ordersACertificate()
{
    const pelmo::AcmeResult result = run(options());
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.error, QString());
    QCOMPARE(result.certificate, m_peer->issuedChain);
    QVERIFY(result.key.startsWith("-----BEGIN EC PRIVATE KEY-----"));
    QCOMPARE(m_installs.load(), 1);
    QCOMPARE(m_clears.load(), 1);
    QVERIFY(!pelmo::server().challengeCertificate);

    QVERIFY(!m_peer->requests.isEmpty());
    for (const AcmePeer::Signed &s : m_peer->requests) {
        QVERIFY2(s.verified, qPrintable(s.path)); // signed by the account key, fresh nonce, own URL
        QCOMPARE(s.header.value(QStringLiteral("alg")).toString(), QStringLiteral("ES256"));
        const bool account = s.path == QLatin1String("/account");
        QCOMPARE(s.header.contains(QStringLiteral("jwk")), account);
        QCOMPARE(s.header.contains(QStringLiteral("kid")), !account);
        if (!account)
            QCOMPARE(s.header.value(QStringLiteral("kid")).toString(),
                     QString(m_peer->base + QStringLiteral("/acct/1")));
    }
    QCOMPARE(m_peer->nonceHeads, 1); // every later nonce came with a reply
    const QJsonObject order =
        QJsonDocument::fromJson(
            QByteArray::fromBase64(m_peer->to(QStringLiteral("/order")).first().payload, QByteArray::Base64UrlEncoding))
            .object();
    QCOMPARE(order.value(QStringLiteral("identifiers")).toArray(),
             (QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("ip")},
                                     {QStringLiteral("value"), QStringLiteral("127.0.0.1")}}}));
    QVERIFY(!order.contains(QStringLiteral("profile")));
    QCOMPARE(m_peer->to(QStringLiteral("/chall/1")).first().payload, QByteArray("e30")); // {}
    QCOMPARE(m_peer->to(QStringLiteral("/authz/1")).first().payload, QByteArray());      // POST-as-GET
    const QFileInfo account(QDir(m_folder).filePath(QStringLiteral("acme-account.pem")));
    QVERIFY(account.exists());
    QVERIFY(!(account.permissions() & (QFile::ReadGroup | QFile::ReadOther)));

    // The certificate belongs to the key that came back.
    QVERIFY(pelmo::server().loadPublicCertificate(result.certificate, result.key, false));
    TlsExchange next = tlsExchange(m_port, "GET / HTTP/1.1\r\n\r\n", {});
    QVERIFY(next.encrypted);
    QCOMPARE(next.peer.subjectInfo(QSslCertificate::CommonName),
             QStringList{QStringLiteral("issued by the test authority")});
    std::lock_guard g(pelmo::server().certificateLock);
    pelmo::server().trustedCertificate.reset();
    pelmo::server().certificate.trusted = false;
    pelmo::server().certificate.expires = 0;
}

void TestAcmeClient::shortlivedProfileWhenOffered()
{
    m_peer->offerShortlived = true;
    const pelmo::AcmeResult result = run(options());
    QVERIFY2(result.ok, qPrintable(result.error));
    const QJsonObject order =
        QJsonDocument::fromJson(
            QByteArray::fromBase64(m_peer->to(QStringLiteral("/order")).first().payload, QByteArray::Base64UrlEncoding))
            .object();
    QCOMPARE(order.value(QStringLiteral("profile")).toString(), QStringLiteral("shortlived"));
}

void TestAcmeClient::badNonceIsTriedFourTimes_data()
{
    QTest::addColumn<int>("badNonces");
    QTest::addColumn<bool>("ok");
    QTest::newRow("three, then an answer") << 3 << true;
    QTest::newRow("always") << 100 << false;
}

void TestAcmeClient::badNonceIsTriedFourTimes()
{
    QFETCH(int, badNonces);
    QFETCH(bool, ok);
    m_peer->badNonces = badNonces;
    const pelmo::AcmeResult result = run(options());
    QCOMPARE(result.ok, ok);
    QCOMPARE(m_peer->to(QStringLiteral("/account")).size(), ok ? 4 : 4);
    if (!ok)
        QCOMPARE(result.error, QStringLiteral("account: stale nonce"));
}

void TestAcmeClient::validAuthorizationIsSkipped()
{
    m_peer->authorizationValid = true;
    m_peer->reset();
    const pelmo::AcmeResult result = run(options());
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(m_installs.load(), 0);
    QCOMPARE(m_peer->to(QStringLiteral("/chall/1")).size(), 0);
    QCOMPARE(m_peer->to(QStringLiteral("/authz/1")).size(), 1);
}

void TestAcmeClient::failures_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("alpnOffered");
    QTest::addColumn<QString>("error");
    QTest::newRow("not an address") << QString() << QStringLiteral("studio.example") << true
                                    << QStringLiteral("no internet address");
    QTest::newRow("directory missing") << QStringLiteral("/nothing") << QStringLiteral("127.0.0.1") << true
                                       << QStringLiteral("Let's Encrypt did not answer ()");
    QTest::newRow("no tls-alpn-01") << QString() << QStringLiteral("127.0.0.1") << false
                                    << QStringLiteral("the check through the HTTPS port was not offered");
}

void TestAcmeClient::failures()
{
    QFETCH(QString, directory);
    QFETCH(QString, address);
    QFETCH(bool, alpnOffered);
    QFETCH(QString, error);
    m_peer->offerAlpnChallenge = alpnOffered;
    pelmo::AcmeOptions o = options();
    if (!directory.isEmpty())
        o.directory = m_peer->base + directory;
    o.address = address;
    const pelmo::AcmeResult result = run(o);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, error);
    QCOMPARE(m_installs.load(), 0);
}

void TestAcmeClient::failedCheckNamesTheReason()
{
    pelmo::AcmeOptions o = options();
    o.installChallenge = nullptr; // nothing answers acme-tls/1
    const pelmo::AcmeResult result = run(o);
    QVERIFY(!result.ok);
    QCOMPARE(result.error,
             QStringLiteral("Let's Encrypt could not reach this studio from the internet on port 443 "
                            "(no TLS handshake for acme-tls/1)"));
    QCOMPARE(m_clears.load(), 1);
}

void TestAcmeClient::stopDuringTheCheckClearsTheProof()
{
    m_peer->stayPending = true;
    std::atomic<bool> stop{false};
    pelmo::AcmeOptions o = options();
    o.stop = &stop;
    o.installChallenge = [&](const QByteArray &c, const QByteArray &k) {
        pelmo::server().installChallenge(c, k);
        QVERIFY(pelmo::server().challengeCertificate);
        stop = true; // the studio stops while the authority has not checked yet
    };
    const pelmo::AcmeResult result = run(o);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QStringLiteral("Let's Encrypt could not reach this studio from the internet on port 443"));
    QCOMPARE(m_clears.load(), 1);
    QVERIFY(!pelmo::server().challengeCertificate);
    QCOMPARE(m_peer->to(QStringLiteral("/authz/1")).size(), 1); // no poll after the stop
}

void TestAcmeClient::damagedAccountKeyIsReplaced()
{
    const QString path = QDir(m_folder).filePath(QStringLiteral("acme-account.pem"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("-----BEGIN EC PRIVATE KEY-----\ndamaged\n-----END EC PRIVATE KEY-----\n");
    }
    pelmo::AcmeClient first(options());
    QVERIFY(first.loadAccountKey());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray replaced = f.readAll();
    f.close();
    QVERIFY(!replaced.contains("damaged"));
    const QDateTime written = QFileInfo(path).lastModified();
    pelmo::AcmeClient second(options());
    QVERIFY(second.loadAccountKey());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), replaced); // an intact key is never rewritten
    QCOMPARE(QFileInfo(path).lastModified(), written);
}

void TestAcmeClient::upkeepInstallsTheOrderedCertificate()
{
    // With consent and the address set, the certificate thread orders at
    // once; the next handshake presents what it received.
    Pelmo::stop();
    qputenv("JORV_ACME_DIRECTORY", m_peer->directoryUrl().toUtf8());
    qputenv("JORV_ACME_ADDRESS", "127.0.0.1");
    writeLinks(m_folder,
               QJsonObject{{QStringLiteral("port"), int(m_port)}, {QStringLiteral("letsEncryptAgreed"), false}});
    QVERIFY(Pelmo::start(nullptr));
    // Without consent nothing is ordered; giving it wakes the thread at once.
    QTest::qWait(1500);
    QCOMPARE(m_peer->requests.size(), 0);
    QVERIFY(!Pelmo::certificateStatus().trusted);
    Pelmo::setLetsEncryptAgreed(true);
    QTRY_VERIFY_WITH_TIMEOUT(Pelmo::certificateStatus().trusted, 60000);
    const Pelmo::CertificateStatus status = Pelmo::certificateStatus();
    QCOMPARE(status.address, QStringLiteral("127.0.0.1"));
    QCOMPARE(status.error, QString());
    QVERIFY(!status.busy);
    TlsExchange next = tlsExchange(m_port, "GET / HTTP/1.1\r\n\r\n", {});
    QVERIFY(next.encrypted);
    QCOMPARE(next.peer.subjectInfo(QSslCertificate::CommonName),
             (QStringList{QStringLiteral("issued by the test authority")}));
    QVERIFY(QFile::exists(QDir(m_folder).filePath(QStringLiteral("public-certificate.pem"))));
    qunsetenv("JORV_ACME_DIRECTORY");
    qunsetenv("JORV_ACME_ADDRESS");
}

QTEST_GUILESS_MAIN(TestAcmeClient)
#include "tst_acmeclient.moc"
