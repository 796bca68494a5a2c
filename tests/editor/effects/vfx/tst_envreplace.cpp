#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/vfxtools.h"

#include <QPainter>
#include <QtTest>

using namespace editor;

using Values = std::array<double, 6>;

class TestEnvReplace : public QObject
{
    Q_OBJECT

private slots:
    void skyConnectedToTheTopOnly();
    void relight_data();
    void relight();
    void transparentSky();
    void unknownSkyIsClearBlue();
    void noSkyAtTheTop();
};

namespace {

QRgb kSky = qRgb(90, 150, 230), kGround = qRgb(100, 100, 100), kTrees = qRgb(30, 70, 30);

// Blue sky over the top 50 %, a band of trees from 20 % to 30 % leaving
// an enclosed patch of blue at 35 %..45 %, grey ground from 50 %, a blue car at 80 %.
QImage landscape()
{
    QImage p(200, 150, QImage::Format_ARGB32_Premultiplied);
    p.fill(kGround);
    QPainter painter(&p);
    painter.fillRect(QRect(0, 0, 200, 75), kSky);
    painter.fillRect(QRect(100, 30, 100, 45), kTrees);
    painter.fillRect(QRect(130, 52, 40, 15), kSky);
    painter.fillRect(QRect(20, 115, 40, 15), kSky);
    return p;
}

QImage run(Values values, QImage picture)
{
    FxTool tool = afx::defaultTool(afx::toolIndex(QStringLiteral("envReplace")));
    tool.v = values;
    afx::Ctx c;
    c.img = &picture;
    c.tool = &tool;
    c.scale = 1;
    if (!afx::runVfx(c))
        return {};
    return picture;
}

} // namespace

void TestEnvReplace::skyConnectedToTheTopOnly()
{
    const QImage source = landscape();
    const QImage out = run({1, 50, 40, 60, 0, 0}, source);
    QVERIFY(out.pixel(50, 10) != source.pixel(50, 10));  // the open sky becomes the sunset
    QCOMPARE(out.pixel(150, 60), source.pixel(150, 60)); // the enclosed patch stays
    QCOMPARE(out.pixel(40, 122), source.pixel(40, 122)); // the car below the horizon stays
    QCOMPARE(out.pixel(50, 120), source.pixel(50, 120)); // relight 0: the ground is untouched
}

void TestEnvReplace::relight_data()
{
    QTest::addColumn<double>("relight");
    QTest::addColumn<uint>("ground");
    QTest::newRow("none") << 0.0 << uint(qRgb(100, 100, 100));
    // Sunset's horizon (255, 175, 100): red x 1.117, green x 0.970, blue x 0.833.
    QTest::newRow("full") << 100.0 << uint(qRgb(112, 97, 83));
}

void TestEnvReplace::relight()
{
    QFETCH(double, relight);
    QFETCH(uint, ground);
    const QImage out = run({1, 50, 40, 60, relight, 0}, landscape());
    QCOMPARE(uint(out.pixel(100, 140)), ground);
}

void TestEnvReplace::transparentSky()
{
    QImage source = landscape();
    source.setPixel(190, 140, 0);
    const QImage out = run({5, 50, 40, 60, 40, 0}, source);
    QCOMPARE(qAlpha(out.pixel(50, 10)), 0);
    QCOMPARE(out.pixel(100, 140), source.pixel(100, 140));
    QCOMPARE(out.pixel(190, 140), 0u);
    // The edge to the trees is soft.
    int partial = 0;
    for (int y = 0; y < 75; ++y)
        partial += qAlpha(out.pixel(95, y)) > 0 && qAlpha(out.pixel(95, y)) < 255;
    for (int x = 0; x < 200; ++x)
        partial += qAlpha(out.pixel(x, 72)) > 0 && qAlpha(out.pixel(x, 72)) < 255;
    QVERIFY(partial > 0);
}

void TestEnvReplace::unknownSkyIsClearBlue()
{
    QCOMPARE(run({9, 50, 40, 60, 40, 20}, landscape()), run({0, 50, 40, 60, 40, 20}, landscape()));
}

void TestEnvReplace::noSkyAtTheTop()
{
    QImage dark(120, 80, QImage::Format_ARGB32_Premultiplied);
    dark.fill(kTrees);
    QCOMPARE(run({5, 50, 40, 60, 40, 0}, dark), dark);
}

QTEST_MAIN(TestEnvReplace)
#include "tst_envreplace.moc"
