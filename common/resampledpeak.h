#pragma once

#include "common/avholders.h"

#include <vector>

// The peak of interleaved float sound reconstructed more densely by one of
// FFmpeg's resamplers, as programs that read peaks reconstruct it: soxr at
// its highest precision sixteen times as densely (the sharpest there is,
// which finds what short interpolators miss of full-band sound), or
// FFmpeg's own at 192 kHz (as its loudness meter reads a true peak, whose
// ringing where sound starts or stops at once, as a file does after the
// silence before its first sample, rises over the others'). Allocates as
// it goes: for measuring, not for a hot path. One thread at a time.
class ResampledPeak
{
public:
    enum class Way { Soxr16, Own192k };
    static constexpr int kSoxrFactor = 16;
    static constexpr double kSoxrPrecisionBits = 28;
    static constexpr int kOwnRate = 192000;

    ResampledPeak(int channels, int rate, Way way);
    ~ResampledPeak();
    ResampledPeak(const ResampledPeak &) = delete;
    ResampledPeak &operator=(const ResampledPeak &) = delete;

    // False when this FFmpeg cannot resample so (peak() then stays 0).
    bool ok() const { return bool(m_swr); }
    void push(const float *frames, int count);
    // Runs the resampler's tail out: at the end of the sound.
    void finish();
    // Linear, the largest magnitude found.
    float peak() const { return m_peak; }
    // dB, what a delivery ceiling keeps under by this reading: the peak
    // raised by what its points can miss of a crest between them (0.05 dB);
    // -100 without sound.
    double ceilingDb() const;

private:
    void convert(const float *frames, int count);

    int m_channels = 0;
    av::Swr m_swr;
    std::vector<float> m_out;
    float m_peak = 0;
};
