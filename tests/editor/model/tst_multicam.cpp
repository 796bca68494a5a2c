/*
 * Checks how a multicam clip is made from several camera clips, how its angle is switched, and how
 * cameras are lined up by timecode. makeMulticam moves the cameras into a stored sequence with one
 * picture track per angle and puts one clip in their place; switchAngle then cuts that clip and
 * changes the angle of a part. Results are compared as the text that cut() gives, in the form
 * track:start-end@in. The ids written into the tests depend on the order in which fixtures take
 * them from the project.
 */
#include "tst_editsfixture.h"

#include <QTest>

using namespace editor;
using namespace edits;

namespace {

// Two cameras on V1, each picture linked to its sound on A1. Ids: file 6,
// link 7, picture 8 (start 100), sound 9, link 10, picture 11 (start 300), sound 12.
Project twoCameras()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    // The link id is taken before the two clips are put, so the order of these calls fixes the ids
    // 8, 9, 11 and 12 used further down. A call added in between would shift them.
    const int32_t a = p.takeId();
    put(p, f, V1, 100, 200, 0, a);
    put(p, f, A1, 100, 200, 0, a);
    const int32_t b = p.takeId();
    put(p, f, V1, 300, 150, 20, b);
    // This sound starts 5 frames after its picture on purpose, so that a test can see whether the
    // offset survives.
    put(p, f, A1, 305, 150, 20, b);
    return p;
}

// Goes from the media to its sequence id and then to the sequence. The result is null for an
// unknown media or one without a stored sequence. It points into p.sequences, so it must not be
// used after the project changes.
const Sequence* stored(const Project& p, int32_t mediaId)
{
    const Media* m = p.mediaById(mediaId);
    for (const Sequence& s : p.sequences) {
        if (m && s.id == m->sequence)
            return &s;
    }
    return nullptr;
}

} // namespace

class TestMulticam : public QObject {
    Q_OBJECT
private slots:
    void twoClips();
    void labelsShareAngles();
    void refusals_data();
    void refusals();
    void switchAngle();
    void cutsEndWithTheirPictures();
    void lockedTracks_data();
    void lockedTracks();
    void alignByTimecode();
};

void TestMulticam::twoClips()
{
    Project p = twoCameras();
    // The second list gives the place of each camera on a common time line. The cameras are 160 -
    // 100 = 60 frames apart there, not the 200 they are apart on the track.
    const int32_t id = p.makeMulticam({8, 11}, {100, 160}, QStringLiteral("Cameras"), {});
    QVERIFY(id != 0);
    const Clip& mc = *p.clip(id);
    QCOMPARE(mc.start, 100);
    QCOMPARE(mc.track, V1);
    QCOMPARE(mc.angle, 0);
    QCOMPARE(p.angleCount(mc.media), 2);
    QVERIFY(p.mediaById(mc.media)->generator == QStringLiteral("sequence"));
    // The sound part lies on the first camera's sound track; both end with
    // the first camera's pictures, not with the later camera's sound.
    QCOMPARE(p.withLinked({id}).size(), 2);
    // In the sequence the second camera's picture ends at 60 + 150 = 210 and its sound at 65 + 150
    // = 215. A clip as long as the whole sequence would run past 300.
    QCOMPARE(cut(p), QStringLiteral("V1:100-300@0 A1:100-300@0"));

    const Sequence* s = stored(p, mc.media);
    QVERIFY(s);
    QVERIFY(s->multicam);
    // Two picture tracks come first, then two sound tracks. Only the first camera's sound is
    // heard, whichever angle is shown.
    QCOMPARE(s->tracks.size(), 4);
    QCOMPARE(s->tracks.at(0).kind, 0);
    QCOMPARE(s->tracks.at(1).kind, 0);
    QVERIFY(!s->tracks.at(2).muted);
    QVERIFY(s->tracks.at(3).muted);
    QCOMPARE(s->clips.size(), 4);
    // The clips keep their ids inside the sequence, which is what lets the loop tell them apart.
    // Their starts count from the earliest camera, so 100 becomes 0 and 160 becomes 60.
    for (const Clip& c : s->clips) {
        if (c.id == 8)
            QVERIFY(c.start == 0 && c.track == s->tracks.at(0).id);
        if (c.id == 9)
            QVERIFY(c.start == 0 && c.track == s->tracks.at(2).id);
        if (c.id == 11)
            QVERIFY(c.start == 60 && c.track == s->tracks.at(1).id);
        if (c.id == 12) // keeps its offset of 5 to its picture
            QVERIFY(c.start == 65 && c.track == s->tracks.at(3).id);
    }
    // Shown at angle 1, only the second camera's picture track plays.
    const Project shown = projectForSequence(p, s->id, 1);
    QVERIFY(shown.track(s->tracks.at(0).id)->muted);
    QVERIFY(!shown.track(s->tracks.at(1).id)->muted);
}

void TestMulticam::labelsShareAngles()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t a = put(p, f, V1, 0, 50);
    const int32_t b = put(p, f, V1, 100, 50);
    const int32_t c = put(p, f, V2, 0, 50);
    // Equal labels share an angle and the angles follow the order of the labels: 3 comes first
    // with clip b, then 7 with a and c. On their shared track a takes 0-50 and c 60-110, so they
    // do not overlap.
    const int32_t id = p.makeMulticam({a, b, c}, {0, 0, 60}, QStringLiteral("Takes"), {7, 3, 7});
    QVERIFY(id != 0);
    QCOMPARE(p.angleCount(p.clip(id)->media), 2);
    const Sequence* s = stored(p, p.clip(id)->media);
    const int32_t second = s->tracks.at(1).id;
    for (const Clip& clip : s->clips)
        QCOMPARE(clip.track, clip.id == b ? s->tracks.at(0).id : second);

    // Without labels each camera gets an angle of its own, twelve here.
    Project many;
    const int32_t g = addFile(many, 1000);
    QList<int32_t> ids;
    QList<int64_t> sync;
    for (int i = 0; i < 12; ++i) {
        ids.append(put(many, g, V1, i * 100, 100));
        sync.append(0);
    }
    QCOMPARE(many.angleCount(many.clip(many.makeMulticam(ids, sync, QStringLiteral("All"), {}))->media), 12);
}

void TestMulticam::refusals_data()
{
    QTest::addColumn<QList<int32_t>>("ids");
    QTest::addColumn<QList<qint64>>("sync");
    QTest::addColumn<QList<int32_t>>("labels");
    QTest::addColumn<bool>("locked");
    QTest::newRow("one clip") << QList<int32_t>({8}) << QList<qint64>({0}) << QList<int32_t>() << false;
    QTest::newRow("sync count") << QList<int32_t>({8, 11}) << QList<qint64>({0}) << QList<int32_t>() << false;
    QTest::newRow("label count") << QList<int32_t>({8, 11}) << QList<qint64>({0, 0}) << QList<int32_t>({1}) << false;
    QTest::newRow("equal labels") << QList<int32_t>({8, 11}) << QList<qint64>({0, 0}) << QList<int32_t>({4, 4})
                                  << false;
    QTest::newRow("unknown clip") << QList<int32_t>({8, 99}) << QList<qint64>({0, 0}) << QList<int32_t>() << false;
    QTest::newRow("same clip twice") << QList<int32_t>({8, 8}) << QList<qint64>({0, 0}) << QList<int32_t>() << false;
    // Clip 9 is linked to clip 8 as its sound, so the two are one camera and not two.
    QTest::newRow("a camera's sound as a camera") << QList<int32_t>({8, 9}) << QList<qint64>({0, 0})
                                                  << QList<int32_t>() << false;
    QTest::newRow("a sound clip first") << QList<int32_t>({12, 8}) << QList<qint64>({0, 0}) << QList<int32_t>()
                                        << false;
    // Locked tracks give up the cameras, but the lock keeps the track's other clips.
    QTest::newRow("locked track, another clip in the way") << QList<int32_t>({8, 11}) << QList<qint64>({100, 160})
                                                           << QList<int32_t>() << true;
}

void TestMulticam::refusals()
{
    QFETCH(QList<int32_t>, ids);
    QFETCH(QList<qint64>, sync);
    QFETCH(QList<int32_t>, labels);
    QFETCH(bool, locked);
    Project p = twoCameras();
    if (locked) {
        // The extra clip lies at 250-290, inside the 100-300 that the new clip would take, and the
        // lock forbids cutting it away.
        put(p, addFile(p, 100), V1, 250, 40);
        lock(p, V1);
    }
    // A refusal returns 0 and must leave the project as it was, so nothing may be changed before
    // the checks are through.
    const Project before = p;
    // The test data uses qint64 and the model int64_t. These can be different types of the same
    // width, so the list is copied element by element.
    QList<int64_t> positions(sync.cbegin(), sync.cend());
    QCOMPARE(p.makeMulticam(ids, positions, QStringLiteral("x"), labels), 0);
    QCOMPARE(p, before);
}

void TestMulticam::switchAngle()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    QList<int32_t> ids;
    QList<int64_t> sync;
    for (int i = 0; i < 12; ++i) {
        ids.append(put(p, f, V1, i * 100, 100));
        sync.append(0);
    }
    // The twelve clips lie end to end but share sync position 0, so they end up on top of each
    // other and the result is only 100 frames long.
    const int32_t id = p.makeMulticam(ids, sync, QStringLiteral("All"), {});
    QCOMPARE(p.clip(id)->start, 0);
    QCOMPARE(p.clip(id)->length, 100);
    // Frame 50 lies inside the clip, so it is cut there: the left part keeps the id and angle 0,
    // the right part starts with in 50 at angle 11.
    QVERIFY(p.switchAngle(id, 50, 11));
    QCOMPARE(p.clip(id)->angle, 0);
    QCOMPARE(p.clipAt(V1, 50)->angle, 11);
    QCOMPARE(p.clipAt(V1, 50)->in, 50);
    // Frame 0 is the start of the clip, so no cut is needed and the remaining 50 frames change
    // angle.
    QVERIFY(p.switchAngle(id, 0, 3));
    QCOMPARE(p.clip(id)->length, 50);
    QCOMPARE(p.clip(id)->angle, 3);
    // Refused in turn: the angle already shown, an angle past the last one (12 angles are 0 to
    // 11), a negative angle, and a locked track.
    QVERIFY(!p.switchAngle(id, 0, 3));
    QVERIFY(!p.switchAngle(id, 10, 12));
    QVERIFY(!p.switchAngle(id, 10, -1));
    lock(p, V1);
    QVERIFY(!p.switchAngle(id, 10, 4));
}

void TestMulticam::cutsEndWithTheirPictures()
{
    // The first camera starts 30 frames later on the common time line and
    // the second ends 30 frames sooner.
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t a = p.takeId();
    const int32_t one = put(p, f, V1, 0, 100, 0, a);
    put(p, f, A1, 0, 100, 0, a);
    const int32_t two = put(p, f, V2, 0, 100);
    // On the common time line the first camera covers 30-130 and the second 0-100. The clip starts
    // at the first camera's 30, and as the sequence begins with the second camera at 0, its in is
    // 30 too.
    const int32_t id = p.makeMulticam({one, two}, {30, 0}, QStringLiteral("Cams"), {});
    QVERIFY(id != 0);
    // The clip spans the first camera's pictures: no black head or tail.
    QCOMPARE(cut(p), QStringLiteral("V1:30-130@30 A1:30-130@30"));
    // The second camera has no pictures from frame 100 of the time line on.
    const Project before = p;
    QVERIFY(!p.switchAngle(id, 110, 1));
    QCOMPARE(p, before);
    // Cut to it at 80: the cut ends where its pictures end, sound with it.
    QVERIFY(p.switchAngle(id, 80, 1));
    // The part after the cut would have run to 130. It is shortened to 100, and the last 30 frames
    // are left empty on both tracks.
    QCOMPARE(cut(p), QStringLiteral("V1:30-80@30 V1:80-100@80 A1:30-80@30 A1:80-100@80"));
    QCOMPARE(p.clipAt(V1, 80)->angle, 1);
    CHECK_CONSISTENT(p);
}

void TestMulticam::lockedTracks_data()
{
    QTest::addColumn<QList<int32_t>>("locked");
    QTest::newRow("pictures' track") << QList<int32_t>({V1});
    QTest::newRow("sounds' track") << QList<int32_t>({A1});
    QTest::newRow("both") << QList<int32_t>({V1, A1});
}

void TestMulticam::lockedTracks()
{
    // Cameras on locked tracks are taken like any other; the clip made of
    // them takes their place and the tracks stay locked.
    QFETCH(QList<int32_t>, locked);
    Project p = twoCameras();
    for (int32_t t : locked)
        lock(p, t);
    // Unlike the locked case in refusals_data, no other clip is in the way here, so the lock does
    // not stop the exchange.
    const int32_t id = p.makeMulticam({8, 11}, {100, 160}, QStringLiteral("Cameras"), {});
    QVERIFY(id != 0);
    QCOMPARE(cut(p), QStringLiteral("V1:100-300@0 A1:100-300@0"));
    for (int32_t t : locked)
        QVERIFY(p.track(t)->locked);
    CHECK_CONSISTENT(p);
}

void TestMulticam::alignByTimecode()
{
    Project p;
    // Adds a new media to p at every call, 100 seconds long at 25 frames per second; just the
    // timecode differs.
    const auto camera = [&p](const QString& timecode) {
        Media m;
        m.hasVideo = true;
        m.durationUs = 100000000;
        m.fps = 25;
        m.timecode = timecode;
        return p.addMedia(m);
    };
    const int32_t a = put(p, camera(QStringLiteral("10:00:00:00")), V1, 0, 100);
    // Two seconds later at 25 frames per second is 50 frames, whatever the clip's start of 500 on
    // the track says.
    const int32_t b = put(p, camera(QStringLiteral("10:00:02:00")), V2, 500, 100);
    const int32_t c = put(p, camera(QString()), V1, 700, 100);
    QList<int64_t> positions;
    // Starts at -1 so that the 0 expected below can only come from the call.
    int unplaced = -1;
    QVERIFY(p.alignByTimecode({a, b}, positions, unplaced));
    QCOMPARE(positions, QList<int64_t>({0, 50}));
    QCOMPARE(unplaced, 0);
    // A clip without timecode keeps its own start, 700, and is counted in unplaced. The positions
    // are filled anew, not appended to.
    QVERIFY(p.alignByTimecode({a, b, c}, positions, unplaced));
    QCOMPARE(positions, QList<int64_t>({0, 50, 700}));
    QCOMPARE(unplaced, 1);
    // No clip has a timecode, so the call fails, but both outputs are still filled: the unknown id
    // 99 gets position 0 and counts as unplaced.
    QVERIFY(!p.alignByTimecode({c, 99}, positions, unplaced));
    QCOMPARE(positions, QList<int64_t>({700, 0}));
    QCOMPARE(unplaced, 2);
}

QTEST_GUILESS_MAIN(TestMulticam)
#include "tst_multicam.moc"
