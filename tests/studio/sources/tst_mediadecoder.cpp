// The sound of a surround file played by the studio: folded to stereo as
// ffmpeg -ac 2 folds it, a loud file below full scale.
#include "studio/sources/mediadecoder.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/soundcheck.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

class TestMediaDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void surroundFoldsAsFfmpeg_data();
    void surroundFoldsAsFfmpeg();

private:
    QTemporaryDir m_dir;
};

void TestMediaDecoder::surroundFoldsAsFfmpeg_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("amplitude");
    QTest::newRow("5.1 tone") << 6 << 0.25;
    QTest::newRow("7.1 tone") << 8 << 0.25;
    QTest::newRow("loud 5.1") << 6 << 0.95;
}

void TestMediaDecoder::surroundFoldsAsFfmpeg()
{
    QFETCH(int, channels);
    QFETCH(double, amplitude);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString tag = QStringLiteral("%1-%2").arg(channels).arg(amplitude);
    const QString source = m_dir.filePath(QStringLiteral("surround-%1.wav").arg(tag));
    const QString folded = m_dir.filePath(QStringLiteral("folded-%1.wav").arg(tag));
    QVERIFY(testsupport::makeToneWav(source, 1000, 2.0, amplitude, 48000, channels));
    QVERIFY(testsupport::runFfmpeg({QStringLiteral("-i"), source, QStringLiteral("-ac"), QStringLiteral("2"), folded}));

    MediaDecoder decoder;
    QString error;
    QVERIFY2(decoder.open(source, MediaDecoder::localFileOptions(), {}, &error), qPrintable(error));
    std::vector<float> sound;
    const auto keep = [&sound](const float *stereo, int frames, qint64) {
        sound.insert(sound.end(), stereo, stereo + 2 * frames);
    };
    while (decoder.step({}, keep) == MediaDecoder::Step::Ok) {
    }
    const size_t from = MediaDecoder::kSoundRate / 2, count = MediaDecoder::kSoundRate;
    QVERIFY(sound.size() >= 2 * (from + count));
    float peak = 0;
    for (float v : sound)
        peak = std::max(peak, std::fabs(v));
    for (int channel = 0; channel < 2; ++channel) {
        double sum = 0;
        for (size_t i = from; i < from + count; ++i)
            sum += double(sound[2 * i + channel]) * sound[2 * i + channel];
        const double rms = 10 * std::log10(sum / double(count));
        const double expected = testsupport::measureSound(folded, 0.5, 1.5, channel).rms;
        QVERIFY2(std::fabs(rms - expected) < 0.5,
                 qPrintable(QStringLiteral("channel %1: %2 dB, ffmpeg %3 dB").arg(channel).arg(rms).arg(expected)));
    }
    QVERIFY2(peak < 0.999f, qPrintable(QString::number(peak)));
}

QTEST_GUILESS_MAIN(TestMediaDecoder)
#include "tst_mediadecoder.moc"
