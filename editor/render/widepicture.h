#pragma once

#include "common/avholders.h"
#include "common/displayturn.h"

#include <QImage>
#include <QMutex>
#include <QSize>
#include <QStringList>

namespace editor {

// An HDR film is composed in floating point: R'G'B' as the film's transfer
// codes them (BT.2020 primaries, 0 black, 1 the transfer's top), alpha
// premultiplied, and the values below 0 and above 1 that colours outside the
// R'G'B' cube take are kept. Opaque pictures are in the X form (alpha 1).
// Eight bits a channel would move a 10-bit code by up to four and clip those
// colours.
constexpr QImage::Format kWideOpaque = QImage::Format_RGBX32FPx4;
constexpr QImage::Format kWideAlpha = QImage::Format_RGBA32FPx4_Premultiplied;

bool isWidePicture(const QImage &picture);
// An opaque wide picture as premultiplied over the same pixels (which it is
// as it stands); any other as it is.
QImage widePremultipliedView(const QImage &picture);
// The premultiplied form a picture is composed in, wide or not.
QImage::Format premultipliedFormatOf(const QImage &picture);
// A picture of size in the wide form, fully transparent.
QImage transparentWidePicture(QSize size);
// An 8-bit picture in the wide form, its values as they stand (opaque ones
// in the X form, others premultiplied); a wide one as it is.
QImage widened(const QImage &picture);
// A wide picture for a stage that only knows 8 bits: premultiplied ARGB, or
// RGB32 when opaque, its colours clipped to the cube; any other as it is.
QImage narrowed(const QImage &picture);

// Decoded YUV frames as wide pictures of a size, scaled as YUV (so nothing
// is clipped on the way) and converted by the frame's own weights and range.
class WideFromYuv
{
public:
    // Null for a frame that is not YUV; alpha taken where the frame has it.
    QImage picture(const AVFrame *frame, QSize target, bool keepAlpha, const DisplayTurn &turn);

private:
    av::Sws m_scaler;
    av::Frame m_scaled;
};

// A wide picture into a planar YUV frame of the film's size, its format and
// colours (BT.2020 weights for a BT.2020 frame, studio range or full), the
// chroma of each block their mean; alpha unpremultiplied into an alpha
// plane where the frame has one. False for a format it does not write.
bool wideToYuv(const QImage &picture, AVFrame *frame);

// a at 1 - t plus b at t, wide, either null as transparent.
QImage wideCrossfade(const QImage &a, const QImage &b, double t);

// The parts of an HDR film drawn at 8 bits a channel (a stage that knows
// no wider pictures, converted to it and back): named in the result. Shared
// by the renderers of one export.
class NarrowedParts
{
public:
    void note(const QString &part);
    QStringList parts() const;

private:
    mutable QMutex m_mutex;
    QStringList m_parts;
};

} // namespace editor
