// Every transition kind at 1920x1080 over 50 progress values (the first
// frames, which fill the field caches, included), beside FFmpeg's xfade
// transitions on the same two testsrc2 pictures; the frame blend, optical
// flow, flex warp, path pull and drawing replay beside framerate,
// minterpolate and perspective. Run under taskset on 8 cores; each
// benchmark reports its median and its slowest run in milliseconds.
// playtest/<kind>: JorvEditor --playtest on a 1080p25 two-track project whose
// every cut carries that kind, pictures shown against frames played
// (playtestStills/<kind>: the same over still pictures).
#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "editor/effects/drawingreplay.h"
#include "editor/effects/flexwarp.h"
#include "editor/effects/frameblend.h"
#include "editor/effects/pathpull.h"
#include "editor/effects/transitionkinds.h"
#include "editor/effects/transitionrenderer.h"
#include "editor/model/project.h"
#include "editor/render/renderer.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

using namespace editor;

namespace {

constexpr int kProgressSteps = 50;
constexpr int kRuns = 50;
constexpr int kFilterThreads = 8;
const QSize kSize(1920, 1080);

const QImage &pictureA()
{
    static const QImage p = benchpeer::testPicture(kSize, 0);
    return p;
}

const QImage &pictureB()
{
    static const QImage p = benchpeer::testPicture(kSize, 40);
    return p;
}

// What each family must stay within, in ms per frame.
double limitFor(const QString &kind)
{
    static const QList<QPair<double, QStringList>> groups = {
        {6, {"dissolve", "dip", "additive", "filmDissolve"}},
        {8, {"wipe", "luma", "iris", "diamond", "clock", "barn", "blinds", "checker", "blocks", "colourWipe", "heart",
             "star", "cross", "box", "triangle", "hexagon", "octagon"}},
        {10, {"slide", "push", "uncover", "split", "slideFade", "roll", "quad", "slices"}},
        {16, {"kosmosBands", "kosmosEclipse", "kosmosNebula"}},
        {20, {"whip", "stretch", "zoomIn", "zoomOut", "crossZoom", "spin", "spinZoom", "morph", "blur", "glitch",
              "lightLeak", "flare", "flash", "shake", "swirl", "ripple", "tvOff", "rgbSplit", "cube", "flip", "door",
              "fold", "tileFlip", "louvre", "carousel", "portal", "zoomSlide"}},
        {25, {"pixelate", "glass", "bulge", "kaleido", "filmStrip"}},
    };
    for (const auto &g : groups)
        if (g.second.contains(kind))
            return g.first;
    return 12; // pattern reveals and the other space mattes
}

void report(benchmark::State &state, std::vector<double> &ms, double limit)
{
    benchsupport::reportMedian(state, ms, limit);
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
}

template<typename F>
void timed(benchmark::State &state, double limit, F once)
{
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        once(i++);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    report(state, ms, limit);
}

void kindSide(benchmark::State &state, const QString &kind)
{
    Transition t;
    t.kind = kind;
    t.length = kProgressSteps;
    t.color = QColor(232, 170, 60);
    // The shared inputs are made before the clock starts, so the first kind
    // measured does not carry their making in its slowest frame.
    benchmark::DoNotOptimize(pictureA().constBits());
    benchmark::DoNotOptimize(pictureB().constBits());
    timed(state, limitFor(kind), [&](int i) {
        const QImage out = transitionRenderer(t, pictureA(), pictureB(), (i % kProgressSteps + 0.5) / kProgressSteps,
                                              uint32_t(i));
        benchmark::DoNotOptimize(out.constBits());
    });
}

void sequenceSide(benchmark::State &state, const QList<QList<QImage>> &inputs, const QString &graph)
{
    // Input i is "in<i>" in the graph, its pictures cycled frame by frame.
    std::vector<benchpeer::FilterPeer::Input> sources;
    std::vector<std::vector<av::Frame>> frames(size_t(inputs.size()));
    for (int i = 0; i < inputs.size(); ++i) {
        sources.push_back({"in" + QByteArray::number(i), AV_PIX_FMT_GBRP, inputs.at(i).front().size()});
        for (const QImage &picture : inputs.at(i))
            frames[size_t(i)].push_back(benchpeer::pictureFrame(picture, AV_PIX_FMT_GBRP));
    }
    benchpeer::FilterPeer peer(sources, graph, kFilterThreads);
    if (!peer.ok()) {
        state.SkipWithError(qPrintable(peer.why()));
        return;
    }
    std::vector<AVFrame *> next(frames.size());
    size_t n = 0;
    timed(state, 0, [&](int) {
        for (size_t i = 0; i < frames.size(); ++i)
            next[i] = frames[i][n % frames[i].size()].get();
        ++n;
        if (!peer.run(next))
            state.SkipWithError("the filter failed");
    });
}

const QList<QPair<const char *, const char *>> &xfades()
{
    static const QList<QPair<const char *, const char *>> list = {
        {"fade", "dissolve"},       {"fadeblack", "dip"},   {"wipeleft", "wipe"},      {"circleopen", "iris"},
        {"radial", "clock"},        {"dissolve", "noise"},  {"diagtl", "doubleWipe"},  {"slideleft", "slide"},
        {"squeezeh", "stretch"},    {"zoomin", "zoomIn"},   {"hblur", "blur"},         {"pixelize", "pixelate"}};
    return list;
}

FlexWarp benchWarp()
{
    FlexWarp w;
    w.on = true;
    w.cols = 12;
    w.rows = 12;
    // A box whose cells are 200 pixels high: n = 20 steps a cell.
    w.box = QRectF(-880, -1100, 1760, 2200);
    QPolygonF points = w.restPoints();
    for (qsizetype i = 0; i < points.size(); ++i)
        points[i] += QPointF(std::sin(i * 0.7) * 30, std::cos(i * 1.3) * 25);
    ShapeKey key;
    key.points = points;
    w.lattice.shapes = {key};
    return w;
}

// Strokes of 200 points over 1.99 s; begun together, or (inOrder) one after
// another every 2 s as a hand draws them.
Clip drawingClip(bool inOrder = false)
{
    QJsonArray strokes;
    for (int s = 0; s < 100; ++s) {
        QJsonArray p;
        for (int k = 0; k < 200; ++k) {
            p.append(0.05 + 0.9 * k / 199.0);
            p.append(0.5 + 0.4 * std::sin(k * 0.05 + s));
            p.append(k * 0.01);
        }
        strokes.append(QJsonObject {
            {"tool", s % 4 == 3 ? "neon" : "pen"}, {"width", 6}, {"at", inOrder ? s * 2.0 : 0.0}, {"p", p}});
    }
    Clip c;
    c.length = inOrder ? 5100 : 250;
    c.fx->drawing = Drawing::fromJson(QJsonObject{{"strokes", strokes}});
    return c;
}

QPainterPath polyline(const QPolygonF &points, const QList<QPointF> &, bool)
{
    QPainterPath p;
    p.addPolygon(points);
    return p;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Two 1080p25 videos (or, with stills, the two test pictures, so that no
// decoding shares the cores); V1 cuts between them every 15 frames from frame
// 5, each cut a 15-frame transition of the kind (so from frame 5 on every
// frame of the three-second play is inside one), V2 the second at 60 % over it.
bool writePlayProject(const QString &kind, const QString &path, bool stills)
{
    constexpr int kFrames = 100, kCut = 15, kFirst = 5;
    const QString a = folder().filePath(stills ? QStringLiteral("a.png") : QStringLiteral("a.mp4")),
                  b = folder().filePath(stills ? QStringLiteral("b.png") : QStringLiteral("b.mp4"));
    for (const QString &clip : {a, b}) {
        if (QFile::exists(clip))
            continue;
        if (stills ? !(clip == a ? pictureA() : pictureB()).save(clip)
                   : !benchsupport::makeTextureVideo(clip, kSize, kFrames + 20, 8000000))
            return false;
    }
    Project project;
    project.size = kSize;
    project.fps = 25;
    const QList<int32_t> tracks = project.trackIds(0);
    int32_t media[2];
    for (int i = 0; i < 2; ++i) {
        Media m;
        m.path = i == 0 ? a : b;
        m.hasVideo = true;
        m.size = kSize;
        m.still = stills;
        m.fps = 25;
        m.durationUs = stills ? 0 : (kFrames + 20) * 40000;
        media[i] = project.addMedia(m);
    }
    int n = 0;
    for (int start = 0; start < kFrames; ++n) {
        Clip c;
        c.id = project.takeId();
        c.media = media[n % 2];
        c.track = tracks.at(0);
        c.start = start;
        c.in = start;
        c.length = std::min(n == 0 ? kFirst : kCut, kFrames - start);
        if (n > 0 && !kind.isEmpty()) {
            c.transition.kind = kind;
            c.transition.length = kCut;
            c.transition.color = QColor(232, 170, 60);
        }
        start += int(c.length);
        project.clips.append(c);
    }
    Clip over;
    over.id = project.takeId();
    over.media = media[1];
    over.track = tracks.at(1);
    over.length = kFrames;
    over.fx->params[Scale].value = 60;
    project.clips.append(over);
    project.sortClips();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(project.writeDocument());
    return true;
}

void playtest(benchmark::State &state, const QString &kind, bool stills)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/JorvEditor");
    const QString path = folder().filePath((kind.isEmpty() ? QStringLiteral("cuts") : kind)
                                           + (stills ? QStringLiteral("-stills") : QString()) + QStringLiteral(".jorvedit"));
    if (!QFile::exists(program) || !writePlayProject(kind, path, stills)) {
        state.SkipWithError("no program, clips or project");
        return;
    }
    const benchsupport::PlayTest run = benchsupport::runPlayTest(state, program, path);
    if (run.played == 0)
        state.SkipWithError(qPrintable(QStringLiteral("no play: ") + run.line));
}

void registerAll()
{
    auto add = [](const QByteArray &name, auto f) {
        benchmark::RegisterBenchmark(name.constData(), f)->Iterations(kRuns)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    for (const QString &kind : Transitions::kinds())
        add("transition/" + kind.toLatin1(), [kind](benchmark::State &s) { kindSide(s, kind); });
    for (const auto &x : xfades()) {
        const QString graph = QStringLiteral("[in0][in1]xfade=transition=%1:duration=60:offset=0").arg(QLatin1String(x.first));
        add(QByteArray("xfade/") + x.first + " (" + x.second + ")",
            [graph](benchmark::State &s) { sequenceSide(s, {{pictureA()}, {pictureB()}}, graph); });
    }

    add("kernel/blend", [](benchmark::State &s) {
        timed(s, 2, [](int i) { benchmark::DoNotOptimize(blendFrames(pictureA(), pictureB(), 0.3 + i * 0.001, false).constBits()); });
    });
    add("ffmpeg/framerate", [](benchmark::State &s) {
        sequenceSide(s, {{pictureA(), pictureB()}}, QStringLiteral("[in0]framerate=fps=50"));
    });
    add("kernel/opticalFlow", [](benchmark::State &s) {
        timed(s, 15, [](int i) { benchmark::DoNotOptimize(blendFrames(pictureA(), pictureB(), 0.3 + i * 0.001, true).constBits()); });
    });
    add("ffmpeg/minterpolate", [](benchmark::State &s) {
        sequenceSide(s, {{pictureA(), pictureB()}}, QStringLiteral("[in0]minterpolate=fps=50:mi_mode=mci"));
    });
    add("kernel/flex12x12n20", [](benchmark::State &s) {
        const FlexWarp w = benchWarp();
        const QImage source = pictureA();
        timed(s, 8, [&](int) {
            QImage p = source;
            applyFlex(p, w, 0, 1);
            benchmark::DoNotOptimize(p.constBits());
        });
    });
    add("ffmpeg/perspective", [](benchmark::State &s) {
        const av::Frame frame = benchpeer::pictureFrame(pictureA(), AV_PIX_FMT_GBRAP);
        const benchpeer::FilterPeer::Input input {{}, AV_PIX_FMT_GBRAP, pictureA().size()};
        benchpeer::FilterPeer peer(input, QStringLiteral("perspective=x0=30:y0=20:x1=W-10:y1=0:x2=0:y2=H:x3=W-40:y3=H-25"),
                                   kFilterThreads);
        if (!peer.ok()) {
            s.SkipWithError(qPrintable(peer.why()));
            return;
        }
        timed(s, 0, [&](int) { peer.run(frame.get()); });
    });
    add("kernel/pathPull", [](benchmark::State &s) {
        FxTool tool;
        tool.id = QStringLiteral("pathPull");
        tool.v = {0, 0, 45, 35, 20, 30};
        Animation anim;
        timed(s, 25, [&](int i) {
            QImage p = pictureA();
            afx::Ctx ctx;
            ctx.img = &p;
            ctx.tool = &tool;
            ctx.t = i * 0.04;
            ctx.scale = 1;
            ctx.anim = &anim;
            afx::pathPull(ctx, polyline);
            benchmark::DoNotOptimize(p.constBits());
        });
    });
    add("kernel/drawing100x200", [](benchmark::State &s) {
        const Clip clip = drawingClip();
        timed(s, 3, [&](int i) {
            // The canvas as the program's generator gets it, fresh and cleared.
            QImage canvas = transparentPicture(kSize);
            drawing::paint(canvas, clip, 10 + i, 25, 1);
            benchmark::DoNotOptimize(canvas.constBits());
        });
    });
    // The last 2 s of the in-order replay: 99 strokes finished, the last one growing.
    add("kernel/drawing100x200/inOrder", [](benchmark::State &s) {
        const Clip clip = drawingClip(true);
        timed(s, 3, [&](int i) {
            QImage canvas = transparentPicture(kSize);
            drawing::paint(canvas, clip, 4955 + i, 25, 1);
            benchmark::DoNotOptimize(canvas.constBits());
        });
    });
    // "cuts" is the same project with plain cuts: what reading and the second
    // track cost without any transition.
    for (const bool stills : {false, true})
        for (const QString &kind : QStringList {QString()} + Transitions::kinds()) {
            const QByteArray name = QByteArray(stills ? "playtestStills/" : "playtest/")
                                    + (kind.isEmpty() ? QByteArray("cuts") : kind.toLatin1());
            benchmark::RegisterBenchmark(name.constData(), [kind, stills](benchmark::State &s) { playtest(s, kind, stills); })
                ->Iterations(1)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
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
    return 0;
}
