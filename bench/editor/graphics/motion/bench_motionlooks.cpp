// Every look of the motion-graphic categories painted here, one 1080p frame
// at a time on one thread, at frames spread over the kind's length: the
// median and the 99th percentile against the 20 ms goal; and the text-point
// cloud cold (a new text each run) and warm (the cached one).
#include "bench/support/benchsupport.h"
#include "bench/support/ticktimings.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motiontext.h"
#include "editor/model/project.h"

#include <QFont>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace editor;

namespace {

constexpr double kGoalMs = 20;
constexpr int kFramesPerKind = 40;
const QSize kHd(1920, 1080);
// The categories this library paints: 3D typography, path animation, vector
// animation, procedural, type showcase, path tools, type motion.
constexpr int kCategories[] = {3, 7, 8, 12, 15, 16, 21};

void BM_Look(benchmark::State &state)
{
    const int kind = int(state.range(0));
    Clip clip;
    clip.length = std::llround(MotionGraphics::seconds(kind) * 25);
    clip.fx.overlay = kind;
    clip.fx.text = MotionGraphics::sampleText(kind);
    QImage target(kHd, QImage::Format_ARGB32_Premultiplied);
    QList<double> ms;
    int k = 0;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        const double frame = double(clip.length - 1) * (k++ % kFramesPerKind) / kFramesPerKind;
        const auto start = std::chrono::steady_clock::now();
        MotionGraphics::paint(target, clip, frame, 25, 0);
        ms.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = benchsupport::percentileOf(ms, 0.5);
    state.counters["p99_ms"] = benchsupport::percentileOf(ms, 0.99);
    state.counters["limit_ms"] = kGoalMs;
    state.SetLabel(MotionGraphics::name(kind).toStdString());
}

void lookArguments(benchmark::internal::Benchmark *b)
{
    for (int category : kCategories) {
        int first = 0;
        const int n = MotionGraphics::kindsIn(category, &first);
        for (int k = first; k < first + n; ++k)
            b->Arg(k);
    }
}

QFont cloudFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(220);
    f.setWeight(QFont::Bold);
    return f;
}

void BM_TextImageCold(benchmark::State &state)
{
    int n = 0;
    const QFont f = cloudFont();
    for (auto _ : state)
        benchmark::DoNotOptimize(textImage(QStringLiteral("JORV %1").arg(n++), f, kHd, 4));
}

void BM_TextImageWarm(benchmark::State &state)
{
    const QFont f = cloudFont();
    textImage(QStringLiteral("JORV"), f, kHd, 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(textImage(QStringLiteral("JORV"), f, kHd, 4));
}

} // namespace

BENCHMARK(BM_Look)->Apply(lookArguments)->Iterations(kFramesPerKind * 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextImageCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextImageWarm)->Unit(benchmark::kMicrosecond)->UseRealTime();
