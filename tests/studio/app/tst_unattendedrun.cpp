// The frame of an unattended run: which switches make it one, when their
// steps run, the order of the end, the report and the exit code.
#include "studio/app/unattendedrun.h"
#include "studio/model/studioclock.h"
#include "tests/support/tempdatadir.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

// A command table whose actions only write their names into `steps`, so a test can compare the
// order in which a run called them. The lambdas hold `this`, so a fixture must stay where it is
// and outlive the run that uses its table.
struct Fixture
{
    QStringList steps;
    // Read by the "stream" command while the run is ending; false plays a broadcast that is still
    // stopping.
    bool settled = true;
    UnattendedCommands table;
    QCommandLineParser parser;

    Fixture()
    {
        using C = UnattendedCommand;
        // Makes an action that records the given name and reports success.
        auto note = [this](const QString &s) {
            return [this, s](UnattendedRun &, QString *) {
                steps.append(s);
                return true;
            };
        };
        addStartupCommands(table);
        // Added first, yet its end step belongs to `StopAir`, which comes last. This lets the
        // tests tell the order of the end steps from the order of the table.
        table.add({.option = QStringLiteral("stream"), .endsRun = true, .atMs = 30, .act = note("stream"),
                   .endStep = C::EndStep::StopAir, .atEnd = note("end air"),
                   .reportLines = [](UnattendedRun &) { return QStringList{QStringLiteral("air=2")}; },
                   .settled = [this](UnattendedRun &) { return settled; }});
        // No `atMs` is given, so this step is due at 0 ms. Its report lines also leave a mark in
        // `steps`, which shows when the report is put together.
        table.add({.option = QStringLiteral("record"), .endsRun = true, .act = note("record"),
                   .endStep = C::EndStep::StopJobs, .atEnd = note("end record"),
                   .reportLines = [this](UnattendedRun &) {
                       steps.append(QStringLiteral("report"));
                       return QStringList{QStringLiteral("files=1"), QStringLiteral("file=/x")};
                   }});
        table.add({.option = QStringLiteral("layout"), .endStep = C::EndStep::Reports, .atEnd = note("layout")});
        // Fails at the end with a reason, to show that one failure changes the exit code without
        // stopping the other steps.
        table.add({.option = QStringLiteral("broken"), .endStep = C::EndStep::Pictures,
                   .atEnd = [](UnattendedRun &, QString *why) {
                       *why = QStringLiteral("cannot write");
                       return false;
                   }});
        // Has no `endsRun`, so giving this switch alone leaves the run attended.
        table.add({.option = QStringLiteral("select"), .atMs = 10, .act = note("select")});
        table.add({.option = QStringLiteral("screens"), .when = C::When::BeforeData,
                   .act = [](UnattendedRun &, QString *) { return true; }});
        for (const char *name : {"stream", "record", "layout", "broken", "select", "screens"})
            parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
        // These take a value, unlike the plain switches above, so the parser consumes the argument
        // that follows them.
        for (const char *name : {"quit-after", "window-size", "screenshot", "report"})
            parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("v")));
    }
    void parse(QStringList args)
    {
        // QCommandLineParser treats the first entry as the program name and would otherwise skip
        // the first switch.
        args.prepend(QStringLiteral("studio"));
        QVERIFY(parser.parse(args));
    }
};

} // namespace

class TestUnattendedRun : public QObject
{
    Q_OBJECT
private slots:
    void whatMakesItUnattended_data();
    void whatMakesItUnattended();
    void timedStepsThenTheEndInOrder();
    void failedFileExitsOne();
    void endWaitsForTheAirAtMostFiveSeconds();
    void beforeDataAndWindowSize();
};

// A run counts as unattended through a command with `endsRun`, such as "record", or through
// quit-after, report or screenshot. Switches that merely set something up do not count.
void TestUnattendedRun::whatMakesItUnattended_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("unattended");
    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("a setter alone") << QStringList{QStringLiteral("--select")} << false;
    QTest::newRow("a window size alone") << QStringList{QStringLiteral("--window-size"), QStringLiteral("800x600")}
                                         << false;
    QTest::newRow("quit-after") << QStringList{QStringLiteral("--quit-after"), QStringLiteral("3")} << true;
    QTest::newRow("a test switch") << QStringList{QStringLiteral("--record")} << true;
    QTest::newRow("a report") << QStringList{QStringLiteral("--report"), QStringLiteral("r.txt")} << true;
    QTest::newRow("a screenshot") << QStringList{QStringLiteral("--screenshot"), QStringLiteral("s.png")} << true;
}

void TestUnattendedRun::whatMakesItUnattended()
{
    QFETCH(QStringList, args);
    QFETCH(bool, unattended);
    Fixture f;
    f.parse(args);
    ManualClock clock;
    UnattendedRun run(f.table, f.parser, clock);
    QCOMPARE(run.unattended(), unattended);
}

void TestUnattendedRun::timedStepsThenTheEndInOrder()
{
    testsupport::TempDataDir dir;
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    Fixture f;
    f.parse({QStringLiteral("--stream"), QStringLiteral("--record"), QStringLiteral("--layout"),
             QStringLiteral("--select"), QStringLiteral("--quit-after"), QStringLiteral("0"), QStringLiteral("--report"),
             report});
    ManualClock clock;
    // The run refers to the fixture's table and parser and to the clock, so those are declared
    // first and destroyed after it.
    UnattendedRun run(f.table, f.parser, clock);
    QWidget window;
    run.attach(&window);
    QSignalSpy finished(&run, &UnattendedRun::finished);
    // Starts the timed steps. The manual clock is not moved in this test, so their delays pass in
    // real time through the event loop.
    run.shown();
    QVERIFY(finished.wait(2000));
    QCOMPARE(finished.first().first().toInt(), 0);
    // The step at 0 ms ran before quit-after 0; the later ones never did.
    QCOMPARE(f.steps, (QStringList{QStringLiteral("record"), QStringLiteral("end record"), QStringLiteral("report"), QStringLiteral("layout"),
                                   QStringLiteral("end air")}));
    QFile r(report);
    QVERIFY(r.open(QIODevice::ReadOnly));
    // The lines follow the order of the table, with stream before record, although the end steps
    // of the two ran the other way round.
    QCOMPARE(r.readAll(), QByteArray("air=2\nfiles=1\nfile=/x\n"));
    run.finish(); // a second end (a signal during the first) does nothing
    QCOMPARE(f.steps.size(), 5);
    QCOMPARE(finished.size(), 1);

    // With a full second before the end both delayed steps get their turn, at 10 ms and 30 ms.
    Fixture later;
    later.parse({QStringLiteral("--select"), QStringLiteral("--stream"), QStringLiteral("--quit-after"),
                 QStringLiteral("1")});
    UnattendedRun second(later.table, later.parser, clock);
    second.attach(&window);
    QSignalSpy done(&second, &UnattendedRun::finished);
    second.shown();
    QVERIFY(done.wait(3000));
    QCOMPARE(later.steps, (QStringList{QStringLiteral("select"), QStringLiteral("stream"), QStringLiteral("end air")}));
}

void TestUnattendedRun::failedFileExitsOne()
{
    Fixture f;
    // Two things fail here: the end step of "broken", and a report whose folder does not exist.
    f.parse({QStringLiteral("--broken"), QStringLiteral("--record"), QStringLiteral("--report"),
             QStringLiteral("/no/such/folder/r.txt")});
    ManualClock clock;
    UnattendedRun run(f.table, f.parser, clock);
    QWidget window;
    run.attach(&window);
    QSignalSpy finished(&run, &UnattendedRun::finished);
    // Called without `shown`, so no timed step runs and only the end steps add to `steps`.
    run.finish();
    // The signal may come inside `finish` or later from the event loop. `wait` sees only new
    // signals, so the count is looked at first.
    QVERIFY(finished.size() == 1 || finished.wait(1000));
    QCOMPARE(finished.first().first().toInt(), 1);
    QCOMPARE(run.exitCode(), 1);
    QVERIFY(f.steps.contains(QStringLiteral("end record"))); // the other steps still ran
}

void TestUnattendedRun::endWaitsForTheAirAtMostFiveSeconds()
{
    Fixture f;
    f.parse({QStringLiteral("--stream")});
    f.settled = false;
    ManualClock clock;
    UnattendedRun run(f.table, f.parser, clock);
    QWidget window;
    run.attach(&window);
    QSignalSpy finished(&run, &UnattendedRun::finished);
    run.finish();
    // Real time passes so that the run can look at `settled` again, while the manual clock stands
    // still and the limit comes no nearer.
    QTest::qWait(200);
    QCOMPARE(finished.size(), 0); // still stopping
    // One millisecond short of the limit; the run must still be waiting, and the single step below
    // must release it.
    clock.advance(UnattendedRun::kSettleMs - 1);
    QTest::qWait(150);
    QCOMPARE(finished.size(), 0);
    clock.advance(1);
    QVERIFY(finished.wait(1000)); // gave up waiting

    Fixture g;
    g.parse({QStringLiteral("--stream")});
    g.settled = false;
    // The clock already stands at `kSettleMs` here. The run still waits, so the limit counts from
    // its own `finish` and not from the clock's zero.
    UnattendedRun quick(g.table, g.parser, clock);
    quick.attach(&window);
    QSignalSpy ended(&quick, &UnattendedRun::finished);
    quick.finish();
    QTest::qWait(100);
    QCOMPARE(ended.size(), 0);
    g.settled = true; // the broadcast reached Idle
    QVERIFY(ended.wait(1000));
}

void TestUnattendedRun::beforeDataAndWindowSize()
{
    Fixture f;
    f.parse({QStringLiteral("--screens"), QStringLiteral("--window-size"), QStringLiteral("640x480")});
    ManualClock clock;
    UnattendedRun run(f.table, f.parser, clock);
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int code = -1;
    // True means that a command was carried out before the data is opened, and `code` holds its
    // result.
    QVERIFY(run.runBeforeData(&code));
    QCOMPARE(code, 0);
    QWidget window;
    run.attach(&window);
    // The size is applied to the attached window, so `attach` has to come first.
    run.beforeShow();
    QCOMPARE(window.size(), QSize(640, 480));

    Fixture none;
    none.parse({});
    UnattendedRun plain(none.table, none.parser, clock);
    // With no such switch the call returns false, which tells the caller to go on with the normal
    // start.
    QVERIFY(!plain.runBeforeData(&code));
}

QTEST_MAIN(TestUnattendedRun)
#include "tst_unattendedrun.moc"
