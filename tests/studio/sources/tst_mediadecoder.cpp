// Which decoding threads a video gets, and that a video decoded on one
// thread still gives every picture, right and in order.
#include "studio/sources/mediadecoder.h"

#include "studio/sources/frameconvert.h"
#include "tests/support/mediafixtures.h"

#include <QTemporaryDir>
#include <QTest>

class TstMediaDecoder : public QObject
{
    Q_OBJECT
private slots:
    void videoThreads_data();
    void videoThreads();
    void oneThreadGivesEveryPicture();
};

void TstMediaDecoder::videoThreads_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("threads");
    // With 8 processors a threaded decoder gets 2.
    QTest::newRow("H.264 1080p30") << int(AV_CODEC_ID_H264) << QSize(1920, 1080) << 30.0 << 1;
    QTest::newRow("H.264 1080p29.97") << int(AV_CODEC_ID_H264) << QSize(1920, 1080) << 30000.0 / 1001 << 1;
    QTest::newRow("H.264 720p60") << int(AV_CODEC_ID_H264) << QSize(1280, 720) << 60.0 << 1;
    QTest::newRow("MPEG-4 1080p25") << int(AV_CODEC_ID_MPEG4) << QSize(1920, 1080) << 25.0 << 1;
    QTest::newRow("H.264 1080p60") << int(AV_CODEC_ID_H264) << QSize(1920, 1080) << 60.0 << 2;
    QTest::newRow("H.264 2160p30") << int(AV_CODEC_ID_H264) << QSize(3840, 2160) << 30.0 << 2;
    QTest::newRow("H.264 without a rate") << int(AV_CODEC_ID_H264) << QSize(1920, 1080) << 0.0 << 2;
    QTest::newRow("H.264 without a size") << int(AV_CODEC_ID_H264) << QSize(0, 0) << 30.0 << 2;
    QTest::newRow("HEVC 1080p30") << int(AV_CODEC_ID_HEVC) << QSize(1920, 1080) << 30.0 << 2;
    QTest::newRow("AV1 720p30") << int(AV_CODEC_ID_AV1) << QSize(1280, 720) << 30.0 << 2;
}

void TstMediaDecoder::videoThreads()
{
    QFETCH(int, codec);
    QFETCH(QSize, size);
    QFETCH(double, rate);
    QFETCH(int, threads);
    QCOMPARE(MediaDecoder::videoThreads(AVCodecID(codec), size.width(), size.height(), rate, 8), threads);
}

void TstMediaDecoder::oneThreadGivesEveryPicture()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full-hd.mp4"));
    testsupport::VideoSpec spec;
    spec.width = 1920;
    spec.height = 1080;
    spec.fps = 30;
    spec.frames = 12;
    spec.withTone = true;
    QString why;
    QVERIFY2(testsupport::makeVideo(path, spec, &why), qPrintable(why));

    MediaDecoder decoder;
    QVERIFY2(decoder.open(path, MediaDecoder::localFileOptions(), {}, &why), qPrintable(why));
    QCOMPARE(decoder.videoThreadCount(), 1);
    FrameConverter converter;
    QList<int> numbers;
    QList<qint64> times;
    int soundFrames = 0;
    const auto video = [&](const AVFrame *frame, qint64 ms) {
        numbers << testsupport::frameNumberOf(converter.convert(frame));
        times << ms;
    };
    const auto sound = [&](const float *, int frames, qint64) { soundFrames += frames; };
    MediaDecoder::Step step = MediaDecoder::Step::Ok;
    for (int i = 0; i < 10000 && step == MediaDecoder::Step::Ok; ++i)
        step = decoder.step(video, sound);
    QCOMPARE(step, MediaDecoder::Step::End);
    QList<int> expected;
    QList<qint64> expectedTimes;
    for (int i = 0; i < spec.frames; ++i) {
        expected << i;
        expectedTimes << qRound64(i * 1000.0 / spec.fps);
    }
    QCOMPARE(numbers, expected);
    QCOMPARE(times, expectedTimes);
    QVERIFY(soundFrames > MediaDecoder::kSoundRate * spec.frames / spec.fps / 2);
    QCOMPARE(decoder.brokenCount(), 0);
}

QTEST_GUILESS_MAIN(TstMediaDecoder)
#include "tst_mediadecoder.moc"
