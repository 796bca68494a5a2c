/*
 * Checks by buffer address that reusedPicture() hands a large picture's memory out again once its
 * last holder is gone, and that ownedPicture() copies a shared picture but not a sole one.
 * Addresses are read with constBits(), since bits() would detach a shared image and change what is
 * being compared. The order in which images are dropped is therefore part of the tests.
 */
#include "editor/render/picturepool.h"

#include <QtTest>

using namespace editor;

class TestPicturePool : public QObject
{
    Q_OBJECT

private slots:
    void bufferComesBackOnceTheLastCopyGoes();
    void otherSizesAndSmallPicturesAreTheirOwn();
    void sharedPictureIsCopiedIntoAReusedOne();
};

void TestPicturePool::bufferComesBackOnceTheLastCopyGoes()
{
    const QSize size(1920, 1080);
    QImage first = reusedPicture(size, QImage::Format_RGB32);
    QCOMPARE(first.size(), size);
    QCOMPARE(first.format(), QImage::Format_RGB32);
    QCOMPARE(first.bytesPerLine(), qsizetype(1920 * 4));
    first.fill(Qt::red);
    const uchar *buffer = first.constBits();
    QImage copy = first;
    // The other image still shares the buffer, so dropping this one must not give it back.
    first = QImage();
    // A copy still shows the pixels: the buffer is not handed on.
    QImage second = reusedPicture(size, QImage::Format_ARGB32_Premultiplied);
    QVERIFY(second.constBits() != buffer);
    QCOMPARE(copy.pixel(1919, 1079), QColor(Qt::red).rgb());
    // Writing into a copy of a reused picture leaves the original alone.
    QImage written = copy;
    written.fill(Qt::blue);
    QCOMPARE(copy.pixel(0, 0), QColor(Qt::red).rgb());
    written = QImage();
    copy = QImage();
    // Both holders are gone now. The format differs from the first request, but both take 4 bytes
    // a pixel, so the same buffer fits.
    const QImage third = reusedPicture(size, QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(third.constBits(), buffer);
    QCOMPARE(third.format(), QImage::Format_ARGB32_Premultiplied);
}

void TestPicturePool::otherSizesAndSmallPicturesAreTheirOwn()
{
    const uchar *buffer = nullptr;
    {
        const QImage wide = reusedPicture(QSize(1920, 1080), QImage::Format_RGB32);
        buffer = wide.constBits();
    }
    // 1080 x 1922 is 2,075,760 pixels, 2,160 more than 1920 x 1080.
    const QImage other = reusedPicture(QSize(1080, 1920 + 2), QImage::Format_RGB32);
    QVERIFY(other.constBits() != buffer);
    const QImage small = reusedPicture(QSize(33, 17), QImage::Format_RGB32);
    QCOMPARE(small.size(), QSize(33, 17));
    QVERIFY(!reusedPicture(QSize(0, 10), QImage::Format_RGB32).constBits());
    QVERIFY(reusedPicture(QSize(1920, 1080), QImage::Format_RGB32).constBits() == buffer);
}

// A picture someone else also holds is copied into a buffer that came back,
// not into fresh memory; one held by no one else is itself.
void TestPicturePool::sharedPictureIsCopiedIntoAReusedOne()
{
    const QSize size(1920, 1080);
    const uchar *buffer = nullptr;
    {
        QImage let = reusedPicture(size, QImage::Format_RGB32);
        buffer = let.constBits();
    }
    QImage held(size, QImage::Format_RGB32);
    held.fill(Qt::green);
    // The odd last pixel shows that the copy reaches the end of the last row.
    held.setPixel(1919, 1079, qRgb(1, 2, 3));
    QImage owned = ownedPicture(held);
    QCOMPARE(owned.constBits(), buffer);
    QCOMPARE(owned, held);
    owned.fill(Qt::blue);
    QCOMPARE(held.pixel(1919, 1079), qRgb(1, 2, 3));
    const uchar *own = held.constBits();
    // Moving passes on the sole reference, so the address stays. It is read beforehand because the
    // moved-from image is not to be used again.
    QCOMPARE(ownedPicture(std::move(held)).constBits(), own);
}

QTEST_GUILESS_MAIN(TestPicturePool)
#include "tst_picturepool.moc"
