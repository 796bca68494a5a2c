/*
 * Runs the hub's Rumble reader against a local HTTPS server that plays the Live Stream API. The
 * hub finds that server through the audience/services setting, which initTestCase fills in before
 * a test builds a hub. Each exchange goes the same way: the hub sends a request, the test takes it
 * from the peer and answers it, then waits for the status text, comments or donations to change.
 * The peer is shared by the tests, so each one clears its request list before connecting.
 */
#include "studio/audience/audiencehub.h"

#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tlspeers.h"

#include <QSignalSpy>
#include <QTest>

using namespace testpeers;

namespace {

// Both arguments are JSON objects already joined with commas and go in unchanged. An empty
// argument gives an empty list: stream(hi, "") has one message and "recent_rants":[].
QByteArray stream(const QByteArray &messages, const QByteArray &rants)
{
    return R"({"livestreams":[{"chat":{"recent_messages":[)" + messages + R"(],"recent_rants":[)" + rants + "]}}]}";
}

} // namespace

class TestAudienceRumble : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addresses_data();
    void addresses();
    void backlogMessagesAndRants();

private:
    // Needs the peer's port, so it works only after initTestCase. The key contains SECRET, which
    // the backlog test looks for in the status text after a failure.
    QString address() const
    {
        return QStringLiteral("https://127.0.0.1:%1/-livestream-api/get-data?key=SECRETKEY").arg(m_peer->serverPort());
    }

    // Declared before m_peer, which is made from it, so the peer is destroyed first.
    TestAuthority m_authority;
    std::unique_ptr<HttpsPeer> m_peer;
    testsupport::MemorySettings m_settings;
};

// Qt Test calls this before the other slots and skips them if it fails, so they use m_peer without
// a null check.
void TestAudienceRumble::initTestCase()
{
    QString why;
    m_peer = makeTrustedPeer<HttpsPeer>(m_authority, &why);
    QVERIFY2(m_peer, qPrintable(why));
    m_settings.values.insert("audience/services",
                             QStringLiteral("{\"rumbleHost\":\"127.0.0.1:%1\"}").arg(m_peer->serverPort()));
}

void TestAudienceRumble::addresses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("connects");
    QTest::newRow("with spaces") << "spaces" << true;
    QTest::newRow("plain http") << "http" << false;
    QTest::newRow("other site") << "other" << false;
}

// An accepted address counts as connected at once, before an answer arrives; a refused one leaves
// the hub disconnected with a hint in the status. Platform 6 is the number under which the hub
// reports Rumble.
void TestAudienceRumble::addresses()
{
    QFETCH(QString, kind);
    QFETCH(bool, connects);
    AudienceHub hub(&m_settings);
    QString given = address();
    if (kind == "spaces")
        given = "  " + given + " ";
    else if (kind == "http")
        given.replace("https://", "http://");
    else
        given.replace("127.0.0.1", "example.org");
    m_peer->requests.clear();
    hub.connectRumble(given);
    QCOMPARE(hub.isConnected(6), connects);
    QCOMPARE(hub.statusText(6), connects ? QStringLiteral("Connecting…")
                                         : QStringLiteral("Paste the Live Stream API address from your Rumble account."));
    if (connects) {
        HttpsPeer::Request r;
        QVERIFY(m_peer->next(&r));
        // The spaces around the pasted address are gone, while its path and query arrive
        // unchanged.
        QCOMPARE(r.target(), QByteArray("/-livestream-api/get-data?key=SECRETKEY"));
    }
    hub.disconnectRumble();
}

void TestAudienceRumble::backlogMessagesAndRants()
{
    testsupport::LogLines log;
    log.taken();
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(100000); // polls only when the test asks
    QList<QStringList> donations;
    connect(&hub, &AudienceHub::donationReceived, this,
            [&](int platform, const QString &n, const QString &a, const QString &m, double v) {
                QCOMPARE(platform, 6);
                // The value becomes text so that a whole donation fits in one string list: 5.0 is
                // stored as "5".
                donations.append({n, a, m, QString::number(v)});
            });
    QSignalSpy status(&hub, &AudienceHub::statusChanged);
    m_peer->requests.clear();
    hub.connectRumble(address());
    HttpsPeer::Request r;
    // A failure before the first good answer keeps the backlog skipped.
    QVERIFY(m_peer->next(&r));
    HttpsPeer::answer(r, 503, "down", "Service Unavailable");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(6).startsWith("No connection: "); }, 5000));
    // The key is part of the requested address, so an error text that quoted the address would
    // show it.
    QVERIFY(!hub.statusText(6).contains("SECRET"));
    const QByteArray old = R"({"username":"old","text":"before","created_on":"t0"})";
    const QByteArray oldRant = R"({"username":"rich","text":"early","created_on":"t0","amount_dollars":2})";
    hub.pollRumble();
    QVERIFY(m_peer->next(&r));
    // The first good answer only marks what is already there as seen: one message and one rant go
    // in, no comment and no donation come out.
    HttpsPeer::answer(r, 200, stream(old, oldRant));
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(6) == "Connected"; }, 5000));
    QVERIFY(hub.comments().isEmpty());
    QVERIFY(donations.isEmpty());

    hub.pollRumble();
    QVERIFY(m_peer->next(&r));
    const QByteArray hi = R"({"username":"ann","text":"hi","created_on":"t1"})";
    const QByteArray hiLater = R"({"username":"ann","text":"hi","created_on":"t2"})";
    const QByteArray rant = R"({"username":"fan","text":"go!","created_on":"t1","amount_dollars":5})";
    const QByteArray freeRant = R"({"username":"odd","text":"?","created_on":"t1"})";
    // Entries already seen are skipped, and created_on is part of what tells them apart. Of the
    // four messages, old was seen before and the second hi repeats the first, so hi and hiLater
    // remain. Of the three rants, oldRant was seen, so rant and freeRant remain; freeRant has no
    // amount and is reported as $0.00.
    HttpsPeer::answer(r, 200, stream(old + "," + hi + "," + hi + "," + hiLater, oldRant + "," + rant + "," + freeRant));
    QVERIFY(QTest::qWaitFor([&] { return hub.comments().size() == 2; }, 5000));
    // The wait above ends as soon as there are two comments; this pause gives a surplus one time
    // to appear.
    QTest::qWait(50);
    QCOMPARE(hub.comments().size(), 2);
    QCOMPARE(hub.comments().at(0).author, QStringLiteral("ann"));
    QCOMPARE(hub.comments().at(0).platform, 6);
    QCOMPARE(donations, (QList<QStringList>{{"fan", "$5.00", "go!", "5"}, {"odd", "$0.00", "?", "0"}}));

    // The stream ends and starts again: one status change each way.
    status.clear();
    hub.pollRumble();
    QVERIFY(m_peer->next(&r));
    HttpsPeer::answer(r, 200, R"({"livestreams":[]})");
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(6) == "No live broadcast on the channel yet."; }, 5000));
    hub.pollRumble();
    QVERIFY(m_peer->next(&r));
    HttpsPeer::answer(r, 200, stream(hi, ""));
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(6) == "Connected"; }, 5000));
    QCOMPARE(status.count(), 2);
    // Nothing in the whole run, the 503 answer included, may have written a log line.
    QVERIFY(log.taken().isEmpty());
    hub.disconnectRumble();
    QVERIFY(!hub.isConnected(6));
}

QTEST_MAIN(TestAudienceRumble)
#include "tst_audiencerumble.moc"
