// What a camera frame costs on its way to a picture, and whether eight
// 1080p30 files play at once without falling behind.
#include "studio/sources/capturehub.h"
#include "studio/sources/frameconvert.h"

#include "bench/support/benchmedia.h"

#include <QTemporaryDir>
#include <QThread>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <benchmark/benchmark.h>

#include <chrono>

static void BM_Convert1080pAndHandOut(benchmark::State &state)
{
    av::Frame frame(av_frame_alloc());
    frame->width = 1920;
    frame->height = 1080;
    frame->format = AV_PIX_FMT_YUV420P;
    // Width, height and format must be set first, since the buffers are sized from them. Rows may
    // be padded for alignment, which is why the fill below goes by linesize and not by width.
    av_frame_get_buffer(frame.get(), 32);
    for (int p = 0; p < 3; ++p)
        memset(frame->data[p], 100 + p * 20, size_t(frame->linesize[p]) * (p ? 540 : 1080));
    FrameConverter converter;
    QMutex lock;
    QImage shared;
    for (auto _ : state) {
        QImage picture = converter.convert(frame.get());
        // Taken after the conversion, so the lock covers the swap of the shared picture and not
        // the pixel work.
        QMutexLocker g(&lock);
        shared = picture; // the hand-out: the reader takes a shared copy
        benchmark::DoNotOptimize(shared.constBits());
    }
    state.SetLabel("yuv420p 1920x1080 to RGB32");
}
BENCHMARK(BM_Convert1080pAndHandOut)->Unit(benchmark::kMillisecond);

namespace {

QTemporaryDir &clipDir()
{
    // Made on first use, shared by both file benchmarks and removed with its clips at exit. Their
    // copies are named hd and busy, so they do not collide.
    static QTemporaryDir dir;
    return dir;
}

} // namespace

static void BM_EightFileSources(benchmark::State &state)
{
    QTemporaryDir &dir = clipDir();
    const QString path = benchsupport::makeBusyClip(dir.path());
    if (path.isEmpty()) {
        state.SkipWithError("the 1080p file could not be made");
        return;
    }
    constexpr int kSources = 8;
    constexpr int kSeconds = 4;
    double minFps = 1e9;
    double pictures = 0;
    for (auto _ : state) {
        CaptureHub hub(nullptr);
        QSet<QString> ids;
        for (int i = 0; i < kSources; ++i) {
            // Each source gets its own file: ids is a set, so one path used eight times would
            // leave a single source.
            const QString copy = dir.filePath(QStringLiteral("hd%1.mp4").arg(i));
            QFile::copy(path, copy);
            ids.insert(QStringLiteral("video:") + copy);
        }
        hub.setWanted(ids);
        QThread::msleep(500); // opening
        hub.inputStatus();    // restart the counts
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
        QHash<QString, qint64> lastKey;
        while (std::chrono::steady_clock::now() < end) {
            // ask for every picture as the engine's tick does
            for (const QString &id : std::as_const(ids)) {
                const QImage p = hub.sourcePicture(id);
                // Copies of one QImage share a cache key, so a picture met again on the next pass
                // is not counted twice. At 30 fps eight sources can reach about 8 x 30 x 4 = 960.
                if (!p.isNull() && p.cacheKey() != lastKey.value(id)) {
                    lastKey[id] = p.cacheKey();
                    pictures += 1;
                }
            }
            QThread::msleep(33);
        }
        // Frames counted since the call before the loop: 120 frames over 4 s make 30 fps, and the
        // lowest rate is reported. With an empty list minFps would keep its starting 1e9.
        const QList<InputStatus> status = hub.inputStatus();
        for (const InputStatus &s : status)
            minFps = qMin(minFps, s.frames / double(kSeconds));
    }
    state.counters["slowest_source_fps"] = minFps;
    state.counters["pictures_handed_out"] = pictures;
    state.SetLabel("8 x 1080p30 H.264 files, every picture asked for each 33 ms");
}
// This thread mostly sleeps, so its processor time would say little; wall-clock time is reported
// instead.
BENCHMARK(BM_EightFileSources)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a reader pays for sourcePicture while eight sources decode and convert.
static void BM_SourcePictureWhileBusy(benchmark::State &state)
{
    const QString path = benchsupport::makeBusyClip(clipDir().path());
    if (path.isEmpty()) {
        state.SkipWithError("the 1080p file could not be made");
        return;
    }
    CaptureHub hub(nullptr);
    QStringList ids;
    for (int i = 0; i < 8; ++i) {
        const QString copy = clipDir().filePath(QStringLiteral("busy%1.mp4").arg(i));
        QFile::copy(path, copy);
        ids.append(QStringLiteral("video:") + copy);
    }
    // The hub is filled before the timed loop, so opening the files is not measured. The ids stay
    // in a list as well, because the loop picks them by index, in turn.
    hub.setWanted(QSet<QString>(ids.begin(), ids.end()));
    QThread::msleep(500);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hub.sourcePicture(ids[i++ % ids.size()]));
    state.SetLabel("8 x 1080p30 playing; one call");
}
BENCHMARK(BM_SourcePictureWhileBusy)->Unit(benchmark::kMicrosecond);
