/*
 * Moves pictures between YUV video frames and float RGBA images, so that deep video need not pass
 * through 8 bits. Reading scales a frame to 16-bit 4:4:4 with swscale, turns the codes into
 * premultiplied RGB and then rotates for display; writing goes straight from float pixels to the
 * planes of a frame. Both directions take their colour weights and code levels from the same two
 * helpers, which keeps them inverse to each other. Smaller helpers convert, relabel and mix wide
 * pictures, and a locked list collects the names of noted parts.
 */
#include "editor/render/widepicture.h"

#include "common/bands.h"
#include "common/framecolour.h"
#include "editor/render/picturepool.h"

#include <QMutexLocker>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Shares of red and blue in luma. Green's share is what remains to 1, so callers derive it.
struct Weights
{
    float kr = 0.2627f, kb = 0.0593f;
};

// The weights a frame's colours are read with; one that says nothing but
// BT.2020 primaries is an HDR film's.
Weights weightsOf(const AVFrame *frame)
{
    switch (frame->colorspace) {
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return {0.2627f, 0.0593f};
    case AVCOL_SPC_BT709:
        return {0.2126f, 0.0722f};
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_BT470BG:
        return {0.299f, 0.114f};
    default:
        if (frame->color_primaries == AVCOL_PRI_BT2020)
            return {0.2627f, 0.0593f};
        // For a frame that names no known matrix, the shared rule decides here, so that it is read
        // the same way as elsewhere that rule is used.
        return av::readsAsBt709(frame) ? Weights{0.2126f, 0.0722f} : Weights{0.299f, 0.114f};
    }
}

// The code of 0 and the codes from 0 to 1 of luma and of chroma (whose
// middle is 0) at a depth.
struct Levels
{
    float yZero, ySpan, cZero, cSpan;
};

// Depth must be at least 8, or the shift for unit goes negative. At 10 bits limited range gives
// luma 64 to 940 and chroma centred on 512 with a span of 896; full range gives 0 to 1023 centred
// on 512.
Levels levelsOf(int depth, bool full)
{
    const float top = float((1 << depth) - 1);
    const float unit = float(1 << (depth - 8));
    if (full)
        return {0, top, float(1 << (depth - 1)), top};
    return {16 * unit, 219 * unit, 128 * unit, 224 * unit};
}

bool isWideFormat(QImage::Format format)
{
    return format == kWideOpaque || format == kWideAlpha || format == QImage::Format_RGBA32FPx4;
}

// Stored pixel (x, y) of a picture turned for display.
void turnWide(const QImage &source, const DisplayTurn &turn, QImage &out)
{
    const int w = source.width(), h = source.height();
    // The shifts move the turned picture back to start at (0, 0), since a negative factor sends
    // its axis below zero.
    const int shiftX = (turn.a < 0 ? w - 1 : 0) + (turn.c < 0 ? h - 1 : 0);
    const int shiftY = (turn.b < 0 ? w - 1 : 0) + (turn.d < 0 ? h - 1 : 0);
    bands::run(out.height(), 0, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            auto *to = reinterpret_cast<float *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                // Goes from output to source with the transposed matrix, which is the inverse for
                // quarter turns and mirrors, so each output pixel is filled exactly once. For a =
                // 0, b = 1, c = -1, d = 0 and a source 3 high, shiftX is 2 and output (0, 0) reads
                // source (0, 2).
                const int sx = turn.a * (x - shiftX) + turn.b * (y - shiftY);
                const int sy = turn.c * (x - shiftX) + turn.d * (y - shiftY);
                const auto *from = reinterpret_cast<const float *>(source.constScanLine(sy)) + 4 * sx;
                std::copy(from, from + 4, to + 4 * x);
            }
        }
    });
}

} // namespace

bool isWidePicture(const QImage &picture)
{
    return isWideFormat(picture.format());
}

QImage widePremultipliedView(const QImage &picture)
{
    if (picture.format() != kWideOpaque)
        return picture;
    // No pixels are copied: the result points into the given picture's memory, which must outlive
    // it. The relabelling holds because an opaque wide picture carries 1 in its fourth channel.
    return QImage(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(), kWideAlpha);
}

QImage::Format premultipliedFormatOf(const QImage &picture)
{
    return isWidePicture(picture) ? kWideAlpha : QImage::Format_ARGB32_Premultiplied;
}

QImage transparentWidePicture(QSize size)
{
    QImage out = reusedPicture(size, kWideAlpha);
    // A reused picture may hold old pixels, so it has to be cleared before it counts as
    // transparent.
    if (!out.isNull())
        out.fill(Qt::transparent);
    return out;
}

QImage widened(const QImage &picture)
{
    if (picture.isNull() || isWidePicture(picture))
        return picture;
    // Alpha is kept only where the source has it, so opaque pictures stay in the opaque format
    // that wideCrossfade looks for.
    return picture.convertToFormat(picture.hasAlphaChannel() ? kWideAlpha : kWideOpaque);
}

QImage narrowed(const QImage &picture)
{
    if (!isWidePicture(picture))
        return picture;
    return picture.convertToFormat(picture.format() == kWideOpaque ? QImage::Format_RGB32
                                                                   : QImage::Format_ARGB32_Premultiplied);
}

QImage WideFromYuv::picture(const AVFrame *frame, QSize target, bool keepAlpha, const DisplayTurn &turn)
{
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    // RGB, palette, hardware and grey frames give a null picture, as does an empty target; the
    // caller has to handle those another way.
    if (!d || (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL))
        || d->nb_components < 3 || target.isEmpty())
        return {};
    const bool alpha = keepAlpha && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
    const AVPixelFormat planar = alpha ? AV_PIX_FMT_YUVA444P16 : AV_PIX_FMT_YUV444P16;
    // Scaling happens in the frame's stored orientation and the turn comes last, so the target
    // size is turned first.
    const QSize stored = turn.turned(target);
    // swscale takes over the old context and either returns it or frees it and makes another,
    // hence release(): keeping ownership here would free it twice. The 4:4:4 output gives each
    // pixel its own chroma sample, which the loop below relies on.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame->width, frame->height, AVPixelFormat(frame->format),
                                        stored.width(), stored.height(), planar, SWS_BILINEAR, nullptr, nullptr,
                                        nullptr));
    if (!m_scaler)
        return {};
    // YUV to YUV at the frame's own range: the codes are only scaled.
    const bool full = av::fullRange(frame);
    const int *coefficients = sws_getCoefficients(av::colourCoefficientsOf(frame));
    // The last three values are neutral: no brightness offset, and contrast and saturation of 1.0
    // in 16.16 fixed point.
    sws_setColorspaceDetails(m_scaler.get(), coefficients, full ? 1 : 0, coefficients, full ? 1 : 0, 0, 1 << 16,
                             1 << 16);
    // The scaled frame is kept between calls and allocated again only when its format or size
    // changes.
    if (!m_scaled || m_scaled->format != planar || m_scaled->width != stored.width()
        || m_scaled->height != stored.height()) {
        m_scaled.reset(av_frame_alloc());
        if (!m_scaled)
            return {};
        m_scaled->format = planar;
        m_scaled->width = stored.width();
        m_scaled->height = stored.height();
        if (av_frame_get_buffer(m_scaled.get(), 0) < 0) {
            // Dropped on failure, or the next call would find a matching format and size on a
            // frame that has no buffer.
            m_scaled.reset();
            return {};
        }
    }
    // Gives the frame a buffer of its own if something else still refers to the present one.
    if (av_frame_make_writable(m_scaled.get()) < 0)
        return {};
    sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height, m_scaled->data, m_scaled->linesize);

    QImage out = reusedPicture(stored, alpha ? kWideAlpha : kWideOpaque);
    if (out.isNull())
        return {};
    const Weights k = weightsOf(frame);
    const float kg = 1 - k.kr - k.kb;
    const Levels l = levelsOf(16, full);
    const AVFrame *s = m_scaled.get();
    bands::run(stored.height(), 0, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto *py = reinterpret_cast<const uint16_t *>(s->data[0] + qsizetype(y) * s->linesize[0]);
            const auto *pb = reinterpret_cast<const uint16_t *>(s->data[1] + qsizetype(y) * s->linesize[1]);
            const auto *pr = reinterpret_cast<const uint16_t *>(s->data[2] + qsizetype(y) * s->linesize[2]);
            const auto *pa =
                alpha ? reinterpret_cast<const uint16_t *>(s->data[3] + qsizetype(y) * s->linesize[3]) : nullptr;
            auto *o = reinterpret_cast<float *>(out.scanLine(y));
            for (int x = 0; x < stored.width(); ++x) {
                // Limited range at 16 bits puts black at 4096 with a span of 56064, so code 60160
                // reads as 1.0. Nothing is clamped, which lets codes beyond black and white
                // survive as values below 0 or above 1.
                const float luma = (float(py[x]) - l.yZero) / l.ySpan;
                const float cb = (float(pb[x]) - l.cZero) / l.cSpan;
                const float cr = (float(pr[x]) - l.cZero) / l.cSpan;
                const float r = luma + 2 * (1 - k.kr) * cr;
                const float b = luma + 2 * (1 - k.kb) * cb;
                // Solves luma = kr * r + kg * g + kb * b for green, so red and blue must come
                // first.
                const float g = (luma - k.kr * r - k.kb * b) / kg;
                // Alpha uses the whole 16-bit scale whatever the range of the colours.
                const float a = pa ? float(pa[x]) / 65535.0f : 1.0f;
                o[4 * x] = r * a;
                o[4 * x + 1] = g * a;
                o[4 * x + 2] = b * a;
                o[4 * x + 3] = a;
            }
        }
    });
    if (turn.isNone())
        return out;
    QImage turned = reusedPicture(target, out.format());
    if (turned.isNull())
        return {};
    turnWide(out, turn, turned);
    return turned;
}

bool wideToYuv(const QImage &picture, AVFrame *frame)
{
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (!d || !isWidePicture(picture) || picture.width() != frame->width || picture.height() != frame->height
        || !(d->flags & AV_PIX_FMT_FLAG_PLANAR) || (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE))
        || d->nb_components < 3)
        return false;
    const int depth = d->comp[0].depth;
    if (depth < 8 || depth > 16)
        return false;
    // Each component must fill a plane of its own, in the low bits and at one depth. This refuses
    // NV12, whose Cb and Cr share a plane, and P010, whose samples are shifted up.
    for (int c = 0; c < d->nb_components; ++c)
        if (d->comp[c].plane != c || d->comp[c].depth != depth || d->comp[c].shift != 0)
            return false;
    const bool alpha = d->nb_components > 3 && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
    const bool wide = depth > 8;
    const Weights k = weightsOf(frame);
    const float kg = 1 - k.kr - k.kb;
    const Levels l = levelsOf(depth, av::fullRange(frame));
    const float top = float((1 << depth) - 1);
    const int cw = d->log2_chroma_w, ch = d->log2_chroma_h;
    const int w = frame->width, h = frame->height;
    // Shifting the negated size rounds up: 1081 rows at half height give 541 chroma rows, the last
    // covering a single luma row.
    const int chromaHeight = -((-h) >> ch);
    const int chromaWidth = -((-w) >> cw);
    const auto put = [wide, top](uint8_t *row, int x, float code) {
        // Rounds and then clamps, so that an overshoot stops at the end of the code range instead
        // of wrapping round in the integer.
        const float v = std::clamp(std::round(code), 0.0f, top);
        if (wide)
            reinterpret_cast<uint16_t *>(row)[x] = uint16_t(v);
        else
            row[x] = uint8_t(v);
    };
    // Bands are cut by chroma rows. Each luma row lies under exactly one of them, so no two bands
    // write to the same row of any plane.
    bands::run(chromaHeight, 0, [&](int first, int end) {
        for (int cy = first; cy < end; ++cy) {
            uint8_t *rowCb = frame->data[1] + qsizetype(cy) * frame->linesize[1];
            uint8_t *rowCr = frame->data[2] + qsizetype(cy) * frame->linesize[2];
            for (int cx = 0; cx < chromaWidth; ++cx) {
                float sumCb = 0, sumCr = 0;
                int n = 0;
                for (int y = cy << ch; y < std::min(h, (cy + 1) << ch); ++y) {
                    const auto *p = reinterpret_cast<const float *>(picture.constScanLine(y));
                    uint8_t *rowY = frame->data[0] + qsizetype(y) * frame->linesize[0];
                    uint8_t *rowA = alpha ? frame->data[3] + qsizetype(y) * frame->linesize[3] : nullptr;
                    for (int x = cx << cw; x < std::min(w, (cx + 1) << cw); ++x) {
                        float r = p[4 * x], g = p[4 * x + 1], b = p[4 * x + 2];
                        const float a = p[4 * x + 3];
                        // A film with alpha holds colours as they are; one
                        // without, the picture over black as it stands.
                        if (alpha && a > 0 && a < 1) {
                            // Undoes the premultiplication: 0.25 at alpha 0.5 becomes 0.5. At
                            // alpha 0 there is no colour to recover and the division would fail;
                            // at 1 it would change nothing.
                            r /= a;
                            g /= a;
                            b /= a;
                        }
                        const float luma = k.kr * r + kg * g + k.kb * b;
                        // Scaled so that the strongest blue gives 0.5 and its opposite -0.5, the
                        // inverse of the factors used when reading.
                        const float cb = (b - luma) / (2 * (1 - k.kb));
                        const float cr = (r - luma) / (2 * (1 - k.kr));
                        put(rowY, x, l.yZero + luma * l.ySpan);
                        if (rowA)
                            put(rowA, x, std::clamp(a, 0.0f, 1.0f) * top);
                        sumCb += cb;
                        sumCr += cr;
                        ++n;
                    }
                }
                // Averages over the pixels really visited: 4 in a full 4:2:0 block, 2 at an odd
                // edge and 1 in an odd corner.
                put(rowCb, cx, l.cZero + sumCb / float(n) * l.cSpan);
                put(rowCr, cx, l.cZero + sumCr / float(n) * l.cSpan);
            }
        }
    });
    return true;
}

QImage wideCrossfade(const QImage &a, const QImage &b, double t)
{
    // The incoming picture sets the size, and the outgoing one only when there is none.
    const QSize size = b.isNull() ? a.size() : b.size();
    if (size.isEmpty())
        return {};
    const QImage wa = a.isNull() ? QImage() : widened(a);
    const QImage wb = b.isNull() ? QImage() : widened(b);
    // A missing picture has no wide format, so a fade from or to nothing gets an alpha channel and
    // fades to transparent.
    const bool opaque = wa.format() == kWideOpaque && wb.format() == kWideOpaque;
    QImage out = reusedPicture(size, opaque ? kWideOpaque : kWideAlpha);
    if (out.isNull())
        return out;
    const float wIn = float(std::clamp(t, 0.0, 1.0)), wOut = 1 - wIn;
    const auto rowOf = [](const QImage &p, int y, QSize size) {
        // A picture of another size is left out like a missing one, because its rows could not be
        // read at this width.
        return !p.isNull() && p.size() == size ? reinterpret_cast<const float *>(p.constScanLine(y)) : nullptr;
    };
    bands::run(size.height(), 0, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const float *pa = rowOf(wa, y, size), *pb = rowOf(wb, y, size);
            auto *o = reinterpret_cast<float *>(out.scanLine(y));
            // Runs over the four channels alike, which premultiplied colours allow. At t = 0.25,
            // values 0.8 and 0.4 give 0.8 * 0.75 + 0.4 * 0.25 = 0.7.
            for (int i = 0; i < 4 * size.width(); ++i)
                o[i] = (pa ? pa[i] * wOut : 0.0f) + (pb ? pb[i] * wIn : 0.0f);
        }
    });
    return out;
}

void NarrowedParts::note(const QString &part)
{
    QMutexLocker lock(&m_mutex);
    // Repeated notes of one part leave a single entry, in the order first noted.
    if (!m_parts.contains(part))
        m_parts.append(part);
}

QStringList NarrowedParts::parts() const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy made under the lock, so the caller can read it while further parts are noted.
    return m_parts;
}

} // namespace editor
