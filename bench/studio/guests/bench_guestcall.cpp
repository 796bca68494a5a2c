// Whole guest calls through the studio's own server on loopback: the CPU of
// the return picture with one and with four guests (one encode serves them
// all), and the time from a guest's picture leaving it to the slot's source
// picture Program is made from, read from the frame numbers drawn in them.
#include "studio/engine/liveengine.h"
#include "studio/guests/pelmoserver.h"
#include "studio/sources/capturehub.h"

#include "tests/studio/guests/guestpeers.h"
#include "tests/studio/guests/rtc/loopbackguest.h"
#include "tests/support/mediafixtures.h"

#include <QCoreApplication>
#include <QFile>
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
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// User and system time of all the process's threads together, so a difference between two readings
// covers the server, the encoding and the guests' own reader threads alike.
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
    // Members are destroyed after the destructor's body has run, so this folder still exists while
    // the guests leave and the server stops.
    QTemporaryDir dir;
    quint16 port = 0;
    std::vector<std::unique_ptr<loopback::Guest>> guests;

    // The address, folder and links file are set before the server starts, since they are its
    // configuration. A count of 0 starts the server alone, and join can be called later. After a
    // failure the guests already joined stay in the vector until the destructor.
    bool start(int count)
    {
        qputenv("JORV_PELMO_BIND", "127.0.0.1");
        Pelmo::setFolder(dir.filePath(QStringLiteral("pelmo")));
        port = guestpeers::freePort();
        guestpeers::writeLinks(dir.filePath(QStringLiteral("pelmo")), QJsonObject{{QStringLiteral("port"), int(port)}});
        if (!Pelmo::start(nullptr))
            return false;
        for (int slot = 1; slot <= count; ++slot)
            if (!join(slot))
                return false;
        return true;
    }
    // Makes one whole call: the guest's offer is posted over TLS to the address holding the slot's
    // token, the reply's body is taken as the answer, and the guest is pumped until the server
    // reports the slot connected. The guest is kept only if every step succeeds; otherwise it is
    // destroyed on return.
    bool join(int slot)
    {
        {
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
        // The guests go first, while the server they are connected to is still running.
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
    // The 30 pictures are drawn and converted before any measuring, so the CPU figures do not
    // include making them.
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
        // Read only after every guest has joined, which keeps the handshakes out of the result.
        const double cpu0 = cpuSeconds();
        // Each guest reads its socket on a thread of its own, as separate browsers would.
        std::atomic<bool> done{false};
        std::vector<std::thread> readers;
        // The thread holds a plain pointer to the guest. That is valid because all readers are
        // joined before studio, which owns the guests, goes out of scope.
        for (auto &g : studio.guests)
            readers.emplace_back([&done, guest = g.get()] {
                while (!done)
                    guest->pump(20);
            });
        // Each picture is due at a time counted from begin, not from the picture before, so a late
        // one does not push back the rest. Picture 150 is due at 5 seconds.
        for (int i = 0; i < kPictures; ++i) {
            std::this_thread::sleep_until(begin + std::chrono::microseconds(i * 1000000LL / 30));
            Pelmo::sendReturnPicture(pictures[size_t(i % 30)]);
        }
        // Gives the last pictures time to reach the guests. The wait is counted in both the wall
        // time and the CPU time.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        const double cpu = cpuSeconds() - cpu0;
        // Set after the CPU reading. The unit counts below are read without a lock, which is sound
        // only because the readers have been joined by then.
        done = true;
        for (std::thread &t : readers)
            t.join();
        // Starting from the largest and smallest possible values lets the first guest replace
        // both. A gap between the two results shows that some guest received fewer units than
        // another.
        size_t least = SIZE_MAX, most = 0;
        for (auto &g : studio.guests) {
            least = std::min(least, g->units.size());
            most = std::max(most, g->units.size());
        }
        state.counters["guests"] = count;
        // Two CPU seconds over ten seconds of wall time give 20. The figure can pass 100 when
        // several threads are busy.
        state.counters["cpu_percent_of_one_core"] = cpu / wall * 100.0;
        state.counters["cpu_ms_per_picture"] = cpu * 1000.0 / kPictures;
        state.counters["return_units_fewest_guest"] = double(least);
        state.counters["return_units_most_guest"] = double(most);
    }
}
// One iteration is already a call of ten seconds, so it is not repeated.
BENCHMARK(BM_ReturnToGuests)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kCameraWidth = 640;
constexpr int kCameraHeight = 360;
// Bytes in one 4:2:0 frame: 640 * 360 = 230400 for brightness and 57600 for each of the two colour
// planes, 345600 in all.
constexpr qsizetype kPlanes = kCameraWidth * kCameraHeight * 3 / 2;

// The timestamped camera file: a y4m whose every frame carries its number
// drawn in it, as a browser's fake camera would play it.
bool writeNumberedY4m(const QString &path, int frames)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The size and rate are written out here, so a change to kCameraWidth or kCameraHeight has to
    // be made in this line as well.
    f.write(QByteArrayLiteral("YUV4MPEG2 W640 H360 F30:1 Ip A1:1 C420jpeg\n"));
    SwsContext *sws = sws_getContext(kCameraWidth, kCameraHeight, AV_PIX_FMT_BGRA, kCameraWidth, kCameraHeight,
                                     AV_PIX_FMT_YUVJ420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    QByteArray planes(kPlanes, '\0');
    // The three planes lie back to back in one buffer, as y4m stores them: brightness at 0, the
    // first colour plane at 230400 and the second at 288000.
    uint8_t *dst[4] = {reinterpret_cast<uint8_t *>(planes.data()),
                       reinterpret_cast<uint8_t *>(planes.data()) + kCameraWidth * kCameraHeight,
                       reinterpret_cast<uint8_t *>(planes.data()) + kCameraWidth * kCameraHeight * 5 / 4, nullptr};
    const int dstStride[4] = {kCameraWidth, kCameraWidth / 2, kCameraWidth / 2, 0};
    for (int i = 0; i < frames; ++i) {
        // On a little-endian machine RGB32 lies in memory as B, G, R and a filler byte, which is
        // the BGRA layout the scaler was set up for.
        const QImage p =
            testsupport::frameNumberPicture(kCameraWidth, kCameraHeight, i).convertToFormat(QImage::Format_RGB32);
        const uint8_t *src[4] = {p.constBits(), nullptr, nullptr, nullptr};
        const int stride[4] = {int(p.bytesPerLine()), 0, 0, 0};
        sws_scale(sws, src, stride, 0, kCameraHeight, dst, dstStride);
        f.write("FRAME\n");
        f.write(planes);
    }
    sws_freeContext(sws);
    return f.error() == QFile::NoError;
}

// The guest's camera: that file's frames as H.264 from libx264 in the
// browser's low-latency form, one access unit a frame.
std::vector<h264fixture::Unit> numberedCamera(int frames)
{
    // Failure is reported through the length: the vector comes back empty or short, and the
    // callers compare its size with the number of frames they asked for.
    std::vector<h264fixture::Unit> units;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camera.y4m"));
    QFile y4m(path);
    if (!writeNumberedY4m(path, frames) || !y4m.open(QIODevice::ReadOnly))
        return units;
    y4m.readLine(); // the stream header
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    av::Codec ctx(avcodec_alloc_context3(codec));
    ctx->width = kCameraWidth;
    ctx->height = kCameraHeight;
    // With a time base of one thirtieth of a second, the frame's index serves directly as its pts.
    ctx->time_base = {1, 30};
    ctx->framerate = {30, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
    ctx->gop_size = 60;
    // Without B-frames, and with the zerolatency tune below, each picture's packet comes out
    // before the next picture goes in. So unit i is picture i, and nothing is left in the encoder
    // to flush after the loop.
    ctx->max_b_frames = 0;
    ctx->bit_rate = 2000000;
    // These options belong to the encoder itself and take effect when it is opened, so they are
    // set before avcodec_open2.
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(ctx->priv_data, "profile", "baseline", 0);
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return units;
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUVJ420P;
    frame->width = kCameraWidth;
    frame->height = kCameraHeight;
    av_frame_get_buffer(frame, 0);
    AVPacket *packet = av_packet_alloc();
    for (int i = 0; i < frames; ++i) {
        if (!y4m.readLine().startsWith("FRAME"))
            break;
        const QByteArray planes = y4m.read(kPlanes);
        if (planes.size() != kPlanes)
            break;
        // The encoder may still hold a reference to the last picture's buffer. This call gives the
        // frame a buffer of its own in that case, so it must come before the copying.
        av_frame_make_writable(frame);
        const auto *at = reinterpret_cast<const uint8_t *>(planes.constData());
        // Rows are copied one at a time because the frame's linesize may be wider than the
        // picture, while the file's rows are packed.
        for (int y = 0; y < kCameraHeight; ++y)
            memcpy(frame->data[0] + y * frame->linesize[0], at + y * kCameraWidth, kCameraWidth);
        at += kCameraWidth * kCameraHeight;
        // Each pass of the outer loop moves the read position on by one colour plane of 57600
        // bytes.
        for (int c = 1; c <= 2; ++c, at += kCameraWidth * kCameraHeight / 4)
            for (int y = 0; y < kCameraHeight / 2; ++y)
                memcpy(frame->data[c] + y * frame->linesize[c], at + y * kCameraWidth / 2, kCameraWidth / 2);
        frame->pts = i;
        avcodec_send_frame(ctx.get(), frame);
        while (avcodec_receive_packet(ctx.get(), packet) >= 0) {
            // The bytes are copied out here because the unref on the next line lets go of the
            // packet's buffer.
            units.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    return units;
}

// Pictures timed by the frame number drawn in them against when the guest sent them.
struct Arrivals
{
    // Guards the members below, since sending and arriving can happen on different threads.
    std::mutex lock;
    // Indexed by picture number and written in place, so it has to be resized to the full count
    // before sendCamera runs.
    std::vector<Clock::time_point> sent;
    int lastSent = -1;
    std::vector<double> latencies;
    int unreadable = 0;
    int lastSeen = -1;

    void arrived(const QImage &p, bool changesOnly)
    {
        // The clock is read before the number is decoded and before the lock is waited for, so
        // neither adds to the latency.
        const auto at = Clock::now();
        const int n = testsupport::frameNumberOf(p);
        std::lock_guard g(lock);
        if (n < 0) {
            ++unreadable;
            return;
        }
        if (changesOnly && n == lastSeen)
            return; // Program shows a picture again until the next one comes
        lastSeen = n;
        // The number repeats every 32 pictures; the newest picture sent with it is the one.
        for (int i = lastSent; i >= 0 && i > lastSent - 32; --i)
            if (i % 32 == n % 32) {
                // If picture 70 was the last sent and the number read is 5, then 70 % 32 is 6 and
                // 69 % 32 is 5, so the time is taken from picture 69. This holds for pictures that
                // arrive within 32 sendings of their own, a little over a second at 30 a second.
                latencies.push_back(std::chrono::duration<double, std::milli>(at - sent[size_t(i)]).count());
                break;
            }
    }
    void report(benchmark::State &state, int frames)
    {
        std::lock_guard g(lock);
        state.counters["pictures_sent"] = frames;
        // Can differ from the number sent: pictures that never arrive or cannot be read are not
        // timed, and without changesOnly a picture delivered twice is timed twice.
        state.counters["pictures_timed"] = double(latencies.size());
        state.counters["unreadable"] = unreadable;
        state.counters["median_ms"] = percentile(latencies, 0.5);
        state.counters["p99_ms"] = percentile(latencies, 0.99);
    }
};

// fps: the camera's own clock; one a little off the studio's 30 sweeps the
// picture's arrival across the engine's tick, as a real camera's does.
void sendCamera(loopback::Guest &guest, const std::vector<h264fixture::Unit> &units, Arrivals &arrivals, double fps)
{
    rtc::RtpSender camera(loopback::kGuestVideoSsrc, guest.videoPt);
    const auto begin = Clock::now();
    for (size_t i = 0; i < units.size(); ++i) {
        // Due times are counted from begin, so delays do not add up: at 29.5 a second, picture 295
        // is due at 10 seconds. The wait keeps running Qt's events, so work queued to this thread
        // still gets done.
        while (Clock::now() < begin + std::chrono::microseconds(qint64(double(i) * 1e6 / fps))) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        {
            // The time is stored before the unit is sent, because the picture may arrive on
            // another thread before sendH264 returns. The lock is released first, so an arrival
            // never has to wait for the sending.
            std::lock_guard g(arrivals.lock);
            arrivals.sent[i] = Clock::now();
            arrivals.lastSent = int(i);
        }
        // RTP video timestamps run at 90 kHz, so 3000 ticks are one thirtieth of a second.
        camera.sendH264(units[i].data(), units[i].size(), uint32_t(i * 3000),
                        [&](std::vector<uint8_t> &&p) { guest.sendRtp(std::move(p)); });
        guest.pump(1);
    }
    // Half a second more of pumping lets the last pictures come through before the caller reports.
    guest.pump(500);
}

// The same camera through the capture hub and the live engine: the time to
// the Program picture that first shows each number.
void BM_GuestPictureToProgram(benchmark::State &state)
{
    av_log_set_level(AV_LOG_ERROR);
    constexpr int kFrames = 300;
    const std::vector<h264fixture::Unit> units = numberedCamera(kFrames);
    // Every picture needs exactly one unit, because the unit's index is used as the picture's
    // number when arrivals are matched.
    if (units.size() != size_t(kFrames)) {
        state.SkipWithError("the camera could not be encoded");
        return;
    }
    for (auto _ : state) {
        // The link gives the hub its way to start the server and to attach to a slot, so it is set
        // before the hub is asked for the guest's source.
        CaptureHub::setGuestLink(
            {[](QString *error) { return Pelmo::start(error); },
             [](int slot, NetworkInput::Handlers h) { return std::shared_ptr<void>(Pelmo::attach(slot, std::move(h))); }});
        Studio studio;
        if (!studio.start(0)) {
            state.SkipWithError("the studio did not start");
            return;
        }
        // Declared before the hub and the engine, so it outlives the program hook, which holds a
        // reference to it.
        Arrivals arrivals;
        arrivals.sent.resize(kFrames);
        CaptureHub hub(nullptr);
        const QString id = QStringLiteral("network:guest:1");
        hub.setWanted({id});
        QCoreApplication::processEvents();
        LiveEngine engine(&hub, nullptr);
        engine.setCanvas(QSize(640, 360), 30);
        Source guestSource;
        guestSource.kind = int(SourceKind::Network);
        guestSource.name = QStringLiteral("Guest 1");
        guestSource.path = QStringLiteral("guest:1");
        Scene scene;
        scene.id = 1;
        scene.sources = {guestSource};
        // Set before the engine starts so that no Program picture is missed. Passing true times
        // only the first showing of each number, as Program repeats a picture until a new one
        // comes.
        engine.setProgramHook([&arrivals](const QImage &program) { arrivals.arrived(program, true); });
        engine.start(QThread::HighPriority);
        engine.startTransition(0, 0, scene, QString(), 0);
        if (!studio.join(1)) {
            engine.shutdown();
            state.SkipWithError("the guest did not join");
            return;
        }
        // At 29.5 a second a picture comes every 33.9 ms against the engine's 33.3 ms, so each
        // lands about 0.57 ms later within the tick. Some 59 pictures cover a whole tick, and 300
        // cover it about five times.
        sendCamera(*studio.guests.front(), units, arrivals, 29.5);
        // The engine is stopped before the results are read, then the hub lets go of the source
        // and the link is cleared.
        engine.shutdown();
        hub.setWanted({});
        CaptureHub::setGuestLink({});
        arrivals.report(state, kFrames);
    }
}
BENCHMARK(BM_GuestPictureToProgram)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The guest's picture reaching the slot's source, which Program is drawn from.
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
        Arrivals arrivals;
        arrivals.sent.resize(kFrames);
        NetworkInput::Handlers h;
        // Every picture handed over is timed, even if its number repeats, since no engine redraws
        // pictures on this path.
        h.onPicture = [&arrivals](const QImage &p) { arrivals.arrived(p, false); };
        // The handlers are attached before the guest joins, so its first picture is already seen.
        // The ticket is declared after arrivals, so this reference to it goes before the object
        // its handler writes to.
        const std::shared_ptr<Pelmo::Ticket> ticket = Pelmo::attach(1, std::move(h));
        if (!studio.start(1)) {
            state.SkipWithError("the guest did not join");
            return;
        }
        sendCamera(*studio.guests.front(), units, arrivals, 30);
        arrivals.report(state, kFrames);
    }
}
BENCHMARK(BM_GuestPictureToSource)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
