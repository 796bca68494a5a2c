// The sound page's painted meters: the channel bars' fall and true-peak
// hold, and the spectrum's frequency labels.
#include "studio/diagnostics/channelmeters.h"
#include "studio/diagnostics/spectrumview.h"

#include <QTest>

class TestSoundMeterWidgets : public QObject
{
    Q_OBJECT
private slots:
    void barsFallAndTheTruePeakHolds()
    {
        ChannelMeters meters;
        qint64 now = 1000;
        meters.setNow([&now] { return now; });
        meters.setValues({QStringLiteral("L")}, {{0.5F, 0.2F, 0.944F}}); // true peak -0.5 dBTP
        for (int i = 1; i <= 40; ++i) { // two seconds of 50 ms updates, quieter
            now += 50;
            meters.setValues({QStringLiteral("L")}, {{0.0F, 0.0F, 0.1F}});
            QCOMPARE(meters.held()[0], 0.944F);
        }
        QVERIFY(std::abs(meters.shown()[0].peak - 0.5F * std::pow(0.85F, 40)) < 1e-6F);
        now += 50;
        meters.setValues({QStringLiteral("L")}, {{0.0F, 0.0F, 0.1F}});
        QCOMPARE(meters.held()[0], 0.1F); // older than 2 s: follows the current one
        meters.setValues({}, {});
        QVERIFY(meters.shown().empty());
        meters.resize(300, 240);
        meters.grab(); // only the scale is painted
    }
    void spectrumLabels()
    {
        QStringList labels;
        for (int band : {0, 6, 12, 18, 24, 30})
            labels << SpectrumView::bandLabel(band);
        QCOMPARE(labels, QStringList({"20", "80", "320", "1.3k", "5.1k", "20k"}));
    }
};

QTEST_MAIN(TestSoundMeterWidgets)
#include "tst_soundmeterwidgets.moc"
