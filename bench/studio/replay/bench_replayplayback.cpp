// The engine's slow-motion replay of a 10 s part of a 1080p Program kept at
// 50 frames a second, played on a 25 fps broadcast: the time of every tick
// (step and composition) against the frame period, every output frame
// compared with ffmpeg's retiming of the same JPEGs (setpts where the engine
// shows whole frames, setpts with minterpolate's blend where it mixes two),
// and ffmpeg's fps, framerate and minterpolate filters timed over the part.
// Also the monitor's JPEG decode beside FFmpeg's MJPEG decoder.
#include "common/avholders.h"
#include "studio/engine/liveengine.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr QSize kSize(1920, 1080);
constexpr int kStoreFps = 50;
constexpr int kBroadcastFps = 25;
constexpr int kSeconds = 10;

// Gradient, moving shapes and grain, so a JPEG costs what a Program frame costs.
QImage programFrame(int i)
{
    QImage picture(kSize, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient g(0, 0, kSize.width(), kSize.height());
    g.setColorAt(0, QColor(20, 90, 40));
    g.setColorAt(1, QColor(60, 140, 70));
    p.fillRect(picture.rect(), g);
    QRandomGenerator random(7);
    for (int k = 0; k < 30; ++k) {
        p.setBrush(QColor::fromRgb(random.generate()));
        const double x = random.bounded(kSize.width()) + i * (k % 5 + 2);
        p.drawEllipse(QPointF(std::fmod(x, kSize.width()), random.bounded(kSize.height())), 40, 70);
    }
    p.setBrush(Qt::white);
    p.drawRect(QRectF((i * 9) % (kSize.width() - 120), 480, 120, 120));
    p.end();
    return picture;
}

struct Part
{
    QTemporaryDir dir;
    QList<ReplayBuffer::Frame> frames;
};

// 10 s kept at 50 fps, as the store keeps them (JPEG quality 85), also
// written as files for ffmpeg.
const Part &part()
{
    static Part *made = [] {
        auto *p = new Part;
        for (int i = 0; i < kSeconds * kStoreFps; ++i) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            programFrame(i).save(&buffer, "JPG", ReplayBuffer::kJpegQuality);
            p->frames.append({1000 + qint64(i) * 1000 / kStoreFps, bytes});
            QFile f(p->dir.filePath(QStringLiteral("f%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        }
        return p;
    }();
    return *made;
}

QStringList ffmpegArgs(const QString &filter, bool toPipe)
{
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-framerate"), QString::number(kStoreFps),
            QStringLiteral("-i"), part().dir.filePath(QStringLiteral("f%04d.jpg")), QStringLiteral("-vf"), filter,
            QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-f"),
            toPipe ? QStringLiteral("rawvideo") : QStringLiteral("null"), QStringLiteral("-")};
}

// Mean absolute difference per channel of a picture and an rgb24 frame.
double meanDifference(const QImage &picture, const QByteArray &reference)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const qsizetype row = qsizetype(rgb.width()) * 3;
    qint64 sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *a = rgb.constScanLine(y);
        const auto *b = reinterpret_cast<const uchar *>(reference.constData()) + y * row;
        for (qsizetype x = 0; x < row; ++x)
            sum += std::abs(int(a[x]) - int(b[x]));
    }
    return double(sum) / (row * rgb.height());
}

// Arguments: speed in per cent.
void BM_SlowMotionOnAir(benchmark::State &state)
{
    const double speed = state.range(0) / 100.0;
    const QString filter = speed >= 0.5 ? QStringLiteral("setpts=2*PTS,fps=25")
                                        : QStringLiteral("setpts=4*PTS,minterpolate=fps=25:mi_mode=blend:scd=none");
    const Part &p = part();
    for (auto _ : state) {
        QProcess reference;
        reference.start(QStringLiteral("ffmpeg"), ffmpegArgs(filter, true));
        reference.waitForStarted();
        LiveEngine engine(nullptr, nullptr);
        engine.setCanvas(kSize, kBroadcastFps);
        engine.setReplayTag(false);
        ReplayLook look;
        look.transition = ReplayLook::Transition::Cut;
        engine.setReplayLook(look);
        engine.startReplayClip(p.frames, speed, nullptr, -1, 0);
        const qsizetype frameBytes = qsizetype(kSize.width()) * kSize.height() * 3;
        const double periodMs = 1000.0 / kBroadcastFps;
        QList<double> ticks;
        int late = 0, compared = 0, worstTick = -1;
        double worstMs = 0;
        double worstDifference = 0, sumDifference = 0;
        for (int k = 0;; ++k) {
            const qint64 now = 100000 + qint64(k) * 1000 / kBroadcastFps;
            QElapsedTimer watch;
            watch.start();
            engine.stepReplay(now);
            if (!engine.replayOnAir())
                break;
            const QImage program = engine.compose(kSize, now, std::nullopt, 0, true);
            const double ms = watch.nsecsElapsed() / 1e6;
            ticks.append(ms);
            late += ms > periodMs ? 1 : 0;
            if (ms > worstMs) {
                worstMs = ms;
                worstTick = k;
            }
            // Beside the clock: ffmpeg's frame of the same instant.
            state.PauseTiming();
            while (reference.bytesAvailable() < frameBytes && reference.waitForReadyRead(30000)) {
            }
            if (reference.bytesAvailable() >= frameBytes) {
                const double d = meanDifference(program, reference.read(frameBytes));
                worstDifference = std::max(worstDifference, d);
                sumDifference += d;
                ++compared;
            }
            state.ResumeTiming();
        }
        reference.kill();
        reference.waitForFinished();
        std::sort(ticks.begin(), ticks.end());
        double sum = 0;
        for (double t : ticks)
            sum += t;
        state.counters["frames"] = double(ticks.size());
        state.counters["late"] = late;
        state.counters["tick_mean_ms"] = ticks.isEmpty() ? 0 : sum / ticks.size();
        state.counters["tick_p99_ms"] = ticks.isEmpty() ? 0 : ticks[qsizetype(ticks.size() * 0.99)];
        state.counters["tick_worst_ms"] = ticks.isEmpty() ? 0 : ticks.last();
        state.counters["worst_tick_index"] = worstTick;
        state.counters["compared"] = compared;
        state.counters["diff_mean"] = compared ? sumDifference / compared : -1;
        state.counters["diff_worst"] = worstDifference;
    }
}

// ffmpeg retiming the same part at 25% (40 s of 25 fps output).
void BM_FfmpegRetime(benchmark::State &state)
{
    static const QStringList filters{
        QStringLiteral("setpts=4*PTS,fps=25"),
        QStringLiteral("setpts=4*PTS,framerate=fps=25"),
        QStringLiteral("setpts=4*PTS,minterpolate=fps=25:mi_mode=blend:scd=none"),
    };
    const QString filter = filters[state.range(0)];
    state.SetLabel(filter.toStdString());
    part();
    for (auto _ : state) {
        QElapsedTimer watch;
        watch.start();
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), ffmpegArgs(filter, false));
        p.waitForFinished(-1);
        state.counters["ms_per_output_frame"] = watch.nsecsElapsed() / 1e6 / (kSeconds * 4 * kBroadcastFps);
    }
}

// FFmpeg's MJPEG decoder on the same kept 1080p JPEG as the monitor.
void BM_FfmpegDecode1080p(benchmark::State &state)
{
    const QByteArray &jpeg = part().frames.first().jpeg;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    av::Codec context(avcodec_alloc_context3(codec));
    avcodec_open2(context.get(), codec, nullptr);
    av::Packet packet(av_packet_alloc());
    av::Frame frame(av_frame_alloc());
    for (auto _ : state) {
        av_new_packet(packet.get(), int(jpeg.size()));
        memcpy(packet->data, jpeg.constData(), size_t(jpeg.size()));
        avcodec_send_packet(context.get(), packet.get());
        avcodec_receive_frame(context.get(), frame.get());
        benchmark::DoNotOptimize(frame->data[0]);
        av_frame_unref(frame.get());
        av_packet_unref(packet.get());
    }
}

// The same at a quarter size (the decoder's own scaling), grey plane only.
void BM_FfmpegDecodeQuarter(benchmark::State &state)
{
    const QByteArray &jpeg = part().frames.first().jpeg;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    av::Codec context(avcodec_alloc_context3(codec));
    context->lowres = 2;
    avcodec_open2(context.get(), codec, nullptr);
    av::Packet packet(av_packet_alloc());
    av::Frame frame(av_frame_alloc());
    for (auto _ : state) {
        av_new_packet(packet.get(), int(jpeg.size()));
        memcpy(packet->data, jpeg.constData(), size_t(jpeg.size()));
        avcodec_send_packet(context.get(), packet.get());
        avcodec_receive_frame(context.get(), frame.get());
        benchmark::DoNotOptimize(frame->data[0]);
        state.counters["width"] = frame->width;
        av_frame_unref(frame.get());
        av_packet_unref(packet.get());
    }
}

// The monitor's own decode of the same JPEG.
void BM_QtDecode1080p(benchmark::State &state)
{
    const QByteArray &jpeg = part().frames.first().jpeg;
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage::fromData(jpeg, "JPG"));
}

} // namespace

BENCHMARK(BM_QtDecode1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegDecode1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegDecodeQuarter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowMotionOnAir)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FfmpegRetime)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
