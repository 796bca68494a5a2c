/*
 * Drives the 3D panel with a project, a selection and a playhead, and checks the edits, messages
 * and play requests it emits. The panel doesn't change the fixture's project itself: an emitted
 * edit becomes the new project and returns through setState(), so later steps build on it. A
 * recording runs in a fixed order: toggleRecording(), then steering and recordFrame() for each
 * frame, then finishRecording() or a stop of playback, which turns it into one edit. The last test
 * works without the fixture and compares a panel that has lived through several edits with a new
 * one.
 */
#include "editor/ui/panels/threedpanel.h"
#include "editor/ui/threed/cameramoves.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <optional>

using namespace editor;

class TestThreeDPanel : public QObject
{
    Q_OBJECT

private slots:
    void noCameraShowsTheDefaultPose();
    void firstSteeringAddsTheCamera();
    void steeringStepsShareTheMergeKey();
    void recordedKeys_data();
    void recordedKeys();
    void smoothing_data();
    void smoothing();
    void recordingHoldsTheOldPoseBefore();
    void stoppingPlaybackKeepsTheRecording();
    void overrideClearedWhenRecordingEnds_data();
    void overrideClearedWhenRecordingEnds();
    void switchingEveryCamera();
    void stillCamera();
    void layers();
    void layerCountsFollowEdits_data();
    void layerCountsFollowEdits();
};

namespace {

// Three pictures of 100 frames lie end to end on the first video track, the middle one a 3D layer.
// The optional camera covers all 300 frames from the second track.
struct Fixture
{
    // Held by pointer so that a test can destroy the panel while the lists its signals write to
    // still exist.
    std::unique_ptr<ThreeDPanel> panel = std::make_unique<ThreeDPanel>();
    Project project;
    QList<QStringList> edits;
    QStringList messages;
    QList<bool> plays;
    qint64 playhead = 0;
    int pictures[3] = {0, 0, 0};

    explicit Fixture(bool withCamera)
    {
        project.size = QSize(1920, 1080);
        project.fps = 25;
        Media picture;
        picture.path = QStringLiteral("still.png");
        picture.hasVideo = true;
        picture.still = true;
        const int32_t media = project.addMedia(picture);
        const QList<int32_t> video = project.trackIds(0);
        for (int i = 0; i < 3; ++i)
            pictures[i] = project.placeMedia(media, 0, 100, i * 100, video[0], 0, false).value(0);
        project.clip(pictures[1])->fx->is3d = true;
        if (withCamera) {
            Media camera;
            camera.generator = QStringLiteral("camera");
            camera.hasVideo = true;
            camera.still = true;
            project.placeMedia(project.addMedia(camera), 0, 300, 0, video[1], 0, false);
        }
        // The edit is stored and handed back while the panel is still emitting it. The selection
        // goes back empty, so a test that needs selected clips must set them again after each
        // edit.
        QObject::connect(panel.get(), &ThreeDPanel::edit, panel.get(),
                         [this](const Project &p, const QString &what, const QString &key) {
                             edits.append({what, key});
                             project = p;
                             panel->setState(p, {}, playhead);
                         });
        QObject::connect(panel.get(), &ThreeDPanel::message, panel.get(),
                         [this](const QString &m) { messages.append(m); });
        QObject::connect(panel.get(), &ThreeDPanel::playRequested, panel.get(),
                         [this](bool play) { plays.append(play); });
        panel->setState(project, {}, 0);
    }
    void at(qint64 frame)
    {
        playhead = frame;
        panel->setState(project, {}, frame);
    }
    // Null when no camera clip is found at the playhead. The pointer leads into the current
    // project, so an edit ends its use.
    const Clip *camera() const { return cameraClipAt(project, playhead, true); }
    // Needs a camera clip at the playhead, since camera() is used without a null check.
    const Param &param(int channel) const { return camera()->fx->params[kPoseParams[size_t(channel)]]; }
};

QList<int64_t> framesOf(const Param &p)
{
    QList<int64_t> out;
    for (const Keyframe &k : p.keys)
        out.append(k.frame);
    return out;
}

} // namespace

void TestThreeDPanel::noCameraShowsTheDefaultPose()
{
    Fixture f(false);
    // Without a camera clip livePose() still answers, with the pose at rest: everything at 0
    // except the zoom, which is 100.
    const CameraPose pose = f.panel->livePose();
    QCOMPARE(pose.x, 0.0);
    QCOMPARE(pose.pan, 0.0);
    QCOMPARE(pose.zoom, 100.0);
    QVERIFY(!f.panel->cameraOn());
    QVERIFY(!f.panel->virtualCameraOn());
    QVERIFY(f.panel->findChild<QPushButton *>(QStringLiteral("virtualCameraOn"))->text() == QStringLiteral("OFF"));
}

void TestThreeDPanel::firstSteeringAddsTheCamera()
{
    Fixture f(false);
    const qsizetype tracks = f.project.trackIds(0).size();
    // A single step has to make the track, the camera clip and the pan of 10, and all of it
    // arrives as one edit.
    f.panel->applySteering(10, 0, 0, 0, 0, 1);
    QCOMPARE(f.edits.size(), 1);
    QCOMPARE(f.edits[0], (QStringList{QStringLiteral("Virtual camera moved"), QStringLiteral("virtualCamera")}));
    QCOMPARE(f.project.trackIds(0).size(), tracks + 1);
    const Clip *cam = f.camera();
    QVERIFY(cam);
    // The camera gets a new track at the end of the list, so it can't collide with the pictures.
    QCOMPARE(cam->track, f.project.trackIds(0).last());
    QCOMPARE(cam->start, 0);
    QCOMPARE(cam->length, 300); // the sequence's end; more than 10 s at 25 fps would be 250
    QCOMPARE(f.param(4).value, 10.0);
    QVERIFY(f.panel->cameraOn());
}

void TestThreeDPanel::steeringStepsShareTheMergeKey()
{
    Fixture f(true);
    f.panel->applySteering(0, 100, 0, 0, 0, 1); // the tilt stops at 89
    // The zoom is multiplied, 100 x 100 = 10000, and then held at the limit of 1000.
    f.panel->applySteering(0, 0, 0, 0, 0, 100); // the zoom stops at 1000
    f.panel->setPoseValue(5, 12);
    QCOMPARE(f.edits.size(), 3);
    // The texts may differ, as "Camera roll" does below, but the key stays the same for steering
    // and for typed values.
    for (const QStringList &e : f.edits)
        QCOMPARE(e[1], QStringLiteral("virtualCamera"));
    QCOMPARE(f.edits[2][0], QStringLiteral("Camera roll"));
    QCOMPARE(f.param(3).value, 89.0);
    QCOMPARE(f.param(6).value, 1000.0);
    QCOMPARE(f.param(5).value, 12.0);
    // Forward goes along the heading.
    Fixture g(true);
    // The turn counts before the step: at a pan of 90 degrees, 50 forward is sin(90) x 50 = 50 in
    // x and cos(90) x 50 = 0 in z, but for rounding.
    g.panel->applySteering(90, 0, 0, 0, 50, 1);
    QVERIFY(std::abs(g.param(0).value - 50) < 1e-9);
    QVERIFY(std::abs(g.param(2).value) < 1e-9);
}

void TestThreeDPanel::recordedKeys_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<QList<int64_t>>("keys");
    // Recording from frame 10, every second frame is kept: 10, 12, 14.
    QTest::newRow("five give three") << 5 << QList<int64_t>{10, 12, 14};
    // Frames 10 to 13 keep 10 and 12, and the last frame is added so that the movement's end isn't
    // lost.
    QTest::newRow("four give three") << 4 << QList<int64_t>{10, 12, 13};
    QTest::newRow("one gives one") << 1 << QList<int64_t>{10};
}

void TestThreeDPanel::recordedKeys()
{
    QFETCH(int, frames);
    QFETCH(QList<int64_t>, keys);
    Fixture f(true);
    f.at(10);
    // False means that no playback is asked for; the test supplies the frames itself through
    // recordFrame().
    f.panel->toggleRecording(false);
    QVERIFY(f.panel->recording());
    for (int i = 0; i < frames; ++i) {
        // Steer first: recordFrame() takes the pose as it stands at that moment.
        f.panel->applySteering(1, 0, 0, 0, 0, 1);
        f.panel->recordFrame(10 + i);
    }
    // Nothing reaches the project while the recording runs; it all comes as one edit at the end.
    QVERIFY(f.edits.isEmpty());
    f.panel->finishRecording();
    QCOMPARE(f.edits.size(), 1);
    // The empty key sets a recording apart from steering steps, which share one.
    QCOMPARE(f.edits[0], (QStringList{QStringLiteral("Virtual camera recording"), QString()}));
    // The camera had no keys and starts before the recording: its old pose is held at frame 9.
    QList<int64_t> expected{9};
    expected.append(keys);
    QCOMPARE(framesOf(f.param(4)), expected);
    QCOMPARE(f.param(4).keys.first().value, 0.0);
}

void TestThreeDPanel::smoothing_data()
{
    QTest::addColumn<int>("smooth");
    QTest::addColumn<double>("reached");
    QTest::newRow("0 takes every shake") << 0 << 10.0;
    // Each frame covers 1 / (smooth + 1) of the way to the steered pose: with 4 that is 10 / 5 =
    // 2, with 0 the whole 10.
    QTest::newRow("4 reaches a fifth") << 4 << 2.0;
}

void TestThreeDPanel::smoothing()
{
    QFETCH(int, smooth);
    QFETCH(double, reached);
    Fixture f(true);
    // Looked up without a name, so this relies on the smoothing slider being the first one found
    // in the panel.
    f.panel->findChild<QSlider *>()->setValue(smooth);
    std::optional<CameraPose> seen;
    // The panel passes a pose to show in place of the project's, and null to end that. The pose is
    // copied because the callback gets no more than a pointer.
    f.panel->setCameraOverride([&seen](const CameraPose *p) {
        if (p)
            seen = *p;
        else
            seen.reset();
    });
    f.at(20);
    f.panel->toggleRecording(false);
    f.panel->applySteering(10, 0, 0, 0, 0, 1);
    f.panel->recordFrame(20);
    QVERIFY(seen);
    QCOMPARE(seen->pan, reached);
    f.panel->finishRecording();
    QVERIFY(!seen);
    // The key holds the smoothed pose that was shown, not the raw 10 that was steered.
    QCOMPARE(f.param(4).keys.last().value, reached);
}

void TestThreeDPanel::recordingHoldsTheOldPoseBefore()
{
    Fixture f(true);
    f.at(50);
    f.panel->setPoseValue(6, 150); // a base zoom of 150
    f.edits.clear();
    f.panel->toggleRecording(false);
    // Doubles the zoom from 150 to 300, so the held value and the recorded one can be told apart.
    f.panel->applySteering(0, 0, 0, 0, 0, 2);
    f.panel->recordFrame(50);
    f.panel->recordFrame(51);
    f.panel->finishRecording();
    const Param &zoom = f.param(6);
    // The recording starts at 50, so the old value is pinned one frame earlier.
    QCOMPARE(zoom.keys.first().frame, 49);
    QCOMPARE(zoom.keys.first().value, 150.0);
    // Before its first key a parameter takes that key's value. Without the key at 49, frame 10
    // would jump to the recorded zoom instead of staying at 150.
    QCOMPARE(zoom.valueAt(10), 150.0);
}

void TestThreeDPanel::stoppingPlaybackKeepsTheRecording()
{
    Fixture f(true);
    f.panel->toggleRecording(true);
    // The panel only asks for playback; the one who plays reports back through setPlaying(), as
    // the next line does.
    QCOMPARE(f.plays, QList<bool>{true});
    f.panel->setPlaying(true);
    f.panel->recordFrame(1);
    f.panel->setPlaying(false);
    QVERIFY(!f.panel->recording());
    // Stopping playback finishes the recording and keeps it, though finishRecording() was never
    // called from here.
    QCOMPARE(f.edits.size(), 1);
    // Pressing REC again while playing stops playback as well.
    f.panel->toggleRecording(true);
    f.panel->setPlaying(true);
    f.panel->recordFrame(2);
    f.panel->finishRecording();
    // One request for each start, and a false from finishRecording() while playing. The first
    // recording adds no false, because playback had already stopped when it ended.
    QCOMPARE(f.plays, (QList<bool>{true, true, false}));
}

void TestThreeDPanel::overrideClearedWhenRecordingEnds_data()
{
    QTest::addColumn<int>("ending");
    QTest::newRow("REC released") << 0;
    QTest::newRow("playback stopped") << 1;
    QTest::newRow("the panel destroyed") << 2;
}

void TestThreeDPanel::overrideClearedWhenRecordingEnds()
{
    QFETCH(int, ending);
    Fixture f(true);
    int gives = 0, clears = 0;
    f.panel->setCameraOverride([&](const CameraPose *p) { p ? ++gives : ++clears; });
    // Playback is on before the recording starts, so that the second ending has something to stop.
    f.panel->setPlaying(true);
    f.panel->toggleRecording(false);
    f.panel->recordFrame(3);
    QCOMPARE(clears, 0);
    // More than one pose must have come through by now, and no null among them, so the count below
    // belongs to the ending alone.
    QVERIFY(gives >= 2);
    if (ending == 0)
        f.panel->finishRecording();
    else if (ending == 1)
        f.panel->setPlaying(false);
    else
        f.panel.reset();
    // Exactly once, whichever way the recording ends. When the panel is destroyed, its destructor
    // has to do it.
    QCOMPARE(clears, 1);
}

void TestThreeDPanel::switchingEveryCamera()
{
    Fixture f(true);
    // A second camera clip on another track, later.
    Media camera;
    camera.generator = QStringLiteral("camera");
    camera.hasVideo = true;
    const int32_t media = f.project.addMedia(camera);
    // Frames 400 to 449 are clear of the pictures, which end at 299 on the same track.
    f.project.placeMedia(media, 0, 50, 400, f.project.trackIds(0)[0], 0, false);
    // The clip was put straight into the project, so the panel learns of it only through this
    // call.
    f.at(0);
    f.panel->setVirtualCamera(false);
    QCOMPARE(f.edits.last()[0], QStringLiteral("Virtual camera off"));
    int off = 0;
    for (const Clip &c : f.project.clips)
        off += f.project.mediaById(c.media)->generator == QLatin1String("camera") && !c.enabled;
    // Both are off, the one at frame 400 too, although the playhead stands at 0: the switch isn't
    // limited to the camera under it.
    QCOMPARE(off, 2);
    QVERIFY(!f.panel->cameraOn());
    f.panel->setVirtualCamera(false);
    // Switching off what is off already makes no edit.
    QCOMPARE(f.edits.size(), 1);
    f.panel->setVirtualCamera(true);
    QVERIFY(f.panel->cameraOn());
    // With no camera anywhere, on adds one.
    Fixture g(false);
    g.panel->setVirtualCamera(true);
    QCOMPARE(g.edits.last()[0], QStringLiteral("Virtual camera on"));
    QVERIFY(g.panel->cameraOn());
}

void TestThreeDPanel::stillCamera()
{
    Fixture f(false);
    f.panel->stillCamera();
    // With no camera there is nothing to hold still, and the panel stays silent.
    QVERIFY(f.edits.isEmpty() && f.messages.isEmpty());
    Fixture g(true);
    g.panel->stillCamera();
    QCOMPARE(g.messages.last(), QStringLiteral("The camera has no movement to take off"));
    g.at(100);
    g.panel->addMovement(7, 2);
    g.at(125);
    // Read before the call, which removes the keys. Frame 125 is halfway through the movement from
    // 100 to 150, so this is neither its start nor its end value.
    const double middle = ThreeDPanel::poseAt(g.project, 125).pan;
    g.panel->stillCamera();
    QCOMPARE(g.edits.last()[0], QStringLiteral("Still camera"));
    QVERIFY(g.param(4).keys.isEmpty());
    // The pose at the playhead becomes the plain value; falling back to the value from before the
    // movement would make the picture jump.
    QCOMPARE(g.param(4).value, middle);
}

void TestThreeDPanel::layers()
{
    Fixture f(true);
    // Several labels share this name; the last one carries the layer count.
    auto *label = f.panel->findChildren<QLabel *>(QStringLiteral("status")).last();
    // The camera clip isn't counted: 3 pictures, of which the middle one is 3D.
    QVERIFY(label->text().startsWith(QStringLiteral("1 of 3 picture clips")));
    // False works on the selection, which is empty here; true takes every picture clip.
    f.panel->makeClips3D(false);
    QCOMPARE(f.messages.last(), QStringLiteral("Select picture clips on the timeline first"));
    f.panel->setState(f.project, {f.pictures[0], f.pictures[1]}, 0);
    f.panel->makeClips3D(false);
    // Two clips are selected but one was 3D already, so 1 is reported.
    QCOMPARE(f.messages.last(), QStringLiteral("1 clips are 3D layers now: the camera sees them in depth"));
    f.panel->makeClips3D(true);
    // One edit for the selection and one for all clips; the call with nothing selected made none.
    QCOMPARE(f.edits.size(), 2);
    f.panel->makeClips3D(true);
    QCOMPARE(f.messages.last(), QStringLiteral("Every picture clip is a 3D layer already"));
    QVERIFY(label->text().startsWith(QStringLiteral("3 of 3 picture clips")));
}

void TestThreeDPanel::layerCountsFollowEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("a clip made 3D") << "3d";
    QTest::newRow("a clip removed") << "remove";
    QTest::newRow("a clip added") << "add";
    QTest::newRow("a track turned to sound") << "track";
    QTest::newRow("a file turned to a camera") << "camera";
    QTest::newRow("a list of its own") << "own";
    QTest::newRow("unchanged") << "none";
}

// After each edit the panel's count, kept per chunk of clips, must be what a
// new panel counts.
void TestThreeDPanel::layerCountsFollowEdits()
{
    QFETCH(QString, edit);
    Project p;
    // A new project may have fewer video tracks than the three this test spreads its clips over.
    while (p.trackIds(0).size() < 3)
        p.addTrack(0);
    const QList<int32_t> video = p.trackIds(0);
    QList<int32_t> files;
    for (int i = 0; i < 2; ++i) {
        Media m;
        m.path = QStringLiteral("still-%1.png").arg(i);
        m.hasVideo = true;
        m.still = true;
        files.append(p.addMedia(m));
    }
    for (int i = 0; i < 3000; ++i) {
        Clip c;
        c.id = p.takeId();
        // Every seventh clip uses the second file, so turning either file into a camera changes
        // the count.
        c.media = files.at(i % 7 == 0 ? 1 : 0);
        c.track = video.at(i % 3);
        // Three clips share each start, one per track, so none overlap: clips 0, 1 and 2 start at
        // 0, clip 3 at 10.
        c.start = int64_t(i / 3) * 10;
        c.length = 10;
        c.fx->is3d = i % 5 == 0;
        p.clips.append(c);
    }
    // The clips were appended directly, so the project's own order has to be set up before
    // anything else uses it.
    p.sortClips();
    const auto status = [](const ThreeDPanel &panel) {
        return panel.findChildren<QLabel *>(QStringLiteral("status")).last()->text();
    };
    ThreeDPanel panel;
    panel.setState(p, {}, 0);
    for (int step = 0; step < 3; ++step) {
        Project next = p;
        // Clips 1500, 1517 and 1534 lie in the middle of the list. The id is kept because removing
        // or splitting shifts the positions.
        const int32_t id = next.clips.at(1500 + step * 17).id;
        // A split at 4 of 10 frames leaves two clips where there was one. The "own" case rebuilds
        // the list with the same clips, so the count may not depend on which list holds them;
        // "none" passes an unchanged copy.
        if (edit == QLatin1String("3d"))
            next.clip(id)->fx->is3d = !next.clip(id)->fx->is3d;
        else if (edit == QLatin1String("remove"))
            next.removeClips({id}, false);
        else if (edit == QLatin1String("add"))
            next.splitClip(id, next.clip(id)->start + 4);
        else if (edit == QLatin1String("track"))
            next.track(video.at(step))->kind = 1;
        else if (edit == QLatin1String("camera"))
            next.media[step % 2].generator = QStringLiteral("camera");
        else if (edit == QLatin1String("own"))
            next.clips = ClipList(next.clips.toList());
        panel.setState(next, {}, 0);
        // This panel has no earlier state to reuse, so its count is the measure for the other one.
        ThreeDPanel fresh;
        fresh.setState(next, {}, 0);
        QCOMPARE(status(panel), status(fresh));
        // The edits pile up, so the old panel must carry its count through three changes in a row;
        // with "track" no video track is left after the third.
        p = next;
    }
}

QTEST_MAIN(TestThreeDPanel)
#include "tst_threedpanel.moc"
