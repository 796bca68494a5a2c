#pragma once

#include <QImage>
#include <QRect>

#include <vector>

// Pictures put down on a canvas in one pass over it, band by band on the band
// pool, instead of one painter pass per picture: each band of rows gets all
// its layers while it is in the cache, and rows an opaque picture covers are
// neither cleared nor drawn under. The pixels are those a painter with smooth
// transforms puts down, for the placements fits() accepts.
namespace layerbands {

// A picture drawn into a whole-pixel rectangle of the canvas.
struct Placed
{
    QImage picture;
    QRect target;
};

// Whether the picture drawn into the rectangle (a painter's fitted target)
// is one of the placements draw() makes exactly: a 32-bit picture at whole
// pixels inside the canvas, each side the picture's own size, twice or four
// times it, or a half, a third or a sixth of it (the last two where the
// processor has AVX2, whose fetch the painter then uses).
bool fits(const QImage &picture, const QRectF &target, const QSize &canvas);

// The 32-bit picture scaled down by more than half into a rectangle at
// fractional canvas pixels, as a painter with smooth transforms and without
// antialiasing fetches it there: the pixels of the whole-pixel rectangle it
// fills (set in covered), to be put down there unscaled. Null where the
// placement is not one made exactly here, or starts left of the canvas.
QImage scaledDown(const QImage &picture, const QRectF &target, QRect *covered);

// Clears the 32-bit opaque canvas to black and draws the layers bottom first.
void draw(QImage &canvas, const std::vector<Placed> &layers);

// out = (a * g + b * f) / 256 per byte, f + g = 256: the vertical step of
// the smooth scaling.
void mixRowBytes(const uchar *a, const uchar *b, uchar *out, int n, quint16 f, quint16 g);

// out[i] = in[2i] + (in[2i + 1] - in[2i]) * f / 256 per channel, rounded
// down: halving a row at the painter's weights.
void halveRow(const quint32 *in, quint32 *out, int n, quint32 f);

} // namespace layerbands
