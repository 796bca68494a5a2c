// The scene state on its own, without the main window: a test database, a
// rundown list, the real engines (never started) and stub host callbacks
// that note what the area asked of the shell.
#include "studio/ui/scenes/scenestatearea.h"

#include "common/logevent.h"

#include "studio/app/database.h"
#include "studio/app/eventlog.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/compositor.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/engine/livedestination.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "tests/support/quietscenestatehost.h"
#include "tests/support/tempdatadir.h"

#include <QListWidget>
#include <QTest>

#include <memory>

// Every test slot runs between init() and cleanup(), so each starts with its own database, engine
// and area and an empty m_calls. The stub callbacks append to m_calls as they run, which lets a
// test compare the order of the calls and not just their number.
class TestSceneStateArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerBuiltinSourceKinds(); }
    void init();
    void cleanup();
    void reloadKeepsTheSelection();
    void takesPutPreviewOnProgram();
    void lanesAndTheStoredSecondScene();
    void previewVideoAndItsStartOnAir();
    void inputMessagesShownAndLogged();

private:
    SceneStateArea::Host host();

    std::unique_ptr<testsupport::TempDataDir> m_dir;
    std::unique_ptr<Database> m_db;
    // Made once with the test object and shared by the tests; init() hands this same context to
    // the hub and the area and never replaces it.
    std::shared_ptr<const StudioContext> m_context = std::make_shared<StudioContext>();
    std::unique_ptr<AudioCapture> m_audio;
    std::unique_ptr<CaptureHub> m_hub;
    std::unique_ptr<LiveEngine> m_engine;
    std::unique_ptr<QListWidget> m_rundown;
    std::unique_ptr<SceneStateArea> m_area;
    BroadcastSettings m_settings;
    std::array<QString, 2> m_stingers{QStringLiteral("builtin:0"), QStringLiteral("builtin:2")};
    // Database ids in the order the scenes are added: 0 is Desk, 1 is Guest, 2 is Wide.
    QList<qint64> m_ids;
    QString m_camera;
    QStringList m_calls;
};

SceneStateArea::Host TestSceneStateArea::host()
{
    // The quiet host gets the addresses of two members, so the test object has to outlive each
    // area built from this host. The callbacks below replace just the ones the tests want to see.
    SceneStateArea::Host h = testsupport::quietSceneStateHost(&m_settings, &m_stingers);
    h.flushEdits = [this] { m_calls << QStringLiteral("flush"); };
    h.refreshScenePanels = [this](int row) { m_calls << QStringLiteral("panels %1").arg(row); };
    h.scenesReloaded = [this] { m_calls << QStringLiteral("reloaded"); };
    h.refreshSceneViews = [this] { m_calls << QStringLiteral("views"); };
    // Logs the place in m_ids and not the database id, so that an expected "program 0" does not
    // depend on the numbers SQLite hands out. An id that is not in the list would read "program
    // -1".
    h.noteProgramScene = [this](qint64 id) { m_calls << QStringLiteral("program %1").arg(m_ids.indexOf(id)); };
    h.refreshTakeKeys = [this] { m_calls << QStringLiteral("keys"); };
    h.rebuildMixer = [this] { m_calls << QStringLiteral("mixer"); };
    return h;
}

void TestSceneStateArea::init()
{
    m_dir = std::make_unique<testsupport::TempDataDir>();
    // Set before the database is made and opened, so that the key file path already points into
    // this test's folder; cleanup() clears the variable again.
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(m_dir->filePath("secret.key")));
    m_db = std::make_unique<Database>();
    QString error;
    QVERIFY2(m_db->open(m_dir->path(), &error), qPrintable(error));
    // Whatever scenes the opened database holds are removed, since the tests count on exactly
    // three rows.
    for (const Scene &s : m_db->loadScenes())
        m_db->deleteScene(s.id);
    m_ids = {m_db->addScene(QStringLiteral("Desk")), m_db->addScene(QStringLiteral("Guest")),
             m_db->addScene(QStringLiteral("Wide"))};
    Source camera;
    camera.kind = int(SourceKind::Camera);
    camera.path = QStringLiteral("jorv-test-no-camera");
    camera.name = QStringLiteral("Guest camera");
    m_db->addSource(m_ids[1], camera);
    // The id comes from the local copy, which never receives the row id that addSource returns.
    // The comparisons with the area's inputs therefore hold only while a capture id does not
    // depend on the row.
    m_camera = sourceCaptureId(camera);

    // Built from the bottom up: the hub takes the audio capture, the engine takes the hub, and the
    // area takes raw pointers to the lot.
    m_audio = std::make_unique<AudioCapture>();
    m_hub = std::make_unique<CaptureHub>(m_audio.get(), m_context);
    m_engine = std::make_unique<LiveEngine>(m_hub.get(), nullptr);
    m_rundown = std::make_unique<QListWidget>();
    m_area = std::make_unique<SceneStateArea>(SceneStateArea::Services{m_context, m_db.get(), m_audio.get(),
                                                                       m_hub.get(), m_engine.get()},
                                              host());
    m_area->setRundown(m_rundown.get());
    // Drops anything noted while the area was being set up, so a test's log begins with its own
    // first call.
    m_calls.clear();
}

// Tears down in the reverse order of init(). The area goes first because it holds raw pointers to
// the objects below it, and the database goes before the folder that contains its file.
void TestSceneStateArea::cleanup()
{
    m_area.reset();
    m_rundown.reset();
    m_engine.reset();
    m_hub.reset();
    m_audio.reset();
    m_db.reset();
    m_dir.reset();
    qunsetenv("JORV_SECRET_KEY_FILE");
}

void TestSceneStateArea::reloadKeepsTheSelection()
{
    m_area->reloadScenes();
    QCOMPARE(m_area->scenes().size(), 3);
    QCOMPARE(m_rundown->count(), 3);
    QCOMPARE(m_rundown->item(2)->text(), QStringLiteral("Wide"));
    QCOMPARE(m_area->selectedScene()->id, m_ids[0]);
    // Without a Program scene, Preview's goes on air.
    QCOMPARE(m_area->programSceneId(), m_ids[0]);
    QCOMPARE(m_engine->programCompositor.scene().id, m_ids[0]);
    // The order counts: the flush of open edits leads, and "reloaded" comes last, after the
    // program, mixer and view callbacks. "program 0" is Desk, the first entry of m_ids.
    QCOMPARE(m_calls,
             (QStringList{QStringLiteral("flush"), QStringLiteral("panels -1"), QStringLiteral("program 0"),
                          QStringLiteral("mixer"), QStringLiteral("views"), QStringLiteral("reloaded")}));

    // A reload without an argument stays on row 1. Guest is then in Preview while Desk is still on
    // Program, so Guest's camera is wanted but not on air.
    m_area->selectRow(1);
    m_area->reloadScenes();
    QCOMPARE(m_area->selectedScene()->id, m_ids[1]);
    QVERIFY(m_area->wantedInputs().contains(m_camera));
    QVERIFY(!m_area->onAirInputs().contains(m_camera));
    // An id passed to the reload moves the selection to that scene, and Program stays where it
    // was.
    m_area->reloadScenes(m_ids[2]);
    QCOMPARE(m_rundown->currentRow(), 2);
    QCOMPARE(m_area->programSceneId(), m_ids[0]);

    // A drag's steps reach the engine without a reload.
    Scene dragged = m_area->scenes().first();
    dragged.name = QStringLiteral("Dragged");
    // Only the engine's copy takes the new name. The area's own list still says "Desk" below, so a
    // step of a drag changes nothing that a later reload has to undo.
    m_area->handToEngineDuringDrag(dragged);
    QCOMPARE(m_engine->programCompositor.scene().name, QStringLiteral("Dragged"));
    QCOMPARE(m_area->scenes().first().name, QStringLiteral("Desk"));
}

void TestSceneStateArea::takesPutPreviewOnProgram()
{
    m_area->reloadScenes();
    m_calls.clear();
    QVERIFY(!m_area->canTake(QStringLiteral("Desk"))); // Preview is on Program
    m_area->selectRow(1);
    // More than a question: when canTake answers true, the take already counts as running, as the
    // next line shows. A caller that gets true must therefore close it with endTake().
    QVERIFY(m_area->canTake(QStringLiteral("Guest")));
    QVERIFY(m_area->takeRunning());
    QVERIFY(m_area->onAirInputs().contains(m_camera)); // the incoming scene's inputs open with the take
    // A cut is refused while a take is open.
    QVERIFY(!m_area->cutToProgram());
    // Covers everything since the clear: the two refusals and the row change add no entry of their
    // own to these two. There is no "program" yet, because Program does not change until
    // endTake(true).
    QCOMPARE(m_calls, (QStringList{QStringLiteral("mixer"), QStringLiteral("keys")}));
    m_area->endTake(true);
    QVERIFY(!m_area->takeRunning());
    QCOMPARE(m_area->programSceneId(), m_ids[1]);
    QCOMPARE(m_engine->programCompositor.scene().id, m_ids[1]);

    // A cancelled take leaves Program as it was.
    m_area->selectRow(2);
    QVERIFY(m_area->canTake(QStringLiteral("Wide")));
    m_area->endTake(false);
    QCOMPARE(m_area->programSceneId(), m_ids[1]);

    // A cut needs neither canTake nor endTake and moves Program before it returns. The second cut
    // below is refused because Wide is by then both in Preview and on Program.
    QVERIFY(m_area->cutToProgram());
    QCOMPARE(m_area->programSceneId(), m_ids[2]);
    QVERIFY(!m_area->onAirInputs().contains(m_camera));
    QVERIFY(!m_area->cutToProgram());
}

void TestSceneStateArea::lanesAndTheStoredSecondScene()
{
    m_area->reloadScenes();
    // Unchosen lanes take the next scenes after Program that no other lane shows.
    QCOMPARE(m_area->secondScene()->id, m_ids[0]);
    // With nothing chosen, the second scene is Desk, so lanes 2 and 3 are left with Guest and
    // Wide.
    QCOMPARE(m_area->laneScene(2)->id, m_ids[1]);
    QCOMPARE(m_area->laneScene(3)->id, m_ids[2]);

    // Both calls take rundown rows, not ids: row 2 is Wide for the second scene, and lane 3 gets
    // row 1, Guest. The setting stores the id, which stays right when rows move.
    m_area->chooseSecondScene(2);
    m_area->chooseVideoScene(3, 1);
    QCOMPARE(m_area->secondScene()->id, m_ids[2]);
    QCOMPARE(m_area->laneScene(3)->id, m_ids[1]);
    QCOMPARE(m_db->setting(QStringLiteral("layout/secondScene")).toLongLong(), m_ids[2]);

    // A second area over the same services knows nothing of the choices above, so what it reports
    // after load() must have come from the database. Lane 2 was never chosen and reads back as 0.
    SceneStateArea again(SceneStateArea::Services{m_context, m_db.get(), m_audio.get(), m_hub.get(), m_engine.get()},
                         host());
    again.load(*m_db);
    QCOMPARE(again.secondSceneId(), m_ids[2]);
    QCOMPARE(again.videoSceneId(3), m_ids[1]);
    QCOMPARE(again.videoSceneId(2), 0);
}

void TestSceneStateArea::previewVideoAndItsStartOnAir()
{
    Source video;
    video.kind = int(SourceKind::VideoFile);
    video.path = QStringLiteral("/nowhere/clip.mp4");
    video.name = QStringLiteral("Clip");
    m_db->addSource(m_ids[2], video);
    m_area->reloadScenes();
    QVERIFY(m_area->previewVideoId().isEmpty()); // Desk has no video
    m_area->selectRow(2);
    // The expected id is worked out from the source as the area loaded it, not from the local copy
    // above.
    QCOMPARE(m_area->previewVideoId(), sourceCaptureId(m_area->scenes()[2].sources.first()));

    QVERIFY(m_area->playFromStartOnAir());
    m_area->setPlayFromStartOnAir(false);
    QVERIFY(!m_db->setting(QStringLiteral("video/fromStartOnAir")).toBool());
    m_area->setPlayFromStartOnAir(true);
    // Written past the area, which still holds true in memory. load() has to replace that value
    // and not merely fill in a missing one.
    m_db->setSetting(QStringLiteral("video/fromStartOnAir"), false);
    m_area->load(*m_db);
    QVERIFY(!m_area->playFromStartOnAir());
}

void TestSceneStateArea::inputMessagesShownAndLogged()
{
    QStringList shown;
    SceneStateArea::Host h = host();
    // The callback writes to a local list, which is declared before the area and so outlives it.
    h.showStatus = [&shown](const QString &text, int) { shown << text; };
    SceneStateArea area({m_context, m_db.get(), m_audio.get(), m_hub.get(), m_engine.get()}, std::move(h));
    area.logInputMessages();
    QList<EventLog::Entry> logged;
    connect(EventLog::instance(), &EventLog::eventAdded, &area, [&logged](const EventLog::Entry &e) {
        // The event log is one instance for the process, so entries from other areas have to be
        // kept out of the count.
        if (e.area == QLatin1String("input"))
            logged << e;
    });
    emit m_hub->captureError(QStringLiteral("Camera 2 stopped"));
    emit m_hub->captureError(QStringLiteral("Camera 2 stopped"));
    emit m_hub->inputNotice(QStringLiteral("Camera 2 back"));
    // The status line and the area's own input log keep repeats: three messages give three entries
    // in both. Only the event log leaves out the second "Camera 2 stopped".
    QCOMPARE(shown, (QStringList{"Camera 2 stopped", "Camera 2 stopped", "Camera 2 back"}));
    QCOMPARE(area.inputLog().size(), 3);
    QVERIFY(area.inputLog().last().endsWith(QLatin1String(" Camera 2 back")));
    // A repeated error reaches the event log once.
    QTRY_COMPARE(logged.size(), 2);
    // The check above returns as soon as two entries are there. This wait gives a wrongly logged
    // third one the time to turn up before the size is compared again.
    QTest::qWait(100);
    QCOMPARE(logged.size(), 2);
    QCOMPARE(logged.first().text, QStringLiteral("Camera 2 stopped"));
    QCOMPARE(logged.last().text, QStringLiteral("Camera 2 back"));
}

QTEST_MAIN(TestSceneStateArea)
#include "tst_scenestatearea.moc"
