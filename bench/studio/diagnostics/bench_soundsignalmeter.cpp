// The sound meter fed ten minutes of 48 kHz stereo, side by side with
// FFmpeg's ebur128 (peak=true) on the very same samples, and the cost of the
// integrated loudness and range after a day of measuring.
#include "bench/support/benchsupport.h"
#include "studio/diagnostics/soundsignalmeter.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kChunk = 1024;
constexpr int kTenMinutes = 10 * 60 * kRate;

// Programme-like stereo: a tone under smoothed noise, the same every run.
const std::vector<float> &tenMinutes()
{
    static const std::vector<float> samples = [] {
        std::vector<float> s(size_t(kTenMinutes) * 2);
        quint32 seed = 1;
        double smooth[2] = {0, 0};
        for (size_t i = 0; i < size_t(kTenMinutes); ++i) {
            const double tone = 0.1 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / kRate);
            for (int c = 0; c < 2; ++c) {
                seed = seed * 1664525U + 1013904223U;
                smooth[c] = 0.7 * smooth[c] + 0.3 * (double(seed >> 8) / double(1 << 24) - 0.5);
                s[2 * i + size_t(c)] = float(tone + 0.2 * smooth[c]);
            }
        }
        return s;
    }();
    return samples;
}

void BM_MeterTenMinutesStereo(benchmark::State &state)
{
    const std::vector<float> &s = tenMinutes();
    double integrated = 0;
    for (auto _ : state) {
        SoundSignalMeter m;
        m.setLayout(speakerLayoutChannels()[0]);
        for (int at = 0; at < kTenMinutes; at += kChunk)
            m.feed(s.data() + size_t(at) * 2, std::min(kChunk, kTenMinutes - at));
        integrated = m.integratedLufs();
        benchmark::DoNotOptimize(m.truePeakMaxDb());
    }
    state.counters["integrated_LUFS"] = integrated;
}

// abuffer -> ebur128=peak=true -> abuffersink, fed the same chunks.
void BM_Ebur128TenMinutesStereo(benchmark::State &state)
{
    const std::vector<float> &s = tenMinutes();
    // The filter logs a line every 100 ms of sound: printing it would be timed, not the measuring.
    const int level = av_log_get_level();
    av_log_set_level(AV_LOG_ERROR);
    for (auto _ : state) {
        AVFilterGraph *graph = avfilter_graph_alloc();
        AVFilterContext *src = nullptr, *meter = nullptr, *sink = nullptr;
        const QByteArray args = "sample_rate=48000:sample_fmt=flt:channel_layout=stereo";
        avfilter_graph_create_filter(&src, avfilter_get_by_name("abuffer"), "in", args.constData(), nullptr, graph);
        avfilter_graph_create_filter(&meter, avfilter_get_by_name("ebur128"), "meter", "peak=true", nullptr, graph);
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph);
        if (!src || !meter || !sink || avfilter_link(src, 0, meter, 0) < 0 || avfilter_link(meter, 0, sink, 0) < 0
            || avfilter_graph_config(graph, nullptr) < 0) {
            state.SkipWithError("the ebur128 graph could not be built");
            avfilter_graph_free(&graph);
            return;
        }
        AVFrame *in = av_frame_alloc();
        AVFrame *out = av_frame_alloc();
        qint64 pts = 0;
        for (int at = 0; at < kTenMinutes; at += kChunk) {
            const int n = std::min(kChunk, kTenMinutes - at);
            in->format = AV_SAMPLE_FMT_FLT;
            in->sample_rate = kRate;
            av_channel_layout_default(&in->ch_layout, 2);
            in->nb_samples = n;
            in->pts = pts;
            pts += n;
            av_frame_get_buffer(in, 0);
            std::memcpy(in->data[0], s.data() + size_t(at) * 2, size_t(n) * 2 * sizeof(float));
            if (av_buffersrc_add_frame(src, in) < 0)
                state.SkipWithError("the ebur128 graph refused a frame");
            while (av_buffersink_get_frame(sink, out) >= 0)
                av_frame_unref(out);
        }
        if (av_buffersrc_add_frame(src, nullptr) < 0)
            state.SkipWithError("the ebur128 graph refused its end");
        while (av_buffersink_get_frame(sink, out) >= 0)
            av_frame_unref(out);
        av_frame_free(&in);
        av_frame_free(&out);
        avfilter_graph_free(&graph);
    }
    av_log_set_level(level);
}

// A day of measuring: 864,000 momentary and short-term powers each, then one
// refresh's integrated loudness and range; the histograms' size stays fixed.
void BM_IntegratedAndRangeAfterADay(benchmark::State &state)
{
    LoudnessHistogram momentary, shortTerm;
    momentary.clear();
    shortTerm.clear();
    quint32 seed = 3;
    for (int i = 0; i < 24 * 36000; ++i) {
        seed = seed * 1664525U + 1013904223U;
        const double lufs = -35.0 + 20.0 * double(seed >> 8) / double(1 << 24);
        momentary.add(powerOfLoudness(lufs));
        shortTerm.add(powerOfLoudness(lufs + 0.5));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(momentary.gatedLoudness(10));
        benchmark::DoNotOptimize(shortTerm.range());
    }
    state.counters["blocks"] = double(momentary.count());
}

} // namespace

BENCHMARK(BM_MeterTenMinutesStereo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ebur128TenMinutesStereo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IntegratedAndRangeAfterADay)->Unit(benchmark::kMicrosecond);
