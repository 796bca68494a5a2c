/*
 * Feeds the director window made-up microphone levels on a clock moved by hand, and checks which
 * scene it chooses, when, and what it says about it. The Fixture plays the studio: its callbacks
 * report program and preview, and putScene changes them, so each choice of the window comes back
 * as part of its next input. Levels enter through feed() or at(), and results are read from the
 * fields, the window's texts and the captured log. As time moves only through the clock, limits
 * such as 700 ms are met to the millisecond. The log sink is shared by the whole process, so only
 * one Fixture may live at a time.
 */
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/model/studioclock.h"
#include "studio/ui/automation/directorwindow.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Keeps only the lines of the "director" area, because the tests compare the whole list and a line
// from elsewhere would break them. The mutex is shared with Fixture::logged(), so a line logged
// from another thread cannot change the list while it is copied.
struct Sink : LogSink
{
    QMutex mutex;
    QStringList texts;
    void addEvent(const QDateTime &, LogLevel, const QString &area, const QString &text) override
    {
        QMutexLocker lock(&mutex);
        if (area == QLatin1String("director"))
            texts.append(text);
    }
};

// A studio of scenes 1 (on air), 2 and 3 and a wide shot 9; the cut can be refused.
struct Fixture
{
    // Members are destroyed from the last to the first: the window goes before the clock and
    // database it uses, and the folder goes after the database in it.
    testsupport::TempDataDir dir;
    Database db;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(5000);
    std::unique_ptr<DirectorWindow> w;
    qint64 program = 1;
    qint64 preview = 0;
    bool refuseCuts = false;
    int puts = 0;
    Sink sink;

    // A wide scene of 0 means that there is none; tests on a single speaker use that to keep the
    // wide shot out of the result.
    explicit Fixture(int mode = DirectorWindow::Suggest, qint64 wide = 9)
    {
        QString why;
        // A constructor cannot return a failure to the test, so a database that does not open ends
        // the whole run with the reason.
        if (!db.open(dir.path(), &why))
            qFatal("%s", qPrintable(why));
        installLogSink(&sink);
        w = std::make_unique<DirectorWindow>(&db);
        w->setClock(clock);
        w->scenes = [] {
            return QList<QPair<qint64, QString>>{{1, QStringLiteral("Host")},
                                                 {2, QStringLiteral("Guest")},
                                                 {3, QStringLiteral("Second guest")},
                                                 {9, QStringLiteral("Wide")}};
        };
        w->programScene = [this] { return program; };
        w->previewScene = [this] { return preview; };
        // Counts refused requests too, so a test can tell "did not try" from "tried and was
        // refused". A refused cut leaves program as it was and reports nothing.
        w->putScene = [this](qint64 scene, bool onAir) {
            ++puts;
            if (!onAir) {
                preview = scene;
            } else if (!refuseCuts) {
                program = scene;
                w->noteManualCut(); // the main window reports every Program change
            }
        };
        // mic1 and mic3 share scene 2: two people talking in one shot are no reason to go wide,
        // while mic1 and mic2 compete for different scenes.
        w->setRules(
            {rule(QStringLiteral("mic1"), 2), rule(QStringLiteral("mic2"), 3), rule(QStringLiteral("mic3"), 2)});
        w->setWideScene(wide);
        w->setMode(mode);
    }
    ~Fixture() { installLogSink(nullptr); }

    static DirectorRule rule(const QString &c, qint64 s)
    {
        DirectorRule r;
        r.channel = c;
        r.scene = s;
        return r;
    }
    // Levels for ms milliseconds in 50 ms ticks (the first tick at once).
    void feed(const QStringList &loud, qint64 ms)
    {
        for (qint64 t = 0; t <= ms; t += 50) {
            QHash<QString, float> levels;
            for (const QString &k : loud)
                levels.insert(k, 0.5f);
            w->takeLevels(levels);
            if (t + 50 <= ms)
                clock->advance(50);
        }
    }
    // A single tick after any number of milliseconds, for limits that do not fall on the 50 ms
    // grid of feed().
    void at(qint64 ms, const QStringList &loud)
    {
        clock->advance(ms);
        QHash<QString, float> levels;
        for (const QString &k : loud)
            levels.insert(k, 0.5f);
        w->takeLevels(levels);
    }
    QStringList logged()
    {
        QMutexLocker lock(&sink.mutex);
        return sink.texts;
    }
};

} // namespace

class TestDirectorWindow : public QObject
{
    Q_OBJECT
private slots:
    void speakerAfter700ms_data();
    void speakerAfter700ms();
    void gapsUpTo400msKeepTheRun_data();
    void gapsUpTo400msKeepTheRun();
    void severalSpeakers_data();
    void severalSpeakers();
    void silenceAndLongestGoWide();
    void operatorCutPausesAuto();
    void refusedCutIsNotLoggedOnAir();
    void storedModeAndIds();
    void microphoneRows();
};

// The last tick before the limit and the tick on it; 0 means that Preview was never touched.
void TestDirectorWindow::speakerAfter700ms_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<qint64>("preview");
    QTest::newRow("650 ms") << 650 << qint64(0);
    QTest::newRow("700 ms") << 700 << qint64(2);
}

void TestDirectorWindow::speakerAfter700ms()
{
    QFETCH(int, ms);
    QFETCH(qint64, preview);
    Fixture f(DirectorWindow::Suggest, 0);
    f.clock->advance(3000); // past the shortest shot
    f.feed({QStringLiteral("mic1")}, ms);
    QCOMPARE(f.preview, preview);
    // In Suggest mode the choice goes to Preview only, and scene 1 stays on air.
    QCOMPARE(f.program, qint64(1));
    if (preview) {
        QCOMPARE(f.logged(), QStringList{QStringLiteral("Preview: Guest (speaks)")});
        QCOMPARE(f.w->stateText(), QStringLiteral("In Preview: Guest (speaks)"));
    }
}

void TestDirectorWindow::gapsUpTo400msKeepTheRun_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<qint64>("preview");
    QTest::newRow("400 ms") << 400 << qint64(2);
    QTest::newRow("401 ms") << 401 << qint64(0);
}

// Speech at 0, silence at gap, speech again at 450 and 700 ms. With 400 the silent tick still lies
// within the allowed gap, so at 700 the run is 700 ms long and scene 2 is chosen. With 401 that
// tick ends the run; a new one starts at 450 and is only 250 ms old at the end. The loud ticks
// fall at the same times in both rows, so only the gap decides.
void TestDirectorWindow::gapsUpTo400msKeepTheRun()
{
    QFETCH(int, gap);
    QFETCH(qint64, preview);
    Fixture f(DirectorWindow::Suggest, 0);
    f.clock->advance(3000);
    f.at(0, {QStringLiteral("mic1")});
    f.at(gap, {});
    f.at(450 - gap, {QStringLiteral("mic1")});
    f.at(250, {QStringLiteral("mic1")}); // 700 ms after the first word
    QCOMPARE(f.preview, preview);
}

void TestDirectorWindow::severalSpeakers_data()
{
    QTest::addColumn<QStringList>("loud");
    QTest::addColumn<qint64>("wide");
    QTest::addColumn<qint64>("preview");
    QTest::addColumn<QString>("log");
    QTest::newRow("same scene") << QStringList{"mic1", "mic3"} << qint64(9) << qint64(2) << "Preview: Guest (speaks)";
    QTest::newRow("tie goes wide") << QStringList{"mic1", "mic2"} << qint64(9) << qint64(9)
                                   << "Preview: Wide (several speak)";
    // Without a wide scene a tie has no winner, so the director leaves things as they are and logs
    // nothing.
    QTest::newRow("tie without wide") << QStringList{"mic1", "mic2"} << qint64(0) << qint64(0) << "";
}

void TestDirectorWindow::severalSpeakers()
{
    QFETCH(QStringList, loud);
    QFETCH(qint64, wide);
    QFETCH(qint64, preview);
    QFETCH(QString, log);
    Fixture f(DirectorWindow::Suggest, wide);
    f.clock->advance(3000);
    f.feed(loud, 700);
    QCOMPARE(f.preview, preview);
    QCOMPARE(f.logged(), log.isEmpty() ? QStringList() : QStringList{log});
}

void TestDirectorWindow::silenceAndLongestGoWide()
{
    Fixture f(DirectorWindow::Auto);
    f.clock->advance(3000);
    // Silence counts from the first tick and not from the 3000 ms skipped before it: nothing
    // happens at 4950 ms, and the next tick, at 5000, goes wide.
    f.feed({}, 4950);
    QCOMPARE(f.program, qint64(1));
    f.feed({}, 50);
    QCOMPARE(f.program, qint64(9));
    QCOMPARE(f.logged().last(), QStringLiteral("Air: Wide (silence)"));

    // A monologue on its own shot gets the wide shot after the longest shot.
    f.feed({QStringLiteral("mic1")}, 3000);
    QCOMPARE(f.program, qint64(2));
    // Counted from that cut, 19900 ms is still within the longest shot, and the 100 ms below
    // complete 20000.
    f.feed({QStringLiteral("mic1")}, 19900);
    QCOMPARE(f.program, qint64(2));
    f.feed({QStringLiteral("mic1")}, 100);
    QCOMPARE(f.program, qint64(9));
    QCOMPARE(f.logged().last(), QStringLiteral("Air: Wide (a long shot)"));
    // and back to the speaker after the shortest shot
    f.feed({QStringLiteral("mic1")}, 3000);
    QCOMPARE(f.program, qint64(2));
}

void TestDirectorWindow::operatorCutPausesAuto()
{
    Fixture f(DirectorWindow::Auto, 0);
    f.clock->advance(3000);
    f.feed({QStringLiteral("mic1")}, 700);
    QCOMPARE(f.program, qint64(2));
    QVERIFY(f.w->hintText().isEmpty()); // its own cut does not pause it

    // Puts the shortest shot behind us, so that from here only the pause can hold the director
    // back.
    f.clock->advance(3000);
    f.program = 1; // the operator cuts
    f.w->noteManualCut();
    QCOMPARE(f.w->hintText(), QStringLiteral("You cut: the director waits 8 seconds, then goes on."));
    // mic1 speaks through the whole pause, so its run is long complete when the pause ends: at
    // 7950 ms the operator's scene still stands, and the tick at 8000 cuts back and clears the
    // hint.
    f.feed({QStringLiteral("mic1")}, 7950);
    QCOMPARE(f.program, qint64(1));
    f.feed({QStringLiteral("mic1")}, 50);
    QCOMPARE(f.program, qint64(2));
    QVERIFY(f.w->hintText().isEmpty());
}

void TestDirectorWindow::refusedCutIsNotLoggedOnAir()
{
    Fixture f(DirectorWindow::Auto, 0);
    f.refuseCuts = true; // a transition runs
    f.clock->advance(3000);
    f.feed({QStringLiteral("mic1")}, 700);
    // Shows that the director did ask for the cut. It may log and show "On air" only when the
    // program scene has really changed, not merely because it asked.
    QVERIFY(f.puts > 0);
    QCOMPARE(f.program, qint64(1));
    QVERIFY(f.logged().isEmpty());
    QVERIFY(!f.w->stateText().startsWith(QStringLiteral("On air")));
    f.refuseCuts = false; // the transition ended: the next tick cuts
    f.feed({QStringLiteral("mic1")}, 50);
    QCOMPARE(f.program, qint64(2));
    // One entry for the cut, and none for the refused attempts before it.
    QCOMPARE(f.logged(), QStringList{QStringLiteral("Air: Guest (speaks)")});
    QCOMPARE(f.w->stateText(), QStringLiteral("On air: Guest (speaks)"));
}

void TestDirectorWindow::storedModeAndIds()
{
    testsupport::TempDataDir dir;
    Database db;
    QString why;
    QVERIFY2(db.open(dir.path(), &why), qPrintable(why));
    {
        DirectorWindow fresh(&db);
        QCOMPARE(fresh.mode(), int(DirectorWindow::Suggest));
        fresh.setMode(DirectorWindow::Auto);
        fresh.setRules({Fixture::rule(QStringLiteral("mic"), 1234567890123)});
    }
    // The scene id is stored as text. A JSON number is read as a double, which holds whole numbers
    // exactly only up to 2^53, while text keeps any 64-bit id.
    QCOMPARE(db.setting(QStringLiteral("director/rules")).toString(),
             QStringLiteral("[{\"c\":\"mic\",\"s\":\"1234567890123\"}]"));
    // Four entries of differing quality: an id as text, an id as a number, one that is no number,
    // and one that is not even an object. Loading keeps all four in their places and fills what it
    // cannot read with an empty channel or scene 0.
    db.setSetting(QStringLiteral("director/rules"),
                  QStringLiteral("[{\"c\":\"mic\",\"s\":\"12\"},{\"c\":\"cam\",\"s\":7},{\"s\":\"x\"},5]"));
    DirectorWindow again(&db);
    // The first window was left in Auto, yet the new one starts in Suggest: a restart does not
    // begin cutting on air by itself.
    QCOMPARE(again.mode(), int(DirectorWindow::Suggest));
    const QList<DirectorRule> rules = again.rules();
    QCOMPARE(rules.size(), 4);
    QCOMPARE(rules[0].scene, qint64(12));
    QCOMPARE(rules[1].scene, qint64(7));
    QCOMPARE(rules[2].scene, qint64(0));
    QVERIFY(rules[3].channel.isEmpty() && rules[3].scene == 0);
}

void TestDirectorWindow::microphoneRows()
{
    Fixture f;
    // Only mic1 is in the mixer, so the rules for mic2 and mic3 point at missing channels. The row
    // says so but keeps "mic2" as its data, so the rule is not lost while the microphone is away.
    f.w->channels = [] { return QList<QPair<QString, QString>>{{QStringLiteral("mic1"), QStringLiteral("Mic 1")}}; };
    f.w->show();
    auto *box = f.w->findChild<QComboBox *>(QStringLiteral("directorChannel1"));
    QVERIFY(box);
    QCOMPARE(box->currentText(), QStringLiteral("A microphone not in the mixer now"));
    QCOMPARE(box->currentData().toString(), QStringLiteral("mic2"));
    // i is the number of rows expected to be left after the click: 2, 1, then 0. The inner loop
    // has no break, so the last matching button wins.
    for (int i = 2; i >= 0; --i) {
        auto *remove = f.w->findChildren<QPushButton *>(QString()).last();
        for (QPushButton *b : f.w->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("\u00d7"))
                remove = b;
        remove->click();
        // Waits for the count, because the widgets of a removed row may disappear only when the
        // event loop runs.
        QTRY_COMPARE(f.w->findChildren<QComboBox *>(QRegularExpression(QStringLiteral("^directorChannel"))).size(), i);
    }
    QVERIFY(f.w->rules().isEmpty());
    bool hint = false;
    for (QLabel *l : f.w->findChildren<QLabel *>())
        hint = hint || l->text().startsWith(QStringLiteral("Press Add a microphone"));
    QVERIFY(hint);
}

QTEST_MAIN(TestDirectorWindow)
#include "tst_directorwindow.moc"
