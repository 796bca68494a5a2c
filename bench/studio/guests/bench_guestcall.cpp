// Whole guest calls through the studio's own server on loopback: the CPU of
// the return picture with one and with four guests (one encode serves them
// all), and the time from a guest's picture leaving it to the slot's source
// picture Program is made from, read from the frame numbers drawn in them.
#include "studio/guests/pelmoserver.h"

#include "tests/studio/guests/guestpeers.h"
#include "tests/studio/guests/rtc/loopbackguest.h"
#include "tests/support/mediafixtures.h"

#include <QTemporaryDir>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The studio on a loopback port with guests joined in the first slots.
struct Studio
{
    QTemporaryDir dir;
    quint16 port = 0;
    std::vector<std::unique_ptr<loopback::Guest>> guests;

    bool start(int count)
    {
        qputenv("JORV_PELMO_BIND", "127.0.0.1");
        Pelmo::setFolder(dir.filePath(QStringLiteral("pelmo")));
        port = guestpeers::freePort();
        guestpeers::writeLinks(dir.filePath(QStringLiteral("pelmo")), QJsonObject{{QStringLiteral("port"), int(port)}});
        if (!Pelmo::start(nullptr))
            return false;
        for (int slot = 1; slot <= count; ++slot) {
            auto guest = std::make_unique<loopback::Guest>("bg" + std::to_string(slot));
            const QByteArray token = pelmo::server().guest(slot).token.toUtf8();
            const QByteArray body = QByteArray::fromStdString(guest->offer());
            const QByteArray reply =
                guestpeers::tlsExchange(port,
                                        "POST /g/" + token + "/offer HTTP/1.1\r\nHost: studio\r\nContent-Length: "
                                            + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                                        {})
                    .reply;
            if (!guest->takeAnswer(guestpeers::bodyOf(reply).toStdString()) || !guest->connect()
                || !guest->pumpUntil([slot] { return Pelmo::isConnected(slot); }))
                return false;
            guests.push_back(std::move(guest));
        }
        return true;
    }
    ~Studio()
    {
        guests.clear();
        Pelmo::stop();
    }
};

// 1080p programme pictures at 30 a second for ten seconds; every guest's
// return units are counted while the process's CPU is read.
void BM_ReturnToGuests(benchmark::State &state)
{
    av_log_set_level(AV_LOG_ERROR);
    const int count = int(state.range(0));
    std::vector<QImage> pictures;
    for (int i = 0; i < 30; ++i)
        pictures.push_back(testsupport::movingTexturePicture(1920, 1080, i * 4).convertToFormat(QImage::Format_RGB32));
    for (auto _ : state) {
        Studio studio;
        if (!studio.start(count)) {
            state.SkipWithError("the guests did not join");
            return;
        }
        constexpr int kPictures = 300;
        const auto begin = Clock::now();
        const double cpu0 = cpuSeconds();
        // Each guest reads its socket on a thread of its own, as separate browsers would.
        std::atomic<bool> done{false};
        std::vector<std::thread> readers;
        for (auto &g : studio.guests)
            readers.emplace_back([&done, guest = g.get()] {
                while (!done)
                    guest->pump(20);
            });
        for (int i = 0; i < kPictures; ++i) {
            std::this_thread::sleep_until(begin + std::chrono::microseconds(i * 1000000LL / 30));
            Pelmo::sendReturnPicture(pictures[size_t(i % 30)]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        const double cpu = cpuSeconds() - cpu0;
        done = true;
        for (std::thread &t : readers)
            t.join();
        size_t least = SIZE_MAX, most = 0;
        for (auto &g : studio.guests) {
            least = std::min(least, g->units.size());
            most = std::max(most, g->units.size());
        }
        state.counters["guests"] = count;
        state.counters["cpu_percent_of_one_core"] = cpu / wall * 100.0;
        state.counters["cpu_ms_per_picture"] = cpu * 1000.0 / kPictures;
        state.counters["return_units_fewest_guest"] = double(least);
        state.counters["return_units_most_guest"] = double(most);
    }
}
BENCHMARK(BM_ReturnToGuests)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The guest's camera: 640x360 pictures carrying their frame number, as H.264
// from libx264 in the browser's low-latency form.
std::vector<h264fixture::Unit> numberedCamera(int frames)
{
    std::vector<h264fixture::Unit> units;
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    av::Codec ctx(avcodec_alloc_context3(codec));
    ctx->width = 640;
    ctx->height = 360;
    ctx->time_base = {1, 30};
    ctx->framerate = {30, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->gop_size = 60;
    ctx->max_b_frames = 0;
    ctx->bit_rate = 2000000;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(ctx->priv_data, "profile", "baseline", 0);
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return units;
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 640;
    frame->height = 360;
    av_frame_get_buffer(frame, 0);
    SwsContext *sws = sws_getContext(640, 360, AV_PIX_FMT_BGRA, 640, 360, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
    AVPacket *packet = av_packet_alloc();
    for (int i = 0; i < frames; ++i) {
        const QImage p = testsupport::frameNumberPicture(640, 360, i).convertToFormat(QImage::Format_RGB32);
        av_frame_make_writable(frame);
        const uint8_t *src[4] = {p.constBits(), nullptr, nullptr, nullptr};
        const int stride[4] = {int(p.bytesPerLine()), 0, 0, 0};
        sws_scale(sws, src, stride, 0, 360, frame->data, frame->linesize);
        frame->pts = i;
        avcodec_send_frame(ctx.get(), frame);
        while (avcodec_receive_packet(ctx.get(), packet) >= 0) {
            units.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    sws_freeContext(sws);
    av_frame_free(&frame);
    return units;
}

void BM_GuestPictureToSource(benchmark::State &state)
{
    av_log_set_level(AV_LOG_ERROR);
    constexpr int kFrames = 300;
    const std::vector<h264fixture::Unit> units = numberedCamera(kFrames);
    if (units.size() != size_t(kFrames)) {
        state.SkipWithError("the camera could not be encoded");
        return;
    }
    for (auto _ : state) {
        Studio studio;
        std::mutex lock;
        std::vector<Clock::time_point> sent(kFrames);
        std::vector<double> latencies;
        int lastSent = -1;
        int unreadable = 0;
        NetworkInput::Handlers h;
        h.onPicture = [&](const QImage &p) {
            const auto at = Clock::now();
            const int n = testsupport::frameNumberOf(p);
            std::lock_guard g(lock);
            if (n < 0) {
                ++unreadable;
                return;
            }
            // The number repeats every 32 pictures; the newest picture sent with it is the one.
            for (int i = lastSent; i >= 0 && i > lastSent - 32; --i)
                if (i % 32 == n % 32) {
                    latencies.push_back(std::chrono::duration<double, std::milli>(at - sent[size_t(i)]).count());
                    break;
                }
        };
        const std::shared_ptr<Pelmo::Ticket> ticket = Pelmo::attach(1, std::move(h));
        if (!studio.start(1)) {
            state.SkipWithError("the guest did not join");
            return;
        }
        loopback::Guest &guest = *studio.guests.front();
        rtc::RtpSender camera(loopback::kGuestVideoSsrc, guest.videoPt);
        const auto begin = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            std::this_thread::sleep_until(begin + std::chrono::microseconds(i * 1000000LL / 30));
            {
                std::lock_guard g(lock);
                sent[size_t(i)] = Clock::now();
                lastSent = i;
            }
            camera.sendH264(units[size_t(i)].data(), units[size_t(i)].size(), uint32_t(i * 3000),
                            [&](std::vector<uint8_t> &&p) { guest.sendRtp(std::move(p)); });
            guest.pump(1);
        }
        guest.pump(500);
        std::lock_guard g(lock);
        state.counters["pictures_sent"] = kFrames;
        state.counters["pictures_timed"] = double(latencies.size());
        state.counters["unreadable"] = unreadable;
        state.counters["median_ms"] = percentile(latencies, 0.5);
        state.counters["p99_ms"] = percentile(latencies, 0.99);
    }
}
BENCHMARK(BM_GuestPictureToSource)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
