// The main window's answers to the signals of its panels, tool windows and
// services: each row emits one signal as its sender would and checks the
// named effect on a real window.
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/app/helpwindow.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/ui/automation/macroswindow.h"
#include "studio/ui/links/stationswindow.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/graphics/cgdesk.h"
#include "studio/graphics/cgwindow.h"
#include "studio/model/studiocontext.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/content/playoutwindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/automation/schedulewindow.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/onair/commandmenuarea.h"
#include "studio/ui/onair/isowindow.h"
#include "studio/ui/onair/mastercontrolwindow.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/surroundwindow.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/widgets/scenethumbnail.h"
#include "studio/ui/widgets/videolayoutpanel.h"
#include "studio/ui/workspace/extrascreenwindow.h"
#include "studio/ui/workspace/settingsdialog.h"
#include "studio/ui/workspace/workspacearea.h"
#include "tests/support/loglines.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QListWidget>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Three scenes, the first with one layer, on a clock the test moves.
struct Studio
{
    // Members are destroyed in reverse order, so the window goes before the clock, the context,
    // the database and the directory that were made ahead of it. Keep w below db and context: it
    // holds plain pointers to both.
    testsupport::TempDataDir dir;
    Database db;
    QList<qint64> ids;
    StudioContext context;
    // Starts at 1000 ms and moves when a row calls advance(), so a wait of ten minutes costs the
    // test no real time.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    std::unique_ptr<MainWindow> w;
    testsupport::LogLines log;
    QStringList menuSeen; // what a menu or dialog that ran modally showed
    Studio()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        db.setSetting(QStringLiteral("output/height"), 360);
        // The ids are kept in rundown order, so ids[1] belongs to S2 in row 1. Rows count from 0
        // while the scene names count from 1.
        for (int i = 1; i <= 3; ++i)
            ids.append(db.addScene(QStringLiteral("S%1").arg(i)));
        db.addSource(ids[0], testsupport::namedLayer(SourceKind::SolidColor, QStringLiteral("Back"), {}));
        context.setClock(clock);
        // Built last, so that the scenes, the height setting and the clock are already there for
        // whatever the window reads while it is constructed.
        w = std::make_unique<MainWindow>(&db, &context);
    }
    QString status() const { return w->statusBar()->currentMessage(); }
    // The rundown's current row stands for the scene in Preview: 0 is S1, 2 is S3, and -1 means
    // that no scene is chosen.
    int preview() const { return w->rundown()->currentRow(); }
    // Taking the lines also empties the log, so a second call returns what was logged since the
    // first. The capture error row depends on this. filter() keeps lines that contain the text
    // anywhere, not just at their start.
    QStringList logged(const QString &prefix) { return log.taken().filter(prefix); }
};

// Asking for a menu as well as the text passes over tool buttons that carry the same text without
// one. Returns null when nothing matches.
QToolButton *toolKey(MainWindow &w, const QString &text)
{
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->text() == text && b->menu())
            return b;
    return nullptr;
}

// The text must match exactly, dots included, as in "Sources...". The result is null for a missing
// entry, so callers that trigger it directly need the menu to be filled first.
QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The scene context menu of a row, as a right click opens it.
void sceneMenuEntry(Studio &s, int row, const QString &text)
{
    // The call comes back while the menu is still open, which is what lets the next lines find it
    // by object name, trigger an entry and close it again.
    s.w->rundownArea()->showSceneMenu(row, QPoint(10, 10));
    auto *menu = s.w->findChild<QMenu *>(QStringLiteral("sceneMenu"));
    QVERIFY(menu);
    QAction *a = entry(menu, text);
    QVERIFY(a);
    a->trigger();
    menu->close();
}

// The number is the one in the key's text. The extra screens start at "Screen 2", which is index 0
// in the workspace's list of extra screens.
QPushButton *screenKey(MainWindow &w, int number)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Screen %1").arg(number))
            return b;
    return nullptr;
}

// A macro added in the macros window: S3 into Preview at once, S1 after 5 s, on Ctrl+Shift+G.
MacrosWindow *addLongMacro(Studio &s)
{
    MacrosWindow *macros = s.w->macros()->macrosWindow();
    Macro m;
    m.name = QStringLiteral("Guest");
    m.key = QStringLiteral("Ctrl+Shift+G");
    MacroStep first;
    first.kind = int(MacroStepKind::SceneToPreview);
    first.text = QStringLiteral("S3");
    // Copies the kind from the first step, so both steps put a scene into Preview and differ in
    // scene and wait alone.
    MacroStep later = first;
    later.text = QStringLiteral("S1");
    // The long wait keeps the macro running after its first step. The rows that look at the
    // running mark or stop the macro need that time.
    later.waitMs = 5000;
    m.steps = {first, later};
    // Adding through the window, not the database, takes the path of a user's edit. In a new
    // Studio this is the first macro, hence the index 0 that the rows pass to runRequested().
    macros->addMacro(m);
    return macros;
}

// A control-panel key by its text.
QPushButton *panelKey(MainWindow &w, const QString &text)
{
    // The tool tip condition tells a panel key from other buttons that show the same text but have
    // no tip.
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == text && b->toolTip().size() > 0)
            return b;
    return nullptr;
}

// One row of the table: emitSignal plays the sender and check looks at the result on the same
// Studio. Both return void because QVERIFY and QCOMPARE leave the function with a plain return
// when they fail.
struct Connection
{
    std::function<void(Studio &)> emitSignal;
    std::function<void(Studio &)> check;
};

// A control-panel key that opens its tool window.
template <class Window>
Connection opens(const char *key)
{
    // The key is found by object name. Capturing the bare pointer is enough because the callers
    // pass string literals, which live as long as the program.
    return {[key](Studio &s) { s.w->findChild<QPushButton *>(QLatin1String(key))->click(); },
            [](Studio &s) {
                // Looked up by type after the click, so the row holds whether the window existed
                // before or is created by the click.
                Window *window = s.w->findChild<Window *>();
                QVERIFY(window);
                QVERIFY(window->isVisible());
            }};
}

// Built on the first call and shared by the data function and the test. The key is both the row's
// name in the test output and its lookup key, so names must be unique: of two equal ones, a single
// entry would remain in the hash.
const QHash<QString, Connection> &connections()
{
    static const QHash<QString, Connection> table = {
        {"GFX key opens its window", opens<GfxWindow>("gfxKey")},
        {"CG key opens its window", opens<CgWindow>("cgKey")},
        {"playout key opens its window", opens<PlayoutWindow>("playoutKey")},
        {"master control key opens its window", opens<MasterControlWindow>("masterControlKey")},
        {"ISO key opens its window", opens<IsoWindow>("isoKey")},
        {"newsroom key opens its window", opens<NewsroomWindow>("newsroomKey")},
        {"stations key opens its window and puts out its lamp",
         {[](Studio &s) {
              auto *key = s.w->findChild<QPushButton *>(QStringLiteral("stationsKey"));
              // Lit by hand, so that the check proves the click put the lamp out and not merely
              // that it was never on.
              key->setProperty("lit", true);
              key->click();
          },
          [](Studio &s) {
              QVERIFY(s.w->findChild<StationsWindow *>()->isVisible());
              QVERIFY(!s.w->findChild<QPushButton *>(QStringLiteral("stationsKey"))->property("lit").toBool());
          }}},
        {"capture error: shown each time, logged once per ten minutes",
         {[](Studio &s) {
              emit s.w->hub()->captureError(QStringLiteral("Camera lost"));
              emit s.w->hub()->captureError(QStringLiteral("Camera lost"));
          },
          [](Studio &s) {
              QCOMPARE(s.status(), QStringLiteral("Camera lost"));
              // Two errors with the same text came at time 1000, yet one line is logged. Taking it
              // here empties the log for the next steps.
              QCOMPARE(s.logged(QStringLiteral("input:")), QStringList{"input: Camera lost"});
              // The clock goes from 1000 to 600000, which is 599 s after the logged error, so the
              // repeat is still held back.
              s.clock->advance(599000);
              emit s.w->hub()->captureError(QStringLiteral("Camera lost"));
              QCOMPARE(s.logged(QStringLiteral("input:")), QStringList{});
              // Now 601000, exactly 600 s after the logged error, and the line appears again. The
              // repeat at 599 s did not restart the ten minutes, or this one would be held back
              // too.
              s.clock->advance(1000);
              emit s.w->hub()->captureError(QStringLiteral("Camera lost"));
              QCOMPARE(s.logged(QStringLiteral("input:")), QStringList{"input: Camera lost"});
          }}},
        {"input notice: shown and logged",
         {[](Studio &s) { emit s.w->hub()->inputNotice(QStringLiteral("Camera back")); },
          [](Studio &s) {
              QCOMPARE(s.status(), QStringLiteral("Camera back"));
              QCOMPARE(s.logged(QStringLiteral("input:")), QStringList{"input: Camera back"});
          }}},
        {"thumbnail click: the scene into Preview",
         {[](Studio &s) { emit s.w->rundownArea()->sceneThumbnails().at(2)->clicked(); },
          [](Studio &s) { QCOMPARE(s.preview(), 2); }}},
        {"thumbnail cut: the scene on air",
         {[](Studio &s) { emit s.w->rundownArea()->sceneThumbnails().at(1)->cutClicked(); },
          [](Studio &s) { QCOMPARE(s.w->sceneState()->programSceneId(), s.ids[1]); }}},
        {"layout animation: stored",
         {[](Studio &s) { emit s.w->sceneKeys()->layoutKeysPanel()->animationChosen(750); },
          [](Studio &s) { QCOMPARE(s.db.setting(QStringLiteral("layout/animationMs")).toInt(), 750); }}},
        {"black background chosen",
         {[](Studio &s) { emit s.w->sceneKeys()->layoutKeysPanel()->blackBackgroundChosen(); },
          [](Studio &s) { QCOMPARE(s.w->videoLayouts()->layoutBackgroundColor(), QColor(Qt::black)); }}},
        {"control action: a scene into Preview",
         {[](Studio &s) {
              // The number in the action name counts from 1, so scene.preview.2 means S2, which is
              // row 1 in the check.
              emit s.w->findChild<ControlWindow *>()->actionTriggered(QStringLiteral("scene.preview.2"), 127);
          },
          [](Studio &s) { QCOMPARE(s.preview(), 1); }}},
        {"extra screen closed: its key goes off",
         {[](Studio &s) {
              // The key is switched on first, since a key that was off from the start would pass
              // the check without the signal doing anything.
              screenKey(*s.w, 2)->setChecked(true);
              emit qobject_cast<ExtraScreenWindow *>(s.w->workspace()->extraScreens().at(0))->closed();
          },
          [](Studio &s) { QVERIFY(!screenKey(*s.w, 2)->isChecked()); }}},
        {"colour effects without a scene in Preview: dropped",
         {[](Studio &s) {
              // Row -1 leaves Preview without a scene, so the effects have no target.
              s.w->rundown()->setCurrentRow(-1);
              SceneEffects effects;
              effects.brightness = 40;
              emit s.w->findChild<EffectsDialog *>()->effectsChanged(effects);
          },
          [](Studio &s) {
              // Goes through all the scenes, so effects that landed on some other scene, such as
              // the first, would be noticed. The expected value is the default of a fresh
              // SceneEffects.
              for (const Scene &scene : s.w->sceneState()->scenes())
                  QCOMPARE(scene.effects.brightness, SceneEffects{}.brightness);
          }}},
        {"colour effects: the scene in Preview takes them",
         {[](Studio &s) {
              // Chooses the last scene, so an answer that always changed the first one would fail
              // the check.
              s.w->rundown()->setCurrentRow(2);
              SceneEffects effects;
              effects.brightness = 40;
              emit s.w->findChild<EffectsDialog *>()->effectsChanged(effects);
          },
          [](Studio &s) { QCOMPARE(s.w->sceneState()->scenes().at(2).effects.brightness, 40); }}},
        {"a layer chosen in the sources window is marked on the preview monitor",
         {[](Studio &s) { emit s.w->sourcesWindow()->sourceSelected(0); },
          [](Studio &s) { QCOMPARE(s.w->previewMonitor()->selected(), 0); }}},
        {"fade lengths: filled as the menu opens, 0.25 s stores 250",
         {[](Studio &s) {
              QMenu *lengths = toolKey(*s.w, QStringLiteral("Fade"))->menu();
              // The menu gets its entries from this signal, so it is emitted before entry() looks
              // for one. Emitting it by hand does so without opening a popup that would wait for
              // the mouse.
              emit lengths->aboutToShow();
              QVERIFY(entry(lengths, QStringLiteral("1 s"))->isChecked()); // the stored 1000 ms
              entry(lengths, QStringLiteral("0.25 s"))->trigger();
          },
          [](Studio &s) {
              QCOMPARE(s.db.setting(QStringLiteral("transition/fadeMs")).toInt(), 250);
              QMenu *lengths = toolKey(*s.w, QStringLiteral("Fade"))->menu();
              // The check mark is set as the menu opens, so the menu must be filled again before
              // the new choice can be seen. Testing the old entry too shows that the mark moved
              // from 1 s to 0.25 s.
              emit lengths->aboutToShow();
              QVERIFY(entry(lengths, QStringLiteral("0.25 s"))->isChecked());
              QVERIFY(!entry(lengths, QStringLiteral("1 s"))->isChecked());
          }}},
        {"scene menu: Put in Preview",
         {[](Studio &s) { sceneMenuEntry(s, 2, QStringLiteral("Put in Preview")); },
          [](Studio &s) { QCOMPARE(s.preview(), 2); }}},
        {"scene menu: Cut to Program",
         {[](Studio &s) { sceneMenuEntry(s, 1, QStringLiteral("Cut to Program")); },
          [](Studio &s) { QCOMPARE(s.w->sceneState()->programSceneId(), s.ids[1]); }}},
        {"scene menu: Sources... of a row",
         {[](Studio &s) { sceneMenuEntry(s, 2, QStringLiteral("Sources...")); },
          [](Studio &s) {
              // Sources... first brings the clicked row into Preview, so the sources window opens
              // on that scene.
              QCOMPARE(s.preview(), 2);
              QVERIFY(s.w->sourcesWindow()->isVisible());
          }}},
        {"macros window edited: the list is stored",
         {[](Studio &s) { addLongMacro(s); },
          [](Studio &s) {
              QCOMPARE(s.w->macros()->macros().size(), 1);
              QCOMPARE(s.w->macros()->macros().first().key, QStringLiteral("Ctrl+Shift+G"));
              QCOMPARE(s.w->macros()->macros().first().steps.size(), 2);
              // Looks in the database as well as in the area's list, because an edit has to reach
              // both.
              QVERIFY(s.db.setting(QStringLiteral("macros")).toString().contains(QStringLiteral("Guest")));
          }}},
        {"macros window run: the macro runs and its window marks it",
         {[](Studio &s) { emit addLongMacro(s)->runRequested(0); },
          [](Studio &s) {
              // Waits with the event loop running, as the first step need not be done when
              // runRequested() returns. S3 is row 2.
              QTRY_COMPARE(s.preview(), 2);
              // The second step is still 5 s away, so macro 0 counts as running here. The area and
              // its window keep separate sets, and both must hold it.
              QVERIFY(s.w->macros()->runningMacros().contains(0));
              QCOMPARE(s.w->macros()->macrosWindow()->running(), QSet<int>{0});
              QVERIFY(s.w->macros()
                          ->macrosWindow()
                          ->findChild<QPushButton *>(QStringLiteral("stopAllMacros"))
                          ->isEnabled());
          }}},
        {"macros window stop: every macro stops and its mark goes",
         {[](Studio &s) {
              emit addLongMacro(s)->runRequested(0);
              emit s.w->macros()->macrosWindow()->stopRequested();
          },
          [](Studio &s) {
              QVERIFY(s.w->macros()->runningMacros().isEmpty());
              QVERIFY(s.w->macros()->macrosWindow()->running().isEmpty());
              // One line for the stop as a whole; a second one would fail the row.
              QCOMPARE(s.logged(QStringLiteral("Macros stopped")).size(), 1);
          }}},
        {"macros window shown: its choices come from the studio",
         {[](Studio &s) { s.w->macros()->macrosWindow()->show(); },
          [](Studio &s) {
              const MacrosWindow::Choices &c = s.w->macros()->macrosWindow()->choices();
              QCOMPARE(c.scenes.size(), 3);
              // Both halves of the pair are the scene's name.
              QCOMPARE(c.scenes.at(2), qMakePair(QStringLiteral("S3"), QStringLiteral("S3")));
              QCOMPARE(c.keys.size(), 49);
              // Maps a key already in use to the command that holds it, here Space to Cut.
              QCOMPARE(c.takenKeys.value(QStringLiteral("Space")), QStringLiteral("Cut"));
              QCOMPARE(c.channels.first().first, QStringLiteral("master"));
          }}},
        {"command menu: Macros... opens the macros window",
         {[](Studio &s) {
              QMenu *menu = s.w->commandMenu()->menu();
              entry(menu, QStringLiteral("Macros..."))->trigger();
              menu->close();
          },
          [](Studio &s) { QVERIFY(s.w->macros()->macrosWindow()->isVisible()); }}},
        {"a station speaks: shown, and the stations key lights",
         {[](Studio &s) { emit s.w->findChild<StationsWindow *>()->stationSpoke(QStringLiteral("Desk 2: ready")); },
          [](Studio &s) {
              QCOMPARE(s.status(), QStringLiteral("Desk 2: ready"));
              QVERIFY(s.w->findChild<QPushButton *>(QStringLiteral("stationsKey"))->property("lit").toBool());
          }}},
        {"diagnostics alert: shown, the key on air, and its click opens the alerts",
         {[](Studio &s) {
              // The text is passed without "Recording failure: ", which the status bar is expected
              // to put before it.
              s.w->findChild<DiagnosticsWindow *>()->addAlert(4, QStringLiteral("JORV ISO: Cam stopped"), {});
          },
          [](Studio &s) {
              auto *d = s.w->findChild<DiagnosticsWindow *>();
              auto *key = s.w->findChild<QPushButton *>(QStringLiteral("statsKey"));
              QCOMPARE(s.status(), QStringLiteral("Recording failure: JORV ISO: Cam stopped"));
              QVERIFY(key->styleSheet().contains(QStringLiteral("#c62828")));
              // With an unseen alert the click leads to the alerts tab and clears the red. The
              // next row clicks the same key without an alert and expects tab 0.
              key->click();
              QVERIFY(d->isVisible());
              QCOMPARE(d->currentTab(), DiagnosticsWindow::kAlertsTab);
              QVERIFY(key->styleSheet().isEmpty()); // seen
          }}},
        {"diagnostics key without alerts: the window opens where it was",
         {[](Studio &s) { s.w->findChild<QPushButton *>(QStringLiteral("statsKey"))->click(); },
          [](Studio &s) {
              auto *d = s.w->findChild<DiagnosticsWindow *>();
              QVERIFY(d->isVisible());
              QCOMPARE(d->currentTab(), 0);
          }}},
        {"engine pictures: kept by the diagnostics window only while it shows",
         {[](Studio &s) {
              auto *d = s.w->findChild<DiagnosticsWindow *>();
              // Gives the engine time to send pictures while the window is hidden. The null
              // picture afterwards then means that they were not kept, not that none had been due
              // yet.
              QTest::qWait(300);
              QVERIFY(d->programPicture().isNull());
              d->show();
          },
          [](Studio &s) {
              auto *d = s.w->findChild<DiagnosticsWindow *>();
              // The picture comes with a later engine frame, so this is polled, whereas hiding
              // must drop it at once and is checked directly.
              QTRY_VERIFY(!d->programPicture().isNull());
              d->hide();
              QVERIFY(d->programPicture().isNull());
          }}},
        {"surround format: logged as 7.1, 5.1 or stereo",
         {[](Studio &s) {
              auto *surround = s.w->findChild<SurroundWindow *>();
              // Sent in this order because the check compares the whole list, so the order of the
              // log lines counts: 8 channels give 7.1, 6 give 5.1 and 2 give stereo.
              for (int channels : {8, 6, 2})
                  emit surround->formatChanged(channels);
          },
          [](Studio &s) {
              QCOMPARE(s.logged(QStringLiteral("audio: Surround")),
                       (QStringList{"audio: Surround format: 7.1", "audio: Surround format: 5.1",
                                    "audio: Surround format: stereo"}));
          }}},
        {"a replay plays: the replay key on air until it ends",
         {[](Studio &s) { emit s.w->engine()->replayStateChanged(true); },
          [](Studio &s) {
              QPushButton *key = panelKey(*s.w, QStringLiteral("Replay"));
              QVERIFY(key->styleSheet().contains(QStringLiteral("#c62828")));
              // The end is signalled within the check, so that one row covers both edges: red
              // while the replay plays, no style of its own afterwards.
              emit s.w->engine()->replayStateChanged(false);
              QVERIFY(key->styleSheet().isEmpty());
          }}},
        {"the playlist runs: its key green until it stops",
         {[](Studio &s) { emit s.w->automation()->playlistWindow()->runningChanged(true); },
          [](Studio &s) {
              QPushButton *key = panelKey(*s.w, QStringLiteral("Playlist"));
              QVERIFY(key->styleSheet().contains(QStringLiteral("#2e7d32")));
              emit s.w->automation()->playlistWindow()->runningChanged(false);
              QVERIFY(key->styleSheet().isEmpty());
          }}},
        {"a CG page on air: the CG key on air",
         {[](Studio &s) {
              // Page 0 has to exist before cg.take can name it. A page is added just when the desk
              // has none.
              if (s.w->graphics()->cgWindow()->desk().pages().isEmpty())
                  s.w->graphics()->cgWindow()->desk().newPage(0);
              QCOMPARE(s.w->remote()->runRemoteAction(QStringLiteral("cg.take"), {{"index", 0}}), QString());
          },
          [](Studio &s) {
              auto *key = s.w->findChild<QPushButton *>(QStringLiteral("cgKey"));
              // Polled, since the key may change its colour some time after the action has
              // returned. The same holds for cg.off below.
              QTRY_VERIFY(key->styleSheet().contains(QStringLiteral("#c62828")));
              QCOMPARE(s.w->remote()->runRemoteAction(QStringLiteral("cg.off"), {}), QString());
              QTRY_VERIFY(key->styleSheet().isEmpty());
          }}},
        {"video call key: the guest menu below it",
         {[](Studio &s) {
              // The click further down opens a menu that blocks until it is closed, so the timer
              // must be started before it. It fires inside the menu's own event loop, notes the
              // entries and closes the menu, which lets click() return.
              QTimer::singleShot(100, s.w.get(), [&s] {
                  for (QMenu *menu : s.w->findChildren<QMenu *>())
                      if (menu->isVisible()) {
                          for (QAction *a : menu->actions())
                              s.menuSeen << a->text();
                          menu->close();
                      }
              });
              panelKey(*s.w, QStringLiteral("Pelmo"))->click();
          },
          [](Studio &s) {
              // Comes before first(), which must not be called on an empty list, and fails the row
              // if no menu was open when the timer fired.
              QVERIFY(!s.menuSeen.isEmpty());
              QCOMPARE(s.menuSeen.first(), QStringLiteral("Add a guest to the scene"));
          }}},
        {"help key: the help window on its start page",
         {[](Studio &s) { s.w->findChild<QPushButton *>(QStringLiteral("information"))->click(); },
          [](Studio &s) {
              auto *help = s.w->findChild<HelpWindow *>();
              QVERIFY(help->isVisible());
              QCOMPARE(help->currentAnchor(), QStringLiteral("start"));
          }}},
        {"live settings key: the destinations window opens",
         {[](Studio &s) { s.w->findChild<QPushButton *>(QStringLiteral("liveSettings"))->click(); },
          [](Studio &s) { QVERIFY(s.w->findChild<LiveWindow *>()->isVisible()); }}},
        {"record settings key: the settings on their recording page",
         {[](Studio &s) {
              // The dialog is modal like the guest menu, so it is read and closed from a timer
              // started before the click. The page number is kept as text because menuSeen is a
              // list of strings.
              QTimer::singleShot(100, s.w.get(), [&s] {
                  if (auto *dialog = s.w->findChild<SettingsDialog *>(); dialog && dialog->isVisible()) {
                      s.menuSeen << QString::number(dialog->page());
                      dialog->reject();
                  }
              });
              s.w->findChild<QPushButton *>(QStringLiteral("recordSettings"))->click();
          },
          [](Studio &s) { QCOMPARE(s.menuSeen, QStringList{QString::number(SettingsDialog::Recording)}); }}},
        {"a calendar event soon: shown",
         {[](Studio &s) {
              // The schedule window may be null, in which case nothing is emitted here and the
              // check reports it with its first QVERIFY.
              if (ScheduleWindow *schedule = s.w->automation()->scheduleWindow())
                  emit schedule->soon(QStringLiteral("News in 5 minutes"));
          },
          [](Studio &s) {
              QVERIFY(s.w->automation()->scheduleWindow());
              QCOMPARE(s.status(), QStringLiteral("News in 5 minutes"));
          }}},
    };
    return table;
}

} // namespace

// A single test function driven by the table. A new connection needs just another entry there, and
// Qt Test runs and reports it as a row of its own.
class TestMainWindowConnections : public QObject
{
    Q_OBJECT
private slots:
    void signalHasItsEffect_data()
    {
        QTest::addColumn<QString>("row");
        QStringList rows = connections().keys();
        // A QHash gives its keys in no fixed order, so they are sorted to keep the order of the
        // rows the same from run to run.
        rows.sort();
        for (const QString &row : rows)
            QTest::newRow(qPrintable(row)) << row;
    }
    void signalHasItsEffect()
    {
        QFETCH(QString, row);
        // A new studio for every row, destroyed at its end, so settings, macros and open windows
        // do not carry over to the next one.
        Studio s;
        // operator[] on a const QHash returns a copy, and binding it to a const reference keeps
        // that copy alive until the function ends.
        const Connection &c = connections()[row];
        // The event loop does not run between the two calls, so an effect that comes later must be
        // awaited in the check with QTRY_COMPARE or QTRY_VERIFY.
        c.emitSignal(s);
        c.check(s);
    }
};

QTEST_MAIN(TestMainWindowConnections)
#include "tst_mainwindowconnections.moc"
