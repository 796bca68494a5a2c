// What one drag step of the program monitor's tools costs on the GUI thread
// of a shown main window holding a 1000-clip project: the pointer event, the
// tool's copy of the project, the window's commit, the monitor's repaint and
// the paints the commit posts. Beside them, the frame strip's decoding of a
// 1080p H.264 clip: which of its rows get their pictures first.
#include "bench/editor/ui/editorbenchprojects.h"
#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/monitors/flexeditor.h"
#include "editor/ui/monitors/framestrip.h"
#include "editor/ui/monitors/maskeditor.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/transformhandles.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace editor;

namespace {

constexpr int kClips = 1000;
constexpr int kFiles = 10;
constexpr double kGoalMs = 10;

// 500 video clips on V1 with their sound on A1, 50 frames each.
Project largeProject(bool flex)
{
    Project p = bench::cutsProject(kClips, kFiles);
    const int32_t v1 = p.trackIds(0).first();
    if (flex) {
        for (Clip &c : p.clips) {
            if (c.track != v1 || c.start != 0)
                continue;
            c.fx->flex.on = true;
            c.fx->flex.cols = c.fx->flex.rows = 3;
            c.fx->flex.box = QRectF(-900, -500, 1800, 1000);
        }
    }
    return p;
}

// The window shown offscreen with the first clip selected under the playhead
// and a grey picture on the program monitor.
struct ShownWindow
{
    testsupport::TempDataDir dir;
    std::unique_ptr<EditorWindow> window;
    VideoView *view = nullptr;
    int32_t clip = 0;

    explicit ShownWindow(bool flex)
    {
        window = std::make_unique<EditorWindow>(dir.path(), std::make_shared<EditorContext>());
        window->undoArea()->commit(largeProject(flex), QStringLiteral("Place"));
        for (const Clip &c : window->undoArea()->project().clips) {
            if (c.start == 0 && window->undoArea()->project().track(c.track)->kind == 0)
                clip = c.id;
        }
        window->resize(1600, 900);
        window->show();
        window->panels()->timeline()->setSelection({clip});
        view = window->panels()->programMonitor()->view();
        view->setFrameSize(QSize(1920, 1080));
        QImage picture(480, 270, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        view->setPicture(picture);
        QCoreApplication::processEvents();
    }
    int steps() const { return window->undoArea()->history().undoCount(); }
};

double sinceMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The parts of each step's time: the tool and the commit, the monitor's
// repaint, then the paints and other events the step posted.
struct StepTimes
{
    std::vector<double> total, edit, repaint, posted;

    template <typename F>
    void time(VideoView *view, F step)
    {
        const auto start = std::chrono::steady_clock::now();
        step();
        const double a = sinceMs(start);
        view->repaint();
        const double b = sinceMs(start);
        QCoreApplication::processEvents();
        const double c = sinceMs(start);
        total.push_back(c);
        edit.push_back(a);
        repaint.push_back(b - a);
        posted.push_back(c - b);
    }

    void report(benchmark::State &state)
    {
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0 : v[v.size() / 2];
        };
        state.counters["edit_ms"] = median(edit);
        state.counters["repaint_ms"] = median(repaint);
        state.counters["posted_ms"] = median(posted);
        benchsupport::reportMedian(state, total, kGoalMs);
        state.counters["max_ms"] = total.empty() ? 0 : total.back();
        state.counters["p99_ms"] = total.empty() ? 0 : total.at(std::min(total.size() - 1, total.size() * 99 / 100));
    }
};

// One pointer move of a move drag on the handles: copy, merged commit, repaint.
void BM_HandleDragStep(benchmark::State &state)
{
    ShownWindow w(false);
    const QRectF r = w.view->pictureRect();
    const QPoint press = (r.topLeft() + QPointF(r.width() * 0.3, r.height() * 0.3)).toPoint();
    QTest::mousePress(w.view, Qt::LeftButton, {}, press);
    const int before = w.steps();
    const double x0 = w.window->undoArea()->project().clip(w.clip)->fx->param(PosX).value;
    StepTimes times;
    int i = 0;
    for (auto _ : state) {
        // Back and forth over 20 px, so the drag stays on the picture.
        const QPoint at = press + QPoint(1 + (i++ % 20), 0);
        times.time(w.view, [&] { QTest::mouseMove(w.view, at); });
    }
    QTest::mouseRelease(w.view, Qt::LeftButton, {}, press + QPoint(5, 0));
    if (w.steps() - before != 1 || w.window->undoArea()->project().clip(w.clip)->fx->param(PosX).value == x0)
        state.SkipWithError("the drag did not make one moving step");
    times.report(state);
    state.SetLabel("move drag, one pointer move on 1000 clips; goal <= 10 ms");
}

// One pointer move of a flex point drag: copy, merged commit, repaint.
void BM_FlexDragStep(benchmark::State &state)
{
    ShownWindow w(true);
    FlexEditor *flex = w.window->panels()->programMonitor()->flexEditor();
    flex->setEditing(true);
    QCoreApplication::processEvents();
    const QRectF r = w.view->pictureRect();
    const QPoint press = flex->pointOnView(4, r).toPoint();
    if (!flex->isActive() || flex->pointAt(press, r) != 4) {
        state.SkipWithError("the flex editor has no point under the pointer");
        return;
    }
    QTest::mousePress(w.view, Qt::LeftButton, {}, press);
    const int before = w.steps();
    StepTimes times;
    int i = 0;
    for (auto _ : state) {
        const QPoint at = press + QPoint(1 + (i++ % 20), 0);
        times.time(w.view, [&] { QTest::mouseMove(w.view, at); });
    }
    QTest::mouseRelease(w.view, Qt::LeftButton, {}, press + QPoint(5, 0));
    if (w.steps() - before != 1)
        state.SkipWithError("the drag did not make one step");
    times.report(state);
    state.SetLabel("flex point drag, one pointer move on 1000 clips; goal <= 10 ms");
}

// A mask point dragged 6 px and let go: the mask editor commits at the
// release, so the step is press, move, release, commit and repaint.
void BM_MaskDragStep(benchmark::State &state)
{
    ShownWindow w(false);
    MaskEditor *mask = w.window->panels()->programMonitor()->maskEditor();
    const QRectF r = w.view->pictureRect();
    QPoint corner = (r.topLeft() + QPointF(r.width() * 0.3, r.height() * 0.3)).toPoint();
    const QPoint far = (r.topLeft() + QPointF(r.width() * 0.6, r.height() * 0.6)).toPoint();
    mask->setTool(MaskEditor::Tool::Rectangle);
    QTest::mousePress(w.view, Qt::LeftButton, {}, corner);
    QTest::mouseMove(w.view, (corner + far) / 2);
    QTest::mouseMove(w.view, far);
    QTest::mouseRelease(w.view, Qt::LeftButton, {}, far);
    mask->setTool(MaskEditor::Tool::NoTool);
    QCoreApplication::processEvents();
    if (w.window->undoArea()->project().clip(w.clip)->fx->masks.size() != 1) {
        state.SkipWithError("no rectangle mask was made");
        return;
    }
    const auto firstPoint = [&] {
        return w.window->undoArea()->project().clip(w.clip)->fx->masks.first().shapes.value(0).points.value(0);
    };
    StepTimes times;
    int i = 0, moved = 0;
    for (auto _ : state) {
        const QPoint to = corner + QPoint(i++ % 2 ? -6 : 6, 0);
        const QPointF was = firstPoint();
        times.time(w.view, [&] {
            QTest::mousePress(w.view, Qt::LeftButton, {}, corner);
            QTest::mouseMove(w.view, to);
            QTest::mouseRelease(w.view, Qt::LeftButton, {}, to);
        });
        moved += firstPoint() != was ? 1 : 0;
        corner = to;
    }
    if (moved != int(state.iterations()))
        state.SkipWithError("a point drag did not move the point");
    times.report(state);
    state.SetLabel("mask point drag (press, move, release) on 1000 clips; goal <= 10 ms");
}

// The strip at 150 x 600 (six rows) on a 1080p25 H.264 clip, moved to a new
// playhead each run: the order in which the rows get their pictures.
void BM_StripNearestFirst(benchmark::State &state)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("strip1080p25.mp4"));
    constexpr int kFrames = 250;
    if (!QFileInfo::exists(path) && !benchsupport::makeTextureVideo(path, QSize(1920, 1080), kFrames, 8000000)) {
        state.SkipWithError("no H.264 clip");
        return;
    }
    Project p;
    Media m;
    m.path = path;
    m.hasVideo = true;
    m.size = QSize(1920, 1080);
    m.fps = 25;
    m.durationUs = qint64(kFrames) * 40000;
    const int32_t media = p.addMedia(m);
    p.placeMedia(media, 0, kFrames, 0, p.trackIds(0).first(), 0, false);
    FrameStrip strip;
    strip.resize(150, 600);
    strip.setProject(p);
    strip.setClip(p.clips.first().id);
    strip.show();
    std::vector<double> playheadMs, allMs;
    int ordered = 0, runs = 0;
    for (auto _ : state) {
        // Far enough from every earlier playhead that no row is cached.
        const qint64 playhead = 3 + (runs * 41) % (kFrames - 6);
        ++runs;
        const auto start = std::chrono::steady_clock::now();
        strip.setPlayhead(playhead);
        QList<qint64> waiting = strip.framesShown();
        QList<qint64> arrived;
        double atPlayhead = 0;
        QElapsedTimer limit;
        limit.start();
        while (!waiting.isEmpty() && limit.elapsed() < 10000) {
            QCoreApplication::processEvents();
            // Rows found in one look arrived together: taken nearest first.
            QList<qint64> now;
            for (qsizetype i = 0; i < waiting.size();) {
                if (strip.hasFrame(waiting.at(i))) {
                    if (waiting.at(i) == playhead)
                        atPlayhead = sinceMs(start);
                    now.append(waiting.takeAt(i));
                } else {
                    ++i;
                }
            }
            std::stable_sort(now.begin(), now.end(), [playhead](qint64 a, qint64 b) {
                return std::llabs(a - playhead) < std::llabs(b - playhead);
            });
            arrived += now;
            QThread::usleep(200);
        }
        allMs.push_back(sinceMs(start));
        playheadMs.push_back(atPlayhead);
        // Nearest first: each row arrives no nearer the playhead than the one before.
        bool nearestFirst = waiting.isEmpty() && !arrived.isEmpty() && arrived.first() == playhead;
        for (qsizetype i = 1; i < arrived.size(); ++i)
            nearestFirst =
                nearestFirst && std::llabs(arrived.at(i) - playhead) >= std::llabs(arrived.at(i - 1) - playhead);
        ordered += nearestFirst ? 1 : 0;
    }
    std::sort(playheadMs.begin(), playheadMs.end());
    std::sort(allMs.begin(), allMs.end());
    state.counters["playhead_row_ms"] = playheadMs.at(playheadMs.size() / 2);
    state.counters["all_rows_ms"] = allMs.at(allMs.size() / 2);
    state.counters["nearest_first_runs"] = ordered;
    state.counters["runs"] = runs;
    if (ordered != runs)
        state.SkipWithError("a row farther from the playhead got its picture first");
    state.SetLabel("six rows of a 1080p H.264 clip; the playhead's row first, then outwards");
}

} // namespace

BENCHMARK(BM_HandleDragStep)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_FlexDragStep)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_MaskDragStep)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_StripNearestFirst)->Unit(benchmark::kMillisecond)->Iterations(12);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
