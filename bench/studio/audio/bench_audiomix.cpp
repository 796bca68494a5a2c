// What the mixing pass costs: 16 processed channels into the programme, both
// buses and a 5.1 master, as a share of one core in real time.
#include "bench/support/benchsupport.h"
#include "studio/audio/audiocapture.h"

#include "common/voicepresets.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

static void BM_MixSixteenProcessedChannels(benchmark::State &state)
{
    constexpr int kChannels = 16;
    constexpr int kBlock = 1024;
    AudioCapture a;
    a.setFreeRunning(false);
    a.setSurroundLayout(6);
    const int programme = a.openMix();
    const int surround = a.openMix();
    QStringList ids;
    for (int c = 0; c < kChannels; ++c) {
        const QString id = QStringLiteral("video:%1").arg(c);
        ids.append(id);
        // Voices with the full clean-up and dynamics chain and a graphic band.
        AudioFxSettings fx = voicePresets().at(1 + c % 9).settings;
        auto bands = fx.graphic();
        bands[size_t(c % 10)] = 3;
        fx.setGraphic(bands.data());
        a.setVoiceSettings(id, fx);
        a.setRoute(id, 7);
        a.setGain(id, -6, false);
        SurroundPan pan;
        pan.x = std::sin(c);
        pan.y = std::cos(c);
        a.setSurroundPan(id, pan);
    }
    std::vector<float> tone(size_t(kBlock) * 2), out(size_t(kBlock) * 6);
    double phase = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i, phase += 0.05)
            tone[size_t(i) * 2] = tone[size_t(i) * 2 + 1] = float(0.3 * std::sin(phase));
        for (const QString &id : ids)
            a.feedSource(id, tone.data(), kBlock, 2, 48000);
        a.readMix(programme, out.data(), kBlock);
        a.renderBus(0, out.data(), kBlock);
        a.renderBus(1, out.data(), kBlock);
        a.readSurroundMix(surround, out.data(), kBlock);
        frames += kBlock;
    }
    // Work time over sound time, in per cent of one core.
    state.counters["core_percent"] = benchmark::Counter(double(state.iterations()) * kBlock / 48000.0 / 100.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_MixSixteenProcessedChannels)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
