// What the true-peak meter costs a second of stereo sound at 48 kHz: the
// live meter's short reading, and the fine one a delivery ceiling obeys, on
// a steady tone (every sample near the peak, so the fine reading runs on
// nearly all of them) and on speech-like bursts.
#include "common/truepeakmeter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;

std::vector<float> sound(bool bursts)
{
    std::vector<float> s(size_t(kRate) * 2);
    for (size_t i = 0; i < size_t(kRate); ++i) {
        const double t = double(i) / kRate;
        const double level = bursts ? 0.2 + 0.8 * std::fabs(std::sin(std::numbers::pi * 3 * t)) : 1.0;
        s[2 * i] = s[2 * i + 1] = float(0.5 * level * std::sin(2 * std::numbers::pi * 440 * t));
    }
    return s;
}

void BM_TruePeakSecond(benchmark::State &state)
{
    const bool fine = state.range(0) != 0, bursts = state.range(1) != 0;
    const std::vector<float> s = sound(bursts);
    TruePeakMeter meter(2, kRate, fine);
    for (auto _ : state) {
        meter.reset();
        for (int at = 0; at < kRate; at += 1024)
            meter.push(s.data() + size_t(at) * 2, std::min(1024, kRate - at));
        benchmark::DoNotOptimize(meter.finePeak());
    }
    state.SetLabel(std::string(fine ? "fine" : "short") + (bursts ? ", bursts" : ", tone"));
}

} // namespace

BENCHMARK(BM_TruePeakSecond)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);
