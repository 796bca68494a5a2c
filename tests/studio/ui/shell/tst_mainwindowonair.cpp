// Going live, the air state, takes and the programme recording of the main window.
#include "studio/app/database.h"
#include "studio/app/eventlog.h"
#include "studio/audio/audiocapture.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/tallylamp.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QFileInfo>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QStatusBar>
#include <QListWidget>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <memory>

// Lets a LiveDestination be a column of the test data, which is stored in QVariants. The macro has
// to stand outside any namespace and before the first addColumn() of the type.
Q_DECLARE_METATYPE(LiveDestination)

namespace {

// Makes an enabled destination. In the messages the tests expect, platform 0 appears as YouTube, 1
// as Custom server and 2 as Facebook Live. The fixed 30, 2500 and 128 equal the broadcast values
// that groupsByTheElevenValues() sets, so destinations made here can share a group with each other
// there.
LiveDestination destination(int platform, const QString &url, const QString &key, int qh = 0, bool qv = false)
{
    LiveDestination d;
    d.enabled = true;
    d.platform = platform;
    d.url = url;
    d.key = key;
    d.qh = qh;
    d.qv = qv;
    d.qf = 30;
    d.qk = 2500;
    d.qa = 128;
    return d;
}

// The colour of one picture of a file, shrunk to a pixel: the first or the last.
QColor fileColour(const QString &file, bool last)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("error")};
    // -sseof is an input option and has to come before -i. It starts reading 0.3 s before the end,
    // so "last" means the first picture found there, not strictly the final one.
    if (last)
        args << QStringLiteral("-sseof") << QStringLiteral("-0.3");
    // One frame is scaled to a single pixel and written raw to standard output as three bytes:
    // red, green and blue.
    args << QStringLiteral("-i") << file << QStringLiteral("-frames:v") << QStringLiteral("1") << QStringLiteral("-vf")
         << QStringLiteral("scale=1:1") << QStringLiteral("-f") << QStringLiteral("rawvideo") << QStringLiteral("-pix_fmt")
         << QStringLiteral("rgb24") << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    // On a timeout or too little output the result is an invalid QColor. Its channels read as 0,
    // so near() rejects it against the red, green and blue the tests look for, and a failed ffmpeg
    // run cannot pass as a match.
    if (!p.waitForFinished(20000))
        return {};
    const QByteArray px = p.readAllStandardOutput();
    if (px.size() < 3)
        return {};
    return QColor(uchar(px[0]), uchar(px[1]), uchar(px[2]));
}

// Returns one comma-separated line per stream, such as "h264,640,360,30/1" for video, with
// "aac,48000,2" at the start of the sound line. Callers search it with contains(), so further
// fields do no harm. It serves files and RTMP addresses alike.
QString probeStreams(const QString &input)
{
    QProcess probe;
    // rw_timeout is in microseconds: 10000000 is 10 s. A server that sends nothing thus ends the
    // probe well before the 30 s limit below.
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-rw_timeout"), QStringLiteral("10000000"),
                 QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,width,height,r_frame_rate,sample_rate,channels"),
                 QStringLiteral("-of"), QStringLiteral("csv=p=0"), input});
    // A probe that hangs is killed and waited for, so no process is left behind. The empty text
    // then fails the caller's contains().
    if (!probe.waitForFinished(30000)) {
        probe.kill();
        probe.waitForFinished();
        return {};
    }
    return QString::fromUtf8(probe.readAllStandardOutput());
}

// Lossy video shifts colours a little, so each channel may be off by up to 39. Against pure red, a
// red channel of 220 passes (35 off) and 215 does not (40 off).
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

} // namespace

// Two kinds of test stand side by side. Some call plain functions for destination problems,
// encoder groups, retry delays, picture sizes and file names, and need no window. The others drive
// a real MainWindow: they copy the settings, change them, hand them back with setSettings() and
// then go live or record. Files and streams are judged from outside with ffmpeg and ffprobe, which
// must be on the path. The tests with a real RTMP server skip themselves when no port is given.
class TestMainWindowOnAir : public QObject
{
    Q_OBJECT
private slots:
    void problems_data();
    void problems();
    void statisticsText_data();
    void statisticsText();
    void groupsByTheElevenValues();
    void backupAddressWhenSwitched();
    void combinedState_data();
    void combinedState();
    void retryDelays_data();
    void retryDelays();
    void recordingSize_data();
    void recordingSize();
    void sharedPathsAreNumbered();
    void nothingEnabledStartsNothing();
    void twoEncodingsTwoEncoders();
    void failedFirstConnectionRetries();
    void detailsHideKeys();
    void takeByWordCutsAndFades();
    void nothingToRecord();
    void recordsProgramToFile();
    void recordFormats_data();
    void recordFormats();
    void severalTargetsOneStamp();
    void testSetUpsAreNeverSaved();
    void takeReachesTheFile();
    void streamsToLocalServerWhileRecording();
    void sceneRecordingsRunApart();
    void testRecordingTargets_data();
    void testRecordingTargets();
    void headerFollowsAirAndRecording();
    void destinationsToggleAndRejoin();
    void studioChangesOnlyWhenIdle();
    void everyChannelBesideTheFiles();
};

// An empty expected text means that the destination can go on air as it is.
void TestMainWindowOnAir::problems_data()
{
    QTest::addColumn<LiveDestination>("d");
    QTest::addColumn<QString>("problem");
    QTest::newRow("fixed server needs a key")
        << destination(0, QString(), QString()) << "Destination 1 (YouTube) needs a stream key in the Live window.";
    // 1440 lines are above this platform's 1080, so a key alone does not make the destination
    // valid.
    QTest::newRow("over the platform's lines")
        << destination(2, QString(), QStringLiteral("k"), 1440)
        << "Facebook Live accepts up to 1080p. Choose a lower quality in the Live window.";
    // Portrait compares its short side: 2160 lines are 1214 wide.
    QTest::newRow("portrait compares the width")
        << destination(2, QString(), QStringLiteral("k"), 2160, true)
        << "Facebook Live accepts up to 1080p. Choose a lower quality in the Live window.";
    // 1920 lines upright are 1080 wide, exactly the limit, which is still accepted.
    QTest::newRow("portrait within") << destination(2, QString(), QStringLiteral("k"), 1920, true) << QString();
    // An address of nothing but spaces counts as missing.
    QTest::newRow("custom needs an address")
        << destination(1, QStringLiteral("  "), QString()) << "Destination 1 (Custom server) needs a server address in the Live window.";
    // A custom server gets by without a stream key, unlike the fixed platforms.
    QTest::newRow("custom with an address") << destination(1, QStringLiteral("rtmp://h/app"), QString()) << QString();
}

// The destination goes into slot 0, and the messages count from 1, hence "Destination 1" in the
// rows.
void TestMainWindowOnAir::problems()
{
    QFETCH(LiveDestination, d);
    QFETCH(QString, problem);
    BroadcastSettings s;
    s.destinations[0] = d;
    QCOMPARE(destinationProblem(s, 0), problem);
}

// Destinations with equal encoding values share one encoder. Seven are set up as small variations
// on one broadcast and grouped twice, without and with surround running.
void TestMainWindowOnAir::groupsByTheElevenValues()
{
    BroadcastSettings s;
    s.height = 720;
    s.fps = 30;
    s.kbps = 2500;
    s.audioKbps = 128;
    const QString url = QStringLiteral("rtmp://h/app");
    s.destinations[0] = destination(1, url, QStringLiteral("a"));
    s.destinations[1] = destination(1, url, QStringLiteral("b"), 720); // own values equal to the broadcast's
    s.destinations[2] = destination(1, url, QStringLiteral("c"), 720, true);
    s.destinations[3] = destination(1, url, QStringLiteral("d"));
    // A single differing value, 120 here, is enough to put this destination into a group of its
    // own.
    s.destinations[3].fz = 120;
    s.destinations[4] = destination(1, url, QStringLiteral("e"));
    s.destinations[4].su = true; // no surround running: same as the others
    s.destinations[5] = destination(1, url, QStringLiteral("f"));
    // Disabled, so index 5 turns up in neither grouping.
    s.destinations[5].enabled = false;
    s.destinations[6] = destination(1, url, QStringLiteral("g"));
    s.destinations[6].su = true;

    const QList<EncoderGroup> off = encoderGroups(s, false);
    QCOMPARE(off.size(), 3);
    // Groups come in the order of their first member, and indexes are slots counted from 0.
    // Address and key play no part: the four keys here differ, yet the destinations share a group.
    QCOMPARE(off[0].indexes, (QList<int>{0, 1, 4, 6}));
    QCOMPARE(off[1].indexes, QList<int>{2});
    // 720 lines upright would be 405 wide (720 x 9 / 16), which is brought down to the even 404.
    QCOMPARE(off[1].frameSize(), QSize(404, 720));
    QCOMPARE(off[2].indexes, QList<int>{3});
    // entries runs parallel to indexes: entry 1 belongs to slot 1, and its label shows the number
    // 2.
    QCOMPARE(off[0].entries[1].key, QStringLiteral("b"));
    QCOMPARE(off[0].entries[1].name, QStringLiteral("2 (Custom server)"));

    const QList<EncoderGroup> on = encoderGroups(s, true);
    // With surround running, slots 4 and 6 leave the first group and form a fourth, placed last
    // because its first member is the highest.
    QCOMPARE(on.size(), 4);
    QCOMPARE(on[3].indexes, (QList<int>{4, 6}));
    QVERIFY(on[3].surround);
}

void TestMainWindowOnAir::backupAddressWhenSwitched()
{
    BroadcastSettings s;
    s.destinations[0] = destination(1, QStringLiteral("rtmp://main/app"), QStringLiteral("k"));
    s.destinations[0].backup = QStringLiteral(" rtmp://backup/app ");
    s.destinations[1] = destination(1, QStringLiteral("rtmp://other/app"), QStringLiteral("k"));
    // The braces set all eight flags to false, so the first grouping uses the main addresses.
    std::array<bool, 8> onBackup{};
    QCOMPARE(encoderGroups(s, false, onBackup)[0].entries[0].url, QStringLiteral("rtmp://main/app"));
    onBackup[0] = onBackup[1] = true;
    const QList<EncoderGroup> g = encoderGroups(s, false, onBackup);
    // The backup is stored with spaces around it and comes out trimmed. Both destinations stay in
    // group 0 although their addresses now differ further, since switching the address does not
    // touch the encoding.
    QCOMPARE(g[0].entries[0].url, QStringLiteral("rtmp://backup/app"));
    QCOMPARE(g[0].entries[1].url, QStringLiteral("rtmp://other/app")); // no backup: stays
}

void TestMainWindowOnAir::combinedState_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("combined");
    using S = StreamEncoder;
    // One live destination makes the whole broadcast live, even if the state just received is a
    // failure.
    QTest::newRow("live wins") << QList<int>{S::Failed, S::Live, S::Connecting} << int(S::Failed) << int(S::Live);
    QTest::newRow("connecting next") << QList<int>{S::Stopping, S::Connecting} << int(S::Stopping) << int(S::Connecting);
    QTest::newRow("stopping next") << QList<int>{S::Idle, S::Stopping} << int(S::Idle) << int(S::Stopping);
    // The received state counts only when none of the list is live, connecting or stopping.
    QTest::newRow("else received") << QList<int>{S::Idle, S::Failed} << int(S::Failed) << int(S::Failed);
}

// States travel as ints through the test data, so the enum needs no registration with the
// meta-type system.
void TestMainWindowOnAir::combinedState()
{
    QFETCH(QList<int>, states);
    QFETCH(int, received);
    QFETCH(int, combined);
    QCOMPARE(int(combinedAirState(states, StreamEncoder::State(received))), combined);
}

void TestMainWindowOnAir::retryDelays_data()
{
    QTest::addColumn<bool>("reachedAir");
    QTest::addColumn<QList<int>>("delays"); // attempts 1, 2, ...
    // Before the air was reached there are three tries, after 3, 6 and 9 s. The fourth gets -1,
    // which means giving up.
    QTest::newRow("before air") << false << QList<int>{3, 6, 9, -1};
    QList<int> after;
    // After air the delay grows by 3 s a try up to 30: try 9 waits 27 s, try 10 waits 30 s, and so
    // do tries 11 to 30. Try 31 gives up with -1.
    for (int n = 1; n <= 31; ++n)
        after.append(n <= 30 ? std::min(3 * n, 30) : -1);
    QTest::newRow("after air") << true << after;
}

void TestMainWindowOnAir::retryDelays()
{
    QFETCH(bool, reachedAir);
    QFETCH(QList<int>, delays);
    for (int n = 1; n <= delays.size(); ++n)
        QCOMPARE(broadcastRetryDelayS(reachedAir, n), delays[n - 1]);
    // Attempts are counted from 1, so 0 is no attempt and has no delay.
    QCOMPARE(broadcastRetryDelayS(reachedAir, 0), -1);
}

void TestMainWindowOnAir::recordingSize_data()
{
    QTest::addColumn<int>("configured");
    QTest::addColumn<int>("broadcast");
    QTest::addColumn<QSize>("size");
    QTest::newRow("own 720") << 720 << 1080 << QSize(1280, 720);
    QTest::newRow("0 takes the broadcast") << 0 << 1080 << QSize(1920, 1080);
    // 480 x 16 / 9 is 853.3, and the width becomes the even 852.
    QTest::newRow("480 rounds to even") << 480 << 1080 << QSize(852, 480);
    // The odd 361 first drops to 360, and the width follows from that: 360 x 16 / 9 is 640.
    QTest::newRow("odd height") << 0 << 361 << QSize(640, 360);
}

void TestMainWindowOnAir::recordingSize()
{
    QFETCH(int, configured);
    QFETCH(int, broadcast);
    QFETCH(QSize, size);
    QCOMPARE(recordingPictureSize(configured, broadcast), size);
}

// Fixed names and a fixed time make the result exact. A name can be taken in two ways: by a path
// in the list handed over or by a file on disk.
void TestMainWindowOnAir::sharedPathsAreNumbered()
{
    testsupport::TempDataDir dir;
    const QDateTime at(QDate(2025, 3, 14), QTime(18, 30, 0));
    // The colon in the label is replaced by an underscore. Nothing is written to disk: the
    // function just works out a path.
    const QString first = recordingFilePath(dir.path(), at, QStringLiteral("Pro:gram"), QStringLiteral("mp4"), {});
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("2025-03-14_18-30-00 Pro_gram.mp4"));
    // The first path does not exist as a file. Being in the list is enough to move this one on to
    // (2).
    const QString second = recordingFilePath(dir.path(), at, QStringLiteral("Pro:gram"), QStringLiteral("mp4"), {first});
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("2025-03-14_18-30-00 Pro_gram (2).mp4"));
    QFile f(second);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // Both ways at once: the plain name is in the list and (2) now exists on disk, so the search
    // goes on to (3).
    const QString third = recordingFilePath(dir.path(), at, QStringLiteral("Pro:gram"), QStringLiteral("mp4"), {first});
    QCOMPARE(QFileInfo(third).fileName(), QStringLiteral("2025-03-14_18-30-00 Pro_gram (3).mp4"));
}

void TestMainWindowOnAir::nothingEnabledStartsNothing()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    BroadcastSettings s = w.settingsArea()->settings();
    // Each destination is switched off explicitly, so the test does not depend on what a new
    // studio has enabled.
    for (LiveDestination &d : s.destinations)
        d.enabled = false;
    w.settingsArea()->setSettings(s);
    w.onAir()->goLive();
    QCOMPARE(w.onAir()->airStatusText(), QStringLiteral("Switch on at least one destination in the Live window."));
    QVERIFY(w.onAir()->destinationEncoders().isEmpty());
    QCOMPARE(w.onAir()->airState(), StreamEncoder::Idle);

    // Slot 2 is enabled without a key. The refusal names it as Destination 3, and no encoder may
    // be left behind by the attempt.
    s.destinations[2] = destination(0, QString(), QString());
    w.settingsArea()->setSettings(s);
    w.onAir()->goLive();
    QCOMPARE(w.onAir()->airStatusText(),
             QStringLiteral("Destination 3 (YouTube) needs a stream key in the Live window."));
    QVERIFY(w.onAir()->destinationEncoders().isEmpty());
}

void TestMainWindowOnAir::twoEncodingsTwoEncoders()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    BroadcastSettings s = w.settingsArea()->settings();
    // Without reconnecting, a failed connection is final. Otherwise the status would announce
    // another try and the wait for Failed below would not hold.
    s.reconnect = false;
    // Nothing listens on port 9: every connection fails fast.
    s.destinations[0] = destination(1, QStringLiteral("rtmp://127.0.0.1:9/live"), QStringLiteral("a"), 360);
    s.destinations[1] = destination(1, QStringLiteral("rtmp://127.0.0.1:9/live"), QStringLiteral("b"), 240);
    s.destinations[2] = destination(1, QStringLiteral("rtmp://127.0.0.1:9/live"), QStringLiteral("c"), 360);
    w.settingsArea()->setSettings(s);
    w.onAir()->goLive();
    const QList<StreamEncoder *> encoders = w.onAir()->destinationEncoders();
    // Slots 0 and 2 want the same 360 lines and share an encoder, slot 1 wants 240 and gets
    // another. The first group runs on the window's main encoder, so code that looks at
    // mainEncoder() sees the first encoding.
    QCOMPARE(encoders.size(), 2);
    QCOMPARE(encoders[0], w.mainEncoder());
    QCOMPARE(w.onAir()->encoderDestinations(encoders[0]), (QList<int>{0, 2}));
    QCOMPARE(w.onAir()->encoderDestinations(encoders[1]), QList<int>{1});
    // Read straight after goLive(), before the event loop has turned, so no connection result can
    // have come in yet. The three destinations set above share one state, and the fourth differs
    // from them.
    QCOMPARE(w.onAir()->destinationStates().mid(0, 4), (QList<int>{1, 1, 1, 0}));
    QTRY_COMPARE_WITH_TIMEOUT(w.onAir()->airState(), StreamEncoder::Failed, 15000);
    // The encoders may be removed a little after the state has changed to Failed, so this is a
    // wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(w.onAir()->destinationEncoders().isEmpty(), 5000);
    QCOMPARE(w.onAir()->destinationStates().mid(0, 3), (QList<int>{4, 4, 4}));
    QVERIFY(w.onAir()->airStatusText().startsWith(QStringLiteral("Error: ")));
}

// Follows the delays of broadcastRetryDelayS() before air through the status text: 3 s after the
// first failure, 6 s after the second. Each text stays up for the length of its delay, which gives
// the polling time to see it.
void TestMainWindowOnAir::failedFirstConnectionRetries()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    BroadcastSettings s = w.settingsArea()->settings();
    s.reconnect = true;
    s.destinations[0] = destination(1, QStringLiteral("rtmp://127.0.0.1:9/live"), QStringLiteral("a"), 240);
    w.settingsArea()->setSettings(s);
    w.onAir()->goLive();
    QTRY_COMPARE_WITH_TIMEOUT(w.onAir()->airStatusText(),
                              QStringLiteral("Could not connect. Trying again in 3 s (1 of 3)..."), 15000);
    // The second attempt comes 3 s later and waits 6 s when it fails.
    QTRY_COMPARE_WITH_TIMEOUT(w.onAir()->airStatusText(),
                              QStringLiteral("Could not connect. Trying again in 6 s (2 of 3)..."), 20000);
    // Called during the 6 s wait, so the test does not sit through the last try.
    w.onAir()->markStopping();
}

// The failure is handed straight to the state handler with a made-up message, so no connection is
// needed. Reconnecting is off, which makes the text go to the status as an error.
void TestMainWindowOnAir::detailsHideKeys()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    BroadcastSettings s = w.settingsArea()->settings();
    s.reconnect = false;
    w.settingsArea()->setSettings(s);
    w.onAir()->onEncoderState(w.mainEncoder(), StreamEncoder::Failed,
                              QStringLiteral("Could not open rtmp://host/live/SECRETKEY: refused"));
    QCOMPARE(w.onAir()->airState(), StreamEncoder::Failed);
    // The server part of the address stays readable, which helps in finding the fault. Just the
    // last part, the key, must be gone.
    QVERIFY(w.onAir()->airStatusText().startsWith(QStringLiteral("Error: Could not open rtmp://host/live/")));
    QVERIFY(!w.onAir()->airStatusText().contains(QStringLiteral("SECRETKEY")));
}

void TestMainWindowOnAir::takeByWordCutsAndFades()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 red = db.addScene(QStringLiteral("Red"));
    db.addSource(red, testsupport::solidLayer(Qt::red));
    const qint64 blue = db.addScene(QStringLiteral("Blue"));
    db.addSource(blue, testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    // The first selection in a new window also puts the scene on Program. Preview and Program are
    // then the same, and the fade two lines on has nothing to do.
    w.sceneState()->selectRow(0);
    QCOMPARE(w.sceneState()->programSceneId(), red);
    QVERIFY(!w.transitions()->takeByWord(QStringLiteral("fade"), 200)); // Preview is on Program already
    w.sceneState()->selectRow(1);
    // An unknown word is refused and starts nothing, so the cut that follows still finds Preview
    // and Program different.
    QVERIFY(!w.transitions()->takeByWord(QStringLiteral("wipe"), 200));
    // A cut is complete when the call returns, so Program is checked without waiting.
    QVERIFY(w.transitions()->takeByWord(QStringLiteral("cut"), 0));
    QCOMPARE(w.sceneState()->programSceneId(), blue);
    w.sceneState()->selectRow(0);
    // The capital letter is deliberate here: the words are matched without regard to case.
    QVERIFY(w.transitions()->takeByWord(QStringLiteral("Fade"), 200));
    QVERIFY(w.sceneState()->takeRunning());
    QVERIFY(!w.transitions()->takeByWord(QStringLiteral("fade"), 200)); // one take at a time
    // QTRY keeps the event loop turning, and the fade needs that to run to its end. Program is
    // compared after the take has finished.
    QTRY_VERIFY_WITH_TIMEOUT(!w.sceneState()->takeRunning(), 5000);
    QCOMPARE(w.sceneState()->programSceneId(), red);
}

// With Program and Preview both switched off there is nothing to write. The start must return
// false, give the user a reason and leave recording() false.
void TestMainWindowOnAir::nothingToRecord()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    BroadcastSettings s = w.settingsArea()->settings();
    s.recordProgram = false;
    s.recordPreview = false;
    w.settingsArea()->setSettings(s);
    QString why;
    QVERIFY(!w.recordings()->startRecording(&why));
    QCOMPARE(why, QStringLiteral("Choose what to record in Settings > Recording."));
    QVERIFY(!w.recordings()->recording());
}

// The basic path of a recording: settings, start, a stretch of running time, stop, then a look at
// the file from outside. The other recording tests vary this pattern.
void TestMainWindowOnAir::recordsProgramToFile()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 red = db.addScene(QStringLiteral("Red"));
    db.addSource(red, testsupport::solidLayer(Qt::red));
    MainWindow w(&db);
    // Puts Red on Program, so the recording has a picture to take.
    w.sceneState()->selectRow(0);
    BroadcastSettings s = w.settingsArea()->settings();
    s.recordProgram = true;
    s.recordPreview = false;
    s.recordFolder = dir.subdir(QStringLiteral("rec"));
    s.recordHeight = 240;
    s.recordFormat = QStringLiteral("mkv");
    s.recordKbps = 1000;
    w.settingsArea()->setSettings(s);
    QVERIFY(w.recordings()->startRecording());
    QVERIFY(w.recordings()->recording());
    QCOMPARE(w.recordings()->recordingFiles().size(), 1);
    const QString file = w.recordings()->recordingFiles().first();
    QVERIFY(file.endsWith(QStringLiteral(" Program.mkv")));
    // qWait() keeps the event loop running while it waits. A plain sleep would hold up the timers
    // and signals that the studio needs for rendering and recording.
    QTest::qWait(1500);
    w.recordings()->stopRecording();
    QVERIFY(!w.recordings()->recording());
    // Read directly after the stop, so stopRecording() must have finished the file by the time it
    // returns.
    QVERIFY(QFileInfo(file).size() > 0);

    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=codec_name,width,height"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), file});
    QVERIFY(probe.waitForFinished(20000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    // 240 x 16 / 9 is 426.7, which gives the even width of 426.
    QVERIFY2(out.contains(QStringLiteral("h264,426,240")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("aac")), qPrintable(out));
}

void TestMainWindowOnAir::recordFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("video");
    QTest::newRow("mp4 720") << "mp4" << 720 << "h264,1280,720,30/1";
    // Height 0 takes over the broadcast's height, which the test sets to 360, so the picture is
    // 640 x 360.
    QTest::newRow("mov broadcast height") << "mov" << 0 << "h264,640,360,30/1";
    QTest::newRow("mkv 480") << "mkv" << 480 << "h264,852,480,30/1";
    QTest::newRow("ts 480") << "ts" << 480 << "h264,852,480,30/1";
}

// Records two seconds in each container and checks the name, the streams, the length and the
// colour. Sound must come out as 48 kHz stereo AAC in all four.
void TestMainWindowOnAir::recordFormats()
{
    QFETCH(QString, format);
    QFETCH(int, height);
    QFETCH(QString, video);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 green = db.addScene(QStringLiteral("Green"));
    db.addSource(green, testsupport::solidLayer(Qt::green));
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    BroadcastSettings s = w.settingsArea()->settings();
    s.height = 360;
    s.recordProgram = true;
    s.recordFolder = dir.subdir(QStringLiteral("rec"));
    s.recordHeight = height;
    s.recordFormat = format;
    s.recordKbps = 2000;
    w.settingsArea()->setSettings(s);
    QVERIFY(w.recordings()->startRecording());
    QTest::qWait(2000);
    w.recordings()->stopRecording();
    // The list of files stays available after the stop, until which the file is still being
    // written.
    const QString file = w.recordings()->recordingFiles().first();
    QVERIFY(file.endsWith(QStringLiteral(" Program.") + format));
    const QString streams = probeStreams(file);
    QVERIFY2(streams.contains(video), qPrintable(streams));
    QVERIFY2(streams.contains(QStringLiteral("aac,48000,2")), qPrintable(streams));

    QProcess length;
    length.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                             QStringLiteral("format=duration"), QStringLiteral("-of"),
                                             QStringLiteral("csv=p=0"), file});
    QVERIFY(length.waitForFinished(20000));
    const double seconds = QString::fromUtf8(length.readAllStandardOutput()).trimmed().toDouble();
    // The range is wide on purpose: starting and stopping the encoder shift the length of a
    // two-second recording on a busy computer.
    QVERIFY2(seconds > 1.3 && seconds < 3.0, qPrintable(QString::number(seconds)));
    QVERIFY(near(fileColour(file, false), Qt::green)); // seeking from the end is unreliable in ts
}

void TestMainWindowOnAir::severalTargetsOneStamp()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 red = db.addScene(QStringLiteral("Red"));
    db.addSource(red, testsupport::solidLayer(Qt::red));
    const qint64 blue = db.addScene(QStringLiteral("Blue"));
    db.addSource(blue, testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    BroadcastSettings s = w.settingsArea()->settings();
    s.recordProgram = true;
    s.recordPreview = true;
    // Scenes are chosen by database id, not by row. Blue is never selected in this test, so its
    // file can show blue only if the scene is drawn for its own recording.
    s.recordScenes = {blue};
    s.recordFolder = dir.subdir(QStringLiteral("rec"));
    s.recordHeight = 240;
    s.recordFormat = QStringLiteral("mkv");
    w.settingsArea()->setSettings(s);
    QVERIFY(w.recordings()->startRecording());
    const QStringList files = w.recordings()->recordingFiles();
    // The order is fixed: Preview, Program, then the chosen scenes. The checks below index into
    // it.
    QCOMPARE(files.size(), 3);
    QVERIFY(files[0].endsWith(QStringLiteral(" Preview.mkv")));
    QVERIFY(files[1].endsWith(QStringLiteral(" Program.mkv")));
    QVERIFY(files[2].endsWith(QStringLiteral(" Blue.mkv")));
    // The stamp is the name up to the first space, such as 2025-03-14_18-30-00. All files of one
    // start must carry the same one, so that they can be matched up later.
    const QString stamp = QFileInfo(files[0]).fileName().section(QLatin1Char(' '), 0, 0);
    for (const QString &f : files)
        QVERIFY(QFileInfo(f).fileName().startsWith(stamp + QLatin1Char(' ')));
    QTest::qWait(1500);
    w.recordings()->stopRecording();
    // The scene off air records its own picture.
    QVERIFY(near(fileColour(files[1], true), Qt::red));
    QVERIFY(near(fileColour(files[2], true), Qt::blue));
}

// The test set-ups replace the recording and broadcast values while the studio runs, but the
// stored settings must stay as they were. This is checked twice: in the running window after a
// save, and in a second window that reads the database afresh.
void TestMainWindowOnAir::testSetUpsAreNeverSaved()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 red = db.addScene(QStringLiteral("Red"));
    db.addSource(red, testsupport::solidLayer(Qt::red));
    QString storedFolder;
    {
        MainWindow w(&db);
        w.sceneState()->selectRow(0);
        // Noted before the test set-ups are applied, as the value that has to survive them.
        storedFolder = w.settingsArea()->settings().recordFolder;
        w.recordings()->configureTestRecording(dir.subdir(QStringLiteral("test")), QStringLiteral("mkv"), 240, 1000);
        w.onAir()->configureTestBroadcast({QStringLiteral("rtmp://127.0.0.1:9/live/x")}, 240, 30, 800);
        // An empty text means no problem, so the test destination is in use even though settings()
        // does not show it.
        QCOMPARE(w.onAir()->checkDestination(0), QString());
        QVERIFY(w.recordings()->startRecording());
        // Proves that the test folder is really used. Without this the checks below would also
        // pass if the set-up had been ignored.
        QVERIFY(w.recordings()->recordingFiles().first().startsWith(dir.subdir(QStringLiteral("test"))));
        w.recordings()->stopRecording();
        // The save is the critical moment: it must write the user's own values and not the ones in
        // use for the test.
        w.settingsArea()->saveSettings();
        QCOMPARE(w.settingsArea()->settings().recordFolder, storedFolder);
        QCOMPARE(w.settingsArea()->settings().recordHeight, 0);
        QVERIFY(w.settingsArea()->settings().destinations[0].url != QStringLiteral("rtmp://127.0.0.1:9/live/x"));
    }
    // The first window has been destroyed at the end of its block, so this one depends on what the
    // database holds. It must find mp4 and 1080, not the mkv and 240 of the test set-ups.
    MainWindow again(&db);
    QCOMPARE(again.settingsArea()->settings().recordFolder, storedFolder);
    QCOMPARE(again.settingsArea()->settings().recordFormat, QStringLiteral("mp4"));
    QCOMPARE(again.settingsArea()->settings().height, 1080);
}

void TestMainWindowOnAir::takeReachesTheFile()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 red = db.addScene(QStringLiteral("Red"));
    db.addSource(red, testsupport::solidLayer(Qt::red));
    const qint64 blue = db.addScene(QStringLiteral("Blue"));
    db.addSource(blue, testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    BroadcastSettings s = w.settingsArea()->settings();
    s.recordProgram = true;
    s.recordFolder = dir.subdir(QStringLiteral("rec"));
    s.recordHeight = 240;
    s.recordFormat = QStringLiteral("mp4");
    s.recordKbps = 1000;
    w.settingsArea()->setSettings(s);
    QVERIFY(w.recordings()->startRecording());
    // Leaves more than a second of red at the head of the file, before the take begins.
    QTest::qWait(1200);
    w.sceneState()->selectRow(1);
    // The transition lasts 500 ms and runs while the recording goes on, so the file holds red, the
    // mix and blue in one piece.
    QVERIFY(w.sceneState()->takeWithTransition(0, 500));
    QTRY_VERIFY_WITH_TIMEOUT(!w.sceneState()->takeRunning(), 5000);
    QCOMPARE(w.sceneState()->programSceneId(), blue);
    // The last colour is read 0.3 s before the end. These 1.2 s of plain blue make sure that the
    // spot lies well after the transition.
    QTest::qWait(1200);
    w.recordings()->stopRecording();
    const QString file = w.recordings()->recordingFiles().first();
    const QColor first = fileColour(file, false);
    const QColor last = fileColour(file, true);
    QVERIFY2(near(first, Qt::red), qPrintable(first.name()));
    QVERIFY2(near(last, Qt::blue), qPrintable(last.name()));
}

void TestMainWindowOnAir::streamsToLocalServerWhileRecording()
{
    // The port comes from the environment, set by the script that starts the server. Without it
    // the test skips instead of failing.
    const QByteArray port = qgetenv("JORV_TEST_RTMP_PORT");
    if (port.isEmpty())
        QSKIP("no local RTMP server (run through scripts/test)");
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    const qint64 red = db.addScene(QStringLiteral("Red"));
    db.addSource(red, testsupport::solidLayer(Qt::red));
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    BroadcastSettings s = w.settingsArea()->settings();
    const QString server = QStringLiteral("rtmp://127.0.0.1:%1/live").arg(QString::fromLatin1(port));
    // The process id in the key keeps runs apart that use the same server at the same time.
    const QString key = QStringLiteral("onair%1").arg(QCoreApplication::applicationPid());
    s.destinations[0] = destination(1, server, key + QStringLiteral("a"), 360);
    s.destinations[1] = destination(1, server, key + QStringLiteral("b"), 360);
    // The remaining slots are switched off, so that the status can be expected to say "2 of 2".
    for (size_t i = 2; i < s.destinations.size(); ++i)
        s.destinations[i].enabled = false;
    s.recordProgram = true;
    s.recordFolder = dir.subdir(QStringLiteral("rec"));
    s.recordHeight = 240;
    s.recordFormat = QStringLiteral("ts");
    w.settingsArea()->setSettings(s);
    w.onAir()->goLive();
    QCOMPARE(w.onAir()->destinationEncoders().size(), 1); // one encoding, one encoder
    QVERIFY(w.recordings()->startRecording());
    // The broadcast is live as soon as one destination is. The status text needs both, hence the
    // second wait.
    QTRY_COMPARE_WITH_TIMEOUT(w.onAir()->airState(), StreamEncoder::Live, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(w.onAir()->airStatusText(), QStringLiteral("ON AIR 2 of 2"), 10000);
    QTest::qWait(1100);
    // The clock has a fixed width with leading zeros, so comparing it as text gives the order in
    // time.
    QVERIFY(w.onAir()->liveTimerText() >= QStringLiteral("00:00:01"));
    // Once a second the header shows what was sent in the last second.
    const auto *statistics = w.findChild<QLabel *>(QStringLiteral("statusDetail"));
    // The rate must start with a digit from 1 to 9, so "0 kbps" does not match and the wait goes
    // on until data has really been sent. Frames and drops may be 0.
    static const QRegularExpression sent(QStringLiteral("^\\d+ fps \\| [1-9]\\d* kbps \\| dropped: \\d+$"));
    QTRY_VERIFY2_WITH_TIMEOUT(sent.match(statistics->text()).hasMatch(), qPrintable(statistics->text()), 5000);
    QVERIFY(w.onAir()->broadcastStatisticsText().endsWith(QStringLiteral("Destinations: 1 on air   2 on air")));

    // Reads the second destination back from the server. It shares its encoder with the first, so
    // this shows that the one encoding reaches both.
    const QString streams = probeStreams(server + QLatin1Char('/') + key + QStringLiteral("b"));
    QVERIFY2(streams.contains(QStringLiteral("h264,640,360,30/1")), qPrintable(streams));
    QVERIFY2(streams.contains(QStringLiteral("aac,48000,2")), qPrintable(streams));

    // The recording ends while the broadcast is still on air, and each is stopped by its own call.
    w.recordings()->stopRecording();
    w.onAir()->markStopping();
    QTRY_COMPARE_WITH_TIMEOUT(w.onAir()->airState(), StreamEncoder::Idle, 10000);
    QCOMPARE(w.onAir()->liveTimerText() >= QStringLiteral("00:00:01"), true); // the clock keeps its last time
    // The label was found once at the start and is the same object now: going off air empties its
    // text.
    QCOMPARE(statistics->text(), QString());
    const QString recorded = probeStreams(w.recordings()->recordingFiles().first());
    // The file has 240 lines while the stream had 360, so the recording is encoded at its own size
    // and does not copy the broadcast.
    QVERIFY2(recorded.contains(QStringLiteral("h264,426,240,30/1")), qPrintable(recorded));
}

void TestMainWindowOnAir::sceneRecordingsRunApart()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    // The colon and the slash cannot stand in a file name on each system. Both become underscores,
    // giving "News_ 18_30".
    db.addSource(db.addScene(QStringLiteral("News: 18/30")), testsupport::solidLayer(Qt::blue));
    db.addSource(db.addScene(QStringLiteral("News: 18/30")), testsupport::solidLayer(Qt::green)); // the same label
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    BroadcastSettings s = w.settingsArea()->settings();
    s.height = 360;
    s.recordFolder = dir.subdir(QStringLiteral("rec"));
    s.sceneRecFolder.clear(); // empty: the recording folder
    s.sceneRecHeight = 480;
    s.sceneRecFormat = QStringLiteral("mkv");
    s.sceneRecKbps = 1500;
    w.settingsArea()->setSettings(s);
    const QList<Scene> scenes = w.sceneState()->scenes();
    // Starting takes a row number, while the path, the time and the stop take the scene's id. That
    // is why the scene list is read first.
    w.recordings()->startSceneRecording(1);
    w.recordings()->startSceneRecording(2);
    w.recordings()->startSceneRecording(7); // not a row: nothing
    const QString blue = w.recordings()->sceneRecordingPath(scenes[1].id);
    const QString green = w.recordings()->sceneRecordingPath(scenes[2].id);
    QCOMPARE(QFileInfo(blue).absolutePath(), QDir(s.recordFolder).absolutePath());
    QVERIFY2(blue.endsWith(QStringLiteral(" News_ 18_30.mkv")), qPrintable(blue));
    QVERIFY2(green != blue && green.endsWith(QStringLiteral(" (2).mkv")), qPrintable(green));
    QCOMPARE(w.recordings()->sceneRecordingTime(scenes[1].id), QStringLiteral("00:00:00"));
    // A scene that is not being recorded has an empty time, not zero. The checks below use this to
    // tell which one is running.
    QVERIFY(w.recordings()->sceneRecordingTime(scenes[0].id).isEmpty());
    QTest::qWait(1500);
    w.recordings()->startSceneRecording(1); // the second press stops and saves it
    QVERIFY(w.recordings()->sceneRecordingTime(scenes[1].id).isEmpty());
    QVERIFY(!w.recordings()->sceneRecordingTime(scenes[2].id).isEmpty()); // the other goes on
    QTest::qWait(500);
    w.recordings()->stopSceneRecording(scenes[2].id);
    w.recordings()->stopSceneRecording(scenes[2].id); // twice: nothing more
    // Off air, each file holds its own scene at the even recording size.
    const QString streams = probeStreams(blue);
    // The size comes from the scene recording's own 480 lines, not from the broadcast's 360.
    QVERIFY2(streams.contains(QStringLiteral("h264,852,480,30/1")), qPrintable(streams));
    QVERIFY(near(fileColour(blue, false), Qt::blue));
    QVERIFY(near(fileColour(green, false), Qt::green));
    QStringList lines;
    for (const EventLog::Entry &e : EventLog::instance()->eventEntries())
        lines.append(e.text);
    // Two starts were logged: row 7 left no line, and the second press on row 1 counted as a stop,
    // not as a start.
    QCOMPARE(lines.filter(QStringLiteral("Scene recording started: ")).size(), 2);
    // About 1.5 s were recorded, shown as whole seconds: 1. The pattern ends right after the plain
    // name, so the other file, ending in "(2).mkv", does not match.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("Scene recording stopped after 1 s: .*News_ 18_30.mkv$"))).size(), 1);
}

void TestMainWindowOnAir::testRecordingTargets_data()
{
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("program and the first scene") << QStringList{QStringLiteral("program"), QStringLiteral("scene:0")}
                                                 << QStringList{QStringLiteral("Program"), QStringLiteral("Red")};
    // Row 99 does not exist. It is left out and the recording still starts with the rest.
    QTest::newRow("a row that is not there") << QStringList{QStringLiteral("scene:99"), QStringLiteral("program")}
                                             << QStringList{QStringLiteral("Program")};
    // The target words are matched exactly: "Program" with a capital and "scene:x" without a
    // number are both ignored, so Preview alone remains.
    QTest::newRow("preview, words ignored") << QStringList{QStringLiteral("preview"), QStringLiteral("Program"),
                                                           QStringLiteral("scene:x")}
                                            << QStringList{QStringLiteral("Preview")};
}

void TestMainWindowOnAir::testRecordingTargets()
{
    QFETCH(QStringList, targets);
    QFETCH(QStringList, labels);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    // Blue is selected, so the row asking for scene 0 records one that is not the selected scene.
    w.sceneState()->selectRow(1);
    w.recordings()->configureTestRecording(targets, dir.subdir(QStringLiteral("rec")), QStringLiteral("ts"), 240, 800);
    QVERIFY(w.recordings()->startRecording());
    QStringList got;
    // completeBaseName() drops the extension and section() the stamp: "2025-03-14_18-30-00 Red.ts"
    // becomes "Red".
    for (const QString &f : w.recordings()->recordingFiles())
        got.append(QFileInfo(f).completeBaseName().section(QLatin1Char(' '), 1));
    // Stopped before the comparison, because a failing QCOMPARE leaves the function at once and
    // would skip the stop.
    w.recordings()->stopRecording();
    QCOMPARE(got, labels);
}

void TestMainWindowOnAir::headerFollowsAirAndRecording()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    auto *goLive = w.findChild<QPushButton *>(QStringLiteral("goLive"));
    auto *record = w.findChild<QPushButton *>(QStringLiteral("record"));
    QVERIFY(goLive && record);
    const QList<TallyLamp *> lamps = w.findChildren<TallyLamp *>();
    QCOMPARE(lamps.size(), 2);
    // The order in which the lamps are found is not relied on. The one reading OFF AIR is the air
    // lamp, and the other must then be the recording lamp.
    TallyLamp *air = lamps[0]->text() == QStringLiteral("OFF AIR") ? lamps[0] : lamps[1];
    TallyLamp *rec = air == lamps[0] ? lamps[1] : lamps[0];
    QCOMPARE(rec->text(), QStringLiteral("REC"));
    // An invalid colour stands for a lamp that is not lit.
    QVERIFY(!air->color().isValid());

    // Go Live to a server that never answers: connecting in brass until the
    // second click cancels.
    QTcpServer silent;
    // The system picks a free port. It accepts the TCP connection, but nothing ever answers the
    // RTMP handshake, so the encoder stays in Connecting for as long as the test needs.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("rtmp://127.0.0.1:%1/live/k").arg(silent.serverPort());
    w.onAir()->configureTestBroadcast({address}, 240, 30, 800);
    goLive->click();
    QTRY_COMPARE(w.onAir()->airState(), StreamEncoder::Connecting);
    QCOMPARE(air->text(), QStringLiteral("CONNECTING"));
    QCOMPARE(air->color(), QColor(245, 166, 35));
    goLive->click(); // a click while connecting cancels
    // The button is locked while the cancelled attempt winds down, which keeps a further click
    // from starting a new one in between.
    QVERIFY(!goLive->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(w.onAir()->airState() == StreamEncoder::Idle, 15000);
    QTRY_VERIFY(goLive->isEnabled());
    QCOMPARE(air->text(), QStringLiteral("OFF AIR"));
    QVERIFY(!air->color().isValid());

    // Record starts at once; the second press saves on the next turn.
    w.recordings()->configureTestRecording({QStringLiteral("program")}, dir.subdir(QStringLiteral("rec")),
                                           QStringLiteral("ts"), 240, 800);
    record->click();
    QVERIFY(w.recordings()->recording());
    QCOMPARE(record->text(), QStringLiteral("Stop 00:00:00"));
    QCOMPARE(rec->color(), QColor(232, 32, 46));
    record->click();
    QCOMPARE(record->text(), QStringLiteral("Saving..."));
    QVERIFY(!record->isEnabled());
    // Still true here: the press has changed just the button so far, and the stop itself waits for
    // the event loop, which the next line lets run.
    QVERIFY(w.recordings()->recording());
    QTRY_VERIFY(!w.recordings()->recording());
    QVERIFY(record->isEnabled());
    QCOMPARE(record->text(), QStringLiteral("Record"));
    QVERIFY(!rec->color().isValid());
}

void TestMainWindowOnAir::destinationsToggleAndRejoin()
{
    const QByteArray port = qgetenv("JORV_TEST_RTMP_PORT");
    if (port.isEmpty())
        QSKIP("no local RTMP server (run through scripts/test)");
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    const QString server = QStringLiteral("rtmp://127.0.0.1:%1/live").arg(QString::fromLatin1(port));
    const QString key = QStringLiteral("toggle%1").arg(QCoreApplication::applicationPid());
    BroadcastSettings s = w.settingsArea()->settings();
    s.destinations[0] = destination(1, server, key + QStringLiteral("a"), 360);
    s.destinations[1] = destination(1, server, key + QStringLiteral("b"), 360);
    s.destinations[2] = destination(1, server, key + QStringLiteral("c"), 240);
    // Already set up with another height but switched off. It is switched on further down, while
    // the first two are on air.
    s.destinations[2].enabled = false;
    for (size_t i = 3; i < s.destinations.size(); ++i)
        s.destinations[i].enabled = false;
    w.settingsArea()->setSettings(s);
    w.onAir()->goLive();
    QTRY_COMPARE_WITH_TIMEOUT(w.onAir()->airStatusText(), QStringLiteral("ON AIR 2 of 2"), 15000);
    QCOMPARE(w.onAir()->destinationEncoders().size(), 1);

    // Off: its sender goes, the other destination stays on air.
    QCOMPARE(w.onAir()->toggleDestination(1, false), int(StreamEncoder::Live));
    QCOMPARE(w.onAir()->destinationStates()[1], int(StreamEncoder::Idle));
    QCOMPARE(w.onAir()->airState(), StreamEncoder::Live);
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Destination 2 (Custom server) is off air. The others go on."));

    // Lost while the other is on air: joined again 3 s later, to the same encoder.
    w.onAir()->onDestinationState(1, StreamEncoder::Failed, QStringLiteral("gone"));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Destination 2 (Custom server) was lost (gone). Joining again in 3 s."));
    // Two of the three seconds have passed, so the destination must still be lost. This catches a
    // rejoin that does not keep its delay.
    QTest::qWait(2000);
    QCOMPARE(w.onAir()->destinationStates()[1], int(StreamEncoder::Failed));
    QTRY_COMPARE_WITH_TIMEOUT(w.onAir()->destinationStates()[1], int(StreamEncoder::Live), 10000);
    // Rejoining must use the encoder that is running. A second one would encode the same picture
    // twice.
    QCOMPARE(w.onAir()->destinationEncoders().size(), 1);
    QTRY_COMPARE(w.onAir()->airStatusText(), QStringLiteral("ON AIR 2 of 2"));
    QVERIFY2(probeStreams(server + QLatin1Char('/') + key + QStringLiteral("b")).contains(QStringLiteral("h264,640,360")),
             "the rejoined destination is not on the server");

    // Another encoding starts an encoder of its own.
    s.destinations[2].enabled = true;
    w.settingsArea()->setSettings(s);
    // The settings alone do not start it: the new destination joins the running broadcast through
    // this call. Its 240 lines fit no running encoder, so the count goes to two.
    w.onAir()->toggleDestination(2, true);
    QCOMPARE(w.onAir()->destinationEncoders().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(w.onAir()->destinationStates()[2], int(StreamEncoder::Live), 15000);
    QVERIFY2(probeStreams(server + QLatin1Char('/') + key + QStringLiteral("c")).contains(QStringLiteral("h264,426,240")),
             "the new encoding is not on the server");
    w.onAir()->markStopping();
    QTRY_COMPARE_WITH_TIMEOUT(w.onAir()->airState(), StreamEncoder::Idle, 15000);
}

// Runs through the guard that protects a busy studio, then stores an answer and checks that a
// second window on the same database remembers it.
void TestMainWindowOnAir::studioChangesOnlyWhenIdle()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    {
        MainWindow w(&db);
        w.sceneState()->selectRow(0);
        QVERIFY(w.onAir()->canChangeStudio());
        auto *subscribe = w.findChild<QPushButton *>(QStringLiteral("subscribe"));
        QVERIFY(subscribe && !subscribe->isHidden());
        w.recordings()->configureTestRecording({QStringLiteral("program")}, dir.subdir(QStringLiteral("rec")),
                                               QStringLiteral("ts"), 240, 800);
        QVERIFY(w.recordings()->startRecording());
        QVERIFY(!w.onAir()->studioIdle());
        QString told;
        // The timer has to be set before the call it serves. The message box holds up the caller
        // but runs an event loop of its own, in which the timer fires, notes the text and closes
        // the box. Without it the test would hang there.
        QTimer::singleShot(200, [&told] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                told = box->text();
                box->accept();
            }
        });
        QVERIFY(!w.onAir()->canChangeStudio());
        // If no box had been open, told would still be empty and this comparison would fail.
        QCOMPARE(told,
                 QStringLiteral("The studio cannot be changed while you are live, recording or showing the output. Stop first."));
        w.header()->confirmSubscribed(); // busy: no question, nothing stored
        QVERIFY(!db.setting(QStringLiteral("ui/subscribed"), false).toBool());
        w.recordings()->stopRecording();
        // The same arrangement for the question: after 200 ms it is answered with Yes. The studio
        // is idle by now, so this time the question does come.
        QTimer::singleShot(200, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        w.header()->confirmSubscribed();
        QVERIFY(db.setting(QStringLiteral("ui/subscribed"), false).toBool());
        QVERIFY(subscribe->isHidden());
    }
    // The first window is gone at the end of its block, so the hidden button here must come from
    // the stored answer.
    MainWindow again(&db);
    QVERIFY(again.findChild<QPushButton *>(QStringLiteral("subscribe"))->isHidden());
}

void TestMainWindowOnAir::everyChannelBesideTheFiles()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    BroadcastSettings s = w.settingsArea()->settings();
    s.recordProgram = true;
    // With this set, starting a recording also starts the separate sound tracks in the sound
    // capture.
    s.recordMultitrack = true;
    s.recordFolder = dir.subdir(QStringLiteral("rec"));
    s.recordHeight = 240;
    s.recordFormat = QStringLiteral("ts");
    w.settingsArea()->setSettings(s);
    QVERIFY(w.recordings()->startRecording());
    QVERIFY(w.audio()->recordingTracks());
    // The sound folder sits beside the files and carries their stamp, for example
    // "2025-03-14_18-30-00 Sound", so both can be told to belong together.
    const QString stamp =
        QFileInfo(w.recordings()->recordingFiles().first()).fileName().section(QLatin1Char(' '), 0, 0);
    QVERIFY(QFileInfo(QDir(s.recordFolder).filePath(stamp + QStringLiteral(" Sound"))).isDir());
    w.recordings()->stopRecording();
    // The recording started the tracks itself, so its stop ends them too.
    QVERIFY(!w.audio()->recordingTracks());

    // The sound desk already records: no second start, and it goes on after the stop.
    QString why;
    QVERIFY(w.audio()->startTrackRecording(dir.subdir(QStringLiteral("desk")), &why));
    const QString desk = w.audio()->trackFolder();
    QVERIFY(w.recordings()->startRecording());
    // An unchanged folder shows that the tracks begun at the sound desk were left running and not
    // started anew elsewhere.
    QCOMPARE(w.audio()->trackFolder(), desk);
    w.recordings()->stopRecording();
    // Whoever starts the tracks ends them: the recording found them running, so its stop leaves
    // them alone and the desk's own call below ends them.
    QVERIFY(w.audio()->recordingTracks());
    w.audio()->stopTrackRecording();
}

void TestMainWindowOnAir::statisticsText_data()
{
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("dropped");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<QString>("first");
    // 9 dropped of 1009 frames is 0.9 %, which still counts as good.
    QTest::newRow("good") << qint64(1000) << qint64(9) << 4500
                          << "Health: Good    On air: 01:01:05    Encoder: libx264, h264_nvenc";
    // Nothing was dropped, but the rate has fallen from the 4500 at the start to 3000, and that
    // alone lowers the health.
    QTest::newRow("lowered rate") << qint64(1000) << qint64(0) << 3000
                                  << "Health: Unsteady    On air: 01:01:05    Encoder: libx264, h264_nvenc";
    // 100 dropped of 1000 frames is 10 %, enough for Poor although the rate is at its full value.
    QTest::newRow("many drops") << qint64(900) << qint64(100) << 4500
                                << "Health: Poor    On air: 01:01:05    Encoder: libx264, h264_nvenc";
    // No frames yet: the share must come out as 0 and not from a division by zero.
    QTest::newRow("nothing yet") << qint64(0) << qint64(0) << 4500
                                 << "Health: Good    On air: 01:01:05    Encoder: libx264, h264_nvenc";
}

void TestMainWindowOnAir::statisticsText()
{
    QFETCH(qint64, frames);
    QFETCH(qint64, dropped);
    QFETCH(int, kbps);
    QFETCH(QString, first);
    BroadcastStatistics s;
    // One name is empty and one is repeated. The expected text lists each encoder once, in the
    // order of first appearance, and leaves the empty one out.
    s.encoders = {QStringLiteral("libx264"), QString(), QStringLiteral("h264_nvenc"), QStringLiteral("libx264")};
    s.frames = frames;
    s.dropped = dropped;
    // One byte over 5 x 1048576 still shows as "5 MB".
    s.bytes = 5 * 1048576 + 1;
    s.currentKbps = kbps;
    s.startKbps = 4500;
    s.sentKbps = 4480;
    s.fps = 30;
    // 3665999 ms is 3665 full seconds, or 01:01:05. The 999 ms left over are cut off, not rounded
    // up.
    s.onAirMs = 3665999;
    s.reconnects = 2;
    // Each entry holds the slot counted from 0, its state and whether it is on its backup address.
    // The text counts from 1, so slots 0, 2 and 5 appear as 1, 3 and 6.
    s.destinations = {{0, int(StreamEncoder::Live), false}, {2, int(StreamEncoder::Failed), true},
                      {5, int(StreamEncoder::Idle), false}};
    const QStringList lines = broadcastStatisticsText(s).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], first);
    // The share is taken from sent and dropped frames together: 9 of 1009 gives "0.9" and 100 of
    // 1000 gives "10.0". The condition covers the row in which both are 0.
    const QString share = QString::number(frames + dropped ? double(dropped) * 100 / double(frames + dropped) : 0, 'f', 1);
    QCOMPARE(lines[1], QStringLiteral("Sent: 4480 kbps (target %1)    30 fps    Dropped: %2 (%3%)    Total: 5 MB    "
                                      "Reconnected: 2")
                           .arg(kbps)
                           .arg(dropped)
                           .arg(share));
    // Failed is worded as lost and Idle as waiting, since the broadcast itself is on air. The
    // backup note appears just for the entry that has its flag set.
    QCOMPARE(lines[2], QStringLiteral("Destinations: 1 on air   3 lost (backup)   6 waiting"));
}

QTEST_MAIN(TestMainWindowOnAir)
#include "tst_mainwindowonair.moc"
