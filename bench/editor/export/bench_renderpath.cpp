// What each step of the export's render path costs one 1080p picture, in
// ms: decoding a camera's H.264 frame, the decoded picture converted for
// drawing, a 17-point look file on it, a dissolve of two pictures drawn over
// the frame, a translucent lower-third picture over it, and the frame
// converted to the encoder's 4:2:0. Each is the code the export runs, on the
// picture it is handed, on one thread as each of the export's render workers
// runs it. Each step runs on two pictures (argument "footage"): 0 the noisy
// ramp, 1 a camera's picture (a test card with hue and temporal noise, as
// H.264 at 8 Mbit/s gives it back); the look also runs on 2, colours at
// random, a pixel's as far from its neighbour's as can be (what a look
// costs should not depend on the colours). Run pinned to one core:
// taskset -c 3.
#include "common/bands.h"
#include "editor/effects/transitionrenderer.h"
#include "editor/export/pictureconvert.h"
#include "editor/render/lut.h"

#include "bench/support/benchmedia.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <vector>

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

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Two seconds of camera-like footage as the export benchmark's camera clips
// are made (a noisy test card, H.264 veryfast at 8 Mbit/s); empty when
// ffmpeg could not make it.
QString cameraClip()
{
    static const QString path = [] {
        const QString out = folder().filePath(QStringLiteral("camera.mp4"));
        const int code =
            QProcess::execute(QStringLiteral("ffmpeg"),
                              {"-v", "error", "-y", "-f", "lavfi", "-i",
                               QStringLiteral("testsrc2=size=1920x1080:rate=25,hue=h=90,noise=c0s=12:c0f=t"), "-t", "2",
                               "-c:v", "libx264", "-preset", "veryfast", "-b:v", "8000k", "-pix_fmt", "yuv420p", out});
        return code == 0 ? out : QString();
    }();
    return path;
}

// A picture of the camera clip as the media reader hands it on (RGB32);
// hue turns it by a third of the circle, for a second picture unlike the first.
QImage cameraPicture(int hue)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-i", cameraClip(), "-vf",
             QStringLiteral("select='eq(n,%1)',hue=h=%2").arg(17 + hue * 10).arg(hue * 120), "-frames:v", "1", "-f",
             "rawvideo", "-pix_fmt", "bgra", "-"});
    p.waitForFinished(-1);
    const QByteArray bytes = p.readAllStandardOutput();
    if (bytes.size() != kHd.width() * kHd.height() * 4)
        return {};
    QImage picture(kHd, QImage::Format_RGB32);
    std::memcpy(picture.bits(), bytes.constData(), size_t(bytes.size()));
    return picture;
}

// Every pixel a colour at random.
QImage randomColours()
{
    QImage p(kHd, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < p.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(p.scanLine(y));
        for (int x = 0; x < p.width(); ++x)
            row[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return p;
}

// The picture of the footage a benchmark's argument names (see above).
QImage footage(const benchmark::State &state, int hue = 0)
{
    if (state.range(0) == 2)
        return randomColours();
    return state.range(0) == 0 ? camera(hue) : cameraPicture(hue);
}

// The export benchmark's warm look of 17 points.
QString warmLook()
{
    const QString path = folder().filePath(QStringLiteral("warm.cube"));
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

// Decoding the camera clip's frames on one thread, as a shared reader does:
// the packets are read beforehand, so the time is the decoder's alone.
void BM_DecodeCamera(benchmark::State &state)
{
    AVFormatContext *format = nullptr;
    if (cameraClip().isEmpty()
        || avformat_open_input(&format, cameraClip().toUtf8().constData(), nullptr, nullptr) < 0) {
        state.SkipWithError("the camera clip could not be made");
        return;
    }
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    std::vector<AVPacket *> packets;
    for (AVPacket *packet = av_packet_alloc(); av_read_frame(format, packet) >= 0; packet = av_packet_alloc()) {
        if (packet->stream_index == stream)
            packets.push_back(av_packet_clone(packet));
        av_packet_free(&packet);
    }
    const AVCodec *codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVFrame *frame = av_frame_alloc();
    int64_t decoded = 0;
    for (auto _ : state) {
        AVCodecContext *decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
        decoder->thread_count = 1;
        avcodec_open2(decoder, codec, nullptr);
        for (AVPacket *packet : packets) {
            avcodec_send_packet(decoder, packet);
            while (avcodec_receive_frame(decoder, frame) >= 0)
                ++decoded;
        }
        avcodec_send_packet(decoder, nullptr);
        while (avcodec_receive_frame(decoder, frame) >= 0)
            ++decoded;
        avcodec_free_context(&decoder);
    }
    // Per picture, in ms.
    state.counters["msPerPicture"] =
        benchmark::Counter(double(decoded) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    av_frame_free(&frame);
    for (AVPacket *packet : packets)
        av_packet_free(&packet);
    avformat_close_input(&format);
}

// The decoder's 4:2:0 picture converted to RGB32 as the media reader does.
void BM_DecodedToRgb(benchmark::State &state)
{
    const QImage rgb = footage(state);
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
    const QImage decoded = footage(state);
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
    const QImage a = footage(state);
    const QImage b = footage(state, 1);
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
    QImage frame = footage(state);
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
    const QImage picture = footage(state);
    AVFrame *yuv = decodedFrame({});
    for (auto _ : state) {
        bgraToYuv420(picture, yuv);
        benchmark::DoNotOptimize(yuv->data[0]);
    }
    av_frame_free(&yuv);
}

BENCHMARK(BM_DecodeCamera)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodedToRgb)->ArgName("footage")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Look17)->ArgName("footage")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dissolve)->ArgName("footage")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LowerThird)->ArgName("footage")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToEncoder)->ArgName("footage")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
