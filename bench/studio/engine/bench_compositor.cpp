// Frame times of the compositor's hot path at 1080p.
#include "bench/studio/engine/benchscenes.h"
#include "studio/engine/compositor.h"

#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using benchscenes::cameraFrames;
using benchscenes::kCanvas;
using benchscenes::layer;

// Camera-like pictures with some detail, made once; each frame takes the
// next so nothing downstream can reuse the previous frame's work.
struct Rig
{
    Compositor compositor{nullptr};
    QList<QImage> frames;
    // One counter serves every source, so two layers asking in turn get different frames; with
    // four frames the fifth request starts again at the first.
    int next = 0;
    QHash<QString, int> offsets;

    // The feed captures this, so a Rig has to stay where it was built; a copy or move would leave
    // the compositor asking the old object.
    explicit Rig(bool greenBack = false)
        : frames(cameraFrames(4, greenBack))
    {
        // Every capture id gets its own fresh frame each time it is asked for.
        compositor.setPictureFeed([this](const QString &) { return frames.at(next++ % frames.size()); });
    }
};

// Expects the scene to be set already. Scene time steps by a fixed 16 ms per iteration, about 60
// frames a second, so moving layers see the same times however long a render takes.
void runFrames(benchmark::State &state, Compositor &c)
{
    qint64 t = 0;
    for (auto _ : state) {
        QImage picture = c.render(kCanvas, t);
        // constBits() reads the pixels without detaching; bits() could add a deep copy of a shared
        // picture to the measured time.
        benchmark::DoNotOptimize(picture.constBits());
        t += 16;
    }
}

void BM_SingleCameraPassThrough(benchmark::State &state)
{
    Rig rig;
    Source cam = layer(1, 4, QRectF(0, 0, 1, 1));
    cam.path = QStringLiteral("cam");
    Scene scene;
    scene.id = 1;
    scene.sources = {cam};
    rig.compositor.setScene(scene);
    runFrames(state, rig.compositor);
}

void BM_CameraLogoClockTicker(benchmark::State &state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; one directory then serves them all.
    static QTemporaryDir dir;
    const QString logoPath = dir.filePath(QStringLiteral("logo.png"));
    QImage logo(400, 200, QImage::Format_ARGB32_Premultiplied);
    logo.fill(QColor(255, 255, 255, 160));
    logo.save(logoPath);

    Rig rig;
    Source cam = layer(1, 4, QRectF(0, 0, 1, 1));
    cam.path = QStringLiteral("cam");
    Source logoLayer = layer(2, 3, QRectF(0.8, 0.03, 0.17, 0.12));
    logoLayer.path = logoPath;
    Source clock = layer(3, 10, QRectF(0.03, 0.03, 0.1, 0.06));
    clock.color = QColor();
    Source ticker = layer(4, 9, QRectF(0, 0.9, 1, 0.07));
    ticker.text = QStringLiteral("Markets close higher as the storm moves east; roads reopen in the valley; "
                                 "the city council meets tonight at seven");
    ticker.path = QStringLiteral("{\"label\":\"NEWS\",\"design\":0}");
    ticker.fontPct = 4;
    Scene scene;
    scene.id = 1;
    scene.sources = {cam, logoLayer, clock, ticker};
    rig.compositor.setScene(scene);
    runFrames(state, rig.compositor);
}

void BM_PictureInPicture(benchmark::State &state)
{
    const int layers = int(state.range(0));
    Rig rig;
    Scene scene;
    scene.id = 1;
    Source back = layer(1, 4, QRectF(0, 0, 1, 1));
    back.path = QStringLiteral("back");
    scene.sources.append(back);
    for (int i = 0; i < layers; ++i) {
        // Rectangles are fractions of the canvas, four to a row: i = 5 lands in column 1, row 1,
        // at x 0.26 and y 0.35. Three rows fit; a thirteenth layer would start at y 0.95 and run
        // off the bottom.
        Source pip = layer(10 + i, 4, QRectF(0.02 + 0.24 * (i % 4), 0.05 + 0.3 * (i / 4), 0.22, 0.22));
        pip.path = QStringLiteral("pip%1").arg(i);
        scene.sources.append(pip);
    }
    rig.compositor.setScene(scene);
    runFrames(state, rig.compositor);
}

void BM_ChromaKeyedCamera(benchmark::State &state)
{
    const bool keyed = state.range(0) != 0;
    Rig rig(true);
    Source back = layer(1, 1, QRectF(0, 0, 1, 1));
    back.color = QColor(20, 30, 60);
    Source cam = layer(2, 4, QRectF(0, 0, 1, 1));
    cam.path = QStringLiteral("cam");
    // Both arguments compose the same green-screen frames over the same colour, so the gap between
    // the two figures is the cost of the key.
    if (keyed)
        cam.text = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");
    Scene scene;
    scene.id = 1;
    scene.sources = {back, cam};
    rig.compositor.setScene(scene);
    runFrames(state, rig.compositor);
}

} // namespace

BENCHMARK(BM_SingleCameraPassThrough)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraLogoClockTicker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureInPicture)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChromaKeyedCamera)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
