// Edits of one clip in a project of 20 video tracks of 5,000 stills each
// (100,000 clips) through the window's own commit: move, trim, split and
// ripple delete, and the undo and redo of each, every one timed with the
// window's handling of the new project (the frame cache's invalidation) and
// the timeline's repaint; the frame signature the player's worker then
// builds again from the new project, timed apart; and what 200 such edits
// add to the memory of the opened project.
#include "bench/support/benchsupport.h"
#include "editor/model/editorcontext.h"
#include "editor/render/framecache.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <unistd.h>

using namespace editor;

namespace {

constexpr int kTracks = 20;
constexpr int kClipsPerTrack = 5000;
constexpr int kClipLength = 25;
constexpr double kFrameMs = 16;

Project largeProject()
{
    Project p;
    p.size = QSize(1920, 1080);
    p.fps = 25;
    while (p.trackIds(0).size() < kTracks)
        p.addTrack(0);
    const QList<int32_t> tracks = p.trackIds(0);
    QList<int32_t> stills;
    for (int t = 0; t < kTracks; ++t) {
        Media m;
        m.path = QStringLiteral("still-%1.png").arg(t); // never read
        m.hasVideo = true;
        m.still = true;
        m.size = p.size;
        stills.append(p.addMedia(m));
    }
    p.clips.reserve(qsizetype(kTracks) * kClipsPerTrack);
    for (int t = 0; t < kTracks; ++t) {
        for (int i = 0; i < kClipsPerTrack; ++i) {
            Clip c;
            c.id = p.takeId();
            c.media = stills.at(t);
            c.track = tracks.at(t);
            c.start = int64_t(i) * kClipLength;
            c.length = kClipLength;
            if (i % 10 == 0)
                c.label = 1 + i % 8;
            p.clips.append(c);
        }
    }
    p.sortClips();
    return p;
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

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
    std::shared_ptr<EditorContext> context = std::make_shared<EditorContext>();
    std::unique_ptr<EditorWindow> window = std::make_unique<EditorWindow>(dir.path(), context);

    Window()
    {
        window->resize(1600, 900);
        window->show();
        window->undoArea()->commit(largeProject(), QStringLiteral("Place"));
        settle();
    }

    // What a frame of the window does after a change: its queued work and
    // the timeline painted anew.
    void paint()
    {
        QCoreApplication::processEvents();
        window->panels()->timeline()->repaint();
    }
};

enum class Edit { Move, Trim, Split, RippleDelete };

const char *editName(Edit e)
{
    switch (e) {
    case Edit::Move:
        return "move";
    case Edit::Trim:
        return "trim";
    case Edit::Split:
        return "split";
    case Edit::RippleDelete:
        return "ripple delete";
    }
    return "";
}

// The edit on clip n (of a middle track, each time another one) of the project.
void applyEdit(Project &p, Edit e, int n)
{
    const int32_t track = p.trackIds(0).at(kTracks / 2 + n % 3);
    const Clip *clip = p.clipAt(track, int64_t(kClipsPerTrack / 2 + n * 7) * kClipLength + 3);
    if (!clip)
        return;
    const int32_t id = clip->id;
    const int64_t start = clip->start;
    switch (e) {
    case Edit::Move:
        p.moveClips({id}, 10, id, 0);
        break;
    case Edit::Trim:
        p.trimEnd(id, -5, false);
        break;
    case Edit::Split:
        p.splitClip(id, start + 12);
        break;
    case Edit::RippleDelete:
        p.removeClips({id}, true);
        break;
    }
}

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Arg: the edit. Each round times the edit's commit, its undo and its redo.
void BM_LargeEdit(benchmark::State &state)
{
    const Edit edit = Edit(state.range(0));
    Window w;
    std::vector<double> editMs, undoMs, redoMs, signatureMs;
    QElapsedTimer clock;
    // As the player's worker keeps it from one project to the next.
    FrameSignature signature;
    clock.start();
    frameSignature(signature, w.window->undoArea()->project(), {}, *w.context);
    const double firstSignatureMs = double(clock.nsecsElapsed()) / 1e6;
    const auto sign = [&] {
        clock.start();
        frameSignature(signature, w.window->undoArea()->project(), {}, *w.context);
        signatureMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    };
    int n = 0;
    for (auto _ : state) {
        clock.start();
        Project next = w.window->undoArea()->project();
        applyEdit(next, edit, n++);
        w.window->undoArea()->commit(next, QString::fromLatin1(editName(edit)));
        w.paint();
        editMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        sign();
        clock.start();
        w.window->undoArea()->undo();
        w.paint();
        undoMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        sign();
        clock.start();
        w.window->undoArea()->redo();
        w.paint();
        redoMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        sign();
    }
    state.counters["edit_ms"] = medianOf(editMs);
    state.counters["undo_ms"] = medianOf(undoMs);
    state.counters["redo_ms"] = medianOf(redoMs);
    // The slowest of each, for the limit holds for every edit, not the median.
    state.counters["edit_max_ms"] = *std::max_element(editMs.cbegin(), editMs.cend());
    state.counters["undo_max_ms"] = *std::max_element(undoMs.cbegin(), undoMs.cend());
    state.counters["redo_max_ms"] = *std::max_element(redoMs.cbegin(), redoMs.cend());
    state.counters["signature_ms"] = medianOf(signatureMs);
    state.counters["first_signature_ms"] = firstSignatureMs;
    state.counters["limit_ms"] = kFrameMs;
    state.SetLabel(std::string(editName(edit)) + ", 100,000 clips; medians");
}

// 200 edits, the four in turn: resident memory of the opened project and
// after the edits, and their ratio (goal under 2).
void BM_MemoryAfterEdits(benchmark::State &state)
{
    double opened = 0, after = 0, empty = 0;
    for (auto _ : state) {
        {
            testsupport::TempDataDir dir;
            EditorWindow probe(dir.path(), std::make_shared<EditorContext>());
            probe.resize(1600, 900);
            probe.show();
            settle();
            empty = residentMb();
        }
        Window w;
        opened = residentMb();
        for (int i = 0; i < 200; ++i) {
            Project next = w.window->undoArea()->project();
            applyEdit(next, Edit(i % 4), i);
            w.window->undoArea()->commit(next, QString::fromLatin1(editName(Edit(i % 4))));
            w.paint();
        }
        settle();
        after = residentMb();
    }
    state.counters["window_mb"] = empty;
    state.counters["opened_mb"] = opened;
    state.counters["after_200_edits_mb"] = after;
    state.counters["ratio"] = opened > 0 ? after / opened : 0;
    state.counters["project_ratio"] = opened - empty > 0 ? (after - empty) / (opened - empty) : 0;
    state.SetLabel("100,000 clips; goal ratio < 2");
}

} // namespace

BENCHMARK(BM_LargeEdit)
    ->Arg(int(Edit::Move))
    ->Arg(int(Edit::Trim))
    ->Arg(int(Edit::Split))
    ->Arg(int(Edit::RippleDelete))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(BM_MemoryAfterEdits)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
