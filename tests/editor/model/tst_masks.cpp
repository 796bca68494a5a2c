/*
 * Checks how masks, flex warps and animations read their keys: between two keys, outside the keyed
 * range, at gaps, and where two keys do not match. Small helpers build outlines, shape keys and
 * number keys, so a test states just the frames and values it is about. The slots build their own
 * objects and share no state, so their order does not matter. Expected values are chosen so that
 * they can be worked out by hand.
 */
#include "editor/model/animation.h"
#include "editor/model/mask.h"

#include <QTest>

#include <cmath>

using namespace editor;

namespace {

// The corners come in a fixed order and dx moves them sideways only, so two squares pair up corner
// by corner: halfway between square() and square(100) lies square(50).
QList<QPointF> square(double dx = 0)
{
    return {QPointF(0 + dx, 0), QPointF(10 + dx, 0), QPointF(10 + dx, 10), QPointF(0 + dx, 10)};
}

ShapeKey shape(int64_t frame, const QList<QPointF>& pts, int ease = 0, const QList<QPointF>& handles = {})
{
    ShapeKey k;
    k.frame = frame;
    k.points = pts;
    k.ease = ease;
    k.handles = handles;
    return k;
}

Keyframe key(int64_t frame, double value, int ease = EaseLinear)
{
    Keyframe k;
    k.frame = frame;
    k.value = value;
    k.ease = ease;
    return k;
}

// Stands for a gap in a point list. NaN is unequal even to itself, so a gap in a result has to be
// checked with std::isnan, not by comparing points.
const double NaN = qQNaN();

} // namespace

class TestMasks : public QObject {
    Q_OBJECT

private slots:
    void interpolatesPointByPoint()
    {
        Mask m;
        // A mask without shape keys gives an empty outline at whatever frame is asked.
        QVERIFY(m.pointsAt(3).isEmpty());
        m.shapes = {shape(0, square()), shape(10, square(100))};
        const QPolygonF mid = m.pointsAt(5);
        QCOMPARE(mid.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(mid[i], square(50)[i]);
        // Outside the keys the nearest key's shape is held; nothing is extrapolated.
        QCOMPARE(QList<QPointF>(m.pointsAt(-5)), square());
        QCOMPARE(QList<QPointF>(m.pointsAt(10)), square(100));
        QCOMPARE(QList<QPointF>(m.pointsAt(99)), square(100));

        m.shapes[0].ease = EaseHold;
        // Frames may be fractional: hold lasts right up to the next key, so 9.9 still gives the
        // left shape and 10 the right one.
        QCOMPARE(QList<QPointF>(m.pointsAt(9.9)), square());
        QCOMPARE(QList<QPointF>(m.pointsAt(10)), square(100));

        m.shapes[0].ease = EaseBezier; // shape keys carry no handles: linear
        QCOMPARE(m.pointsAt(5)[0], QPointF(50, 0));
    }

    void differentCountsSwitch()
    {
        // Four points cannot be paired with five, so nothing is blended. The left shape stays
        // until the eased progress reaches 1: at 9.99 it is 0.999, which still gives four points.
        QList<QPointF> five = square(100);
        five.append(QPointF(5, 20));
        Mask m;
        m.shapes = {shape(0, square()), shape(10, five)};
        QCOMPARE(m.pointsAt(9.99).size(), 4);
        QCOMPARE(m.pointsAt(10).size(), 5);
        // Back overshoots 1 before the end, so the shape switches early.
        m.shapes[0].ease = EaseBack;
        QCOMPARE(m.pointsAt(9).size(), 5);
        QCOMPARE(m.pointsAt(1).size(), 4);
    }

    void gapsStayGaps()
    {
        // The second point is a gap in both keys and stays one in between. Its neighbours blend as
        // usual: x goes from 0 to 20 and from 10 to 30, which gives 10 and 20 at frame 5.
        const QList<QPointF> a {QPointF(0, 0), QPointF(NaN, NaN), QPointF(10, 10)};
        const QList<QPointF> b {QPointF(20, 0), QPointF(NaN, NaN), QPointF(30, 10)};
        Mask m;
        m.kind = 1;
        m.shapes = {shape(0, a), shape(10, b)};
        const QPolygonF mid = m.pointsAt(5);
        QCOMPARE(mid[0], QPointF(10, 0));
        QVERIFY(std::isnan(mid[1].x()));
        QCOMPARE(mid[2], QPointF(20, 10));
        // A gap on one side only is taken whole from the nearer key.
        m.shapes[1].points[0] = QPointF(NaN, NaN);
        // Progress 0.4 is nearer to the left key, which has a real point, and 0.6 is nearer to the
        // right key, which has the gap. Blending with NaN would have lost the point at both
        // frames.
        QCOMPARE(m.pointsAt(4)[0], QPointF(0, 0));
        QVERIFY(std::isnan(m.pointsAt(6)[0].x()));
    }

    void handles()
    {
        Mask m;
        m.shapes = {shape(0, square())};
        // A shape stored without handles still reports one zero handle for each point, so callers
        // can index both lists alike.
        const QList<QPointF> h = m.handlesAt(0);
        QCOMPARE(h.size(), 4);
        for (const QPointF& p : h)
            QCOMPARE(p, QPointF(0, 0));
        const QList<QPointF> pulls {QPointF(2, 0), QPointF(2, 0), QPointF(2, 0), QPointF(2, 0)};
        m.shapes.append(shape(10, square(), 0, pulls));
        // The left key has no handles and counts as zero, so halfway to a pull of 2 the handle is
        // 1.
        QCOMPARE(m.handlesAt(5)[0], QPointF(1, 0));
        QCOMPARE(m.handlesAt(20), pulls);
    }

    void setShapeAt()
    {
        Mask m;
        m.shapes = {shape(0, square(), EaseIn), shape(20, square(), EaseOut), shape(40, square())};
        Mask unkeyed = m;
        // With false as the third argument the three keys collapse into a single one at the given
        // frame, and its ease is back at 0.
        unkeyed.setShapeAt(30, QPolygonF(square(5)), false, nullptr);
        QCOMPARE(unkeyed.shapes.size(), 1);
        QCOMPARE(unkeyed.shapes[0].frame, int64_t(30));
        QCOMPARE(unkeyed.shapes[0].ease, 0);

        Mask keyed = m;
        // With true the key is inserted in frame order between 20 and 40, hence index 2. It takes
        // the ease of the key before it, so the stretch from 20 to 40 goes on with EaseOut on both
        // sides of the new key.
        keyed.setShapeAt(30, QPolygonF(square(5)), true, nullptr);
        QCOMPARE(keyed.shapes.size(), 4);
        QCOMPARE(keyed.shapes[2].frame, int64_t(30));
        QCOMPARE(keyed.shapes[2].ease, int(EaseOut));
        QCOMPARE(keyed.keyIndex(30), 2);

        const QList<QPointF> pulls {QPointF(1, 1), QPointF(0, 0), QPointF(0, 0), QPointF(0, 0)};
        // A key already lies at frame 20, so its points and handles are replaced in place: the
        // count stays at four and the ease is kept.
        keyed.setShapeAt(20, QPolygonF(square(7)), true, &pulls);
        QCOMPARE(keyed.shapes.size(), 4);
        QCOMPARE(keyed.shapes[1].points, square(7));
        QCOMPARE(keyed.shapes[1].handles, pulls);
        QCOMPARE(keyed.shapes[1].ease, int(EaseOut));

        // All-zero handles are not worth storing.
        const QList<QPointF> zeros(4, QPointF(0, 0));
        keyed.setShapeAt(20, QPolygonF(square()), true, &zeros);
        QVERIFY(keyed.shapes[1].handles.isEmpty());
        // Handles that do not match the points are not stored either.
        const QList<QPointF> three(3, QPointF(1, 1));
        keyed.setShapeAt(20, QPolygonF(square()), true, &three);
        QVERIFY(keyed.shapes[1].handles.isEmpty());

        // Without given handles the current ones at that frame are kept.
        Mask pen;
        pen.shapes = {shape(0, square(), 0, pulls)};
        pen.setShapeAt(0, QPolygonF(square(3)), false, nullptr);
        QCOMPARE(pen.shapes[0].handles, pulls);

        Mask fresh;
        // On an empty mask there is no earlier key to take anything from; the first key is simply
        // added.
        fresh.setShapeAt(12, QPolygonF(square()), true, nullptr);
        QCOMPARE(fresh.shapes.size(), 1);
        QCOMPARE(fresh.shapes[0].frame, int64_t(12));
    }

    void equality()
    {
        Mask a;
        a.shapes = {shape(0, {QPointF(1, 2), QPointF(NaN, NaN)})};
        Mask b = a;
        // Two gaps at the same place count as equal, although NaN == NaN is false. Without that
        // rule a mask with a gap would differ from its own copy.
        QVERIFY(a == b);
        b.shapes[0].points[0] = QPointF(1 + 1e-14, 2);
        QVERIFY(a == b);
        b.shapes[0].points[0] = QPointF(1.001, 2);
        QVERIFY(a != b);
        b = a;
        b.shapes[0].points[1] = QPointF(0, 0);
        QVERIFY(a != b);
        b = a;
        b.color = Qt::red;
        QVERIFY(a != b);
        QVERIFY(!pointListsEqual({QPointF(0, 0)}, {}));
        // The tolerance has to be absolute: a purely relative comparison would find 0 and 1e-13
        // different.
        QVERIFY(pointListsEqual({QPointF(0, 0)}, {QPointF(1e-13, 0)}));
    }

    void flexRestLattice()
    {
        FlexWarp f;
        f.cols = 1;
        f.rows = 20;
        // One column by twenty rows would be 20 points. The 24 show that counts out of range are
        // not taken as given.
        QCOMPARE(f.restPoints().size(), 24);
        f.cols = 5;
        f.rows = 4;
        f.box = QRectF(0, 0, 100, 50);
        const QPolygonF rest = f.restPoints();
        QCOMPARE(rest.size(), 20);
        const double xs[] = {0, 25, 50, 75, 100};
        // Points run row by row from the top. Five columns over a width of 100 stand 25 apart, and
        // the fourth row starts at index 3 * 5 = 15, on the lower edge at 50.
        for (int j = 0; j < 5; ++j) {
            QCOMPARE(rest[j], QPointF(xs[j], 0));
            QCOMPARE(rest[15 + j], QPointF(xs[j], 50));
        }
    }

    void flexActive()
    {
        FlexWarp f;
        f.box = QRectF(0, 0, 100, 50);
        f.lattice.shapes = {shape(0, QList<QPointF>(f.restPoints()))};
        QVERIFY(!f.isActiveAt(0)); // off
        f.on = true;
        QVERIFY(!f.isActiveAt(0)); // equal to rest
        // A shift this small already counts as a bend, so the comparison with the rest lattice has
        // to be finer than 0.000002.
        f.lattice.shapes[0].points[7].rx() += 0.000002;
        QVERIFY(f.isActiveAt(0));
        QCOMPARE(f.pointsAt(0), QPolygonF(f.lattice.shapes[0].points));
        f.cols = 6; // stored shape no longer matches: back at rest
        QVERIFY(!f.isActiveAt(0));
        QCOMPARE(f.pointsAt(0), f.restPoints());
        f.cols = 5;
        // A box without width has no area to warp, so the warp is inactive even though it is
        // switched on.
        f.box = QRectF(0, 0, 0, 50);
        QVERIFY(!f.isActiveAt(0));
    }

    void curvedPath_data()
    {
        QTest::addColumn<bool>("curved");
        QTest::addColumn<double>("frame");
        QTest::addColumn<double>("x");
        // A cubic that leaves the first key with a slope of 100 per stretch and reaches the
        // turning point with slope 0 is at 100 / 2 + 100 / 8 = 62.5 halfway, where the straight
        // path is at 50. Frame 15 mirrors frame 5, and past the last key the last position holds.
        QTest::newRow("curved 5") << true << 5.0 << 62.5;
        QTest::newRow("curved 10") << true << 10.0 << 100.0;
        QTest::newRow("curved 15") << true << 15.0 << 62.5;
        QTest::newRow("curved end") << true << 25.0 << 0.0;
        QTest::newRow("straight 5") << false << 5.0 << 50.0;
    }
    void curvedPath()
    {
        QFETCH(bool, curved);
        QFETCH(double, frame);
        QFETCH(double, x);
        Animation a;
        a.curvedPath = curved;
        a.params[PosX].keys = {key(0, 0), key(10, 100), key(20, 0)};
        // Y never moves but still needs keys at the same frames as X, or the curve would not be
        // used; curvedPathFallsBack shows that.
        a.params[PosY].keys = {key(0, 0), key(10, 0), key(20, 0)};
        const auto pos = a.positionAt(frame);
        QCOMPARE(pos.first, x);
        QCOMPARE(pos.second, 0.0);
    }

    void curvedPathFallsBack()
    {
        Animation a;
        a.curvedPath = true;
        a.params[PosX].keys = {key(0, 0), key(10, 100), key(20, 0)};
        a.params[PosY].keys = {key(0, 0), key(11, 0), key(20, 0)};
        QCOMPARE(a.positionAt(5).first, 50.0); // frames differ
        a.params[PosY].keys = {key(0, 0), key(20, 40)};
        // X and Y are now read separately: 100 * 5 / 10 = 50 and 40 * 5 / 20 = 10.
        QCOMPARE(a.positionAt(5), std::make_pair(50.0, 10.0)); // counts differ

        // Hold: the position of the left key.
        a.params[PosY].keys = {key(0, 0), key(10, 30), key(20, 0)};
        // Only the X key is set to hold, yet Y holds as well: read alone, Y would be halfway from
        // 30 to 0, at 15.
        a.params[PosX].keys[1].ease = EaseHold;
        QCOMPARE(a.positionAt(15), std::make_pair(100.0, 30.0));

        // Cycling paths read the looped frame; keys on a line give a line.
        Animation line;
        line.curvedPath = true;
        line.params[PosX].keys = {key(0, 0), key(10, 10), key(20, 20)};
        line.params[PosY].keys = {key(0, 0), key(10, 20), key(20, 40)};
        // The loop is set on X alone, but the whole path follows it: the keys span 20 frames, so
        // 25 reads as frame 5, which gives (5, 10). Y by itself would stay at 40.
        line.params[PosX].loop = LoopCycle;
        const auto p = line.positionAt(25);
        QVERIFY(std::abs(p.first - 5) < 1e-9);
        QVERIFY(std::abs(p.second - 10) < 1e-9);
    }

    void fitSizes()
    {
        // The smaller of 400 / 1920 and 400 / 1080 is the scale, and 1080 * 400 / 1920 = 225. A
        // source without a size gives the whole box.
        QCOMPARE(fitSize(QSize(1920, 1080), QSize(400, 400)), QSize(400, 225));
        QCOMPARE(fitSize(QSize(), QSize(400, 300)), QSize(400, 300));
        QCOMPARE(fitSize(QSize(100, 400), QSize(400, 400)), QSize(100, 400));
    }

    void plainAndNeutral()
    {
        Animation a;
        QVERIFY(a.isPlainAt(0));
        QVERIFY(a.isColorNeutralAt(0));
        // Sound settings count neither against the plain picture nor against neutral colour.
        a.params[Volume].value = -6;
        QVERIFY(a.isPlainAt(3));
        QVERIFY(a.isColorNeutralAt(3));

        Animation s;
        // Scale rests at 100 with a small tolerance: 5e-10 off still counts as plain, 1e-5 off
        // does not.
        s.params[Scale].value = 100.0000000005;
        QVERIFY(s.isPlainAt(0));
        s.params[Scale].value = 100.00001;
        QVERIFY(!s.isPlainAt(0));

        Animation pin;
        pin.params[Pin3Y].value = 0.5;
        QVERIFY(!pin.isPlainAt(0));
        Animation depth;
        depth.params[RotX].value = 30; // 3D turns need is3d to count
        QVERIFY(depth.isPlainAt(0));
        Animation masked;
        // A mask without any shape is enough to make the picture not plain.
        masked.masks.append(Mask());
        QVERIFY(!masked.isPlainAt(0));

        Animation animated;
        animated.params[Opacity].keys = {key(0, 100), key(10, 0)};
        // The answer is for one frame, not for the whole clip: opacity is 100 at frame 0 and 50 at
        // frame 5.
        QVERIFY(animated.isPlainAt(0));
        QVERIFY(!animated.isPlainAt(5));

        Animation look;
        // LutAmount alone leaves the colour neutral, whatever its value here; a small exposure
        // change does not.
        look.params[LutAmount].value = 40;
        QVERIFY(look.isColorNeutralAt(0));
        look.params[Exposure].value = 0.1;
        QVERIFY(!look.isColorNeutralAt(0));
        Animation curve;
        curve.curves[2] = {QPointF(0, 0), QPointF(1, 0.8)};
        QVERIFY(!curve.isColorNeutralAt(0));
        Animation gain;
        gain.params[GainG].value = 1.2;
        QVERIFY(!gain.isColorNeutralAt(0));
        // From here on the variable hides the key() helper, so keyframes have to be built above
        // this line.
        Animation key;
        key.keyOn = true;
        QVERIFY(!key.isColorNeutralAt(0));
    }
};

QTEST_GUILESS_MAIN(TestMasks)
#include "tst_masks.moc"
