/*
 * Checks that clips can be gathered into a nested sequence, shown as one compound clip, and later
 * broken apart into pieces on the timeline again. Most tests build a small project, call
 * nestClips, sometimes trim or alter the compound clip, call breakApart, and compare the layout as
 * the text that cut returns. Each entry there reads track, start, exclusive end and source in
 * point, with an r for a reversed clip. Refused calls are compared against a copy of the whole
 * project, which must be unchanged.
 */
#include "tst_editsfixture.h"

#include "editor/model/compound.h"

#include <QTest>

using namespace editor;
using namespace edits;

namespace {

// A picture (8) on V1 and its sound (9) on A2, 0-200 @40, linked by 7; a title (10) on V2 50-80.
Project scene()
{
    // Ids are handed out in call order, and the tests use 6 for the file and 8 and 10 for clips as
    // literals. Adding or reordering calls here shifts them.
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t l = p.takeId();
    put(p, f, V1, 0, 200, 40, l);
    put(p, f, A2, 0, 200, 40, l);
    put(p, f, V2, 50, 30, 0);
    return p;
}

using Target = std::function<int32_t(Project&)>;

} // namespace

// QTest stores column values in a QVariant, so the function type has to be known to the meta-type
// system. The macro must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Target)

class TestCompound : public QObject {
    Q_OBJECT
private slots:
    void nestAndBreakApart();
    void nestLockedRefused();
    void trimmedCompoundBreaksIntoShownPart();
    void breakApartAvoidsBusyTrack();
    void reversedPieceTail();
    void nestKeepsTrackPositions();
    void piecesTakeParentsAndLinks();
    void refusals_data();
    void refusals();
};

void TestCompound::nestAndBreakApart()
{
    Project p = scene();
    const QString before = cut(p);
    const int32_t id = p.nestClips({8}, QStringLiteral("Interview"));
    QVERIFY(id != 0);
    // Only 8 was named, yet its linked sound went along: the compound clip has a sound part on A2.
    // Both parts start at in point 0, because they now show the nested sequence and no longer the
    // file from frame 40.
    QCOMPARE(cut(p), QStringLiteral("V1:0-200@0 V2:50-80@0 A2:0-200@0"));
    const Clip& compound = *p.clip(id);
    QCOMPARE(compound.track, V1);
    const Media* m = p.mediaById(compound.media);
    QVERIFY(m && m->generator == QStringLiteral("sequence"));
    // The nesting relation runs one way only, from the outer sequence to the inner one.
    QVERIFY(p.nests(p.sequenceId, m->sequence));
    QVERIFY(!p.nests(m->sequence, p.sequenceId));
    const Project inner = projectForSequence(p, m->sequence, -1);
    QCOMPARE(cut(inner), QStringLiteral("V1:0-200@40 A2:0-200@40"));
    // The clips keep their ids when they move into the nested sequence.
    QVERIFY(inner.clip(8) && inner.clip(9));

    QString refusal = QStringLiteral("untouched");
    const QList<int32_t> pieces = p.breakApart(id, &refusal);
    // A successful call leaves the caller's refusal text alone, so it can only be read after an
    // empty result.
    QCOMPARE(refusal, QStringLiteral("untouched"));
    QCOMPARE(pieces.size(), 2);
    QCOMPARE(cut(p), before);
    const Clip* picture = p.clip(pieces.at(0));
    const Clip* sound = p.clip(pieces.at(1));
    // The pieces form a link group of their own with a new value, so they do not join clips that
    // still carry the old one.
    QVERIFY(picture->link != 0 && picture->link != 7);
    QCOMPARE(sound->link, picture->link);
    QVERIFY(p.mediaById(compound.media)); // the nested sequence stays
}

void TestCompound::nestLockedRefused()
{
    Project p = scene();
    lock(p, V1);
    lock(p, A2);
    lock(p, V2);
    const Project before = p;
    // Returns 0, which is no clip's id, when the clips lie on locked tracks.
    QCOMPARE(p.nestClips({8, 10}, QStringLiteral("x")), 0);
    QCOMPARE(p, before);
}

void TestCompound::trimmedCompoundBreaksIntoShownPart()
{
    Project p = scene();
    const int32_t id = p.nestClips({8}, QStringLiteral("Interview"));
    // The last argument makes the linked sound part follow the trim, as the A2 entry below shows.
    p.trimStart(id, 50, true);
    p.trimEnd(id, -30, true);
    QCOMPARE(cut(p), QStringLiteral("V1:50-170@50 V2:50-80@0 A2:50-170@50"));
    p.breakApart(id);
    // Trimming moved the compound clip's in point to 50. The inner clips begin at source frame 40,
    // so each piece starts at 40 + 50 = 90 and keeps the shown length of 120.
    QCOMPARE(cut(p), QStringLiteral("V1:50-170@90 V2:50-80@0 A2:50-170@90"));
}

void TestCompound::breakApartAvoidsBusyTrack()
{
    Project p = scene();
    const int32_t id = p.nestClips({8, 10}, QStringLiteral("Interview"));
    QCOMPARE(cut(p), QStringLiteral("V1:0-200@0 A2:0-200@0"));
    // The title at 50-80 would not touch this clip at 100-120. A clip anywhere in the compound
    // clip's span is still enough to make the track count as taken.
    put(p, 6, V2, 100, 20, 0); // placed inside the compound clip's span
    const QList<int32_t> pieces = p.breakApart(id);
    QCOMPARE(pieces.size(), 3);
    // V2 is busy: the title goes to a new video track, nothing is overwritten.
    QCOMPARE(cut(p), QStringLiteral("V1:0-200@40 V2:100-120@0 A2:0-200@40 V3:50-80@0"));
}

void TestCompound::reversedPieceTail()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t inner = put(p, f, V1, 0, 100, 10);
    // A reversed clip of 100 frames from in point 10 plays source frames 109 down to 10.
    p.clip(inner)->reverse = true;
    const int32_t id = p.nestClips({inner}, QStringLiteral("R"));
    p.trimEnd(id, -30, false);
    p.breakApart(id);
    // Cutting 30 frames off the end leaves source frames 109 down to 40, so for a reversed piece
    // the end trim is what moves the in point, from 10 to 40.
    QCOMPARE(cut(p), QStringLiteral("V1:0-70@40r"));

    Project q;
    const int32_t g = addFile(q, 1000);
    const int32_t i2 = put(q, g, V1, 0, 100, 10);
    q.clip(i2)->reverse = true;
    const int32_t id2 = q.nestClips({i2}, QStringLiteral("R"));
    q.trimStart(id2, 30, false);
    q.breakApart(id2);
    // Cutting the start drops source frames 109 to 80 and leaves 79 down to 10. The in point stays
    // at 10.
    QCOMPARE(cut(q), QStringLiteral("V1:30-100@10r"));
}

void TestCompound::nestKeepsTrackPositions()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t onV2 = put(p, f, V2, 10, 50);
    const int32_t v3 = p.addTrack(0);
    const int32_t onV3 = put(p, f, v3, 20, 30, 5);
    const int32_t id = p.nestClips({onV2, onV3}, QStringLiteral("n"));
    // No picture on V1 was gathered: the compound clip lies on V2, with no sound part.
    QCOMPARE(cut(p), QStringLiteral("V2:10-60@0"));
    QCOMPARE(p.clip(id)->track, V2);
    const Project inner = projectForSequence(p, p.mediaById(p.clip(id)->media)->sequence, -1);
    // Inner times count from the earliest gathered clip, so 10 is subtracted from both starts,
    // while the tracks keep their places above an empty V1.
    QCOMPARE(cut(inner), QStringLiteral("V2:0-50@0 V3:10-40@5"));
    QCOMPARE(inner.trackIds(0).size(), 3);
    QCOMPARE(inner.trackIds(1).size(), 2);
    QCOMPARE(inner.tracks.at(2).kind, 0); // the added video track comes before the sound tracks
    QCOMPARE(p.breakApart(id).size(), 2);
    // Nothing lies on V2 or V3 in that span any more, so the pieces return to those tracks instead
    // of opening new ones.
    QCOMPARE(cut(p), QStringLiteral("V2:10-60@0 V3:20-50@5"));
}

void TestCompound::piecesTakeParentsAndLinks()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t l = p.takeId();
    const int32_t picture = put(p, f, V1, 0, 100, 0, l);
    const int32_t sound = put(p, f, A1, 100, 100, 0, l);
    const int32_t title = put(p, f, V2, 0, 50);
    p.clip(title)->parent = picture;
    const int32_t caption = put(p, f, V2, 60, 20);
    p.clip(caption)->parent = sound;
    // The sound is not named here but comes in through its link, which stretches the compound clip
    // to frame 200.
    const int32_t id = p.nestClips({picture, title, caption}, QStringLiteral("n"));
    QCOMPARE(cut(p), QStringLiteral("V1:0-200@0 A1:0-200@0"));
    p.trimEnd(id, -100, true); // the sound lies outside what is shown
    // Read after nesting and trimming and right before breaking apart, because the ids expected
    // below count from here.
    const int32_t firstId = p.nextId;
    const QList<int32_t> pieces = p.breakApart(id);
    QCOMPARE(cut(p), QStringLiteral("V1:0-100@0 V2:0-50@0 V2:60-80@0"));
    // The picture's piece takes an id, then its link value, then the others.
    QCOMPARE(pieces, QList<int32_t>({firstId, firstId + 2, firstId + 3}));
    QCOMPARE(p.clip(pieces.at(0))->link, 0); // its sound did not become a piece
    // A parent is translated to the new piece's id. The caption's parent, the sound, got no piece,
    // so the caption ends up attached to nothing.
    QCOMPARE(p.clip(pieces.at(1))->parent, pieces.at(0));
    QCOMPARE(p.clip(pieces.at(2))->parent, 0);
}

void TestCompound::refusals_data()
{
    // Each setup prepares the project and returns the id of the clip to break apart. The second
    // column is the expected refusal code, not the text shown to the user.
    QTest::addColumn<Target>("setup");
    QTest::addColumn<QString>("code");
    QTest::newRow("plain clip") << Target([](Project&) { return 8; }) << "not a nested clip";
    QTest::newRow("unknown clip") << Target([](Project&) { return 99; }) << "not a nested clip";
    QTest::newRow("sequence gone") << Target([](Project& p) {
        const int32_t id = p.nestClips({8}, QStringLiteral("n"));
        // A file may name a sequence it does not hold.
        p.sequences.clear();
        return id;
    }) << "not a nested clip";
    QTest::newRow("open sequence itself") << Target([](Project& p) {
        const int32_t id = p.nestClips({8}, QStringLiteral("n"));
        // Points the compound clip at the sequence it lies in, which would make that sequence
        // contain itself.
        p.clip(id)->media = p.sequenceMedia(p.sequenceId);
        return id;
    }) << "not a nested clip";
    QTest::newRow("multicam") << Target([](Project& p) {
        // Placed past frame 200, clear of the scene's picture on V1.
        const int32_t a = put(p, 6, V1, 300, 10);
        const int32_t b = put(p, 6, V1, 400, 10);
        return p.makeMulticam({a, b}, {0, 0}, QStringLiteral("m"), {});
    }) << "multicam";
    QTest::newRow("retimed") << Target([](Project& p) {
        const int32_t id = p.nestClips({8}, QStringLiteral("n"));
        p.clip(id)->speed = 2;
        return id;
    }) << "retimed";
    QTest::newRow("locked") << Target([](Project& p) {
        const int32_t id = p.nestClips({8}, QStringLiteral("n"));
        lock(p, A2); // the compound clip's sound part
        return id;
    }) << "locked";
    QTest::newRow("reversed") << Target([](Project& p) {
        const int32_t id = p.nestClips({8}, QStringLiteral("n"));
        p.clip(id)->reverse = true;
        return id;
    }) << "retimed";
    QTest::newRow("ramped") << Target([](Project& p) {
        const int32_t id = p.nestClips({8}, QStringLiteral("n"));
        p.clip(id)->ramp = {QPointF(0, 1), QPointF(1, 2)};
        return id;
    }) << "retimed";
    QTest::newRow("locked own track") << Target([](Project& p) {
        const int32_t id = p.nestClips({8}, QStringLiteral("n"));
        lock(p, V1);
        return id;
    }) << "locked";
    QTest::newRow("empty") << Target([](Project& p) {
        const int32_t id = p.nestClips({8}, QStringLiteral("n"));
        // The nested sequence is 200 frames long, so from 500 on no inner clip is shown and there
        // would be no pieces.
        p.clip(id)->in = 500;
        return id;
    }) << "empty";
}

void TestCompound::refusals()
{
    QFETCH(Target, setup);
    QFETCH(QString, code);
    Project p = scene();
    const int32_t target = setup(p);
    // Copied after the setup, so the comparison covers what breakApart does and not the
    // preparation.
    const Project before = p;
    QString refusal = QStringLiteral("untouched");
    QVERIFY(p.breakApart(target, &refusal).isEmpty());
    QCOMPARE(refusal, code);
    QCOMPARE(p, before);
    // Every code in the table must have a message, while an unknown code gives an empty one.
    QVERIFY(!breakApartMessage(refusal).isEmpty());
    QVERIFY(breakApartMessage(QStringLiteral("other")).isEmpty());
}

QTEST_GUILESS_MAIN(TestCompound)
#include "tst_compound.moc"
