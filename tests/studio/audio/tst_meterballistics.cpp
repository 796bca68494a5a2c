/*
 * Feeds a meter one update at a time and checks its level, held peak and clip lamp, then checks
 * how a bar height becomes segments. All holding times count updates, so no clock is needed.
 */
#include "studio/audio/meterballistics.h"

#include <QTest>

#include <cmath>

class TestMeterBallistics : public QObject
{
    Q_OBJECT
private slots:
    void loudThenSilence();
    void clipLamp_data();
    void clipLamp();
    void segments_data();
    void segments();
};

void TestMeterBallistics::loudThenSilence()
{
    MeterBallistics m;
    m.update(1.0f);
    QCOMPARE(m.level, 1.0f);
    QCOMPARE(m.peak, 1.0f);
    // Each silent update leaves 0.8 of the level, while the peak waits: it first falls on the
    // 30th, to 0.9, then to 0.81.
    for (int i = 1; i <= 29; ++i) {
        m.update(0);
        QCOMPARE(m.peak, 1.0f);
        QVERIFY(m.clipLit());
    }
    QVERIFY(std::abs(m.level - std::pow(0.8, 29)) < 1e-6);
    m.update(0);
    QCOMPARE(m.peak, 0.9f);
    m.update(0);
    QVERIFY(qFuzzyCompare(m.peak, 0.81f));
    // Brings the silent updates to 59, the last with the lamp still lit.
    for (int i = 32; i < 60; ++i)
        m.update(0);
    QVERIFY(m.clipLit());
    m.update(0); // the 60th update after the loud one
    QVERIFY(!m.clipLit());
    // A louder value than the falling peak takes the peak and holds again.
    m.update(0.5f);
    QCOMPARE(m.peak, 0.5f);
    QCOMPARE(m.peakHold, MeterBallistics::kPeakHoldUpdates);
}

void TestMeterBallistics::clipLamp_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("lit");
    QTest::newRow("0.98") << 0.98f << false;
    // The lamp lights just below full scale, from somewhere above 0.98.
    QTest::newRow("0.989") << 0.989f << true;
    QTest::newRow("full") << 1.0f << true;
}

void TestMeterBallistics::clipLamp()
{
    QFETCH(float, value);
    QFETCH(bool, lit);
    MeterBallistics m;
    m.update(value);
    QCOMPARE(m.clipLit(), lit);
}

void TestMeterBallistics::segments_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("linear");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("lit");
    QTest::newRow("60 px full") << 60 << 1.0 << 13 << 13;
    QTest::newRow("60 px -30 dB") << 60 << std::pow(10.0, -30 / 20.0) << 13 << 7;
    QTest::newRow("tiny") << 10 << 1.0 << 1 << 1;
    QTest::newRow("silence") << 200 << 0.0 << 60 << 0;
    // Fits a 60 dB scale: -20 dB lights 40 of 60, and -30 dB lights half of 13, rounded up to 7.
    QTest::newRow("-20 dBFS") << 200 << 0.1 << 60 << 40;
}

void TestMeterBallistics::segments()
{
    QFETCH(int, height);
    QFETCH(double, linear);
    QFETCH(int, count);
    QFETCH(int, lit);
    QCOMPARE(meterSegmentCount(height), count);
    QCOMPARE(meterLitSegments(count, linear), lit);
}

QTEST_APPLESS_MAIN(TestMeterBallistics)
#include "tst_meterballistics.moc"
