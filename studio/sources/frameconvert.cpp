#include "studio/sources/frameconvert.h"

#include "common/displayturn.h"
#include "common/framecolour.h"
#include "common/scaleinto.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

QImage FrameConverter::convert(const AVFrame *frame)
{
    if (!frame || frame->width <= 0 || frame->height <= 0 || frame->format < 0)
        return {};
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (!desc || (desc->flags & AV_PIX_FMT_FLAG_HWACCEL))
        return {};
    if (isHdrFrame(frame)) {
        // Shown as coded, an HDR picture is washed out; one this FFmpeg
        // cannot map is still shown as it is.
        if (const AVFrame *mapped = m_toSdr.map(frame)) {
            frame = mapped;
            desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
            if (!desc)
                return {};
        }
    }
    const bool alpha = desc->flags & AV_PIX_FMT_FLAG_ALPHA;
    // The coefficients swscale is given (BT.601, BT.709 or BT.2020) and the range.
    const int colours = av::colourCoefficientsOf(frame) * 2 + (av::fullRange(frame) ? 1 : 0);
    if (!m_sws || m_width != frame->width || m_height != frame->height || m_format != frame->format
        || m_colours != colours) {
        m_sws.reset(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                   frame->width, frame->height, AV_PIX_FMT_BGRA,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr));
        av::readColoursOf(m_sws.get(), frame);
        m_width = frame->width;
        m_height = frame->height;
        m_format = frame->format;
        m_colours = colours;
        m_alpha = alpha;
    }
    if (!m_sws)
        return {};
    // BGRA in memory is Qt's ARGB32 on little-endian machines.
    const QImage::Format format = m_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // A picture no one else holds any more is written again rather than a
    // fresh one faulted in; the newest is still shown and the one before may
    // be in a composition, so a few are kept.
    QImage *slot = nullptr;
    for (QImage &kept : m_kept) {
        if (!kept.isNull() && !kept.isDetached())
            continue;
        if (kept.isNull() || kept.width() != frame->width || kept.height() != frame->height
            || kept.format() != format) {
            kept = QImage();
            if (!slot)
                slot = &kept;
            continue;
        }
        slot = &kept;
        break;
    }
    QImage out;
    if (slot)
        out.swap(*slot);
    if (out.isNull())
        out = m_spare.take(QSize(frame->width, frame->height), format);
    if (out.isNull())
        return {};
    if (!av::scaleInto(m_sws.get(), frame, out, m_grouped))
        return {};
    if (slot)
        *slot = out;
    // A film with a display matrix (a phone's portrait video) is shown upright.
    const DisplayTurn turn = DisplayTurn::ofFrame(frame);
    if (turn.isNone())
        return out;
    QImage turned = m_spare.take(turn.turned(out.size()), format);
    if (turned.isNull())
        return {};
    turnPicture(out, turn, turned);
    return turned;
}

QString colorSpaceName(const AVFrame *frame)
{
    switch (frame->colorspace) {
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return QStringLiteral("BT.2020");
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_BT470BG:
        return QStringLiteral("BT.601");
    default:
        return QStringLiteral("BT.709");
    }
}

QString transferName(const AVFrame *frame)
{
    switch (frame->color_trc) {
    case AVCOL_TRC_SMPTE2084:
        return QStringLiteral("PQ (HDR)");
    case AVCOL_TRC_ARIB_STD_B67:
        return QStringLiteral("HLG (HDR)");
    default:
        return QStringLiteral("SDR");
    }
}

QString frameColorText(const AVFrame *frame)
{
    return QStringLiteral("%1 %2").arg(colorSpaceName(frame), transferName(frame));
}

QString streamColorText(const AVFrame *frame)
{
    return QStringLiteral("%1 %2").arg(transferName(frame), colorSpaceName(frame));
}

QString pixelFormatName(const AVFrame *frame)
{
    const char *name = av_get_pix_fmt_name(AVPixelFormat(frame->format));
    return name ? QString::fromUtf8(name) : QString();
}
