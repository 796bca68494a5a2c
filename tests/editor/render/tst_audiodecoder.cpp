#include "editor/render/audiodecoder.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/soundcheck.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

using namespace editor;

namespace {

float peakOf(const std::vector<float> &v, size_t from = 0, size_t to = size_t(-1))
{
    float p = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        p = std::max(p, std::fabs(v[i]));
    return p;
}

// Rising zero crossings of the left channel, for telling the pitch.
int risingCrossings(const std::vector<float> &v)
{
    int n = 0;
    for (size_t i = 2; i < v.size(); i += 2) {
        if (v[i - 2] < 0 && v[i] >= 0)
            ++n;
    }
    return n;
}

} // namespace

class TestAudioDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsForwardWithoutSeeking();
    void monoAndOtherRates_data();
    void monoAndOtherRates();
    void pastTheEndIsSilence();
    void waveform();
    void unopenedDecoderGivesSilence();
    void channelsChangingMidStream_data();
    void channelsChangingMidStream();
    void surroundFoldsAsFfmpeg_data();
    void surroundFoldsAsFfmpeg();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestAudioDecoder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(testsupport::makeToneWav(path(QStringLiteral("long.wav")), 1000, 12.0, 0.5));
    QVERIFY(testsupport::makeToneWav(path(QStringLiteral("short.wav")), 1000, 2.5, 0.25));
    QVERIFY(testsupport::makeToneWav(path(QStringLiteral("mono44.wav")), 1000, 2.0, 0.5, 44100, 1));
    QVERIFY(testsupport::makeToneWav(path(QStringLiteral("stereo48.wav")), 1000, 2.0, 0.5, 48000, 2));
    testsupport::VideoSpec silent;
    QVERIFY(testsupport::makeVideo(path(QStringLiteral("silent.mkv")), silent));
}

void TestAudioDecoder::readsForwardWithoutSeeking()
{
    AudioDecoder d;
    QVERIFY(openAudioDecoder(d, path(QStringLiteral("long.wav"))));
    std::vector<float> out(4800 * 2);
    const int64_t at = 10 * kSoundRate;
    readAudio(d, at, out.data(), 4800);
    QVERIFY(d.started);
    QCOMPARE(d.bufferStart, at);
    QVERIFY(std::fabs(peakOf(out) - 0.5f) < 0.01f);
    // 100 ms of a 1 kHz tone crosses zero upwards about 100 times.
    QVERIFY(qAbs(risingCrossings(out) - 100) <= 1);

    // The following reads consume the buffer from the front and decode on.
    for (int i = 1; i <= 5; ++i) {
        readAudio(d, at + 4800 * i, out.data(), 4800);
        QCOMPARE(d.bufferStart, at + 4800 * i);
        QVERIFY(std::fabs(peakOf(out) - 0.5f) < 0.01f);
    }
    // A read before the buffer seeks back.
    readAudio(d, kSoundRate, out.data(), 4800);
    QCOMPARE(d.bufferStart, int64_t(kSoundRate));
    QVERIFY(std::fabs(peakOf(out) - 0.5f) < 0.01f);
}

void TestAudioDecoder::monoAndOtherRates_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("mono 44.1 kHz") << "mono44.wav";
    QTest::newRow("stereo 48 kHz") << "stereo48.wav";
}

void TestAudioDecoder::monoAndOtherRates()
{
    QFETCH(QString, file);
    AudioDecoder d;
    QVERIFY(openAudioDecoder(d, path(file)));
    std::vector<float> out(kSoundRate * 2);
    readAudio(d, 0, out.data(), kSoundRate);
    // One second at 48 kHz holds a thousand periods of the tone, on both channels.
    QVERIFY2(qAbs(risingCrossings(out) - 1000) <= 2, qPrintable(QString::number(risingCrossings(out))));
    float diff = 0;
    for (size_t i = 0; i < out.size(); i += 2)
        diff = std::max(diff, std::fabs(out[i] - out[i + 1]));
    QVERIFY(diff < 0.001f);
    QVERIFY(peakOf(out) > 0.2f);
}

void TestAudioDecoder::pastTheEndIsSilence()
{
    AudioDecoder d;
    QVERIFY(openAudioDecoder(d, path(QStringLiteral("short.wav"))));
    // 0.5 s before the end and 0.5 s beyond it.
    const int64_t at = 2 * kSoundRate;
    std::vector<float> out(kSoundRate * 2);
    readAudio(d, at, out.data(), kSoundRate);
    QVERIFY(peakOf(out, 0, size_t(kSoundRate / 2 - 100) * 2) > 0.2f);
    QCOMPARE(peakOf(out, size_t(kSoundRate / 2 + 100) * 2), 0.0f);
    QVERIFY(d.endOfFile);
    readAudio(d, at + kSoundRate, out.data(), kSoundRate);
    QCOMPARE(peakOf(out), 0.0f);
}

void TestAudioDecoder::waveform()
{
    const std::vector<float> peaks = waveformPeaks(path(QStringLiteral("short.wav")));
    QCOMPARE(peaks.size(), size_t(251));
    QVERIFY(std::fabs(peaks[10] - 0.25f) < 0.01f);
    QVERIFY(peaks.back() < 0.01f);
    QVERIFY(waveformPeaks(path(QStringLiteral("silent.mkv"))).empty());
    QVERIFY(waveformPeaks(path(QStringLiteral("missing.wav"))).empty());
}

void TestAudioDecoder::unopenedDecoderGivesSilence()
{
    AudioDecoder d;
    QVERIFY(!openAudioDecoder(d, path(QStringLiteral("silent.mkv"))));
    QVERIFY(!openAudioDecoder(d, QStringLiteral("http://127.0.0.1:9/a.wav")));
    std::vector<float> out(200, 1.0f);
    readAudio(d, 0, out.data(), 100);
    QCOMPARE(peakOf(out), 0.0f);
    QVERIFY(!decodeAudio(d));
}

void TestAudioDecoder::channelsChangingMidStream_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("mono then 5.1") << 1 << 6;
    QTest::newRow("5.1 then mono") << 6 << 1;
}

void TestAudioDecoder::channelsChangingMidStream()
{
    // Broadcast recordings switch their channel layout mid-stream; the sound
    // after the switch is converted as what it now is.
    QFETCH(int, first);
    QFETCH(int, second);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString tag = QStringLiteral("%1-%2").arg(first).arg(second);
    QByteArray joined;
    for (int channels : {first, second}) {
        const QString part = path(QStringLiteral("part-%1-%2.ts").arg(tag).arg(channels));
        QCOMPARE(QProcess::execute(ffmpeg, {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=1"),
                                            QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-c:a"),
                                            QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("mpegts"), part}),
                 0);
        QFile f(part);
        QVERIFY(f.open(QIODevice::ReadOnly));
        joined += f.readAll();
    }
    const QString both = path(QStringLiteral("both-%1.ts").arg(tag));
    QFile out(both);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(joined);
    out.close();

    AudioDecoder d;
    QVERIFY(openAudioDecoder(d, both));
    std::vector<float> sound(2 * kSoundRate * 2);
    readAudio(d, 0, sound.data(), 2 * kSoundRate);
    // A tone in both halves, at the same pitch: about 1000 rising crossings a second.
    // Folded as ffmpeg -ac 2 folds, the 5.1 half's centre-only tone of 0.125 is 0.037.
    const std::vector<float> late(sound.begin() + kSoundRate * 2 + 9600, sound.begin() + kSoundRate * 2 + 9600 + 9600);
    QVERIFY2(peakOf(late) > 0.03f, qPrintable(QString::number(peakOf(late))));
    QVERIFY2(qAbs(risingCrossings(late) - 100) <= 2, qPrintable(QString::number(risingCrossings(late))));
}

void TestAudioDecoder::surroundFoldsAsFfmpeg_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("amplitude");
    QTest::newRow("5.1 tone") << 6 << 0.25;
    QTest::newRow("7.1 tone") << 8 << 0.25;
    QTest::newRow("loud 5.1") << 6 << 0.95;
    QTest::newRow("loud 7.1") << 8 << 0.95;
}

void TestAudioDecoder::surroundFoldsAsFfmpeg()
{
    // The same tone on every channel: folded to stereo it is as loud as
    // ffmpeg -ac 2 makes it, and a loud source stays below full scale.
    QFETCH(int, channels);
    QFETCH(double, amplitude);
    const QString ffmpeg = testsupport::findProgram(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString tag = QStringLiteral("%1-%2").arg(channels).arg(amplitude);
    const QString source = path(QStringLiteral("surround-%1.wav").arg(tag));
    const QString folded = path(QStringLiteral("folded-%1.wav").arg(tag));
    QVERIFY(testsupport::makeToneWav(source, 1000, 2.0, amplitude, 48000, channels));
    QCOMPARE(QProcess::execute(ffmpeg,
                               {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                QStringLiteral("-i"), source, QStringLiteral("-ac"), QStringLiteral("2"), folded}),
             0);

    AudioDecoder d;
    QVERIFY(openAudioDecoder(d, source));
    std::vector<float> sound(kSoundRate * 2);
    readAudio(d, kSoundRate / 2, sound.data(), kSoundRate);
    for (int channel = 0; channel < 2; ++channel) {
        double sum = 0;
        for (int i = 0; i < kSoundRate; ++i)
            sum += double(sound[size_t(i) * 2 + channel]) * sound[size_t(i) * 2 + channel];
        const double rms = 10 * std::log10(sum / kSoundRate);
        const double expected = testsupport::measureSound(folded, 0.5, 1.5, channel).rms;
        QVERIFY2(std::isfinite(expected), "ffmpeg's fold-down was not measured");
        QVERIFY2(std::fabs(rms - expected) < 0.5,
                 qPrintable(QStringLiteral("channel %1: %2 dB, ffmpeg %3 dB").arg(channel).arg(rms).arg(expected)));
    }
    QVERIFY2(peakOf(sound) < 0.999f, qPrintable(QString::number(peakOf(sound))));
}

QTEST_GUILESS_MAIN(TestAudioDecoder)
#include "tst_audiodecoder.moc"
