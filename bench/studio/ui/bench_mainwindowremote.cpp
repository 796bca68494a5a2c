// The web remote's side of the main window: one remote picture (a 1080p
// programme picture scaled to 640 px and saved as JPEG quality 70, goal
// 6 ms), twenty devices polling both pictures ten times a second (goal: at
// most one JPEG per picture per 120 ms) and the remote state of a studio
// with 40 scenes and 16 channels (goal 1 ms).
#include "bench/studio/ui/studiowindowbench.h"
#include "studio/app/database.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/shell/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

using namespace studiobench;

constexpr int kDevices = 20;
constexpr int kPollMs = 100; // ten times a second
constexpr int kFrameMs = 33; // the engine's pictures at 30 frames a second
constexpr int kRunMs = 10000;
constexpr int kSceneCount = 40;
constexpr int kChannels = 16;

QImage programmePicture()
{
    QImage picture(backgroundPicture());
    return picture.convertToFormat(QImage::Format_RGB32).scaled(1920, 1080);
}

struct RemoteStudio
{
    Database db;
    StudioContext context;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
    std::unique_ptr<MainWindow> w;
    explicit RemoteStudio(const QString &name)
    {
        db.open(workDir().filePath(name), nullptr);
        context.setClock(clock);
    }
    void open()
    {
        w = std::make_unique<MainWindow>(&db, &context);
        w->remote()->setRemoteDeviceCount(1);
    }
};

void BM_RemotePicture(benchmark::State &state)
{
    RemoteStudio s(QStringLiteral("picture"));
    s.db.addScene(QStringLiteral("News"));
    s.open();
    const QImage picture = programmePicture();
    double worstMs = 0;
    QSize made;
    for (auto _ : state) {
        s.clock->advance(RemoteArea::kRemotePictureMs + 1); // every request makes a new JPEG
        s.w->remote()->keepRemotePicture(0, picture);
        QElapsedTimer t;
        t.start();
        const QByteArray jpeg = s.w->remote()->remotePicture(QStringLiteral("program"));
        worstMs = std::max(worstMs, t.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(jpeg.constData());
        state.PauseTiming();
        if (made.isEmpty())
            made = QImage::fromData(jpeg, "JPG").size();
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worstMs;
    state.counters["jpeg_width"] = made.width();
    state.counters["jpeg_height"] = made.height();
}
BENCHMARK(BM_RemotePicture)->Unit(benchmark::kMillisecond)->Iterations(200);

// Ten seconds of the studio's clock in 1 ms steps: new pictures at 30 frames a
// second, twenty devices each asking for both pictures every 100 ms at their
// own phase. A JPEG counts as made when the bytes handed out change.
void BM_TwentyPollers(benchmark::State &state)
{
    RemoteStudio s(QStringLiteral("pollers"));
    s.db.addScene(QStringLiteral("News"));
    s.open();
    const QImage picture = programmePicture();
    std::array<int, 2> made{};
    std::array<qint64, 2> shortestGap{kRunMs, kRunMs};
    int requests = 0;
    for (auto _ : state) {
        made = {};
        requests = 0;
        std::array<QByteArray, 2> last;
        std::array<qint64, 2> madeAt{-kRunMs, -kRunMs};
        for (int ms = 0; ms < kRunMs; ++ms) {
            if (ms % kFrameMs == 0) {
                s.w->remote()->keepRemotePicture(0, picture);
                s.w->remote()->keepRemotePicture(1, picture);
            }
            for (int device = 0; device < kDevices; ++device) {
                if ((ms + device * 5) % kPollMs != 0)
                    continue;
                for (int slot = 0; slot < 2; ++slot) {
                    QByteArray jpeg =
                        s.w->remote()->remotePicture(slot == 0 ? QStringLiteral("program") : QStringLiteral("preview"));
                    ++requests;
                    if (jpeg.constData() != last[size_t(slot)].constData()) {
                        ++made[size_t(slot)];
                        if (made[size_t(slot)] > 1)
                            shortestGap[size_t(slot)] =
                                std::min(shortestGap[size_t(slot)], qint64(ms) - madeAt[size_t(slot)]);
                        madeAt[size_t(slot)] = ms;
                    }
                    last[size_t(slot)] = std::move(jpeg);
                }
            }
            s.clock->advance(1);
        }
    }
    state.counters["requests"] = requests;
    state.counters["program_jpegs"] = made[0];
    state.counters["preview_jpegs"] = made[1];
    state.counters["shortest_gap_ms"] = double(std::min(shortestGap[0], shortestGap[1]));
}
BENCHMARK(BM_TwentyPollers)->Unit(benchmark::kMillisecond)->Iterations(1);

// Forty scenes of a background, a caption and a clock; sixteen scene
// microphones (two in each of the first eight scenes) make the channels.
void BM_RemoteState(benchmark::State &state)
{
    RemoteStudio s(QStringLiteral("state"));
    addScenes(s.db, kSceneCount);
    const QList<Scene> scenes = s.db.loadScenes();
    for (int c = 0; c < kChannels; ++c)
        s.db.addSource(scenes[c / 2].id,
                       layer(int(SourceKind::SceneMicrophone), QRectF(0, 0, 1, 1),
                             QStringLiteral("input:%1").arg(c + 1)));
    s.open();
    s.w->soundDesk()->rebuildMixer();
    double worstMs = 0;
    qsizetype channels = 0;
    qsizetype sceneCount = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QJsonObject remote = s.w->remote()->remoteState();
        worstMs = std::max(worstMs, t.nsecsElapsed() / 1e6);
        channels = remote.value(QLatin1String("channels")).toArray().size();
        sceneCount = remote.value(QLatin1String("scenes")).toArray().size();
    }
    state.counters["worst_ms"] = worstMs;
    state.counters["scenes"] = double(sceneCount);
    state.counters["channels"] = double(channels);
}
BENCHMARK(BM_RemoteState)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
