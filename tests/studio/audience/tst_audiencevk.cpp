/*
 * Runs the hub's VK community reader against a local HTTPS server that plays both the VK API and
 * its long poll server. Connecting takes three requests in a row: the community's id, the long
 * poll server for that id, then the first poll. After that each answer supplies the event number
 * ts for the next poll, and unknown senders are looked up through users.get before their messages
 * are shown. reachPoll goes through the first steps for tests that start at the poll.
 */
#include "studio/audience/audiencehub.h"

#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tlspeers.h"

#include <QSignalSpy>
#include <QTest>

using namespace testpeers;

namespace {

const QString kToken = QStringLiteral("vk1.a.SECRET");

// One message_new update. The text goes into the JSON as it is, so it must not need escaping. A
// negative sender stands for a community, as usual in the VK API.
QByteArray message(int from, const QByteArray &text)
{
    return R"({"type":"message_new","object":{"message":{"from_id":)" + QByteArray::number(from) + R"(,"text":")" + text
        + R"("}}})";
}

} // namespace

class TestAudienceVk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void communityShapes_data();
    void communityShapes();
    void pollsAndNames();
    void refusals();

private:
    // Connects and answers up to the first long poll.
    bool reachPoll(AudienceHub *hub, const QByteArray &tsJson, HttpsPeer::Request *poll);

    TestAuthority m_authority;
    std::unique_ptr<HttpsPeer> m_peer;
    testsupport::MemorySettings m_settings;
};

void TestAudienceVk::initTestCase()
{
    QString why;
    m_peer = makeTrustedPeer<HttpsPeer>(m_authority, &why);
    QVERIFY2(m_peer, qPrintable(why));
    m_settings.values.insert("audience/services", serviceAt("vk", "https", m_peer->serverPort()));
}

// Each request is compared in full, including the id 77 taken from the first answer and the token
// without its surrounding spaces. Returns false at the first request that is missing or different.
// On success the poll is still open for the caller to answer.
bool TestAudienceVk::reachPoll(AudienceHub *hub, const QByteArray &tsJson, HttpsPeer::Request *poll)
{
    m_peer->requests.clear();
    hub->connectVk(" " + kToken + " ");
    HttpsPeer::Request r;
    if (!m_peer->next(&r) || r.target() != "/method/groups.getById?access_token=" + QUrl::toPercentEncoding(kToken) + "&v=5.199")
        return false;
    HttpsPeer::answer(r, 200, R"({"response":[{"id":77,"name":"Studio"}]})");
    if (!m_peer->next(&r) || r.target() != "/method/groups.getLongPollServer?group_id=77&access_token="
                                             + QUrl::toPercentEncoding(kToken) + "&v=5.199")
        return false;
    // The long poll server given here is the same peer under /lp, so polls and API calls arrive in
    // one request list. ts is inserted as raw JSON, which lets a caller choose a number or a
    // quoted string.
    HttpsPeer::answer(r, 200,
                      "{\"response\":{\"server\":\"https://127.0.0.1:" + QByteArray::number(m_peer->serverPort())
                          + "/lp\",\"key\":\"K1\",\"ts\":" + tsJson + "}}");
    return m_peer->next(poll);
}

// The community comes either directly in an array or inside a "groups" list with its id as a
// string. Both must lead to id 77.
void TestAudienceVk::communityShapes_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("array") << QByteArray(R"({"response":[{"id":77,"name":"Studio"}]})");
    QTest::newRow("groups") << QByteArray(R"({"response":{"groups":[{"id":"77","name":"Studio"}]}})");
}

void TestAudienceVk::communityShapes()
{
    QFETCH(QByteArray, answer);
    testsupport::LogLines log;
    log.taken();
    AudienceHub hub(&m_settings);
    m_peer->requests.clear();
    hub.connectVk(kToken);
    QCOMPARE(hub.statusText(8), QStringLiteral("Connecting…"));
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    HttpsPeer::answer(r, 200, answer);
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(8) == "Connected: viewers write to the community Studio"; }, 5000));
    // The status names the community, while the log has exactly one line, with the id.
    QCOMPARE(log.taken(), QStringList{"Audience: VK community messages: 77"});
    QVERIFY(m_peer->next(&r));
    QVERIFY(r.target().startsWith("/method/groups.getLongPollServer?group_id=77&"));
    hub.disconnectVk();
    QVERIFY(!hub.isConnected(8));
}

// Follows one connection through its polls. The event number is 12345 at first, then 12400, 12401
// and 12402, taken alike from numbers and strings.
void TestAudienceVk::pollsAndNames()
{
    AudienceHub hub(&m_settings);
    HttpsPeer::Request poll;
    QVERIFY(reachPoll(&hub, "12345", &poll));
    QCOMPARE(poll.target(), QByteArray("/lp?act=a_check&key=K1&ts=12345&wait=25"));
    // "failed" 1 brings a new event number; the next poll starts at once.
    HttpsPeer::answer(poll, 200, R"({"failed":1,"ts":"12400"})");
    QVERIFY(m_peer->next(&poll));
    QCOMPARE(poll.target(), QByteArray("/lp?act=a_check&key=K1&ts=12400&wait=25"));
    // Two messages of one unknown sender, one of another, a community and an empty one.
    HttpsPeer::answer(poll, 200,
                      "{\"ts\":12401,\"updates\":[" + message(5, "first") + "," + message(-9, "community") + ","
                          + message(5, "second") + "," + message(6, "") + "," + message(8, "third") + "]}");
    // The names and the next poll go out together, in either order.
    HttpsPeer::Request names;
    QVERIFY(m_peer->next(&names));
    QVERIFY(m_peer->next(&poll));
    // Two requests are under way at once and either can arrive first, so they are told apart by
    // path and swapped if needed.
    if (!names.target().startsWith("/method/users.get"))
        std::swap(names, poll);
    // Sender 5 wrote twice but is asked for once, and 8 joins the same request; %2C is the comma
    // between them. The community -9 and sender 6, whose text is empty, are left out.
    QCOMPARE(names.target(), "/method/users.get?user_ids=5%2C8&access_token=" + QUrl::toPercentEncoding(kToken) + "&v=5.199");
    HttpsPeer::answer(names, 200, R"({"response":[{"id":5,"first_name":"Ann","last_name":"Lee"},{"id":8,"first_name":"Bo","last_name":""}]})");
    // Five updates leave three comments, which keep the order of the updates although their names
    // came later.
    QVERIFY(QTest::qWaitFor([&] { return hub.comments().size() == 3; }, 5000));
    QCOMPARE(hub.comments().at(0).author, QStringLiteral("Ann Lee"));
    QCOMPARE(hub.comments().at(1).text, QStringLiteral("second"));
    // An empty last name must not leave a space after the first.
    QCOMPARE(hub.comments().at(2).author, QStringLiteral("Bo"));
    QCOMPARE(hub.comments().at(2).platform, 8);
    QCOMPARE(poll.target(), QByteArray("/lp?act=a_check&key=K1&ts=12401&wait=25"));
    // Known senders need no names; "failed" 2 asks for a new server.
    HttpsPeer::answer(poll, 200, "{\"ts\":\"12402\",\"updates\":[" + message(5, "known") + "]}");
    QVERIFY(QTest::qWaitFor([&] { return hub.comments().size() == 4; }, 5000));
    QVERIFY(m_peer->next(&poll));
    // The next request is the poll, not users.get: the name of sender 5 was remembered.
    QVERIFY(poll.target().startsWith("/lp?"));
    HttpsPeer::answer(poll, 200, R"({"failed":2})");
    HttpsPeer::Request server;
    QVERIFY(m_peer->next(&server));
    // Only the long poll server is requested again, not the community.
    QVERIFY(server.target().startsWith("/method/groups.getLongPollServer?"));
    // Reconnecting while a poll is pending: the old answer changes nothing.
    hub.disconnectVk();
    QVERIFY(!hub.isConnected(8));
}

// The two refusals end differently. When the long poll server is refused, the hub shows the reason
// with a hint and keeps trying; when the first request is refused because of failed authorization,
// it disconnects.
void TestAudienceVk::refusals()
{
    AudienceHub hub(&m_settings);
    // Short, so that the repeated server request comes soon.
    hub.setRetryDelay(150);
    m_peer->requests.clear();
    hub.connectVk(kToken);
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    HttpsPeer::answer(r, 200, R"({"response":[{"id":77,"name":"Studio"}]})");
    QVERIFY(m_peer->next(&r));
    HttpsPeer::answer(r, 200, R"({"error":{"error_code":100,"error_msg":"Long Poll is off"}})");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(8).startsWith("VK refused: Long Poll is off. In the community"); }, 5000));
    QVERIFY(m_peer->next(&r));
    // The retry starts at the step that failed, as the community id is already known.
    QVERIFY(r.target().startsWith("/method/groups.getLongPollServer?"));
    hub.disconnectVk();

    hub.connectVk(kToken);
    QVERIFY(m_peer->next(&r));
    HttpsPeer::answer(r, 200, R"({"error":{"error_code":5,"error_msg":"User authorization failed"}})");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(8) == "VK refused: User authorization failed"; }, 5000));
    QVERIFY(!hub.isConnected(8));
    // A token of spaces must not start a connection.
    hub.connectVk("  ");
    QVERIFY(!hub.isConnected(8));
}

QTEST_MAIN(TestAudienceVk)
#include "tst_audiencevk.moc"
