#include "tests/support/peaksignals.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace testsupport {

namespace {

constexpr double kSeconds = 2.0;
constexpr double kFadeSeconds = 0.01;

// Raised-cosine ends, so that no step at either end adds peaks of its own.
double fades(int i, int rate)
{
    const double t = std::min(double(i) / rate, kSeconds - double(i + 1) / rate) / kFadeSeconds;
    return t >= 1 ? 1.0 : t <= 0 ? 0.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * t);
}

// One waveform in every channel, the second channel (if any) at 0.8 of it so
// the channels' peaks differ.
PeakSignal signal(const QString &name, int rate, int channels, double (*wave)(double t, int i, int rate))
{
    PeakSignal s{name, rate, channels, {}};
    const int n = int(kSeconds * rate);
    s.frames.resize(size_t(n) * size_t(channels));
    for (int i = 0; i < n; ++i) {
        const double v = fades(i, rate) * wave(double(i) / rate, i, rate);
        for (int c = 0; c < channels; ++c)
            s.frames[size_t(i) * size_t(channels) + size_t(c)] = float(c == 0 ? v : 0.8 * v);
    }
    return s;
}

PeakSignal clippedNoise(const QString &name, int rate, int channels, unsigned seed)
{
    PeakSignal s{name, rate, channels, {}};
    std::mt19937 random(seed);
    std::normal_distribution<double> n(0, 2.0);
    const int frames = int(kSeconds * rate);
    s.frames.resize(size_t(frames) * size_t(channels));
    // Smoothed twice over four samples first, as programme sound carries
    // little near half the rate, then driven into the clip.
    double raw[4] = {}, once[4] = {};
    for (int i = 0; i < frames; ++i) {
        std::rotate(raw, raw + 1, raw + 4);
        raw[3] = n(random);
        std::rotate(once, once + 1, once + 4);
        once[3] = (raw[0] + raw[1] + raw[2] + raw[3]) / 4.0;
        const double v = (once[0] + once[1] + once[2] + once[3]) / 4.0;
        const double clipped = fades(i, rate) * std::clamp(v, -1.0, 1.0);
        for (int c = 0; c < channels; ++c)
            s.frames[size_t(i) * size_t(channels) + size_t(c)] = float(c == 0 ? clipped : 0.8 * clipped);
    }
    return s;
}

} // namespace

std::vector<PeakSignal> interSamplePeakSignals()
{
    using std::numbers::pi;
    return {
        // Samples at ±0.707 of a crest of 1: 0 dBTP over a sample peak of -3 dBFS.
        signal(QStringLiteral("fs/4 at 45 degrees, 48 kHz mono"), 48000, 1,
               [](double t, int, int rate) { return std::sin(2 * pi * rate / 4.0 * t + pi / 4); }),
        signal(QStringLiteral("fs/4 at 45 degrees, 44.1 kHz stereo"), 44100, 2,
               [](double t, int, int rate) { return std::sin(2 * pi * rate / 4.0 * t + pi / 4); }),
        // Samples at full scale, the crest 3 dB over it.
        signal(QStringLiteral("fs/4 at 45 degrees over full scale, 48 kHz stereo"), 48000, 2,
               [](double t, int, int rate) { return std::sqrt(2.0) * std::sin(2 * pi * rate / 4.0 * t + pi / 4); }),
        // Near half the rate the samples step 135 or 157.5 degrees, never
        // nearer the crest than 22.5 or 11.25 degrees.
        signal(QStringLiteral("3fs/8 at 22.5 degrees, 48 kHz mono"), 48000, 1,
               [](double t, int, int rate) { return 0.9 * std::sin(2 * pi * rate * 3 / 8.0 * t + pi / 8); }),
        signal(QStringLiteral("3fs/8 at 22.5 degrees, 44.1 kHz stereo"), 44100, 2,
               [](double t, int, int rate) { return 0.9 * std::sin(2 * pi * rate * 3 / 8.0 * t + pi / 8); }),
        signal(QStringLiteral("7fs/16 at 11.25 degrees, 48 kHz stereo"), 48000, 2,
               [](double t, int, int rate) { return 0.9 * std::sin(2 * pi * rate * 7 / 16.0 * t + pi / 16); }),
        signal(QStringLiteral("square, 48 kHz stereo"), 48000, 2,
               [](double t, int, int) { return std::sin(2 * pi * 1000.0 * t) >= 0 ? 0.7 : -0.7; }),
        signal(QStringLiteral("square, 44.1 kHz mono"), 44100, 1,
               [](double t, int, int) { return std::sin(2 * pi * 997.0 * t) >= 0 ? 0.7 : -0.7; }),
        clippedNoise(QStringLiteral("clipped noise, 48 kHz stereo"), 48000, 2, 11),
        clippedNoise(QStringLiteral("clipped noise, 44.1 kHz mono"), 44100, 1, 12),
    };
}

bool writeFloatWav(const QString &path, const std::vector<float> &frames, int channels, int rate)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("frames.f32"));
    QFile f(raw);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(reinterpret_cast<const char *>(frames.data()), qint64(frames.size() * sizeof(float)));
    f.close();
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("f32le"), QStringLiteral("-ar"), QString::number(rate), QStringLiteral("-ac"),
             QString::number(channels), QStringLiteral("-i"), raw, QStringLiteral("-c:a"), QStringLiteral("pcm_f32le"),
             path});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double ebur128TruePeak(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), file,
             QStringLiteral("-af"), QStringLiteral("ebur128=peak=true"), QStringLiteral("-f"), QStringLiteral("null"),
             QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nan("");
    const QString log = QString::fromUtf8(p.readAllStandardError());
    const QString summary = log.mid(log.lastIndexOf(QStringLiteral("Summary:")));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(True peak:\s+Peak:\s+(-?[0-9.]+|-inf))")).match(summary);
    if (!m.hasMatch())
        return std::nan("");
    return m.captured(1) == QLatin1String("-inf") ? -HUGE_VAL : m.captured(1).toDouble();
}

} // namespace testsupport
