#include "editor/render/audiodecoder.h"

#include "common/folddown.h"
#include "editor/render/mediareader.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace editor {

namespace {

constexpr int64_t ForwardReadFrames = kSoundRate / 2; // decode on rather than seek within half a second
constexpr int kPeakFrames = kSoundRate / 100;          // 10 ms
constexpr int64_t MaxPeakBins = 24LL * 3600 * 100;   // one day of 10 ms bins
// A lapped codec's first frame after a seek holds only half its sound (AAC's
// first 10 ms come out silent), and a file's first real frame follows the
// encoder's priming: reading starts this much earlier and drops the rest.
constexpr double SeekPrerollSeconds = 0.1;

int64_t bufferedFrames(const AudioDecoder &d)
{
    return int64_t(d.samples.size() / 2);
}

AudioDecoder::Input inputOf(const AVFrame *f)
{
    AudioDecoder::Input in;
    in.format = f->format;
    in.rate = f->sample_rate;
    in.channels = f->ch_layout.nb_channels;
    in.order = int(f->ch_layout.order);
    in.mask = f->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? f->ch_layout.u.mask : 0;
    return in;
}

bool makeResampler(AudioDecoder &d, const AVFrame *f)
{
    d.resamplerInput = inputOf(f);
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in {};
    if (f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && f->ch_layout.nb_channels > 0)
        av_channel_layout_copy(&in, &f->ch_layout);
    else
        av_channel_layout_default(&in, std::max(1, f->ch_layout.nb_channels));
    SwrContext *raw = nullptr;
    const int err = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_FLT, kSoundRate, &in, AVSampleFormat(f->format),
                                        f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    d.resampler.reset(raw);
    // For float output the default fold-down matrix is left unscaled (5.1 sums
    // front + centre + surround to 2.41, +7.7 dB); scale each row to unity as
    // ffmpeg does for integer output, so surround never goes past full scale.
    if (err < 0 || !d.resampler || f->sample_rate <= 0
        || av_opt_set_double(d.resampler.get(), "rematrix_maxval", av::kFoldMaxGain, 0) < 0
        || swr_init(d.resampler.get()) < 0) {
        d.resampler.reset();
        return false;
    }
    return true;
}

} // namespace

AudioDecoder::~AudioDecoder()
{
    release();
}

void AudioDecoder::release()
{
    frame.reset();
    packet.reset();
    codec.reset();
    format.reset();
    resampler.reset();
    samples.clear();
    samples.shrink_to_fit();
}

bool openAudioDecoder(AudioDecoder &d, const QString &path)
{
    d.frame.reset();
    d.packet.reset();
    d.codec.reset();
    d.format.reset();
    d.resampler.reset();
    d.streamIndex = -1;
    av::Format format = openLocalInput(path);
    if (!format)
        return false;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return false;
    const AVStream *s = format->streams[index];
    const AVCodec *decoder = avcodec_find_decoder(s->codecpar->codec_id);
    if (!decoder)
        return false;
    av::Codec codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), s->codecpar) < 0)
        return false;
    codec->thread_count = 0;
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return false;
    d.timeBase = s->time_base.den != 0 ? av_q2d(s->time_base) : 0;
    d.startTime = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    d.streamIndex = index;
    d.format = std::move(format);
    d.codec = std::move(codec);
    d.packet.reset(av_packet_alloc());
    d.frame.reset(av_frame_alloc());
    if (!d.packet || !d.frame) {
        d.codec.reset();
        return false;
    }
    return true;
}

bool nextAudioFrame(AudioDecoder &d)
{
    if (!d.codec)
        return false;
    for (;;) {
        const int err = avcodec_receive_frame(d.codec.get(), d.frame.get());
        if (err >= 0)
            return true;
        if (err != AVERROR(EAGAIN) || d.endOfFile) {
            d.broken = d.broken || (err != AVERROR(EAGAIN) && err != AVERROR_EOF);
            d.endOfFile = true;
            return false;
        }
        if (av_read_frame(d.format.get(), d.packet.get()) < 0) {
            d.endOfFile = true;
            avcodec_send_packet(d.codec.get(), nullptr);
            const int last = avcodec_receive_frame(d.codec.get(), d.frame.get());
            d.broken = d.broken || (last < 0 && last != AVERROR(EAGAIN) && last != AVERROR_EOF);
            return last >= 0;
        }
        if (d.packet->stream_index == d.streamIndex)
            avcodec_send_packet(d.codec.get(), d.packet.get());
        av_packet_unref(d.packet.get());
    }
}

bool decodeAudio(AudioDecoder &d)
{
    if (!nextAudioFrame(d))
        return false;
    const AVFrame *f = d.frame.get();
    if (d.resampler && !(inputOf(f) == d.resamplerInput))
        d.resampler.reset();
    if (!d.resampler && !makeResampler(d, f)) {
        d.endOfFile = true;
        return false;
    }
    if (!d.started) {
        if (f->best_effort_timestamp != AV_NOPTS_VALUE)
            d.bufferStart = std::llround(double(f->best_effort_timestamp - d.startTime) * d.timeBase * kSoundRate);
        d.started = true;
    }
    const int room = swr_get_out_samples(d.resampler.get(), f->nb_samples);
    if (room < 1)
        return true;
    const size_t at = d.samples.size();
    d.samples.resize(at + size_t(room) * 2);
    uint8_t *out = reinterpret_cast<uint8_t *>(d.samples.data() + at);
    const int made = swr_convert(d.resampler.get(), &out, room, const_cast<const uint8_t **>(f->extended_data),
                                 f->nb_samples);
    d.samples.resize(at + size_t(std::max(made, 0)) * 2);
    return true;
}

void readAudio(AudioDecoder &d, int64_t position, float *out, int count)
{
    if (count <= 0)
        return;
    std::memset(out, 0, sizeof(float) * size_t(count) * 2);
    if (!d.codec)
        return;
    if (!d.started || position < d.bufferStart || position > d.bufferStart + bufferedFrames(d) + ForwardReadFrames) {
        const AVCodecParameters *par = d.format->streams[d.streamIndex]->codecpar;
        const double preroll =
            SeekPrerollSeconds + (par->sample_rate > 0 ? double(par->seek_preroll) / par->sample_rate : 0.0);
        const double units = d.timeBase > 0 ? (double(position) / kSoundRate - preroll) / d.timeBase : 0;
        // Before the start the demuxer goes to the first packet, the priming included.
        if (av_seek_frame(d.format.get(), d.streamIndex, d.startTime + int64_t(std::floor(units)), AVSEEK_FLAG_BACKWARD)
            < 0)
            av_seek_frame(d.format.get(), d.streamIndex, d.startTime, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(d.codec.get());
        d.resampler.reset();
        d.samples.clear();
        // Where the sound starts when its first frame carries no time.
        d.bufferStart = std::max<int64_t>(0, position - std::llround(preroll * kSoundRate));
        d.started = false;
        d.endOfFile = false;
        d.broken = false;
    }
    while (d.bufferStart + bufferedFrames(d) < position + count && !d.endOfFile)
        decodeAudio(d);
    const int64_t buffered = bufferedFrames(d);
    for (int j = 0; j < count; ++j) {
        const int64_t i = position + j - d.bufferStart;
        if (i >= 0 && i < buffered) {
            out[2 * j] = d.samples[size_t(i) * 2];
            out[2 * j + 1] = d.samples[size_t(i) * 2 + 1];
        }
    }
    const int64_t drop = std::clamp<int64_t>(position - d.bufferStart, 0, buffered);
    if (drop > 0) {
        d.samples.erase(d.samples.begin(), d.samples.begin() + ptrdiff_t(drop) * 2);
        d.bufferStart += drop;
    }
}

std::vector<float> waveformPeaks(const QString &path)
{
    const MediaInfo info = openMediaFile(path);
    if (!info.hasAudio)
        return {};
    AudioDecoder d;
    if (!openAudioDecoder(d, path))
        return {};
    // A damaged header can claim any duration: a day of peaks is the most kept.
    const int64_t bins = std::min(info.durationUs / 10000 + 1, MaxPeakBins);
    std::vector<float> peaks;
    peaks.reserve(size_t(std::max<int64_t>(bins, 0)));
    std::vector<float> block(size_t(kPeakFrames) * 2);
    for (int64_t i = 0; i < bins; ++i) {
        const int64_t at = int64_t(kPeakFrames) * i;
        // Past the end of what the file holds every bin is silent; no need to read it.
        if (d.endOfFile && at >= d.bufferStart + bufferedFrames(d)) {
            peaks.resize(size_t(bins), 0.0f);
            break;
        }
        readAudio(d, at, block.data(), kPeakFrames);
        float peak = 0;
        for (float v : block)
            peak = std::max(peak, std::fabs(v));
        peaks.push_back(std::min(peak, 1.0f));
    }
    return peaks;
}

} // namespace editor
