// Tracking from the effect controls' rows on a ten-second 1080p25 H.264
// clip, beside FFmpeg's vidstabdetect on the same file: the planar track's
// four patches run on the panel's worker while a 40 ms timer on the GUI
// thread measures how long the GUI thread goes unanswered; the direct call
// of the same analysis on the calling thread shows what the rows cost. Run
// under taskset on the cores to compare; the last line gives both speeds and
// their ratio.
#include "bench/support/benchmedia.h"
#include "editor/effects/trackeroperations.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace editor;

namespace {

constexpr int kFrames = 250;
constexpr int kTickMs = 40;
const QSize kSize(1920, 1080);

double g_rowsFps = 0;
double g_vidstabFps = 0;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString &clipPath()
{
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("shake1080p25.mp4"));
        return benchsupport::makeTextureVideo(p, kSize, kFrames, 8000000) ? p : QString();
    }();
    return path;
}

// The clip on V1 with a four-point mask round the middle of the picture.
Project clipProject(int32_t *clip)
{
    Project project;
    project.size = kSize;
    project.fps = 25;
    Media m;
    m.path = clipPath();
    m.hasVideo = true;
    m.size = kSize;
    m.fps = 25;
    m.durationUs = qint64(kFrames) * 40000;
    const int media = project.addMedia(m);
    Clip c;
    c.id = project.takeId();
    c.media = media;
    c.track = project.trackIds(0).constFirst();
    c.length = kFrames;
    Mask mask;
    mask.shapes.append(ShapeKey{0, {{-500, -280}, {500, -280}, {500, 280}, {-500, 280}}, 0, {}});
    c.fx->masks.append(mask);
    project.clips.append(c);
    *clip = c.id;
    return project;
}

int followedFrames(const Project &project, int32_t clip)
{
    const Clip *c = project.clip(clip);
    return c && !c->fx->masks.isEmpty() ? int(c->fx->masks.first().shapes.size()) : 0;
}

void rowsPlanar(benchmark::State &state)
{
    if (clipPath().isEmpty()) {
        state.SkipWithError("no H.264 clip");
        return;
    }
    auto context = std::make_shared<EditorContext>();
    // A failure box must not wait for a click.
    QString failure;
    context->registerQuestionAsker([&failure](QWidget *, const QString &, const QString &text, int, int) {
        failure = text;
        return 0;
    });
    EffectControls panel;
    panel.setContext(context);
    int32_t clip = 0;
    const Project project = clipProject(&clip);
    double seconds = 0, worstGap = 0;
    int frames = 0;
    std::vector<double> gaps;
    // One run first, untimed: what the process does once (fonts, the pool's
    // threads, the decoder's tables) is not what a run costs the GUI.
    panel.setProject(project, {clip});
    {
        QEventLoop warm;
        QObject::connect(&panel, &EffectControls::trackingFinished, &warm, &QEventLoop::quit);
        panel.runTrackAction(QStringLiteral("planar"));
        if (panel.isTracking())
            warm.exec();
    }
    for (auto _ : state) {
        panel.setProject(project, {clip});
        Project committed;
        const QMetaObject::Connection taken = QObject::connect(&panel, &EffectControls::changed, &panel,
                                                               [&committed](const Project &p) { committed = p; });
        QElapsedTimer clock, since;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(kTickMs);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            gaps.push_back(double(since.nsecsElapsed()) / 1e6);

            since.restart();
        });
        QEventLoop loop;
        QObject::connect(&panel, &EffectControls::trackingFinished, &loop, &QEventLoop::quit);
        clock.start();
        since.start();
        tick.start();
        panel.runTrackAction(QStringLiteral("planar"));
        if (panel.isTracking())
            loop.exec();
        seconds += double(clock.nsecsElapsed()) / 1e9;
        tick.stop();
        QObject::disconnect(taken);
        frames += followedFrames(committed, clip);
    }
    if (!failure.isEmpty())
        state.SkipWithError(qPrintable(failure));
    for (double g : gaps)
        worstGap = std::max(worstGap, g);
    std::sort(gaps.begin(), gaps.end());
    g_rowsFps = seconds > 0 ? frames / seconds : 0;
    state.counters["fps"] = g_rowsFps;
    state.counters["guiGapMaxMs"] = worstGap;
    state.counters["guiGapP99Ms"] = gaps.empty() ? 0 : gaps.at(std::min(gaps.size() - 1, gaps.size() * 99 / 100));
    state.counters["guiGapMedianMs"] = gaps.empty() ? 0 : gaps.at(gaps.size() / 2);
    // Ticks that came more than 5 ms late.
    state.counters["guiLateTicks"] =
        double(std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > kTickMs + 5; }));
    state.counters["guiTicks"] = double(gaps.size());
}

void directPlanar(benchmark::State &state)
{
    if (clipPath().isEmpty()) {
        state.SkipWithError("no H.264 clip");
        return;
    }
    int32_t clip = 0;
    const Project project = clipProject(&clip);
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        Project copy = project;
        QString why;
        QElapsedTimer clock;
        clock.start();
        if (!trackMask(copy, clip, 0, 0, 1, {}, &why))
            state.SkipWithError(qPrintable(why));
        seconds += double(clock.nsecsElapsed()) / 1e9;
        frames += followedFrames(copy, clip);
    }
    state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
}

void vidstabdetect(benchmark::State &state)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty() || clipPath().isEmpty()) {
        state.SkipWithError("no ffmpeg or clip");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        QProcess p;
        p.setWorkingDirectory(folder().path());
        QElapsedTimer clock;
        clock.start();
        p.start(ffmpeg,
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"),
                 QString::number(QThread::idealThreadCount()), QStringLiteral("-i"), clipPath(), QStringLiteral("-vf"),
                 QStringLiteral("vidstabdetect=result=bench.trf"), QStringLiteral("-f"), QStringLiteral("null"),
                 QStringLiteral("-")});
        p.waitForFinished(300000);
        seconds += double(clock.nsecsElapsed()) / 1e9;
        if (p.exitCode() != 0)
            state.SkipWithError(p.readAllStandardError().constData());
    }
    g_vidstabFps = seconds > 0 ? kFrames * double(state.iterations()) / seconds : 0;
    state.counters["fps"] = g_vidstabFps;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("track/rowsPlanar4", rowsPlanar)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("track/directPlanar4", directPlanar)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ffmpeg/vidstabdetect", vidstabdetect)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_rowsFps > 0 && g_vidstabFps > 0)
        std::printf("rows planar track (4 patches) %.1f fps, vidstabdetect %.1f fps, ratio %.2f\n", g_rowsFps,
                    g_vidstabFps, g_rowsFps / g_vidstabFps);
    return 0;
}
