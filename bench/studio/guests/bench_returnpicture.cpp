// The guests' return picture: a 1080p programme scaled to 960x540 and
// encoded once for every guest, side by side with ffmpeg encoding the same
// pictures with the same libx264 settings in the same run.
#include "studio/guests/returnpicture.h"

#include "tests/support/mediafixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Times the studio's own scaling and encoding against an ffmpeg process fed identical pictures.
// The picture set is built once in memory; studioEncode reads it from there, while the benchmark
// first writes it to a raw file that ffmpegEncode loops over. The runs follow one another and do
// not compete for the processor: the studio flat out, the studio paced, then ffmpeg. A run that
// falls short shows as a low encode count or a false ok, and the benchmark then reports an error
// instead of figures.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDistinct = 30; // one second of different pictures, shown in turn
// Keep this a whole multiple of kDistinct: ffmpeg repeats the file 300 / 30 - 1 = 9 times after
// the first pass, and a remainder would leave it fewer pictures than the studio while both times
// are divided by this count.
constexpr int kPictures = 300;
// 1.0 in 16.16 fixed point, the form in which swscale takes contrast and saturation.
constexpr int kFixedOne = 1 << 16;

// Adds user and system time. RUSAGE_SELF covers all threads of the process, encoder threads
// included, so a difference of two readings can exceed the wall time between them.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

const std::vector<QImage> &pictures()
{
    static const std::vector<QImage> all = [] {
        std::vector<QImage> p;
        // The texture moves 4 steps per picture, from 0 to 116. RGB32 lies in memory as B, G, R, X
        // on a little-endian machine, which lets both sides read it as bgra.
        for (int i = 0; i < kDistinct; ++i)
            p.push_back(testsupport::movingTexturePicture(kWidth, kHeight, i * 4)
                            .convertToFormat(QImage::Format_RGB32));
        return p;
    }();
    return all;
}

struct StudioRun
{
    std::vector<double> ms; // each picture's scale and encode
    double cpu = 0;         // process CPU seconds for all of them
    // Includes the sleeps of a paced run, so that one lasts at least 299 / 30 = 9.97 s.
    double wall = 0;
    // Pictures the encoder accepted, not packets it gave back; anything but kPictures counts as
    // failure.
    int encodes = 0;
    qint64 bytes = 0;
};

// What the return loop does per picture: BT.709 full-range BGRA to limited
// yuv420p at the return size, then one encode whose packets go to every guest.
StudioRun studioEncode(bool paced)
{
    StudioRun run;
    // ffmpegEncode's filter spells out 960:540, so this result must stay equal to it for the
    // ratios to compare like with like.
    const QSize size = pelmo::returnPictureSize(QSize(kWidth, kHeight));
    av::Codec encoder = pelmo::openReturnEncoder(size.width(), size.height(), nullptr);
    if (!encoder)
        return run;
    AVFrame *frame = av_frame_alloc();
    frame->format = encoder->pix_fmt;
    frame->width = size.width();
    frame->height = size.height();
    av_frame_get_buffer(frame, 0);
    SwsContext *scaler = nullptr;
    AVPacket *packet = av_packet_alloc();
    const auto begin = std::chrono::steady_clock::now();
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    for (int i = 0; i < kPictures; ++i) {
        // Deadlines count from begin, not from the previous picture: picture 45 is due at 1.5 s
        // even if 44 ran late. The sleep ends before start is taken, so it stays out of ms.
        if (paced)
            std::this_thread::sleep_until(begin + std::chrono::microseconds(i * 1000000LL / 30));
        const QImage &picture = pictures()[size_t(i % kDistinct)];
        const auto start = std::chrono::steady_clock::now();
        // Gives back the same context while the parameters are unchanged, so only picture 0 pays
        // for setting it up.
        scaler = sws_getCachedContext(scaler, kWidth, kHeight, AV_PIX_FMT_BGRA, size.width(), size.height(),
                                      encoder->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
        const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, kFixedOne, kFixedOne);
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a new one in that case, so scaling cannot overwrite pixels in use.
        av_frame_make_writable(frame);
        const uint8_t *src[4] = {picture.constBits(), nullptr, nullptr, nullptr};
        const int stride[4] = {int(picture.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler, src, stride, 0, kHeight, frame->data, frame->linesize);
        frame->pts = i;
        frame->pict_type = i == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(encoder.get(), frame) >= 0)
            ++run.encodes;
        // One picture may yield no packet or several; a negative return normally means that the
        // encoder wants more input.
        while (avcodec_receive_packet(encoder.get(), packet) >= 0) {
            run.bytes += packet->size;
            av_packet_unref(packet);
        }
        run.ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    run.cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    av_packet_free(&packet);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    return run;
}

struct FfmpegRun
{
    double cpu = 0;
    double wall = 0;
    // Set last, so every early return leaves zeros marked as unusable.
    bool ok = false;
};

// ffmpeg over the same pictures (a raw file read ten times over), scaled the
// same way and encoded with the same libx264 options; its own -benchmark
// figures are read back.
FfmpegRun ffmpegEncode(const QString &raw)
{
    FfmpegRun run;
    const QString filter =
        QStringLiteral("scale=960:540:flags=bilinear:in_color_matrix=bt709:out_color_matrix=bt709:in_range=full:"
                       "out_range=limited,format=yuv420p");
    QProcess ffmpeg;
    // The raw file has no header, so format, size and rate must stand before -i. The null output
    // keeps disk writes out of the time.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-hide_banner", "-benchmark", "-stream_loop", QString::number(kPictures / kDistinct - 1),
                  "-f", "rawvideo", "-pix_fmt", "bgra", "-s", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), "-r",
                  "30", "-i", raw, "-vf", filter, "-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency",
                  "-profile:v", "baseline", "-b:v", "1500000", "-maxrate", "1500000", "-bufsize", "750000", "-g", "60",
                  "-bf", "0", "-nal-hrd", "cbr", "-forced-idr", "1", "-color_primaries", "bt709", "-color_trc",
                  "bt709", "-colorspace", "bt709", "-color_range", "tv", "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0)
        return run;
    const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
    // For example, utime=4.2s stime=0.3s rtime=1.5s gives 4.5 s of CPU and 1.5 s of wall time.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("bench: utime=([0-9.]+)s stime=([0-9.]+)s rtime=([0-9.]+)s")).match(log);
    if (!m.hasMatch())
        return run;
    run.cpu = m.captured(1).toDouble() + m.captured(2).toDouble();
    run.wall = m.captured(3).toDouble();
    run.ok = true;
    return run;
}

// Takes a copy because it sorts. Of 300 values, 0.5 picks index 150 and 0.99 index 297; the min
// keeps p = 1 on the last.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// One iteration: the studio's encode flat out and at 30 pictures a second,
// then ffmpeg flat out on the same pictures; per-picture time, CPU and the
// ratios go into the counters.
void BM_ReturnEncodeBesideFfmpeg(benchmark::State &state)
{
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("pictures.bgra"));
    {
        QFile f(raw);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no room for the pictures");
            return;
        }
        // Rows of 7680 bytes need no padding, so the pictures lie back to back as rawvideo
        // expects, about 249 MB in all. This also builds the set before any timed run.
        for (const QImage &p : pictures())
            f.write(reinterpret_cast<const char *>(p.constBits()), p.sizeInBytes());
    }
    for (auto _ : state) {
        const StudioRun flat = studioEncode(false);
        const StudioRun live = studioEncode(true);
        const FfmpegRun peer = ffmpegEncode(raw);
        if (flat.encodes != kPictures || live.encodes != kPictures || !peer.ok) {
            state.SkipWithError("an encode failed");
            return;
        }
        const double studioMs = flat.wall * 1000.0 / kPictures;
        const double studioCpuMs = flat.cpu * 1000.0 / kPictures;
        const double ffmpegMs = peer.wall * 1000.0 / kPictures;
        const double ffmpegCpuMs = peer.cpu * 1000.0 / kPictures;
        state.counters["studio_ms_per_picture"] = studioMs;
        state.counters["studio_cpu_ms_per_picture"] = studioCpuMs;
        state.counters["ffmpeg_ms_per_picture"] = ffmpegMs;
        state.counters["ffmpeg_cpu_ms_per_picture"] = ffmpegCpuMs;
        state.counters["time_ratio_studio_to_ffmpeg"] = studioMs / ffmpegMs;
        state.counters["cpu_ratio_studio_to_ffmpeg"] = studioCpuMs / ffmpegCpuMs;
        state.counters["live30_median_ms"] = percentile(live.ms, 0.5);
        state.counters["live30_p99_ms"] = percentile(live.ms, 0.99);
        // Passes 100 when several threads are busy together; 1.5 s of CPU in 10 s reads 15.
        state.counters["live30_cpu_percent_of_one_core"] = live.cpu / live.wall * 100.0;
        state.counters["encodes_per_picture"] = double(live.encodes) / kPictures;
        // The pictures stand for 300 / 30 = 10 s, so 1,875,000 bytes read as 1500 kbit/s.
        state.counters["kbit_per_s"] = double(live.bytes) * 8.0 / 1000.0 / (kPictures / 30.0);
    }
}
BENCHMARK(BM_ReturnEncodeBesideFfmpeg)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
