#include "studio/engine/replaybuffer.h"
#include "studio/sources/frameconvert.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/onekeypictures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

extern "C" {
#include <libavutil/frame.h>
}

#include <cmath>

namespace {

QImage picture(int n, int w = 320, int h = 180)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((n * 11) % 360, 200, 200));
    return img;
}

// A picture that compresses badly, for the memory budget.
QImage noise(int seed, int w = 320, int h = 180)
{
    return testsupport::noisePicture(seed, w, h);
}

// What QImage::save writes, the bytes every stored frame must have.
QByteArray savedByQt(const QImage &img)
{
    QByteArray out;
    QBuffer device(&out);
    device.open(QIODevice::WriteOnly);
    if (!img.save(&device, "JPG", ReplayBuffer::kJpegQuality))
        return {};
    return out;
}

// A picture with smooth areas and edges, as video has, in any format.
QImage scene(int w, int h, QImage::Format format, int seed)
{
    QImage img(w, h, format);
    QRandomGenerator rng{quint32(seed)};
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 alpha = format == QImage::Format_RGB32 ? 255 : (x * 7 + y * 3) % 256;
            quint32 r = (x * 255) / std::max(1, w - 1), g = (y * 255) / std::max(1, h - 1), b = (x ^ y) & 255;
            if ((x / 16 + y / 16) % 5 == 0)
                r = rng.bounded(256);
            if (format == QImage::Format_ARGB32_Premultiplied) {
                r = r * alpha / 255;
                g = g * alpha / 255;
                b = b * alpha / 255;
            }
            row[x] = (alpha << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return img;
}

// A decoded 4:2:0 frame as video has: ramps, the limits of the range,
// saturated colour patches and a noisy band.
av::SharedFrame decodedScene(int w, int h)
{
    AVFrame *f = av_frame_alloc();
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return {};
    }
    QRandomGenerator rng{quint32(w * 31 + h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int luma = 16 + (x * 219) / std::max(1, w - 1);
            if (y < h / 8)
                luma = x < w / 2 ? 16 : 235;
            else if (y > h * 7 / 8)
                luma = 16 + int(rng.bounded(220));
            f->data[0][y * f->linesize[0] + x] = uint8_t(luma);
        }
    for (int y = 0; y < (h + 1) / 2; ++y)
        for (int x = 0; x < (w + 1) / 2; ++x) {
            const int band = (x * 8) / ((w + 1) / 2);
            const int u = y < h / 4 ? 16 + band * 32 : 128 + int(std::lround(60 * std::sin(x * 0.05)));
            const int v = y < h / 4 ? 240 - band * 32 : 128 + int(std::lround(60 * std::cos(y * 0.07)));
            f->data[1][y * f->linesize[1] + x] = uint8_t(std::clamp(u, 16, 240));
            f->data[2][y * f->linesize[2] + x] = uint8_t(std::clamp(v, 16, 240));
        }
    return av::SharedFrame(f, [](const AVFrame *frame) {
        AVFrame *p = const_cast<AVFrame *>(frame);
        av_frame_free(&p);
    });
}

// The mean difference of each colour channel, and its largest average over
// 16 x 16 squares: a shift of colour anywhere shows in the second.
struct Difference
{
    double mean = 0;
    double worstSquare = 0;
};
Difference differenceOf(const QImage &a, const QImage &b)
{
    Difference d;
    double total = 0;
    for (int sy = 0; sy < a.height(); sy += 16)
        for (int sx = 0; sx < a.width(); sx += 16) {
            double square = 0;
            int n = 0;
            for (int y = sy; y < std::min(sy + 16, a.height()); ++y)
                for (int x = sx; x < std::min(sx + 16, a.width()); ++x, ++n) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    square +=
                        std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
                }
            total += square;
            d.worstSquare = std::max(d.worstSquare, square / (3.0 * n));
        }
    d.mean = total / (3.0 * a.width() * a.height());
    return d;
}

// Colour bars and a grey ramp as decoded video holds them (studio range 4:2:0):
// where BT.601 and BT.709 weights and the two ranges part.
av::SharedFrame decodedBars(int w, int h, AVColorSpace colorspace)
{
    AVFrame *f = av_frame_alloc();
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_YUV420P;
    f->colorspace = colorspace;
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return {};
    }
    // Y, U, V of white, yellow, cyan, green, magenta, red, blue and black bars.
    static const int bars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                   {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f->data[0][y * f->linesize[0] + x] =
                uint8_t(y < h * 2 / 3 ? bars[x * 8 / w][0] : 16 + x * 219 / std::max(1, w - 1));
    for (int y = 0; y < (h + 1) / 2; ++y)
        for (int x = 0; x < (w + 1) / 2; ++x) {
            const bool barRow = 2 * y < h * 2 / 3;
            f->data[1][y * f->linesize[1] + x] = uint8_t(barRow ? bars[2 * x * 8 / w][1] : 128);
            f->data[2][y * f->linesize[2] + x] = uint8_t(barRow ? bars[2 * x * 8 / w][2] : 128);
        }
    return av::SharedFrame(f, [](const AVFrame *frame) {
        AVFrame *p = const_cast<AVFrame *>(frame);
        av_frame_free(&p);
    });
}

void settle(const ReplayBuffer &b)
{
    QTRY_VERIFY(b.idle());
}

// Hands in pictures n0..n1 at 33 ms apart, waiting so none is dropped.
void fill(ReplayBuffer &b, int n0, int n1, qint64 step = 33)
{
    for (int n = n0; n < n1; ++n) {
        b.add(picture(n), qint64(n) * step);
        settle(b);
    }
}

} // namespace

class TstReplayBuffer : public QObject
{
    Q_OBJECT
private slots:
    void offTakesNothing()
    {
        ReplayBuffer b(1080, 2);
        b.add(picture(1), 0);
        QThread::msleep(50);
        QVERIFY(b.range().empty);
        QCOMPARE(b.frameAt(0).ms, 0);
        QVERIFY(b.frameAt(0).jpeg.isEmpty());
    }

    void stillPictureTwiceASecond()
    {
        ReplayBuffer b(1080, 2);
        b.setEnabled(true);
        const QImage still = picture(3);
        for (int i = 0; i < 60; ++i) { // 2 s at 33 ms
            b.add(still, qint64(i) * 33);
            settle(b);
        }
        const int kept = int(b.frames(0, 100000).size());
        QVERIFY2(kept >= 4 && kept <= 5, qPrintable(QString::number(kept)));
    }

    void picturesOfOneKeyAreBothKept()
    {
        // Canvases written for days carry one key: the second is no repeat.
        const auto [red, blue] = testsupport::picturesOfOneKey(QSize(320, 180), Qt::red, Qt::blue);
        QCOMPARE(red.cacheKey(), blue.cacheKey());
        ReplayBuffer b(1080, 2);
        b.setEnabled(true);
        b.add(red, 0);
        b.add(blue, 33);
        settle(b);
        QCOMPARE(int(b.frames(0, 100000).size()), 2);
    }

    void stillSeenWhileOffIsKeptFromTheStart()
    {
        // A picture that stood still while the store was off is kept from
        // the first frame after it is turned on, not half a second later.
        ReplayBuffer b(1080, 2);
        const QImage still = picture(3);
        b.add(still, 0);
        b.setEnabled(true);
        b.add(still, 100);
        settle(b);
        QCOMPARE(b.range().first, 100);
        QVERIFY(!b.range().empty);
    }

    void scaledAndDecodable()
    {
        ReplayBuffer b(720, 1);
        b.setEnabled(true);
        b.add(picture(1, 1920, 1080), 10);
        settle(b);
        const QImage back = QImage::fromData(b.frameAt(10).jpeg, "JPG");
        QCOMPARE(back.size(), QSize(1280, 720));
    }

    void framesAreWhatQtWrites_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("height");
        QTest::newRow("noise") << noise(5) << 1080;
        QTest::newRow("1080p noise, more than the first buffer") << noise(6, 1920, 1080) << 1080;
        QTest::newRow("1080p") << scene(1920, 1080, QImage::Format_RGB32, 1) << 1080;
        QTest::newRow("scaled to 720") << scene(1920, 1080, QImage::Format_RGB32, 2) << 720;
        QTest::newRow("odd sides") << scene(37, 23, QImage::Format_RGB32, 3) << 1080;
        QTest::newRow("one pixel") << scene(1, 1, QImage::Format_RGB32, 4) << 1080;
        QTest::newRow("ARGB32") << scene(333, 101, QImage::Format_ARGB32, 5) << 1080;
        QTest::newRow("premultiplied") << scene(64, 48, QImage::Format_ARGB32_Premultiplied, 6) << 1080;
        QImage dpi72 = scene(160, 90, QImage::Format_RGB32, 7);
        dpi72.setDotsPerMeterX(2835);
        dpi72.setDotsPerMeterY(2835);
        QTest::newRow("72 dpi") << dpi72 << 1080;
        QImage perCm = scene(160, 90, QImage::Format_RGB32, 8);
        perCm.setDotsPerMeterX(5000);
        perCm.setDotsPerMeterY(3000);
        QTest::newRow("dots per cm") << perCm << 1080;
        QImage text = scene(160, 90, QImage::Format_RGB32, 9);
        text.setText(QStringLiteral("Title"), QStringLiteral("Cam 1"));
        QTest::newRow("with text") << text << 1080;
        QImage srgb = scene(160, 90, QImage::Format_RGB32, 10);
        srgb.setColorSpace(QColorSpace::SRgb);
        QTest::newRow("colour space") << srgb << 1080;
        QTest::newRow("RGB888") << scene(160, 90, QImage::Format_RGB32, 11).convertToFormat(QImage::Format_RGB888)
                                << 1080;
    }
    void framesAreWhatQtWrites()
    {
        QFETCH(QImage, picture);
        QFETCH(int, height);
        ReplayBuffer b(height, 2);
        b.setEnabled(true);
        b.add(picture, 10);
        settle(b);
        const QImage expected =
            picture.height() > height ? picture.scaledToHeight(height, Qt::FastTransformation) : picture;
        const QByteArray stored = b.frameAt(10).jpeg;
        QVERIFY(!stored.isEmpty());
        QCOMPARE(stored, savedByQt(expected));
    }

    void framesFromTheDecodedFrameLookTheSame_data()
    {
        // The sources read untagged frames of 720 lines and more as BT.709,
        // the rest as BT.601, and tagged ones as they say.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("colorspace");
        const int untagged = AVCOL_SPC_UNSPECIFIED, bt601 = AVCOL_SPC_SMPTE170M, bt709 = AVCOL_SPC_BT709;
        QTest::newRow("1080p") << QSize(1920, 1080) << untagged;
        QTest::newRow("1080p BT.601") << QSize(1920, 1080) << bt601;
        QTest::newRow("sides not whole blocks") << QSize(1000, 562) << untagged;
        QTest::newRow("sides not whole blocks, BT.709") << QSize(1000, 562) << bt709;
        QTest::newRow("854 x 480") << QSize(854, 480) << untagged;
        QTest::newRow("odd sides") << QSize(37, 23) << untagged;
        QTest::newRow("odd sides, BT.709") << QSize(37, 23) << bt709;
        QTest::newRow("small") << QSize(64, 36) << untagged;
    }
    void framesFromTheDecodedFrameLookTheSame()
    {
        QFETCH(QSize, size);
        QFETCH(int, colorspace);
        const av::SharedFrame frame = decodedScene(size.width(), size.height());
        QVERIFY(frame);
        const_cast<AVFrame *>(frame.get())->colorspace = AVColorSpace(colorspace);
        FrameConverter converter; // the picture the hub makes of the frame
        const QImage picture = converter.convert(frame.get());
        QCOMPARE(picture.size(), size);
        ReplayBuffer fromPicture(1080, 1), fromFrame(1080, 1);
        fromPicture.setEnabled(true);
        fromFrame.setEnabled(true);
        fromPicture.add(picture, 10);
        fromFrame.add(picture, 10, frame);
        settle(fromPicture);
        settle(fromFrame);
        const QByteArray viaPicture = fromPicture.frameAt(10).jpeg, viaFrame = fromFrame.frameAt(10).jpeg;
        QCOMPARE(viaPicture, savedByQt(picture));
        QVERIFY(viaFrame != viaPicture); // compressed from the frame
        const QImage a = QImage::fromData(viaPicture, "JPG").convertToFormat(QImage::Format_RGB32);
        const QImage b = QImage::fromData(viaFrame, "JPG").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(b.size(), size);
        QCOMPARE(b.dotsPerMeterX(), a.dotsPerMeterX());
        const Difference usual = differenceOf(a, picture), direct = differenceOf(b, picture);
        const QString both = QStringLiteral("from the picture %1 (worst square %2), from the frame %3 (%4)")
                                 .arg(usual.mean)
                                 .arg(usual.worstSquare)
                                 .arg(direct.mean)
                                 .arg(direct.worstSquare);
        QVERIFY2(direct.mean <= usual.mean + 0.5, qPrintable(both));
        QVERIFY2(direct.worstSquare <= usual.worstSquare + 2.0, qPrintable(both));
        QVERIFY2(std::abs(viaFrame.size() - viaPicture.size()) < viaPicture.size() / 5, qPrintable(both));
    }

    // A replay frame as another program reads it (ffmpeg's JPEG decoder),
    // against the PNG of the picture it stands for: the colours JPEG readers
    // show, from the picture and straight from a decoded frame alike.
    void framesLookAsTheirPngTwin_data()
    {
        QTest::addColumn<int>("colorspace");
        QTest::addColumn<bool>("fromFrame");
        QTest::newRow("from the picture") << int(AVCOL_SPC_BT709) << false;
        QTest::newRow("from a BT.709 frame") << int(AVCOL_SPC_BT709) << true;
        QTest::newRow("from a BT.601 frame") << int(AVCOL_SPC_SMPTE170M) << true;
    }
    void framesLookAsTheirPngTwin()
    {
        QFETCH(int, colorspace);
        QFETCH(bool, fromFrame);
        const QSize size(640, 360);
        const av::SharedFrame frame = decodedBars(size.width(), size.height(), AVColorSpace(colorspace));
        QVERIFY(frame);
        FrameConverter converter;
        const QImage shown = converter.convert(frame.get());
        QCOMPARE(shown.size(), size);
        ReplayBuffer buffer(1080, 1);
        buffer.setEnabled(true);
        if (fromFrame)
            buffer.add(shown, 10, frame);
        else
            buffer.add(shown, 10);
        settle(buffer);
        QTemporaryDir dir;
        const QString jpeg = dir.filePath("frame.jpg"), png = dir.filePath("twin.png");
        QFile file(jpeg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(buffer.frameAt(10).jpeg);
        file.close();
        QVERIFY(shown.save(png, "PNG"));
        const QImage read = testsupport::frameDecodedAt(jpeg, 0), twin = testsupport::frameDecodedAt(png, 0);
        QCOMPARE(read.size(), size);
        const double db = testsupport::psnr(read, twin);
        QVERIFY2(db >= 40, qPrintable(QString::number(db, 'f', 1) + " dB"));
    }

    void otherFramesAreNotUsed_data()
    {
        QTest::addColumn<QSize>("frameSize");
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("planar420");
        QTest::newRow("another size") << QSize(320, 180) << QSize(640, 360) << 1080 << true;
        QTest::newRow("taller than the store") << QSize(1920, 1080) << QSize(1920, 1080) << 720 << true;
        QTest::newRow("not 4:2:0") << QSize(640, 360) << QSize(640, 360) << 1080 << false;
    }
    void otherFramesAreNotUsed()
    {
        QFETCH(QSize, frameSize);
        QFETCH(QSize, pictureSize);
        QFETCH(int, height);
        QFETCH(bool, planar420);
        const av::SharedFrame frame = decodedScene(frameSize.width(), frameSize.height());
        if (!planar420)
            const_cast<AVFrame *>(frame.get())->format = AV_PIX_FMT_NV12; // its planes are never read then
        const QImage picture = scene(pictureSize.width(), pictureSize.height(), QImage::Format_RGB32, 12);
        ReplayBuffer b(height, 1);
        b.setEnabled(true);
        b.add(picture, 10, frame);
        settle(b);
        const QImage expected =
            picture.height() > height ? picture.scaledToHeight(height, Qt::FastTransformation) : picture;
        QCOMPARE(b.frameAt(10).jpeg, savedByQt(expected));
    }

    void keepTime()
    {
        ReplayBuffer b(1080, 3);
        b.setEnabled(true);
        fill(b, 0, 200, 150); // 30 s
        QCOMPARE(b.range().last, 199 * 150);
        QVERIFY(b.range().last - b.range().first <= 30000);
        b.setSeconds(10);
        const ReplayBuffer::Range r = b.range();
        QVERIFY(r.last - r.first <= 10000);
        QVERIFY(r.last - r.first >= 9800);
    }

    void lookups_data()
    {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<qint64>("found");
        QTest::newRow("exactly between") << qint64(50) << qint64(0);
        QTest::newRow("nearer later") << qint64(60) << qint64(100);
        QTest::newRow("before first") << qint64(-40) << qint64(0);
        QTest::newRow("after last") << qint64(900) << qint64(300);
        QTest::newRow("exact") << qint64(200) << qint64(200);
    }
    void lookups()
    {
        QFETCH(qint64, at);
        QFETCH(qint64, found);
        ReplayBuffer b(1080, 1);
        b.setEnabled(true);
        for (int n = 0; n < 4; ++n) {
            b.add(picture(n), n * 100);
            settle(b);
        }
        QCOMPARE(b.frameAt(at).ms, found);
        QCOMPARE(b.frames(100, 200).size(), 2); // both ends included
    }

    void orderedWithManyWorkers()
    {
        ReplayBuffer b(1080, 3);
        b.setEnabled(true);
        for (int n = 0; n < 40; ++n) {
            b.add(picture(n), n * 33);
            if (n % 6 == 5)
                settle(b);
        }
        settle(b);
        const QList<ReplayBuffer::Frame> all = b.frames(0, 100000);
        QVERIFY(all.size() > 20);
        for (int i = 1; i < all.size(); ++i)
            QVERIFY(all[i - 1].ms <= all[i].ms);
    }

    void offAndOnLosesFrames()
    {
        ReplayBuffer b(1080, 2);
        b.setEnabled(true);
        fill(b, 0, 10);
        b.setEnabled(false);
        b.setEnabled(true);
        QVERIFY(b.range().empty);
        QCOMPARE(b.range().bytes, 0);
    }

    void storesShareOneBudget()
    {
        auto budget = std::make_shared<ReplayBudget>(2000000);
        {
            ReplayBuffer a(1080, 2, budget);
            ReplayBuffer b(720, 2, budget);
            a.setEnabled(true);
            b.setEnabled(true);
            for (int n = 0; n < 120; ++n) {
                a.add(noise(n), n * 33);
                b.add(noise(1000 + n), n * 33);
                settle(a);
                settle(b);
                QVERIFY(budget->totalBytes() <= 2000000 + 2 * 200000);
            }
            QVERIFY(!a.range().empty);
            QVERIFY(!b.range().empty);
            QVERIFY(a.range().bytes + b.range().bytes <= 2000000 + 200000);
        }
        QCOMPARE(budget->totalBytes(), 0);
    }

    // Frames held beside the stores count in the same total: the stores
    // keep only what the held frames leave, and take the room back after.
    void heldFramesShareTheTotal_data()
    {
        QTest::addColumn<qint64>("held");
        QTest::newRow("nothing held") << qint64(0);
        QTest::newRow("half held") << qint64(1000000);
        QTest::newRow("all but one frame held") << qint64(1800000);
        QTest::newRow("more than the limit held") << qint64(2500000);
    }
    void heldFramesShareTheTotal()
    {
        QFETCH(qint64, held);
        constexpr qint64 kLimit = 2000000;
        auto budget = std::make_shared<ReplayBudget>(kLimit);
        budget->setHeldBytes(held);
        QCOMPARE(budget->storeLimit(), std::max<qint64>(0, kLimit - held));
        ReplayBuffer a(1080, 2, budget);
        a.setSeconds(600);
        a.setEnabled(true);
        qint64 largest = 0;
        int n = 0;
        for (; n < 40; ++n) {
            a.add(noise(n, 640, 360), n * 33);
            settle(a);
            QVERIFY(a.range().bytes <= budget->storeLimit());
            QVERIFY(budget->totalBytes() + budget->heldBytes() <= std::max(kLimit, held));
            const QList<ReplayBuffer::Frame> newest = a.frames(n * 33, n * 33);
            if (!newest.isEmpty())
                largest = std::max<qint64>(largest, newest.first().jpeg.size());
        }
        if (held < kLimit - largest)
            QVERIFY(a.range().bytes > kLimit - held - largest); // the room left is used
        budget->setHeldBytes(0);
        for (const int end = n + 40; n < end; ++n) {
            a.add(noise(n, 640, 360), n * 33);
            settle(a);
            largest = std::max<qint64>(largest, a.frames(n * 33, n * 33).value(0).jpeg.size());
        }
        QVERIFY(a.range().bytes > kLimit - 2 * largest);
        QVERIFY(a.range().bytes <= kLimit);
    }
};

QTEST_GUILESS_MAIN(TstReplayBuffer)
#include "tst_replaybuffer.moc"
