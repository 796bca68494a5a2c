/*
 * Checks a lattice warp from its parts up to whole pictures: the curve through lattice points,
 * single points of the surface, the bounds of visible content, and then applyFlex on synthetic
 * images. The picture cases build a FlexWarp, take its rest points, move some and store them as
 * the one shape the warp holds. Results are compared with the untouched input, with recorded
 * hashes of the pixel bytes, or with a bilinear sample worked out separately from an inverse
 * affine map. Lattice coordinates count from the picture's centre, pixels from its top-left
 * corner.
 */
#include "editor/effects/afx.h"
#include "editor/effects/flexwarp.h"
#include "effectfixtures.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace editor;

// The slots share no state: each builds its own warp and pictures, so they can run alone or in any
// order.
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
    void sameBytesAsTheFormerPass_data();
    void sameBytesAsTheFormerPass();
    void affineLatticeSamplesWhereItMaps();
    void curve_data();
    void curve();
    void bounds_data();
    void bounds();
};

namespace {

// Red rises with x and green with y, so a pixel's colour tells where it came from: at 160 wide, x
// = 41 gives red 65 and x = 42 gives 66. The picture is opaque RGB32, so a changed format shows
// that it was redrawn.
QImage ramp(QSize size)
{
    QImage p(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            p.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x * y) & 255));
    return p;
}

// Leaves smooth, cage and the shapes at their defaults; a test that depends on one of them sets it
// afterwards.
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
    // The moved point stays in a list of the right length here, so only the zero scale can keep
    // the picture unchanged.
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
    // A 4 × 3 lattice needs 12 points: the zero-scale row passes 12 with one moved, the mismatch
    // row only 11.
    if (shiftPoint) {
        points[0] += QPointF(10, 10);
        if (scale > 0)
            points.removeLast(); // the wrong count is drawn as the rest lattice
    }
    w = keyed(w, points);
    QImage picture = before;
    applyFlex(picture, w, 0, scale);
    // A warp that changes nothing must also leave the RGB32 format alone, whereas a bent picture
    // comes back premultiplied.
    QCOMPARE(picture.format(), before.format());
    QCOMPARE(picture, before);
}

void TestFlexWarp::cornerStretches()
{
    // On a 160 × 90 picture this box covers pixels 40 to 120 across and 20 to 70 down.
    FlexWarp w = warp(2, 2, QRectF(-40, -25, 80, 50));
    QPolygonF points = w.restPoints();
    // Point 3 goes from (40, 25) to (10, 5), in pixels from (120, 70) to (90, 50), which leaves
    // pixel (118, 68) outside the mesh.
    points[3] += QPointF(-30, -20); // the bottom-right corner pulled in
    w = keyed(w, points);
    w.smooth = false;
    QImage picture = ramp(QSize(160, 90));
    // Shares its pixels with picture until applyFlex writes, so the comparisons below also rely on
    // that write detaching first.
    const QImage before = picture;
    applyFlex(picture, w, 0, 1);
    QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
    // Left uncovered inside the box: transparent; outside the box: as it was.
    QCOMPARE(qAlpha(picture.pixel(118, 68)), 0);
    QCOMPARE(picture.pixel(5, 5), before.pixel(5, 5));
    QCOMPARE(picture.pixel(150, 85), before.pixel(150, 85));
    // Near the top-left corner, which stays, the picture hardly moves.
    QVERIFY(std::abs(qRed(picture.pixel(41, 21)) - qRed(before.pixel(41, 21))) <= 1);
    // Blue is left out: it holds x * y, which changes by 41 from one row to the next here, so a
    // fraction of a pixel would pass the tolerance.
    QVERIFY(std::abs(qGreen(picture.pixel(41, 21)) - qGreen(before.pixel(41, 21))) <= 1);
}

void TestFlexWarp::cageIgnoresInnerPoints()
{
    FlexWarp w = warp(4, 4, QRectF(-60, -30, 120, 60));
    QPolygonF points = w.restPoints();
    // Points run row by row, so index 5 of a 4 × 4 lattice is column 1, row 1.
    points[5] += QPointF(15, 10); // an inner point
    w.cage = true;
    QCOMPARE(flexLatticeAt(w, points, 0.3, 0.4), flexLatticeAt(w, w.restPoints(), 0.3, 0.4));
    w.cage = false;
    // One third along both axes is the rest place of point 5 itself, so without the cage its shift
    // must show.
    QVERIFY(flexLatticeAt(w, points, 1.0 / 3, 1.0 / 3) != flexLatticeAt(w, w.restPoints(), 1.0 / 3, 1.0 / 3));
}

void TestFlexWarp::straightTwoByTwoIsBilinear()
{
    FlexWarp w = warp(2, 2, QRectF(0, 0, 10, 10));
    w.smooth = false;
    // At the middle all four corners weigh a quarter: x is (0 + 10 + 0 + 20) / 4 = 7.5 and y is (0
    // + 0 + 10 + 20) / 4 = 7.5.
    const QPolygonF points {QPointF(0, 0), QPointF(10, 0), QPointF(0, 10), QPointF(20, 20)};
    const QPointF mid = flexLatticeAt(w, points, 0.5, 0.5);
    QCOMPARE(mid, QPointF(7.5, 7.5));
    // Clamped to 2 … 12: 1 acts as 2.
    w.cols = 1;
    w.rows = 1;
    // A lattice of one point has no cell to interpolate across, so the result must stay that of 2
    // × 2.
    QCOMPARE(flexLatticeAt(w, points, 0.5, 0.5), QPointF(7.5, 7.5));
}

void TestFlexWarp::sameBytesForAnyBandCount()
{
    FlexWarp w = warp(12, 12, QRectF(-900, -500, 1800, 1000));
    QPolygonF points = w.restPoints();
    // The two frequencies differ, so neighbouring cells bend unevenly. Shifts stay within 30 and
    // 25 while the cells are about 164 by 91, so the points keep their order.
    for (qsizetype i = 0; i < points.size(); ++i)
        points[i] += QPointF(std::sin(i * 0.7) * 30, std::cos(i * 1.3) * 25);
    w = keyed(w, points);
    const QImage source = ramp(QSize(1920, 1080));
    QImage one = source, many = source;
    {
        // Each band count is held only inside its own block, so the first override has ended
        // before the second begins.
        afx::ScopedBandCount bands(1);
        applyFlex(one, w, 0, 1);
    }
    {
        afx::ScopedBandCount bands(16);
        applyFlex(many, w, 0, 1);
    }
    QVERIFY(one == many);
    // Equal results would also come from a warp that did nothing, so the output must differ from
    // the source, converted first to rule out a difference in format alone.
    QVERIFY(one != source.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

namespace {

// Reads width × 4 bytes from each row, so padding at a row's end can't enter the hash; the picture
// must hold four bytes a pixel. The bytes go in as they lie in memory, without regard to the
// format's name.
QByteArray pixelHash(const QImage &p)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int y = 0; y < p.height(); ++y)
        hash.addData(QByteArrayView(p.constScanLine(y), qsizetype(p.width()) * 4));
    return hash.result().toHex();
}

} // namespace

// The bent pictures of the former pass, by their bytes: shared and unshared
// pictures, smooth, straight and cage lattices, samples clamped at the
// picture's edges, a folded lattice whose triangles overlap, a scaled one.
void TestFlexWarp::sameBytesAsTheFormerPass_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<double>("push");
    QTest::addColumn<int>("kind"); // 0 smooth, 1 straight, 2 cage, 3 folded
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<QByteArray>("expected");
    // Twelve rows of points make eleven cells, 2200 / 11 = 200 high. The box reaches 1100 above
    // and below the centre, while a picture of 1080 lines reaches 540.
    const QRectF tall(-880, -1100, 1760, 2200);
    QTest::newRow("1080p, cells 200 high, shared") << QSize(1920, 1080) << 12 << tall << 30.0 << 0 << 1.0 << true
                                                   << false << QByteArray("3c0b3eab48c993eb72690acc2f638114");
    // Expects the same hash as the row above: whether the caller shares the pixels may not alter
    // the result.
    QTest::newRow("1080p, cells 200 high, its own") << QSize(1920, 1080) << 12 << tall << 30.0 << 0 << 1.0 << false
                                                    << false << QByteArray("3c0b3eab48c993eb72690acc2f638114");
    QTest::newRow("opaque picture, converted") << QSize(1920, 1080) << 12 << tall << 30.0 << 0 << 1.0 << true
                                               << true << QByteArray("3c43f1dc23c1ae4f673febdf5b17cb84");
    // The box is 40 wider and 20 higher than the picture on each side, so part of the mesh asks
    // for samples beyond the edges.
    QTest::newRow("straight, past the edges") << QSize(640, 360) << 3 << QRectF(-360, -200, 720, 400) << 90.0 << 1
                                              << 1.0 << true << false << QByteArray("beaf1645ccade92d970c7db07e0aeaf2");
    QTest::newRow("cage") << QSize(640, 360) << 6 << QRectF(-300, -170, 600, 340) << 40.0 << 2 << 1.0 << false
                          << false << QByteArray("8a3e5833a6af9a91638994dd0972dbad");
    QTest::newRow("folded") << QSize(640, 360) << 4 << QRectF(-300, -170, 600, 340) << 0.0 << 3 << 1.0 << true
                            << false << QByteArray("03e3761a58a88cf07d5a3492fc330f6b");
    QTest::newRow("half scale") << QSize(960, 540) << 8 << QRectF(-900, -500, 1800, 1000) << 50.0 << 0 << 0.5
                                << false << false << QByteArray("264171360bb2c51a87ae0b0ff87cd63e");
}

void TestFlexWarp::sameBytesAsTheFormerPass()
{
    QFETCH(QSize, size);
    QFETCH(int, cols);
    QFETCH(QRectF, box);
    QFETCH(double, push);
    QFETCH(int, kind);
    QFETCH(double, scale);
    QFETCH(bool, shared);
    QFETCH(bool, opaque);
    FlexWarp w = warp(cols, cols, box);
    w.smooth = kind != 1;
    w.cage = kind == 2;
    QPolygonF points = w.restPoints();
    for (qsizetype i = 0; i < points.size(); ++i)
        points[i] += QPointF(std::sin(i * 0.7) * push, std::cos(i * 1.3) * push * 0.8);
    // In the 4 × 4 lattice point 5 rests near (-100, -57) and lands near (140, 79), past inner
    // point 10 at about (100, 57). That row's push is 0, so no other point moves.
    if (kind == 3) // an inner point pulled over its neighbours
        points[5] += QPointF(box.width() * 0.4, box.height() * 0.3);
    w = keyed(w, points);
    // Has to give the same pixels on each call, because a second, fresh picture is the reference
    // that shows whether source was altered.
    auto picture = [&] { return opaque ? ramp(size) : effecttest::translucentScene(size.width(), size.height()); };
    const QImage source = picture();
    QImage bent = source;
    // Without the detach, bent and source hold one buffer, and applyFlex has to copy it before
    // writing.
    if (!shared)
        bent.detach();
    applyFlex(bent, w, 0, scale);
    QCOMPARE(bent.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(bent.size(), size);
    QCOMPARE(pixelHash(source), pixelHash(picture())); // the caller's copy stays as it was
    QTEST(pixelHash(bent), "expected");
}

// A lattice moved by one affine map bends the picture by that map: every
// covered pixel is the bilinear sample of the source where the inverse map
// sends its centre, however far along its row of the mesh it lies.
void TestFlexWarp::affineLatticeSamplesWhereItMaps()
{
    const QSize size(1280, 720);
    // Blue is a slow wave without the jumps of ramp(): at a jump a tiny error in position would
    // become a large one in value.
    QImage source(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            source.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(),
                                       int(128 + 100 * std::sin(x / 23.0 + y / 37.0))));
    const double a = 0.8, b = 0.1, c = -0.05, d = 0.9;
    const QPointF shift(7.3, -4.6);
    FlexWarp w = warp(12, 12, QRectF(-600, -300, 1200, 600));
    QPolygonF points = w.restPoints();
    // The map works on coordinates from the picture's centre, the same ones the box is given in.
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
            // Undoes the affine map for the pixel's centre: first the shift, then the 2 × 2 matrix
            // through its determinant, 0.8 × 0.9 + 0.1 × 0.05 = 0.725.
            const QPointF q = QPointF(x + 0.5 - 640, y + 0.5 - 360) - shift;
            const double rx = (d * q.x() - b * q.y()) / det, ry = (a * q.y() - c * q.x()) / det;
            if (std::abs(rx) > 596 || std::abs(ry) > 296)
                continue; // near the box's edge or outside it
            // The limits above keep sx within 43.5 to 1235.5 and sy within 63.5 to 655.5, so int()
            // rounds down and the neighbours ix + 1 and iy + 1 stay inside the picture without
            // clamping.
            const double sx = rx + 640 - 0.5, sy = ry + 360 - 0.5;
            const int ix = int(sx), iy = int(sy);
            const double fx = sx - ix, fy = sy - iy;
            // Takes the four bytes in turn, alpha included; the source is opaque, so a covered
            // pixel must stay so.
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
    // Guards against a loop that skips nearly everything. The map scales areas by 0.725 and one
    // pixel in nine is tried, so about 1192 × 592 × 0.725 / 9 = 56,800 should be checked.
    QVERIFY(checked > 50000);
}

void TestFlexWarp::curve_data()
{
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<double>("t");
    QTest::addColumn<QPointF>("expected");
    // t counts in points: 0.5 is halfway from the first to the second, and 2 is the last of the
    // three. Values outside 0 to 2 give the nearest end.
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
    // The square fills pixels 60 to 69 by 20 to 29 of a 100 × 50 picture, which from the centre is
    // 10 to 20 by -5 to 5; the result adds 4.4 on each side.
    QTest::newRow("square") << 1 << QRectF(10 - 4.4, -5 - 4.4, 10 + 8.8, 10 + 8.8);
    // With nothing visible to bound, the whole picture is the answer, not an empty rectangle.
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
    // The size passed equals the picture's, so one unit is one pixel.
    const QRectF got = contentBounds(picture, QSizeF(100, 50));
    QFETCH(QRectF, expected);
    QVERIFY2(std::abs(got.x() - expected.x()) < 1e-9 && std::abs(got.width() - expected.width()) < 1e-9
                 && std::abs(got.y() - expected.y()) < 1e-9 && std::abs(got.height() - expected.height()) < 1e-9,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
}

QTEST_GUILESS_MAIN(TestFlexWarp)
#include "tst_flexwarp.moc"
