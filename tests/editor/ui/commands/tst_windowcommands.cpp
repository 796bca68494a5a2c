// The window's commands: running by id through entry, menu and timeline
// table; every tool kind; the magnetic and locked timeline; repeated small
// edits as one undo step; the keyboard dialog's save round trip.
#include "tests/editor/ui/windowfixture.h"

#include "editor/library/effectslibrary.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/help/keyboarddialog.h"
#include "editor/ui/panels/qualitypanel.h"
#include "editor/ui/panels/subtitlepanel.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QTest>
#include <QTimer>

using namespace editor;
using namespace testsupport;

namespace {

// Clips on V1 with a gap, one on V2 and one sound clip on A1.
Project spread(int32_t *first = nullptr)
{
    // V1 holds 0 to 50 and 80 to 130 with a gap between them, V2 holds 10 to 40 and A1 holds 0 to
    // 40. The playhead values in the tests rely on these places, and from frame 130 on there is no
    // clip at all.
    Project p;
    const int32_t m = addFile(p, 1000);
    const int32_t a = put(p, m, V1, 0, 50, 100);
    put(p, m, V1, 80, 50, 300);
    put(p, m, V2, 10, 30, 500);
    put(p, m, A1, 0, 40, 700);
    if (first)
        *first = a;
    return p;
}

} // namespace

// Each test builds its own WindowFixture. Its now is the clock that decides whether edits merge,
// and open() gives a window that reads the stored settings again, which tells apart what is kept
// between sessions and what is not.
class TstWindowCommands : public QObject
{
    Q_OBJECT
private slots:
    void runCommandFallsThrough();
    void timelineTableHoldsEveryMontageId();
    void tools_data();
    void tools();
    void toolKeysOpenTheirPlace_data();
    void toolKeysOpenTheirPlace();
    void magneticAndLock();
    void repeatsMerge_data();
    void repeatsMerge();
    void keyboardDialogRoundTrip();
    void subtitleAndQualityCommands();
    void playingAndSceneKeysSayWhy_data();
    void playingAndSceneKeysSayWhy();
};

// An id is looked up in a fixed order: the entry's own action, then the entry's menu action, then
// the timeline table. Each part below uses an id that only one of these can serve.
void TstWindowCommands::runCommandFallsThrough()
{
    WindowFixture f;
    f.w().undoArea()->commit(spread(), QStringLiteral("Start"));
    // An entry with an action.
    f.w().panels()->timeline()->setPlayhead(12, false);
    f.w().runCommand(QStringLiteral("markIn"));
    QCOMPARE(f.w().undoArea()->project().markIn, qint64(12));
    // An entry carried by a menu action: its trigger runs.
    const EditorCommand *save = f.w().commandsArea()->command(QStringLiteral("save"));
    // If this entry had an action of its own, that would run first and the menu route would go
    // untested.
    QVERIFY(save && save->menuAction && !save->action);
    int triggered = 0;
    connect(save->menuAction, &QAction::triggered, this, [&triggered] { ++triggered; });
    // An empty answer gives the save no file name to write to.
    f.saveAnswer.clear();
    f.w().runCommand(QStringLiteral("save"));
    QCOMPARE(triggered, 1);
    // No entry: the timeline table.
    const int steps = f.w().undoArea()->history().undoCount();
    // Shows that no entry exists, so the new undo step can only come from the table.
    QVERIFY(!f.w().commandsArea()->command(QStringLiteral("videoTrack")));
    f.w().runCommand(QStringLiteral("videoTrack"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    // Unknown ids change nothing.
    const Project before = f.w().undoArea()->project();
    f.w().runCommand(QStringLiteral("noSuchId"));
    // The unknown id is also given straight to the table, because the window's own lookup could
    // stop it earlier.
    f.w().timelineCommandsArea()->run(QStringLiteral("noSuchId"));
    QVERIFY(f.w().undoArea()->project() == before);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
}

void TstWindowCommands::timelineTableHoldsEveryMontageId()
{
    WindowFixture f;
    // Every command listed under Montage must have a function in the timeline table, or its menu
    // item and key would do nothing.
    int montage = 0;
    for (const EditorCommand &c : f.w().commandsArea()->commands()) {
        if (c.group != QLatin1String("Montage"))
            continue;
        ++montage;
        QVERIFY2(f.w().timelineCommandsArea()->table().contains(c.id), qPrintable(c.id));
    }
    // The exact count catches a command that drops out of the list or changes its group. Adding or
    // removing a Montage command means changing this number too.
    QCOMPARE(montage, 87);
    for (const char *id : {"videoTrack", "audioTrack", "magnetic", "lockTimeline"})
        QVERIFY(f.w().timelineCommandsArea()->table().contains(QLatin1String(id)));
    // The catalogue's ids are all known to the window.
    for (const char *id : {"videoTrack", "audioTrack", "multicam", "nest", "toolRipple", "toolRoll", "toolSlip",
                           "toolSlide", "toolBlade", "cutAll", "trimEditor", "shuttleForward", "shuttleBack",
                           "proxyAll", "stepForward", "stepBack", "markIn", "markOut", "detectScenes", "syncSound",
                           "lockTimeline", "speed", "speedRamp", "opticalFlow", "freeze", "autoWhiteBalance",
                           "nodeGrade", "isolateDialogue", "voiceOver", "enhanceVoice", "graphicsDesigner",
                           "motionKit", "transitionEditor"})
        QVERIFY2(f.w().commandsArea()->hasCommand(QLatin1String(id)), id);
}

void TstWindowCommands::tools_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("selectV2");
    QTest::addColumn<qint64>("playhead");
    QTest::addColumn<QString>("status");
    // In this column an empty name means no dock is checked, and in the next one 0 means the
    // selection is not checked.
    QTest::addColumn<QString>("shownDock");
    QTest::addColumn<int>("selectedTrack");

    const QString needClip =
        QStringLiteral("Put a clip on the timeline and select it (or move the playhead onto it), then choose the tool");
    const QString needSound = QStringLiteral(
        "Put a sound clip on the timeline and select it (or move the playhead onto it), then choose the tool");
    // The part before the colon picks the kind of tool, and the rest is its argument. This kind
    // passes the argument on as a command id.
    QTest::newRow("cmd") << "cmd:markOut" << false << qint64(0) << "Mark Out" << "" << 0;
    QTest::newRow("open") << "open:review" << false << qint64(0) << "" << "review" << 0;
    // An unknown place is passed over without a message.
    QTest::newRow("open unknown") << "open:nothing" << false << qint64(0) << "" << "" << 0;
    QTest::newRow("lib") << "lib:Blur" << false << qint64(0) << "" << "effects" << 0;
    QTest::newRow("trans without catalogue") << "trans:dissolve" << false << qint64(0) << "" << "" << 0;
    // The playhead at 900 is past the last clip, so only the selection can supply the V2 clip.
    QTest::newRow("fx on the selected clip") << "fx:Colour" << true << qint64(900) << "" << "effects" << V2;
    // Frame 20 lies in the V1 clip and in the V2 clip, and the higher video track wins.
    QTest::newRow("fx under the playhead") << "fx:Colour" << false << qint64(20) << "" << "effects" << V2;
    QTest::newRow("fx without a clip") << "fx:Colour" << false << qint64(900) << needClip << "" << 0;
    // The selected V2 clip has the wrong kind for a sound group, so the A1 clip under the playhead
    // is taken and becomes the selection.
    QTest::newRow("sound fx takes a sound clip") << "fx:Sound" << true << qint64(20) << "" << "effects" << A1;
    QTest::newRow("sound fx without one") << "fx:Audio effects" << false << qint64(600) << needSound << "" << 0;
    // At frame 90 only the second V1 clip, 80 to 130, is under the playhead.
    QTest::newRow("tool") << "tool:stabilize" << false << qint64(90) << "" << "effects" << V1;
    QTest::newRow("tool without a clip") << "tool:stabilize" << false << qint64(900) << needClip << "" << 0;
}

void TstWindowCommands::tools()
{
    QFETCH(QString, key);
    QFETCH(bool, selectV2);
    QFETCH(qint64, playhead);
    QFETCH(QString, status);
    QFETCH(QString, shownDock);
    QFETCH(int, selectedTrack);
    WindowFixture f;
    f.w().undoArea()->commit(spread(), QStringLiteral("Start"));
    // All docks start hidden, so one that is visible afterwards was shown by the tool.
    for (QDockWidget *d : f.w().layoutsArea()->dockList())
        d->hide();
    // Clears what the commit or the start left in the status line, since several rows expect it to
    // stay empty.
    f.w().bars()->showStatus(QString());
    f.w().panels()->timeline()->setPlayhead(playhead, false);
    if (selectV2)
        f.w().panels()->timeline()->setSelection({f.w().undoArea()->project().clipsOnTrack(V2).constFirst()->id});
    f.w().tools()->runTool(key);
    QCOMPARE(f.w().bars()->statusText(), status);
    for (QDockWidget *d : f.w().layoutsArea()->dockList()) {
        // isVisibleTo asks whether the dock would show along with the window, so the answer does
        // not depend on the window itself being on screen.
        if (d->objectName() == shownDock)
            QVERIFY2(d->isVisibleTo(&f.w()), qPrintable(shownDock));
    }
    if (selectedTrack != 0) {
        const QSet<int32_t> sel = f.w().panels()->timeline()->selection();
        // The size is checked first, because the next line reads the first element and an empty
        // set has none.
        QCOMPARE(sel.size(), 1);
        QCOMPARE(f.w().undoArea()->project().clip(*sel.cbegin())->track, selectedTrack);
    }
}

void TstWindowCommands::toolKeysOpenTheirPlace_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("folder");
    QTest::newRow("an effect group") << "fx:Masks" << "Masks" << "";
    QTest::newRow("another group") << "fx:Lens correction" << "Lens correction" << "";
    QTest::newRow("an advanced tool") << "tool:stabilize" << "Advanced colour and VFX" << "";
    QTest::newRow("a folder of the controls' library") << "lib:titles" << "" << "titles";
    QTest::newRow("a folder of the presets") << "presets:designs" << "" << "designs";
}

void TstWindowCommands::toolKeysOpenTheirPlace()
{
    QFETCH(QString, key);
    QFETCH(QString, group);
    QFETCH(QString, folder);
    WindowFixture f;
    f.w().undoArea()->commit(spread(), QStringLiteral("Start"));
    const int32_t clip = f.w().undoArea()->project().clipsOnTrack(V2).constFirst()->id;
    f.w().panels()->timeline()->setSelection({clip});
    auto *controls = f.w().findChild<EffectControls *>();
    QVERIFY(controls);
    // The group is folded beforehand, so finding it open later proves that the tool opened it.
    if (!group.isEmpty()) {
        controls->setGroupFolded(group, true);
        QVERIFY(controls->isGroupFolded(group));
    }
    f.w().tools()->runTool(key);
    // Gives the event loop a turn, so that work the tool has queued is done before the checks.
    QTest::qWait(1);
    QCoreApplication::processEvents();
    if (!group.isEmpty()) {
        QVERIFY2(!controls->isGroupFolded(group), qPrintable(group));
        // Opening a group must leave the user's selection as it was.
        QCOMPARE(f.w().panels()->timeline()->selection(), QSet<int32_t>{clip});
        QVERIFY(f.w().layoutsArea()->dock(QStringLiteral("effects"))->isVisibleTo(&f.w()));
        return;
    }
    // The window holds more than one effects library. Mode 1 is the one for presets and mode 0 the
    // one inside the controls, so the right one is found by its mode.
    const bool presets = key.startsWith(QLatin1String("presets:"));
    EffectsLibrary *library = nullptr;
    for (EffectsLibrary *l : f.w().findChildren<EffectsLibrary *>()) {
        if (l->mode() == (presets ? 1 : 0))
            library = l;
    }
    QVERIFY(library);
    QCOMPARE(library->currentFolder(), folder);
    if (presets)
        QVERIFY(f.w().layoutsArea()->isPresetsMode());
    else
        QVERIFY(controls->showsLibrary());
}

void TstWindowCommands::magneticAndLock()
{
    WindowFixture f;
    f.w().undoArea()->commit(spread(), QStringLiteral("Start"));
    const int steps = f.w().undoArea()->history().undoCount();
    f.w().runCommand(QStringLiteral("magnetic"));
    QVERIFY(f.w().isMagnetic());
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    // The gap from 50 to 80 closes, so the second clip moves from 80 to 50. Switching on and
    // closing up are one undo step together.
    QCOMPARE(f.w().undoArea()->project().clipsOnTrack(V1).at(1)->start, qint64(50));
    QVERIFY(f.w().editorSettings().value(QStringLiteral("timeline/magnetic")).toBool());
    QCOMPARE(f.w().bars()->statusText(),
             QStringLiteral("Magnetic timeline: after every edit the clips close up, no gap is left"));
    // Off and on again without gaps: no further step.
    f.w().runCommand(QStringLiteral("magnetic"));
    QVERIFY(!f.w().editorSettings().value(QStringLiteral("timeline/magnetic")).toBool());
    f.w().runCommand(QStringLiteral("magnetic"));
    // The clips already touch, so switching on again changes nothing in the project and must not
    // leave an empty undo step.
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    f.open();
    // The magnetic state comes back from the settings in the window opened again.
    QVERIFY(f.w().isMagnetic());
    f.w().undoArea()->commit(spread(), QStringLiteral("Start"));
    QVERIFY(!f.w().undoArea()->project().clips.isEmpty());

    f.w().runCommand(QStringLiteral("lockTimeline"));
    QVERIFY(f.w().undoArea()->isTimelineLocked());
    QCOMPARE(f.w().bars()->statusText(),
             QStringLiteral("The timeline is locked: the cut cannot change; effects, colour and sound still can"));
    // Unlike the magnetic state, the lock is not stored, and the end of this test finds the
    // reopened window unlocked.
    QVERIFY(!f.w().editorSettings().contains(QStringLiteral("timeline/lockTimeline")));
    // Locked, the montage edits leave the cut alone.
    const Project locked = f.w().undoArea()->project();
    // With a clip selected each edit has a target, so it is the lock that stops it and not a
    // missing clip.
    f.w().panels()->timeline()->setSelection({f.w().undoArea()->project().clips.first().id});
    for (const char *id : {"nudgeRight", "trimEndShorter", "rippleDelete", "duplicate"})
        f.w().runCommand(QLatin1String(id));
    QVERIFY(f.w().undoArea()->project().sameCut(locked));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("The timeline is locked; unlock it to change the cut"));
    f.open();
    QVERIFY(!f.w().undoArea()->isTimelineLocked());
}

void TstWindowCommands::repeatsMerge_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("select");
    for (const char *id : {"nudgeRight", "nudgeLeft", "trimEndShorter", "trimStartLater", "trimEndLonger",
                           "slipLater", "slipEarlier", "slideLater"})
        QTest::newRow(id) << QString::fromLatin1(id) << true;
    // This one depends on the playhead and not on a clip, so nothing is selected.
    QTest::newRow("markIn") << QStringLiteral("markIn") << false;
}

// Repeats of one edit in quick succession become one undo step, and a pause starts a new one.
void TstWindowCommands::repeatsMerge()
{
    QFETCH(QString, id);
    QFETCH(bool, select);
    WindowFixture f;
    Project p;
    const int32_t m = addFile(p, 1000);
    put(p, m, V1, 100, 50, 100);
    // The middle clip has 50 free frames on each side and plenty of source before and after it, so
    // three repeats in either direction meet no neighbour and no end of the file.
    const int32_t middle = put(p, m, V1, 200, 50, 300);
    put(p, m, V1, 300, 50, 500);
    f.w().undoArea()->commit(p, QStringLiteral("Start"));
    if (select)
        f.w().panels()->timeline()->setSelection({middle});
    const int steps = f.w().undoArea()->history().undoCount();
    for (int i = 0; i < 3; ++i) {
        // The playhead moves on every pass. Otherwise a second markIn would set the same frame and
        // change nothing.
        f.w().panels()->timeline()->setPlayhead(210 + i, false);
        f.w().runCommand(id);
        // Passes 600 apart must merge. After the loop another 1600 is added, so the fourth run
        // comes 2200 after the third and must start its own step.
        f.now += 600;
    }
    // Guards against edits that do nothing, which would also leave few undo steps.
    QVERIFY(f.w().undoArea()->project() != p);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    const Project merged = f.w().undoArea()->project();
    f.now += 1600;
    f.w().panels()->timeline()->setPlayhead(230, false);
    f.w().runCommand(id);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 2);
    // The first undo takes back the fourth run alone, and the second takes back the three merged
    // ones at once.
    f.w().undoArea()->undo();
    QVERIFY(f.w().undoArea()->project() == merged);
    f.w().undoArea()->undo();
    QVERIFY(f.w().undoArea()->project() == p);
}

void TstWindowCommands::keyboardDialogRoundTrip()
{
    WindowFixture f;
    const QKeySequence chosen(QStringLiteral("Ctrl+Alt+9"));
    // The dialog is modal and holds up the caller, so the answer is queued before the dialog opens
    // and runs inside the dialog's own event loop. The inner lambda copies act, because it runs
    // after answer has returned. What act itself refers to must live until saveKeyboardShortcuts
    // comes back.
    const auto answer = [](std::function<void(KeyboardDialog *)> act) {
        QTimer::singleShot(0, [act] {
            auto *dialog = qobject_cast<KeyboardDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            act(dialog);
        });
    };
    answer([&](KeyboardDialog *d) {
        d->assignKey(QStringLiteral("toolBlade"), chosen, false);
        d->accept();
    });
    f.w().saveKeyboardShortcuts();
    QCOMPARE(f.w().commandsArea()->keysFor(QStringLiteral("toolBlade")), QList<QKeySequence>{chosen});
    // The setting is stored as readable text under the command's id.
    QCOMPARE(f.w().editorSettings().value(QStringLiteral("keyboard/toolBlade")).toString(),
             QStringLiteral("Ctrl+Alt+9"));
    QVERIFY(f.w().commandsArea()->commandHasKey(QStringLiteral("toolBlade"), chosen));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Keyboard shortcuts saved"));
    // Cancel stores nothing.
    answer([&](KeyboardDialog *d) {
        d->assignKey(QStringLiteral("toolBlade"), QKeySequence(QStringLiteral("F9")), false);
        d->reject();
    });
    f.w().saveKeyboardShortcuts();
    // The key from the first round is still in force, so the F9 given before the cancel went
    // nowhere.
    QCOMPARE(f.w().commandsArea()->keysFor(QStringLiteral("toolBlade")), QList<QKeySequence>{chosen});
    // Back to the defaults: the setting goes.
    answer([&](KeyboardDialog *d) {
        d->restoreAllDefaults();
        d->accept();
    });
    f.w().saveKeyboardShortcuts();
    // A command back on its default has no stored entry at all, rather than one that repeats the
    // default.
    QVERIFY(!f.w().editorSettings().contains(QStringLiteral("keyboard/toolBlade")));
    QCOMPARE(f.w().commandsArea()->keysFor(QStringLiteral("toolBlade")), QList<QKeySequence>{QKeySequence(QStringLiteral("B"))});
}

// Each row is either a key that starts playing or one that does nothing and says why. A command
// that does nothing without a word would look broken to the user.
void TstWindowCommands::playingAndSceneKeysSayWhy_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("clips");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("notice"); // empty: the transport runs
    QTest::newRow("play an empty timeline") << "shuttleForward" << false << false << "The timeline is empty";
    // The playhead of a fresh window is at frame 0, so there is nothing to play backwards.
    QTest::newRow("play backwards at the start")
        << "shuttleBack" << true << false << "The playhead is at the start";
    QTest::newRow("play") << "shuttleForward" << true << false << QString();
    QTest::newRow("stop with nothing playing") << "shuttleStop" << true << false << "Nothing is playing";
    QTest::newRow("scenes of an empty timeline") << "detectScenes" << false << false << "The timeline is empty";
    // The timeline has clips here, so the message is about the selection and not about an empty
    // timeline.
    QTest::newRow("scenes, nothing selected") << "detectScenesMark" << true << false << "Select a clip first";
    // The clips' file cannot be read: no shot change is found.
    QTest::newRow("scenes, none found")
        << "detectScenes" << true << true << "No shot change found in the selected clips";
}

void TstWindowCommands::playingAndSceneKeysSayWhy()
{
    QFETCH(QString, id);
    QFETCH(bool, clips);
    QFETCH(bool, select);
    QFETCH(QString, notice);
    WindowFixture f;
    int32_t first = 0;
    if (clips)
        f.w().undoArea()->commit(spread(&first), QStringLiteral("Start"));
    if (select)
        f.w().panels()->timeline()->setSelection({first});
    const int steps = f.w().undoArea()->history().undoCount();
    // The row that plays expects an empty status line, so an older message must not remain.
    f.w().bars()->showStatus(QString());
    f.w().runCommand(id);
    QCOMPARE(f.w().bars()->statusText(), notice);
    // The transport runs exactly when there is no notice.
    QCOMPARE(f.w().monitorsArea()->isShuttling(), notice.isEmpty());
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps);
    // Stops the row that is playing before the fixture closes the window.
    f.w().runCommand(QStringLiteral("shuttleStop"));
}

// The macro needs only the class declaration, so the body of the last test can follow it.
QTEST_MAIN(TstWindowCommands)
// "addSubtitle" adds a two-second cue at the playhead as one step; "qualityRun"
// checks a copy of the project as it is.
void TstWindowCommands::subtitleAndQualityCommands()
{
    WindowFixture f;
    QDockWidget *subtitles = f.w().layoutsArea()->dock(QStringLiteral("subtitles"));
    // The dock is hidden first, so that its being visible below is the work of the command.
    subtitles->hide();
    const int before = f.w().undoArea()->history().undoCount();
    f.w().runCommand(QStringLiteral("addSubtitle"));
    QVERIFY(subtitles->isVisibleTo(&f.w()));
    QCOMPARE(f.w().undoArea()->history().undoCount(), before); // no subtitle track yet

    Project p;
    put(p, addFile(p, 500), V1, 0, 200);
    const int32_t track = p.addSubtitleTrack(QStringLiteral("EN"), QStringLiteral("en"));
    // The one cue leaves 40 free frames after frame 20, less than the two seconds a new cue would
    // take.
    p.subtitles.last().cues = {{60, 100, QStringLiteral("Later"), -1}};
    f.w().undoArea()->commit(p, QStringLiteral("Subtitles"));
    // Reads the project anew on each call, so it can be used after every edit and undo.
    const auto cues = [&f] {
        QStringList out;
        for (const SubtitleCue &c : f.w().undoArea()->project().subtitles.constFirst().cues)
            out << QStringLiteral("%1-%2 %3").arg(c.start).arg(c.end).arg(c.text);
        return out;
    };
    f.w().panels()->timeline()->setPlayhead(20, false);
    // The subtitle panel keeps a playhead of its own, and the new cue starts there.
    f.w().findChild<SubtitlePanel *>()->setPlayhead(20);
    const int steps = f.w().undoArea()->history().undoCount();
    f.w().runCommand(QStringLiteral("addSubtitle"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    // The cue goes into the track that is already there, and no second track is made.
    QCOMPARE(f.w().undoArea()->project().subtitles.constFirst().id, track);
    // Two seconds would pass the next cue's start; the new one ends there.
    QCOMPARE(cues(), (QStringList{QStringLiteral("20-60 New subtitle"), QStringLiteral("60-100 Later")}));
    f.w().findChild<SubtitlePanel *>()->setPlayhead(120);
    f.w().runCommand(QStringLiteral("addSubtitle"));
    // Nothing follows frame 120, so the cue gets its full two seconds, 50 frames at 25 per second.
    QCOMPARE(cues().last(), QStringLiteral("120-170 New subtitle"));
    // The clock did not move between the two additions, yet each is its own step and takes its own
    // undo.
    f.w().undoArea()->undo();
    f.w().undoArea()->undo();
    QCOMPARE(cues(), QStringList{QStringLiteral("60-100 Later")});

    auto *quality = f.w().findChild<QualityPanel *>();
    f.w().runCommand(QStringLiteral("qualityRun"));
    QCOMPARE(quality->runs(), 1);
    QVERIFY(quality->checkedProject() == f.w().undoArea()->project());
    // The two undos brought the count back to this value, and the quality check only reads, so it
    // adds no step.
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps);
}

#include "tst_windowcommands.moc"
