// Time of built-in script tools on one 1080p frame, one thread.
#include "editor/render/scripttools.h"

#include "bench/support/benchmedia.h"
#include "editor/model/editorcontext.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace editor;

namespace {

// The benchmark's own services: built-in scripts only.
editor::EditorContext &context()
{
    static editor::EditorContext c;
    return c;
}

QImage frame1080()
{
    return benchsupport::channelPatternPicture();
}

// Finds the tool by its id, gathers the preset value of each parameter, then runs it on the same
// picture at moving times. An unknown id marks this one benchmark as failed and the rest still
// run.
void scriptTool(benchmark::State &state, const char *id)
{
    const int tool = scriptToolIndex(context(), QString::fromLatin1(id));
    if (tool < 0) {
        state.SkipWithError("no such tool");
        return;
    }
    QList<double> values;
    // Kept in the order of the tool's parameters, since the call below passes bare numbers and a
    // count, without names.
    for (const ScriptParam &p : scriptTools(context()).tools.at(tool).params)
        values.append(p.value);
    const QImage source = frame1080();
    // Moves on 0.04 s a call, one frame at 25 fps, and returns to 0.3 once past 9.5, so the cost
    // is averaged over many moments and not taken from a single one.
    double seconds = 0.3;
    for (auto _ : state) {
        QImage picture = source; // each call starts from the decoded frame, as in the renderer
        runScriptTool(context(), tool, picture, values.constData(), int(values.size()), seconds, 10.0, 1.0, 7, nullptr);
        benchmark::DoNotOptimize(picture.constBits());
        seconds += 0.04;
        if (seconds > 9.5)
            seconds = 0.3;
    }
}

} // namespace

// The second argument only names the result; the string is the id that is looked up.
BENCHMARK_CAPTURE(scriptTool, bounce, "bounce")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptTool, fadeIn, "fadeIn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptTool, snow, "snow")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptTool, progressBar, "progressBar")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptTool, counter, "counter")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptTool, slowZoomIn, "slowZoomIn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptTool, vignetteBreathe, "vignetteBreathe")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptTool, kineticTitle, "kineticTitle")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scriptTool, shatter, "shatter")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must be set before the application object is made, because Qt picks its platform plugin
    // there; offscreen lets this run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // text needs the font system
    // Called ahead of the benchmarks so that any work done on a first call stays out of their
    // times.
    scriptTools(context());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
