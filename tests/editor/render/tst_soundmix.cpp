/*
 * Builds small projects in memory, mixes them with Renderer::mixSound and checks the sound against
 * computed values or against a second mix. The inputs are WAV files that the helpers write into
 * one temporary folder shared by the whole run, and addClip places them on tracks. mixOnce uses a
 * fresh renderer for each call. Tests about what carries over between ranges keep one Renderer and
 * call mix on it with ranges that follow each other without a gap. Clips count in sequence frames
 * and mixSound in sample pairs at 48 kHz, while the buffers hold interleaved floats, so pair n
 * sits at 2n and 2n + 1.
 */
#include "editor/audio/vst3host.h"
#include "editor/model/editorcontext.h"
#include "editor/render/soundmix.h"
#include "tests/support/mediafixtures.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace editor;

namespace {

// Sample pairs in one sequence frame: 48000 / 25 = 1920, so sequence frame 12 starts at pair
// 23040.
constexpr int Spf = 1920; // 25 fps

// Source sample i of the ramp file, as the decoder gives it back.
float rampValue(qint64 i)
{
    // A sawtooth of 4000 samples: i = 0 gives -16000 / 32768 = -0.488, i = 3999 gives 15992 /
    // 32768, and i = 4000 starts again. Neighbours differ by 8 / 32768 = 0.00024, far above the
    // 1e-5 tolerances used below, so a read that is one sample off shows up.
    return float((i % 4000) * 8 - 16000) / 32768.0f;
}

// 16-bit stereo PCM WAV whose every sample is known exactly.
bool writeRampWav(const QString &path, int frames, float scale = 1.0f)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream s(&f);
    // WAV fields are little endian, while QDataStream writes big endian by default.
    s.setByteOrder(QDataStream::LittleEndian);
    // Four bytes a frame: two channels of 16 bits.
    const quint32 data = quint32(frames) * 4;
    s.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    s << quint32(36 + data);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(2) << quint32(48000) << quint32(48000 * 4) << quint16(4) << quint16(16);
    s.writeRawData("data", 4);
    s << data;
    for (int i = 0; i < frames; ++i) {
        // At scale 1 this gives back the whole number that rampValue divided by 32768, so the file
        // holds the ramp without rounding loss. Other scales round to the nearest step.
        const qint16 v = qint16(std::lround(rampValue(i) * 32768.0f * scale));
        s << v << v;
    }
    return true;
}

// 32-bit float stereo WAV whose samples are given by value(frame, side).
bool writeFloatWav(const QString &path, int frames, const std::function<float(int, int)> &value)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream s(&f);
    s.setByteOrder(QDataStream::LittleEndian);
    // Without this QDataStream writes a float as an 8-byte double, and the samples would no longer
    // match the sizes in the header.
    s.setFloatingPointPrecision(QDataStream::SinglePrecision);
    const quint32 data = quint32(frames) * 8;
    s.writeRawData("RIFF", 4);
    s << quint32(36 + data);
    s.writeRawData("WAVEfmt ", 8);
    // Format tag 3 means IEEE float samples. A frame is 8 bytes here, two channels of 4, which
    // also sets the byte rate and the data size above.
    s << quint32(16) << quint16(3) << quint16(2) << quint32(48000) << quint32(48000 * 8) << quint16(8) << quint16(32);
    s.writeRawData("data", 4);
    s << data;
    for (int i = 0; i < frames; ++i)
        s << value(i, 0) << value(i, 1);
    return true;
}

// Owns the temporary folder and the two inputs most tests use. Each file lasts 4 s, or 100
// sequence frames, so a clip that reads further than that runs past the end of its source.
struct Fixture
{
    QTemporaryDir dir;
    QString ramp;
    QString tone;

    Fixture()
    {
        ramp = dir.filePath(QStringLiteral("ramp.wav"));
        tone = dir.filePath(QStringLiteral("tone.wav"));
        writeRampWav(ramp, 48000 * 4);
        testsupport::makeToneWav(tone, 1000.0, 4.0, 0.5);
    }
};

Fixture &fixture()
{
    // Built on the first call and kept until the program ends, when the folder is removed. Tests
    // add their own files to the same folder, so a new test needs a file name that no other test
    // uses.
    static Fixture f;
    return f;
}

// The default project has video tracks 1 and 2 and audio tracks 3 and 4.
int addClip(Project &p, const QString &path, int track, qint64 start, qint64 length, qint64 in = 0)
{
    // Each call adds a media entry of its own, even for a path already in the project. Start,
    // length and in-point are sequence frames, and in = 5 skips the first 5 * 1920 samples of the
    // file.
    Media m;
    m.path = path;
    // Set by hand, as nothing here looks into the file.
    m.hasAudio = true;
    const int media = p.addMedia(m);
    Clip c;
    c.id = p.takeId();
    c.media = media;
    c.track = track;
    c.start = start;
    c.length = length;
    c.in = in;
    p.clips.append(c);
    return c.id;
}

std::vector<float> mix(Renderer &r, qint64 start, int count)
{
    // The 9.0 lies outside the range of a mix, so a sample the renderer leaves unwritten shows up
    // in a peak. A peak of 0 therefore proves that silence was really written.
    std::vector<float> out(2 * size_t(count), 9.0f);
    r.mixSound(start, out.data(), count);
    return out;
}

std::vector<float> mixOnce(const Project &p, qint64 start, int count)
{
    // A new renderer has no effect tails, ducking envelope or running plug-ins from an earlier
    // mix, so the result depends on the project and the range alone.
    Renderer r(QSize(64, 36));
    r.setProject(p);
    return mix(r, start, count);
}

float peakOf(const std::vector<float> &v, size_t from = 0, size_t to = SIZE_MAX, int channel = -1)
{
    // The bounds are float indexes, not sample pairs: pair 100 starts at 200. An empty range gives
    // 0. A NaN never raises the peak, because comparing with it is false, so tests that may meet
    // one check std::isfinite as well.
    float peak = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        if (channel < 0 || int(i % 2) == channel)
            peak = std::max(peak, std::fabs(v[i]));
    return peak;
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills the table for the
// slot of the same name, which then runs once for each row. The object has no fields, so no result
// passes from one test to the next through it.
class TstSoundMix : public QObject
{
    Q_OBJECT

private slots:
    void gainPan_data();
    void gainPan();
    void plainClipReadsItsSource();
    void relinkedFileIsHeard();
    void emptyRanges();
    void soloAndMute_data();
    void soloAndMute();
    void retimed_data();
    void retimed();
    void volumeRampEndsSilent();
    void ducking();
    void routing_data();
    void routing();
    void clampedSum();
    void consecutiveRangesContinue();
    void keepPitchRatio();
    void reversedTailBeforeTheSource();
    void nonFiniteSamplesBecomeSilence();
    void hugeSamplesCostNothingAfter();
    void pluginSlotPassesThrough();
    void pluginsOfTheUsersFoldersAreHeard_data();
    void pluginsOfTheUsersFoldersAreHeard();
    void aChangedStateReachesTheRunningPlugin_data();
    void aChangedStateReachesTheRunningPlugin();
    void pitchCorrectionPullsToTheNote();
};

void TstSoundMix::gainPan_data()
{
    QTest::addColumn<double>("db");
    QTest::addColumn<int>("pan");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("right");
    QTest::newRow("neutral") << 0.0 << 0 << 1.0f << 1.0f;
    // Pan lowers only the side it moves away from and leaves the other at full level: +100
    // silences the left, and -50 halves the right.
    QTest::newRow("pan +100") << 0.0 << 100 << 0.0f << 1.0f;
    QTest::newRow("pan -50") << 0.0 << -50 << 1.0f << 0.5f;
    QTest::newRow("-6 dB") << -6.0 << 0 << float(std::pow(10.0, -0.3)) << float(std::pow(10.0, -0.3));
    // By the formula -60 dB would be a gain of 0.001. The row wants 0 to within 1e-6, so this
    // value counts as off.
    QTest::newRow("-60 dB") << -60.0 << 0 << 0.0f << 0.0f;
    // Gain and pan multiply: 10^0.3 = 1.995 on the right, and half of that, 0.998, on the left.
    // The right side goes above 1, so applyGainPan itself must not clamp.
    QTest::newRow("+6 dB pan 50") << 6.0 << 50 << float(std::pow(10.0, 0.3)) * 0.5f << float(std::pow(10.0, 0.3));
}

void TstSoundMix::gainPan()
{
    QFETCH(double, db);
    QFETCH(int, pan);
    QFETCH(float, left);
    QFETCH(float, right);
    // Two stereo pairs, one at +1 and one at -1. The second must come out as the negative of the
    // first, hence the plus signs in the checks.
    float s[4] = {1, 1, -1, -1};
    applyGainPan(s, 2, db, pan);
    QVERIFY(std::fabs(s[0] - left) < 1e-6f && std::fabs(s[2] + left) < 1e-6f);
    QVERIFY(std::fabs(s[1] - right) < 1e-6f && std::fabs(s[3] + right) < 1e-6f);
}

void TstSoundMix::plainClipReadsItsSource()
{
    Project p;
    addClip(p, fixture().ramp, 3, 10, 50, 5);
    // Frame 12 of the sequence is source frame 5 + 2 of the file.
    const std::vector<float> out = mixOnce(p, 12 * Spf, 3000);
    // 3000 samples reach past the next sequence frame at 1920, so the seam between two frames is
    // checked too. The first expected sample is 7 * 1920 = 13440, which is 1440 in the ramp's
    // period: (11520 - 16000) / 32768 = -0.137.
    for (int j = 0; j < 3000; j += 7) {
        const float want = rampValue(7 * Spf + j);
        QCOMPARE(out[2 * size_t(j)], want);
        QCOMPARE(out[2 * size_t(j) + 1], want);
    }
}

void TstSoundMix::relinkedFileIsHeard()
{
    Project p;
    addClip(p, fixture().dir.filePath(QStringLiteral("missing.wav")), 3, 0, 50);
    Renderer r(QSize(64, 36));
    r.setProject(p);
    QCOMPARE(peakOf(mix(r, 0, 4800)), 0.0f);
    // The same media now points at a file that exists.
    p.media.first().path = fixture().tone;
    // The renderer is the same and the media entry is the same, only its path differs. Anything
    // the renderer keeps for a media must therefore also depend on the path, or the clip would
    // stay silent.
    r.setProject(p);
    QVERIFY(peakOf(mix(r, 0, 4800)) > 0.45f);
}

void TstSoundMix::emptyRanges()
{
    Project p;
    addClip(p, fixture().ramp, 3, 10, 20);
    // The clip covers frames 10 to 29. This range ends on the last sample before it, and the next
    // one starts on the first sample after it.
    QCOMPARE(peakOf(mixOnce(p, 0, 10 * Spf)), 0.0f);
    QCOMPARE(peakOf(mixOnce(p, 30 * Spf, 5000)), 0.0f);
    // A range across the clip's start: silence before, sound after.
    const std::vector<float> edge = mixOnce(p, 10 * Spf - 100, 200);
    // The limit of 200 counts floats: the 100 pairs before the clip starts.
    QCOMPARE(peakOf(edge, 0, 200), 0.0f);
    QVERIFY(peakOf(edge, 200) > 0.1f);
    // Zero frames write nothing.
    Renderer r(QSize(64, 36));
    r.setProject(p);
    float untouched[2] = {7, 7};
    r.mixSound(10 * Spf, untouched, 0);
    QCOMPARE(untouched[0], 7.0f);
    // Missing media: the mix goes on silent.
    Project missing;
    addClip(missing, QStringLiteral("/nonexistent/x.wav"), 3, 0, 20);
    QCOMPARE(peakOf(mixOnce(missing, 0, 4000)), 0.0f);
}

void TstSoundMix::soloAndMute_data()
{
    QTest::addColumn<bool>("solo3");
    QTest::addColumn<bool>("mute3");
    QTest::addColumn<bool>("solo4");
    QTest::addColumn<bool>("mute4");
    QTest::addColumn<float>("peak"); // 0.5 tone on 3 and the ramp at 0.25 of full on 4
    // A negative peak marks the row where both tracks add up. Their exact sum is not worked out,
    // and the test only asks for more than the tone's own 0.5.
    QTest::newRow("both play") << false << false << false << false << -1.0f;
    QTest::newRow("solo on 3") << true << false << false << false << 0.5f;
    QTest::newRow("mute 3") << false << true << false << false << 0.25f;
    // A muted track's solo does not silence the others, so track 4 is heard alone.
    QTest::newRow("solo and muted is no solo") << true << true << false << false << 0.25f;
    QTest::newRow("solo on both, 4 muted") << true << false << true << true << 0.5f;
    QTest::newRow("both muted") << false << true << false << true << 0.0f;
}

void TstSoundMix::soloAndMute()
{
    QFETCH(bool, solo3);
    QFETCH(bool, mute3);
    QFETCH(bool, solo4);
    QFETCH(bool, mute4);
    QFETCH(float, peak);
    // Written once and used by every row of the table.
    static const QString quiet = [] {
        const QString path = fixture().dir.filePath(QStringLiteral("quiet.wav"));
        // The ramp peaks at 16000 / 32768 = 0.488, so the scale is 0.25 / 0.488 * 0.999 = 0.511
        // and the file peaks just below 0.25. That is far enough from the tone's 0.5 to tell which
        // track is playing.
        writeRampWav(path, 48000 * 2, 0.25f / (16000.0f / 32768.0f) * 0.999f);
        return path;
    }();
    Project p;
    addClip(p, fixture().tone, 3, 0, 25);
    addClip(p, quiet, 4, 0, 25);
    p.track(3)->solo = solo3;
    p.track(3)->muted = mute3;
    p.track(4)->solo = solo4;
    p.track(4)->muted = mute4;
    const float got = peakOf(mixOnce(p, 0, 9600));
    if (peak < 0)
        QVERIFY(got > 0.5f);
    else
        QVERIFY2(std::fabs(got - peak) < 0.01f, qPrintable(QString::number(got)));
}

void TstSoundMix::retimed_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("reverse");
    QTest::newRow("double speed") << 2.0 << false;
    QTest::newRow("half speed") << 0.5 << false;
    QTest::newRow("reverse") << 1.0 << true;
    QTest::newRow("reverse double") << 2.0 << true;
}

void TstSoundMix::retimed()
{
    QFETCH(double, speed);
    QFETCH(bool, reverse);
    Project p;
    const int id = addClip(p, fixture().ramp, 3, 0, 40, 2);
    p.clip(id)->speed = speed;
    p.clip(id)->reverse = reverse;
    const qint64 from = 3 * Spf;
    const int n = 1920;
    const std::vector<float> out = mixOnce(p, from, n);
    // Source samples the whole clip uses, rounded to whole sequence frames and at least one. At
    // speed 2 that is 80 * 1920 = 153600.
    const double length = double(std::max<qint64>(std::llround(speed * 40), 1)) * Spf;
    for (int j = 0; j < n; j += 13) {
        const double offset = speed * double(from) + speed * j;
        // A reversed clip starts at the last sample of its source range and walks back. At speed 2
        // the offset at the first sample is 2 * 5760 = 11520, so the position is 3840 + 153600 - 1
        // - 11520 = 145919.
        const double pos = reverse ? 2.0 * Spf + length - 1.0 - offset : 2.0 * Spf + offset;
        const qint64 i = qint64(std::floor(pos));
        const float f = float(pos - double(i));
        // Positions between two samples are read by linear interpolation. At half speed each odd j
        // falls midway between neighbours.
        const float want = rampValue(i) + f * (rampValue(i + 1) - rampValue(i));
        // Across the ramp's wrap the neighbours differ by a whole period.
        if ((i + 1) % 4000 == 0)
            continue;
        QVERIFY2(std::fabs(out[2 * size_t(j)] - want) < 1e-5f,
                 qPrintable(QStringLiteral("j %1: %2 vs %3").arg(j).arg(out[2 * size_t(j)]).arg(want)));
    }
}

void TstSoundMix::volumeRampEndsSilent()
{
    Project p;
    const int id = addClip(p, fixture().tone, 3, 0, 50);
    // A reference into the clip's own settings, so the keys appended below change the project that
    // is mixed.
    Param &volume = p.clip(id)->fx->params[Volume];
    Keyframe k;
    k.frame = 0;
    k.value = 0.0;
    volume.keys.append(k);
    k.frame = 25;
    k.value = -60.0;
    volume.keys.append(k);
    const std::vector<float> out = mixOnce(p, 0, 50 * Spf);
    QVERIFY(peakOf(out, 0, 2 * 64) > 0.49f); // the first block is at 0 dB
    QVERIFY(peakOf(out, 2 * 10 * Spf, 2 * 11 * Spf) < peakOf(out, 0, 2 * Spf));
    // QCOMPARE against 0 leaves no tolerance. A plain -60 dB gain would leave 0.0005 of the tone
    // and fail.
    QCOMPARE(peakOf(out, 2 * 25 * Spf), 0.0f); // from -60 dB on: silence
}

void TstSoundMix::ducking()
{
    // Dialogue peaking at about -20 dBFS on track 3; music with duck 12 on 4.
    Project p;
    const QString dialogue = fixture().dir.filePath(QStringLiteral("dialogue.wav"));
    testsupport::makeToneWav(dialogue, 1000.0, 2.0, 0.1);
    const QString music = fixture().dir.filePath(QStringLiteral("music.wav"));
    testsupport::makeToneWav(music, 500.0, 4.0, 0.5);
    addClip(p, dialogue, 3, 0, 50);
    addClip(p, music, 4, 0, 100);
    p.track(3)->dialogue = true;
    p.track(4)->duck = 12;
    p.track(3)->muted = false;
    Renderer r(QSize(64, 36));
    r.setProject(p);
    std::vector<float> all;
    // One renderer takes the blocks in order without gaps, so the ducking envelope runs on from
    // block to block.
    for (qint64 pos = 0; pos < 4 * 48000; pos += 4800) {
        const std::vector<float> b = mix(r, pos, 4800);
        all.insert(all.end(), b.begin(), b.end());
    }
    // Music alone for comparison.
    Project alone = p;
    // Muting the dialogue takes away both its sound and its effect on the music, so the reference
    // holds the music at full level.
    alone.track(3)->muted = true;
    const std::vector<float> reference = mixOnce(alone, 0, 4 * 48000);
    auto musicPeak = [&](double fromS, double toS) {
        // Dialogue is 0.1 at most, so subtracting the music reference shows the music's gain.
        return peakOf(all, size_t(fromS * 96000), size_t(toS * 96000)) - 0.1f;
    };
    const float full = peakOf(reference, size_t(1.5 * 96000), size_t(1.9 * 96000));
    const float ducked = musicPeak(1.5, 1.9);
    // A duck of 12 dB is a gain of 0.251, which takes the music from 0.5 to about 0.126. The
    // limits of 0.20 and 0.30 leave room for the way the two peaks line up.
    QVERIFY2(ducked < full * 0.30f && ducked > full * 0.20f - 0.01f, qPrintable(QString::number(ducked / full)));
    // 450 ms after the dialogue ends (t = 2 s) the music is well on its way back;
    // after 1.5 s more it is nearly full again.
    QVERIFY(peakOf(all, size_t(3.6 * 96000), size_t(3.9 * 96000)) > full * 0.85f);
    // A jump restarts the envelope at 0: the first samples are unducked.
    Renderer jumped(QSize(64, 36));
    jumped.setProject(p);
    const std::vector<float> first = mix(jumped, 48000, 480);
    // One cycle of 500 Hz is 96 samples, so 100 pairs are enough to hold a full peak of the music.
    QVERIFY(peakOf(first, 0, 2 * 100) > 0.45f);
}

void TstSoundMix::routing_data()
{
    QTest::addColumn<int>("bus");
    QTest::addColumn<bool>("busMuted");
    QTest::addColumn<bool>("masterMuted");
    QTest::addColumn<double>("busVolume");
    QTest::addColumn<float>("peak");
    QTest::newRow("to the bus") << 50 << false << false << -6.0 << 0.5f * float(std::pow(10.0, -0.3));
    // The project only has bus 50. With an unknown id the track must neither fall silent nor pick
    // up that bus's -6 dB.
    QTest::newRow("missing bus goes straight out") << 77 << false << false << -6.0 << 0.5f;
    QTest::newRow("muted bus") << 50 << true << false << 0.0 << 0.0f;
    QTest::newRow("muted master") << 0 << false << true << 0.0 << 0.0f;
}

void TstSoundMix::routing()
{
    QFETCH(int, bus);
    QFETCH(bool, busMuted);
    QFETCH(bool, masterMuted);
    QFETCH(double, busVolume);
    QFETCH(float, peak);
    Project p;
    addClip(p, fixture().tone, 3, 0, 25);
    Bus b;
    b.id = 50;
    b.volume = busVolume;
    b.muted = busMuted;
    p.buses.append(b);
    p.track(3)->bus = bus;
    p.master.muted = masterMuted;
    const float got = peakOf(mixOnce(p, 0, 9600));
    QVERIFY2(std::fabs(got - peak) < 0.01f, qPrintable(QString::number(got)));
}

void TstSoundMix::clampedSum()
{
    Project p;
    const QString loud = fixture().dir.filePath(QStringLiteral("loud.wav"));
    testsupport::makeToneWav(loud, 1000.0, 1.0, 0.9);
    for (int t = 0; t < 3; ++t) {
        // Tracks 3 and 4 exist already and the third is added. The clips start together, so their
        // tones are in phase and sum to 3 * 0.9 = 2.7 before the clamp.
        const int track = t < 2 ? 3 + t : p.addTrack(1);
        addClip(p, loud, track, 0, 25);
    }
    const std::vector<float> out = mixOnce(p, 0, 9600);
    QCOMPARE(peakOf(out), 1.0f);
    for (float v : out)
        QVERIFY(v >= -1.0f && v <= 1.0f);
}

void TstSoundMix::consecutiveRangesContinue()
{
    Project p;
    addClip(p, fixture().tone, 3, 0, 50);
    // Delay with feedback and reverb both sound on after their input, so a range can only come out
    // right if the renderer carries their state over from the range before.
    AudioFxSettings &fx = p.track(3)->fx;
    fx.on = true;
    fx.delay = 120;
    fx.feedback = 40;
    fx.delayMix = 50;
    fx.roomSize = 60;
    fx.roomMix = 30;
    const std::vector<float> whole = mixOnce(p, 0, 9600);
    Renderer r(QSize(64, 36));
    r.setProject(p);
    // Pair 4000 lies 160 samples into sequence frame 2, so the split does not fall on a frame
    // boundary.
    std::vector<float> split = mix(r, 0, 4000);
    const std::vector<float> rest = mix(r, 4000, 5600);
    split.insert(split.end(), rest.begin(), rest.end());
    for (size_t i = 0; i < whole.size(); ++i)
        QVERIFY2(std::fabs(whole[i] - split[i]) < 1e-5f, qPrintable(QString::number(i)));
    // A jump back starts the effect tails afresh: the same as a fresh renderer.
    const std::vector<float> again = mix(r, 0, 9600);
    for (size_t i = 0; i < whole.size(); i += 11)
        QVERIFY(std::fabs(whole[i] - again[i]) < 1e-5f);
}

void TstSoundMix::keepPitchRatio()
{
    // A pitch-shifted clip keeps its length and level: a steady tone stays steady.
    Project p;
    const int id = addClip(p, fixture().tone, 3, 0, 50);
    p.clip(id)->fx->pitch = 700;
    const std::vector<float> out = mixOnce(p, 0, 48000);
    // Floats 48000 to 96000 are the second half of the mix, which keeps the start of the pitch
    // shifter out of the measurement. The upper limit of 0.51 catches a shifter that adds level to
    // the 0.5 tone.
    const float late = peakOf(out, 48000, 96000);
    QVERIFY2(late > 0.3f && late <= 0.51f, qPrintable(QString::number(late)));
    p.clip(id)->fx->pitch = 0;
    p.clip(id)->speed = 2.0;
    p.clip(id)->fx->keepPitch = true;
    QVERIFY(peakOf(mixOnce(p, 0, 48000), 48000, 96000) > 0.3f);
}

void TstSoundMix::reversedTailBeforeTheSource()
{
    // Speed 1.4 over one frame rounds the reversed length down to 1920 samples,
    // so the last part of the clip maps to source positions below 0.
    Project p;
    const int id = addClip(p, fixture().ramp, 3, 0, 1);
    // llround(1.4 * 1) = 1 frame, so the source range is 1920 samples while the clip steps through
    // 1.4 * 1920 = 2688. The position 1919 - 1.4 * j drops below 0 from j = 1371.
    p.clip(id)->speed = 1.4;
    p.clip(id)->reverse = true;
    const std::vector<float> out = mixOnce(p, 1500, 420);
    QCOMPARE(out.size(), size_t(840));
    // The range starts at position 1919 - 2100 = -181, so all of it lies before the source. There
    // the first sample is held, -0.488, rather than silence.
    for (float v : out)
        QVERIFY(std::isfinite(v) && std::fabs(v - rampValue(0)) < 1e-5f);
    // The same clip over its whole length still reads backwards from its end.
    const std::vector<float> whole = mixOnce(p, 0, 1920);
    QVERIFY(std::fabs(whole[0] - rampValue(1919)) < 1e-5f);
}

void TstSoundMix::nonFiniteSamplesBecomeSilence()
{
    // A 32-bit float WAV whose first half second is NaN and infinities, then a steady 0.25.
    const QString path = fixture().dir.filePath(QStringLiteral("nonfinite.wav"));
    QVERIFY(writeFloatWav(path, 48000, [](int i, int) {
        return i < 24000 ? (i % 2 ? std::numeric_limits<float>::infinity() : std::nanf("")) : 0.25f;
    }));
    Project p;
    addClip(p, path, 3, 0, 25);
    // The delay feeds its output back into itself, so a single NaN that got in would come round
    // again for as long as the renderer lives.
    AudioFxSettings &fx = p.track(3)->fx;
    fx.on = true;
    fx.delay = 120;
    fx.feedback = 40;
    fx.delayMix = 50;
    Renderer r(QSize(64, 36));
    r.setProject(p);
    // The split falls where the file turns good, so the second mix starts with whatever state the
    // bad samples left behind.
    std::vector<float> out = mix(r, 0, 24000);
    const std::vector<float> rest = mix(r, 24000, 24000);
    out.insert(out.end(), rest.begin(), rest.end());
    for (float v : out)
        QVERIFY(std::isfinite(v) && v >= -1.0f && v <= 1.0f);
    // The effect tail is not poisoned: the steady part sounds.
    QVERIFY(peakOf(out, 2 * 40000) > 0.1f);
}

void TstSoundMix::hugeSamplesCostNothingAfter()
{
    // Finite but huge samples, as a damaged file can hold, through a track's
    // and the master's processing: afterwards the mix is what it would be had
    // they been silence.
    const auto file = [](bool damaged) {
        // The inner function copies the flag, because it is called after the outer one has
        // returned.
        return [damaged](int i, int side) {
            // One sample on each side, left at 1000 and right at 1001, with opposite signs. The
            // clean file has 0 at the same places, so it is exactly the sound expected had the
            // huge samples been silence.
            if (i == 1000 + side)
                return damaged ? (side ? -3e38f : 3e38f) : 0.f;
            return 0.25f * float(std::sin(i * 0.05));
        };
    };
    const QString bad = fixture().dir.filePath(QStringLiteral("huge.wav"));
    const QString clean = fixture().dir.filePath(QStringLiteral("huge-clean.wav"));
    QVERIFY(writeFloatWav(bad, 48000, file(true)));
    QVERIFY(writeFloatWav(clean, 48000, file(false)));
    std::vector<float> outs[2];
    for (int damaged = 0; damaged < 2; ++damaged) {
        Project p;
        addClip(p, damaged ? bad : clean, 3, 0, 25);
        AudioFxSettings &fx = p.track(3)->fx;
        fx.on = true;
        // 3e38 is close to the largest float, 3.4e38, so a boost of little more than a tenth
        // already overflows to infinity. The settings here and below put such boosts on the track
        // and the master.
        fx.low = 12;
        fx.delay = 120;
        fx.feedback = 40;
        fx.delayMix = 50;
        p.track(3)->volume = 12;
        p.master.fx.on = true;
        p.master.fx.high = 6;
        p.master.fx.limiter = true;
        Renderer r(QSize(64, 36));
        r.setProject(p);
        for (qint64 at = 0; at < 48000; at += 4800) {
            const std::vector<float> part = mix(r, at, 4800);
            outs[damaged].insert(outs[damaged].end(), part.begin(), part.end());
        }
    }
    for (float v : outs[1])
        QVERIFY(std::isfinite(v) && v >= -1.0f && v <= 1.0f);
    QVERIFY(peakOf(outs[1], 2 * 40000) > 0.1f);
    // The first block holds the huge samples and only has to stay finite and within range. From
    // pair 4800 on, the damaged mix must match the clean one.
    for (size_t i = 2 * 4800; i < outs[1].size(); ++i)
        QVERIFY2(std::abs(outs[1][i] - outs[0][i]) < 1e-5f, qPrintable(QString::number(i / 2)));
}

void TstSoundMix::pluginSlotPassesThrough()
{
    Project p;
    addClip(p, fixture().ramp, 3, 0, 25);
    const std::vector<float> plain = mixOnce(p, 0, 4000);
    PluginSlot slot;
    // No file is written under this name, so the slot has nothing to load.
    slot.path = fixture().dir.filePath(QStringLiteral("never-loaded.vst3"));
    slot.cid = QStringLiteral("ABCD");
    slot.params.insert(1, 0.5);
    p.track(3)->plugins.append(slot);
    p.master.plugins.append(slot);
    // Comparing the vectors uses plain equality, so an idle slot may not change even the last bit
    // of a sample.
    QCOMPARE(mixOnce(p, 0, 4000), plain);
}

void TstSoundMix::pluginsOfTheUsersFoldersAreHeard_data()
{
    QTest::addColumn<QString>("where"); // "mine": in a folder of the user's; "elsewhere": in none
    QTest::addColumn<double>("gain");
    QTest::newRow("a folder of the user's") << "mine" << 0.5;
    QTest::newRow("a copy outside every folder is passed over") << "elsewhere" << 1.0;
}

// "JORV Test Gain" at a quarter of its control halves the sound.
void TstSoundMix::pluginsOfTheUsersFoldersAreHeard()
{
    QFETCH(QString, where);
    QFETCH(double, gain);
    const QString built = QStringLiteral(JORV_BIN_DIR "/testplugins");
    // The built folder must hold exactly one plug-in, since the test takes its path and class id
    // from the first result.
    const QList<Vst3Info> found = scanVst3({built}, nullptr);
    QCOMPARE(found.size(), 1);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("mine")) && QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
    const QString mine = dir.filePath(QStringLiteral("mine"));
    PluginSlot slot;
    // The copy lies in one of the two folders, but only "mine" is registered below. In the other
    // row the file is there and only its place keeps it from being used, so the tone stays at 0.5.
    slot.path = dir.filePath(where + QStringLiteral("/gain.so"));
    QVERIFY(QFile::copy(found.first().path, slot.path));
    slot.cid = found.first().cid;
    slot.params = {{1u, 0.25}};
    Project p;
    addClip(p, fixture().tone, 3, 0, 25);
    p.master.plugins = {slot};
    auto context = std::make_shared<EditorContext>();
    // The context is given a function rather than a list, and the function holds its own copy of
    // the path.
    context->registerPluginFolders([mine] { return QStringList{mine}; });
    Renderer r(QSize(64, 36), context);
    r.setProject(p);
    const std::vector<float> out = mix(r, 0, 9600);
    // A 0.5 sine: its peak over a whole number of cycles.
    QVERIFY2(std::abs(peakOf(out, 2 * 4800) - gain * 0.5) < 0.01, qPrintable(QString::number(peakOf(out, 2 * 4800))));
}

void TstSoundMix::aChangedStateReachesTheRunningPlugin_data()
{
    QTest::addColumn<double>("control"); // the slot's own control value; negative: none
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<double>("gainBefore");
    QTest::addColumn<double>("gainAfter");
    // The state sets the gain directly: 0.5, then 1.5. The louder result is 0.5 * 1.5 = 0.75,
    // still below the clamp.
    QTest::newRow("a new state") << -1.0 << QByteArray(R"({"1":0.5})") << QByteArray(R"({"1":1.5})") << 0.5 << 1.5;
    // The slot's control is applied on top of the state. At 0.25 it gives a gain of 0.5, and it
    // must do so again after the new state, which would otherwise raise the gain to 1.5.
    QTest::newRow("the control set again over it")
        << 0.25 << QByteArray(R"({"1":1.0})") << QByteArray(R"({"1":1.5})") << 0.5 << 0.5;
}

// Playback keeps its renderer and the plug-ins running in it: a slot's state
// changed in the project reaches the running plug-in at the next block, as an
// export's fresh renderer would load it.
void TstSoundMix::aChangedStateReachesTheRunningPlugin()
{
    QFETCH(double, control);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(double, gainBefore);
    QFETCH(double, gainAfter);
    const QString built = QStringLiteral(JORV_BIN_DIR "/testplugins");
    const QList<Vst3Info> found = scanVst3({built}, nullptr);
    QCOMPARE(found.size(), 1);
    PluginSlot slot;
    slot.path = found.first().path;
    slot.cid = found.first().cid;
    slot.state = before;
    // A negative control leaves the parameter list empty, so the state alone decides the gain.
    if (control >= 0)
        slot.params = {{1u, control}};
    Project p;
    addClip(p, fixture().tone, 3, 0, 25);
    p.master.plugins = {slot};
    auto context = std::make_shared<EditorContext>();
    context->registerPluginFolders([built] { return QStringList{built}; });
    Renderer r(QSize(64, 36), context);
    r.setProject(p);
    const float first = peakOf(mix(r, 0, 9600), 2 * 4800); // over its second half
    QVERIFY2(std::abs(first - gainBefore * 0.5) < 0.01, qPrintable(QString::number(first)));
    p.master.plugins.first().state = after;
    // The same renderer gets the changed project, so the plug-in it runs has to take over the new
    // state.
    r.setProject(p);
    // Starts where the first mix ended, so no jump in time can be what brings the new state in.
    const float second = peakOf(mix(r, 9600, 9600), 2 * 4800);
    QVERIFY2(std::abs(second - gainAfter * 0.5) < 0.01, qPrintable(QString::number(second)));
}

// The strongest frequency between 420 and 470 Hz (0.25 Hz steps) of the
// left channel from fromFrame on: a pitch shifter's crossfades wobble the
// phase, so zero crossings would mislead.
static double frequencyOf(const std::vector<float> &v, size_t fromFrame)
{
    // Starts below any possible power, so silence gives 420 and not 0. A tone outside the searched
    // range is never reported as such.
    double best = 0, bestPower = -1;
    const size_t frames = v.size() / 2;
    for (double f = 420.0; f <= 470.0; f += 0.25) {
        double re = 0, im = 0;
        const double w = 2 * M_PI * f / 48000.0;
        // Correlates the signal with a cosine and a sine at f. The sum of the squares does not
        // depend on the phase of the tone. Taking every second pair halves the work and still
        // samples at 24 kHz, far above what 470 Hz needs.
        for (size_t i = fromFrame; i < frames; i += 2) {
            re += v[2 * i] * std::cos(w * double(i));
            im += v[2 * i] * std::sin(w * double(i));
        }
        if (re * re + im * im > bestPower) {
            bestPower = re * re + im * im;
            best = f;
        }
    }
    return best;
}

void TstSoundMix::pitchCorrectionPullsToTheNote()
{
    const QString sharp = fixture().dir.filePath(QStringLiteral("sharp.wav"));
    testsupport::makeToneWav(sharp, 446.4, 3.0, 0.5); // a quarter of a semitone above A4
    Project p;
    const int id = addClip(p, sharp, 3, 0, 75);
    // Without correction the tone must be found where it was written, which also checks
    // frequencyOf itself. Only the second of the two mixed seconds is measured.
    QVERIFY(std::fabs(frequencyOf(mixOnce(p, 0, 96000), 48000) - 446.4) < 0.5);
    p.clip(id)->fx->pitchCorrect = 100;
    const double corrected = frequencyOf(mixOnce(p, 0, 96000), 48000);
    QVERIFY2(std::fabs(corrected - 440.0) < 1.5, qPrintable(QString::number(corrected)));
    p.clip(id)->fx->pitchCorrect = 50;
    const double half = frequencyOf(mixOnce(p, 0, 96000), 48000);
    // Half the correction leaves an eighth of a semitone: 440 * 2^(0.125 / 12) = 443.2. The limits
    // shut out both the full correction at 440 and the untouched 446.4.
    QVERIFY2(half > 441.5 && half < 445.0, qPrintable(QString::number(half))); // halfway: 443.2
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstSoundMix)
#include "tst_soundmix.moc"
