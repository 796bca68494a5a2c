#pragma once

#include <cstddef>
#include <vector>

// The true peak of interleaved float sound in the manner of ITU-R BS.1770-4
// Annex 2: each sample is oversampled by the Annex's polyphase interpolator
// (four phases of twelve taps) and the largest magnitude of the sample and
// its interpolated points is kept. Below 44.1 kHz the signal is oversampled
// eight or sixteen times with a filter of the same form, so the points stay
// as dense as four times 48 kHz. The editor's loudness meter and the
// studio's sound meter both read their true peak here. One thread at a time.
class TruePeakMeter
{
public:
    static constexpr int kTaps = 12; // a phase's taps
    static constexpr int kMaxChannels = 16;

    explicit TruePeakMeter(int channels = 2, int rate = 48000);
    // Clears the history and the peaks; allocates, so not in a hot path.
    void setFormat(int channels, int rate);
    void reset();

    // Interleaved frames of channels() samples each.
    void push(const float *frames, int count);
    // One sample of one channel: the largest magnitude of it and the points
    // interpolated up to it, also kept in peak(channel).
    float run(int channel, float x);

    // Linear, the largest since the last reset or clearPeaks.
    float peak(int channel) const { return m_peaks[std::size_t(channel)]; }
    float peak() const;
    void clearPeaks();

    int channels() const { return int(m_peaks.size()); }
    int rate() const { return m_rate; }
    int oversampling() const { return m_factor; }

private:
    // One sample into a channel's history: the largest magnitude of it and its points.
    template <int F>
    float step(float *history, int &pos, float x) const;
    template <int F>
    float runAs(int channel, float x);
    template <int F>
    void pushAs(const float *frames, int count);

    int m_rate = 0;
    int m_factor = 4;
    // Tap k of every phase side by side, the oldest sample's tap first.
    std::vector<float> m_filter;
    // Per channel the last kTaps samples, twice, so the newest lie in a row.
    std::vector<float> m_history;
    std::vector<int> m_positions;
    std::vector<float> m_peaks;
};
