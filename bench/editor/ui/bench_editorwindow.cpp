// What the main window's edits cost on the GUI thread (commit, undo and redo
// of a large project, with every panel handed the result), what a full undo
// history holds in memory, and whether files entering the project while the
// program monitor plays make it drop frames.
#include "bench/editor/ui/editorbenchprojects.h"
#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "editor/model/editorcontext.h"
#include "editor/render/mediareader.h"
#include "editor/render/player.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/mediacache.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <QThread>

#include <benchmark/benchmark.h>

#include <deque>

#include <unistd.h>

using namespace editor;

namespace {

constexpr int kClips = 1000;
constexpr int kFiles = 10;

Project largeProject()
{
    return bench::cutsProject(kClips, kFiles);
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Lets the program player's pictures of the last edits arrive and go, so
// that what stays is what the window keeps.
void settle()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 500) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    QCoreApplication::processEvents();
}

struct Window
{
    testsupport::TempDataDir dir;
    std::unique_ptr<EditorWindow> window =
        std::make_unique<EditorWindow>(dir.path(), std::make_shared<EditorContext>());
};

// Commit, undo and redo of a 1000-clip project, each timed on its own.
void BM_CommitUndoRedo(benchmark::State &state)
{
    Window w;
    Project p = largeProject();
    w.window->undoArea()->commit(p, QStringLiteral("Place"));
    QElapsedTimer clock;
    qint64 commitNs = 0, undoNs = 0, redoNs = 0, rounds = 0;
    for (auto _ : state) {
        Project next = w.window->undoArea()->project();
        next.clips[int(rounds % kClips)].fx->text = QString::number(rounds);
        clock.start();
        w.window->undoArea()->commit(next, QStringLiteral("Text"));
        commitNs += clock.nsecsElapsed();
        clock.start();
        w.window->undoArea()->undo();
        undoNs += clock.nsecsElapsed();
        clock.start();
        w.window->undoArea()->redo();
        redoNs += clock.nsecsElapsed();
        ++rounds;
    }
    state.counters["commit_ms"] = double(commitNs) / double(rounds) / 1e6;
    state.counters["undo_ms"] = double(undoNs) / double(rounds) / 1e6;
    state.counters["redo_ms"] = double(redoNs) / double(rounds) / 1e6;
    state.SetLabel("1000 clips; target <= 10 ms each");
}

// 200 commits that each change one clip: what the history adds.
void BM_HistoryMemory(benchmark::State &state)
{
    double added = 0;
    double project = 0;
    for (auto _ : state) {
        Window w;
        const double empty = residentMb();
        w.window->undoArea()->commit(largeProject(), QStringLiteral("Place"));
        settle();
        project = residentMb() - empty;
        const double before = residentMb();
        for (int i = 0; i < 200; ++i) {
            Project next = w.window->undoArea()->project();
            next.clips[i * 5].fx->params[Opacity].value = i;
            w.window->undoArea()->commit(next, QStringLiteral("Opacity"));
            // As in the program, the event loop runs between edits: the
            // program monitor's new pictures are shown and let go.
            QCoreApplication::processEvents();
        }
        settle();
        added = residentMb() - before;
    }
    state.counters["project_mb"] = project;
    state.counters["history_added_mb"] = added;
    state.SetLabel("200 snapshots of a 1000-clip project; target < 64 MB");
}

// The same 200 snapshots kept as plain project copies, for comparison: each
// holds its own array of the open sequence's clips.
void BM_HistoryMemoryPlainCopies(benchmark::State &state)
{
    double added = 0;
    for (auto _ : state) {
        Project current = largeProject();
        std::deque<Project> history;
        const double before = residentMb();
        for (int i = 0; i < 200; ++i) {
            Project next = current;
            next.clips[i * 5].fx->params[Opacity].value = i;
            history.push_back(current);
            current = next;
        }
        added = residentMb() - before;
        benchmark::DoNotOptimize(history.size());
    }
    state.counters["history_added_mb"] = added;
    state.SetLabel("200 plain snapshots of a 1000-clip project");
}

struct PlayMedia
{
    testsupport::TempDataDir dir;
    Project project;
    QList<Media> imports;
    bool ok = false;

    PlayMedia()
    {
        const QString a = dir.filePath(QStringLiteral("a.mp4"));
        const QString b = dir.filePath(QStringLiteral("b.mp4"));
        if (!benchsupport::makeTextureVideo(a, QSize(1920, 1080), 200, 8000000)
            || !benchsupport::makeTextureVideo(b, QSize(1920, 1080), 200, 8000000))
            return;
        const auto entry = [](const QString &path) { return mediaFromInfo(path, openMediaFile(path)); };
        const int32_t ma = project.addMedia(entry(a));
        const int32_t mb = project.addMedia(entry(b));
        const QList<int32_t> video = project.trackIds(0);
        project.placeMedia(ma, 0, 200, 0, video.at(0), 0, false);
        project.placeMedia(mb, 0, 200, 0, video.at(1), 0, false);
        project.clips.last().fx->params[Opacity].value = 50;
        for (int i = 0; i < 50; ++i) {
            const QString path = dir.filePath(QStringLiteral("import%1.mp4").arg(i));
            if (!benchsupport::makeNumberedVideo(path, QSize(640, 360), 75, 1000000, true))
                return;
            imports.append(entry(path));
        }
        ok = true;
    }
};

// Plays the two-track 1080p25 project for 6 s; with `import`, 50 files
// enter the project 1 s in, so the media cache makes their pictures and
// waveforms while the program monitor plays.
void playWhileImporting(benchmark::State &state, bool import)
{
    static PlayMedia media;
    if (!media.ok) {
        state.SkipWithError("the media could not be made");
        return;
    }
    qint64 shown = 0, dropped = 0;
    for (auto _ : state) {
        Window w;
        w.window->undoArea()->commit(media.project, QStringLiteral("Place"));
        Player *player = w.window->panels()->programMonitor()->player();
        QEventLoop loop;
        QObject::connect(player, &Player::playbackReport, &loop, [&](qint64 s, qint64 d) {
            shown = s;
            dropped = d;
            loop.quit();
        });
        QTimer::singleShot(500, player, [player] { player->play(); });
        if (import) {
            QTimer::singleShot(1500, w.window.get(), [&w] {
                Project next = w.window->undoArea()->project();
                for (const Media &m : media.imports)
                    next.addMedia(m);
                w.window->undoArea()->commit(next, QStringLiteral("Import"));
            });
        }
        QTimer::singleShot(6500, player, [player] { player->stop(); });
        loop.exec();
    }
    state.counters["shown"] = double(shown);
    state.counters["dropped"] = double(dropped);
    state.SetLabel(import ? "50 files enter while playing; target: no dropped frame" : "playing alone");
}

void BM_PlayAlone(benchmark::State &state)
{
    playWhileImporting(state, false);
}

void BM_PlayWhileImporting(benchmark::State &state)
{
    playWhileImporting(state, true);
}

} // namespace

BENCHMARK(BM_CommitUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_HistoryMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HistoryMemoryPlainCopies)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlayAlone)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlayWhileImporting)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
