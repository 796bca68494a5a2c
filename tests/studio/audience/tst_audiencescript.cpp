/*
 * Checks the small script language that drives the audience hub: steps separated by semicolons,
 * each a command with an optional argument after "=" and a time after "@". parseScript turns the
 * text into a list of steps, and run carries out one step on a hub or passes it to a hook supplied
 * by the caller. The tests call run directly in list order, so the times are parsed but not waited
 * for.
 */
#include "studio/audience/audiencescript.h"

#include "studio/audience/audiencehub.h"
#include "tests/support/freeport.h"
#include "tests/support/memorysettings.h"

#include <QNetworkInterface>
#include <QTest>

class TestAudienceScript : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void runs();
};

// Each row gives a script, whether it parses and how many steps come out. A refused script is
// expected to leave the list empty.
void TestAudienceScript::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    QTest::newRow("all") << "connect@0; page@10;poll=Who?|A|B|C@20;close@30;zero@40;air=comment:3@50;air=chat@60;"
                            "air=poll@70;air=join@80;air=off@90;look=1,2,-1@100;page-off@110"
                         << true << 12;
    // The argument itself begins with "@", so the time is what follows the last "@": here the
    // argument is "@Some Channel" and the time 5.
    QTest::newRow("donations") << "donation-link=@Some Channel@5;test-donation@6" << true << 2;
    QTest::newRow("empty donation link") << "donation-link= @5" << false << 0;
    // Source indexes start at 0, so 0 is accepted while -1, a name or nothing is refused in the
    // rows below.
    QTest::newRow("refresh") << "refresh=0@0;refresh=12@5" << true << 2;
    QTest::newRow("refresh without a source") << "refresh=@5" << false << 0;
    QTest::newRow("refresh of a negative source") << "refresh=-1@5" << false << 0;
    QTest::newRow("refresh of a name") << "refresh=Scores@5" << false << 0;
    QTest::newRow("no time") << "connect" << false << 0;
    QTest::newRow("unknown") << "dance@5" << false << 0;
    QTest::newRow("bad mode") << "air=wall@5" << false << 0;
    QTest::newRow("comment without index") << "air=comment@5" << false << 0;
    // A look takes three numbers; the first row shows that a negative one is allowed.
    QTest::newRow("short look") << "look=1,2@5" << false << 0;
    // An empty script is valid and has no steps.
    QTest::newRow("empty") << "" << true << 0;
}

void TestAudienceScript::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, count);
    QList<AudienceStep> steps;
    QString why;
    QCOMPARE(AudienceStep::parseScript(text, &steps, &why), ok);
    QCOMPARE(steps.size(), count);
    if (!ok)
        QVERIFY(why.startsWith("Not an audience step: "));
    // Only the "all" row has 12 steps. The bars stay in the poll's argument, which is split later
    // when the step runs.
    if (count == 12) {
        QCOMPARE(steps.at(2).command, QStringLiteral("poll"));
        QCOMPARE(steps.at(2).argument, QStringLiteral("Who?|A|B|C"));
        QCOMPARE(steps.at(2).atMs, 20);
    }
}

void TestAudienceScript::runs()
{
    testsupport::MemorySettings settings; // the page on a port of its own
    settings.values.insert(QStringLiteral("audience/pagePort"), testsupport::freeTcpPort());
    AudienceHub hub(&settings);
    // An empty list replaces the machine's network interfaces, so the test does not depend on
    // them.
    hub.setInterfaces([] { return QList<QNetworkInterface>(); });
    QList<AudienceStep> steps;
    // The part before the first bar is the question and the other three are the options. The last
    // argument may be null when the caller does not want the error text.
    QVERIFY(AudienceStep::parseScript("poll=Best?|Red|Blue|Green@0;connect@0;look=4,2,0@0;air=poll@0", &steps, nullptr));
    int connects = 0;
    for (const AudienceStep &s : steps)
        s.run(hub, [&] { ++connects; });
    QCOMPARE(hub.options(), (QStringList{"Red", "Blue", "Green"}));
    QVERIFY(hub.pollOpen());
    // The connect step calls the given hook, which here only counts.
    QCOMPARE(connects, 1);
    QCOMPARE(hub.look(), 4);
    QCOMPARE(hub.airMode(), int(AirMode::Poll));
    // The page is running although this script has no page step.
    QVERIFY(hub.isPageRunning());
    hub.addComment(2, "a", "2");
    hub.vote(0, "page:x");
    // The comment "2" votes for the second option, Blue, and the direct vote for index 0 goes to
    // Red, which gives 1, 1, 0.
    QCOMPARE(hub.votes(), (QList<int>{1, 1, 0}));
    QVERIFY(AudienceStep::parseScript("zero@0;close@0;air=comment:0@0;air=off@0;page-off@0", &steps, nullptr));
    hub.addComment(1, "b", "hello");
    // Empty hooks are enough here, as these steps act on the hub itself.
    for (const AudienceStep &s : steps)
        s.run(hub, AudienceStepHooks());
    QCOMPARE(hub.votes(), (QList<int>{0, 0, 0}));
    QVERIFY(!hub.pollOpen());
    QCOMPARE(hub.airMode(), 0);
    QVERIFY(!hub.isPageRunning());
    // The donation steps reach the donations window's hooks.
    QVERIFY(AudienceStep::parseScript("donation-link=@Some Channel@0;test-donation@0;connect@0;refresh=3@0", &steps,
                                      nullptr));
    QStringList reached;
    AudienceStepHooks hooks;
    hooks.addDonationLink = [&](const QString &entry) { reached << "link " + entry; };
    hooks.testDonation = [&] { reached << "test"; };
    hooks.refreshSource = [&](int index) { reached << "refresh " + QString::number(index); };
    for (const AudienceStep &s : steps)
        s.run(hub, hooks);
    // The connect step has no hook in this run and leaves no trace; the other three arrive in
    // script order with their arguments.
    QCOMPARE(reached, (QStringList{"link @Some Channel", "test", "refresh 3"}));
}

QTEST_MAIN(TestAudienceScript)
#include "tst_audiencescript.moc"
