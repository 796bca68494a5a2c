// The grading engine, scopes and trackers on 1080p material, each beside the
// FFmpeg filter that does the nearest job on the same decoded picture (8
// filter threads). Run under taskset on 8 cores; each benchmark reports the
// median of its 100 runs in milliseconds, the trackers frames a second.
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "editor/effects/afx.h"
#include "editor/effects/gradeexport.h"
#include "editor/effects/gradeinstall.h"
#include "editor/effects/gradenodes.h"
#include "editor/effects/gradestages.h"
#include "editor/effects/gradetools.h"
#include "editor/effects/scopes.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tracker.h"
#include "editor/effects/trackeroperations.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"

#include "bench/support/benchmedia.h"
#include "tests/editor/effects/gradereference.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

using namespace editor;

namespace {

// The fixed iteration count of the paired rows and the node bake; other rows set their own where
// they are registered.
constexpr int kRuns = 100;
// For the filter graphs run inside this program. The ffmpeg command line in ffmpegTracker carries
// its own "8", so change the two together.
constexpr int kFilterThreads = 8;

// Built on first use and shared by all rows, so it must stay unchanged: kernels work on a copy of
// it.
const QImage &source()
{
    static const QImage picture = benchsupport::rampWithNoisePicture().convertToFormat(QImage::Format_RGB32);
    return picture;
}

// The same picture in the format for rows marked premultiplied, converted once so that no
// conversion is timed.
const QImage &premultipliedSource()
{
    static const QImage picture = source().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

// Holds the cubes, clips and projects of this run; the folder and its content go at exit.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Writes a table of n * n * n lines, 35,937 for n = 33, with f changing the three coordinates in
// place into the output colour. n must be at least 2, since n - 1 divides. If the file cannot be
// opened, the path returned is empty.
QString writeCube(const QString &name, int n, const std::function<void(double &, double &, double &)> &f)
{
    const QString path = folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray text = "LUT_3D_SIZE " + QByteArray::number(n) + '\n';
    // The .cube format wants red to change fastest and blue slowest, so the order of these loops
    // is part of the file format.
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                // Step 0 gives 0 and step n - 1 gives exactly 1; of 33 steps, number 16 gives 16 /
                // 32 = 0.5.
                double x = r / double(n - 1), y = g / double(n - 1), z = b / double(n - 1);
                f(x, y, z);
                text += QByteArray::number(x, 'f', 6) + ' ' + QByteArray::number(y, 'f', 6) + ' '
                    + QByteArray::number(z, 'f', 6) + '\n';
            }
    file.write(text);
    return path;
}

// Our lut3d rows and FFmpeg's both read this one file, so they apply the same table. It is written
// at the first call and its path kept.
const QString &curveCube()
{
    static const QString path = writeCube(QStringLiteral("curve33.cube"), 33, [](double &x, double &y, double &z) {
        // Copies of the inputs, because the outputs mix channels: x is overwritten before z needs
        // the old red.
        const double r = x, g = y, b = z;
        x = std::pow(r, 0.8) * 0.95 + 0.05 * g;
        y = g * g * (3 - 2 * g);
        z = std::sqrt(b) * 0.9 + 0.1 * r;
    });
    return path;
}

using benchsupport::medianOfRuns;

// The settings of the input stage, used by the gradeInput and typicalGrade rows.
Animation inputLook()
{
    Animation a;
    a.params[Exposure].value = 1;
    a.params[Shadows].value = 20;
    return a;
}

// With qualifier, the secondary correction and the skin tone are added on top of the curves, so
// the plain and the qualifier row differ by that work.
Animation curvesLook(bool qualifier)
{
    Animation a;
    // The same four points are written out in the "curves=master" filters of pairs(); change them
    // together or the two sides no longer draw the same curve.
    a.curves[0] = {{0, 0.04}, {0.3, 0.25}, {0.7, 0.78}, {1, 0.97}};
    a.curves[3] = {{0, 0}, {0.5, 0.45}, {1, 1}};
    if (qualifier) {
        a.secondary = true;
        a.params[SecHue].value = 200;
        a.params[SecHueShift].value = 20;
        a.params[SecSaturation].value = 30;
        a.params[SkinTone].value = 40;
    }
    return a;
}

// Builds the chain in its stored JSON form. The variant shifts nothing but the exposure of the
// first node, by 0.001 a step: 0 gives 0.3 and 129 gives 0.429. That makes chains of equal cost
// that still differ in content, which cuttingClips relies on.
QJsonObject fiveNodes(int variant)
{
    QList<ColorNode> chain(5);
    chain[0].exposure = 0.3 + variant * 0.001;
    chain[1].temperature = 20;
    chain[1].tint = -5;
    chain[2].lift = 0.02;
    chain[2].gamma = 0.1;
    chain[2].gain = 0.95;
    chain[3].hue = 10;
    chain[3].saturation = 15;
    chain[4].key = true;
    chain[4].keyHue = 30;
    chain[4].saturation = -20;
    chain[4].contrast = 10;
    return writeNodeChain(chain);
}

// Starts from the catalogue's default tool and overwrites its first values in order; those not
// given keep their defaults. The id must be in the catalogue, and the list must not be longer than
// the tool's own values.
FxTool tool(const char *id, const QList<double> &values = {}, const QString &file = {})
{
    FxTool t = afx::defaultTool(afx::toolIndex(QString::fromLatin1(id)));
    for (qsizetype i = 0; i < values.size(); ++i)
        t.v[size_t(i)] = values.at(i);
    t.file = file;
    return t;
}

// Runs one tool in place on the picture. Time and clip id are fixed at 1, so repeated runs ask for
// the same work; the other fields of the context keep their defaults.
void runTool(QImage &picture, const FxTool &t)
{
    afx::Ctx c;
    c.img = &picture;
    c.tool = &t;
    c.t = 1;
    c.clipId = 1;
    afx::runGrade(c);
}

// One row of the comparison: our kernel, the FFmpeg filter set against it and the limit for our
// side. registerAll turns it into a "grade/" benchmark and, where a filter is given, an "ffmpeg/"
// one of the same name.
struct Pair
{
    const char *name;
    std::function<void(QImage &)> ours; // works on a fresh copy of the source
    // Picks the input of our side alone; the filter side is always fed from source().
    bool premultiplied;
    // Null when there is no peer to run. The word CUBE in it stands for the path of curveCube()
    // and is replaced in filterSide.
    const char *filter;
    double limitMs;
    bool again = false; // ours on one picture back to back, as the filter side runs, instead of a new copy each run
};

// Fills the list at the first call and hands out the same one afterwards. The registered
// benchmarks keep references to its elements, so nothing may be added or removed once registerAll
// has run.
QList<Pair> &pairs()
{
    static QList<Pair> all;
    if (!all.isEmpty())
        return all;
    // Looks the tool up and copies it into the returned function while the list is built, so the
    // timed runs hold no catalogue lookup.
    const auto kernel = [](const char *id, QList<double> values = {}) {
        return [t = tool(id, values)](QImage &p) { runTool(p, t); };
    };
    all = {
        {"gradeInput", [](QImage &p) { gradeInput(p, inputLook(), 0); }, false, "exposure=exposure=1", 1.5},
        {"gradeFinish", [](QImage &p) { gradeFinish(p, curvesLook(false), 0); }, false,
         "curves=master='0/0.04 0.3/0.25 0.7/0.78 1/0.97'", 1.5},
        // The curves back to back on one picture, as the filter side runs (see legalizeAgain below).
        {"gradeFinishAgain", [](QImage &p) { gradeFinish(p, curvesLook(false), 0); }, false,
         "curves=master='0/0.04 0.3/0.25 0.7/0.78 1/0.97'", 1.5, true},
        {"gradeFinishQualifier", [](QImage &p) { gradeFinish(p, curvesLook(true), 0); }, false,
         "curves=master='0/0.04 0.3/0.25 0.7/0.78 1/0.97',huesaturation=hue=20:colors=c:saturation=0.3", 5},
        {"legalize", [](QImage &p) { legalize(p); }, false, "limiter=min=16:max=235", 3},
        // One picture limited back to back, as the filter runs on the frames it reuses: the threads find
        // their rows in their caches and stay awake, where the row above gives them a new copy and its
        // pause lets them sleep before each run.
        {"legalizeAgain", [](QImage &p) { legalize(p); }, false, "limiter=min=16:max=235", 3, true},
        // The former floating-point path beside it, same bytes.
        {"legalizeFloatingPath", [](QImage &p) { gradereference::legalize(p); }, false, nullptr, 3},
        {"nodeApply", [](QImage &p) { applyNodeGrade(p, fiveNodes(0)); }, false, "lut3d=file=CUBE", 4},
        // The same apply beside FFmpeg's other table filter: a level-6 Hald picture (36 points) made once.
        {"nodeApplyHald", [](QImage &p) { applyNodeGrade(p, fiveNodes(0)); }, false,
         "haldclutsrc=level=6,trim=end_frame=1[h];[in][h]haldclut", 4},
        {"kernelPlain", kernel("cineGrade"), true, "selectivecolor=reds=0 0 0.2 0", 4},
        {"kernelBleach", kernel("bleachBypass", {70, 40, 60, 0, 20}), true, "colorbalance=rs=0.2:bh=-0.1", 4},
        {"kernelAces", kernel("aces"), true, "colorbalance=rs=0.2:bh=-0.1", 8},
        {"kernelDayForNight", kernel("dayForNight", {1.5, 70, 50, 30, 0, 30}), true, "colorbalance=rs=0.2:bh=-0.1", 8},
        {"kernelBlurredCopy", kernel("shadowRecovery"), true, "tonemap=hable", 15},
        {"kernelNightToDay", kernel("nightToDay"), true, "tonemap=hable", 15},
        {"colourMatch", kernel("colourMatch"), true, "colorbalance=rs=0.2:bh=-0.1", 12},
        {"lut3d",
         [](QImage &p) {
             // Here the tool is built in each run, so that small cost is timed too. The cube file
             // is there by the time the clock starts, as the untimed first run in oursSide has
             // asked for it.
             runTool(p, tool("lut3d", {100, 0, 0, 0}, curveCube()));
         },
         true, "lut3d=file=CUBE", 5},
        {"lut3dShaper",
         [](QImage &p) {
             runTool(p, tool("lut3d", {100, 0, 0.5, 1}, curveCube()));
         },
         true, "lut3d=file=CUBE", 10},
        {"typicalGrade",
         [](QImage &p) {
             // The stages run in the order of the filter chain below. legalize has to be last,
             // since a grade after it could push levels out of range again. Building the looks and
             // the node chain is part of the time.
             const Animation input = inputLook(), finish = curvesLook(true);
             gradeInput(p, input, 0);
             gradeFinish(p, finish, 0);
             applyNodeGrade(p, fiveNodes(0));
             legalize(p);
         },
         false,
         "exposure=exposure=1,curves=master='0/0.04 0.3/0.25 0.7/0.78 1/0.97',huesaturation=hue=20:saturation=0.3,"
         "lut3d=file=CUBE,limiter=min=16:max=235",
         15},
        {"scopes360",
         [](QImage &p) {
             // Scaled down once for all four scopes; the scaling is inside the timed run, so the 3
             // ms limit covers it too.
             const QImage small = p.scaledToWidth(kScopeWidth, Qt::FastTransformation);
             benchmark::DoNotOptimize(waveformImage(small, QSize(400, 200), false).constBits());
             benchmark::DoNotOptimize(vectorscopeImage(small, 200).constBits());
             benchmark::DoNotOptimize(histogram(small).peak);
             benchmark::DoNotOptimize(broadcastVerdict(small).share);
         },
         false, nullptr, 3},
        {"waveform1080",
         [](QImage &p) { benchmark::DoNotOptimize(waveformImage(p, QSize(720, 256), false).constBits()); }, false,
         "waveform", 8},
        // The filter above traces the picture's first plane (green) alone; this one traces its luma, as ours does.
        {"waveform1080Luma",
         [](QImage &p) { benchmark::DoNotOptimize(waveformImage(p, QSize(720, 256), false).constBits()); }, false,
         "format=gray,waveform", 8},
        // FFmpeg's parade traces each plane's levels over its 1 920 columns; ours bins them into 240 a part.
        {"parade1080", [](QImage &p) { benchmark::DoNotOptimize(waveformImage(p, QSize(720, 256), true).constBits()); },
         false, "waveform=display=parade:components=7", 8},
        {"vectorscope1080", [](QImage &p) { benchmark::DoNotOptimize(vectorscopeImage(p, 256).constBits()); }, false,
         "vectorscope", 8},
        {"histogram1080", [](QImage &p) { benchmark::DoNotOptimize(histogram(p).peak); }, false, "histogram", 4},
        {"waveform1080FloatingPath",
         [](QImage &p) {
             // The reference version of the same scope at the same size, so the row can be read
             // directly against waveform1080.
             benchmark::DoNotOptimize(gradereference::waveformImage(p, QSize(720, 256), false).constBits());
         },
         false, nullptr, 8},
        {"parade1080FloatingPath",
         [](QImage &p) {
             benchmark::DoNotOptimize(gradereference::waveformImage(p, QSize(720, 256), true).constBits());
         },
         false, nullptr, 8},
        {"vectorscope1080FloatingPath",
         [](QImage &p) { benchmark::DoNotOptimize(gradereference::vectorscopeImage(p, 256).constBits()); }, false,
         nullptr, 8},
        {"histogram1080FloatingPath", [](QImage &p) { benchmark::DoNotOptimize(gradereference::histogram(p).peak); },
         false, nullptr, 4},
    };
    return all;
}

// Runs the kernel once untimed, then takes one of two ways: "again" rows repeat it on the same
// picture, the others get a new copy for each run. Both report a median against the row's limit.
void oursSide(benchmark::State &state, const Pair &pair)
{
    QImage picture;
    const QImage &from = pair.premultiplied ? premultipliedSource() : source();
    // The first run bakes and reads what later runs reuse.
    picture = from.copy();
    pair.ours(picture);
    // The picture is not restored between these runs, so each works on the output of the one
    // before, starting with that of the warm-up.
    if (pair.again) {
        medianOfRuns(state, pair.limitMs, [&] {
            pair.ours(picture);
            benchmark::DoNotOptimize(picture.constBits());
        });
        return;
    }
    // The fresh copy of each run is made outside the timing.
    std::vector<double> ms;
    // Room for all runs up front, so the list does not grow while the benchmark loops.
    ms.reserve(kRuns);
    for (auto _ : state) {
        state.PauseTiming();
        // copy() duplicates the pixels at once. A plain assignment would share them with the
        // static source, and the kernel's first write would then make the copy inside the timed
        // part.
        picture = from.copy();
        state.ResumeTiming();
        // Timed by hand as well, because the median needs the single runs and the library's own
        // clock gives a mean over them.
        const auto start = std::chrono::steady_clock::now();
        pair.ours(picture);
        benchmark::DoNotOptimize(picture.constBits());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    benchsupport::reportMedian(state, ms, pair.limitMs);
}

// Runs the row's filter inside this process on one frame that is converted beforehand and fed
// again in each run, so neither decoding nor conversion is timed. A graph that cannot be built
// skips the row with the reason.
void filterSide(benchmark::State &state, const Pair &pair)
{
    // Filters without the word CUBE pass through unchanged.
    const QString filter = QString::fromLatin1(pair.filter).replace(QStringLiteral("CUBE"), curveCube());
    const av::Frame frame = benchpeer::pictureFrame(source(), AV_PIX_FMT_GBRAP);
    // A graph of two chains names the picture's input "[in]".
    const QByteArray label = filter.contains(QStringLiteral("[in]")) ? QByteArray("in") : QByteArray();
    const benchpeer::FilterPeer::Input input{label, AV_PIX_FMT_GBRAP, source().size()};
    benchpeer::FilterPeer peer(input, filter, kFilterThreads);
    if (!peer.ok()) {
        state.SkipWithError(qPrintable(peer.why()));
        return;
    }
    medianOfRuns(state, 0, [&] {
        int got = 0;
        // A filter may accept a frame and hold it back, so success alone is not enough: a run that
        // gave no picture would be timed as too cheap.
        if (!peer.run(frame.get(), &got) || got == 0)
            state.SkipWithError("the filter gave no frame");
    });
}

// Times the bake by itself: the chain is parsed before the loop and bakeNodeCube is called
// directly instead of through applyNodeGrade, with no picture involved.
void nodeBake(benchmark::State &state)
{
    const QList<ColorNode> chain = readNodeChain(fiveNodes(0));
    medianOfRuns(state, 4, [&] { benchmark::DoNotOptimize(bakeNodeCube(chain, -1)->data.data()); });
}

// Exports the whole look, curves, qualifier and nodes, as a cube of 33 points a side. The same
// file is written again in each run, so writing it out is part of the time.
void lookExport(benchmark::State &state)
{
    Animation look = curvesLook(true);
    look.params[Exposure].value = 0.5;
    look.nodes = fiveNodes(1);
    const QString path = folder().filePath(QStringLiteral("export.cube"));
    medianOfRuns(state, 40, [&] { exportCubeLook(look, 0, path, 33, nullptr); });
}

// Thirty graded clips cut in turn on one rendering thread: bakes after the first round.
void cuttingClips(benchmark::State &state)
{
    // Small, so that applying the cube costs little; what counts here is how often a cube is
    // baked, not the pixels.
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(qRgb(90, 120, 150));
    // The first round gives each of the 30 chains its turn before counting begins.
    for (int i = 0; i < 30; ++i)
        applyNodeGrade(picture, fiveNodes(100 + i));
    // Read after the first round, so its bakes are left out. "rebakes" sums over all iterations: 0
    // means that the 30 cubes stayed in reach through all 10 rounds, and 300 would be one bake for
    // every apply.
    const int before = nodeCubeBakes();
    for (auto _ : state)
        for (int i = 0; i < 30; ++i)
            applyNodeGrade(picture, fiveNodes(100 + i));
    state.counters["rebakes"] = nodeCubeBakes() - before;
}

// Encodes the clip at the first call, 250 pictures or ten seconds at 25 fps, and keeps the path
// for the trackers on both sides. A failure is kept as well, as an empty path, which callers test
// before they use it.
const QString &hdClip()
{
    static const QString path = [] {
        const QString p = folder().filePath(QStringLiteral("shake1080p25.mp4"));
        return benchsupport::makeTextureVideo(p, QSize(1920, 1080), 250, 8000000) ? p : QString();
    }();
    return path;
}

Project clipProject(Clip **clip)
{
    // Built once and then reused. The caller gets a copy, while *clip points into this static
    // project: a change through the pointer does not show in the copy already returned.
    static Project project;
    if (project.clips.isEmpty()) {
        project.size = QSize(1920, 1080);
        project.fps = 25;
        Media m;
        m.path = hdClip();
        m.hasVideo = true;
        m.size = QSize(1920, 1080);
        const int media = project.addMedia(m);
        Clip c;
        c.id = project.takeId();
        c.media = media;
        c.track = project.trackIds(0).constFirst();
        // The full length of hdClip() in frames.
        c.length = 250;
        project.clips.append(c);
    }
    *clip = &project.clips.first();
    return project;
}

// Kind 0 follows four parts, kind 1 the block under a mask, any other steadies the whole clip. The
// timer covers the complete call, with the frames it reads, and the counters give frames a second
// over all iterations and mean seconds for one.
void trackerFps(benchmark::State &state, int kind)
{
    if (hdClip().isEmpty()) {
        state.SkipWithError("no H.264 clip");
        return;
    }
    Clip *clip = nullptr;
    Project project = clipProject(&clip);
    const int id = project.clips.first().id;
    const TrackSource source = trackSource(project, project.clips.first());
    double seconds = 0;
    int frames = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QString why;
        if (kind == 0) {
            // Four squares of 130 a side around the given centres: (-600, -300) becomes a square
            // from (-665, -365) to (-535, -235).
            QList<QRectF> parts;
            for (const QPointF &p : {QPointF(-600, -300), QPointF(600, -300), QPointF(600, 300), QPointF(-600, 300)})
                parts.append(QRectF(p.x() - 65, p.y() - 65, 130, 130));
            const auto track = followPart(source, parts, 0, 1, {}, &why);
            // Takes the length of the first part's track alone, so a picture in which four parts
            // are followed counts as one frame. An empty result adds nothing.
            frames += track.isEmpty() ? 0 : int(track.first().size());
        } else if (kind == 1) {
            const auto offsets = followMaskBlock(source, QPolygonF(QRectF(-200, -150, 400, 300)), 0, 1, {}, &why);
            frames += int(offsets.size());
        } else {
            // trackSteady writes its result into the project it is given, so each iteration works
            // on its own copy and starts without an earlier result.
            Project copy = project;
            SteadyOptions options;
            options.smoothingSeconds = 1;
            // The call tells only whether it succeeded, so a success counts as the 250 frames of
            // the clip.
            if (trackSteady(copy, id, -1, options, {}, &why))
                frames += 250;
        }
        seconds += timer.elapsed() / 1000.0;
        if (!why.isEmpty())
            state.SkipWithError(qPrintable(why));
    }
    // The timer counts whole milliseconds, so a tracker that fails at once can leave 0 seconds;
    // the test avoids dividing by it.
    state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
    state.counters["seconds"] = seconds / std::max<int64_t>(state.iterations(), 1);
}

// The peer as a command: start-up and decoding of the same clip are in its time, and the pictures
// go to the null output, so nothing is encoded.
void ffmpegTracker(benchmark::State &state, const char *filter)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty() || hdClip().isEmpty()) {
        state.SkipWithError("no ffmpeg or clip");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess p;
        // vidstabdetect names its result file without a folder, so it lands in the temporary one
        // and is removed with it.
        p.setWorkingDirectory(folder().path());
        p.start(ffmpeg,
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-threads"), QStringLiteral("8"),
                 QStringLiteral("-i"), hdClip(), QStringLiteral("-vf"), QString::fromLatin1(filter),
                 QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        // Waits at most five minutes, since the 30 seconds allowed by default could cut off a slow
        // filter.
        p.waitForFinished(300000);
        seconds += timer.elapsed() / 1000.0;
        if (p.exitCode() != 0)
            state.SkipWithError(p.readAllStandardError().constData());
    }
    state.counters["fps"] = seconds > 0 ? 250.0 * double(state.iterations()) / seconds : 0;
    state.counters["seconds"] = seconds / std::max<int64_t>(state.iterations(), 1);
}

// JorvEditor --playtest on a 1080p25 project of two graded tracks (five
// nodes, curves and the qualifier on each), broadcast-safe: pictures shown
// against frames played.
void playtest(benchmark::State &state, bool graded)
{
    // Looked for next to the benchmark's own folder, so the result does not depend on the
    // directory the benchmark is started from.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/JorvEditor");
    const QString a = folder().filePath(QStringLiteral("trackA.mp4")),
                  b = folder().filePath(QStringLiteral("trackB.mp4"));
    // The graded and the plain run use the same two clips, so whichever comes first makes them.
    // Each has 150 pictures, six seconds at 25 fps.
    const auto made = [](const QString &clip) {
        return QFile::exists(clip) || benchsupport::makeTextureVideo(clip, QSize(1920, 1080), 150, 8000000);
    };
    if (!QFile::exists(program) || !made(a) || !made(b)) {
        state.SkipWithError("no program or clips");
        return;
    }
    Project project;
    project.size = QSize(1920, 1080);
    project.fps = 25;
    // Without grading the same clips, sizes and tracks are played, so the gap between the two rows
    // is what the grade and the broadcast limit cost.
    project.broadcastSafe = graded;
    const QList<int32_t> tracks = project.trackIds(0);
    for (int i = 0; i < 2; ++i) {
        Media m;
        m.path = i == 0 ? a : b;
        m.hasVideo = true;
        m.size = QSize(1920, 1080);
        const int media = project.addMedia(m);
        Clip c;
        c.id = project.takeId();
        c.media = media;
        c.track = tracks.at(i);
        c.length = 150;
        if (graded) {
            c.fx = curvesLook(true);
            c.fx->params[Exposure].value = 0.3;
            // The index gives the two tracks slightly different chains, so one baked cube cannot
            // serve both.
            c.fx->nodes = fiveNodes(i);
        }
        if (i == 1)
            c.fx->params[Scale].value = 60; // the lower track shows around it
        project.clips.append(c);
    }
    project.sortClips();
    // A name for each version, so the two rows do not overwrite each other's project.
    const QString path =
        folder().filePath(graded ? QStringLiteral("graded.jorvedit") : QStringLiteral("plain.jorvedit"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the project");
        return;
    }
    file.write(project.writeDocument());
    // Closing writes out what QFile still buffers; the editor is a separate process and would
    // otherwise read an incomplete project.
    file.close();
    state.SetLabel(benchsupport::runPlayTest(state, program, path).line.toStdString());
}

// Names and registers all rows; nothing is measured until main runs them. Wall time is used
// throughout, since work done on other threads or in another process would be missing from the CPU
// time of the calling thread.
void registerAll()
{
    for (const Pair &pair : pairs()) {
        // The function keeps a reference to the pair, which stays valid because the list in
        // pairs() is static. The name is a temporary, but the library stores its own copy.
        benchmark::RegisterBenchmark(QByteArray(QByteArray("grade/") + pair.name).constData(),
                                     [&pair](benchmark::State &s) { oursSide(s, pair); })
            ->Iterations(kRuns)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        // Rows without a filter, such as the floating-point paths, get no "ffmpeg/" partner.
        if (pair.filter)
            benchmark::RegisterBenchmark(QByteArray(QByteArray("ffmpeg/") + pair.name).constData(),
                                         [&pair](benchmark::State &s) { filterSide(s, pair); })
                ->Iterations(kRuns)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::RegisterBenchmark("grade/nodeBake", nodeBake)
        ->Iterations(kRuns)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("grade/lookExport33", lookExport)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Ten rounds of thirty clips after the one that fills the cache.
    benchmark::RegisterBenchmark("grade/thirtyClipsCutInTurn", cuttingClips)->Iterations(10)->UseRealTime();
    benchmark::RegisterBenchmark("grade/playtestTwoGradedTracks", [](benchmark::State &s) { playtest(s, true); })
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("grade/playtestTwoPlainTracks", [](benchmark::State &s) { playtest(s, false); })
        ->Iterations(1)
        ->UseRealTime();
    // A single iteration is enough for the trackers, as one already goes through the ten-second
    // clip.
    benchmark::RegisterBenchmark("track/followPart4", [](benchmark::State &s) { trackerFps(s, 0); })
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("track/maskBlock", [](benchmark::State &s) { trackerFps(s, 1); })
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("track/steady10s", [](benchmark::State &s) { trackerFps(s, 2); })
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ffmpeg/vidstabdetect",
                                 [](benchmark::State &s) { ffmpegTracker(s, "vidstabdetect=result=bench.trf"); })
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ffmpeg/deshake", [](benchmark::State &s) { ffmpegTracker(s, "deshake"); })
        ->Iterations(1)
        ->UseRealTime();
}

} // namespace

// The order matters: the platform before the application, the grading before the rows, and all
// rows registered before the library runs them. The context is declared here so that it outlives
// the benchmarks.
int main(int argc, char **argv)
{
    // Has to come before QGuiApplication, which chooses its platform when it is constructed;
    // offscreen lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    EditorContext context;
    installGrading(context);
    // Already builds the list of pairs, and with it looks up the tools.
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
