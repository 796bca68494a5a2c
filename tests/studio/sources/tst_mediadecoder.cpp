// The sound of a surround file played by the studio: folded to stereo as
// ffmpeg -ac 2 folds it, a loud file below full scale. An interlaced film's
// pictures woven whole, one for each frame at its own time, on every pass.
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
    void wovenOnePictureForEachFrame_data();
    void wovenOnePictureForEachFrame();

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

void TestMediaDecoder::wovenOnePictureForEachFrame_data()
{
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<bool>("weave");
    QTest::newRow("interlaced, woven") << true << true;
    QTest::newRow("interlaced, as decoded") << true << false;
    QTest::newRow("progressive") << false << true;
}

void TestMediaDecoder::wovenOnePictureForEachFrame()
{
    QFETCH(bool, interlaced);
    QFETCH(bool, weave);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    constexpr int kFrames = 10;
    const QString film =
        m_dir.filePath(interlaced ? QStringLiteral("interlaced.mkv") : QStringLiteral("progressive.mkv"));
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=s=320x240:r=%1,scroll=h=0.01").arg(interlaced ? 50 : 25)};
    if (interlaced)
        args += {QStringLiteral("-vf"), QStringLiteral("tinterlace=mode=interleave_top,setfield=tff"),
                 QStringLiteral("-flags"), QStringLiteral("+ilme+ildct"), QStringLiteral("-x264-params"),
                 QStringLiteral("tff=1")};
    args += {QStringLiteral("-frames:v"), QString::number(kFrames), QStringLiteral("-c:v"), QStringLiteral("libx264"),
             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), film};
    QVERIFY(testsupport::runFfmpeg(args));

    MediaDecoder decoder;
    decoder.setWeaveFields(weave);
    QString error;
    QVERIFY2(decoder.open(film, MediaDecoder::localFileOptions(), {}, &error), qPrintable(error));
    QList<qint64> expected;
    for (int n = 0; n < kFrames; ++n)
        expected.append(n * 40);
    // The first pass, and another from the start as a looping file plays.
    for (int pass = 0; pass < 2; ++pass) {
        QList<qint64> times;
        int combed = 0;
        const auto keep = [&](const AVFrame *frame, qint64 ms) {
            times.append(ms);
            combed += frame->interlaced_frame ? 1 : 0;
        };
        while (decoder.step(keep, {}) == MediaDecoder::Step::Ok) {
        }
        QCOMPARE(times, expected);
        QCOMPARE(combed, interlaced && !weave ? kFrames : 0);
        QVERIFY(decoder.seek(0));
    }
}

QTEST_GUILESS_MAIN(TestMediaDecoder)
#include "tst_mediadecoder.moc"
