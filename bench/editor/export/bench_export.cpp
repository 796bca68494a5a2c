// A cuts-only edit of three 1080p25 H.264 clips exported to "yt-1080",
// side by side with plain FFmpeg (concat and libx264 with the same preset,
// rate and GOP) and with MLT's melt where it is installed. Each prints
// frames per second, the frames written and whether the frames beside both
// cuts match the clips; the clips last JORV_BENCH_SECONDS each (20 by
// default, a 60 s edit). The same edit with two dissolves (the program's
// transitions), a look and a title, and a ten-minute export whose memory is
// read at every tenth, run on our exporter only. The finished edit (twelve
// pieces, eleven dissolves, a look file on each, a lower-third picture over
// all) beside the same pieces as cuts and melt's export of it, in one run,
// by the exporter and by the editor program from the saved projects; the
// program's exports of both beside libx264 alone on the very pictures it
// encodes, with the ratios; the finished edit's benchmarks also on
// camera-like clips and on graded ones (argument "footage"). Run pinned,
// e.g. taskset -c 0-7.
#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "editor/effects/transitioninstall.h"
#include "editor/export/exporter.h"
#include "editor/export/exportpreset.h"
#include "editor/model/editorcontext.h"
#include "editor/model/picturestages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kFps = 25;
constexpr int kClips = 3;

int clipSeconds()
{
    const int s = qEnvironmentVariableIntValue("JORV_BENCH_SECONDS");
    return s > 0 ? s : 20;
}

struct Media3
{
    QTemporaryDir dir;
    QStringList clips;
    bool ok = false;
};

// The footage the films are cut from: the clean test card, or clips as a
// camera or phone gives them (temporal noise on the test card, H.264 at
// 8 Mbit/s with AAC sound), or such clips at three saturations held to
// 8 Mbit/s with a key frame every two seconds, graded with a plain power
// look under a flat band. The benchmarks of all take it from their argument
// "footage" (0 clean, 1 camera, 2 graded); the others use the clean one.
enum class Footage { Clean, Camera, Graded };
constexpr int kFootages = 3;
Footage g_footage = Footage::Clean;

void chooseFootage(const benchmark::State &state)
{
    g_footage = Footage(std::clamp(int(state.range(0)), 0, kFootages - 1));
}

const char *footageName()
{
    static const char *const names[kFootages] = {"clean", "camera", "graded"};
    return names[int(g_footage)];
}

QStringList clipArgs(int i, const QString &path)
{
    const QString card = QStringLiteral("testsrc2=size=1920x1080:rate=%1,hue=h=%2").arg(kFps).arg(i * 90);
    const QString seconds = QString::number(clipSeconds());
    if (g_footage == Footage::Graded) {
        static const char *const saturation[kClips] = {"1", "0.5", "1.5"};
        static const int tone[kClips] = {440, 880, 660};
        const QString graded =
            QStringLiteral("testsrc2=s=1920x1080:r=%1:d=%2,format=yuv420p,hue=s=%3,noise=c0s=12:c0f=t")
                .arg(kFps)
                .arg(seconds, QLatin1String(saturation[i]));
        return QStringList{"-v", "error", "-f", "lavfi", "-i", graded, "-f", "lavfi", "-i"}
        + QStringList{QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(tone[i]), "-t", seconds}
        + QStringList{"-c:v", "libx264", "-preset", "veryfast", "-b:v", "8M", "-maxrate", "8M", "-bufsize", "16M"}
        + QStringList{"-g", "50", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", path};
    }
    if (g_footage == Footage::Clean)
        return {"-v",      "error",   "-f",       "lavfi", "-i", card,       "-t",      seconds, "-c:v",
                "libx264", "-preset", "veryfast", "-g",    "50", "-pix_fmt", "yuv420p", path};
    return QStringList{"-v", "error", "-f", "lavfi", "-i", card + QStringLiteral(",noise=c0s=12:c0f=t"), "-f", "lavfi"}
    + QStringList{"-i", QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(330 + 110 * i), "-t", seconds}
    + QStringList{"-c:v", "libx264", "-preset", "veryfast", "-b:v", "8000k", "-pix_fmt", "yuv420p"}
    + QStringList{"-c:a", "aac", "-b:a", "192k", path};
}

Media3 &media()
{
    static Media3 sets[kFootages];
    static bool made[kFootages] = {};
    const int which = int(g_footage);
    Media3 &m = sets[which];
    if (made[which])
        return m;
    made[which] = true;
    for (int i = 0; i < kClips; ++i) {
        const QString path = m.dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
        if (QProcess::execute(QStringLiteral("ffmpeg"), clipArgs(i, path)) != 0)
            return m;
        m.clips.append(path);
    }
    m.ok = true;
    return m;
}

int64_t clipFrames()
{
    return int64_t(clipSeconds()) * kFps;
}

int64_t totalFrames()
{
    return int64_t(kClips) * clipFrames();
}

void reportFps(benchmark::State &state, double seconds, int64_t frames = totalFrames())
{
    state.counters["fps"] = double(frames) / seconds;
    struct rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["childPeakMB"] = double(usage.ru_maxrss) / 1024.0;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakMB"] = double(usage.ru_maxrss) / 1024.0;
}

double residentMB()
{
    long pages = 0;
    long resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Frames n of a film as 16 x 9 RGB, for comparing pictures across encoders.
QList<QByteArray> tinyFrames(const QString &file, const QList<int64_t> &frames)
{
    QStringList pick;
    for (int64_t n : frames)
        pick << QStringLiteral("eq(n,%1)").arg(n);
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-i", file, "-vf",
             QStringLiteral("select='%1',scale=16:9").arg(pick.join(QLatin1Char('+'))), "-vsync", "0", "-f", "rawvideo",
             "-pix_fmt", "rgb24", "-"});
    p.waitForFinished(-1);
    const QByteArray all = p.readAllStandardOutput();
    QList<QByteArray> out;
    constexpr int kBytes = 16 * 9 * 3;
    for (int i = 0; i + kBytes <= all.size(); i += kBytes)
        out.append(all.mid(i, kBytes));
    return out;
}

double meanDifference(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 255;
    double sum = 0;
    for (int i = 0; i < a.size(); ++i)
        sum += std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
    return sum / a.size();
}

// The frames a film holds, and whether the last frame before each cut and
// the first after it show the clips' own last and first pictures
// (cutDiff: the largest mean difference from them, of 255).
void reportAgreement(benchmark::State &state, const QString &film)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries", "stream=nb_read_packets",
                 "-of", "csv=p=0", film});
    probe.waitForFinished(-1);
    state.counters["frames"] = QString::fromLatin1(probe.readAllStandardOutput()).trimmed().toDouble();

    const Media3 &m = media();
    const int64_t n = clipFrames();
    const QList<QByteArray> got = tinyFrames(film, {n - 1, n, 2 * n - 1, 2 * n});
    QList<QByteArray> want;
    want << tinyFrames(m.clips.at(0), {n - 1}) << tinyFrames(m.clips.at(1), {0, n - 1})
         << tinyFrames(m.clips.at(2), {0});
    // Each side of a cut is nearer its own clip's picture than the other
    // clip's; melt's colours differ from FFmpeg's, so no fixed threshold.
    bool agree = got.size() == 4 && want.size() == 4;
    double largest = 0;
    for (int i = 0; agree && i < 4; ++i) {
        const double own = meanDifference(got.at(i), want.at(i));
        agree = own < meanDifference(got.at(i), want.at(i ^ 1));
        largest = std::max(largest, own);
    }
    state.counters["cutsAgree"] = agree ? 1 : 0;
    state.counters["cutDiff"] = largest;
}

// The three clips one after another, `rounds` times; a clip of `handle`
// frames less than its file, so a dissolve has pictures to fade from.
editor::Project cutsProject(int rounds, int64_t handle = 0)
{
    editor::Project project;
    project.size = QSize(1920, 1080);
    project.fps = kFps;
    QList<int> ids;
    for (const QString &clip : media().clips) {
        editor::Media media;
        media.path = clip;
        media.hasVideo = true;
        media.size = QSize(1920, 1080);
        media.fps = kFps;
        media.durationUs = int64_t(clipSeconds()) * 1000000;
        ids.append(project.addMedia(media));
    }
    int64_t start = 0;
    for (int r = 0; r < rounds; ++r)
        for (int id : std::as_const(ids)) {
            editor::Clip c;
            c.id = project.takeId();
            c.media = id;
            c.track = project.trackIds(0).constFirst();
            c.start = start;
            c.length = clipFrames() - handle;
            start += c.length;
            project.clips.append(c);
        }
    return project;
}

editor::EncodeSettings filmSettings(const editor::Project &project, const QString &out)
{
    editor::EncodeSettings s = editor::presetSettings(*editor::findExportPreset(QStringLiteral("yt-1080")), project);
    s.audioCodec = QStringLiteral("none");
    s.encoder = QStringLiteral("software");
    s.path = out;
    return s;
}

void exportOnce(benchmark::State &state, const editor::Project &project, const editor::EncodeSettings &s,
                const editor::ExportServices &services = {}, const editor::ExportProgress &progress = {})
{
    QFile::remove(s.path);
    QString message;
    editor::ExportCounts counts;
    editor::ExportServices counted = services;
    counted.counts = &counts;
    QElapsedTimer clock;
    clock.start();
    if (!editor::exportRun(project, s, nullptr, progress, &message, counted)) {
        state.SkipWithError(message.toUtf8().constData());
        return;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    reportFps(state, seconds, project.endFrame());
    // Frames taken from the decoder as they are, beside those rendered.
    state.counters["passed"] = double(counts.passedFrames);
}

void BM_JorvExport(benchmark::State &state)
{
    Media3 &m = media();
    if (!m.ok) {
        state.SkipWithError("the clips could not be made");
        return;
    }
    const editor::Project project = cutsProject(1);
    const editor::EncodeSettings s = filmSettings(project, m.dir.filePath(QStringLiteral("jorv.mp4")));
    for (auto _ : state)
        exportOnce(state, project, s);
    reportAgreement(state, s.path);
}

// The program's own transitions; until the title module is linked in, a
// title painted here stands for it, as the program's hook would.
std::shared_ptr<editor::EditorContext> hookedContext()
{
    auto context = std::make_shared<editor::EditorContext>();
    editor::installTransitions(*context, QString());
    context->registerTitles([](const editor::TitleRequest &request) {
        QImage canvas(request.size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(std::max(8, request.size.height() / 12));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(QPoint(0, request.size.height() * 3 / 4),
                         QSize(request.size.width(), request.size.height() / 4)),
                   Qt::AlignCenter, request.fx.text);
        return canvas;
    });
    return context;
}

void BM_JorvExportDissolvesLookTitle(benchmark::State &state)
{
    Media3 &m = media();
    if (!m.ok) {
        state.SkipWithError("the clips could not be made");
        return;
    }
    editor::Project project = cutsProject(1, kFps);
    for (int i = 0; i < project.clips.size(); ++i) {
        editor::Clip &c = project.clips[i];
        c.fx->params[editor::Contrast].value = 15;
        c.fx->params[editor::Saturation].value = 20;
        c.fx->params[editor::Temperature].value = 10;
        if (i > 0) {
            c.transition.kind = QStringLiteral("dissolve");
            c.transition.length = kFps;
        }
    }
    editor::Media title;
    title.generator = QStringLiteral("text");
    title.hasVideo = true;
    title.size = project.size;
    title.durationUs = 3600LL * 1000000;
    editor::Clip words;
    words.id = project.takeId();
    words.media = project.addMedia(title);
    words.track = project.trackIds(0).at(1);
    words.length = project.endFrame();
    words.fx->text = QStringLiteral("Evening news");
    project.clips.append(words);

    editor::ExportServices services;
    services.context = hookedContext();
    const editor::EncodeSettings s = filmSettings(project, m.dir.filePath(QStringLiteral("jorv-dissolves.mp4")));
    for (auto _ : state)
        exportOnce(state, project, s, services);
}

// ---- The finished edit: twelve 5 s pieces of the three clips, a dissolve
// between each two, a look file on every piece and a translucent
// lower-third picture over the whole; beside it the same pieces as cuts and
// melt making the same edit, in one run; and the same three films made by
// the editor program itself from the saved projects.

constexpr int kPieces = 12;
constexpr int64_t kPieceFrames = 5 * kFps;
constexpr int64_t kDissolveFrames = kFps;
// Source frames between a clip's consecutive pieces: the last piece of each
// clip, and the second of a dissolve read after it, stay inside 20 s.
constexpr int64_t kPieceStep = 115;
constexpr int kLookPoints = 17;

int64_t pieceIn(int k)
{
    return int64_t(k / kClips) * kPieceStep;
}

// The graded footage's look: each channel to its own power.
constexpr double kLookPowers[3] = {0.8, 0.9, 1.1};

QString makeLook(const QString &path)
{
    const QByteArray text = g_footage == Footage::Graded
        ? benchsupport::powerLookText(kLookPoints, kLookPowers[0], kLookPowers[1], kLookPowers[2])
        : benchsupport::warmLookText(kLookPoints);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) < 0)
        return {};
    return path;
}

QString makeLowerThird(const QString &path)
{
    const QImage picture = g_footage == Footage::Graded
        ? benchsupport::bandPicture(QRect(QPoint(100, 850), QPoint(999, 969)), QColor(32, 80, 160, 217))
        : benchsupport::lowerThirdPicture();
    return picture.save(path) ? path : QString();
}

struct FinishedFiles
{
    QString look;
    QString title;
};

const FinishedFiles &finishedFiles()
{
    static FinishedFiles sets[kFootages];
    static bool made[kFootages] = {};
    const int which = int(g_footage);
    FinishedFiles &files = sets[which];
    if (!made[which]) {
        made[which] = true;
        files.look = makeLook(media().dir.filePath(QStringLiteral("warm.cube")));
        files.title = makeLowerThird(media().dir.filePath(QStringLiteral("lower-third.png")));
    }
    return files;
}

// The twelve pieces; finished: with the dissolves, the look and the title.
editor::Project piecesProject(bool finished)
{
    editor::Project project = cutsProject(0);
    const QList<int> ids = [&project] {
        QList<int> out;
        for (const editor::Media &m : std::as_const(project.media))
            out.append(m.id);
        return out;
    }();
    for (int k = 0; k < kPieces; ++k) {
        editor::Clip c;
        c.id = project.takeId();
        c.media = ids.at(k % kClips);
        c.track = project.trackIds(0).constFirst();
        c.start = k * kPieceFrames;
        c.in = pieceIn(k);
        c.length = kPieceFrames;
        if (finished) {
            c.fx->lut = finishedFiles().look;
            if (k > 0) {
                c.transition.kind = QStringLiteral("dissolve");
                c.transition.length = kDissolveFrames;
            }
        }
        project.clips.append(c);
    }
    if (finished) {
        editor::Media still;
        still.path = finishedFiles().title;
        still.hasVideo = true;
        still.still = true;
        still.size = QSize(1920, 1080);
        editor::Clip title;
        title.id = project.takeId();
        title.media = project.addMedia(still);
        title.track = project.trackIds(0).at(1);
        title.length = project.endFrame();
        project.clips.append(title);
    }
    return project;
}

// melt's command line for the same edit: each piece with the look on it, the
// outgoing piece running on under each luma dissolve (melt's mix overlaps the
// two), and the picture composited over the whole on a second track.
QStringList meltFinishedArgs(const QString &out)
{
    const Media3 &m = media();
    const FinishedFiles &files = finishedFiles();
    QStringList args{QStringLiteral("-quiet")};
    for (int k = 0; k < kPieces; ++k) {
        const int64_t length = kPieceFrames + (k + 1 < kPieces ? kDissolveFrames : 0);
        args << m.clips.at(k % kClips) << QStringLiteral("in=%1").arg(pieceIn(k))
             << QStringLiteral("out=%1").arg(pieceIn(k) + length - 1) << "-attach-cut"
             << "avfilter.lut3d" << (QStringLiteral("av.file=") + files.look) << "av.interp=trilinear";
        if (k > 0)
            args << "-mix" << QString::number(kDissolveFrames) << "-mixer"
                 << "luma";
    }
    args << "-track" << files.title << QStringLiteral("out=%1").arg(kPieces * kPieceFrames - 1) << "-transition"
         << "composite"
         << "a_track=0"
         << "b_track=1"
         << "fill=1" << QStringLiteral("out=%1").arg(kPieces * kPieceFrames - 1);
    args << "-consumer" << (QStringLiteral("avformat:") + out) << "vcodec=libx264"
         << "preset=medium"
         << "vb=10000k"
         << "g=50"
         << "an=1"
         << "real_time=-4"
         << "width=1920"
         << "height=1080"
         << "frame_rate_num=25"
         << "frame_rate_den=1";
    return args;
}

// Processor seconds of this process, or (RUSAGE_CHILDREN) of those it has waited for.
double processorSeconds(int who = RUSAGE_SELF)
{
    struct rusage usage = {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Seconds one export of project took, or a negative value after reporting
// the failure; cores: the processors it kept busy on average; made: what
// it drew and decoded.
double timedExport(benchmark::State &state, const editor::Project &project, const editor::EncodeSettings &s,
                   const editor::ExportServices &services, double *cores = nullptr, double *waited = nullptr,
                   editor::ExportCounts *made = nullptr)
{
    QFile::remove(s.path);
    QString message;
    QElapsedTimer clock;
    editor::ExportCounts counts;
    editor::ExportServices counted = services;
    counted.counts = &counts;
    const double used = processorSeconds();
    clock.start();
    if (!editor::exportRun(project, s, nullptr, {}, &message, counted)) {
        state.SkipWithError(message.toUtf8().constData());
        return -1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (cores)
        *cores = (processorSeconds() - used) / seconds;
    if (waited)
        *waited = counts.encoderWaitSeconds;
    if (made)
        *made = counts;
    return seconds;
}

// The project's clips that end within its first frames, and its title cut to them.
editor::Project firstFrames(editor::Project project, int64_t frames)
{
    QList<editor::Clip> kept;
    for (editor::Clip c : std::as_const(project.clips)) {
        if (c.start >= frames)
            continue;
        if (c.start + c.length > frames) {
            if (c.transition.isSet())
                continue;
            c.length = frames - c.start;
        }
        kept.append(c);
    }
    project.clips = kept;
    return project;
}

// The processor seconds the last run of timedTool took.
double g_toolProcessorSeconds = 0;

// Seconds one run of program took (out removed first), or a negative value
// after reporting its failure.
double timedTool(benchmark::State &state, const QString &program, const QStringList &args, const QString &out)
{
    QFile::remove(out);
    QElapsedTimer clock;
    const double processorBefore = processorSeconds(RUSAGE_CHILDREN);
    clock.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        state.SkipWithError((program + QStringLiteral(" failed")).toUtf8().constData());
        return -1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    g_toolProcessorSeconds = processorSeconds(RUSAGE_CHILDREN) - processorBefore;
    return seconds;
}

double meltExport(benchmark::State &state, const QString &out)
{
    return timedTool(state, QStringLiteral("melt"), meltFinishedArgs(out), out);
}

// One run of the three films: the cuts and the finished edit made by
// exportOne(finished), then melt's (where meltOut is not empty), with their
// figures; false after a failure.
bool finishedRound(benchmark::State &state, double frames, const QString &meltOut,
                   const std::function<double(bool finished)> &exportOne)
{
    const double cutsSeconds = exportOne(false);
    const double finishedSeconds = cutsSeconds < 0 ? -1 : exportOne(true);
    const double meltSeconds = finishedSeconds < 0 || meltOut.isEmpty() ? 0 : meltExport(state, meltOut);
    if (finishedSeconds < 0 || meltSeconds < 0)
        return false;
    state.SetIterationTime(finishedSeconds);
    state.counters["finishedFps"] = frames / finishedSeconds;
    state.counters["cutsFps"] = frames / cutsSeconds;
    state.counters["vsCuts"] = cutsSeconds / finishedSeconds;
    if (meltSeconds > 0) {
        state.counters["meltFps"] = frames / meltSeconds;
        state.counters["vsMelt"] = meltSeconds / finishedSeconds;
    }
    return true;
}

void BM_FinishedEdit(benchmark::State &state)
{
    chooseFootage(state);
    Media3 &m = media();
    if (!m.ok || finishedFiles().look.isEmpty() || finishedFiles().title.isEmpty()) {
        state.SkipWithError("the clips could not be made");
        return;
    }
    const bool withMelt = !QStandardPaths::findExecutable(QStringLiteral("melt")).isEmpty();
    const editor::Project cuts = piecesProject(false);
    const editor::Project finished = piecesProject(true);
    const editor::EncodeSettings cutsFilm = filmSettings(cuts, m.dir.filePath(QStringLiteral("pieces-cuts.mp4")));
    const editor::EncodeSettings finishedFilm =
        filmSettings(finished, m.dir.filePath(QStringLiteral("pieces-finished.mp4")));
    editor::ExportServices services;
    services.context = hookedContext();
    const QString meltOut = m.dir.filePath(QStringLiteral("pieces-melt.mp4"));
    const double frames = double(finished.endFrame());
    // The process's first export pays once for what every later one finds
    // ready (the clips in the page cache, the look read, the title decoded,
    // the encoder's and decoders' tables, the picture store): a few seconds
    // of each edit, untimed, so the first repetition's cuts are not slower
    // than the rest and its ratio not flattered.
    static bool warm[kFootages] = {};
    if (!warm[int(g_footage)]) {
        warm[int(g_footage)] = true;
        const int64_t warmFrames = 3 * kPieceFrames;
        if (timedExport(state, firstFrames(cuts, warmFrames), cutsFilm, services) < 0
            || timedExport(state, firstFrames(finished, warmFrames), finishedFilm, services) < 0)
            return;
    }
    for (auto _ : state) {
        double cutsCores = 0;
        double finishedCores = 0;
        double waited = 0;
        const auto exportOne = [&](bool edit) {
            return edit ? timedExport(state, finished, finishedFilm, services, &finishedCores, &waited)
                        : timedExport(state, cuts, cutsFilm, services, &cutsCores);
        };
        if (!finishedRound(state, frames, withMelt ? meltOut : QString(), exportOne))
            return;
        state.counters["cutsCores"] = cutsCores;
        state.counters["finishedCores"] = finishedCores;
        // Seconds of the finished export the encoder stood waiting for pictures.
        state.counters["encoderWaited"] = waited;
    }
    state.counters["frames"] = frames;
}

// The same three films as BM_FinishedEdit, made as a user makes them: the
// editor program exporting each saved project to "yt-1080", beside melt,
// in one run.
double programExport(benchmark::State &state, const QString &program, const QString &project, const QString &out,
                     const QString &dataDir)
{
    return timedTool(state, program,
                     {QStringLiteral("--data-dir"), dataDir, QStringLiteral("--preset"), QStringLiteral("yt-1080"),
                      QStringLiteral("--export"), out, project},
                     out);
}

QString editorProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/JorvEditor");
}

// The two pieces projects saved as the editor writes them, and the program's data folder.
struct SavedPieces
{
    QString cuts;
    QString finished;
    QString dataDir;
};

SavedPieces savedPieces()
{
    Media3 &m = media();
    const auto save = [&m](const editor::Project &project, const QString &name) {
        const QString path = m.dir.filePath(name);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(project.writeDocument()) > 0 ? path : QString();
    };
    SavedPieces saved{save(piecesProject(false), QStringLiteral("pieces-cuts.jorvedit")),
                      save(piecesProject(true), QStringLiteral("pieces-finished.jorvedit")),
                      m.dir.filePath(QStringLiteral("program-data"))};
    if (saved.cuts.isEmpty() || saved.finished.isEmpty() || !QDir().mkpath(saved.dataDir))
        return {};
    return saved;
}

void BM_FinishedEditProgram(benchmark::State &state)
{
    chooseFootage(state);
    Media3 &m = media();
    const QString program = editorProgram();
    if (!m.ok || finishedFiles().look.isEmpty() || finishedFiles().title.isEmpty() || !QFile::exists(program)) {
        state.SkipWithError("no program or clips");
        return;
    }
    const bool withMelt = !QStandardPaths::findExecutable(QStringLiteral("melt")).isEmpty();
    const editor::Project finished = piecesProject(true);
    const SavedPieces saved = savedPieces();
    const QString &cutsPath = saved.cuts;
    const QString &finishedPath = saved.finished;
    const QString &dataDir = saved.dataDir;
    if (cutsPath.isEmpty()) {
        state.SkipWithError("cannot write the projects");
        return;
    }
    const QString cutsOut = m.dir.filePath(QStringLiteral("program-cuts.mp4"));
    const QString finishedOut = m.dir.filePath(QStringLiteral("program-finished.mp4"));
    const QString meltOut = m.dir.filePath(QStringLiteral("program-melt.mp4"));
    const double frames = double(finished.endFrame());
    for (auto _ : state) {
        const auto exportOne = [&](bool edit) {
            return edit ? programExport(state, program, finishedPath, finishedOut, dataDir)
                        : programExport(state, program, cutsPath, cutsOut, dataDir);
        };
        if (!finishedRound(state, frames, withMelt ? meltOut : QString(), exportOne))
            return;
    }
    state.counters["frames"] = frames;
}

// libx264 alone on the very pictures the editor program hands its encoder:
// the program's own lossless export of the film, unpacked to raw 4:2:0
// pictures beforehand (read from the page cache, they cost the encoder
// next to nothing), encoded with the yt-1080 preset's settings and the
// threads libx264 picks for itself, as the exporter lets it.
QStringList x264AloneArgs(const QString &raw, int frames, const QString &out)
{
    return QStringList{"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "1920x1080", "-r", "25"}
    + QStringList{"-i", raw, "-frames:v", QString::number(frames), "-c:v", "libx264", "-preset", "medium"}
    + QStringList{"-b:v", "10000k", "-maxrate", "15000k", "-bufsize", "20000k", "-g", "50", "-bf", "3"}
    + QStringList{"-threads", "0", "-pix_fmt", "yuv420p", "-an", out};
}

// The film the program exports from project with the ffv1-mkv preset, as
// raw 4:2:0 pictures at raw; false when either step failed.
bool unpackedPictures(const QString &project, const QString &dataDir, const QString &mkv, const QString &raw)
{
    QFile::remove(mkv);
    QFile::remove(raw);
    QProcess lossless;
    lossless.setStandardOutputFile(QProcess::nullDevice());
    lossless.setStandardErrorFile(QProcess::nullDevice());
    lossless.start(editorProgram(),
                   {QStringLiteral("--data-dir"), dataDir, QStringLiteral("--preset"), QStringLiteral("ffv1-mkv"),
                    QStringLiteral("--export"), mkv, project});
    if (!lossless.waitForFinished(-1) || lossless.exitCode() != 0)
        return false;
    const int code =
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-v", "error", "-y", "-i", mkv, "-an", "-f", "rawvideo", "-pix_fmt", "yuv420p", raw});
    QFile::remove(mkv);
    return code == 0;
}

// Our export of the cuts and of the finished edit beside libx264 alone on
// the same pictures and beside melt, taken in turn in each repetition so a
// machine whose pace drifts slows both sides of a ratio alike. Run pinned
// (taskset -c 9-14): every process inherits the cores.
void BM_FinishedEditVsX264(benchmark::State &state)
{
    chooseFootage(state);
    Media3 &m = media();
    const QString program = editorProgram();
    if (!m.ok || finishedFiles().look.isEmpty() || finishedFiles().title.isEmpty() || !QFile::exists(program)) {
        state.SkipWithError("no program or clips");
        return;
    }
    const SavedPieces saved = savedPieces();
    if (saved.cuts.isEmpty()) {
        state.SkipWithError("cannot write the projects");
        return;
    }
    const int frames = int(piecesProject(true).endFrame());
    const QString cutsRaw = m.dir.filePath(QStringLiteral("pieces-cuts.yuv"));
    const QString finishedRaw = m.dir.filePath(QStringLiteral("pieces-finished.yuv"));
    const QString mkv = m.dir.filePath(QStringLiteral("pieces-lossless.mkv"));
    const bool withMelt = !QStandardPaths::findExecutable(QStringLiteral("melt")).isEmpty();
    const QString ours = m.dir.filePath(QStringLiteral("vs-ours.mp4"));
    const QString alone = m.dir.filePath(QStringLiteral("vs-x264.mp4"));
    const QString meltOut = m.dir.filePath(QStringLiteral("vs-melt.mp4"));
    const auto x264 = [&](const QString &raw) {
        return timedTool(state, QStringLiteral("ffmpeg"), x264AloneArgs(raw, frames, alone), alone);
    };
    // Unpacked once for every repetition; the temporary folder goes at exit.
    // Then written out, not left going to the disk during the timed runs, and
    // every run taken once untimed: after the setup's 9 GB of writes the
    // first export read the program's libraries and clips back from the disk
    // and alone ran slow.
    // By footage; the other footages' pictures (4.6 GB a film) go first.
    static QStringList unpackedRaw[kFootages];
    QStringList &raws = unpackedRaw[int(g_footage)];
    if (raws.isEmpty()) {
        for (QStringList &other : unpackedRaw) {
            for (const QString &film : std::as_const(other))
                QFile::remove(film);
            other.clear();
        }
        const bool ok = unpackedPictures(saved.cuts, saved.dataDir, mkv, cutsRaw)
            && unpackedPictures(saved.finished, saved.dataDir, mkv, finishedRaw);
        ::sync();
        if (ok && programExport(state, program, saved.cuts, ours, saved.dataDir) >= 0 && x264(cutsRaw) >= 0
            && programExport(state, program, saved.finished, ours, saved.dataDir) >= 0 && x264(finishedRaw) >= 0)
            raws = QStringList{cutsRaw, finishedRaw};
    }
    if (raws.isEmpty()) {
        state.SkipWithError("the lossless exports could not be unpacked");
        return;
    }
    for (auto _ : state) {
        // Processor seconds of each run beside its seconds: on a machine
        // busy with other programs the seconds swing, the work done does not.
        double work[4] = {};
        const auto worked = [&work](int k, double seconds) {
            work[k] = g_toolProcessorSeconds;
            return seconds;
        };
        const double cutsOurs = worked(0, programExport(state, program, saved.cuts, ours, saved.dataDir));
        const double cutsAlone = cutsOurs < 0 ? -1 : worked(1, x264(cutsRaw));
        const double finishedOurs =
            cutsAlone < 0 ? -1 : worked(2, programExport(state, program, saved.finished, ours, saved.dataDir));
        const double finishedAlone = finishedOurs < 0 ? -1 : worked(3, x264(finishedRaw));
        const double meltSeconds = finishedAlone < 0 || !withMelt ? 0 : meltExport(state, meltOut);
        if (finishedAlone < 0 || meltSeconds < 0)
            break;
        state.SetIterationTime(finishedOurs);
        state.counters["cutsFps"] = frames / cutsOurs;
        state.counters["cutsX264Fps"] = frames / cutsAlone;
        state.counters["cutsRatio"] = cutsAlone / cutsOurs;
        state.counters["finishedFps"] = frames / finishedOurs;
        state.counters["finishedX264Fps"] = frames / finishedAlone;
        state.counters["finishedRatio"] = finishedAlone / finishedOurs;
        // libx264 alone's processor time over the export's.
        state.counters["cutsWorkRatio"] = work[1] / work[0];
        state.counters["finishedWorkRatio"] = work[3] / work[2];
        if (meltSeconds > 0)
            state.counters["meltFps"] = frames / meltSeconds;
    }
}

// The finished edit's pictures, encoded losslessly, as one digest: a change
// that should leave them alone must keep it (libx264's own output differs
// from run to run on several threads); the cuts' too, untimed. Each reports
// the pictures its readers decoded.
void BM_FinishedEditFrames(benchmark::State &state)
{
    chooseFootage(state);
    Media3 &m = media();
    if (!m.ok || finishedFiles().look.isEmpty() || finishedFiles().title.isEmpty()) {
        state.SkipWithError("the clips could not be made");
        return;
    }
    const editor::Project finished = piecesProject(true);
    editor::EncodeSettings s = filmSettings(finished, m.dir.filePath(QStringLiteral("pieces-finished.mkv")));
    s.codec = QStringLiteral("ffv1");
    editor::ExportServices services;
    services.context = hookedContext();
    const editor::Project cuts = piecesProject(false);
    editor::EncodeSettings cutsFilm = filmSettings(cuts, m.dir.filePath(QStringLiteral("pieces-cuts.mkv")));
    cutsFilm.codec = QStringLiteral("ffv1");
    editor::ExportCounts cutsCounts;
    if (timedExport(state, cuts, cutsFilm, services, nullptr, nullptr, &cutsCounts) < 0)
        return;
    state.counters["cutsDecoded"] = double(cutsCounts.decodedFrames);
    const auto digest = [](const QString &film) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", film, "-f", "md5", "-"});
        p.waitForFinished(-1);
        QFile::remove(film);
        return p.readAllStandardOutput().trimmed();
    };
    const QByteArray cutsDigest = digest(cutsFilm.path);
    for (auto _ : state) {
        editor::ExportCounts counts;
        const double seconds = timedExport(state, finished, s, services, nullptr, nullptr, &counts);
        if (seconds < 0)
            return;
        state.SetIterationTime(seconds);
        // The pictures the film's readers decoded for its pictures drawn.
        state.counters["decoded"] = double(counts.decodedFrames);
        state.counters["drawn"] = double(counts.renderedFrames);
    }
    const char *footage = footageName();
    std::printf("finished edit pictures (%s footage) %s\n", footage, digest(s.path).constData());
    std::printf("cuts pictures (%s footage) %s\n", footage, cutsDigest.constData());
    std::fflush(stdout);
}

// A ten-minute film; memory is read at each tenth of it, so growth shows.
void BM_JorvExportTenMinutes(benchmark::State &state)
{
    Media3 &m = media();
    if (!m.ok) {
        state.SkipWithError("the clips could not be made");
        return;
    }
    const int rounds = std::max(1, 600 / (kClips * clipSeconds()));
    const editor::Project project = cutsProject(rounds);
    const editor::EncodeSettings s = filmSettings(project, m.dir.filePath(QStringLiteral("jorv-ten.mp4")));
    std::vector<double> marks(11, 0.0);
    const auto progress = [&marks](qint64 done, qint64 total) {
        const size_t tenth = size_t(done * 10 / std::max<qint64>(total, 1));
        if (tenth < marks.size() && marks[tenth] == 0.0)
            marks[tenth] = residentMB();
    };
    for (auto _ : state)
        exportOnce(state, project, s, {}, progress);
    for (size_t i = 1; i < marks.size(); ++i)
        state.counters[QStringLiteral("rssAt%1MB").arg(i * 10).toStdString()] = marks[i];
    state.counters["minutes"] = double(project.endFrame()) / kFps / 60.0;
}

void runTool(benchmark::State &state, const QString &program, const QStringList &args, const QString &out)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        state.SkipWithError((program + QStringLiteral(" is not installed")).toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        const double seconds = timedTool(state, program, args, out);
        if (seconds < 0)
            return;
        state.SetIterationTime(seconds);
        reportFps(state, seconds);
    }
}

void BM_FfmpegConcat(benchmark::State &state)
{
    Media3 &m = media();
    if (!m.ok) {
        state.SkipWithError("the clips could not be made");
        return;
    }
    const QString list = m.dir.filePath(QStringLiteral("list.txt"));
    QFile f(list);
    if (f.open(QIODevice::WriteOnly))
        for (const QString &clip : m.clips)
            f.write(QStringLiteral("file '%1'\n").arg(clip).toUtf8());
    f.close();
    runTool(state, QStringLiteral("ffmpeg"),
            {"-v",       "error",    "-y",       "-f",     "concat",
             "-safe",    "0",        "-i",       list,     "-c:v",
             "libx264",  "-preset",  "medium",   "-b:v",   "10000k",
             "-maxrate", "15000k",   "-bufsize", "20000k", "-g",
             "50",       "-pix_fmt", "yuv420p",  "-an",    m.dir.filePath(QStringLiteral("ffmpeg.mp4"))},
            m.dir.filePath(QStringLiteral("ffmpeg.mp4")));
    reportAgreement(state, m.dir.filePath(QStringLiteral("ffmpeg.mp4")));
}

void BM_Melt(benchmark::State &state)
{
    Media3 &m = media();
    if (!m.ok) {
        state.SkipWithError("the clips could not be made");
        return;
    }
    QStringList args = QStringList{QStringLiteral("-quiet")} + m.clips;
    const QString out = m.dir.filePath(QStringLiteral("melt.mp4"));
    args << "-consumer" << (QStringLiteral("avformat:") + out) << "vcodec=libx264"
         << "preset=medium"
         << "vb=10000k"
         << "g=50"
         << "an=1"
         << "real_time=-4"
         << "width=1920"
         << "height=1080"
         << "frame_rate_num=25"
         << "frame_rate_den=1";
    runTool(state, QStringLiteral("melt"), args, out);
    if (QFile::exists(out))
        reportAgreement(state, out);
}

BENCHMARK(BM_JorvExport)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegConcat)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Melt)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JorvExportDissolvesLookTitle)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Argument "footage": 0 the clean test card, 1 camera-like clips, 2 the graded ones.
void everyFootage(benchmark::internal::Benchmark *b)
{
    b->ArgName("footage")->DenseRange(0, kFootages - 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_FinishedEdit)->Apply(everyFootage)->Repetitions(3);
BENCHMARK(BM_FinishedEditProgram)->Apply(everyFootage)->Repetitions(3);
BENCHMARK(BM_FinishedEditVsX264)->Apply(everyFootage)->Repetitions(5);
BENCHMARK(BM_FinishedEditFrames)->Apply(everyFootage);
BENCHMARK(BM_JorvExportTenMinutes)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
