// Drawn virtual sets at 1080p: the static layer drawn cold, a frame of the
// set once it is cached (one thread), and the whole virtual-set scene
// (background set, keyed presenter, desk) through the compositor, beside an
// FFmpeg overlay of the same static picture on a moving video.
#include "bench/studio/engine/benchscenes.h"
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "studio/engine/compositor.h"
#include "studio/engine/virtualset.h"
#include "studio/sources/sourceids.h"

#include <QThreadPool>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

using benchscenes::kCanvas;
constexpr int kCameraKind = 4;

VirtualSet newsSet()
{
    VirtualSet set = VirtualSet::preset(0);
    set.studio = QStringLiteral("bench");
    return set;
}

QImage canvas()
{
    QImage picture(kCanvas, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    return picture;
}

// A set never drawn before: a new studio id is a new cache key.
void BM_StaticLayerCold(benchmark::State &state)
{
    QImage picture = canvas();
    benchsupport::medianOfRuns(state, 60, [&picture] {
        VirtualSet set = newsSet();
        set.studio = QUuid::createUuid().toString();
        set.beams = false;
        QPainter p(&picture);
        set.paint(&p, QRectF(QPointF(), QSizeF(kCanvas)), 0);
    });
}

// A frame of the set once its static layer is cached, on one thread: the
// picture handed over by reference (range 1 = 1), or painted into the
// caller's picture (one copy more).
void BM_SetFrameWarm(benchmark::State &state)
{
    VirtualSet set = newsSet();
    set.beams = state.range(0) != 0;
    const bool handed = state.range(1) != 0;
    state.SetLabel(std::string(set.beams ? "beams" : "no beams") + (handed ? ", handed over" : ", painted"));
    QImage picture = canvas();
    {
        QPainter p(&picture);
        set.paint(&p, QRectF(QPointF(), QSizeF(kCanvas)), 0); // fills the cache
    }
    qint64 t = 0;
    if (handed) {
        benchsupport::medianOfRuns(state, 2.5, [&] {
            const QImage frame = set.frame(kCanvas, t += 33);
            benchmark::DoNotOptimize(frame.constBits());
        });
        return;
    }
    benchsupport::medianOfRuns(state, 2.5, [&] {
        QPainter p(&picture);
        set.paint(&p, QRectF(QPointF(), QSizeF(kCanvas)), t += 33);
    });
}

// Background set, the presenter's keyed camera at its place, the desk in front.
void BM_VirtualSetScene(benchmark::State &state)
{
    const VirtualSet set = newsSet();
    Scene scene;
    scene.id = 1;
    Source back = benchscenes::layer(1, int(SourceKind::VirtualStudio), QRectF(0, 0, 1, 1));
    back.path = set.forLayer(0, 0).toJson();
    Source presenter = benchscenes::layer(2, kCameraKind, set.presenterRect(0));
    presenter.path = QStringLiteral("presenter");
    presenter.text = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");
    Source desk = benchscenes::layer(3, int(SourceKind::VirtualStudio), QRectF(0, 0, 1, 1));
    desk.path = set.forLayer(1, 0).toJson();
    scene.sources = {back, presenter, desk};

    const QList<QImage> camera = benchscenes::cameraFrames(4, true);
    Compositor compositor(nullptr);
    int n = 0;
    compositor.setPictureFeed([&camera, &n](const QString &) { return camera.at(n++ % camera.size()); });
    compositor.setScene(scene);
    compositor.render(kCanvas, 0);
    qint64 t = 0;
    benchsupport::medianOfRuns(state, 12, [&] {
        QImage picture = compositor.render(kCanvas, t += 33);
        benchmark::DoNotOptimize(picture.constBits());
    });
}

// [video][static] overlay: the moving video with the set's static layer over it.
void BM_FfmpegOverlayStatic(benchmark::State &state)
{
    QImage still(kCanvas, QImage::Format_ARGB32_Premultiplied);
    still.fill(Qt::transparent);
    {
        QPainter p(&still);
        newsSet().forLayer(1, 0).paint(&p, QRectF(QPointF(), QSizeF(kCanvas)), 0);
    }
    still = still.convertToFormat(QImage::Format_ARGB32);
    const QList<QImage> video = benchscenes::cameraFrames(8);

    const benchpeer::FilterPeer::Input videoInput {"v", AV_PIX_FMT_BGRA, kCanvas, 30};
    const benchpeer::FilterPeer::Input stillInput {"s", AV_PIX_FMT_BGRA, kCanvas, 30};
    benchpeer::FilterPeer graph({videoInput, stillInput}, QStringLiteral("[v][s]overlay=0:0:format=auto,format=bgra"),
                                int(state.range(0)));
    if (!graph.ok()) {
        state.SkipWithError(qPrintable(graph.why()));
        return;
    }
    std::vector<av::Frame> videoFrames;
    for (const QImage &picture : video)
        videoFrames.push_back(benchpeer::wrapPicture(picture));
    const av::Frame stillFrame = benchpeer::wrapPicture(still);
    AVFrame *next[2] = {nullptr, stillFrame.get()};
    size_t n = 0;
    benchsupport::medianOfRuns(state, 0, [&] {
        next[0] = videoFrames[n++ % videoFrames.size()].get();
        graph.run(next);
    });
}

} // namespace

BENCHMARK(BM_StaticLayerCold)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetFrameWarm)
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_VirtualSetScene)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegOverlayStatic)->Arg(8)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
