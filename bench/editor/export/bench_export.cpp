// A cuts-only edit of three 1080p25 H.264 clips exported to "yt-1080",
// side by side with plain FFmpeg (concat and libx264 with the same preset,
// rate and GOP) and with MLT's melt where it is installed. Each prints
// frames per second; the clips last JORV_BENCH_SECONDS each (20 by default,
// a 60 s edit). Run pinned, e.g. taskset -c 10-13.
#include "bench/support/benchsupport.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kFps = 25;
constexpr int kClips = 3;

int clipSeconds()
{
    const int s = qEnvironmentVariableIntValue("JORV_BENCH_SECONDS");
    return s > 0 ? s : 20;
}

struct Media3
{
    QTemporaryDir dir;
    QStringList clips;
    bool ok = false;
};

Media3 &media()
{
    static Media3 m;
    static bool made = false;
    if (made)
        return m;
    made = true;
    for (int i = 0; i < kClips; ++i) {
        const QString path = m.dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
        const int code =
            QProcess::execute(QStringLiteral("ffmpeg"),
                              {"-v", "error", "-f", "lavfi", "-i",
                               QStringLiteral("testsrc2=size=1920x1080:rate=%1,hue=h=%2").arg(kFps).arg(i * 90), "-t",
                               QString::number(clipSeconds()), "-c:v", "libx264", "-preset", "veryfast", "-g", "50",
                               "-pix_fmt", "yuv420p", path});
        if (code != 0)
            return m;
        m.clips.append(path);
    }
    m.ok = true;
    return m;
}

int64_t totalFrames()
{
    return int64_t(kClips) * clipSeconds() * kFps;
}

void reportFps(benchmark::State &state, double seconds)
{
    state.counters["fps"] = double(totalFrames()) / seconds;
    struct rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["childPeakMB"] = double(usage.ru_maxrss) / 1024.0;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakMB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_JorvExport(benchmark::State &state)
{
    Media3 &m = media();
    if (!m.ok) {
        state.SkipWithError("the clips could not be made");
        return;
    }
    editor::Project project;
    project.size = QSize(1920, 1080);
    project.fps = kFps;
    int64_t start = 0;
    for (const QString &clip : m.clips) {
        editor::Media media;
        media.path = clip;
        media.hasVideo = true;
        media.size = QSize(1920, 1080);
        media.fps = kFps;
        media.durationUs = int64_t(clipSeconds()) * 1000000;
        const int id = project.addMedia(media);
        editor::Clip c;
        c.id = project.takeId();
        c.media = id;
        c.track = project.trackIds(0).constFirst();
        c.start = start;
        c.length = int64_t(clipSeconds()) * kFps;
        start += c.length;
        project.clips.append(c);
    }
    editor::EncodeSettings s = editor::presetSettings(*editor::findExportPreset(QStringLiteral("yt-1080")), project);
    s.audioCodec = QStringLiteral("none");
    s.encoder = QStringLiteral("software");
    const QString out = m.dir.filePath(QStringLiteral("jorv.mp4"));
    for (auto _ : state) {
        QFile::remove(out);
        s.path = out;
        QString message;
        QElapsedTimer clock;
        clock.start();
        if (!editor::exportRun(project, s, nullptr, {}, &message)) {
            state.SkipWithError(message.toUtf8().constData());
            return;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        reportFps(state, seconds);
    }
}

void runTool(benchmark::State &state, const QString &program, const QStringList &args, const QString &out)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        state.SkipWithError((program + QStringLiteral(" is not installed")).toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        QFile::remove(out);
        QElapsedTimer clock;
        clock.start();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(program, args);
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            state.SkipWithError((program + QStringLiteral(" failed")).toUtf8().constData());
            return;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        reportFps(state, seconds);
    }
}

void BM_FfmpegConcat(benchmark::State &state)
{
    Media3 &m = media();
    if (!m.ok) {
        state.SkipWithError("the clips could not be made");
        return;
    }
    const QString list = m.dir.filePath(QStringLiteral("list.txt"));
    QFile f(list);
    if (f.open(QIODevice::WriteOnly))
        for (const QString &clip : m.clips)
            f.write(QStringLiteral("file '%1'\n").arg(clip).toUtf8());
    f.close();
    runTool(state, QStringLiteral("ffmpeg"),
            {"-v",       "error",    "-y",       "-f",     "concat",
             "-safe",    "0",        "-i",       list,     "-c:v",
             "libx264",  "-preset",  "medium",   "-b:v",   "10000k",
             "-maxrate", "15000k",   "-bufsize", "20000k", "-g",
             "50",       "-pix_fmt", "yuv420p",  "-an",    m.dir.filePath(QStringLiteral("ffmpeg.mp4"))},
            m.dir.filePath(QStringLiteral("ffmpeg.mp4")));
}

void BM_Melt(benchmark::State &state)
{
    Media3 &m = media();
    if (!m.ok) {
        state.SkipWithError("the clips could not be made");
        return;
    }
    QStringList args = QStringList{QStringLiteral("-quiet")} + m.clips;
    const QString out = m.dir.filePath(QStringLiteral("melt.mp4"));
    args << "-consumer" << (QStringLiteral("avformat:") + out) << "vcodec=libx264"
         << "preset=medium"
         << "vb=10000k"
         << "g=50"
         << "an=1"
         << "real_time=-4"
         << "width=1920"
         << "height=1080"
         << "frame_rate_num=25"
         << "frame_rate_den=1";
    runTool(state, QStringLiteral("melt"), args, out);
}

BENCHMARK(BM_JorvExport)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegConcat)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Melt)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
