// What tells pictures apart: their marks, where Qt's key alone fails.
#include "common/picturemark.h"

#include "tests/support/onekeypictures.h"

#include <QHash>
#include <QTest>

class TestPictureMark : public QObject
{
    Q_OBJECT
private slots:
    void marksFollowThePicture();
    void picturesOfOneKeyAreTwo();
};

void TestPictureMark::marksFollowThePicture()
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A copy shares the pixels, so both must give one mark.
    const QImage copy = picture;
    QCOMPARE(PictureMark::of(copy), PictureMark::of(picture));
    QVERIFY(PictureMark().isNull());
    QVERIFY(PictureMark::of(QImage()).isNull());
    // Written again in place, it is another picture.
    QImage alone(8, 8, QImage::Format_RGB32);
    alone.fill(Qt::red);
    const PictureMark before = PictureMark::of(alone);
    // With a single owner, fill() writes into the same memory. The address in bits therefore
    // stays, and something else in the mark has to change.
    alone.fill(Qt::blue);
    QVERIFY(PictureMark::of(alone) != before);
    QCOMPARE(PictureMark::of(alone).bits, before.bits);
}

void TestPictureMark::picturesOfOneKeyAreTwo()
{
    const auto [red, blue] = testsupport::picturesOfOneKey(QSize(8, 8), Qt::red, Qt::blue);
    // Without equal keys, a mark built from the key alone would also pass the checks below.
    QCOMPARE(red.cacheKey(), blue.cacheKey()); // the fixture holds
    QVERIFY(PictureMark::of(red) != PictureMark::of(blue));
    // Both pictures must survive as separate hash entries; if their marks compared equal, the
    // second would replace the first.
    QHash<PictureMark, int> seen{{PictureMark::of(red), 1}, {PictureMark::of(blue), 2}};
    QCOMPARE(seen.size(), 2);
}

QTEST_MAIN(TestPictureMark)
#include "tst_picturemark.moc"
