#include "studio/sources/frameconvert.h"

#include <QTest>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

// A grey 4:2:0 frame of the given luma.
av::Frame greyFrame(int w, int h, int luma)
{
    av::Frame f(av_frame_alloc());
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return {};
    for (int y = 0; y < h; ++y)
        memset(f->data[0] + y * f->linesize[0], luma, w);
    for (int p = 1; p <= 2; ++p)
        for (int y = 0; y < (h + 1) / 2; ++y)
            memset(f->data[p] + y * f->linesize[p], 128, (w + 1) / 2);
    return f;
}

// A 4:2:0 frame of one colour, made from it with the weights (swscale's
// SWS_CS_*) and range given and tagged with colorspace and range as a file would be.
av::Frame colourFrame(int w, int h, QRgb colour, int weights, bool fullLevels, AVColorSpace colorspace,
                      AVColorRange range)
{
    av::Frame f(av_frame_alloc());
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_YUV420P;
    f->colorspace = colorspace;
    f->color_range = range;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return {};
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    av::Sws sws(
        sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    const int *coefficients = sws_getCoefficients(weights);
    sws_setColorspaceDetails(sws.get(), coefficients, 1, coefficients, fullLevels ? 1 : 0, 0, 1 << 16, 1 << 16);
    const uint8_t *src[4] = {picture.constBits(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    sws_scale(sws.get(), src, srcStride, 0, h, f->data, f->linesize);
    return f;
}

// How far the picture's centre lies from colour, in the channel furthest off.
int centreOff(const QImage &picture, QRgb colour)
{
    const QRgb got = picture.pixel(picture.width() / 2, picture.height() / 2);
    return std::max({std::abs(qRed(got) - qRed(colour)), std::abs(qGreen(got) - qGreen(colour)),
                     std::abs(qBlue(got) - qBlue(colour))});
}

int greyOf(const QImage &picture)
{
    return qGreen(picture.pixel(picture.width() / 2, picture.height() / 2));
}

} // namespace

class TstFrameConvert : public QObject
{
    Q_OBJECT
private slots:
    void heldPicturesKeepTheirFrame();
    void aPictureLetGoIsWrittenAgain();
    void aNewSizeGivesItsOwnPicture();
    void aPictureBeyondTheKeptIsWrittenAgain();
    void everyColumnIsConverted_data();
    void everyColumnIsConverted();
    void coloursAsTheFrameGivesThem_data();
    void coloursAsTheFrameGivesThem();
    void aStreamChangingItsMatrixKeepsItsColours();
};

void TstFrameConvert::heldPicturesKeepTheirFrame()
{
    FrameConverter converter;
    QList<QImage> held;
    for (int i = 0; i < 8; ++i) {
        const av::Frame f = greyFrame(64, 36, 20 + 25 * i);
        QVERIFY(f);
        held.append(converter.convert(f.get()));
    }
    QList<int> greys;
    for (const QImage &p : std::as_const(held))
        greys.append(greyOf(p));
    for (int i = 1; i < greys.size(); ++i)
        QVERIFY2(greys[i] > greys[i - 1], "a later frame overwrote a picture still held");
}

void TstFrameConvert::aPictureLetGoIsWrittenAgain()
{
    FrameConverter converter;
    const av::Frame dark = greyFrame(64, 36, 30);
    const av::Frame light = greyFrame(64, 36, 200);
    // The upper half of a cache key names the picture's data whatever was
    // written into it since.
    const qint64 first = converter.convert(dark.get()).cacheKey() >> 32;
    // Nothing holds the first picture any more: the next frame lands in it.
    const QImage second = converter.convert(light.get());
    QCOMPARE(second.cacheKey() >> 32, first);
    QVERIFY(greyOf(second) > 180);
    // While the second is held, a third frame goes elsewhere and leaves it be.
    const QImage third = converter.convert(dark.get());
    QVERIFY(third.cacheKey() >> 32 != second.cacheKey() >> 32);
    QVERIFY(greyOf(second) > 180);
    QVERIFY(greyOf(third) < 50);
}

void TstFrameConvert::aNewSizeGivesItsOwnPicture()
{
    FrameConverter converter;
    const av::Frame small = greyFrame(64, 36, 100);
    const av::Frame large = greyFrame(128, 72, 100);
    QCOMPARE(converter.convert(small.get()).size(), QSize(64, 36));
    QCOMPARE(converter.convert(large.get()).size(), QSize(128, 72));
    QCOMPARE(converter.convert(small.get()).size(), QSize(64, 36));
}

void TstFrameConvert::aPictureBeyondTheKeptIsWrittenAgain()
{
    // Large enough for buffers of their own (a quarter of a megabyte).
    const av::Frame dark = greyFrame(320, 240, 30);
    const av::Frame light = greyFrame(320, 240, 200);
    FrameConverter converter;
    QList<QImage> held;
    for (int i = 0; i < 3; ++i)
        held.append(converter.convert(dark.get()));
    // Every kept picture is held: the next comes from elsewhere...
    QImage beyond = converter.convert(light.get());
    const uchar *const pixels = beyond.constBits();
    beyond = QImage();
    // ...and once it is let go, the one after lands in its pixels.
    const QImage again = converter.convert(light.get());
    QCOMPARE(again.constBits(), pixels);
    QVERIFY(greyOf(again) > 180);
    for (const QImage &p : std::as_const(held))
        QVERIFY(greyOf(p) < 50);
    // While it is held, another goes elsewhere.
    const QImage another = converter.convert(dark.get());
    QVERIFY(another.constBits() != again.constBits());
    QVERIFY(greyOf(again) > 180);
}

void TstFrameConvert::everyColumnIsConverted_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920 x 1080") << QSize(1920, 1080);
    QTest::newRow("1366 x 768") << QSize(1366, 768);
    QTest::newRow("854 x 480") << QSize(854, 480);
    QTest::newRow("upright 1080 x 1920") << QSize(1080, 1920);
    QTest::newRow("72 x 38") << QSize(72, 38);
    QTest::newRow("66 x 38") << QSize(66, 38);
}

void TstFrameConvert::everyColumnIsConverted()
{
    QFETCH(QSize, size);
    // Grey with a white last column: no column of the picture is left black.
    const av::Frame f = greyFrame(size.width(), size.height(), 100);
    QVERIFY(f);
    for (int y = 0; y < size.height(); ++y)
        f->data[0][y * f->linesize[0] + size.width() - 1] = 235;
    FrameConverter converter;
    for (int pass = 0; pass < 2; ++pass) {
        const QImage picture = converter.convert(f.get());
        QCOMPARE(picture.size(), size);
        for (const int y : {0, size.height() / 2, size.height() - 1}) {
            QVERIFY2(qGreen(picture.pixel(size.width() - 1, y)) > 245, qPrintable(QString::number(y)));
            for (const int x : {0, size.width() / 2, size.width() - 2})
                QVERIFY2(std::abs(qGreen(picture.pixel(x, y)) - 98) < 6,
                         qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
        }
    }
}

void TstFrameConvert::coloursAsTheFrameGivesThem_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("bt709Weights");
    QTest::addColumn<bool>("fullLevels");
    QTest::addColumn<int>("colorspace");
    QTest::addColumn<int>("range");
    const int unspecified = AVCOL_SPC_UNSPECIFIED, bt709 = AVCOL_SPC_BT709, bt601 = AVCOL_SPC_SMPTE170M;
    const int limited = AVCOL_RANGE_MPEG, full = AVCOL_RANGE_JPEG, noRange = AVCOL_RANGE_UNSPECIFIED;
    const QSize hd(1280, 720), sd(720, 480);
    QTest::newRow("BT.709 HD") << hd << true << false << bt709 << limited;
    QTest::newRow("BT.709 SD") << sd << true << false << bt709 << limited;
    QTest::newRow("untagged HD as BT.709") << hd << true << false << unspecified << noRange;
    QTest::newRow("untagged SD as BT.601") << sd << false << false << unspecified << noRange;
    QTest::newRow("BT.601 HD") << QSize(1920, 1080) << false << false << bt601 << limited;
    QTest::newRow("BT.601 full range") << sd << false << true << bt601 << full;
    QTest::newRow("BT.709 full range") << hd << true << true << bt709 << full;
}

void TstFrameConvert::coloursAsTheFrameGivesThem()
{
    QFETCH(QSize, size);
    QFETCH(bool, bt709Weights);
    QFETCH(bool, fullLevels);
    QFETCH(int, colorspace);
    QFETCH(int, range);
    FrameConverter converter;
    // Saturated colours, where the two sets of weights lie furthest apart;
    // one converter for all of them, as the hub keeps one per source.
    for (const QRgb colour : {qRgb(200, 30, 40), qRgb(30, 190, 60), qRgb(40, 60, 210), qRgb(230, 200, 20)}) {
        const av::Frame f = colourFrame(size.width(), size.height(), colour,
                                        bt709Weights ? SWS_CS_ITU709 : SWS_CS_DEFAULT, fullLevels,
                                        AVColorSpace(colorspace), AVColorRange(range));
        QVERIFY(f);
        const QImage picture = converter.convert(f.get());
        QCOMPARE(picture.size(), size);
        const QRgb got = picture.pixel(size.width() / 2, size.height() / 2);
        const int off = centreOff(picture, colour);
        QVERIFY2(off <= 3,
                 qPrintable(QStringLiteral("%1 came back as %2, %3 off")
                                .arg(QColor(colour).name(), QColor(got).name())
                                .arg(off)));
    }
}

void TstFrameConvert::aStreamChangingItsMatrixKeepsItsColours()
{
    // One converter, one size, the stream going BT.601, BT.2020 and back:
    // each picture is read with its own weights.
    FrameConverter converter;
    const QSize size(720, 480);
    const QRgb colour = qRgb(40, 60, 210);
    const std::pair<int, AVColorSpace> matrices[] = {{SWS_CS_DEFAULT, AVCOL_SPC_SMPTE170M},
                                                     {SWS_CS_BT2020, AVCOL_SPC_BT2020_NCL},
                                                     {SWS_CS_DEFAULT, AVCOL_SPC_SMPTE170M}};
    for (const auto &[weights, colorspace] : matrices) {
        const av::Frame f =
            colourFrame(size.width(), size.height(), colour, weights, false, colorspace, AVCOL_RANGE_MPEG);
        QVERIFY(f);
        const QImage picture = converter.convert(f.get());
        QCOMPARE(picture.size(), size);
        const int off = centreOff(picture, colour);
        QVERIFY2(off <= 3, qPrintable(QStringLiteral("%1 as colour space %2, %3 off")
                                          .arg(QColor(colour).name())
                                          .arg(int(colorspace))
                                          .arg(off)));
    }
}

QTEST_GUILESS_MAIN(TstFrameConvert)
#include "tst_frameconvert.moc"
