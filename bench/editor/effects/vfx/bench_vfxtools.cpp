// Each VFX tool on one 1080p picture at its defaults (goal: 25 ms a frame),
// the green screen keyer beside FFmpeg's chromakey with despill and object
// removal beside removelogo on the same picture and mask, one step of the
// grid fluid (goal: 2 ms), a jump back into a smoke simulation, the
// particle painter, and JorvEditor --playtest of 1080p25 smoke, fire and
// particle clips (goal: every frame shown). Run under taskset on 8 cores;
// each timed figure reports the median and the 99th percentile of its runs
// in milliseconds.
#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "editor/effects/particles/particles.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/effects/vfx/fluid.h"
#include "editor/effects/vfx/simulation.h"
#include "editor/effects/vfx/vfxtools.h"
#include "editor/model/project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace editor;

namespace {

constexpr int kRuns = 60;
// removelogo takes seconds a frame; fewer runs give its median as well.
constexpr int kSlowPeerRuns = 10;
constexpr int kFilterThreads = 8;
constexpr double kToolGoalMs = 25;
constexpr double kFluidGoalMs = 2;
const QSize k1080(1920, 1080);

// Median and 99th percentile of timed runs after a short untimed warm-up.
template <typename F>
void timed(benchmark::State &state, double goalMs, F once)
{
    const auto warm = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    do
        once();
    while (std::chrono::steady_clock::now() < warm);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        once();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    if (goalMs > 0)
        state.counters["limit_ms"] = goalMs;
}

const QImage &scene()
{
    static const QImage picture =
        benchsupport::rampWithNoisePicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

// A person-sized block on a green backing.
const QImage &greenScreen()
{
    static const QImage picture = [] {
        QImage p(k1080, QImage::Format_ARGB32_Premultiplied);
        p.fill(qRgb(30, 190, 70));
        QPainter painter(&p);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(204, 150, 120));
        painter.drawEllipse(QRectF(760, 200, 400, 500));
        painter.drawRect(QRectF(660, 650, 600, 430));
        return p;
    }();
    return picture;
}

// The scene cut out to a person-sized figure, transparent around it: a keyed
// layer as 3D compositing mostly meets it, where the whole opaque scene lets
// the tool leave out its matte and ground shadow.
const QImage &cutOut()
{
    static const QImage picture = [] {
        QImage p(k1080, QImage::Format_ARGB32_Premultiplied);
        p.fill(Qt::transparent);
        QPainterPath figure;
        figure.addEllipse(QRectF(760, 200, 400, 500));
        figure.addRect(QRectF(660, 650, 600, 430));
        QPainter painter(&p);
        painter.setClipPath(figure);
        painter.drawImage(0, 0, scene());
        return p;
    }();
    return picture;
}

void runTool(benchmark::State &state, const QString &id, const QImage *given = nullptr)
{
    FxTool tool = afx::defaultTool(afx::toolIndex(id));
    const bool own = afx::toolIsGenerator(afx::toolIndex(id));
    const QImage &source = given ? *given : id == QLatin1String("greenScreen") ? greenScreen() : scene();
    QImage picture;
    double t = 1.0;
    int clip = -1;
    timed(state, kToolGoalMs, [&] {
        if (own) {
            picture = QImage(k1080, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
        } else {
            picture = source.copy();
        }
        afx::Ctx c;
        c.img = &picture;
        c.tool = &tool;
        c.t = t;
        c.scale = 1;
        c.clipId = clip;
        t += 1.0 / 25; // playing forward: simulations take one or two steps a frame
        if (!afx::runVfx(c) && !afx::runSimulation(c))
            state.SkipWithError("no such tool");
        benchmark::DoNotOptimize(picture.constBits());
    });
}

void filterSide(benchmark::State &state, const QImage &source, const QString &filter)
{
    const av::Frame frame = benchpeer::pictureFrame(source, AV_PIX_FMT_GBRAP);
    const benchpeer::FilterPeer::Input input{{}, AV_PIX_FMT_GBRAP, source.size()};
    benchpeer::FilterPeer peer(input, filter, kFilterThreads);
    if (!peer.ok()) {
        state.SkipWithError(qPrintable(peer.why()));
        return;
    }
    timed(state, 0, [&] {
        int got = 0;
        if (!peer.run(frame.get(), &got) || got == 0)
            state.SkipWithError("the filter gave no frame");
    });
}

// The mask removelogo reads: white where "objectRemoval" removes at its defaults.
QString removalMask()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mask.png"));
    if (!QFile::exists(path)) {
        QImage mask(k1080, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter p(&mask);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(960, 540), 1920 * 0.075, 1080 * 0.125);
        p.end();
        mask.save(path);
    }
    return path;
}

void fluidStep(benchmark::State &state)
{
    afx::Fluid fluid;
    fluid.swirl = 0.6f;
    fluid.emitter = [](afx::Fluid &f, int n) {
        f.splat(56, 59, 3, {0.6f, 0.6f, 0.62f}, 0.36f, 0.64f, float(n % 7) * 0.01f, -0.3f);
    };
    fluid.buoyancy = 0.1f;
    int n = 0;
    timed(state, kFluidGoalMs, [&] { fluid.step(++n); });
}

void jumpBack(benchmark::State &state)
{
    // Ten seconds in, then back to five: a full run from step 0.
    FxTool tool = afx::defaultTool(afx::toolIndex(QStringLiteral("smokeSim")));
    QImage picture(k1080, QImage::Format_ARGB32_Premultiplied);
    int clip = -1000;
    timed(state, 0, [&] {
        afx::Ctx c;
        c.img = &picture;
        c.tool = &tool;
        c.clipId = --clip;
        c.scale = 1;
        picture.fill(Qt::transparent);
        c.t = 10;
        afx::runSimulation(c);
        picture.fill(Qt::transparent);
        c.t = 5;
        afx::runSimulation(c);
    });
}

void particles(benchmark::State &state, int kind)
{
    Clip clip;
    clip.length = 100000;
    Particles::applyPreset(*clip.fx, kind);
    QImage picture(k1080, QImage::Format_ARGB32_Premultiplied);
    double frame = 60;
    timed(state, 0, [&] {
        picture.fill(Qt::transparent);
        drawParticles(picture, clip, frame, 25, 1);
        frame += 1;
        benchmark::DoNotOptimize(picture.constBits());
    });
}

// A 1080p25 project of one clip playing from its first frame: a "vfx" clip
// running the simulation, or a "particles" clip of the preset kind.
bool writePlayProject(const QString &path, const QString &simulation, int particleKind)
{
    Project project;
    project.size = k1080;
    project.fps = 25;
    Media m;
    m.generator = simulation.isEmpty() ? QStringLiteral("particles") : QStringLiteral("vfx");
    m.hasVideo = true;
    m.still = true;
    const int32_t media = project.addMedia(m);
    const QList<int32_t> placed = project.placeMedia(media, 0, 250, 0, project.trackIds(0).value(0), 0, false);
    Clip *clip = placed.isEmpty() ? nullptr : project.clip(placed.first());
    if (!clip)
        return false;
    if (simulation.isEmpty())
        Particles::applyPreset(*clip->fx, particleKind);
    else
        clip->fx->tools = {afx::defaultTool(afx::toolIndex(simulation))};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(project.writeDocument());
    return true;
}

void playtest(benchmark::State &state, const QString &simulation, int particleKind)
{
    static QTemporaryDir dir;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/JorvEditor");
    const QString path =
        dir.filePath((simulation.isEmpty() ? QStringLiteral("particles") : simulation) + QStringLiteral(".jorvedit"));
    if (!QFile::exists(program) || !writePlayProject(path, simulation, particleKind)) {
        state.SkipWithError("no program, or the project could not be written");
        return;
    }
    state.SetLabel(benchsupport::runPlayTest(state, program, path).line.toStdString());
}

void registerAll()
{
    const auto add = [](const QByteArray &name, auto f) {
        benchmark::RegisterBenchmark(name.constData(), f)
            ->Iterations(kRuns)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    int first = 0;
    const int count = afx::toolsInGroup(1, &first);
    for (int i = first; i < first + count; ++i) {
        if (afx::toolStage(i) == 2)
            continue;
        const QString id = afx::toolId(i);
        FxTool probe = afx::defaultTool(i);
        QImage tiny(8, 8, QImage::Format_ARGB32_Premultiplied);
        afx::Ctx c;
        c.img = &tiny;
        c.tool = &probe;
        c.clipId = -1;
        if (!afx::runVfx(c) && !afx::runSimulation(c))
            continue; // not built here
        add("tool/" + id.toLatin1(), [id](benchmark::State &s) { runTool(s, id); });
    }
    add("tool/composite3d/cutOut", [](benchmark::State &s) { runTool(s, QStringLiteral("composite3d"), &cutOut()); });
    add("ffmpeg/greenScreen", [](benchmark::State &s) {
        filterSide(s, greenScreen(), QStringLiteral("chromakey=color=0x1ebe46:similarity=0.12:blend=0.08,despill"));
    });
    benchmark::RegisterBenchmark("ffmpeg/objectRemoval",
                                 [](benchmark::State &s) {
                                     filterSide(s, scene(), QStringLiteral("removelogo=filename=") + removalMask());
                                 })
        ->Iterations(kSlowPeerRuns)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    add("fluid/step", fluidStep);
    add("simulation/jumpBackSmoke", jumpBack);
    for (int kind : {0, 2, 4, 5, 16})
        add("particles/" + QByteArray::number(kind), [kind](benchmark::State &s) { particles(s, kind); });
    const auto play = [](const QByteArray &name, const QString &simulation, int kind) {
        benchmark::RegisterBenchmark(name.constData(),
                                     [simulation, kind](benchmark::State &s) { playtest(s, simulation, kind); })
            ->Iterations(1)
            ->UseRealTime();
    };
    play("playtest/smokeSim", QStringLiteral("smokeSim"), 0);
    play("playtest/fireSim", QStringLiteral("fireSim"), 0);
    play("playtest/particles2", QString(), 2);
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
