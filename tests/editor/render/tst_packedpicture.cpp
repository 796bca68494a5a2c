/*
 * Checks that a picture held by PackedPicture comes back equal, and that a packed one takes at
 * most half of its original bytes. A table of drawn and computed pictures feeds one test, which
 * looks at the packed flag and the held size and then compares what is unpacked with the original.
 * A second test covers rows with padding.
 */
#include "editor/render/packedpicture.h"

#include <QPainter>
#include <QTest>

#include <functional>

using namespace editor;

namespace {

// setPixel stores a 32-bit value as given, so for a premultiplied format the callback has to
// return premultiplied colours itself.
QImage filled(QSize size, QImage::Format format, const std::function<QRgb(int, int)> &pixel)
{
    QImage img(size, format);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, pixel(x, y));
    return img;
}

// Depends on the position alone, so each run gets the same pixels.
quint32 noise(int x, int y)
{
    quint32 v = quint32(x) * 2654435761u ^ quint32(y) * 40503u;
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    return v;
}

} // namespace

class TstPackedPicture : public QObject
{
    Q_OBJECT

private slots:
    void comesBackAsItWas_data();
    void comesBackAsItWas();
    void paddedRowsAreHeldAsTheyAre();
};

void TstPackedPicture::comesBackAsItWas_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<bool>("packed");
    const QSize hd(1280, 720);
    QImage flat(hd, QImage::Format_RGB32);
    flat.fill(QColor(64, 64, 64));
    QTest::newRow("one colour") << flat << true;
    QImage square = flat.copy();
    QPainter(&square).fillRect(480, 0, 90, 90, Qt::white);
    QTest::newRow("a square on grey") << square << true;
    QTest::newRow("every row the row above")
        << filled(hd, QImage::Format_RGB32, [](int x, int) { return 0xff000000u | noise(x, 0); }) << true;
    QTest::newRow("a see-through ramp") << filled({640, 360}, QImage::Format_ARGB32_Premultiplied, [](int x, int) {
        return qPremultiply(qRgba(200, 40, 10, x * 255 / 639));
    }) << true;
    QTest::newRow("short runs between long ones") << filled({300, 40}, QImage::Format_ARGB32, [](int x, int y) {
        return x % 50 < 3 ? noise(x, y) : qRgba(1, 2, 3, y);
    }) << true;
    QTest::newRow("one column") << filled({1, 500}, QImage::Format_RGB32, [](int, int y) {
        return 0xff000000u | quint32(y / 10);
    }) << true;
    QTest::newRow("noise") << filled(hd, QImage::Format_RGB32, [](int x, int y) { return noise(x, y); }) << false;
    // Rows 0 to 89 are flat, but the 110 noisy ones are 55 % of the bytes, so half the size is out
    // of reach.
    QTest::newRow("noise below a flat half")
        << filled({200, 200}, QImage::Format_RGB32, [](int x, int y) { return y < 90 ? 0xff102030u : noise(x, y); })
        << false;
    QImage sharp = flat.copy();
    sharp.setDevicePixelRatio(2);
    sharp.setDotsPerMeterX(5000);
    sharp.setDotsPerMeterY(4000);
    QTest::newRow("with its pixel ratio") << sharp << true;
    // As flat as the first picture, yet expected unpacked: here the format decides, not the
    // content.
    QTest::newRow("three bytes a pixel") << flat.convertToFormat(QImage::Format_RGB888) << false;
}

void TstPackedPicture::comesBackAsItWas()
{
    QFETCH(QImage, picture);
    QFETCH(bool, packed);
    const PackedPicture held(picture);
    QCOMPARE(held.isPacked(), packed);
    QVERIFY(packed ? held.heldBytes() <= picture.sizeInBytes() / 2 : held.heldBytes() == picture.sizeInBytes());
    // The second round shows that unpacking leaves the held data intact.
    for (int twice = 0; twice < 2; ++twice) {
        const QImage back = held.picture();
        QCOMPARE(back.format(), picture.format());
        QCOMPARE(back.size(), picture.size());
        QVERIFY(back == picture);
        // Comparing images with == does not cover the ratio or the dots per meter.
        QCOMPARE(back.devicePixelRatio(), picture.devicePixelRatio());
        QCOMPARE(back.dotsPerMeterX(), picture.dotsPerMeterX());
        QCOMPARE(back.dotsPerMeterY(), picture.dotsPerMeterY());
    }
}

void TstPackedPicture::paddedRowsAreHeldAsTheyAre()
{
    // Rows wider than their pixels, as a picture over another buffer may have.
    std::vector<uchar> buffer(size_t(40 * 64), 0x20);
    // A row has 8 pixels of 4 bytes, 32 in all, in a stride of 40, which leaves 8 bytes of
    // padding. The image borrows the buffer and does not free it.
    const QImage padded(buffer.data(), 8, 40, 64, QImage::Format_RGB32);
    const PackedPicture held(padded);
    QVERIFY(!held.isPacked());
    QVERIFY(held.picture() == padded);
}

QTEST_GUILESS_MAIN(TstPackedPicture)
#include "tst_packedpicture.moc"
