/*
 * Opens a media input with FFmpeg, picks a video and a sound stream, and turns their packets into
 * pictures and 48 kHz stereo float for the caller's handlers. Each step() reads one packet, lets
 * the key-frame seek judge it and sends it to its decoder; what comes out goes through
 * deliverVideo() or deliverSound(), so handlers run inside step(). When the input ends, step()
 * switches to draining, and reports End once the open decoders have run dry. Packet, frames,
 * resamplers and buffers are reused without a lock, so calls must not overlap and a handler must
 * copy what it wants to keep.
 */
#include "studio/sources/mediadecoder.h"

#include "common/folddown.h"
#include "common/openfailure.h"
#include "studio/audio/surround.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <QThread>

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// FFmpeg polls this while it blocks; 1 makes the blocked call give up. An empty function means go
// on.
int interruptCallback(void *opaque)
{
    auto *fn = static_cast<std::function<bool()> *>(opaque);
    return (*fn && (*fn)()) ? 1 : 0;
}

// Picks the hardware surface format when the decoder offers it, else the first software one.
AVPixelFormat pickFormat(AVCodecContext *ctx, const AVPixelFormat *offered)
{
    // tryHardware() stored the surface format in opaque as an integer, in the same place where it
    // installed this callback.
    const auto wanted = static_cast<AVPixelFormat>(reinterpret_cast<intptr_t>(ctx->opaque));
    for (const AVPixelFormat *f = offered; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == wanted)
            return *f;
    for (const AVPixelFormat *f = offered; *f != AV_PIX_FMT_NONE; ++f) {
        const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(*f);
        if (d && !(d->flags & AV_PIX_FMT_FLAG_HWACCEL))
            return *f;
    }
    // Reached only when no software format is offered.
    return offered[0];
}

// The surround lane of each channel of a layout, or none when a channel has
// no speaker (a layout of one or two channels has no lanes of its own).
bool surroundLanesOf(const AVChannelLayout &layout, std::vector<int> *lanes)
{
    if (layout.nb_channels <= 2)
        return false;
    const auto has = [&](AVChannel c) { return av_channel_layout_index_from_channel(&layout, c) >= 0; };
    // Back channels without sides are a 5.1 layout's surrounds: the sides' lanes.
    const bool sides = has(AV_CHAN_SIDE_LEFT) || has(AV_CHAN_SIDE_RIGHT);
    // Example: 5.1 with back channels gives lanes 0 1 2 3 6 7, while 7.1 gives its backs 4 and 5
    // and its sides 6 and 7.
    lanes->clear();
    for (int i = 0; i < layout.nb_channels; ++i) {
        switch (av_channel_layout_channel_from_index(&layout, unsigned(i))) {
        case AV_CHAN_FRONT_LEFT: lanes->push_back(0); break;
        case AV_CHAN_FRONT_RIGHT: lanes->push_back(1); break;
        case AV_CHAN_FRONT_CENTER: lanes->push_back(2); break;
        case AV_CHAN_LOW_FREQUENCY: lanes->push_back(3); break;
        case AV_CHAN_BACK_LEFT: lanes->push_back(sides ? 4 : 6); break;
        case AV_CHAN_BACK_RIGHT: lanes->push_back(sides ? 5 : 7); break;
        case AV_CHAN_SIDE_LEFT: lanes->push_back(6); break;
        case AV_CHAN_SIDE_RIGHT: lanes->push_back(7); break;
        // A layout of unspecified order ends here too, as it names no speakers. The lanes gathered
        // so far are then incomplete, so they count only when true is returned.
        default: return false;
        }
    }
    return true;
}

// A resampler to the surround lanes, each channel on its own lane at
// `level`, converting as the stereo fold does; null when the layout has none.
SwrContext *laneResampler(const AVFrame *frame, int rate, double level)
{
    std::vector<int> lanes;
    if (!surroundLanesOf(frame->ch_layout, &lanes))
        return nullptr;
    SwrContext *swr = nullptr;
    // FFmpeg's 7.1 order is front pair, centre, LFE, back pair, side pair: the same numbering as
    // the lanes above.
    AVChannelLayout out = AV_CHANNEL_LAYOUT_7POINT1;
    std::vector<double> matrix(size_t(kSurroundLanes) * lanes.size(), 0.0);
    // One row per output lane, one column per input channel. In 5.1 with back channels, back left
    // is input 4 on lane 6, so its entry is 6 * 6 + 4 = 40. Lanes without an input stay zero,
    // hence silent.
    for (size_t in = 0; in < lanes.size(); ++in)
        matrix[size_t(lanes[in]) * lanes.size() + in] = level;
    // The matrix has to be set before swr_init(), which would otherwise build its own mix. Failure
    // costs only the surround lanes: the caller keeps the stereo resampler.
    if (swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, rate, const_cast<AVChannelLayout *>(&frame->ch_layout), AVSampleFormat(frame->format),
                            frame->sample_rate, 0, nullptr)
            < 0
        || swr_set_matrix(swr, matrix.data(), int(lanes.size())) < 0 || swr_init(swr) < 0) {
        swr_free(&swr);
        return nullptr;
    }
    return swr;
}

// The gain the stereo fold of a layout gives its front left channel.
double foldFrontLevel(SwrContext *fold, const AVChannelLayout &layout)
{
    const int at = av_channel_layout_index_from_channel(&layout, AV_CHAN_FRONT_LEFT);
    if (at < 0)
        return 1.0;
    // Reads the levels from the fold's own options, so the matrix rebuilt below follows the one it
    // mixes with; an option that cannot be read takes the fallback.
    const auto option = [fold](const char *name, double fallback) {
        double v = fallback;
        return av_opt_get_double(fold, name, 0, &v) >= 0 ? v : fallback;
    };
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Room for the largest matrix the resampler knows (64 channels): this
    // libswresample writes past one of the layouts' own size.
    constexpr ptrdiff_t kStride = 64;
    std::vector<double> matrix(size_t(kStride) * kStride, 0.0);
    if (swr_build_matrix2(&layout, &stereo, option("clev", M_SQRT1_2), option("slev", M_SQRT1_2),
                          option("lfe_mix_level", 0.0), av::kFoldMaxGain, option("rematrix_volume", 1.0),
                          matrix.data(), kStride, AV_MATRIX_ENCODING_NONE, nullptr)
        < 0)
        return 1.0;
    // Row 0 is the left output, so the column of the front left channel is the gain from that
    // channel into left.
    return matrix[size_t(at)];
}

// Hardware decoding where the machine has it (VA-API, then VDPAU); software otherwise.
void tryHardware(AVCodecContext *ctx, const AVCodec *codec)
{
    for (const AVHWDeviceType type : {AV_HWDEVICE_TYPE_VAAPI, AV_HWDEVICE_TYPE_VDPAU}) {
        for (int i = 0;; ++i) {
            const AVCodecHWConfig *config = avcodec_get_hw_config(codec, i);
            if (!config)
                break;
            if (config->device_type != type || !(config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX))
                continue;
            AVBufferRef *device = nullptr;
            // A device that cannot be made ends the search for this type; the outer loop then
            // tries the next one, and after the last the context is left as it was, for software
            // decoding.
            if (av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0) < 0)
                break;
            // The codec context now owns this reference and releases it when it is freed.
            ctx->hw_device_ctx = device;
            ctx->opaque = reinterpret_cast<void *>(intptr_t(config->pix_fmt));
            ctx->get_format = pickFormat;
            return;
        }
    }
}

// A key frame this far past a seek's time still starts it: times in
// milliseconds round the stream's own.
constexpr int64_t kSeekToleranceUs = 1000;

// Mono reaches both sides at full level, as every other mono source does
// (the resampler's own up-mix would take it 3 dB down).
constexpr double kMonoToBoth[2] = {1.0, 1.0};

} // namespace

MediaDecoder::MediaDecoder()
    : m_packet(av_packet_alloc())
    , m_frame(av_frame_alloc())
    , m_swFrame(av_frame_alloc())
    , m_woven(av_frame_alloc())
{
}

// close() is needed besides the holders' own clean-up because m_swrLayout is a plain FFmpeg struct
// that may own memory.
MediaDecoder::~MediaDecoder()
{
    close();
}

// Can be called repeatedly and on a decoder that never opened. The key-frame seek lets go first,
// since it was attached to the format context freed below. m_broken and m_inputWasOpened stay
// readable until the next open() resets them.
void MediaDecoder::close()
{
    m_keySeek.detach();
    m_video.reset();
    m_sound.reset();
    m_format.reset();
    m_swr.reset();
    m_laneSwr.reset();
    av_channel_layout_uninit(&m_swrLayout);
    m_swrRate = 0;
    m_swrFormat = -1;
    m_videoIndex = m_soundIndex = -1;
    m_hasDisplayMatrix = false;
    m_displayMatrixBuffer.reset();
    m_draining = false;
    m_weave.reset();
}

bool MediaDecoder::open(const QString &address, const QMap<QString, QString> &options,
                        std::function<bool()> interrupted, QString *error)
{
    // The old input has to be gone before m_interrupted is replaced, because its interrupt
    // callback points at that member.
    close();
    m_broken = 0;
    m_inputWasOpened = false;
    m_interrupted = std::move(interrupted);
    AVFormatContext *fmt = avformat_alloc_context();
    fmt->interrupt_callback.callback = interruptCallback;
    fmt->interrupt_callback.opaque = &m_interrupted;
    // The custom input serves one open() only, whether that succeeds or fails. FFmpeg leaves an
    // I/O context set beforehand to its owner when the input is closed.
    fmt->pb = std::exchange(m_customInput, nullptr);
    AVDictionary *dict = nullptr;
    for (auto it = options.begin(); it != options.end(); ++it)
        av_dict_set(&dict, it.key().toUtf8().constData(), it.value().toUtf8().constData(), 0);
    // Without a forced name, or with one FFmpeg does not know, this is null and the format is
    // probed.
    const AVInputFormat *forced = m_inputFormat ? av_find_input_format(m_inputFormat) : nullptr;
    int ret = avformat_open_input(&fmt, address.toUtf8().constData(), forced, &dict);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&dict);
    if (ret < 0) {
        if (error)
            *error = OpenFailure::reason(ret);
        return false; // avformat_open_input frees fmt on failure
    }
    m_format.reset(fmt);
    m_inputWasOpened = true;
    ret = avformat_find_stream_info(fmt, nullptr);
    if (ret < 0) {
        if (error)
            *error = OpenFailure::reason(ret);
        close();
        return false;
    }
    m_videoIndex = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Passing the video index makes FFmpeg prefer sound from the same programme. A stream not
    // found gives a negative error code, hence the tests for >= 0 below.
    m_soundIndex = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, m_videoIndex, nullptr, 0);
    if (m_videoIndex >= 0 && (fmt->streams[m_videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        m_videoIndex = -1; // cover art of a sound file is not a video
    // A stream whose decoder cannot be opened is dropped and the other one still plays; open()
    // fails only when neither is left.
    if (m_videoIndex >= 0 && !openDecoder(m_videoIndex, m_video))
        m_videoIndex = -1;
    if (m_soundIndex >= 0 && !openDecoder(m_soundIndex, m_sound))
        m_soundIndex = -1;
    if (m_videoIndex >= 0) {
        size_t size = 0;
        const uint8_t *matrix = av_stream_get_side_data(fmt->streams[m_videoIndex], AV_PKT_DATA_DISPLAYMATRIX, &size);
        // The matrix is nine 32-bit integers, so shorter side data is ignored rather than read
        // past its end.
        m_hasDisplayMatrix = matrix && size >= sizeof(m_displayMatrix);
        if (m_hasDisplayMatrix) {
            std::memcpy(m_displayMatrix.data(), matrix, sizeof(m_displayMatrix));
            m_displayMatrixBuffer.reset(av_buffer_alloc(sizeof(m_displayMatrix)));
            if (m_displayMatrixBuffer)
                std::memcpy(m_displayMatrixBuffer->data, m_displayMatrix.data(), sizeof(m_displayMatrix));
        }
    }
    if (!m_video && !m_sound) {
        if (error)
            *error = QStringLiteral("no video or sound that can be decoded");
        close();
        return false;
    }
    // Comes last, when the video index is final; it is -1 for an input with sound only.
    m_keySeek.attach(fmt, m_videoIndex);
    return true;
}

// Writes `out` only on success, so after a failure the stream's holder stays empty and hasVideo()
// or hasSound() is false.
bool MediaDecoder::openDecoder(int index, av::Codec &out)
{
    AVStream *st = m_format->streams[index];
    const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return false;
    av::Codec ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0)
        return false;
    ctx->pkt_timebase = st->time_base;
    // A few threads per decoder: many sources decode at once.
    ctx->thread_count = qBound(1, QThread::idealThreadCount() / 4, 4);
    // Has to come before avcodec_open2(), which may already ask for the pixel format.
    if (codec->type == AVMEDIA_TYPE_VIDEO)
        tryHardware(ctx.get(), codec);
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return false;
    out = std::move(ctx);
    return true;
}

// Times count from the stream's own start. With a 1/90000 time base and a start of 9000, a
// timestamp of 189000 gives 180000 / 90 = 2000 ms. A frame without a timestamp gives -1.
qint64 MediaDecoder::ptsMs(const AVFrame *frame, int streamIndex) const
{
    const int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        return -1;
    AVStream *st = m_format->streams[streamIndex];
    int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    return av_rescale_q(ts - start, st->time_base, AVRational {1, 1000});
}

void MediaDecoder::attachDisplayMatrix(AVFrame *frame) const
{
    // The stream's display matrix travels with each picture, so whoever shows
    // it turns it upright; a matrix the decoder found in the picture itself wins.
    // The matrix is not copied per picture: each holds a reference to one buffer.
    if (!m_hasDisplayMatrix || !m_displayMatrixBuffer || av_frame_get_side_data(frame, AV_FRAME_DATA_DISPLAYMATRIX))
        return;
    AVBufferRef *ref = av_buffer_ref(m_displayMatrixBuffer.get());
    // On success the frame owns the reference; on failure it is still ours and has to be released
    // here.
    if (ref && !av_frame_new_side_data_from_buf(frame, AV_FRAME_DATA_DISPLAYMATRIX, ref))
        av_buffer_unref(&ref);
}

// Sends one packet, or null to begin draining, and hands out every frame that is ready. End is
// returned only when the decoder has been drained.
MediaDecoder::Step MediaDecoder::decodeFrom(AVCodecContext *ctx, const AVPacket *packet,
                                            const VideoHandler &video, const SoundHandler &sound)
{
    int ret = avcodec_send_packet(ctx, packet);
    // AVERROR_EOF comes when null is sent to a decoder already drained; it goes on to the receive
    // loop so that End is reported again.
    if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
        if (packet)
            ++m_broken; // the decoder refused the packet: count it and go on
        return Step::Ok;
    }
    // A packet may give no frame yet, or several, since decoders hold pictures back to reorder
    // them.
    while ((ret = avcodec_receive_frame(ctx, m_frame.get())) >= 0) {
        // A damaged frame is counted but still handed out.
        if (m_frame->decode_error_flags || (m_frame->flags & AV_FRAME_FLAG_CORRUPT))
            ++m_broken;
        if (ctx == m_video.get()) {
            const AVFrame *out = m_frame.get();
            attachDisplayMatrix(m_frame.get());
            if (m_frame->hw_frames_ctx) {
                // Pictures go to the pool's converter as ordinary memory.
                av_frame_unref(m_swFrame.get());
                if (av_hwframe_transfer_data(m_swFrame.get(), m_frame.get(), 0) < 0) {
                    ++m_broken;
                    av_frame_unref(m_frame.get());
                    continue;
                }
                // The transfer copies only pixels. This brings over the timestamp, the colour
                // description and the display matrix attached above, which ptsMs() and the handler
                // read.
                av_frame_copy_props(m_swFrame.get(), m_frame.get());
                out = m_swFrame.get();
            }
            deliverVideo(out, video);
        } else {
            deliverSound(m_frame.get(), sound);
        }
        av_frame_unref(m_frame.get());
    }
    if (ret == AVERROR_EOF) {
        if (ctx == m_video.get()) {
            // The last frame waits in the weave for one after it.
            m_weave.finish();
            deliverWoven(video);
            m_weave.reset();
        }
        return Step::End;
    }
    return Step::Ok;
}

void MediaDecoder::deliverVideo(const AVFrame *frame, const VideoHandler &video)
{
    // When the weave takes the frame, only woven pictures go out, and there may be none yet. When
    // it declines, the frame goes out as decoded.
    if (m_weaveFields && m_woven && m_weave.offer(frame)) {
        deliverWoven(video);
        return;
    }
    if (video)
        video(frame, ptsMs(frame, m_videoIndex));
}

void MediaDecoder::deliverWoven(const VideoHandler &video)
{
    // Emptied even without a handler, so that no picture is left over for a later call.
    while (m_weave.pull(m_woven.get())) {
        if (video)
            video(m_woven.get(), ptsMs(m_woven.get(), m_videoIndex));
        av_frame_unref(m_woven.get());
    }
}

void MediaDecoder::deliverSound(const AVFrame *frame, const SoundHandler &sound)
{
    if (!sound)
        return;
    // True for the first frame and whenever rate, sample format or layout changes in mid-stream.
    if (!m_swr || m_swrRate != frame->sample_rate || m_swrFormat != frame->format
        || av_channel_layout_compare(&m_swrLayout, &frame->ch_layout) != 0) {
        SwrContext *swr = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // The mono matrix and the gain limit have to be in place before swr_init(). On failure
        // this frame is dropped, and the next one tries again because the remembered format has
        // not changed.
        if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, kSoundRate,
                                const_cast<AVChannelLayout *>(&frame->ch_layout), AVSampleFormat(frame->format),
                                frame->sample_rate, 0, nullptr)
                < 0
            || (frame->ch_layout.nb_channels == 1 && swr_set_matrix(swr, kMonoToBoth, 1) < 0)
            || av_opt_set_double(swr, "rematrix_maxval", av::kFoldMaxGain, 0) < 0 || swr_init(swr) < 0) {
            swr_free(&swr);
            return;
        }
        m_swr.reset(swr);
        // Built after the fold, whose options give the front level; null when the source has no
        // lanes, which leaves soundLanes() null.
        m_laneSwr.reset(laneResampler(frame, kSoundRate, foldFrontLevel(swr, frame->ch_layout)));
        m_swrRate = frame->sample_rate;
        m_swrFormat = frame->format;
        av_channel_layout_uninit(&m_swrLayout);
        av_channel_layout_copy(&m_swrLayout, &frame->ch_layout);
    }
    // An upper bound in frames, including what the resampler still holds: 1024 frames at 44.1 kHz
    // become about 1115 at 48 kHz. The buffers only grow, so steady playback does not reallocate.
    const int room = int(swr_get_out_samples(m_swr.get(), frame->nb_samples)) + 32;
    if (int(m_soundBuffer.size()) < room * 2)
        m_soundBuffer.resize(size_t(room) * 2);
    uint8_t *out = reinterpret_cast<uint8_t *>(m_soundBuffer.data());
    const int got = swr_convert(m_swr.get(), &out, room, const_cast<const uint8_t **>(frame->extended_data),
                                frame->nb_samples);
    // Both resamplers convert alike, so they give the same frames.
    if (m_laneSwr) {
        if (m_lanes.size() < size_t(room) * kSurroundLanes)
            m_lanes.resize(size_t(room) * kSurroundLanes);
        uint8_t *lanes = reinterpret_cast<uint8_t *>(m_lanes.data());
        // Lanes count as ready only when their frame number matches the stereo's, because the
        // handler gets one count for both.
        m_lanesReady = swr_convert(m_laneSwr.get(), &lanes, room,
                                   const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples)
                       == got;
    }
    // Nothing is handed out while the resampler is still filling or after it failed.
    if (got > 0)
        sound(m_soundBuffer.data(), got, ptsMs(frame, m_soundIndex));
    m_lanesReady = false;
}

MediaDecoder::Step MediaDecoder::step(const VideoHandler &video, const SoundHandler &sound)
{
    if (!m_format)
        return Step::Error;
    if (m_draining) {
        // Starts as true so that a stream which is not open counts as ended.
        bool ended = true;
        if (m_video && decodeFrom(m_video.get(), nullptr, video, sound) != Step::End)
            ended = false;
        if (m_sound && decodeFrom(m_sound.get(), nullptr, video, sound) != Step::End)
            ended = false;
        return ended ? Step::End : Step::Ok;
    }
    const int ret = av_read_frame(m_format.get(), m_packet.get());
    // Some demuxers report another error when a file stops short; at the end of the input that too
    // is taken as the end, so the decoders are still drained.
    if (ret == AVERROR_EOF || (ret < 0 && avio_feof(m_format->pb))) {
        // Moved means the seek went back to an earlier place and reading goes on from there, so
        // only the pictures are flushed. Otherwise draining starts with the next step().
        if (m_keySeek.atEnd() == KeyFrameSeek::Packet::Moved)
            flushPictures();
        else
            m_draining = true;
        return Step::Ok;
    }
    // No data at the moment is not a failure: the caller simply calls step() again.
    if (ret == AVERROR(EAGAIN))
        return Step::Ok;
    if (ret < 0)
        return Step::Error;
    const KeyFrameSeek::Packet verdict = m_keySeek.admit(*m_packet);
    if (verdict != KeyFrameSeek::Packet::Decode) {
        if (verdict == KeyFrameSeek::Packet::Moved)
            flushPictures();
        av_packet_unref(m_packet.get());
        return Step::Ok;
    }
    if (m_packet->flags & AV_PKT_FLAG_CORRUPT)
        ++m_broken;
    if (m_packet->stream_index == m_videoIndex && m_video) {
        m_keySeek.prepareDecoder(m_video.get(), *m_packet);
        // The result is not needed here: a refused packet is only counted, and End matters only
        // while draining.
        decodeFrom(m_video.get(), m_packet.get(), video, sound);
    } else if (m_packet->stream_index == m_soundIndex && m_sound) {
        decodeFrom(m_sound.get(), m_packet.get(), video, sound);
    }
    av_packet_unref(m_packet.get());
    return Step::Ok;
}

bool MediaDecoder::seek(qint64 ms)
{
    if (!m_format)
        return false;
    // Milliseconds become microseconds, so 1500 is passed as 1500000; a negative time seeks to 0.
    const bool ok = m_keySeek.seek(qMax<qint64>(0, ms) * 1000, kSeekToleranceUs);
    // Done even when the seek fails. Flushing also lets a drained decoder take packets again, and
    // with m_draining cleared a file that reached End can be played again.
    flushDecoders();
    m_draining = false;
    return ok;
}

void MediaDecoder::flushDecoders()
{
    flushPictures();
    if (m_sound)
        avcodec_flush_buffers(m_sound.get());
}

void MediaDecoder::flushPictures()
{
    if (m_video)
        avcodec_flush_buffers(m_video.get());
    // Fields waiting to be woven belong to the pictures before the jump.
    m_weave.reset();
}

qint64 MediaDecoder::durationMs() const
{
    if (!m_format || m_format->duration == AV_NOPTS_VALUE || m_format->duration <= 0)
        return 0;
    // FFmpeg gives the duration in microseconds, so 12345678 becomes 12345 ms. An unknown duration
    // has already returned 0.
    return m_format->duration / 1000;
}

double MediaDecoder::nominalRate() const
{
    if (m_videoIndex < 0)
        return 0;
    AVStream *st = m_format->streams[m_videoIndex];
    // The base rate is exact for constant-rate streams; the average is skewed
    // by a short file's rounded duration.
    constexpr double kMaxPlausibleRate = 240;
    // 30000/1001 is used as it stands, about 29.97. A base rate of 90000/1 is over the limit, so
    // the average rate is taken instead.
    AVRational r = st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0 && av_q2d(st->r_frame_rate) <= kMaxPlausibleRate
        ? st->r_frame_rate : st->avg_frame_rate;
    return r.num > 0 && r.den > 0 ? av_q2d(r) : 0.0;
}

QString MediaDecoder::videoCodecName() const
{
    return m_video ? QString::fromUtf8(avcodec_get_name(m_video->codec_id)) : QString();
}

QString MediaDecoder::soundText() const
{
    if (!m_sound)
        return {};
    // Rate and channel count are the source's own, not those of the 48 kHz stereo handed out.
    return QStringLiteral("%1 %2 Hz %3 ch")
        .arg(QString::fromUtf8(avcodec_get_name(m_sound->codec_id)))
        .arg(m_sound->sample_rate)
        .arg(m_sound->ch_layout.nb_channels);
}

qint64 MediaDecoder::bytesRead() const
{
    // Counts what the I/O context has read, including packets that were never decoded; 0 when the
    // demuxer has no such context.
    return m_format && m_format->pb ? m_format->pb->bytes_read : 0;
}
