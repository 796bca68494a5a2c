/*
 * Shifts the pitch of interleaved stereo sound in place and, at a strength above zero, pulls it
 * towards the nearest semitone. Each frame goes into a ring per channel, which two crossfaded taps
 * read at another speed. A mono copy averaged down by four feeds pitchDeviation, whose answer
 * steers correction. This state carries over between calls, so a stream's blocks must come in
 * order.
 */
#include "editor/render/soundmix.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {
// The correlation window plus the longest lag, 512 + 200, so that x[n + k] ends at index 711.
constexpr int kDeviationSpan = 712;
constexpr int kCorrelationSpan = 512;
constexpr int kMinLag = 12;  // 1000 Hz at 12 kHz
constexpr int kMaxLag = 200; // 60 Hz
constexpr int kAnalysisEvery = 1024;
constexpr double kPi = 3.14159265358979323846;
} // namespace

void Renderer::PitchState::process(float *samples, int frames)
{
    for (int i = 0; i < frames; ++i) {
        const float L = samples[2 * i], R = samples[2 * i + 1];
        bufferLeft[size_t(writeIndex)] = L;
        bufferRight[size_t(writeIndex)] = R;
        if (strength <= 0) {
            correction = 1.0;
        } else {
            decimationSum += (L + R) * 0.5f;
            if (++decimationCount == 4) {
                analysis[size_t(analysisIndex)] = decimationSum * 0.25f;
                analysisIndex = (analysisIndex + 1) % kAnalysisSize;
                decimationSum = 0;
                decimationCount = 0;
            }
            if (++analysisCounter == kAnalysisEvery) {
                analysisCounter = 0;
                const double d = pitchDeviation();
                const double target = std::pow(2.0, strength * (-d) / 100.0 / 1200.0);
                // Goes 35 % of the way per measurement, so the pitch glides. For 30 cents sharp at
                // strength 100 the target is 2^(-30/1200), about 0.983.
                correction += (target - correction) * 0.35;
            }
        }
        const double r = std::clamp(correction * ratio, 0.25, 4.0);
        // The delay changes by 1 - r samples a frame: at r = 2 it shrinks by one, so the taps read
        // at double speed.
        phase += (1.0 - r) / kSweep;
        phase -= std::floor(phase);
        const double p2 = phase + 0.5 - std::floor(phase + 0.5);
        // The two weights add up to 1, and each is zero where its own tap's delay wraps, which
        // hides the jump.
        const double w1 = std::pow(std::sin(kPi * phase), 2);
        const double w2 = std::pow(std::sin(kPi * p2), 2);
        const double w = writeIndex;
        const auto tap = [](const std::array<float, kRingSize> &ring, double at) {
            const int i0 = int(at) % kRingSize;
            const int i1 = (i0 + 1) % kRingSize;
            const double f = at - std::floor(at);
            return ring[size_t(i0)] + f * (ring[size_t(i1)] - ring[size_t(i0)]);
        };
        const double at1 = w - (phase * kSweep + 2) + kRingSize;
        const double at2 = w - (p2 * kSweep + 2) + kRingSize;
        samples[2 * i] = float(tap(bufferLeft, at2) * w2 + tap(bufferLeft, at1) * w1);
        samples[2 * i + 1] = float(tap(bufferRight, at2) * w2 + tap(bufferRight, at1) * w1);
        writeIndex = (writeIndex + 1) % kRingSize;
    }
}

double Renderer::PitchState::pitchDeviation() const
{
    float x[kDeviationSpan];
    double power = 0;
    for (int i = 0; i < kDeviationSpan; ++i) {
        x[i] = analysis[size_t((analysisIndex - kDeviationSpan + i + kAnalysisSize) % kAnalysisSize)];
        power += double(x[i]) * x[i];
    }
    if (power / kDeviationSpan < 1e-6)
        return 0;
    double rho[kMaxLag + 1] = {};
    double m = 0;
    for (int k = kMinLag; k <= kMaxLag; ++k) {
        double c = 0, e1 = 0, e2 = 0;
        for (int n = 0; n < kCorrelationSpan; ++n) {
            c += double(x[n] * x[n + k]);
            e1 += double(x[n] * x[n]);
            e2 += double(x[n + k] * x[n + k]);
        }
        rho[k] = (e1 > 0 && e2 > 0) ? c / std::sqrt(e1 * e2) : 0;
        m = std::max(m, rho[k]);
    }
    if (m < 0.75)
        return 0;
    int k = kMinLag;
    // Takes the first strong peak, not the highest: multiples of the period correlate about as
    // well and would read as a lower pitch.
    for (int j = kMinLag + 1; j < kMaxLag; ++j)
        if (rho[j] >= 0.9 * m && rho[j] >= rho[j - 1] && rho[j] >= rho[j + 1]) {
            k = j;
            break;
        }
    const double s = rho[k - 1] - 2 * rho[k] + rho[k + 1];
    const double delta = s != 0 ? 0.5 * (rho[k - 1] - rho[k + 1]) / s : 0.0;
    const double f = 12000.0 / (k + delta) * ratio;
    const double e = 1200.0 * std::log2(f / 440.0);
    // Lag 26 at ratio 1 is 461.5 Hz, 82.7 cents above 440, which gives -17.3.
    return e - 100.0 * std::round(e / 100.0);
}

} // namespace editor
