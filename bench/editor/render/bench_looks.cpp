// The look and mask kernels on one 1080p picture: blur, glow, grain, a
// 33-point look table, look files of 17, 33 and 65 points read as a clip's
// look is, the chroma key, and the other look and mask steps for comparison.
#include "editor/render/keys.h"
#include "editor/render/looks.h"
#include "editor/render/lut.h"
#include "editor/render/masks.h"

#include "bench/support/benchmedia.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace editor;

namespace {

const QImage &frame()
{
    return benchsupport::rampWithNoisePicture();
}

// A look of n points a side: a curve on red, green as it is, blue inverted.
QByteArray lookText(int n)
{
    const double last = n - 1;
    QByteArray text = "LUT_3D_SIZE " + QByteArray::number(n) + '\n';
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r)
                text += QByteArray::number(std::pow(r / last, 1.2), 'f', 6) + ' ' + QByteArray::number(g / last, 'f', 6)
                    + ' ' + QByteArray::number(1 - b / last, 'f', 6) + '\n';
    return text;
}

const Lut &table33()
{
    static const Lut table = parseCubeLut(lookText(33));
    return table;
}

// The same look written to a file.
QString lookFile(int n)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("look%1.cube").arg(n));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(lookText(n)) < 0)
        return {};
    return path;
}

template <typename F>
void onFreshCopy(benchmark::State &state, F work)
{
    for (auto _ : state) {
        state.PauseTiming();
        QImage picture = frame().copy();
        state.ResumeTiming();
        work(picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void BM_Blur(benchmark::State &state)
{
    // The blur slider at 50: radius 25, box radius 12.
    onFreshCopy(state, [](QImage &p) { p = blurred(p, 25); });
}

void BM_Glow(benchmark::State &state)
{
    onFreshCopy(state, [](QImage &p) { glow(p, 60, 1); });
}

void BM_Grain(benchmark::State &state)
{
    onFreshCopy(state, [](QImage &p) { grain(p, 50, 17); });
}

void BM_LookTable33(benchmark::State &state)
{
    const Lut &table = table33();
    onFreshCopy(state, [&](QImage &p) { applyLut(p, table, 1); });
}

// A clip's look file at full amount, the table taken from the look cache
// picture after picture as the renderer takes it.
void BM_LookFile(benchmark::State &state)
{
    const QString path = lookFile(int(state.range(0)));
    if (path.isEmpty() || !readCubeLut(path)->error.isEmpty()) {
        state.SkipWithError("the look file could not be made");
        return;
    }
    onFreshCopy(state, [&](QImage &p) { applyLut(p, *readCubeLut(path), 1); });
}

void BM_ChromaKey(benchmark::State &state)
{
    onFreshCopy(state, [](QImage &p) { chromaKey(p, QColor(0, 177, 64), 40, 40, 100); });
}

void BM_Sharpen(benchmark::State &state)
{
    onFreshCopy(state, [](QImage &p) { sharpen(p, 50); });
}

void BM_Glitch(benchmark::State &state)
{
    onFreshCopy(state, [](QImage &p) { glitch(p, 60, 3, 1); });
}

void BM_Lens(benchmark::State &state)
{
    onFreshCopy(state, [](QImage &p) { lensCorrect(p, 30, 5, 1); });
}

void BM_Mosaic(benchmark::State &state)
{
    onFreshCopy(state, [](QImage &p) { mosaic(p, 20, 1); });
}

void BM_SoftBlur(benchmark::State &state)
{
    onFreshCopy(state, [](QImage &p) { p = blurTransparent(p, 20); });
}

void BM_MaskCutOut(benchmark::State &state)
{
    Animation fx;
    Mask m;
    m.softIn = 10;
    m.softOut = 30;
    ShapeKey key;
    key.points = {QPointF(-600, -300), QPointF(500, -350), QPointF(650, 320), QPointF(-550, 300)};
    m.shapes = {key};
    fx.masks = {m};
    fx.params[MaskFeather].value = 12;
    onFreshCopy(state, [&](QImage &p) { applyMasks(p, fx, 0, 1); });
}

} // namespace

BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Glow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LookTable33)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LookFile)->Arg(17)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChromaKey)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Glitch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lens)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mosaic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoftBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskCutOut)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // The painter paths of masks want a GUI application; none is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
