// Drawn virtual sets at 1080p: the static layer drawn cold, a frame of the
// set once it is cached (one thread), and the whole virtual-set scene
// (background set, keyed presenter, desk) through the compositor, beside an
// FFmpeg overlay of the same static picture on a moving video.
#include "bench/studio/engine/benchscenes.h"
#include "bench/support/benchsupport.h"
#include "common/avholders.h"
#include "studio/engine/compositor.h"
#include "studio/engine/virtualset.h"
#include "studio/sources/sourceids.h"

#include <QThreadPool>
#include <QUuid>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
}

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

void BM_SetFrameWarm(benchmark::State &state)
{
    VirtualSet set = newsSet();
    set.beams = state.range(0) != 0;
    state.SetLabel(set.beams ? "beams" : "no beams");
    QImage picture = canvas();
    {
        QPainter p(&picture);
        set.paint(&p, QRectF(QPointF(), QSizeF(kCanvas)), 0); // fills the cache
    }
    qint64 t = 0;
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

struct GraphFree
{
    void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); }
};
struct InOutFree
{
    void operator()(AVFilterInOut *io) const { avfilter_inout_free(&io); }
};

av::Frame bgraFrame(const QImage &picture, int64_t pts)
{
    av::Frame f(av_frame_alloc());
    f->format = AV_PIX_FMT_BGRA;
    f->width = picture.width();
    f->height = picture.height();
    f->pts = pts;
    av_frame_get_buffer(f.get(), 32);
    av_image_copy_plane(f->data[0], f->linesize[0], picture.constBits(), int(picture.bytesPerLine()),
                        picture.width() * 4, picture.height());
    return f;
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

    std::unique_ptr<AVFilterGraph, GraphFree> graph(avfilter_graph_alloc());
    graph->nb_threads = int(state.range(0));
    AVFilterInOut *inputs = nullptr;
    AVFilterInOut *outputs = nullptr;
    if (avfilter_graph_parse2(graph.get(), "[v][s]overlay=0:0:format=auto,format=bgra", &inputs, &outputs) < 0) {
        state.SkipWithError("the graph does not parse");
        return;
    }
    std::unique_ptr<AVFilterInOut, InOutFree> in(inputs), out(outputs);
    AVFilterContext *sources[2] = {nullptr, nullptr};
    int k = 0;
    const QByteArray args = QStringLiteral("video_size=1920x1080:pix_fmt=%1:time_base=1/30:pixel_aspect=1/1")
                                .arg(int(AV_PIX_FMT_BGRA))
                                .toLatin1();
    for (AVFilterInOut *io = in.get(); io && k < 2; io = io->next, ++k)
        if (avfilter_graph_create_filter(&sources[k], avfilter_get_by_name("buffer"), io->name, args.constData(),
                                         nullptr, graph.get())
                < 0
            || avfilter_link(sources[k], 0, io->filter_ctx, io->pad_idx) < 0) {
            state.SkipWithError("no source");
            return;
        }
    AVFilterContext *sink = nullptr;
    if (!out
        || avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph.get())
            < 0
        || avfilter_link(out->filter_ctx, out->pad_idx, sink, 0) < 0
        || avfilter_graph_config(graph.get(), nullptr) < 0) {
        state.SkipWithError("the graph does not build");
        return;
    }
    av::Frame result(av_frame_alloc());
    int64_t pts = 0;
    benchsupport::medianOfRuns(state, 0, [&] {
        av::Frame v = bgraFrame(video.at(int(pts % video.size())), pts);
        av::Frame s = bgraFrame(still, pts);
        ++pts;
        av_buffersrc_write_frame(sources[0], v.get());
        av_buffersrc_write_frame(sources[1], s.get());
        av_frame_unref(result.get());
        av_buffersink_get_frame(sink, result.get());
    });
}

} // namespace

BENCHMARK(BM_StaticLayerCold)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetFrameWarm)->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VirtualSetScene)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegOverlayStatic)->Arg(8)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();
