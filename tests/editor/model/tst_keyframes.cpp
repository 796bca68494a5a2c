/*
 * Checks how keyframed values are computed, edited, compared and named. An ease maps time within a
 * span, 0 to 1, to progress between two keys; Param::valueAt() finds the span, applies the ease of
 * its left key, and past the last key follows the loop mode. The editing tests cover how keys are
 * added and removed and how a parameter switches between a plain value and keys. Many expectations
 * rest on the ramp from twoKeys(), and each test builds its own parameters.
 */
#include "editor/model/keyframe.h"

#include <QTest>

#include <cmath>

using namespace editor;

namespace {

Keyframe key(int64_t frame, double value, int ease = EaseLinear)
{
    Keyframe k;
    k.frame = frame;
    k.value = value;
    k.ease = ease;
    return k;
}

// The ramp climbs from 0 at frame 10 to 100 at frame 20, so one frame is worth 10. The ease goes
// on the first key alone, since that key shapes the span.
Param twoKeys(int ease = EaseLinear, int loop = LoopNone)
{
    Param p;
    p.keys = {key(10, 0, ease), key(20, 100)};
    p.loop = loop;
    return p;
}

} // namespace

class TestKeyframes : public QObject {
    Q_OBJECT

private slots:
    void easeCurves_data()
    {
        QTest::addColumn<int>("ease");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        QTest::newRow("linear") << 0 << 0.3 << 0.3;
        // The cubic eases can be checked by hand: in gives 0.5³ = 0.125, out gives 1 - 0.5³ =
        // 0.875, and inout below the middle gives 4 · 0.25³ = 0.0625.
        QTest::newRow("in") << 1 << 0.5 << 0.125;
        QTest::newRow("out") << 2 << 0.5 << 0.875;
        QTest::newRow("inout low") << 3 << 0.25 << 0.0625;
        QTest::newRow("inout high") << 3 << 0.75 << 0.9375;
        QTest::newRow("hold") << 4 << 0.9 << 0.0;
        QTest::newRow("back") << 5 << 0.5 << 1 - 2.70158 / 8 + 1.70158 / 4;
        // The bounce is made of four parabolas with the same factor, and each of these rows falls
        // in a different one. The subtracted number is the centre of the parabola and the added
        // one its lowest value.
        QTest::newRow("bounce first") << 6 << 0.2 << 7.5625 * 0.04;
        QTest::newRow("bounce second") << 6 << 0.5 << 7.5625 * std::pow(0.5 - 0.5454545454545454, 2) + 0.75;
        QTest::newRow("bounce third") << 6 << 0.8 << 7.5625 * std::pow(0.8 - 0.8181818181818182, 2) + 0.9375;
        QTest::newRow("bounce last") << 6 << 0.95 << 7.5625 * std::pow(0.95 - 0.9545454545454546, 2) + 0.984375;
        QTest::newRow("bounce end") << 6 << 1.0 << 1.0;
        QTest::newRow("elastic mid") << 7 << 0.5
                                     << std::pow(2.0, -5.0) * std::sin((5 - 0.75) * 2.0943951023931935) + 1;
        QTest::newRow("elastic zero") << 7 << 0.0 << 0.0;
        // The elastic formula alone would give about 1.0005 here, outside the tolerance of 1e-12,
        // so the end has to return exactly 1 for the value to land on the next key.
        QTest::newRow("elastic one") << 7 << 1.0 << 1.0;
        // A bare ease code carries no handles, so the bezier code can only fall back to linear
        // here; Keyframe::easeAt() is the way to get the curve.
        QTest::newRow("bezier code acts linear") << 8 << 0.4 << 0.4;
        QTest::newRow("unknown code") << 42 << 0.7 << 0.7;
        QTest::newRow("t clamped above") << 1 << 2.0 << 1.0;
        QTest::newRow("t clamped below") << 2 << -1.0 << 0.0;
    }
    void easeCurves()
    {
        QFETCH(int, ease);
        QFETCH(double, t);
        QFETCH(double, expected);
        // The editor:: prefix is needed because the fetched column named ease hides the function.
        // Seventeen digits are enough to show the exact double on failure.
        QVERIFY2(std::abs(editor::ease(ease, t) - expected) < 1e-12,
                 qPrintable(QString::number(editor::ease(ease, t), 'g', 17)));
    }

    // At 0.5 the exact value is 1 - 0.3377 + 0.4254 = 1.0877, so callers must accept progress
    // above 1.
    void backOvershoots() { QVERIFY(editor::ease(EaseBack, 0.5) > 1.087 && editor::ease(EaseBack, 0.5) < 1.088); }

    // The solver is given a time, finds the point of the curve with that x and returns its y. With
    // x handles within 0..1 the curve never runs back in time, so each time has one answer, while
    // y may leave 0..1.
    void bezierSolver()
    {
        // This curve is symmetric about its centre, so half the time must give half the progress.
        QVERIFY(std::abs(cubicBezier(0.42, 0, 0.58, 1, 0.5) - 0.5) < 1e-6);
        QCOMPARE(cubicBezier(0.25, 0.1, 0.25, 1, 0), 0.0);
        QVERIFY(std::abs(cubicBezier(0.25, 0.1, 0.25, 1, 1) - 1) < 1e-9);
        // Anticipation dips below zero early on.
        QVERIFY(cubicBezier(0.36, 0, 0.66, -0.56, 0.3) < 0);
        // x handles outside 0..1 act as if clamped; y handles are free.
        QCOMPARE(cubicBezier(-3, 0.2, 5, 0.8, 0.3), cubicBezier(0, 0.2, 1, 0.8, 0.3));
        QVERIFY(cubicBezier(0.34, 1.56, 0.64, 1, 0.5) > 1);
        // The curve's x matches the asked time: a straight-line bezier is the identity.
        for (double t = 0; t <= 1.0; t += 0.1)
            QVERIFY(std::abs(cubicBezier(1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, t) - t) < 1e-6);
        // A vanishing slope at the start falls back to halving and still converges.
        QVERIFY(std::abs(cubicBezier(0, 0, 1, 1, 0.5) - 0.5) < 1e-6);
    }

    void keyEaseRoutesBezier()
    {
        Keyframe k = key(0, 0, EaseBezier);
        k.x1 = 0.7;
        k.y1 = 0;
        k.x2 = 0.84;
        k.y2 = 0;
        QCOMPARE(k.easeAt(0.5), cubicBezier(0.7, 0, 0.84, 0, 0.5));
        // The handles stay set but no longer count once the ease is not bezier, and the result is
        // the plain cubic 0.5³.
        k.ease = EaseIn;
        QCOMPARE(k.easeAt(0.5), 0.125);
    }

    void valueAt_data()
    {
        QTest::addColumn<int>("loop");
        QTest::addColumn<double>("frame");
        QTest::addColumn<double>("expected");
        QTest::newRow("before") << 0 << 5.0 << 0.0;
        QTest::newRow("first") << 0 << 10.0 << 0.0;
        QTest::newRow("middle") << 0 << 15.0 << 50.0;
        QTest::newRow("sub-frame") << 0 << 12.5 << 25.0;
        QTest::newRow("last") << 0 << 20.0 << 100.0;
        QTest::newRow("after, no loop") << 0 << 30.0 << 100.0;
        // Cycle wraps over the span of 10 frames: 25 is 15 past the first key, 15 mod 10 = 5, so
        // it reads frame 15. Frame 32 reads frame 12 in the same way.
        QTest::newRow("cycle 25") << 1 << 25.0 << 50.0;
        QTest::newRow("cycle 32") << 1 << 32.0 << 20.0;
        QTest::newRow("pingpong 25") << 2 << 25.0 << 50.0;
        // A pingpong round trip takes 20 frames. Frame 28 is 18 into it, which is 2 frames short
        // of being back at the first key, so it reads frame 12 and gives 20.
        QTest::newRow("pingpong 28") << 2 << 28.0 << 20.0;
        QTest::newRow("pingpong 30 lands on first") << 2 << 30.0 << 0.0;
        QTest::newRow("pingpong 35 forward again") << 2 << 35.0 << 50.0;
        // Continue carries on with the slope of 10 per frame: 100 + 10 · 10 = 200 at frame 30.
        QTest::newRow("continue 30") << 3 << 30.0 << 200.0;
        QTest::newRow("continue 25") << 3 << 25.0 << 150.0;
        QTest::newRow("unknown loop is pingpong") << 9 << 28.0 << 20.0;
    }
    void valueAt()
    {
        QFETCH(int, loop);
        QFETCH(double, frame);
        QFETCH(double, expected);
        QCOMPARE(twoKeys(EaseLinear, loop).valueAt(frame), expected);
    }

    void valueWithoutKeysAndSingleKey()
    {
        Param p;
        p.value = 7;
        QCOMPARE(p.valueAt(-100), 7.0);
        p.keys = {key(10, 3)};
        // One key gives neither a span to repeat nor a slope to continue, so every loop mode holds
        // its value on both sides.
        for (int loop = 0; loop <= 3; ++loop) {
            p.loop = loop;
            QCOMPARE(p.valueAt(0), 3.0);
            QCOMPARE(p.valueAt(50), 3.0);
        }
    }

    void continueUsesLastTwoKeysWhateverTheirEase()
    {
        Param p;
        p.keys = {key(0, 0, EaseBounce), key(10, 10, EaseHold), key(12, 20, EaseElastic)};
        p.loop = LoopContinue;
        // The last two keys rise by 10 over 2 frames, a slope of 5, so frame 14 gives 20 + 2 · 5 =
        // 30. If eases counted, the hold on the middle key would flatten the slope.
        QCOMPARE(p.valueAt(14), 30.0);
    }

    void holdEase()
    {
        const Param p = twoKeys(EaseHold);
        QCOMPARE(p.valueAt(10), 0.0);
        // Hold keeps the old value right up to the next key and jumps exactly on it.
        QCOMPARE(p.valueAt(19.999), 0.0);
        QCOMPARE(p.valueAt(20), 100.0);
    }

    void leftKeyEaseGoverns()
    {
        Param p;
        p.keys = {key(0, 0, EaseIn), key(10, 100, EaseHold)};
        // Halfway, the left key's ease gives 0.125 of 100. The hold on the right key would shape
        // only a span that starts there.
        QCOMPARE(p.valueAt(5), 12.5);
    }

    void loopedFrame()
    {
        Param p = twoKeys(EaseLinear, LoopCycle);
        QCOMPARE(p.loopedFrame(25), 15.0);
        QCOMPARE(p.loopedFrame(15), 15.0);
        p.loop = LoopContinue;
        // Continue leaves the frame alone, because valueAt() extrapolates from the real distance
        // past the last key.
        QCOMPARE(p.loopedFrame(25), 25.0);
        p.loop = LoopPingPong;
        QCOMPARE(p.loopedFrame(28), 12.0);
        // Keys on one frame: no span to loop over.
        p.keys = {key(10, 0), key(10, 5)};
        // With a span of 0 there is nothing to wrap by, so the frame comes back unchanged and the
        // later of the two keys supplies the value.
        QCOMPARE(p.loopedFrame(30), 30.0);
        QCOMPARE(p.valueAt(30), 5.0);
    }

    void setValueAt()
    {
        Param plain;
        // Without keys the plain value is written and the frame is ignored; no key is created, so
        // the parameter does not become animated.
        plain.setValueAt(40, 12);
        QCOMPARE(plain.value, 12.0);
        QVERIFY(plain.keys.isEmpty());

        Param p;
        p.keys = {key(10, 0, EaseInOut), key(20, 100)};
        // An unusual handle on the left key shows what a new key inherits: its ease is copied, its
        // handles are not and start at 0.42, 0, 0.58, 1.
        p.keys[0].x1 = 0.1;
        p.setValueAt(15, 30);
        QCOMPARE(p.keys.size(), 3);
        QCOMPARE(p.keys[1].frame, int64_t(15));
        QCOMPARE(p.keys[1].value, 30.0);
        QCOMPARE(p.keys[1].ease, int(EaseInOut));
        QCOMPARE(p.keys[1].x1, 0.42);
        QCOMPARE(p.keys[1].y1, 0.0);
        QCOMPARE(p.keys[1].x2, 0.58);
        QCOMPARE(p.keys[1].y2, 1.0);

        p.setValueAt(10, 5); // existing key keeps ease and handles
        QCOMPARE(p.keys[0].value, 5.0);
        QCOMPARE(p.keys[0].x1, 0.1);
        QCOMPARE(p.keys[0].ease, int(EaseInOut));

        // There is no key to the left to take an ease from, and the one on the right, an inout, is
        // not used instead.
        p.setValueAt(2, 1); // new first key is linear
        QCOMPARE(p.keys[0].frame, int64_t(2));
        QCOMPARE(p.keys[0].ease, int(EaseLinear));
        p.setValueAt(50, 1); // after the last: takes the last key's ease
        QCOMPARE(p.keys.last().frame, int64_t(50));
        QCOMPARE(p.keys.last().ease, int(EaseLinear));
        // The keys now sit at 2, 10, 15, 20 and 50. The lookup wants an exact frame, so 16 finds
        // nothing although 15 is close.
        QCOMPARE(p.keyIndex(15), 2);
        QCOMPARE(p.keyIndex(16), -1);
    }

    void setAnimated()
    {
        Param p;
        p.value = 42;
        // The new key takes over the current value, so switching animation on does not change what
        // is shown.
        p.setAnimated(true, 7);
        QCOMPARE(p.keys.size(), 1);
        QCOMPARE(p.keys[0].frame, int64_t(7));
        QCOMPARE(p.keys[0].value, 42.0);
        QCOMPARE(p.keys[0].x2, 0.58);

        Param q = twoKeys(EaseLinear, LoopCycle);
        const Param before = q;
        // A parameter that already has keys is left as it is; no key appears at frame 3.
        q.setAnimated(true, 3);
        QVERIFY(q == before);
        // The value at frame 15 is read before the keys are dropped and becomes the plain value.
        // The loop mode stays, ready for when keys return.
        q.setAnimated(false, 15);
        QVERIFY(q.keys.isEmpty());
        QCOMPARE(q.value, 50.0);
        QCOMPARE(q.loop, int(LoopCycle));
        q.setAnimated(false, 0); // nothing to do
        QCOMPARE(q.value, 50.0);
    }

    void removeKey()
    {
        Param p;
        p.keys = {key(10, 7)};
        QVERIFY(!p.removeKey(11));
        QCOMPARE(p.keys.size(), 1);
        QVERIFY(p.removeKey(10));
        QVERIFY(p.keys.isEmpty());
        // Removing the last key hands its value to the plain value, so the result does not jump.
        // While other keys remain, as below, the plain value is untouched.
        QCOMPARE(p.value, 7.0);

        Param q = twoKeys();
        q.value = -3;
        QVERIFY(q.removeKey(20));
        QCOMPARE(q.keys.size(), 1);
        QCOMPARE(q.value, -3.0);
    }

    void equality()
    {
        Param a = twoKeys();
        Param b = twoKeys();
        QVERIFY(a == b);
        b.keys[0].x1 = 0.9; // handles of a non-bezier key do not count
        QVERIFY(a == b);
        // Once both keys are bezier, the differing x1 shapes the curve and makes the parameters
        // unequal.
        a.keys[0].ease = b.keys[0].ease = EaseBezier;
        QVERIFY(a != b);
        b.keys[0].x1 = a.keys[0].x1;
        QVERIFY(a == b);
        b.loop = LoopCycle;
        QVERIFY(a != b);
        Param n;
        n.value = qQNaN();
        // NaN is not equal to itself, so a parameter holding one differs even from its own copy.
        QVERIFY(!(n == n));
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ease");
        QTest::addColumn<int>("loop");
        QTest::newRow("linear") << "linear" << 0 << 0;
        QTest::newRow("in") << "in" << 1 << 0;
        QTest::newRow("out") << "out" << 2 << 0;
        QTest::newRow("inout") << "inout" << 3 << 0;
        QTest::newRow("hold") << "hold" << 4 << 0;
        QTest::newRow("back") << "back" << 5 << 0;
        QTest::newRow("bounce") << "bounce" << 6 << 0;
        QTest::newRow("elastic") << "elastic" << 7 << 0;
        QTest::newRow("bezier") << "bezier" << 8 << 0;
        QTest::newRow("display name") << "Linear" << 0 << 0;
        // Names are matched with their case. Each row also goes through both lookups, so an ease
        // name must give 0 as a loop and a loop name 0 as an ease.
        QTest::newRow("capitals") << "IN" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("cycle") << "cycle" << 0 << 1;
        QTest::newRow("pingpong") << "pingpong" << 0 << 2;
        QTest::newRow("Pingpong") << "Pingpong" << 0 << 0;
        QTest::newRow("continue") << "continue" << 0 << 3;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(int, ease);
        QFETCH(int, loop);
        QCOMPARE(easeFromName(name), ease);
        QCOMPARE(loopFromName(name), loop);
    }

    void namesRoundTrip()
    {
        for (int e = 0; e <= 8; ++e)
            QCOMPARE(easeFromName(easeName(e)), e);
        // Codes outside the known range are named linear, which agrees with how ease() treats an
        // unknown code.
        QCOMPARE(easeName(12), QStringLiteral("linear"));
        QCOMPARE(easeName(-1), QStringLiteral("linear"));
        for (int l = 0; l <= 3; ++l)
            QCOMPARE(loopFromName(loopName(l)), l);
        QVERIFY(loopName(0).isEmpty());
    }

    void presets()
    {
        const QList<EasePreset>& p = easePresets();
        // Size and positions are pinned, so inserting or reordering presets fails here.
        QCOMPARE(p.size(), 22);
        QCOMPARE(QByteArray(p[0].key), QByteArray("linear"));
        QCOMPARE(QByteArray(p[15].key), QByteArray("anticipate"));
        QCOMPARE(p[15].y2, -0.56);
        QCOMPARE(QByteArray(p[21].name), QByteArray("Hold (jump at the next keyframe)"));
        QCOMPARE(p[21].ease, 4);
        for (const EasePreset& row : p)
            if (row.ease != EaseBezier)
                QVERIFY(row.x1 == 0 && row.y1 == 0 && row.x2 == 1 && row.y2 == 1);
        // Each call returns the same table by reference, not a new copy.
        QCOMPARE(&easePresets(), &p);
    }
};

QTEST_GUILESS_MAIN(TestKeyframes)
#include "tst_keyframes.moc"
