// Frame times of the on-air graphics at 1080p: name title (drawn alone, and
// on air through the engine's compose over a live camera), news strap,
// ticker strap with its crawl (beside FFmpeg's drawbox and drawtext crawl),
// and the extra cost of a generic GFX motion.
#include "bench/studio/engine/benchscenes.h"
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "studio/engine/compositor.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/gfx/gfxrenderer.h"
#include "studio/graphics/titles/graphicshooks.h"
#include "studio/graphics/titles/newsstrap.h"
#include "studio/graphics/titles/titlelook.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

const QSize kCanvas(1920, 1080);

// Median and 99th percentile of each call, in ms.
template<typename F>
void timed(benchmark::State &state, double medianLimit, double p99Limit, F once)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        once();
        // The duration is worked out before push_back runs, so growth of the vector does not enter
        // the samples.
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Both indexes below need ascending order. An even count takes the upper middle: 4 samples
    // give index 2.
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    // The 1800 frames of the on-air title give index 1782, which leaves 17 slower samples above
    // it.
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    // The limits are only published beside the results; nothing here compares them or fails the
    // run.
    state.counters["limit_median_ms"] = medianLimit;
    state.counters["limit_p99_ms"] = p99Limit;
}

// Calls the title's painter alone, with no compositor around it. The look is parsed once outside
// the timing, and the frame is never cleared, so each title is painted over the one before.
void BM_NameTitle(benchmark::State &state)
{
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::darkBlue);
    const TitleLook look = TitleLook::make(QStringLiteral("lt|%1|#ff0e1421|#ffffffff|").arg(state.range(0)),
                                           QStringLiteral("Anna Petrosyan\nCorrespondent"), QColor(214, 31, 44));
    // The same fractions of the canvas as the title source in BM_NameTitleOnAir: left 96, top
    // 853.2, 1728 wide and 140.4 high. The two must change together to stay comparable.
    const QRectF rect(0.05 * 1920, 0.79 * 1080, 0.9 * 1920, 0.13 * 1080);
    double t = 0;
    timed(state, 0.5, 1.0, [&] {
        // The painter is opened and closed within each call, so its setup and closing work are
        // part of the sample.
        QPainter p(&frame);
        look.paint(p, rect, t, -1);
        t += 33.3;
    });
}

// The title as the studio airs it: the titles' source in the overlay scene,
// composed by the live engine over a live camera on Program, every frame of
// a minute on air from the take (the entrance included).
void BM_NameTitleOnAir(benchmark::State &state)
{
    registerBuiltinSourceKinds();
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(kCanvas, 30);
    // The hooks are installed in the tables before the engine receives them, so the title can be
    // drawn from the first frame.
    auto tables = std::make_shared<CompositorTables>();
    installGraphicsHooks(tables->hooks);
    engine.setCompositorTables(tables);
    auto frames = std::make_shared<QList<QImage>>(benchscenes::cameraFrames(4));
    auto next = std::make_shared<int>(0);
    // The lambda holds shared pointers by value, so pictures and counter live as long as the feed
    // does. The 4 must match the count given to cameraFrames, or at() would run past the list or
    // skip pictures.
    engine.programCompositor.setPictureFeed([frames, next](const QString &) { return frames->at((*next)++ % 4); });
    Source camera = benchscenes::layer(1, int(SourceKind::Camera), QRectF(0, 0, 1, 1));
    camera.path = QStringLiteral("cam");
    Scene program;
    program.id = 1;
    program.sources = {camera};
    engine.programCompositor.setScene(program);
    Source title = benchscenes::layer(-3, int(SourceKind::NameTitle), QRectF(0.05, 0.79, 0.9, 0.13));
    // The benchmark's argument fills %1, the design field, just as in BM_NameTitle, so equal
    // arguments compare the same title drawn alone and on air.
    title.path = QStringLiteral("lt|%1|#ff0e1421|#ffffffff|").arg(state.range(0));
    title.text = QStringLiteral("Anna Petrosyan\nCorrespondent");
    title.color = QColor(214, 31, 44);
    Scene overlay;
    overlay.id = -1;
    overlay.sources = {title};
    // The title sits in the overlay compositor and the camera in the program one; compose brings
    // both together in the timed call.
    engine.overlayCompositor.setScene(overlay);
    qint64 t = 0;
    timed(state, 0.5, 1.0, [&] {
        QImage picture = engine.compose(kCanvas, t, std::nullopt, 0, true);
        benchmark::DoNotOptimize(picture.constBits());
        // 1800 iterations at 33 ms cover 59.4 s, and the first frame is at 0, so the entrance is
        // among the samples.
        t += 33;
    });
}

// Paints the strap directly into one frame that is filled once. Building the strap and its texts
// is left out of the timing; the design comes from the benchmark's argument.
void BM_NewsStrap(benchmark::State &state)
{
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::darkBlue);
    NewsStrap strap;
    strap.design = int(state.range(0));
    strap.lines = {QStringLiteral("The first headline of the hour"), QStringLiteral("A second headline"),
                   QStringLiteral("And a third one")};
    strap.ticker = QStringLiteral("The running line of the news, with the weather and the markets");
    // In pixels this is left 57.6, top 793.8, 1804.8 wide and 237.6 high.
    const QRectF rect(0.03 * 1920, 0.735 * 1080, 0.94 * 1920, 0.22 * 1080);
    double t = 0;
    timed(state, 1.5, 2.5, [&] {
        QPainter p(&frame);
        paintNewsStrap(strap, p, rect, t, -1, QImage());
        t += 33.3;
    });
}

void BM_TickerStrapAndCrawl(benchmark::State &state)
{
    registerBuiltinSourceKinds();
    Compositor c(nullptr);
    Source ticker;
    ticker.id = -1;
    ticker.kind = int(SourceKind::Ticker);
    ticker.rect = QRectF(0, 0.88, 1, 0.09);
    ticker.text = QStringLiteral("The running text of the broadcast, with the latest news and the weather");
    ticker.fontPct = 5;
    // The path carries the ticker's settings as JSON. The argument goes in unquoted, so 4 gives
    // "design":4, a number and not a string.
    ticker.path = QStringLiteral(R"({"label":"NEWS","design":%1})").arg(state.range(0));
    Scene scene;
    scene.id = 1;
    scene.sources = {ticker};
    c.setScene(scene);
    // One untimed render takes the first-frame work out of the samples.
    c.render(kCanvas, 0);
    // Starting at 2 s gives the crawl time to be on its way; BM_FfmpegTickerPeer starts at the
    // matching frame.
    qint64 t = 2000;
    timed(state, 1.0, 1.5, [&] {
        QImage picture = c.render(kCanvas, t);
        benchmark::DoNotOptimize(picture.constBits());
        t += 33;
    });
}

// The peer of the ticker: two boxes and a crawl of the same text at speed
// 180, on a cleared BGRA frame as the compositor clears its own.
void BM_FfmpegTickerPeer(benchmark::State &state)
{
    // The boxes follow the ticker's rect: 0.88 of 1080 is 950.4 and 0.09 is 97.2, and font size 54
    // is 5 percent of the height. In the crawl, x falls from w to -tw and wraps; the escaped comma
    // keeps the graph parser from ending the filter there.
    benchpeer::FilterPeer peer(benchpeer::FilterPeer::Input {{}, AV_PIX_FMT_BGRA, kCanvas, 30},
                               QStringLiteral("drawbox=x=0:y=950:w=1920:h=97:color=0xb71c1c:t=fill,"
                                              "drawbox=x=0:y=950:w=220:h=97:color=0xf2b705:t=fill,"
                                              "drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:fontsize=54:"
                                              "fontcolor=white:text='The running text of the broadcast, with the latest news "
                                              "and the weather':x=w-mod(t*180\\,w+tw):y=970"),
                               1);
    if (!peer.ok()) {
        state.SkipWithError(peer.why().toUtf8().constData());
        return;
    }
    const av::Frame frame = benchpeer::blankFrame(AV_PIX_FMT_BGRA, kCanvas, 0x40);
    // 60 frames at 30 a second are the 2 s at which the ticker above starts, or 360 px of crawl at
    // speed 180.
    peer.setFirstFrame(60);
    timed(state, 0, 0, [&] {
        // Without the clear, the text would pile up on the copies drawn in earlier frames.
        benchpeer::fillFrame(frame.get(), 0);
        peer.run(frame.get());
    });
}

// A lower third drawn straight onto the frame; renderGfx's generic motion
// draws the same into its offscreen picture first.
void lowerThird(const GfxItem &, QPainter &painter, const QRectF &rect, double, double, double, double)
{
    // On the full canvas the box is at 96, 842.4 and measures 1152 by 129.6.
    const QRectF box(rect.left() + 0.05 * rect.width(), rect.top() + 0.78 * rect.height(), 0.6 * rect.width(),
                     0.12 * rect.height());
    painter.fillRect(box, QColor(14, 20, 34));
    // Pulling the right edge in by 97 percent leaves a strip of 3 percent, about 34.6 px wide on
    // the full canvas, so the text inset of 40 px clears it.
    painter.fillRect(box.adjusted(0, 0, -box.width() * 0.97, 0), QColor(242, 183, 5));
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(40, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Name Surname"));
}

void BM_GfxMotion(benchmark::State &state)
{
    QImage frame(kCanvas, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::darkBlue);
    GfxItem item = GfxItem::defaults(17);
    item.entrance = int(state.range(0));
    timed(state, 4.0, 6.0, [&] {
        QPainter p(&frame);
        // The time stays at 300 in every call, so all samples measure the same point of the motion
        // and differ between runs only by the entrance number.
        renderGfxWith(lowerThird, item, p, QRectF(QPointF(0, 0), kCanvas), 300, -1, 0.05, 0.93);
    });
}

} // namespace

BENCHMARK(BM_NameTitle)->Arg(0)->Arg(8)->Arg(15)->Unit(benchmark::kMillisecond);
// The fixed count keeps the samples to the minute on air. BM_NameTitle sets none, so the library
// chooses how many frames it draws.
BENCHMARK(BM_NameTitleOnAir)->Arg(0)->Arg(8)->Arg(15)->Iterations(1800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewsStrap)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickerStrapAndCrawl)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegTickerPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GfxMotion)->Arg(0)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);
