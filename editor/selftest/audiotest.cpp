/*
 * Writes generated sounds as WAV files, builds small projects from them, mixes those through
 * Renderer and compares level, pitch, loudness and timing with values worked out beforehand.
 * audioTest runs lists of Checks against one shared SoundProject. A setUp changes that project and
 * the change stays, so the order of the checks matters and many begin by undoing the one before.
 * The small lambdas in audioTest capture the project by reference and so follow it when it is
 * rebuilt. The plug-in checks use a project of their own, and the last group feeds sample buffers
 * straight to the processing code.
 */
#include "editor/selftest/audiotest.h"

#include "editor/app/batchmodes.h"
#include "editor/model/audiofxsettings.h"
#include "editor/audio/loudnessmeter.h"
#include "editor/render/soundanalysis/measureloudness.h"
#include "editor/render/soundanalysis/syncbysound.h"
#include "editor/audio/upmix.h"
#include "editor/audio/vst3host.h"
#include "editor/audio/wavfile.h"
#include "editor/model/document.h"
#include "editor/render/renderer.h"
#include "platform/pluginformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>

namespace editor {

namespace {

constexpr int kRate = 48000;
// One video frame of sound at the 25 fps of the test projects: 48000 / 25.
constexpr int kBlock = 1920;
constexpr double kA = 0.1414213562373095; // RMS of a 0.2 sine
// 30 s of samples at 48000 a second, longer than the longest click recording made here (20 s).
constexpr int kNoiseTable = 1440000;
// In seconds; at 25 fps it is exactly 33 frames, the offset the sync check expects.
constexpr double kRecorderLate = 1.32;
constexpr char kTestEffect[] = "JORV Test Gain";

// Rounds down to the sample that holds the moment. A negative time gives a negative index, so the
// measuring functions clamp the result.
int64_t frameAt(double seconds)
{
    return int64_t(std::floor(seconds * kRate));
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Calls the function once a sample and puts the same value in both channels. The function is moved
// into the closure, so the generator owns it and may outlive the caller.
StereoGenerator mono(std::function<double(double)> f)
{
    return [f = std::move(f)](double t) {
        const double v = f(t);
        return std::make_pair(v, v);
    };
}

// The amplitude is the peak, so the RMS of a full sine is amplitude / sqrt(2).
StereoGenerator sine(double amplitude, double frequency)
{
    return mono([=](double t) { return amplitude * std::sin(2 * M_PI * frequency * t); });
}

// The click track the camera and the recorder both hear: 30 ms noise bursts
// at random times over a quiet noise floor, all from one seeded generator.
struct ClickTrack
{
    // Start times in seconds, in rising order; the binary search in value() depends on that.
    std::vector<double> clicks;
    std::vector<float> table;

    ClickTrack()
    {
        // A fixed seed gives the same numbers on each run, and with them the same sounds. The
        // clicks are drawn before the table, so another number of clicks would also change the
        // noise.
        std::mt19937 random(7);
        // Joins two 32-bit draws into a 53-bit fraction from 0 up to but not including 1: all of b
        // above the top 21 bits of a, times 2^-53. The 64-bit types keep the shift by 21 from
        // losing bits, and separate statements fix which draw comes first.
        const auto uniform = [&random] {
            const uint64_t a = random();
            const uint64_t b = random();
            return double((b << 21) + (a >> 11)) * (1.0 / 9007199254740992.0);
        };
        // Gaps vary from 0.25 to 1.15 s. With even gaps several offsets would line the two
        // recordings up equally well.
        for (double c = 0.3; c < 24; c += 0.25 + 0.9 * uniform())
            clicks.push_back(c);
        table.resize(kNoiseTable);
        for (float &v : table)
            v = float(2 * uniform() - 1);
    }

    // The offset moves the clicks and not the floor: a click at 5 s sounds at 3.68 s in a
    // recording with offset 1.32. The time must not be negative, as it also picks the index into
    // the table.
    double value(double t, double offset, double floorLevel) const
    {
        const double s = t + offset;
        double burst = 0;
        // Clicks are at least 0.25 s apart: only the last one at or before s can sound.
        const auto after = std::upper_bound(clicks.begin(), clicks.end(), s);
        // Before the first click, at 0.3 s, there is no earlier one to look at.
        if (after != clicks.begin()) {
            const double c = *(after - 1);
            if (s < c + 0.03) {
                // Each burst reads the table from its own place, the click's time in milliseconds,
                // one entry a sample: the click at 0.3 s uses entries from 300 on. Clicks end
                // before 24 s and a burst is 1440 samples long, so the index stays below about
                // 25440.
                const int64_t at = int64_t(std::floor(c * 1000)) + int64_t(std::floor((s - c) * kRate));
                // Fades in a straight line from half of the noise's height to nothing: 15 ms into
                // the burst the factor is 0.25.
                burst = table[size_t(at)] * 0.5 * (1 - (s - c) / 0.03);
            }
        }
        const int64_t i = frameAt(t);
        // A step of 7 has no common factor with the table size, so the floor runs through every
        // entry before it repeats, after 30 s, and does not read the entries in the same order as
        // a burst.
        return table[size_t((i * 7 + 11) % kNoiseTable)] * floorLevel + burst;
    }
};

// The closure holds its own shared pointer, which keeps the track alive as long as the generator.
StereoGenerator clicks(const std::shared_ptr<const ClickTrack> &track, double offset, double floorLevel)
{
    return mono([=](double t) { return track->value(t, offset, floorLevel); });
}

// One check: the label (with %1… for the numbers it reports), what it changes
// first, and whether it holds (filling in the label's numbers).
struct Check
{
    QString label;
    std::function<void()> setUp;
    std::function<bool(QString &label)> holds;
};

// Runs the checks strictly in list order, setUp before holds, and undoes nothing afterwards.
void runChecks(int &failures, const QList<Check> &checks)
{
    for (const Check &c : checks) {
        // Calling an empty std::function throws, and many checks have nothing to set up.
        if (c.setUp)
            c.setUp();
        // The list is const, so the numbers are filled into a copy of the label.
        QString label = c.label;
        const bool ok = c.holds(label);
        checkLine(failures, ok, label);
    }
}

// Replaces an existing file, so a shorter document leaves no tail of an older one. QFile does not
// create folders; audioTest makes the folder before anything is written.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Takes the project through its saved form and back without touching the disk; nothing is returned
// if the document cannot be read.
std::optional<Project> readBack(const Project &project)
{
    Project copy;
    QString error;
    if (!readProjectDocument(project.writeDocument(), copy, error))
        return std::nullopt;
    return copy;
}

// Interleaved, so the result holds twice as many floats as frames, with equal left and right
// samples.
std::vector<float> stereoSine(double amplitude, double frequency, int frames)
{
    std::vector<float> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        s[size_t(2 * i)] = s[size_t(2 * i + 1)] = float(amplitude * std::sin(2 * M_PI * frequency * i / kRate));
    return s;
}

QList<int16_t> pcm16Values(const QByteArray &bytes)
{
    QList<int16_t> out;
    // Stops one byte short of the end, so an odd last byte is ignored instead of being read past.
    for (qsizetype at = 0; at + 1 < bytes.size(); at += 2)
        out.append(qFromLittleEndian<qint16>(bytes.constData() + at));
    return out;
}

// The bytes are copied in the machine's own order, so a temporary list may be passed.
template <typename T>
QByteArray bytesOf(const QList<T> &values)
{
    return QByteArray(reinterpret_cast<const char *>(values.constData()), values.size() * qsizetype(sizeof(T)));
}

// The plug-in host with the test effect in "testplugins" beside the program.
// Each line names the standard the effect was run by, as the host found it.
void pluginChecks(const QString &folder, const QString &sine440, int &failures)
{
    const QString effects = QCoreApplication::applicationDirPath() + QStringLiteral("/testplugins");
    if (!QFileInfo(effects).isDir()) {
        // Returns without adding a failure: an absent test effect is reported as skipped.
        printLine(QStringLiteral("skip plug-in checks (%1): the test effect is only beside the program in the build "
                                 "folder")
                      .arg(pluginFormatNames()));
        return;
    }
    const QStringList scanned{effects};
    QStringList errors;
    const QList<Vst3Info> found = scanVst3(scanned, &errors);
    const auto effect = std::find_if(found.begin(), found.end(),
                                     [](const Vst3Info &i) { return i.name == QLatin1String(kTestEffect); });
    // Null when the effect was not found; the labels then fall back to the names of the formats.
    const platform::PluginFormat *format = effect != found.end() ? platform::pluginFormatOf(effect->cid) : nullptr;
    const QString host = format ? format->name() : pluginFormatNames();
    checkLine(failures, effect != found.end(),
              QStringLiteral("%1: the test effect is found (%2 found, %3 failed)")
                  .arg(host)
                  .arg(found.size())
                  .arg(errors.size()));
    // Everything below reads through the iterator, so it has to point at an effect.
    if (effect == found.end())
        return;

    PluginSlot slot;
    slot.path = effect->path;
    slot.cid = effect->cid;
    slot.name = effect->name;
    // Parameter 1 at 0.25 is expected to halve the sound, and further down 0.75 gives 1.5x, so the
    // gain is twice the stored value.
    slot.params = {{1u, 0.25}};

    SoundProject s = buildProjectFromSounds({sine440});
    Project &p = s.project;
    const int32_t track = s.tracks.value(0);
    // The scanned folder is passed to each mix; the window from 0.5 to 3.5 s stays clear of both
    // ends of the 4 s tone.
    const auto level = [&p, &scanned] { return measureRms(renderMix(p, scanned), 0.5, 3.5, 0); };
    std::unique_ptr<Vst3Instance> instance; // released when the block ends
    QString why;
    QByteArray saved;

    QList<Check> checks = {
        {QStringLiteral("%1 on a track: its Gain at 0.5x halves the sound").arg(host),
         [&] { p.track(track)->plugins.append(slot); }, [&](QString &) { return isNear(level(), kA / 2, 0.002); }},
        {QStringLiteral("%1: a copy with its controls opens ").arg(host),
         [&] { instance = Vst3Instance::load(effect->path, effect->cid, true, &why); },
         [&](QString &label) {
             label += why;
             return instance != nullptr;
         }},
    };
    // Has to run before the test below, because the second check's setUp is what loads the
    // instance.
    runChecks(failures, checks);
    // Without an instance these two checks are left out, while those on the bus and the master
    // still run, as they need just the slot.
    if (instance) {
        runChecks(failures,
                  {
                      {QStringLiteral("%1: its parameters are listed and named").arg(host),
                       {},
                       [&](QString &) {
                           const QList<Vst3Param> params = instance->parameters();
                           return params.size() == 1 && params.first().title == QLatin1String("Gain")
                               && instance->parameterText(1, 0.25) == QLatin1String("0.50");
                       }},
                      {QStringLiteral("%1: its saved state comes back (1.5x)").arg(host),
                       [&] {
                           instance->setParameter(1, 0.75);
                           std::vector<float> silence(64 * 2, 0.0f);
                           // VST3 hands parameter changes to the processor along with a block of
                           // sound, so a short silent block is run between setting the gain and
                           // saving the state.
                           instance->process(silence.data(), 64);
                           saved = instance->state();
                           PluginSlot restored = slot;
                           restored.state = saved;
                           // With the slot's own 0.25 removed, the 1.5x can come from nothing but
                           // the restored state.
                           restored.params.clear();
                           p.track(track)->plugins = {restored};
                       },
                       [&](QString &) { return !saved.isEmpty() && isNear(level(), 1.5 * kA, 0.003); }},
                  });
    }

    runChecks(failures,
              {
                  {QStringLiteral("%1 on a bus").arg(host),
                   [&] {
                       // Left on the track, the effect would act twice and give a quarter of the
                       // level instead of half.
                       p.track(track)->plugins.clear();
                       Bus bus;
                       bus.id = p.takeId();
                       bus.plugins = {slot};
                       p.buses.append(bus);
                       p.track(track)->bus = bus.id;
                   },
                   [&](QString &) { return isNear(level(), kA / 2, 0.002); }},
                  {QStringLiteral("%1 on the master").arg(host),
                   [&] {
                       // The track lets go of its bus before the list is emptied, so that it does
                       // not name a bus that is gone.
                       p.track(track)->bus = 0;
                       p.buses.clear();
                       p.master.plugins = {slot};
                       // Also leaves a project file with the effect on the master, for opening by
                       // hand.
                       writeFile(QDir(folder).absoluteFilePath(QStringLiteral("vst-demo.jorvedit")), p.writeDocument());
                   },
                   [&](QString &) { return isNear(level(), kA / 2, 0.002); }},
                  {QStringLiteral("%1 effects are saved in the project").arg(host),
                   {},
                   [&](QString &) {
                       const std::optional<Project> copy = readBack(p);
                       return copy && copy->master.plugins.size() == 1 && copy->master.plugins.first() == slot;
                   }},
                  {QStringLiteral("a %1 effect turned off is skipped").arg(host), [&] { p.master.plugins.first().on = false; },
                   [&](QString &) { return isNear(level(), kA, 0.002); }},
                  {QStringLiteral("a missing %1 effect does not stop the sound").arg(host),
                   [&] {
                       PluginSlot missing = slot;
                       // Names a file that is not there and keeps the effect's other settings; the
                       // mix must then come out at the full level, neither silent nor halved.
                       missing.path = QDir(folder).absoluteFilePath(QFileInfo(effect->path).fileName().prepend(QStringLiteral("missing-")));
                       p.master.plugins = {missing};
                   },
                   [&](QString &) { return isNear(level(), kA, 0.002); }},
              });
}

} // namespace

// Writes 16-bit stereo at 48000 Hz, calling the generator once a frame in time order, and returns
// the absolute path. A fraction of a frame at the end of the length is dropped.
QString makeStereoWav(const QString &folder, const QString &name, double seconds, const StereoGenerator &generator)
{
    const int64_t frames = frameAt(seconds);
    // Four bytes a frame; the loop fills all of them, so the buffer need not be cleared first.
    QByteArray samples(qsizetype(frames) * 4, Qt::Uninitialized);
    char *out = samples.data();
    // Clamping comes first because a value beyond full scale would not fit 16 bits. The scale is
    // 32767 both ways: 1 gives 32767, -1 gives -32767 and 0.2 gives 6553.
    const auto sample = [](double v) { return qint16(std::lround(std::clamp(v, -1.0, 1.0) * 32767)); };
    for (int64_t i = 0; i < frames; ++i) {
        const auto [left, right] = generator(double(i) / kRate);
        qToLittleEndian(sample(left), out + 4 * i);
        qToLittleEndian(sample(right), out + 4 * i + 2);
    }
    const QString path = QDir(folder).absoluteFilePath(name);
    writeWavFile(path, samples, kRate, 2);
    return path;
}

// Puts each sound on an audio track of its own, from frame 0 and at full length. The track and
// clip ids are appended together, so index i in both lists belongs to wavPaths[i].
SoundProject buildProjectFromSounds(const QStringList &wavPaths)
{
    SoundProject s;
    Project &p = s.project;
    p.fps = 25;
    for (qsizetype i = 0; i < wavPaths.size(); ++i) {
        Media m;
        m.path = wavPaths.at(i);
        m.hasVideo = false;
        m.hasAudio = true;
        m.still = false;
        // The length comes from the file size: 44 bytes of header, then 4 bytes a frame. A 4 s
        // file has 768044 bytes, which gives 192000 frames and 4000000 microseconds. Multiplying
        // before dividing by the rate keeps the whole-number division from losing the fraction of
        // a second.
        m.durationUs = (QFileInfo(wavPaths.at(i)).size() - 44) / 4 * 1000000 / kRate;
        const int32_t media = p.addMedia(m);
        const QList<int32_t> audio = p.trackIds(1);
        // The tracks the project already has are used up first, and further ones are added when
        // there are more sounds.
        const int32_t track = i < audio.size() ? audio.at(i) : p.addTrack(1);
        const QList<int32_t> placed = p.placeMedia(media, 0, p.mediaFrames(*p.mediaById(media)), 0, 0, track, false);
        s.tracks.append(track);
        s.clips.append(placed.value(0));
    }
    return s;
}

// Mixes the project from frame 0 to its end into interleaved stereo. The picture size is tiny
// because no picture is rendered.
std::vector<float> renderMix(const Project &project, const QStringList &pluginFolders)
{
    Renderer renderer(QSize(16, 16));
    renderer.setPluginFolders(pluginFolders);
    renderer.setProject(project);
    // At 25 fps a frame is 1920 samples, so 100 frames make 192000. The division is exact when the
    // frame rate divides 48000, and max() keeps a rate of 0 from dividing by zero.
    const int64_t frames = project.endFrame() * (kRate / std::max(project.fps, 1));
    std::vector<float> mix(size_t(frames) * 2, 0.0f);
    // One renderer takes the blocks in time order, and the last block is cut to what is left so
    // that it does not write past the buffer.
    for (int64_t at = 0; at < frames; at += kBlock)
        renderer.mixSound(at, mix.data() + 2 * at, int(std::min<int64_t>(kBlock, frames - at)));
    return mix;
}

// Takes seconds and a channel, 0 for left and 1 for right. The range is cut to the length of the
// mix, and an empty range gives 0.
double measureRms(const std::vector<float> &mix, double start, double end, int channel)
{
    const int64_t frames = int64_t(mix.size() / 2);
    const int64_t from = std::max<int64_t>(0, frameAt(start));
    const int64_t to = std::min(frames, frameAt(end));
    if (to <= from)
        return 0;
    double sum = 0;
    for (int64_t i = from; i < to; ++i) {
        const double v = mix[size_t(2 * i + channel)];
        sum += v * v;
    }
    return std::sqrt(sum / double(to - from));
}

// Counts steps from below zero to zero or above in the left channel. A pure tone has one in each
// cycle, so the result is its frequency: 440 Hz over 3 s gives about 1320 crossings. The count is
// divided by the time asked for, so the range has to lie within the mix and must not be empty.
double zeroCrossingRate(const std::vector<float> &mix, double start, double end)
{
    const int64_t frames = int64_t(mix.size() / 2);
    // Starts at sample 1 at the earliest, because each sample is compared with the one before it.
    const int64_t from = std::max<int64_t>(1, frameAt(start) + 1);
    const int64_t to = std::min(frames, frameAt(end));
    int64_t count = 0;
    for (int64_t i = from; i < to; ++i)
        count += mix[size_t(2 * i)] >= 0 && mix[size_t(2 * (i - 1))] < 0;
    return double(count) / (end - start);
}

bool isNear(double value, double expected, double tolerance)
{
    return std::abs(value - expected) <= tolerance;
}

// Sends one second of a sine through the 5.1 upmix and divides the level in channel 3 by the level
// that went in: 1 means it passed in full, 0 that nothing did.
double lfeShare(double frequency)
{
    const std::vector<float> mix = stereoSine(0.5, frequency, kRate);
    std::vector<float> out(size_t(kRate) * 6);
    UpmixState state;
    upmix51(state, mix.data(), nullptr, out.data(), kRate);
    return channelRms(out, 6, 3) / (0.5 / std::sqrt(2.0));
}

// Measures the second half of the first second, when filters and followers have had time to
// settle. The buffer must hold at least 48000 frames.
double channelRms(const std::vector<float> &samples, int channels, int channel)
{
    double sum = 0;
    for (int i = kRate / 2; i < kRate; ++i) {
        const double v = samples[size_t(i) * size_t(channels) + size_t(channel)];
        sum += v * v;
    }
    return std::sqrt(sum / (kRate / 2));
}

// The change in dB that the expander, at ratio 3, makes to a 440 Hz sine: 0 means unchanged,
// negative means quieter. The threshold is cut to whole dB.
double expanderChange(double amplitude, double threshold)
{
    AudioFxSettings settings;
    settings.on = true;
    settings.gate = -80;
    settings.expander = int32_t(threshold);
    settings.expanderRatio = 3;
    VoiceProcessor processor;
    processor.setup(settings);
    std::vector<float> s = stereoSine(amplitude, 440, kRate);
    processor.process(s.data(), kRate);
    return 20 * std::log10(channelRms(s, 2, 0) / (amplitude / std::sqrt(2.0)));
}

// A sound in replacedSounds takes the place of the generated one with the same file name, while
// its length stays the same; names that are not used here have no effect.
int audioTest(const QString &folder, const QHash<QString, StereoGenerator> &replacedSounds)
{
    QDir().mkpath(folder);
    const auto write = [&](const QString &name, double seconds, const StereoGenerator &made) {
        return makeStereoWav(folder, name, seconds, replacedSounds.value(name, made));
    };
    const QString sine440 = write(QStringLiteral("sine440.wav"), 4, sine(0.2, 440));
    const QString sine1000 = write(QStringLiteral("sine1000.wav"), 4, sine(0.2, 1000));
    const QString sine448 = write(QStringLiteral("sine448.wav"), 4, sine(0.2, 448));
    // 10^-1.15 is a peak of -23 dBFS. Each channel then has a mean square of -26 dB, and the two
    // together give -23, which is why the loudness check expects -23 LUFS.
    const QString sine23 = write(QStringLiteral("sine-23.wav"), 10, sine(std::pow(10.0, -1.15), 1000));
    // Silent but for a tone from 1.5 to 3.0 s; the ducking check places its three windows around
    // those times.
    const QString speech =
        write(QStringLiteral("speech.wav"), 4,
              mono([](double t) { return t >= 1.5 && t < 3.0 ? 0.3 * std::sin(2 * M_PI * 1000 * t) : 0.0; }));

    int failures = 0;
    SoundProject s;
    // Both lambdas look the object up by its id on each call, so no pointer is kept across a
    // rebuild of the project.
    const auto track = [&s](int i) { return s.project.track(s.tracks.value(i)); };
    const auto clip = [&s](int i) { return s.project.clip(s.clips.value(i)); };
    const auto mix = [&s] { return renderMix(s.project); };
    const auto level = [&mix] { return measureRms(mix(), 0.5, 3.5, 0); };
    const auto frequency = [&mix](double from, double to) { return zeroCrossingRate(mix(), from, to); };

    // The mixer, on one track.
    s = buildProjectFromSounds({sine440});
    runChecks(failures,
              {
                  {QStringLiteral("a sound plays as it is (%1)"),
                   {},
                   [&](QString &label) {
                       const double l = level();
                       label = label.arg(fixed(l, 4));
                       return isNear(l, kA, 0.002);
                   }},
                  {QStringLiteral("track fader -6 dB halves it"), [&] { track(0)->volume = -6.0206; },
                   [&](QString &) { return isNear(level(), kA / 2, 0.002); }},
                  {QStringLiteral("pan fully left"),
                   [&] {
                       // The fader goes back to 0, or the left channel would still be at half
                       // level.
                       track(0)->volume = 0;
                       track(0)->pan = -100;
                   },
                   [&](QString &) {
                       const std::vector<float> m = mix();
                       // The left channel must keep its level, not gain what the right one loses.
                       return measureRms(m, 0.5, 3.5, 1) < 0.0001 && isNear(measureRms(m, 0.5, 3.5, 0), kA, 0.002);
                   }},
                  {QStringLiteral("track effects run on the track"),
                   [&] {
                       track(0)->pan = 0;
                       track(0)->fx.trim = -6;
                   },
                   [&](QString &) { return isNear(level(), std::pow(10.0, -0.3) * kA, 0.002); }},
                  {QStringLiteral("master fader +6 dB doubles it"),
                   [&] {
                       // The trim has to go first, since -6 dB on the track would cancel the +6 dB
                       // of the master.
                       track(0)->fx = AudioFxSettings();
                       s.project.master.volume = 6.0206;
                   },
                   [&](QString &) { return isNear(level(), 2 * kA, 0.004); }},
              });

    // Two tracks, solo, buses and what the project file keeps.
    s = buildProjectFromSounds({sine440, sine1000});
    // Set in a check's setUp and read by later checks and by the demonstration project.
    int32_t music = 0;
    runChecks(failures,
              {
                  {QStringLiteral("two tracks mix"), {}, [&](QString &) { return isNear(level(), 0.2, 0.003); }},
                  {QStringLiteral("solo: only the solo track is heard"), [&] { track(1)->solo = true; },
                   [&](QString &) { return isNear(level(), kA, 0.002); }},
                  {QStringLiteral("a track goes to its bus (bus fader down)"),
                   [&] {
                       // With the solo left on, track 0 would be silent whatever its bus did, and
                       // the check would prove nothing.
                       track(1)->solo = false;
                       Bus bus;
                       bus.id = music = s.project.takeId();
                       bus.name = QStringLiteral("Music");
                       // -60 dB leaves a thousandth of the first tone, so what is heard is the
                       // second tone alone, at kA.
                       bus.volume = -60;
                       s.project.buses.append(bus);
                       track(0)->bus = music;
                   },
                   [&](QString &) { return isNear(level(), kA, 0.002); }},
                  {QStringLiteral("a muted bus is not heard"),
                   [&] {
                       Bus *bus = s.project.bus(music);
                       // The bus fader returns to 0 so that the silence can come from the mute
                       // alone.
                       bus->volume = 0;
                       bus->muted = true;
                   },
                   [&](QString &) { return isNear(level(), kA, 0.002); }},
                  {QStringLiteral("the mix and pitch are saved in the project"),
                   [&] {
                       // Sets one value of each kind, on tracks, master and clip; the bus is still
                       // muted from the check before, and that is compared too.
                       track(1)->dialogue = true;
                       track(0)->duck = 9;
                       track(0)->pan = 30;
                       track(0)->fx.deEss = 40;
                       track(0)->fx.on = true;
                       s.project.master.volume = -2.5;
                       clip(0)->fx->pitch = -300;
                       clip(0)->fx->keepPitch = true;
                   },
                   [&](QString &) {
                       const std::optional<Project> copy = readBack(s.project);
                       if (!copy)
                           return false;
                       // The saved document must keep the ids as well, because the copy is
                       // searched with those of the first project.
                       const Track *t1 = copy->track(s.tracks.value(0));
                       const Track *t2 = copy->track(s.tracks.value(1));
                       const Clip *c1 = copy->clip(s.clips.value(0));
                       return t1 && t1->bus == music && t1->duck == 9 && t1->pan == 30 && t1->fx.deEss == 40 && t2
                           && t2->dialogue && copy->buses.size() == 1 && copy->buses.first().muted
                           && copy->buses.first().name == QLatin1String("Music") && copy->master.volume == -2.5 && c1
                           && c1->fx->pitch == -300 && c1->fx->keepPitch;
                   }},
              });

    // Demonstration projects for the mixer window.
    {
        // Starts from the settings the checks above left (pan, duck, de-esser, pitch) and makes
        // the bus audible again.
        Project demo = s.project;
        Bus *bus = demo.bus(music);
        bus->muted = false;
        bus->volume = -4;
        const int32_t extra = demo.addTrack(1);
        // 100 frames at 25 fps are the full 4 s of the first sound.
        demo.placeMedia(demo.media.first().id, 0, 100, 0, 0, extra, false);
        demo.track(extra)->solo = true;
        demo.track(extra)->volume = 3.5;
        writeFile(QDir(folder).absoluteFilePath(QStringLiteral("mixer-demo.jorvedit")), demo.writeDocument());
        SoundProject surround = buildProjectFromSounds({sine440, speech});
        surround.project.track(surround.tracks.value(1))->dialogue = true;
        writeFile(QDir(folder).absoluteFilePath(QStringLiteral("surround-demo.jorvedit")),
                  surround.project.writeDocument());
    }

    // Ducking: the voice on a muted bus still lowers the music.
    s = buildProjectFromSounds({sine440, speech});
    {
        Bus bus;
        bus.id = s.project.takeId();
        // The muted bus keeps the voice out of the mix, so the levels measured below are those of
        // the music alone.
        bus.muted = true;
        s.project.buses.append(bus);
        track(1)->bus = bus.id;
        track(1)->dialogue = true;
        track(0)->duck = 12;
    }
    double before = 0, during = 0, after = 0;
    runChecks(failures,
              {
                  {QStringLiteral("no ducking before the voice"),
                   [&] {
                       // One mix serves all three checks. The windows leave the ducking half a
                       // second to set in after the voice starts at 1.5 s, and 0.8 s to let go
                       // after it ends at 3.0 s.
                       const std::vector<float> m = mix();
                       before = measureRms(m, 0.5, 1.4, 0);
                       during = measureRms(m, 2.0, 2.9, 0);
                       after = measureRms(m, 3.8, 4.0, 0);
                   },
                   [&](QString &) { return isNear(before, kA, 0.002); }},
                  {QStringLiteral("ducked by 12 dB while the voice speaks (%1)"),
                   {},
                   [&](QString &label) {
                       label = label.arg(fixed(20 * std::log10(during / before), 1));
                       // 12 dB down is 10^-0.6, about 0.251 of the level before.
                       return isNear(during / before, std::pow(10.0, -0.6), 0.02);
                   }},
                  {QStringLiteral("and comes back after it"), {}, [&](QString &) { return after / before > 0.75; }},
              });

    // Loudness.
    s = buildProjectFromSounds({sine23});
    // Measured once by the first check; the checks after it read the report and the gain worked
    // out from it.
    LoudnessReport report;
    double gain = 0;
    runChecks(failures,
              {
                  {QStringLiteral("1 kHz at -23 dBFS reads -23 LUFS (%1)"),
                   [&] { report = measureLoudness(s.project, {}); },
                   [&](QString &label) {
                       label = label.arg(fixed(report.integratedLufs, 2));
                       return report.measured && isNear(report.integratedLufs, -23, 0.15);
                   }},
                  {QStringLiteral("true peak (%1 dBTP)"),
                   {},
                   [&](QString &label) {
                       label = label.arg(fixed(report.truePeakDbtp, 2));
                       return isNear(report.truePeakDbtp, -23, 0.3);
                   }},
                  {QStringLiteral("normalise to -14 LUFS: %1 dB"), [&] { gain = report.normaliseGain(-14, -1); },
                   [&](QString &label) {
                       label = label.arg(fixed(gain, 2));
                       // From -23 to -14 LUFS is 9 dB, and the peak then reaches about -14 dBTP,
                       // well under the limit of -1.
                       return isNear(gain, 9, 0.2);
                   }},
                  {QStringLiteral("after normalising: %1 LUFS"), [&] { s.project.master.volume = gain; },
                   [&](QString &label) {
                       const LoudnessReport again = measureLoudness(s.project, {});
                       label = label.arg(fixed(again.integratedLufs, 2));
                       return isNear(again.integratedLufs, -14, 0.2);
                   }},
                  {QStringLiteral("normalising never lifts the peak over -1 dBTP"),
                   {},
                   [&](QString &) {
                       LoudnessReport quiet = report;
                       // With the peak at -3 dBTP just 2 dB are left below -1, so the gain must be
                       // 2 and not the 9 the loudness asks for.
                       quiet.truePeakDbtp = -3;
                       return isNear(quiet.normaliseGain(-14, -1), 2, 1e-9);
                   }},
              });

    // Pitch and speed.
    s = buildProjectFromSounds({sine440});
    runChecks(failures,
              {
                  {QStringLiteral("pitch +12 semitones: 440 -> %1 Hz"), [&] { clip(0)->fx->pitch = 1200; },
                   [&](QString &label) {
                       const double f = frequency(0.5, 3.5);
                       label = label.arg(fixed(f, 1));
                       return isNear(f, 880, 26.4);
                   }},
                  {QStringLiteral("pitch -7 semitones: 440 -> %1 Hz"), [&] { clip(0)->fx->pitch = -700; },
                   [&](QString &label) {
                       const double f = frequency(0.5, 3.5);
                       label = label.arg(fixed(f, 1));
                       // Seven semitones down is a factor of 2^(-7/12), about 293.7 Hz.
                       return isNear(f, 440 * std::pow(2.0, -7.0 / 12), 6);
                   }},
                  {QStringLiteral("speed 200%: %1 Hz, keeping the pitch: %2 Hz"),
                   [&] {
                       // The pitch shift is cleared first, so that the change in frequency is due
                       // to the speed.
                       clip(0)->fx->pitch = 0;
                       s.project.setClipSpeed({s.clips.value(0)}, 2, false, false);
                   },
                   [&](QString &label) {
                       // At double speed the 4 s tone lasts 2 s, so the window ends at 1.8. The
                       // same clip is measured again with the pitch kept: first 880 Hz, then 440.
                       const double fast = frequency(0.2, 1.8);
                       clip(0)->fx->keepPitch = true;
                       const double kept = frequency(0.2, 1.8);
                       label = label.arg(fixed(fast, 1), fixed(kept, 1));
                       return isNear(fast, 880, 26.4) && isNear(kept, 440, 13.2);
                   }},
                  {QStringLiteral("pitch correction: 448 -> %1 Hz (A is 440)"),
                   [&] {
                       // Rebuilding inside setUp works because the lambdas refer to the variable,
                       // not to the project it held.
                       s = buildProjectFromSounds({sine448});
                       clip(0)->fx->pitchCorrect = 100;
                   },
                   [&](QString &label) {
                       const double f = frequency(1.0, 3.5);
                       label = label.arg(fixed(f, 1));
                       // 448 Hz is about 31 cents above A. The tolerance of 5.28 Hz is less than
                       // the 8 Hz between them, so an uncorrected tone fails.
                       return isNear(f, 440, 5.28);
                   }},
              });

    // Sync by sound: the recorder heard the same clicks 1.32 s later.
    const auto track0 = std::make_shared<const ClickTrack>();
    const QString camera = write(QStringLiteral("camera.wav"), 20, clicks(track0, 0, 0.005));
    // The recorder also has a floor four times as loud as the camera's, so the match has to rest
    // on the clicks.
    const QString recorder = write(QStringLiteral("recorder.wav"), 15, clicks(track0, kRecorderLate, 0.02));
    const QString silence = write(QStringLiteral("silence.wav"), 15, mono([](double) { return 0.0; }));
    const auto sync = [&](const QString &second) {
        // The project is rebuilt before the clips are looked up, so both belong to the new one.
        s = buildProjectFromSounds({camera, second});
        return syncBySound(s.project, *clip(0), *clip(1), 10);
    };
    runChecks(failures,
              {
                  {QStringLiteral("sync by sound finds the recorder 33 frames late (%1)"),
                   {},
                   [&](QString &label) {
                       const SyncResult r = sync(recorder);
                       label = label.arg(r.found ? QString::number(r.offset) : QStringLiteral("none"));
                       // One frame either way is accepted around 1.32 s x 25 = 33.
                       return r.found && std::abs(r.offset - 33) <= 1;
                   }},
                  {QStringLiteral("and refuses silence"), {}, [&](QString &) { return !sync(silence).found; }},
              });

    // Works on its own project and shares just the sine file and the failure count with the checks
    // here.
    pluginChecks(folder, sine440, failures);

    // Surround upmix, the expander and recordings.
    runChecks(
        failures,
        {
            {QStringLiteral("5.1: the LFE keeps 40 Hz (%1) and drops 2 kHz (%2)"),
             {},
             [](QString &label) {
                 const double low = lfeShare(40), high = lfeShare(2000);
                 label = label.arg(fixed(low, 2), fixed(high, 4));
                 // 40 Hz must keep more than 80 percent of its level in the LFE, and 2 kHz less
                 // than 1 percent.
                 return low > 0.8 && high < 0.01;
             }},
            {QStringLiteral("7.1: dialogue in the centre (%1), the rest in front (%2), the room beside (%3) and "
                            "behind (%4), later"),
             {},
             [](QString &label) {
                 // The full mix holds a 300 Hz tone as dialogue and a 1000 Hz tone as the rest,
                 // while the second buffer holds the dialogue alone, so the upmix can tell the two
                 // apart.
                 std::vector<float> in(size_t(kRate) * 2), voice(size_t(kRate) * 2);
                 for (int i = 0; i < kRate; ++i) {
                     const double v = 0.3 * std::sin(2 * M_PI * 300 * i / kRate);
                     const double rest = 0.3 * std::sin(2 * M_PI * 1000 * i / kRate);
                     in[size_t(2 * i)] = in[size_t(2 * i + 1)] = float(v + rest);
                     voice[size_t(2 * i)] = voice[size_t(2 * i + 1)] = float(v);
                 }
                 std::vector<float> out(size_t(kRate) * 8);
                 UpmixState state;
                 upmix71(state, in.data(), voice.data(), out.data(), kRate);
                 bool quietAtFirst = true;
                 // The side and back channels must be exactly zero for the first 478 frames,
                 // nearly 10 ms, which is the "later" of the label.
                 for (int i = 0; i <= 477; ++i)
                     quietAtFirst = quietAtFirst && out[size_t(8 * i + 4)] == 0.0f && out[size_t(8 * i + 6)] == 0.0f;
                 // Channels are interleaved by eight: 0 is a front one, 2 the centre, 4 a back one
                 // and 6 a side one.
                 const double centre = channelRms(out, 8, 2), front = channelRms(out, 8, 0);
                 const double side = channelRms(out, 8, 6), back = channelRms(out, 8, 4);
                 label = label.arg(fixed(centre, 3), fixed(front, 3), fixed(side, 3), fixed(back, 3));
                 // Each tone has an RMS of 0.3 / sqrt(2) = 0.212. The front limits enclose that
                 // value, so the front holds one tone; with the dialogue still in it, it would
                 // reach 0.3.
                 return quietAtFirst && centre > 0.25 && front > 0.19 && front < 0.23 && side > 0.09 && back > 0.07
                     && side > back;
             }},
            {QStringLiteral("expander: loud passes (%1 dB), quiet sinks (%2 dB), off changes nothing (%3 dB)"),
             {},
             [](QString &label) {
                 const double loud = expanderChange(0.5, -40), quiet = expanderChange(0.003, -40);
                 const double off = expanderChange(0.003, -80);
                 label = label.arg(fixed(loud, 1), fixed(quiet, 1), fixed(off, 1));
                 // A peak of 0.003 is -50.5 dB, 10.5 below the threshold of -40. At ratio 3 that
                 // distance triples, so the sound drops by about 21 dB, inside the limits. A peak
                 // of 0.5 is -6 dB, far above the threshold.
                 return std::abs(loud) < 0.5 && quiet > -25 && quiet < -15 && std::abs(off) < 0.5;
             }},
            {QStringLiteral("the expander is saved in the project"),
             {},
             [](QString &) {
                 AudioFxSettings fx;
                 fx.on = true;
                 fx.expander = -45;
                 fx.expanderRatio = 4;
                 const AudioFxSettings copy = readAudioFxSettings(writeAudioFxSettings(fx));
                 return copy.expander == -45 && copy.expanderRatio == 4;
             }},
            {QStringLiteral("recordings: microphone samples become 16-bit sound"),
             {},
             [](QString &) {
                 // 0.5 x 32767 = 16383.5 rounds to 16384, -1 gives -32767, and 2.0 is held at
                 // 32767 instead of wrapping round.
                 const QByteArray floats = toPcm16(bytesOf(QList<float>{0.0f, 0.5f, -1.0f, 2.0f}), QAudioFormat::Float);
                 // Whole-number samples keep their upper 16 bits: 1073741824 / 65536 = 16384, and
                 // the lowest 32-bit value becomes -32768, one step further down than a float of
                 // -1.
                 const QByteArray ints = toPcm16(bytesOf(QList<int32_t>{1073741824, INT32_MIN}), QAudioFormat::Int32);
                 return floats.size() == 8 && pcm16Values(floats) == QList<int16_t>{0, 16384, -32767, 32767}
                 && ints.size() == 4 && pcm16Values(ints) == QList<int16_t>{16384, -32768};
             }},
        });

    printLine(failures == 0 ? QStringLiteral("all audio checks passed") : QStringLiteral("%1 FAILED").arg(failures));
    return failures == 0 ? 0 : 1;
}

} // namespace editor
