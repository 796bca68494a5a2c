// The Motion Kit's movements: their timing, the keys and eases each writes,
// and writing one twice.

#include "editor/graphics/motion/motionkitmoves.h"

#include "editor/model/project.h"

#include <QtTest>

#include <cmath>

using namespace editor;

namespace {

// Writes movements of the Motion Kit onto bare clips and reads back the keyframes. The helpers
// build a clip, a 25 fps project and the settings; writeMove then puts keys into the clip's
// parameters, which keysOf turns into plain number lists for comparing. A key is off at the outer
// end of a movement and at rest at the inner one. The tests go from the table of movements through
// timing, values and eases to repeated writes and to the single segment writer.
Clip clipOf(qint64 length, double speed = 1.0)
{
    Clip c;
    c.id = 1;
    c.length = length;
    c.speed = speed;
    return c;
}

// At 25 fps the default 0.6 s is 15 whole frames. Width and height differ, so an offset scaled by
// the wrong side would show.
Project frame25()
{
    Project p;
    p.fps = 25;
    p.size = QSize(1920, 1080);
    return p;
}

// As the timing rows show, when is 0 for coming in, 1 for going out and 2 for both.
MoveSettings settings(const char *move, int when = 0)
{
    MoveSettings s;
    s.move = QString::fromLatin1(move);
    s.when = when;
    return s;
}

using Keys = QList<QList<double>>; // frame, value, ease

// Values are rounded to nine decimals because the lists are compared with plain equality, where a
// product such as 0.15 * 1080 could miss by its last bit.
Keys keysOf(const Param &p)
{
    Keys out;
    for (const Keyframe &k : p.keys)
        out.append({double(k.frame), std::round(k.value * 1e9) / 1e9, double(k.ease)});
    return out;
}

} // namespace

class TestMotionKitMoves : public QObject
{
    Q_OBJECT

private slots:
    void table();
    void timing_data();
    void timing();
    void riseWithFade();
    void twoFrameClip();
    void offValues_data();
    void offValues();
    void dropBounce();
    void focusWithBlur();
    void riseTwiceSameKeys();
    void unknownWritesFadeAndBlur();
    void flipTurns3d();
    void segmentKeepsOutsideKeys();
};

void TestMotionKitMoves::table()
{
    QCOMPARE(MotionKit::moves().size(), 14);
    QCOMPARE(QString::fromLatin1(MotionKit::moves().at(0).id), QStringLiteral("fade"));
    QCOMPARE(QString::fromLatin1(MotionKit::moves().at(13).id), QStringLiteral("spread"));
    QCOMPARE(MotionKit::moveName(QStringLiteral("zoom")), QStringLiteral("Zoom from big"));
    // Ids are case-sensitive, and one that is not found comes back unchanged as its own name.
    QCOMPARE(MotionKit::moveName(QStringLiteral("Zoom")), QStringLiteral("Zoom"));
    QCOMPARE(MotionKit::previewProject().size, QSize(160, 90));
    QCOMPARE(MotionKit::previewProject().fps, 25);
    // Other tests lean on these defaults: 0.6 s gives their 15 frames, and fade being on gives the
    // Opacity keys.
    const MoveSettings d;
    QCOMPARE(d.move, QStringLiteral("rise"));
    QCOMPARE(d.seconds, 0.6);
    QVERIFY(d.fade && !d.bounce && !d.blur);
}

void TestMotionKitMoves::timing_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("when");
    QTest::addColumn<QList<double>>("frames");
    QTest::newRow("in") << qint64(100) << 1.0 << 0 << QList<double>{0, 15};
    // The last frame is length - 1, so going out ends on 99 and starts 15 frames earlier, on 84.
    QTest::newRow("out") << qint64(100) << 1.0 << 1 << QList<double>{84, 99};
    QTest::newRow("in and out") << qint64(100) << 1.0 << 2 << QList<double>{0, 15, 84, 99};
    // Keys count source frames, not timeline frames. At speed 2 the 50 frame clip covers 100
    // source frames, so 0.6 s takes 15 * 2 = 30 of them and the last is 50 * 2 - 1 = 99.
    QTest::newRow("speed 2") << qint64(50) << 2.0 << 0 << QList<double>{0, 30};
    QTest::newRow("speed 2 out") << qint64(50) << 2.0 << 1 << QList<double>{69, 99};
    // The 15 frames do not fit into 10, so the movement ends on the clip's last frame, 9.
    QTest::newRow("short clip") << qint64(10) << 1.0 << 0 << QList<double>{0, 9};
}

void TestMotionKitMoves::timing()
{
    QFETCH(qint64, length);
    QFETCH(double, speed);
    QFETCH(int, when);
    QFETCH(QList<double>, frames);
    Clip c = clipOf(length, speed);
    MotionKit::writeMove(settings("rise", when), c, frame25());
    QList<double> got;
    // PosY is the parameter that "rise" moves, so its keys show the timing.
    for (const Keyframe &k : c.fx->param(PosY).keys)
        got.append(double(k.frame));
    QCOMPARE(got, frames);
}

void TestMotionKitMoves::riseWithFade()
{
    Clip c = clipOf(100);
    c.fx->params[PosY].value = 20;
    MotionKit::writeMove(settings("rise"), c, frame25());
    // The parameter's own value, 20, is where the movement rests, and the offset of 0.15 * 1080 =
    // 162 is added to it. The closing key has ease 0, since no movement follows it.
    QCOMPARE(keysOf(c.fx->param(PosY)), (Keys{{0, 20 + 162, 8}, {15, 20, 0}}));
    const Keyframe &k = c.fx->param(PosY).keys.at(0);
    QCOMPARE((QList<double>{k.x1, k.y1, k.x2, k.y2}), (QList<double>{0.16, 1, 0.3, 1}));
    QCOMPARE(keysOf(c.fx->param(Opacity)), (Keys{{0, 0, 8}, {15, 100, 0}}));
    QCOMPARE(c.fx->param(PosY).keys.at(1).x1, 0.42);
}

void TestMotionKitMoves::twoFrameClip()
{
    Clip c = clipOf(2);
    MotionKit::writeMove(settings("rise", 2), c, frame25());
    const Keys keys = keysOf(c.fx->param(PosY));
    // Both sides span frames 0 to 1 here, so their four keys fall on two frames and the later
    // write replaces the earlier one.
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys.at(0).at(0), 0.0);
    QCOMPARE(keys.at(1).at(0), 1.0);
    QCOMPARE(keys.at(0).at(2), 8.0); // the going-out side's
}

void TestMotionKitMoves::offValues_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("param");
    QTest::addColumn<double>("rest");
    QTest::addColumn<double>("off");
    QTest::newRow("pop 1") << "pop" << 1.0 << int(Scale) << 100.0 << 0.0;
    // The distance scales the change from rest: 100 - 100 * 0.25 = 75. The next row asks for 0.1
    // and gets the same 75, because the distance is held at 0.25 from below.
    QTest::newRow("pop 0.25") << "pop" << 0.25 << int(Scale) << 100.0 << 75.0;
    QTest::newRow("pop 0.1 held at 0.25") << "pop" << 0.1 << int(Scale) << 100.0 << 75.0;
    QTest::newRow("zoom 5 held at 2") << "zoom" << 5.0 << int(Scale) << 100.0 << 260.0;
    // Sideways movements scale with the width: 0.6 * 1920 = 1152, and half of that, 576, at
    // distance 0.5 in the next row.
    QTest::newRow("from the left") << "fromLeft" << 1.0 << int(PosX) << 0.0 << -1152.0;
    QTest::newRow("from the right") << "fromRight" << 0.5 << int(PosX) << 0.0 << 576.0;
    // Spin writes two parameters, so it takes two rows, each looking at one.
    QTest::newRow("spin") << "spin" << 1.0 << int(Rotation) << 0.0 << -180.0;
    QTest::newRow("spin scale") << "spin" << 1.0 << int(Scale) << 100.0 << 30.0;
    QTest::newRow("swing") << "swing" << 1.0 << int(Rotation) << 0.0 << -30.0;
    QTest::newRow("wipe") << "wipe" << 1.0 << int(CropRight) << 0.0 << 100.0;
    QTest::newRow("flip") << "flip" << 1.0 << int(RotY) << 0.0 << 90.0;
    QTest::newRow("type") << "type" << 1.0 << int(TextReveal) << 100.0 << 0.0;
    QTest::newRow("spread") << "spread" << 1.0 << int(TextSpacing) << 0.0 << 60.0;
    // Distance 2 gives 100 here, against 60 at the default distance in focusWithBlur.
    QTest::newRow("focus 2") << "focus" << 2.0 << int(Blur) << 0.0 << 100.0;
}

void TestMotionKitMoves::offValues()
{
    QFETCH(QString, move);
    QFETCH(double, distance);
    QFETCH(int, param);
    Clip c = clipOf(100);
    MoveSettings s = settings("rise");
    s.move = move;
    s.distance = distance;
    MotionKit::writeMove(s, c, frame25());
    const Keys keys = keysOf(c.fx->param(param));
    QCOMPARE(keys.size(), 2);
    // Coming in runs from off to rest, so key 0 holds the off value and key 1 the rest.
    QTEST(keys.at(0).at(1), "off");
    QTEST(keys.at(1).at(1), "rest");
}

void TestMotionKitMoves::dropBounce()
{
    Clip c = clipOf(100);
    MoveSettings s = settings("drop", 2);
    s.bounce = true;
    MotionKit::writeMove(s, c, frame25());
    const QList<Keyframe> &k = c.fx->param(PosY).keys;
    // Keys 0 and 1 bring the clip in, 2 and 3 take it out. Bounce changes the ease of the opening
    // key on each side.
    QCOMPARE(k.size(), 4);
    QCOMPARE(k.at(0).ease, int(EaseBounce));
    QCOMPARE(k.at(0).value, -0.4 * 1080);
    QCOMPARE(k.at(2).ease, int(EaseBezier));
    // The negative y2 makes the curve dip below its start, so the clip first swings slightly past
    // its rest, away from the off value, before it leaves.
    QCOMPARE((QList<double>{k.at(2).x1, k.at(2).y1, k.at(2).x2, k.at(2).y2}), (QList<double>{0.36, 0, 0.66, -0.56}));
    QCOMPARE(k.at(3).value, -0.4 * 1080);
    // The fade keeps the plain eases.
    QCOMPARE(c.fx->param(Opacity).keys.at(2).x1, 0.7);
    // Bounce without drop: the back ease coming in.
    Clip r = clipOf(100);
    s.move = QStringLiteral("rise");
    // The settings still have bounce on; just the movement and the side change.
    s.when = 0;
    MotionKit::writeMove(s, r, frame25());
    QCOMPARE(r.fx->param(PosY).keys.at(0).ease, int(EaseBack));
}

void TestMotionKitMoves::focusWithBlur()
{
    Clip c = clipOf(100);
    MoveSettings s = settings("focus");
    s.blur = true;
    MotionKit::writeMove(s, c, frame25());
    // Focus already animates Blur from 60, and the extra blur must not overwrite that with the 40
    // it gives to other movements, as the rise below shows.
    QCOMPARE(keysOf(c.fx->param(Blur)), (Keys{{0, 60, 8}, {15, 0, 0}}));
    Clip r = clipOf(100);
    s.move = QStringLiteral("rise");
    MotionKit::writeMove(s, r, frame25());
    QCOMPARE(keysOf(r.fx->param(Blur)), (Keys{{0, 40, 8}, {15, 0, 0}}));
}

void TestMotionKitMoves::riseTwiceSameKeys()
{
    Clip c = clipOf(100);
    MotionKit::writeMove(settings("rise", 2), c, frame25());
    const Animation once = c.fx;
    MotionKit::writeMove(settings("rise", 2), c, frame25());
    // Comparing the written-out animations covers more than PosY. A second write has to start from
    // the parameter's rest value; starting from a key would add the offset again.
    QCOMPARE(writeAnimation(c.fx), writeAnimation(once));
}

void TestMotionKitMoves::unknownWritesFadeAndBlur()
{
    Clip c = clipOf(100);
    MoveSettings s = settings("hover");
    s.blur = true;
    MotionKit::writeMove(s, c, frame25());
    // An unknown id moves nothing, but the fade and blur switches still take effect.
    QCOMPARE(c.fx->param(Opacity).keys.size(), 2);
    QCOMPARE(c.fx->param(Blur).keys.size(), 2);
    QVERIFY(c.fx->param(PosY).keys.isEmpty());
    QVERIFY(c.fx->param(Scale).keys.isEmpty());
    Clip f = clipOf(100);
    s = settings("fade");
    s.fade = false; // the fade movement fades anyway
    MotionKit::writeMove(s, f, frame25());
    QCOMPARE(f.fx->param(Opacity).keys.size(), 2);
}

void TestMotionKitMoves::flipTurns3d()
{
    Clip c = clipOf(100);
    QVERIFY(!c.fx->is3d);
    MotionKit::writeMove(settings("flip"), c, frame25());
    // The turn about RotY needs the clip in 3D, so the movement switches that on itself.
    QVERIFY(c.fx->is3d);
}

void TestMotionKitMoves::segmentKeepsOutsideKeys()
{
    Param p;
    p.value = 7;
    p.loop = LoopCycle;
    Keyframe a, b, c;
    a.frame = 5;
    b.frame = 20;
    c.frame = 60;
    p.keys = {a, b, c};
    MotionKit::writeSegment(p, 10, 30, 1, 2, KitCurve{EaseIn, 0, 0, 1, 1});
    // The segment clears its own range from 10 to 30, which drops the key at 20, and leaves 5 and
    // 60 alone. The curve's ease goes on the key at 10, as it shapes the way from there to 30.
    QCOMPARE(keysOf(p), (Keys{{5, 0, 0}, {10, 1, 1}, {30, 2, 0}, {60, 0, 0}}));
    QCOMPARE(p.value, 7.0);
    QCOMPARE(p.loop, int(LoopCycle));
}

QTEST_MAIN(TestMotionKitMoves)
#include "tst_motionkitmoves.moc"
