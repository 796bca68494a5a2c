// The built-in video effects on one 1080p picture at their defaults, each
// beside the FFmpeg filter that does the same job (same decoded source,
// 8 filter threads, decoding left out). Run under taskset on 8 cores; each
// benchmark reports the median of its 100 runs in milliseconds. Untimed runs
// come first: the first benchmark of a process otherwise meets a cold
// processor and sleeping workers, and its figure depends on the order.
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "editor/effects/videoeffects.h"

#include "bench/support/benchmedia.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace editor;

namespace {

// Fixed as the iteration count of each benchmark, so the library does not choose its own and both
// sides of a pair take their median over the same number of runs.
constexpr int kRuns = 100;
constexpr int kFilterThreads = 8;
constexpr double kWarmUpSeconds = 0.2;

// Converted on the first call and shared afterwards, so both sides start from the same pixels.
// Premultiplied ARGB is what the effects receive; callers must copy before changing anything.
const QImage &source()
{
    static const QImage picture =
        benchsupport::rampWithNoisePicture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

const VideoEffects &effects()
{
    static const VideoEffects list;
    return list;
}

// One comparison: the effect chain (ids with default values, or given
// values), the peer filter chain and the limit the effect must stay within.
struct Pair {
    const char *name;
    // Values fill an effect's parameters from the front. An empty list leaves them all at their
    // defaults, and several links run in the order written.
    QList<QPair<const char *, QList<double>>> chain;
    // Null where there is no peer to compare with; then only the effect side is registered.
    const char *filter;
    double limitMs;
};

// The list is static because the registered benchmarks keep references to its elements and run
// long after registerPairs() has returned.
const QList<Pair> &pairs()
{
    // The two sides use different scales, so a changed value must be converted for the peer:
    // levels 10 and 240 of 255 become 0.04 and 0.94.
    static const QList<Pair> all = {
        {"gaussianBlur12", {{"gaussianBlur", {12}}}, "gblur=sigma=6", 4},
        {"gaussianBlur12Box", {{"gaussianBlur", {12}}}, "boxblur=6:3", 4},
        {"boxBlur", {{"boxBlur", {}}}, "boxblur=8:3", 4},
        {"channelBlur", {{"channelBlur", {}}}, "gblur=sigma=5:planes=2", 3},
        {"directionalBlur", {{"directionalBlur", {}}}, "dblur=angle=0:radius=15", 12},
        {"sharpen", {{"sharpen", {}}}, "convolution=0 -1 0 -1 5 -1 0 -1 0:0 -1 0 -1 5 -1 0 -1 0:0 -1 0 -1 5 -1 0 -1 0", 2},
        {"levels", {{"levels", {10, 240}}}, "colorlevels=rimin=0.04:gimin=0.04:bimin=0.04:rimax=0.94:gimax=0.94:bimax=0.94", 1.5},
        {"hueSaturation", {{"hueSaturation", {30, 20}}}, "huesaturation=hue=30:saturation=0.2", 1.5},
        {"colourBalance", {{"colourBalance", {20, 0, 0, 0, 20}}}, "colorbalance=rs=0.2:gm=0.2", 1.5},
        {"exposure", {{"exposure", {1}}}, "exposure=exposure=1", 1.5},
        {"vibrance", {{"vibrance", {}}}, "vibrance=intensity=0.3", 1.5},
        {"channelMixer", {{"channelMixer", {80, 20}}}, "colorchannelmixer=rr=0.8:rg=0.2", 1.5},
        {"brightnessContrast", {{"brightnessContrast", {20, 20}}}, "eq=brightness=0.08:contrast=1.4", 1.5},
        {"photoFilter", {{"photoFilter", {}}}, "colortemperature=temperature=5000", 1.5},
        {"invert", {{"invert", {}}}, "negate", 1},
        {"solarize", {{"solarize", {}}}, "lutrgb=r='if(gt(val,128),255-val,val)':g='if(gt(val,128),255-val,val)':b='if(gt(val,128),255-val,val)'", 1},
        {"posterize", {{"posterize", {}}}, "lutrgb=r='floor(val/64)*64':g='floor(val/64)*64':b='floor(val/64)*64'", 1},
        {"lensDistortion", {{"lensDistortion", {}}}, "lenscorrection=k1=-0.15:k2=0", 4},
        {"glow", {{"glow", {}}}, "split[a][b];[b]gblur=sigma=15[g];[a][g]blend=all_mode=addition", 6},
        {"findEdges", {{"findEdges", {}}}, "sobel", 3},
        {"emboss", {{"emboss", {}}}, "convolution=-2 -1 0 -1 1 1 0 1 2:-2 -1 0 -1 1 1 0 1 2:-2 -1 0 -1 1 1 0 1 2", 3},
        {"mosaic", {{"mosaic", {}}}, "pixelize=width=48:height=49", 2},
        {"addNoise", {{"addNoise", {}}}, "noise=alls=15:allf=t", 2},
        {"filmGrain", {{"filmGrain", {}}}, "noise=alls=20:allf=t+u", 2},
        {"median", {{"median", {1}}}, "median=radius=1", 6},
        {"vignette", {{"vignette", {}}}, "vignette", 2},
        {"grid", {{"grid", {}}}, "drawgrid=width=80:height=80:thickness=2:color=white@0.6", 2},
        {"chromaKey", {{"chromaKey", {1}}}, "chromakey=color=0x1fb840:similarity=0.3:blend=0.1", 3},
        {"chromaKeyChoke", {{"chromaKey", {1, 120, 35, 25, 70, 2}}}, "chromakey=color=0x1fb840:similarity=0.3:blend=0.1,despill", 6},
        {"lumaKey", {{"lumaKey", {}}}, "lumakey=threshold=0.15:tolerance=0.15", 1.5},
        {"tilt3d", {{"tilt3d", {}}}, "perspective=x0=100:y0=0:x1=W-100:y1=60:x2=100:y2=H:x3=W-100:y3=H-60", 10},
        {"dropShadow", {{"dropShadow", {}}}, "split[a][b];[b]gblur=sigma=10[s];[s][a]overlay=18:18", 6},
        {"blurHueVignette", {{"boxBlur", {}}, {"hueSaturation", {30}}, {"vignette", {}}},
         "boxblur=8:3,huesaturation=hue=30,vignette", 8},
        {"twirl", {{"twirl", {}}}, "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='alpha(X,Y)'", 5},
        {"spherize", {{"spherize", {}}}, "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='alpha(X,Y)'", 5},
        {"ripple", {{"ripple", {}}}, "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='alpha(X,Y)'", 5},
        {"waveWarp", {{"waveWarp", {}}}, "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='alpha(X,Y)'", 5},
        {"magnify", {{"magnify", {}}}, "geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='alpha(X,Y)'", 5},
        // The picture is its own displacement map here: displace costs the same whatever the map holds.
        {"turbulentDisplace", {{"turbulentDisplace", {}}}, "split=3[a][x][y];[a][x][y]displace=edge=smear", 10},
        {"radialBlur", {{"radialBlur", {}}}, nullptr, 25},
        {"lensBlur", {{"lensBlur", {}}}, nullptr, 20},
        {"lensFlare", {{"lensFlare", {}}}, nullptr, 8},
    };
    return all;
}

// Builds the parameter list in the order of the effect's own table row, so position alone ties a
// value to its parameter. Surplus values are dropped.
FxEffect entry(const char *id, const QList<double> &values)
{
    FxEffect fx;
    fx.id = QString::fromLatin1(id);
    const E *row = effects().row(effects().index(fx.id));
    // A null row ends the loop at once, which leaves an effect with its id but no parameters.
    for (qsizetype i = 0; row && i < row->params.size(); ++i) {
        Param p;
        // With {30} for hueSaturation, parameter 0 becomes 30 and the later ones take their
        // defaults; with {30, 20} the first two are set.
        p.value = i < values.size() ? values.at(i) : row->params.at(i).def;
        fx.params.append(p);
    }
    return fx;
}

using benchsupport::medianOfRuns;

// The chain is looked up and built before the timing starts, so the measured part is only the
// picture assignment and the effects themselves.
void effectSide(benchmark::State &state, const Pair &pair)
{
    QList<FxEffect> chain;
    for (const auto &link : pair.chain)
        chain.append(entry(link.first, link.second));
    QImage picture;
    medianOfRuns(state, pair.limitMs, [&] {
        // Each run must start from the untouched source, or the effects would pile up from run to
        // run. The assignment only shares the pixels; the first write detaches a private copy, and
        // that copy counts towards the run.
        picture = source();
        // Each effect works on the result of the one before it, as the comma-separated peer chain
        // does.
        for (const FxEffect &fx : chain)
            effects().applyVideoEffect(picture, fx, 0, 1, 1, 0);
        // Keeps the compiler from discarding the result. constBits() is used because bits() could
        // detach and add a copy to the time.
        benchmark::DoNotOptimize(picture.constBits());
    }, kWarmUpSeconds);
}

// Needs a non-null filter, which registerPairs() checks. The frame and the graph are made once,
// outside the timed part.
void filterSide(benchmark::State &state, const Pair &pair)
{
    // Planar RGB with alpha is what the RGB filters take without a conversion step.
    const av::Frame frame = benchpeer::pictureFrame(source(), AV_PIX_FMT_GBRAP);
    // Format and size must agree with the frame built above, since the graph is set up for exactly
    // this input.
    const benchpeer::FilterPeer::Input input {{}, AV_PIX_FMT_GBRAP, source().size()};
    benchpeer::FilterPeer peer(input, QString::fromLatin1(pair.filter), kFilterThreads);
    // A description that cannot be built, for example because this FFmpeg lacks the filter, is
    // reported as an error on this benchmark and the others still run.
    if (!peer.ok()) {
        state.SkipWithError(qPrintable(peer.why()));
        return;
    }
    // The table's limit applies to the effect alone, so zero is passed here.
    medianOfRuns(state, 0, [&] {
        int got = 0;
        // A run that yields no frame has done no comparable work, and its short time must not pass
        // as a result.
        if (!peer.run(frame.get(), &got) || got == 0)
            state.SkipWithError("the filter gave no frame");
    }, kWarmUpSeconds);
}

void registerPairs()
{
    // Capturing pair by reference is sound because it names an element of the static list, not a
    // loop-local copy. Each effect is registered directly before its peer, so the two stand
    // together in the report.
    for (const Pair &pair : pairs()) {
        // The prefix allows one side to be picked by name, as in --benchmark_filter=effect/. Real
        // time is measured because work done on worker threads would not show in the calling
        // thread's CPU time.
        benchmark::RegisterBenchmark(QByteArray(QByteArray("effect/") + pair.name).constData(),
                                     [&pair](benchmark::State &s) { effectSide(s, pair); })
            ->Iterations(kRuns)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        // radialBlur, lensBlur and lensFlare have no filter and stop here.
        if (pair.filter)
            benchmark::RegisterBenchmark(QByteArray(QByteArray("ffmpeg/") + pair.name).constData(),
                                         [&pair](benchmark::State &s) { filterSide(s, pair); })
                ->Iterations(kRuns)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which chooses its platform plugin while being
    // constructed; offscreen lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Registration has to precede RunSpecifiedBenchmarks(), which only sees what is registered by
    // then.
    registerPairs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
