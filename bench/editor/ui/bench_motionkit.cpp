// The Motion Kit's preview tick with the Move page shown (every visible tile
// repainted), against 3 ms of GUI time; and one paint of the graph view of a
// 1000-key parameter 1600 pixels wide, against 8 ms.
#include "bench/support/benchsupport.h"
#include "editor/ui/library/motionkitwindow.h"
#include "editor/ui/panels/grapheditor.h"
#include "editor/ui/panels/graphview.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace editor;

namespace {

void BM_PreviewTick(benchmark::State &state)
{
    QTemporaryDir dir;
    Project project;
    MotionKitWindow::Hooks hooks;
    hooks.project = [&project] { return project; };
    hooks.commit = [](const Project &, const QString &, QString *) { return true; };
    hooks.selection = [] { return QSet<int32_t>(); };
    hooks.playhead = [] { return qint64(0); };
    hooks.settingsFile = dir.filePath(QStringLiteral("editor.ini"));
    MotionKitWindow kit(hooks);
    kit.setAttribute(Qt::WA_DeleteOnClose, false);
    kit.show();
    kit.setPage(0);
    QApplication::processEvents();
    benchsupport::medianOfRuns(state, 3.0, [&kit] {
        kit.previewTick();
        // The tick's own work and the repaint it asks for, as the event loop
        // delivers it: the tiles it touched, not the rest of the window.
        QCoreApplication::sendPostedEvents(&kit, QEvent::UpdateRequest);
    });
}

void BM_GraphViewPaint(benchmark::State &state)
{
    Project project;
    Clip c;
    c.id = project.takeId();
    c.track = project.trackIds(0).at(0);
    c.length = 10000;
    for (int i = 0; i < 1000; ++i) {
        Keyframe k;
        k.frame = i * 10;
        k.value = (i % 7) * 13.0;
        k.ease = i % 9;
        c.fx->params[Opacity].keys.append(k);
    }
    project.clips.append(c);
    GraphEditor graph;
    graph.resize(1600 + 58 + 12 + 12, 400);
    graph.show();
    graph.setProject(project, {c.id});
    graph.showKey(Opacity, 500, 0);
    QApplication::processEvents();
    QImage target(graph.graphView()->size(), QImage::Format_ARGB32_Premultiplied);
    benchsupport::medianOfRuns(state, 8.0, [&graph, &target] { graph.graphView()->render(&target); });
    state.counters["view_px"] = graph.graphView()->width();
}

} // namespace

BENCHMARK(BM_PreviewTick)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GraphViewPaint)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
