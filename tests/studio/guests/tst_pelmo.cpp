/*
 * Tests the guest-call service through Pelmo and the pelmo::server() object behind it: tokens and
 * links, links.json, starting and stopping, receivers and calls. That server is one object for the
 * whole run, so a test puts the state it needs in place first, mostly by writing links.json in a
 * temporary folder and calling loadSettings() or start(), which read it. Tests that start the
 * server write its port beforehand and stop it at the end, as the next one uses the same port. The
 * bind address is set to loopback for the whole run, which also gives start() a fixed network
 * status in place of a real check.
 */
#include "studio/guests/pelmo.h"

#include "platform/secretstore.h"
#include "studio/guests/pelmoserver.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/loglines.h"
#include "tests/support/nosecretkey.h"
#include "tests/support/tempdatadir.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <QTcpSocket>
#include <QTest>

#include <atomic>

using namespace guestpeers;

class TestPelmo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Has to run before the other tests, because it needs a server that has not been given a
    // status yet; Qt Test runs the slots in the order of their declaration.
    void waitsForTheNetworkCheck();
    void settingsClamp_data();
    void settingsClamp();
    void tokensSurviveARestartProtected();
    void renewedLinkThatCannotBeStored();
    void shortTokensAreReplaced_data();
    void shortTokensAreReplaced();
    void linkForms_data();
    void linkForms();
    void slotOf_data();
    void slotOf();
    void startAndStopAreIdempotent();
    void boundAddressGivesTheTestStatus();
    void busyPortFailsTheStart();
    void linkOutsideTheSlotsStartsNothing();
    void releasedReceiverIsNotCalledAgain();
    void renewLinkEndsTheCall();
    void withdrawnConsentClearsTheError();
    void privateFilesAreOwnerOnly();

private:
    QString folder() const { return m_data.filePath(QStringLiteral("pelmo")); }
    // Replaces the whole file with the given keys plus the test port. Tokens that are not among
    // the keys are gone, so the next load makes new ones.
    void writePort(QJsonObject o = {})
    {
        o.insert(QStringLiteral("port"), m_port);
        writeLinks(folder(), o);
    }

    testsupport::TempDataDir m_data;
    // Chosen once in initTestCase() and shared by the tests that start the server.
    int m_port = 0;
};

void TestPelmo::initTestCase()
{
    QVERIFY(m_data.isValid());
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    // Comes before the first load, so that the settings and keys land in the temporary folder.
    Pelmo::setFolder(folder());
    m_port = freePort();
}

void TestPelmo::waitsForTheNetworkCheck()
{
    // Nothing has stored a status yet.
    QVERIFY(!Pelmo::waitForNetwork(0));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!Pelmo::waitForNetwork(100));
    // 90 and not 100, because a timer may wake a little early.
    QVERIFY(clock.elapsed() >= 90);
    Pelmo::NetworkStatus stored;
    stored.state = 2;
    pelmo::server().setNetworkStatus(stored);
    // The long limit makes a mistake obvious: a wait that missed the stored status would hold the
    // test for 100 seconds.
    QVERIFY(Pelmo::waitForNetwork(100000)); // at once, not after the time
    pelmo::server().setNetworkStatus({});
}

// port is kept within 1024 to 65535, and publicPort is at least 1. A value of the wrong type or a
// text that is not a JSON object leaves the defaults 8443 and 443.
void TestPelmo::settingsClamp_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("publicPort");
    QTest::addColumn<bool>("agreed");
    QTest::newRow("defaults") << QByteArray("{}") << 8443 << 443 << false;
    QTest::newRow("low port") << QByteArray(R"({"port": 80})") << 1024 << 443 << false;
    QTest::newRow("high port") << QByteArray(R"({"port": 70000})") << 65535 << 443 << false;
    QTest::newRow("public zero") << QByteArray(R"({"publicPort": 0})") << 8443 << 1 << false;
    QTest::newRow("port as text") << QByteArray(R"({"port": "9000"})") << 8443 << 443 << false;
    QTest::newRow("agreed") << QByteArray(R"({"letsEncryptAgreed": true, "publicPort": 8443})") << 8443 << 8443 << true;
    QTest::newRow("not json") << QByteArray("port=9000") << 8443 << 443 << false;
    QTest::newRow("not an object") << QByteArray("[1, 2]") << 8443 << 443 << false;
}

void TestPelmo::settingsClamp()
{
    QFETCH(QByteArray, json);
    QFETCH(int, port);
    QFETCH(int, publicPort);
    QFETCH(bool, agreed);
    // The rows include text that is not JSON, so the file is written directly; its folder may not
    // exist yet.
    QDir().mkpath(folder());
    QFile f(pelmo::settingsPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(json);
    // Closing writes out the buffered text, which loadSettings() has to find in the file.
    f.close();
    pelmo::server().loadSettings();
    QCOMPARE(Pelmo::port(), port);
    QCOMPARE(Pelmo::publicPort(), publicPort);
    QCOMPARE(Pelmo::certificateStatus().letsEncryptAgreed, agreed);
}

void TestPelmo::tokensSurviveARestartProtected()
{
    // Without a file, loading makes the tokens and writes a complete file at once.
    QFile::remove(pelmo::settingsPath());
    pelmo::server().loadSettings();
    const QJsonObject written = readLinks(folder());
    // Three settings and eight tokens.
    QCOMPARE(written.size(), 11);
    QCOMPARE(written.value(QStringLiteral("port")).toInt(), 8443);
    QCOMPARE(written.value(QStringLiteral("publicPort")).toInt(), 443);
    // The fallback is the opposite of the expected value, so a missing key fails here instead of
    // passing for false.
    QCOMPARE(written.value(QStringLiteral("letsEncryptAgreed")).toBool(true), false);
    QSet<QString> tokens;
    for (int n = 1; n <= Pelmo::kSlots; ++n) {
        const QString stored = written.value(QString::number(n)).toString();
        const QString token = pelmo::server().guest(n).token;
        QCOMPARE(token.size(), 10);
        // The alphabet leaves out l, o, 0 and 1, which are easily confused when a link is read
        // aloud or typed.
        for (QChar c : token)
            QVERIFY(QStringLiteral("abcdefghijkmnpqrstuvwxyz23456789").contains(c));
        QVERIFY(!stored.contains(token)); // not in clear on disk
        QVERIFY(platform::SecretStore::isProtected(QByteArray::fromBase64(stored.toLatin1())));
        QCOMPARE(platform::SecretStore::unprotectText(stored), token);
        tokens.insert(token);
    }
    // A set drops duplicates, so 8 entries mean that no two guests share a token.
    QCOMPARE(tokens.size(), 8);
    // Read back by a later start: the same tokens, the file unchanged.
    for (int n = 1; n <= Pelmo::kSlots; ++n)
        pelmo::server().guest(n).token.clear();
    // The tokens in memory were cleared above, so they can come back only from the file.
    pelmo::server().loadSettings();
    for (int n = 1; n <= Pelmo::kSlots; ++n)
        QVERIFY(tokens.contains(pelmo::server().guest(n).token));
    QCOMPARE(readLinks(folder()), written);
}

void TestPelmo::renewedLinkThatCannotBeStored()
{
    QFile::remove(pelmo::settingsPath());
    pelmo::server().loadSettings();
    const QJsonObject before = readLinks(folder());
    const QString old = pelmo::server().guest(5).token;
    {
        // Protecting a text fails while this object exists; the end of the block makes it work
        // again for the second half of the test.
        testsupport::NoSecretKey noKey;
        QVERIFY(noKey.isValid());
        testsupport::LogLines log(testsupport::LogLines::Levels::Shown);
        log.taken(); // what was logged before the test
        Pelmo::renewLink(5);
        const QString renewed = pelmo::server().guest(5).token;
        QVERIFY(renewed != old);
        QCOMPARE(pelmo::server().slotForToken(renewed.toUtf8()), 5); // works until the studio closes
        // Refused: the links stored before stay, and the video-call box and the event log say why.
        QCOMPARE(readLinks(folder()), before);
        // The message names the folder concerned, so the user can see where the trouble lies.
        QVERIFY2(Pelmo::storeProblem().contains(noKey.folder()), qPrintable(Pelmo::storeProblem()));
        const QStringList lines = log.taken().filter(QStringLiteral("Guests: "));
        // One line for the eight guests together, not one for each.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("2 Guests: The links of guests 1, 2, 3, 4, 5, 6, 7, 8 were "
                                                         "not stored, the ones stored before are kept: ")),
                 qPrintable(lines.first()));
        // A token gives access to a call and must not get into the log.
        QVERIFY(!lines.first().contains(renewed));
    }
    // The next start has the link stored before; a later store that works says nothing more.
    pelmo::server().loadSettings();
    QCOMPARE(pelmo::server().guest(5).token, old);
    Pelmo::renewLink(5);
    // A store that succeeds also clears the problem reported before.
    QCOMPARE(Pelmo::storeProblem(), QString());
    QCOMPARE(platform::SecretStore::unprotectText(readLinks(folder()).value(QStringLiteral("5")).toString()),
             pelmo::server().guest(5).token);
}

// The limit is 8 characters. A stored token of that length is kept even with characters that new
// tokens do not use, such as 'l', '0' or '!'.
void TestPelmo::shortTokensAreReplaced_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("protect");
    QTest::addColumn<bool>("kept");
    QTest::newRow("7 plain") << QStringLiteral("abcdefg") << false << false;
    // The length that counts is that of the unprotected text; the protected form alone would be
    // long enough to pass.
    QTest::newRow("7 protected") << QStringLiteral("abcdefg") << true << false;
    QTest::newRow("8 plain, any letters") << QStringLiteral("ABC-l01!") << false << true;
    QTest::newRow("12 protected") << QStringLiteral("abcdefghijkm") << true << true;
    QTest::newRow("empty") << QString() << false << false;
}

void TestPelmo::shortTokensAreReplaced()
{
    QFETCH(QString, stored);
    QFETCH(bool, protect);
    QFETCH(bool, kept);
    QJsonObject o;
    QString text = stored;
    if (protect)
        QVERIFY(platform::SecretStore::protectText(stored, &text, nullptr));
    o.insert(QStringLiteral("3"), text);
    writeLinks(folder(), o);
    pelmo::server().loadSettings();
    const QString token = pelmo::server().guest(3).token;
    // In the empty row a new token is expected too, since the empty text is shorter than 8.
    QCOMPARE(token == stored, kept);
    QVERIFY(token.size() >= 8);
    // Replaced or not, every token is written protected.
    const QJsonObject written = readLinks(folder());
    // The file held one key before; loading completes it with the other settings and tokens.
    QCOMPARE(written.size(), 11);
    QCOMPARE(platform::SecretStore::unprotectText(written.value(QStringLiteral("3")).toString()),
             kept ? stored : token);
}

// 443 is the default of https and is left out; other ports are written. An IPv6 address stands in
// brackets so that its colons are not read as the start of a port.
void TestPelmo::linkForms_data()
{
    QTest::addColumn<QString>("publicAddress");
    QTest::addColumn<int>("publicPort");
    QTest::addColumn<QString>("form");
    // Without a public address the link uses the port the server listens on, 8443, and not the
    // public port 443.
    QTest::newRow("local") << QString() << 443 << QStringLiteral("https://127.0.0.1:8443/g/%1");
    QTest::newRow("public 443") << QStringLiteral("203.0.113.7") << 443 << QStringLiteral("https://203.0.113.7/g/%1");
    QTest::newRow("public other port") << QStringLiteral("203.0.113.7") << 9443
                                       << QStringLiteral("https://203.0.113.7:9443/g/%1");
    QTest::newRow("ipv6 443") << QStringLiteral("2001:db8::5") << 443 << QStringLiteral("https://[2001:db8::5]/g/%1");
    QTest::newRow("ipv6 8443") << QStringLiteral("2001:db8::5") << 8443
                               << QStringLiteral("https://[2001:db8::5]:8443/g/%1");
}

void TestPelmo::linkForms()
{
    QFETCH(QString, publicAddress);
    QFETCH(int, publicPort);
    QFETCH(QString, form);
    writeLinks(folder(), QJsonObject{{QStringLiteral("publicPort"), publicPort}});
    pelmo::server().loadSettings();
    Pelmo::NetworkStatus status;
    // State 1 or 3, to match whether a public address is given, as the network check would report
    // it.
    status.state = publicAddress.isEmpty() ? 3 : 1;
    status.publicAddress = publicAddress;
    pelmo::server().setNetworkStatus(status);
    QCOMPARE(pelmo::server().linkFor(2), form.arg(pelmo::server().guest(2).token));
    pelmo::server().setNetworkStatus({});
}

// Accepted is exactly "guest:" followed by a number from 1 to 8; anything else gives 0.
void TestPelmo::slotOf_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("slot");
    QTest::newRow("guest:1") << QStringLiteral("guest:1") << 1;
    QTest::newRow("guest:8") << QStringLiteral("guest:8") << 8;
    QTest::newRow("guest:9") << QStringLiteral("guest:9") << 0;
    QTest::newRow("guest:0") << QStringLiteral("guest:0") << 0;
    QTest::newRow("Guest:1") << QStringLiteral("Guest:1") << 0;
    QTest::newRow("guest:") << QStringLiteral("guest:") << 0;
    QTest::newRow("guest:2x") << QStringLiteral("guest:2x") << 0;
    // A plain conversion to a number would accept the sign and give 3.
    QTest::newRow("guest:+3") << QStringLiteral("guest:+3") << 0;
    QTest::newRow("network:guest:3") << QStringLiteral("network:guest:3") << 0;
}

void TestPelmo::slotOf()
{
    QFETCH(QString, id);
    QFETCH(int, slot);
    QCOMPARE(Pelmo::slotOf(id), slot);
    QCOMPARE(Pelmo::isGuestSource(id), slot != 0);
    // For a valid slot the way back gives the same text.
    if (slot)
        QCOMPARE(Pelmo::sourceId(slot), id);
}

void TestPelmo::startAndStopAreIdempotent()
{
    writePort();
    QString error;
    QVERIFY2(Pelmo::start(&error), qPrintable(error));
    QVERIFY(Pelmo::instance().isRunning());
    // Starting again while the server runs reports success.
    QVERIFY(Pelmo::start(&error));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
    QVERIFY(probe.waitForConnected(3000));
    // Drops the connection at once, which leaves the socket ready for the second connectToHost()
    // below.
    probe.abort();
    Pelmo::stop();
    // A second stop has nothing left to do and must not fail.
    Pelmo::stop();
    QVERIFY(!Pelmo::instance().isRunning());
    // A later start reads the file again and serves again.
    const int second = freePort();
    writeLinks(folder(), QJsonObject{{QStringLiteral("port"), second}});
    QVERIFY2(Pelmo::start(&error), qPrintable(error));
    QCOMPARE(Pelmo::port(), second);
    probe.connectToHost(QHostAddress::LocalHost, quint16(second));
    QVERIFY(probe.waitForConnected(3000));
    probe.abort();
    Pelmo::stop();
}

void TestPelmo::boundAddressGivesTheTestStatus()
{
    writePort();
    // A caller that does not want the error text may pass a null pointer.
    QVERIFY(Pelmo::start(nullptr));
    const Pelmo::NetworkStatus status = Pelmo::networkStatus();
    QCOMPARE(status.state, 3);
    QCOMPARE(status.publicAddress, QString());
    QCOMPARE(status.localAddress, QStringLiteral("127.0.0.1"));
    QCOMPARE(status.message, QStringLiteral("test"));
    // True without waiting: the status was stored during start().
    QVERIFY(Pelmo::waitForNetwork(0));
    QCOMPARE(Pelmo::link(4),
             QStringLiteral("https://127.0.0.1:%1/g/%2").arg(m_port).arg(pelmo::server().guest(4).token));
    Pelmo::stop();
}

void TestPelmo::busyPortFailsTheStart()
{
    // Keeps the port occupied for the whole test.
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    writeLinks(folder(), QJsonObject{{QStringLiteral("port"), int(taken.serverPort())}});
    QString error;
    QVERIFY(!Pelmo::start(&error));
    QVERIFY2(error.startsWith(QStringLiteral("port %1: ").arg(taken.serverPort())), qPrintable(error));
    // Something has to follow the prefix, so that the user learns the reason and not just the
    // port.
    QVERIFY(error.size() > QStringLiteral("port %1: ").arg(taken.serverPort()).size());
    QVERIFY(!Pelmo::instance().isRunning());
}

// Slots run from 1 to 8. A request outside them returns nothing and must not start the server,
// while the valid link(1) at the end does start it.
void TestPelmo::linkOutsideTheSlotsStartsNothing()
{
    writePort();
    QCOMPARE(Pelmo::link(0), QString());
    QCOMPARE(Pelmo::link(9), QString());
    QVERIFY(!Pelmo::instance().isRunning());
    QVERIFY(!Pelmo::attach(0, {}));
    QVERIFY(!Pelmo::attach(9, {}));
    QVERIFY(!Pelmo::isConnected(9));
    QVERIFY(Pelmo::link(1).startsWith(QStringLiteral("https://127.0.0.1:")));
    QVERIFY(Pelmo::instance().isRunning());
    Pelmo::stop();
}

void TestPelmo::releasedReceiverIsNotCalledAgain()
{
    pelmo::Guest &guest = pelmo::server().guest(5);
    int first = 0;
    int second = 0;
    std::shared_ptr<Pelmo::Ticket> secondTicket;
    NetworkInput::Handlers h1;
    // The first receiver lets the second go while the dispatch runs.
    h1.onConnection = [&](bool) {
        ++first;
        secondTicket.reset();
    };
    NetworkInput::Handlers h2;
    h2.onConnection = [&](bool) { ++second; };
    std::shared_ptr<Pelmo::Ticket> firstTicket = Pelmo::attach(5, h1);
    // Attached after the first, so it is still waiting for its turn when the first receiver
    // releases it.
    secondTicket = Pelmo::attach(5, h2);
    QCOMPARE(guest.receivers.size(), size_t(2));
    guest.tellConnection(true);
    QCOMPARE(first, 1);
    QCOMPARE(second, 0);
    QCOMPARE(guest.receivers.size(), size_t(1)); // left the list at that dispatch
    // Releasing a ticket leaves the entry in the list until the next dispatch, so the size is
    // compared after tellConnection().
    firstTicket.reset();
    guest.tellConnection(false);
    QCOMPARE(first, 1);
    QCOMPARE(guest.receivers.size(), size_t(0));
}

void TestPelmo::renewLinkEndsTheCall()
{
    writePort();
    QVERIFY(Pelmo::start(nullptr));
    QList<bool> told;
    NetworkInput::Handlers h;
    h.onConnection = [&](bool joined) { told.append(joined); };
    std::shared_ptr<Pelmo::Ticket> ticket = Pelmo::attach(6, h);
    // Counts how often it is closed, to show that renewing ends the call exactly once.
    struct FakeCall : pelmo::Call
    {
        std::atomic<int> *closes;
        void close() override { ++*closes; }
    };
    std::atomic<int> closes{0};
    auto call = std::make_shared<FakeCall>();
    // Has to be set before the server knows the call, since close() writes through this pointer.
    call->closes = &closes;
    // Makes this the current call of guest 6; state reports are accepted for that call only.
    pelmo::server().replaceCall(6, call);
    pelmo::server().callStateChanged(6, call, pelmo::CallEvent::Connected);
    QVERIFY(Pelmo::isConnected(6));
    QVERIFY(Pelmo::anyGuest());
    const QString old = pelmo::server().guest(6).token;
    Pelmo::renewLink(6);
    QCOMPARE(closes.load(), 1);
    QVERIFY(!Pelmo::isConnected(6));
    // One report for joining and one for leaving; renewing must not send the second one twice.
    QCOMPARE(told, (QList<bool>{true, false}));
    const QString renewed = pelmo::server().guest(6).token;
    QVERIFY(renewed != old);
    QCOMPARE(platform::SecretStore::unprotectText(readLinks(folder()).value(QStringLiteral("6")).toString()), renewed);
    // 0 means that no guest has this token, so the old link stops working at once.
    QCOMPARE(pelmo::server().slotForToken(old.toUtf8()), 0);
    QCOMPARE(pelmo::server().slotForToken(renewed.toUtf8()), 6);
    // A late report of the dropped call changes nothing.
    pelmo::server().callStateChanged(6, call, pelmo::CallEvent::Connected);
    QVERIFY(!Pelmo::isConnected(6));
    QCOMPARE(told.size(), 2);
    Pelmo::stop();
}

void TestPelmo::withdrawnConsentClearsTheError()
{
    writePort(QJsonObject{{QStringLiteral("letsEncryptAgreed"), true}});
    {
        // The lock guards the certificate data, which the running server may use from elsewhere.
        // The block releases it before the calls below, which work with the same data.
        std::lock_guard g(pelmo::server().certificateLock);
        pelmo::server().certificate.error = QStringLiteral("order: refused");
    }
    Pelmo::setLetsEncryptAgreed(false);
    QVERIFY(Pelmo::instance().isRunning()); // it starts the server
    QCOMPARE(Pelmo::certificateStatus().error, QString());
    QCOMPARE(Pelmo::certificateStatus().letsEncryptAgreed, false);
    // As above, the fallback is the opposite of the expected value, so a missing key does not
    // pass.
    QCOMPARE(readLinks(folder()).value(QStringLiteral("letsEncryptAgreed")).toBool(true), false);
    Pelmo::setLetsEncryptAgreed(true);
    QCOMPARE(readLinks(folder()).value(QStringLiteral("letsEncryptAgreed")).toBool(false), true);
    Pelmo::stop();
}

void TestPelmo::privateFilesAreOwnerOnly()
{
    writePort();
    // Starting creates the key and the certificate beside links.json, and they stay after stop().
    QVERIFY(Pelmo::start(nullptr));
    Pelmo::stop();
    for (const char *name : {"links.json", "studio-key.pem", "studio-certificate.pem"}) {
        const QFileInfo info(QDir(folder()).filePath(QLatin1String(name)));
        QVERIFY2(info.exists(), name);
        // The nine permission bits without the owner's three; a single one of these six set on a
        // file fails the test.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        QVERIFY2(!(info.permissions() & others), name);
        QVERIFY(info.permissions() & QFile::ReadOwner);
    }
}

QTEST_GUILESS_MAIN(TestPelmo)
#include "tst_pelmo.moc"
