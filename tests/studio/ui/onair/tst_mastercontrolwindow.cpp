// The master control view: router, clocks and the as-run log.
#include "studio/model/studioclock.h"
#include "studio/ui/onair/mastercontrolwindow.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// A small studio held in plain fields. The window reads them through the providers, so a test
// changes a field and the next refresh has to notice it. The providers capture this, which is why
// the tests declare the Air before the window: it must outlive the window and its timer.
struct Air
{
    QList<MasterControlWindow::SceneItem> scenes{{1, "One"}, {2, "Two"}};
    qint64 program = 1;
    qint64 preview = 2;
    bool live = false;
    bool recording = false;
    QDateTime next;
    QList<int> toAir;
    QList<int> toPreview;
    MasterControlWindow::Providers providers()
    {
        MasterControlWindow::Providers p;
        p.sceneList = [this] { return scenes; };
        p.programSceneId = [this] { return program; };
        p.previewSceneId = [this] { return preview; };
        p.isLive = [this] { return live; };
        p.isRecording = [this] { return recording; };
        // Empty while off the air; the window then shows zeros on that clock.
        p.airTime = [this] { return live ? QStringLiteral("00:01:02") : QString(); };
        // With no valid date it answers false and leaves both outputs untouched, so the caller may
        // read them after true alone.
        p.nextEvent = [this](QDateTime *when, QString *text) {
            if (!next.isValid())
                return false;
            *when = next;
            *text = QStringLiteral("News");
            return true;
        };
        // Receives the row in the scene list and not the scene's id. The press is just noted here,
        // and the program scene does not change.
        p.putOnAir = [this](int row) { toAir.append(row); };
        p.putInPreview = [this](int row) { toPreview.append(row); };
        return p;
    }
};

// Collects the second column of the log from top to bottom, with the newest entry last; the time
// column is left out so that tests need no fixed clock.
QStringList logTexts(const MasterControlWindow &w)
{
    QStringList out;
    for (int row = 0; row < w.log()->rowCount(); ++row)
        out.append(w.log()->item(row, 1)->text());
    return out;
}

} // namespace

class TestMasterControlWindow : public QObject
{
    Q_OBJECT
private slots:
    void nothingWithoutProviders();
    void logFollowsTheAir();
    void takesAreLoggedAsTheyHappen();
    void routerFollowsScenes();
    void aPressShowsAtOnce_data();
    void aPressShowsAtOnce();
    void clocks();
    void csvBytes();
    void unwritableFileIsReported();
};

// Without providers there is no state to follow, so a refresh adds nothing, not even the entry for
// the start.
void TestMasterControlWindow::nothingWithoutProviders()
{
    MasterControlWindow w;
    w.refresh();
    QCOMPARE(w.log()->rowCount(), 0);
}

// The log comes from comparing each refresh with the one before. The first has nothing to compare
// with, so it logs the start and remembers the state; later ones log the scene, the broadcast and
// the recording in that order.
void TestMasterControlWindow::logFollowsTheAir()
{
    Air air;
    MasterControlWindow w;
    w.setProviders(air.providers());
    w.refresh();
    QCOMPARE(logTexts(w), QStringList{"Studio started"});
    air.program = 2;
    air.live = true;
    air.recording = true;
    w.refresh();
    QCOMPARE(logTexts(w).mid(1),
             (QStringList{"On air: Two", "Live broadcast started", "Recording started"}));
    // No scene in the list has this id, so its name cannot be found. Recording stays on and
    // therefore adds no entry.
    air.program = 9;
    air.live = false;
    w.refresh();
    QCOMPARE(logTexts(w).mid(4), (QStringList{"On air: (no scene)", "Live broadcast ended"}));
    // The 250 ms timer runs the refresh by itself.
    air.program = 1;
    // Waits for up to four periods of the timer, without calling refresh.
    QTRY_COMPARE_WITH_TIMEOUT(logTexts(w).last(), QStringLiteral("On air: One"), 1000);
}

// Takes told at the take are each logged, also two between refreshes, and
// the refresh after them adds none.
void TestMasterControlWindow::takesAreLoggedAsTheyHappen()
{
    Air air;
    MasterControlWindow w;
    w.setProviders(air.providers());
    w.noteProgramScene(2); // before the log starts: the first refresh remembers what is on air
    w.refresh();
    QCOMPARE(logTexts(w), QStringList{"Studio started"});
    w.noteProgramScene(2);
    // The program is scene 1 before and after these two takes, so comparing refreshes alone would
    // have missed both.
    w.noteProgramScene(1);
    air.program = 1;
    w.refresh();
    QCOMPARE(logTexts(w), (QStringList{"Studio started", "On air: Two", "On air: One"}));
}

void TestMasterControlWindow::routerFollowsScenes()
{
    Air air;
    // Adds eleven scenes to the two that Air starts with, which makes thirteen keys in each row.
    for (int i = 3; i <= 13; ++i)
        air.scenes.append({i, QStringLiteral("S%1").arg(i)});
    MasterControlWindow w;
    w.setProviders(air.providers());
    w.refresh();
    QCOMPARE(w.programButtons().size(), 13);
    // A key shows its place counted from 1 and the scene's name on the next line.
    QCOMPARE(w.programButtons()[0]->text(), QStringLiteral("1\nOne"));
    // The program scene's key is red and the preview scene's key green, while a key with no scene
    // in force carries no style of its own.
    QVERIFY(w.programButtons()[0]->styleSheet().contains(QStringLiteral("#e8202e")));
    QVERIFY(w.previewButtons()[1]->styleSheet().contains(QStringLiteral("#14c85a")));
    QVERIFY(w.programButtons()[1]->styleSheet().isEmpty());
    QPushButton *first = w.programButtons()[0];
    w.refresh();
    QCOMPARE(w.programButtons()[0], first); // unchanged list: no rebuild
    air.scenes[1].name = QStringLiteral("Renamed");
    w.refresh();
    QCOMPARE(w.previewButtons()[1]->text(), QStringLiteral("2\nRenamed"));
    // Rows count from 0, so the thirteenth key reports 12 and the fifth reports 4.
    w.programButtons()[12]->click();
    w.previewButtons()[4]->click();
    QCOMPARE(air.toAir, QList<int>{12});
    QCOMPARE(air.toPreview, QList<int>{4});
}

void TestMasterControlWindow::aPressShowsAtOnce_data()
{
    QTest::addColumn<bool>("program");
    QTest::newRow("Program") << true;
    QTest::newRow("Preview") << false;
}

// The router and the log show what a key did before the next tick, and the
// key of the scene in force stands pressed.
void TestMasterControlWindow::aPressShowsAtOnce()
{
    QFETCH(bool, program);
    Air air;
    air.scenes.append({3, QStringLiteral("Three")});
    MasterControlWindow::Providers p = air.providers();
    // These two replace the callbacks that merely note a press: they really change the scene, so
    // the window finds the new state when it looks right after the click.
    p.putOnAir = [&air](int row) { air.program = air.scenes[row].id; };
    p.putInPreview = [&air](int row) { air.preview = air.scenes[row].id; };
    MasterControlWindow w;
    w.setProviders(p);
    w.refresh();
    // The pointers are kept across the clicks. That works because the scene list does not change
    // and the keys are not built again.
    const QList<QPushButton *> keys = program ? w.programButtons() : w.previewButtons();
    // At the start scene 1 is on Program, at row 0, and scene 2 in Preview, at row 1; row 2 is
    // free in both.
    QVERIFY(keys[program ? 0 : 1]->isChecked());
    QVERIFY(!keys[2]->isChecked() && keys[2]->styleSheet().isEmpty());
    keys[2]->click();
    QVERIFY(keys[2]->isChecked());
    QVERIFY(keys[2]->styleSheet().contains(program ? QStringLiteral("#e8202e") : QStringLiteral("#14c85a")));
    QVERIFY(!keys[program ? 0 : 1]->isChecked());
    // A take is logged at the press, while a change of preview leaves the log as it was.
    QCOMPARE(logTexts(w).last(), program ? QStringLiteral("On air: Three") : QStringLiteral("Studio started"));
    // Pressed again, the key in force stays pressed.
    keys[2]->click();
    // A click on a checkable button turns its state over, so the window has to set the key pressed
    // again.
    QVERIFY(keys[2]->isChecked());
}

// Clock 0 shows the time of day, clock 1 the time on air and clock 2 the time left to the next
// planned event.
void TestMasterControlWindow::clocks()
{
    Air air;
    // This clock stands at 10:00:00 until it is moved, so the texts can be compared exactly.
    auto clock = std::make_shared<ManualClock>(0, QDateTime(QDate(2026, 5, 1), QTime(10, 0, 0)));
    MasterControlWindow w;
    w.setClock(clock);
    w.setProviders(air.providers());
    w.refresh();
    QCOMPARE(w.clock(0)->text(), QStringLiteral("10:00:00"));
    QCOMPARE(w.clock(1)->text(), QStringLiteral("00:00:00"));
    QCOMPARE(w.clock(2)->text(), QStringLiteral("--:--:--"));
    QCOMPARE(w.nextEventText(), QStringLiteral("Nothing planned in the broadcast calendar."));
    air.next = QDateTime(QDate(2026, 5, 2), QTime(16, 0, 0));
    air.live = true;
    w.refresh();
    // From 10:00 on 1 May to 16:00 on 2 May are 30 hours; the hours run past 24 and are not turned
    // into days.
    QCOMPARE(w.clock(2)->text(), QStringLiteral("30:00:00"));
    QCOMPARE(w.nextEventText(), QStringLiteral("Next: 02.05 16:00 — News"));
    QCOMPARE(w.clock(1)->text(), QStringLiteral("00:01:02"));
    QCOMPARE(w.clock(1)->colour(), QColor(232, 32, 46));
    // This event was an hour ago, and the countdown stops at zero instead of going negative.
    air.next = QDateTime(QDate(2026, 5, 1), QTime(9, 0, 0));
    w.refresh();
    QCOMPARE(w.clock(2)->text(), QStringLiteral("00:00:00"));
}

// Compares the written file byte for byte: the UTF-8 mark, a header line, then one line per entry
// with plain line feeds. The semicolon parts the columns, so the one inside the entry has to come
// out as a comma, or the line would have three columns.
void TestMasterControlWindow::csvBytes()
{
    Air air;
    MasterControlWindow w;
    w.setClock(std::make_shared<ManualClock>(0, QDateTime(QDate(2026, 5, 1), QTime(10, 0, 0))));
    w.setProviders(air.providers());
    w.refresh();
    w.addLogEntry(QStringLiteral("Calendar: a;b"));
    testsupport::TempDataDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("as-run.csv"));
    QString why;
    QVERIFY2(w.writeLog(path, &why), qPrintable(why));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The escape \xBF ends because T is not a hexadecimal digit. A header beginning with a letter
    // from A to F would be read as part of it.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBFTime;What happened\n"
                                        "01.05 10:00:00;Studio started\n"
                                        "01.05 10:00:00;Calendar: a,b\n"));
}

// A failed write must return false and give a reason. The entry is added without any providers, so
// writing the log does not depend on them.
void TestMasterControlWindow::unwritableFileIsReported()
{
    testsupport::TempDataDir home;
    MasterControlWindow w;
    w.addLogEntry(QStringLiteral("x"));
    QString why;
    QVERIFY(!w.writeLog(home.blockedPath(QStringLiteral("as-run.csv")), &why));
    QVERIFY(!why.isEmpty());
}

QTEST_MAIN(TestMasterControlWindow)
#include "tst_mastercontrolwindow.moc"
