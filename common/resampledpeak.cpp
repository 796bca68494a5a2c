/*
 * Runs sound through a libswresample context set to a higher rate and keeps the largest magnitude
 * that comes out. The constructor gives m_swr its context only once setup has succeeded, so after
 * a failure push and finish do nothing. Call finish after the last push, or the samples the
 * resampler still holds are never measured.
 */
#include "common/resampledpeak.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

ResampledPeak::ResampledPeak(int channels, int rate, Way way)
    : m_channels(std::max(channels, 1))
{
    AVChannelLayout layout;
    av_channel_layout_default(&layout, m_channels);
    SwrContext *swr = nullptr;
    const int to = way == Way::Soxr16 ? rate * kSoxrFactor : kOwnRate;
    if (swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_FLT, to, &layout, AV_SAMPLE_FMT_FLT, rate, 0, nullptr) < 0)
        return;
    av::Swr owned(swr);
    if (way == Way::Soxr16
        && (av_opt_set_int(swr, "resampler", SWR_ENGINE_SOXR, 0) < 0
            || av_opt_set_double(swr, "precision", kSoxrPrecisionBits, 0) < 0))
        return;
    if (swr_init(swr) < 0)
        return;
    m_swr = std::move(owned);
}

ResampledPeak::~ResampledPeak() = default;

void ResampledPeak::convert(const float *frames, int count)
{
    // An upper bound that counts held samples too; swr_convert returns how many frames it made.
    const int room = swr_get_out_samples(m_swr.get(), count);
    if (room <= 0)
        return;
    m_out.resize(size_t(room) * size_t(m_channels));
    uint8_t *out[1] = {reinterpret_cast<uint8_t *>(m_out.data())};
    const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(frames)};
    const int made = swr_convert(m_swr.get(), out, room, frames ? in : nullptr, count);
    for (size_t i = 0; i < size_t(std::max(made, 0)) * size_t(m_channels); ++i)
        m_peak = std::max(m_peak, std::fabs(m_out[i]));
}

void ResampledPeak::push(const float *frames, int count)
{
    if (m_swr && frames && count > 0)
        convert(frames, count);
}

double ResampledPeak::ceilingDb() const
{
    constexpr double kGridDb = 0.05;
    // A peak of 0.5 gives -6.02 + 0.05 = -5.97 dB; the threshold also keeps zero out of log10.
    return m_peak > 1e-6F ? 20.0 * std::log10(double(m_peak)) + kGridDb : -100.0;
}

void ResampledPeak::finish()
{
    if (m_swr)
        convert(nullptr, 0);
}
