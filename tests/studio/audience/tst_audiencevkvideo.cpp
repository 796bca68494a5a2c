/*
 * Plays the VK Video service with a local HTTPS peer and watches how an AudienceHub behaves
 * against it. A test connects a channel, takes the hub's request from the peer with next(),
 * answers it, and then waits on the hub's status text and comments. The peer and the settings that
 * lead the hub to it are made once in initTestCase and shared, while the hubs are made anew.
 * Because the peer is shared, its recorded requests are cleared before a connection, or next()
 * could return one left by an earlier test. Platform 5 is VK Video in the hub's calls.
 */
#include "studio/audience/audiencehub.h"

#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tlspeers.h"

#include <QSignalSpy>
#include <QTest>

using namespace testpeers;

class TestAudienceVkVideo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void channelNames_data();
    void channelNames();
    void backlogThenMessages();
    void missingChannelAndErrors();

private:
    TestAuthority m_authority;
    std::unique_ptr<HttpsPeer> m_peer;
    testsupport::MemorySettings m_settings;
};

void TestAudienceVkVideo::initTestCase()
{
    QString why;
    m_peer = makeTrustedPeer<HttpsPeer>(m_authority, &why);
    QVERIFY2(m_peer, qPrintable(why));
    // The port is known only once the peer exists, so the service address can be stored only now,
    // before any hub reads it.
    m_settings.values.insert("audience/services", serviceAt("vkVideoApi", "https", m_peer->serverPort()));
}

void TestAudienceVkVideo::channelNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QByteArray>("target");
    const QByteArray tail = "/public_video_stream/chat?limit=20";
    QTest::newRow("link with query") << "https://live.vkvideo.ru/name?from=x" << QByteArray("/v1/blog/name" + tail);
    QTest::newRow("former host") << "https://vkplay.live/name/records" << QByteArray("/v1/blog/name" + tail);
    // Outer spaces are trimmed and the inner one is percent-encoded, so " my name " asks for
    // my%20name.
    QTest::newRow("bare with space") << " my name " << QByteArray("/v1/blog/my%20name" + tail);
}

void TestAudienceVkVideo::channelNames()
{
    QFETCH(QString, given);
    QFETCH(QByteArray, target);
    AudienceHub hub(&m_settings);
    m_peer->requests.clear();
    hub.connectVkVideo(given);
    // Checked before the event loop runs: the platform counts as connected from the call on, not
    // from the first answer.
    QCOMPARE(hub.statusText(5), QStringLiteral("Connecting…"));
    QVERIFY(hub.isConnected(5));
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    QCOMPARE(r.target(), target);
    QVERIFY(r.head.contains("\r\nAccept: application/json\r\n"));
    QVERIFY(r.head.contains("\r\nUser-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64)\r\n"));
    hub.disconnectVkVideo();
    QVERIFY(!hub.isConnected(5));
    // Only spaces leave no channel name, so nothing is started and no error text is set either.
    hub.connectVkVideo("   ");
    QVERIFY(!hub.isConnected(5));
    QVERIFY(hub.statusText(5).isEmpty());
}

void TestAudienceVkVideo::backlogThenMessages()
{
    testsupport::LogLines log;
    // Drops lines logged earlier, so the comparisons below see only this test's.
    log.taken();
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(100000); // polls only when the test asks
    m_peer->requests.clear();
    hub.connectVkVideo("chan");
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    // The first answer is backlog: it turns the status to Connected and marks message 7 as seen,
    // but shows nothing. The id is text here and a number in the next answer, and both must count
    // as the same message.
    HttpsPeer::answer(r, 200, R"({"data":[{"id":"7","author":{"displayName":"Old"},"data":[{"type":"text","content":"old"}]}]})");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(5) == "Connected"; }, 5000));
    QVERIFY(hub.comments().isEmpty());
    QCOMPARE(log.taken(), QStringList{"Audience: VK Video chat: chan"});
    hub.pollVkVideo();
    QVERIFY(m_peer->next(&r));
    // Newest first in the answer; shown oldest first.
    HttpsPeer::answer(
        r, 200,
        R"({"data":[)"
        R"({"id":11,"author":{"displayName":"Ann"},"data":[{"type":"mention","displayName":"Bob"},{"type":"mention","nick":"cy"},{"type":"text","content":"[\"hi all\",\"unstyled\",[]]"}]},)"
        R"({"id":10,"author":{"displayName":"Del"},"data":[{"type":"text","content":"gone"}],"isDeleted":true},)"
        R"({"id":9,"author":{"displayName":"Eve"},"data":[{"type":"link","content":"","url":"https://example.org"}]},)"
        R"({"id":7,"author":{"displayName":"Old"},"data":[{"type":"text","content":"old"}]}]})");
    // Four messages give two comments: 10 is deleted and 7 was in the backlog. Eve's link has no
    // content, so its url is shown. Ann's parts are joined without a separator: "Bob", the nick
    // "cy" for want of a displayName, and "hi all", the first element of the text's JSON array.
    QVERIFY(QTest::qWaitFor([&] { return hub.comments().size() == 2; }, 5000));
    QCOMPARE(hub.comments().at(0).text, QStringLiteral("https://example.org"));
    QCOMPARE(hub.comments().at(1).text, QStringLiteral("Bobcyhi all"));
    QCOMPARE(hub.comments().at(1).platform, 5);
    QVERIFY(log.taken().isEmpty());
    hub.pollVkVideo();
    QVERIFY(m_peer->next(&r));
    // Message 10 comes back without its deleted mark, but it was met in the previous answer and
    // must stay out.
    HttpsPeer::answer(r, 200, R"({"data":[{"id":10,"author":{"displayName":"Del"},"data":[{"type":"text","content":"gone"}]}]})");
    // Nothing announces an ignored answer, so the test can only allow some time for it.
    QTest::qWait(200);
    QCOMPARE(hub.comments().size(), 2);
    hub.disconnectVkVideo();
}

void TestAudienceVkVideo::missingChannelAndErrors()
{
    testsupport::LogLines log;
    log.taken();
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(100000);
    m_peer->requests.clear();
    hub.connectVkVideo("chan");
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    HttpsPeer::answer(r, 500, "oops", "Internal Server Error");
    // A server error is passing: the status tells of it without the request path, and the platform
    // stays connected for the next poll.
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(5).startsWith("No connection: "); }, 5000));
    QVERIFY(!hub.statusText(5).contains("/v1/"));
    QVERIFY(hub.isConnected(5));
    hub.pollVkVideo();
    QVERIFY(m_peer->next(&r));
    // A body that is not JSON still counts as an answer from the service and only brings no
    // messages.
    HttpsPeer::answer(r, 200, "not json");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(5) == "Connected"; }, 5000));
    QCOMPARE(log.taken().count("Audience: VK Video chat: chan"), 1);
    hub.pollVkVideo();
    QVERIFY(m_peer->next(&r));
    // Unlike the 500 above, a 404 is final and ends the connection.
    HttpsPeer::answer(r, 404, "{}", "Not Found");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(5) == "No such channel on VK Video Live."; }, 5000));
    QVERIFY(!hub.isConnected(5));
    // A reply for a channel no longer current changes nothing.
    hub.connectVkVideo("first");
    QVERIFY(m_peer->next(&r));
    hub.connectVkVideo("second");
    HttpsPeer::Request current;
    // Waiting for the second request makes sure the hub has moved on before the first is answered
    // late. Were that 404 taken for the current channel, the status would read "No such channel"
    // instead of "Connecting…".
    QVERIFY(m_peer->next(&current));
    HttpsPeer::answer(r, 404, "{}", "Not Found");
    QTest::qWait(200);
    QCOMPARE(hub.statusText(5), QStringLiteral("Connecting…"));
    hub.disconnectVkVideo();
}

QTEST_MAIN(TestAudienceVkVideo)
#include "tst_audiencevkvideo.moc"
