/*
 * Tests edits that change which source frames clips show or where the cut between neighbours lies:
 * slip, slide, split edits of sound, and replacing a clip's media. The slip and slide rows run on
 * threePieces(), the split edit and replace rows on twoShots(), and both rely on ids given in a
 * fixed order. The rows hold a function or the arguments of one call, and a shared body checks
 * consistency and the resulting clips. Many rows sit at a limit, where the edit must stop short or
 * change nothing.
 */
#include "tst_editsfixture.h"

#include <QTest>

using namespace editor;
using namespace edits;

namespace {

// A 1000-frame file (6); on V1 three pieces 0-50 @100 (7), 50-100 @150 (8), 100-200 @500 (9).
Project threePieces()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    // This piece and the next show source 100-150 and 150-200 without a break, while the third
    // jumps to 500, so a wrong in point on either side of a cut shows up in the text.
    put(p, f, V1, 0, 50, 100);
    put(p, f, V1, 50, 50, 150);
    put(p, f, V1, 100, 100, 500);
    return p;
}

const QString Base = QStringLiteral("V1:0-50@100 V1:50-100@150 V1:100-200@500");

// Two shots cut at 100, each picture linked to its sound. Ids: file 6, link 7,
// picture 8, sound 9, link 10, picture 11, sound 12.
Project twoShots()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t a = p.takeId();
    put(p, f, V1, 0, 100, 0, a);
    put(p, f, A1, 0, 100, 0, a);
    const int32_t b = p.takeId();
    put(p, f, V1, 100, 100, 400, b);
    put(p, f, A1, 100, 100, 400, b);
    return p;
}

} // namespace

class TestEditsSlips : public QObject {
    Q_OBJECT
private slots:
    void slipSlide_data();
    void slipSlide();
    void splitEdits_data();
    void splitEdits();
    void splitEditFarPlayhead();
    void replace_data();
    void replace();
    void replaceShiftsKeys();
};

void TestEditsSlips::slipSlide_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");
    // A slip changes the in point alone; start, length and the neighbours stay.
    QTest::newRow("slip one frame") << Edit([](Project& p) { p.slipClip(8, 1); })
                                    << "V1:0-50@100 V1:50-100@151 V1:100-200@500";
    // From in point 5 there are 5 frames to go back, so a slip of -20 becomes -5 instead of being
    // refused.
    QTest::newRow("slip stops at the file's start") << Edit([](Project& p) {
        p.clip(7)->in = 5;
        p.slipClip(7, -20);
    }) << "V1:0-50@0 V1:50-100@150 V1:100-200@500";
    // The clip already uses 900-1000, the last 100 frames of the file, so there is nothing left to
    // slip into.
    QTest::newRow("slip stops at the file's end") << Edit([](Project& p) {
        p.clip(9)->in = 900;
        p.slipClip(9, 3);
    }) << "V1:0-50@100 V1:50-100@150 V1:100-200@900";
    // The picture could slip by 0 to 950 and the sound by just -30, since its 50 frames fit its
    // file at in point 0 alone. The two ranges do not meet, and a slip of one clip without the
    // other would break their sync.
    QTest::newRow("slip with no common room changes nothing") << Edit([](Project& p) {
        // The linked sound already runs 30 frames past the end of its 50-frame
        // file, while the picture starts at the first frame of its own.
        const int32_t l = p.takeId();
        p.clip(7)->in = 0;
        p.clip(7)->link = l;
        put(p, addFile(p, 50, false, true), A1, 0, 50, 30, l);
        p.slipClip(7, 5);
    }) << "V1:0-50@0 V1:50-100@150 V1:100-200@500 A1:0-50@30";
    QTest::newRow("slip of a still changes nothing") << Edit([](Project& p) {
        p.clip(8)->media = addStill(p);
        p.slipClip(8, 5);
    }) << Base;
    QTest::newRow("slip on a locked track") << Edit([](Project& p) {
        lock(p, V1);
        p.slipClip(8, 5);
    }) << Base;
    // The middle clip keeps its length and source. The one before grows to 70, and the one after
    // gives up its first 20 frames, so it starts at 120 with in point 520 and still ends at 200.
    QTest::newRow("slide") << Edit([](Project& p) { QVERIFY(p.slideClip(8, 20)); })
                           << "V1:0-70@100 V1:70-120@150 V1:120-200@520";
    // The next clip has 20 frames and must keep one, so the slide of 30 stops at 19: it ends up as
    // 119-120@519.
    QTest::newRow("slide keeps a frame of the next clip") << Edit([](Project& p) {
        p.clip(9)->length = 20;
        QVERIFY(p.slideClip(8, 30));
    }) << "V1:0-69@100 V1:69-119@150 V1:119-120@519";
    // With nothing before it the clip can move back by its own start, 50 frames. The next clip
    // follows to 50 and shows 50 earlier source frames, 450 instead of 500.
    QTest::newRow("slide without a clip before stops at frame 0") << Edit([](Project& p) {
        p.clips.removeFirst();
        QVERIFY(p.slideClip(8, -100));
    }) << "V1:0-50@150 V1:50-200@450";
    QTest::newRow("slide by nothing") << Edit([](Project& p) { QVERIFY(!p.slideClip(8, 0)); }) << Base;
    QTest::newRow("slide on a locked track") << Edit([](Project& p) {
        lock(p, V1);
        QVERIFY(!p.slideClip(8, 10));
    }) << Base;
}

void TestEditsSlips::slipSlide()
{
    QFETCH(Edit, edit);
    QFETCH(QString, expected);
    Project p = threePieces();
    edit(p);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), expected);
}

void TestEditsSlips::splitEdits_data()
{
    QTest::addColumn<qint64>("playhead");
    QTest::addColumn<bool>("jCut");
    QTest::addColumn<qint64>("moved");
    QTest::addColumn<QString>("expected");
    // A J-cut takes the cut at or after the playhead and pulls it back: the sound cut goes from
    // 100 to 90, and the second sound starts 10 frames earlier in its source, at 390. The picture
    // cut stays.
    QTest::newRow("J-cut") << qint64(90) << true << qint64(-10) << "V1:0-100@0 V1:100-200@400 A1:0-90@0 A1:90-200@390";
    // An L-cut takes the cut at or before the playhead and pushes it on, so the first sound runs
    // to 110 and the second starts at 410.
    QTest::newRow("L-cut") << qint64(110) << false << qint64(10)
                           << "V1:0-100@0 V1:100-200@400 A1:0-110@0 A1:110-200@410";
    QTest::newRow("J-cut on the cut") << qint64(100) << true << qint64(0)
                                      << "V1:0-100@0 V1:100-200@400 A1:0-100@0 A1:100-200@400";
    // Frame 0 is the start of the first clip, not a cut between two, so an L-cut at 90 has nothing
    // to move.
    QTest::newRow("L-cut without a cut before") << qint64(90) << false << qint64(0)
                                                << "V1:0-100@0 V1:100-200@400 A1:0-100@0 A1:100-200@400";
}

void TestEditsSlips::splitEdits()
{
    QFETCH(qint64, playhead);
    QFETCH(bool, jCut);
    QFETCH(qint64, moved);
    QFETCH(QString, expected);
    Project p = twoShots();
    QCOMPARE(p.makeSplitEdit({9, 12}, playhead, jCut), moved);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), expected);
    // The sounds no longer line up with their pictures but stay linked to them.
    QCOMPARE(p.clip(9)->link, 7);
    QCOMPARE(p.clip(12)->link, 10);
    lock(p, A1);
    QCOMPARE(p.makeSplitEdit({9, 12}, playhead, jCut), 0);
    CHECK_CONSISTENT(p);
}

void TestEditsSlips::splitEditFarPlayhead()
{
    // Sound cuts at 50 and 150; a playhead far before every frame takes the
    // nearest cut after it, whatever its distance.
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t a = put(p, f, A1, 0, 50, 0);
    const int32_t b = put(p, f, A1, 50, 100, 300);
    const int32_t c = put(p, f, A1, 150, 50, 600);
    // The cut at 50 may move back by 49, as the first clip must keep one frame. The second then
    // starts at 1 with in point 300 - 49 = 251. Measuring the distance to such a playhead by plain
    // subtraction could overflow.
    QCOMPARE(p.makeSplitEdit({a, b, c}, std::numeric_limits<int64_t>::min() + 100, true), -49);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("A1:0-1@0 A1:1-150@251 A1:150-200@600"));
    // Now the cut at 150 moves on by 49, until the last clip has one frame left, 199-200, with in
    // point 600 + 49 = 649.
    QCOMPARE(p.makeSplitEdit({a, b, c}, std::numeric_limits<int64_t>::max() - 100, false), 49);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), QStringLiteral("A1:0-1@0 A1:1-199@251 A1:199-200@649"));
}

void TestEditsSlips::replace_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("expected");
    const QString base = QStringLiteral("V1:0-100@0 V1:100-200@400 A1:0-100@0 A1:100-200@400");
    // The clip already shows file 6 from 400, so there is nothing to replace and the result is
    // false.
    QTest::newRow("own media and in") << Edit([](Project& p) { QVERIFY(!p.replaceEdit(11, 6, 400)); }) << false << base;
    QTest::newRow("other file") << Edit([](Project& p) { QVERIFY(p.replaceEdit(11, addFile(p, 300), 50)); }) << true
                                << "V1:0-100@0 V1:100-200@50 A1:0-100@0 A1:100-200@50";
    QTest::newRow("sound-only file on a picture") << Edit([](Project& p) {
        QVERIFY(!p.replaceEdit(11, addFile(p, 300, false, true), 0));
    }) << false << base;
    // The new file has no sound for the linked clip, so that clip is removed instead of keeping
    // sound from the old file. The picture is then alone and loses its link.
    QTest::newRow("picture-only file drops the sound") << Edit([](Project& p) {
        QVERIFY(p.replaceEdit(11, addFile(p, 300, true, false), 0));
        QCOMPARE(p.clip(11)->link, 0);
    }) << true << "V1:0-100@0 V1:100-200@0 A1:0-100@0";
    // From in point 50 the clip's 100 frames need a file of at least 150. The edit is refused, not
    // shortened, so the cuts stay where they are.
    QTest::newRow("file one frame too short") << Edit([](Project& p) {
        QVERIFY(!p.replaceEdit(11, addFile(p, 149), 50));
    }) << false << base;
    // A still has no source position, so the 70 asked for becomes 0. It has no sound either, and
    // the linked clip goes.
    QTest::newRow("still starts at 0") << Edit([](Project& p) { QVERIFY(p.replaceEdit(11, addStill(p), 70)); }) << true
                                       << "V1:0-100@0 V1:100-200@0 A1:0-100@0";
    QTest::newRow("locked sound track") << Edit([](Project& p) {
        lock(p, A1);
        QVERIFY(!p.replaceEdit(11, addFile(p, 300), 50));
    }) << false << base;
    // A sequence placed inside itself would never end when followed down, so it is refused.
    QTest::newRow("the open sequence itself") << Edit([](Project& p) {
        QVERIFY(!p.replaceEdit(11, p.sequenceMedia(p.sequenceId), 0));
    }) << false << base;
    QTest::newRow("a sequence that holds the open one") << Edit([](Project& p) {
        // The new sequence is added last but not opened: sequenceId still names the first one, and
        // the clip put into Outer shows it. Placing Outer in the open sequence would close a
        // circle.
        const int32_t outer = p.addSequence(QStringLiteral("Outer"), false);
        Clip c;
        c.id = p.takeId();
        c.media = p.sequenceMedia(p.sequenceId);
        c.track = p.sequences.last().tracks.first().id;
        c.length = 300;
        p.sequences.last().clips.append(c);
        QVERIFY(p.nests(outer, p.sequenceId));
        QVERIFY(!p.replaceEdit(11, p.sequenceMedia(outer), 0));
    }) << false << base;
    // Inner holds a clip of file 6 and not the open sequence, so there is no circle. Its 300
    // frames are needed too: the replacement uses 50-150 of them.
    QTest::newRow("a sequence nested in the open one") << Edit([](Project& p) {
        const int32_t inner = p.addSequence(QStringLiteral("Inner"), false);
        Clip c;
        c.id = p.takeId();
        c.media = 6;
        c.track = p.sequences.last().tracks.first().id;
        c.length = 300;
        p.sequences.last().clips.append(c);
        QVERIFY(p.replaceEdit(11, p.sequenceMedia(inner), 50));
    }) << true << "V1:0-100@0 V1:100-200@50 A1:0-100@0 A1:100-200@50";
}

void TestEditsSlips::replace()
{
    QFETCH(Edit, edit);
    QFETCH(bool, replaced);
    QFETCH(QString, expected);
    Project p = twoShots();
    // Clip markers are counted in source frames, so 410 is 10 frames into a clip with in point
    // 400. It means nothing in another source.
    p.clip(11)->markers = {{410, QStringLiteral("m")}};
    p.clip(11)->angle = 2;
    edit(p);
    CHECK_CONSISTENT(p);
    QCOMPARE(cut(p), expected);
    // A replaced clip loses its markers and goes back to angle 0, while a refused edit must leave
    // both untouched.
    QCOMPARE(p.clip(11)->markers.isEmpty(), replaced);
    QCOMPARE(p.clip(11)->angle, replaced ? 0 : 2);
}

void TestEditsSlips::replaceShiftsKeys()
{
    Project p = twoShots();
    Param &x = p.clip(11)->fx->params[PosX];
    x.keys.append(Keyframe {410, 0.5});
    QVERIFY(p.replaceEdit(11, addFile(p, 300), 50));
    CHECK_CONSISTENT(p);
    // Keys are counted in source frames as well, but they are kept: the key sat 10 frames after in
    // point 400 and must sit 10 after the new one, 50 + 10 = 60.
    QCOMPARE(p.clip(11)->fx->params[PosX].keys.first().frame, 60);
}

QTEST_GUILESS_MAIN(TestEditsSlips)
#include "tst_editsslips.moc"
