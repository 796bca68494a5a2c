// The hardware page's refill: the guide made and matched against 200
// present devices, and the whole tree rebuilt by the control window (GUI
// thread time per refill; the goal is at most 40 ms with 200 devices).
#include "bench/support/benchsupport.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/control/hardwareguide.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int kDevices = 200;

QList<HardwareDevice> presentDevices()
{
    QList<HardwareDevice> devices;
    for (int i = 0; i < kDevices; ++i) {
        // Mostly unknown hubs and controllers, with a webcam and a MIDI box now and then.
        const QString name = i % 20 == 0 ? QStringLiteral("HD Pro Webcam C920 #%1").arg(i)
            : i % 20 == 1                ? QStringLiteral("nanoKONTROL2 %1").arg(i)
                                         : QStringLiteral("USB Root Hub %1").arg(i);
        devices.append({name, QStringLiteral("USB\\VID_%1&PID_%2").arg(0x1000 + i, 4, 16).arg(i, 4, 16).toUpper()});
    }
    return devices;
}

void BM_GuideMatch200(benchmark::State &state)
{
    const QList<HardwareDevice> devices = presentDevices();
    qsizetype found = 0;
    for (auto _ : state) {
        QList<HardwareEntry> entries = HardwareGuide::fill();
        HardwareGuide::match(entries, devices);
        found =
            std::count_if(entries.begin(), entries.end(), [](const HardwareEntry &e) { return !e.found.isEmpty(); });
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = double(HardwareGuide::fill().size());
    state.counters["found"] = double(found);
}
BENCHMARK(BM_GuideMatch200)->Unit(benchmark::kMillisecond);

void BM_HardwarePageRefill(benchmark::State &state)
{
    ControlWindow window(nullptr);
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("hardware"));
    QApplication::processEvents(); // the first fill
    tree->setCurrentItem(tree->topLevelItem(4)->child(3));
    for (auto _ : state)
        window.fillHardwareGuide(); // this computer's devices, the links' states, the tree
    state.counters["groups"] = tree->topLevelItemCount();
}
BENCHMARK(BM_HardwarePageRefill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
