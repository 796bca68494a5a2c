// What each step of the export's render path costs one 1080p picture, in
// ms: the decoded picture converted for drawing, a 17-point look file on
// it, a dissolve of two pictures drawn over the frame, a translucent
// lower-third picture over it, and the frame converted to the encoder's
// 4:2:0. Each is the code the export runs, on the picture it is handed, on
// one thread as each of the export's render workers runs it.
#include "common/bands.h"
#include "editor/effects/transitionrenderer.h"
#include "editor/export/pictureconvert.h"
#include "editor/render/lut.h"

#include "bench/support/benchmedia.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

using namespace editor;

namespace {

const QSize kHd(1920, 1080);

QImage camera(int hue)
{
    QImage p = benchsupport::rampWithNoisePicture().convertToFormat(QImage::Format_RGB32);
    if (hue == 0)
        return p;
    for (int y = 0; y < p.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(p.scanLine(y));
        for (int x = 0; x < p.width(); ++x)
            row[x] = qRgb(qBlue(row[x]), qRed(row[x]), qGreen(row[x]));
    }
    return p;
}

// The export benchmark's warm look of 17 points.
QString warmLook()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("warm.cube"));
    QFile f(path);
    if (!QFile::exists(path) && (!f.open(QIODevice::WriteOnly) || f.write(benchsupport::warmLookText(17)) < 0))
        return {};
    return path;
}

// A 1080p 4:2:0 frame as the decoder hands it.
AVFrame *decodedFrame(const QImage &rgb)
{
    AVFrame *yuv = av_frame_alloc();
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = kHd.width();
    yuv->height = kHd.height();
    av_frame_get_buffer(yuv, 0);
    if (!rgb.isNull())
        bgraToYuv420(rgb, yuv);
    return yuv;
}

// The decoder's 4:2:0 picture converted to RGB32 as the media reader does.
void BM_DecodedToRgb(benchmark::State &state)
{
    const QImage rgb = camera(0);
    AVFrame *yuv = decodedFrame(rgb);
    SwsContext *sws = sws_getContext(kHd.width(), kHd.height(), AV_PIX_FMT_YUV420P, kHd.width(), kHd.height(),
                                     AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    const int *coefficients = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(sws, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    QImage out(kHd, QImage::Format_RGB32);
    for (auto _ : state) {
        uint8_t *dst[1] = {out.bits()};
        const int stride[1] = {int(out.bytesPerLine())};
        sws_scale(sws, yuv->data, yuv->linesize, 0, kHd.height(), dst, stride);
        benchmark::DoNotOptimize(out.constBits());
    }
    sws_freeContext(sws);
    av_frame_free(&yuv);
}

// A piece's look on a decoded picture shared with the other workers, as a
// clip's look file is put on it: read, and written to a picture of its own.
void BM_Look17(benchmark::State &state)
{
    const QString path = warmLook();
    if (path.isEmpty() || !readCubeLut(path)->error.isEmpty()) {
        state.SkipWithError("the look file could not be made");
        return;
    }
    const QImage decoded = camera(0);
    for (auto _ : state) {
        QImage picture = decoded;
        applyLut(picture, *readCubeLut(path), 1);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

// Halfway through a dissolve between two looked pictures, drawn straight
// over the frame.
void BM_Dissolve(benchmark::State &state)
{
    const QImage a = camera(0);
    const QImage b = camera(1);
    Transition t;
    t.kind = QStringLiteral("dissolve");
    t.length = 25;
    QImage canvas(kHd, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    if (!transitionOver(canvas, t, a, b, 0.5, 0)) {
        state.SkipWithError("the dissolve is not drawn over the frame");
        return;
    }
    for (auto _ : state) {
        transitionOver(canvas, t, a, b, 0.5, 0);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

// The lower-third picture (a translucent band with a name) over the frame,
// its drawn part only, as a still's layer is painted.
void BM_LowerThird(benchmark::State &state)
{
    const QImage title = benchsupport::lowerThirdPicture();
    const QRect shown = benchsupport::lowerThirdBand();
    QImage frame = camera(0);
    frame.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.drawImage(shown.topLeft(), title, shown);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// The finished frame into the encoder's studio-range BT.709 4:2:0.
void BM_ToEncoder(benchmark::State &state)
{
    const QImage picture = camera(0);
    AVFrame *yuv = decodedFrame({});
    for (auto _ : state) {
        bgraToYuv420(picture, yuv);
        benchmark::DoNotOptimize(yuv->data[0]);
    }
    av_frame_free(&yuv);
}

BENCHMARK(BM_DecodedToRgb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Look17)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dissolve)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LowerThird)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToEncoder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bands::ScopedAlone alone;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
