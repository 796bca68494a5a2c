// How long MediaReader takes to hand out each frame of a 1080p H.264 file
// asked at rising times, as playback and export ask for them.
#include "editor/render/mediareader.h"
#include "tests/support/mediafixtures.h"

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
        testsupport::VideoSpec shape;
        shape.width = kHd.width();
        shape.height = kHd.height();
        shape.frames = Frames;
        shape.bitRate = 8000000;
    // Moving texture, so the decoder has real work like camera footage.
    shape.painter = [](int frame) {
        QImage p(kHd, QImage::Format_RGB32);
        uint32_t v = 2463534242u + uint32_t(frame);
        for (int y = 0; y < p.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(p.scanLine(y));
            for (int x = 0; x < p.width(); ++x) {
                v ^= v << 13;
                v ^= v >> 17;
                v ^= v << 5;
                const int g = (x + y + frame * 4) & 255;
                line[x] = qRgb((g + int(v & 31)) & 255, (g / 2 + int((v >> 8) & 31)) & 255, 255 - g);
            }
        }
        return p;
    };
        testsupport::makeVideo(p, shape);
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
