// Scene designs at 1080p: every built-in preset drawn at 3 s and at 6 s
// against the 40 ms goal (median and p99); the renderer's four-layer
// depth-of-field composition (the near layer sharp, the others blurred by
// 4, 8 and 16 and added) beside FFmpeg's boxblur and blend=addition of the
// same four pictures; and the composer making eight designs (goal 50 ms).
#include "editor/graphics/composer/designbrain.h"
#include "editor/graphics/scenes/scenedesign.h"

#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace editor;

namespace {

// FFmpeg's filter inputs are declared at this size too, so the layer pictures fed to the peer
// graph have to be 1920 by 1080 as well.
const QSize kHd(1920, 1080);
constexpr double kPresetGoalMs = 40;
constexpr double kComposeGoalMs = 50;
// FFmpeg gets as many threads as the cores the run is pinned to, as Qt's pool has.
int peerThreads()
{
    return QThread::idealThreadCount();
}

// Medians in milliseconds, written through the pointer that the two depth of field benchmarks hand
// to timed() and read by main() after the run. A value still at 0 means that benchmark did not
// run, and main() then prints no comparison.
double g_oursMs = 0;
double g_peerMs = 0;

// Runs prepare() outside the clock and once() inside it, so the samples in ms leave out work such
// as clearing the picture. The library's own time per iteration still covers both. A null median
// means nobody needs the figure afterwards.
template <typename P, typename F>
void timed(benchmark::State &state, double limitMs, double *median, P prepare, F once)
{
    // Three unmeasured rounds come first, so that things made on first use, such as the static
    // list in layers(), are not charged to the first sample.
    for (int k = 0; k < 3; ++k) {
        prepare();
        once();
    }
    std::vector<double> ms;
    for (auto _ : state) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        once();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    benchsupport::reportMedian(state, ms, limitMs);
    // This index and the median's below are percentiles only if ms is ascending. Nothing in this
    // function sorts it, so the order has to come from reportMedian, and these lines must stay
    // after that call. With 100 samples or fewer the p99 is simply the slowest one: 60 samples
    // give index 59.
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    if (median)
        *median = ms.empty() ? 0 : ms[ms.size() / 2];
}

void preset(benchmark::State &state, int index, double t)
{
    // The scene is looked up once, before any timing. The index comes from main(), which walks the
    // same preset list, so it stays in range.
    const SceneDesign scene = SceneDesign::presets().at(index);
    QImage picture(kHd, QImage::Format_ARGB32_Premultiplied);
    timed(
        state, kPresetGoalMs, nullptr, [&] { picture.fill(Qt::transparent); },
        [&] { SceneDesign::paint(picture, scene, t, scene.length); });
    state.SetLabel(QString(scene.id + QStringLiteral(" length ") + QString::number(scene.length)).toStdString());
}

// Four full pictures with alpha, as the depth layers are.
const QList<QImage> &layers()
{
    // Built on the first call and shared by all the depth benchmarks, so ours and FFmpeg blur and
    // add the same pixels.
    static const QList<QImage> list = [] {
        QList<QImage> out;
        out.append(benchsupport::channelPatternPicture());
        out.append(benchsupport::gradientPicture(QColor(255, 120, 40, 200), QColor(20, 60, 255, 60)));
        out.append(benchsupport::rampWithNoisePicture().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        out.append(benchsupport::stripePatternPicture().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Brings all four to one format, since the first two are appended as they come. The
        // painter then needs no format conversion inside the timed part.
        for (QImage &image : out)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return out;
    }();
    return list;
}

// Paints the sharp layer and then adds the blurred ones with the Plus mode, which sums colour and
// alpha and stops at full. The sum must be cleared before each round, or the rounds would pile up
// on each other.
void depthOfField(benchmark::State &state)
{
    QImage sum(kHd, QImage::Format_ARGB32_Premultiplied);
    timed(
        state, 0, &g_oursMs, [&] { sum.fill(Qt::transparent); },
        [&] {
            QPainter p(&sum);
            p.setCompositionMode(QPainter::CompositionMode_Plus);
            p.drawImage(0, 0, layers().at(0));
            // The shift gives the blur factors: i = 1 is 1 << 2 = 4, i = 2 is 8 and i = 3 is 16.
            // The peer's graph has the same three numbers written out, so change both together.
            for (int i = 1; i < 4; ++i)
                p.drawImage(0, 0, sceneLayerBlur(layers().at(i), 1 << (i + 1)));
        });
}

// One layer's blur on its own, to see where the composition's time goes.
void layerBlur(benchmark::State &state, int factor)
{
    // Kept outside the timed lambda so that the last result is still alive for DoNotOptimize.
    // Letting go of the previous result happens in the assignment and is therefore timed.
    QImage blurred;
    timed(
        state, 0, nullptr, [] {}, [&] { blurred = sceneLayerBlur(layers().at(1), factor); });
    benchmark::DoNotOptimize(blurred.constBits());
}

void depthOfFieldPeer(benchmark::State &state)
{
    std::vector<benchpeer::FilterPeer::Input> inputs;
    std::vector<av::Frame> frames;
    for (int i = 0; i < 4; ++i) {
        // The names in0 to in3 are the labels the graph below refers to, and each input's place in
        // this list matches its frame's place in the other.
        inputs.push_back({QByteArray("in") + QByteArray::number(i), AV_PIX_FMT_GBRAP, kHd, 25});
        frames.push_back(benchpeer::pictureFrame(layers().at(i), AV_PIX_FMT_GBRAP));
    }
    // Blurs inputs 1 to 3, then adds them one after another onto the sharp input 0. In boxblur=4:2
    // the radius is 4 and the box is applied twice. The last blend has no label, which makes it
    // the graph's output.
    const QString graph = QStringLiteral("[in1]boxblur=4:2[b1];[in2]boxblur=8:2[b2];[in3]boxblur=16:2[b3];"
                                         "[in0][b1]blend=all_mode=addition[s1];[s1][b2]blend=all_mode=addition[s2];"
                                         "[s2][b3]blend=all_mode=addition");
    benchpeer::FilterPeer peer(inputs, graph, peerThreads());
    if (!peer.ok()) {
        state.SkipWithError(qPrintable(peer.why()));
        return;
    }
    // These pointers are only borrowed: the frames list owns the pictures and has to outlive the
    // timed runs.
    std::vector<AVFrame *> raw;
    for (const av::Frame &f : frames)
        raw.push_back(f.get());
    timed(
        state, 0, &g_peerMs, [] {},
        [&] {
            // A run that succeeds without giving a picture is an error too, or its short time
            // would pass for a real composition.
            int got = 0;
            if (!peer.run(raw, &got) || got == 0)
                state.SkipWithError("the graph gave no frame");
        });
}

void composeEight(benchmark::State &state)
{
    DesignRequest request;
    request.title = QStringLiteral("JORV NEWS");
    request.kind = QStringLiteral("intro");
    request.moods = {QStringLiteral("energetic")};
    request.colourNames = {QStringLiteral("red")};
    request.colours = {QColor(Qt::red)};
    // Goes up with every call, so no two runs ask for the same designs. The warm-up uses seeds 11
    // to 13 and the first measured run gets 14.
    int seed = 11;
    int made = 0;
    timed(
        state, kComposeGoalMs, nullptr, [] {}, [&] { made = int(DesignBrain::compose(request, 8, seed++).size()); });
    // Holds the count from the last run only. A figure under 8 means the composer made fewer
    // designs than asked, so its time is not that of eight.
    state.counters["designs"] = made;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this when the application object is made, so it has to be set first. It lets the
    // benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QList<SceneDesign> presets = SceneDesign::presets();
    for (int i = 0; i < presets.size(); ++i)
        for (double t : {3.0, 6.0})
            benchmark::RegisterBenchmark(
                QStringLiteral("scene/%1/%2s").arg(presets.at(i).id).arg(t).toUtf8().constData(), preset, i, t)
                ->Iterations(15)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    benchmark::RegisterBenchmark("depth/fourLayers", depthOfField)
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Besides the composition's own factors 4, 8 and 16 this times 6 and 18, which no other
    // benchmark here uses.
    for (int factor : {4, 6, 8, 16, 18})
        benchmark::RegisterBenchmark(QStringLiteral("depth/blur%1").arg(factor).toUtf8().constData(), layerBlur, factor)
            ->Iterations(30)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    // The filter works on several threads, so the wall clock counts here and not the calling
    // thread's processor time.
    benchmark::RegisterBenchmark("depth/ffmpegBoxblurBlend", depthOfFieldPeer)
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("composer/compose8", composeEight)
        ->Iterations(40)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter on the command line can leave either median at 0. The line is then
    // skipped, which also keeps the ratio from dividing by zero.
    if (g_oursMs > 0 && g_peerMs > 0)
        std::printf("side by side depth of field: ours %.2f ms, ffmpeg %.2f ms, ours/ffmpeg %.2f (threads: Qt's pool, "
                    "ffmpeg %d; cores %d)\n",
                    g_oursMs, g_peerMs, g_oursMs / g_peerMs, peerThreads(), QThread::idealThreadCount());
    return 0;
}
