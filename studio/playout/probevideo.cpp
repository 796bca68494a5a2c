#include "studio/playout/probevideo.h"

#include "common/avholders.h"
#include "common/framecolour.h"
#include "common/keyframeseek.h"
#include "studio/model/studioclock.h"

#include <algorithm>

namespace {

constexpr qint64 kSeekAboveMs = 4000;

struct Watch
{
    const StudioClock *clock = nullptr;
    qint64 deadline = 0;
    qint64 maxBytes = 0;
    AVFormatContext *format = nullptr;

    bool expired() const
    {
        if (clock->steadyMillis() >= deadline)
            return true;
        return format && format->pb && format->pb->bytes_read > maxBytes;
    }
};

int interruptCallback(void *opaque)
{
    return static_cast<const Watch *>(opaque)->expired() ? 1 : 0;
}

} // namespace

int probePictureHeight(int frameWidth, int frameHeight)
{
    const int h = frameWidth > 0 ? int(qint64(frameHeight) * kProbePictureWidth / frameWidth) : 108;
    return std::max(h, 2);
}

int probeBrightness(const QImage &picture)
{
    const int height = picture.height();
    qint64 sum = 0;
    for (int y = 0; y < height; y += 4) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < std::min(picture.width(), kProbePictureWidth); x += 4) {
            const QRgb p = line[x];
            sum += (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
        }
    }
    return int(sum / std::max<qint64>(1, qint64(height / 4 + 1) * 49));
}

qint64 probeSeekMs(qint64 ms)
{
    return ms > kSeekAboveMs ? ms / 4 : 0;
}

VideoProbe probeVideo(const QString &path, const ProbeLimits &limits)
{
    VideoProbe result;
    const std::shared_ptr<const StudioClock> clock = limits.clock ? limits.clock : StudioClock::system();
    Watch watch;
    watch.clock = clock.get();
    watch.deadline = clock->steadyMillis() + limits.maxMillis;
    watch.maxBytes = limits.maxBytes;

    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return result;
    raw->interrupt_callback = {interruptCallback, &watch};
    AVDictionary *options = nullptr;
    // Only a local file: a path is never taken for a network address or a playlist of others.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray name = path.toUtf8();
    const int opened = avformat_open_input(&raw, name.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return result; // raw is freed by a failed open
    av::Format format(raw);
    watch.format = raw;

    if (avformat_find_stream_info(raw, nullptr) >= 0 && raw->duration > 0)
        result.ms = raw->duration / 1000;

    const AVCodec *decoder = nullptr;
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        return result;
    const AVCodecParameters *par = raw->streams[index]->codecpar;
    if (qint64(par->width) * par->height > limits.maxPixels)
        return result;
    av::Codec codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), par) < 0)
        return result;
    codec->max_pixels = limits.maxPixels;
    codec->thread_count = 1; // measurements run beside the engine on a small pool
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return result;

    // The picture there is decoded whole, from its key frame.
    KeyFrameSeek keySeek;
    keySeek.attach(raw, index);
    if (const qint64 at = probeSeekMs(result.ms); at > 0)
        keySeek.seek(at * 1000);

    av::Packet packet(av_packet_alloc());
    av::Frame frame(av_frame_alloc());
    av::Sws scaler;
    if (!packet || !frame)
        return result;
    int darkFrames = 0;
    for (int packets = 0; packets < limits.maxPackets && result.picture.isNull() && !watch.expired(); ++packets) {
        if (av_read_frame(raw, packet.get()) < 0) {
            if (keySeek.atEnd() != KeyFrameSeek::Packet::Moved)
                break;
            avcodec_flush_buffers(codec.get());
            continue;
        }
        const KeyFrameSeek::Packet verdict = keySeek.admit(*packet);
        if (verdict == KeyFrameSeek::Packet::Moved)
            avcodec_flush_buffers(codec.get());
        const bool video = verdict == KeyFrameSeek::Packet::Decode && packet->stream_index == index;
        const bool sent = video && avcodec_send_packet(codec.get(), packet.get()) >= 0;
        av_packet_unref(packet.get());
        if (!sent)
            continue;
        while (result.picture.isNull() && avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
            const int height = probePictureHeight(frame->width, frame->height);
            scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                              AVPixelFormat(frame->format), kProbePictureWidth, height, AV_PIX_FMT_BGRA,
                                              SWS_BILINEAR, nullptr, nullptr, nullptr));
            if (!scaler) {
                av_frame_unref(frame.get());
                continue;
            }
            av::readColoursOf(scaler.get(), frame.get());
            QImage image(kProbePictureWidth, height, QImage::Format_ARGB32);
            uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
            int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
            const int rows = sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            av_frame_unref(frame.get());
            if (rows < 1)
                continue;
            if (probeBrightness(image) >= kProbeDarkMean || darkFrames >= kProbeMaxDarkFrames)
                result.picture = image;
            else
                ++darkFrames;
        }
    }
    return result;
}
