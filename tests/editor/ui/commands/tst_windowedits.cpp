// Edits and pages of the window: transitions on clips, bounded drops, source
// edits, multi-camera clips, erasing strokes, revealing clips, the 3D and
// mixer pages and render notices.
#include "editor/library/marketplacewindow.h"
#include "tests/editor/ui/windowfixture.h"

#include "editor/app/updater.h"
#include "editor/export/exporter.h"
#include "editor/graphics/composer/designbrain.h"
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/model/document.h"
#include "editor/render/player.h"
#include "editor/team/team.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitortools.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/team/reviewpanel.h"
#include "editor/ui/timeline/medialibrary.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/teamfolder.h"

#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QApplication>
#include <QDropEvent>
#include <QJsonArray>
#include <QFileInfo>
#include <QJsonDocument>
#include <QDir>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <QPushButton>
#include <QMessageBox>
#include <QShortcut>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QTest>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// Ids of the clips that layout() puts into a project, named after their tracks. A test keeps them
// because later edits are checked by looking each clip up again by id, not by its place in the
// list.
struct Clips
{
    // Zero stays outside the ids used here: the library drops further down pass 0 to say that no
    // clip lies under the pointer.
    int32_t v1 = 0;
    int32_t v2 = 0;
    int32_t a1 = 0;
};

// Three clips of one 1000 frame file: V1 covers 0 to 100 from source frame 100, V2 covers 50 to 90
// from 300, A1 covers 0 to 100 from 500. Many numbers below rest on this. At frame 60 both
// pictures overlap, at 10 or 95 just V1 shows, and 300 is empty. The ids go out through the
// pointer, which must not be null.
Project layout(Clips *ids)
{
    Project p;
    const int32_t m = addFile(p, 1000);
    ids->v1 = put(p, m, V1, 0, 100, 100);
    ids->v2 = put(p, m, V2, 50, 40, 300);
    ids->a1 = put(p, m, A1, 0, 100, 500);
    return p;
}

// A pen stroke of two points, each stored as three numbers in one flat array, running level from x
// to x + 0.05. The eraser tests aim between those ends: a stroke from 0.5 to 0.55 is hit at 0.52.
DrawStroke stroke(double x, double y)
{
    DrawStroke s;
    s.insert(QStringLiteral("tool"), QStringLiteral("pen"));
    s.insert(QStringLiteral("p"), QJsonArray{x, y, 0.0, x + 0.05, y, 0.1});
    return s;
}

} // namespace

// Qt Test runs the private slots in the order they are declared; a slot ending in _data is not a
// test but fills the table for its namesake, which then runs once for each row. Tests that need a
// window build their own fixture, so projects, undo history and status text do not carry over.
// Environment variables set with qputenv belong to the process and do carry over to later tests.
class TstWindowEdits : public QObject
{
    Q_OBJECT
private slots:
    void transitionOnClip();
    void transitionDropsAreBounded_data();
    void transitionDropsAreBounded();
    void sourceEditsAndMulticam();
    void eraseIsOneStepPerGesture();
    void revealClip_data();
    void revealClip();
    void threeDPage();
    void mixerPage();
    void renderNotices();
    void dropsTakeLocalFilesOnly();
    void timecodeDialogs();
    void clipToolsAndEntryPoints();
    void updateSignals();
    void updateInstall_data();
    void updateInstall();
    void reloadTeamProject();
    void reviewCopySize_data();
    void reviewCopySize();
    void reviewCopy();
    void handOver();
    void handOverTeamProject();
    void lockedClipsNameTheirTrack_data();
    void lockedClipsNameTheirTrack();
    void monitorToolsAndMarketplace();
    void proxiesOfFootageOnly();
    void freezeFrame();
    void replaceAndFourPointEdits();
    void programPictureDrops();
    void libraryDrops_data();
    void libraryDrops();
    void sceneDrops_data();
    void sceneDrops();
    void designCodeDrops();
    void dropsSnapToCuts_data();
    void dropsSnapToCuts();
    void rippleTrimNamesAnotherTracksCut_data();
    void rippleTrimNamesAnotherTracksCut();
};

// Follows the choice of clip and the length of a new transition. With nothing to act on the window
// says so and adds no undo step. Otherwise the length is the smaller of one second and half the
// clip, at 25 frames a second: 20 for the 40 frames of V2, 25 for the 100 of V1.
void TstWindowEdits::transitionOnClip()
{
    WindowFixture f;
    f.w().panels()->timeline()->setPlayhead(500, false);
    f.w().clipEdits()->putTransitionOnClip(QStringLiteral("dissolve"));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Select a clip on the timeline first"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), 0);

    Clips ids;
    f.w().undoArea()->commit(layout(&ids), QStringLiteral("Start"));
    f.w().panels()->timeline()->setPlayhead(60, false);
    // Under the playhead the last video track wins.
    f.w().clipEdits()->putTransitionOnClip(QStringLiteral("wipe"));
    // At frame 60 both V1 (0 to 100) and V2 (50 to 90) are under the playhead, so this tells the
    // two apart.
    QCOMPARE(f.w().undoArea()->project().clip(ids.v2)->transition.kind, QStringLiteral("wipe"));
    QCOMPARE(f.w().undoArea()->project().clip(ids.v2)->transition.length, qint64(20)); // half of 40, under a second
    // The clip found under the playhead also becomes the selection, though nothing was selected
    // before.
    QCOMPARE(f.w().panels()->timeline()->selection(), QSet<int32_t>{ids.v2});
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Transition"));
    // A selected sound clip is passed over for the picture clip.
    f.w().panels()->timeline()->setSelection({ids.a1, ids.v1});
    // Read before and after the library's call: it is false although a transition was already put
    // on V2 above, so putTransitionOnClip alone does not set it, while applyTransitionToSelection
    // does.
    QVERIFY(!f.w().clipEdits()->takeTransitionFromLibrary());
    f.w().clipEdits()->applyTransitionToSelection(QStringLiteral("dissolve"));
    QVERIFY(f.w().clipEdits()->takeTransitionFromLibrary());
    QCOMPARE(f.w().undoArea()->project().clip(ids.v1)->transition.kind, QStringLiteral("dissolve"));
    QCOMPARE(f.w().undoArea()->project().clip(ids.v1)->transition.length, qint64(25)); // at most a second
    // The sound clip was in the same selection, so this shows it was skipped and not given a
    // transition next to the picture clip.
    QVERIFY(!f.w().undoArea()->project().clip(ids.a1)->transition.isSet());
}

// A drop's length is held between 1 and the length of the clip, here 100 frames. The limits differ
// from those of a transition put on by command, which stops at a second: a drop of 500 frames
// gives 100, not 25.
void TstWindowEdits::transitionDropsAreBounded_data()
{
    QTest::addColumn<bool>("onSound");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("length");
    QTest::newRow("zero frames") << false << qint64(0) << qint64(1);
    QTest::newRow("negative") << false << qint64(-50) << qint64(1);
    QTest::newRow("longer than the clip") << false << qint64(500) << qint64(100);
    // The largest 64 bit value would overflow if anything were added to it before the limit is
    // applied, so the row also covers the order of that sum.
    QTest::newRow("huge") << false << qint64(INT64_MAX) << qint64(100);
    // Sound takes no transition at all: the length stays 0 instead of rising to the minimum of 1.
    QTest::newRow("on sound") << true << qint64(10) << qint64(0);
}

// Drops one transition with the length of the row and a kind name of 10000 letters, then reads
// what the project holds. The name must come out at 256 characters or fewer whatever the length
// was, and this also holds for the sound clip, which keeps its unset transition.
void TstWindowEdits::transitionDropsAreBounded()
{
    QFETCH(bool, onSound);
    QFETCH(qint64, frames);
    QFETCH(qint64, length);
    WindowFixture f;
    Clips ids;
    f.w().undoArea()->commit(layout(&ids), QStringLiteral("Start"));
    const int32_t target = onSound ? ids.a1 : ids.v1;
    f.w().clipEdits()->dropTransitionOnClip(target, QString(10000, QLatin1Char('x')), frames);
    const Transition t = f.w().undoArea()->project().clip(target)->transition;
    QCOMPARE(t.length, length);
    QVERIFY(t.kind.size() <= 256);
}

// Commands that lack what they need answer in the status line: a four-point edit wants a file in
// the source monitor, a multi-camera clip wants two clips or more. With V1 and V2 chosen the two
// become one multi-camera clip in a single undo step.
void TstWindowEdits::sourceEditsAndMulticam()
{
    WindowFixture f;
    f.w().clipEdits()->fourPointEdit(true);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Open a file in the source monitor first"));
    Clips ids;
    f.w().undoArea()->commit(layout(&ids), QStringLiteral("Start"));
    f.w().panels()->timeline()->setSelection({ids.v1});
    f.w().runCommand(QStringLiteral("multicam"));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Select the clips of two or more cameras"));
    // Counted after the refused attempt with one clip. The commit of the layout is itself a step,
    // so tests compare with a count taken here and not with zero.
    const int steps = f.w().undoArea()->history().undoCount();
    f.w().panels()->timeline()->setSelection({ids.v2, ids.v1});
    f.w().runCommand(QStringLiteral("multicam"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Multi-camera clip made: 2 cameras"));
    QString why;
    // Joining clips rewrites several parts of the project at once, so its own consistency check is
    // run on the result; why carries the reason into the failure message.
    QVERIFY2(f.w().undoArea()->project().checkConsistency(&why), qPrintable(why));
}

// Erasing is a run of calls, one for each pointer position, and the last argument is true where a
// gesture begins. Calls that follow with false join the step of the first, so one undo brings back
// every stroke of the gesture. Three strokes are wiped out in two gestures here, which gives two
// steps.
void TstWindowEdits::eraseIsOneStepPerGesture()
{
    WindowFixture f;
    Project p;
    Media m;
    m.hasVideo = true;
    // A drawing is a still picture layer with the generator "drawing"; its strokes live in the
    // effects of the clip, not in the media.
    m.still = true;
    m.generator = QStringLiteral("drawing");
    const int32_t drawing = p.addMedia(m);
    const int32_t clip = put(p, drawing, V1, 0, 100);
    p.clip(clip)->fx->drawing.strokes = {stroke(0.1, 0.1), stroke(0.5, 0.5), stroke(0.8, 0.8)};
    f.w().undoArea()->commit(p, QStringLiteral("Start"));
    f.w().panels()->timeline()->setPlayhead(50, false);
    const int steps = f.w().undoArea()->history().undoCount();
    // The call begins a gesture but touches no stroke, and the history must not get an empty step
    // from it.
    f.w().generatedArea()->eraseDrawing(QPointF(0.9, 0.1), 0.01, true); // hits nothing
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps);
    f.w().generatedArea()->eraseDrawing(QPointF(0.52, 0.5), 0.01, true);
    f.now += 200;
    // Continues the gesture begun at 0.52: the second stroke went then, the third goes now, and
    // one of three is left with just one step added.
    f.w().generatedArea()->eraseStrokes(QPointF(0.82, 0.8), 0.01, false);
    QCOMPARE(f.w().undoArea()->project().clip(clip)->fx->drawing.strokes.size(), 1);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    // The key names the clip, so steps for erasing on different clips have different keys and
    // cannot be taken for one gesture.
    QCOMPARE(f.w().undoArea()->mergeKey(), QStringLiteral("erase:%1").arg(clip));
    // A new gesture is a new step; the monitor's drawing editor leads here.
    f.now += 200;
    // The clock moves by 200 as it did before the merged call, so the flag that begins a gesture,
    // not the pause, is what parts this step from the last. The signal enters where the monitor's
    // drawing tools would send it.
    emit f.w().panels()->programMonitor()->drawingEditor()->eraseRequested(QPointF(0.12, 0.1), 0.01, true);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 2);
    QVERIFY(f.w().undoArea()->project().clip(clip)->fx->drawing.strokes.isEmpty());
    // A drawn stroke goes into the drawing clip at the playhead.
    emit f.w().panels()->programMonitor()->drawingEditor()->strokeDrawn(stroke(0.3, 0.3));
    // The clip had been wiped clean just before, so a count of one proves the stroke went into the
    // existing clip at the playhead.
    QCOMPARE(f.w().undoArea()->project().clip(clip)->fx->drawing.strokes.size(), 1);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 3);
}

// One number carries the target: a positive one is a clip id, -2 and -3 stand for the mixer and
// multicam docks, 0 moves just the playhead. The values 1 and -4 in this table are placeholders,
// since clip ids exist only once the test has built its project.
void TstWindowEdits::revealClip_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("dock");
    QTest::addColumn<bool>("selects");
    QTest::newRow("clip") << 1 << "effects" << true;
    QTest::newRow("mixer") << -2 << "mixer" << false;
    QTest::newRow("multicam") << -3 << "multicam" << false;
    QTest::newRow("colour page of a clip") << -4 << "colour" << true;
    QTest::newRow("only seek") << 0 << "" << false;
}

// Every dock is hidden and the selection emptied first, so what is shown or selected afterwards
// can come from revealClip alone.
void TstWindowEdits::revealClip()
{
    QFETCH(int, which);
    QFETCH(QString, dock);
    QFETCH(bool, selects);
    WindowFixture f;
    Clips ids;
    f.w().undoArea()->commit(layout(&ids), QStringLiteral("Start"));
    for (QDockWidget *d : f.w().layoutsArea()->dockList())
        d->hide();
    f.w().panels()->timeline()->setSelection({});
    // The colour page of a clip is packed as minus the id times 1000 plus 4: a clip with id 2
    // gives -2004. The clip can be read back from the thousands and the page from the rest, and
    // the sign keeps the result apart from plain ids.
    const int id = which == 1 ? ids.v2 : which == -4 ? -(ids.v2 * 1000 + 4) : which;
    f.w().panels()->revealClip(id, 33);
    QCOMPARE(f.w().panels()->timeline()->playhead(), qint64(33));
    QCOMPARE(f.w().panels()->timeline()->selection(), selects ? QSet<int32_t>{ids.v2} : QSet<int32_t>{});
    // isVisibleTo asks if the dock would show once the window does, so the window itself need not
    // be on screen. With an empty dock name in the row, each named dock must have stayed hidden.
    for (QDockWidget *d : f.w().layoutsArea()->dockList())
        QCOMPARE(d->isVisibleTo(&f.w()), d->objectName() == dock);
}

// Entering the 3D page shows its docks and hides the media dock; leaving brings the media dock
// back. Entering twice must not upset that, so the workspace is switched on a second time before
// leaving.
void TstWindowEdits::threeDPage()
{
    WindowFixture f;
    QVERIFY(!f.w().pages()->threeDDocksShown());
    f.w().pages()->showThreeDPage(true);
    QVERIFY(f.w().pages()->threeDDocksShown());
    QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("media"))->isVisibleTo(&f.w()));
    f.w().pages()->setThreeDWorkspace(true); // again: only shown and raised
    QVERIFY(f.w().pages()->threeDDocksShown());
    f.w().pages()->showThreeDPage(false);
    QVERIFY(!f.w().pages()->threeDDocksShown());
    // Had the second switch stored the 3D layout as the one to return to, the media dock would
    // still be hidden here.
    QVERIFY(f.w().layoutsArea()->dock(QStringLiteral("media"))->isVisibleTo(&f.w()));
}

// The mixer page is made on first use and kept: the pointer is null until the command runs, and
// opening the page again gives the same widget, not another.
void TstWindowEdits::mixerPage()
{
    WindowFixture f;
    QVERIFY(!f.w().pages()->mixerPage());
    f.w().runCommand(QStringLiteral("mixerPage"));
    QWidget *page = f.w().pages()->mixerPage();
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QStringList keys;
    // The page carries shortcuts of its own for playing, undoing and shuttling. toString without
    // an argument gives the portable form, so "Ctrl+Z" reads the same on each platform.
    for (QShortcut *s : page->findChildren<QShortcut *>())
        keys.append(s->key().toString());
    QVERIFY(keys.contains(QStringLiteral("Space")));
    QVERIFY(keys.contains(QStringLiteral("Ctrl+Z")));
    QVERIFY(keys.contains(QStringLiteral("J")));
    f.w().pages()->openMixerPage(0, 0);
    QCOMPARE(f.w().pages()->mixerPage(), page);
    page->close();
}

// lastNotice keeps the title and the text joined by a line break. As it holds the last notice that
// went out, a suppressed one is recognised by the old text still standing there.
void TstWindowEdits::renderNotices()
{
    WindowFixture f;
    f.w().exportArea()->renderQueueDone(3, 1);
    QCOMPARE(f.w().exportArea()->lastNotice(), QStringLiteral("Render queue finished\n3 ready, 1 failed"));
    f.w().editorSettings().setValue(QStringLiteral("render/notify"), false);
    f.w().exportArea()->notify(QStringLiteral("Ready"), QStringLiteral("film.mp4"), false);
    // With render/notify off, notify returns without recording anything, so the queue's notice
    // from before remains.
    QCOMPARE(f.w().exportArea()->lastNotice(), QStringLiteral("Render queue finished\n3 ready, 1 failed"));
    f.w().editorSettings().setValue(QStringLiteral("render/notify"), true);
    f.w().exportArea()->showFinishedNotice(QStringLiteral("Ready"), QStringLiteral("film.mp4"), false);
    QCOMPARE(f.w().exportArea()->lastNotice(), QStringLiteral("Ready\nfilm.mp4"));
}

// A web address, a path with no file behind it and a folder are passed over without an undo step
// or a media entry. A real file gets as far as being read, and its refusal then shows in the
// status line.
void TstWindowEdits::dropsTakeLocalFilesOnly()
{
    WindowFixture f;
    const QString there = f.dir.path() + QStringLiteral("/not-media.txt");
    QFile file(there);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    f.w().mediaArea()->placeDroppedFiles({QStringLiteral("http://example.invalid/a.mp4"),
                                          f.dir.path() + QStringLiteral("/none.mp4"), f.dir.path()},
                                         0, V1);
    QVERIFY(f.w().undoArea()->project().media.isEmpty());
    QCOMPARE(f.w().undoArea()->history().undoCount(), 0);
    // A local file is read (and refused here, as it is no media).
    f.w().mediaArea()->placeDroppedFiles({there}, 0, V1);
    QVERIFY(!f.w().bars()->statusText().isEmpty());
}

// Runs the commands that ask for a timecode or a speed with scripted answers in place of dialogs.
// At 25 frames a second, "+10f" moves on from the playhead, 20 to 30, while "00:00:02:05" is a
// place of its own: 2 times 25 plus 5 is 55.
void TstWindowEdits::timecodeDialogs()
{
    WindowFixture f;
    QStringList typed;
    // Answers come off the front of typed, and an empty list counts as pressing Cancel. ok must be
    // set before takeFirst runs, or the last answer in the list would be reported as cancelled.
    // The list is captured by reference, so the test refills it between commands.
    f.context->registerTextAsker([&typed](QWidget *, const QString &, const QString &, const QString &, bool *ok) {
        *ok = !typed.isEmpty();
        return typed.isEmpty() ? QString() : typed.takeFirst();
    });
    Clips ids;
    f.w().undoArea()->commit(layout(&ids), QStringLiteral("Start"));
    f.w().panels()->timeline()->setPlayhead(20, false);
    typed = {QStringLiteral("+10f")};
    f.w().runCommand(QStringLiteral("goToTimecode"));
    QCOMPARE(f.w().panels()->timeline()->playhead(), qint64(30));
    typed = {QStringLiteral("00:00:02:05")};
    f.w().clipEdits()->goToTimecode();
    QCOMPARE(f.w().panels()->timeline()->playhead(), qint64(55));
    typed = {QStringLiteral("soon")};
    f.w().clipEdits()->goToTimecode();
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("That is not a timecode"));
    // Text that is no timecode leaves the playhead where the last good one put it.
    QCOMPARE(f.w().panels()->timeline()->playhead(), qint64(55));

    const int steps = f.w().undoArea()->history().undoCount();
    f.w().panels()->timeline()->setSelection({ids.v2});
    typed = {QStringLiteral("200f")};
    f.w().runCommand(QStringLiteral("moveToTimecode"));
    // Without a plus sign "200f" is a frame on the timeline, not a distance: from its start at 50
    // the clip goes to 200, not 250.
    QCOMPARE(f.w().undoArea()->project().clip(ids.v2)->start, qint64(200));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    // The single answer was used up by the command before, so the asker now reports a cancelled
    // dialog and no step may be added.
    f.w().clipEdits()->moveToTimecode(); // cancelled
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);

    // Speed: half speed doubles the clip where there is room after it; the
    // dialog keeps the speed within what the timeline takes.
    f.w().panels()->timeline()->setSelection({ids.v2});
    double speedTyped = 50;
    // Both variables are read by the runner each time a dialog opens, so changing them below
    // changes the next answer without registering another runner.
    int speedAnswer = QDialog::Accepted;
    f.context->registerDialogRunner([&](QDialog *dialog) {
        auto *box = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("speedPercent"));
        // Any dialog without the speed box is turned down, so an unexpected one cannot block the
        // test by waiting for a user.
        if (!box)
            return int(QDialog::Rejected);
        box->setValue(speedTyped);
        return speedAnswer;
    });
    f.w().runCommand(QStringLiteral("speed"));
    QCOMPARE(f.w().undoArea()->project().clip(ids.v2)->speed, 0.5);
    // Twice the time for the same pictures: 40 frames at half speed last 80. The clip was moved to
    // 200 before, where no other clip stops it from growing.
    QCOMPARE(f.w().undoArea()->project().clip(ids.v2)->length, qint64(80));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 2);
    speedTyped = 100;
    speedAnswer = QDialog::Rejected; // cancelled: nothing
    f.w().clipEdits()->changeSpeed();
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 2);
    speedTyped = 20000;
    speedAnswer = QDialog::Accepted;
    f.w().clipEdits()->changeSpeed();
    // 20000 percent would be 200 times the speed; what reaches the clip is 10. A spin box limits
    // setValue to its own range, so the figure is cut before the dialog is accepted.
    QCOMPARE(f.w().undoArea()->project().clip(ids.v2)->speed, 10.0);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 3);
}

// Each way into exporting must notice an empty timeline before opening a dialog, and the speed
// tools must refuse a still picture by either route. The last part opens the source of the clip at
// the playhead.
void TstWindowEdits::clipToolsAndEntryPoints()
{
    WindowFixture f;
    const QList<std::function<void()>> entries{[&f] { f.w().exportArea()->openRenderDialog(QString()); },
                                               [&f] { f.w().exportArea()->openExportDialog(); }, [&f] { f.w().exportArea()->makeGif(); },
                                               [&f] { f.w().exportArea()->makeReviewCopy(QStringLiteral("v1")); }};
    for (const auto &entry : entries) {
        // Cleared before each call: all four give the same message, so one left over from the
        // entry before would let a silent entry pass.
        f.w().bars()->showStatus(QString());
        entry();
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("The timeline is empty"));
    }
    Project p;
    const int32_t still = addStill(p);
    const int32_t clip = put(p, still, V1, 0, 50);
    f.w().undoArea()->commit(p, QStringLiteral("Start"));
    f.w().panels()->timeline()->setSelection({clip});
    f.w().runCommand(QStringLiteral("speedRamp"));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("A still picture or a generated layer has no speed to change"));
    // The same refusal reached by a direct call with the clip's id, so the check does not hang on
    // the command that usually opens the tool.
    f.w().tools()->openClipTool(QStringLiteral("opticalFlow"), clip);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("A still picture or a generated layer has no speed to change"));
    // Match frame opens the clip's source where the playhead shows it.
    f.w().panels()->timeline()->setPlayhead(10, false);
    f.w().runCommand(QStringLiteral("match"));
    QVERIFY(f.w().monitorsArea()->isSourceActive());
}

// The updater's signals are emitted by hand, so this covers how the window words each stage and
// nothing is downloaded. The check is started as the program starts it, not as a user would, which
// decides if the end of the check may open a message.
void TstWindowEdits::updateSignals()
{
    qputenv("JORV_EDITOR_UPDATE_FEED", QByteArray());
    WindowFixture f;
    f.w().helpArea()->setProgramFolder(f.dir.path());
    f.w().helpArea()->checkForUpdates();
    auto *updater = f.w().findChild<Updater *>();
    // The updater is found as a child of the window, so the signals below go through the
    // connections the window itself made.
    QVERIFY(updater);
    emit updater->downloadStarted(QStringLiteral("9.1"));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Downloading JORV Editor 9.1..."));
    emit updater->downloadProgress(42);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Downloading the update: 42%"));
    emit updater->downloadFailed(QStringLiteral("9.1"));
    QCOMPARE(f.w().bars()->statusText(),
             QStringLiteral("JORV Editor 9.1 could not be downloaded; it will be tried again later"));
    emit updater->updateReady(QStringLiteral("9.1"), QString());
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("JORV Editor 9.1 is ready to install"));
    // Not asked for by the user: a finished check shows nothing.
    emit updater->checkFinished(true);
    QVERIFY(f.asked.isEmpty());
}

// Each row gives how the check began, the buttons the user will press and the messages that must
// appear, in order. Choosing Yes needs a second answer, because the failed start of the installer
// opens a message of its own that is closed with OK.
void TstWindowEdits::updateInstall_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked");
    const QString question = QStringLiteral("JORV Editor 9.1 is ready. Install it now?");
    const QString failed = QStringLiteral("The installer could not be started.");
    QTest::newRow("the button, later") << "button" << QList<int>{QMessageBox::No} << QStringList{question};
    // No installer was downloaded in this test, so starting it fails.
    QTest::newRow("the button, install now")
        << "button" << QList<int>{QMessageBox::Yes, QMessageBox::Ok} << QStringList{question, failed};
    QTest::newRow("a check the user asked for asks at once")
        << "manual" << QList<int>{QMessageBox::No} << QStringList{question};
    QTest::newRow("a check on the timer does not ask") << "timer" << QList<int>{} << QStringList{};
}

// A ready update brings out the button in each case; whether the window asks at once depends on
// who wanted the check. A check asked for by the user leads to the question within the signal, the
// timer's check leaves it to the button.
void TstWindowEdits::updateInstall()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    // A feed nobody answers: the check stays open while the test runs.
    qputenv("JORV_EDITOR_UPDATE_FEED", how == QLatin1String("manual") ? QByteArray("https://127.0.0.1:9/feed.json")
                                                                       : QByteArray());
    WindowFixture f;
    f.w().helpArea()->setProgramFolder(f.dir.path());
    if (how == QLatin1String("manual"))
        f.w().helpArea()->checkForUpdatesNow();
    else
        f.w().helpArea()->checkForUpdates();
    auto *updater = f.w().findChild<Updater *>();
    QVERIFY(updater);
    // Set before the signal, since in the manual row the question comes up while the signal is
    // still being delivered.
    f.answers = answers;
    emit updater->updateReady(QStringLiteral("9.1"), QString());
    auto *button = f.w().findChild<QPushButton *>(QStringLiteral("updateKey"));
    // isHidden looks at the button's own state, so this works while the window is not on screen.
    QVERIFY(button && !button->isHidden());
    if (how == QLatin1String("button"))
        button->click();
    QStringList texts;
    for (const WindowFixture::Question &q : std::as_const(f.asked)) {
        QCOMPARE(q.title, QStringLiteral("Update JORV Editor"));
        texts << q.text;
    }
    QCOMPARE(texts, asked);
    // Resets the variable for the tests that follow, as the environment outlives the fixture.
    qputenv("JORV_EDITOR_UPDATE_FEED", QByteArray());
}

// Another editor's save is played by writing a second project to the path that is open. Reloading
// is refused while there are unsaved changes; once they are undone it replaces the project,
// empties the undo history and pulls the playhead inside the new length.
void TstWindowEdits::reloadTeamProject()
{
    WindowFixture f;
    Clips ids;
    const Project first = layout(&ids);
    const QString path = f.dir.path() + QStringLiteral("/team.jorvedit");
    QString why;
    QVERIFY(writeProjectFile(path, first, why));
    QVERIFY(f.w().filesArea()->openProject(path));
    // Someone else saved a shorter cut.
    Project changed = first;
    // Keeps just V1 and cuts it to 10 frames, so the new project is far shorter than the place
    // where the playhead will stand.
    changed.clips.removeIf([&ids](const Clip &c) { return c.id != ids.v1; });
    changed.clip(ids.v1)->length = 10;
    QVERIFY(writeProjectFile(path, changed, why));
    // Adding a track is the unsaved change: reloading now would throw it away, so the call has to
    // return false.
    f.w().runCommand(QStringLiteral("videoTrack"));
    QVERIFY(!f.w().teamArea()->reloadTeamProject(QStringLiteral("Reloaded"))); // unsaved changes stay
    f.w().undoArea()->undo();
    f.w().updateTitle(false);
    f.w().panels()->timeline()->setPlayhead(60, false);
    QVERIFY(f.w().teamArea()->reloadTeamProject(QStringLiteral("Reloaded")));
    QVERIFY(f.w().undoArea()->project() == changed);
    QCOMPARE(f.w().undoArea()->history().undoCount(), 0);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Reloaded"));
    // V1 now runs from 0 to 10, so the old position at 60 lies past the end and the playhead is
    // moved back to the project's end.
    QCOMPARE(f.w().panels()->timeline()->playhead(), changed.endFrame());
}

// Monitor tools either open a dock or switch bits in the guides value of a monitor. Commands here
// are pressed twice to show that the second press undoes the first, and the marketplace is opened
// twice to show that it stays one window.
void TstWindowEdits::monitorToolsAndMarketplace()
{
    WindowFixture f;
    for (QDockWidget *d : f.w().layoutsArea()->dockList())
        d->hide();
    f.w().panels()->showMonitorTool(QStringLiteral("scopes"));
    QVERIFY(f.w().layoutsArea()->dock(QStringLiteral("scopes"))->isVisibleTo(&f.w()));
    f.w().panels()->showMonitorTool(QStringLiteral("illegal"));
    QCOMPARE(f.w().panels()->programMonitor()->guides(), 520);
    f.w().panels()->showMonitorTool(QStringLiteral("nothing"));
    // An unknown tool name must leave the guides as they were.
    QCOMPARE(f.w().panels()->programMonitor()->guides(), 520);
    f.w().runCommand(QStringLiteral("safeAreas"));
    // Safe areas are the lowest bit: 520 becomes 521 and goes back to 520 on the next press, so
    // the other guides stay on. The source monitor is switched along with it and is checked by
    // that bit alone.
    QCOMPARE(f.w().panels()->programMonitor()->guides(), 521);
    QCOMPARE(f.w().panels()->sourceMonitor()->guides() & 1, 1);
    f.w().runCommand(QStringLiteral("safeAreas"));
    QCOMPARE(f.w().panels()->programMonitor()->guides(), 520);
    QCOMPARE(f.w().panels()->sourceMonitor()->guides() & 1, 0);
    f.w().runCommand(QStringLiteral("holdReference"));
    QVERIFY(f.w().layoutsArea()->dock(QStringLiteral("reference"))->isVisibleTo(&f.w()));
    // Motion paths show from the start: the first press hides them, and says so.
    f.w().runCommand(QStringLiteral("motionPath"));
    // The default given here is true, so the check passes only if false was really stored. The
    // later read gives no default, where an absent key would count as false, and so proves that
    // true was stored.
    QVERIFY(!f.w().editorSettings().value(QStringLiteral("monitor/motionPath"), true).toBool());
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("The program monitor hides motion paths"));
    f.w().runCommand(QStringLiteral("motionPath"));
    QVERIFY(f.w().editorSettings().value(QStringLiteral("monitor/motionPath")).toBool());
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("The program monitor shows the selected clip's motion path"));
    // Set before the marketplace opens, so that its window is made within this process, where
    // findChild can reach it.
    qputenv("JORV_MARKETPLACE_INPROCESS", "1");
    f.w().tools()->openMarketplace();
    auto *market = f.w().findChild<MarketplaceWindow *>(QStringLiteral("marketplace"));
    QVERIFY(market && market->isVisible() && market->isWindow());
    f.w().tools()->openMarketplace();
    // Opening again must bring back the window already there: a second one would show up as a
    // second child with the same name.
    QCOMPARE(f.w().findChildren<MarketplaceWindow *>(QStringLiteral("marketplace")).size(), 1);
    market->close();
}

// A still picture and a file with sound alone need no proxy, so a command over the whole project
// finds nothing to do. An id that belongs to no media gets the same answer and is not an error of
// its own.
void TstWindowEdits::proxiesOfFootageOnly()
{
    WindowFixture f;
    Project p;
    addStill(p);
    addFile(p, 100, false, true); // sound only
    f.w().undoArea()->commit(p, QStringLiteral("Start"));
    f.w().runCommand(QStringLiteral("proxyAll"));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("There is no footage to make proxies of"));
    f.w().mediaArea()->makeProxies({9999});
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("There is no footage to make proxies of"));
}

// Freezing at frame 20 splits V1 and puts a still of 50 frames, two seconds, between the parts:
// the clip keeps 0 to 20, the still takes 20 to 70, and the rest goes on from 70. All of it is one
// undo step.
void TstWindowEdits::freezeFrame()
{
    WindowFixture f;
    Clips ids;
    f.w().undoArea()->commit(layout(&ids), QStringLiteral("Start"));
    f.w().panels()->timeline()->setPlayhead(20, false);
    f.w().panels()->timeline()->setSelection({ids.v1});
    const int steps = f.w().undoArea()->history().undoCount();
    f.w().runCommand(QStringLiteral("freeze"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    const Project &p = f.w().undoArea()->project();
    const Clip *freeze = p.clipAt(V1, 20);
    // A different id shows that frame 20 now belongs to a new clip and not to the old one made
    // still.
    QVERIFY(freeze && freeze->id != ids.v1);
    QCOMPARE(freeze->length, qint64(50));
    const Media *still = p.mediaById(freeze->media);
    // The frozen frame is a picture file on disk, used like any other still, so the file has to
    // exist by the time the edit is in the project.
    QVERIFY(still && still->still && QFile::exists(still->path));
    // The clip goes on after the still, from the frozen frame.
    const Clip *after = p.clipAt(V1, 70);
    QVERIFY(after);
    QCOMPARE(after->start, qint64(70));
    QString why;
    QVERIFY2(p.checkConsistency(&why), qPrintable(why));
}

// Uses a real file of 150 frames, because the source monitor has to open it. Replace changes the
// material of the chosen clip and keeps its id and start; overwrite makes a new clip at the
// playhead. Each adds one step.
void TstWindowEdits::replaceAndFourPointEdits()
{
    WindowFixture f;
    const QString file = f.dir.path() + QStringLiteral("/source.mp4");
    testsupport::VideoSpec spec;
    spec.frames = 150;
    QString error;
    QVERIFY2(testsupport::makeVideo(file, spec, &error), qPrintable(error));
    Clips ids;
    f.w().undoArea()->commit(layout(&ids), QStringLiteral("Start"));
    f.w().runCommand(QStringLiteral("replaceEdit"));
    // Nothing is open in the source monitor yet, and the layout has clips, so it is the source
    // that the message asks for.
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Open a file in the source monitor first"));
    const QList<int> imported = f.w().mediaArea()->importFiles({file});
    QCOMPARE(imported.size(), 1);
    f.w().panels()->openMediaInSource(imported.constFirst(), 0);
    QVERIFY(f.w().monitorsArea()->isSourceActive());

    f.w().panels()->timeline()->setSelection({ids.v1});
    const int steps = f.w().undoArea()->history().undoCount();
    f.w().runCommand(QStringLiteral("replaceEdit"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    const Clip *replaced = f.w().undoArea()->project().clip(ids.v1);
    QCOMPARE(replaced->media, imported.constFirst());
    QCOMPARE(replaced->start, qint64(0));

    // Overwrite puts the source's whole length at the playhead.
    f.w().panels()->timeline()->setSelection({});
    f.w().panels()->timeline()->setPlayhead(200, false);
    f.w().runCommand(QStringLiteral("overwrite"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 2);
    const Clip *placed = f.w().undoArea()->project().clipAt(V1, 200);
    QVERIFY(placed);
    QCOMPARE(placed->media, imported.constFirst());
    // The file has no in or out point set here, so all 150 frames are placed, 200 to 350, in space
    // that was empty.
    QCOMPARE(placed->length, qint64(150));
    QString why;
    QVERIFY2(f.w().undoArea()->project().checkConsistency(&why), qPrintable(why));
}

// What a drop on the program picture means depends on its data and on the place. An effect goes to
// the clip whose picture is seen under the pointer at the playhead, which shows as the selection
// and adds no undo step; media makes a clip at the playhead and does add one.
void TstWindowEdits::programPictureDrops()
{
    WindowFixture f;
    Clips ids;
    f.w().undoArea()->commit(layout(&ids), QStringLiteral("Start"));
    // Straight to the window's watch over the picture: offscreen, Qt hands
    // drops only to shown widgets under a drag.
    QWidget *view = f.w().panels()->programMonitor()->view();
    // Held as a QObject because eventFilter is public there and can be called directly.
    QObject *watcher = &f.w();
    const QRectF picture = f.w().panels()->programMonitor()->view()->pictureRect();
    // Sends the two events of a drag and tells if both were accepted. A point of exactly 0, 0
    // counts as not given and is replaced by the middle of the picture.
    const auto dropOnPicture = [view, watcher, picture](QMimeData *data, QPointF at = {}) {
        if (at.isNull())
            at = picture.center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // Both events start out refused, so acceptance seen at the end was given by the filter and
        // is not left from how the event was made.
        enter.setAccepted(false);
        watcher->eventFilter(view, &enter);
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        watcher->eventFilter(view, &drop);
        return enter.isAccepted() && drop.isAccepted();
    };
    const int steps = f.w().undoArea()->history().undoCount();
    QMimeData unknown;
    unknown.setData(QStringLiteral("application/x-jorv-effect"), "script:anything");
    QVERIFY(!dropOnPicture(&unknown));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps);

    f.w().panels()->timeline()->setPlayhead(60, false);
    QMimeData preset;
    preset.setData(QStringLiteral("application/x-jorv-effect"), "preset:Warm");
    QVERIFY(dropOnPicture(&preset));
    QCOMPARE(f.w().panels()->timeline()->selection(), QSet<int32_t>{ids.v2});
    // The clip whose picture is under the pointer takes it, not the selection:
    // V2 shrunk to the middle leaves V1 showing at the corner.
    Project shrunk = f.w().undoArea()->project();
    // At half size V2 fills the middle of the picture and leaves a border a quarter wide on each
    // side. A point 3 pixels in from the corner therefore shows V1, while the centre still shows
    // V2.
    shrunk.clip(ids.v2)->fx->params[Scale].value = 50;
    f.w().undoArea()->commit(shrunk, QStringLiteral("Shrink"));
    f.w().panels()->timeline()->setPlayhead(60, false);
    const int shrunkSteps = f.w().undoArea()->history().undoCount();
    QVERIFY(dropOnPicture(&preset, picture.topLeft() + QPointF(3, 3)));
    QCOMPARE(f.w().panels()->timeline()->selection(), QSet<int32_t>{ids.v1});
    QVERIFY(dropOnPicture(&preset));
    QCOMPARE(f.w().panels()->timeline()->selection(), QSet<int32_t>{ids.v2});
    // Past V2's end only V1 shows; off the picture there is no clip.
    f.w().panels()->timeline()->setPlayhead(95, false);
    QVERIFY(dropOnPicture(&preset));
    QCOMPARE(f.w().panels()->timeline()->selection(), QSet<int32_t>{ids.v1});
    QVERIFY(dropOnPicture(&preset, picture.topLeft() - QPointF(1, 1)));
    // A drop beside the picture is still accepted, but it clears the selection instead of falling
    // back on a clip.
    QVERIFY(f.w().panels()->timeline()->selection().isEmpty());
    // Five preset drops in all, four of them since this count was taken, have changed only what is
    // selected.
    QCOMPARE(f.w().undoArea()->history().undoCount(), shrunkSteps);

    f.w().panels()->timeline()->setPlayhead(300, false);
    QMimeData media;
    media.setData(QString::fromLatin1(kMediaMimeType),
                  QByteArray::number(f.w().undoArea()->project().media.first().id));
    QVERIFY(dropOnPicture(&media));
    QCOMPARE(f.w().undoArea()->history().undoCount(), shrunkSteps + 1);
    // The playhead stood at 300, past all clips, so the media landed there on V1 and not on a clip
    // already in place.
    QVERIFY(f.w().undoArea()->project().clipAt(V1, 300));
}

void TstWindowEdits::sceneDrops_data()
{
    QTest::addColumn<bool>("onSceneClip");
    QTest::newRow("on empty space") << false;
    QTest::newRow("on a scene clip") << true;
}

// The first drop makes a scene clip at frame 70; the second, at 500, either lands on that clip or
// on empty space. On the clip it swaps the scene and the clip count stays; elsewhere the first
// clip keeps its scene and one more clip appears. Both take one undo step.
void TstWindowEdits::sceneDrops()
{
    QFETCH(bool, onSceneClip);
    WindowFixture f;
    Clips ids;
    f.w().undoArea()->commit(layout(&ids), QStringLiteral("Start"));
    f.w().panels()->timeline()->setPlayhead(300, false);
    f.w().clipEdits()->dropLibraryKey(0, QStringLiteral("jvscene:scene-network"), 70);
    const Project &made = f.w().undoArea()->project();
    // The new clip need not be last in the list. If the last one carries no scene, the new one is
    // taken from the selection, since a dropped item is selected.
    const Clip &clip = made.clips.last().fx->scene.isEmpty()
        ? *made.clip(*f.w().panels()->timeline()->selection().cbegin())
        : made.clips.last();
    QCOMPARE(made.mediaById(clip.media)->generator, QStringLiteral("jvscene"));
    QCOMPARE(clip.start, qint64(70));
    // Eight seconds in frames of the project: 200 at 25 frames a second, so the clip runs from 70
    // to 270 and frame 500 is free for the second drop.
    QCOMPARE(clip.length, qint64(8) * made.fps);
    QCOMPARE(f.w().panels()->timeline()->playhead(), qint64(70));
    QCOMPARE(SceneDesign::fromJson(clip.fx->scene).id, QStringLiteral("scene-network"));
    // The id and the counts are copied into plain numbers, because the next drop changes the
    // project they were read from.
    const int sceneClip = clip.id;
    const int clips = int(made.clips.size());
    const int steps = f.w().undoArea()->history().undoCount();
    // Gold dropped onto the scene clip replaces its scene; elsewhere it is a new clip.
    f.w().clipEdits()->dropLibraryKey(onSceneClip ? sceneClip : 0, QStringLiteral("jvscene:scene-gold"), 500);
    const Project &after = f.w().undoArea()->project();
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    QCOMPARE(int(after.clips.size()), onSceneClip ? clips : clips + 1);
    if (onSceneClip)
        QCOMPARE(SceneDesign::fromJson(after.clip(sceneClip)->fx->scene).id, QStringLiteral("scene-gold"));
    else
        QCOMPARE(SceneDesign::fromJson(after.clip(sceneClip)->fx->scene).id, QStringLiteral("scene-network"));
}

// A design travels as a key: stash stores it and returns an id, and the drop looks it up by
// "jvcode:" and that id. Dropped on empty space it makes a clip; dropped on a clip of the same
// kind it changes the design but keeps the words the user has typed.
void TstWindowEdits::designCodeDrops()
{
    WindowFixture f;
    Clips ids;
    f.w().undoArea()->commit(layout(&ids), QStringLiteral("Start"));
    DesignCode code;
    code.name = QStringLiteral("Card");
    code.length = 3;
    code.words.insert(QStringLiteral("title"), QStringLiteral("SAMPLE"));
    DesignCode::Layer layer;
    layer.tool = QStringLiteral("rect");
    code.layers = {layer};
    const QString id = DesignBrain::stash(code);
    f.w().clipEdits()->dropLibraryKey(0, QStringLiteral("jvcode:") + id, 40);
    const Project &made = f.w().undoArea()->project();
    const Clip &clip = *made.clip(*f.w().panels()->timeline()->selection().cbegin());
    QCOMPARE(made.mediaById(clip.media)->generator, QStringLiteral("jvcode"));
    QCOMPARE(clip.start, qint64(40));
    // The design gives its length in seconds, so 3 becomes 75 frames at 25 frames a second.
    QCOMPARE(clip.length, qint64(3) * made.fps);
    // Onto that clip: the new design with the clip's own words.
    Project typed = made;
    DesignCode mine = DesignCode::fromJson(clip.fx->designCode);
    // The title must differ from the one in the stored design, otherwise the last check could not
    // tell kept words from replaced ones.
    mine.words.insert(QStringLiteral("title"), QStringLiteral("JORV TV"));
    typed.clip(clip.id)->fx->designCode = DesignCode::toJson(mine);
    f.w().undoArea()->commit(typed, QStringLiteral("Words"));
    DesignCode other = code;
    other.name = QStringLiteral("Other");
    const int clips = int(typed.clips.size());
    f.w().clipEdits()->dropLibraryKey(clip.id, QStringLiteral("jvcode:") + DesignBrain::stash(other), 300);
    const Project &after = f.w().undoArea()->project();
    // No clip was added although the drop frame was 300: the clip under the pointer decides, not
    // the frame.
    QCOMPARE(int(after.clips.size()), clips);
    const DesignCode placed = DesignCode::fromJson(after.clip(clip.id)->fx->designCode);
    QCOMPARE(placed.name, QStringLiteral("Other"));
    QCOMPARE(placed.words.value(QStringLiteral("title")), QStringLiteral("JORV TV"));
    // A design without layers places nothing.
    QVERIFY(!f.w().clipEdits()->placeLibraryItem(DesignCode(), 10, 0));
}

// Tells apart three outcomes of a library drop: the key is handed to the effect controls for a
// clip, the playhead first goes to the drop frame because a new clip will be made there, or
// nothing happens. newSteps counts the undo steps made by the drop itself; handing over makes
// none.
void TstWindowEdits::libraryDrops_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("onClip");
    QTest::addColumn<qint64>("playhead"); // after the drop at frame 70 with the playhead at 300
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<int>("newSteps");
    // Onto a clip: selected and handed over, the playhead stays.
    QTest::newRow("preset on a clip") << QStringLiteral("preset:Warm") << true << qint64(300) << true << 0;
    QTest::newRow("effect on a clip") << QStringLiteral("effect:blur") << true << qint64(300) << true << 0;
    // Items that make a clip land at the drop frame.
    QTest::newRow("design on empty space") << QStringLiteral("design:lower") << false << qint64(70) << true << 0;
    QTest::newRow("design onto a clip") << QStringLiteral("design:lower") << true << qint64(70) << true << 0;
    // The title is the row that makes its clip within the drop, hence the one undo step.
    QTest::newRow("title on empty space") << QStringLiteral("title:1") << false << qint64(70) << true << 1;
    // Scenes and design codes the stores do not hold: nothing at all.
    QTest::newRow("unknown scene") << QStringLiteral("jvscene:gone") << false << qint64(300) << false << 0;
    QTest::newRow("unknown design code") << QStringLiteral("jvcode:gone") << true << qint64(300) << false << 0;
    QTest::newRow("not a library key") << QStringLiteral("script:x") << true << qint64(300) << false << 0;
}

// The playhead starts at 300, the drop is at 70 and V2 is selected although the drop aims at V1 or
// at nothing. Each value that stays or changes can thus be traced to the drop.
void TstWindowEdits::libraryDrops()
{
    QFETCH(QString, key);
    QFETCH(bool, onClip);
    QFETCH(qint64, playhead);
    QFETCH(bool, handedOver);
    QFETCH(int, newSteps);
    WindowFixture f;
    Clips ids;
    f.w().undoArea()->commit(layout(&ids), QStringLiteral("Start"));
    // Player and timeline are both put at 300, so the two agree before the drop.
    f.w().panels()->programMonitor()->player()->seek(300);
    f.w().panels()->timeline()->setPlayhead(300, false);
    f.w().panels()->timeline()->setSelection({ids.v2});
    const int steps = f.w().undoArea()->history().undoCount();
    auto *controls = f.w().findChild<EffectControls *>();
    QVERIFY(controls);

    f.w().clipEdits()->dropLibraryKey(onClip ? ids.v1 : 0, key, 70);
    QCOMPARE(f.w().panels()->timeline()->playhead(), playhead);
    QCOMPARE(controls->lastLibraryKey(), handedOver ? key : QString());
    // The title is left out, as its new clip changes the selection. In the other rows handed over,
    // timeline and effect controls must agree: V1 for a drop on the clip, nothing for empty space,
    // so a design is not applied to V2, which was selected before.
    if (handedOver && newSteps == 0) {
        const QSet<int32_t> selected = onClip ? QSet<int32_t>{ids.v1} : QSet<int32_t>{};
        QCOMPARE(f.w().panels()->timeline()->selection(), selected);
        QCOMPARE(controls->selection(), selected);
    }
    if (!handedOver)
        QCOMPARE(f.w().panels()->timeline()->selection(), QSet<int32_t>{ids.v2});
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + newSteps);
    // A title is a generated layer, so its step also brings a media entry with the generator
    // "text".
    if (newSteps == 1)
        QVERIFY(f.w().undoArea()->project().media.last().generator == QLatin1String("text"));
}

// Makes main from the class declaration. Tests defined further down still run, because Qt finds
// the slots through the class and not by their place in the text.
QTEST_MAIN(TstWindowEdits)
void TstWindowEdits::reviewCopySize_data()
{
    // The copy fits into 960 by 540, keeps the shape of the frame, is not enlarged and has even
    // sides. For 1080 by 1920 the height decides: 540 / 1920 times 1080 is 303.75, which comes
    // down to 302.
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("copy");
    QTest::newRow("full HD halves") << QSize(1920, 1080) << QSize(960, 540);
    QTest::newRow("upright fits the height, even") << QSize(1080, 1920) << QSize(302, 540);
    QTest::newRow("small stays") << QSize(640, 360) << QSize(640, 360);
    // Here the width decides: 960 / 1001 times 501 is about 480.5, so the height comes down to
    // 480.
    QTest::newRow("odd sides come down to even") << QSize(1001, 501) << QSize(960, 480);
    // An empty frame has no shape to keep, and dividing by its sides would fail; it gets the full
    // box instead.
    QTest::newRow("no frame") << QSize(0, 0) << QSize(960, 540);
}

void TstWindowEdits::reviewCopySize()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, copy);
    QCOMPARE(ExportArea::reviewCopySize(frame), copy);
}

// The copy is made from the edit on a worker and its end reaches the history
// and the status line; a copy that cannot be written says why.
void TstWindowEdits::reviewCopy()
{
    // Three requests in turn: one cancelled, one that succeeds, one that cannot write. A team is
    // started because the finished copy is recorded in the team's history.
    WindowFixture f;
    const QString media = f.dir.path() + QStringLiteral("/take.mp4");
    VideoSpec spec;
    spec.frames = 10;
    QString error;
    QVERIFY2(makeVideo(media, spec, &error), qPrintable(error));
    f.w().undoArea()->commit(filmProject(media, QSize(320, 240), 10, false), QStringLiteral("Film"));
    QVERIFY(f.w().teamArea()->team()->startTeam(f.dir.path() + QStringLiteral("/film.jorvedit")));

    // No file chosen: nothing starts.
    f.saveAnswer.clear();
    emit f.w().findChild<ReviewPanel *>()->reviewCopyRequested(QStringLiteral("v2"));
    QVERIFY(!f.w().exportArea()->makingReviewCopy());

    // Given without an ending; the finished file is looked for as copy.mp4, so the ending is added
    // on the way.
    f.saveAnswer = f.dir.path() + QStringLiteral("/copy");
    emit f.w().findChild<ReviewPanel *>()->reviewCopyRequested(QStringLiteral("v2"));
    // True right after the request, as the work goes on in the background. The wait below keeps
    // the event loop turning, which the worker's end needs in order to reach the window, and gives
    // up after 60 seconds.
    QVERIFY(f.w().exportArea()->makingReviewCopy());
    QTRY_VERIFY_WITH_TIMEOUT(!f.w().exportArea()->makingReviewCopy(), 60000);
    const QString written = f.dir.path() + QStringLiteral("/copy.mp4");
    QCOMPARE(f.w().bars()->statusText(),
             QStringLiteral("Review copy ready: %1").arg(QDir::toNativeSeparators(written)));
    // Looks for an exact text among at most 500 history entries, so the version label in brackets
    // has to match as well.
    const auto logged = [&f](const QString &what) {
        for (const Team::HistoryEntry &e : f.w().teamArea()->team()->history(500)) {
            if (e.what == what)
                return true;
        }
        return false;
    };
    QVERIFY(logged(QStringLiteral("Made a review copy (v2)")));
    const QJsonObject probed = probe(written);
    const QJsonArray streams = probed.value(QStringLiteral("streams")).toArray();
    QVERIFY(!streams.isEmpty());
    // 320 by 240 already fits into the box for review copies, so the width must come through
    // unchanged.
    QCOMPARE(streams.first().toObject().value(QStringLiteral("width")).toInt(), 320);
    // Success is told in the status line alone; a message box would have been recorded here.
    QVERIFY(f.asked.isEmpty());

    f.saveAnswer = media + QStringLiteral("/copy.mp4"); // under a file: cannot be written
    f.w().exportArea()->makeReviewCopy(QStringLiteral("draft"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.w().exportArea()->makingReviewCopy(), 60000);
    // The failure opens exactly one message, and its text must carry a reason. The history stays
    // without an entry for this label.
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.constFirst().title, QStringLiteral("Review copy"));
    QVERIFY(!f.asked.constFirst().text.isEmpty());
    QVERIFY(!logged(QStringLiteral("Made a review copy (draft)")));
}

namespace {

// Gives an empty text if the file cannot be opened, so a comparison with expected words fails
// plainly instead of stopping the test here.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the folders on the way first, since opening a file does not make them. QVERIFY leaves
// with a bare return, which is why this returns nothing; a failure is recorded but ends this
// helper, not the test that called it.
void writeText(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Handing over copies the media under distinct names, lists what is missing
// and says where the project went; stopping leaves no project file.
void TstWindowEdits::handOver()
{
    // Hands over an unsaved project with two files whose names differ just in case and a third
    // that is not on disk. The new folder gets its own project file with changed paths, while the
    // project open in the window must stay as it was.
    WindowFixture f;
    const QString a = f.dir.path() + QStringLiteral("/one/shot.mp4");
    // On a file system that ignores case this name would overwrite the other one in a shared
    // folder. The copy therefore gets a number, "SHOT (2).mp4".
    const QString b = f.dir.path() + QStringLiteral("/two/SHOT.mp4");
    writeText(a, "first");
    writeText(b, "second");
    Project p;
    const int32_t ma = addFile(p, 100);
    const int32_t mb = addFile(p, 100);
    const int32_t gone = addFile(p, 100);
    // Finds an entry by id and gives it back for changing. It is looked up on each use, so no
    // reference is held while the list grows; an id that is not in the list must not be passed.
    const auto media = [&p](int32_t id) -> Media & {
        return *std::find_if(p.media.begin(), p.media.end(), [id](const Media &m) { return m.id == id; });
    };
    media(ma).path = a;
    media(ma).proxy = QStringLiteral("/proxies/a.mp4");
    media(mb).path = b;
    media(gone).path = f.dir.path() + QStringLiteral("/gone.mp4");
    put(p, ma, V1, 0, 50);
    f.w().undoArea()->commit(p, QStringLiteral("Clips"));
    f.w().teamArea()->team()->setUser(QStringLiteral("Aram"));

    f.folderAnswer = f.dir.path() + QStringLiteral("/out");
    // The first answer is the recipient, the second the note. The spaces around them must be gone
    // in the status line and in the letter.
    f.textAnswers = {QStringLiteral("  Ani "), QStringLiteral("  Grade the end  ")};
    f.answers = {QMessageBox::Yes};
    f.w().teamArea()->handOver();
    // The project was not saved before, so folder and file are both called Project.
    const QString destination = f.folderAnswer + QStringLiteral("/Project");
    QCOMPARE(f.w().bars()->statusText(),
             QStringLiteral("The project is ready for Ani in %1, with HANDOVER.txt saying what is open.")
                 .arg(QDir::toNativeSeparators(destination)));
    QCOMPARE(f.asked.size(), 1);
    QCOMPARE(f.asked.constFirst().text, QStringLiteral("Copy the media files too, so the project opens anywhere?"));
    // The two contents differ, so this also proves that neither copy replaced the other.
    QCOMPARE(readText(destination + QStringLiteral("/Media/shot.mp4")), QStringLiteral("first"));
    QCOMPARE(readText(destination + QStringLiteral("/Media/SHOT (2).mp4")), QStringLiteral("second"));
    Project handed;
    QString why;
    QVERIFY2(readProjectFile(destination + QStringLiteral("/Project.jorvedit"), handed, why), qPrintable(why));
    QCOMPARE(handed.mediaById(ma)->path, destination + QStringLiteral("/Media/shot.mp4"));
    QCOMPARE(handed.mediaById(mb)->path, destination + QStringLiteral("/Media/SHOT (2).mp4"));
    QCOMPARE(handed.mediaById(gone)->path, p.mediaById(gone)->path);
    // A proxy path points to this machine and is of no use to the recipient, so the copy drops it.
    // The media that could not be found keeps its old path, which lets the recipient see what to
    // look for.
    QVERIFY(handed.mediaById(ma)->proxy.isEmpty());
    QCOMPARE(f.w().undoArea()->project().mediaById(ma)->proxy,
             QStringLiteral("/proxies/a.mp4")); // the edit is untouched
    // The letter has a fixed order of lines: heading, blank, note, blank, the project to open,
    // blank, then the media that could not be copied. The first line is checked by its beginning,
    // because it goes on with the date.
    const QStringList letter = readText(destination + QStringLiteral("/HANDOVER.txt")).split(QLatin1Char('\n'));
    QVERIFY(letter.value(0).startsWith(QStringLiteral("Project handed over by Aram to Ani on ")));
    QCOMPARE(letter.mid(1, 5), (QStringList{QString(), QStringLiteral("Grade the end"), QString(),
                                            QStringLiteral("Open the project: Project.jorvedit"), QString()}));
    QCOMPARE(letter.mid(6, 2), (QStringList{QStringLiteral("These files were missing and are not in the Media folder:"),
                                            QStringLiteral("  ") + QDir::toNativeSeparators(p.mediaById(gone)->path)}));

    // Stopped before the first file: no project file.
    QString file;
    // The progress callback returns false on its first call, which asks to stop. The call then
    // fails with its own message, and the project file must be absent so that a half-copied folder
    // is not taken for a finished one.
    QVERIFY(!f.w().teamArea()->team()->handOver(p, f.dir.path() + QStringLiteral("/stopped"), QStringLiteral("Ani"), QString(), true,
                                    &file, &why, [](int, int) { return false; }));
    QCOMPARE(why, QStringLiteral("Handing over was stopped."));
    QVERIFY(!QFileInfo::exists(f.dir.path() + QStringLiteral("/stopped/Project.jorvedit")));
    // Cancelled questions hand nothing over.
    f.textAnswers.clear();
    f.w().bars()->showStatus(QString());
    f.w().teamArea()->handOver();
    QVERIFY(f.w().bars()->statusText().isEmpty());
}

// A team project: only the owner hands it over; the new team folder names the
// recipient owner, has no edit lock, and the letter lists the open comments.
void TstWindowEdits::handOverTeamProject()
{
    // Goes through sharing first, as a team project needs its folder, and then hands it over
    // twice: refused for an editor, done for the owner. Comments are written as files, the way
    // they would arrive from another member.
    WindowFixture f;
    Project p;
    put(p, addFile(p, 100), V1, 0, 50);
    f.w().undoArea()->commit(p, QStringLiteral("Clips"));
    Team *team = f.w().teamArea()->team();
    team->setUser(QStringLiteral("Aram"));
    // Sharing into another team's project, which this window never read, writes nothing.
    const QString theirs = f.dir.path() + QStringLiteral("/theirs.jorvedit");
    // Just the team folder exists, with no project file beside it. The window must notice the team
    // by that folder, and the check that no project file appeared shows that nothing was saved.
    writeTeam(theirs, {QStringLiteral("ani"), QStringLiteral("owner")});
    f.saveAnswer = theirs;
    emit f.w().findChild<ReviewPanel *>()->shareRequested();
    QCOMPARE(f.w().bars()->statusText(),
             QStringLiteral("theirs.jorvedit is a team's project: open it to save into it; it was not written over."));
    QVERIFY(!QFileInfo::exists(theirs));
    QVERIFY(team->folder().isEmpty());

    // Sharing saves the project and makes its team folder beside it.
    const QString film = f.dir.path() + QStringLiteral("/film.jorvedit");
    f.saveAnswer = film;
    emit f.w().findChild<ReviewPanel *>()->shareRequested();
    const QString folder = teamFolderOf(film);
    QCOMPARE(team->folder(), folder);
    // Sharing also takes the edit lock, so lock.json exists in the original folder; its absence
    // from the copy below is then a real finding.
    QVERIFY(team->isEditing());
    // The owner adds a member in the Team tab; her comments come as her editor writes them.
    QVERIFY(team->saveTeam({{QStringLiteral("Aram"), Team::Role::Owner}, {QStringLiteral("ani"), Team::Role::Editor}},
                           {}, QStringLiteral("x")));
    // One open comment, one answer to it and one resolved comment. The first must show in the
    // letter and the resolved one must not.
    const QString c1 = QStringLiteral("c-20250314-093015-Aram-aaaaaa");
    writeCommentFile(folder, c1, QStringLiteral("Aram"), 40, p.sequenceId, QStringLiteral("Fix"));
    writeCommentFile(folder, QStringLiteral("c-20250314-093016-Ani-bbbbbb"), QStringLiteral("Ani"), 41, p.sequenceId,
                     QStringLiteral("Yes"), c1);
    writeCommentFile(folder, QStringLiteral("c-20250314-093017-Ani-cccccc"), QStringLiteral("Ani"), 60, p.sequenceId,
                     QStringLiteral("Done"));
    writeResolution(folder, QStringLiteral("c-20250314-093017-Ani-cccccc"), QStringLiteral("Ani"), true);
    f.folderAnswer = f.dir.path() + QStringLiteral("/out");
    // The same member in other letters is an editor, so handing over is refused before any folder
    // is made.
    team->setUser(QStringLiteral("ANI"));
    f.w().teamArea()->handOver();
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Only the owner hands the project over"));
    QVERIFY(!QFileInfo::exists(f.folderAnswer));

    team->setUser(QStringLiteral("Aram"));
    f.textAnswers = {QStringLiteral("ANI"), QString()};
    // Declines copying the media; the letter then has no list of files that were not found, which
    // the last check relies on.
    f.answers = {QMessageBox::No};
    f.w().teamArea()->handOver();
    const QString destination = f.folderAnswer + QStringLiteral("/film");
    const QString copied = destination + QStringLiteral("/film.jorvteam");
    QVERIFY(QFileInfo::exists(copied + QStringLiteral("/comments/") + c1 + QStringLiteral(".json")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/lock.json")));
    QVERIFY(!QFileInfo::exists(copied + QStringLiteral("/lock.json")));
    const QJsonObject json = QJsonDocument::fromJson(readText(copied + QStringLiteral("/team.json")).toUtf8()).object();
    const QJsonArray members = json.value(QStringLiteral("members")).toArray();
    // Still two members: the recipient typed in capitals was matched to the member written in
    // small letters and not added as a third. The two roles have changed places, so the project
    // has one owner.
    QCOMPARE(members.size(), 2);
    QCOMPARE(members.at(0).toObject().value(QStringLiteral("role")).toString(), QStringLiteral("editor"));
    QCOMPARE(members.at(1).toObject().value(QStringLiteral("role")).toString(), QStringLiteral("owner"));
    QCOMPARE(json.value(QStringLiteral("mediaRoot")).toString(), QStringLiteral("x"));
    const QString letter = readText(destination + QStringLiteral("/HANDOVER.txt"));
    // The comment sits at frame 40, which is 1 second and 15 frames at 25 frames a second. With no
    // note given the letter goes from the project to the versions and the open comments.
    QVERIFY(letter.contains(QStringLiteral("Open the project: film.jorvedit\nNo versions yet\n\nOpen comments:\n"
                                           "  00:00:01:15  Aram: Fix\n")));
    QVERIFY(!letter.contains(QStringLiteral("Done")));
    QVERIFY(!letter.contains(QStringLiteral("missing")));
}

// With selected false a command has to find its clip under the playhead instead. cutAll also
// reaches the sound track, so A1 is locked in that row; left open it would be cut, and the edit
// would add a step.
void TstWindowEdits::lockedClipsNameTheirTrack_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("soundLocked");
    QTest::addColumn<bool>("clicked"); // chosen with the mouse on the timeline
    QTest::newRow("delete") << "delete" << true << false << false;
    QTest::newRow("ripple delete") << "rippleDelete" << true << false << false;
    QTest::newRow("join") << "join" << true << false << false;
    QTest::newRow("nudge") << "nudgeRight" << true << false << false;
    QTest::newRow("cut every track") << "cutAll" << false << true << false;
    QTest::newRow("delete, the clip clicked") << "delete" << true << false << true;
    QTest::newRow("delete, nothing chosen over the clip") << "delete" << false << false << false;
    QTest::newRow("join, nothing chosen over the clip") << "join" << false << false << false;
}

// An edit of clips on a locked track says the track is locked, never that
// there is no clip or nothing to change, and makes no undo step: a locked
// track's clip is chosen by a click as any other, and with nothing chosen the
// lock of the clip at the playhead is what keeps it.
void TstWindowEdits::lockedClipsNameTheirTrack()
{
    QFETCH(QString, command);
    QFETCH(bool, selected);
    QFETCH(bool, soundLocked);
    QFETCH(bool, clicked);
    WindowFixture f;
    Clips ids;
    Project p = layout(&ids);
    // Locked before the commit, so the locks are part of the starting project and not an extra
    // undo step.
    lock(p, V1);
    lock(p, V2);
    if (soundLocked)
        lock(p, A1);
    f.w().undoArea()->commit(p, QStringLiteral("Start"));
    // A copy, not a reference, so that it still holds the old state when the project is compared
    // at the end.
    const Project before = f.w().undoArea()->project();
    const int steps = f.w().undoArea()->history().undoCount();
    TimelineWidget *timeline = f.w().panels()->timeline();
    // At frame 10 V1 is the only picture clip, since V2 begins at 50. The message must therefore
    // name V1, also where nothing is selected.
    timeline->setPlayhead(10, false);
    if (clicked) {
        // Chosen with the mouse and deleted with its key, as the user does.
        f.w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
        // The point lies on frame 20 of the clip, well inside its edges, so the press is a plain
        // choice and not a trim. Real clicks need a window that is laid out and on screen, which
        // the wait ensures.
        QTest::mouseClick(timeline, Qt::LeftButton, {}, timeline->clipPoint(ids.v1, 20));
        QCOMPARE(timeline->selection(), QSet<int32_t>{ids.v1});
        QTest::keyClick(timeline, Qt::Key_Delete);
    } else {
        timeline->setSelection(selected ? QSet<int32_t>{ids.v1} : QSet<int32_t>{});
        f.w().runCommand(command);
    }
    const QString told = f.w().bars()->statusText();
    QVERIFY2(told.contains(QStringLiteral("on locked tracks")) && told.contains(QStringLiteral("V1")), qPrintable(told));
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps);
    QVERIFY(f.w().undoArea()->project() == before);
}

void TstWindowEdits::dropsSnapToCuts_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("from Media") << "media";
    QTest::newRow("a file") << "file";
    QTest::newRow("a title from the library") << "library";
}

// Drops the same item twice, two pixels behind the end of a 40 frame clip: with snapping off it
// leaves a gap, with snapping on it starts at exactly 40. For film the result is then exported and
// each frame measured, so a gap would also be seen as a dark picture.
void TstWindowEdits::dropsSnapToCuts()
{
    QFETCH(QString, from);
    WindowFixture f;
    const QSize size(160, 90);
    VideoSpec spec;
    spec.width = size.width();
    spec.height = size.height();
    spec.frames = 40;
    // Each frame is the same light grey, so any dark frame in the export must come from the
    // timeline and not from the film.
    spec.painter = [size](int) {
        QImage grey(size, QImage::Format_RGB32);
        grey.fill(QColor(200, 200, 200));
        return grey;
    };
    const QString film = f.dir.filePath(QStringLiteral("grey.mp4"));
    QVERIFY(makeVideo(film, spec));
    f.w().undoArea()->commit(filmProject(film, size, 40, false), QStringLiteral("Start"));
    const int32_t first = f.w().undoArea()->project().clips.at(0).id;
    // The drop is measured in pixels, so the window gets a fixed size and is really shown before a
    // point on the timeline is worked out.
    f.w().resize(1280, 800);
    f.w().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
    TimelineWidget *timeline = f.w().panels()->timeline();
    timeline->setPlayhead(0, false);
    // Two pixels after the clip's end, on its track.
    const QPoint at = timeline->clipPoint(first, 40) + QPoint(2, 0);
    // Sends the entry of the drag before the drop, the order in which Qt delivers them, straight
    // to the timeline. It returns the start of the second clip, or -1 if there are not exactly two
    // clips, which fails both comparisons below.
    const auto drop = [&] {
        QMimeData data;
        if (from == QLatin1String("file"))
            data.setUrls({QUrl::fromLocalFile(film)});
        else if (from == QLatin1String("media"))
            data.setData(QString::fromLatin1(kMediaMimeType),
                         QByteArray::number(f.w().undoArea()->project().media.at(0).id));
        else
            data.setData(QStringLiteral("application/x-jorv-effect"), "title:1");
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(timeline, &enter);
        QDropEvent e(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(timeline, &e);
        const Project &p = f.w().undoArea()->project();
        return p.clips.size() == 2 ? p.clips.at(1).start : int64_t(-1);
    };
    // Without the Magnet the drop lands where it was let go, after a gap.
    f.w().runCommand(QStringLiteral("snap"));
    QVERIFY(!timeline->snapping);
    const int64_t loose = drop();
    QVERIFY2(loose > 40, qPrintable(QString::number(loose)));
    // Takes the loose clip away again, so the second drop also finds a single clip and the count
    // of two still holds.
    f.w().undoArea()->undo();
    f.w().runCommand(QStringLiteral("snap"));
    QVERIFY(timeline->snapping);
    QCOMPARE(drop(), int64_t(40));
    if (from == QLatin1String("library"))
        return; // a title over nothing is dark by design: only the film's cut is read back

    EncodeSettings settings;
    settings.path = f.dir.filePath(QStringLiteral("out.mp4"));
    settings.size = size;
    QString message;
    QVERIFY2(exportRun(f.w().undoArea()->project(), settings, nullptr, {}, &message), qPrintable(message));
    QProcess ffmpeg;
    // Decodes to raw grey, one byte for each pixel and no headers, so a frame is 160 times 90, or
    // 14400 bytes, and frames can be counted by dividing.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                            settings.path, QStringLiteral("-vf"), QStringLiteral("format=gray"),
                                            QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
    QVERIFY(ffmpeg.waitForFinished(60000));
    const QByteArray luma = ffmpeg.readAllStandardOutput();
    const qsizetype frameBytes = qsizetype(size.width()) * size.height();
    // 40 frames of the first clip and 40 of the second; a gap of a single frame would make it 81.
    QCOMPARE(luma.size() / frameBytes, qsizetype(80));
    // Every frame is the grey film, the cut at 40 too: no black frame between.
    for (qsizetype i = 0; i < luma.size() / frameBytes; ++i) {
        // Half the bytes of a frame, 7200, is the start of row 45, and half the width more leads
        // to column 80: the pixel in the middle.
        const int centre = uchar(luma.at(i * frameBytes + frameBytes / 2 + size.width() / 2));
        // The grey is 200 and black is near 0, so 150 leaves room for what encoding changes and
        // still catches a black frame.
        QVERIFY2(centre > 150, qPrintable(QStringLiteral("frame %1 luma %2").arg(i).arg(centre)));
    }
}

// A cut is written as track, start, end and the source frame it begins at: "V1:48-98@50" lies at
// 48 to 98 and starts from source frame 50. The status is empty where the cut belongs to the
// selected clip and needs no explaining.
void TstWindowEdits::rippleTrimNamesAnotherTracksCut_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("selectedStart");
    QTest::addColumn<qint64>("otherStart");
    QTest::addColumn<qint64>("otherLength");
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QString>("status");
    // The playhead is at 50 over the selected clip on V1, which ends at 100.
    const QString note = QStringLiteral("Ripple trim cut at %1 on V2 (another clip)");
    // The end of V2 at 48 is nearer to the playhead than the start of V1 at 0. Frames 48 to 50 go,
    // and V1 is split there, its second part starting 2 source frames later. 48 is 1 second and 23
    // frames.
    QTest::newRow("Q to a title's end") << "rippleStart" << qint64(0) << qint64(0) << qint64(48)
                                        << "V1:0-48@0 V1:48-98@50 V2:0-48@300" << note.arg(QStringLiteral("00:00:01:23"));
    // Going forward, the start of V2 at 52 comes before the end of V1 at 100. Frames 50 to 52 go,
    // and V2 moves from 52 back to 50.
    QTest::newRow("W to a title's start") << "rippleEnd" << qint64(0) << qint64(52) << qint64(20)
                                          << "V1:0-50@0 V1:50-98@52 V2:50-70@300" << note.arg(QStringLiteral("00:00:02:02"));
    // V1 starts at 45, nearer than the end of V2 at 40, so frames 45 to 50 go. The clip stays at
    // 45, begins 5 source frames later and ends at 95.
    QTest::newRow("Q to the clip's own start") << "rippleStart" << qint64(45) << qint64(0) << qint64(40)
                                               << "V1:45-95@5 V2:0-40@300" << QString();
}

// Builds one clip on V1 that ends at 100 and one on V2, trims at frame 50 and compares the whole
// timeline as text, so a wrong shift on either track is seen.
void TstWindowEdits::rippleTrimNamesAnotherTracksCut()
{
    QFETCH(QString, command);
    QFETCH(qint64, selectedStart);
    QFETCH(qint64, otherStart);
    QFETCH(qint64, otherLength);
    QFETCH(QString, cut);
    QFETCH(QString, status);
    WindowFixture f;
    Project p;
    const int32_t m = addFile(p, 1000);
    const int32_t selected = put(p, m, V1, selectedStart, 100 - selectedStart, 0);
    put(p, m, V2, otherStart, otherLength, 300);
    f.w().undoArea()->commit(p, QStringLiteral("Start"));
    f.w().panels()->timeline()->setSelection({selected});
    f.w().panels()->timeline()->setPlayhead(50, false);
    // Emptied first, so that in the row without a note an older message cannot be mistaken for
    // one.
    f.w().bars()->showStatus(QString());
    f.w().runCommand(command);
    // The rule stands: the nearest cut of any track is taken.
    QCOMPARE(testsupport::cut(f.w().undoArea()->project()), cut);
    if (status.isEmpty())
        QVERIFY2(!f.w().bars()->statusText().contains(QStringLiteral("another clip")),
                 qPrintable(f.w().bars()->statusText()));
    else
        QCOMPARE(f.w().bars()->statusText(), status);
}

#include "tst_windowedits.moc"
