// Overlay clips and the shape, type, logo, particle, 3D and character looks,
// one 1080p frame at a time on one thread at frames spread over the clip:
// the median and the 99th percentile against the 12 ms (overlays) and 20 ms
// (looks) goals. Beside them FFmpeg drawing the cinema bars (drawbox), the
// snow and a radial light leak (geq) on the same picture, one thread each;
// and JorvEditor --playtest on a 1080p25 project of a light leak and a
// particle title over H.264 video.
//
// Each frame is painted on a thread of the global pool: from there Qt fills
// spans on the painting thread itself instead of fanning them out to the
// pool, so the figure is what one thread costs.
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/overlays/overlays.h"
#include "editor/model/project.h"

#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "bench/support/ticktimings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QSemaphore>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace editor;

namespace {

const QSize kHd(1920, 1080);
constexpr int kFps = 25;
constexpr int kOverlayFrames = 125; // an overlay clip's five seconds
constexpr int kFramesPerKind = 40;
constexpr int kPeerRuns = 30; // geq takes most of a second a frame
constexpr double kOverlayGoalMs = 12;
constexpr double kLookGoalMs = 20;
// The categories painted here: 2D motion, 3D motion, kinetic type, particle
// type, logo, shape morphing, character and 3D objects.
constexpr int kCategories[] = {0, 1, 2, 4, 5, 6, 9, 13};

// Medians kept for the side-by-side lines printed after the run.
QMap<QString, double> &medians()
{
    static QMap<QString, double> m;
    return m;
}

const QImage &ground()
{
    static const QImage picture =
        benchsupport::channelPatternPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

// Runs `work` on a thread of the global pool and waits for it.
template <typename F>
void onOneThread(F work)
{
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        work();
        done.release();
    });
    done.acquire();
}

// Times draw(fraction of the clip) after prepare(), which is left out.
template <typename P, typename F>
void timedFrames(benchmark::State &state, double limitMs, const QString &key, P prepare, F draw)
{
    QList<double> ms;
    int k = 0;
    for (auto _ : state) {
        const double fraction = double(k++ % kFramesPerKind) / kFramesPerKind;
        prepare();
        onOneThread([&] {
            const auto start = std::chrono::steady_clock::now();
            draw(fraction);
            ms.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        });
    }
    const double median = benchsupport::percentileOf(ms, 0.5);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = benchsupport::percentileOf(ms, 0.99);
    if (limitMs > 0)
        state.counters["limit_ms"] = limitMs;
    if (!key.isEmpty())
        medians()[key] = median;
}

void overlayKind(benchmark::State &state, int kind)
{
    Clip clip;
    clip.length = kOverlayFrames;
    clip.fx->overlay = kind;
    QImage picture(kHd, QImage::Format_ARGB32_Premultiplied);
    // The copy of the picture underneath is not the overlay's work.
    timedFrames(
        state, kOverlayGoalMs, QStringLiteral("overlay/%1").arg(kind), [&] { picture = ground().copy(); },
        [&](double fraction) { Overlays::paint(picture, clip, fraction * (kOverlayFrames - 1), kFps, 0); });
    state.SetLabel(Overlays::name(kind).toStdString());
}

void look(benchmark::State &state, int kind)
{
    Clip clip;
    clip.length = std::llround(MotionGraphics::seconds(kind) * kFps);
    clip.fx->overlay = kind;
    clip.fx->text = MotionGraphics::sampleText(kind);
    QImage target(kHd, QImage::Format_ARGB32_Premultiplied);
    timedFrames(
        state, kLookGoalMs, QString(), [&] { target.fill(Qt::transparent); },
        [&](double fraction) { MotionGraphics::paint(target, clip, fraction * double(clip.length - 1), kFps, 0); });
    state.SetLabel(MotionGraphics::name(kind).toStdString());
}

// The same drawings as FFmpeg graphs on the same picture (planar RGB with
// alpha, as geq needs), one thread, as ours is.
struct PeerGraph
{
    const char *name;
    int kind;
    const char *graph;
};

const PeerGraph kPeers[] = {
    {"cinemaBars", 5,
     "drawbox=x=0:y=0:w=iw:h=138:color=black:t=fill,drawbox=x=0:y=ih-138:w=iw:h=138:color=black:t=fill"},
    {"snow", 9,
     "geq=r='if(gt(random(1),0.9985),255,r(X,Y))':g='if(gt(random(1),0.9985),255,g(X,Y))':"
     "b='if(gt(random(1),0.9985),255,b(X,Y))':a='alpha(X,Y)'"},
    {"lightLeak", 0,
     "geq=r='min(255,r(X,Y)+230*exp(-(pow(X-0.3*W,2)+pow(Y-0.4*H,2))/(0.09*W*W)))':"
     "g='min(255,g(X,Y)+125*exp(-(pow(X-0.3*W,2)+pow(Y-0.4*H,2))/(0.09*W*W)))':"
     "b='min(255,b(X,Y)+35*exp(-(pow(X-0.3*W,2)+pow(Y-0.4*H,2))/(0.09*W*W)))':a='alpha(X,Y)'"},
};

void peer(benchmark::State &state, const PeerGraph &graph)
{
    const av::Frame frame = benchpeer::pictureFrame(ground(), AV_PIX_FMT_GBRAP);
    benchpeer::FilterPeer filter(benchpeer::FilterPeer::Input{QByteArray(), AV_PIX_FMT_GBRAP, kHd, kFps},
                                 QString::fromLatin1(graph.graph), 1);
    if (!filter.ok()) {
        state.SkipWithError(qPrintable(filter.why()));
        return;
    }
    timedFrames(
        state, 0, QStringLiteral("ffmpeg/%1").arg(QLatin1String(graph.name)), [] {},
        [&](double) {
            int got = 0;
            if (!filter.run(frame.get(), &got) || got == 0)
                state.SkipWithError("the filter gave no frame");
        });
}

QString folder()
{
    static const QString path = [] {
        const QString p = QDir::temp().filePath(QStringLiteral("jorv-bench-overlaylooks"));
        QDir().mkpath(p);
        return p;
    }();
    return path;
}

int kindNamed(const char *name)
{
    for (int k = 0; k < MotionGraphics::count(); ++k)
        if (MotionGraphics::name(k) == QLatin1String(name))
            return k;
    return -1;
}

// --playtest of 10 s at 1080p25: a busy H.264 clip under a light leak and
// the "Assemble" particle title; pictures shown against frames played.
void playtest(benchmark::State &state)
{
    QString program = qEnvironmentVariable("JORV_EDITOR_PROGRAM");
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/JorvEditor");
    const QString video = benchsupport::makeBusyClip(folder());
    const int particles = kindNamed("Assemble");
    if (!QFile::exists(program) || video.isEmpty() || particles < 0) {
        state.SkipWithError("no program, clip or particle title");
        return;
    }
    constexpr int kFrames = 125; // the busy clip's five seconds
    Project project;
    project.size = kHd;
    project.fps = kFps;
    const QList<int32_t> tracks = project.trackIds(0);
    Media clipMedia;
    clipMedia.path = video;
    clipMedia.hasVideo = true;
    clipMedia.size = kHd;
    clipMedia.fps = 30;
    clipMedia.durationUs = 5000000;
    const int32_t footage = project.addMedia(clipMedia);
    const auto generated = [&](const char *generator) {
        Media m;
        m.generator = QLatin1String(generator);
        m.hasVideo = true;
        return project.addMedia(m);
    };
    const int32_t overlay = generated("overlay"), motion = generated("motion");
    const auto place = [&](int32_t media, int track, int kind, const QString &text) {
        Clip c;
        c.id = project.takeId();
        c.media = media;
        c.track = tracks.at(track);
        c.length = kFrames;
        c.fx->overlay = kind;
        c.fx->text = text;
        project.clips.append(c);
    };
    place(footage, 0, 0, QString());
    place(overlay, 1, 0, QString());
    place(motion, 2, particles, MotionGraphics::sampleText(particles));
    project.sortClips();
    const QString path = QDir(folder()).filePath(QStringLiteral("leakandparticles.jorvedit"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the project");
        return;
    }
    file.write(project.writeDocument());
    file.close();
    state.SetLabel(benchsupport::runPlayTest(state, program, path).line.toStdString());
}

void registerAll()
{
    for (int kind = 0; kind < Overlays::count(); ++kind)
        benchmark::RegisterBenchmark(
            QStringLiteral("overlay/%1").arg(kind, 2, 10, QLatin1Char('0')).toUtf8().constData(), overlayKind, kind)
            ->Iterations(kFramesPerKind * 3)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    for (const PeerGraph &graph : kPeers)
        benchmark::RegisterBenchmark(QStringLiteral("ffmpeg/%1").arg(QLatin1String(graph.name)).toUtf8().constData(),
                                     peer, graph)
            ->Iterations(kPeerRuns)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    for (int category : kCategories) {
        int first = 0;
        const int n = MotionGraphics::kindsIn(category, &first);
        for (int kind = first; kind < first + n; ++kind)
            benchmark::RegisterBenchmark(
                QStringLiteral("look/%1").arg(kind, 3, 10, QLatin1Char('0')).toUtf8().constData(), look, kind)
                ->Iterations(kFramesPerKind * 3)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::RegisterBenchmark("playtest/leakAndParticleTitle", playtest)->Iterations(1)->UseRealTime();
}

void printSideBySide()
{
    for (const PeerGraph &graph : kPeers) {
        const QString ours = QStringLiteral("overlay/%1").arg(graph.kind),
                      theirs = QStringLiteral("ffmpeg/%1").arg(QLatin1String(graph.name));
        if (!medians().contains(ours) || !medians().contains(theirs))
            continue;
        const double a = medians().value(ours), b = medians().value(theirs);
        std::printf("side by side %-10s ours %.2f ms, ffmpeg %.2f ms, ours/ffmpeg %.2f\n", graph.name, a, b,
                    b > 0 ? a / b : 0.0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSideBySide();
    return 0;
}
