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
//
// The Annex's short filter reads full-band sound (clipped noise, hard edges)
// up to about 1 dB under its band-limited peak, which other meters find. With
// the fine reading on, a second reading interpolates sixteen times with a
// windowed sinc eight times as long: the peak a delivery ceiling obeys. It
// runs only near the loudest points so far, so it costs little once a
// programme's peak is known.
class TruePeakMeter
{
public:
    static constexpr int kTaps = 12; // a phase's taps
    static constexpr int kFineTaps = 96;
    static constexpr int kFineFactor = 16;
    static constexpr int kMaxChannels = 16;

    explicit TruePeakMeter(int channels = 2, int rate = 48000, bool fine = false);
    // Clears the history and the peaks; allocates, so not in a hot path.
    void setFormat(int channels, int rate);
    // Turns the fine reading on or off; clears as setFormat does.
    void setFine(bool on);
    bool fine() const { return m_fine; }
    void reset();

    // Interleaved frames of channels() samples each.
    void push(const float *frames, int count);
    // One sample of one channel: the largest magnitude of it and the points
    // interpolated up to it, also kept in peak(channel).
    float run(int channel, float x);
    // Runs silence through every channel's filters, so that the points
    // around the last samples count too: at the end of a measurement.
    void flush();

    // Linear, the largest since the last reset or clearPeaks.
    float peak(int channel) const { return m_peaks[std::size_t(channel)]; }
    float peak() const;
    // Linear, by the fine reading (0 while it is off), never under peak().
    float finePeak(int channel) const;
    float finePeak() const;
    // dB, what a delivery ceiling keeps under: the fine peak, raised by what
    // its sixteen points can miss of a crest (0.05 dB) and by how far long
    // reconstructions of such sound still disagree about it. They agree on
    // tones; the more of a peak lies between the Annex's points (clipped
    // full-band sound), the less they do: 0.3 dB for each dB the fine reading
    // finds over the Annex's, at most 0.4 dB in all. -100 without sound.
    double ceilingDb(int channel) const;
    double ceilingDb() const;
    void clearPeaks();

    // While it lives, the fine reading on this thread takes its points in
    // vectors of at most `lanes` floats (16, 8 or 4), as a processor without
    // the wider registers does: every width reads the same peak.
    class LanesAtMost
    {
    public:
        explicit LanesAtMost(int lanes);
        ~LanesAtMost();
        LanesAtMost(const LanesAtMost &) = delete;
        LanesAtMost &operator=(const LanesAtMost &) = delete;

    private:
        int m_was;
    };

    int channels() const { return int(m_peaks.size()); }
    int rate() const { return m_rate; }
    int oversampling() const { return m_factor; }

private:
    // One sample into a channel's history of T samples: the largest magnitude
    // of it and the F points the filter finds.
    template <int F, int T>
    static float step(const float *filter, float *history, int &pos, float x);
    template <int F>
    float runAs(int channel, float x);
    template <int F>
    void pushAs(const float *frames, int count);
    // The fine reading of one sample whose Annex reading is annex.
    void runFine(int channel, float x, float annex);

    int m_rate = 0;
    int m_factor = 4;
    bool m_fine = false;
    // Tap k of every phase side by side, the oldest sample's tap first.
    std::vector<float> m_filter;
    // Per channel the last kTaps samples, twice, so the newest lie in a row.
    std::vector<float> m_history;
    std::vector<int> m_positions;
    std::vector<float> m_peaks;
    // The same for the fine reading, with the samples it still owes points to.
    std::vector<float> m_fineFilter;
    std::vector<float> m_fineHistory;
    std::vector<int> m_finePositions;
    std::vector<int> m_fineWait;
    std::vector<int> m_fineLeft;
    std::vector<float> m_finePeaks;
};
