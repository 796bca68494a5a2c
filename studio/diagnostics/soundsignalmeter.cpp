/*
 * Measures a sound signal as it streams in and notes faults on the way. feed runs each sample
 * through the channel states and closes a block every 4800 frames, whatever the size of the pieces
 * it is given; closeBlock then derives loudness, phase, silence and DC offset and refreshes the
 * spectrum. Block powers go into two LoudnessHistogram objects, from which the integrated loudness
 * and the range are computed when asked for. readMeters ends a reading interval and folds its
 * peaks into the lasting maxima, so each call changes what the next one returns. A layout must be
 * set before feed does anything, and setting one discards all measurements.
 */
#include "studio/diagnostics/soundsignalmeter.h"
#include "common/unittexts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kClip = 0.999F;
constexpr int kMaxPhasePoints = 1200;
constexpr int kSpectrumFrames = 4096;
// The mono buffer grows to 8192 samples and is then cut to its newest 4096, so the costly move to
// the front is rare. What is kept must not be less than kSpectrumFrames.
constexpr size_t kMonoKeep = 4096;
constexpr size_t kMonoMost = 8192;
constexpr double kAbsoluteGate = -70.0;

// Three bands make an octave: band 0 is 20 Hz, band 3 is 40 Hz and band 30 is 20480 Hz.
double thirdOctaveCentre(int band)
{
    return 20.0 * std::pow(2.0, band / 3.0);
}

double db(double linear)
{
    // The floor matches the threshold, as 20 * log10(1e-7) = -140, and it keeps zero away from the
    // logarithm.
    return linear > 1e-7 ? 20.0 * std::log10(linear) : -140.0;
}

} // namespace

QList<SpeakerLayout> speakerLayoutChannels()
{
    // Names and weights go by the same index, which is also the channel's place in a frame. Weight
    // 0 keeps the LFE out of the loudness, and 1.41 raises the surround channels.
    const auto names = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); };
    return {
        {QStringLiteral("Stereo"), names("L R"), {1, 1}},
        {QStringLiteral("5.1"), names("L R C LFE Ls Rs"), {1, 1, 1, 0, 1.41, 1.41}},
        {QStringLiteral("7.1"), names("L R C LFE Lrs Rrs Lss Rss"), {1, 1, 1, 0, 1, 1, 1.41, 1.41}},
        {QStringLiteral("7.1.4"), names("L R C LFE Lrs Rrs Lss Rss Ltf Rtf Ltr Rtr"),
         {1, 1, 1, 0, 1, 1, 1.41, 1.41, 1, 1, 1, 1}},
    };
}

// -- the loudness histogram --

void LoudnessHistogram::clear()
{
    // 100 LU in steps of 0.01 make 10000 bins, plus one for the top value itself. Rounding guards
    // against a quotient just under the whole number.
    const size_t bins = size_t(std::lround((kTopLufs - kFloorLufs) / kBinLu)) + 1;
    m_counts.assign(bins, 0);
    m_powers.assign(bins, 0.0);
    m_count = 0;
    m_sum = 0;
}

int LoudnessHistogram::binOf(double lufs) const
{
    // -22.995 LUFS falls in bin 4700. Values outside the scale go to the first or last bin; the
    // bins must exist already, which add and the early returns of the readers ensure.
    const int bin = int(std::floor((lufs - kFloorLufs) / kBinLu));
    return std::clamp(bin, 0, int(m_counts.size()) - 1);
}

void LoudnessHistogram::add(double power)
{
    if (m_counts.empty())
        clear();
    // Written as a negation so that NaN is turned away as well; one NaN in the sums would spoil
    // every later result.
    if (!(power > powerOfLoudness(kAbsoluteGate)))
        return;
    const int bin = binOf(loudnessOfPower(power));
    ++m_counts[size_t(bin)];
    m_powers[size_t(bin)] += power;
    ++m_count;
    m_sum += power;
}

double LoudnessHistogram::gate(double belowLu) const
{
    // m_count must not be zero here; both callers return before that. A mean loudness of -20 with
    // belowLu 10 puts the gate at -30.
    return loudnessOfPower(m_sum / double(m_count)) - belowLu;
}

double LoudnessHistogram::gatedLoudness(double belowLu) const
{
    if (m_count == 0)
        return -99;
    // Bins wholly above the gate count whole; the bin holding it by its middle.
    const double gateLufs = gate(belowLu);
    // The gate can lie below the lowest bin, and then all bins count. Otherwise a gate of -30.004
    // falls in bin 3999, whose middle is -30.005, so that bin is left out and the sum starts with
    // bin 4000.
    const int from = gateLufs < kFloorLufs ? 0 : binOf(gateLufs);
    double sum = 0;
    qint64 n = 0;
    for (size_t b = size_t(from); b < m_counts.size(); ++b) {
        if (m_counts[b] == 0)
            continue;
        if (int(b) == from && kFloorLufs + (double(b) + 0.5) * kBinLu <= gateLufs)
            continue;
        sum += m_powers[b];
        n += m_counts[b];
    }
    return n > 0 ? loudnessOfPower(sum / double(n)) : -99;
}

double LoudnessHistogram::range() const
{
    if (m_count < 2)
        return 0;
    const double gateLufs = gate(20.0);
    const int from = gateLufs < kFloorLufs ? 0 : binOf(gateLufs);
    const auto kept = [&](size_t b) {
        return int(b) != from || kFloorLufs + (double(b) + 0.5) * kBinLu > gateLufs;
    };
    qint64 n = 0;
    for (size_t b = size_t(from); b < m_counts.size(); ++b)
        if (kept(b))
            n += m_counts[b];
    if (n < 2)
        return 0;
    // Zero-based ranks, rounded to the nearest: 101 blocks give ranks 95 and 10, two blocks give 1
    // and 0.
    const qint64 hi = std::min(qint64(0.95 * double(n - 1) + 0.5), n - 1);
    const qint64 lo = std::min(qint64(0.10 * double(n - 1) + 0.5), n - 1);
    double loValue = 0, hiValue = 0;
    qint64 seen = 0;
    for (size_t b = size_t(from); b < m_counts.size(); ++b) {
        if (!kept(b) || m_counts[b] == 0)
            continue;
        // The bin holds the ranks from `seen` to `next` - 1. As lo is never above hi, loValue is
        // set by the time the loop breaks at hi.
        const qint64 next = seen + m_counts[b];
        // The mean loudness of the bin's blocks stands for each of them.
        const double value = loudnessOfPower(m_powers[b] / double(m_counts[b]));
        if (lo >= seen && lo < next)
            loValue = value;
        if (hi >= seen && hi < next) {
            hiValue = value;
            break;
        }
        seen = next;
    }
    return hiValue - loValue;
}

// -- the meter --

SoundSignalMeter::SoundSignalMeter()
{
    m_fft.resize(kSpectrumFrames / 2 + 1);
    m_windowed.resize(kSpectrumFrames);
    m_window.resize(kSpectrumFrames);
    // A Hann window: it fades both ends to zero, so that cutting the signal into pieces does not
    // smear tones over the spectrum.
    for (int i = 0; i < kSpectrumFrames; ++i)
        m_window[size_t(i)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (kSpectrumFrames - 1));
    reset();
}

void SoundSignalMeter::setLayout(const SpeakerLayout &layout)
{
    m_layout = layout;
    reset();
}

void SoundSignalMeter::reset()
{
    // The channel count is set first, as both peak meters take their format from it and channels()
    // reports it. Channels past kMaxChannels get no state.
    m_states.assign(size_t(std::min<qsizetype>(m_layout.channels.size(), kMaxChannels)), ChannelState{});
    m_truePeaks.setFormat(int(m_states.size()), kRate);
    m_ceilingPeaks.setFormat(int(m_states.size()), kRate);
    m_blockSamples = 0;
    m_blocks.clear();
    m_momentaryPowers.clear();
    m_shortTermPowers.clear();
    m_momentary = m_shortTerm = m_momentaryMax = m_shortTermMax = -99;
    m_sumLR = m_sumLL = m_sumRR = 0;
    m_phase = m_phaseLowest = 1;
    m_samples = 0;
    m_silenceMs = 0;
    m_silenceReported = false;
    m_zeroRun = 0;
    m_levelBeforeZero = m_level = 0;
    m_phaseLowBlocks = 0;
    m_dcReported = false;
    m_mono.clear();
    // The buffer reaches kMonoMost + 1 samples before feed trims it, so this size spares
    // reallocations while feeding.
    m_mono.reserve(kMonoMost + 1);
    m_bands.fill(-100);
    m_phasePoints.clear();
    m_faults.clear();
    m_faultCounts.fill(0);
    // -1 means that no fault of the kind has been noted yet, so one at time 0 gets through.
    m_lastFaultMs.fill(-1);
}

QString SoundSignalMeter::channelName(int i) const
{
    return m_layout.channels.value(i);
}

void SoundSignalMeter::addFault(SoundFaultKind kind, const QString &where)
{
    const qint64 now = m_samples * 1000 / kRate;
    qint64 &last = m_lastFaultMs[size_t(kind)];
    // One fault of a kind per half second, across all channels: after one at 1000 ms another at
    // 1300 ms is neither listed nor counted, while one at 1500 ms is. When two channels clip
    // together, the first to report gives its name.
    if (last >= 0 && now - last < 500)
        return;
    last = now;
    ++m_faultCounts[size_t(kind)];
    m_faults.append({now, int(kind), where});
    // The oldest faults go first; m_faultCounts still includes them.
    while (m_faults.size() > kMaxFaults)
        m_faults.removeFirst();
}

void SoundSignalMeter::feed(const float *frames, int count)
{
    const int n = channels();
    if (n == 0 || count <= 0)
        return;
    m_truePeaks.push(frames, count);
    m_ceilingPeaks.push(frames, count);
    for (int f = 0; f < count; ++f) {
        const float *frame = frames + size_t(f) * size_t(n);
        bool silent = true;
        double frameEnergy = 0;
        double monoSum = 0;
        for (int i = 0; i < n; ++i) {
            const float raw = frame[i];
            if (raw != 0.0F) // NaN too: not silent
                silent = false;
            // A sample that is not a number or infinite would poison the filters until a reset.
            const float x = std::isfinite(raw) ? raw : 0.0F;
            ChannelState &s = m_states[size_t(i)];
            // The filter carries state from sample to sample, so it must run exactly once per
            // sample and in order.
            const double y = s.weighting.run(x);
            s.kEnergy += y * y;
            const float ax = std::fabs(x);
            s.samplePeak = std::max(s.samplePeak, ax);
            s.energy += double(x) * x;
            ++s.count;
            s.dcSum += x;
            frameEnergy += double(x) * x;
            monoSum += x;

            if (ax >= kClip) {
                // Testing for equality reports a run once, at its third sample, however long it
                // lasts.
                if (++s.clipRun == 3)
                    addFault(SoundFaultKind::Clipping, channelName(i));
            } else {
                s.clipRun = 0;
            }
            // Four repeats, that is five equal samples in a row, count as flattened. Levels from
            // kClip up are left to the clipping test, and quiet steady values are ignored.
            if (ax > 0.3F && ax < kClip && x == s.previous) {
                if (++s.flatRun == 4)
                    addFault(SoundFaultKind::FlattenedPeaks, channelName(i));
            } else {
                s.flatRun = 0;
            }
            s.previous = x;
        }
        if (n >= 2) {
            const double l = std::isfinite(frame[0]) ? frame[0] : 0.0;
            const double r = std::isfinite(frame[1]) ? frame[1] : 0.0;
            m_sumLR += l * r;
            m_sumLL += l * l;
            m_sumRR += r * r;
            // Every fourth frame gives a point, so the 1200 points kept cover the last 100 ms.
            if (m_samples % 4 == 0) {
                // The pair is turned by 45 degrees: equal channels lie on the vertical axis,
                // opposite ones on the horizontal. l = r = 0.5 gives (0, 0.707).
                m_phasePoints.emplace_back((r - l) * 0.7071, (r + l) * 0.7071);
                if (m_phasePoints.size() > kMaxPhasePoints)
                    m_phasePoints.pop_front();
            }
        }
        m_level = 0.005 * (frameEnergy / n) + 0.995 * m_level;
        if (silent) {
            // The level is remembered as the zeros begin, because m_level decays during the gap
            // and would no longer tell whether there was sound before it.
            if (m_zeroRun == 0)
                m_levelBeforeZero = m_level;
            ++m_zeroRun;
        } else {
            // Decided when sound returns: a gap of 0.5 to 200 ms after a mean power above -40 dB
            // is a dropout. 480 zero frames are reported as 10 ms.
            if (m_zeroRun >= 24 && m_zeroRun <= 9600 && m_levelBeforeZero > 0.0001)
                addFault(SoundFaultKind::Dropout, QStringLiteral("%1 ms").arg(qint64(m_zeroRun) * 1000 / kRate));
            m_zeroRun = 0;
        }
        m_mono.push_back(float(monoSum / n));
        if (m_mono.size() > kMonoMost) // the spectrum reads the newest 4096
            m_mono.erase(m_mono.begin(), m_mono.end() - qsizetype(kMonoKeep));
        // Counted after the checks, so a fault carries the time at which its frame starts.
        ++m_samples;
        if (++m_blockSamples == kBlock)
            closeBlock();
    }
}

void SoundSignalMeter::closeBlock()
{
    double power = 0;
    double dcMost = 0;
    for (size_t i = 0; i < m_states.size(); ++i) {
        ChannelState &s = m_states[i];
        power += (i < m_layout.weights.size() ? m_layout.weights[i] : 1.0) * s.kEnergy / kBlock;
        s.kEnergy = 0;
        // Smoothing keeps low tones from passing as an offset. A steady 0.02 gives 0.004, 0.0072,
        // 0.0098 and 0.0118, so it passes the -40 dB limit (0.01) with the fourth block.
        s.dcLevel = 0.2 * (s.dcSum / kBlock) + 0.8 * s.dcLevel;
        s.dcSum = 0;
        dcMost = std::max(dcMost, std::abs(s.dcLevel));
    }
    m_blockSamples = 0;
    m_blocks.push_back(power);
    if (m_blocks.size() > 30)
        m_blocks.pop_front();
    // Four blocks make the 400 ms momentary window and thirty the 3 s short-term one; both move on
    // by 100 ms, so successive windows overlap.
    if (m_blocks.size() >= 4) {
        double sum = 0;
        for (size_t i = m_blocks.size() - 4; i < m_blocks.size(); ++i)
            sum += m_blocks[i];
        const double m = sum / 4;
        m_momentary = loudnessOfPower(m);
        m_momentaryMax = std::max(m_momentaryMax, m_momentary);
        m_momentaryPowers.add(m);
    }
    if (m_blocks.size() == 30) {
        double sum = 0;
        for (double b : m_blocks)
            sum += b;
        const double s = sum / 30;
        m_shortTerm = loudnessOfPower(s);
        m_shortTermMax = std::max(m_shortTermMax, m_shortTerm);
        m_shortTermPowers.add(s);
    }
    // m_momentary starts at -99, so the first blocks after a reset count as silence until four are
    // there. A silence is reported once, after 20 blocks.
    if (m_momentary < -60) {
        m_silenceMs += 100;
        if (m_silenceMs >= 2000 && !m_silenceReported) {
            m_silenceReported = true;
            addFault(SoundFaultKind::Silence, {});
        }
    } else {
        m_silenceMs = 0;
        m_silenceReported = false;
    }
    // Correlation is not defined when a channel is silent; such a block leaves the phase and its
    // run of low blocks as they were.
    if (m_sumLL > 1e-6 && m_sumRR > 1e-6) {
        const double c = m_sumLR / std::sqrt(m_sumLL * m_sumRR);
        m_phase = 0.4 * c + 0.6 * m_phase;
        m_phaseLowest = std::min(m_phaseLowest, m_phase);
        // The smoothing delays this: a fully inverted signal takes m_phase from 1 to 0.2, -0.28
        // and -0.57, so the tenth low block is the twelfth in all.
        if (m_phase < -0.3) {
            if (++m_phaseLowBlocks == 10)
                addFault(SoundFaultKind::OutOfPhase, figureText(m_phase, 2));
        } else {
            m_phaseLowBlocks = 0;
        }
    }
    m_sumLR = m_sumLL = m_sumRR = 0;
    if (!m_dcReported && dcMost > 1e-7 && 20.0 * std::log10(dcMost) > -40.0) {
        m_dcReported = true;
        addFault(SoundFaultKind::DcOffset, QStringLiteral("%1 dBFS").arg(figureText(dcOffsetDb(), 0)));
    }
    updateSpectrum();
}

void SoundSignalMeter::updateSpectrum()
{
    if (m_mono.size() < size_t(kSpectrumFrames))
        return;
    const float *newest = m_mono.data() + (m_mono.size() - kSpectrumFrames);
    double windowSum = 0;
    for (int i = 0; i < kSpectrumFrames; ++i) {
        const double w = m_window[size_t(i)];
        windowSum += w;
        m_windowed[size_t(i)] = w * newest[i];
    }
    m_fftPlan.forward(m_windowed.data(), m_fft.data());
    // Dividing by the window's sum makes up for the level it takes away; the 2 adds the half of a
    // real signal that lies at negative frequencies.
    const double scale = 2.0 / windowSum;
    const double sixth = std::pow(2.0, 1.0 / 6.0);
    for (int j = 0; j < kBands; ++j) {
        const double fc = thirdOctaveCentre(j);
        // The band reaches a sixth of an octave to either side of its centre. Band 17 (1016 Hz)
        // covers bins 77 to 97; band 0 is narrower than a bin and gets bin 1, so no band is empty
        // and bin 0, the DC part, stays out.
        const int lo = std::max(1, int(fc / sixth * kSpectrumFrames / kRate));
        const int hi = std::clamp(int(fc * sixth * kSpectrumFrames / kRate), lo, kSpectrumFrames / 2 - 1);
        double p = 0;
        for (int k = lo; k <= hi; ++k)
            p += std::norm(scale * m_fft[size_t(k)]);
        const double level = p > 1e-14 ? 10.0 * std::log10(p) : -140.0;
        // Bars rise at once but fall by at most 3 dB a block: from -20 into silence they go to
        // -23, then -26.
        m_bands[size_t(j)] = float(std::max(double(m_bands[size_t(j)]) - 3.0, level));
    }
}

std::vector<SoundSignalMeter::Reading> SoundSignalMeter::readMeters()
{
    std::vector<Reading> out;
    out.reserve(m_states.size());
    for (size_t i = 0; i < m_states.size(); ++i) {
        ChannelState &s = m_states[i];
        const float truePeak = m_truePeaks.peak(int(i));
        out.push_back({s.samplePeak, s.count > 0 ? float(std::sqrt(s.energy / s.count)) : 0.0F, truePeak});
        // The maxima must take over the interval's peaks before these are cleared, or the peaks
        // would be lost to the totals.
        s.samplePeakMax = std::max(s.samplePeakMax, s.samplePeak);
        s.truePeakMax = std::max(s.truePeakMax, truePeak);
        s.samplePeak = 0;
        s.energy = 0;
        s.count = 0;
    }
    m_truePeaks.clearPeaks();
    return out;
}

double SoundSignalMeter::integratedLufs() const
{
    return m_momentaryPowers.gatedLoudness(10.0);
}

double SoundSignalMeter::loudnessRange() const
{
    return m_shortTermPowers.range();
}

double SoundSignalMeter::truePeakMaxDb() const
{
    float most = 0;
    // Includes the peak of the interval not yet read by readMeters, so the result does not depend
    // on when that was last called.
    for (size_t i = 0; i < m_states.size(); ++i)
        most = std::max({most, m_truePeaks.peak(int(i)), m_states[i].truePeakMax, m_ceilingPeaks.finePeak(int(i))});
    return db(most);
}

double SoundSignalMeter::ceilingPeakMaxDb() const
{
    return std::max(truePeakMaxDb(), m_ceilingPeaks.ceilingDb());
}

double SoundSignalMeter::samplePeakMaxDb() const
{
    float most = 0;
    for (const ChannelState &s : m_states)
        most = std::max({most, s.samplePeak, s.samplePeakMax});
    return db(most);
}

double SoundSignalMeter::dcOffsetDb() const
{
    double most = 0;
    for (const ChannelState &s : m_states)
        most = std::max(most, std::abs(s.dcLevel));
    return db(most);
}

std::vector<std::pair<double, double>> SoundSignalMeter::phasePoints() const
{
    return {m_phasePoints.cbegin(), m_phasePoints.cend()};
}

QList<SoundFault> SoundSignalMeter::takeFaults()
{
    // The swap hands the list over and leaves m_faults empty, so each fault is delivered once; the
    // counts stay.
    QList<SoundFault> out;
    out.swap(m_faults);
    return out;
}
