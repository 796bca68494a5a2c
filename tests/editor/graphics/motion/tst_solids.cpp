// Solids and their wireframe drawing: the builders' faces and corners, and
// the projection of the cube's front corner.

#include "editor/graphics/motion/solids.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace editor;

// Checks the solid builders by counts of faces and corners and by a few exact coordinates, then
// draws single cube faces and reads the alpha they leave on a transparent image. Order is part of
// what is tested: cube faces are picked by index, and in an extrusion the sides come first and the
// two caps last. Builder results are compared through same(), which forgives rounding, or by a
// tolerance on a length or an axis.
class TestSolids : public QObject
{
    Q_OBJECT

private slots:
    void builders_data();
    void builders();
    void cubeFirstFace();
    void boxCorners();
    void sphereTopRing();
    void extrudeReversesAClockwiseOutline();
    void drawSolidCorner();
    void nearFacesBright();
};

namespace {

// Compares axis by axis with a fixed 1e-9, so a NaN coordinate counts as different.
bool same(const Point3 &a, const Point3 &b)
{
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.z - b.z) < 1e-9;
}

} // namespace

void TestSolids::builders_data()
{
    // The number is an index into the array in builders(), so rows and array entries have to be
    // changed together.
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("faces");
    QTest::addColumn<int>("firstFacePoints");
    QTest::newRow("cube") << 0 << 6 << 4;
    // Eight triangles and one base make nine. The sides come first, so the first face has three
    // points; with zero sides only the pointless base is left.
    QTest::newRow("cone 8") << 1 << 9 << 3;
    QTest::newRow("cone 0: one empty face") << 2 << 1 << 0;
    QTest::newRow("prism 6") << 3 << 8 << 4;
    QTest::newRow("prism 0: two empty faces") << 4 << 2 << 0;
    QTest::newRow("icosahedron") << 5 << 20 << 3;
    QTest::newRow("octahedron") << 6 << 8 << 3;
    QTest::newRow("pyramid") << 7 << 5 << 3;
    QTest::newRow("tetrahedron") << 8 << 4 << 3;
    QTest::newRow("sphere 0 rings") << 9 << 0 << 0;
    QTest::newRow("torus 0 segments") << 10 << 0 << 0;
    // One quad for each pair of steps: 8 * 6 = 48.
    QTest::newRow("torus 8 x 6") << 11 << 48 << 4;
}

void TestSolids::builders()
{
    QFETCH(int, which);
    QFETCH(int, faces);
    QFETCH(int, firstFacePoints);
    const Solid solids[] = {cubeEdges(),
                            coneSolid(8),
                            coneSolid(0),
                            prismSolid(6),
                            prismSolid(0),
                            icosahedronSolid(),
                            octahedronSolid(),
                            pyramidSolid(),
                            tetrahedronSolid(),
                            sphereSolid(0, 8),
                            torusSolid(8, 0, 1, 0.3),
                            torusSolid(8, 6, 1, 0.3)};
    const Solid &s = solids[which];
    QCOMPARE(int(s.size()), faces);
    // first() needs a non-empty list, so the rows with 0 faces stop at the count.
    if (faces > 0)
        QCOMPARE(int(s.first().size()), firstFacePoints);
    if (which == 5) {
        for (const Face &f : s) {
            for (const Point3 &p : f)
                QVERIFY(std::abs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - 0.95) < 1e-12);
        }
    }
}

void TestSolids::cubeFirstFace()
{
    const Face f = cubeEdges().first();
    QVERIFY(same(f.at(0), {-0.8, -0.8, -0.8}));
    QVERIFY(same(f.at(1), {-0.8, 0.8, -0.8}));
    QVERIFY(same(f.at(2), {0.8, 0.8, -0.8}));
    QVERIFY(same(f.at(3), {0.8, -0.8, -0.8}));
}

void TestSolids::boxCorners()
{
    bool found = false;
    // The arguments are half extents: 2, 1, 0.5 gives a box of 4 x 2 x 1 around the origin.
    for (const Face &f : boxSolid(2, 1, 0.5)) {
        for (const Point3 &p : f) {
            QVERIFY(std::abs(std::abs(p.x) - 2) < 1e-12 && std::abs(std::abs(p.y) - 1) < 1e-12
                    && std::abs(std::abs(p.z) - 0.5) < 1e-12);
            // The absolute values above ignore signs; this makes sure the all-positive corner
            // really occurs.
            found = found || same(p, {2, 1, 0.5});
        }
    }
    QVERIFY(found);
}

void TestSolids::sphereTopRing()
{
    const Solid s = sphereSolid(2, 4);
    QCOMPARE(s.size(), 8);
    for (int j = 0; j < 4; ++j) {
        // Where the ring starts at the pole its first two corners fall together, so these quads
        // are really triangles.
        QVERIFY(same(s.at(j).at(0), {0, -1, 0}));
        QVERIFY(same(s.at(j).at(1), {0, -1, 0}));
    }
}

void TestSolids::extrudeReversesAClockwiseOutline()
{
    // Reversed, the outline starts (1, 0), (1, 1), which is what the first side shows. Four sides
    // and two caps make six faces, and 0.5 is half the depth, from z -0.5 to 0.5.
    const Solid s = extrudeSolid(QPolygonF({QPointF(0, 0), QPointF(0, 1), QPointF(1, 1), QPointF(1, 0)}), 0.5);
    QCOMPARE(s.size(), 6);
    QVERIFY(same(s.first().at(0), {1, 0, -0.5}));
    QVERIFY(same(s.first().at(1), {1, 1, -0.5}));
    QVERIFY(same(s.last().at(0), {1, 0, 0.5}));
    QVERIFY(same(s.at(4).at(0), {0, 0, -0.5})); // the back cap runs backwards
}

void TestSolids::drawSolidCorner()
{
    // Size 100 at the origin: the front corner (0.8, 0.8) lands at 80 * 4 / 3.2 = 100.
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // With the centre at the image's own corner only the lower right quarter of the face is
    // visible: its edges run along x = 100 and y = 100, and (50, 50) lies in the unfilled inside.
    drawSolid(p, {cubeEdges().first()}, 0, 0, 0, QPointF(0, 0), 100, Qt::white, 2);
    QCOMPARE(p.brush().style(), Qt::NoBrush);
    p.end();
    QVERIFY(qAlpha(image.pixel(99, 99)) > 0);
    QVERIFY(qAlpha(image.pixel(99, 50)) > 0);
    QCOMPARE(qAlpha(image.pixel(105, 105)), 0);
    QCOMPARE(qAlpha(image.pixel(50, 50)), 0);
}

void TestSolids::nearFacesBright()
{
    const Solid cube = cubeEdges();
    // Draws one face alone, so that no other face's lines add to its alpha, and returns the
    // highest alpha found; fainter antialiased rims do not count.
    const auto strength = [&](int face) {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        drawSolid(p, {cube.at(face)}, 0, 0, 0, QPointF(200, 200), 100, Qt::white, 3);
        p.end();
        int most = 0;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 400; ++x)
                most = std::max(most, qAlpha(image.pixel(x, y)));
        }
        return most;
    };
    // 255 * 0.95 + 0.5 = 242.75 is cut to 242, and 0.3 gives 77.
    QCOMPARE(strength(0), int(255 * 0.95 + 0.5));
    QCOMPARE(strength(1), int(255 * 0.3 + 0.5));
    QCOMPARE(strength(2), int(255 * 0.3 + 0.5));
}

QTEST_MAIN(TestSolids)
#include "tst_solids.moc"
