/*
 * Filters each stereo frame in two stages, sums the squared output of both channels, and turns
 * every 4800 frames into one block power. A ring of the last 30 powers serves the momentary and
 * short-term readings, while means of four blocks collect in a growing list for the integrated
 * value. Peaks take a separate path through the true-peak meter and the optional resampling
 * readers.
 */
#include "editor/audio/loudnessmeter.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kBlockFrames = 4800; // 100 ms
constexpr int kRing = 30;
constexpr double kNone = -100.0;

// The floor also keeps log10 away from zero. A power of 0.01 gives -20 - 0.691 = -20.691.
double loudnessOf(double power)
{
    return power <= 1e-12 ? kNone : 10.0 * std::log10(power) - 0.691;
}

} // namespace

LoudnessMeter::LoudnessMeter()
    : m_stage1{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585},
      m_stage2{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621}
{
}

// A fresh object has no resampling readers, so readResampledPeak() must be called again after a
// reset.
void LoudnessMeter::reset()
{
    *this = LoudnessMeter();
}

void LoudnessMeter::push(const float *samples, int frames)
{
    if (frames <= 0)
        return;
    m_truePeaks.push(samples, frames);
    truePeak = std::max(truePeak, m_truePeaks.peak());
    for (ResampledPeak *r : {m_soxr.get(), m_own.get()})
        if (r)
            r->push(samples, frames);
    for (int i = 0; i < frames; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            const float in = samples[2 * i + ch];
            const double x = in;
            double *s = m_state1[ch];
            const double y1 = m_stage1.b0 * x + s[0];
            // s[0] must be updated before s[1], because it takes in the old s[1].
            s[0] = m_stage1.b1 * x - m_stage1.a1 * y1 + s[1];
            s[1] = m_stage1.b2 * x - m_stage1.a2 * y1;
            double *u = m_state2[ch];
            const double y2 = m_stage2.b0 * y1 + u[0];
            u[0] = m_stage2.b1 * y1 - m_stage2.a1 * y2 + u[1];
            u[1] = m_stage2.b2 * y1 - m_stage2.a2 * y2;
            m_energy += y2 * y2;
            samplePeak = std::max(samplePeak, std::fabs(in));
        }
        if (++m_count == kBlockFrames) {
            m_blockPower[m_writeIndex] = m_energy / kBlockFrames;
            m_writeIndex = (m_writeIndex + 1) % kRing;
            m_energy = 0;
            m_count = 0;
            m_filled = std::min(m_filled + 1, kRing);
            // From the fourth block on, each 100 ms step adds a 400 ms mean that shares three
            // blocks with the one before.
            if (m_filled >= 4)
                m_gatingBlocks.push_back(meanOfLast(4));
        }
    }
}

void LoudnessMeter::finish()
{
    m_truePeaks.flush();
    truePeak = std::max(truePeak, m_truePeaks.peak());
    for (ResampledPeak *r : {m_soxr.get(), m_own.get()})
        if (r)
            r->finish();
}

void LoudnessMeter::readResampledPeak()
{
    m_soxr = std::make_unique<ResampledPeak>(2, 48000, ResampledPeak::Way::Soxr16);
    m_own = std::make_unique<ResampledPeak>(2, 48000, ResampledPeak::Way::Own192k);
}

double LoudnessMeter::ceilingDb() const
{
    double most = m_truePeaks.ceilingDb();
    for (const ResampledPeak *r : {m_soxr.get(), m_own.get()})
        if (r)
            most = std::max(most, r->ceilingDb());
    return most;
}

double LoudnessMeter::meanOfLast(int blocks) const
{
    const int n = std::min(blocks, m_filled);
    double sum = 0;
    // m_writeIndex is the next slot to write, so i = 1 is the newest block; with index 1, i = 2
    // gives (1 - 2 + 30) % 30 = 29.
    for (int i = 1; i <= n; ++i)
        sum += m_blockPower[(m_writeIndex - i + kRing) % kRing];
    return n > 0 ? sum / n : 0;
}

double LoudnessMeter::momentary() const
{
    return m_filled > 0 ? loudnessOf(meanOfLast(4)) : kNone;
}

double LoudnessMeter::shortTerm() const
{
    if (m_filled == 0)
        return kNone;
    double sum = 0;
    for (int i = 0; i < m_filled; ++i)
        sum += m_blockPower[i];
    return loudnessOf(sum / m_filled);
}

double LoudnessMeter::integrated() const
{
    const auto passesAbsolute = [](double p) { return p > 1e-12 && loudnessOf(p) > -70.0; };
    double sum = 0;
    int n = 0;
    for (double p : m_gatingBlocks)
        if (passesAbsolute(p)) {
            sum += p;
            ++n;
        }
    if (n == 0)
        return kNone;
    // The second gate sits 10 below the mean of the blocks that passed the first: a mean of -20
    // drops blocks at -30 or lower.
    const double relative = loudnessOf(sum / n) - 10.0;
    sum = 0;
    n = 0;
    for (double p : m_gatingBlocks)
        if (passesAbsolute(p) && loudnessOf(p) > relative) {
            sum += p;
            ++n;
        }
    return n > 0 ? loudnessOf(sum / n) : kNone;
}

double amplitudeToDb(float amplitude)
{
    return amplitude <= 1e-6f ? kNone : 20.0 * double(std::log10(amplitude));
}

double LoudnessReport::normaliseGain(double targetLufs, double ceilingDbtp) const
{
    if (!measured)
        return 0;
    double g = targetLufs - integratedLufs;
    const double peak = std::max(truePeakDbtp, ceilingPeakDbtp);
    // Target -14, measured -20 and peak -3 ask for +6, but a ceiling of -1 allows only +2.
    if (peak + g > ceilingDbtp)
        g = ceilingDbtp - peak;
    return g;
}

} // namespace editor
