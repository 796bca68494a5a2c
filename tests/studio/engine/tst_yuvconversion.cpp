/*
 * Checks the direct conversions to planar 4:2:0 against libswscale on generated pictures. The BGRA
 * conversion has to match a scaler set up by encoderConverter byte for byte, while the remix of
 * decoded frames is held to a worst and a mean difference for each plane. Both tests fill a BGRA
 * frame from a fixed seed, run two paths from the same input and compare only the visible bytes of
 * the rows. Frames and converters that could not be made come back empty and have to be verified
 * before use.
 */
#include "studio/engine/yuvconversion.h"

#include "common/avholders.h"

#include <QTest>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <cstring>

namespace {

// The encoders' converter: BGRA to 4:2:0, bilinear, BT.709 limited range.
av::Sws encoderConverter(int width, int height)
{
    // The options have to be set between allocating the context and initialising it, because
    // initialisation builds the filters and the threads from them.
    av::Sws converter(sws_alloc_context());
    av_opt_set_int(converter.get(), "srcw", width, 0);
    av_opt_set_int(converter.get(), "srch", height, 0);
    av_opt_set_int(converter.get(), "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(converter.get(), "dstw", width, 0);
    av_opt_set_int(converter.get(), "dsth", height, 0);
    av_opt_set_int(converter.get(), "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(converter.get(), "sws_flags", SWS_BILINEAR, 0);
    // One thread for each full 960x540 of area, held between 1 and 4: 1920x1080 gives 4, 1280x720
    // gives 1, 854x480 divides to 0 and is raised to 1, and 3840x2160 gives 16 and is cut to 4.
    av_opt_set_int(converter.get(), "threads", std::clamp(width * height / (960 * 540), 1, 4), 0);
    if (sws_init_context(converter.get(), nullptr, nullptr) < 0)
        return {};
    const int *coefficients = sws_getCoefficients(SWS_CS_ITU709);
    // The 1 after the first table marks the source as full range, the 0 after the second marks the
    // output as limited. Brightness 0 with contrast and saturation of 1 << 16, which is 1.0 in
    // 16.16 fixed point, leaves the colours unadjusted.
    sws_setColorspaceDetails(converter.get(), coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    return converter;
}

av::Frame frame(int format, int width, int height)
{
    av::Frame f(av_frame_alloc());
    f->format = format;
    f->width = width;
    f->height = height;
    // An alignment of 0 lets the library choose one, so linesize may be larger than the row's
    // pixels need. Rows therefore have to be reached through linesize and never by width.
    return av_frame_get_buffer(f.get(), 0) < 0 ? av::Frame() : std::move(f);
}

} // namespace

class TestYuvConversion : public QObject
{
    Q_OBJECT
private slots:
    void sameAsTheScaler_data();
    void sameAsTheScaler();
    void decodedSameAsThroughPictures_data();
    void decodedSameAsThroughPictures();
};

void TestYuvConversion::sameAsTheScaler_data()
{
    QTest::addColumn<QSize>("size");
    for (const QSize s : {QSize(1920, 1080), QSize(1280, 720), QSize(1080, 1920), QSize(854, 480), QSize(3840, 2160)})
        QTest::addRow("%dx%d", s.width(), s.height()) << s;
}

void TestYuvConversion::sameAsTheScaler()
{
    QFETCH(QSize, size);
    const int w = size.width(), h = size.height();
    QVERIFY(yuvconversion::fits(w, h));
    av::Sws converter = encoderConverter(w, h);
    av::Frame source = frame(AV_PIX_FMT_BGRA, w, h);
    av::Frame byScaler = frame(AV_PIX_FMT_YUV420P, w, h);
    av::Frame direct = frame(AV_PIX_FMT_YUV420P, w, h);
    QVERIFY(converter && source && byScaler && direct);
    // A fixed seed gives the same noise on every run, so a failing pattern, plane and row can be
    // reproduced.
    quint32 seed = 7;
    // Noise, then the extremes of every channel, then saturated primaries.
    for (int pattern = 0; pattern < 3; ++pattern) {
        for (int y = 0; y < h; ++y) {
            uint8_t *line = source->data[0] + qptrdiff(y) * source->linesize[0];
            for (int x = 0; x < 4 * w; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Taken from the upper bits, because the low bits of such a generator repeat after
                // very few steps.
                const uint8_t noise = uint8_t(seed >> 23);
                // Here x counts bytes, not pixels. In the last pattern row 0 sets only byte 0 of
                // each pixel (blue), row 1 only green, row 2 only red, and row 3 starts again with
                // blue; alpha stays 0 as y % 3 never reaches 3.
                line[x] = pattern == 0 ? noise : pattern == 1 ? (noise & 1 ? 255 : 0) : (x % 4 == y % 3 ? 255 : 0);
            }
        }
        QVERIFY(sws_scale_frame(converter.get(), byScaler.get(), source.get()) >= 0);
        yuvconversion::bgraToYuv420(source->data[0], source->linesize[0], w, h, direct->data, direct->linesize);
        // Plane 0 has the full size and the two chroma planes half of it each way, so 1920x1080
        // compares 960 bytes in each of 540 chroma rows. The padding after a row is left out,
        // since neither path has to fill it alike.
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < (p ? h / 2 : h); ++y)
                QVERIFY2(std::memcmp(byScaler->data[p] + qptrdiff(y) * byScaler->linesize[p],
                                     direct->data[p] + qptrdiff(y) * direct->linesize[p], size_t(p ? w / 2 : w))
                             == 0,
                         qPrintable(QStringLiteral("pattern %1, plane %2, row %3").arg(pattern).arg(p).arg(y)));
    }
}

void TestYuvConversion::decodedSameAsThroughPictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("pattern");
    QTest::addColumn<int>("worstAllowed");
    QTest::addColumn<double>("meanAllowed");
    // Smooth colours differ by rounding only; where 4:2:0 chroma across hard
    // edges of saturated colours makes colours no picture holds, the pictures
    // clip them and the remix keeps them.
    for (const QSize s : {QSize(1920, 1080), QSize(640, 360)}) {
        // The numbers are the pattern, the largest single difference and the mean. A worst of 255
        // lets any single sample pass, so for noise and edges the mean alone decides.
        QTest::addRow("%dx%d smooth", s.width(), s.height()) << s << 0 << 2 << 0.5;
        QTest::addRow("%dx%d noise", s.width(), s.height()) << s << 1 << 255 << 0.6;
        QTest::addRow("%dx%d saturated edges", s.width(), s.height()) << s << 2 << 255 << 1.5;
    }
}

// A decoded frame remixed directly against the same frame made a picture by
// the sources' scaler (BT.601) and converted back for the encoders.
void TestYuvConversion::decodedSameAsThroughPictures()
{
    QFETCH(QSize, size);
    QFETCH(int, pattern);
    QFETCH(int, worstAllowed);
    QFETCH(double, meanAllowed);
    const int w = size.width(), h = size.height();
    // A decoded frame as a camera or a file gives it: made from a picture.
    av::Frame made = frame(AV_PIX_FMT_BGRA, w, h);
    av::Frame decoded = frame(AV_PIX_FMT_YUV420P, w, h);
    av::Frame picture = frame(AV_PIX_FMT_BGRA, w, h);
    av::Frame through = frame(AV_PIX_FMT_YUV420P, w, h);
    av::Frame direct = frame(AV_PIX_FMT_YUV420P, w, h);
    QVERIFY(made && decoded && picture && through && direct);
    quint32 seed = 11;
    // Smooth colours, noise, and hard edges of saturated colours.
    for (int y = 0; y < h; ++y) {
        uint8_t *line = made->data[0] + qptrdiff(y) * made->linesize[0];
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint8_t *px = line + 4 * x;
            if (pattern == 0) {
                px[0] = uint8_t(255 * x / w);
                px[1] = uint8_t(255 * y / h);
                px[2] = uint8_t(255 - 255 * (x + y) / (w + h));
            } else if (pattern == 1) {
                px[0] = uint8_t(seed >> 24);
                px[1] = uint8_t(seed >> 16);
                px[2] = uint8_t(seed >> 8);
            } else {
                // Blocks are 3 pixels wide and 2 high, so their edges also fall inside the 2x2
                // groups that share one chroma sample. Values 2 and 3 are both red: along row 0, x
                // 0-2 is blue, 3-5 green and 6-11 red.
                const int block = (x / 3 + y / 2) % 4;
                px[0] = block == 0 ? 255 : 0;
                px[1] = block == 1 ? 255 : 0;
                px[2] = block >= 2 ? 255 : 0;
            }
            px[3] = 255;
        }
    }
    av::Sws toFrame(
        sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    av::Sws toPicture(
        sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    QVERIFY(toFrame && toPicture);
    // The destination comes before the source in these calls. The decoded frame has to be filled
    // first, as both paths start from it: one through the picture, the other directly.
    QVERIFY(sws_scale_frame(toFrame.get(), decoded.get(), made.get()) >= 0);
    QVERIFY(sws_scale_frame(toPicture.get(), picture.get(), decoded.get()) >= 0);
    yuvconversion::bgraToYuv420(picture->data[0], picture->linesize[0], w, h, through->data, through->linesize);
    yuvconversion::rec601ToRec709(decoded->data, decoded->linesize, w, h, direct->data, direct->linesize);
    for (int p = 0; p < 3; ++p) {
        int worst = 0;
        qint64 sum = 0;
        const int rows = p ? h / 2 : h, columns = p ? w / 2 : w;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const int d = std::abs(int(through->data[p][qptrdiff(y) * through->linesize[p] + x])
                                       - int(direct->data[p][qptrdiff(y) * direct->linesize[p] + x]));
                worst = std::max(worst, d);
                sum += d;
            }
        const double mean = double(sum) / double(rows * columns);
        // The worst difference may equal its limit, but the mean has to stay below its own.
        QVERIFY2(worst <= worstAllowed && mean < meanAllowed,
                 qPrintable(QStringLiteral("plane %1: at most %2 off, %3 on average").arg(p).arg(worst).arg(mean)));
    }
}

QTEST_GUILESS_MAIN(TestYuvConversion)
#include "tst_yuvconversion.moc"
