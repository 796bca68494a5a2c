// Encoding speed of the software H.264 path, and a stream beside a recording
// at the real rate with their dropped pictures and the machine's load.
#include "studio/engine/streamencoder.h"

#include "bench/support/benchmedia.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

extern "C" {
#include <libavutil/log.h>
}

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

MixSource silence()
{
    MixSource s;
    s.open = [] { return 1; };
    return s;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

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
            while (enc.stats().frames < i - StreamEncoder::kQueueLimit + 1)
                QThread::usleep(200);
            enc.pushFrame(pictures[size_t(i % 60)], t0 + qint64(i) * 1000 / 30, 30);
        }
        while (enc.stats().frames < frames - StreamEncoder::kQueueLimit)
            QThread::usleep(200);
        const qint64 ms = monotonicMs() - t0;
        enc.stop();
        fps = frames * 1000.0 / double(std::max<qint64>(1, ms));
    }
    state.counters["fps"] = fps;
    std::printf("libx264 1080p30 6 Mbit/s: %.1f frames per second\n", fps);
}
BENCHMARK(BM_X264_1080p30_6M)->Unit(benchmark::kMillisecond)->Iterations(1);

// A TCP sink on loopback that reads everything (the stream's receiver).
struct Sink
{
    int listenFd = -1;
    int port = 0;
    std::thread thread;
    std::atomic<bool> quit{false};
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
        thread = std::thread([this] {
            const int c = ::accept(listenFd, nullptr, nullptr);
            char buf[1 << 16];
            while (c >= 0 && !quit && ::recv(c, buf, sizeof buf, 0) > 0) {
            }
            if (c >= 0)
                ::close(c);
        });
    }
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
    const int seconds = qEnvironmentVariableIntValue("JORV_BENCH_SECONDS") > 0
        ? qEnvironmentVariableIntValue("JORV_BENCH_SECONDS")
        : 300;
    QTemporaryDir dir;
    std::vector<QImage> pictures;
    for (int i = 0; i < 60; ++i)
        pictures.push_back(benchsupport::movingBars(i));
    for (auto _ : state) {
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
        const double cpu0 = cpuSeconds();
        const qint64 t0 = monotonicMs();
        const int frames = seconds * 30;
        for (int i = 0; i < frames; ++i) {
            const qint64 due = t0 + qint64(i) * 1000 / 30;
            while (monotonicMs() < due)
                QThread::usleep(500);
            stream.pushFrame(pictures[size_t(i % 60)], due, 30);
            recording.pushFrame(pictures[size_t(i % 60)], due, 30);
        }
        const double wall = double(monotonicMs() - t0) / 1000.0;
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
    av_log_set_level(AV_LOG_ERROR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
