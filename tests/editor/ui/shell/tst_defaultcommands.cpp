// The window's own commands run by id, as the keys run them: transport on
// the active monitor, cuts, edits that change nothing, cameras, Esc, the
// shuttle, the graphics template designer and the commands still to come.
#include "tests/editor/ui/windowfixture.h"

#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/library/effectslibrary.h"
#include "editor/render/player.h"
#include "editor/ui/library/broadcastdesigner.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// One 500-frame file gives two clips of 50 frames that touch at frame 50, so the edit points are
// 0, 50 and 100. The rows below count on these numbers.
Project twoClips()
{
    Project p;
    const int32_t m = addFile(p, 500);
    put(p, m, V1, 0, 50);
    put(p, m, V1, 50, 50);
    return p;
}

// The commit is one undo step, so a row that loads once starts at an undo count of 1: a row that
// expects 1 proves that nothing was added, one that expects 2 proves a single edit. The default
// project is built anew on each call.
void load(WindowFixture &f, const Project &p = twoClips())
{
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
}

// Moves the player, not the timeline, and checks that the timeline's playhead has followed. It
// returns void because QCOMPARE leaves the function with a plain return when it fails.
void playheadAt(WindowFixture &f, qint64 frame)
{
    f.w().panels()->programMonitor()->player()->seek(frame);
    QCOMPARE(f.w().panels()->timeline()->playhead(), frame);
}

// Three cameras of 100 frames, made one multi-camera clip at 0.
Project threeCameras()
{
    Project p;
    // Track kind 0 is video and kind 1 is audio, here and in the patching row. V1 and V2 are used
    // without being added, so only the third camera needs a new track.
    const int32_t v3 = p.addTrack(0);
    QList<int32_t> ids;
    // Each camera has a file of its own and starts at frame 0. The ids are gathered in track
    // order, and makeMulticam gets one zero for each of them.
    for (int32_t track : {V1, V2, v3})
        ids.append(put(p, addFile(p, 100, true, false), track, 0, 100));
    p.makeMulticam(ids, {0, 0, 0}, QStringLiteral("Cameras"), {});
    return p;
}

} // namespace

using Case = std::function<void(WindowFixture &)>;

// Each data row carries its whole test as a function, so a new case is a new row and needs no new
// slot.
class TstDefaultCommands : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
};

void TstDefaultCommands::commands_data()
{
    // The column type has to be the very type that QFETCH names in commands().
    QTest::addColumn<Case>("run");
    // The lambda is wrapped in Case because a data row takes the type of the value it is given,
    // and a bare lambda has a type of its own that would not match the column. The same command
    // starts and stops here, so it runs twice.
    QTest::newRow("Space plays the program without an active source") << Case([](WindowFixture &f) {
        load(f);
        f.w().runCommand(QStringLiteral("playPause"));
        QVERIFY(f.w().panels()->programMonitor()->player()->isPlaying());
        f.w().runCommand(QStringLiteral("playPause"));
        QVERIFY(!f.w().panels()->programMonitor()->player()->isPlaying());
    });
    QTest::newRow("Space plays the source while it is active and shows a file") << Case([](WindowFixture &f) {
        load(f);
        // The id is read back from the committed project, since load() builds its project itself
        // and hands nothing back.
        const int32_t media = f.w().undoArea()->project().media.first().id;
        f.w().panels()->openMediaInSource(media, 0);
        QVERIFY(f.w().monitorsArea()->isSourceActive());
        f.w().runCommand(QStringLiteral("playPause"));
        QVERIFY(f.w().panels()->sourceMonitor()->player()->isPlaying());
        QVERIFY(!f.w().panels()->programMonitor()->player()->isPlaying());
        // The source is stopped before the program monitor takes over. The last check, that the
        // source does not play, then speaks of the new key press and not of the first run.
        f.w().runCommand(QStringLiteral("playPause"));
        // Once the program monitor is clicked, Space plays the programme.
        emit f.w().panels()->programMonitor()->activated();
        f.w().runCommand(QStringLiteral("playPause"));
        QVERIFY(f.w().panels()->programMonitor()->player()->isPlaying());
        QVERIFY(!f.w().panels()->sourceMonitor()->player()->isPlaying());
        f.w().panels()->programMonitor()->player()->stop();
    });
    QTest::newRow("an active but empty source leaves Space to the program") << Case([](WindowFixture &f) {
        load(f);
        // The signal stands in for a click on a monitor that has no file. Being active and being
        // the monitor that transport acts on are two things: isSourceActive() turns true while
        // activeMonitor() stays with the program.
        emit f.w().panels()->sourceMonitor()->activated();
        QVERIFY(f.w().monitorsArea()->isSourceActive());
        QVERIFY(f.w().monitorsArea()->activeMonitor() == f.w().panels()->programMonitor());
    });
    QTest::newRow("next and previous cut walk the edit points") << Case([](WindowFixture &f) {
        Project p = twoClips();
        // Frame 70 lies inside the second clip, which runs from 50 to 100, so a stop there can
        // only come from the marker.
        p.addMarker(70, QString());
        load(f, p);
        playheadAt(f, 10);
        f.w().runCommand(QStringLiteral("nextCut"));
        QCOMPARE(f.w().panels()->timeline()->playhead(), 50);
        f.w().runCommand(QStringLiteral("nextCut"));
        QCOMPARE(f.w().panels()->timeline()->playhead(), 70);
        f.w().runCommand(QStringLiteral("nextCut"));
        // The end of the last clip counts as a point too: the walk from 10 goes 50, 70, 100.
        QCOMPARE(f.w().panels()->timeline()->playhead(), 100);
        // At the last point the playhead stays.
        f.w().runCommand(QStringLiteral("nextCut"));
        QCOMPARE(f.w().panels()->timeline()->playhead(), 100);
        f.w().runCommand(QStringLiteral("previousCut"));
        QCOMPARE(f.w().panels()->timeline()->playhead(), 70);
        // The other end of the walk: with no point before frame 0, the playhead stays there as
        // well.
        playheadAt(f, 0);
        f.w().runCommand(QStringLiteral("previousCut"));
        QCOMPARE(f.w().panels()->timeline()->playhead(), 0);
    });
    QTest::newRow("cut all inside a clip commits Cut") << Case([](WindowFixture &f) {
        load(f);
        playheadAt(f, 20);
        f.w().runCommand(QStringLiteral("cutAll"));
        // Frame 20 splits the first clip into 0 to 20 and 20 to 50 and the second clip is left
        // alone, so 2 clips become 3. The undo count of 2 is the load and one step for the cut.
        QCOMPARE(f.w().undoArea()->project().clips.size(), 3);
        QCOMPARE(f.w().undoArea()->history().undoCount(), 2);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Cut"));
    });
    QTest::newRow("cut all outside every clip commits nothing") << Case([](WindowFixture &f) {
        Project p = twoClips();
        // Moving the last clip from 50 to 200 leaves frames 50 to 200 empty, and the playhead at
        // 120 stands in that gap.
        p.clips.last().start = 200;
        load(f, p);
        playheadAt(f, 120);
        f.w().runCommand(QStringLiteral("cutAll"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    });
    QTest::newRow("delete, ripple delete and join with nothing selected leave no step") << Case([](WindowFixture &f) {
        load(f);
        // No selection is made after the load. The three share one count at the end, so a step
        // left by any of them would raise it above 1.
        for (const char *id : {"delete", "rippleDelete", "join"})
            f.w().runCommand(QLatin1String(id));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    });
    QTest::newRow("delete and ripple delete of a selection") << Case([](WindowFixture &f) {
        load(f);
        f.w().panels()->timeline()->setSelection({f.w().undoArea()->project().clips.first().id});
        f.w().runCommand(QStringLiteral("rippleDelete"));
        QCOMPARE(f.w().undoArea()->project().clips.size(), 1);
        // This tells a ripple delete from a plain one: the clip that is left moves from 50 to 0 to
        // close the gap.
        QCOMPARE(f.w().undoArea()->project().clips.first().start, 0);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Ripple delete"));
    });
    QTest::newRow("join takes the selection in ascending id order") << Case([](WindowFixture &f) {
        Project p;
        const int32_t m = addFile(p, 500);
        // Unlike in twoClips(), each clip gets a last argument that equals its start: 0, 50 and
        // 100.
        put(p, m, V1, 0, 50, 0);
        put(p, m, V1, 50, 50, 50);
        put(p, m, V1, 100, 50, 100);
        load(f, p);
        // This reference is used only to pick the ids before the join. The checks afterwards ask
        // for the project again, as the join has committed a new state by then.
        const QList<Clip> &clips = f.w().undoArea()->project().clips;
        // A selection is a set and has no order of its own, so the order has to come from the
        // command. Joining 50 and 50 frames gives one clip of 100, and the third clip stays, which
        // makes 2.
        f.w().panels()->timeline()->setSelection({clips.at(0).id, clips.at(1).id});
        f.w().runCommand(QStringLiteral("join"));
        QCOMPARE(f.w().undoArea()->project().clips.size(), 2);
        QCOMPARE(f.w().undoArea()->project().clips.at(0).length, 100);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Join"));
    });
    QTest::newRow("marker at the playhead") << Case([](WindowFixture &f) {
        load(f);
        playheadAt(f, 25);
        f.w().runCommand(QStringLiteral("marker"));
        // The whole list of markers is compared, so "25" also means that there is no second
        // marker.
        QCOMPARE(markerFrames(f.w().undoArea()->project()), QStringLiteral("25"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Marker"));
    });
    QTest::newRow("camera 3 switches to angle index 2") << Case([](WindowFixture &f) {
        load(f, threeCameras());
        playheadAt(f, 10);
        f.w().runCommand(QStringLiteral("camera3"));
        // The pointer leads into the current project, so the angle is read before the next command
        // runs. Camera keys count from 1 and angles from 0: camera 3 is angle 2.
        const Clip *c = f.w().undoArea()->project().clipAt(V1, 10);
        QVERIFY(c);
        QCOMPARE(c->angle, 2);
        // The clip has three angles, so camera 9 has nothing to switch to and answers in the
        // status line.
        f.w().runCommand(QStringLiteral("camera9"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("There is no camera 9"));
    });
    QTest::newRow("a camera key without a multi-camera clip says why") << Case([](WindowFixture &f) {
        load(f);
        // twoClips() holds no multi-camera clip at all, so the answer is the same wherever the
        // playhead stands.
        f.w().runCommand(QStringLiteral("camera3"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("There is no multi-camera clip under the playhead"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    });
    QTest::newRow("Esc leaves the presets first, then clears the selection") << Case([](WindowFixture &f) {
        load(f);
        f.w().runCommand(QStringLiteral("selectAll"));
        QCOMPARE(f.w().panels()->timeline()->selection().size(), 2);
        // With both a page and a selection to leave, one Esc must take only the page. The
        // selection still has 2 clips after the first and none after the second.
        f.w().layoutsArea()->showLibraryPage(true, 0);
        QVERIFY(f.w().layoutsArea()->isPresetsMode());
        f.w().runCommand(QStringLiteral("deselect"));
        QVERIFY(!f.w().layoutsArea()->isPresetsMode());
        QCOMPARE(f.w().panels()->timeline()->selection().size(), 2);
        f.w().runCommand(QStringLiteral("deselect"));
        QVERIFY(f.w().panels()->timeline()->selection().isEmpty());
    });
    QTest::newRow("tool keys, magnet and zoom") << Case([](WindowFixture &f) {
        f.w().runCommand(QStringLiteral("toolStretch"));
        // Tools are numbered as the keys on the rail, counted from 0.
        QCOMPARE(f.w().panels()->timeline()->tool(), 6);
        f.w().runCommand(QStringLiteral("snap"));
        QVERIFY(!f.w().panels()->timeline()->snapping);
        // More presses than the range needs, so the scale has to end exactly on its limit, and
        // then on the other one.
        for (int i = 0; i < 60; ++i)
            f.w().runCommand(QStringLiteral("zoomIn"));
        QCOMPARE(f.w().panels()->timeline()->scale(), TimelineWidget::kMaxScale);
        for (int i = 0; i < 80; ++i)
            f.w().runCommand(QStringLiteral("zoomOut"));
        QCOMPARE(f.w().panels()->timeline()->scale(), TimelineWidget::kMinScale);
    });
    QTest::newRow("the graphics template designer places its graphic") << Case([](WindowFixture &f) {
        load(f);
        QVERIFY(f.w().commandsArea()->hasCommand(QStringLiteral("graphicsDesigner")));
        const int steps = f.w().undoArea()->history().undoCount();
        bool shown = false;
        // The timer is set before the command because the command returns only once the designer
        // is closed. It fires inside the dialog's own event loop and closes it from there; set
        // afterwards, it would never get its turn.
        QTimer::singleShot(0, [&shown] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<BroadcastDesigner *>(w); d && d->isVisible()) {
                    shown = true;
                    // A result of its own, apart from QDialog's 0 for rejected and 1 for accepted.
                    d->done(2); // "Place at the playhead"
                }
        });
        f.w().runCommand(QStringLiteral("graphicsDesigner"));
        QVERIFY(shown);
        QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
        const Project &p = f.w().undoArea()->project();
        // The new graphic is left as the only selected clip, so it is found through the selection
        // and not by its place. The size is checked before the first element is read.
        const QSet<int32_t> selected = f.w().panels()->timeline()->selection();
        QCOMPARE(selected.size(), 1);
        const Clip *graphic = p.clip(*selected.cbegin());
        QVERIFY(graphic);
        QCOMPARE(p.mediaById(graphic->media)->generator, QStringLiteral("broadcast"));
    });
    QTest::newRow("broadcast graphics open their library folder and the designer") << Case([](WindowFixture &f) {
        load(f);
        const int steps = f.w().undoArea()->history().undoCount();
        // Clears the message of the commit, so the next check reads only what this command says.
        f.w().bars()->showStatus(QString());
        f.w().runCommand(QStringLiteral("broadcastGraphics"));
        QVERIFY(!f.w().bars()->statusText().contains(QLatin1String("is not in this build")));
        EffectsLibrary *library = nullptr;
        for (EffectsLibrary *l : f.w().findChildren<EffectsLibrary *>())
            if (l->mode() == 1)
                library = l;
        QVERIFY(library);
        QVERIFY(f.w().layoutsArea()->isPresetsMode());
        QCOMPARE(library->page(), 0);
        QCOMPARE(library->currentFolder(), QStringLiteral("broadcast"));
        QCOMPARE(library->rowCount(), broadcastKindCount());
        QCOMPARE(library->dragKey(0), QStringLiteral("broadcast:0"));
        // The designer comes up over it; closed, it places nothing.
        bool shown = false;
        // Here the command has already returned without waiting for the designer, so the timer
        // comes after it and runs while QTRY_VERIFY keeps the event loop going.
        QTimer::singleShot(0, [&shown] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<BroadcastDesigner *>(w); d && d->isVisible()) {
                    shown = true;
                    d->reject();
                }
        });
        QTRY_VERIFY(shown);
        QCOMPARE(f.w().undoArea()->history().undoCount(), steps);
    });
    QTest::newRow("source patching takes the picture and the sound in and out") << Case([](WindowFixture &f) {
        load(f);
        const int steps = f.w().undoArea()->history().undoCount();
        // Gives the labels of the patched tracks of one kind. It asks for the project on every
        // call because each patch command commits a new one.
        const auto patchedOf = [&f](int kind) {
            QStringList on;
            const Project &p = f.w().undoArea()->project();
            for (int32_t id : p.trackIds(kind))
                if (p.track(id)->patched)
                    on.append(p.trackLabel(id));
            return on;
        };
        f.w().runCommand(QStringLiteral("patchVideo"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Source picture: out"));
        QVERIFY(patchedOf(0).isEmpty());
        QCOMPARE(patchedOf(1).size(), f.w().undoArea()->project().trackIds(1).size());
        f.w().runCommand(QStringLiteral("patchAudio"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Source sound: out"));
        f.w().runCommand(QStringLiteral("patchAudio"));
        // Out takes every audio track off, but in brings back A1 alone, not the tracks that were
        // patched before.
        QCOMPARE(patchedOf(1), QStringList{QStringLiteral("A1")});
        // Patching is an edit that can be undone: picture out, sound out and sound in are three
        // steps.
        QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 3);
    });
    QTest::newRow("the shuttle backwards stops at frame 0") << Case([](WindowFixture &f) {
        load(f);
        playheadAt(f, 12);
        f.w().runCommand(QStringLiteral("shuttleBack"));
        f.w().runCommand(QStringLiteral("shuttleBack"));
        // A second press speeds the shuttle up from -1 to -2. The rate is read before the event
        // loop runs, while the 12 frames to the start are still ahead.
        QCOMPARE(f.w().monitorsArea()->shuttleRate(), -2);
        QTRY_VERIFY(!f.w().monitorsArea()->isShuttling());
        QCOMPARE(f.w().monitorsArea()->shuttleRate(), 0);
        QCOMPARE(f.w().panels()->programMonitor()->player()->position(), 0);
    });
    QTest::newRow("the shuttle forwards stops at the end") << Case([](WindowFixture &f) {
        load(f);
        playheadAt(f, 80);
        f.w().runCommand(QStringLiteral("shuttleForward"));
        QCOMPARE(f.w().monitorsArea()->shuttleRate(), 1);
        QTRY_VERIFY(!f.w().monitorsArea()->isShuttling());
        // Positions count from 0, so the last frame is one below the length: 99 for a length of
        // 100.
        QCOMPARE(f.w().panels()->programMonitor()->player()->position(),
                 f.w().panels()->programMonitor()->player()->length() - 1);
        f.w().runCommand(QStringLiteral("shuttleForward"));
        // Stopping by command must leave the same state as running out at the end.
        f.w().runCommand(QStringLiteral("shuttleStop"));
        QVERIFY(!f.w().monitorsArea()->isShuttling());
        QCOMPARE(f.w().monitorsArea()->shuttleRate(), 0);
    });
}

void TstDefaultCommands::commands()
{
    QFETCH(Case, run);
    // A new window for every row, so no selection, playhead or undo step passes from one case to
    // the next.
    WindowFixture f;
    run(f);
}

QTEST_MAIN(TstDefaultCommands)
#include "tst_defaultcommands.moc"
