// What the timeline costs on the GUI thread with a 1000-clip, 20-track edit
// at 1600 x 400: a whole repaint, a repaint while only the playhead moves, and
// one drag step (edit on a copy, commit through the window, repaint).
#include "bench/support/benchsupport.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

using namespace editor;

namespace {

constexpr int kClips = 1000;
constexpr int kTracks = 20;
constexpr QSize kSize(1600, 400);

Project largeTimeline()
{
    Project p;
    while (p.tracks.size() < kTracks)
        p.addTrack(p.tracks.size() % 2 ? 1 : 0);
    Media m;
    m.path = QStringLiteral("/media/take.mp4");
    m.hasVideo = m.hasAudio = true;
    m.durationUs = 3600LL * 1000000;
    m.size = QSize(1920, 1080);
    m.fps = 25;
    const int32_t media = p.addMedia(m);
    const int perTrack = kClips / kTracks;
    for (const Track &t : std::as_const(p.tracks)) {
        for (int i = 0; i < perTrack; ++i) {
            Clip c;
            c.id = p.takeId();
            c.media = media;
            c.track = t.id;
            c.start = int64_t(i) * 60 + (t.id % 7);
            c.length = 50;
            c.in = i * 10;
            p.clips.append(c);
        }
    }
    p.sortClips();
    p.markers.append({100, QStringLiteral("Start")});
    return p;
}

void send(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Every clip in view: the whole edit fitted to the width.
void BM_PaintWhole(benchmark::State &state)
{
    const Project p = largeTimeline();
    TimelineWidget w(&p);
    w.resize(kSize);
    w.zoomToFit();
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    benchsupport::medianOfRuns(state, 8.0, [&] {
        w.setProject(&p); // drops what was kept
        w.render(&image);
    });
    state.SetLabel("1000 clips, 20 tracks, 1600 x 400, repainted whole; target <= 8 ms");
}

void BM_PaintPlayhead(benchmark::State &state)
{
    const Project p = largeTimeline();
    TimelineWidget w(&p);
    w.resize(kSize);
    w.zoomToFit();
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    w.render(&image);
    qint64 frame = 0;
    benchsupport::medianOfRuns(state, 8.0, [&] {
        w.setPlayhead(++frame % 3000, false);
        w.render(&image);
    });
    state.SetLabel("the same while only the playhead moves; target <= 8 ms");
}

void BM_DragStep(benchmark::State &state)
{
    testsupport::TempDataDir dir;
    EditorWindow window(dir.path(), std::make_shared<EditorContext>());
    window.undoArea()->commit(largeTimeline(), QStringLiteral("Place"));
    TimelineWidget *t = window.panels()->timeline();
    t->resize(kSize);
    t->zoomToFit();
    // Each step moves the clip within its gap and back, never onto a neighbour.
    t->snapping = false;
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    // A clip in the middle of the top row, the last video track.
    const QList<const Clip *> top =
        window.undoArea()->project().clipsOnTrack(window.undoArea()->project().trackIds(0).last());
    const int32_t clip = top.at(top.size() / 2)->id;
    int direction = 1;
    benchsupport::medianOfRuns(state, 16.0, [&] {
        const QPoint from = t->clipPoint(clip, window.undoArea()->project().clip(clip)->start + 25);
        const QPoint to = from + QPoint(direction * 3, 0);
        direction = -direction;
        send(t, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(t, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        t->render(&image);
        send(t, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        t->render(&image);
    });
    state.counters["undo_steps"] = window.undoArea()->history().undoCount();
    state.SetLabel("press, move, repaint, release: commit and repaint; target <= 16 ms");
}

} // namespace

BENCHMARK(BM_PaintWhole)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PaintPlayhead)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
