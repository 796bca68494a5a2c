/*
 * Applies trim, ripple, roll, extend, split and join edits to small timelines and compares the
 * result with a layout worked out by hand. The table in edits_data() carries each edit as a
 * callable, and edits() runs it on a fresh pieces() project; the other tests build their own
 * timelines for source limits, linked sound and reversed clips. cut() prints the timeline as text,
 * so a clip that moved by mistake shows up as readily as the edited one. extremeDeltas() compares
 * no layout and only asks that huge arguments leave a consistent project with bounded numbers.
 */
#include "tst_editsfixture.h"

#include <QTest>

using namespace editor;
using namespace edits;

namespace {

// A 1000-frame file (id 6); on V1 pieces A 0-50 @100 (7), B 50-100 @150 (8),
// C 100-200 @500 (9); on V2 D 10-60 @50 (10).
Project pieces()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    // The numbers after the track are timeline start, length and first source frame, so 50, 50,
    // 150 gives a clip at 50-100 that begins at source frame 150.
    put(p, f, V1, 0, 50, 100);
    put(p, f, V1, 50, 50, 150);
    put(p, f, V1, 100, 100, 500);
    put(p, f, V2, 10, 50, 50);
    return p;
}

// These hold only while pieces() adds the file first and the clips in this order, because ids are
// handed out in sequence. Another item added before them shifts every id.
constexpr int32_t A = 7, B = 8, C = 9, D = 10;
// Each entry reads track:start-end@source start, with the end exclusive. A trailing r marks a
// reversed clip and x1.5 a speed. Rows that expect Base assert that the edit changed nothing.
const QString Base = QStringLiteral("V1:0-50@100 V1:50-100@150 V1:100-200@500 V2:10-60@50");

} // namespace

// Qt Test calls the private slots one by one. A slot ending in _data fills the table for the slot
// it is named after, which then runs once per row.
class TestEditsTrims : public QObject {
    Q_OBJECT
private slots:
    void edits_data();
    void edits();
    void sourceRoom();
    void stillGrowsUpToTheNextClip();
    void rippleTrimKeepsTheSoundInStep();
    void rippleTrimAfterSplitEdits_data();
    void rippleTrimAfterSplitEdits();
    void rippleTrimLimitedBySource();
    void rippleTrimStartLimitedByRoom();
    void rollMovesLinkedSoundCut();
    void joinReversed();
    void extremeDeltas_data();
    void extremeDeltas();
};

void TestEditsTrims::edits_data()
{
    // A QVERIFY or QCOMPARE that fails inside one of these callables returns from the callable
    // alone. The failure is recorded, but edits() still goes on to its own checks.
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");

    // A has 50 frames, so the request for 1000 is cut to 49. Start and source start move together,
    // to 49 and 149, which keeps the remaining picture at its place in time.
    QTest::newRow("trim start keeps one frame") << Edit([](Project& p) { p.trimStart(A, 1000, false); })
                                                << "V1:49-50@149 V1:50-100@150 V1:100-200@500 V2:10-60@50";
    QTest::newRow("trim end keeps one frame") << Edit([](Project& p) { p.trimEnd(C, -1000, false); })
                                              << "V1:0-50@100 V1:50-100@150 V1:100-101@500 V2:10-60@50";
    // The source has frames to spare before 150, so it is A, ending at 50, that stops B from
    // growing to the left.
    QTest::newRow("trim start stops at the neighbour") << Edit([](Project& p) { p.trimStart(B, -20, false); }) << Base;
    // D starts at 10, so just 10 of the 20 frames fit before the timeline begins, and its source
    // start drops from 50 to 40.
    QTest::newRow("trim start stops at frame 0") << Edit([](Project& p) { p.trimStart(D, -20, false); })
                                                 << "V1:0-50@100 V1:50-100@150 V1:100-200@500 V2:0-60@40";
    QTest::newRow("trim end stops at the next clip") << Edit([](Project& p) { p.trimEnd(A, 30, false); }) << Base;
    // The true passed to trimEdge() selects the end edge.
    QTest::newRow("trim end into free room") << Edit([](Project& p) { p.trimEdge(C, true, 30); })
                                             << "V1:0-50@100 V1:50-100@150 V1:100-230@500 V2:10-60@50";
    // C has free room after it and A has frames to give up, so nothing but the lock can hold these
    // two trims back.
    QTest::newRow("locked track is not trimmed") << Edit([](Project& p) {
        lock(p, V1);
        p.trimEnd(C, 30, false);
        p.trimStart(A, 10, false);
    }) << Base;
    // B and C move left by the 20 frames taken from A, and the gap of 400 frames...
    QTest::newRow("ripple trim end pulls what follows")
        << Edit([](Project& p) { p.rippleTrimEnd(A, -20, false); })
        << "V1:0-30@100 V1:30-80@150 V1:80-180@500 V2:10-60@50";
    // A grows although B touches it, because B and C are pushed right by 20. A plain trimEnd() is
    // blocked in the same place.
    QTest::newRow("ripple trim end pushes what follows")
        << Edit([](Project& p) { p.rippleTrimEnd(A, 20, false); })
        << "V1:0-70@100 V1:70-120@150 V1:120-220@500 V2:10-60@50";
    // B stays at 50 while its source start goes from 150 to 160; the 10 lost frames come off its
    // far end on the timeline, and C closes up from 100 to 90.
    QTest::newRow("ripple trim start keeps the start")
        << Edit([](Project& p) { p.rippleTrimStart(B, 10, false); })
        << "V1:0-50@100 V1:50-90@160 V1:90-190@500 V2:10-60@50";
    QTest::newRow("ripple trim start of the last clip")
        << Edit([](Project& p) { p.rippleTrimStart(C, 10, false); })
        << "V1:0-50@100 V1:50-100@150 V1:100-190@510 V2:10-60@50";
    QTest::newRow("roll") << Edit([](Project& p) { QVERIFY(p.rollEdit(A, 30)); })
                          << "V1:0-80@100 V1:80-100@180 V1:100-200@500 V2:10-60@50";
    // B has 50 frames and must keep one, so the roll of 60 is cut to 49 and the cut lands on 99.
    // The call still reports success.
    QTest::newRow("roll keeps a frame of the right clip") << Edit([](Project& p) { QVERIFY(p.rollEdit(A, 60)); })
                                                          << "V1:0-99@100 V1:99-100@199 V1:100-200@500 V2:10-60@50";
    QTest::newRow("roll without a right neighbour") << Edit([](Project& p) { QVERIFY(!p.rollEdit(C, 10)); }) << Base;
    QTest::newRow("roll on a locked track") << Edit([](Project& p) {
        lock(p, V1);
        QVERIFY(!p.rollEdit(A, 10));
    }) << Base;
    QTest::newRow("extend rolls the cut") << Edit([](Project& p) { QVERIFY(p.extendEdit(A, 70)); })
                                          << "V1:0-70@100 V1:70-100@170 V1:100-200@500 V2:10-60@50";
    // Frame 150 is equally far from both edges of C. The tie goes to the start edge, so the cut
    // shared with B rolls from 100 to 150.
    QTest::newRow("extend from the middle takes the start edge")
        << Edit([](Project& p) { QVERIFY(p.extendEdit(C, 150)); })
        << "V1:0-50@100 V1:50-150@150 V1:150-200@550 V2:10-60@50";
    QTest::newRow("extend trims without a neighbour") << Edit([](Project& p) { QVERIFY(p.extendEdit(D, 80)); })
                                                      << "V1:0-50@100 V1:50-100@150 V1:100-200@500 V2:10-80@50";
    // The cut before 130 is at 100, so C loses its first 30 frames and closes up. The return value
    // is the frame where the playhead belongs afterwards, here 100.
    QTest::newRow("Q trims back to the cut") << Edit([](Project& p) { QCOMPARE(p.trimToPlayhead(130, true), 100); })
                                             << "V1:0-50@100 V1:50-100@150 V1:100-170@530 V2:10-60@50";
    // Frames 30 to 50 go from both tracks, up to A's end. D spans that range, so it falls in two:
    // its last 10 frames, from source 50 + 40 = 90, move from 50 to 30.
    QTest::newRow("W trims up to the cut")
        << Edit([](Project& p) { QCOMPARE(p.trimToPlayhead(30, false), 30); })
        << "V1:0-30@100 V1:30-80@150 V1:80-180@500 V2:10-30@50 V2:30-40@90";
    QTest::newRow("Q on a cut does nothing") << Edit([](Project& p) { QCOMPARE(p.trimToPlayhead(100, true), -1); })
                                             << Base;
    // A split at either edge would leave an empty piece, so both 100 and 200 are refused.
    QTest::newRow("split at the start cuts nothing") << Edit([](Project& p) {
        QVERIFY(!p.splitClip(C, 100));
        QVERIFY(!p.splitClip(C, 200));
    }) << Base;
    // Offsets count from the clip's start and may come unsorted. The repeated 20 counts once,
    // while 0 and 100 fall on the edges and are dropped, which leaves two cuts, at 120 and 160.
    QTest::newRow("split at several offsets") << Edit([](Project& p) { QCOMPARE(p.splitClipAt(C, {60, 20, 20, 0, 100}), 2); })
                                              << "V1:0-50@100 V1:50-100@150 V1:100-120@500 V1:120-160@520 V1:160-200@560 V2:10-60@50";
    QTest::newRow("split on a locked track") << Edit([](Project& p) {
        lock(p, V1);
        QVERIFY(!p.splitClip(C, 150));
    }) << Base;
    QTest::newRow("cut all skips locked tracks") << Edit([](Project& p) {
        lock(p, V2);
        QCOMPARE(p.cutAll(30), 1);
    }) << "V1:0-30@100 V1:30-50@130 V1:50-100@150 V1:100-200@500 V2:10-60@50";
    QTest::newRow("join undoes a split") << Edit([](Project& p) {
        QVERIFY(p.splitClip(C, 150));
        QVERIFY(p.joinClips(C));
    }) << Base;
    // After the split, index 3 is the right half, starting at source 550. Moving it to 552 breaks
    // the continuous run of source frames that a join needs.
    QTest::newRow("join refuses a jump of two frames") << Edit([](Project& p) {
        QVERIFY(p.splitClip(C, 150));
        p.clips[3].in += 2;
        QVERIFY(!p.joinClips(C));
    }) << "V1:0-50@100 V1:50-100@150 V1:100-150@500 V1:150-200@552 V2:10-60@50";
    QTest::newRow("join refuses other speeds") << Edit([](Project& p) {
        QVERIFY(p.splitClip(C, 150));
        p.clips[3].speed = 1.5;
        QVERIFY(!p.joinClips(C));
    }) << "V1:0-50@100 V1:50-100@150 V1:100-150@500 V1:150-200@550x1.5 V2:10-60@50";
}

void TestEditsTrims::edits()
{
    QFETCH(Edit, edit);
    QFETCH(QString, expected);
    Project p = pieces();
    edit(p);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), expected);
    // An edit must not leave entries in rippleTracks behind.
    QVERIFY(p.rippleTracks.isEmpty());
}

void TestEditsTrims::sourceRoom()
{
    Project p;
    Media m;
    m.hasVideo = true;
    m.durationUs = 4000000; // 100 frames
    const int32_t f = p.addMedia(m);
    const int32_t id = put(p, f, V1, 0, 40, 0);
    p.clip(id)->speed = 2;
    // At speed 2 the 40 frames use 80 of the 100 source frames. The 20 left over make 10 timeline
    // frames, so the trim by 50 below stops at length 50.
    QCOMPARE(p.endRoom(*p.clip(id)), 10);
    QCOMPARE(p.startRoom(*p.clip(id)), 0);
    p.trimEnd(id, 50, false);
    CHECK_CONSISTENT(p);
    QCOMPARE(p.clip(id)->length, 50);
    p.clip(id)->reverse = true;
    p.clip(id)->in = 7;
    // A reversed clip plays towards lower source frames, so its end grows into the 7 frames before
    // its source start: 7 / 2 rounds down to 3. At the other edge the source is used up, and the
    // room is 0 rather than negative.
    QCOMPARE(p.endRoom(*p.clip(id)), 3);
    QCOMPARE(p.startRoom(*p.clip(id)), 0);
    // No media has this id, so there is no source length to limit the clip.
    p.clip(id)->media = 999;
    QCOMPARE(p.endRoom(*p.clip(id)), UnboundedFrames);
}

void TestEditsTrims::stillGrowsUpToTheNextClip()
{
    Project p;
    const int32_t still = addStill(p);
    const int32_t id = put(p, still, V1, 0, 10);
    put(p, still, V1, 100000, 10);
    // A still has no source limit, so the next clip at 100000 is the bound. The delta has to be
    // limited before it is added, as 10 + INT64_MAX would overflow.
    p.trimEnd(id, INT64_MAX, false);
    CHECK_CONSISTENT(p);
    QCOMPARE(p.clip(id)->length, 100000);
}

void TestEditsTrims::rippleTrimAfterSplitEdits_data()
{
    // Two shots, each picture linked to its sound; the sound cut is moved by
    // `soundCut` frames (negative: J-cut), or the first sound is moved to 300
    // with a clip right after it.
    QTest::addColumn<int>("soundCut");
    QTest::addColumn<bool>("soundMoved");
    QTest::addColumn<bool>("startEdge");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("expected");
    // The sound cut starts at 90, 10 frames ahead of the picture cut at 100. Lengthening by 20
    // takes them to 110 and 120, so the lead of 10 survives.
    QTest::newRow("J-cut, longer") << -10 << false << false << 20
                                   << "V1:0-120@0 V1:120-220@100 A1:0-110@0 A1:110-220@90";
    QTest::newRow("J-cut, shorter") << -10 << false << false << -20
                                    << "V1:0-80@0 V1:80-180@100 A1:0-70@0 A1:70-180@90";
    QTest::newRow("L-cut, longer") << 10 << false << false << 20
                                   << "V1:0-120@0 V1:120-220@100 A1:0-130@0 A1:130-220@110";
    QTest::newRow("J-cut, start edge") << -10 << false << true << 20
                                       << "V1:0-80@20 V1:80-180@100 A1:0-70@20 A1:70-180@90";
    // The first sound sits at 300-400 when the picture is lengthened. It moves along by 20 but
    // keeps its 100 frames, since growing would push it into the clip right behind it.
    QTest::newRow("sound moved away") << 0 << true << false << 20
                                      << "V1:0-120@0 V1:120-220@100 A1:120-220@100 A1:320-420@0 A1:420-470@0";
}

// The split edit or move comes first, then the ripple trim, with a consistency check between them
// so that a broken setup is not blamed on the trim. The closing loop also pairs each clip with
// itself, so overlaps() has to return false for that pair.
void TestEditsTrims::rippleTrimAfterSplitEdits()
{
    QFETCH(int, soundCut);
    QFETCH(bool, soundMoved);
    QFETCH(bool, startEdge);
    QFETCH(int, delta);
    QFETCH(QString, expected);
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t l1 = p.takeId();
    const int32_t v1 = put(p, f, V1, 0, 100, 0, l1);
    const int32_t a1 = put(p, f, A1, 0, 100, 0, l1);
    const int32_t l2 = p.takeId();
    put(p, f, V1, 100, 100, 100, l2);
    put(p, f, A1, 100, 100, 100, l2);
    if (soundCut != 0)
        QCOMPARE(p.makeSplitEdit({a1}, 100 + soundCut, soundCut < 0), qint64(soundCut));
    CHECK_CONSISTENT(p);
    if (soundMoved) {
        p.moveClips({a1}, 300, a1, 0);
        CHECK_CONSISTENT(p);
        put(p, f, A1, 400, 50);
    }
    if (startEdge)
        p.rippleTrimStart(v1, delta, true);
    else
        p.rippleTrimEnd(v1, delta, true);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), expected);
    // Nothing on a track runs into the clip after it.
    for (const Clip& a : std::as_const(p.clips))
        for (const Clip& b : std::as_const(p.clips))
            QVERIFY(!overlaps(a, b));
}

void TestEditsTrims::rippleTrimKeepsTheSoundInStep()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t l = p.takeId();
    const int32_t v = put(p, f, V1, 0, 100, 0, l);
    put(p, f, A1, 0, 100, 0, l);
    put(p, f, V1, 100, 50);
    put(p, f, A1, 100, 50);
    // The last argument takes linked clips along: the sound on A1 is shortened with its picture.
    // The later clips are not linked, yet both slide left by 20.
    p.rippleTrimEnd(v, -20, true);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("V1:0-80@0 V1:80-130@0 A1:0-80@0 A1:80-130@0"));
}

void TestEditsTrims::rippleTrimLimitedBySource()
{
    Project p;
    const int32_t f = addFile(p, 100);
    const int32_t id = put(p, f, V1, 0, 46, 50); // 4 frames of source left after it
    put(p, f, V1, 46, 10);
    // Only 4 of the 10 frames exist, and the following clip must move by those same 4, from 46 to
    // 50. Moving it by the requested 10 would open a gap.
    p.rippleTrimEnd(id, 10, false);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("V1:0-50@50 V1:50-60@0"));
}

void TestEditsTrims::rippleTrimStartLimitedByRoom()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t id = put(p, f, V1, 0, 50, 100);
    put(p, f, V1, 50, 10);
    put(p, f, A1, 0, 44); // leaves 6 frames of room before the sound that follows
    put(p, f, A1, 50, 10);
    // The clip itself gives up all 10 frames, but what follows moves by one common amount on both
    // tracks. The sound can move just 6, so the picture also stops at 44 and a gap of 4 frames
    // stays on V1.
    p.rippleTrimStart(id, 10, false);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("V1:0-40@110 V1:44-54@0 A1:0-44@0 A1:44-54@0"));
}

void TestEditsTrims::rollMovesLinkedSoundCut()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t l1 = p.takeId();
    const int32_t v = put(p, f, V1, 0, 100, 0, l1);
    put(p, f, A1, 0, 100, 0, l1);
    const int32_t l2 = p.takeId();
    put(p, f, V1, 100, 100, 300, l2);
    put(p, f, A1, 100, 100, 300, l2);
    // Both sides of the sound cut are linked to the picture clips, so it moves to 90 as well, and
    // the right clips start 10 source frames earlier, at 290.
    QVERIFY(p.rollEdit(v, -10));
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("V1:0-90@0 V1:90-200@290 A1:0-90@0 A1:90-200@290"));
}

void TestEditsTrims::joinReversed()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t id = put(p, f, V1, 0, 100, 100);
    p.clip(id)->reverse = true;
    // The whole clip plays source frames 199 down to 100. The first 30 frames therefore show 199
    // to 170, so the left half gets source start 170 and the right half keeps 100, the reverse of
    // a forward split.
    QVERIFY(p.splitClip(id, 30));
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("V1:0-30@170r V1:30-100@100r"));
    QVERIFY(p.joinClips(id));
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("V1:0-100@100r"));
    // The last timeline frame must show the lowest source frame again.
    QCOMPARE(p.clip(id)->sourceFrameAt(99), 100.0);
}

void TestEditsTrims::extremeDeltas_data()
{
    QTest::addColumn<qint64>("delta");
    QTest::newRow("largest") << qint64(INT64_MAX);
    QTest::newRow("smallest") << qint64(INT64_MIN);
}

void TestEditsTrims::extremeDeltas()
{
    QFETCH(qint64, delta);
    // Return values are ignored, because an edit may either refuse or limit such a value. With
    // {delta, ~delta} both extremes are passed in either row, and delta >> 40 gives track offsets
    // of 8388607 and -8388608, which fit in 32 bits.
    const QList<Edit> edits {
        [delta](Project& p) { p.trimStart(B, delta, true); },
        [delta](Project& p) { p.trimEnd(C, delta, true); },
        [delta](Project& p) { p.rippleTrimStart(B, delta, true); },
        [delta](Project& p) { p.rippleTrimEnd(B, delta, true); },
        [delta](Project& p) { p.rollEdit(A, delta); },
        [delta](Project& p) { p.extendEdit(C, delta); },
        [delta](Project& p) { p.trimToPlayhead(delta, delta < 0); },
        [delta](Project& p) { p.splitClipAt(C, {delta, ~delta}); },
        [delta](Project& p) { p.slipClip(B, delta); },
        [delta](Project& p) { p.slideClip(B, delta); },
        [delta](Project& p) { p.rateStretch(B, delta, true); },
        [delta](Project& p) { p.insertFreezeFrame(C, 150, 6, delta); },
        [delta](Project& p) { p.moveClips({A, B, C, D}, delta, D, int32_t(delta >> 40)); },
    };
    for (qsizetype i = 0; i < edits.size(); ++i) {
        // A new project for each edit keeps one result from hiding or causing the next failure.
        Project p = pieces();
        const int32_t still = addStill(p);
        p.clip(C)->media = still; // unbounded source room
        edits.at(i)(p);
        QString fault;
        QVERIFY2(p.checkConsistency(&fault), qPrintable(QStringLiteral("edit %1: %2: %3").arg(i).arg(fault, cut(p))));
        for (const Clip& c : std::as_const(p.clips)) {
            QVERIFY2(c.length >= 1 && c.start >= 0 && c.start <= UnboundedFrames && c.length <= UnboundedFrames
                         && c.in >= 0,
                     qPrintable(QStringLiteral("edit %1: %2").arg(i).arg(cut(p))));
        }
    }
}

// The tests need no window system, so no GUI application is created. The .moc include is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEditsTrims)
#include "tst_editstrims.moc"
