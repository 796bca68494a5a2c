#include "editor/effects/afx.h"
#include "editor/effects/flexwarp.h"

#include <QtTest>

using namespace editor;

class TestFlexWarp : public QObject
{
    Q_OBJECT

private slots:
    void restLeavesPicture_data();
    void restLeavesPicture();
    void cornerStretches();
    void cageIgnoresInnerPoints();
    void straightTwoByTwoIsBilinear();
    void sameBytesForAnyBandCount();
    void affineLatticeSamplesWhereItMaps();
    void curve_data();
    void curve();
    void bounds_data();
    void bounds();
};

namespace {

QImage ramp(QSize size)
{
    QImage p(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            p.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x * y) & 255));
    return p;
}

FlexWarp warp(int cols, int rows, QRectF box)
{
    FlexWarp w;
    w.on = true;
    w.cols = cols;
    w.rows = rows;
    w.box = box;
    return w;
}

// The warp with one lattice shape holding points.
FlexWarp keyed(FlexWarp w, const QPolygonF &points)
{
    ShapeKey key;
    key.points = points;
    w.lattice.shapes = {key};
    return w;
}

} // namespace

void TestFlexWarp::restLeavesPicture_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("shiftPoint");
    QTest::newRow("at rest") << 4 << 1.0 << false;
    QTest::newRow("zero scale") << 4 << 0.0 << true;
    QTest::newRow("count mismatch") << 4 << 1.0 << true;
}

void TestFlexWarp::restLeavesPicture()
{
    QFETCH(int, cols);
    QFETCH(double, scale);
    QFETCH(bool, shiftPoint);
    const QImage before = ramp(QSize(160, 90));
    FlexWarp w = warp(cols, 3, QRectF(-80, -45, 160, 90));
    QPolygonF points = w.restPoints();
    if (shiftPoint) {
        points[0] += QPointF(10, 10);
        if (scale > 0)
            points.removeLast(); // the wrong count is drawn as the rest lattice
    }
    w = keyed(w, points);
    QImage picture = before;
    applyFlex(picture, w, 0, scale);
    QCOMPARE(picture.format(), before.format());
    QCOMPARE(picture, before);
}

void TestFlexWarp::cornerStretches()
{
    FlexWarp w = warp(2, 2, QRectF(-40, -25, 80, 50));
    QPolygonF points = w.restPoints();
    points[3] += QPointF(-30, -20); // the bottom-right corner pulled in
    w = keyed(w, points);
    w.smooth = false;
    QImage picture = ramp(QSize(160, 90));
    const QImage before = picture;
    applyFlex(picture, w, 0, 1);
    QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
    // Left uncovered inside the box: transparent; outside the box: as it was.
    QCOMPARE(qAlpha(picture.pixel(118, 68)), 0);
    QCOMPARE(picture.pixel(5, 5), before.pixel(5, 5));
    QCOMPARE(picture.pixel(150, 85), before.pixel(150, 85));
    // Near the top-left corner, which stays, the picture hardly moves.
    QVERIFY(std::abs(qRed(picture.pixel(41, 21)) - qRed(before.pixel(41, 21))) <= 1);
    QVERIFY(std::abs(qGreen(picture.pixel(41, 21)) - qGreen(before.pixel(41, 21))) <= 1);
}

void TestFlexWarp::cageIgnoresInnerPoints()
{
    FlexWarp w = warp(4, 4, QRectF(-60, -30, 120, 60));
    QPolygonF points = w.restPoints();
    points[5] += QPointF(15, 10); // an inner point
    w.cage = true;
    QCOMPARE(flexLatticeAt(w, points, 0.3, 0.4), flexLatticeAt(w, w.restPoints(), 0.3, 0.4));
    w.cage = false;
    QVERIFY(flexLatticeAt(w, points, 1.0 / 3, 1.0 / 3) != flexLatticeAt(w, w.restPoints(), 1.0 / 3, 1.0 / 3));
}

void TestFlexWarp::straightTwoByTwoIsBilinear()
{
    FlexWarp w = warp(2, 2, QRectF(0, 0, 10, 10));
    w.smooth = false;
    const QPolygonF points {QPointF(0, 0), QPointF(10, 0), QPointF(0, 10), QPointF(20, 20)};
    const QPointF mid = flexLatticeAt(w, points, 0.5, 0.5);
    QCOMPARE(mid, QPointF(7.5, 7.5));
    // Clamped to 2 … 12: 1 acts as 2.
    w.cols = 1;
    w.rows = 1;
    QCOMPARE(flexLatticeAt(w, points, 0.5, 0.5), QPointF(7.5, 7.5));
}

void TestFlexWarp::sameBytesForAnyBandCount()
{
    FlexWarp w = warp(12, 12, QRectF(-900, -500, 1800, 1000));
    QPolygonF points = w.restPoints();
    for (qsizetype i = 0; i < points.size(); ++i)
        points[i] += QPointF(std::sin(i * 0.7) * 30, std::cos(i * 1.3) * 25);
    w = keyed(w, points);
    const QImage source = ramp(QSize(1920, 1080));
    QImage one = source, many = source;
    {
        afx::ScopedBandCount bands(1);
        applyFlex(one, w, 0, 1);
    }
    {
        afx::ScopedBandCount bands(16);
        applyFlex(many, w, 0, 1);
    }
    QVERIFY(one == many);
    QVERIFY(one != source.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// A lattice moved by one affine map bends the picture by that map: every
// covered pixel is the bilinear sample of the source where the inverse map
// sends its centre, however far along its row of the mesh it lies.
void TestFlexWarp::affineLatticeSamplesWhereItMaps()
{
    const QSize size(1280, 720);
    QImage source(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            source.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(),
                                       int(128 + 100 * std::sin(x / 23.0 + y / 37.0))));
    const double a = 0.8, b = 0.1, c = -0.05, d = 0.9;
    const QPointF shift(7.3, -4.6);
    FlexWarp w = warp(12, 12, QRectF(-600, -300, 1200, 600));
    QPolygonF points = w.restPoints();
    for (QPointF &p : points)
        p = QPointF(a * p.x() + b * p.y(), c * p.x() + d * p.y()) + shift;
    w = keyed(w, points);
    QImage out = source;
    applyFlex(out, w, 0, 1);
    const double det = a * d - b * c;
    auto channel = [&](int x, int y, int shiftBits) { return double((source.pixel(x, y) >> shiftBits) & 255); };
    int checked = 0;
    for (int y = 0; y < size.height(); y += 3)
        for (int x = 0; x < size.width(); x += 3) {
            const QPointF q = QPointF(x + 0.5 - 640, y + 0.5 - 360) - shift;
            const double rx = (d * q.x() - b * q.y()) / det, ry = (a * q.y() - c * q.x()) / det;
            if (std::abs(rx) > 596 || std::abs(ry) > 296)
                continue; // near the box's edge or outside it
            const double sx = rx + 640 - 0.5, sy = ry + 360 - 0.5;
            const int ix = int(sx), iy = int(sy);
            const double fx = sx - ix, fy = sy - iy;
            for (int shiftBits = 0; shiftBits < 32; shiftBits += 8) {
                auto across = [&](int row) {
                    return channel(ix, row, shiftBits) * (1 - fx) + channel(ix + 1, row, shiftBits) * fx;
                };
                const double expected = across(iy) * (1 - fy) + across(iy + 1) * fy;
                const int got = int((out.pixel(x, y) >> shiftBits) & 255);
                QVERIFY2(std::abs(got - expected) <= 1,
                         qPrintable(QStringLiteral("(%1, %2): %3 against %4").arg(x).arg(y).arg(got).arg(expected)));
            }
            ++checked;
        }
    QVERIFY(checked > 50000);
}

void TestFlexWarp::curve_data()
{
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<double>("t");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("straight") << false << 0.5 << QPointF(5, 0);
    QTest::newRow("through a point") << true << 1.0 << QPointF(10, 0);
    QTest::newRow("clamped") << true << 9.0 << QPointF(20, 10);
    QTest::newRow("before") << false << -1.0 << QPointF(0, 0);
}

void TestFlexWarp::curve()
{
    QFETCH(bool, smooth);
    QFETCH(double, t);
    QTEST(latticeCurveAt({QPointF(0, 0), QPointF(10, 0), QPointF(20, 10)}, t, smooth), "expected");
}

void TestFlexWarp::bounds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("opaque") << 0 << QRectF(-50, -25, 100, 50);
    QTest::newRow("square") << 1 << QRectF(10 - 4.4, -5 - 4.4, 10 + 8.8, 10 + 8.8);
    QTest::newRow("clear") << 2 << QRectF(-50, -25, 100, 50);
}

void TestFlexWarp::bounds()
{
    QFETCH(int, kind);
    QImage picture(100, 50, kind == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    picture.fill(kind == 0 ? Qt::white : Qt::transparent);
    if (kind == 1)
        for (int y = 20; y < 30; ++y)
            for (int x = 60; x < 70; ++x)
                picture.setPixel(x, y, qRgba(255, 255, 255, 255));
    const QRectF got = contentBounds(picture, QSizeF(100, 50));
    QFETCH(QRectF, expected);
    QVERIFY2(std::abs(got.x() - expected.x()) < 1e-9 && std::abs(got.width() - expected.width()) < 1e-9
                 && std::abs(got.y() - expected.y()) < 1e-9 && std::abs(got.height() - expected.height()) < 1e-9,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
}

QTEST_GUILESS_MAIN(TestFlexWarp)
#include "tst_flexwarp.moc"
