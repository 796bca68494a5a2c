/*
 * Runs the hub's Telegram bot reader against a local HTTPS server that plays the Bot API. A
 * connection has two stages: a getMe request checks the token, then getUpdates long polls follow
 * one another, each with an offset that confirms the updates before it. connectBot takes a hub
 * through the first stage and hands over the first poll unanswered, so a test decides what happens
 * next. The other tests cover refused tokens, an unreachable server, failed polls and
 * disconnecting.
 */
#include "studio/audience/audiencehub.h"

#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tlspeers.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace testpeers;

namespace {

// The word SECRET is what the tests search for in log lines and status texts to make sure the
// token does not show up there.
const QByteArray kToken = "123456:SECRET-token";
const QByteArray kMe = R"({"ok":true,"result":{"id":1,"is_bot":true,"username":"studiobot"}})";

// The id is the update_id, which drives the offset. The sender is a whole JSON object, but fields
// is a bare list of pairs without braces, such as "text":"hello".
QByteArray message(int id, const QByteArray &from, const QByteArray &fields)
{
    return R"({"update_id":)" + QByteArray::number(id) + R"(,"message":{"from":)" + from + "," + fields + "}}";
}

} // namespace

class TestAudienceTelegram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void connectAndPoll();
    void refusedToken_data();
    void refusedToken();
    void unreachable();
    void failedPollKeepsStatus();
    void disconnectDuringPoll();
    void blankTokenDisconnects();

private:
    // Connects and answers the check; returns the first long poll.
    bool connectBot(AudienceHub *hub, HttpsPeer::Request *firstPoll);

    TestAuthority m_authority;
    std::unique_ptr<HttpsPeer> m_peer;
    testsupport::MemorySettings m_settings;
};

void TestAudienceTelegram::initTestCase()
{
    QString why;
    m_peer = makeTrustedPeer<HttpsPeer>(m_authority, &why);
    QVERIFY2(m_peer, qPrintable(why));
    m_settings.values.insert("audience/services", serviceAt("telegram", "https", m_peer->serverPort()));
}

// The token is passed with spaces around it, and the expected path shows that the hub trims it.
// Returns false when a request does not come or the check goes to another path. On success
// firstPoll is still open and must be answered, or the hub disconnected, by the caller.
bool TestAudienceTelegram::connectBot(AudienceHub *hub, HttpsPeer::Request *firstPoll)
{
    m_peer->requests.clear();
    hub->connectTelegram(QString::fromLatin1("  " + kToken + " "));
    HttpsPeer::Request check;
    if (!m_peer->next(&check) || check.target() != "/bot" + kToken + "/getMe")
        return false;
    HttpsPeer::answer(check, 200, kMe);
    return m_peer->next(firstPoll);
}

void TestAudienceTelegram::connectAndPoll()
{
    testsupport::LogLines log;
    log.taken();
    AudienceHub hub(&m_settings);
    QSignalSpy status(&hub, &AudienceHub::statusChanged);
    HttpsPeer::Request poll;
    QVERIFY(connectBot(&hub, &poll));
    // No wait is needed: the status is set before the first poll goes out, and connectBot returned
    // only once that poll had arrived.
    QCOMPARE(hub.statusText(7), QStringLiteral("Connected: viewers write to @studiobot"));
    QVERIFY(hub.isConnected(7));
    QCOMPARE(log.taken(), QStringList{"Audience: Telegram bot: @studiobot"});
    // In the Bot API a negative offset counts back from the end of the queue, so -1 asks for the
    // last update only. The encoded list at the end is ["message"].
    QCOMPARE(poll.target(), "/bot" + kToken + "/getUpdates?timeout=25&offset=-1&allowed_updates=%5B%22message%22%5D");
    QVERIFY(poll.head.startsWith("GET "));

    // The backlog moves the offset on and shows nothing.
    const QByteArray ann = R"({"id":5,"first_name":"Ann"})";
    // Three old messages with ids 5 to 7: the next offset is 7 + 1 = 8 and no comment appears.
    HttpsPeer::answer(poll, 200,
                      "{\"ok\":true,\"result\":[" + message(5, ann, R"("text":"old 1")") + ","
                          + message(6, ann, R"("text":"old 2")") + "," + message(7, ann, R"("text":"old 3")") + "]}");
    QVERIFY(m_peer->next(&poll));
    QVERIFY(poll.target().contains("offset=8&"));
    QVERIFY(hub.comments().isEmpty());

    // Five updates give three comments. A caption stands in for missing text, the /start command
    // is skipped, and update 14 has no message yet still moves the offset to 15. The name is the
    // first and last name, or the username if there is no first name.
    HttpsPeer::answer(
        poll, 200,
        "{\"ok\":true,\"result\":[" + message(10, ann, R"("text":"hello")") + ","
            + message(11, R"({"id":6,"first_name":"Bob","last_name":"Stone"})", R"("caption":"a photo")") + ","
            + message(12, R"({"id":7,"username":"zed"})", R"("text":"/start")") + ","
            + message(13, R"({"id":8,"username":"zed"})", R"("text":"from zed")") + R"(,{"update_id":14}]})");
    QVERIFY(m_peer->next(&poll));
    QVERIFY(poll.target().contains("offset=15&"));
    // The comments are already in the list when the next poll reaches the peer, so they can be
    // read without waiting.
    QCOMPARE(hub.comments().size(), 3);
    QCOMPARE(hub.comments().at(0).author, QStringLiteral("Ann"));
    QCOMPARE(hub.comments().at(0).platform, 7);
    QCOMPARE(hub.comments().at(1).author, QStringLiteral("Bob Stone"));
    QCOMPARE(hub.comments().at(1).text, QStringLiteral("a photo"));
    QCOMPARE(hub.comments().at(2).author, QStringLiteral("zed"));

    // Ids 10 and 12 in one answer: the offset is 13.
    HttpsPeer::answer(poll, 200, R"({"ok":true,"result":[{"update_id":20},{"update_id":22}]})");
    QVERIFY(m_peer->next(&poll));
    // Updates 20 and 22 carry no message but still count: the offset follows the highest id, 22 +
    // 1 = 23.
    QVERIFY(poll.target().contains("offset=23&"));
    hub.disconnectTelegram();
    // Covers the lines written since the connection was logged.
    for (const QString &line : log.taken())
        QVERIFY(!line.contains("SECRET"));
}

// A refusal comes either as an HTTP error or as a 200 answer whose body says "ok":false; both must
// end the same way.
void TestAudienceTelegram::refusedToken_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("401 with description") << 401 << QByteArray(R"({"ok":false,"error_code":401,"description":"Unauthorized"})");
    QTest::newRow("200 not ok") << 200 << QByteArray(R"({"ok":false})");
}

void TestAudienceTelegram::refusedToken()
{
    QFETCH(int, code);
    QFETCH(QByteArray, body);
    AudienceHub hub(&m_settings);
    m_peer->requests.clear();
    hub.connectTelegram(QString::fromLatin1(kToken));
    QCOMPARE(hub.statusText(7), QStringLiteral("Connecting…"));
    HttpsPeer::Request check;
    QVERIFY(m_peer->next(&check));
    HttpsPeer::answer(check, code, body, code == 200 ? "OK" : "Unauthorized");
    // A refused check ends the connection, and the status shows the hub's own sentence, not the
    // description from the answer.
    QVERIFY(QTest::qWaitFor([&] { return !hub.isConnected(7); }, 5000));
    QCOMPARE(hub.statusText(7), QStringLiteral("Telegram refused the bot token."));
}

void TestAudienceTelegram::unreachable()
{
    QTcpServer closed;
    // Listening for a moment yields a port number that was free; once the listener is closed, a
    // connection to it is refused.
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    testsupport::MemorySettings settings;
    settings.values.insert("audience/services", QStringLiteral("{\"telegram\":\"https://127.0.0.1:%1\"}").arg(port));
    AudienceHub hub(&settings);
    hub.connectTelegram(QString::fromLatin1(kToken));
    QVERIFY(QTest::qWaitFor([&] { return !hub.isConnected(7); }, 5000));
    QVERIFY2(hub.statusText(7).startsWith("No connection: "), qPrintable(hub.statusText(7)));
    // The token is part of the request path, so an error text that quoted the address would reveal
    // it.
    QVERIFY(!hub.statusText(7).contains("SECRET"));
}

// Once the token has been accepted, "ok":false on a poll is no longer taken as a refusal: the hub
// keeps its status and polls again after the retry delay.
void TestAudienceTelegram::failedPollKeepsStatus()
{
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(300);
    HttpsPeer::Request poll;
    QVERIFY(connectBot(&hub, &poll));
    const QString status = hub.statusText(7);
    HttpsPeer::answer(poll, 200, R"({"ok":false})");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(m_peer->next(&poll));
    // The delay is 300 ms; the lower bound of 250 leaves room for timer inaccuracy.
    QVERIFY(timer.elapsed() >= 250);
    QCOMPARE(hub.statusText(7), status);
    // The failed poll delivered no updates, so the offset has not moved.
    QVERIFY(poll.target().contains("offset=-1&"));
    hub.disconnectTelegram();
}

// A late answer must neither add a comment nor start a new poll.
void TestAudienceTelegram::disconnectDuringPoll()
{
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(100);
    HttpsPeer::Request poll;
    QVERIFY(connectBot(&hub, &poll));
    QSignalSpy comments(&hub, &AudienceHub::commentsChanged);
    hub.disconnectTelegram();
    QVERIFY(!hub.isConnected(7));
    QVERIFY(hub.statusText(7).isEmpty());
    HttpsPeer::answer(poll, 200,
                      "{\"ok\":true,\"result\":[" + message(30, R"({"first_name":"Late"})", R"("text":"late")") + "]}");
    // Three times the retry delay, so a retry that was still scheduled would show up as a request.
    QTest::qWait(300);
    QCOMPARE(comments.count(), 0);
    QVERIFY(m_peer->requests.isEmpty());
}

// A token of spaces is empty after trimming and acts as a disconnect, even while a poll is open.
void TestAudienceTelegram::blankTokenDisconnects()
{
    AudienceHub hub(&m_settings);
    HttpsPeer::Request poll;
    QVERIFY(connectBot(&hub, &poll));
    hub.connectTelegram("   ");
    QVERIFY(!hub.isConnected(7));
    QVERIFY(hub.statusText(7).isEmpty());
}

QTEST_MAIN(TestAudienceTelegram)
#include "tst_audiencetelegram.moc"
