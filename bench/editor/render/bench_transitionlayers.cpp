// What a transition layer costs in the renderer's own path: Renderer::
// renderFrame of a 1080p frame of twelve stacked tracks, each a still
// picture whose clip starts with a transition from nothing (no clip before
// it), against the same twelve tracks without transitions, the difference
// divided by twelve. Beside it, in the same iteration, FFmpeg's xfade of the
// nearest kind on two 1080p pictures (libavfilter, planar RGB, 8 threads),
// so both sides see the same load. The renderer keeps its stills decoded
// (as a player does); frames step through the transition. Run under taskset
// on 8 cores. Counters: per_layer_ms, xfade_ms and their ratio, medians.
// `--dump <folder>` writes each kind's frames at a few progress values as raw
// premultiplied ARGB (<kind>-<frame>.argb) for comparing builds byte for byte;
// `--make <folder> <kind>` writes the twelve-track project and its stills
// (<kind>.jorvedit) for runs of the program's batch render by hand.
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "editor/effects/transitioninstall.h"
#include "editor/effects/transitionkinds.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/renderer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

using namespace editor;

namespace {

constexpr int kTracks = 12;
constexpr int kTransitionFrames = 25;
constexpr int kFilterThreads = 8;
constexpr int kRuns = 60;
const QSize kSize(1920, 1080);

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// One testsrc2 picture per track, written once (into `into`, or a folder of the run's own).
const QStringList &stillPaths(const QString &into = {})
{
    static const QStringList paths = [&into] {
        QStringList out;
        for (int t = 0; t < kTracks; ++t) {
            const QString path =
                QDir(into.isEmpty() ? folder().path() : into).filePath(QStringLiteral("still-%1.png").arg(t));
            benchpeer::testPicture(kSize, 7 * t).convertToFormat(QImage::Format_RGB32).save(path);
            out.append(path);
        }
        return out;
    }();
    return paths;
}

// Twelve tracks of one still clip each, from frame 0; with a kind, every
// clip opens with that transition (from nothing: no clip is before it).
Project stackedProject(const QString &kind)
{
    Project p;
    p.size = kSize;
    p.fps = 25;
    while (p.trackIds(0).size() < kTracks)
        p.addTrack(0);
    const QList<int32_t> tracks = p.trackIds(0);
    for (int t = 0; t < kTracks; ++t) {
        Media m;
        m.path = stillPaths().at(t);
        m.hasVideo = true;
        m.still = true;
        m.size = kSize;
        const int32_t media = p.addMedia(m);
        Clip c;
        c.id = p.takeId();
        c.media = media;
        c.track = tracks.at(t);
        c.length = 4 * kTransitionFrames;
        if (!kind.isEmpty()) {
            c.transition.kind = kind;
            c.transition.length = kTransitionFrames;
            c.transition.color = QColor(232, 170, 60);
        }
        p.clips.append(c);
    }
    p.sortClips();
    return p;
}

std::shared_ptr<const EditorContext> context()
{
    static const std::shared_ptr<const EditorContext> made = [] {
        auto c = std::make_shared<EditorContext>();
        installTransitions(*c);
        return std::shared_ptr<const EditorContext>(c);
    }();
    return made;
}

std::unique_ptr<Renderer> rendererFor(const Project &project)
{
    auto r = std::make_unique<Renderer>(kSize, context());
    r->setProject(project);
    return r;
}

const QList<QPair<QString, const char *>> &peers()
{
    static const QList<QPair<QString, const char *>> list = {{"dissolve", "fade"},     {"wipe", "wipeleft"},
                                                             {"slide", "slideleft"},   {"iris", "circleopen"},
                                                             {"pixelate", "pixelize"}, {"clock", "radial"},
                                                             {"zoomIn", "zoomin"}};
    return list;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One iteration: the frame without transitions, the frame with them, and
// (with a peer) one xfade frame, in turn.
void layers(benchmark::State &state, const QString &kind, const char *xfade)
{
    const auto plain = rendererFor(stackedProject(QString()));
    const auto layered = rendererFor(stackedProject(kind));
    std::unique_ptr<benchpeer::FilterPeer> peer;
    av::Frame a, b;
    if (xfade) {
        a = benchpeer::pictureFrame(benchpeer::testPicture(kSize, 0), AV_PIX_FMT_GBRP);
        b = benchpeer::pictureFrame(benchpeer::testPicture(kSize, 40), AV_PIX_FMT_GBRP);
        const std::vector<benchpeer::FilterPeer::Input> inputs = {{"in0", AV_PIX_FMT_GBRP, kSize},
                                                                  {"in1", AV_PIX_FMT_GBRP, kSize}};
        peer = std::make_unique<benchpeer::FilterPeer>(
            inputs, QStringLiteral("[in0][in1]xfade=transition=%1:duration=60:offset=0").arg(QLatin1String(xfade)),
            kFilterThreads);
        if (!peer->ok()) {
            state.SkipWithError(qPrintable(peer->why()));
            return;
        }
    }
    // The stills are read and every cache filled before the clock starts.
    for (int f = 0; f < kTransitionFrames; ++f) {
        benchmark::DoNotOptimize(plain->renderFrame(f).constBits());
        benchmark::DoNotOptimize(layered->renderFrame(f).constBits());
    }
    std::vector<double> without, with, filter;
    int frame = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plain->renderFrame(frame).constBits());
        without.push_back(msSince(start));
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(layered->renderFrame(frame).constBits());
        with.push_back(msSince(start));
        if (peer) {
            AVFrame *const both[] = {a.get(), b.get()};
            start = std::chrono::steady_clock::now();
            if (!peer->run(both))
                state.SkipWithError("the filter failed");
            filter.push_back(msSince(start));
        }
        frame = (frame + 1) % kTransitionFrames;
    }
    const double perLayer = (median(with) - median(without)) / kTracks;
    state.counters["frame_ms"] = median(with);
    state.counters["plain_frame_ms"] = median(without);
    state.counters["per_layer_ms"] = perLayer;
    if (peer) {
        const double x = median(filter);
        state.counters["xfade_ms"] = x;
        state.counters["ratio"] = x > 0 ? perLayer / x : 0;
        state.SetLabel(
            QStringLiteral("%1 against xfade %2, goal ratio <= 0.5").arg(kind, QLatin1String(xfade)).toStdString());
    }
}

// The frames of every kind at a few progress values, for comparing builds.
int dump(const QString &out)
{
    QDir().mkpath(out);
    for (const QString &kind : Transitions::kinds()) {
        const auto r = rendererFor(stackedProject(kind));
        for (const int frame : {0, 6, 12, 19, 24}) {
            QImage picture = r->renderFrame(frame).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QFile f(QDir(out).filePath(QStringLiteral("%1-%2.argb").arg(kind).arg(frame)));
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            for (int y = 0; y < picture.height(); ++y)
                f.write(reinterpret_cast<const char *>(picture.constScanLine(y)), qsizetype(picture.width()) * 4);
        }
    }
    return 0;
}

int make(const QString &into, const QString &kind)
{
    QDir().mkpath(into);
    stillPaths(into);
    QFile f(QDir(into).filePath(kind + QStringLiteral(".jorvedit")));
    return f.open(QIODevice::WriteOnly) && f.write(stackedProject(kind).writeDocument()) > 0 ? 0 : 1;
}

void registerAll()
{
    for (const auto &p : peers()) {
        const QString kind = p.first;
        const char *xfade = p.second;
        benchmark::RegisterBenchmark(("layers/" + kind.toStdString() + "/xfade:" + xfade).c_str(),
                                     [kind, xfade](benchmark::State &s) { layers(s, kind, xfade); })
            ->Iterations(kRuns)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // Every other kind, without a peer of its own.
    for (const QString &kind : Transitions::kinds()) {
        if (std::any_of(peers().cbegin(), peers().cend(), [&](const auto &p) { return p.first == kind; }))
            continue;
        benchmark::RegisterBenchmark(("kinds/" + kind.toStdString()).c_str(),
                                     [kind](benchmark::State &s) { layers(s, kind, nullptr); })
            ->Iterations(kRuns / 2)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
        return dump(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0)
        return make(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    registerAll();
    return benchsupport::runBenchmarks(argc, argv);
}
