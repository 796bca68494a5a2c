/*
 * Runs whole timeline edits on a Project and compares the resulting clips and markers: placing
 * media, removing, moving, duplicating, linking, selecting forward and closing gaps. Most tests
 * start from twoShots(), whose fixed ids let the tables name clips by number. The edits table
 * holds functions, so one test body can run each of them on a fresh project and check consistency,
 * clips, markers and leftover ripple tracks. Refused edits are expected to leave the text of clips
 * and markers as it was.
 */
#include "tst_editsfixture.h"

#include <QTest>

using namespace editor;
using namespace edits;

namespace {

// A file (id 6) with two shots on V1, each linked to its sound on A1, and markers at 50, 100, 150.
// Ids: link 7, shot 8, sound 9, link 10, shot 11, sound 12.
Project twoShots()
{
    // Ids are handed out in call order, so adding or moving a call here changes the numbers used
    // throughout the tests. Markers take no id: the next free one is 13.
    Project p;
    const int32_t file = addFile(p, 1000);
    const int32_t first = p.takeId();
    put(p, file, V1, 0, 100, 0, first);
    put(p, file, A1, 0, 100, 0, first);
    const int32_t second = p.takeId();
    put(p, file, V1, 100, 100, 500, second);
    put(p, file, A1, 100, 100, 500, second);
    for (int64_t f : {50, 100, 150})
        p.addMarker(f, QStringLiteral("m"));
    return p;
}

const QString Base = QStringLiteral("V1:0-100@0 V1:100-200@500 A1:0-100@0 A1:100-200@500");

} // namespace

class TestEditsPlacement : public QObject {
    Q_OBJECT
private slots:
    void edits_data();
    void edits();
    void placementIdsAndLinks();
    void soundOnlyFileMakesOneUnlinkedClip();
    void removeRippleLimitedByRoom();
    void removeClipsOfMedia();
    void duplicateLinksCopiesToEachOther();
    void enableAndLink();
    void selectForward();
    void closeGaps_data();
    void closeGaps();
    void removeMarkersNear();
    void hugeValuesDoNotOverflow();
};

void TestEditsPlacement::edits_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("markers");

    // The new 20 frames split both clips at 50, and all that follows moves by 20: the second parts
    // to 70, the second shot to 120. The marker at 50 sits on the insert point and moves too.
    QTest::newRow("insert splits and pushes")
        << Edit([](Project& p) { p.placeMedia(6, 0, 20, 50, V1, A1, true); })
        << "V1:0-50@0 V1:50-70@0 V1:70-120@50 V1:120-220@500 A1:0-50@0 A1:50-70@0 A1:70-120@50 A1:120-220@500"
        << "70 120 170";
    // Overwriting covers 50-70 without moving anything. The rest of the first shot resumes at 70
    // with source frame 70, and the markers stay.
    QTest::newRow("overwrite cuts head and tail")
        << Edit([](Project& p) { p.placeMedia(6, 0, 20, 50, V1, A1, false); })
        << "V1:0-50@0 V1:50-70@0 V1:70-100@70 V1:100-200@500 A1:0-50@0 A1:50-70@0 A1:70-100@70 A1:100-200@500"
        << "50 100 150";
    // The start is raised from -5 to 0 without trimming: the clip keeps its 10 frames and its in
    // point 7. Track 0 means no track for that part, so no sound is placed.
    QTest::newRow("negative start places at 0")
        << Edit([](Project& p) { p.placeMedia(6, 7, 10, -5, V2, 0, false); })
        << "V1:0-100@0 V1:100-200@500 V2:0-10@7 A1:0-100@0 A1:100-200@500" << "50 100 150";
    QTest::newRow("refused: unknown media") << Edit([](Project& p) { p.placeMedia(99, 0, 10, 0, V2, A2, false); })
                                            << Base << "50 100 150";
    QTest::newRow("refused: no length") << Edit([](Project& p) { p.placeMedia(6, 0, 0, 0, V2, A2, false); })
                                        << Base << "50 100 150";
    QTest::newRow("refused: picture file on a sound track only")
        << Edit([](Project& p) { p.placeMedia(addFile(p, 100, true, false), 0, 10, 0, 0, A2, false); })
        << Base << "50 100 150";
    // One locked target refuses the whole placement. Putting in just the sound would push A1 away
    // from V1.
    QTest::newRow("refused: locked track") << Edit([](Project& p) {
        lock(p, V1);
        p.placeMedia(6, 0, 20, 50, V1, A1, true);
    }) << Base << "50 100 150";
    // Clip 8 brings its linked sound along, and the 100 frames close. The marker at 50, inside the
    // removed stretch, stays; 100 goes to 0 and 150 to 50, which gives two markers at 50.
    QTest::newRow("ripple remove moves the marker at the end, not inside")
        << Edit([](Project& p) { p.removeClips({8}, true); }) << "V1:0-100@500 A1:0-100@500" << "0 50 50";
    QTest::newRow("remove without ripple") << Edit([](Project& p) { p.removeClips({8}, false); })
                                           << "V1:100-200@500 A1:100-200@500" << "50 100 150";
    // The linked sound is on a locked track and stays, but it does not stop the removal on V1 or
    // the ripple there and of the markers.
    QTest::newRow("remove leaves a locked track alone") << Edit([](Project& p) {
        lock(p, A1);
        p.removeClips({8}, true);
    }) << "V1:0-100@500 A1:0-100@0 A1:100-200@500" << "0 50 50";
    // The step of -1000 is cut to -100, so the pair lands at 0 and replaces the first shot. Both
    // clips take the same step, which keeps picture and sound together.
    QTest::newRow("move earlier stops at frame 0 and overwrites")
        << Edit([](Project& p) { p.moveClips({11, 12}, -1000, 11, 0); }) << "V1:0-100@500 A1:0-100@500"
        << "50 100 150";
    // Five tracks up is more than there are, so the picture stops on V2 while the sound stays on
    // A1. There the moved sound covers 100-110 and trims the head of the next one to 110@510.
    QTest::newRow("track move clamps to the last picture track")
        << Edit([](Project& p) { p.moveClips({8, 9}, 10, 8, 5); })
        << "V1:100-200@500 V2:10-110@0 A1:10-110@0 A1:110-200@510" << "50 100 150";
    QTest::newRow("no move onto a locked track") << Edit([](Project& p) {
        lock(p, V2);
        p.moveClips({8}, 0, 8, 1);
    }) << Base << "50 100 150";
    QTest::newRow("no move from a locked track") << Edit([](Project& p) {
        lock(p, V1);
        p.moveClips({8}, 30, 8, 0);
    }) << Base << "50 100 150";
    QTest::newRow("duplicate lands right after the copied clips")
        << Edit([](Project& p) { QCOMPARE(p.duplicateClips({8, 9}).size(), 2); })
        << "V1:0-100@0 V1:100-200@0 A1:0-100@0 A1:100-200@0" << "50 100 150";
    // The second shot loses its first 50 frames, giving in point 550, and moves back to 50. A
    // single marker is left, whereas a ripple remove keeps the ones inside the removed stretch.
    QTest::newRow("remove range") << Edit([](Project& p) { p.removeRange(50, 150); })
                                  << "V1:0-50@0 V1:50-100@550 A1:0-50@0 A1:50-100@550" << "50";
    QTest::newRow("remove empty range") << Edit([](Project& p) { p.removeRange(150, 150); }) << Base
                                        << "50 100 150";
}

void TestEditsPlacement::edits()
{
    QFETCH(Edit, edit);
    QFETCH(QString, expected);
    QFETCH(QString, markers);
    Project p = twoShots();
    edit(p);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), expected);
    QCOMPARE(markerFrames(p), markers);
    // Ripple tracks left behind would let a later edit move tracks whose sync is off, so an edit
    // has to end with none.
    QVERIFY(p.rippleTracks.isEmpty());
}

void TestEditsPlacement::placementIdsAndLinks()
{
    Project p = twoShots();
    // Splits of the insert first (from the end of the list), then the link, then picture and sound.
    const QList<int32_t> ids = p.placeMedia(6, 0, 20, 50, V1, A1, true);
    CHECK_CONSISTENT(p);
    // The two splits take 13 to 15, two clips and their shared link, and the placement takes link
    // 16 before its clips. Changing that order changes the ids.
    QCOMPARE(ids, QList<int32_t>({17, 18}));
    QCOMPARE(p.clip(17)->link, 16);
    QCOMPARE(p.clip(18)->link, 16);
    QCOMPARE(p.clip(17)->track, V1);
    // The two second parts of the split pair stay linked to each other.
    const Clip* tailV = p.clipAt(V1, 80);
    const Clip* tailA = p.clipAt(A1, 80);
    QVERIFY(tailV->link != 0);
    QCOMPARE(tailV->link, tailA->link);
    // The second parts need a link of their own; with 7 they would still be tied to the first
    // parts.
    QVERIFY(tailV->link != 7);
}

void TestEditsPlacement::soundOnlyFileMakesOneUnlinkedClip()
{
    Project p;
    const int32_t voice = addFile(p, 100, false, true);
    // V1 is offered as well, but the file has no picture. A link is made for a pair, so the lone
    // sound gets 0.
    const QList<int32_t> ids = p.placeMedia(voice, 0, 40, 0, V1, A1, false);
    CHECK_CONSISTENT(p);
    QCOMPARE(ids.size(), 1);
    QCOMPARE(p.clip(ids.first())->track, A1);
    QCOMPARE(p.clip(ids.first())->link, 0);
}

void TestEditsPlacement::removeRippleLimitedByRoom()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t x = put(p, f, V1, 0, 50);
    put(p, f, V1, 50, 50);
    put(p, f, A2, 30, 50); // a sound on a sync track that starts inside the removed range
    // Removing x frees 50 frames, but the A2 clip starts at 30 and can go no further than 0.
    // Everything shifts by 30, so the V1 clip lands at 20 and a gap of 20 stays before it.
    p.removeClips({x}, true);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("V1:20-70@0 A2:0-50@0"));
}

void TestEditsPlacement::removeClipsOfMedia()
{
    Project p = twoShots();
    const int32_t other = addFile(p, 100);
    put(p, other, V2, 0, 10);
    p.removeClipsOfMedia(6);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("V2:0-10@0"));
    QVERIFY(!p.mediaById(6));

    // A clip on a locked track keeps the entry and all its clips.
    Project q = twoShots();
    lock(q, A1);
    q.removeClipsOfMedia(6);
    CHECK_CONSISTENT(q);
    QCOMPARE(cut(q), Base);
    QVERIFY(q.mediaById(6));
}

void TestEditsPlacement::duplicateLinksCopiesToEachOther()
{
    Project p = twoShots();
    // This takes the linked sound 12 as well and leaves 100-200 free for the copies.
    p.removeClips({11}, false);
    CHECK_CONSISTENT(p);
    const QList<int32_t> ids = p.duplicateClips({8, 9});
    CHECK_CONSISTENT(p);
    // The first copy takes 13, the link the copies share takes 14 and the second copy 15. The
    // originals keep link 7.
    QCOMPARE(ids, QList<int32_t>({13, 15}));
    QCOMPARE(p.clip(13)->link, 14);
    QCOMPARE(p.clip(15)->link, 14);
    QCOMPARE(p.clip(13)->start, 100);
    QCOMPARE(p.clip(8)->link, 7);
    lock(p, V1);
    lock(p, A1);
    QVERIFY(p.duplicateClips({8, 9}).isEmpty());
    CHECK_CONSISTENT(p);
}

void TestEditsPlacement::enableAndLink()
{
    Project p = twoShots();
    // The unknown id 99 is skipped, and the linked sounds are left alone, unlike in a remove.
    p.setClipsEnabled({8, 11, 99}, false);
    CHECK_CONSISTENT(p);
    QVERIFY(!p.clip(8)->enabled);
    QVERIFY(p.clip(9)->enabled); // not widened
    lock(p, V1);
    p.setClipsEnabled({8}, true);
    CHECK_CONSISTENT(p);
    QVERIFY(!p.clip(8)->enabled);

    const int32_t next = p.nextId;
    p.linkClips({9});
    CHECK_CONSISTENT(p);
    // A single clip makes no pair, so not even an id is used up.
    QCOMPARE(p.nextId, next);
    p.linkClips({9, 12});
    CHECK_CONSISTENT(p);
    QCOMPARE(p.clip(9)->link, next);
    QCOMPARE(p.clip(12)->link, next);
    p.linkClips({8, 12}); // the shot is locked: one clip is no pair
    CHECK_CONSISTENT(p);
    QCOMPARE(p.clip(8)->link, 7);

    p.unlinkClips({8, 9, 12, 99}); // the locked shot keeps its link
    CHECK_CONSISTENT(p);
    QCOMPARE(p.clip(8)->link, 7);
    QCOMPARE(p.clip(9)->link, 0);
    QCOMPARE(p.clip(12)->link, 0);
}

void TestEditsPlacement::selectForward()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t crossing = put(p, f, V1, 90, 20);
    put(p, f, V1, 50, 50);
    const int32_t sound = put(p, f, A1, 300, 20);
    // Track 0 selects on all tracks. The clip 90-110 counts because it crosses frame 100, while
    // 50-100 ends right there and does not.
    QCOMPARE(p.selectForward(100, 0), QSet<int32_t>({crossing, sound}));
    QCOMPARE(p.selectForward(100, V1), QSet<int32_t>({crossing}));
}

void TestEditsPlacement::closeGaps_data()
{
    QTest::addColumn<Edit>("setup");
    QTest::addColumn<int>("gaps");
    QTest::addColumn<QString>("expected");
    // The space before the first clip counts as a gap: 0-10 and 20-30 close, and the second clip
    // moves by 20 in all.
    QTest::newRow("two gaps on one track") << Edit([](Project& p) {
        put(p, 6, V1, 10, 10);
        put(p, 6, V1, 30, 10);
    }) << 2 << "V1:0-10@0 V1:10-20@0";
    // A gap closes where all tracks are empty. The hole 10-30 on V1 lies under the sound 5-35, so
    // moving V1 alone would break their timing.
    QTest::newRow("another track covers the hole") << Edit([](Project& p) {
        put(p, 6, V1, 0, 10);
        put(p, 6, V1, 30, 10);
        put(p, 6, A1, 5, 30);
    }) << 0 << "V1:0-10@0 V1:30-40@0 A1:5-35@0";
    QTest::newRow("no clips") << Edit([](Project&) {}) << 0 << "";
}

void TestEditsPlacement::closeGaps()
{
    QFETCH(Edit, setup);
    QFETCH(int, gaps);
    QFETCH(QString, expected);
    Project p;
    // The setups name the file as 6, which holds because it is the first thing added to a fresh
    // project.
    addFile(p, 1000);
    setup(p);
    QCOMPARE(p.closeGaps(), gaps);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), expected);
}

void TestEditsPlacement::removeMarkersNear()
{
    Project p;
    for (int64_t f : {10, 20, 25, 31, 40})
        p.addMarker(f, QString());
    // Both ends of the distance count: 20 is 5 frames away and goes, 31 is 6 away and stays.
    p.removeMarkersNear(25, 5);
    CHECK_CONSISTENT(p);
    QCOMPARE(markerFrames(p), QStringLiteral("10 31 40"));
}

void TestEditsPlacement::hugeValuesDoNotOverflow()
{
    Project p = twoShots();
    p.moveClips({8, 9}, INT64_MAX, 8, 0);
    CHECK_CONSISTENT(p);
    for (const Clip& c : std::as_const(p.clips))
        QVERIFY(c.start >= 0 && c.start + c.length > c.start);
    Project q = twoShots();
    // In point, length and start are all at the maximum, so adding any two of them unchecked would
    // overflow. The clips are still made, with values held within UnboundedFrames.
    QCOMPARE(q.placeMedia(6, INT64_MAX, INT64_MAX, INT64_MAX, V2, A2, true).size(), 2);
    CHECK_CONSISTENT(q);
    for (const Clip& c : std::as_const(q.clips))
        QVERIFY(c.start >= 0 && c.start <= UnboundedFrames && c.length <= UnboundedFrames);
    // The length of this range does not fit in 64 bits, so its ends have to be limited before one
    // is subtracted from the other.
    q.removeRange(INT64_MIN, INT64_MAX);
    CHECK_CONSISTENT(q);
    QVERIFY(q.clips.isEmpty());
    q.removeMarkersNear(INT64_MIN, INT64_MAX);
    CHECK_CONSISTENT(q);
    QVERIFY(q.markers.isEmpty());
}

QTEST_GUILESS_MAIN(TestEditsPlacement)
#include "tst_editsplacement.moc"
