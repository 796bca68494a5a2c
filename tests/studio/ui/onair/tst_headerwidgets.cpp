// The header's gauges and lamps, and the readings of a resource sample.
#include "common/look.h"
#include "studio/diagnostics/resourcesampler.h"
#include "studio/ui/onair/tallylamp.h"
#include "studio/ui/widgets/resourcegauge.h"

#include <QFontMetrics>
#include <QTest>

class TestHeaderWidgets : public QObject
{
    Q_OBJECT
private slots:
    void segments_data();
    void segments();
    void lampWidthFollowsText();
    void lampTextColors();
    void readings_data();
    void readings();
    void graphicsCardReading();
};

// A bar has 23 segments and a started one counts as lit: 0.01 * 23 = 0.23 gives 1, and 0.85 * 23 =
// 19.55 gives 20. Values above 1 stop at 23 and a negative one means not measured. Red begins
// above 0.85, so 0.85 and 0.86 light the same 20 segments in different colours.
void TestHeaderWidgets::segments_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("lit");
    QTest::addColumn<bool>("red");
    QTest::newRow("not measured") << -1.0 << 0 << false;
    QTest::newRow("zero") << 0.0 << 0 << false;
    QTest::newRow("a sliver") << 0.01 << 1 << false;
    QTest::newRow("0.85") << 0.85 << 20 << false;
    QTest::newRow("0.86") << 0.86 << 20 << true;
    QTest::newRow("full") << 1.0 << 23 << true;
    QTest::newRow("above full") << 1.7 << 23 << true;
}

// Checks the counts first and then the painted picture, so the numbers the gauge reports and the
// bar it draws cannot drift apart.
void TestHeaderWidgets::segments()
{
    QFETCH(double, fraction);
    QFETCH(int, lit);
    QFETCH(bool, red);
    ResourceGauge g(QStringLiteral("CPU"));
    g.setValues(fraction, QStringLiteral("1%"), QString());
    QCOMPARE(g.litSegments(), lit);
    QCOMPARE(g.red(), red);
    // As wide as its widest reading, never narrower than its bar of 23 segments.
    QCOMPARE(g.height(), 26);
    QVERIFY(g.width() >= 98);
    // The painted bar agrees: segment 19 is lit in the right colour, 20 is not (for 0.85/0.86).
    if (lit == 20) {
        const QImage picture = g.grab().toImage();
        // The pitch is a whole number of pixels: a width of 98 gives 98 / 23 = 4, and segment 19
        // is then read at x = 19 * 4 + 1 = 77. Segments count from 0, so 19 is the last of twenty
        // lit ones.
        const int s = g.width() / 23;
        const QColor on = picture.pixelColor(19 * s + 1, 22);
        QCOMPARE(on, red ? QColor(232, 32, 46) : QColor(245, 166, 35));
        // The first unlit segment is compared with the lit colour alone, which leaves its own
        // shade free to change.
        QVERIFY(picture.pixelColor(20 * s + 1, 22) != on);
    }
}

// The number given to the constructor is the least width; a longer text widens the lamp and a
// shorter one brings it back.
void TestHeaderWidgets::lampWidthFollowsText()
{
    TallyLamp lamp(52);
    QCOMPARE(lamp.size(), QSize(52, 26));
    const QString wide = QStringLiteral("CONNECTING TO THE SERVER");
    lamp.setText(wide, QColor(245, 166, 35));
    QVERIFY(lamp.width() > 52);
    // The text is measured here with the same font as the lamp's, plus 18 pixels of room, so a
    // change of the lamp's font or margins has to be made here too.
    QCOMPARE(lamp.width(), QFontMetrics(uiFont(12, 700, 1.2)).horizontalAdvance(wide) + 18);
    QCOMPARE(lamp.minimumWidth(), lamp.maximumWidth()); // a fixed width
    lamp.setText(QStringLiteral("REC"));
    QCOMPARE(lamp.width(), 52); // never below the minimum
}

// The text colour follows the body: white on the red, nearly black on the amber, and something
// other than white when the lamp is unlit.
void TestHeaderWidgets::lampTextColors()
{
    TallyLamp lamp(104);
    lamp.setText(QStringLiteral("ON AIR"), QColor(232, 32, 46));
    QCOMPARE(lamp.textColor(), QColor(Qt::white));
    lamp.setText(QStringLiteral("CONNECTING"), QColor(245, 166, 35));
    QCOMPARE(lamp.textColor(), QColor(13, 13, 15));
    lamp.setText(QStringLiteral("OFF AIR"));
    // A text set without a colour leaves an invalid colour, and that is what marks the lamp as
    // unlit, even just after a lit one.
    QVERIFY(!lamp.color().isValid());
    QVERIFY(lamp.textColor() != QColor(Qt::white));
    // Lit, the body is the colour itself.
    lamp.setText(QStringLiteral("ON AIR"), QColor(232, 32, 46));
    const QImage picture = lamp.grab().toImage();
    // Read near the left edge at half the height of 26, where the body shows.
    QCOMPARE(picture.pixelColor(6, 13), QColor(232, 32, 46));
}

// Process load is given in per cent of one core and is spread over eight: 100 / 8 = 12.5 shows as
// 13%, and 50 / 8 = 6.25 as 6%. Memory turns to gigabytes by 1024, so 1536 MB is 1.5 GB. Negative
// input means not known and shows as "-". Without a total the memory share is left out and the
// fraction is -1.
void TestHeaderWidgets::readings_data()
{
    QTest::addColumn<double>("processCpu"); // of one core
    QTest::addColumn<double>("systemCpu");
    QTest::addColumn<double>("processMb");
    QTest::addColumn<double>("systemPct");
    QTest::addColumn<double>("totalMb");
    QTest::addColumn<QString>("cpu");
    QTest::addColumn<QString>("memory");
    QTest::addColumn<double>("memoryFraction");
    QTest::newRow("one core of eight busy") << 100.0 << 40.49 << 980.0 << 37.5 << 16000.0 << QStringLiteral("13%/40%")
                                            << QStringLiteral("980 MB/38%") << 980.0 / 16000.0;
    QTest::newRow("gigabytes") << 50.0 << 10.0 << 1536.0 << 20.0 << 8192.0 << QStringLiteral("6%/10%")
                               << QStringLiteral("1.5 GB/20%") << 1536.0 / 8192.0;
    QTest::newRow("first sample") << -1.0 << -1.0 << 300.0 << 20.0 << 8192.0 << QStringLiteral("-")
                                  << QStringLiteral("300 MB/20%") << 300.0 / 8192.0;
    QTest::newRow("no total") << 10.0 << 5.0 << 300.0 << 20.0 << 0.0 << QStringLiteral("1%/5%")
                              << QStringLiteral("300 MB") << -1.0;
    QTest::newRow("nothing known") << -1.0 << -1.0 << -1.0 << -1.0 << -1.0 << QStringLiteral("-") << QStringLiteral("-")
                                   << -1.0;
}

void TestHeaderWidgets::readings()
{
    QFETCH(double, processCpu);
    QFETCH(double, systemCpu);
    QFETCH(double, processMb);
    QFETCH(double, systemPct);
    QFETCH(double, totalMb);
    QFETCH(QString, cpu);
    QFETCH(QString, memory);
    QFETCH(double, memoryFraction);
    ResourceUsage u;
    u.processCpu = processCpu;
    u.systemCpu = systemCpu;
    u.processMemoryMb = processMb;
    u.systemMemoryPct = systemPct;
    u.systemMemoryTotalMb = totalMb;
    const GaugeReading c = cpuReading(u, 8);
    // Value and detail are compared joined, so the rows fix the whole text but not where it is
    // split.
    QCOMPARE(c.value + c.detail, cpu);
    // The bar has a fraction exactly when the load of the process is known.
    QCOMPARE(c.fraction < 0, processCpu < 0);
    const GaugeReading m = memoryReading(u);
    QCOMPARE(m.value + m.detail, memory);
    QCOMPARE(m.fraction, memoryFraction);
    // The graphics fields were not filled in, and their defaults must read as not known, not as a
    // load of zero.
    const GaugeReading g = gpuReading(u);
    QCOMPARE(g.value, QStringLiteral("-")); // no counter on this system
    QVERIFY(g.detail.isEmpty());
    QCOMPARE(g.fraction, -1.0);
}

// Graphics load is already a share of the whole card, so it is not divided by cores: 12.5 shows as
// 13% and fills 0.125 of the bar.
void TestHeaderWidgets::graphicsCardReading()
{
    ResourceUsage u;
    u.processGpu = 12.5;
    u.systemGpu = 40.49;
    const GaugeReading g = gpuReading(u);
    QCOMPARE(g.value + g.detail, QStringLiteral("13%/40%"));
    QCOMPARE(g.fraction, 0.125);
    u.processGpu = -1; // the card tells its load, the studio's share is not known
    // The system's load alone still gives a text, but the bar stands for the process and so stays
    // unmeasured.
    QCOMPARE(gpuReading(u).value + gpuReading(u).detail, QStringLiteral("-/40%"));
    QCOMPARE(gpuReading(u).fraction, -1.0);
}

QTEST_MAIN(TestHeaderWidgets)
#include "tst_headerwidgets.moc"
