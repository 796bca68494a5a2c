// The ISO window: the stored choice, the record key and the running clock.
#include "studio/app/database.h"
#include "studio/ui/onair/isowindow.h"
#include "tests/support/tempdatadir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Each choice has a key, which is what gets stored and passed on, a label and a group number.
// Groups 0 to 3 become the four top rows of the list in that order, so row 2 holds the scenes.
const QList<IsoChoice> kChoices{{"program", "Program: the air, with its sound", 0},
                                {"input:cam1", "Guest (Desk)", 1},
                                {"input:cam2", "Host (Desk)", 1},
                                {"scene:11", "Desk", 2},
                                {"scene:12", "Wide", 2},
                                {"sound", "Every mixer channel to its own WAV file", 3}};

// Gives each test an ISO window on a fresh database, with the temporary folder as its default. The
// window keeps a pointer to the database, so it is declared after it and destroyed before it.
struct Fixture
{
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<IsoWindow> w;
    Fixture()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        w = std::make_unique<IsoWindow>(&db);
        w->defaultFolder = [this] { return dir.path(); };
    }
    QTreeWidget *list() const { return w->findChild<QTreeWidget *>(QStringLiteral("isoList")); }
    // The name must be that of a label in the window, since the result of the search is used
    // directly.
    QString text(const char *name) const { return w->findChild<QLabel *>(QLatin1String(name))->text(); }
    QPushButton *rec() const { return w->findChild<QPushButton *>(QStringLiteral("isoRec")); }
};

} // namespace

class TestIsoWindow : public QObject
{
    Q_OBJECT
private slots:
    void firstChoiceLeavesScenesOut();
    void choiceIsStored();
    void recordKeyStartsAndStops();
    void clockRunsFromTheStartTimecode_data();
    void clockRunsFromTheStartTimecode();
    void freeSpaceAndRunningTexts_data();
    void freeSpaceAndRunningTexts();
};

// With nothing stored yet, everything except the scenes is ticked. That makes four files: the
// program, two inputs and the sound.
void TestIsoWindow::firstChoiceLeavesScenesOut()
{
    Fixture f;
    f.w->setChoices(kChoices);
    QCOMPARE(f.list()->topLevelItemCount(), 4);
    QCOMPARE(f.list()->topLevelItem(2)->text(0), QStringLiteral("Scenes, as they look"));
    QCOMPARE(f.w->chosen(), (QStringList{"program", "input:cam1", "input:cam2", "sound"}));
    QCOMPARE(f.rec()->text(), QStringLiteral("REC  \u00b7  4 files"));
    QVERIFY(f.rec()->isEnabled());
    QCOMPARE(f.text("isoState"), QStringLiteral("Ready"));
    QCOMPARE(f.w->folder(), f.dir.path());
    QVERIFY(f.text("isoFree").startsWith(QStringLiteral("Free on the disk: ")));
}

// Follows a choice through the database: each tick is written at once as keys joined by line
// breaks, and setChoices reads it back when it builds the list again.
void TestIsoWindow::choiceIsStored()
{
    Fixture f;
    f.w->setChoices(kChoices);
    // A group's tick goes to its items.
    f.list()->topLevelItem(2)->setCheckState(0, Qt::Checked);
    QCOMPARE(f.w->chosen(), (QStringList{"program", "input:cam1", "input:cam2", "scene:11", "scene:12", "sound"}));
    QCOMPARE(f.db.setting(QStringLiteral("iso/chosen")).toString(),
             QStringLiteral("program\ninput:cam1\ninput:cam2\nscene:11\nscene:12\nsound"));
    for (int g = 0; g < f.list()->topLevelItemCount(); ++g)
        f.list()->topLevelItem(g)->setCheckState(0, Qt::Unchecked);
    // An empty choice is stored as a dash. It can so be told from no stored choice, which would
    // tick the defaults again.
    QCOMPARE(f.db.setting(QStringLiteral("iso/chosen")).toString(), QStringLiteral("-"));
    QVERIFY(!f.rec()->isEnabled());
    f.w->setChoices(kChoices);
    // Building the list again keeps it empty and does not fall back to the first choice.
    QVERIFY(f.w->chosen().isEmpty());
    f.list()->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
    f.w->setChoices(kChoices);
    QCOMPARE(f.w->chosen(), QStringList{"program"});
    // A typed folder is kept trimmed.
    auto *folder = f.w->findChild<QLineEdit *>(QStringLiteral("isoFolder"));
    folder->setText(QStringLiteral("  /srv/iso  "));
    // setText does not send editingFinished, so the end of typing is signalled by hand.
    emit folder->editingFinished();
    QCOMPARE(f.db.setting(QStringLiteral("iso/folder")).toString(), QStringLiteral("/srv/iso"));
    QCOMPARE(f.w->folder(), QStringLiteral("/srv/iso"));
}

// Plays the recorder: startIso and stopIso just answer or count, and the window changes over when
// the test calls setRecording and setStopped, as a recorder would once it has really begun or
// ended.
void TestIsoWindow::recordKeyStartsAndStops()
{
    Fixture f;
    f.w->setChoices(kChoices);
    QStringList started;
    bool succeed = false;
    int stops = 0;
    f.w->startIso = [&](const QStringList &items, const QString &folder, QString *why) {
        started = items;
        // The folder is put in front of the keys, so one list holds both arguments and first() is
        // the folder.
        started.prepend(folder);
        // The reason is written on refusal alone; the window must show it as its message and stay
        // out of recording.
        if (!succeed)
            *why = QStringLiteral("Tick what to record.");
        return succeed;
    };
    f.w->stopIso = [&stops] { ++stops; };
    // Says yes to this exact question and no to others, so the single stop counted below also
    // proves the wording.
    f.w->confirmStop = [](const QString &question) { return question == QLatin1String("Stop recording all files?"); };
    f.rec()->click();
    QCOMPARE(started.first(), f.dir.path());
    QCOMPARE(f.text("isoMessage"), QStringLiteral("Tick what to record."));
    QVERIFY(!f.w->isRecording());

    succeed = true;
    f.rec()->click();
    // Five files are reported though four are ticked, which shows that the key and message take
    // their number from this call and not from the list.
    f.w->setRecording(QStringLiteral("10:00:01:12"), 25, 5, 1500);
    QCOMPARE(f.rec()->text(), QStringLiteral("STOP  \u00b7  5 files"));
    QCOMPARE(f.text("isoMessage"), QStringLiteral("Recording 5 files from 10:00:01:12, all with the same timecode."));
    QVERIFY(!f.list()->isEnabled());
    f.w->setChoices({}); // ignored while recording
    QCOMPARE(f.list()->topLevelItemCount(), 4);
    f.rec()->click();
    QCOMPARE(stops, 1);
    // Ends the recording from the recorder's side: the list is free again, the message is shown
    // and the key to open the folder appears.
    f.w->setStopped(f.dir.path(), QStringLiteral("Saved."));
    QVERIFY(!f.w->isRecording());
    QVERIFY(f.list()->isEnabled());
    QCOMPARE(f.text("isoMessage"), QStringLiteral("Saved."));
    QVERIFY(!f.w->findChild<QPushButton *>(QStringLiteral("isoOpen"))->isHidden());
}

// A semicolon before the frames is shown as a colon. A start that does not have four fields counts
// from zero, so "10:00:00" gives "00:00:00:00".
void TestIsoWindow::clockRunsFromTheStartTimecode_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("delay");
    QTest::addColumn<QString>("shown");
    QTest::newRow("semicolon") << "10:00:00;00" << 30 << qint64(60000) << "10:00:00:00";
    QTest::newRow("not four fields") << "10:00:00" << 30 << qint64(60000) << "00:00:00:00";
}

void TestIsoWindow::clockRunsFromTheStartTimecode()
{
    QFETCH(QString, start);
    QFETCH(int, fps);
    QFETCH(qint64, delay);
    QFETCH(QString, shown);
    Fixture f;
    f.w->setChoices(kChoices);
    // The delay of 60000 ms is far longer than the wait of 200 ms below, so a slow machine does
    // not carry the clock past its start.
    f.w->setRecording(start, fps, 3, delay);
    // Within the start delay the clock stays at the start.
    QCOMPARE(f.text("isoTimecode"), shown);
    QCOMPARE(f.text("isoState"), QStringLiteral("Recording 00:00:00"));
    QTest::qWait(200);
    // Updates the clock by hand, so the check does not depend on the window's own timer having
    // run.
    f.w->tick();
    QCOMPARE(f.text("isoTimecode"), shown);
}

// Below one GiB the space is shown in whole megabytes, from there on in gigabytes with one
// decimal.
void TestIsoWindow::freeSpaceAndRunningTexts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("999 MB") << qint64(999) * 1048576 << "Free on the disk: 999 MB";
    QTest::newRow("1 GiB") << qint64(1073741824) << "Free on the disk: 1.0 GB";
    // Multiplied before it is divided, as 25 / 2 alone would be cut to 12 in whole numbers.
    QTest::newRow("12.5 GiB") << qint64(1073741824) * 25 / 2 << "Free on the disk: 12.5 GB";
}

void TestIsoWindow::freeSpaceAndRunningTexts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(IsoWindow::freeSpaceText(bytes), text);
    // 3723000 ms are 3723 seconds: one hour, two minutes and three seconds.
    QCOMPARE(IsoWindow::runningText(3723000), QStringLiteral("01:02:03"));
}

QTEST_MAIN(TestIsoWindow)
#include "tst_isowindow.moc"
