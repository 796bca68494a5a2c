/*
 * Makes films, sounds and pictures with known content, and reads such content back from files so
 * that tests can compare the two. Some films are encoded here through the FFmpeg libraries, with
 * drain() moving each encoder's packets into the container; others come from ffmpeg run as a child
 * process. Several makers have a matching reader: the frame number is painted as a grey level, as
 * stripes or as squares, and the reader turns it back into a number. Makers report success as a
 * bool, mostly with a text through fail(), and intermediate files are written next to the target
 * path. The child processes are waited for, so these calls block the test.
 */
#include "tests/support/mediafixtures.h"

#include "common/avholders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace testsupport {
namespace {

// Returns false in every case, so that a caller can report and leave in one statement. The error
// pointer may be null, and the text is then dropped.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Sends one frame to the encoder and writes every packet it has ready. A null frame starts the
// flush, after which the loop empties what the encoder still holds. The file's header must be
// written already, because packets go straight to the muxer.
bool drain(AVCodecContext *ctx, AVStream *st, AVFormatContext *fmt, AVFrame *frame, QString *error)
{
    int ret = avcodec_send_frame(ctx, frame);
    if (ret < 0 && ret != AVERROR_EOF)
        return fail(error, QStringLiteral("send frame: ") + av::errorText(ret));
    av::Packet pkt(av_packet_alloc());
    while ((ret = avcodec_receive_packet(ctx, pkt.get())) >= 0) {
        // Without a duration the MP4 muxer gives the last sample none, and
        // readers then drop that frame.
        if (pkt->duration <= 0)
            pkt->duration = ctx->codec_type == AVMEDIA_TYPE_VIDEO ? 1 : ctx->frame_size;
        // The encoder counts in its own time base, but writing the header may have changed the
        // stream's, so the stream's value is read here for each packet. With a stream base of
        // 1/12800, frame 1 of a 25 fps film becomes 512. The duration is rescaled too, which is
        // why it is filled in before this call.
        av_packet_rescale_ts(pkt.get(), ctx->time_base, st->time_base);
        pkt->stream_index = st->index;
        ret = av_interleaved_write_frame(fmt, pkt.get());
        if (ret < 0)
            return fail(error, QStringLiteral("write: ") + av::errorText(ret));
    }
    // EAGAIN means that the encoder wants another frame first, and EOF that a flush is complete.
    // Both are the normal ends of the loop; any other code is an error.
    return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? true : fail(error, av::errorText(ret));
}

} // namespace

// Frame 10 is grey 80 with the white square at two eighths of the width. The grey repeats after 32
// frames and the square's place after 8, so a picture tells its number only modulo 32.
QImage frameNumberPicture(int width, int height, int frame)
{
    QImage img(width, height, QImage::Format_RGB32);
    const int grey = (frame * 8) % 256;
    img.fill(QColor(grey, grey, grey));
    QPainter p(&img);
    // The square stays in the top eighth of a picture of ordinary height, which leaves the centre,
    // where frameNumberOf() looks, plain grey.
    const int side = qMax(2, height / 8);
    p.fillRect((frame % 8) * width / 8, 0, side, side, Qt::white);
    return img;
}

// Draws a diagonal gradient that moves on by 4 levels per frame, with noise on red and green. The
// noise is computed from the frame number alone, so the same frame gives the same picture on every
// run.
QImage movingTexturePicture(int width, int height, int frame)
{
    QImage p(width, height, QImage::Format_RGB32);
    uint32_t v = 2463534242u + uint32_t(frame);
    for (int y = 0; y < p.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(p.scanLine(y));
        for (int x = 0; x < p.width(); ++x) {
            // A xorshift generator: three shifts turn one state into the next. A state of zero
            // would stay zero for good, which the large starting value keeps away from for
            // ordinary frame numbers.
            v ^= v << 13;
            v ^= v >> 17;
            v ^= v << 5;
            // At x = 10, y = 5 in frame 3 this is 15 + 12 = 27, so blue is 228, while red and
            // green each get 0 to 31 of noise on top. The masks make the sums wrap at 256.
            const int g = (x + y + frame * 4) & 255;
            line[x] = qRgb((g + int(v & 31)) & 255, (g / 2 + int((v >> 8) & 31)) & 255, 255 - g);
        }
    }
    return p;
}

// Undoes the grey of frameNumberPicture(), so the answer runs from 0 to 31 for its pictures, and
// frame 32 reads as 0 again. Steps of 8 leave room for coding loss: any red from 76 to 83 still
// gives 10. A null picture gives -1.
int frameNumberOf(const QImage &picture)
{
    if (picture.isNull())
        return -1;
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    return qRound(c.red() / 8.0);
}

// Encodes the film in a fixed order: streams and encoders are set up, the header is written,
// pictures and tone are fed in step, both encoders are flushed and the trailer closes the file. A
// failure at any step returns at once with the step named in the error.
bool makeVideo(const QString &path, const VideoSpec &spec, QString *error)
{
    av_log_set_level(AV_LOG_ERROR);
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext *rawFmt = nullptr;
    int ret = avformat_alloc_output_context2(&rawFmt, nullptr, nullptr, file.constData());
    if (ret < 0 || !rawFmt)
        return fail(error, QStringLiteral("no container for ") + path);
    av::Output fmt(rawFmt);

    const AVCodec *vcodec = avcodec_find_encoder_by_name(spec.codec.toLatin1().constData());
    // When the named encoder is not in this FFmpeg build, the film becomes MPEG-4 instead. The
    // settings below therefore go by the id of the encoder found and not by the name asked for.
    if (!vcodec)
        vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!vcodec)
        return fail(error, QStringLiteral("no video encoder"));
    AVStream *vst = avformat_new_stream(fmt.get(), nullptr);
    av::Codec venc(avcodec_alloc_context3(vcodec));
    venc->width = spec.width;
    venc->height = spec.height;
    // One tick is one frame, so a frame's index serves as its timestamp further down.
    venc->time_base = AVRational{1, spec.fps};
    venc->framerate = AVRational{spec.fps, 1};
    // At most one second lies between key frames. Without B-frames, below, packets leave the
    // encoder in display order.
    venc->gop_size = spec.fps;
    venc->max_b_frames = 0;
    venc->pix_fmt = vcodec->pix_fmts ? vcodec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    if (vcodec->id == AV_CODEC_ID_H264 || vcodec->id == AV_CODEC_ID_MPEG4)
        venc->pix_fmt = AV_PIX_FMT_YUV420P;
    if (spec.bitRate > 0)
        venc->bit_rate = spec.bitRate;
    venc->thread_count = 2;
    const bool bt709 = spec.colours == VideoSpec::Colours::Bt709;
    // Untagged601 leaves these fields at their defaults, so the film says nothing about its
    // colours. It differs from the tagged 601 case only in the tags, as the pixels of both go
    // through the same conversion.
    if (spec.colours != VideoSpec::Colours::Untagged601) {
        venc->colorspace = bt709 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
        venc->color_primaries = bt709 ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
        venc->color_trc = bt709 ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
        venc->color_range = AVCOL_RANGE_MPEG;
    }
    // Containers such as MP4 keep the codec's setup data in the file header. The flag has to be
    // set before avcodec_open2(), which then produces that data for
    // avcodec_parameters_from_context() to copy into the stream.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
        venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (vcodec->id == AV_CODEC_ID_H264) {
        av_opt_set(venc->priv_data, "preset", "ultrafast", 0);
        av_opt_set(venc->priv_data, "crf", "12", 0);
    } else if (spec.bitRate <= 0) {
        // Without a bit rate, encoders other than H.264 work at a fixed quantiser of 2.
        // FF_QP2LAMBDA converts it to the scale that global_quality uses.
        venc->flags |= AV_CODEC_FLAG_QSCALE;
        venc->global_quality = FF_QP2LAMBDA * 2;
    }
    if ((ret = avcodec_open2(venc.get(), vcodec, nullptr)) < 0)
        return fail(error, QStringLiteral("open video encoder: ") + av::errorText(ret));
    avcodec_parameters_from_context(vst->codecpar, venc.get());
    vst->time_base = venc->time_base;

    av::Codec aenc;
    AVStream *ast = nullptr;
    if (spec.withTone) {
        const AVCodec *acodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!acodec)
            return fail(error, QStringLiteral("no AAC encoder"));
        ast = avformat_new_stream(fmt.get(), nullptr);
        aenc.reset(avcodec_alloc_context3(acodec));
        aenc->sample_fmt = AV_SAMPLE_FMT_FLTP;
        aenc->sample_rate = spec.sampleRate;
        av_channel_layout_default(&aenc->ch_layout, spec.channels);
        aenc->bit_rate = 192000;
        // Audio timestamps count samples, which lets samplesDone serve as the pts of each block.
        aenc->time_base = AVRational{1, spec.sampleRate};
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
            aenc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((ret = avcodec_open2(aenc.get(), acodec, nullptr)) < 0)
            return fail(error, QStringLiteral("open audio encoder: ") + av::errorText(ret));
        avcodec_parameters_from_context(ast->codecpar, aenc.get());
        ast->time_base = aenc->time_base;
    }

    // Some formats do their own output and have no file to open. For the rest, pb must be open
    // before the header is written.
    if (!(fmt->oformat->flags & AVFMT_NOFILE)) {
        if ((ret = avio_open(&fmt->pb, file.constData(), AVIO_FLAG_WRITE)) < 0)
            return fail(error, QStringLiteral("open file: ") + av::errorText(ret));
    }
    if ((ret = avformat_write_header(fmt.get(), nullptr)) < 0)
        return fail(error, QStringLiteral("header: ") + av::errorText(ret));

    // In memory on a little-endian machine, QImage's ARGB32 is the byte order B, G, R, A, hence
    // BGRA here. The size stays the same, so only the pixel format changes.
    av::Sws sws(sws_getContext(spec.width, spec.height, AV_PIX_FMT_BGRA,
        spec.width, spec.height, venc->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (bt709) {
        // The matrix must agree with the Bt709 tags set on the encoder, or players would show
        // shifted colours. The 1 and the first 0 mean full range in and limited range out,
        // matching AVCOL_RANGE_MPEG; 1 << 16 is 1.0 in fixed point, for unchanged contrast and
        // saturation.
        const int *weights = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(sws.get(), weights, 1, weights, 0, 0, 1 << 16, 1 << 16);
    }
    av::Frame vframe(av_frame_alloc());
    vframe->format = venc->pix_fmt;
    vframe->width = spec.width;
    vframe->height = spec.height;
    av_frame_get_buffer(vframe.get(), 0);

    av::Frame aframe;
    // The encoder sets frame_size when it is opened, so it cannot be read any earlier. Zero stands
    // for a film without a tone.
    const int aframeSize = aenc ? aenc->frame_size : 0;
    if (aenc) {
        aframe.reset(av_frame_alloc());
        aframe->format = aenc->sample_fmt;
        aframe->nb_samples = aframeSize;
        aframe->sample_rate = spec.sampleRate;
        av_channel_layout_copy(&aframe->ch_layout, &aenc->ch_layout);
        av_frame_get_buffer(aframe.get(), 0);
    }
    const qint64 totalSamples = qint64(spec.frames) * spec.sampleRate / spec.fps;
    qint64 samplesDone = 0;

    for (int i = 0; i < spec.frames; ++i) {
        QImage pic = spec.painter ? spec.painter(i) : frameNumberPicture(spec.width, spec.height, i);
        // A painter may return any size or format: the picture is stretched to the film's size
        // without keeping its proportions, and sws_scale() below can rely on the layout.
        pic = pic.convertToFormat(QImage::Format_ARGB32).scaled(spec.width, spec.height);
        // The encoder may still hold a reference to this buffer from the previous round. The call
        // then gives the frame a buffer of its own, so that the new picture does not overwrite one
        // waiting to be encoded.
        av_frame_make_writable(vframe.get());
        const uint8_t *src[1] = {pic.constBits()};
        const int srcStride[1] = {int(pic.bytesPerLine())};
        sws_scale(sws.get(), src, srcStride, 0, spec.height, vframe->data, vframe->linesize);
        vframe->pts = i;
        if (!drain(venc.get(), vst, fmt.get(), vframe.get(), error))
            return false;
        // The tone is fed up to the end of picture i, which keeps both streams close together in
        // the file. At 25 fps, 48000 Hz and blocks of 1024 samples, the limit after frame 0 is
        // 1920 and one block fits; after frame 1 it is 3840 and the blocks reach 3072. A remainder
        // shorter than a block is not sent.
        const qint64 until = qint64(i + 1) * spec.sampleRate / spec.fps;
        while (aenc && samplesDone + aframeSize <= until) {
            av_frame_make_writable(aframe.get());
            // The sample format is planar, so each channel has its own plane. The phase counts
            // from the start of the film, not of the block, so the sine runs on without a jump
            // where blocks meet.
            for (int c = 0; c < spec.channels; ++c) {
                auto *dst = reinterpret_cast<float *>(aframe->data[c]);
                for (int s = 0; s < aframeSize; ++s)
                    dst[s] = float(spec.toneAmplitude * std::sin(2 * M_PI * spec.toneHz * double(samplesDone + s) / spec.sampleRate));
            }
            aframe->pts = samplesDone;
            samplesDone += aframeSize;
            if (!drain(aenc.get(), ast, fmt.get(), aframe.get(), error))
                return false;
        }
    }
    Q_UNUSED(totalSamples);
    // Null frames flush both encoders. This must come before the trailer, since packets still held
    // back could not be written after it.
    if (!drain(venc.get(), vst, fmt.get(), nullptr, error))
        return false;
    if (aenc && !drain(aenc.get(), ast, fmt.get(), nullptr, error))
        return false;
    if ((ret = av_write_trailer(fmt.get())) < 0)
        return fail(error, QStringLiteral("trailer: ") + av::errorText(ret));
    return true;
}

// Copies the packets without encoding them again and gives each video stream a display matrix. Any
// matrix made here replaces the picture's orientation in the header only; the coded pixels stay as
// they were.
bool remuxWithDisplayMatrix(const QString &from, const QString &to, double clockwise, bool mirrorX, bool mirrorY,
                            QString *error)
{
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, from.toUtf8().constData(), nullptr, nullptr) < 0)
        return fail(error, QStringLiteral("cannot open ") + from);
    av::Format in(raw);
    if (avformat_find_stream_info(in.get(), nullptr) < 0)
        return fail(error, QStringLiteral("cannot probe ") + from);
    AVFormatContext *outRaw = nullptr;
    if (avformat_alloc_output_context2(&outRaw, nullptr, nullptr, to.toUtf8().constData()) < 0)
        return fail(error, QStringLiteral("no muxer for ") + to);
    av::Output out(outRaw);
    // Output streams are created in the order of the input's, so a packet's stream_index fits both
    // files and needs no table.
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream *s = avformat_new_stream(out.get(), nullptr);
        if (!s || avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar) < 0)
            return fail(error, QStringLiteral("cannot copy a stream"));
        // A codec tag belongs to the container it came from. With zero the new muxer chooses its
        // own, where a foreign tag could make it refuse the stream.
        s->codecpar->codec_tag = 0;
        s->time_base = in->streams[i]->time_base;
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        // The matrix is 3 by 3 and belongs to the stream. It has to be in place before
        // avformat_write_header(), which stores it in the file.
        auto *matrix = reinterpret_cast<int32_t *>(
            av_stream_new_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        if (!matrix)
            return fail(error, QStringLiteral("no side data"));
        // This call overwrites the whole matrix, while the flip after it changes what is there, so
        // the two cannot trade places.
        av_display_rotation_set(matrix, clockwise); // FFmpeg counts this angle clockwise
        av_display_matrix_flip(matrix, mirrorX ? 1 : 0, mirrorY ? 1 : 0);
    }
    if (avio_open(&out->pb, to.toUtf8().constData(), AVIO_FLAG_WRITE) < 0)
        return fail(error, QStringLiteral("cannot write ") + to);
    if (avformat_write_header(out.get(), nullptr) < 0)
        return fail(error, QStringLiteral("cannot start ") + to);
    av::Packet pkt(av_packet_alloc());
    while (av_read_frame(in.get(), pkt.get()) >= 0) {
        av_packet_rescale_ts(pkt.get(), in->streams[pkt->stream_index]->time_base,
                             out->streams[pkt->stream_index]->time_base);
        // The position is a byte offset in the source file and means nothing in the new one; -1
        // marks it as unknown.
        pkt->pos = -1;
        if (av_interleaved_write_frame(out.get(), pkt.get()) < 0)
            return fail(error, QStringLiteral("cannot write a packet"));
    }
    return av_write_trailer(out.get()) >= 0 ? true : fail(error, QStringLiteral("cannot finish ") + to);
}

// Works in two steps: an upright film of two seconds, then a stream copy that adds the
// orientation. A rotate other than zero takes precedence and mirror is then ignored. With rotate
// zero, mirror 1 flips left and right, 2 flips top and bottom, and other values leave the matrix
// upright.
bool makeTurnedFilm(const QString &path, const QString &lavfi, int rotate, int mirror, QString *error)
{
    const QString plain = path + QStringLiteral(".upright.mp4");
    const auto ffmpeg = [&](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), QStringList {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error")} + args);
        // A program that is missing or takes over a minute counts as a failure. The exit code has
        // a meaning only after a normal exit, so that is tested first.
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // The duration is joined on with a colon, so lavfi must already carry an option, as in
    // "testsrc2=size=320x180:rate=15".
    if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), lavfi + QStringLiteral(":duration=2"),
                 QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                 QStringLiteral("-movflags"), QStringLiteral("+faststart"), plain}))
        return fail(error, QStringLiteral("cannot encode ") + lavfi);
    bool ok = false;
    if (rotate != 0) {
        // ffmpeg turns the tag into a display matrix only when it copies the stream.
        ok = ffmpeg({QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-movflags"),
                     QStringLiteral("+faststart"), QStringLiteral("-metadata:s:v:0"),
                     QStringLiteral("rotate=%1").arg(rotate), path});
        if (!ok)
            fail(error, QStringLiteral("cannot tag ") + path);
    } else {
        ok = remuxWithDisplayMatrix(plain, path, 0, mirror == 1, mirror == 2, error);
    }
    QFile::remove(plain);
    return ok;
}

// The result suits the filter argument of frameDecodedAt(). An empty string leaves ffmpeg's own
// turning on there, and a flip filter switches it off.
QString turnedFilmFilter(int mirror)
{
    // ffmpeg 5.1 turns by the matrix's angle but never mirrors by itself.
    return mirror == 1 ? QStringLiteral("hflip") : mirror == 2 ? QStringLiteral("vflip") : QString();
}

bool makeTwoCameras(const QString &first, const QString &second, QString *error)
{
    VideoSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.frames = 110;
    spec.withTone = true;
    if (!makeVideo(first, spec, error))
        return false;
    // The same spec is used again with only the tone and the picture changed, so both films agree
    // in size, frame count, rate and encoder settings.
    spec.toneHz = 440;
    spec.painter = [](int frame) { return movingTexturePicture(1280, 720, frame); };
    return makeVideo(second, spec, error);
}

namespace {

// A 16-bit PCM WAV file of `frames` sample frames, every channel alike.
bool writeMonoWav(const QString &path, qint64 frames, int sampleRate, int channels,
                  const std::function<double(qint64)> &sample, QString *error)
{
    // Two bytes per sample: 48000 frames in stereo make 192000 bytes. The format's size fields
    // have 32 bits and the whole file is built in memory, so this is for short sounds.
    const quint32 dataBytes = quint32(frames * channels * 2);
    QByteArray out;
    out.reserve(44 + int(dataBytes));
    auto u32 = [&out](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    auto u16 = [&out](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: the header has 44, so 36 of them count
    // besides the samples.
    u32(36 + dataBytes);
    out.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(quint16(channels));
    u32(quint32(sampleRate));
    // Bytes per second, followed by bytes per sample frame: 192000 and 4 for 48000 Hz in stereo.
    // Readers use them to find a time in the file, so they must agree with the other fields.
    u32(quint32(sampleRate * channels * 2));
    u16(quint16(channels * 2));
    u16(16);
    out.append("data");
    u32(dataBytes);
    for (qint64 i = 0; i < frames; ++i) {
        // Full scale 1.0 becomes 32767, and louder input is clipped, so 1.2 also gives 32767
        // instead of wrapping round to a negative sample.
        const qint16 s = qint16(qBound(-32768.0, std::round(sample(i) * 32767.0), 32767.0));
        for (int c = 0; c < channels; ++c)
            u16(quint16(s));
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        return fail(error, QStringLiteral("cannot write ") + path);
    return true;
}

} // namespace

// The sine starts at phase zero, and a fraction of a sample at the end is cut off: half a second
// at 48000 Hz is 24000 frames. An amplitude above 1 is clipped by writeMonoWav().
bool makeToneWav(const QString &path, double hz, double seconds, double amplitude,
                 int sampleRate, int channels, QString *error)
{
    return writeMonoWav(
        path, qint64(seconds * sampleRate), sampleRate, channels,
        [=](qint64 i) { return amplitude * std::sin(2 * M_PI * hz * double(i) / sampleRate); }, error);
}

// Makes one camera's recording of a shared event that it began to record `late` seconds in. The
// event's sound is computed from fixed seeds, so films made with different values of `late` match
// once they are shifted by it.
bool makeEventFilm(const QString &path, const QColor &colour, double seconds, double late, bool periodic,
                   QString *error)
{
    constexpr int kRate = 48000;
    const qint64 total = qint64((seconds + late) * kRate);
    std::vector<float> event(size_t(total), 0.0f);
    // One event: every camera hears the same clicks over the same floor.
    QRandomGenerator floor(11);
    // The clicks have a generator of their own because the floor takes one draw per sample. From a
    // shared generator the click times would depend on the event's length, and so on `late`, and
    // two cameras would no longer hear the same thing.
    QRandomGenerator random(7);
    for (float &v : event)
        v = 0.001f * float(floor.bounded(2.0) - 1.0);
    // Periodic clicks fall at 0.1, 0.6, 1.1 seconds and so on, which makes shifts of half a second
    // look alike. Otherwise the gaps vary between 0.12 and 0.70 seconds, giving a pattern that
    // rarely fits itself when shifted.
    for (double t = 0.1; t < seconds + late; t += periodic ? 0.5 : 0.12 + random.bounded(0.58)) {
        const qint64 at = qint64(t * kRate);
        // A click is a burst of noise of 960 samples, or 20 ms, that has decayed to under one
        // percent by its end. The second condition stops a click that begins close to the end of
        // the event.
        for (qint64 j = 0; j < 960 && at + j < total; ++j)
            event[size_t(at + j)] += 0.7f * float(random.bounded(2.0) - 1.0) * std::exp(-float(j) / 200.0f);
    }
    // With `late` at 0.5 this is 24000 samples, so a click 0.6 seconds into the event is heard 0.1
    // seconds into the film.
    const qint64 skip = qint64(late * kRate);
    const QString wav = path + QStringLiteral(".wav");
    const QString picture = path + QStringLiteral(".pictures.mkv");
    VideoSpec spec;
    spec.frames = int(std::lround(seconds * spec.fps));
    spec.painter = [&spec, colour](int) {
        QImage i(spec.width, spec.height, QImage::Format_RGB32);
        i.fill(colour);
        return i;
    };
    // The steps run in order and stop at the first failure, whose text ends up in error. The
    // minimum keeps the index inside the event should rounding put it one past the end. Pictures
    // are copied and the sound stays PCM, so joining them moves no sample.
    const bool made = writeMonoWav(wav, qint64(seconds * kRate), kRate, 2,
                                   [&](qint64 i) { return double(event[size_t(std::min(total - 1, i + skip))]); },
                                   error)
        && makeVideo(picture, spec, error)
        && (runFfmpeg({QStringLiteral("-i"), picture, QStringLiteral("-i"), wav, QStringLiteral("-c:v"),
                       QStringLiteral("copy"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), path})
            || fail(error, QStringLiteral("ffmpeg could not join ") + path));
    // Both parts go whether or not the film was made; removing one that was never written does no
    // harm.
    QFile::remove(wav);
    QFile::remove(picture);
    return made;
}

// Qt picks the image format from the path's suffix, so a suffix it does not know makes this fail.
bool makePicture(const QString &path, const QImage &picture, QString *error)
{
    if (!picture.save(path))
        return fail(error, QStringLiteral("cannot write ") + path);
    return true;
}

// The two halves differ, so turning the picture by any quarter or mirroring it left to right
// shows. An odd width gives the spare column to blue: a width of 5 has 2 red columns and 3 blue
// ones.
QImage redLeftBlueRight(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            picture.setPixelColor(x, y, Qt::red);
    return picture;
}

bool makeTaggedJpeg(const QString &path, const QImage &picture, int orientation, QString *error)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // The check for the JPEG start marker matters to the insert below, which relies on those two
    // bytes.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPEG", 95) || !jpeg.startsWith("\xFF\xD8"))
        return fail(error, QStringLiteral("cannot make a JPEG"));
    // APP1 "Exif": a big-endian TIFF header and one IFD entry, Orientation (SHORT).
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
    exif += char(0);
    // The value is stored in one byte after a zero high byte; Exif defines orientations 1 to 8.
    exif += char(orientation);
    exif += QByteArray(6, '\0'); // the value's padding, then no next IFD
    QByteArray app1("\xFF\xE1", 2);
    // The segment's length counts its own two bytes but not the marker. The block has 24 + 2 + 6 =
    // 32 bytes, so 34 is written, high byte first.
    app1 += char((exif.size() + 2) >> 8);
    app1 += char((exif.size() + 2) & 0xFF);
    app1 += exif;
    // Exif readers expect the segment right after the start marker, which takes up the first two
    // bytes.
    jpeg.insert(2, app1);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
        return fail(error, QStringLiteral("cannot write ") + path);
    return true;
}

// Gives an empty string when the program is not on the PATH.
QString findProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// Waits for ffmpeg without a time limit. QProcess::execute() returns a negative number when the
// program cannot start or crashes, so comparing with zero covers those cases too. Existing output
// is overwritten because of -y.
bool runFfmpeg(const QStringList &args)
{
    const QString ffmpeg = findProgram(QStringLiteral("ffmpeg"));
    return !ffmpeg.isEmpty()
        && QProcess::execute(ffmpeg,
                             QStringList{QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error")} + args)
        == 0;
}

// Makes a film that breaks off after the given share of its bytes: 0.5 keeps the first half. A
// share of zero or less gives 4096 bytes that are no film at all, and one so small that no byte is
// left returns false.
bool makeCutFilm(const QString &path, double share)
{
    QFile out(path);
    if (share <= 0)
        return out.open(QIODevice::WriteOnly) && out.write(QByteArray(4096, 'x')) == 4096;
    const QString whole = path + QStringLiteral(".whole.mp4");
    // With faststart the index comes before the media data. A cut beyond the index therefore
    // leaves a file that opens and claims its full length, but runs out of data on the way.
    if (!runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc=s=160x90:r=25:d=6"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                    QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("yuv420p"), QStringLiteral("-movflags"), QStringLiteral("+faststart"), whole}))
        return false;
    QFile in(whole);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = in.readAll();
    const bool written = out.write(bytes.left(qsizetype(bytes.size() * share))) > 0;
    in.remove();
    return written;
}

// Shows the frame number as eight vertical stripes, the lowest bit on the left and white for a set
// bit. Frame 5 has the first and third stripes white. The number starts again at 0 after 256
// frames, and numberedFrames() reads it back.
bool makeNumberedFilm(const QString &path, QSize size, const QString &rate, double seconds, bool jittered)
{
    QString filter = QStringLiteral("color=c=black:s=%1x%2:r=%3:d=%4,format=yuv420p,"
                                    "geq=lum='255*mod(floor(mod(N\\,256)/pow(2\\,floor(X*8/W)))\\,2)':cb=128:cr=128")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(rate)
                         .arg(seconds);
    QStringList timing;
    // At 25 fps, frame 3 moves from 120 to 116 ms. The time base of 1/90000 holds 4 ms as exactly
    // 360 ticks, and it is set before setpts, whose division by TB depends on it.
    if (jittered) {
        // Steps of 0, +4, +16, -4, +8 and +12 ms: none within the 2 ms after an even step.
        filter += QStringLiteral(",settb=1/90000,setpts='(N/(%1)+0.008*mod(N\\,3)-0.004*mod(N\\,2))/TB'").arg(rate);
        // Passthrough keeps the uneven times; ffmpeg could otherwise repeat or drop frames to even
        // them out.
        timing = {QStringLiteral("-fps_mode"), QStringLiteral("passthrough")};
    }
    return runFfmpeg(
        QStringList{"-f", "lavfi", "-i", filter} + timing
        + QStringList{"-c:v", "libx264", "-preset", "veryfast", "-crf", "12", "-pix_fmt", "yuv420p", path});
}

// Writes the frame number as a row of squares along the top, for squaresNumberOf() to read. The
// noise gives the encoder real work, and it comes before the boxes in the filter chain so that it
// does not fall on them.
bool makeSquaresFilm(const QString &path, QSize size, int frames, const QString &codec, int group, int bitRate)
{
    const int w = size.width() / kNumberSquares;
    const int h = size.height() / 6;
    QString filter =
        QStringLiteral("testsrc2=s=%1x%2:r=25,noise=alls=24:allf=t,drawbox=x=0:y=0:w=iw:h=%3:color=black:t=fill")
            .arg(size.width())
            .arg(size.height())
            .arg(h);
    // The square for bit b changes every 2^b frames, so together they count in binary: in frame 5,
    // bits 0 and 2 are white. Where a square is off, the black strip shows.
    for (int bit = 0; bit < kNumberSquares; ++bit)
        filter += QStringLiteral(",drawbox=x=%1:y=0:w=%2:h=%3:color=white:t=fill:enable='mod(floor(n/%4)\\,2)'")
                      .arg(bit * w)
                      .arg(w)
                      .arg(h)
                      .arg(1 << bit);
    QStringList encode{QStringLiteral("-c:v"), codec, QStringLiteral("-preset"), QStringLiteral("ultrafast")};
    // Both branches ask for the same thing: equal shortest and longest distances and no extra key
    // frames at scene changes, so a key frame comes every `group` frames. libx265 takes these
    // through its own parameter string.
    if (codec == QLatin1String("libx265"))
        encode << QStringLiteral("-x265-params")
               << QStringLiteral("keyint=%1:min-keyint=%1:scenecut=0:pools=2:log-level=error").arg(group);
    else
        encode << QStringLiteral("-g") << QString::number(group) << QStringLiteral("-keyint_min")
               << QString::number(group) << QStringLiteral("-sc_threshold") << QStringLiteral("0");
    // Capping the peak at the average, with a buffer of two seconds' worth, keeps the rate nearly
    // constant.
    if (bitRate > 0)
        encode << QStringLiteral("-b:v") << QString::number(bitRate) << QStringLiteral("-maxrate")
               << QString::number(bitRate) << QStringLiteral("-bufsize") << QString::number(2 * bitRate);
    return runFfmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), filter,
                                 QStringLiteral("-frames:v"), QString::number(frames), QStringLiteral("-pix_fmt"),
                                 QStringLiteral("yuv420p")}
                     + encode + QStringList{path});
}

// Reads the number in a picture, or in the part of it where the film is shown; an empty area means
// the whole picture. The area must lie inside the picture, since its pixels are read without a
// check.
int squaresNumberOf(const QImage &picture, QRectF area)
{
    if (picture.isNull())
        return -1;
    if (area.isEmpty())
        area = picture.rect();
    int number = 0;
    for (int bit = 0; bit < kNumberSquares; ++bit) {
        // This is the middle of each square: half a square in from its left edge, and a twelfth of
        // the height down in a strip one sixth high. Scaling and blurred edges matter least there.
        const QPointF at(area.left() + (bit + 0.5) * area.width() / kNumberSquares, area.top() + area.height() / 12);
        const int v = qGray(picture.pixel(at.toPoint()));
        // A grey between 97 and 159 is neither black nor white, as when two frames are blended.
        // The whole number is then given up as -1, because one wrong bit would look like another
        // valid frame.
        if (v > 96 && v < 160)
            return -1;
        if (v >= 160)
            number |= 1 << bit;
    }
    return number;
}

// Pairs each frame's stripes with its time. ffmpeg shrinks every picture to 8 by 1 grey pixels by
// averaging, which gives one byte per stripe, and ffprobe lists the timestamps in a separate run.
// A failed decode gives an empty list.
QList<NumberedFrame> numberedFrames(const QString &file)
{
    QProcess p;
    p.start(findProgram(QStringLiteral("ffmpeg")),
            {"-v", "error", "-i", file, "-fps_mode", "passthrough", "-enc_time_base", "1/90000", "-vf",
             "scale=8:1:flags=area,format=gray", "-f", "rawvideo", "-"});
    const QJsonObject frames =
        probe(file, {"-select_streams", "v:0", "-show_entries", "frame=best_effort_timestamp_time"}, 60000);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QByteArray codes = p.readAllStandardOutput();
    const QJsonArray times = frames.value(QStringLiteral("frames")).toArray();
    QList<NumberedFrame> out;
    // Eight bytes make a frame, and frame i / 8 takes the time at the same index. The loop ends
    // with the shorter of the two lists.
    for (qsizetype i = 0; i + 8 <= codes.size() && i / 8 < times.size(); i += 8) {
        NumberedFrame f;
        f.number = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const int v = uchar(codes[i + bit]);
            // An unclear stripe makes the number -1. The test for f.number >= 0 then keeps later
            // stripes from setting bits in it.
            if (v > 96 && v < 160)
                f.number = -1;
            else if (f.number >= 0 && v >= 160)
                f.number |= 1 << bit;
        }
        f.seconds =
            times.at(i / 8).toObject().value(QStringLiteral("best_effort_timestamp_time")).toString().toDouble();
        out.append(f);
    }
    // Times are counted from the first frame, so a container that starts above zero does not shift
    // them.
    const double first = out.isEmpty() ? 0.0 : out.constFirst().seconds;
    for (NumberedFrame &f : out)
        f.seconds -= first;
    return out;
}

// The container is named with -f for each media form, so the path's suffix does not decide it. An
// unknown form returns false before anything is written.
bool makeMediaForm(const QString &path, const QString &form)
{
    if (form == QLatin1String("text")) {
        QFile words(path);
        return words.open(QIODevice::WriteOnly) && words.write("Running order\n1. News\n2. Weather\n") > 0;
    }
    const QStringList pictures{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1"};
    const QStringList tone{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1"};
    const QStringList h264{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"};
    const QStringList mpeg2{"-c:v", "mpeg2video", "-c:a", "mp2"};
    QStringList args;
    if (form == QLatin1String("mpg"))
        args = pictures + tone + mpeg2 + QStringList{"-f", "mpeg"};
    else if (form == QLatin1String("vob"))
        args = pictures + tone + mpeg2 + QStringList{"-f", "vob"};
    else if (form == QLatin1String("mts"))
        args = pictures + tone + h264 + QStringList{"-f", "mpegts"};
    else if (form == QLatin1String("m2ts"))
        args = pictures + tone + h264 + QStringList{"-mpegts_m2ts_mode", "1", "-f", "mpegts"};
    else if (form == QLatin1String("mp4"))
        args = pictures + tone + h264 + QStringList{"-f", "mp4"};
    else if (form == QLatin1String("wav"))
        args = tone + QStringList{"-c:a", "pcm_s16le", "-f", "wav"};
    else if (form == QLatin1String("png"))
        args = pictures + QStringList{"-frames:v", "1", "-c:v", "png", "-f", "image2", "-update", "1"};
    else
        return false;
    return runFfmpeg(args << path);
}

// The name holds the length, the encoder arguments and the suffix, so a film is made once per
// folder and later calls with the same arguments get the existing file. The arguments must not
// contain a slash, which would be taken for a folder. Failure gives an empty string.
QString seekFilm(const QString &folder, const QString &suffix, int seconds, const QStringList &encode)
{
    QString name = QStringLiteral("film-%1s%2.%3").arg(seconds).arg(encode.join(QString())).arg(suffix);
    name.remove(QLatin1Char('+'));
    const QString path = QDir(folder).filePath(name);
    if (QFile::exists(path))
        return path;
    const QString length = QString::number(seconds);
    const bool made = runFfmpeg(
        QStringList{"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=" + length, "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=48000:duration=" + length, "-c:v", "libx264", "-preset",
                    "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"}
        + encode + QStringList{path});
    return made ? path : QString();
}

// Fits the inputs of seekFilm(), where 0 is the picture and 1 the tone; mapping the tone first
// makes it the first stream. The flags write a header without samples and start a fragment at each
// key frame.
QStringList soundFirstFragments()
{
    return {"-map", "1:a", "-map", "0:v", "-movflags", "+frag_keyframe+empty_moov"};
}

// Returns ffprobe's report on streams and format, with extraArgs able to add more. A missing
// program, a timeout and unreadable output all give an empty object, so callers see absent values
// and no error.
QJsonObject probe(const QString &pathOrUrl, const QStringList &extraArgs, int timeoutMs)
{
    const QString ffprobe = findProgram(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        return {};
    QProcess proc;
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                     QStringLiteral("json"), QStringLiteral("-show_streams"), QStringLiteral("-show_format")};
    args += extraArgs;
    args << pathOrUrl;
    proc.start(ffprobe, args);
    if (!proc.waitForFinished(timeoutMs)) {
        // kill() does not wait, so the second wait lets the process end before proc is destroyed.
        proc.kill();
        proc.waitForFinished();
        return {};
    }
    return QJsonDocument::fromJson(proc.readAllStandardOutput()).object();
}

// The same seed and size give the same picture. The top byte is set because RGB32 expects it to be
// 0xff.
QImage noisePicture(int seed, int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    QRandomGenerator rng{quint32(seed)};
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = rng.generate() | 0xff000000u;
    }
    return img;
}

CentreTrack centreTrack(const QString &file)
{
    const QJsonObject video = probe(file, {QStringLiteral("-select_streams"), QStringLiteral("v")})
                                  .value(QStringLiteral("streams"))
                                  .toArray()
                                  .first()
                                  .toObject();
    // The rate comes as a fraction: "30000/1001" gives about 29.97. A missing one, or "0/0", gives
    // 0 instead of a division by zero.
    const QStringList rate = video.value(QStringLiteral("avg_frame_rate")).toString().split(QLatin1Char('/'));
    CentreTrack track;
    track.fps = rate.size() == 2 && rate[1].toDouble() > 0 ? rate[0].toDouble() / rate[1].toDouble() : 0;
    track.colors = pixelTrack(
        file, {video.value(QStringLiteral("width")).toInt() / 2, video.value(QStringLiteral("height")).toInt() / 2});
    return track;
}

// Returns the colour at one point for each frame that ffmpeg puts out. The conversion to rgb24
// comes before the crop, because in a format with shared chroma the crop could not start at an odd
// pixel. Three bytes make one colour.
QList<QColor> pixelTrack(const QString &file, const QPoint &at)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-vf"),
             QStringLiteral("format=rgb24,crop=1:1:%1:%2").arg(at.x()).arg(at.y()), QStringLiteral("-f"),
             QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    const QByteArray px = p.readAllStandardOutput();
    QList<QColor> out;
    for (qsizetype i = 0; i + 2 < px.size(); i += 3)
        out.append(QColor(uchar(px[i]), uchar(px[i + 1]), uchar(px[i + 2])));
    return out;
}

namespace {

// The arguments name the input and any seek or filter, and the output options are added after
// them. A null image stands for every failure, including a time past the end of the film.
QImage firstPngFrame(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList {QStringLiteral("-v"), QStringLiteral("error")} + args
                                          + QStringList {QStringLiteral("-frames:v"), QStringLiteral("1"),
                                                         QStringLiteral("-f"), QStringLiteral("image2pipe"),
                                                         QStringLiteral("-vcodec"), QStringLiteral("png"),
                                                         QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage::fromData(p.readAllStandardOutput(), "PNG");
}

} // namespace

// With -ss ahead of the input, ffmpeg seeks in the file first, so this is quick but relies on the
// file being seekable.
QImage frameAt(const QString &file, double seconds)
{
    return firstPngFrame({QStringLiteral("-ss"), QString::number(seconds), QStringLiteral("-i"), file});
}

// With -ss after the input, ffmpeg decodes from the start and discards frames up to the time. That
// is slower, but does not depend on the file's index. With a filter, ffmpeg's own turning is off,
// so the orientation is not applied twice.
QImage frameDecodedAt(const QString &file, double seconds, const QString &filter)
{
    if (filter.isEmpty())
        return firstPngFrame({QStringLiteral("-i"), file, QStringLiteral("-ss"), QString::number(seconds)});
    return firstPngFrame({QStringLiteral("-noautorotate"), QStringLiteral("-i"), file, QStringLiteral("-ss"),
                          QString::number(seconds), QStringLiteral("-vf"), filter});
}

// Gives the likeness in decibels, higher being closer. If every channel is off by 5, the mean
// square is 25 and the result about 34.2. Null pictures or different sizes give 0.
double psnr(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // A double, because the sum outgrows an int: one full HD picture can reach about 4 * 10^11.
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int dr = qRed(p[col]) - qRed(q[col]);
            const int dg = qGreen(p[col]) - qGreen(q[col]);
            const int db = qBlue(p[col]) - qBlue(q[col]);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    // Equal pictures have a mean of zero, which would make the quotient infinite, so a fixed 99
    // stands for them.
    if (squares == 0)
        return 99;
    const double mean = squares / (3.0 * x.width() * x.height());
    return 10 * std::log10(255.0 * 255.0 / mean);
}

// Each channel is compared by itself and the limit is included: with a tolerance of 8, 100 and 108
// are near but 100 and 109 are not. Alpha is ignored.
bool colorsNear(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The script's path is built in at compile time, so the source tree must still be there when the
// tests run. A missing python3, a crash, a nonzero exit code or a run of over a minute gives
// false.
bool write3DFixtures(const QString &folder, bool corpus)
{
    QStringList args{QStringLiteral(JORV_SOURCE_DIR "/scripts/studio3d-fixtures.py")};
    if (corpus)
        args.append(QStringLiteral("--corpus"));
    args.append(folder);
    QProcess p;
    p.start(QStringLiteral("python3"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace testsupport
