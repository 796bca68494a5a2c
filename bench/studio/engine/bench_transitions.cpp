// What one 1080p frame of every transition style costs, flat and 3D.
#include "studio/engine/transitionlibrary.h"

#include "bench/support/benchmedia.h"

#include <benchmark/benchmark.h>

namespace {

QImage picture(QColor a, QColor b)
{
    return benchsupport::gradientPicture(a, b);
}

void BM_TransitionStyle(benchmark::State &state)
{
    // The two pictures are static, so they are painted once for all 126 styles and stay outside
    // the timed loop.
    static const QImage a = picture(Qt::red, Qt::yellow);
    static const QImage b = picture(Qt::blue, Qt::cyan);
    QImage out(a.size(), a.format());
    const int style = int(state.range(0));
    double t = 0.1;
    for (auto _ : state) {
        TransitionLibrary::renderTransition(style, out, a, b, t);
        // Progress climbs in tenths and wraps, so the mean covers early and late stages of the
        // transition.
        t = t >= 0.9 ? 0.1 : t + 0.1;
    }
    const TransitionStyle &s = transitionRegistry().at(style);
    state.SetLabel(std::string(s.is3D ? "3D " : "flat ") + s.family + " / " + s.name);
}

} // namespace

// Both ends count, so the registry must hold at least 126 entries.
BENCHMARK(BM_TransitionStyle)->DenseRange(0, 125)->Unit(benchmark::kMillisecond);
