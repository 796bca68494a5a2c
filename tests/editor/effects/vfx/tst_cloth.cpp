/*
 * Tests the cloth simulation both as the clothSim tool, drawing on small pictures through
 * afx::runSimulation, and as an afx::Cloth whose particles are read directly. The picture tests
 * check margins, shading and repeatable bytes; the particle tests check what is pinned and that
 * stopping on the way to a time does not change the result. Slots ending in _data supply the rows
 * for the slot of the same name.
 */
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/cloth.h"
#include "editor/effects/vfx/simulation.h"

#include <QtTest>

using namespace editor;

class TestCloth : public QObject
{
    Q_OBJECT

private slots:
    void flatAtZeroWithMargins_data();
    void flatAtZeroWithMargins();
    void shadingDarkensOnlyWhenOn();
    void pinnedBy_data();
    void pinnedBy();
    void constraintPasses_data();
    void constraintPasses();
    void sameBytesBackAndForth();
};

namespace {

int nextClip = 7000;

// The default argument is evaluated at each call, so two calls that name no clip get different
// ids. The picture arrives by value and is changed through c.img; a false result from
// runSimulation becomes a null image.
QImage run(std::array<double, 6> values, double t, QImage picture, int clip = ++nextClip)
{
    FxTool tool = afx::defaultTool(afx::toolIndex(QStringLiteral("clothSim")));
    tool.v = values;
    afx::Ctx c;
    c.img = &picture;
    c.tool = &tool;
    c.t = t;
    c.scale = 0.12;
    c.clipId = clip;
    if (!afx::runSimulation(c))
        return {};
    return picture;
}

QImage solid(QRgb colour, QSize size = QSize(230, 130))
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(colour);
    return p;
}

} // namespace

void TestCloth::flatAtZeroWithMargins_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("covered");
    // 9 % margins of 230 x 130: x 20.7..209.3, y 11.7..118.3.
    QTest::newRow("centre") << QPoint(115, 65) << true;
    QTest::newRow("left margin") << QPoint(15, 65) << false;
    QTest::newRow("right margin") << QPoint(214, 65) << false;
    QTest::newRow("top margin") << QPoint(115, 7) << false;
    QTest::newRow("bottom margin") << QPoint(115, 123) << false;
    QTest::newRow("inside the left edge") << QPoint(24, 65) << true;
    QTest::newRow("inside the bottom edge") << QPoint(115, 116) << true;
}

void TestCloth::flatAtZeroWithMargins()
{
    QFETCH(QPoint, at);
    QFETCH(bool, covered);
    const QImage out = run({0, 50, 40, 60, 40, 0}, 0, solid(0xff8040c0u));
    QCOMPARE(qAlpha(out.pixel(at)), covered ? 255 : 0);
    if (covered)
        QCOMPARE(out.pixel(at), 0xff8040c0u);
}

void TestCloth::shadingDarkensOnlyWhenOn()
{
    // Flat, the normal faces the viewer: light (0.9 - 0.86) x 1.6, shade 6 at Shading 50.
    const QImage shaded = run({0, 50, 40, 60, 40, 50}, 0, solid(0xffc8c8c8u));
    const QRgb p = shaded.pixel(115, 65);
    // Integer arithmetic, 200 x 249 / 255 = 195. The product has to come first, as 249 / 255 alone
    // would give 0.
    QCOMPARE(qRed(p), 200 * (255 - 6) / 255);
    QCOMPARE(qAlpha(p), 255);
}

void TestCloth::pinnedBy_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<double>("wind");
    QTest::addColumn<QList<int>>("pinned");
    // Particles are stored row by row, 24 columns by 14 rows, 336 in all. Index 23 is therefore
    // the top right corner and 312 = 13 x 24 the bottom of the left edge.
    QTest::newRow("left edge, no wind") << 0 << 0.0 << QList<int>{0, 24, 48, 312};
    QTest::newRow("top edge") << 1 << 0.5 << QList<int>{0, 1, 12, 23};
    QTest::newRow("top corners") << 2 << 0.5 << QList<int>{0, 23};
}

void TestCloth::pinnedBy()
{
    QFETCH(int, held);
    QFETCH(double, wind);
    QFETCH(QList<int>, pinned);
    afx::Cloth cloth;
    cloth.heldAt = held;
    cloth.wind = float(wind);
    cloth.advanceTo(0);
    const std::vector<afx::ClothParticle> start = cloth.particles;
    QCOMPARE(int(start.size()), 336);
    int count = 0;
    for (const afx::ClothParticle &p : start)
        count += p.pinned;
    QCOMPARE(count, held == 0 ? 14 : held == 1 ? 24 : 2);
    cloth.advanceTo(2.0);
    for (int i : pinned) {
        QCOMPARE(cloth.particles[size_t(i)].x, start[size_t(i)].x);
        QCOMPARE(cloth.particles[size_t(i)].y, start[size_t(i)].y);
    }
    // Held at the left, the far top corner sags; held at the corners, the middle of the top row does.
    if (held != 1) {
        // y grows downwards, so a particle that sags ends with a larger y than it started with.
        const size_t free = held == 0 ? 23 : 12;
        QVERIFY(cloth.particles[free].y > start[free].y);
    }
    // Without wind nothing moves out of the plane.
    if (wind == 0)
        for (const afx::ClothParticle &p : cloth.particles)
            QCOMPARE(p.z, 0.f);
}

void TestCloth::constraintPasses_data()
{
    QTest::addColumn<float>("stiffness");
    QTest::addColumn<int>("passes");
    QTest::newRow("0 still three") << 0.f << 3;
    QTest::newRow("default nine") << 0.6f << 9;
    QTest::newRow("full thirteen") << 1.f << 13;
}

void TestCloth::constraintPasses()
{
    QFETCH(float, stiffness);
    QFETCH(int, passes);
    // The cast truncates towards zero: 0.6 x -10 gives -6, and 3 + 6 = 9.
    QCOMPARE(3 - int(stiffness * -10.f), passes);
    // Without shear links (30 or less) it folds, and every run is the same.
    afx::Cloth a, b;
    a.stiffness = b.stiffness = stiffness;
    a.advanceTo(1.0);
    // b stops half way while a goes straight to 1 s; matching heights show that the split of the
    // time does not matter.
    b.advanceTo(0.5);
    b.advanceTo(1.0);
    for (size_t i = 0; i < a.particles.size(); ++i)
        QCOMPARE(a.particles[i].y, b.particles[i].y);
}

void TestCloth::sameBytesBackAndForth()
{
    QImage texture = solid(0xff000000u);
    for (int y = 0; y < texture.height(); ++y)
        for (int x = 0; x < texture.width(); ++x)
            texture.setPixel(x, y, qRgb(x, y * 2, (x ^ y) & 255));
    // One id is kept for the runs at 2 s, 1 s and 2 s again, so going back and forward within a
    // clip must give the same bytes. The run at 0 takes another id to stay out of that sequence.
    const int clip = ++nextClip;
    const std::array<double, 6> values{0, 50, 40, 60, 40, 50};
    const QImage at2 = run(values, 2.0, texture, clip);
    QVERIFY(at2 != run(values, 0, texture, ++nextClip));
    run(values, 1.0, texture, clip);
    QCOMPARE(run(values, 2.0, texture, clip), at2);
}

QTEST_MAIN(TestCloth)
#include "tst_cloth.moc"
