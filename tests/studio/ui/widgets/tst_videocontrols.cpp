/*
 * Checks how videoTime() writes milliseconds as text, and that VideoControls made with a null
 * pointer remembers its source but keeps its slider and buttons disabled.
 */
#include "studio/ui/widgets/videocontrols.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

class TestVideoControls : public QObject
{
    Q_OBJECT
private slots:
    void times_data();
    void times();
    void withoutAVideoNothingRuns();
};

void TestVideoControls::times_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // Parts of a second are cut off, not rounded: 59,900 ms stays "00:59". Hours appear from
    // 3,600,000 ms on, and a negative time reads as zero.
    QTest::newRow("100 minutes") << qint64(6'000'000) << "1:40:00";
    QTest::newRow("just under a minute") << qint64(59'900) << "00:59";
    QTest::newRow("an hour") << qint64(3'600'000) << "1:00:00";
    QTest::newRow("just under an hour") << qint64(3'599'999) << "59:59";
    QTest::newRow("negative") << qint64(-5000) << "00:00";
    QTest::newRow("ten hours") << qint64(36'061'000) << "10:01:01";
}

void TestVideoControls::times()
{
    QFETCH(qint64, ms);
    QTEST(videoTime(ms), "text");
}

void TestVideoControls::withoutAVideoNothingRuns()
{
    VideoControls controls(nullptr);
    controls.setSource(QStringLiteral("file:/nowhere.mp4"));
    QCOMPARE(controls.video(), QStringLiteral("file:/nowhere.mp4"));
    QCOMPARE(controls.findChild<QLabel *>("videoTime")->text(), QStringLiteral("Not running"));
    QVERIFY(!controls.findChild<QSlider *>()->isEnabled());
    // Goes over the buttons found in the widget, so one added later is covered too.
    for (QPushButton *b : controls.findChildren<QPushButton *>())
        QVERIFY(!b->isEnabled());
}

QTEST_MAIN(TestVideoControls)
#include "tst_videocontrols.moc"
