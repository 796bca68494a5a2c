// Animated GIFs read back by Qt's reader and by FFmpeg.
#include "editor/export/gifwriter.h"

#include "tests/support/mediafixtures.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

namespace {

QImage solid(QColor c, QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Red rises across and green down, each from 0 to 255, while blue wraps at 256 and so leaves a
// hard diagonal edge. Both sides must be at least 2, as the divisors are the size less one.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), (x + y) % 256));
    return image;
}

// The sum over three channels, from 0 for equal colours to 765 between black and white; the limits
// in the tests are on this sum, not per channel.
int colourDistance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

} // namespace

// Each test writes into a temporary folder of its own, so no file is carried over from one data
// row to the next.
class TestGifWriter : public QObject
{
    Q_OBJECT
private slots:
    void framesColoursAndLoop_data();
    void framesColoursAndLoop();
    void framesOfAnotherSizeAreScaled();
    void aRichPictureStaysClose_data();
    void aRichPictureStaysClose();
    void ffmpegReadsIt();
    void refusals_data();
    void refusals();
    void stoppedLeavesNoFile();
};

void TestGifWriter::framesColoursAndLoop_data()
{
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("looping, default delay") << true << 7 << 70;
    // Delays are given in hundredths of a second and read back in milliseconds. A delay of 0 is
    // raised to 2, hence 20 ms.
    QTest::newRow("once, delay kept at two") << false << 0 << 20;
}

void TestGifWriter::framesColoursAndLoop()
{
    QFETCH(bool, loop);
    QFETCH(int, delay);
    QFETCH(int, delayMs);
    QTemporaryDir dir;
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, QColor(200, 120, 40), Qt::white, Qt::black};
    QList<QImage> frames;
    for (const QColor &c : colours)
        frames << solid(c);
    GifSettings settings;
    settings.loop = loop;
    settings.delay = delay;
    const QString path = dir.filePath("test.gif");
    QString error;
    QVERIFY2(writeGif(path, frames, settings, &error), qPrintable(error));
    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), 6);
    // Qt reports -1 for a film that repeats for ever and 0 for one that plays once without
    // repeating.
    QCOMPARE(reader.loopCount(), loop ? -1 : 0);
    for (const QColor &c : colours) {
        const QImage image = reader.read();
        // The delay is asked for after read(), when it belongs to the picture just read.
        const int wait = reader.nextImageDelay();
        QCOMPARE(image.size(), QSize(64, 48));
        QCOMPARE(wait, delayMs);
        QVERIFY(colourDistance(image.pixel(10, 10), c.rgb()) <= 3);
        // The bottom right corner is checked as well, so a frame whose data covers only part of
        // the picture does not pass.
        QVERIFY(colourDistance(image.pixel(63, 47), c.rgb()) <= 3);
    }
}

void TestGifWriter::framesOfAnotherSizeAreScaled()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sizes.gif");
    // The first frame sets the size of the film. The second is both smaller and of another shape,
    // 2:1 against 4:3, and must still come back as 64 x 48.
    QVERIFY(writeGif(path, {solid(Qt::red), solid(Qt::blue, QSize(20, 10))}));
    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), 2);
    reader.read();
    const QImage second = reader.read();
    QCOMPARE(second.size(), QSize(64, 48));
    QVERIFY(colourDistance(second.pixel(32, 24), qRgb(0, 0, 255)) <= 3);
}

void TestGifWriter::aRichPictureStaysClose_data()
{
    QTest::addColumn<bool>("dither");
    QTest::newRow("dithered") << true;
    QTest::newRow("plain") << false;
}

void TestGifWriter::aRichPictureStaysClose()
{
    QFETCH(bool, dither);
    QTemporaryDir dir;
    const QImage source = gradient(320, 180);
    GifSettings settings;
    settings.dither = dither;
    const QString path = dir.filePath("rich.gif");
    QVERIFY(writeGif(path, {source, source}, settings));
    // QImage loads only the first frame of the file. The conversion gives it the same pixel format
    // as the source.
    const QImage back = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(back.size(), source.size());
    // 256 colours for a picture of thousands: near on average, and where it
    // is averaged over a block (what the eye sees of dithering) nearer still.
    qint64 pixelError = 0;
    qint64 blockError = 0;
    // Blocks of 8 x 6 tile 320 x 180 exactly, 40 across and 30 down, so every pixel is counted
    // once and no block is cut at an edge.
    for (int by = 0; by < 180; by += 6)
        for (int bx = 0; bx < 320; bx += 8) {
            int s[3] = {0, 0, 0}, b[3] = {0, 0, 0};
            for (int y = by; y < by + 6; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    const QRgb p = source.pixel(x, y), q = back.pixel(x, y);
                    pixelError += colourDistance(p, q);
                    // The sums keep their sign until the block is complete, so opposite errors
                    // cancel: two pixels off by +10 and -10 in one channel add 20 to the pixel
                    // error and nothing to the block error.
                    s[0] += qRed(p), s[1] += qGreen(p), s[2] += qBlue(p);
                    b[0] += qRed(q), b[1] += qGreen(q), b[2] += qBlue(q);
                }
            // Dividing by the 48 pixels of a block gives the distance between its mean colours,
            // rounded down to a whole number.
            blockError += (qAbs(s[0] - b[0]) + qAbs(s[1] - b[1]) + qAbs(s[2] - b[2])) / 48;
        }
    const double perPixel = double(pixelError) / (320 * 180);
    const double perBlock = double(blockError) / ((320 / 8) * (180 / 6));
    QVERIFY2(perPixel < 30, qPrintable(QString::number(perPixel)));
    // Dithering spreads its error among neighbouring pixels, so its block means must come twice as
    // close as those of plain colour matching, though both share one limit per pixel.
    QVERIFY2(perBlock < (dither ? 6 : 12), qPrintable(QString::number(perBlock)));
}

void TestGifWriter::ffmpegReadsIt()
{
    if (testsupport::findProgram("ffprobe").isEmpty())
        QSKIP("ffprobe is needed");
    QTemporaryDir dir;
    QList<QImage> frames;
    for (int i = 0; i < 12; ++i)
        frames << testsupport::frameNumberPicture(160, 90, i);
    frames << gradient(160, 90);
    const QString path = dir.filePath("probe.gif");
    QVERIFY(writeGif(path, frames));
    // With this option ffprobe decodes the whole stream and reports how many frames it got, so a
    // damaged frame in the middle would lower the count. The count arrives as a string in the
    // JSON.
    const QJsonObject probe = testsupport::probe(path, {"-count_frames"});
    const QJsonObject video = probe.value("streams").toArray().at(0).toObject();
    QCOMPARE(video.value("codec_name").toString(), QStringLiteral("gif"));
    QCOMPARE(video.value("width").toInt(), 160);
    QCOMPARE(video.value("nb_read_frames").toString().toInt(), 13);
}

void TestGifWriter::refusals_data()
{
    QTest::addColumn<QList<QImage>>("frames");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("no frames") << QList<QImage>{} << "a.gif"
                               << "There are no frames";
    // The GIF format stores width and height in 16 bits, so 65535 is the most it can hold and this
    // is one more. A height of 1 keeps the picture small in memory.
    QTest::newRow("too wide") << QList<QImage>{solid(Qt::red, QSize(65536, 1))} << "a.gif"
                              << "The picture is too large for a GIF";
    QTest::newRow("no such folder") << QList<QImage>{solid(Qt::red)} << "missing/a.gif"
                                    << "Could not write %1";
}

void TestGifWriter::refusals()
{
    QFETCH(QList<QImage>, frames);
    QFETCH(QString, file);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QString why;
    QVERIFY(!writeGif(path, frames, {}, &why));
    // Only the message about the folder has a place for the path; the other two are compared as
    // they stand.
    QCOMPARE(why, error.arg(QDir::toNativeSeparators(path)));
    QVERIFY(!QFile::exists(path));
}

void TestGifWriter::stoppedLeavesNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stopped.gif");
    int calls = 0;
    QString why;
    QVERIFY(!writeGif(path, {solid(Qt::red), solid(Qt::green), solid(Qt::blue)}, {}, &why,
                      [&calls](int done, int total) {
                          ++calls;
                          // Returning false asks the writer to stop. The first call lets it go on
                          // and the second ends it, so a count of two shows that it is not called
                          // again for the third frame.
                          return !(done == 2 && total == 3);
                      }));
    QCOMPARE(why, QStringLiteral("Stopped"));
    QCOMPARE(calls, 2);
    // The whole folder is listed, not just the target path, so a partial file left under another
    // name would be noticed too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestGifWriter)
#include "tst_gifwriter.moc"
