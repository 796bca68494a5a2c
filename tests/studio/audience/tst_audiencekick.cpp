/*
 * Runs the hub's Kick chat against two local TLS servers: an HTTPS one that answers the channel
 * lookup and a WebSocket one that plays the push server. initTestCase starts both and writes their
 * ports into the shared settings, from which the hubs learn the addresses, so it has to come
 * first. A channel name goes to the lookup, whose answer gives the room number for the push
 * server; a number such as 777 goes to the push server directly. The tests send frames by hand and
 * watch the hub's status, comments and signals.
 */
#include "studio/audience/audiencehub.h"
#include "studio/audience/wsclient.h"

#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tlspeers.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace testpeers;

namespace {

// The data field is a string that itself holds JSON, so the payload is encoded twice: {"a":1} is
// sent as "{\"a\":1}".
QByteArray pushEvent(const QByteArray &name, const QByteArray &payload)
{
    return QJsonDocument(QJsonObject{{"event", QString::fromUtf8(name)}, {"data", QString::fromUtf8(payload)}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class TestAudienceKick : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void channelNames_data();
    void channelNames();
    void lookupAndSubscribe();
    void events_data();
    void events();
    void keysInTurn();
    void retryAfterClose();
    void noRetryForAClientLetGo();

private:
    // The hub's chat of the room, opened and then closed by the push server.
    void closedByTheServer(AudienceHub &hub, const QString &room);

    // Declared before the peers that are built with it, so it is destroyed after them.
    TestAuthority m_authority;
    std::unique_ptr<HttpsPeer> m_api;
    std::unique_ptr<WsPeer> m_push;
    testsupport::MemorySettings m_settings;
};

// A failed QVERIFY here returns from this helper alone; the caller goes on with its next line.
void TestAudienceKick::closedByTheServer(AudienceHub &hub, const QString &room)
{
    hub.connectKick(room);
    WsPeer::Connection *c = m_push->next();
    QVERIFY(c);
    QVERIFY(c->waitTexts(1));
    // 0x88 is a final close frame. Its payload begins with the code in two bytes, high byte first,
    // 0x03e8 = 1000, and the reason follows. The two are separate literals because in one the b of
    // bye would be read as a further hex digit of \xe8.
    c->socket->write(serverFrame(0x88, QByteArray("\x03\xe8", 2) + "bye"));
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(3).startsWith("No connection: "); }, 5000));
}

void TestAudienceKick::initTestCase()
{
    QString why;
    m_api = makeTrustedPeer<HttpsPeer>(m_authority, &why);
    QVERIFY2(m_api, qPrintable(why));
    m_push = std::make_unique<WsPeer>(m_authority);
    QVERIFY(m_push->start());
    m_settings.values.insert("audience/services",
                             QStringLiteral("{\"kickApi\":\"https://127.0.0.1:%1\",\"kickPush\":\"wss://127.0.0.1:%2\"}")
                                 .arg(m_api->serverPort())
                                 .arg(m_push->serverPort()));
}

// Three ways to give one channel: the host and anything after the name are dropped, outer spaces
// are trimmed and capitals lowered.
void TestAudienceKick::channelNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("channel");
    QTest::newRow("link") << "https://kick.com/SomeOne" << "someone";
    QTest::newRow("link with sub-page") << "https://kick.com/someone/videos" << "someone";
    QTest::newRow("capitals") << " SOMEONE " << "someone";
}

void TestAudienceKick::channelNames()
{
    QFETCH(QString, given);
    QFETCH(QString, channel);
    AudienceHub hub(&m_settings);
    hub.connectKick(given);
    QCOMPARE(hub.kickChannel(), channel);
    // Platform 3 is Kick, the number the donation signal carries as well. The status is set within
    // connectKick, before the lookup is answered.
    QCOMPARE(hub.statusText(3), QStringLiteral("Looking for the channel…"));
    HttpsPeer::Request r;
    QVERIFY(m_api->next(&r));
    QCOMPARE(r.target(), "/api/v2/channels/" + channel.toUtf8());
    QVERIFY(r.head.contains("\r\nAccept: application/json\r\n"));
    QVERIFY(r.head.contains("\r\nUser-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64)\r\n"));
    // Not found: told to give the room number; nothing retried.
    HttpsPeer::answer(r, 404, "<html>no</html>", "Not Found");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(3).startsWith("Kick did not answer"); }, 5000));
    QVERIFY(!hub.isConnected(3));
    hub.disconnectKick();
}

// The lookup's answer carries two ids: 9 is at the top level and 4321, here a string, in chatroom.
// The subscription must use the second.
void TestAudienceKick::lookupAndSubscribe()
{
    testsupport::LogLines log;
    log.taken();
    AudienceHub hub(&m_settings);
    hub.connectKick("streamer");
    HttpsPeer::Request r;
    QVERIFY(m_api->next(&r));
    HttpsPeer::answer(r, 200, R"({"id":9,"chatroom":{"id":"4321"}})");
    WsPeer::Connection *c = m_push->next();
    QVERIFY(c);
    QCOMPARE(c->head.left(c->head.indexOf("\r\n")),
             QByteArray("GET /app/e7d05c91b8a63f2d40c6?protocol=7&client=js&version=8.4.0&flash=false HTTP/1.1"));
    QVERIFY(c->waitTexts(1));
    QCOMPARE(c->texts.first(), QByteArray(R"({"data":{"auth":"","channel":"chatrooms.4321.v2"},"event":"pusher:subscribe"})"));
    // RFC 6455 has a client mask each frame it sends to a server.
    QVERIFY(c->masked);
    c->socket->write(serverFrame(0x81, R"({"event":"pusher_internal:subscription_succeeded","data":"{}"})"));
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(3) == "Connected"; }, 5000));
    QVERIFY(hub.isKickOpen());
    const QStringList lines = log.taken();
    QVERIFY(lines.contains("Audience: Kick chat server reached, room 4321"));
    QVERIFY(lines.contains("Audience: Kick chat: streamer"));
    // The app key must stay out of the log; its first eight characters are looked for, so a
    // shortened key would be found too.
    for (const QString &line : lines)
        QVERIFY(!line.contains("e7d05c91"));
    // A ping is answered at once.
    c->socket->write(serverFrame(0x81, R"({"event":"pusher:ping","data":{}})"));
    QVERIFY(c->waitTexts(2));
    QCOMPARE(c->texts.at(1), QByteArray(R"({"event":"pusher:pong","data":{}})"));
    hub.disconnectKick();
    QVERIFY(!hub.isConnected(3));
    QVERIFY(hub.statusText(3).isEmpty());
}

// comment is author and text; donation is name, amount, message and value. An empty list means
// that the event must produce none.
void TestAudienceKick::events_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("comment");
    QTest::addColumn<QStringList>("donation");
    // Emote tags are cut out and the text around them kept as it is: the space before the first
    // tag is what parts hi from there.
    QTest::newRow("chat with emotes")
        << pushEvent("App\\Events\\ChatMessageEvent",
                 R"({"content":"hi [emote:37226:KEKW]there[emote:1:x]","sender":{"username":"viewer"}})")
        << QStringList{"viewer", "hi there"} << QStringList();
    // 100 Kicks give a value of 1; the subscriptions below give 0.
    QTest::newRow("kicks") << pushEvent("KicksGifted", R"({"gift":{"amount":100},"sender":{"username":"fan"},"message":"gg"})")
                           << QStringList() << QStringList{"fan", "100 Kicks", "gg", "1"};
    QTest::newRow("gifted subs") << pushEvent("App\\Events\\GiftedSubscriptionsEvent",
                                          R"({"gifter_username":"big","gifted_usernames":["a","b","c","d","e"]})")
                                 << QStringList() << QStringList{"big", "5 gift subscriptions", "", "0"};
    QTest::newRow("sub 1 month") << pushEvent("App\\Events\\SubscriptionEvent", R"({"username":"u","months":1})")
                                 << QStringList() << QStringList{"u", "Subscription", "", "0"};
    QTest::newRow("sub 3 months") << pushEvent("App\\Events\\SubscriptionEvent", R"({"username":"u","months":3})")
                                  << QStringList() << QStringList{"u", "Subscribed for 3 months", "", "0"};
    QTest::newRow("not json") << QByteArray("nonsense") << QStringList() << QStringList();
}

void TestAudienceKick::events()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, comment);
    QFETCH(QStringList, donation);
    AudienceHub hub(&m_settings);
    QList<QStringList> donations;
    connect(&hub, &AudienceHub::donationReceived, this,
            [&](int platform, const QString &n, const QString &a, const QString &m, double v) {
                QCOMPARE(platform, 3);
                donations.append({n, a, m, QString::number(v)});
            });
    hub.connectKick("777");
    WsPeer::Connection *c = m_push->next();
    QVERIFY(c);
    QVERIFY(c->waitTexts(1));
    c->socket->write(serverFrame(0x81, text));
    // A marker: frames arrive in order, so once end is shown the event before it has been dealt
    // with. Rows that expect nothing therefore need no timed wait, and the nonsense row also shows
    // that the connection outlives bad input.
    c->socket->write(serverFrame(
        0x81, pushEvent("App\\Events\\ChatMessageEvent", R"({"content":"end","sender":{"username":"x"}})")));
    QVERIFY(QTest::qWaitFor([&] { return !hub.comments().isEmpty() && hub.comments().last().text == "end"; }, 5000));
    QCOMPARE(hub.comments().size(), comment.isEmpty() ? 1 : 2);
    if (!comment.isEmpty()) {
        QCOMPARE(hub.comments().first().author, comment.at(0));
        QCOMPARE(hub.comments().first().text, comment.at(1));
    }
    QCOMPARE(donations, donation.isEmpty() ? QList<QStringList>() : QList<QStringList>{donation});
}

// A copy of the settings keeps the user's key out of the other tests. Three connections are
// refused in turn: the user's key is tried first, with its spaces trimmed, then the two built-in
// ones, and the last refusal becomes the status.
void TestAudienceKick::keysInTurn()
{
    testsupport::MemorySettings settings = m_settings;
    settings.values.insert("social/kickKey", " OWNKEY ");
    testsupport::LogLines log;
    AudienceHub hub(&settings);
    hub.connectKick("555");
    const QByteArray refused = R"({"event":"pusher:error","data":{"code":4001,"message":"App key not in this cluster"}})";
    QStringList keys;
    for (int i = 0; i < 3; ++i) {
        WsPeer::Connection *c = m_push->next();
        QVERIFY(c);
        // "GET /app/" is 9 characters long, so the key runs from index 9 up to the question mark.
        keys << QString::fromUtf8(c->head.mid(9, c->head.indexOf('?') - 9));
        QVERIFY(c->waitTexts(1));
        c->socket->write(serverFrame(0x81, refused));
    }
    QCOMPARE(keys, (QStringList{"OWNKEY", "e7d05c91b8a63f2d40c6", "a9f1c3e5d70b28e4f6d1"}));
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(3) == "Kick refused: App key not in this cluster"; }, 5000));
    QVERIFY(hub.isKickOpen());
    // Three refusals but two lines: after the third there is no key left to try.
    QCOMPARE(log.taken().count("Audience: Kick chat key refused, trying another"), 2);
}

void TestAudienceKick::retryAfterClose()
{
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(200);
    closedByTheServer(hub, "888");
    QCOMPARE(hub.statusText(3), QStringLiteral("No connection: The chat server closed the connection (1000 bye)."));
    WsPeer::Connection *again = m_push->next();
    QVERIFY(again);
    QVERIFY(again->waitTexts(1));
    QVERIFY(again->texts.first().contains("chatrooms.888.v2"));
    hub.disconnectKick();
}

void TestAudienceKick::noRetryForAClientLetGo()
{
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(300);
    closedByTheServer(hub, "888");
    // Another room before the retry comes; the old client is gone first, so
    // the new one may be made at its address.
    hub.disconnectKick();
    // Runs pending deleteLater calls now; the test does not return to the event loop here, so
    // without this the old client could still be found below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!hub.findChild<WsClient *>());
    hub.connectKick("999");
    WsPeer::Connection *now = m_push->next();
    QVERIFY(now);
    QVERIFY(now->waitTexts(1));
    QVERIFY(now->texts.first().contains("chatrooms.999.v2"));
    // Well past the old retry: the new room's client stays and nobody calls again.
    QVERIFY(!m_push->next(1500));
    QVERIFY(hub.isKickOpen());
    QCOMPARE(hub.kickChannel(), QStringLiteral("999"));
    hub.disconnectKick();
}

QTEST_MAIN(TestAudienceKick)
#include "tst_audiencekick.moc"
