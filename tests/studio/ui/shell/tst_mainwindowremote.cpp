// The web remote's side of the main window: its actions, the studio's state
// and the Program and Preview pictures.
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/audio/audiofxsettings.h"
#include "studio/control/remoteserver.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/onair/outputsarea.h"
#include "studio/ui/onair/outputswindow.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/workspace/settingsarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "tests/support/freeport.h"
#include "tests/support/httppeer.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {

// A studio on disk for one test: a temporary directory, a database with the scenes S1, S2 and so
// on, and the window built over it. The tests build their own, so what one stores never reaches
// the next. Settings that a test needs are written to db before window() is called, so that the
// window finds them when it starts.
struct Studio
{
    // Declared before db, because members are destroyed in reverse order: the database goes first
    // and the directory that holds it after.
    testsupport::TempDataDir dir;
    Database db;
    // Database ids in row order: ids[0] is S1, ids[1] is S2. The remote names scenes by zero-based
    // row while sceneState() reports Program by this id, so the tests use the list to get from one
    // to the other.
    QList<qint64> ids;
    explicit Studio(int scenes)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        for (int i = 1; i <= scenes; ++i)
            ids.append(db.addScene(QStringLiteral("S%1").arg(i)));
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    // The window holds a bare pointer to db, so it has to go before this Studio does. The tests
    // declare the Studio first and the window second, which gives that order when the locals are
    // destroyed.
    std::unique_ptr<MainWindow> window() { return std::make_unique<MainWindow>(&db); }
    void storePtzCameras(const QJsonArray &cameras)
    {
        // The camera list is kept as JSON text in one setting. ptz() stores it before the window
        // exists, and the window's camera list is then read back from the remote's state.
        db.setSetting(QStringLiteral("control/ptz"), QString::fromUtf8(QJsonDocument(cameras).toJson()));
    }
};

// A macro with a single step. The wait decides what a test can see: with 5000 ms the macro is
// still running when the test looks at it, while 0 serves the tests that only need a macro to be
// listed.
Macro macro(const QString &name, const QString &key, int waitMs)
{
    Macro m;
    m.name = name;
    m.key = key;
    MacroStep wait;
    wait.kind = int(MacroStepKind::SceneToPreview);
    // The step finds its scene by name, and S1 exists in any Studio made with at least one scene.
    wait.text = QStringLiteral("S1");
    wait.waitMs = waitMs;
    m.steps = {wait};
    return m;
}

// Looks a part up by id in the state the phone receives. A part that is not offered comes back as
// an empty object, so isEmpty() on the result is how the tests check that a part is absent.
QJsonObject partNamed(const QJsonObject &state, const QString &id)
{
    for (const QJsonValue &part : state.value(QLatin1String("parts")).toArray())
        if (part.toObject().value(QLatin1String("id")).toString() == id)
            return part.toObject();
    return {};
}

// A part as "id owner title | control ids with their values".
QString partLine(const QJsonObject &part)
{
    // The order of the controls is kept, so comparing the finished line also checks the order in
    // which the phone shows them.
    QStringList controls;
    for (const QJsonValue &v : part.value(QLatin1String("items")).toArray()) {
        const QJsonObject c = v.toObject();
        // Only the first letter of the type is kept, so types that share a first letter look the
        // same here. The trim control becomes "s:trim=0", and a control without an id leaves just
        // its letter and colon, "h:".
        QString text = c.value("type").toString().left(1) + QLatin1Char(':') + c.value("id").toString();
        // The test is for presence, not content: an empty text field still gets its equals sign
        // ("t:t0="), while a control that carries no value has none ("k:take").
        if (c.contains("value"))
            text += QLatin1Char('=') + c.value("value").toVariant().toString();
        // The star comes last, after any value: a lit key reads "k:enabled*". partActions() relies
        // on this when it tells on from off by the final character.
        if (c.value("lit").toBool())
            text += QStringLiteral("*");
        controls << text;
    }
    return QStringLiteral("%1 %2 %3 | %4")
        .arg(part.value("id").toString(), part.value("part").toString(), part.value("title").toString(),
             controls.join(QLatin1Char(' ')));
}

// Works a control the way a phone does, through the general "part" action: section picks the part,
// id the control in it. The result is the remote's answer, empty for success and otherwise the
// word of the refusal.
QString partAction(MainWindow *w, const QString &section, const QString &id, const QJsonValue &value)
{
    return w->remote()->runRemoteAction(QStringLiteral("part"), {{"section", section}, {"id", id}, {"value", value}});
}

// Writes out a whole HTTP/1.1 request by hand. The PIN header goes with each one; the station
// header is left out when no station is given, which is a different case for the server than a
// station with a role.
QByteArray phoneRequest(const QByteArray &method, const QByteArray &target, const QByteArray &station = {},
                        const QJsonObject &body = {})
{
    // An empty body object sends no bytes at all rather than "{}", which suits the GET requests.
    const QByteArray json = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: x\r\nx-jorv-pin: 246810\r\n";
    if (!station.isEmpty())
        out += "x-jorv-station: " + station + "\r\n";
    // The blank line ends the headers. The length is taken from the encoded bytes, not from
    // characters, so it stays right when the JSON holds text outside ASCII.
    return out + "Content-Length: " + QByteArray::number(json.size()) + "\r\n\r\n" + json;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once for each row, with a new
// Studio and window every time.
class TestMainWindowRemote : public QObject
{
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void scenesAndKeys();
    void tbar();
    void stateOfAnEmptyStudio();
    void pictures();
    void picturesFollowTheSteadyClock();
    void ptz_data();
    void ptz();
    void newsroomActionsCarryTheStation();
    void serverProviders();
    void macrosPartRoundTrip();
    void channelsAreTheMixers();
    void stateOfAFullStudio();
    void screensPart();
    void phoneOverTheNetwork();
    void partsOfAFullStudio();
    void partActions_data();
    void partActions();
    void fxChangeReachesTheDesk();
};

// Each row is a request that has to be turned down in a studio with two scenes and nothing else
// set up: no cameras, no staff, no snapshots. The answer is a fixed word that a phone can act on,
// so a changed word is a changed interface.
void TestMainWindowRemote::refusals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("answer");
    // A missing index is refused and not read as 0; otherwise an incomplete request would put the
    // first scene on Preview.
    QTest::newRow("preview without index") << "preview" << QJsonObject{} << "bad-scene";
    // Two scenes have the indexes 0 and 1, so 2 is the first one past the end.
    QTest::newRow("program past the end") << "program" << QJsonObject{{"index", 2}} << "bad-scene";
    // A key that the remote does not offer gets the same word as one that does not exist in the
    // next row.
    QTest::newRow("a window key") << "key" << QJsonObject{{"id", "settings"}} << "unknown-key";
    QTest::newRow("no such key") << "key" << QJsonObject{{"id", "nothing"}} << "unknown-key";
    QTest::newRow("not a channel") << "fader" << QJsonObject{{"key", "nobody"}, {"db", 3}} << "unknown-channel";
    QTest::newRow("mute not a channel") << "mute" << QJsonObject{{"key", "nobody"}} << "unknown-channel";
    QTest::newRow("CG page 99") << "cg.take" << QJsonObject{{"index", 99}} << "bad-page";
    QTest::newRow("playout pad 12") << "po.pad" << QJsonObject{{"index", 12}} << "bad-pad";
    // Index 0 is a good scene, so the capital letter is the only reason left for this refusal:
    // action names are matched with regard to case.
    QTest::newRow("case differs") << "Preview" << QJsonObject{{"index", 0}} << "unknown-action";
    QTest::newRow("no such snapshot") << "snapshot" << QJsonObject{{"name", "a"}} << "unknown-snapshot";
    QTest::newRow("PTZ without cameras") << "ptz.drive" << QJsonObject{{"pan", 1}} << "no-camera";
    QTest::newRow("newsroom: not on the staff") << "nr.new" << QJsonObject{{"by", "Ann"}} << "not-on-staff";
    QTest::newRow("no such part") << "part" << QJsonObject{{"section", "nothing"}} << "unknown-part";
    QTest::newRow("part case differs") << "part" << QJsonObject{{"section", "Macros"}, {"id", "stop"}}
                                       << "unknown-part";
}

void TestMainWindowRemote::refusals()
{
    QFETCH(QString, action);
    QFETCH(QJsonObject, request);
    QFETCH(QString, answer);
    Studio s(2);
    auto w = s.window();
    // Where the window starts is read here and not assumed, so the checks below hold whichever
    // scenes it chose for itself.
    const qint64 program = w->sceneState()->programSceneId();
    const int preview = w->rundown()->currentRow();
    QCOMPARE(w->remote()->runRemoteAction(action, request), answer);
    QCOMPARE(w->sceneState()->programSceneId(), program); // a refusal changes nothing
    QCOMPARE(w->rundown()->currentRow(), preview);
}

// Takes accepted requests one after another on a single window. An empty answer means the action
// was carried out; each is then checked in the object that owns the result, not only by the
// answer.
void TestMainWindowRemote::scenesAndKeys()
{
    Studio s(3);
    auto w = s.window();
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("preview"), {{QStringLiteral("index"), 2}}), QString());
    QCOMPARE(w->rundown()->currentRow(), 2);
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("program"), {{QStringLiteral("index"), 1}}), QString());
    // The request gave row 1, but Program is held as a database id, hence the lookup in ids.
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[1]);
    // The spy sits on the window's own button: a "key" action has to end in a click of that
    // button, so that the phone and the desk run the same command.
    QSignalSpy live(w->shortcuts()->commandButtons().value(QStringLiteral("live")), &QAbstractButton::clicked);
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("key"), {{QStringLiteral("id"), QStringLiteral("live")}}),
             QString());
    QCOMPARE(live.size(), 1);
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("key"),
                                          {{QStringLiteral("id"), QStringLiteral("clockOnAir")}}),
             QString());
    QVERIFY(w->settingsArea()->settings().clockOnAir);
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("po.bank"), {{QStringLiteral("bank"), 3}}), QString());
    // The bank is read back from the state, since that is where the phone learns which bank is
    // showing.
    QCOMPARE(w->remote()->remoteState().value("playout").toObject().value("bank").toInt(), 3);

    const QString channel = QStringLiteral("master");
    // A level beyond the range is not an error: the answer stays empty and the mixer takes the
    // nearest level it allows.
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("fader"),
                                          {{QStringLiteral("key"), channel}, {QStringLiteral("db"), 30}}),
             QString());
    QCOMPARE(w->soundDesk()->channelGains().value(channel).db, 12.0); // held to +12 dB
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("mute"),
                                          {{QStringLiteral("key"), channel}, {QStringLiteral("on"), true}}),
             QString());
    QVERIFY(w->soundDesk()->channelGains().value(channel).muted);
    QVERIFY(w->hub()->pageSoundSilent()); // the master muted silences web pages too
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("mute"), {{QStringLiteral("key"), channel}}), QString());
    QVERIFY(!w->soundDesk()->channelGains().value(channel).muted); // without "on": unmuted
    QVERIFY(!w->hub()->pageSoundSilent());
}

void TestMainWindowRemote::tbar()
{
    Studio s(2);
    auto w = s.window();
    // The slider is found by its object name, so renaming it in the window stops this test at the
    // next line.
    auto *bar = w->findChild<QSlider *>(QStringLiteral("tBar"));
    QVERIFY(bar);
    // Chooses S2 for Preview before the bar is moved, so that the move has a chosen scene to work
    // with.
    w->sceneState()->selectRow(1);
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("tbar"), {{QStringLiteral("value"), 400}}), QString());
    QCOMPARE(bar->value(), 400);
    // Leaving the bar part of the way keeps the take open; it is still running when the bar is
    // switched off below.
    QVERIFY(w->sceneState()->takeRunning());
    // The remote has to respect the state of the widget itself: with the slider disabled the
    // request gets "busy" and the bar stays at 400, not 600.
    bar->setEnabled(false);
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("tbar"), {{QStringLiteral("value"), 600}}),
             QStringLiteral("busy"));
    QCOMPARE(bar->value(), 400);
}

// A studio without scenes must still give a complete state, as the phone may connect before
// anything is set up. Program and Preview are then -1, because 0 would mean the first scene.
void TestMainWindowRemote::stateOfAnEmptyStudio()
{
    Studio s(0);
    auto w = s.window();
    const QJsonObject state = w->remote()->remoteState();
    // The number of top-level entries is fixed here and again in stateOfAFullStudio(), so it may
    // not depend on what the studio holds. A new entry in the state means changing both.
    QCOMPARE(state.size(), 19);
    QCOMPARE(state.value("app").toString(), QStringLiteral("JORV Tremola"));
    QCOMPARE(state.value("scenes").toArray().size(), 0);
    QCOMPARE(state.value("program").toInt(), -1);
    QCOMPARE(state.value("preview").toInt(), -1);
    const QJsonArray keys = state.value("keys").toArray();
    // The same number of keys is expected of a full studio. The order counts too: Cut is first,
    // and stateOfAFullStudio() reads it by that position.
    QCOMPARE(keys.size(), 50);
    QCOMPARE(keys[0].toObject().value("id").toString(), QStringLiteral("cut"));
    QCOMPARE(keys[0].toObject().value("group").toString(), QStringLiteral("Transitions"));
    QVERIFY(state.value("cg").isObject());
    QCOMPARE(state.value("playout").toObject().value("onAir").toBool(), false);
    // The master leads the channel list, which lets the tests take it with first().
    const QJsonObject master = state.value("channels").toArray().first().toObject();
    QCOMPARE(master.value("name").toString(), QStringLiteral("Master"));
    QCOMPARE(master.value("db").toDouble(), -6.0);
}

void TestMainWindowRemote::pictures()
{
    Studio s(1);
    auto w = s.window();
    // Gives the window time to draw, so that an empty picture afterwards comes from having no
    // device and not from asking too early.
    QTest::qWait(300);
    QVERIFY(w->remote()->remotePicture(QStringLiteral("program")).isEmpty()); // no device: nothing kept
    w->remote()->setRemoteDeviceCount(1);
    // Telling the window about a device only starts the keeping of pictures; the first arrives
    // once the event loop has run, so it is waited for.
    QTRY_VERIFY(!w->remote()->remotePicture(QStringLiteral("program")).isEmpty());
    const QByteArray first = w->remote()->remotePicture(QStringLiteral("program"));
    QTest::qWait(50);
    QCOMPARE(w->remote()->remotePicture(QStringLiteral("program")), first); // made once per 120 ms
    const QImage decoded = QImage::fromData(first, "JPG");
    QVERIFY(!decoded.isNull());
    QVERIFY(decoded.width() <= 640);
    // An unknown picture name gives empty bytes, the same as a picture that is not there yet.
    QVERIFY(w->remote()->remotePicture(QStringLiteral("other")).isEmpty());
    // With the last device gone the kept picture is dropped within this call: the next line checks
    // it without waiting.
    w->remote()->setRemoteDeviceCount(0);
    QVERIFY(w->remote()->remotePicture(QStringLiteral("program")).isEmpty());
}

// A picture is made again only when the studio's steady clock has moved on
// 120 ms: neither the time of day nor the time the test takes counts.
void TestMainWindowRemote::picturesFollowTheSteadyClock()
{
    // This test hands its own pictures to the remote and moves the clock by hand, so that the 120
    // ms rule can be checked to the millisecond. The Studio and the context are declared before
    // the window because the window uses both until it is destroyed.
    Studio s(1);
    StudioContext context;
    // This clock stands still at 5000 until advance() is called. The context gets it before the
    // window is built on that context.
    auto clock = std::make_shared<ManualClock>(5000);
    context.setClock(clock);
    MainWindow w(&s.db, &context);
    // Without a device no picture is kept, as pictures() shows, so this has to come before the
    // first keepRemotePicture().
    w.remote()->setRemoteDeviceCount(1);
    QImage red(1920, 1080, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Index 0 is Program: the image is read back under the name "program" on the next line. That
    // read does not wait, so the first picture has to be ready as soon as this call returns.
    w.remote()->keepRemotePicture(0, red);
    const QByteArray first = w.remote()->remotePicture(QStringLiteral("program"));
    QCOMPARE(QImage::fromData(first, "JPG").width(), 640);
    // The copy shares its pixels with red only until fill() writes to it; Qt then gives blue its
    // own, and red keeps its colour.
    QImage blue = red;
    blue.fill(Qt::blue);
    w.remote()->keepRemotePicture(0, blue);
    QTest::qWait(200);                                    // wall time passes, the studio's steady time does not
    clock->setLocalNow(clock->localNow().addSecs(-3600)); // the computer's time set back an hour
    // The blue image was handed over in the same steady instant as the red one, so the bytes must
    // still be those of the first picture.
    QCOMPARE(w.remote()->remotePicture(QStringLiteral("program")), first);
    // One millisecond more than the 120 needed: 5000 becomes 5121.
    clock->advance(121);
    // The image is handed over again, because this is the call that makes a new picture when
    // enough steady time has passed.
    w.remote()->keepRemotePicture(0, blue);
    QByteArray second; // made on the thread pool: the last one until it is done
    // The assignment inside the condition keeps the very bytes that ended the wait, so the colour
    // check below looks at that picture and not at a later one.
    QTRY_VERIFY((second = w.remote()->remotePicture(QStringLiteral("program"))) != first);
    // 1920 by 1080 brought down to a width of 640 is 640 by 360, so 320,180 is the middle. JPEG
    // loses a little colour, which is why the blue is compared with 200 and not with 255.
    QCOMPARE(QImage::fromData(second, "JPG").pixelColor(320, 180).blue() > 200, true);
}

// An empty answer means the request was accepted, and an empty move means that no camera was asked
// for anything. Where a row gives no speed, the 35 stored by ptz() shows up as the last number.
void TestMainWindowRemote::ptz_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("move"); // what the chosen camera was asked, "a,b,speed"
    // Pan and tilt only give a direction: 5 is held to 1 and -7 to -1, and neither is refused.
    QTest::newRow("drive held to one step") << "ptz.drive" << QJsonObject{{"pan", 5}, {"tilt", -7}} << ""
                                            << "drive 1,-1,35";
    // The speed runs from 1 to 100, so 0 is raised to 1. The tilt that was left out counts as 0.
    QTest::newRow("slowest") << "ptz.drive" << QJsonObject{{"pan", 1}, {"speed", 0}} << ""
                             << "drive 1,0,1";
    // Both values are held here, direction -4 to -1 and speed 250 to 100. A zoom uses the first
    // number only, so the second stays 0.
    QTest::newRow("fastest") << "ptz.zoom" << QJsonObject{{"direction", -4}, {"speed", 250}} << ""
                             << "zoom -1,0,100";
    // Positions go from 1 to 8. Unlike directions and speeds, a position outside them is refused
    // and not held, as the next two rows show: recalling a neighbouring position would move the
    // camera to the wrong shot.
    QTest::newRow("position 8") << "ptz.recall" << QJsonObject{{"position", 8}} << ""
                                << "recall 8,0,35";
    QTest::newRow("position 0") << "ptz.recall" << QJsonObject{{"position", 0}} << "bad-position"
                                << "";
    QTest::newRow("position 9") << "ptz.recall" << QJsonObject{{"position", 9}} << "bad-position"
                                << "";
    // A request without any details still moves the focus: the first number becomes 1 and the
    // speed is the stored one.
    QTest::newRow("focus") << "ptz.focus" << QJsonObject{} << ""
                           << "focus 1,0,35";
    // Cameras count from 0, so in a studio with two of them the index 2 is one past the end.
    QTest::newRow("camera 2 of 2") << "ptz.camera" << QJsonObject{{"index", 2}} << "no-camera"
                                   << "";
    QTest::newRow("other word") << "ptz.spin" << QJsonObject{} << "unknown-action"
                                << "";
}

void TestMainWindowRemote::ptz()
{
    QFETCH(QString, action);
    QFETCH(QJsonObject, request);
    QFETCH(QString, answer);
    QFETCH(QString, move);
    Studio s(1);
    s.storePtzCameras(
        {QJsonObject{{"name", "Left"}, {"host", "10.0.0.5"}}, QJsonObject{{"name", ""}, {"host", "10.0.0.6"}}});
    // Stored before the window is made, so it is the speed the window starts with.
    s.db.setSetting(QStringLiteral("control/ptzSpeed"), 35);
    auto w = s.window();
    const QJsonObject before = w->remote()->remoteState().value("ptz").toObject();
    QCOMPARE(before.value("cameras").toArray(), (QJsonArray{"Left", "10.0.0.6"})); // unnamed: its host
    QCOMPARE(before.value("camera").toInt(), 0);
    QCOMPARE(before.value("speed").toInt(), 35);
    QCOMPARE(w->remote()->runRemoteAction(action, request), answer);
    // The control window remembers the last move it was asked for, so the test needs no camera
    // that answers. With nothing asked, the word is empty and the whole move is compared as an
    // empty string.
    const ControlWindow::PtzMove m = w->findChild<ControlWindow *>()->lastPtzMove();
    QCOMPARE(m.what.isEmpty() ? QString() : QStringLiteral("%1 %2,%3,%4").arg(m.what).arg(m.a).arg(m.b).arg(m.speed),
             move);
    // The whole object is compared, so neither a move nor a refused choice of camera may alter the
    // camera, the speed or the list that the phone sees.
    QCOMPARE(w->remote()->remoteState().value("ptz").toObject(), before); // the request's speed is not the window's

    // Runs after every row, the refused ones too: whatever came before, the second camera can
    // still be chosen, and the state follows.
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("ptz.camera"), {{QStringLiteral("index"), 1}}), QString());
    QCOMPARE(w->remote()->remoteState().value("ptz").toObject().value("camera").toInt(), 1);
}

// Goes through the newsroom in three stages on one window: the studio's own newsroom, then no
// hooks at all, then hooks made by the test. Each stage replaces the hooks of the one before
// through setNewsroomRemote().
void TestMainWindowRemote::newsroomActionsCarryTheStation()
{
    Studio s(1);
    // The staff list is stored before the window is built; Ann is its only member, which makes Bo
    // and Desk strangers below.
    s.db.setSetting(QStringLiteral("news/data"),
                    QStringLiteral("{\"staff\":[{\"name\":\"Ann\",\"role\":\"reporter\"}]}"));
    auto w = s.window();
    // The studio's own newsroom answers: its staff by name, without regard to case or spaces.
    RemoteServer *server = w->findChild<ControlWindow *>()->remoteServer();
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("nr.new"), {{"by", "Bo"}}), QStringLiteral("not-on-staff"));
    // A member of the staff is heard: a new story without a show is a bad request.
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("nr.new"), {{"by", " ann "}}), QStringLiteral("bad-request"));
    const QJsonObject me = server->newsroomProvider(QStringLiteral("ANN")).value("me").toObject();
    QCOMPARE(me.value("name").toString(), QStringLiteral("Ann"));
    QVERIFY(me.value("known").toBool());
    QVERIFY(!server->newsroomProvider(QStringLiteral("Desk")).value("me").toObject().value("known").toBool());
    w->remote()->setNewsroomRemote({}); // without hooks "nr." is unavailable and the station's newsroom empty
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("nr.new"), {{"by", "Ann"}}), QStringLiteral("unavailable"));
    // The same server object is asked as before: its provider has to follow the hooks set at this
    // moment and not keep those from the start.
    QCOMPARE(server->newsroomProvider(QStringLiteral("Desk")), QJsonObject{});

    QStringList calls;
    RemoteArea::NewsroomRemote newsroom;
    // Notes the station's name, the action and one field of the request, which proves that all
    // three arrive. The answer of this hook goes back to the phone unchanged, whether it is empty
    // or a refusal.
    newsroom.action = [&calls](const QString &by, const QString &action, const QJsonObject &request) {
        calls << by + QLatin1Char('|') + action + QLatin1Char('|') + request.value("slug").toString();
        return action == QLatin1String("nr.status") ? QStringLiteral("not-yours") : QString();
    };
    // Sends the station's name back, so that the last check can see that the name reaches the hook
    // as it was given.
    newsroom.state = [](const QString &station) { return QJsonObject{{"for", station}}; };
    w->remote()->setNewsroomRemote(newsroom);
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("nr.new"), {{"by", "Ann"}, {"slug", "FIRE"}}), QString());
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("nr.status"), {{"by", "Bo"}}), QStringLiteral("not-yours"));
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("NR.new"), {{"by", "Ann"}}), QStringLiteral("unknown-action"));
    // Only two calls for three requests: "NR.new" was turned down on its capital letters before
    // the hook could see it.
    QCOMPARE(calls, (QStringList{"Ann|nr.new|FIRE", "Bo|nr.status|"}));
    QCOMPARE(server->newsroomProvider(QStringLiteral("Desk 2")).value("for").toString(), QStringLiteral("Desk 2"));
}

// The server reaches the studio only through the providers the window installs.
void TestMainWindowRemote::serverProviders()
{
    Studio s(2);
    auto w = s.window();
    RemoteServer *server = w->findChild<ControlWindow *>()->remoteServer();
    // Checked first, since the lines below call these providers directly.
    QVERIFY(server && server->stateProvider && server->actionHandler && server->pictureProvider);
    QCOMPARE(server->stateProvider().value("scenes").toArray().size(), 2);
    QCOMPARE(server->actionHandler(QStringLiteral("preview"), {{"index", 1}}), QString());
    QCOMPARE(w->rundown()->currentRow(), 1);
    // Set after the window was built, so the language has to be read when the server asks and
    // cannot be a copy from the start.
    qApp->setProperty("uiLanguage", QStringLiteral("hy"));
    QCOMPARE(server->languageProvider(), QStringLiteral("hy"));
    QCOMPARE(server->newsroomProvider(QStringLiteral("Desk")).value("staff").toArray(), QJsonArray{}); // nobody
    QVERIFY(server->pictureProvider(QStringLiteral("program")).isEmpty());
    // The signal is sent by hand in place of a real connection. It has to have the same effect as
    // setRemoteDeviceCount() in pictures(), which shows that the window listens to its server.
    emit server->devicesChanged(1); // a phone connected: pictures are kept from now on
    QTRY_VERIFY(!server->pictureProvider(QStringLiteral("program")).isEmpty());
    emit server->devicesChanged(0);
    QVERIFY(server->pictureProvider(QStringLiteral("program")).isEmpty());
}

void TestMainWindowRemote::macrosPartRoundTrip()
{
    Studio s(2);
    auto w = s.window();
    QVERIFY(partNamed(w->remote()->remoteState(), QStringLiteral("macros")).isEmpty()); // no macros: no part
    // The second macro has no shortcut and waits five seconds; that wait is what keeps it running
    // while the test looks at its key.
    w->macros()->saveMacros({macro(QStringLiteral("Opening"), QStringLiteral("Ctrl+Alt+1"), 0),
                             macro(QStringLiteral("Long break"), QString(), 5000)});
    const QList<Macro> stored = w->macros()->macros();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].key, QStringLiteral("Ctrl+Alt+1"));
    QCOMPARE(stored[1].name, QStringLiteral("Long break"));
    QCOMPARE(stored[1].steps.size(), 1);
    QCOMPARE(stored[1].steps[0].waitMs, 5000);

    // Asks for the state anew on each call, so the same helper shows the keys before and after an
    // action, each as "id LABEL lit-or-dark colour".
    const auto keys = [&w] {
        QStringList out;
        const QJsonObject part = partNamed(w->remote()->remoteState(), QStringLiteral("macros"));
        for (const QJsonValue &v : part.value("items").toArray()) {
            const QJsonObject key = v.toObject();
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(key.value("id").toString(), key.value("label").toString(),
                            key.value("lit").toBool() ? QStringLiteral("lit") : QStringLiteral("dark"),
                            key.value("colour").toString());
        }
        return out;
    };
    const QJsonObject part = partNamed(w->remote()->remoteState(), QStringLiteral("macros"));
    QCOMPARE(part.value("part").toString(), QStringLiteral("director"));
    QCOMPARE(part.value("title").toString(), QStringLiteral("Macros"));
    // The id is "m" and the macro's place in the list, so ids shift when macros are reordered.
    // Labels are shown in capitals, and one key to stop everything follows after the last macro.
    QCOMPARE(keys(), (QStringList{"m0 OPENING dark red", "m1 LONG BREAK dark red", "stop STOP ALL MACROS dark brass"}));

    const auto use = [&w](const QString &id) {
        return w->remote()->runRemoteAction(QStringLiteral("part"),
                                            {{"section", "macros"}, {"id", id}, {"value", true}});
    };
    QCOMPARE(use(QStringLiteral("m1")), QString());
    // The macro is still in its wait of 5000 ms. The lit key on the phone and the list of running
    // macros must agree, here and again after the stop.
    QVERIFY(w->macros()->runningMacros().contains(1));
    QCOMPARE(keys()[1], QStringLiteral("m1 LONG BREAK lit red"));
    QCOMPARE(use(QStringLiteral("m7")), QString()); // no such macro: nothing, and no refusal
    // Stopping takes effect within the call: the list of running macros is empty on the next line,
    // without waiting out the five seconds.
    QCOMPARE(use(QStringLiteral("stop")), QString());
    QVERIFY(w->macros()->runningMacros().isEmpty());
    QCOMPARE(keys()[1], QStringLiteral("m1 LONG BREAK dark red"));

    // Saving an empty list takes the whole part away, the stop key included, and brings back the
    // state from the start of the test.
    w->macros()->saveMacros({});
    QVERIFY(partNamed(w->remote()->remoteState(), QStringLiteral("macros")).isEmpty());
    QVERIFY(w->macros()->macros().isEmpty());
}

// Every channel of the mixer but the headphones, with its shown name, whether
// or not the sound engine has opened it yet.
void TestMainWindowRemote::channelsAreTheMixers()
{
    Studio s(1);
    const QString clip = s.dir.filePath(QStringLiteral("clip.mp4"));
    // The clip is added to the first scene before the window opens, so the mixer's channel comes
    // from what is stored. No file is put at that path.
    s.db.addSource(s.ids[0], testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Opening film"), clip));
    auto w = s.window();
    // Works the channel's key out from the kind and the path with the studio's own function, so
    // the test does not depend on what such a key looks like.
    const QString id = sourceCaptureId(int(SourceKind::VideoFile), clip);
    QStringList shown;
    for (const QJsonValue &v : w->remote()->remoteState().value("channels").toArray())
        shown << v.toObject().value("key").toString() + QLatin1Char('=') + v.toObject().value("name").toString();
    // A source is shown with the name of its scene in front, "S1: Opening film", and comes after
    // the master.
    QCOMPARE(shown, (QStringList{"master=Master", id + "=S1: Opening film"}));
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("fader"),
                                          {{QStringLiteral("key"), id}, {QStringLiteral("db"), -12}}),
             QString());
    QCOMPARE(w->soundDesk()->channelGains().value(id).db, -12.0);
    // The headphones are missing from the list, and a request that names them anyway is refused
    // like any unknown channel.
    QCOMPARE(w->remote()->runRemoteAction(QStringLiteral("fader"), {{QStringLiteral("key"), "headphones"}}),
             QStringLiteral("unknown-channel"));
}

void TestMainWindowRemote::stateOfAFullStudio()
{
    Studio s(3);
    auto w = s.window();
    w->sceneState()->cutToRow(1);
    // The cut is waited for, since Program need not have changed by the time cutToRow() returns.
    QTRY_COMPARE(w->sceneState()->programSceneId(), s.ids[1]);
    // Done after the cut has arrived, so the preview expected below does not depend on where the
    // cut leaves the selection.
    w->sceneState()->selectRow(2);
    w->soundDesk()->setChannelGain(QStringLiteral("master"), -3, true);
    w->macros()->saveMacros({macro(QStringLiteral("Open"), QString(), 0)});
    // Changes the button itself, to show that the state reads "enabled" from the real button when
    // it is asked.
    w->shortcuts()->commandButtons().value(QStringLiteral("cut"))->setEnabled(false);
    const QJsonObject state = w->remote()->remoteState();
    QCOMPARE(state.size(), 19);
    QCOMPARE(state.value("scenes").toArray(), (QJsonArray{"S1", "S2", "S3"}));
    QCOMPARE(state.value("program").toInt(), 1);
    QCOMPARE(state.value("preview").toInt(), 2);
    QCOMPARE(state.value("live").toBool(), false);
    QCOMPARE(state.value("liveTime").toString(), QString());
    const QJsonObject master = state.value("channels").toArray().first().toObject();
    // Level and mute are reported apart: a muted master still shows its -3 dB, so the phone can
    // draw the fader where it stands.
    QCOMPARE(master.value("db").toDouble(), -3.0);
    QCOMPARE(master.value("muted").toBool(), true);
    const QJsonArray keys = state.value("keys").toArray();
    QCOMPARE(keys.size(), 50);
    QCOMPARE(keys.first().toObject().value("enabled").toBool(), false); // the Cut button is disabled
    QCOMPARE(keys.last().toObject().value("id").toString(), QStringLiteral("vcamShot6"));
    QStringList parts;
    for (const QJsonValue &part : state.value("parts").toArray())
        parts << part.toObject().value("id").toString();
    QCOMPARE(parts,
             (QStringList{"gfx", "titles", "ticker", "subs", "fx", "aout", "output", "screens", "replay",
                          "macros"})); // in the remote's order
    // The camera entry is there even in a studio without cameras.
    QVERIFY(state.value("ptz").toObject().contains("cameras"));
}

void TestMainWindowRemote::screensPart()
{
    Studio s(2);
    auto w = s.window();
    // Reads the keys from a new state each time, which lets one helper serve before, between and
    // after the key presses.
    const auto keys = [&w] {
        QStringList out;
        const QJsonObject part = partNamed(w->remote()->remoteState(), QStringLiteral("screens"));
        for (const QJsonValue &v : part.value("items").toArray())
            out << QStringLiteral("%1 %2 %3")
                       .arg(v.toObject().value("id").toString(),
                            v.toObject().value("lit").toBool() ? QStringLiteral("lit") : QStringLiteral("dark"),
                            v.toObject().value("colour").toString());
        return out;
    };
    // The Screens part belongs to the "replay" station, not to one named after it.
    QCOMPARE(partNamed(w->remote()->remoteState(), QStringLiteral("screens")).value("part").toString(),
             QStringLiteral("replay"));
    QCOMPARE(keys(), (QStringList{"screen2 dark green", "screen3 dark green", "workspace dark green"}));
    const auto use = [&w](const QString &id) {
        return w->remote()->runRemoteAction(QStringLiteral("part"),
                                            {{"section", "screens"}, {"id", id}, {"value", true}});
    };
    QCOMPARE(use(QStringLiteral("screen2")), QString());
    // Numbering starts at 2 for the extra screens, so "screen2" is entry 0 of extraScreens().
    QVERIFY(w->workspace()->extraScreens().at(0)->isVisible());
    QCOMPARE(use(QStringLiteral("workspace")), QString());
    QCOMPARE(keys(), (QStringList{"screen2 lit green", "screen3 dark green", "workspace lit green"}));
    // The same request as before, with the value true again, now closes the screen: these keys
    // switch over at each press, and the value does not say which state is wanted.
    QCOMPARE(use(QStringLiteral("screen2")), QString());
    QCOMPARE(use(QStringLiteral("workspace")), QString());
    QCOMPARE(use(QStringLiteral("nothing")), QString()); // an id that matches nothing: success
    QCOMPARE(keys(), (QStringList{"screen2 dark green", "screen3 dark green", "workspace dark green"}));
    QVERIFY(!w->workspace()->extraScreens().at(0)->isVisible());
}

// The studio started with the remote on: a phone on the network reads the
// state, puts a scene on air and is held to its station's role.
void TestMainWindowRemote::phoneOverTheNetwork()
{
    Studio s(2);
    // The port is looked for at run time, so the test does not depend on one fixed number being
    // free on the machine.
    const int port = testsupport::freeTcpPort();
    QVERIFY(port > 0);
    // The remote is switched on in the stored settings, before the window exists, so the window
    // itself has to start the server.
    s.db.setSetting(QStringLiteral("control/remote"),
                    QStringLiteral("{\"enabled\":true,\"port\":%1,\"pin\":\"246810\"}").arg(port));
    auto w = s.window();
    RemoteServer *server = w->findChild<ControlWindow *>()->remoteServer();
    QTRY_VERIFY(server->isListening());
    QCOMPARE(server->port(), port);
    testsupport::HttpPeer phone{quint16(port)};
    const testsupport::HttpReply state = phone.ask(phoneRequest("GET", "/api/state"));
    QCOMPARE(state.status, 200);
    QCOMPARE(state.json().value("scenes").toArray(), (QJsonArray{"S1", "S2"}));
    // A single request with the right PIN is enough for the phone to count as a device.
    QCOMPARE(server->deviceCount(), 1);
    // Over the network the action's name travels in the same object as its details. No station is
    // named here, and the scene change is allowed.
    QCOMPARE(phone.ask(phoneRequest("POST", "/api/action", {}, {{"action", "preview"}, {"index", 1}})).status, 200);
    QCOMPARE(w->rundown()->currentRow(), 1);
    // The station header holds a name and a role with a bar between them. A sound station may not
    // choose scenes: the request gets 403 and the preview stays on row 1.
    const testsupport::HttpReply refused =
        phone.ask(phoneRequest("POST", "/api/action", "Desk|sound", {{"action", "preview"}, {"index", 0}}));
    QCOMPARE(refused.status, 403);
    QCOMPARE(refused.json().value("error").toString(), QStringLiteral("not-your-part"));
    QCOMPARE(w->rundown()->currentRow(), 1);
    // A director passes the check of the role, so the request gets as far as the window. Its
    // refusal comes back as status 400 with the same word that refusals() expects: two scenes, so
    // no index 7.
    const testsupport::HttpReply bad =
        phone.ask(phoneRequest("POST", "/api/action", "Boss|director", {{"action", "program"}, {"index", 7}}));
    QCOMPARE(bad.status, 400);
    QCOMPARE(bad.json().value("error").toString(), QStringLiteral("bad-scene"));
    QCOMPARE(
        phone.ask(phoneRequest("GET", "/api/state", "Desk|sound")).json().value("station").toObject().value("role"),
        QJsonValue(QStringLiteral("sound")));
}

// Every part of a studio with all its windows, in order, with its controls'
// starting values.
void TestMainWindowRemote::partsOfAFullStudio()
{
    // Compares the complete list in one go, so that a control that was added, lost, renamed or
    // moved shows up as a changed line.
    Studio s(2);
    auto w = s.window();
    // The Macros part is only offered when there is a macro; this one gives it the keys "m0" and
    // "stop".
    w->macros()->saveMacros({macro(QStringLiteral("Open"), QString(), 0)});
    QStringList lines;
    for (const QJsonValue &part : w->remote()->remoteState().value("parts").toArray())
        lines << partLine(part.toObject());
    // Kept apart to shorten the fx line. All of these start at 0 except the gate, which starts at
    // -80.
    const QString sliders = "s:trim=0 s:pan=0 s:low=0 s:mid=0 s:high=0 s:comp=0 s:gate=-80 s:delay=0";
    QCOMPARE(lines,
             (QStringList{
                 "gfx graphics GFX | s:style=17 t:t0= t:t1= t:t2= k:take h: k:alloff",
                 "titles graphics Titles | h: k:p0 k:off h: t:name= t:title= k:cue h: s:style=0 k:strap",
                 "ticker graphics Ticker | k:onair t:text=Write the text of the ticker here s:design=0",
                 "subs graphics Subtitles | k:onair k:prev k:next k:clear",
                 "fx sound Sound FX | s:channel=0 k:enabled* s:preset=0 " + sliders + " k:highpass k:limiter* k:reset",
                 "aout sound Audio output | s:headphones=0",
                 "output replay Output | k:onoff",
                 "screens replay Screens | k:screen2 k:screen3 k:workspace",
                 "replay replay Replay | k:last5 k:last10 k:last20 k:stop s:speed=1 h: k:in k:out k:preview k:onair "
                 "k:mark k:highlight k:reel",
                 "macros director Macros | k:m0 k:stop",
             }));
    // The template's field labels name the text controls; the replay speed's options are the four steps.
    const QJsonArray gfx = partNamed(w->remote()->remoteState(), "gfx").value("items").toArray();
    // 27 styles have the indexes 0 to 26, which is why partActions() sees the style 40 end up as
    // 26.
    QCOMPARE(gfx.at(0).toObject().value("options").toArray().size(), 27);
    QCOMPARE(gfx.at(1).toObject().value("label").toString(), QStringLiteral("Name"));
    const QJsonArray replay = partNamed(w->remote()->remoteState(), "replay").value("items").toArray();
    // The speed control holds an index into this list: its starting value 1 stands for 50 %, and 3
    // is the last one. Place 4 follows the three "last" keys and the stop key.
    QCOMPARE(replay.at(4).toObject().value("options").toArray(), (QJsonArray{"25 %", "50 %", "75 %", "100 %"}));
    const QJsonArray titles = partNamed(w->remote()->remoteState(), "titles").value("items").toArray();
    // Place 8 is the style control; headings count as items too, so adding one before it moves
    // this index.
    QCOMPARE(titles.at(8).toObject().value("options").toArray().size(), 20);
}

// Each row runs its preparing steps, then one action, and compares the answer as well as the
// effect. The answer alone is not enough, since many requests that change nothing are accepted
// with an empty one.
void TestMainWindowRemote::partActions_data()
{
    QTest::addColumn<QJsonArray>("before"); // part actions run first, each [section, id, value]
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("answer");
    // The probe names the place that partActions() looks at afterwards, and "seen" is the text it
    // must find there.
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("seen");
    const QJsonArray none;
    // A style past the end is held to the last one, so 40 becomes 26.
    QTest::newRow("gfx style 40") << none << "gfx"
                                  << "style" << QJsonValue(40) << ""
                                  << "gfx"
                                  << "s:style=26";
    // Long text is accepted and cut: of 250 letters the first 200 are kept.
    QTest::newRow("gfx text cut") << none << "gfx"
                                  << "t1" << QJsonValue(QString(250, 'x')) << ""
                                  << "gfxText1" << QString(200, 'x');
    // A text field that does not exist is passed over without a refusal, and the real field stays
    // empty.
    QTest::newRow("gfx other digit") << none << "gfx"
                                     << "t7" << QJsonValue("x") << ""
                                     << "gfxText1"
                                     << "";
    QTest::newRow("gfx take") << none << "gfx"
                              << "take" << QJsonValue(true) << ""
                              << "gfxOnAir"
                              << "1";
    // Spaces alone do not make a name. Typing them is accepted; the refusal only comes at the cue,
    // and the title stays off air.
    QTest::newRow("cue without a name") << QJsonArray{QJsonArray{"titles", "name", "   "}} << "titles"
                                        << "cue" << QJsonValue(true) << "no-name"
                                        << "title"
                                        << "off";
    // Name and title are two separate requests, so the cue has to use what was typed into the
    // fields before it.
    QTest::newRow("cue a name") << QJsonArray{QJsonArray{"titles", "name", "Ann"},
                                              QJsonArray{"titles", "title", "Host"}}
                                << "titles"
                                << "cue" << QJsonValue(true) << ""
                                << "title"
                                << "Ann — Host on";
    QTest::newRow("ticker on air") << none << "ticker"
                                   << "onair" << QJsonValue(true) << ""
                                   << "ticker"
                                   << "on";
    // Held to the last design, index 9, in the same way as the style of the graphics.
    QTest::newRow("ticker design past the last") << none << "ticker"
                                                 << "design" << QJsonValue(99) << ""
                                                 << "tickerDesign"
                                                 << "9";
    QTest::newRow("subtitles on air") << none << "subs"
                                      << "onair" << QJsonValue(true) << ""
                                      << "subs"
                                      << "on";
    // The master starts with its processing on; "enabled" switches it off first.
    const QJsonArray off{QJsonArray{"fx", "enabled", true}};
    // The array "off" holds one step, and off[0] is that step, reused here in front of others.
    // Preset 0 leaves the processing off and the trim at 5.
    QTest::newRow("fx preset 0") << QJsonArray{off[0], QJsonArray{"fx", "trim", 5}} << "fx"
                                 << "preset" << QJsonValue(0) << ""
                                 << "fx"
                                 << "off trim 5";
    // Preset 1 switches the processing on but leaves trim and delay alone, so choosing a sound
    // does not undo a channel's level or timing.
    QTest::newRow("fx preset 1") << QJsonArray{off[0], QJsonArray{"fx", "trim", 5}, QJsonArray{"fx", "delay", 80}}
                                 << "fx"
                                 << "preset" << QJsonValue(1) << ""
                                 << "fx"
                                 << "on trim 5 delay 80";
    // The trim is held to 24 and, unlike the band in the next row, does not switch the processing
    // on.
    QTest::newRow("fx trim held") << off << "fx"
                                  << "trim" << QJsonValue(99) << ""
                                  << "fx"
                                  << "off trim 24";
    QTest::newRow("fx band switches on") << off << "fx"
                                         << "low" << QJsonValue(-3) << ""
                                         << "fx"
                                         << "on trim 0";
    // A channel past the end of the list is accepted without effect: the master's processing is as
    // it was.
    QTest::newRow("fx channel past the list") << off << "fx"
                                              << "channel" << QJsonValue(9) << ""
                                              << "fx"
                                              << "off trim 0";
    // This part refuses a control it does not know, whereas the graphics and output parts let one
    // pass.
    QTest::newRow("fx unknown control") << off << "fx"
                                        << "wobble" << QJsonValue(1) << "unknown-control"
                                        << "fx"
                                        << "off trim 0";
    QTest::newRow("headphones default") << none << "aout"
                                        << "headphones" << QJsonValue(1) << ""
                                        << "headphones"
                                        << "default";
    // A device past the end is refused and not held to the last, so sound cannot go to a device
    // nobody chose; the setting stays empty.
    QTest::newRow("headphones past the devices") << none << "aout"
                                                 << "headphones" << QJsonValue(999) << "unknown-device"
                                                 << "headphones"
                                                 << "";
    // In the list of sources 1 is Preview and the scenes start at 2, so 2 is S1.
    QTest::newRow("src first scene") << none << "output"
                                     << "src0" << QJsonValue(2) << ""
                                     << "src0"
                                     << "scene:S1";
    QTest::newRow("src preview") << none << "output"
                                 << "src0" << QJsonValue(1) << ""
                                 << "src0"
                                 << "preview";
    // The output is first put on Preview so that the effect can be seen: with two scenes there is
    // no entry 9, and the output goes back to Program instead of staying where it was.
    QTest::newRow("src no such scene") << QJsonArray{QJsonArray{"output", "src0", 1}} << "output"
                                       << "src0" << QJsonValue(9) << ""
                                       << "src0"
                                       << "program";
    // There is just one output, so "src5" matches nothing and the first output keeps its source.
    QTest::newRow("src no such place") << none << "output"
                                       << "src5" << QJsonValue(1) << ""
                                       << "src0"
                                       << "program";
    QTest::newRow("output id of nothing") << none << "output"
                                          << "zap" << QJsonValue(true) << ""
                                          << "src0"
                                          << "program";
    // Speeds are held at both ends of the four steps: 7 becomes 3, and -1 in the next row becomes
    // 0.
    QTest::newRow("replay speed 7") << none << "replay"
                                    << "speed" << QJsonValue(7) << ""
                                    << "replay"
                                    << "s:speed=3";
    QTest::newRow("replay speed -1") << none << "replay"
                                     << "speed" << QJsonValue(-1) << ""
                                     << "replay"
                                     << "s:speed=0";
    QTest::newRow("unknown part") << none << "weather"
                                  << "x" << QJsonValue(true) << "unknown-part"
                                  << "gfx"
                                  << "s:style=17";
}

void TestMainWindowRemote::partActions()
{
    QFETCH(QJsonArray, before);
    QFETCH(QString, section);
    QFETCH(QString, id);
    QFETCH(QJsonValue, value);
    QFETCH(QString, answer);
    QFETCH(QString, probe);
    QFETCH(QString, seen);
    Studio s(2);
    auto w = s.window();
    // Gives every row one network output. Without it the Output part has only its on/off key, and
    // there would be no "src0" to set.
    w->outputs()->outputWindow()->addOutput(QStringLiteral("Hall"), QStringLiteral("udp://127.0.0.1:9999"));
    for (const QJsonValue &step : before) {
        const QJsonArray a = step.toArray();
        // The preparing steps must be accepted themselves; otherwise the row ends here and the
        // action under test is not tried.
        QCOMPARE(partAction(w.get(), a[0].toString(), a[1].toString(), a[2]), QString());
    }
    QCOMPARE(partAction(w.get(), section, id, value), answer);
    const QJsonObject state = w->remote()->remoteState();
    // Finds one control in the short form made by partLine() and returns its whole piece, value
    // and star included.
    const auto control = [&state](const QString &part, const QString &control) {
        const QStringList line = partLine(partNamed(state, part)).section(" | ", 1).split(QLatin1Char(' '));
        for (const QString &c : line)
            if (c.section(QLatin1Char('='), 0, 0).section(QLatin1Char(':'), 1).remove(QLatin1Char('*')) == control)
                return c;
        return QString();
    };
    QString got;
    // Some probes read what the phone would see, others ask the window's own objects, so an effect
    // is checked where it matters and not just where it is reported.
    if (probe == "gfx")
        got = control("gfx", "style");
    else if (probe == "gfxText1")
        got = w->remote()->partState().gfxTexts[1];
    else if (probe == "gfxOnAir")
        got = QString::number(w->graphics()->gfxWindow()->isOnAir(gfxSectionOf(17)));
    else if (probe == "title") {
        const TitlesWindow *titles = w->graphics()->titlesWindow();
        const TitlesWindow::Person who = titles->people().value(titles->current());
        // The name is only given while the title is visible; a person who is chosen but not shown
        // reads as "off".
        got = titles->titleSource().visible ? who.name + " — " + who.title + " on" : QStringLiteral("off");
    } else if (probe == "ticker")
        got = control("ticker", "onair").endsWith('*') ? "on" : "off";
    else if (probe == "tickerDesign")
        got = control("ticker", "design").section('=', 1);
    else if (probe == "subs")
        got = w->graphics()->titlesWindow()->subtitlesPanel()->isOnAir() ? "on" : "off";
    else if (probe == "fx") {
        const AudioFxSettings fx = w->soundDesk()->channelFx().value(QStringLiteral("master"));
        got = QStringLiteral("%1 trim %2").arg(fx.on ? "on" : "off").arg(fx.trim);
        // The delay is only added when there is one, so rows that have nothing to do with it need
        // not mention it.
        if (fx.syncDelay)
            got += QStringLiteral(" delay %1").arg(fx.syncDelay);
    } else if (probe == "headphones")
        got = w->settingsArea()->settings().headphones;
    else if (probe == "src0") {
        got = w->outputs()->outputWindow()->outputs().network.at(0).source;
        // The rows are written before any database exists and cannot know the scene's id, so the
        // real id is replaced by the name S1 before comparing.
        got.replace(QStringLiteral("scene:%1").arg(s.ids[0]), QStringLiteral("scene:S1"));
    } else if (probe == "replay")
        got = control("replay", "speed");
    QCOMPARE(got, seen);
}

// A processing change from a phone is stored in "audio/fx" and shown on the console's strip.
void TestMainWindowRemote::fxChangeReachesTheDesk()
{
    Studio s(1);
    auto w = s.window();
    // A single change is enough to store the processing; there is no separate step for saving.
    QCOMPARE(partAction(w.get(), "fx", "mid", 4), QString());
    QCOMPARE(partAction(w.get(), "fx", "highpass", true), QString());
    // One setting holds the processing of the channels as JSON text, with the channel's key as the
    // name of each entry. It is read back with the studio's own function, so the test checks
    // values and not spelling.
    const QJsonObject stored =
        QJsonDocument::fromJson(s.db.setting(QStringLiteral("audio/fx")).toString().toUtf8()).object();
    const AudioFxSettings kept = audioFxFromJson(stored.value(QStringLiteral("master")).toObject());
    QCOMPARE(kept.mid, 4);
    QVERIFY(kept.highPass);
    QVERIFY(kept.on);
    // Compares the whole set of values, so a field that is lost on the way to the database or to
    // the strip is noticed too.
    QCOMPARE(w->soundDesk()->console()->fx(QStringLiteral("master")), kept);
    // Reset goes back to the values of a newly made AudioFxSettings, and the strip on the console
    // must follow at once.
    QCOMPARE(partAction(w.get(), "fx", "reset", true), QString());
    QCOMPARE(w->soundDesk()->console()->fx(QStringLiteral("master")), AudioFxSettings{});
}

// Makes the application object that the widgets need and runs the slots above.
QTEST_MAIN(TestMainWindowRemote)
#include "tst_mainwindowremote.moc"
