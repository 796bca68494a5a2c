// The sound desk on its own: made from its engines, the desk's widgets and a
// stub of the window's callbacks, with no main window.
#include "studio/ui/sound/sounddeskarea.h"

#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/consolemeter.h"
#include "studio/ui/sound/equalizerdialog.h"
#include "tests/support/soundfeed.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The engines, the widgets and the window's side of one desk.
struct Desk
{
    testsupport::TempDataDir dir;
    Database db;
    std::shared_ptr<StudioContext> context = std::make_shared<StudioContext>();
    AudioCapture audio;
    // The hub is built from audio and context, so both must be declared above it.
    CaptureHub hub{&audio, context};
    QWidget window; // the desk's tool windows and the panel stand in it
    SourcesWindow sources;
    BroadcastSettings settings;
    QList<Scene> scenes;
    // Capture ids, not scene ids.
    QSet<QString> onAir;
    int saves = 0;
    QList<QWidget *> opened;
    // One level per scene from the latest showSceneLevels call; earlier readings are cleared.
    QList<float> sceneLevels;
    QList<QPair<QString, QString>> inputs;
    // Declared last and so destroyed first, before the engines, the widgets and the fields that
    // the host lambdas reach.
    std::unique_ptr<SoundDeskArea> area;

    Desk()
    {
        // The database gets a subfolder of its own; files a test needs, such as buses.txt, go into
        // dir itself.
        db.open(dir.subdir(QStringLiteral("data")), nullptr);
        SoundDeskArea::Host host;
        // The written return type matters: without it the lambda would return a copy of the
        // settings instead of a reference to the field. The same holds for scenes and
        // mixerInputLabels.
        host.settings = [this]() -> const BroadcastSettings & { return settings; };
        host.setHeadphones = [this](const QString &id) { settings.headphones = id; };
        host.saveSettings = [] {};
        // Counted but not carried out, so a test can tell how many saves were asked for.
        host.requestSave = [this] { ++saves; };
        host.showStatus = [](const QString &, int) {};
        host.openToolWindow = [this](QWidget *w) { opened.append(w); };
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        // The first scene counts as the one on air, and 0 stands for no scene.
        host.programSceneId = [this] { return scenes.isEmpty() ? qint64(0) : scenes.first().id; };
        host.programInputs = [this] { return onAir; };
        host.takeRunning = [] { return false; };
        // The area hands over a function that gives a scene's level; calling it for each scene
        // here exercises the area's own calculation.
        host.showSceneLevels = [this](const std::function<float(const Scene &)> &level) {
            sceneLevels.clear();
            for (const Scene &scene : std::as_const(scenes))
                sceneLevels.append(level(scene));
        };
        // The fixed answers from here on describe an idle studio: no outputs, no macro changes and
        // no microphone on the mixer.
        host.outputsActive = [] { return false; };
        host.outputsBusy = [] { return false; };
        host.macroGeneration = [] { return 0; };
        host.microphoneOnMixer = [] { return false; };
        host.mixerInputLabels = [this]() -> const QList<QPair<QString, QString>> & { return inputs; };
        area =
            std::make_unique<SoundDeskArea>(SoundDeskArea::Services{context.get(), &db, &audio, &hub}, std::move(host));
        // The panel becomes a child of window, as do the tool windows made next, so that they have
        // a parent as they would in the program.
        area->makeMixerPanel()->setParent(&window);
        area->makeWindows(&window);
        area->wire({&sources, nullptr});
        area->wireDesk(nullptr, nullptr);
    }

    // The desk's only scene, of one layer; the layer's capture id.
    QString oneLayerScene(qint64 id, const QString &name, const Source &layer)
    {
        Scene scene;
        scene.id = id;
        scene.name = name;
        scene.sources.append(layer);
        // Replaces the list instead of adding to it, so this scene is also the one programSceneId
        // reports.
        scenes = {scene};
        return sourceCaptureId(layer);
    }

    // One scene with one scene microphone, on air; its capture id.
    QString addMicrophoneScene()
    {
        const QString id = oneLayerScene(7, QStringLiteral("Talk"),
                                         testsupport::namedLayer(SourceKind::SceneMicrophone, QStringLiteral("Mic"),
                                                                 QStringLiteral("input:1")));
        // Being in onAir is what makes the channel count as on air; oneLayerScene alone leaves it
        // off.
        onAir = {id};
        return id;
    }
};

// Keeps the order of the channels, because the tests compare the order as well as the keys.
QStringList keysOf(const QList<SoundDeskArea::MixerChannel> &channels)
{
    QStringList keys;
    for (const SoundDeskArea::MixerChannel &c : channels)
        keys.append(c.key);
    return keys;
}

} // namespace

class TestSoundDeskArea : public QObject
{
    Q_OBJECT
private slots:
    void gainsStoredAndLoaded();
    void channelListAndMeterTick();
    void stripOfAnInputThatCannotOpen();
    void stripsWriteTheLayersOwnName_data();
    void stripsWriteTheLayersOwnName();
    void browserStripWithoutASoundServer();
    void duckingUnderAQuietIntro();
    void consoleCommands();
    void makesItsWindows();
};

void TestSoundDeskArea::gainsStoredAndLoaded()
{
    Desk desk;
    // This channel is not muted, yet the page sound must count as silent: -60 dB is treated as no
    // sound. The next one is at an audible -3 dB and is silent because it is muted.
    desk.area->setChannelGain(QStringLiteral("pagesound"), -60, false);
    desk.area->setChannelGain(QStringLiteral("cam1"), -3, true);
    // Each gain change asks for one save.
    QCOMPARE(desk.saves, 2);
    QVERIFY(desk.hub.pageSoundSilent());
    QVERIFY(isChannelSilent(desk.area->channelGains(), QStringLiteral("cam1")));
    const QJsonObject stored = desk.area->channelGainsJson();
    // JSON keys come out sorted, so cam1 is first although it was set second.
    QCOMPARE(stored.keys(), (QStringList{"cam1", "pagesound"}));

    Desk again;
    // The second desk has its own database, so the gains can reach it only through this JSON.
    // Loading must also pass them on to the hub, not just fill the area's table.
    again.area->loadChannelGains(stored);
    QCOMPARE(again.area->channelGains(), desk.area->channelGains());
    QVERIFY(again.hub.pageSoundSilent());
}

// A scene's microphone whose input is gone: its strip says so, and why.
void TestSoundDeskArea::stripOfAnInputThatCannotOpen()
{
    registerBuiltinSourceKinds();
    Desk desk;
    // The process id makes it very unlikely that an input of this name exists on the machine.
    const QString gone = QStringLiteral("no_such_input_%1").arg(QCoreApplication::applicationPid());
    const QString id =
        desk.oneLayerScene(8, QStringLiteral("Talk"),
                           testsupport::namedLayer(SourceKind::SceneMicrophone, QStringLiteral("Desk mic"), gone));
    desk.area->rebuildMixer();
    StripName *name = desk.area->mixerPanel()->stripName(id);
    QVERIFY(name);
    // An input that opens tells the channel's name whole, however short its strip draws it.
    QCOMPARE(name->toolTip(), QStringLiteral("Talk: Desk mic"));
    // Wanting the capture makes the hub try the input. The failure may arrive later, so the tip is
    // polled.
    desk.hub.setWanted({id});
    const QString said = QStringLiteral("Talk: Desk mic (cannot open)\nThe audio input %1 is not connected.").arg(gone);
    // The strip is looked up anew on each try, so the check does not depend on the old pointer
    // outliving a rebuild.
    QTRY_COMPARE(desk.area->mixerPanel()->stripName(id)->toolTip(), said);
    // The channel keeps its name, and so does its recorded track.
    QCOMPARE(desk.area->mixerChannels().last().name, QStringLiteral("Talk: Desk mic"));
    // With nothing wanted the failure no longer applies, and the rebuilt strip must show the plain
    // name again.
    desk.hub.setWanted({});
    desk.area->rebuildMixer();
    QCOMPARE(desk.area->mixerPanel()->stripName(id)->toolTip(), QStringLiteral("Talk: Desk mic"));
}

void TestSoundDeskArea::stripsWriteTheLayersOwnName_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("layer");
    // A strip that began with the scene's name would have no room left for the layer here; this
    // row catches that.
    QTest::newRow("short layer of a long scene") << "clip1320 and the guests at the desk" << "Guest 1";
    QTest::newRow("long layer") << "Talk" << "clip1320 with the second guest's microphone";
    // These rows check that names outside the Latin alphabet are matched and shortened in the same
    // way.
    QTest::newRow("Russian") << QString::fromUtf8("Утреннее шоу, студия А") << QString::fromUtf8("Гость 1");
    QTest::newRow("Armenian") << QString::fromUtf8("Առավոտյան շոու, ստուդիա Ա") << QString::fromUtf8("Հյուր 1");
}

// A strip writes its layer's own name from its start, shortened only at its
// end, in the mixer and the console alike; the tip tells scene and layer.
void TestSoundDeskArea::stripsWriteTheLayersOwnName()
{
    QFETCH(QString, scene);
    QFETCH(QString, layer);
    registerBuiltinSourceKinds();
    Desk desk;
    const QString id = desk.oneLayerScene(
        8, scene, testsupport::namedLayer(SourceKind::SceneMicrophone, layer, QStringLiteral("input:1")));
    desk.area->rebuildMixer();
    desk.window.resize(1200, 700);
    desk.window.show();
    desk.area->console()->show();
    // What a strip draws depends on its real width, so both windows must be on screen before
    // shownText is read.
    QVERIFY(QTest::qWaitForWindowExposed(&desk.window));
    QVERIFY(QTest::qWaitForWindowExposed(desk.area->console()));
    QList<StripName *> strips{desk.area->mixerPanel()->stripName(id)};
    // The console's strips are found by their full text, so a strip there with the scene in its
    // text would be missed and the count of two would fail.
    for (StripName *name : desk.area->console()->findChildren<StripName *>())
        if (name->text() == layer)
            strips.append(name);
    QCOMPARE(strips.size(), 2);
    for (StripName *name : strips) {
        QVERIFY(name);
        QVERIFY(name->isVisible());
        QCOMPARE(name->text(), layer);
        QCOMPARE(name->toolTip(), scene + QStringLiteral(": ") + layer);
        const QString drawn = name->shownText();
        if (drawn != layer) {
            // U+2026 is the ellipsis. Without it the drawn text must be the beginning of the
            // layer's name, which rules out shortening in the middle or at the front.
            QVERIFY2(drawn.endsWith(QChar(0x2026)), qPrintable(drawn));
            QVERIFY2(layer.startsWith(drawn.chopped(1)), qPrintable(drawn));
            // More than four characters with the ellipsis means that at least four of the name
            // itself remain readable.
            QVERIFY2(drawn.size() > 4, qPrintable(drawn));
        }
    }
    // The recording's track keeps the scene with the layer.
    QCOMPARE(desk.area->mixerChannels().last().name, scene + QStringLiteral(": ") + layer);
}

// A web page on air with no sound server to take its sound from: the
// Browser strip says so, and why.
void TestSoundDeskArea::browserStripWithoutASoundServer()
{
    registerBuiltinSourceKinds();
    Desk desk;
    desk.onAir = {desk.oneLayerScene(9, QStringLiteral("Scores"),
                                     testsupport::namedLayer(SourceKind::WebPage, QStringLiteral("Page"),
                                                             QStringLiteral("https://a.example/")))};
    desk.area->rebuildMixer();
    StripName *name = desk.area->mixerPanel()->stripName(QStringLiteral("pagesound"));
    QVERIFY(name);
    // The variable belongs to the whole process, so it is changed only around the one call that
    // has to fail.
    const QByteArray before = qgetenv("PULSE_SERVER");
    // A path in the test's own folder where no server listens, so connecting fails on any machine.
    const QString nowhere = desk.dir.filePath(QStringLiteral("no-server"));
    qputenv("PULSE_SERVER", QByteArray("unix:") + nowhere.toUtf8());
    // The variable is written back right after this call, so the hub must try to connect within
    // it.
    desk.hub.setPageSoundSources(desk.onAir);
    qputenv("PULSE_SERVER", before);
    name = desk.area->mixerPanel()->stripName(QStringLiteral("pagesound"));
    QVERIFY(name);
    const QString tip = name->toolTip();
    // Only the beginning is compared; what follows the server's address is left open.
    QVERIFY2(tip.startsWith(QStringLiteral("Browser (cannot open)\nThe sound of web pages cannot be recorded: the "
                                           "sound server at unix:")
                            + nowhere),
             qPrintable(tip));
}

void TestSoundDeskArea::channelListAndMeterTick()
{
    Desk desk;
    const QString id = desk.addMicrophoneScene();
    desk.inputs = {{QStringLiteral("input:3"), QStringLiteral("USB")}};
    // Set before the strips are rebuilt, so the new strip must pick the gain up from the area's
    // table.
    desk.area->setChannelGain(id, -3.5, false);
    desk.area->rebuildMixer();
    // The order is fixed: master, headphones, the mixer's inputs, then the captures of the scenes.
    // The console puts the two buses after them.
    QCOMPARE(keysOf(desk.area->mixerChannels()), (QStringList{"master", "headphones", "input:3", id}));
    QCOMPARE(keysOf(desk.area->consoleChannels()),
             (QStringList{"master", "headphones", "input:3", id, "bus:1", "bus:2"}));
    QVERIFY(desk.area->mixerChannels().last().onAir);
    QCOMPARE(desk.area->mixerPanel()->channel(id).first, -3.5);

    // Attached after the rebuild, so it counts the signals of one refreshMeters only: four mixer
    // channels and two buses make six.
    QSignalSpy levels(desk.area.get(), &SoundDeskArea::channelLevel);
    testsupport::feedSound(&desk.audio, id, 0.5f);
    desk.area->refreshMeters();
    QVERIFY(desk.area->currentLevels().value(id) > 0);
    // After a single reading the loudest level so far is the current one.
    QCOMPARE(desk.area->loudestLevels().value(id), desk.area->currentLevels().value(id));
    QCOMPARE(desk.sceneLevels.size(), 1);
    QVERIFY(desk.sceneLevels.first() > 0);
    // Every mixer channel, then both buses.
    QCOMPARE(levels.size(), 6);
}

void TestSoundDeskArea::duckingUnderAQuietIntro()
{
    Desk desk;
    const QString id = desk.addMicrophoneScene();
    desk.area->setIntroState(true, true, QStringLiteral("intro"));
    QVERIFY(desk.area->duckingRuns());
    // Twenty steps are enough for the gain to come down to its floor of 0.12, and any steps left
    // over must not push it lower.
    for (int i = 0; i < 20; ++i)
        desk.area->stepDucking();
    QCOMPARE(desk.area->duckGain(), 0.12f);
    QCOMPARE(desk.area->duckedIds(), QSet<QString>{id});

    desk.area->setIntroState(false, false, QString());
    // Ducking goes on until the gain is back at 1, then stops by itself. The limit of 20 makes a
    // gain that never recovers fail the test instead of hanging it.
    for (int i = 0; i < 20 && desk.area->duckingRuns(); ++i)
        desk.area->stepDucking();
    QCOMPARE(desk.area->duckGain(), 1.0f);
    QVERIFY(desk.area->duckedIds().isEmpty());
    QVERIFY(!desk.area->duckingRuns());
}

void TestSoundDeskArea::makesItsWindows()
{
    Desk desk;
    QCOMPARE(desk.area->console()->parent(), &desk.window);
    QCOMPARE(desk.area->equalizer()->parent(), &desk.window);
    QVERIFY(desk.area->mixerPanel());
    // Emitted by hand in place of a click on the strip. The area must load the channel into the
    // equalizer and ask the host to open it.
    emit desk.area->mixerPanel()->equalizerRequested(QStringLiteral("cam1"), QStringLiteral("Camera"));
    QCOMPARE(desk.opened, (QList<QWidget *>{desk.area->equalizer()}));
    QCOMPARE(desk.area->equalizer()->channelKey(), QStringLiteral("cam1"));
    // A change made on the mixer panel must reach the console, so that both show the same gain and
    // mute.
    emit desk.area->mixerPanel()->channelChanged(QStringLiteral("cam1"), -3.0, true);
    QCOMPARE(desk.area->console()->channel(QStringLiteral("cam1")), qMakePair(-3.0, true));
}

void TestSoundDeskArea::consoleCommands()
{
    Desk desk;
    // False tells the caller that the area does not know the command.
    QVERIFY(!desk.area->runConsoleCommand(QStringLiteral("unknown=1")));
    QVERIFY(desk.area->runConsoleCommand(QStringLiteral("chlevel=cam1,-12")));
    // The command carries a key and a level in dB; the channel ends up not muted.
    QCOMPARE(desk.area->channelGains().value(QStringLiteral("cam1")), (SoundDeskArea::ChannelState{-12, false}));
    const QString report = desk.dir.filePath(QStringLiteral("buses.txt"));
    QVERIFY(desk.area->runConsoleCommand(QStringLiteral("busreport=") + report));
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), desk.area->busReport());
    // Nothing was started or played on this desk, so the first bus reports zeros.
    QVERIFY(desk.area->busReport().startsWith(QLatin1String("bus:1 running=0 played=0\n")));
}

QTEST_MAIN(TestSoundDeskArea)
#include "tst_sounddeskarea.moc"
