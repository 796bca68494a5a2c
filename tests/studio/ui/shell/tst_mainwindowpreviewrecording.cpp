// The recording of Preview in the running studio: its sound follows the
// scene selected in the rundown, read back from the file by ffmpeg.
#include "studio/app/database.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/settingsarea.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/soundcheck.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QElapsedTimer>
#include <QTest>

// Records Preview for about five seconds, first with a low-tone scene selected and then with a
// high-tone one, and listens for each tone in its own half of the finished file. The scenes go
// into the database before the main window is built on it, and the recording is set up before it
// starts. A clock started right after the recording begins places the switch on the file's own
// time line. The test runs once for each sound mode in its table, and both modes must carry the
// scene's tone.
class TestMainWindowPreviewRecording : public QObject
{
    Q_OBJECT
private slots:
    void soundFollowsTheSelection_data();
    void soundFollowsTheSelection();
};

void TestMainWindowPreviewRecording::soundFollowsTheSelection_data()
{
    QTest::addColumn<int>("soundMode");
    QTest::newRow("the scene's sound") << 0;
    QTest::newRow("the scene's sound with the microphones") << 1;
}

void TestMainWindowPreviewRecording::soundFollowsTheSelection()
{
    QFETCH(int, soundMode);
    testsupport::TempDataDir dir;
    const QString low = dir.filePath(QStringLiteral("low.wav"));
    const QString high = dir.filePath(QStringLiteral("high.wav"));
    QVERIFY(testsupport::makeToneWav(low, 440, 10, 0.5));
    QVERIFY(testsupport::makeToneWav(high, 1000, 10, 0.5));
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    // This scene takes row 0, so the tones are in rows 1 and 2, the numbers given to selectRow
    // below.
    db.addSource(db.addScene(QStringLiteral("Air")), testsupport::solidLayer(Qt::darkGray));
    const qint64 first = db.addScene(QStringLiteral("Low"));
    db.addSource(first, testsupport::namedLayer(SourceKind::SoundFile, QStringLiteral("Low tone"), low));
    const qint64 second = db.addScene(QStringLiteral("High"));
    db.addSource(second, testsupport::namedLayer(SourceKind::SoundFile, QStringLiteral("High tone"), high));

    MainWindow w(&db);
    BroadcastSettings s = w.settingsArea()->settings();
    s.recordPreviewSound = soundMode;
    w.settingsArea()->setSettings(s);
    w.recordings()->configureTestRecording({QStringLiteral("preview")}, dir.subdir(QStringLiteral("rec")),
                                           QStringLiteral("mkv"), 180, 500);
    w.sceneState()->selectRow(1);
    QVERIFY(w.recordings()->startRecording());
    QCOMPARE(w.recordings()->recordingFiles().size(), 1);
    const QString file = w.recordings()->recordingFiles().first();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(2500);
    w.sceneState()->selectRow(2);
    // The switch is measured because qWait may return late and selecting takes time too. A switch
    // at 2.6 s gives a second window from 3.3 to 4.3 s.
    const double switchedS = clock.elapsed() / 1000.0;
    QTest::qWait(2500);
    // Stopping comes before measuring, so ffmpeg reads a finished file. The wait of 2.5 s after
    // the switch leaves about 0.8 s beyond the end of the second window.
    w.recordings()->stopRecording();

    // A second well inside each part, clear of the start and the switch.
    const struct
    {
        double from, to, hz;
    } parts[] = {{0.8, 1.8, 440}, {switchedS + 0.7, switchedS + 1.7, 1000}};
    for (const auto &part : parts) {
        const double hz = testsupport::toneFrequency(file, part.from, part.to);
        const testsupport::SoundLevels level = testsupport::measureSound(file, part.from, part.to);
        // With 5 % either way, 440 Hz passes between 418 and 462 and 1000 Hz between 950 and 1050,
        // so neither tone can pass for the other. The level keeps a reading from near silence from
        // counting.
        QVERIFY2(std::abs(hz - part.hz) < part.hz * 0.05 && level.rms > -30,
                 qPrintable(QStringLiteral("%1-%2 s: %3 Hz at %4 dB, %5 Hz expected")
                                .arg(part.from)
                                .arg(part.to)
                                .arg(hz)
                                .arg(level.rms)
                                .arg(part.hz)));
    }
}

QTEST_MAIN(TestMainWindowPreviewRecording)
#include "tst_mainwindowpreviewrecording.moc"
