/*
 * Feeds made-up stereo sound to the 5.1 and 7.1 upmixers and checks single output channels.
 * Samples are interleaved, so channel c of frame i sits at i * channels + c. Each data row or
 * layout starts from a fresh state; the delay case passes one state through several calls, because
 * sound still waiting in a delay has to come out in a later block.
 */
#include "editor/audio/upmix.h"

#include <QTest>

#include <cmath>

using namespace editor;

namespace {

std::vector<float> stereoSine(double hz, int frames)
{
    std::vector<float> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        s[size_t(2 * i)] = s[size_t(2 * i + 1)] = float(std::sin(2 * M_PI * hz * i / 48000.0));
    return s;
}

// Here from counts frames, not samples, so a caller can leave out the time a filter takes to
// settle.
float channelPeak(const std::vector<float> &out, int channels, int channel, int from)
{
    float peak = 0;
    for (size_t i = size_t(from); i < out.size() / size_t(channels); ++i)
        peak = std::max(peak, std::fabs(out[i * size_t(channels) + size_t(channel)]));
    return peak;
}

} // namespace

class TstUpmix : public QObject
{
    Q_OBJECT

private slots:
    void lfe_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("tolerance");
        // The gains fit 1 / (1 + (hz / 120)^2): 40 Hz gives 1 / (1 + 1/9) = 0.90, 120 Hz gives
        // 0.50 and 2000 Hz gives 1 / 278.8 = 0.0036.
        QTest::newRow("40 Hz") << 40.0 << 0.90 << 0.01;
        QTest::newRow("120 Hz") << 120.0 << 0.50 << 0.01;
        QTest::newRow("2 kHz") << 2000.0 << 0.0036 << 0.0003;
    }

    void lfe()
    {
        QFETCH(double, hz);
        QFETCH(double, gain);
        QFETCH(double, tolerance);
        const int frames = 48000 * 2;
        const std::vector<float> mix = stereoSine(hz, frames);
        std::vector<float> out(size_t(frames) * 6);
        UpmixState state;
        upmix51(state, mix.data(), nullptr, out.data(), frames);
        // The sine peaks at 1, so the peak of channel 3 is the gain itself.
        const double got = channelPeak(out, 6, 3, 48000); // after the filters settle
        QVERIFY2(std::fabs(got - gain) < tolerance, qPrintable(QString::number(got)));
        // Without a stem the centre is silent and the fronts carry the mix.
        QCOMPARE(channelPeak(out, 6, 2, 0), 0.0f);
        QCOMPARE(out[size_t(6 * 100)], mix[200]);
    }

    void dialogueOnly()
    {
        const int frames = 4000;
        const std::vector<float> mix = stereoSine(1000, frames);
        // The mix is passed as its own dialogue stem, so nothing is left over for the fronts and
        // surrounds.
        for (int layout : {6, 8}) {
            std::vector<float> out(size_t(frames) * size_t(layout));
            UpmixState state;
            if (layout == 6)
                upmix51(state, mix.data(), mix.data(), out.data(), frames);
            else
                upmix71(state, mix.data(), mix.data(), out.data(), frames);
            // QCOMPARE allows floats a relative error, which is nil around zero: these channels
            // must be exactly silent.
            for (int ch : {0, 1, 4, 5})
                QCOMPARE(channelPeak(out, layout, ch, 0), 0.0f);
            if (layout == 8) {
                QCOMPARE(channelPeak(out, layout, 6, 0), 0.0f);
                QCOMPARE(channelPeak(out, layout, 7, 0), 0.0f);
            }
            // Left and right are equal, so the centre reaches 1.414 at the sine's peak. Clipping
            // it to 1 would fail here.
            for (int i = 0; i < frames; ++i)
                QCOMPARE(out[size_t(i * layout + 2)], (mix[size_t(2 * i)] + mix[size_t(2 * i + 1)]) * 0.70710677f);
        }
    }

    void delays_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("delay");
        QTest::addColumn<float>("level");
        // Delays are in frames; at 48 kHz, 576 is 12 ms, 960 is 20 ms and 480 is 10 ms.
        QTest::newRow("5.1 front") << 6 << 0 << 0 << 1.0f;
        QTest::newRow("5.1 surround") << 6 << 4 << 576 << 0.5f;
        QTest::newRow("7.1 back") << 8 << 4 << 960 << 0.4f;
        QTest::newRow("7.1 side") << 8 << 6 << 480 << 0.5f;
    }

    void delays()
    {
        // A click in the mix, fed in blocks of 1000: the delays run on across blocks.
        QFETCH(int, layout);
        QFETCH(int, channel);
        QFETCH(int, delay);
        QFETCH(float, level);
        const int frames = 3000, click = 990; // 10 frames before the end of the first block
        std::vector<float> mix(size_t(frames) * 2, 0.0f);
        // The click is in the left channel only, and the rows read left-hand outputs.
        mix[size_t(2 * click)] = 1.0f;
        std::vector<float> out(size_t(frames) * size_t(layout));
        UpmixState state;
        for (int at = 0; at < frames; at += 1000) {
            if (layout == 6)
                upmix51(state, mix.data() + 2 * at, nullptr, out.data() + 6 * at, 1000);
            else
                upmix71(state, mix.data() + 2 * at, nullptr, out.data() + 8 * at, 1000);
        }
        for (int i = 0; i < frames; ++i) {
            // For the 5.1 surround the click comes out at 990 + 576 = 1566, in the second block;
            // every other frame must be zero.
            const float expected = i == click + delay ? level : 0.0f;
            QCOMPARE(out[size_t(i * layout + channel)], expected);
        }
    }

    void nothing()
    {
        UpmixState state;
        float out[6] = {7, 7, 7, 7, 7, 7};
        const float mix[2] = {1, 1};
        upmix51(state, mix, nullptr, out, 0);
        QCOMPARE(out[0], 7.0f);
    }
};

QTEST_GUILESS_MAIN(TstUpmix)
#include "tst_upmix.moc"
