// The wiring between the panels and the window, row by row: a panel's
// signal reaches the window, and the window's answer reaches the panels.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/library/broadcastdesigner.h"
#include "editor/ui/panels/programmetemplatedialog.h"

#include "editor/export/proxymaker.h"
#include "editor/graphics/overlays/overlays.h"
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/library/effectpack.h"
#include "editor/library/effectslibrary.h"
#include "editor/model/document.h"
#include "editor/render/player.h"
#include "editor/team/team.h"
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/colour/referencepanel.h"
#include "editor/ui/colour/scopespanel.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/transitionspanel.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitortools.h"
#include "editor/ui/monitors/scrubbar.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/panels/assistantpanel.h"
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/inspectorpanel.h"
#include "editor/ui/panels/qualitypanel.h"
#include "editor/ui/panels/rundownpanel.h"
#include "editor/ui/panels/subtitlepanel.h"
#include "editor/ui/panels/threedpanel.h"
#include "editor/ui/sound/levelmeter.h"
#include "editor/ui/sound/mixerpage.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/team/reviewpanel.h"
#include "editor/ui/timeline/medialibrary.h"
#include "editor/ui/timeline/multicampanel.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/teamfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

using Case = std::function<void(WindowFixture &)>;

// Finds a panel by its type alone, at any depth, and gives null when there is none. It suits types
// the window holds once; where there are several, the result depends on the search order, so such
// a type needs a rule of its own, as EffectsLibrary has below.
template <class T>
T *panel(WindowFixture &f)
{
    return f.w().findChild<T *>();
}

// The window's Presets library, not the one the effect controls embed.
template <>
EffectsLibrary *panel(WindowFixture &f)
{
    // Both libraries have the same type, so mode() tells them apart. Null comes back when no
    // library is in mode 1, and the calling row would crash on it.
    for (EffectsLibrary *l : f.w().findChildren<EffectsLibrary *>()) {
        if (l->mode() == 1)
            return l;
    }
    return nullptr;
}

// Two clips of one file, back to back on V1 at 0 to 50 and 50 to 100. The rows count on the cut at
// 50, the end at 100 and the two clips, and on the project's default 25 fps when they read
// timecodes.
Project twoClips()
{
    Project p;
    const int32_t m = addFile(p, 500);
    put(p, m, V1, 0, 50);
    put(p, m, V1, 50, 50);
    return p;
}

// Takes its project by value and moves the last clip one frame later, so the caller's project is
// untouched and a second call on the result moves the clip once more.
Project withGap(Project p)
{
    p.clips.last().start += 1;
    return p;
}

// Loaded with a project whose clips reach frame 100, so seeks are not clamped to 0.
void load(WindowFixture &f)
{
    // This is a real commit and leaves one undo step. Rows that call load() therefore count from 1
    // and not from 0.
    f.w().undoArea()->commit(twoClips(), QStringLiteral("Place"));
}

// Gives -1 when no position was reported, so a seek that never happened fails against the expected
// frame instead of reading an empty list.
qint64 lastSeek(const QSignalSpy &spy)
{
    return spy.isEmpty() ? -1 : spy.last().at(0).toLongLong();
}

// Writes a red 64x36 picture into the fixture's own folder and returns its path, for rows that
// need a file which can really be read.
QString pictureFile(WindowFixture &f, const QString &name)
{
    const QString path = f.dir.filePath(name);
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::red);
    makePicture(path, picture);
    return path;
}

} // namespace

// Qt Test keeps column values in a QVariant, which needs the function type to be registered before
// addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(Case)

class TstPanelConnections : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls rows_data() once to fill the table and then rows() once for each line of it.
    void rows_data();
    void rows();
};

// The lambdas are stored here and run later from rows(), when this function has returned, so a row
// must not capture a local of this function by reference. A failing QCOMPARE inside a row returns
// from that lambda, which skips the rest of the row and leaves the other rows to run.
void TstPanelConnections::rows_data()
{
    QTest::addColumn<Case>("run");

    // The effect controls get one key for both kinds of item, told apart by the prefix: design: or
    // pack: before the chosen id.
    QTest::newRow("library items go to the effect controls") << Case([](WindowFixture &f) {
        auto *library = panel<EffectsLibrary>(f);
        emit library->designChosen(QStringLiteral("neon"));
        QCOMPARE(panel<EffectControls>(f)->lastLibraryKey(), QStringLiteral("design:neon"));
        emit library->packChosen(QStringLiteral("film"));
        QCOMPARE(panel<EffectControls>(f)->lastLibraryKey(), QStringLiteral("pack:film"));
    });
    QTest::newRow("source monitor insert and overwrite") << Case([](WindowFixture &f) {
        for (bool insert : {true, false}) {
            // Both requests give the same notice, so the status is cleared first; the second pass
            // could otherwise succeed on the text left by the first.
            f.w().bars()->showStatus(QString());
            MonitorPanel *source = f.w().panels()->sourceMonitor();
            if (insert)
                emit source->insertRequested();
            else
                emit source->overwriteRequested();
            QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Open a file in the source monitor first"));
        }
    });
    // The fixture starts without undo steps, so a count of 1 means that the generated clip came in
    // as a single commit.
    QTest::newRow("media panel's generated clips") << Case([](WindowFixture &f) {
        emit f.w().panels()->mediaLibrary()->generatorRequested(QStringLiteral("camera"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("New 3D camera"));
    });
    QTest::newRow("library used leaves presets mode; its page names the dock") << Case([](WindowFixture &f) {
        // Page 1 is the transitions page and page 0 the presets page; the dock's title follows
        // whichever is shown.
        f.w().layoutsArea()->showLibraryPage(true, 1);
        QVERIFY(f.w().layoutsArea()->isPresetsMode());
        QCOMPARE(f.w().layoutsArea()->dock(QStringLiteral("presets"))->windowTitle(), QStringLiteral("Transitions"));
        emit panel<EffectsLibrary>(f)->used();
        QVERIFY(!f.w().layoutsArea()->isPresetsMode());
        panel<EffectsLibrary>(f)->setPage(0);
        QCOMPARE(f.w().layoutsArea()->dock(QStringLiteral("presets"))->windowTitle(), QStringLiteral("Presets"));
    });
    QTest::newRow("3D panel edits, notices and the player both ways") << Case([](WindowFixture &f) {
        auto *threeD = panel<ThreeDPanel>(f);
        // The panel hands over a complete project with a step name and a merge key, and the window
        // commits it. The panel itself does not write to the undo history.
        emit threeD->edit(twoClips(), QStringLiteral("Camera"), QStringLiteral("cam"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
        emit threeD->message(QStringLiteral("Steering"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Steering"));
        // The player's signals are sent by hand, so nothing has to be decoded or played for the
        // panel to learn the position and the playing state.
        emit f.w().panels()->programMonitor()->player()->positionChanged(12);
        QCOMPARE(threeD->recordedFrame(), 12);
        emit f.w().panels()->programMonitor()->player()->playingChanged(true);
        QVERIFY(threeD->playing());
    });
    // Runs real rendering: a still picture on V2 is drawn as a 3D layer, then drawn again while a
    // recording steers the camera. The two pictures must differ, which proves that the steered
    // camera reaches the program picture and not just the panel.
    QTest::newRow("a recording's camera reaches the program picture, and its end clears it")
        << Case([](WindowFixture &f) {
               Project p = twoClips();
               Media picture;
               picture.path = pictureFile(f, QStringLiteral("layer.png"));
               picture.hasVideo = true;
               picture.still = true;
               picture.size = QSize(64, 36);
               // put() returns the new clip's id, which is looked up at once to switch the layer
               // to 3D. The comparison below needs a layer that answers to the camera.
               p.clip(put(p, p.addMedia(picture), V2, 0, 100))->fx->is3d = true;
               f.w().undoArea()->commit(p, QStringLiteral("Place"));
               Player *program = f.w().panels()->programMonitor()->player();
               QSignalSpy shown(program, &Player::frameShown);
               // Searches from the newest picture back, because a frame can be shown more than
               // once and the latest drawing is the one that counts. A null image means that the
               // frame has not arrived yet.
               const auto pictureOf = [&shown](qint64 frame) {
                   for (qsizetype i = shown.size() - 1; i >= 0; --i)
                       if (shown.at(i).at(0).toLongLong() == frame)
                           return shown.at(i).at(1).value<QImage>();
                   return QImage();
               };
               program->seek(5);
               // Pictures arrive through the event loop some time after seek(), so the row waits
               // for frame 5 instead of reading it at once.
               QTRY_VERIFY(!pictureOf(5).isNull());
               const QImage still = pictureOf(5);
               auto *threeD = panel<ThreeDPanel>(f);
               threeD->toggleRecording(false);
               QVERIFY(threeD->recording());
               // Starting a recording already puts the override on the player, before any
               // steering.
               QVERIFY(program->hasCameraOverride());
               threeD->applySteering(30, 0, 0, 0, 0, 1);
               // Pictures drawn before the steering are dropped, so the wait below cannot be met
               // by an old one. The layer is a still, so its own content does not change between
               // frames 5 and 6.
               shown.clear();
               program->seek(6);
               QTRY_VERIFY(!pictureOf(6).isNull() && pictureOf(6) != still);
               threeD->finishRecording();
               QVERIFY(!program->hasCameraOverride());
           });
    QTest::newRow("subtitle edits and seeks") << Case([](WindowFixture &f) {
        // The project must be loaded before the seek: on an empty timeline frame 30 would be
        // clamped to 0.
        load(f);
        QSignalSpy seeks(f.w().panels()->programMonitor()->player(), &Player::positionChanged);
        emit panel<SubtitlePanel>(f)->seekRequested(30);
        QCOMPARE(lastSeek(seeks), 30);
        // The row edits a copy and sends it whole, as the panel does, then reads the window's
        // project to see that the copy was taken over.
        Project p = f.w().undoArea()->project();
        p.addSubtitleTrack(QStringLiteral("EN"), QStringLiteral("en"));
        emit panel<SubtitlePanel>(f)->changed(p, QStringLiteral("Subtitles"), QString());
        QCOMPARE(f.w().undoArea()->project().subtitles.size(), 1);
    });
    // The name is read back from the settings and not from the team object, so the row proves that
    // it was stored.
    QTest::newRow("team changes store the name") << Case([](WindowFixture &f) {
        f.w().teamArea()->team()->setUser(QStringLiteral("Ani"));
        QCOMPARE(f.w().editorSettings().value(QStringLiteral("team/name")).toString(), QStringLiteral("Ani"));
    });
    // Follows one user through three roles on the same shared film. The role decides whether the
    // timeline can be edited, while the open sequence decides which comments are marked on it.
    QTest::newRow("team changes lock the timeline by role and mark the comments") << Case([](WindowFixture &f) {
        Project p = twoClips();
        const int open = p.sequenceId;
        const int other = p.addSequence(QStringLiteral("Other"), false);
        // Makes the first sequence the open one again whatever addSequence() did, since the
        // comments below are written against this id.
        p.openSequence(open);
        f.w().undoArea()->commit(p, QStringLiteral("Sequences"));
        Team *team = f.w().teamArea()->team();
        TimelineWidget *timeline = f.w().panels()->timeline();
        // Writes each mark as id@frame, with an r added when it is resolved, so one list
        // comparison checks the ids, the frames, the order and the resolved state together.
        const auto marked = [timeline] {
            QStringList ids;
            for (const TimelineWidget::CommentMark &m : timeline->commentMarks())
                ids << m.id + QLatin1Char('@') + QString::number(m.frame) + (m.resolved ? QStringLiteral("r") : QString());
            return ids;
        };
        const QString film = f.dir.path() + QStringLiteral("/film.jorvedit");
        const QString c1 = QStringLiteral("c-20250314-093015-Ani-aaaaaa");
        const QString c2 = QStringLiteral("c-20250314-093016-Aram-bbbbbb");
        const QString c3 = QStringLiteral("c-20250314-093017-Ani-cccccc");
        const QString c4 = QStringLiteral("c-20250314-093018-Ani-dddddd");
        // Writes the team folder anew with the given role and the same four comments, then binds
        // the team to the film so that it reads them. c2 is a reply to c1 on the same frame, c3 is
        // resolved, and c4 belongs to the other sequence.
        const auto bind = [&](const QString &role) {
            const QString folder = writeTeam(film, {QStringLiteral("Ani"), role});
            writeCommentFile(folder, c1, QStringLiteral("Ani"), 40, open, QStringLiteral("Cut here"));
            writeCommentFile(folder, c2, QStringLiteral("Aram"), 40, open, QStringLiteral("Yes"), c1);
            writeCommentFile(folder, c3, QStringLiteral("Ani"), 70, open, QStringLiteral("Done"));
            writeResolution(folder, c3, QStringLiteral("Ani"), true);
            writeCommentFile(folder, c4, QStringLiteral("Ani"), 5, other, QStringLiteral("Elsewhere"));
            team->setProject(film);
        };
        // Outside team work every role edits and no comment shows.
        team->setUser(QStringLiteral("Ani"));
        emit team->changed();
        // The user has a name but no project is shared yet, so no role applies.
        QVERIFY(!timeline->isReadOnly());
        QVERIFY(marked().isEmpty());
        bind(QStringLiteral("reviewer"));
        QVERIFY(timeline->isReadOnly());
        // Two of the four comments are marked: the reply c2 is covered by the mark of c1, and c4
        // waits for its own sequence.
        QCOMPARE(marked(), (QStringList{c1 + QStringLiteral("@40"), c3 + QStringLiteral("@70r")}));
        bind(QStringLiteral("client"));
        QVERIFY(timeline->isReadOnly());
        // The editor role must lift the lock which the two roles before it had set.
        bind(QStringLiteral("editor"));
        QVERIFY(!timeline->isReadOnly());
        // Another sequence shows its own comments.
        f.w().sequencesArea()->openSequence(other, 0);
        // The same team data now gives a different mark, so opening a sequence has to refresh the
        // marks without a new team signal.
        QCOMPARE(marked(), QStringList{c4 + QStringLiteral("@5")});
    });
    // Undo steps are counted as they come: load() makes 1, the change with an empty key makes 2,
    // and the two changes with the key r make one step together, so the count ends at 3.
    QTest::newRow("rundown commits, merges, notices and seeks") << Case([](WindowFixture &f) {
        load(f);
        auto *rundown = panel<RundownPanel>(f);
        Project p = f.w().undoArea()->project();
        p.addMarker(1, QStringLiteral("a"));
        // An empty merge key makes a step of its own.
        emit rundown->changed(p, QStringLiteral("Rundown"), QString());
        QCOMPARE(f.w().undoArea()->history().undoCount(), 2);
        p.addMarker(2, QStringLiteral("b"));
        emit rundown->changed(p, QStringLiteral("Rundown"), QStringLiteral("r"));
        p.addMarker(3, QStringLiteral("c"));
        emit rundown->changed(p, QStringLiteral("Rundown"), QStringLiteral("r"));
        // The second change with the key r joined the first. Without merging, the count would be
        // 4.
        QCOMPARE(f.w().undoArea()->history().undoCount(), 3);
        emit rundown->message(QStringLiteral("On air"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("On air"));
        QSignalSpy seeks(f.w().panels()->programMonitor()->player(), &Player::positionChanged);
        emit rundown->seekRequested(0, 40);
        QCOMPARE(lastSeek(seeks), 40);
    });
    QTest::newRow("a seek to another sequence opens it") << Case([](WindowFixture &f) {
        Project p = twoClips();
        const int32_t other = p.addSequence(QStringLiteral("B"), false);
        f.w().undoArea()->commit(p, QStringLiteral("Sequence"));
        // The request names a sequence and a frame. The sequence is not the open one, so it has to
        // be opened before the frame means anything.
        emit panel<ReviewPanel>(f)->seekRequested(other, 0);
        QCOMPARE(f.w().undoArea()->project().sequenceId, other);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Sequence: B"));
    });
    // The values are set on the monitors themselves, checked in the settings, and then read from
    // the monitors again after f.open().
    QTest::newRow("monitor settings are stored") << Case([](WindowFixture &f) {
        f.w().panels()->programMonitor()->setGuides(5);
        f.w().panels()->sourceMonitor()->setGuides(2);
        f.w().panels()->programMonitor()->setFramesChecked(true);
        QCOMPARE(f.w().editorSettings().value(QStringLiteral("monitor/programGuides")).toInt(), 5);
        QCOMPARE(f.w().editorSettings().value(QStringLiteral("monitor/sourceGuides")).toInt(), 2);
        QVERIFY(f.w().editorSettings().value(QStringLiteral("monitor/frameStrip")).toBool());
        f.open();
        // The monitor is fetched through f.w() again, as a pointer taken before f.open() may no
        // longer be the window's.
        QCOMPARE(f.w().panels()->programMonitor()->guides(), 5);
        QVERIFY(f.w().panels()->programMonitor()->framesChecked());
    });
    QTest::newRow("program frames and loudness reach the scopes") << Case([](WindowFixture &f) {
        // The third of the four values is the integrated loudness, the one the scopes give back
        // here.
        emit f.w().panels()->programMonitor()->player()->loudness(-20, -21, -23, -1);
        QCOMPARE(panel<ScopesPanel>(f)->integrated(), -23.0);
    });
    // The badge has to go on both changes of the playing state: when playback starts, and when it
    // ends.
    QTest::newRow("dropped frames: the badge, cleared by playing") << Case([](WindowFixture &f) {
        Player *player = f.w().panels()->programMonitor()->player();
        emit player->frameStats(50, 3);
        QCOMPARE(f.w().panels()->programMonitor()->view()->badge(), QStringLiteral("3 frame(s) dropped"));
        emit player->playingChanged(true);
        QVERIFY(f.w().panels()->programMonitor()->view()->badge().isEmpty());
        // Nor does it stay on the picture once playback has ended.
        emit player->frameStats(50, 2);
        QCOMPARE(f.w().panels()->programMonitor()->view()->badge(), QStringLiteral("2 frame(s) dropped"));
        // The stop comes after the report of dropped frames, which is the order that would
        // otherwise leave the badge on a standing picture.
        emit player->playingChanged(false);
        QVERIFY(f.w().panels()->programMonitor()->view()->badge().isEmpty());
    });
    QTest::newRow("playback report: quality control and the status") << Case([](WindowFixture &f) {
        Player *player = f.w().panels()->programMonitor()->player();
        // A playback without drops leaves the status line alone.
        emit player->playbackReport(100, 0);
        QVERIFY(f.w().bars()->statusText().isEmpty());
        // The first number counts the frames shown, not the total: 95 shown and 5 dropped give the
        // 5 of 100 in the notice.
        emit player->playbackReport(95, 5);
        QCOMPARE(panel<QualityPanel>(f)->dropped(), 5);
        QVERIFY(f.w().bars()->statusText().startsWith(QStringLiteral("Playback dropped 5 of 100 frames")));
    });
    QTest::newRow("reference hold and compare") << Case([](WindowFixture &f) {
        auto *reference = panel<ReferencePanel>(f);
        QImage held(32, 18, QImage::Format_RGB32);
        held.fill(Qt::blue);
        // The picture is set on the view directly, so the row needs no rendering. Its unusual size
        // of 32x18 shows that the held picture is this one.
        f.w().panels()->programMonitor()->view()->setPicture(held);
        emit reference->holdRequested();
        QCOMPARE(reference->picture().size(), QSize(32, 18));
        QCOMPARE(reference->timecode(), QStringLiteral("00:00:00:00"));
        QCOMPARE(f.w().panels()->programMonitor()->view()->compareMode(), 1);
        // An empty picture is how the reference is cleared, and the program view must then leave
        // its compare mode by itself.
        reference->setPicture(QImage(), QString());
        QCOMPARE(f.w().panels()->programMonitor()->view()->compareMode(), 0);
    });
    QTest::newRow("quality control: project, seeks, notices, markers") << Case([](WindowFixture &f) {
        load(f);
        auto *quality = panel<QualityPanel>(f);
        // projectSource() returns a function, and the second pair of brackets calls it. The panel
        // asks for the project when it needs it, so what it gets must equal the window's current
        // one.
        QVERIFY(quality->projectSource()() == f.w().undoArea()->project());
        QSignalSpy seeks(f.w().panels()->programMonitor()->player(), &Player::positionChanged);
        emit quality->seekRequested(20);
        QCOMPARE(lastSeek(seeks), 20);
        emit quality->message(QStringLiteral("Loud"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Loud"));
        // Both markers come in one request; the frames are then read back from the project in
        // order.
        emit quality->markersRequested({{5, QStringLiteral("flash")}, {9, QStringLiteral("black")}});
        QCOMPARE(markerFrames(f.w().undoArea()->project()), QStringLiteral("5 9"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Quality control markers"));
    });
    // The restored version has sequence B open while the user has the first one open. The content
    // comes from the old version, but the user must stay in the sequence being worked on.
    QTest::newRow("review: restore keeps the open sequence; frames come from a worker") << Case([](WindowFixture &f) {
        Project p = twoClips();
        const int32_t other = p.addSequence(QStringLiteral("B"), false);
        f.w().undoArea()->commit(p, QStringLiteral("Sequence"));
        Project old = f.w().undoArea()->project();
        old.openSequence(other);
        emit panel<ReviewPanel>(f)->restoreRequested(old, QStringLiteral("Version 1"));
        QCOMPARE(f.w().undoArea()->project().sequenceId, p.sequenceId);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Version 1"));
        QImage frame;
        // The answer comes later through the callback, which writes into the local image by
        // reference, so the row has to wait for it before leaving this scope.
        panel<ReviewPanel>(f)->requestFrame(10, [&frame](const QImage &image) { frame = image; });
        QTRY_VERIFY(!frame.isNull());
        QCOMPARE(frame.size(), QSize(384, 216));
    });
    QTest::newRow("comment on this frame types into the comments; segments open on their tab")
        << Case([](WindowFixture &f) {
               // A field can take the keyboard focus in a visible window only, so this row needs
               // the window on screen.
               f.w().show();
               auto *review = panel<ReviewPanel>(f);
               // The answer for the save dialog must be in place before the request, because
               // sharing asks where to store the project.
               f.saveAnswer = f.dir.filePath(QStringLiteral("shared.jorvedit"));
               emit review->shareRequested();
               QVERIFY(f.w().teamArea()->team()->isOn());
               // Puts the panel on another page first, so that page 0 below proves that the
               // command switched it.
               review->showPage(2);
               f.w().runCommand(QStringLiteral("comment"));
               QCOMPARE(review->page(), 0);
               auto *field = review->findChild<QLineEdit *>(QStringLiteral("commentField"));
               QVERIFY(field);
               // Focus is given through the event loop, so it is waited for and not read at once.
               QTRY_VERIFY(field->hasFocus());
               auto *rundown = panel<RundownPanel>(f);
               // Two commands open the same dock on different tabs: segments on page 1 and the
               // rundown on page 0.
               f.w().runCommand(QStringLiteral("segmentsPanel"));
               QCOMPARE(rundown->page(), 1);
               QVERIFY(f.w().layoutsArea()->dock(QStringLiteral("rundown"))->isVisible());
               f.w().runCommand(QStringLiteral("rundownPanel"));
               QCOMPARE(rundown->page(), 0);
           });
    QTest::newRow("review: team work, taking and letting go of the edit") << Case([](WindowFixture &f) {
        auto *review = panel<ReviewPanel>(f);
        f.saveAnswer = f.dir.filePath(QStringLiteral("shared.jorvedit"));
        emit review->shareRequested();
        QVERIFY(f.w().teamArea()->team()->isOn());
        // Sharing writes the project to the chosen place, since the others work from that file.
        QVERIFY(QFile::exists(f.saveAnswer));
        QVERIFY(f.w().bars()->statusText().startsWith(QStringLiteral("Team work started")));
        emit review->editRequested(false);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("You are editing; the others see your saves"));
        // Leaves an unsaved change behind. Without one there would be nothing to ask when the edit
        // is let go.
        f.w().undoArea()->commit(twoClips(), QStringLiteral("Place"));
        // The answer is queued before the request because the question is asked while the signal
        // is still being handled.
        f.answers = {int(QMessageBox::Yes)};
        emit review->stopEditingRequested();
        QCOMPARE(f.asked.size(), 1);
        QCOMPARE(f.asked.first().text, QStringLiteral("Save your changes first?"));
        // The Yes really saved the project: it no longer counts as modified once the edit has been
        // let go.
        QVERIFY(!f.w().undoArea()->isModified());
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("You let go of editing; someone else can take over"));
    });
    // The tools between requestStarted() and requestFinished() commit on their own, yet one undo
    // takes back the whole request: load() makes step 1 and the two tool commits together make
    // step 2.
    QTest::newRow("an assistant request is one step") << Case([](WindowFixture &f) {
        load(f);
        auto *assistant = panel<AssistantPanel>(f);
        emit assistant->requestStarted(QStringLiteral("Cut the pauses"));
        // Each pass starts from the window's current project, so the second tool builds on the
        // first and moves the last clip by another frame.
        for (int i = 0; i < 2; ++i)
            f.w().undoArea()->runAssistantTool(
                [&f] { f.w().undoArea()->commit(withGap(f.w().undoArea()->project()), QStringLiteral("Tool")); });
        emit assistant->requestFinished(true);
        QCOMPARE(f.w().undoArea()->history().undoCount(), 2);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Assistant: Cut the pauses"));
    });
    QTest::newRow("timeline comments open the review") << Case([](WindowFixture &f) {
        // Closes the docks first, so that finding the review open can be put down to the click.
        f.w().layoutsArea()->closeEveryWindow();
        emit f.w().panels()->timeline()->commentClicked(QStringLiteral("c7"));
        QCOMPARE(panel<ReviewPanel>(f)->comment(), QStringLiteral("c7"));
        // isHidden() reads the dock's own state, which holds even when the main window is not on
        // screen; isVisible() would be false there.
        QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("review"))->isHidden());
    });
    // One media file goes through its whole life: dropped, opened in the source monitor, given a
    // proxy, freed of it and removed. Later steps use the id read after the drop.
    QTest::newRow("media library: drops, source, removal, proxies") << Case([](WindowFixture &f) {
        auto *library = f.w().panels()->mediaLibrary();
        emit library->filesDropped({pictureFile(f, QStringLiteral("a.png"))});
        QCOMPARE(f.w().undoArea()->project().media.size(), 1);
        const int id = f.w().undoArea()->project().media.first().id;
        emit library->openInSource(id);
        QCOMPARE(f.w().panels()->sourceMonitor()->mediaId(), id);
        QVERIFY(f.w().monitorsArea()->isSourceActive());
        Project p = f.w().undoArea()->project();
        // The proxy path is made up, which is enough here because forgetting a proxy is an edit of
        // the project.
        for (Media &m : p.media)
            m.proxy = QStringLiteral("/p.mp4");
        f.w().undoArea()->commit(p, QStringLiteral("Proxy"));
        emit library->proxyRequested(id, false);
        QVERIFY(f.w().undoArea()->project().mediaById(id)->proxy.isEmpty());
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Forget the proxy"));
        emit library->removeRequested(id);
        QVERIFY(f.w().undoArea()->project().media.isEmpty());
        // The removed media was open in the source monitor, which must let go of it; 0 means that
        // no media is open.
        QCOMPARE(f.w().panels()->sourceMonitor()->mediaId(), 0);
    });
    QTest::newRow("proxy maker: started and done") << Case([](WindowFixture &f) {
        load(f);
        const int id = f.w().undoArea()->project().media.first().id;
        // The maker's signals are sent by hand, so no proxy is encoded. The row checks that the
        // finished path reaches the media it was made for.
        auto *maker = panel<ProxyMaker>(f);
        emit maker->started(id, QStringLiteral("clip.mp4"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Making a proxy: clip.mp4"));
        emit maker->done(id, QStringLiteral("/proxies/clip.mp4"), true, QString());
        QCOMPARE(f.w().undoArea()->project().mediaById(id)->proxy, QStringLiteral("/proxies/clip.mp4"));
    });
    QTest::newRow("transitions need a selected clip") << Case([](WindowFixture &f) {
        load(f);
        auto *transitions = panel<TransitionsPanel>(f);
        emit transitions->applyRequested(QStringLiteral("dissolve"), 12);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Select a clip on the timeline first"));
        // The refused request must not reach the effect controls either, so there is no last
        // transition yet.
        QVERIFY(panel<EffectControls>(f)->lastTransition().isEmpty());
        f.w().panels()->timeline()->setSelection({f.w().undoArea()->project().clips.first().id});
        emit transitions->applyRequested(QStringLiteral("dissolve"), 12);
        // The effect controls note the kind and the length as one text, so 12 frames of dissolve
        // read dissolve/12.
        QCOMPARE(panel<EffectControls>(f)->lastTransition(), QStringLiteral("dissolve/12"));
    });
    QTest::newRow("a transition dropped on a clip selects it") << Case([](WindowFixture &f) {
        load(f);
        const int clip = f.w().undoArea()->project().clips.last().id;
        // The drop names its clip, and nothing was selected before. The window has to select that
        // clip first, because the transition is applied to the selection.
        emit f.w().panels()->timeline()->dropTransition(clip, QStringLiteral("wipe"), 10);
        QCOMPARE(f.w().panels()->timeline()->selection(), QSet<int32_t>({clip}));
        QCOMPARE(panel<EffectControls>(f)->selection(), QSet<int32_t>({clip}));
        QCOMPARE(panel<EffectControls>(f)->lastTransition(), QStringLiteral("wipe/10"));
    });
    // The two grades share the key g and make one step after the one of load(), which gives 2. The
    // effect, the curve and the move each have their own key and bring the count to 5.
    QTest::newRow("colour, effect controls, graph and transform handles merge") << Case([](WindowFixture &f) {
        load(f);
        Project p = f.w().undoArea()->project();
        p.clips.first().fx->params[Opacity].value = 50;
        emit panel<ColorPanel>(f)->changed(p, QStringLiteral("Grade"), QStringLiteral("g"));
        p.clips.first().fx->params[Opacity].value = 60;
        emit panel<ColorPanel>(f)->changed(p, QStringLiteral("Grade"), QStringLiteral("g"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 2);
        // This project and the two after it equal the last grade. They still count as a step each,
        // so the row tests the keys and not the differences between projects.
        emit panel<EffectControls>(f)->changed(p, QStringLiteral("Effect"), QStringLiteral("e"));
        emit panel<GraphEditor>(f)->changed(p, QStringLiteral("Curve"), QStringLiteral("c"));
        emit f.w().panels()->programMonitor()->transformHandles()->changed(p, QStringLiteral("Move"),
                                                                           QStringLiteral("h"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 5);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Move"));
    });
    QTest::newRow("the level meter opens the mixer") << Case([](WindowFixture &f) {
        f.w().layoutsArea()->closeEveryWindow();
        // Calls the function the window has put on the meter, which stands in for a mouse click.
        f.w().panels()->levelMeter()->clickFunction();
        QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("mixer"))->isHidden());
    });
    // The meter listens to one monitor at a time. Levels from the other one must be ignored, and
    // both a seek on the timeline and activating the program monitor must hand it back to the
    // program.
    QTest::newRow("levels follow the active monitor") << Case([](WindowFixture &f) {
        emit f.w().panels()->programMonitor()->player()->levels(1.0f, 1.0f);
        QCOMPARE(f.w().panels()->levelMeter()->levelDb(0), 0.0);
        emit f.w().panels()->sourceMonitor()->player()->levels(0.01f, 0.01f);
        // The source monitor is not active yet, so its quiet level is ignored and the meter stays
        // at full scale.
        QCOMPARE(f.w().panels()->levelMeter()->levelDb(0), 0.0);
        emit f.w().panels()->sourceMonitor()->activated();
        QVERIFY(f.w().monitorsArea()->isSourceActive());
        emit f.w().panels()->sourceMonitor()->player()->levels(0.01f, 0.01f);
        // A level of 0.01 is -40 dB, but the meter falls gradually: one update takes it from 0.0
        // down to -1.2 instead of straight to the new level.
        QCOMPARE(f.w().panels()->levelMeter()->levelDb(0), -1.2);
        emit f.w().panels()->timeline()->seekRequested(3);
        QVERIFY(!f.w().monitorsArea()->isSourceActive());
        emit f.w().panels()->programMonitor()->activated();
        QVERIFY(!f.w().monitorsArea()->isSourceActive());
    });
    QTest::newRow("program cut and marker") << Case([](WindowFixture &f) {
        load(f);
        // Frame 200 lies past the end of the film at 100. There is nothing to cut there, and the
        // undo count stays at the 1 of load().
        f.w().panels()->programMonitor()->player()->seek(200);
        emit f.w().panels()->programMonitor()->splitRequested();
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
        // Frame 25 is inside the first clip, which falls into two parts; with the second clip that
        // makes 3.
        f.w().panels()->programMonitor()->player()->seek(25);
        emit f.w().panels()->programMonitor()->splitRequested();
        QCOMPARE(f.w().undoArea()->project().clips.size(), 3);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Cut"));
        emit f.w().panels()->programMonitor()->markerRequested();
        QCOMPARE(markerFrames(f.w().undoArea()->project()), QStringLiteral("25"));
    });
    QTest::newRow("drawing stops the player and says how") << Case([](WindowFixture &f) {
        // The view starts from the drawing editor here, and the window answers with the hint on
        // how to draw.
        f.w().panels()->programMonitor()->drawingEditor()->setActive(true);
        QVERIFY(f.w().bars()->statusText().startsWith(QStringLiteral("Draw on the picture")));
    });
    QTest::newRow("program position reaches every panel") << Case([](WindowFixture &f) {
        load(f);
        emit f.w().panels()->programMonitor()->player()->positionChanged(37);
        QCOMPARE(f.w().panels()->timeline()->playhead(), 37);
        QCOMPARE(panel<ReviewPanel>(f)->position(), 37);
        QCOMPARE(panel<ColorPanel>(f)->playhead(), 37);
        QCOMPARE(panel<SubtitlePanel>(f)->playhead(), 37);
        const QList<QLabel *> labels = f.w().findChildren<QLabel *>();
        bool shown = false;
        // Frame 37 at 25 fps is one second and 12 frames. Labels inside the program monitor are
        // left out, since they could show the same timecode without the window passing the
        // position on.
        for (QLabel *l : labels)
            shown = shown
                || (l->text() == QStringLiteral("00:00:01:12") && !f.w().panels()->programMonitor()->isAncestorOf(l));
        QVERIFY(shown);
    });
    // An edit on the timeline comes as a whole project, like a panel's. It also gives this row its
    // clips, so load() is not needed before the seek and the selection.
    QTest::newRow("timeline edits, seeks and selections") << Case([](WindowFixture &f) {
        emit f.w().panels()->timeline()->edited(twoClips(), QStringLiteral("Trim"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Trim"));
        QSignalSpy seeks(f.w().panels()->programMonitor()->player(), &Player::positionChanged);
        emit f.w().panels()->timeline()->seekRequested(44);
        QCOMPARE(lastSeek(seeks), 44);
        f.w().panels()->timeline()->setSelection({f.w().undoArea()->project().clips.first().id});
        // One selection on the timeline must reach both the inspector and the effect controls.
        QCOMPARE(panel<InspectorPanel>(f)->shownClips(), 1);
        QCOMPARE(panel<EffectControls>(f)->selection().size(), 1);
    });
    QTest::newRow("effect controls: seeks, flex warp, notices, graphs") << Case([](WindowFixture &f) {
        load(f);
        auto *controls = panel<EffectControls>(f);
        f.w().layoutsArea()->closeEveryWindow();
        // Makes the source monitor active first, so that the seek below has to turn the program
        // back on as the active monitor.
        emit f.w().panels()->sourceMonitor()->activated();
        QSignalSpy seeks(f.w().panels()->programMonitor()->player(), &Player::positionChanged);
        emit controls->seekRequested(8);
        QCOMPARE(lastSeek(seeks), 8);
        QVERIFY(!f.w().monitorsArea()->isSourceActive());
        emit controls->flexPanelRequested();
        QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("flex"))->isHidden());
        emit controls->message(QStringLiteral("Key"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Key"));
        // The graph offers only the keyed properties of the clip it shows.
        Project keyed = f.w().undoArea()->project();
        // The keys have to be in place and the clip selected before graphRequested(), since the
        // graph takes its choices from the shown clip.
        keyed.clips.first().fx->params[Opacity].keys = {Keyframe{0, 10}, Keyframe{20, 90}};
        f.w().undoArea()->replace(keyed);
        f.w().panels()->timeline()->setSelection({keyed.clips.first().id});
        emit controls->graphRequested(6);
        QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("graph"))->isHidden());
        QCOMPARE(panel<GraphEditor>(f)->parameter(), 6);
        emit controls->threeDRequested();
        QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("threed"))->isHidden());
        // The graph's seeks go the same way as those of the effect controls, and the spy on the
        // program player sees both.
        emit panel<GraphEditor>(f)->seekRequested(9);
        QCOMPARE(lastSeek(seeks), 9);
    });
    QTest::newRow("timeline opens a clip in the source monitor") << Case([](WindowFixture &f) {
        load(f);
        // A copy, so the values compared below do not depend on the project's clip list staying as
        // it is.
        const Clip clip = f.w().undoArea()->project().clips.last();
        emit f.w().panels()->timeline()->openClip(clip.id);
        QCOMPARE(f.w().panels()->sourceMonitor()->mediaId(), clip.media);
        // The source monitor has to stand on the clip's in point, so the user sees the frame the
        // clip begins with.
        QCOMPARE(f.w().panels()->sourceMonitor()->player()->position(), clip.in);
    });
    QTest::newRow("dropped media and files land one after another") << Case([](WindowFixture &f) {
        const QStringList files{pictureFile(f, QStringLiteral("a.png")), pictureFile(f, QStringLiteral("b.png")),
                                pictureFile(f, QStringLiteral("c.png"))};
        emit f.w().panels()->timeline()->dropFiles(files, 10, V2);
        // Each still is 125 frames long and starts where the one before it ends: 10 + 125 = 135,
        // then 260, then 385. The text gives the track, start, end and source in point.
        QCOMPARE(cut(f.w().undoArea()->project()), QStringLiteral("V2:10-135@0 V2:135-260@0 V2:260-385@0"));
        // Media already in the project goes onto V1 at 400 and adds the fourth clip.
        emit f.w().panels()->timeline()->dropMedia(f.w().undoArea()->project().media.first().id, 400, V1);
        QCOMPARE(f.w().undoArea()->project().clips.size(), 4);
    });
    QTest::newRow("inspector: format, seeks and markers") << Case([](WindowFixture &f) {
        load(f);
        auto *inspector = panel<InspectorPanel>(f);
        // Size, rate and the safe switch travel in one value and are committed as one change of
        // the project format.
        emit inspector->formatChanged(ProjectFormat{QSize(1280, 720), 50, true});
        QCOMPARE(f.w().undoArea()->project().size, QSize(1280, 720));
        QCOMPARE(f.w().undoArea()->project().fps, 50);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Project format"));
        Project p = f.w().undoArea()->project();
        p.addMarker(4, QStringLiteral("a"));
        p.addMarker(8, QStringLiteral("b"));
        f.w().undoArea()->commit(p, QStringLiteral("Markers"));
        emit inspector->markerRenamed(1, QStringLiteral("end"));
        QCOMPARE(f.w().undoArea()->project().markers.at(1).name, QStringLiteral("end"));
        // Removing index 0 moves the other marker up: the one on frame 8 is index 0 from here on.
        emit inspector->markerRemoved(0);
        QCOMPARE(markerFrames(f.w().undoArea()->project()), QStringLiteral("8"));
        // Taken before two requests that change nothing: an index past the single marker left, and
        // a rename to the name it already has. Neither may add an undo step.
        const int steps = f.w().undoArea()->history().undoCount();
        emit inspector->markerRemoved(5);
        emit inspector->markerRenamed(0, f.w().undoArea()->project().markers.at(0).name);
        QCOMPARE(f.w().undoArea()->project().markers.size(), 1);
        QCOMPARE(f.w().undoArea()->history().undoCount(), steps);
        QSignalSpy seeks(f.w().panels()->programMonitor()->player(), &Player::positionChanged);
        emit inspector->seekRequested(14);
        QCOMPARE(lastSeek(seeks), 14);
    });
    // Two mastering values sent in a row stand for a user still adjusting the fields. They merge
    // into one step, so a single undo returns to a project without mastering.
    QTest::newRow("inspector: HDR mastering, one undo step, saved and read back") << Case([](WindowFixture &f) {
        load(f);
        auto *inspector = panel<InspectorPanel>(f);
        const int steps = f.w().undoArea()->history().undoCount();
        const HdrMastering first{QStringLiteral("bt2020"), 0.005, 1000, 0, 0};
        const HdrMastering graded{QStringLiteral("bt2020"), 0.005, 1200, 900, 300};
        emit inspector->masteringChanged(first);
        emit inspector->masteringChanged(graded);
        QCOMPARE(f.w().undoArea()->project().mastering, graded);
        // One step for two changes, and the project holds the later value.
        QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("HDR mastering"));
        f.saveAnswer = f.dir.filePath(QStringLiteral("graded.jorvedit"));
        QVERIFY(f.w().filesArea()->saveAs());
        // Read back into a fresh project, so the values compared can come from nowhere but the
        // file.
        Project back;
        QString error;
        QVERIFY2(readProjectFile(f.saveAnswer, back, error), qPrintable(error));
        QCOMPARE(back.mastering, graded);
        f.w().undoArea()->undo();
        // The undo skips the first of the two values and goes right back to the default, as it was
        // before both.
        QCOMPARE(f.w().undoArea()->project().mastering, HdrMastering());
    });
    QTest::newRow("library transitions go to the selection, close the page and show their settings")
        << Case([](WindowFixture &f) {
               auto *library = panel<EffectsLibrary>(f);
               LayoutsArea *layouts = f.w().layoutsArea();
               f.w().panels()->timeline()->setPlayhead(500, false);
               emit library->transitionChosen(QStringLiteral("wipe"));
               QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Select a clip on the timeline first"));
               // A choice refused for want of a selection must not leave a note behind, or a later
               // edit could be taken for one coming from the library.
               QVERIFY(!f.w().clipEdits()->takeTransitionFromLibrary());
               load(f);
               const int32_t second = f.w().undoArea()->project().clips.last().id;
               layouts->showLibraryPage(true, 1);
               QVERIFY(layouts->libraryPageOpen());
               // Hides the effects dock so that the row can tell whether applying the transition
               // brings it back.
               layouts->dock(QStringLiteral("effects"))->hide();
               f.w().panels()->timeline()->setSelection({second});
               emit library->transitionChosen(QStringLiteral("wipe"));
               // used() follows transitionChosen() here: the transition is applied first, and then
               // the library page closes.
               emit library->used();
               QCOMPARE(f.w().undoArea()->project().clip(second)->transition.kind, QStringLiteral("wipe"));
               // The transition belongs to the selected clip alone; its neighbour must stay
               // without one.
               QVERIFY(!f.w().undoArea()->project().clips.first().transition.isSet());
               QVERIFY(!layouts->libraryPageOpen());
               // isVisibleTo() asks whether the dock would show if the window did, so the result
               // does not depend on the window being on screen.
               QVERIFY(layouts->dock(QStringLiteral("effects"))->isVisibleTo(&f.w()));
               QVERIFY(!f.w().clipEdits()->takeTransitionFromLibrary());
           });
    QTest::newRow("each monitor's timecode asks where to go") << Case([](WindowFixture &f) {
        QStringList typed;
        // Replaces the text question with a queue of typed answers. An empty queue sets ok to
        // false, which stands for a cancelled dialog.
        f.context->registerTextAsker([&typed](QWidget *, const QString &, const QString &, const QString &, bool *ok) {
            *ok = !typed.isEmpty();
            return typed.isEmpty() ? QString() : typed.takeFirst();
        });
        load(f);
        typed = {QStringLiteral("40f")};
        emit f.w().panels()->sourceMonitor()->timecodeRequested();
        // The source monitor's timecode moves the playhead of the film as well, and the program
        // becomes the active monitor.
        QCOMPARE(f.w().panels()->timeline()->playhead(), qint64(40));
        QVERIFY(!f.w().monitorsArea()->isSourceActive());
        typed = {QStringLiteral("+12f")};
        emit f.w().panels()->programMonitor()->timecodeRequested();
        // A leading plus counts from the playhead: 40 + 12 = 52.
        QCOMPARE(f.w().panels()->timeline()->playhead(), qint64(52));
        QCOMPARE(f.w().panels()->programMonitor()->player()->position(), qint64(52));
        // Cancelled: the playhead stays.
        emit f.w().panels()->programMonitor()->timecodeRequested();
        QCOMPARE(f.w().panels()->timeline()->playhead(), qint64(52));
    });
    QTest::newRow("media panel's import key opens the import dialog") << Case([](WindowFixture &f) {
        QStringList captions;
        f.context->registerOpenFilesChooser(
            [&captions](QWidget *, const QString &caption, const QString &, const QString &filter, bool several) {
                captions << caption;
                // An empty list stands for a cancelled dialog. If the dialog did not allow several
                // files or did not offer mp4, the answer would be a file name instead, and the
                // checks below would notice the import.
                return (several && filter.contains(QLatin1String("*.mp4"))) ? QStringList() : QStringList{"wrong"};
            });
        emit f.w().panels()->mediaLibrary()->importRequested();
        QCOMPARE(captions, QStringList{QStringLiteral("Import media")});
        QVERIFY(!f.w().mediaArea()->isImporting());
        QCOMPARE(f.w().undoArea()->history().undoCount(), 0);
    });
    QTest::newRow("multi-camera panel switches the angle") << Case([](WindowFixture &f) {
        // The timeline is still empty, so the request ends in a notice and not in an edit.
        emit panel<MulticamPanel>(f)->angleChosen(1);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("There is no multi-camera clip under the playhead"));
        Project p;
        // The three cameras need a track each, and a third one is added before they are joined
        // into one clip.
        const int32_t v3 = p.addTrack(0);
        QList<int32_t> ids;
        for (int32_t track : {V1, V2, v3})
            ids.append(put(p, addFile(p, 100, true, false), track, 0, 100));
        p.makeMulticam(ids, {0, 0, 0}, QStringLiteral("Cameras"), {});
        f.w().undoArea()->commit(p, QStringLiteral("Place"));
        f.w().panels()->timeline()->setPlayhead(10, false);
        // Counted after the commit above, so that the comparisons below see the angle changes
        // alone.
        const int steps = f.w().undoArea()->history().undoCount();
        emit panel<MulticamPanel>(f)->angleChosen(1);
        QCOMPARE(f.w().undoArea()->project().clipAt(V1, 10)->angle, 1);
        QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
        // Angles count from 0 and the notice counts from 1, so angle 7 is camera 8. The clip has
        // three cameras, and the refused request adds no step.
        emit panel<MulticamPanel>(f)->angleChosen(7);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("There is no camera 8"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    });
    // The panel shows a frame of the nested cameras and not of the film, so the playhead has to be
    // converted through the clip's start, in point and speed.
    QTest::newRow("the multi-camera panel follows the clip under the playhead") << Case([](WindowFixture &f) {
        auto *cameras = panel<MulticamPanel>(f);
        load(f);
        // The clips of load() are plain ones: 0 means that there is no multi-camera clip under the
        // playhead.
        QCOMPARE(cameras->clipId(), 0);
        Project p;
        const int32_t v3 = p.addTrack(0);
        QList<int32_t> ids;
        for (int32_t track : {V1, V2, v3})
            ids.append(put(p, addFile(p, 200, true, false), track, 0, 100));
        p.makeMulticam(ids, {0, 0, 0}, QStringLiteral("Cameras"), {});
        Clip *made = p.clip(p.clipsOnTrack(V1).constFirst()->id);
        // An in point other than 0 is needed to tell the nested frame from the playhead. With the
        // playhead at 0 the panel must read 5.
        made->in = 5;
        f.w().undoArea()->commit(p, QStringLiteral("Place"));
        const int32_t id = made->id;
        QCOMPARE(cameras->clipId(), id);
        QCOMPARE(cameras->frame(), qint64(5));
        f.w().panels()->programMonitor()->player()->seek(30);
        QCOMPARE(cameras->frame(), qint64(35)); // playhead + in - start
        // A faster clip reads its nested frame through its speed.
        Project faster = f.w().undoArea()->project();
        faster.clip(id)->speed = 1.5;
        f.w().undoArea()->commit(faster, QStringLiteral("Speed"));
        f.w().panels()->programMonitor()->player()->seek(31);
        QCOMPARE(cameras->frame(), qint64(51)); // floor(5 + 31 * 1.5)
        // Moved away from the playhead: no clip.
        Project moved = f.w().undoArea()->project();
        // The clip now begins at 60, so the playhead at 10 lies in front of it.
        moved.clip(id)->start = 60;
        f.w().undoArea()->commit(moved, QStringLiteral("Move"));
        f.w().panels()->programMonitor()->player()->seek(10);
        QCOMPARE(cameras->clipId(), 0);
        // The proxy switch reaches its pictures too.
        for (bool on : {false, true}) {
            // Goes through off and on, so the check does not depend on how the switch stood at the
            // start.
            f.w().setUseProxies(on, false);
            QCOMPARE(cameras->useProxies(), on);
        }
    });
    QTest::newRow("mixer strips and page open the mixer page") << Case([](WindowFixture &f) {
        // Fetched before the page exists. The page holds a mixer of the same type, and a search
        // made later might find that one instead.
        auto *mixer = panel<MixerPanel>(f);
        QVERIFY(mixer->stripFunction() && mixer->pageFunction());
        QVERIFY(!f.w().pages()->mixerPage());
        // The function takes a track and a bus. Here bus 1 is asked for, and the page is made on
        // this first use.
        mixer->stripFunction()(0, 1);
        QWidget *page = f.w().pages()->mixerPage();
        QVERIFY(page && page->isVisible());
        // The strip asked for is chosen on the page; opening it plainly keeps it.
        MixerPage *mixerPage = f.w().pages()->mixerPageWindow();
        QVERIFY(mixerPage->chosen());
        QCOMPARE(mixerPage->panel()->highlightedBus(), 1);
        page->hide();
        // The page is already there and must be shown again with the new choice. Track 3 replaces
        // the bus, whose highlight goes back to 0.
        mixer->stripFunction()(3, 0);
        QCOMPARE(mixerPage->panel()->highlightedTrack(), 3);
        QCOMPARE(mixerPage->panel()->highlightedBus(), 0);
        page->hide();
        mixer->pageFunction()();
        QCOMPARE(f.w().pages()->mixerPage(), page);
        QVERIFY(page->isVisible());
        // Opened without naming a strip, the page keeps track 3 from the last time.
        QCOMPARE(mixerPage->selectedTrack(), 3);
        f.w().runCommand(QStringLiteral("mixerPage"));
        QCOMPARE(mixerPage->panel()->highlightedTrack(), 3);
        page->close();
        // Both mixers edit through the commit and hear the program's loudness.
        emit mixer->measureRequested(true, -23);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("The timeline is empty"));
        // Goes through the docked mixer and the page's own one, because each needs its own
        // connection to the commit.
        for (MixerPanel *m : {mixer, mixerPage->panel()}) {
            const int steps = f.w().undoArea()->history().undoCount();
            Project louder = f.w().undoArea()->project();
            louder.tracks.last().volume += 3;
            emit m->changed(louder, QStringLiteral("Volume"), QString());
            QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
            QCOMPARE(f.w().undoArea()->project().tracks.last().volume, louder.tracks.last().volume);
        }
        emit f.w().panels()->programMonitor()->player()->loudness(-20, -21, -22, -1.5);
        // All four values arrive in the order the player sent them, and both mixers must show the
        // same.
        QCOMPARE(mixer->liveLoudness(), (QList<double>{-20, -21, -22, -1.5}));
        QCOMPARE(mixerPage->panel()->liveLoudness(), mixer->liveLoudness());
        // The folder list is shared by both mixers and kept in the settings. The first folder is
        // added from both sides and must still be listed once.
        mixer->addFolder(QStringLiteral("/plugins/a"));
        mixerPage->panel()->addFolder(QStringLiteral("/plugins/a"));
        mixer->addFolder(QStringLiteral("/plugins/b"));
        const QStringList folders{QStringLiteral("/plugins/a"), QStringLiteral("/plugins/b")};
        QCOMPARE(mixerPage->panel()->extraFolders(), folders);
        QCOMPARE(f.w().editorSettings().value(QStringLiteral("vst3/folders")).toStringList(), folders);
    });
    QTest::newRow("effect controls' 3D key opens the 3D page") << Case([](WindowFixture &f) {
        emit panel<EffectControls>(f)->threeDRequested();
        // The 3D page has docks of its own and puts the media dock away while it is open.
        QVERIFY(f.w().pages()->threeDDocksShown());
        QVERIFY(!f.w().layoutsArea()->dock(QStringLiteral("media"))->isVisibleTo(&f.w()));
    });
    // The project file is rewritten behind the window's back and the team signal is sent by hand.
    // The window must load the new file as long as it has no changes of its own.
    QTest::newRow("someone else's save reloads the project") << Case([](WindowFixture &f) {
        const Project first = twoClips();
        const QString path = f.dir.filePath(QStringLiteral("shared.jorvedit"));
        QString why;
        QVERIFY(writeProjectFile(path, first, why));
        QVERIFY(f.w().filesArea()->openProject(path));
        // One clip fewer is enough to tell the reloaded project from the one opened first.
        Project shorter = first;
        shorter.clips.removeLast();
        QVERIFY(writeProjectFile(path, shorter, why));
        emit f.w().teamArea()->team()->projectSaved(QStringLiteral("Ani"));
        QVERIFY(f.w().undoArea()->project() == shorter);
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Ani saved the project; you see the new edit"));
        QVERIFY(writeProjectFile(path, first, why));
        // An empty name must still give a readable notice, so the text speaks of someone else.
        emit f.w().teamArea()->team()->projectSaved(QString());
        QVERIFY(f.w().undoArea()->project() == first);
        QCOMPARE(f.w().bars()->statusText(),
                 QStringLiteral("Someone else saved the project; you see the new edit"));
        // Unsaved changes are never replaced.
        f.w().runCommand(QStringLiteral("videoTrack"));
        // The command above has added a track which is not saved. The file then changes again, and
        // the project must stay just as it is here.
        const Project mine = f.w().undoArea()->project();
        QVERIFY(writeProjectFile(path, shorter, why));
        emit f.w().teamArea()->team()->projectSaved(QStringLiteral("Ani"));
        QVERIFY(f.w().undoArea()->project() == mine);
    });
    QTest::newRow("open captions at the playhead reach the program picture") << Case([](WindowFixture &f) {
        Project p = twoClips();
        SubtitleTrack open;
        open.id = 900;
        open.burnIn = true;
        // A cue holds its start, end, text and position on the picture: Hello runs from 10 to 40
        // without a chosen position, and Again from 60 to 70 at position 2.
        open.cues = {{10, 40, QStringLiteral("Hello"), -1}, {60, 70, QStringLiteral("Again"), 2}};
        SubtitleTrack closed;
        closed.id = 901;
        closed.cues = {{0, 100, QStringLiteral("Stream only"), -1}};
        p.subtitles = {open, closed};
        f.w().undoArea()->commit(p, QStringLiteral("Subtitles"));
        VideoView *view = f.w().panels()->programMonitor()->view();
        // At frame 0 the closed track has a cue and the open one has none. Nothing may show, as
        // closed captions are not part of the picture.
        QVERIFY(view->subtitles().isEmpty());
        f.w().panels()->programMonitor()->player()->seek(20);
        QCOMPARE(view->subtitles().size(), 1);
        const ViewCue cue = view->subtitles().constFirst();
        QCOMPARE(cue.text, QStringLiteral("Hello"));
        QCOMPARE(cue.position, -1);
        // Times are in seconds at 25 fps: frame 20 is 10 frames into the cue, which is 0.4 s, and
        // 20 frames before its end at 40, which is 0.8 s.
        QCOMPARE(cue.elapsed, 10.0 / 25);
        QCOMPARE(cue.remaining, 20.0 / 25);
        f.w().panels()->programMonitor()->player()->seek(40); // a cue's end frame is past it
        QVERIFY(view->subtitles().isEmpty());
        f.w().panels()->programMonitor()->player()->seek(65);
        QCOMPARE(view->subtitles().constFirst().position, 2);
        // A new cue under the playhead shows without moving it.
        Project more = f.w().undoArea()->project();
        more.subtitles[0].cues[1].text = QStringLiteral("Changed");
        f.w().undoArea()->commit(more, QStringLiteral("Subtitle text"));
        QCOMPARE(view->subtitles().constFirst().text, QStringLiteral("Changed"));
        // The panel's signal makes the view collect its cues again. The list is replaced and not
        // added to, so it still holds one.
        emit panel<SubtitlePanel>(f)->previewChanged();
        QCOMPARE(view->subtitles().size(), 1);
    });
    // Sends the same kinds of signals directly that other rows set off through the widgets, so a
    // failure here points to the connection and not to the widget.
    QTest::newRow("monitor settings, program pictures and the selection reach their places") << Case([](WindowFixture &f) {
        load(f);
        emit f.w().panels()->programMonitor()->guidesChanged(5);
        emit f.w().panels()->sourceMonitor()->guidesChanged(3);
        emit f.w().panels()->programMonitor()->framesToggled(true);
        QCOMPARE(f.w().editorSettings().value(QStringLiteral("monitor/programGuides")).toInt(), 5);
        QCOMPARE(f.w().editorSettings().value(QStringLiteral("monitor/sourceGuides")).toInt(), 3);
        QCOMPARE(f.w().editorSettings().value(QStringLiteral("monitor/frameStrip")).toBool(), true);
        Player *program = f.w().panels()->programMonitor()->player();
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The picture goes along with the signal, so the scopes must show this very image without
        // asking the player for another.
        emit program->frameShown(3, red);
        QCOMPARE(panel<ScopesPanel>(f)->lastPicture(), red);
        auto *threeD = panel<ThreeDPanel>(f);
        // A real seek this time, where the 3D panel learns the position from the player's own
        // signal.
        program->seek(7);
        QCOMPARE(threeD->recordedFrame(), qint64(7));
        emit program->playingChanged(true);
        QVERIFY(threeD->playing());
        emit program->playingChanged(false);
        QVERIFY(!threeD->playing());
        const int32_t second = f.w().undoArea()->project().clips.last().id;
        f.w().panels()->timeline()->setSelection({second});
        QCOMPARE(panel<EffectControls>(f)->selection(), QSet<int32_t>{second});
        // The single step is the one of load(): settings, pictures, playback and selection are not
        // edits of the project.
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    });
    QTest::newRow("the library's page names its dock; a tab chosen folds the others") << Case([](WindowFixture &f) {
        auto *library = panel<EffectsLibrary>(f);
        QDockWidget *presets = f.w().layoutsArea()->dock(QStringLiteral("presets"));
        library->setPage(1);
        QCOMPARE(presets->windowTitle(), QStringLiteral("Transitions"));
        library->setPage(0);
        QCOMPARE(presets->windowTitle(), QStringLiteral("Presets"));
        // The main window makes the tab bars of its stacked docks as its own direct children.
        // Looking no deeper leaves out tab bars that belong to panels.
        QList<QTabBar *> bars = f.w().findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(!bars.isEmpty());
        // Sets the wrong elide mode on purpose, so that the check below can pass only if the
        // window puts it right.
        for (QTabBar *bar : bars)
            bar->setElideMode(Qt::ElideRight);
        emit f.w().tabifiedDockWidgetActivated(f.w().layoutsArea()->foldList().constFirst());
        // Tabs keep their whole names; the bar's arrows reach those beyond its width.
        for (QTabBar *bar : bars) {
            QCOMPARE(bar->elideMode(), Qt::ElideNone);
            QVERIFY(bar->usesScrollButtons());
        }
    });
    QTest::newRow("the colour of the program position reaches the scopes") << Case([](WindowFixture &f) {
        Project p = twoClips();
        // Covers frames 20 to 30 on the upper track, with another input colour space than the
        // clips below it.
        const int32_t top = put(p, p.media.first().id, V2, 20, 10);
        p.clip(top)->fx->inputSpace = 1;
        f.w().undoArea()->commit(p, QStringLiteral("Clips"));
        auto *scopes = panel<ScopesPanel>(f);
        const QString sequence = QStringLiteral("Sequence: Rec.709, 8-bit");
        f.w().panels()->programMonitor()->player()->seek(10);
        QCOMPARE(scopes->colourInfo(), (QStringList{sequence, QStringLiteral("Clip: Rec.709")}));
        // The top picture clip speaks for the position.
        f.w().panels()->programMonitor()->player()->seek(25);
        QCOMPARE(scopes->colourInfo(), (QStringList{sequence, QStringLiteral("Clip: Sony S-Log3")}));
        // Muting hides the upper clip, so the one below speaks for frame 25 again. The playhead
        // does not move, so the commit itself has to refresh the scopes.
        Project muted = f.w().undoArea()->project();
        muted.track(V2)->muted = true;
        f.w().undoArea()->commit(muted, QStringLiteral("Mute"));
        QCOMPARE(scopes->colourInfo(), (QStringList{sequence, QStringLiteral("Clip: Rec.709")}));
        // Frame 100 is the first one past the last clip: the line for the sequence stays and the
        // one for the clip is empty.
        f.w().panels()->programMonitor()->player()->seek(100);
        QCOMPARE(scopes->colourInfo(), (QStringList{sequence, QString()}));
    });
    QTest::newRow("the output's colour handling reaches the scopes' format label") << Case([](WindowFixture &f) {
        auto *scopes = panel<ScopesPanel>(f);
        QCOMPARE(scopes->formatText(), QStringLiteral("Rec.709, 8-bit, legal range out"));
        Project safe = f.w().undoArea()->project();
        // The limiter is a setting of the project, so its part of the label must appear with the
        // commit and go again with the undo.
        safe.broadcastSafe = true;
        f.w().undoArea()->commit(safe, QStringLiteral("Safe"));
        QCOMPARE(scopes->formatText(), QStringLiteral("Rec.709, 8-bit, legal range out, broadcast-safe limiter"));
        f.w().undoArea()->undo();
        QCOMPARE(scopes->formatText(), QStringLiteral("Rec.709, 8-bit, legal range out"));
    });
    // The picture shows the open captions together with the track being worked on in the panel. Of
    // the two closed tracks, the one not chosen must never appear.
    QTest::newRow("the subtitle panel's preview shows its closed track too") << Case([](WindowFixture &f) {
        Project p = twoClips();
        SubtitleTrack open;
        open.id = 900;
        open.burnIn = true;
        open.cues = {{10, 40, QStringLiteral("Hello"), -1}};
        SubtitleTrack closed;
        closed.id = 901;
        closed.cues = {{0, 100, QStringLiteral("Stream only"), -1}};
        SubtitleTrack other;
        other.id = 902;
        other.cues = {{0, 100, QStringLiteral("Not chosen"), -1}};
        p.subtitles = {open, closed, other};
        f.w().undoArea()->commit(p, QStringLiteral("Subtitles"));
        auto *subtitles = panel<SubtitlePanel>(f);
        QVERIFY(subtitles->previewOn());
        // The panel starts on the open track, so the preview adds nothing yet and Hello must not
        // be listed twice.
        QCOMPARE(subtitles->currentTrack, 900); // the first track when none was chosen
        VideoView *view = f.w().panels()->programMonitor()->view();
        f.w().panels()->programMonitor()->player()->seek(20);
        const auto texts = [view] {
            QStringList out;
            for (const ViewCue &cue : view->subtitles())
                out << cue.text;
            return out;
        };
        QCOMPARE(texts(), QStringList{QStringLiteral("Hello")});
        subtitles->selectTrack(901);
        // Both cues cover frame 20. The open track comes first and the chosen closed one after it.
        QCOMPARE(texts(), (QStringList{QStringLiteral("Hello"), QStringLiteral("Stream only")}));
        // Switched off, only the open track stays on the picture.
        subtitles->previewBox()->setChecked(false);
        QCOMPARE(texts(), QStringList{QStringLiteral("Hello")});
        subtitles->previewBox()->setChecked(true);
        QCOMPARE(texts().size(), 2);
        // The chosen track survives a commit; a removed one gives way to the first.
        Project fewer = f.w().undoArea()->project();
        // Index 1 is the chosen track 901. With it gone the panel falls back to 900, and the
        // picture loses the closed text.
        fewer.subtitles.removeAt(1);
        f.w().undoArea()->commit(fewer, QStringLiteral("Delete subtitles"));
        QCOMPARE(subtitles->currentTrack, 900);
        QCOMPARE(texts(), QStringList{QStringLiteral("Hello")});
    });
    // Collects requests that need little setting up of their own. The steps share one window, so
    // their order matters: playback and drawing are switched off again before the requests that
    // follow.
    QTest::newRow("docks that float, 3D play keys and the remaining requests") << Case([](WindowFixture &f) {
        QDockWidget *presets = f.w().layoutsArea()->dock(QStringLiteral("presets"));
        presets->show();
        presets->setFloating(true);
        // A floating dock is brought back into the window, but not within the call to
        // setFloating(), so the row waits for it.
        QTRY_VERIFY(!presets->isFloating());
        QDockWidget *folded = f.w().layoutsArea()->foldList().constFirst();
        f.w().layoutsArea()->setPanelFolded(folded, true);
        QVERIFY(folded->property("folded").toBool());
        // A dock that leaves its place cannot stay folded, so floating must clear the folded mark.
        folded->setFloating(true);
        QVERIFY(!folded->property("folded").toBool());
        folded->setFloating(false);

        load(f);
        Player *player = f.w().panels()->programMonitor()->player();
        emit panel<ThreeDPanel>(f)->playRequested(true);
        QVERIFY(player->isPlaying());
        emit panel<ThreeDPanel>(f)->playRequested(false);
        QVERIFY(!player->isPlaying());
        // Playback has to be running, or the check that drawing stops the player would prove
        // nothing.
        player->play();
        f.w().panels()->programMonitor()->drawingEditor()->setActive(true);
        QVERIFY(!player->isPlaying());
        f.w().panels()->programMonitor()->drawingEditor()->setActive(false);

        // An empty selection is needed here, since the request is refused for want of a clip.
        f.w().panels()->timeline()->setSelection({});
        emit panel<ColorPanel>(f)->whiteBalanceRequested();
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Select a clip for its colour first"));
        // The designer opens; closed, it changes nothing.
        bool designerShown = false;
        // The request below opens the designer in an event loop of its own and does not return
        // until it is closed. The timer is set first so that it fires inside that loop, notes the
        // dialog and closes it with a cancelled result.
        QTimer::singleShot(0, [&designerShown] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<BroadcastDesigner *>(w); d && d->isVisible()) {
                    designerShown = true;
                    d->done(0);
                }
        });
        emit panel<EffectControls>(f)->designerRequested();
        QVERIFY(designerShown);
        emit panel<EffectControls>(f)->graphicPackRequested(QStringLiteral("no-such-pack"));
        // The key is noted even though no pack has this name, while the project stays untouched,
        // as the count of 1 below shows.
        QCOMPARE(panel<EffectControls>(f)->lastLibraryKey(), QStringLiteral("pack:no-such-pack"));
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    });
    QTest::newRow("every library item drops onto the timeline") << Case([](WindowFixture &f) {
        // Each makes a clip of its own where it is dropped.
        QStringList keys = {QStringLiteral("overlay:3"),   QStringLiteral("overlay:%1").arg(Overlays::firstShape()),
                            QStringLiteral("particles:1"), QStringLiteral("broadcast:2"),
                            QStringLiteral("mg:1"),        QStringLiteral("camera")};
        // Adds one particle pack to the list if there is a built-in one, and stops at the first,
        // which stands for the others of its kind.
        for (const EffectPack &pack : EffectPack::listBuiltIn())
            if (pack.kind == QLatin1String("particles")) {
                keys.append(QStringLiteral("pack:") + pack.id);
                break;
            }
        for (const QString &key : keys) {
            // Counted anew for each key, because all the drops go into the same project one after
            // another.
            const int steps = f.w().undoArea()->history().undoCount();
            const qsizetype clips = f.w().undoArea()->project().clips.size();
            // The track is looked up each time. value(0) gives 0 instead of failing when the list
            // is empty.
            emit f.w().panels()->timeline()->dropEffect(0, key, 40, f.w().undoArea()->project().trackIds(0).value(0));
            QVERIFY2(f.w().undoArea()->history().undoCount() == steps + 1, qPrintable(key));
            QCOMPARE(f.w().undoArea()->project().clips.size(), clips + 1);
            // The new clip is the last in the list and starts at 40 even though earlier drops
            // began at the same frame.
            QCOMPARE(f.w().undoArea()->project().clips.last().start, 40);
        }
    });
    QTest::newRow("a card double-clicked on the Presets page lands as dropped at the playhead")
        << Case([](WindowFixture &f) {
               auto *library = panel<EffectsLibrary>(f);
               f.w().panels()->timeline()->setPlayhead(30, false);
               for (const QString &folder : {QStringLiteral("overlays"), QStringLiteral("shapes")}) {
                   library->showFolder(folder);
                   // activateRow(0) needs at least one card, so an empty folder must fail here
                   // with a clear cause.
                   QVERIFY(library->rowCount() > 0);
                   const int steps = f.w().undoArea()->history().undoCount();
                   // Stands for the double click. It has to give what a drop gives: one undo step
                   // and a clip at the playhead.
                   library->activateRow(0);
                   QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
                   // A reference into the project's own list, to be used before the next commit
                   // changes that list.
                   const Clip &made = f.w().undoArea()->project().clips.last();
                   QCOMPARE(made.start, 30);
                   // The card's key has the form overlay:3. The prefix with its colon is 8
                   // characters long, so mid(8) leaves the number.
                   QCOMPARE(made.fx->overlay, library->dragKey(0).mid(8).toInt());
               }
           });
    QTest::newRow("design files dropped come in as opened") << Case([](WindowFixture &f) {
        // Uses a built-in scene written to a real file, so the drop goes through saving and
        // reading as well.
        SceneDesign scene = SceneDesign::presets().first();
        const QString file = f.dir.filePath(QStringLiteral("dropped.jvscene"));
        QVERIFY(SceneDesign::save(file, scene));
        // Onto the media panel, then onto the timeline: each brings the scene in.
        const int steps = f.w().undoArea()->history().undoCount();
        emit f.w().panels()->mediaLibrary()->filesDropped({file});
        // Looks for the notice of a failed opening first, and prints the status if it is there,
        // which says more than a wrong step count.
        QVERIFY2(!f.w().bars()->statusText().contains(QLatin1String("cannot be opened")),
                 qPrintable(f.w().bars()->statusText()));
        QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
        emit f.w().panels()->timeline()->dropFiles({file}, 10, f.w().undoArea()->project().trackIds(0).value(0));
        QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 2);
        int scenes = 0;
        const Project &p = f.w().undoArea()->project();
        // Two steps alone could be other edits, so the clips are counted whose media was made from
        // a scene.
        for (const Clip &c : p.clips)
            if (const Media *m = p.mediaById(c.media); m && m->generator == QLatin1String("jvscene"))
                ++scenes;
        QCOMPARE(scenes, 2);
    });
    QTest::newRow("the model question answers before any progress shows") << Case([](WindowFixture &f) {
        QVERIFY(QDir().mkpath(f.dir.filePath(QStringLiteral("whisper"))));
        // An empty file is enough to pass for the installed program. The first question is then
        // about the missing model and not about the program.
        QFile program(f.dir.filePath(QStringLiteral("whisper/whisper-cli")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();
        QStringList shown;
        // Takes the place of the fixture's question handler, so it has to note the question in
        // f.asked itself. It answers No, which keeps the row from fetching a model.
        f.context->registerQuestionAsker([&f, &shown](QWidget *, const QString &, const QString &text, int, int) {
            // A progress window made before the question would come up over it
            // a moment later, however it stands now.
            if (!f.w().findChildren<QProgressDialog *>().isEmpty())
                shown.append(text);
            f.asked.append({QString(), text});
            return int(QMessageBox::No);
        });
        emit panel<SubtitlePanel>(f)->transcribeRequested();
        // After the refused model comes the advice on installing, so the order of the two
        // questions is checked as well.
        QCOMPARE(f.asked.size(), 2);
        QVERIFY(f.asked.at(0).text.startsWith(QStringLiteral("The speech recognizer needs a model file")));
        QVERIFY(f.asked.at(1).text.startsWith(QStringLiteral("Install the whisper.cpp program")));
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
    });
    QTest::newRow("requests whose features are not built keep their notice") << Case([](WindowFixture &f) {
        // Clears the status so that an empty text below means that the hand-over gave no notice.
        f.w().bars()->showStatus(QString());
        emit panel<ReviewPanel>(f)->handOverRequested(); // no folder chosen: nothing
        QVERIFY(f.w().bars()->statusText().isEmpty());
        QVERIFY(f.asked.isEmpty());
        // Speech to text without a recognizer names the folders to install one in.
        emit panel<SubtitlePanel>(f)->transcribeRequested();
        // No program file was put in place here, so the model question does not come and the
        // advice on installing is the first and single question.
        QCOMPARE(f.asked.size(), 1);
        QVERIFY(f.asked.takeFirst().text.startsWith(QStringLiteral("Install the whisper.cpp program")));
        // The programme template dialog opens; cancelled, it makes nothing.
        bool templatesShown = false;
        // The dialog holds up the request until it is closed, so the timer that finds and rejects
        // it must be started before the signal is sent.
        QTimer::singleShot(0, [&templatesShown] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<ProgrammeTemplateDialog *>(w); d && d->isVisible()) {
                    templatesShown = true;
                    d->reject();
                }
        });
        emit panel<RundownPanel>(f)->templateRequested();
        QVERIFY(templatesShown);
        // The first request meets an empty timeline and is refused with a notice; the second,
        // after load(), gets as far as asking for a file.
        emit panel<ReviewPanel>(f)->reviewCopyRequested(QStringLiteral("v2"));
        QCOMPARE(f.w().bars()->statusText(), QStringLiteral("The timeline is empty"));
        load(f);
        f.w().bars()->showStatus(QString());
        emit panel<ReviewPanel>(f)->reviewCopyRequested(QStringLiteral("v2"));
        QVERIFY(f.w().bars()->statusText().isEmpty()); // no file chosen: no copy, no notice
        QVERIFY(!f.w().exportArea()->makingReviewCopy());
        // Neither the cancelled dialogs nor the review copy edit the project: the one step is that
        // of load().
        QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    });
    QTest::newRow("every commit reaches the panels") << Case([](WindowFixture &f) {
        load(f);
        QCOMPARE(f.w().panels()->mediaLibrary()->list()->count(), 1);
        // Compares addresses: the timeline looks at the window's own project and not at a copy, so
        // it cannot show an old state.
        QCOMPARE(f.w().panels()->timeline()->project(), &f.w().undoArea()->project());
        // The scrub bar ends where the second clip does, at 50 + 50.
        QCOMPARE(f.w().panels()->programMonitor()->scrubBar()->length, 100);
        QVERIFY(!f.w().panels()->programMonitor()->isEmpty());
        // An undo has to refresh the panels just as a commit does, down to the empty library and
        // the empty monitor.
        f.w().undoArea()->undo();
        QCOMPARE(f.w().panels()->mediaLibrary()->list()->count(), 0);
        QVERIFY(f.w().panels()->programMonitor()->isEmpty());
    });
}

// Runs one stored row against a window of its own. Undo steps, docks and answers therefore begin
// afresh each time, and the counts in the rows are absolute because of it.
void TstPanelConnections::rows()
{
    QFETCH(Case, run);
    WindowFixture f;
    run(f);
}

// Makes the QApplication that widgets need and runs the table. The moc output is included after it
// because the test class is declared in a source file and not in a header.
QTEST_MAIN(TstPanelConnections)
#include "tst_panelconnections.moc"
