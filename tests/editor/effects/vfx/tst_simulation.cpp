/*
 * Checks the runner that carries a simulation to a given time in fixed steps of 1/30 s, and the
 * cache that finds a running simulation again for the next frame. Counting records the calls
 * advanceTo() makes, so the tests can tell a continued run from a restarted one. Fixture supplies
 * the context that simKey() and cachedSim() build a key from. Cached simulations outlive a single
 * test, so tests that count entries use a kind of their own.
 */
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/simulation.h"

#include <QtTest>

using namespace editor;

class TestSimulation : public QObject
{
    Q_OBJECT

private slots:
    void stepsForTimes_data();
    void stepsForTimes();
    void backAndForthIsTheSame();
    void keyNamesEveryValue();
    void keysSelectSimulations_data();
    void keysSelectSimulations();
    void fiftiethCombinationEmptiesTheCache();
    void referenceOutlivesTheCache();
};

namespace {

// Records what the runner asked of it; its state is the sum of the step numbers.
struct Counting : afx::Sim
{
    int resets = 0;
    int steps = 0;
    long long state = 0;
    void reset() override
    {
        ++resets;
        state = 0;
    }
    // The step number must match frame at the moment of the call. Summing the numbers makes state
    // reveal a skipped or repeated step, or a missing reset.
    void step(int n) override
    {
        QCOMPARE(n, frame);
        ++steps;
        state += n;
    }
};

// A second kind of simulation, used only to ask for a key that Counting already holds.
struct Other : afx::Sim
{
    void reset() override {}
    void step(int) override {}
};

struct Fixture
{
    FxTool tool;
    afx::Ctx ctx;
    explicit Fixture(int clip, int index = 0, const QString &id = QStringLiteral("smokeSim"))
    {
        tool = afx::defaultTool(afx::toolIndex(id));
        // ctx points at this object's own tool, so a copied Fixture would still refer to the
        // original's. Change tool in place and keep the Fixture alive while ctx is in use.
        ctx.tool = &tool;
        ctx.clipId = clip;
        ctx.index = index;
    }
};

} // namespace

void TestSimulation::stepsForTimes_data()
{
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("resets");
    QTest::addColumn<int>("steps");
    // A new simulation stands at frame -1, not 0, so even time 0 leads to a reset.
    QTest::newRow("0 s resets, no step") << QList<double>{0.0} << 0 << 1 << 0;
    QTest::newRow("1/30 s one step") << QList<double>{1.0 / 30.0} << 1 << 1 << 1;
    // Rounding can leave a time just short of a step; cutting 2.99999997 down to 2 would show the
    // frame before.
    QTest::newRow("a hair below a step counts") << QList<double>{(1.0 / 30.0) * 3 - 1e-9} << 3 << 1 << 3;
    QTest::newRow("forward keeps going") << QList<double>{1.0, 2.0} << 60 << 1 << 60;
    // Steps cannot be undone, so going back costs a reset and a full run: 60 steps, then 30 more.
    QTest::newRow("backward runs again from 0") << QList<double>{2.0, 1.0} << 30 << 2 << 90;
    QTest::newRow("the same time twice takes no step") << QList<double>{1.0, 1.0} << 30 << 1 << 30;
    // 0.04 x 30 = 1.2 gives step 1 and 0.08 x 30 = 2.4 gives step 2. Later, 0.16 s is step 4 and
    // 0.2 s step 6, two at once.
    QTest::newRow("25 fps: one or two steps a frame") << QList<double>{0.04, 0.08} << 2 << 1 << 2;
}

void TestSimulation::stepsForTimes()
{
    QFETCH(QList<double>, times);
    QFETCH(int, frame);
    QFETCH(int, resets);
    QFETCH(int, steps);
    Counting sim;
    for (double t : times)
        sim.advanceTo(t);
    QCOMPARE(sim.frame, frame);
    QCOMPARE(sim.resets, resets);
    QCOMPARE(sim.steps, steps);
}

void TestSimulation::backAndForthIsTheSame()
{
    Counting sim;
    sim.advanceTo(2.0);
    const long long at2 = sim.state;
    // This restarts and stops at 30; the next call carries on from there without a third reset.
    sim.advanceTo(1.0);
    sim.advanceTo(2.0);
    QCOMPARE(sim.state, at2);
    QCOMPARE(sim.resets, 2);
}

void TestSimulation::keyNamesEveryValue()
{
    Fixture f(12);
    // Clip, position, tool id, then the six values. They are smokeSim's defaults, so a change to
    // those in the catalogue changes this string too.
    QCOMPARE(afx::simKey(f.ctx), QStringLiteral("12/0/smokeSim/0/60/50/0/50/0"));
    f.tool.v[4] = 0.3;
    // ~3 is -4, and the minus sign keeps such an id apart from clip 4.
    f.ctx.clipId = ~3;
    f.ctx.index = 2;
    QCOMPARE(afx::simKey(f.ctx), QStringLiteral("-4/2/smokeSim/0/60/50/0/0.3/0"));
}

void TestSimulation::keysSelectSimulations_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("same");
    // 60 is the default amount, so this row leaves the key alone; each row after it changes a
    // single part.
    QTest::newRow("same clip, tool and values") << 7 << 0 << 60.0 << true;
    QTest::newRow("another clip") << 8 << 0 << 60.0 << false;
    QTest::newRow("a negative sample id") << -8 << 0 << 60.0 << false;
    QTest::newRow("another position") << 7 << 1 << 60.0 << false;
    QTest::newRow("another value") << 7 << 0 << 61.0 << false;
}

void TestSimulation::keysSelectSimulations()
{
    QFETCH(int, clip);
    QFETCH(int, index);
    QFETCH(double, amount);
    QFETCH(bool, same);
    Fixture a(7), b(clip, index);
    b.tool.v[1] = amount;
    const auto first = afx::cachedSim<Counting>(a.ctx);
    first->advanceTo(1.0);
    const auto second = afx::cachedSim<Counting>(b.ctx);
    QCOMPARE(first == second, same);
    // A shared simulation has already been taken to 1 s, frame 30, through first; a new one has
    // not been reset yet and stands at -1.
    QCOMPARE(second->frame, same ? 30 : -1);
    // An entry of another kind under the same key is replaced.
    const auto other = afx::cachedSim<Other>(a.ctx);
    QVERIFY(other);
}

void TestSimulation::fiftiethCombinationEmptiesTheCache()
{
    QList<std::shared_ptr<Counting>> sims;
    // A kind of its own, so the cache starts empty.
    struct Fresh : Counting
    {};
    for (int clip = 0; clip < 49; ++clip) {
        Fixture f(1000 + clip);
        // Keeping each pointer stops a freed address from being reused, which could make a new
        // simulation look like the old one.
        sims.append(afx::cachedSim<Fresh>(f.ctx));
    }
    Fixture again(1000);
    QCOMPARE(afx::cachedSim<Fresh>(again.ctx), sims.first());
    Fixture fiftieth(2000);
    afx::cachedSim<Fresh>(fiftieth.ctx);
    // Every one of the 49 restarts from a new simulation.
    QVERIFY(afx::cachedSim<Fresh>(again.ctx) != sims.first());
}

void TestSimulation::referenceOutlivesTheCache()
{
    struct Lonely : Counting
    {};
    Fixture f(5);
    const auto held = afx::cachedSim<Lonely>(f.ctx);
    // 60 further keys are more than the 49 the cache holds, so it is emptied at least once while
    // held is in use.
    for (int clip = 0; clip < 60; ++clip) {
        Fixture g(3000 + clip);
        afx::cachedSim<Lonely>(g.ctx);
    }
    held->advanceTo(0.5);
    QCOMPARE(held->frame, 15);
    // The cache has given up its share, so held is the last owner and the simulation ends with it.
    QCOMPARE(held.use_count(), 1L);
}

QTEST_GUILESS_MAIN(TestSimulation)
#include "tst_simulation.moc"
