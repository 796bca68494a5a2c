/*
 * Codes one picture as a JPEG with FFmpeg and writes the bytes to a device. The picture becomes
 * RGB32, swscale turns that into full-range 4:4:4 YUV, and the MJPEG encoder makes one packet of
 * it. Each step needs the one before, so the first failure ends the call with its message.
 */
#include "editor/render/jpegwriter.h"

#include "common/avholders.h"

#include <QIODevice>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace editor {

void setJpegCoding(AVCodecContext *c, int quality)
{
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // Quality maps linearly to a quantiser, where lower is finer: 100 gives 1, 90 gives 4 and 0
    // gives 31. FF_QP2LAMBDA brings it to the lambda units global_quality is in.
    c->global_quality = FF_QP2LAMBDA * std::clamp(int(std::lround(31 - quality * 0.3)), 1, 31);
    c->color_range = AVCOL_RANGE_JPEG;
}

bool writeJpeg(const QImage &picture, int quality, QIODevice *out, QString *why)
{
    const auto fail = [why](const QString &message) {
        if (why)
            *why = message;
        return false;
    };
    if (picture.isNull())
        return fail(QStringLiteral("There is no picture to write."));
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    av::Codec c(codec ? avcodec_alloc_context3(codec) : nullptr);
    av::Frame frame(av_frame_alloc());
    av::Packet packet(av_packet_alloc());
    if (!c || !frame || !packet)
        return fail(QStringLiteral("The JPEG encoder is missing."));
    c->width = opaque.width();
    c->height = opaque.height();
    c->pix_fmt = AV_PIX_FMT_YUVJ444P;
    // The encoder does not open without a time base, though a single picture has no timing.
    c->time_base = AVRational{1, 25};
    setJpegCoding(c.get(), quality);
    if (avcodec_open2(c.get(), codec, nullptr) < 0)
        return fail(QStringLiteral("The JPEG encoder could not be opened."));
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return fail(QStringLiteral("The picture could not be converted."));
    av::Sws sws(sws_getContext(c->width, c->height, AV_PIX_FMT_BGRA, c->width, c->height, c->pix_fmt, SWS_BICUBIC,
                               nullptr, nullptr, nullptr));
    if (!sws)
        return fail(QStringLiteral("The picture could not be converted."));
    const int *coeffs = sws_getCoefficients(SWS_CS_ITU601);
    // Range 1 on both sides keeps 0-255 instead of squeezing it to 16-235; 0 and 1 << 16 leave
    // brightness, contrast and saturation alone.
    sws_setColorspaceDetails(sws.get(), coeffs, 1, coeffs, 1, 0, 1 << 16, 1 << 16);
    const uint8_t *src[1] = {opaque.constBits()};
    const int stride[1] = {int(opaque.bytesPerLine())};
    sws_scale(sws.get(), src, stride, 0, c->height, frame->data, frame->linesize);
    frame->pts = 0;
    // The null frame ends the stream, so an encoder that delays its output still gives out the
    // packet.
    if (avcodec_send_frame(c.get(), frame.get()) < 0 || avcodec_send_frame(c.get(), nullptr) < 0
        || avcodec_receive_packet(c.get(), packet.get()) < 0)
        return fail(QStringLiteral("The picture could not be coded."));
    if (out->write(reinterpret_cast<const char *>(packet->data), packet->size) != packet->size)
        return fail(QStringLiteral("The picture could not be written."));
    return true;
}

} // namespace editor
