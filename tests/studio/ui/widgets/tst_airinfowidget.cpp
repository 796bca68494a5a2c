// The strip at the foot of the control panel: its texts, the Master's meter
// ballistics and what it paints.
#include "studio/ui/widgets/airinfowidget.h"

#include <QImage>
#include <QTest>

#include <cmath>

namespace {

// Renders the strip into an image and examines its pixels, and reads back its levels, peaks and
// repaint count. The strip is not shown in a window: the tests feed it through setTexts and
// setLevels, and each setLevels call counts as one tick of the meter. Pixel checks go through the
// image helper and the test for red, while the ballistics are checked on numbers alone.
QImage shot(AirInfoWidget &strip)
{
    QImage image(strip.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    strip.render(&image);
    return image;
}

// The margins let slightly blended red text count, while white, green and the meter's dark ground
// (20, 20, 23) do not.
bool reddish(const QColor &c)
{
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

} // namespace

class TestAirInfoWidget : public QObject
{
    Q_OBJECT
private slots:
    void sizes();
    void textsRepaintOnlyOnChange();
    void levelTargets_data();
    void levelTargets();
    void barFallsAndPeakHolds();
    void paintsLiveRedAndTheMeter();
};

void TestAirInfoWidget::sizes()
{
    AirInfoWidget strip;
    QCOMPARE(strip.sizeHint(), QSize(216, 74));
    QCOMPARE(strip.minimumHeight(), 74);
    QCOMPARE(strip.maximumHeight(), 74);
    QCOMPARE(strip.minimumWidth(), 180);
}

void TestAirInfoWidget::textsRepaintOnlyOnChange()
{
    AirInfoWidget strip;
    strip.setTexts(QStringLiteral("12:00:00"), QStringLiteral("00:00:00"), false);
    // The count follows the calls, not paint events, because a strip that is not shown gets none.
    QCOMPARE(strip.repaints(), 1);
    strip.setTexts(QStringLiteral("12:00:00"), QStringLiteral("00:00:00"), false);
    QCOMPARE(strip.repaints(), 1);
    strip.setTexts(QStringLiteral("12:00:00"), QStringLiteral("00:00:00"), true);
    QCOMPARE(strip.repaints(), 2);
    QVERIFY(strip.live());
}

void TestAirInfoWidget::levelTargets_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("level");
    QTest::newRow("full scale") << 1.0f << 1.0f;
    // The scale maps -60 to 0 dB onto 0 to 1: 0.5 is about -6.02 dB, and (-6.02 + 60) / 60 gives
    // about 0.9.
    QTest::newRow("-6 dB") << 0.5f << float((20 * std::log10(0.5) + 60) / 60);
    QTest::newRow("-20 dB") << 0.1f << float(40.0 / 60);
    // 0.0005 is about -66 dB, which would come out as -0.1 and is held at 0.
    QTest::newRow("below -60 dB is the floor") << 0.0005f << 0.0f;
    QTest::newRow("over full scale is clamped") << 2.0f << 1.0f;
}

void TestAirInfoWidget::levelTargets()
{
    QFETCH(float, value);
    QFETCH(float, level);
    AirInfoWidget strip;
    strip.setLevels(value, 0);
    QVERIFY2(std::abs(strip.level(0) - level) < 1e-4f, qPrintable(QString::number(strip.level(0))));
    QCOMPARE(strip.peak(0), strip.level(0));
    // The right channel got 0, which has no finite value in dB, and must still land on the floor.
    QCOMPARE(strip.level(1), 0.0f);
}

void TestAirInfoWidget::barFallsAndPeakHolds()
{
    AirInfoWidget strip;
    strip.setLevels(1.0f, 1.0f);
    // Silence: the bar falls by 0.03 a tick, the peak holds for 30 ticks and then falls by 0.02.
    strip.setLevels(0, 0);
    QVERIFY(std::abs(strip.level(0) - 0.97f) < 1e-5f);
    QCOMPARE(strip.peak(0), 1.0f);
    // With the silent call above, these 29 make 30, the last tick of the hold.
    for (int i = 1; i < 30; ++i)
        strip.setLevels(0, 0);
    QCOMPARE(strip.peak(0), 1.0f); // held through 30 ticks
    strip.setLevels(0, 0);
    QVERIFY(std::abs(strip.peak(0) - 0.98f) < 1e-5f);
    // After 31 silent calls the bar stands near 0.07 and the peak at 0.98; the peak needs 49 more
    // ticks to reach 0, so 200 are plenty.
    for (int i = 0; i < 200; ++i)
        strip.setLevels(0, 0);
    QCOMPARE(strip.level(0), 0.0f);
    QCOMPARE(strip.peak(0), 0.0f); // never below the bar
    const int repaints = strip.repaints();
    strip.setLevels(0, 0);
    strip.setLevels(0, 0);
    QCOMPARE(strip.repaints(), repaints); // silence at rest paints nothing
}

void TestAirInfoWidget::paintsLiveRedAndTheMeter()
{
    AirInfoWidget strip;
    strip.resize(216, 74);
    strip.setTexts(QStringLiteral("12:34:56"), QStringLiteral("01:02:03"), false);
    strip.setLevels(1.0f, 0.1f);
    // Counts the red pixels of an area; QRect's bottom() and right() are the last row and column
    // inside it, hence the <= in both loops.
    auto redIn = [](const QImage &image, const QRect &area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += reddish(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    // The on-air value stands in the right half of the 216 pixel strip, which starts at 108; the
    // time of day has the same box in the left half.
    const QRect onAirValue(108 + 4, 15, 100, 22);
    const QImage off = shot(strip);
    QCOMPARE(redIn(off, onAirValue), 0);
    strip.setTexts(QStringLiteral("12:34:56"), QStringLiteral("01:02:03"), true);
    const QImage on = shot(strip);
    QVERIFY(redIn(on, onAirValue) > 20);
    QCOMPARE(redIn(on, QRect(4, 15, 100, 22)), 0); // the time of day stays in the text colour
    // Left at full scale: green at the start, red near the end; right at -20 dB stops at two thirds.
    const int m = 216 - 24;
    QVERIFY(on.pixelColor(16 + 3, 44).green() > 150);
    QVERIFY(reddish(on.pixelColor(16 + m - 5, 44)));
    QVERIFY(on.pixelColor(16 + 3, 53).green() > 150);
    // The meter runs 192 pixels from x = 16. At two thirds the right bar ends at 16 + 128 = 144,
    // so the sample at 16 + 144 = 160 lies on the empty ground.
    QCOMPARE(on.pixelColor(16 + m * 3 / 4, 53), QColor(20, 20, 23));
}

QTEST_MAIN(TestAirInfoWidget)
#include "tst_airinfowidget.moc"
