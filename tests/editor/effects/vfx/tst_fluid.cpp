/*
 * Tests the fluid, smoke, fire and explosion simulations, first as finished pictures and then as a
 * bare grid. The picture tests go through run(), which puts a tool and a canvas into a context,
 * calls afx::runSimulation and returns the drawn copy. The grid tests write to an afx::Fluid
 * directly, run one operation and read single cells back. A simulation belongs to a clip id, so a
 * test takes a new id from nextClip unless it means to go on with the same simulation.
 */
#include "editor/effects/afx.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/fluid.h"
#include "editor/effects/vfx/simulation.h"

#include <QtTest>

using namespace editor;

// Qt Test pairs each slot with the one of the same name ending in _data, and runs it once for
// every row added there. Slots without such a partner run once.
class TestFluid : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty_data();
    void startsEmpty();
    void drawsLater_data();
    void drawsLater();
    void sameBytesBackAndForth_data();
    void sameBytesBackAndForth();
    void explosionBeforeAndAtItsStart_data();
    void explosionBeforeAndAtItsStart();
    void renderedCells_data();
    void renderedCells();
    void wallsAfterProjection();
    void splatCentre();
    void resetKeepsSettings();
};

namespace {

QImage canvas(QSize size = QSize(192, 108))
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(Qt::transparent);
    return p;
}

int nextClip = 5000;

// The picture comes in by value, so the caller's image stays as it was and can be compared with
// the result. Scale 0.1 fits the 192-pixel canvas to a frame 1920 wide. If runSimulation returns
// false, the result is a null image.
QImage run(const QString &id, std::array<double, 6> values, double t, int clip, QImage picture = canvas())
{
    FxTool tool = afx::defaultTool(afx::toolIndex(id));
    tool.v = values;
    afx::Ctx c;
    c.img = &picture;
    c.tool = &tool;
    c.t = t;
    c.scale = 0.1;
    c.clipId = clip;
    if (!afx::runSimulation(c))
        return {};
    return picture;
}

std::array<double, 6> defaults(const QString &id)
{
    return afx::defaultTool(afx::toolIndex(id)).v;
}

int visible(const QImage &p)
{
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            n += qAlpha(p.pixel(x, y)) > 0;
    return n;
}

void fluidRows()
{
    QTest::addColumn<QString>("id");
    for (const char *id : {"fluidSim", "smokeSim", "fireSim"})
        QTest::newRow(id) << QString::fromLatin1(id);
}

} // namespace

void TestFluid::startsEmpty_data()
{
    fluidRows();
}

// At time 0 the picture must come back unchanged. The grey run would show any tint or darkening,
// the transparent one any stray coverage.
void TestFluid::startsEmpty()
{
    QFETCH(QString, id);
    QImage grey = canvas();
    grey.fill(0xff808080u);
    QCOMPARE(run(id, defaults(id), 0, ++nextClip, grey), grey);
    QCOMPARE(visible(run(id, defaults(id), 0, ++nextClip)), 0);
}

void TestFluid::drawsLater_data()
{
    fluidRows();
    QTest::newRow("fire of one cell still has two tongues") << QStringLiteral("fireSim");
}

void TestFluid::drawsLater()
{
    QFETCH(QString, id);
    std::array<double, 6> values = defaults(id);
    // The row is recognised by its tag, so renaming it would quietly bring back the default for
    // the sixth value.
    if (QByteArray(QTest::currentDataTag()).startsWith("fire of"))
        values[5] = 1;
    QVERIFY(visible(run(id, values, 1.0, ++nextClip)) > 100);
}

void TestFluid::sameBytesBackAndForth_data()
{
    fluidRows();
    QTest::newRow("explosionSim") << QStringLiteral("explosionSim");
}

void TestFluid::sameBytesBackAndForth()
{
    QFETCH(QString, id);
    const int clip = ++nextClip;
    const QImage at2 = run(id, defaults(id), 2.0, clip);
    // Going back to 1 s on the same clip makes the next call reach 2 s from an earlier time, so
    // leftover state would show up as different bytes.
    run(id, defaults(id), 1.0, clip);
    QCOMPARE(run(id, defaults(id), 2.0, clip), at2);
    // A fresh simulation gets there the same way.
    QCOMPARE(run(id, defaults(id), 2.0, ++nextClip), at2);
}

void TestFluid::explosionBeforeAndAtItsStart_data()
{
    QTest::addColumn<double>("debris");
    QTest::addColumn<double>("t");
    QTest::addColumn<uint>("centre");
    // Start 0.3 s; the blast centre is the middle at 72 % of the height.
    QTest::newRow("before: nothing") << 50.0 << 0.2 << 0u;
    QTest::newRow("at the start: debris at the centre") << 50.0 << 0.3 << 0xffffaf46u;
    QTest::newRow("at the start without debris: the flash") << 0.0 << 0.3 << 230u;
    // Debris is a percentage: 0.5 is 0.005, below 1/120 (about 0.0083), so the flash shows just as
    // it does with no debris.
    QTest::newRow("under 1/120 debris is none") << 0.5 << 0.3 << 230u;
}

void TestFluid::explosionBeforeAndAtItsStart()
{
    QFETCH(double, debris);
    QFETCH(double, t);
    QFETCH(uint, centre);
    std::array<double, 6> values = defaults(QStringLiteral("explosionSim"));
    values[4] = debris;
    const QImage out = run(QStringLiteral("explosionSim"), values, t, ++nextClip);
    // The row is 77, since 108 * 0.72 = 77.76 is cut to a whole number.
    const QRgb p = out.pixel(96, int(108 * 0.72));
    // The gradient and the one-pixel pieces are sampled off their exact centre.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    // The column holds two kinds of value. Up to 255 it is the expected alpha alone; above that it
    // is a whole ARGB colour, which must also be fully opaque.
    if (centre <= 255) {
        QVERIFY2(near(qAlpha(p), int(centre)), qPrintable(QString::number(qAlpha(p))));
    } else {
        QCOMPARE(qAlpha(p), 255);
        QVERIFY(near(qRed(p), qRed(centre)) && near(qGreen(p), qGreen(centre)) && near(qBlue(p), qBlue(centre)));
    }
    if (centre == 0)
        QCOMPARE(visible(out), 0);
}

void TestFluid::renderedCells_data()
{
    QTest::addColumn<bool>("fire");
    QTest::addColumn<float>("red");
    QTest::addColumn<float>("heat");
    QTest::addColumn<uint>("pixel");
    QTest::newRow("empty is transparent black") << false << 0.f << 0.f << 0u;
    QTest::newRow("red dye") << false << 1.f << 0.f << 0xcece0000u;
    QTest::newRow("heat alone glows under fire") << true << 0.f << 2.f << 0xffffd899u;
    QTest::newRow("heat alone is nothing without fire") << false << 0.f << 2.f << 0u;
}

void TestFluid::renderedCells()
{
    QFETCH(bool, fire);
    QFETCH(float, red);
    QFETCH(float, heat);
    QFETCH(uint, pixel);
    afx::Fluid f;
    // Cells lie row after row, so column 10 of row 20 is 10 + 20 * 112 = 2250. The rendered
    // picture has one pixel per cell, hence the check at (10, 20).
    const size_t k = size_t(10 + 20 * afx::Fluid::kColumns);
    f.dye[0][k] = red;
    f.heat[k] = heat;
    const QImage out = afx::renderFluid(f, fire, 0.5f);
    QCOMPARE(out.size(), QSize(112, 63));
    QCOMPARE(uint(out.pixel(10, 20)), pixel);
}

// Starts from scattered velocities of both signs and checks that after project() nothing flows out
// through the floor or the side walls. The offset 99991 gives v other hash inputs than u.
void TestFluid::wallsAfterProjection()
{
    afx::Fluid f;
    for (size_t k = 0; k < f.u.size(); ++k) {
        f.u[k] = float(afx::hash01(uint32_t(k)) * 8 - 4);
        f.v[k] = float(afx::hash01(uint32_t(k + 99991)) * 8 - 4);
    }
    f.project();
    for (int c = 0; c < afx::Fluid::kColumns; ++c)
        QVERIFY(f.v[size_t(c + 62 * afx::Fluid::kColumns)] <= 0);
    for (int r = 0; r < afx::Fluid::kRows; ++r) {
        QVERIFY(f.u[size_t(r * afx::Fluid::kColumns)] >= 0);
        QVERIFY(f.u[size_t(111 + r * afx::Fluid::kColumns)] <= 0);
    }
}

void TestFluid::splatCentre()
{
    afx::Fluid f;
    // Dye is colour times amount, so red is 1 * 2 and green 0.5 * 2, while heat and velocity
    // arrive whole at the centre. They fall off as exp(-d² / radius²): one column away that is
    // exp(-1/4), leaving about 0.39 of the 0.5 sideways push.
    f.splat(30, 20, 2, {1, 0.5f, 0.25f}, 2, 3, 0.5f, -1);
    const size_t k = size_t(30 + 20 * afx::Fluid::kColumns);
    QCOMPARE(f.dye[0][k], 2.f);
    QCOMPARE(f.dye[1][k], 1.f);
    QCOMPARE(f.heat[k], 3.f);
    QCOMPARE(f.v[k], -1.f);
    QCOMPARE(f.u[size_t(31 + 20 * afx::Fluid::kColumns)], 0.5f * std::exp(-0.25f));
    // Past the reach of 1 + 2 x radius nothing is touched.
    QCOMPARE(f.heat[size_t(36 + 20 * afx::Fluid::kColumns)], 0.f);
}

// reset() clears the cells but keeps what the owner has set, the swirl and the emitter, and leaves
// the grid at its full size.
void TestFluid::resetKeepsSettings()
{
    afx::Fluid f;
    f.swirl = 0.9f;
    f.emitter = [](afx::Fluid &, int) {};
    f.heat[7] = 1;
    f.reset();
    QCOMPARE(f.heat[7], 0.f);
    QCOMPARE(f.swirl, 0.9f);
    QVERIFY(bool(f.emitter));
    QCOMPARE(int(f.u.size()), 112 * 63);
}

QTEST_MAIN(TestFluid)
#include "tst_fluid.moc"
