/*
 * Tests the hub's own logic without a chat service: incoming comments, the poll, what is on air,
 * the look and the texts it hands out. addComment drops a text, counts it as a vote or stores it;
 * setAir then puts a stored comment or another page on air, and overlaySource carries that page as
 * text. takeOffAir only starts the exit, and the page goes when its delay has passed. Hubs built
 * with null settings run on defaults, while MemorySettings lets a test prepare stored values or
 * see what was saved. Signal spies check that listeners hear of real changes and not of refused
 * calls.
 */
#include "studio/audience/audiencehub.h"

#include "tests/support/loglines.h"
#include "tests/support/memorysettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using testsupport::MemorySettings;

class TestAudienceHub : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndSettings();
    void addComment_data();
    void addComment();
    void blockedWords();
    void questions_data();
    void questions();
    void the301stComment();
    void openPoll_data();
    void openPoll();
    void pollRounds();
    void airStamps();
    void exitDelays_data();
    void exitDelays();
    void hidingTakesOff();
    void setLookClamps();
    void chatJson();
    void overlaySource();
    void networkErrorText();
    void olderNames();
};

void TestAudienceHub::defaultsAndSettings()
{
    AudienceHub plain(nullptr);
    QCOMPARE(plain.question(), QStringLiteral("Who will win?"));
    QCOMPARE(plain.options(), (QStringList{"Team A", "Team B", "Draw"}));
    QCOMPARE(plain.votes(), (QList<int>{0, 0, 0}));
    QVERIFY(!plain.pollOpen());
    QCOMPARE(plain.entrance(), -1);

    MemorySettings settings;
    // Stored values are cleaned on loading: look 9 is lowered to 5 and place -2 is raised to 0.
    // The blocked words are split at commas, trimmed and put in lower case, the options are split
    // at line ends, and empty pieces are left out of both.
    settings.values = {{"social/look", 9},
                       {"social/place", -2},
                       {"social/entrance", 3},
                       {"social/blocked", " Spam,,EGGS , "},
                       {"audience/question", "Best?"},
                       {"audience/options", "One\n\nTwo\nThree"},
                       {"audience/commentsOpen", false}};
    AudienceHub hub(&settings);
    QCOMPARE(hub.look(), 5);
    QCOMPARE(hub.place(), 0);
    QCOMPARE(hub.entrance(), 3);
    QCOMPARE(hub.blockedWords(), (QStringList{"spam", "eggs"}));
    QCOMPARE(hub.question(), QStringLiteral("Best?"));
    QCOMPARE(hub.options(), (QStringList{"One", "Two", "Three"}));
    QVERIFY(!hub.commentsOpen());
}

// An empty storedText marks a row in which nothing may be stored, because the text was blank or
// was taken as a vote.
void TestAudienceHub::addComment_data()
{
    QTest::addColumn<bool>("pollOpen");
    QTest::addColumn<int>("platform");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("storedAuthor");
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<QList<int>>("votes");

    // Three zeros fit the rows with a closed poll too, as a hub without settings starts with three
    // default options.
    const QList<int> none{0, 0, 0};
    const QString longText = QString(500, QLatin1Char('x'));
    QTest::newRow("spaces only") << false << 1 << "a" << "   \t " << "" << "" << none;
    QTest::newRow("Guest") << false << 1 << "   " << "hi" << "Guest" << "hi" << none;
    // The leading spaces go before the cut; otherwise only 298 of the 300 characters would be x.
    QTest::newRow("cut to 300") << false << 1 << "a" << ("  " + longText) << "a" << longText.left(300) << none;
    QTest::newRow("author cut to 40") << false << 2 << QString(60, 'n') << "hi" << QString(40, 'n') << "hi" << none;
    QTest::newRow("runs collapsed") << false << 1 << " a  b " << " x \n y " << "a b" << "x y" << none;
    // Viewers count options from 1, so "2" raises the vote at index 1. A leading # or ! and outer
    // spaces make no difference.
    QTest::newRow("vote 2") << true << 1 << "a" << "2" << "" << "" << QList<int>{0, 1, 0};
    QTest::newRow("vote #2") << true << 1 << "a" << "#2" << "" << "" << QList<int>{0, 1, 0};
    QTest::newRow("vote !2") << true << 1 << "a" << " !2 " << "" << "" << QList<int>{0, 1, 0};
    // A 5 is still read as a vote although this poll has three options, so it is neither counted
    // nor stored. A 7 is more than the six options a poll can hold and stays an ordinary comment.
    QTest::newRow("vote 5 beyond options") << true << 1 << "a" << "5" << "" << "" << none;
    QTest::newRow("7 is a comment") << true << 1 << "a" << "7" << "a" << "7" << none;
    QTest::newRow("2 while closed") << false << 1 << "a" << "2" << "a" << "2" << none;
}

void TestAudienceHub::addComment()
{
    QFETCH(bool, pollOpen);
    QFETCH(int, platform);
    QFETCH(QString, author);
    QFETCH(QString, text);
    QFETCH(QString, storedAuthor);
    QFETCH(QString, storedText);
    QFETCH(QList<int>, votes);
    AudienceHub hub(nullptr);
    if (pollOpen)
        hub.openPoll("Q", {"A", "B", "C"});
    QSignalSpy changed(&hub, &AudienceHub::commentsChanged);
    hub.addComment(platform, author, text);
    QCOMPARE(hub.votes(), votes);
    // Neither a vote nor a blank text may announce a change in the comments.
    if (storedText.isEmpty()) {
        QVERIFY(hub.comments().isEmpty());
        QCOMPARE(changed.count(), 0);
        return;
    }
    QCOMPARE(hub.comments().size(), 1);
    const AudienceComment &c = hub.comments().first();
    QCOMPARE(c.author, storedAuthor);
    QCOMPARE(c.text, storedText);
    QCOMPARE(c.platform, platform);
    // Ids start at 1, not 0.
    QCOMPARE(c.id, quint64(1));
    QVERIFY(!c.shown && !c.hidden);
    QCOMPARE(changed.count(), 1);
}

void TestAudienceHub::blockedWords()
{
    MemorySettings settings;
    AudienceHub hub(&settings);
    // Words are trimmed and put in lower case before they are saved, and blank ones are dropped.
    hub.setBlockedWords({" SPAM ", "", "  "});
    QCOMPARE(settings.values.value("social/blocked").toString(), QStringLiteral("spam"));
    QSignalSpy changed(&hub, &AudienceHub::commentsChanged);
    // Matching ignores case and also finds the word inside a longer one, so "antispammer" is
    // blocked as well. Blocked comments raise blockedCount but send no signal.
    hub.addComment(1, "a", "Buy SpAm now");
    hub.addComment(1, "a", "antispammer here");
    QCOMPARE(hub.blockedCount(), 2);
    QCOMPARE(changed.count(), 0);
    hub.addComment(1, "a", "fine");
    QCOMPARE(hub.comments().size(), 1);

    // The same author votes once per platform, again on another.
    hub.openPoll("Q", {"A", "B", "C"});
    hub.addComment(1, "Ann", "2");
    // Refused as Ann's second vote on platform 1, while her vote on platform 2 counts, which gives
    // {0, 2, 0}. The refused vote is not stored as a comment either.
    hub.addComment(1, "Ann", "3");
    hub.addComment(2, "Ann", "2");
    QCOMPARE(hub.votes(), (QList<int>{0, 2, 0}));
    QCOMPARE(hub.comments().size(), 1);
}

// A question mark counts at the end of the text or before a space, but not between two letters.
void TestAudienceHub::questions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("question");
    QTest::newRow("ends ?") << "Is it live?" << true;
    QTest::newRow("? then space") << "Really? yes" << true;
    QTest::newRow("Armenian") << QString("Hello") + QChar(0x055E) << true;
    QTest::newRow("between letters") << "a?b" << false;
    QTest::newRow("plain") << "hello" << false;
}

void TestAudienceHub::questions()
{
    QFETCH(QString, text);
    QFETCH(bool, question);
    AudienceHub hub(nullptr);
    hub.addComment(1, "a", text);
    QCOMPARE(hub.comments().first().question, question);
}

void TestAudienceHub::the301stComment()
{
    AudienceHub hub(nullptr);
    // Fills the list to its limit of 300 with the texts "10" to "309", so the comment at index i
    // reads i + 10.
    for (int i = 0; i < 300; ++i)
        hub.addComment(1, "a", QString::number(i + 10));
    hub.setAir(int(AirMode::Comment), 0);
    QCOMPARE(hub.onAirIndex(), 0);
    QVERIFY(hub.comments().first().shown);
    const QString page = hub.overlaySource().text;
    // Pushes out "10", the comment on air. The index becomes -1 as the comment is no longer in the
    // list, yet the page stays on air unchanged. Ids keep counting past the limit, so the newest
    // is 301 in a list of 300.
    hub.addComment(1, "a", "newest");
    QCOMPARE(hub.comments().size(), 300);
    QCOMPARE(hub.comments().first().text, QStringLiteral("11"));
    QCOMPARE(hub.comments().last().id, quint64(301));
    QCOMPARE(hub.onAirIndex(), -1);
    QCOMPARE(hub.overlaySource().text, page);
}

void TestAudienceHub::openPoll_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<bool>("open");
    // Of eight entries one is blank, which leaves seven; the seventh, G, is beyond the limit of
    // six.
    QTest::newRow("six kept") << QStringList{"A", "", "  B  ", "C", "D", "E", "F", "G"}
                              << QStringList{"A", "B", "C", "D", "E", "F"} << true;
    // With a single option left, the question and the option are still saved and the round still
    // counts, but the poll does not open.
    QTest::newRow("single") << QStringList{"A", " "} << QStringList{"A"} << false;
}

void TestAudienceHub::openPoll()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, kept);
    QFETCH(bool, open);
    MemorySettings settings;
    testsupport::LogLines log;
    log.taken();
    AudienceHub hub(&settings);
    QSignalSpy poll(&hub, &AudienceHub::pollChanged);
    hub.openPoll("  Who?  ", given);
    QCOMPARE(hub.question(), QStringLiteral("Who?"));
    QCOMPARE(hub.options(), kept);
    QCOMPARE(hub.votes(), QList<int>(kept.size(), 0));
    QCOMPARE(hub.pollOpen(), open);
    QCOMPARE(hub.pollRound(), 1);
    QCOMPARE(settings.values.value("audience/options").toString(), kept.join('\n'));
    QCOMPARE(settings.values.value("audience/question").toString(), QStringLiteral("Who?"));
    QCOMPARE(log.taken(), QStringList{"Audience: Poll opened: Who?"});
    QCOMPARE(poll.count(), 1);
}

void TestAudienceHub::pollRounds()
{
    testsupport::LogLines log;
    AudienceHub hub(nullptr);
    hub.openPoll("Q", {"A", "B"});
    // vote() takes the option's index from 0 and a key for the voter. The second vote of "k" is
    // refused, and with two options both 2 and -1 are out of range, so one vote remains.
    hub.vote(0, "k");
    hub.vote(0, "k");
    hub.vote(2, "j");
    hub.vote(-1, "j");
    QCOMPARE(hub.votes(), (QList<int>{1, 0}));
    QCOMPARE(hub.totalVotes(), 1);
    // Starts round 2 with the voters forgotten: "k" may vote again, and the poll stays open.
    hub.resetVotes();
    QCOMPARE(hub.pollRound(), 2);
    QVERIFY(hub.pollOpen());
    hub.vote(1, "k");
    QCOMPARE(hub.votes(), (QList<int>{0, 1}));
    // Empties the log so that the next comparison sees the closing line alone.
    log.taken();
    hub.closePoll();
    QCOMPARE(log.taken(), QStringList{"Audience: Poll closed: 1 votes"});
    hub.vote(0, "z");
    QCOMPARE(hub.votes(), (QList<int>{0, 1}));
    QCOMPARE(hub.options(), (QStringList{"A", "B"}));
}

void TestAudienceHub::airStamps()
{
    // Declared before the hub, which holds a function referring to it, so that it outlives the
    // hub.
    qint64 clock = 1000;
    AudienceHub hub(nullptr);
    hub.setClock([&] { return clock; });
    hub.addComment(1, "a", "one");
    QSignalSpy air(&hub, &AudienceHub::airChanged);
    QSignalSpy comments(&hub, &AudienceHub::commentsChanged);
    // There is only one comment, so index 5 is refused without a signal.
    hub.setAir(int(AirMode::Comment), 5);
    QCOMPARE(air.count(), 0);
    hub.setAir(int(AirMode::Comment), 0);
    QCOMPARE(hub.airPage().takenAt, 1000);
    QCOMPARE(comments.count(), 1);
    clock = 2000;
    // Taking the same comment again stamps it anew, 2000 instead of 1000. Taking the chat again
    // while it is on air, further down, keeps the first stamp of 3000.
    hub.setAir(int(AirMode::Comment), 0);
    QCOMPARE(hub.airPage().takenAt, 2000);
    clock = 3000;
    hub.setAir(int(AirMode::Chat));
    QCOMPARE(hub.airPage().takenAt, 3000);
    QCOMPARE(hub.airPage().name, QStringLiteral("Chat"));
    clock = 4000;
    hub.setAir(int(AirMode::Chat));
    QCOMPARE(hub.airPage().takenAt, 3000);
    // The mode falls to 0 at once, but the page is still showing because its exit is running;
    // offAt records when that began.
    hub.takeOffAir();
    QCOMPARE(hub.airPage().offAt, 4000);
    QVERIFY(hub.showing());
    QCOMPARE(hub.airMode(), 0);
    air.clear();
    // A second call during the exit changes nothing and sends no signal.
    hub.takeOffAir();
    QCOMPARE(air.count(), 0);
    // Back on air during the exit: the pending end does nothing.
    clock = 4100;
    hub.setAir(int(AirMode::Chat));
    QCOMPARE(hub.airPage().takenAt, 4100);
    // This wait is in real time, while the clock given to the hub stays at 4100.
    QTest::qWait(700);
    QVERIFY(hub.showing());
    QCOMPARE(hub.airMode(), int(AirMode::Chat));
}

void TestAudienceHub::exitDelays_data()
{
    // The delay is the time in milliseconds from takeOffAir until the page is gone. It depends on
    // the page and, for a comment, on the entrance: 500 with entrance 2, but 80 with entrance 0.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("entrance");
    QTest::addColumn<int>("delay");
    QTest::newRow("join card") << int(AirMode::Join) << 0 << 830;
    QTest::newRow("comment") << int(AirMode::Comment) << 2 << 500;
    QTest::newRow("comment cut") << int(AirMode::Comment) << 0 << 80;
}

void TestAudienceHub::exitDelays()
{
    QFETCH(int, mode);
    QFETCH(int, entrance);
    QFETCH(int, delay);
    AudienceHub hub(nullptr);
    // An empty list of interfaces keeps the test machine's own network out of the result.
    hub.setInterfaces([] { return QList<QNetworkInterface>(); });
    hub.setLook(0, 1, mode == int(AirMode::Comment) ? entrance : -1);
    hub.addComment(1, "a", "one");
    hub.setAir(mode, 0);
    // Compares two truths: the join card has exactly five objects, and the comment page has some
    // other number.
    QCOMPARE(hub.airPage().objects.size() == 5, mode == int(AirMode::Join));
    QSignalSpy air(&hub, &AudienceHub::airChanged);
    QElapsedTimer timer;
    timer.start();
    hub.takeOffAir();
    // takeOffAir sends the first airChanged at once. The second one, awaited below, marks the end
    // of the exit.
    QCOMPARE(air.count(), 1);
    QVERIFY(air.wait(delay + 1000));
    QVERIFY(!hub.showing());
    // The timer starts before the call, so less than the delay means the page left too early. The
    // 250 ms on top allow for late timers.
    QVERIFY2(timer.elapsed() >= delay && timer.elapsed() < delay + 250, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(hub.overlaySource().text.isEmpty());
    hub.stopAudiencePage();
}

void TestAudienceHub::hidingTakesOff()
{
    AudienceHub hub(nullptr);
    hub.addComment(1, "a", "one");
    hub.addComment(1, "b", "two");
    hub.setAir(int(AirMode::Comment), 1);
    QStringList order;
    // Both signals write to one list, because their order matters here and separate spies would
    // not show it.
    connect(&hub, &AudienceHub::airChanged, this, [&] { order << "air"; });
    connect(&hub, &AudienceHub::commentsChanged, this, [&] { order << "comments"; });
    // This comment is not on air, so only the list changes. Hiding the one on air, below, also
    // takes it off, and airChanged then comes before commentsChanged.
    hub.setCommentHidden(hub.comments().at(0).id, true);
    QCOMPARE(order, QStringList{"comments"});
    QCOMPARE(hub.airMode(), int(AirMode::Comment));
    hub.setCommentHidden(hub.comments().at(1).id, true);
    QCOMPARE(order, (QStringList{"comments", "air", "comments"}));
    QCOMPARE(hub.airMode(), 0);
    // An unknown id is ignored without a signal, so the list of signals keeps its three entries.
    hub.setCommentHidden(999, true);
    QCOMPARE(order.size(), 3);
    // Hidden comments stay in the list, so indexes do not shift.
    QCOMPARE(hub.indexOfComment(hub.comments().at(1).id), 1);
    QCOMPARE(hub.indexOfComment(999), -1);
}

void TestAudienceHub::setLookClamps()
{
    MemorySettings settings;
    AudienceHub hub(&settings);
    // Each value is moved to the nearest allowed one: 9 to 5, -3 to 0 and 12 to 8. The settings
    // receive the corrected values.
    hub.setLook(9, -3, 12);
    QCOMPARE(hub.look(), 5);
    QCOMPARE(hub.place(), 0);
    QCOMPARE(hub.entrance(), 8);
    QCOMPARE(settings.values.value("social/look").toInt(), 5);
    QCOMPARE(settings.values.value("social/place").toInt(), 0);
    QCOMPARE(settings.values.value("social/entrance").toInt(), 8);
    // -1 is the lowest entrance, so -7 ends there, while place 4 is in range and kept.
    hub.setLook(2, 4, -7);
    QCOMPARE(hub.entrance(), -1);
    QCOMPARE(hub.place(), 4);
}

void TestAudienceHub::chatJson()
{
    AudienceHub hub(nullptr);
    // Comment i gets the text "c" plus i, the id i + 1 and the platform i % 10, which the checks
    // below rely on.
    for (int i = 0; i < 200; ++i)
        hub.addComment(i % 10, "a", QStringLiteral("c%1").arg(i));
    for (int i = 190; i < 200; ++i)
        hub.setCommentHidden(hub.comments().at(i).id, true);
    hub.setAir(int(AirMode::Comment), 100);
    const QJsonArray list = QJsonDocument::fromJson(hub.chatJson()).object().value("comments").toArray();
    // The newest 150 comments are picked first, ids 51 to 200, and the ten hidden ones are left
    // out afterwards, which gives 140 starting at id 51. Were hidden ones skipped before picking,
    // the list would start earlier.
    QCOMPARE(list.size(), 140);
    const QJsonObject first = list.first().toObject();
    QCOMPARE(first.value("id").toInt(), 51);
    // Id 51 is index 50, so its platform is 50 % 10 = 0; the next entry has platform 1 and another
    // colour.
    QCOMPARE(first.value("platform").toString(), QStringLiteral("Audience page"));
    QCOMPARE(first.value("colour").toString(), QStringLiteral("#f5a623"));
    QCOMPARE(list.at(1).toObject().value("colour").toString(), QStringLiteral("#e62117"));
    int onAir = 0;
    for (const QJsonValue &v : list)
        if (v.toObject().value("onAir").toBool()) {
            ++onAir;
            QCOMPARE(v.toObject().value("text").toString(), QStringLiteral("c100"));
        }
    QCOMPARE(onAir, 1);
    // The time depends on when the test runs, so only its length is checked.
    QCOMPARE(first.value("time").toString().size(), 5);
}

void TestAudienceHub::overlaySource()
{
    // The source exists off air too, invisible and with empty text, so callers need not handle a
    // missing one.
    AudienceHub hub(nullptr);
    Source off = hub.overlaySource();
    QCOMPARE(off.id, qint64(-60));
    QCOMPARE(off.kind, int(SourceKind::AudienceOverlay));
    QVERIFY(!off.visible);
    QVERIFY(off.text.isEmpty());
    hub.addComment(3, "k", "hello");
    hub.setAir(int(AirMode::Comment), 0);
    const Source on = hub.overlaySource();
    QVERIFY(on.visible);
    QCOMPARE(on.rect, QRectF(0, 0, 1, 1));
    QCOMPARE(on.fontPct, 8.0);
    // The source's text is the whole page as JSON, which CgPage can read back.
    QCOMPARE(CgPage::fromJsonText(on.text).name, QStringLiteral("Comment"));
}

void TestAudienceHub::networkErrorText()
{
    // A peer that refuses every request: Qt's error text then quotes the address.
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    connect(&peer, &QTcpServer::newConnection, this, [&peer] {
        QTcpSocket *s = peer.nextPendingConnection();
        connect(s, &QTcpSocket::readyRead, s, [s] {
            s->readAll();
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
        });
    });
    QNetworkAccessManager network;
    // arg() replaces the lowest numbered marker, here %1, so the %20 in the key survives as an
    // encoded space.
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/v3/liveChat/messages?key=SECRET%20KEY&x=1").arg(peer.serverPort()));
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(5000));
    // Makes sure that Qt's own message really quotes the path; otherwise the check on the cleaned
    // text would prove nothing.
    QVERIFY(reply->errorString().contains(QLatin1String("/v3")));
    const QString text = AudienceHub::networkErrorText(reply);
    QVERIFY2(!text.contains("SECRET") && !text.contains("/v3") && text.contains("127.0.0.1"), qPrintable(text));
    reply->deleteLater();
}

// Covers the second set of names, which reach the same poll and air state. Fewer votes than
// options are filled up with zeros, so {4, 2} for three options becomes {4, 2, 0}.
void TestAudienceHub::olderNames()
{
    AudienceHub hub(nullptr);
    hub.setPoll({"Yes", "No", "Maybe"}, {4, 2});
    QCOMPARE(hub.pollOptions(), (QStringList{"Yes", "No", "Maybe"}));
    QCOMPARE(hub.pollVotes(), (QList<int>{4, 2, 0}));
    hub.addComment(1, "a", "x");
    // Given an empty source and the comment mode, the hub reports that mode with index 0, the one
    // comment stored above.
    hub.setOverlaySource(Source(), int(AirMode::Comment));
    QCOMPARE(hub.onAirMode(), int(AirMode::Comment));
    QCOMPARE(hub.onAirIndex(), 0);
}

QTEST_MAIN(TestAudienceHub)
#include "tst_audiencehub.moc"
