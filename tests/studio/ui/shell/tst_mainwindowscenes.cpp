// The main window's scene state: which scene is where, and which inputs
// the capture hub keeps open for them.
#include "studio/app/database.h"
#include "studio/app/eventlog.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/streamencoder.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/previewwidget.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Name and path are the same text, so a test can recognise a source by either. The rect is in
// fractions of the picture: 0.1 and 0.5 mean it starts a tenth in and covers half of the width and
// height.
Source source(SourceKind kind, const QString &path, bool visible = true)
{
    Source s;
    s.kind = int(kind);
    s.name = path;
    s.path = path;
    s.visible = visible;
    s.rect = QRectF(0.1, 0.1, 0.5, 0.5);
    return s;
}

// The capture id for the path "camN". As scene "S3" holds "cam3", cameraId(3) in a set of inputs
// means that the set includes the input of scene S3.
QString cameraId(int n)
{
    return sourceCaptureId(int(SourceKind::Camera), QStringLiteral("cam%1").arg(n));
}

// The data folder, database and starting scenes that a test works on. A test adds its own sources
// and settings to the database first and then asks for a window, which loads them.
struct Studio
{
    // Declared before the database because members are destroyed in reverse order: the database
    // goes first and the folder after it.
    testsupport::TempDataDir dir;
    Database db;
    // Scene ids in rundown order, counted from 0: ids[0] is S1 with cam1, and row 9 is ids[9],
    // which is S10 with cam10.
    QList<qint64> ids;
    // Scenes "S1".."Sn", each with its own camera "camN".
    explicit Studio(int scenes)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        for (int i = 1; i <= scenes; ++i) {
            ids.append(db.addScene(QStringLiteral("S%1").arg(i)));
            db.addSource(ids.last(), source(SourceKind::Camera, QStringLiteral("cam%1").arg(i)));
        }
    }
    // Each call builds a new window on the same database, so a second call acts as a restart of
    // the studio. The window must be gone before this object is, which holds when it is declared
    // after it.
    std::unique_ptr<MainWindow> window() { return std::make_unique<MainWindow>(&db); }
};

} // namespace

// The tests drive the window through its areas or by emitting the signals of its widgets, then
// compare the state in memory with the rows read back from the database. Reading with loadScenes
// matters: it tells a stored change from one that only the window knows.
class TestMainWindowScenes : public QObject
{
    Q_OBJECT
private slots:
    void firstPreviewGoesOnAir();
    void elevenScenesWantTheFirstEight();
    void laneScenesCycle();
    void laneAfterProgramOnSecond();
    void onlyProgramFillsEveryLane();
    void cutToRowGuards();
    void isoCutsFollowProgram();
    void monitorSelectionReachesSources();
    void secondSceneIsStored();
    void inputs_data();
    void inputs();
    void takeKeepsIncomingOnAir();
    void soundFadesWithTheTake();
    void reorderKeepsCurrentScene();
    void dragWritesOnlyWhenFinished();
    void placeDragNeedsASourceWithArea();
    void soundTrackHandler();
    void calendarTakesScene();
    void weatherSourceStored();
    void layerMoves_data();
    void layerMoves();
    void effectEditSurvivesReload();
    void playOnceSetIsStored();
    void multiviewWantsEveryScene();
    void nestedScenesDrawnOnPreviewAndProgram();
};

// With nothing on air yet, the first scene goes straight to Program without a take. Once S1 is
// there, choosing S3 changes Preview only.
void TestMainWindowScenes::firstPreviewGoesOnAir()
{
    Studio s(3);
    auto w = s.window();
    QCOMPARE(w->rundown()->currentRow(), 0);
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[0]);
    w->sceneState()->selectRow(2);
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[0]); // something is on air: Preview stays Preview
    QCOMPARE(w->sceneState()->selectedScene()->id, s.ids[2]);
    // canTake is more than a question: when it answers true, a take is running afterwards. Either
    // outcome is accepted here, but not a true answer without a take.
    QVERIFY(!w->sceneState()->canTake(QString()) || w->sceneState()->takeRunning());
}

// Of eleven scenes, the inputs wanted are those of rows 0 to 7 and of the scene in Preview. Row 9
// is selected, so cam10 joins cam1 to cam8, while cam9 and cam11 stay out.
void TestMainWindowScenes::elevenScenesWantTheFirstEight()
{
    Studio s(11);
    auto w = s.window();
    w->sceneState()->selectRow(9);
    QCOMPARE(w->sceneState()->onAirInputs(), QSet<QString>{cameraId(1)});
    QSet<QString> expected;
    for (int i = 1; i <= 8; ++i)
        expected.insert(cameraId(i));
    expected.insert(cameraId(10)); // Preview
    // The whole sets are compared, so an input too many fails the test just as a missing one does.
    QCOMPARE(w->sceneState()->wantedInputs(), expected);
}

// Lane 1 shows the second scene; lanes 2 and 3 either have a chosen scene or find one by
// themselves. The choosing calls take rundown rows, while laneScene gives back the scene.
void TestMainWindowScenes::laneScenesCycle()
{
    Studio s(4);
    auto w = s.window();
    w->sceneState()->selectRow(0); // S1 on air and in Preview
    // Row 1 is S2. With S1 on Program and S2 as second scene, the automatic lanes are left with S3
    // and S4.
    w->sceneState()->chooseSecondScene(1);
    // Lanes 2 and 3 take the next scenes after Program that nothing else took.
    QCOMPARE(w->sceneState()->laneScene(2)->id, s.ids[2]);
    QCOMPARE(w->sceneState()->laneScene(3)->id, s.ids[3]);
    // Row 2 is S3, which lane 2 is already showing by itself. Both lanes may show it at once.
    w->sceneState()->chooseVideoScene(3, 2);
    QCOMPARE(w->sceneState()->laneScene(3)->id, s.ids[2]);
    QCOMPARE(w->sceneState()->laneScene(2)->id, s.ids[2]); // an explicit lane 3 does not hold lane 2 back
    w->sceneState()->chooseVideoScene(1, 3);               // only lanes 2 and 3 are chosen
    // The choice for lane 3 is stored under a key one higher than the lane number, and as the
    // scene's id and not its row, so it still fits after the rundown is reordered.
    QCOMPARE(s.db.setting(QStringLiteral("layout/videoScene4")).toLongLong(), s.ids[2]);
}

// Here Program is S2 and no second scene has been chosen, so lane 1 shows the Preview scene, S1.
// Counting on from Program, lane 2 gets S3 and lane 3 gets S4.
void TestMainWindowScenes::laneAfterProgramOnSecond()
{
    Studio s(4);
    auto w = s.window();
    w->sceneState()->cutToRow(1); // S2 on air, S1 in Preview and so the second scene
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[1]);
    QCOMPARE(w->sceneState()->laneScene(1)->id, s.ids[0]);
    QCOMPARE(w->sceneState()->laneScene(2)->id, s.ids[2]);
    QCOMPARE(w->sceneState()->laneScene(3)->id, s.ids[3]);
    QCOMPARE(w->sceneState()->laneScene(7)->id, s.ids[1]); // other lanes show Program
    // A chosen scene that was deleted falls back to the automatic choice.
    w->sceneState()->chooseVideoScene(2, 3);
    // Row 3 is S4, so the choice differs from the S3 that lane 2 found by itself. The return to S3
    // below therefore proves the fallback.
    QCOMPARE(w->sceneState()->laneScene(2)->id, s.ids[3]);
    // The scene is deleted behind the window's back, in the database only. The window learns of it
    // through the reload.
    s.db.deleteScene(s.ids[3]);
    w->sceneState()->reloadScenes();
    QCOMPARE(w->sceneState()->laneScene(2)->id, s.ids[2]);
}

// With a single scene there is no other one to fill the lanes, so they show Program and are not
// left without a scene.
void TestMainWindowScenes::onlyProgramFillsEveryLane()
{
    Studio s(1);
    auto w = s.window();
    QCOMPARE(w->sceneState()->laneScene(2)->id, s.ids[0]);
    QCOMPARE(w->sceneState()->laneScene(3)->id, s.ids[0]);
    QVERIFY(w->sceneState()->layoutCaptureIds().isEmpty()); // layout 0 has no lanes
}

// A cut is a pair of a time in the recording and the id of the scene that came on air. Cuts are
// kept only while an ISO job exists, and the list begins with the scene that was on air when the
// job was taken on.
void TestMainWindowScenes::isoCutsFollowProgram()
{
    Studio s(3);
    auto w = s.window();
    w->sceneState()->selectRow(0);
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[0]);
    w->sceneState()->syncEngineScenes();
    QVERIFY(w->recordings()->isoCuts().isEmpty()); // no ISO recording: no cuts
    OutputConfig iso;
    iso.kind = OutputConfig::Program;
    iso.encoder = new StreamEncoder(w->audio(), w.get()); // never started: its stop is a no-op
    iso.size = QSize(320, 180);
    // Taking on the job is enough to start the list: the next check finds S1 at time 0 without any
    // scene change.
    w->recordings()->adoptJob(RecordingsArea::OutputJob::Iso, {iso});
    using Cuts = QList<QPair<qint64, qint64>>;
    QCOMPARE(w->recordings()->isoCuts(), (Cuts{{0, s.ids[0]}}));
    w->sceneState()->syncEngineScenes(); // the same scene on air adds nothing
    QCOMPARE(w->recordings()->isoCuts().size(), 1);
    // The second entry has the same time as the first, and both are kept in the order in which
    // they happened.
    w->sceneState()->cutToRow(1); // within the lead: stored at time 0
    QCOMPARE(w->recordings()->isoCuts(), (Cuts{{0, s.ids[0]}, {0, s.ids[1]}}));
    // Long enough to get past the lead, so that the next cut has a time of its own above 0.
    QTest::qWait(1700);
    w->sceneState()->cutToRow(2);
    QCOMPARE(w->recordings()->isoCuts().size(), 3);
    QCOMPARE(w->recordings()->isoCuts().last().second, s.ids[2]);
    // At least 1700 ms have passed since the job began, so a time below 1500 shows that the lead
    // was taken off. The range is wide because a wait can last longer than asked.
    QVERIFY(w->recordings()->isoCuts().last().first >= 150 && w->recordings()->isoCuts().last().first < 1500);
}

// The Preview monitor, the source list and the monitor in the sources window share one selection,
// and a change in one has to reach the others. Layers count from 0, so the extra camera added to
// S1 is item 1.
void TestMainWindowScenes::monitorSelectionReachesSources()
{
    Studio s(2);
    s.db.addSource(s.ids[0], source(SourceKind::Camera, QStringLiteral("cam9")));
    auto w = s.window();
    w->sceneState()->selectRow(0);
    emit w->previewMonitor()->itemSelected(1);
    QCOMPARE(w->sourcesWindow()->selectedLayer(), 1);
    QCOMPARE(w->sourcesWindow()->monitor()->selected(), 1);
    emit w->previewMonitor()->itemSelected(5); // no such item: nothing changes
    QCOMPARE(w->sourcesWindow()->selectedLayer(), 1);
    // Now the other way round: the list reports a choice and both monitors follow.
    emit w->sourcesWindow()->sourceSelected(0);
    QCOMPARE(w->previewMonitor()->selected(), 0);
    QCOMPARE(w->sourcesWindow()->monitor()->selected(), 0);
}

// Three scenes give rows 0 to 2, so -1 and 3 are just outside at either end and leave S1 on air.
void TestMainWindowScenes::cutToRowGuards()
{
    Studio s(3);
    auto w = s.window();
    w->sceneState()->cutToRow(-1);
    w->sceneState()->cutToRow(3);
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[0]);
    w->sceneState()->selectRow(2);
    // This starts a fade towards S3 that the test never ends, so the take is still running when
    // the cut is asked for.
    QVERIFY(w->sceneState()->canTake(QStringLiteral("fade")));
    w->sceneState()->cutToRow(1); // refused while the take runs
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[0]);
}

// The first window is destroyed at the end of the inner block, so the second one can know the
// choice only from the database.
void TestMainWindowScenes::secondSceneIsStored()
{
    Studio s(3);
    {
        auto w = s.window();
        w->sceneState()->chooseSecondScene(2);
        QCOMPARE(w->sceneState()->secondScene()->id, s.ids[2]);
        w->sceneState()->chooseSecondScene(7); // no such row: the Preview scene stands in
        QCOMPARE(w->sceneState()->secondScene()->id, w->sceneState()->selectedScene()->id);
        // The last choice is S2, while a new window starts with S1 in Preview. If nothing had been
        // stored, the second window would fall back to S1 and the check would fail.
        w->sceneState()->chooseSecondScene(1);
    }
    auto w = s.window();
    QCOMPARE(w->sceneState()->secondScene()->id, s.ids[1]);
}

// On-air inputs are compared as a whole set; for wanted inputs a row names only some that must be
// there and some that must not. Scenes S9 and S10 lie beyond the first eight rows, so their
// cameras are wanted only when the setup gives a reason.
void TestMainWindowScenes::inputs_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("onAir");
    QTest::addColumn<QStringList>("wantedHas");
    QTest::addColumn<QStringList>("wantedLacks");
    const QString page = sourceCaptureId(int(SourceKind::WebPage), QStringLiteral("https://example.org/"));
    const QString hiddenCam = cameraId(99);
    QTest::newRow("hidden web page stays open, hidden camera does not")
        << "hidden" << QStringList{cameraId(1)} << QStringList{page} << QStringList{hiddenCam};
    // Only built-in stingers are loaded, and they name no input.
    QTest::newRow("stinger slots open nothing") << "stinger" << QStringList{cameraId(1)} << QStringList{}
                                                << QStringList{"stinger:/clips/wipe.mov", "stinger:builtin:0"};
    // S1 holds S10 as a layer, so cam10 is wanted though its row is not. S9 is in the same
    // position without being nested, and cam9 stays closed.
    QTest::newRow("nested scene inputs are wanted")
        << "nested" << QStringList{cameraId(1)} << QStringList{cameraId(10)} << QStringList{cameraId(9)};
    // The reverse of the row above: here S9 is named in the recording setting and S10 is not.
    QTest::newRow("recorded scene inputs are wanted")
        << "recorded" << QStringList{cameraId(1)} << QStringList{cameraId(9)} << QStringList{cameraId(10)};
}

void TestMainWindowScenes::inputs()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, onAir);
    QFETCH(QStringList, wantedHas);
    QFETCH(QStringList, wantedLacks);
    // The setup below goes into the database before the window is made, because the window reads
    // it while it starts.
    Studio s(10);
    if (setup == QLatin1String("hidden")) {
        s.db.addSource(s.ids[9], source(SourceKind::WebPage, QStringLiteral("https://example.org/"), false));
        s.db.addSource(s.ids[8], source(SourceKind::Camera, QStringLiteral("cam99"), false));
    } else if (setup == QLatin1String("stinger")) {
        s.db.setSetting(QStringLiteral("transition/stinger1"), QStringLiteral("/clips/wipe.mov"));
    } else if (setup == QLatin1String("nested")) {
        // A scene used as a layer is named in the path by its id, written as a decimal number.
        s.db.addSource(s.ids[0], source(SourceKind::SceneInScene, QString::number(s.ids[9])));
    } else if (setup == QLatin1String("recorded")) {
        // The setting is a JSON list of scene ids, here with one entry.
        s.db.setSetting(QStringLiteral("record/scenes"), QStringLiteral("[%1]").arg(s.ids[8]));
    }
    auto w = s.window();
    QCOMPARE(w->sceneState()->onAirInputs(), QSet<QString>(onAir.begin(), onAir.end()));
    for (const QString &id : std::as_const(wantedHas))
        QVERIFY2(w->sceneState()->wantedInputs().contains(id), qPrintable(id));
    for (const QString &id : std::as_const(wantedLacks))
        QVERIFY2(!w->sceneState()->wantedInputs().contains(id), qPrintable(id));
}

// While a take runs, both scenes are partly visible, so the inputs of both count as on air.
// Program itself stays S1 until the take ends; only then is S10 there alone and cam1 dropped.
void TestMainWindowScenes::takeKeepsIncomingOnAir()
{
    Studio s(10);
    auto w = s.window();
    w->sceneState()->selectRow(9);
    QVERIFY(w->sceneState()->canTake(QStringLiteral("fade")));
    QVERIFY(!w->sceneState()->canTake(QStringLiteral("fade"))); // one take at a time
    QCOMPARE(w->sceneState()->onAirInputs(), (QSet<QString>{cameraId(1), cameraId(10)}));
    w->sceneState()->endTake();
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[9]);
    QCOMPARE(w->sceneState()->onAirInputs(), QSet<QString>{cameraId(10)});
    QVERIFY(!w->sceneState()->canTake(QString())); // Preview is Program now
}

// Sound follows the second value of the progress signal. With 0.5 and 0.25 the incoming camera is
// at 0.25 and the outgoing one at 1 - 0.25 = 0.75; using the first value would give 0.5 for both.
void TestMainWindowScenes::soundFadesWithTheTake()
{
    Studio s(2);
    auto w = s.window();
    w->sceneState()->selectRow(1);
    QVERIFY(w->sceneState()->canTake(QStringLiteral("fade")));
    QCOMPARE(w->audio()->keyValue(cameraId(2)), 0.f); // comes in silent
    emit w->engine()->transitionProgress(0.5, 0.25);
    QCOMPARE(w->audio()->keyValue(cameraId(2)), 0.25f);
    QCOMPARE(w->audio()->keyValue(cameraId(1)), 0.75f);
    // Both cameras return to full level, including the one that went off air, so it is not still
    // turned down when its scene is used again.
    w->sceneState()->endTake();
    QCOMPARE(w->audio()->keyValue(cameraId(2)), 1.f);
    QCOMPARE(w->audio()->keyValue(cameraId(1)), 1.f);
}

// Moving S3 to the top makes the order S3, S1, S2. The current scene must be followed by its
// identity: keeping the old row 1 would put S1 in Preview.
void TestMainWindowScenes::reorderKeepsCurrentScene()
{
    Studio s(3);
    auto w = s.window();
    w->sceneState()->selectRow(1);
    QListWidget *list = w->rundown();
    // takeItem hands the item over to the caller, and insertItem gives it back to the list, so
    // nothing has to be deleted.
    QListWidgetItem *moved = list->takeItem(2);
    list->insertItem(0, moved);
    // Taking and inserting items can shift the current row, so it is set again before the window
    // is told of the new order.
    list->setCurrentRow(2); // S2 again, now third
    w->sceneState()->onRundownReordered();
    QCOMPARE(w->sceneState()->scenes().at(0).id, s.ids[2]);
    QCOMPARE(w->sceneState()->selectedScene()->id, s.ids[1]);
    QCOMPARE(s.db.loadScenes().at(0).id, s.ids[2]);
}

// The last argument says whether the drag is finished. Until then the new rect is in memory only,
// so a drag does not write to the database at each step.
void TestMainWindowScenes::dragWritesOnlyWhenFinished()
{
    Studio s(2);
    auto w = s.window();
    const QRectF to(0.3, 0.2, 0.4, 0.4);
    w->sceneEdits()->onPreviewItemMoved(0, to, false);
    QCOMPARE(w->sceneState()->selectedScene()->sources[0].rect, to);
    QCOMPARE(s.db.loadScenes().at(0).sources[0].rect, QRectF(0.1, 0.1, 0.5, 0.5));
    w->sceneEdits()->onPreviewItemMoved(0, to, true);
    QCOMPARE(s.db.loadScenes().at(0).sources[0].rect, to);
}

// Moving one place of a multi-scene layer rewrites the layer's path, not its rect. A place is kept
// relative to the layer, so the layer must have an area to measure against.
void TestMainWindowScenes::placeDragNeedsASourceWithArea()
{
    Studio s(3);
    Source multi = source(SourceKind::SceneInScene, QStringLiteral("%1,%2").arg(s.ids[1]).arg(s.ids[2]));
    // The layer fills the picture, so a place has the same numbers relative to the layer as it has
    // on the monitor, and the expected text can be read off the drag.
    multi.rect = QRectF(0, 0, 1, 1);
    s.db.addSource(s.ids[0], multi);
    auto w = s.window();
    // Items: the camera, the multi-scene source, then its two places.
    QCOMPARE(w->previewMonitor()->items().size(), 4);
    QCOMPARE(w->previewMonitor()->firstSubItem(), 2);
    // Item 3 is the second place, counting on from firstSubItem at 2. Only the third scene's id
    // gains a place, written as x, y, width and height with four decimals.
    w->sceneEdits()->onPreviewItemMoved(3, QRectF(0.5, 0, 0.5, 1), true);
    const QString path = s.db.loadScenes().at(0).sources[1].path;
    QCOMPARE(path, QStringLiteral("%1,%2@0.5000:0.0000:0.5000:1.0000").arg(s.ids[1]).arg(s.ids[2]));
    // A source without width keeps its places.
    Scene scene = s.db.loadScenes().at(0);
    // With a width of 0 there is nothing to divide by when the drag is turned into fractions, so
    // the drag must leave the path alone.
    scene.sources[1].rect = QRectF(0.2, 0.2, 0, 0.5);
    s.db.updateSource(scene.sources[1]);
    w->sceneState()->reloadScenes();
    w->sceneEdits()->onPreviewItemMoved(2, QRectF(0.1, 0.1, 0.1, 0.1), true);
    QCOMPARE(s.db.loadScenes().at(0).sources[1].path, path);
}

// A track holds at most one sound. It is stored as a source of the scene whose text names the
// track, "track:2" here. Choosing another file replaces that source, and kind 0 with an empty path
// removes it, so the number of sources goes 1, 2, 2, 1, 1.
void TestMainWindowScenes::soundTrackHandler()
{
    Studio s(1);
    auto w = s.window();
    w->sceneEdits()->onSceneAudioChosen(2, int(SourceKind::SoundFile), QStringLiteral("/music/bed.wav"),
                                        QStringLiteral("Bed"));
    QCOMPARE(s.db.loadScenes().at(0).sources.size(), 2);
    QCOMPARE(s.db.loadScenes().at(0).sources[1].text, QStringLiteral("track:2"));
    w->sceneEdits()->onSceneAudioChosen(2, int(SourceKind::SoundFile), QStringLiteral("/music/other.wav"),
                                        QStringLiteral("Other"));
    QCOMPARE(s.db.loadScenes().at(0).sources.size(), 2);
    QCOMPARE(s.db.loadScenes().at(0).sources[1].path, QStringLiteral("/music/other.wav"));
    w->sceneEdits()->onSceneAudioChosen(2, 0, QString(), QString());
    QCOMPARE(s.db.loadScenes().at(0).sources.size(), 1);
    w->sceneEdits()->onSceneAudioChosen(4, 0, QString(), QString()); // nothing on the track: nothing stored
    QCOMPARE(s.db.loadScenes().at(0).sources.size(), 1);
}

// The calendar names a scene by id and says whether it wants a transition. Without one the scene
// is cut to Program; with one a take starts and Program stays as it was until the take ends.
void TestMainWindowScenes::calendarTakesScene()
{
    Studio s(3);
    auto w = s.window();
    QStringList cuts;
    // Only cuts reported by the studio are collected, so that other log entries can't upset the
    // count.
    connect(EventLog::instance(), &EventLog::eventAdded, w.get(), [&cuts](const EventLog::Entry &e) {
        if (e.area == QLatin1String("studio") && e.text.startsWith(QLatin1String("Cut: ")))
            cuts.append(e.text);
    });
    w->sceneEdits()->restartSceneMedia(s.ids[0], false); // already on Program: no cut
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[0]);
    QCOMPARE(w->rundown()->currentRow(), 0);
    w->sceneEdits()->restartSceneMedia(s.ids[2], false);
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[2]);
    // The log entry may arrive a moment later, so the check is repeated until it matches or times
    // out. A list with S3 alone also shows that the earlier call for S1 made no cut.
    QTRY_COMPARE(cuts, QStringList{QStringLiteral("Cut: S3")}); // the as-run log names the cut
    w->sceneEdits()->restartSceneMedia(s.ids[1], true); // with a transition: a take starts
    QVERIFY(w->sceneState()->takeRunning());
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[2]);
    w->sceneEdits()->restartSceneMedia(999999, false); // no such scene
    QCOMPARE(w->sceneState()->programSceneId(), s.ids[2]);
    // Neither starting the take nor naming an unknown scene has added a cut.
    QCOMPARE(cuts.size(), 1);
}

void TestMainWindowScenes::weatherSourceStored()
{
    Studio s(2);
    const qint64 weather = s.db.addSource(s.ids[1], source(SourceKind::Weather, QStringLiteral("old.json")));
    auto w = s.window();
    // The source is found by its own id, so it is changed in S2 although S1 is the scene in
    // Preview.
    w->sceneEdits()->onWeatherSourceChanged(weather, QStringLiteral("new.json"));
    QCOMPARE(s.db.loadScenes().at(1).sources.last().path, QStringLiteral("new.json"));
    // A camera's id is no weather source: nothing changes.
    const qint64 camera = s.db.loadScenes().at(1).sources.first().id;
    w->sceneEdits()->onWeatherSourceChanged(camera, QStringLiteral("x.json"));
    QCOMPARE(s.db.loadScenes().at(1).sources.first().path, QStringLiteral("cam2"));
}

// Index 0 is the bottom layer and a positive delta moves up. A target outside the list is held at
// its end: 1 - 5 becomes 0, a real move, while 2 + 4 becomes 2, where the layer already is, so
// nothing moves.
void TestMainWindowScenes::layerMoves_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("selected"); // the moved layer, -1 when nothing moved
    QTest::newRow("bottom to top") << 0 << 2 << QStringList{"b", "c", "a"} << 2;
    QTest::newRow("one down") << 2 << -1 << QStringList{"a", "c", "b"} << 1;
    QTest::newRow("past the bottom") << 1 << -5 << QStringList{"b", "a", "c"} << 0;
    QTest::newRow("past the top") << 2 << 4 << QStringList{"a", "b", "c"} << -1;
    QTest::newRow("no such layer") << 3 << -1 << QStringList{"a", "b", "c"} << -1;
}

void TestMainWindowScenes::layerMoves()
{
    QFETCH(int, index);
    QFETCH(int, delta);
    QFETCH(QStringList, order);
    QFETCH(int, selected);
    // No ready-made scenes, so the layers a, b and c are alone in the only scene and no camera
    // shifts their indexes.
    Studio s(0);
    const qint64 scene = s.db.addScene(QStringLiteral("Layers"));
    for (const char *name : {"a", "b", "c"})
        s.db.addSource(scene, source(SourceKind::Image, QString::fromLatin1(name)));
    auto w = s.window();
    w->sceneState()->selectRow(0);
    emit w->sourcesWindow()->moveRequested(index, delta);
    const auto names = [](const Scene &scene) {
        QStringList list;
        for (const Source &layer : scene.sources)
            list.append(layer.name);
        return list;
    };
    // The order is kept in three places that must agree: the database, the scenes in the window
    // and the tables the engine draws Preview from. A move that missed the last one would be
    // stored but not seen.
    QCOMPARE(names(s.db.loadScenes().first()), order);
    QCOMPARE(names(w->sceneState()->scenes().first()), order);
    QCOMPARE(names(w->engine()->previewCompositor.tables()->scenes.value(scene)), order);
    if (selected >= 0)
        QCOMPARE(w->sourcesWindow()->selectedLayer(), selected);
}

// An edit reaches the scene in memory at once and the database later. The reload must write it
// first, or it would load the old effects over the new ones.
void TestMainWindowScenes::effectEditSurvivesReload()
{
    Studio s(2);
    auto w = s.window();
    auto *dialog = w->findChild<EffectsDialog *>();
    QVERIFY(dialog);
    SceneEffects effects;
    effects.brightness = 12;
    emit dialog->effectsChanged(effects);
    QCOMPARE(w->sceneState()->selectedScene()->effects.brightness, 12);
    // The edit waits for the delayed save; a reload first writes it.
    w->sceneState()->reloadScenes();
    QCOMPARE(w->sceneState()->selectedScene()->effects.brightness, 12);
    // Effects are stored as one JSON object for each scene, under a key ending in the scene's id.
    const QJsonObject stored = QJsonDocument::fromJson(
        s.db.setting(QStringLiteral("effects/%1").arg(s.ids[0])).toByteArray()).object();
    QCOMPARE(stored.value("brightness").toInt(), 12);
}

void TestMainWindowScenes::playOnceSetIsStored()
{
    Studio s(1);
    auto w = s.window();
    // The ids are given as b, a and expected as a, b: the stored list is sorted, so its text does
    // not depend on the order within the set.
    w->hub()->setPlayOnceIds({QStringLiteral("video:/b.mp4"), QStringLiteral("video:/a.mp4")});
    emit w->hub()->videoLoopChanged();
    QCOMPARE(s.db.setting(QStringLiteral("video/once")).toString(), QStringLiteral(R"(["video:/a.mp4","video:/b.mp4"])"));
}

// S11 is past the first eight rows and not in Preview, so its camera is closed at first. The
// button works as a switch: one click makes the inputs of all scenes wanted, the next takes that
// back.
void TestMainWindowScenes::multiviewWantsEveryScene()
{
    Studio s(11);
    auto w = s.window();
    QVERIFY(!w->sceneState()->wantedInputs().contains(cameraId(11)));
    QPushButton *screen2 = nullptr;
    // The button is found by its visible text, so changing that text makes the test stop at the
    // check below.
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Screen 2"))
            screen2 = b;
    QVERIFY(screen2);
    screen2->click();
    QVERIFY(w->sceneState()->wantedInputs().contains(cameraId(11)));
    screen2->click();
    QVERIFY(!w->sceneState()->wantedInputs().contains(cameraId(11)));
}

// A multi-scene layer added with the studio's own command shows the two
// other scenes at their places, on the engine's Preview and Program pictures.
void TestMainWindowScenes::nestedScenesDrawnOnPreviewAndProgram()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // Added first, so that it is row 0 and goes on air by itself when the window starts. A change
    // to it then shows on Preview and Program alike.
    const qint64 outer = db.addScene(QStringLiteral("Both"));
    db.addSource(db.addScene(QStringLiteral("Red")), testsupport::solidLayer(Qt::red));
    db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
    MainWindow w(&db);
    w.sceneState()->selectRow(0);
    QCOMPARE(w.sceneState()->programSceneId(), outer);
    w.content()->addSourcePreset(QStringLiteral("multiscene"));
    const Scene both = w.sceneState()->scenes().first();
    QCOMPARE(both.sources.size(), 1);
    const Source layer = both.sources.first();
    QCOMPARE(layer.kind, int(SourceKind::SceneInScene));
    QVERIFY(layer.text.isEmpty());

    // The centres of the two places: the left and right halves of the layer.
    const auto at = [&layer](const QImage &picture, double across) {
        const QRectF r = layer.rect;
        // Turns a point in the layer into a pixel. For a layer that fills a picture 320 wide, 0.25
        // across is pixel 80 and 0.75 is pixel 240, the middles of the two halves.
        return QColor(picture.pixel(int((r.x() + r.width() * across) * picture.width()),
                                    int((r.y() + r.height() / 2) * picture.height())));
    };
    // Until a first frame arrives the picture is null and must not be read, so that is asked
    // first. The colours need only be close, as drawing may shift them slightly.
    const auto shows = [&at](const QImage &picture) {
        return !picture.isNull() && testsupport::colorsNear(at(picture, 0.25), Qt::red, 12)
            && testsupport::colorsNear(at(picture, 0.75), Qt::blue, 12);
    };
    QImage preview, program;
    // The latest frame replaces the one before, so the wait below looks at what the engine is
    // drawing now and early frames without the layer do no harm.
    connect(w.engine(), &LiveEngine::previewFrameReady, this, [&preview](const QImage &f) { preview = f; });
    connect(w.engine(), &LiveEngine::programFrameReady, this, [&program](const QImage &f) { program = f; });
    const bool drawn = QTest::qWaitFor([&] { return shows(preview) && shows(program); }, 15000);
    // The pictures are locals that go out of scope before the window does, while the test object
    // lives on. Without the disconnect, a late frame would be written into a picture that no
    // longer exists.
    disconnect(w.engine(), nullptr, this, nullptr);
    // Used for the failure text only: it gives the two colours found, or "none" when no frame came
    // at all, which tells a wrong picture from a missing one.
    const auto seen = [&at](const QImage &picture) {
        return picture.isNull() ? QStringLiteral("none")
                                : at(picture, 0.25).name() + QLatin1Char(' ') + at(picture, 0.75).name();
    };
    QVERIFY2(drawn, qPrintable(QStringLiteral("Preview %1, Program %2").arg(seen(preview), seen(program))));
}

QTEST_MAIN(TestMainWindowScenes)
#include "tst_mainwindowscenes.moc"
