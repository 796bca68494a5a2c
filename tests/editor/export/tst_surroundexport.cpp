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
std::vector<float> decoded(const QString &file, int channels)
{
    QProcess p;
    p.start(testsupport::findProgram("ffmpeg"),
            {"-v", "error", "-i", file, "-f", "f32le", "-ac", QString::number(channels), "-"});
    p.waitForFinished(60000);
    const QByteArray raw = p.readAllStandardOutput();
    std::vector<float> out(size_t(raw.size()) / 4);
    std::memcpy(out.data(), raw.constData(), out.size() * 4);
    return out;
}

// Amplitude of one frequency in one channel over frames [from, to): twice the
// magnitude of its correlation with a complex tone.
double toneIn(const std::vector<float> &s, int channels, int channel, double hz, int from, int to)
{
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

private slots:
    void initTestCase()
    {
        if (testsupport::findProgram("ffmpeg").isEmpty())
            QSKIP("ffmpeg is needed");
        QVERIFY(testsupport::makeToneWav(m_dir.filePath("dialogue.wav"), 1000, 2.0, kAmplitude));
        QVERIFY(testsupport::makeToneWav(m_dir.filePath("music.wav"), 300, 2.0, kAmplitude));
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
        EncodeSettings s;
        s.path = m_dir.filePath(QStringLiteral("surround%1.wav").arg(channels));
        s.codec = QStringLiteral("none");
        s.audioCodec = QStringLiteral("pcm32f");
        s.channels = channels;
        s.sampleRate = 48000;
        QString message;
        QVERIFY2(exportRun(m_project, s, nullptr, {}, &message), qPrintable(message));
        const QJsonObject a = testsupport::probe(s.path).value("streams").toArray().at(0).toObject();
        QCOMPARE(a.value("channels").toInt(), channels);
        QVERIFY2(a.value("channel_layout").toString().startsWith(layout),
                 qPrintable(a.value("channel_layout").toString()));

        const std::vector<float> x = decoded(s.path, channels);
        QVERIFY(x.size() >= size_t(48000 * 2 * channels) - size_t(channels) * 2000);
        const int from = 12000, to = 84000;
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
            for (int i = 20000; i < 20100; ++i)
                QVERIFY(std::fabs(x[size_t(i * channels + ch)] - level * x[size_t((i - delay) * channels)]) < 1e-4);
        }
        // The LFE: the whole mix through two 120 Hz poles, 0.138 of the
        // 300 Hz music and the 1 kHz dialogue far below it.
        const double lfeLow = toneIn(x, channels, 3, 300, from, to);
        const double lfeHigh = toneIn(x, channels, 3, 1000, from, to);
        QVERIFY2(std::fabs(lfeLow - 0.138 * kAmplitude) < 0.003, qPrintable(QString::number(lfeLow)));
        QVERIFY(lfeHigh < lfeLow * 0.2);
    }
};

QTEST_GUILESS_MAIN(TstSurroundExport)
#include "tst_surroundexport.moc"
