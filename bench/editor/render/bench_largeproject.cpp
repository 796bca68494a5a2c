// A project of 20 video tracks with 5,000 still clips each (100,000 clips):
// how long writing its document, reading it back and the "render" batch mode
// (open the file, render the first frame, save it) take, and the peak memory
// of each in a process of its own, as the batch mode runs it. Reading and
// writing also run through Qt's JSON parser and writer alone, side by side.
// The memory after 200 edits, each kept as an undo snapshot the way the
// window keeps them, is given beside that of the opened project, and so is
// what rendering a frame of the opened project adds at its height.
// The program's own batch render of a stacked project of small stills is
// measured beside it, its peak taken as /usr/bin/time notes it.
// `--make <folder> [<tracks> <clips>]` writes the projects and their stills
// (with a count: one stacked project of that many small stills) for runs by
// hand and `--stage read|write|render|edits|frame <file>` runs one stage.
#include "editor/model/document.h"
#include "editor/model/editorcontext.h"
#include "editor/render/renderer.h"
#include "editor/render/rendermode.h"
#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

extern char **environ;

namespace {

constexpr int kTracks = 20;
constexpr int kClipsPerTrack = 5000;
constexpr int kClipLength = 25;
constexpr int kPictureInPictureTracks = 2;
const QSize kHd(1920, 1080);

// The tracks and clips of a project and the size of its stills.
struct Shape
{
    int tracks = kTracks;
    int clips = kClipsPerTrack;
    bool stacked = false;
    // Every clip where its still falls by itself, fitted to the frame's
    // height at its centre, over the tracks below.
    bool centred = false;
    QSize still = kHd;
};

// As a user's large edit of camera stills: 320 x 240 pictures, each track's
// where it falls.
const QSize kSmallStill(320, 240);

Shape smallStills(int tracks, int clips)
{
    return {.tracks = tracks, .clips = clips, .stacked = true, .centred = true, .still = kSmallStill};
}

QString stillName(const Shape &shape, int track)
{
    return (shape.still == kHd ? QStringLiteral("still-%1.png") : QStringLiteral("small-%1.png")).arg(track);
}

// One still picture per track, the clips of a track cycling through small
// changes of place and look so that the document is not one repeated record.
// Stacked: every track is a quarter-size picture of its own place on a 5 x 4
// grid, so a frame shows all 20 at once.
editor::Project largeProject(const Shape &shape = {})
{
    editor::Project p;
    p.size = kHd;
    p.fps = 25;
    while (p.trackIds(0).size() < shape.tracks)
        p.addTrack(0);
    const QList<int32_t> tracks = p.trackIds(0);
    QList<int32_t> stills;
    for (int t = 0; t < shape.tracks; ++t) {
        editor::Media m;
        m.path = stillName(shape, t);
        m.hasVideo = true;
        m.still = true;
        m.size = shape.still;
        stills.append(p.addMedia(m));
    }
    p.clips.reserve(qsizetype(shape.tracks) * shape.clips);
    for (int t = 0; t < shape.tracks; ++t) {
        for (int i = 0; i < shape.clips; ++i) {
            editor::Clip c;
            c.id = p.takeId();
            c.media = stills.at(t);
            c.track = tracks.at(t);
            c.start = int64_t(i) * kClipLength;
            c.length = kClipLength;
            if (shape.stacked && !shape.centred) {
                c.fx->params[editor::Scale].value = 25;
                c.fx->params[editor::PosX].value = -768 + 384 * (t % 5);
                c.fx->params[editor::PosY].value = -405 + 270 * (t / 5 % 4);
            } else if (!shape.stacked && t >= shape.tracks - kPictureInPictureTracks) {
                // The top tracks are picture-in-picture: they leave the ones below visible.
                c.fx->params[editor::Scale].value = 25;
                c.fx->params[editor::PosX].value = -720 + 480 * (t % 4);
                c.fx->params[editor::PosY].value = -400 + 40 * (i % 20);
            }
            if (i % 10 == 0)
                c.label = 1 + i % 8;
            p.clips.append(c);
        }
    }
    p.sortClips();
    return p;
}

// Writes the project file and its stills into a folder; the file's path.
QString makeProjectFolder(const QDir &dir, QByteArray *bytes, const Shape &shape = {})
{
    for (int t = 0; t < shape.tracks; ++t) {
        const QColor a = QColor::fromHsv(t * 17 % 360, 200, 220);
        QImage still = benchsupport::gradientPicture(a, a.darker(300)).convertToFormat(QImage::Format_RGB32);
        if (still.size() != shape.still)
            still = still.scaled(shape.still, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        still.save(dir.filePath(stillName(shape, t)));
    }
    QString name = shape.stacked ? QStringLiteral("stacked") : QStringLiteral("large");
    if (shape.still != kHd)
        name += QStringLiteral("-%1x%2").arg(shape.tracks).arg(shape.clips);
    const QString file = dir.filePath(name + QStringLiteral(".jorvedit"));
    *bytes = largeProject(shape).writeDocument();
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(*bytes);
    return file;
}

// The project file and its stills in one folder, made once.
struct Fixture {
    QTemporaryDir dir;
    QByteArray bytes;
    QString file = makeProjectFolder(QDir(dir.path()), &bytes);
    QByteArray stackedBytes;
    QString stacked = makeProjectFolder(QDir(dir.path()), &stackedBytes, Shape{.stacked = true});
    QByteArray smallBytes;
    QString small = makeProjectFolder(QDir(dir.path()), &smallBytes, smallStills(kTracks, kClipsPerTrack));
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// A figure of this process from /proc/self/status, in KiB: the peak
// resident memory so far (VmHWM) or the resident memory now (VmRSS).
long statusKiB(const char *key = "VmHWM:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

constexpr int kEdits = 200;

// 200 edits spread over the whole project, of the kinds a user makes most
// (a look, a trim, a split, a switch), each taken on a copy of the project
// with the one before it kept, as the window's undo history keeps it.
// Gives the resident memory after the edits, in KiB.
long editedKiB(editor::Project &project)
{
    std::deque<editor::Project> undo;
    const qsizetype count = project.clips.size();
    for (int i = 0; i < kEdits && count > 0; ++i) {
        editor::Project next = project;
        const editor::Clip &c = next.clips.at(qsizetype(i) * 7919 % count);
        const int32_t id = c.id;
        switch (i % 4) {
        case 0:
            next.clip(id)->fx->params[editor::Opacity].value = 40 + i % 50;
            break;
        case 1:
            next.trimEnd(id, -3, true);
            break;
        case 2:
            next.splitClip(id, c.start + c.length / 2);
            break;
        default:
            next.setClipsEnabled({id}, false);
            break;
        }
        undo.push_back(std::move(project));
        project = std::move(next);
    }
    const long kib = statusKiB("VmRSS:");
    benchmark::DoNotOptimize(undo.size());
    return kib;
}

// Runs one stage in a new process of this program and gives its peak
// resident memory in MiB, or -1 when it failed. (The child reports it: the
// rusage of a spawned child also counts the parent it was spawned from.)
double stagePeakMiB(const char *stage, const QString &project = fixture().file, double *after = nullptr)
{
    const QByteArray self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    const QByteArray file = project.toLocal8Bit();
    char *args[] = {const_cast<char *>(self.constData()), const_cast<char *>("--stage"), const_cast<char *>(stage),
                    const_cast<char *>(file.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.constData(), nullptr, nullptr, args, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    QFile peak(project + QStringLiteral(".peak"));
    if (!peak.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> figures = peak.readAll().trimmed().split(' ');
    if (after)
        *after = figures.value(1).toDouble() / 1024.0;
    return figures.value(0).toDouble() / 1024.0;
}

// The peak resident memory in MiB of the editor program itself rendering
// the first frame of a project in its batch mode, as /usr/bin/time notes it;
// -1 when it failed or cannot be measured.
double programPeakMiB(const QString &project)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/JorvEditor");
    const QString time = QStringLiteral("/usr/bin/time");
    if (!QFile::exists(program) || !QFile::exists(time))
        return -1;
    const QString note = project + QStringLiteral(".program-peak");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), fixture().dir.path());
    p.setProcessEnvironment(env);
    p.start(time, {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), note, program,
                   QStringLiteral("--render"), fixture().dir.filePath(QStringLiteral("program.png")),
                   QStringLiteral("--at"), QStringLiteral("0"), project});
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    QFile f(note);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double kib = f.readAll().trimmed().split('\n').constLast().toDouble(&ok);
    return ok ? kib / 1024.0 : -1;
}

int stageResult(const QString &stage, const QString &file)
{
    if (stage == QLatin1String("render")) {
        const QString out = QFileInfo(file).absolutePath() + QStringLiteral("/first.png");
        return editor::renderMode(editor::EditorContext::empty(), file, out, QStringLiteral("0"));
    }
    editor::Project p;
    QString error;
    if (!editor::readProjectFile(file, p, error))
        return 2;
    if (stage == QLatin1String("edits") || stage == QLatin1String("frame")) {
        // What the opened project holds, then what 200 edits added to it,
        // or the height of rendering its first frame as the batch mode does.
        const long opened = statusKiB("VmRSS:");
        long after = -1;
        if (stage == QLatin1String("edits")) {
            after = editedKiB(p);
        } else {
            QFile reset(QStringLiteral("/proc/self/clear_refs"));
            if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
                return 5;
            reset.close();
            editor::Renderer renderer(p.size);
            renderer.setSingleFrame(true);
            renderer.setMediaFolder(QFileInfo(file).absolutePath());
            renderer.setProject(p);
            if (renderer.renderFrame(0).isNull())
                return 3;
            after = statusKiB();
        }
        QFile figures(file + QStringLiteral(".peak"));
        return figures.open(QIODevice::WriteOnly)
                && figures.write(QByteArray::number(qint64(opened)) + ' ' + QByteArray::number(qint64(after))) > 0
            ? 0
            : 4;
    }
    if (stage == QLatin1String("write")) {
        QString why;
        if (!editor::writeProjectFile(file + QStringLiteral(".out"), p, why))
            return 3;
    }
    return 0;
}

int runStage(const QString &stage, const QString &file)
{
    const int result = stageResult(stage, file);
    if (stage == QLatin1String("edits") || stage == QLatin1String("frame"))
        return result;
    QFile peak(file + QStringLiteral(".peak"));
    if (peak.open(QIODevice::WriteOnly))
        peak.write(QByteArray::number(qint64(statusKiB())));
    return result;
}

// Arg 1: through Qt's JSON values and writer, as documents were written before.
void BM_WriteLargeDocument(benchmark::State &state)
{
    const editor::Project p = largeProject();
    const bool qt = state.range(0) != 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray doc = qt ? editor::writeProjectDocumentWithQt(p) : p.writeDocument();
        bytes = doc.size();
        benchmark::DoNotOptimize(doc.constData());
    }
    state.counters["clips"] = double(p.clips.size());
    state.counters["MB"] = double(bytes) / 1e6;
    state.SetLabel(qt ? "Qt's writer" : "text writer");
    if (!qt)
        state.counters["peakMiB(read+write)"] = stagePeakMiB("write");
}

// Arg 1: with Qt's parser alone, as documents were read before.
void BM_ReadLargeDocument(benchmark::State &state)
{
    const QByteArray &doc = fixture().bytes;
    const auto parser = state.range(0) != 0 ? editor::DocumentParser::Qt : editor::DocumentParser::Text;
    for (auto _ : state) {
        editor::Project p;
        QString error;
        if (!editor::readProjectDocumentWith(parser, doc, p, error))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(p.clips.size());
    }
    state.counters["MB"] = double(doc.size()) / 1e6;
    state.SetLabel(parser == editor::DocumentParser::Qt ? "Qt's parser" : "text reader");
    if (parser == editor::DocumentParser::Text)
        state.counters["peakMiB"] = stagePeakMiB("read");
}

// The batch mode as the program runs it: file to picture. Arg 1: the
// stacked project, whose first frame shows a still of every track; arg 2:
// 320 x 240 stills, one over the other. Beside this program's own stage, the
// editor program's peak in its batch mode on the same file.
void BM_RenderModeFirstFrame(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const QString file = kind == 2 ? fixture().small : kind == 1 ? fixture().stacked : fixture().file;
    const QString out = fixture().dir.filePath(QStringLiteral("first.png"));
    for (auto _ : state) {
        if (editor::renderMode(editor::EditorContext::empty(), file, out, QStringLiteral("0")) != 0)
            state.SkipWithError("render mode failed");
    }
    state.SetLabel(kind == 2 ? "20 small stills over each other" : kind == 1 ? "20 stills stacked" : "one still in view");
    state.counters["peakMiB"] = stagePeakMiB("render", file);
    state.counters["programPeakMiB"] = programPeakMiB(file);
}

// Only the renderer's part: hand over the project and render one frame.
void BM_FirstFrameOfOpenProject(benchmark::State &state)
{
    editor::Project p;
    QString error;
    if (!editor::readProjectFile(fixture().file, p, error)) {
        state.SkipWithError("refused");
        return;
    }
    int64_t frame = 0;
    for (auto _ : state) {
        editor::Renderer renderer(kHd);
        renderer.setMediaFolder(fixture().dir.path());
        renderer.setProject(p);
        const QImage picture = renderer.renderFrame(frame);
        benchmark::DoNotOptimize(picture.constBits());
        frame = (frame + 997 * kClipLength + 3) % (int64_t(kClipsPerTrack) * kClipLength);
    }
}

// The resident memory of the opened project and after 200 edits with their
// undo snapshots (goal: under 1.5 times the opened project's). Arg 1: the
// stacked project, each of whose clips carries a look of its own track.
void BM_MemoryAfterEdits(benchmark::State &state)
{
    const bool stacked = state.range(0) != 0;
    double opened = -1, edited = -1;
    for (auto _ : state)
        opened = stagePeakMiB("edits", stacked ? fixture().stacked : fixture().file, &edited);
    if (opened <= 0 || edited <= 0) {
        state.SkipWithError("edits stage failed");
        return;
    }
    state.counters["openedMiB"] = opened;
    state.counters["after200MiB"] = edited;
    state.counters["ratio"] = edited / opened;
    state.SetLabel(stacked ? "20 stills stacked" : "one still in view");
}

// What rendering the first frame adds to the opened project at its height:
// the stacked layers are blended one at a time, so it stays near one
// frame's pictures however many tracks show.
void BM_FrameOverOpenedProject(benchmark::State &state)
{
    const bool stacked = state.range(0) != 0;
    double opened = -1, peak = -1;
    for (auto _ : state)
        opened = stagePeakMiB("frame", stacked ? fixture().stacked : fixture().file, &peak);
    if (opened <= 0 || peak <= 0) {
        state.SkipWithError("frame stage failed");
        return;
    }
    state.counters["openedMiB"] = opened;
    state.counters["framePeakMiB"] = peak;
    state.counters["addedMiB"] = peak - opened;
    state.SetLabel(stacked ? "20 stills stacked" : "one still in view");
}

} // namespace

BENCHMARK(BM_WriteLargeDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadLargeDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderModeFirstFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstFrameOfOpenProject)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MemoryAfterEdits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FrameOverOpenedProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // For measuring by hand: the project folder, and one stage in this process.
    if ((argc == 3 || argc == 5) && std::strcmp(argv[1], "--make") == 0) {
        QByteArray bytes;
        const QDir dir(QString::fromLocal8Bit(argv[2]));
        if (argc == 5) {
            const Shape small = smallStills(std::max(std::atoi(argv[3]), 1), std::max(std::atoi(argv[4]), 1));
            return makeProjectFolder(dir, &bytes, small).isEmpty() ? 1 : 0;
        }
        return makeProjectFolder(dir, &bytes).isEmpty() || makeProjectFolder(dir, &bytes, Shape{.stacked = true}).isEmpty()
            ? 1
            : 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--stage") == 0)
        return runStage(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    return benchsupport::runBenchmarks(argc, argv);
}
