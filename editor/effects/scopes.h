#pragma once

// The measuring half of the scopes: traces of a picture (waveform, parade,
// vectorscope, histogram), the broadcast-safe verdict and the out-of-gamut
// marking, and the sound measures (correlation, spectrum, loudness texts).
// The scopes panel paints these; nothing here draws widgets.

#include "common/signalmath.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <complex>
#include <vector>

namespace editor {

enum class ScopeMode { Waveform, Parade, Vectorscope, Histogram, Goniometer, Spectrum, Loudness };

// The list entries of the scope choice, in mode order.
QStringList scopeModeNames();

// Widest picture the scopes measure; wider frames are scaled down first.
constexpr int kScopeWidth = 360;
// Least time between two measured frames.
constexpr int kScopeIntervalMs = 80;
// Share of out-of-gamut pixels, in percent, from which a picture is not broadcast safe.
constexpr double kUnsafeShare = 0.05;

// Transparent but for opaque white where the (scaled) frame is out of gamut.
QImage gamutOverlay(const QImage &frame, QSize size);
// The luma waveform or RGB parade trace, premultiplied ARGB of size.
QImage waveformImage(const QImage &picture, QSize size, bool parade);
// The vectorscope trace, side x side premultiplied ARGB.
QImage vectorscopeImage(const QImage &picture, int side);

struct Histogram
{
    std::array<std::array<int, 256>, 4> counts{}; // red, green, blue, luma
    int peak = 1;                                 // largest count of bins 1..254, at least 1
};
Histogram histogram(const QImage &picture);

struct GamutVerdict
{
    double share = 0; // percent of the visible pixels out of gamut
    bool safe = true;
    QString text;
    QColor color;
};
GamutVerdict broadcastVerdict(const QImage &picture);

using ::fftInPlace;
// Left-right correlation of interleaved stereo samples; 0 without signal on both.
double stereoCorrelation(const std::vector<float> &samples);
// The spectrum curve: n + 1 points (n = max(10, points)), each 0 (0 dB) .. 1 (-90 dB), over
// 20 Hz .. 20 kHz on a log scale; empty with fewer than 4096 stereo frames.
std::vector<double> spectrumLevels(const std::vector<float> &samples, int sampleRate, int points);
// "—" for no value (-99 or less), else the value with one decimal and the unit.
QString loudnessText(double value, const QString &unit);
// The colour a loudness figure reads in; invalid for the text colour.
QColor integratedColor(double lufs);
QColor truePeakColor(double dbtp);

// What the scopes panel is fed: the latest picture (at most 360 wide, at
// most one every 80 ms), the recent sound and the loudness figures.
class ScopeFeed
{
public:
    // Takes a shown frame unless one was taken less than 80 ms ago; true when taken.
    bool takeFrame(const QImage &frame);
    const QImage &picture() const { return m_picture; }
    const GamutVerdict &verdict() const { return m_verdict; }

    void setAudio(const std::vector<float> &samples, int rate);
    const std::vector<float> &samples() const { return m_samples; }
    int sampleRate() const { return m_rate; }
    double correlation() const { return m_correlation; }

    void setLoudness(double momentary, double shortTerm, double integrated, double truePeak);
    std::array<double, 4> loudness() const { return m_loudness; }

private:
    QElapsedTimer m_throttle;
    QImage m_picture;
    GamutVerdict m_verdict;
    std::vector<float> m_samples;
    int m_rate = 48000;
    double m_correlation = 0;
    std::array<double, 4> m_loudness{-100, -100, -100, -100};
};

} // namespace editor
