// The consistency check finds each kind of fault, in the open sequence and in
// a stored one, and passes the sample project that uses every record.
#include "tst_editsfixture.h"

#include <QTest>

using namespace editor;
using namespace edits;

// Each row damages a fresh sample project in one place and names a piece of the message the check
// must give.
class TestConsistency : public QObject {
    Q_OBJECT
private slots:
    void faults_data();
    void faults();
};

namespace {

// Needs at least one stored sequence. The reference points into the project's own list, so changes
// made through it are the damage itself.
Sequence& storedOf(Project& p) { return p.sequences.first(); }

// A clip of the first clip's media on `track` from `start`.
Clip clipOn(Project& p, int32_t track, int64_t start)
{
    // Uses a known media entry and a newly issued id, so an added clip brings in no fault besides
    // its position.
    const int32_t media = p.clips.first().media;
    return testsupport::makeClip(p.takeId(), media, track, start, 5);
}

} // namespace

void TestConsistency::faults_data()
{
    QTest::addColumn<Edit>("damage");
    QTest::addColumn<QString>("fault"); // empty: holds together
    // The last row expects this id in its message. That works because the sample is built with the
    // same ids each time.
    const int32_t storedId = testsupport::sampleProject().sequences.first().id;

    QTest::newRow("sample") << Edit([](Project&) {}) << QString();
    // Opening swaps which sequence is open and which is stored, and the result must hold together
    // as well as before.
    QTest::newRow("after opening the stored sequence")
        << Edit([](Project& p) { p.openSequence(storedOf(p).id); }) << QString();
    QTest::newRow("clip id twice") << Edit([](Project& p) { p.clips[1].id = p.clips[0].id; }) << "used twice";
    // nextId is the first id not yet issued, so a clip carrying it would collide with the next one
    // created.
    QTest::newRow("clip id not issued") << Edit([](Project& p) { p.clips[0].id = p.nextId; }) << "not given out by the counter";
    QTest::newRow("clip id 0") << Edit([](Project& p) { p.clips[0].id = 0; }) << "not given out by the counter";
    QTest::newRow("link not issued") << Edit([](Project& p) { p.clips[0].link = p.nextId + 5; }) << "link";
    QTest::newRow("no length") << Edit([](Project& p) { p.clips[0].length = 0; }) << "length 0";
    QTest::newRow("clips share a frame") << Edit([](Project& p) {
        const Clip c = p.clips.first();
        // The last frame of a clip is start + length - 1, so this overlaps by exactly one frame.
        p.clips.append(clipOn(p, c.track, c.start + c.length - 1));
    }) << "share frames";
    QTest::newRow("clips touching") << Edit([](Project& p) {
        const Clip c = p.clips.first();
        // One frame later, at the exclusive end, the clips only touch, and that is allowed.
        p.clips.append(clipOn(p, c.track, c.start + c.length));
    }) << QString();
    QTest::newRow("clip on no track") << Edit([](Project& p) { p.clips[0].track = 999999; }) << "on no track";
    QTest::newRow("clip of no media") << Edit([](Project& p) { p.clips[0].media = 999999; }) << "shows no media";
    QTest::newRow("attached to no clip") << Edit([](Project& p) { p.clips[0].parent = 999999; }) << "attached to no clip";
    QTest::newRow("track to no bus") << Edit([](Project& p) { p.tracks[0].bus = 999999; }) << "sent to no bus";
    QTest::newRow("track id twice") << Edit([](Project& p) { p.tracks[1].id = p.tracks[0].id; }) << "track";
    QTest::newRow("media id twice") << Edit([](Project& p) { p.media[1].id = p.media[0].id; }) << "media";
    QTest::newRow("sequence id twice") << Edit([](Project& p) { storedOf(p).id = p.sequenceId; }) << "sequence";
    // The media entry for the nested sequence stays behind and now names a sequence the project
    // does not have.
    QTest::newRow("nested sequence gone") << Edit([](Project& p) { p.sequences.clear(); }) << "shows no sequence";
    QTest::newRow("cue without length")
        << Edit([](Project& p) { p.subtitles[0].cues[0].end = p.subtitles[0].cues[0].start; }) << "cue";
    // Faults outside the open sequence are reported with the id of the sequence they lie in.
    QTest::newRow("fault in the stored sequence")
        << Edit([](Project& p) { storedOf(p).clips[0].track = 999999; })
        << QStringLiteral("in sequence %1: on no track").arg(storedId);
}

void TestConsistency::faults()
{
    QFETCH(Edit, damage);
    QFETCH(QString, fault);
    Project p = testsupport::sampleProject();
    damage(p);
    QString why;
    const bool sound = p.checkConsistency(&why);
    // For rows that must pass, the check's own message is printed on failure, so the unexpected
    // fault can be seen.
    if (fault.isEmpty()) {
        QVERIFY2(sound, qPrintable(why));
        return;
    }
    QVERIFY(!sound);
    // Compared by substring, since a message may say more than the row names.
    QVERIFY2(why.contains(fault), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestConsistency)
#include "tst_consistency.moc"
