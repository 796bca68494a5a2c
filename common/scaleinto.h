#pragma once

#include "common/avholders.h"

#include <QImage>

#include <cstring>

namespace av {

// Converts frame into out with the scaler. At the frame's own size FFmpeg's
// fast path writes rows in whole groups of 16 pixels and drops a last group
// its row cannot hold: of other widths it would leave the last pixels black
// or write past the picture's end, so those are converted into rows of whole
// groups in staging first (kept by the caller for the next picture).
// False, with nothing written, when staging cannot be had.
inline bool scaleInto(SwsContext *scaler, const AVFrame *frame, QImage &out, QImage &staging)
{
    const int groupedWidth = (out.width() + 15) & ~15;
    QImage *target = &out;
    if (groupedWidth != out.width() && frame->width == out.width() && frame->height == out.height()) {
        if (staging.width() != groupedWidth || staging.height() != out.height() || staging.format() != out.format())
            staging = QImage(groupedWidth, out.height(), out.format());
        if (staging.isNull())
            return false;
        target = &staging;
    }
    uint8_t *dst[4] = {target->bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(target->bytesPerLine()), 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    if (target != &out)
        for (int y = 0; y < out.height(); ++y)
            std::memcpy(out.scanLine(y), staging.constScanLine(y), size_t(out.width()) * 4);
    return true;
}

} // namespace av
