// The scripted commands of the audience, the social platforms, the captions
// and the live data on a real main window: the comments, votes, air items,
// links, caption lines and data sources they leave, the pictures they write,
// and the handler that answers each.
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/audience/audiencehub.h"
#include "studio/audience/datahub.h"
#include "studio/captions/captionhub.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QJsonDocument>
#include <QJsonObject>

// Two table-driven tests: one runs commands and reads back what they left, the other checks only
// which handler answers a command. Each row gets a studio of its own, so votes, comments and links
// do not carry over.
class TestUiTestAudience : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void handlers_data();
    void handlers();
};

namespace {

// Turns the thing a row names into one line of text, so a single table can check comments, polls,
// links and files alike. A check that matches none of the names below is taken as a file name, so
// a misspelt one ends up as a file lookup.
QString state(UiTestStudio &s, const QString &check)
{
    MainWindow &w = *s.main;
    AudienceHub *hub = w.audienceHub();
    if (check == QLatin1String("comments")) {
        QStringList out;
        // Author and text go in with one arg call, which fills both places in a single pass; a "%"
        // followed by a digit in an author's name is therefore not filled in by the text.
        for (const AudienceComment &c : hub->comments())
            out.append(QStringLiteral("%1 %2: %3").arg(c.platform).arg(c.author, c.text));
        return out.join(QLatin1Char('|'));
    }
    if (check == QLatin1String("poll")) {
        QStringList votes;
        for (int v : hub->pollVotes())
            votes.append(QString::number(v));
        return QStringLiteral("%1 %2? %3 = %4")
            .arg(hub->pollOpen())
            .arg(hub->question(), hub->pollOptions().join(QLatin1Char('/')), votes.join(QLatin1Char('/')));
    }
    // The mode as a number; the rows below expect 0 for off, 1 for a comment, 2 for the poll and 3
    // for the QR code.
    if (check == QLatin1String("air"))
        return QString::number(hub->airMode());
    // Drops the five characters of "link:", so "link:kick" asks the hub for the link "kick".
    if (check.startsWith(QLatin1String("link:")))
        return hub->link(check.mid(5));
    if (check == QLatin1String("blocked"))
        return hub->blockedWords().join(QLatin1Char('/'));
    if (check == QLatin1String("captions")) {
        auto *captions = w.findChild<CaptionHub *>();
        // A missing hub gives a text of its own, so the row fails with a message instead of a null
        // access.
        if (!captions)
            return QStringLiteral("(no hub)");
        QStringList out;
        // Takes the text at 0 of each line; a line without one adds an empty string.
        for (const CaptionLine &line : captions->lines())
            out.append(line.texts.value(0));
        return out.join(QLatin1Char('|'));
    }
    if (check == QLatin1String("sources")) {
        QStringList out;
        // A mapping can span several lines. Its line breaks are written as a backslash and an n,
        // which keeps each source on one line.
        for (const DataSource &d : w.workspace()->dataHub()->sources())
            out.append(QStringLiteral("%1 %2 %3 [%4]").arg(d.kind).arg(d.name, d.address, d.mapping).replace(
                QLatin1Char('\n'), QLatin1String("\\n")));
        return out.join(QLatin1Char('|'));
    }
    return s.file(check);
}

} // namespace

void TestUiTestAudience::commands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    // Only the first bar separates the author from the text; the second one stays part of the
    // comment.
    QTest::newRow("audiencecomment") << QStringList{"audiencecomment=Anna|Hi |there"} << 0 << "comments"
                                     << "0 Anna: Hi |there";
    // With nothing before the bar the author becomes "Guest".
    QTest::newRow("audiencecomment from a guest") << QStringList{"audiencecomment=|Hello"} << 0 << "comments"
                                                  << "0 Guest: Hello";
    QTest::newRow("pollopen three options") << QStringList{"pollopen=Best?|Red|Green|Blue"} << 0 << "poll"
                                            << "1 Best?? Red/Green/Blue = 0/0/0";
    // The same voter picks option 1 twice and the count stays at one: 0/1/0.
    QTest::newRow("pollvote twice counts once")
        << QStringList{"pollopen=Best?|Red|Green|Blue", "pollvote=1,yt:ann", "pollvote=1,yt:ann"} << 0 << "poll"
        << "1 Best?? Red/Green/Blue = 0/1/0";
    // Different voters add up. The extra comma in "0,y,z" neither spoils the command nor makes a
    // third vote, so option 0 ends at 2.
    QTest::newRow("pollvote two voters") << QStringList{"pollopen=Q|A|B", "pollvote=0,x", "pollvote=0,y,z"} << 0
                                         << "poll" << "1 Q? A/B = 2/0";
    // With two options the valid numbers are 0 and 1. One past the end and one below zero are both
    // dropped, and the poll stays open with no votes.
    QTest::newRow("pollvote unknown option") << QStringList{"pollopen=Q|A|B", "pollvote=2,x", "pollvote=-1,y"} << 0
                                             << "poll" << "1 Q? A/B = 0/0";
    // The hub's own poll stands closed until one is opened.
    QTest::newRow("pollvote without a poll")
        << QStringList{"pollvote=0,x"} << 0 << "poll" << "0 Who will win?? Team A/Team B/Draw = 0/0/0";
    QTest::newRow("audienceshow comment") << QStringList{"audiencecomment=A|b", "audienceshow=comment"} << 0 << "air"
                                          << "1";
    QTest::newRow("audienceshow poll") << QStringList{"audienceshow=poll"} << 0 << "air" << "2";
    QTest::newRow("audienceshow qr") << QStringList{"audienceshow=qr"} << 0 << "air" << "3";
    // The poll goes on first, so the 0 shows that "off" took it down and is not just the starting
    // state.
    QTest::newRow("audienceshow off") << QStringList{"audienceshow=poll", "audienceshow=off"} << 0 << "air" << "0";
    // This row and the next bracket the delay: 900 ms leaves a margin after the 600, and at 100 ms
    // the file must not exist yet.
    QTest::newRow("audiencepic after 600 ms") << QStringList{"audiencepic=1,%d/a.png"} << 900 << "a.png" << "*x*";
    QTest::newRow("audiencepic not yet") << QStringList{"audiencepic=1,%d/a.png"} << 100 << "a.png" << "(no file)";
    // Spaces at both ends go and inner runs shrink to one.
    QTest::newRow("captionsline simplified") << QStringList{"captionsline=  Good   evening "} << 0 << "captions"
                                             << "Good evening";
    QTest::newRow("captionsin an ordinary line for language 0")
        << QStringList{"captionsin=0|Hello  all"} << 0 << "captions" << "Hello all";
    QTest::newRow("captionspic after 600 ms") << QStringList{"captionspic=0,%d/c.png"} << 900 << "c.png" << "*x*";
    // The semicolon in the command becomes a line break in the stored mapping, which the check
    // shows as a backslash and an n.
    QTest::newRow("datasrc two mapping lines")
        << QStringList{"datasrc=2|Scores|https://example.org/s.json|Home = a.home;Away = a.away"} << 0 << "sources"
        << "2 Scores https://example.org/s.json [Home = a.home\\nAway = a.away]";
    // The command's words and the hub's link names differ: "vkm" fills the link "vk", while "vk"
    // fills "vkvideo". The third row guards against mixing up the two.
    QTest::newRow("social vkm") << QStringList{"social=vkm=studio_news"} << 0 << "link:vk" << "studio_news";
    QTest::newRow("social vk") << QStringList{"social=vk=studio_live"} << 0 << "link:vkvideo" << "studio_live";
    QTest::newRow("social vk is not vkm") << QStringList{"social=vk=studio_live"} << 0 << "link:vk" << "";
    QTest::newRow("social kick") << QStringList{"social=kick=chan"} << 0 << "link:kick" << "chan";
    QTest::newRow("social telegram") << QStringList{"social=telegram=123:abc"} << 0 << "link:telegram" << "123:abc";
    QTest::newRow("social discord") << QStringList{"social=discord=tok"} << 0 << "link:discord" << "tok";
    QTest::newRow("social rumble") << QStringList{"social=rumble=https://127.0.0.1:9/x"} << 0 << "link:rumble"
                                  << "https://127.0.0.1:9/x";
    QTest::newRow("social page") << QStringList{"social=page"} << 0 << "link:page" << "on";
    // The comma-separated list is split into single words, shown here joined by slashes.
    QTest::newRow("social blocked") << QStringList{"social=blocked=spam,scam"} << 0 << "blocked" << "spam/scam";
    QTest::newRow("social open after 700 ms") << QStringList{"social=open|%d/s.png"} << 1000 << "s.png" << "*x*";
    // The file's suffix decides whether a picture can be written: png gives one of 1920x1080, an
    // unknown suffix leaves no file.
    QTest::newRow("chatlookpic") << QStringList{"chatlookpic=%d/l.png"} << 0 << "l.png" << "1920x1080";
    QTest::newRow("chatlookpic unknown suffix") << QStringList{"chatlookpic=%d/l.what"} << 0 << "l.what"
                                                << "(no file)";
}

void TestUiTestAudience::commands()
{
    QFETCH(QStringList, commands);
    QFETCH(int, waitMs);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    UiTestStudio s({QStringLiteral("Wide")});
    // Every service on a closed local port: the platforms' commands never reach out.
    QJsonObject services;
    for (const char *key : {"youtube", "youtubeShort", "facebookGraph", "facebookStream", "vk", "kickApi", "telegram",
                            "vkVideoApi", "vkVideoWeb"})
        services.insert(QLatin1String(key), QStringLiteral("http://127.0.0.1:9"));
    // These entries are bare host names, without the scheme and port the ones above carry. The
    // entries further down take a host with a port, or a ws address for the socket services.
    for (const char *key : {"facebookDomain", "twitchDomain", "kickDomain"})
        services.insert(QLatin1String(key), QStringLiteral("127.0.0.1"));
    services.insert(QStringLiteral("rumbleHost"), QStringLiteral("127.0.0.1:9"));
    services.insert(QStringLiteral("twitchChat"), QStringLiteral("127.0.0.1:9"));
    services.insert(QStringLiteral("kickPush"), QStringLiteral("ws://127.0.0.1:9"));
    services.insert(QStringLiteral("discordGateway"), QStringLiteral("ws://127.0.0.1:9"));
    // Stored before the first command runs, so commands that contact a platform find the local
    // addresses in place.
    s.db.setSetting(QStringLiteral("audience/services"),
                    QString::fromUtf8(QJsonDocument(services).toJson(QJsonDocument::Compact)));
    s.run(commands);
    // qWait keeps the event loop turning, which delayed pictures need in order to be written. Rows
    // with 0 read the state straight after the last command, so they also show that the effect
    // does not need a wait.
    if (waitMs > 0)
        QTest::qWait(waitMs);
    const QString got = state(s, check);
    QVERIFY2(uiStateMatches(got, expected), qPrintable(got));
}

// Pairs a command with the number of the handler expected to answer it. The command text doubles
// as the row's name, so a failure points at the command itself.
void TestUiTestAudience::handlers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("handler");
    for (const char *c : {"audiencecomment=a|b", "pollopen=q|a", "pollvote=0,x", "audienceshow=off", "audiencepic=0,",
                          "captionsline=x", "captionsin=1|x", "captionspic=0,", "datasrc=0|a|b|c"})
        QTest::newRow(c) << QString::fromLatin1(c) << 2;
    // "social=whatever" belongs here too: an unknown word after "social=" is still answered by
    // this handler and not passed over.
    for (const char *c : {"social=connect", "social=live", "social=next", "social=air", "social=queue",
                          "social=tab=1", "social=whatever", "chatlookpic="})
        QTest::newRow(c) << QString::fromLatin1(c) << 3;
}

void TestUiTestAudience::handlers()
{
    QFETCH(QString, command);
    QFETCH(int, handler);
    UiTestStudio s;
    QCOMPARE(s.handler(command), handler);
}

QTEST_MAIN(TestUiTestAudience)
#include "tst_uitestaudience.moc"
