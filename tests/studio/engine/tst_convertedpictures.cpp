#include "studio/engine/convertedpictures.h"

#include "encodertesthelpers.h"
#include "studio/engine/streamencoder.h"
#include "tests/support/onekeypictures.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

using namespace enctest;

namespace {

QImage picture(int n)
{
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(n * 17 % 360, 200, 200));
    QPainter p(&img);
    p.fillRect(n * 7 % 300, 40, 20, 160, Qt::white);
    return img;
}

// A conversion that counts its calls and writes the picture's first blue level.
ConvertedPictures::Convert countedConvert(int &calls)
{
    return [&calls](const QImage &source, AVFrame *into) {
        ++calls;
        into->data[0][0] = uint8_t(source.pixel(0, 0) & 0xff);
        return 0;
    };
}

// The MD5 of a file's video packets as written.
QByteArray videoDigest(const QString &path)
{
    QProcess p;
    p.start(testsupport::findProgram(QStringLiteral("ffmpeg")),
            {"-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "md5", "-"});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().trimmed();
}

// Encodes the pictures into one file per encoder, each encoder handed the
// same pictures, waiting so that none is dropped.
QList<QByteArray> encodeTogether(int encoders, const QList<QImage> &pictures, const QString &folder)
{
    std::vector<std::unique_ptr<StreamEncoder>> made;
    QStringList files;
    // The same picture times in every run: the encoder's times start with its first picture.
    const qint64 t0 = monotonicMs() + 1000;
    for (int i = 0; i < encoders; ++i) {
        files << QDir(folder).filePath(QStringLiteral("out%1-%2.mkv").arg(encoders).arg(i));
        EncoderSettings s;
        s.size = pictures.first().size();
        s.fps = 25;
        s.encoder = QStringLiteral("software");
        s.destinations = {{QStringLiteral("file"), files.last(), QString()}};
        s.startMs = t0;
        made.push_back(std::make_unique<StreamEncoder>(toneSource()));
        made.back()->start(s);
    }
    for (auto &e : made)
        if (!QTest::qWaitFor([&] { return e->state() == StreamEncoder::Live; }, 10000))
            return {};
    for (int i = 0; i < pictures.size(); ++i) {
        for (auto &e : made) {
            QTest::qWaitFor([&] { return e->stats().frames >= i - 2; }, 10000);
            e->pushFrame(pictures[i], t0 + i * 40, 25);
        }
    }
    QList<QByteArray> digests;
    for (auto &e : made) {
        e->stop();
        if (e->stats().dropped != 0)
            return {};
    }
    for (const QString &f : files)
        digests << videoDigest(f);
    return digests;
}

} // namespace

class TestConvertedPictures : public QObject
{
    Q_OBJECT
private slots:
    void onePerPictureAndShape();
    void picturesOfOneKeyConvertedEach();
    void encodersShareAndKeepTheirPackets();
};

void TestConvertedPictures::onePerPictureAndShape()
{
    ConvertedPictures pictures;
    int calls = 0;
    const ConvertedPictures::Convert convert = countedConvert(calls);
    const QImage a = picture(1);
    AVFrame *first = av_frame_alloc();
    AVFrame *second = av_frame_alloc();
    QCOMPARE(pictures.take(a, 320, 240, AV_PIX_FMT_YUV420P, convert, first), 0);
    QCOMPARE(pictures.take(QImage(a), 320, 240, AV_PIX_FMT_YUV420P, convert, second), 0);
    QCOMPARE(calls, 1);
    QCOMPARE(first->data[0], second->data[0]); // one buffer for both
    QCOMPARE(first->width, 320);
    QCOMPARE(first->format, int(AV_PIX_FMT_YUV420P));

    // Another size or format, or a changed picture, is converted again.
    QCOMPARE(pictures.take(a, 160, 120, AV_PIX_FMT_YUV420P, convert, second), 0);
    QCOMPARE(pictures.take(a, 320, 240, AV_PIX_FMT_NV12, convert, second), 0);
    QImage changed = a;
    changed.setPixel(0, 0, 0xff000000);
    QCOMPARE(pictures.take(changed, 320, 240, AV_PIX_FMT_YUV420P, convert, second), 0);
    QCOMPARE(calls, 4);
    QCOMPARE(pictures.conversions(), qint64(4));

    // Only the newest few are kept.
    for (int i = 0; i < ConvertedPictures::kKept; ++i)
        pictures.take(picture(100 + i), 320, 240, AV_PIX_FMT_YUV420P, convert, second);
    pictures.take(a, 320, 240, AV_PIX_FMT_YUV420P, convert, second);
    QCOMPARE(calls, 5 + ConvertedPictures::kKept);

    // A failed conversion is told to every encoder that asks.
    const ConvertedPictures::Convert failing = [](const QImage &, AVFrame *) { return AVERROR(EINVAL); };
    const QImage b = picture(2);
    QCOMPARE(pictures.take(b, 320, 240, AV_PIX_FMT_YUV420P, failing, second), AVERROR(EINVAL));
    QCOMPARE(pictures.take(b, 320, 240, AV_PIX_FMT_YUV420P, convert, second), AVERROR(EINVAL));
    av_frame_free(&first);
    av_frame_free(&second);
}

void TestConvertedPictures::picturesOfOneKeyConvertedEach()
{
    // A recording takes what Program shows, not a conversion of the picture before.
    const auto [red, blue] = testsupport::picturesOfOneKey(QSize(320, 240), Qt::red, Qt::blue);
    QCOMPARE(red.cacheKey(), blue.cacheKey());
    ConvertedPictures pictures;
    int calls = 0;
    const ConvertedPictures::Convert convert = countedConvert(calls);
    AVFrame *first = av_frame_alloc();
    AVFrame *second = av_frame_alloc();
    QCOMPARE(pictures.take(red, 320, 240, AV_PIX_FMT_YUV420P, convert, first), 0);
    QCOMPARE(pictures.take(blue, 320, 240, AV_PIX_FMT_YUV420P, convert, second), 0);
    QCOMPARE(calls, 2);
    QCOMPARE(int(first->data[0][0]), 0x00);
    QCOMPARE(int(second->data[0][0]), 0xff);
    av_frame_free(&first);
    av_frame_free(&second);
}

void TestConvertedPictures::encodersShareAndKeepTheirPackets()
{
    QTemporaryDir dir;
    QList<QImage> pictures;
    for (int i = 0; i < 30; ++i)
        pictures << picture(i);
    const qint64 before = ConvertedPictures::shared().conversions();
    const QList<QByteArray> alone = encodeTogether(1, pictures, dir.path());
    QCOMPARE(alone.size(), 1);
    QVERIFY(alone.first().startsWith("MD5="));
    const qint64 afterAlone = ConvertedPictures::shared().conversions();
    QCOMPARE(afterAlone - before, qint64(pictures.size()));

    // Two encoders of the same settings convert each picture once and write
    // the very packets of the one alone.
    const QList<QByteArray> both = encodeTogether(2, pictures, dir.path());
    QCOMPARE(both, (QList<QByteArray>{alone.first(), alone.first()}));
    QCOMPARE(ConvertedPictures::shared().conversions() - afterAlone, qint64(pictures.size()));
}

QTEST_GUILESS_MAIN(TestConvertedPictures)
#include "tst_convertedpictures.moc"
