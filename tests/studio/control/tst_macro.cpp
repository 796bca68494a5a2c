// The macro record's JSON limits and its length.
#include "studio/control/macro.h"

#include <QJsonArray>
#include <QTest>

// Each _data() slot fills a table, and Qt Test runs the slot of the same name once per row;
// roundTrip() has no table and runs once. The rows state the clamped or summed result, so a
// changed limit in the macro code has to be changed here too.
class TestMacro : public QObject
{
    Q_OBJECT
private slots:
    void stepLimits_data();
    void stepLimits();
    void length_data();
    void length();
    void roundTrip();
};

void TestMacro::stepLimits_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("wait");
    QTest::newRow("in range") << QJsonObject{{"k", 5}, {"s", 2.5}, {"w", 300}} << 5 << 2.5 << 300;
    // A kind of 9 is held to 7, and the absent "s" and "w" read as 0.
    QTest::newRow("kind above") << QJsonObject{{"k", 9}} << 7 << 0.0 << 0;
    // 700000 ms is cut to 600000 and 75 s to 60; the lower bound of the three numbers is 0, as the
    // next row shows.
    QTest::newRow("long wait and glide") << QJsonObject{{"w", 700000}, {"s", 75}} << 0 << 60.0 << 600000;
    QTest::newRow("negative") << QJsonObject{{"k", -2}, {"s", -1}, {"w", -5}} << 0 << 0.0 << 0;
}

void TestMacro::stepLimits()
{
    QFETCH(QJsonObject, json);
    QFETCH(int, kind);
    QFETCH(double, seconds);
    QFETCH(int, wait);
    const MacroStep s = macroStepFromJson(json);
    QCOMPARE(s.kind, kind);
    QCOMPARE(s.seconds, seconds);
    QCOMPARE(s.waitMs, wait);
}

void TestMacro::length_data()
{
    QTest::addColumn<QJsonArray>("steps");
    QTest::addColumn<int>("ms");
    // The first step's 10 s glide ends at 10000 ms, well after the 2000 ms of waits, so the length
    // is the latest end and not the sum of the waits.
    QTest::newRow("glide outlasts the waits")
        << QJsonArray{QJsonObject{{"w", 0}, {"k", 5}, {"s", 10}}, QJsonObject{{"w", 2000}, {"k", 0}}} << 10000;
    // Without glides the waits simply add up: 1000 + 2000 = 3000.
    QTest::newRow("waits only") << QJsonArray{QJsonObject{{"w", 1000}}, QJsonObject{{"w", 2000}}} << 3000;
    QTest::newRow("empty") << QJsonArray{} << 0;
}

void TestMacro::length()
{
    QFETCH(QJsonArray, steps);
    QFETCH(int, ms);
    QCOMPARE(macroFromJson(QJsonObject{{"steps", steps}}).lengthMs(), ms);
}

void TestMacro::roundTrip()
{
    Macro m;
    m.name = QStringLiteral("Open show");
    m.key = QStringLiteral("Ctrl+1");
    // The last two values of a step are seconds and waitMs: 500 ms of wait, then a 3 s glide,
    // gives the 3500 checked below.
    m.steps = {{2, QStringLiteral("scene.program.1"), 1, 0, 500}, {5, QStringLiteral("fader.master"), 0.8, 3, 0}};
    const Macro back = macroFromJson(macroToJson(m));
    QCOMPARE(back.name, m.name);
    QCOMPARE(back.key, m.key);
    QCOMPARE(back.steps.size(), 2);
    QCOMPARE(back.steps[1].text, QStringLiteral("fader.master"));
    QCOMPARE(back.steps[1].seconds, 3.0);
    QCOMPARE(back.lengthMs(), 3500);
}

QTEST_GUILESS_MAIN(TestMacro)
#include "tst_macro.moc"
