// Geometry, noise and colour routines: solids, polygons, curves, the grid
// route, partial strokes, value noise and colour mixes.

#include "editor/graphics/motion/motiongeometry.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <cmath>
#include <cstring>

using namespace editor;

// Checks drawing helpers in three ways. Geometry, noise and colour results are held against values
// worked out by hand; strokes and markers are painted on clear images and judged by their pixels;
// and the routines that stand in for a Qt call are compared with what Qt itself gives for the same
// path. The class has no fields, so each test builds its own paths and images. Where pixels are
// read, the painter is ended first, by a closing block or by end().
class TestMotionGeometry : public QObject
{
    Q_OBJECT

private slots:
    void solids();
    void stars();
    void shapes();
    void resample_data();
    void resample();
    void curve();
    void gridRouteLimits_data();
    void gridRouteLimits();
    void gridRouteSameStreets();
    void noise();
    void smooth_data();
    void smooth();
    void colours();
    void partialStrokes();
    void markersKeepThePainter();
    void piecesDrawTheSamePicture_data();
    void piecesDrawTheSamePicture();
    void lengthsAlongCurves_data();
    void lengthsAlongCurves();
};

namespace {

// The tolerance is absolute, which suits the expected coordinates of 0, where a relative compare
// would fail.
bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

// Counts pixels with any alpha at all, so the faint edge of an antialiased shape counts as much as
// its inside.
int inked(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    }
    return n;
}

} // namespace

void TestMotionGeometry::solids()
{
    const Face square = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    const Point3 n = faceNormal(square);
    QCOMPARE(n.x, 0.0);
    QCOMPARE(n.y, 0.0);
    // Just that the normal lies along z is checked here; its sign follows from the winding and is
    // dealt with below.
    QVERIFY(n.z != 0);
    QCOMPARE(faceNormal({}).z, 0.0);
    // A face pointing to the origin turns round; one pointing out stays.
    Face inward = square;
    // The square lies at z = 1, so a normal towards +z points out. Reversing the corners in that
    // case gives a face that points at the origin, whichever winding counts as positive.
    if (n.z > 0)
        std::reverse(inward.begin(), inward.end());
    const Solid oriented = orientFaces({inward});
    QVERIFY(faceNormal(oriented.first()).z > 0);
    // A second pass must leave a face that already points out as it is, so its first corner stays
    // first.
    QCOMPARE(orientFaces(oriented).first().first().x, oriented.first().first().x);

    // The corner (-1, -1, 1) is scaled to (-2, -3, 4) and then moved to (-1, -2, 5). Moving first
    // would give (0, 0, 8), so the order matters.
    const Solid moved = translateMesh(scaleMesh({square}, {2, 3, 4}), {1, 1, 1});
    QCOMPARE(moved.first().first().x, -1.0);
    QCOMPARE(moved.first().first().y, -2.0);
    QCOMPARE(moved.first().first().z, 5.0);

    Point3 p{1, 0, 0};
    const Point3 r = rotateXYZ(p, 0, 0, M_PI / 2);
    QVERIFY(std::abs(r.x) < 1e-12 && std::abs(r.y - 1) < 1e-12);
    // The point passed in is turned in place as well as returned. Callers that need the old
    // position have to copy it first.
    QCOMPARE(p.y, r.y);
    Point3 q{0, 1, 0};
    rotateXYZ(q, M_PI / 2, 0, 0);
    QVERIFY(std::abs(q.z - 1) < 1e-12);
}

void TestMotionGeometry::stars()
{
    // Five tips give ten corners, alternating between radius 1 and the inner 0.45. The first tip
    // points to (0, -1), which is up on a screen where y grows downwards.
    const QPolygonF star = starPolygon(5, 0, 0.45);
    QCOMPARE(star.size(), 10);
    QVERIFY(near(star.at(0), QPointF(0, -1)));
    QVERIFY(std::abs(std::hypot(star.at(1).x(), star.at(1).y()) - 0.45) < 1e-12);
    // The turn is added to that upward start: -90 degrees plus 45 gives -45.
    QVERIFY(near(starPolygon(4, M_PI / 4, 0).first(), QPointF(std::cos(-M_PI / 4), std::sin(-M_PI / 4))));
    QVERIFY(starPolygon(0, 0, 0).isEmpty());
    // The point is scaled and turned about the origin and moved last: (1, 0) becomes (2, 0), then
    // (0, 2), then (10, 12).
    const QPolygonF turned = rotatePolygon({QPointF(1, 0)}, QPointF(10, 10), 2, M_PI / 2);
    QVERIFY(near(turned.first(), QPointF(10, 12)));
}

void TestMotionGeometry::shapes()
{
    QCOMPARE(shapePolygon(9), shapePolygon(1));
    QCOMPARE(shapePolygon(0).size(), 64);
    const QPolygonF plus = shapePolygon(7);
    QCOMPARE(plus.size(), 12);
    double most = 0;
    for (const QPointF &p : plus)
        most = std::max({most, std::abs(p.x()), std::abs(p.y())});
    QVERIFY(std::abs(most - 0.9) < 1e-12);
    QCOMPARE(shapePolygon(5).size(), 64);
    // With exponent 2 the squircle is a plain circle, so the second of the eight points must also
    // lie at radius 1.
    const QPolygonF circle = squirclePolygon(2, 8);
    QCOMPARE(circle.size(), 8);
    QVERIFY(near(circle.first(), QPointF(1, 0)));
    QVERIFY(std::abs(std::hypot(circle.at(1).x(), circle.at(1).y()) - 1) < 1e-12);
}

void TestMotionGeometry::resample_data()
{
    QTest::addColumn<QPolygonF>("in");
    QTest::addColumn<int>("n");
    QTest::addColumn<QPolygonF>("out");
    // The spacing is the length divided by n, 10 / 5 = 2, so the start is included and the end
    // point is not.
    QTest::newRow("a line into five") << QPolygonF({QPointF(0, 0), QPointF(10, 0)}) << 5
                                      << QPolygonF({QPointF(0, 0), QPointF(2, 0), QPointF(4, 0), QPointF(6, 0),
                                                    QPointF(8, 0)});
    // Two sides of 2 make a length of 4, so four points lie 1 apart. The way back from the last
    // point to the first isn't counted, which is what makes the outline open.
    QTest::newRow("an open corner") << QPolygonF({QPointF(0, 0), QPointF(2, 0), QPointF(2, 2)}) << 4
                                    << QPolygonF({QPointF(0, 0), QPointF(1, 0), QPointF(2, 0), QPointF(2, 1)});
    QTest::newRow("one point copied") << QPolygonF({QPointF(3, 4)}) << 3
                                      << QPolygonF({QPointF(3, 4), QPointF(3, 4), QPointF(3, 4)});
    QTest::newRow("no points") << QPolygonF() << 3 << QPolygonF();
    QTest::newRow("n 0") << QPolygonF({QPointF(0, 0), QPointF(1, 0)}) << 0 << QPolygonF();
    // The length is 0 here, so a spacing can't be used to find places along the outline; the
    // result is still n points.
    QTest::newRow("all at one place") << QPolygonF({QPointF(1, 1), QPointF(1, 1)}) << 2
                                      << QPolygonF({QPointF(1, 1), QPointF(1, 1)});
}

void TestMotionGeometry::resample()
{
    QFETCH(QPolygonF, in);
    QFETCH(int, n);
    QFETCH(QPolygonF, out);
    const QPolygonF got = resamplePolygon(in, n);
    QCOMPARE(got.size(), out.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(near(got.at(i), out.at(i)), qPrintable(QStringLiteral("%1,%2").arg(got.at(i).x()).arg(got.at(i).y())));
}

void TestMotionGeometry::curve()
{
    const QPainterPath path = curveThrough({QPointF(0, 0), QPointF(6, 0)}, 1);
    // A path stores one move and three elements for a cubic. The control points lie a sixth of the
    // distance in from each end: 6 / 6 = 1, so at 1 and 5.
    QCOMPARE(path.elementCount(), 4);
    QVERIFY(near(path.elementAt(1), QPointF(1, 0)));
    QVERIFY(near(path.elementAt(2), QPointF(5, 0)));
    QVERIFY(near(path.elementAt(3), QPointF(6, 0)));
    QVERIFY(curveThrough({}, 1).isEmpty());
    // QPainterPath::isEmpty() also holds for a path with nothing but a move, so a single point is
    // checked by counting elements.
    QCOMPARE(curveThrough({QPointF(2, 2)}, 1).elementCount(), 1);
}

void TestMotionGeometry::gridRouteLimits_data()
{
    QTest::addColumn<double>("seed");
    for (double seed : {0.0, 1.0, 3.5, 17.0, 101.0, 999.25})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void TestMotionGeometry::gridRouteLimits()
{
    QFETCH(double, seed);
    QList<double> xs, ys;
    for (int i = 0; i < 24; ++i)
        xs.append(40 + 80 * i);
    for (int i = 0; i < 14; ++i)
        ys.append(40 + 80 * i);
    const QPolygonF route = gridRoute(xs, ys, seed);
    QVERIFY(route.size() >= 2 && route.size() <= 15);
    // The ends are the same for all seeds; the seed can change just the way between them. On these
    // streets the start is the fifth across and ninth down, and the end the sixteenth across and
    // fourth down.
    QCOMPARE(route.first(), QPointF(360, 680));
    QCOMPARE(route.last(), QPointF(1240, 280));
    // Neighbouring points share an x or a y, so the route runs along streets and never cuts a
    // corner.
    for (int i = 1; i < route.size(); ++i)
        QVERIFY(route.at(i).x() == route.at(i - 1).x() || route.at(i).y() == route.at(i - 1).y());
    // The same seed must give the same route again, or the line would jump from one drawn frame to
    // the next.
    QCOMPARE(gridRoute(xs, ys, seed), route);
}

void TestMotionGeometry::gridRouteSameStreets()
{
    // Start and end both settle on the crossing at 800, 500, and the route shrinks to one point.
    // Code that uses a route can't count on having two, and even empty street lists give one.
    const QPolygonF single = gridRoute({800, 2000}, {500, 2000}, 3);
    QCOMPARE(single.size(), 1);
    QCOMPARE(single.first(), QPointF(800, 500));
    QCOMPARE(gridRoute({}, {}, 1).size(), 1);
}

void TestMotionGeometry::noise()
{
    for (int i = -2; i < 3; ++i) {
        for (int j = -2; j < 3; ++j)
            QCOMPARE(valueNoise(i, j), hash01(i * 57 + j * 131));
    }
    const double x = 3;
    // Either side of x = 3 lies in a different cell, and the values must still meet, or a seam
    // would show.
    QVERIFY(std::abs(valueNoise(x - 1e-9, 0.4) - valueNoise(x + 1e-9, 0.4)) < 1e-6);
    for (double v = -5; v < 5; v += 0.37) {
        const double n = valueNoise(v, 0.5 * v);
        QVERIFY(n >= 0 && n < 1);
    }
}

void TestMotionGeometry::smooth_data()
{
    QTest::addColumn<double>("e0");
    QTest::addColumn<double>("e1");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("middle") << 0.0 << 1.0 << 0.5 << 0.5;
    QTest::newRow("below") << 0.0 << 1.0 << -2.0 << 0.0;
    QTest::newRow("above") << 0.0 << 1.0 << 3.0 << 1.0;
    // With both edges at 2 the usual division by their distance would be by 0. The expected result
    // is a hard step: 0 below the edge and 1 from the edge on.
    QTest::newRow("equal edges below") << 2.0 << 2.0 << 1.0 << 0.0;
    QTest::newRow("equal edges at") << 2.0 << 2.0 << 2.0 << 1.0;
    // NaN fails every comparison, so it can slip through a clamp; the result has to be 0 and not
    // NaN.
    QTest::newRow("NaN") << 0.0 << 1.0 << std::nan("") << 0.0;
}

void TestMotionGeometry::smooth()
{
    QFETCH(double, e0);
    QFETCH(double, e1);
    QFETCH(double, x);
    QFETCH(double, y);
    QCOMPARE(smoothStep(e0, e1, x), y);
}

void TestMotionGeometry::colours()
{
    // The factor applies to red, green and blue, while the alpha of 100 stays as it was.
    const QColor half = mixColours(QColor(255, 0, 0, 100), 0.5);
    QCOMPARE(half.alpha(), 100);
    QVERIFY(std::abs(half.redF() - 0.5) < 1e-3);
    // Channels are held at 255: 200 × 2 would be 400, while 100 and 20 simply double.
    QCOMPARE(mixColours(QColor(100, 200, 20), 2), QColor(200, 255, 40));
    QCOMPARE(shadeColour(QColor(100, 200, 20), 2), QColor(200, 255, 40));
    const QColor a(10, 20, 30, 40), b(200, 100, 50, 255);
    // Amounts outside 0 to 1 are held at the nearer end, so 1.5 gives b itself and, below, a fade
    // of -1 gives alpha 0.
    QCOMPARE(blendColours(a, b, 1.5), b);
    QCOMPARE(blendColours(a, b, 0), a);
    QCOMPARE(fadeColour(b, -1).alpha(), 0);
    QCOMPARE(fadeColour(b, 0.5).alpha(), 128);
}

void TestMotionGeometry::partialStrokes()
{
    QPainterPath path(QPointF(10, 50));
    path.lineTo(190, 50);
    QImage whole(200, 100, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    // Both copies are taken while the image is still clear, before anything is drawn on it.
    QImage none = whole.copy();
    QImage part = whole.copy();
    {
        QPainter p(&whole);
        strokeAlong(p, path, Qt::white, 6, 1);
        // strokeAlong leaves its pen and an empty brush on the painter, so callers that draw
        // afterwards have to set their own.
        QCOMPARE(p.brush().style(), Qt::NoBrush);
        QCOMPARE(p.pen().widthF(), 6.0);
    }
    QCOMPARE(qAlpha(whole.pixel(185, 50)), 255);
    {
        QPainter p(&none);
        // Even a part of 0 must draw nothing at all; a round or square cap on a stroke without
        // length would leave a dot.
        QCOMPARE(drawPathPart(p, path, 0, QPen(Qt::white, 4)), 1.0);
    }
    QCOMPARE(inked(none), 0);
    {
        QPainter p(&part);
        drawPathPart(p, path, 0.5, QPen(Qt::white, 4));
    }
    // The line runs from x = 10 to 190, so half of it ends at 100. The two pixels lie 20 to either
    // side, well clear of the 4 wide pen.
    QCOMPARE(qAlpha(part.pixel(80, 50)), 255);
    QCOMPARE(qAlpha(part.pixel(120, 50)), 0);
}

void TestMotionGeometry::markersKeepThePainter()
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QTransform before = p.transform();
    drawCursor(p, QPointF(50, 100), 60, 1);
    drawPlane(p, QPointF(120, 60), 30, 60, 0.5);
    drawHandle(p, QPointF(150, 150), 20, Qt::red, 1);
    // Each marker moves or scales the painter for itself and has to undo that, or whatever is
    // drawn next would be out of place.
    QCOMPARE(p.transform(), before);
    QCOMPARE(p.brush().style(), Qt::NoBrush);
    p.end();
    QCOMPARE(QColor(image.pixel(150, 150)), QColor(Qt::red));
    QVERIFY(inked(image) > 500);
}

void TestMotionGeometry::piecesDrawTheSamePicture_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<bool>("filled");
    QTransform turned;
    turned.translate(700, 300);
    turned.rotate(17);
    turned.scale(1.3, 0.8);
    // A slab's yaw and pitch seen from 1024 pixels away.
    QTransform perspective(std::cos(0.5), 0, -std::sin(0.5) / 1024, 0, 1, 0, 0, 0, 1);
    perspective *= QTransform(1, 0, 0, 0, std::cos(0.3), -std::sin(0.3) / 1024, 0, 0, 1);
    perspective *= QTransform::fromTranslate(960, 540);
    const QPen none(Qt::NoPen);
    // The pen is partly see-through, as is the brush used below, so a pixel painted twice by two
    // pieces would come out denser than in the single drawing.
    const QPen round(QColor(255, 255, 255, 150), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen mitre(QColor(40, 200, 90), 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    const QPen dashed(QColor(40, 200, 90), 3, Qt::DashLine);
    QTest::newRow("letters filled") << QStringLiteral("BOLD Move") << QTransform::fromTranslate(300, 600) << none
                                    << true;
    QTest::newRow("turned, outlined") << QStringLiteral("JORV 3D") << turned << round << false;
    QTest::newRow("perspective, filled and outlined") << QStringLiteral("Wide") << perspective << round << true;
    QTest::newRow("mitred outline") << QStringLiteral("AVATAR") << QTransform::fromTranslate(200, 700) << mitre
                                    << false;
    // Letters whose outlines meet or overlap can't simply be drawn apart, since the shared pixels
    // would be blended twice.
    QTest::newRow("touching letters") << QStringLiteral("WAVE iii") << QTransform::fromTranslate(100, 500) << round
                                      << true;
    QTest::newRow("dashes") << QStringLiteral("DASH") << QTransform::fromTranslate(400, 600) << dashed << false;
    QTest::newRow("partly off the picture")
        << QStringLiteral("EDGE OF THE FRAME") << QTransform::fromTranslate(-600, 1050) << round << true;
    QTest::newRow("one letter") << QStringLiteral("O") << QTransform::fromTranslate(900, 600) << round << true;
}

void TestMotionGeometry::piecesDrawTheSamePicture()
{
    QFETCH(QString, text);
    QFETCH(QTransform, transform);
    QFETCH(QPen, pen);
    QFETCH(bool, filled);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(180);
    font.setBold(true);
    QPainterPath path;
    path.addText(-300, 60, font, text);
    // Both pictures are made by the same steps apart from the last call, so any difference comes
    // from drawPathInPieces. The path is built once outside, so the result doesn't depend on which
    // font is found.
    const auto drawn = [&](bool pieces) {
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(transform);
        p.setPen(pen);
        p.setBrush(filled ? QBrush(QColor(217, 154, 43, 220)) : QBrush(Qt::NoBrush));
        if (pieces)
            drawPathInPieces(p, path);
        else
            p.drawPath(path);
        p.end();
        return image;
    };
    const QImage whole = drawn(false);
    // Two blank pictures would also be equal, so this makes sure there is something to compare.
    QVERIFY(inked(whole) > 1000);
    QCOMPARE(drawn(true), whole);
}

void TestMotionGeometry::lengthsAlongCurves_data()
{
    QTest::addColumn<QPainterPath>("path");
    QPainterPath stream(QPointF(96, 810));
    stream.cubicTo(QPointF(672, 54), QPointF(1152, 1026), QPointF(1824, 270));
    QPainterPath loop(QPointF(100, 100));
    loop.cubicTo(QPointF(900, 700), QPointF(-300, 700), QPointF(500, 100.5));
    QPainterPath straight(QPointF(0, 0));
    straight.cubicTo(QPointF(10, 10), QPointF(20, 20), QPointF(30, 30));
    // All four points coincide, so the path's length is 0 and a share of it can't be found by
    // dividing.
    QPainterPath point(QPointF(5, 5));
    point.cubicTo(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QPainterPath two = stream;
    two.cubicTo(QPointF(1000, 0), QPointF(0, 1000), QPointF(10, 10));
    QPainterPath lines(QPointF(0, 0));
    lines.lineTo(300, 40);
    lines.lineTo(10, 500);
    QTest::newRow("one curve") << stream;
    QTest::newRow("a loop") << loop;
    QTest::newRow("a straight curve") << straight;
    QTest::newRow("a curve with no length") << point;
    QTest::newRow("two curves") << two;
    QTest::newRow("lines") << lines;
}

// The same bits as Qt's own measure, asked cold, warm and after another
// curve, for lengths before, along, at and past the end.
void TestMotionGeometry::lengthsAlongCurves()
{
    QFETCH(QPainterPath, path);
    QPainterPath other(QPointF(1, 2));
    other.cubicTo(QPointF(300, 4), QPointF(5, 600), QPointF(700, 8));
    const double total = path.length();
    QCOMPARE(lengthOf(path), total);
    // Besides values before and past the path, this takes the nearest doubles below the full
    // length, where rounding decides whether the end counts as reached.
    QList<double> lengths{-1, 0, total, total + 1e-9, total * (1 - 1e-15), std::nextafter(total, 0.0)};
    for (int k = 1; k < 200; ++k)
        lengths.append(total * std::fmod(k * 0.618034, 1.0));
    for (int round = 0; round < 3; ++round) {
        for (const double l : lengths) {
            const double expected = path.percentAtLength(l);
            const double got = percentAtLength(path, l);
            // QCOMPARE lets doubles differ slightly, so the bytes are compared to demand the very
            // same result.
            QVERIFY2(std::memcmp(&expected, &got, sizeof got) == 0,
                     qPrintable(QStringLiteral("length %1").arg(l, 0, 'g', 17)));
        }
        // Asking about another path after the second round means the third starts with anything
        // remembered belonging to the wrong curve.
        if (round == 1)
            QCOMPARE(percentAtLength(other, 100), other.percentAtLength(100));
    }
}

QTEST_MAIN(TestMotionGeometry)
#include "tst_motiongeometry.moc"
