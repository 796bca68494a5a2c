// The sound windows' share of the main window's 50 ms meter tick: 64 strip
// meters fed and repainted, and one level tick of the automatic director and
// of the surround window.
#include "bench/support/benchsupport.h"
#include "studio/audio/audiocapture.h"
#include "studio/ui/automation/directorwindow.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/consolemeter.h"
#include "studio/ui/sound/surroundwindow.h"

#include <QApplication>
#include <QEvent>

#include <atomic>
#include <cmath>
#include <new>

namespace {

// Three benchmarks drive the mixer panel, the director and the surround window through their level
// calls, with made-up levels that vary with a running counter. The replaced operator new below
// adds to this total for the whole program, and the meter benchmark reads it before and after
// feeding the strips, so the difference gives the heap calls of that stretch. An event filter
// counts layout requests alongside. main picks the offscreen platform and creates the application
// before a benchmark can build a widget.
std::atomic<long> g_allocations{0};

// Counts the layout requests a widget tree posts while the tick runs.
class LayoutCounter : public QObject
{
public:
    long count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            ++count;
        // False passes the event on, so the widgets still do the layout being counted.
        return false;
    }
};

void BM_MeterTick64(benchmark::State &state)
{
    AudioMixerPanel panel;
    QList<MixerChannel> channels;
    for (int i = 0; i < 63; ++i)
        channels.append({QStringLiteral("input:%1").arg(i), QStringLiteral("Input %1").arg(i)});
    channels.append({QStringLiteral("master"), QStringLiteral("Master")});
    panel.setChannels(channels);
    panel.resize(1900, 420);
    panel.show();
    QApplication::processEvents();
    const QStringList keys = panel.meterKeys();
    LayoutCounter layouts;
    for (QWidget *w : panel.findChildren<QWidget *>())
        w->installEventFilter(&layouts);
    long feedAllocations = 0;
    // Advances only for Arg 0, where the level moves between 0 and 1: 0.5 at n = 0, about 0.68 at
    // n = 1.
    int n = 0;
    benchsupport::medianOfRuns(state, 1.5, [&] {
        // Arg 1: a steady level, which changes no lamp and so repaints nothing.
        const float v = state.range(0) ? 0.5f : 0.5f + 0.5f * float(std::sin(n++ * 0.37));
        const long before = g_allocations.load();
        for (const QString &key : keys)
            panel.showLevel(key, v, v * 0.7f);
        // Taken before processEvents, so allocations made while painting stay out of the figure.
        feedAllocations += g_allocations.load() - before;
        QApplication::processEvents(); // paints the dirty meters
    });
    state.SetLabel(state.range(0) ? "steady level" : "moving level");
    state.counters["meters"] = double(keys.size());
    state.counters["feed_allocs_per_tick"] = double(feedAllocations) / double(state.iterations());
    state.counters["layout_requests"] = double(layouts.count);
}

void BM_DirectorTick(benchmark::State &state)
{
    DirectorWindow director(nullptr);
    QList<DirectorRule> rules;
    QHash<QString, float> levels;
    for (int i = 0; i < 8; ++i) {
        DirectorRule r;
        r.channel = QStringLiteral("input:%1").arg(i);
        r.scene = i + 1;
        rules.append(r);
        levels.insert(r.channel, 0.01f * float(i));
    }
    director.setRules(rules);
    director.setWideScene(99);
    director.programScene = [] { return qint64(1); };
    director.setMode(DirectorWindow::Auto);
    int n = 0;
    benchsupport::medianOfRuns(state, 0.2, [&] {
        // Input 3 is silent for ticks 0 to 39 and at 0.5 for 40 to 79, then over again. The other
        // inputs hold 0.00 to 0.07, so the loudest channel changes between input 7 and input 3.
        levels[QStringLiteral("input:3")] = (n++ / 40) % 2 ? 0.5f : 0.0f;
        director.takeLevels(levels);
    });
}

void BM_SurroundTick(benchmark::State &state)
{
    AudioCapture audio;
    audio.setFreeRunning(false);
    // Built after the AudioCapture it points to, so it is destroyed first.
    SurroundWindow window(nullptr, &audio);
    window.setFormat(8);
    window.show();
    QApplication::processEvents();
    float levels[8] = {};
    int n = 0;
    benchsupport::medianOfRuns(state, 0.2, [&] {
        for (int i = 0; i < 8; ++i)
            levels[i] = 0.5f + 0.4f * float(std::sin(n * 0.21 + i));
        ++n;
        window.takeLevels(levels);
        QApplication::processEvents();
    });
}

} // namespace

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for exhaustion, so an empty request takes
    // one byte.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

BENCHMARK(BM_MeterTick64)->Arg(0)->Arg(1)->Iterations(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectorTick)->Iterations(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SurroundTick)->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Qt reads the platform name when the application is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
