/*
 * Checks the loudness meter and the film measurement built on it against calculated values and
 * FFmpeg's own readings. The first tests push generated 48 kHz stereo samples straight into a
 * LoudnessMeter; the later ones build a project around a sound file and pass it through
 * measureLoudness(), which covers mixing, progress, cancelling and plug-ins as well. The FFmpeg
 * comparisons work from a written file, so both sides judge the same sound.
 */
#include "editor/audio/loudnessmeter.h"
#include "editor/render/soundanalysis/measureloudness.h"
#include "editor/audio/vst3host.h"
#include "editor/audio/wavfile.h"
#include "editor/export/exporter.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/peaksignals.h"
#include "tests/support/projectbuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>

using namespace editor;
using testsupport::PeakSignal;

// Lets a PeakSignal travel through a test data column and QFETCH.
Q_DECLARE_METATYPE(PeakSignal)

namespace {

// Interleaved stereo at 48 kHz with the same value in both channels, so the result holds twice as
// many floats as frames.
std::vector<float> sine(double hz, double amplitude, int frames, double phase = 0)
{
    std::vector<float> out(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const float v = float(amplitude * std::sin(2 * M_PI * hz * i / 48000.0 + phase));
        out[size_t(2 * i)] = out[size_t(2 * i + 1)] = v;
    }
    return out;
}

// Takes interleaved stereo; the meter counts frames, hence half the vector's size.
LoudnessMeter measured(const std::vector<float> &s)
{
    LoudnessMeter m;
    m.push(s.data(), int(s.size() / 2));
    return m;
}

QByteArray pcm16(const std::vector<float> &s)
{
    // Four bytes per float: toPcm16 gets the raw sample memory, not converted numbers.
    QByteArray bytes(reinterpret_cast<const char *>(s.data()), qsizetype(s.size() * 4));
    return toPcm16(bytes, QAudioFormat::Float);
}

// Goes back to float with a divisor of 32768, so -32768 gives exactly -1 and 32767 just under 1.
// The meter then sees the rounded samples that the file holds, not the finer ones they came from.
std::vector<float> fromPcm16(const QByteArray &b)
{
    std::vector<float> out(size_t(b.size() / 2));
    const auto *p = reinterpret_cast<const int16_t *>(b.constData());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = p[i] / 32768.0f;
    return out;
}

// FFmpeg's own reading of a file in one run: ebur128 with the true peak and astats.
struct PeerReading
{
    // NaN marks a reading that was not found. Each comparison with it is false, so a log that
    // fails to parse fails the test instead of passing as 0.
    double integrated = NAN;
    double truePeak = NAN;
    double samplePeak = NAN;
};

PeerReading peerReading(const QString &file)
{
    QProcess p;
    // The null output discards the sound; the readings come from the log on standard error.
    // -nostats keeps the progress lines out of it.
    p.start(testsupport::findProgram("ffmpeg"),
            {"-hide_banner", "-nostats", "-i", file, "-af", "ebur128=peak=true,astats", "-f", "null", "-"});
    p.waitForFinished(60000);
    const QString log = QString::fromUtf8(p.readAllStandardError());
    PeerReading r;
    // Keeps the last match, because the log repeats its labels: ebur128 prints running values
    // before its summary, and astats prints each channel before the overall figures. The first
    // match would be a partial reading.
    const auto last = [&log](const QString &pattern) {
        double v = NAN;
        QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(log);
        while (it.hasNext())
            v = it.next().captured(1).toDouble();
        return v;
    };
    r.integrated = last(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS"));
    r.truePeak = last(QStringLiteral("Peak:\\s+(-?[0-9.]+) dBFS"));
    r.samplePeak = last(QStringLiteral("Peak level dB:\\s+(-?[0-9.]+)"));
    return r;
}

} // namespace

class TstLoudnessMeter : public QObject
{
    Q_OBJECT

private slots:
    // -100 is the meter's floor before any sound. Pushes of zero and of negative frame counts must
    // leave the reading intact, and reset() must bring back the starting state, peaks included.
    void fresh()
    {
        LoudnessMeter m;
        QCOMPARE(m.momentary(), -100.0);
        QCOMPARE(m.shortTerm(), -100.0);
        QCOMPARE(m.integrated(), -100.0);
        QCOMPARE(m.samplePeak, 0.0f);
        QCOMPARE(m.truePeak, 0.0f);
        const std::vector<float> tone = sine(1000, 0.5, 48000);
        m.push(tone.data(), 48000);
        m.push(tone.data(), 0);
        m.push(tone.data(), -5);
        QVERIFY(m.integrated() > -10);
        m.reset();
        QCOMPARE(m.momentary(), -100.0);
        QCOMPARE(m.integrated(), -100.0);
        QCOMPARE(m.truePeak, 0.0f);
    }

    // In stereo a sine's LUFS about equals its peak in dB: each channel has a mean square of half
    // the squared amplitude, the two add up to the whole, and the K-weighting's gain near 1 kHz
    // cancels the constant -0.691. At 1000 Hz the weighting is slightly stronger than at 997 Hz,
    // hence -22.99 rather than -23.
    void tones_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<double>("peakDb");
        QTest::addColumn<double>("lufs");
        QTest::newRow("1 kHz at -23") << 1000.0 << -23.0 << -22.99;
        QTest::newRow("997 Hz full scale") << 997.0 << 0.0 << 0.00;
    }

    void tones()
    {
        QFETCH(double, hz);
        QFETCH(double, peakDb);
        QFETCH(double, lufs);
        // Five seconds fill both the 400 ms momentary and the 3 s short-term window, so on a
        // steady tone all three loudness readings must agree.
        const LoudnessMeter m = measured(sine(hz, std::pow(10.0, peakDb / 20), 48000 * 5));
        QVERIFY2(std::fabs(m.integrated() - lufs) < 0.01, qPrintable(QString::number(m.integrated())));
        QVERIFY(std::fabs(m.momentary() - lufs) < 0.01);
        QVERIFY(std::fabs(m.shortTerm() - lufs) < 0.01);
        QVERIFY(std::fabs(amplitudeToDb(m.truePeak) - peakDb) < 0.05);
    }

    void shortSound()
    {
        // 390 ms: three whole blocks for momentary, no gating block yet.
        const LoudnessMeter m = measured(sine(1000, 0.1, 48000 * 39 / 100));
        // 18720 frames make three blocks of 4800 with 4320 left over, while a gating block needs
        // 19200. The momentary limits are wide because only the presence of a plausible value
        // matters here; the integrated value must still be at the floor.
        QVERIFY(m.momentary() > -40 && m.momentary() < -15);
        QCOMPARE(m.integrated(), -100.0);
    }

    void silence()
    {
        // The count is in floats, so this is two seconds of stereo. Zero energy has no logarithm,
        // and the readings must stop at the floor instead of going to minus infinity.
        const LoudnessMeter m = measured(std::vector<float>(48000 * 4, 0.0f));
        QCOMPARE(m.momentary(), -100.0);
        QCOMPARE(m.shortTerm(), -100.0);
        QCOMPARE(m.integrated(), -100.0);
    }

    void truePeak()
    {
        // 12 kHz whose samples fall at ±0.7071 of a crest of 1: 0 dBTP.
        const LoudnessMeter m = measured(sine(12000, 1.0, 4800, M_PI / 4));
        // At 12 kHz each sample advances a quarter turn, so from 45 degrees the samples land at
        // 45, 135, 225 and 315 and never on a crest. The sample peak reads about -3 dB, and only
        // interpolation between samples finds the 0 dB crest.
        QVERIFY(std::fabs(m.samplePeak - 0.7071f) < 1e-4f);
        QVERIFY2(std::fabs(amplitudeToDb(m.truePeak)) < 0.1, qPrintable(QString::number(m.truePeak)));
    }

    // The film's true peak, as the mixer shows it and normalising caps it,
    // against ebur128's reading of the film's own export (the mix is at
    // 48 kHz, and a mono clip plays 3 dB down in each of two channels).
    void filmTruePeakAgainstEbur128_data()
    {
        QTest::addColumn<PeakSignal>("signal");
        for (const PeakSignal &s : testsupport::interSamplePeakSignals())
            QTest::newRow(qPrintable(s.name)) << s;
    }

    void filmTruePeakAgainstEbur128()
    {
        QFETCH(PeakSignal, signal);
        QTemporaryDir dir;
        const QString file = dir.filePath("signal.wav");
        QVERIFY(testsupport::writeFloatWav(file, signal.frames, signal.channels, signal.rate));
        Project p = testsupport::pictureAndToneProject(QString(), file);
        p.clips.removeFirst(); // sound only
        EncodeSettings film;
        film.path = dir.filePath("film.wav");
        film.codec = QStringLiteral("none");
        // Float PCM keeps the mix's peaks as they are: no integer rounding or clipping, and no
        // lossy coding to shift them before ebur128 reads the file.
        film.audioCodec = QStringLiteral("pcm32f");
        QString message;
        QVERIFY2(exportRun(p, film, nullptr, {}, &message), qPrintable(message));
        const double peer = testsupport::ebur128TruePeak(film.path);
        // Stops here if ebur128 gave no reading, so that is not reported as a mismatch.
        QVERIFY(std::isfinite(peer));
        const LoudnessReport r = measureLoudness(p, {});
        const QString both =
            QStringLiteral("film %1 dBTP, ebur128 %2").arg(r.truePeakDbtp, 0, 'f', 2).arg(peer, 0, 'f', 1);
        qInfo().noquote() << signal.name << both;
        // ebur128 prints one decimal, so its own rounding comes on top.
        QVERIFY2(std::fabs(r.truePeakDbtp - peer) <= 0.2 + 0.05, qPrintable(both));
    }

    void decibels()
    {
        // 1e-6 would be -120 dB, so this checks the clamp at -100; zero must land on the same
        // floor.
        QCOMPARE(amplitudeToDb(1e-6f), -100.0);
        QCOMPARE(amplitudeToDb(0.0f), -100.0);
        QCOMPARE(amplitudeToDb(1.0f), 0.0);
        QVERIFY(std::fabs(amplitudeToDb(0.5f) + 6.0206) < 1e-3);
    }

    // Worked through: the absolute gate drops the silence, leaving equal lengths at about -20 and
    // -45 LUFS, whose mean energy is near -23. The relative gate lies 10 LU below that, at about
    // -33, so the quiet passages go too and the result returns to near -20.
    void gates()
    {
        // Speech-like bursts with long silences integrate over the bursts only;
        // a passage far below the gated mean is dropped by the relative gate
        // (kept, it would pull the result down by about 3 LU).
        std::vector<float> s;
        const std::vector<float> loud = sine(1000, std::pow(10.0, -20 / 20.0), 48000 * 2);
        const std::vector<float> quiet = sine(1000, std::pow(10.0, -45 / 20.0), 48000 * 2);
        const std::vector<float> gap(48000 * 2 * 2, 0.0f);
        for (int i = 0; i < 3; ++i) {
            s.insert(s.end(), loud.begin(), loud.end());
            s.insert(s.end(), gap.begin(), gap.end());
            s.insert(s.end(), quiet.begin(), quiet.end());
        }
        const double integrated = measured(s).integrated();
        const double alone = measured(loud).integrated();
        // The match is not exact because blocks that straddle a burst's edge hold only part of its
        // energy yet still pass the gate. That pulls the mean down by about half a LU.
        QVERIFY2(std::fabs(integrated - alone) < 0.8, qPrintable(QStringLiteral("%1 %2").arg(integrated).arg(alone)));
    }

    void normaliseGain_data()
    {
        QTest::addColumn<double>("integrated");
        QTest::addColumn<double>("peak");
        QTest::addColumn<bool>("wasMeasured");
        QTest::addColumn<double>("gain");
        // The gain is the smaller of target minus loudness and ceiling minus peak, here with -14
        // and -1. This row allows 6 by loudness but only 2 by peak, so 2 wins; "down" takes -4
        // over 0, and "to target" takes 6 over 11. The silent row would come to 56 by that rule,
        // so the unmeasured flag has to force 0.
        QTest::newRow("ceiling wins") << -20.0 << -3.0 << true << 2.0;
        QTest::newRow("down") << -10.0 << -1.0 << true << -4.0;
        QTest::newRow("to target") << -20.0 << -12.0 << true << 6.0;
        QTest::newRow("silent") << -70.0 << -100.0 << false << 0.0;
    }

    void normaliseGain()
    {
        QFETCH(double, integrated);
        QFETCH(double, peak);
        QFETCH(bool, wasMeasured);
        QFETCH(double, gain);
        // Filled by position: integrated loudness, true peak, highest short-term loudness,
        // measured flag. Reordering the struct's fields would change what this tests.
        LoudnessReport r{integrated, peak, -70, wasMeasured};
        QCOMPARE(r.normaliseGain(-14, -1), gain);
    }

    void againstFfmpeg_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("tone") << "tone";
        QTest::newRow("noise") << "noise";
    }

    void againstFfmpeg()
    {
        QFETCH(QString, kind);
        if (testsupport::findProgram("ffmpeg").isEmpty())
            QSKIP("ffmpeg is not installed");
        std::vector<float> s;
        if (kind == "tone") {
            s = sine(440, 0.3, 48000 * 8);
        } else {
            // A fixed seed keeps the run repeatable. Filling the interleaved buffer value by value
            // gives the two channels different noise, whereas the tone has both alike.
            std::mt19937 random(7);
            std::normal_distribution<float> n(0, 0.08f);
            s.resize(48000 * 8 * 2);
            for (float &v : s)
                v = std::clamp(n(random), -1.0f, 1.0f);
        }
        QTemporaryDir dir;
        const QString file = dir.filePath("sound.wav");
        const QByteArray bytes = pcm16(s);
        QVERIFY(writeWavFile(file, bytes, 48000, 2));
        // Fed from the 16-bit bytes that went into the file, so rounding cannot account for a
        // difference between the two readings.
        const LoudnessMeter m = measured(fromPcm16(bytes));
        const PeerReading peer = peerReading(file);
        QVERIFY2(std::fabs(m.integrated() - peer.integrated) < 0.2,
                 qPrintable(QStringLiteral("%1 / %2").arg(m.integrated()).arg(peer.integrated)));
        QVERIFY2(std::fabs(amplitudeToDb(m.samplePeak) - peer.samplePeak) < 0.1,
                 qPrintable(QStringLiteral("%1 / %2").arg(amplitudeToDb(m.samplePeak)).arg(peer.samplePeak)));
        // The extra 0.05 covers the rounding of ebur128's one printed decimal.
        QVERIFY2(std::fabs(amplitudeToDb(m.truePeak) - peer.truePeak) < 0.2 + 0.05,
                 qPrintable(QStringLiteral("%1 / %2").arg(amplitudeToDb(m.truePeak)).arg(peer.truePeak)));
        QVERIFY(amplitudeToDb(m.truePeak) >= amplitudeToDb(m.samplePeak));
    }

    void measureFilm()
    {
        QTemporaryDir dir;
        const QString tone = dir.filePath("tone.wav");
        QVERIFY(testsupport::makeToneWav(tone, 1000, 4.0, std::pow(10.0, -23 / 20.0)));
        Project p = testsupport::pictureAndToneProject(QString(), tone);
        p.clips.removeFirst(); // sound only
        for (Clip &c : p.clips)
            c.length = 100;
        int calls = 0;
        // The callback gets the progress as a fraction and returns whether to go on. Four seconds
        // of film at one call per half second give the eight calls expected below.
        const LoudnessReport r = measureLoudness(p, [&calls](double f) {
            ++calls;
            return f >= 0 && f <= 1;
        });
        QCOMPARE(calls, 8);
        QVERIFY(r.measured);
        QVERIFY2(std::fabs(r.integratedLufs + 22.99) < 0.1, qPrintable(QString::number(r.integratedLufs)));
        QVERIFY(std::fabs(r.truePeakDbtp + 23) < 0.1);
        QVERIFY(r.maxShortTermLufs > -24);

        // Cancelled at the first call: the short-term of the first half second.
        const LoudnessReport cancelled = measureLoudness(p, [](double) { return false; });
        QVERIFY(!cancelled.measured);
        // A report without a result holds -70 for the integrated loudness, not the meter's -100.
        // The highest short-term value is still filled in from what was heard, but the gain stays
        // 0, so a partial measurement never changes the level.
        QCOMPARE(cancelled.integratedLufs, -70.0);
        QCOMPARE(cancelled.truePeakDbtp, -100.0);
        QVERIFY(cancelled.maxShortTermLufs > -24 && cancelled.maxShortTermLufs < -22);
        QCOMPARE(cancelled.normaliseGain(-14, -1), 0.0);
    }

    void measureHearsTheUsersPlugins()
    {
        // A master slot of a plug-in in the user's own folder ("JORV Test Gain"
        // at a quarter halves the sound) is measured as playback hears it.
        const QList<Vst3Info> found = scanVst3({QStringLiteral(JORV_BIN_DIR "/testplugins")}, nullptr);
        // Exactly one plug-in is expected in the folder, and first() below relies on the list not
        // being empty.
        QCOMPARE(found.size(), 1);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("mine"));
        const QString mine = dir.filePath("mine");
        const QString tone = dir.filePath("tone.wav");
        QVERIFY(testsupport::makeToneWav(tone, 1000, 4.0, std::pow(10.0, -23 / 20.0)));
        Project p = testsupport::pictureAndToneProject(QString(), tone);
        p.clips.removeFirst();
        for (Clip &c : p.clips)
            c.length = 100;
        PluginSlot slot;
        slot.path = mine + "/gain.so";
        QVERIFY(QFile::copy(found.first().path, slot.path));
        slot.cid = found.first().cid;
        // Parameter 1 is the "Gain" port, and 0.25 of its 0..2 range is a factor of 0.5, or 20 *
        // log10(0.5) = -6.02 dB.
        slot.params = {{1u, 0.25}};
        p.master.plugins = {slot};
        auto context = std::make_shared<EditorContext>();
        // Captures the path by value, so the callback does not depend on this function's local
        // string.
        context->registerPluginFolders([mine] { return QStringList{mine}; });
        // The same project measured twice: without the context the slot's plug-in is not heard and
        // the tone keeps its -22.99 LUFS; with it the reading must fall by 6.02.
        const LoudnessReport plain = measureLoudness(p, {});
        const LoudnessReport heard = measureLoudness(p, {}, context);
        QVERIFY2(std::fabs(plain.integratedLufs + 22.99) < 0.1, qPrintable(QString::number(plain.integratedLufs)));
        QVERIFY2(std::fabs(heard.integratedLufs - plain.integratedLufs + 6.02) < 0.1,
                 qPrintable(QString::number(heard.integratedLufs)));
    }

    void measureEmptyAndSilent()
    {
        Project empty;
        const LoudnessReport r = measureLoudness(empty, {});
        QCOMPARE(r.integratedLufs, -70.0);
        QCOMPARE(r.truePeakDbtp, -100.0);
        QCOMPARE(r.maxShortTermLufs, -70.0);
        QVERIFY(!r.measured);

        QTemporaryDir dir;
        const QString quiet = dir.filePath("silence.wav");
        // Amplitude 0 gives a project that has a clip but no sound, unlike the empty one above.
        // Both must count as not measured, so normalising leaves them alone.
        QVERIFY(testsupport::makeToneWav(quiet, 1000, 2.0, 0.0));
        Project p = testsupport::pictureAndToneProject(QString(), quiet);
        p.clips.removeFirst();
        const LoudnessReport s = measureLoudness(p, {});
        QVERIFY(!s.measured);
        QCOMPARE(s.normaliseGain(-14, -1), 0.0);
    }
};

QTEST_GUILESS_MAIN(TstLoudnessMeter)
#include "tst_loudnessmeter.moc"
