// Every look of the motion-graphic categories painted here, one 1080p frame
// at a time on one thread, at frames spread over the kind's length: the
// median and the 99th percentile against the 20 ms goal, also for "Neon
// outline" over a pasted list of 100,000 rows; and the text-point
// cloud cold (a new text each run) and warm (the cached one); the looks
// with a title beside FFmpeg's drawtext drawing the same lines, frame for
// frame in one run; "Classic columns" beside an FFmpeg graph drawing the same
// five bars, names and values with drawbox and drawtext, in one run; and the
// editor's --playtest of a 1080p25 project with one motion graphic over H.264
// video, and of a story card and bar race over H.264 video; and "Fern" as the
// program draws it on a 1080p timeline: each frame through the renderer and
// the export's picture conversion, and the editor's --export of the clip.
//
// Each frame is painted on a thread of the global pool: from there Qt fills
// spans on the painting thread itself instead of fanning them out to the
// pool, so the figure is what one thread costs.
#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "bench/support/filterpeer.h"
#include "bench/support/ticktimings.h"
#include "editor/export/pictureconvert.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motioninstall.h"
#include "editor/graphics/motion/motiontext.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/render/framecache.h"
#include "editor/render/renderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QFont>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace editor;

namespace {

constexpr double kGoalMs = 20;
constexpr int kFramesPerKind = 40;
const QSize kHd(1920, 1080);

// Runs `work` on a thread of the global pool and waits for it.
template <typename F>
void onOneThread(F work)
{
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        work();
        done.release();
    });
    done.acquire();
}
// The categories this library paints: 3D typography, path animation, vector
// animation, procedural, type showcase, path tools, type motion.
constexpr int kCategories[] = {3, 7, 8, 12, 15, 16, 21};
// The heavy looks with a title drawn beside drawtext: deep extrude, word
// roller, path tools, echo stack and marquee rows.
constexpr int kTitleLooks[] = {68, 300, 309, 342, 343};
const char kTitleFont[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
// Infographics, data, compositing, callouts, maps, news, bounce, bar charts
// and London, timed in a run of their own.
constexpr int kChartCategories[] = {10, 11, 14, 17, 18, 19, 20, 22, 23};

// The kind's frames spread over its length, each timed on one thread.
void timeFrames(benchmark::State &state, int kind, const QString &text)
{
    Clip clip;
    clip.length = std::llround(MotionGraphics::seconds(kind) * 25);
    clip.fx->overlay = kind;
    clip.fx->text = text;
    QImage target(kHd, QImage::Format_ARGB32_Premultiplied);
    QList<double> ms;
    int k = 0;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        const double frame = double(clip.length - 1) * (k++ % kFramesPerKind) / kFramesPerKind;
        onOneThread([&] {
            const auto start = std::chrono::steady_clock::now();
            MotionGraphics::paint(target, clip, frame, 25, 0);
            ms.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        });
    }
    state.counters["median_ms"] = benchsupport::percentileOf(ms, 0.5);
    state.counters["p99_ms"] = benchsupport::percentileOf(ms, 0.99);
    state.counters["limit_ms"] = kGoalMs;
    state.SetLabel(MotionGraphics::name(kind).toStdString());
}

void BM_Look(benchmark::State &state)
{
    const int kind = int(state.range(0));
    timeFrames(state, kind, MotionGraphics::sampleText(kind));
}

template <size_t N>
void addKinds(benchmark::internal::Benchmark *b, const int (&categories)[N])
{
    for (int category : categories) {
        int first = 0;
        const int n = MotionGraphics::kindsIn(category, &first);
        for (int k = first; k < first + n; ++k)
            b->Arg(k);
    }
}

// Text as drawtext reads it inside a quoted option.
QString drawtextWords(QString text)
{
    for (const char *special : {"\\", "'", ":", "%", ","})
        text.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
    return text;
}

// The sample's lines as drawtext draws them: the first large and centred,
// the rest smaller below it.
QString drawtextOf(const QString &sample)
{
    QStringList parts;
    const QStringList lines = sample.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        parts.append(QStringLiteral("drawtext=fontfile=%1:text='%2':fontsize=%3:fontcolor=white:"
                                    "x=(w-text_w)/2:y=(h-text_h)/2%4")
                         .arg(QString::fromLatin1(kTitleFont), drawtextWords(lines.at(i)), i == 0 ? "180" : "44",
                              i == 0 ? QStringLiteral("-40") : QStringLiteral("+%1").arg(100 + 60 * i)));
    }
    return parts.join(QLatin1Char(','));
}

// One thread each: the look's frame, then drawtext's frame of the same lines.
void BM_TitleBesideDrawtext(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const QString sample = MotionGraphics::sampleText(kind);
    if (!QFile::exists(QString::fromLatin1(kTitleFont)) || sample.trimmed().isEmpty()) {
        state.SkipWithError("no font or no title");
        return;
    }
    QImage ground(kHd, QImage::Format_ARGB32);
    ground.fill(Qt::transparent);
    const av::Frame input = benchpeer::pictureFrame(ground, AV_PIX_FMT_BGRA);
    benchpeer::FilterPeer peer(benchpeer::FilterPeer::Input{QByteArray(), AV_PIX_FMT_BGRA, kHd}, drawtextOf(sample), 1);
    if (!peer.ok()) {
        state.SkipWithError(qPrintable(peer.why()));
        return;
    }
    Clip clip;
    clip.length = std::llround(MotionGraphics::seconds(kind) * 25);
    clip.fx->overlay = kind;
    clip.fx->text = sample;
    QImage target(kHd, QImage::Format_ARGB32_Premultiplied);
    QList<double> ours, theirs;
    int k = 0;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        const double frame = double(clip.length - 1) * (k++ % kFramesPerKind) / kFramesPerKind;
        onOneThread([&] {
            const auto start = std::chrono::steady_clock::now();
            MotionGraphics::paint(target, clip, frame, 25, 0);
            ours.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        });
        const auto start = std::chrono::steady_clock::now();
        int got = 0;
        if (!peer.run(input.get(), &got) || got == 0) {
            state.SkipWithError("the filter gave no frame");
            return;
        }
        theirs.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double oursMedian = benchsupport::percentileOf(ours, 0.5);
    const double theirsMedian = benchsupport::percentileOf(theirs, 0.5);
    state.counters["median_ms"] = oursMedian;
    state.counters["p99_ms"] = benchsupport::percentileOf(ours, 0.99);
    state.counters["drawtext_median_ms"] = theirsMedian;
    state.counters["drawtext_p99_ms"] = benchsupport::percentileOf(theirs, 0.99);
    state.counters["ratio"] = theirsMedian > 0 ? oursMedian / theirsMedian : 0;
    state.SetLabel(MotionGraphics::name(kind).toStdString());
}

void titleArguments(benchmark::internal::Benchmark *b)
{
    for (int kind : kTitleLooks)
        b->Arg(kind);
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// JorvEditor --playtest of 6 s at 1080p25: an H.264 clip under a motion
// graphic of the given kind and text.
void playtestOverVideo(benchmark::State &state, int kind, const QString &text)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/JorvEditor");
    const QString video = folder().filePath(QStringLiteral("under.mp4"));
    if (!QFile::exists(program)
        || (!QFile::exists(video) && !benchsupport::makeTextureVideo(video, kHd, 150, 8000000))) {
        state.SkipWithError("no program or clip");
        return;
    }
    Project project;
    project.size = kHd;
    project.fps = 25;
    const QList<int32_t> tracks = project.trackIds(0);
    Media footage;
    footage.path = video;
    footage.hasVideo = true;
    footage.size = kHd;
    Media motion;
    motion.generator = QStringLiteral("motion");
    motion.hasVideo = true;
    Clip under;
    under.id = project.takeId();
    under.media = project.addMedia(footage);
    under.track = tracks.at(0);
    under.length = 150;
    Clip over;
    over.id = project.takeId();
    over.media = project.addMedia(motion);
    over.track = tracks.at(1);
    over.length = 150;
    over.fx->overlay = kind;
    over.fx->text = text;
    project.clips = {under, over};
    project.sortClips();
    const QString path = folder().filePath(QStringLiteral("motion.jorvedit"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the project");
        return;
    }
    file.write(project.writeDocument());
    file.close();
    const QString line = benchsupport::runPlayTest(state, program, path).line;
    state.SetLabel(QString(MotionGraphics::name(kind) + QStringLiteral(": ") + line).toStdString());
}

// The heaviest kinds.
void BM_PlaytestMotionOverVideo(benchmark::State &state)
{
    const int kind = int(state.range(0));
    playtestOverVideo(state, kind, MotionGraphics::sampleText(kind));
}

void lookArguments(benchmark::internal::Benchmark *b)
{
    addKinds(b, kCategories);
}

void chartLookArguments(benchmark::internal::Benchmark *b)
{
    addKinds(b, kChartCategories);
}

QFont cloudFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(220);
    f.setWeight(QFont::Bold);
    return f;
}

void BM_TextImageCold(benchmark::State &state)
{
    int n = 0;
    const QFont f = cloudFont();
    for (auto _ : state)
        benchmark::DoNotOptimize(textImage(QStringLiteral("JORV %1").arg(n++), f, kHd, 4));
}

void BM_TextImageWarm(benchmark::State &state)
{
    const QFont f = cloudFont();
    textImage(QStringLiteral("JORV"), f, kHd, 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(textImage(QStringLiteral("JORV"), f, kHd, 4));
}

int firstOf(int category)
{
    int first = 0;
    MotionGraphics::kindsIn(category, &first);
    return first;
}

// "Neon outline" over a pasted list of 100,000 rows: only the bars at least a
// pixel wide are laid out and drawn.
QString manyRows()
{
    QString data = QStringLiteral("Many\n");
    for (int i = 0; i < 100000; ++i)
        data += QStringLiteral("R%1 %2;").arg(i).arg(i % 17);
    return data;
}

void BM_NeonOutlineManyRows(benchmark::State &state)
{
    timeFrames(state, firstOf(23) + 7, manyRows());
}

// The same pasted list played over video: the player must keep up.
void BM_PlaytestNeonOutlineManyRows(benchmark::State &state)
{
    playtestOverVideo(state, firstOf(23) + 7, manyRows());
}

// The look's own geometry: the plot from 12 % to 88 % of the width and 20 %
// to 80 % of the height, one slot per bar with the bar 62 % of it, the axis
// running to 100, names below the plot and values above each bar.
QString columnsGraph(const QString &font)
{
    struct Bar
    {
        const char *name;
        int value;
    };
    const Bar bars[] = {{"Online", 80}, {"Retail", 64}, {"Partners", 99}, {"Direct", 87}, {"Events", 72}};
    const double w = kHd.width(), h = kHd.height();
    const double left = 0.12 * w, bottom = 0.8 * h, plotW = 0.76 * w, plotH = 0.6 * h, slot = plotW / 5;
    QStringList chain;
    chain << QStringLiteral("drawtext=fontfile=%1:text='Revenue by channel':fontsize=50:fontcolor=white:"
                            "x=(w-text_w)/2:y=%2")
                 .arg(font)
                 .arg(int(0.1 * h - 25));
    chain << QStringLiteral("drawbox=x=%1:y=%2:w=%3:h=3:color=white@0.8:t=fill")
                 .arg(int(left))
                 .arg(int(bottom))
                 .arg(int(plotW));
    for (int j = 0; j < 5; ++j) {
        const double cx = left + (j + 0.5) * slot, bw = 0.62 * slot, bh = plotH * bars[j].value / 100.0;
        chain << QStringLiteral("drawbox=x=%1:y=%2:w=%3:h=%4:color=0x4f7cff:t=fill")
                     .arg(int(cx - bw / 2))
                     .arg(int(bottom - bh))
                     .arg(int(bw))
                     .arg(int(bh));
        chain << QStringLiteral("drawtext=fontfile=%1:text='%2':fontsize=26:fontcolor=white:x=%3-text_w/2:y=%4")
                     .arg(font, QString::number(bars[j].value))
                     .arg(int(cx))
                     .arg(int(bottom - bh - 33));
        chain << QStringLiteral("drawtext=fontfile=%1:text='%2':fontsize=26:fontcolor=white@0.85:x=%3-text_w/2:y=%4")
                     .arg(font, QLatin1String(bars[j].name))
                     .arg(int(cx))
                     .arg(int(bottom + 15));
    }
    return chain.join(QLatin1Char(','));
}

// Both drawings of one settled frame timed in turn in each iteration.
void BM_ClassicColumnsBesideFfmpeg(benchmark::State &state)
{
    const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!QFile::exists(font)) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const int kind = firstOf(23);
    Clip clip;
    clip.length = std::llround(MotionGraphics::seconds(kind) * 25);
    clip.fx->overlay = kind;
    clip.fx->text = MotionGraphics::sampleText(kind);
    QImage target(kHd, QImage::Format_ARGB32_Premultiplied);
    QImage ground(kHd, QImage::Format_ARGB32);
    ground.fill(Qt::transparent);
    const av::Frame frame = benchpeer::pictureFrame(ground, AV_PIX_FMT_BGRA);
    benchpeer::FilterPeer peer(benchpeer::FilterPeer::Input{QByteArray(), AV_PIX_FMT_BGRA, kHd}, columnsGraph(font), 1);
    if (!peer.ok()) {
        state.SkipWithError(qPrintable(peer.why()));
        return;
    }
    const double settled = double(clip.length) - 10;
    QList<double> ours, theirs;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        onOneThread([&] {
            const auto drawn = std::chrono::steady_clock::now();
            MotionGraphics::paint(target, clip, settled, 25, 0);
            ours.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawn).count());
        });
        const auto start = std::chrono::steady_clock::now();
        int got = 0;
        if (!peer.run(frame.get(), &got) || got == 0) {
            state.SkipWithError("the filter gave no frame");
            return;
        }
        theirs.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double a = benchsupport::percentileOf(ours, 0.5), b = benchsupport::percentileOf(theirs, 0.5);
    state.counters["median_ms"] = a;
    state.counters["p99_ms"] = benchsupport::percentileOf(ours, 0.99);
    state.counters["ffmpeg_median_ms"] = b;
    state.counters["ffmpeg_p99_ms"] = benchsupport::percentileOf(theirs, 0.99);
    state.counters["ratio"] = b > 0 ? a / b : 0;
    state.SetLabel("Classic columns / drawbox+drawtext");
}

QTemporaryDir &playFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// Eight seconds of 1080p25 H.264 on V1, the first story card on V2 and the
// bar race on V3 over the whole of it.
bool writeCardAndRaceProject(const QString &path)
{
    constexpr int kFrames = 200;
    const QString video = playFolder().filePath(QStringLiteral("ground.mp4"));
    if (!QFile::exists(video) && !benchsupport::makeTextureVideo(video, kHd, kFrames + 20, 8000000))
        return false;
    Project project;
    project.size = kHd;
    project.fps = 25;
    QList<int32_t> tracks = project.trackIds(0);
    while (tracks.size() < 3) {
        project.addTrack(0);
        tracks = project.trackIds(0);
    }
    Media ground;
    ground.path = video;
    ground.hasVideo = true;
    ground.size = kHd;
    ground.fps = 25;
    ground.durationUs = (kFrames + 20) * 40000LL;
    const int32_t groundId = project.addMedia(ground);
    Media motion;
    motion.generator = QStringLiteral("motion");
    motion.hasVideo = true;
    const int32_t motionId = project.addMedia(motion);
    Clip under;
    under.id = project.takeId();
    under.media = groundId;
    under.track = tracks.at(0);
    under.length = kFrames;
    project.clips.append(under);
    int n = 1;
    for (const int kind : {firstOf(19), firstOf(11)}) {
        Clip over;
        over.id = project.takeId();
        over.media = motionId;
        over.track = tracks.at(n++);
        over.length = kFrames;
        over.fx->overlay = kind;
        over.fx->text = MotionGraphics::sampleText(kind);
        project.clips.append(over);
    }
    project.sortClips();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(project.writeDocument());
    return true;
}

void BM_PlayCardAndRace(benchmark::State &state)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/JorvEditor");
    const QString path = playFolder().filePath(QStringLiteral("card-and-race.jorvedit"));
    if (!QFile::exists(program) || !writeCardAndRaceProject(path)) {
        state.SkipWithError("no program, video or project");
        return;
    }
    const benchsupport::PlayTest run = benchsupport::runPlayTest(state, program, path);
    if (run.played == 0)
        state.SkipWithError(qPrintable(QStringLiteral("no play: ") + run.line));
    state.SetLabel(run.line.toStdString());
}

constexpr int kFern = 249;
constexpr int kFernFrames = 125; // its 5 s at 25 fps

// A 1080p25 timeline with one Fern clip over its whole length.
Project fernProject()
{
    Project project;
    project.size = kHd;
    project.fps = 25;
    Media motion;
    motion.generator = QStringLiteral("motion");
    motion.hasVideo = true;
    Clip clip;
    clip.id = project.takeId();
    clip.media = project.addMedia(motion);
    clip.track = project.trackIds(0).at(0);
    clip.length = kFernFrames;
    clip.fx->overlay = kFern;
    project.clips = {clip};
    project.sortClips();
    return project;
}

// Each frame of the clip in turn as the export draws it on one worker: the
// renderer with the editor's motion generator, under the program's rule for
// large pictures' memory (set with its frame caches), then the picture
// turned into the encoder's 4:2:0 frame.
void BM_FernAsTheProgramDrawsIt(benchmark::State &state)
{
    auto context = std::make_shared<EditorContext>();
    installMotionGraphics(*context);
    installFrameCaches(*context);
    Renderer renderer(kHd, context);
    renderer.setProject(fernProject());
    const av::Frame yuv(av_frame_alloc());
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = kHd.width();
    yuv->height = kHd.height();
    if (av_frame_get_buffer(yuv.get(), 0) < 0) {
        state.SkipWithError("no frame");
        return;
    }
    QList<double> ms;
    qint64 frame = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QImage picture = renderer.renderFrame(frame);
        if (av_frame_make_writable(yuv.get()) < 0 || !bgraToYuv420(picture, yuv.get())) {
            state.SkipWithError("the picture was not converted");
            return;
        }
        ms.append(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        frame = (frame + 1) % kFernFrames;
    }
    state.counters["median_ms"] = benchsupport::percentileOf(ms, 0.5);
    state.counters["p99_ms"] = benchsupport::percentileOf(ms, 0.99);
    state.counters["limit_ms"] = kGoalMs;
    state.SetLabel("Fern, 1080p: renderer and conversion");
}

// JorvEditor --export of the clip: the whole run (start-up and encoding
// included) over the frames it wrote.
void BM_FernProgramExport(benchmark::State &state)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/JorvEditor");
    const QString path = folder().filePath(QStringLiteral("fern.jorvedit"));
    QFile file(path);
    if (!QFile::exists(program) || !file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no program or project");
        return;
    }
    file.write(fernProject().writeDocument());
    file.close();
    const QString out = folder().filePath(QStringLiteral("fern.mp4"));
    std::vector<double> perFrame;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(program, {QStringLiteral("--export"), out, path});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("the export failed");
            return;
        }
        perFrame.push_back(double(clock.nsecsElapsed()) / 1e6 / kFernFrames);
    }
    benchsupport::reportMedian(state, perFrame, kGoalMs);
    state.SetLabel("Fern, 1080p: --export, whole run per frame");
}

} // namespace

BENCHMARK(BM_Look)->Apply(lookArguments)->Iterations(kFramesPerKind * 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TitleBesideDrawtext)
    ->Apply(titleArguments)
    ->Iterations(kFramesPerKind * 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Deep extrude and a light path look.
BENCHMARK(BM_PlaytestMotionOverVideo)->Arg(68)->Arg(145)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Look)
    ->Name("BM_ChartLook")
    ->Apply(chartLookArguments)
    ->Iterations(kFramesPerKind * 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_NeonOutlineManyRows)->Iterations(kFramesPerKind * 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaytestNeonOutlineManyRows)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ClassicColumnsBesideFfmpeg)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlayCardAndRace)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextImageCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextImageWarm)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FernAsTheProgramDrawsIt)
    ->Iterations(kFernFrames * 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FernProgramExport)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
