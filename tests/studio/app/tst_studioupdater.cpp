/*
 * Drives an `Updater` from a signed feed to a placed installer, with the feed and installer read
 * from disk or from a small HTTP server on the loopback address. `init` writes a shell script as
 * the installer and records its hash, and `feed` signs a document that describes it. Each test
 * then builds an `Updater`, attaches its signal spies, and calls `checkNow`, since a spy misses
 * whatever was emitted before it existed. The script leaves a marker file when it runs, which lets
 * the tests tell an installer that was placed from one that was started.
 */
#include "studio/app/updater.h"
#include "tests/platform/ecdsatestsigner.h"
#include "tests/support/tempdatadir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// Answers GET requests on 127.0.0.1 from a table of paths to bodies.
class LocalHttp : public QTcpServer
{
public:
    // Keys carry the leading slash, as in "/setup". The table is read when a request comes in, so
    // a test can first learn the port from `address` and then insert a feed that names it.
    QHash<QByteArray, QByteArray> bodies;
    LocalHttp()
    {
        // With no port given the system picks a free one, so `address` gives a usable URL once
        // this call has succeeded.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                // The socket is also the context object, so the connection goes away with it and
                // the lambda cannot run on a deleted socket.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    // "GET /setup HTTP/1.1" split at the spaces gives "/setup" at index 1.
                    const QByteArray path = request.split(' ').value(1);
                    // A path missing from the table gives an empty body, still answered with
                    // status 200 and a length of 0.
                    const QByteArray body = bodies.value(path);
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                             + "\r\nConnection: close\r\n\r\n" + body);
                    // Qt sends the bytes still waiting to be written before it closes, so the
                    // answer is not cut short.
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString address(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
    }
};

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void validFileFeedEndsReady();
    void validLocalHttpFeedEndsReady();
    void refusals_data();
    void refusals();
    void plainHttpFeedDropped();
    void notNewerFinishes();
    void liveBlocksChecks();

private:
    // `sha256` and `url` are parameters so that a refusal test can sign a wrong value; the size is
    // taken from the real installer file.
    QByteArray feed(const QString &url, const QString &sha256, const QString &version = "0.3.0") const;
    QString m_installer;
    QString m_marker;
    QString m_sha;
    std::unique_ptr<testsupport::TempDataDir> m_dir;
    // Outlives the single test, unlike `m_dir`, which `init` replaces.
    std::unique_ptr<testsupport::EcdsaTestSigner> m_signer;
};

// Qt Test runs this before each test function and each data row, so every row of `refusals` starts
// with an empty folder and a fresh installer.
void TestUpdater::init()
{
    m_dir = std::make_unique<testsupport::TempDataDir>();
    if (!m_signer)
        m_signer = std::make_unique<testsupport::EcdsaTestSigner>(testsupport::updateTestKeyPem());
    QVERIFY(m_signer->isValid());
    m_marker = m_dir->filePath("installer-ran.txt");
    m_installer = m_dir->filePath("served/setup.sh");
    QDir().mkpath(m_dir->filePath("served"));
    QFile f(m_installer);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The script writes its arguments into the marker file, which proves that it ran and shows
    // what it was given.
    f.write("#!/bin/sh\necho \"$@\" > '" + m_marker.toUtf8() + "'\n");
    f.close();
    // Reopened so that the hash covers the bytes as they are on disk, the same ones the feed
    // offers.
    f.open(QIODevice::ReadOnly);
    m_sha = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

QByteArray TestUpdater::feed(const QString &url, const QString &sha256, const QString &version) const
{
    // `m_sha` is lower-case hex and is signed in upper case here, so the tests that end ready also
    // need a digest comparison that ignores case.
    return m_signer->signedFeed(QJsonObject{{"version", version}, {"url", url}, {"notes", "Better takes"},
                                            {"sha256", sha256.toUpper()}, {"size", QFileInfo(m_installer).size()},
                                            {"date", "2027-01-02"}});
}

void TestUpdater::validFileFeedEndsReady()
{
    const QString feedPath = m_dir->filePath("served/feed.json");
    QFile f(feedPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(feed(QUrl::fromLocalFile(m_installer).toString(), m_sha));
    f.close();
    const QString updates = m_dir->filePath("data/updates");
    Updater updater(QUrl::fromLocalFile(feedPath).toString(), updates);
    QSignalSpy ready(&updater, &Updater::updateReady);
    QSignalSpy started(&updater, &Updater::downloadStarted);
    updater.checkNow();
    QVERIFY(ready.wait(10000));
    QCOMPARE(started.size(), 1);
    QCOMPARE(ready[0][0].toString(), QString("0.3.0"));
    QCOMPARE(ready[0][1].toString(), QString("Better takes"));
    QCOMPARE(updater.feedDate(), QString("2027-01-02"));
    // The placed name is built from the feed's version and does not keep "setup.sh" from the URL.
    const QString placed = QDir(updates).filePath("JORV-Tremola-0.3.0-Setup");
    QCOMPARE(updater.installerPath(), placed);
    QVERIFY(QFile::exists(placed));
    QVERIFY(!QFile::exists(m_marker)); // in place, not started

    QVERIFY(updater.install());
    // The script runs as a process of its own, so its marker shows up some time after `install`
    // returns; this polls for up to 100 times 50 ms, about 5 seconds.
    for (int i = 0; i < 100 && !QFile::exists(m_marker); ++i)
        QTest::qWait(50);
    QFile marker(m_marker);
    QVERIFY(marker.open(QIODevice::ReadOnly));
    // `echo` joins the arguments with single spaces and ends with a newline, hence the trimming.
    // The comparison therefore fixes both the switches and their order.
    QCOMPARE(QString::fromUtf8(marker.readAll()).trimmed(),
             "/SILENT /SUPPRESSMSGBOXES /NORESTART /relaunch=1 /LOG=" + QDir(updates).filePath("install.log"));
}

void TestUpdater::validLocalHttpFeedEndsReady()
{
    LocalHttp server;
    QFile installer(m_installer);
    QVERIFY(installer.open(QIODevice::ReadOnly));
    server.bodies.insert("/setup", installer.readAll());
    server.bodies.insert("/feed.json", feed(server.address("/setup"), m_sha));
    Updater updater(server.address("/feed.json"), m_dir->filePath("updates"));
    // A plain-http feed is kept when its host is the loopback address; `plainHttpFeedDropped`
    // covers another host.
    QCOMPARE(updater.feeds().size(), 1);
    QSignalSpy ready(&updater, &Updater::updateReady);
    updater.checkNow();
    QVERIFY(ready.wait(10000));
    QVERIFY(!QFile::exists(m_marker));
}

void TestUpdater::refusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("tampered payload") << "tampered";
    QTest::newRow("bad checksum") << "checksum";
    QTest::newRow("oversize reply") << "oversize";
    QTest::newRow("plain-http installer") << "http-installer";
    QTest::newRow("other signer") << "signer";
}

void TestUpdater::refusals()
{
    QFETCH(QString, kind);
    LocalHttp server;
    QFile installer(m_installer);
    QVERIFY(installer.open(QIODevice::ReadOnly));
    server.bodies.insert("/setup", installer.readAll());
    QByteArray body = feed(server.address("/setup"), m_sha);
    if (kind == "tampered") {
        // Changes the version inside the base64 payload and leaves the rest of the document as it
        // was signed for 0.3.0.
        QJsonObject doc = QJsonDocument::fromJson(body).object();
        QByteArray payload = QByteArray::fromBase64(doc.value("payload").toString().toLatin1());
        payload.replace("0.3.0", "0.9.0");
        doc.insert("payload", QString::fromLatin1(payload.toBase64()));
        body = QJsonDocument(doc).toJson();
    } else if (kind == "checksum") {
        // 64 hex digits are the right length for SHA-256, and the feed is properly signed, so the
        // mismatch can show up only once the installer has been downloaded.
        body = feed(server.address("/setup"), QString(64, 'a'));
    } else if (kind == "oversize") {
        // A valid document pushed past the cap by white space.
        body = feed(server.address("/setup"), m_sha) + QByteArray(70000, ' ');
        // Together with the spaces behind it the reply exceeds 140000 bytes. JSON allows white
        // space on both sides, so size is the sole reason to refuse it.
        body.prepend(QByteArray(70000, ' '));
    } else if (kind == "http-installer") {
        body = feed("http://updates.example.com/setup", m_sha);
    } else if (kind == "signer") {
        testsupport::EcdsaTestSigner other;
        body = other.signedFeed(QJsonObject{{"version", "0.3.0"}, {"url", server.address("/setup")},
                                            {"sha256", m_sha}});
    }
    server.bodies.insert("/feed.json", body);
    const QString updates = m_dir->filePath("updates");
    Updater updater(server.address("/feed.json"), updates);
    QSignalSpy ready(&updater, &Updater::updateReady);
    QSignalSpy finished(&updater, &Updater::checkFinished);
    QSignalSpy failed(&updater, &Updater::downloadFailed);
    updater.checkNow();
    // The wrong checksum passes the feed check and fails in the download, so it is reported by
    // another signal than the kinds refused at the feed.
    if (kind == "checksum") {
        QVERIFY(failed.wait(10000));
        QCOMPARE(failed[0][0].toString(), QString("0.3.0"));
    } else {
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished[0][0].toBool(), false);
    }
    QCOMPARE(ready.size(), 0);
    QCOMPARE(updater.state(), Updater::State::Idle);
    QVERIFY(!updater.install());
    // Hidden files are listed too, so a leftover under a matching name is found even if the system
    // marks it hidden.
    QVERIFY(QDir(updates).entryList({"JORV-Tremola-*"}, QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(!QFile::exists(m_marker));
}

void TestUpdater::plainHttpFeedDropped()
{
    Updater updater("http://updates.example.com/feed.json", m_dir->filePath("updates"));
    // The address is dropped in the constructor, so `checkNow` has nothing to fetch and the state
    // stays Idle.
    QVERIFY(updater.feeds().isEmpty());
    updater.checkNow();
    QCOMPARE(updater.state(), Updater::State::Idle);
}

void TestUpdater::notNewerFinishes()
{
    LocalHttp server;
    // No body is stored for "/setup", because an offer that is not newer must end the check before
    // any download.
    server.bodies.insert("/feed.json", feed(server.address("/setup"), m_sha, "0.1.200"));
    Updater updater(server.address("/feed.json"), m_dir->filePath("updates"));
    QSignalSpy finished(&updater, &Updater::checkFinished);
    QSignalSpy started(&updater, &Updater::downloadStarted);
    updater.checkNow();
    QVERIFY(finished.wait(10000));
    // True means that the check itself succeeded, even with nothing to install; the refused feeds
    // report false.
    QCOMPARE(finished[0][0].toBool(), true);
    QCOMPARE(started.size(), 0);
}

void TestUpdater::liveBlocksChecks()
{
    LocalHttp server;
    Updater updater(server.address("/feed.json"), m_dir->filePath("updates"));
    updater.setLive(true);
    updater.checkNow();
    QCOMPARE(updater.state(), Updater::State::Idle);
    updater.setLive(false);
    updater.checkNow();
    // Read straight after the call, before the event loop can deliver an answer. It shows that the
    // earlier Idle came from the live flag and not from an unusable feed.
    QCOMPARE(updater.state(), Updater::State::Checking);
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_studioupdater.moc"
