// What the running studio says when a recording ends, against what its
// folder holds: each way of recording into a folder that cannot be made,
// one that cannot be written and a disk that fills, and a good folder; the
// events log says a recording started only when its file was written.
#include "studio/app/database.h"
#include "studio/app/eventlog.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/onair/mastercontrolwindow.h"
#include "studio/ui/onair/isowindow.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/settingsarea.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/smalldisk.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDirIterator>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Records from a running studio into good and bad folders, and checks that the words shown, the
// events log and the files on disk tell the same story. Each data row pairs a way of recording
// with a kind of folder, the pattern its message must match and the start entry expected in the
// log. The way is turned into a set of functions, so a single test body can start, watch and stop
// all four. The message is read after the recording has ended, and the folder is probed last. Rows
// share one events log, so a row looks just at the entries added since it began.
struct Studio
{
    // The order matters at the end: fields are destroyed from the last to the first, so both
    // windows go before the context and the database they were given, and the folder goes last.
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<IsoWindow> iso;
    Studio()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // One scene with a plain red layer gives the recorders a picture without any media file or
        // camera.
        db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
        db.setSetting(QStringLiteral("output/height"), 240);
        db.setSetting(QStringLiteral("output/fps"), 25);
        context.timecodeProvider = [](int) { return QStringLiteral("10:00:00:00"); };
        w = std::make_unique<MainWindow>(&db, &context);
        // Scene 0 is both selected and on the programme, so the programme and the scene recordings
        // have the same known content.
        w->sceneState()->selectRow(0);
        w->sceneState()->cutToRow(0);
        iso = std::make_unique<IsoWindow>(&db);
        w->recordings()->setIsoWindow(iso.get());
        // Answers the question at a stop with yes; the test has nobody to answer it.
        iso->confirmStop = [](const QString &) { return true; };
    }
    // Points the programme and the scene recordings at the same folder with the same small format.
    // Preview, extra scenes and multitrack are off, so a good run leaves exactly one film to
    // count. ISO gets its folder in its own window instead.
    void recordInto(const QString &folder)
    {
        BroadcastSettings s = w->settingsArea()->activeSettings();
        s.recordFolder = s.sceneRecFolder = folder;
        s.recordFormat = s.sceneRecFormat = QStringLiteral("mov");
        s.recordHeight = s.sceneRecHeight = 240;
        s.recordKbps = s.sceneRecKbps = 800;
        s.recordProgram = true;
        s.recordPreview = false;
        s.recordScenes.clear();
        s.recordMultitrack = false;
        w->settingsArea()->setTestSettings(s);
    }
    // Programme, scene and montage speak in the status bar of the main window, ISO in a label of
    // its own window.
    QString status() const { return w->statusBar()->currentMessage(); }
    QString isoText() const { return iso->findChild<QLabel *>(QStringLiteral("isoMessage"))->text(); }
};

// One way of recording: its key, whether it still runs, where it speaks.
struct Way
{
    // way() fills these fields by position, so their order must stay as it is there.
    std::function<void(Studio &, const QString &folder)> start;
    std::function<bool(Studio &)> running;
    std::function<void(Studio &)> stop;
    std::function<QString(Studio &)> text;
};

// Turns the name from the data row into its four functions. A name that matches none of the three
// comparisons is treated as ISO.
Way way(const QString &name)
{
    if (name == QLatin1String("programme"))
        return {[](Studio &s, const QString &) { s.w->recordings()->startRecording(); },
                [](Studio &s) { return s.w->recordings()->recording(); },
                [](Studio &s) { s.w->recordings()->stopRecording(); }, [](Studio &s) { return s.status(); }};
    // Starting and stopping a scene use the same call: the second startSceneRecording(0) ends what
    // the first began. So stop may be called only while the recording runs, or it would start a
    // new one.
    if (name == QLatin1String("scene"))
        return {[](Studio &s, const QString &) { s.w->recordings()->startSceneRecording(0); },
                [](Studio &s) { return s.w->recordings()->anySceneRecording(); },
                [](Studio &s) { s.w->recordings()->startSceneRecording(0); }, [](Studio &s) { return s.status(); }};
    if (name == QLatin1String("montage"))
        return {[](Studio &s, const QString &) { s.w->recordings()->startMontageRecording(0); },
                [](Studio &s) { return s.w->recordings()->montageRecording(); },
                [](Studio &s) { s.w->recordings()->stopMontageRecording(true); }, [](Studio &s) { return s.status(); }};
    // ISO, by its own window: the folder typed, Program ticked, the record key.
    return {[](Studio &s, const QString &folder) {
                // The list has to be filled before the loop below can tick anything in it.
                s.iso->setChoices(s.w->recordings()->isoItems());
                s.iso->findChild<QLineEdit *>(QStringLiteral("isoFolder"))->setText(folder);
                auto *list = s.iso->findChild<QTreeWidget *>(QStringLiteral("isoList"));
                // Items without a parent are passed over. Among the others Program is ticked and
                // the rest are cleared, so ISO writes a single film as well.
                for (QTreeWidgetItemIterator it(list); *it; ++it)
                    if ((*it)->parent())
                        (*it)->setCheckState(0,
                                             (*it)->data(0, Qt::UserRole).toString() == QLatin1String("program")
                                                 ? Qt::Checked
                                                 : Qt::Unchecked);
                // The record key is a toggle too, and stop below presses it again.
                s.iso->pressRecord();
            },
            [](Studio &s) { return s.iso->isRecording(); }, [](Studio &s) { s.iso->pressRecord(); },
            [](Studio &s) { return s.isoText(); }};
}

// The films under a folder that ffprobe reads, with their length.
QList<double> playableFilms(const QString &folder)
{
    QList<double> seconds;
    for (QDirIterator it(folder, {QStringLiteral("*.mov"), QStringLiteral("*.mp4")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QJsonObject probe = testsupport::probe(it.next());
        if (!probe.isEmpty())
            seconds << probe.value("format").toObject().value("duration").toString().toDouble();
    }
    return seconds;
}

} // namespace

class TestMainWindowRecordingResult : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void saidAsTheFolderHoldsIt_data();
    void saidAsTheFolderHoldsIt();
};

void TestMainWindowRecordingResult::initTestCase()
{
    qputenv("JORV_NO_EDITOR_LAUNCH", "1");
    // A skip in initTestCase skips the whole class, since the good rows cannot be judged without
    // ffprobe.
    if (testsupport::findProgram(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("ffprobe is needed");
}

void TestMainWindowRecordingResult::saidAsTheFolderHoldsIt_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("place");    // a SmallDisk kind, or -1: a good folder
    QTest::addColumn<QString>("said"); // a pattern the words match
    QTest::addColumn<QString>("started"); // what the events log says at a start
    const QString made = QStringLiteral("^Could not create the recording folder: ");
    // Without write permission where no read-only disk can be mounted.
    const QString readOnly = QStringLiteral("there is no permission to write there");
    const QString full = QStringLiteral("the disk is full");
    // The %1 in notSaved takes the reason. For a scene and a full disk the pattern becomes
    // "^Recording of Red not saved: .*the disk is full".
    const struct
    {
        const char *way, *saved, *notSaved, *started;
    } ways[] = {
        {"programme", "^Recording saved in ", "^Recording not saved: \\S.*\\.mov: .*%1", "Recording started: "},
        {"scene", "^Recording of Red saved: ", "^Recording of Red not saved: .*%1", "Scene recording started: "},
        {"ISO", "^Saved: 1 files and the montage list", "^Not saved: Program\\.mov: .*%1", "JORV ISO started: "},
        {"montage", "\\.jorvedit$", "(Recording problem|The recording for montage was not saved): .*%1",
         "Recording for montage started: "},
    };
    // Four ways times four kinds of folder make 16 rows. An empty last column means that the
    // events log must show no start.
    for (const auto &w : ways) {
        const QString notSaved = QString::fromLatin1(w.notSaved);
        const QString started = QString::fromLatin1(w.started);
        QTest::addRow("%s, a good folder", w.way) << w.way << -1 << QString::fromLatin1(w.saved) << started;
        QTest::addRow("%s, a folder that cannot be made", w.way)
            << w.way << int(testsupport::SmallDisk::CannotBeMade) << made << QString();
        // ISO and montage make their own folder in the chosen one, and that is where they stop.
        QTest::addRow("%s, a folder that cannot be written", w.way)
            << w.way << int(testsupport::SmallDisk::ReadOnly)
            << (QByteArray(w.way) == "ISO" || QByteArray(w.way) == "montage" ? made : notSaved.arg(readOnly))
            << QString();
        // A disk that fills takes the first pictures: the file was written.
        QTest::addRow("%s, a disk that fills", w.way)
            << w.way << int(testsupport::SmallDisk::Fills) << notSaved.arg(full) << started;
    }
}

void TestMainWindowRecordingResult::saidAsTheFolderHoldsIt()
{
    QFETCH(QString, way);
    QFETCH(int, place);
    QFETCH(QString, said);
    QFETCH(QString, started);
    testsupport::TempDataDir good;
    std::unique_ptr<testsupport::SmallDisk> disk;
    if (place >= 0) {
        disk = std::make_unique<testsupport::SmallDisk>(testsupport::SmallDisk::Kind(place));
        // The machine may be unable to provide this kind of disk; then the row is skipped with the
        // reason.
        if (!disk->why().isEmpty())
            QSKIP(qPrintable(disk->why()));
        // A mounted read-only disk fails with other words than a folder without write permission,
        // so the pattern is changed to fit. The ISO and montage patterns do not contain the phrase
        // and stay as they are.
        if (place == testsupport::SmallDisk::ReadOnly && disk->mounted())
            said.replace(QStringLiteral("there is no permission to write there"),
                         QStringLiteral("the disk is read-only"));
    }
    const QString folder = disk ? disk->path() : good.subdir(QStringLiteral("rec"));
    Studio s;
    s.recordInto(folder);
    // The leading :: is needed because the local string way hides the function of the same name.
    const Way w = ::way(way);
    // The log is one instance for the whole process and still holds the entries of earlier rows.
    // Its size now marks where this row begins.
    const qsizetype logged = EventLog::instance()->eventEntries().size();
    MasterControlWindow *master = s.w->toolWindows()->made<MasterControlWindow>(QStringLiteral("masterControl"));
    QVERIFY(master);
    // The window is refreshed before the start, directly after it and once more later, so a start
    // noted too early would be caught in its log.
    master->refresh();
    w.start(s, folder);
    master->refresh(); // at once, as a look in the same second would
    // Only the good programme row really waits for the first written file; for the other ways the
    // right-hand side is true at once.
    if (place < 0)
        QTRY_VERIFY_WITH_TIMEOUT(s.w->recordings()->recordingWritten() || way != QLatin1String("programme"), 10000);
    master->refresh();
    // A start that failed straight away is not running any more and has already left its message.
    if (w.running(s)) {
        // A good recording runs a while; a failing one ends by itself or is stopped once it has failed.
        if (place < 0)
            QTest::qWait(2500);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!w.running(s) || s.status().contains(QStringLiteral("stopped"))
                                         || s.status().contains(QStringLiteral("problem")),
                                     20000);
        // Asked again, because the recording may have ended by itself during the wait, and for a
        // scene or ISO a stop would then start a new one.
        if (w.running(s))
            w.stop(s);
    }
    QVERIFY(!w.running(s));
    const QString text = w.text(s);
    QVERIFY2(QRegularExpression(said).match(text).hasMatch(), qPrintable(text));
    QStringList starts;
    // The blank before "started: " is part of all four start texts, so one search finds a start of
    // any way.
    for (const EventLog::Entry &e : EventLog::instance()->eventEntries().mid(logged))
        if (e.text.contains(QLatin1String(" started: ")))
            starts << e.text;
    if (way == QLatin1String("programme") && place != testsupport::SmallDisk::Fills) {
        QStringList masterLog;
        for (int row = 0; row < master->log()->rowCount(); ++row)
            masterLog << master->log()->item(row, 1)->text();
        // The master control log must agree with the events log: an entry for the good folder,
        // none where no file could be written.
        QCOMPARE(masterLog.contains(QStringLiteral("Recording started")), !started.isEmpty());
    }
    if (started.isEmpty())
        QVERIFY2(starts.isEmpty(), qPrintable(starts.join(QLatin1Char('\n'))));
    else
        QVERIFY2(starts.size() == 1 && starts.first().startsWith(started), qPrintable(starts.join(QLatin1Char('\n'))));

    // The folder holds what the words say.
    const QList<double> films = playableFilms(folder);
    // The good run lasted about 2.5 seconds; half a second is enough to show that the film has
    // real content. For a disk that fills, the contents of the folder are not checked.
    if (place < 0) {
        QCOMPARE(films.size(), 1);
        QVERIFY2(films.first() > 0.5, qPrintable(QString::number(films.first())));
    } else if (place == testsupport::SmallDisk::CannotBeMade) {
        QVERIFY(!QFileInfo::exists(folder));
    } else if (place == testsupport::SmallDisk::ReadOnly) {
        QVERIFY(QDir(folder).isEmpty());
    }
}

QTEST_MAIN(TestMainWindowRecordingResult)
#include "tst_mainwindowrecordingresult.moc"
