#pragma once

// Signals whose peaks fall between their samples, for the true-peak meters
// to be read against ffmpeg's ebur128, and that reading.
#include <QString>

#include <vector>

namespace testsupport {

struct PeakSignal
{
    QString name;
    int rate = 48000;
    int channels = 1;
    std::vector<float> frames; // interleaved
};

// Sines at a quarter of the rate with their samples 45 degrees off the crest,
// sines near half the rate, a square wave and clipped noise, at 44.1 and
// 48 kHz, mono and stereo; each two seconds with 10 ms fades.
std::vector<PeakSignal> interSamplePeakSignals();

// Full-band sound, whose peaks a short interpolator reads low: sines near a
// quarter and near half the rate, white noise and drum hits driven into the
// clip, a square wave; at 44.1 and 48 kHz, stereo (the second channel at 0.8).
std::vector<PeakSignal> fullBandPeakSignals();

// Four seconds of short bursts of the signal (4 ms, five a second) over a
// quiet 1 kHz bed: quiet enough that normalising to -14 LUFS is held back
// by a -1 dBTP ceiling. Abrupt bursts are cut in and out from within the
// signal, past its own fade; the others rise and fall smoothly.
std::vector<float> peakBursts(const PeakSignal &signal, bool abrupt);

// A float WAV of the frames, written by ffmpeg.
bool writeFloatWav(const QString &path, const std::vector<float> &frames, int channels, int rate);

// ebur128's true peak of a file (its summary's "Peak:", dBFS to one
// decimal); NaN when unread.
double ebur128TruePeak(const QString &file);

// The peak of a file's sound read sixteen times oversampled by soxr
// (ffmpeg's aresample, then astats), dBFS; NaN when unread.
double soxr16TruePeak(const QString &file);

} // namespace testsupport
