// Driving the studio by text actions, typed control commands and macros,
// against a real studio database.
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxsections.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/loglines.h"
#include "tests/support/tempdatadir.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QMutex>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

// A database with numbered scenes for one test. Scene names count from 1 and rundown rows from 0,
// so "S1" is row 0 and "S2" is row 1. The tests finish their settings and macros here before they
// build a MainWindow, which reads them from the database as it starts.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    explicit Studio(int scenes)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        for (int i = 1; i <= scenes; ++i)
            db.addScene(QStringLiteral("S%1").arg(i));
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    // Replaces the whole stored list with a compact JSON array. The order matters: a macro's place
    // in the list is the index that runMacro() and runningMacros() use, while the text action
    // counts from 1, so "macro.1" runs index 0. Call it before the window is built; with a window
    // open, saveMacros() is the way to change the list.
    void storeMacros(const QList<Macro> &macros)
    {
        QJsonArray list;
        for (const Macro &m : macros)
            list.append(macroToJson(m));
        db.setSetting(QStringLiteral("macros"), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    }
};

// Builds a step for a macro or for a direct control command. waitMs is the pause before the step,
// counted from the step before it. seconds is the length of a fader glide, where 0 sets the gain
// at once. text and value are read according to kind: a scene, key or channel name, and a gain or
// graphic number.
MacroStep step(MacroStepKind kind, const QString &text, double value = 0, int waitMs = 0, double seconds = 0)
{
    MacroStep s;
    s.kind = int(kind);
    s.text = text;
    s.value = value;
    s.waitMs = waitMs;
    s.seconds = seconds;
    return s;
}

// Reads a channel's gain in dB from the desk's map. A key without an entry gives the default
// entry's value, not an error.
double gainOf(const MainWindow &w, const QString &key)
{
    return w.soundDesk()->channelGains().value(key).db;
}

} // namespace

// Control input enters by three doors here: runControlAction() with a text and a lever value from
// 0 to 127, the control window's actionTriggered signal, and runControlCommand() with a typed
// step. Macros run the same typed steps on a timeline, so what the command tests settle about
// names, limits and errors also applies to macro steps.
class TestMainWindowControl : public QObject
{
    Q_OBJECT
private slots:
    // The lever's 0 to 127 maps to the bar's 0 to 1000, rounded down: 64 * 1000 / 127 = 503.9
    // gives 503. Once the bar arrives at 1000 the direction turns over, so the lever's resting
    // place becomes the new start: 127 now reads as 0 and pulling back to 0 reads as 1000, which
    // turns the direction again.
    void leverDrivesTheTbarFromEitherEnd()
    {
        Studio s(2);
        MainWindow w(&s.db);
        auto *bar = w.findChild<QSlider *>(QStringLiteral("tBar"));
        QVERIFY(bar);
        w.sceneState()->selectRow(1);
        const QList<QPair<int, int>> pulls = {{0, 0}, {64, 503}, {127, 1000}, {127, 0}, {0, 1000}};
        // The direction after each pull. It changes on the third and the fifth pull, the two that
        // bring the bar to 1000.
        const QList<bool> reversedAfter = {false, false, true, true, false};
        for (qsizetype i = 0; i < pulls.size(); ++i) {
            w.macros()->runControlAction(QStringLiteral("tbar"), pulls[i].first);
            QCOMPARE(bar->value(), pulls[i].second);
            QCOMPARE(w.macros()->tbarReversed(), reversedAfter[i]);
        }
        // With the bar disabled the pull must do nothing. The bar's value alone cannot show that,
        // since an ordinary pull to 127 would also end at 1000; the direction can, because such a
        // pull would have turned it to reversed.
        bar->setEnabled(false);
        w.macros()->runControlAction(QStringLiteral("tbar"), 127);
        QCOMPARE(bar->value(), 1000);
        QCOMPARE(w.macros()->tbarReversed(), false);
    }

    void actionsByText()
    {
        Studio s(3);
        MainWindow w(&s.db);
        w.macros()->runControlAction(QStringLiteral("fader.master"), 64);
        // The lever spans 72 dB, from -60 to +12. 64 * 72 / 127 - 60 is about -23.72 dB, and the
        // full 127 gives exactly 12. The tolerance is for floating-point rounding.
        QVERIFY(std::abs(gainOf(w, QStringLiteral("master")) - (64.0 * 72 / 127 - 60)) < 1e-9);
        w.macros()->runControlAction(QStringLiteral("fader.master"), 127);
        QCOMPARE(gainOf(w, QStringLiteral("master")), 12.0);

        // Scene numbers in action texts count from 1, so 2 selects row 1.
        w.macros()->runControlAction(QStringLiteral("scene.preview.2"), 127);
        QCOMPARE(w.rundown()->currentRow(), 1);
        w.macros()->runControlAction(QStringLiteral("scene.preview.9"), 127); // beyond the scenes: nothing
        QCOMPARE(w.rundown()->currentRow(), 1);
        w.macros()->runControlAction(QStringLiteral("scene.preview.x"), 127); // not a number: no scene in Preview
        QCOMPARE(w.rundown()->currentRow(), -1);

        const qint64 before = w.sceneState()->programSceneId();
        // Numbers below and beyond the three scenes, text that is no number, a window command and
        // an unknown word all leave Program alone. This differs from Preview, where a text that is
        // no number clears the selection.
        for (const char *nothing : {"scene.program.0", "scene.program.x", "scene.program.4", "settings", "nothing"})
            w.macros()->runControlAction(QString::fromLatin1(nothing), 127);
        QCOMPARE(w.sceneState()->programSceneId(), before);
        w.macros()->runControlAction(QStringLiteral("scene.program.3"), 127);
        QCOMPARE(w.sceneState()->programSceneId(), w.sceneState()->scenes()[2].id);

        emit w.controlWindow()->actionTriggered(QStringLiteral("scene.preview.1"), 127); // a bound control
        QCOMPARE(w.rundown()->currentRow(), 0);

        // A command without a button runs through its key.
        QVERIFY(!w.shortcuts()->commandButtons().contains(QStringLiteral("clockOnAir")));
        // The command is a toggle, so the result is compared with the opposite of the state before
        // it.
        const bool clock = w.settingsArea()->settings().clockOnAir;
        w.macros()->runControlAction(QStringLiteral("clockOnAir"), 127);
        QCOMPARE(w.settingsArea()->settings().clockOnAir, !clock);

        // Virtual camera actions are not carried out by the macros area itself. It passes the full
        // action text on in a signal, which is what the spy catches.
        QSignalSpy camera(w.macros(), &MacrosArea::virtualCameraAction);
        w.macros()->runControlAction(QStringLiteral("vcam.zoomin"), 127);
        QCOMPARE(camera.count(), 1);
        QCOMPARE(camera[0][0].toString(), QStringLiteral("vcam.zoomin"));
    }

    void buttonActionsClickEnabledButtonsOnly()
    {
        Studio s(2);
        MainWindow w(&s.db);
        QAbstractButton *black = w.shortcuts()->commandButtons().value(QStringLiteral("ftb"));
        // value() gives a null pointer for an id that has no button, so the pointer is tested
        // before it is used.
        QVERIFY(black && !black->isChecked());
        emit w.controlWindow()->actionTriggered(QStringLiteral("ftb"), 127);
        QVERIFY(black->isChecked());
        // The key is already checked, and a click would uncheck it. Staying checked therefore
        // proves that no click came through.
        black->setEnabled(false);
        emit w.controlWindow()->actionTriggered(QStringLiteral("ftb"), 127);
        QVERIFY(black->isChecked()); // a disabled key is not clicked
        // Puts the second scene in Preview so that a cut would change Program. Otherwise an
        // unchanged Program could not show that the disabled key was skipped.
        w.sceneState()->selectRow(1);
        w.shortcuts()->commandButtons().value(QStringLiteral("cut"))->setEnabled(false);
        const qint64 before = w.sceneState()->programSceneId();
        emit w.controlWindow()->actionTriggered(QStringLiteral("cut"), 127);
        QCOMPARE(w.sceneState()->programSceneId(), before);
    }

    // An empty error means the command succeeded. Names travel in text, while graphic numbers
    // travel in value, as with 1205 and 99; -1 there takes all graphics off. The expected errors
    // are compared literally, so a reworded message has to be changed here as well.
    void controlCommands_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("scene to Preview") << int(MacroStepKind::SceneToPreview) << "S2" << 0.0 << "";
        QTest::newRow("no such scene") << int(MacroStepKind::SceneOnAir) << "S9" << 0.0 << "no scene named S9";
        QTest::newRow("the live key") << int(MacroStepKind::PressKey) << "live" << 0.0 << "unknown key live";
        QTest::newRow("a window key") << int(MacroStepKind::PressKey) << "settings" << 0.0 << "unknown key settings";
        QTest::newRow("a title on air") << int(MacroStepKind::GfxOnAir) << "" << 1205.0 << "";
        QTest::newRow("no graphic 99") << int(MacroStepKind::GfxOnAir) << "" << 99.0 << "unknown graphic 99";
        QTest::newRow("all GFX off") << int(MacroStepKind::GfxOff) << "" << -1.0 << "";
        QTest::newRow("no channel") << int(MacroStepKind::Fader) << "nobody" << 0.0 << "no mixer channel nobody";
        QTest::newRow("mute no channel") << int(MacroStepKind::Mute) << "nobody" << 1.0 << "unknown-channel";
        QTest::newRow("no snapshot") << int(MacroStepKind::Snapshot) << "evening" << 0.0 << "unknown-snapshot";
        // Written as a plain number because it is meant to match no known kind of step.
        QTest::newRow("kind 9") << 9 << "" << 0.0 << "unknown step";
    }
    void controlCommands()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, error);
        Studio s(2);
        MainWindow w(&s.db);
        // Puts a graphic on air first, so that the "all GFX off" row has something to take off and
        // its check cannot pass by itself.
        w.graphics()->gfxWindow()->takeItem(1000);
        MacroStep st = step(MacroStepKind(kind), text, value);
        // step() takes the enum, so the row's raw number is stored again here and 9 reaches the
        // command as 9, whatever integer type lies beneath the enum.
        st.kind = kind;
        QCOMPARE(w.macros()->runControlCommand(st, w.macros()->macroGeneration()), error);
        if (kind == int(MacroStepKind::SceneToPreview))
            QCOMPARE(w.rundown()->currentRow(), 1);
        // The row for graphic 99 has the same kind but expects an error, so the error decides
        // whether a title should be on air. The on-air item is looked up by the section that 1205
        // belongs to.
        if (kind == int(MacroStepKind::GfxOnAir) && error.isEmpty())
            QCOMPARE(w.graphics()->gfxWindow()->onAirItem(gfxSectionOf(1205)).type, 1205);
        if (kind == int(MacroStepKind::GfxOff))
            QVERIFY(!w.graphics()->gfxWindow()->anyOnAir());
    }

    // Fader steps are limited to the mixer's range: 20 becomes 12 and -80 becomes -60. Without
    // seconds the gain is set before the call returns, as the checks without any wait show.
    void faderStepsAndGlides()
    {
        Studio s(1);
        MainWindow w(&s.db);
        const int g = w.macros()->macroGeneration();
        QCOMPARE(w.macros()->runControlCommand(step(MacroStepKind::Fader, "master", 20), g), QString());
        QCOMPARE(gainOf(w, "master"), 12.0);
        QCOMPARE(w.macros()->runControlCommand(step(MacroStepKind::Fader, "master", -80), g), QString());
        QCOMPARE(gainOf(w, "master"), -60.0);
        // A glide starts from the channel's gain and reaches its target.
        QCOMPARE(w.macros()->runControlCommand(step(MacroStepKind::Fader, "master", 0, 0, 0.3), g), QString());
        // qWait() keeps the event loop running, which the glide needs to move. After 120 of 300 ms
        // it should be on its way from -60 to 0, but timers vary, so the check asks for a value
        // strictly between the ends.
        QTest::qWait(120);
        const double mid = gainOf(w, "master");
        QVERIFY2(mid > -60 && mid < 0, qPrintable(QString::number(mid)));
        QTRY_COMPARE_WITH_TIMEOUT(gainOf(w, "master"), 0.0, 2000);
    }

    // Follows one run through its signals. macroRunning is emitted once at the start and once at
    // the end, so a complete run makes two and a run that is started and then stopped makes two
    // more.
    void macrosRunTheirStepsOnce()
    {
        Studio s(4);
        Macro m;
        m.name = QStringLiteral("Opening");
        // The waits 0, 500, 0 and 300 put the steps at 0, 500, 500 and 800 ms. The last presses
        // "live", a key that control commands refuse as unknown; the run still goes on to its
        // normal end.
        m.steps = {step(MacroStepKind::SceneToPreview, "S1", 0, 0), step(MacroStepKind::SceneToPreview, "S2", 0, 500),
                   step(MacroStepKind::SceneToPreview, "S3", 0, 0), step(MacroStepKind::PressKey, "live", 0, 300)};
        s.storeMacros({m});
        MainWindow w(&s.db);
        QSignalSpy running(w.macros(), &MacrosArea::macroRunning);
        w.macros()->runControlAction(QStringLiteral("macro.1"), 0); // a release starts nothing
        QVERIFY(w.macros()->runningMacros().isEmpty());
        w.macros()->runControlAction(QStringLiteral("macro.1"), 127);
        w.macros()->runMacro(0); // already running: once
        QCOMPARE(running.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(w.rundown()->currentRow(), 0, 400);
        QTRY_COMPARE_WITH_TIMEOUT(w.rundown()->currentRow(), 2, 1500); // 500 ms: the second and third step
        // The third step is done but the fourth is still 300 ms away, so the macro must count as
        // running.
        QVERIFY(w.macros()->runningMacros().contains(0));
        QTRY_VERIFY_WITH_TIMEOUT(w.macros()->runningMacros().isEmpty(), 2000); // ends 60 ms after its last step
        QCOMPARE(running.count(), 2);
        QCOMPARE(running.last()[1].toBool(), false);
        w.macros()->runMacro(0); // after its end it runs again
        QCOMPARE(running.count(), 3);
        // Stopping reports the end before it returns: the count goes from 3 to 4 with no event
        // loop in between.
        w.macros()->stopMacros();
        QCOMPARE(running.count(), 4);
    }

    void macroKeysRunTheirMacro()
    {
        Studio s(2);
        // The macro without a key comes first, so the keyed one has index 1. A mix-up between a
        // key's position and its macro's index would then start the wrong macro.
        Macro plain, keyed;
        plain.name = QStringLiteral("No key");
        keyed.name = QStringLiteral("Keyed");
        keyed.key = QStringLiteral("Ctrl+Alt+M");
        keyed.steps = {step(MacroStepKind::SceneToPreview, "S2")};
        s.storeMacros({plain, keyed});
        MainWindow w(&s.db);
        const QList<QShortcut *> keys = w.findChildren<QShortcut *>();
        QShortcut *macroKey = nullptr;
        for (QShortcut *k : keys)
            if (k->key() == QKeySequence(QStringLiteral("Ctrl+Alt+M")))
                macroKey = k;
        QVERIFY(macroKey);
        // Emitting the signal stands in for the key press, so this test needs no shown or active
        // window.
        emit macroKey->activated();
        QVERIFY(w.macros()->runningMacros().contains(1));
        QTRY_COMPARE_WITH_TIMEOUT(w.rundown()->currentRow(), 1, 1000);
    }

    // Waits 0, 500, 0, 1000: the steps at 0, 500, 500 and 1500 ms, the end 60 ms after the last.
    void macroStepsAtTheSumOfTheWaits()
    {
        Studio s(4);
        Macro m;
        m.name = QStringLiteral("Timed");
        m.steps = {step(MacroStepKind::SceneToPreview, "S1", 0, 0), step(MacroStepKind::SceneToPreview, "S2", 0, 500),
                   step(MacroStepKind::SceneToPreview, "S3", 0, 0), step(MacroStepKind::SceneToPreview, "S4", 0, 1000)};
        s.storeMacros({m});
        MainWindow w(&s.db);
        // currentRowChanged is emitted only when the row really changes. Starting from the last
        // row makes the first step, to row 0, a visible change, and doing it before the connection
        // keeps this move out of the list.
        w.rundown()->setCurrentRow(3);
        QElapsedTimer clock;
        QList<QPair<int, qint64>> rows;
        qint64 endedAt = -1;
        connect(w.rundown(), &QListWidget::currentRowChanged, this, [&](int row) {
            rows.append({row, clock.elapsed()});
        });
        connect(w.macros(), &MacrosArea::macroRunning, this, [&](int, bool running) {
            if (!running)
                endedAt = clock.elapsed();
        });
        // Running sums of the waits: 0, 0 + 500, 500 + 0, 500 + 1000, and 60 ms more for the end.
        const qint64 expected[] = {0, 500, 500, 1500, 1560};
        // On a busy machine this thread's timers all fire late: each step is
        // judged against a timer of its own time set at the same moment.
        qint64 fired[5] = {-1, -1, -1, -1, -1};
        // The clock starts before the macro and before the comparison timers, so all recorded
        // times share one origin.
        clock.start();
        w.macros()->runMacro(0);
        for (int i = 0; i < 5; ++i)
            QTimer::singleShot(int(expected[i]), Qt::PreciseTimer, this,
                               [&fired, &clock, i] { fired[i] = clock.elapsed(); });
        // Both values stay at -1 until their event has happened. Waiting for the macro's end and
        // for the last comparison timer makes sure the limits below compare real times.
        QTRY_VERIFY_WITH_TIMEOUT(endedAt >= 0 && fired[4] >= 0, 10000);
        // Four changes for four steps: no step was dropped or run twice, and the loop below may
        // index the list.
        QCOMPARE(rows.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(rows[i].first, i);
            // A step may never be early, and may be up to 100 ms later than its own timer. If the
            // timer for the step at 1500 ms fires at 1620, a time from 1500 to 1719 passes.
            QVERIFY2(
                rows[i].second >= expected[i] && rows[i].second < fired[i] + 100,
                qPrintable(
                    QStringLiteral("step %1 at %2 ms, its timer at %3 ms").arg(i).arg(rows[i].second).arg(fired[i])));
        }
        QVERIFY2(endedAt >= expected[4] && endedAt < fired[4] + 100,
                 qPrintable(QStringLiteral("ended at %1 ms, its timer at %2 ms").arg(endedAt).arg(fired[4])));
    }

    // The choices offered when a macro is edited, including the map of keys already taken. The map
    // must reflect the user's own shortcuts, or a macro could be given a key that another command
    // uses.
    void macroChoices()
    {
        Studio s(2);
        // Moves Cut to another key and leaves Fade without one. It is stored before the window is
        // built, so the window starts with these shortcuts.
        s.db.setSetting(QStringLiteral("ui/shortcuts"), QStringLiteral("{\"cut\":\"Ctrl+Shift+X\",\"fade\":\"\"}"));
        MainWindow w(&s.db);
        const MacrosArea::MacroChoices c = w.macros()->macroChoices();
        QCOMPARE(c.scenes, (QStringList{"S1", "S2"}));
        QCOMPARE(c.commands.size(), 49); // the 50 outside "Windows", without "live"
        QCOMPARE(c.commands.first(), qMakePair(QStringLiteral("cut"), QStringLiteral("Cut")));
        for (const auto &[id, label] : c.commands)
            QVERIFY2(id != QLatin1String("live") && id != QLatin1String("settings"), qPrintable(id));
        QCOMPARE(c.channels.first().first, QStringLiteral("master"));
        QCOMPARE(c.snapshots.size(), 0);
        QCOMPARE(c.keys.value(QStringLiteral("Ctrl+Shift+X")), QStringLiteral("Cut")); // the user's key
        // Space is Cut's usual key. The user's key replaces it instead of being added, so Space is
        // free again.
        QVERIFY(!c.keys.contains(QStringLiteral("Space")));
        QVERIFY(!c.keys.contains(QStringLiteral("F"))); // emptied: Fade has no key
        QCOMPARE(c.keys.value(QStringLiteral("M")), QStringLiteral("Move"));
        QCOMPARE(c.keys.value(QStringLiteral("Ctrl+,")), QStringLiteral("Settings")); // window keys are taken too
        // The number keys count as taken for scenes that do not exist yet: this studio has two
        // scenes, but 3 and Ctrl+9 are still reserved.
        QCOMPARE(c.keys.value(QStringLiteral("3")), QStringLiteral("Scene 3 to Preview"));
        QCOMPARE(c.keys.value(QStringLiteral("Ctrl+9")), QStringLiteral("Scene 9 on air"));
        QCOMPARE(c.keys.value(QStringLiteral("F1")), QStringLiteral("Information"));
    }

    void macroKeysSkipTakenKeys()
    {
        Studio s(2);
        // The single step waits five seconds, so a started macro stays in runningMacros() and
        // shows which one a key started, without its step interfering during the test.
        const auto keyed = [](const QString &name, const QString &key) {
            Macro m;
            m.name = name;
            m.key = key;
            m.steps = {step(MacroStepKind::SceneToPreview, "S1", 0, 5000)}; // stays running
            return m;
        };
        // Index 0 asks for a key that a command owns; indexes 1 and 2 ask for the same free key.
        s.storeMacros({keyed("On Space", "Space"), keyed("First", "Ctrl+Shift+1"), keyed("Second", "Ctrl+Shift+1")});
        MainWindow w(&s.db);
        w.show();
        w.activateWindow();
        // Real key events are used here, and a QShortcut responds only when its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Puts the second scene in Preview so that Cut, run by Space, has a different scene to
        // bring to Program.
        w.sceneState()->selectRow(1);
        QTest::keyClick(&w, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.macros()->runningMacros(), QSet<int>{1}); // of two macros with one key, the earlier
        const qint64 before = w.sceneState()->programSceneId();
        QTest::keyClick(&w, Qt::Key_Space);
        QVERIFY(!w.macros()->runningMacros().contains(0)); // Space stays Cut's
        QTRY_VERIFY(w.sceneState()->programSceneId() != before);
        w.macros()->stopMacros();
    }

    // Deleting a macro stores the shorter list; the later macro's key now runs its new index.
    void savedMacrosMoveTheirKeys()
    {
        Studio s(2);
        const auto keyed = [](const QString &name, const QString &key) {
            Macro m;
            m.name = name;
            m.key = key;
            m.steps = {step(MacroStepKind::SceneToPreview, "S1", 0, 5000)};
            return m;
        };
        MainWindow w(&s.db);
        // Saved through the running window, not through the database as in the other tests, so the
        // shortcuts have to be renewed while the window lives.
        w.macros()->saveMacros({keyed("One", "Ctrl+Alt+1"), keyed("Two", "Ctrl+Alt+2")});
        // "Two" moves from index 1 to index 0. A shortcut that kept the old index would point past
        // the end of the list.
        w.macros()->saveMacros({keyed("Two", "Ctrl+Alt+2")});
        QCOMPARE(w.macros()->macros().size(), 1);
        QShortcut *two = nullptr;
        int keysOfMacros = 0;
        // No event loop runs between the save and this search, so an old shortcut that was merely
        // marked for later deletion would still be found with its key.
        for (QShortcut *k : w.findChildren<QShortcut *>()) {
            if (k->key() == QKeySequence(QStringLiteral("Ctrl+Alt+2")))
                two = k;
            if (k->key() == QKeySequence(QStringLiteral("Ctrl+Alt+1")))
                ++keysOfMacros;
        }
        QCOMPARE(keysOfMacros, 0); // the deleted macro's key is gone
        QVERIFY(two);
        emit two->activated();
        QCOMPARE(w.macros()->runningMacros(), QSet<int>{0});
        w.macros()->stopMacros();
    }

    void macroLogsFailuresAndOneStop()
    {
        Studio s(2);
        Macro m;
        m.name = QStringLiteral("Mixed");
        // The first step fails at once, the second shows that the run went on, and the third waits
        // five seconds so that the first stopMacros() still has a run to stop.
        m.steps = {step(MacroStepKind::SceneToPreview, "Nowhere"), step(MacroStepKind::SceneToPreview, "S2", 0, 100),
                   step(MacroStepKind::SceneToPreview, "S1", 0, 5000)};
        s.storeMacros({m});
        MainWindow w(&s.db);
        testsupport::LogLines log;
        w.macros()->runMacro(0);
        QTRY_COMPARE_WITH_TIMEOUT(w.rundown()->currentRow(), 1, 1000); // the failure did not stop the run
        w.macros()->stopMacros();
        w.macros()->stopMacros(); // nothing runs any more: no second entry
        // The filter matches the start of "Macros stopped" as well as the lines of the single
        // macro, so an extra entry of either sort would make the lists differ.
        const QStringList lines = log.taken().filter(QStringLiteral("studio: Macro"));
        QCOMPARE(lines,
                 (QStringList{"studio: Macro: Mixed", "studio: Macro Mixed: no scene named Nowhere",
                              "studio: Macros stopped"}));
    }

    // On a fake clock: half the glide's time gives half its way; a stop keeps it there.
    void glideFollowsTheStudioClock()
    {
        // The context is declared before the window, so it outlives the window that points to it.
        // The test keeps its own share of the clock to move it on by hand.
        Studio s(2);
        StudioContext context;
        auto clock = std::make_shared<ManualClock>(1000);
        context.setClock(clock);
        Macro m;
        m.name = QStringLiteral("Down");
        m.steps = {step(MacroStepKind::Fader, "master", -40, 0, 1)};
        s.storeMacros({m});
        MainWindow w(&s.db, &context);
        w.soundDesk()->setChannelGain(QStringLiteral("master"), 0, false);
        w.macros()->runMacro(0);
        // Real time passes while the studio's clock stays at 1000. A glide that measured real time
        // would have moved away from 0 by now.
        QTest::qWait(100); // the step starts and ticks, the studio's clock stands still
        QCOMPARE(gainOf(w, "master"), 0.0);
        clock->advance(500);
        // Half of the one-second glide from 0 to -40 is -20. The gain changes at the next real
        // tick after the clock has moved, hence the waiting check.
        QTRY_COMPARE_WITH_TIMEOUT(gainOf(w, "master"), -20.0, 1000);
        w.macros()->stopMacros();
        // The clock now stands at the glide's full time, so a glide that was still alive would end
        // at -40.
        clock->advance(500);
        QTest::qWait(100);
        QCOMPARE(gainOf(w, "master"), -20.0);
    }

    void stopLeavesAGlideWhereItGot()
    {
        Studio s(2);
        Macro m;
        m.name = QStringLiteral("Fade");
        // After 200 ms a five-second glide from -40 to 12 has gone about 4 percent of its 52 dB,
        // to roughly -38. The scene step is due at 400 ms, so the stop falls before it and in the
        // middle of the glide.
        m.steps = {step(MacroStepKind::Fader, "master", 12, 0, 5), step(MacroStepKind::SceneToPreview, "S2", 0, 400)};
        s.storeMacros({m});
        MainWindow w(&s.db);
        w.macros()->runControlCommand(step(MacroStepKind::Fader, "master", -40), w.macros()->macroGeneration());
        w.macros()->runMacro(0);
        QTest::qWait(200);
        w.macros()->stopMacros();
        const double reached = gainOf(w, "master");
        QVERIFY(reached > -40 && reached < 12);
        // Waits until about 600 ms after the start, past the moment when the second step was due,
        // so both the glide and the step have had time to show themselves.
        QTest::qWait(400);
        QCOMPARE(gainOf(w, "master"), reached);
        QVERIFY(w.rundown()->currentRow() != 1); // the later step never ran
        QVERIFY(w.macros()->runningMacros().isEmpty());
    }
};

QTEST_MAIN(TestMainWindowControl)
#include "tst_mainwindowcontrol.moc"
