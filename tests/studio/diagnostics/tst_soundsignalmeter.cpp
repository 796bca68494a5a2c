// The sound measurement: loudness against FFmpeg's ebur128 on the very same
// samples, the fault detectors, and the bounded loudness histogram against
// the whole-list form.
#include "studio/diagnostics/soundsignalmeter.h"
#include "tests/support/peaksignals.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Frame counts in the signals made here follow from this rate: 4800 frames are 100 ms, 480 are 10
// ms.
constexpr int kRate = 48000;

// Interleaved frames of a sine in every channel (or only in those of `mask`).
std::vector<float> sine(int channels, double seconds, double amplitude, double hz = 997.0, unsigned mask = ~0U)
{
    const int n = int(seconds * kRate);
    // The vector starts as zeros, so channels outside the mask stay silent.
    std::vector<float> out(size_t(n) * size_t(channels));
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            if (mask & (1U << c))
                out[size_t(i) * size_t(channels) + size_t(c)] =
                    float(amplitude * std::sin(2 * std::numbers::pi * hz * i / kRate));
    return out;
}

// The two must be different vectors, as insert may not read from the vector it is growing.
void append(std::vector<float> &to, const std::vector<float> &more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// Noise from a fixed generator, so every run measures the same samples;
// smoothed over four samples, as programme sound carries little near 24 kHz.
std::vector<float> noise(int channels, double seconds, double amplitude, quint32 seed)
{
    std::vector<float> out(size_t(seconds * kRate) * size_t(channels));
    // Each channel smooths over its own last four values. They start at 0, so the first three
    // frames are a little softer.
    std::vector<std::array<double, 4>> last(static_cast<size_t>(channels));
    for (size_t i = 0; i < out.size(); ++i) {
        // The unsigned product wraps at 32 bits, which is well defined and part of the generator.
        // One seed runs on through all channels, so they do not carry the same noise.
        seed = seed * 1664525U + 1013904223U;
        std::array<double, 4> &l = last[i % size_t(channels)];
        std::rotate(l.begin(), l.begin() + 1, l.end());
        // The upper 24 bits are scaled to the range from -1 to just under 1, so the average of
        // four below cannot exceed the amplitude.
        l[3] = double(seed >> 8) / double(1 << 24) * 2.0 - 1.0;
        out[i] = float(amplitude * (l[0] + l[1] + l[2] + l[3]) / 4.0);
    }
    return out;
}

// Index 0 is stereo and 1 is 5.1; the list itself is checked in layouts().
SpeakerLayout layout(int index)
{
    return speakerLayoutChannels().at(index);
}

// Set the layout first, as the step through the samples comes from the meter's own channel count.
// Pieces of 1024 frames do not line up with blocks of 4800, so the meter has to carry unfinished
// blocks from call to call.
void feed(SoundSignalMeter &m, const std::vector<float> &frames)
{
    const int n = m.channels();
    // The position counts samples but the meter takes frames, hence the division. The last piece
    // may be shorter: 14400 frames make 14 full pieces and one of 64.
    for (size_t at = 0; at < frames.size(); at += size_t(n) * 1024) // in the page's pieces
        m.feed(frames.data() + at, int(std::min<size_t>(1024, (frames.size() - at) / size_t(n))));
}

// The figures count only when ok is true, and ok vouches for the integrated loudness alone. A
// range or peak that was not found is NaN, which fails the comparisons made with it.
struct Ebur128
{
    double integrated = 0, range = 0, truePeak = 0;
    bool ok = false;
};

// Writes the samples as raw floats, lets ffmpeg measure them and reads the figures from its log. A
// file that cannot be opened or a failed run returns with ok still false. The folder lives until
// the function returns, so the file is there for as long as ffmpeg reads it.
Ebur128 ebur128(const std::vector<float> &frames, int channels, const QString &channelLayout)
{
    Ebur128 r;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.f32"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return r;
    f.write(reinterpret_cast<const char *>(frames.data()), qint64(frames.size() * sizeof(float)));
    // Closing writes out what is still buffered; otherwise ffmpeg could read a file that ends too
    // early.
    f.close();
    QProcess p;
    // A raw file has no header, so sample format, rate and channel layout have to be given before
    // the input. The null output throws the sound away, as only the filter's log matters.
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostats"), QStringLiteral("-hide_banner"), QStringLiteral("-f"), QStringLiteral("f32le"),
             QStringLiteral("-ar"), QString::number(kRate), QStringLiteral("-ch_layout"), channelLayout,
             QStringLiteral("-i"), path, QStringLiteral("-af"), QStringLiteral("ebur128=peak=true"),
             QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    // The wait also returns false when ffmpeg could not be started or needs more than two minutes.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return r;
    const QString out = QString::fromUtf8(p.readAllStandardError());
    // The filter logs running figures under the same labels as it goes, so only the text from the
    // last summary on is searched.
    const QString summary = out.mid(out.lastIndexOf(QStringLiteral("Summary:")));
    const auto number = [&summary](const char *label) {
        // The colon belongs to the label: "LRA:" must not match the "LRA low:" and "LRA high:"
        // lines of the summary.
        const QRegularExpression re(QLatin1String(label) + QStringLiteral(R"(\s+(-?[0-9.]+|-inf))"));
        const QRegularExpressionMatch m = re.match(summary);
        return m.hasMatch() ? m.captured(1).toDouble() : std::numeric_limits<double>::quiet_NaN();
    };
    r.integrated = number("I:");
    r.range = number("LRA:");
    r.truePeak = number("Peak:");
    r.ok = std::isfinite(r.integrated);
    Q_UNUSED(channels)
    return r;
}

} // namespace

// Lets the type travel in a QVariant, which the columns and QFETCH of the true-peak test need. It
// has to stand outside any namespace and before its first use.
Q_DECLARE_METATYPE(testsupport::PeakSignal)

class TestSoundSignalMeter : public QObject
{
    Q_OBJECT
private slots:
    void freshMeter();
    void toneReadsMinus20();
    void againstEbur128_data();
    void againstEbur128();
    void truePeakAgainstEbur128_data();
    void truePeakAgainstEbur128();
    void faults_data();
    void faults();
    void nonFiniteSamples_data();
    void nonFiniteSamples();
    void phaseAndDc();
    void spectrumFalls();
    void histogramAgainstWholeList();
    void layouts();
};

// Without a layout there are no channels to read. With one, -99 means "not measured yet", and each
// loudness figure leaves it only once its own window is full: 300 ms are too short for the
// momentary value, 400 ms are enough, and the short-term one still waits.
void TestSoundSignalMeter::freshMeter()
{
    SoundSignalMeter m;
    QVERIFY(m.readMeters().empty());
    m.setLayout(layout(0));
    QCOMPARE(m.momentary(), -99.0);
    QCOMPARE(m.shortTerm(), -99.0);
    QCOMPARE(m.integratedLufs(), -99.0);
    QCOMPARE(m.loudnessRange(), 0.0);
    feed(m, sine(2, 0.3, 0.1));
    QCOMPARE(m.momentary(), -99.0); // first after 400 ms
    feed(m, sine(2, 0.1, 0.1));
    QVERIFY(m.momentary() > -99);
    QCOMPARE(m.shortTerm(), -99.0);
}

// An amplitude of 0.1 is -20 dBFS. A sine's mean power lies 3 dB under its peak and the two
// channels together add those 3 dB again, so near 1 kHz the loudness reads -20 as well. Five
// seconds are enough to fill the short-term window of 3 s.
void TestSoundSignalMeter::toneReadsMinus20()
{
    SoundSignalMeter m;
    m.setLayout(layout(0));
    feed(m, sine(2, 5.0, 0.1));
    QVERIFY2(std::abs(m.momentary() + 20.0) <= 0.1, qPrintable(QString::number(m.momentary())));
    QVERIFY(std::abs(m.shortTerm() + 20.0) <= 0.1);
    QVERIFY(std::abs(m.integratedLufs() + 20.0) <= 0.1);
    const std::vector<SoundSignalMeter::Reading> r = m.readMeters();
    QCOMPARE(r.size(), size_t(2));
    QVERIFY(std::abs(r[0].peak - 0.1F) < 1e-3F);
    // The mean level of a sine is its amplitude over the square root of 2, here 0.0707.
    QVERIFY(std::abs(r[0].rms - float(0.1 / std::sqrt(2.0))) < 1e-3F);
    QVERIFY(std::abs(m.truePeakMaxDb() + 20.0) < 0.1);
}

void TestSoundSignalMeter::againstEbur128_data()
{
    QTest::addColumn<int>("layoutIndex");
    QTest::addColumn<QString>("ffmpegLayout");
    QTest::addColumn<std::vector<float>>("frames");
    const auto dbfs = [](double db) { return std::pow(10.0, db / 20.0); };
    QTest::newRow("tone at -20 dBFS") << 0 << "stereo" << sine(2, 10, dbfs(-20));
    QTest::newRow("tone at -26 dBFS") << 0 << "stereo" << sine(2, 10, dbfs(-26), 440);
    QTest::newRow("tone at -40 dBFS") << 0 << "stereo" << sine(2, 10, dbfs(-40), 3000);
    // Five levels of 6 s each give the loudness range something to measure. Their mean power is
    // near -17.3, which puts the relative gate near -27.3, so the stretch at -30 has to be left
    // out of the integrated figure.
    std::vector<float> steps;
    for (double level : {-30.0, -20.0, -12.0, -25.0, -18.0})
        append(steps, sine(2, 6, dbfs(level), 1000));
    QTest::newRow("level steps") << 0 << "stereo" << steps;
    std::vector<float> bursts;
    // The quiet noise is 34 dB below the loud, far under the relative gate. The seeds 1 to 6 and
    // 50 to 55 do not overlap, so no stretch repeats the numbers of another.
    for (int i = 0; i < 6; ++i) {
        append(bursts, noise(2, 2, 0.5, quint32(i + 1)));
        append(bursts, noise(2, 3, 0.01, quint32(i + 50)));
    }
    QTest::newRow("noise bursts") << 0 << "stereo" << bursts;
    // 5.1: fronts and surrounds, and a loud LFE that adds nothing.
    std::vector<float> surround = sine(6, 12, dbfs(-24), 500, 0b110111);
    // Bit 3 of the mask is the LFE. The two signals are equally long and share no channel, so
    // adding them sample by sample only fills the empty channel.
    const std::vector<float> lfe = sine(6, 12, dbfs(-6), 60, 0b001000);
    for (size_t i = 0; i < surround.size(); ++i)
        surround[i] += lfe[i];
    QTest::newRow("5.1 with LFE") << 1 << "5.1" << surround;
}

void TestSoundSignalMeter::againstEbur128()
{
    QFETCH(int, layoutIndex);
    QFETCH(QString, ffmpegLayout);
    QFETCH(std::vector<float>, frames);
    // A missing ffmpeg is a failure and not a skip, so the comparison cannot drop out unnoticed.
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QFAIL("ffmpeg is needed: it is one of the machine's packages");
    SoundSignalMeter m;
    m.setLayout(layout(layoutIndex));
    feed(m, frames);
    const Ebur128 ref = ebur128(frames, m.channels(), ffmpegLayout);
    QVERIFY(ref.ok);
    const QString both = QStringLiteral("meter I %1 LRA %2 TP %3; ebur128 I %4 LRA %5 TP %6")
                             .arg(m.integratedLufs())
                             .arg(m.loudnessRange())
                             .arg(m.truePeakMaxDb())
                             .arg(ref.integrated)
                             .arg(ref.range)
                             .arg(ref.truePeak);
    // Logged on success too, so that a slow drift towards the limits can be seen.
    qInfo().noquote() << both;
    // ebur128 prints one decimal, so its own rounding comes on top.
    QVERIFY2(std::abs(m.integratedLufs() - ref.integrated) <= 0.1 + 0.05, qPrintable(both));
    QVERIFY2(std::abs(m.loudnessRange() - ref.range) <= 0.5 + 0.05, qPrintable(both));
    QVERIFY2(std::abs(m.truePeakMaxDb() - ref.truePeak) <= 0.3 + 0.05, qPrintable(both));
}

// The flag picks the rule for the comparison: close on both sides for the first set, a lower bound
// only for the full-band one.
void TestSoundSignalMeter::truePeakAgainstEbur128_data()
{
    QTest::addColumn<testsupport::PeakSignal>("signal");
    QTest::addColumn<bool>("fullBand");
    for (const testsupport::PeakSignal &s : testsupport::interSamplePeakSignals())
        QTest::newRow(qPrintable(s.name)) << s << false;
    for (const testsupport::PeakSignal &s : testsupport::fullBandPeakSignals())
        QTest::newRow(qPrintable(QStringLiteral("full band: ") + s.name)) << s << true;
}

// Peaks between the samples, read against ebur128 on the same file. At 44.1
// and 48 kHz the points between the samples are the same, so the meter reads
// 44.1 kHz sound as it would read it resampled.
void TestSoundSignalMeter::truePeakAgainstEbur128()
{
    QFETCH(testsupport::PeakSignal, signal);
    QFETCH(bool, fullBand);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("signal.wav"));
    // Written as floats, so the file does not round the samples and the meter and ebur128 measure
    // the same values.
    QVERIFY(testsupport::writeFloatWav(file, signal.frames, signal.channels, signal.rate));
    const double peer = testsupport::ebur128TruePeak(file);
    QVERIFY(std::isfinite(peer));
    SoundSignalMeter m;
    // The list of layouts starts at stereo, so a single channel gets its layout here, with a
    // weight of 1.
    m.setLayout(signal.channels == 1 ? SpeakerLayout{QStringLiteral("Mono"), {QStringLiteral("C")}, {1}} : layout(0));
    feed(m, signal.frames);
    const QString both =
        QStringLiteral("meter %1 dBTP, ebur128 %2").arg(m.truePeakMaxDb(), 0, 'f', 2).arg(peer, 0, 'f', 1);
    qInfo().noquote() << signal.name << both;
    // ebur128 prints one decimal, so its own rounding comes on top. On
    // full-band sound ebur128 itself reads low: the meter is then at or
    // above it, and what the limit obeys at or above a sixteen-times soxr
    // reading.
    if (fullBand) {
        // With ebur128 at -1.0 the meter must show at least -1.25; there is no upper limit, as a
        // higher reading is expected here.
        QVERIFY2(m.truePeakMaxDb() >= peer - 0.2 - 0.05, qPrintable(both));
        const double soxr = testsupport::soxr16TruePeak(file);
        // This is a figure of its own, apart from the true peak above, and gets no tolerance: it
        // may not read below soxr at all.
        QVERIFY2(m.ceilingPeakMaxDb() >= soxr,
                 qPrintable(both + QStringLiteral(", soxr x16 %1").arg(soxr)));
    } else {
        QVERIFY2(std::abs(m.truePeakMaxDb() - peer) <= 0.2 + 0.05, qPrintable(both));
    }
    // Each channel's reading is its own.
    const std::vector<SoundSignalMeter::Reading> r = m.readMeters();
    QCOMPARE(int(r.size()), signal.channels);
    // The second channel of these signals is expected at 0.8 of the first, so 1.94 dB lower.
    // Swapped channels would give +1.94, one shared reading 0.
    if (signal.channels == 2)
        QVERIFY(std::abs(20 * std::log10(r[1].truePeak / r[0].truePeak) - 20 * std::log10(0.8)) < 0.01);
}

// The rows come in pairs around a limit, one that is reported and one that just is not. Kinds and
// places are listed in the order in which the faults must arrive.
void TestSoundSignalMeter::faults_data()
{
    QTest::addColumn<std::vector<float>>("frames");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QStringList>("wheres");
    // Takes the frames by value, so the shared base stays as it is and calls can be nested to set
    // two runs. The start and count are in frames, and the mask picks the channels: 0b01 is L,
    // 0b10 is R.
    const auto withRun = [](std::vector<float> frames, size_t at, size_t count, float value, int channels, unsigned mask) {
        for (size_t i = at; i < at + count; ++i)
            for (int c = 0; c < channels; ++c)
                if (mask & (1U << c))
                    frames[i * size_t(channels) + size_t(c)] = value;
        return frames;
    };
    const std::vector<float> base = sine(2, 1.0, 0.1);
    const int clip = int(SoundFaultKind::Clipping), flat = int(SoundFaultKind::FlattenedPeaks),
              drop = int(SoundFaultKind::Dropout);
    QTest::newRow("three clipped samples, one fault however long")
        << withRun(base, 1000, 100, 1.0F, 2, 0b10) << QList<int>{clip} << QStringList{"R"};
    // 19200 frames are 400 ms, still within the pause after a reported clip of the same channel.
    QTest::newRow("a second clipped stretch 400 ms later is dropped")
        << withRun(withRun(base, 1000, 3, 0.999F, 2, 0b01), 1000 + 19200, 3, 0.999F, 2, 0b01) << QList<int>{clip}
        << QStringList{"L"};
    // 28800 frames are 600 ms, past that pause. The second run is at -1.0, so clipping must be
    // seen on the negative side too.
    QTest::newRow("one 600 ms later counts")
        << withRun(withRun(base, 1000, 3, 0.999F, 2, 0b01), 1000 + 28800, 3, -1.0F, 2, 0b01) << QList<int>{clip, clip}
        << QStringList{"L", "L"};
    QTest::newRow("five equal samples of 0.5") << withRun(base, 2000, 5, 0.5F, 2, 0b01) << QList<int>{flat}
                                               << QStringList{"L"};
    QTest::newRow("four equal samples of 0.5") << withRun(base, 2000, 4, 0.5F, 2, 0b01) << QList<int>{}
                                               << QStringList{};
    // Nine equal samples are more than enough in number, so here it is the low level alone that
    // keeps them from counting.
    QTest::newRow("equal samples at 0.2") << withRun(base, 2000, 9, 0.2F, 2, 0b01) << QList<int>{} << QStringList{};
    // The place of a dropout is its length: 480 frames are 10 ms. The rows below break one
    // condition each: too short, not in all channels, too long, or with too little sound around
    // it.
    QTest::newRow("a 10 ms gap") << withRun(base, 9000, 480, 0.0F, 2, 0b11) << QList<int>{drop}
                                 << QStringList{"10 ms"};
    QTest::newRow("a gap of 19 frames") << withRun(base, 9000, 19, 0.0F, 2, 0b11) << QList<int>{} << QStringList{};
    QTest::newRow("a gap in one channel") << withRun(base, 9000, 480, 0.0F, 2, 0b01) << QList<int>{}
                                          << QStringList{};
    QTest::newRow("a 250 ms gap") << withRun(sine(2, 2.0, 0.1), 9000, 12000, 0.0F, 2, 0b11) << QList<int>{}
                                  << QStringList{};
    QTest::newRow("a gap in a quiet sine") << withRun(sine(2, 1.0, 0.003), 9000, 480, 0.0F, 2, 0b11) << QList<int>{}
                                           << QStringList{};
    // An amplitude of 0.0003 is about -70 dBFS, so silence need not be all zeros. Five seconds of
    // it give one fault, not one every 2 s, and the loud second in between is what allows the
    // next.
    std::vector<float> quiet = sine(2, 5.0, 0.0003);
    append(quiet, sine(2, 1.0, 0.1));
    append(quiet, sine(2, 3.0, 0.0003));
    QTest::newRow("silence at 2 s, again only after sound")
        << quiet << QList<int>{int(SoundFaultKind::Silence), int(SoundFaultKind::Silence)} << QStringList{"", ""};
}

// Taking the faults hands them over and empties the list, which the last check relies on: a second
// call finds nothing.
void TestSoundSignalMeter::faults()
{
    QFETCH(std::vector<float>, frames);
    QFETCH(QList<int>, kinds);
    QFETCH(QStringList, wheres);
    SoundSignalMeter m;
    m.setLayout(layout(0));
    feed(m, frames);
    const QList<SoundFault> found = m.takeFaults();
    QList<int> foundKinds;
    QStringList foundWheres;
    for (const SoundFault &f : found) {
        foundKinds << f.kind;
        foundWheres << f.where;
    }
    QCOMPARE(foundKinds, kinds);
    QCOMPARE(foundWheres, wheres);
    QVERIFY(m.takeFaults().isEmpty());
}

// A sample that is not a number or infinite is measured as 0: every figure stays finite.
void TestSoundSignalMeter::nonFiniteSamples_data()
{
    QTest::addColumn<float>("bad");
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<float>::infinity();
}

void TestSoundSignalMeter::nonFiniteSamples()
{
    QFETCH(float, bad);
    SoundSignalMeter m;
    m.setLayout(layout(0));
    std::vector<float> frames = sine(2, 6.0, 0.1);
    // The bad stretch starts one second in, so there is sound on both sides of it, as a dropout
    // would need.
    for (size_t i = 48000; i < 48000 + 480; ++i) // 10 ms of bad samples, as a gap of zeros would be
        frames[2 * i] = frames[2 * i + 1] = bad;
    feed(m, frames);
    QVERIFY(std::isfinite(m.momentary()) && std::isfinite(m.shortTerm()));
    // Ten milliseconds counted as 0 within 6 s shift the mean by less than 0.01 dB, well inside
    // the tolerance.
    QVERIFY2(std::abs(m.integratedLufs() + 20.0) <= 0.1, qPrintable(QString::number(m.integratedLufs())));
    // Recursive filters would carry a single NaN on for good, so this late reading shows that none
    // got into them.
    QVERIFY(std::abs(m.momentary() + 20.0) <= 0.1); // the filters recovered at once
    QVERIFY(std::isfinite(m.truePeakMaxDb()) && std::isfinite(m.dcOffsetDb()));
    QVERIFY(std::isfinite(m.phase()));
    for (const SoundSignalMeter::Reading &r : m.readMeters())
        QVERIFY(std::isfinite(r.peak) && std::isfinite(r.rms) && std::isfinite(r.truePeak));
    for (float b : m.bands())
        QVERIFY(std::isfinite(b));
    for (const SoundFault &f : m.takeFaults())
        QVERIFY(f.kind != int(SoundFaultKind::Dropout)); // "not silent": no dropout
}

// Blocks of exactly 4800 frames are fed directly, without the helper, so that each call ends on a
// finished block and the figures can be checked after it.
void TestSoundSignalMeter::phaseAndDc()
{
    SoundSignalMeter m;
    m.setLayout(layout(0));
    std::vector<float> opposite = sine(2, 1.3, 0.1);
    for (size_t i = 0; i < opposite.size(); i += 2)
        opposite[i + 1] = -opposite[i];
    // Each block keeps 0.6 of the old value and adds 0.4 of the new correlation, here -1, starting
    // from 1: 0.2, then -0.28, then -0.568.
    const double expected[] = {1.0 * 0.6 - 0.4, 0.2 * 0.6 - 0.4, -0.28 * 0.6 - 0.4};
    m.feed(opposite.data(), 4800);
    QVERIFY(std::abs(m.phase() - 0.2) < 1e-6);
    m.feed(opposite.data() + 2 * 4800, 4800);
    QVERIFY(std::abs(m.phase() - expected[1]) < 1e-6);
    m.feed(opposite.data() + 4 * 4800, 4800);
    QVERIFY(std::abs(m.phase() - expected[2]) < 1e-6);
    // Three blocks were fed above, so these eight make eleven, one short of the 1.2 s after which
    // the fault is reported.
    m.feed(opposite.data() + 6 * 4800, 8 * 4800);
    QVERIFY(m.takeFaults().isEmpty()); // eleven blocks
    m.feed(opposite.data() + 22 * 4800, 4800);
    const QList<SoundFault> phase = m.takeFaults();
    QCOMPARE(phase.size(), 1); // with the twelfth
    QCOMPARE(phase[0].kind, int(SoundFaultKind::OutOfPhase));
    QVERIFY(m.phaseLowest() < -0.9);
    QVERIFY(!m.phasePoints().empty() && m.phasePoints().size() <= 1200);

    SoundSignalMeter dc;
    dc.setLayout(layout(0));
    std::vector<float> constant(2 * 48000, 0.0F);
    // Only the left channel is offset, so one channel is enough for the fault.
    for (size_t i = 0; i < constant.size(); i += 2)
        constant[i] = 0.02F;
    dc.feed(constant.data(), 3 * 4800);
    QVERIFY(dc.takeFaults().isEmpty());
    // The signal is constant, so starting again at its beginning continues it without a jump.
    dc.feed(constant.data(), 4800);
    QList<SoundFault> f = dc.takeFaults();
    QCOMPARE(f.size(), 1);
    // 0.02 itself would be -34 dBFS; after four blocks the reported figure still lies below that.
    QCOMPARE(f[0].where, QStringLiteral("-39 dBFS"));
    // Another 833 ms of the same offset must not report it again. Faults of other kinds are not
    // looked at here.
    dc.feed(constant.data(), 40000);
    for (const SoundFault &later : dc.takeFaults())
        QVERIFY(later.kind != int(SoundFaultKind::DcOffset));
}

void TestSoundSignalMeter::spectrumFalls()
{
    SoundSignalMeter m;
    m.setLayout(layout(0));
    feed(m, sine(2, 1.0, 0.5, 1000));
    const int band = 15; // 20 x 2^5 = 640 Hz ... the 1 kHz band is 17
    // Three bands make an octave: band 17 lies at 20 * 2^(17/3), about 1016 Hz.
    const float loud = m.bands()[17];
    QVERIFY(loud > -20);
    QVERIFY(m.bands()[band] < loud);
    // One block of silence may lower a band by 3 dB only, however far the sound itself has
    // dropped.
    m.feed(std::vector<float>(2 * 4800, 0.0F).data(), 4800);
    QVERIFY(std::abs(m.bands()[17] - (loud - 3)) < 1e-3);
}

// The bounded form keeps within 0.05 LU of the whole-list form.
void TestSoundSignalMeter::histogramAgainstWholeList()
{
    LoudnessHistogram h;
    h.clear();
    std::vector<double> powers;
    quint32 seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525U + 1013904223U;
        // Spreads the values evenly from -80 to just under -5 LUFS, so some lie under the absolute
        // gate at -70.
        const double lufs = -80.0 + 75.0 * double(seed >> 8) / double(1 << 24);
        const double p = powerOfLoudness(lufs);
        // The histogram gets the values under -70 too and has to leave them out itself; the list
        // is filtered here.
        h.add(p);
        if (p > powerOfLoudness(-70))
            powers.push_back(p);
    }
    // The mean is taken over powers and only then turned into loudness; averaging the decibel
    // values would give a lower figure.
    const auto meanLoudness = [](const std::vector<double> &v) {
        double s = 0;
        for (double p : v)
            s += p;
        return v.empty() ? -99.0 : loudnessOfPower(s / double(v.size()));
    };
    // This first mean, near -17 LUFS, sets both relative gates: 10 below it for the loudness, 20
    // below it for the range.
    const double l = meanLoudness(powers);
    std::vector<double> gated;
    for (double p : powers)
        if (p > powerOfLoudness(l - 10))
            gated.push_back(p);
    QVERIFY(std::abs(h.gatedLoudness(10) - meanLoudness(gated)) < 0.05);

    std::vector<double> values;
    for (double p : powers)
        if (p > powerOfLoudness(l - 20))
            values.push_back(loudnessOfPower(p));
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Adding 0.5 before the cut picks the nearest rank: of 101 values the 95 % one is index 95 and
    // the 10 % one index 10. The smaller of the two keeps the index inside the list.
    const size_t hi = std::min(size_t(0.95 * double(n - 1) + 0.5), n - 1);
    const size_t lo = std::min(size_t(0.10 * double(n - 1) + 0.5), n - 1);
    QVERIFY2(std::abs(h.range() - (values[hi] - values[lo])) < 0.05,
             qPrintable(QStringLiteral("%1 against %2").arg(h.range()).arg(values[hi] - values[lo])));
}

// The order of the channels is part of the contract: the masks in the 5.1 row above depend on the
// LFE being fourth. Each layout needs exactly one weight per channel, as the two lists are matched
// by index.
void TestSoundSignalMeter::layouts()
{
    const QList<SpeakerLayout> all = speakerLayoutChannels();
    QCOMPARE(all.size(), 4);
    QCOMPARE(all[1].channels, QStringList({"L", "R", "C", "LFE", "Ls", "Rs"}));
    QCOMPARE(all[3].channels.size(), 12);
    QCOMPARE(all[2].weights[6], 1.41);
    for (const SpeakerLayout &l : all)
        QCOMPARE(qsizetype(l.weights.size()), l.channels.size());
}

QTEST_GUILESS_MAIN(TestSoundSignalMeter)
#include "tst_soundsignalmeter.moc"
