// Every motion effect put on a one-hour clip and taken off again, one after
// another at their default settings: the median of the whole round against
// the 50 ms goal.
#include "bench/support/benchsupport.h"
#include "editor/graphics/motion/motionfx.h"
#include "editor/model/project.h"

#include <benchmark/benchmark.h>

using namespace editor;

namespace {

constexpr double kGoalMs = 50;

void BM_AllEffectsOnAndOff(benchmark::State &state)
{
    Project p;
    p.fps = 25;
    Clip clip;
    clip.id = 1;
    clip.length = 25 * 3600;
    benchsupport::medianOfRuns(state, kGoalMs, [&] {
        for (const MotionFx::Entry &e : MotionFx::list()) {
            Clip c = clip;
            MotionFxUse use;
            use.id = QString::fromLatin1(e.id);
            MotionFx::apply(c, p, use);
            MotionFx::remove(c, p, use.id);
            benchmark::DoNotOptimize(c.fx->motionFx.size());
        }
    });
}

} // namespace

BENCHMARK(BM_AllEffectsOnAndOff)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
