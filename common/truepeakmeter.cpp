#include "common/truepeakmeter.h"
#include "common/vectorforms.h"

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
// a Kaiser window (beta 5) keeping them flat to three quarters of the band.
// The fine reading's is eight times as long (beta 7), flat to about 0.47 of
// the rate. Each phase is scaled to unity gain by the caller.
double designedTap(int factor, int taps, double beta, double cut, int p, int k)
{
    const int length = factor * taps;
    const double n = p + double(factor) * k;
    const double t = cut * (n - (length - 1) / 2.0) / factor;
    const double sinc = std::abs(t) < 1e-9 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    const double x = (n - (length - 1) / 2.0) / (length / 2.0);
    return sinc * std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1 - x * x))) / std::cyl_bessel_i(0.0, beta);
}

constexpr double kAnnexBeta = 5.0;
constexpr double kFineBeta = 7.0;
constexpr double kAnnexCut = 1.0;
constexpr double kFineCut = 1.0;
// The fine reading runs around every sample the Annex reads within 2 dB of
// the fine peak so far: the Annex reads full-band sound at most about 1.7 dB
// under it.
constexpr float kFineGate = 0.79F;

// The filter of `factor` phases of `taps` taps, tap k of every phase side by
// side, the oldest sample's tap first; tap(p, k) in the Annex's order.
template <class Tap>
std::vector<float> polyphase(int factor, int taps, Tap tap)
{
    std::vector<float> filter(size_t(factor) * size_t(taps), 0.0F);
    for (int p = 0; p < factor; ++p)
        for (int k = 0; k < taps; ++k)
            filter[size_t(taps - 1 - k) * size_t(factor) + size_t(p)] = tap(p, k);
    return filter;
}

std::vector<float> designedFilter(int factor, int taps, double beta, double cut)
{
    // Each tap worked out once: summed again for every tap, the long
    // filter's Bessel functions cost more than a minute of the sound it reads.
    std::vector<double> designed(size_t(factor) * size_t(taps));
    std::vector<double> sums(size_t(factor), 0.0);
    for (int p = 0; p < factor; ++p)
        for (int k = 0; k < taps; ++k) {
            const double tap = designedTap(factor, taps, beta, cut, p, k);
            designed[size_t(p) * size_t(taps) + size_t(k)] = tap;
            sums[size_t(p)] += tap;
        }
    return polyphase(factor, taps, [&](int p, int k) {
        return float(designed[size_t(p) * size_t(taps) + size_t(k)] / sums[size_t(p)]);
    });
}

// Sixteen, eight and four floats: one AVX-512, AVX or SSE register.
using Sixteen = float __attribute__((vector_size(64)));
using Eight = float __attribute__((vector_size(32)));

// The fine reading's points for the window's samples (oldest first), in
// vectors of V: the same sums, lane for lane and in the same order, for
// every width, so every processor reads the same peak. A vector wider than
// the processor's registers is not split into them but passed through
// memory at every tap, at a tenth of the pace.
template <class V, int T>
[[gnu::always_inline]] inline float sixteenPoints(const float *h, const float *window)
{
    constexpr int kWidth = int(sizeof(V) / sizeof(float));
    constexpr int kParts = 16 / kWidth;
    V even[kParts] = {}, odd[kParts] = {};
    for (int k = 0; k < T; k += 2)
        for (int r = 0; r < kParts; ++r) {
            V ha, hb;
            std::memcpy(&ha, h + k * 16 + r * kWidth, sizeof ha);
            std::memcpy(&hb, h + (k + 1) * 16 + r * kWidth, sizeof hb);
            even[r] += ha * window[k];
            odd[r] += hb * window[k + 1];
        }
    float most = 0.0F;
    for (int r = 0; r < kParts; ++r) {
        const V v = even[r] + odd[r];
        for (int l = 0; l < kWidth; ++l)
            most = std::max(most, std::fabs(v[l]));
    }
    return most;
}

__attribute__((target("avx512f"))) float finePointsWidest(const float *h, const float *window)
{
    return sixteenPoints<Sixteen, TruePeakMeter::kFineTaps>(h, window);
}

__attribute__((target("avx2"))) float finePointsWide(const float *h, const float *window)
{
    return sixteenPoints<Eight, TruePeakMeter::kFineTaps>(h, window);
}

float finePointsNarrow(const float *h, const float *window)
{
    return sixteenPoints<Quad, TruePeakMeter::kFineTaps>(h, window);
}

static_assert(TruePeakMeter::kFineFactor == 16, "the fine reading takes sixteen points a sample");

thread_local int t_mostLanes = 16;

float finePoints(const float *h, const float *window)
{
    static const int widest = vectorforms::avx512() ? 16 : vectorforms::avx2() ? 8 : 4;
    const int lanes = std::min(widest, t_mostLanes);
    return lanes == 16 ? finePointsWidest(h, window)
        : lanes == 8   ? finePointsWide(h, window)
                       : finePointsNarrow(h, window);
}

} // namespace

TruePeakMeter::LanesAtMost::LanesAtMost(int lanes)
    : m_was(t_mostLanes)
{
    t_mostLanes = lanes;
}

TruePeakMeter::LanesAtMost::~LanesAtMost()
{
    t_mostLanes = m_was;
}

TruePeakMeter::TruePeakMeter(int channels, int rate, bool fine)
    : m_fine(fine)
{
    setFormat(channels, rate);
}

void TruePeakMeter::setFine(bool on)
{
    m_fine = on;
    setFormat(channels(), m_rate);
}

void TruePeakMeter::setFormat(int channels, int rate)
{
    const int n = std::clamp(channels, 0, kMaxChannels);
    m_rate = rate;
    m_factor = factorFor(rate);
    m_filter = m_factor == 4 ? polyphase(4, kTaps, annexTap) : designedFilter(m_factor, kTaps, kAnnexBeta, kAnnexCut);
    m_history.assign(size_t(n) * 2 * kTaps, 0.0F);
    m_positions.assign(size_t(n), 0);
    m_peaks.assign(size_t(n), 0.0F);
    if (m_fine && m_fineFilter.empty())
        m_fineFilter = designedFilter(kFineFactor, kFineTaps, kFineBeta, kFineCut);
    m_fineHistory.assign(m_fine ? size_t(n) * 2 * kFineTaps : 0, 0.0F);
    m_finePositions.assign(m_fine ? size_t(n) : 0, 0);
    m_fineWait.assign(m_fine ? size_t(n) : 0, 0);
    m_fineLeft.assign(m_fine ? size_t(n) : 0, 0);
    m_finePeaks.assign(m_fine ? size_t(n) : 0, 0.0F);
}

void TruePeakMeter::reset()
{
    std::fill(m_history.begin(), m_history.end(), 0.0F);
    std::fill(m_positions.begin(), m_positions.end(), 0);
    std::fill(m_fineHistory.begin(), m_fineHistory.end(), 0.0F);
    std::fill(m_finePositions.begin(), m_finePositions.end(), 0);
    std::fill(m_fineWait.begin(), m_fineWait.end(), 0);
    std::fill(m_fineLeft.begin(), m_fineLeft.end(), 0);
    clearPeaks();
}

void TruePeakMeter::clearPeaks()
{
    std::fill(m_peaks.begin(), m_peaks.end(), 0.0F);
    std::fill(m_finePeaks.begin(), m_finePeaks.end(), 0.0F);
}

float TruePeakMeter::finePeak(int channel) const
{
    return m_fine ? std::max(m_finePeaks[size_t(channel)], m_peaks[size_t(channel)]) : 0.0F;
}

double TruePeakMeter::ceilingDb(int channel) const
{
    // Sixteen points a sample miss up to 0.04 dB of a crest near half the rate.
    constexpr double kGridDb = 0.05;
    constexpr double kSpreadPerDb = 0.3;
    constexpr double kMostSpreadDb = 0.4;
    const float fine = finePeak(channel);
    if (fine <= 1e-6F)
        return -100.0;
    const double fineDb = 20.0 * std::log10(double(fine));
    const double annexDb = 20.0 * std::log10(std::max(double(peak(channel)), 1e-6));
    return fineDb + std::clamp(kGridDb + kSpreadPerDb * (fineDb - annexDb), 0.0, kMostSpreadDb);
}

double TruePeakMeter::ceilingDb() const
{
    double most = -100.0;
    for (int c = 0; c < channels(); ++c)
        most = std::max(most, ceilingDb(c));
    return most;
}

float TruePeakMeter::finePeak() const
{
    float most = 0;
    for (int c = 0; c < channels(); ++c)
        most = std::max(most, finePeak(c));
    return most;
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

void TruePeakMeter::flush()
{
    for (int c = 0; c < channels(); ++c)
        for (int i = 0; i < (m_fine ? kFineTaps : kTaps); ++i)
            run(c, 0.0F);
}

template <int F, int T>
float TruePeakMeter::step(const float *filter, float *history, int &pos, float x)
{
    // Not a number or infinite would stay in the history for a filter's span and hide every peak.
    if (!std::isfinite(x))
        x = 0.0F;
    history[pos] = x;
    history[pos + T] = x;
    const float *window = history + pos + 1; // the last T, oldest first
    pos = pos + 1 == T ? 0 : pos + 1;
    // Four phases to a register, each tap's coefficients times the sample
    // at once; the even and the odd taps are summed apart so the two sums
    // need not wait for each other.
    constexpr int kLanes = F / 4;
    const float *h = filter;
    Quad even[kLanes] = {}, odd[kLanes] = {};
    for (int k = 0; k < T; k += 2) {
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

void TruePeakMeter::runFine(int channel, float x, float annex)
{
    const size_t c = size_t(channel);
    float *history = m_fineHistory.data() + c * 2 * kFineTaps;
    int &pos = m_finePositions[c];
    float &peak = m_finePeaks[c];
    // The samples still to wait and then to read finely (one window that
    // only grows), counted from the next sample.
    int &wait = m_fineWait[c];
    int &left = m_fineLeft[c];
    if (!std::isfinite(x))
        x = 0.0F;
    history[pos] = x;
    history[pos + kFineTaps] = x;
    pos = pos + 1 == kFineTaps ? 0 : pos + 1;
    if (wait == 0 && left > 0) {
        --left;
        // The last kFineTaps samples, oldest first.
        peak = std::max({peak, std::fabs(x), finePoints(m_fineFilter.data(), history + pos)});
    } else {
        wait = std::max(wait - 1, 0);
    }
    if (annex < peak * kFineGate)
        return;
    // The Annex read the points around the sample half its span back; the
    // fine points around it come half the fine span later: read those, and
    // a few samples either side.
    constexpr int kMargin = 4;
    constexpr int kAhead = kFineTaps / 2 - kTaps / 2 - 1 - kMargin;
    constexpr int kLength = 2 * kMargin + 1;
    if (left == 0) {
        wait = kAhead;
        left = kLength;
    } else {
        left = std::max(wait + left, kAhead + kLength) - wait;
    }
}

template <int F>
float TruePeakMeter::runAs(int channel, float x)
{
    const float most = step<F, kTaps>(m_filter.data(), m_history.data() + size_t(channel) * 2 * kTaps,
                                      m_positions[size_t(channel)], x);
    float &peak = m_peaks[size_t(channel)];
    peak = std::max(peak, most);
    if (m_fine)
        runFine(channel, x, most);
    return most;
}

template <int F>
void TruePeakMeter::pushAs(const float *frames, int count)
{
    const int n = channels();
    const float *filter = m_filter.data();
    for (int c = 0; c < n; ++c) {
        float *history = m_history.data() + size_t(c) * 2 * kTaps;
        int pos = m_positions[size_t(c)];
        float peak = m_peaks[size_t(c)];
        for (int f = 0; f < count; ++f) {
            const float x = frames[size_t(f) * size_t(n) + size_t(c)];
            const float most = step<F, kTaps>(filter, history, pos, x);
            peak = std::max(peak, most);
            if (m_fine)
                runFine(c, x, most);
        }
        m_positions[size_t(c)] = pos;
        m_peaks[size_t(c)] = peak;
    }
}
