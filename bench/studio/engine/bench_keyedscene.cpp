// Eight live 1080p layers shown at quarter size over a chroma-keyed
// full-frame camera in front of a live background, composed by the studio's
// compositor and by the equivalent FFmpeg filter graph (chromakey, the eight
// scalings and nine overlays, all in yuv420p, the graph's own threads) from
// the same pictures, side by side in one run. The FFmpeg figure carries the
// difference of its picture from the compositor's.
#include "bench/studio/engine/benchscenes.h"
#include "common/avholders.h"
#include "studio/engine/compositor.h"
#include "studio/sources/sourceids.h"

#include <QHash>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cmath>

namespace {

using benchscenes::kCanvas;
using benchscenes::layer;

constexpr int kLayers = 8;
constexpr int kLiveKind = 4;
const QColor kKeyColor(0, 177, 64);
const QString kKeyText = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");
// FFmpeg's key with the same effect on these pictures: the screen goes, the subject stays.
const char *const kFfmpegKey = "chromakey=color=0x00b140:similarity=0.12:blend=0.0";

// Where layer i goes: two rows of four quarter-size pictures.
QRectF layerRect(int i)
{
    return QRectF(0.25 * (i % 4), i < 4 ? 0.0 : 0.75, 0.25, 0.25);
}

QRect layerPixels(int i)
{
    const QRectF r = layerRect(i);
    return QRect(int(r.x() * kCanvas.width()), int(r.y() * kCanvas.height()), int(r.width() * kCanvas.width()),
                 int(r.height() * kCanvas.height()));
}

// Smooth pictures (gradients and large shapes), so that the two ways of
// scaling give the same picture within rounding.
QImage layerPicture(int i)
{
    QImage f(kCanvas, QImage::Format_RGB32);
    QPainter p(&f);
    QLinearGradient g(0, 0, kCanvas.width(), kCanvas.height());
    g.setColorAt(0, QColor::fromHsv(i * 40 % 360, 180, 230));
    g.setColorAt(1, QColor::fromHsv((i * 40 + 120) % 360, 200, 90));
    p.fillRect(f.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRect(600, 300, 720, 480));
    return f;
}

QImage backgroundPicture()
{
    QImage f(kCanvas, QImage::Format_RGB32);
    QPainter p(&f);
    QLinearGradient g(0, 0, 0, kCanvas.height());
    g.setColorAt(0, QColor(30, 40, 90));
    g.setColorAt(1, QColor(120, 60, 40));
    p.fillRect(f.rect(), g);
    return f;
}

QImage cameraPicture()
{
    QImage f(kCanvas, QImage::Format_RGB32);
    f.fill(kKeyColor);
    QPainter p(&f);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 150, 120));
    p.drawRect(QRect(704, 160, 512, 920));
    p.fillRect(QRect(96, 896, 400, 96), QColor(220, 220, 40));
    return f;
}

struct Pictures {
    QImage background = backgroundPicture();
    QImage camera = cameraPicture();
    QList<QImage> layers;

    Pictures()
    {
        for (int i = 0; i < kLayers; ++i)
            layers.append(layerPicture(i));
    }
};

const Pictures &pictures()
{
    static const Pictures p;
    return p;
}

Scene keyedScene()
{
    Scene scene;
    scene.id = 1;
    Source back = layer(1, kLiveKind, QRectF(0, 0, 1, 1));
    back.path = QStringLiteral("back");
    Source cam = layer(2, kLiveKind, QRectF(0, 0, 1, 1));
    cam.path = QStringLiteral("cam");
    cam.text = kKeyText;
    scene.sources = {back, cam};
    for (int i = 0; i < kLayers; ++i) {
        Source s = layer(10 + i, kLiveKind, layerRect(i));
        s.path = QStringLiteral("layer%1").arg(i);
        scene.sources.append(s);
    }
    return scene;
}

// A compositor fed the pictures, a different frame (another cache key) each
// time a source is asked, as a live source's is; the frames are made before,
// as a capture makes them, so that copying them is not counted.
struct Rig {
    static constexpr int kFramesPerSource = 2;

    Compositor compositor {nullptr};
    QHash<QString, QList<QImage>> feed;
    QHash<QString, int> next;

    Rig()
    {
        const Scene scene = keyedScene();
        const Pictures &p = pictures();
        for (const Source &s : scene.sources) {
            const QString id = sourceCaptureId(s);
            QImage picture = s.path == QLatin1String("back") ? p.background
                : s.path == QLatin1String("cam")             ? p.camera
                                                             : p.layers.at(s.path.mid(5).toInt());
            QList<QImage> frames;
            for (int i = 0; i < kFramesPerSource; ++i) {
                picture.detach();
                frames.append(picture);
                picture = QImage(picture);
            }
            feed.insert(id, frames);
        }
        compositor.setPictureFeed([this](const QString &id) {
            const QList<QImage> frames = feed.value(id);
            if (frames.isEmpty())
                return QImage();
            int &n = next[id];
            return frames.at(n++ % frames.size());
        });
        compositor.setScene(scene);
    }
};

// ---------------------------------------------------------------- FFmpeg

struct GraphFree {
    void operator()(AVFilterGraph *g) const { avfilter_graph_free(&g); }
};
struct InOutFree {
    void operator()(AVFilterInOut *io) const { avfilter_inout_free(&io); }
};

av::Frame yuvFrame(const QImage &picture, QSize size = QSize())
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    av::Frame f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = size.isValid() ? size.width() : rgb.width();
    f->height = size.isValid() ? size.height() : rgb.height();
    av_frame_get_buffer(f.get(), 32);
    av::Sws sws(sws_getContext(rgb.width(), rgb.height(), AV_PIX_FMT_BGRA, f->width, f->height, AV_PIX_FMT_YUV420P,
                               SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    const uint8_t *src[] = {rgb.constBits()};
    const int stride[] = {int(rgb.bytesPerLine())};
    sws_scale(sws.get(), src, stride, 0, rgb.height(), f->data, f->linesize);
    return f;
}

QImage rgbPicture(const AVFrame *f)
{
    QImage out(f->width, f->height, QImage::Format_RGB32);
    av::Sws sws(sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width, f->height, AV_PIX_FMT_BGRA,
                               SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    uint8_t *dst[] = {out.bits()};
    const int stride[] = {int(out.bytesPerLine())};
    sws_scale(sws.get(), f->data, f->linesize, 0, f->height, dst, stride);
    return out;
}

// The scene as one filter graph. With `scaled` the layers come in at the size
// they are shown (scaled once beforehand), so the graph is only the key and
// the nine overlays.
class KeyedGraph {
public:
    KeyedGraph(int threads, bool scaled)
    {
        const Pictures &p = pictures();
        m_frames.push_back(yuvFrame(p.background));
        m_frames.push_back(yuvFrame(p.camera));
        for (int i = 0; i < kLayers; ++i)
            m_frames.push_back(yuvFrame(p.layers.at(i), scaled ? layerPixels(i).size() : QSize()));
        m_output.reset(av_frame_alloc());

        QString description = QStringLiteral("[cam]%1[keyed];[back][keyed]overlay=0:0:format=yuv420[o0];")
                                  .arg(QLatin1String(kFfmpegKey));
        for (int i = 0; i < kLayers; ++i) {
            const QRect r = layerPixels(i);
            if (scaled)
                description += QStringLiteral("[l%1]null[s%1];").arg(i);
            else
                description += QStringLiteral("[l%1]scale=%2:%3:flags=bilinear[s%1];").arg(i).arg(r.width()).arg(r.height());
            description += QStringLiteral("[o%1][s%1]overlay=%2:%3:format=yuv420").arg(i).arg(r.x()).arg(r.y());
            if (i + 1 < kLayers)
                description += QStringLiteral("[o%1];").arg(i + 1);
        }
        m_graph.reset(avfilter_graph_alloc());
        m_graph->nb_threads = threads;
        AVFilterInOut *inputs = nullptr;
        AVFilterInOut *outputs = nullptr;
        if (avfilter_graph_parse2(m_graph.get(), description.toLatin1().constData(), &inputs, &outputs) < 0)
            return;
        std::unique_ptr<AVFilterInOut, InOutFree> in(inputs), out(outputs);
        for (AVFilterInOut *io = in.get(); io; io = io->next) {
            const QByteArray name(io->name);
            const int index = name == "back" ? 0 : name == "cam" ? 1 : 2 + name.mid(1).toInt();
            const AVFrame *frame = m_frames[size_t(index)].get();
            const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/25:pixel_aspect=1/1")
                                        .arg(frame->width)
                                        .arg(frame->height)
                                        .arg(int(AV_PIX_FMT_YUV420P))
                                        .toLatin1();
            AVFilterContext *source = nullptr;
            if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), io->name, args.constData(),
                                             nullptr, m_graph.get())
                    < 0
                || avfilter_link(source, 0, io->filter_ctx, io->pad_idx) < 0)
                return;
            m_sources.push_back({source, index});
        }
        if (!out || avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                                 nullptr, m_graph.get())
                        < 0
            || avfilter_link(out->filter_ctx, out->pad_idx, m_sink, 0) < 0
            || avfilter_graph_config(m_graph.get(), nullptr) < 0) {
            m_sink = nullptr;
            return;
        }
        m_ok = true;
    }

    bool ok() const { return m_ok; }

    // Hands in one frame of every source and takes the composed frame
    // (the graph's first output may need the second frame).
    bool runOnce()
    {
        for (const auto &[source, index] : m_sources) {
            AVFrame *f = m_frames[size_t(index)].get();
            f->pts = m_pts;
            if (av_buffersrc_write_frame(source, f) < 0)
                return false;
        }
        ++m_pts;
        av_frame_unref(m_output.get());
        const int got = av_buffersink_get_frame(m_sink, m_output.get());
        return got >= 0 || got == AVERROR(EAGAIN);
    }

    const AVFrame *output() const { return m_output->data[0] ? m_output.get() : nullptr; }

private:
    std::unique_ptr<AVFilterGraph, GraphFree> m_graph;
    std::vector<av::Frame> m_frames;
    std::vector<std::pair<AVFilterContext *, int>> m_sources;
    AVFilterContext *m_sink = nullptr;
    av::Frame m_output;
    int64_t m_pts = 0;
    bool m_ok = false;
};

// Mean absolute difference per channel value, the largest, and the share
// of values within 3 of each other.
void difference(const QImage &a, const QImage &b, double *mean, int *largest, double *close)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int top = 0;
    qint64 near = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d[3] = {std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col]))};
            for (int v : d) {
                sum += v;
                top = std::max(top, v);
                near += v <= 3 ? 1 : 0;
            }
        }
    }
    *mean = sum / (3.0 * x.width() * x.height());
    *largest = top;
    *close = double(near) / (3.0 * x.width() * x.height());
}

void BM_KeyedSceneCompositor(benchmark::State &state)
{
    Rig rig;
    qint64 t = 0;
    for (auto _ : state) {
        QImage picture = rig.compositor.render(kCanvas, t);
        benchmark::DoNotOptimize(picture.constBits());
        t += 40;
    }
}

void BM_KeyedSceneFfmpeg(benchmark::State &state)
{
    KeyedGraph graph(int(state.range(0)), state.range(1) != 0);
    if (!graph.ok()) {
        state.SkipWithError("the graph does not build");
        return;
    }
    state.SetLabel(state.range(1) ? "layers given at quarter size" : "graph scales the layers");
    for (auto _ : state) {
        if (!graph.runOnce()) {
            state.SkipWithError("the graph failed");
            return;
        }
    }
    if (const AVFrame *out = graph.output()) {
        Rig rig;
        const QImage ours = rig.compositor.render(kCanvas, 0);
        double mean = 0;
        int largest = 0;
        double close = 0;
        difference(ours, rgbPicture(out), &mean, &largest, &close);
        state.counters["meanDiff"] = mean;
        state.counters["maxDiff"] = largest;
        state.counters["within3"] = close;
    }
}

// Both on the same frames in turn; the figure asked for is the ratio.
void BM_KeyedSceneRatio(benchmark::State &state)
{
    Rig rig;
    KeyedGraph graph(int(state.range(0)), state.range(1) != 0);
    if (!graph.ok()) {
        state.SkipWithError("the graph does not build");
        return;
    }
    state.SetLabel(state.range(1) ? "layers given at quarter size" : "graph scales the layers");
    using Clock = std::chrono::steady_clock;
    double ours = 0;
    double theirs = 0;
    qint64 t = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        QImage picture = rig.compositor.render(kCanvas, t);
        benchmark::DoNotOptimize(picture.constBits());
        const auto b = Clock::now();
        if (!graph.runOnce()) {
            state.SkipWithError("the graph failed");
            return;
        }
        const auto c = Clock::now();
        ours += std::chrono::duration<double, std::milli>(b - a).count();
        theirs += std::chrono::duration<double, std::milli>(c - b).count();
        state.SetIterationTime(std::chrono::duration<double>(c - a).count());
        t += 40;
    }
    const double n = double(state.iterations());
    state.counters["compositorMs"] = ours / n;
    state.counters["ffmpegMs"] = theirs / n;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

} // namespace

BENCHMARK(BM_KeyedSceneRatio)->Args({8, 0})->Args({8, 1})->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_KeyedSceneCompositor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyedSceneFfmpeg)->Args({8, 0})->Args({8, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
