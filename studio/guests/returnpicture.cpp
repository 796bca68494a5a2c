/*
 * Encodes the programme for the guests on one thread: one H.264 stream shared by the connected
 * calls, and a separate Opus mix for each slot. Other threads leave a picture and the mix handlers
 * in Server under pictureLock, and pictureReady or the next sound tick wakes the loop. Each round
 * takes the picture, collects the calls whose streams are open, sends the sound that is due and
 * then the picture. Encoders are opened when a call first needs them and released once none does.
 * keyframeWanted asks for the next encoded picture to be a keyframe.
 */
#include "studio/guests/returnpicture.h"
#include "studio/guests/guestcall.h"

#include "common/logevent.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QImage>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

namespace pelmo {

namespace {

constexpr int kLongSide = 960;
constexpr int kSmallestSide = 16;
// Samples per channel in one Opus frame: 960 at 48 kHz last 20 ms, so this and kAudioTick must
// change together.
constexpr int kAudioFrame = 960;
constexpr int64_t kMs = 1000000;
// Shorter than the 33.3 ms between pictures at 30 a second, so one that comes a little early still
// passes.
constexpr int64_t kPictureGap = 25 * kMs;
constexpr int64_t kAudioTick = 20 * kMs;
constexpr int64_t kAudioResync = 200 * kMs;
// With no sound stream open, the loop still looks for new ones four times a second.
constexpr int64_t kIdleWake = 250 * kMs;
constexpr int kVideoBitrate = 1500000;
constexpr int kFrameRate = 30;
constexpr int kGop = 60;
constexpr int kOpusBitrate = 96000;
constexpr int kLoggedSendFailures = 3;
// 1.0 in the 16.16 fixed point that swscale takes for contrast and saturation.
constexpr int kFixedOne = 1 << 16;
const QString kArea = QStringLiteral("Pelmo");

// Counted across all slots, sound and picture together, and not reset when a call ends.
std::atomic<int> sendFailures{0};

// The loop turns these values back into steady_clock time points for its wait, so the clock here
// must stay the same one.
int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The sound state of one slot, touched by the loop thread alone. A mixKey below 0 means no mix is
// open; samplesSent is the timestamp of the next frame.
struct ReturnAudio
{
    int mixKey = -1;
    av::Codec encoder;
    av::Frame frame;
    int64_t samplesSent = 0;
};

// The Opus encoder and its 20 ms frame of one guest; false leaves both empty.
bool openOpus(ReturnAudio &a)
{
    const AVCodec *codec = avcodec_find_encoder_by_name("libopus");
    if (!codec)
        return false;
    av::Codec ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        return false;
    ctx->sample_rate = 48000;
    // Interleaved float, the layout the mix buffer has, so the loop can copy it in one piece.
    ctx->sample_fmt = AV_SAMPLE_FMT_FLT;
    av_channel_layout_default(&ctx->ch_layout, 2);
    ctx->bit_rate = kOpusBitrate;
    ctx->time_base = {1, 48000};
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return false;
    av::Frame frame(av_frame_alloc());
    if (!frame)
        return false;
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = 48000;
    frame->nb_samples = kAudioFrame;
    av_channel_layout_default(&frame->ch_layout, 2);
    // The buffer is sized from the format, layout and sample count, so these must be set first.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return false;
    // Handed over only after the last step that can fail, so a failure leaves the slot's state as
    // it was.
    a.encoder = std::move(ctx);
    a.frame = std::move(frame);
    return true;
}

} // namespace

// The long side becomes 960 and the other follows the shape: 1920x1080 gives 960x540, 1080x1920
// gives 540x960. Smaller pictures are enlarged: 320x240 gives 960x720.
QSize returnPictureSize(const QSize &picture)
{
    // An empty size counts as 1x1, which keeps zero out of the divisions.
    const int w = std::max(picture.width(), 1);
    const int h = std::max(picture.height(), 1);
    int width = kLongSide;
    int height = kLongSide;
    if (w >= h)
        height = int(std::lround(double(h) * kLongSide / std::max(w, 1)));
    else
        width = int(std::lround(double(w) * kLongSide / std::max(h, 1)));
    // 4:2:0 colour halves both sides, so the lowest bit is cleared: 1280x721 scales to a height of
    // 541 and ends at 540.
    width = std::max(width & ~1, kSmallestSide);
    height = std::max(height & ~1, kSmallestSide);
    return {width, height};
}

int64_t nextAudioTick(int64_t now, int64_t nextAudio)
{
    // Due at 100 ms and handled at 130, the next tick is 120, already past, so the loop catches up
    // at once. Handled at 400, it is 420 and the missed ticks are dropped.
    return (now - nextAudio > kAudioResync ? now : nextAudio) + kAudioTick;
}

bool pictureDue(int64_t now, int64_t lastVideo)
{
    return now - lastVideo >= kPictureGap;
}

QStringList returnEncoderCandidates()
{
    // The hardware names first; the software encoder is the one found here.
    return {QStringLiteral("h264_nvenc"), QStringLiteral("h264_amf"), QStringLiteral("h264_qsv"),
            QStringLiteral("libopenh264"), QStringLiteral("libx264")};
}

av::Codec openReturnEncoder(int width, int height, QString *name)
{
    // A name this FFmpeg lacks, or one that does not open, as when its hardware is absent, passes
    // the turn to the next.
    for (const QString &candidate : returnEncoderCandidates()) {
        const QByteArray encoderName = candidate.toLatin1();
        const AVCodec *codec = avcodec_find_encoder_by_name(encoderName.constData());
        if (!codec)
            continue;
        av::Codec ctx(avcodec_alloc_context3(codec));
        if (!ctx)
            continue;
        // The software encoders get planar 4:2:0 and the others NV12; the loop reads the choice
        // back from pix_fmt for its frame and scaler.
        const bool planar = candidate == QLatin1String("libopenh264") || candidate == QLatin1String("libx264");
        ctx->width = width;
        ctx->height = height;
        ctx->time_base = {1, kFrameRate};
        ctx->framerate = {kFrameRate, 1};
        ctx->pix_fmt = planar ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_NV12;
        ctx->bit_rate = kVideoBitrate;
        ctx->rc_max_rate = kVideoBitrate;
        // Half a second of the bit rate, 750000 bits, which bounds how far a large keyframe can
        // burst.
        ctx->rc_buffer_size = kVideoBitrate / 2;
        ctx->gop_size = kGop;
        // B-frames wait for later pictures, which would add delay and put packets out of display
        // order.
        ctx->max_b_frames = 0;
        // These tags must agree with the BT.709, limited-range conversion set on the loop's
        // scaler, or the guests see shifted colours.
        ctx->color_primaries = AVCOL_PRI_BT709;
        ctx->color_trc = AVCOL_TRC_BT709;
        ctx->colorspace = AVCOL_SPC_BT709;
        ctx->color_range = AVCOL_RANGE_MPEG;
        AVDictionary *options = nullptr;
        auto set = [&options](const char *key, const char *value) { av_dict_set(&options, key, value, 0); };
        if (candidate == QLatin1String("h264_nvenc")) {
            set("preset", "p4");
            set("tune", "ll");
            set("rc", "cbr");
            set("zerolatency", "1");
            set("profile", "baseline");
            set("forced-idr", "1");
        } else if (candidate == QLatin1String("h264_amf")) {
            set("usage", "ultralowlatency");
            set("rc", "cbr");
            set("profile", "constrained_baseline");
        } else if (candidate == QLatin1String("h264_qsv")) {
            set("preset", "veryfast");
            set("profile", "baseline");
            set("forced_idr", "1");
            set("async_depth", "1");
        } else if (candidate == QLatin1String("libopenh264")) {
            set("rc_mode", "bitrate");
        } else if (candidate == QLatin1String("libx264")) {
            set("preset", "veryfast");
            set("tune", "zerolatency");
            set("profile", "baseline");
            set("nal-hrd", "cbr");
            set("forced-idr", "1");
        }
        const int opened = avcodec_open2(ctx.get(), codec, &options);
        // avcodec_open2 leaves the options it did not recognise in the dictionary, so it is freed
        // whether or not the encoder opened.
        av_dict_free(&options);
        if (opened < 0)
            continue;
        logEvent(LogLevel::Info, kArea,
                 QStringLiteral("Return picture: %1, %2x%3").arg(candidate).arg(width).arg(height));
        if (name)
            *name = candidate;
        return ctx;
    }
    return {};
}

void sendToTracks(const std::vector<std::shared_ptr<RtcCall>> &tracks, bool video, const uint8_t *bytes, size_t size,
                  double seconds)
{
    // A call that fails is passed over and the rest still get the frame.
    for (const std::shared_ptr<RtcCall> &track : tracks) {
        const bool sent = video ? track->sendVideo(bytes, size, seconds) : track->sendAudio(bytes, size, seconds);
        if (sent)
            continue;
        // fetch_add gives the count before this failure, so 0, 1 and 2 are logged and the fourth
        // failure onwards is silent.
        if (sendFailures.fetch_add(1) < kLoggedSendFailures) {
            const QString why = track->error();
            logEvent(LogLevel::Warning, kArea,
                     QStringLiteral("Return not sent: ")
                         + (why.isEmpty() ? QStringLiteral("the call is closed") : why));
        }
    }
}

// Runs until stopping is set. Encoders, frames and scaler are locals of this thread and need no
// lock; pictureLock and a slot's lock are held just long enough to copy or move things out, not
// while mixing, encoding or sending.
void Server::returnPictureLoop()
{
    std::array<ReturnAudio, Pelmo::kSlots> audio;
    std::vector<float> buffer(size_t(kAudioFrame) * 2, 0.0f);
    av::Codec video;
    av::Frame videoFrame;
    SwsContext *scaler = nullptr;
    av::Packet packet(av_packet_alloc());
    int64_t frameCounter = 0;
    const int64_t start = steadyNs();
    int64_t nextAudio = start;
    // One second in the past, so the first picture is due at once.
    int64_t lastVideo = start - 1000 * kMs;

    // Works with any part already empty. The scaler pointer must be cleared, because
    // sws_getCachedContext would otherwise look into the freed context.
    auto closeVideo = [&] {
        video.reset();
        videoFrame.reset();
        sws_freeContext(scaler);
        scaler = nullptr;
    };
    // One frame may yield no packet or several; the loop ends when the encoder has none ready. The
    // packet is reused, so send must not keep the pointer.
    auto drain = [&](AVCodecContext *ctx, const std::function<void(const AVPacket *)> &send) {
        while (avcodec_receive_packet(ctx, packet.get()) == 0) {
            send(packet.get());
            av_packet_unref(packet.get());
        }
    };

    for (;;) {
        QImage taken;
        std::function<int(const QString &)> openMix;
        std::function<void(int, float *, int)> readMix;
        std::function<void(int)> closeMix;
        {
            std::unique_lock l(pictureLock);
            const auto deadline = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nextAudio));
            // A deadline already past returns at once, which is how late sound ticks are caught
            // up.
            pictureReady.wait_until(l, deadline, [this] { return pictureFresh || stopping; });
            if (pictureFresh) {
                taken = std::move(picture);
                picture = QImage();
                pictureFresh = false;
            }
            // Copied under the lock and called outside it, so a slow mix does not hold up whoever
            // delivers pictures.
            openMix = openMixHandler;
            readMix = readMixHandler;
            closeMix = closeMixHandler;
        }
        if (stopping)
            break;

        // Gathered afresh each round. The shared pointers keep a call alive until the round ends,
        // even if its slot drops it meanwhile. Sound is kept by slot, since each has its own mix;
        // picture calls form one list, since they share one encoding.
        std::array<std::shared_ptr<RtcCall>, Pelmo::kSlots> soundTracks;
        std::vector<std::shared_ptr<RtcCall>> videoTracks;
        for (int n = 1; n <= Pelmo::kSlots; ++n) {
            Guest &g = guest(n);
            if (!g.connected)
                continue;
            std::shared_ptr<RtcCall> media;
            {
                std::lock_guard l(g.lock);
                if (const auto call = std::dynamic_pointer_cast<MediaCall>(g.connection))
                    media = call->media();
            }
            if (!media)
                continue;
            if (media->audioPayloadType() >= 0 && media->audioOpen())
                soundTracks[size_t(n - 1)] = media;
            if (media->videoPayloadType() >= 0 && media->videoOpen())
                videoTracks.push_back(media);
        }

        const int64_t now = steadyNs();
        if (now >= nextAudio) {
            // Moved on before the work, so the time spent encoding does not stretch the 20 ms
            // schedule.
            nextAudio = nextAudioTick(now, nextAudio);
            bool anySound = false;
            for (int n = 1; n <= Pelmo::kSlots; ++n) {
                ReturnAudio &a = audio[size_t(n - 1)];
                const std::shared_ptr<RtcCall> &track = soundTracks[size_t(n - 1)];
                if (track)
                    anySound = true;
                if (track && readMix && openMix) {
                    if (!a.encoder && !openOpus(a))
                        continue;
                    // The key is kept across ticks, so the mix is opened once for as long as the
                    // stream lasts.
                    if (a.mixKey < 0)
                        a.mixKey = openMix(QStringLiteral("network:") + Pelmo::sourceId(n));
                    readMix(a.mixKey, buffer.data(), kAudioFrame);
                    // The encoder may still hold the previous frame's data; this gives the frame
                    // its own buffer before it is overwritten.
                    if (av_frame_make_writable(a.frame.get()) < 0)
                        continue;
                    std::memcpy(a.frame->data[0], buffer.data(), buffer.size() * sizeof(float));
                    // Timestamps count samples: after 50 frames the next one has pts 48000, which
                    // is 1.0 second.
                    a.frame->pts = a.samplesSent;
                    a.samplesSent += kAudioFrame;
                    const double seconds = double(a.frame->pts) / 48000.0;
                    if (avcodec_send_frame(a.encoder.get(), a.frame.get()) < 0)
                        continue;
                    const std::vector<std::shared_ptr<RtcCall>> one{track};
                    drain(a.encoder.get(),
                          [&](const AVPacket *p) { sendToTracks(one, false, p->data, size_t(p->size), seconds); });
                } else {
                    // The stream or the handlers are gone: the mix is closed and the encoder
                    // dropped, so a later call in this slot starts fresh from time 0. Repeating
                    // this for an idle slot changes nothing.
                    if (a.mixKey >= 0 && closeMix)
                        closeMix(a.mixKey);
                    a.mixKey = -1;
                    a.frame.reset();
                    a.encoder.reset();
                    a.samplesSent = 0;
                }
            }
            // A picture can wake the loop sooner, but sound is looked at only when nextAudio is
            // reached, so a new stream may wait up to 250 ms.
            if (!anySound)
                nextAudio = now + kIdleWake;
        }

        if (!videoTracks.empty()) {
            // A picture that comes too soon is dropped, not kept. At 60 a second, one 16.7 ms
            // after the last is skipped and the next, at 33.3 ms, is encoded.
            if (!taken.isNull() && pictureDue(now, lastVideo)) {
                lastVideo = now;
                const QSize size = returnPictureSize(taken.size());
                // The scaled sizes are compared: a change from 1920x1080 to 1280x720 keeps the
                // encoder, as both become 960x540.
                if (video && (video->width != size.width() || video->height != size.height()))
                    closeVideo();
                if (!video) {
                    video = openReturnEncoder(size.width(), size.height(), nullptr);
                    if (video) {
                        videoFrame.reset(av_frame_alloc());
                        if (videoFrame) {
                            videoFrame->format = video->pix_fmt;
                            videoFrame->width = size.width();
                            videoFrame->height = size.height();
                        }
                        // An encoder without its frame is of no use, so both are closed and the
                        // next due picture tries again.
                        if (!videoFrame || av_frame_get_buffer(videoFrame.get(), 0) < 0)
                            closeVideo();
                        else
                            keyframeWanted = true;
                    }
                }
                if (video) {
                    // These three formats share the memory layout that the scaler is told to read
                    // as BGRA; others are converted first.
                    if (taken.format() != QImage::Format_RGB32 && taken.format() != QImage::Format_ARGB32
                        && taken.format() != QImage::Format_ARGB32_Premultiplied)
                        taken = taken.convertToFormat(QImage::Format_RGB32);
                    // Returns the same context while the sizes and formats hold, else frees it and
                    // makes another, so the result must replace the old pointer.
                    scaler =
                        sws_getCachedContext(scaler, taken.width(), taken.height(), AV_PIX_FMT_BGRA, size.width(),
                                             size.height(), video->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
                    if (scaler && av_frame_make_writable(videoFrame.get()) >= 0) {
                        const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
                        // The source is full range (1), the output limited range (0). It is set
                        // for each picture because the context may be new.
                        sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, kFixedOne, kFixedOne);
                        const uint8_t *src[4] = {taken.constBits(), nullptr, nullptr, nullptr};
                        const int srcStride[4] = {int(taken.bytesPerLine()), 0, 0, 0};
                        sws_scale(scaler, src, srcStride, 0, taken.height(), videoFrame->data, videoFrame->linesize);
                        // The encoder sees a plain picture count, while the calls get the elapsed
                        // time below, so an uneven picture rate still plays at the right pace.
                        videoFrame->pts = frameCounter++;
                        // Read and cleared in one step, so a request made during this encoding
                        // stays for the next picture.
                        const bool key = keyframeWanted.exchange(false);
                        videoFrame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
                        videoFrame->key_frame = key ? 1 : 0;
                        if (avcodec_send_frame(video.get(), videoFrame.get()) >= 0) {
                            const double seconds = double(now - start) / 1e9;
                            drain(video.get(), [&](const AVPacket *p) {
                                sendToTracks(videoTracks, true, p->data, size_t(p->size), seconds);
                            });
                        }
                    }
                }
            }
        } else if (video) {
            // Nobody takes the picture any more; the next call to do so gets a new encoder, which
            // begins with a keyframe.
            closeVideo();
        }
    }

    // ReturnAudio does not close its mix when destroyed, so mixes still open at the stop are
    // closed here, again outside the lock.
    std::function<void(int)> closeMix;
    {
        std::lock_guard l(pictureLock);
        closeMix = closeMixHandler;
    }
    for (ReturnAudio &a : audio)
        if (a.mixKey >= 0 && closeMix)
            closeMix(a.mixKey);
    // The scaler is a raw pointer that nothing else would free.
    closeVideo();
}

} // namespace pelmo
