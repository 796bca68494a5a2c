#pragma once

#include "common/avholders.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace av {

// Whether a transfer (AVColorTransferCharacteristic) is an HDR one: PQ or HLG.
inline bool isHdrTransfer(int transfer)
{
    return transfer == AVCOL_TRC_SMPTE2084 || transfer == AVCOL_TRC_ARIB_STD_B67;
}

// Whether a frame's colours are read with BT.709's weights: when it says so,
// or says nothing and has at least 720 lines, as players take such films;
// otherwise with BT.601's.
inline bool readsAsBt709(const AVFrame *frame)
{
    return frame->colorspace == AVCOL_SPC_BT709 || (frame->colorspace == AVCOL_SPC_UNSPECIFIED && frame->height >= 720);
}

// swscale's coefficients for the frame's matrix: BT.2020's when it says so,
// else as readsAsBt709 decides.
inline int colourCoefficientsOf(const AVFrame *frame)
{
    if (frame->colorspace == AVCOL_SPC_BT2020_NCL || frame->colorspace == AVCOL_SPC_BT2020_CL)
        return SWS_CS_BT2020;
    return readsAsBt709(frame) ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
}

// Whether a frame's levels run over the whole byte (JPEG range) rather than 16-235.
inline bool fullRange(const AVFrame *frame)
{
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return frame->color_range == AVCOL_RANGE_JPEG;
    }
}

// Sets a scaler from frame's format to RGB to read its colours as the frame
// gives them, into full-range RGB. Frames without colour differences (RGB,
// grey) keep the scaler's own reading.
inline void readColoursOf(SwsContext *scaler, const AVFrame *frame)
{
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (!scaler || !desc || (desc->flags & AV_PIX_FMT_FLAG_RGB) || desc->nb_components < 3)
        return;
    const int *coefficients = sws_getCoefficients(colourCoefficientsOf(frame));
    sws_setColorspaceDetails(scaler, coefficients, fullRange(frame) ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
}

} // namespace av
