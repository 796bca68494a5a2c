// What the effect controls and the transition windows cost on the GUI
// thread: a panel refresh on a playhead move in a 1000-clip project, alone
// and while the program monitor plays a two-track 1080p25 project, the
// transitions browser's rebuild, the transition style list's fill, one
// hover tick of a tile and one tick of the dialog's preview.
#include "bench/editor/ui/editorbenchprojects.h"
#include "bench/support/benchmedia.h"
#include "bench/support/benchsupport.h"
#include "editor/app/effectengine.h"
#include "editor/effects/mytransitions.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/render/mediareader.h"
#include "editor/render/player.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/transitiondialog.h"
#include "editor/ui/effects/transitionsbrowser.h"
#include "editor/ui/effects/transitionspanel.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/shell/editorwindow.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

using namespace editor;

namespace {

constexpr int kClips = 1000;

std::shared_ptr<EditorContext> makeContext(const testsupport::TempDataDir &dir)
{
    auto c = std::make_shared<EditorContext>();
    c->setMyEffects(MyEffects::at(dir.subdir(QStringLiteral("effects"))));
    auto mine = std::make_shared<MyTransitionsStore>();
    mine->setFile(dir.filePath(QStringLiteral("transitions.json")));
    c->setMyTransitions(mine);
    installEffectEngine(*c);
    return c;
}

// 1000 clips on ten tracks; the shown one keyed, with effects, tools and a transition.
Project largeProject(int32_t *shown)
{
    Project p;
    while (p.tracks.size() < 10)
        p.addTrack(p.tracks.size() % 2 ? 1 : 0);
    Media m;
    m.path = QStringLiteral("/media/take.mp4");
    m.hasVideo = m.hasAudio = true;
    m.size = QSize(1920, 1080);
    m.durationUs = 3600LL * 1000000;
    const int32_t media = p.addMedia(m);
    for (int i = 0; i < kClips; ++i) {
        Clip c;
        c.id = p.takeId();
        c.media = media;
        c.track = p.tracks.at(i % p.tracks.size()).id;
        c.start = int64_t(i / 10) * 60;
        c.length = 50;
        p.clips.append(c);
    }
    p.sortClips();
    Clip *picked = nullptr;
    for (Clip &clip : p.clips) {
        if (p.track(clip.track)->kind == 0 && clip.start >= 3000 && !picked)
            picked = &clip;
    }
    Clip &c = *picked;
    c.fx->params[Opacity].keys = {Keyframe{0, 0}, Keyframe{40, 100}};
    c.fx->params[Scale].keys = {Keyframe{10, 100}, Keyframe{30, 150}};
    c.fx->effects = {defaultFxEffect(0), defaultFxEffect(1)};
    c.transition = Transitions::catalogue().first().transition;
    c.transition.length = 12;
    *shown = c.id;
    return p;
}

void BM_RefreshOnPlayheadMove(benchmark::State &state)
{
    testsupport::TempDataDir dir;
    EffectControls panel;
    panel.setContext(makeContext(dir));
    int32_t shown = 0;
    const Project p = largeProject(&shown);
    panel.resize(700, 900);
    panel.show();
    panel.setProject(p, {shown});
    const int64_t start = p.clip(shown)->start;
    qint64 f = 0;
    auto *opacity = panel.findChild<QDoubleSpinBox *>(QStringLiteral("value%1").arg(int(Opacity)));
    double moved = 0;
    benchsupport::medianOfRuns(state, 2, [&] {
        panel.setPlayhead(start + (f++ % 50));
        moved += opacity->value();
    });
    // The opacity keys change the shown value, so a refresh that did not run shows here.
    if (moved == 0)
        state.SkipWithError("the rows were not refreshed");
    state.SetLabel("rows refreshed for the clip at the playhead; goal <= 2 ms");
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Two 1080p25 H.264 clips of 8 s on V1 and V2, the upper one at half opacity.
struct TwoTracks
{
    testsupport::TempDataDir dir;
    Project project;
    bool ok = false;

    TwoTracks()
    {
        if (!bench::twoTrackFilms(dir.path(), &project))
            return;
        project.clips.last().fx->params[Opacity].value = 50;
        ok = true;
    }
};

// The panel on the 1000-clip project follows a playhead moving every 40 ms
// for 6 s while a main window's program monitor plays the two-track project
// on the same GUI thread: each refresh is timed, the player counts drops.
void BM_RefreshWhilePlaying(benchmark::State &state)
{
    static TwoTracks media;
    if (!media.ok) {
        state.SkipWithError("the media could not be made");
        return;
    }
    testsupport::TempDataDir dir;
    EffectControls panel;
    panel.setContext(makeContext(dir));
    int32_t shown = 0;
    const Project p = largeProject(&shown);
    panel.resize(700, 900);
    panel.show();
    panel.setProject(p, {shown});
    const int64_t start = p.clip(shown)->start;
    auto *opacity = panel.findChild<QDoubleSpinBox *>(QStringLiteral("value%1").arg(int(Opacity)));
    std::vector<double> ms, cpu;
    qint64 played = 0, dropped = 0;
    double moved = 0;
    for (auto _ : state) {
        EditorWindow window(dir.path(), makeContext(dir));
        window.undoArea()->commit(media.project, QStringLiteral("Place"));
        Player *player = window.panels()->programMonitor()->player();
        QEventLoop loop;
        QObject::connect(player, &Player::playbackReport, &loop, [&](qint64 s, qint64 d) {
            played = s;
            dropped = d;
            loop.quit();
        });
        QTimer tick;
        tick.setInterval(40);
        qint64 f = 0;
        QObject::connect(&tick, &QTimer::timeout, &panel, [&] {
            const auto t = std::chrono::steady_clock::now();
            const double c = threadCpuMs();
            panel.setPlayhead(start + (f++ % 50));
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
            cpu.push_back(threadCpuMs() - c);
            moved += opacity->value();
        });
        QTimer::singleShot(500, player, [player, &tick] {
            player->play();
            tick.start();
        });
        QTimer::singleShot(6500, player, [player, &tick] {
            tick.stop();
            player->stop();
        });
        loop.exec();
    }
    if (moved == 0)
        state.SkipWithError("the rows were not refreshed");
    std::sort(cpu.begin(), cpu.end());
    // The GUI thread's own time: the rest of the wall time it waited for a core.
    state.counters["cpu_median_ms"] = cpu.empty() ? 0 : cpu[cpu.size() / 2];
    benchsupport::reportMedian(state, ms, 2);
    state.counters["p99_ms"] = ms.empty() ? 0 : ms.at(std::min(ms.size() - 1, ms.size() * 99 / 100));
    state.counters["shown"] = double(played);
    state.counters["dropped"] = double(dropped);
    state.SetLabel("refresh every 40 ms while 1080p25 two tracks play; goal <= 2 ms, no picture dropped");
}

void BM_BrowserRebuild(benchmark::State &state)
{
    TransitionsPanel panel;
    panel.resize(500, 600);
    panel.show();
    auto *search = panel.findChild<QLineEdit *>(QStringLiteral("transitionSearch"));
    int i = 0;
    benchsupport::medianOfRuns(state, 400, [&] {
        // Every catalogue entry, then back: two rebuilds of the whole list.
        const QString words = i++ % 2 ? QStringLiteral("a") : QString();
        search->setText(words);
        emit search->textEdited(words);
    });
    state.SetLabel("filter or search changed: tiles listed, visible stills drawn; goal <= 400 ms");
}

void BM_StyleListFill(benchmark::State &state)
{
    testsupport::TempDataDir dir;
    const auto context = makeContext(dir);
    EffectControls panel;
    panel.setContext(context);
    int32_t shown = 0;
    const Project p = largeProject(&shown);
    panel.setProject(p, {shown});
    benchsupport::medianOfRuns(state, 300, [&] {
        // A change of My transitions refills the list at the next refresh.
        context->myTransitions()->save({});
        panel.refresh();
    });
    state.SetLabel("the list refilled after a change of My transitions; goal <= 300 ms");
}

void BM_HoverTick(benchmark::State &state)
{
    const QImage a = tileSized(samplePicture());
    const QImage b = tileSized(sampleTransitionPicture());
    const QList<TransitionEntry> &all = Transitions::catalogue();
    int i = 0;
    benchsupport::medianOfRuns(state, 5, [&] {
        const TransitionEntry &e = all.at(i++ % all.size());
        benchmark::DoNotOptimize(tilePicture(e.transition, a, b, 0.5));
    });
    state.SetLabel("one tile still at 144 x 81 over the whole catalogue; goal <= 5 ms");
}

void BM_PreviewTick(benchmark::State &state)
{
    TransitionPreview preview;
    const QList<TransitionEntry> &all = Transitions::catalogue();
    int i = 0;
    benchsupport::medianOfRuns(state, 8, [&] {
        Transition t = all.at(i++ % all.size()).transition;
        t.length = 25;
        preview.setTransition(t);
        preview.setTick(24);
        benchmark::DoNotOptimize(preview.frame());
    });
    state.SetLabel("one preview frame at 320 x 180 mid-transition over the catalogue; goal <= 8 ms");
}

} // namespace

BENCHMARK(BM_RefreshOnPlayheadMove)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_RefreshWhilePlaying)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BrowserRebuild)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StyleListFill)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HoverTick)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_PreviewTick)->Unit(benchmark::kMillisecond)->Iterations(400);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
