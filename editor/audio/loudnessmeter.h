#pragma once

#include "common/resampledpeak.h"
#include "common/truepeakmeter.h"

#include <memory>

#include <vector>

namespace editor {

// Loudness of 48 kHz interleaved stereo float in the manner of ITU-R BS.1770
// with the EBU R128 windows: momentary 400 ms, short-term 3 s, gated
// integrated. -100 means there is no value yet. One thread at a time.
class LoudnessMeter
{
public:
    LoudnessMeter();
    void reset();
    void push(const float *samples, int frames);
    // Counts the peaks between the last samples: at the end of the sound.
    void finish();
    double momentary() const;
    double shortTerm() const;
    double integrated() const;

    // Linear: the largest input sample, and the true peak (the largest of
    // the samples and the points oversampling finds between them).
    float samplePeak = 0;
    float truePeak = 0;
    // Also reads the peak both ways ResampledPeak does, for ceilingDb(); before the first push.
    void readResampledPeak();
    // dB, what a delivery ceiling keeps under: TruePeakMeter::ceilingDb, and
    // with readResampledPeak at least the resampled peaks.
    double ceilingDb() const;

private:
    struct Stage
    {
        double b0, b1, b2, a1, a2;
    };
    double meanOfLast(int blocks) const;

    Stage m_stage1;
    double m_state1[2][2] = {};
    Stage m_stage2;
    double m_state2[2][2] = {};
    double m_energy = 0;
    int m_count = 0;
    double m_blockPower[30] = {};
    int m_filled = 0;
    int m_writeIndex = 0;
    std::vector<double> m_gatingBlocks;
    TruePeakMeter m_truePeaks{2, 48000, true};
    std::unique_ptr<ResampledPeak> m_soxr;
    std::unique_ptr<ResampledPeak> m_own;
};

// dBTP, the true peak a normalised film keeps under, in the mix and after a
// lossy encoder.
constexpr double kDeliveryCeilingDbtp = -1.0;

// 20 log10 of the amplitude, or -100 at or below 1e-6.
double amplitudeToDb(float amplitude);

struct LoudnessReport
{
    double integratedLufs = -70;
    double truePeakDbtp = -100;
    double maxShortTermLufs = -70;
    bool measured = false;
    // The peak a ceiling obeys, read finer than the shown true peak; -100
    // when unread (then the true peak stands for it).
    double ceilingPeakDbtp = -100;

    // The gain to the target, or less when the peak would pass the ceiling
    // (the larger of the two peak readings); 0 when nothing was measured.
    double normaliseGain(double targetLufs, double ceilingDbtp) const;
};

} // namespace editor

using editor::amplitudeToDb;
using editor::LoudnessMeter;
