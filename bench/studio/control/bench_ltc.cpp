// The timecode sound coders beside libltc on the same core: a minute of
// 25 frames a second code decoded and encoded by each.
#include "studio/control/ltcdecoder.h"
#include "studio/control/ltcencoder.h"

#include <benchmark/benchmark.h>

#include <ltc.h>

#include <vector>

namespace {

constexpr int kFps = 25;
constexpr int kFrames = 60 * kFps;

// A minute of code from 10:00:00:00, as floats and as libltc's 8-bit samples.
const std::vector<float> &minuteOfCode()
{
    static const std::vector<float> samples = [] {
        std::vector<float> out;
        LtcEncoder encoder(48000, kFps);
        for (int i = 0; i < kFrames + 1; ++i)
            encoder.encodeFrame(Timecode::fromFrameCount(10 * 90000 + i, kFps, false), out, 0.5f);
        return out;
    }();
    return samples;
}

void BM_DecodeMinuteOurs(benchmark::State &state)
{
    const std::vector<float> &samples = minuteOfCode();
    constexpr int kBlock = 4800; // 100 ms reads
    int frames = 0;
    for (auto _ : state) {
        LtcDecoder decoder;
        frames = 0;
        for (size_t at = 0; at < samples.size(); at += kBlock)
            frames += decoder.feed(samples.data() + at, int(std::min<size_t>(kBlock, samples.size() - at)));
        benchmark::DoNotOptimize(decoder.lastFrame());
    }
    state.counters["blocks_with_a_frame"] = frames;
}
BENCHMARK(BM_DecodeMinuteOurs)->Unit(benchmark::kMillisecond);

void BM_DecodeMinuteLibltc(benchmark::State &state)
{
    std::vector<float> samples = minuteOfCode();
    constexpr size_t kBlock = 4800;
    int frames = 0;
    for (auto _ : state) {
        LTCDecoder *decoder = ltc_decoder_create(48000 / kFps, 32);
        LTCFrameExt frame;
        frames = 0;
        for (size_t at = 0; at < samples.size(); at += kBlock) {
            ltc_decoder_write_float(decoder, samples.data() + at, std::min(kBlock, samples.size() - at), ltc_off_t(at));
            while (ltc_decoder_read(decoder, &frame))
                ++frames;
        }
        ltc_decoder_free(decoder);
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_DecodeMinuteLibltc)->Unit(benchmark::kMillisecond);

void BM_EncodeMinuteOurs(benchmark::State &state)
{
    std::vector<float> out;
    out.reserve(size_t(kFrames) * 1920);
    for (auto _ : state) {
        out.clear();
        LtcEncoder encoder(48000, kFps);
        for (int i = 0; i < kFrames; ++i)
            encoder.encodeFrame(Timecode::fromFrameCount(10 * 90000 + i, kFps, false), out, 0.5f);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EncodeMinuteOurs)->Unit(benchmark::kMillisecond);

void BM_EncodeMinuteLibltc(benchmark::State &state)
{
    std::vector<ltcsnd_sample_t> out(size_t(kFrames) * 1920 + 4096);
    for (auto _ : state) {
        LTCEncoder *encoder = ltc_encoder_create(48000, kFps, LTC_TV_625_50, LTC_BGF_DONT_TOUCH);
        SMPTETimecode start{};
        start.hours = 10;
        ltc_encoder_set_timecode(encoder, &start);
        size_t at = 0;
        for (int i = 0; i < kFrames; ++i) {
            ltc_encoder_encode_frame(encoder);
            at += size_t(ltc_encoder_copy_buffer(encoder, out.data() + at));
            ltc_encoder_inc_timecode(encoder);
        }
        ltc_encoder_free(encoder);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EncodeMinuteLibltc)->Unit(benchmark::kMillisecond);

} // namespace
