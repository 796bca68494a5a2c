// Frame times of the full-picture and corner GFX designs at 1080p, per type,
// over ten seconds on air: timers, countdown screens, video effects, intros,
// next video and donations.
#include "studio/graphics/gfx/gfxcatalogue.h"
#include "studio/graphics/gfx/gfxitem.h"
#include "studio/graphics/gfx/gfxrenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

const QSize kCanvas(1920, 1080);
// Frame 299, the last of the 300, falls at about 9967 ms.
constexpr double kFrameMs = 1000.0 / 30;
constexpr int kFrames = 300;

// A run of consecutive type numbers sharing the same limits in milliseconds: 1700 with a count of
// 35 covers 1700 to 1734, and countdown begins at 1735. The ranges must not overlap, or a type
// would be registered twice.
struct Family
{
    const char *name;
    int first;
    int count;
    double medianLimit;
    double p99Limit;
};

// Corner clocks and donations are small; the others cover the picture.
const Family kFamilies[] = {
    {"timer", 1700, 35, 2, 3}, {"countdown", 1735, 5, 6, 9},  {"effect", 1000, 55, 6, 9},
    {"intro", 1100, 35, 6, 9}, {"nextvideo", 1900, 20, 6, 9}, {"donation", 2000, 20, 2, 3},
};

void drawType(benchmark::State &state, int type, double medianLimit, double p99Limit)
{
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    // The background is filled once, outside the timing, so each frame is painted over what the
    // frames before it left.
    frame.fill(QColor(30, 60, 90));
    const GfxItem item = GfxItem::defaults(type);
    std::vector<double> ms;
    ms.reserve(kFrames);
    int n = 0;
    for (auto _ : state) {
        // The remainder keeps the moment within the ten seconds. With exactly kFrames iterations,
        // each moment is drawn once.
        const double t = (n++ % kFrames) * kFrameMs;
        const auto start = std::chrono::steady_clock::now();
        QPainter p(&frame);
        renderGfx(item, p, QRectF(QPointF(0, 0), QSizeF(kCanvas)), t, -1, 0.05, 0.93);
        // The painter is ended before the clock is read, so finishing the drawing counts as part
        // of the frame.
        p.end();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["limit_median_ms"] = medianLimit;
    state.counters["limit_p99_ms"] = p99Limit;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (const Family &f : kFamilies)
        for (int type = f.first; type < f.first + f.count; ++type) {
            // Names such as timer/1700/... let the library's filter option pick out a whole family
            // or a single type.
            const std::string name =
                std::string(f.name) + "/" + std::to_string(type) + "/" + gfxExtendedName(type).toStdString();
            // Registration happens at run time because there is one benchmark for each type, and
            // it has to come before the run call below. The type and its limits are stored with it
            // and handed to drawType.
            benchmark::RegisterBenchmark(name.c_str(), drawType, type, f.medianLimit, f.p99Limit)
                ->Iterations(kFrames)
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
