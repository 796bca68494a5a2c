#include "studio/guests/certificates.h"

#include "studio/guests/acmeclient.h"
#include "studio/guests/pelmoserver.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/tempdatadir.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QSslCertificateExtension>
#include <QSslKey>
#include <QTest>

#include <mbedtls/bignum.h>
#include <mbedtls/oid.h>
#include <mbedtls/x509_crt.h>

using namespace guestpeers;

namespace {

// A certificate of a fresh key for the IP address, valid until the time given.
struct Issued
{
    QByteArray chain;
    QByteArray key;
};

Issued issue(const QByteArray &ipBytes, const QDateTime &notAfter)
{
    pelmo::AcmeClient random(pelmo::AcmeOptions{});
    mbedtls_pk_context key;
    mbedtls_pk_init(&key);
    pelmo::makeEcKey(&key, pelmo::AcmeClient::random, &random);
    mbedtls_x509write_cert crt;
    mbedtls_x509write_crt_init(&crt);
    mbedtls_mpi serial;
    mbedtls_mpi_init(&serial);
    mbedtls_mpi_lset(&serial, 7);
    mbedtls_x509write_crt_set_serial(&crt, &serial);
    mbedtls_x509write_crt_set_version(&crt, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_x509write_crt_set_md_alg(&crt, MBEDTLS_MD_SHA256);
    mbedtls_x509write_crt_set_subject_key(&crt, &key);
    mbedtls_x509write_crt_set_issuer_key(&crt, &key);
    mbedtls_x509write_crt_set_subject_name(&crt, "CN=issued");
    mbedtls_x509write_crt_set_issuer_name(&crt, "CN=issued");
    const QByteArray to = notAfter.toUTC().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1();
    mbedtls_x509write_crt_set_validity(&crt, "20200101000000", to.constData());
    const QByteArray sans = pelmo::altNames(ipBytes);
    mbedtls_x509write_crt_set_extension(&crt, MBEDTLS_OID_SUBJECT_ALT_NAME,
                                        MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME), 0,
                                        reinterpret_cast<const unsigned char *>(sans.constData()), size_t(sans.size()));
    QByteArray buffer(4096, '\0');
    mbedtls_x509write_crt_pem(&crt, reinterpret_cast<unsigned char *>(buffer.data()), 4096, pelmo::AcmeClient::random,
                              &random);
    Issued out{QByteArray(buffer.constData()), pelmo::keyPem(&key)};
    mbedtls_mpi_free(&serial);
    mbedtls_x509write_crt_free(&crt);
    mbedtls_pk_free(&key);
    return out;
}

} // namespace

class TestCertificates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void studioCertificateIsMadeOnceAndKept();
    void expiryAndAddress_data();
    void expiryAndAddress();
    void expiredCertificateIsNotInstalled();
    void savedTrustedCertificateComesBackAtStart();
    void proofCertificateExtensions();
    void upkeepRules_data();
    void upkeepRules();
    void addressToCertify_data();
    void addressToCertify();

private:
    QString path(const char *name) const { return QDir(m_folder).filePath(QLatin1String(name)); }

    testsupport::TempDataDir m_data;
    QString m_folder;
    int m_port = 0;
};

void TestCertificates::initTestCase()
{
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    m_folder = m_data.filePath(QStringLiteral("pelmo"));
    Pelmo::setFolder(m_folder);
    m_port = freePort();
}

void TestCertificates::studioCertificateIsMadeOnceAndKept()
{
    writeLinks(m_folder, QJsonObject{{QStringLiteral("port"), m_port}});
    QFile old(path("certificate.pem"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QFile(path("key.pem")).open(QIODevice::WriteOnly);
    QString error;
    QVERIFY2(Pelmo::start(&error), qPrintable(error));
    Pelmo::stop();
    QVERIFY(!QFile::exists(path("certificate.pem")));
    QVERIFY(!QFile::exists(path("key.pem")));
    QFile certFile(path("studio-certificate.pem"));
    QVERIFY(certFile.open(QIODevice::ReadOnly));
    const QByteArray pem = certFile.readAll();
    certFile.close();
    const QSslCertificate cert(pem);
    QCOMPARE(cert.subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("JORV Pelmo System")});
    QCOMPARE(cert.subjectInfo(QSslCertificate::Organization), QStringList{QStringLiteral("Quennic")});
    QCOMPARE(cert.issuerInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("JORV Pelmo System")});
    QCOMPARE(cert.effectiveDate(), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(cert.expiryDate(), QDateTime(QDate(2036, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(cert.publicKey().algorithm(), QSsl::Ec);
    const auto names = cert.subjectAlternativeNames();
    QCOMPARE(names.values(QSsl::IpAddressEntry), QStringList{QStringLiteral("127.0.0.1")});
    QCOMPARE(names.values(QSsl::DnsEntry), QStringList{QStringLiteral("localhost")});
    QVERIFY(cert.serialNumber().size() > 0);
    QString address;
    QCOMPARE(pelmo::certificateExpiry(pem, &address),
             QDateTime(QDate(2036, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
    QCOMPARE(address, QStringLiteral("127.0.0.1"));
    // openssl reads it as no authority, signing only.
    QProcess x509;
    x509.start(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-text")});
    x509.write(pem);
    x509.closeWriteChannel();
    QVERIFY(x509.waitForFinished(10000));
    const QByteArray text = x509.readAllStandardOutput();
    QVERIFY2(text.contains("CA:FALSE"), text.constData());
    QVERIFY(text.contains("Digital Signature"));
    QVERIFY(text.contains("ecdsa-with-SHA256"));
    QVERIFY(text.contains("prime256v1") || text.contains("P-256"));
    // A later start keeps both files unchanged.
    QFile keyFile(path("studio-key.pem"));
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    const QByteArray key = keyFile.readAll();
    keyFile.close();
    QVERIFY(key.startsWith("-----BEGIN EC PRIVATE KEY-----"));
    QVERIFY(Pelmo::start(&error));
    Pelmo::stop();
    QVERIFY(certFile.open(QIODevice::ReadOnly));
    QCOMPARE(certFile.readAll(), pem);
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    QCOMPARE(keyFile.readAll(), key);
}

void TestCertificates::expiryAndAddress_data()
{
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<QString>("address");
    QTest::newRow("ipv4") << QByteArray("\xcb\x00\x71\x07", 4) << QStringLiteral("203.0.113.7");
    QByteArray v6(16, '\0');
    v6[0] = char(0x20);
    v6[1] = char(0x01);
    v6[2] = char(0x0d);
    v6[3] = char(0xb8);
    v6[15] = 5;
    QTest::newRow("ipv6") << v6 << QStringLiteral("2001:db8::5");
    QTest::newRow("odd length skipped") << QByteArray("\x01\x02\x03", 3) << QString();
}

void TestCertificates::expiryAndAddress()
{
    QFETCH(QByteArray, ip);
    QFETCH(QString, address);
    const QDateTime until(QDate(2031, 5, 6), QTime(7, 8, 9), Qt::UTC);
    const Issued issued = issue(ip, until);
    QString seen = QStringLiteral("unset");
    QCOMPARE(pelmo::certificateExpiry(issued.chain, &seen), until.toSecsSinceEpoch());
    QCOMPARE(seen, address);
    QCOMPARE(pelmo::certificateExpiry("not a certificate"), qint64(0));
}

void TestCertificates::expiredCertificateIsNotInstalled()
{
    const Issued past = issue(QByteArray("\x7f\0\0\1", 4), QDateTime::currentDateTimeUtc().addSecs(-60));
    QFile::remove(path("public-certificate.pem"));
    QVERIFY(!pelmo::server().loadPublicCertificate(past.chain, past.key, true));
    QVERIFY(!QFile::exists(path("public-certificate.pem")));
    QVERIFY(!Pelmo::certificateStatus().trusted);
    QVERIFY(!pelmo::server().loadPublicCertificate("garbage", past.key, true));
}

void TestCertificates::savedTrustedCertificateComesBackAtStart()
{
    const QDateTime until = QDateTime::currentDateTimeUtc().addDays(30);
    const Issued issued = issue(QByteArray("\xcb\x00\x71\x07", 4), until);
    QVERIFY(pelmo::server().loadPublicCertificate(issued.chain, issued.key, true));
    for (const char *name : {"public-certificate.pem", "public-key.pem"}) {
        const QFileInfo info(path(name));
        QVERIFY(info.exists());
        QVERIFY(!(info.permissions() & (QFile::ReadOther | QFile::ReadGroup)));
    }
    {
        std::lock_guard g(pelmo::server().certificateLock);
        pelmo::server().trustedCertificate.reset();
        pelmo::server().certificate = {};
    }
    writeLinks(m_folder, QJsonObject{{QStringLiteral("port"), m_port}});
    QVERIFY(Pelmo::start(nullptr));
    const Pelmo::CertificateStatus status = Pelmo::certificateStatus();
    Pelmo::stop();
    QVERIFY(status.trusted);
    QCOMPARE(status.expires, until.toSecsSinceEpoch());
    QCOMPARE(status.address, QStringLiteral("203.0.113.7"));
}

void TestCertificates::proofCertificateExtensions()
{
    pelmo::AcmeClient random(pelmo::AcmeOptions{});
    QByteArray certificate;
    QByteArray key;
    QVERIFY(pelmo::makeChallengeCertificate(QByteArray("\x7f\0\0\1", 4), "tok.print", &random, &certificate, &key));
    const QSslCertificate cert(certificate);
    QCOMPARE(cert.subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("ACME challenge")});
    QCOMPARE(cert.subjectAlternativeNames().values(QSsl::IpAddressEntry), QStringList{QStringLiteral("127.0.0.1")});
    bool found = false;
    for (const QSslCertificateExtension &e : cert.extensions())
        if (e.oid() == QLatin1String("1.3.6.1.5.5.7.1.31")) {
            found = true;
            QVERIFY(e.isCritical());
        }
    QVERIFY(found);
    // Parsed as a proof it is accepted; a critical extension of another kind is not.
    pelmo::CertKey proof;
    QVERIFY(proof.parse(certificate, key, true));
    pelmo::CertKey plain;
    QVERIFY(!plain.parse(certificate, key, false)); // the ordinary parser refuses the unknown critical extension

    mbedtls_pk_context k;
    mbedtls_pk_init(&k);
    QVERIFY(pelmo::makeEcKey(&k, pelmo::AcmeClient::random, &random));
    mbedtls_x509write_cert crt;
    mbedtls_x509write_crt_init(&crt);
    mbedtls_mpi serial;
    mbedtls_mpi_init(&serial);
    mbedtls_mpi_lset(&serial, 9);
    mbedtls_x509write_crt_set_serial(&crt, &serial);
    mbedtls_x509write_crt_set_md_alg(&crt, MBEDTLS_MD_SHA256);
    mbedtls_x509write_crt_set_subject_key(&crt, &k);
    mbedtls_x509write_crt_set_issuer_key(&crt, &k);
    mbedtls_x509write_crt_set_subject_name(&crt, "CN=other");
    mbedtls_x509write_crt_set_issuer_name(&crt, "CN=other");
    mbedtls_x509write_crt_set_validity(&crt, "20260101000000", "20360101000000");
    mbedtls_x509write_crt_set_extension(&crt, "\x2B\x06\x01\x05\x05\x07\x01\x20", 8, 1,
                                        reinterpret_cast<const unsigned char *>("\x04\x00"), 2);
    QByteArray buffer(4096, '\0');
    mbedtls_x509write_crt_pem(&crt, reinterpret_cast<unsigned char *>(buffer.data()), 4096, pelmo::AcmeClient::random,
                              &random);
    const QByteArray otherKey = pelmo::keyPem(&k);
    mbedtls_mpi_free(&serial);
    mbedtls_x509write_crt_free(&crt);
    mbedtls_pk_free(&k);
    pelmo::CertKey other;
    QVERIFY(!other.parse(QByteArray(buffer.constData()), otherKey, true));
}

void TestCertificates::upkeepRules_data()
{
    QTest::addColumn<bool>("agreed");
    QTest::addColumn<QString>("address");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<QString>("certified");
    QTest::addColumn<bool>("orders");
    const QString a = QStringLiteral("203.0.113.7");
    QTest::newRow("no consent, nothing trusted") << false << a << qint64(0) << QString() << false;
    QTest::newRow("no consent, expiring") << false << a << qint64(10) << a << false;
    QTest::newRow("no address") << true << QString() << qint64(0) << QString() << false;
    QTest::newRow("exactly three days") << true << a << qint64(259200) << a << false;
    QTest::newRow("one second less") << true << a << qint64(259199) << a << true;
    QTest::newRow("months left") << true << a << qint64(8000000) << a << false;
    QTest::newRow("address changed") << true << QStringLiteral("198.51.100.4") << qint64(8000000) << a << true;
    QTest::newRow("nothing trusted yet") << true << a << qint64(0) << QString() << true;
}

void TestCertificates::upkeepRules()
{
    QFETCH(bool, agreed);
    QFETCH(QString, address);
    QFETCH(qint64, left);
    QFETCH(QString, certified);
    QFETCH(bool, orders);
    QCOMPARE(pelmo::wantsOrder(agreed, address, left, certified), orders);
}

void TestCertificates::addressToCertify_data()
{
    QTest::addColumn<QString>("override");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("result");
    const QString pub = QStringLiteral("203.0.113.7");
    QTest::newRow("mapped") << QString() << 1 << pub;
    QTest::newRow("unmapped") << QString() << 2 << pub;
    QTest::newRow("not reachable") << QString() << 3 << QString();
    QTest::newRow("not reachable, set by the environment")
        << QStringLiteral("127.0.0.1") << 3 << QStringLiteral("127.0.0.1");
}

void TestCertificates::addressToCertify()
{
    QFETCH(QString, override);
    QFETCH(int, state);
    QFETCH(QString, result);
    QCOMPARE(pelmo::addressToCertify(override, state, QStringLiteral("203.0.113.7")), result);
}

QTEST_GUILESS_MAIN(TestCertificates)
#include "tst_certificates.moc"
