// The programme's picture at the sizes a show runs at, composed by the
// studio's compositor and by the equivalent FFmpeg filter graph (yuv420p, the
// graph's own threads) from the same pictures, side by side in one run:
// - at 2160p, eight live 1080p pictures drawn at 960x540 over a chroma-keyed
//   full-frame camera in front of a live background (hsvkey on the camera,
//   the eight scalings, nine overlays);
// - at 1080p, four live 1080p pictures in picture over a live camera.
// Beside them a plain copy of as many bytes as the compositor moves for each
// scene, on the same cores, so that its time can be read against the
// memory's speed.
#include "bench/studio/engine/benchscenes.h"
#include "bench/support/filterpeer.h"
#include "common/bands.h"
#include "studio/engine/compositor.h"
#include "studio/engine/layerbands.h"
#include "studio/sources/sourceids.h"

#include <QHash>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using benchscenes::layer;

constexpr int kLiveKind = 4;
const QSize kUhd(3840, 2160);
const QSize kHd(1920, 1080);
const QColor kKeyColor(0, 177, 64);
const QString kKeyText = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");
// FFmpeg's HSV key with the same effect on these pictures.
const char *const kFfmpegKey = "hsvkey=hue=142:sat=0.7:val=0.4:similarity=0.2:blend=0";

enum class Layout { KeyedUhd, PictureInPicture };

// One source of a scene: what it shows, where, and whether it is keyed.
struct Item
{
    QString name;
    QImage picture;
    QRectF rect;
    bool keyed = false;
};

QImage gradientPicture(QSize size, int i)
{
    QImage f(size, QImage::Format_RGB32);
    QPainter p(&f);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(i * 40 % 360, 180, 230));
    g.setColorAt(1, QColor::fromHsv((i * 40 + 120) % 360, 200, 90));
    p.fillRect(f.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRect(size.width() * 5 / 16, size.height() * 5 / 18, size.width() * 3 / 8, size.height() * 4 / 9));
    return f;
}

QImage backgroundPicture(QSize size)
{
    QImage f(size, QImage::Format_RGB32);
    QPainter p(&f);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(30, 40, 90));
    g.setColorAt(1, QColor(120, 60, 40));
    p.fillRect(f.rect(), g);
    return f;
}

QImage cameraPicture(QSize size)
{
    QImage f(size, QImage::Format_RGB32);
    f.fill(kKeyColor);
    QPainter p(&f);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 150, 120));
    p.drawRect(QRect(size.width() * 11 / 30, size.height() / 7, size.width() * 4 / 15, size.height() * 23 / 27));
    p.fillRect(QRect(size.width() / 20, size.height() * 5 / 6, size.width() * 5 / 24, size.height() * 4 / 45),
               QColor(220, 220, 40));
    return f;
}

QSize canvasOf(Layout layout)
{
    return layout == Layout::KeyedUhd ? kUhd : kHd;
}

// The scene's sources bottom first, made once per layout.
const QList<Item> &itemsOf(Layout layout)
{
    static const QList<Item> keyed = [] {
        QList<Item> list = {{QStringLiteral("back"), backgroundPicture(kUhd), QRectF(0, 0, 1, 1)},
                            {QStringLiteral("cam"), cameraPicture(kUhd), QRectF(0, 0, 1, 1), true}};
        for (int i = 0; i < 8; ++i)
            list.append({QStringLiteral("layer%1").arg(i), gradientPicture(kHd, i),
                         QRectF(0.25 * (i % 4), i < 4 ? 0.0 : 0.75, 0.25, 0.25)});
        return list;
    }();
    static const QList<Item> pip = [] {
        QList<Item> list = {{QStringLiteral("back"), backgroundPicture(kHd), QRectF(0, 0, 1, 1)}};
        for (int i = 0; i < 4; ++i)
            list.append(
                {QStringLiteral("pip%1").arg(i), gradientPicture(kHd, i), QRectF(0.02 + 0.24 * i, 0.05, 0.22, 0.22)});
        return list;
    }();
    return layout == Layout::KeyedUhd ? keyed : pip;
}

Scene sceneOf(Layout layout)
{
    Scene scene;
    scene.id = 1;
    const QList<Item> &items = itemsOf(layout);
    for (int i = 0; i < items.size(); ++i) {
        Source s = layer(1 + i, kLiveKind, items.at(i).rect);
        s.path = items.at(i).name;
        if (items.at(i).keyed)
            s.text = kKeyText;
        scene.sources.append(s);
    }
    return scene;
}

// Where the compositor puts a picture: fitted into its layer's rectangle.
QRect placeOf(const Item &item, QSize canvas)
{
    const QRect rect = layerRect(item.rect, canvas);
    const QSizeF fitted = QSizeF(item.picture.size()).scaled(QSizeF(rect.size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(QRectF(rect).center());
    return target.toRect();
}

// A compositor fed the pictures, a different frame (another cache key) each
// time a source is asked, as a live source's is; the frames are made before,
// as a capture makes them, so that copying them is not counted.
struct Rig
{
    Compositor compositor{nullptr};
    QHash<QString, QList<QImage>> feed;
    QHash<QString, int> next;

    explicit Rig(Layout layout)
    {
        const Scene scene = sceneOf(layout);
        const QList<Item> &items = itemsOf(layout);
        for (int i = 0; i < items.size(); ++i) {
            QImage picture = items.at(i).picture;
            QList<QImage> frames;
            for (int k = 0; k < 2; ++k) {
                picture.detach();
                frames.append(picture);
                picture = QImage(picture);
            }
            feed.insert(sourceCaptureId(scene.sources.at(i)), frames);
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

// The scene as one filter graph: the key on keyed sources, each picture
// scaled to its place, one overlay per source on the first.
class Graph
{
public:
    Graph(Layout layout, int threads)
        : m_peer(inputs(layout), description(layout), threads)
    {
        for (const Item &item : itemsOf(layout))
            m_frames.push_back(benchpeer::pictureFrame(item.picture, AV_PIX_FMT_YUV420P));
        for (const av::Frame &f : m_frames)
            m_next.push_back(f.get());
    }

    bool ok() const { return m_peer.ok(); }
    QString why() const { return m_peer.why(); }
    bool runOnce() { return m_peer.run(m_next); }
    const AVFrame *output() const { return m_peer.output(); }

private:
    static std::vector<benchpeer::FilterPeer::Input> inputs(Layout layout)
    {
        std::vector<benchpeer::FilterPeer::Input> list;
        const QList<Item> &items = itemsOf(layout);
        for (int i = 0; i < items.size(); ++i)
            list.push_back({"i" + QByteArray::number(i), AV_PIX_FMT_YUV420P, items.at(i).picture.size(), 60});
        return list;
    }

    static QString description(Layout layout)
    {
        const QSize canvas = canvasOf(layout);
        const QList<Item> &items = itemsOf(layout);
        QString d;
        QString below = QStringLiteral("[i0]");
        for (int i = 1; i < items.size(); ++i) {
            const Item &item = items.at(i);
            const QRect place = placeOf(item, canvas);
            if (item.keyed)
                d += QStringLiteral("[i%1]%2[s%1];").arg(i).arg(QLatin1String(kFfmpegKey));
            else
                d += QStringLiteral("[i%1]scale=%2:%3:flags=bilinear[s%1];")
                         .arg(i)
                         .arg(place.width())
                         .arg(place.height());
            d += QStringLiteral("%1[s%2]overlay=%3:%4:format=yuv420").arg(below).arg(i).arg(place.x()).arg(place.y());
            if (i + 1 < items.size()) {
                below = QStringLiteral("[o%1]").arg(i);
                d += below + QLatin1Char(';');
            }
        }
        return d;
    }

    benchpeer::FilterPeer m_peer;
    std::vector<av::Frame> m_frames;
    std::vector<AVFrame *> m_next;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Both on the same frames in turn: the compositor's median and 99th
// percentile, FFmpeg's median, the ratio of the medians, and how far the
// two pictures are apart.
void BM_ProgrammeRatio(benchmark::State &state)
{
    const auto layout = Layout(state.range(0));
    Rig rig(layout);
    Graph graph(layout, 8);
    if (!graph.ok()) {
        state.SkipWithError(graph.why().toUtf8().constData());
        return;
    }
    const QSize canvas = canvasOf(layout);
    state.SetLabel(layout == Layout::KeyedUhd ? "2160p: 8 layers over a keyed camera" : "1080p: 4 pictures in picture");
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours;
    std::vector<double> theirs;
    qint64 t = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        QImage picture = rig.compositor.render(canvas, t);
        benchmark::DoNotOptimize(picture.constBits());
        const auto b = Clock::now();
        if (!graph.runOnce()) {
            state.SkipWithError("the graph failed");
            return;
        }
        const auto c = Clock::now();
        ours.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        theirs.push_back(std::chrono::duration<double, std::milli>(c - b).count());
        state.SetIterationTime(std::chrono::duration<double>(c - a).count());
        t += 16;
    }
    const double median = percentile(ours, 0.5);
    const double peer = percentile(theirs, 0.5);
    state.counters["compositorMs"] = median;
    state.counters["compositorP99Ms"] = percentile(ours, 0.99);
    state.counters["ffmpegMs"] = peer;
    state.counters["ratio"] = peer > 0 ? median / peer : 0;
    if (const AVFrame *out = graph.output()) {
        const benchscenes::Difference d =
            benchscenes::difference(rig.compositor.render(canvas, t), benchpeer::framePicture(out));
        state.counters["meanDiff"] = d.mean;
        state.counters["within3"] = d.close;
    }
}

qint64 frameBytes(Layout layout);

// The compositor alone: its median and 99th percentile over many frames, and
// the rate at which it moves the frame's bytes at the median, to be read
// against the plain copy's rate below.
void BM_ProgrammeCompositor(benchmark::State &state)
{
    const auto layout = Layout(state.range(0));
    Rig rig(layout);
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    qint64 t = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        QImage picture = rig.compositor.render(canvasOf(layout), t);
        benchmark::DoNotOptimize(picture.constBits());
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        t += 16;
    }
    const double median = percentile(times, 0.5);
    const qint64 bytes = frameBytes(layout);
    state.counters["medianMs"] = median;
    state.counters["p99Ms"] = percentile(times, 0.99);
    state.counters["frameMB"] = double(bytes) / 1e6;
    state.counters["GBps"] = median > 0 ? double(bytes) / median / 1e6 : 0;
}

// The bytes the compositor reads and writes for a frame of the scene, pass by
// pass as it draws it:
// - a keyed camera is scaled and keyed in one pass: the camera read, the
//   keyed picture written;
// - the layers from the bottom up to the first the bands cannot place go down
//   in one pass over the canvas: every canvas row written once, and of each
//   layer the picture rows that the canvas rows it shows in need, read once
//   (none under rows that opaque layers above it cover whole);
// - the layers above are painted: the picture rows their sampling reads (two
//   per canvas row) and their place on the canvas written (read as well
//   where the picture has alpha).
qint64 frameBytes(Layout layout)
{
    const QSize canvas = canvasOf(layout);
    const QList<Item> &items = itemsOf(layout);
    struct Drawn
    {
        QSize picture;
        QRect place;
        bool opaque = true;
        bool banded = true;
    };
    std::vector<Drawn> drawn;
    qint64 bytes = 4 * qint64(canvas.width()) * canvas.height();
    bool banded = true;
    for (const Item &item : items) {
        Drawn d;
        d.picture = item.picture.size();
        if (item.keyed) {
            d.picture = d.picture.scaled(layerRect(item.rect, canvas).size(), Qt::KeepAspectRatio)
                            .boundedTo(QSize(Compositor::kMaxKeyedWidth, Compositor::kMaxKeyedHeight));
            d.opaque = false;
            bytes += 4
                * (qint64(item.picture.width()) * item.picture.height()
                   + qint64(d.picture.width()) * d.picture.height());
        }
        d.place = placeOf(item, canvas);
        const QImage probe(d.picture, d.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        const QRectF target = QRectF(layerRect(item.rect, canvas));
        const QSizeF fitted = QSizeF(d.picture).scaled(target.size(), Qt::KeepAspectRatio);
        QRectF at(QPointF(0, 0), fitted);
        at.moveCenter(target.center());
        banded = banded && layerbands::fits(probe, at, canvas);
        d.banded = banded;
        drawn.push_back(d);
    }
    for (size_t k = 0; k < drawn.size(); ++k) {
        const Drawn &d = drawn[k];
        const qint64 rowBytes = 4 * qint64(d.picture.width());
        if (!d.banded) {
            bytes += std::min(2 * d.place.height(), d.picture.height()) * rowBytes;
            bytes += 4 * qint64(d.place.width()) * d.place.height() * (d.opaque ? 1 : 2);
            continue;
        }
        int shown = 0;
        for (int y = d.place.top(); y <= d.place.bottom(); ++y) {
            std::vector<std::pair<int, int>> spans;
            for (size_t j = k + 1; j < drawn.size(); ++j)
                if (drawn[j].banded && drawn[j].opaque && y >= drawn[j].place.top() && y <= drawn[j].place.bottom())
                    spans.emplace_back(drawn[j].place.left(), drawn[j].place.left() + drawn[j].place.width());
            std::sort(spans.begin(), spans.end());
            int reach = 0;
            for (const auto &[from, to] : spans)
                if (from <= reach)
                    reach = std::max(reach, to);
            shown += reach >= canvas.width() ? 0 : 1;
        }
        bytes += qint64(shown) * d.picture.height() / d.place.height() * rowBytes;
    }
    return bytes;
}

// A plain memcpy moving as many bytes (half read, half written) in bands on
// the compositor's threads; the counters give the bytes and the rate.
void BM_ProgrammeCopy(benchmark::State &state)
{
    const auto layout = Layout(state.range(0));
    const qint64 moved = frameBytes(layout);
    const size_t half = size_t(moved / 2);
    std::vector<unsigned char> from(half, 1);
    std::vector<unsigned char> to(half, 0);
    constexpr int kRows = 1024;
    const auto copy = [&] {
        bands::run(kRows, 0, [&](int first, int end) {
            const size_t a = half * size_t(first) / kRows;
            const size_t b = half * size_t(end) / kRows;
            std::memcpy(to.data() + a, from.data() + a, b - a);
        });
    };
    copy();
    for (auto _ : state) {
        copy();
        benchmark::DoNotOptimize(to.data());
    }
    state.SetLabel(layout == Layout::KeyedUhd ? "bytes of the 2160p keyed scene"
                                              : "bytes of the 1080p pictures in picture");
    state.counters["frameMB"] = double(moved) / 1e6;
    state.counters["GBps"] = benchmark::Counter(double(moved) / 1e9, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_ProgrammeRatio)
    ->Arg(int(Layout::KeyedUhd))
    ->Arg(int(Layout::PictureInPicture))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(8.0);
BENCHMARK(BM_ProgrammeCompositor)
    ->Arg(int(Layout::KeyedUhd))
    ->Arg(int(Layout::PictureInPicture))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK(BM_ProgrammeCopy)
    ->Arg(int(Layout::KeyedUhd))
    ->Arg(int(Layout::PictureInPicture))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
