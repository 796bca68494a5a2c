/*
 * Makes test sounds sample by sample from formulas and reads the peaks of sound files back through
 * ffmpeg. Both lists of signals use one generator that fades a waveform and spreads it over the
 * channels; a separate noise maker serves the noise that needs memory between samples. A signal
 * can then be cut into bursts over a quiet bed, and frames can be written as a float WAV for
 * either reader to measure. The readers parse ffmpeg's printed report, so they depend on its
 * wording, and they give NaN when a step fails.
 */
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
    // Time to the nearer end, in fade lengths. The i + 1 makes the last sample land on zero like
    // the first: at 48 kHz sample 95999 gives 2 - 96000/48000 = 0. Sample 240 is 5 ms in, so t is
    // 0.5 and the gain 0.5.
    const double t = std::min(double(i) / rate, kSeconds - double(i + 1) / rate) / kFadeSeconds;
    return t >= 1 ? 1.0 : t <= 0 ? 0.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * t);
}

// One waveform in every channel, the second channel (if any) at 0.8 of it so
// the channels' peaks differ.
PeakSignal signal(const QString &name, int rate, int channels, double (*wave)(double t, int i, int rate))
{
    PeakSignal s{name, rate, channels, {}};
    // 96000 frames at 48 kHz, 88200 at 44.1 kHz.
    const int n = int(kSeconds * rate);
    s.frames.resize(size_t(n) * size_t(channels));
    for (int i = 0; i < n; ++i) {
        // The waveform gets the time, the sample number and the rate because it is a plain
        // function pointer and can carry no state of its own.
        const double v = fades(i, rate) * wave(double(i) / rate, i, rate);
        for (int c = 0; c < channels; ++c)
            s.frames[size_t(i) * size_t(channels) + size_t(c)] = float(c == 0 ? v : 0.8 * v);
    }
    return s;
}

// Kept apart from signal() because the smoothing remembers earlier samples. The fixed seed makes
// the noise the same on each run with the same standard library.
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
        // Rotating by one moves the oldest value to the last place, where the next line overwrites
        // it, so each array holds the latest four values.
        std::rotate(raw, raw + 1, raw + 4);
        raw[3] = n(random);
        std::rotate(once, once + 1, once + 4);
        once[3] = (raw[0] + raw[1] + raw[2] + raw[3]) / 4.0;
        // The two averages bring the spread down from 2.0 to about 0.83, so the clip at 1 cuts in
        // at about 1.2 times the spread.
        const double v = (once[0] + once[1] + once[2] + once[3]) / 4.0;
        // The fade comes after the clip; before it, loud samples would still be cut flat at 1
        // inside the fade.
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
    // At a quarter of the rate the samples step 90 degrees, so a start at 45 gives 0.707, 0.707,
    // -0.707, -0.707 and round again. The lambdas capture nothing, which is what lets them pass as
    // function pointers.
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

std::vector<PeakSignal> fullBandPeakSignals()
{
    using std::numbers::pi;
    std::vector<PeakSignal> out;
    for (const int rate : {44100, 48000}) {
        const QString at = rate == 48000 ? QStringLiteral(", 48 kHz") : QStringLiteral(", 44.1 kHz");
        // The rate comes in as r, since capturing the loop's rate would stop the lambda from
        // turning into a function pointer. At 0.26 of the rate the samples step 93.6 degrees, so
        // they drift slowly past the crest.
        out.push_back(signal(QStringLiteral("0.26 fs") + at, rate, 2, [](double t, int, int r) {
            return 0.9 * std::sin(2 * pi * 0.26 * r * t + pi / 5);
        }));
        // Steps of 165.6 degrees: neighbouring samples nearly alternate in sign.
        out.push_back(signal(QStringLiteral("0.46 fs") + at, rate, 2, [](double t, int, int r) {
            return 0.9 * std::sin(2 * pi * 0.46 * r * t + pi / 7);
        }));
        out.push_back(signal(QStringLiteral("square") + at, rate, 2, [](double t, int, int) {
            return std::sin(2 * pi * 1000.0 * t) >= 0 ? 0.7 : -0.7;
        }));
        // A new generator is seeded for each sample, as the lambda can keep none between calls.
        // The multiplier is odd, so the unsigned wrap-around still gives every sample number its
        // own seed.
        out.push_back(signal(QStringLiteral("clipped white noise") + at, rate, 2, [](double, int i, int) {
            // The same draw for the same sample, whatever the rate.
            std::mt19937 random(unsigned(i) * 2654435761u + 7u);
            return std::clamp(std::normal_distribution<double>(0, 1.2)(random), -1.0, 1.0);
        }));
        out.push_back(signal(QStringLiteral("clipped drum hits") + at, rate, 2, [](double t, int i, int) {
            // Four hits a second: a falling 80 Hz body and a short noise crack, driven 12 dB into the clip.
            const double since = std::fmod(t, 0.25);
            // The crack dies away with a time constant of 8 ms and the body with 60 ms, so the
            // noise marks just the start of a hit. Eight hits fit into the two seconds.
            std::mt19937 random(unsigned(i) * 2246822519u + 3u);
            const double crack = std::normal_distribution<double>(0, 1)(random) * std::exp(-since / 0.008);
            const double body = std::sin(2 * pi * 80 * since) * std::exp(-since / 0.06);
            return std::clamp(4.0 * (body + 0.6 * crack), -1.0, 1.0);
        }));
    }
    return out;
}

// Needs a signal with at least one frame, since its length is a divisor, and a rate of at least
// 250, below which a burst would have no samples.
std::vector<float> peakBursts(const PeakSignal &signal, bool abrupt)
{
    const int frames = 4 * signal.rate;
    const int period = signal.rate / 5;
    // At 48 kHz a burst is 192 samples in every 9600; at 44.1 kHz it is 176, the fraction dropped,
    // in every 8820.
    const int burst = signal.rate / 250;
    const size_t signalFrames = signal.frames.size() / size_t(signal.channels);
    // Abrupt bursts read from half the signal's length on, so the first one starts at full level
    // instead of in the signal's opening fade.
    const size_t skip = abrupt ? signalFrames / 2 : 0;
    std::vector<float> film(size_t(frames) * size_t(signal.channels));
    for (int i = 0; i < frames; ++i) {
        const double u = double(i % period) / burst;
        // The smooth envelope rises and falls within the one burst: 0 at its start, 1 at u = 0.5,
        // and back to 0 where the next burst period's silence takes over.
        const double envelope = u >= 1 ? 0.0 : abrupt ? 1.0 : 0.5 - 0.5 * std::cos(2 * std::numbers::pi * u);
        const double bed = 0.03 * std::sin(2 * std::numbers::pi * 1000.0 * i / signal.rate);
        for (int c = 0; c < signal.channels; ++c)
            film[size_t(i) * size_t(signal.channels) + size_t(c)] = float(
                bed
                + envelope * signal.frames[((size_t(i) + skip) % signalFrames) * size_t(signal.channels) + size_t(c)]);
    }
    return film;
}

bool writeFloatWav(const QString &path, const std::vector<float> &frames, int channels, int rate)
{
    // Removed with the raw file when the function returns, which is after the wait for ffmpeg.
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("frames.f32"));
    QFile f(raw);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(reinterpret_cast<const char *>(frames.data()), qint64(frames.size() * sizeof(float)));
    // Closing flushes what QFile still buffers, so ffmpeg reads every sample.
    f.close();
    QProcess p;
    // Raw samples have no header, so the format, rate and channel count must stand before the
    // input they describe.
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
    // ebur128 also logs readings while it runs; the search starts at the last summary so that none
    // of those is taken for the result.
    const QString summary = log.mid(log.lastIndexOf(QStringLiteral("Summary:")));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(True peak:\s+Peak:\s+(-?[0-9.]+|-inf))")).match(summary);
    if (!m.hasMatch())
        return std::nan("");
    // Silence has a peak of minus infinity, which still compares as lower than any level, unlike
    // the NaN of a failed reading.
    return m.captured(1) == QLatin1String("-inf") ? -HUGE_VAL : m.captured(1).toDouble();
}

double soxr16TruePeak(const QString &file)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=sample_rate"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), file});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return std::nan("");
    // Text that is not one number, such as two lines from two sound streams, turns into 0 and is
    // refused below.
    const int rate = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toInt();
    if (rate <= 0)
        return std::nan("");
    QProcess p;
    // The filter takes an absolute rate, hence the probe first: 48000 becomes 768000. Samples are
    // doubles on both sides of the resampler, so a crest over full scale is not clipped before it
    // is measured. Per-channel figures are off, which leaves the overall peak as the one the
    // pattern finds.
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), file,
             QStringLiteral("-af"),
             QStringLiteral("aformat=sample_fmts=dbl,aresample=%1:resampler=soxr:precision=28,aformat=sample_fmts=dbl,astats=measure_perchannel=none").arg(rate * 16),
             QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return std::nan("");
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(Peak level dB:\s*(-?[0-9.]+|-inf))")).match(QString::fromUtf8(p.readAllStandardError()));
    if (!m.hasMatch())
        return std::nan("");
    return m.captured(1) == QLatin1String("-inf") ? -HUGE_VAL : m.captured(1).toDouble();
}

} // namespace testsupport
