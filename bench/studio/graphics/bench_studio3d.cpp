// One 3D studio request at 1080p (the marker fixture from (0,1.6,10), lens 35)
// drawn by the software rasteriser and by the graphics card's worker, with
// the marker pixel (1440,540) of each picture. The card needs an X display
// (llvmpipe under Xvfb); without one its benchmark says so and stops.
#include "bench/support/benchsupport.h"
#include "studio/graphics/studio3d/gpu.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/software.h"
#include "tests/support/mediafixtures.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace Studio3D;

constexpr QSize kSize(1920, 1080);
constexpr QPoint kMarker(1440, 540);

RenderRequest markerRequest()
{
    static QTemporaryDir dir;
    static const std::shared_ptr<const Model> model = [] {
        testsupport::write3DFixtures(dir.path());
        return loadModel(dir.filePath(QStringLiteral("marker.glb")), nullptr);
    }();
    RenderRequest r;
    r.model = model;
    r.size = kSize;
    if (!model)
        return r;
    Setup s;
    s.free = true;
    s.position = {0.0f, 1.6f, 10.0f};
    s.target = {0.0f, 1.6f, 0.0f};
    r.view = viewAt(*model, s, 1.0, 0.5, 0.5, double(kSize.width()) / kSize.height(), 0, 0);
    return r;
}

void marker(benchmark::State &state, const QImage &picture)
{
    if (picture.isNull())
        return;
    const QColor c = picture.pixelColor(kMarker);
    state.counters["marker_r"] = c.red();
    state.counters["marker_g"] = c.green();
    state.counters["marker_b"] = c.blue();
}

void BM_Studio3DSoftware(benchmark::State &state)
{
    const RenderRequest r = markerRequest();
    if (!r.model) {
        state.SkipWithError("the marker fixture did not load");
        return;
    }
    QImage out;
    std::vector<float> depth;
    benchsupport::medianOfRuns(state, 12, [&] {
        renderSoftware(*r.model, r.view.viewProjection.constData(), kSize, {}, out, depth);
    });
    marker(state, out);
}
BENCHMARK(BM_Studio3DSoftware)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

void BM_Studio3DGpu(benchmark::State &state)
{
    const RenderRequest r = markerRequest();
    QString why;
    if (!r.model || !gpuReady(&why)) {
        state.SkipWithError(qPrintable(QStringLiteral("no graphics card: %1").arg(why)));
        return;
    }
    renderOnGpu(r); // the first picture makes the context, programs and targets
    QImage out;
    benchsupport::medianOfRuns(state, 100, [&] { out = renderOnGpu(r); });
    marker(state, out);
}
BENCHMARK(BM_Studio3DGpu)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    int code = 0;
    {
        QGuiApplication app(argc, argv);
        startGpu();
        code = benchsupport::runBenchmarks(argc, argv);
        shutdownGpu();
    }
    return code;
}
