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

// A float WAV of the frames, written by ffmpeg.
bool writeFloatWav(const QString &path, const std::vector<float> &frames, int channels, int rate);

// ebur128's true peak of a file (its summary's "Peak:", dBFS to one
// decimal); NaN when unread.
double ebur128TruePeak(const QString &file);

} // namespace testsupport
