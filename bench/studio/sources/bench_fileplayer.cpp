// The studio's file player looping a 1080p30 clip with sound (5 s, H.264 at
// 8 Mbit/s and AAC, as a show's looping scene clip) at its own pace, as a
// scene's video plays on air: the processor time each picture handed out
// costs the whole process (reading, decoding, seeking round at each loop).
// JORV_PLAYER_SECONDS sets how long it plays (10 s unless given),
// JORV_PLAYER_CLIP a clip of one's own. Run pinned: taskset -c 3-6.
#include "studio/sources/fileplayer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <thread>

namespace {

QString clip()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString own = qEnvironmentVariable("JORV_PLAYER_CLIP");
        if (!own.isEmpty())
            return own;
        const QString out = dir.filePath(QStringLiteral("loop.mp4"));
        const int code = QProcess::execute(QStringLiteral("ffmpeg"),
                                           {"-v",
                                            "error",
                                            "-y",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc2=size=1920x1080:rate=30",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440:sample_rate=48000",
                                            "-t",
                                            "5",
                                            "-c:v",
                                            "libx264",
                                            "-preset",
                                            "veryfast",
                                            "-b:v",
                                            "8000k",
                                            "-pix_fmt",
                                            "yuv420p",
                                            "-c:a",
                                            "aac",
                                            out});
        return code == 0 ? out : QString();
    }();
    return path;
}

double processorSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_FilePlayerLooping(benchmark::State &state)
{
    if (clip().isEmpty()) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const int seconds = qEnvironmentVariableIntValue("JORV_PLAYER_SECONDS") > 0
        ? qEnvironmentVariableIntValue("JORV_PLAYER_SECONDS")
        : 10;
    for (auto _ : state) {
        std::atomic<int64_t> pictures{0};
        std::atomic<int64_t> sound{0};
        FilePlayer::Handlers h;
        h.onFrame = [&pictures](const av::SharedFrame &frame, qint64) {
            if (frame)
                ++pictures;
        };
        h.onSound = [&sound](const float *, int frames, const float *) { sound += frames; };
        const double used = processorSeconds();
        {
            FilePlayer player(clip(), true, h);
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
        }
        const double cpu = processorSeconds() - used;
        state.SetIterationTime(seconds);
        state.counters["pictures"] = double(pictures);
        state.counters["soundSeconds"] = double(sound) / 48000.0;
        state.counters["cores"] = cpu / seconds;
        // Processor time of the process per picture handed out, in ms.
        state.counters["cpuMsPerPicture"] = pictures > 0 ? cpu * 1000.0 / double(pictures) : 0;
    }
}

BENCHMARK(BM_FilePlayerLooping)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
