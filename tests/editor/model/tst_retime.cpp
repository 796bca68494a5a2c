/*
 * Checks the edits that change how fast a clip plays: speed, speed ramp, stretching to a length,
 * and freezing a frame. Each test lays out a few clips, runs one edit and compares the whole
 * timeline as the text made by cut(), so a clip that moved by mistake shows up as well. In that
 * text a clip is its track, start and end frames, the source frame after the @, then x and the
 * speed if it is not 1, and r when reversed.
 */
#include "tst_editsfixture.h"

#include <QTest>

using namespace editor;
using namespace edits;

namespace {

// A 1000-frame file (6); on V1 a 100-frame clip X @100 (7) followed directly by Y (8).
Project clipThenNext()
{
    Project p;
    const int32_t f = addFile(p, 1000);
    put(p, f, V1, 0, 100, 100);
    put(p, f, V1, 100, 50, 0);
    return p;
}

// These ids follow from the order of calls in clipThenNext(): the file takes 6, then the two clips
// take 7 and 8. Taking another id in between would shift them.
constexpr int32_t X = 7, Y = 8;

} // namespace

class TestRetime : public QObject {
    Q_OBJECT
private slots:
    void speed_data();
    void speed();
    void speedRoundTrip();
    void rippleLimitedByRoom();
    void ramp_data();
    void ramp();
    void rateStretch_data();
    void rateStretch();
    void freezeFrame_data();
    void freezeFrame();
};

// X covers 100 source frames, and its length is that divided by the speed: 50 frames at 2, 200 at
// 0.5. With ripple, Y moves along with X's end; without it Y stays at 100 and X cannot grow past
// it. Speeds are limited to 0.1 through 10. A still or a locked track leaves everything as it was.
void TestRetime::speed_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("ripple");
    QTest::addColumn<Edit>("setup");
    QTest::addColumn<QString>("expected");
    const Edit none = [](Project&) {};
    QTest::newRow("faster with ripple") << 2.0 << true << none << "V1:0-50@100x2 V1:50-100@0";
    QTest::newRow("faster leaves a gap") << 2.0 << false << none << "V1:0-50@100x2 V1:100-150@0";
    QTest::newRow("slower stops at the next clip") << 0.5 << false << none << "V1:0-100@100x0.5 V1:100-150@0";
    QTest::newRow("slower with ripple") << 0.5 << true << none << "V1:0-200@100x0.5 V1:200-250@0";
    QTest::newRow("above the range") << 20.0 << true << none << "V1:0-10@100x10 V1:10-60@0";
    QTest::newRow("below the range") << 0.01 << true << none << "V1:0-1000@100x0.1 V1:1000-1050@0";
    QTest::newRow("locked track") << 2.0 << true << Edit([](Project& p) { lock(p, V1); })
                                  << "V1:0-100@100 V1:100-150@0";
    QTest::newRow("still") << 2.0 << true << Edit([](Project& p) { p.clip(X)->media = addStill(p); })
                           << "V1:0-100@100 V1:100-150@0";
}

void TestRetime::speed()
{
    QFETCH(double, speed);
    QFETCH(bool, ripple);
    QFETCH(Edit, setup);
    QFETCH(QString, expected);
    Project p = clipThenNext();
    setup(p);
    p.setClipSpeed({X}, speed, false, ripple);
    QCOMPARE(cut(p), expected);
    // The list of ripple tracks must be empty again once the edit returns.
    QVERIFY(p.rippleTracks.isEmpty());
}

void TestRetime::speedRoundTrip()
{
    Project p = clipThenNext();
    p.setClipSpeed({X}, 2, false, true);
    // Ten frames into the clip at double speed is 20 source frames past the start at 100. At half
    // speed it is 5, hence 105 below.
    QCOMPARE(p.clip(X)->sourceFrameAt(10), 120.0);
    p.setClipSpeed({X}, 0.5, false, true);
    QCOMPARE(cut(p), QStringLiteral("V1:0-200@100x0.5 V1:200-250@0"));
    QCOMPARE(p.clip(X)->sourceFrameAt(10), 105.0);
    p.setClipSpeed({X}, 1, true, true);
    QCOMPARE(cut(p), QStringLiteral("V1:0-100@100r V1:100-150@0"));
    // Reversed, the clip starts on the last frame of its range, 199, and ends on the first, 100.
    QCOMPARE(p.clip(X)->sourceFrameAt(0), 199.0);
    QCOMPARE(p.clip(X)->sourceFrameAt(99), 100.0);
}

// X gets 50 frames shorter, but the sound track has a gap of just 20, from 90 to 110. All ripple
// tracks move by the same amount to stay in step, so Y goes from 100 to 80 and the marker from 120
// to 100.
void TestRetime::rippleLimitedByRoom()
{
    Project p = clipThenNext();
    const int32_t f = 6;
    put(p, f, A1, 0, 90);
    put(p, f, A1, 110, 10); // 20 frames of room on the sound track
    p.addMarker(120, QString());
    p.setClipSpeed({X}, 2, false, true);
    QCOMPARE(cut(p), QStringLiteral("V1:0-50@100x2 V1:80-130@0 A1:0-90@0 A1:90-100@0"));
    QCOMPARE(markerFrames(p), QStringLiteral("100"));

    // Nothing after the clip on any ripple track: nothing moves, markers neither.
    Project q;
    put(q, addFile(q, 1000), V1, 0, 100);
    q.addMarker(150, QString());
    q.setClipSpeed({q.clips.at(0).id}, 2, false, true);
    QCOMPARE(markerFrames(q), QStringLiteral("150"));
}

// The new length is 100 source frames divided by the average speed: 33 at a constant 3, and 18 for
// a line from 1 to 10, which averages 5.5. Points are limited to positions 0 through 1 and speeds
// up to 10, then sorted by position.
void TestRetime::ramp_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QList<QPointF>>("stored");
    QTest::newRow("one point") << QList<QPointF>({{0.5, 3}}) << "V1:0-33@100x3 V1:33-83@0" << QList<QPointF>({{0.5, 3}});
    QTest::newRow("linear, clamped and sorted") << QList<QPointF>({{2, 30}, {-1, 1}})
                                                << "V1:0-18@100x5.5 V1:18-68@0" << QList<QPointF>({{0, 1}, {1, 10}});
    QTest::newRow("no points clears the ramp") << QList<QPointF>() << "V1:0-100@100 V1:100-150@0" << QList<QPointF>();
}

void TestRetime::ramp()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QString, expected);
    QFETCH(QList<QPointF>, stored);
    Project p = clipThenNext();
    // A ramp is already in place, so each row has to replace or clear one. The expected lengths
    // still count from X's 100 frames, not from the 200 this ramp would play.
    p.clip(X)->ramp = {{0, 2}, {1, 2}};
    p.setClipRamp(X, points, true);
    QCOMPARE(cut(p), expected);
    QCOMPARE(p.clip(X)->ramp, stored);
    // The ramp keeps the source range the clip spans.
    if (!stored.isEmpty())
        QVERIFY(qAbs(p.clip(X)->rampIntegral(1) * double(p.clip(X)->length) - 100) < 2);
    // An id that belongs to no clip changes nothing.
    p.setClipRamp(999, points, true);
    QCOMPARE(cut(p), expected);
}

// The speed follows from the length asked for, so 50 frames give speed 2. With X cut to 10 frames,
// the limits of 0.1 and 10 allow lengths from 1 to 100, whatever is asked.
void TestRetime::rateStretch_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<Edit>("setup");
    QTest::addColumn<QString>("expected");
    const Edit none = [](Project&) {};
    const Edit tenFrames = [](Project& p) { p.clip(X)->length = 10; };
    QTest::newRow("longer up to the next clip") << qint64(200) << none << "V1:0-100@100 V1:100-150@0";
    QTest::newRow("shorter") << qint64(50) << none << "V1:0-50@100x2 V1:100-150@0";
    QTest::newRow("at most ten times slower") << qint64(1000) << tenFrames << "V1:0-100@100x0.1 V1:100-150@0";
    QTest::newRow("at least one frame") << qint64(0) << tenFrames << "V1:0-1@100x10 V1:100-150@0";
    QTest::newRow("still is refused") << qint64(50) << Edit([](Project& p) { p.clip(X)->media = addStill(p); })
                                      << "V1:0-100@100 V1:100-150@0";
    QTest::newRow("locked track is refused") << qint64(50) << Edit([](Project& p) { lock(p, V1); })
                                             << "V1:0-100@100 V1:100-150@0";
    // The linked sound's shortest length (120 frames at speed 10) would carry the
    // picture past its 100 frames of room into Y.
    QTest::newRow("linked clip would run into the next") << qint64(150) << Edit([](Project& p) {
        const int32_t l = p.takeId();
        p.clip(X)->link = l;
        const int32_t s = put(p, 6, A1, 0, 120, 0, l);
        p.clip(s)->speed = 10;
    }) << "V1:0-100@100 V1:100-150@0 A1:0-120@0x10";
}

void TestRetime::rateStretch()
{
    QFETCH(qint64, length);
    QFETCH(Edit, setup);
    QFETCH(QString, expected);
    Project p = clipThenNext();
    setup(p);
    p.rateStretch(X, length, true);
    QCOMPARE(cut(p), expected);

    // 150 frames stretched to 200 and back to 75 keep their 150 source frames.
    Project q;
    const int32_t id = put(q, addFile(q, 1000), V1, 0, 150);
    q.rateStretch(id, 200, false);
    QCOMPARE(q.clip(id)->speed, 0.75);
    QCOMPARE(q.clip(id)->sourceLength(), 150);
    q.rateStretch(id, 75, false);
    QCOMPARE(q.clip(id)->speed, 2.0);
}

// At frame 40 the clip is split, the still takes 40 to 90, and the rest resumes at source frame
// 140. The linked sound is split and moved as well, which leaves a gap under the still. The end is
// exclusive: 199 is the last frame of the clip and 200 is already outside.
void TestRetime::freezeFrame_data()
{
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("inside") << qint64(40) << qint64(50) << false
                            << "V1:0-40@100 V1:40-90@0 V1:90-250@140 A1:0-40@100 A1:90-250@140";
    QTest::newRow("last frame") << qint64(199) << qint64(1) << false
                                << "V1:0-199@100 V1:199-200@0 V1:200-201@299 A1:0-199@100 A1:200-201@299";
    QTest::newRow("after the clip") << qint64(200) << qint64(10) << false << "V1:0-200@100 A1:0-200@100";
    QTest::newRow("no length") << qint64(40) << qint64(0) << false << "V1:0-200@100 A1:0-200@100";
    QTest::newRow("locked track") << qint64(40) << qint64(50) << true << "V1:0-200@100 A1:0-200@100";
}

void TestRetime::freezeFrame()
{
    QFETCH(qint64, frame);
    QFETCH(qint64, length);
    QFETCH(bool, locked);
    QFETCH(QString, expected);
    Project p;
    const int32_t f = addFile(p, 1000);
    const int32_t l = p.takeId();
    const int32_t id = put(p, f, V1, 0, 200, 100, l);
    put(p, f, A1, 0, 200, 100, l);
    const int32_t still = addStill(p);
    if (locked)
        lock(p, V1);
    const QList<int32_t> made = p.insertFreezeFrame(id, frame, still, length);
    QCOMPARE(cut(p), expected);
    QCOMPARE(made.isEmpty(), expected == QStringLiteral("V1:0-200@100 A1:0-200@100"));
    if (!made.isEmpty()) {
        QCOMPARE(p.clip(made.first())->media, still);
        // The still's clip comes first in the returned list although it took its id last, after
        // the pieces of the split.
        QCOMPARE(made.first(), p.nextId - 1);
    }
    // In the row without a length, frame 40 is still inside the clip and 10 is a valid length, so
    // the unknown media 999 alone causes the refusal.
    QVERIFY(p.insertFreezeFrame(id, frame, 999, 10).isEmpty());
}

QTEST_GUILESS_MAIN(TestRetime)
#include "tst_retime.moc"
