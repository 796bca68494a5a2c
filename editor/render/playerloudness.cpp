/*
 * Turns interleaved stereo samples into loudness and peak figures. Each push filters the samples,
 * sums their energy into 100 ms blocks and keeps the latest block means in a ring, which the short
 * readings average. Means over four blocks also pile up in a list that the integrated reading
 * gates anew on each call. Filter, sums and peak carry over between pushes until a reset.
 */
#include "editor/render/playerloudness.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kBlockFrames = 4800; // 100 ms
constexpr double kSilence = -100.0;

double lufs(double meanSquare)
{
    // Zero energy is caught here because its logarithm would be minus infinity.
    return meanSquare > 0 ? 10.0 * std::log10(meanSquare) - 0.691 : kSilence;
}
} // namespace

LoudnessMeter::LoudnessMeter()
{
    reset();
}

void LoudnessMeter::reset()
{
    m_weighting = {};
    m_energy = 0;
    m_count = 0;
    m_ring.fill(0);
    m_filled = 0;
    m_writeIndex = 0;
    m_gatingBlocks.clear();
    m_truePeak = 0;
    m_history.fill(0);
}

void LoudnessMeter::push(const float *samples, int frames)
{
    for (int i = 0; i < frames; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            const double x = samples[2 * i + ch];
            const double k = m_weighting[size_t(ch)].run(x);
            // Both channels add to one sum that is later divided by frames, not samples, so their
            // powers add.
            m_energy += k * k;
            // Cubic (Catmull-Rom) between the two middle samples of the last four.
            const float p0 = m_history[size_t(ch)], p1 = m_history[size_t(2 + ch)], p2 = m_history[size_t(4 + ch)];
            const float p3 = float(x);
            m_history[size_t(ch)] = p1;
            m_history[size_t(2 + ch)] = p2;
            m_history[size_t(4 + ch)] = p3;
            m_truePeak = std::max(m_truePeak, std::fabs(p3));
            for (const float t : {0.25f, 0.5f, 0.75f}) {
                // Samples 0, 1, 1, 0 give 1.125 at t = 0.5, a peak no single sample shows.
                const float v = 0.5f * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t
                                        + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
                m_truePeak = std::max(m_truePeak, std::fabs(v));
            }
        }
        if (++m_count == kBlockFrames) {
            m_ring[size_t(m_writeIndex)] = m_energy / kBlockFrames;
            m_writeIndex = (m_writeIndex + 1) % int(m_ring.size());
            m_filled = std::min(m_filled + 1, int(m_ring.size()));
            m_energy = 0;
            m_count = 0;
            // Gating blocks span 400 ms and start 100 ms apart, so neighbours share three ring
            // entries.
            if (m_filled >= 4)
                m_gatingBlocks.push_back(meanOfLast(4));
        }
    }
}

double LoudnessMeter::meanOfLast(int blocks) const
{
    const int n = std::min(blocks, m_filled);
    double sum = 0;
    // The write index points past the newest entry; adding the size keeps the remainder from going
    // negative.
    for (int i = 1; i <= n; ++i)
        sum += m_ring[size_t((m_writeIndex - i + int(m_ring.size())) % int(m_ring.size()))];
    return n > 0 ? sum / n : 0;
}

double LoudnessMeter::momentary() const
{
    return m_filled > 0 ? lufs(meanOfLast(4)) : kSilence;
}

double LoudnessMeter::shortTerm() const
{
    return m_filled > 0 ? lufs(meanOfLast(30)) : kSilence;
}

double LoudnessMeter::integrated() const
{
    double sum = 0;
    int n = 0;
    for (double e : m_gatingBlocks) {
        if (lufs(e) > -70.0) {
            sum += e;
            ++n;
        }
    }
    if (n == 0)
        return kSilence;
    // Blocks at -20 and -60 average about -23, so the gate is -33 and only the first counts.
    const double relative = lufs(sum / n) - 10.0;
    sum = 0;
    n = 0;
    for (double e : m_gatingBlocks) {
        if (lufs(e) > -70.0 && lufs(e) > relative) {
            sum += e;
            ++n;
        }
    }
    return n > 0 ? lufs(sum / n) : kSilence;
}

double amplitudeToDb(float x)
{
    return x <= 0.000001f ? kSilence : 20.0 * std::log10(double(x));
}
