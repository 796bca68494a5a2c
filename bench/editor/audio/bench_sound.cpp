// The editor's sound against FFmpeg on the same files: the mix of eight
// processed tracks through two buses (amix with volume, equalizer and
// acompressor as the peer) and the loudness of a ten-minute film (ebur128).
#include "bench/support/benchsupport.h"
#include "editor/render/soundanalysis/measureloudness.h"
#include "editor/audio/soundpresets.h"
#include "editor/audio/vst3host.h"
#include "editor/audio/wavfile.h"
#include "editor/render/renderer.h"
#include "tests/support/mediafixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>

using namespace editor;

// Every allocation of the program is counted, so a loop can show it makes none.
static std::atomic<long> g_allocations{0};

// Replaces the program's global operator new; the default array form calls it too, the
// over-aligned forms and plain malloc calls are not counted. malloc(0) may return null, so a size
// of zero asks for one byte and a null here means a real failure, thrown as bad_alloc.
void *operator new(std::size_t size)
{
    ++g_allocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Memory from the operator new above comes from malloc and has to go back through free, so both
// forms of delete are replaced along with it.
void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Must stay even: the peer's graph gives each of its two buses kTracks / 2 inputs, and an odd
// count would not match the labels listed there.
constexpr int kTracks = 8;
constexpr int kMixSeconds = 60;
constexpr int kFilmSeconds = 600;

// Created on first use and removed at exit, so the sound files are shared by the benchmarks of one
// program run and made again in the next.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A tone with noise and a slow swell, so the dynamics have work to do.
QString soundFile(int n, int seconds)
{
    // Track and length make the name, so "sound0-60.wav" for the mix and "sound0-600.wav" for the
    // film stand side by side, and a later call with the same pair reuses the file.
    const QString path = folder().filePath(QStringLiteral("sound%1-%2.wav").arg(n).arg(seconds));
    if (QFile::exists(path))
        return path;
    // A fixed seed for each track: the noise differs between tracks but is the same in every
    // program run.
    std::mt19937 random(unsigned(n + 1));
    std::normal_distribution<float> noise(0, 0.02f);
    // Ten minutes make 28,800,000 frames, which as stereo floats take about 230 MB before the
    // conversion to 16 bits.
    const int frames = seconds * 48000;
    std::vector<float> s(size_t(frames) * 2);
    const double hz = 110.0 * (n + 1);
    for (int i = 0; i < frames; ++i) {
        const double t = i / 48000.0;
        // Swings between 0.05 and 0.25 once in five seconds; adding n shifts the phase, so the
        // tracks do not swell together.
        const double swell = 0.15 + 0.1 * std::sin(2 * M_PI * 0.2 * t + n);
        const float v = float(swell * std::sin(2 * M_PI * hz * t));
        // Both channels carry the same tone but draw their own noise, so left and right are not
        // identical.
        s[size_t(2 * i)] = v + noise(random);
        s[size_t(2 * i + 1)] = v + noise(random);
    }
    writeWavFile(path,
                 toPcm16(QByteArray(reinterpret_cast<const char *>(s.data()), qsizetype(s.size() * 4)),
                         QAudioFormat::Float),
                 48000, 2);
    return path;
}

// With processed, every track carries a voice chain and goes to one of two
// processed buses; without, the files are mixed as they are.
Project soundProject(int tracks, int seconds, bool processed)
{
    Project p;
    p.fps = 25;
    // Tops up whatever tracks a new project already has; audio.at(n) below needs at least this
    // many ids.
    while (p.trackIds(1).size() < tracks)
        p.addTrack(1);
    const QList<int32_t> audio = p.trackIds(1);
    Bus a;
    a.id = 1;
    a.name = QStringLiteral("Dialogue");
    a.fx = findSoundPreset(QStringLiteral("snd.master.3"))->fx;
    Bus b;
    b.id = 2;
    b.name = QStringLiteral("Music");
    b.fx = findSoundPreset(QStringLiteral("snd.dyn.11"))->fx;
    if (processed)
        p.buses = {a, b};
    for (int n = 0; n < tracks; ++n) {
        Media m;
        m.path = soundFile(n, seconds);
        m.hasAudio = true;
        m.durationUs = qint64(seconds) * 1000000;
        Clip c;
        c.media = p.addMedia(m);
        c.id = p.takeId();
        c.track = audio.at(n);
        // Length in project frames at 25 a second: 60 seconds are 1500 frames.
        c.length = qint64(seconds) * 25;
        p.clips.append(c);
        if (!processed)
            continue;
        Track *t = p.track(audio.at(n));
        t->fx = findSoundPreset(QStringLiteral("snd.voice.%1").arg(n + 1))->fx;
        // Tracks 0, 2, 4 and 6 go to bus 1, the others to bus 2, the same split as in the peer's
        // graph.
        t->bus = n % 2 + 1;
    }
    return p;
}

// The time returned runs from starting the process to its end, so it holds FFmpeg's start-up and
// decoding besides the filters. The wait has no limit, where waitForFinished would give up after
// 30 seconds by default. With a log given, it receives the standard error text.
double runFfmpeg(const QStringList &args, QString *log = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(testsupport::findProgram(QStringLiteral("ffmpeg")), args);
    p.waitForFinished(-1);
    if (log)
        *log = QString::fromUtf8(p.readAllStandardError());
    return timer.nsecsElapsed() / 1e9;
}

// Mixes the minute in 1500 blocks of 1920 frames, 40 ms or one picture at 25 fps each. Every
// iteration takes a new renderer, built and given the project before the timer starts, so no state
// is carried over and the set-up is not timed.
void BM_mixSound(benchmark::State &state)
{
    const Project p = soundProject(kTracks, kMixSeconds, true);
    const int64_t total = int64_t(kMixSeconds) * 48000;
    std::vector<float> block(size_t(1920) * 2);
    double seconds = 0;
    for (auto _ : state) {
        Renderer r(QSize(16, 16));
        r.setProject(p);
        QElapsedTimer timer;
        timer.start();
        for (int64_t at = 0; at < total; at += 1920)
            r.mixSound(at, block.data(), 1920);
        seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
    }
    // The value of the last iteration, not the mean; a minute mixed in half a second gives a
    // realtime_x of 120.
    state.counters["seconds"] = seconds;
    state.counters["realtime_x"] = kMixSeconds / seconds;
}

void BM_mixSoundPeer(benchmark::State &state)
{
    soundProject(kTracks, kMixSeconds, true);
    QStringList args{QStringLiteral("-v"), QStringLiteral("error")};
    QString graph;
    for (int n = 0; n < kTracks; ++n) {
        args << QStringLiteral("-i") << soundFile(n, kMixSeconds);
        // Input n passes through its own chain and leaves it under the label t<n>, which the bus
        // mixes below pick up.
        graph += QStringLiteral("[%1]volume=0.9,equalizer=f=1000:t=q:w=1:g=2,equalizer=f=8000:t=q:w=1:g=3,"
                                "acompressor=threshold=0.1:ratio=3[t%1];")
                     .arg(n);
    }
    for (int bus = 0; bus < 2; ++bus) {
        for (int n = bus; n < kTracks; n += 2)
            graph += QStringLiteral("[t%1]").arg(n);
        // With normalize=0 amix adds its inputs at full level instead of scaling them down. Bus 0
        // reads "[t0][t2][t4][t6]amix=inputs=4..." and ends in the label b0.
        graph += QStringLiteral("amix=inputs=%1:normalize=0,acompressor=threshold=0.2:ratio=2[b%2];")
                     .arg(kTracks / 2)
                     .arg(bus);
    }
    graph += QStringLiteral("[b0][b1]amix=inputs=2:normalize=0");
    args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-f") << QStringLiteral("null")
         << QStringLiteral("-");
    double seconds = 0;
    for (auto _ : state) {
        seconds = runFfmpeg(args);
        state.SetIterationTime(seconds);
    }
    state.counters["seconds"] = seconds;
    state.counters["realtime_x"] = kMixSeconds / seconds;
}

// Measures one track without effects, made from the same ten-minute file the peer reads, so the
// two "lufs" counters can be held against each other as well as the times.
void BM_measureLoudness(benchmark::State &state)
{
    const Project p = soundProject(1, kFilmSeconds, false);
    LoudnessReport report;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        report = measureLoudness(p, {});
        seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
    }
    state.counters["seconds"] = seconds;
    state.counters["lufs"] = report.integratedLufs;
}

void BM_measureLoudnessPeer(benchmark::State &state)
{
    const QString file = soundFile(0, kFilmSeconds);
    double seconds = 0, lufs = 0;
    for (auto _ : state) {
        QString log;
        // Runs without "-v error", unlike the mix, since FFmpeg prints the loudness summary at its
        // normal log level and that option would hide it.
        seconds = runFfmpeg({QStringLiteral("-nostats"), QStringLiteral("-i"), file, QStringLiteral("-af"),
                             QStringLiteral("ebur128=peak=true"), QStringLiteral("-f"), QStringLiteral("null"),
                             QStringLiteral("-")},
                            &log);
        // ebur128 also logs running values marked "I:", so the search starts at the last "Summary"
        // and wants "Threshold" on the following line. Without a match the capture is empty and
        // the loudness reads 0.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS\\s*\\n\\s*Threshold"))
                .match(log, log.lastIndexOf(QStringLiteral("Summary")));
        lufs = m.captured(1).toDouble();
        state.SetIterationTime(seconds);
    }
    state.counters["seconds"] = seconds;
    state.counters["lufs"] = lufs;
}

// The loudness meter alone on a minute of 48 kHz stereo noise, fed as the
// player feeds it: time per sample (each channel's sample counted once).
void BM_loudnessMeter(benchmark::State &state)
{
    constexpr int kFrames = kMixSeconds * 48000;
    std::vector<float> noise(size_t(kFrames) * 2);
    std::mt19937 random(3);
    std::normal_distribution<float> n(0, 0.2f);
    // The limit lies five standard deviations out, so clamping touches hardly any sample.
    for (float &v : noise)
        v = std::clamp(n(random), -1.0f, 1.0f);
    double peak = 0;
    for (auto _ : state) {
        LoudnessMeter meter;
        for (int at = 0; at < kFrames; at += 1920)
            meter.push(noise.data() + size_t(at) * 2, std::min(1920, kFrames - at));
        peak = amplitudeToDb(meter.truePeak);
    }
    state.counters["true_peak_dBTP"] = peak;
    // The rate turned upside down: five iterations make 5 * 2,880,000 * 2 = 28,800,000 samples, so
    // one second in all would show as about 35 ns.
    state.counters["seconds_per_sample"] =
        benchmark::Counter(double(state.iterations()) * kFrames * 2,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A LADSPA delay run block by block as the mix runs it: time per second of
// sound and the allocations made while processing (the goal is none).
void BM_pluginBlocks(benchmark::State &state)
{
    auto delay =
        Vst3Instance::load(QStringLiteral("/usr/lib/ladspa/delay.so"), QStringLiteral("ladspa:1043"), false, nullptr);
    // Without the plug-in the benchmark is marked as skipped and left before the loop, so the
    // other rows still run.
    if (!delay) {
        state.SkipWithError("the LADSPA example plug-ins are not installed");
        return;
    }
    delay->setParameter(0, 0.1);
    delay->setParameter(1, 1.0);
    std::vector<float> block(size_t(1920) * 2, 0.25f);
    long allocations = 0;
    for (auto _ : state) {
        // The counter covers all threads of the program, so allocations made elsewhere meanwhile
        // are included. Each iteration overwrites the result, so the figure shown is that of the
        // last one, after any first-use set-up.
        const long before = g_allocations.load();
        // 25 blocks of 1920 frames are 48,000 frames, one second at 48 kHz.
        for (int i = 0; i < 25; ++i)
            delay->process(block.data(), 1920);
        allocations = g_allocations.load() - before;
    }
    state.counters["allocations"] = double(allocations);
}

} // namespace

BENCHMARK(BM_pluginBlocks)->Iterations(50)->Unit(benchmark::kMicrosecond);
// UseManualTime makes the library report what SetIterationTime was given; without it the untimed
// set-up in the loop would count.
BENCHMARK(BM_mixSound)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mixSoundPeer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_loudnessMeter)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_measureLoudness)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_measureLoudnessPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
