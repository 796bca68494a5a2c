/*
 * Decodes a file's sound frame by frame, turns each frame into interleaved floats and feeds the
 * same samples to two meters, one of which works at 192 kHz. The higher of the two ceilings is the
 * result. Both pointers must be valid; *peakDb is written only on success, while *why holds the
 * failure text from the start and is cleared at the end.
 */
#include "editor/export/encodedpeak.h"

#include "common/avholders.h"
#include "common/resampledpeak.h"
#include "common/truepeakmeter.h"
#include "editor/render/audiodecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

namespace editor {

bool readEncodedPeak(const QString &path, double *peakDb, QString *why)
{
    *why = QStringLiteral("The encoded sound could not be read back.");
    AudioDecoder d;
    if (!openAudioDecoder(d, path))
        return false;
    const int index = d.streamIndex;
    const AVCodecParameters *par = d.format->streams[index]->codecpar;
    const int channels = par->ch_layout.nb_channels;
    // Checked before the meters are built, as they are given these numbers.
    if (channels < 1 || channels > TruePeakMeter::kMaxChannels || par->sample_rate <= 0)
        return false;
    AVFrame *frame = d.frame.get();
    TruePeakMeter meter(channels, par->sample_rate, true);
    ResampledPeak own(channels, par->sample_rate, ResampledPeak::Way::Own192k);
    av::Swr swr;
    std::vector<float> samples;
    while (nextAudioFrame(d)) {
        // Made from the first decoded frame, which tells the real sample format. Rate and layout
        // are the same on both sides, so only the format changes and nothing is resampled.
        if (!swr) {
            SwrContext *raw = nullptr;
            if (swr_alloc_set_opts2(&raw, &frame->ch_layout, AV_SAMPLE_FMT_FLT, frame->sample_rate, &frame->ch_layout,
                                    AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr)
                    < 0
                || swr_init(raw) < 0) {
                // swr does not own raw yet, so a failed swr_init must free it here.
                swr_free(&raw);
                return false;
            }
            swr.reset(raw);
        }
        // One float per channel and sample: 1024 stereo samples need 2048.
        samples.resize(size_t(frame->nb_samples) * size_t(channels));
        auto *out = reinterpret_cast<uint8_t *>(samples.data());
        const int made = swr_convert(swr.get(), &out, frame->nb_samples,
                                     const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
        if (made > 0) {
            meter.push(samples.data(), made);
            own.push(samples.data(), made);
        }
    }
    // The loop also ends on a decoding failure; a peak over half the sound must not pass as the
    // whole.
    if (d.broken)
        return false;
    // Both meters take in their tail before the ceilings are read.
    meter.flush();
    own.finish();
    *peakDb = std::max(meter.ceilingDb(), own.ceilingDb());
    why->clear();
    return true;
}

} // namespace editor
