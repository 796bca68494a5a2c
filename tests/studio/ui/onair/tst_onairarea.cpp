// The on-air area on its own: stub host callbacks, a real main encoder and
// an engine that never starts.
#include "studio/ui/onair/onairarea.h"

#include "studio/audio/audiocapture.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/picturelosswatch.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/model/studiocontext.h"

#include <QHostAddress>
#include <QPushButton>
#include <QTest>
#include <QUdpSocket>

#include <memory>
#include <optional>

namespace {

// What the area told the shell, in order.
struct Shell
{
    // The stored record. The callbacks hand it out by reference, so a test can change a
    // destination after the area was built and the area sees the change.
    BroadcastSettings settings;
    // Filled when the area configures a test broadcast. While it holds a value, h.settings answers
    // with it and the stored record stays untouched.
    std::optional<BroadcastSettings> test;
    QStringList statuses;
    QList<int> problemDestinations;
    QList<int> lamps;
    QStringList details;
    QStringList airTexts;
    QList<bool> goLiveKey;
    // Counts how often the area hands over outputs for its destinations: once when a broadcast
    // starts and once more when it has ended.
    int outputUpdates = 0;
    bool recordingOrOutput = false;
    QList<QWidget *> opened;
    QStringList raised;
    // The answer to a request to raise a page on Screen 3. With true the area takes the page as
    // shown and opens no tool window.
    bool onScreen3 = false;

    // The callbacks capture this, so the Shell must stay at its address and live longer than the
    // area that holds them.
    OnAirArea::Host host()
    {
        OnAirArea::Host h;
        // The return type is spelled out because a lambda would otherwise return a copy, and the
        // reference the area receives would point to an object already gone.
        h.settings = [this]() -> const BroadcastSettings & { return test ? *test : settings; };
        h.storedSettings = [this]() -> const BroadcastSettings & { return settings; };
        h.setTestSettings = [this](const BroadcastSettings &s) { test = s; };
        h.switchOffDestination = [this](int index) { settings.destinations[size_t(index)].enabled = false; };
        h.saveSettings = [] {};
        h.showStatus = [this](const QString &text, int) { statuses << text; };
        h.showProblemDestination = [this](int index) { problemDestinations << index; };
        // Gives write access to the stored record, never to the test settings; a destination
        // switched on in the Live window ends up here.
        h.record = [this]() -> BroadcastSettings & { return settings; };
        h.openToolWindow = [this](QWidget *window) { opened << window; };
        h.raiseOnScreen3 = [this](const QString &section) {
            raised << section;
            return onScreen3;
        };
        // There are no scenes, no scene sender and no outputs in these tests, so the questions
        // about them are answered with nothing.
        h.sceneSender = [] { return nullptr; };
        h.findScene = [](qint64) { return nullptr; };
        h.destinationOutputs = [] { return QList<OutputConfig>(); };
        h.setDestinationOutputs = [this](const QList<OutputConfig> &) { ++outputUpdates; };
        h.updateBusyState = [] {};
        h.showAirText = [this](const QString &text) { airTexts << text; };
        h.showAirLamp = [this](StreamEncoder::State state) { lamps << int(state); };
        h.showAirDetail = [this](const QString &line) { details << line; };
        h.enableGoLive = [this](bool on) { goLiveKey << on; };
        h.recordingOrOutput = [this] { return recordingOrOutput; };
        return h;
    }
};

// Members are built from top to bottom and destroyed the other way round. The area holds pointers
// to the audio, the encoder and the engine as well as callbacks into the shell, so it stands last
// and goes first.
struct Area
{
    std::shared_ptr<const StudioContext> context = std::make_shared<StudioContext>();
    AudioCapture audio;
    StreamEncoder mainEncoder{&audio};
    LiveEngine engine{nullptr, nullptr};
    Shell shell;
    std::unique_ptr<OnAirArea> area;

    Area()
    {
        // The encoder and the area work on the same context object.
        mainEncoder.setContext(context);
        // With every destination off, a test has only those it switches on itself, whatever the
        // defaults of the settings are.
        for (LiveDestination &d : shell.settings.destinations)
            d.enabled = false;
        area = std::make_unique<OnAirArea>(OnAirArea::Services{context, &audio, &mainEncoder, &engine}, shell.host());
    }
};

} // namespace

class TestOnAirArea : public QObject
{
    Q_OBJECT
private slots:
    void refusesWithTheFirstProblem();
    void goesLiveAndEnds();
    void studioIdleOnlyOffAirAndQuiet();
    void namesOutputsLosingPictures();
    void liveWindowOnTheStoredRecord();
    void liveWindowKeyTellsWhyNothingStarts();
    void liveWindowKeyGoesLiveAndEnds();
};

// goLive() looks for a problem before it starts anything and reports the first one in three
// places: the air status, the status line and the destination to point at. That last one is -1
// when no single destination is to blame. Indexes count from 0 and the texts from 1, so index 2 is
// "Destination 3".
void TestOnAirArea::refusesWithTheFirstProblem()
{
    Area a;
    a.area->goLive();
    const QString none = QStringLiteral("Switch on at least one destination in the Live window.");
    QCOMPARE(a.area->airStatusText(), none);
    QCOMPARE(a.shell.statuses, QStringList{none});
    QCOMPARE(a.shell.problemDestinations, QList<int>{-1});

    LiveDestination &third = a.shell.settings.destinations[2];
    third.enabled = true;
    third.platform = 0; // a fixed server that needs a key
    a.area->goLive();
    QCOMPARE(a.area->airStatusText(), QStringLiteral("Destination 3 (YouTube) needs a stream key in the Live window."));
    QCOMPARE(a.shell.problemDestinations, (QList<int>{-1, 2}));
    // A refusal leaves nothing half started: no encoder is taken, the state stays Idle and no
    // outputs are handed over.
    QVERIFY(a.area->destinationEncoders().isEmpty());
    QCOMPARE(a.area->airState(), StreamEncoder::Idle);
    QCOMPARE(a.shell.outputUpdates, 0);
}

// Takes one broadcast from the key press to off air. The target is a UDP socket on the same
// computer, since UDP needs no answer from a receiver to count as sent.
void TestOnAirArea::goesLiveAndEnds()
{
    QUdpSocket air;
    // Port 0 lets the system choose a free port, which localPort() then gives for the address.
    QVERIFY(air.bind(QHostAddress::LocalHost, 0));
    Area a;
    a.area->configureTestBroadcast({QStringLiteral("udp://127.0.0.1:%1").arg(air.localPort())}, 240, 30, 800);
    QVERIFY(a.shell.test);
    QVERIFY(!a.shell.settings.destinations[0].enabled); // the stored record is left alone
    a.area->goLive();
    // With a single destination the main encoder carries it and no further one is made.
    QCOMPARE(a.area->destinationEncoders(), QList<StreamEncoder *>{&a.mainEncoder});
    // goLive() returns before the encoder is live. The later states need the event loop, which the
    // QTRY macros keep running while they wait.
    QCOMPARE(a.area->destinationStates().first(), int(StreamEncoder::Connecting));
    QCOMPARE(a.shell.outputUpdates, 1);
    QTRY_COMPARE_WITH_TIMEOUT(a.area->airState(), StreamEncoder::Live, 10000);
    QTRY_COMPARE(a.area->airStatusText(), QStringLiteral("ON AIR 1 of 1"));
    QCOMPARE(a.shell.lamps.first(), int(StreamEncoder::Connecting));
    QVERIFY(a.shell.lamps.contains(int(StreamEncoder::Live)));

    // This call alone ends the broadcast. It switches the go live key off at once, and the key
    // comes back only when the encoder has ended; the list {false, true} below proves that order.
    a.area->markStopping();
    QCOMPARE(a.shell.goLiveKey, QList<bool>{false});
    QTRY_COMPARE_WITH_TIMEOUT(a.area->airState(), StreamEncoder::Idle, 10000);
    // Waited for separately, since the list of encoders may be emptied a little later than the
    // state turns Idle.
    QTRY_VERIFY(a.area->destinationEncoders().isEmpty());
    QCOMPARE(a.shell.goLiveKey, (QList<bool>{false, true}));
    QCOMPARE(a.area->airStatusText(), QStringLiteral("Off air"));
    QCOMPARE(a.shell.lamps.last(), int(StreamEncoder::Idle));
    QCOMPARE(a.shell.details.last(), QString()); // the statistics line is cleared
    QCOMPARE(a.shell.outputUpdates, 2);
}

// Two things make the studio busy, each on its own: a recording or output the shell reports, and a
// broadcast from the moment it connects until it has ended.
void TestOnAirArea::studioIdleOnlyOffAirAndQuiet()
{
    Area a;
    QVERIFY(a.area->studioIdle());
    QVERIFY(a.area->canChangeStudio());
    a.shell.recordingOrOutput = true;
    QVERIFY(!a.area->studioIdle());
    a.shell.recordingOrOutput = false;

    QUdpSocket air;
    QVERIFY(air.bind(QHostAddress::LocalHost, 0));
    a.area->configureTestBroadcast({QStringLiteral("udp://127.0.0.1:%1").arg(air.localPort())}, 240, 30, 800);
    a.area->goLive();
    QVERIFY(!a.area->studioIdle()); // connecting counts as live
    a.area->markStopping();
    QTRY_COMPARE_WITH_TIMEOUT(a.area->airState(), StreamEncoder::Idle, 10000);
    QTRY_VERIFY(a.area->studioIdle());
}

void TestOnAirArea::namesOutputsLosingPictures()
{
    Area a;
    a.area->refreshAirStatistics();
    QVERIFY(a.shell.details.isEmpty()); // a healthy studio shows nothing
    // The watch is never handed to the area: refreshAirStatistics() finds it by itself from the
    // first lost picture until end().
    PictureLossWatch cam;
    cam.begin(QStringLiteral("Recording Cam 2"));
    cam.lost(0);
    a.area->refreshAirStatistics();
    // The second call changes nothing and so must tell the shell nothing: the list below holds the
    // line once, not twice.
    a.area->refreshAirStatistics();
    QCOMPARE(a.shell.details,
             QStringList{QStringLiteral("Losing pictures (the processor is too busy): Recording Cam 2")});
    QVERIFY(a.area->airStatisticsLine().endsWith(QStringLiteral(" | ") + a.shell.details.last()));
    cam.end();
    a.area->refreshAirStatistics();
    // An empty line takes the warning off the screen once the watch has ended.
    QCOMPARE(a.shell.details.last(), QString());
    QVERIFY(!a.area->airStatisticsLine().contains(QStringLiteral("Losing")));
}

void TestOnAirArea::liveWindowOnTheStoredRecord()
{
    Area a;
    // Declared after the Area and so destroyed before it, taking the Live window along as its
    // child while the area still exists.
    QWidget window;
    LiveWindow *live = a.area->makeLiveWindow(&window);
    QCOMPARE(a.area->liveWindow(), live);
    QCOMPARE(live->parent(), &window);
    // Written after the window was made: showLiveWindow() has to read the record anew, or the old
    // address would be shown.
    a.shell.settings.destinations[2].url = QStringLiteral("rtmp://backup.example/live");
    a.area->showLiveWindow(2);
    QCOMPARE(live->selected(), 2);
    QCOMPARE(live->destination(2).url, QStringLiteral("rtmp://backup.example/live"));
    QCOMPARE(a.shell.opened, (QList<QWidget *>{live}));
    QCOMPARE(a.shell.raised, QStringList{QStringLiteral("live")});

    // On Screen 3 the page comes forward there instead.
    a.shell.onScreen3 = true;
    // With -1 no destination is asked for, so the selection stays at 2. The list of opened windows
    // stays at one entry too.
    a.area->showLiveWindow(-1);
    QCOMPARE(live->selected(), 2);
    QCOMPARE(a.shell.opened.size(), 1);

    // A destination switched on in the window goes into the stored record.
    live->setDestinationEnabled(1, true);
    // The area learns of the change by this signal, sent by hand here, and must have written the
    // record when the emit returns.
    emit live->destinationToggled(1, true);
    QVERIFY(a.shell.settings.destinations[1].enabled);
}

namespace {

// Finds a button at any depth by the words the operator reads, or returns nullptr. The text must
// match exactly, and it changes with the air state.
QPushButton *keyWithText(QWidget *window, const QString &text)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

void TestOnAirArea::liveWindowKeyTellsWhyNothingStarts()
{
    Area a;
    QWidget window;
    LiveWindow *live = a.area->makeLiveWindow(&window);
    // The window was made with this destination off; showLiveWindow() brings the new state into
    // its tile.
    a.shell.settings.destinations[0].enabled = true; // YouTube, no stream key yet
    a.area->showLiveWindow(-1);
    const QString why = QStringLiteral("Destination 1 (YouTube) needs a stream key in the Live window.");
    QCOMPARE(live->tileStatus(0), QStringLiteral("Not ready"));

    QPushButton *key = keyWithText(live, QStringLiteral("Go live on all switched on"));
    QVERIFY(key);
    // One press, one reason in four places: the status line, the air text, the index of the
    // destination (0 for "Destination 1") and the tile in the Live window.
    key->click();
    QCOMPARE(a.area->airState(), StreamEncoder::Idle);
    QVERIFY(a.area->destinationEncoders().isEmpty());
    QCOMPARE(a.shell.statuses, QStringList{why});
    QCOMPARE(a.shell.airTexts.last(), why);
    QCOMPARE(a.shell.problemDestinations, QList<int>{0});
    QCOMPARE(live->destinationProblem(0), why);
}

void TestOnAirArea::liveWindowKeyGoesLiveAndEnds()
{
    QUdpSocket air;
    QVERIFY(air.bind(QHostAddress::LocalHost, 0));
    Area a;
    QWidget window;
    LiveWindow *live = a.area->makeLiveWindow(&window);
    a.area->configureTestBroadcast({QStringLiteral("udp://127.0.0.1:%1").arg(air.localPort())}, 240, 30, 800);
    keyWithText(live, QStringLiteral("Go live on all switched on"))->click();
    QCOMPARE(a.area->destinationEncoders(), QList<StreamEncoder *>{&a.mainEncoder});
    // The window follows the air state, so its key now ends the broadcast.
    QTRY_COMPARE_WITH_TIMEOUT(live->airState(), int(StreamEncoder::Live), 10000);
    // Found under its new words, because the text of the key follows the state the window was
    // told.
    QPushButton *end = keyWithText(live, QStringLiteral("End the whole broadcast"));
    QVERIFY(end);
    end->click();
    QTRY_COMPARE_WITH_TIMEOUT(a.area->airState(), StreamEncoder::Idle, 10000);
    // Compared without waiting: when the area is Idle, the window must have heard it already.
    QCOMPARE(live->airState(), int(StreamEncoder::Idle));
}

QTEST_MAIN(TestOnAirArea)
#include "tst_onairarea.moc"
