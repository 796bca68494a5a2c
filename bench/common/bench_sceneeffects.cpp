// Scene colour correction on a 1080p picture, and how the band runner scales.
#include "common/bands.h"
#include "common/sceneeffects.h"

#include "bench/support/benchmedia.h"

#include <benchmark/benchmark.h>

namespace {

QImage frame()
{
    return benchsupport::stripePatternPicture();
}

// Argument 0 leaves the effects at their defaults, argument 1 sets nine of them, so the two rows
// show the cost of the call itself and of real work.
void BM_SceneEffects(benchmark::State &state)
{
    const QImage source = frame();
    SceneEffects fx;
    if (state.range(0) == 1) {
        fx.brightness = 10;
        fx.contrast = 15;
        fx.saturation = 20;
        fx.temperature = -10;
        fx.vignette = 40;
        fx.hue = 25;
        fx.lift = {0.05, 0, -0.05};
        fx.gamma = {0, 0.1, 0};
        fx.gain = {1.1, 1, 0.9};
    }
    // Not reset between runs: what apply leaves in img is the input of the next run.
    QImage img = source;
    for (auto _ : state) {
        EffectsEngine::apply(img, fx);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetLabel(state.range(0) ? "every effect" : "neutral");
}

// The same per-pixel work on 1..16 bands, to show the runner's scaling.
void BM_BandScaling(benchmark::State &state)
{
    QImage img = frame();
    const int count = int(state.range(0));
    for (auto _ : state) {
        // bits() detaches a shared picture, so it is called here, before the bands start; inside
        // them the rows are reached through the raw pointer alone.
        uchar *bits = img.bits();
        const qsizetype stride = img.bytesPerLine();
        bands::run(img.height(), count, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
                for (int x = 0; x < 1920; ++x) {
                    const quint32 p = row[x];
                    // The weights add up to 256, so the shift by 8 keeps white at 255: 255 * 256
                    // >> 8.
                    const quint32 g = (((p >> 16) & 255) * 77 + ((p >> 8) & 255) * 150 + (p & 255) * 29) >> 8;
                    // Blue becomes three parts grey and one part old blue: grey 100 and blue 200
                    // give (300 + 200) >> 2 = 125.
                    row[x] = 0xff000000u | g << 16 | g << 8 | ((g * 3 + (p & 255)) >> 2);
                }
            }
        });
    }
    state.SetLabel(std::to_string(count) + " bands");
}

} // namespace

BENCHMARK(BM_SceneEffects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BandScaling)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
