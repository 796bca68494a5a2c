/*
 * Checks the particle, destruction and weather tools by what their frames show, and the shard sets
 * that destruction breaks a picture into. Most tests call run() with six values and a time, then
 * compare whole pictures or count non-transparent pixels with visible(). A frame must follow from
 * its values and time alone, whatever was rendered before it. The shard cache is the one state the
 * tests share, and it makes the order of the slots matter.
 */
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/vfxtools.h"

#include <QtTest>

using namespace editor;

// Qt Test runs the slots in the order declared. A test that asks for shards must not move ahead of
// the cache test, whose count of 17 sets holds only from an empty cache.
class TestSimulatedEffects : public QObject
{
    Q_OBJECT

private slots:
    // First, while the shard cache is still empty.
    void eighteenthShardSetEmptiesTheCache();
    void particlesStartInvisible_data();
    void particlesStartInvisible();
    void particlesSameBytesInAnyOrder();
    void dustStaysInsideThePicture();
    void hugeRateIsHeldToItsRow();
    void destructionBeforeAndAfterStart();
    void destructionWithoutForceOnlyDrops();
    void shardsAreSharedAndCoverThePicture();
    void fogWithoutPrecipitation();
    void darkenKeepsTransparency();
    void lightningSlots();
};

namespace {

QImage canvas(QSize size = QSize(192, 108), QRgb fill = 0)
{
    QImage p(size, QImage::Format_ARGB32_Premultiplied);
    p.fill(fill);
    return p;
}

// The default canvas is fully transparent, so whatever visible() counts on it was drawn by the
// tool. A refused tool gives a null image.
QImage run(const QString &id, std::array<double, 6> values, double t, QImage picture = canvas(), double scale = 0.1)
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

// A null rectangle, the default, stands for the whole picture; any other must lie inside it.
int visible(const QImage &p, QRect within = {})
{
    const QRect r = within.isNull() ? p.rect() : within;
    int n = 0;
    // QRect::bottom() and right() are the last row and column inside, hence <=: a height of 108
    // runs from 0 to 107.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qAlpha(p.pixel(x, y)) > 0;
    return n;
}

// A picture with a pattern to break.
QImage textured(QSize size = QSize(192, 108))
{
    // Opaque throughout, so before any breaking visible() equals width x height, and a transparent
    // pixel later means a piece has left it.
    QImage p = canvas(size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            p.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, 128));
    return p;
}

// Half the absolute sum of the cross products of neighbouring corners, so the winding direction
// does not matter. A 2 x 3 rectangle from the origin sums 0 + 6 + 6 + 0 = 12 and gives 6.
double area(const QPolygonF &poly)
{
    double s = 0;
    for (qsizetype i = 0; i < poly.size(); ++i) {
        const QPointF a = poly.at(i), b = poly.at((i + 1) % poly.size());
        s += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(s) / 2;
}

} // namespace

void TestSimulatedEffects::particlesStartInvisible_data()
{
    QTest::addColumn<int>("kind");
    // The kinds come from the catalogue, so a kind added there gets its row without a change here.
    const QStringList kinds = afx::toolParamChoices(afx::toolIndex(QStringLiteral("particleSim")), 0);
    for (int k = 0; k < kinds.size(); ++k)
        QTest::addRow("%s", qPrintable(kinds.at(k))) << k;
}

void TestSimulatedEffects::particlesStartInvisible()
{
    QFETCH(int, kind);
    const std::array<double, 6> values{double(kind), 120, 6, 40, 20, 0};
    QCOMPARE(visible(run(QStringLiteral("particleSim"), values, 0)), 0);
    QVERIFY(visible(run(QStringLiteral("particleSim"), values, 1.0, canvas(), 1.0)) > 0);
}

void TestSimulatedEffects::particlesSameBytesInAnyOrder()
{
    for (int kind = 0; kind < 7; ++kind) {
        const std::array<double, 6> values{double(kind), 200, 8, 50, 20, 30};
        const QImage first = run(QStringLiteral("particleSim"), values, 2.0);
        // The result is dropped: this later frame is here only to disturb any state that might
        // survive between calls.
        run(QStringLiteral("particleSim"), values, 3.0);
        QCOMPARE(run(QStringLiteral("particleSim"), values, 2.0), first);
    }
}

void TestSimulatedEffects::dustStaysInsideThePicture()
{
    // Dust wraps round horizontally; confetti drifts out with the same wind.
    const std::array<double, 6> dust{2, 400, 6, 100, 0, 100};
    // 500 is a small share of the 192 x 108 = 20736 pixels, but dust blown out without coming back
    // would thin out by the later time.
    for (const double t : {3.0, 6.0})
        QVERIFY(visible(run(QStringLiteral("particleSim"), dust, t, canvas(), 1.0)) > 500);
}

void TestSimulatedEffects::hugeRateIsHeldToItsRow()
{
    const QImage huge = run(QStringLiteral("particleSim"), {0, 1e9, 6, 40, 20, 0}, 1.0);
    // Equal bytes show that 1e9 is cut to 400 before it has any effect on the frame.
    QCOMPARE(huge, run(QStringLiteral("particleSim"), {0, 400, 6, 40, 20, 0}, 1.0));
}

void TestSimulatedEffects::destructionBeforeAndAfterStart()
{
    const QImage whole = textured();
    const std::array<double, 6> values{0.5, 40, 50, 60, 0, 0};
    // The first value is the start time, and the start itself still counts as before: at exactly
    // 0.5 s not a byte may change.
    QCOMPARE(run(QStringLiteral("destructionSim"), values, 0.5, whole), whole);
    QCOMPARE(run(QStringLiteral("destructionSim"), values, 0.2, whole), whole);
    const QImage broken = run(QStringLiteral("destructionSim"), values, 1.5, whole);
    QVERIFY(broken != whole);
    // One second in, at least a tenth of the pixels must have been uncovered.
    QVERIFY(visible(broken) < whole.width() * whole.height() * 0.9);
    QCOMPARE(run(QStringLiteral("destructionSim"), values, 1.5, whole), broken);
}

void TestSimulatedEffects::destructionWithoutForceOnlyDrops()
{
    // No outward flight: the top rows empty as the pieces fall, nothing moves up.
    const QImage whole = textured();
    const QImage dropped = run(QStringLiteral("destructionSim"), {0, 40, 0, 100, 0, 0}, 0.6, whole);
    // Gravity 100 for 0.6 s has to clear the ten top rows; a piece thrown upwards could still show
    // in them.
    QCOMPARE(visible(dropped, QRect(0, 0, whole.width(), 10)), 0);
    // The 3 % allowance, about 622 of 20736 pixels, leaves room for seams between the pieces.
    const QImage still = run(QStringLiteral("destructionSim"), {0, 40, 0, 0, 0, 0}, 0.6, whole);
    // Without gravity either, the pieces stay where they were.
    QVERIFY(visible(still) > whole.width() * whole.height() * 0.97);
}

void TestSimulatedEffects::shardsAreSharedAndCoverThePicture()
{
    const QSize size(320, 180);
    const afx::ShardSet a = afx::shardsFor(40, size, 11), b = afx::shardsFor(40, size, 11);
    // Equal arguments must return the very same set, not an equal copy.
    QCOMPARE(a.get(), b.get());
    QVERIFY(a->size() >= 36 && a->size() <= 40);
    double total = 0;
    for (const afx::Shard &s : *a)
        total += area(s.outline);
    // The areas must add up to 320 x 180 = 57600: a gap would lower the total, an overlap raise
    // it.
    QVERIFY(std::abs(total - 320.0 * 180.0) < 1.0);
}

void TestSimulatedEffects::eighteenthShardSetEmptiesTheCache()
{
    QList<afx::ShardSet> sets;
    // Widths 50 to 66 make 17 different keys, as many as the cache holds.
    for (int i = 0; i < 17; ++i)
        sets.append(afx::shardsFor(4, QSize(50 + i, 40), 99));
    QCOMPARE(afx::shardsFor(4, QSize(50, 40), 99).get(), sets.first().get());
    // Width 90 is the eighteenth key. The repeat of width 50 just above was a hit and added none.
    afx::shardsFor(4, QSize(90, 40), 99);
    // sets still holds the old set, so its address cannot be reused and a different pointer really
    // means a new set.
    QVERIFY(afx::shardsFor(4, QSize(50, 40), 99).get() != sets.first().get());
    // The held set is untouched by the emptying.
    QVERIFY(sets.first()->size() >= 3);
}

void TestSimulatedEffects::fogWithoutPrecipitation()
{
    // Fog has no drops but a haze of at least intensity x 0.5 + 0.4.
    const QImage fog = run(QStringLiteral("weatherSim"), {4, 60, 20, 0, 0, 0}, 1.0);
    // Intensity 60 makes that haze at least 0.6 x 0.5 + 0.4 = 0.7, enough to show nearly
    // everywhere.
    QVERIFY(visible(fog) > fog.width() * fog.height() * 0.9);
    const QImage rain = run(QStringLiteral("weatherSim"), {0, 60, 20, 0, 0, 0}, 1.0);
    QVERIFY(visible(rain) > 0);
    // Same values as the fog run except for the kind, so separate drops must leave more than half
    // the canvas empty.
    QVERIFY(visible(rain) < rain.width() * rain.height() / 2);
    // A blizzard always has fog.
    QVERIFY(visible(run(QStringLiteral("weatherSim"), {3, 0, 20, 0, 0, 0}, 1.0)) > fog.width() * fog.height() / 2);
}

void TestSimulatedEffects::darkenKeepsTransparency()
{
    // Darkening must not lay black over empty pixels: a transparent canvas stays transparent.
    QCOMPARE(visible(run(QStringLiteral("weatherSim"), {0, 0, 0, 0, 100, 0}, 1.0)), 0);
    const QImage grey = canvas(QSize(192, 108), 0xff808080u);
    const QImage dark = run(QStringLiteral("weatherSim"), {0, 0, 0, 0, 100, 0}, 1.0, grey);
    QVERIFY(qRed(dark.pixel(10, 10)) < 0x80);
    QCOMPARE(qAlpha(dark.pixel(10, 10)), 255);
}

void TestSimulatedEffects::lightningSlots()
{
    int strikes = 0;
    for (int k = 0; k < 200; ++k) {
        const double slot = k / 2.0;
        // Intensity is 0, so a flash is the only thing that can show. phase is a fraction of a 0.5
        // s slot: 0.2 is 0.1 s into it.
        const auto lit = [&](double phase) {
            return visible(run(QStringLiteral("weatherSim"), {0, 0, 0, 100, 0, 0}, slot + phase / 2)) > 0;
        };
        const bool at = lit(0.02);
        // Whether a slot has a strike is settled once for the slot: lit at 0.02 means lit at 0.1
        // and 0.2 too, and by 0.3 it is dark either way.
        QCOMPARE(lit(0.1), at);
        QCOMPARE(lit(0.2), at);
        QCOMPARE(lit(0.3), false);
        strikes += at;
    }
    // Even odds would give about 100 strikes in 200 slots; the bounds leave 30 either way.
    QVERIFY2(strikes > 70 && strikes < 130, qPrintable(QString::number(strikes)));
}

QTEST_MAIN(TestSimulatedEffects)
#include "tst_simulatedeffects.moc"
