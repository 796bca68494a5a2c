// How long the whole editor window (docks, bars, menus and the command
// table) takes to be built and shown offscreen; the splash gives it 1.8 s.
#include "bench/support/benchsupport.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/shell/editorwindow.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

using namespace editor;

namespace {

void BM_BuildAndShowWindow(benchmark::State &state)
{
    qint64 totalNs = 0;
    qint64 worstNs = 0;
    qint64 rounds = 0;
    qsizetype commands = 0;
    for (auto _ : state) {
        testsupport::TempDataDir dir;
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<EditorWindow>(dir.path(), std::make_shared<EditorContext>());
        window->show();
        // Shown means exposed and painted once.
        while (!(window->windowHandle() && window->windowHandle()->isExposed()) && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        const qint64 ns = clock.nsecsElapsed();
        totalNs += ns;
        worstNs = std::max(worstNs, ns);
        commands = window->commandsArea()->commands().size();
        ++rounds;
        window.reset();
        QCoreApplication::processEvents();
    }
    state.counters["build_show_ms"] = double(totalNs) / double(rounds) / 1e6;
    state.counters["worst_ms"] = double(worstNs) / 1e6;
    state.counters["commands"] = double(commands);
    state.SetLabel("target: 1500 ms or less");
}

} // namespace

BENCHMARK(BM_BuildAndShowWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
