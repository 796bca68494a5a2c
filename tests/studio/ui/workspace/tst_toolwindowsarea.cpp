// The tool windows area on its own: registered windows made on first use or
// handed over, their sections in registration order, and their scripted
// commands, with stub providers instead of the main window.
#include "studio/ui/workspace/toolwindowsarea.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/weatherwindow.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/cameras/meetingstreamwindow.h"
#include "studio/ui/onair/isowindow.h"
#include "studio/ui/onair/mastercontrolwindow.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/onair/telestratorwindow.h"
#include "studio/ui/workspace/toolwindowregistry.h"
#include "tests/support/tempdatadir.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The area over a rundown of two scenes, the first with a stored weather layer.
struct Fixture
{
    // The id stored on the weather source; openWeatherSettings() finds the layer by it, and the
    // opened window reports it as its sourceId().
    static constexpr qint64 kWeatherLayer = 7;

    // Parent of the windows the tests make. It is declared before the area, so the area is
    // destroyed first and the parent's remaining children after it.
    QWidget parent;
    QList<Scene> scenes;
    // Index into scenes, read each time the host is asked, so a test may change it after
    // construction. It must stay 0 or 1, as at() requires a valid index.
    int selected = 0;
    QList<QWidget *> opened;
    std::unique_ptr<ToolWindowsArea> area;

    Fixture()
    {
        Scene tonight;
        tonight.name = QStringLiteral("Tonight");
        Source weather;
        weather.id = kWeatherLayer;
        weather.kind = int(SourceKind::Weather);
        weather.path = QStringLiteral(R"({"cities":[{"name":"Gyumri"}]})");
        tonight.sources.append(weather);
        // Desk gets no sources, so selecting it gives the case of a scene without a weather layer.
        Scene desk;
        desk.name = QStringLiteral("Desk");
        scenes = {tonight, desk};
        ToolWindowsArea::Host host;
        // The return type is spelled out because a deduced one would drop the reference and return
        // a copy of the list.
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.selectedScene = [this] { return &scenes.at(selected); };
        // Only records the window, so a test can check what would be opened without anything being
        // shown.
        host.openToolWindow = [this](QWidget *window) { opened.append(window); };
        area = std::make_unique<ToolWindowsArea>(ToolWindowsArea::Services{nullptr, nullptr, nullptr, &parent}, host);
    }
};

} // namespace

// Entries added through ToolWindows::add belong to the registry and not to a Fixture, so each test
// registers its windows under names that the other tests do not use. Qt runs the slots in the
// order declared here, and the first one compares the registry's sections and keys as whole lists.
class TestToolWindowsArea : public QObject
{
    Q_OBJECT
private slots:
    void sectionsInRegistrationOrder();
    void sectionsHandedOutWithTheirPages();
    void registeredWindowMadeOnce();
    void builtWindowsGoWithTheArea();
    void keysMakeTheirWindowsInCellOrder();
    void weatherOpensOnItsLayer();
    void remoteAndLampHooks();
    void scriptedCommands_data();
    void scriptedCommands();
    void lampsAndCommandsOfTheKeys();
};

void TestToolWindowsArea::sectionsInRegistrationOrder()
{
    Fixture f;
    QStringList sections;
    for (const ToolWindowInfo *info : ToolWindows::all())
        if (info->section)
            sections << info->name;
    QCOMPARE(sections,
             QStringList({"replay", "draw", "playlist", "schedule", "newsroom", "vcam", "gfx", "intro", "live", "video",
                          "ticker", "logo", "console", "control", "sources"}));
    QCOMPARE(ToolWindows::byName(QStringLiteral("schedule"))->displayTitle(), QStringLiteral("Broadcast calendar"));
    QStringList keys;
    for (const ToolWindowInfo *info : ToolWindows::all())
        if (info->key.text)
            keys << QString::fromLatin1(info->key.objectName);
    // Five keys have a text but no object name and appear as empty strings; they are in the list
    // so that their place in the order is checked too.
    QCOMPARE(keys,
             QStringList({"", "", "", "", "", "socialChatKey", "donationsKey", "captionsKey", "audienceKey",
                          "masterControlKey", "isoKey", "directorKey", "workspaceKey"}));

    // A window the shell made is handed over; the ticker's section is its page.
    auto *ticker = new TickerWindow(&f.parent);
    f.area->adopt(QStringLiteral("ticker"), ticker);
    QCOMPARE(f.area->madeWindow(QStringLiteral("ticker")), ticker);
    QCOMPARE(f.area->sectionPage(QStringLiteral("ticker")), ticker->panel());
    QVERIFY(!f.area->window(QStringLiteral("logo"))); // no builder, not handed over

    // A module filling a placeholder keeps its place; provide never replaces.
    ToolWindowInfo filled = *ToolWindows::byName(QStringLiteral("newsroom"));
    // Works on a copy of the registered placeholder, so the section and title stay as they were
    // and only the builder is new.
    filled.build = [](ToolWindowsArea &area) { return new QLabel(area.services().windowParent); };
    ToolWindowInfo bare;
    bare.name = QStringLiteral("newsroom");
    // The bare entry has a name and nothing else. Had provide() replaced the placeholder, the
    // section checked next would be gone.
    ToolWindows::provide(bare);
    QVERIFY(ToolWindows::byName(QStringLiteral("newsroom"))->section);
    ToolWindows::add(filled);
    // The index counts sections only (newsroom is 4) but is used on the whole registry, so this
    // check also relies on no entry without a section standing before newsroom.
    QCOMPARE(ToolWindows::all().at(sections.indexOf(QStringLiteral("newsroom")))->name, QStringLiteral("newsroom"));
    QVERIFY(qobject_cast<QLabel *>(f.area->window(QStringLiteral("newsroom"))));
}

void TestToolWindowsArea::sectionsHandedOutWithTheirPages()
{
    Fixture f;
    auto *ticker = new TickerWindow(&f.parent);
    QStringList expected;
    for (const ToolWindowInfo *info : ToolWindows::all()) {
        if (!info->section || info->name == QLatin1String("logo")) // the logo's window is neither made nor handed over
            continue;
        expected << info->name;
        // The cast gives the conditional a common type, since a TickerWindow pointer and a QLabel
        // pointer do not convert to each other. The ticker must be the real window because its
        // section page is taken from its panel().
        f.area->adopt(info->name,
                      info->name == QLatin1String("ticker") ? static_cast<QWidget *>(ticker) : new QLabel(&f.parent));
    }
    QStringList names;
    // The names collected must match the adopted ones in the same order, which also shows that
    // logo, having no page, is passed over instead of being handed out as null.
    f.area->forEachSection([&](const QString &name, const QString &title, QWidget *page) {
        names << name;
        QCOMPARE(title, ToolWindows::byName(name)->displayTitle());
        QCOMPARE(page, f.area->sectionPage(name));
    });
    QCOMPARE(names, expected);
    QCOMPARE(f.area->sectionPage(QStringLiteral("ticker")), ticker->panel());
}

void TestToolWindowsArea::registeredWindowMadeOnce()
{
    Fixture f;
    int built = 0;
    QString ran;
    ToolWindowInfo board;
    board.name = QStringLiteral("board");
    board.build = [&built](ToolWindowsArea &area) {
        ++built;
        return new QLabel(area.services().windowParent);
    };
    // The command is matched by its prefix and the handler gets what follows it: "boardwin=first"
    // arrives as "first". Returning area.window() makes the board on the way, so running the
    // command is what builds it.
    board.commands = {{"boardwin=", 0, [&ran](ToolWindowsArea &area, const QString &value) {
                           ran = value;
                           return area.window(QStringLiteral("board"));
                       }}};
    ToolWindows::add(board);
    // madeWindow() only looks a window up. A build here would already fail the test, before the
    // command has run.
    QVERIFY(!f.area->madeWindow(QStringLiteral("board")));
    QVERIFY(f.area->runWindowCommand(QStringLiteral("boardwin=first")));
    QWidget *made = f.area->madeWindow(QStringLiteral("board"));
    QVERIFY(made && made->parent() == &f.parent);
    // Asking again gives the same widget, and the count of 1 shows that the builder did not run a
    // second time.
    QCOMPARE(f.area->window(QStringLiteral("board")), made);
    QCOMPARE(built, 1);
    QCOMPARE(ran, QStringLiteral("first"));
}

// A built window reads the area and its host (master control's refresh timer
// did); the main window deletes its children after the area, running events
// among them, so the built windows go with the area. Handed-over ones stay.
void TestToolWindowsArea::builtWindowsGoWithTheArea()
{
    Fixture f;
    // The label's timer reads the area by reference on each tick, so it must not outlive the area.
    // The label's parent is the fixture's widget, which does outlive it, so parentage alone would
    // not remove the label in time.
    const auto reader = [](ToolWindowsArea &area) {
        auto *label = new QLabel(area.services().windowParent);
        auto *tick = new QTimer(label);
        QObject::connect(tick, &QTimer::timeout, label,
                         [label, &area] { label->setNum(int(area.host().scenes().size())); });
        // A zero interval fires on each pass of the event loop, so any events run after the area
        // is gone would reach a reader left behind.
        tick->start(0);
        return label;
    };
    for (const char *name : {"ledger", "slate"}) {
        ToolWindowInfo info;
        info.name = QLatin1String(name);
        info.build = reader;
        ToolWindows::add(info);
    }
    // QPointer turns null when its widget is deleted, which lets the checks after the reset tell a
    // deleted window from a kept one.
    const QPointer<QWidget> built = f.area->window(QStringLiteral("ledger"));
    const QPointer<QWidget> handed = new QLabel(&f.parent);
    f.area->adopt(QStringLiteral("handed"), handed);
    // A name built first and handed over later is the handed window's.
    QVERIFY(f.area->window(QStringLiteral("slate")));
    // Slate now has two widgets: the label built a moment ago and this one handed over under the
    // same name. The handed one has to survive the area.
    const QPointer<QWidget> over = new QLabel(&f.parent);
    f.area->adopt(QStringLiteral("slate"), over);
    QVERIFY(built && handed && over);
    f.area.reset();
    QVERIFY(!built);
    QVERIFY(handed && over);
    // Lets the event loop run with the area gone. No pointer was kept to the slate label that was
    // built first, so this wait is what would expose its timer if it were still ticking.
    QTest::qWait(20);
}

void TestToolWindowsArea::keysMakeTheirWindowsInCellOrder()
{
    Fixture f;
    // Declared before the database so that the database is destroyed first, while its directory is
    // still there.
    testsupport::TempDataDir dir;
    Database db;
    QString why;
    QVERIFY2(db.open(dir.path(), &why), qPrintable(why));
    StudioContext context;
    ToolWindowsArea::Host host;
    host.scenes = [&f]() -> const QList<Scene> & { return f.scenes; };
    host.selectedScene = [&f] { return &f.scenes.at(f.selected); };
    // The program scene is fixed at row 1 while the selected one is row 0, so the two cannot be
    // mistaken for each other.
    host.programScene = [&f] { return &f.scenes.at(1); };
    host.isLive = [] { return true; };
    host.airTime = [] { return QStringLiteral("00:01:02"); };
    host.isRecording = [] { return false; };
    QList<int> onAir;
    host.putOnAir = [&onAir](int row) { onAir.append(row); };
    QList<IsoWindow *> isoWindows;
    host.isoWindowMade = [&isoWindows](IsoWindow *window) { isoWindows.append(window); };
    host.isoItems = [] { return QList<IsoChoice>(); };
    host.openToolWindow = [&f](QWidget *window) { f.opened.append(window); };
    ToolWindowsArea area({&context, &db, nullptr, &f.parent, nullptr, nullptr}, host);

    QStringList placed;
    QList<std::function<void()>> presses;
    // Stands in for the panel: it notes each key's text and keeps its press callback, so a key can
    // be pressed later by its position in placed.
    const auto place = [&](const ToolWindowKey &key, const std::function<void()> &press) {
        placed << toolWindowText(key.text);
        presses << press;
    };
    area.placeKeys(9, place);
    QCOMPARE(placed, QStringList({"Replay", "Video", "Playlist", "Draw", "Calendar", "Master control"}));
    // Placing the keys has already made these windows, under the given parent, before any key is
    // pressed.
    for (const char *name : {"replay", "video", "playlist", "schedule", "masterControl"})
        QVERIFY2(area.madeWindow(QLatin1String(name)) && area.madeWindow(QLatin1String(name))->parent() == &f.parent,
                 name);
    // The drawing board is made with its section; its key draws on the replay.
    QVERIFY(!area.madeWindow(QStringLiteral("draw")));
    auto *replay = area.made<ReplayWindow>(QStringLiteral("replay"));
    // The draw entry gives out the telestrator that the replay window holds, so both names lead to
    // the same object.
    QCOMPARE(area.window(QStringLiteral("draw")), replay->telestrator());
    // Position 2 in placed is "Playlist", so this press must open the playlist window.
    presses.at(2)();
    QCOMPARE(f.opened.last(), area.madeWindow(QStringLiteral("playlist")));
    area.placeKeys(9, place);
    QCOMPARE(placed.size(), 6); // each key once

    // Master control reads the air and the rundown through the host.
    auto *master = area.made<MasterControlWindow>(QStringLiteral("masterControl"));
    // Refreshed by hand so that the buttons are there at once, without waiting for a timer.
    master->refresh();
    // One button for each of the two scenes; clicking the second must send row 1 to putOnAir.
    QCOMPARE(master->programButtons().size(), 2);
    master->programButtons().at(1)->click();
    QCOMPARE(onAir, QList<int>({1}));

    // The ISO window is made once and handed to the recordings, which run what it shows.
    QWidget *iso = area.window(QStringLiteral("iso"));
    // The hook must have been called once, with the very window returned. The next line checks
    // that asking again gives the same one.
    QCOMPARE(isoWindows, QList<IsoWindow *>({qobject_cast<IsoWindow *>(iso)}));
    QCOMPARE(area.window(QStringLiteral("iso")), iso);
    QVERIFY(!area.madeWindow(QStringLiteral("surround")));
    QVERIFY(area.wantedInputs().isEmpty()); // no angle chosen
}

void TestToolWindowsArea::weatherOpensOnItsLayer()
{
    Fixture f;
    f.area->openWeatherSettings(0); // made, but a layer never stored has no board
    QVERIFY(f.area->weatherWindow());
    QVERIFY(f.opened.isEmpty());
    f.area->openWeatherSettings(Fixture::kWeatherLayer);
    WeatherWindow *weather = f.area->weatherWindow();
    QCOMPARE(f.opened, QList<QWidget *>({weather}));
    // The title ends with the name of the scene that holds the layer.
    QCOMPARE(weather->windowTitle(), QStringLiteral("Weather - Tonight"));
    QCOMPARE(weather->sourceId(), Fixture::kWeatherLayer);
    QCOMPARE(weather->parent(), &f.parent);
}

void TestToolWindowsArea::remoteAndLampHooks()
{
    Fixture f;
    QString answer;
    // True means that the prefix is known, even though no window can answer yet; the reason comes
    // back in the answer. An action with no registered prefix returns false instead.
    QVERIFY(f.area->runRemoteAction(QStringLiteral("cg.take"), {}, &answer));
    QCOMPARE(answer, QStringLiteral("unavailable")); // not made yet
    QVERIFY(!f.area->runRemoteAction(QStringLiteral("nothing.here"), {}, &answer));

    ToolWindowInfo board;
    board.name = QStringLiteral("remoteBoard");
    board.remote.actionPrefix = "rb.";
    // Joins all three inputs into the answer, so one comparison shows that the right window,
    // action and request arrived.
    board.remote.run = [](QWidget *window, const QString &action, const QJsonObject &request) -> QString {
        return window->objectName() + action + request.value(QLatin1String("v")).toString();
    };
    board.remote.stateKey = "rb";
    board.remote.state = [](const QWidget *window) {
        return QJsonObject{{QStringLiteral("name"), window->objectName()}};
    };
    board.lamp.keyName = "rbKey";
    board.lamp.onAir = [](const QWidget *window) { return !window->objectName().isEmpty(); };
    ToolWindows::add(board);
    QStringList lamps;
    const auto seeLamps = [&lamps](const char *keyName, bool on) {
        lamps << QString::fromLatin1(keyName) + (on ? QStringLiteral(" on") : QStringLiteral(" off"));
    };
    f.area->forEachLamp(seeLamps);
    // Lamps whose window has not been made are still reported, as off, so a key is not left
    // showing an earlier state.
    QCOMPARE(lamps, QStringList({"cgKey off", "playoutKey off", "captionsKey off", "rbKey off"})); // none made
    QJsonObject state;
    f.area->addRemoteState(state);
    // A window not yet made adds an empty object under its key, and the checks below require the
    // key itself to be present.
    QCOMPARE(state.value(QLatin1String("rb")).toObject(), QJsonObject());
    QCOMPARE(state.value(QLatin1String("cg")).toObject(), QJsonObject());
    QVERIFY(state.contains(QLatin1String("ptz")) && state.contains(QLatin1String("playout")));

    QLabel label;
    // The name feeds each hook: the answer becomes "b:" + "rb.go" + "!", with the prefix still on
    // the action, and a name that is not empty makes the lamp report on.
    label.setObjectName(QStringLiteral("b:"));
    f.area->adopt(QStringLiteral("remoteBoard"), &label);
    QVERIFY(f.area->runRemoteAction(QStringLiteral("rb.go"), {{QStringLiteral("v"), QStringLiteral("!")}}, &answer));
    QCOMPARE(answer, QStringLiteral("b:rb.go!"));
    f.area->addRemoteState(state);
    QCOMPARE(state.value(QLatin1String("rb")).toObject().value(QLatin1String("name")).toString(), QStringLiteral("b:"));
    lamps.clear();
    f.area->forEachLamp(seeLamps);
    QCOMPARE(lamps.last(), QStringLiteral("rbKey on"));
}

void TestToolWindowsArea::scriptedCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("handled");
    // Class name of the one window the command should open; empty when none should be.
    QTest::addColumn<QString>("shown");
    QTest::newRow("weather") << "weatherwin=w.png" << 0 << true << "WeatherWindow";
    // The command is recognised, so it counts as handled, but Desk has no weather layer and
    // nothing opens.
    QTest::newRow("weather without a layer") << "weatherwin=w.png" << 1 << true << "";
    QTest::newRow("meeting") << "zoomwin=z.png" << 1 << true << "ZoomWindow";
    QTest::newRow("stream on no port") << "zoomstream=none" << 1 << true << "ZoomWindow";
    QTest::newRow("other") << "grabwin=x.png" << 0 << false << "";
}

void TestToolWindowsArea::scriptedCommands()
{
    QFETCH(QString, command);
    QFETCH(int, selected);
    QFETCH(bool, handled);
    QFETCH(QString, shown);
    Fixture f;
    f.selected = selected;
    QCOMPARE(f.area->runWindowCommand(command), handled);
    QCOMPARE(f.opened.size(), shown.isEmpty() ? 0 : 1);
    // Taken from the meta-object, so it names the actual class of the window although the list
    // holds plain QWidget pointers.
    if (!shown.isEmpty())
        QCOMPARE(QLatin1String(f.opened.first()->metaObject()->className()), shown);
}

void TestToolWindowsArea::lampsAndCommandsOfTheKeys()
{
    QWidget parent;
    QWidget panel(&parent);
    // These two buttons have no object name, so their text is what ties them to their registry
    // entries. The CG key is found by object name and stands outside the panel, directly under the
    // parent.
    auto *replayKey = new QPushButton(QStringLiteral("Replay"), &panel);
    auto *boardKey = new QPushButton(QStringLiteral("Lamp board"), &panel);
    auto *cgKey = new QPushButton(QStringLiteral("CG"), &parent);
    cgKey->setObjectName(QStringLiteral("cgKey"));
    ToolWindowInfo board;
    board.name = QStringLiteral("lampBoard");
    board.key.text = "Lamp board";
    board.key.row = 99;
    ToolWindowLamp::Light told;
    // Keeps the light function the area passes in, so the test can switch the lamp itself. An
    // empty one after wireLamps() would mean follow was never called.
    board.lamp.follow = [&told](ToolWindowsArea &, const ToolWindowLamp::Light &light) { told = light; };
    // Selects the green lamp; the replay's lamp below turns red instead.
    board.lamp.running = true;
    int ran = 0;
    // The first shortcut has no key. The second also names its button, which is what gets it into
    // the listed ids. They add 1 and 10, so the total shows which of them ran.
    board.shortcuts = {{"boardRun", [&ran](ToolWindowsArea &) { ++ran; }},
                       {"boardKey", [&ran](ToolWindowsArea &) { ran += 10; },
                        [boardKey](ToolWindowsArea &) { return boardKey; }}};
    ToolWindows::add(board);
    // Declared before the area, which is given a pointer to it, so the engine is destroyed after
    // the area.
    LiveEngine engine(nullptr, nullptr);
    ToolWindowsArea area({nullptr, nullptr, nullptr, &parent, &engine}, {});

    area.wireLamps(&panel);
    QVERIFY(told);
    told(true);
    QVERIFY(boardKey->styleSheet().contains(QStringLiteral("#2e7d32"))); // green while it runs
    told(false);
    QCOMPARE(boardKey->styleSheet(), QString());
    emit engine.replayStateChanged(true); // the replay's lamp follows the engine, made or not
    QVERIFY(replayKey->styleSheet().contains(QStringLiteral("#c62828")));
    emit engine.replayStateChanged(false);
    QCOMPARE(replayKey->styleSheet(), QString());
    cgKey->setStyleSheet(QStringLiteral("color: red;"));
    QTRY_COMPARE(cgKey->styleSheet(), QString()); // looked at: the CG window is not made

    QHash<QString, QShortcut *> shortcuts;
    for (const char *id : {"boardRun", "boardKey", "replay", "playlist"})
        shortcuts.insert(QLatin1String(id), new QShortcut(&parent));
    QStringList listed;
    // Ids that are not in the hash give a null shortcut, so binding has to pass over entries whose
    // shortcut this test did not make.
    area.bindShortcuts([&shortcuts](const QString &id) { return shortcuts.value(id); },
                       [&listed](const QString &id, QPushButton *) { listed << id; });
    QCOMPARE(listed, QStringList{QStringLiteral("boardKey")}); // the replay's take key is not there
    emit shortcuts.value(QStringLiteral("boardRun"))->activated();
    emit shortcuts.value(QStringLiteral("boardKey"))->activated();
    emit shortcuts.value(QStringLiteral("replay"))->activated(); // nothing without its key
    emit shortcuts.value(QStringLiteral("playlist"))->activated(); // nothing without the window
    // 1 from boardRun and 10 from boardKey: each ran once, and the replay and playlist shortcuts
    // added nothing.
    QCOMPARE(ran, 11);
}

// Creates the QApplication before the test object, which the widgets in these tests need.
QTEST_MAIN(TestToolWindowsArea)
#include "tst_toolwindowsarea.moc"
