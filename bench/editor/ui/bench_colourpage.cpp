// What one drag step on the colour page costs on the GUI thread in a
// 1000-clip project: the page's copy and edit, the window's merged commit
// with every panel handed the result, and the repaint of the shown window.
#include "bench/support/benchsupport.h"
#include "common/colorwheel.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/colorpanel.h"
#include "editor/ui/curveeditor.h"
#include "editor/ui/editorwindow.h"
#include "editor/ui/timelinewidget.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>

#include <benchmark/benchmark.h>

using namespace editor;

namespace {

constexpr int kClips = 1000;
constexpr int kFiles = 10;
constexpr double kLimitMs = 10;

Project largeProject()
{
    Project p;
    QList<int32_t> media;
    for (int i = 0; i < kFiles; ++i) {
        Media m;
        m.path = QStringLiteral("/media/clip%1.mp4").arg(i);
        m.hasVideo = m.hasAudio = true;
        m.durationUs = 600LL * 1000000;
        m.size = QSize(1920, 1080);
        m.fps = 25;
        media.append(p.addMedia(m));
    }
    const int32_t v1 = p.trackIds(0).first();
    const int32_t a1 = p.trackIds(1).first();
    for (int i = 0; i < kClips / 2; ++i)
        p.placeMedia(media.at(i % kFiles), i, 50, int64_t(i) * 50, v1, a1, false);
    return p;
}

struct Window
{
    testsupport::TempDataDir dir;
    std::unique_ptr<EditorWindow> window =
        std::make_unique<EditorWindow>(dir.path(), std::make_shared<EditorContext>());
    ColorPanel *page = nullptr;

    Window()
    {
        Project p = largeProject();
        window->commit(p, QStringLiteral("Place"));
        window->timeline()->setSelection({window->project().clips.first().id});
        window->show();
        page = window->colorPanel();
        QCoreApplication::processEvents();
    }

    // The step's own work, then the repaint it asked for.
    static void settle() { QCoreApplication::sendPostedEvents(); }
};

void BM_SliderStep(benchmark::State &state)
{
    Window w;
    auto *slider = w.page->findChild<QSlider *>(QStringLiteral("colourSlider_contrast"));
    int v = 0;
    benchsupport::medianOfRuns(state, kLimitMs, [&] {
        slider->setValue(++v % 100);
        Window::settle();
    });
    state.SetLabel("contrast slider step, 1000 clips");
}

void BM_WheelStep(benchmark::State &state)
{
    Window w;
    auto *wheel = w.page->findChild<ColorWheel *>(QStringLiteral("colourWheel1"));
    int v = 0;
    benchsupport::medianOfRuns(state, kLimitMs, [&] {
        wheel->setLevel(((++v % 40) - 20) / 100.0);
        Window::settle();
    });
    state.SetLabel("gamma wheel step, 1000 clips");
}

void BM_CurveStep(benchmark::State &state)
{
    Window w;
    CurveEditor *e = w.page->curveEditor();
    {
        QMouseEvent press(QEvent::MouseButtonPress, e->toWidget({0.5, 0.5}), e->mapToGlobal(e->toWidget({0.5, 0.5})),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(e, &press);
    }
    int v = 0;
    benchsupport::medianOfRuns(state, kLimitMs, [&] {
        const QPointF at = e->toWidget({0.5, 0.3 + (++v % 40) / 100.0});
        QMouseEvent move(QEvent::MouseMove, at, e->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(e, &move);
        Window::settle();
    });
    state.SetLabel("curve point drag step, 1000 clips");
}

} // namespace

BENCHMARK(BM_SliderStep)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_CurveStep)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
