// How long MediaReader takes to hand out each frame of a 1080p H.264 file
// asked at rising times, as playback and export ask for them.
#include "editor/render/mediareader.h"
#include "bench/support/benchmedia.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Frames = 100;
const QSize kHd(1920, 1080);

const QString &hdVideo()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("hd.mkv"));
        benchsupport::makeTextureVideo(p, kHd, Frames, 8000000);
        return p;
    }();
    return path;
}

void BM_MediaReaderRisingTimes(benchmark::State &state)
{
    editor::MediaReader reader;
    if (!reader.open(hdVideo(), false)) {
        state.SkipWithError("the 1080p fixture could not be opened");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        const QImage p = reader.picture(int64_t(frame) * 40000, kHd);
        benchmark::DoNotOptimize(p.constBits());
        if (++frame == Frames) {
            state.PauseTiming();
            frame = 0;
            reader.open(hdVideo(), false);
            state.ResumeTiming();
        }
    }
    state.SetLabel("one 1080p frame per call, target <= 7 ms");
}

} // namespace

BENCHMARK(BM_MediaReaderRisingTimes)->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
