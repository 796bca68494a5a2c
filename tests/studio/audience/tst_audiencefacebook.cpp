/*
 * Tests the hub's Facebook chat against one local HTTPS peer that answers both for the graph and
 * for the comment stream. The hub looks up a page's live video under /graph, opens that video's
 * event stream under /stream and turns its "data:" lines into comments. Tests that use the peer
 * first clear the requests left by earlier ones, then take the new ones in order with next(). They
 * answer each request or hold its socket open as a stream, so the order of the calls is the order
 * of the conversation.
 */
#include "studio/audience/audiencehub.h"

#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tlspeers.h"

#include <QSignalSpy>
#include <QTest>

using namespace testpeers;

namespace {

const QString kToken = QStringLiteral("EAASECRETTOKEN");

// Sends no Content-Length, so the body lasts until the socket closes; that is how the tests end a
// broadcast.
void startStream(const HttpsPeer::Request &r)
{
    r.socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
    r.socket->flush();
}

// The pause runs the event loop, so the hub can read this piece before the next one is written.
// Without it, pieces meant to arrive apart could be joined.
void send(const HttpsPeer::Request &r, const QByteArray &bytes)
{
    r.socket->write(bytes);
    r.socket->flush();
    QTest::qWait(60);
}

// Builds one complete stream line. Both values go into the JSON unescaped, so they must hold no
// quotes or backslashes.
QByteArray comment(const QByteArray &name, const QByteArray &text)
{
    return "data: {\"from\":{\"name\":\"" + name + "\"},\"message\":\"" + text + "\"}\n";
}

} // namespace

class TestAudienceFacebook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageToStream();
    void videoLinkAndNumericPage();
    void streamLines();
    void endsWithRefusal();
    void reconnectDropsOldStream();
    void emptyFields();

private:
    TestAuthority m_authority;
    std::unique_ptr<HttpsPeer> m_peer;
    testsupport::MemorySettings m_settings;
};

void TestAudienceFacebook::initTestCase()
{
    QString why;
    m_peer = makeTrustedPeer<HttpsPeer>(m_authority, &why);
    QVERIFY2(m_peer, qPrintable(why));
    // Both services sit on the same port and differ by path alone; arg() fills in both places
    // marked %1.
    m_settings.values.insert(
        "audience/services",
        QStringLiteral("{\"facebookGraph\":\"https://127.0.0.1:%1/graph\",\"facebookStream\":\"https://127.0.0.1:%1/stream\"}")
            .arg(m_peer->serverPort()));
}

void TestAudienceFacebook::pageToStream()
{
    testsupport::LogLines log;
    log.taken();
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(150);
    m_peer->requests.clear();
    // The request below shows what is kept: the token without its spaces, and from the link only
    // "MyPage", without "/live" and the query.
    hub.connectFacebook(" " + kToken + " ", "https://www.facebook.com/MyPage/live?ref=x");
    QCOMPARE(hub.statusText(4), QStringLiteral("Looking for the live broadcast…"));
    QVERIFY(hub.isConnected(4));
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    QCOMPARE(r.target(), "/graph/MyPage/live_videos?broadcast_status=%5B%22LIVE%22%5D&fields=id&access_token=" + kToken.toUtf8());
    // No live video yet: asked again later.
    HttpsPeer::answer(r, 200, R"({"data":[]})");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(4).startsWith("No live broadcast on the page yet."); }, 5000));
    // This is the search repeated after the retry delay of 150 ms.
    QVERIFY(m_peer->next(&r));
    HttpsPeer::answer(r, 200, R"({"data":[{"id":"98765"}]})");
    QVERIFY(m_peer->next(&r));
    QCOMPARE(r.target(), "/stream/98765/live_comments?access_token=" + kToken.toUtf8()
                             + "&comment_rate=ten_per_second&fields=from%7Bname%7D%2Cmessage");
    QVERIFY(r.head.contains("\r\nAccept: text/event-stream\r\n"));
    // The status already says so although the peer has not answered the stream request yet.
    QCOMPARE(hub.statusText(4), QStringLiteral("Connected"));
    QVERIFY(log.taken().contains("Audience: Facebook chat: live video 98765"));
    startStream(r);
    send(r, comment("Ann", "hello"));
    QVERIFY(QTest::qWaitFor([&] { return hub.comments().size() == 1; }, 5000));
    QCOMPARE(hub.comments().first().author, QStringLiteral("Ann"));
    QCOMPARE(hub.comments().first().platform, 4);
    // The stream ends: the page's next live video is looked for.
    r.socket->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(4).startsWith("The broadcast ended. Looking"); }, 5000));
    QVERIFY(m_peer->next(&r));
    // The search goes back to the page, not to video 98765, whose stream has just ended.
    QVERIFY(r.target().startsWith("/graph/MyPage/live_videos?"));
    hub.disconnectFacebook();
    QVERIFY(!hub.isConnected(4));
    for (const QString &line : log.taken())
        QVERIFY(!line.contains("SECRET"));
}

void TestAudienceFacebook::videoLinkAndNumericPage()
{
    AudienceHub hub(&m_settings);
    m_peer->requests.clear();
    // A link to a video names it directly, so the first request goes to the stream without a
    // search on the page.
    hub.connectFacebook(kToken, "https://www.facebook.com/MyPage/videos/123456789/");
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    QVERIFY(r.target().startsWith("/stream/123456789/live_comments?"));
    // A bare number may be a page or a video. It is tried as a page first, and when the graph
    // answers 400 the same number is opened as a video. This call also replaces the connection
    // made above.
    hub.connectFacebook(kToken, "1122334455");
    QVERIFY(m_peer->next(&r));
    QVERIFY(r.target().startsWith("/graph/1122334455/live_videos?"));
    HttpsPeer::answer(r, 400, R"({"error":{"message":"not a page"}})", "Bad Request");
    QVERIFY(m_peer->next(&r));
    QVERIFY(r.target().startsWith("/stream/1122334455/live_comments?"));
    // Without a page kept, the end of the stream starts no search.
    startStream(r);
    r.socket->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(4) == "The broadcast ended."; }, 5000));
    QVERIFY(!hub.isConnected(4));
}

void TestAudienceFacebook::streamLines()
{
    AudienceHub hub(&m_settings);
    m_peer->requests.clear();
    hub.connectFacebook(kToken, "/videos/42");
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    startStream(r);
    const QByteArray split = comment("Bob", "split line");
    // The comment and event lines yield nothing. The first 20 bytes of the data line end inside
    // its JSON, right after {"name, so the hub has to keep them until the line's end arrives.
    send(r, ": keep-alive comment\nevent: comment\n" + split.left(20));
    QVERIFY(hub.comments().isEmpty());
    // Finishes Bob's line, then adds an empty line, a data line with spaces before it, another
    // data line and one with broken JSON. The broken one is skipped without stopping the stream,
    // which makes three comments.
    send(r, split.mid(20) + "\n   " + comment("Cy", "one") + comment("Di", "two") + "data: {not json\n");
    QVERIFY(QTest::qWaitFor([&] { return hub.comments().size() == 3; }, 5000));
    QCOMPARE(hub.comments().at(0).text, QStringLiteral("split line"));
    QCOMPARE(hub.comments().at(1).author, QStringLiteral("Cy"));
    QCOMPARE(hub.comments().at(2).author, QStringLiteral("Di"));
    // A line over 64 KiB without its end is dropped whole.
    send(r, "data: {\"from\":{\"name\":\"Big\"},\"message\":\"" + QByteArray(70 * 1024, 'x'));
    // The rest of the oversized line, up to its line end, must be dropped too. Reading resumes
    // with the next line, so the count goes from 3 to 4 with Ed and not with Big.
    send(r, "more\"}\n" + comment("Ed", "after"));
    QVERIFY(QTest::qWaitFor([&] { return hub.comments().size() == 4; }, 5000));
    QCOMPARE(hub.comments().last().author, QStringLiteral("Ed"));
    hub.disconnectFacebook();
}

void TestAudienceFacebook::endsWithRefusal()
{
    AudienceHub hub(&m_settings);
    m_peer->requests.clear();
    hub.connectFacebook(kToken, "/videos/43");
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    startStream(r);
    // A refusal comes as plain JSON, with neither the "data:" prefix nor a line end. Closing the
    // socket ends it, and the status then shows its message.
    send(r, R"({"error":{"message":"Token expired"}})");
    r.socket->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(4) == "Facebook refused: Token expired"; }, 5000));
}

void TestAudienceFacebook::reconnectDropsOldStream()
{
    AudienceHub hub(&m_settings);
    m_peer->requests.clear();
    hub.connectFacebook(kToken, "/videos/44");
    HttpsPeer::Request old;
    QVERIFY(m_peer->next(&old));
    startStream(old);
    hub.connectFacebook(kToken, "/videos/45");
    HttpsPeer::Request current;
    QVERIFY(m_peer->next(&current));
    // Attached after the second connect, so it counts only the changes that the old stream's late
    // data could cause.
    QSignalSpy status(&hub, &AudienceHub::statusChanged);
    send(old, comment("Old", "gone"));
    // Nothing is expected to happen, so there is no condition to wait for, only a fixed time.
    QTest::qWait(200);
    QCOMPARE(status.count(), 0);
    QVERIFY(hub.comments().isEmpty());
    QCOMPARE(hub.statusText(4), QStringLiteral("Connected"));
    hub.disconnectFacebook();
}

void TestAudienceFacebook::emptyFields()
{
    AudienceHub hub(&m_settings);
    // One missing field is enough for the request to enter both.
    hub.connectFacebook("", "MyPage");
    QCOMPARE(hub.statusText(4), QStringLiteral("Enter the access token and the page."));
}

QTEST_MAIN(TestAudienceFacebook)
#include "tst_audiencefacebook.moc"
