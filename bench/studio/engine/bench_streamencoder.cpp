// Encoding speed of the software H.264 path, and a stream beside a recording
// at the real rate with their dropped pictures and the machine's load.
#include "studio/engine/streamencoder.h"
#include "studio/engine/yuvconversion.h"

#include "common/avholders.h"

#include "bench/support/benchmedia.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Sets only the open callback; the others keep whatever MixSource starts them with.
MixSource silence()
{
    MixSource s;
    s.open = [] { return 1; };
    return s;
}

// Adds user and system time over all threads of the process, so encoder and scaler threads count
// too. For example, 2.5 s user and 1.25 s system give 3.75. Callers use the difference between two
// readings.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Polls for about 2000 * 5 ms = 10 seconds. The state is read once more at the end, so a change
// during the last sleep still counts.
bool waitLive(StreamEncoder &enc)
{
    for (int i = 0; i < 2000 && enc.state() != StreamEncoder::Live; ++i)
        QThread::msleep(5);
    return enc.state() == StreamEncoder::Live;
}

void BM_X264_1080p30_6M(benchmark::State &state)
{
    QTemporaryDir dir;
    const int frames = 600;
    // Drawn ahead and reused in a cycle, so that painting them stays out of the measured time.
    std::vector<QImage> pictures;
    for (int i = 0; i < 60; ++i)
        pictures.push_back(benchsupport::movingBars(i));
    double fps = 0;
    for (auto _ : state) {
        StreamEncoder enc(silence());
        EncoderSettings s;
        s.encoder = "software";
        s.destinations = {{"file", dir.filePath("speed.mkv"), ""}};
        enc.start(s);
        if (!waitLive(enc)) {
            state.SkipWithError("the encoder did not start");
            return;
        }
        const qint64 t0 = monotonicMs();
        for (int i = 0; i < frames; ++i) {
            // Holds picture i back until at most kQueueLimit - 1 earlier ones are uncounted. With
            // a limit of 8, picture 20 would wait for a count of 13, leaving 7 outstanding and 8
            // after the push. This feeds the encoder as fast as it can go without overfilling its
            // queue.
            while (enc.stats().frames < i - StreamEncoder::kQueueLimit + 1)
                QThread::usleep(200);
            // Timestamps follow a steady 30 per second although pushes are not paced. Multiplying
            // before dividing avoids drift: picture 30 lands on 1000 ms, where 30 steps of 33
            // would give 990.
            enc.pushFrame(pictures[size_t(i % 60)], t0 + qint64(i) * 1000 / 30, 30);
        }
        while (enc.stats().frames < frames - StreamEncoder::kQueueLimit)
            QThread::usleep(200);
        // Taken before stop(), so finishing the file is not part of the speed.
        const qint64 ms = monotonicMs() - t0;
        enc.stop();
        fps = frames * 1000.0 / double(std::max<qint64>(1, ms));
    }
    state.counters["fps"] = fps;
    std::printf("libx264 1080p30 6 Mbit/s: %.1f frames per second\n", fps);
}
BENCHMARK(BM_X264_1080p30_6M)->Unit(benchmark::kMillisecond)->Iterations(1);

// One 1080p picture to 4:2:0 for an encoder: FFmpeg's scaler with the
// encoders' settings (4 threads, its processor time summed) against the
// encoders' own conversion, which gives the same values (1), and against the
// remix of the decoded frame the picture was made from (2).
void BM_ConvertFor420(benchmark::State &state)
{
    const bool direct = state.range(0) == 1;
    const bool remix = state.range(0) == 2;
    // On a little-endian machine this format lies in memory as B, G, R, A, which is FFmpeg's BGRA,
    // so rows can be copied unchanged.
    const QImage picture = benchsupport::movingBars(3).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    av::Frame out(av_frame_alloc());
    out->format = AV_PIX_FMT_YUV420P;
    out->width = 1920;
    out->height = 1080;
    av_frame_get_buffer(out.get(), 0);
    // The context is built through options because sws_getContext has no parameter for threads.
    // They all have to be set before sws_init_context.
    av::Sws converter(sws_alloc_context());
    av_opt_set_int(converter.get(), "srcw", 1920, 0);
    av_opt_set_int(converter.get(), "srch", 1080, 0);
    av_opt_set_int(converter.get(), "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(converter.get(), "dstw", 1920, 0);
    av_opt_set_int(converter.get(), "dsth", 1080, 0);
    av_opt_set_int(converter.get(), "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(converter.get(), "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(converter.get(), "threads", 4, 0);
    if (sws_init_context(converter.get(), nullptr, nullptr) < 0) {
        state.SkipWithError("no scaler");
        return;
    }
    const int *coefficients = sws_getCoefficients(SWS_CS_ITU709);
    // Full-range RGB in (1), limited-range BT.709 out (0). Brightness stays at 0, and 1 << 16 is
    // 1.0 in 16.16 fixed point, so contrast and saturation are unchanged.
    sws_setColorspaceDetails(converter.get(), coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    av::Frame source(av_frame_alloc());
    source->format = AV_PIX_FMT_BGRA;
    source->width = 1920;
    source->height = 1080;
    av_frame_get_buffer(source.get(), 0);
    // Copied row by row because the frame's rows may be padded beyond 1920 * 4 = 7680 bytes.
    for (int y = 0; y < 1080; ++y)
        std::memcpy(source->data[0] + y * source->linesize[0], picture.constScanLine(y), 1920 * 4);
    av::Frame decoded(av_frame_alloc());
    decoded->format = AV_PIX_FMT_YUV420P;
    decoded->width = 1920;
    decoded->height = 1080;
    av_frame_get_buffer(decoded.get(), 0);
    // Keeps the scaler's default BT.601 matrix, so the frame has the colours that rec601ToRec709
    // takes as input. It is filled once, before timing starts.
    av::Sws toDecoded(sws_getContext(1920, 1080, AV_PIX_FMT_BGRA, 1920, 1080, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr));
    sws_scale_frame(toDecoded.get(), decoded.get(), source.get());
    const double cpu0 = cpuSeconds();
    for (auto _ : state) {
        if (remix)
            yuvconversion::rec601ToRec709(decoded->data, decoded->linesize, 1920, 1080, out->data, out->linesize);
        else if (direct)
            yuvconversion::bgraToYuv420(source->data[0], source->linesize[0], 1920, 1080, out->data, out->linesize);
        else
            sws_scale_frame(converter.get(), out.get(), source.get());
        benchmark::DoNotOptimize(out->data[0][0]);
    }
    // Processor time per conversion over all threads: four threads busy for 2 ms each show as
    // about 8 ms here, while the benchmark's own time shows about 2.
    state.counters["cpu_ms"] = (cpuSeconds() - cpu0) * 1000.0 / double(state.iterations());
}
BENCHMARK(BM_ConvertFor420)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A TCP sink on loopback that reads everything (the stream's receiver).
struct Sink
{
    int listenFd = -1;
    int port = 0;
    std::thread thread;
    // Written by the destructor and read by the receiving thread, hence atomic.
    std::atomic<bool> quit{false};
    // The port is left at 0, so the kernel picks a free one, and getsockname reads it back.
    // Listening starts before the thread does, so a sender can connect as soon as the constructor
    // returns, even if accept has not been reached.
    Sink()
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenFd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(listenFd, 1);
        // Serves a single connection and discards the data, so the stream is not held up by a full
        // socket buffer.
        thread = std::thread([this] {
            const int c = ::accept(listenFd, nullptr, nullptr);
            char buf[1 << 16];
            while (c >= 0 && !quit && ::recv(c, buf, sizeof buf, 0) > 0) {
            }
            if (c >= 0)
                ::close(c);
        });
    }
    // The shutdown wakes an accept that nobody ever connected to; a recv in progress ends when the
    // sender closes its side. The descriptor is closed only after the join, so the thread cannot
    // be left using a number that has been handed out again.
    ~Sink()
    {
        quit = true;
        ::shutdown(listenFd, SHUT_RDWR);
        thread.join();
        ::close(listenFd);
    }
};

void BM_StreamAndRecording(benchmark::State &state)
{
    // A missing, non-numeric or non-positive value falls back to 300 seconds.
    const int seconds = qEnvironmentVariableIntValue("JORV_BENCH_SECONDS") > 0
        ? qEnvironmentVariableIntValue("JORV_BENCH_SECONDS")
        : 300;
    QTemporaryDir dir;
    std::vector<QImage> pictures;
    for (int i = 0; i < 60; ++i)
        pictures.push_back(benchsupport::movingBars(i));
    for (auto _ : state) {
        // Declared before the encoders, so it is destroyed after them and its thread sees the
        // stream's connection close.
        Sink sink;
        StreamEncoder stream(silence());
        StreamEncoder recording(silence());
        EncoderSettings s;
        s.destinations = {{"stream", QStringLiteral("tcp://127.0.0.1:%1").arg(sink.port), ""}};
        EncoderSettings r;
        r.videoKbps = 15000;
        r.destinations = {{"file", dir.filePath("recording.mp4"), ""}};
        stream.start(s);
        recording.start(r);
        if (!waitLive(stream) || !waitLive(recording)) {
            state.SkipWithError("the encoders did not start");
            return;
        }
        // Both clocks start once the two encoders are live, which leaves their startup out of the
        // load.
        const double cpu0 = cpuSeconds();
        const qint64 t0 = monotonicMs();
        const int frames = seconds * 30;
        for (int i = 0; i < frames; ++i) {
            // Due times count from t0, not from the picture before, so delays do not add up:
            // picture 45 is due at 1500 ms. A late loop skips the wait and catches up.
            const qint64 due = t0 + qint64(i) * 1000 / 30;
            while (monotonicMs() < due)
                QThread::usleep(500);
            // Both encoders get the same picture and timestamp. Unlike the speed test, nothing
            // waits for room in the queues, so falling behind can show up as dropped pictures.
            stream.pushFrame(pictures[size_t(i % 60)], due, 30);
            recording.pushFrame(pictures[size_t(i % 60)], due, 30);
        }
        const double wall = double(monotonicMs() - t0) / 1000.0;
        // Share of the whole machine: 1200 processor seconds over 300 s on 16 threads give 1200 /
        // 300 / 16 = 25 %. It includes this loop and the sink, which run in the same process.
        const double load = (cpuSeconds() - cpu0) / wall / QThread::idealThreadCount() * 100.0;
        stream.stop();
        recording.stop();
        const qint64 dropped = stream.stats().dropped + recording.stats().dropped;
        state.counters["dropped"] = double(dropped);
        state.counters["machine_pct"] = load;
        std::printf("1080p30 stream + 1080p30 15 Mbit/s recording for %d s: %lld dropped, "
                    "%.1f%% of %d threads\n",
                    seconds, static_cast<long long>(dropped), load, QThread::idealThreadCount());
    }
}
BENCHMARK(BM_StreamAndRecording)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keeps FFmpeg's warnings and notices out of the printed figures.
    av_log_set_level(AV_LOG_ERROR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
