/*
 * Sends small synthetic pictures through afx::runVfx by tool id and measures the pixels that come
 * back. The helpers build pictures whose pixel values are known in advance, and reduce a result to
 * one figure: the worst channel difference or the rectangle that was covered. Expected positions
 * and colours are worked out by hand from those pictures, so changing a helper's size or formula
 * shifts the numbers in the tests. The cgi tests first ask objectsPainted() and skip when nothing
 * gets drawn.
 */
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/vfxtools.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtTest>

using namespace editor;

using Values = std::array<double, 6>;
// Lets Values travel through addColumn and QFETCH. The alias is needed here: the comma in
// std::array<double, 6> would otherwise split the macro's argument in two.
Q_DECLARE_METATYPE(Values)

class TestCompositing : public QObject
{
    Q_OBJECT

private slots:
    void rotoscopingEdges_data();
    void rotoscopingEdges();
    void composite3dWithoutDepth();
    void shadowHiddenBehindOpaque();
    void shadowUnderASquare_data();
    void shadowUnderASquare();
    void projectionIdentityAtZero_data();
    void projectionIdentityAtZero();
    void dollyMovesTowardsTheWall_data();
    void dollyMovesTowardsTheWall();
    void panAwayFromTheWall();
    void cgiSizeAndPlace_data();
    void cgiSizeAndPlace();
    void cgiBrightness_data();
    void cgiBrightness();
    void cgiTurnSpeed();
};

namespace {

// The picture is taken by value, so the caller's image stays available as the reference. A false
// result from runVfx becomes a null image, which cannot equal a source picture.
QImage run(const QString &id, std::array<double, 6> values, QImage picture, double t = 0, double scale = 1)
{
    FxTool tool = afx::defaultTool(afx::toolIndex(id));
    tool.v = values;
    afx::Ctx c;
    c.img = &picture;
    c.tool = &tool;
    c.t = t;
    c.scale = scale;
    if (!afx::runVfx(c))
        return {};
    return picture;
}

QImage transparent(QSize size)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(Qt::transparent);
    return p;
}

// A hard oval cut-out, as a mask leaves it.
QImage oval()
{
    QImage p = transparent(QSize(120, 90));
    QPainter painter(&p);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 120, 60));
    painter.drawEllipse(QRect(20, 15, 80, 60));
    return p;
}

// Up to 256 pixels wide, red equals the column, so the red of an output pixel tells which source
// column it was read from.
QImage ramp(QSize size)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            p.setPixel(x, y, qRgb(x & 255, (y * 3) & 255, (x * 7 + y) & 255));
    return p;
}

// Walks the size of a, so b must be at least as large.
int maxDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// The smallest rectangle holding every pixel that is not transparent.
QRect covered(const QImage &p, int minAlpha = 1)
{
    // A null rectangle united with a pixel becomes that pixel. If no pixel reaches minAlpha it
    // stays empty, which callers test with isEmpty().
    QRect r;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (qAlpha(p.pixel(x, y)) >= minAlpha)
                r |= QRect(x, y, 1, 1);
    return r;
}

// Whether the motion-graphic painter draws the 3D object looks in this build.
bool objectsPainted()
{
    // Finds out by painting: one overlay is drawn on a clear picture, and if no pixel changes, the
    // cgi tests skip instead of failing.
    int first = 0;
    MotionGraphics::kindsIn(13, &first);
    Clip clip;
    clip.fx->overlay = first;
    clip.length = 1000;
    QImage p = transparent(QSize(160, 90));
    MotionGraphics::paint(p, clip, 48, 30, 0);
    return !covered(p).isEmpty();
}

} // namespace

void TestCompositing::rotoscopingEdges_data()
{
    // inside is the alpha expected at the oval's middle, (60, 45); edgeMin to edgeMax is the range
    // accepted at x 21, one pixel in from the left edge.
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("inside");
    QTest::addColumn<int>("edgeMin");
    QTest::addColumn<int>("edgeMax");
    // The oval's left edge is at x 20 on the middle row.
    QTest::newRow("default feather softens") << Values{2, 0, 0, 0, 0, 0} << 255 << 1 << 254;
    QTest::newRow("no feather stays hard") << Values{0, 0, 0, 0, 0, 0} << 255 << 255 << 255;
    QTest::newRow("inverted: the inside goes") << Values{2, 0, 1, 0, 0, 0} << 0 << 1 << 254;
    // x 21 lies less than 3 pixels inside the edge at x 20, so its alpha must drop to 0 while the
    // middle keeps 255.
    QTest::newRow("choke 3 eats the edge") << Values{0, 3, 0, 0, 0, 0} << 255 << 0 << 0;
}

void TestCompositing::rotoscopingEdges()
{
    QFETCH(Values, values);
    QFETCH(int, inside);
    QFETCH(int, edgeMin);
    QFETCH(int, edgeMax);
    const QImage out = run(QStringLiteral("rotoscoping"), values, oval());
    QCOMPARE(qAlpha(out.pixel(60, 45)), inside);
    const int edge = qAlpha(out.pixel(21, 45));
    QVERIFY2(edge >= edgeMin && edge <= edgeMax, qPrintable(QString::number(edge)));
    // What the mask took stays transparent, grown or inverted.
    QCOMPARE(qAlpha(out.pixel(5, 5)), 0);
}

void TestCompositing::composite3dWithoutDepth()
{
    // Depth 0: no haze and no depth blur whatever the blur says; no wrap, no shadow.
    const QImage source = oval();
    // Blur is at 100 and the angle at 30, yet the result must match exactly, because the amounts
    // they modify are 0.
    QCOMPARE(run(QStringLiteral("composite3d"), {0, 0, 100, 0, 30, 0}, source), source);
    // Depth tints towards the air colour.
    const QImage hazy = run(QStringLiteral("composite3d"), {100, 3, 0, 0, 30, 0}, source);
    QVERIFY(qBlue(hazy.pixel(60, 45)) > qBlue(source.pixel(60, 45)));
}

void TestCompositing::shadowHiddenBehindOpaque()
{
    // Each pixel has alpha 255, so a shadow laid behind the picture has nowhere to show, even at
    // full strength.
    const QImage opaque = ramp(QSize(100, 80));
    QCOMPARE(run(QStringLiteral("composite3d"), {0, 0, 0, 100, 30, 0}, opaque), opaque);
}

void TestCompositing::shadowUnderASquare_data()
{
    QTest::addColumn<double>("angle");
    QTest::newRow("straight flip") << 0.0;
    QTest::newRow("leaning 30") << 30.0;
}

void TestCompositing::shadowUnderASquare()
{
    QFETCH(double, angle);
    QImage square = transparent(QSize(200, 200));
    // Covers x 80 to 119 and y 60 to 139. The horizontal middle is 99.5, the reference for the
    // lean below.
    QPainter(&square).fillRect(QRect(80, 60, 40, 80), QColor(255, 255, 255));
    const QImage out = run(QStringLiteral("composite3d"), {0, 0, 0, 100, angle, 0}, square, 0, 0.2);
    // The box's bottom is y 140 (every second row counted: 60..138, height 79 + 1).
    int top = 200, bottom = -1;
    // Together these give the shadow's mean x weighted by alpha, so soft edges count for less than
    // the solid core.
    double sumX = 0, mass = 0;
    for (int y = 141; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const int a = qAlpha(out.pixel(x, y));
            // Leaves out the faint outer fringe of the blur, which would stretch the measured
            // length.
            if (a > 20) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                sumX += x * a, mass += a;
            }
        }
    QVERIFY(mass > 0);
    // 0.32 of the 80 rows, give or take the blur.
    QVERIFY2(bottom - 140 >= 22 && bottom - 140 <= 30, qPrintable(QString::number(bottom)));
    // 0.32 x 80 rows makes a shadow about 25.6 rows long. At 30 degrees its far end shifts by 25.6
    // x 0.577 = 14.8 pixels and its middle by half of that, 7.4, hence the window from 6 to 9.
    const double lean = sumX / mass - 99.5;
    if (angle == 0)
        QVERIFY(std::abs(lean) < 0.6);
    else
        QVERIFY2(lean > 6 && lean < 9, qPrintable(QString::number(lean))); // 0.32 x tan 30 x 40 rows
    // The square itself is untouched.
    QCOMPARE(out.pixel(100, 100), 0xffffffffu);
}

void TestCompositing::projectionIdentityAtZero_data()
{
    QTest::addColumn<int>("shape");
    // The rows come from the tool's own list of choices, so a shape added there is tested without
    // a change here.
    const QStringList shapes = afx::toolParamChoices(afx::toolIndex(QStringLiteral("cameraProjection")), 0);
    for (int s = 0; s < shapes.size(); ++s)
        QTest::addRow("%s", qPrintable(shapes.at(s))) << s;
}

void TestCompositing::projectionIdentityAtZero()
{
    QFETCH(int, shape);
    // The movement values are not 0, so only the time of 0 keeps the picture in place. A
    // difference of 1 per channel is allowed for rounding.
    const QImage source = ramp(QSize(160, 90));
    QVERIFY(
        maxDifference(run(QStringLiteral("cameraProjection"), {double(shape), 40, 30, 20, 10, 50}, source, 0), source)
        <= 1);
}

void TestCompositing::dollyMovesTowardsTheWall_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("red");
    // 50 pixels right of the centre reads the picture at 50.5 x (2 - 0.48 t/5) / 2 - 0.5.
    QTest::newRow("0.48 at 5 s") << 5.0 << 166;
    QTest::newRow("0.96 at 10 s") << 10.0 << 154;
}

void TestCompositing::dollyMovesTowardsTheWall()
{
    QFETCH(double, t);
    QFETCH(int, red);
    const QImage out = run(QStringLiteral("cameraProjection"), {1, 40, 0, 0, 0, 50}, ramp(QSize(256, 64)), t);
    // Column 178 is 50 right of the centre at 128. The ramp's red is the column number, so it is
    // compared directly with the expected column.
    QVERIFY2(std::abs(qRed(out.pixel(178, 32)) - red) <= 1, qPrintable(QString::number(qRed(out.pixel(178, 32)))));
    QCOMPARE(qRed(out.pixel(128, 32)), 128);
}

void TestCompositing::panAwayFromTheWall()
{
    const QImage source = ramp(QSize(160, 90));
    // The settings match the second run below and only the time differs: by 20 s the middle of the
    // view has left the wall, and what lies beyond it is transparent.
    const QImage turned = run(QStringLiteral("cameraProjection"), {1, 0, 0, 0, 30, 50}, source, 20);
    QCOMPARE(qAlpha(turned.pixel(80, 45)), 0);
    // A small turn still sees the wall everywhere, its far side repeating the edge.
    const QImage slight = run(QStringLiteral("cameraProjection"), {1, 0, 0, 0, 30, 50}, source, 5);
    QCOMPARE(qAlpha(slight.pixel(159, 45)), 255);
}

void TestCompositing::cgiSizeAndPlace_data()
{
    QTest::addColumn<double>("object");
    for (int object : {0, 7, 19})
        QTest::newRow(qPrintable(QString::number(object))) << double(object);
}

void TestCompositing::cgiSizeAndPlace()
{
    if (!objectsPainted())
        QSKIP("the motion-graphic painter draws no 3D objects in this build");
    QFETCH(double, object);
    const QSize size(480, 270);
    // Draws on a clear picture, so the rectangle belongs to the object alone. The alpha threshold
    // of 128 keeps soft edges from widening it.
    const auto extent = [&](double x, double y, double objectSize) {
        return covered(run(QStringLiteral("cgi"), {object, x, y, objectSize, 60, 0}, transparent(size), 1, 0.25), 128);
    };
    const QRect half = extent(0, 0, 20);
    QVERIFY(!half.isEmpty());

    // Size 40 is twice Size 20, about the picture centre.
    const QRect base = extent(0, 0, 40);
    QVERIFY2(std::abs(base.width() - 2 * half.width()) <= 3,
             qPrintable(QStringLiteral("%1 %2").arg(base.width()).arg(half.width())));
    QVERIFY(std::abs(base.height() - 2 * half.height()) <= 3);
    // Scaling about the picture centre must double the object's offset from it as well as its
    // size: an offset of 5 at Size 20 becomes 10 at Size 40, give or take 2.
    QVERIFY(std::abs((base.center().x() - size.width() / 2.) - 2 * (half.center().x() - size.width() / 2.)) <= 2);
    QVERIFY(std::abs((base.center().y() - size.height() / 2.) - 2 * (half.center().y() - size.height() / 2.)) <= 2);

    // X 50 moves the object's picture centre onto the right edge; Y 50 onto the bottom.
    QCOMPARE(extent(50, 0, 40).left(), base.left() + size.width() / 2);
    // The top edge is compared because the object now runs past the bottom of the picture and is
    // cut there. The shift is half of 270 rows, 135.
    QCOMPARE(extent(0, 50, 40).top(), base.top() + size.height() / 2);

    // The object goes over the picture, which shows around it.
    QImage grey(size, QImage::Format_ARGB32_Premultiplied);
    grey.fill(qRgb(90, 90, 90));
    const QImage over = run(QStringLiteral("cgi"), {object, 0, 0, 40, 60, 0}, grey, 1, 0.25);
    QCOMPARE(over.pixel(2, 2), qRgb(90, 90, 90));
    QVERIFY(over != grey);
}

void TestCompositing::cgiBrightness_data()
{
    QTest::addColumn<double>("brightness");
    QTest::addColumn<double>("factor");
    QTest::newRow("-50 halves") << -50.0 << 0.5;
    QTest::newRow("+50 is 1.5 times, clamped") << 50.0 << 1.5;
}

void TestCompositing::cgiBrightness()
{
    if (!objectsPainted())
        QSKIP("the motion-graphic painter draws no 3D objects in this build");
    QFETCH(double, brightness);
    QFETCH(double, factor);
    const QSize size(320, 180);
    const QImage plain = run(QStringLiteral("cgi"), {2, 0, 0, 40, 60, 0}, transparent(size), 0.5, 0.2);
    const QImage lit = run(QStringLiteral("cgi"), {2, 0, 0, 40, 60, brightness}, transparent(size), 0.5, 0.2);
    int checked = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = plain.pixel(x, y), q = lit.pixel(x, y);
            // Brightness may change colour but not coverage, so this is checked for partly
            // transparent pixels too.
            QCOMPARE(qAlpha(q), qAlpha(p));
            // In this format colours are stored multiplied by alpha, so the ceiling of 255 used
            // below fits opaque pixels only.
            if (qAlpha(p) != 255)
                continue;
            ++checked;
            for (int shift : {16, 8, 0}) {
                const int was = int((p >> shift) & 0xff), now = int((q >> shift) & 0xff);
                // With factor 1.5 a channel of 200 would reach 300 and is held at 255. With 0.5,
                // 101 gives 50.5, and the tolerance accepts 50 or 51.
                const double want = std::min(255.0, was * factor);
                QVERIFY2(std::abs(now - want) <= 1.01,
                         qPrintable(QStringLiteral("%1 %2 %3").arg(was).arg(now).arg(want)));
            }
        }
    // Without an opaque pixel the loop would have compared no colours and still passed.
    QVERIFY(checked > 0);
}

void TestCompositing::cgiTurnSpeed()
{
    if (!objectsPainted())
        QSKIP("the motion-graphic painter draws no 3D objects in this build");
    const QSize size(320, 180);
    // Turn speed 0 holds the object as it is 1.6 s into its animation.
    const QImage still = run(QStringLiteral("cgi"), {0, 0, 0, 40, 0, 0}, transparent(size), 0, 0.2);
    QCOMPARE(run(QStringLiteral("cgi"), {0, 0, 0, 40, 0, 0}, transparent(size), 3, 0.2), still);
    // Speed 100 plays in real time: 1 s later at 100 is 2 s later at 50.
    const QImage played = run(QStringLiteral("cgi"), {0, 0, 0, 40, 100, 0}, transparent(size), 1, 0.2);
    // Shows that the object does move; otherwise the equality below would hold for a still picture
    // too. There, 1 s x 100 % and 2 s x 50 % reach the same moment.
    QVERIFY(played != still);
    QCOMPARE(run(QStringLiteral("cgi"), {0, 0, 0, 40, 50, 0}, transparent(size), 2, 0.2), played);
}

QTEST_MAIN(TestCompositing)
#include "tst_compositing.moc"
