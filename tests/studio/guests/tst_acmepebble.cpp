// The certificate upkeep against a real ACME authority (Pebble) on loopback:
// Pebble checks tls-alpn-01 on the studio's own port, issues a certificate
// for 127.0.0.1, and the next handshake presents it.
#include "studio/guests/pelmo.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace guestpeers;

class TestAcmePebble : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pebbleIssuesTheCertificateTheNextHandshakePresents();

private:
    bool openssl(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir);
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    testsupport::TempDataDir m_data;
    QString m_dir;
    QString m_folder;
    quint16 m_port = 0;
    quint16 m_acmePort = 0;
    QProcess m_pebble;
    QByteArray m_log;
};

void TestAcmePebble::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pebble")).isEmpty())
        QSKIP("pebble is not installed (Debian package pebble)");
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("openssl is not installed");
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    m_dir = m_data.filePath(QStringLiteral("pebble"));
    QVERIFY(QDir().mkpath(m_dir));

    // Pebble's own HTTPS certificate, from a root the client is given.
    QVERIFY(openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
                     "-subj", "/CN=test ACME root", "-keyout", "root.key", "-out", "root.pem"}));
    QFile ext(QDir(m_dir).filePath(QStringLiteral("leaf.ext")));
    QVERIFY(ext.open(QIODevice::WriteOnly));
    ext.write("subjectAltName=IP:127.0.0.1\n");
    ext.close();
    QVERIFY(openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj", "/CN=127.0.0.1",
                     "-keyout", "leaf.key", "-out", "leaf.csr"}));
    QVERIFY(openssl({"x509", "-req", "-in", "leaf.csr", "-CA", "root.pem", "-CAkey", "root.key", "-CAcreateserial",
                     "-days", "2", "-extfile", "leaf.ext", "-out", "leaf.pem"}));

    m_port = freePort();
    m_acmePort = freePort();
    const quint16 managementPort = freePort();
    const QJsonObject config{
        {QStringLiteral("pebble"),
         QJsonObject{{QStringLiteral("listenAddress"), QStringLiteral("127.0.0.1:%1").arg(m_acmePort)},
                     {QStringLiteral("managementListenAddress"), QStringLiteral("127.0.0.1:%1").arg(managementPort)},
                     {QStringLiteral("certificate"), QDir(m_dir).filePath(QStringLiteral("leaf.pem"))},
                     {QStringLiteral("privateKey"), QDir(m_dir).filePath(QStringLiteral("leaf.key"))},
                     {QStringLiteral("httpPort"), int(freePort())},
                     {QStringLiteral("tlsPort"), int(m_port)}, // tls-alpn-01 is checked on the studio's port
                     {QStringLiteral("ocspResponderURL"), QString()},
                     {QStringLiteral("externalAccountBindingRequired"), false}}}};
    QFile cfg(QDir(m_dir).filePath(QStringLiteral("pebble.json")));
    QVERIFY(cfg.open(QIODevice::WriteOnly));
    cfg.write(QJsonDocument(config).toJson());
    cfg.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PEBBLE_VA_NOSLEEP"), QStringLiteral("1"));
    env.insert(QStringLiteral("PEBBLE_WFE_NONCEREJECT"), QStringLiteral("0"));
    m_pebble.setProcessEnvironment(env);
    m_pebble.setProcessChannelMode(QProcess::MergedChannels);
    m_pebble.start(QStringLiteral("pebble"), {QStringLiteral("-config"), cfg.fileName()});
    QVERIFY(m_pebble.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT((m_log += m_pebble.readAll()).contains("Listening on")
                                 || m_pebble.state() != QProcess::Running,
                             20000);
    QVERIFY2(m_pebble.state() == QProcess::Running, m_log.constData());

    m_folder = m_data.filePath(QStringLiteral("pelmo"));
    Pelmo::setFolder(m_folder);
    qputenv("JORV_ACME_DIRECTORY", QStringLiteral("https://127.0.0.1:%1/dir").arg(m_acmePort).toUtf8());
    qputenv("JORV_ACME_ADDRESS", "127.0.0.1");
    qputenv("JORV_ACME_CA", QDir(m_dir).filePath(QStringLiteral("root.pem")).toUtf8());
}

void TestAcmePebble::cleanupTestCase()
{
    Pelmo::stop();
    if (m_pebble.state() != QProcess::NotRunning) {
        m_pebble.terminate();
        if (!m_pebble.waitForFinished(5000))
            m_pebble.kill();
        m_pebble.waitForFinished(5000);
    }
    qunsetenv("JORV_ACME_DIRECTORY");
    qunsetenv("JORV_ACME_ADDRESS");
    qunsetenv("JORV_ACME_CA");
}

void TestAcmePebble::pebbleIssuesTheCertificateTheNextHandshakePresents()
{
    writeLinks(m_folder,
               QJsonObject{{QStringLiteral("port"), int(m_port)}, {QStringLiteral("letsEncryptAgreed"), true}});
    QString error;
    QVERIFY2(Pelmo::start(&error), qPrintable(error));
    const QByteArray studio = fingerprintOf(QDir(m_folder).filePath(QStringLiteral("studio-certificate.pem")));
    QVERIFY(!studio.isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(Pelmo::certificateStatus().trusted || !Pelmo::certificateStatus().error.isEmpty(), 90000);
    const Pelmo::CertificateStatus status = Pelmo::certificateStatus();
    QVERIFY2(status.trusted,
             qPrintable(status.error + QLatin1Char('\n') + QString::fromUtf8(m_log + m_pebble.readAll())));
    QCOMPARE(status.address, QStringLiteral("127.0.0.1"));
    QCOMPARE(status.error, QString());

    const TlsExchange next = tlsExchange(m_port, "GET / HTTP/1.1\r\n\r\n", {});
    QVERIFY(next.encrypted);
    QVERIFY(next.peer.digest(QCryptographicHash::Sha256) != studio);
    QCOMPARE(next.peer.digest(QCryptographicHash::Sha256),
             fingerprintOf(QDir(m_folder).filePath(QStringLiteral("public-certificate.pem"))));
    QVERIFY2(next.peer.issuerInfo(QSslCertificate::CommonName).value(0).startsWith(QLatin1String("Pebble")),
             qPrintable(next.peer.issuerInfo(QSslCertificate::CommonName).value(0)));
    const auto alternates = next.peer.subjectAlternativeNames();
    QVERIFY(alternates.values(QSsl::IpAddressEntry).contains(QStringLiteral("127.0.0.1")));
    QFileInfo key(QDir(m_folder).filePath(QStringLiteral("public-key.pem")));
    QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

QTEST_GUILESS_MAIN(TestAcmePebble)
#include "tst_acmepebble.moc"
