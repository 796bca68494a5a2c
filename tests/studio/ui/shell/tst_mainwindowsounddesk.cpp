// The sound desk's windows on a real main window: the channel list and the
// meters in the console and the compact panel, the console's processing kept.
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/audio/stripprocessing.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/control/macro.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/automation/directorwindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/automation/schedulewindow.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/audioinputsarea.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/consolemeter.h"
#include "studio/ui/sound/mixertoolswindow.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/sound/surroundwindow.h"
#include "studio/ui/workspace/settingsarea.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/smalldisk.h"
#include "tests/support/soundfeed.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Drives a real MainWindow over a throwaway database and checks that the sound desk, its tool
// windows, the recordings and the automation agree with one another. Each test opens the database
// in a temporary folder and puts in the scenes or settings it needs before it builds the window.
// It then acts through the window's areas or emits a child window's signal in the operator's
// place, and reads the result back from another part. Slots ending in _data supply the rows of the
// test of the same name. Tests of timed behaviour either step a manual clock, call the tick
// methods by hand, or wait in real time.
class TestMainWindowSoundDesk : public QObject
{
    Q_OBJECT
private slots:
    void channelsAndMeters();
    void everyChannelSaidAsTheFolderHoldsIt_data();
    void everyChannelSaidAsTheFolderHoldsIt();
    void consoleProcessingStored_data();
    void consoleProcessingStored();
    void busOutputsShown();
    void surroundHooks();
    void recordingChannels_data();
    void recordingChannels();
    void programRecordingLayout_data();
    void programRecordingLayout();
    void multitrackSurroundFile_data();
    void multitrackSurroundFile();
    void snapshotsGlideOnTheContextClock();
    void directorCutsThroughTheWindow();
    void playlistCutsItsScenes();
    void calendarEvents_data();
    void calendarEvents();
    void gainsFromOutsideMoveBothFaders_data();
    void gainsFromOutsideMoveBothFaders();
    void microphoneStripMenuRemovesTheInput();
};

// Follows one channel through the three places that show it: the compact panel, the console and
// the routing matrix. The channel comes from a video layer in a scene, so the strip has to appear
// through rebuildMixer and not by hand.
void TestMainWindowSoundDesk::channelsAndMeters()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    db.addSource(db.addScene(QStringLiteral("News")), testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    MainWindow w(&db);
    // The id is computed from the layer's kind and path, the same key the desk gives the strip, so
    // every lookup below fails if the two ever differ.
    const QString id = sourceCaptureId(int(SourceKind::VideoFile), clip);
    // The gain is set before the strips are rebuilt: both desks must then take -3.5 from the
    // desk's own gains and not start at a default.
    w.soundDesk()->setChannelGain(id, -3.5, false);
    w.soundDesk()->rebuildMixer();

    AudioMixerPanel *panel = w.soundDesk()->mixerPanel();
    AudioConsole *console = w.soundDesk()->console();
    QVERIFY(panel->meter(id));
    QCOMPARE(panel->channel(id).first, -3.5);
    QVERIFY(panel->stripName(id));
    QCOMPARE(console->scrollingKeys(), QStringList{id});
    // The order counts here: the comparison is of whole lists, so a strip added, dropped or moved
    // among the fixed ones fails it.
    QCOMPARE(console->fixedKeys(), (QStringList{"headphones", "bus:1", "bus:2", "master"}));
    QCOMPARE(console->channel(id).first, -3.5);

    // One tick of the window's meter timer lights both meters of the channel;
    // silence afterwards holds the peak on the ballistics.
    w.soundDesk()->setChannelGain(id, 0, false);
    testsupport::feedSound(w.audio(), id, 1.0f);
    w.soundDesk()->refreshMeters();
    for (const LevelMeter *meter : {panel->meter(id), console->strip(id)->meter}) {
        QVERIFY(meter->litSegments(0) > 0);
        QVERIFY(meter->side(0).clipLit());
    }
    // No sound is fed between the two refreshes, so this one sees silence: the level falls one
    // step, from 1.0 to 0.8, while the peak stays at 1.0. Another refresh here would change the
    // level expected.
    w.soundDesk()->refreshMeters();
    for (const LevelMeter *meter : {panel->meter(id), console->strip(id)->meter}) {
        QCOMPARE(meter->side(1).level, 0.8f);
        QCOMPARE(meter->side(1).peak, 1.0f);
    }
    // The buses' levels reach the console's bus strips only.
    QVERIFY(console->strip("bus:1")->meter);
    QVERIFY(!panel->meter("bus:1"));

    // A route ticked in the mixer tools' matrix lights the console's button.
    MixerToolsWindow *tools = w.soundDesk()->mixerTools();
    tools->findChild<QTabWidget *>()->setCurrentIndex(1);
    QTableWidget *matrix = tools->routingMatrix();
    int row = 0;
    // The row is found by the channel id kept in the header's user role, as the visible text is
    // only a label. The row count is tested first, so the header is not asked for an item past the
    // end; a missing channel ends at the check after the loop.
    while (row < matrix->rowCount() && matrix->verticalHeaderItem(row)->data(Qt::UserRole).toString() != id)
        ++row;
    QVERIFY(row < matrix->rowCount());
    QToolButton *busA = console->findChild<QToolButton *>(QStringLiteral("route:%1:A").arg(id));
    QVERIFY(busA && !busA->isChecked());
    // Setting the check state changes the item as a click would, and the console's button must
    // follow at once, because no event loop runs before the next check.
    matrix->item(row, 1)->setCheckState(Qt::Checked);
    QVERIFY(busA->isChecked());
    // The expected 3 has two bits set, 1 and 2: the tick adds a route beside one the channel
    // already had and does not replace it.
    QCOMPARE(console->routes.value(id), 3);
}

// The two rows differ in what a knob does to the channel's processing: moving the gate to -50
// switches it on, while a trim of 4 is kept with the processing still off.
void TestMainWindowSoundDesk::consoleProcessingStored_data()
{
    QTest::addColumn<QString>("knob");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("on");
    QTest::newRow("gate") << "gate" << -50 << true;
    QTest::newRow("trim") << "trim" << 4 << false;
}

// Turns one knob on the console, then checks the desk's settings, the compact panel's button, the
// database and a second window in that order.
void TestMainWindowSoundDesk::consoleProcessingStored()
{
    QFETCH(QString, knob);
    QFETCH(int, value);
    QFETCH(bool, on);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    db.addSource(db.addScene(QStringLiteral("News")), testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    const QString id = sourceCaptureId(int(SourceKind::VideoFile), clip);
    {
        // This window lives only inside the block. Once it is gone, what the second window shows
        // can come only from the database.
        MainWindow w(&db);
        w.soundDesk()->rebuildMixer();
        // The button's look is taken before the knob moves, as the measure for the later
        // comparison; no colour or style text is fixed in the test.
        const QString plain = w.soundDesk()->mixerPanel()->fxButton(id)->styleSheet();
        w.soundDesk()->console()->setKnob(id, knob, value);
        const AudioFxSettings fx = w.soundDesk()->channelFx().value(id);
        // The knob's entry holds a pointer to a member of AudioFxSettings, so the same line reads
        // the gate in one row and the trim in the other.
        QCOMPARE(fx.*stripKnob(knob)->field, value);
        QCOMPARE(fx.on, on);
        // Compares two truths, not two styles: the button must look different when the processing
        // is on and must look the same when it is off.
        QCOMPARE(w.soundDesk()->mixerPanel()->fxButton(id)->styleSheet() != plain, on);
        w.closeWithoutQuestions();
    }
    // Stored: a new window hands the console the same processing.
    const QJsonObject stored =
        QJsonDocument::fromJson(db.setting(QStringLiteral("audio/fx")).toString().toUtf8()).object();
    // Holds for the trim row too: a channel's settings are stored even while its processing is
    // off, else the trim would be lost at the next start.
    QVERIFY(stored.contains(id));
    MainWindow again(&db);
    again.soundDesk()->rebuildMixer();
    QCOMPARE(again.soundDesk()->console()->fx(id).*stripKnob(knob)->field, value);
}

void TestMainWindowSoundDesk::busOutputsShown()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    // Stored before the window is built, since the window takes the bus devices from the database
    // at its start. The setting for bus B is index 1 in the calls below.
    db.setSetting(QStringLiteral("audio/busB"), QStringLiteral("no-such-sink"));
    MainWindow w(&db);
    QCoreApplication::processEvents();
    // The stored device at the start, shown playing exactly when the sound engine plays the bus
    // (a sound server may play a missing device's bus on its default output).
    QCOMPARE(w.soundDesk()->console()->busDevice(1).deviceId, QStringLiteral("no-such-sink"));
    QCOMPARE(w.soundDesk()->console()->busDevice(1).working, w.audio()->busPlaying(1));
    QCOMPARE(w.soundDesk()->console()->busDevice(0).deviceId, QString());

    // Emitting the console's signal stands for the operator's choice. An empty id takes the device
    // away, and both the desk's list and the console's shown name must be cleared with it.
    emit w.soundDesk()->console()->busDeviceChosen(1, QString());
    QCOMPARE(w.soundDesk()->busDevices()[1], QString());
    QCOMPARE(w.soundDesk()->console()->busDevice(1).deviceId, QString());
    QCOMPARE(w.soundDesk()->console()->busDevice(1).deviceName, QString());
    emit w.soundDesk()->console()->busDeviceChosen(0, QStringLiteral("default"));
    QCOMPARE(w.soundDesk()->console()->busDevice(0).deviceId, QStringLiteral("default"));
    // Compared with the engine's own answer and not with true, so the test also holds on a machine
    // where no sound device can be opened.
    QCOMPARE(w.soundDesk()->console()->busDevice(0).working, w.audio()->busPlaying(0));
}

// The surround window asks the main window for its facts through callable members. This checks
// that they are set, and that what they return reaches the window's list and the sound engine.
void TestMainWindowSoundDesk::surroundHooks()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    db.addSource(db.addScene(QStringLiteral("News")), testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    MainWindow w(&db);
    w.soundDesk()->rebuildMixer();
    SurroundWindow *surround = w.soundDesk()->surroundWindow();
    // The window is tested before its hooks, and the hooks before the calls further down, so an
    // unset one is reported here as a failed check.
    QVERIFY(surround && surround->channels && surround->isBusy && surround->outputsChanged);
    const QString id = sourceCaptureId(int(SourceKind::VideoFile), clip);
    const QList<QPair<QString, QString>> channels = surround->channels();
    // The name joins scene and layer as "News: Clip", which tells apart layers of the same name in
    // different scenes.
    QCOMPARE(channels, (QList<QPair<QString, QString>>{{id, QStringLiteral("News: Clip")}}));
    // What the operator meets on opening the window: the clip listed, to be placed.
    const auto *list = surround->findChild<QListWidget *>(QStringLiteral("surroundChannels"));
    QVERIFY(list);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("News: Clip"));
    QVERIFY(!surround->isBusy());
    QVERIFY(surround->setFormat(6));
    // Read straight after setFormat with no events processed between, so the engine must have the
    // new channel count by the time the call returns.
    QCOMPARE(w.audio()->surroundChannels.load(), 6);
}

// A recording has more than two channels only when a surround format is set and its recording is
// ticked. Format 0 is stereo, where the tick changes nothing.
void TestMainWindowSoundDesk::recordingChannels_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("record");
    QTest::addColumn<int>("channels");
    QTest::newRow("5.1 recorded") << 6 << true << 6;
    QTest::newRow("7.1 recorded") << 8 << true << 8;
    QTest::newRow("5.1 not recorded") << 6 << false << 2;
    QTest::newRow("stereo") << 0 << true << 2;
}

void TestMainWindowSoundDesk::recordingChannels()
{
    QFETCH(int, format);
    QFETCH(bool, record);
    QFETCH(int, channels);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    MainWindow w(&db);
    SurroundWindow *surround = w.soundDesk()->surroundWindow();
    QVERIFY(surround->setFormat(format));
    surround->findChild<QCheckBox *>(QStringLiteral("surroundRecord"))->setChecked(record);
    QCOMPARE(w.soundDesk()->recordingSoundChannels(), channels);
}

void TestMainWindowSoundDesk::programRecordingLayout_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("layout");
    QTest::newRow("5.1") << 6 << 6 << "5.1";
    QTest::newRow("stereo") << 0 << 2 << "stereo";
}

// Makes a real recording and reads it back with ffprobe, so that the number of channels and the
// layout name are those other programs will see in the file.
void TestMainWindowSoundDesk::programRecordingLayout()
{
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(QString, layout);
    // Without ffprobe there is nothing to judge the file by, so the test is skipped before any
    // window or recording is started.
    if (testsupport::findProgram(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("ffprobe is needed");
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("News"));
    // A small, slow picture keeps the encoding light, as only the sound is looked at. Both
    // settings must be in the database before the window reads them.
    db.setSetting(QStringLiteral("output/height"), 240);
    db.setSetting(QStringLiteral("output/fps"), 25);
    MainWindow w(&db);
    SurroundWindow *surround = w.soundDesk()->surroundWindow();
    QVERIFY(surround->setFormat(format));
    surround->findChild<QCheckBox *>(QStringLiteral("surroundRecord"))->setChecked(true);
    w.recordings()->configureTestRecording(dir.subdir(QStringLiteral("rec")), QStringLiteral("mov"), 240, 800);
    QString why;
    QVERIFY2(w.recordings()->startRecording(&why), qPrintable(why));
    QTest::qWait(1500);
    w.recordings()->stopRecording();
    // Stopping goes on after the call returns. The file may be probed only when the recording has
    // ended, because a MOV file is commonly given its index at the end and cannot be read before
    // that.
    QTRY_VERIFY(!w.recordings()->recording());
    const QStringList files = w.recordings()->recordingFiles();
    QCOMPARE(files.size(), 1);
    const QJsonObject probe = testsupport::probe(files.first());
    QJsonObject audio;
    // Picks the audio stream out from beside the video. If there is none the object stays empty,
    // its channel count reads as 0, and the comparison fails.
    for (const QJsonValue &stream : probe.value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == QLatin1String("audio"))
            audio = stream.toObject();
    QCOMPARE(audio.value("channels").toInt(), channels);
    QCOMPARE(audio.value("channel_layout").toString(), layout);
}

void TestMainWindowSoundDesk::everyChannelSaidAsTheFolderHoldsIt_data()
{
    QTest::addColumn<bool>("fills");
    QTest::newRow("a good folder") << false;
    QTest::newRow("a disk that fills") << true;
}

// The sound desk's WAV files of every channel: "saved" only when each was
// written whole, else each file named with the reason.
void TestMainWindowSoundDesk::everyChannelSaidAsTheFolderHoldsIt()
{
    QFETCH(bool, fills);
    testsupport::TempDataDir dir;
    // Declared before the window and so destroyed after it: the folder being recorded into
    // outlives whatever the window still holds open there.
    std::unique_ptr<testsupport::SmallDisk> disk;
    if (fills) {
        disk = std::make_unique<testsupport::SmallDisk>(testsupport::SmallDisk::Fills);
        // A small disk cannot be set up on every machine; its reason then becomes the skip message
        // instead of a failure.
        if (!disk->why().isEmpty())
            QSKIP(qPrintable(disk->why()));
    }
    const QString folder = disk ? disk->path() : dir.subdir(QStringLiteral("rec"));
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    MainWindow w(&db);
    // The settings are read, changed in one field and handed back whole, so that only the record
    // folder differs from what the window started with.
    BroadcastSettings s = w.settingsArea()->settings();
    s.recordFolder = folder;
    w.settingsArea()->setSettings(s);
    w.soundDesk()->recordEveryChannel(true);
    // When the engine could not start the tracks, the status bar holds the reason, and the row is
    // skipped with it.
    if (!w.audio()->recordingTracks())
        QSKIP(qPrintable(w.statusBar()->currentMessage()));
    // Past the 96 KiB of the small disk: 48 kHz stereo fills it within a second.
    QTest::qWait(1500);
    // The message is read directly after the stop, so the outcome of every file must be known and
    // shown before this call returns.
    w.soundDesk()->recordEveryChannel(false);
    const QString said = w.statusBar()->currentMessage();
    QStringList wavs;
    // Subfolders are searched as well, so the test does not depend on where below the record
    // folder the tracks are put.
    for (QDirIterator it(folder, {QStringLiteral("*.wav")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        wavs << it.next();
    // Without this check an empty list would let the loop over the files pass with nothing looked
    // at.
    QVERIFY(!wavs.isEmpty());
    if (!fills) {
        QVERIFY2(said.startsWith(QStringLiteral("Separate audio tracks saved in ")), qPrintable(said));
        // About 1.5 seconds were recorded, so more than 1.0 leaves room for a late start yet
        // catches a file that broke off early. ffprobe gives the duration as text, hence the
        // conversion from a string.
        for (const QString &wav : std::as_const(wavs))
            QVERIFY2(testsupport::probe(wav).value("format").toObject().value("duration").toString().toDouble() > 1.0,
                     qPrintable(wav));
        return;
    }
    // The disk may fill for other tracks as well, so only the opening words and the Master file's
    // entry are required, not the whole message.
    QVERIFY2(said.startsWith(QStringLiteral("Separate audio tracks not saved whole: "))
                 && said.contains(QStringLiteral("Master.wav: No space left on device")),
             qPrintable(said));
}

void TestMainWindowSoundDesk::multitrackSurroundFile_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("record");
    QTest::addColumn<int>("channels"); // of Surround.wav, 0 = no such file
    QTest::addColumn<QString>("layout");
    QTest::newRow("5.1 recorded") << 6 << true << 6 << "5.1";
    QTest::newRow("7.1 recorded") << 8 << true << 8 << "7.1";
    QTest::newRow("5.1 not recorded") << 6 << false << 0 << "";
    QTest::newRow("stereo") << 0 << true << 0 << "";
}

// Records the tracks through the sound engine itself. Master.wav must be there in every row,
// Surround.wav only with a surround format whose recording is ticked.
void TestMainWindowSoundDesk::multitrackSurroundFile()
{
    QFETCH(int, format);
    QFETCH(bool, record);
    QFETCH(int, channels);
    QFETCH(QString, layout);
    if (testsupport::findProgram(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("ffprobe is needed");
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    MainWindow w(&db);
    SurroundWindow *surround = w.soundDesk()->surroundWindow();
    QVERIFY(surround->setFormat(format));
    auto *box = surround->findChild<QCheckBox *>(QStringLiteral("surroundRecord"));
    // A check box signals only a change of state. Setting the opposite first makes sure that the
    // second call is a change, whatever state the box started in, so the engine is told in every
    // row.
    box->setChecked(!record);
    box->setChecked(record);
    const QString folder = dir.filePath(QStringLiteral("tracks"));
    QString why;
    QVERIFY2(w.audio()->startTrackRecording(folder, &why), qPrintable(why));
    QTest::qWait(100);
    w.audio()->stopTrackRecording();
    QVERIFY(QFile::exists(folder + QStringLiteral("/Master.wav")));
    const QString file = folder + QStringLiteral("/Surround.wav");
    QCOMPARE(QFile::exists(file), channels > 0);
    // With no surround file expected its absence was the whole check, so these rows end here and
    // their empty layout is never compared.
    if (channels == 0)
        return;
    const QJsonArray streams = testsupport::probe(file).value("streams").toArray();
    QCOMPARE(streams.size(), 1);
    QCOMPARE(streams[0].toObject().value("channels").toInt(), channels);
    QCOMPARE(streams[0].toObject().value("channel_layout").toString(), layout);
}

// Takes a snapshot of the mix and recalls it twice, first by remote command and then by a scene
// cut. Time moves only when the test advances the manual clock, so each step of the glide has an
// exact value.
void TestMainWindowSoundDesk::snapshotsGlideOnTheContextClock()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("News"));
    const qint64 talk = db.addScene(QStringLiteral("Talk"));
    StudioContext context;
    auto clock = std::make_shared<ManualClock>(1000);
    // The context gets its clock before the window is built on it, so no part of the window can
    // start out on real time.
    context.setClock(clock);
    MainWindow w(&db, &context);
    w.soundDesk()->rebuildMixer();
    MixerToolsWindow *tools = w.soundDesk()->mixerTools();
    QVERIFY(tools);
    const QString master = QStringLiteral("master");
    const QJsonObject loud{{QStringLiteral("name"), QStringLiteral("loud")}};

    // An action answers with an error code, or with an empty string when it worked. A snapshot
    // that does not exist yet is an error and must not appear in the list.
    QCOMPARE(w.remote()->runRemoteAction(QStringLiteral("snapshot"), loud), QStringLiteral("unknown-snapshot"));
    QCOMPARE(w.remote()->remoteState().value(QStringLiteral("snapshots")).toArray(), QJsonArray{});
    w.soundDesk()->setChannelGain(master, 0, false);
    // Stores the mix as it is now under this name, with the Master at 0 dB and not muted; both
    // recalls below must bring back exactly that.
    tools->currentMix(QStringLiteral("loud"));
    QCOMPARE(w.remote()->remoteState().value(QStringLiteral("snapshots")).toArray(),
             QJsonArray{QStringLiteral("loud")});
    // Names are matched with their case: "Loud" does not find "loud".
    QCOMPARE(w.remote()->runRemoteAction(QStringLiteral("snapshot"),
                                         {{QStringLiteral("name"), QStringLiteral("Loud")}}),
             QStringLiteral("unknown-snapshot"));

    // The remote's recall glides on the context's clock and reaches both desks.
    tools->setGlideMs(1500);
    w.soundDesk()->setChannelGain(master, -20, false);
    QCOMPARE(w.remote()->runRemoteAction(QStringLiteral("snapshot"), loud), QString());
    // The glide eases in and out as 3t² - 2t³. After 375 of 1500 ms, t is 0.25 and the curve
    // 0.15625, so 20 dB of travel gives -20 + 3.125 = -16.875; a straight line would give -15. At
    // 750 ms it is halfway, at -10, and at 1500 ms it reaches 0.
    const QList<std::pair<int, double>> steps{{375, -16.875}, {375, -10}, {750, 0}};
    for (const auto &[ms, db] : steps) {
        clock->advance(ms);
        tools->stepGlide();
        QCOMPARE(w.soundDesk()->channelGains().value(master).db, db);
        QCOMPARE(w.soundDesk()->mixerPanel()->channel(master).first, db);
        QCOMPARE(w.soundDesk()->console()->channel(master).first, db);
    }
    QVERIFY(!tools->gliding());

    // A snapshot bound to a scene follows the cut to it (not the first reading).
    tools->setGlideMs(0);
    tools->bindScene(talk, QStringLiteral("loud"));
    w.soundDesk()->setChannelGain(master, -30, true);
    // The first tick only learns which scene is on air. The gain must stay at -30, or opening the
    // program would overwrite the mix with a snapshot nobody asked for.
    tools->tick();
    QCOMPARE(w.soundDesk()->channelGains().value(master).db, -30.0);
    w.sceneState()->selectRow(1);
    QVERIFY(w.sceneState()->cutToProgram());
    // This tick sees the change of scene and starts the recall; stepGlide then applies it, in one
    // step because the glide time is 0.
    tools->tick();
    tools->stepGlide();
    QCOMPARE(w.soundDesk()->channelGains().value(master).db, 0.0);
    // The Master was muted along with the -30 dB, so this shows that a recall brings back the mute
    // state as well as the gain.
    QVERIFY(!w.soundDesk()->channelGains().value(master).muted);
}

// Sends speech through the engine, the meters and the director until the scene on air changes,
// then checks that a cut by the operator holds the director back for 8 seconds.
void TestMainWindowSoundDesk::directorCutsThroughTheWindow()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    const qint64 news = db.addScene(QStringLiteral("News"));
    db.addSource(news, testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    const qint64 talk = db.addScene(QStringLiteral("Talk"));
    StudioContext context;
    auto clock = std::make_shared<ManualClock>(1000);
    context.setClock(clock);
    MainWindow w(&db, &context);
    w.soundDesk()->rebuildMixer();
    const QString id = sourceCaptureId(int(SourceKind::VideoFile), clip);
    w.soundDesk()->setChannelGain(id, 0, false);
    DirectorWindow *director = w.automation()->directorWindow();
    QVERIFY(director);
    QCOMPARE(director->channels(), (QList<QPair<QString, QString>>{{id, QStringLiteral("News: Clip")}}));
    // One rule: when the clip's channel is heard, Talk goes on air. The clip itself sits in News,
    // so a cut can be told from the scene already showing.
    DirectorRule rule;
    rule.channel = id;
    rule.scene = talk;
    director->setRules({rule});
    director->setWideScene(0);
    director->setMode(DirectorWindow::Auto);
    // The on/off key follows the mode and turns it off and back to Auto.
    auto *onOff = w.findChild<QPushButton *>(QStringLiteral("directorOnOff"));
    QVERIFY(onOff->isChecked());
    onOff->click();
    QCOMPARE(director->mode(), int(DirectorWindow::Off));
    onOff->click();
    QCOMPARE(director->mode(), int(DirectorWindow::Auto));

    // Plays the window's meter timer by hand in steps of 50 ms: feed sound, refresh the meters,
    // then let the automation read them. The order matters, as the director would otherwise judge
    // the levels of the step before. The clock does not move after the last tick, so speak(700)
    // makes 15 ticks but advances exactly 700 ms.
    auto speak = [&](qint64 ms) {
        for (qint64 t = 0; t <= ms; t += 50) {
            testsupport::feedSound(w.audio(), id, 0.5f);
            w.soundDesk()->refreshMeters();
            w.automation()->meterTick();
            if (t + 50 <= ms)
                clock->advance(50);
        }
    };
    clock->advance(3000); // past the shortest shot
    QCOMPARE(w.sceneState()->programSceneId(), news);
    speak(700);
    QCOMPARE(w.sceneState()->programSceneId(), talk);
    QCOMPARE(director->stateText(), QStringLiteral("On air: Talk (speaks)"));
    QVERIFY(director->hintText().isEmpty()); // its own cut does not pause it

    // The operator's cut pauses it 8 s.
    clock->advance(3000);
    w.sceneState()->selectRow(0);
    QVERIFY(w.sceneState()->cutToProgram());
    // The clock has not moved since the cut, so the last tick falls 7900 ms after it, still inside
    // the pause of 8000 ms, although the channel spoke all the time.
    speak(7900);
    QCOMPARE(w.sceneState()->programSceneId(), news);
    QCOMPARE(director->hintText(), QStringLiteral("You cut: the director waits 8 seconds, then goes on."));
    // Brings the time since the cut to 8050 ms, just past the pause, and the director cuts to Talk
    // again.
    speak(150);
    QCOMPARE(w.sceneState()->programSceneId(), talk);
}

// Checks both directions between playlist and window: a scene the playlist asks for goes on air,
// and the window's scene names reach the playlist's rows.
void TestMainWindowSoundDesk::playlistCutsItsScenes()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("News"));
    const qint64 talk = db.addScene(QStringLiteral("Talk"));
    MainWindow w(&db);
    PlaylistWindow *playlist = w.automation()->playlistWindow();
    QVERIFY(playlist && playlist->videoRemaining);
    QCOMPARE(playlist->videoRemaining(talk), qint64(-1)); // no video
    emit playlist->sceneWanted(talk, false);
    QCOMPARE(w.sceneState()->programSceneId(), talk);
    // The scene list reached the playlist: its row shows the name.
    playlist->addItem(talk, 5);
    // The name is accepted in either of the first two columns, so the test does not fix the order
    // of the table.
    QVERIFY(playlist->table()->item(0, 0)->text().contains(QStringLiteral("Talk"))
            || playlist->table()->item(0, 1)->text().contains(QStringLiteral("Talk")));
}

// The playlistRuns column is the state expected after the event. The reminder row expects true
// because the playlist was already running and a reminder must leave it alone.
void TestMainWindowSoundDesk::calendarEvents_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("playlistRuns");
    QTest::addColumn<QString>("status");
    QTest::newRow("start the playlist") << 6 << true << "Calendar, 12:00: Start the playlist (evening)";
    QTest::newRow("stop the playlist") << 7 << false << "Calendar, 12:00: Stop the playlist (evening)";
    QTest::newRow("reminder") << 8 << true << "Calendar, 12:00: Reminder only (evening)";
}

// First checks how the calendar names its targets, then lets one event come due and looks at the
// playlist and the status bar.
void TestMainWindowSoundDesk::calendarEvents()
{
    QFETCH(int, action);
    QFETCH(bool, playlistRuns);
    QFETCH(QString, status);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("News"));
    const qint64 talk = db.addScene(QStringLiteral("Talk"));
    StudioContext context;
    context.setClock(std::make_shared<ManualClock>(1000));
    MainWindow w(&db, &context);
    ScheduleWindow *schedule = w.automation()->scheduleWindow();
    QVERIFY(schedule);

    // The calendar names the window's scenes and intros.
    ScheduleWindow::Event scene;
    // The meaning of the target text depends on the action: for 2 it is a scene id written as a
    // number, for 3 it is the name of an intro.
    scene.action = 2;
    scene.target = QString::number(talk);
    QCOMPARE(schedule->targetLabel(scene), QStringLiteral("Talk"));
    ScheduleWindow::Event intro;
    intro.action = 3;
    intro.target = QStringLiteral("Morning show"); // not among the first intros
    QCOMPARE(schedule->targetLabel(intro), QStringLiteral("(deleted intro)"));
    IntroItem opening = IntrosArea::defaultIntroItem();
    opening.name = QStringLiteral("Morning show");
    // The same event that was labelled as deleted now gets its name, so the label is looked up at
    // each call and follows changes to the intros.
    w.intros()->setIntroItems({opening});
    QCOMPARE(schedule->targetLabel(intro), QStringLiteral("Morning show"));

    PlaylistWindow *playlist = w.automation()->playlistWindow();
    playlist->addItem(talk, 30);
    playlist->playFrom(0);
    QVERIFY(playlist->running());
    // The playlist runs at this point in every row. For the start event it is stopped again, else
    // the check would pass without the event doing anything.
    if (action == 6)
        playlist->stop();
    ScheduleWindow::Event event;
    event.action = action;
    event.note = QStringLiteral("evening");
    // Emitting the signal stands for the time having come. Both results are read directly
    // afterwards, so the window must act on it before the emit returns.
    emit schedule->due(event);
    QCOMPARE(playlist->running(), playlistRuns);
    QCOMPARE(w.statusBar()->currentMessage(), status);
}

// The lever row's gain is not sent anywhere: the lever is put at position 0, and -60 dB is what
// that end of its travel must give.
void TestMainWindowSoundDesk::gainsFromOutsideMoveBothFaders_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<double>("gain");
    QTest::newRow("the web remote's fader") << "remote" << 12.0;
    QTest::newRow("a controller's lever") << "lever" << -60.0;
    QTest::newRow("a macro step") << "macro" << -20.0;
    QTest::newRow("a macro's glide") << "glide" << 3.0;
}

// A gain set away from the desks moves the Master fader and its reading on
// the compact mixer and on the console.
void TestMainWindowSoundDesk::gainsFromOutsideMoveBothFaders()
{
    QFETCH(QString, from);
    QFETCH(double, gain);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("News"));
    MainWindow w(&db);
    w.soundDesk()->rebuildMixer();
    const QString master = QStringLiteral("master");
    // Three ways in for one gain: the remote's command by key and dB, a controller's action by
    // position, and a macro step. The last serves two rows, which differ only in its seconds: 0
    // sets the gain at once, 0.3 glides to it.
    if (from == QLatin1String("remote")) {
        QCOMPARE(w.remote()->runRemoteAction(QStringLiteral("fader"), {{"key", master}, {"db", gain}}), QString());
    } else if (from == QLatin1String("lever")) {
        w.macros()->runControlAction(QStringLiteral("fader.master"), 0);
    } else {
        MacroStep step;
        step.kind = int(MacroStepKind::Fader);
        step.text = master;
        step.value = gain;
        step.seconds = from == QLatin1String("glide") ? 0.3 : 0;
        // The step is run with the macros' current generation number, read at the moment of the
        // call; an empty answer means it was accepted.
        QCOMPARE(w.macros()->runControlCommand(step, w.macros()->macroGeneration()), QString());
    }
    // Waits for the gain because the glide takes 0.3 seconds of real time; this window was built
    // without a manual clock.
    QTRY_COMPARE(w.soundDesk()->channelGains().value(master).db, gain);
    // The faders hold whole numbers, so the gain is first turned into a fader value and the label
    // text is made from that value. Both desks are measured against the same two conversions,
    // which are not themselves under test here.
    const int shown = StripGains::faderValue(gain);
    const AudioConsole::Strip *strip = w.soundDesk()->console()->strip(master);
    QVERIFY(strip && strip->fader && strip->gainLabel);
    AudioMixerPanel *panel = w.soundDesk()->mixerPanel();
    QCOMPARE(panel->fader(master)->value(), shown);
    QCOMPARE(panel->gainLabel(master)->text(), StripGains::gainText(shown));
    QCOMPARE(strip->fader->value(), shown);
    QCOMPARE(strip->gainLabel->text(), StripGains::gainText(shown));
}

// A right click on a microphone's strip of the compact mixer opens its menu;
// "Remove this microphone" takes the input off the control window's list. The
// master strip has no menu.
void TestMainWindowSoundDesk::microphoneStripMenuRemovesTheInput()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    // The stored input has the id 5, which gives its strip the key "input:5" used below. It has to
    // be in the database before the window starts.
    db.setSetting(QStringLiteral("control/audioInputs"), QStringLiteral(R"([{"id":5,"device":"gone","split":false}])"));
    MainWindow w(&db);
    QTRY_COMPARE(w.audioInputs()->audioInputList().size(), 1);
    const QString key = QStringLiteral("input:5");
    w.audioInputs()->setMixerInputLabels({{key, QStringLiteral("Desk")}});
    w.soundDesk()->rebuildMixer();
    AudioMixerPanel *panel = w.soundDesk()->mixerPanel();
    w.resize(1280, 800);
    w.show();
    // The menu is a popup that has to take the focus and the keys, so the window must really be on
    // screen before the first right click.
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Right-clicks a strip, chooses the first entry of the menu that opens, and returns the texts
    // of all its entries, or an empty list if no menu came up.
    const auto rightClick = [panel](const QString &strip) {
        QStringList seen;
        // Queued before the click is sent, because a menu may run its own event loop and not
        // return until it is closed; the timer then fires inside that loop. It holds a reference
        // to the local list, so it has to fire before the lambda returns.
        QTimer::singleShot(0, [&seen] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (const QAction *a : menu->actions())
                seen << a->text();
            // Down marks the first entry and Return triggers it. This also closes the menu,
            // without which a blocking one would keep the test waiting.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The event goes to the frame around the fader, since that is the strip itself; the
        // position is given both within the frame and on the screen, as a real click would carry
        // it.
        QWidget *frame = panel->fader(strip)->parentWidget();
        const QPoint at(10, 10);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, frame->mapToGlobal(at));
        QApplication::sendEvent(frame, &click);
        QCoreApplication::processEvents(); // the timer runs even when no menu opened
        return seen;
    };
    QCOMPARE(rightClick(QStringLiteral("master")), QStringList());
    // The click on the master strip must not have removed anything; otherwise the removal checked
    // below could have come from the wrong strip.
    QCOMPARE(w.audioInputs()->audioInputList().size(), 1);
    QCOMPARE(rightClick(key), QStringList{QStringLiteral("Remove this microphone")});
    QTRY_VERIFY(w.audioInputs()->audioInputList().isEmpty());
    // The mixer's side and the control window must both have dropped the input, so that it does
    // not come back from the other list.
    QVERIFY(w.controlWindow()->audioInputList().isEmpty());
}

// Supplies the main function, with the application object the widgets need, and runs the slots.
// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestMainWindowSoundDesk)
#include "tst_mainwindowsounddesk.moc"
