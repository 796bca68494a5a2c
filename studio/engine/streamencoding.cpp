// Video and sound encoding of a StreamEncoder run (encoding thread).
#include "studio/engine/streamencoder.h"

#include "studio/engine/convertedpictures.h"
#include "studio/engine/destinationsender.h"
#include "studio/engine/streamencoder_p.h"
#include "studio/engine/yuvconversion.h"

#include "common/encodertable.h"
#include "common/framecolour.h"
#include "common/openfailure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <system_error>

namespace {

constexpr int kSoundRate = 48000;
constexpr int kConverterArea = 960 * 540;
constexpr int kMaxConverterThreads = 4;
constexpr int kMaxEncoderThreads = 16;
constexpr uint64_t kMaskStereo = 0x3;
constexpr uint64_t kMask51 = 0x3F;
constexpr uint64_t kMask71 = 0x63F;


// Software encoders get an explicit thread count: x265 ignores the process's
// CPU affinity and would otherwise start a pool for every core of the machine.
int softwareThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, kMaxEncoderThreads);
}

void releaseFrameImage(void *opaque, uint8_t *)
{
    delete static_cast<QImage *>(opaque);
}

// A BGRA frame over the picture's own pixels, keeping the picture while the
// frame lives: FFmpeg copies a frame without a buffer of its own whenever it
// takes a reference, which would copy every picture once more.
AVFrame *bgraFrameOver(const QImage &picture, int width, int height)
{
    AVFrame *frame = av_frame_alloc();
    if (!frame)
        return nullptr;
    auto *keep = new QImage(picture);
    frame->buf[0] = av_buffer_create(const_cast<uint8_t *>(keep->constBits()), size_t(keep->sizeInBytes()),
                                     releaseFrameImage, keep, AV_BUFFER_FLAG_READONLY);
    if (!frame->buf[0]) {
        delete keep;
        av_frame_free(&frame);
        return nullptr;
    }
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = width; // an odd picture loses its last column or row
    frame->height = height;
    frame->data[0] = frame->buf[0]->data;
    frame->linesize[0] = int(keep->bytesPerLine());
    return frame;
}

std::mutex g_timingMutex;

const QString &timingFile()
{
    static const QString file = QString::fromLocal8Bit(qgetenv("JORV_ISO_TIMING"));
    return file;
}

void timingLine(const void *encoder, qint64 us, qint64 dropped)
{
    if (timingFile().isEmpty())
        return;
    std::lock_guard lock(g_timingMutex);
    QFile f(timingFile());
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    f.write(QStringLiteral("enc %1 %2 %3\n")
                .arg(quintptr(encoder), 0, 16)
                .arg(us)
                .arg(dropped)
                .toUtf8());
}

// The scaler from the engine's BGRA pictures to the encoder's format at one size.
av::Sws makeConverter(int width, int height, AVPixelFormat format)
{
    av::Sws converter(sws_alloc_context());
    if (!converter)
        return {};
    SwsContext *c = converter.get();
    av_opt_set_int(c, "srcw", width, 0);
    av_opt_set_int(c, "srch", height, 0);
    av_opt_set_int(c, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(c, "dstw", width, 0);
    av_opt_set_int(c, "dsth", height, 0);
    av_opt_set_int(c, "dst_format", format, 0);
    av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(c, "threads", std::clamp(width * height / kConverterArea, 1, kMaxConverterThreads), 0);
    if (sws_init_context(c, nullptr, nullptr) < 0)
        return {};
    const int *coefficients = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(c, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    return converter;
}

// Whether yuvconversion gives what the converter gives at its size: compared
// on pictures of noise, black, white and stripes before it is relied on.
// Gives up (false) as soon as closing is set.
bool directConversionMatches(SwsContext *converter, int width, int height, const std::atomic<bool> &closing)
{
    if (!yuvconversion::fits(width, height))
        return false;
    av::Frame source(av_frame_alloc());
    av::Frame byScaler(av_frame_alloc());
    av::Frame direct(av_frame_alloc());
    if (!source || !byScaler || !direct)
        return false;
    source->format = AV_PIX_FMT_BGRA;
    byScaler->format = direct->format = AV_PIX_FMT_YUV420P;
    source->width = byScaler->width = direct->width = width;
    source->height = byScaler->height = direct->height = height;
    if (av_frame_get_buffer(source.get(), 0) < 0 || av_frame_get_buffer(byScaler.get(), 0) < 0
        || av_frame_get_buffer(direct.get(), 0) < 0)
        return false;
    quint32 seed = 0x9e3779b9u;
    for (int pattern = 0; pattern < 4; ++pattern) {
        for (int y = 0; y < height; ++y) {
            if (closing.load(std::memory_order_relaxed))
                return false;
            uint8_t *line = source->data[0] + qptrdiff(y) * source->linesize[0];
            for (int x = 0; x < width * 4; ++x) {
                seed = seed * 1664525u + 1013904223u;
                line[x] = pattern == 0 ? uint8_t(seed >> 24)
                    : pattern == 1     ? 0
                    : pattern == 2     ? 255
                                       : uint8_t((x / 4 + y) % 2 ? 255 : x * 7 + y);
            }
        }
        if (sws_scale_frame(converter, byScaler.get(), source.get()) < 0)
            return false;
        yuvconversion::bgraToYuv420(source->data[0], source->linesize[0], width, height, direct->data,
                                    direct->linesize);
        for (int p = 0; p < 3; ++p) {
            const int rows = p ? height / 2 : height;
            const int bytes = p ? width / 2 : width;
            for (int y = 0; y < rows; ++y)
                if (std::memcmp(byScaler->data[p] + qptrdiff(y) * byScaler->linesize[p],
                                direct->data[p] + qptrdiff(y) * direct->linesize[p], size_t(bytes))
                    != 0)
                    return false;
        }
    }
    return true;
}

// Whether the picture's own decoded frame can go to the encoder instead of
// the picture converted: a limited-range 4:2:0 frame of the coded size. The
// sources' scaler read it as BT.709 (what the encoder writes: it goes in as it
// is) or as BT.601 (remixed).
bool fromDecoded(const AVFrame *decoded, const QImage &picture, const AVCodecContext *codec)
{
    return decoded && codec->pix_fmt == AV_PIX_FMT_YUV420P && decoded->format == AV_PIX_FMT_YUV420P
        && !decoded->hw_frames_ctx && !av::fullRange(decoded) && decoded->width == codec->width
        && decoded->height == codec->height && picture.width() == codec->width && picture.height() == codec->height
        && yuvconversion::fits(codec->width, codec->height);
}

// A frame over the decoded frame's planes and nothing else: its picture type,
// side data and times are the source's, not the output's.
AVFrame *planesOf(const AVFrame *decoded)
{
    AVFrame *frame = av_frame_alloc();
    if (!frame)
        return nullptr;
    frame->format = decoded->format;
    frame->width = decoded->width;
    frame->height = decoded->height;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        frame->data[i] = decoded->data[i];
        frame->linesize[i] = decoded->linesize[i];
        if (decoded->buf[i] && !(frame->buf[i] = av_buffer_ref(decoded->buf[i]))) {
            av_frame_free(&frame);
            return nullptr;
        }
    }
    frame->color_range = AVCOL_RANGE_MPEG;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    return frame;
}

} // namespace

QString avErrorText(int error)
{
    char text[64] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

void encoderOptions(const QString &name, bool fastPreset, AVDictionary **options)
{
    if (name == QLatin1String("h264_nvenc") || name == QLatin1String("hevc_nvenc")) {
        av_dict_set(options, "preset", fastPreset ? "p1" : "p4", 0);
        av_dict_set(options, "tune", "ll", 0);
        av_dict_set(options, "rc", "cbr", 0);
    } else if (name == QLatin1String("h264_amf") || name == QLatin1String("hevc_amf")) {
        av_dict_set(options, "usage", "lowlatency", 0);
        av_dict_set(options, "rc", "cbr", 0);
    } else if (name == QLatin1String("h264_qsv") || name == QLatin1String("hevc_qsv")) {
        av_dict_set(options, "preset", "veryfast", 0);
    } else if (name == QLatin1String("h264_vaapi") || name == QLatin1String("hevc_vaapi")) {
        av_dict_set(options, "rc_mode", "CBR", 0);
    } else if (name == QLatin1String("libx264")) {
        av_dict_set(options, "preset", fastPreset ? "ultrafast" : "veryfast", 0);
        av_dict_set(options, "x264-params", "nal-hrd=cbr:force-cfr=1:scenecut=0", 0);
    } else if (name == QLatin1String("libx265")) {
        av_dict_set(options, "preset", fastPreset ? "ultrafast" : "veryfast", 0);
        const QByteArray params = QStringLiteral("bframes=0:scenecut=0:strict-cbr=1:pools=%1:log-level=error")
                                      .arg(softwareThreads())
                                      .toLatin1();
        av_dict_set(options, "x265-params", params.constData(), 0);
    }
}

bool StreamEncoder::setupVideo(QString *why)
{
    const QSize size = m_codedSize;
    const bool hevc = std::max(size.width(), size.height()) > 4096;
    *why = hevc ? tr("5K and 6K need a graphics card with HEVC encoding.")
                   : tr("No H.264 encoder is available.");
    if (size.width() < 2 || size.height() < 2 || m_settings.fps <= 0) {
        *why = tr("Video encoding failed: %1").arg(OpenFailure::reason(AVERROR(EINVAL), OpenFailure::Way::Encode));
        return false;
    }
    bool allFiles = true;
    for (const auto &d : m_settings.destinations)
        allFiles = allFiles && !d.url.contains(QLatin1String("://"));
    const qint64 rate = qint64(m_settings.videoKbps) * 1000;

    for (const char *name : encoderCandidates(m_settings.encoder, hevc ? CodecHevc : CodecH264)) {
        const AVCodec *codec = avcodec_find_encoder_by_name(name);
        if (!codec)
            continue;
        AVCodecContext *ctx = avcodec_alloc_context3(codec);
        if (!ctx)
            continue;
        const QString candidate = QString::fromLatin1(name);
        ctx->width = size.width();
        ctx->height = size.height();
        ctx->time_base = AVRational{1, m_settings.fps};
        ctx->framerate = AVRational{m_settings.fps, 1};
        const bool bgra = candidate == QLatin1String("hevc_nvenc")
            || (candidate == QLatin1String("h264_nvenc") && allFiles);
        ctx->pix_fmt = bgra ? AV_PIX_FMT_BGRA
            : (candidate == QLatin1String("libopenh264") || candidate.startsWith(QLatin1String("libx26")))
            ? AV_PIX_FMT_YUV420P
            : AV_PIX_FMT_NV12;
        ctx->bit_rate = rate;
        ctx->rc_max_rate = rate;
        ctx->rc_buffer_size = int(rate);
        ctx->gop_size = 2 * m_settings.fps;
        ctx->max_b_frames = 0;
        ctx->color_primaries = AVCOL_PRI_BT709;
        ctx->color_trc = AVCOL_TRC_BT709;
        ctx->colorspace = bgra ? AVCOL_SPC_BT470BG : AVCOL_SPC_BT709;
        ctx->color_range = AVCOL_RANGE_MPEG;
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (candidate.startsWith(QLatin1String("libx26")))
            ctx->thread_count = softwareThreads();
        AVDictionary *options = nullptr;
        encoderOptions(candidate, hevc, &options);
        const int err = avcodec_open2(ctx, codec, &options);
        av_dict_free(&options);
        if (err >= 0) {
            m_codecs->video.reset(ctx);
            std::lock_guard lock(m_stateMutex);
            m_encoderInUse = candidate;
            break;
        }
        *why = QStringLiteral("%1: %2").arg(candidate, OpenFailure::reason(err, OpenFailure::Way::Encode));
        avcodec_free_context(&ctx);
    }
    if (!m_codecs->video)
        return false;
    why->clear();

    m_codecs->videoFrame.reset(av_frame_alloc());
    if (!m_codecs->videoFrame) {
        *why = tr("Video conversion failed: %1").arg(OpenFailure::reason(AVERROR(ENOMEM), OpenFailure::Way::Encode));
        return false;
    }
    m_codecs->videoFrame->format = m_codecs->video->pix_fmt;
    m_codecs->videoFrame->width = m_codecs->video->width;
    m_codecs->videoFrame->height = m_codecs->video->height;
    if (m_codecs->video->pix_fmt == AV_PIX_FMT_BGRA)
        return true; // pictures go in as they are
    // The frame refers to the shared conversion of each picture (ConvertedPictures).
    const int w = m_codecs->video->width;
    const int h = m_codecs->video->height;
    m_codecs->converter = makeConverter(w, h, m_codecs->video->pix_fmt);
    if (!m_codecs->converter) {
        *why = tr("Could not set up video conversion.");
        return false;
    }
    // The check takes a tenth of a second, seconds on a busy machine, and the
    // pictures of that time would be refused: it runs beside them on a
    // converter of its own, while this one converts.
    if (m_codecs->video->pix_fmt == AV_PIX_FMT_YUV420P && yuvconversion::fits(w, h)) {
        Codecs *codecs = m_codecs.get();
        try {
            codecs->directCheck = std::thread([codecs, w, h] {
                const av::Sws own = makeConverter(w, h, AV_PIX_FMT_YUV420P);
                if (own && directConversionMatches(own.get(), w, h, codecs->closing))
                    codecs->directYuv = true;
            });
        } catch (const std::system_error &) {
            // No thread to be had: the scaler converts all along.
        }
    }
    return true;
}

StreamEncoder::Codecs::~Codecs()
{
    closing = true;
    if (directCheck.joinable())
        directCheck.join();
}

bool StreamEncoder::setupAudio(QString *why)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        *why = tr("No AAC encoder is available.");
        return false;
    }
    m_channelsInUse = 2;
    const int wanted = m_settings.audioChannels;
    const int surround = m_sound.surroundChannels ? m_sound.surroundChannels() : 0;
    if (!m_settings.ownSound && (wanted == 6 || wanted == 8) && surround == wanted)
        m_channelsInUse = wanted;
    m_codecs->sound.reset(avcodec_alloc_context3(codec));
    if (!m_codecs->sound) {
        *why = tr("Could not open the audio encoder: %1")
                   .arg(OpenFailure::reason(AVERROR(ENOMEM), OpenFailure::Way::Encode));
        return false;
    }
    m_codecs->sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_codecs->sound->sample_rate = kSoundRate;
    m_codecs->sound->time_base = AVRational{1, kSoundRate};
    const int kbps = m_settings.audioKbps;
    uint64_t mask = kMaskStereo;
    int bitRate = kbps;
    if (m_channelsInUse == 6) {
        mask = kMask51;
        bitRate = std::max(3 * kbps, 384);
    } else if (m_channelsInUse == 8) {
        mask = kMask71;
        bitRate = std::max(4 * kbps, 512);
    }
    av_channel_layout_from_mask(&m_codecs->sound->ch_layout, mask);
    m_codecs->sound->bit_rate = qint64(bitRate) * 1000;
    m_codecs->sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int err = avcodec_open2(m_codecs->sound.get(), codec, nullptr);
    if (err < 0) {
        *why = tr("Could not open the audio encoder: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Encode));
        return false;
    }
    m_codecs->soundFrame.reset(av_frame_alloc());
    if (!m_codecs->soundFrame) {
        *why = tr("Could not open the audio encoder: %1")
                   .arg(OpenFailure::reason(AVERROR(ENOMEM), OpenFailure::Way::Encode));
        return false;
    }
    m_codecs->soundFrame->format = m_codecs->sound->sample_fmt;
    m_codecs->soundFrame->sample_rate = kSoundRate;
    m_codecs->soundFrame->nb_samples = m_codecs->sound->frame_size;
    av_channel_layout_copy(&m_codecs->soundFrame->ch_layout, &m_codecs->sound->ch_layout);
    err = av_frame_get_buffer(m_codecs->soundFrame.get(), 0);
    if (err < 0) {
        *why = tr("Could not open the audio encoder: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Encode));
        return false;
    }
    return true;
}

bool StreamEncoder::encodeVideo(const QueuedFrame &frame, qint64 &pts, QString *why)
{
    // Reckoned from the run's first picture: pictures due a frame apart then
    // fall on whole frames, where against the run's start their phase is
    // arbitrary and one a little late could round onto the next frame.
    if (m_lastPts < 0) {
        m_firstMs = frame.ms;
        // Never before the run's first frame: a picture timed before the start
        // is its first frame, and those after it are reckoned from there.
        m_firstPts = std::max<qint64>(0, std::llround(double(frame.ms - m_baseMs) * m_settings.fps / 1000.0));
    }
    const double at = double(m_firstPts) + double(frame.ms - m_firstMs) * m_settings.fps / 1000.0;
    pts = std::llround(at);
    if (pts <= m_lastPts) {
        // Its frame is taken: a picture well on towards the next frame takes
        // that one (a jitter of the draw); one nearer the last frame is that
        // frame time again (the draw rate fell from twice the run's on the
        // other half of its grid). Pushing that one on would push every
        // later frame on with it, and the run past its length.
        if (at < double(m_lastPts) + kNextFrameFrom) {
            pts = -1;
            return true;
        }
        pts = m_lastPts + 1;
    }
    // The frames between this picture and the last one were lost (counted as
    // dropped where they were): the last picture stands in for each, so that
    // the file keeps one frame per frame time and its length in frames.
    if (m_lastPts >= 0 && m_previous && pts - m_lastPts - 1 <= qint64(kRepeatLimitSeconds) * m_settings.fps) {
        for (qint64 p = m_lastPts + 1; p < pts; ++p) {
            if (!sendPicture(*m_previous, p, why))
                return false;
            ++m_framesRepeated;
        }
    }
    m_lastPts = pts;
    if (!sendPicture(frame, pts, why))
        return false;
    m_previous = frame;
    return true;
}

bool StreamEncoder::sendPicture(const QueuedFrame &frame, qint64 pts, QString *why)
{
    QElapsedTimer watch;
    watch.start();
    QImage picture = frame.picture.format() == QImage::Format_RGB32
            || frame.picture.format() == QImage::Format_ARGB32
            || frame.picture.format() == QImage::Format_ARGB32_Premultiplied
        ? frame.picture
        : frame.picture.convertToFormat(QImage::Format_RGB32);

    int err = 0;
    if (m_codecs->video->pix_fmt == AV_PIX_FMT_BGRA) {
        AVFrame *wrap = bgraFrameOver(picture, m_codecs->video->width, m_codecs->video->height);
        if (!wrap) {
            *why = tr("Video encoding failed: %1").arg(OpenFailure::reason(AVERROR(ENOMEM), OpenFailure::Way::Encode));
            return false;
        }
        wrap->pts = pts;
        wrap->color_primaries = AVCOL_PRI_BT709;
        err = avcodec_send_frame(m_codecs->video.get(), wrap);
        av_frame_free(&wrap);
    } else if (fromDecoded(frame.decoded.get(), picture, m_codecs->video.get())
               && av::readsAsBt709(frame.decoded.get())) {
        AVFrame *planes = planesOf(frame.decoded.get());
        if (!planes) {
            *why = tr("Video encoding failed: %1").arg(OpenFailure::reason(AVERROR(ENOMEM), OpenFailure::Way::Encode));
            return false;
        }
        planes->pts = pts;
        err = avcodec_send_frame(m_codecs->video.get(), planes);
        av_frame_free(&planes);
    } else {
        // Every encoder converts the same way, so whichever comes to a picture
        // first converts it for all of them.
        const AVFrame *decoded =
            fromDecoded(frame.decoded.get(), picture, m_codecs->video.get()) ? frame.decoded.get() : nullptr;
        const auto convert = [this, decoded](const QImage &source, AVFrame *into) {
            if (decoded) {
                yuvconversion::rec601ToRec709(decoded->data, decoded->linesize, into->width, into->height, into->data,
                                              into->linesize);
                return 0;
            }
            if (m_codecs->directYuv) {
                yuvconversion::bgraToYuv420(source.constBits(), int(source.bytesPerLine()), into->width, into->height,
                                            into->data, into->linesize);
                return 0;
            }
            AVFrame *src = bgraFrameOver(source, into->width, into->height);
            if (!src)
                return AVERROR(ENOMEM);
            const int result = sws_scale_frame(m_codecs->converter.get(), into, src);
            av_frame_free(&src);
            return result;
        };
        err = ConvertedPictures::shared().take(picture, m_codecs->video->width, m_codecs->video->height,
                                               m_codecs->video->pix_fmt, convert, m_codecs->videoFrame.get());
        if (err < 0) {
            *why = tr("Video conversion failed: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Encode));
            return false;
        }
        m_codecs->videoFrame->pts = pts;
        err = avcodec_send_frame(m_codecs->video.get(), m_codecs->videoFrame.get());
    }
    if (err < 0) {
        *why = tr("Video encoding failed: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Encode));
        return false;
    }
    const bool ok = flush(m_codecs->video.get(), why);
    timingLine(this, watch.nsecsElapsed() / 1000, m_framesDropped.load());
    return ok;
}

bool StreamEncoder::encodeAudio(qint64 pts, QString *why)
{
    const int channels = m_channelsInUse;
    const qint64 due = (pts + 1) * kSoundRate / m_settings.fps - m_samplesRead;
    if (due > 0) {
        const size_t old = m_soundBuffer.size();
        m_soundBuffer.resize(old + size_t(due) * channels, 0.0f);
        float *out = m_soundBuffer.data() + old;
        const int key = m_mixKey.load();
        if (channels == 2 && m_sound.read)
            m_sound.read(key, out, int(due));
        else if (channels != 2 && m_sound.readSurround)
            m_sound.readSurround(key, out, int(due));
        m_samplesRead += due;
    }
    const int frameSize = m_codecs->sound->frame_size;
    size_t used = 0;
    while (m_soundBuffer.size() - used >= size_t(frameSize) * channels) {
        int err = av_frame_make_writable(m_codecs->soundFrame.get());
        if (err < 0) {
            *why = OpenFailure::reason(err, OpenFailure::Way::Encode);
            return false;
        }
        const float *in = m_soundBuffer.data() + used;
        for (int c = 0; c < channels; ++c) {
            auto *plane = reinterpret_cast<float *>(m_codecs->soundFrame->data[c]);
            for (int j = 0; j < frameSize; ++j)
                plane[j] = in[j * channels + c];
        }
        used += size_t(frameSize) * channels;
        m_codecs->soundFrame->pts = m_samplesEncoded;
        m_samplesEncoded += frameSize;
        err = avcodec_send_frame(m_codecs->sound.get(), m_codecs->soundFrame.get());
        if (err < 0) {
            *why = tr("Audio encoding failed: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Encode));
            return false;
        }
        if (!flush(m_codecs->sound.get(), why))
            return false;
    }
    m_soundBuffer.erase(m_soundBuffer.begin(), m_soundBuffer.begin() + qsizetype(used));
    return true;
}

bool StreamEncoder::flush(AVCodecContext *codec, QString *why)
{
    const bool video = codec == m_codecs->video.get();
    const PacketSink::Stream stream = video ? PacketSink::Stream::Video : PacketSink::Stream::Sound;
    AVPacket *packet = m_codecs->packet.get();
    for (;;) {
        const int err = avcodec_receive_packet(codec, packet);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return true;
        if (err < 0) {
            *why = tr("Encoding failed: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Encode));
            return false;
        }
        m_bytesOut += packet->size;
        {
            std::lock_guard lock(m_sendersMutex);
            for (auto &sender : m_senders)
                sender->feed(*packet, stream, codec->time_base);
        }
        if (video)
            ++m_picturesOut;
        av_packet_unref(packet);
    }
}

void StreamEncoder::freeCodecs()
{
    m_codecs.reset();
}
