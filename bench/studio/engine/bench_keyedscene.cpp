// Eight live 1080p layers shown at quarter size over a chroma-keyed
// full-frame camera in front of a live background, composed by the studio's
// compositor and by the equivalent FFmpeg filter graph (chromakey, the eight
// scalings and nine overlays, all in yuv420p, the graph's own threads) from
// the same pictures, side by side in one run. The FFmpeg figure carries the
// difference of its picture from the compositor's.
#include "bench/studio/engine/benchscenes.h"
#include "bench/support/filterpeer.h"
#include "studio/engine/compositor.h"
#include "studio/sources/sourceids.h"

#include <QHash>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>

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

// The scene as one filter graph. With `scaled` the layers come in at the size
// they are shown (scaled once beforehand), so the graph is only the key and
// the nine overlays.
class KeyedGraph {
public:
    KeyedGraph(int threads, bool scaled)
        : m_peer(inputs(scaled), description(scaled), threads)
    {
        const Pictures &p = pictures();
        m_frames.push_back(benchpeer::pictureFrame(p.background, AV_PIX_FMT_YUV420P));
        m_frames.push_back(benchpeer::pictureFrame(p.camera, AV_PIX_FMT_YUV420P));
        for (int i = 0; i < kLayers; ++i)
            m_frames.push_back(benchpeer::pictureFrame(p.layers.at(i), AV_PIX_FMT_YUV420P,
                                                       scaled ? layerPixels(i).size() : QSize()));
        for (const av::Frame &f : m_frames)
            m_next.push_back(f.get());
    }

    bool ok() const { return m_peer.ok(); }

    // Hands in one frame of every source and takes the composed frame
    // (the graph's first output may need the second frame).
    bool runOnce() { return m_peer.run(m_next); }

    const AVFrame *output() const { return m_peer.output(); }

private:
    // The sources in the order of m_frames: background, camera, the layers.
    static std::vector<benchpeer::FilterPeer::Input> inputs(bool scaled)
    {
        std::vector<benchpeer::FilterPeer::Input> list = {{"back", AV_PIX_FMT_YUV420P, kCanvas},
                                                          {"cam", AV_PIX_FMT_YUV420P, kCanvas}};
        for (int i = 0; i < kLayers; ++i)
            list.push_back({"l" + QByteArray::number(i), AV_PIX_FMT_YUV420P, scaled ? layerPixels(i).size() : kCanvas});
        return list;
    }

    static QString description(bool scaled)
    {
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
        return description;
    }

    benchpeer::FilterPeer m_peer;
    std::vector<av::Frame> m_frames;
    std::vector<AVFrame *> m_next;
};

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
        const benchscenes::Difference d = benchscenes::difference(ours, benchpeer::framePicture(out));
        state.counters["meanDiff"] = d.mean;
        state.counters["maxDiff"] = d.largest;
        state.counters["within3"] = d.close;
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
