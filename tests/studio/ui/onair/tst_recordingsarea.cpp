// The recordings area on its own, without the main window: the jobs' outputs
// reach the engine as one list, the busy state follows them, the ISO cut list
// follows Program, and a recording with nothing ticked is refused.
#include "studio/ui/onair/recordingsarea.h"

#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"

#include <QDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Encoders that never start need no sound.
StreamEncoder *idleEncoder(QObject *parent, const QString &name = QString())
{
    // The test object owns the encoder, so it outlives the Stub whose area was handed the bare
    // pointer. The object name is what shows up later in the "stop encoder" note.
    auto *e = new StreamEncoder(MixSource(), parent);
    e->setObjectName(name);
    return e;
}

// The area on a bare engine, with what it tells the shell written down.
struct Stub
{
    BroadcastSettings settings;
    std::optional<BroadcastSettings> test;
    QList<Scene> scenes;
    qint64 programScene = 0;
    QStringList notes;
    QStringList statuses;
    QList<bool> busy;
    LiveEngine engine{nullptr, nullptr};
    StreamEncoder mainEncoder{MixSource()};
    // Declared last so that it is destroyed first: its services point at the engine and main
    // encoder above, and its callbacks read the other members through this.
    std::unique_ptr<RecordingsArea> area;

    Stub()
    {
        RecordingsArea::Services services;
        services.context = std::make_shared<StudioContext>();
        services.engine = &engine;
        services.mainEncoder = &mainEncoder;
        RecordingsArea::Host host;
        // The spelled-out return type keeps this a reference; without it the lambda would return a
        // copy. Once test settings are set they stand in for the ordinary ones.
        host.settings = [this]() -> const BroadcastSettings & { return test ? *test : settings; };
        host.setTestSettings = [this](const BroadcastSettings &s) { test = s; };
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        // The pointer leads into the scenes list, so it holds until that list is changed. No
        // scenes means no selection, given as null.
        host.selectedScene = [this]() -> const Scene * { return scenes.isEmpty() ? nullptr : &scenes.first(); };
        host.programSceneId = [this] { return programScene; };
        host.showStatus = [this](const QString &text, int) { statuses.append(text); };
        host.note = [this](const QString &step) { notes.append(step); };
        host.refreshInputs = [] {};
        host.showRecordingState = [] {};
        host.busyUpdated = [this](bool now) { busy.append(now); };
        area = std::make_unique<RecordingsArea>(std::move(services), std::move(host));
    }
};

OutputConfig output(StreamEncoder *e)
{
    OutputConfig c;
    c.encoder = e;
    c.size = QSize(320, 180);
    return c;
}

} // namespace

class TestRecordingsArea : public QObject
{
    Q_OBJECT
private slots:
    void jobsReachTheEngineAsOneList();
    void isoCutsFollowProgram();
    void nothingTickedIsRefused();
};

void TestRecordingsArea::jobsReachTheEngineAsOneList()
{
    Stub s;
    s.area->adoptJob(RecordingsArea::OutputJob::Recording, {output(idleEncoder(this, QStringLiteral("rec")))});
    s.area->adoptJob(RecordingsArea::OutputJob::OutputWindow, {output(idleEncoder(this))});
    // The number is the length of the whole list over the jobs: the second job does not replace
    // the first one's output but joins it, 1 and then 2.
    QCOMPARE(s.notes, (QStringList{QStringLiteral("engine outputs 1"), QStringLiteral("engine outputs 2")}));
    QVERIFY(s.area->recording());
    QVERIFY(s.area->anyJobRunning());
    QVERIFY(s.area->busy());
    QVERIFY(s.area->lastBusyMs() > 0);
    // Two reports of true show that busyUpdated is called for each adopted job, even when the
    // state has not changed.
    QCOMPARE(s.busy, (QList<bool>{true, true}));

    s.notes.clear();
    QVERIFY(s.area->stopJobOutputs(RecordingsArea::OutputJob::Recording));
    // A job with no outputs left has nothing to stop and says so with false; the notes below show
    // that this second call reached neither engine nor encoder.
    QVERIFY(!s.area->stopJobOutputs(RecordingsArea::OutputJob::Recording));
    // The engine lets go of the output before its encoder stops.
    QCOMPARE(s.notes, (QStringList{QStringLiteral("engine outputs 1"), QStringLiteral("stop encoder rec")}));
    QVERIFY(!s.area->recording());
    s.area->setJobOutputs(RecordingsArea::OutputJob::OutputWindow, {});
    s.area->updateBusyState();
    QVERIFY(!s.area->busy());
    QVERIFY(!s.area->anyJobRunning());
    QCOMPARE(s.busy.last(), false);
}

void TestRecordingsArea::isoCutsFollowProgram()
{
    Stub s;
    s.programScene = 7;
    s.area->noteProgramScene(8); // no ISO recording: no cut
    s.area->adoptJob(RecordingsArea::OutputJob::Iso, {output(idleEncoder(this))});
    // Scene 7 was already on Program when the ISO job was adopted, so noting it again must not
    // leave a second entry for it.
    s.area->noteProgramScene(7);
    s.area->noteProgramScene(9);
    const QList<QPair<qint64, qint64>> cuts = s.area->isoCuts();
    QCOMPARE(cuts.size(), 2);
    QCOMPARE(cuts[0], (QPair<qint64, qint64>(0, 7)));
    // The time of the first cut is exactly 0, but this one's depends on how long the test took to
    // get here, so just its scene is compared.
    QCOMPARE(cuts[1].second, 9);
    s.area->stopIso();
    QVERIFY(!s.area->jobRunning(RecordingsArea::OutputJob::Iso));
}

void TestRecordingsArea::nothingTickedIsRefused()
{
    Stub s;
    Scene scene;
    scene.id = 42;
    scene.name = QStringLiteral("Desk");
    s.scenes = {scene};
    // The number after "scene:" is a position in the scene list, not an id. With one scene in the
    // list, 5 points past the end and is dropped without an error, while 0 further down picks the
    // scene whose id is 42.
    s.area->configureTestRecording({QStringLiteral("scene:5")}, QDir::tempPath(), QStringLiteral("mp4"), 360, 800);
    QVERIFY(s.test);
    QVERIFY(!s.test->recordProgram);
    QVERIFY(s.test->recordScenes.isEmpty());
    QString why;
    // The refusal has to come before any output is made. Its reason is given twice, to the caller
    // through the pointer and to the user through showStatus.
    QVERIFY(!s.area->startRecording(&why));
    QCOMPARE(why, QStringLiteral("Choose what to record in Settings > Recording."));
    QCOMPARE(s.statuses, QStringList{why});
    QVERIFY(s.notes.isEmpty()); // nothing reached the engine

    s.area->configureTestRecording({QStringLiteral("scene:0")}, QDir::tempPath(), QStringLiteral("mp4"), 360, 800);
    QCOMPARE(s.test->recordScenes, QSet<qint64>{42});
    QCOMPARE(s.test->recordHeight, 360);
}

QTEST_MAIN(TestRecordingsArea)
#include "tst_recordingsarea.moc"
