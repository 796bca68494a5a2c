#pragma once

#include "editor/render/looks.h"
#include "editor/render/picturepool.h"

#include <QImage>

namespace editor {

// Row pointers of a picture taken once, on the calling thread, before band
// work starts: scanLine() detaches, and band threads must never do that at
// the same time on a picture that may still be shared.
class PixelRows
{
public:
    explicit PixelRows(QImage &image) : base_(image.bits()), stride_(image.bytesPerLine()) {}
    QRgb *operator[](int y) const { return reinterpret_cast<QRgb *>(base_ + qsizetype(y) * stride_); }

private:
    uchar *base_;
    qsizetype stride_;
};

// Every pixel of picture through f(pixel) -> pixel, in bands.
template <typename F>
void eachPixel(QImage &picture, F f)
{
    const int w = picture.width();
    const PixelRows rows(picture);
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb *p = rows[y];
            for (int x = 0; x < w; ++x)
                p[x] = f(p[x]);
        }
    });
}

// Every pixel of `from` through f(pixel) -> pixel into `to`, an RGB32
// picture of the same size made here, in bands: for a picture shared with
// others, whose copy would only be overwritten.
template <typename F>
void eachPixelInto(const QImage &from, QImage &to, F f)
{
    const int w = from.width();
    to = reusedPicture(from.size(), QImage::Format_RGB32);
    if (to.isNull())
        return;
    const uchar *source = from.constBits();
    const qsizetype sourceStride = from.bytesPerLine();
    const PixelRows rows(to);
    inBands(from.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(source + qsizetype(y) * sourceStride);
            QRgb *out = rows[y];
            for (int x = 0; x < w; ++x)
                out[x] = f(in[x]);
        }
    });
}

} // namespace editor
