/*
 * Exercises the basic steps behind timeline edits: widening ids to linked clips, shifting clips
 * and markers, measuring room, splitting, clearing a stretch of a track and opening space. The
 * tests build a Project with the fixture's helpers, run a step, call CHECK_CONSISTENT and compare
 * the text from cut() and markerFrames(). In that text V1:30-100@130 is a clip on V1 from frame 30
 * up to, not including, 100, whose source begins at 130; r marks reverse and x a speed. The last
 * test runs the same edits on two long clip lists held differently and wants equal projects.
 */
#include "tst_editsfixture.h"

#include <QTest>

using namespace editor;
using namespace edits;

// Qt Test runs the private slots in the order declared and takes a slot named after a test plus
// _data as the table for that test. A renamed test must therefore take its table along, or QFETCH
// finds no data.
class TestEditsMachinery : public QObject {
    Q_OBJECT
private slots:
    void withLinked();
    void rippleShiftFloorsAndMovesMarkers();
    void rippleRoom_data();
    void rippleRoom();
    void split_data();
    void split();
    void splitLinks();
    void clearTrackRange_data();
    void clearTrackRange();
    void insertSpace();
    void hugeShiftsStayInRange();
    void longRipplesMatchAFullWalk_data();
    void longRipplesMatchAFullWalk();
};

void TestEditsMachinery::withLinked()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t link = p.takeId();
    const int32_t a = put(p, f, V1, 0, 10, 0, link);
    const int32_t b = put(p, f, A1, 0, 10, 0, link);
    const int32_t c = put(p, f, A2, 0, 10, 0, link);
    const int32_t lone = put(p, f, V2, 0, 10);
    // One id of a link group brings in the whole group, across picture and sound tracks.
    QCOMPARE(p.withLinked({a}), QSet<int32_t>({a, b, c}));
    // A clip without a link stays alone, and an id that no clip has is passed through, not
    // dropped, so callers can still meet unknown ids in the result.
    QCOMPARE(p.withLinked({lone, 999}), QSet<int32_t>({lone, 999}));
    // The argument holds clip ids, but the result holds track ids: b sits on A1, and its linked
    // clips add V1 and A2. V2 stays out because the clip there has no link.
    p.setRippleTracks({b});
    QCOMPARE(p.rippleTracks, QSet<int32_t>({V1, A1, A2}));
}

void TestEditsMachinery::rippleShiftFloorsAndMovesMarkers()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    put(p, f, V1, 30, 10);
    put(p, f, A1, 5, 10);
    p.addMarker(40, QString());
    // The clip at 30 and the marker at 40 would land at -70 and -60, so both stop at 0. The A1
    // clip covers frame 10 but starts at 5, before it, and so does not move.
    p.rippleShift(10, -100);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("V1:0-10@0 A1:5-15@0"));
    QCOMPARE(markerFrames(p), QStringLiteral("0"));
    // With every track locked no clip may move, yet markers belong to no track and still shift: 0
    // becomes 7 and 50 becomes 57.
    for (Track& t : p.tracks)
        t.locked = true;
    p.addMarker(50, QString());
    p.rippleShift(0, 7);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("V1:0-10@0 A1:5-15@0"));
    QCOMPARE(markerFrames(p), QStringLiteral("7 57"));
}

void TestEditsMachinery::rippleRoom_data()
{
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<qint64>("room");
    // V1: 0-10, 30-40; A1: 0-25, 35-50.
    QTest::newRow("smallest room of all tracks") << qint64(20) << qint64(10);
    QTest::newRow("after every clip") << qint64(60) << qint64(0);
    // Frame 36 lies inside 30-40 on V1 and 35-50 on A1, and no clip starts later. With nothing to
    // pull in, the room is 0 and not some unlimited value.
    QTest::newRow("only clips crossing the frame") << qint64(36) << qint64(0);
}

void TestEditsMachinery::rippleRoom()
{
    QFETCH(qint64, frame);
    QFETCH(qint64, room);
    Project p;
    const int32_t f = addFile(p, 1000);
    put(p, f, V1, 0, 10);
    put(p, f, V1, 30, 10);
    put(p, f, A1, 0, 25);
    put(p, f, A1, 35, 15);
    QCOMPARE(p.rippleRoom(frame), room);
}

void TestEditsMachinery::split_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QList<QPointF>>("ramp");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<double>("firstSpeed");
    QTest::addColumn<double>("secondSpeed");
    QTest::newRow("forward") << false << QList<QPointF>() << qint64(30) << "V1:0-30@100 V1:30-100@130" << 1.0 << 1.0;
    // A reversed clip shows source frames 199 down to 100. Its first 30 frames use 199 to 170, so
    // the first part gets 170 as its in point and the second keeps 100, the opposite of the
    // forward case.
    QTest::newRow("reversed") << true << QList<QPointF>() << qint64(30) << "V1:0-30@170r V1:30-100@100r" << 1.0
                              << 1.0;
    // Speed rises from 1 to 3 over the clip and is 2 at the middle. The first half averages 1.5
    // and uses 50 * 1.5 = 75 source frames, so the second starts at 100 + 75 = 175 and averages
    // 2.5.
    QTest::newRow("linear ramp")
        << false << QList<QPointF>({{0, 1}, {1, 3}}) << qint64(50) << "V1:0-50@100x1.5 V1:50-100@175x2.5" << 1.5
        << 2.5;
}

void TestEditsMachinery::split()
{
    QFETCH(bool, reverse);
    QFETCH(QList<QPointF>, ramp);
    QFETCH(qint64, at);
    QFETCH(QString, expected);
    QFETCH(double, firstSpeed);
    QFETCH(double, secondSpeed);
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t id = put(p, f, V1, 0, 100, 100);
    p.clip(id)->reverse = reverse;
    p.clip(id)->ramp = ramp;
    // The transition has to stay with the first part. If the second part carried it too, a plain
    // cut would turn into a dissolve.
    p.clip(id)->transition.kind = QStringLiteral("dissolve");
    p.clip(id)->transition.length = 10;
    QHash<int32_t, int32_t> links;
    p.splitClipAtIndex(0, at, p.takeId(), links, p.nextId);
    CHECK_CONSISTENT(p);
    // The checks below pick the parts by list position, so the list has to be in order before
    // first and second are taken.
    p.sortClips();
    QCOMPARE(cut(p), expected);
    const Clip& first = p.clips.at(0);
    const Clip& second = p.clips.at(1);
    QCOMPARE(first.speed, firstSpeed);
    QCOMPARE(second.speed, secondSpeed);
    QVERIFY(first.transition.isSet());
    QVERIFY(!second.transition.isSet());
    if (reverse) {
        // sourceFrameAt takes a timeline frame, not an offset into the clip: the second part
        // starts at 30 and shows 169 there. Together the parts still run 199 to 100 with no frame
        // repeated or skipped at the cut.
        QCOMPARE(first.sourceFrameAt(0), 199.0);
        QCOMPARE(second.sourceFrameAt(30), 169.0);
        QCOMPARE(second.sourceFrameAt(99), 100.0);
    }
    if (!ramp.isEmpty()) {
        // Both ramps are stretched back to positions 0 to 1 and meet at the speed of the split
        // point, 2, so playback does not jump there.
        QCOMPARE(first.ramp, QList<QPointF>({{0, 1}, {1, 2}}));
        QCOMPARE(second.ramp, QList<QPointF>({{0, 2}, {1, 3}}));
    }
}

void TestEditsMachinery::splitLinks()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t link = p.takeId();
    const int32_t v = put(p, f, V1, 0, 100, 0, link);
    put(p, f, A1, 0, 100, 0, link);
    // Splitting the picture also splits its linked sound. The first parts keep the old link, and
    // the second parts share a new one, so the two halves can be moved apart.
    QVERIFY(p.splitClip(v, 50));
    CHECK_CONSISTENT(p);
    const int32_t together = p.clipAt(V1, 60)->link;
    QVERIFY(together != link);
    QCOMPARE(p.clipAt(A1, 60)->link, together);
    QCOMPARE(p.clipAt(A1, 10)->link, link);

    // Two separate splits give the two second parts two different links.
    Project q;
    // The returned id is not needed: a fresh Project hands out the same first ids, so f from p
    // also names this file.
    addFile(q, 1000);
    const int32_t l2 = q.takeId();
    put(q, f, V1, 0, 100, 0, l2);
    put(q, f, A1, 0, 100, 0, l2);
    // The hash carries new links from one split to the next. Parts that should stay linked need
    // one hash passed to all their splits; an empty one for each call, as here, separates them.
    QHash<int32_t, int32_t> first;
    q.splitClipAtIndex(0, 50, q.takeId(), first, q.nextId);
    CHECK_CONSISTENT(q);
    QHash<int32_t, int32_t> second;
    q.splitClipAtIndex(1, 50, q.takeId(), second, q.nextId);
    CHECK_CONSISTENT(q);
    q.sortClips();
    QVERIFY(q.clipAt(V1, 60)->link != q.clipAt(A1, 60)->link);
}

void TestEditsMachinery::clearTrackRange_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QString>("expected");
    // One clip 10-110 with in 100 on V1, linked to a sound on A1.
    QTest::newRow("inside one clip") << false << qint64(40) << qint64(60) << "V1:10-40@100 V1:60-110@150 A1:10-110@100";
    // Played backwards, the first 30 frames use source 199 to 170 and the last 50 use 149 to 100,
    // hence in points 170 and 100.
    QTest::newRow("inside a reversed clip") << true << qint64(40) << qint64(60)
                                            << "V1:10-40@170r V1:60-110@100r A1:10-110@100";
    QTest::newRow("head stays") << false << qint64(50) << qint64(200) << "V1:10-50@100 A1:10-110@100";
    QTest::newRow("tail stays") << false << qint64(0) << qint64(30) << "V1:30-110@120 A1:10-110@100";
    // The end of the range is exclusive, as is the clip's: 10 to 110 just covers it and leaves no
    // piece behind.
    QTest::newRow("whole clip goes") << false << qint64(10) << qint64(110) << "A1:10-110@100";
    QTest::newRow("empty range") << false << qint64(60) << qint64(60) << "V1:10-110@100 A1:10-110@100";
}

void TestEditsMachinery::clearTrackRange()
{
    QFETCH(bool, reverse);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QString, expected);
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t link = p.takeId();
    const int32_t v = put(p, f, V1, 10, 100, 100, link);
    put(p, f, A1, 10, 100, 100, link);
    p.clip(v)->reverse = reverse;
    p.clearTrackRange(V1, from, to);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), expected);
    for (const Clip& c : std::as_const(p.clips)) {
        if (c.track == V1 && c.id != v)
            QCOMPARE(c.link, 0); // a cut-off tail is linked to nothing
    }
    Project kept;
    addFile(kept, 1000);
    const int32_t k = put(kept, f, V1, 10, 100);
    // Clips named in the last argument survive even when the range covers them whole, so an edit
    // can clear a place without losing the clip it is putting there.
    kept.clearTrackRange(V1, 0, 200, {k});
    CHECK_CONSISTENT(kept);
    QCOMPARE(cut(kept), QStringLiteral("V1:10-110@0"));
}

void TestEditsMachinery::insertSpace()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    put(p, f, V1, 0, 100);
    put(p, f, V2, 0, 100);
    put(p, f, A1, 50, 10);
    lock(p, V2);
    p.track(A1)->sync = false;
    p.addMarker(30, QString());
    // The V1 clip crosses frame 30, so it is split and its second part pushed to 50. V2 is locked
    // and A1 has sync off, so both stay, while the marker right at 30 moves.
    p.insertSpace(30, 20);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("V1:0-30@0 V1:50-120@30 V2:0-100@0 A1:50-60@0"));
    QCOMPARE(markerFrames(p), QStringLiteral("50"));
    // A track listed in rippleTracks moves even with its sync off, so A1 now goes from 50 to 55.
    // V1 still moves through its own sync, and the locked V2 stays.
    p.rippleTracks = {A1};
    p.insertSpace(0, 5);
    CHECK_CONSISTENT(p);
    p.rippleTracks.clear();
    QCOMPARE(cut(p), QStringLiteral("V1:5-35@0 V1:55-125@30 V2:0-100@0 A1:55-65@0"));
}

void TestEditsMachinery::hugeShiftsStayInRange()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    put(p, f, V1, 10, 100);
    p.addMarker(20, QString());
    p.rippleShift(0, INT64_MAX);
    CHECK_CONSISTENT(p);
    // The second shift starts from values already at the limit, where a plain addition would
    // overflow.
    p.rippleShift(0, INT64_MAX);
    CHECK_CONSISTENT(p);
    QCOMPARE(p.clips.at(0).start, UnboundedFrames);
    QCOMPARE(p.markers.at(0).frame, UnboundedFrames);
    p.insertSpace(0, INT64_MAX);
    CHECK_CONSISTENT(p);
    QVERIFY(p.clips.at(0).start <= UnboundedFrames);
    // INT64_MIN has no positive counterpart in 64 bits, so the shift cannot be handled by negating
    // it first.
    p.rippleShift(0, INT64_MIN);
    CHECK_CONSISTENT(p);
    QCOMPARE(p.clips.at(0).start, 0);
    QCOMPARE(p.markers.at(0).frame, 0);
}

void TestEditsMachinery::longRipplesMatchAFullWalk_data()
{
    QTest::addColumn<bool>("interleaved"); // the tracks' clips mixed in every chunk
    QTest::addColumn<QString>("edit");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<int>("track"); // a track left out of ripples, minus the one that alone ripples, or 0
    QTest::newRow("room mid") << false << "room" << qint64(15'000) << 0;
    QTest::newRow("room at a chunk's edge") << false << "room" << qint64(30 * 256) << 0;
    QTest::newRow("room before all") << false << "room" << qint64(0) << 0;
    QTest::newRow("room after all") << false << "room" << qint64(80'000) << 0;
    // Clip 255 of V1, counted from 0, covers 7650-7670 and clip 256 starts at 7680, so frame 7660
    // needs the end of one clip and the start of the next from either side of a chunk's edge.
    QTest::newRow("room of one track across chunks") << false << "room" << qint64(30 * 255 + 10) << -int(V1);
    QTest::newRow("room mixed") << true << "room" << qint64(15'007) << 0;
    // A2 has the narrowest gaps, 5 frames. With it left out, the 10-frame gaps of V1 count, so a
    // summary that forgets to skip the track gives a different answer.
    QTest::newRow("room one track out") << false << "room" << qint64(15'007) << int(A2);
    QTest::newRow("shift") << false << "shift" << qint64(15'000) << 0;
    QTest::newRow("shift mixed") << true << "shift" << qint64(9'993) << 0;
    QTest::newRow("shift one track out") << false << "shift" << qint64(9'993) << int(V2);
    QTest::newRow("shift by a chunk's last clip") << false << "shift" << qint64(30 * 255 - 10) << 0;
    QTest::newRow("ripple delete a chunk's last clip") << false << "delete" << qint64(30 * 255 + 5) << 0;
    QTest::newRow("shift from the start") << false << "shift" << qint64(0) << 0;
    QTest::newRow("space") << false << "space" << qint64(15'005) << 0;
    QTest::newRow("space mixed") << true << "space" << qint64(15'005) << int(A2);
    QTest::newRow("ripple delete") << false << "delete" << qint64(15'005) << 0;
    QTest::newRow("ripple delete mixed") << true << "delete" << qint64(15'005) << 0;
    QTest::newRow("ripple delete first") << false << "delete" << qint64(3) << int(A1);
    QTest::newRow("ripple delete last") << false << "delete" << qint64(74'975) << 0;
}

// Lists that other projects share answer from each chunk's summary; a list
// of its own chunks reads every clip. Both must give the same project.
void TestEditsMachinery::longRipplesMatchAFullWalk()
{
    QFETCH(bool, interleaved);
    QFETCH(QString, edit);
    QFETCH(qint64, frame);
    QFETCH(int, track);
    Project kept;
    const int32_t f = addFile(kept, 100'000);
    constexpr int kPerTrack = 2'500;
    std::vector<Clip> clips;
    for (int i = 0; i < kPerTrack; ++i)
        for (const int32_t t : {V1, V2, A1, A2}) {
            // Each track its own gap, and some V2 clips later, so the room differs by track.
            const int64_t at = int64_t(i) * 30 + (t == V2 && i % 7 == 0 ? 3 : 0);
            const int64_t length = t == V1 ? 20 : t == V2 ? 17 : t == A1 ? 12 : 25;
            // All ids come from kept before it is copied, so both projects go on with the same
            // nextId and give equal ids to clips made by a split.
            clips.push_back(testsupport::makeClip(kept.takeId(), f, t, at, length));
        }
    if (!interleaved)
        std::stable_sort(clips.begin(), clips.end(), [](const Clip &a, const Clip &b) { return a.track < b.track; });
    // This builds the list from a copy, because the vector itself is moved into walked further
    // down.
    kept.clips = ClipList(std::vector<Clip>(clips));
    kept.addMarker(frame + 40, QString());
    for (Track &t : kept.tracks)
        if (t.id == track || (track < 0 && t.id != -track))
            t.sync = false;
    Project walked = kept;
    walked.clips = ClipList(std::move(clips)); // chunks of its own: read clip by clip
    // Nothing reads this copy; it matters by being alive, as it keeps the chunks of kept shared
    // while the edit runs. Without it kept would no longer stand for the shared case.
    const Project shared = kept;               // every chunk of kept summed
    const auto apply = [&](Project &p) {
        if (edit == QLatin1String("room"))
            return p.rippleRoom(frame);
        if (edit == QLatin1String("shift"))
            p.rippleShift(frame, 7);
        else if (edit == QLatin1String("space"))
            p.insertSpace(frame, 9);
        else if (const Clip *c = p.clipAt(V1, frame))
            p.removeClips({c->id}, true);
        // Edits other than room give the same -1 for both projects, so for them the comparisons of
        // clips and markers below carry the test.
        return int64_t(-1);
    };
    QCOMPARE(apply(kept), apply(walked));
    QVERIFY(kept.clips == walked.clips);
    QCOMPARE(markerFrames(kept), markerFrames(walked));
    QVERIFY(kept == walked);
    CHECK_CONSISTENT(kept);
}

QTEST_GUILESS_MAIN(TestEditsMachinery)
#include "tst_editsmachinery.moc"
