// The main window's audio desk: the channel list from the inputs and the
// scenes, the meter tables, the ducking under a quiet intro, channel
// processing kept across a restart, and (with the test sound server) the
// inputs opened, split and reconnected across a null source unloaded and
// loaded again (Qt lists no sink monitors as inputs, so a null source
// stands for the plugged device).
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/equalizerdialog.h"
#include "studio/ui/widgets/scenethumbnail.h"
#include "studio/ui/workspace/restartarea.h"
#include "tests/support/loadbound.h"
#include "tests/support/soundfeed.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QAudioDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaDevices>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

QString pactl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool soundServer()
{
    return qEnvironmentVariableIsSet("JORV_TEST_PULSE") && !QStandardPaths::findExecutable("pactl").isEmpty();
}

} // namespace

class TestMainWindowAudio : public QObject
{
    Q_OBJECT
private slots:
    void channelList();
    void metersEveryTick();
    void duckingUnderAQuietIntro();
    void channelProcessingKept();
    void pageSoundMuteKept_data();
    void pageSoundMuteKept();
    void silentChannels_data();
    void silentChannels();
    void aiAudioKey();
    void stripMenuAndRoutes();
    void introEndTakesTheAfterAction();
    void deskConnections();
    void controlWindowInputList();
    void addInputMenuMarksTheMicrophone_data();
    void addInputMenuMarksTheMicrophone();
    void inputsOpenAndSplit();
    void inputReconnectsAfterItsSourceReturns();
    void mixerMicrophoneKey();
};

void TestMainWindowAudio::channelList()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    const qint64 news = db.addScene(QStringLiteral("News"));
    db.addSource(news, testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    db.addSource(news,
                 testsupport::namedLayer(SourceKind::SoundFile, QStringLiteral("Hidden"), dir.filePath("x.wav"),
                                         false));
    db.addSource(news,
                 testsupport::namedLayer(SourceKind::WebPage, QStringLiteral("Page"),
                                         QStringLiteral("https://example.org/a")));
    const qint64 talk = db.addScene(QStringLiteral("Talk"));
    db.addSource(talk, testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Same clip"), clip));
    db.addSource(talk,
                 testsupport::namedLayer(SourceKind::SceneMicrophone, QStringLiteral("Desk"),
                                         QStringLiteral("input:3")));
    db.addSource(talk,
                 testsupport::namedLayer(SourceKind::WebPage, QStringLiteral("Other page"),
                                         QStringLiteral("https://example.org/b")));
    MainWindow w(&db);
    w.soundDesk()->setChannelGain(QStringLiteral("master"), -3, true);
    w.soundDesk()->rebuildMixer();

    const QString clipId = sourceCaptureId(int(SourceKind::VideoFile), clip);
    const QString micId = sourceCaptureId(int(SourceKind::SceneMicrophone), QStringLiteral("input:3"));
    QStringList keys, names;
    QList<bool> onAir;
    for (const SoundDeskArea::MixerChannel &c : w.soundDesk()->mixerChannels()) {
        keys << c.key;
        names << c.name;
        onAir << c.onAir;
    }
    QCOMPARE(keys, (QStringList{"master", "headphones", clipId, micId, "pagesound"}));
    // The clip once, named after the first scene holding it; one browser channel.
    QCOMPARE(names, (QStringList{"Master", "Headphones", "News: Clip", "Talk: Desk", "Browser"}));
    // News is on Program: its clip and page are on air, Talk's microphone is not.
    QCOMPARE(onAir, (QList<bool>{false, false, true, false, true}));
    QCOMPARE(w.soundDesk()->mixerChannels().first().gain, -3.0);
    QVERIFY(w.soundDesk()->mixerChannels().first().muted);
    QCOMPARE(w.soundDesk()->mixerChannels().at(2).gain, -6.0);
    const QList<SoundDeskArea::MixerChannel> console = w.soundDesk()->consoleChannels();
    QCOMPARE(console.size(), 7);
    QCOMPARE(console.at(5).key, QStringLiteral("bus:1"));
    QCOMPARE(console.at(6).name, QStringLiteral("Bus B"));
    QCOMPARE(w.soundDesk()->recordingChannels().size(), 4); // without the headphones
    QCOMPARE(w.soundDesk()->recordingChannels().at(1).first, clipId);
}

void TestMainWindowAudio::metersEveryTick()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    db.addSource(db.addScene(QStringLiteral("News")),
                 testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    db.addScene(QStringLiteral("Quiet"));
    MainWindow w(&db);
    w.soundDesk()->rebuildMixer();
    const QString id = sourceCaptureId(int(SourceKind::VideoFile), clip);
    w.soundDesk()->setChannelGain(id, 0, false);
    QSignalSpy levels(w.soundDesk(), &SoundDeskArea::channelLevel);

    testsupport::feedSound(w.audio(), id, 0.8f);
    w.soundDesk()->refreshMeters();
    const float level = 0.8f; // the fader at 0 dB
    QCOMPARE(w.soundDesk()->currentLevels().value(id), level);
    QCOMPARE(w.soundDesk()->loudestLevels().value(id), level);
    QCOMPARE(w.soundDesk()->remoteLevels().value(id), level);
    QCOMPARE(w.rundownArea()->sceneThumbnails().at(0)->level() > 0, true);
    QStringList keys;
    for (const QList<QVariant> &call : levels)
        keys << call.at(0).toString();
    QVERIFY(keys.contains(id) && keys.contains("bus:1") && keys.contains("bus:2"));
    QVERIFY(w.soundDesk()->loudestLevels().contains(QStringLiteral("bus:2")));
    QVERIFY(!w.soundDesk()->currentLevels().contains(QStringLiteral("bus:2")));

    // Silence: the current level falls at once, the remote level by 0.8 a
    // tick (below 0.012 of its start within a second), the loudest stays.
    for (int tick = 0; tick < 20; ++tick)
        w.soundDesk()->refreshMeters();
    QCOMPARE(w.soundDesk()->currentLevels().value(id), 0.0f);
    QCOMPARE(w.soundDesk()->loudestLevels().value(id), level);
    QVERIFY(w.soundDesk()->remoteLevels().value(id) < level * 0.012f);
    QVERIFY(w.soundDesk()->remoteLevels().value(id) > 0);
}

void TestMainWindowAudio::duckingUnderAQuietIntro()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    const QString intro = dir.filePath(QStringLiteral("intro.mov"));
    const QString other = dir.filePath(QStringLiteral("other.mp4"));
    const qint64 news = db.addScene(QStringLiteral("News"));
    db.addSource(news, testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Clip"), clip));
    db.addSource(news, testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Intro"), intro));
    db.addSource(db.addScene(QStringLiteral("Other")),
                 testsupport::namedLayer(SourceKind::VideoFile, QStringLiteral("Other"), other));
    MainWindow w(&db);
    AudioCapture *audio = w.audio();
    const QString clipId = sourceCaptureId(int(SourceKind::VideoFile), clip);
    const QString introId = sourceCaptureId(int(SourceKind::VideoFile), intro);
    const QString otherId = sourceCaptureId(int(SourceKind::VideoFile), other);

    w.soundDesk()->setIntroState(true, true, introId);
    QVERIFY(w.soundDesk()->duckingRuns());
    // 0.06 a step of 30 ms: 15 steps from 1.0 to 0.12.
    for (int step = 1; step <= 14; ++step)
        w.soundDesk()->stepDucking();
    QVERIFY(w.soundDesk()->duckGain() > 0.12f);
    w.soundDesk()->stepDucking();
    QCOMPARE(w.soundDesk()->duckGain(), 0.12f);
    QCOMPARE(audio->keyValue(clipId), 0.12f);
    QCOMPARE(w.soundDesk()->duckedIds(), QSet<QString>{clipId}); // never the intro's own clip
    QVERIFY(w.soundDesk()->duckingRuns());                       // the timer runs while the intro plays

    // A cut to another scene: the old input comes back to 1, the new one is ducked at once.
    w.sceneState()->selectRow(1);
    QVERIFY(w.sceneState()->cutToProgram());
    w.soundDesk()->stepDucking();
    QCOMPARE(audio->keyValue(clipId), 1.0f);
    QCOMPARE(audio->keyValue(otherId), 0.12f);

    // The intro ends: 15 steps back up, then the table is cleared and the timer stops.
    w.soundDesk()->setIntroState(false, false, QString());
    for (int step = 1; step <= 14; ++step)
        w.soundDesk()->stepDucking();
    QVERIFY(w.soundDesk()->duckingRuns());
    w.soundDesk()->stepDucking();
    QCOMPARE(w.soundDesk()->duckGain(), 1.0f);
    QVERIFY(!w.soundDesk()->duckingRuns());
    QVERIFY(w.soundDesk()->duckedIds().isEmpty());

    // A loud intro keeps the gain at 1 and the timer running until it ends; the real timer steps by itself.
    w.soundDesk()->setIntroState(true, false, introId);
    QTest::qWait(5 * SoundDeskArea::kDuckStepMs);
    QCOMPARE(w.soundDesk()->duckGain(), 1.0f);
    QVERIFY(w.soundDesk()->duckingRuns());
    w.soundDesk()->setIntroState(true, true, introId);
    QTRY_COMPARE_WITH_TIMEOUT(w.soundDesk()->duckGain(), 0.12f, 3000);
}

void TestMainWindowAudio::pageSoundMuteKept_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("db");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("silent");
    QTest::newRow("page sound muted") << "pagesound" << 0.0 << true << true;
    QTest::newRow("page sound at the floor") << "pagesound" << -60.0 << false << true;
    QTest::newRow("master muted") << "master" << -4.0 << true << true;
    QTest::newRow("page sound low") << "pagesound" << -20.0 << false << false;
}

void TestMainWindowAudio::pageSoundMuteKept()
{
    QFETCH(QString, key);
    QFETCH(double, db);
    QFETCH(bool, muted);
    QFETCH(bool, silent);
    testsupport::TempDataDir dir;
    Database base;
    QVERIFY(base.open(dir.subdir(QStringLiteral("data")), nullptr));
    {
        MainWindow w(&base);
        QVERIFY(!w.hub()->pageSoundSilent());
        const int saves = w.settingsArea()->saveCount();
        w.soundDesk()->setChannelGain(key, db, muted);
        QCOMPARE(w.hub()->pageSoundSilent(), silent);
        QTRY_COMPARE_WITH_TIMEOUT(w.settingsArea()->saveCount(), saves + 1, 5000); // the delayed save
    }
    MainWindow again(&base);
    QCOMPARE(again.soundDesk()->channelGains().value(key).db, db);
    QCOMPARE(again.soundDesk()->channelGains().value(key).muted, muted);
    QCOMPARE(again.hub()->pageSoundSilent(), silent);
}

void TestMainWindowAudio::channelProcessingKept()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    AudioFxSettings fx;
    fx.on = true;
    fx.limiter = true;
    int32_t bands[10] = {0, 0, 3, 0, 0, 0, 0, 0, 0, -2};
    fx.setGraphic(bands);
    AudioFxSettings master = fx;
    master.autoLevel = 100;
    {
        MainWindow w(&db);
        w.soundDesk()->setChannelFx(QStringLiteral("input:1"), fx);
        w.soundDesk()->setChannelFx(QStringLiteral("master"), master);
        QVERIFY(w.soundDesk()->mixerPanel());
    }
    MainWindow again(&db);
    QCOMPARE(again.soundDesk()->channelFx().value(QStringLiteral("input:1")), fx);
    QCOMPARE(again.soundDesk()->channelFx().value(QStringLiteral("master")).autoLevel, 100);
}

void TestMainWindowAudio::silentChannels_data()
{
    QTest::addColumn<double>("db");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("silent");
    QTest::newRow("none stored") << 0.0 << false << false << false;
    QTest::newRow("-59.5 dB") << -59.5 << false << true << true;
    QTest::newRow("-59.4 dB") << -59.4 << false << true << false;
    QTest::newRow("-60 dB") << -60.0 << false << true << true;
    QTest::newRow("muted at 0 dB") << 0.0 << true << true << true;
}

void TestMainWindowAudio::silentChannels()
{
    QFETCH(double, db);
    QFETCH(bool, muted);
    QFETCH(bool, stored);
    QHash<QString, SoundDeskArea::ChannelState> gains;
    if (stored)
        gains.insert(QStringLiteral("pagesound"), {db, muted});
    QTEST(isChannelSilent(gains, QStringLiteral("pagesound")), "silent");
    QVERIFY(!isChannelSilent(gains, QStringLiteral("master")));
}

void TestMainWindowAudio::aiAudioKey()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addSource(db.addScene(QStringLiteral("News")),
                 testsupport::namedLayer(SourceKind::SceneMicrophone, QStringLiteral("Anna"),
                                         QStringLiteral("input:1")));
    const QString anna = sourceCaptureId(int(SourceKind::SceneMicrophone), QStringLiteral("input:1"));
    {
        MainWindow w(&db);
        auto *key = w.findChild<QPushButton *>(QStringLiteral("aiAudioKey"));
        QVERIFY(key);
        QVERIFY(!key->isChecked()); // a first start: off, nothing stored
        QCOMPARE(w.soundDesk()->aiAudioText(), QStringLiteral("AI Audio: off"));
        QVERIFY(!db.setting(QStringLiteral("aiaudio/on")).isValid());
        key->setChecked(true);
        QCOMPARE(w.soundDesk()->aiAudioText(), QStringLiteral("AI Audio: on"));
        QVERIFY(key->styleSheet().contains(QStringLiteral("#f5a623")));
        w.soundDesk()->rebuildMixer();
        // Of two speakers only the one on the mixer is named.
        w.soundDesk()->updateAiAudioButton({anna, QStringLiteral("input:9")});
        QCOMPARE(w.soundDesk()->aiAudioText(), QStringLiteral("AI Audio · speaks: News: Anna"));
        QVERIFY(key->styleSheet().contains(QStringLiteral("#14c85a")));
        key->setText(QStringLiteral("untouched"));
        w.soundDesk()->updateAiAudioButton({anna});
        QCOMPARE(key->text(), QStringLiteral("untouched")); // the same text is not laid out again
    }
    MainWindow again(&db);
    QVERIFY(again.findChild<QPushButton *>(QStringLiteral("aiAudioKey"))->isChecked());
    QCOMPARE(again.soundDesk()->aiAudioText(), QStringLiteral("AI Audio: on"));
}

void TestMainWindowAudio::stripMenuAndRoutes()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    MainWindow w(&db);
    QVERIFY(!w.audioInputs()->stripMenu(QStringLiteral("master")));
    QSignalSpy removed(w.audioInputs(), &AudioInputsArea::audioInputRemoveRequested);
    QMenu *menu = w.audioInputs()->stripMenu(QStringLiteral("input:12:2"));
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Remove this microphone"));
    menu->actions().first()->trigger();
    QCOMPARE(removed.size(), 0); // queued: after the menu has closed
    QTRY_COMPARE(removed.size(), 1);
    QCOMPARE(removed.first().first().toInt(), 12);
    delete menu;

    w.soundDesk()->setBusDevice(1, QStringLiteral("default"));
    w.soundDesk()->storeAudioRoutes();
    QCOMPARE(db.setting(QStringLiteral("audio/busB")).toString(), QStringLiteral("default"));
    QCOMPARE(db.setting(QStringLiteral("audio/routes")).toString(), QStringLiteral("{}"));
}

void TestMainWindowAudio::introEndTakesTheAfterAction()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("One"));
    const qint64 two = db.addScene(QStringLiteral("Two"));
    MainWindow w(&db);
    w.sceneState()->selectRow(1);
    w.soundDesk()->setIntroState(true, true, QString());
    w.intros()->setAfterIntroAction(1);
    w.intros()->onIntroStateChanged(false);
    QCOMPARE(w.sceneState()->programSceneId(), two); // cut to Preview
    QVERIFY(w.soundDesk()->duckingRuns()); // the sound comes back up
    // The action runs once per intro.
    w.sceneState()->selectRow(0);
    w.intros()->onIntroStateChanged(false);
    QCOMPARE(w.sceneState()->programSceneId(), two);
}

void TestMainWindowAudio::deskConnections()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    {
        MainWindow w(&db);
        AudioMixerPanel *panel = w.soundDesk()->mixerPanel();
        AudioConsole *console = w.soundDesk()->console();
        // A fader in one view reaches the other and the stored gain, never back to the sender.
        emit panel->channelChanged(QStringLiteral("input:1"), -10, false);
        QCOMPARE(console->channel(QStringLiteral("input:1")), (QPair<double, bool>{-10, false}));
        QCOMPARE(panel->channel(QStringLiteral("input:1")), (QPair<double, bool>{-6, false}));
        emit console->channelChanged(QStringLiteral("input:1"), -3, true);
        QCOMPARE(panel->channel(QStringLiteral("input:1")), (QPair<double, bool>{-3, true}));
        QCOMPARE(w.soundDesk()->channelGains().value(QStringLiteral("input:1")),
                 (SoundDeskArea::ChannelState{-3, true}));
        emit panel->cueChanged(QStringLiteral("input:1"), true);
        QVERIFY(console->cueShown(QStringLiteral("input:1")));
        QVERIFY(w.soundDesk()->cueChannels().contains(QStringLiteral("input:1")));
        // Routes: 1 is the default and leaves no entry; others are stored at once.
        emit console->routeChanged(QStringLiteral("input:1"), 3);
        emit console->routeChanged(QStringLiteral("input:2"), 1);
        QCOMPARE(db.setting(QStringLiteral("audio/routes")).toString(), QStringLiteral(R"({"input:1":3})"));
        emit console->busDeviceChosen(0, QStringLiteral("default"));
        QCOMPARE(db.setting(QStringLiteral("audio/busA")).toString(), QStringLiteral("default"));
        // One band away from 0 switches a switched-off strip on; all back to 0 leaves it on.
        emit w.soundDesk()->equalizer()->bandsChanged(QStringLiteral("input:1"), {0, 4, 0, 0, 0, 0, 0, 0, 0, 0});
        QVERIFY(w.soundDesk()->channelFx().value(QStringLiteral("input:1")).on);
        QVERIFY(console->fx(QStringLiteral("input:1")).on);
        emit w.soundDesk()->equalizer()->bandsChanged(QStringLiteral("input:1"), QList<int>(10, 0));
        QVERIFY(w.soundDesk()->channelFx().value(QStringLiteral("input:1")).on);
        // The master's even level: auto level 100 with the strip and limiter on; off leaves them.
        emit panel->masterLevelChanged(true);
        QCOMPARE(w.soundDesk()->channelFx().value(QStringLiteral("master")).autoLevel, 100);
        QVERIFY(w.soundDesk()->channelFx().value(QStringLiteral("master")).limiter);
        QVERIFY(panel->masterLevel());
        emit panel->masterLevelChanged(false);
        QCOMPARE(w.soundDesk()->channelFx().value(QStringLiteral("master")).autoLevel, 0);
        QVERIFY(w.soundDesk()->channelFx().value(QStringLiteral("master")).on);
    }
    // Routes and processing come back with the next start.
    MainWindow again(&db);
    QCOMPARE(again.soundDesk()->audioRoutes().value(QStringLiteral("input:1")), 3);
    QVERIFY(again.soundDesk()->channelFx().value(QStringLiteral("input:1")).on);
    QCOMPARE(again.soundDesk()->busDevices()[0], QStringLiteral("default"));
}

// The control window's stored list is applied at start, split flags and all;
// the add-input menu and the strip menu change it there and it comes back.
void TestMainWindowAudio::controlWindowInputList()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    const QJsonArray stored{QJsonObject{{"id", 5}, {"device", "gone-a"}, {"split", true}}};
    db.setSetting(QStringLiteral("control/audioInputs"),
                  QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    MainWindow w(&db);
    QTRY_COMPARE(w.audioInputs()->audioInputList(), stored);

    emit w.audioInputs()->audioInputRequested(QStringLiteral("gone-b"), false);
    const QJsonArray two{stored.first(), QJsonObject{{"id", 6}, {"device", "gone-b"}, {"split", false}}};
    QCOMPARE(w.controlWindow()->audioInputList(), two);
    QCOMPARE(w.audioInputs()->audioInputList(), two);

    QMenu *menu = w.audioInputs()->stripMenu(QStringLiteral("input:5"));
    QVERIFY(menu);
    menu->actions().first()->trigger();
    delete menu;
    QTRY_COMPARE(w.audioInputs()->audioInputList(), QJsonArray{two.last()});
    QCOMPARE(QJsonDocument::fromJson(db.setting(QStringLiteral("control/audioInputs")).toString().toUtf8()).array(),
             QJsonArray{two.last()});
}

void TestMainWindowAudio::addInputMenuMarksTheMicrophone_data()
{
    QTest::addColumn<bool>("micOn");
    QTest::addColumn<QString>("micDevice");
    QTest::addColumn<QStringList>("disabled"); // device ids
    QTest::newRow("microphone off") << false << QString() << QStringList{};
    QTest::newRow("on, the system's default") << true << QString() << QStringList{"mic"};
    QTest::newRow("on, a chosen device") << true << QStringLiteral("silence") << QStringList{"silence"};
}

// The device the microphone takes is offered greyed; with two inputs failing
// in one application the last report is the one left in the status bar.
void TestMainWindowAudio::addInputMenuMarksTheMicrophone()
{
    if (!soundServer())
        QSKIP("needs the test sound server (JORV_TEST_PULSE)");
    QFETCH(bool, micOn);
    QFETCH(QString, micDevice);
    QFETCH(QStringList, disabled);
    QCOMPARE(QString::fromUtf8(QMediaDevices::defaultAudioInput().id()), QStringLiteral("mic"));
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    MainWindow w(&db);
    BroadcastSettings settings = w.settingsArea()->settings();
    settings.micOn = micOn;
    settings.micDevice = micDevice;
    w.restartArea()->applySettings(settings);
    QMenu menu;
    w.audioInputs()->fillAudioInputMenu(&menu);
    QStringList greyed;
    for (const QAudioDevice &d : QMediaDevices::audioInputs())
        for (QAction *a : menu.actions())
            if (a->text() == d.description() && !a->isEnabled())
                greyed << QString::fromUtf8(d.id());
    QCOMPARE(greyed, disabled);

    w.audioInputs()->applyAudioInputs({QJsonObject{{"id", 1}, {"device", "gone-1"}, {"split", false}},
                                       QJsonObject{{"id", 2}, {"device", "gone-2"}, {"split", false}}});
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Audio input 2: The audio input is not connected."));
}

void TestMainWindowAudio::inputsOpenAndSplit()
{
    if (!soundServer())
        QSKIP("needs the test sound server (JORV_TEST_PULSE)");
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    MainWindow w(&db);
    QString mic;
    QString micName;
    int sides = 0;
    for (const QAudioDevice &d : QMediaDevices::audioInputs())
        if (QString::fromUtf8(d.id()) == QLatin1String("mic")) {
            mic = QStringLiteral("mic");
            micName = d.description();
            sides = deviceChannels(d); // the device's own, not the most Qt says it could take
        }
    QVERIFY(!mic.isEmpty());
    w.soundDesk()->setChannelGain(QStringLiteral("input:1"), -12, false);
    w.audioInputs()->applyAudioInputs({QJsonObject{{"id", 1}, {"device", mic}, {"split", false}},
                                       QJsonObject{{"id", 7}, {"device", "gone"}, {"split", false}}});
    QCOMPARE(w.audioInputs()->openAudioInputs().keys(), QList<int>{1});
    QCOMPARE(w.audioInputs()->openAudioInputs().value(1).channels,
             (QList<QPair<QString, QString>>{{QStringLiteral("input:1"), micName}}));
    // The absent device is named by its place in the list, not its id.
    QVERIFY2(w.statusBar()->currentMessage().startsWith(QStringLiteral("Audio input 2: ")),
             qPrintable(w.statusBar()->currentMessage()));
    const QList<SoundDeskArea::MixerChannel> mixer = w.soundDesk()->mixerChannels();
    QVERIFY(std::any_of(mixer.begin(), mixer.end(), [](const SoundDeskArea::MixerChannel &c) {
        return c.key == QLatin1String("input:1") && c.gain == -12;
    }));
    // Only the split flag changes: reopened with a channel per channel of the device's own.
    w.audioInputs()->applyAudioInputs({QJsonObject{{"id", 1}, {"device", mic}, {"split", true}}});
    const auto channels = w.audioInputs()->openAudioInputs().value(1).channels;
    QCOMPARE(channels.size(), sides);
    QCOMPARE(channels.at(0).first, QStringLiteral("input:1:1"));
    QCOMPARE(channels.at(1).second, micName + QStringLiteral(" 2"));

    // The add-input menu offers the inputs; the one in use is disabled.
    QMenu menu;
    w.audioInputs()->fillAudioInputMenu(&menu);
    bool micDisabled = false;
    for (QAction *a : menu.actions())
        if (a->text() == micName)
            micDisabled = !a->isEnabled();
    QVERIFY(micDisabled);
    QCOMPARE(menu.actions().last()->text(), QStringLiteral("Audio inputs..."));
    // The headphones menu: Off, System default, then the outputs; the setting checked.
    QMenu phones;
    w.soundDesk()->fillHeadphonesMenu(&phones);
    QCOMPARE(phones.actions().at(0)->text(), QStringLiteral("Off"));
    QVERIFY(phones.actions().at(0)->isChecked());
    phones.actions().at(1)->trigger();
    QCOMPARE(w.settingsArea()->settings().headphones, QStringLiteral("default"));
}

void TestMainWindowAudio::inputReconnectsAfterItsSourceReturns()
{
    if (!soundServer())
        QSKIP("needs the test sound server (JORV_TEST_PULSE)");
    // A source of its own that the test unplugs and plugs back.
    const QStringList load{QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                           QStringLiteral("source_name=plugged")};
    QString module = pactl(load);
    QVERIFY(!module.isEmpty());
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    MainWindow w(&db);
    const QString device = QStringLiteral("plugged");
    auto listed = [&device] {
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        return std::any_of(inputs.cbegin(), inputs.cend(),
                           [&](const QAudioDevice &d) { return QString::fromUtf8(d.id()) == device; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(listed(), testsupport::boundUnderLoad(20000));
    w.audioInputs()->applyAudioInputs({QJsonObject{{"id", 4}, {"device", device}, {"split", true}}});
    const QList<QPair<QString, QString>> channels = w.audioInputs()->openAudioInputs().value(4).channels;
    QVERIFY(channels.size() >= 2);

    // A healthy check changes nothing and says nothing.
    w.statusBar()->clearMessage();
    w.audioInputs()->checkAudioInputs();
    QCOMPARE(w.statusBar()->currentMessage(), QString());

    // Unplugged: the server moves the stream to another source, so the
    // input counts as failed by its absent device and is closed.
    pactl({QStringLiteral("unload-module"), module});
    QTRY_VERIFY_WITH_TIMEOUT(!w.audioInputs()->openAudioInputs().contains(4), 10000);
    QTest::qWait(AudioInputsArea::kInputCheckMs + 200);
    QVERIFY(!w.audioInputs()->openAudioInputs().contains(4)); // not reopened while absent
    // Plugged back with the 3 s watchdog stopped: the device event's 700 ms
    // check alone reopens it, a line per channel. Qt 6.4's PulseAudio
    // backend sends no device events, so the test sends the window's one.
    QTimer *watchdog = nullptr;
    QTimer *afterEvent = nullptr;
    for (QTimer *t : w.audioInputs()->findChildren<QTimer *>(Qt::FindDirectChildrenOnly)) {
        if (t->interval() == AudioInputsArea::kInputCheckMs && !t->isSingleShot() && t->isActive())
            watchdog = t;
        if (t->interval() == AudioInputsArea::kInputChangeMs && t->isSingleShot())
            afterEvent = t;
    }
    QMediaDevices *devices = w.findChild<QMediaDevices *>();
    QVERIFY(watchdog && afterEvent && devices);
    watchdog->stop();
    module = pactl(load);
    QTRY_VERIFY_WITH_TIMEOUT(listed(), testsupport::boundUnderLoad(20000));
    QTest::qWait(AudioInputsArea::kInputCheckMs + 200);
    QVERIFY(!w.audioInputs()->openAudioInputs().contains(4)); // nothing looks without the watchdog
    emit devices->audioInputsChanged();
    QVERIFY(afterEvent->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(w.audioInputs()->openAudioInputs().contains(4), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(w.statusBar()->currentMessage(),
                              QStringLiteral("Audio input connected again: %1").arg(channels.last().second), 2000);

    // Without device events the watchdog alone closes and reopens it within its period.
    watchdog->start();
    pactl({QStringLiteral("unload-module"), module});
    QTRY_VERIFY_WITH_TIMEOUT(!w.audioInputs()->openAudioInputs().contains(4), AudioInputsArea::kInputCheckMs + 1000);
    module = pactl(load);
    QTRY_VERIFY_WITH_TIMEOUT(w.audioInputs()->openAudioInputs().contains(4), AudioInputsArea::kInputCheckMs + 1500);
    pactl({QStringLiteral("unload-module"), module});
}

// The compact mixer's "+ Microphone" key: its menu lists the connected
// inputs (or says there is none), a choice adds a strip, and that strip's own
// menu removes it again. Also run with no sound server at all.
void TestMainWindowAudio::mixerMicrophoneKey()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    MainWindow w(&db);
    auto *panel = w.findChild<AudioMixerPanel *>();
    QVERIFY(panel);
    auto *key = panel->findChild<QToolButton *>(QStringLiteral("addMicrophone"));
    QVERIFY(key);
    QMenu *menu = key->menu();
    QVERIFY(menu);
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    QCOMPARE(texts.last(), QStringLiteral("Audio inputs..."));
    // The headphones key has its device menu too.
    QVERIFY(panel->headphonesButton() && panel->headphonesButton()->menu());
    emit panel->headphonesButton()->menu()->aboutToShow();
    QCOMPARE(panel->headphonesButton()->menu()->actions().value(0)->text(), QStringLiteral("Off"));

    const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
    if (devices.isEmpty()) {
        QCOMPARE(texts, (QStringList{QStringLiteral("No microphone is connected"), QString(),
                                     QStringLiteral("Audio inputs...")}));
        QVERIFY(!menu->actions().first()->isEnabled());
        return;
    }
    QVERIFY(!texts.contains(QStringLiteral("No microphone is connected")));
    // A device free for a new strip; one with many channels offers them as one stereo channel first.
    QAction *entry = nullptr;
    for (QAction *a : menu->actions())
        for (const QAudioDevice &d : devices)
            if (!entry && a->isEnabled() && a->text() == d.description())
                entry = a;
    QVERIFY2(entry, qPrintable(texts.join(QLatin1Char('|'))));
    QAction *choice = entry->menu() ? entry->menu()->actions().value(0) : entry;
    QVERIFY(choice);
    const QString device = entry->text();
    const auto inputStrips = [panel] {
        QStringList keys;
        for (int row : {0, 1})
            for (const QString &k : panel->rowKeys(row))
                if (k.startsWith(QLatin1String("input:")))
                    keys << k;
        return keys;
    };
    QVERIFY(inputStrips().isEmpty());
    choice->trigger();
    QTRY_COMPARE(inputStrips().size(), 1);
    QCOMPARE(panel->stripName(inputStrips().first())->text(), device);
    // Now in use: offered greyed.
    emit menu->aboutToShow();
    for (QAction *a : menu->actions())
        if (a->text() == device)
            QVERIFY(!a->isEnabled());

    // The strip's own menu, opened as a right click does, removes it.
    QString offered;
    QTimer::singleShot(0, this, [&offered] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup)
            return;
        for (QAction *a : popup->actions()) {
            offered += a->text();
            if (a->text() == QLatin1String("Remove this microphone"))
                a->trigger();
        }
        popup->close();
    });
    emit panel->stripMenuRequested(inputStrips().first(), panel->mapToGlobal(QPoint(10, 10)));
    QCOMPARE(offered, QStringLiteral("Remove this microphone"));
    QTRY_VERIFY(inputStrips().isEmpty());
    QCOMPARE(w.audioInputs()->audioInputList().size(), 0);
}

QTEST_MAIN(TestMainWindowAudio)
#include "tst_mainwindowaudio.moc"
