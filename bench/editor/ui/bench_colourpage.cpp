// What one drag step on the colour page costs on the GUI thread in a
// 1000-clip project: the page's copy and edit, the window's merged commit
// with every panel handed the result, and the repaint of the shown window;
// what a refresh of the effect controls costs for a title with a text design
// (its look preview and design rows); and whether grading on the page while
// the program monitor plays a graded two-track 1080p25 project makes it drop
// pictures.
#include "bench/editor/ui/editorbenchprojects.h"
#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "common/colorwheel.h"
#include "editor/effects/gradeinstall.h"
#include "editor/library/mydesigns.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/editorcontext.h"
#include "editor/render/mediareader.h"
#include "editor/render/player.h"
#include "editor/ui/colour/colorpanel.h"
#include "editor/ui/colour/curveeditor.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QMouseEvent>
#include <QSet>
#include <QSlider>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace editor;

namespace {

constexpr int kClips = 1000;
constexpr int kFiles = 10;
constexpr double kLimitMs = 10;
constexpr double kRefreshLimitMs = 4;

Project largeProject()
{
    return bench::cutsProject(kClips, kFiles);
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
        window->undoArea()->commit(p, QStringLiteral("Place"));
        window->panels()->timeline()->setSelection({window->undoArea()->project().clips.first().id});
        window->show();
        page = window->panels()->colorPanel();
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

// The effect controls showing a title with the built-in design of most
// layers, keyed opacity, in the 1000-clip project; My designs holds three
// of the user's own designs.
struct DesignPanel
{
    testsupport::TempDataDir dir;
    EffectControls panel;
    Project project = largeProject();
    int32_t title = 0;

    DesignPanel()
    {
        auto context = std::make_shared<EditorContext>();
        auto mine = std::make_shared<MyDesigns>(dir.subdir(QStringLiteral("designs")));
        TextDesign best;
        for (const TextDesign &d : TextDesign::builtIns()) {
            if (d.layers.size() > best.layers.size())
                best = d;
        }
        for (int i = 0; i < 3; ++i) {
            TextDesign own = best;
            own.name = QStringLiteral("Show %1").arg(i + 1);
            QString why;
            mine->saveToMyDesigns(own, dir.filePath(QStringLiteral("own%1.jvbps").arg(i)), &why);
        }
        context->setMyDesigns(mine);
        panel.setContext(context);
        const int32_t v2 = project.addTrack(0);
        Media m;
        m.generator = QStringLiteral("text");
        m.hasVideo = true;
        m.durationUs = 40LL * 1000000;
        Clip c;
        c.id = title = project.takeId();
        c.media = project.addMedia(m);
        c.track = v2;
        c.start = 1000;
        c.length = 100;
        c.fx->text = QStringLiteral("Evening news");
        c.fx->design = TextDesign::toJson(best);
        c.fx->params[Opacity].keys = {Keyframe{0, 0}, Keyframe{40, 100}};
        project.clips.append(c);
        project.sortClips();
        panel.resize(600, 1400);
        panel.show();
        panel.setProject(project, {title});
        QCoreApplication::processEvents();
    }

    // The design rows are shown and their look list holds the built-in and own designs.
    bool shown() const
    {
        auto *rows = panel.findChild<QWidget *>(QStringLiteral("textDesignRows"));
        auto *looks = panel.findChild<QComboBox *>(QStringLiteral("designLook"));
        return rows && rows->isVisible() && looks && looks->count() > int(TextDesign::builtIns().size()) + 3;
    }
};

// A playhead move over the title: the rows follow the keys, the previews stay.
void BM_DesignRefreshOnPlayheadMove(benchmark::State &state)
{
    DesignPanel d;
    if (!d.shown()) {
        state.SkipWithError("the text design rows are not shown");
        return;
    }
    auto *opacity = d.panel.findChild<QDoubleSpinBox *>(QStringLiteral("value%1").arg(int(Opacity)));
    qint64 f = 0;
    double moved = 0;
    benchsupport::medianOfRuns(state, kRefreshLimitMs, [&] {
        d.panel.setPlayhead(1000 + (f++ % 50));
        moved += opacity ? opacity->value() : 0;
    });
    if (moved == 0)
        state.SkipWithError("the rows were not refreshed");
    state.SetLabel("effect controls refresh, title with a text design, 1000 clips; goal <= 4 ms");
}

// A design setting dragged: the window hands the panel the new project, so
// the title's look preview and the design rows are drawn again.
void BM_DesignRefreshAfterEdit(benchmark::State &state)
{
    DesignPanel d;
    if (!d.shown()) {
        state.SkipWithError("the text design rows are not shown");
        return;
    }
    TextDesign design = TextDesign::fromJson(d.project.clip(d.title)->fx->design);
    if (design.layers.isEmpty() || design.layers.first().values.isEmpty()) {
        state.SkipWithError("the design has no setting to change");
        return;
    }
    const QString key = design.layers.first().values.firstKey();
    const double base = design.layers.first().values.first().value;
    int v = 0;
    benchsupport::medianOfRuns(state, kRefreshLimitMs, [&] {
        design.layers.first().values[key].value = base + (++v % 20) * 0.5;
        d.project.clip(d.title)->fx->design = TextDesign::toJson(design);
        d.panel.setProject(d.project, {d.title});
    });
    state.SetLabel("effect controls refresh after a design edit (look preview drawn again), 1000 clips; goal <= 4 ms");
}

struct GradedMedia
{
    testsupport::TempDataDir dir;
    Project project;
    bool ok = false;

    GradedMedia()
    {
        if (!bench::twoTrackFilms(dir.path(), &project))
            return;
        // A typical grade on both clips: exposure, contrast, saturation, a wheel and a curve.
        for (Clip &c : project.clips) {
            c.fx->params[Exposure].value = 0.3;
            c.fx->params[Contrast].value = 15;
            c.fx->params[Saturation].value = 10;
            c.fx->params[GammaB].value = 0.05;
            c.fx->curves[0] = {{0, 0.03}, {0.5, 0.55}, {1, 0.97}};
        }
        project.clips.last().fx->params[Opacity].value = 50;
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
    qint64 shown = 0, missed = 0, steps = 0, reports = 0, reportedDropped = 0;
    std::vector<double> stepMs;
    qint64 missedWhileDragging = 0;
    for (auto _ : state) {
        testsupport::TempDataDir dir;
        auto context = std::make_shared<EditorContext>();
        installGrading(*context);
        EditorWindow window(dir.path(), context);
        window.undoArea()->commit(media.project, QStringLiteral("Place"));
        window.panels()->timeline()->setSelection({window.undoArea()->project().clips.last().id});
        window.show();
        auto *slider = window.panels()->colorPanel()->findChild<QSlider *>(QStringLiteral("colourSlider_contrast"));
        Player *player = window.panels()->programMonitor()->player();
        // Counted here over the whole run, from the pictures themselves.
        QSet<qint64> frames;
        QSet<qint64> whileDragging;
        QTimer drag;
        QObject::connect(player, &Player::frameShown, player, [&](qint64 frame, const QImage &) {
            frames.insert(frame);
            if (drag.isActive())
                whileDragging.insert(frame);
        });
        QObject::connect(player, &Player::playbackReport, player, [&](qint64, qint64 dropped) {
            ++reports;
            reportedDropped += dropped;
        });
        QEventLoop loop;
        QObject::connect(player, &Player::playingChanged, &loop, [&](bool playing) {
            if (!playing)
                loop.quit();
        });
        drag.setInterval(40);
        // Each step's own work on the GUI thread while the monitor plays: the
        // page's edit and the window's merged commit handed to every panel.
        QObject::connect(&drag, &QTimer::timeout, slider, [&] {
            const auto start = std::chrono::steady_clock::now();
            slider->setValue(int(15 + (++steps % 30)));
            stepMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        });
        QTimer::singleShot(500, player, [player] { player->play(); });
        if (grading) {
            QTimer::singleShot(1500, &drag, [&drag] { drag.start(); });
            QTimer::singleShot(5500, &drag, [&drag] { drag.stop(); });
        }
        QTimer::singleShot(6500, player, [player] { player->stop(); });
        loop.exec();
        shown = frames.size();
        missed = frames.isEmpty() ? 0 : *std::max_element(frames.cbegin(), frames.cend()) + 1 - shown;
        if (!whileDragging.isEmpty()) {
            const auto [low, high] = std::minmax_element(whileDragging.cbegin(), whileDragging.cend());
            missedWhileDragging = *high - *low + 1 - whileDragging.size();
        }
    }
    state.counters["shown"] = double(shown);
    state.counters["missed"] = double(missed);
    if (grading)
        state.counters["missed_while_grading"] = double(missedWhileDragging);
    state.counters["slider_steps"] = double(steps);
    if (!stepMs.empty()) {
        std::sort(stepMs.begin(), stepMs.end());
        state.counters["step_median_ms"] = stepMs.at(stepMs.size() / 2);
        state.counters["step_max_ms"] = stepMs.back();
    }
    // One report means one run: a commit did not start the run again.
    state.counters["runs"] = double(reports);
    state.counters["reported_dropped"] = double(reportedDropped);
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
BENCHMARK(BM_DesignRefreshOnPlayheadMove)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_DesignRefreshAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PlayGradedAlone)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlayWhileGrading)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
