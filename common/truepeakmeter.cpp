#include "common/truepeakmeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// BS.1770-4 Annex 2, table 1, phases 0 and 1; phases 2 and 3 are these reversed.
constexpr float kAnnexPhases[2][TruePeakMeter::kTaps] = {
    {0.0017089843750F, 0.0109863281250F, -0.0196533203125F, 0.0332031250000F, -0.0594482421875F, 0.1373291015625F,
     0.9721679687500F, -0.1022949218750F, 0.0476074218750F, -0.0266113281250F, 0.0148925781250F, -0.0083007812500F},
    {-0.0291748046875F, 0.0292968750000F, -0.0517578125000F, 0.0891113281250F, -0.1665039062500F, 0.4650878906250F,
     0.7797851562500F, -0.2003173828125F, 0.1015625000000F, -0.0582275390625F, 0.0330810546875F, -0.0189208984375F},
};

// Four floats in one register (GCC's and Clang's vector extension).
using Quad = float __attribute__((vector_size(16)));

Quad quadAt(const float *p)
{
    Quad q;
    std::memcpy(&q, p, sizeof q);
    return q;
}

// Four times 48 kHz: the density of the Annex's points.
constexpr int kDenseRate = 192000;

int factorFor(int rate)
{
    if (rate >= 44100)
        return 4;
    return rate * 8 >= kDenseRate * 9 / 10 ? 8 : 16;
}

// Phase p, tap k (in the Annex's order, newest sample first).
float annexTap(int p, int k)
{
    return p < 2 ? kAnnexPhases[p][k] : kAnnexPhases[3 - p][TruePeakMeter::kTaps - 1 - k];
}

// The Annex's phases fall an eighth, three eighths... of a sample after the
// taps; the finer filters for low rates are windowed sincs of the same span,
// a Kaiser window (beta 5) keeping them flat to three quarters of the band,
// each phase scaled to unity gain.
double designedTap(int factor, int p, int k)
{
    constexpr double kBeta = 5.0;
    const int length = factor * TruePeakMeter::kTaps;
    const double n = p + double(factor) * k;
    const double t = (n - (length - 1) / 2.0) / factor;
    const double sinc = std::abs(t) < 1e-9 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    const double x = (n - (length - 1) / 2.0) / (length / 2.0);
    return sinc * std::cyl_bessel_i(0.0, kBeta * std::sqrt(std::max(0.0, 1 - x * x))) / std::cyl_bessel_i(0.0, kBeta);
}

} // namespace

TruePeakMeter::TruePeakMeter(int channels, int rate)
{
    setFormat(channels, rate);
}

void TruePeakMeter::setFormat(int channels, int rate)
{
    const int n = std::clamp(channels, 0, kMaxChannels);
    m_rate = rate;
    m_factor = factorFor(rate);
    m_filter.assign(size_t(m_factor) * kTaps, 0.0F);
    for (int p = 0; p < m_factor; ++p) {
        double sum = 0;
        for (int k = 0; k < kTaps; ++k)
            sum += designedTap(m_factor, p, k);
        for (int k = 0; k < kTaps; ++k) {
            const float tap = m_factor == 4 ? annexTap(p, k) : float(designedTap(m_factor, p, k) / sum);
            m_filter[size_t(kTaps - 1 - k) * size_t(m_factor) + size_t(p)] = tap;
        }
    }
    m_history.assign(size_t(n) * 2 * kTaps, 0.0F);
    m_positions.assign(size_t(n), 0);
    m_peaks.assign(size_t(n), 0.0F);
}

void TruePeakMeter::reset()
{
    std::fill(m_history.begin(), m_history.end(), 0.0F);
    std::fill(m_positions.begin(), m_positions.end(), 0);
    clearPeaks();
}

void TruePeakMeter::clearPeaks()
{
    std::fill(m_peaks.begin(), m_peaks.end(), 0.0F);
}

float TruePeakMeter::peak() const
{
    float most = 0;
    for (const float p : m_peaks)
        most = std::max(most, p);
    return most;
}

void TruePeakMeter::push(const float *frames, int count)
{
    switch (m_factor) {
    case 4:
        pushAs<4>(frames, count);
        break;
    case 8:
        pushAs<8>(frames, count);
        break;
    default:
        pushAs<16>(frames, count);
        break;
    }
}

float TruePeakMeter::run(int channel, float x)
{
    switch (m_factor) {
    case 4:
        return runAs<4>(channel, x);
    case 8:
        return runAs<8>(channel, x);
    default:
        return runAs<16>(channel, x);
    }
}

template <int F>
float TruePeakMeter::step(float *history, int &pos, float x) const
{
    // Not a number or infinite would stay in the history for twelve samples and hide every peak.
    if (!std::isfinite(x))
        x = 0.0F;
    history[pos] = x;
    history[pos + kTaps] = x;
    const float *window = history + pos + 1; // the last twelve, oldest first
    pos = pos + 1 == kTaps ? 0 : pos + 1;
    // Four phases to a register, each tap's coefficients times the sample
    // at once; the even and the odd taps are summed apart so the two sums
    // need not wait for each other.
    constexpr int kLanes = F / 4;
    const float *h = m_filter.data();
    Quad even[kLanes] = {}, odd[kLanes] = {};
    for (int k = 0; k < kTaps; k += 2) {
        const Quad a = {window[k], window[k], window[k], window[k]};
        const Quad b = {window[k + 1], window[k + 1], window[k + 1], window[k + 1]};
        for (int l = 0; l < kLanes; ++l) {
            even[l] += quadAt(h + k * F + 4 * l) * a;
            odd[l] += quadAt(h + (k + 1) * F + 4 * l) * b;
        }
    }
    float most = std::fabs(x);
    for (int l = 0; l < kLanes; ++l) {
        const Quad v = even[l] + odd[l];
        most = std::max({most, std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2]), std::fabs(v[3])});
    }
    return most;
}

template <int F>
float TruePeakMeter::runAs(int channel, float x)
{
    const float most = step<F>(m_history.data() + size_t(channel) * 2 * kTaps, m_positions[size_t(channel)], x);
    float &peak = m_peaks[size_t(channel)];
    peak = std::max(peak, most);
    return most;
}

template <int F>
void TruePeakMeter::pushAs(const float *frames, int count)
{
    const int n = channels();
    for (int c = 0; c < n; ++c) {
        float *history = m_history.data() + size_t(c) * 2 * kTaps;
        int pos = m_positions[size_t(c)];
        float peak = m_peaks[size_t(c)];
        for (int f = 0; f < count; ++f)
            peak = std::max(peak, step<F>(history, pos, frames[size_t(f) * size_t(n) + size_t(c)]));
        m_positions[size_t(c)] = pos;
        m_peaks[size_t(c)] = peak;
    }
}
