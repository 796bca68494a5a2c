/*
 * Checks how mask shapes become painter paths: straight or smoothed outlines, outlines with
 * handles, and brush strokes. The helpers build a square or a mask with one key, and the tests
 * call the path functions directly or go through maskPathAt, which also applies scale and centre.
 * Results are judged by element types, control points, bounds and contained points, so they depend
 * on the order in which elements are added.
 */
#include "editor/render/maskpath.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace editor;

namespace {

// As a handle it marks a point without a control of its own; as a brush point's x it ends one
// stroke, and the next point starts another.
const double gap = std::numeric_limits<double>::quiet_NaN();

QPolygonF square()
{
    return QPolygonF({QPointF(-10, -10), QPointF(10, -10), QPointF(10, 10), QPointF(-10, 10)});
}

// cubicTo() stores one CurveToElement followed by two CurveToDataElement entries, so counting the
// first kind gives one per curved segment.
int curves(const QPainterPath &path)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).type == QPainterPath::CurveToElement;
    return n;
}

Mask shapeMask(const QPolygonF &points, const QList<QPointF> &handles = {}, int kind = 0)
{
    Mask m;
    m.kind = kind;
    ShapeKey key;
    key.points = QList<QPointF>(points.begin(), points.end());
    key.handles = handles;
    m.shapes = {key};
    return m;
}

} // namespace

class TestMaskPath : public QObject
{
    Q_OBJECT

private slots:
    void rectangleStraightAndSmooth()
    {
        const QPainterPath straight = smoothPath(square(), false);
        QCOMPARE(curves(straight), 0);
        QCOMPARE(straight.boundingRect(), QRectF(-10, -10, 20, 20));
        QVERIFY(straight.contains(QPointF(9, 9)));

        // Four zero handles, one per point, leave the smoothing in force. On the bottom edge the
        // controls lie at y = 10 + 20 / 6 = 13.33, so the middle reaches y = 12.5 and (0, 10.5) is
        // inside, though the square ends at 10.
        const QPainterPath round = maskShapePath(square(), QList<QPointF>(4, QPointF(0, 0)), true);
        QCOMPARE(curves(round), 4);
        // Through the corners, bulging out between them (closed Catmull-Rom).
        QVERIFY(round.contains(QPointF(0, 10.5)));
        QCOMPARE(round.elementAt(0).x, -10.0);
        QCOMPARE(round.pointAtPercent(0), QPointF(-10, -10));
    }

    void shortHandleListsAreIgnored()
    {
        // One handle for four points: the list is dropped whole, not applied to the first point.
        const QPainterPath p = maskShapePath(square(), {QPointF(5, 5)}, false);
        QCOMPARE(curves(p), 0);
        QCOMPARE(p, smoothPath(square(), false));
    }

    void nanHandleTakesTheBezierBranch()
    {
        QList<QPointF> handles(4, QPointF(0, 0));
        handles[1] = QPointF(gap, gap);
        const QPainterPath p = maskShapePath(square(), handles, true);
        QCOMPARE(curves(p), 4);
        // Segment 1 (point 0 to point 1): C2 = P1 - 0, straight at the NaN point.
        const QPointF c2(p.elementAt(2).x, p.elementAt(2).y);
        QCOMPARE(c2, QPointF(10, -10));
        // C1 of that segment is auto-smoothed: P0 + (P1 - P3) / 6.
        const QPointF c1(p.elementAt(1).x, p.elementAt(1).y);
        QCOMPARE(c1, QPointF(-10 + 20 / 6.0, -10 - 20 / 6.0));
    }

    void maskPathScalesAndCentres()
    {
        const Mask m = shapeMask(square());
        Mask straight = m;
        straight.smooth = false;
        // 20 wide at half scale is 10, so the box runs 5 either side of (50, 40).
        QCOMPARE(maskPathAt(straight, 0, 0.5, QPointF(50, 40)).boundingRect(), QRectF(45, 35, 10, 10));
        // Two points enclose nothing, so such a shape gives an empty path.
        QVERIFY(maskPathAt(shapeMask(QPolygonF({QPointF(0, 0), QPointF(5, 5)})), 0, 1, QPointF()).isEmpty());
    }

    void brushDotsAndStrokes()
    {
        Mask dot = shapeMask(QPolygonF({QPointF(0, 0)}), {}, 1);
        dot.brush = 20;
        const QRectF r = maskPathAt(dot, 0, 1, QPointF(100, 100)).boundingRect();
        QVERIFY(std::abs(r.width() - 20) < 0.5 && std::abs(r.height() - 20) < 0.5);
        QVERIFY(std::abs(r.center().x() - 100) < 0.5);

        Mask two = shapeMask(QPolygonF({QPointF(0, 0), QPointF(10, 0), QPointF(gap, 0), QPointF(100, 0), QPointF(110, 0)}), {}, 1);
        two.brush = 4;
        const QPainterPath p = maskPathAt(two, 0, 1, QPointF());
        QVERIFY(p.contains(QPointF(5, 0)));
        QVERIFY(p.contains(QPointF(105, 0)));
        QVERIFY(!p.contains(QPointF(50, 0)));
        QCOMPARE(p.toSubpathPolygons().size(), 2);
    }

    void openBezierThroughTwoPoints()
    {
        const QPainterPath p = bezierPath(QPolygonF({QPointF(0, 0), QPointF(30, 0)}), {}, true);
        // One move and one cubic of three elements; the controls sit at the thirds of the 30 long
        // segment.
        QCOMPARE(p.elementCount(), 4);
        QCOMPARE(QPointF(p.elementAt(1).x, p.elementAt(1).y), QPointF(10, 0));
        QCOMPARE(QPointF(p.elementAt(2).x, p.elementAt(2).y), QPointF(20, 0));
        QVERIFY(bezierPath(QPolygonF({QPointF(1, 1)}), {}, true).isEmpty());
        // Without smoothing the controls sit on the points.
        const QPainterPath plain = bezierPath(QPolygonF({QPointF(0, 0), QPointF(30, 0)}), {}, false);
        QCOMPARE(QPointF(plain.elementAt(1).x, plain.elementAt(1).y), QPointF(0, 0));
    }

    void thinBrushesAreOnePixel()
    {
        // 0.3 is raised to a width of 1, so a horizontal stroke is 1 high.
        const QRectF r = strokePath(QPolygonF({QPointF(0, 0), QPointF(10, 0)}), 0.3).boundingRect();
        QVERIFY(std::abs(r.height() - 1) < 0.05);
    }
};

QTEST_GUILESS_MAIN(TestMaskPath)
#include "tst_maskpath.moc"
