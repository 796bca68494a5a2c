/*
 * Checks which tool ids runVfx() accepts and how clampedTool() holds a tool's values to their
 * limits. Each test is table driven: a _data slot lists the rows and its partner builds a tool for
 * each one. A refused id must leave the picture as it was, and a held value is read back from the
 * one slot that was changed.
 */
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/vfxtools.h"

#include <QtTest>

#include <limits>

using namespace editor;

class TestVfxRunner : public QObject
{
    Q_OBJECT

private slots:
    void knownIds_data();
    void knownIds();
    void valuesHeldToTheirRows_data();
    void valuesHeldToTheirRows();
};

void TestVfxRunner::knownIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("known");
    QTest::newRow("greenScreen") << "greenScreen" << true;
    QTest::newRow("blueScreen") << "blueScreen" << true;
    QTest::newRow("pathPull") << "pathPull" << true;
    for (const char *id : {"cgi", "composite3d", "rotoscoping", "cameraProjection", "mattePainting", "envReplace",
                           "setExtension", "objectRemoval", "wireRemoval", "faceReplace", "digitalDouble", "deAging",
                           "morphing", "volumetric", "photoreal"})
        QTest::newRow(id) << id << true;
    QTest::newRow("particleSim") << "particleSim" << true;
    QTest::newRow("destructionSim") << "destructionSim" << true;
    QTest::newRow("weatherSim") << "weatherSim" << true;
    QTest::newRow("a grade") << "aces" << false;
    QTest::newRow("an action") << "motionTrack" << false;
    // The ending of an id decides nothing: particleSim is accepted above, while fluidSim is
    // refused.
    QTest::newRow("a simulation") << "fluidSim" << false;
    QTest::newRow("case differs") << "greenscreen" << false;
    QTest::newRow("empty") << "" << false;
}

void TestVfxRunner::knownIds()
{
    QFETCH(QString, id);
    QFETCH(bool, known);
    QImage picture(16, 12, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0xff20c030u);
    const QImage before = picture;
    // Ids outside the catalogue have no index to build from, so they start from an empty tool.
    // Setting the id by hand lets such a text still reach runVfx().
    FxTool tool = afx::toolIndex(id) >= 0 ? afx::defaultTool(afx::toolIndex(id)) : FxTool{};
    tool.id = id;
    afx::Ctx c;
    c.img = &picture;
    c.tool = &tool;
    QCOMPARE(afx::runVfx(c), known);
    // Whatever tool runVfx() works on, the context must point at the caller's own tool again
    // afterwards.
    QCOMPARE(c.tool, &tool);
    if (!known)
        QCOMPARE(picture, before);
}

void TestVfxRunner::valuesHeldToTheirRows_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("slot");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("held");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("particle rate of 1e9") << "particleSim" << 1 << 1e9 << 400.0;
    QTest::newRow("shrink below 0") << "greenScreen" << 3 << -5.0 << 0.0;
    QTest::newRow("shrink above 20") << "greenScreen" << 3 << 1e6 << 20.0;
    // A choice is not pulled back to its last word: 7 stays 7 so that the fallback can still be
    // taken. Far values are cut, for crowdSim to 1003.
    QTest::newRow("choice past its words kept for its fallback") << "greenScreen" << 5 << 7.0 << 7.0;
    QTest::newRow("choice far past") << "crowdSim" << 1 << 1e300 << 1003.0;
    // NaN compares false with every number, so an ordinary clamp would let it through. It is
    // expected at the low end instead, -1000 for this choice and 0 for the clothSim value.
    QTest::newRow("choice NaN") << "crowdSim" << 1 << nan << -1000.0;
    QTest::newRow("NaN to the low end") << "clothSim" << 1 << nan << 0.0;
    QTest::newRow("in range kept") << "fluidSim" << 4 << -12.5 << -12.5;
}

void TestVfxRunner::valuesHeldToTheirRows()
{
    QFETCH(QString, id);
    QFETCH(int, slot);
    QFETCH(double, value);
    QFETCH(double, held);
    FxTool tool = afx::defaultTool(afx::toolIndex(id));
    tool.v[size_t(slot)] = value;
    QCOMPARE(afx::clampedTool(tool).v[size_t(slot)], held);
}

QTEST_GUILESS_MAIN(TestVfxRunner)
#include "tst_vfxrunner.moc"
