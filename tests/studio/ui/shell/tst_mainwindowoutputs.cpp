// The programme outputs: network rows with encoders of their own, the
// listener's restart, and the receive addresses.
#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/datahub.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/outputswindow.h"
#include "studio/ui/onair/programscreen.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/workspacearea.h"
#include "tests/support/freeport.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QUdpSocket>

#include <memory>

namespace {

// Drives a real MainWindow on a throwaway database and checks the programme outputs from outside,
// through encoders, status texts, menus and UDP datagrams caught on the local machine. Each test
// that needs the usual start builds a Studio, whose constructor stores the settings and output
// rows first and makes the window last, so the window comes up with them in place. Members are
// destroyed in reverse order: the window goes before the database it points to, and the database
// before its folder.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<MainWindow> w;
    explicit Studio(const QList<NetworkOutput> &rows, bool screen = false,
                    const QString &screenSource = QStringLiteral("program"))
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // The scene is added first because its id is the argument addSource needs. This is the
        // single scene, so it is row 0 in every test that uses this struct.
        db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
        db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
        db.setSetting(QStringLiteral("output/height"), 240);
        // With the defaults the screen is off and the network rows alone decide what can start.
        // The source texts used here are "program", "preview" and "scene:" followed by a scene id.
        ExternalOutputs outputs;
        outputs.network = rows;
        outputs.screenOn = screen;
        outputs.screenSource = screenSource;
        outputs.videoKbps = 800;
        // Stored before the window is made on the next line. The tests call startOutputs without
        // handing over any rows, so what is stored here is what they run.
        QVERIFY(storeExternalOutputs(&db, outputs));
        w = std::make_unique<MainWindow>(&db);
    }
};

// The dashboard's Output tile as value and state.
QString outputTile(const MainWindow &w)
{
    // Value and state are joined without a space, so one comparison checks both: value "On" with
    // state 1 gives "On1", and "Off" with state 0 gives "Off0".
    for (const WorkspaceStudio::Tile &t : w.workspace()->dashboardTiles())
        if (t.label == QLatin1String("Output"))
            return t.value + QString::number(t.state);
    // Without an Output tile the result is empty, which matches neither "On1" nor "Off0", so the
    // comparison in the test fails.
    return QString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a test once for each
// row of the slot with the same name plus "_data". The tests share no window or database, so one
// can be changed or run alone.
class TestMainWindowOutputs : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other slots, so the variable is already set when the first MainWindow
    // is made. The folder comes in as a macro from the build.
    void initTestCase() { qputenv("NDI_RUNTIME_DIR_V6", FAKE_NDI_DIR); }
    void receiveAddresses_data();
    void receiveAddresses();
    void nothingToSend();
    void networkRowsSendWhileOffAir();
    void listenerWaitsForItsNextReceiver();
    void outputsBesideTheBroadcast();
    void screenShowsItsSource_data();
    void screenShowsItsSource();
    void outputMenu();
    void scenesToThe3DProgram();
    void scenesToThe3DProgramAfterARestart();
    void chartValues();
    void chartValuesOfPollAndData_data();
    void chartValuesOfPollAndData();
};

// Each row holds the three inputs of listenerUrl and its protocol flag, then the exact address
// expected and the stream name that must be read back from that address.
void TestMainWindowOutputs::receiveAddresses_data()
{
    QTest::addColumn<bool>("srt");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("streamName");
    // The name "x" must not show up in the address: an SRT listener has no stream name, so reading
    // one back gives an empty string.
    QTest::newRow("srt") << true << 9101 << "x"
                         << ""
                         << "srt://0.0.0.0:9101?mode=listener"
                         << "";
    // The passphrase is percent-encoded, so "a&b c/d" becomes a%26b%20c%2Fd. A bare "&" would end
    // the query value after "a". The key length is added along with a passphrase and is absent
    // from the row without one.
    QTest::newRow("srt with passphrase") << true << 9102 << ""
                                         << "a&b c/d"
                                         << "srt://0.0.0.0:9102?mode=listener&passphrase=a%26b%20c%2Fd&pbkeylen=16"
                                         << "";
    // An empty name falls back to "cam", so an RTMP address from listenerUrl still carries a
    // stream name.
    QTest::newRow("rtmp") << false << 1935 << ""
                          << ""
                          << "rtmp://0.0.0.0:1935/live/cam"
                          << "cam";
    // Unlike the passphrase, the stream name goes into the address as typed: the space in "guest
    // 2" is kept and comes back unchanged.
    QTest::newRow("rtmp named") << false << 1936 << "guest 2"
                                << ""
                                << "rtmp://0.0.0.0:1936/live/guest 2"
                                << "guest 2";
}

void TestMainWindowOutputs::receiveAddresses()
{
    QFETCH(bool, srt);
    QFETCH(int, port);
    QFETCH(QString, name);
    QFETCH(QString, passphrase);
    QFETCH(QString, url);
    QFETCH(QString, streamName);
    QCOMPARE(listenerUrl(srt, port, name, passphrase), url);
    // Reads the name back from the expected address, so the building and the parsing of addresses
    // are held to the same form.
    QCOMPARE(listenerStreamName(url), streamName);
    // The scheme decides first: an SRT address has no stream name even when its path looks like an
    // RTMP one.
    QCOMPARE(listenerStreamName(QStringLiteral("srt://host:9000/live/cam")), QString());
    // One path part is just the application. A stream name needs a second part after it, so
    // "/live" gives an empty string.
    QCOMPARE(listenerStreamName(QStringLiteral("rtmp://host/live")), QString());
}

void TestMainWindowOutputs::nothingToSend()
{
    // Two ways for a row to be unusable: the first is switched on but its address is only spaces,
    // the second has an address but is switched off. The screen is off too, so nothing is left to
    // start.
    Studio s({{true, QStringLiteral("Empty"), QStringLiteral("   "), QStringLiteral("program")},
              {false, QStringLiteral("Off"), QStringLiteral("udp://127.0.0.1:9"), QStringLiteral("program")}});
    s.w->outputs()->startOutputs();
    QVERIFY(!s.w->outputs()->outputsRunning());
    // Refusing to start is told in the status bar, and the text names both ways out: an address or
    // the screen.
    QCOMPARE(s.w->statusBar()->currentMessage(),
             QStringLiteral("Add an address or switch on the screen in Output settings."));
    QVERIFY(s.w->outputs()->outputEncoders().isEmpty());
}

void TestMainWindowOutputs::networkRowsSendWhileOffAir()
{
    QUdpSocket receiver;
    // Port 0 lets the system pick a free port. The socket must be bound before the address is
    // built, because localPort is known only then.
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("udp://127.0.0.1:%1").arg(receiver.localPort());
    // The first row names a scene id that does not exist in this database, and the second has no
    // name and takes the preview. Nothing is put on air in this test.
    Studio s({{true, QStringLiteral("Gone"), QStringLiteral("udp://127.0.0.1:9"), QStringLiteral("scene:999999")},
              {true, QString(), address, QStringLiteral("preview")}});
    auto *key = s.w->findChild<QPushButton *>(QStringLiteral("output"));
    QVERIFY(key);
    // Goes through the button rather than startOutputs, so the key's wiring and its change of text
    // are checked as well.
    key->click();
    QVERIFY(s.w->outputs()->outputsRunning());
    QCOMPARE(key->text(), QStringLiteral("Stop output"));
    // The row whose scene was removed is left out; the others start.
    QCOMPARE(s.w->outputs()->outputRows(), QList<int>{1});
    // One encoder for two rows: encoders line up with outputRows, not with the stored list. Here
    // encoder 0 belongs to stored row 1.
    QCOMPARE(s.w->outputs()->outputEncoders().size(), 1);
    // Running outputs keep the studio from being idle although no broadcast is on.
    QVERIFY(!s.w->onAir()->studioIdle());
    QCOMPARE(outputTile(*s.w), QStringLiteral("Off0")); // the tile is the screen's alone
    // A datagram at the socket shows that pictures really pass through the encoder. This and the
    // next check wait, as the encoder needs time to start.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.hasPendingDatagrams(), 10000);
    // The total counts started rows, so the row left out for its removed scene makes neither "1 of
    // 2" nor a failure.
    QTRY_COMPARE_WITH_TIMEOUT(s.w->outputs()->outputStatusText(),
                              QStringLiteral("Output is on.  Network: 1 of 1 sending"), 10000);
    // The same button stops what it started. The encoders are gone right after the click, so
    // nothing below has to wait.
    key->click();
    QVERIFY(!s.w->outputs()->outputsRunning());
    QCOMPARE(s.w->outputs()->outputStatusText(), QStringLiteral("Output is off."));
    QCOMPARE(key->text(), QStringLiteral("Output"));
    QVERIFY(s.w->outputs()->outputEncoders().isEmpty());
    QVERIFY(s.w->onAir()->studioIdle());
}

void TestMainWindowOutputs::listenerWaitsForItsNextReceiver()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    // A listener has no peer to take a port from, so a free port number is looked up beforehand
    // and written into its address.
    const quint16 listenerPort = testsupport::freeUdpPort();
    Studio s({{true, QStringLiteral("Listen"), QStringLiteral("srt://0.0.0.0:%1?mode=listener").arg(listenerPort),
               QStringLiteral("program")},
              {true, QStringLiteral("Call"), QStringLiteral("udp://127.0.0.1:%1").arg(receiver.localPort()),
               QStringLiteral("program")}});
    s.w->outputs()->startOutputs();
    QCOMPARE(s.w->outputs()->outputEncoders().size(), 2);
    // Encoders come in row order: index 0 is the listener, index 1 the caller. The listener
    // pointer is used again after the restart, so this test relies on the restart reusing the same
    // encoder object.
    StreamEncoder *listener = s.w->outputs()->outputEncoders()[0];
    StreamEncoder *caller = s.w->outputs()->outputEncoders()[1];
    // The caller must be Live before its failure is played below, so that a late state change of
    // its own start cannot overwrite the failed status.
    QTRY_COMPARE_WITH_TIMEOUT(caller->state(), StreamEncoder::Live, 10000);
    // The receiver leaves: the listener shows Connecting, no message, and listens again a second later.
    emit listener->stateChanged(StreamEncoder::Failed, QStringLiteral("receiver gone"));
    QVERIFY(s.w->statusBar()->currentMessage().isEmpty());
    QVERIFY(s.w->outputs()->outputStatusText().startsWith(QStringLiteral("Output is on.  Network: ")));
    QVERIFY(!s.w->outputs()->outputStatusText().contains(QStringLiteral("failed")));
    // The emitted signal did not change the encoder's own state. Stopping it brings it to Idle for
    // certain, so leaving Idle in the check after next can only be the work of the restart.
    listener->stop();
    QCOMPARE(listener->state(), StreamEncoder::Idle);
    // Three seconds leave room for the one-second pause. Any state but Idle will do, since no
    // receiver connects here and the listener cannot be expected to go Live.
    QTRY_VERIFY_WITH_TIMEOUT(listener->state() != StreamEncoder::Idle, 3000);
    // A caller's failure is told.
    emit caller->stateChanged(StreamEncoder::Failed, QStringLiteral("boom"));
    // The message counts rows from 1 and does not use the row's name: "Call" is the second row,
    // hence "Output 2".
    QCOMPARE(s.w->statusBar()->currentMessage(), QStringLiteral("Output 2: boom"));
    // Exactly one failure is counted. The listener's earlier failure must not be added to it.
    QVERIFY(s.w->outputs()->outputStatusText().endsWith(QStringLiteral(", 1 failed")));
    s.w->outputs()->stopOutputs();
}

void TestMainWindowOutputs::outputsBesideTheBroadcast()
{
    // Two sockets, one for the broadcast and one for the output row, so each stream can be seen to
    // arrive by itself.
    QUdpSocket air;
    QUdpSocket output;
    QVERIFY(air.bind(QHostAddress::LocalHost, 0));
    QVERIFY(output.bind(QHostAddress::LocalHost, 0));
    Studio s({{true, QStringLiteral("Hall"), QStringLiteral("udp://127.0.0.1:%1").arg(output.localPort()),
               QStringLiteral("program")}});
    // The scene is selected and then cut to air before going live, so the broadcast and the output
    // row both have the red scene as their programme.
    s.w->sceneState()->selectRow(0);
    s.w->sceneState()->cutToRow(0);
    s.w->onAir()->configureTestBroadcast({QStringLiteral("udp://127.0.0.1:%1").arg(air.localPort())}, 240, 30, 800);
    s.w->onAir()->goLive();
    // The outputs are started only once the broadcast is Live. Started earlier, the test would not
    // show that they can join a running broadcast.
    QTRY_COMPARE_WITH_TIMEOUT(s.w->onAir()->airState(), StreamEncoder::Live, 10000);
    s.w->outputs()->startOutputs();
    QCOMPARE(s.w->outputs()->outputEncoders().size(), 1);
    // The row gets an encoder of its own instead of sharing the broadcast's, and that is why it
    // can be stopped without ending the broadcast.
    QVERIFY(s.w->outputs()->outputEncoders().first() != s.w->mainEncoder());
    QTRY_VERIFY_WITH_TIMEOUT(output.hasPendingDatagrams(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(air.hasPendingDatagrams(), 10000);
    // Stopping the outputs leaves the broadcast on air.
    s.w->outputs()->stopOutputs();
    QCOMPARE(s.w->onAir()->airState(), StreamEncoder::Live);
    // Ending the broadcast takes time. Both Idle and Failed count as ended, and waiting for either
    // keeps the window from being destroyed in the middle of the stop.
    s.w->onAir()->markStopping();
    QTRY_VERIFY_WITH_TIMEOUT(s.w->onAir()->airState() == StreamEncoder::Idle
                                 || s.w->onAir()->airState() == StreamEncoder::Failed,
                             10000);
}

// One row for each form of source. The colour is that of the frame expected to arrive: red is sent
// as programme and blue as preview.
void TestMainWindowOutputs::screenShowsItsSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QColor>("shown"); // invalid: nothing reaches the screen
    QTest::newRow("program") << "program" << QColor(Qt::red);
    QTest::newRow("preview") << "preview" << QColor(Qt::blue);
    // A screen set to a scene must take neither frame, so its picture stays null. An invalid
    // QColor stands for that.
    QTest::newRow("a scene") << "scene:1" << QColor();
}

void TestMainWindowOutputs::screenShowsItsSource()
{
    QFETCH(QString, source);
    QFETCH(QColor, shown);
    // No network rows, so whatever runs after startOutputs is due to the screen.
    Studio s({}, true, source);
    s.w->outputs()->startOutputs();
    // The screen alone is an output: no encoder, yet the studio is busy.
    QVERIFY(s.w->outputs()->outputsRunning());
    QVERIFY(s.w->outputs()->outputEncoders().isEmpty());
    QVERIFY(!s.w->onAir()->studioIdle());
    QCOMPARE(s.w->outputs()->outputStatusText(), QStringLiteral("Output is on.  Screen: on"));
    QCOMPARE(outputTile(*s.w), QStringLiteral("On1"));
    auto *screen = qobject_cast<ProgramScreen *>(s.w->outputs()->outputScreen());
    QVERIFY(screen);
    // The frames are made by hand in plain colours, so a single pixel tells which of the engine's
    // two signals the screen listens to.
    QImage program(64, 36, QImage::Format_RGB32);
    program.fill(Qt::red);
    QImage preview(64, 36, QImage::Format_RGB32);
    preview.fill(Qt::blue);
    // Both signals are sent in every case, with the preview last. A programme screen that wrongly
    // took both would end up blue instead of red.
    emit s.w->engine()->programFrameReady(program);
    emit s.w->engine()->previewFrameReady(preview);
    if (shown.isValid())
        QCOMPARE(screen->picture().pixelColor(10, 10), shown);
    else
        QVERIFY(screen->picture().isNull());
    // Stopping removes the screen window itself, and the studio is idle again because nothing else
    // was running.
    s.w->outputs()->stopOutputs();
    QVERIFY(!s.w->outputs()->outputScreen());
    QVERIFY(s.w->onAir()->studioIdle());
    QCOMPARE(outputTile(*s.w), QStringLiteral("Off0"));
}

void TestMainWindowOutputs::outputMenu()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("udp://127.0.0.1:%1").arg(receiver.localPort());
    // The first row has no name and the second is switched off, so the titles below cover both the
    // fallback name and a row that is not in use.
    Studio s({{true, QString(), address, QStringLiteral("program")},
              {false, QStringLiteral("Hall"), QStringLiteral("udp://127.0.0.1:9"), QStringLiteral("preview")}});
    QMenu menu;
    s.w->outputs()->fillOutputMenu(&menu);
    QStringList titles;
    // Separators are written as "--" so their places are compared along with the titles.
    for (QAction *a : menu.actions())
        titles << (a->isSeparator() ? QStringLiteral("--") : a->text());
    // A row without a name is titled by its number, "Output 1". The "(off)" mark is for the
    // screen: Hall is off as well but shows no mark.
    QCOMPARE(titles,
             (QStringList{"Output 1  -  Program", "Hall  -  Preview", "Screen  -  Program (off)", "--",
                          "Send scenes 1-6 to JORV 3D (Spout and NDI\u00ae)", "--", "Output settings..."}));
    QMenu *first = menu.actions()[0]->menu();
    // The checked entry gets " *", so one list comparison shows both the choices and which one is
    // current.
    QStringList entries;
    for (QAction *a : first->actions())
        entries << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
    QCOMPARE(entries, (QStringList{"Program *", "Preview", "Scene: Red"}));
    QCOMPARE(menu.actions()[2]->menu()->actions().size(), 2); // the screen takes no scenes
    // A choice while the outputs run restarts them with the new source.
    s.w->outputs()->startOutputs();
    // A QPointer turns null when its object is deleted. A plain pointer could not tell the old
    // encoder from a new one made at the same address.
    const QPointer<StreamEncoder> before = s.w->outputs()->outputEncoders().first();
    // Entry 2 is "Scene: Red". Triggering it changes the stored source and restarts the outputs
    // within the call, as the checks that follow do not wait.
    first->actions()[2]->trigger();
    // The source holds the scene's id, not its row, so moving scenes in the list does not change
    // what the output names.
    QCOMPARE(s.w->outputs()->outputWindow()->outputs().network[0].source,
             QStringLiteral("scene:%1").arg(s.w->sceneState()->scenes().first().id));
    QVERIFY(s.w->outputs()->outputsRunning());
    QCOMPARE(s.w->outputs()->outputEncoders().size(), 1);
    QVERIFY(before.isNull()); // the row's encoder was made again
    s.w->outputs()->stopOutputs();
}

void TestMainWindowOutputs::scenesToThe3DProgram()
{
    Studio s({});
    // The settings are taken as a copy, changed and handed back, so everything but the height
    // stays as it was.
    BroadcastSettings settings = s.w->settingsArea()->settings();
    settings.height = 720;
    s.w->settingsArea()->setSettings(settings);
    s.w->outputs()->setSendScenes(true);
    QVERIFY(s.w->sceneSender()->isEnabled());
    // The size follows the output height at 16:9: 720 * 16 / 9 = 1280.
    QCOMPARE(s.w->sceneSender()->size(), QSize(1280, 720));
    // The switch is also written to the database, which is what lets the next start turn sending
    // on by itself.
    QVERIFY(s.db.setting(QStringLiteral("jorv3d/sendScenes")).toBool());
    QVERIFY(s.w->sceneSender()->slotAt(0));
    s.w->outputs()->setSendScenes(false);
    QVERIFY(!s.w->sceneSender()->isEnabled());
    QVERIFY(!s.db.setting(QStringLiteral("jorv3d/sendScenes")).toBool());
}

// Builds its database by hand instead of using Studio, because it needs two scenes and the stored
// switch before the window exists.
void TestMainWindowOutputs::scenesToThe3DProgramAfterARestart()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
    db.setSetting(QStringLiteral("output/height"), 240);
    db.setSetting(QStringLiteral("jorv3d/sendScenes"), true);
    MainWindow w(&db);
    SceneSender *sender = w.sceneSender();
    QVERIFY(sender->isEnabled());
    // 240 * 16 / 9 is 426.67, and the width comes out as 426, a whole and even number.
    QCOMPARE(sender->size(), QSize(426, 240));
    // The two scenes are sent from the start, without waiting for a scene to change.
    for (int slot = 0; slot < SceneSender::kSlots; ++slot) {
        // Every slot exists, but with two scenes only slots 0 and 1 are active.
        QVERIFY(sender->slotAt(slot));
        QCOMPARE(sender->slotAt(slot)->isActive(), slot < 2);
    }
    QTRY_VERIFY_WITH_TIMEOUT(sender->slotAt(0)->sent() > 0 && sender->slotAt(1)->sent() > 0, 10000);
    // Checked after the first two have sent, so the sender has had its chance to run. The cast
    // gives QCOMPARE the same type on both sides.
    QCOMPARE(sender->slotAt(2)->sent(), qint64(0));
}

void TestMainWindowOutputs::chartValues()
{
    Studio s({});
    // Nothing measured yet, off air: only the options of the poll, not yet open, at no votes.
    const QMap<QString, double> first = s.w->workspace()->studioValues();
    QVERIFY(!s.w->audienceHub()->pollOpen());
    QStringList poll;
    for (const QString &option : s.w->audienceHub()->pollOptions())
        poll.append(QStringLiteral("Poll.") + option);
    // QMap returns its keys in sorted order, while the options come in the poll's own order, so
    // the expected list is sorted to match.
    poll.sort();
    QCOMPARE(first.keys(), poll);
    QVERIFY(poll.size() >= 2);
    for (const double votes : first)
        QCOMPARE(votes, 0.0);
    ResourceUsage usage;
    // The graphics card field is left at its default on purpose, which must count as not measured
    // rather than as zero load.
    usage.processCpu = 12.5;
    usage.processMemoryMb = 980;
    s.w->header()->showResources(usage);
    const QMap<QString, double> values = s.w->workspace()->studioValues();
    QCOMPARE(values.value(QStringLiteral("Studio.Processor %")), 12.5);
    QCOMPARE(values.value(QStringLiteral("Studio.Memory MB")), 980.0);
    QVERIFY(!values.contains(QStringLiteral("Studio.Stream kbps")));
    QVERIFY(!values.contains(QStringLiteral("Studio.Graphics card %"))); // not measured
    usage.processGpu = 33;
    s.w->header()->showResources(usage);
    // The fallback of -1 keeps a missing entry apart from a measured value.
    QCOMPARE(s.w->workspace()->studioValues().value(QStringLiteral("Studio.Graphics card %"), -1), 33.0);
}

// Each row sets one data value as text and gives the chart entry expected from it. Text that
// yields no number must give no entry at all, not an entry of 0.
void TestMainWindowOutputs::chartValuesOfPollAndData_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name"); // empty: no entry
    QTest::addColumn<double>("value");
    // A decimal comma is read as a point and the unit after the space is dropped, so "12,5 %"
    // becomes 12.5.
    QTest::newRow("comma and percent") << "Feed.Share" << "12,5 %" << "Data.Feed.Share" << 12.5;
    QTest::newRow("not a number") << "Feed.State" << "n/a" << "" << 0.0;
    QTest::newRow("braces dropped") << "{Weather}.Temp" << " -3,5 \u00b0C" << "Data.Weather.Temp" << -3.5;
    QTest::newRow("words after the number") << "Match.Score" << "2 goals" << "Data.Match.Score" << 2.0;
    // The number must stand apart from what follows: "2 goals" above gives 2, but "7km" has no
    // space and gives no entry.
    QTest::newRow("unit glued on") << "Feed.Speed" << "7km" << "" << 0.0;
    QTest::newRow("empty") << "Feed.Empty" << "   " << "" << 0.0;
    // "nan" can be parsed as a floating-point value, so it needs a refusal of its own to stay out
    // of a chart.
    QTest::newRow("not finite") << "Feed.Odd" << "nan" << "" << 0.0;
}

void TestMainWindowOutputs::chartValuesOfPollAndData()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(double, value);
    Studio s({});
    QVERIFY(s.w->workspace()->dataHub() && s.w->audienceHub());
    s.w->workspace()->dataHub()->setValue(key, text);
    // The poll's votes in option order; a short vote list counts 0 for the rest.
    s.w->audienceHub()->setPoll({QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Maybe")}, {4, 2});
    const QMap<QString, double> values = s.w->workspace()->studioValues();
    QStringList data;
    for (const QString &n : values.keys())
        if (n.startsWith(QLatin1String("Data.")))
            data.append(n);
    // Compares the full list of data entries, so an extra entry under another name fails as surely
    // as a missing one.
    QCOMPARE(data, name.isEmpty() ? QStringList() : QStringList{name});
    if (!name.isEmpty())
        QCOMPARE(values.value(name), value);
    // With -1 as the fallback, the 0 expected for Maybe proves that the option has an entry,
    // although just two votes were given for three options.
    QCOMPARE(values.value(QStringLiteral("Poll.Yes"), -1), 4.0);
    QCOMPARE(values.value(QStringLiteral("Poll.No"), -1), 2.0);
    QCOMPARE(values.value(QStringLiteral("Poll.Maybe"), -1), 0.0);
    // Clearing the poll must remove its entries. Left at their last votes they would keep a chart
    // showing a poll that is gone.
    s.w->audienceHub()->setPoll({}, {});
    for (const QString &n : s.w->workspace()->studioValues().keys())
        QVERIFY(!n.startsWith(QLatin1String("Poll.")));
}

// Makes the application object and runs the slots. The include after it brings in the meta-object
// code, needed because the class is declared in a .cpp file.
QTEST_MAIN(TestMainWindowOutputs)
#include "tst_mainwindowoutputs.moc"
