/*
 * Exports a small project of pure tones as surround sound and measures where each tone lands and
 * how loud it is. The fixture is built once: a 1 kHz tone on the track marked as dialogue and a
 * 300 Hz tone, the music, on a second track. Both tests export that project through exportSound,
 * which also checks the channel count, then decode the file to float samples with ffmpeg and
 * correlate single channels with the two frequencies. PCM files are held to close gains and
 * delays; AAC and AC3 files get a tolerance of a few percent.
 */
#include "editor/export/exporter.h"
#include "tests/support/mediafixtures.h"

#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

using namespace editor;

namespace {

constexpr double kAmplitude = 0.25;

// The film's sound as interleaved float, decoded by FFmpeg.
std::vector<float> decoded(const QString &file)
{
    QProcess p;
    p.start(testsupport::findProgram("ffmpeg"), {"-v", "error", "-i", file, "-f", "f32le", "-"});
    p.waitForFinished(60000);
    const QByteArray raw = p.readAllStandardOutput();
    // Whole 4-byte floats only: a partial one at the end is dropped. If ffmpeg gives no output the
    // vector is empty, which fails the callers' size checks before a sample is indexed.
    std::vector<float> out(size_t(raw.size()) / 4);
    std::memcpy(out.data(), raw.constData(), out.size() * 4);
    return out;
}

// Amplitude of one frequency in one channel over frames [from, to): twice the
// magnitude of its correlation with a complex tone.
double toneIn(const std::vector<float> &s, int channels, int channel, double hz, int from, int to)
{
    // The phase of the tone does not matter, as hypot joins the cosine and sine parts. A second
    // tone adds nothing when the range holds whole periods of both: 160 frames for 300 Hz, 48 for
    // 1 kHz. The rate is fixed at 48000, which exportSound asks for.
    double re = 0, im = 0;
    for (int i = from; i < to; ++i) {
        const double v = s[size_t(i) * size_t(channels) + size_t(channel)];
        re += v * std::cos(2 * M_PI * hz * i / 48000.0);
        im += v * std::sin(2 * M_PI * hz * i / 48000.0);
    }
    return 2 * std::hypot(re, im) / (to - from);
}

} // namespace

class TstSurroundExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Project m_project;

    // The project's sound alone, exported; its stream as ffprobe reads it.
    bool exportSound(const QString &path, const QString &codec, int channels, QJsonObject *stream)
    {
        EncodeSettings s;
        s.path = path;
        // With no picture codec the sound is the file's first stream, the one read below.
        s.codec = QStringLiteral("none");
        s.audioCodec = codec;
        s.audioKbps = 448;
        s.channels = channels;
        s.sampleRate = 48000;
        QString message;
        if (!exportRun(m_project, s, nullptr, {}, &message)) {
            qWarning("%s", qPrintable(message));
            return false;
        }
        *stream = testsupport::probe(path).value("streams").toArray().at(0).toObject();
        // Without a stream the object is empty and the count reads as 0, so this fails too.
        return stream->value("channels").toInt() == channels;
    }

private slots:
    void initTestCase()
    {
        // A skip here, in initTestCase, skips every test of the class.
        if (testsupport::findProgram("ffmpeg").isEmpty())
            QSKIP("ffmpeg is needed");
        QVERIFY(testsupport::makeToneWav(m_dir.filePath("dialogue.wav"), 1000, 2.0, kAmplitude));
        QVERIFY(testsupport::makeToneWav(m_dir.filePath("music.wav"), 300, 2.0, kAmplitude));
        // 50 frames at 25 a second are the 2 s of each tone file.
        m_project.fps = 25;
        const QList<int32_t> audio = m_project.trackIds(1);
        QVERIFY(audio.size() >= 2);
        int n = 0;
        for (const char *name : {"dialogue.wav", "music.wav"}) {
            Media m;
            m.path = m_dir.filePath(QLatin1String(name));
            m.hasAudio = true;
            m.durationUs = 2000000;
            Clip c;
            c.media = m_project.addMedia(m);
            c.id = m_project.takeId();
            // The list order decides the track: dialogue.wav lands on audio.at(0), the track
            // flagged as dialogue below.
            c.track = audio.at(n++);
            c.length = 50;
            m_project.clips.append(c);
        }
        m_project.track(audio.at(0))->dialogue = true;
    }

    void layouts_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("layout");
        QTest::newRow("5.1") << 6 << "5.1";
        QTest::newRow("7.1") << 8 << "7.1";
    }

    void layouts()
    {
        QFETCH(int, channels);
        QFETCH(QString, layout);
        const QString path = m_dir.filePath(QStringLiteral("surround%1.wav").arg(channels));
        QJsonObject a;
        QVERIFY(exportSound(path, QStringLiteral("pcm32f"), channels, &a));
        // Compared by its start, since ffprobe may add the speaker variant, as in "5.1(side)".
        QVERIFY2(a.value("channel_layout").toString().startsWith(layout),
                 qPrintable(a.value("channel_layout").toString()));

        const std::vector<float> x = decoded(path);
        // Up to 2000 of the 96000 frames may be missing, which still leaves the range up to 84000
        // inside the file.
        QVERIFY(x.size() >= size_t(48000 * 2 * channels) - size_t(channels) * 2000);
        // Starts after the longest rear delay, 960 frames. The 72000 frames are 450 periods of the
        // music and 1500 of the dialogue, so neither tone leaks into the other's reading.
        const int from = 12000, to = 84000;
        // Two sides of 0.25 each, added and scaled by the root of one half: about 0.354.
        const double centre = 0.70710677 * 2 * kAmplitude;
        // The dialogue only in the centre, the music in the fronts.
        QVERIFY(std::fabs(toneIn(x, channels, 2, 1000, from, to) - centre) < 0.01);
        QVERIFY(toneIn(x, channels, 2, 300, from, to) < 1e-3);
        for (int ch : {0, 1}) {
            QVERIFY(std::fabs(toneIn(x, channels, ch, 300, from, to) - kAmplitude) < 0.005);
            QVERIFY(toneIn(x, channels, ch, 1000, from, to) < 1e-3);
        }
        // The rear pairs: music only, quieter, later.
        const std::vector<std::pair<int, std::pair<double, int>>> rears = channels == 6
            ? std::vector<std::pair<int, std::pair<double, int>>>{{4, {0.5, 576}}, {5, {0.5, 576}}}
            : std::vector<std::pair<int, std::pair<double, int>>>{{4, {0.4, 960}},
                                                                  {5, {0.4, 960}},
                                                                  {6, {0.5, 480}},
                                                                  {7, {0.5, 480}}};
        for (const auto &[ch, spec] : rears) {
            const auto [level, delay] = spec;
            QVERIFY2(std::fabs(toneIn(x, channels, ch, 300, from, to) - level * kAmplitude) < 0.005,
                     qPrintable(QString::number(toneIn(x, channels, ch, 300, from, to))));
            QVERIFY(toneIn(x, channels, ch, 1000, from, to) < 1e-3);
            // The same music, `delay` frames later: silence before, then the front's samples.
            for (int i = 10; i < delay - 10; ++i)
                QCOMPARE(x[size_t(i * channels + ch)], 0.0f);
            // Sample by sample against channel 0, one front: with a delay of 576, frame 20000 is
            // matched with frame 19424.
            for (int i = 20000; i < 20100; ++i)
                QVERIFY(std::fabs(x[size_t(i * channels + ch)] - level * x[size_t((i - delay) * channels)]) < 1e-4);
        }
        // The LFE: the whole mix through two 120 Hz poles, 0.138 of the
        // 300 Hz music and the 1 kHz dialogue far below it.
        const double lfeLow = toneIn(x, channels, 3, 300, from, to);
        const double lfeHigh = toneIn(x, channels, 3, 1000, from, to);
        // 1 / (1 + (300 / 120)^2) is 0.138, so about 0.0345 is expected. The same formula gives
        // 0.014 at 1 kHz, a tenth of that, hence the bound below.
        QVERIFY2(std::fabs(lfeLow - 0.138 * kAmplitude) < 0.003, qPrintable(QString::number(lfeLow)));
        QVERIFY(lfeHigh < lfeLow * 0.2);
    }

    // Compressed surround declares its speakers too, so that players route the
    // centre to the centre.
    void compressedLayouts_data()
    {
        // The layout is compared whole in this test, so a row must tell "5.1" from "5.1(side)".
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("layout");
        QTest::newRow("AAC 5.1 in MP4") << "s51.mp4"
                                        << "aac" << 6 << "5.1";
        QTest::newRow("AAC 7.1 in MP4") << "s71.mp4"
                                        << "aac" << 8 << "7.1";
        QTest::newRow("AAC 5.1 in MOV") << "s51.mov"
                                        << "aac" << 6 << "5.1";
        // AC3 takes side channels only, the second choice.
        QTest::newRow("AC3 5.1") << "s51.ac3"
                                 << "ac3" << 6 << "5.1(side)";
    }

    void compressedLayouts()
    {
        QFETCH(QString, file);
        QFETCH(QString, codec);
        QFETCH(int, channels);
        QFETCH(QString, layout);
        const QString path = m_dir.filePath(file);
        QJsonObject a;
        QVERIFY(exportSound(path, codec, channels, &a));
        QCOMPARE(a.value("channel_layout").toString(), layout);

        // Read back as the file declares it: the dialogue comes out of the
        // centre, the music out of the fronts.
        const std::vector<float> x = decoded(path);
        QVERIFY(x.size() >= size_t(48000 * channels));
        // One second, 300 periods of the music and 1000 of the dialogue, taken after the codec's
        // start-up.
        const int from = 12000, to = 60000;
        const double centre = 0.70710677 * 2 * kAmplitude;
        const double centreSpeech = toneIn(x, channels, 2, 1000, from, to);
        QVERIFY2(std::fabs(centreSpeech - centre) < 0.05 * centre, qPrintable(QString::number(centreSpeech)));
        QVERIFY(toneIn(x, channels, 2, 300, from, to) < 0.02 * kAmplitude);
        // The LFE at index 3 is included: its filter leaves about 0.014 of the dialogue, under the
        // 0.02 allowed.
        for (int ch = 0; ch < channels; ++ch) {
            if (ch != 2)
                QVERIFY2(toneIn(x, channels, ch, 1000, from, to) < 0.02 * kAmplitude, qPrintable(QString::number(ch)));
        }
        for (int ch : {0, 1})
            QVERIFY(std::fabs(toneIn(x, channels, ch, 300, from, to) - kAmplitude) < 0.05 * kAmplitude);
    }
};

QTEST_GUILESS_MAIN(TstSurroundExport)
#include "tst_surroundexport.moc"
