// Mesh drawing: the perspective size, hidden and degenerate faces, the light
// and its shade, back-to-front order and the colour's alpha.

#include "editor/graphics/motion/meshdrawing.h"
#include "editor/graphics/motion/solids.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace editor;

// Draws small meshes around the centre of a 400 x 400 image and measures the result: the width of
// the ink, the colour of the centre pixel, or equality with another image. Most cases start from
// one unit square facing the viewer, whose depth, winding and turn are changed so that the
// expected size and shade can be worked out by hand. The viewer looks along +z, so a larger z is
// farther away. A painter is ended or goes out of scope before its image is read.
class TestMeshDrawing : public QObject
{
    Q_OBJECT

private slots:
    void squareFace_data();
    void squareFace();
    void light();
    void headOnShade();
    void degenerateFaces_data();
    void degenerateFaces();
    void emptyMeshLeavesThePainter();
    void alphaKept();
    void nearFacesOverFar();
    void cubeDrawnOnce();
};

namespace {

// Counter-clockwise on screen (y down): its normal points at the viewer.
Face square(double z, bool reversed = false)
{
    // The edges (0, 1, 0) and then (1, 0, 0) have the cross product (0, 0, -1), which is towards
    // the viewer. Reversing the corner order flips that sign and makes the square a back face.
    Face f{{-0.5, -0.5, z}, {-0.5, 0.5, z}, {0.5, 0.5, z}, {0.5, -0.5, z}};
    if (reversed)
        std::reverse(f.begin(), f.end());
    return f;
}

QImage blank()
{
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Finds the bounds of the pixels that are at least half opaque. An image without such a pixel
// gives a null rectangle of width 0, which is what the reversed square expects.
QRect inkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 127)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage drawn(const Mesh &mesh, const QColor &colour = Qt::white)
{
    QImage image = blank();
    QPainter p(&image);
    // No turn, centre at (200, 200) and 100 pixels to the unit, so a unit square at z = 0 covers
    // about x = 150 to 250.
    drawMesh(p, mesh, 0, 0, 0, QPointF(200, 200), 100, colour, false);
    return image;
}

} // namespace

void TestMeshDrawing::squareFace_data()
{
    QTest::addColumn<double>("z");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<int>("width");
    QTest::newRow("z = 0: 100 px") << 0.0 << false << 100;
    // A scale of 4 / (4 + z) fits both rows: 100 x 4 / 4 = 100 pixels at z = 0 and 100 x 4 / 8 =
    // 50 at z = 4.
    QTest::newRow("z = 4: 50 px") << 4.0 << false << 50;
    QTest::newRow("reversed: not drawn") << 0.0 << true << 0;
}

void TestMeshDrawing::squareFace()
{
    QFETCH(double, z);
    QFETCH(bool, reversed);
    QFETCH(int, width);
    const QRect box = inkBox(drawn({square(z, reversed)}));
    QVERIFY2(std::abs(box.width() - width) <= 1, qPrintable(QString::number(box.width())));
    // A hidden face has no box whose centre could be checked.
    if (width > 0)
        QVERIFY(std::abs(box.center().x() - 200) <= 1);
}

void TestMeshDrawing::light()
{
    // The light direction is (-0.5, -0.7, -0.6) divided by sqrt(0.25 + 0.49 + 0.36) = sqrt(1.1).
    // Its dot product with (0, 0, -1) is 0.6 / 1.0488 = 0.5721.
    QVERIFY(std::abs(meshLight({0, 0, -1}) - 0.5721) < 1e-4);
    // The dot product here is -0.5721, so a face turned from the light is held at 0 and not made
    // negative.
    QVERIFY(std::abs(meshLight({0, 0, 1})) < 1e-12);
    const double n = std::sqrt(1.1);
    QVERIFY(std::abs(meshLight({-0.5 / n, -0.7 / n, -0.6 / n}) - 1) < 1e-12);
    // The face straight at the viewer: shade factor 0.28 + 0.85 x 0.5721, about 0.766.
    const QImage image = drawn({square(0)}, QColor(200, 100, 50));
    const QColor c = image.pixelColor(200, 200);
    // 200 x 0.766 = 153.2; the 1.5 leaves room for rounding to whole colour levels.
    QVERIFY(std::abs(c.red() - 200 * 0.766) <= 1.5);
    QVERIFY(std::abs(c.green() - 100 * 0.766) <= 1.5);
    QVERIFY(std::abs(c.blue() - 50 * 0.766) <= 1.5);
}

void TestMeshDrawing::headOnShade()
{
    // Turn the square until its normal is -L: factor 1.13, then lighter(160).
    const double n = std::sqrt(1.1);
    // The unit light direction, the same one that gives a light of 1 in light().
    const double lx = -0.5 / n, ly = -0.7 / n, lz = -0.6 / n;
    // Normal (0, 0, -1) turned about x by ax then y by ay reaches L.
    const double ax = -std::asin(-ly);
    // The turn about x sets the normal's y to sin(ax) = ly, and the turn about y then shares the
    // rest between x and z. The square's middle is the origin, so it stays at pixel (200, 200)
    // whatever the angles.
    const double ay = std::atan2(-lx, -lz);
    QImage image = blank();
    {
        QPainter p(&image);
        drawMesh(p, {square(0)}, ax, ay, 0, QPointF(200, 200), 100, QColor(100, 60, 20), false);
    }
    // The factor is 0.28 + 0.85 x 1 = 1.13, which takes red from 100 to 113. lighter(160) then
    // multiplies the HSV value by 1.6, to about 181.
    const QColor expected = QColor::fromRgbF(1.13f * 100 / 255, 1.13f * 60 / 255, 1.13f * 20 / 255).lighter(160);
    const QColor c = image.pixelColor(200, 200);
    QVERIFY2(std::abs(c.red() - expected.red()) <= 2 && std::abs(c.green() - expected.green()) <= 2
                 && std::abs(c.blue() - expected.blue()) <= 2,
             qPrintable(c.name() + QLatin1Char(' ') + expected.name()));
}

void TestMeshDrawing::degenerateFaces_data()
{
    QTest::addColumn<Face>("face");
    // None of these faces encloses an area: two points span no plane, and the cross product of the
    // edges is zero for the other two. Such a normal has no length to divide by, so the face has
    // to be left out.
    QTest::newRow("two points") << Face{{0, 0, 0}, {1, 1, 0}};
    QTest::newRow("on one line") << Face{{0, 0, 0}, {0.5, 0.5, 0}, {1, 1, 0}};
    QTest::newRow("one point thrice") << Face{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
}

void TestMeshDrawing::degenerateFaces()
{
    QFETCH(Face, face);
    QCOMPARE(drawn({face}), blank());
}

void TestMeshDrawing::emptyMeshLeavesThePainter()
{
    QImage image = blank();
    QPainter p(&image);
    const QPen pen(Qt::green, 3);
    const QBrush brush(Qt::blue);
    p.setPen(pen);
    p.setBrush(brush);
    // With no face to draw, the caller's pen and brush must survive. A drawn face does change
    // them, as alphaKept() shows.
    drawMesh(p, {}, 0.3, 0.2, 0.1, QPointF(200, 200), 100, Qt::red, true);
    QCOMPARE(p.pen(), pen);
    QCOMPARE(p.brush(), brush);
    p.end();
    QCOMPARE(image, blank());
}

void TestMeshDrawing::alphaKept()
{
    QImage image = blank();
    QPainter p(&image);
    drawMesh(p, {square(0)}, 0, 0, 0, QPointF(200, 200), 100, QColor(200, 100, 50, 100), false);
    // After a drawn face the painter still carries that face's brush and pen, which is how their
    // alpha can be read here.
    QCOMPARE(p.brush().color().alpha(), 100);
    QCOMPARE(p.pen().color().alpha(), 100);
    p.end();
    // The square is a single coat over a transparent ground, so the pixel has the colour's own
    // alpha of 100.
    QCOMPARE(qAlpha(image.pixel(200, 200)), 100);
}

void TestMeshDrawing::nearFacesOverFar()
{
    // The far face comes first in the mesh but is drawn under the near one; each fills the centre.
    Face nearFace = square(-1);
    // By the scale 4 / (4 + z) this face is about 67 pixels wide, and the one at z = -1 about 133,
    // enough to cover it whole.
    Face farFace = square(2);
    QImage image = blank();
    {
        QPainter p(&image);
        drawMesh(p, {nearFace}, 0, 0, 0, QPointF(200, 200), 100, Qt::red, false);
    }
    const QRgb nearOnly = image.pixel(200, 200);
    const QImage both = drawn({farFace, nearFace}, Qt::red);
    const QImage reversed = drawn({nearFace, farFace}, Qt::red);
    QCOMPARE(both.pixel(200, 200), nearOnly);
    QCOMPARE(both, reversed);
}

void TestMeshDrawing::cubeDrawnOnce()
{
    const Mesh cube = boxSolid(1, 1, 1);
    QImage a = blank();
    QImage b = blank();
    {
        QPainter p(&a);
        drawMesh(p, cube, 0.4, 0.7, 0.1, QPointF(200, 200), 100, QColor(0xd9, 0x9a, 0x2b), true);
    }
    {
        QPainter p(&b);
        drawMesh(p, cube, 0.4, 0.7, 0.1, QPointF(200, 200), 100, QColor(0xd9, 0x9a, 0x2b), true);
    }
    QCOMPARE(a, b);
    // A unit edge is 100 pixels long, so a turned cube, seen partly across its corners, must be
    // wider than that.
    QVERIFY(inkBox(a).width() > 100);
}

QTEST_MAIN(TestMeshDrawing)
#include "tst_meshdrawing.moc"
