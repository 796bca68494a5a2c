/*
 * Checks that coveredRect returns the smallest rectangle holding every nonzero pixel. Each row
 * paints a few points on an empty picture and compares the result with a rectangle worked out by
 * hand. The same points are tried as a whole image, as a narrower view of a wider image and as a
 * plane of bytes, and all three must agree.
 */
#include "common/coveredrect.h"

#include <QImage>
#include <QtTest>

#include <cstring>
#include <vector>

class TestCoveredRect : public QObject
{
    Q_OBJECT

private slots:
    void holdsEveryShownPixel_data();
    void holdsEveryShownPixel();
};

void TestCoveredRect::holdsEveryShownPixel_data()
{
    QTest::addColumn<QList<QPoint>>("shown");
    QTest::addColumn<uint>("word");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("none") << QList<QPoint>{} << 0xff000000u << QRect();
    QTest::newRow("one pixel") << QList<QPoint>{{40, 30}} << 0xff102030u << QRect(40, 30, 1, 1);
    QTest::newRow("faint colour without alpha") << QList<QPoint>{{3, 90}} << 0x00000001u << QRect(3, 90, 1, 1);
    // Both ends count: x from 0 to 212 is 213 wide and y from 0 to 140 is 141 high.
    QTest::newRow("corners") << QList<QPoint>{{0, 0}, {212, 140}} << 0x01010101u << QRect(0, 0, 213, 141);
    QTest::newRow("far apart rows") << QList<QPoint>{{100, 2}, {7, 77}, {150, 139}} << 0x80404040u
                                    << QRect(7, 2, 144, 138);
}

void TestCoveredRect::holdsEveryShownPixel()
{
    QFETCH(QList<QPoint>, shown);
    QFETCH(uint, word);
    QFETCH(QRect, expected);
    QImage picture(213, 141, QImage::Format_ARGB32_Premultiplied);
    picture.fill(0);
    for (const QPoint &p : shown)
        reinterpret_cast<uint32_t *>(picture.scanLine(p.y()))[p.x()] = word;
    QCOMPARE(coveredRect(picture), expected);
    // A view of part of a wider picture reads only its own columns.
    QImage wide(300, 141, QImage::Format_ARGB32_Premultiplied);
    // Columns 213 to 299 stay white, so a scan running past the view's width would return too wide
    // a rectangle.
    wide.fill(0xffffffffu);
    for (int y = 0; y < 141; ++y)
        std::memcpy(wide.scanLine(y), picture.constScanLine(y), 213 * 4);
    // The view borrows the pixels of wide, which must outlive it.
    const QImage view(wide.constBits(), 213, 141, wide.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(coveredRect(view), expected);
    // A plane of bytes, each the word's lowest byte or its alpha.
    std::vector<uint8_t> plane(size_t(213) * 141 + 5, 0);
    // Joining both bytes keeps the result nonzero for each word in the table: 0x80404040 gives
    // 0x40 | 0x80 = 0xc0.
    for (const QPoint &p : shown)
        plane[size_t(p.y()) * 213 + size_t(p.x())] = uint8_t(word | word >> 24);
    QCOMPARE(coveredRect(plane.data(), 213, 141, 213), expected);
}

QTEST_MAIN(TestCoveredRect)
#include "tst_coveredrect.moc"
