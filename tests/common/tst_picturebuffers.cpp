/*
 * Holds the pool to two promises: a lent picture looks like one made without the pool, and its
 * memory serves one owner at a time. A buffer goes back when the last QImage sharing it is gone,
 * so the tests steer the pool through scopes, copies and resets rather than by a call to return
 * it. Contents are checked by filling pictures with known bytes, reuse by comparing addresses, and
 * the bounds through keptBytes(), which counts idle buffers and not those lent out.
 */
#include "common/bands.h"
#include "common/picturebuffers.h"

#include <QImage>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Reads whole rows of bytesPerLine(), so padding after the last pixel counts too. A picture
// without rows passes, which lets the empty case share the check.
bool allBytes(const QImage &picture, uchar value)
{
    for (int y = 0; y < picture.height(); ++y) {
        // constScanLine() does not detach, so the bytes read are those of the buffer under test
        // and not of a private copy.
        const uchar *row = picture.constScanLine(y);
        for (qsizetype x = 0; x < picture.bytesPerLine(); ++x)
            if (row[x] != value)
                return false;
    }
    return true;
}

} // namespace

class TstPictureBuffers : public QObject
{
    Q_OBJECT

private slots:
    void clearedEveryTime_data();
    void clearedEveryTime();
    void rowsAsQImagesOwn_data();
    void rowsAsQImagesOwn();
    void notLentWhileACopyLives();
    void boundedBySizeAndBytes();
    void manyThreadsNeverShareABuffer();
};

void TstPictureBuffers::clearedEveryTime_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("frame") << QSize(1920, 1080);
    QTest::newRow("layer") << QSize(1253, 191);
    QTest::newRow("odd") << QSize(331, 257);
    QTest::newRow("small") << QSize(7, 3);
    QTest::newRow("empty") << QSize(0, 5);
    // 3000 x 2000 at 4 bytes a pixel is 24,000,000 bytes, more than the 16,777,216 the pool may
    // keep, yet the picture must come out the same.
    QTest::newRow("beyond the bound") << QSize(3000, 2000);
}

void TstPictureBuffers::clearedEveryTime()
{
    QFETCH(QSize, size);
    PictureBuffers pool(2, 16 << 20);
    // The overload without a pool sets the measure for null state, size, format and stride.
    const QImage plain = bands::clearedPicture(size);
    // A new buffer, then buffers handed back dirty.
    for (int round = 0; round < 6; ++round) {
        QImage picture = bands::clearedPicture(size, pool);
        QCOMPARE(picture.isNull(), plain.isNull());
        QCOMPARE(picture.size(), plain.size());
        QCOMPARE(picture.format(), plain.format());
        QCOMPARE(picture.bytesPerLine(), plain.bytesPerLine());
        QCOMPARE(picture.sizeInBytes(), plain.sizeInBytes());
        QVERIFY(allBytes(picture, 0));
        // Dirties the buffer before it goes back at the end of the round. The values run from 0xa5
        // to 0xaa, never 0, so a buffer lent again without clearing fails the check above. A null
        // picture has no bytes to write.
        if (!picture.isNull())
            std::memset(picture.bits(), 0xa5 + round, size_t(picture.sizeInBytes()));
    }
}

void TstPictureBuffers::rowsAsQImagesOwn_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("rgb32") << QImage::Format_RGB32;
    QTest::newRow("rgb888") << QImage::Format_RGB888;
    QTest::newRow("gray8") << QImage::Format_Grayscale8;
    QTest::newRow("rgba64") << QImage::Format_RGBA64;
    QTest::newRow("mono") << QImage::Format_Mono;
}

// Odd sizes make the padding show: a Grayscale8 row of 1001 pixels takes 1004 bytes, an RGB888 row
// 3004 instead of 3003. The pool's own alignment of 64 must not leak into the stride.
void TstPictureBuffers::rowsAsQImagesOwn()
{
    QFETCH(QImage::Format, format);
    PictureBuffers::Rules rules;
    rules.leastBytes = 1024;
    rules.exactSizes = true;
    rules.alignment = 64;
    PictureBuffers pool(rules);
    const QSize size(1001, 333);
    const QImage own(size, format);
    const uchar *held = nullptr;
    for (int round = 0; round < 2; ++round) {
        const QImage picture = pool.take(size, format);
        QCOMPARE(picture.format(), format);
        QCOMPARE(picture.size(), size);
        QCOMPARE(picture.bytesPerLine(), own.bytesPerLine());
        QCOMPARE(picture.sizeInBytes(), own.sizeInBytes());
        // Whole-byte formats come back from the pool; bit formats are QImage's own.
        if (round == 1 && format != QImage::Format_Mono)
            QCOMPARE(picture.constBits(), held);
        // Kept as a bare address. The picture dies at the end of the round, which frees its buffer
        // for the next one, so the pointer may be compared but not read.
        held = picture.constBits();
    }
}

void TstPictureBuffers::notLentWhileACopyLives()
{
    PictureBuffers pool(4, 64 << 20);
    const QSize size(640, 480);
    QImage first = pool.take(size);
    first.fill(0x12345678);
    const QImage copy = first;
    const uchar *held = copy.constBits();
    // Drops one of two owners; the buffer must stay lent because copy still shares it.
    first = QImage();
    QImage detached = copy;
    // Writing to a shared QImage detaches it first, so the zeros land in other memory and copy
    // keeps its pixels.
    detached.fill(0);
    QVERIFY(detached.constBits() != held);
    // Eight takes of the same size against a pool of four give the held buffer many chances to be
    // lent by mistake; the fill would then show in copy.
    for (int round = 0; round < 8; ++round) {
        QImage other = bands::clearedPicture(size, pool);
        QVERIFY(other.constBits() != held);
        other.fill(0x01020304);
    }
    QImage expected(size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(0x12345678);
    QCOMPARE(copy, expected);
    QCOMPARE(copy.constBits(), held);
}

void TstPictureBuffers::boundedBySizeAndBytes()
{
    const qint64 maxBytes = 8 << 20;
    PictureBuffers pool(2, maxBytes);
    const QSize size(1000, 500); // 2,000,000 bytes, held as 2,031,616
    {
        std::vector<QImage> pictures;
        for (int k = 0; k < 6; ++k)
            pictures.push_back(pool.take(size));
        // All six are still lent, so nothing is idle yet.
        QCOMPARE(pool.keptBytes(), 0);
    }
    // Six buffers come back together and two stay, the count limit. Their 4,063,232 bytes are
    // under the limit of 8,388,608, so here the count decides.
    QCOMPARE(pool.keptBytes(), 2 * 2'031'616);
    // Many sizes: what is kept longest gives way, the bound holds.
    for (int w = 600; w < 1400; w += 40) {
        std::vector<QImage> pictures;
        for (int k = 0; k < 3; ++k)
            pictures.push_back(bands::clearedPicture(QSize(w, 700), pool));
        QVERIFY(pool.keptBytes() <= maxBytes);
        pictures.clear();
        QVERIFY(pool.keptBytes() <= maxBytes);
    }
    QVERIFY(pool.keptBytes() <= maxBytes);
    const qint64 before = pool.keptBytes();
    // 2048 x 1025 x 4 is 8,396,800 bytes, 8,192 over the limit. The picture is still given, but
    // its return must leave the kept bytes as they were.
    QImage beyond = pool.take(QSize(2048, 1025));
    QVERIFY(!beyond.isNull());
    beyond = QImage();
    QCOMPARE(pool.keptBytes(), before);
}

void TstPictureBuffers::manyThreadsNeverShareABuffer()
{
    PictureBuffers pool(3, 32 << 20);
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop goes on changing t; the rest is
        // shared by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            QImage shared;
            for (int k = 0; k < 150; ++k) {
                // Three widths, 512, 576 and 640, shifted by thread, so threads keep asking for
                // the sizes others hand back.
                const QSize size(512 + 64 * ((k + t) % 3), 400);
                QImage picture = bands::clearedPicture(size, pool);
                if (!allBytes(picture, 0))
                    bad.fetch_add(1);
                // Marks the buffer with the thread's own number, 1 to 8. After the yield another
                // number in it means that two threads hold the same memory.
                std::memset(picture.bits(), t + 1, size_t(picture.sizeInBytes()));
                std::this_thread::yield();
                if (!allBytes(picture, uchar(t + 1)))
                    bad.fetch_add(1);
                // Every third one outlives this round in a copy, and goes on
                // another round: a buffer lent is lent once.
                if (k % 3 == 0) {
                    // Three rounds after it was stored, the copy must still hold this thread's
                    // bytes, though the picture it came from is long gone.
                    if (!shared.isNull() && !allBytes(shared, uchar(t + 1)))
                        bad.fetch_add(1);
                    shared = picture;
                }
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(bad.load(), 0);
}

QTEST_GUILESS_MAIN(TstPictureBuffers)
#include "tst_picturebuffers.moc"
