/*
 * Draws small hand-made models in software and compares single pixels and depths with values
 * worked out beforehand. Most tests take the same path: a view supplies the matrix, renderSoftware
 * fills an image and a depth buffer, and drawPicture then lays pictures over that image, hidden
 * where the depth buffer holds something nearer. That order matters, because pictures read the
 * depths the model left behind. Cards and panels are also checked as bare geometry, without
 * drawing. The last test compares the rasteriser with a slow reference that tries each column.
 */
#include "studio/graphics/studio3d/software.h"

#include <QTest>

#include <cmath>

using namespace Studio3D;

namespace {

// Fixed, so that each run builds its views with the same time.
constexpr qint64 kWall = Q_INT64_C(1798372800000);
const QSize kHd(1920, 1080);

// A rectangle from two corners, lying in a plane of constant x, y or z.
std::vector<Triangle> quad(const QVector3D &a, const QVector3D &b, const QVector3D &c, const QVector3D &d,
                           qint32 material, qint32 part = -1, bool desk = false)
{
    // Corners go round the rectangle: a has the picture's (0, 0), b (1, 0), c (1, 1) and d (0, 1).
    // The two triangles share the diagonal from a to c, and the second copies material, part and
    // desk from the first.
    Triangle t1;
    t1.position = {a, b, c};
    t1.uv = {QVector2D(0, 0), QVector2D(1, 0), QVector2D(1, 1)};
    t1.material = material;
    t1.part = part;
    t1.desk = desk;
    Triangle t2 = t1;
    t2.position = {a, c, d};
    t2.uv = {QVector2D(0, 0), QVector2D(1, 1), QVector2D(0, 1)};
    return {t1, t2};
}

void append(std::vector<Triangle> &to, const std::vector<Triangle> &more)
{
    to.insert(to.end(), more.begin(), more.end());
}

Material flat(float r, float g, float b)
{
    Material m;
    m.baseColor = {r, g, b, 1.0f};
    return m;
}

// Eye and target share the height 1.6 by default, so the camera looks level along -z. The 16:9
// aspect has to match the image sizes used here, 1920 x 1080 and 320 x 180.
View frontView(const QVector3D &eye = {0.0f, 1.6f, 10.0f}, const QVector3D &target = {0.0f, 1.6f, 0.0f})
{
    Setup s;
    s.free = true;
    s.position = eye;
    s.target = target;
    return viewAt(Model(), s, 1.0, 0.5, 0.5, 16.0 / 9.0, 0, kWall);
}

// A red floor and a small green marker; materials 0 red, 1 green, 2 blue.
Model markerSet()
{
    Model m;
    m.materials = {flat(1, 0, 0), flat(0, 1, 0), flat(0, 0, 1)};
    // The floor ends at z 9.9, just before the near plane at 9.95, so with the default eye it
    // needs no cutting.
    append(m.triangles, quad({-20, 0, -20}, {20, 0, -20}, {20, 0, 9.9f}, {-20, 0, 9.9f}, 0));
    // A 20 cm square centred on x 2.57 at eye height, which puts its middle at pixel (1440, 540).
    append(m.triangles, quad({2.47f, 1.7f, 0}, {2.67f, 1.7f, 0}, {2.67f, 1.5f, 0}, {2.47f, 1.5f, 0}, 1));
    return m;
}

// QColor built from a QRgb ignores alpha, so the comparisons are about red, green and blue.
QColor at(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// Columns 0 to 31 get the left colour and 32 to 63 the right, so a mirrored drawing shows as
// swapped colours.
QImage halves(QColor left, QColor right, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(64, 36, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, x < image.width() / 2 ? left : right);
    }
    return image;
}

} // namespace

// No fields are shared between the slots: each builds what it needs and can be run alone.
class TestSoftware : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheSetWithExactColours();
    void nearPlaneCuts_data();
    void nearPlaneCuts();
    void depthTies();
    void bothWindingsAreDrawn();
    void clearPixelsLeaveTheSet();
    void screensNeverReadMirrored_data();
    void screensNeverReadMirrored();
    void hiddenPartsAndLooks_data();
    void hiddenPartsAndLooks();
    void personCardTurns_data();
    void personCardTurns();
    void panelSize();
    void samplingWraps();
    void everyCoveredPixelIsFound();
};

void TestSoftware::drawsTheSetWithExactColours()
{
    const Model m = markerSet();
    const View v = frontView();
    QImage out;
    std::vector<float> depth;
    // Both outputs start empty: renderSoftware gives them their size and format.
    renderSoftware(m, v.viewProjection.constData(), kHd, {}, out, depth);
    QCOMPARE(out.format(), QImage::Format_RGB32);
    QCOMPARE(out.size(), kHd);
    QCOMPARE(depth.size(), std::size_t(1920 * 1080));
    QCOMPARE(at(out, 1440, 540), QColor(0, 255, 0));
    QCOMPARE(at(out, 960, 1000), QColor(255, 0, 0));
    QCOMPARE(at(out, 960, 100), QColor(4, 6, 10));
    // Depth is kept row by row as a value that grows towards the eye, so 0 means that nothing was
    // drawn there.
    QCOMPARE(depth[100 * 1920 + 960], 0.0f);
    QVERIFY(depth[540 * 1920 + 1440] > 0.0f);

    // Shade scales the base colour and emission adds, each channel capped at 255.
    Model lit = markerSet();
    lit.materials[1].emissive = {0.5f, 0.0f, 2.0f};
    for (Triangle &t : lit.triangles)
        t.shade = 0.5f;
    // The buffers still hold the first drawing. They must be cleared, or the same triangles at
    // equal depth would lose to the old ones and the old colours would stay.
    renderSoftware(lit, v.viewProjection.constData(), kHd, {}, out, depth);
    // Red is 0 x 0.5 + 0.5 and green 1 x 0.5 + 0, both 127.5 cut to 127. Blue is 0 + 2, capped at
    // 255.
    QCOMPARE(at(out, 1440, 540), QColor(127, 127, 255));
    QCOMPARE(at(out, 960, 1000), QColor(127, 0, 0));
}

// The count is the number of triangles left after cutting and dropping.
void TestSoftware::nearPlaneCuts_data()
{
    QTest::addColumn<QList<QVector3D>>("corners");
    QTest::addColumn<int>("count");
    // The camera stands at z 10 looking towards -z; the near plane is 5 cm ahead.
    QTest::newRow("in front") << QList<QVector3D>{{-1, 1, 0}, {1, 1, 0}, {0, 2, 0}} << 1;
    // Cutting off one corner leaves four, hence two triangles. With two corners cut off, as in the
    // next row, three remain.
    QTest::newRow("one corner behind: a quadrilateral") << QList<QVector3D>{{-1, 1, 0}, {1, 1, 0}, {0, 1.2f, 12}} << 2;
    QTest::newRow("two corners behind") << QList<QVector3D>{{-1, 1, 12}, {1, 1, 12}, {0, 1.2f, 0}} << 1;
    QTest::newRow("all behind") << QList<QVector3D>{{-1, 1, 12}, {1, 1, 12}, {0, 2, 11}} << 0;
    // Distance alone drops nothing: this one is 2010 m from the eye and is still kept.
    QTest::newRow("beyond the far plane") << QList<QVector3D>{{-900, 1, -2000}, {900, 1, -2000}, {0, 900, -2000}} << 1;
    QTest::newRow("off to the side") << QList<QVector3D>{{500, 1, 0}, {501, 1, 0}, {500, 2, 0}} << 0;
}

void TestSoftware::nearPlaneCuts()
{
    QFETCH(QList<QVector3D>, corners);
    QFETCH(int, count);
    Triangle t;
    t.position = {corners[0], corners[1], corners[2]};
    // The list starts with a leftover entry that must be replaced. If results were appended, the
    // rows expecting 0 would find 1.
    std::vector<Projected> out{Projected{}};
    projectTriangles({t}, frontView().viewProjection.constData(), kHd, out);
    QCOMPARE(int(out.size()), count);
    for (const Projected &p : out) {
        // Rows are inclusive and already limited to the image, so they can be used as indices
        // without another check.
        QVERIFY(p.firstRow >= 0 && p.lastRow <= 1079 && p.firstRow <= p.lastRow);
        // A corner behind the eye has a negative w, and dividing by it would flip the point to the
        // other side of the picture. Cutting at the near plane first keeps all three positive.
        QVERIFY(p.invW[0] > 0 && p.invW[1] > 0 && p.invW[2] > 0);
    }
}

void TestSoftware::depthTies()
{
    Model m;
    m.materials = {flat(1, 0, 0), flat(0, 1, 0)};
    // Both rectangles have the same corners in the same order, so their depths are equal at each
    // pixel.
    append(m.triangles, quad({-1, 1, 0}, {1, 1, 0}, {1, 2, 0}, {-1, 2, 0}, 0));
    append(m.triangles, quad({-1, 1, 0}, {1, 1, 0}, {1, 2, 0}, {-1, 2, 0}, 1));
    const View v = frontView();
    QImage out;
    std::vector<float> depth;
    renderSoftware(m, v.viewProjection.constData(), kHd, {}, out, depth);
    QCOMPARE(at(out, 960, 500), QColor(255, 0, 0)); // the later one is not strictly nearer

    // A picture lying on the surface shows; one behind it does not.
    const QImage blue = halves(Qt::blue, Qt::blue);
    // The same corners again, but a tie now goes to the picture, unlike between two triangles of
    // the model. Without that, a screen's picture would vanish into its own surface.
    drawPicture(quad({-1, 1, 0}, {1, 1, 0}, {1, 2, 0}, {-1, 2, 0}, -1), blue, v.viewProjection.constData(), out, depth,
                false);
    QCOMPARE(at(out, 960, 500), QColor(0, 0, 255));
    const QImage white = halves(Qt::white, Qt::white);
    drawPicture(quad({-3, 0, -1}, {3, 0, -1}, {3, 3, -1}, {-3, 3, -1}, -1), white, v.viewProjection.constData(), out,
                depth, false);
    QCOMPARE(at(out, 960, 500), QColor(0, 0, 255));
    QCOMPARE(at(out, 960, 400), QColor(255, 255, 255)); // above the surface, nothing hides it
}

void TestSoftware::bothWindingsAreDrawn()
{
    Model m;
    m.materials = {flat(0, 1, 0)};
    Triangle t;
    t.material = 0;
    t.position = {QVector3D(-1, 1, 0), QVector3D(0, 2, 0), QVector3D(1, 1, 0)};
    m.triangles = {t};
    // Swapping two corners reverses the winding, and the shift of 3 puts the copy beside the first
    // triangle.
    std::swap(t.position[1], t.position[2]);
    t.position[0] += QVector3D(3, 0, 0);
    t.position[1] += QVector3D(3, 0, 0);
    t.position[2] += QVector3D(3, 0, 0);
    m.triangles.push_back(t);
    const View v = frontView();
    QImage out;
    std::vector<float> depth;
    renderSoftware(m, v.viewProjection.constData(), kHd, {}, out, depth);
    const QVector4D left = v.viewProjection * QVector4D(0, 1.3f, 0, 1);
    const QVector4D right = v.viewProjection * QVector4D(3, 1.3f, 0, 1);
    // Dividing by w gives -1 to 1 on both axes. 960 and 540 are half the image size, and y is
    // turned over because rows count downwards.
    auto px = [](const QVector4D &c) { return QPoint(int((c.x() / c.w() + 1) * 960), int((1 - c.y() / c.w()) * 540)); };
    QCOMPARE(QColor(out.pixel(px(left))), QColor(0, 255, 0));
    QCOMPARE(QColor(out.pixel(px(right))), QColor(0, 255, 0));
}

void TestSoftware::clearPixelsLeaveTheSet()
{
    const Model m = markerSet();
    const View v = frontView();
    QImage out;
    std::vector<float> depth;
    renderSoftware(m, v.viewProjection.constData(), kHd, {}, out, depth);
    const std::vector<float> before = depth;

    // Nearly clear (1 of 255) on the left half, a fifth covered green on the right.
    QImage person(8, 2, QImage::Format_ARGB32_Premultiplied);
    // The values are already multiplied by alpha: 51 / 255 is a fifth, so full green is stored as
    // 51.
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 2; ++y)
            person.setPixel(x, y, x < 4 ? qRgba(1, 1, 1, 1) : qRgba(0, 51, 0, 51));
    }
    // 200 x 100 at 1 m high makes a card 2 m wide, from x -1 to 1, so the samples at -0.5 and 0.5
    // fall in the middle of each half.
    const std::vector<Triangle> card = personQuad({0, 0, 5}, QSize(200, 100), 1.0, 0.0, v, 0.5f, 1.0f, NAN);
    drawPicture(card, person, v.viewProjection.constData(), out, depth, true);
    auto px = [&v](float x) {
        const QVector4D c = v.viewProjection * QVector4D(x, 0.6f, 5, 1);
        return QPoint(int((c.x() / c.w() + 1) * 960), int((1 - c.y() / c.w()) * 540));
    };
    // Blending the nearly clear pixel would leave 1 in green and blue. Pure red shows that it was
    // skipped.
    QCOMPARE(QColor(out.pixel(px(-0.5f))), QColor(255, 0, 0));
    // Red is 255 x 0.8 = 204, with 203 allowed for rounding, and green is the 51 added as it
    // stands.
    const QColor mixed(out.pixel(px(0.5f))); // old x (1 - a) + the premultiplied picture
    QVERIFY2(mixed.red() >= 203 && mixed.red() <= 204 && mixed.green() == 51 && mixed.blue() == 0,
             qPrintable(mixed.name()));
    QVERIFY(depth == before); // pictures never write depth
}

void TestSoftware::screensNeverReadMirrored_data()
{
    QTest::addColumn<float>("eyeZ");
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("from the front") << 10.0f << QImage::Format_ARGB32_Premultiplied;
    // From behind, the wall's x -2 side is on the right, so red stays on the left only if the
    // picture is turned round for this view.
    QTest::newRow("from behind") << -10.0f << QImage::Format_ARGB32_Premultiplied;
    // drawPicture must also cope with pixels that are not 32 bits wide.
    QTest::newRow("from behind, other format") << -10.0f << QImage::Format_RGB888;
}

void TestSoftware::screensNeverReadMirrored()
{
    QFETCH(float, eyeZ);
    QFETCH(QImage::Format, format);
    Model m;
    m.screens.insert("JORV_Screen_Wall", quad({-2, 3, 0}, {2, 3, 0}, {2, 0.75f, 0}, {-2, 0.75f, 0}, -1));
    const View v = frontView({0, 1.6f, eyeZ}, {0, 1.6f, 0});
    QImage out;
    std::vector<float> depth;
    // The names given here are the screens that get a picture later, so their surfaces are left
    // out and background shows.
    renderSoftware(m, v.viewProjection.constData(), kHd, m.screenNames(), out, depth);
    QCOMPARE(at(out, 960, 540), QColor(4, 6, 10)); // the screen is left for its picture
    drawPicture(m.screens.value("JORV_Screen_Wall"), halves(Qt::red, Qt::blue, format), v.viewProjection.constData(),
                out, depth, false);
    QCOMPARE(at(out, 800, 500), QColor(255, 0, 0));
    QCOMPARE(at(out, 1120, 500), QColor(0, 0, 255));
}

void TestSoftware::hiddenPartsAndLooks_data()
{
    QTest::addColumn<bool>("withSetup");
    QTest::addColumn<QString>("court");
    QTest::addColumn<int>("desk");
    QTest::addColumn<double>("bright");
    QTest::addColumn<QColor>("left");  // court A
    QTest::addColumn<QColor>("right"); // court B
    QTest::addColumn<QColor>("middle"); // the desk
    const QColor bg(4, 6, 10);
    // The set-up columns have no effect in this row, since the renderer gets a null pointer in
    // place of the looks.
    QTest::newRow("no set-up: first court and the desk") << false << "" << -1 << 1.0 << QColor(255, 0, 0) << bg
                                                         << QColor(0, 0, 255);
    QTest::newRow("second court chosen") << true << "CourtB" << -1 << 1.0 << bg << QColor(0, 255, 0)
                                         << QColor(0, 0, 255);
    // Here 0 takes the desk away, while both -1 and 1 show it.
    QTest::newRow("without the desk") << true << "" << 0 << 1.0 << QColor(255, 0, 0) << bg << bg;
    // The brightness belongs to the part CourtA: its red is 127.5 cut to 127, and the desk keeps
    // its full blue.
    QTest::newRow("half bright court") << true << "" << 1 << 0.5 << QColor(127, 0, 0) << bg << QColor(0, 0, 255);
}

void TestSoftware::hiddenPartsAndLooks()
{
    QFETCH(bool, withSetup);
    QFETCH(QString, court);
    QFETCH(int, desk);
    QFETCH(double, bright);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    QFETCH(QColor, middle);
    Model m;
    m.materials = {flat(1, 0, 0), flat(0, 1, 0), flat(0, 0, 1)};
    m.partNames = {"CourtA", "CourtB", "Desk"};
    m.courts = {"CourtA", "CourtB"};
    // The last number is an index into partNames. It ties the triangles to the names that the
    // courts and looks are chosen by.
    append(m.triangles, quad({-3, 1, 0}, {-1, 1, 0}, {-1, 2, 0}, {-3, 2, 0}, 0, 0));
    append(m.triangles, quad({1, 1, 0}, {3, 1, 0}, {3, 2, 0}, {1, 2, 0}, 1, 1));
    append(m.triangles, quad({-0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, 2, 0}, {-0.5f, 2, 0}, 2, 2, true));
    Setup s;
    s.court = court;
    s.desk = desk;
    if (bright != 1.0)
        s.parts.insert("CourtA", PartLook{true, bright, 0.0, 1.0});
    const SoftwareLooks looks = softwareLooks(m, s);
    const View v = frontView();
    QImage out;
    std::vector<float> depth;
    renderSoftware(m, v.viewProjection.constData(), kHd, {}, out, depth, withSetup ? &looks : nullptr);
    auto px = [&v](float x) {
        // Height 1.5 in the plane z 0 is the middle of all three rectangles, whose centres are at
        // x -2, 2 and 0.
        const QVector4D c = v.viewProjection * QVector4D(x, 1.5f, 0, 1);
        return QPoint(int((c.x() / c.w() + 1) * 960), int((1 - c.y() / c.w()) * 540));
    };
    QCOMPARE(QColor(out.pixel(px(-2))), left);
    QCOMPARE(QColor(out.pixel(px(2))), right);
    QCOMPARE(QColor(out.pixel(px(0))), middle);
}

void TestSoftware::personCardTurns_data()
{
    QTest::addColumn<QVector3D>("eye");
    QTest::addColumn<double>("turn");
    QTest::addColumn<double>("facing"); // degrees, 0 = +z
    const double r = 10.0;
    const double a120 = 120.0 * M_PI / 180.0;
    // Angles run from +z towards +x, hence the sine for x and the cosine for z.
    const QVector3D at120(float(r * std::sin(a120)), 1.6f, float(r * std::cos(a120)));
    // Straight above, the camera has no sideways direction to turn to, so +z is the fallback. NAN
    // stands for no turn of its own.
    QTest::newRow("camera straight above faces +z") << QVector3D(0, 5, 0) << double(NAN) << 0.0;
    QTest::newRow("no turn faces the camera") << at120 << double(NAN) << 120.0;
    // The card may stand at most 80 degrees away from the camera: 120 - 80 = 40. In the next row
    // it is only 20 away and keeps its 100.
    QTest::newRow("turn 0, camera at 120: 40") << at120 << 0.0 << 40.0;
    QTest::newRow("turn 100, camera at 120: its own") << at120 << 100.0 << 100.0;
    QTest::newRow("turn 0 seen from the front") << QVector3D(0, 1.6f, 10) << 0.0 << 0.0;
}

void TestSoftware::personCardTurns()
{
    QFETCH(QVector3D, eye);
    QFETCH(double, turn);
    QFETCH(double, facing);
    View v;
    // Nothing but the eye is set, because the card's direction follows from where the camera
    // stands.
    v.eye = eye;
    const std::vector<Triangle> card = personQuad({0, 0, 0}, QSize(360, 1000), 2.0, 0.5, v, 0.5f, 1.0f, turn);
    QCOMPARE(int(card.size()), 2);
    const QVector3D tl = card[0].position[0];
    const QVector3D tr = card[0].position[1];
    const QVector3D br = card[0].position[2];
    // The second triangle is top left, bottom right, bottom left, so the corner missing from the
    // first is its last.
    const QVector3D bl = card[1].position[2];
    const double a = facing * M_PI / 180.0;
    // The direction of the picture's right edge: +x when the card faces +z, and -z when it faces
    // +x.
    const QVector3D right(float(std::cos(a)), 0, float(-std::sin(a)));
    QVERIFY2(((tr - tl).normalized() - right).length() < 1e-5f, qPrintable(QString::number((tr - tl).x())));
    QVERIFY(std::abs((tr - tl).length() - 0.72f) < 1e-5f); // 360 / 1000 of its 2 m height
    QVERIFY((((bl + br) / 2) - QVector3D(0, 0.5f, 0)).length() < 1e-5f); // stands on its lift
    QCOMPARE(tl.y() - bl.y(), 2.0f);
    QCOMPARE(card[0].material, -1);
    QCOMPARE(card[1].uv[2], QVector2D(0, 1));

    // A picture without height divides by 1.
    const std::vector<Triangle> flat = personQuad({0, 0, 0}, QSize(3, 0), 2.0, 0.0, v, 0.5f, 1.0f, turn);
    // 3 / 1 times the height of 2 m gives 6 m.
    QVERIFY(std::abs((flat[0].position[1] - flat[0].position[0]).length() - 6.0f) < 1e-4f);
}

void TestSoftware::panelSize()
{
    Panel p;
    p.at = {1, 0, 2};
    p.width = 0.0;
    p.turn = 90.0;
    // Both the width and the aspect are 0 here, and each is raised to 0.1, which avoids a panel
    // without size and a division by 0.
    const std::vector<Triangle> quad = panelQuad(p, 0.0);
    const QVector3D tl = quad[0].position[0];
    const QVector3D tr = quad[0].position[1];
    const QVector3D bl = quad[1].position[2];
    QVERIFY(std::abs((tr - tl).length() - 0.1f) < 1e-6f);
    QVERIFY(std::abs((tl - bl).length() - 1.0f) < 1e-5f); // 0.1 wide / aspect 0.1
    QVERIFY((quad[0].normal[0] - QVector3D(1, 0, 0)).length() < 1e-6f);
    QVERIFY(((tr - tl).normalized() - QVector3D(0, 0, -1)).length() < 1e-6f);
}

void TestSoftware::samplingWraps()
{
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 255, 255));
    // Pixel centres lie at 0.25 and 0.75. Position 0 is x 2 - 0.5 = -0.5, half way between column
    // -1, which wraps to 1, and column 0, so each colour gives 127.5.
    const auto edge = sampleBilinear(image, 0.0f, 0.5f); // between the last and first column
    QCOMPARE(edge[0], 127.5f);
    QCOMPARE(edge[2], 127.5f);
    QCOMPARE(edge[3], 255.0f);
    // 1.25 x 2 - 0.5 = 2, exactly on a column that wraps to 0, so nothing of the blue is mixed in.
    const auto centre = sampleBilinear(image, 1.25f, 0.5f); // repeats: the first pixel's centre
    QCOMPARE(centre[0], 255.0f);
    QCOMPARE(centre[2], 0.0f);
}

// Against a plain walk over each triangle's whole box: triangles around and
// close to the eye span far more columns than they cover.
void TestSoftware::everyCoveredPixelIsFound()
{
    Model m;
    // A fixed seed repeats the same triangles, so a failure can be reproduced.
    std::srand(7);
    auto rnd = [](float lo, float hi) { return lo + (hi - lo) * float(std::rand()) / float(RAND_MAX); };
    std::vector<Triangle> tris;
    for (int i = 0; i < 400; ++i) {
        // A colour for each triangle makes a wrong winner at a pixel visible.
        m.materials.append(flat(rnd(0, 1), rnd(0, 1), rnd(0, 1)));
        Triangle t;
        t.material = i;
        // Most stand in the set; one in ten lies on the floor around and under the eye.
        const bool low = i % 10 == 0;
        // The low ones reach past the eye at z 10, so some are cut by the near plane and become
        // very wide on screen.
        const QVector3D c = low ? QVector3D(rnd(-3, 3), rnd(0, 0.3f), rnd(8, 10.5f))
                                : QVector3D(rnd(-4, 4), rnd(0, 3), rnd(-5, 5));
        const QVector3D spread = low ? QVector3D(3, 0.1f, 1) : QVector3D(0.6f, 0.6f, 0.6f);
        for (QVector3D &p : t.position)
            p = c + QVector3D(rnd(-1, 1) * spread.x(), rnd(-1, 1) * spread.y(), rnd(-1, 1) * spread.z());
        tris.push_back(t);
    }
    const View v = frontView();
    const QSize size(320, 180);
    std::vector<Projected> list;
    projectTriangles(tris, v.viewProjection.constData(), size, list);
    // Makes sure that enough triangles survive projection for the comparison to mean something.
    QVERIFY2(list.size() > 250, qPrintable(QString::number(list.size())));

    QImage got(size, QImage::Format_RGB32);
    got.fill(0xFF000000u);
    // raster must detach got before writing to it. Otherwise its pixels would appear in want too
    // and differences could go unseen.
    QImage want = got; // shares its pixels until drawn on, as a kept picture's copy does
    std::vector<float> gotDepth(std::size_t(size.width() * size.height()), 0.0f);
    std::vector<float> wantDepth = gotDepth;
    // The depths are passed as a bare pointer, so the buffer must already have 320 x 180 entries,
    // all 0.
    raster(list, &m, nullptr, false, got, gotDepth.data(), true);
    for (const Projected &t : list) {
        // Twice the signed area. Its sign depends on the winding and cancels out through k, so the
        // weights inside are positive either way. Slivers near 0 are skipped because k would blow
        // up.
        const float area = (t.y[2] - t.y[0]) * (t.x[1] - t.x[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]);
        if (std::abs(area) < 1e-6f)
            continue;
        const float k = 1.0f / area;
        const Material &mat = m.materials.at(t.material);
        const QRgb colour = qRgb(int(mat.baseColor[0] * 255.0f), int(mat.baseColor[1] * 255.0f),
                                 int(mat.baseColor[2] * 255.0f));
        for (int row = t.firstRow; row <= t.lastRow; ++row) {
            // Rows come from the projection, but each column is tried, so a span that raster
            // starts too late or ends too early shows up.
            for (int col = 0; col < size.width(); ++col) {
                const float px = float(col) + 0.5f;
                const float py = float(row) + 0.5f;
                // The weight of corner 0 at the pixel's centre: 1 on that corner and 0 on the
                // opposite edge. The three add up to 1, and a negative one means outside.
                const float b0 = ((t.x[1] - px) * (t.y[2] - py) - (t.y[1] - py) * (t.x[2] - px)) * k;
                const float b1 = ((t.y[0] - py) * (t.x[2] - px) - (t.x[0] - px) * (t.y[2] - py)) * k;
                const float b2 = 1.0f - b0 - b1;
                if (b0 < 0.0f || b1 < 0.0f || b2 < 0.0f)
                    continue;
                // 1 / w is linear across the screen, so it can be mixed with the plain weights.
                const float h = b0 * t.invW[0] + b1 * t.invW[1] + b2 * t.invW[2];
                float &d = wantDepth[std::size_t(row * size.width() + col)];
                // Strictly greater: at equal depth the earlier triangle in the list stays.
                if (h > d) {
                    d = h;
                    want.setPixel(col, row, colour);
                }
            }
        }
    }
    int differ = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            differ += got.pixel(x, y) != want.pixel(x, y);
    }
    int lit = 0;
    for (float d : wantDepth)
        lit += d > 0.0f;
    // Of 57600 pixels a fair share must be covered and a fair share clear, so that both kinds are
    // compared.
    QVERIFY2(lit > 10000 && lit < 50000, qPrintable(QString::number(lit)));
    QCOMPARE(differ, 0);
    // Exact equality of floats: reordering the arithmetic on one side can fail this by rounding
    // alone.
    QVERIFY(gotDepth == wantDepth);
}

// Drawing goes into QImage buffers in memory, so no window system is needed.
QTEST_GUILESS_MAIN(TestSoftware)
#include "tst_software.moc"
