// What one drag step on the colour page costs on the GUI thread in a
// 1000-clip project: the page's copy and edit, the window's merged commit
// with every panel handed the result, and the repaint of the shown window;
// and whether grading on the page while the program monitor plays a graded
// two-track 1080p25 project makes it drop pictures.
#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "common/colorwheel.h"
#include "editor/effects/gradeinstall.h"
#include "editor/model/editorcontext.h"
#include "editor/render/mediareader.h"
#include "editor/render/player.h"
#include "editor/ui/colorpanel.h"
#include "editor/ui/curveeditor.h"
#include "editor/ui/editorwindow.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/timelinewidget.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QSet>
#include <QSlider>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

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

struct GradedMedia
{
    testsupport::TempDataDir dir;
    Project project;
    bool ok = false;

    GradedMedia()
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
        // A typical grade on both clips: exposure, contrast, saturation, a wheel and a curve.
        for (Clip &c : project.clips) {
            c.fx.params[Exposure].value = 0.3;
            c.fx.params[Contrast].value = 15;
            c.fx.params[Saturation].value = 10;
            c.fx.params[GammaB].value = 0.05;
            c.fx.curves[0] = {{0, 0.03}, {0.5, 0.55}, {1, 0.97}};
        }
        project.clips.last().fx.params[Opacity].value = 50;
        ok = true;
    }
};

// Plays the graded project for 6 s; with `grading`, the page's contrast
// slider moves every 40 ms from 1 s to 5 s.
void playWhileGrading(benchmark::State &state, bool grading)
{
    static GradedMedia media;
    if (!media.ok) {
        state.SkipWithError("the media could not be made");
        return;
    }
    qint64 shown = 0, missed = 0, steps = 0;
    for (auto _ : state) {
        testsupport::TempDataDir dir;
        auto context = std::make_shared<EditorContext>();
        installGrading(*context);
        EditorWindow window(dir.path(), context);
        window.commit(media.project, QStringLiteral("Place"));
        window.timeline()->setSelection({window.project().clips.last().id});
        window.show();
        auto *slider = window.colorPanel()->findChild<QSlider *>(QStringLiteral("colourSlider_contrast"));
        Player *player = window.programMonitor()->player();
        // Counted here over the whole run, from the pictures themselves.
        QSet<qint64> frames;
        QObject::connect(player, &Player::frameShown, player,
                         [&](qint64 frame, const QImage &) { frames.insert(frame); });
        QEventLoop loop;
        QObject::connect(player, &Player::playingChanged, &loop, [&](bool playing) {
            if (!playing)
                loop.quit();
        });
        QTimer drag;
        drag.setInterval(40);
        QObject::connect(&drag, &QTimer::timeout, slider, [&] { slider->setValue(int(15 + (++steps % 30))); });
        QTimer::singleShot(500, player, [player] { player->play(); });
        if (grading) {
            QTimer::singleShot(1500, &drag, [&drag] { drag.start(); });
            QTimer::singleShot(5500, &drag, [&drag] { drag.stop(); });
        }
        QTimer::singleShot(6500, player, [player] { player->stop(); });
        loop.exec();
        shown = frames.size();
        missed = frames.isEmpty() ? 0 : *std::max_element(frames.cbegin(), frames.cend()) + 1 - shown;
    }
    state.counters["shown"] = double(shown);
    state.counters["missed"] = double(missed);
    state.counters["slider_steps"] = double(steps);
    state.SetLabel(grading ? "grading while playing; target: no missed picture" : "graded project playing alone");
}

void BM_PlayGradedAlone(benchmark::State &state)
{
    playWhileGrading(state, false);
}

void BM_PlayWhileGrading(benchmark::State &state)
{
    playWhileGrading(state, true);
}

} // namespace

BENCHMARK(BM_SliderStep)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_CurveStep)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_PlayGradedAlone)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlayWhileGrading)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
