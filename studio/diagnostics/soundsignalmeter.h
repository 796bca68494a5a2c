#pragma once

#include "common/signalmath.h"
#include "common/truepeakmeter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <utility>
#include <vector>

// A speaker layout: channel names in frame order and their loudness weights.
struct SpeakerLayout
{
    QString name;
    QStringList channels;
    std::vector<double> weights;
};
// Stereo, 5.1, 7.1 and 7.1.4, in that order; the index is the stored one.
QList<SpeakerLayout> speakerLayoutChannels();

enum class SoundFaultKind { Clipping, Silence, Dropout, FlattenedPeaks, OutOfPhase, DcOffset };
constexpr int kSoundFaultKinds = 6;

struct SoundFault
{
    qint64 timeMs = 0; // since the measurement began
    int kind = 0;      // a SoundFaultKind
    QString where;
};

// Per-block loudness kept as a fine histogram (0.01 LU bins with their power
// sums), so the gated integrated loudness and the loudness range cost the
// same after a minute and after a day.
class LoudnessHistogram
{
public:
    static constexpr double kFloorLufs = -70.0;
    static constexpr double kTopLufs = 30.0;
    static constexpr double kBinLu = 0.01;

    void clear();
    // A block's power; at or below the -70 LUFS gate it is not kept.
    void add(double power);
    qint64 count() const { return m_count; }
    // The mean of the kept powers strictly above a relative gate that lies
    // `belowLu` under the loudness of all kept powers; -99 without any.
    double gatedLoudness(double belowLu) const;
    // EBU Tech 3342: 95th less 10th percentile of the loudness above the -20 LU gate.
    double range() const;

private:
    int binOf(double lufs) const;
    double gate(double belowLu) const;

    std::vector<qint64> m_counts;
    std::vector<double> m_powers;
    qint64 m_count = 0;
    double m_sum = 0;
};

// Measures one multichannel sound signal at 48 kHz: loudness (momentary,
// short-term, integrated and range), true and sample peak, RMS, six fault
// detectors, a stereo phase cloud and a third-octave spectrum. GUI thread.
class SoundSignalMeter
{
public:
    static constexpr int kRate = 48000;
    static constexpr int kBlock = 4800;
    static constexpr int kMaxChannels = 16;
    static constexpr int kBands = 31;
    static constexpr int kMaxFaults = 1000;

    struct Reading
    {
        float peak = 0;
        float rms = 0;
        float truePeak = 0;
    };

    SoundSignalMeter();

    void setLayout(const SpeakerLayout &layout);
    void reset();
    // Interleaved frames of exactly channels() samples each.
    void feed(const float *frames, int count);
    std::vector<Reading> readMeters();

    double integratedLufs() const;
    double loudnessRange() const;
    double truePeakMaxDb() const;
    // What a delivery limit keeps under since the reset (TruePeakMeter::ceilingDb).
    double ceilingPeakMaxDb() const;
    double samplePeakMaxDb() const;
    double dcOffsetDb() const;
    std::vector<std::pair<double, double>> phasePoints() const;
    QList<SoundFault> takeFaults();

    int channels() const { return int(m_states.size()); }
    const SpeakerLayout &layout() const { return m_layout; }
    double momentary() const { return m_momentary; }
    double shortTerm() const { return m_shortTerm; }
    double momentaryMax() const { return m_momentaryMax; }
    double shortTermMax() const { return m_shortTermMax; }
    double phase() const { return m_phase; }
    double phaseLowest() const { return m_phaseLowest; }
    qint64 samples() const { return m_samples; }
    qint64 silenceMs() const { return m_silenceMs; }
    const std::array<int, kSoundFaultKinds> &faultCounts() const { return m_faultCounts; }
    const std::array<float, kBands> &bands() const { return m_bands; }

private:
    struct ChannelState
    {
        KWeighting weighting;
        double kEnergy = 0;
        float samplePeak = 0;
        double energy = 0;
        int count = 0;
        float samplePeakMax = 0;
        float truePeakMax = 0;
        double dcSum = 0;
        double dcLevel = 0;
        int clipRun = 0;
        float previous = 0;
        int flatRun = 0;
    };
    void closeBlock();
    void updateSpectrum();
    void addFault(SoundFaultKind kind, const QString &where);
    QString channelName(int i) const;

    SpeakerLayout m_layout;
    std::vector<ChannelState> m_states;
    TruePeakMeter m_truePeaks;
    // The finer reading of the largest peak since the reset, which a
    // delivery limit obeys (cleared only by reset, so it runs near the peak only).
    TruePeakMeter m_ceilingPeaks{2, 48000, true};
    int m_blockSamples = 0;
    std::deque<double> m_blocks;
    LoudnessHistogram m_momentaryPowers;
    LoudnessHistogram m_shortTermPowers;
    double m_momentary = -99, m_shortTerm = -99, m_momentaryMax = -99, m_shortTermMax = -99;
    double m_sumLR = 0, m_sumLL = 0, m_sumRR = 0;
    double m_phase = 1, m_phaseLowest = 1;
    qint64 m_samples = 0;
    qint64 m_silenceMs = 0;
    bool m_silenceReported = false;
    int m_zeroRun = 0;
    double m_levelBeforeZero = 0, m_level = 0;
    int m_phaseLowBlocks = 0;
    bool m_dcReported = false;
    std::vector<float> m_mono;
    std::array<float, kBands> m_bands{};
    std::deque<std::pair<double, double>> m_phasePoints;
    QList<SoundFault> m_faults;
    std::array<int, kSoundFaultKinds> m_faultCounts{};
    std::array<qint64, kSoundFaultKinds> m_lastFaultMs{};
    // Kept to spare an allocation a block.
    RealFftPlan m_fftPlan{4096};
    std::vector<double> m_window;
    std::vector<double> m_windowed;
    std::vector<std::complex<double>> m_fft;
};
