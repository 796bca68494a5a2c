/*
 * Checks how a clip maps timeline frames to source frames under speed, reverse and a speed ramp,
 * how markers are placed on a clip, and how timecode text becomes seconds. The timing tests set
 * fields on a bare Clip and compare exact numbers, so no project is needed there. The marker tests
 * put a clip with a fixed id into a default Project and go through addClipMarker, which depends on
 * the same mapping. Table-driven tests come in pairs, where the function ending in _data fills the
 * rows that the other one fetches by column name.
 */
#include "editor/model/project.h"

#include <QTest>

#include <cmath>

using namespace editor;

class TestClipTiming : public QObject {
    Q_OBJECT
private slots:
    void sourceLength_data();
    void sourceLength();
    void sourceFrameForward();
    void sourceFrameReversed();
    void reversedRampUsesPlainSpeed();
    void speedAt();
    void rampIntegral();
    void isRetimed();
    void clipMarker();
    void clipMarkerReversed();
    void timecode_data();
    void timecode();
};

void TestClipTiming::sourceLength_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("expected");
    // 1 * 0.1 rounds to 0, but a clip always covers at least one source frame, hence 1.
    QTest::newRow("slow one frame") << qint64(1) << 0.1 << qint64(1);
    QTest::newRow("normal") << qint64(100) << 1.0 << qint64(100);
    // 5 * 0.5 is 2.5, which rounds away from zero to 3.
    QTest::newRow("half rounds away") << qint64(5) << 0.5 << qint64(3);
    QTest::newRow("double") << qint64(10) << 2.0 << qint64(20);
    // A speed that is not a number falls back to the one-frame minimum instead of reaching an
    // integer conversion.
    QTest::newRow("nan") << qint64(10) << std::nan("") << qint64(1);
}

void TestClipTiming::sourceLength()
{
    QFETCH(qint64, length);
    QFETCH(double, speed);
    QFETCH(qint64, expected);
    Clip c;
    c.length = length;
    c.speed = speed;
    QCOMPARE(c.sourceLength(), expected);
}

void TestClipTiming::sourceFrameForward()
{
    Clip c;
    c.start = 100;
    c.length = 50;
    c.in = 10;
    c.speed = 2;
    QCOMPARE(c.sourceFrameAt(100), 10.0);
    // Fractional timeline positions are kept, not rounded: 10 + (110.5 - 100) * 2 = 31.
    QCOMPARE(c.sourceFrameAt(110.5), 31.0);
}

void TestClipTiming::sourceFrameReversed()
{
    Clip c;
    c.start = 0;
    c.length = 10;
    c.in = 100;
    c.reverse = true;
    // A reversed clip starts on its last source frame: in + source length - 1, here 100 + 10 - 1 =
    // 109, and counts down from there.
    QCOMPARE(c.sourceFrameAt(0), 109.0);
    QCOMPARE(c.sourceFrameAt(9), 100.0);
    QCOMPARE(c.sourceFrameAt(20), 100.0); // never below in
}

void TestClipTiming::reversedRampUsesPlainSpeed()
{
    Clip c;
    c.length = 10;
    c.in = 0;
    c.speed = 1;
    c.reverse = true;
    c.ramp = {{0, 2}, {1, 2}};
    // source length 10 from the plain speed; offset from the ramp (2 per frame)
    QCOMPARE(c.sourceFrameAt(0), 9.0);
    // The ramp advances 2 source frames per timeline frame, so frame 2 lies 4 below the first one:
    // 9 - 4 = 5.
    QCOMPARE(c.sourceFrameAt(2), 5.0);
}

void TestClipTiming::speedAt()
{
    Clip c;
    c.speed = 1.5;
    QCOMPARE(c.speedAt(0.3), 1.5);
    // Ramp points are pairs of position within the clip, from 0 to 1, and speed. Between points
    // the speed is linear, and outside them the nearest end point holds: 0.4 is halfway from 0.2
    // to 0.6, giving 2 between speeds 1 and 3.
    c.ramp = {{0.2, 1}, {0.6, 3}, {0.6 + 1e-10, 5}, {1.0, 2}};
    QCOMPARE(c.speedAt(0.0), 1.0);
    QCOMPARE(c.speedAt(0.4), 2.0);
    QCOMPARE(c.speedAt(0.6 + 5e-11), 5.0); // points closer than 1e-9: the later speed
    QCOMPARE(c.speedAt(2.0), 2.0);
}

void TestClipTiming::rampIntegral()
{
    Clip c;
    c.ramp = {{0, 1}, {1, 3}};
    QCOMPARE(c.rampIntegral(-1), 0.0);
    QCOMPARE(c.rampIntegral(1), 2.0);
    QCOMPARE(c.rampIntegral(5), c.rampIntegral(1));
    // The speed here is 1 + 2x, so its integral up to x is x + x * x, and at 0.5 that is 0.75.
    QVERIFY(std::abs(c.rampIntegral(0.5) - 0.75) < 1e-12);
    c.start = 0;
    c.length = 100;
    // The integral runs over the clip's relative length, so it is scaled by length to get source
    // frames: 2.0 * 100 = 200.
    QVERIFY(std::abs(c.sourceFrameAt(100) - 200.0) < 1e-9);
}

void TestClipTiming::isRetimed()
{
    Clip c;
    QVERIFY(!c.isRetimed());
    c.speed = std::nan("");
    QVERIFY(c.isRetimed());
    c.speed = 1;
    c.reverse = true;
    QVERIFY(c.isRetimed());
    c.reverse = false;
    // Having a ramp is enough, even one whose only point has speed 1.
    c.ramp = {{0.5, 1}};
    QVERIFY(c.isRetimed());
}

void TestClipTiming::clipMarker()
{
    Project p;
    Clip c;
    c.id = 50;
    c.track = 1;
    c.start = 10;
    c.length = 10;
    c.in = 3;
    p.clips.append(c);
    // The clip covers timeline frames 10 to 19. Frame 20 is its exclusive end and is refused.
    QVERIFY(!p.addClipMarker(50, 20, "end"));
    QVERIFY(!p.addClipMarker(51, 12, "none"));
    QVERIFY(p.addClipMarker(50, 12, "first"));
    QVERIFY(p.addClipMarker(50, 11, "earlier"));
    // A marker on an occupied frame replaces the one there, so the list stays at two entries and
    // "first" gives way to "second".
    QVERIFY(p.addClipMarker(50, 12, "second"));
    const QList<Marker>& m = p.clip(50)->markers;
    QCOMPARE(m.size(), 2);
    // Markers are stored as source frames and kept in order: timeline 11 becomes 3 + 1 = 4 and
    // comes before timeline 12, which becomes 5, although it was added later.
    QCOMPARE(m.at(0).frame, 4);
    QCOMPARE(m.at(1).frame, 5);
    QCOMPARE(m.at(1).name, QStringLiteral("second"));

    p.track(1)->locked = true;
    QVERIFY(!p.addClipMarker(50, 13, "locked"));
    QCOMPARE(p.clip(50)->markers.size(), 2);
}

void TestClipTiming::clipMarkerReversed()
{
    Project p;
    Clip c;
    c.id = 50;
    c.track = 1;
    c.length = 10;
    c.in = 100;
    c.reverse = true;
    p.clips.append(c);
    QVERIFY(p.addClipMarker(50, 0, "a"));
    QVERIFY(p.addClipMarker(50, 9, "b"));
    // The list is ordered by source frame, not by timeline position or by the order of adding.
    QCOMPARE(p.clip(50)->markers.at(0).frame, 100);
    QCOMPARE(p.clip(50)->markers.at(1).frame, 109);
}

void TestClipTiming::timecode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("fps");
    QTest::addColumn<double>("expected");
    QTest::newRow("one second") << "00:00:01:00" << 25.0 << 1.0;
    // Drop-frame counting skips two numbers at this minute: 60 * 30 + 2 - 2 = 1800 real frames,
    // divided by the true rate.
    QTest::newRow("drop frame") << "00;01;00;02" << 29.97 << 1800.0 / 29.97;
    QTest::newRow("dots") << " 01.00.00.00 " << 25.0 << 3600.0;
    // Without a usable rate the whole seconds still count.
    QTest::newRow("no rate") << "00:00:02:00" << 0.0 << 2.0;
    // Text that cannot be read as four non-negative fields within range gives -1.
    QTest::newRow("three fields") << "00:01:00" << 25.0 << -1.0;
    QTest::newRow("negative") << "00:-1:00:00" << 25.0 << -1.0;
    QTest::newRow("text") << "aa:bb:cc:dd" << 25.0 << -1.0;
    QTest::newRow("huge field") << "99999999999999:00:00:00" << 25.0 << -1.0;
}

void TestClipTiming::timecode()
{
    QFETCH(QString, text);
    QFETCH(double, fps);
    QFETCH(double, expected);
    QVERIFY2(std::abs(timecodeSeconds(text, fps) - expected) < 1e-9, qPrintable(QString::number(timecodeSeconds(text, fps))));
}

QTEST_GUILESS_MAIN(TestClipTiming)
#include "tst_cliptiming.moc"
