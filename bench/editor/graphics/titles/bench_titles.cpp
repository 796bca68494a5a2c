// A 12-letter title at 1080p in two built-in text designs, side by side with
// FFmpeg's drawtext of the same words with a border and a shadow; a design
// code of ten layers; and formula evaluation, which allocates nothing.
#include "editor/graphics/titles/designcodepainter.h"
#include "editor/graphics/titles/designlayers.h"
#include "editor/graphics/titles/softblur.h"
#include "editor/graphics/titles/titles.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/animation.h"
#include "editor/render/masks.h"

#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Counts calls of the operator new below, from every thread, hence the atomic. It is initialised
// at compile time, so allocations made while other globals are being constructed already count
// correctly.
std::atomic<long long> g_allocations{0};

} // namespace

// Replaces the global operator new for the whole program, and the default array form comes through
// here as well. Memory taken straight from malloc is not counted.
void *operator new(std::size_t size)
{
    ++g_allocations;
    // malloc(0) may return null, which would look like a failure here, while operator new has to
    // return a real pointer even for size 0. Asking for one byte settles that.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Has to go with the replacement above: what came from malloc must be given back with free.
void operator delete(void *p) noexcept
{
    std::free(p);
}

// The sized form, which compilers may call instead of the plain one. The size is not needed, as
// free finds it itself.
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

using namespace editor;

namespace {

const QSize kHd(1920, 1080);
// Twelve characters, the same length as the numbered titles "JORV TITL000" and so on, which keeps
// the benchmarks comparable. The words also go into the drawtext filter between single quotes, so
// they must not contain one.
const QString kWords = QStringLiteral("JORV TITLES!");
// Used by the drawtext peer alone; the titles ask for the font by its family name. Where the file
// is absent, only the peer is skipped.
const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kRuns = 200;
constexpr int kFilterThreads = 8;

void reportTimes(benchmark::State &state, std::vector<double> &ms, double limitMs)
{
    benchsupport::reportMedian(state, ms, limitMs);
    // Reads ms as ascending, which has to be reportMedian's doing, so it must follow that call.
    // With 200 samples the index is 198, the second slowest frame.
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
}

// With JORV_BENCH_FRAMES set, every frame over half again the median is
// printed with its place in the run (before the benchmark's line), to tell
// slow first frames from pre-emptions spread through the run.
void printSlowFrames(const std::vector<double> &ms)
{
    if (!qEnvironmentVariableIsSet("JORV_BENCH_FRAMES") || ms.empty())
        return;
    // Works on a copy because nth_element reorders its input, while the loop below needs the
    // frames in the order they ran to print their numbers.
    std::vector<double> sorted = ms;
    std::nth_element(sorted.begin(), sorted.begin() + qsizetype(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (size_t i = 0; i < ms.size(); ++i)
        if (ms[i] > 1.5 * median)
            std::fprintf(stderr, "frame %zu: %.2f ms (median %.2f)\n", i, ms[i], median);
}

// Calls once() five times unmeasured, then times each further call on its own. There is no
// separate preparation step, so whatever once() does, such as clearing a picture, is part of the
// figure.
template <typename F>
void timed(benchmark::State &state, double limitMs, F once)
{
    for (int k = 0; k < 5; ++k)
        once();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        once();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Must come before reportTimes: the frame numbers it prints are positions in ms, which mean
    // something only while ms is still in running order.
    printSlowFrames(ms);
    reportTimes(state, ms, limitMs);
}

// Words, design and moment stay the same in every call, so after the warm-up the renderer is free
// to reuse what it drew before. titleDrawnAfresh is the counterpart that rules this out.
void titleInDesign(benchmark::State &state, int index, double limitMs)
{
    Animation fx;
    fx.text = kWords;
    fx.font = QStringLiteral("DejaVu Sans");
    fx.params[TextSize].value = 160;
    fx.design = TextDesign::toJson(TextDesign::builtInTable().at(index));
    // The four values describe one moment and have to agree: frame 25 at 25 frames a second is
    // second 1, which is 0.2 of a length of 5 seconds.
    DesignTime time;
    time.seconds = 1;
    time.frame = 25;
    time.progress = 0.2;
    time.length = 5;
    timed(state, limitMs, [&] {
        const QImage picture = Titles::render(fx, 25, kHd, 1, nullptr, &time);
        benchmark::DoNotOptimize(picture.constBits());
    });
}

// The same title with new words on every frame, so that nothing drawn before
// can be handed out again: the cost of drawing a still title's first frame.
void titleDrawnAfresh(benchmark::State &state, int index)
{
    Animation fx;
    fx.font = QStringLiteral("DejaVu Sans");
    fx.params[TextSize].value = 160;
    fx.design = TextDesign::toJson(TextDesign::builtInTable().at(index));
    DesignTime time;
    time.seconds = 1;
    time.frame = 25;
    time.progress = 0.2;
    time.length = 5;
    int run = 0;
    timed(state, 0, [&] {
        // Three padded digits keep the title at twelve characters: run 7 gives "JORV TITL007". The
        // words repeat only after 1000 calls, far more than the warm-up and the measured runs
        // together.
        fx.text = QStringLiteral("JORV TITL%1").arg(run++ % 1000, 3, 10, QLatin1Char('0'));
        const QImage picture = Titles::render(fx, 25, kHd, 1, nullptr, &time);
        benchmark::DoNotOptimize(picture.constBits());
    });
}

// A design that moves: every frame is a new picture.
void titleAnimated(benchmark::State &state, int index)
{
    Animation fx;
    fx.text = kWords;
    fx.font = QStringLiteral("DejaVu Sans");
    fx.params[TextSize].value = 160;
    fx.design = TextDesign::toJson(TextDesign::builtInTable().at(index));
    int run = 0;
    timed(state, 0, [&] {
        DesignTime time;
        // Walks through five seconds at 25 frames a second and then starts over, so progress stays
        // below 1. Frame 50, for example, is second 2 and progress 0.4.
        time.frame = run++ % 125;
        time.seconds = time.frame / 25;
        time.progress = time.seconds / 5;
        time.length = 5;
        const QImage picture = Titles::render(fx, time.frame, kHd, 1, nullptr, &time);
        benchmark::DoNotOptimize(picture.constBits());
    });
}

// One layer of each kind at its defaults, with new words on every frame as
// above, to see where a design's drawing time goes.
void titleInLayer(benchmark::State &state, const char *kind)
{
    Animation fx;
    fx.font = QStringLiteral("DejaVu Sans");
    fx.params[TextSize].value = 160;
    TextDesign d;
    // The design holds nothing but what readLayers makes of the bare kind name, so the differences
    // between these benchmarks come from the layer kind.
    d.layers = {TextDesign::readLayers(QLatin1String(kind))};
    fx.design = TextDesign::toJson(d);
    int run = 0;
    timed(state, 0, [&] {
        fx.text = QStringLiteral("JORV TITL%1").arg(run++ % 1000, 3, 10, QLatin1Char('0'));
        // Unlike the other title benchmarks this passes no DesignTime, only the frame number.
        const QImage picture = Titles::render(fx, 25, kHd, 1, nullptr, nullptr);
        benchmark::DoNotOptimize(picture.constBits());
    });
}

// The shadow picture of the 12-letter title blurred as the titles do and by the shared blur.
void blurShadow(benchmark::State &state, bool shared)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(160);
    font.setBold(true);
    QPainterPath path;
    path.addText(100, 600, font, kWords);
    // Made once before the timing, so that only the blur is measured and both variants get the
    // same input picture and the same radius of 16.
    const QImage picture = softShape(path, QColor(0, 0, 0, 110), 16, 0).picture;
    timed(state, 0, [&] {
        const QImage out = shared ? blurTransparent(picture, 16) : softBlurred(picture, 16);
        benchmark::DoNotOptimize(out.constBits());
    });
}

void drawtextPeer(benchmark::State &state)
{
    // Checked up front, so that a missing font is reported by name and not as a filter graph that
    // failed to build.
    if (!QFile::exists(QString::fromLatin1(kFontFile))) {
        state.SkipWithError("DejaVu Sans Bold is not installed");
        return;
    }
    // Both values are filled in by a single arg() call, so a percent sign in the first could not
    // be taken for a placeholder of the second. The x and y expressions centre the text on the
    // frame.
    const QString filter = QStringLiteral("drawtext=fontfile=%1:text='%2':fontsize=160:fontcolor=white:"
                                          "borderw=6:bordercolor=black:shadowx=8:shadowy=8:shadowcolor=black@0.6:"
                                          "x=(w-text_w)/2:y=(h-text_h)/2")
                               .arg(QString::fromLatin1(kFontFile), kWords);
    QImage ground(kHd, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it has to be cleared before it becomes the frame
    // that every run draws on.
    ground.fill(Qt::transparent);
    const av::Frame frame = benchpeer::pictureFrame(ground, AV_PIX_FMT_BGRA);
    benchpeer::FilterPeer peer(benchpeer::FilterPeer::Input{QByteArray(), AV_PIX_FMT_BGRA, kHd}, filter,
                               kFilterThreads);
    if (!peer.ok()) {
        state.SkipWithError(qPrintable(peer.why()));
        return;
    }
    timed(state, 0, [&] {
        // Success without a picture also counts as an error, since timing it would say nothing
        // about drawing the text.
        int got = 0;
        if (!peer.run(frame.get(), &got) || got == 0)
            state.SkipWithError("the filter gave no frame");
    });
}

// The json delimiter of the raw string is needed: the sweep formula ends in a closing bracket
// followed by a quote, which would end a plain raw string there. The position of a layer in this
// list is the number in its designcode/layer benchmark, from 0 for the gradient to 9 for the last
// rect, so main()'s loop to 10 has to follow any change in the number of layers.
const char kTenLayers[] = R"json({"font":"DejaVu Sans","length":6,
        "palette":{"accent":"#f0b030","accent2":"#3070f0","text":"#ffffff","bg":"#101018"},
        "words":{"title":"Design code","sub":"Ten layers"},
        "layers":[
          {"tool":"gradient","colour":"accent2"},
          {"tool":"dots","count":120,"size":4},
          {"tool":"rect","y":0.62,"w":900,"h":90,"radius":20,"colour2":"accent","in":{"move":"grow"}},
          {"tool":"line","y":0.7,"w":700,"in":{"move":"wipe"}},
          {"tool":"circle","x":0.2,"r":60,"loop":{"move":"pulse"}},
          {"tool":"ring","x":0.8,"r":80,"sweep":"0.5+0.5*sin(t)","colour2":"soft"},
          {"tool":"frame","w":1200,"h":600},
          {"tool":"text","text":"{title}","y":0.45,"size":120,"in":{"move":"letters"},"shadow":6},
          {"tool":"text","text":"{sub}","y":0.62,"size":48,"in":{"move":"fade","at":0.3}},
          {"tool":"rect","x":0.5,"y":0.85,"w":200,"h":10,"repeat":5,"stepx":40,"loop":{"move":"shine"}}]})json";

void tenLayerDesignCode(benchmark::State &state)
{
    // Parsed once outside the timing, so the figure covers painting and not reading the JSON.
    const DesignCode code = DesignCode::fromJson(QJsonDocument::fromJson(kTenLayers).object());
    QImage picture(kHd, QImage::Format_ARGB32_Premultiplied);
    timed(state, 5, [&] {
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        // Paints the moment 1.5 s into 6 s, the same length as the code itself states. Every run
        // draws this one moment.
        DesignCode::paint(p, code, 1.5, 6, QSizeF(kHd));
    });
}

// Each layer of the ten-layer code alone (the picture's fill included), to see where its time goes.
void designCodeLayer(benchmark::State &state, int index)
{
    DesignCode code = DesignCode::fromJson(QJsonDocument::fromJson(kTenLayers).object());
    // Only the layer list is cut down. The palette and the words stay, so the text layers 7 and 8
    // still find their {title} and {sub}. The chosen layer is copied into the new list before the
    // old one is replaced.
    code.layers = {code.layers.at(index)};
    QImage picture(kHd, QImage::Format_ARGB32_Premultiplied);
    timed(state, 0, [&] {
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        DesignCode::paint(p, code, 1.5, 6, QSizeF(kHd));
    });
}

// Uses the library's own loop and not timed(), whose growing list of samples would itself allocate
// and be counted.
void formulaEvaluation(benchmark::State &state)
{
    // Compiled before the counter is read, so the allocations of parsing stay out of the result.
    const std::shared_ptr<const Program> program =
        TextDesign::compiledFormula(QStringLiteral("20*sin(t*4 + i*0.6) + clamp(rand(floor(t*12)), 0, 1)*pow(2, p)"));
    FormulaVars v;
    double sum = 0;
    const long long before = g_allocations.load();
    long long runs = 0;
    for (auto _ : state) {
        // Changing inputs make each evaluation different work: t moves on by 0.04, one frame at 25
        // a second, and i runs through 0 to 11 and starts again.
        v.t += 0.04;
        v.i = double(runs % 12);
        sum += program->evaluate(program->root, v);
        ++runs;
    }
    // Marks the sum as used, so the compiler cannot drop the evaluations that feed it.
    benchmark::DoNotOptimize(sum);
    // An average: one allocation in every tenth evaluation would show as 0.1. The lower bound of 1
    // avoids dividing by zero if the loop never ran. The counter is shared by the whole program,
    // so allocations on other threads meanwhile would show up too.
    state.counters["allocations_per_evaluation"] = double(g_allocations.load() - before) / double(std::max(runs, 1LL));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application object is made, which is when Qt picks its platform. No
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The digits in the names repeat the index into the built-in design table, so the two have to
    // be changed together. The last argument is the limit in milliseconds.
    benchmark::RegisterBenchmark("titles/design01", titleInDesign, 1, 8.0)->Iterations(kRuns)->UseRealTime();
    benchmark::RegisterBenchmark("titles/design25", titleInDesign, 25, 20.0)->Iterations(kRuns)->UseRealTime();
    benchmark::RegisterBenchmark("titles/design01/drawnAfresh", titleDrawnAfresh, 1)->Iterations(kRuns)->UseRealTime();
    benchmark::RegisterBenchmark("titles/design25/drawnAfresh", titleDrawnAfresh, 25)->Iterations(kRuns)->UseRealTime();
    benchmark::RegisterBenchmark("titles/design00/moving", titleAnimated, 0)->Iterations(kRuns)->UseRealTime();
    benchmark::RegisterBenchmark("titles/design13/moving", titleAnimated, 13)->Iterations(kRuns)->UseRealTime();
    // The benchmark keeps only the pointer to the kind until it runs, which works because these
    // are string literals. The name is a temporary string, but the library makes its own copy.
    for (const char *kind : {"fill", "gradient", "stroke", "shadow", "glow", "inner", "bevel", "extrude"})
        benchmark::RegisterBenchmark((std::string("titles/layer/") + kind).c_str(), titleInLayer, kind)
            ->Iterations(50)
            ->UseRealTime();
    benchmark::RegisterBenchmark("titles/blur/shared", blurShadow, true)->Iterations(kRuns)->UseRealTime();
    benchmark::RegisterBenchmark("titles/blur/titles", blurShadow, false)->Iterations(kRuns)->UseRealTime();
    benchmark::RegisterBenchmark("titles/ffmpegDrawtext", drawtextPeer)->Iterations(kRuns)->UseRealTime();
    benchmark::RegisterBenchmark("designcode/tenLayers", tenLayerDesignCode)->Iterations(kRuns)->UseRealTime();
    for (int k = 0; k < 10; ++k)
        benchmark::RegisterBenchmark((std::string("designcode/layer/") + std::to_string(k)).c_str(), designCodeLayer, k)
            ->Iterations(50)
            ->UseRealTime();
    // Each iteration is a single evaluation, so a large fixed count is used here to give a steady
    // average.
    benchmark::RegisterBenchmark("formula/evaluate", formulaEvaluation)->Iterations(1000000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
