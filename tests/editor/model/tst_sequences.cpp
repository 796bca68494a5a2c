/*
 * Checks how a project holds several sequences: one is open, with its tracks and clips in the
 * project's own fields, and the closed ones wait in the sequences list. Each test builds a fresh
 * Project, changes it through its methods and reads ids, bodies and media entries back. Ids come
 * from one counter, so several expected numbers follow from the order of the calls. A sequence is
 * used inside another through its media entry, which nest() puts into the open sequence as a clip.
 */
#include "editor/model/project.h"
#include "tests/support/projectbuilder.h"

#include <QTest>

using namespace editor;
using testsupport::makeClip;

namespace {

// Places a nested clip of sequence `inner` into the open sequence.
void nest(Project& p, int32_t inner)
{
    const int32_t m = p.sequenceMedia(inner);
    p.clips.append(makeClip(p.takeId(), m, p.trackIds(0).first(), 0, 10));
}

} // namespace

class TestSequences : public QObject {
    Q_OBJECT
private slots:
    void addSequence();
    void openSwapsBodies();
    void sequenceListSorted();
    void duplicateRenumbers();
    void rename();
    void removeSequenceRemovesNestedClips();
    void removeTrack();
    void nests();
    void angleCountAndProjectForSequence();
    void sequenceLength();
};

void TestSequences::addSequence()
{
    Project p;
    // Ids 1 to 4 are the default tracks and 5 the open sequence, so the new sequence gets 6, its
    // tracks 7 to 10 and the two media entries 11 and 12, which leaves 13 as the next.
    const int32_t id = p.addSequence("B", false);
    QCOMPARE(id, 6);
    QCOMPARE(p.sequences.size(), 1);
    const Sequence& s = p.sequences.first();
    QCOMPARE(s.tracks.size(), 4);
    QCOMPARE(s.tracks.at(0).id, 7);
    QCOMPARE(s.tracks.at(3).kind, 1);
    QCOMPARE(s.markIn, -1);
    QCOMPARE(p.media.size(), 2);
    QCOMPARE(p.media.at(0).sequence, 5);
    QCOMPARE(p.media.at(0).title, QStringLiteral("Sequence 1"));
    QCOMPARE(p.media.at(0).id, 11);
    QCOMPARE(p.media.at(1).sequence, 6);
    QCOMPARE(p.media.at(1).title, QStringLiteral("B"));
    QCOMPARE(p.media.at(1).generator, QStringLiteral("sequence"));
    QCOMPARE(p.media.at(1).size, p.size);
    QCOMPARE(p.media.at(1).fps, 25.0);
    QCOMPARE(p.nextId, 13);
    QCOMPARE(p.sequenceMedia(6), 12); // found, not made again
}

void TestSequences::openSwapsBodies()
{
    Project p;
    p.clips.append(makeClip(90, 0, 1, 0, 5));
    const int32_t b = p.addSequence("B", false);
    const int32_t c = p.addSequence("C", true);
    const Project before = p;
    // Opening what is already open succeeds without touching anything, while an unknown id fails
    // and must leave the project equally unchanged.
    QVERIFY(p.openSequence(5));
    QCOMPARE(p, before);
    QVERIFY(!p.openSequence(999));
    QCOMPARE(p, before);

    QVERIFY(p.openSequence(b));
    QCOMPARE(p.sequenceId, b);
    QCOMPARE(p.sequenceName, QStringLiteral("B"));
    QVERIFY(p.clips.isEmpty());
    QCOMPARE(p.sequences.at(0).id, 5); // the old open body took B's slot
    QCOMPARE(p.sequences.at(0).clips.size(), 1);
    QCOMPARE(p.sequences.at(1).id, c);

    // Going back swaps the same two bodies again, so the whole project, list order included,
    // equals the copy taken before.
    QVERIFY(p.openSequence(5));
    QCOMPARE(p, before);
}

void TestSequences::sequenceListSorted()
{
    Project p;
    Sequence nine;
    nine.id = 9;
    Sequence three;
    three.id = 3;
    three.multicam = true;
    // The stored order is 9, 3, so the list must be sorted by id, with the open sequence, 5,
    // merged in between.
    p.sequences = {nine, three};
    const QList<SequenceInfo> list = p.sequenceList();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).id, 3);
    QVERIFY(list.at(0).multicam);
    QCOMPARE(list.at(1).id, 5);
    QCOMPARE(list.at(2).id, 9);
    QCOMPARE(p.sequenceNameOf(5), QStringLiteral("Sequence 1"));
    QCOMPARE(p.sequenceNameOf(77), QString());
}

void TestSequences::duplicateRenumbers()
{
    Project p;
    Clip picture = makeClip(p.takeId(), 0, 1, 0, 10);
    Clip sound = makeClip(p.takeId(), 0, 3, 0, 10);
    picture.link = sound.link = p.takeId();
    Clip title = makeClip(p.takeId(), 0, 2, 0, 10);
    title.parent = picture.id;
    Clip orphan = makeClip(p.takeId(), 0, 2, 20, 10);
    // No clip has id 999, so the copy can't map this parent and must fall back to 0 instead of
    // keeping a number that another clip might get later.
    orphan.parent = 999;
    p.clips = {picture, title, orphan, sound};
    p.addMarker(4, "m");
    Bus bus;
    bus.id = p.takeId();
    p.buses.append(bus);
    p.addSubtitleTrack("en", "en");

    const int32_t copyId = p.duplicateSequence(5, "Copy");
    QVERIFY(copyId > 0);
    QCOMPARE(p.duplicateSequence(4242, "x"), 0);
    const Sequence& s = p.sequences.last();
    QCOMPARE(s.id, copyId);
    QCOMPARE(s.name, QStringLiteral("Copy"));
    QSet<int32_t> oldIds {1, 2, 3, 4, picture.id, sound.id, title.id, orphan.id, picture.link};
    for (const Track& t : s.tracks)
        QVERIFY(!oldIds.contains(t.id));
    const Clip& np = s.clips.at(0);
    const Clip& nt = s.clips.at(1);
    const Clip& no = s.clips.at(2);
    const Clip& ns = s.clips.at(3);
    QVERIFY(!oldIds.contains(np.id) && !oldIds.contains(ns.id));
    QCOMPARE(np.link, ns.link);
    QVERIFY(np.link != picture.link && np.link != 0);
    QCOMPARE(np.link, np.id + 1); // taken right after the first member's id
    QCOMPARE(nt.parent, np.id);
    QCOMPARE(no.parent, 0);
    // A clip follows its track by position: track 1 is first in the original, so the copy lies on
    // the first copied track, and a clip of track 3 on the third.
    QCOMPARE(np.track, s.tracks.at(0).id);
    QCOMPARE(ns.track, s.tracks.at(2).id);
    QCOMPARE(s.markers, p.markers);
    QCOMPARE(s.buses, p.buses);
    QCOMPARE(s.subtitles, p.subtitles);
}

void TestSequences::rename()
{
    Project p;
    const int32_t b = p.addSequence("B", false);
    // The name is trimmed before it is used and is kept in two places, the sequence and its media
    // entry, which have to change together.
    QVERIFY(p.renameSequence(b, "  New name  "));
    QCOMPARE(p.sequences.first().name, QStringLiteral("New name"));
    QCOMPARE(p.media.at(1).title, QStringLiteral("New name"));
    const Project before = p;
    // Blank text is empty once trimmed and is refused with no partial change.
    QVERIFY(!p.renameSequence(b, "   "));
    QCOMPARE(p, before);
    QVERIFY(p.renameSequence(5, "Main"));
    QCOMPARE(p.sequenceName, QStringLiteral("Main"));
    QVERIFY(!p.renameSequence(999, "x"));
}

void TestSequences::removeSequenceRemovesNestedClips()
{
    Project p;
    const int32_t b = p.addSequence("B", false);
    const int32_t c = p.addSequence("C", false);
    nest(p, b);                              // the open sequence uses B
    p.clips.last().link = 500;
    p.clips.append(makeClip(p.takeId(), p.sequenceMedia(b), 3, 0, 10)); // its sound
    p.clips.last().link = 500;
    // nest() writes into the open sequence, so C is opened to get its clip and closed again. The
    // removal then has to clean a stored body as well as the open one.
    QVERIFY(p.openSequence(c));
    nest(p, b);                              // C uses B
    QVERIFY(p.openSequence(5));

    QVERIFY(!p.removeSequence(5));
    QVERIFY(p.removeSequence(b));
    QVERIFY(p.clips.isEmpty());
    for (const Sequence& s : std::as_const(p.sequences)) {
        QVERIFY(s.id != b);
        QVERIFY(s.clips.isEmpty());
    }
    for (const Media& m : std::as_const(p.media))
        QVERIFY(m.sequence != b);
    QVERIFY(!p.removeSequence(b));
}

void TestSequences::removeTrack()
{
    Project p;
    p.clips.append(makeClip(50, 0, 3, 0, 10));
    QVERIFY(!p.removeTrack(3, false)); // has clips
    p.track(3)->locked = true;
    QVERIFY(!p.removeTrack(3, true)); // the lock keeps its clips
    QCOMPARE(p.clips.size(), 1);
    p.track(3)->locked = false;
    QVERIFY(p.removeTrack(3, true));
    QVERIFY(p.clips.isEmpty());
    // Track 3 is gone by now, which makes 4 the only audio track.
    QVERIFY(!p.removeTrack(4, true)); // the last audio track stays
    QVERIFY(!p.removeTrack(77, true));
    QVERIFY(p.removeTrack(2, false));
    QCOMPARE(p.tracks.size(), 2);
}

void TestSequences::nests()
{
    Project p;
    const int32_t a = 5;
    const int32_t b = p.addSequence("B", false);
    const int32_t c = p.addSequence("C", false);
    nest(p, b); // A holds B
    QVERIFY(p.openSequence(b));
    nest(p, c); // B holds C
    QVERIFY(p.openSequence(a));
    QVERIFY(p.nests(a, b));
    QVERIFY(!p.nests(b, a));
    QVERIFY(p.nests(a, c));
    QVERIFY(p.nests(c, c));
    QVERIFY(!p.nests(c, a));
}

void TestSequences::angleCountAndProjectForSequence()
{
    Project p;
    const int32_t m = p.addSequence("Cams", true);
    QVERIFY(p.openSequence(m));
    p.addTrack(0); // three video tracks
    QVERIFY(p.openSequence(5));
    const int32_t mediaId = p.sequenceMedia(m);
    QCOMPARE(p.angleCount(mediaId), 3);
    QCOMPARE(p.angleCount(p.sequenceMedia(5)), 0);
    QCOMPARE(p.angleCount(9999), 0);

    // The angle is a zero-based index into the video tracks: with 1 of three, the first and third
    // are muted. A negative angle mutes nothing, and one past the end mutes every video track.
    const Project one = projectForSequence(p, m, 1);
    QCOMPARE(p.sequenceId, 5); // input unchanged
    QCOMPARE(one.sequenceId, m);
    const QList<int32_t> video = one.trackIds(0);
    QVERIFY(one.track(video.at(0))->muted);
    QVERIFY(!one.track(video.at(1))->muted);
    QVERIFY(one.track(video.at(2))->muted);
    const Project none = projectForSequence(p, m, -1);
    for (const Track& t : none.tracks)
        QVERIFY(!t.muted);
    const Project past = projectForSequence(p, m, 7);
    for (int32_t id : past.trackIds(0))
        QVERIFY(past.track(id)->muted);
}

void TestSequences::sequenceLength()
{
    Project p;
    const int32_t b = p.addSequence("B", false);
    // B's first track has id 7, and the clip covers frames 10 to 39. The length is the end of the
    // last clip, 40, so the gap at the start counts.
    p.sequences.first().clips.append(makeClip(80, 0, 7, 10, 30));
    QCOMPARE(p.sequenceLength(b), 40);
    QCOMPARE(p.sequenceLength(5), 0);
    QCOMPARE(p.sequenceLength(999), 0);
    Media m;
    // This entry is never added to the project; its length comes from the sequence it names.
    m.generator = "sequence";
    m.sequence = b;
    QCOMPARE(p.mediaFrames(m), 40);
}

QTEST_GUILESS_MAIN(TestSequences)
#include "tst_sequences.moc"
