/*
 * Exercises the update feed from address rules to a started installer, with signed feeds, local
 * files and small servers on the loopback address. The plain functions of UpdateFeed are tested
 * first, then FeedFetch and InstallerDownload by themselves, then UpdateChecker, which joins them:
 * feed list, signed entry, download, waiting installer. A single signer in the test object makes
 * the feeds and supplies the public key in the rules, so a feed passes or fails by its content and
 * not by a stray key. The asynchronous tests follow one order: attach the signal spies, start the
 * work, let the event loop run until a signal arrives, then look at the files left on disk.
 */
#include "common/updatefeed.h"
#include "tests/platform/ecdsatestsigner.h"
#include "tests/support/tempdatadir.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Builds the part of a feed that gets signed, not the signed feed itself. The digest is upper case
// so that readsSignedFeed can see it come out as "abcdef". It fits no real file: a test that
// downloads has to replace url, sha256 and size.
QJsonObject payload(const QString &version, const QString &url = QStringLiteral("https://example.invalid/setup"))
{
    QJsonObject p;
    p.insert(QStringLiteral("product"), QStringLiteral("JORV Editor"));
    p.insert(QStringLiteral("version"), version);
    p.insert(QStringLiteral("url"), url);
    p.insert(QStringLiteral("notes"), QStringLiteral("Faster export."));
    p.insert(QStringLiteral("sha256"), QStringLiteral("ABCDEF"));
    p.insert(QStringLiteral("size"), 1234);
    p.insert(QStringLiteral("date"), QStringLiteral("2026-12-01"));
    return p;
}

// The result is lower case, as toHex() writes it; tests that want the other spelling call
// toUpper() on it.
QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Replaces a file that is already there. A short write counts as failure too, and the file is
// closed on return, so the code under test finds the whole content.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Answers every request on 127.0.0.1 with a redirect to `location`, or with
// `body` when location is empty.
class LocalServer : public QTcpServer
{
public:
    // Both fields are read when a request is answered, not when the server is made, so a test can
    // fill them after construction.
    QByteArray location;
    QByteArray body;
    LocalServer()
    {
        // No port is given, so the system picks a free one and test runs side by side do not
        // collide. The constructor already listens, which is why address() can be used right after
        // it.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied until it returns null.
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // The empty line ends the request's headers; until it shows up there is
                    // nothing to answer.
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    QByteArray head = location.isEmpty() ? QByteArray("HTTP/1.1 200 OK\r\n")
                                                         : "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\n";
                    // The length is sent with a redirect as well: with an empty body it is 0, and
                    // the client knows at once that nothing follows.
                    s->write(head + "Content-Length: " + QByteArray::number(body.size())
                             + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending bytes are written, so the reply is not cut.
                    // The disconnected signal then frees the socket.
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // The path is appended directly after the port, so it has to start with a slash.
    QByteArray address(const char *path) const
    {
        return "http://127.0.0.1:" + QByteArray::number(serverPort()) + path;
    }
};

// A checker with plain rules that keeps what it would have logged.
class TestChecker : public UpdateChecker
{
public:
    using UpdateChecker::UpdateChecker;
    // Collects the texts in the order they were reported. Tests compare the whole list, so an
    // extra or repeated reason fails them too.
    QStringList reasons;
    // While true, mayCheck() says no and checkNow() has to leave the checker idle.
    bool hold = false;

protected:
    void skipped(const QString &reason) override { reasons.append(reason); }
    bool mayCheck() const override { return !hold; }
};

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. Every test makes its own temporary folder, network manager and checker; what they share is
// the signer.
class TstUpdateFeed : public QObject
{
    Q_OBJECT
private slots:
    void allowedUrls_data();
    void allowedUrls();
    void feedList();
    void readsSignedFeed();
    void refusesFeeds_data();
    void refusesFeeds();
    void oversizedReplyIsInvalid();
    void versions_data();
    void versions();
    void keepOnlyTouchesOwnFiles();
    void fetchCutsAtCap();
    void fetchReportsMissingFeed();
    void redirectsAreChecked();
    void download_data();
    void download();
    void downloadRefusesUnopenablePartial();
    void startInstallerChecksAgain();
    void checkerFinishesAsRuled_data();
    void checkerFinishesAsRuled();
    void checkerDigestRule_data();
    void checkerDigestRule();
    void checkerHolds();
    void trickledFeedEndsAtDeadline();
    void trickledDownloadEndsAtDeadline();

private:
    UpdateProduct product() const;
    // Has to be the same object for signing and for the rules: editorRules() hands out its public
    // key, and a feed signed with another key is refused.
    testsupport::EcdsaTestSigner m_signer;
    // Accepts one product name and leaves the date unread, the last field being false. The key
    // goes in as hex here, while readsSignedFeed also passes it as PEM, so both forms stay
    // covered.
    UpdateFeedRules editorRules() const
    {
        return UpdateFeedRules{m_signer.publicKeyHex(), QStringLiteral("JORV Editor"), false};
    }
};

void TstUpdateFeed::allowedUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://updates.example/feed.json" << true;
    QTest::newRow("HTTPS upper case") << "HTTPS://updates.example/feed.json" << true;
    QTest::newRow("file") << "file:///tmp/feed.json" << true;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080/feed.json" << true;
    QTest::newRow("http localhost") << "http://LocalHost/feed.json" << true;
    QTest::newRow("http elsewhere") << "http://updates.example/feed.json" << false;
    QTest::newRow("http other loopback") << "http://127.0.0.2/feed.json" << false;
    QTest::newRow("http localhost lookalike") << "http://localhost.example/feed.json" << false;
    QTest::newRow("ftp") << "ftp://updates.example/feed.json" << false;
    QTest::newRow("no scheme") << "updates.example/feed.json" << false;
    QTest::newRow("empty") << "" << false;
}

void TstUpdateFeed::allowedUrls()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    // Tolerant parsing repairs odd characters but adds no scheme, so "updates.example/feed.json"
    // still arrives without one and is refused.
    QCOMPARE(UpdateFeed::isAllowedUrl(QUrl(url, QUrl::TolerantMode)), allowed);
}

void TstUpdateFeed::feedList()
{
    QStringList refused;
    // The text splits at the bars into five pieces. Two are blank and vanish without being
    // reported, one is plain http to another host and lands in refused, and two remain, trimmed
    // and in their order. The order matters because the checker tries the addresses from first to
    // last.
    const QList<QUrl> feeds = UpdateFeed::parseFeedList(
        QStringLiteral(" https://a.example/f.json ||http://b.example/f.json| file:///x/f.json |  "), &refused);
    QCOMPARE(feeds.size(), 2);
    QCOMPARE(feeds.at(0).toString(), QStringLiteral("https://a.example/f.json"));
    QCOMPARE(feeds.at(1).toString(), QStringLiteral("file:///x/f.json"));
    QCOMPARE(refused, QStringList{QStringLiteral("http://b.example/f.json")});
    QVERIFY(UpdateFeed::parseFeedList(QString()).isEmpty());
}

void TstUpdateFeed::readsSignedFeed()
{
    UpdateFeedEntry e;
    QVERIFY(UpdateFeed::read(m_signer.signedFeed(payload(QStringLiteral("0.3.0"))), editorRules(), &e));
    QCOMPARE(e.version, QStringLiteral("0.3.0"));
    QCOMPARE(e.url, QStringLiteral("https://example.invalid/setup"));
    QCOMPARE(e.notes, QStringLiteral("Faster export."));
    QCOMPARE(e.sha256, QStringLiteral("abcdef"));
    QCOMPARE(e.size, qint64(1234));
    // The payload does carry a date; it stays out of the entry because these rules do not ask for
    // it.
    QVERIFY(e.date.isEmpty());

    // The studio's rules: any product, and the date is read.
    UpdateFeedRules studio{m_signer.publicKeyPem(), QString(), true};
    QJsonObject p = payload(QStringLiteral("1.0"));
    p.insert(QStringLiteral("product"), QStringLiteral("JORV Tremola"));
    // An empty product name in the rules accepts any product, so the name has to be read from the
    // entry afterwards.
    QVERIFY(UpdateFeed::read(m_signer.signedFeed(p), studio, &e));
    QCOMPARE(e.date, QStringLiteral("2026-12-01"));
    QCOMPARE(e.product, QStringLiteral("JORV Tremola"));
}

void TstUpdateFeed::refusesFeeds_data()
{
    QTest::addColumn<QByteArray>("feed");
    // Has a key pair of its own, so its feed is well formed and properly signed, only not by the
    // key in the rules.
    const testsupport::EcdsaTestSigner stranger;
    QJsonObject other = payload(QStringLiteral("0.3.0"));
    other.insert(QStringLiteral("product"), QStringLiteral("JORV Tremola"));
    QJsonObject noProduct = payload(QStringLiteral("0.3.0"));
    noProduct.remove(QStringLiteral("product"));
    const QByteArray good = m_signer.signedFeed(payload(QStringLiteral("0.3.0")));
    // Keeps the signature made for version 0.3.0 and puts a payload announcing 9.0 beside it. The
    // payload is base64 text inside the outer object, so the swap leaves valid JSON and only the
    // signature check can catch it.
    QJsonObject tampered = QJsonDocument::fromJson(good).object();
    tampered.insert(QStringLiteral("payload"),
                    QString::fromLatin1(QJsonDocument(payload(QStringLiteral("9.0"))).toJson(QJsonDocument::Compact).toBase64()));
    QJsonObject unsignedFeed = tampered;
    unsignedFeed.remove(QStringLiteral("signature"));

    QTest::newRow("signed by someone else") << stranger.signedFeed(payload(QStringLiteral("0.3.0")));
    QTest::newRow("another product") << m_signer.signedFeed(other);
    QTest::newRow("no product") << m_signer.signedFeed(noProduct);
    QTest::newRow("payload swapped") << QJsonDocument(tampered).toJson();
    QTest::newRow("unsigned") << QJsonDocument(unsignedFeed).toJson();
    // These two rows sign the raw bytes, so the signature holds and the refusal has to come from
    // reading the content: the first is no JSON, the second is JSON but not an object.
    QTest::newRow("payload not JSON") << m_signer.signedFeedBytes("version=9");
    QTest::newRow("payload an array") << m_signer.signedFeedBytes("[1,2]");
    QTest::newRow("not JSON") << QByteArray("<html>");
    QTest::newRow("empty") << QByteArray();
}

void TstUpdateFeed::refusesFeeds()
{
    QFETCH(QByteArray, feed);
    UpdateFeedEntry e;
    // A marker that has to survive: a refused feed may not leave anything in the caller's entry,
    // not even the fields read before the fault was found.
    e.version = QStringLiteral("untouched");
    QVERIFY(!UpdateFeed::read(feed, editorRules(), &e));
    QCOMPARE(e.version, QStringLiteral("untouched"));
}

void TstUpdateFeed::oversizedReplyIsInvalid()
{
    QJsonObject p = payload(QStringLiteral("0.3.0"));
    // Base64 turns three bytes into four characters, so 70000 letters become more than 93000 and
    // pass the cap, while the 40000 below become about 53000 and stay under it. Signature and
    // product are good in both cases, which leaves the size as the only difference.
    p.insert(QStringLiteral("notes"), QString(70000, QLatin1Char('n')));
    const QByteArray feed = m_signer.signedFeed(p);
    QVERIFY(feed.size() > UpdateFeed::kMaxReplyBytes);
    // A null entry is allowed: the caller then learns only whether the feed is valid.
    QVERIFY(!UpdateFeed::read(feed, editorRules(), nullptr));
    // Just under the cap still reads.
    p.insert(QStringLiteral("notes"), QString(40000, QLatin1Char('n')));
    QVERIFY(UpdateFeed::read(m_signer.signedFeed(p), editorRules(), nullptr));
}

// All rows are compared with 0.2.0. Parts count as numbers: 0.10 is newer because 10 is above 2,
// though as text it would sort before 0.2.0. A suffix is dropped from the text, and a version that
// does not start with a number gives an empty text and is never newer. That matters because the
// version becomes part of the installer's file name.
void TstUpdateFeed::versions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("text");
    QTest::newRow("same") << "0.2.0" << false << "0.2.0";
    QTest::newRow("same, shorter") << "0.2" << false << "0.2";
    QTest::newRow("patch") << "0.2.1" << true << "0.2.1";
    QTest::newRow("minor") << "0.10" << true << "0.10";
    QTest::newRow("older") << "0.1.9" << false << "0.1.9";
    QTest::newRow("suffix") << "1.0.0-beta" << true << "1.0.0";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("words") << "latest" << false << "";
    QTest::newRow("path characters") << "../../1" << false << "";
}

void TstUpdateFeed::versions()
{
    QFETCH(QString, version);
    QFETCH(bool, newer);
    QFETCH(QString, text);
    QCOMPARE(UpdateFeed::isNewer(version, QStringLiteral("0.2.0")), newer);
    QCOMPARE(UpdateFeed::versionText(version), text);
}

void TstUpdateFeed::keepOnlyTouchesOwnFiles()
{
    testsupport::TempDataDir dir;
    const QString folder = dir.subdir(QStringLiteral("updates"));
    const QString outside = dir.filePath(QStringLiteral("precious"));
    QVERIFY(writeFile(outside, "keep me"));
    for (const char *name : {"JORV-Editor-0.3.0-Setup", "JORV-Editor-0.2.5-Setup", "JORV-Editor-0.4.0-Setup.part",
                             "notes.txt"})
        QVERIFY(writeFile(folder + QLatin1Char('/') + QLatin1String(name), "x"));
    // The link and the folder below carry names that fit the pattern, so only their kind can spare
    // them. Only plain files may be removed.
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/JORV-Editor-9-Setup")));
    QDir(folder).mkdir(QStringLiteral("JORV-Editor-8-Setup"));

    // The pattern ends in a star so that partial downloads fit it too: 0.4.0-Setup.part goes along
    // with the older 0.2.5, while notes.txt does not fit and stays.
    UpdateFeed::keepOnly(folder, QStringLiteral("JORV-Editor-0.3.0-Setup"), QStringLiteral("JORV-Editor-*-Setup*"));
    // Sorted by name, so the comparison does not depend on the order the file system lists entries
    // in.
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    QCOMPARE(left, (QStringList{QStringLiteral("JORV-Editor-0.3.0-Setup"), QStringLiteral("JORV-Editor-8-Setup"),
                                QStringLiteral("JORV-Editor-9-Setup"), QStringLiteral("notes.txt")}));
    // Cleaning up may not reach through the link to the file it points to.
    QVERIFY(QFile::exists(outside));

    // With no name to keep, each plain file that fits the pattern goes, including the one spared
    // by the first call.
    UpdateFeed::keepOnly(folder, QString(), QStringLiteral("JORV-Editor-*-Setup*"));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/JORV-Editor-0.3.0-Setup")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/notes.txt")));
}

void TstUpdateFeed::fetchCutsAtCap()
{
    testsupport::TempDataDir dir;
    const QString path = dir.filePath(QStringLiteral("big.json"));
    QVERIFY(writeFile(path, QByteArray(200000, 'a')));
    QNetworkAccessManager nam;
    FeedFetch fetch(&nam);
    QSignalSpy done(&fetch, &FeedFetch::finished);
    // The deadline of 30 s is longer than the 10 s the test waits, so it cannot be what ends the
    // fetch.
    fetch.start(QUrl::fromLocalFile(path), 30000);
    QVERIFY(done.wait(10000));
    // The signal carries the body first and the error text second. Of 200000 bytes exactly the cap
    // arrives, and the cut is not reported as an error: judging the content is left to
    // UpdateFeed::read.
    QCOMPARE(done.at(0).at(0).toByteArray().size(), int(UpdateFeed::kMaxReplyBytes));
    QVERIFY(done.at(0).at(1).toString().isEmpty());
}

void TstUpdateFeed::fetchReportsMissingFeed()
{
    testsupport::TempDataDir dir;
    QNetworkAccessManager nam;
    FeedFetch fetch(&nam);
    QSignalSpy done(&fetch, &FeedFetch::finished);
    fetch.start(QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.json"))), 30000);
    // wait() counts only signals sent after it is called, so finished has to come from the event
    // loop. Sent from within start(), it would be missed here, and by any caller that connects
    // after starting.
    QVERIFY(done.wait(10000));
    QVERIFY(!done.at(0).at(1).toString().isEmpty());
}

void TstUpdateFeed::redirectsAreChecked()
{
    LocalServer target;
    target.body = "feed body";
    LocalServer toLocal;
    // The three servers live in this thread and answer while done.wait() runs the event loop; a
    // blocking wait would stall them.
    toLocal.location = target.address("/feed.json");
    LocalServer toOutside;
    // Refused before any connection is tried.
    toOutside.location = "http://updates.example/feed.json";
    QNetworkAccessManager nam;

    FeedFetch fetch(&nam);
    QSignalSpy done(&fetch, &FeedFetch::finished);
    // The first answer is a redirect to another loopback port, which the address rules allow, so
    // the body comes from the second server.
    fetch.start(QUrl(QString::fromLatin1(toLocal.address("/"))), 30000);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.at(0).at(0).toByteArray(), QByteArray("feed body"));
    QVERIFY(done.at(0).at(1).toString().isEmpty());

    // The same fetch object is started again after it has finished. The spy keeps the earlier
    // signal, so this result is at index 1.
    fetch.start(QUrl(QString::fromLatin1(toOutside.address("/"))), 30000);
    QVERIFY(done.wait(10000));
    QVERIFY(!done.at(1).at(1).toString().isEmpty());
}

void TstUpdateFeed::download_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<int>("result");
    // The announced size is an upper limit, not an exact length: 300000 bytes pass when 300010 are
    // announced and fail as a network error when 1000 are. A size of 0 permits nothing, so a feed
    // without a size cannot be downloaded.
    const QByteArray installer(300000, 'i');
    const QString digest = sha256Hex(installer);
    using R = InstallerDownload::Result;
    QTest::newRow("matches") << installer << digest << qint64(installer.size()) << true << int(R::Ok);
    QTest::newRow("digest in upper case") << installer << digest.toUpper() << qint64(installer.size()) << true << int(R::Ok);
    QTest::newRow("announced larger") << installer << digest << qint64(installer.size() + 10) << true << int(R::Ok);
    QTest::newRow("wrong checksum") << installer << sha256Hex("other") << qint64(installer.size()) << true
                                    << int(R::ChecksumMismatch);
    // A missing checksum counts as a mismatch and never as permission to skip the check.
    QTest::newRow("no checksum") << installer << QString() << qint64(installer.size()) << true << int(R::ChecksumMismatch);
    QTest::newRow("larger than announced") << installer << digest << qint64(1000) << true << int(R::NetworkFailed);
    QTest::newRow("no size") << installer << digest << qint64(0) << true << int(R::NetworkFailed);
    QTest::newRow("missing") << installer << digest << qint64(installer.size()) << false << int(R::NetworkFailed);
}

void TstUpdateFeed::download()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QFETCH(qint64, size);
    QFETCH(bool, sourceExists);
    QFETCH(int, result);
    testsupport::TempDataDir dir;
    const QString source = dir.filePath(QStringLiteral("served-installer"));
    if (sourceExists)
        QVERIFY(writeFile(source, content));
    const QString target = dir.subdir(QStringLiteral("updates")) + QStringLiteral("/JORV-Editor-0.3.0-Setup");
    // A file from an earlier run sits at the target. It may be replaced only by a download that
    // passed its check; after any failure it has to be intact.
    QVERIFY(writeFile(target, "old leftover"));

    QNetworkAccessManager nam;
    InstallerDownload download(&nam);
    QSignalSpy done(&download, &InstallerDownload::finished);
    QSignalSpy progress(&download, &InstallerDownload::progress);
    QString error;
    // Starting succeeds even when the source does not exist. That failure arrives later through
    // finished, and false is kept for trouble with the local file.
    QVERIFY(download.start(QUrl::fromLocalFile(source), target, expected, size, 60000, &error));
    QVERIFY(done.wait(10000));
    QCOMPARE(int(done.at(0).at(0).value<InstallerDownload::Result>()), result);
    // The bytes are gathered under this name first. It has to be gone after every result, either
    // moved to the target or deleted.
    QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
    if (result == int(InstallerDownload::Result::Ok)) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        // The percentage has to stay within 0 and 100 also when the announced size is not the real
        // one, as in the row with ten bytes more.
        for (const QList<QVariant> &p : std::as_const(progress))
            QVERIFY(p.at(0).toInt() >= 0 && p.at(0).toInt() <= 100);
    } else {
        // Only a network failure has to bring a text; for a checksum mismatch the result says
        // enough.
        if (result == int(InstallerDownload::Result::NetworkFailed))
            QVERIFY(!done.at(0).at(1).toString().isEmpty());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old leftover"));
    }
}

void TstUpdateFeed::downloadRefusesUnopenablePartial()
{
    testsupport::TempDataDir dir;
    QNetworkAccessManager nam;
    InstallerDownload download(&nam);
    QString error;
    // The target's folder does not exist, so the partial file cannot be opened. This is reported
    // at once by the return value and the error text, without waiting for a signal.
    QVERIFY(!download.start(QUrl::fromLocalFile(dir.filePath(QStringLiteral("x"))),
                            dir.filePath(QStringLiteral("no/such/folder/setup")), QStringLiteral("00"), 10, 1000,
                            &error));
    QVERIFY(!error.isEmpty());
}

void TstUpdateFeed::startInstallerChecksAgain()
{
    testsupport::TempDataDir dir;
    const QString installer = dir.filePath(QStringLiteral("JORV-Editor-0.3.0-Setup"));
    const QString mark = dir.filePath(QStringLiteral("ran.txt"));
    // The script writes each argument on a line of its own, since printf repeats its format for
    // every one. The mark file therefore shows both whether the script ran and what it was given.
    const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + mark.toUtf8() + "'\n";
    // Written without execute permission, like any fresh download, so startInstaller has to make
    // the file runnable itself.
    QVERIFY(writeFile(installer, script));
    const QString digest = sha256Hex(script);
    const QStringList args{QStringLiteral("/SILENT"), QStringLiteral("a b; rm -rf x")};

    // Changed after its check: never started.
    QVERIFY(!UpdateFeed::startInstaller(installer, args, sha256Hex("something else")));
    QString error;
    QVERIFY(!UpdateFeed::startInstaller(dir.filePath(QStringLiteral("missing")), args, digest, &error));
    QVERIFY(!error.isEmpty());
    // Neither refused call may have run the script.
    QVERIFY(!QFile::exists(mark));

    QVERIFY(UpdateFeed::startInstaller(installer, args, digest.toUpper()));
    // The installer runs as a process of its own, so the test has to wait for its trace. The shell
    // creates the file before printf fills it, hence the look at the size as well.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark) && QFileInfo(mark).size() > 0, 10000);
    QFile f(mark);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The arguments arrive as they stand: no shell took them apart.
    QCOMPARE(f.readAll(), QByteArray("/SILENT\na b; rm -rf x\n"));
}

// Holds the settings the checker tests start from; each test changes a copy. Both timers are at 60
// s, longer than any wait in these tests, so only checkNow() starts a check. The two texts are
// short markers to be found again in the reported reasons.
UpdateProduct TstUpdateFeed::product() const
{
    UpdateProduct p;
    p.rules = editorRules();
    p.currentVersion = QStringLiteral("0.2.0");
    p.installerStem = QStringLiteral("JORV-Editor");
    p.firstCheckMs = 60000;
    p.repeatMs = 60000;
    p.feedTimeoutMs = 10000;
    p.downloadTimeoutMs = 10000;
    p.unsignedText = QStringLiteral("unsigned");
    p.insecureText = QStringLiteral("insecure");
    return p;
}

// The number is how many checkFinished signals have arrived by the time updateReady does: none
// when only the outcome counts, one when reading the feed already ends the check and the download
// follows on its own.
void TstUpdateFeed::checkerFinishesAsRuled_data()
{
    QTest::addColumn<bool>("feedEndsCheck");
    QTest::addColumn<int>("finishedBeforeReady");
    QTest::newRow("outcome only") << false << 0;
    QTest::newRow("feed ends the check") << true << 1;
}

void TstUpdateFeed::checkerFinishesAsRuled()
{
    QFETCH(bool, feedEndsCheck);
    QFETCH(int, finishedBeforeReady);
    testsupport::TempDataDir dir;
    const QByteArray installer = "#!/bin/sh\n";
    const QString served = dir.filePath(QStringLiteral("served"));
    QVERIFY(writeFile(served, installer));
    const QString updates = dir.subdir(QStringLiteral("updates"));
    // An installer of an older version, which has to be cleared away by the time the new one is
    // ready.
    QVERIFY(writeFile(updates + QStringLiteral("/JORV-Editor-0.1.0-Setup"), "old"));
    QJsonObject p = payload(QStringLiteral("0.3.0"), QUrl::fromLocalFile(served).toString());
    p.insert(QStringLiteral("sha256"), sha256Hex(installer));
    p.insert(QStringLiteral("size"), installer.size());
    const QString feed = dir.filePath(QStringLiteral("feed.json"));
    QVERIFY(writeFile(feed, m_signer.signedFeed(p)));

    UpdateProduct rules = product();
    rules.feedEndsCheck = feedEndsCheck;
    // The first address is missing: the checker moves on to the next.
    TestChecker checker(rules, QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.json"))).toString()
                            + QLatin1Char('|') + QUrl::fromLocalFile(feed).toString(),
                        updates);
    QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
    QSignalSpy ready(&checker, &UpdateChecker::updateReady);
    checker.checkNow();
    QVERIFY(ready.wait(10000));
    QCOMPARE(ready.at(0).at(0).toString(), QStringLiteral("0.3.0"));
    QCOMPARE(finished.size(), finishedBeforeReady);
    // True stands for an update that was found; checkerDigestRule sees false, where the feed's
    // offer is turned down.
    if (finishedBeforeReady)
        QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(checker.state(), UpdateChecker::State::Ready);
    QCOMPARE(checker.readyVersion(), QStringLiteral("0.3.0"));
    QCOMPARE(checker.installerPath(), updates + QStringLiteral("/JORV-Editor-0.3.0-Setup"));
    QVERIFY(!QFile::exists(updates + QStringLiteral("/JORV-Editor-0.1.0-Setup")));
    // The missing first feed leaves no reason behind, because a later address gave an answer.
    QVERIFY(checker.reasons.isEmpty());
    // Asked again, the waiting installer is announced without a new check.
    checker.checkNow();
    // Compared without running the event loop in between, so the second announcement has to come
    // from within checkNow() itself.
    QCOMPARE(ready.size(), 2);
}

// A feed without a checksum never leads to an installer; the setting decides where it stops. With
// the rule on, nothing is downloaded and the check finishes with false. With it off, the download
// runs and fails its check, since an empty checksum matches nothing.
void TstUpdateFeed::checkerDigestRule_data()
{
    QTest::addColumn<bool>("requireDigest");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("downloadFailed");
    QTest::newRow("refused at once") << true << "insecure" << false;
    QTest::newRow("fails its check") << false << "the downloaded installer does not match its signed checksum" << true;
}

void TstUpdateFeed::checkerDigestRule()
{
    QFETCH(bool, requireDigest);
    QFETCH(QString, reason);
    QFETCH(bool, downloadFailed);
    testsupport::TempDataDir dir;
    const QString served = dir.filePath(QStringLiteral("served"));
    QVERIFY(writeFile(served, "#!/bin/sh\n"));
    QJsonObject p = payload(QStringLiteral("0.3.0"), QUrl::fromLocalFile(served).toString());
    p.remove(QStringLiteral("sha256"));
    // The exact length of the script, nine characters and a newline, so the size limit cannot be
    // what stops the download.
    p.insert(QStringLiteral("size"), 10);
    const QString feed = dir.filePath(QStringLiteral("feed.json"));
    QVERIFY(writeFile(feed, m_signer.signedFeed(p)));

    UpdateProduct rules = product();
    rules.requireDigest = requireDigest;
    TestChecker checker(rules, QUrl::fromLocalFile(feed).toString(), dir.subdir(QStringLiteral("updates")));
    QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
    QSignalSpy failed(&checker, &UpdateChecker::downloadFailed);
    checker.checkNow();
    // Waits for whichever signal comes, as the rows end differently. The counts below then require
    // exactly one of the two.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() || !failed.isEmpty(), 10000);
    QCOMPARE(checker.reasons, QStringList{reason});
    QCOMPARE(failed.size(), downloadFailed ? 1 : 0);
    QCOMPARE(finished.size(), downloadFailed ? 0 : 1);
    if (!downloadFailed)
        QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(checker.state(), UpdateChecker::State::Idle);
}

void TstUpdateFeed::checkerHolds()
{
    TestChecker checker(product(), QStringLiteral("https://example.invalid/feed.json"), QString());
    QVERIFY(checker.refusedFeeds().isEmpty());
    checker.hold = true;
    // The state is read straight after the call: a held checker may not even begin a request.
    checker.checkNow();
    QCOMPARE(checker.state(), UpdateChecker::State::Idle);
    TestChecker refusing(product(), QStringLiteral("http://updates.example/feed.json"), QString());
    QVERIFY(refusing.feeds().isEmpty());
    QCOMPARE(refusing.refusedFeeds(), QStringList{QStringLiteral("http://updates.example/feed.json")});
    // The only address was refused, so the list is empty and there is nothing to ask; the checker
    // has to stay idle and not wait for an answer.
    refusing.checkNow();
    QCOMPARE(refusing.state(), UpdateChecker::State::Idle);
}

// The test command's web server sends the files of its folder under
// /trickle/ 256 bytes every 50 ms: never silent, but slow.
static QString trickled(const QString &name, const QByteArray &content)
{
    // An empty result means the variables are not set or the file could not be written. Callers
    // then skip their test instead of failing it.
    const QString root = qEnvironmentVariable("JORV_TEST_HTTP_ROOT");
    const QString port = qEnvironmentVariable("JORV_TEST_HTTP_PORT");
    if (root.isEmpty() || port.isEmpty() || !writeFile(root + QLatin1Char('/') + name, content))
        return QString();
    return QStringLiteral("http://127.0.0.1:%1/trickle/%2").arg(port, name);
}

void TstUpdateFeed::trickledFeedEndsAtDeadline()
{
    // The first feed is valid and newer, but trickles for about 11 s; the
    // check gives it its 2 s and takes the second feed's version instead.
    testsupport::TempDataDir dir;
    const QByteArray installer = "#!/bin/sh\n";
    const QString served = dir.filePath(QStringLiteral("served"));
    QVERIFY(writeFile(served, installer));
    QJsonObject slow = payload(QStringLiteral("0.4.0"), QUrl::fromLocalFile(served).toString());
    slow.insert(QStringLiteral("notes"), QString(40000, QLatin1Char('n')));
    slow.insert(QStringLiteral("sha256"), sha256Hex(installer));
    slow.insert(QStringLiteral("size"), installer.size());
    const QByteArray slowFeed = m_signer.signedFeed(slow);
    // Both bounds matter. Below the cap, the feed would be valid if it were waited for; above
    // 45000 bytes, it needs almost 9 s at 5120 bytes a second, far more than its 2 s. Since bytes
    // keep coming every 50 ms, a limit on silence alone would never end it.
    QVERIFY(slowFeed.size() < UpdateFeed::kMaxReplyBytes && slowFeed.size() > 45000);
    const QString slowAddress =
        trickled(QStringLiteral("trickled-feed-%1.json").arg(QCoreApplication::applicationPid()), slowFeed);
    if (slowAddress.isEmpty())
        QSKIP("needs the test command's web server (scripts/test)");
    // Differs from the slow feed in version and notes only, so the version announced at the end
    // tells which feed was used.
    QJsonObject quick = slow;
    quick.insert(QStringLiteral("version"), QStringLiteral("0.3.0"));
    quick.insert(QStringLiteral("notes"), QStringLiteral("Quick."));
    const QString feed = dir.filePath(QStringLiteral("feed.json"));
    QVERIFY(writeFile(feed, m_signer.signedFeed(quick)));

    UpdateProduct rules = product();
    rules.feedTimeoutMs = 2000;
    TestChecker checker(rules, slowAddress + QLatin1Char('|') + QUrl::fromLocalFile(feed).toString(),
                        dir.subdir(QStringLiteral("updates")));
    QSignalSpy ready(&checker, &UpdateChecker::updateReady);
    checker.checkNow();
    QVERIFY(ready.wait(30000));
    QCOMPARE(ready.at(0).at(0).toString(), QStringLiteral("0.3.0"));
    QCOMPARE(checker.readyVersion(), QStringLiteral("0.3.0"));
}

void TstUpdateFeed::trickledDownloadEndsAtDeadline()
{
    // 100 kB at about 5 kB a second would take 20 s; the download has 2.
    const QByteArray installer(100000, 'i');
    const QString address =
        trickled(QStringLiteral("trickled-installer-%1").arg(QCoreApplication::applicationPid()), installer);
    if (address.isEmpty())
        QSKIP("needs the test command's web server (scripts/test)");
    testsupport::TempDataDir dir;
    const QString target = dir.subdir(QStringLiteral("updates")) + QStringLiteral("/JORV-Editor-0.3.0-Setup");
    QNetworkAccessManager nam;
    InstallerDownload download(&nam);
    QSignalSpy done(&download, &InstallerDownload::finished);
    QString error;
    // Checksum and size are right, so the deadline is the only thing that can make this download
    // fail.
    QVERIFY(download.start(QUrl(address), target, sha256Hex(installer), installer.size(), 2000, &error));
    QVERIFY(done.wait(40000));
    QCOMPARE(done.at(0).at(0).value<InstallerDownload::Result>(), InstallerDownload::Result::NetworkFailed);
    // The limit is given in milliseconds and reported in seconds: 2000 becomes "2 s".
    QCOMPARE(done.at(0).at(1).toString(), QStringLiteral("the download did not finish within 2 s"));
    // What had arrived before the deadline is thrown away, under the final name as well as under
    // the partial one.
    QVERIFY(!QFile::exists(target));
    QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
}

// No window system is needed, but the application object is: its event loop drives the timers,
// sockets and signal waits above.
QTEST_GUILESS_MAIN(TstUpdateFeed)
#include "tst_updatefeed.moc"
