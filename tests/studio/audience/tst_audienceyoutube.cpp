/*
 * Plays the YouTube service with a local HTTPS peer and checks how an AudienceHub behaves against
 * it. A test connects a link or id, takes the request the hub sent, compares its target and the
 * status text, answers with JSON and waits for the next request. The chain is channel lookup,
 * search for a live video, video details, then chat polls; a handle enters at the first step, a
 * channel id at the second and a video at the third. Peer, authority and settings are shared by
 * the test methods, so the peer's request list is cleared before a test connects its first hub to
 * it.
 */
#include "studio/audience/audiencehub.h"

#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tlspeers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace testpeers;

namespace {

// Carries a marker word that chatPages searches for in the log lines, while refusalsAndOffline
// looks for the whole key in a status text. Keep the two in step: with another word in the key the
// log check would pass without testing anything.
const QString kKey = QStringLiteral("AIzaSECRETKEY");

// Builds one chat message as compact JSON. The details object lands in the snippet under
// detailsName, for example superChatDetails; with an empty name it is left out even if details
// were passed.
QByteArray item(const QString &type, const QString &author, const QString &text, const QJsonObject &details = {},
                const QString &detailsName = {})
{
    QJsonObject snippet{{"type", type}, {"displayMessage", text}};
    if (!detailsName.isEmpty())
        snippet.insert(detailsName, details);
    return QJsonDocument(QJsonObject{{"snippet", snippet}, {"authorDetails", QJsonObject{{"displayName", author}}}})
        .toJson(QJsonDocument::Compact);
}

// Joins ready JSON items into one answer to a messages request. The extra text is pasted in as raw
// members ahead of the items, so it needs at least one member: an empty one would leave a comma
// right after the opening brace and break the JSON. The default announces a next page, so the
// following poll must carry its token.
QByteArray page(const QList<QByteArray> &items, const QByteArray &extra = R"("nextPageToken":"P2","pollingIntervalMillis":500)")
{
    QByteArray out = "{" + extra + ",\"items\":[";
    for (int i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out + "]}";
}

} // namespace

class TestAudienceYouTube : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void videoLinks_data();
    void videoLinks();
    void channels_data();
    void channels();
    void intervals_data();
    void intervals();
    void chatPages();
    void staleVideoReply();
    void broadcastEnds();
    void refusalsAndOffline();

private:
    // Not a slot, so Qt Test does not run it as a test of its own.
    bool connectVideo(AudienceHub *hub, HttpsPeer::Request *firstPoll);

    // Declared before the peer that is made from it, so it is destroyed after the peer.
    TestAuthority m_authority;
    std::unique_ptr<HttpsPeer> m_peer;
    testsupport::MemorySettings m_settings;
};

// Qt Test runs this once, ahead of the tests. The port is known only when the peer listens, so the
// address under audience/services is stored here; hubs given m_settings then send their requests
// to the peer.
void TestAudienceYouTube::initTestCase()
{
    QString why;
    m_peer = makeTrustedPeer<HttpsPeer>(m_authority, &why);
    QVERIFY2(m_peer, qPrintable(why));
    m_settings.values.insert("audience/services", serviceAt("youtube", "https", m_peer->serverPort()));
}

// Five ways to write one video. The rows share a single expected target in videoLinks, so what
// surrounds the id, such as t=3, si=1 or the blanks around the bare id, must be gone from the
// request.
void TestAudienceYouTube::videoLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("watch") << "https://www.youtube.com/watch?v=abcDEF12_-x&t=3";
    QTest::newRow("short link") << "https://youtu.be/abcDEF12_-x";
    QTest::newRow("live") << "https://www.youtube.com/live/abcDEF12_-x?si=1";
    QTest::newRow("shorts") << "https://youtube.com/shorts/abcDEF12_-x";
    QTest::newRow("bare id") << "  abcDEF12_-x ";
}

void TestAudienceYouTube::videoLinks()
{
    QFETCH(QString, link);
    AudienceHub hub(&m_settings);
    m_peer->requests.clear();
    // The blanks around the key must be trimmed, as the target compared below ends in the bare
    // key.
    hub.connectYouTube(" " + kKey + " ", link);
    QCOMPARE(hub.statusText(1), QStringLiteral("Connecting…"));
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    QCOMPARE(r.target(), QByteArray("/youtube/v3/videos?part=liveStreamingDetails&id=abcDEF12_-x&key=") + kKey.toUtf8());
    // Details without an activeLiveChatId mean a video with no chat. For a video given directly
    // the hub gives up then and no longer counts as connected, unlike a channel without a
    // broadcast.
    HttpsPeer::answer(r, 200, R"({"items":[{"liveStreamingDetails":{}}]})");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(1) == "This video has no live chat now."; }, 5000));
    QVERIFY(!hub.isConnected(1));
}

// The target column is the first request without the key. A handle or the last section of a link
// needs a lookup by forHandle, with the @ sent as %40 and a trailing slash dropped; a channel id
// goes straight to the search.
void TestAudienceYouTube::channels_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("handle") << "https://www.youtube.com/@Some.Name/"
                            << QByteArray("/youtube/v3/channels?part=id&forHandle=%40Some.Name&key=");
    QTest::newRow("last section") << "https://www.youtube.com/c/someone"
                                  << QByteArray("/youtube/v3/channels?part=id&forHandle=%40someone&key=");
    QTest::newRow("channel id") << "https://www.youtube.com/channel/UCabcdefghijklmnopqrstuv"
                                << QByteArray("/youtube/v3/search?part=id&channelId=UCabcdefghijklmnopqrstuv&eventType=live"
                                              "&type=video&key=");
}

void TestAudienceYouTube::channels()
{
    QFETCH(QString, link);
    QFETCH(QByteArray, target);
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(200);
    m_peer->requests.clear();
    hub.connectYouTube(kKey, link);
    // A channel counts as connected from the start, before anything has been answered.
    QVERIFY(hub.isConnected(1));
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    QCOMPARE(r.target(), target + kKey.toUtf8());
    // Rows with a handle have one more step: the lookup gives the channel id, which the search
    // then uses. The row with a channel id already holds its search request in r and skips this
    // block.
    if (target.contains("/channels")) {
        QCOMPARE(hub.statusText(1), QStringLiteral("Looking for the channel…"));
        HttpsPeer::answer(r, 200, R"({"items":[{"id":"UCabcdefghijklmnopqrstuv"}]})");
        QVERIFY(m_peer->next(&r));
        QVERIFY(r.target().startsWith("/youtube/v3/search?part=id&channelId=UCabcdefghijklmnopqrstuv&"));
    }
    QCOMPARE(hub.statusText(1), QStringLiteral("Looking for the live broadcast…"));
    // No live video yet: looked for again later.
    HttpsPeer::answer(r, 200, R"({"items":[]})");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(1).startsWith("No live broadcast"); }, 5000));
    // This request comes without a new connect call: the hub repeats the search by itself after
    // the retry delay of 200 ms set above.
    QVERIFY(m_peer->next(&r));
    QVERIFY(r.target().startsWith("/youtube/v3/search?"));
    HttpsPeer::answer(r, 200, R"({"items":[{"id":{"videoId":"LIVEVIDEO01"}}]})");
    QVERIFY(m_peer->next(&r));
    QVERIFY(r.target().startsWith("/youtube/v3/videos?part=liveStreamingDetails&id=LIVEVIDEO01&"));
    // The video request is still unanswered here, so this also covers a disconnect in the middle
    // of the chain.
    hub.disconnectYouTube();
    QVERIFY(!hub.isConnected(1));
}

// The service's hint is held between 2000 and 30000 ms: 500 becomes 2000, 60000 becomes 30000 and
// 7000 stays. A missing hint or one sent as text, even a numeric one, gives 5000.
void TestAudienceYouTube::intervals_data()
{
    QTest::addColumn<QJsonValue>("hint");
    QTest::addColumn<int>("ms");
    QTest::newRow("500") << QJsonValue(500) << 2000;
    QTest::newRow("60000") << QJsonValue(60000) << 30000;
    QTest::newRow("missing") << QJsonValue() << 5000;
    QTest::newRow("text") << QJsonValue("800") << 5000;
    QTest::newRow("7000") << QJsonValue(7000) << 7000;
}

void TestAudienceYouTube::intervals()
{
    QFETCH(QJsonValue, hint);
    QFETCH(int, ms);
    QCOMPARE(AudienceHub::youTubeInterval(hint), ms);
}

// Takes the hub from a bare video id to its first chat poll, which is handed back unanswered so
// that the caller chooses the reply. It returns false when a request does not arrive, since
// QVERIFY cannot be used in a function that returns a value; callers wrap the call in QVERIFY.
bool TestAudienceYouTube::connectVideo(AudienceHub *hub, HttpsPeer::Request *firstPoll)
{
    m_peer->requests.clear();
    hub->connectYouTube(kKey, "abcDEF12_-x");
    HttpsPeer::Request r;
    if (!m_peer->next(&r))
        return false;
    HttpsPeer::answer(r, 200, R"({"items":[{"liveStreamingDetails":{"activeLiveChatId":"CHAT1"}}]})");
    return m_peer->next(firstPoll);
}

void TestAudienceYouTube::chatPages()
{
    testsupport::LogLines log;
    // Drops the lines logged so far, so that the comparison below sees what this connection logged
    // and nothing else.
    log.taken();
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(50);
    QList<QStringList> donations;
    // A failed comparison in here leaves only the lambda, but Qt Test still marks the test as
    // failed.
    connect(&hub, &AudienceHub::donationReceived, this,
            [&](int platform, const QString &n, const QString &a, const QString &m, double v) {
                QCOMPARE(platform, 1);
                donations.append({n, a, m, QString::number(v)});
            });
    HttpsPeer::Request poll;
    QVERIFY(connectVideo(&hub, &poll));
    QCOMPARE(hub.statusText(1), QStringLiteral("Connected"));
    QCOMPARE(log.taken(), QStringList{"Audience: YouTube chat: Connected"});
    QCOMPARE(poll.target(), QByteArray("/youtube/v3/liveChat/messages?liveChatId=CHAT1&part=snippet%2CauthorDetails"
                                       "&maxResults=200&key=")
                                + kKey.toUtf8());
    // The first page: its last 20 messages, no donations.
    QList<QByteArray> first;
    // The page has 35 items, m0 to m33 and one paid message. Its last 20 begin at item 15, so m15
    // to m33 become comments, which makes 19, and the paid message is neither a comment nor a
    // donation.
    for (int i = 0; i < 34; ++i)
        first << item("textMessageEvent", "a", QStringLiteral("m%1").arg(i));
    first << item("superChatEvent", "rich", "paid", QJsonObject{{"amountMicros", "5000000"}, {"amountDisplayString", "$5.00"}},
                  "superChatDetails");
    HttpsPeer::answer(poll, 200, page(first));
    QVERIFY(m_peer->next(&poll));
    QCOMPARE(hub.comments().size(), 19);
    QCOMPARE(hub.comments().first().text, QStringLiteral("m15"));
    QVERIFY(donations.isEmpty());
    QVERIFY(poll.target().endsWith("&pageToken=P2"));

    // Later pages announce donations; paid messages are never comments.
    HttpsPeer::answer(
        poll, 200,
        page({item("superChatEvent", "rich", "paid", QJsonObject{{"amountMicros", "5000000"}, {"amountDisplayString", "$5.00"}, {"userComment", "hi"}},
                   "superChatDetails"),
              item("superStickerEvent", "st", "sticker", QJsonObject{{"amountMicros", 7}, {"amountDisplayString", "€1"}},
                   "superStickerDetails"),
              item("newSponsorEvent", "newbie", "Welcome!"),
              item("memberMilestoneChatEvent", "old", "a year", QJsonObject{{"memberMonth", 12}, {"userComment", "a year"}},
                   "memberMilestoneChatDetails"),
              item("membershipGiftingEvent", "giver", "", QJsonObject{{"giftMembershipsCount", 5}},
                   "membershipGiftingDetails")},
             R"("pollingIntervalMillis":500)"));
    // The second page named no next page, so the hub must forget P2 and not send the old token
    // again.
    QVERIFY(m_peer->next(&poll));
    QVERIFY(!poll.target().contains("pageToken"));
    // The 19 comments from before plus two: the new member's and the milestone's texts are kept as
    // comments, while the paid message, the sticker and the gift are not.
    QCOMPARE(hub.comments().size(), 21);
    QCOMPARE(hub.comments().at(19).text, QStringLiteral("Welcome!"));
    QCOMPARE(hub.comments().at(20).text, QStringLiteral("a year"));
    // Each row is name, amount text, message and value. The micros sent as text, 5000000, give 5.
    // The sticker sends them as a JSON number and gets 0; had the 7 been read, the text would be
    // 7e-06. A paid message takes its text from userComment, not from displayMessage.
    const QList<QStringList> expected{{"rich", "$5.00", "hi", "5"},
                                      {"st", "€1", "", "0"},
                                      {"newbie", "New member", "", "0"},
                                      {"old", "Member for 12 months", "a year", "0"},
                                      {"giver", "5 gifted memberships", "", "0"}};
    QCOMPARE(donations, expected);
    hub.disconnectYouTube();
    for (const QString &line : log.taken())
        QVERIFY(!line.contains("SECRET"));
}

// Requests are held open across a change of video, so their answers arrive when the hub already
// wants another one. An answer must count only for the connection that asked for it.
void TestAudienceYouTube::staleVideoReply()
{
    AudienceHub hub(&m_settings);
    QSignalSpy status(&hub, &AudienceHub::statusChanged);
    m_peer->requests.clear();
    hub.connectYouTube(kKey, "firstVIDEO1");
    HttpsPeer::Request a;
    QVERIFY(m_peer->next(&a));
    hub.connectYouTube(kKey, "secondVIDEO");
    HttpsPeer::Request b;
    QVERIFY(m_peer->next(&b));
    // Forgets the signals of the two connect calls; from here on a signal could only come from the
    // late answer.
    status.clear();
    // The answer for the first video arrives late: nothing changes, no poll starts.
    HttpsPeer::answer(a, 200, R"({"items":[{"liveStreamingDetails":{"activeLiveChatId":"OLDCHAT"}}]})");
    QTest::qWait(300);
    QCOMPARE(status.count(), 0);
    QCOMPARE(hub.statusText(1), QStringLiteral("Connecting…"));
    QVERIFY(m_peer->requests.isEmpty());
    HttpsPeer::answer(b, 200, R"({"items":[{"liveStreamingDetails":{"activeLiveChatId":"NEWCHAT"}}]})");
    HttpsPeer::Request poll;
    QVERIFY(m_peer->next(&poll));
    QVERIFY(poll.target().contains("liveChatId=NEWCHAT&"));

    // Another video while a messages request runs: its answer is dropped and starts no timer.
    hub.connectYouTube(kKey, "thirdVIDEO1");
    HttpsPeer::Request c;
    QVERIFY(m_peer->next(&c));
    // The page holds a message that would become a comment if the hub still accepted this answer.
    // The request for the third video stays unanswered, so a new request in the wait that follows
    // could only be a stray poll.
    HttpsPeer::answer(poll, 200, page({item("textMessageEvent", "a", "late")}));
    QTest::qWait(300);
    QVERIFY(hub.comments().isEmpty());
    QVERIFY(m_peer->requests.isEmpty());
    hub.disconnectYouTube();
}

// Connects by channel rather than by video, which decides what follows the end of a chat: the hub
// stays connected and searches the channel for its next broadcast.
void TestAudienceYouTube::broadcastEnds()
{
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(100);
    m_peer->requests.clear();
    hub.connectYouTube(kKey, "UCabcdefghijklmnopqrstuv");
    HttpsPeer::Request r;
    QVERIFY(m_peer->next(&r));
    HttpsPeer::answer(r, 200, R"({"items":[{"id":{"videoId":"LIVEVIDEO01"}}]})");
    QVERIFY(m_peer->next(&r));
    HttpsPeer::answer(r, 200, R"({"items":[{"liveStreamingDetails":{"activeLiveChatId":"C"}}]})");
    QVERIFY(m_peer->next(&r));
    // The same status code as the quota refusal in refusalsAndOffline. Only the message differs,
    // and here it must lead to the text about the ended broadcast.
    HttpsPeer::answer(r, 403, R"({"error":{"message":"The live chat is no longer live."}})", "Forbidden");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(1).startsWith("The broadcast ended."); }, 5000));
    QVERIFY(hub.isConnected(1));
    QVERIFY(m_peer->next(&r));
    QVERIFY(r.target().startsWith("/youtube/v3/search?part=id&channelId=UCabcdefghijklmnopqrstuv&"));
    hub.disconnectYouTube();
}

void TestAudienceYouTube::refusalsAndOffline()
{
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(100);
    HttpsPeer::Request poll;
    QVERIFY(connectVideo(&hub, &poll));
    HttpsPeer::answer(poll, 403, R"({"error":{"message":"quota"}})", "Forbidden");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(1) == "YouTube refused: quota"; }, 5000));
    QVERIFY(m_peer->next(&poll)); // a video given directly keeps polling
    QVERIFY(poll.target().contains("liveChatId=CHAT1&"));
    hub.disconnectYouTube();

    // Listening for a moment and closing again gives a port number that was free just now, so the
    // connection attempt is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    testsupport::MemorySettings offline;
    offline.values.insert("audience/services", QStringLiteral("{\"youtube\":\"https://127.0.0.1:%1\"}").arg(port));
    AudienceHub away(&offline);
    away.connectYouTube(kKey, "abcDEF12_-x");
    QVERIFY(QTest::qWaitFor([&] { return away.statusText(1).startsWith("No connection: "); }, 5000));
    // The key is part of the request address, so an error text that quotes the address would show
    // it.
    QVERIFY(!away.statusText(1).contains(kKey));
    // Empty input is refused at once, with no request to wait for. The text depends on what is
    // missing: without a key it asks for the live video, and with a key but a blank link for the
    // channel.
    away.connectYouTube("", "abcDEF12_-x");
    QCOMPARE(away.statusText(1), QStringLiteral("Enter the API key and the live video."));
    away.connectYouTube(kKey, "  ");
    QCOMPARE(away.statusText(1), QStringLiteral("Enter the API key and the channel."));
}

// The class with Q_OBJECT stands in a .cpp file, so its moc output has to be included after it;
// otherwise its meta-object code is not linked in.
QTEST_MAIN(TestAudienceYouTube)
#include "tst_audienceyoutube.moc"
