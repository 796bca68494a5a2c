/*
 * Tests the hub's Discord bot against a local WebSocket peer that plays the gateway. The fixture
 * shares the authority, the peer and the settings, and each test builds its own hub on them.
 * initTestCase comes first, because it writes the peer's port into the settings through which the
 * hubs find the gateway. After that join() sets the token and returns the server side of the
 * connection, on which a test sends gateway events and reads what the hub sent back. A second
 * connection taken from the peer shows whether the hub retried.
 */
#include "studio/audience/audiencehub.h"

#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tlspeers.h"

#include <QSignalSpy>
#include <QTest>

using namespace testpeers;

namespace {

// Carries the word SECRET so that helloIdentifyReady can search the log for it and notice a leaked
// token.
const QString kToken = QStringLiteral("MTIzSECRET.bot.token");

} // namespace

class TestAudienceDiscord : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void helloIdentifyReady();
    void heartbeatIntervals_data();
    void heartbeatIntervals();
    void messages();
    void reconnectRequests_data();
    void reconnectRequests();
    void closeCodes_data();
    void closeCodes();
    void blankToken();

private:
    WsPeer::Connection *join(AudienceHub *hub);

    // The peer is made with the authority, so it is declared after it and destroyed before it.
    TestAuthority m_authority;
    std::unique_ptr<WsPeer> m_gateway;
    testsupport::MemorySettings m_settings;
};

void TestAudienceDiscord::initTestCase()
{
    QString why;
    m_gateway = makeTrustedPeer<WsPeer>(m_authority, &why);
    QVERIFY2(m_gateway, qPrintable(why));
    m_settings.values.insert("audience/services", serviceAt("discordGateway", "wss", m_gateway->serverPort()));
}

// The spaces around the token are deliberate: helloIdentifyReady compares the identify message
// with the bare token, so the hub has to trim it. Callers check the returned pointer before use,
// as it is null when no connection arrives.
WsPeer::Connection *TestAudienceDiscord::join(AudienceHub *hub)
{
    hub->setDiscordBot("  " + kToken + "  ");
    return m_gateway->next();
}

void TestAudienceDiscord::helloIdentifyReady()
{
    testsupport::LogLines log;
    log.taken();
    AudienceHub hub(&m_settings);
    WsPeer::Connection *c = join(&hub);
    QVERIFY(c);
    QCOMPARE(hub.statusText(9), QStringLiteral("Connecting…"));
    // True before any hello has arrived, so this means that a connection is wanted or under way,
    // not that the bot is logged in.
    QVERIFY(hub.isConnected(9));
    QCOMPARE(c->head.left(c->head.indexOf("\r\n")), QByteArray("GET /?v=10&encoding=json HTTP/1.1"));
    c->sendText(R"({"op":10,"d":{"heartbeat_interval":41250},"s":null})");
    QVERIFY(c->waitTexts(1));
    // Compared byte for byte, which works because QJsonObject writes its keys in sorted order.
    QCOMPARE(c->texts.at(0), "{\"d\":{\"intents\":37376,\"properties\":{\"browser\":\"JORV\",\"device\":\"JORV\",\"os\":\"windows\"},"
                             "\"token\":\"" + kToken.toUtf8() + "\"},\"op\":2}");
    // WebSocket clients must mask the frames they send.
    QVERIFY(c->masked);
    QCOMPARE(hub.discordHeartbeatMs(), 41250);
    hub.sendDiscordHeartbeat();
    QVERIFY(c->waitTexts(2));
    // No event has carried a sequence number yet, so the heartbeat sends null.
    QCOMPARE(c->texts.at(1), QByteArray(R"({"d":null,"op":1})"));
    c->sendText(R"({"op":0,"t":"READY","s":5,"d":{"user":{"username":"studiobot"}}})");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(9) == "Connected: the bot studiobot"; }, 5000));
    // The null "s" here must not wipe the 5 received with READY, which the next heartbeat has to
    // repeat. Nothing visible changes on this message, hence the fixed wait.
    c->sendText(R"({"op":11,"s":null})");
    QTest::qWait(100);
    hub.sendDiscordHeartbeat();
    QVERIFY(c->waitTexts(3));
    QCOMPARE(c->texts.at(2), QByteArray(R"({"d":5,"op":1})"));
    const QStringList lines = log.taken();
    QVERIFY(lines.contains("Audience: Discord bot: studiobot"));
    for (const QString &line : lines)
        QVERIFY(!line.contains("SECRET"));
    hub.disconnectDiscord();
    QVERIFY(!hub.isConnected(9));
    QCOMPARE(hub.discordHeartbeatMs(), 0);
}

void TestAudienceDiscord::heartbeatIntervals_data()
{
    QTest::addColumn<QByteArray>("hello");
    QTest::addColumn<int>("ms");
    QTest::newRow("41250") << QByteArray(R"({"op":10,"d":{"heartbeat_interval":41250}})") << 41250;
    // Too short an interval is raised to 5000 ms, and a missing one falls back to 41250 ms.
    QTest::newRow("3000") << QByteArray(R"({"op":10,"d":{"heartbeat_interval":3000}})") << 5000;
    QTest::newRow("missing") << QByteArray(R"({"op":10,"d":{}})") << 41250;
}

void TestAudienceDiscord::heartbeatIntervals()
{
    QFETCH(QByteArray, hello);
    QFETCH(int, ms);
    AudienceHub hub(&m_settings);
    WsPeer::Connection *c = join(&hub);
    QVERIFY(c);
    c->sendText(hello);
    // The identify message answers the hello, so once it is here the interval has been read.
    QVERIFY(c->waitTexts(1));
    QCOMPARE(hub.discordHeartbeatMs(), ms);
    hub.disconnectDiscord();
}

void TestAudienceDiscord::messages()
{
    AudienceHub hub(&m_settings);
    WsPeer::Connection *c = join(&hub);
    QVERIFY(c);
    // Four messages leave two comments: the one by a bot and the text that is not JSON are
    // dropped. Ann appears under her global name, while bob's is empty and his username takes its
    // place.
    c->sendText(R"({"op":0,"t":"MESSAGE_CREATE","s":1,"d":{"author":{"username":"bot1","bot":true},"content":"beep"}})");
    c->sendText(R"({"op":0,"t":"MESSAGE_CREATE","s":2,"d":{"author":{"username":"ann","global_name":"Ann A"},"content":"hi"}})");
    c->sendText(R"({"op":0,"t":"MESSAGE_CREATE","s":3,"d":{"author":{"username":"bob","global_name":""},"content":"yo"}})");
    c->sendText("not json");
    QVERIFY(QTest::qWaitFor([&] { return hub.comments().size() == 2; }, 5000));
    // Leaves time for a wrong third comment to turn up after the count has reached 2.
    QTest::qWait(100);
    QCOMPARE(hub.comments().size(), 2);
    QCOMPARE(hub.comments().at(0).author, QStringLiteral("Ann A"));
    QCOMPARE(hub.comments().at(0).platform, 9);
    QCOMPARE(hub.comments().at(1).author, QStringLiteral("bob"));
    hub.disconnectDiscord();
}

void TestAudienceDiscord::reconnectRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("reconnect") << QByteArray(R"({"op":7,"d":null})");
    QTest::newRow("invalid session") << QByteArray(R"({"op":9,"d":false})");
}

void TestAudienceDiscord::reconnectRequests()
{
    QFETCH(QByteArray, request);
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(150);
    WsPeer::Connection *c = join(&hub);
    QVERIFY(c);
    c->sendText(R"({"op":10,"d":{"heartbeat_interval":41250}})");
    QVERIFY(c->waitTexts(1));
    // Gives the first connection sequence number 8, which the second one must not inherit: its
    // first heartbeat below sends null again.
    c->sendText(R"({"op":0,"t":"READY","s":8,"d":{"user":{"username":"b"}}})");
    c->sendText(request);
    WsPeer::Connection *again = m_gateway->next();
    QVERIFY(again);
    // The old interval is gone, and the new connection has none until its own hello.
    QCOMPARE(hub.discordHeartbeatMs(), 0);
    again->sendText(R"({"op":10,"d":{"heartbeat_interval":41250}})");
    QVERIFY(again->waitTexts(1));
    QVERIFY(again->texts.first().contains("\"op\":2"));
    hub.sendDiscordHeartbeat();
    QVERIFY(again->waitTexts(2));
    QCOMPARE(again->texts.at(1), QByteArray(R"({"d":null,"op":1})"));
    hub.disconnectDiscord();
}

void TestAudienceDiscord::closeCodes_data()
{
    QTest::addColumn<QByteArray>("close"); // empty: the connection drops without a close frame
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("retries");
    // A close frame starts with its code, high byte first: 0x0f 0xa4 is 15 * 256 + 164 = 4004. Any
    // text after these two bytes is the reason, shown in the status as in "4000 unknown" below.
    QTest::newRow("4004") << QByteArray("\x0f\xa4", 2) << "Discord refused the bot token." << false;
    QTest::newRow("4014") << QByteArray("\x0f\xae", 2)
                          << "Discord: switch on Message Content Intent for the bot in the Developer Portal (Bot page)."
                          << false;
    QTest::newRow("other code") << QByteArray("\x0f\xa0", 2) + "unknown" << "No connection: The chat server closed the connection (4000 unknown)." << true;
    // Only the start of the status is given, as the rest is left open; closeCodes compares with
    // startsWith for this.
    QTest::newRow("dropped") << QByteArray() << "No connection: " << true;
}

void TestAudienceDiscord::closeCodes()
{
    QFETCH(QByteArray, close);
    QFETCH(QString, status);
    QFETCH(bool, retries);
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(150);
    WsPeer::Connection *c = join(&hub);
    QVERIFY(c);
    // 0x88 marks a final frame with the close opcode.
    if (close.isEmpty())
        c->socket->disconnectFromHost();
    else
        c->socket->write(serverFrame(0x88, close));
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(9).startsWith(status); }, 5000));
    // While a retry is pending the hub still counts as connected; after a refusal it does not.
    QCOMPARE(hub.isConnected(9), retries);
    // When no retry is expected, 600 ms is four times the retry delay of 150 ms, long enough for
    // an unwanted one to show.
    WsPeer::Connection *again = m_gateway->next(retries ? 5000 : 600);
    QCOMPARE(again != nullptr, retries);
    hub.disconnectDiscord();
}

// A token of spaces is empty once trimmed, so no connection starts and the status stays empty.
void TestAudienceDiscord::blankToken()
{
    AudienceHub hub(&m_settings);
    hub.setDiscordBot("   ");
    QVERIFY(!hub.isConnected(9));
    QVERIFY(hub.statusText(9).isEmpty());
}

QTEST_MAIN(TestAudienceDiscord)
#include "tst_audiencediscord.moc"
