/*
 * Decodes one guest's video and sound on a thread of its own and hands the results to the slot's
 * handlers. push only queues a frame under m_lock and wakes the thread; run takes frames out one
 * by one, in order of arrival, and decodes them with the lock released. The codecs, scaler,
 * resampler and sample buffer are used by that thread alone and so need no lock. The handlers run
 * on it too, so a slow one delays all later frames. The destructor stops and joins the thread
 * before it frees what the thread used.
 */
#include "studio/guests/guestdecoder.h"

#include <QImage>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace pelmo {

namespace {

constexpr int64_t kSecondNs = 1000000000;
// 1.0 in the scaler's 16.16 fixed point, for unchanged contrast and saturation.
constexpr int kFixedOne = 1 << 16;

// The scaler writes whole vectors, past the end of a line whose width is not
// a multiple of its vector: lines are padded to 64 bytes, with a spare line.
QImage paddedImage(int width, int height)
{
    // Rounds up to the next multiple of 64: a width of 1366 needs 5464 bytes and gets 5504, while
    // 1920 needs 7680 and keeps it.
    const qsizetype stride = (qsizetype(width) * 4 + 63) & ~qsizetype(63);
    auto *data = static_cast<uchar *>(std::malloc(size_t(stride) * size_t(height + 1)));
    if (!data)
        return {};
    // The image owns the buffer through its cleanup function, and copies share it, so a handler
    // may keep a picture after its call returns.
    return QImage(
        data, width, height, stride, QImage::Format_RGB32, [](void *p) { std::free(p); }, data);
}

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

av::Codec openGuestDecoder(AVCodecID id)
{
    const AVCodec *codec = avcodec_find_decoder(id);
    if (!codec)
        return {};
    av::Codec ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        return {};
    // Zero lets the library choose the number of threads. Slice threads work within one picture;
    // frame threads would hold back pictures to work on several at once.
    ctx->thread_count = 0;
    ctx->thread_type = FF_THREAD_SLICE;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // This limits the area only: 2304 by 4096 passes here and is dropped in decodeVideo, which
    // checks each side.
    if (id == AV_CODEC_ID_H264)
        ctx->max_pixels = int64_t(GuestDecoder::kMaxWidth) * GuestDecoder::kMaxHeight;
    // The packets come without a container header that would give the rate and channels, so they
    // are set by hand.
    if (id == AV_CODEC_ID_OPUS) {
        ctx->sample_rate = 48000;
        av_channel_layout_default(&ctx->ch_layout, 2);
    }
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return {};
    return ctx;
}

GuestDecoder::GuestDecoder(Dispatch forEachHandlers, std::function<void()> requestKeyframe)
    : m_forEachHandlers(std::move(forEachHandlers)),
      m_requestKeyframe(std::move(requestKeyframe))
{
    // Started last, since run reads the queue and flags at once.
    m_thread = std::thread([this] { run(); });
}

// Frames still waiting are discarded. This must not run on the decoder's own thread, which cannot
// join itself.
GuestDecoder::~GuestDecoder()
{
    {
        // Set under the lock, or the change could fall between the thread's test and its sleep,
        // and the wake-up would be lost.
        std::lock_guard g(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    sws_freeContext(m_scaler);
}

void GuestDecoder::push(bool video, std::vector<std::byte> &&data)
{
    {
        std::lock_guard g(m_lock);
        // Tested before adding, so the queue can reach 121 frames; the next push then empties it,
        // sound included, and leaves just the new one.
        if (m_queue.size() > kMaxQueued)
            m_queue.clear(); // a decoder that fell behind starts again from now
        m_queue.push_back({video, std::move(data)});
    }
    m_wake.notify_one();
}

size_t GuestDecoder::queued()
{
    std::lock_guard g(m_lock);
    return m_queue.size();
}

void GuestDecoder::setPaused(bool paused)
{
    {
        std::lock_guard g(m_lock);
        m_paused = paused;
    }
    m_wake.notify_all();
}

void GuestDecoder::run()
{
    av::Packet packet(av_packet_alloc());
    av::Frame frame(av_frame_alloc());
    for (;;) {
        Packet next;
        {
            std::unique_lock l(m_lock);
            // A stop ends the wait even while paused or with an empty queue, so a held decoder can
            // still be destroyed.
            m_wake.wait(l, [this] { return m_stop || (!m_queue.empty() && !m_paused); });
            if (m_stop)
                return;
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Without a packet or frame the queue is still emptied, only nothing is decoded.
        if (!packet || !frame)
            continue;
        if (next.video)
            decodeVideo(packet.get(), frame.get(), next.data);
        else
            decodeAudio(packet.get(), frame.get(), next.data);
    }
}

// Asks at most once a second, because a damaged stream can report an error with every unit until
// the key frame arrives.
void GuestDecoder::askKeyframe()
{
    const int64_t now = steadyNs();
    if (now - m_lastKeyframeAsk < kSecondNs)
        return;
    m_lastKeyframeAsk = now;
    if (m_requestKeyframe)
        m_requestKeyframe();
}

void GuestDecoder::decodeVideo(AVPacket *packet, AVFrame *frame, std::vector<std::byte> &bytes)
{
    // The limit of 8 MiB also keeps the size within the int that the packet takes.
    if (bytes.size() > kMaxUnitBytes)
        return;
    // Opened with the first unit; after a failure the next unit tries again.
    if (!m_videoDecoder)
        m_videoDecoder = openGuestDecoder(AV_CODEC_ID_H264);
    if (!m_videoDecoder)
        return;
    packet->data = reinterpret_cast<uint8_t *>(bytes.data());
    packet->size = int(bytes.size());
    const int sent = avcodec_send_packet(m_videoDecoder.get(), packet);
    // The packet only borrowed these bytes. As it has no buffer of its own, the library copied
    // them while sending, so they may go once the call returns.
    packet->data = nullptr;
    packet->size = 0;
    if (sent < 0) {
        askKeyframe();
        return;
    }
    // Takes out every finished picture, since a decoder with output left waiting may refuse the
    // next packet.
    while (avcodec_receive_frame(m_videoDecoder.get(), frame) == 0) {
        // A damaged picture is still shown while the key frame is on its way.
        if (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0)
            askKeyframe();
        const int w = frame->width;
        const int h = frame->height;
        if (w <= 0 || h <= 0 || w > kMaxWidth || h > kMaxHeight) {
            av_frame_unref(frame);
            continue;
        }
        const auto format = AVPixelFormat(frame->format);
        // The context is reused while size and format stay the same and rebuilt when they change.
        // Both sizes are equal, so only the pixel format is converted.
        m_scaler = sws_getCachedContext(m_scaler, w, h, format, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                        nullptr);
        QImage image = paddedImage(w, h);
        if (m_scaler && !image.isNull()) {
            const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_ITU601 : int(frame->colorspace);
            const int fullSource = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
            // Set for every picture, because the colour space or range can change while the cached
            // context stays. The output is always full range.
            sws_setColorspaceDetails(m_scaler, sws_getCoefficients(space), fullSource,
                                     sws_getCoefficients(SWS_CS_ITU601), 1, 0, kFixedOne, kFixedOne);
            uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
            const int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
            sws_scale(m_scaler, frame->data, frame->linesize, 0, h, dst, dstStride);
            m_forEachHandlers([&image](const NetworkInput::Handlers &handlers) {
                if (handlers.onPicture)
                    handlers.onPicture(image);
            });
            const int64_t now = steadyNs();
            // Handlers get the stream details at most once a second, so a new picture size may be
            // told a little after its first picture.
            if (now - m_lastInfo >= kSecondNs) {
                m_lastInfo = now;
                NetworkInput::StreamInfo info;
                info.protocol = QStringLiteral("JORV Pelmo");
                info.videoCodec = QStringLiteral("h264");
                const char *name = av_get_pix_fmt_name(format);
                info.pixelFormat = name ? QString::fromLatin1(name) : QString();
                info.audio = QStringLiteral("opus 48000 Hz");
                info.width = w;
                info.height = h;
                m_forEachHandlers([&info](const NetworkInput::Handlers &handlers) {
                    if (handlers.onStreamInfo)
                        handlers.onStreamInfo(info);
                });
            }
        }
        av_frame_unref(frame);
    }
}

void GuestDecoder::decodeAudio(AVPacket *packet, AVFrame *frame, std::vector<std::byte> &bytes)
{
    if (!m_audioDecoder)
        m_audioDecoder = openGuestDecoder(AV_CODEC_ID_OPUS);
    if (!m_audioDecoder)
        return;
    packet->data = reinterpret_cast<uint8_t *>(bytes.data());
    packet->size = int(bytes.size());
    const int sent = avcodec_send_packet(m_audioDecoder.get(), packet);
    packet->data = nullptr;
    packet->size = 0;
    // A bad packet costs just its own sound; Opus needs no key frame to go on.
    if (sent < 0)
        return;
    while (avcodec_receive_frame(m_audioDecoder.get(), frame) == 0) {
        // Made from the first decoded frame, whose format is only known then, and kept for later
        // ones.
        if (!m_resampler) {
            SwrContext *made = nullptr;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            const int set = swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_FLT, 48000, &frame->ch_layout,
                                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
            // Held before the checks, so a failed set-up frees it too.
            av::Swr resampler(made);
            if (set < 0 || !resampler || swr_init(resampler.get()) < 0) {
                av_frame_unref(frame);
                return;
            }
            m_resampler = std::move(resampler);
        }
        // An upper bound per channel: 960 samples, 20 ms at 48 kHz, make room for 1920 floats.
        const int n = swr_get_out_samples(m_resampler.get(), frame->nb_samples);
        m_samples.resize(size_t(2 * std::max(n, 0)));
        if (n > 0) {
            uint8_t *out[1] = {reinterpret_cast<uint8_t *>(m_samples.data())};
            const int m = swr_convert(m_resampler.get(), out, n, const_cast<const uint8_t **>(frame->extended_data),
                                      frame->nb_samples);
            if (m > 0) {
                const float *samples = m_samples.data();
                // The samples are interleaved and m counts them per channel. The pointer holds
                // only during the call, as the next frame overwrites the buffer.
                m_forEachHandlers([samples, m](const NetworkInput::Handlers &handlers) {
                    if (handlers.onSound)
                        handlers.onSound(samples, m, nullptr); // a guest's voice is stereo
                });
            }
        }
        av_frame_unref(frame);
    }
}

} // namespace pelmo
