// The rundown's operations on a project: lengths, clock, segments, timing,
// broadcast clips, laying out and copying a segment.
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/broadcast/rundown.h"

#include <QTest>

using namespace editor;

namespace {

// A sequence of 0 ties the story to no sequence of its own, so its length is looked for among the
// segments of the open one.
RundownItem story(const QString &slug, qint64 planned, int sequence = 0)
{
    RundownItem s;
    s.slug = slug;
    s.planned = planned;
    s.sequence = sequence;
    return s;
}

// A project whose open sequence is 300 frames long.
Project filled()
{
    Project p;
    // The numbers are the overlay kind, the start frame and the length. The clip is what gives the
    // sequence its end at frame 300, which the segment tests rely on.
    addBroadcastClip(p, 4, 0, 300, p.trackIds(0).first(), QStringLiteral("x"));
    return p;
}

} // namespace

// Each test builds its own Project, so the tests share no state and can run in any order.
class TstRundown : public QObject
{
    Q_OBJECT

private slots:
    void lengths_data();
    void lengths();
    void clock_data();
    void clock();
    void segments_data();
    void segments();
    void slugFindsItsSegment();
    void timing();
    void broadcastClips();
    void layOutOneSequence();
    void layOutPerStory();
    void segmentCopy();
};

// The expected value is in frames, and -1 means that the text was refused.
void TstRundown::lengths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("frames");
    // QTest checks each value against its column's type, so the frames need the qint64 cast; a
    // plain int would be rejected.
    QTest::newRow("M:SS") << "1:30" << 25 << qint64(2250);
    QTest::newRow("semicolon") << "1;30" << 25 << qint64(2250);
    // 3 min 5 s is 185 s, times 25 is 4625. The closing quote is optional, as the next row shows.
    QTest::newRow("minutes and quote") << "3'05\"" << 25 << qint64(4625);
    QTest::newRow("spaced quote") << "3 ' 5" << 25 << qint64(4625);
    QTest::newRow("seconds") << "90" << 25 << qint64(2250);
    // 0.5 x 25 = 12.5 frames, rounded up to 13.
    QTest::newRow("half a second rounds away") << "0.5" << 25 << qint64(13);
    QTest::newRow("H:MM:SS") << "1:02:03" << 25 << qint64(93075);
    // With four parts the last one is frames, not seconds: 60 x 25 + 12 = 1512.
    QTest::newRow("timecode") << "00:01:00:12" << 25 << qint64(1512);
    QTest::newRow("negative part") << "1:-5" << 25 << qint64(-1);
    QTest::newRow("words") << "abc" << 25 << qint64(-1);
    QTest::newRow("empty") << "" << 25 << qint64(-1);
    QTest::newRow("five parts") << "1:2:3:4:5" << 25 << qint64(-1);
    QTest::newRow("no rate") << "1:30" << 0 << qint64(-1);
    QTest::newRow("beyond 64 bits") << "99999999999999999999999" << 25 << qint64(-1);
    // The overflow must also be caught when the large number is the minutes part, not just a bare
    // count of seconds.
    QTest::newRow("beyond 64 bits as minutes") << "99999999999999999999'00" << 25 << qint64(-1);
    // Qt's number parsing accepts "inf" as a value, so infinity has to be refused explicitly.
    QTest::newRow("infinite") << "inf" << 25 << qint64(-1);
}

void TstRundown::lengths()
{
    QFETCH(QString, text);
    QFETCH(int, fps);
    QTEST(parseRundownLength(text, fps), "frames");
}

void TstRundown::clock_data()
{
    QTest::addColumn<QString>("onAir");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("clock");
    // 1500 frames are 60 s, which carries 23:59:30 over midnight to 00:00:30.
    QTest::newRow("past midnight") << "23:59:30" << qint64(1500) << "00:00:30";
    QTest::newRow("part seconds drop") << "19:00:00" << qint64(24) << "19:00:00";
    // Three whole days and one second: the days fall away and only the second shows.
    QTest::newRow("a long way on") << "19:00:00" << qint64(25) * 86400 * 3 + 25 << "19:00:01";
    QTest::newRow("empty") << "" << qint64(0) << "";
    QTest::newRow("not a time") << "7pm" << qint64(0) << "";
}

void TstRundown::clock()
{
    QFETCH(QString, onAir);
    QFETCH(qint64, offset);
    Rundown r;
    r.onAir = onAir;
    QTEST(rundownClock(r, offset, 25), "clock");
}

// The last segment ends at the Out mark or at the end of the content, whichever comes first.
void TstRundown::segments_data()
{
    QTest::addColumn<qint64>("out");
    QTest::addColumn<qint64>("lastEnd");
    QTest::newRow("no Out mark") << qint64(-1) << qint64(300);
    QTest::newRow("Out inside") << qint64(250) << qint64(250);
    QTest::newRow("Out beyond the end") << qint64(500) << qint64(300);
}

void TstRundown::segments()
{
    QFETCH(qint64, out);
    QFETCH(qint64, lastEnd);
    Project p = filled();
    // The markers are added out of order on purpose: segments must come back sorted by frame. The
    // unnamed one at 40 is called by its place, "Segment 1", and the frames before it belong to no
    // segment.
    p.addMarker(100, QStringLiteral("A"));
    p.addMarker(40, QString());
    p.markOut = out;
    const QList<Segment> s = sequenceSegments(p, p.sequenceId);
    QCOMPARE(s.size(), 2);
    QCOMPARE(s.at(0), (Segment{QStringLiteral("Segment 1"), 40, 100}));
    QCOMPARE(s.at(1), (Segment{QStringLiteral("A"), 100, lastEnd}));
    // An id that no sequence has gives an empty result, not the segments of the open sequence.
    QVERIFY(sequenceSegments(p, 9999).isEmpty());
    QVERIFY(!sequenceMarks(p, 9999).found);
}

void TstRundown::slugFindsItsSegment()
{
    Project p = filled();
    p.addMarker(0, QStringLiteral("Evening Headlines"));
    p.addMarker(120, QStringLiteral("Weather"));
    // Letter case and extra spaces do not matter when a slug is matched to a marker. The segment
    // runs from 0 to the next marker at 120.
    QCOMPARE(editedLength(p, story(QStringLiteral("  EVENING   headlines "), 0)), qint64(120));
    QCOMPARE(editedLength(p, story(QStringLiteral("Sport"), 0)), qint64(-1));
    // A story that points to an unknown sequence has no edited length either.
    QCOMPARE(editedLength(p, story(QStringLiteral("Sport"), 0, 4242)), qint64(-1));
}

// Story A has no segment, so its planned 1500 is used; B has one of 2500 frames, which replaces
// its planned 2250. The used total is therefore 4000 against a planned 3750.
void TstRundown::timing()
{
    Project p;
    const int id = p.addSequence(QStringLiteral("Second"), false);
    p.openSequence(id);
    addBroadcastClip(p, 14, 0, 2500, p.trackIds(0).first(), QStringLiteral("B"));
    p.addMarker(0, QStringLiteral("B"));
    p.rundown.items = {story(QStringLiteral("A"), 1500), story(QStringLiteral("B"), 2250)};
    const RundownTimings t = rundownTimings(p);
    QCOMPARE(t.stories.size(), 2);
    QCOMPARE(t.stories.at(0).edited, qint64(-1));
    QCOMPARE(t.stories.at(0).used, qint64(1500));
    QCOMPARE(t.stories.at(1).used, qint64(2500));
    QCOMPARE(t.stories.at(0).start, qint64(0));
    QCOMPARE(t.stories.at(1).start, qint64(1500));
    QCOMPARE(t.plannedTotal, qint64(3750));
    QCOMPARE(t.usedTotal, qint64(4000));
    QCOMPARE(t.target, qint64(3750));
    // Back times count down from the target: B must start at 3750 - 2500 = 1250 and A at 1250 -
    // 1500 = -250. A negative value means the show runs over.
    QCOMPARE(t.stories.at(0).backTime, qint64(-250));
    QCOMPARE(t.stories.at(1).backTime, qint64(1250));
    p.rundown.target = 5000;
    QCOMPARE(rundownTimings(p).target, qint64(5000));
}

void TstRundown::broadcastClips()
{
    Project p;
    const int media = broadcastMedia(p);
    // A second call returns the same id, so all broadcast clips of a project share one media
    // entry.
    QCOMPARE(broadcastMedia(p), media);
    const Media *m = p.mediaById(media);
    QVERIFY(m);
    QVERIFY(m->hasVideo && m->still && !m->hasAudio && m->path.isEmpty());
    const int track = p.trackIds(0).first();
    // A length of 0 is raised to one frame.
    const int a = addBroadcastClip(p, 4, 10, 0, track, QStringLiteral("Name"));
    QVERIFY(a);
    QCOMPARE(p.clip(a)->length, 1);
    const int slate = addBroadcastClip(p, 8, 100, 750, track, QString());
    QCOMPARE(p.clip(slate)->fx->overlay, 8);
    QCOMPARE(p.clip(slate)->fx->text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Clock: JORV/0001/030"));
    // An unknown track adds nothing and returns 0, which is why a true id is enough to prove
    // success above.
    QCOMPARE(addBroadcastClip(p, 4, 0, 10, 987654, QString()), 0);
}

void TstRundown::layOutOneSequence()
{
    Project p;
    p.rundown.title = QStringLiteral("Evening news");
    p.rundown.items = {story(QStringLiteral("Headlines"), 750), story(QStringLiteral("Short"), 0)};
    p.rundown.items[0].kind = QStringLiteral("VO");
    // Only the first line of the notes goes into the clip's text, after the slug and the kind.
    p.rundown.items[0].notes = QStringLiteral("Anchor reads\nsecond line");
    const int id = layOutRundown(p, false);
    QCOMPARE(p.sequenceId, id);
    QCOMPARE(p.sequenceName, QStringLiteral("Evening news"));
    QCOMPARE(p.markers.size(), 2);
    QCOMPARE(p.markers.at(1).frame, 750);
    QCOMPARE(p.markIn, 0);
    QCOMPARE(p.markOut, 775); // the empty story gets a second
    QCOMPARE(p.clips.size(), 2);
    QCOMPARE(p.clips.at(0).fx->overlay, 14);
    QCOMPARE(p.clips.at(0).fx->text, QStringLiteral("Headlines\nVO\nAnchor reads"));
    for (const RundownItem &s : p.rundown.items)
        QCOMPARE(s.sequence, id);
    Project empty;
    // Without a title the sequence is named "Rundown", and without stories the Out mark stays at
    // 0.
    empty.rundown.title.clear();
    layOutRundown(empty, false);
    QCOMPARE(empty.sequenceName, QStringLiteral("Rundown"));
    QCOMPARE(empty.markOut, 0);
}

void TstRundown::layOutPerStory()
{
    Project p;
    const int start = p.sequenceId;
    p.rundown.items = {story(QStringLiteral("Headlines"), 750), story(QStringLiteral("Sport"), 500),
                       story(QStringLiteral("Weather"), 250)};
    // Each story gets its own sequence, named by its two-digit place and its slug. The first new
    // one is opened and returned.
    const int first = layOutRundown(p, true);
    QCOMPARE(p.sequenceId, first);
    QCOMPARE(p.sequenceName, QStringLiteral("01 Headlines"));
    QCOMPARE(p.markOut, 750);
    QCOMPARE(p.sequenceNameOf(p.rundown.items.at(2).sequence), QStringLiteral("03 Weather"));
    // Every story has its sequence now: nothing changes the second time.
    p.openSequence(start);
    const Project before = p;
    // With nothing left to lay out, the open sequence stays open and its id is returned.
    QCOMPARE(layOutRundown(p, true), start);
    QCOMPARE(p.sequences.size(), before.sequences.size());
}

void TstRundown::segmentCopy()
{
    Project p = filled();
    // Starts at frame 300 on the second track, outside the range copied below, so it must not
    // appear in the copy.
    addBroadcastClip(p, 2, 300, 100, p.trackIds(0).at(1), QStringLiteral("later"));
    p.addMarker(50, QStringLiteral("before"));
    p.addMarker(100, QStringLiteral("in"));
    // The pair at 249 and 250 tests the end of the range, which is exclusive: 249 becomes 149 in
    // the copy and 250 is left out.
    p.addMarker(249, QStringLiteral("last"));
    p.addMarker(250, QStringLiteral("after"));
    p.markIn = 10;
    p.markOut = 350;
    const int original = p.sequenceId;
    // A range that ends before it starts returns 0 and leaves the open sequence as it was.
    QCOMPARE(segmentToSequence(p, 250, 100, QStringLiteral("No")), 0);
    QCOMPARE(p.sequenceId, original);
    const int id = segmentToSequence(p, 100, 250, QStringLiteral("Copy"));
    QVERIFY(id);
    QCOMPARE(p.sequenceId, id);
    QCOMPARE(p.clips.size(), 1);
    QCOMPARE(p.clips.first().start, 0);
    // The 300-frame clip is cut at both ends to 250 - 100 = 150 frames and moved to start at 0.
    QCOMPARE(p.clips.first().length, 150);
    QCOMPARE(p.markers.size(), 2);
    QCOMPARE(p.markers.at(0).frame, 0);
    QCOMPARE(p.markers.at(1).frame, 149);
    // The original's In and Out marks are not carried over; -1 means no mark.
    QCOMPARE(p.markIn, -1);
    QCOMPARE(p.markOut, -1);
}

QTEST_GUILESS_MAIN(TstRundown)
#include "tst_rundownops.moc"
