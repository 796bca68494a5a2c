// The export's own RGB to YUV 4:2:0 conversion against swscale's.
#include "common/avholders.h"
#include "editor/export/pictureconvert.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <QTest>

using namespace editor;

namespace {

// Format, width and height have to be set before av_frame_get_buffer, which sizes the planes from
// them. Alignment 0 lets FFmpeg choose the row alignment, so linesize can be larger than the width
// and samples must be reached through it. The holder owns the frame.
av::Frame yuvFrame(int w, int h, AVPixelFormat format = AV_PIX_FMT_YUV420P)
{
    av::Frame f(av_frame_alloc());
    f->format = format;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f.get(), 0);
    return f;
}

// Studio-range BT.709, as the exporter asks swscale for it.
av::Frame throughSwscale(const QImage &picture)
{
    av::Frame f = yuvFrame(picture.width(), picture.height());
    // Equal input and output sizes mean only the pixel format changes. BGRA is how a 32-bit QImage
    // lies in memory on a little-endian machine: blue first, alpha last.
    SwsContext *sws = sws_getContext(picture.width(), picture.height(), AV_PIX_FMT_BGRA, picture.width(),
                                     picture.height(), AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    const int *coeffs = sws_getCoefficients(SWS_CS_ITU709);
    // Full-range source (1), studio-range result (0), brightness unchanged, contrast and
    // saturation 1.0 in 16.16 fixed point. Without this call swscale falls back on BT.601, and
    // pure red would get a luma near 81 instead of 63.
    sws_setColorspaceDetails(sws, coeffs, 1, coeffs, 0, 0, 1 << 16, 1 << 16);
    const uint8_t *src[1] = {picture.constBits()};
    const int stride[1] = {int(picture.bytesPerLine())};
    sws_scale(sws, src, stride, 0, picture.height(), f->data, f->linesize);
    sws_freeContext(sws);
    return f;
}

// Compares only the visible samples of the three planes, leaving out row padding, whose content is
// undefined. The halved chroma size holds for 4:2:0 frames with even sides, and both frames must
// have the same size.
int largestDifference(const AVFrame *a, const AVFrame *b)
{
    int most = 0;
    for (int p = 0; p < 3; ++p) {
        const int w = p ? a->width / 2 : a->width;
        const int h = p ? a->height / 2 : a->height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                most =
                    std::max(most, std::abs(a->data[p][y * a->linesize[p] + x] - b->data[p][y * b->linesize[p] + x]));
    }
    return most;
}

// Each sample as the formula gives it, one at a time.
av::Frame byFormula(const QImage &picture)
{
    const int w = picture.width(), h = picture.height();
    av::Frame f = yuvFrame(w, h);
    // c is the byte within the pixel: 0 blue, 1 green, 2 red.
    const auto px = [&](int x, int y, int c) { return int(picture.constScanLine(y)[4 * x + c]); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f->data[0][y * f->linesize[0] + x] =
                uint8_t((11966 * px(x, y, 2) + 40254 * px(x, y, 1) + 4064 * px(x, y, 0) + (16 << 16) + 32768) >> 16);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            // The four pixels are summed, not averaged. The division by four is left to the shift,
            // 18 instead of 16, so the result is rounded only once.
            int s[3] = {};
            for (int c = 0; c < 3; ++c)
                s[c] = px(2 * x, 2 * y, c) + px(2 * x + 1, 2 * y, c) + px(2 * x, 2 * y + 1, c)
                    + px(2 * x + 1, 2 * y + 1, c);
            // Offset 128 and one half, both at 18 bits. The offset also keeps the sum positive
            // before the shift: the lowest, -28785 * 1020 + round, still gives 16. Each row of
            // chroma weights adds up to zero, so every grey lands on exactly 128.
            const int round = (128 << 18) + (1 << 17);
            f->data[1][y * f->linesize[1] + x] = uint8_t((-6596 * s[2] - 22189 * s[1] + 28785 * s[0] + round) >> 18);
            f->data[2][y * f->linesize[2] + x] = uint8_t((28785 * s[2] - 26145 * s[1] - 2640 * s[0] + round) >> 18);
        }
    return f;
}

} // namespace

class TestPictureConvert : public QObject
{
    Q_OBJECT
private slots:
    void solidColours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::newRow("white") << QColor(255, 255, 255) << 235 << 128 << 128;
        QTest::newRow("black") << QColor(0, 0, 0) << 16 << 128 << 128;
        QTest::newRow("red") << QColor(255, 0, 0) << 63 << 102 << 240;
        QTest::newRow("green") << QColor(0, 255, 0) << 173 << 42 << 26;
        QTest::newRow("blue") << QColor(0, 0, 255) << 32 << 240 << 118;
    }

    void solidColours()
    {
        QFETCH(QColor, colour);
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(colour);
        av::Frame f = yuvFrame(6, 4);
        QVERIFY(bgraToYuv420(picture, f.get()));
        // The last pixel of the second row, and below it the last chroma sample of the second
        // chroma row, so a wrong stride or an unfinished row end shows up. QTEST looks up the
        // expected value by column name.
        QTEST(int(f->data[0][f->linesize[0] + 5]), "y");
        QTEST(int(f->data[1][f->linesize[1] + 2]), "u");
        QTEST(int(f->data[2][f->linesize[2] + 2]), "v");
    }

    // Each chroma sample is its 2 x 2 block's: columns of red and blue meet in the middle.
    void chromaFromItsBlock()
    {
        QImage picture(4, 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        picture.setPixel(0, 1, qRgb(255, 0, 0));
        av::Frame f = yuvFrame(4, 2);
        QVERIFY(bgraToYuv420(picture, f.get()));
        QCOMPARE(int(f->data[2][1]), 118); // the right-hand block is blue alone
        // One red and one blue column average to 179. Taking just the left pixel would give 240.
        QCOMPARE(int(f->data[2][0]), (240 + 118 + 1) / 2);
    }

    void agreesWithSwscale_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("alpha");
        QTest::newRow("opaque") << QImage::Format_RGB32 << 255;
        QTest::newRow("premultiplied over black") << QImage::Format_ARGB32_Premultiplied << 128;
    }

    void agreesWithSwscale()
    {
        QFETCH(QImage::Format, format);
        QFETCH(int, alpha);
        QImage picture(1920, 1080, format);
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            // Ramps that change by at most one level per channel between neighbours, so swscale's
            // bicubic filter and the plain 2 x 2 mean see nearly the same colours. qPremultiply
            // leaves the opaque row's pixels as they are.
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qPremultiply(qRgba(x * 255 / 1919, y * 255 / 1079, (x + y) * 255 / 2998, alpha));
        }
        av::Frame ours = yuvFrame(1920, 1080);
        QVERIFY(bgraToYuv420(picture, ours.get()));
        const av::Frame theirs = throughSwscale(picture);
        // One level is allowed because the two round differently; the exact check is
        // sameAsFormula.
        QVERIFY(largestDifference(ours.get(), theirs.get()) <= 1);
    }

    // Every width around the 16 pixels taken at once, every byte value.
    void sameAsFormula_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (const int w : {2, 14, 16, 18, 30, 32, 46, 1920})
            QTest::newRow(qPrintable(QStringLiteral("opaque %1").arg(w))) << QImage::Format_RGB32 << w << 6;
        QTest::newRow("premultiplied 34") << QImage::Format_ARGB32_Premultiplied << 34 << 8;
        QTest::newRow("premultiplied 1920") << QImage::Format_ARGB32_Premultiplied << 1920 << 4;
    }

    void sameAsFormula()
    {
        QFETCH(QImage::Format, format);
        QFETCH(int, width);
        QFETCH(int, height);
        QImage picture(width, height, format);
        // A fixed seed and unsigned wrap-around give the same picture on every run, so a failure
        // can be repeated.
        uint32_t seed = 12345;
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Extremes often, so the largest sums are met.
                const int pick = int(seed >> 28);
                // The low bits of such a generator repeat after short periods; folding higher bits
                // into them varies the blue and green bytes too.
                const QRgb any = QRgb(seed ^ (seed >> 13));
                const QRgb colour = pick == 0 ? 0xFFFFFFFFu : pick == 1 ? 0xFF000000u : any;
                // RGB32 expects its unused byte to be 0xFF, and a premultiplied pixel may have no
                // channel above its alpha.
                line[x] = format == QImage::Format_RGB32 ? (colour | 0xFF000000u) : qPremultiply(colour);
            }
        }
        av::Frame ours = yuvFrame(width, height);
        QVERIFY(bgraToYuv420(picture, ours.get()));
        const av::Frame expected = byFormula(picture);
        QCOMPARE(largestDifference(ours.get(), expected.get()), 0);
    }

    // A false return tells the caller to convert another way. Each case breaks one condition: even
    // width, a picture format without straight alpha, a 4:2:0 target, equal sizes.
    void othersAreLeftToSwscale()
    {
        QImage odd(5, 4, QImage::Format_RGB32);
        odd.fill(Qt::white);
        av::Frame f = yuvFrame(5, 4);
        QVERIFY(!bgraToYuv420(odd, f.get()));
        // Every pixel here is opaque, so it is the format that is refused, not the content.
        QImage straight(4, 4, QImage::Format_ARGB32);
        straight.fill(Qt::white);
        av::Frame g = yuvFrame(4, 4);
        QVERIFY(!bgraToYuv420(straight, g.get()));
        QImage opaque(4, 4, QImage::Format_RGB32);
        opaque.fill(Qt::white);
        av::Frame wide = yuvFrame(4, 4, AV_PIX_FMT_YUV422P);
        QVERIFY(!bgraToYuv420(opaque, wide.get()));
        av::Frame other = yuvFrame(6, 4);
        QVERIFY(!bgraToYuv420(opaque, other.get()));
    }
};

// QImage and QColor work without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestPictureConvert)
#include "tst_pictureconvert.moc"
