// What an HDR film's wide pictures cost per 1080p frame: a decoded 10-bit
// frame made wide, a wide picture dissolved with another, and written back
// into the encoder's 10-bit 4:2:0 frame.
#include "editor/render/widepicture.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <benchmark/benchmark.h>

namespace {

const QSize kHd(1920, 1080);

av::Frame tenBitFrame()
{
    av::Frame f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P10LE;
    f->width = kHd.width();
    f->height = kHd.height();
    f->colorspace = AVCOL_SPC_BT2020_NCL;
    f->color_primaries = AVCOL_PRI_BT2020;
    f->color_range = AVCOL_RANGE_MPEG;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return {};
    for (int p = 0; p < 3; ++p) {
        const int w = p == 0 ? f->width : f->width / 2, h = p == 0 ? f->height : f->height / 2;
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<uint16_t *>(f->data[p] + y * f->linesize[p]);
            for (int x = 0; x < w; ++x)
                row[x] = uint16_t(64 + (x * 7 + y * 3 + p * 101) % 876);
        }
    }
    return f;
}

void BM_DecodedFrameMadeWide(benchmark::State &state)
{
    const av::Frame frame = tenBitFrame();
    editor::WideFromYuv wide;
    for (auto _ : state) {
        const QImage p = wide.picture(frame.get(), kHd, false, DisplayTurn());
        benchmark::DoNotOptimize(p.constBits());
    }
    state.SetLabel("1080p 10-bit 4:2:0 to float R'G'B'A");
}

void BM_WideDissolve(benchmark::State &state)
{
    const av::Frame frame = tenBitFrame();
    editor::WideFromYuv wide;
    const QImage a = wide.picture(frame.get(), kHd, false, DisplayTurn()).copy();
    const QImage b = a.mirrored(true, false);
    for (auto _ : state) {
        const QImage p = editor::wideCrossfade(a, b, 0.4);
        benchmark::DoNotOptimize(p.constBits());
    }
    state.SetLabel("two 1080p wide pictures mixed");
}

void BM_WideIntoEncoderFrame(benchmark::State &state)
{
    av::Frame frame = tenBitFrame();
    editor::WideFromYuv wide;
    const QImage p = wide.picture(frame.get(), kHd, false, DisplayTurn()).copy();
    for (auto _ : state)
        benchmark::DoNotOptimize(editor::wideToYuv(p, frame.get()));
    state.SetLabel("1080p wide picture to 10-bit 4:2:0");
}

} // namespace

BENCHMARK(BM_DecodedFrameMadeWide)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_WideDissolve)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_WideIntoEncoderFrame)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
