// The shared measuring math: the planned transforms agree with the plain
// one, the K-weighting of a 1 kHz tone and the loudness of a power.
#include "common/signalmath.h"

#include <QTest>

#include <cmath>
#include <numbers>

class TestSignalMath : public QObject
{
    Q_OBJECT
private slots:
    void plannedTransformsAgree_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("8") << 8;
        QTest::newRow("4096") << 4096;
    }
    void plannedTransformsAgree()
    {
        QFETCH(int, length);
        std::vector<double> real(static_cast<size_t>(length));
        std::vector<std::complex<double>> full(static_cast<size_t>(length));
        quint32 seed = 5;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1664525U + 1013904223U;
            // The top 24 bits divided by 2^24 lie in [0, 1), so samples run from -0.5 to just
            // under 0.5; 8388608 gives exactly 0.
            real[size_t(i)] = double(seed >> 8) / double(1 << 24) - 0.5;
            full[size_t(i)] = real[size_t(i)];
        }
        // Copied before fftInPlace() overwrites full, so both transforms start from the same
        // signal.
        std::vector<std::complex<double>> planned = full;
        fftInPlace(full);
        FftPlan(size_t(length)).forward(planned.data());
        // A real signal's spectrum mirrors itself, so bins 0 to length / 2 hold all of it: 5 for 8
        // samples, 2049 for 4096.
        std::vector<std::complex<double>> half(static_cast<size_t>(length) / 2 + 1);
        RealFftPlan(size_t(length)).forward(real.data(), half.data());
        for (int k = 0; k <= length / 2; ++k) {
            QVERIFY(std::abs(planned[size_t(k)] - full[size_t(k)]) < 1e-9);
            QVERIFY(std::abs(half[size_t(k)] - full[size_t(k)]) < 1e-9);
        }
    }
    void kWeightingOfAThousandHertz()
    {
        // The K-weighting lifts 1 kHz by about 0.69 dB, which the -0.691 of the loudness takes back.
        KWeighting k;
        double in = 0, out = 0;
        for (int i = 0; i < 48000; ++i) {
            const double x = std::sin(2 * std::numbers::pi * 1000.0 * i / 48000.0);
            const double y = k.run(x);
            // The first 4800 samples, 0.1 s, let the filter settle and are not counted; the 43200
            // left are 900 whole periods of 48 samples.
            if (i >= 4800) {
                in += x * x;
                out += y * y;
            }
        }
        QVERIFY(std::abs(10 * std::log10(out / in) - 0.691) < 0.02);
        QVERIFY(std::abs(powerOfLoudness(loudnessOfPower(0.01)) - 0.01) < 1e-12);
        // Without a floor, 1e-12 would come to about -120.7; the expected answer is -99 instead.
        QCOMPARE(loudnessOfPower(1e-12), -99.0);
        QCOMPARE(luma709(255, 255, 255), 255.0 * (0.2126 + 0.7152 + 0.0722));
    }
};

QTEST_GUILESS_MAIN(TestSignalMath)
#include "tst_signalmath.moc"
