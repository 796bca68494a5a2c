// The audience hub's chat box page built from 300 stored comments, and the
// social chat window's feed rebuilt over 300 comments: median and p99.
#include "bench/support/benchsupport.h"
#include "studio/audience/audiencehub.h"
#include "studio/audience/socialchatwindow.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void fill(AudienceHub &hub)
{
    for (int i = 0; i < AudienceHub::kMaxComments; ++i)
        hub.addComment(1 + i % 9, QStringLiteral("Viewer %1").arg(i),
                       QStringLiteral("Comment number %1 about the evening show, a few words long?").arg(i));
}

template<typename F>
void timed(benchmark::State &state, double limitMs, F once)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        once();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    benchsupport::reportMedian(state, ms, limitMs);
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_ChatBoxPage(benchmark::State &state)
{
    AudienceHub hub(nullptr);
    fill(hub);
    hub.setLook(int(state.range(0)), 0, -1);
    hub.setAir(int(AirMode::Chat));
    timed(state, 2, [&] { benchmark::DoNotOptimize(hub.buildAirPage().toJsonText()); });
}

void BM_FeedRebuild(benchmark::State &state)
{
    AudienceHub hub(nullptr);
    SocialChatWindow window(&hub, nullptr);
    fill(hub);
    timed(state, 15, [&] { window.refreshFeed(); });
}

} // namespace

BENCHMARK(BM_ChatBoxPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_FeedRebuild)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
