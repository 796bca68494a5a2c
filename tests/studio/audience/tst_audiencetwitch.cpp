/*
 * Runs the hub's Twitch chat reader against a local TLS server that speaks the server side of IRC.
 * join connects a hub, collects its login lines and returns the server's end of the connection,
 * through which a test writes raw chat lines. The tests then look at the comments, the
 * donationReceived signal and the status text. They cover channel names, the login, single chat
 * lines, lines that arrive in pieces and reconnecting. The hub takes the server's address from the
 * audience/services setting, filled in by initTestCase.
 */
#include "studio/audience/audiencehub.h"

#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"
#include "tlspeers.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace testpeers;

Q_DECLARE_METATYPE(QList<QVariantList>)

namespace {

// One donationReceived signal without its platform. The fields stand in the order of the signal's
// arguments, because the handler fills them by position.
struct Donation
{
    QString name, amount, message;
    double value = 0;
};

} // namespace

class TestAudienceTwitch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void channelNames_data();
    void channelNames();
    void loginAndPing();
    void lines_data();
    void lines();
    void partialAndOverlongLines();
    void retryAfterLoss();

private:
    // Connects the hub to the peer and returns the server socket once the login arrived.
    QSslSocket *join(AudienceHub *hub, const QString &channel, QByteArray *login);

    TestAuthority m_authority;
    std::unique_ptr<TlsPeer> m_peer;
    testsupport::MemorySettings m_settings;
};

void TestAudienceTwitch::initTestCase()
{
    QString why;
    m_peer = makeTrustedPeer<TlsPeer>(m_authority, &why);
    QVERIFY2(m_peer, qPrintable(why));
    m_settings.values.insert("audience/services",
                             QStringLiteral(R"({"twitchChat":"127.0.0.1:%1"})").arg(m_peer->serverPort()));
}

// The list of sockets is emptied first, so that its first entry is this hub's connection. The
// login has four lines (CAP, PASS, NICK, JOIN), hence the wait for four line ends. A missing
// connection gives null; an incomplete login still returns the socket, with whatever arrived in
// login, so a test that cares has to check the text.
QSslSocket *TestAudienceTwitch::join(AudienceHub *hub, const QString &channel, QByteArray *login)
{
    m_peer->sockets.clear();
    hub->connectTwitch(channel);
    if (!QTest::qWaitFor([&] { return !m_peer->sockets.isEmpty(); }, 10000))
        return nullptr;
    QSslSocket *server = m_peer->sockets.first();
    QByteArray data;
    QTest::qWaitFor(
        [&] {
            data += server->readAll();
            return data.count("\r\n") >= 4;
        },
        10000);
    *login = data;
    return server;
}

// The scheme, www, the host and a leading # are removed, and the rest is trimmed and put in lower
// case. What follows the channel in a link is kept, and a blank name means no channel.
void TestAudienceTwitch::channelNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("channel");
    QTest::newRow("secure link") << "https://twitch.tv/SomeOne" << "someone";
    QTest::newRow("www link") << "  https://www.twitch.tv/someone " << "someone";
    QTest::newRow("hash") << "#SomeOne" << "someone";
    QTest::newRow("sub-page stays") << "twitch.tv/someone/videos" << "someone/videos";
    QTest::newRow("blank") << "   " << "";
}

void TestAudienceTwitch::channelNames()
{
    QFETCH(QString, given);
    QFETCH(QString, channel);
    AudienceHub hub(&m_settings);
    QSignalSpy status(&hub, &AudienceHub::statusChanged);
    hub.connectTwitch(given);
    QCOMPARE(hub.twitchChannel(), channel);
    QCOMPARE(hub.isConnected(2), !channel.isEmpty());
    QCOMPARE(hub.statusText(2), channel.isEmpty() ? QString() : QStringLiteral("Connecting…"));
    // Connecting sends one status change, and a blank name does so too.
    QCOMPARE(status.count(), 1);
    hub.disconnectTwitch();
    QVERIFY(!hub.isConnected(2));
    QVERIFY(hub.statusText(2).isEmpty());
}

// The channel is given as "Chan" but has to be joined as #chan.
void TestAudienceTwitch::loginAndPing()
{
    testsupport::LogLines log;
    log.taken();
    AudienceHub hub(&m_settings);
    QByteArray login;
    QSslSocket *server = join(&hub, "Chan", &login);
    QVERIFY(server);
    static const QRegularExpression lines(
        "^CAP REQ :twitch\\.tv/tags twitch\\.tv/commands\\r\\nPASS KRANTOLVEX\\r\\nNICK justinfan(\\d{5})\\r\\n"
        "JOIN #chan\\r\\n$");
    const QRegularExpressionMatch m = lines.match(QString::fromUtf8(login));
    QVERIFY2(m.hasMatch(), login.constData());
    // The nickname ends in a five-digit number, which has to lie between 10000 and 89999.
    QVERIFY(m.captured(1).toInt() >= 10000 && m.captured(1).toInt() <= 89999);
    QCOMPARE(hub.statusText(2), QStringLiteral("Connected"));
    QVERIFY(log.taken().contains("Audience: Twitch chat: #chan"));
    server->write("PING :tmi.twitch.tv\r\n");
    QByteArray pong;
    QVERIFY(QTest::qWaitFor(
        [&] {
            pong += server->readAll();
            return pong.contains("\r\n");
        },
        5000));
    // The wait above ends at the first line end; after this pause the comparison also catches a
    // second reply.
    QTest::qWait(50);
    pong += server->readAll();
    QCOMPARE(pong, QByteArray("PONG :tmi.twitch.tv\r\n"));
}

void TestAudienceTwitch::lines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("comment"); // author, text; empty for none
    QTest::addColumn<QStringList>("donation"); // name, amount, message, value
    QTest::newRow("no tags") << QByteArray(":bob!bob@bob.tmi.twitch.tv PRIVMSG #chan :hello there")
                             << QStringList{"bob", "hello there"} << QStringList();
    // In IRC message tags "\s" stands for a space, so Bob\sB is shown as "Bob B".
    QTest::newRow("display name") << QByteArray("@badge-info=;display-name=Bob\\sB;id=1 :bob!bob@x PRIVMSG #chan :hi")
                                  << QStringList{"Bob B", "hi"} << QStringList();
    // With an empty display name the author is the nickname before the "!".
    QTest::newRow("empty display name") << QByteArray("@display-name=;id=1 :bob!bob@x PRIVMSG #chan :hi")
                                        << QStringList{"bob", "hi"} << QStringList();
    // A /me message is wrapped in \x01 characters and the word ACTION, and only the text between
    // them is shown. The literal is split in two because the A and C of ACTION are hex digits and
    // would otherwise be read as part of the \x01 escape.
    QTest::newRow("action") << QByteArray(":bob!bob@x PRIVMSG #chan :\x01" "ACTION waves\x01")
                            << QStringList{"bob", "waves"} << QStringList();
    // Cheering gives both a comment and a donation. The comment keeps the text as written, while
    // the donation's message loses the word Cheer100. The value is the bits divided by 100, so 100
    // bits count as 1.
    QTest::newRow("bits") << QByteArray("@bits=100;display-name=Ann :ann!ann@x PRIVMSG #chan :Cheer100 great show")
                          << QStringList{"Ann", "Cheer100 great show"}
                          << QStringList{"Ann", "100 Bits", "great show", "1"};
    // Subscription notices come as USERNOTICE and give a donation with value 0 but no comment,
    // even when the viewer wrote a text.
    QTest::newRow("resub") << QByteArray("@display-name=Ann;msg-id=resub;msg-param-cumulative-months=7 :tmi.twitch.tv "
                                         "USERNOTICE #chan :still here")
                           << QStringList() << QStringList{"Ann", "Subscribed for 7 months", "still here", "0"};
    // Without a display name the login tag names the giver, and a notice without text gives an
    // empty message.
    QTest::newRow("subgift") << QByteArray("@login=ann;msg-id=subgift;msg-param-recipient-display-name=Zed "
                                           ":tmi.twitch.tv USERNOTICE #chan")
                             << QStringList() << QStringList{"ann", "Gift subscription to Zed", "", "0"};
    QTest::newRow("sub") << QByteArray("@display-name=Ann;msg-id=sub :tmi.twitch.tv USERNOTICE #chan")
                         << QStringList() << QStringList{"Ann", "Subscription", "", "0"};
    QTest::newRow("mystery gift") << QByteArray("@display-name=Ann;msg-id=submysterygift;msg-param-mass-gift-count=5 "
                                                ":tmi.twitch.tv USERNOTICE #chan")
                                  << QStringList() << QStringList{"Ann", "5 gift subscriptions", "", "0"};
    // Other notices, like the server's numeric lines below, must produce neither a comment nor a
    // donation.
    QTest::newRow("raid ignored") << QByteArray("@display-name=Ann;msg-id=raid :tmi.twitch.tv USERNOTICE #chan")
                                  << QStringList() << QStringList();
    QTest::newRow("numeric ignored") << QByteArray(":tmi.twitch.tv 001 justinfan12345 :Welcome") << QStringList()
                                     << QStringList();
}

// Each row's line is followed by a chat message "end". Lines are handled in order, so once "end"
// shows up the line under test has been dealt with, and rows that expect nothing need no fixed
// pause. It also explains the counts: one comment when the row expects none, otherwise two.
void TestAudienceTwitch::lines()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, comment);
    QFETCH(QStringList, donation);
    AudienceHub hub(&m_settings);
    QList<Donation> donations;
    connect(&hub, &AudienceHub::donationReceived, this,
            [&](int platform, const QString &n, const QString &a, const QString &m, double v) {
                // Platform 2 is the number under which the hub reports Twitch.
                QCOMPARE(platform, 2);
                donations.append({n, a, m, v});
            });
    QByteArray login;
    QSslSocket *server = join(&hub, "chan", &login);
    QVERIFY(server);
    server->write(line + "\r\n:x!x@x PRIVMSG #chan :end\r\n");
    QVERIFY(QTest::qWaitFor([&] { return !hub.comments().isEmpty() && hub.comments().last().text == "end"; }, 5000));
    QCOMPARE(hub.comments().size(), comment.isEmpty() ? 1 : 2);
    if (!comment.isEmpty()) {
        QCOMPARE(hub.comments().first().platform, 2);
        QCOMPARE(hub.comments().first().author, comment.at(0));
        QCOMPARE(hub.comments().first().text, comment.at(1));
    }
    QCOMPARE(donations.size(), donation.isEmpty() ? 0 : 1);
    if (!donation.isEmpty()) {
        QCOMPARE(donations.first().name, donation.at(0));
        QCOMPARE(donations.first().amount, donation.at(1));
        QCOMPARE(donations.first().message, donation.at(2));
        QCOMPARE(donations.first().value, donation.at(3).toDouble());
    }
}

// Network data can be cut anywhere, so the hub has to keep an unfinished line until its end
// arrives, but not without limit.
void TestAudienceTwitch::partialAndOverlongLines()
{
    AudienceHub hub(&m_settings);
    QByteArray login;
    QSslSocket *server = join(&hub, "chan", &login);
    QVERIFY(server);
    server->write(":bob!b@x PRIVMSG #chan :hal");
    // Sends the first half on its own, so that the two halves do not travel as one piece.
    server->flush();
    QTest::qWait(150);
    QVERIFY(hub.comments().isEmpty());
    server->write("f way\r\n");
    QVERIFY(QTest::qWaitFor([&] { return hub.comments().size() == 1; }, 5000));
    QCOMPARE(hub.comments().first().text, QStringLiteral("half way"));

    // A line over 64 KiB without its end is dropped, with the rest of it.
    const QByteArray big = ":bob!b@x PRIVMSG #chan :" + QByteArray(70 * 1024, 'z');
    // 70 * 1024 is 71680 bytes, above the limit of 65536, and no line end among them.
    server->write(big);
    server->flush();
    QTest::qWait(200);
    // "tail" still belongs to the dropped line and must not be read as a new one. Its line end
    // closes the dropped line, and the next message is read normally.
    server->write("tail\r\n:bob!b@x PRIVMSG #chan :after\r\n");
    QVERIFY(QTest::qWaitFor([&] { return hub.comments().size() == 2; }, 5000));
    QTest::qWait(100);
    QCOMPARE(hub.comments().size(), 2);
    QCOMPARE(hub.comments().last().text, QStringLiteral("after"));
}

// A lost connection is not a disconnect: the hub still counts as connected while it waits and then
// joins again by itself.
void TestAudienceTwitch::retryAfterLoss()
{
    testsupport::LogLines log;
    AudienceHub hub(&m_settings);
    hub.setRetryDelay(300);
    QByteArray login;
    QSslSocket *server = join(&hub, "chan", &login);
    QVERIFY(server);
    // Emptied before the connection is cut, so that the next entry can only be the hub's new
    // attempt.
    m_peer->sockets.clear();
    server->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(2).startsWith("No connection: "); }, 5000));
    QVERIFY(hub.isConnected(2));
    QVERIFY(QTest::qWaitFor([&] { return !m_peer->sockets.isEmpty(); }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(2) == "Connected"; }, 5000));

    // A disconnect while the retry waits cancels it.
    server = m_peer->sockets.first();
    m_peer->sockets.clear();
    server->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&] { return hub.statusText(2).startsWith("No connection: "); }, 5000));
    hub.disconnectTwitch();
    // Twice the retry delay of 300, enough for a retry that was not cancelled to reach the peer.
    QTest::qWait(600);
    QVERIFY(m_peer->sockets.isEmpty());
    QVERIFY(!hub.isConnected(2));
    // The peer's port serves as the mark of the server address, which must not appear in the log.
    for (const QString &line : log.taken())
        QVERIFY(!line.contains(QString::number(m_peer->serverPort())));
}

QTEST_MAIN(TestAudienceTwitch)
#include "tst_audiencetwitch.moc"
