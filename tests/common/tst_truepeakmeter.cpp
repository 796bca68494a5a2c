// The shared true-peak meter: the points between the samples against
// ffmpeg's ebur128 on signals whose peaks fall between them, at 44.1 and
// 48 kHz and the finer oversampling of low rates.
#include "common/truepeakmeter.h"
#include "tests/support/peaksignals.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>

using testsupport::PeakSignal;

Q_DECLARE_METATYPE(PeakSignal)

namespace {

double dbOf(float linear)
{
    return 20.0 * std::log10(double(linear));
}

} // namespace

class TestTruePeakMeter : public QObject
{
    Q_OBJECT
private slots:
    void againstEbur128_data()
    {
        QTest::addColumn<PeakSignal>("signal");
        for (const PeakSignal &s : testsupport::interSamplePeakSignals())
            QTest::newRow(qPrintable(s.name)) << s;
        // Below 44.1 kHz the points are eight times as dense.
        PeakSignal low{QStringLiteral("3fs/8 at 22.5 degrees, 24 kHz mono"), 24000, 1, {}};
        for (int i = 0; i < 48000; ++i)
            low.frames.push_back(float(0.9 * std::sin(2 * std::numbers::pi * 3 / 8.0 * i + std::numbers::pi / 8)
                                       * std::min(1.0, i / 240.0)));
        QTest::newRow("3fs/8 at 22.5 degrees, 24 kHz mono") << low;
    }
    void againstEbur128()
    {
        QFETCH(PeakSignal, signal);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("signal.wav"));
        QVERIFY(testsupport::writeFloatWav(file, signal.frames, signal.channels, signal.rate));
        const double peer = testsupport::ebur128TruePeak(file);
        QVERIFY(std::isfinite(peer));
        TruePeakMeter m(signal.channels, signal.rate);
        m.push(signal.frames.data(), int(signal.frames.size()) / signal.channels);
        float samplePeak = 0;
        for (const float v : signal.frames)
            samplePeak = std::max(samplePeak, std::fabs(v));
        const QString both = QStringLiteral("meter %1 dBTP, ebur128 %2, samples %3 dBFS")
                                 .arg(dbOf(m.peak()), 0, 'f', 2)
                                 .arg(peer, 0, 'f', 1)
                                 .arg(dbOf(samplePeak), 0, 'f', 2);
        qInfo().noquote() << signal.name << both;
        // ebur128 prints one decimal, so its own rounding comes on top.
        QVERIFY2(std::abs(dbOf(m.peak()) - peer) <= 0.2 + 0.05, qPrintable(both));
        QVERIFY(m.peak() >= samplePeak);
        if (signal.channels == 2)
            QVERIFY(std::abs(dbOf(m.peak(1)) - dbOf(m.peak(0)) - dbOf(0.8F)) < 0.01);
    }

    // The reading a delivery ceiling obeys: on full-band sound, where the
    // Annex's short filter reads low, never under ebur128 by more than its
    // rounding and 0.2 dB; with the spread of reconstructions the ceiling
    // allows for, never under a sixteen-times soxr reading.
    void fineReadingIsNotLow_data()
    {
        QTest::addColumn<PeakSignal>("signal");
        for (const PeakSignal &s : testsupport::fullBandPeakSignals())
            QTest::newRow(qPrintable(s.name)) << s;
        for (const PeakSignal &s : testsupport::interSamplePeakSignals())
            QTest::newRow(qPrintable(s.name)) << s;
    }
    void fineReadingIsNotLow()
    {
        QFETCH(PeakSignal, signal);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("signal.wav"));
        QVERIFY(testsupport::writeFloatWav(file, signal.frames, signal.channels, signal.rate));
        const double ebur128 = testsupport::ebur128TruePeak(file);
        const double soxr = testsupport::soxr16TruePeak(file);
        QVERIFY(std::isfinite(ebur128) && std::isfinite(soxr));
        TruePeakMeter m(signal.channels, signal.rate, true);
        m.push(signal.frames.data(), int(signal.frames.size()) / signal.channels);
        const double fine = dbOf(m.finePeak());
        const QString all = QStringLiteral("fine %1 dBTP, Annex %2, ebur128 %3, soxr x16 %4")
                                .arg(fine, 0, 'f', 2)
                                .arg(dbOf(m.peak()), 0, 'f', 2)
                                .arg(ebur128, 0, 'f', 1)
                                .arg(soxr, 0, 'f', 2);
        qInfo().noquote() << signal.name << all;
        QVERIFY2(fine >= ebur128 - 0.2 - 0.05, qPrintable(all));
        QVERIFY2(m.ceilingDb() >= soxr, qPrintable(all + QStringLiteral(", ceiling %1").arg(m.ceilingDb())));
        QVERIFY(m.finePeak() >= m.peak());
        // Sample by sample it reads the same.
        TruePeakMeter every(signal.channels, signal.rate, true);
        for (size_t i = 0; i < signal.frames.size(); ++i)
            every.run(int(i % size_t(signal.channels)), signal.frames[i]);
        QCOMPARE(every.finePeak(), m.finePeak());
        // In registers of every width (those the processor has) it reads the same.
        for (const int lanes : {8, 4}) {
            const TruePeakMeter::LanesAtMost narrower(lanes);
            TruePeakMeter narrow(signal.channels, signal.rate, true);
            narrow.push(signal.frames.data(), int(signal.frames.size()) / signal.channels);
            QVERIFY2(narrow.finePeak() == m.finePeak(),
                     qPrintable(QStringLiteral("%1 lanes: %2 against %3")
                                    .arg(lanes)
                                    .arg(double(narrow.finePeak()), 0, 'g', 9)
                                    .arg(double(m.finePeak()), 0, 'g', 9)));
        }
    }

    void oversampling_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("factor");
        QTest::newRow("48 kHz") << 48000 << 4;
        QTest::newRow("44.1 kHz") << 44100 << 4;
        QTest::newRow("96 kHz") << 96000 << 4;
        QTest::newRow("32 kHz") << 32000 << 8;
        QTest::newRow("22.05 kHz") << 22050 << 8;
        QTest::newRow("16 kHz") << 16000 << 16;
        QTest::newRow("8 kHz") << 8000 << 16;
    }
    void oversampling()
    {
        QFETCH(int, rate);
        QFETCH(int, factor);
        TruePeakMeter m(1, rate);
        QCOMPARE(m.oversampling(), factor);
        // A steady level reads as itself at every factor (the Annex's phases
        // add to 1.0016), once the step into it has passed.
        for (int i = 0; i < 100; ++i)
            m.run(0, 0.5F);
        m.clearPeaks();
        for (int i = 0; i < 100; ++i)
            m.run(0, 0.5F);
        QVERIFY2(std::abs(dbOf(m.peak()) - dbOf(0.5F)) < 0.02, qPrintable(QString::number(m.peak())));
    }

    void resetAndBadSamples()
    {
        TruePeakMeter m(2, 48000);
        const float frames[] = {0.5F, -0.25F, NAN, INFINITY, 0, 0};
        m.push(frames, 3);
        QVERIFY(m.peak(0) >= 0.5F && m.peak(1) >= 0.25F);
        QVERIFY(std::isfinite(m.peak()));
        m.clearPeaks();
        QCOMPARE(m.peak(), 0.0F);
        m.reset();
        for (int i = 0; i < 20; ++i)
            m.run(0, 0);
        QCOMPARE(m.peak(), 0.0F);
        m.setFormat(3, 44100);
        QCOMPARE(m.channels(), 3);
        QCOMPARE(m.rate(), 44100);
    }
};

QTEST_GUILESS_MAIN(TestTruePeakMeter)
#include "tst_truepeakmeter.moc"
