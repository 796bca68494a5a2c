/*
 * Steps afx::Crowd directly to check where agents start, how they move and which bounds they keep,
 * then draws once through the crowdSim tool to check where people appear. Positions are fractions
 * of the picture, and a crowd is moved on by calling advanceTo with later times.
 */
#include "editor/effects/afx.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/crowd.h"
#include "editor/effects/vfx/simulation.h"

#include <QtTest>

using namespace editor;

class TestCrowd : public QObject
{
    Q_OBJECT

private slots:
    void startPlaces();
    void walkersWrapRound();
    void oneNeverPushes();
    void unknownBehaviourWanders();
    void staysInBounds_data();
    void staysInBounds();
    void drawsFarFirst();
};

void TestCrowd::startPlaces()
{
    afx::Crowd crowd;
    crowd.advanceTo(0);
    QCOMPARE(int(crowd.agents.size()), 60);
    // Start places come from a hash of fixed numbers, not from a random generator, so they can be
    // predicted exactly.
    QCOMPARE(crowd.agents[0].x, afx::hash01(1));
    QCOMPARE(crowd.agents[1].y, afx::hash01(7));
    QCOMPARE(crowd.agents[59].index, 59);
}

void TestCrowd::walkersWrapRound()
{
    afx::Crowd crowd;
    crowd.behaviour = 1;
    crowd.speed = 1;
    crowd.advanceTo(0);
    int wraps = 0;
    float last = crowd.agents[0].x;
    for (int step = 1; step <= 300; ++step) {
        crowd.advanceTo(step / 30.0);
        const float x = crowd.agents[0].x;
        QVERIFY(x >= -0.05f && x <= 1.05f);
        // A drop of more than half the width between steps of 1/30 s can only be a jump back to
        // the left: 1.04 to -0.04 counts, a small step backwards does not.
        wraps += x < last - 0.5f;
        last = x;
    }
    QVERIFY(wraps >= 1);
}

void TestCrowd::oneNeverPushes()
{
    afx::Crowd crowd;
    // With a single agent there is no neighbour to push it, so it must end nearer to the middle, x
    // 0.5.
    crowd.count = 1;
    crowd.behaviour = 2;
    crowd.advanceTo(0);
    const float x0 = crowd.agents[0].x;
    crowd.advanceTo(10);
    QVERIFY(std::abs(crowd.agents[0].x - 0.5f) < std::abs(x0 - 0.5f));
}

void TestCrowd::unknownBehaviourWanders()
{
    afx::Crowd wander, other;
    // 9 lies outside the behaviours 0 to 3 tested below and must match a crowd left at its
    // default.
    other.behaviour = 9;
    wander.advanceTo(5);
    other.advanceTo(5);
    for (size_t i = 0; i < wander.agents.size(); ++i) {
        QCOMPARE(other.agents[i].x, wander.agents[i].x);
        QCOMPARE(other.agents[i].y, wander.agents[i].y);
    }
}

void TestCrowd::staysInBounds_data()
{
    QTest::addColumn<int>("behaviour");
    for (int b = 0; b < 4; ++b)
        QTest::addRow("%d", b) << b;
}

void TestCrowd::staysInBounds()
{
    QFETCH(int, behaviour);
    afx::Crowd crowd;
    crowd.count = 300;
    crowd.behaviour = behaviour;
    crowd.advanceTo(4);
    for (const afx::CrowdAgent &g : crowd.agents) {
        QVERIFY(g.x >= -0.05f && g.x <= 1.05f);
        QVERIFY(g.y >= 0.f && g.y <= 1.f);
    }
}

void TestCrowd::drawsFarFirst()
{
    // People stand between the ground line (70 %) and 98 % of the height.
    FxTool tool = afx::defaultTool(afx::toolIndex(QStringLiteral("crowdSim")));
    QImage picture(320, 180, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    afx::Ctx c;
    c.img = &picture;
    c.tool = &tool;
    c.scale = 320.0 / 1920;
    c.clipId = 4321;
    QVERIFY(afx::runSimulation(c));
    // int(180 x 0.985) = 177, so rows 178 and 179 must stay clear. The count above them shows that
    // people were drawn at all.
    int below = 0, above = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x)
            if (qAlpha(picture.pixel(x, y)))
                (y > int(180 * 0.985) ? below : above) += 1;
    QCOMPARE(below, 0);
    QVERIFY(above > 100);
}

QTEST_MAIN(TestCrowd)
#include "tst_crowd.moc"
