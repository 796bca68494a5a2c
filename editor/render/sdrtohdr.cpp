/*
 * Turns SDR pictures into wide HDR ones through an FFmpeg frame and the HDR transfer, remembering
 * recent results by image cache key. Conversion either replaces the whole picture or leaves it
 * untouched, so the widening after it also covers a failed conversion. The frame and scaler
 * context are reused between calls, so calls must not overlap.
 */
#include "editor/render/sdrtohdr.h"

#include "common/scaleinto.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace editor {

SdrToHdr::SdrToHdr(int transfer)
    : m_transfer(transfer)
{
}

void SdrToHdr::map(QImage &picture)
{
    if (picture.isNull())
        return;
    // Taken before the conversion, which replaces the image and with it the key that a repeated
    // source is looked up by.
    const qint64 key = picture.cacheKey();
    for (const Kept &k : m_kept)
        if (k.key == key) {
            picture = k.mapped;
            return;
        }
    convert(picture);
    picture = widened(picture);
    m_kept.push_back({key, picture});
    // A hit does not move its entry, so the ninth distinct picture drops the one converted first,
    // however recently used.
    if (m_kept.size() > size_t(kKept))
        m_kept.pop_front();
}

void SdrToHdr::convert(QImage &picture)
{
    // Colour and alpha apart: the colour is converted as it is shown.
    const QImage straight = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = straight.width(), h = straight.height();
    if (!m_rgb || m_rgb->width != w || m_rgb->height != h) {
        m_rgb.reset(av_frame_alloc());
        if (!m_rgb)
            return;
        m_rgb->format = AV_PIX_FMT_GBRP;
        m_rgb->width = w;
        m_rgb->height = h;
        if (av_frame_get_buffer(m_rgb.get(), 0) < 0) {
            // A frame left without buffers would pass the size check above on the next call.
            m_rgb.reset();
            return;
        }
    }
    // Ownership is released because the call either returns the old context or frees it.
    m_in.reset(sws_getCachedContext(m_in.release(), w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_GBRP, SWS_POINT, nullptr,
                                    nullptr, nullptr));
    if (!m_in || av_frame_make_writable(m_rgb.get()) < 0)
        return;
    const uint8_t *src[1] = {straight.constBits()};
    const int stride[1] = {int(straight.bytesPerLine())};
    sws_scale(m_in.get(), src, stride, 0, h, m_rgb->data, m_rgb->linesize);
    m_rgb->color_trc = AVCOL_TRC_BT709;
    m_rgb->color_primaries = AVCOL_PRI_BT709;
    m_rgb->colorspace = AVCOL_SPC_RGB;
    m_rgb->color_range = AVCOL_RANGE_JPEG;
    const AVFrame *mapped = m_transfer.map(m_rgb.get());
    if (!mapped)
        return;
    QImage out = m_wide.picture(mapped, QSize(w, h), false, DisplayTurn());
    if (out.isNull())
        return;
    const bool opaque = !picture.hasAlphaChannel();
    if (!opaque) {
        // The colour as shown, premultiplied anew by its own alpha.
        out.reinterpretAsFormat(kWideAlpha);
        for (int y = 0; y < h; ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(straight.constScanLine(y));
            auto *o = reinterpret_cast<float *>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // Alpha 51 gives 0.2, so a colour of 0.5 is stored as 0.1.
                const float alpha = float(qAlpha(a[x])) / 255.0f;
                for (int c = 0; c < 3; ++c)
                    o[4 * x + c] *= alpha;
                o[4 * x + 3] = alpha;
            }
        }
    }
    picture = out;
}

} // namespace editor
