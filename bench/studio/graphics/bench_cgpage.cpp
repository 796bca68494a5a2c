// A 10-line CG page on air at 1080p, drawn by the CG renderer once its text
// pictures are made, by outlining every line in every frame (the way the
// renderer drew before the pictures), and by FFmpeg's drawtext drawing the
// same ten lines, side by side in one run; also the first (cold) frame and
// template 14 with its fields.
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "studio/engine/compositor.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/graphics/cgdesk.h"
#include "studio/graphics/cgpage.h"
#include "studio/model/studioclock.h"
#include "studio/graphics/cgtextcache.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr qint64 kTake = 1'800'000'000'000;
// Drawing starts 5000 ms after the take, so neither the cold frame nor the timed ones show the
// moment of the take itself.
constexpr qint64 kSettled = kTake + 5000;
const QSize kCanvas(1920, 1080);
const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The page and the drawtext chain both take their text from here, so the two sides draw the same
// words.
QString line(int i) { return QStringLiteral("Line %1 of the page with the evening news").arg(i + 1); }

CgPage tenLines()
{
    CgPage p;
    p.takenAt = kTake;
    for (int i = 0; i < 10; ++i) {
        CgObject o = CgObject::ofKind(int(CgKind::Text));
        o.font = QStringLiteral("DejaVu Sans");
        o.text = line(i);
        o.size = 54;
        o.strokeW = 4;
        o.stroke = Qt::black;
        // The boxes start at y 40, 140 and so on to 940; the last one ends at 1030, inside the
        // 1080 lines of the canvas.
        o.rect = QRectF(80, 40 + i * 100, 1760, 90);
        p.objects.append(o);
    }
    return p;
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void report(benchmark::State &state, std::vector<double> &ms, double limitMs)
{
    benchsupport::reportMedian(state, ms, limitMs);
    // This index is the 99th percentile only if ms is in ascending order by now. 300 samples give
    // index 297, and an empty list reports 0.
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// Draws the page once for cold_ms, which also fills the text cache, then times the repeated frames
// that can use it.
void drawPage(benchmark::State &state, const QString &json, double limitMs)
{
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    // Text pictures left by a benchmark run earlier in the same process would make the cold frame
    // a warm one.
    cgClearTextCache();
    {
        // The block ends this painter before the loop opens another, because a QImage takes only
        // one active painter at a time.
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        // The clock starts after the fill and the painter's construction, so cold_ms covers the
        // page alone, while the loop below times those steps too.
        const auto t0 = std::chrono::steady_clock::now();
        paintCgSource(&p, json, QRectF(QPointF(0, 0), kCanvas), kSettled);
        state.counters["cold_ms"] = msSince(t0);
    }
    std::vector<double> ms;
    qint64 now = kSettled;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        // The step is added before the call, so the first timed frame is at kSettled + 40, and 300
        // iterations cover 12 s of page time.
        paintCgSource(&p, json, QRectF(QPointF(0, 0), kCanvas), now += 40);
        // Ending the painter here keeps its closing work inside the measured time.
        p.end();
        ms.push_back(msSince(t0));
    }
    report(state, ms, limitMs);
}

void BM_CgTenLinesCached(benchmark::State &state) { drawPage(state, tenLines().toJsonText(), 3); }

// Hands the objects straight to paintCgObject, without the JSON text that drawPage goes through,
// and holds the time at kSettled in every frame.
void BM_CgTenLinesOutlinedEachFrame(benchmark::State &state)
{
    const CgPage page = tenLines();
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        cgSetTargetScale(0, 0); // no picture is at the target: every line is outlined
        for (const CgObject &o : page.objects)
            paintCgObject(&p, o, kSettled, kTake);
        p.end();
        ms.push_back(msSince(t0));
    }
    report(state, ms, 0);
}

void BM_CgTemplate14(benchmark::State &state)
{
    CgPage page = CgPage::fromTemplate(14).withFields({{QStringLiteral("Headline"), QStringLiteral("News")}});
    // The take time has to be set before toJsonText, as drawPage sees nothing of the page but that
    // text.
    page.takenAt = kTake;
    drawPage(state, page.toJsonText(), 4);
}

// Program at 1080p: a full-frame colour under the CG layer of template 14 on
// air, drawn by the compositor through the kind table, against a 40 ms frame.
void BM_ProgramWithPageOnAir(benchmark::State &state)
{
    registerBuiltinSourceKinds();
    // The page kind and the desk share this one clock, so a single advance moves both.
    auto clock = std::make_shared<ManualClock>();
    registerCgPageKind(clock);
    CgDesk desk(clock);
    desk.newPage(14);
    desk.take();
    // Puts the page 5 s past its take, the same age as kSettled gives the other pages.
    clock->advance(5000);
    Source back;
    back.id = 1;
    back.kind = int(SourceKind::SolidColor);
    back.color = QColor(40, 60, 90);
    Scene scene;
    scene.id = 1;
    // The colour comes first and the page second, so that the page lies on top. The overlay source
    // is read after the take.
    scene.sources = {back, desk.overlaySource()};
    Compositor compositor(nullptr);
    compositor.setScene(scene);
    std::vector<double> ms;
    qint64 t = 0;
    for (auto _ : state) {
        // The clock moves before the timer starts and by the same 40 ms as the render time, so the
        // two stay in step.
        clock->advance(40);
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(compositor.render(kCanvas, t += 40));
        ms.push_back(msSince(t0));
    }
    report(state, ms, 40);
}

// ---------------------------------------------------------------- FFmpeg

void BM_FfmpegDrawtextTenLines(benchmark::State &state)
{
    QStringList chain;
    // Text tops run from y 58 to 958, 18 below the top of the matching box in tenLines; size,
    // border and left edge repeat that page's 54, 4 and 80.
    for (int i = 0; i < 10; ++i)
        chain.append(QStringLiteral("drawtext=fontfile=%1:text='%2':fontsize=54:fontcolor=white:borderw=4:bordercolor=black:x=80:y=%3")
                         .arg(QString::fromLatin1(kFont), line(i))
                         .arg(40 + i * 100 + 18));
    benchpeer::FilterPeer peer(benchpeer::FilterPeer::Input {{}, AV_PIX_FMT_BGRA, kCanvas, 25},
                               chain.join(QLatin1Char(',')), 1);
    // A graph that can't be built ends the benchmark with its reason before the loop, so no
    // figures are reported for it.
    if (!peer.ok()) {
        state.SkipWithError(peer.why().toUtf8().constData());
        return;
    }
    const av::Frame frame = benchpeer::blankFrame(AV_PIX_FMT_BGRA, kCanvas, 0x40);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The clear is timed because the CG benchmarks time their own fill; it also removes the
        // text of the previous frame.
        benchpeer::fillFrame(frame.get(), 0);
        peer.run(frame.get());
        ms.push_back(msSince(t0));
    }
    report(state, ms, 0);
}

} // namespace

BENCHMARK(BM_CgTenLinesCached)->Unit(benchmark::kMillisecond)->Iterations(300);
// With 100 samples the percentile index is 99, the last one, so p99 here rests on a single frame.
BENCHMARK(BM_CgTenLinesOutlinedEachFrame)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_FfmpegDrawtextTenLines)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_CgTemplate14)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ProgramWithPageOnAir)->Unit(benchmark::kMillisecond)->Iterations(200);
